// The path management dialog: its controls bound, nothing read or stored.
#include "app/PathManagementDialog.h"

#include "gliferu_ids.h"
#include "zelk_ids.h"

// Shows a dialog whose two closing buttons, four remove buttons, combo box and edit field are tied
// to member objects and whose buttons get their bitmaps at start-up.
PathManagementDialog::PathManagementDialog(CWnd* parent) : CDialog(IDD, parent) {}

void PathManagementDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, ok_);
    DDX_Control(dx, IDCANCEL, cancel_);
    DDX_Control(dx, IDC_PATH_REMOVE_1, remove_[0]);
    DDX_Control(dx, IDC_PATH_REMOVE_2, remove_[1]);
    DDX_Control(dx, IDC_PATH_REMOVE_3, remove_[2]);
    DDX_Control(dx, IDC_PATH_REMOVE_4, remove_[3]);
    DDX_Control(dx, IDC_PATH_COMBO, combo_);
    DDX_Control(dx, IDC_PATH_EDIT, edit_);
}

BOOL PathManagementDialog::OnInitDialog() {
    // The base class runs DoDataExchange, which attaches the buttons to their windows, so it comes
    // before the bitmaps are loaded.
    CDialog::OnInitDialog();
    ok_.LoadBitmaps(IDB_PATH_OK, IDB_PATH_OK, IDB_PATH_OK_DOWN, IDB_PATH_OK_DOWN, IDB_PATH_OK);
    cancel_.LoadBitmaps(IDB_PATH_CANCEL, IDB_PATH_CANCEL, IDB_PATH_CANCEL_DOWN, IDB_PATH_CANCEL_DOWN, IDB_PATH_CANCEL);
    for (CUIKWinButton& b : remove_)
        b.LoadBitmaps(IDB_CROSS, IDB_CROSS_HOT, IDB_CROSS_PRESSED, IDB_CROSS_PRESSED, IDB_CROSS);
    return TRUE;
}
