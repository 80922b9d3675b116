// CScrollBar and the scroll-bar members of CWnd.
#include "mfc/afxctl_bars.h"

// Drives scroll bars in two forms: a CScrollBar works on its own control window, while the CWnd
// members work on a window's built-in bars or on a control that stands in for one.
// GetScrollBarCtrl makes that choice, and BarWindow turns its answer into the window and bar code
// for the system call. The structure size is filled in here, so callers needn't set it. The scroll
// limit is the highest position the thumb can reach once the page size is taken off.
BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ScrollBar", nullptr, style, rect, parent, id);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw) {
    if (!info) return FALSE;
    // The caller still has to set fMask, which selects the fields that take effect. The system
    // call returns the thumb position rather than success, so its result isn't passed on.
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
    if (!info) return FALSE;
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

int CScrollBar::GetScrollLimit() {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, SB_CTL, &si)) return 0;
    // A range of 0 to 99 with a page of 10 gives 99 - 9 = 90. A page of 0 or 1 takes nothing off.
    int limit = si.nMax - (si.nPage > 1 ? static_cast<int>(si.nPage) - 1 : 0);
    // A page larger than the range would fall below the minimum: 0 to 5 with a page of 20 gives
    // -14, which becomes 0.
    return limit < si.nMin ? si.nMin : limit;
}

// ---- CWnd ----

namespace {

// The window and bar a CWnd scroll call works on: its scroll bar control when
// it names one, else its own bar.
HWND BarWindow(const CWnd* w, int* bar) {
    // When a control is found, *bar changes as well, because the system call must then be told
    // SB_CTL instead of SB_HORZ or SB_VERT.
    if (CScrollBar* ctl = w->GetScrollBarCtrl(*bar)) {
        *bar = SB_CTL;
        return ctl->m_hWnd;
    }
    return w->m_hWnd;
}

}  // namespace

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
    if (!info) return FALSE;
    // Kept as a statement of its own: it may change bar, and inside the call below the order in
    // which the arguments are evaluated would be open.
    HWND h = BarWindow(this, &bar);
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(h, bar, info);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
    if (!info) return FALSE;
    HWND h = BarWindow(this, &bar);
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(h, bar, info, redraw);
    return TRUE;
}

int CWnd::GetScrollPos(int bar) const {
    HWND h = BarWindow(this, &bar);
    return ::GetScrollPos(h, bar);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    HWND h = BarWindow(this, &bar);
    return ::SetScrollPos(h, bar, pos, redraw);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const {
    HWND h = BarWindow(this, &bar);
    // Zeroed so that a failed call reports a range of 0 to 0. Either output pointer may be null.
    int lo = 0, hi = 0;
    ::GetScrollRange(h, bar, &lo, &hi);
    if (minPos) *minPos = lo;
    if (maxPos) *maxPos = hi;
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
    HWND h = BarWindow(this, &bar);
    ::SetScrollRange(h, bar, minPos, maxPos, redraw);
}

int CWnd::GetScrollLimit(int bar) {
    // A control computes its own limit; the rest repeats the same formula for a built-in bar.
    if (CScrollBar* ctl = GetScrollBarCtrl(bar)) return ctl->GetScrollLimit();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, bar, &si)) return 0;
    int limit = si.nMax - (si.nPage > 1 ? static_cast<int>(si.nPage) - 1 : 0);
    return limit < si.nMin ? si.nMin : limit;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }

BOOL CWnd::EnableScrollBar(int bar, UINT arrows) {
    HWND h = BarWindow(this, &bar);
    return ::EnableScrollBar(h, static_cast<UINT>(bar), arrows);
}

void CWnd::EnableScrollBarCtrl(int bar, BOOL enable) {
    // Split in two because one direction may have a control while the other uses the built-in bar.
    if (bar == SB_BOTH) {
        EnableScrollBarCtrl(SB_HORZ, enable);
        EnableScrollBarCtrl(SB_VERT, enable);
        return;
    }
    if (CScrollBar* ctl = GetScrollBarCtrl(bar)) {
        // A control stays visible and is enabled or disabled, whereas a built-in bar is shown or
        // hidden below.
        ctl->EnableWindow(enable);
        return;
    }
    ::ShowScrollBar(m_hWnd, bar, enable);
}
