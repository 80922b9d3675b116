// Bitmaps, icons and cursors of a module's resources and of files: the
// pixels the script's pictures hold, masks, hot spots, sizes and sharing;
// and a text of the script drawn with its accented letter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "sys/module.h"
#include "test_art.h"
#include "test_ids.h"
#include "win/windows.h"

using gditest::Canvas;

namespace {

// Loads the pictures compiled into the program, or lying beside it as files, and compares what GDI
// draws with the formulas in testart that produced them. Bitmaps are copied to a Canvas by
// PixelsOf and compared as 0x00RRGGBB values; icons and cursors are drawn on grey by Drawn, so
// that the mask shows as well as the colours. The tests also pin down ownership: which handles are
// shared and survive being destroyed, and which belong to the caller. The last test draws a string
// resource twice and looks for the accent in the difference.
const UINT kBitmapIds[] = {IDB_BITS24, IDB_BITS8, IDB_BITS4, IDB_BITS1};

// The 0x00RRGGBB pixels of a bitmap, top row first.
std::vector<std::uint32_t> PixelsOf(HBITMAP b, int w, int h) {
    // The copy goes through a Canvas so that bitmaps of different depths can be read in one pixel
    // format.
    Canvas c(w, h);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, b);
    BitBlt(c.dc(), 0, 0, w, h, src, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before the DC is deleted: the caller still uses it, and a
    // bitmap that is selected into a DC cannot be deleted.
    SelectObject(src, old);
    DeleteDC(src);
    std::vector<std::uint32_t> out;
    // Row by row, so the pixel (x, y) is found at y * w + x; the mask clears the top byte, which
    // the formulas leave at zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(c.Raw(x, y) & 0xFFFFFF);
    return out;
}

TEST(ResourceBitmap, EveryDepthLoadsTheScriptsPixels) {
    for (std::size_t i = 0; i < std::size(testart::kBitmaps); ++i) {
        const testart::BitmapCase& k = testart::kBitmaps[i];
        // kBitmapIds is matched to testart::kBitmaps by position, so a picture added to one needs
        // its id at the same place in the other.
        HBITMAP b = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(kBitmapIds[i]));
        ASSERT_NE(b, nullptr) << k.file;
        BITMAP bm{};
        GetObject(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, k.width) << k.file;
        EXPECT_EQ(bm.bmHeight, k.height) << k.file;
        std::vector<std::uint32_t> px = PixelsOf(b, k.width, k.height);
        // Differences are counted and checked once, so a badly loaded picture gives one message
        // and not one for each pixel.
        int wrong = 0;
        for (int y = 0; y < k.height; ++y)
            for (int x = 0; x < k.width; ++x) wrong += px[static_cast<std::size_t>(y * k.width + x)] != k.pixel(x, y);
        EXPECT_EQ(wrong, 0) << k.file;
        DeleteObject(b);
    }
}

TEST(ResourceBitmap, LoadImageScalesMakesSectionsAndMonochrome) {
    HINSTANCE self = GetModuleHandle(nullptr);
    struct Case {
        const char* what;
        UINT flags;
        int cx, cy;
        int width, height, bits;
        bool section;
    };
    // A zero size keeps the picture's own in that direction: 21 by 0 gives 21 x 23. The 24-bit
    // picture becomes a 32-bit bitmap unless a section, which keeps its 24 bits, or monochrome is
    // asked for.
    const Case cases[] = {
        {"natural size", 0, 0, 0, 63, 23, 32, false},
        {"scaled", 0, 126, 46, 126, 46, 32, false},
        {"width only", 0, 21, 0, 21, 23, 32, false},
        {"DIB section", LR_CREATEDIBSECTION, 0, 0, 63, 23, 24, true},
        {"monochrome", LR_MONOCHROME, 0, 0, 63, 23, 1, false},
        {"shared bitmaps are still the caller's", LR_SHARED, 0, 0, 63, 23, 32, false},
    };
    for (const Case& c : cases) {
        auto b = static_cast<HBITMAP>(LoadImage(self, MAKEINTRESOURCE(IDB_BITS24), IMAGE_BITMAP, c.cx, c.cy, c.flags));
        ASSERT_NE(b, nullptr) << c.what;
        DIBSECTION ds{};
        // GetObject fills a whole DIBSECTION only for a section and answers the smaller BITMAP
        // size otherwise. dsBm is the first member, so the sizes below are valid in both cases.
        int got = GetObject(b, sizeof ds, &ds);
        EXPECT_EQ(got == static_cast<int>(sizeof ds), c.section) << c.what;
        EXPECT_EQ(ds.dsBm.bmWidth, c.width) << c.what;
        EXPECT_EQ(ds.dsBm.bmHeight, c.height) << c.what;
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits) << c.what;
        EXPECT_TRUE(DeleteObject(b)) << c.what;
    }
    // Scaling keeps the picture: each pixel of the double size is its source's.
    auto big = static_cast<HBITMAP>(LoadImage(self, MAKEINTRESOURCE(IDB_BITS24), IMAGE_BITMAP, 126, 46, 0));
    std::vector<std::uint32_t> px = PixelsOf(big, 126, 46);
    // The last pixel, (125, 45), halves to (62, 22), the last one of the 63 x 23 source; (20, 10)
    // below comes from (10, 5).
    EXPECT_EQ(px[static_cast<std::size_t>(45 * 126 + 125)], testart::Bits24(62, 22));
    EXPECT_EQ(px[static_cast<std::size_t>(10 * 126 + 20)], testart::Bits24(10, 5));
    DeleteObject(big);
}

TEST(ResourceBitmap, MissingBitmapsAndTheNullModuleGiveNothing) {
    EXPECT_EQ(LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(999)), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_BITS24)), nullptr);  // the system's bitmaps are not kept
    EXPECT_EQ(LoadBitmap(GetModuleHandle(nullptr), nullptr), nullptr);
    // 7 is none of the image types, so the load fails although the id exists.
    EXPECT_EQ(LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDB_BITS24), 7, 0, 0, 0), nullptr);
    // Resources can carry a string as their name in place of a number.
    HBITMAP named = LoadBitmap(GetModuleHandle(nullptr), "checkers");
    EXPECT_NE(named, nullptr);
    DeleteObject(named);
}

// Draws an icon on grey and answers the canvas.
struct Drawn {
    // Larger than the 32 x 32 pictures, and in a grey that none of them contains: a grey pixel
    // means that the mask let the background through.
    Canvas canvas{40, 40, RGB(0x55, 0x55, 0x55)};
    explicit Drawn(HICON icon, int cx = 0, int cy = 0) {
        // Without DI_DEFAULTSIZE, a width and height of 0 draw the icon at its own size.
        DrawIconEx(canvas.dc(), 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    }
};

TEST(ResourceIcon, TheImageNearestTheSizeIsTakenWithItsMask) {
    HINSTANCE self = GetModuleHandle(nullptr);
    struct Case {
        const char* what;
        int cx, cy;
        UINT flags;
        int size;
        bool small;  // the 16 x 16 image
    };
    // The nearer size wins and is then scaled to the request: 20 is 4 away from 16 but 12 from 32,
    // and 30 is 2 away from 32.
    const Case cases[] = {
        {"system size", 0, 0, LR_DEFAULTSIZE, 32, false},
        {"own size of the nearest to the system's", 0, 0, 0, 32, false},
        {"16", 16, 16, 0, 16, true},
        {"20: nearest is 16, scaled", 20, 20, 0, 20, true},
        {"30: nearest is 32, scaled", 30, 30, 0, 30, false},
    };
    for (const Case& c : cases) {
        auto icon = static_cast<HICON>(LoadImage(self, MAKEINTRESOURCE(IDI_TEST), IMAGE_ICON, c.cx, c.cy, c.flags));
        ASSERT_NE(icon, nullptr) << c.what;
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(icon, &ii)) << c.what;
        EXPECT_TRUE(ii.fIcon) << c.what;
        BITMAP bm{};
        GetObject(ii.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.size) << c.what;
        EXPECT_EQ(bm.bmHeight, c.size) << c.what;
        // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        // Blue for the small image, red and green for the large; grey shows around.
        Drawn d(icon);
        // The centre tells the two images apart after scaling too: at size 20, pixel 10 comes from
        // 8 of 16, inside the blue square; at size 30, pixel 15 comes from 16 of 32, inside the
        // green block.
        int mid = c.size / 2;
        COLORREF centre = d.canvas.At(mid, mid);
        if (c.small)
            EXPECT_EQ(centre, RGB(0, 0, 0xFF)) << c.what;
        else
            EXPECT_EQ(centre, RGB(0, 0xFF, 0)) << c.what;
        EXPECT_EQ(d.canvas.At(0, 0), RGB(0x55, 0x55, 0x55)) << c.what;
        EXPECT_EQ(d.canvas.At(c.size - 1, c.size - 1), RGB(0x55, 0x55, 0x55)) << c.what;
        EXPECT_TRUE(DestroyIcon(icon)) << c.what;
    }
}

TEST(ResourceIcon, LoadIconSharesAndTheMaskKeepsTheScreen) {
    HINSTANCE self = GetModuleHandle(nullptr);
    HICON a = LoadIcon(self, MAKEINTRESOURCE(IDI_TEST));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadIcon(self, MAKEINTRESOURCE(IDI_TEST)), a);
    // LoadImage with LR_SHARED has to find the same object that LoadIcon keeps.
    EXPECT_EQ(LoadImage(self, MAKEINTRESOURCE(IDI_TEST), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED), a);
    // A shared icon survives its users' DestroyIcon.
    EXPECT_TRUE(DestroyIcon(a));
    // Drawn after DestroyIcon on purpose: the handle must still work.
    Drawn d(a);
    zart::Image want = testart::Icon32();
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint32_t p = want.At(x, y);
            // A zero top byte marks a transparent pixel, where the grey stays. The colours are
            // taken apart because the art keeps red in bits 16 to 23 and a COLORREF keeps it in
            // the lowest byte.
            COLORREF expected = (p >> 24) ? RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : RGB(0x55, 0x55, 0x55);
            wrong += d.canvas.At(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
    // Unshared loads are new objects.
    auto own = static_cast<HICON>(LoadImage(self, MAKEINTRESOURCE(IDI_TEST), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    EXPECT_NE(own, a);
    EXPECT_TRUE(DestroyIcon(own));
    EXPECT_EQ(LoadIcon(self, MAKEINTRESOURCE(999)), nullptr);
    EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);  // the stock icons stay
}

TEST(ResourceCursor, TheHotSpotIsKept) {
    HINSTANCE self = GetModuleHandle(nullptr);
    HCURSOR c = LoadCursor(self, MAKEINTRESOURCE(IDC_TEST));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(IDC_TEST)), c);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(c), &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, static_cast<DWORD>(testart::kHotX));
    EXPECT_EQ(ii.yHotspot, static_cast<DWORD>(testart::kHotY));
    // Deleted before ii is filled again, since the next GetIconInfo overwrites the handles.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    // Scaled to twice the size, the hot spot goes with the picture.
    auto big = static_cast<HCURSOR>(LoadImage(self, MAKEINTRESOURCE(IDC_TEST), IMAGE_CURSOR, 64, 64, 0));
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(big), &ii));
    // Going from 32 to 64 doubles the hot spot from (5, 9) to (10, 18).
    EXPECT_EQ(ii.xHotspot, static_cast<DWORD>(2 * testart::kHotX));
    EXPECT_EQ(ii.yHotspot, static_cast<DWORD>(2 * testart::kHotY));
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    EXPECT_TRUE(DestroyCursor(big));
    // An unshared cursor is gone after the first call, whereas the shared one below can be
    // destroyed and still be used.
    EXPECT_FALSE(DestroyCursor(big));
    // The cursor draws black inside its white edge, the screen outside.
    Drawn d(reinterpret_cast<HICON>(c));
    // (2, 2) is the corner of the white block, (8, 8) lies in the black one that starts at (3, 3),
    // and (20, 20) is beyond both.
    EXPECT_EQ(d.canvas.At(2, 2), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(d.canvas.At(8, 8), RGB(0, 0, 0));
    EXPECT_EQ(d.canvas.At(20, 20), RGB(0x55, 0x55, 0x55));
    EXPECT_TRUE(DestroyCursor(c));  // shared: stays
    EXPECT_TRUE(GetIconInfo(reinterpret_cast<HICON>(c), &ii));
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    EXPECT_TRUE(DestroyCursor(LoadCursor(nullptr, IDC_ARROW)));
    EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(999)), nullptr);
    // Read straight after the failed load, before another call can set a different error.
    EXPECT_EQ(WinGetLastError(), 1814u);
    // System cursors come back as the one shared handle, even without LR_SHARED.
    EXPECT_EQ(LoadImage(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, 0), LoadCursor(nullptr, IDC_ARROW));
}

TEST(ResourceIcon, IconAndCursorFilesLoadLikeResources) {
    // The pictures the test script was compiled from, beside the program.
    std::string dir = std::string(RESOURCE_ART_DIR) + "/";
    auto icon = static_cast<HICON>(LoadImage(nullptr, (dir + "icon.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    Drawn d(icon);
    // This pixel shows which image was taken: (8, 8) is blue in the 16 x 16 one but would be red
    // in the 32 x 32 one.
    EXPECT_EQ(d.canvas.At(8, 8), RGB(0, 0, 0xFF));
    DestroyIcon(icon);
    auto cur =
        static_cast<HCURSOR>(LoadImage(nullptr, (dir + "cursor.cur").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(cur, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(cur), &ii));
    EXPECT_EQ(ii.xHotspot, static_cast<DWORD>(testart::kHotX));
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyCursor(cur);
    // The file exists but holds a cursor, so asking for an icon must fail.
    EXPECT_EQ(LoadImage(nullptr, (dir + "cursor.cur").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImage(nullptr, (dir + "nothing.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

// The script's "Déplacement" draws its é: the same text with a plain e
// differs only above the letter, where the accent is.
TEST(ResourceString, AnAccentedLetterOfTheScriptDrawsItsAccent) {
    char text[64];
    // Eleven letters at one byte each; in UTF-8 the accented letter would take two and the length
    // would be 12.
    ASSERT_EQ(LoadString(nullptr, IDS_FRENCH, text, sizeof text), 11);
    ASSERT_EQ(static_cast<unsigned char>(text[1]), 0xE9u);
    // Without antialiasing a pixel is either ink or paper, so comparing for equality finds no soft
    // edges.
    HFONT font = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
    Canvas accented(200, 40), plain(200, 40);
    std::string withE = text;
    withE[1] = 'e';
    // Both texts use the same font and origin, so a difference can come only from the second
    // letter or from a change in its width.
    for (auto [canvas, s] : {std::pair{&accented, std::string(text)}, std::pair{&plain, withE}}) {
        HGDIOBJ old = SelectObject(canvas->dc(), font);
        TextOut(canvas->dc(), 2, 2, s.c_str(), static_cast<int>(s.size()));
        SelectObject(canvas->dc(), old);
    }
    // Where "D" ends and "p" starts bound the letter.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE d{}, de{};
    GetTextExtentPoint32(dc, "D", 1, &d);
    // The text starts at x = 2, so the letter covers the columns from 2 + d.cx up to, but not
    // including, 2 + de.cx.
    GetTextExtentPoint32(dc, text, 2, &de);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The top of the plain e: its first inked row.
    int eTop = 40;
    for (int y = 0; y < 40 && eTop == 40; ++y)
        for (int x = 2 + d.cx; x < 2 + de.cx; ++x)
            if (plain.At(x, y) != RGB(255, 255, 255)) {
                eTop = y;
                break;
            }
    ASSERT_LT(eTop, 40);
    // Differences inside the letter at or below eTop count in neither sum, so the body of the
    // letter may be drawn slightly differently.
    int accentInk = 0, elsewhere = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            bool differs = accented.At(x, y) != plain.At(x, y);
            bool inLetter = x >= 2 + d.cx && x < 2 + de.cx;
            if (differs && inLetter && y < eTop)
                ++accentInk;
            else if (differs && !inLetter)
                ++elsewhere;
        }
    EXPECT_GT(accentInk, 3);
    // A single differing pixel outside would mean that the accent moved or changed the
    // neighbouring letters.
    EXPECT_EQ(elsewhere, 0);
    DeleteObject(font);
}

}  // namespace
