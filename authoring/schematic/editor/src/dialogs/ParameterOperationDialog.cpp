// The parameter operation dialog.
#include "schematic/editor/dialogs/ParameterOperationDialog.h"

#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"
#include "SchematicEditorCommon.h"

namespace {

// Chooses an operation by its two input types, its output type and its code. The types live in
// types_ and the code in operationCode_, with -1 for none; the combos only mirror these fields
// through their item data. Whenever a type changes, from a combo or from a parameter picked in the
// main window, FillOperationList rebuilds the operation list and SelectData must then select the
// code again, since the rebuild empties the combo. A copy taken in OnInitDialog lets IsModified
// compare the result with the start.
constexpr int kTypeCombos[3] = {IDC_SC_OP_INPUT1, IDC_SC_OP_INPUT2, IDC_SC_OP_OUTPUT};
constexpr int kPickButtons[3] = {IDC_SC_OP_PICK1, IDC_SC_OP_PICK2, IDC_SC_OP_PICK_OUTPUT};

// Stores data on the index that CB_ADDSTRING returns, because a sorted combo may put the entry
// somewhere other than the end. Returns that index, or a negative value if adding failed.
int AddEntry(HWND combo, const char* text, int data) {
    const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    if (at >= 0) ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
    return static_cast<int>(at);
}

// Finds an entry by its item data instead of its text or position, so callers need not know the
// combo's order. Returns -1 if there is none.
int FindData(HWND combo, int data) {
    const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) return i;
    return -1;
}

// Returns -2 when nothing is selected, because -1 is already the data of the "NONE" entry.
// OnCommand relies on this to keep the old value when there is no selection.
int SelectedOperationData(HWND combo) {
    const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -2;
    return static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

bool SameGuid(const QzGUID& a, const QzGUID& b) { return a.d1 == b.d1 && a.d2 == b.d2; }

}  // namespace

ParameterOperationDialog::ParameterOperationDialog(CWnd* parent, int input1Type, int input2Type, int outputType,
                                                   int operationCode)
    : SchematicDialog(IDD_SC_PARAMETER_OPERATION, parent),
      types_{input1Type, input2Type, outputType},
      operationCode_(operationCode) {}

// Compares the fields, not the controls, so it also works once the window is gone. The answer is
// kept in modified_ as well as returned.
int ParameterOperationDialog::IsModified() {
    const int now[4] = {types_[0], types_[1], types_[2], operationCode_};
    modified_ = 0;
    for (int i = 0; i < 4; ++i)
        if (now[i] != initial_[i]) modified_ = 1;
    return modified_;
}

// Data that is not in the combo gives index -1, which clears the selection. Setting the selection
// this way sends no CBN_SELCHANGE, so OnCommand does not run again.
void ParameterOperationDialog::SelectData(int comboId, int data) {
    HWND combo = Item(m_hWnd, comboId);
    const int at = FindData(combo, data);
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

BOOL ParameterOperationDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    modified_ = 0;
    QzParameterManager* pm = QzGetParameterManager();
    for (int id : kTypeCombos) {
        HWND combo = Item(m_hWnd, id);
        AddEntry(combo, "NONE", -1);
        for (int t = 0; pm && t < pm->GetParameterTypesCount(); ++t)
            if (pm->IsParameterTypeToBeShown(t)) AddEntry(combo, pm->ParameterTypeToName(t), t);
    }
    // An existing operation overrides the types and code given to the constructor; an absent
    // parameter counts as -1.
    if (operation_) {
        QzParameterIn* in1 = operation_->GetInParameter1();
        QzParameterIn* in2 = operation_->GetInParameter2();
        QzParameterOut* out = operation_->GetOutParameter();
        types_[0] = in1 ? in1->GetType() : -1;
        types_[1] = in2 ? in2->GetType() : -1;
        types_[2] = out ? out->GetType() : -1;
        operationCode_ = pm ? pm->OperationGuidToCode(operation_->GetOperationGuid()) : -1;
    }
    // Taken after the operation's values are loaded, so opening and closing the dialog untouched
    // counts as unmodified.
    initial_[0] = types_[0];
    initial_[1] = types_[1];
    initial_[2] = types_[2];
    initial_[3] = operationCode_;
    // The three combos hold the same entries in the same order.
    for (int i = 0; i < 3; ++i) SelectData(kTypeCombos[i], types_[i]);
    // With no type and no code chosen, the operation list stays empty until a type is selected or
    // picked.
    if (types_[0] == -1 && types_[1] == -1 && types_[2] == -1 && operationCode_ == -1) return TRUE;
    FillOperationList();
    SelectData(IDC_SC_OP_CODE, operationCode_);
    return TRUE;
}

// Lists the operations that fit the chosen types. The manager is queried with real parameters, so
// three temporary ones are created from the type GUIDs and destroyed at the end; any new exit
// after their creation has to destroy them too.
void ParameterOperationDialog::FillOperationList() {
    HWND combo = Item(m_hWnd, IDC_SC_OP_CODE);
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    QzParameterManager* pm = QzGetParameterManager();
    if (!pm) return;
    QzGUID guids[3];
    for (int i = 0; i < 3; ++i) guids[i] = types_[i] == -1 ? QZPARAM_NULL : pm->ParameterTypeToGuid(types_[i]);
    QzParameterIn* pin1 = CreateQzParameterIn("pin1", guids[0]);
    QzParameterIn* pin2 = CreateQzParameterIn("pin2", guids[1]);
    QzParameterOut* pout = CreateQzParameterOut("pout", guids[2]);
    std::vector<QzGUID> found;
    // The second pass swaps the inputs, so operations defined for the opposite order are listed
    // too. With types 5 and 7 it asks for (5, 7) and then (7, 5); with 5 and 5 the second query
    // would be the same and is skipped.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && types_[0] == types_[1]) break;
        QzParameterIn* first = pass == 0 ? pin1 : pin2;
        QzParameterIn* second = pass == 0 ? pin2 : pin1;
        QzGUID none{0, 0};
        // Called with no buffer to get the count that sizes descs, then again to fill it.
        const int count = pm->GetAvailableOperationsDesc(none, pout, first, second, nullptr);
        if (count <= 0) continue;
        std::vector<QzOperationDesc> descs(static_cast<std::size_t>(count));
        pm->GetAvailableOperationsDesc(none, pout, first, second, descs.data());
        for (const QzOperationDesc& d : descs) {
            // An operation may fit in both orders or come with several descriptions; matching on
            // its GUID lists it once.
            bool seen = false;
            for (const QzGUID& g : found) seen = seen || SameGuid(g, d.OpGuid);
            if (seen) continue;
            found.push_back(d.OpGuid);
            AddEntry(combo, pm->OperationGuidToName(d.OpGuid), pm->OperationGuidToCode(d.OpGuid));
        }
    }
    for (QzObject* o : {static_cast<QzObject*>(pin1), static_cast<QzObject*>(pin2), static_cast<QzObject*>(pout)})
        if (o) QzDestroyObject(o->GetID());
}

std::vector<int> ParameterOperationDialog::GetListedOperations() {
    std::vector<int> codes;
    HWND combo = Item(m_hWnd, IDC_SC_OP_CODE);
    const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        codes.push_back(static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return codes;
}

BOOL ParameterOperationDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE) {
        for (int i = 0; i < 3; ++i)
            if (kTypeCombos[i] == id) {
                const int data = SelectedOperationData(Item(m_hWnd, id));
                if (data != -2) types_[i] = data;
                FillOperationList();
                SelectData(IDC_SC_OP_CODE, operationCode_);
                return TRUE;
            }
        if (id == IDC_SC_OP_CODE) {
            const int data = SelectedOperationData(Item(m_hWnd, id));
            if (data != -2) operationCode_ = data;
            return TRUE;
        }
    }
    if (code == BN_CLICKED)
        for (int i = 0; i < 3; ++i)
            if (kPickButtons[i] == id) {
                pickTarget_ = i;
                // Capture brings the next left press to this dialog's WindowProc instead of the
                // window under the cursor, and pickTarget_ remembers which combo the pick is for.
                SetCapture();
                return TRUE;
            }
    return SchematicDialog::OnCommand(wParam, lParam);
}

// Ends pick mode first, so every early return below leaves the dialog out of it and without the
// capture. It then asks the main frame's child window under the cursor for a parameter ID and
// takes over that parameter's type.
void ParameterOperationDialog::OnPick(POINT screen) {
    const int target = pickTarget_;
    pickTarget_ = -1;
    ::ReleaseCapture();
    CWnd* main = GetHost()->GetMainFrameWnd();
    if (!main || target < 0) return;
    POINT client = screen;
    main->ScreenToClient(&client);
    HWND child = ::ChildWindowFromPointEx(main->GetSafeHwnd(), client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    // ChildWindowFromPointEx returns the parent itself when the point is on no child.
    if (!child || child == main->GetSafeHwnd()) return;
    POINT at = screen;
    ::ScreenToClient(child, &at);
    int type = -1;
    // The point is passed by address, which works because SendMessage returns only after the
    // receiver has handled it.
    QZ_ID id = static_cast<QZ_ID>(::SendMessage(child, kPickParameterMessage, reinterpret_cast<WPARAM>(&at), 3));
    QzObject* object = id ? QzGetObject(id) : nullptr;
    if (object && QzIsChildClassOf(object, QZCID_PARAMETEROUT)) {
        type = static_cast<QzParameterOut*>(object)->GetType();
    } else if (!id) {
        // Only where no output answers is an input asked for.
        id = static_cast<QZ_ID>(::SendMessage(child, kPickParameterMessage, reinterpret_cast<WPARAM>(&at), 2));
        object = id ? QzGetObject(id) : nullptr;
        if (object && QzIsChildClassOf(object, QZCID_PARAMETERIN))
            type = static_cast<QzParameterIn*>(object)->GetType();
    }
    // A type the combo does not offer, such as one the manager does not want shown, is ignored and
    // the old choice stays.
    if (type < 0 || FindData(Item(m_hWnd, kTypeCombos[target]), type) < 0) return;
    SelectData(kTypeCombos[target], type);
    types_[target] = type;
    FillOperationList();
    SelectData(IDC_SC_OP_CODE, operationCode_);
}

LRESULT ParameterOperationDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN && pickTarget_ >= 0) {
        // OnPick needs screen coordinates, while lParam holds client ones, so the cursor position
        // is read instead.
        POINT p;
        ::GetCursorPos(&p);
        OnPick(p);
        return 0;
    }
    return SchematicDialog::WindowProc(message, wParam, lParam);
}

void ParameterOperationDialog::OnDestroy() {
    IsModified();
    SchematicDialog::OnDestroy();
}
