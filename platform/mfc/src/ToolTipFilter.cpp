// CWnd::EnableToolTips: one tool-tip control per thread, fed by the thread's
// message loop with the mouse messages of windows that enabled tool tips.
// The tool under the mouse is asked of the window (OnToolHitTest) at every
// mouse message; when it changes, the control's one tool is replaced.
#include <map>

#include "mfc/afxctl_bars.h"

namespace {

struct ThreadTips {
    HWND tip = nullptr;
    std::map<HWND, CWnd*> enabled;  // windows whose children and areas have tips
    HWND owner = nullptr;           // the window the current tool belongs to
    INT_PTR hit = -1;
    TOOLINFOA tool{};
};

thread_local ThreadTips t_tips;

bool Mouse(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// The window (itself or an ancestor) that enabled tool tips for `h`.
CWnd* Enabler(HWND h) {
    for (; h; h = ::GetParent(h)) {
        auto it = t_tips.enabled.find(h);
        if (it != t_tips.enabled.end() && CWnd::FromHandlePermanent(h) == it->second) return it->second;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

void DropTool() {
    if (t_tips.hit != -1 && ::IsWindow(t_tips.tip))
        ::SendMessage(t_tips.tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&t_tips.tool));
    t_tips.hit = -1;
    t_tips.owner = nullptr;
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL enable) {
    if (!m_hWnd) return FALSE;
    if (!enable) {
        if (t_tips.owner == m_hWnd) DropTool();
        t_tips.enabled.erase(m_hWnd);
        return TRUE;
    }
    if (!::IsWindow(t_tips.tip)) {
        HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
        t_tips.tip = ::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, top,
                                      nullptr, nullptr, nullptr);
        t_tips.hit = -1;
        t_tips.owner = nullptr;
        if (!t_tips.tip) return FALSE;
    }
    t_tips.enabled[m_hWnd] = this;
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* ti) const {
    HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
    if (!child || child == m_hWnd) return -1;
    if (ti) {
        ti->hwnd = m_hWnd;
        ti->uId = reinterpret_cast<UINT_PTR>(child);
        ti->uFlags |= TTF_IDISHWND | TTF_NOTBUTTON;
        ti->lpszText = LPSTR_TEXTCALLBACK;
    }
    return ::GetDlgCtrlID(child);
}

void CWnd::FilterToolTipMessage(MSG* msg) {
    if (!msg || !Mouse(msg->message) || !::IsWindow(t_tips.tip)) return;
    CWnd* w = Enabler(msg->hwnd);
    if (!w) {
        DropTool();
        return;
    }
    POINT screen = msg->pt;
    POINT pt = screen;
    ::ScreenToClient(w->m_hWnd, &pt);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    INT_PTR hit = w->OnToolHitTest(CPoint(pt), &ti);
    if (hit != t_tips.hit || w->m_hWnd != t_tips.owner) {
        DropTool();
        if (hit != -1) {
            if (!ti.hwnd) ti.hwnd = w->m_hWnd;
            ti.cbSize = sizeof ti;
            ::SendMessage(t_tips.tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
            t_tips.tool = ti;
            t_tips.hit = hit;
            t_tips.owner = w->m_hWnd;
        }
    }
    // The tool-tip control sees the message as coming from the tool's window.
    MSG relay = *msg;
    relay.hwnd =
        (t_tips.hit != -1 && (t_tips.tool.uFlags & TTF_IDISHWND)) ? reinterpret_cast<HWND>(t_tips.tool.uId) : w->m_hWnd;
    bool nonClient = msg->message >= WM_NCMOUSEMOVE && msg->message <= WM_NCMBUTTONDBLCLK;
    if (nonClient) relay.message = msg->message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    POINT local = screen;
    ::ScreenToClient(relay.hwnd, &local);
    if (relay.message != WM_MOUSEWHEEL)
        relay.lParam = MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y));
    ::SendMessage(t_tips.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}
