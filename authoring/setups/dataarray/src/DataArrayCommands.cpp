// The commands that shape the array from its page: columns added, renamed,
// deleted and made the key; lines added, inserted, deleted and moved; the
// grid's context menu.
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/GlobalHelpers.h"
#include "setups/dataarray/DataArraySetup.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKWindow.h"
#include "win/winmenu.h"

namespace {

constexpr std::uint32_t kSelectAlone = 1;
constexpr std::uint32_t kSelectAloneRedraw = 0x11;

struct TypeName {
    const char* name;
    QZ_ARRAYTYPE type;
};
// AddColumn compares the dialog's type name with these texts, so they must match the entries
// AddColumnDialog puts in its list. An entry missing here would leave the type at 0 and add no
// column.
constexpr TypeName kTypes[] = {{"Integer", QZ_ARRAY_INT},
                               {"Float", QZ_ARRAY_FLOAT},
                               {"String", QZ_ARRAY_STRING},
                               {"Object", QZ_ARRAY_OBJECT},
                               {"Parameter", QZ_ARRAY_PARAMETER}};

// The number is the array's column, not the grid's: column 2 named "Speed" gives "2 : Speed". Only
// the number goes through the fixed buffer; the name is appended to the string, so its length does
// not matter.
CString Title(int column, const char* name) {
    char head[32];
    std::snprintf(head, sizeof head, "%d : ", column);
    CString text(head);
    text += name ? name : "";
    return text;
}

CString Label(int line) {
    char label[16];
    std::snprintf(label, sizeof label, "%d", line);
    return label;
}

void ReleaseButton(CUIKWindow* page, UINT id) {
    // The cast gives null when the page has no such control or it is no button, and nothing
    // happens then.
    if (auto* button = page ? dynamic_cast<CUIKButton*>(page->GetControl(id)) : nullptr) button->SetCheck(0);
}

// The cells of a new line's row, in the page's flags.
void FillRow(CUIKEntityListCtrl* grid, CUIKListRow* row, QzDataArray* array, int line) {
    // The loop condition tests this pointer too, so a line the array does not have leaves the row
    // without cells.
    const QzArrayCell* cells = array->GetLine(line);
    for (int c = 0; c < array->GetColumnCount() && cells; ++c) {
        auto* cell = new CUIKListCell;
        cell->flags |= UIK_CELL_TEXT | UIK_CELL_EDITABLE;
        const std::string text = ArrayElementText(array, cells[c], c);
        if (!text.empty()) cell->SetText(text.c_str());
        grid->SetCell(row, c, cell);
    }
}

// The parameter an element holds, or null.
QzParameterOut* CellParameter(QzDataArray* array, int line, int column) {
    if (!array || array->GetColumnType(column) != QZ_ARRAY_PARAMETER) return nullptr;
    QzArrayCell cell = 0;
    if (!array->GetElement(line, column, cell)) return nullptr;
    return reinterpret_cast<QzParameterOut*>(cell);
}

}  // namespace

void ArraySetupView::AddColumn() {
    // Released before the dialog opens, so the button is up again on every way out of this method.
    ReleaseButton(GetPageWindow(), kIdAddColumn);
    QzDataArray* array = EditedArray();
    if (!array || !grid_) return;
    AddColumnDialog dialog(nullptr);
    if (dialog.DoModal() != IDOK) {
        RedrawGrid();
        return;
    }
    // 0 means that no name matched.
    QZ_ARRAYTYPE type = static_cast<QZ_ARRAYTYPE>(0);
    for (const TypeName& t : kTypes)
        if (dialog.typeName == t.name) type = t.type;
    if (type == 0) return;
    QzGUID guid{0, 0};
    if (type == QZ_ARRAY_PARAMETER) {
        QzParameterManager* pm = QzGetParameterManager();
        bool found = false;
        for (int i = 0; pm && i < pm->GetParameterTypesCount() && !found; ++i) {
            QZ_PARAMETER_TYPE* d = pm->GetParameterTypeDescription(i);
            if (d && dialog.parameterTypeName == d->TypeName) {
                guid = d->Guid;
                found = true;
            }
        }
        // A typed name that is no registered type would leave the column's
        // parameters without a type: no column is added.
        if (!found) return;
    }
    array->AddColumn(type, dialog.name, guid);
    // The new column is the last one and n already counts it. With 3 columns before, n is 4: the
    // grid gets 5 columns, grid column 4 is titled "3 : ..." and the rows get their new cell at
    // index 3. Titles count the label column, row cells do not.
    const int n = array->GetColumnCount();
    grid_->SetColumnCount(n + 1);
    grid_->SetColumn(n, Title(n - 1, array->GetColumnName(n - 1)), 0, 100);
    // The rows already there have no cell for the new column, so each gets one with the text of
    // the array's new element.
    for (int i = 0; i < grid_->GetRowCount(); ++i) {
        auto* cell = new CUIKListCell;
        cell->flags |= UIK_CELL_TEXT | UIK_CELL_EDITABLE;
        const std::string text = ArrayLineElementText(array, i, n - 1);
        if (!text.empty()) cell->SetText(text.c_str());
        grid_->SetCell(grid_->GetRow(i), n - 1, cell);
    }
    RedrawGrid();
}

void ArraySetupView::AddLine() {
    ReleaseButton(GetPageWindow(), kIdAddLine);
    QzDataArray* array = EditedArray();
    if (!array || !grid_) return;
    array->AddLine();
    // The line is added at the end, so its index is the new count less one; the null passed to
    // NewRow puts the row last as well.
    const int line = array->GetLineCount() - 1;
    CUIKListRow* row = grid_->NewRow(Label(line), nullptr);
    FillRow(grid_, row, array, line);
    grid_->EnsureVisible(row);
}

void ArraySetupView::InsertRow() {
    QzDataArray* array = EditedArray();
    // The array goes first: when it refuses the line, the grid is left alone and the two still
    // agree.
    if (!array || !grid_ || !array->InsertLine(currentLine_)) return;
    // The grid has not changed yet, so this is still the row of the line that was pushed down, and
    // the new row goes in front of it.
    CUIKListRow* before = grid_->GetRow(currentLine_);
    CUIKListRow* row = grid_->NewRow(Label(currentLine_), before ? before : nullptr);
    FillRow(grid_, row, array, currentLine_);
    RenumberRows();
    grid_->EnsureVisible(row);
    grid_->RedrawRows(nullptr, nullptr, TRUE);
}

int ArraySetupView::DeleteSelectedRows() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || grid_->GetSelectedCount() == 0) return 1;
    // Taken before the loop, which empties the selection; it decides which row is selected
    // afterwards.
    const int k = grid_->FindRow(grid_->GetLastSelectedRow());
    while (!grid_->GetSelection().empty()) {
        CUIKListRow* row = grid_->GetFirstSelectedRow();
        // The index is looked up on each pass because earlier deletions shift the rows. With rows
        // 1 and 3 selected, row 1 goes first and the other is then found at 2, which is also its
        // line in the array by now.
        const int index = grid_->FindRow(row);
        if (index >= 0) array->RemoveLine(index);
        // The view must not keep a pointer to a row that is about to be deleted.
        if (row == currentRow_) currentRow_ = nullptr;
        // The loop ends only because a deleted row also leaves the selection.
        grid_->DeleteRow(row, FALSE);
    }
    if (k != -1 && grid_->GetRowCount() > 0) {
        // Selects the row that moved into the old place, or the last one. If row 4 of 5 was
        // deleted, k is 4 but only 4 rows remain, so row 3 is selected.
        CUIKListRow* select = grid_->GetRow(k < grid_->GetRowCount() ? k : grid_->GetRowCount() - 1);
        grid_->SelectRow(select, kSelectAlone, TRUE);
    }
    RenumberRows();
    return 1;
}

void ArraySetupView::MoveSelectedRow(int step) {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || grid_->GetSelection().empty()) return;
    const int i = grid_->FindRow(grid_->GetFirstSelectedRow());
    const int j = i + step;
    if (i < 0 || j < 0 || j >= array->GetLineCount()) return;
    array->SwapLines(i, j);
    grid_->SwapRows(i, j);
    // Labels give the position of a row, so they are written again after the swap.
    RenumberRows();
}

void ArraySetupView::RenameColumn() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || currentColumn_ < 0 || currentColumn_ >= array->GetColumnCount()) return;
    ColumnNameDialog dialog(nullptr);
    dialog.caption = "Edit Column Name";
    const char* name = array->GetColumnName(currentColumn_);
    dialog.text = name ? name : "";
    if (dialog.DoModal() != IDOK) return;
    array->RenameColumn(currentColumn_, dialog.text);
    grid_->SetColumnTitle(currentColumn_ + 1, Title(currentColumn_, dialog.text));
    RedrawGrid();
}

void ArraySetupView::DeleteColumn() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || currentColumn_ < 0 || currentColumn_ >= array->GetColumnCount()) return;
    if (::MessageBox(nullptr, "Are you sure you want to delete this column ?", "Warning", MB_OKCANCEL) != IDOK) return;
    array->RemoveColumn(currentColumn_);
    grid_->RemoveColumn(currentColumn_ + 1);
    // Columns to the right of the deleted one move down by one, and their titles hold the number:
    // "3 : Name" must become "2 : Name".
    RetitleColumns();
}

void ArraySetupView::ToggleKeyColumn() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || currentColumn_ < 0) return;
    // Choosing the key column again clears the key, with -1 for none in both grid and array.
    // Choosing another column moves the key there.
    if (currentColumn_ == array->GetKeyColumn()) {
        grid_->SetMarkedColumn(-1);
        array->SetKeyColumn(-1);
    } else {
        grid_->SetMarkedColumn(currentColumn_ + 1);
        array->SetKeyColumn(currentColumn_);
    }
    RedrawGrid();
}

void ArraySetupView::ShowContextMenu() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || !grid_->GetSafeHwnd()) return;
    POINT screen{0, 0};
    ::GetCursorPos(&screen);
    POINT p = screen;
    grid_->ScreenToClient(&p);
    int column = -1;
    std::uint32_t kind = 0;
    CUIKListRow* row = grid_->HitTest(p.x, p.y, &column, &kind);
    // Leaves before the current cell is changed, so the target of the commands stays what it was.
    if (kind == 1) return;
    // The menu's commands run later and find their target in these members, so they must be set
    // before the menu is shown.
    currentColumn_ = column;
    currentRow_ = row;
    currentLine_ = grid_->FindRow(row);
    // A row that is already selected keeps the whole selection, so "Delete Row" can act on several
    // rows. A click on an unselected row selects that one instead.
    if (row && !grid_->IsRowSelected(row)) grid_->SelectRow(row, kSelectAloneRedraw, FALSE);
    // The menu of the previous call is freed here, as a popup menu that belongs to no window is
    // not freed by Windows. This one is kept in menu_, where GetContextMenu can reach it.
    if (menu_) ::DestroyMenu(menu_);
    menu_ = ::CreatePopupMenu();
    if (!menu_) return;
    if (kind == 0x100) {
        // The column commands need a column of the array, so no menu is shown without one.
        if (column == -1) return;
        ::AppendMenu(menu_, MF_STRING, kIdKeyColumn,
                     column == array->GetKeyColumn() ? "Remove Key Column" : "Make Key Column");
        ::AppendMenu(menu_, MF_STRING, kIdRenameColumn, "Rename Column");
        ::AppendMenu(menu_, MF_STRING, kIdDeleteColumn, "Delete Column");
    } else {
        ::AppendMenu(menu_, MF_STRING, kIdInsertRow, "Insert Row");
        ::AppendMenu(menu_, MF_STRING, kIdDeleteRow, "Delete Row");
        if (column != -1) {
            ::AppendMenu(menu_, MF_SEPARATOR, 0, nullptr);
            ::AppendMenu(menu_, MF_STRING, kIdEditCell, "Edit");
        }
        if (column != -1 && array->GetColumnType(column) == QZ_ARRAY_PARAMETER) {
            ::AppendMenu(menu_, MF_STRING, kIdCopyParameter, "Copy Parameter");
            QzParameterManager* pm = QzGetParameterManager();
            const QzGUID columnType = array->GetColumnParameterGuid(column);
            for (int i = 0; i < theClipBoard.GetCount(); ++i) {
                QzObject* source = theClipBoard.GetSourceObject(i);
                if (!source || !QzIsChildClassOf(source, QZCID_PARAMETEROUT)) continue;
                auto* parameter = static_cast<QzParameterOut*>(source);
                if (parameter->GetOwner() == array || !pm || !pm->IsDerivedFrom(parameter->GetGUID(), columnType))
                    continue;
                ::AppendMenu(menu_, MF_STRING, kIdPasteShortcut, "Paste As Shortcut");
                // One fitting parameter is enough to offer the command, and going on would add the
                // same entry again.
                break;
            }
            if (QzParameterOut* held = CellParameter(array, currentLine_, column))
                if (held->GetOwner() != array) ::AppendMenu(menu_, MF_STRING, kIdRemoveShortcut, "Remove Shortcut");
        }
    }
    CUIKWindow* w = GetWindow();
    CWnd* owner = w ? w->GetWnd() : nullptr;
    // With flags 0 the choice is not returned here but sent to the owner window as WM_COMMAND.
    if (owner) ::TrackPopupMenu(menu_, 0, screen.x, screen.y, 0, owner->GetSafeHwnd(), nullptr);
}
