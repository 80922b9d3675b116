// The main frame window and the online-reference page.
#include "uikit/UIKMainFrame.h"

#ifdef ZELK_HAVE_HTML
#include "html/HtmlView.h"
#endif

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "win/shellapi.h"

// ---------------------------------------------------------------- CUIKWinMainFrame

CUIKWinMainFrame::CUIKWinMainFrame() {
    iconList_.Create(16, 16, ILC_COLOR24, 1, 1);
    HICON icon = static_cast<HICON>(
        ::LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(kUIKProgramIcon), IMAGE_ICON, 16, 16, 0));
    if (icon) iconList_.Add(icon);
}

CUIKWinMainFrame::~CUIKWinMainFrame() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
    iconList_.DeleteImageList();
}

BOOL CUIKWinMainFrame::Create(const char* title, const RECT& rect) {
    LPCSTR cls = AfxRegisterWndClass(0, theArrowCursor, nullptr, nullptr);
    return CreateEx(0, cls, title, WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, nullptr, nullptr);
}

int CUIKWinMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (!EnableToolTips(TRUE)) UIMessageBox("CUIKWinMainFrame::OnCreate, ToolTips not enabled", nullptr, MB_OK);
    return 0;
}

void CUIKWinMainFrame::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Maximized or restored by anyone (the window manager too), the control
    // bar's button follows, so that its next click does what it shows.
    if ((type == SIZE_MAXIMIZED || type == SIZE_RESTORED) && static_cast<int>(type) != sizeKind_) {
        const bool seen = sizeKind_ >= 0;
        sizeKind_ = static_cast<int>(type);
        CUIKMenuBar* bar = mainWindow_ ? mainWindow_->GetMenuBar() : nullptr;
        if (seen && bar && bar->GetControlBar()) bar->GetControlBar()->ShowFrameState(type == SIZE_MAXIMIZED);
    }
    if (!mainWindow_ || cx < 1 || cy < 1) return;
    CUIKAppServices* app = GetUIKApp();
    if (type == SIZE_RESTORED && app && !app->IsMainFrameShown()) app->SetMainFrameShown(1);
    SIZE minimum{400, 38};
    mainWindow_->GetMinimumSize(&minimum);
    CRect r;
    GetWindowRect(&r);
    int width = r.Width();
    int height = r.Height();
    bool grow = false;
    if (width < minimum.cx) {
        width = minimum.cx;
        grow = true;
    }
    if (height < minimum.cy) {
        height = minimum.cy;
        grow = true;
    }
    if (grow) {
        HWND parent = ::GetParent(m_hWnd);
        POINT at{r.left, r.top};
        if (parent && (GetStyle() & WS_CHILD)) ::ScreenToClient(parent, &at);
        MoveWindow(at.x, at.y, width, height, TRUE);
        // The move has laid the window out already.
        return;
    }
    mainWindow_->LayoutWindows(TRUE, TRUE, TRUE, TRUE);
}

void CUIKWinMainFrame::OnPaint() {
    CPaintDC dc(this);
    if (!mainWindow_) return;
    dc.FillSolidRect(0, 0, 16, mainWindow_->GetTopStripHeight(), 0x000000);
    if (iconList_.GetImageCount() > 0) iconList_.Draw(&dc, 0, POINT{0, 0}, ILD_NORMAL);
}

namespace {

// The array a pair message is delivered in. The engine reports every object
// a deletion takes out of a scene or a group, so one array per thread (the
// frame's messages come on the thread that made it) is refilled for each
// message rather than two list nodes made and freed per object. A pair sent
// by a handler while one is delivered gets an array of its own.
struct PairArray {
    QzObjectArray ids;
    bool delivering = false;
};
thread_local PairArray tPair;

// [first, second] with the cursor on the first, as a new array holds them.
void FillPair(QzObjectArray* pair, QzObject* first, QzObject* second) {
    // A handler may have changed the array it was given.
    if (pair->GetCount() != 2) {
        pair->Clear();
        pair->InsertRear(first);
        pair->InsertRear(second);
        return;
    }
    pair->Reset();
    pair->SetData(first);
    pair->Next();
    pair->SetData(second);
    pair->Reset();
}

}  // namespace

void CUIKWinMainFrame::SendObjectPair(UINT notification, WPARAM wParam, LPARAM lParam) {
    QzObject* second = QzGetObject(static_cast<QZ_ID>(wParam));
    QzObject* first = QzGetObject(static_cast<QZ_ID>(lParam));
    if (!first || !second) return;
    PairArray& kept = tPair;
    if (kept.delivering) {
        QzObjectArray pair;
        pair.InsertRear(first);
        pair.InsertRear(second);
        SendUINotification(notification, mainWindow_, &pair);
        return;
    }
    FillPair(&kept.ids, first, second);
    struct Delivering {
        bool& flag;
        ~Delivering() { flag = false; }
    } delivering{kept.delivering};
    kept.delivering = true;
    SendUINotification(notification, mainWindow_, &kept.ids);
}

// Maximized by the desktop's window manager (or anyone else), the frame
// drops its sizing border as the program's own Max button has it do: with
// the border its client area would be laid out beyond the area the manager
// gives the window. Restored, it takes the border back as the program's own
// Restore button gives it, so that its edges can be dragged whoever
// restored it.
LRESULT CUIKWinMainFrame::FollowSizeCommand(WPARAM wParam, LPARAM lParam) {
    const WPARAM command = wParam & 0xFFF0;
    if (command == SC_MAXIMIZE && (GetStyle() & WS_THICKFRAME)) ModifyStyle(WS_THICKFRAME, 0, 0);
    const LRESULT result = CWnd::WindowProc(WM_SYSCOMMAND, wParam, lParam);
    if (command == SC_RESTORE && !IsZoomed() && !IsIconic() && !(GetStyle() & WS_THICKFRAME))
        ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
    return result;
}

LRESULT CUIKWinMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
        if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_RESTORE)
            return FollowSizeCommand(wParam, lParam);
        break;
    case WM_CLOSE:
        if (CUIKAppServices* app = GetUIKApp()) app->RequestExit();
        return 0;
    case WM_MOVE:
        // Moved by the desktop's window manager rather than by the control
        // bar: the menu bar, a popup of its own, follows the frame all the
        // same.
        if (mainWindow_ && !IsIconic()) mainWindow_->LayoutWindows(FALSE, FALSE, TRUE, FALSE);
        break;
    case CUIKWM_OBJECTATCURSOR: {
        auto* pt = reinterpret_cast<POINT*>(wParam);
        if (!pt) break;
        HWND child = ::ChildWindowFromPoint(m_hWnd, *pt);
        if (!child || child == m_hWnd) break;
        POINT local = *pt;
        ::MapWindowPoints(m_hWnd, child, &local, 1);
        return ::SendMessage(child, message, reinterpret_cast<WPARAM>(&local), lParam);
    }
    case QZWM_LAUNCHSCENE:
        SendUINotification(UIKNotify::CurrentSceneChanged, mainWindow_, nullptr);
        return 0;
    case QZWM_SCENEOBJECTADDED:
        SendObjectPair(UIKNotify::ObjectAddedToScene, wParam, lParam);
        return 0;
    case QZWM_SCENEOBJECTREMOVED:
        SendObjectPair(UIKNotify::ObjectRemovedFromScene, wParam, lParam);
        return 0;
    case kUIKEngineObjectsMessage52:
        SendObjectPair(UIKNotify::ObjectAddedToGroup, wParam, lParam);
        return 0;
    case kUIKEngineObjectsMessage53:
        SendObjectPair(UIKNotify::ObjectRemovedFromGroup, wParam, lParam);
        return 0;
    case kUIKEnginePauseMessage:
        if (QzIsPlaying()) {
            SetPlayButtonCheck(FALSE);
            if (CUIKAppServices* app = GetUIKApp()) app->Pause();
        }
        return 0;
    case QZWM_SAVEPROGRESS:
        if (CUIKAppServices* app = GetUIKApp()) app->OnSaveProgress(wParam, lParam);
        return 0;
    case QZWM_SCRIPTCOPYSTART:
        SendUINotification(UIKNotify::ScriptAboutToCopy, mainWindow_, reinterpret_cast<void*>(lParam));
        return 0;
    case QZWM_SCRIPTCOPIED:
        SendUINotification(UIKNotify::ScriptCopied, mainWindow_, reinterpret_cast<void*>(lParam));
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CUIKWebBrowserDialog

CUIKWebBrowserDialog::CUIKWebBrowserDialog(CWnd* parent) : parent_(parent) {}

CUIKWebBrowserDialog::~CUIKWebBrowserDialog() {
    if (::IsWindow(m_hWnd)) DestroyWindow();
#ifdef ZELK_HAVE_HTML
    delete static_cast<HtmlView*>(viewer_);
#endif
    viewer_ = nullptr;
}

BOOL CUIKWebBrowserDialog::Create() {
    CRect r(0, 0, 0, 0);
    if (parent_ && parent_->GetSafeHwnd()) parent_->GetClientRect(&r);
    LPCSTR cls = AfxRegisterWndClass(0, theArrowCursor, nullptr, nullptr);
    if (!CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, r, parent_, 0)) return FALSE;
    DoDataExchange();
    return TRUE;
}

void CUIKWebBrowserDialog::DoDataExchange() {
    if (!m_hWnd || browser_.GetSafeHwnd() || viewer_) return;
    CRect r;
    GetClientRect(&r);
#ifdef ZELK_HAVE_HTML
    auto* view = new HtmlView;
    if (view->Create(r, this, kUIKWebBrowserControlId)) {
        viewer_ = view;
        return;
    }
    delete view;
#endif
    LPCSTR cls = AfxRegisterWndClass(0, theArrowCursor, nullptr, nullptr);
    browser_.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, r, this, kUIKWebBrowserControlId);
}

CWnd* CUIKWebBrowserDialog::GetBrowser() {
    if (viewer_) return viewer_;
    return browser_.GetSafeHwnd() ? &browser_ : nullptr;
}

BOOL CUIKWebBrowserDialog::Navigate(const CUIKString& url) {
    location_ = url;
#ifdef ZELK_HAVE_HTML
    if (viewer_) {
        BOOL shown = static_cast<HtmlView*>(viewer_)->Navigate(url.GetString());
        location_ = static_cast<HtmlView*>(viewer_)->GetLocation().c_str();
        return shown;
    }
#endif
    HINSTANCE r = ::ShellExecute(m_hWnd, nullptr, url.GetString(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

BOOL CUIKWebBrowserDialog::GoBack() {
#ifdef ZELK_HAVE_HTML
    if (viewer_ && static_cast<HtmlView*>(viewer_)->GoBack()) {
        location_ = static_cast<HtmlView*>(viewer_)->GetLocation().c_str();
        return TRUE;
    }
#endif
    return FALSE;
}

BOOL CUIKWebBrowserDialog::GoForward() {
#ifdef ZELK_HAVE_HTML
    if (viewer_ && static_cast<HtmlView*>(viewer_)->GoForward()) {
        location_ = static_cast<HtmlView*>(viewer_)->GetLocation().c_str();
        return TRUE;
    }
#endif
    return FALSE;
}

void CUIKWebBrowserDialog::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (CWnd* browser = GetBrowser(); browser && browser->GetSafeHwnd()) browser->MoveWindow(0, 0, cx, cy, TRUE);
}
