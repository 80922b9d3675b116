// The scroll bars a window gets from WS_HSCROLL / WS_VSCROLL: their place in
// the non-client area, their state, drawing and presses, and the scroll-bar
// functions, which pass SB_CTL on to the "ScrollBar" control.
#include <algorithm>
#include <memory>

#include "../WindowCore.h"
#include "ScrollBars.h"

namespace winsys {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Win32 error code for a bad argument, used where the bar number, the SCROLLINFO or the range is
// refused.
constexpr DWORD kErrorInvalidParameter = 87;

// Indexed directly by SB_HORZ (0) and SB_VERT (1). The models outlive the style bits: hiding a bar
// clears WS_HSCROLL or WS_VSCROLL but leaves its range and position here for when it is shown
// again.
struct WindowBars {
    ScrollModel bar[2];
};

// The window owns the result, so callers use the pointer while they hold TreeLock. With create
// false, a window that never stored scroll state gives null, and the caller must supply a default
// ScrollModel.
WindowBars* BarsOf(Window* w, bool create) {
    if (!w->scrollBars && create) w->scrollBars = std::make_shared<WindowBars>();
    return static_cast<WindowBars*>(w->scrollBars.get());
}

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Two sizes are accepted: the full structure of seven 4-byte fields (28 bytes) and the shorter
// form without the trailing nTrackPos (24). A mask bit outside SIF_ALL and SIF_DISABLENOSCROLL
// makes the whole request invalid.
bool ValidInfo(LPCSCROLLINFO info) {
    return info && (info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - sizeof(int)) &&
           !(info->fMask & ~(SIF_ALL | SIF_DISABLENOSCROLL));
}

// Makes the window work out its client area again after a bar appeared or went, with size, place,
// z-order and activation left alone. This sends messages to the window, so both callers let go of
// TreeLock first.
void FrameChanged(HWND hwnd) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Paints one bar, or both when only is negative. Rectangles and models are copied under the lock
// and painted after it is released, so no window DC is taken or drawn on while the tree is locked.
void DrawBars(HWND hwnd, int only) {
    struct Item {
        RECT rect;
        bool vertical;
        ScrollModel model;
    };
    Item items[2];
    int n = 0;
    bool enabled;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w || !VisibleChain(w)) return;
        enabled = !(w->style & WS_DISABLED);
        WindowBars* b = BarsOf(w, false);
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (only >= 0 && bar != only) continue;
            RECT r;
            if (!WindowScrollBarRect(w, bar, &r)) continue;
            // A window with the style bit but no stored state still gets its bar, drawn from a
            // default model.
            items[n++] = Item{r, bar == SB_VERT, b ? b->bar[bar] : ScrollModel{}};
        }
    }
    if (!n) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    for (int i = 0; i < n; ++i) {
        // A bar looks dead either because the whole window is disabled or because both its arrows
        // are. With a single arrow disabled it stays live, and the model carries the detail.
        bool live = enabled && items[i].model.arrows != ESB_DISABLE_BOTH;
        PaintScrollBar(dc, items[i].rect, items[i].vertical, items[i].model, live, nullptr);
    }
    ReleaseDC(hwnd, dc);
}

// A press on one of a window's bars.
class WindowBarHost : public ScrollTrackHost {
public:
    WindowBarHost(HWND hwnd, int bar) : hwnd_(hwnd), bar_(bar) {}
    HWND Hwnd() const override { return hwnd_; }
    // Looks the window up afresh on each call, because handlers run by Send may destroy it or hide
    // the bar during a press. False reports either case and leaves the outputs unset.
    bool Read(RECT* screenBar, bool* vertical, ScrollModel* model, bool* enabled) override {
        Lock l(TreeLock());
        Window* w = W(hwnd_);
        RECT r;
        if (!w || !WindowScrollBarRect(w, bar_, &r)) return false;
        // WindowScrollBarRect answers in the window's own coordinates, the ones DrawBars uses on
        // the window DC. Adding the origin gives the screen rectangle the tracker works with.
        POINT o = WindowOrigin(w);
        *screenBar = RectOffset(r, o.x, o.y);
        *vertical = bar_ == SB_VERT;
        WindowBars* b = BarsOf(w, true);
        *model = b->bar[bar_];
        *enabled = !(w->style & WS_DISABLED) && model->arrows != ESB_DISABLE_BOTH;
        return true;
    }
    // The press is kept in the window's model rather than in the host, so a repaint through
    // DrawBars from elsewhere, such as SetScrollInfo in a handler, still sees the pressed part and
    // the drag position.
    void Feedback(int pressed, bool over, bool tracking, int trackPos) override {
        Lock l(TreeLock());
        Window* w = W(hwnd_);
        if (!w) return;
        ScrollModel& m = BarsOf(w, true)->bar[bar_];
        m.pressed = pressed;
        m.pressedOver = over;
        m.tracking = tracking;
        m.trackPos = trackPos;
    }
    void Redraw() override { DrawBars(hwnd_, bar_); }
    void Send(WORD code, int pos) override {
        // Only 16 bits of the position fit in the message: 70000 arrives as 4464. The zero lParam
        // tells the receiver that this is the window's own bar and not a control.
        SendMessage(hwnd_, bar_ == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    }

private:
    HWND hwnd_;
    int bar_;
};

// SetScrollInfo on a window's own bar: the model changes, and the bar is
// shown when there is something to scroll, hidden (or, asked so, disabled)
// when the page holds the whole range.
int SetWindowBarInfo(HWND hwnd, int bar, const SCROLLINFO& info, BOOL redraw) {
    int pos;
    bool frame = false;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        ScrollModel& m = BarsOf(w, true)->bar[bar];
        pos = m.Apply(info);
        // Only a new range or page can show or hide the bar. A call with SIF_POS alone, as from
        // SetScrollPos, leaves the style as it is.
        if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
            DWORD bit = StyleBit(bar);
            bool show = true;
            if (m.Scrollable()) {
                // disabledForNoScroll marks arrows that were turned off below for want of anything
                // to scroll. Just those are turned on again here; arrows disabled through
                // EnableScrollBar stay disabled.
                if (m.disabledForNoScroll) {
                    m.arrows = ESB_ENABLE_BOTH;
                    m.disabledForNoScroll = false;
                }
            } else if (info.fMask & SIF_DISABLENOSCROLL) {
                // Arrows that are already both off are not marked, so a caller's own
                // EnableScrollBar choice is not undone when the range grows later.
                if (m.arrows != ESB_DISABLE_BOTH) {
                    m.arrows = ESB_DISABLE_BOTH;
                    m.disabledForNoScroll = true;
                }
            } else {
                show = false;
            }
            if (show != ((w->style & bit) != 0)) {
                w->style = show ? (w->style | bit) : (w->style & ~bit);
                frame = true;
            }
        }
    }
    // A changed style alters the client area, so the frame is recalculated even when redraw is
    // FALSE. Otherwise redraw decides whether the bar alone is painted.
    if (frame) {
        FrameChanged(hwnd);
    } else if (redraw) {
        DrawBars(hwnd, bar);
    }
    return pos;
}

}  // namespace

bool HasScrollBar(DWORD style, int bar) { return (style & StyleBit(bar)) != 0; }

// Takes the bars' room off the client rectangle, at the same edges where WindowScrollBarRect later
// puts them; the two must stay in step.
void ShrinkForScrollBars(DWORD style, DWORD exStyle, RECT* client) {
    if (style & WS_VSCROLL) {
        if (exStyle & WS_EX_LEFTSCROLLBAR)
            client->left += GetSystemMetrics(SM_CXVSCROLL);
        else
            client->right -= GetSystemMetrics(SM_CXVSCROLL);
    }
    if (style & WS_HSCROLL) client->bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window narrower than its bar ends with an empty client, not an inverted one: from 0 to 10
    // with a 17-pixel bar, right becomes -7 and is put back to 0.
    if (client->right < client->left) client->right = client->left;
    if (client->bottom < client->top) client->bottom = client->top;
}

// The bars lie just outside the client rectangle. The vertical one ends at the client's bottom and
// the horizontal one at its right edge, so the corner between them belongs to neither. On false,
// for a hidden bar or a minimized window, rect is left untouched.
bool WindowScrollBarRect(const Window* w, int bar, RECT* rect) {
    if ((bar != SB_HORZ && bar != SB_VERT) || !HasScrollBar(w->style, bar) || (w->style & WS_MINIMIZE)) return false;
    const RECT& c = w->client;
    if (bar == SB_VERT) {
        int cx = GetSystemMetrics(SM_CXVSCROLL);
        *rect = (w->exStyle & WS_EX_LEFTSCROLLBAR) ? RECT{c.left - cx, c.top, c.left, c.bottom}
                                                   : RECT{c.right, c.top, c.right + cx, c.bottom};
    } else {
        *rect = RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    return true;
}

// The point must be in the same coordinates as w->client. The two rectangles do not overlap, so
// the order of the tests does not matter, and the corner between the bars gives HTNOWHERE.
LRESULT WindowScrollBarHit(const Window* w, POINT pt) {
    RECT r;
    if (WindowScrollBarRect(w, SB_VERT, &r) && PtInRect(&r, pt)) return HTVSCROLL;
    if (WindowScrollBarRect(w, SB_HORZ, &r) && PtInRect(&r, pt)) return HTHSCROLL;
    return HTNOWHERE;
}

void DrawWindowScrollBars(HWND hwnd) { DrawBars(hwnd, -1); }

// The host lives on this stack frame, so the tracker may use it only until TrackScrollBar returns.
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screenPt) {
    WindowBarHost host(hwnd, bar);
    TrackScrollBar(&host, screenPt);
}

}  // namespace winsys

using namespace winsys;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool WindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    // Checked before the SB_CTL branch, so a control is not sent a null or malformed structure
    // either.
    if (!ValidInfo(info)) {
        SetError(kErrorInvalidParameter);
        return 0;
    }
    if (bar == SB_CTL)
        return static_cast<int>(
            SendMessage(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
    if (!WindowBar(bar)) {
        SetError(kErrorInvalidParameter);
        return 0;
    }
    return SetWindowBarInfo(hwnd, bar, *info, redraw);
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (!ValidInfo(info)) {
        SetError(kErrorInvalidParameter);
        return FALSE;
    }
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    if (!WindowBar(bar)) {
        SetError(kErrorInvalidParameter);
        return FALSE;
    }
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WindowBars* b = BarsOf(w, false);
    // A window that never had the bar has nothing to tell.
    if (!b && !HasScrollBar(w->style, bar)) return FALSE;
    (b ? b->bar[bar] : ScrollModel{}).Fill(info);
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    // Read before the change to serve as the return value. A result of 0 is ambiguous: it may be
    // the old position or a failure.
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    if (!WindowBar(bar) || !IsWindow(hwnd)) return 0;
    SetWindowBarInfo(hwnd, bar, si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    // The span must fit a signed 32-bit count.
    if (static_cast<long long>(maxPos) - minPos > 0x7FFFFFFFLL) {
        SetError(kErrorInvalidParameter);
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
        // The range messages bring back no success flag, so the window still existing stands in
        // for one.
        return IsWindow(hwnd);
    }
    if (!WindowBar(bar) || !IsWindow(hwnd)) {
        SetError(IsWindow(hwnd) ? kErrorInvalidParameter : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetWindowBarInfo(hwnd, bar, si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    if (!minPos || !maxPos) {
        SetError(kErrorInvalidParameter);
        return FALSE;
    }
    *minPos = *maxPos = 0;
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return IsWindow(hwnd);
    }
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
    *minPos = si.nMin;
    *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL) {
        if (!IsWindow(hwnd)) return FALSE;
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : WindowBar(bar) ? StyleBit(bar) : 0;
    if (!bits) {
        SetError(kErrorInvalidParameter);
        return FALSE;
    }
    bool changed;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Creating the state here lets GetScrollInfo answer for this window later, even after the
        // bar has been hidden.
        BarsOf(w, true);
        DWORD next = show ? (w->style | bits) : (w->style & ~bits);
        changed = next != w->style;
        w->style = next;
    }
    if (changed) FrameChanged(hwnd);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    // Keeps just the two arrow bits, so stray higher bits can neither be stored nor count as a
    // change.
    arrows &= ESB_DISABLE_BOTH;
    if (bar == static_cast<UINT>(SB_CTL)) return SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
    if (bar != static_cast<UINT>(SB_BOTH) && !WindowBar(static_cast<int>(bar))) {
        SetError(kErrorInvalidParameter);
        return FALSE;
    }
    bool changed = false;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        WindowBars* b = BarsOf(w, true);
        for (int i : {SB_HORZ, SB_VERT}) {
            if (bar != static_cast<UINT>(SB_BOTH) && static_cast<int>(bar) != i) continue;
            ScrollModel& m = b->bar[i];
            changed |= m.arrows != arrows;
            m.arrows = arrows;
            // An explicit choice replaces the automatic one: after this, a growing range no longer
            // turns the arrows back on by itself.
            m.disabledForNoScroll = false;
        }
    }
    if (changed) DrawBars(hwnd, bar == static_cast<UINT>(SB_BOTH) ? -1 : static_cast<int>(bar));
    // FALSE here also means that the arrows already were as asked, not necessarily that the call
    // failed.
    return changed ? TRUE : FALSE;
}
