// Floating view windows.
#include "uikit/UIKChildWnd.h"

#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"

CUIKWinChildWnd::CUIKWinChildWnd(CUIKWindow* viewWindow, CUIKView* view, CUIKFloatingViewHost* tabBar)
    : viewWindow_(viewWindow), view_(view), tabBar_(tabBar) {}

void CUIKWinChildWnd::OnSize(UINT type, int cx, int cy) {
    // The view's window fills the client area.
    CRect client;
    GetClientRect(&client);
    HWND child = ::ChildWindowFromPoint(m_hWnd, POINT{client.left + 1, client.top + 1});
    if (child && child != m_hWnd)
        ::SetWindowPos(child, nullptr, client.left, client.top, client.Width(), client.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    CWnd::OnSize(type, cx, cy);
}

void CUIKWinChildWnd::OnDestroy() {
    CUIKAppServices* app = GetUIKApp();
    // At exit the tab bars go away with everything else: nothing goes back.
    if (!(app && app->IsExiting())) {
        char title[100] = {};
        GetWindowText(title, sizeof title);
        if (viewWindow_) viewWindow_->SetDetached(0);
        if (tabBar_) tabBar_->ReturnFloatingView(view_, viewWindow_, title);
    }
    CWnd::OnDestroy();
    if (tabBar_) tabBar_->ForgetSeparatedWindow(this);
}

void CUIKWinChildWnd::PostNcDestroy() { delete this; }
