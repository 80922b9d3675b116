// The shared look of the schematic's dialogs.
#include "host/SchematicDialog.h"

#include <cstdio>

#include "Qz2/QzParameterManager.h"
#include "host/DialogFrame.h"
#include "zelk_ids.h"

// Gives derived dialogs a common frame, control colors and bitmap buttons, and adds free helpers
// for item texts and parameter types. OnInitDialog dresses OK and Cancel first, so a derived
// dialog calls it before giving those buttons other faces through MakeBitmapButton. The helpers
// accept a null dialog or a missing item and then do nothing or return an empty text.
SchematicDialog::SchematicDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

void SchematicDialog::MakeBitmapButton(CBitmapButton& button, UINT id, UINT up, UINT down) {
    // Templates without this button are allowed; the member then stays unattached.
    if (!GetDlgItem(static_cast<int>(id))) return;
    // A button made already (every dialog's OK and Cancel) takes the new
    // faces: a dialog whose OK button is a "Close" shows its own bitmaps.
    if (button.GetSafeHwnd() || button.SubclassDlgItem(id, this)) button.LoadBitmaps(up, down);
}

BOOL SchematicDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    MakeBitmapButton(okButton_, IDOK, IDB_OK_UP, IDB_OK_DOWN);
    MakeBitmapButton(cancelButton_, IDCANCEL, IDB_CANCEL_UP, IDB_CANCEL_DOWN);
    return TRUE;
}

void SchematicDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL SchematicDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

HBRUSH SchematicDialog::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }

CString GetItemText(CWnd* dialog, int id) {
    CString text;
    if (CWnd* item = dialog ? dialog->GetDlgItem(id) : nullptr) item->GetWindowText(text);
    return text;
}

void SetItemInt(CWnd* dialog, int id, int value) {
    // The longest int, -2147483648, takes 11 characters and the NUL, so 16 bytes are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (CWnd* item = dialog ? dialog->GetDlgItem(id) : nullptr) item->SetWindowText(text);
}

HWND CreateParameterPanel(int type, QzParameterOut* parameter, HWND parent) {
    QzParameterManager* pm = QzGetParameterManager();
    QZ_PARAMETER_TYPE* description = pm ? pm->GetParameterTypeDescription(type) : nullptr;
    // Null tells the caller that the type is unknown or has no panel of its own.
    if (!description || !description->UIFunction) return nullptr;
    // The panel makers of the parameter-editing manager.
    using PanelMaker = HWND (*)(QzParameterOut * parameter, HWND parent, int reserved);
    // UIFunction is stored untyped, so the registered function must have exactly the PanelMaker
    // signature.
    return reinterpret_cast<PanelMaker>(description->UIFunction)(parameter, parent, 0);
}

bool IsKeyboardKeyType(int type) {
    QzParameterManager* pm = QzGetParameterManager();
    if (!pm || type < 0) return false;
    const QzGUID guid = pm->ParameterTypeToGuid(type);
    // Types are numbered at registration, so the key type is told by both halves of its GUID.
    return guid.d1 == 0xFA6E1BDDu && guid.d2 == 0x62D2ABD7u;
}
