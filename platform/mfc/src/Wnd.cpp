// CWnd: window objects attached to handles, message dispatch to virtual
// handlers, subclassing and reflection of child notifications.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "mfc/afxdlg.h"
#include "mfc/afxmenu.h"
#include "mfc/afxwnd.h"

namespace {

// Binds CWnd objects to window handles and turns messages into calls of virtual handlers. CreateEx
// and SubclassWindow enter the object in a process-wide map and install AfxWndProc, which records
// the message in t_current and calls WindowProc and OnWndMsg. Unchanged handlers call Default,
// which sends the recorded message on to the window's previous procedure or the system's. Messages
// that a control sends to its parent are offered back to the control's object first. WM_NCDESTROY
// ends the binding.
std::mutex& MapLock() {
    static auto* m = new std::mutex;  // lives until the process ends, past every CWnd
    return *m;
}

// Objects attached for good (created or subclassed through CWnd, or Attach).
std::unordered_map<HWND, CWnd*>& PermanentWindows() {
    // Left allocated on purpose: a CWnd destroyed during process exit still looks itself up here.
    static auto* m = new std::unordered_map<HWND, CWnd*>;
    return *m;
}

// Counts the changes of the map above, made under its lock. A thread keeps
// its last answer with the count it was found at: a run of messages to one
// window (a deletion sends several per object) takes neither the lock nor
// the map's look-up again while nothing was attached or detached.
std::atomic<std::uint64_t> g_permanentChanges{0};
// Also remembers that a handle has no object, as a null wnd. The entry counts only while its
// change number equals the global one.
struct LastPermanent {
    HWND hwnd = nullptr;
    CWnd* wnd = nullptr;
    // A count that the counter, starting at 0, does not reach in practice, so a new entry is not
    // taken as current.
    std::uint64_t changes = ~std::uint64_t{0};
};
thread_local LastPermanent t_lastPermanent;

// Wrappers made by FromHandle for windows without an object; per thread.
// They never own their windows: when the thread ends with some still here, they let go of
// their windows before they go.
struct TempWindows : std::unordered_map<HWND, std::unique_ptr<CWnd>> {
    ~TempWindows() {
        // With a null handle the CWnd destructor skips its window look-up and its detaching.
        for (auto& [h, w] : *this) w->m_hWnd = nullptr;
    }
};
thread_local TempWindows t_tempWindows;

// The message being handled on this thread (for Default and reflection).
struct CurrentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
thread_local CurrentMessage t_current;

CWnd* Wnd(HWND h) { return CWnd::FromHandle(h); }

// WM_CTLCOLORSTATIC has no case of its own and is covered by the default.
UINT CtlColorType(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
        return CTLCOLOR_MSGBOX;
    case WM_CTLCOLOREDIT:
        return CTLCOLOR_EDIT;
    case WM_CTLCOLORLISTBOX:
        return CTLCOLOR_LISTBOX;
    case WM_CTLCOLORBTN:
        return CTLCOLOR_BTN;
    case WM_CTLCOLORDLG:
        return CTLCOLOR_DLG;
    case WM_CTLCOLORSCROLLBAR:
        return CTLCOLOR_SCROLLBAR;
    default:
        return CTLCOLOR_STATIC;
    }
}

}  // namespace

// Runs for the window being made by CreateEx, whose object arrives as context. It attaches the
// object and then puts AfxWndProc in front of the class's own procedure.
void AfxHookAttach(HWND hwnd, const CREATESTRUCT*, void* context) {
    auto* w = static_cast<CWnd*>(context);
    w->Attach(hwnd);
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    // The old procedure is kept so that default handling still reaches it. AfxWndProc itself must
    // not be stored there, or DefWindowProc would call back into it without end.
    if (proc != AfxWndProc) {
        w->m_pfnSuper = proc;
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = CWnd::FromHandlePermanent(hwnd);
    // Covers messages for a window whose object has already let go, such as after WM_NCDESTROY.
    if (!w) return ::DefWindowProc(hwnd, message, wParam, lParam);
    // Handlers often send messages that come back through here. Saving and restoring lets the
    // outer handler's later call to Default still see its own message.
    CurrentMessage saved = t_current;
    t_current = CurrentMessage{hwnd, message, wParam, lParam};
    // The object may delete itself while it handles the message, so w must not be used after this
    // call.
    LRESULT r = w->WindowProc(message, wParam, lParam);
    t_current = saved;
    return r;
}

// Destroying the window from here sends its last messages while only the CWnd part is alive, so
// handlers of derived classes no longer run. Classes that need them must destroy the window
// earlier.
CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) {
        // Still attached: the window goes with its object.
        ::DestroyWindow(m_hWnd);
    }
    // After a normal destruction OnNcDestroy has already cleared the handle. This covers a handle
    // whose window was gone or was not registered to this object.
    if (m_hWnd) Detach();
}

// Returns null for a window without an attached object and makes no wrapper.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    LastPermanent& last = t_lastPermanent;
    // The acquire load pairs with the release increments in Attach and Detach, so a changed count
    // sends the thread back to the map.
    if (last.hwnd == hwnd && last.changes == g_permanentChanges.load(std::memory_order_acquire)) return last.wnd;
    std::lock_guard<std::mutex> l(MapLock());
    auto it = PermanentWindows().find(hwnd);
    CWnd* w = it == PermanentWindows().end() ? nullptr : it->second;
    // A relaxed load is enough here, because the count changes only under the lock that is held.
    last = LastPermanent{hwnd, w, g_permanentChanges.load(std::memory_order_relaxed)};
    return w;
}

// Returns null only for a null handle. A temporary wrapper belongs to this thread's map and lives
// until DeleteTempMap, so callers must neither delete nor keep it.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd)) return w;
    auto it = t_tempWindows.find(hwnd);
    if (it != t_tempWindows.end()) return it->second.get();
    auto tmp = std::make_unique<CWnd>();
    tmp->m_hWnd = hwnd;  // a wrapper only: not in the permanent map, never destroys the window
    CWnd* raw = tmp.get();
    t_tempWindows[hwnd] = std::move(tmp);
    return raw;
}

void CWnd::DeleteTempMap() {
    // The handles are cleared before the wrappers are deleted, which leaves the real windows
    // untouched.
    for (auto& [h, w] : t_tempWindows) w->m_hWnd = nullptr;
    t_tempWindows.clear();
}

// Keeps the pairing one to one: it fails if this object already has a window or if the handle
// already has an object.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    std::lock_guard<std::mutex> l(MapLock());
    if (PermanentWindows().count(hwnd)) return FALSE;
    PermanentWindows()[hwnd] = this;
    // Makes the cached answers of all threads outdated, including a cached "no object" for this
    // handle.
    g_permanentChanges.fetch_add(1, std::memory_order_release);
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard<std::mutex> l(MapLock());
        auto it = PermanentWindows().find(h);
        // The entry is removed only if it names this object, so a wrapper cannot unregister the
        // real owner of the same handle.
        if (it != PermanentWindows().end() && it->second == this) {
            PermanentWindows().erase(it);
            g_permanentChanges.fetch_add(1, std::memory_order_release);
        }
    }
    m_hWnd = nullptr;
    return h;
}

// Attaches before changing the procedure, so the first message that reaches AfxWndProc already
// finds the object. A handle that has an object is refused.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
    auto old =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // Skipped if AfxWndProc was already installed, since saving it would lead to endless
    // recursion.
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) return FALSE;
    HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return h ? SubclassWindow(h) : FALSE;
}

// Puts the earlier procedure back before detaching, and uses the system's default when none was
// saved. The window itself lives on and its handle is returned.
HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper ? m_pfnSuper : ::DefWindowProc));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // A caller without a class gets one with an arrow, double clicks and the window colour. Adding
    // 1 to the colour index is the system's way to pass a colour as a brush.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    // An object holds one window at a time, so a second creation is refused.
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
    cs.lpCreateParams = param;
    // An override may change cs or refuse. After a refusal no window message will follow, so
    // PostNcDestroy is called here to give an object that cleans itself up there its chance.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    ::WinSetCreateHook(AfxHookAttach, this);
    // Reads the values back from cs because PreCreateWindow may have changed them. The hook is set
    // just before and cleared just after, so that it does not attach this object to a later
    // window.
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                              cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    ::WinSetCreateHook(nullptr, nullptr);
    return h != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
    // Turns corners into position and size: {10,20,110,70} becomes x 10, y 20, width 100, height
    // 50. A child's id travels in the menu argument.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param) {
    // Adds WS_CHILD whatever style is passed; other windows have to use CreateEx.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    // The default procedure runs only when OnWndMsg reports the message as unhandled, so a handler
    // that wants it must call Default itself.
    if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed or system control keeps its behaviour through its saved procedure.
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Replays the message as it arrived. Changed arguments passed to a base handler therefore have no
// effect on the default processing.
LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Unpacks the parameters for the matching virtual handler and stores its result. FALSE means that
// nobody handled the message and the default procedure should run. Handlers without a return value
// leave the result at 0.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    // The coordinates are sign-extended, since they can be negative on a monitor left of or above
    // the main one: a low word of 0xFFF6 is x = -10.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    // For key messages the low word holds the repeat count and the high word the scan code and
    // state bits.
    const UINT repeat = LOWORD(static_cast<DWORD_PTR>(lParam)), keyFlags = HIWORD(static_cast<DWORD_PTR>(lParam));
    switch (message) {
    case WM_NCCREATE:
        r = OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case WM_CREATE:
        r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_NCDESTROY:
        OnNcDestroy();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_NCPAINT:
        OnNcPaint();
        break;
    case WM_ERASEBKGND:
        r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case WM_SIZE:
        OnSize(flags, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        break;
    case WM_MOVE:
        OnMove(pt.x, pt.y);
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, pt);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, pt);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, pt);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, pt);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, pt);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, pt);
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(flags, pt);
        break;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, pt);
        break;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, pt);
        break;
    case WM_MBUTTONDBLCLK:
        OnMButtonDblClk(flags, pt);
        break;
    case WM_MOUSEWHEEL:
        // The wheel delta is signed, and the point is in screen coordinates, unlike that of the
        // button messages.
        r = OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt);
        break;
    case WM_MOUSEACTIVATE:
        r = OnMouseActivate(Wnd(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<DWORD_PTR>(lParam)),
                            HIWORD(static_cast<DWORD_PTR>(lParam)));
        break;
    case WM_NCHITTEST:
        r = OnNcHitTest(pt);
        break;
    case WM_SETCURSOR:
        r = OnSetCursor(Wnd(reinterpret_cast<HWND>(wParam)), static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                        HIWORD(static_cast<DWORD_PTR>(lParam)));
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(Wnd(reinterpret_cast<HWND>(lParam)));
        break;
    case WM_CONTEXTMENU:
        // The point is in screen coordinates; a menu asked for by keyboard arrives as (-1, -1).
        OnContextMenu(Wnd(reinterpret_cast<HWND>(wParam)), pt);
        break;
    case WM_KEYDOWN:
        OnKeyDown(flags, repeat, keyFlags);
        break;
    case WM_KEYUP:
        OnKeyUp(flags, repeat, keyFlags);
        break;
    case WM_CHAR:
        OnChar(flags, repeat, keyFlags);
        break;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(flags, repeat, keyFlags);
        break;
    case WM_SYSKEYUP:
        OnSysKeyUp(flags, repeat, keyFlags);
        break;
    case WM_SYSCHAR:
        OnSysChar(flags, repeat, keyFlags);
        break;
    case WM_SETFOCUS:
        OnSetFocus(Wnd(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(Wnd(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), Wnd(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) ? TRUE : FALSE);
        break;
    case WM_NCACTIVATE:
        r = OnNcActivate(static_cast<BOOL>(wParam));
        break;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        break;
    case WM_COMMAND:
        // An unclaimed command falls through to the default procedure.
        if (!OnCommand(wParam, lParam)) return FALSE;
        r = 0;
        break;
    case WM_NOTIFY:
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND bar = reinterpret_cast<HWND>(lParam);
        // The handle is null for the window's own scroll bars, which have no object to ask.
        if (bar && ReflectLastMsg(bar, &r)) break;
        // A scroll bar control is a CWnd; its class comes with the controls.
        auto* sb = reinterpret_cast<CScrollBar*>(bar ? Wnd(bar) : nullptr);
        if (message == WM_HSCROLL) {
            // The position comes as 16 bits, so larger ranges must be read from the scroll bar
            // itself.
            OnHScroll(LOWORD(wParam), HIWORD(wParam), sb);
        } else {
            OnVScroll(LOWORD(wParam), HIWORD(wParam), sb);
        }
        r = 0;
        break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HWND child = reinterpret_cast<HWND>(lParam);
        // A control that supplies its own brush decides; OnCtlColor of the parent is asked only
        // after that.
        if (child && ReflectLastMsg(child, &r)) break;
        r = reinterpret_cast<LRESULT>(
            OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), Wnd(child), CtlColorType(message)));
        break;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // For a menu item hwndItem holds a menu handle, not a window, so it must not be looked up
        // as a child.
        if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem, &r)) break;
        OnDrawItem(static_cast<int>(wParam), dis);
        r = TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        if (mis && mis->CtlType != ODT_MENU) {
            // The measure structure carries only the control's id, so the window has to be found
            // first. If no object is attached yet, this window's OnMeasureItem answers.
            HWND child = ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID));
            if (child && ReflectLastMsg(child, &r)) break;
        }
        OnMeasureItem(static_cast<int>(wParam), mis);
        r = TRUE;
        break;
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // A list box asks about a key: its own object answers first.
        if (lParam && ReflectLastMsg(reinterpret_cast<HWND>(lParam), &r)) break;
        // Returning FALSE lets the default procedure give the standard answer for the key.
        return FALSE;
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
        HWND child = message == WM_DELETEITEM ? reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem
                                              : reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
        if (child && ReflectLastMsg(child, &r)) break;
        return FALSE;
    }
    case WM_PARENTNOTIFY: {
        UINT what = LOWORD(wParam);
        // Only creation and destruction carry a child handle in lParam; for mouse clicks it holds
        // coordinates.
        if ((what == WM_CREATE || what == WM_DESTROY) && ReflectLastMsg(reinterpret_cast<HWND>(lParam), &r)) break;
        OnParentNotify(what, lParam);
        r = 0;
        break;
    }
    default:
        return FALSE;
    }
    if (result) *result = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A control's notification first goes back to the control itself, then
    // along the command route; menus and accelerators send commands.
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control) {
        if (ReflectLastMsg(control)) return TRUE;
    } else {
        // Menus send 0 and accelerators 1 in the high word; both become CN_COMMAND, so one command
        // route serves the two.
        code = CN_COMMAND;
    }
    return OnCmdMsg(LOWORD(wParam), code);
}

// Offers the notification to the sending control's object alone. If that declines, FALSE passes it
// to the default procedure.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && nm->hwndFrom && ReflectLastMsg(nm->hwndFrom, result)) return TRUE;
    return FALSE;
}

// Reflects the message recorded in t_current, so it has to be called while the parent is still
// handling that message. Controls without a permanent object are not asked.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* c = FromHandlePermanent(child);
    if (!c) return FALSE;
    return c->SendChildNotifyLastMsg(result);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result) {
    LRESULT r = 0;
    BOOL handled = OnChildNotify(t_current.message, t_current.wParam, t_current.lParam, &r);
    // The caller's result is changed only when the control handled the message.
    if (handled && result) *result = r;
    return handled;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Translates a parent's message into its reflected form for the control. Messages not listed are
// left to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HBRUSH b = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CtlColorType(message));
        // A brush from CtlColor settles the matter. Null gives OnReflectedMessage a try, with all
        // control colour messages merged into WM_CTLCOLOR.
        if (b) {
            if (result) *result = reinterpret_cast<LRESULT>(b);
            return TRUE;
        }
        return OnReflectedMessage(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, lParam, result);
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
        return OnReflectedMessage(WM_REFLECT_BASE + message, wParam, lParam, result);
    default:
        return FALSE;
    }
}

// Null means no brush of its own, which lets the parent choose the colours.
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
BOOL CWnd::OnReflectedMessage(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// ---- default handlers ----
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }
// A result of -1 makes the system abandon the creation.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
    // Must come first, while the handle and the saved procedure are still there for the control's
    // own clean-up.
    Default();
    // The last message: the object lets go of its window.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    // A main window that goes leaves its thread and application without one.
    if (CWinThread* t = AfxGetThread(); t && t->m_pMainWnd == this) t->m_pMainWnd = nullptr;
    if (CWinApp* a = AfxGetApp(); a && a->m_pMainWnd == this) a->m_pMainWnd = nullptr;
    // Cleared together with the binding, so the object can later take another window without
    // calling the old one's procedure.
    m_pfnSuper = nullptr;
    Detach();
    // Has to stay last, because an override may delete the object.
    PostNcDestroy();
}
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor) {
    // The application's dialog colours, for dialogs, their statics and message boxes.
    if (HBRUSH b = AfxDialogCtlColor(this, dc ? dc->m_hDC : nullptr, ctlColor)) return b;
    return reinterpret_cast<HBRUSH>(Default());
}
// Owner-drawn menu items are drawn and measured by their menu's object.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    if (dis && dis->CtlType == ODT_MENU) {
        // For menu items the hwndItem field carries the menu's handle, hence the cast.
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem))) {
            menu->DrawItem(dis);
            return;
        }
    }
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) {
    if (mis && mis->CtlType == ODT_MENU) {
        // Measuring supplies no menu handle, so the menu is found by the item's id instead.
        if (CMenu* menu = CMenu::FindOwnerDrawn(mis->itemID)) {
            menu->MeasureItem(mis);
            return;
        }
    }
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }

// ---- wrappers needing more than one call ----

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = GetStyle();
    DWORD next = (style & ~remove) | add;
    if (next == style) return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    // The position call moves and resizes nothing; it only carries flags such as SWP_FRAMECHANGED,
    // which a changed frame needs to show.
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    if (next == style) return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

// Treats each corner as a POINT, relying on left, top and right, bottom lying next to each other
// in RECT.
void CWnd::ClientToScreen(LPRECT r) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPRECT r) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

const CWnd CWnd::wndTop(PlaceTag{}, HWND_TOP);
const CWnd CWnd::wndBottom(PlaceTag{}, HWND_BOTTOM);
const CWnd CWnd::wndTopMost(PlaceTag{}, HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(PlaceTag{}, HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // The special positions (HWND_TOP, HWND_TOPMOST...) travel as CWnd pointers holding those values.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(insertAfter));
    auto v = reinterpret_cast<LONG_PTR>(insertAfter);
    // -1, -2 and 1 are special positions, not addresses, and must not be dereferenced. A real
    // object, including wndTopMost and its kin, supplies its m_hWnd, and null stays HWND_TOP.
    if (insertAfter && v != -1 && v != -2 && v != 1) after = insertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT me, area;
    ::GetWindowRect(m_hWnd, &me);
    HWND center = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    // Without an alternate, a child is centred on its parent and another window on its owner.
    if (!center) center = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    // A missing, hidden or minimised window gives no useful area, so the screen is used.
    if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &area);
    } else {
        area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    int w = me.right - me.left, h = me.bottom - me.top;
    // In an area from 0 to 800, a window 200 wide gets x = (0 + 800 - 200) / 2 = 300.
    POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
    // The position was computed on the screen, but a child is placed in its parent's client
    // coordinates.
    if (GetStyle() & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        ::ScreenToClient(parent, &p);
    }
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep) {
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessage(c, msg, wParam, lParam);
        // The recursion is skipped for a child without children of its own, which would only cost
        // a wrapper.
        if (deep && ::GetWindow(c, GW_CHILD)) {
            CWnd tmp;
            tmp.m_hWnd = c;
            tmp.SendMessageToDescendants(msg, wParam, lParam, TRUE);
            // The local object only borrows the handle; clearing it keeps the destructor away from
            // the window.
            tmp.m_hWnd = nullptr;
        }
    }
}

// Searches depth first: a child is tested before its descendants, and those before its next
// sibling. Null means no match.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const {
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(c) == id) {
            CWnd* w = onlyPermanent ? FromHandlePermanent(c) : FromHandle(c);
            // With onlyPermanent, a matching window without an object does not end the search.
            if (w) return w;
        }
        CWnd tmp;
        tmp.m_hWnd = c;
        CWnd* found = tmp.GetDescendantWindow(id, onlyPermanent);
        tmp.m_hWnd = nullptr;
        if (found) return found;
    }
    return nullptr;
}

CWnd* CWnd::GetOwner() const {
    HWND o = ::GetWindow(m_hWnd, GW_OWNER);
    // Without an owner, a child's owner is its parent.
    if (!o && (GetStyle() & WS_CHILD)) o = ::GetParent(m_hWnd);
    // May be a temporary wrapper, valid only until idle time, or null when there is no owner.
    return FromHandle(o);
}

void CWnd::SetOwner(CWnd* owner) {
    ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner ? owner->m_hWnd : nullptr));
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

void CWnd::GetWindowText(CString& text) const {
    int n = ::GetWindowTextLength(m_hWnd);
    // The string is given n characters, and its own terminator provides the extra place that the n
    // + 1 below counts on.
    LPSTR buf = text.GetBufferSetLength(n);
    ::GetWindowText(m_hWnd, buf, n + 1);
    // The announced length may exceed the text really copied, so the length is taken again from
    // the terminator.
    text.ReleaseBuffer();
}

int CWnd::ReleaseDC(CDC* dc) {
    if (!dc) return 0;
    return ::ReleaseDC(m_hWnd, dc->m_hDC);
}

// Gives one class for each combination of style, cursor, background and icon. Repeated calls with
// the same values return the same name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<std::string>> names;
    char name[96];
    // The name is built from the values themselves and so serves as the look-up key as well.
    std::snprintf(name, sizeof name, "Zelk:%x:%llx:%llx:%llx", classStyle,
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(cursor)),
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(background)),
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(icon)));
    // Held through both look-up and registration, so two threads cannot register the same class at
    // once.
    std::lock_guard<std::mutex> l(lock);
    auto it = names.find(name);
    if (it != names.end()) return it->second->c_str();
    // The text lives in its own allocation that the static map keeps, so the returned pointer
    // outlasts this call.
    auto stored = std::make_unique<std::string>(name);
    WNDCLASS wc{};
    wc.style = classStyle;
    // The class itself knows nothing of CWnd; AfxHookAttach puts AfxWndProc in when a window is
    // made.
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = stored->c_str();
    WNDCLASS existing{};
    // A class already known to the system is reused. A failed registration returns null and stores
    // nothing, so a later call tries again.
    if (!::GetClassInfo(nullptr, stored->c_str(), &existing) && !::RegisterClass(&wc)) return nullptr;
    LPCSTR result = stored->c_str();
    names[name] = std::move(stored);
    return result;
}
