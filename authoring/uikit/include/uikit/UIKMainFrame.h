// CUIKWinMainFrame: the application's one top-level window. It keeps a
// minimum size (400 x 38), lays the main window out when resized, paints the
// icon corner of the top strip, refuses the screen saver, turns a close
// request into the application's exit request, and turns the messages the
// engine sends its host into notifications of the framework.
//
// CUIKWebBrowserDialog: the page of the online reference. It keeps the
// interface of a dialog hosting a browser: its browser area (child 1383) is
// our HTML view when the program is built with it (local pages, its own
// history); without it the address opens in the desktop's own browser.
#pragma once

#include "Qz2/QzEngine.h"
#include "mfc/afxctl_bars.h"
#include "mfc/afxwin.h"
#include "uikit/UIKString.h"

class CUIKMainWindow;

// What the engine sends its host window besides the named messages.
constexpr UINT kUIKEnginePauseMessage = 1239;
constexpr UINT kUIKEngineObjectsMessage52 = 1240;
constexpr UINT kUIKEngineObjectsMessage53 = 1241;
// The program's icon.
constexpr UINT kUIKProgramIcon = 532;

class CUIKWinMainFrame : public CWnd {
public:
    CUIKWinMainFrame();
    ~CUIKWinMainFrame() override;

    // A top-level window with a caption-less frame; FALSE when it cannot be made.
    BOOL Create(const char* title, const RECT& rect);
    void SetMainWindow(CUIKMainWindow* window) { mainWindow_ = window; }
    CUIKMainWindow* GetMainWindow() const { return mainWindow_; }
    CImageList* GetIconList() { return &iconList_; }

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // An engine message naming two objects: the notification with the
    // array [object of lParam, object of wParam], or nothing.
    void SendObjectPair(UINT notification, WPARAM wParam, LPARAM lParam);
    // A system command that maximizes the frame.
    LRESULT FollowSizeCommand(WPARAM wParam, LPARAM lParam);
    CUIKMainWindow* mainWindow_ = nullptr;
    // The last size kind the frame had, SIZE_MAXIMIZED or SIZE_RESTORED
    // (-1 before its first).
    int sizeKind_ = -1;
    CImageList iconList_;
};

constexpr UINT kUIKWebBrowserControlId = 1383;

class CUIKWebBrowserDialog : public CWnd {
public:
    explicit CUIKWebBrowserDialog(CWnd* parent);
    ~CUIKWebBrowserDialog() override;

    // The child window over the parent; FALSE when it cannot be made.
    BOOL Create();
    // Binds the browser area (the child 1383) to the dialog.
    void DoDataExchange();
    // Shows the address in the HTML view, else opens it in the desktop's
    // browser; FALSE when it refuses.
    BOOL Navigate(const CUIKString& url);
    // The HTML view's history; FALSE when there is no view or no entry.
    BOOL GoBack();
    BOOL GoForward();
    // 1 when the browser area is an HTML view.
    int HasViewer() const { return viewer_ != nullptr; }
    const CUIKString& GetLocation() const { return location_; }
    CWnd* GetBrowser();
    void OnSize(UINT type, int cx, int cy) override;

private:
    CWnd* parent_;
    CWnd browser_;
    CWnd* viewer_ = nullptr;
    CUIKString location_;
};
