// The "ScrollBar" control: a bar as a child window of its own, driven by the
// SBM_* messages, reporting WM_HSCROLL / WM_VSCROLL to its parent with
// itself in lParam, painted with the brush WM_CTLCOLORSCROLLBAR gives.
#include <algorithm>

#include "ControlKit.h"
#include "ScrollBars.h"
#include "SystemClasses.h"

namespace winsys {
namespace {

// Runs a window class whose bar only asks for scrolling and leaves the moving to its parent. Each
// window owns one BarControl: the SBM_* messages change its ScrollModel through SetInfo, painting
// reads it, and a mouse press hands a ControlHost to TrackScrollBar, which reads the same model
// and stores the press state in it. Keys and presses send WM_HSCROLL or WM_VSCROLL but leave `pos`
// alone, so the bar stays where it was until the parent answers with SBM_SETPOS or
// SBM_SETSCROLLINFO.
struct BarControl {
    ScrollModel model;
    WORD keyCode = 0xFFFF;  // the request a held key repeats, until its release ends the scroll
};

// Creates the state on demand when the window has none yet; callers use the result without a null
// check.
BarControl* Ctl(HWND hwnd) {
    BarControl* c = ctl::State<BarControl>(hwnd);
    return c ? c : ctl::CreateState<BarControl>(hwnd);
}

using ctl::Style;
bool Vertical(HWND hwnd) { return (Style(hwnd) & SBS_VERT) != 0; }
// One disabled arrow still leaves the bar live; the shared code then refuses just that arrow.
bool Live(HWND hwnd, const ScrollModel& m) { return IsWindowEnabled(hwnd) && m.arrows != ESB_DISABLE_BOTH; }

// The position is cut to 16 bits: 70000 arrives as 4464. During a drag the receiver can get the
// full value through SBM_GETSCROLLINFO with SIF_TRACKPOS. SendMessage returns after the parent has
// handled the request, so the model may have changed by then, or the window may be gone.
void SendScroll(HWND hwnd, WORD code, int pos) {
    HWND target = ctl::NotifyTarget(hwnd);
    if (!target) return;
    SendMessage(target, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

void PaintSizeBox(HDC dc, const RECT& r) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    // Three pairs of diagonal grip lines in the lower right corner.
    int size = std::min(r.right - r.left, r.bottom - r.top);
    HPEN hi = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    HPEN sh = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = SelectObject(dc, sh);
    // The number of pairs follows the size: at 17 pixels d takes 3, 7, 11 and 15.
    for (int d = 3; d < size - 1; d += 4) {
        for (int k = 0; k < 2; ++k) {
            SelectObject(dc, k ? static_cast<HGDIOBJ>(hi) : static_cast<HGDIOBJ>(sh));
            MoveToEx(dc, r.right - 1, r.bottom - 1 - d - k, nullptr);
            // LineTo leaves out its end point, so ending at r.bottom puts the last pixel on the
            // row above it, still inside the box.
            LineTo(dc, r.right - 1 - d - k - 1, r.bottom);
        }
    }
    // Both pens must be out of the DC before they are deleted.
    SelectObject(dc, old);
    DeleteObject(hi);
    DeleteObject(sh);
}

void PaintScrollBar(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (Style(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        PaintSizeBox(dc, r);
        return;
    }
    HBRUSH brush = ctl::ControlColor(hwnd, dc, WM_CTLCOLORSCROLLBAR);
    // The system's own answer paints the classic dithered channel; a brush of
    // the parent's own paints it as given.
    if (brush == GetSysColorBrush(COLOR_BTNFACE) || brush == GetSysColorBrush(COLOR_SCROLLBAR)) brush = nullptr;
    const ScrollModel& m = Ctl(hwnd)->model;
    PaintScrollBar(dc, r, Vertical(hwnd), m, Live(hwnd, m), brush);
}

// Paints at once rather than invalidating, so a press or a changed position shows before the next
// message is taken from the queue.
void RedrawNow(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    PaintScrollBar(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// Keeps just the window handle and looks the state up on each call, because a parent handling a
// request may destroy the window. Read hands out a copy of the model, which is out of date as soon
// as a request has been sent.
class ControlHost : public ScrollTrackHost {
public:
    explicit ControlHost(HWND hwnd) : hwnd_(hwnd) {}
    HWND Hwnd() const override { return hwnd_; }
    bool Read(RECT* screenBar, bool* vertical, ScrollModel* model, bool* enabled) override {
        if (!IsWindow(hwnd_)) return false;
        GetClientRect(hwnd_, screenBar);
        MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(screenBar), 2);
        *vertical = Vertical(hwnd_);
        *model = Ctl(hwnd_)->model;
        *enabled = Live(hwnd_, *model);
        return true;
    }
    void Feedback(int pressed, bool over, bool tracking, int trackPos) override {
        if (!IsWindow(hwnd_)) return;
        ScrollModel& m = Ctl(hwnd_)->model;
        // These fields go into the window's own model: painting shows the held part from them, and
        // the thumb is laid out at trackPos instead of pos while tracking is set.
        m.pressed = pressed;
        m.pressedOver = over;
        m.tracking = tracking;
        m.trackPos = trackPos;
    }
    void Redraw() override { RedrawNow(hwnd_); }
    void Send(WORD code, int pos) override { SendScroll(hwnd_, code, pos); }

private:
    HWND hwnd_;
};

// A bar made with SBS_TOPALIGN / SBS_BOTTOMALIGN (LEFT/RIGHT for vertical
// bars) keeps the standard thickness at that edge of the rectangle given.
void Align(HWND hwnd, const CREATESTRUCT* cs) {
    DWORD style = static_cast<DWORD>(cs->style);
    // On a size box the same style bits choose a corner, not an edge, so its rectangle is left
    // alone.
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) return;
    bool vertical = style & SBS_VERT;
    int thick = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
    int x = cs->x, y = cs->y, w = cs->cx, h = cs->cy;
    if (style & SBS_TOPALIGN) {
        if (vertical)
            w = thick;
        else
            h = thick;
    } else if (style & SBS_BOTTOMALIGN) {
        // With x = 10, w = 100 and a thickness of 17, a right-aligned vertical bar ends up at x =
        // 93, 17 wide.
        if (vertical) {
            x += w - thick;
            w = thick;
        } else {
            y += h - thick;
            h = thick;
        }
    } else {
        return;
    }
    SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

int SetInfo(HWND hwnd, const SCROLLINFO& info, bool redraw) {
    ScrollModel& m = Ctl(hwnd)->model;
    int pos = m.Apply(info);
    if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
        // disabledForNoScroll records that this rule, not the program, turned the arrows off, and
        // only then are they turned on again here. Range 0..10 with page 20 and
        // SIF_DISABLENOSCROLL disables them; a later range of 0..100 enables them.
        if (m.Scrollable() && m.disabledForNoScroll) {
            m.arrows = ESB_ENABLE_BOTH;
            m.disabledForNoScroll = false;
        } else if (!m.Scrollable() && (info.fMask & SIF_DISABLENOSCROLL) && m.arrows != ESB_DISABLE_BOTH) {
            m.arrows = ESB_DISABLE_BOTH;
            m.disabledForNoScroll = true;
        }
    }
    if (redraw) RedrawNow(hwnd);
    return pos;
}

// Answers 0xFFFF for a key that does not scroll. The arrow keys of both directions work on either
// kind of bar.
WORD KeyCode(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return 0xFFFF;
    }
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        ctl::CreateState<BarControl>(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        Align(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) PaintScrollBar(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // painting covers the whole bar
    case WM_ENABLE:
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (Style(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) return 0;
        if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The tracker compares this point with the screen rectangle from Read.
        ClientToScreen(hwnd, &pt);
        ControlHost host(hwnd);
        // Returns when the press is over. The window may have been destroyed meanwhile, so its
        // state is not touched afterwards.
        TrackScrollBar(&host, pt);
        return 0;
    }
    case WM_KEYDOWN: {
        WORD code = KeyCode(wParam);
        if (code == 0xFFFF || !Live(hwnd, Ctl(hwnd)->model)) return 0;
        // Key repeat comes through here again and sends one request for each WM_KEYDOWN; the
        // stored code makes the release send SB_ENDSCROLL once.
        Ctl(hwnd)->keyCode = code;
        SendScroll(hwnd, code, 0);
        return 0;
    }
    case WM_KEYUP:
        if (KeyCode(wParam) != 0xFFFF && Ctl(hwnd)->keyCode != 0xFFFF) {
            Ctl(hwnd)->keyCode = 0xFFFF;
            SendScroll(hwnd, SB_ENDSCROLL, 0);
        }
        return 0;
    case SBM_SETPOS: {
        // Read first, since SetInfo answers the new position and this message the previous one.
        int old = Ctl(hwnd)->model.pos;
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetInfo(hwnd, si, lParam != 0);
        return old;
    }
    case SBM_GETPOS:
        return Ctl(hwnd)->model.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        // A smaller range can pull the position in: at 80, a range of 0..50 answers 80 and leaves
        // 50.
        int old = Ctl(hwnd)->model.pos;
        SetInfo(hwnd, si, msg == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE: {
        const ScrollModel& m = Ctl(hwnd)->model;
        if (auto* lo = reinterpret_cast<int*>(wParam)) *lo = m.min;
        if (auto* hi = reinterpret_cast<int*>(lParam)) *hi = m.max;
        return 0;
    }
    case SBM_ENABLE_ARROWS: {
        ScrollModel& m = Ctl(hwnd)->model;
        UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        if (arrows == m.arrows) return FALSE;
        m.arrows = arrows;
        // An explicit choice replaces the automatic one, so a later range change will not enable
        // these arrows again.
        m.disabledForNoScroll = false;
        RedrawNow(hwnd);
        return TRUE;
    }
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si) return 0;
        return SetInfo(hwnd, *si, wParam != 0);
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si) return FALSE;
        // Fill goes by the fMask the caller has set in its structure.
        Ctl(hwnd)->model.Fill(si);
        return TRUE;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// CS_DBLCLKS turns a quick second click into WM_LBUTTONDBLCLK, which the procedure handles as
// another press.
const SystemClassRegistrar kScrollBarClass(SystemClassDef{
    "ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW, nullptr});

}  // namespace
}  // namespace winsys
