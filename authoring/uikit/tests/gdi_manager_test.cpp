// The GDI manager over the real resource module Gliferu (and over a copy of
// it that lacks one icon, and over none).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gliferu_ids.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "uikit/UIKGDIManager.h"
#include "uikit_fake_app.h"
#include "zelk_ids.h"

using uiktest::FakeApp;

namespace {

// The pixels of an image-list image drawn on black and on white (masks show).
std::vector<std::uint32_t> ImagePixels(CImageList* list, int index) {
    // The canvas is two 16-pixel halves, black on the left and white on the right, and the same
    // image is drawn at x 0 and x 16. A pixel the mask leaves out reads black in one half and
    // white in the other, so two results are equal only when colours and masks both match. The
    // result holds 32 * 11 = 352 values, row by row.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP b = CreateCompatibleBitmap(screen, 32, 11);
    HGDIOBJ old = SelectObject(mem, b);
    RECT r{0, 0, 32, 11};
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT w{16, 0, 32, 11};
    FillRect(mem, &w, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list->GetSafeHandle(), index, mem, 0, 0, ILD_NORMAL);
    ImageList_Draw(list->GetSafeHandle(), index, mem, 16, 0, ILD_NORMAL);
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 32; ++x) px.push_back(GetPixel(mem, x, y));
    // The old bitmap goes back first, since a bitmap should not be deleted while a DC still has it
    // selected.
    SelectObject(mem, old);
    DeleteObject(b);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return px;
}

}  // namespace

TEST(UIKGDIManager, PaletteFontsAndBrushes) {
    FakeApp app;
    auto* m = new CUIKGDIManager("GDI");
    app.gdi = m;
    ASSERT_EQ(m->Initialize(), 1);
    EXPECT_EQ(m->GetClassID(), UIK_CLASS_GDIMANAGER);
    // All three channels are equal in each grey, so the blue-green-red byte order of COLORREF
    // plays no part in these comparisons.
    const COLORREF greys[8] = {0xFFFFFF, 0xC8C8C8, 0xB0B0B0, 0x808080, 0x606060, 0x404040, 0x202020, 0x000000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m->GetColor(i), greys[i]) << i;
        EXPECT_EQ(theUIColors[i], greys[i]) << i;
        LOGBRUSH lb{};
        theUIBrushes[i].GetLogBrush(&lb);
        EXPECT_EQ(lb.lbColor, greys[i]) << i;
    }
    // An index outside 0 to 7 gives white, the same answer as index 0, so a caller can't tell a
    // bad index from the first colour.
    for (int bad : {8, -1, 99}) EXPECT_EQ(m->GetColor(bad), 0xFFFFFFu) << bad;
    EXPECT_EQ(GetUIColor(8), 0xFFFFFFu);

    // Seven fonts: Arial 12 and 14 bold (plain, underlined), the italic and
    // underlined variants, and System 20 italic underlined.
    struct FontCase {
        int height, weight, italic, underline;
        const char* face;
    };
    // Rows stand in index order, and callers ask for fonts by that index: GetFont(3) must be the
    // Arial 12 italic. Inserting a row anywhere but at the end would shift the later ones.
    const FontCase fonts[7] = {{12, 0, 0, 0, "Arial"}, {14, 700, 0, 0, "Arial"}, {14, 700, 0, 1, "Arial"},
                               {12, 0, 1, 0, "Arial"}, {12, 0, 0, 1, "Arial"},   {12, 0, 1, 1, "Arial"},
                               {20, 0, 1, 1, "System"}};
    EXPECT_EQ(m->GetFontCount(), 7);
    for (int i = 0; i < 7; ++i) {
        CFont* f = m->GetFont(i);
        ASSERT_NE(f, nullptr) << i;
        LOGFONT lf{};
        f->GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, fonts[i].height) << i;
        EXPECT_EQ(lf.lfWeight, fonts[i].weight) << i;
        EXPECT_EQ(lf.lfItalic, fonts[i].italic) << i;
        EXPECT_EQ(lf.lfUnderline, fonts[i].underline) << i;
        EXPECT_STREQ(lf.lfFaceName, fonts[i].face) << i;
        EXPECT_EQ(theUIFontHandles[i], f->GetSafeHandle()) << i;
    }
    EXPECT_EQ(m->GetFont(7), nullptr);
    EXPECT_EQ(m->GetFont(-1), nullptr);
    // AddFont returns the new font's index. Seven fonts hold 0 to 6, so this one gets 7, the index
    // that gave null two lines earlier.
    EXPECT_EQ(m->AddFont(30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), 7);
    EXPECT_NE(m->GetFont(7), nullptr);

    // One brush per colour.
    CBrush* a = m->GetBrush(0x123456);
    // The count starts at nothing despite the eight brushes in theUIBrushes: asking twice for
    // 0x123456 leaves it at 1, and 0x654321, asked through the free function, makes it 2.
    EXPECT_EQ(m->GetBrush(0x123456), a);
    EXPECT_EQ(m->GetBrushCount(), 1);
    EXPECT_NE(GetUIBrush(0x654321), a);
    EXPECT_EQ(m->GetBrushCount(), 2);
    // The app must let go of the manager before the release, or it would keep a pointer to an
    // object the test has given up.
    app.gdi = nullptr;
    m->Release();
}

TEST(UIKGDIManager, AFontWhoseHandleChangedIsReportedOnce) {
    FakeApp app;
    auto* m = new CUIKGDIManager;
    ASSERT_EQ(m->Initialize(), 1);
    HFONT real = theUIFontHandles[3];
    // Overwriting the shared handle table makes entry 3 disagree with the font's own handle. The
    // first GetFont reports this and writes the real handle back, so the second finds them equal
    // and stays silent.
    theUIFontHandles[3] = nullptr;
    WinClearMessageBoxLog();
    EXPECT_NE(m->GetFont(3), nullptr);
    m->GetFont(3);
    auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Warning : your fonts has just been destroyed");
    EXPECT_EQ(log[0].caption, "Warning");
    EXPECT_EQ(theUIFontHandles[3], real);
    m->Release();
}

TEST(UIKGDIManager, SixtySmallIconsKeepTheirIndexesWhenOneIsMissing) {
    FakeApp app;
    auto* full = new CUIKGDIManager;
    ASSERT_EQ(full->Initialize(), 1);
    ASSERT_EQ(full->GetSmallImageList()->GetImageCount(), 60);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(full->GetSmallImageList()->GetSafeHandle(), &cx, &cy);
    EXPECT_EQ(cx, 11);
    EXPECT_EQ(cy, 11);
    ImageList_GetIconSize(full->GetMediumImageList()->GetSafeHandle(), &cx, &cy);
    EXPECT_EQ(cx, 15);
    ImageList_GetIconSize(full->GetLargeImageList()->GetSafeHandle(), &cx, &cy);
    EXPECT_EQ(cx, 32);
    auto defaultImage = ImagePixels(full->GetSmallImageList(), 1);  // icon 374
    auto icon950 = ImagePixels(full->GetSmallImageList(), 46);
    auto icon953 = ImagePixels(full->GetSmallImageList(), 47);
    // The two pictures must differ here, or the later check that slot 46 holds the default would
    // prove nothing.
    EXPECT_NE(icon950, defaultImage);

    // The constructor is what uses the module name, so the name is set just around it and put back
    // before Initialize. It is static: left in place, it would reach every manager made later.
    CUIKGDIManager::SetResourceModuleName(NO950_MODULE);
    auto* lacking = new CUIKGDIManager;
    CUIKGDIManager::SetResourceModuleName(nullptr);
    ASSERT_EQ(lacking->Initialize(), 1);
    ASSERT_EQ(lacking->GetSmallImageList()->GetImageCount(), 60);
    // Icon 950 belongs at index 46. Were it skipped instead of replaced, icon 953 would slide from
    // 47 to 46 and each later icon would be one off.
    EXPECT_EQ(ImagePixels(lacking->GetSmallImageList(), 46), defaultImage);
    EXPECT_EQ(ImagePixels(lacking->GetSmallImageList(), 47), icon953);
    for (int i = 48; i < 60; ++i)
        EXPECT_EQ(ImagePixels(lacking->GetSmallImageList(), i), ImagePixels(full->GetSmallImageList(), i)) << i;
    // Adders: a null icon or bitmap is refused; the default stands in.
    EXPECT_EQ(lacking->AddSmallIcon(nullptr), -1);
    EXPECT_EQ(lacking->AddLargeBitmap(nullptr), -1);
    EXPECT_EQ(lacking->AddSmallIconOrDefault(nullptr), 60);
    // This module has no icon 950, and a failed add by id puts in no default: the large list stays
    // empty, which is why the bitmap below starts at index 0.
    EXPECT_EQ(lacking->AddLargeIconByID(950), -1);
    EXPECT_EQ(lacking->AddMediumIconByID(949), 0);
    HDC screen = GetDC(nullptr);
    // At 64 by 32 the bitmap holds two 32-pixel images side by side. One add therefore returns the
    // index of the first, 0, and raises the count to 2.
    HBITMAP two = CreateCompatibleBitmap(screen, 64, 32);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(lacking->AddLargeBitmap(two), 0);
    EXPECT_EQ(lacking->GetLargeImageList()->GetImageCount(), 2);
    DeleteObject(two);
    EXPECT_EQ(lacking->AddSmallBitmapByID(4242), -1);
    lacking->Release();
    full->Release();
}

TEST(UIKGDIManager, WithoutTheModuleStartUpStops) {
    FakeApp app;
    CUIKGDIManager::SetResourceModuleName("NoSuchGliferu.dll");
    auto* m = new CUIKGDIManager;
    CUIKGDIManager::SetResourceModuleName(nullptr);
    EXPECT_EQ(m->GetResourceModule(), nullptr);
    // Clearing the log after the constructor ties the single message box to Initialize.
    WinClearMessageBoxLog();
    EXPECT_EQ(m->Initialize(), 0);
    auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    // The text is fixed: it names Gliferu.dll although the module asked for was NoSuchGliferu.dll.
    EXPECT_EQ(log[0].text, "Can't find Gliferu.dll, Exiting");
    // The low four bits of the type hold the button set; the mask drops the icon and other flags.
    EXPECT_EQ(log[0].type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(m->GetBitmap(IDB_PLAY), nullptr);
    m->Release();
}

TEST(UIKGDIManager, CursorsComeFromTheProgramsOwnResources) {
    FakeApp app;
    auto* m = new CUIKGDIManager;
    ASSERT_EQ(m->Initialize(), 1);
    EXPECT_EQ(theArrowCursor, LoadCursor(nullptr, IDC_ARROW));
    // Position matters, not the size of the id: kUICursorIds[i] and theUICursors[i] belong
    // together, and 356 really does come before 355.
    const UINT ids[15] = {331, 104, 332, 333, 334, 354, 356, 355, 365, 357, 353, 352, 366, 367, 673};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(kUICursorIds[i], ids[i]);
        EXPECT_NE(theUICursors[i], nullptr) << ids[i];
        // LoadCursor hands back the same shared handle for a resource already loaded, so comparing
        // handles is enough. A null module name means the running program.
        EXPECT_EQ(theUICursors[i], LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(ids[i]))) << ids[i];
    }
    m->Release();
}

TEST(UIKGDIManager, TheBitmapCacheLoadsOnceAndAgainAfterARelease) {
    FakeApp app;
    auto* m = new CUIKGDIManager;
    // GetUIBitmap and ReleaseUIBitmap find the manager through the app, so it must be set before
    // they are called.
    app.gdi = m;
    ASSERT_EQ(m->Initialize(), 1);
    CBitmap* play = GetUIBitmap(IDB_PLAY);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(m->GetBitmap(IDB_PLAY), play);
    BITMAP bm{};
    play->GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 38);
    EXPECT_EQ(bm.bmHeight, 19);
    EXPECT_EQ(m->GetBitmap(12345), nullptr);
    EXPECT_EQ(m->AddBitmap(12345), 0);
    EXPECT_EQ(m->AddBitmap(IDB_BOMB), 1);
    // The size is read again after this release because comparing pointers would not do: a
    // reloaded bitmap may get the old address.
    ReleaseUIBitmap(IDB_PLAY);
    CBitmap* again = m->GetBitmap(IDB_PLAY);
    ASSERT_NE(again, nullptr);
    again->GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 38);
    // The released entry stays in the cache: adding it reports the duplicate.
    m->ReleaseBitmap(IDB_PLAY);
    zsys::DebugOutputCapture debug;
    // An unknown id such as 12345 also gives 0, so only the debug text tells a duplicate from a
    // failed load.
    EXPECT_EQ(m->AddBitmap(IDB_PLAY), 0);
    EXPECT_EQ(debug.Text(), "Warning, duplicate Ressource ID\n");
    app.gdi = nullptr;
    m->Release();
    EXPECT_EQ(GetUIBitmap(IDB_PLAY), nullptr);
    EXPECT_EQ(GetUIFont(0), nullptr);
}

// A text colour that reads on its background is kept; one that does not
// gives way to black or white, whichever stands out more there.
TEST(UIKGDIManager, ATextColourThatCannotBeReadGivesWayToBlackOrWhite) {
    struct Case {
        COLORREF text, back, drawn;
    };
    // For 0x161616 on 0x202020 the levels are 22 and 32, too close though not equal, and white is
    // much further from 32 than black. On 0x808080 the distances are nearly level, 128 to black
    // and 127 to white, and black is expected.
    const Case cases[] = {
        {0x000000, 0xB0B0B0, 0x000000},  // black on the rows' grey: kept
        {0x000000, 0x202020, 0xFFFFFF},  // black on the current group's dark grey
        {0x161616, 0x202020, 0xFFFFFF},  // near-black on dark grey
        {0xFFFFFF, 0xC8C8C8, 0x000000},  // white on light grey
        {0xFFFFFF, 0x606060, 0xFFFFFF},  // white on the selection's grey: kept
        {0x808080, 0x808080, 0x000000},  // the background's own colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadableTextColor(c.text, c.back), c.drawn) << std::hex << c.text << " on " << c.back;
}

// A small icon's bitmap on a background is made once and kept while the
// list lives; another icon or another background is a picture of its own,
// and a picture that could not be made is asked for again.
TEST(UIKGDIManager, ASmallIconsBitmapIsMadeOncePerIconAndBackground) {
    FakeApp app;
    auto* m = new CUIKGDIManager;
    app.gdi = m;
    ASSERT_EQ(m->Initialize(), 1);
    int made = 0;
    // The maker counts its calls, so a picture served from the cache shows as an unchanged count.
    // The test deletes none of the bitmaps it hands over.
    const auto make = [&made] {
        ++made;
        auto* b = new CBitmap;
        b->CreateBitmap(11, 11, 1, 32, nullptr);
        return b;
    };
    struct Ask {
        int icon;
        COLORREF background;
        // A running total over all rows so far, not a count for this row.
        int madeAfter;
    };
    // The last row asks for the first picture again after two others were made: the total stays 3,
    // so newer entries have not pushed it out.
    const Ask asks[] = {{3, RGB(200, 200, 200), 1},
                        {3, RGB(200, 200, 200), 1},
                        {3, RGB(0, 0, 0), 2},
                        {4, RGB(200, 200, 200), 3},
                        {3, RGB(200, 200, 200), 3}};
    CBitmap* first = nullptr;
    for (const Ask& a : asks) {
        CBitmap* b = KeptSmallIconBitmap(a.icon, a.background, make);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(made, a.madeAfter) << "icon " << a.icon;
        if (a.icon == 3 && a.background == RGB(200, 200, 200)) {
            if (!first) first = b;
            EXPECT_EQ(b, first);
        }
    }
    int failed = 0;
    const auto none = [&failed]() -> CBitmap* {
        ++failed;
        return nullptr;
    };
    EXPECT_EQ(KeptSmallIconBitmap(5, 0, none), nullptr);
    EXPECT_EQ(KeptSmallIconBitmap(5, 0, none), nullptr);
    // Both calls reached the maker, so a null result is not remembered as the picture.
    EXPECT_EQ(failed, 2);
    app.gdi = nullptr;
    m->Release();
    // This maker would return a bitmap, so the null can come only from there being no manager.
    EXPECT_EQ(KeptSmallIconBitmap(3, RGB(200, 200, 200), make), nullptr) << "no manager, no picture";
}
