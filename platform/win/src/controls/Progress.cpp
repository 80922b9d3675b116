// The progress bar ("msctls_progress32"): a position within a 32-bit range
// shown as a row of blocks (or, with PBS_SMOOTH, one bar), left to right or
// (PBS_VERTICAL) bottom to top.
#include <algorithm>

#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

// Keeps a range, a position and two colours per window and draws the bar from them. The PBM_
// messages change these values in ProgressProc, pass new positions through Clamp so that they stay
// in the range, and invalidate the window. PaintProgress then works out the filled length afresh
// from the stored values, so no drawing state has to be kept in step.
struct Progress {
    int low = 0, high = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

Progress* P(HWND h) {
    Progress* p = ctl::State<Progress>(h);
    return p ? p : ctl::CreateState<Progress>(h);
}

using ctl::Style;

// Takes 64 bits so that a position plus a step cannot overflow before it is limited. The upper
// bound is at least low, because std::clamp must not get crossed bounds: with low 50 and high 20
// the result is 50 for any value.
int Clamp(const Progress& p, long long v) {
    return static_cast<int>(std::clamp<long long>(v, p.low, std::max(p.low, p.high)));
}

// Moves to a new position and repaints; answers the old one.
LRESULT MoveTo(HWND h, int to) {
    Progress* p = P(h);
    int old = p->pos;
    p->pos = to;
    // No erase is asked for, since PaintProgress covers the whole client area itself.
    if (old != to) InvalidateRect(h, nullptr, FALSE);
    return old;
}

// Keeps the low 16 bits of each bound, so a high of 70000 is reported as 4464; PBM_GETRANGE gives
// the full values.
LRESULT PackedRange(const Progress& p) {
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.low), static_cast<WORD>(p.high)));
}

using ctl::FillSolid;

void PaintProgress(HWND h, HDC dc) {
    const Progress& p = *P(h);
    RECT r;
    GetClientRect(h, &r);
    RECT edge = r;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&r, -1, -1);
    FillSolid(dc, r, p.back == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : p.back);
    bool vertical = Style(h) & PBS_VERTICAL;
    bool smooth = Style(h) & PBS_SMOOTH;
    int len = vertical ? r.bottom - r.top : r.right - r.left;
    int across = vertical ? r.right - r.left : r.bottom - r.top;
    long long range = static_cast<long long>(p.high) - p.low;
    // The product is taken in 64 bits, as a wide range times the length can exceed an int. In a
    // range of 0 to 100, position 50 fills 75 of a length of 150. An empty or reversed range fills
    // nothing.
    int filled = range > 0 ? static_cast<int>(static_cast<long long>(p.pos - p.low) * len / range) : 0;
    filled = std::clamp(filled, 0, len);
    COLORREF colour = p.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.bar;
    // Turns a stretch measured from the bar's starting end into a rectangle; a vertical bar
    // measures upward from the bottom.
    auto span = [&](int a, int b) {
        return vertical ? RECT{r.left, r.bottom - b, r.right, r.bottom - a}
                        : RECT{r.left + a, r.top, r.left + b, r.bottom};
    };
    if (smooth) {
        FillSolid(dc, span(0, filled), colour);
        return;
    }
    // Blocks two thirds as long as the bar is thick, with a gap of 2; the last
    // block that the position reaches into is drawn whole (within the bar).
    int block = std::max(1, across * 2 / 3), gap = 2;
    // With a thickness of 18 a block is 12 long and the next starts 14 further on. A filled length
    // of 75 gives blocks at 0, 14, 28, 42, 56 and 70, the last reaching to 82.
    for (int a = 0; a < filled; a += block + gap) FillSolid(dc, span(a, std::min(a + block, len)), colour);
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        ctl::CreateState<Progress>(h);
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintProgress(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        Progress* p = P(h);
        LRESULT old = PackedRange(*p);
        if (msg == PBM_SETRANGE) {
            p->low = LOWORD(static_cast<DWORD_PTR>(lParam));
            p->high = HIWORD(static_cast<DWORD_PTR>(lParam));
        } else {
            p->low = static_cast<int>(wParam);
            p->high = static_cast<int>(lParam);
        }
        // A position outside the new range is pulled to its nearer end: 80 becomes 50 when the
        // range turns into 0 to 50.
        p->pos = Clamp(*p, p->pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        Progress* p = P(h);
        if (auto* out = reinterpret_cast<PBRANGE*>(lParam)) *out = PBRANGE{p->low, p->high};
        return wParam ? p->low : p->high;
    }
    case PBM_SETPOS:
        return MoveTo(h, Clamp(*P(h), static_cast<int>(wParam)));
    case PBM_GETPOS:
        return P(h)->pos;
    case PBM_DELTAPOS:
        return MoveTo(h, Clamp(*P(h), static_cast<long long>(P(h)->pos) + static_cast<int>(wParam)));
    case PBM_SETSTEP: {
        int old = P(h)->step;
        P(h)->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        // Past the top the bar starts again from the bottom.
        Progress* p = P(h);
        long long next = static_cast<long long>(p->pos) + p->step;
        long long span = static_cast<long long>(p->high) - p->low;
        // Landing exactly on high does not wrap. In a range of 0 to 100, 95 plus a step of 10
        // gives 105 and wraps to 5; a step of -10 from 3 gives -7 and wraps to 93 on the next
        // line. The remainder handles steps longer than the range, and the span test keeps it from
        // dividing by zero.
        if (span > 0 && next > p->high) next = p->low + (next - p->high) % span;
        if (span > 0 && next < p->low) next = p->high - (p->low - next) % span;
        return MoveTo(h, Clamp(*p, next));
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
        Progress* p = P(h);
        // The stored value is answered, so a colour that was not set comes back as CLR_DEFAULT.
        COLORREF& slot = msg == PBM_SETBARCOLOR ? p->bar : p->back;
        COLORREF old = slot;
        slot = static_cast<COLORREF>(lParam);
        InvalidateRect(h, nullptr, FALSE);
        return static_cast<LRESULT>(old);
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

const SystemClassRegistrar kProgressClass(SystemClassDef{PROGRESS_CLASS, ProgressProc, CS_HREDRAW | CS_VREDRAW, 0,
                                                         IDC_ARROW, nullptr});

}  // namespace
}  // namespace winsys
