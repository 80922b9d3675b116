// The save dialog of a selection with its hide-script check box.
#include "host/CuikFileDialog.h"

#include "uikit/UIKApp.h"
#include "zelk_ids.h"

// Runs a file dialog titled "Save Selection" whose template adds a check box and its label. The
// constructor fills m_ofn, which must be complete before the dialog opens; OnInitDialog then
// attaches check_ and label_ to the template's controls and clears the box. OnDestroy copies the
// state into hideScript_ while the control still exists, so the choice outlives the window.
CuikFileDialog::CuikFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                               CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parent) {
    m_ofn.nMaxFile = 260;
    m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE;
    m_ofn.Flags &= ~static_cast<DWORD>(OFN_SHOWHELP);
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD);
    m_ofn.lpstrTitle = "Save Selection";
    hideScript_ = 0;
}

BOOL CuikFileDialog::OnInitDialog() {
    CFileDialog::OnInitDialog();
    // With OFN_EXPLORER this object is the template's child window, so the visible file dialog is
    // its parent and has to be styled separately.
    CWnd* frame = GetParent();
    CFont* font = GetUIFont(0);
    if (frame && frame->GetSafeHwnd()) {
        frame->ModifyStyle(WS_SYSMENU, 0);
        if (font) frame->SetFont(font, TRUE);
    }
    if (font) SetFont(font, TRUE);
    if (label_.SubclassDlgItem(IDC_HIDE_SCRIPT_LABEL, this) && font) label_.SetFont(font, TRUE);
    if (check_.SubclassDlgItem(IDC_HIDE_SCRIPT, this)) {
        if (frame && frame->GetSafeHwnd()) check_.SetFont(frame->GetFont(), TRUE);
        check_.SetCheck(BST_UNCHECKED);
    }
    return TRUE;
}

void CuikFileDialog::OnDestroy() {
    if (check_.GetSafeHwnd()) hideScript_ = check_.GetCheck() == BST_CHECKED ? 1 : 0;
    CFileDialog::OnDestroy();
}

HBRUSH CuikFileDialog::OnCtlColor(CDC* dc, CWnd*, UINT) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    if (dc) {
        dc->SetTextColor(GetUIColor(7));
        dc->SetBkColor(face);
    }
    CBrush* brush = GetUIBrush(face);
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}
