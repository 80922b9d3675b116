// The pages: what each shows when built from its owner's settings and what
// each click, choice and entered value changes there, with the colour box
// of the rendering page and the faults the pages guard against.
#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "prefs_fixture.h"
#include "zelktest/TestSupport.h"

using prefstest::Corners;
using prefstest::PrefsTest;

namespace {

// Takes the float by value to have an address to pass, as SetRenderSetting reads its value through
// a pointer.
void SetFloat(prefstest::Fake3DEditor& e, int which, float f) { e.SetRenderSetting(which, &f); }

// A rate of 0 stands for none given: such a mode is listed as "640x480x16", while one at 60 is
// listed as "1024x768x16 @ 60Hz".
WyDisplayMode Mode(int w, int h, int bpp, int hz = 0) { return WyDisplayMode{w, h, bpp, hz}; }

}  // namespace

// ---------------------------------------------------------------- rendering

TEST_F(PrefsTest, AFogStartAtOrPastTheEndMovesTheEndWithIt) {
    // Fields 38 and 39 hold the fog's start and end, and sliders 41 and 42 go with them. The
    // `other` columns describe the field that was not typed into, which has to follow when its
    // value is pushed.
    struct Case {
        UINT edit;
        const char* typed;
        float start, end;  // before
        float wantStart, wantEnd;
        UINT otherEdit;
        const char* otherText;
        UINT otherSlider;
        int otherPos;
    };
    // In the first row the fog runs from 1 to 40. Typing 50 as the start would cross the end, so
    // the end becomes 50 too. The second row crosses from the other side, 10 as the end pulling
    // the start from 20 down to 10. The last two rows stay in order and leave the other value
    // alone.
    const Case cases[] = {
        {38, "50", 1, 40, 50, 50, 39, "50", 42, 4},
        {39, "10", 20, 100, 10, 10, 38, "10", 41, 0},
        {38, "30", 1, 100, 30, 100, 39, "100", 42, 9},
        {39, "60", 20, 100, 20, 60, 38, "20", 41, 1},
    };
    for (const Case& c : cases) {
        // The fog values go in before the window opens, because the page takes them over when it
        // is built.
        SetFloat(editor, 4, c.start);
        SetFloat(editor, 5, c.end);
        ASSERT_NE(Open(0), nullptr);
        // Counted after opening, so that redraws caused by building the page do not pass for the
        // one the typed value must cause.
        int invalidations = editor.invalidations;
        Type(c.edit, c.typed);
        EXPECT_FLOAT_EQ(editor.Float(4), c.wantStart) << c.typed;
        EXPECT_FLOAT_EQ(editor.Float(5), c.wantEnd) << c.typed;
        EXPECT_EQ(EditText(c.otherEdit), CString(c.otherText)) << c.typed;
        EXPECT_EQ(Slider(c.otherSlider)->GetIntPos(), c.otherPos) << c.typed;
        EXPECT_GT(editor.invalidations, invalidations);
        // Closing lets the next row open a freshly built page on its own values instead of meeting
        // the one already open.
        ClickItem(kPrefsOkId);
        WinPumpMessages();
    }
}

// One setting carries both the tick and the number: 0 is unticked, and anything above is ticked
// with that many frames. The test walks it from 0 to 1 by a click, to 12 by typing, past a refused
// -3, and back to 0.
TEST_F(PrefsTest, TheRealTimeFrameCountFollowsItsBoxAndRefusesNegatives) {
    ASSERT_NE(Open(0), nullptr);
    EXPECT_FALSE(Ticked(162));
    EXPECT_EQ(EditText(163), CString("0"));
    ClickItem(162);
    EXPECT_EQ(editor.settings.playerRealTimeNotifications, 1);
    EXPECT_EQ(EditText(163), CString("1"));
    EXPECT_TRUE(Ticked(162));
    Type(163, "12");
    EXPECT_EQ(editor.settings.playerRealTimeNotifications, 12);
    // The refused value must leave two things alone: the stored 12, and the text, which the page
    // puts back to "12".
    Type(163, "-3");
    EXPECT_EQ(editor.settings.playerRealTimeNotifications, 12);
    EXPECT_EQ(EditText(163), CString("12"));
    Type(163, "0");
    EXPECT_FALSE(Ticked(162));
    // The setting is 0 here, so the first click makes it 1 and the second takes it back to 0,
    // showing that unticking clears the count and not just the tick.
    ClickItem(162);
    ClickItem(162);
    EXPECT_EQ(editor.settings.playerRealTimeNotifications, 0);
    EXPECT_EQ(EditText(163), CString("0"));
}

// Covers the choices that write straight into the editor. A render type is stored twice, as the
// entry's index and as the shade type, and both must agree after a choice.
TEST_F(PrefsTest, RenderTypesAndShowBoxesChangeTheEditorAndRedrawItsViews) {
    // Set before opening so that box 14 starts unticked and its first click has a known direction.
    editor.settings.showCurvesAuthorMode = 0;
    ASSERT_NE(Open(0), nullptr);
    EXPECT_EQ(Combo(6)->GetSelectedString(), CUIKString("Gouraud"));
    EXPECT_FALSE(Ticked(14));
    EXPECT_TRUE(Ticked(13));
    Choose(6, "Wireframe");
    EXPECT_EQ(editor.settings.authorRenderTypeIndex, 0);
    EXPECT_EQ(editor.settings.authorShadeType, 0);
    Choose(12, "Flat");
    EXPECT_EQ(editor.settings.playerRenderTypeIndex, 1);
    EXPECT_EQ(editor.settings.playerShadeType, 1);
    // Drops what opening the page and the choices above have logged, so that the exact comparison
    // further down sees just the clicks.
    editor.log.clear();
    // The page takes the click: the views are redrawn once, by it alone.
    int invalidations = editor.invalidations;
    ClickItem(14);
    EXPECT_EQ(editor.invalidations, invalidations + 1);
    EXPECT_EQ(editor.settings.showCurvesAuthorMode, 1);
    EXPECT_TRUE(Ticked(14));
    // The starting value is read instead of assumed, so this check holds whatever the default for
    // the player's curves is.
    const int playerCurves = editor.settings.showCurvesPlayerMode;
    ClickItem(20);
    EXPECT_EQ(editor.settings.showCurvesPlayerMode, playerCurves ? 0 : 1);
    // Compared as a whole: one extra request to the editor between the clearing and this line
    // fails the test, as does a missing one.
    EXPECT_EQ(editor.log, (std::vector<std::string>{"Curves 1", "Curves 1"}));
    // A setting changed behind the open page: the next click shows the tick
    // by what the setting then holds, not by what the box showed.
    editor.settings.showFramesAuthorMode = 0;
    // Box 13 was ticked on opening while the setting is now 0. Flipping the setting gives 1 and a
    // tick; flipping what the box showed would have removed the tick.
    ClickItem(13);
    EXPECT_EQ(editor.settings.showFramesAuthorMode, 1);
    EXPECT_TRUE(Ticked(13));
    Type(40, "0.25");
    EXPECT_FLOAT_EQ(editor.Float(3), 0.25f);
    Choose(37, "Linear");
    std::int32_t fog = 0;
    editor.GetRenderSetting(1, &fog);
    EXPECT_EQ(fog, 3);
    // A render type outside the names selects nothing when the page is built.
    editor.settings.authorRenderTypeIndex = 7;
    // The combo box is filled when the page is built, so leaving the page and coming back is what
    // makes it meet the index 7.
    SelectPage(1);
    SelectPage(0);
    EXPECT_EQ(Combo(6)->GetCurSel(), -1);
}

// Pins the layout of the environment half of the rendering page in client coordinates, item by
// item.
TEST_F(PrefsTest, TheEnvironmentLinesLieWhereTheyAreDrawn) {
    struct Case {
        const char* name;
        RECT rect;
    };
    // The offset added to the vertical places, so the first item, at T + 33, runs from 51 to 66.
    const int T = 18;
    const Case cases[] = {{"Environment", {340, T + 33, 460, T + 48}},
                          {"Environment Background", {330, T + 50, 620, T + 285}},
                          {"Ambient Color", {380, T + 60, 500, T + 80}},
                          {"Ambient Line", {400, T + 90, 550, T + 91}},
                          {"Fog Settings", {340, T + 100, 600, T + 120}},
                          {"Type:", {340, T + 125, 410, T + 145}},
                          {"Fog Type Combo", {410, T + 125, 520, T + 135}},
                          {"Fog Start:", {340, T + 145, 410, T + 165}},
                          {"Fog Start EditBox", {410, T + 146, 480, T + 159}},
                          {"Fog Start Slider", {490, T + 145, 590, T + 165}},
                          {"Fog End:", {340, T + 165, 410, T + 185}},
                          {"Fog End EditBox", {410, T + 166, 480, T + 179}},
                          {"Fog End Slider", {490, T + 165, 590, T + 185}},
                          {"Fog Density:", {340, T + 185, 410, T + 205}},
                          {"Fog Density EditBox", {410, T + 186, 480, T + 199}},
                          {"Fog Density Slider", {490, T + 185, 590, T + 205}},
                          {"Fog Color", {380, T + 215, 500, T + 235}},
                          {"Fog Line", {400, T + 245, 550, T + 246}},
                          {"Background Color", {380, T + 255, 500, T + 275}}};
    ASSERT_NE(Open(0), nullptr);
    for (const Case& c : cases) {
        // A missing item ends the test here, since its rectangle could not be read. A misplaced
        // one is reported by name and the loop goes on, so one run lists the misplaced items
        // together.
        CUIKGraphicItem* item = W()->GetGraphicItem(CUIKString(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(Corners(item->GetRect()), Corners(c.rect)) << c.name;
    }
}

// Starting on 1024x768x16, a change of driver looks for the same width and height among the new
// driver's modes, takes the same depth if it is there, and otherwise another depth that is
// offered. When no mode has the size, the stored index becomes -1 and the first entry of the list
// is selected.
TEST_F(PrefsTest, ChangingTheDriverKeepsTheModesSizeAndPrefersItsDepth) {
    struct Case {
        std::vector<WyDisplayMode> modes;
        bool windowed;
        int wantIndex;
        const char* wantText;
    };
    // The first two rows hold the same modes in a different order: the 16-bit one wins at index 2
    // as well as at index 1, so the order does not decide. The third has just 32 bits at that size
    // and takes it. The last skips the 8-bit mode at index 0 and takes 24 bits at index 1.
    const Case cases[] = {
        {{Mode(640, 480, 16), Mode(1024, 768, 32, 75), Mode(1024, 768, 16, 60)}, true, 2, "1024x768x16 @ 60Hz"},
        {{Mode(640, 480, 16), Mode(1024, 768, 16, 60), Mode(1024, 768, 32, 75)}, true, 1, "1024x768x16 @ 60Hz"},
        {{Mode(640, 480, 16), Mode(1024, 768, 32)}, true, 1, "1024x768x32"},
        {{Mode(640, 480, 16), Mode(800, 600, 32)}, true, -1, "ZELK Windowed"},
        {{Mode(640, 480, 16), Mode(800, 600, 32)}, false, -1, "640x480x16"},
        {{Mode(1024, 768, 8), Mode(1024, 768, 24)}, true, 1, "1024x768x24"},
    };
    for (const Case& c : cases) {
        // The window of the previous row is closed by now, so no page still refers to the
        // descriptions being freed.
        prefs.drivers.clear();
        prefs.AddDriver("First Driver", true, {Mode(640, 480, 16), Mode(1024, 768, 16), Mode(1024, 768, 8)});
        prefs.AddDriver("Second Driver", c.windowed, c.modes);
        // Mode 1 of the first driver is 1024x768x16, the starting point for every row. Cancel at
        // the end of a row has to bring back exactly these two values.
        editor.settings.playerDriverIndex = 0;
        editor.settings.playerRenderModeIndex = 1;
        ASSERT_NE(Open(0), nullptr);
        EXPECT_EQ(Combo(61)->GetEditText(), CUIKString("1024x768x16"));
        // Three entries: the windowed one, 640x480x16 and 1024x768x16.
        EXPECT_EQ(Combo(61)->GetCount(), 3);  // the 8-bit mode is not offered
        EXPECT_EQ(static_cast<int>(Combo(61)->GetItemData(0)), -1) << "the windowed entry";
        Choose(62, "Second Driver");
        EXPECT_EQ(editor.settings.playerDriverIndex, 1);
        EXPECT_EQ(editor.settings.playerRenderModeIndex, c.wantIndex) << c.wantText;
        EXPECT_EQ(Combo(61)->GetEditText(), CUIKString(c.wantText));
        if (c.wantIndex < 0) {
            EXPECT_EQ(Combo(61)->GetCurSel(), 0);
        }
        // Only modes of 16 bits or more are offered, after "ZELK Windowed"
        // when the driver draws in a window.
        CUIKComboBox* modes = Combo(61);
        // The windowed entry carries -1, which must not be used as an index into the modes, so the
        // loop below starts behind it.
        const int first = c.windowed ? 1 : 0;
        if (c.windowed) {
            EXPECT_EQ(static_cast<int>(modes->GetItemData(0)), -1);
        }
        // An entry's data is its index in the driver's own mode array, not its place in the list.
        // In the last row the list is the windowed entry and then mode 1, because the 8-bit mode 0
        // was left out.
        for (int i = first; i < modes->GetCount(); ++i) EXPECT_GE(c.modes[modes->GetItemData(i)].BitsPerPixel, 16);
        // A choice of mode stores the entry's mode index.
        if (modes->GetCount() > 1) {
            ::SendMessage(ItemWnd(61), CB_SETCURSEL, 1, 0);
            ::SendMessage(Hwnd(), WM_COMMAND, MAKEWPARAM(61, CBN_SELCHANGE), 0);
            // In the first row entry 1 stands behind the windowed one and carries mode 0; for the
            // driver without a window it carries mode 1. Setting the selection by message sends no
            // notification, so the change is reported by hand.
            EXPECT_EQ(editor.settings.playerRenderModeIndex, static_cast<int>(modes->GetItemData(1)));
        }
        // Cancel must undo both the driver and the mode, although the page had already written
        // them to the settings.
        ClickItem(kPrefsCancelId);
        WinPumpMessages();
        EXPECT_EQ(editor.settings.playerDriverIndex, 0);
        EXPECT_EQ(editor.settings.playerRenderModeIndex, 1);
    }
}

// Indexes saved on another machine may not fit the drivers present. A bad driver index becomes 0;
// a bad mode index becomes -1 if the driver draws in a window and 0 if it does not.
TEST_F(PrefsTest, StoredDriverAndModeIndexesOutOfRangeFallBackToTheFirstDriver) {
    struct Case {
        int driver, mode;
        bool windowed;
        int wantMode;
        const char* wantText;
    };
    // Row one: driver 7 does not exist, so driver 0 is taken, and since it draws in a window the
    // mode is -1. Row three: driver 1 exists and is kept, and only its mode 9 is replaced. Row
    // four: the same bad driver, but without a windowed entry the first mode is used.
    const Case cases[] = {{7, 1, true, -1, "ZELK Windowed"},
                          {-2, 0, true, -1, "ZELK Windowed"},
                          {1, 9, true, -1, "ZELK Windowed"},
                          {7, 1, false, 0, "640x480x16"},
                          {0, -1, false, 0, "640x480x16"}};
    for (const Case& c : cases) {
        prefs.drivers.clear();
        prefs.AddDriver("First Driver", c.windowed, {Mode(640, 480, 16), Mode(800, 600, 16)});
        prefs.AddDriver("Second Driver", true, {Mode(640, 480, 32)});
        editor.settings.playerDriverIndex = c.driver;
        editor.settings.playerRenderModeIndex = c.mode;
        ASSERT_NE(Open(0), nullptr);
        int wantDriver = c.driver == 1 ? 1 : 0;
        // Checked before OK is clicked, so it is the building of the page that corrects the stored
        // values, not its closing.
        EXPECT_EQ(editor.settings.playerDriverIndex, wantDriver) << c.driver << " " << c.mode;
        EXPECT_EQ(editor.settings.playerRenderModeIndex, c.wantMode) << c.driver << " " << c.mode;
        EXPECT_EQ(Combo(62)->GetSelectedString(), CUIKString(wantDriver ? "Second Driver" : "First Driver"));
        EXPECT_EQ(Combo(61)->GetEditText(), CUIKString(c.wantText));
        ClickItem(kPrefsOkId);
        WinPumpMessages();
    }
}

// The settings keep colours as ARGB with red in the high byte, while a COLORREF has red in the low
// byte, so the two outer channels change places on the way to the screen.
TEST_F(PrefsTest, SwatchesShowTheirColoursWithRedAndBlueSwappedInABlackFrame) {
    editor.render[6] = 0x00112233u;
    editor.render[2] = 0xFF0000FFu;
    editor.render[7] = 0xFF808080u;
    ASSERT_NE(Open(0), nullptr);
    ::RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    struct Case {
        UINT id;
        COLORREF inside;
    };
    // Swatch 44 shows setting 6, where 0x112233 becomes 0x332211. Swatch 48 shows setting 2, whose
    // pure blue becomes 0xFF0000. Swatch 56 shows setting 7, a grey that the swap leaves as it is.
    const Case cases[] = {{44, 0x332211}, {48, 0xFF0000}, {56, 0x808080}};
    for (const Case& c : cases) {
        CButton* swatch = W()->GetSwatch(c.id);
        ASSERT_NE(swatch, nullptr);
        // The mask leaves out bits 4 to 15, so the check covers the window style in the high word
        // and the button type in the low four bits, and other button styles are free to change.
        EXPECT_EQ(swatch->GetStyle() & 0xFFFF000Fu, 0x5800000Bu) << c.id;
        RECT r;
        // This rectangle is in screen coordinates and the shot is read in client coordinates,
        // hence the mapping that follows.
        swatch->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        uiktest::ClientShot shot(Hwnd());
        // The middle is compared with the colour, and the corner and right edge with the frame.
        // The right side of a rectangle lies outside it, so the last column is at right - 1.
        EXPECT_EQ(shot.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), c.inside) << c.id;
        EXPECT_EQ(shot.At(r.left, r.top), 0x000000u) << c.id;
        EXPECT_EQ(shot.At(r.right - 1, (r.top + r.bottom) / 2), 0x000000u) << c.id;
    }
    // Keeps a picture of the page for a look by eye; the test itself only checks that it could be
    // written.
    std::string path = (zelktest::FramesDir() / "prefs-rendering-page.png").string();
    EXPECT_TRUE(WinSaveWindowImage(Hwnd(), path.c_str()));
}

// Follows one box through its life: opened by one swatch, handed to another, used, cancelled, and
// then closed by leaving the page and by closing the window.
TEST_F(PrefsTest, OneColourBoxServesTheThreeSwatchesAndStaysOwnedWhileOpen) {
    // Three different channels, so that a mix-up of red and blue in loading the box would show.
    editor.render[2] = 0x00204060u;
    ASSERT_NE(Open(0), nullptr);
    ClickSwatch(44);  // the click reaches the window through the disabled swatch
    ASSERT_EQ(prefs.boxesMade, 1);
    // The target tells whose colour the box edits: 1 after the ambient swatch, 2 after the fog
    // swatch, and 0 once no box is open.
    EXPECT_EQ(W()->GetColorTarget(), 1);
    prefstest::FakeColorBox* box = prefs.lastBox;
    EXPECT_EQ(box->shows, 1);
    // The fog swatch retargets the same box and loads the fog colour.
    ClickSwatch(48);
    EXPECT_EQ(prefs.boxesMade, 1);
    EXPECT_EQ(W()->GetColorTarget(), 2);
    // The fog colour 0x204060 splits into red 0x20, green 0x40 and blue 0x60, each divided by 255.
    // Original and current colour must both be loaded, since cancelling falls back on the
    // original.
    EXPECT_NEAR(box->original[0], 0x20 / 255.0f, 1e-6);
    EXPECT_NEAR(box->color[2], 0x60 / 255.0f, 1e-6);
    box->Pick(1, 0, 0);
    // A pick takes effect at once, without waiting for OK in the box. The top byte of the stored
    // word is 0.
    EXPECT_EQ(editor.Word(2), 0x00FF0000u);
    // An entered value of the page does not make the window forget the box.
    Type(38, "12");
    EXPECT_EQ(W()->GetColorBox(), box);
    // A second pick after the typed value proves that the box still has its target: it must change
    // the fog colour again.
    box->Pick(0, 0, 1);
    EXPECT_EQ(editor.Word(2), 0x000000FFu);
    // Cancel in the box puts its first colour back, and the box goes.
    box->Cancel();
    // `box` points to a destroyed object from here on, so the checks below go through the window
    // and the application's counter.
    WinPumpMessages();
    EXPECT_EQ(editor.Word(2), 0x00204060u);
    EXPECT_EQ(W()->GetColorBox(), nullptr);
    EXPECT_EQ(W()->GetColorTarget(), 0);
    EXPECT_EQ(prefs.boxesAlive, 0);
    // A box still open when the page is left, or the window closed, goes too.
    ClickSwatch(56);
    EXPECT_EQ(prefs.boxesAlive, 1);
    SelectPage(2);
    EXPECT_EQ(prefs.boxesAlive, 0);
    // The swatch's control window goes with its page; GetSafeHwnd gives null for it.
    EXPECT_EQ(W()->GetSwatch(56)->GetSafeHwnd(), nullptr);
    SelectPage(0);
    ClickSwatch(56);
    // A value is typed while the box is open, and closing the window afterwards must still find
    // the box and take it along.
    Type(38, "13");
    EXPECT_EQ(prefs.boxesAlive, 1);
    ClickItem(kPrefsOkId);
    WinPumpMessages();
    EXPECT_EQ(prefs.boxesAlive, 0);
}

// ---------------------------------------------------------------- actions

TEST_F(PrefsTest, EnteredStepsAndSizesAreStoredAsConverted) {
    // A large value, to show that the field writes it out in digits and not with an exponent.
    editor.settings.worldSize.Min.x = -1e6f;
    ASSERT_NE(Open(1), nullptr);
    EXPECT_EQ(EditText(187), CString("-1000000"));
    EXPECT_EQ(EditText(68), CString("5"));
    EXPECT_EQ(EditText(100), CString("0.1"));
    using S = CUIK3DLayoutSettings;
    // A function gives the address of the setting, because a pointer to member cannot reach into
    // the nested `worldSize`. The lambdas capture nothing and so convert to plain function
    // pointers.
    struct Case {
        UINT id;
        const char* typed;
        float* (*setting)(S&);
        float want;
    };
    // Every edit box of the page, each typed a value of its own.
    const Case cases[] = {
        {68, "abc", [](S& s) { return &s.objectRotateStep; }, 0.0f},
        {69, "2", [](S& s) { return &s.objectScaleStep; }, 2.0f},
        {70, "3", [](S& s) { return &s.cameraRotateStep; }, 3.0f},
        {71, "4", [](S& s) { return &s.cameraTranslateStep; }, 4.0f},
        {72, "6", [](S& s) { return &s.cameraZoomStep; }, 6.0f},
        {100, "0.25", [](S& s) { return &s.cameraOrthographicZoomStep; }, 0.25f},
        {73, "7", [](S& s) { return &s.cameraRollStep; }, 7.0f},
        {74, "8", [](S& s) { return &s.cameraFovStep; }, 8.0f},
        {145, "45", [](S& s) { return &s.cameraPlaneDistance; }, 45.0f},
        {146, "500", [](S& s) { return &s.cameraPlaneDistanceOrtho; }, 500.0f},
        {153, "250", [](S& s) { return &s.frameZoomPercentage; }, 250.0f},
        {154, "33", [](S& s) { return &s.lightZoomPercentage; }, 33.0f},
        {155, "44", [](S& s) { return &s.cameraZoomPercentage; }, 44.0f},
        {156, "55", [](S& s) { return &s.curvePointZoomPercentage; }, 55.0f},
        {179, "12", [](S& s) { return &s.freeCameraOrbitValue; }, 12.0f},
        {187, "-11", [](S& s) { return &s.worldSize.Min.x; }, -11.0f},
        {188, "-12", [](S& s) { return &s.worldSize.Min.y; }, -12.0f},
        {189, "-13", [](S& s) { return &s.worldSize.Min.z; }, -13.0f},
        {191, "15", [](S& s) { return &s.worldSize.Max.y; }, 15.0f},
        {192, "16", [](S& s) { return &s.worldSize.Max.z; }, 16.0f},
    };
    // The fields are typed one after the other into the same open page. As the values differ, a
    // field wired to the wrong setting would fail its check.
    for (const Case& c : cases) {
        Type(c.id, c.typed);
        EXPECT_FLOAT_EQ(*c.setting(editor.settings), c.want) << c.id;
    }
    // Text that is no number is stored as 0, but the field keeps what was typed; it is not
    // rewritten from the setting.
    EXPECT_EQ(EditText(68), CString("abc"));
    // Field 190 is left out of the table because its value is needed again below: 12.7 is stored
    // in full, and the rounding to 13 happens on display when the page is next built.
    Type(190, "12.7");
    EXPECT_FLOAT_EQ(editor.settings.worldSize.Max.x, 12.7f);
    // Moving a size slider rewrites its box and stores the value.
    float before = editor.settings.cameraZoomPercentage;
    ::SendMessage(ItemWnd(159), WM_KEYDOWN, VK_RIGHT, 0);
    WinPumpMessages();
    EXPECT_NE(editor.settings.cameraZoomPercentage, before);
    EXPECT_NE(EditText(155), CString("44"));
    // One key press moved the slider, and the field's text, converted to a number, must equal the
    // stored value, so slider, field and setting agree.
    EXPECT_FLOAT_EQ(editor.settings.cameraZoomPercentage, static_cast<float>(std::atof(EditText(155).GetString())));
    // The world box shows the stored value rounded the next time.
    SelectPage(2);
    // Going to another page and back rebuilds this one from the settings, which is when the
    // rounded text appears.
    SelectPage(1);
    EXPECT_EQ(EditText(190), CString("13"));
}

// Boxes 176, 177 and 178 stand for the orbit types 0, 1 and 2 and behave as one choice. The
// percentage slider is shown just for type 0.
TEST_F(PrefsTest, TheOrbitChoicesAreOneChoiceAndTheSliderFollowsThePercentage) {
    editor.settings.freeCameraOrbitType = 2;
    editor.settings.freeCameraOrbitValue = 50.0f;
    editor.settings.orbitSelectionType = 1;
    ASSERT_NE(Open(1), nullptr);
    EXPECT_EQ(Combo(183)->GetCurSel(), 1);
    // 50 lies 49 above the lowest value in a span of 99, which is 49.49 of 100 steps; the position
    // is cut to 49.
    EXPECT_EQ(Slider(180)->GetIntPos(), 49);  // 1 to 100 in 100 steps
    EXPECT_TRUE(Slider(180)->IsSliderHidden());
    EXPECT_TRUE(Ticked(178));
    EXPECT_FALSE(Ticked(176));
    ClickItem(176);
    EXPECT_EQ(editor.settings.freeCameraOrbitType, 0);
    EXPECT_FALSE(Slider(180)->IsSliderHidden());
    EXPECT_TRUE(Ticked(176));
    EXPECT_FALSE(Ticked(177));
    EXPECT_FALSE(Ticked(178));
    // Clicking the chosen box again must not untick it, or no orbit type would be shown as chosen.
    ClickItem(176);
    EXPECT_TRUE(Ticked(176));
    ClickItem(177);
    EXPECT_EQ(editor.settings.freeCameraOrbitType, 1);
    EXPECT_TRUE(Slider(180)->IsSliderHidden());
    // The setting stores the position of the entry in the list: "never" is 2 and the locked
    // selection is 1.
    Choose(183, "never");
    EXPECT_EQ(editor.settings.orbitSelectionType, 2);
    Choose(183, "only if selection is locked");
    EXPECT_EQ(editor.settings.orbitSelectionType, 1);
    // A change reported with no entry selected takes the first.
    ::SendMessage(ItemWnd(183), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SendMessage(Hwnd(), WM_COMMAND, MAKEWPARAM(183, CBN_SELCHANGE), 0);
    EXPECT_EQ(editor.settings.orbitSelectionType, 0);
    EXPECT_EQ(Combo(183)->GetCurSel(), 0);
}

// Runs the plain switches of the page through one table. `before` is the default each setting
// should have on opening, so a changed default fails here as well.
TEST_F(PrefsTest, ConstantSizeAndCreationBoxesFlipTheirSettings) {
    ASSERT_NE(Open(1), nullptr);
    struct Case {
        UINT id;
        std::int32_t CUIK3DLayoutSettings::*setting;
        int before;
    };
    const Case cases[] = {{149, &CUIK3DLayoutSettings::constantFrame, 0},
                          {150, &CUIK3DLayoutSettings::constantCamera, 0},
                          {151, &CUIK3DLayoutSettings::constantLight, 0},
                          {152, &CUIK3DLayoutSettings::constantCurvePoint, 0},
                          {173, &CUIK3DLayoutSettings::autoShowLightCone, 1},
                          {172, &CUIK3DLayoutSettings::autoShowCameraCone, 1},
                          {174, &CUIK3DLayoutSettings::autoShowEntitiesInPlayerMode, 0},
                          {175, &CUIK3DLayoutSettings::autoShowSetup, 1}};
    for (const Case& c : cases) {
        // Checked before and after the click: first that the box was built from the setting, then
        // that setting and tick have both turned over.
        EXPECT_EQ(Ticked(c.id), c.before != 0) << c.id;
        ClickItem(c.id);
        EXPECT_EQ(editor.settings.*c.setting, c.before ? 0 : 1) << c.id;
        EXPECT_EQ(Ticked(c.id), c.before == 0) << c.id;
    }
    // Without a debug entity the debug box changes nothing.
    int invalidations = editor.invalidations;
    ClickItem(164);
    // The click must not create an entity where there was none; it is still answered, as the
    // redraw count below shows.
    EXPECT_EQ(editor.debug, nullptr);
    // The grid handler redraws the views for every command.
    EXPECT_EQ(editor.invalidations, invalidations + 1);
}

// The colour box reports with the same message that announces an entered value, and its 1 and 2
// must not be mistaken for item ids on a page that has no colour box.
TEST_F(PrefsTest, ColourBoxReportsOneAndTwoAreNotReadAsTheCancelAndOkButtonsTexts) {
    ASSERT_NE(Open(1), nullptr);
    CUIK3DLayoutSettings before = editor.settings;
    int builds = editor.meshBuilds;
    for (WPARAM report : {1, 2}) ::SendMessage(Hwnd(), CUIKWM_VALIDATE, report, 0);
    // Compares the settings byte for byte, so a change in a field this test does not name is
    // caught too.
    EXPECT_EQ(std::memcmp(&before, &editor.settings, sizeof before), 0);
    EXPECT_NE(W(), nullptr);
    // Both messages did arrive: each one caused a single rebuild of the grid's mesh, while the
    // settings stayed as they were.
    EXPECT_EQ(editor.meshBuilds, builds + 2);
}

// ---------------------------------------------------------------- schematic

// The schematic page's header, its background and each switch's label, with
// their places and the ids the page gives them.
TEST_F(PrefsTest, TheSchematicLinesLieWhereTheyAreDrawn) {
    struct Case {
        const char* name;
        UINT id;
        RECT rect;
    };
    const int T = 18;
    // The header and the labels share the id 80, so an id would not tell them apart. They are
    // looked up by name and the id is checked as a property.
    const Case cases[] = {{"Schematic Options", 80, {40, T + 33, 200, T + 48}},
                          {"Schematic Background", 81, {20, T + 50, 350, T + 330}},
                          {"Automatic link", 80, {65, T + 60, 175, T + 80}},
                          {"Vertical scrollbar", 80, {65, T + 120, 175, T + 140}},
                          {"Strict Multi-selection", 80, {65, T + 140, 340, T + 160}},
                          {"Behaviors' IO centered", 80, {65, T + 300, 340, T + 320}}};
    ASSERT_NE(Open(3), nullptr);
    for (const Case& c : cases) {
        CUIKGraphicItem* item = W()->GetGraphicItem(CUIKString(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->GetItemID(), c.id) << c.name;
        EXPECT_EQ(Corners(item->GetRect()), Corners(c.rect)) << c.name;
    }
}

// A switch on this page concerns the schematic editor alone: one notification per click, and no
// redraw of the 3D views.
TEST_F(PrefsTest, SchematicSwitchesAreAnnouncedOnceAndNotPassedOn) {
    ASSERT_NE(Open(3), nullptr);
    EXPECT_TRUE(Ticked(84));
    int invalidations = editor.invalidations;
    ClickItem(84);
    EXPECT_EQ(schematic->options.horizontalScrollbar, 0);
    EXPECT_FALSE(Ticked(84));
    // Counted exactly. Two announcements for one click would mean that the click was handled
    // twice.
    EXPECT_EQ(schematic->heard, 1);
    // The sender arrives as a CUIKObject pointer, so the window is converted to that base before
    // the addresses are compared.
    EXPECT_EQ(schematic->sender, static_cast<CUIKObject*>(W()));
    // The view took over the new value during the notification, which proves that the option was
    // stored before it was announced.
    EXPECT_FALSE(schematic->viewHasHorizontalBar);
    // Handlers of other pages redraw the views, so an unchanged count shows that the click stopped
    // at this page.
    EXPECT_EQ(editor.invalidations, invalidations);
    ClickItem(93);
    // Box 93 stands for the value 4 of the distribution, and a click stores that value whole.
    EXPECT_EQ(schematic->options.ioDistribution, 4);
    EXPECT_TRUE(Ticked(93));
    EXPECT_EQ(schematic->heard, 2);
    struct Case {
        UINT id;
        std::int32_t CUIKSchematicOptions::*option;
        int after;
    };
    // `after` is the value one click should leave, so the option starts as its opposite, and the
    // first check in the loop relies on that.
    const Case cases[] = {{82, &CUIKSchematicOptions::automaticLink, 1},
                          {83, &CUIKSchematicOptions::automaticScroll, 0},
                          {85, &CUIKSchematicOptions::verticalScrollbar, 0},
                          {86, &CUIKSchematicOptions::strictMultiSelection, 1},
                          {87, &CUIKSchematicOptions::saveScriptSnapshot, 0},
                          {88, &CUIKSchematicOptions::askForTargetableBehavior, 1},
                          {89, &CUIKSchematicOptions::openCloseBehaviorAroundInput, 1},
                          {90, &CUIKSchematicOptions::autoResizeScripts, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Ticked(c.id), c.after == 0) << c.id;  // as built from the option
        ClickItem(c.id);
        EXPECT_EQ(schematic->options.*c.option, c.after) << c.id;
        EXPECT_EQ(Ticked(c.id), c.after != 0) << c.id;
    }
}

// The distribution is kept as bits, and a stored value may have several: 3 is 1 and 2 together and
// ticks both of their boxes.
TEST_F(PrefsTest, AStoredDistributionTicksEveryBoxOfItsBits) {
    schematic->options.ioDistribution = 3;
    ASSERT_NE(Open(3), nullptr);
    EXPECT_TRUE(Ticked(91));
    EXPECT_TRUE(Ticked(92));
    EXPECT_FALSE(Ticked(93));
    ClickItem(93);
    // The click replaces the value instead of adding to it: 3 becomes 4, not 7, and the two other
    // ticks go.
    EXPECT_EQ(schematic->options.ioDistribution, 4);
    EXPECT_FALSE(Ticked(91));
    EXPECT_FALSE(Ticked(92));
    EXPECT_TRUE(Ticked(93));
    // Without a schematic editor the page holds only the fixed items.
    prefs.schematic = nullptr;
    // The page has to be built again to notice that the schematic editor is gone.
    SelectPage(0);
    SelectPage(3);
    EXPECT_EQ(W()->GetGraphicItem(82), nullptr);
    // Just the application's answer was taken away; the fixture holds its own pointer and releases
    // the editor at the end.
    prefs.schematic = schematic;
}

// ---------------------------------------------------------------- engine settings

TEST_F(PrefsTest, TheEnginePageShowsTheVersionAndTheChosenRenderEnginesTexts) {
    prefs.AddEngine("wy3d_glr", "OpenGL renderer", "Quendral", "Wy3D OpenGL", 196);
    prefs.AddEngine("wy3d_soft", "Software renderer", "Somebody", "Wy3D Soft", 7);
    // Names the second engine, so that the page cannot pass by simply showing the first one in the
    // list.
    prefs.options.renderEngine = "wy3d_soft";
    ASSERT_NE(Open(4), nullptr);
    char want[48];
    std::snprintf(want, sizeof want, "(Version %x)", static_cast<unsigned>(QzGetVersion()));
    CUIKString version;
    // Several items may carry the id 130, so the one sought is recognised by how its text begins.
    // If none matches, `version` stays empty and both checks below fail.
    for (int i = 0; i < W()->GetWnd()->GetGraphicItems()->GetCount(); ++i) {
        auto* item = static_cast<CUIKGraphicItem*>(W()->GetWnd()->GetGraphicItems()->GetAt(i));
        if (item->GetItemID() == 130 && std::strncmp(item->GetItemText().GetString(), "(Version", 8) == 0)
            version = item->GetItemText();
    }
    EXPECT_EQ(version, CUIKString(want));
    // The first check ties the text to the library's answer, this one to a fixed number in
    // hexadecimal digits; it has to be updated when the engine's version changes.
    EXPECT_EQ(version, CUIKString("(Version 24091999)"));
    CUIKString text;
    W()->GetGraphicItemText(133, &text);
    EXPECT_EQ(text, CUIKString("Software renderer"));
    // The choice must rewrite the four texts in place, without the page being built again. The
    // engine's own version is shown in decimal, 196 as "196", unlike the library's version above.
    Choose(132, "wy3d_glr");
    EXPECT_EQ(prefs.options.renderEngine, CString("wy3d_glr"));
    const struct {
        UINT id;
        const char* text;
    } shown[] = {{133, "OpenGL renderer"}, {134, "Quendral"}, {135, "Wy3D OpenGL"}, {136, "196"}};
    for (const auto& s : shown) {
        W()->GetGraphicItemText(s.id, &text);
        EXPECT_EQ(text, CUIKString(s.text)) << s.id;
    }
}

TEST_F(PrefsTest, TheEnginePagesControlsLieWhereTheyAreDrawn) {
    struct Case {
        UINT id;
        RECT rect;
    };
    const int T = 18;
    // These controls have ids of their own, so they are looked up by id. The check boxes are 12 by
    // 12, as in 46 to 58 across for the left column.
    const Case cases[] = {
        {132, {220, T + 55, 320, T + 65}}, {139, {46, T + 177, 58, T + 189}},   {140, {186, T + 177, 198, T + 189}},
        {141, {46, T + 197, 58, T + 209}}, {161, {270, T + 192, 300, T + 203}}, {165, {310, T + 215, 450, T + 227}},
        {142, {46, T + 217, 58, T + 229}}, {166, {405, T + 238, 450, T + 253}}, {167, {300, T + 253, 460, T + 272}}};
    ASSERT_NE(Open(4), nullptr);
    for (const Case& c : cases) {
        CUIKGraphicItem* item = W()->GetGraphicItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(Corners(item->GetRect()), Corners(c.rect)) << c.id;
    }
}

// A change on this page goes two ways at once, into the stored options and into the engine, so the
// checks come in pairs.
TEST_F(PrefsTest, EngineOptionsGoToTheEngineAtOnce) {
    // The write mode and the compression level belong to the engine as a whole and outlast a test,
    // so they are given known values first. Bit 1 is set here to see that it survives the changes
    // to bit 2.
    QzSetFileWriteMode(1);
    QzSetCompressionLevel(5);
    prefs.options.compressedData = 1;
    ASSERT_NE(Open(4), nullptr);
    EXPECT_EQ(Combo(161)->GetSelectedString(), CUIKString("5"));
    EXPECT_TRUE(Ticked(142));
    // Label 168, field 166 and slider 167 form the quality line, which belongs to Jpeg and stays
    // hidden for "None".
    EXPECT_TRUE(W()->GetGraphicItem(168)->IsHidden());
    EXPECT_TRUE(Slider(167)->IsSliderHidden());
    Choose(161, "7");
    EXPECT_EQ(prefs.options.compressedDataLevel, 7);
    EXPECT_EQ(QzGetCompressionLevel(), 7);
    Choose(165, "Jpeg");
    EXPECT_EQ(prefs.options.imageCompressionMode, 1);
    EXPECT_EQ(QzGetImageCompressionMode(), 1);
    EXPECT_FALSE(W()->GetGraphicItem(168)->IsHidden());
    EXPECT_FALSE(Slider(167)->IsSliderHidden());
    Type(166, "150");
    // The number goes through as typed, to the option and to the engine alike.
    EXPECT_EQ(prefs.options.jpegQuality, 150);
    EXPECT_EQ(QzGetJpegQuality(), 150);
    EXPECT_TRUE(::IsWindowVisible(ItemWnd(166)));
    Choose(165, "None");
    // The field is a real window, so its visibility is asked of the system, whereas the label and
    // the slider are asked through the toolkit.
    EXPECT_FALSE(::IsWindowVisible(ItemWnd(166)));
    EXPECT_TRUE(W()->GetGraphicItem(168)->IsHidden());
    EXPECT_TRUE(Slider(167)->IsSliderHidden());
    EXPECT_EQ(QzGetImageCompressionMode(), 0);
    // Unticking "Store..." keeps the images outside: bit 2 set, bit 1 kept.
    ClickItem(142);
    // Box 142 is the reverse of its option: the tick stands for images stored in the file, so
    // taking it away sets `externalTextures` to 1. The write mode goes from 1 to 3, and back to 1
    // with the next click.
    EXPECT_EQ(prefs.options.externalTextures, 1);
    EXPECT_FALSE(Ticked(142));
    EXPECT_EQ(QzGetFileWriteMode(), 3u);
    ClickItem(142);
    EXPECT_EQ(QzGetFileWriteMode(), 1u);
    // Sound takes effect at the next start only.
    ClickItem(139);
    EXPECT_EQ(prefs.options.soundEnabled, 0);
    EXPECT_FALSE(Ticked(139));
    ClickItem(140);
    EXPECT_EQ(prefs.options.directInputEnabled, 0);
}

// A stored mode that has no entry must leave the combo box empty instead of falling back to an
// entry the user did not choose.
TEST_F(PrefsTest, AnImageCompressionWithoutAnEntrySelectsNothing) {
    prefs.options.imageCompressionMode = 4;
    ASSERT_NE(Open(4), nullptr);
    EXPECT_EQ(Combo(165)->GetCurSel(), -1);
    EXPECT_TRUE(W()->GetGraphicItem(168)->IsHidden());
    // Only "None" and "Jpeg" are entries; the other named modes select
    // nothing, as does a mode without a name.
    const struct {
        int mode;
        int entry;
    } modes[] = {{0, 0}, {1, 1}, {2, -1}, {3, -1}, {4, -1}, {18, -1}, {20, -1}};
    for (const auto& m : modes) {
        // The option is changed behind the page, and the trip to page 3 and back has the page
        // built again from it.
        prefs.options.imageCompressionMode = m.mode;
        SelectPage(3);
        SelectPage(4);
        EXPECT_EQ(Combo(165)->GetCurSel(), m.entry) << m.mode;
    }
    // The entries carry the mode's number as their data, so a choice stores the number and not the
    // place in the list.
    EXPECT_EQ(Combo(165)->GetItemData(0), 0u);
    EXPECT_EQ(Combo(165)->GetItemData(1), 1u);
}

// Every stored option shows on the page as built; the render engine is
// matched in lower case whatever the case of its file name.
TEST_F(PrefsTest, TheEnginePageOpensOnTheStoredOptions) {
    // The second engine's title is in capitals while the stored name is in lower case. Entry 1
    // must be selected all the same.
    prefs.AddEngine("wy3d_glr", "OpenGL renderer", "Quendral", "Wy3D OpenGL", 196);
    prefs.AddEngine("WY3D_Soft", "Software renderer", "Somebody", "Wy3D Soft", 7);
    prefs.options.renderEngine = "wy3d_soft";
    // These options are set to values that a page showing mere defaults would not match, so the
    // checks below prove that the page reads them.
    prefs.options.soundEnabled = 0;
    prefs.options.directInputEnabled = 0;
    prefs.options.compressedData = 1;
    prefs.options.compressedDataLevel = 3;
    prefs.options.externalTextures = 1;
    prefs.options.imageCompressionMode = 1;
    prefs.options.jpegQuality = 42;
    ASSERT_NE(Open(4), nullptr);
    EXPECT_EQ(Combo(132)->GetCurSel(), 1);
    const struct {
        UINT id;
        const char* text;
    } shown[] = {{133, "Software renderer"}, {134, "Somebody"}, {135, "Wy3D Soft"}, {136, "7"}};
    CUIKString text;
    for (const auto& s : shown) {
        W()->GetGraphicItemText(s.id, &text);
        EXPECT_EQ(text, CUIKString(s.text)) << s.id;
    }
    const struct {
        UINT id;
        // Box 142 is unticked because `externalTextures` is 1; the other three follow their
        // options directly.
        bool ticked;
    } boxes[] = {{139, false}, {140, false}, {141, true}, {142, false}};
    for (const auto& b : boxes) EXPECT_EQ(Ticked(b.id), b.ticked) << b.id;
    EXPECT_EQ(Combo(161)->GetSelectedString(), CUIKString("3"));
    EXPECT_EQ(Combo(165)->GetSelectedString(), CUIKString("Jpeg"));
    // The quality line is shown, its box and slider on the stored quality
    // and tied to each other.
    EXPECT_FALSE(W()->GetGraphicItem(168)->IsHidden());
    EXPECT_FALSE(Slider(167)->IsSliderHidden());
    EXPECT_TRUE(::IsWindowVisible(ItemWnd(166)));
    EXPECT_EQ(EditText(166), CString("42"));
    EXPECT_FLOAT_EQ(Slider(167)->GetPos(), 42.0f);
    // Field and slider each name the other's window as attached, so a change in either one can
    // reach its partner. Both directions are checked because each is set separately.
    EXPECT_EQ(Slider(167)->GetCuikControl()->GetAttachedWindow(), Edit(166)->GetCWnd());
    EXPECT_EQ(Edit(166)->GetCuikControl()->GetAttachedWindow(), Slider(167)->GetCWnd());
    // A choice stores the file name in lower case and writes the chosen
    // engine's texts at once.
    Choose(132, "wy3d_glr");
    // Choosing the other engine first makes this a real change. The list shows the capitals, but
    // the lower-case form is stored, the one the page compares with when it opens.
    Choose(132, "WY3D_Soft");
    EXPECT_EQ(prefs.options.renderEngine, CString("wy3d_soft"));
    // Looks at the painted window instead of the item's text: rows of the description's rectangle
    // are searched for pixels in the text colour, and at least one must be found.
    RECT r = W()->GetGraphicItem(133)->GetRect();
    int ink = 0;
    uiktest::ClientShot shot(Hwnd());
    for (int y = r.top; y < r.bottom; ++y) ink += static_cast<int>(shot.Ink(y, r.left, r.right, theUIColors[1]).size());
    EXPECT_GT(ink, 0);
}

TEST_F(PrefsTest, TheEnginePageAnswersForItsOwnControlsOnly) {
    ASSERT_NE(Open(4), nullptr);
    // Calls the page's handler directly, so its answer can be seen: 1 means that the message was
    // the page's own, 0 that it is left to others.
    auto send = [&](UINT id, UINT code) { return W()->HandleMiscPage(W(), WM_COMMAND, MAKEWPARAM(id, code), 0); };
    // Whatever the notification, the page's seven controls are its own; the
    // check boxes flip on any of them.
    for (UINT id : {132u, 161u, 165u}) EXPECT_EQ(send(id, CBN_DBLCLK), 1) << id;
    for (UINT id : {139u, 140u, 141u, 142u}) {
        // Sent twice on purpose: the second flip undoes the first, so the options are back at
        // their starting values for the checks further down.
        EXPECT_EQ(send(id, 7), 1) << id;
        EXPECT_EQ(send(id, 7), 1) << id;
    }
    // Control 150 belongs to another page and must not be claimed here, even for an ordinary
    // click.
    EXPECT_EQ(send(150, BN_CLICKED), 0);
    // An entered value is refused by this handler although field 166 is on the page, so it must be
    // answered elsewhere.
    EXPECT_EQ(W()->HandleMiscPage(W(), CUIKWM_VALIDATE, 166, 0), 0);
    // An image compression box without a selection changes nothing.
    Combo(165)->SetCurSel(-1);
    // The message is still claimed as the page's own; only the option stays untouched, because
    // there is no entry to take a mode from.
    EXPECT_EQ(send(165, CBN_SELCHANGE), 1);
    EXPECT_EQ(prefs.options.imageCompressionMode, 0);
    // A level box without a selection takes the stored level back.
    prefs.options.compressedDataLevel = 4;
    // With nothing selected there is no level to read, so the page goes the other way and selects
    // the entry for the stored 4. The option must not change.
    Combo(161)->SetCurSel(-1);
    EXPECT_EQ(send(161, CBN_SELCHANGE), 1);
    EXPECT_EQ(Combo(161)->GetSelectedString(), CUIKString("4"));
    EXPECT_EQ(prefs.options.compressedDataLevel, 4);
    Choose(161, "1");
    EXPECT_EQ(prefs.options.compressedDataLevel, 1);
    EXPECT_EQ(QzGetCompressionLevel(), 1);
    // Without a 3D layout editor the page answers nothing and changes nothing.
    prefs.editor = nullptr;
    // `W()` still finds the window, because it asks the fixture's editor and not the application.
    // The handler gives 0 and sound stays on.
    EXPECT_EQ(send(139, BN_CLICKED), 0);
    EXPECT_EQ(prefs.options.soundEnabled, 1);
    prefs.editor = &editor;
}

// Compressing saved files is bit 1 of the engine's write mode, the other bits
// kept.
TEST_F(PrefsTest, TheCompressionBoxSetsAndClearsTheWriteModesFirstBit) {
    // Starts with bit 2 set alone. Ticking the box gives 3 and unticking it gives 2 again; writing
    // a plain 1 or 0 would lose the other bit.
    QzSetFileWriteMode(2);
    ASSERT_NE(Open(4), nullptr);
    EXPECT_FALSE(Ticked(141));
    ClickItem(141);
    EXPECT_EQ(prefs.options.compressedData, 1);
    EXPECT_TRUE(Ticked(141));
    EXPECT_EQ(QzGetFileWriteMode(), 3u);
    ClickItem(141);
    EXPECT_EQ(prefs.options.compressedData, 0);
    EXPECT_EQ(QzGetFileWriteMode(), 2u);
    // The write mode is shared by the whole program, so it is put back to 0 for the tests that
    // follow.
    QzSetFileWriteMode(0);
}

// The quality line appears and goes at once, painted over when it goes.
TEST_F(PrefsTest, TheQualityLineIsPaintedInAndOutAtOnce) {
    ASSERT_NE(Open(4), nullptr);
    // The rectangle is taken while the label is still hidden and serves all three counts.
    RECT r = W()->GetGraphicItem(168)->GetRect();
    auto ink = [&] {
        // A new shot is taken on each call, since an old one would not show what has been painted
        // since. The count adds up, row by row, the pixels in the text colour.
        uiktest::ClientShot shot(Hwnd());
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            n += static_cast<int>(shot.Ink(y, r.left, r.right, theUIColors[1]).size());
        return n;
    };
    EXPECT_EQ(ink(), 0);
    Choose(165, "Jpeg");
    EXPECT_GT(ink(), 0);
    Choose(165, "None");
    // Exactly 0, not merely fewer: hiding the label is not enough, its old pixels must be painted
    // over.
    EXPECT_EQ(ink(), 0);
}
