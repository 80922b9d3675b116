// Raster operations: XOR drawing restores the picture, every blit operation
// matches its truth table, binary operations of pens.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using gditest::Canvas;

namespace {

// Runs GDI blits, fills, lines and brush patterns on in-memory canvases and compares the pixels
// they leave with values worked out in the tests. The XOR tests take a snapshot, draw the same
// thing twice and expect the snapshot back; the table tests compare one operation per row with its
// expected colour; the pattern and span tests walk the canvas pixel by pixel. Selected objects are
// put back before they are deleted, because GDI does not delete a brush or pen that a DC still
// holds. CheckerBitmap leaves its bitmap for the caller to delete.
HBITMAP CheckerBitmap() {
    // 8x8 monochrome halftone: rows of alternating bits.
    const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    return CreateBitmap(8, 8, 1, 1, rows);
}

TEST(GdiXor, PatInvertWithPatternBrushTwiceRestores) {
    Canvas c(64, 48);
    c.Noise();
    auto before = c.Snapshot();
    HBITMAP pat = CheckerBitmap();
    HBRUSH brush = CreatePatternBrush(pat);
    HGDIOBJ old = SelectObject(c.dc(), brush);
    ASSERT_TRUE(PatBlt(c.dc(), 5, 7, 40, 30, PATINVERT));
    // A PatBlt that drew nothing would also pass the final comparison, so the first pass has to
    // show a change.
    EXPECT_NE(c.Snapshot(), before);
    ASSERT_TRUE(PatBlt(c.dc(), 5, 7, 40, 30, PATINVERT));
    EXPECT_EQ(c.Snapshot(), before);
    SelectObject(c.dc(), old);
    DeleteObject(brush);
    DeleteObject(pat);
}

TEST(GdiXor, SrcInvertTwiceRestores) {
    Canvas c(64, 48), src(32, 32);
    c.Noise(1);
    src.Noise(2);
    auto before = c.Snapshot();
    // The 32x32 block ends at (42, 35), inside the 64x48 canvas, so nothing is clipped and both
    // passes touch the same pixels.
    ASSERT_TRUE(BitBlt(c.dc(), 10, 3, 32, 32, src.dc(), 0, 0, SRCINVERT));
    EXPECT_NE(c.Snapshot(), before);
    ASSERT_TRUE(BitBlt(c.dc(), 10, 3, 32, 32, src.dc(), 0, 0, SRCINVERT));
    EXPECT_EQ(c.Snapshot(), before);
}

TEST(GdiXor, DrawFocusRectTwiceRestoresAndIsDotted) {
    Canvas c(40, 30);
    // On black, an inverted pixel becomes pure white, so the dots can be counted by colour.
    c.Fill(RGB(0, 0, 0));
    RECT r{2, 3, 22, 13};
    auto before = c.Snapshot();
    ASSERT_TRUE(DrawFocusRect(c.dc(), &r));
    // Dotted: along the top edge every other pixel is inverted.
    int inverted = 0;
    for (int x = 2; x < 22; ++x) inverted += c.At(x, 3) == RGB(255, 255, 255);
    // The top edge covers x = 2 to 21, which is 20 pixels, and half of them are inverted.
    EXPECT_EQ(inverted, 10);
    EXPECT_EQ(c.At(10, 8), RGB(0, 0, 0)) << "inside stays";
    EXPECT_EQ(c.At(22, 3), RGB(0, 0, 0)) << "right edge is exclusive";
    ASSERT_TRUE(DrawFocusRect(c.dc(), &r));
    EXPECT_EQ(c.Snapshot(), before);
}

TEST(GdiXor, XorPenLinesAndInvertRectTwiceRestore) {
    Canvas c(50, 50);
    c.Noise(7);
    auto before = c.Snapshot();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 10, 77));
    HGDIOBJ old = SelectObject(c.dc(), pen);
    SetROP2(c.dc(), R2_XORPEN);
    POINT pts[4] = {{1, 1}, {40, 5}, {20, 45}, {1, 1}};
    // XOR and inversion commute, so each shape cancels its twin from the other pass even where the
    // lines cross the rectangle.
    for (int pass = 0; pass < 2; ++pass) {
        Polyline(c.dc(), pts, 4);
        RECT r{10, 10, 30, 25};
        InvertRect(c.dc(), &r);
    }
    EXPECT_EQ(c.Snapshot(), before);
    // R2_NOT inverts the destination whatever the pen colour is, so the same line drawn twice must
    // cancel as well.
    SetROP2(c.dc(), R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(c.dc(), 0, 49, nullptr);
        LineTo(c.dc(), 49, 0);
    }
    EXPECT_EQ(c.Snapshot(), before);
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

struct RopCase {
    const char* name;
    DWORD rop;
    // Works on whole pixel words, one bit position at a time. Formulas with ~ also set the top
    // byte, so the caller masks the result to 24 bits.
    std::uint32_t (*expect)(std::uint32_t p, std::uint32_t s, std::uint32_t d);
};

// Bits 16 to 23 of a blit code are its truth table, indexed by pattern * 4 + source * 2 +
// destination. For 0x00E20746 that byte is 0xE2, with bits 7, 6, 5 and 1 set: with the source bit
// set the result is the pattern (7 and 6 set, 3 and 2 clear), and with it clear the destination (5
// and 1 set, 4 and 0 clear). A new row needs a formula that agrees with its byte in this way.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](std::uint32_t, std::uint32_t s, std::uint32_t) { return s; }},
    {"SRCAND", SRCAND, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s & d; }},
    {"SRCPAINT", SRCPAINT, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s | d; }},
    {"SRCINVERT", SRCINVERT, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](std::uint32_t, std::uint32_t s, std::uint32_t) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](std::uint32_t p, std::uint32_t s, std::uint32_t) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](std::uint32_t p, std::uint32_t, std::uint32_t) { return p; }},
    {"PATINVERT", PATINVERT, [](std::uint32_t p, std::uint32_t, std::uint32_t d) { return p ^ d; }},
    {"PATPAINT", PATPAINT, [](std::uint32_t p, std::uint32_t s, std::uint32_t d) { return p | ~s | d; }},
    {"DSTINVERT", DSTINVERT, [](std::uint32_t, std::uint32_t, std::uint32_t d) { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0u; }},
    {"WHITENESS", WHITENESS, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }},
    // Source bits select between pattern and destination: only the general evaluation knows it.
    {"0xE20746", 0x00E20746, [](std::uint32_t p, std::uint32_t s, std::uint32_t d) { return (s & p) | (~s & d); }},
    {"0xB8074A", 0x00B8074A, [](std::uint32_t p, std::uint32_t s, std::uint32_t d) { return (s & d) | (~s & p); }},
};

TEST(GdiRop, EveryBlitOperationFollowsItsTruthTable) {
    // The green bytes 0xC3, 0x99 and 0x0F run through all eight combinations of pattern, source
    // and destination bits, one per bit position, so a single wrong entry in a truth table shows
    // up. Keep that property when changing these colours.
    const COLORREF kPat = RGB(0x5A, 0xC3, 0x0F), kSrc = RGB(0x33, 0x99, 0xF0), kDst = RGB(0xA5, 0x0F, 0x6C);
    // COLORREF has red in its low byte while canvas words have it in bits 16 to 23, so colours are
    // converted before they are combined and compared with Raw.
    auto px = [](COLORREF c) {
        return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    for (const RopCase& rc : kRops) {
        Canvas d(8, 8, kDst), s(8, 8, kSrc);
        HBRUSH b = CreateSolidBrush(kPat);
        HGDIOBJ old = SelectObject(d.dc(), b);
        ASSERT_TRUE(BitBlt(d.dc(), 0, 0, 8, 8, s.dc(), 0, 0, rc.rop)) << rc.name;
        // For SRCAND this is 0x3399F0 & 0xA50F6C = 0x210960. The top byte is left out on both
        // sides.
        std::uint32_t want = rc.expect(px(kPat), px(kSrc), px(kDst)) & 0xFFFFFFu;
        EXPECT_EQ(d.Raw(3, 3) & 0xFFFFFFu, want) << rc.name;
        SelectObject(d.dc(), old);
        DeleteObject(b);
    }
}

TEST(GdiRop, PatBltRefusesOperationsThatNeedASource) {
    Canvas c(8, 8);
    EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 4, 4, nullptr, 0, 0, SRCAND));
    // BLACKNESS uses no source, so a null source DC is accepted here although SRCAND was refused
    // with one. The 4x4 area ends just before (4, 4), which must keep its white fill.
    EXPECT_TRUE(BitBlt(c.dc(), 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(c.At(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4, 4), RGB(255, 255, 255));
}

struct Rop2Case {
    int rop;
    COLORREF pen, dst, want;
};

TEST(GdiRop, PenBinaryOperations) {
    // Each row gives the pen, what lies under it and the mix. For R2_NOTXORPEN the blue channel is
    // ~(0x00 ^ 0xFF) = 0x00, while red and green have equal inputs and become 0xFF.
    const Rop2Case cases[] = {
        {R2_COPYPEN, RGB(10, 20, 30), RGB(1, 2, 3), RGB(10, 20, 30)},
        {R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0x0F, 0xF0, 0xFF)},
        {R2_NOT, RGB(1, 1, 1), RGB(0x10, 0x20, 0x30), RGB(0xEF, 0xDF, 0xCF)},
        {R2_NOTXORPEN, RGB(0xFF, 0, 0), RGB(0xFF, 0, 0xFF), RGB(0xFF, 0xFF, 0)},
        {R2_MASKPEN, RGB(0xF0, 0xF0, 0xF0), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x30, 0x30)},
        {R2_MERGEPEN, RGB(0xF0, 0, 0), RGB(0x0F, 0, 0), RGB(0xFF, 0, 0)},
        {R2_NOP, RGB(0xFF, 0xFF, 0xFF), RGB(1, 2, 3), RGB(1, 2, 3)},
        {R2_BLACK, RGB(0xFF, 0xFF, 0xFF), RGB(1, 2, 3), RGB(0, 0, 0)},
        {R2_WHITE, RGB(0, 0, 0), RGB(1, 2, 3), RGB(0xFF, 0xFF, 0xFF)},
        {R2_NOTCOPYPEN, RGB(0, 0xFF, 0x0F), RGB(1, 2, 3), RGB(0xFF, 0, 0xF0)},
    };
    for (const Rop2Case& rc : cases) {
        Canvas c(10, 3, rc.dst);
        HPEN pen = CreatePen(PS_SOLID, 1, rc.pen);
        HGDIOBJ old = SelectObject(c.dc(), pen);
        // SetROP2 returns the previous mode, and R2_COPYPEN is the default of a new DC, so this
        // relies on each case having its own canvas.
        EXPECT_EQ(SetROP2(c.dc(), rc.rop), R2_COPYPEN);
        MoveToEx(c.dc(), 0, 1, nullptr);
        LineTo(c.dc(), 9, 1);
        EXPECT_EQ(c.At(4, 1), rc.want) << "rop2 " << rc.rop;
        EXPECT_EQ(c.At(9, 1), rc.dst) << "the last point is not drawn";
        SelectObject(c.dc(), old);
        DeleteObject(pen);
    }
}

TEST(GdiRop, MonochromeSourceTakesTextAndBackgroundColours) {
    Canvas c(8, 2, RGB(9, 9, 9));
    // Each row is one WORD stored low byte first, and the top bit of a byte is the leftmost pixel.
    // 0x00F0 therefore starts with the byte 0xF0, which sets x = 0 to 3, and 0x000F sets x = 4 to
    // 7.
    const WORD rows[2] = {0x00F0, 0x000F};  // bytes: left half white in row 0, right half in row 1
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, rows);
    HDC m = CreateCompatibleDC(c.dc());
    HGDIOBJ old = SelectObject(m, mono);
    // The two colours are set on the destination DC, because that is where a monochrome source
    // gets them from.
    SetTextColor(c.dc(), RGB(255, 0, 0));
    SetBkColor(c.dc(), RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(c.dc(), 0, 0, 8, 2, m, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));  // white bits -> background colour
    EXPECT_EQ(c.At(7, 0), RGB(255, 0, 0));  // black bits -> text colour
    EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(5, 1), RGB(0, 0, 255));
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(mono);
}

TEST(GdiRop, ColourToMonochromeUsesTheSourceBackgroundColour) {
    Canvas src(4, 1, RGB(0, 128, 0));
    SetPixel(src.dc(), 2, 0, RGB(1, 2, 3));
    // In this direction the source DC's background colour decides: pixels equal to it become white
    // and the others black. The pixel at x = 2 is the only one that differs.
    SetBkColor(src.dc(), RGB(0, 128, 0));
    HDC m = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(m, 4, 1);  // compatible with a fresh memory DC: monochrome
    BITMAP bm{};
    // GetObject returns the number of bytes it stored, so a full BITMAP confirms that bm is filled
    // in.
    ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(m, mono);
    ASSERT_TRUE(BitBlt(m, 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m, 2, 0), RGB(0, 0, 0));
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(mono);
}

TEST(GdiRop, OverlappingBlitWithinOneSurfaceReadsTheSourceFirst) {
    Canvas c(10, 1);
    for (int x = 0; x < 10; ++x) SetPixel(c.dc(), x, 0, RGB(x, 0, 0));
    // Source and destination share x = 2 to 7. A plain left-to-right copy would read pixels it had
    // already overwritten: x = 4 would get the 0 just written to x = 2 instead of the original 2.
    ASSERT_TRUE(BitBlt(c.dc(), 2, 0, 8, 1, c.dc(), 0, 0, SRCCOPY));
    for (int x = 2; x < 10; ++x) EXPECT_EQ(c.At(x, 0), RGB(x - 2, 0, 0)) << x;
}

TEST(GdiRop, HatchBrushDrawsLinesAndLeavesTheGroundWhenTransparent) {
    Canvas c(16, 16, RGB(50, 50, 50));
    HBRUSH b = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    // In OPAQUE mode the gaps between the hatch lines would be filled with the background colour,
    // and the grey ground would be lost.
    SetBkMode(c.dc(), TRANSPARENT);
    RECT r{0, 0, 16, 16};
    FillRect(c.dc(), &r, b);
    int red = c.Count(RGB(255, 0, 0));
    // The two counts must add up to 16 * 16, which rules out a third colour.
    EXPECT_EQ(red + c.Count(RGB(50, 50, 50)), 256);
    // The hatch repeats every 8 pixels, so 64 line pixels are counted, less the 4 crossings that
    // belong to two lines: 60.
    EXPECT_EQ(red, 2 * 16 + 2 * 16 - 4);  // two horizontal and two vertical lines in 16x16
    DeleteObject(b);
}

}  // namespace

namespace {

TEST(GdiBrushOrigin, MovesThePattern) {
    const WORD rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};  // one white pixel at (0,0)
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pat);
    for (int org = 0; org < 3; ++org) {
        Canvas c(16, 16);
        SetTextColor(c.dc(), RGB(0, 0, 0));
        // Set bits of a monochrome pattern take the background colour, so the single set pixel
        // shows up red on black.
        SetBkColor(c.dc(), RGB(255, 0, 0));
        POINT old{};
        ASSERT_TRUE(SetBrushOrgEx(c.dc(), org, org, &old));
        RECT r{0, 0, 16, 16};
        FillRect(c.dc(), &r, brush);
        EXPECT_EQ(c.At(org, org), RGB(255, 0, 0)) << org;
        EXPECT_EQ(c.At(org + 8, org + 8), RGB(255, 0, 0)) << org;
        // The 8x8 pattern fits twice each way into 16x16 wherever it starts. With origin 2 the red
        // pixels are (2, 2), (10, 2), (2, 10) and (10, 10).
        EXPECT_EQ(c.Count(RGB(255, 0, 0)), 4) << org;
    }
    DeleteObject(brush);
    DeleteObject(pat);
}

}  // namespace

namespace {

// A pattern brush laid over spans that start anywhere in the pattern, with
// the brush origin before, at and past the canvas's corner, copied and
// combined with what is there: each pixel is the pattern's at its place.
TEST(GdiPatternBrush, EveryPixelIsThePatternsAtItsPlace) {
    // An uneven picture, no row or column like another.
    const WORD rows[8] = {0x81, 0x40, 0x2C, 0x10, 0x0B, 0x64, 0x02, 0xF1};
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pat);
    const COLORREF on = RGB(10, 200, 30), off = RGB(250, 5, 90);
    auto bit = [&](int x, int y, int org) {
        // The remainder of a negative number is negative in C++, hence the added 8 and the second
        // remainder. For x = 1 and org = 3, -2 becomes 6, the column the pattern has there.
        int px = ((x - org) % 8 + 8) % 8, py = ((y - org) % 8 + 8) % 8;
        return (rows[py] >> (7 - px)) & 1;
    };
    struct Case {
        int org;
        RECT r;
        bool invert;  // PATINVERT over white instead of a copy
    };
    const Case cases[] = {
        {0, {0, 0, 19, 11}, false},   {3, {5, 2, 6, 9}, false}, {-3, {1, 1, 18, 3}, false}, {7, {9, 0, 17, 13}, false},
        {-11, {2, 4, 15, 12}, false}, {0, {3, 3, 16, 7}, true}, {5, {0, 0, 19, 13}, true},  {-6, {7, 1, 8, 12}, true},
    };
    for (const Case& c : cases) {
        gditest::Canvas cv(19, 13);
        // Clear bits take the text colour and set bits the background colour, matching how bit()
        // chooses between off and on below.
        SetTextColor(cv.dc(), off);
        SetBkColor(cv.dc(), on);
        POINT old{};
        ASSERT_TRUE(SetBrushOrgEx(cv.dc(), c.org, c.org, &old));
        if (c.invert) {
            HGDIOBJ was = SelectObject(cv.dc(), brush);
            // PatBlt takes a width and height and uses the brush selected in the DC, whereas
            // FillRect takes the edges and is handed its brush.
            PatBlt(cv.dc(), c.r.left, c.r.top, c.r.right - c.r.left, c.r.bottom - c.r.top, PATINVERT);
            SelectObject(cv.dc(), was);
        } else {
            FillRect(cv.dc(), &c.r, brush);
        }
        for (int y = 0; y < cv.h(); ++y)
            for (int x = 0; x < cv.w(); ++x) {
                const bool inside = x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom;
                COLORREF want = RGB(255, 255, 255);
                if (inside) {
                    const COLORREF p = bit(x, y, c.org) ? on : off;
                    // XOR with white inverts each channel, so on = RGB(10, 200, 30) is expected as
                    // RGB(245, 55, 225).
                    want = c.invert ? RGB(255 ^ GetRValue(p), 255 ^ GetGValue(p), 255 ^ GetBValue(p)) : p;
                }
                ASSERT_EQ(cv.At(x, y), want) << "org " << c.org << " at " << x << "," << y;
            }
    }
    // A pen mix that tells the pattern from what lies under it: the
    // pattern or'd with the inverse of white is the pattern itself, where
    // the two taken the other way round would stay white.
    {
        gditest::Canvas cv(19, 13);
        SetTextColor(cv.dc(), off);
        SetBkColor(cv.dc(), on);
        ASSERT_TRUE(SetBrushOrgEx(cv.dc(), 3, 3, nullptr));
        HGDIOBJ wasBrush = SelectObject(cv.dc(), brush);
        // Without a pen no outline is drawn, so the mix mode applies to the brush fill alone.
        HGDIOBJ wasPen = SelectObject(cv.dc(), GetStockObject(NULL_PEN));
        SetROP2(cv.dc(), R2_MERGEPENNOT);
        Rectangle(cv.dc(), 1, 2, 18, 12);
        SelectObject(cv.dc(), wasPen);
        SelectObject(cv.dc(), wasBrush);
        // The loops stay inside the rectangle's edges, so the check does not depend on exactly
        // where a fill without an outline ends.
        for (int y = 3; y < 10; ++y)
            for (int x = 2; x < 16; ++x) ASSERT_EQ(cv.At(x, y), bit(x, y, 3) ? on : off) << "at " << x << "," << y;
    }
    DeleteObject(brush);
    DeleteObject(pat);
}

// A solid fill sets every pixel of its span and none beside it, for spans
// of every length around the fill's blocks and its doubling steps, at any
// start, whole or cut by a clip of several pieces.
TEST(GdiFill, SolidSpansOfEveryLengthSetExactlyTheirPixels) {
    const int widths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 100, 129, 1000, 1841, 2048};
    const int starts[] = {0, 1, 3, 13};
    const COLORREF color = RGB(12, 200, 77);
    HBRUSH brush = CreateSolidBrush(color);
    // The widest span from the last start ends at 13 + 2048 = 2061, inside the 2100 columns. Rows
    // 0 and 2 are there to show anything written above or below the filled row.
    gditest::Canvas cv(2100, 3);
    for (const bool clipped : {false, true}) {
        for (const int w : widths)
            for (const int x0 : starts) {
                // Fresh noise removes the previous fill. Since the starts are below 31, each pair
                // of width and start gets its own seed.
                cv.Noise(static_cast<std::uint32_t>(w * 31 + x0));
                const std::vector<std::uint32_t> before = cv.Snapshot();
                // Two pieces with a gap of 5 pixels in the middle of the span.
                const int gapAt = x0 + w / 2, gapEnd = gapAt + 5;
                // Short spans may lose their right part or vanish: width 7 from 0 has its gap at 3
                // to 7 and keeps only x = 0 to 2, and width 1 is hidden completely. With start 0
                // and width 1 this left region is empty, and the union is then just the right one.
                HRGN clip = CreateRectRgn(0, 0, gapAt, 3);
                HRGN right = CreateRectRgn(gapEnd, 0, cv.w(), 3);
                CombineRgn(clip, clip, right, RGN_OR);
                if (clipped) SelectClipRgn(cv.dc(), clip);
                const RECT r{x0, 1, x0 + w, 2};
                FillRect(cv.dc(), &r, brush);
                // A null region removes the clip, so the next round does not inherit this one's
                // gap.
                SelectClipRgn(cv.dc(), nullptr);
                DeleteObject(clip);
                DeleteObject(right);
                for (int y = 0; y < cv.h(); ++y)
                    for (int x = 0; x < cv.w(); ++x) {
                        // Filled pixels are compared by colour only, because At drops the top
                        // byte. The others must keep their whole word, so even a stray write to
                        // that byte is noticed.
                        const bool in = y == 1 && x >= x0 && x < x0 + w && !(clipped && x >= gapAt && x < gapEnd);
                        if (in)
                            ASSERT_EQ(cv.At(x, y), color) << "width " << w << " from " << x0 << " at " << x;
                        else
                            ASSERT_EQ(cv.Raw(x, y), before[static_cast<std::size_t>(y * cv.w() + x)])
                                << "width " << w << " from " << x0 << " at " << x << "," << y
                                << (clipped ? " clipped" : "");
                    }
            }
    }
    DeleteObject(brush);
}

}  // namespace
