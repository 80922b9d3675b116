// The classic 3D look shared by the standard controls, and text measuring.
#include <algorithm>
#include <cmath>

#include "StdControls.h"

namespace winsys::ctl {

// Draws the 3D parts of the standard controls and measures and compares their texts. The glyph and
// frame functions build on FillSolid and FrameSolid, which make a brush for the one call and skip
// empty rectangles, and they take their colours from GetSysColor at each call, so a changed colour
// scheme shows at the next paint. The measuring functions share one memory DC per thread and
// select the font only for the length of a call. The comparisons fold each byte through Fold.
void FillSolid(HDC dc, const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

namespace {

// InflateRect with negative amounts moves all four sides inwards by n.
void Inset(RECT& r, int n) { InflateRect(&r, -n, -n); }

// The face of a checked push-like button: highlight and face in a checkerboard.
void FillChecker(HDC dc, const RECT& r) {
    // The pattern follows DC coordinates, not the corner of r: an even x + y gives highlight and
    // an odd one face, so neighbouring areas join without a seam.
    COLORREF a = GetSysColor(COLOR_3DHILIGHT), b = GetSysColor(COLOR_3DFACE);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) SetPixelV(dc, x, y, ((x + y) & 1) ? b : a);
}

}  // namespace

// Whatever the state, r ends up two pixels smaller on each side, and three for a default button: a
// 75 x 23 default button leaves a 69 x 17 face. A button both pushed and checked is drawn as
// pushed.
void DrawPushFrame(HDC dc, RECT& r, bool pushed, bool isDefault, bool checked) {
    if (isDefault) {
        FrameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        Inset(r, 1);
    }
    if (pushed) {
        FrameSolid(dc, r, GetSysColor(COLOR_3DDKSHADOW));
        Inset(r, 1);
        FrameSolid(dc, r, GetSysColor(COLOR_3DSHADOW));
        Inset(r, 1);
        FillSolid(dc, r, GetSysColor(COLOR_3DFACE));
    } else if (checked) {
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillChecker(dc, r);
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
        FillSolid(dc, r, GetSysColor(COLOR_3DFACE));
    }
}

void DrawCheckGlyph(HDC dc, int x, int y, int state, bool pushed, bool disabled) {
    RECT box{x, y, x + kGlyphSize, y + kGlyphSize};
    // The sunken edge is two pixels thick, so the 13-pixel box shrinks to the 9 x 9 inside that
    // the tick is centred in.
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    bool grey = pushed || disabled || state == 2;
    FillSolid(dc, box, GetSysColor(grey ? COLOR_3DFACE : COLOR_WINDOW));
    if (state == 0) return;
    // The classic tick, 7 x 7, in the middle of the 9 x 9 inside.
    static const char* const kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
    // The indeterminate state draws the same tick as the ticked one, told apart by shadow ink on a
    // grey ground.
    COLORREF ink = GetSysColor((disabled || state == 2) ? COLOR_3DSHADOW : COLOR_WINDOWTEXT);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            if (kTick[j][i] == '#') SetPixelV(dc, box.left + 1 + i, box.top + 1 + j, ink);
}

void DrawRadioGlyph(HDC dc, int x, int y, bool checked, bool pushed, bool disabled) {
    const COLORREF outerTL = GetSysColor(COLOR_3DSHADOW), outerBR = GetSysColor(COLOR_3DHILIGHT);
    const COLORREF innerTL = GetSysColor(COLOR_3DDKSHADOW), innerBR = GetSysColor(COLOR_3DLIGHT);
    const COLORREF inside = GetSysColor((pushed || disabled) ? COLOR_3DFACE : COLOR_WINDOW);
    const COLORREF dot = GetSysColor(disabled ? COLOR_3DSHADOW : COLOR_WINDOWTEXT);
    // Rings by distance from the centre; the upper-left half is in shade.
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            // The centre of a 12-pixel circle lies between pixels 5 and 6. Pixel (0, 0) is about
            // 7.8 away and stays untouched, (0, 5) at 5.5 is outer ring, (1, 5) at 4.5 inner ring,
            // and (4, 5) at 1.6 belongs to the dot.
            double d = std::hypot(i - 5.5, j - 5.5);
            bool upper = i + j < 11;
            COLORREF c;
            if (d > 6.0) continue;
            if (d > 5.0) {
                c = upper ? outerTL : outerBR;
            } else if (d > 4.0) {
                c = upper ? innerTL : innerBR;
            } else {
                c = (checked && d <= 2.0) ? dot : inside;
            }
            SetPixelV(dc, x + i, y + j, c);
        }
}

void DrawDownArrow(HDC dc, const RECT& r, COLORREF c) {
    // In a 16 x 16 rectangle at the origin, cx is 8 and top is 6; the rows are then 7, 5, 3 and 1
    // pixels wide, ending at y = 9.
    int cx = (r.left + r.right) / 2, top = (r.top + r.bottom) / 2 - 2;
    for (int row = 0; row < 4; ++row) {
        int half = 3 - row;
        FillSolid(dc, RECT{cx - half, top + row, cx + half + 1, top + row + 1}, c);
    }
}

HFONT FontOrDefault(HFONT chosen) { return chosen ? chosen : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

namespace {

// One memory DC per thread for measuring text.
HDC MeasureDC() {
    // Made at a thread's first measurement and deleted when the thread ends. Callers use FontScope
    // so that no control's font stays selected in it afterwards.
    thread_local struct Holder {
        HDC dc = CreateCompatibleDC(nullptr);
        ~Holder() { DeleteDC(dc); }
    } holder;
    return holder.dc;
}

}  // namespace

int LineHeight(HFONT font) {
    HDC dc = MeasureDC();
    FontScope f(dc, FontOrDefault(font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The structure starts zeroed, so a failed query gives height 0; the fallback keeps callers
    // from working with lines of no height.
    return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

std::vector<int> CharEdges(HFONT font, const std::string& text) {
    std::vector<int> x(text.size() + 1, 0);
    if (text.empty()) return x;
    HDC dc = MeasureDC();
    FontScope f(dc, FontOrDefault(font));
    std::vector<int> dx(text.size(), 0);
    SIZE sz{};
    int fit = 0;
    GetTextExtentExPoint(dc, text.data(), static_cast<int>(text.size()), 0x7FFFFFFF, &fit, dx.data(), &sz);
    // dx[i] is the width up to and including character i, so it moves up one place: widths of 7
    // and 8 give dx {7, 15} and x {0, 7, 15}.
    for (size_t i = 0; i < text.size(); ++i) x[i + 1] = dx[i];
    return x;
}

int TextWidth(HFONT font, const std::string& text) {
    if (text.empty()) return 0;
    HDC dc = MeasureDC();
    FontScope f(dc, FontOrDefault(font));
    SIZE sz{};
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &sz);
    return sz.cx;
}

namespace {

// Case folding of the Windows-1252 letters, so that "Éte" and "éte" match.
int Fold(char ch) {
    // A plain char may be signed, and the accented letters would then be negative and miss the
    // ranges below.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return c + 32;
    // Capitals in this range lie 32 below their small letters. 0xD7 is the multiplication sign and
    // has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;
    if (c == 0x9F) return 0xFF;
    return c;
}

}  // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = Fold(a[i]), cb = Fold(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text begins the other, the shorter sorts first: "ab" comes before "ABC". The order
    // is by folded byte value, so accented letters follow z.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i])) return false;
    return true;
}

}  // namespace winsys::ctl
