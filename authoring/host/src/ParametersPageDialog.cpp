// The page of input-parameter rows inside the behavior parameters dialog.
#include "host/ParametersPageDialog.h"

#include "host/DialogFrame.h"

ParametersPageDialog::ParametersPageDialog(CWnd* parent) : CDialog(IDD, parent) {}

LRESULT ParametersPageDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A wParam of 0 means the page is being hidden; that notice ends here, while showing goes on
    // to CDialog.
    if (message == WM_SHOWWINDOW && wParam == 0) return 0;
    // The page answers 0 whether or not a parent received the message; the parent's own result is
    // dropped.
    if (message == kParentMessage) {
        HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
        if (parent && ::IsWindow(parent)) ::SendMessage(parent, message, wParam, lParam);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL ParametersPageDialog::PreTranslateMessage(MSG* msg) {
    // CDialog would take Enter and Escape as OK and Cancel of this page, so they go two windows
    // up; a nonzero answer from there ends their handling here.
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
        HWND grandparent = parent ? ::GetParent(parent) : nullptr;
        if (grandparent && ::IsWindow(grandparent))
            return static_cast<BOOL>(::SendMessage(grandparent, msg->message, msg->wParam, msg->lParam));
    }
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH ParametersPageDialog::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }
