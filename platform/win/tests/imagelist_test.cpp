// Image lists: adding with masks and mask colours at every depth, growing,
// replacing and removing, drawing styles, overlays, icons, copies, loading
// from a bitmap file, and the drag image over a window's pixels.
#include <cstdio>
#include <fstream>
#include <string>

#include "gdi_fixture.h"
#include "win/commctrl.h"
#include "window_helpers.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kKey = RGB(0x20, 0x20, 0x20);

// Image k of the strip: colour (40k+50, 100, 200-40k), with the key colour on
// its diagonal and in its top-left 3 x 3 corner.
COLORREF TileColor(int k) { return RGB(static_cast<BYTE>(40 * k + 50), 100, static_cast<BYTE>(200 - 40 * k)); }
bool Keyed(int x, int y) { return x == y || (x < 3 && y < 3); }

// A 33 x 11 strip of three 11 x 11 images.
HBITMAP Strip(const Canvas& holder) {
    HDC dc = CreateCompatibleDC(holder.dc());
    HBITMAP b = CreateCompatibleBitmap(holder.dc(), 33, 11);
    HGDIOBJ old = SelectObject(dc, b);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) SetPixel(dc, 11 * k + x, y, Keyed(x, y) ? kKey : TileColor(k));
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

HBITMAP Solid(const Canvas& holder, int w, int h, COLORREF c) {
    HDC dc = CreateCompatibleDC(holder.dc());
    HBITMAP b = CreateCompatibleBitmap(holder.dc(), w, h);
    HGDIOBJ old = SelectObject(dc, b);
    RECT r{0, 0, w, h};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &r, br);
    DeleteObject(br);
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

// Checks an 11 x 11 image drawn at (ox, oy): keyed pixels still show `before`,
// the others the tile's colour.
void ExpectTile(const Canvas& c, const std::vector<std::uint32_t>& before, int ox, int oy, int k, const char* what) {
    int wrong = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            std::uint32_t was = before[static_cast<size_t>(oy + y) * c.w() + ox + x];
            std::uint32_t now = c.Raw(ox + x, oy + y);
            if (Keyed(x, y) ? (now != was) : (c.At(ox + x, oy + y) != TileColor(k))) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << what << " image " << k;
}

}  // namespace

TEST(ImageList, MaskColourStripAddsThreeImagesDrawnWithTheKeyedPixelsUntouched) {
    const UINT depths[] = {ILC_COLOR4, ILC_COLOR8, ILC_COLOR16, ILC_COLOR24, ILC_COLOR32, ILC_COLORDDB};
    for (UINT depth : depths) {
        Canvas c(60, 20);
        c.Noise();
        HIMAGELIST l = ImageList_Create(11, 11, depth | ILC_MASK, 5, 1);
        ASSERT_NE(l, nullptr);
        HBITMAP strip = Strip(c);
        EXPECT_EQ(ImageList_AddMasked(l, strip, kKey), 0);
        EXPECT_EQ(ImageList_GetImageCount(l), 3);
        auto before = c.Snapshot();
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(ImageList_Draw(l, k, c.dc(), 2 + 19 * k, 4, ILD_NORMAL));
        for (int k = 0; k < 3; ++k) ExpectTile(c, before, 2 + 19 * k, 4, k, "depth");
        // Nothing outside the images changed.
        EXPECT_EQ(c.Raw(0, 0), before[0]);
        EXPECT_EQ(c.Raw(59, 19), before[static_cast<size_t>(19) * 60 + 59]);
        DeleteObject(strip);
        ImageList_Destroy(l);
    }
}

TEST(ImageList, MaskBitmapOrNoMaskDecideWhatShows) {
    Canvas c(40, 20, RGB(255, 255, 255));
    HBITMAP img = Solid(c, 11, 11, RGB(0, 0, 255));
    // The mask: white (transparent) left half.
    HBITMAP mask = CreateBitmap(11, 11, 1, 1, nullptr);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, mask);
        RECT r{0, 0, 5, 11};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    HIMAGELIST masked = ImageList_Create(11, 11, ILC_COLOR24 | ILC_MASK, 1, 1);
    HIMAGELIST plain = ImageList_Create(11, 11, ILC_COLOR24, 1, 1);
    EXPECT_EQ(ImageList_Add(masked, img, mask), 0);
    EXPECT_EQ(ImageList_Add(masked, img, nullptr), 1);  // no mask bitmap: all opaque
    EXPECT_EQ(ImageList_Add(plain, img, mask), 0);      // a list without a mask ignores it
    ImageList_Draw(masked, 0, c.dc(), 0, 0, ILD_NORMAL);
    ImageList_Draw(masked, 1, c.dc(), 12, 0, ILD_NORMAL);
    ImageList_Draw(plain, 0, c.dc(), 24, 0, ILD_NORMAL);
    EXPECT_EQ(c.At(2, 5), RGB(255, 255, 255));
    EXPECT_EQ(c.At(8, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.At(14, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.At(26, 5), RGB(0, 0, 255));
    // A list without a mask draws the key colour too.
    HIMAGELIST unmasked = ImageList_Create(11, 11, ILC_COLOR32, 3, 1);
    HBITMAP strip = Strip(c);
    EXPECT_EQ(ImageList_AddMasked(unmasked, strip, kKey), 0);
    ImageList_Draw(unmasked, 0, c.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(c.At(0, 0), kKey);
    for (HIMAGELIST l : {masked, plain, unmasked}) ImageList_Destroy(l);
    for (HBITMAP b : {img, mask, strip}) DeleteObject(b);
}

TEST(ImageList, DrawStyles) {
    struct Case {
        const char* what;
        UINT style;
        COLORREF listBk;     // ImageList_SetBkColor
        COLORREF keyedWant;  // what a keyed pixel shows (CLR_NONE: the canvas' white)
        COLORREF solidWant;  // what pixel (5, 0) of image 0 shows
        bool useEx;
        COLORREF bk, fg;
    };
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    const Case cases[] = {
        {"normal, no background", ILD_NORMAL, CLR_NONE, CLR_NONE, TileColor(0), false, 0, 0},
        {"normal over a background", ILD_NORMAL, RGB(255, 0, 0), RGB(255, 0, 0), TileColor(0), false, 0, 0},
        {"transparent ignores the background", ILD_TRANSPARENT, RGB(255, 0, 0), CLR_NONE, TileColor(0), false, 0, 0},
        {"mask", ILD_MASK, CLR_NONE, RGB(255, 255, 255), RGB(0, 0, 0), false, 0, 0},
        {"image only", ILD_IMAGE, CLR_NONE, RGB(0, 0, 0), TileColor(0), false, 0, 0},
        // (5, 0): 5 + 0 is odd, so the 50 % checkerboard leaves it; (4, 0) takes the highlight.
        {"selected", ILD_SELECTED, CLR_NONE, CLR_NONE, TileColor(0), false, 0, 0},
        {"drawn with a background colour", ILD_NORMAL, CLR_NONE, RGB(0, 255, 0), TileColor(0), true, RGB(0, 255, 0),
         CLR_DEFAULT},
    };
    for (const Case& k : cases) {
        Canvas c(20, 20, RGB(255, 255, 255));
        HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 3, 1);
        HBITMAP strip = Strip(c);
        ImageList_AddMasked(l, strip, kKey);
        ImageList_SetBkColor(l, k.listBk);
        if (k.useEx)
            ImageList_DrawEx(l, 0, c.dc(), 0, 0, 0, 0, k.bk, k.fg, k.style);
        else
            ImageList_Draw(l, 0, c.dc(), 0, 0, k.style);
        EXPECT_EQ(c.At(1, 1), k.keyedWant == CLR_NONE ? RGB(255, 255, 255) : k.keyedWant) << k.what;
        EXPECT_EQ(c.At(5, 0), k.solidWant) << k.what;
        if (k.style & ILD_SELECTED) {
            EXPECT_EQ(c.At(4, 0), hi) << k.what;
        }
        ImageList_Destroy(l);
        DeleteObject(strip);
    }
}

TEST(ImageList, BlendsAndPartialDraws) {
    Canvas c(30, 30, RGB(255, 255, 255));
    HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 3, 1);
    HBITMAP strip = Strip(c);
    ImageList_AddMasked(l, strip, kKey);
    // 25 %: even rows and columns take the blend colour (here given), the rest stays.
    ImageList_DrawEx(l, 1, c.dc(), 0, 0, 0, 0, CLR_NONE, RGB(1, 2, 3), ILD_BLEND25);
    EXPECT_EQ(c.At(4, 0), RGB(1, 2, 3));
    EXPECT_EQ(c.At(5, 0), TileColor(1));
    EXPECT_EQ(c.At(4, 1), TileColor(1));
    // No blend colour: no blend.
    ImageList_DrawEx(l, 1, c.dc(), 15, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_BLEND50);
    EXPECT_EQ(c.At(15 + 4, 0), TileColor(1));
    // dx, dy draw only the top-left part.
    ImageList_DrawEx(l, 2, c.dc(), 0, 15, 5, 4, CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
    EXPECT_EQ(c.At(4, 15 + 3), TileColor(2));
    EXPECT_EQ(c.At(5, 15 + 3), RGB(255, 255, 255));
    EXPECT_EQ(c.At(4, 15 + 4), RGB(255, 255, 255));
    ImageList_Destroy(l);
    DeleteObject(strip);
}

TEST(ImageList, GrowsByItsGrowCountAndLaysImagesOutFourToARow) {
    Canvas c(4, 4);
    HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 1, 1);
    HBITMAP strip = Strip(c);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ImageList_AddMasked(l, strip, kKey), 3 * i);
    EXPECT_EQ(ImageList_GetImageCount(l), 12);
    IMAGEINFO ii{};
    ASSERT_TRUE(ImageList_GetImageInfo(l, 5, &ii));
    EXPECT_EQ(ii.rcImage.left, 11);
    EXPECT_EQ(ii.rcImage.top, 11);
    EXPECT_EQ(ii.rcImage.right, 22);
    EXPECT_EQ(ii.rcImage.bottom, 22);
    EXPECT_NE(ii.hbmImage, nullptr);
    EXPECT_NE(ii.hbmMask, nullptr);
    // The list's own bitmaps hold the images where rcImage says.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ii.hbmImage);
    EXPECT_EQ(GetPixel(dc, 11 + 5, 11 + 0), TileColor(2));  // image 5 is the strip's third
    SelectObject(dc, ii.hbmMask);
    EXPECT_EQ(GetPixel(dc, 11 + 1, 11 + 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_FALSE(ImageList_GetImageInfo(l, 12, &ii));
    // SetImageCount shrinks and grows.
    EXPECT_TRUE(ImageList_SetImageCount(l, 2));
    EXPECT_EQ(ImageList_GetImageCount(l), 2);
    EXPECT_TRUE(ImageList_SetImageCount(l, 30));
    EXPECT_EQ(ImageList_GetImageCount(l), 30);
    ImageList_Destroy(l);
    DeleteObject(strip);
}

TEST(ImageList, ReplaceRemoveAndIcons) {
    Canvas c(40, 40, RGB(255, 255, 255));
    HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 3, 2);
    HBITMAP strip = Strip(c);
    ImageList_AddMasked(l, strip, kKey);
    HBITMAP green = Solid(c, 11, 11, RGB(0, 200, 0));
    EXPECT_TRUE(ImageList_Replace(l, 1, green, nullptr));
    EXPECT_FALSE(ImageList_Replace(l, 3, green, nullptr));
    ImageList_Draw(l, 1, c.dc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(c.At(0, 0), RGB(0, 200, 0));
    // Removing image 0 moves the others down.
    EXPECT_TRUE(ImageList_Remove(l, 0));
    EXPECT_EQ(ImageList_GetImageCount(l), 2);
    ImageList_Draw(l, 1, c.dc(), 12, 0, ILD_NORMAL);
    EXPECT_EQ(c.At(12 + 5, 0), TileColor(2));
    EXPECT_FALSE(ImageList_Remove(l, 5));
    // An icon: a 16 x 16 red square with a transparent border, scaled to 11 x 11.
    HBITMAP colour = Solid(c, 16, 16, RGB(255, 0, 0));
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, mask);
        PatBlt(dc, 0, 0, 16, 16, WHITENESS);
        PatBlt(dc, 4, 4, 8, 8, BLACKNESS);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageList_AddIcon(l, icon), 2);
    EXPECT_EQ(ImageList_ReplaceIcon(l, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(l, 7, icon), -1);
    Canvas d(11, 11, RGB(255, 255, 255));
    ImageList_Draw(l, 2, d.dc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(d.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(d.At(5, 5), RGB(255, 0, 0));
    // GetIcon gives an icon that draws the same.
    HICON back = ImageList_GetIcon(l, 2, ILD_NORMAL);
    ASSERT_NE(back, nullptr);
    Canvas e(11, 11, RGB(255, 255, 255));
    DrawIconEx(e.dc(), 0, 0, back, 11, 11, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(e.Snapshot(), d.Snapshot());
    DestroyIcon(back);
    DestroyIcon(icon);
    // Remove(-1) empties the list.
    EXPECT_TRUE(ImageList_RemoveAll(l));
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    EXPECT_FALSE(ImageList_Draw(l, 0, c.dc(), 0, 0, ILD_NORMAL));
    ImageList_Destroy(l);
    for (HBITMAP b : {strip, green, colour, mask}) DeleteObject(b);
}

// A draw of the image drawn last, the same way, reuses what it composed:
// a changed image, list bitmap, background or style is drawn as it is now.
TEST(ImageList, EachDrawShowsTheImageAsItIsNow) {
    Canvas c(11, 11, RGB(255, 255, 255));
    HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 3, 1);
    HBITMAP strip = Strip(c);
    ASSERT_EQ(ImageList_AddMasked(l, strip, kKey), 0);
    auto draw = [&](int i, UINT style) {
        c.Fill(RGB(255, 255, 255));
        EXPECT_TRUE(ImageList_Draw(l, i, c.dc(), 0, 0, style));
    };
    draw(0, ILD_NORMAL);
    draw(0, ILD_NORMAL);
    EXPECT_EQ(c.At(5, 0), TileColor(0));
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
    // Replaced: no mask bitmap, all opaque.
    HBITMAP green = Solid(c, 11, 11, RGB(0, 200, 0));
    EXPECT_TRUE(ImageList_Replace(l, 0, green, nullptr));
    draw(0, ILD_NORMAL);
    EXPECT_EQ(c.At(5, 0), RGB(0, 200, 0));
    EXPECT_EQ(c.At(0, 0), RGB(0, 200, 0));
    // The list's own bitmap drawn into.
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(l, 0, &info));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmImage);
    SetPixel(dc, info.rcImage.left + 5, info.rcImage.top, RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    draw(0, ILD_NORMAL);
    EXPECT_EQ(c.At(5, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.At(6, 0), RGB(0, 200, 0));
    // The list's background, then another style.
    draw(1, ILD_NORMAL);
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
    ImageList_SetBkColor(l, RGB(255, 0, 0));
    draw(1, ILD_NORMAL);
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(5, 0), TileColor(1));
    draw(1, ILD_MASK);
    EXPECT_EQ(c.At(5, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
    ImageList_Destroy(l);
    for (HBITMAP b : {strip, green}) DeleteObject(b);
}

TEST(ImageList, OverlaysCopiesAndMerges) {
    Canvas c(40, 20, RGB(255, 255, 255));
    HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 4, 1);
    HBITMAP strip = Strip(c);
    ImageList_AddMasked(l, strip, kKey);
    // Overlay 1 is image 2: drawn over image 0 where it is opaque.
    EXPECT_TRUE(ImageList_SetOverlayImage(l, 2, 1));
    EXPECT_FALSE(ImageList_SetOverlayImage(l, 2, 16));
    ImageList_Draw(l, 0, c.dc(), 0, 0, ILD_NORMAL | INDEXTOOVERLAYMASK(1));
    EXPECT_EQ(c.At(5, 0), TileColor(2));
    EXPECT_EQ(c.At(1, 1), RGB(255, 255, 255));  // keyed in both
    // A duplicate is independent.
    HIMAGELIST dup = ImageList_Duplicate(l);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(dup), 3);
    ImageList_Remove(l, -1);
    EXPECT_TRUE(ImageList_Draw(dup, 1, c.dc(), 12, 0, ILD_NORMAL));
    EXPECT_EQ(c.At(12 + 5, 0), TileColor(1));
    // A merge covers both images: dup's 0 with its 1 at (4, 2) over it.
    HIMAGELIST m = ImageList_Merge(dup, 0, dup, 1, 4, 2);
    ASSERT_NE(m, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m, &cx, &cy);
    EXPECT_EQ(cx, 15);
    EXPECT_EQ(cy, 13);
    Canvas d(15, 13, RGB(255, 255, 255));
    ImageList_Draw(m, 0, d.dc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(d.At(5, 0), TileColor(0));
    EXPECT_EQ(d.At(4 + 5, 2 + 0), TileColor(1));
    EXPECT_EQ(d.At(14, 0), RGB(255, 255, 255));  // outside both
    // SetIconSize empties the list.
    EXPECT_TRUE(ImageList_SetIconSize(dup, 16, 16));
    EXPECT_EQ(ImageList_GetImageCount(dup), 0);
    ImageList_GetIconSize(dup, &cx, &cy);
    EXPECT_EQ(cx, 16);
    for (HIMAGELIST x : {l, dup, m}) ImageList_Destroy(x);
    DeleteObject(strip);
}

TEST(ImageList, BadArgumentsFailQuietly) {
    Canvas c(10, 10);
    HIMAGELIST bogus = reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(ImageList_Create(0, 11, ILC_COLOR32, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(11, 11, ILC_COLOR32, -1, 1), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(bogus), 0);
    EXPECT_EQ(ImageList_Add(bogus, nullptr, nullptr), -1);
    EXPECT_FALSE(ImageList_Draw(nullptr, 0, c.dc(), 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Destroy(nullptr));
    HIMAGELIST l = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_Add(l, nullptr, nullptr), -1);
    EXPECT_EQ(ImageList_AddMasked(l, reinterpret_cast<HBITMAP>(bogus), kKey), -1);
    HBITMAP narrow = Solid(c, 5, 11, RGB(1, 1, 1));
    EXPECT_EQ(ImageList_Add(l, narrow, nullptr), -1);  // narrower than one image
    EXPECT_FALSE(ImageList_Draw(l, 0, nullptr, 0, 0, ILD_NORMAL));
    EXPECT_TRUE(ImageList_Destroy(l));
    EXPECT_FALSE(ImageList_Destroy(l));  // already gone
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    DeleteObject(narrow);
}

TEST(ImageList, LoadsABitmapFileCutIntoImages) {
    // A 24-bit 22 x 8 file: left half blue, right half yellow, pixel (0, 0) magenta.
    std::string path = ::testing::TempDir() + "imagelist_strip.bmp";
    {
        const int w = 22, h = 8, stride = (w * 3 + 3) & ~3;
        std::vector<unsigned char> f;
        auto u16 = [&](unsigned v) {
            f.push_back(v & 0xFF);
            f.push_back((v >> 8) & 0xFF);
        };
        auto u32 = [&](unsigned v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        f.push_back('B');
        f.push_back('M');
        u32(54 + stride * h);
        u32(0);
        u32(54);
        u32(40);
        u32(w);
        u32(h);
        u16(1);
        u16(24);
        for (int i = 0; i < 6; ++i) u32(0);
        for (int row = h - 1; row >= 0; --row) {
            for (int x = 0; x < w; ++x) {
                COLORREF px = (x == 0 && row == 0) ? RGB(255, 0, 255) : x < 11 ? RGB(0, 0, 255) : RGB(255, 255, 0);
                f.push_back(GetBValue(px));
                f.push_back(GetGValue(px));
                f.push_back(GetRValue(px));
            }
            for (int p = w * 3; p < stride; ++p) f.push_back(0);
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
    }
    struct Case {
        COLORREF mask;
        bool cornerShows;
    };
    const Case cases[] = {{CLR_DEFAULT, false}, {RGB(255, 0, 255), false}, {CLR_NONE, true}};
    for (const Case& k : cases) {
        HIMAGELIST l = ImageList_LoadImage(nullptr, path.c_str(), 11, 2, k.mask, IMAGE_BITMAP, LR_LOADFROMFILE);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(ImageList_GetImageCount(l), 2);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(l, &cx, &cy);
        EXPECT_EQ(cx, 11);
        EXPECT_EQ(cy, 8);
        Canvas c(30, 10, RGB(255, 255, 255));
        ImageList_Draw(l, 0, c.dc(), 0, 0, ILD_NORMAL);
        ImageList_Draw(l, 1, c.dc(), 12, 0, ILD_NORMAL);
        EXPECT_EQ(c.At(0, 0), k.cornerShows ? RGB(255, 0, 255) : RGB(255, 255, 255)) << k.mask;
        EXPECT_EQ(c.At(5, 5), RGB(0, 0, 255));
        EXPECT_EQ(c.At(17, 5), RGB(255, 255, 0));
        ImageList_Destroy(l);
    }
    EXPECT_EQ(ImageList_LoadImage(nullptr, "/no/such/file.bmp", 11, 1, CLR_NONE, IMAGE_BITMAP, LR_LOADFROMFILE),
              nullptr);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- drag image

namespace {

// A window painted in 4 x 4 blocks of changing colour, so that a pixel put
// back in the wrong place shows.
class DragWindow : public ::testing::Test {
protected:
    void SetUp() override {
        wtest::RegisterRecorder("Blocks");
        wtest::ClassHandlers()[WM_PAINT] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            for (int y = 0; y < r.bottom; y += 4)
                for (int x = 0; x < r.right; x += 4) {
                    RECT b{x, y, x + 4, y + 4};
                    HBRUSH br = CreateSolidBrush(
                        RGB(static_cast<BYTE>(x * 3), static_cast<BYTE>(y * 5), static_cast<BYTE>((x + y) * 2)));
                    FillRect(dc, &b, br);
                    DeleteObject(br);
                }
            EndPaint(h, &ps);
            return 0;
        };
        hwnd = CreateWindowEx(0, "Blocks", "", WS_POPUP | WS_VISIBLE, 10, 10, 160, 100, nullptr, nullptr, nullptr,
                              nullptr);
        child = CreateWindowEx(0, "Blocks", "", WS_CHILD | WS_VISIBLE, 70, 40, 40, 40, hwnd, nullptr, nullptr, nullptr);
        WinPumpMessages();
        list = ImageList_Create(11, 11, ILC_COLOR32 | ILC_MASK, 3, 1);
        Canvas holder(1, 1);
        HBITMAP strip = Strip(holder);
        ImageList_AddMasked(list, strip, kKey);
        DeleteObject(strip);
        pixels = Read();
    }
    void TearDown() override {
        ImageList_EndDrag();
        ImageList_Destroy(list);
        wtest::ClassHandlers().clear();
        DestroyWindow(hwnd);
    }
    std::vector<std::uint32_t> Read() {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        WinReadWindowPixels(hwnd, &px, &w, &h);
        return px;
    }
    std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) { return px[y * 160 + x] & 0xFFFFFFu; }
    // Pixels that differ from the window as painted.
    int Changed() {
        auto now = Read();
        int n = 0;
        for (size_t i = 0; i < now.size(); ++i) n += (now[i] & 0xFFFFFFu) != (pixels[i] & 0xFFFFFFu);
        return n;
    }
    // Whether image k shows with its top-left at window (x, y), keyed pixels untouched.
    bool ShowsTile(int x, int y, int k) {
        auto now = Read();
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i) {
                std::uint32_t want =
                    Keyed(i, j) ? At(pixels, x + i, y + j)
                                : wtest::Rgb(GetRValue(TileColor(k)), GetGValue(TileColor(k)), GetBValue(TileColor(k)));
                if (At(now, x + i, y + j) != want) return false;
            }
        return true;
    }
    HWND hwnd = nullptr, child = nullptr;
    HIMAGELIST list = nullptr;
    std::vector<std::uint32_t> pixels;
};

// Opaque pixels of an 11 x 11 tile.
constexpr int kInk = 121 - 11 - 9 + 3;  // less the diagonal and the 3 x 3 corner, which share 3

}  // namespace

TEST_F(DragWindow, EnterMoveAndLeaveRestoreEveryPixel) {
    ASSERT_TRUE(ImageList_BeginDrag(list, 1, 0, 0));
    ASSERT_TRUE(ImageList_DragEnter(hwnd, 50, 50));
    EXPECT_TRUE(ShowsTile(50, 50, 1));
    EXPECT_EQ(Changed(), kInk);
    ASSERT_TRUE(ImageList_DragMove(80, 50));  // over the child window
    EXPECT_TRUE(ShowsTile(80, 50, 1));
    EXPECT_EQ(Changed(), kInk);
    EXPECT_TRUE(ImageList_DragShowNolock(FALSE));
    EXPECT_EQ(Changed(), 0);
    EXPECT_TRUE(ImageList_DragMove(20, 10));  // moved while hidden
    EXPECT_TRUE(ImageList_DragShowNolock(TRUE));
    EXPECT_TRUE(ShowsTile(20, 10, 1));
    ASSERT_TRUE(ImageList_DragLeave(hwnd));
    EXPECT_EQ(Changed(), 0);
    POINT at{}, hot{};
    EXPECT_NE(ImageList_GetDragImage(&at, &hot), nullptr);
    EXPECT_EQ(at.x, 20);
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(&at, &hot), nullptr);
    EXPECT_FALSE(ImageList_DragEnter(hwnd, 0, 0));  // nothing to drag
}

TEST_F(DragWindow, HotSpotAndWindowEdges) {
    // The hot spot (5, 3) goes where the drag point is.
    ASSERT_TRUE(ImageList_BeginDrag(list, 2, 5, 3));
    ImageList_DragEnter(hwnd, 60, 30);
    EXPECT_TRUE(ShowsTile(55, 27, 2));
    // Half out of the window: only the part inside is drawn, and all of it comes back.
    ImageList_DragMove(155, 95);
    EXPECT_GT(Changed(), 0);
    EXPECT_LT(Changed(), kInk);
    // Coordinates belong to the lock window's top-left corner: the child's (70, 40).
    ImageList_DragLeave(hwnd);
    ImageList_DragEnter(child, 10, 10);
    EXPECT_TRUE(ShowsTile(70 + 5, 40 + 7, 2));
    ImageList_DragMove(35, 35);  // the child clips it at its edge
    EXPECT_LT(Changed(), kInk);
    ImageList_DragLeave(child);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(DragWindow, CursorImageJoinsTheDragImage) {
    // Image 0 and image 2 with their hot spots together: image 2 two pixels right.
    ASSERT_TRUE(ImageList_SetDragCursorImage(list, 2, 0, 0));
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 2, 0));
    POINT at{}, hot{};
    HIMAGELIST drawn = ImageList_GetDragImage(&at, &hot);
    ASSERT_NE(drawn, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drawn, &cx, &cy);
    EXPECT_EQ(cx, 13);
    EXPECT_EQ(cy, 11);
    EXPECT_EQ(hot.x, 2);
    ImageList_DragEnter(hwnd, 40, 40);
    auto now = Read();
    EXPECT_EQ(At(now, 38 + 2 + 5, 40), wtest::Rgb(GetRValue(TileColor(2)), 100, GetBValue(TileColor(2))));
    EXPECT_EQ(At(now, 38 + 0, 45), wtest::Rgb(GetRValue(TileColor(0)), 100, GetBValue(TileColor(0))));
    ImageList_DragLeave(hwnd);
    EXPECT_EQ(Changed(), 0);
}

#ifdef RESOURCE_MODULE_PATH
#include "sys/module.h"

TEST(ImageList, LoadsABitmapResourceOfAModule) {
    // The module's bitmap 705 is 40 x 12 of one colour: four images 10 wide.
    HMODULE m = LoadLibrary(RESOURCE_MODULE_PATH);
    ASSERT_NE(m, nullptr);
    HBITMAP whole = LoadBitmap(m, MAKEINTRESOURCE(705));
    ASSERT_NE(whole, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, whole);
    COLORREF colour = GetPixel(dc, 3, 3);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(whole);
    HIMAGELIST l = ImageList_LoadBitmap(m, MAKEINTRESOURCE(705), 10, 2, CLR_NONE);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(l), 4);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(l, &cx, &cy);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 12);
    Canvas c(12, 14, RGB(255, 255, 255));
    ImageList_Draw(l, 3, c.dc(), 1, 1, ILD_NORMAL);
    EXPECT_EQ(c.At(5, 5), colour);
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
    // With the top-left colour as the mask, every pixel is transparent.
    HIMAGELIST keyed = ImageList_LoadBitmap(m, MAKEINTRESOURCE(705), 10, 2, CLR_DEFAULT);
    ASSERT_NE(keyed, nullptr);
    Canvas d(12, 14, RGB(255, 255, 255));
    ImageList_Draw(keyed, 0, d.dc(), 1, 1, ILD_NORMAL);
    EXPECT_EQ(d.Count(RGB(255, 255, 255)), 12 * 14);
    EXPECT_EQ(ImageList_LoadBitmap(m, MAKEINTRESOURCE(706), 10, 2, CLR_NONE), nullptr);  // no such bitmap
    ImageList_Destroy(l);
    ImageList_Destroy(keyed);
    FreeLibrary(m);
}
#endif
