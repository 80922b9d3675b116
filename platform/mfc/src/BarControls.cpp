// CSliderCtrl, CProgressCtrl, CSpinButtonCtrl and CToolTipCtrl.
#include <cstring>

#include "mfc/afxctl_bars.h"
#include "ResourceModule.h"

// Wraps the track bar, progress bar, up-down and tool-tip controls as CWnd objects. Creation goes
// through CWnd with the control's window class, and the tool-tip methods send TTM_ messages to the
// control. Except for HitTest, those methods first have Fill turn a window and id into the key the
// control finds a tool by. A tool must therefore be changed, queried or deleted with the same
// window and id it was added with.
BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASS, nullptr, style, rect, parent, id);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASS, nullptr, style, rect, parent, id);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
}

// The zero size is enough because the control sizes itself to its text when it shows a tip.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                    parent ? parent->m_hWnd : nullptr, nullptr);
}

// Clears the whole record, so callers set the text, rectangle and extra flags afterwards. With id
// 0, a button in a dialog gives hwnd = dialog and uId = the button's handle; with id 5 it gives
// hwnd = button and uId = 5.
void CToolTipCtrl::Fill(TOOLINFOA* ti, CWnd* wnd, UINT_PTR id) const {
    std::memset(ti, 0, sizeof *ti);
    ti->cbSize = sizeof *ti;
    HWND w = wnd ? wnd->m_hWnd : nullptr;
    if (id == 0) {
        // The whole window is the tool; the window it stands in hears about it.
        HWND parent = w ? ::GetParent(w) : nullptr;
        ti->hwnd = parent ? parent : w;
        ti->uId = reinterpret_cast<UINT_PTR>(w);
        ti->uFlags = TTF_IDISHWND;
    } else {
        ti->hwnd = w;
        ti->uId = id;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id) {
    // A rectangle needs a nonzero id, since a tool named by its handle covers its whole window.
    if (!wnd || (rect && id == 0)) return FALSE;
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    // Lets the control watch the tool's mouse messages itself; the OR keeps the TTF_IDISHWND that
    // Fill may have set.
    ti.uFlags |= TTF_SUBCLASS;
    // Without a rectangle, a numbered tool gets the client area as it is now; after a resize,
    // SetToolRect must update it.
    if (rect)
        ti.rect = *rect;
    else if (id)
        ::GetClientRect(wnd->m_hWnd, &ti.rect);
    ti.lpszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(::SendMessage(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id) {
    if (!wnd || (rect && id == 0)) return FALSE;
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    ti.uFlags |= TTF_SUBCLASS;
    if (rect)
        ti.rect = *rect;
    else if (id)
        ::GetClientRect(wnd->m_hWnd, &ti.rect);
    ti.hinst = ResourceModule();
    // Only the low 16 bits of the id are kept; the control loads the string from hinst.
    ti.lpszText = MAKEINTRESOURCEA(static_cast<WORD>(textId));
    return static_cast<BOOL>(::SendMessage(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    ::SendMessage(m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const {
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    // Zeroed so that the text comes out empty when the control writes nothing.
    char buf[80] = {};
    ti.lpszText = buf;
    ::SendMessage(m_hWnd, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    text = buf;
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFOA* out, CWnd* wnd, UINT_PTR id) const {
    if (!out) return FALSE;
    // Fill would wipe the caller's buffer pointer, so it is carried across; the caller sets
    // lpszText before the call.
    LPSTR buffer = out->lpszText;
    Fill(out, wnd, id);
    out->lpszText = buffer;
    return static_cast<BOOL>(::SendMessage(m_hWnd, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(out)));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect) {
    if (!rect) return;
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    ti.rect = *rect;
    ::SendMessage(m_hWnd, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
}

// Takes the point in client coordinates of the window; on a miss the caller's record stays
// untouched.
BOOL CToolTipCtrl::HitTest(CWnd* wnd, CPoint pt, TOOLINFOA* ti) const {
    if (!wnd || !ti) return FALSE;
    TTHITTESTINFOA hit{};
    hit.hwnd = wnd->m_hWnd;
    hit.pt = pt;
    hit.ti.cbSize = sizeof hit.ti;
    hit.ti.lpszText = ti->lpszText;
    if (!::SendMessage(m_hWnd, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit))) return FALSE;
    *ti = hit.ti;
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    ti.lpszText = const_cast<LPSTR>(text);
    ::SendMessage(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti;
    Fill(&ti, wnd, id);
    ti.hinst = ResourceModule();
    ti.lpszText = MAKEINTRESOURCEA(static_cast<WORD>(textId));
    ::SendMessage(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}
