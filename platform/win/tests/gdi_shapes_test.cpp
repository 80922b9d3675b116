// Lines and shapes: pixel coverage rules, pen styles, fills, 3D edges,
// icons, DrawState and system colours.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using gditest::Canvas;

namespace {

// A Canvas made without a colour starts out in kWhite, so pixels that differ from it count as
// drawn; the default pen draws in kBlack.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// The right and bottom edges are exclusive: the box from (2,3) to (12,9) covers x 2 to 11 and y 3
// to 8, so its last outline pixel is (11,8).
TEST(GdiShapes, RectangleCoversLeftTopButNotRightBottom) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), red);
    ASSERT_TRUE(Rectangle(c.dc(), 2, 3, 12, 9));
    RECT ink = c.Ink(kWhite);
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.right, 12);
    EXPECT_EQ(ink.bottom, 9);
    EXPECT_EQ(c.At(2, 3), kBlack) << "outline";
    EXPECT_EQ(c.At(11, 8), kBlack);
    EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0)) << "inside";
    // The box is 10 by 6 pixels, and the one-pixel outline takes one from each side, which leaves
    // 8 by 4 for the brush.
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 8 * 4);
    // Without a pen the filled area is one pixel smaller.
    c.Fill(kWhite);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 2, 3, 12, 9);
    // The 10 by 6 box loses one column and one row, so 9 by 5 pixels are filled.
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 9 * 5);
    // The brush has to leave the DC before it is deleted, as DeleteObject refuses an object that
    // is still selected.
    SelectObject(c.dc(), old);
    DeleteObject(red);
}

TEST(GdiShapes, FillFrameAndSystemColourBrushes) {
    Canvas c(20, 20);
    RECT r{1, 1, 11, 6};
    // A system colour index plus one may stand in for a brush handle; the one added keeps index 0
    // from looking like a null handle. The rectangle is 10 by 5, hence the 50 pixels below.
    FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.Count(GetSysColor(COLOR_HIGHLIGHT)), 50);
    c.Fill(kWhite);
    FrameRect(c.dc(), &r, GetSysColorBrush(COLOR_BTNSHADOW));
    // Two full rows of 10, and two columns of 3 because the rows already hold the corners of the
    // 5-pixel height.
    EXPECT_EQ(c.Count(GetSysColor(COLOR_BTNSHADOW)), 2 * 10 + 2 * 3);
    EXPECT_EQ(c.At(10, 5), GetSysColor(COLOR_BTNSHADOW)) << "one pixel inside the right and bottom";
    EXPECT_EQ(c.At(11, 5), kWhite);
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE))) << "harmless on stock brushes";
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
}

// Each style draws from x = 0 to x = 30 and its pen-coloured pixels are counted. LineTo leaves out
// the end point, so a solid line gives 30 and not 31; the dotted one inks half of them and the
// dashed one leaves 6 as gaps.
TEST(GdiShapes, PenStyles) {
    struct Case {
        int style;
        int on;
    } cases[] = {{PS_SOLID, 30}, {PS_DOT, 15}, {PS_DASH, 24}, {PS_NULL, 0}};
    for (const Case& k : cases) {
        Canvas c(40, 3);
        SetBkMode(c.dc(), TRANSPARENT);
        HPEN pen = CreatePen(k.style, 1, RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 0, 1, nullptr);
        LineTo(c.dc(), 30, 1);
        EXPECT_EQ(c.Count(RGB(0, 0, 255)), k.on) << k.style;
        SelectObject(c.dc(), old);
        DeleteObject(pen);
    }
    // Gaps take the background colour when it is opaque.
    Canvas c(40, 3);
    SetBkColor(c.dc(), RGB(0, 255, 0));
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(c.dc(), dot);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 30, 1);
    // The 30 pixels of the line less the 15 the dots take: each gap pixel is painted, none is left
    // white.
    EXPECT_EQ(c.Count(RGB(0, 255, 0)), 15);
    SelectObject(c.dc(), old);
    DeleteObject(dot);
}

TEST(GdiShapes, WidePensAndPolylines) {
    Canvas c(40, 40);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), pen);
    POINT tick[3] = {{5, 5}, {10, 10}, {15, 5}};
    ASSERT_TRUE(Polyline(c.dc(), tick, 3));
    RECT ink = c.Ink(kWhite);
    // The bounds are inequalities because a wide pen spreads past the points by an amount that is
    // not pinned down here.
    EXPECT_LE(ink.left, 5);
    EXPECT_GE(ink.right, 15);
    EXPECT_GE(ink.bottom, 11);
    // Two pixels thick along a horizontal line.
    c.Fill(kWhite);
    MoveToEx(c.dc(), 5, 20, nullptr);
    LineTo(c.dc(), 30, 20);
    int rows = 0;
    // Looks down one column around y = 20 and counts the red rows, so the test fixes the thickness
    // but not which side of the line the second row falls on.
    for (int y = 15; y < 25; ++y) rows += c.At(15, y) == RGB(255, 0, 0);
    EXPECT_EQ(rows, 2);
    SelectObject(c.dc(), old);
    DeleteObject(pen);
    // PolylineTo moves the current position.
    POINT pts[2] = {{3, 3}, {7, 9}};
    // Starts from (30,20), where LineTo left the position, and must leave it at the last point
    // given, (7,9).
    PolylineTo(c.dc(), pts, 2);
    POINT cur{};
    GetCurrentPositionEx(c.dc(), &cur);
    EXPECT_EQ(cur.x, 7);
    EXPECT_EQ(cur.y, 9);
}

TEST(GdiShapes, EllipseIsSymmetricAndInsideItsBox) {
    Canvas c(30, 30);
    // Stock objects are never deleted by the test, so they can stay selected and the old brush
    // need not be put back.
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Ellipse(c.dc(), 3, 5, 23, 17));
    RECT ink = c.Ink(kWhite);
    EXPECT_EQ(ink.left, 3);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.right, 23);
    EXPECT_EQ(ink.bottom, 17);
    for (int y = 5; y < 17; ++y)
        for (int x = 3; x < 23; ++x) {
            // A mirrored pixel is at left + right - 1 - x, here 3 + 23 - 1 = 25, and likewise 5 +
            // 17 - 1 = 21 for y. The 1 is there because the right and bottom edges are exclusive.
            ASSERT_EQ(c.At(x, y), c.At(25 - x, y)) << "left-right at " << x << "," << y;
            ASSERT_EQ(c.At(x, y), c.At(x, 21 - y)) << "top-bottom at " << x << "," << y;
        }
    EXPECT_EQ(c.At(3, 5), kWhite) << "corners stay";
}

TEST(GdiShapes, PolygonFillModes) {
    // A pentagram: ALTERNATE leaves the centre empty, WINDING fills it.
    POINT star[5] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(40, 40);
        SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc(), mode);
        ASSERT_TRUE(Polygon(c.dc(), star, 5));
        // The outline goes round the centre twice: an even count is outside for ALTERNATE, while
        // any count but zero is inside for WINDING. The point (20,6) below lies in the top tip,
        // which is enclosed once and so filled in both modes.
        EXPECT_EQ(c.At(20, 20) == kBlack, mode == WINDING) << mode;
        EXPECT_EQ(c.At(20, 6), kBlack);
    }
    // Two squares in one call.
    Canvas c(20, 10);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    POINT pts[8] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {10, 0}, {14, 0}, {14, 4}, {10, 4}};
    // Splits the eight points into two closed figures of four. Each covers 4 by 4 pixels, right
    // and bottom edges left out, which makes 32 together.
    INT counts[2] = {4, 4};
    ASSERT_TRUE(PolyPolygon(c.dc(), pts, counts, 2));
    EXPECT_EQ(c.Count(kBlack), 32);
}

TEST(GdiShapes, ChordRunsCounterClockwise) {
    // From the bottom of the box to its top, counter-clockwise: the right half.
    Canvas c(40, 40);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    // The last four numbers are two points that give the directions from the centre where the arc
    // starts and ends. Starting at the bottom (20,40) and ending at the top (20,0) runs through
    // the right side; swapping them below gives the left half.
    ASSERT_TRUE(Chord(c.dc(), 0, 0, 40, 40, 20, 40, 20, 0));
    EXPECT_EQ(c.At(30, 20), kBlack);
    EXPECT_EQ(c.At(8, 20), kWhite);
    c.Fill(kWhite);
    ASSERT_TRUE(Chord(c.dc(), 0, 0, 40, 40, 20, 0, 20, 40));
    EXPECT_EQ(c.At(8, 20), kBlack);
    EXPECT_EQ(c.At(30, 20), kWhite);
    c.Fill(kWhite);
    ASSERT_TRUE(Pie(c.dc(), 0, 0, 40, 40, 40, 20, 20, 0));  // top-right quarter
    EXPECT_EQ(c.At(28, 12), kBlack);
    EXPECT_EQ(c.At(12, 28), kWhite);
    c.Fill(kWhite);
    // The null pen selected above would leave the arc invisible, since an arc is nothing but its
    // outline. The black brush stays selected, which is what makes the white pixel at (28,12)
    // telling.
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    ASSERT_TRUE(Arc(c.dc(), 0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_EQ(c.At(28, 12), kWhite) << "an arc is not filled";
    EXPECT_GT(c.Count(kBlack), 20);
    ASSERT_TRUE(RoundRect(c.dc(), 1, 1, 30, 30, 10, 10));
}

TEST(GdiShapes, PixelsAndCoordinates) {
    Canvas c(10, 10);
    EXPECT_EQ(SetPixel(c.dc(), 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc(), 3, 4), RGB(1, 2, 3));
    // Column 10 is the first one outside a canvas 10 wide; reading or setting a pixel outside
    // gives CLR_INVALID.
    EXPECT_EQ(GetPixel(c.dc(), 10, 4), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc(), -1, 4, RGB(1, 2, 3)), CLR_INVALID);
    POINT old{};
    SetViewportOrgEx(c.dc(), 5, 5, &old);
    SetWindowOrgEx(c.dc(), 1, 0, nullptr);
    // A device coordinate is the logical one minus the window origin plus the viewport origin: x
    // is 1 - 1 + 5 = 5 and y is 0 - 0 + 5 = 5. The point (3,3) below becomes (7,8) in the same
    // way.
    SetPixelV(c.dc(), 1, 0, RGB(9, 9, 9));
    EXPECT_EQ(c.At(5, 5), RGB(9, 9, 9));
    POINT p{3, 3};
    LPtoDP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    DPtoLP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, 3);
    OffsetViewportOrgEx(c.dc(), -5, -5, nullptr);
    POINT vp{};
    GetViewportOrgEx(c.dc(), &vp);
    EXPECT_EQ(vp.x, 0);
    // Scaled mapping: two logical units per pixel.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    // The mapping mode is set before the extents, because MM_TEXT ignores them, and the window
    // origin of (1,0) from above has to be cleared or the square would be shifted.
    SetWindowOrgEx(c.dc(), 0, 0, nullptr);
    SetWindowExtEx(c.dc(), 2, 2, nullptr);
    SetViewportExtEx(c.dc(), 1, 1, nullptr);
    RECT r{0, 0, 4, 4};
    FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Four logical units at two per pixel make a square of 2 by 2 pixels. The pixels set earlier
    // are nearly black but not equal to kBlack, so they do not count.
    EXPECT_EQ(c.Count(kBlack), 4);
    EXPECT_EQ(GetNearestColor(c.dc(), RGB(12, 34, 56)), RGB(12, 34, 56));
}

TEST(GdiShapes, DrawEdgeUsesTheThreeDColours) {
    Canvas c(20, 20);
    RECT r{2, 2, 12, 12};
    // The edge is two rings, each one pixel wide: rows 2 and 11 are the outer one, rows 3 and 10
    // the inner. BF_MIDDLE fills what they enclose, and BF_ADJUST shrinks r to it, two pixels in
    // from each side.
    ASSERT_TRUE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE));
    EXPECT_EQ(c.At(5, 2), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.At(5, 11), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(5, 3), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(c.At(5, 10), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(6, 6), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 10);
    c.Fill(kWhite);
    RECT s{2, 2, 12, 12};
    // Sunken puts the dark colours on the left and top and the light ones on the right and bottom.
    // Without BF_MIDDLE the inside keeps its white.
    DrawEdge(c.dc(), &s, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(c.At(2, 5), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(11, 5), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(c.At(3, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(10, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.At(6, 6), kWhite);
}

// Makes a small icon whose halves behave differently when drawn. The caller owns it and must call
// DestroyIcon.
HICON MakeIcon() {
    // 4x4: mask keeps the right half; colour paints the left half red.
    const WORD maskRows[4] = {0x0030, 0x0030, 0x0030, 0x0030};
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskRows);
    std::uint32_t color[16];
    // Bitmap pixels hold red in the third byte, unlike a COLORREF, which holds it in the lowest.
    // The right half must be zero so that combining it with the kept screen changes nothing.
    for (int i = 0; i < 16; ++i) color[i] = (i % 4) < 2 ? 0x00FF0000u : 0u;
    HBITMAP col = CreateBitmap(4, 4, 1, 32, color);
    ICONINFO ii{TRUE, 0, 0, mask, col};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they are still ours to delete.
    DeleteObject(mask);
    DeleteObject(col);
    return icon;
}

TEST(GdiIcons, DrawIconKeepsTheScreenWhereTheMaskSaysSo) {
    Canvas c(10, 10, RGB(0, 0, 255));
    HICON icon = MakeIcon();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(DrawIcon(c.dc(), 2, 2, icon));
    EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 5), RGB(255, 0, 0));
    EXPECT_EQ(c.At(4, 2), RGB(0, 0, 255));
    EXPECT_EQ(c.At(6, 2), RGB(0, 0, 255));
    // Stretching 4 columns to 8 makes each two wide: the two red ones cover x 0 to 3.
    ASSERT_TRUE(DrawIconEx(c.dc(), 0, 6, icon, 8, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.At(3, 6), RGB(255, 0, 0)) << "stretched to 8 wide";
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    EXPECT_TRUE(ii.fIcon);
    // An icon reports its centre as the hotspot, 4 / 2 = 2, whatever MakeIcon put there.
    EXPECT_EQ(ii.xHotspot, 2u);
    BITMAP bm{};
    GetObject(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    // GetIconInfo hands out new bitmaps that the caller has to delete.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app, LoadIcon(nullptr, IDI_APPLICATION));
    EXPECT_TRUE(DrawIcon(c.dc(), 0, 0, app));
    // Stock icons are shared: each load gives the same handle, and DestroyIcon reports success but
    // leaves the icon usable, unlike the made one above.
    EXPECT_TRUE(DestroyIcon(app));
    EXPECT_TRUE(DrawIcon(c.dc(), 0, 0, app)) << "stock icons survive";
    EXPECT_EQ(LoadIcon(nullptr, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(12))), nullptr);
}

TEST(GdiIcons, DrawStateNormalDisabledAndMono) {
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);  // black square
    Canvas c(10, 10);
    ASSERT_TRUE(DrawState(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, 1, 1, 0, 0, DST_BITMAP));
    EXPECT_EQ(c.Count(kBlack), 16);
    c.Fill(kWhite);
    ASSERT_TRUE(
        DrawState(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, 1, 1, 0, 0, DST_BITMAP | DSS_DISABLED));
    // The disabled look is a highlight copy one pixel down and right with the shadow copy over it.
    // All 16 shadow pixels survive, so the shadow has to be drawn last.
    EXPECT_EQ(c.Count(GetSysColor(COLOR_3DSHADOW)), 16);
    EXPECT_EQ(c.Count(GetSysColor(COLOR_3DHILIGHT)), 100 - 16) << "highlight is white here";
    EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_3DHILIGHT));
    // On white the highlight cannot be told from the background, so the same drawing is repeated
    // on black, where (5,5) can only come from the offset copy.
    c.Fill(RGB(0, 0, 0));
    ASSERT_TRUE(
        DrawState(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, 1, 1, 0, 0, DST_BITMAP | DSS_DISABLED));
    EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_3DHILIGHT)) << "offset highlight";
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_3DSHADOW));
    c.Fill(kWhite);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // DSS_MONO paints the image's black pixels with the brush passed in, here all 16 of them.
    ASSERT_TRUE(DrawState(c.dc(), green, nullptr, reinterpret_cast<LPARAM>(bmp), 0, 1, 1, 0, 0, DST_BITMAP | DSS_MONO));
    EXPECT_EQ(c.Count(RGB(0, 255, 0)), 16);
    c.Fill(kWhite);
    // A length of 0 means the text runs to its terminating null. The number of pixels depends on
    // the font, so only a lower bound is checked.
    ASSERT_TRUE(
        DrawState(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>("Ok"), 0, 0, 0, 0, 0, DST_TEXT | DSS_DISABLED));
    EXPECT_GT(c.Count(GetSysColor(COLOR_3DSHADOW)), 5);
    DeleteObject(green);
    DeleteObject(bmp);
}

}  // namespace

namespace {

TEST(GdiShapes, HugeCoordinatesDrawOnlyWhatCanBeSeen) {
    Canvas c(20, 20);
    // Even the full width of 2,000,000,000 still fits a 32-bit int, but products of such numbers
    // do not, and visiting every pixel would take far too long.
    const int big = 1000000000;
    RECT huge{-big, -big, big, big};
    EXPECT_EQ(FillRect(c.dc(), &huge, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), 1);
    EXPECT_EQ(c.Count(RGB(128, 128, 128)), 400);
    MoveToEx(c.dc(), -big, 10, nullptr);
    EXPECT_TRUE(LineTo(c.dc(), big, 10));
    EXPECT_EQ(c.At(5, 10), RGB(0, 0, 0));
    MoveToEx(c.dc(), -big, -big, nullptr);
    EXPECT_TRUE(LineTo(c.dc(), big, big));
    EXPECT_EQ(c.At(7, 7), RGB(0, 0, 0)) << "the diagonal crosses the canvas";
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Ellipse(c.dc(), -big, -big, big, big));
    EXPECT_EQ(c.At(10, 10), RGB(0, 0, 0));
    POINT tri[3] = {{-big, -big}, {big, -big}, {0, big}};
    EXPECT_TRUE(Polygon(c.dc(), tri, 3));
    EXPECT_TRUE(Chord(c.dc(), -big, -big, big, big, big, 0, -big, 0));
    SetBkColor(c.dc(), RGB(0, 0, 255));
    // With no characters to draw, ETO_OPAQUE still fills the rectangle with the background colour,
    // covering all the shapes drawn before.
    EXPECT_TRUE(ExtTextOut(c.dc(), 0, 0, ETO_OPAQUE, &huge, "", 0, nullptr));
    EXPECT_EQ(c.Count(RGB(0, 0, 255)), 400);
    Canvas src(4, 4, RGB(0, 255, 0));
    // The canvas lies near the middle of the stretched image. The source is one plain colour, so
    // the result does not depend on which of its pixels is picked.
    EXPECT_TRUE(StretchBlt(c.dc(), -big / 2, -big / 2, big, big, src.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    HRGN r = CreateEllipticRgn(-big, -big, big, big);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    DeleteObject(r);
    // Unlike the calls above, an icon of this size is refused and not clipped.
    EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, LoadIcon(nullptr, IDI_APPLICATION), big, big, 0, nullptr, DI_NORMAL));
}

}  // namespace

namespace {

// Draws 2 by 2 pixels at (1,1) from whatever origin DrawState has set, ignoring the data and size
// it is handed.
BOOL DrawBlackSquare(HDC dc, LPARAM, WPARAM, int, int) {
    RECT r{1, 1, 3, 3};
    return FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

TEST(GdiIcons, DrawStateRunsTheCallerDrawing) {
    Canvas c(10, 10);
    // The square's own (1,1) moved by (4,4) lands on (5,5). The move is made through the DC's
    // origin, which must be put back afterwards or later drawing would be shifted too.
    ASSERT_TRUE(DrawState(c.dc(), nullptr, DrawBlackSquare, 0, 0, 4, 4, 5, 5, DST_COMPLEX));
    EXPECT_EQ(c.Count(kBlack), 4);
    EXPECT_EQ(c.At(5, 5), kBlack) << "offset to (4,4)";
    POINT org{};
    GetViewportOrgEx(c.dc(), &org);
    EXPECT_EQ(org.x, 0) << "origin restored";
    c.Fill(kWhite);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The callback still draws in black; DSS_MONO turns those four pixels into the brush's red at
    // the same place.
    ASSERT_TRUE(DrawState(c.dc(), red, DrawBlackSquare, 0, 0, 4, 4, 5, 5, DST_COMPLEX | DSS_MONO));
    EXPECT_EQ(c.Count(RGB(255, 0, 0)), 4);
    EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0));
    DeleteObject(red);
}

}  // namespace
