// The pager ("SysPager"): holds one child window larger than itself and
// scrolls it with two arrow buttons at its ends. The buttons live in the
// pager's non-client area, so the child is clipped to the part between them.
// The parent tells the child's size (PGN_CALCSIZE) and may change each
// step (PGN_SCROLL).
#include <algorithm>

#include "BarTimers.h"
#include "ControlKit.h"
#include "ScrollBars.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

// Shows a long child window through a shorter one by moving the child to a negative offset.
// PagerProc keeps one Pager per window. Recalc asks the parent for the child's length and hands
// over to LayoutPager, which clamps the position, decides which buttons show and places the child.
// Showing a button changes the frame, so WM_NCCALCSIZE reads the flags that LayoutPager has just
// stored. A press on a button runs StepPager at once and then from a timer, until EndPagerPress
// drops the capture and the timer.
struct Pager {
    HWND child = nullptr;
    int pos = 0;
    int border = 0;
    int button = 12;
    COLORREF back = CLR_DEFAULT;
    int childLen = 0;  // along the scrolling direction, from PGN_CALCSIZE
    bool showStart = false, showEnd = false;
    int pressed = 0;  // -1 the start button, +1 the end button
    bool forward = false;
    // Set while LayoutPager runs, because its SetWindowPos calls can lead back to it through
    // WM_SIZE.
    bool laying = false;
};

Pager* G(HWND h) {
    // Creates the state on first use, so a message that comes before WM_NCCREATE also finds one.
    Pager* p = ctl::State<Pager>(h);
    return p ? p : ctl::CreateState<Pager>(h);
}

bool HorizontalPager(HWND h) { return (GetWindowLong(h, GWL_STYLE) & PGS_HORZ) != 0; }

// The window's length along the scrolling direction.
int WindowLen(HWND h) {
    // The window rectangle, unlike the client one, does not shrink when a button appears. Were
    // Room based on the client area, showing a button would change the answer that decided to show
    // it.
    RECT r;
    GetWindowRect(h, &r);
    return HorizontalPager(h) ? r.right - r.left : r.bottom - r.top;
}

int ViewLen(HWND h) {
    RECT c;
    GetClientRect(h, &c);
    return HorizontalPager(h) ? c.right : c.bottom;
}

// Room for the child between the borders, and whether the child needs more.
int Room(HWND h) { return WindowLen(h) - 2 * G(h)->border; }
// A child that just fits does not scroll. With a childLen of 300, a Room of 100 and a button of 12
// it does, and MaxPos below gives 300 - (100 - 12) = 212, which leaves the last 88 in view beside
// the start button.
bool Scrolls(HWND h) { return G(h)->childLen > Room(h); }

// The last position: the child's end at the view's end, with only the start button shown.
int MaxPos(HWND h) { return Scrolls(h) ? std::max(0, G(h)->childLen - (Room(h) - G(h)->button)) : 0; }

COLORREF Back(const Pager& p) { return p.back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : p.back; }

// Places the child and decides which buttons show; the frame is recalculated
// when that changes.
void LayoutPager(HWND h) {
    Pager& p = *G(h);
    if (p.laying) return;
    p.laying = true;
    bool horizontal = HorizontalPager(h);
    RECT c;
    GetClientRect(h, &c);
    // A button shows while there is something to scroll toward it.
    p.pos = std::clamp(p.pos, 0, MaxPos(h));
    bool start = Scrolls(h) && p.pos > 0;
    bool end = Scrolls(h) && p.pos < MaxPos(h);
    if (start != p.showStart || end != p.showEnd) {
        // Both flags are stored before SetWindowPos, since SWP_FRAMECHANGED sends WM_NCCALCSIZE at
        // once and that handler reads them.
        p.showStart = start;
        p.showEnd = end;
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (p.child && IsWindow(p.child)) {
        GetClientRect(h, &c);
        // The child gets at least the client length, so a short one still fills the view. Its
        // offset is -pos: at 212 with 88 in view, a child of 300 runs from -212 to 88 and ends
        // exactly at the view's end.
        if (horizontal)
            SetWindowPos(p.child, nullptr, -p.pos, 0, std::max(p.childLen, static_cast<int>(c.right)), c.bottom,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(p.child, nullptr, 0, -p.pos, c.right, std::max(p.childLen, static_cast<int>(c.bottom)),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    p.laying = false;
}

void Recalc(HWND h) {
    Pager& p = *G(h);
    RECT c;
    GetClientRect(h, &c);
    NMPGCALCSIZE cs{};
    bool horizontal = HorizontalPager(h);
    cs.dwFlag = horizontal ? PGF_CALCWIDTH : PGF_CALCHEIGHT;
    // The request starts from the present sizes, with the child's own length along the scrolling
    // direction, so a parent that leaves the record alone keeps the child as long as it is.
    cs.iWidth = c.right;
    cs.iHeight = c.bottom;
    if (p.child && IsWindow(p.child)) {
        RECT cr;
        GetWindowRect(p.child, &cr);
        if (horizontal)
            cs.iWidth = cr.right - cr.left;
        else
            cs.iHeight = cr.bottom - cr.top;
    }
    ctl::NotifyParent(h, &cs.hdr, PGN_CALCSIZE);
    p.childLen = std::max(0, horizontal ? cs.iWidth : cs.iHeight);
    LayoutPager(h);
}

// The buttons' rectangles in window coordinates.
void Buttons(HWND h, RECT* start, RECT* end) {
    // Works out both places whether or not the buttons show, so callers test showStart and showEnd
    // themselves. In a vertical pager 200 high with a border of 2 and buttons of 12, the start
    // button runs from 2 to 14 and the end button from 186 to 198.
    const Pager& p = *G(h);
    RECT w;
    GetWindowRect(h, &w);
    OffsetRect(&w, -w.left, -w.top);
    InflateRect(&w, -p.border, -p.border);
    if (HorizontalPager(h)) {
        *start = RECT{w.left, w.top, w.left + p.button, w.bottom};
        *end = RECT{w.right - p.button, w.top, w.right, w.bottom};
    } else {
        *start = RECT{w.left, w.top, w.right, w.top + p.button};
        *end = RECT{w.left, w.bottom - p.button, w.right, w.bottom};
    }
}

void PaintFrame(HWND h) {
    const Pager& p = *G(h);
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    RECT w, c;
    GetWindowRect(h, &w);
    OffsetRect(&w, -w.left, -w.top);
    GetClientRect(h, &c);
    POINT co{0, 0};
    ClientToScreen(h, &co);
    RECT wr;
    GetWindowRect(h, &wr);
    OffsetRect(&c, co.x - wr.left, co.y - wr.top);
    // Everything outside the client area in the back colour, then the buttons.
    HRGN frame = CreateRectRgnIndirect(&w);
    HRGN inner = CreateRectRgnIndirect(&c);
    // Taking the client part out of the region keeps the fill off the child.
    CombineRgn(frame, frame, inner, RGN_DIFF);
    HBRUSH b = CreateSolidBrush(Back(p));
    FillRgn(dc, frame, b);
    DeleteObject(b);
    DeleteObject(frame);
    DeleteObject(inner);
    RECT s, e;
    Buttons(h, &s, &e);
    bool horizontal = HorizontalPager(h);
    if (p.showStart) PaintArrowButton(dc, s, horizontal ? ArrowDir::Left : ArrowDir::Up, p.pressed < 0, false);
    if (p.showEnd) PaintArrowButton(dc, e, horizontal ? ArrowDir::Right : ArrowDir::Down, p.pressed > 0, false);
    ReleaseDC(h, dc);
}

// One step toward a button: the parent may change how far.
void StepPager(HWND h, int dir) {
    Pager& p = *G(h);
    NMPGSCROLL s{};
    GetClientRect(h, &s.rcParent);
    bool horizontal = HorizontalPager(h);
    s.iDir = horizontal ? (dir < 0 ? PGF_SCROLLLEFT : PGF_SCROLLRIGHT) : (dir < 0 ? PGF_SCROLLUP : PGF_SCROLLDOWN);
    s.iXpos = horizontal ? p.pos : 0;
    s.iYpos = horizontal ? 0 : p.pos;
    // Half the view is offered, but at least 1: 44 for a view of 88.
    s.iScroll = std::max(1, ViewLen(h) / 2);
    s.fwKeys =
        static_cast<BOOL>((GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0));
    ctl::NotifyParent(h, &s.hdr, PGN_SCROLL);
    // The parent's handler may have destroyed the pager, and then neither h nor p can be used any
    // more.
    if (!IsWindow(h)) return;
    // A negative iScroll counts as 0, so the parent can hold a step back but not turn it round.
    p.pos = std::clamp(p.pos + dir * std::max(0, s.iScroll), 0, MaxPos(h));
    LayoutPager(h);
    PaintFrame(h);
}

void EndPagerPress(HWND h) {
    Pager& p = *G(h);
    if (!p.pressed) return;
    // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED, which calls this function again, and
    // the second call then returns at the test above.
    p.pressed = 0;
    KillTimer(h, kPagerRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
    PaintFrame(h);
}

LRESULT CALLBACK PagerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Pager& p = *G(h);
    switch (msg) {
    case WM_NCCALCSIZE: {
        DefWindowProc(h, msg, wParam, lParam);
        // With wParam set, lParam points to an NCCALCSIZE_PARAMS whose first rectangle is the
        // proposed window, otherwise to a bare RECT. Either is shrunk in place to the client area.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        InflateRect(r, -p.border, -p.border);
        if (HorizontalPager(h)) {
            if (p.showStart) r->left += p.button;
            if (p.showEnd) r->right -= p.button;
        } else {
            if (p.showStart) r->top += p.button;
            if (p.showEnd) r->bottom -= p.button;
        }
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
        return 0;
    }
    case WM_NCPAINT:
        PaintFrame(h);
        return 0;
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProc(h, msg, wParam, lParam);
        // The whole frame answers HTBORDER, so presses on the buttons arrive as WM_NCLBUTTONDOWN,
        // where the point is matched against the rectangles from Buttons.
        return hit == HTNOWHERE ? hit : (hit == HTCLIENT ? HTCLIENT : HTBORDER);
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        RECT wr, s, e;
        GetWindowRect(h, &wr);
        POINT pt{GET_X_LPARAM(lParam) - wr.left, GET_Y_LPARAM(lParam) - wr.top};
        Buttons(h, &s, &e);
        int dir = p.showStart && PtInRect(&s, pt) ? -1 : p.showEnd && PtInRect(&e, pt) ? 1 : 0;
        if (!dir || p.pressed) return 0;
        p.pressed = dir;
        // With the capture held, the release arrives as WM_LBUTTONUP even when the mouse has left
        // the button.
        SetCapture(h);
        PaintFrame(h);
        StepPager(h, dir);
        // The first repeat waits kBarFirstDelay; WM_TIMER then sets the same timer id with
        // kBarRepeatDelay, which replaces the interval.
        if (IsWindow(h)) SetTimer(h, kPagerRepeatTimer, kBarFirstDelay, nullptr);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        EndPagerPress(h);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != h) EndPagerPress(h);
        return 0;
    case WM_TIMER:
        if (wParam == kPagerRepeatTimer) {
            // A held button steps on until its end is reached.
            int dir = p.pressed;
            if (dir && ((dir < 0 && p.pos > 0) || (dir > 0 && p.pos < MaxPos(h))))
                StepPager(h, dir);
            else if (dir)
                EndPagerPress(h);
            if (IsWindow(h) && p.pressed) SetTimer(h, kPagerRepeatTimer, kBarRepeatDelay, nullptr);
            return 0;
        }
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT c;
        GetClientRect(h, &c);
        HBRUSH b = CreateSolidBrush(Back(p));
        FillRect(reinterpret_cast<HDC>(wParam), &c, b);
        DeleteObject(b);
        return 1;
    }
    case WM_SIZE:
        LayoutPager(h);
        return 0;
    case PGM_SETCHILD: {
        HWND c = reinterpret_cast<HWND>(lParam);
        p.child = c && IsWindow(c) ? c : nullptr;
        if (p.child && GetParent(p.child) != h) SetParent(p.child, h);
        p.pos = 0;
        Recalc(h);
        return 0;
    }
    case PGM_RECALCSIZE:
        Recalc(h);
        return 0;
    case PGM_FORWARDMOUSE:
        p.forward = wParam != 0;
        return 0;
    case PGM_SETBKCOLOR: {
        // The answer is the colour in use, so a default comes back as the system colour and not as
        // CLR_DEFAULT.
        COLORREF old = Back(p);
        p.back = static_cast<COLORREF>(lParam);
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        return static_cast<LRESULT>(old);
    }
    case PGM_GETBKCOLOR:
        return static_cast<LRESULT>(Back(p));
    case PGM_SETBORDER: {
        int old = p.border;
        p.border = std::max(0, static_cast<int>(lParam));
        // LayoutPager recalculates the frame just when a button appears or vanishes, so a new
        // border has to force it here before the child is placed.
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        LayoutPager(h);
        return old;
    }
    case PGM_GETBORDER:
        return p.border;
    case PGM_SETPOS:
        p.pos = std::clamp(static_cast<int>(lParam), 0, MaxPos(h));
        LayoutPager(h);
        return 0;
    case PGM_GETPOS:
        return p.pos;
    case PGM_SETBUTTONSIZE: {
        int old = p.button;
        p.button = std::max(1, static_cast<int>(lParam));
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        LayoutPager(h);
        return old;
    }
    case PGM_GETBUTTONSIZE:
        return p.button;
    case PGM_GETBUTTONSTATE: {
        bool start = lParam == PGB_TOPORLEFT;
        if (!(start ? p.showStart : p.showEnd)) return PGF_INVISIBLE;
        return (p.pressed == (start ? -1 : 1)) ? PGF_DEPRESSED : PGF_NORMAL;
    }
    case WM_NCCREATE:
        ctl::CreateState<Pager>(h);
        return DefWindowProc(h, msg, wParam, lParam);
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

const SystemClassRegistrar kPagerClass(SystemClassDef{WC_PAGESCROLLER, PagerProc, CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW,
                                                      nullptr});

}  // namespace
}  // namespace winsys
