// The preferences window itself: its place and size per page, the bottom
// bar laid out again for each page, page switching, the openers, the
// save-mode boxes, OK and Cancel with everything they put back.
#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "win/winuser.h"
#include "prefs_fixture.h"
#include "zelktest/WindowPictures.h"

using prefstest::PrefsTest;

namespace {

// Starts from an empty rectangle and returns the window's place in screen coordinates, which is
// why the tests can compare it with fixed positions on the desktop.
RECT WindowRect(PreferencesSetupWindow* w) {
    RECT r{0, 0, 0, 0};
    w->GetWindowRect(&r);
    return r;
}

// Gives an item's place relative to the window's own top left corner, so the expected numbers can
// be written from the window's width and height alone.
RECT ItemRect(PreferencesSetupWindow* w, UINT id) {
    RECT r{0, 0, 0, 0};
    w->GetGraphicItemRect(id, &r);
    return r;
}

// Uses EXPECT for each edge, so one wrong edge does not hide the other three; the label says which
// rectangle failed, since all callers share these four lines.
void ExpectRect(const RECT& r, int l, int t, int rr, int b, const char* what) {
    EXPECT_EQ(r.left, l) << what;
    EXPECT_EQ(r.top, t) << what;
    EXPECT_EQ(r.right, rr) << what;
    EXPECT_EQ(r.bottom, b) << what;
}

}  // namespace

// Opens on page 2 and then walks the other four, so each selection is a real switch from a page of
// another size. The bottom bar is measured after every switch because its items hang on the right
// and bottom edges, which move with the page.
TEST_F(PrefsTest, EveryPageSizesTheWindowCentredAndLaysTheBottomBarOutAgain) {
    ASSERT_NE(Open(2), nullptr);
    EXPECT_EQ(W()->GetCurrentPage(), 2);
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
    EXPECT_EQ(::GetFocus(), Hwnd());
    // The centre is the same for every page: 317 + 390 / 2 = 512 and 219 + 330 / 2 = 384, the
    // middle of a 1024 by 768 area.
    ExpectRect(WindowRect(W()), 317, 219, 317 + 390, 219 + 330, "grid page");
    EXPECT_EQ(Combo(kPrefsPageSelectorId)->GetSelectedString(), CUIKString("3D Layout - Reference Grid"));

    struct Case {
        int page;
        int left, top, width, height;
    };
    // An odd height rounds the top down: for page 1, 384 - 525 / 2 gives 121.5 and the window sits
    // at 121. Page 0 comes last because the checks after the loop look for its items.
    const Case cases[] = {
        {1, 42, 121, 940, 525}, {4, 262, 204, 500, 360}, {3, 327, 179, 370, 410}, {0, 192, 141, 640, 485}};
    for (const Case& c : cases) {
        SelectPage(c.page);
        EXPECT_EQ(W()->GetCurrentPage(), c.page);
        ExpectRect(WindowRect(W()), c.left, c.top, c.left + c.width, c.top + c.height,
                   PreferencesSetupWindow::kPageNames[c.page]);
        const int w = c.width, h = c.height;
        // Worked for page 0, 640 by 485: OK runs from 570 to 613 across and from 455 to 478 down.
        // Cancel shares those rows, further left.
        ExpectRect(ItemRect(W(), kPrefsOkId), w - 70, h - 30, w - 27, h - 7, "OK");
        ExpectRect(ItemRect(W(), kPrefsCancelId), w - 150, h - 30, w - 87, h - 7, "Cancel");
        // The selector keeps its distance from the right edge but a fixed height from the top, so
        // only its horizontal place depends on the page.
        ExpectRect(ItemRect(W(), kPrefsPageSelectorId), w - 230, 24, w - 30, 37, "selector");
        ExpectRect(ItemRect(W(), kPrefsSaveOnExitBoxId), 25, h - 18, 35, h - 8, "save on exit");
        // The 18 here is the height of the title strip, which is checked below as 0 to 18; the
        // background begins where the title ends.
        ExpectRect(ItemRect(W(), kPrefsBackgroundId), 0, 18, w, h, "background");
        ExpectRect(ItemRect(W(), kPrefsSetupBackgroundId), 10, 18 + 30, w - 10, h - 40, "setup background");
        ExpectRect(ItemRect(W(), kPrefsCurrentLabelId), w - 330, 18 + 5, w - 230, 18 + 20, "current label");
        ExpectRect(ItemRect(W(), kPrefsAutoSaveBoxId), 25, h - 33, 35, h - 23, "automatic save");
        ExpectRect(ItemRect(W(), kPrefsAutoSaveLabelId), 40, h - 35, 130, h - 20, "automatic save label");
        ExpectRect(ItemRect(W(), kPrefsSaveOnExitLabelId), 40, h - 20, 130, h - 5, "save on exit label");
        ExpectRect(ItemRect(W(), kUIKDialogTitleId), 0, 0, w, 18, "title");
        // The OK button's window went with its item.
        RECT ok;
        ::GetWindowRect(ItemWnd(kPrefsOkId), &ok);
        // The button is a real child window measured in screen coordinates, so the page's own
        // corner is taken off before comparing with the item's place.
        EXPECT_EQ(ok.left - c.left, w - 70);
        EXPECT_EQ(ok.top - c.top, h - 30);
    }
    // The page of the moment is built once: its items are there, the other
    // pages' are not.
    EXPECT_NE(W()->GetGraphicItem(37), nullptr);
    // Item 115 belongs to page 2 and item 82 to page 3. Both pages were shown earlier in this
    // test, so their absence shows that a switch removes the items of the page it leaves.
    EXPECT_EQ(W()->GetGraphicItem(115), nullptr);
    EXPECT_EQ(W()->GetGraphicItem(82), nullptr);
}

// After a page switch the window shows what a full repaint draws, whether
// the window grew or shrank: the new page's items are painted.
TEST_F(PrefsTest, ASwitchedPageLooksAsAFullRepaintDrawsIt) {
    ASSERT_NE(Open(1), nullptr);
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(Hwnd(), "authoring/app/tests/pictures/prefs-actions-and-interface-page.png");
    // Indexed by page number. Page 1 has no entry because it is the page the window opens on and
    // is compared just above, and the loop never selects it.
    const char* pictures[] = {"authoring/app/tests/pictures/prefs-rendering-page.png", nullptr,
                              "authoring/app/tests/pictures/prefs-reference-grid-page.png",
                              "authoring/app/tests/pictures/prefs-schematic-page.png",
                              "authoring/app/tests/pictures/prefs-engine-page.png"};
    // The read is checked with EXPECT, not ASSERT, because the lambda returns a value and a fatal
    // assertion may only be used in a function returning void.
    auto read = [&] {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(WinReadWindowPixels(Hwnd(), &pixels, &w, &h));
        return pixels;
    };
    // From page 1 the sizes go 500x360, 370x410, 390x330, 640x485: smaller in both directions,
    // then narrower but taller, then wider but lower, then larger in both.
    for (int page : {4, 3, 2, 0}) {
        SelectPage(page);
        WinPumpMessages();
        // Taken before the forced repaint below. Taking it later would compare two full repaints
        // and miss anything the switch itself left unpainted.
        const std::vector<std::uint32_t> shown = read();
        ::RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        WinPumpMessages();
        const std::vector<std::uint32_t> repainted = read();
        // Stops the test on unequal sizes, since the loop below uses one index for both buffers.
        ASSERT_EQ(shown.size(), repainted.size()) << page;
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != repainted[i];
        EXPECT_EQ(differ, 0u) << PreferencesSetupWindow::kPageNames[page];
        zelktest::Picture picture = zelktest::PictureOf(Hwnd());
        if (page == 0) {
            // The render device and mode boxes name the machine's own
            // drivers once an engine has run in this process: left out.
            ASSERT_GE(picture.height, 18 + 278);
            // Blanks rows 256 to 295 and columns 140 to 291. The height check above makes sure
            // that row 295 exists in the picture.
            for (int y = 18 + 238; y < 18 + 278; ++y)
                for (int x = 140; x < 292; ++x) picture.pixels[static_cast<size_t>(y * picture.width + x)] = 0;
        }
        EXPECT_TRUE(zelktest::MatchesPicture(picture, pictures[page]));
    }
}

TEST_F(PrefsTest, TheWindowIsTheOneNamedAndItsFixedItemsOutliveEveryPage) {
    ASSERT_NE(Open(0), nullptr);
    EXPECT_EQ(editor.window, W());
    char title[64] = {};
    ::GetWindowText(Hwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Preferences Setup");
    CUIKGraphicItem* bar = W()->GetTitleItem();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFontIndex(), 1);
    EXPECT_EQ(bar->GetColor(), 0x000000u);
    // Owned by the top-level window of the view it was opened over.
    EXPECT_EQ(::GetWindow(Hwnd(), GW_OWNER), ::GetAncestor(view->GetWnd()->GetSafeHwnd(), GA_ROOT));
    CUIKComboBox* selector = Combo(kPrefsPageSelectorId);
    ASSERT_EQ(selector->GetCount(), 5);
    // Setting the selection by message sends no CBN_SELCHANGE to the parent, so all five names can
    // be read without switching pages. The selection is put back to 0 afterwards to agree with the
    // page shown.
    for (int i = 0; i < 5; ++i) {
        ::SendMessage(ItemWnd(kPrefsPageSelectorId), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        EXPECT_EQ(selector->GetSelectedString(), CUIKString(PreferencesSetupWindow::kPageNames[i]));
    }
    ::SendMessage(ItemWnd(kPrefsPageSelectorId), CB_SETCURSEL, 0, 0);
    // Page 0 is open, so it comes last; put first, it would be no switch at all.
    for (int page : {1, 2, 3, 4, 0}) {
        SelectPage(page);
        for (UINT id : {3u, 128u, 125u, 75u, 105u, 126u, 106u, 127u, 1u, 2u})
            EXPECT_NE(W()->GetGraphicItem(id), nullptr) << page << " " << id;
        EXPECT_EQ(W()->GetGraphicItem(static_cast<UINT>(kUIKDialogTitleId)), W()->GetTitleItem());
    }
    CUIKGraphicItem* tip = W()->GetGraphicItem(kPrefsAutoSaveBoxId);
    EXPECT_STREQ(tip->GetTooltip().GetString(), "Save preferences when leaving this setup (using OK)");
    EXPECT_STREQ(W()->GetGraphicItem(kPrefsSaveOnExitBoxId)->GetTooltip().GetString(),
                 "Save preferences only when leaving Zelk");
}

TEST_F(PrefsTest, SelectingThePageShownOrAnUnknownNameChangesNothing) {
    ASSERT_NE(Open(3), nullptr);
    // The item's address serves as a mark of the page build: if the page were torn down and built
    // again, the window would normally hold a different object under this id.
    CUIKGraphicItem* first = W()->GetGraphicItem(82);
    ASSERT_NE(first, nullptr);
    SelectPage(3);
    EXPECT_EQ(W()->GetGraphicItem(82), first);
    // The added entry matches no page name, so choosing it sends a real selection change that
    // leads to no page.
    Combo(kPrefsPageSelectorId)->AddString("Nowhere");
    Choose(kPrefsPageSelectorId, "Nowhere");
    EXPECT_EQ(W()->GetCurrentPage(), 3);
    EXPECT_EQ(W()->GetGraphicItem(82), first);
    // A selector report that is not a selection change goes to the pages.
    ::SendMessage(Hwnd(), WM_COMMAND, MAKEWPARAM(kPrefsPageSelectorId, CBN_DROPDOWN), 0);
    EXPECT_EQ(W()->GetCurrentPage(), 3);
}

TEST_F(PrefsTest, ASwitchAskedForWhileAPageIsBuiltIsIgnored) {
    ASSERT_NE(Open(3), nullptr);
    int asked = 0;
    // Runs from inside the building of page 0 and asks for page 2. The counter lets only the first
    // call send the request, so the hook cannot set itself off over and over.
    editor.duringRead = [&] {
        if (asked++) return;
        ::SendMessage(ItemWnd(kPrefsPageSelectorId), CB_SETCURSEL, 2, 0);
        ::SendMessage(Hwnd(), WM_COMMAND, MAKEWPARAM(kPrefsPageSelectorId, CBN_SELCHANGE), 0);
    };
    SelectPage(0);
    // Cleared before the later switch to page 2, which must run without interference.
    editor.duringRead = nullptr;
    // Without this check the test would also pass if the hook had never been called.
    EXPECT_GT(asked, 0);
    EXPECT_EQ(W()->GetCurrentPage(), 0);
    EXPECT_NE(W()->GetGraphicItem(37), nullptr);
    EXPECT_EQ(W()->GetGraphicItem(115), nullptr);
    // Once the switch is over the selector works again.
    SelectPage(2);
    EXPECT_EQ(W()->GetCurrentPage(), 2);
    EXPECT_NE(W()->GetGraphicItem(115), nullptr);
}

TEST_F(PrefsTest, AnOpenerReplacesAWindowStillOpenWithoutPuttingItsSettingsBack) {
    ASSERT_NE(Open(0), nullptr);
    HWND first = Hwnd();
    Type(38, "7");
    // Typing takes effect in the editor at once, before OK. The same 7 must still be there after
    // the replacement, which sets replacing apart from cancelling.
    EXPECT_FLOAT_EQ(editor.Float(4), 7.0f);
    PreferencesSetupWindow* second = OnRenderSetupTool();
    WinPumpMessages();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(editor.window, second);
    EXPECT_FLOAT_EQ(editor.Float(4), 7.0f);
    EXPECT_EQ(second->GetMessageHook(), &hook);
    // Only the new window is left.
    int windows = 0;
    // Entries without a CUIK window are skipped before the name is compared, as there is no name
    // to read from them.
    for (CUIKWinWnd* w : host.windows)
        if (w->GetCUIKWindow() && std::strcmp(w->GetCUIKWindow()->GetName(), "Preferences Setup") == 0) ++windows;
    EXPECT_EQ(windows, 1);
    // Without a 3D layout editor there is nothing to open over.
    prefs.editor = nullptr;
    EXPECT_EQ(OnPreferencesCommand(), nullptr);
    prefs.editor = &editor;
}

// The two boxes act as one choice: clicking the ticked one leaves it ticked, and clicking the
// other moves the tick. Mode 0 is the automatic one.
TEST_F(PrefsTest, ExactlyOneSaveModeBoxShowsItsTick) {
    struct Case {
        int mode;
        UINT click;
        int after;
    };
    const Case cases[] = {{0, kPrefsAutoSaveBoxId, 0},
                          {0, kPrefsSaveOnExitBoxId, 1},
                          {1, kPrefsAutoSaveBoxId, 0},
                          {1, kPrefsSaveOnExitBoxId, 1}};
    for (const Case& c : cases) {
        // Set before opening, because the boxes take their first state from it and Cancel must
        // return to it: from 0, a click on save on exit gives 1, and Cancel gives 0 again.
        prefs.saveMode = c.mode;
        ASSERT_NE(Open(4), nullptr);
        EXPECT_EQ(Ticked(kPrefsAutoSaveBoxId), c.mode == 0);
        EXPECT_EQ(Ticked(kPrefsSaveOnExitBoxId), c.mode != 0);
        ClickItem(c.click);
        EXPECT_EQ(prefs.saveMode, c.after) << c.mode << " " << c.click;
        EXPECT_EQ(Ticked(kPrefsAutoSaveBoxId), c.after == 0);
        EXPECT_EQ(Ticked(kPrefsSaveOnExitBoxId), c.after != 0);
        ClickItem(kPrefsCancelId);
        WinPumpMessages();
        EXPECT_EQ(editor.window, nullptr);
        EXPECT_EQ(prefs.saveMode, c.mode);
    }
}

TEST_F(PrefsTest, OkSavesEverythingOnceInTheAutomaticModeOnly) {
    for (int mode : {0, 1}) {
        prefs.saveMode = mode;
        // The counter is cleared for each mode, so a save made in the first round cannot count in
        // the second.
        prefs.saves = 0;
        ASSERT_NE(Open(0), nullptr);
        Type(38, "33");
        ClickItem(kPrefsOkId);
        WinPumpMessages();
        EXPECT_EQ(prefs.saves, mode == 0 ? 1 : 0) << mode;
        EXPECT_EQ(editor.window, nullptr);
        // The change stays in force.
        EXPECT_FLOAT_EQ(editor.Float(4), 33.0f);
    }
}

TEST_F(PrefsTest, EscapePutsBackWhatFourPagesChangedTheEnginesLevelAndWriteModeIncluded) {
    // The engine keeps these settings outside the fixture, so the test sets known values there and
    // gives the options the same ones; both copies are checked again after the cancel.
    QzSetCompressionLevel(5);
    QzSetFileWriteMode(0x10);
    QzSetImageCompressionMode(0);
    QzSetJpegQuality(50);
    prefs.options.compressedDataLevel = 5;
    prefs.options.imageCompressionMode = 0;
    prefs.options.jpegQuality = 50;
    editor.render[4] = 0, editor.render[5] = 0;
    float start = 1.0f, end = 100.0f;
    // The render settings are 32-bit words, so the float's bits are copied in; a plain assignment
    // would convert the number instead.
    std::memcpy(&editor.render[4], &start, 4);
    std::memcpy(&editor.render[5], &end, 4);
    ASSERT_NE(Open(0), nullptr);
    Type(38, "20");
    ClickSwatch(56);
    prefs.lastBox->Pick(1, 0, 0);
    // Full red lands in bits 16 to 23 and the top byte is zero. The cancel must bring back the
    // whole word, 0xFF808080, top byte included.
    EXPECT_EQ(editor.Word(7), 0x00FF0000u);
    SelectPage(1);
    Type(68, "9");
    SelectPage(3);
    ClickItem(84);  // "Horizontal scrollbar"
    ClickItem(92);  // IO aligned from top, separated
    ClickItem(90);  // auto resize scripts
    SelectPage(4);
    Choose(161, "7");
    ClickItem(141);  // "Compressed Data"
    ClickItem(142);  // textures kept outside the file
    Choose(165, "Jpeg");
    Type(166, "80");
    EXPECT_EQ(QzGetCompressionLevel(), 7);
    EXPECT_EQ(QzGetJpegQuality(), 80);
    // The edits on this page add the two low bits and leave the one set at the start: 0x10 | 0x03
    // = 0x13.
    EXPECT_EQ(QzGetFileWriteMode(), 0x13u);
    EXPECT_FLOAT_EQ(editor.Float(4), 20.0f);
    EXPECT_EQ(schematic->options.ioDistribution, 2);
    EXPECT_FALSE(schematic->viewHasHorizontalBar);
    // Counted after the edits, so the rise by one checked below belongs to the cancel and not to
    // the clicks on the schematic page.
    int heard = schematic->heard;

    // The key's release cancels, not its press.
    EscapeKey(true);
    EXPECT_NE(editor.window, nullptr);
    EscapeKey(false);
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_FLOAT_EQ(editor.Float(4), 1.0f);
    EXPECT_EQ(editor.Word(7), 0xFF808080u);
    EXPECT_FLOAT_EQ(editor.settings.objectRotateStep, 5.0f);
    EXPECT_EQ(schematic->options.horizontalScrollbar, 1);
    EXPECT_EQ(schematic->options.ioDistribution, 4);
    EXPECT_EQ(schematic->options.autoResizeScripts, 0);
    // The schematic views are told, and show their bar again.
    EXPECT_EQ(schematic->heard, heard + 1);
    EXPECT_TRUE(schematic->viewHasHorizontalBar);
    EXPECT_EQ(prefs.options.compressedDataLevel, 5);
    EXPECT_EQ(prefs.options.compressedData, 0);
    // Putting back the options alone would leave the engine working at level 7, so its own value
    // is checked as well.
    EXPECT_EQ(QzGetCompressionLevel(), 5);
    EXPECT_EQ(QzGetFileWriteMode(), 0x10u);
    EXPECT_EQ(prefs.options.jpegQuality, 50);
    EXPECT_EQ(QzGetImageCompressionMode(), 0);
    EXPECT_EQ(QzGetJpegQuality(), 50);
    EXPECT_EQ(prefs.saves, 0);
}

TEST_F(PrefsTest, CancelWithNothingChangedTellsTheSchematicEditorNothing) {
    ASSERT_NE(Open(3), nullptr);
    int heard = schematic->heard;
    ClickItem(kPrefsCancelId);
    WinPumpMessages();
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_EQ(schematic->heard, heard);
    // Render settings, grid and debug visibility were all put back once.
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "Place 5"), editor.log.end());
}

TEST_F(PrefsTest, WithoutA3DLayoutEditorTheWindowOnlyHandsMessagesToItsBase) {
    ASSERT_NE(Open(4), nullptr);
    prefs.editor = nullptr;
    ClickItem(139);
    EXPECT_EQ(prefs.options.soundEnabled, 1);
    ClickItem(kPrefsOkId);
    EXPECT_NE(W(), nullptr);
    // The same click on OK now closes the window, which shows that the missing editor was what
    // held it open before.
    prefs.editor = &editor;
    ClickItem(kPrefsOkId);
    WinPumpMessages();
    EXPECT_EQ(editor.window, nullptr);
}
