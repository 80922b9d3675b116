// CUIKWinChildWnd: the top-level window that holds a view torn off a frame's
// tab bar. It keeps the view's window filling its client area and, when it
// is closed (unless the application is exiting), gives the view back to the
// tab bar it came from. It lives exactly as long as its window.
#pragma once

#include "mfc/afxwin.h"

class CUIKView;
class CUIKWindow;
class CUIKWinChildWnd;

// What a floating view window asks of the tab bar it was torn off.
class CUIKFloatingViewHost {
public:
    virtual ~CUIKFloatingViewHost() = default;
    // Takes the view back as a tab record {view, window, title} (the title
    // at most 99 characters): the tab is added; when it is then the bar's
    // only tab it is selected and the tabs scroll to the first, otherwise
    // the view is hidden.
    virtual void ReturnFloatingView(CUIKView* view, CUIKWindow* viewWindow, const char* title) = 0;
    // The floating window is being deleted; the bar forgets it.
    virtual void ForgetSeparatedWindow(CUIKWinChildWnd* window) = 0;
};

class CUIKWinChildWnd : public CWnd {
public:
    // The references to the view and its window pass to this window until
    // it gives them back.
    CUIKWinChildWnd(CUIKWindow* viewWindow, CUIKView* view, CUIKFloatingViewHost* tabBar);

    CUIKWindow* GetViewWindow() const { return viewWindow_; }
    CUIKView* GetView() const { return view_; }
    CUIKFloatingViewHost* GetTabBar() const { return tabBar_; }

    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    // Deletes the object: it lives exactly as long as its window.
    void PostNcDestroy() override;

private:
    CUIKWindow* viewWindow_;
    CUIKView* view_;
    CUIKFloatingViewHost* tabBar_;
};
