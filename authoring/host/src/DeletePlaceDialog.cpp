// The question before a place is deleted.
#include "host/DeletePlaceDialog.h"

#include "host/DialogFrame.h"
#include "zelk_ids.h"

// Asks whether deleting a place also deletes its entities or moves them; deleteEntities_
// preselects the button in OnInitDialog and is rewritten only in OnOK, so cancelling leaves it as
// it was.
DeletePlaceDialog::DeletePlaceDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL DeletePlaceDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    ::CheckDlgButton(m_hWnd, deleteEntities_ ? IDC_PLACE_DELETE_ENTITIES : IDC_PLACE_MOVE_ENTITIES, BST_CHECKED);
    return TRUE;
}

void DeletePlaceDialog::OnOK() {
    // Anything but a checked move button counts as delete.
    deleteEntities_ = ::IsDlgButtonChecked(m_hWnd, IDC_PLACE_MOVE_ENTITIES) == BST_CHECKED ? 0 : 1;
    CDialog::OnOK();
}

void DeletePlaceDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL DeletePlaceDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

HBRUSH DeletePlaceDialog::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }
