// The parameter-operation editor: the two input types, the output type and
// the operation of an operation block, chosen among what the parameter
// manager offers; OK rebinds the block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "mfc/afxwin.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/Module.h"
#include "paramui/Qz2UIRes.h"

namespace paramui {

namespace {

constexpr COLORREF kBackground = RGB(176, 176, 176);

// -1 is the "NONE" choice of the lists and stands for no type here. It gives QZPARAM_NULL, as does
// a missing parameter manager.
QzGUID TypeGuid(int type) {
    QzParameterManager* pm = QzGetParameterManager();
    return type != -1 && pm ? pm->ParameterTypeToGuid(type) : QZPARAM_NULL;
}

// The same mapping for an operation code: -1 gives QZPARAM_NULL.
QzGUID OperationGuid(int code) {
    QzParameterManager* pm = QzGetParameterManager();
    return code != -1 && pm ? pm->OperationCodeToGuid(code) : QZPARAM_NULL;
}

// The four public fields are the dialog's input and its result. They hold type indexes and an
// operation code, -1 for none, and follow each selection at once, so the caller reads them after
// DoModal and ignores them unless it returned IDOK.
class ParameterOperationEditor : public CDialog {
public:
    ParameterOperationEditor(int in1, int in2, int out, int operation)
        : CDialog(IDD_OPERATION_EDITOR, AfxGetMainWnd()),
          input1Type(in1),
          input2Type(in2),
          outputType(out),
          operationCode(operation) {}
    ~ParameterOperationEditor() override {
        // OnCtlColor hands this brush to Windows for as long as the window lives, so it is deleted
        // with the object and not earlier.
        if (brush_) DeleteObject(brush_);
    }

    int input1Type, input2Type, outputType, operationCode;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        brush_ = CreateSolidBrush(kBackground);
        ok_.SubclassDlgItem(IDOK, this);
        ok_.LoadBitmaps(IDB_OPOK_UP, IDB_OPOK_DOWN);
        cancel_.SubclassDlgItem(IDCANCEL, this);
        cancel_.LoadBitmaps(IDB_OPCANCEL_UP, IDB_OPCANCEL_DOWN);
        QzParameterManager* pm = QzGetParameterManager();
        // 1136, 1019 and 1141 are the lists of the first input, second input and output type.
        // "NONE" goes in with item data -1, so choosing it sets the field to the value the rest of
        // the code reads as no type.
        for (int list : {1136, 1019, 1141}) {
            Add(list, "NONE", -1);
            // Types without a name are left out, so a list position is not a type index. The index
            // travels as item data and is read back from there.
            for (int t = 0; pm && t < pm->GetParameterTypesCount(); ++t)
                if (const char* name = pm->ParameterTypeToName(t)) Add(list, name, t);
        }
        // With nothing set yet, the operation list is left empty. Otherwise it has to be filled
        // before an operation is selected in it, because FillOperations resets the list and any
        // selection made earlier would be lost.
        if (input1Type == -1 && input2Type == -1 && outputType == -1 && operationCode == -1) {
            for (int list : {1136, 1019, 1141}) Select(list, -1);
        } else {
            Select(1136, input1Type);
            Select(1019, input2Type);
            Select(1141, outputType);
            FillOperations();
            Select(1134, operationCode);
        }
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            if (id == 1136 || id == 1019 || id == 1141) {
                // The reference picks the field that belongs to the changed list, so one
                // assignment serves all three. The field's own value is the fallback and survives
                // when the list has no selection.
                int& field = id == 1136 ? input1Type : id == 1019 ? input2Type : outputType;
                field = SelectedData(id, field);
                // The operations on offer depend on all three types, so a change of any of them
                // rebuilds the list from the fields just updated.
                FillOperations();
                return TRUE;
            }
            if (id == 1134) {
                operationCode = SelectedData(id, operationCode);
                return TRUE;
            }
        }
        return CDialog::OnCommand(wParam, lParam);
    }

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override {
        // The text background gets the brush's colour as well. Without it, the text would stand on
        // a patch of another colour inside the painted control.
        if (ctlColor == CTLCOLOR_EDIT || ctlColor == CTLCOLOR_LISTBOX || ctlColor == CTLCOLOR_STATIC) {
            ::SetTextColor(dc->m_hDC, RGB(0, 0, 0));
            ::SetBkColor(dc->m_hDC, kBackground);
            return brush_;
        }
        return CDialog::OnCtlColor(dc, wnd, ctlColor);
    }

private:
    void Add(int list, const char* text, int data) {
        HWND combo = ::GetDlgItem(m_hWnd, list);
        LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // CB_ADDSTRING answers the position the entry really got, which in a sorted list is not
        // the end, so the data is attached there. A negative answer means the entry was not added.
        if (at >= 0) ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
    }

    // Selects the entry whose item data is `data`; no selection when none is.
    void Select(int list, int data) {
        HWND combo = ::GetDlgItem(m_hWnd, list);
        LRESULT count = ::SendMessage(combo, CB_GETCOUNT, 0, 0), found = -1;
        // The loop ends at the first match. Without one, found stays -1, and CB_SETCURSEL with -1
        // clears the selection. The item data is cast back to int so that a stored -1 compares
        // equal to -1.
        for (LRESULT i = 0; i < count && found < 0; ++i)
            if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) found = i;
        ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }

    int SelectedData(int list, int fallback) const {
        HWND combo = ::GetDlgItem(m_hWnd, list);
        LRESULT sel = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        return sel < 0 ? fallback : static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    }

    // Rebuilds the operation list from the three type fields. The query takes parameter objects,
    // so temporary ones are made to carry the types and deleted at the end. The list is emptied
    // before the manager is checked, so it stays empty without one.
    void FillOperations() {
        HWND combo = ::GetDlgItem(m_hWnd, 1134);
        ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
        QzParameterManager* pm = QzGetParameterManager();
        if (!pm) return;
        QzParameterIn* pin1 = CreateQzParameterIn("pin1", TypeGuid(input1Type));
        QzParameterIn* pin2 = CreateQzParameterIn("pin2", TypeGuid(input2Type));
        QzParameterOut* pout = CreateQzParameterOut("pout", TypeGuid(outputType));
        auto ask = [&](QzParameterIn* a, QzParameterIn* b) {
            QzGUID every{0, 0};
            // Two calls: the first, without a buffer, gives the count, and the second fills a
            // vector of that size. A negative count becomes an empty list, so the loops over the
            // result need no check of their own.
            int n = pm->GetAvailableOperationsDesc(every, pout, a, b, nullptr);
            std::vector<QzOperationDesc> list(static_cast<std::size_t>(std::max(n, 0)));
            if (n > 0) pm->GetAvailableOperationsDesc(every, pout, a, b, list.data());
            return list;
        };
        std::vector<QzGUID> offered;
        // The query needs all three temporaries. If one could not be made, the list stays empty,
        // and the deletions below skip the missing one.
        if (pin1 && pin2 && pout) {
            for (const QzOperationDesc& d : ask(pin1, pin2)) {
                Add(1134, pm->OperationGuidToName(d.OpGuid), pm->OperationGuidToCode(d.OpGuid));
                offered.push_back(d.OpGuid);
            }
            // Inputs of one type give nothing new exchanged; an operation offered
            // with the inputs in their order is not offered again exchanged.
            if (input1Type != input2Type)
                for (const QzOperationDesc& d : ask(pin2, pin1))
                    if (std::find(offered.begin(), offered.end(), d.OpGuid) == offered.end())
                        Add(1134, pm->OperationGuidToName(d.OpGuid), pm->OperationGuidToCode(d.OpGuid));
        }
        if (pin1) QzDeleteObject(pin1);
        if (pin2) QzDeleteObject(pin2);
        if (pout) QzDeleteObject(pout);
    }

    HBRUSH brush_ = nullptr;
    CBitmapButton ok_, cancel_;
};

// Reads a local parameter as a 32-bit integer. A missing parameter, missing data or fewer than 4
// bytes give 0, so the caller needs no error path. memcpy reads the bytes whatever their
// alignment.
std::int32_t LocalInt(QzBehavior* b, int position) {
    std::int32_t v = 0;
    QzParameterLocal* local = b->GetLocalParameter(position);
    const void* data = local ? b->GetLocalParameterReadDataPtr(position) : nullptr;
    if (data && local->GetDataSize() >= 4) std::memcpy(&v, data, 4);
    return v;
}

}  // namespace

}  // namespace paramui

// Returns 1 on each path, so the result does not tell OK from Cancel. The block is changed only
// after the dialog ended with IDOK.
int RunParameterOperationEditor(QzBehavior* behavior) {
    using namespace paramui;
    QzParameterManager* pm = QzGetParameterManager();
    if (!behavior || !pm) return 1;
    ModuleState state;
    QzParameterIn* in1 = behavior->GetInputParameter(0);
    QzParameterIn* in2 = behavior->GetInputParameter(1);
    QzParameterOut* out = behavior->GetOutputParameter(0);
    // The operation is kept as the two halves of its GUID in local parameters 1 and 2, the same
    // places written after OK.
    QzGUID operation(static_cast<std::uint32_t>(LocalInt(behavior, 1)),
                     static_cast<std::uint32_t>(LocalInt(behavior, 2)));
    ParameterOperationEditor editor(in1 ? in1->GetType() : -1, in2 ? in2->GetType() : -1, out ? out->GetType() : -1,
                                    pm->OperationGuidToCode(operation));
    if (editor.DoModal() != IDOK) return 1;

    QzGUID g1 = TypeGuid(editor.input1Type), g2 = TypeGuid(editor.input2Type), go = TypeGuid(editor.outputType);
    QzGUID op = OperationGuid(editor.operationCode);
    OperationBinding binding{};
    // The function is looked up with the inputs in their order first, then exchanged. For A and B
    // where only (B, A) is registered, the second lookup finds it and swapped becomes 1, which
    // records that the inputs are to be taken the other way round.
    binding.function = pm->GetOperationFunction(op, go, g1, g2);
    binding.swapped = 0;
    if (!binding.function) {
        binding.function = pm->GetOperationFunction(op, go, g2, g1);
        binding.swapped = 1;
    }
    behavior->SetLocalParameterValue(0, &binding, static_cast<int>(sizeof binding));
    std::int32_t d1 = static_cast<std::int32_t>(op.d1), d2 = static_cast<std::int32_t>(op.d2);
    behavior->SetLocalParameterValue(1, &d1, static_cast<int>(sizeof d1));
    behavior->SetLocalParameterValue(2, &d2, static_cast<int>(sizeof d2));
    // SetType gets no negative index: a "NONE" of -1 becomes type 0. The lookups above used the
    // unclamped fields, where -1 means QZPARAM_NULL.
    if (in1) in1->SetType(std::max(editor.input1Type, 0));
    if (in2) in2->SetType(std::max(editor.input2Type, 0));
    if (out) out->SetType(std::max(editor.outputType, 0));
    return 1;
}
