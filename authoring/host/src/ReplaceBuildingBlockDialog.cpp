// The question whether a dropped behavior replaces an existing one.
#include "host/ReplaceBuildingBlockDialog.h"

#include "host/DialogFrame.h"
#include "zelk_ids.h"

// Asks a question with three answers and hands the choice back as the code given to EndDialog. The
// texts in message_ and applyToAll_ reach the controls only in OnInitDialog, so they must be set
// before the dialog runs. Frame and colors come from the shared dialog helpers.
ReplaceBuildingBlockDialog::ReplaceBuildingBlockDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL ReplaceBuildingBlockDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SetDlgItemText(m_hWnd, IDC_REPLACE_MESSAGE, message_);
    ::SetDlgItemText(m_hWnd, kApplyToAllButton, applyToAll_);
    return TRUE;
}

BOOL ReplaceBuildingBlockDialog::OnCmdMsg(UINT id, int code) {
    // Enter and Escape also arrive here, as IDOK and IDCANCEL. Returning TRUE keeps them from the
    // base class's own handling.
    if (code == BN_CLICKED || code == CN_COMMAND) {
        switch (id) {
        case IDOK:
            EndDialog(kYes);
            return TRUE;
        case IDCANCEL:
            EndDialog(kNo);
            return TRUE;
        case kApplyToAllButton:
            EndDialog(kApplyToAll);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(id, code);
}

void ReplaceBuildingBlockDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL ReplaceBuildingBlockDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

HBRUSH ReplaceBuildingBlockDialog::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }
