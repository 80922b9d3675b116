// The status bar as the real engine's console: its panes and their places,
// console lines and errors, the frame-loop buttons, and the picture of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "sys/clock.h"
#include "sys/debugout.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKWindow.h"
#include "win/shellapi.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"
#include "uikit/UIKResult.h"

using uiktest::ClientShot;
using uiktest::Recorder;
using uiktest::WindowTest;

namespace {

class StatusBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top.MoveWindow(0, 0, 1024, 300, TRUE);
        bar = new CUIKStatusBar;
        ASSERT_EQ(bar->Create(&top), 0);
        app.statusBar = bar;
        bar->Layout(0, 277, 1024, 300);
        bar->ShowBar();
        WinPumpMessages();
        theStatusErrorFlag = 0;
        theStatusQuietFlag = 0;
    }
    void TearDown() override {
        app.statusBar = nullptr;
        bar->Release();
        WindowTest::TearDown();
    }
    HWND Bar() { return bar->GetWnd()->GetSafeHwnd(); }
    CUIKWinButton* Button(UINT id) { return bar->GetButton(id)->GetWinButton(); }
    void Press(UINT id, int button = 1) {
        HWND h = Button(id)->GetSafeHwnd();
        POINT p{10, 10};
        ::ClientToScreen(h, &p);
        WinInjectMouse(p.x, p.y, 0, false);
        WinInjectMouse(p.x, p.y, button, true);
        WinInjectMouse(p.x, p.y, button, false);
        WinInjectMouse(p.x, p.y - 100, 0, false);
        WinPumpMessages();
    }
    CUIKStatusBar* bar = nullptr;
};

}  // namespace

TEST_F(StatusBarTest, PanesArePlacedFromTheRightEdge) {
    EXPECT_EQ(bar->GetClassID(), UIK_CLASS_STATUSBAR);
    EXPECT_EQ(bar->GetWnd()->GetDlgCtrlID(), static_cast<int>(kStatusBarControlId));
    EXPECT_EQ(QzGetConsoleWnd(), Bar());
    struct Case {
        UINT id;
        RECT rect;
    };
    const Case cases[] = {
        {kStatusFrame, {0, 0, 1024, 23}},
        {kStatusBitmap, {7, 2, 1024, 23}},
        {kStatusStep, {985, 3, 1023, 22}},
        {kStatusPlayPause, {946, 3, 984, 22}},
        {kStatusRewind, {907, 3, 945, 22}},
        {4098, {904, 3, 906, 22}},
        {kStatusFpsLabel, {873, 3, 903, 22}},
        {kStatusFps, {842, 6, 872, 18}},
        {kStatusProfiler, {824, 3, 841, 22}},
        {kStatusMessage, {620, 6, 820, 18}},
        {kStatusErrorButton, {600, 3, 619, 22}},
        {kStatusZ, {529, 6, 599, 18}},
        {kStatusZLabel, {508, 3, 528, 22}},
        {4099, {505, 3, 507, 22}},
        {kStatusY, {434, 6, 504, 18}},
        {kStatusYLabel, {413, 3, 433, 22}},
        {4100, {410, 3, 412, 22}},
        {kStatusX, {339, 6, 409, 18}},
        {kStatusXLabel, {318, 3, 338, 22}},
        {4101, {315, 3, 317, 22}},
        {kStatusAction, {164, 3, 314, 22}},
        {4102, {161, 3, 163, 22}},
        {kStatusSelection, {10, 6, 156, 18}},
    };
    for (const Case& c : cases) {
        RECT r{};
        bar->GetGraphicItemRect(c.id, &r);
        EXPECT_EQ(CRect(r), CRect(c.rect)) << c.id;
    }
    EXPECT_EQ(bar->GetGraphicItem(4097u), nullptr);
    // The buttons' windows follow their items.
    CRect play;
    Button(kStatusPlayPause)->GetWindowRect(&play);
    bar->GetWnd()->ScreenToClient(&play);
    EXPECT_EQ(play, CRect(946, 3, 984, 22));
    // A second layout moves the panes without making new ones.
    bar->Layout(0, 277, 800, 300);
    RECT moved{};
    bar->GetGraphicItemRect(kStatusStep, &moved);
    EXPECT_EQ(moved.right, 799);
    bar->GetGraphicItemRect(kStatusFrame, &moved);
    EXPECT_EQ(CRect(moved), CRect(0, 0, 800, 23)) << "the ground follows the bar";
    CRect inParent;
    EXPECT_EQ(bar->GetRectInParent(&inParent), 0);
    EXPECT_EQ(inParent, CRect(0, 277, 800, 300));
    EXPECT_EQ(bar->GetRectInParent(nullptr), UIKResult::NothingDone);
    auto* unmade = new CUIKStatusBar;
    EXPECT_EQ(unmade->GetRectInParent(&inParent), -1);
    unmade->Release();
    // A child window needs a parent: without one the bar is not made.
    auto* orphan = new CUIKStatusBar;
    EXPECT_EQ(orphan->Create(nullptr), -1);
    orphan->Release();
}

TEST_F(StatusBarTest, PanesAreMadeAsTheirTableSays) {
    struct Text {
        UINT id;
        int font;
        const char* tooltip;
    };
    const Text texts[] = {
        {kStatusFpsLabel, 1, ""}, {kStatusFps, 0, ""},    {kStatusMessage, 0, "Error Log"}, {kStatusZ, 0, ""},
        {kStatusZLabel, 1, ""},   {kStatusY, 0, ""},      {kStatusYLabel, 1, ""},           {kStatusX, 0, ""},
        {kStatusXLabel, 1, ""},   {kStatusAction, 1, ""}, {kStatusSelection, 0, ""},
    };
    for (const Text& t : texts) {
        CUIKGraphicItem* item = bar->GetGraphicItem(t.id);
        ASSERT_NE(item, nullptr) << t.id;
        EXPECT_EQ(item->GetKind(), CUIK_GRAPHICITEM_TEXT) << t.id;
        EXPECT_EQ(item->GetFontIndex(), t.font) << t.id;
        EXPECT_EQ(item->GetBackColor(), theUIColors[7]) << t.id;
        EXPECT_EQ(item->GetTextColor(), theUIColors[0]) << t.id;
        EXPECT_EQ(item->GetTooltip(), CString(t.tooltip)) << t.id;
    }
    // Until a frame is counted the rate pane reads "NA" beside its caption.
    CUIKString shown;
    bar->GetGraphicItemText(kStatusFpsLabel, &shown);
    EXPECT_EQ(shown, CString("Fps"));
    bar->GetGraphicItemText(kStatusFps, &shown);
    EXPECT_EQ(shown, CString("NA"));
    struct Pressable {
        UINT id;
        UINT bitmaps[5];
        const char* tooltip;
    };
    const Pressable buttons[] = {
        {kStatusStep, {914, 915, 916, 916, 914}, "Step One Frame"},
        {kStatusPlayPause, {907, 908, 909, 910, 907}, "Play / Pause"},
        {kStatusRewind, {911, 912, 913, 913, 911}, "Restore Initial Conditions"},
        {kStatusProfiler, {961, 961, 961, 961, 961}, "Profiler"},
        {kStatusErrorButton, {608, 608, 608, 608, 608}, "Error Log"},
    };
    for (const Pressable& b : buttons) {
        EXPECT_EQ(bar->GetButton(b.id)->GetButtonStyle(), CUIK_BUTTON_HOTBITMAP) << b.id;
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(Button(b.id)->GetBitmapID(state), b.bitmaps[state]) << b.id << " state " << state;
        EXPECT_EQ(bar->GetGraphicItem(b.id)->GetTooltip(), CString(b.tooltip)) << b.id;
    }
    for (UINT id : {4098u, 4099u, 4100u, 4101u, 4102u}) EXPECT_EQ(bar->GetGraphicItem(id)->GetBitmapID(), 705) << id;
    // The outer frame's outline is off and in its fill colour: on screen both
    // look alike, so they are read from the item (the setter answers the
    // flag it replaces).
    CUIKGraphicItem* outer = bar->GetGraphicItem(kStatusFrame);
    EXPECT_EQ(outer->GetBackColor(), theUIColors[6]);
    EXPECT_EQ(outer->SetDrawBorder(0), 0) << "no outline";
    // The inner frame is outlined in palette 2 around its palette-7 fill.
    bar->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ClientShot shot(Bar());
    EXPECT_EQ(shot.At(7, 2), theUIColors[2]);
    EXPECT_EQ(shot.At(8, 3), theUIColors[7]);
    EXPECT_EQ(shot.At(3, 10), theUIColors[6]);
    EXPECT_WINDOW_PICTURE(Bar(), "authoring/uikit/tests/pictures/status-bar.png");
}

// Each pane setter writes its own pane and draws it at once, over whatever
// the bar showed there.
TEST_F(StatusBarTest, PaneSettersWriteTheirPaneAndDrawItAtOnce) {
    struct Case {
        void (CUIKStatusBar::*set)(const char*);
        UINT id;
    };
    const Case cases[] = {
        {&CUIKStatusBar::SetXText, kStatusX},           {&CUIKStatusBar::SetYText, kStatusY},
        {&CUIKStatusBar::SetZText, kStatusZ},           {&CUIKStatusBar::SetFpsText, kStatusFps},
        {&CUIKStatusBar::SetActionText, kStatusAction}, {&CUIKStatusBar::SetSelectionText, kStatusSelection},
    };
    const COLORREF stale = RGB(255, 0, 255);
    for (const Case& c : cases) {
        RECT r{};
        bar->GetGraphicItemRect(c.id, &r);
        CDC* dc = bar->GetWnd()->GetDC();
        dc->FillSolidRect(&r, stale);
        bar->GetWnd()->ReleaseDC(dc);
        std::string value = "v" + std::to_string(c.id);
        (bar->*c.set)(value.c_str());
        CUIKString text;
        bar->GetGraphicItemText(c.id, &text);
        EXPECT_EQ(text, CString(value.c_str())) << c.id;
        EXPECT_EQ(uiktest::ClientPixel(Bar(), r.right - 1, r.bottom - 1), theUIColors[7]) << c.id;
    }
    EXPECT_WINDOW_PICTURE(Bar(), "authoring/uikit/tests/pictures/status-bar-panes-set.png");
}

TEST_F(StatusBarTest, DialogsSitOnTheBarsTopRightCornerAndTheSelectionIsNamed) {
    ASSERT_NE(app.errorLog, nullptr);
    ASSERT_NE(app.profiler, nullptr);
    ASSERT_NE(app.timeSettings, nullptr);
    EXPECT_EQ(app.errorLog->lines, std::vector<std::string>{"Zelk Started"});
    CRect b, log, profiler;
    bar->GetWnd()->GetWindowRect(&b);
    app.errorLog->GetWnd()->GetWindowRect(&log);
    app.profiler->GetWnd()->GetWindowRect(&profiler);
    EXPECT_EQ(log.BottomRight(), CPoint(b.right, b.top));
    EXPECT_EQ(profiler.BottomRight(), CPoint(b.right, b.top));
    EXPECT_EQ(::GetParent(app.profiler->GetWnd()->GetSafeHwnd()), top.GetSafeHwnd());
    CUIKString text;
    bar->GetGraphicItemText(kStatusSelection, &text);
    EXPECT_EQ(text, CString("Nothing Selected"));
    bar->SetSelectionText("Cube");
    bar->GetGraphicItemText(kStatusSelection, &text);
    EXPECT_EQ(text, CString("Cube"));
    bar->SetSelectionText(nullptr);
    bar->GetGraphicItemText(kStatusSelection, &text);
    EXPECT_EQ(text, CString("Nothing Selected"));
    bar->SetActionText(nullptr);
    bar->GetGraphicItemText(kStatusAction, &text);
    EXPECT_EQ(text, CString("No Action"));
    bar->SetFpsText("60");
    bar->GetGraphicItemText(kStatusFps, &text);
    EXPECT_EQ(text, CString("60"));
    EXPECT_TRUE(app.profiler->refreshes.empty());
    // The profiler button: profiling on, the dialog shown, active, refreshed.
    Press(kStatusProfiler);
    EXPECT_EQ(QzIsProfilingEnable(), 1);
    EXPECT_TRUE(app.profiler->GetWnd()->IsWindowVisible());
    EXPECT_EQ(app.profiler->IsActive(), 1);
    bar->SetFpsText("30");
    EXPECT_EQ(app.profiler->refreshes, (std::vector<std::string>{" - ", "30"}));
    // A right click on Play/Pause shows the time settings.
    Press(kStatusPlayPause, 2);
    EXPECT_TRUE(app.timeSettings->GetWnd()->IsWindowVisible());
}

// The real engine prints through its console: QzOutputToConsole sends each
// line to the bar, which shows it white on black in the message pane.
TEST_F(StatusBarTest, TheEnginesConsoleLinesShowLogAndFlagErrors) {
    int beeps = WinMessageBeepCount();
    ASSERT_EQ(QzOutputToConsole("Composition loaded", 0), QZ_OK);
    CUIKString text;
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("Composition loaded"));
    EXPECT_EQ(app.errorLog->lines.back(), "Composition loaded");
    EXPECT_EQ(theStatusErrorFlag, 0);
    EXPECT_EQ(WinMessageBeepCount(), beeps);
    EXPECT_EQ(Button(kStatusErrorButton)->GetFlashTimer(), 0u);
    {
        // White ink (its edges blended into grey) on black, from left + 5.
        ClientShot shot(Bar());
        int light = 0, coloured = 0, firstInk = 1024;
        for (int y = 6; y < 18; ++y)
            for (int x = 620; x < 820; ++x) {
                COLORREF c = shot.At(x, y);
                int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
                if (r != g || g != b) ++coloured;
                if (r >= 0xC0) ++light;
                if (r > 0) firstInk = std::min(firstInk, x);
            }
        EXPECT_GT(light, 20);
        EXPECT_EQ(coloured, 0);
        EXPECT_GE(firstInk, 625);
        EXPECT_EQ(shot.At(818, 16), RGB(0, 0, 0));
    }
    EXPECT_WINDOW_PICTURE(Bar(), "authoring/uikit/tests/pictures/status-bar-console-line.png");

    // An error while quiet: shown, logged and flagged, but no flash, no beep.
    theStatusQuietFlag = 1;
    QzOutputToConsole("Quiet error", 1);
    EXPECT_EQ(theStatusErrorFlag, 1);
    EXPECT_EQ(app.errorLog->lines.back(), "Quiet error");
    EXPECT_EQ(WinMessageBeepCount(), beeps);
    EXPECT_EQ(Button(kStatusErrorButton)->GetFlashTimer(), 0u);

    // An error: one beep, and the Bomb button flashes.
    theStatusQuietFlag = 0;
    theStatusErrorFlag = 0;
    QzOutputToConsole("Script error", 1);
    EXPECT_EQ(theStatusErrorFlag, 1);
    EXPECT_EQ(WinMessageBeepCount(), beeps + 1);
    EXPECT_EQ(Button(kStatusErrorButton)->GetFlashTimer(), kUIKFlashTimer);
    // The flash on: the Bomb button's frame turns red.
    Button(kStatusErrorButton)->SendMessage(WM_TIMER, kUIKFlashTimer, 0);
    EXPECT_EQ(uiktest::ClientPixel(Button(kStatusErrorButton)->GetSafeHwnd(), 0, 0), RGB(255, 0, 0));
    EXPECT_WINDOW_PICTURE(Button(kStatusErrorButton)->GetSafeHwnd(),
                          "authoring/uikit/tests/pictures/status-bar-error-button-flashing.png");
    // It flashes for four seconds in quarter-second steps: the timer's
    // seventeenth tick ends it.
    for (int tick = 2; tick <= 16; ++tick) Button(kStatusErrorButton)->SendMessage(WM_TIMER, kUIKFlashTimer, 0);
    EXPECT_EQ(Button(kStatusErrorButton)->GetFlashTimer(), kUIKFlashTimer);
    Button(kStatusErrorButton)->SendMessage(WM_TIMER, kUIKFlashTimer, 0);
    EXPECT_EQ(Button(kStatusErrorButton)->GetFlashTimer(), 0u);

    std::filesystem::create_directories(ZELK_FRAMES_DIR);
    std::string shot = std::string(ZELK_FRAMES_DIR) + "/uikit_status_bar.png";
    EXPECT_TRUE(WinSaveWindowImage(Bar(), shot.c_str()));
    EXPECT_TRUE(std::filesystem::exists(shot));

    // Without the bar the engine has no console.
    app.statusBar = nullptr;
    bar->Release();
    bar = new CUIKStatusBar;
    EXPECT_EQ(QzOutputToConsole("nobody", 0), QZERR_INVALIDCONSOLEWINDOW);
}

// Work that prints a line per object prints inside a batch: every line is
// still the pane's text in turn and goes to the log in order, and errors
// still flag and beep at once, but the pane is drawn at most every
// kBatchDrawMs and at the batch's end, with the last line.
TEST_F(StatusBarTest, ABatchLogsEveryLineInOrderAndDrawsTheLastAtItsEnd) {
    static DWORD now = 1000;
    zsys::SetMillisecondClock([] { return now; });
    RECT pane{};
    bar->GetGraphicItemRect(kStatusMessage, &pane);
    const COLORREF stale = RGB(255, 0, 255);
    auto smear = [&] {
        CDC* dc = bar->GetWnd()->GetDC();
        dc->FillSolidRect(&pane, stale);
        bar->GetWnd()->ReleaseDC(dc);
    };
    auto corner = [&] { return uiktest::ClientPixel(Bar(), pane.right - 1, pane.bottom - 1); };
    const std::vector<std::string> before = app.errorLog->lines;
    const int beeps = WinMessageBeepCount();
    smear();
    std::vector<std::string> printed;
    {
        CUIKStatusBatch outer;
        EXPECT_EQ(bar->IsInBatch(), 1);
        {
            // A batch inside a batch ends nothing.
            CUIKStatusBatch inner;
            for (int i = 0; i < 300; ++i) {
                printed.push_back("Object Deleted : Box " + std::to_string(i));
                PrintStatus(printed.back().c_str(), 0);
            }
        }
        EXPECT_EQ(bar->IsInBatch(), 1);
        CUIKString text;
        bar->GetGraphicItemText(kStatusMessage, &text);
        EXPECT_EQ(text, CString("Object Deleted : Box 299"));
        EXPECT_EQ(corner(), stale) << "nothing drawn line by line";
        EXPECT_EQ(app.errorLog->lines, before);
        // An error still flags, flashes and beeps at once.
        printed.push_back("Cannot delete");
        PrintStatus(printed.back().c_str(), 1);
        EXPECT_EQ(theStatusErrorFlag, 1);
        EXPECT_EQ(WinMessageBeepCount(), beeps + 1);
        EXPECT_EQ(Button(kStatusErrorButton)->GetFlashTimer(), kUIKFlashTimer);
        // Once the interval has passed, the next line is drawn and the log
        // given what it was kept.
        now += CUIKStatusBar::kBatchDrawMs;
        printed.push_back("Object Deleted : Box 300");
        PrintStatus(printed.back().c_str(), 0);
        EXPECT_EQ(corner(), theUIColors[7]);
        std::vector<std::string> logged = before;
        logged.insert(logged.end(), printed.begin(), printed.end());
        EXPECT_EQ(app.errorLog->lines, logged);
        smear();
        printed.push_back("Object Deleted : Last Box");
        PrintStatus(printed.back().c_str(), 0);
        EXPECT_EQ(corner(), stale);
    }
    EXPECT_EQ(bar->IsInBatch(), 0);
    EXPECT_EQ(corner(), theUIColors[7]) << "the last line drawn at the end";
    std::vector<std::string> logged = before;
    logged.insert(logged.end(), printed.begin(), printed.end());
    EXPECT_EQ(app.errorLog->lines, logged);
    // The pane shows the last line as a line printed alone would.
    auto paneShot = [&] {
        ClientShot shot(Bar());
        std::vector<COLORREF> px;
        for (int y = pane.top; y < pane.bottom; ++y)
            for (int x = pane.left; x < pane.right; ++x) px.push_back(shot.At(x, y));
        return px;
    };
    const std::vector<COLORREF> batched = paneShot();
    PrintStatus("Object Deleted : Last Box", 0);
    EXPECT_EQ(paneShot(), batched);
    // Outside a batch a line is drawn at once again.
    smear();
    PrintStatus("alone", 0);
    EXPECT_EQ(corner(), theUIColors[7]);
    EXPECT_EQ(app.errorLog->lines.back(), "alone");
    zsys::SetMillisecondClock(nullptr);
}

TEST_F(StatusBarTest, TheFrameLoopButtonsDriveTheApplication) {
    std::vector<std::string> heard;
    auto* editor = new Recorder(&heard, "editor");
    for (std::uint32_t id : {34u, 35u, 36u, 37u}) app.center->AddObserver(editor, id);
    // The engine refuses to play: no current level to start after a reset.
    QzReset();
    app.play = [] {
        QZERROR r = QzPlay();
        if (r != QZ_OK) QzPause();
        return r == QZ_OK ? 1 : 0;
    };
    Press(kStatusPlayPause);
    EXPECT_EQ(app.calls, std::vector<std::string>{"Play"});
    EXPECT_EQ(bar->GetButton(kStatusPlayPause)->GetCheck(), 0);
    EXPECT_TRUE(heard.empty());
    // Accepted: checked, `Play`; pressed again: paused, `Pause`.
    app.play = [] { return 1; };
    Press(kStatusPlayPause);
    EXPECT_EQ(bar->GetButton(kStatusPlayPause)->GetCheck(), 1);
    Press(kStatusPlayPause);
    EXPECT_EQ(bar->GetButton(kStatusPlayPause)->GetCheck(), 0);
    Press(kStatusStep);
    Press(kStatusPlayPause);
    Press(kStatusRewind);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"Play", "Play", "Pause", "Step", "Play", "Reset"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"editor:35", "editor:36", "editor:37", "editor:35", "editor:34"}));
    for (UINT id : {kStatusPlayPause, kStatusStep, kStatusRewind}) EXPECT_EQ(bar->GetButton(id)->GetCheck(), 0) << id;
    // The error-log button shows the log.
    Press(kStatusErrorButton);
    EXPECT_TRUE(app.errorLog->GetWnd()->IsWindowVisible());
    SetPlayButtonCheck(TRUE);
    EXPECT_EQ(bar->GetButton(kStatusPlayPause)->GetCheck(), 1);
    // A step takes Play/Pause out and refreshes an active profiler; Rewind
    // takes all three out.
    app.profiler->SetActive(1);
    Press(kStatusStep);
    EXPECT_EQ(bar->GetButton(kStatusPlayPause)->GetCheck(), 0);
    EXPECT_EQ(app.profiler->refreshes, std::vector<std::string>{"<null>"});
    for (UINT id : {kStatusPlayPause, kStatusStep, kStatusRewind}) bar->GetButton(id)->SetCheck(1);
    Press(kStatusRewind);
    for (UINT id : {kStatusPlayPause, kStatusStep, kStatusRewind}) EXPECT_EQ(bar->GetButton(id)->GetCheck(), 0) << id;
    editor->Release();
}

// The bar finds its message pane once; a pane taken away and made anew
// under the same id is the one the next lines go to, and none takes them
// while there is none.
TEST_F(StatusBarTest, LinesGoToTheMessagePaneTheBarHasNow) {
    PrintStatus("first", 0);
    RECT pane{};
    bar->GetGraphicItemRect(kStatusMessage, &pane);
    const std::size_t logged = app.errorLog->lines.size();
    ASSERT_EQ(bar->RemoveGraphicItem(kStatusMessage), 0);
    PrintStatus("nowhere", 0);
    EXPECT_EQ(app.errorLog->lines.size(), logged) << "no pane, no line";
    ASSERT_NE(bar->AddGraphicItem("", CUIK_GRAPHICITEM_TEXT, pane, theUIColors[7], kStatusMessage, nullptr), nullptr);
    PrintStatus("second", 0);
    CUIKString text;
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("second"));
    ASSERT_FALSE(app.errorLog->lines.empty());
    EXPECT_EQ(app.errorLog->lines.back(), "second");
    {
        CUIKStatusBatch batch;
        PrintStatus("in a batch", 0);
    }
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("in a batch"));
    EXPECT_EQ(app.errorLog->lines.back(), "in a batch");
}

TEST_F(StatusBarTest, PrintStatusGoesToTheApplicationsBar) {
    PrintStatus("Resources low, you should save your level & quit", 1);
    CUIKString text;
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("Resources low, you should save your level & quit"));
    EXPECT_EQ(theStatusErrorFlag, 1);
    SetStatusSelectionText("Two objects");
    bar->GetGraphicItemText(kStatusSelection, &text);
    EXPECT_EQ(text, CString("Two objects"));

    // A drawing object that could not be selected: "GDI error" in the bar,
    // at error level, and the place for the debugger.
    theStatusErrorFlag = 0;
    zsys::DebugOutputCapture debug;
    ReportSelectFailure("SelectObject, CUIKGraphicItem::Draw");
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("GDI error"));
    EXPECT_EQ(theStatusErrorFlag, 1);
    EXPECT_EQ(debug.Text(), "SelectObject, CUIKGraphicItem::Draw");
}

namespace {

// Files dropped from the desktop on a framework window whose view takes no
// files (or that has none) are named in the status line as not used.
TEST_F(StatusBarTest, FilesDroppedWhereNoViewTakesThemAreNamed) {
    CUIKWindow* w = MakeWindow("Organizer", CRect(20, 20, 300, 200));
    WinPumpMessages();
    RECT r;
    ::GetWindowRect(w->GetWnd()->GetSafeHwnd(), &r);
    ASSERT_TRUE(WinInjectDropFiles((r.left + r.right) / 2, (r.top + r.bottom) / 2, {"/data/sounds/notes.xyz"}));
    WinPumpMessages();
    CUIKString text;
    bar->GetGraphicItemText(kStatusMessage, &text);
    EXPECT_EQ(text, CString("Cannot use dropped file: notes.xyz"));
    EXPECT_EQ(theStatusErrorFlag, 1);
    w->Release();
}

}  // namespace

// A drop that prints no line of its own worked: the refusal an earlier drop
// left in the message pane goes, and only that; the log keeps every line.
TEST_F(StatusBarTest, ADropThatWorksTakesAnEarlierDropsRefusalAway) {
    struct Case {
        const char* before;  // the pane's line when the drop begins
        const char* during;  // the drop's own line, if any
        const char* after;   // the pane's line when it ends
    };
    const Case cases[] = {
        {"Cannot use dropped file: crate.3ds", nullptr, ""},
        {"Cannot use dropped file: crate.3ds", "Cannot use dropped file: notes.xyz",
         "Cannot use dropped file: notes.xyz"},
        {"Cannot use dropped file: crate.3ds", "Cannot load Sound!", "Cannot load Sound!"},
        {"File Loaded Succesfully", nullptr, "File Loaded Succesfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SCOPED_TRACE(c.during ? c.during : "(none)");
        PrintStatus(c.before, 1);
        const std::size_t logged = app.errorLog->lines.size();
        bar->BeginFileDrop();
        if (c.during) PrintStatus(c.during, 1);
        bar->EndFileDrop();
        CUIKString text;
        bar->GetGraphicItemText(kStatusMessage, &text);
        EXPECT_EQ(text, CString(c.after));
        EXPECT_EQ(app.errorLog->lines.size(), logged + (c.during ? 1 : 0));
    }
}
