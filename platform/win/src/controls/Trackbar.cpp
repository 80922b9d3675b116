// The trackbar ("msctls_trackbar32"): a thumb moved along a channel over an
// integer range, by the mouse (dragging the thumb, or paging toward a press
// with repeats) and the keyboard, reported to the parent as WM_HSCROLL /
// WM_VSCROLL with the TB_* codes and the trackbar in lParam, drawn in three
// custom-draw items (tics, channel, thumb).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BarTimers.h"
#include "ControlKit.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

// Runs a slider control from one Track record per window, shared by the paint, mouse, keyboard and
// message code. TrackbarProc takes the window messages and passes the rest to TrackbarMessage,
// which answers the TBM_ requests. Positions are kept in range units: Layout turns them into
// pixels afresh whenever geometry is needed, and PosFromStart goes back from pixels to a position
// during a drag. Input moves the position through SetPos and then tells the parent through Notify,
// while TBM_SETPOS changes it silently. A press runs from ButtonDown to EndTrackbarPress, with
// press recording which kind is under way.
struct Track {
    int min = 0, max = 100, pos = 0;
    int page = 20, line = 1;
    bool pageSet = false;  // a page size given stays; otherwise it follows the range (a fifth)
    int ticFreq = 1;
    std::vector<int> tics;         // tics set one by one (TBM_SETTIC)
    std::vector<DWORD> ticsCache;  // what TBM_GETPTICS answers
    // In range units, stored as given; DrawChannel limits them to the range when it paints, and
    // draws no selection unless selEnd is above selStart.
    int selStart = 0, selEnd = 0;
    int thumbLength = 0;                 // TBS_FIXEDLENGTH
    HWND buddy[2] = {nullptr, nullptr};  // left/top, right/bottom
    HWND tooltip = nullptr;
    int tipSide = TBTS_TOP;
    HFONT font = nullptr;
    enum class Press { None, Thumb, Page } press = Press::None;
    // Direction fixed when a page press begins, -1 or 1. PageStep stops rather than turn back once
    // the thumb has passed the pointer.
    int pageDir = 0;
    // Distance from the thumb's start to the point where it was pressed, so a drag keeps the same
    // spot of the thumb under the pointer.
    int grab = 0;
    // Latest pointer position in client coordinates. MouseMove keeps it current so that
    // timer-driven paging aims at where the pointer is now.
    POINT last{0, 0};
    // The TB_ code of the last handled key plus one. TB_LINEUP is 0, so without the offset a held
    // Left or Up would look like no key at all.
    WORD heldKey = 0;
};

// Creates the state on demand, so a message that arrives before WM_NCCREATE still finds a record
// with the default values.
Track* T(HWND h) {
    Track* t = ctl::State<Track>(h);
    return t ? t : ctl::CreateState<Track>(h);
}

using ctl::Style;
bool VerticalTrack(HWND h) { return (Style(h) & TBS_VERT) != 0; }

// A snapshot in client pixels. It goes stale as soon as the position, range, style or window size
// changes, so callers compute it again after moving the thumb.
struct Geometry {
    bool vertical = false;
    RECT channel{}, thumb{};
    int first = 0;  // along-axis coordinate of the thumb's start at the minimum
    int span = 0;   // how far the thumb's start travels from minimum to maximum
    int thumbAlong = 0, thumbAcross = 0;
    bool ticsBefore = false, ticsAfter = false;  // above/left, below/right of the thumb
};

// Along/across to client coordinates.
RECT Box(bool vertical, int a0, int c0, int a1, int c1) {
    return vertical ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
}

// Works in along/across terms and lets Box swap the axes at the end. For a 200 by 30 horizontal
// bar with tics below, the thumb is 17 across and 11 along, the channel covers x 8 to 192 and y 10
// to 14, and span is 200 - 16 - 11 = 173. Position 50 of 0 to 100 then puts the thumb's start at 8
// + 86 = 94.
Geometry Layout(HWND h, const Track& t) {
    Geometry g;
    DWORD style = Style(h);
    g.vertical = style & TBS_VERT;
    RECT cr;
    GetClientRect(h, &cr);
    int along = g.vertical ? cr.bottom : cr.right, across = g.vertical ? cr.right : cr.bottom;
    bool ticks = !(style & TBS_NOTICKS);
    g.ticsBefore = ticks && (style & (TBS_TOP | TBS_BOTH));
    // Tics go after the thumb unless TBS_TOP asks for the other side; TBS_BOTH overrides that and
    // gives both sides.
    g.ticsAfter = ticks && (!(style & TBS_TOP) || (style & TBS_BOTH));
    // A fixed length counts only when it is above zero; otherwise the thumb fills what the margins
    // and tic rows leave, held between 6 and 19 pixels.
    int th = (style & TBS_FIXEDLENGTH) && t.thumbLength > 0
                 ? t.thumbLength
                 : std::clamp(across - 8 - (g.ticsBefore ? 5 : 0) - (g.ticsAfter ? 5 : 0), 6, 19);
    g.thumbAcross = th;
    g.thumbAlong = (th + 1) / 2 + 2;
    int top = 4 + (g.ticsBefore ? 5 : 0);
    int depth = (style & TBS_ENABLESELRANGE) ? std::max(4, th / 2) : 4;
    int ch0 = top + (th - depth) / 2;
    g.channel = Box(g.vertical, 8, ch0, std::max(8, along - 8), ch0 + depth);
    g.first = 8;
    // The thumb's own length is taken off, so at the maximum its far edge, not its start, meets
    // the 8 pixel end margin. A window too short for that gives 0, and the thumb stays at the
    // start.
    g.span = std::max(0, (along - 16) - g.thumbAlong);
    int range = t.max - t.min;
    // The product is widened before dividing, since a range of a million over a few thousand
    // pixels would overflow an int. An empty or reversed range pins the thumb to the start.
    int at = g.first + (range > 0 ? static_cast<int>(static_cast<long long>(t.pos - t.min) * g.span / range) : 0);
    g.thumb = Box(g.vertical, at, top, at + g.thumbAlong, top + th);
    return g;
}

int Along(const Geometry& g, POINT p) { return g.vertical ? p.y : p.x; }
int ThumbStart(const Geometry& g) { return g.vertical ? g.thumb.top : g.thumb.left; }

// The along-axis centre of a tic at position p.
int TicAt(const Geometry& g, const Track& t, int p) {
    int range = t.max - t.min;
    // Uses the same scaling as the thumb in Layout plus half its length, so the tic for the
    // current position lines up with the thumb's middle: 8 + 5 + 86 = 99 for position 50 in the
    // example there.
    return g.first + g.thumbAlong / 2 +
           (range > 0 ? static_cast<int>(static_cast<long long>(p - t.min) * g.span / range) : 0);
}

// Inverse of the thumb placement in Layout, for a wanted thumb start in pixels. Starts outside the
// travel are clamped to its ends, and with no travel the answer is the minimum.
int PosFromStart(const Geometry& g, const Track& t, int start) {
    if (g.span <= 0) return t.min;
    int off = std::clamp(start - g.first, 0, g.span);
    long long range = t.max - t.min;
    // Adding half the span rounds to the nearest position, making up for the truncation in Layout.
    // With span 173 and range 100, position 50 sits at offset 86; (8600 + 86) / 173 gives 50
    // again, where plain division would give 49.
    return t.min + static_cast<int>((off * range + g.span / 2) / g.span);
}

// The interior tics: those set one by one and, with TBS_AUTOTICKS, one every ticFreq.
std::vector<DWORD>& Tics(HWND h, Track& t) {
    // Works on a copy, so the tics set one by one stay as given and can reappear if the range
    // later grows to hold them.
    std::vector<int> all = t.tics;
    // The counter is wider than int so that stepping past a maximum near the int limit ends the
    // loop instead of overflowing.
    if ((Style(h) & TBS_AUTOTICKS) && t.ticFreq > 0)
        for (long long p = static_cast<long long>(t.min) + t.ticFreq; p < t.max; p += t.ticFreq)
            all.push_back(static_cast<int>(p));
    std::sort(all.begin(), all.end());
    // unique drops only neighbouring duplicates, so the sort has to come first. With range 0 to
    // 10, frequency 3 and set tics 3 and 10, the result is 3, 6, 9: the repeated 3 is merged and
    // the 10 goes as an end tic.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    all.erase(std::remove_if(all.begin(), all.end(), [&](int p) { return p <= t.min || p >= t.max; }), all.end());
    // Kept in the state because TBM_GETPTICS hands out a pointer into it. Each later call here,
    // painting included, rewrites the contents and may move them.
    t.ticsCache.assign(all.begin(), all.end());
    return t.ticsCache;
}

void Notify(HWND h, WORD code, int pos) {
    HWND parent = GetParent(h);
    if (!parent) return;
    // Only the two thumb codes carry the position, and just its low 16 bits. For wider ranges, or
    // after other codes, the parent has to ask with TBM_GETPOS.
    bool carries = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    SendMessage(parent, VerticalTrack(h) ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, carries ? static_cast<WORD>(pos) : 0), reinterpret_cast<LPARAM>(h));
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Clamps, stores and repaints, and returns whether the position really changed. It does not
// notify; callers do that themselves, after the new position is stored.
bool SetPos(HWND h, int p) {
    Track* t = T(h);
    // std::clamp requires its upper bound not to be below the lower one. The max keeps that true
    // while the range is reversed, as it can be between setting the minimum and the maximum.
    p = std::clamp(p, t->min, std::max(t->min, t->max));
    if (p == t->pos) return false;
    t->pos = p;
    Redraw(h);
    return true;
}

// To be called after each change of min or max. A range of 0 to 200 gives a page of 40, while 0 to
// 3 would give 0 and is raised to 1 so that paging still moves.
void FollowRange(Track* t) {
    if (!t->pageSet) t->page = std::max(1, (t->max - t->min) / 5);
    t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
}

// ---- the position tip (TBS_TOOLTIPS) ----

void TipShow(HWND h, bool show) {
    Track* t = T(h);
    if (!t->tooltip || !IsWindow(t->tooltip)) return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = h;
    // Together with hwnd this identifies the tool, and must match what MakeTip registered for the
    // tooltip to find it.
    ti.uId = reinterpret_cast<UINT_PTR>(h);
    if (!show) {
        SendMessage(t->tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", t->pos);
    ti.lpszText = text;
    SendMessage(t->tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    Geometry g = Layout(h, *t);
    RECT th = g.thumb;
    // Only TBTS_LEFT and TBTS_BOTTOM are tested, so any other side, the default TBTS_TOP included,
    // means right of a vertical thumb or above a horizontal one.
    POINT at = g.vertical ? POINT{t->tipSide == TBTS_LEFT ? th.left - 4 : th.right + 4, th.top}
                          : POINT{th.left, t->tipSide == TBTS_BOTTOM ? th.bottom + 4 : th.top - 20};
    ClientToScreen(h, &at);
    SendMessage(t->tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    SendMessage(t->tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void MakeTip(HWND h) {
    Track* t = T(h);
    t->tooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, h,
                                nullptr, nullptr, nullptr);
    if (!t->tooltip) return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // Tracking with absolute placement leaves showing, hiding and positioning the tip to TipShow
    // rather than to pointer hovering.
    ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = h;
    ti.uId = reinterpret_cast<UINT_PTR>(h);
    ti.lpszText = const_cast<LPSTR>("");
    SendMessage(t->tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- drawing ----

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void DrawTics(HDC dc, HWND h, Track& t, const Geometry& g) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // Tics returns interior tics only, so the two ends are put in here; TBM_GETNUMTICS adds 2 for
    // the same reason.
    std::vector<int> at{t.min, t.max};
    for (DWORD p : Tics(h, t)) at.push_back(static_cast<int>(p));
    // Both rows are measured from the thumb's edges and drawn outward, so they move with the
    // thumb's size.
    int before = (g.vertical ? g.thumb.left : g.thumb.top) - 2;
    int after = (g.vertical ? g.thumb.right : g.thumb.bottom) + 1;
    for (int p : at) {
        int a = TicAt(g, t, p);
        // The end tics are a pixel longer.
        int len = (p == t.min || p == t.max) ? 4 : 3;
        if (g.ticsBefore) {
            if (g.vertical)
                Line(dc, before, a, before - len, a);
            else
                Line(dc, a, before, a, before - len);
        }
        if (g.ticsAfter) {
            if (g.vertical)
                Line(dc, after, a, after + len, a);
            else
                Line(dc, a, after, a, after + len);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawChannel(HDC dc, HWND h, const Track& t, const Geometry& g) {
    RECT c = g.channel;
    // The selection is painted before the sunken edge, which then frames it. Without this style
    // only the edge is drawn.
    if (Style(h) & TBS_ENABLESELRANGE) {
        FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
        if (t.selEnd > t.selStart) {
            int a0 = TicAt(g, t, std::max(t.selStart, t.min));
            int a1 = TicAt(g, t, std::min(t.selEnd, t.max));
            // One is added to the far end because TicAt gives a pixel while a RECT excludes its
            // end, so the pixel under the last selected position is filled too.
            RECT s = g.vertical ? RECT{c.left + 2, a0, c.right - 2, a1 + 1} : RECT{a0, c.top + 2, a1 + 1, c.bottom - 2};
            FillRect(dc, &s, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
}

// Draws a plain raised box when there are tics on both sides or none, and otherwise a five-point
// outline filled first and then edged line by line.
void DrawThumb(HDC dc, const Geometry& g, bool pressed) {
    RECT r = g.thumb;
    // Pointed toward the tics when they are on one side only.
    bool pointAfter = g.ticsAfter && !g.ticsBefore, pointBefore = g.ticsBefore && !g.ticsAfter;
    if (!pointAfter && !pointBefore) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if (pressed) {
            RECT in = r;
            InflateRect(&in, -2, -2);
            FillRect(dc, &in, GetSysColorBrush(COLOR_3DLIGHT));
        }
        return;
    }
    // Half the length makes the point slope at about 45 degrees. A thumb at x 94 to 105 and y 4 to
    // 21 gets the corners (94,4), (104,4), (104,15), (99,20) and (94,15).
    int tip = g.thumbAlong / 2;
    std::vector<POINT> p;
    // Horizontal points, made vertical by swapping.
    int l = g.vertical ? r.top : r.left, rr = g.vertical ? r.bottom - 1 : r.right - 1;
    int t0 = g.vertical ? r.left : r.top, b0 = g.vertical ? r.right - 1 : r.bottom - 1;
    int mid = (l + rr) / 2;
    if (pointAfter)
        p = {{l, t0}, {rr, t0}, {rr, b0 - tip}, {mid, b0}, {l, b0 - tip}};
    else
        p = {{l, b0}, {l, t0 + tip}, {mid, t0}, {rr, t0 + tip}, {rr, b0}};
    // Swapping the axes turns the outline round; reversing keeps it clockwise.
    if (g.vertical) {
        for (POINT& q : p) std::swap(q.x, q.y);
        std::reverse(p.begin(), p.end());
    }
    HBRUSH face = CreateSolidBrush(GetSysColor(pressed ? COLOR_3DLIGHT : COLOR_3DFACE));
    HPEN hi = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    HGDIOBJ ob = SelectObject(dc, face);
    // The fill uses no pen, as the outline needs two colours and is drawn by the loop below.
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, p.data(), static_cast<int>(p.size()));
    // Going round clockwise, edges that run up or to the right face the light.
    for (size_t i = 0; i < p.size(); ++i) {
        POINT a = p[i], b = p[(i + 1) % p.size()];
        bool lit = b.y < a.y || (b.y == a.y && b.x > a.x);
        SelectObject(dc, lit ? hi : dark);
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
    }
    // The original pen and brush go back in before the deletions, because GDI objects must not be
    // deleted while selected into a device context.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(face);
    DeleteObject(hi);
    DeleteObject(dark);
}

// Sends one custom-draw stage to the parent; the returned CDRF_ flags decide what PaintTrackbar
// does next.
LRESULT CustomDraw(HWND h, HDC dc, DWORD stage, DWORD_PTR item, const RECT& rc, UINT state) {
    NMCUSTOMDRAW cd{};
    cd.dwDrawStage = stage;
    cd.hdc = dc;
    cd.rc = rc;
    cd.dwItemSpec = item;
    cd.uItemState = state;
    return ctl::NotifyParent(h, &cd.hdr, NM_CUSTOMDRAW);
}

// Paints the background, then the three items, then the focus rectangle. A parent answering the
// first stage with CDRF_SKIPDEFAULT replaces the items only: the background is already filled, and
// the focus rectangle is still drawn.
void PaintTrackbar(HWND h, HDC dc) {
    Track& t = *T(h);
    Geometry g = Layout(h, t);
    RECT cr;
    GetClientRect(h, &cr);
    FillRect(dc, &cr, ctl::ControlColor(h, dc, WM_CTLCOLORSTATIC));
    UINT state = GetFocus() == h ? CDIS_FOCUS : 0;
    LRESULT whole = CustomDraw(h, dc, CDDS_PREPAINT, 0, cr, state);
    if (!(whole & CDRF_SKIPDEFAULT)) {
        bool thumbShown = !(Style(h) & TBS_NOTHUMB);
        struct Item {
            DWORD_PTR spec;
            RECT rc;
        };
        RECT ticsRc = cr;
        // The order matters: the thumb comes last because it overlaps the channel.
        const Item items[] = {{TBCD_TICS, ticsRc}, {TBCD_CHANNEL, g.channel}, {TBCD_THUMB, g.thumb}};
        for (const Item& it : items) {
            if (it.spec == TBCD_THUMB && !thumbShown) continue;
            if (it.spec == TBCD_TICS && !g.ticsBefore && !g.ticsAfter) continue;
            UINT s = state | (it.spec == TBCD_THUMB && t.press == Track::Press::Thumb ? CDIS_SELECTED : 0);
            // Items are announced only if the parent asked for that at the first stage; otherwise
            // 0 stands for default drawing with no stage afterwards.
            LRESULT r = (whole & CDRF_NOTIFYITEMDRAW) ? CustomDraw(h, dc, CDDS_ITEMPREPAINT, it.spec, it.rc, s) : 0;
            if (!(r & CDRF_SKIPDEFAULT)) {
                if (it.spec == TBCD_TICS) DrawTics(dc, h, t, g);
                if (it.spec == TBCD_CHANNEL) DrawChannel(dc, h, t, g);
                if (it.spec == TBCD_THUMB) DrawThumb(dc, g, t.press == Track::Press::Thumb);
            }
            if (r & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, dc, CDDS_ITEMPOSTPAINT, it.spec, it.rc, s);
        }
    }
    if (GetFocus() == h) DrawFocusRect(dc, &cr);
    if (whole & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, dc, CDDS_POSTPAINT, 0, cr, state);
}

// ---- input ----

// One page toward the press; false when the thumb already covers the press point.
bool PageStep(HWND h) {
    Track& t = *T(h);
    Geometry g = Layout(h, t);
    int a = Along(g, t.last), s = ThumbStart(g);
    int dir = a < s ? -1 : a >= s + g.thumbAlong ? 1 : 0;
    if (dir == 0 || dir != t.pageDir) return false;
    SetPos(h, t.pos + dir * t.page);
    Notify(h, dir < 0 ? TB_PAGEUP : TB_PAGEDOWN, t.pos);
    return true;
}

// Ends a press from any cause, a button release or a lost capture, and does nothing if none is
// active. After a drag the parent gets TB_THUMBPOSITION and then TB_ENDTRACK; after paging, only
// the latter.
void EndTrackbarPress(HWND h) {
    Track& t = *T(h);
    if (t.press == Track::Press::None) return;
    bool thumb = t.press == Track::Press::Thumb;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
    // straight back to this window. The nested call then finds no press and returns, so the parent
    // is not told twice.
    t.press = Track::Press::None;
    KillTimer(h, kTrackRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
    if (thumb) {
        TipShow(h, false);
        Notify(h, TB_THUMBPOSITION, t.pos);
    }
    Notify(h, TB_ENDTRACK, 0);
    Redraw(h);
}

// Starts a thumb drag if the press is on a visible thumb, and paging otherwise. A press already
// under way is left alone.
void ButtonDown(HWND h, POINT p) {
    Track& t = *T(h);
    SetFocus(h);
    if (!IsWindowEnabled(h) || t.press != Track::Press::None) return;
    Geometry g = Layout(h, t);
    t.last = p;
    if (!(Style(h) & TBS_NOTHUMB) && PtInRect(&g.thumb, p)) {
        t.press = Track::Press::Thumb;
        t.grab = Along(g, p) - ThumbStart(g);
        SetCapture(h);
        TipShow(h, true);
        Redraw(h);
        return;
    }
    int a = Along(g, p), s = ThumbStart(g);
    // A hidden thumb still takes up its place in the layout. A press there gets direction 1, but
    // PageStep sees the point as covered and does not move.
    t.pageDir = a < s ? -1 : 1;
    t.press = Track::Press::Page;
    SetCapture(h);
    PageStep(h);
    // The first page is taken at once; the timer then waits the first delay, and its handler
    // switches to the repeat delay.
    SetTimer(h, kTrackRepeatTimer, kBarFirstDelay, nullptr);
}

void MouseMove(HWND h, POINT p) {
    Track& t = *T(h);
    t.last = p;
    if (t.press != Track::Press::Thumb) return;
    Geometry g = Layout(h, t);
    // With span 173 and range 100, a thumb grabbed 3 pixels in and dragged to x 117 wants to start
    // at 114. That is offset 106, which gives position 61.
    int np = PosFromStart(g, t, Along(g, p) - t.grab);
    if (SetPos(h, np)) {
        TipShow(h, true);
        Notify(h, TB_THUMBTRACK, t.pos);
    }
}

// Moves by a line, a page or to an end; up and left go toward the minimum. The parent is notified
// even if the position was already at its limit, and keys not listed leave the state untouched.
void Key(HWND h, WPARAM vk) {
    Track& t = *T(h);
    int to = t.pos;
    WORD code;
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        to -= t.line;
        code = TB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        to += t.line;
        code = TB_LINEDOWN;
        break;
    case VK_PRIOR:
        to -= t.page;
        code = TB_PAGEUP;
        break;
    case VK_NEXT:
        to += t.page;
        code = TB_PAGEDOWN;
        break;
    case VK_HOME:
        to = t.min;
        code = TB_TOP;
        break;
    case VK_END:
        to = t.max;
        code = TB_BOTTOM;
        break;
    default:
        return;
    }
    t.heldKey = code + 1;
    SetPos(h, to);
    Notify(h, code, t.pos);
}

// Puts a buddy against the start or end of the trackbar, centred across it, keeping its size and
// stacking order. The coordinates are those of the trackbar's parent, so the buddy must have the
// same parent to land there.
void PlaceBuddy(HWND h, bool before) {
    Track& t = *T(h);
    HWND b = t.buddy[before ? 0 : 1];
    HWND parent = GetParent(h);
    if (!b || !IsWindow(b) || !parent) return;
    RECT me, br;
    GetWindowRect(h, &me);
    GetWindowRect(b, &br);
    // A RECT is passed as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&me), 2);
    int bw = br.right - br.left, bh = br.bottom - br.top;
    int x, y;
    if (VerticalTrack(h)) {
        x = (me.left + me.right - bw) / 2;
        y = before ? me.top - bh : me.bottom;
    } else {
        x = before ? me.left - bw : me.right;
        y = (me.top + me.bottom - bh) / 2;
    }
    SetWindowPos(b, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TrackbarMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Track& t = *T(h);
    auto redrawIf = [&](WPARAM redraw) {
        if (redraw) Redraw(h);
    };
    switch (msg) {
    case TBM_GETPOS:
        return t.pos;
    case TBM_GETRANGEMIN:
        return t.min;
    case TBM_GETRANGEMAX:
        return t.max;
    case TBM_SETPOS:
        // Sets the field directly rather than through SetPos, as the caller's wParam decides
        // whether to repaint.
        t.pos = std::clamp(static_cast<int>(lParam), t.min, std::max(t.min, t.max));
        redrawIf(wParam);
        return 0;
    case TBM_SETRANGE:
        // Each half is read as a signed 16-bit number, so a low word of 0xFFF6 means -10. Limits
        // beyond that size need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        t.min = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        t.max = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        FollowRange(&t);
        redrawIf(wParam);
        return 0;
    case TBM_SETRANGEMIN:
        t.min = static_cast<int>(lParam);
        FollowRange(&t);
        redrawIf(wParam);
        return 0;
    case TBM_SETRANGEMAX:
        t.max = static_cast<int>(lParam);
        FollowRange(&t);
        redrawIf(wParam);
        return 0;
    case TBM_SETTIC: {
        int p = static_cast<int>(lParam);
        // The ends themselves are accepted, though Tics later filters them out because they are
        // drawn anyway.
        if (p < t.min || p > t.max) return FALSE;
        t.tics.push_back(p);
        Redraw(h);
        return TRUE;
    }
    case TBM_CLEARTICS:
        t.tics.clear();
        // Also stops the automatic tics, until TBM_SETTICFREQ gives a frequency above zero.
        t.ticFreq = 0;
        redrawIf(wParam);
        return 0;
    case TBM_SETTICFREQ:
        if (Style(h) & TBS_AUTOTICKS) {
            t.ticFreq = static_cast<int>(wParam);
            Redraw(h);
        }
        return 0;
    case TBM_GETNUMTICS:
        if (Style(h) & TBS_NOTICKS) return 0;
        return static_cast<LRESULT>(Tics(h, t).size()) + 2;
    case TBM_GETPTICS: {
        auto& v = Tics(h, t);
        return v.empty() ? 0 : reinterpret_cast<LRESULT>(v.data());
    }
    case TBM_GETTIC: {
        auto& v = Tics(h, t);
        // Indexes count interior tics only, in ascending order. wParam is unsigned, so a negative
        // index becomes a huge one and also yields -1.
        return wParam < v.size() ? static_cast<LRESULT>(v[wParam]) : -1;
    }
    case TBM_GETTICPOS: {
        auto& v = Tics(h, t);
        if (wParam >= v.size()) return -1;
        return TicAt(Layout(h, t), t, static_cast<int>(v[wParam]));
    }
    case TBM_SETSEL:
        t.selStart = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        t.selEnd = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        redrawIf(wParam);
        return 0;
    case TBM_SETSELSTART:
        t.selStart = static_cast<int>(lParam);
        redrawIf(wParam);
        return 0;
    case TBM_SETSELEND:
        t.selEnd = static_cast<int>(lParam);
        redrawIf(wParam);
        return 0;
    case TBM_GETSELSTART:
        return t.selStart;
    case TBM_GETSELEND:
        return t.selEnd;
    case TBM_CLEARSEL:
        t.selStart = t.selEnd = 0;
        redrawIf(wParam);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = t.page;
        t.page = static_cast<int>(lParam);
        // From here on FollowRange leaves the page size alone when the range changes.
        t.pageSet = true;
        return old;
    }
    case TBM_GETPAGESIZE:
        return t.page;
    case TBM_SETLINESIZE: {
        int old = t.line;
        t.line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return t.line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        Geometry g = Layout(h, t);
        *r = msg == TBM_GETTHUMBRECT ? g.thumb : g.channel;
        return 0;
    }
    case TBM_SETTHUMBLENGTH:
        if (Style(h) & TBS_FIXEDLENGTH) {
            t.thumbLength = static_cast<int>(wParam);
            Redraw(h);
        }
        return 0;
    case TBM_GETTHUMBLENGTH:
        return Layout(h, t).thumbAcross;
    case TBM_SETTOOLTIPS:
        t.tooltip = reinterpret_cast<HWND>(wParam);
        return 0;
    case TBM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(t.tooltip);
    case TBM_SETTIPSIDE: {
        int old = t.tipSide;
        t.tipSide = static_cast<int>(wParam);
        return old;
    }
    case TBM_SETBUDDY: {
        int slot = wParam ? 0 : 1;
        HWND old = t.buddy[slot];
        // Stored before PlaceBuddy runs, since that reads the window from this slot. A null handle
        // clears the slot and moves nothing.
        t.buddy[slot] = reinterpret_cast<HWND>(lParam);
        PlaceBuddy(h, slot == 0);
        return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
        return reinterpret_cast<LRESULT>(t.buddy[wParam ? 0 : 1]);
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        ctl::CreateState<Track>(h);
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE:
        if (Style(h) & TBS_TOOLTIPS) MakeTip(h);
        return 0;
    case WM_DESTROY:
        if (HWND tip = T(h)->tooltip; tip && IsWindow(tip) && GetWindow(tip, GW_OWNER) == h) DestroyWindow(tip);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintTrackbar(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // painting fills the whole client area
    case WM_SIZE:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw(h);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between its controls, so they reach
        // Key.
        return DLGC_WANTARROWS;
    case WM_SETFONT:
        T(h)->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) Redraw(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(T(h)->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        EndTrackbarPress(h);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. Losing it to another window ends the press as
        // a button release would.
        if (reinterpret_cast<HWND>(lParam) != h) EndTrackbarPress(h);
        return 0;
    case WM_TIMER:
        if (wParam == kTrackRepeatTimer) {
            // The timer goes on even when PageStep has nothing to do, so moving the held pointer
            // further in the same direction resumes paging.
            if (T(h)->press == Track::Press::Page) PageStep(h);
            SetTimer(h, kTrackRepeatTimer, kBarRepeatDelay, nullptr);
            return 0;
        }
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_KEYDOWN:
        Key(h, wParam);
        return 0;
    case WM_KEYUP:
        // Reports the end of a key movement once, and only if Key handled a key since the last
        // report.
        if (T(h)->heldKey) {
            T(h)->heldKey = 0;
            Notify(h, TB_ENDTRACK, 0);
        }
        return 0;
    default:
        return TrackbarMessage(h, msg, wParam, lParam);
    }
}

// CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which is why TrackbarProc treats
// that message like an ordinary press.
const SystemClassRegistrar kTrackbarClass(SystemClassDef{TRACKBAR_CLASS, TrackbarProc,
                                                         CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW, nullptr});

}  // namespace
}  // namespace winsys
