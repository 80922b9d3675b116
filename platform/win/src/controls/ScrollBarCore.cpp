// The scroll bar model, its layout and drawing, and the press that follows
// the mouse until the button is released, shared by window bars and the
// "ScrollBar" control.
#include <algorithm>
#include <cstdint>

#include "ScrollBars.h"
#include "StdControls.h"
#include "win/winmodal.h"

namespace winsys {
namespace {

// Keeps a bar's numbers consistent, turns them into pixel spans, and draws, hit-tests and tracks
// from those spans. LayoutScrollBar is the common step: painting and tracking both go through it,
// so a press is tested against the geometry that is drawn. TrackScrollBar knows the bar only
// through its host: Read gives a copy of the model, Feedback stores the press state, Redraw shows
// it and Send asks for scrolling. It does not set `pos`; that is left to whoever receives the
// request. During a drag trackPos takes the place of `pos` in the layout, until the last Feedback
// clears tracking.
constexpr int kMinThumb = 8;

// a * b / c rounded to the nearest, without overflow for ints.
int MulDivRound(int a, int b, int c) {
    if (c == 0) return 0;
    std::int64_t n = static_cast<std::int64_t>(a) * b;
    // Division drops the fraction, so half the divisor is added away from zero first: 7 * 10 / 4
    // gives 72 / 4 = 18, and -7 * 10 / 4 gives -18.
    std::int64_t half = (c > 0 ? c : -c) / 2;
    return static_cast<int>((n >= 0 ? n + half : n - half) / c);
}

// Along, Across and Span hide the direction of the bar, so the code after them works with one
// coordinate. Spans are half open: `to` is the first pixel past the end.
int Along(const ScrollLayout& l, POINT pt) { return l.vertical ? pt.y : pt.x; }

bool Across(const ScrollLayout& l, POINT pt) {
    return l.vertical ? (pt.x >= l.bar.left && pt.x < l.bar.right) : (pt.y >= l.bar.top && pt.y < l.bar.bottom);
}

RECT Span(const ScrollLayout& l, int from, int to) {
    return l.vertical ? RECT{l.bar.left, from, l.bar.right, to} : RECT{from, l.bar.top, to, l.bar.bottom};
}

using ctl::FillSolid;

// The channel of the classic look: the face and highlight colours in a checkerboard.
HBRUSH DitherBrush() {
    static HBRUSH brush = [] {
        COLORREF face = GetSysColor(COLOR_SCROLLBAR), hi = GetSysColor(COLOR_3DHILIGHT);
        // A COLORREF has red in its low byte, a 32-bit bitmap pixel has blue there, so the two are
        // swapped: 0x0000FF becomes 0xFF0000.
        auto px = [](COLORREF c) {
            return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
                   GetBValue(c);
        };
        std::uint32_t bits[4] = {px(hi), px(face), px(face), px(hi)};
        HBITMAP bmp = CreateBitmap(2, 2, 1, 32, bits);
        HBRUSH b = CreatePatternBrush(bmp);
        // The pattern brush does not need the bitmap once it has been created.
        DeleteObject(bmp);
        return b;  // shared by every bar for the life of the process
    }();
    return brush;
}

using Dir = ArrowDir;

// A solid triangle pointing `d`, centred in r.
void Arrow(HDC dc, const RECT& r, Dir d, COLORREF c) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // The base is made odd so that the tip is a single pixel on the centre line. A 17 by 17 button
    // gives 119 / 16 = 7, a depth of 4 and rows of 1, 3, 5 and 7 pixels.
    int base = std::max(1, (std::min(w, h) * 7) / 16);
    if (!(base & 1)) --base;
    if (base < 1) base = 1;
    int depth = (base + 1) / 2;
    HBRUSH b = CreateSolidBrush(c);
    bool vertical = d == Dir::Up || d == Dir::Down;
    int x0 = r.left + (w - (vertical ? base : depth)) / 2;
    int y0 = r.top + (h - (vertical ? depth : base)) / 2;
    for (int i = 0; i < depth; ++i) {
        // Row i from the tip: 2i + 1 pixels long.
        int len = 2 * i + 1, off = depth - 1 - i;
        RECT s{};
        switch (d) {
        case Dir::Up:
            s = RECT{x0 + off, y0 + i, x0 + off + len, y0 + i + 1};
            break;
        case Dir::Down:
            s = RECT{x0 + off, y0 + depth - 1 - i, x0 + off + len, y0 + depth - i};
            break;
        case Dir::Left:
            s = RECT{x0 + i, y0 + off, x0 + i + 1, y0 + off + len};
            break;
        case Dir::Right:
            s = RECT{x0 + depth - 1 - i, y0 + off, x0 + depth - i, y0 + off + len};
            break;
        }
        FillRect(dc, &s, b);
    }
    DeleteObject(b);
}

}  // namespace

void PaintArrowButton(HDC dc, const RECT& r, ArrowDir d, bool pressed, bool disabled) {
    // A bar less than two pixels long gets arrows of no length, which end here.
    if (r.right <= r.left || r.bottom <= r.top) return;
    RECT face = r;
    if (pressed) {
        FillSolid(dc, r, GetSysColor(COLOR_3DFACE));
        HBRUSH sh = CreateSolidBrush(GetSysColor(COLOR_3DSHADOW));
        FrameRect(dc, &r, sh);
        DeleteObject(sh);
        // The triangle moves one pixel right and down with the pressed face.
        OffsetRect(&face, 1, 1);
    } else {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (disabled) {
        RECT lit = face;
        // The light copy is drawn first and one pixel off, so the shadow-coloured triangle covers
        // most of it and looks engraved.
        OffsetRect(&lit, 1, 1);
        Arrow(dc, lit, d, GetSysColor(COLOR_3DHILIGHT));
        Arrow(dc, face, d, GetSysColor(COLOR_3DSHADOW));
    } else {
        Arrow(dc, face, d, GetSysColor(COLOR_BTNTEXT));
    }
}

int ScrollModel::MaxPos() const {
    // The last page starts page - 1 below the maximum: 0..100 with page 10 stops at 91. Pages 0
    // and 1 both leave the maximum itself, and the result is never below min.
    std::int64_t top = static_cast<std::int64_t>(max) - std::max<std::int64_t>(static_cast<std::int64_t>(page) - 1, 0);
    return static_cast<int>(std::max<std::int64_t>(top, min));
}

bool ScrollModel::Scrollable() const {
    if (max <= min) return false;
    // Page 100 on 0..100 can still move by one step, to position 1; page 101 covers the whole
    // range and cannot.
    return static_cast<std::int64_t>(page) <= static_cast<std::int64_t>(max) - min;
}

int ScrollModel::Apply(const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        min = info.nMin;
        max = info.nMax;
    }
    if (info.fMask & SIF_PAGE) page = info.nPage;
    // A page never exceeds the whole range.
    std::int64_t whole = static_cast<std::int64_t>(max) - min + 1;
    // A maximum below the minimum counts as an empty range, which also brings the page down to 0.
    if (whole < 0) whole = 0;
    if (static_cast<std::int64_t>(page) > whole) page = static_cast<UINT>(whole);
    if (info.fMask & SIF_POS) pos = info.nPos;
    // Runs even when SIF_POS is not named, so a smaller range or a larger page pulls the old
    // position in. It must come after both are stored, as MaxPos depends on them.
    pos = std::clamp(pos, min, MaxPos());
    return pos;
}

void ScrollModel::Fill(SCROLLINFO* info) const {
    if (info->fMask & SIF_RANGE) {
        info->nMin = min;
        info->nMax = max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = page;
    if (info->fMask & SIF_POS) info->nPos = pos;
    // nTrackPos is the last field, so a caller with a shorter structure does not get it written.
    // Outside a drag it reads as the position.
    if ((info->fMask & SIF_TRACKPOS) && info->cbSize >= sizeof(SCROLLINFO)) info->nTrackPos = tracking ? trackPos : pos;
}

ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollModel& m, bool enabled) {
    ScrollLayout l;
    l.vertical = vertical;
    l.bar = bar;
    int start = vertical ? bar.top : bar.left;
    int len = std::max(0, vertical ? bar.bottom - bar.top : bar.right - bar.left);
    int arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    // On a short bar the arrows share the length: 20 pixels with arrows of 17 give 10 each and no
    // track.
    if (2 * arrow > len) arrow = len / 2;
    l.up = Span(l, start, start + arrow);
    l.down = Span(l, start + len - arrow, start + len);
    l.trackStart = start + arrow;
    l.trackLen = len - 2 * arrow;
    l.track = Span(l, l.trackStart, l.trackStart + l.trackLen);
    // From here on an early return leaves the arrows and track filled in but hasThumb false, and
    // the thumb fields at zero.
    if (!enabled || !m.Scrollable() || l.trackLen <= 0) return l;
    std::int64_t whole = static_cast<std::int64_t>(m.max) - m.min + 1;
    // The thumb's share of the track is the page's share of the range: a track of 200 with 0..99
    // and page 25 gives 50 pixels. Without a page the system's thumb size is used.
    int thumb = m.page ? static_cast<int>(static_cast<std::int64_t>(l.trackLen) * m.page / whole)
                       : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    thumb = std::max(thumb, kMinThumb);
    if (thumb > l.trackLen) return l;  // no room for a thumb
    int span = l.trackLen - thumb;
    int moves = m.MaxPos() - m.min;
    // Clamped again because trackPos does not go through Apply, and the range may have changed
    // since it was stored.
    int at = std::clamp(m.tracking ? m.trackPos : m.pos, m.min, m.MaxPos()) - m.min;
    l.thumbLen = thumb;
    // In the same example 150 free pixels stand for 75 steps, so position 30 puts the thumb 60
    // pixels into the track.
    l.thumbStart = l.trackStart + (moves > 0 ? MulDivRound(at, span, moves) : 0);
    l.thumb = Span(l, l.thumbStart, l.thumbStart + thumb);
    l.hasThumb = true;
    return l;
}

ScrollPart ScrollHitPart(const ScrollLayout& l, POINT pt) {
    if (!Across(l, pt)) return kPartNone;
    int a = Along(l, pt);
    int start = l.vertical ? l.bar.top : l.bar.left, end = l.vertical ? l.bar.bottom : l.bar.right;
    if (a < start || a >= end) return kPartNone;
    if (a < l.trackStart) return kPartLineUp;
    if (a >= l.trackStart + l.trackLen) return kPartLineDown;
    // Without a thumb the channel has no page parts, but the arrows have already been answered
    // above. The caller has to check whether they may be used.
    if (!l.hasThumb) return kPartNone;
    if (a < l.thumbStart) return kPartPageUp;
    if (a < l.thumbStart + l.thumbLen) return kPartThumb;
    return kPartPageDown;
}

// The inverse of the thumb placement in LayoutScrollBar: 60 pixels in, with 150 free and 75 steps,
// gives position 30. When the steps outnumber the pixels, a drag reaches only some of the
// positions. A thumb that fills the track stands for min.
int ScrollPosFromThumb(const ScrollLayout& l, const ScrollModel& m, int thumbStart) {
    int span = l.trackLen - l.thumbLen;
    if (span <= 0) return m.min;
    int off = std::clamp(thumbStart - l.trackStart, 0, span);
    return std::clamp(m.min + MulDivRound(off, m.MaxPos() - m.min, span), m.min, m.MaxPos());
}

void PaintScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollModel& m, bool enabled, HBRUSH track) {
    ScrollLayout l = LayoutScrollBar(bar, vertical, m, enabled);
    bool live = enabled && m.Scrollable();
    // A bar that is disabled or has nothing to scroll shows both arrows disabled, whatever the
    // model's arrow bits say.
    bool upOff = !live || (m.arrows & ESB_DISABLE_LTUP), downOff = !live || (m.arrows & ESB_DISABLE_RTDN);
    bool upDown = m.pressed == kPartLineUp && m.pressedOver;
    bool downDown = m.pressed == kPartLineDown && m.pressedOver;
    PaintArrowButton(dc, l.up, vertical ? Dir::Up : Dir::Left, upDown, upOff);
    PaintArrowButton(dc, l.down, vertical ? Dir::Down : Dir::Right, downDown, downOff);
    if (l.trackLen <= 0) return;
    HBRUSH trackBrush = track ? track : DitherBrush();
    if (!l.hasThumb) {
        FillRect(dc, &l.track, trackBrush);
        return;
    }
    // The thumb's edge and face cover every pixel of its rectangle: the
    // track is filled around it, not under it too.
    const RECT before = Span(l, l.trackStart, l.thumbStart);
    const RECT after = Span(l, l.thumbStart + l.thumbLen, l.trackStart + l.trackLen);
    FillRect(dc, &before, trackBrush);
    FillRect(dc, &after, trackBrush);
    COLORREF held = GetSysColor(COLOR_3DDKSHADOW);
    // The held side of the channel is painted over in the dark colour, and gets shorter as the
    // thumb pages towards the mouse.
    if (m.pressed == kPartPageUp && m.pressedOver) FillSolid(dc, Span(l, l.trackStart, l.thumbStart), held);
    if (m.pressed == kPartPageDown && m.pressedOver)
        FillSolid(dc, Span(l, l.thumbStart + l.thumbLen, l.trackStart + l.trackLen), held);
    RECT t = l.thumb;
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

namespace {

// The default stands for kPartPageDown: the tracker leaves early for kPartNone and does not ask
// for the thumb.
WORD CodeOf(int part) {
    switch (part) {
    case kPartLineUp:
        return SB_LINEUP;
    case kPartLineDown:
        return SB_LINEDOWN;
    case kPartPageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

// The non-client range counts too, because a window's own bars lie outside its client area.
bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

void TrackScrollBar(ScrollTrackHost* host, POINT pt) {
    HWND hwnd = host->Hwnd();
    RECT bar;
    bool vertical = true, enabled = false;
    ScrollModel m;
    // A press refused here or in the checks below sends nothing at all, not even SB_ENDSCROLL.
    if (!host->Read(&bar, &vertical, &m, &enabled) || !enabled || !m.Scrollable()) return;
    ScrollLayout l = LayoutScrollBar(bar, vertical, m, enabled);
    int part = ScrollHitPart(l, pt);
    if (part == kPartNone) return;
    if ((part == kPartLineUp && (m.arrows & ESB_DISABLE_LTUP)) ||
        (part == kPartLineDown && (m.arrows & ESB_DISABLE_RTDN)))
        return;
    const bool thumb = part == kPartThumb;
    // Where inside the thumb the mouse took hold; keeping it stops the thumb from jumping. A thumb
    // at 100 pressed at 112 gives 12, so with the mouse at 130 it starts at 118.
    const int grab = (vertical ? pt.y : pt.x) - l.thumbStart;
    const WORD code = thumb ? SB_THUMBTRACK : CodeOf(part);
    int trackPos = m.pos;
    bool over = true;
    POINT last = pt;
    // Capture keeps the mouse messages coming when the pointer leaves the bar; losing it ends the
    // press.
    SetCapture(hwnd);
    // Feedback comes before Redraw because drawing reads the stored press state.
    host->Feedback(part, true, thumb, trackPos);
    host->Redraw();
    if (!thumb) {
        // An arrow or page press sends its first request at once and the timer repeats it. A thumb
        // press sends nothing until the position changes.
        host->Send(code, 0);
        SetTimer(hwnd, kScrollRepeatTimer, kScrollFirstDelay, nullptr);
    }
    WinModalLoop loop(WinModalKind::ScrollBar, hwnd, hwnd, -1);
    for (;;) {
        MSG msg;
        // With nothing queued, a button already up (or capture gone) ends the press.
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) &&
            (GetCapture() != hwnd || !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)))
            break;
        if (loop.GetMessage(&msg) <= 0) break;  // WM_QUIT (posted again for the loop outside) or the script's cancel
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kScrollRepeatTimer) {
            // One repeat: the request goes again while the mouse is still on the
            // part pressed (for the channel: until the thumb reaches the mouse).
            if (!thumb && host->Read(&bar, &vertical, &m, &enabled)) {
                l = LayoutScrollBar(bar, vertical, m, enabled);
                // The layout is fresh but the mouse position is the last one seen. Earlier
                // requests may have moved the thumb under the mouse, and paging then stops.
                over = enabled && ScrollHitPart(l, last) == part;
                if (over) host->Send(code, 0);
                host->Feedback(part, over, false, 0);
                host->Redraw();
            }
            // Setting the same timer id again replaces the long first delay with the short one. It
            // is set even when the mouse is off the part, so repeats resume when the mouse comes
            // back.
            SetTimer(hwnd, kScrollRepeatTimer, kScrollRepeatDelay, nullptr);
            continue;
        }
        if (!IsMouseMessage(msg.message)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            // The handler just run may have taken the capture or destroyed the window.
            if (GetCapture() != hwnd || !IsWindow(hwnd)) break;
            continue;
        }
        last = msg.pt;
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
        // Wheel and other button messages are dropped while the press lasts.
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE) continue;
        // Handlers run since the last pass may have changed the model or moved the bar, so both
        // are read again.
        if (!host->Read(&bar, &vertical, &m, &enabled)) break;
        l = LayoutScrollBar(bar, vertical, m, enabled);
        if (thumb) {
            if (!l.hasThumb) continue;
            int start =
                std::clamp((vertical ? last.y : last.x) - grab, l.trackStart, l.trackStart + l.trackLen - l.thumbLen);
            int p = ScrollPosFromThumb(l, m, start);
            // Several pixels can stand for one position; a request goes out only when the position
            // itself changes.
            if (p != trackPos) {
                trackPos = p;
                // Stored before the request goes out, so a receiver asking for SIF_TRACKPOS gets
                // this position in full.
                host->Feedback(part, true, true, trackPos);
                host->Redraw();
                host->Send(SB_THUMBTRACK, trackPos);
            }
        } else {
            // Moving on or off the part changes only how it looks; the timer branch sends the
            // requests.
            bool now = ScrollHitPart(l, last) == part;
            if (now != over) {
                over = now;
                host->Feedback(part, over, false, 0);
                host->Redraw();
            }
        }
    }
    if (!IsWindow(hwnd)) return;
    KillTimer(hwnd, kScrollRepeatTimer);
    // The thumb's last place is reported while it still reads as tracking.
    if (thumb) host->Send(SB_THUMBPOSITION, trackPos);
    // With tracking off the thumb is laid out from `pos` again, so it goes back to its old place
    // if the receiver did not take over the new position.
    host->Feedback(kPartNone, false, false, 0);
    // Another window may have the capture by now, and must keep it.
    if (GetCapture() == hwnd) ReleaseCapture();
    host->Send(SB_ENDSCROLL, 0);
    host->Redraw();
}

}  // namespace winsys
