// The frame loop over the real engine with the test's millisecond clock, the
// play controls, and the Time Settings dialog that paces the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzTimeManager.h"
#include "app/AppDialogs.h"
#include "app/FrameStopwatch.h"
#include "app_fixture.h"
#include "controls/ZelkEdit.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "zelktest/WindowPictures.h"

namespace {

using apptest::AppProcess;
using apptest::gLayout;
using apptest::gNow;
using apptest::Listener;
using apptest::MakeLayout;

// Runs the real start-up with the recording 3D editor in place, so a test can set gNow, make a
// pass and compare two records: the engine's tick count and what gLayout was asked. Nothing here
// waits for real time; a second of play is 1001 calls with gNow going from 0 to 1000.
class AppLoop : public AppProcess {
protected:
    void SetUp() override {
        // The base goes first because it saves the permanent editor constructors; registering
        // MakeLayout before that would make TearDown put the fake back for later tests.
        AppProcess::SetUp();
        // Has to precede Start, which is where the editor gets made and gLayout gets set.
        RegisterEditorConstructor(kUIK3DEditorType, &MakeLayout);
        theApp.SetRegistryKey(kUIKRegistryKey);
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests use gLayout
        // without checking it again.
        ASSERT_TRUE(Start());
        ASSERT_NE(gLayout, nullptr);
    }
    // Counts engine frames. Tests compare two readings, so ticks made before the first one do not
    // matter.
    static std::uint32_t Ticks() { return QzGetTimeManager()->GetMainTickCount(); }
};

// ---------------------------------------------------------------- the clock

TEST(AppFrameStopwatch, ElapsedTimeIsSignedAcrossTheClocksWrap) {
    // A plain TEST has no fixture to install the clock, so it is set here and taken out again at
    // the end.
    zsys::SetMillisecondClock(&apptest::TestClock);
    struct Case {
        DWORD start;
        DWORD now;
        std::int32_t elapsed;
    };
    // The difference is taken in 32 bits and read as signed: from 0xFFFFFFF0 to 0x10 is 0x20, or
    // 32 ms, across the wrap, and from 100 to 90 is -10 rather than a huge positive time.
    const Case cases[] = {{0, 17, 17}, {0xFFFFFFF0u, 0x10u, 0x20}, {100, 90, -10}, {5, 5, 0}};
    for (const Case& c : cases) {
        gNow = c.start;
        // The stopwatch starts at its construction, so gNow must hold the start value before this
        // line.
        FrameStopwatch w;
        gNow = c.now;
        EXPECT_EQ(w.Elapsed(), c.elapsed) << c.start << " -> " << c.now;
    }
    // Due for a rate: at least 1000 / r ms, never at 0 ms nor for a rate <= 0;
    // the wait until due counts to the first whole millisecond that is.
    struct Due {
        DWORD elapsed;
        int rate;
        int due;
        // The value is -1 when the rate is 0 or less, as no wait would ever make it due.
        std::int32_t until;
    };
    // At 60 the period is 16.67 ms, so 16 is one short and 17 is due; at 30 it is 33.33 ms, so 34
    // is the first. A rate of 1000000 has a period far below 1 ms, yet 0 ms is still not due and
    // the wait is 1.
    const Due dues[] = {{16, 60, 0, 1}, {17, 60, 1, 0},     {33, 30, 0, 1},  {34, 30, 1, 0},   {49, 20, 0, 1},
                        {50, 20, 1, 0}, {0, 1000000, 0, 1}, {500, 0, 0, -1}, {500, -5, 0, -1}, {1, 1000, 1, 0}};
    for (const Due& d : dues) {
        gNow = 1000;
        FrameStopwatch w;
        gNow = 1000 + d.elapsed;
        EXPECT_EQ(w.IsDue(d.rate), d.due) << d.elapsed << " ms at " << d.rate;
        EXPECT_EQ(w.UntilDue(d.rate), d.until) << d.elapsed << " ms at " << d.rate;
    }
    // Restart returns the clock reading it starts from, here the 1001 left by the last row.
    EXPECT_EQ(FrameStopwatch().Restart(), gNow);
    zsys::SetMillisecondClock(nullptr);
}

// ---------------------------------------------------------------- the pass

struct LoopCase {
    const char* name;
    // With 0 every pass is a due frame and frameRate has no effect on the counts.
    int limited;
    int frameRate;
    // With 0 the engine steps on each due frame; with 1 behavioralRate alone paces it, apart from
    // the frames.
    int separate;
    int behavioralRate;
    int trace;
    int steps;  // engine frames over the passes at 0, 1, ... 1000 ms
    // Passes on which UpdateFrame was given a nonzero argument; the other passes still call it,
    // with 0.
    int dueFrames;
    // Follows dueFrames, not steps, when trace is on: with frames at 60 and behaviors at 20 there
    // are 58 notices for 20 steps. It is 0 when trace is off.
    int traceNotices;
};

// WithParamInterface adds only the parameter. TestWithParam would bring a second testing::Test
// base beside the one that AppLoop already has.
class AppLoopRates : public AppLoop, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(AppLoopRates, PassesEachMillisecondForOneSecond) {
    const LoopCase& c = GetParam();
    theCUIKApp.SetFrameRateLimited(c.limited);
    theCUIKApp.SetFrameRate(c.frameRate);
    theCUIKApp.SetBehavioralRateSeparate(c.separate);
    theCUIKApp.SetBehavioralRate(c.behavioralRate);
    theCUIKApp.SetTraceMode(c.trace);
    Listener listener({UINotify::EngineStep});
    // The rates are set before Play, and gNow is still 0 from SetUp, so the first period is
    // measured from 0.
    theCUIKApp.Play();
    EXPECT_EQ(theCUIKApp.IsPlaying(), 1);
    std::uint32_t before = Ticks();
    // The flag is global, so it is cleared to count only failures of the passes below.
    theStatusErrorFlag = 0;
    // Both ends are included, which gives 1001 passes; the pass at 1000 is the one that makes the
    // twentieth 50 ms step.
    for (DWORD t = 0; t <= 1000; ++t) {
        gNow = t;
        EXPECT_EQ(theCUIKApp.Process(), 1);
    }
    EXPECT_EQ(theStatusErrorFlag, 0) << "passes that do not fail report no failure";
    EXPECT_EQ(static_cast<int>(Ticks() - before), c.steps);
    EXPECT_EQ(gLayout->dueFrames, c.dueFrames);
    EXPECT_EQ(gLayout->updates, 1001) << "the layout is updated on every pass";
    EXPECT_EQ(listener.Count(UINotify::EngineStep), c.traceNotices);
    // theCUIKApp is shared by the tests of the process, so tracing is not left on for the next
    // one.
    theCUIKApp.SetTraceMode(0);
}

// A limited frame waits for the first whole millisecond past its period and the remainder is not
// carried over: 17 ms at 60 gives 1000 / 17 = 58 frames, not 60, and 34 ms at 30 gives 29.
// Separate behaviors at 20 get 20 steps even with frames at 60; if they were checked only on those
// frames, each step would wait until 51 ms and only 19 would fit. A rate of 0 or less stops just
// what it paces.
const LoopCase kLoopCases[] = {
    {"NoLimit", 0, 60, 0, 60, 1, 1001, 1001, 1001},       {"Limited60", 1, 60, 0, 60, 0, 58, 58, 0},
    {"Limited60Traced", 1, 60, 0, 60, 1, 58, 58, 58},     {"Limited30", 1, 30, 0, 60, 0, 29, 29, 0},
    {"Limited60Separate20", 1, 60, 1, 20, 1, 20, 58, 58}, {"Separate20Unlimited", 0, 60, 1, 20, 1, 20, 1001, 1001},
    {"LimitedRateZero", 1, 0, 0, 60, 1, 0, 0, 0},         {"SeparateRateZero", 0, 60, 1, 0, 0, 0, 1001, 0},
    {"LimitedNegative", 1, -5, 0, 60, 0, 0, 0, 0},
};
// The name becomes part of the test's name, so it must be unique in the table and hold only
// characters that gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, AppLoopRates, ::testing::ValuesIn(kLoopCases),
                         [](const ::testing::TestParamInfo<LoopCase>& i) { return std::string(i.param.name); });

// Play is not called. The frame rate is unlimited after start-up, so all 100 passes are due frames
// for the layout while the tick count stands still.
TEST_F(AppLoop, WhilePausedTheEngineDoesNotAdvanceButTheLayoutIsUpdated) {
    std::uint32_t before = Ticks();
    for (DWORD t = 0; t < 100; ++t) {
        gNow = t;
        theCUIKApp.Process();
    }
    EXPECT_EQ(Ticks(), before);
    EXPECT_EQ(gLayout->dueFrames, 100);
}

TEST_F(AppLoop, AnIdlePassRunsTheLoopAndAMinimizedFrameStopsIt) {
    theCUIKApp.Play();
    std::uint32_t before = Ticks();
    // gNow does not move between the two calls; without a limit each pass still steps the engine
    // once, which gives the difference of 2.
    EXPECT_EQ(theApp.OnIdle(0), TRUE);
    EXPECT_EQ(theApp.OnIdle(1), TRUE);
    EXPECT_EQ(Ticks() - before, 2u);
    EXPECT_EQ(theApp.MinimizeMainFrame(), 1);
    EXPECT_EQ(theApp.IsMainFrameShown(), 0);
    EXPECT_EQ(theApp.IsMainFrameMinimized(), 1);
    // FALSE tells the message loop that there is no more idle work, so it waits for a message
    // instead of spinning while minimized.
    EXPECT_EQ(theApp.OnIdle(2), FALSE);
    EXPECT_EQ(theApp.RestoreMainFrame(), 1);
    EXPECT_EQ(theApp.IsMainFrameShown(), 1);
    EXPECT_NE(theApp.GetMainFrame()->GetStyle() & WS_THICKFRAME, 0u) << "restored with its sizing border";
    EXPECT_EQ(theApp.OnIdle(3), TRUE);
    EXPECT_EQ(theApp.MaximizeMainFrame(), 1);
    // A maximized frame drops its sizing border, and RestoreMainFrame puts it back.
    EXPECT_EQ(theApp.GetMainFrame()->GetStyle() & WS_THICKFRAME, 0u);
    // Maximizing straight from the minimized frame brings the loop back too.
    EXPECT_EQ(theApp.MinimizeMainFrame(), 1);
    EXPECT_EQ(theApp.OnIdle(4), FALSE);
    EXPECT_EQ(theApp.MaximizeMainFrame(), 1);
    EXPECT_EQ(theApp.IsMainFrameShown(), 1);
    EXPECT_EQ(theApp.OnIdle(5), TRUE);
}

// The fake's counters are never cleared, so each check is on the total so far and the order of the
// calls matters.
TEST_F(AppLoop, PlayPauseStepAndResetDriveTheEngineAndTheLayout) {
    Listener listener({UINotify::SetupRefresh, UINotify::EngineStep});
    theCUIKApp.Play();
    EXPECT_EQ(QzIsPlaying(), 1);
    EXPECT_EQ(theCUIKApp.IsReset(), 0);
    EXPECT_EQ(gLayout->authoring, 0);
    EXPECT_EQ(gLayout->alwaysRender, 1);
    // Play with the selection hidden asks for mode 7. The Pause that follows adds no entry, as the
    // later list {7, 8, 9} shows.
    EXPECT_EQ(gLayout->helperModes, std::vector<int>{7});
    theCUIKApp.Pause();
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    EXPECT_EQ(gLayout->authoring, 1);
    EXPECT_EQ(gLayout->alwaysRender, 0);
    // One whole frame while the composition stays paused.
    std::uint32_t before = Ticks();
    // Tracing is on for this one call only, so the single EngineStep notice counted below comes
    // from Step.
    theCUIKApp.SetTraceMode(1);
    EXPECT_EQ(theCUIKApp.Step(), 1);
    theCUIKApp.SetTraceMode(0);
    EXPECT_EQ(Ticks() - before, 1u);
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(gLayout->invalidations, 1);
    EXPECT_EQ(gLayout->authoring, 1);
    EXPECT_EQ(listener.Count(UINotify::EngineStep), 1) << "a traced step says so once";
    // With the selection shown while playing, play and pause say so.
    gLayout->showSelection = 1;
    theCUIKApp.Play();
    theCUIKApp.Pause();
    // With the selection shown, Play asks for 8 and Pause for 9; the 7 is left from the first
    // Play.
    EXPECT_EQ(gLayout->helperModes, (std::vector<int>{7, 8, 9}));
    // The refresh is addressed to a class of receivers. Listener observes the id but has not set
    // the setup editors' class, so it hears none; FakeSetup below sets it and does.
    EXPECT_EQ(listener.Count(UINotify::SetupRefresh), 0) << "no setup editor listens to all";
    theCUIKApp.Reset();
    EXPECT_EQ(theCUIKApp.IsReset(), 1);
    EXPECT_EQ(theCUIKApp.IsEngineReset(), 1);
    // One came from Step and one from Reset, so Play and Pause asked for none.
    EXPECT_EQ(gLayout->invalidations, 2);
}

namespace {

// A setup editor: the refreshes its class is sent, with their senders.
class FakeSetup : public CUIKNotificationReceiver {
public:
    FakeSetup() {
        // Without this class id the observer would stay silent, like the plain Listener in the
        // test above.
        SetClassID(UIK_CLASS_SETUPEDITOR);
        theCUIKApp.GetNotificationCenter()->AddObserver(this, UINotify::SetupRefresh);
    }
    // The center was given this object's address, and the object dies at the end of the test body,
    // before TearDown ends the application.
    ~FakeSetup() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    int ReceiveNotification(CUIKNotification* n) override {
        // A null sender is recorded too: it is how an anonymous refresh shows up in the list.
        senders.push_back(n->GetSender());
        return 0;
    }
    std::vector<CUIKObject*> senders;
};

}  // namespace

TEST_F(AppLoop, ThePlayControlsTellTheSetupEditorsAndPutTheLayoutInItsMode) {
    FakeSetup setup;
    // Play with the selection shown: the 3D frame takes the keys, and the
    // setup editors hear it from the application.
    gLayout->showSelection = 1;
    ::SetFocus(theCUIKApp.GetStatusBar()->GetWnd()->GetSafeHwnd());
    theCUIKApp.Play();
    // The focus was put on the status bar first, so finding it on the 3D frame proves that Play
    // moved it.
    EXPECT_EQ(::GetFocus(), theCUIKApp.GetMainWindow()->Get3DWindow()->GetWinFrame()->GetSafeHwnd());
    // The sender is the main window object, and Play sends exactly one refresh.
    EXPECT_EQ(setup.senders, std::vector<CUIKObject*>{theCUIKApp.GetMainWindow()});
    // A step: back to authoring, views drawn when marked, and an anonymous
    // refresh.
    gLayout->authoring = 0;
    // Both fields are set to their playing values by hand, so the checks after Step can pass only
    // if Step itself changes them.
    gLayout->alwaysRender = 1;
    EXPECT_EQ(theCUIKApp.Step(), 1);
    EXPECT_EQ(gLayout->authoring, 1);
    EXPECT_EQ(gLayout->alwaysRender, 0);
    EXPECT_EQ(setup.senders, (std::vector<CUIKObject*>{theCUIKApp.GetMainWindow(), nullptr}));
    // Reset does the same to the layout, and a pause leaves the initial state.
    gLayout->authoring = 0;
    gLayout->alwaysRender = 1;
    theCUIKApp.Reset();
    EXPECT_EQ(gLayout->authoring, 1);
    EXPECT_EQ(gLayout->alwaysRender, 0);
    EXPECT_EQ(theCUIKApp.IsReset(), 1);
    // Nothing is playing here, yet Pause still clears the reset state.
    theCUIKApp.Pause();
    EXPECT_EQ(theCUIKApp.IsReset(), 0);
}

TEST_F(AppLoop, SetPausedMovesThePlayButtonWithThePlay) {
    CUIKButton* play = theCUIKApp.GetStatusBar()->GetButton(kStatusPlayPause);
    ASSERT_NE(play, nullptr);
    // The argument is the paused state, so 0 starts play and checks the button, and 1 does the
    // reverse.
    EXPECT_EQ(SetPaused(0), 1);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 1);
    EXPECT_EQ(play->GetCheck(), 1);
    EXPECT_EQ(SetPaused(1), 1);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    EXPECT_EQ(play->GetCheck(), 0);
}

TEST_F(AppLoop, TheEngineStoppingByItselfEndsPlaying) {
    theCUIKApp.Play();
    EXPECT_EQ(theCUIKApp.IsPlaying(), 1);
    QzPause();
    // IsPlaying takes the engine's state into account: the application did not pause, yet the
    // answer turns to 0.
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    QzPlay();
    // An answer taken from the engine alone would be 1 here, since the engine does play again.
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0) << "only the application starts play";
}

// ---------------------------------------------------------------- Time Settings

class AppTimeSettings : public AppLoop {
protected:
    void SetUp() override {
        AppLoop::SetUp();
        // The status bar already has the dialog after start-up, so the tests can work its controls
        // without showing it first.
        dialog_ = dynamic_cast<TimeSettingsDialog*>(theCUIKApp.GetStatusBar()->GetTimeSettings());
        ASSERT_NE(dialog_, nullptr);
    }
    // SendMessage returns once the click has been handled, so its effect can be checked on the
    // next line.
    void Click(UINT id) { ::SendMessage(::GetDlgItem(dialog_->m_hWnd, static_cast<int>(id)), BM_CLICK, 0, 0); }
    // Setting the text of a single-line edit raises its change notice, so the dialog reacts as it
    // does to typing.
    void Type(UINT id, const char* text) { ::SetWindowText(::GetDlgItem(dialog_->m_hWnd, static_cast<int>(id)), text); }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog_->m_hWnd, static_cast<int>(id))) != FALSE; }
    // Reads the engine, not the dialog or the application. It is static so that its address fits
    // the read columns of the tables below.
    static float Scale() { return QzGetTimeManager()->GetTimeScaleFactor(); }
    TimeSettingsDialog* dialog_ = nullptr;
};

TEST_F(AppTimeSettings, OpeningChangesNothing) {
    theCUIKApp.GetStatusBar()->ShowTimeSettings();
    EXPECT_TRUE(::IsWindowVisible(dialog_->m_hWnd));
    EXPECT_EQ(theCUIKApp.IsFrameRateLimited(), 0);
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 60);
    EXPECT_EQ(theCUIKApp.IsBehavioralRateSeparate(), 0);
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 60);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    // Each group of rates or factors stays disabled until its own box or button turns it on.
    EXPECT_FALSE(Enabled(kTimeFrame30));
    EXPECT_FALSE(Enabled(kTimeBehaviorField));
    EXPECT_FALSE(Enabled(kTimeScale2));
    ::RedrawWindow(dialog_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_WINDOW_PICTURE(dialog_->m_hWnd, "authoring/app/tests/pictures/time-settings-opened.png");
}

TEST_F(AppTimeSettings, EachClickAndEachTypedValueActsAtOnce) {
    Click(kTimeLimitFrameRate);
    EXPECT_EQ(theCUIKApp.IsFrameRateLimited(), 1);
    // Limiting applies the checked button at once, so the rate drops from 60 to 30.
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 30) << "30 Fps is checked from the start";
    EXPECT_TRUE(Enabled(kTimeFrameField));
    Type(kTimeFrameField, "15");
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 15);
    EXPECT_EQ(::IsDlgButtonChecked(dialog_->m_hWnd, kTimeFrameCustom), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog_->m_hWnd, kTimeFrame30), BST_UNCHECKED);
    Click(kTimeFrame60);
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 60);
    Click(kTimeLimitFrameRate);
    EXPECT_EQ(theCUIKApp.IsFrameRateLimited(), 0);
    EXPECT_EQ(theCUIKApp.GetFrameRate(), 60) << "the rate stays, unlimited";

    Click(kTimeSeparateRate);
    EXPECT_EQ(theCUIKApp.IsBehavioralRateSeparate(), 1);
    // Unlike the frame limit, separating does not apply the checked button: 30 is checked, but the
    // rate stays 60.
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 60) << "unchanged until a rate is chosen";
    Click(kTimeBehavior20);
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 20);
    Type(kTimeBehaviorField, "0");
    // Zero is a valid entry, and it stops the behaviors as the SeparateRateZero case shows.
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 0);
    Type(kTimeBehaviorField, "x");
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 0) << "a field that does not read keeps the value";
    Click(kTimeLinkRates);
    EXPECT_EQ(theCUIKApp.IsBehavioralRateSeparate(), 0);

    Click(kTimeMultiply);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    Click(kTimeScale8);
    EXPECT_FLOAT_EQ(Scale(), 8.0f);
    Type(kTimeScaleField, "1.5");
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    Click(kTimeMultiply);
    // Turning the multiplier off puts the engine back to 1 while the dialog keeps 1.5 for the next
    // time.
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Click(kTimeMultiply);
    EXPECT_FLOAT_EQ(Scale(), 1.5f) << "the selected factor comes back";
    // Cancel keeps every change.
    ::SendMessage(dialog_->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    // IDCANCEL does not undo anything, as the changes were applied when they were made.
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    EXPECT_EQ(theCUIKApp.GetBehavioralRate(), 0);
}

TEST_F(AppTimeSettings, EveryRateAndFactorButtonTakesItsValue) {
    EXPECT_EQ(::IsDlgButtonChecked(dialog_->m_hWnd, kTimeBehavior30), BST_CHECKED);
    // These three clicks enable the groups, which start disabled, before their buttons are used.
    Click(kTimeSeparateRate);
    Click(kTimeLimitFrameRate);
    Click(kTimeMultiply);
    const struct {
        UINT id;
        float value;
        // Rates are whole numbers and the factor is a float; reading all of them as float lets one
        // table and one comparison serve both.
        float (*read)();
    } buttons[] = {
        {kTimeBehavior20, 20, [] { return float(theCUIKApp.GetBehavioralRate()); }},
        {kTimeBehavior30, 30, [] { return float(theCUIKApp.GetBehavioralRate()); }},
        {kTimeBehavior60, 60, [] { return float(theCUIKApp.GetBehavioralRate()); }},
        {kTimeFrame20, 20, [] { return float(theCUIKApp.GetFrameRate()); }},
        {kTimeFrame30, 30, [] { return float(theCUIKApp.GetFrameRate()); }},
        {kTimeFrame60, 60, [] { return float(theCUIKApp.GetFrameRate()); }},
        {kTimeScale2, 2, &Scale},
        {kTimeScale4, 4, &Scale},
        {kTimeScale8, 8, &Scale},
    };
    for (const auto& b : buttons) {
        Click(b.id);
        EXPECT_FLOAT_EQ(b.read(), b.value) << b.id;
    }
    // A typed value selects its group's "Custom" alone (the last buttons
    // clicked, 60 Fps and 8x, unchecked); the Custom buttons take their
    // field again.
    const struct {
        UINT field;
        const char* text;
        UINT presets[3];
        UINT custom;
    } typed[] = {
        {kTimeBehaviorField, "25", {kTimeBehavior20, kTimeBehavior30, kTimeBehavior60}, kTimeBehaviorCustom},
        {kTimeFrameField, "45", {kTimeFrame20, kTimeFrame30, kTimeFrame60}, kTimeFrameCustom},
        {kTimeScaleField, "3", {kTimeScale2, kTimeScale4, kTimeScale8}, kTimeScaleCustom},
    };
    for (const auto& t : typed) {
        // Typing alone moves the check mark: no Custom button is clicked here, and the preset that
        // was checked gives way.
        Type(t.field, t.text);
        for (UINT id : t.presets) EXPECT_EQ(::IsDlgButtonChecked(dialog_->m_hWnd, id), BST_UNCHECKED) << id;
        EXPECT_EQ(::IsDlgButtonChecked(dialog_->m_hWnd, t.custom), BST_CHECKED) << t.custom;
    }
    const struct {
        UINT preset, custom;
        float value;
        float (*read)();
    } customs[] = {
        {kTimeBehavior20, kTimeBehaviorCustom, 25, [] { return float(theCUIKApp.GetBehavioralRate()); }},
        {kTimeFrame20, kTimeFrameCustom, 45, [] { return float(theCUIKApp.GetFrameRate()); }},
        {kTimeScale2, kTimeScaleCustom, 3, &Scale},
    };
    for (const auto& c : customs) {
        // The preset first moves the value away, for example from 25 to 20, so the Custom click
        // must bring 25 back from the field's text.
        Click(c.preset);
        Click(c.custom);
        EXPECT_FLOAT_EQ(c.read(), c.value) << c.custom;
    }
    // Limiting or multiplying again applies the checked value.
    const struct {
        UINT box, preset;
        float value;
        float (*read)();
    } again[] = {
        {kTimeLimitFrameRate, kTimeFrameCustom, 45, [] { return float(theCUIKApp.GetFrameRate()); }},
        {kTimeLimitFrameRate, kTimeFrame20, 20, [] { return float(theCUIKApp.GetFrameRate()); }},
        {kTimeMultiply, kTimeScale4, 4, &Scale},
        {kTimeMultiply, kTimeScaleCustom, 3, &Scale},
    };
    for (const auto& a : again) {
        Click(a.preset);
        Click(a.box);
        // The rate survives unlimiting, so it is set to 60 here; the check passes only if limiting
        // again applies the button. With 20 checked it goes 20, 60, then 20.
        theCUIKApp.SetFrameRate(60);
        Click(a.box);
        EXPECT_FLOAT_EQ(a.read(), a.value) << a.preset;
    }
    // The factor's group is enabled as a whole, its field included.
    EXPECT_TRUE(Enabled(kTimeScaleField));
}

TEST_F(AppTimeSettings, TheNumericFieldsAreSmallTypedAndInTheInterfaceColours) {
    const struct {
        UINT id;
        int style;
    } fields[] = {{kTimeFrameField, 1}, {kTimeBehaviorField, 1}, {kTimeScaleField, 8}};
    for (const auto& f : fields) {
        // FromHandlePermanent finds only a window object already attached to the handle, so this
        // proves that the dialog put its own ZelkEdit on the field.
        auto* edit = dynamic_cast<ZelkEdit*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog_->m_hWnd, int(f.id))));
        ASSERT_NE(edit, nullptr) << f.id;
        EXPECT_EQ(edit->GetEditStyle(), f.style) << f.id;
        CRect r;
        edit->GetWindowRect(&r);
        EXPECT_EQ(r.Size(), CSize(25, 12)) << f.id;
        EXPECT_EQ(edit->GetBackColor(), GetUIColor(2)) << f.id;
        EXPECT_EQ(edit->GetTextColor(), GetUIColor(7)) << f.id;
    }
    char text[16] = {};
    ::GetWindowText(::GetDlgItem(dialog_->m_hWnd, kTimeScaleField), text, sizeof text);
    // The factor is shown with two decimals before anything is typed.
    EXPECT_STREQ(text, "1.00");
}

// The dialog's limit reaches the loop: 30 is checked from the start, a frame comes every 34 ms,
// and the 29th falls at 986 ms. Behaviors are not separate, so ticks equal frames, as in the
// Limited30 case.
TEST_F(AppTimeSettings, ALimitOfThirtyPacesTheLoop) {
    Click(kTimeLimitFrameRate);
    theCUIKApp.Play();
    std::uint32_t before = Ticks();
    for (DWORD t = 0; t <= 1000; ++t) {
        gNow = t;
        theCUIKApp.Process();
    }
    EXPECT_EQ(Ticks() - before, 29u);
}

}  // namespace
