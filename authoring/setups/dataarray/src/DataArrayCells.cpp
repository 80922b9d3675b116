// Editing the array's values: typed in place into Integer, Float and String
// cells, chosen in the parameter dialog for Object and Parameter cells, with
// the key column kept unique; and the parameter shortcuts of Parameter
// cells (copy, paste as shortcut, remove shortcut).
#include <string>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/EditParameterDialog.h"
#include "setups/dataarray/DataArraySetup.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"

namespace {

// Null stands for no array, a column of another type, or a place GetElement refuses. The column
// type is tested before the cast because cells of other columns hold other things: an Object cell,
// for one, holds an id and not a pointer.
QzParameterOut* ElementParameter(QzDataArray* array, int line, int column) {
    if (!array || array->GetColumnType(column) != QZ_ARRAY_PARAMETER) return nullptr;
    QzArrayCell cell = 0;
    if (!array->GetElement(line, column, cell)) return nullptr;
    return reinterpret_cast<QzParameterOut*>(cell);
}

// The dialog as the array's cells use it: only the value row, editable.
int RunParameterDialog(QzParameterOut* parameter) {
    EditParameterDialog dialog(nullptr);
    dialog.HideName(1);
    dialog.HideType(1);
    dialog.SetNameEditable(0);
    dialog.SetTypeEditable(0);
    dialog.SetValueEditable(1);
    // The dialog works on the parameter it is given, and the callers read the chosen value back
    // from it after OK. They pass the view's own parameter and not the array's, so a cancelled
    // dialog changes nothing in the array.
    dialog.SetParameter(parameter);
    return dialog.DoModal() == IDOK ? 1 : 0;
}

}  // namespace

void ArraySetupView::FocusGrid() {
    if (grid_ && grid_->GetSafeHwnd()) grid_->SetFocus();
    RedrawGrid();
}

int ArraySetupView::KeyValueTaken(int column, std::uintptr_t value, int size) {
    QzDataArray* array = EditedArray();
    if (!array) return 0;
    int found = array->FindLineIndex(column, QZ_COMPARE_EQUAL, value, size, 0);
    if (found == currentLine_) found = array->FindLineIndex(column, QZ_COMPARE_EQUAL, value, size, currentLine_ + 1);
    if (found < 0) return 0;
    PrintStatus(kValueAlreadyInArray, 1);
    return 1;
}

void ArraySetupView::EditCell(CUIKListRow* row, int column) {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || !row || column == -1 || column >= array->GetColumnCount()) return;
    const int line = grid_->FindRow(row);
    if (line < 0) return;
    // Set before the switch, because the cell editors, KeyValueTaken and later EndInPlaceEdit take
    // their target from these members and not from arguments.
    currentRow_ = row;
    currentColumn_ = column;
    currentLine_ = line;
    switch (array->GetColumnType(column)) {
    case QZ_ARRAY_OBJECT:
        EditObjectCell(array, column);
        break;
    case QZ_ARRAY_PARAMETER:
        EditParameterCell(array, column);
        break;
    case QZ_ARRAY_INT:
    case QZ_ARRAY_FLOAT:
    case QZ_ARRAY_STRING: {
        // The edit is only opened here. The typed text reaches the array in EndInPlaceEdit, so
        // currentLine_ and currentColumn_ must still name this cell by then.
        inPlaceEdit_ = grid_->EditCell(row, column);
        if (!inPlaceEdit_) break;
        CUIKListCell* cell = grid_->GetCell(row, column);
        if (!cell) break;
        inPlaceEdit_->SetWindowText(cell->GetText() ? cell->GetText() : "");
        inPlaceEdit_->SetFocus();
        // 0 to -1 selects the whole text, so the first key typed replaces the old value.
        inPlaceEdit_->SetSel(0, -1);
        break;
    }
    default:
        break;
    }
}

void ArraySetupView::EditObjectCell(QzDataArray* array, int column) {
    QzParameterOut* parameter = GetObjectParameter();
    if (!parameter) {
        RedrawGrid();
        return;
    }
    QzArrayCell cell = 0;
    array->GetElement(currentLine_, column, cell);
    QZ_ID id = static_cast<QZ_ID>(cell);
    parameter->SetValue(&id, 0);
    if (RunParameterDialog(parameter)) {
        // The dialog may have run anything: the array is looked up again.
        array = EditedArray();
        if (!array) return;
        parameter->GetValue(&id, 1);
        // The check comes before SetElement, so a refused id leaves both array and grid as they
        // were. The size is 0 because the id itself is the value; EditParameterCell passes a data
        // pointer with its size instead.
        if (column == array->GetKeyColumn() && KeyValueTaken(column, id, 0)) return;
        array->SetElement(currentLine_, column, static_cast<QzArrayCell>(id), 0);
        RefreshCell(currentLine_, column);
    }
    FocusGrid();
}

void ArraySetupView::EditParameterCell(QzDataArray* array, int column) {
    QzParameterOut* held = ElementParameter(array, currentLine_, column);
    QzParameterOut* edited = GetValueParameter();
    if (!held || !edited) {
        RedrawGrid();
        return;
    }
    // The id and not the pointer is kept across the dialog: if the held parameter is deleted
    // meanwhile, QzGetObject no longer finds it and the edit is dropped.
    const QZ_ID heldId = held->GetID();
    // One parameter serves cells of every parameter type, so it takes the held type before the
    // value is copied into it.
    edited->SetType(held->GetType());
    edited->CopyValue(held);
    if (RunParameterDialog(edited)) {
        array = EditedArray();
        QzObject* still = QzGetObject(heldId);
        if (!array || !still) return;
        if (column == array->GetKeyColumn() &&
            KeyValueTaken(column, reinterpret_cast<std::uintptr_t>(edited->GetWriteDataPtr()), edited->GetDataSize()))
            return;
        // The value is copied into the parameter the cell already points to, and the element
        // itself stays the same. In a shortcut cell this changes the source parameter too.
        static_cast<QzParameterOut*>(still)->CopyValue(edited);
        RefreshCell(currentLine_, column);
    }
    FocusGrid();
}

void ArraySetupView::EditCellAtCursor() {
    if (!grid_ || !grid_->GetSafeHwnd()) return;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    grid_->ScreenToClient(&p);
    // Stays -1 unless HitTest finds a column, and EditCell then does nothing.
    int column = -1;
    std::uint32_t kind = 0;
    CUIKListRow* row = grid_->HitTest(p.x, p.y, &column, &kind);
    EditCell(row, column);
}

void ArraySetupView::EndInPlaceEdit() {
    QzDataArray* array = EditedArray();
    CUIKLabelEdit* edit = inPlaceEdit_;
    if (!array || !grid_ || !edit || !edit->GetSafeHwnd()) return;
    // The whole text, however long: the engine copies strings as given.
    CString typed;
    edit->GetWindowText(typed);
    std::string text(static_cast<const char*>(typed));
    if (!array->SetElementStringValue(currentLine_, currentColumn_, text.c_str())) {
        PrintStatus(kValueAlreadyInArray, 1);
        return;
    }
    CUIKListRow* row = grid_->GetRow(currentLine_);
    CUIKListCell* cell = row ? grid_->GetCell(row, currentColumn_) : nullptr;
    if (!cell) return;
    // The cell shows the text read back from the array and not the typed one, as a number may be
    // written differently once it is stored.
    const std::string shown = ArrayLineElementText(array, currentLine_, currentColumn_);
    cell->SetText(shown.empty() ? nullptr : shown.c_str());
}

void ArraySetupView::CopyParameter() {
    QzParameterOut* parameter = ElementParameter(EditedArray(), currentLine_, currentColumn_);
    if (!parameter) return;
    theClipBoard.Clear(1);
    // Only the id goes to the clipboard, so PasteAsShortcut later gets this same parameter and not
    // a copy of its value.
    theClipBoard.AddObject(parameter->GetID(), parameter->GetID(), 0);
}

void ArraySetupView::PasteAsShortcut() {
    QzDataArray* array = EditedArray();
    QzParameterManager* pm = QzGetParameterManager();
    if (!array || !pm || currentColumn_ < 0 || array->GetColumnType(currentColumn_) != QZ_ARRAY_PARAMETER) return;
    const QzGUID columnType = array->GetColumnParameterGuid(currentColumn_);
    for (int i = 0; i < theClipBoard.GetCount(); ++i) {
        QzObject* source = theClipBoard.GetSourceObject(i);
        // The clipboard can hold objects of other classes. This test must come before the cast,
        // and the type test after it lets through the column's parameter type and types derived
        // from it.
        if (!source || !QzIsChildClassOf(source, QZCID_PARAMETEROUT)) continue;
        auto* parameter = static_cast<QzParameterOut*>(source);
        if (!pm->IsDerivedFrom(parameter->GetGUID(), columnType)) continue;
        array->PasteShortcut(currentLine_, currentColumn_, parameter);
        RefreshCell(currentLine_, currentColumn_);
    }
    RedrawGrid();
}

void ArraySetupView::RemoveShortcut() {
    QzDataArray* array = EditedArray();
    QzParameterOut* shortcut = ElementParameter(array, currentLine_, currentColumn_);
    QzArrayCell* line = array ? array->EditLine(currentLine_) : nullptr;
    if (!shortcut || !line) return;
    QzObject* copy = nullptr;
    // The copy is made before the cell is touched, so a failed copy leaves the shortcut in place.
    if (shortcut->CreateCopy(nullptr, &copy) != 0 || !copy) return;
    auto* own = static_cast<QzParameterOut*>(copy);
    // The owner is what tells a parameter of the array from a shortcut: ShowContextMenu offers
    // "Remove Shortcut" when the held parameter's owner is not the array.
    own->SetOwner(array);
    // Only the pointer in the cell is replaced; the parameter it pointed to lives on with its own
    // owner.
    line[currentColumn_] = reinterpret_cast<QzArrayCell>(own);
    RefreshCell(currentLine_, currentColumn_);
    RedrawGrid();
}
