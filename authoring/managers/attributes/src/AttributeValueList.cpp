// The attribute manager's view, its right half: the objects that carry the
// selected attribute types with their values, sorting, copying and pasting
// values, editing one, and removing attributes from objects.
#include <cstring>
#include <string>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "managers/attributes/AttributeManager.h"
#include "host/Notifications.h"
#include "managers/common/ManagerDialogs.h"
#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

namespace {

QzAttributeManager* AttributeManager() { return QzGetAttributeManager(); }

// Cell 0 carries the attribute type in its data, as AddListRow stored it. A missing row or cell
// gives -1.
int CellType(CUIKListRow* row) {
    return row && row->cellCount > 0 && row->cells[0] ? static_cast<int>(row->cells[0]->data) : -1;
}

// Cell 1 holds the parameter's ID rather than a pointer, so each use has to look the object up
// again. A row without a value cell gives 0.
QZ_ID CellParameter(CUIKListRow* row) {
    return row && row->cellCount > 1 && row->cells[1] ? static_cast<QZ_ID>(row->cells[1]->data) : 0;
}

// Copy, paste and edit all go through this check. Null means the row has no value cell, or its ID
// does not resolve to a parameter of the expected class.
QzParameterOut* RowParameter(CUIKListRow* row) {
    QzObject* o = QzGetObject(CellParameter(row));
    return o && QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}

// Byte-wise and case-sensitive; 0 when either side is missing.
int CompareTexts(const char* a, const char* b) {
    if (!a || !b) return 0;
    return std::strcmp(a, b);
}

// Rows store object IDs. An object that is gone or has no name ties with every other, which passes
// the decision to the caller's next sort key.
int CompareObjectNames(const CUIKListRow* x, const CUIKListRow* y) {
    QzObject* a = QzGetObject(x->object);
    QzObject* b = QzGetObject(y->object);
    return CompareTexts(a ? a->GetName() : nullptr, b ? b->GetName() : nullptr);
}

// Compares the text held in the cells. A row lacking the cell ties with any other row on this key.
int CompareCellTexts(const CUIKListRow* x, const CUIKListRow* y, int cell) {
    if (x->cellCount <= cell || y->cellCount <= cell || !x->cells[cell] || !y->cells[cell]) return 0;
    return CompareTexts(x->cells[cell]->text, y->cells[cell]->text);
}

// The sort callbacks receive pointers to the array's elements, and the elements are themselves row
// pointers, hence the double indirection.
const CUIKListRow* RowOf(const void* p) { return *static_cast<CUIKListRow* const*>(p); }

}  // namespace

// Callback attached to value cells by AddListRow. It reads the parameter ID from the cell's data
// and has the text filled in from that parameter.
void AttributeManagerView::FormatAttributeValue(void*, int cellIndex, CUIKListCell* cell) {
    if (cellIndex != 1 || !cell) return;
    FillParameterValueCell(static_cast<QZ_ID>(cell->data), cell);
}

// Sorts by object name, then attribute name, then value text. Each later key counts only when the
// earlier ones tie.
int AttributeManagerView::CompareRowsByObject(const void* a, const void* b) {
    const CUIKListRow* x = RowOf(a);
    const CUIKListRow* y = RowOf(b);
    if (int c = CompareObjectNames(x, y)) return c;
    if (int c = CompareCellTexts(x, y, 0)) return c;
    return CompareCellTexts(x, y, 1);
}

int AttributeManagerView::CompareRowsByAttribute(const void* a, const void* b) {
    const CUIKListRow* x = RowOf(a);
    const CUIKListRow* y = RowOf(b);
    if (int c = CompareCellTexts(x, y, 0)) return c;
    if (int c = CompareObjectNames(x, y)) return c;
    return CompareCellTexts(x, y, 1);
}

// Values sort as text, not as numbers: "10" comes before "9" because '1' is less than '9'.
int AttributeManagerView::CompareRowsByValue(const void* a, const void* b) {
    const CUIKListRow* x = RowOf(a);
    const CUIKListRow* y = RowOf(b);
    if (int c = CompareCellTexts(x, y, 1)) return c;
    if (int c = CompareCellTexts(x, y, 0)) return c;
    return CompareObjectNames(x, y);
}

// Returns 1 when a row was added, otherwise 0. It checks neither for an existing row nor that the
// object carries the type, so callers must do so.
int AttributeManagerView::AddListRow(QzObject* object, int type) {
    QzAttributeManager* am = AttributeManager();
    if (!list_ || !am || !object || !QzIsChildClassOf(object, QZCID_BEOBJECT)) return 0;
    CUIKListRow* row = list_->InsertObjectRow(object->GetID(), nullptr);
    if (!row) return 0;
    list_->SetRowData(row, am->GetAttributeFlags(type));
    // The list owns the cells it is given.
    auto* name = new CUIKListCell;
    name->flags = 0x502;
    const char* text = am->GetAttributeNameByType(type);
    name->SetText(text ? text : "");
    name->data = static_cast<std::uintptr_t>(type);
    list_->SetCell(row, 0, name);
    // An attribute without a parameter gets no second cell. RowParameter then returns null for the
    // row, and copying, pasting and editing pass it over.
    if (QzParameterOut* parameter = QzObjectAttributes::GetAttributeParameter(static_cast<QzBeObject*>(object), type)) {
        auto* value = new CUIKListCell;
        value->data = static_cast<std::uintptr_t>(parameter->GetID());
        value->callback = &AttributeManagerView::FormatAttributeValue;
        list_->SetCell(row, 1, value);
    }
    return 1;
}

// A row is identified by object and type together, since one object has a row for each selected
// type it carries.
int AttributeManagerView::HasRow(QzObject* object, int type) {
    if (!list_ || !object) return 0;
    for (int i = 0; i < list_->GetRowCount(); ++i) {
        CUIKListRow* row = list_->GetRow(i);
        if (row && row->object == object->GetID() && CellType(row) == type) return 1;
    }
    return 0;
}

// Discards all rows and fills the list again from the tree selection, whereas RefreshList keeps
// the rows that still hold.
void AttributeManagerView::RebuildList() {
    QzAttributeManager* am = AttributeManager();
    if (!list_ || !tree_ || !am) return;
    list_->DeleteAllRows(FALSE);
    for (CUIKTreeItem* item : tree_->GetSelection()) {
        // Only items at depth 1 are read as attribute types; other selected items are skipped.
        if (item->depth != 1) continue;
        const int type = static_cast<int>(item->data);
        QzObjectArray* objects = CreateQzObjectArray();
        am->FillListByGlobalAttributes(&type, 1, objects);
        for (int i = 0; i < objects->GetCount(); ++i)
            if (QzObject* o = objects->PositionFind(i)) AddListRow(o, type);
        DeleteQzObjectArray(objects);
    }
    list_->SortRows(nullptr, nullptr, FALSE);
    Redraw();
}

// Updates the list in place: drops rows whose object is gone or has lost the attribute, then adds
// the missing ones. Rows of types no longer selected in the tree stay until RebuildList runs.
void AttributeManagerView::RefreshList() {
    QzAttributeManager* am = AttributeManager();
    if (!list_ || !tree_ || !am) return;
    list_->DeleteRowsOfDeletedObjects();
    // Runs backwards because deleting shifts the later rows down. If row 2 of 0 to 3 goes, old row
    // 3 becomes row 2, and it has already been checked.
    for (int i = list_->GetRowCount() - 1; i >= 0; --i) {
        CUIKListRow* row = list_->GetRow(i);
        QzObject* o = row ? QzGetObject(row->object) : nullptr;
        if (o && QzIsChildClassOf(o, QZCID_BEOBJECT) &&
            !QzObjectAttributes::HasAttribute(static_cast<QzBeObject*>(o), CellType(row)))
            list_->DeleteRow(row, FALSE);
    }
    for (CUIKTreeItem* item : tree_->GetSelection()) {
        if (item->depth != 1) continue;
        const int type = static_cast<int>(item->data);
        QzObjectArray* objects = CreateQzObjectArray();
        am->FillListByGlobalAttributes(&type, 1, objects);
        for (int i = 0; i < objects->GetCount(); ++i)
            if (QzObject* o = objects->PositionFind(i); o && !HasRow(o, type)) AddListRow(o, type);
        DeleteQzObjectArray(objects);
    }
    list_->SortRows(nullptr, nullptr, FALSE);
    Redraw();
}

// The clipboard is cleared before the rows are looked at, so a selection without any parameters
// leaves it empty.
void AttributeManagerView::CopyValues() {
    if (!list_ || list_->GetSelectedCount() == 0) return;
    theClipBoard.Clear(1);
    for (CUIKListRow* row : list_->GetSelection())
        if (QzParameterOut* p = RowParameter(row)) theClipBoard.CopyObject(p->GetID(), 0);
}

// Takes exactly one source parameter but writes it to every selected row that has a parameter.
void AttributeManagerView::PasteValue() {
    if (!list_) return;
    if (theClipBoard.IsEmpty()) {
        PrintStatus("Nothing to paste", 1);
        return;
    }
    if (theClipBoard.GetCount() >= 2) {
        PrintStatus("Can only paste one value, please select a single parameter", 1);
        return;
    }
    QzObject* source = theClipBoard.GetSourceObject(0);
    if (!source || !QzIsChildClassOf(source, QZCID_PARAMETEROUT)) {
        PrintStatus("Can only paste value from a parameter", 1);
        Redraw();
        return;
    }
    for (CUIKListRow* row : list_->GetSelection()) {
        QzParameterOut* target = RowParameter(row);
        if (!target) continue;
        // A nonzero result is reported as a type mismatch and the loop goes on, so one paste can
        // succeed on some rows and fail on others. Only a success marks the level as modified.
        if (target->CopyValue(static_cast<QzParameterOut*>(source)) != 0)
            PrintStatus("Parameters are not of same type", 1);
        else
            SetLevelModified(1);
    }
    Redraw();
}

void AttributeManagerView::RemoveAttributeFromObjects() {
    if (!list_ || list_->GetSelectedCount() == 0) return;
    for (CUIKListRow* row : list_->GetSelection()) {
        QzObject* o = QzGetObject(row->object);
        if (!o || !QzIsChildClassOf(o, QZCID_BEOBJECT)) continue;
        QzObjectAttributes::RemoveAttribute(static_cast<QzBeObject*>(o), CellType(row));
        SetLevelModified(1);
        SendUINotification(UINotify::SetupRefresh, GetEditor(), nullptr);
    }
    // Rows are deleted only after the loop, because it walks the list's own selection and reads
    // the object and type from each row.
    list_->DeleteSelectedRows(TRUE);
    SendUINotification(UINotify::SetupRefresh, GetEditor(), nullptr);
    Invalidate3DViews();
}

void AttributeManagerView::SelectAllRows() {
    // An empty list must stop here, or the range below would run from 0 to -1.
    if (!list_ || list_->GetRowCount() == 0) return;
    list_->SelectRange(0, list_->GetRowCount() - 1, 1);
    Redraw();
}

void AttributeManagerView::OnListKey(UINT key) {
    if (QzIsPlaying()) return;
    // The high bit of the key state means the key is held down; the low bit is only the toggle
    // state.
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (key == VK_DELETE)
        RemoveAttributeFromObjects();
    else if (ctrl && key == 'A')
        SelectAllRows();
    else if (ctrl && key == 'C')
        CopyValues();
    else if (ctrl && key == 'V')
        PasteValue();
}

// `column` is the list's cell index under the double click: the value is
// the row's second cell.
int AttributeManagerView::EditRowValue(CUIKListRow* row, int column) {
    // Returning 0 means no edit was attempted. Otherwise the result is the dialog's answer, or
    // IDCANCEL when no dialogs are available.
    if (!row || column != 1 || !RowParameter(row)) return 0;
    int answer = IDCANCEL;
    {
        // The inner block limits the guard's life to the dialog, so it is released before the
        // level is marked and the views are redrawn.
        TimePauseGuard pause;
        if (ManagerDialogs* dialogs = GetManagerDialogs())
            answer = dialogs->RunEditParameterDialog(CellParameter(row), GetWindow() ? GetWindow()->GetWnd() : nullptr);
    }
    if (answer == IDOK) SetLevelModified(1);
    Redraw();
    Invalidate3DViews();
    return answer;
}

void AttributeManagerView::BuildListMenu(CUIKPopupMenu* menu) {
    if (!menu) return;
    // Emptying the menu first keeps repeated calls from piling up duplicate entries.
    menu->RemoveAllItems();
    menu->AddItem("Copy Attribut Parameter Value", kCmdCopy, FALSE, FALSE, FALSE);
    menu->AddItem("Paste Attribut Parameter Value", kCmdPaste, FALSE, FALSE, FALSE);
    menu->AddItem("Remove Attribut from objects", kCmdRemove, FALSE, FALSE, FALSE);
}

void AttributeManagerView::EnableValueWindowsTo(int enable) {
    if (!list_) return;
    for (int i = 0; i < list_->GetRowCount(); ++i) {
        CUIKListRow* row = list_->GetRow(i);
        CUIKListCell* cell = row && row->cellCount > 1 ? row->cells[1] : nullptr;
        // Only cells that are flagged as hosting a window and have a handle are touched; plain
        // text values are left alone.
        if (cell && (cell->flags & UIK_CELL_WINDOW) && cell->window) ::EnableWindow(cell->window, enable);
    }
}

void AttributeManagerView::DisableValueWindows() { EnableValueWindowsTo(FALSE); }
void AttributeManagerView::EnableValueWindows() { EnableValueWindowsTo(TRUE); }
