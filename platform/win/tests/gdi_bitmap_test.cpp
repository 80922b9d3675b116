// Bitmaps and DIB sections: memory layout, object descriptions, selection
// rules, stretching, and DIB transfers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "zelktest/TestSupport.h"

using gditest::Canvas;

namespace {

// Keeps the header and colour table in one object, so that info() can hand GDI a BITMAPINFO whose
// colour array runs on past its single declared entry into colors. This holds only while h is the
// first member and colors follows it directly.
struct Dib {
    BITMAPINFOHEADER h{};
    RGBQUAD colors[256]{};
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
    // The sign of hgt is kept: positive asks for bottom-up rows, negative for top-down. Nothing is
    // checked here, so tests can also build descriptions that GDI must refuse. Fields not set stay
    // zero, among them biSizeImage and biClrUsed.
    Dib(int w, int hgt, int bpp) {
        h.biSize = sizeof h;
        h.biWidth = w;
        h.biHeight = hgt;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bpp);
        h.biCompression = BI_RGB;
    }
};

// Draws a red pixel at (1, 0) (top row) and reads where it landed in memory.
struct LayoutCase {
    const char* name;
    // The sign of height picks the row order; the image is three rows tall in both orders.
    int bpp, height;
    int row;          // memory row holding the top image row
    int offsetInRow;  // byte of the pixel in that row
    // Expected bytes of pure red in memory order, blue first. In 5-5-5 red is 0x7C00, stored low
    // byte first as 00 7C. The 32-bit cases list three bytes and leave the fourth unchecked.
    std::vector<std::uint8_t> bytes;
};

TEST(GdiDib, SectionsMapBitsAsTheOriginalPlatform) {
    const LayoutCase cases[] = {
        {"32 top-down", 32, -3, 0, 4, {0x00, 0x00, 0xFF}},   {"32 bottom-up", 32, 3, 2, 4, {0x00, 0x00, 0xFF}},
        {"24 top-down", 24, -3, 0, 3, {0x00, 0x00, 0xFF}},   {"24 bottom-up", 24, 3, 2, 3, {0x00, 0x00, 0xFF}},
        {"16 bottom-up (5-5-5)", 16, 3, 2, 2, {0x00, 0x7C}},
    };
    for (const LayoutCase& k : cases) {
        // An odd width makes row padding matter: five 24-bit pixels take 15 bytes in a 16-byte
        // row, and five 16-bit pixels take 10 bytes in a 12-byte row.
        Dib d(5, k.height, k.bpp);
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr) << k.name;
        ASSERT_NE(bits, nullptr) << k.name;
        HDC dc = CreateCompatibleDC(nullptr);
        // Pixel calls on a memory DC reach whatever bitmap is selected into it. The previous
        // bitmap is kept so that the section can be deselected before it is deleted.
        HGDIOBJ old = SelectObject(dc, b);
        ASSERT_NE(old, nullptr);
        SetPixel(dc, 1, 0, RGB(255, 0, 0));
        int stride = ((5 * k.bpp + 31) / 32) * 4;
        // For "24 bottom-up" the stride is (120 + 31) / 32 * 4 = 16, so pixel (1, 0) is expected
        // at byte 2 * 16 + 3 = 35.
        const auto* p = static_cast<const std::uint8_t*>(bits) + k.row * stride + k.offsetInRow;
        for (std::size_t i = 0; i < k.bytes.size(); ++i) EXPECT_EQ(p[i], k.bytes[i]) << k.name << " byte " << i;
        // And the other way: memory written by the caller is what GDI reads.
        auto* q = static_cast<std::uint8_t*>(bits) + (k.height > 0 ? 0 : 2) * stride;  // bottom image row
        // Each of the three branches writes pure blue into the first pixel of the bottom image
        // row, which GetPixel then reads at y = 2 whichever way the rows run in memory.
        if (k.bpp == 32) {
            q[0] = 0xFF;
            q[1] = 0;
            q[2] = 0;
        }
        if (k.bpp == 24) {
            q[0] = 0xFF;
            q[1] = 0;
            q[2] = 0;
        }
        // Blue is the low five bits of a 5-5-5 pixel, so 0x001F is full blue and must read back
        // widened to 255.
        if (k.bpp == 16) {
            q[0] = 0x1F;
            q[1] = 0;
        }
        EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0, 255)) << k.name;
        BITMAP bm{};
        // GetObject returns the number of bytes it filled in. The size passed chooses the
        // description: the same handle gives a BITMAP here and a DIBSECTION below.
        ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, 5);
        EXPECT_EQ(bm.bmHeight, 3) << "always positive";
        EXPECT_EQ(bm.bmWidthBytes, stride);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(bm.bmBitsPixel, k.bpp);
        EXPECT_EQ(bm.bmBits, bits);
        DIBSECTION ds{};
        ASSERT_EQ(GetObject(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biSize, 40u);
        // Unlike bmHeight, the header inside DIBSECTION keeps the sign, so this is where a caller
        // can still tell top-down from bottom-up.
        EXPECT_EQ(ds.dsBmih.biHeight, k.height);
        // Dib left biSizeImage at zero, so this value has to be worked out by GDI: 16 * 3 = 48
        // bytes for the 24-bit cases.
        EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(stride * 3));
        // The order matters: a bitmap that is still selected cannot be deleted, so the old one
        // goes back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
    }
}

TEST(GdiDib, PaletteSectionsReadAndWriteIndices) {
    Dib d(4, -2, 8);
    // RGBQUAD lists blue, green, red and a reserved byte, the reverse of the argument order of
    // RGB().
    d.colors[0] = RGBQUAD{0, 0, 0, 0};
    d.colors[1] = RGBQUAD{0, 255, 0, 0};  // green
    d.colors[2] = RGBQUAD{255, 0, 0, 0};  // blue
    // Limits the table to the three entries filled in above; zero would mean the full 256 for an
    // 8-bit image.
    d.h.biClrUsed = 3;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    auto* px = static_cast<std::uint8_t*>(bits);
    // The negative height makes the section top-down, so px[0] and px[1] are the first two pixels
    // of the top row and hold table indices, not colours.
    px[0] = 1;
    px[1] = 2;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    // The squared distance to green is 5 * 5 + 5 * 5 = 50, against more than 62000 to black or
    // blue, so index 1 is the clear match.
    SetPixel(dc, 2, 1, RGB(0, 250, 5));  // nearest: green
    // Four one-byte pixels fill a row exactly, so row 1 starts at byte 4 and x = 2 is byte 6.
    EXPECT_EQ(px[4 + 2], 1);
    RGBQUAD table[3]{};
    EXPECT_EQ(GetDIBColorTable(dc, 0, 3, table), 3u);
    EXPECT_EQ(table[2].rgbBlue, 255);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
}

TEST(GdiDib, BadDescriptionsAreRefused) {
    // Each of these spoils one property: no width, a depth of 7 bits, or a size of 2^20 * 2^20 * 4
    // = 2^42 bytes, which does not fit in 32 bits. The one named planes is still valid here and
    // gets its bad plane count on the next line.
    Dib zero(0, 4, 32), planes(4, 4, 32), depth(4, 4, 7), huge(1 << 20, 1 << 20, 32);
    planes.h.biPlanes = 2;
    // Starts as a non-null value so that the check after the first call proves the failing call
    // itself cleared the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, zero.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, planes.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, depth.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, huge.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiBitmap, DeviceBitmapsDescribeThemselves) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // NUMCOLORS counts colour table entries and is -1 for devices deeper than 8 bits per pixel.
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
    HBITMAP b = CreateCompatibleBitmap(screen, 33, 7);
    BITMAP bm{};
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 33);
    EXPECT_EQ(bm.bmHeight, 7);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 33 pixels of 4 bytes each, which needs no padding.
    EXPECT_EQ(bm.bmWidthBytes, 132);
    // A device-dependent bitmap does not expose its memory, in contrast to the DIB sections above,
    // where bmBits equals the pointer handed out on creation.
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_EQ(GetObject(b, 4, &bm), 0) << "too small a buffer";
    // 17 one-bit pixels need 3 bytes, and rounding up to a whole 16-bit word gives the 4 expected
    // below.
    HBITMAP m = CreateBitmap(17, 3, 1, 1, nullptr);
    GetObject(m, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 4) << "rows padded to 16 bits";
    EXPECT_EQ(CreateBitmap(4, 4, 2, 8, nullptr), nullptr);
    DeleteObject(b);
    DeleteObject(m);
    DeleteDC(screen);
}

TEST(GdiBitmap, BitmapBitsRoundTrip) {
    // Rows run top-down with blue, green, red and an unused byte per pixel. Pixel (1, 0) starts at
    // byte 4 with 4, 5, 6 and so reads back as RGB(6, 5, 4).
    const std::uint8_t src[2 * 2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    HBITMAP b = CreateBitmap(2, 2, 1, 32, src);
    std::uint8_t out[16] = {};
    EXPECT_EQ(GetBitmapBits(b, sizeof out, out), 16);
    EXPECT_EQ(std::memcmp(src, out, 16), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(6, 5, 4));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
}

TEST(GdiBitmap, SelectionRulesAndDeletion) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    // The returned handle has to be kept: selecting it again later is what frees bmp from this DC.
    // The checks below show it is a 1x1 monochrome bitmap.
    HGDIOBJ first = SelectObject(a, bmp);
    ASSERT_NE(first, nullptr) << "the DC's own first bitmap comes back";
    BITMAP bm{};
    GetObject(first, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), reinterpret_cast<HGDIOBJ>(bmp));
    EXPECT_EQ(SelectObject(b, bmp), nullptr) << "a bitmap lives in one DC at a time";
    EXPECT_FALSE(DeleteObject(bmp)) << "still selected";
    // Failures are detectable for invalid handles too.
    int junk = 0;
    // The address of a local variable stands in for a handle GDI never issued; it must be refused
    // both as an object and as a DC.
    EXPECT_EQ(SelectObject(a, reinterpret_cast<HGDIOBJ>(&junk)), nullptr);
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(&junk), GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_EQ(SelectObject(a, nullptr), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));
    // Window DCs take no bitmaps.
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(SelectObject(screen, bmp), nullptr);
    DeleteDC(screen);
    // Putting the first bitmap back deselects bmp, which is what lets b take it on the next line.
    EXPECT_NE(SelectObject(a, first), nullptr);
    EXPECT_NE(SelectObject(b, bmp), nullptr) << "free again once deselected";
    // The DC is deleted with bmp still selected on purpose: this alone must release the bitmap, so
    // that the first DeleteObject succeeds and only the second fails.
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bmp)) << "deleting the DC released it";
    EXPECT_FALSE(DeleteObject(bmp)) << "already gone";
    DeleteDC(a);
}

TEST(GdiBitmap, PensAndBrushesStaySelectedThroughSaveDc) {
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    // The returned level is kept because RestoreDC later takes it as an absolute target, while a
    // negative argument counts back from the current state.
    int level = SaveDC(c.dc());
    HGDIOBJ oldPen = SelectObject(c.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(c.dc(), brush);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), RGB(9, 9, 9));
    EXPECT_EQ(SelectObject(c.dc(), pen), reinterpret_cast<HGDIOBJ>(pen)) << "reselecting answers itself";
    int inner = SaveDC(c.dc());
    EXPECT_EQ(inner, level + 1);
    // Changes only the inner state. The pen under test is now held by the saved copy alone, until
    // the first RestoreDC brings it back.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    EXPECT_FALSE(DeleteObject(brush)) << "selected in the current state";
    ASSERT_TRUE(RestoreDC(c.dc(), -1));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), reinterpret_cast<HGDIOBJ>(pen));
    // Returns to the state before any selection, so the pen, background mode and text colour go
    // back to their defaults together.
    ASSERT_TRUE(RestoreDC(c.dc(), level));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
    EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
    LOGPEN lp{};
    // Restoring the DC drops the selection but does not destroy the objects, so their descriptions
    // can still be read.
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DOT);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
    // Deletion works now because neither the current state nor a saved one holds the pen or the
    // brush; the same call on the brush failed above.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

// ---- stretching ----
TEST(GdiStretch, IntegerScalesAreExact) {
    // Each source pixel gets its own colour: red tells the column (0, 60, 120, 180) and green the
    // row (0 or 100).
    Canvas src(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(src.dc(), x, y, RGB(x * 60, y * 100, 7));
    // The starting colour has blue 1 while each source pixel has blue 7, so a destination pixel
    // that was not painted would show.
    Canvas big(8, 4, RGB(1, 1, 1));
    SetStretchBltMode(big.dc(), COLORONCOLOR);
    // Doubling both ways: destination (5, 3) must come from source (2, 1), which is RGB(120, 100,
    // 7).
    ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 4, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(big.At(x, y), RGB((x / 2) * 60, (y / 2) * 100, 7)) << x << "," << y;
    // Halving keeps the first pixel of each pair.
    Canvas small(2, 1, RGB(1, 1, 1));
    SetStretchBltMode(small.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(small.At(0, 0), RGB(0, 0, 7));
    EXPECT_EQ(small.At(1, 0), RGB(120, 0, 7));
    // HALFTONE averages what it drops.
    SetStretchBltMode(small.dc(), HALFTONE);
    // The first pair has red 0 and 60, and their average is the 30 expected below.
    ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(small.At(0, 0), RGB(30, 0, 7));
    // The default mode ANDs what it drops (black wins over white).
    EXPECT_EQ(GetStretchBltMode(big.dc()), COLORONCOLOR);
    Canvas fresh(1, 1, RGB(1, 1, 1));
    EXPECT_EQ(GetStretchBltMode(fresh.dc()), BLACKONWHITE);
    // One white and one black pixel are squeezed into one. ANDing them gives black, whereas
    // keeping the first would give white.
    Canvas bw(2, 1, RGB(255, 255, 255));
    SetPixel(bw.dc(), 1, 0, RGB(0, 0, 0));
    ASSERT_TRUE(StretchBlt(fresh.dc(), 0, 0, 1, 1, bw.dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(fresh.At(0, 0), RGB(0, 0, 0));
}

TEST(GdiStretch, NegativeExtentsMirror) {
    Canvas src(3, 1);
    // The red value names the source column, so each result tells directly which column was read.
    for (int x = 0; x < 3; ++x) SetPixel(src.dc(), x, 0, RGB(x, 0, 0));
    Canvas dst2(3, 1);
    ASSERT_TRUE(StretchBlt(dst2.dc(), 0, 0, 3, 1, src.dc(), 2, 0, -3, 1, SRCCOPY));
    // Source spans -1..2 mirrored, so destination x takes source 1 - x.
    EXPECT_EQ(dst2.At(0, 0), RGB(1, 0, 0));
    EXPECT_EQ(dst2.At(1, 0), RGB(0, 0, 0));
    Canvas dst3(3, 1);
    // The destination runs from 3 back to 0, so destination x takes source 2 - x: column 0 shows
    // red 2 and column 2 shows red 0.
    ASSERT_TRUE(StretchBlt(dst3.dc(), 3, 0, -3, 1, src.dc(), 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(dst3.At(0, 0), RGB(2, 0, 0));
    EXPECT_EQ(dst3.At(2, 0), RGB(0, 0, 0));
}

// ---- DIB transfers ----
TEST(GdiDib, GetAndSetDIBitsRoundTripBottomUp24) {
    Canvas c(3, 2);
    SetPixel(c.dc(), 0, 0, RGB(10, 20, 30));  // top-left
    SetPixel(c.dc(), 2, 1, RGB(40, 50, 60));  // bottom-right
    HDC m = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(c.dc(), 3, 2);
    HGDIOBJ old = SelectObject(m, b);
    BitBlt(m, 0, 0, 3, 2, c.dc(), 0, 0, SRCCOPY);
    // GetDIBits and SetDIBits require that the bitmap is not selected into a DC, so b is taken out
    // before its bits are read.
    SelectObject(m, old);
    Dib d(3, 2, 24);
    // Three 24-bit pixels take 9 bytes, padded to 12 per row.
    std::uint8_t bits[2 * 12] = {};
    ASSERT_EQ(GetDIBits(m, b, 0, 2, bits, d.info(), DIB_RGB_COLORS), 2);
    // Row 0 in memory is the bottom row: its last pixel is (40,50,60) as B,G,R.
    EXPECT_EQ(bits[6], 60);
    EXPECT_EQ(bits[7], 50);
    EXPECT_EQ(bits[8], 40);
    // The second memory row starts at byte 12 and is the top image row, so its first pixel is (10,
    // 20, 30) stored as 30, 20, 10.
    EXPECT_EQ(bits[12 + 0], 30);
    EXPECT_EQ(bits[12 + 2], 10);
    // Describe-only call.
    Dib q(0, 0, 0);
    // With a null buffer and a bit count of zero, GetDIBits only fills in the header; the values
    // checked next come from the bitmap, as q started with zeros.
    EXPECT_NE(GetDIBits(m, b, 0, 0, nullptr, q.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.h.biWidth, 3);
    EXPECT_EQ(q.h.biBitCount, 32);
    // And back, into a fresh bitmap.
    HBITMAP b2 = CreateCompatibleBitmap(c.dc(), 3, 2);
    // The same header and buffer are used in both directions, so a row order mistaken in only one
    // of them would leave the pixels flipped.
    ASSERT_EQ(SetDIBits(m, b2, 0, 2, bits, d.info(), DIB_RGB_COLORS), 2);
    old = SelectObject(m, b2);
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m, 2, 1), RGB(40, 50, 60));
    SelectObject(m, old);
    DeleteObject(b);
    DeleteObject(b2);
    DeleteDC(m);
}

// A 24-bit section of every width up to several groups of four pixels:
// it starts black, and each pixel's bytes, written into the section memory,
// are what a blit out of it shows, the row's last pixel included.
TEST(GdiDib, Section24ReadsEveryWidth) {
    // The padding goes through 1, 2, 3 and 0 bytes as the width grows, so the range covers each
    // row ending several times.
    for (int w = 1; w <= 19; ++w) {
        SCOPED_TRACE(w);
        constexpr int kRows = 2;
        Dib d(w, kRows, 24);
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(section && bits);
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(m, section);
        // The canvas starts in a colour other than black, so the black found after the first blit
        // must have come from the fresh section.
        Canvas c(w, kRows, RGB(9, 9, 9));
        ASSERT_TRUE(BitBlt(c.dc(), 0, 0, w, kRows, m, 0, 0, SRCCOPY));
        for (int x = 0; x < w; ++x) EXPECT_EQ(c.At(x, 0), RGB(0, 0, 0)) << x;
        // Rounds the row up to 4 bytes: width 5 gives 15 and a stride of 16, width 4 gives exactly
        // 12.
        const int stride = (w * 3 + 3) / 4 * 4;
        auto* bytes = static_cast<std::uint8_t*>(bits);
        // Values run from 1 to 16 + 54 + 2 + 1 = 73, so they fit a byte and differ from the
        // initial black. The row step of 16 is no multiple of 3, so no two pixels share a colour
        // and a shifted read shows.
        auto value = [](int row, int x, int k) { return static_cast<std::uint8_t>(16 * row + 3 * x + k + 1); };
        for (int row = 0; row < kRows; ++row)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) bytes[row * stride + 3 * x + k] = value(row, x, k);
        // The section stays selected while its memory is written, so this second blit must pick up
        // the direct writes.
        ASSERT_TRUE(BitBlt(c.dc(), 0, 0, w, kRows, m, 0, 0, SRCCOPY));
        for (int row = 0; row < kRows; ++row)
            for (int x = 0; x < w; ++x)  // bottom-up: memory row 0 is the bottom line
                EXPECT_EQ(c.At(x, kRows - 1 - row), RGB(value(row, x, 2), value(row, x, 1), value(row, x, 0)))
                    << x << "," << row;
        SelectObject(m, old);
        DeleteDC(m);
        DeleteObject(section);
    }
}

TEST(GdiDib, StretchDIBitsAndSetDIBitsToDevice) {
    Dib d(2, 2, 32);                                                                   // bottom-up
    // Each value reads as 0x00RRGGBB. The first two belong to the bottom row and the last two, red
    // and white, to the top row.
    const std::uint32_t px[4] = {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0x00FFFFFFu};  // bottom row: blue, green
    Canvas c(4, 4, RGB(9, 9, 9));
    // The result counts source scan lines, hence 2 although four destination rows are painted.
    ASSERT_EQ(StretchDIBits(c.dc(), 0, 0, 4, 4, 0, 0, 2, 2, px, d.info(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));  // top-left is the top row's first pixel
    EXPECT_EQ(c.At(3, 3), RGB(0, 255, 0));
    EXPECT_EQ(c.At(1, 3), RGB(0, 0, 255));
    Canvas e(2, 2, RGB(9, 9, 9));
    ASSERT_EQ(SetDIBitsToDevice(e.dc(), 0, 0, 2, 2, 0, 0, 0, 2, px, d.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(e.At(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(e.At(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 4, 4, 0, 0, 2, 2, nullptr, d.info(), DIB_RGB_COLORS, SRCCOPY), 0);
    // The same picture in 24 bits, top-down.
    Dib t(2, -2, 24);
    // Two 24-bit pixels take 6 bytes, padded to 8. The first row is red and white, the second blue
    // and green, with no flip because the height is negative.
    const std::uint8_t rows[2 * 8] = {0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    Canvas g(2, 2, RGB(9, 9, 9));
    ASSERT_EQ(SetDIBitsToDevice(g.dc(), 0, 0, 2, 2, 0, 0, 0, 2, rows, t.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(g.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(g.At(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(g.At(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(g.At(1, 1), RGB(0, 255, 0));
}

TEST(GdiBitmap, MaskAndTransparentBlits) {
    // Red is the transparent colour below, so only the green pixel at x = 1 may reach dst. The
    // same src then feeds the masked copy.
    Canvas dst(4, 1, RGB(0, 0, 0)), src(4, 1, RGB(255, 0, 0));
    SetPixel(src.dc(), 1, 0, RGB(0, 255, 0));
    ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 4, 1, RGB(255, 0, 0)));
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dst.At(1, 0), RGB(0, 255, 0));
    // The word lies in memory low byte first, and each byte is read from its high bit: A0 is 1010
    // 0000, which sets pixels 0 and 2.
    const WORD maskRow[1] = {0x00A0};  // pixels 0 and 2 set
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskRow);
    Canvas d2(4, 1, RGB(0, 0, 0));
    // MAKEROP4 pairs two operations: the first applies where the mask bit is 1, here a copy, and
    // the second where it is 0, here one that leaves the destination alone.
    ASSERT_TRUE(MaskBlt(d2.dc(), 0, 0, 4, 1, src.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(d2.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(d2.At(1, 0), RGB(0, 0, 0)) << "mask 0: destination kept";
    EXPECT_EQ(d2.At(2, 0), RGB(255, 0, 0));
    DeleteObject(mask);
}

// A masked copy whose source and mask lie partly outside their bitmaps takes
// the source only where the mask is set and both lie inside; everywhere else
// the destination stays.
TEST(GdiBitmap, MaskedCopyOverTheEdgesOfSourceAndMask) {
    constexpr int kSize = 8, kMaskWidth = 16;
    Canvas src(kSize, kSize, RGB(200, 10, 10));
    // Because 3 and 8 share no factor, i * 3 % 8 puts exactly one green pixel in each row and
    // column, so a source offset that is wrong by one shows up.
    for (int i = 0; i < kSize; ++i) SetPixel(src.dc(), i, (i * 3) % kSize, RGB(10, 200, 10));
    std::vector<WORD> maskRows(kSize);
    // Neighbouring mask rows differ by a shift, so a wrong row offset changes the result; the
    // pattern repeats after five rows.
    for (int y = 0; y < kSize; ++y) maskRows[static_cast<std::size_t>(y)] = static_cast<WORD>(0xB36Du >> (y % 5));
    HBITMAP mask = CreateBitmap(kMaskWidth, kSize, 1, 1, maskRows.data());
    struct Case {
        int xSrc, ySrc, xMask, yMask;
    };
    // The first two cases start inside both bitmaps. The third starts left of and above the
    // source. In the last, the source allows only x < 3, the mask x < 4 and y < 3.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{3, 2, 1, 0}, Case{-2, -3, 0, 2}, Case{5, 0, 12, 5}}) {
        Canvas dst(kSize, kSize, RGB(40, 40, 40));
        ASSERT_TRUE(MaskBlt(dst.dc(), 0, 0, kSize, kSize, src.dc(), c.xSrc, c.ySrc, mask, c.xMask, c.yMask,
                            MAKEROP4(SRCCOPY, 0x00AA0029)));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int sx = c.xSrc + x, sy = c.ySrc + y, mx = c.xMask + x, my = c.yMask + y;
                // Computed first because the lookups below depend on it: maskRows is indexed only
                // when this holds, and src.At is called only when set is true.
                bool inside = sx >= 0 && sy >= 0 && sx < kSize && sy < kSize && mx >= 0 && my >= 0 && mx < kMaskWidth &&
                              my < kSize;
                // A row's bytes run left to right, each from its high bit:
                // the word's low byte first.
                unsigned row = inside ? maskRows[static_cast<std::size_t>(my)] : 0u;
                // Mask row 0 is 0xB36D, so columns 0 to 7 come from 6D (0110 1101) and columns 8
                // to 15 from B3. Column 0 is therefore clear and column 1 set.
                unsigned byte = mx < 8 ? (row & 0xFFu) : (row >> 8);
                bool set = inside && (byte >> (7 - mx % 8) & 1u);
                EXPECT_EQ(dst.At(x, y), set ? src.At(sx, sy) : RGB(40, 40, 40))
                    << "at " << x << "," << y << " from " << c.xSrc << "," << c.ySrc;
            }
    }
    DeleteObject(mask);
}

}  // namespace

// ---- bitmap files ----
namespace {

// Assembles a bitmap file in memory from a 14-byte file header, a 40-byte info header and the
// pixels. The pixel bytes are appended as given, so the caller must already have ordered the rows
// and padded them to 4 bytes.
std::string BmpFile(int w, int h, int bpp, const std::vector<std::uint8_t>& pixels) {
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = 40;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(bpp);
    // Stored low byte first, this becomes the letters "BM" at the start of the file, whose first
    // letter a later test overwrites.
    fh.bfType = 0x4D42;
    fh.bfOffBits = 14 + 40;
    fh.bfSize = static_cast<DWORD>(fh.bfOffBits + pixels.size());
    std::string out(reinterpret_cast<const char*>(&fh), 14);
    out.append(reinterpret_cast<const char*>(&ih), 40);
    out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return out;
}

TEST(GdiBitmapFile, LoadsBitmapFilesAndRefusesBadOnes) {
    zelktest::TempDir dir;
    // 2x2, 24 bits, bottom-up: bottom row red, green; top row blue, white.
    std::vector<std::uint8_t> px = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // The file is 14 + 40 + 16 = 70 bytes: two rows of 6 pixel bytes, each padded to 8.
    std::string good = BmpFile(2, 2, 24, px);
    ASSERT_TRUE(zelktest::WriteFile(dir / "good.bmp", good));
    // Both ways of loading must show the same pixels; they differ only in whether the bitmap
    // exposes its memory through bmBits.
    for (UINT flags : {LR_LOADFROMFILE, LR_LOADFROMFILE | LR_CREATEDIBSECTION}) {
        auto b = static_cast<HBITMAP>(LoadImage(nullptr, (dir / "good.bmp").c_str(), IMAGE_BITMAP, 0, 0, flags));
        ASSERT_NE(b, nullptr) << flags;
        BITMAP bm{};
        GetObject(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 2);
        EXPECT_EQ(bm.bmHeight, 2);
        EXPECT_EQ(bm.bmBits != nullptr, (flags & LR_CREATEDIBSECTION) != 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
    }
    // A nonzero size asks LoadImage to stretch the picture, where the zeros above kept the 2x2
    // size of the file.
    auto scaled =
        static_cast<HBITMAP>(LoadImage(nullptr, (dir / "good.bmp").c_str(), IMAGE_BITMAP, 4, 6, LR_LOADFROMFILE));
    ASSERT_NE(scaled, nullptr);
    BITMAP bm{};
    GetObject(scaled, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 6);
    DeleteObject(scaled);
    // Truncated pixels, a wrong magic, a missing file, resource names.
    ASSERT_TRUE(zelktest::WriteFile(dir / "short.bmp", good.substr(0, good.size() - 3)));
    std::string magic = good;
    magic[0] = 'X';
    ASSERT_TRUE(zelktest::WriteFile(dir / "magic.bmp", magic));
    // 20 bytes hold the whole file header but only the first 6 bytes of the info header.
    ASSERT_TRUE(zelktest::WriteFile(dir / "tiny.bmp", good.substr(0, 20)));
    for (const char* name : {"short.bmp", "magic.bmp", "tiny.bmp", "missing.bmp"})
        EXPECT_EQ(LoadImage(nullptr, (dir / name).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << name;
    EXPECT_EQ(LoadImage(nullptr, (dir / "good.bmp").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    // Without LR_LOADFROMFILE, a small number cast to a pointer is a resource identifier and not a
    // path, and this one must not resolve.
    EXPECT_EQ(LoadImage(nullptr, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(608)), IMAGE_BITMAP, 0, 0, 0),
              nullptr);
}

}  // namespace
