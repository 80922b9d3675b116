// Regions and clipping: combination tables, clip operations, and DCs over a
// window surface that never draw outside their visible region.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Bridge.h"
#include "GdiInternal.h"
#include "gdi_fixture.h"

using gditest::Canvas;

namespace {

// ---- regions ----
struct CombineCase {
    const char* name;
    RECT a, b;
    int mode;
    int kind;
    RECT box;
    int area;
};

int Area(HRGN r, RECT box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) n += PtInRegion(r, x, y) ? 1 : 0;
    return n;
}

TEST(GdiRegion, CombineTable) {
    const CombineCase cases[] = {
        {"and overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 25},
        {"and apart", {0, 0, 10, 10}, {20, 20, 30, 30}, RGN_AND, NULLREGION, {0, 0, 0, 0}, 0},
        {"or overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 175},
        {"or adjacent merges", {0, 0, 10, 10}, {10, 0, 20, 10}, RGN_OR, SIMPLEREGION, {0, 0, 20, 10}, 200},
        {"or stacked merges", {0, 0, 10, 10}, {0, 10, 10, 20}, RGN_OR, SIMPLEREGION, {0, 0, 10, 20}, 200},
        {"xor overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 150},
        {"xor same", {0, 0, 10, 10}, {0, 0, 10, 10}, RGN_XOR, NULLREGION, {0, 0, 0, 0}, 0},
        {"diff hole", {0, 0, 10, 10}, {3, 3, 7, 7}, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 84},
        {"diff side", {0, 0, 10, 10}, {5, -5, 20, 20}, RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}, 50},
        {"diff all", {0, 0, 10, 10}, {-1, -1, 11, 11}, RGN_DIFF, NULLREGION, {0, 0, 0, 0}, 0},
        {"copy", {2, 3, 4, 5}, {0, 0, 1, 1}, RGN_COPY, SIMPLEREGION, {2, 3, 4, 5}, 4},
    };
    for (const CombineCase& k : cases) {
        HRGN a = CreateRectRgnIndirect(&k.a), b = CreateRectRgnIndirect(&k.b), d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind) << k.name;
        RECT box{};
        EXPECT_EQ(GetRgnBox(d, &box), k.kind) << k.name;
        EXPECT_EQ(box.left, k.box.left) << k.name;
        EXPECT_EQ(box.top, k.box.top) << k.name;
        EXPECT_EQ(box.right, k.box.right) << k.name;
        EXPECT_EQ(box.bottom, k.box.bottom) << k.name;
        EXPECT_EQ(Area(d, RECT{-5, -5, 25, 25}), k.area) << k.name;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
    }
}

TEST(GdiRegion, CombiningIntoAnOperandAndQueries) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 15, 10);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(a, 14, 9));
    EXPECT_FALSE(PtInRegion(a, 15, 9)) << "right edge excluded";
    RECT in{14, 9, 30, 30}, out{15, 0, 30, 30};
    EXPECT_TRUE(RectInRegion(a, &in));
    EXPECT_FALSE(RectInRegion(a, &out));
    EXPECT_EQ(OffsetRgn(a, 100, 50), SIMPLEREGION);
    RECT box{};
    GetRgnBox(a, &box);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.bottom, 60);
    HRGN c = CreateRectRgn(100, 50, 115, 60);
    EXPECT_TRUE(EqualRgn(a, c));
    SetRectRgn(c, 0, 0, 1, 1);
    EXPECT_FALSE(EqualRgn(a, c));
    // Bad handles and modes are errors, not crashes.
    EXPECT_EQ(CombineRgn(nullptr, a, c, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(a, a, c, 99), ERROR);
    EXPECT_EQ(CombineRgn(a, a, reinterpret_cast<HRGN>(&box), RGN_OR), ERROR);
    EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(c);
}

// Cutting a region in place by rectangles, as a paint that keeps many small
// areas from later drawing does, leaves exactly the region that combining
// the rectangles one by one makes: the same bands, kind and box.
TEST(GdiRegion, CuttingInPlaceMatchesCombining) {
    using gdi::Region;
    struct Start {
        const char* name;
        Region region;
    };
    const Start starts[] = {
        {"one rectangle", Region::FromRect(0, 0, 120, 90)},
        {"two apart", Region::Combine(Region::FromRect(0, 0, 50, 40), Region::FromRect(60, 50, 120, 90), RGN_OR)},
        {"a ring", Region::Combine(Region::FromRect(0, 0, 120, 90), Region::FromRect(30, 20, 90, 70), RGN_DIFF)},
        {"empty", Region{}},
    };
    unsigned seed = 2024;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range)) - 10;
    };
    for (const Start& start : starts) {
        Region cut = start.region, combined = start.region;
        for (int step = 0; step < 400; ++step) {
            int l = next(140), t = next(110);
            RECT r{l, t, l + 1 + next(40) + 10, t + 1 + next(30) + 10};
            // Now and then an empty rectangle, and every so often a cut to a window.
            if (step % 37 == 5) r.right = r.left;
            bool keep = step % 50 == 49;
            if (keep) {
                r = RECT{next(30) + 10, next(30) + 10, 100 + next(30), 80 + next(20)};
                cut.Intersect(r);
            } else {
                cut.Subtract(r);
            }
            combined = Region::Combine(combined, Region::FromRect(r), keep ? RGN_AND : RGN_DIFF);
            ASSERT_TRUE(cut == combined) << start.name << ", step " << step;
            ASSERT_EQ(cut.Kind(), combined.Kind()) << start.name << ", step " << step;
        }
    }
}

// A rectangle's one-pixel frame made directly is the region that taking its
// inside out of it makes, down to rectangles too small to have an inside.
TEST(GdiRegion, FramesMatchCombining) {
    using gdi::Region;
    const RECT rects[] = {{0, 0, 40, 30}, {5, 7, 8, 10}, {-9, -4, 2, 3}, {2, 2, 2, 9}, {10, 10, 4, 4}};
    for (const RECT& r : rects) {
        const RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom)};
        Region combined = Region::Combine(Region::FromRect(n),
                                          Region::FromRect(n.left + 1, n.top + 1, n.right - 1, n.bottom - 1), RGN_DIFF);
        Region frame = Region::FrameOf(r);
        EXPECT_TRUE(frame == combined) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(frame.Kind(), combined.Kind()) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// A frame one or two pixels across has no inside: its edges cover the whole
// rectangle, a single pixel included.
TEST(GdiRegion, ThinFramesCoverTheirWholeRectangle) {
    using gdi::Region;
    const RECT rects[] = {{5, 7, 7, 30}, {5, 7, 30, 9}, {5, 7, 6, 30}, {5, 7, 30, 8}, {3, 3, 4, 4}};
    for (const RECT& r : rects) {
        Region frame = Region::FrameOf(r);
        EXPECT_TRUE(frame == Region::FromRect(r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    Canvas c(40, 40);
    HBRUSH brush = CreateSolidBrush(RGB(0xC0, 0x20, 0x30));
    const RECT column{10, 5, 11, 25};
    FrameRect(c.dc(), &column, brush);
    DeleteObject(brush);
    EXPECT_EQ(c.Count(RGB(0xC0, 0x20, 0x30)), 20);
}

// Frames and rectangles filled through a clip with holes, by rows and
// columns of their own, paint what filling their regions paints.
TEST(GdiClip, FramesAndFillsThroughHolesMatchTheirRegions) {
    const RECT rects[] = {{4, 4, 60, 40}, {10, 50, 13, 53}, {70, 5, 72, 60}, {20, 30, 110, 31}, {90, 70, 118, 118}};
    Canvas direct(120, 120), byRegion(120, 120);
    for (Canvas* c : {&direct, &byRegion})
        for (int i = 0; i < 50; ++i) {
            int x = (i * 37) % 115, y = (i * 23) % 115;
            ExcludeClipRect(c->dc(), x, y, x + 1 + i % 5, y + 1 + i % 3);
        }
    HBRUSH frame = CreateSolidBrush(RGB(0xC0, 0x20, 0x30)), fill = CreateSolidBrush(RGB(0x10, 0x80, 0x40));
    for (const RECT& r : rects) {
        // Thin rectangles have no inside: a region would turn it round.
        RECT inside{r.left + 2, r.top + 2, std::max(r.left + 2, r.right - 2), std::max(r.top + 2, r.bottom - 2)};
        FillRect(direct.dc(), &inside, fill);
        FrameRect(direct.dc(), &r, frame);
        HRGN in = CreateRectRgnIndirect(&inside);
        FillRgn(byRegion.dc(), in, fill);
        HRGN outer = CreateRectRgnIndirect(&r);
        // A frame one or two pixels across covers its whole rectangle.
        const bool thin = r.right - r.left < 3 || r.bottom - r.top < 3;
        HRGN hole = thin ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgn(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        CombineRgn(outer, outer, hole, RGN_DIFF);
        FillRgn(byRegion.dc(), outer, frame);
        for (HRGN g : {in, outer, hole}) DeleteObject(g);
    }
    DeleteObject(frame);
    DeleteObject(fill);
    EXPECT_EQ(direct.Snapshot(), byRegion.Snapshot());
    EXPECT_GT(direct.Count(RGB(0xC0, 0x20, 0x30)), 0);
}

// Blits through a clip with holes, plain, with a raster operation and with
// a mask, land where the clip lets them through and nowhere else, as the
// same blits without a clip paint there.
TEST(GdiClip, BlitsThroughHolesMatchTheUnclippedBlits) {
    Canvas src(24, 16, RGB(0x30, 0x90, 0xE0));
    for (int i = 0; i < 24; ++i) SetPixel(src.dc(), i, (i * 5) % 16, RGB(0xF0, 0x10, 0x40));
    std::vector<WORD> maskRows(16);
    for (int y = 0; y < 16; ++y) maskRows[static_cast<std::size_t>(y)] = static_cast<WORD>(0xA5C3u >> (y % 4));
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskRows.data());
    auto blit = [&](HDC dc) {
        BitBlt(dc, 3, 4, 24, 16, src.dc(), 0, 0, SRCCOPY);
        BitBlt(dc, 30, 10, 24, 16, src.dc(), 0, 0, SRCINVERT);
        MaskBlt(dc, 60, 20, 16, 16, src.dc(), 2, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
    };
    Canvas clipped(100, 50, RGB(0x80, 0x80, 0x80)), whole(100, 50, RGB(0x80, 0x80, 0x80));
    for (int i = 0; i < 40; ++i) {
        int x = (i * 29) % 95, y = (i * 11) % 45;
        ExcludeClipRect(clipped.dc(), x, y, x + 1 + i % 4, y + 1 + i % 3);
    }
    blit(clipped.dc());
    blit(whole.dc());
    DeleteObject(mask);
    int differing = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            COLORREF want = PtVisible(clipped.dc(), x, y) ? whole.At(x, y) : RGB(0x80, 0x80, 0x80);
            differing += clipped.At(x, y) != want;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_LT(whole.Count(RGB(0x80, 0x80, 0x80)), 100 * 50 - 24 * 16);
}

// Excluding hundreds of small areas between drawing calls paints what one
// clip region made beforehand paints: from no clip, and from a clip set
// before the first drawing (the clip region is then the DC's whole clip and
// kept once), or after it (kept once from then on when it lies inside what
// shows; a region reaching past the canvas is not), with clipped labels
// drawn between the cuts.
TEST(GdiClip, ManyExclusionsBetweenDrawingMatchOneRegion) {
    enum Start { kNoClip, kClipFirst, kClipAfterDrawing, kWideClipAfterDrawing };
    for (Start start : {kNoClip, kClipFirst, kClipAfterDrawing, kWideClipAfterDrawing}) {
        SCOPED_TRACE(start);
        Canvas byOne(200, 120), byRegion(200, 120);
        RECT corner{0, 0, 3, 3};
        if (start == kClipFirst) IntersectClipRect(byOne.dc(), 0, 0, 200, 120);
        if (start == kClipAfterDrawing || start == kWideClipAfterDrawing) {
            for (HDC dc : {byOne.dc(), byRegion.dc()})
                FillRect(dc, &corner, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (start == kWideClipAfterDrawing) {
                HRGN wide = CreateRectRgn(-40, -30, 260, 170);
                SelectClipRgn(byOne.dc(), wide);
                DeleteObject(wide);
                FillRect(byOne.dc(), &corner, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            }
            IntersectClipRect(byOne.dc(), -10, -10, 230, 150);
        }
        HRGN holes = CreateRectRgn(0, 0, 200, 120);
        HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        for (int i = 0; i < 300; ++i) {
            int x = (i * 37) % 190, y = (i * 53) % 110;
            RECT box{x, y, x + 9, y + 7};
            // Drawing between the cuts, so that each cut works on a clip in use.
            RECT dot{x + 2, y + 2, x + 4, y + 4};
            for (HDC dc : {byOne.dc(), byRegion.dc()}) {
                FillRect(dc, &dot, black);
                if (i % 10 == 0) ExtTextOutA(dc, x, y, ETO_CLIPPED, &box, "Wg", 2, nullptr);
            }
            ExcludeClipRect(byOne.dc(), box.left, box.top, box.right, box.bottom);
            HRGN hole = CreateRectRgnIndirect(&box);
            CombineRgn(holes, holes, hole, RGN_DIFF);
            DeleteObject(hole);
            SelectClipRgn(byRegion.dc(), holes);
        }
        RECT all{0, 0, 200, 120};
        HBRUSH grey = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        FillRect(byOne.dc(), &all, grey);
        FillRect(byRegion.dc(), &all, grey);
        EXPECT_EQ(byOne.Snapshot(), byRegion.Snapshot());
        // What is drawn through stays on the canvas.
        RECT oneBox{}, regionBox{};
        EXPECT_EQ(GetClipBox(byOne.dc(), &oneBox), GetClipBox(byRegion.dc(), &regionBox));
        EXPECT_EQ(std::vector<LONG>({oneBox.left, oneBox.top, oneBox.right, oneBox.bottom}),
                  std::vector<LONG>({regionBox.left, regionBox.top, regionBox.right, regionBox.bottom}));
        HRGN kept = CreateRectRgn(0, 0, 0, 0);
        ASSERT_EQ(GetClipRgn(byOne.dc(), kept), 1);
        // The wide region keeps what lies past the canvas.
        if (start == kWideClipAfterDrawing) CombineRgn(kept, kept, holes, RGN_AND);
        EXPECT_TRUE(EqualRgn(kept, holes));
        DeleteObject(kept);
        DeleteObject(holes);
    }
}

TEST(GdiRegion, ShapedRegions) {
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    RECT box{};
    GetRgnBox(e, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 1, 1));
    EXPECT_FALSE(PtInRegion(t, 8, 8));
    DeleteObject(e);
    DeleteObject(t);
}

// ---- clipping on a DC ----
struct ClipCase {
    const char* name;
    std::function<int(HDC)> clip;
    int kind;
    RECT box;
    int painted;  // pixels a full-canvas fill paints
};

TEST(GdiClip, ClipOperationsTable) {
    const ClipCase cases[] = {
        {"none", [](HDC) { return SIMPLEREGION; }, SIMPLEREGION, {0, 0, 40, 30}, 1200},
        {"intersect", [](HDC d) { return IntersectClipRect(d, 5, 5, 15, 10); }, SIMPLEREGION, {5, 5, 15, 10}, 50},
        {"intersect twice",
         [](HDC d) {
             IntersectClipRect(d, 0, 0, 20, 20);
             return IntersectClipRect(d, 10, 10, 30, 30);
         },
         SIMPLEREGION,
         {10, 10, 20, 20},
         100},
        {"intersect outside", [](HDC d) { return IntersectClipRect(d, 50, 50, 60, 60); }, NULLREGION, {0, 0, 0, 0}, 0},
        {"exclude", [](HDC d) { return ExcludeClipRect(d, 10, 10, 20, 20); }, COMPLEXREGION, {0, 0, 40, 30}, 1100},
        {"exclude everything", [](HDC d) { return ExcludeClipRect(d, -1, -1, 100, 100); }, NULLREGION, {0, 0, 0, 0}, 0},
        {"select region",
         [](HDC d) {
             HRGN r = CreateRectRgn(1, 2, 11, 12);
             int k = SelectClipRgn(d, r);
             DeleteObject(r);  // the DC keeps its own copy
             return k;
         },
         SIMPLEREGION,
         {1, 2, 11, 12},
         100},
        {"select then remove",
         [](HDC d) {
             HRGN r = CreateRectRgn(1, 2, 11, 12);
             SelectClipRgn(d, r);
             DeleteObject(r);
             return SelectClipRgn(d, nullptr);
         },
         SIMPLEREGION,
         {0, 0, 40, 30},
         1200},
        {"or back in",
         [](HDC d) {
             IntersectClipRect(d, 0, 0, 5, 5);
             HRGN r = CreateRectRgn(30, 20, 40, 30);
             int k = ExtSelectClipRgn(d, r, RGN_OR);
             DeleteObject(r);
             return k;
         },
         COMPLEXREGION,
         {0, 0, 40, 30},
         125},
        {"through the origin",
         [](HDC d) {
             SetViewportOrgEx(d, 10, 10, nullptr);
             int k = IntersectClipRect(d, 0, 0, 5, 5);  // logical: device (10,10)-(15,15)
             SetViewportOrgEx(d, 0, 0, nullptr);
             return k;
         },
         SIMPLEREGION,
         {10, 10, 15, 15},
         25},
    };
    for (const ClipCase& k : cases) {
        Canvas c(40, 30);
        EXPECT_EQ(k.clip(c.dc()), k.kind) << k.name;
        RECT box{};
        EXPECT_EQ(GetClipBox(c.dc(), &box), k.kind) << k.name;
        EXPECT_EQ(box.left, k.box.left) << k.name;
        EXPECT_EQ(box.top, k.box.top) << k.name;
        EXPECT_EQ(box.right, k.box.right) << k.name;
        EXPECT_EQ(box.bottom, k.box.bottom) << k.name;
        RECT all{-10, -10, 100, 100};
        FillRect(c.dc(), &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(c.Count(RGB(0, 0, 0)), k.painted) << k.name;
    }
}

TEST(GdiClip, ClipRegionQueriesAndSaveRestore) {
    Canvas c(40, 30);
    HRGN q = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc(), q), 0);
    int saved = SaveDC(c.dc());
    IntersectClipRect(c.dc(), 2, 2, 8, 8);
    EXPECT_EQ(GetClipRgn(c.dc(), q), 1);
    RECT box{};
    GetRgnBox(q, &box);
    EXPECT_EQ(box.right, 8);
    EXPECT_TRUE(PtVisible(c.dc(), 2, 2));
    EXPECT_FALSE(PtVisible(c.dc(), 8, 2));
    RECT part{7, 7, 20, 20}, away{9, 9, 20, 20};
    EXPECT_TRUE(RectVisible(c.dc(), &part));
    EXPECT_FALSE(RectVisible(c.dc(), &away));
    EXPECT_EQ(GetPixel(c.dc(), 9, 9), CLR_INVALID);
    ASSERT_TRUE(RestoreDC(c.dc(), saved));
    EXPECT_EQ(GetClipRgn(c.dc(), q), 0);
    EXPECT_TRUE(PtVisible(c.dc(), 30, 20));
    EXPECT_FALSE(RestoreDC(c.dc(), saved)) << "that level is gone";
    DeleteObject(q);
}

// ---- DCs over a window surface ----
TEST(GdiClip, SurfaceDcDrawsOnlyInsideItsVisibleRegion) {
    winsys::Surface s;
    s.Allocate(100, 80);
    for (auto& p : s.owned) p = 0x00FFFFFFu;
    // A client area at (20,10), 50x40, partly covered: two visible pieces.
    std::vector<RECT> visible = {RECT{20, 10, 70, 30}, RECT{20, 30, 40, 50}};
    HWND fake = reinterpret_cast<HWND>(&s);
    HDC dc = winsys::GdiCreateSurfaceDC(&s, POINT{20, 10}, visible, fake);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), fake);
    // Everything at once: fills, lines, text, blits, pixels, ellipses.
    RECT all{-50, -50, 200, 200};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    MoveToEx(dc, -20, -20, nullptr);
    LineTo(dc, 200, 150);
    TextOut(dc, -5, -5, "Clipped text", 12);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, -30, -30, 120, 90);
    PatBlt(dc, -10, -10, 300, 300, DSTINVERT);
    PatBlt(dc, -10, -10, 300, 300, DSTINVERT);
    for (int i = -10; i < 120; ++i) SetPixel(dc, i, i / 2, RGB(0, 0, 0));
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.bottom, 40);
    int inside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            bool vis = (x >= 20 && x < 70 && y >= 10 && y < 30) || (x >= 20 && x < 40 && y >= 30 && y < 50);
            std::uint32_t p = s.Row(y)[x] & 0xFFFFFFu;
            if (!vis) {
                ASSERT_EQ(p, 0xFFFFFFu) << "drawn outside at " << x << "," << y;
            } else {
                inside += p == 0;
            }
        }
    EXPECT_GT(inside, 800);
    // Moving the window moves the DC.
    winsys::GdiUpdateSurfaceDC(dc, &s, POINT{0, 0}, {RECT{0, 0, 5, 5}});
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(s.Row(4)[4] & 0xFFFFFFu, 0x808080u);
    EXPECT_EQ(s.Row(5)[5] & 0xFFFFFFu, 0xFFFFFFu);
    winsys::GdiDeleteSurfaceDC(dc);
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiClip, EmptyVisibleRegionDrawsNothing) {
    winsys::Surface s;
    s.Allocate(10, 10);
    HDC dc = winsys::GdiCreateSurfaceDC(&s, POINT{0, 0}, {}, nullptr);
    RECT all{0, 0, 10, 10};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (auto p : s.owned) ASSERT_EQ(p, 0u);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    winsys::GdiDeleteSurfaceDC(dc);
}

}  // namespace

namespace {

TEST(GdiClip, DoubleBufferedPaintLandsAtTheClientOrigin) {
    winsys::Surface s;
    s.Allocate(60, 40);
    // Client area at (10,5), 30x20, its right 10 columns covered by a sibling.
    HDC win = winsys::GdiCreateSurfaceDC(&s, POINT{10, 5}, {RECT{10, 5, 30, 25}}, nullptr);
    HDC mem = CreateCompatibleDC(win);
    HBITMAP back = CreateCompatibleBitmap(win, 30, 20);
    HGDIOBJ old = SelectObject(mem, back);
    RECT all{0, 0, 30, 20};
    FillRect(mem, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPixel(mem, 0, 0, RGB(255, 0, 0));
    SetPixel(mem, 25, 10, RGB(0, 255, 0));
    ASSERT_TRUE(BitBlt(win, 0, 0, 30, 20, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(s.Row(5)[10] & 0xFFFFFFu, 0xFF0000u) << "client (0,0) at surface (10,5)";
    EXPECT_EQ(s.Row(15)[35] & 0xFFFFFFu, 0u) << "the covered part stays";
    EXPECT_EQ(s.Row(24)[29] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(s.Row(25)[29] & 0xFFFFFFu, 0u);
    // Reading back through the window DC: only what is visible.
    EXPECT_EQ(GetPixel(win, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(win, 25, 10), CLR_INVALID);
    SelectObject(mem, old);
    DeleteObject(back);
    DeleteDC(mem);
    winsys::GdiDeleteSurfaceDC(win);
}

}  // namespace

// Thin lines of every slope through a clip with many holes, XORed so that a
// pixel drawn twice shows: each pixel is what the same lines drawn without a
// clip give where the clip lets it through, and untouched elsewhere.
TEST(GdiClip, ThinLinesThroughHolesDrawEachPixelOnce) {
    Canvas clipped(160, 120, RGB(0, 0, 0)), whole(160, 120, RGB(0, 0, 0));
    for (int i = 0; i < 60; ++i) {
        int x = (i * 29) % 150, y = (i * 47) % 110;
        ExcludeClipRect(clipped.dc(), x, y, x + 1 + i % 7, y + 1 + i % 5);
    }
    const POINT ends[][2] = {
        {{3, 5}, {150, 5}},    {{150, 9}, {3, 9}},    {{7, 2}, {7, 115}},    {{11, 115}, {11, 2}},
        {{0, 0}, {159, 119}},  {{159, 0}, {0, 119}},  {{5, 100}, {155, 30}}, {{20, 3}, {60, 117}},
        {{140, 110}, {90, 4}}, {{30, 60}, {31, 119}}, {{2, 50}, {158, 52}},  {{80, 80}, {80, 80}},
    };
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x30, 0xC0, 0x5A));
    for (Canvas* c : {&clipped, &whole}) {
        HGDIOBJ old = SelectObject(c->dc(), pen);
        SetROP2(c->dc(), R2_XORPEN);
        for (const auto& e : ends) {
            MoveToEx(c->dc(), e[0].x, e[0].y, nullptr);
            LineTo(c->dc(), e[1].x, e[1].y);
        }
        Polyline(c->dc(), &ends[0][0], 8);
        SelectObject(c->dc(), old);
    }
    DeleteObject(pen);
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            COLORREF want = PtVisible(clipped.dc(), x, y) ? whole.At(x, y) : RGB(0, 0, 0);
            differing += clipped.At(x, y) != want;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(whole.Count(RGB(0, 0, 0)), 0);
}

// A polygon's fill, spans painted straight through a clip with holes, covers
// what the region of the same polygon covers, in both fill modes.
TEST(GdiClip, PolygonFillThroughHolesMatchesItsRegion) {
    const POINT star[] = {{60, 5}, {80, 110}, {5, 40}, {115, 40}, {40, 110}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas byShape(120, 120), byRegion(120, 120);
        for (Canvas* c : {&byShape, &byRegion})
            for (int i = 0; i < 40; ++i) {
                int x = (i * 31) % 110, y = (i * 43) % 110;
                ExcludeClipRect(c->dc(), x, y, x + 2 + i % 6, y + 1 + i % 4);
            }
        HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0xC0));
        HGDIOBJ oldBrush = SelectObject(byShape.dc(), brush);
        HGDIOBJ oldPen = SelectObject(byShape.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(byShape.dc(), mode);
        Polygon(byShape.dc(), star, 5);
        SelectObject(byShape.dc(), oldPen);
        SelectObject(byShape.dc(), oldBrush);
        HRGN shape = CreatePolygonRgn(star, 5, mode);
        FillRgn(byRegion.dc(), shape, brush);
        DeleteObject(shape);
        DeleteObject(brush);
        EXPECT_EQ(byShape.Snapshot(), byRegion.Snapshot()) << mode;
        EXPECT_LT(byShape.Count(RGB(255, 255, 255)), 120 * 120);
    }
}
