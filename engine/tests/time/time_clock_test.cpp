// The frame clock: delta, scale, pause, reset, statistics roll-over and
// user profiling, driven by a hand-set clock.
#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzTimeManager.h"
#include "time_fixtures.h"
#include "zelktest/TestSupport.h"

using timetest::Clock;
using timetest::TM;

namespace {

// Plays and runs one frame of `ms` milliseconds.
void Frame(Clock& clock, double ms) {
    // The clock moves first, so that PreProcess sees ms as the length of this frame. Its answer is
    // dropped; tests that expect the paused answer call PreProcess themselves.
    clock.Advance(ms);
    TM()->PreProcess();
}

}  // namespace

// The real delta is the frame cut to whole milliseconds and may be 0; the delta is also scaled,
// then raised to at least 1. So 0.4 ms gives 0 and 1, and 1.5 ms at half scale is 0.75, raised to
// 1.
TEST(TimeClock, DeltaIsWholeMillisecondsAtLeastOne) {
    struct Case {
        double frameMs;
        float scale;
        std::uint32_t delta;      // GetLastDeltaTime
        std::uint32_t realDelta;  // GetRealLastDeltaTime
    };
    const Case cases[] = {
        {0.4, 1.0f, 1, 0},    {0.0, 1.0f, 1, 0},    {1.0, 1.0f, 1, 1}, {16.7, 1.0f, 16, 16},
        {33.9, 1.0f, 33, 33}, {40.0, 0.5f, 20, 40}, {1.5, 0.5f, 1, 1}, {10.0, 2.0f, 20, 10},
    };
    for (const Case& c : cases) {
        // Each row starts over at 5000 ms with a reset and a play, so that c.frameMs is all that
        // passes before its one frame.
        Clock clock(5000.0);
        TM()->OnQzReset();
        TM()->OnQzPlay();
        TM()->SetTimeScaleFactor(c.scale);
        Frame(clock, c.frameMs);
        EXPECT_EQ(TM()->GetLastDeltaTime(), c.delta) << c.frameMs << " ms at scale " << c.scale;
        EXPECT_EQ(TM()->GetRealLastDeltaTime(), c.realDelta) << c.frameMs << " ms";
    }
}

TEST(TimeClock, BeforeTheFirstPlayTheDeltaIsOneAndTheClockIsPaused) {
    // The time manager lives from the library's load to its unload and a
    // reset keeps its frame count and last delta: the clock as the load
    // leaves it is only seen in a process of the case's own.
    zelktest::CheckInAProcessOfItsOwn([] {
        EXPECT_EQ(TM()->IsPaused(), 1);
        EXPECT_EQ(TM()->GetLastDeltaTime(), 1u);
        EXPECT_EQ(TM()->GetMainTickCount(), 0u);
        EXPECT_EQ(TM()->GetTimeScaleFactor(), 1.0f);
        EXPECT_EQ(TM()->GetCallbackMask(), 0x4324u);
        EXPECT_EQ(QzGetManagerByGuid(QzGUID(0x89CE7B32, 0)), TM());
    });
}

TEST(TimeClock, HalfScaleHalvesAbsoluteTime) {
    Clock clock;
    const std::uint32_t ticks = TM()->GetMainTickCount();  // the program's frames so far
    TM()->OnQzPlay();
    TM()->SetTimeScaleFactor(0.5f);
    for (int i = 0; i < 10; ++i) Frame(clock, 20.0);
    // Ten frames of 20 ms are 200 real ms; at half scale each counts 10, which sums to 100.
    EXPECT_EQ(TM()->GetRealAbsoluteTime(), 200u);
    EXPECT_EQ(TM()->GetAbsoluteTime(), 100u);
    EXPECT_EQ(TM()->GetLastDeltaTime(), 10u);
    EXPECT_EQ(TM()->GetMainTickCount(), ticks + 10u);
}

TEST(TimeClock, ScaleChangeAppliesFromTheNextFrame) {
    Clock clock;
    TM()->OnQzPlay();
    Frame(clock, 30.0);
    TM()->SetTimeScaleFactor(3.0f);
    // The new scale does not touch the delta of the frame already run. The next frame gives 30 * 3
    // = 90, and absolute time sums what each frame counted: 30 + 90 = 120.
    EXPECT_EQ(TM()->GetLastDeltaTime(), 30u);
    Frame(clock, 30.0);
    EXPECT_EQ(TM()->GetLastDeltaTime(), 90u);
    EXPECT_EQ(TM()->GetAbsoluteTime(), 120u);
}

TEST(TimeClock, TenSecondsOfPauseAreNotCounted) {
    Clock clock(2000.0);
    const std::uint32_t ticks = TM()->GetMainTickCount();  // the program's frames so far
    TM()->OnQzReset();
    TM()->OnQzPlay();
    Frame(clock, 16.0);
    TM()->OnQzPause();
    clock.Advance(10000.0);
    // Frames while paused change nothing but answer the pause.
    EXPECT_EQ(TM()->PreProcess(), QZERR_PAUSED);
    EXPECT_EQ(TM()->GetMainTickCount(), ticks + 1u);
    TM()->OnQzPlay();
    Frame(clock, 16.0);
    // The play takes the clock up from the present, so this delta is 16 and not 10016. The tick
    // leaves out the pause as well: 2000 + 16 + 10000 + 16 = 12032, less 10000, is 2032.
    EXPECT_EQ(TM()->GetLastDeltaTime(), 16u);
    EXPECT_EQ(TM()->GetRealAbsoluteTime(), 32u);
    EXPECT_FLOAT_EQ(TM()->GetPausedTime(), 10000.0f);
    EXPECT_EQ(QzGetTick(), static_cast<int>(clock.Now() - 10000.0));
}

TEST(TimeClock, TimeBeforeTheFirstPlayCountsAsPaused) {
    Clock clock(100.0);
    TM()->OnQzReset();
    // The reset pauses at 100 ms, so the 500 ms until the play go to the paused time, and the 7 ms
    // frame is counted alone.
    clock.Advance(500.0);
    TM()->OnQzPlay();
    EXPECT_FLOAT_EQ(TM()->GetPausedTime(), 500.0f);
    Frame(clock, 7.0);
    EXPECT_EQ(TM()->GetLastDeltaTime(), 7u);
}

TEST(TimeClock, ResetClearsPlayTimesButKeepsFrameCountAndDelta) {
    Clock clock;
    const std::uint32_t ticks = TM()->GetMainTickCount();  // the program's frames so far
    TM()->OnQzPlay();
    Frame(clock, 25.0);
    Frame(clock, 25.0);
    // The reset puts the clock back in pause and clears its sums of time, but the frame count and
    // last delta read across it still hold the old values.
    TM()->OnQzReset();
    EXPECT_EQ(TM()->IsPaused(), 1);
    EXPECT_EQ(TM()->GetAbsoluteTime(), 0u);
    EXPECT_EQ(TM()->GetRealAbsoluteTime(), 0u);
    EXPECT_EQ(TM()->GetPausedTime(), 0.0f);
    EXPECT_EQ(TM()->GetMainTickCount(), ticks + 2u);
    EXPECT_EQ(TM()->GetLastDeltaTime(), 25u);
    EXPECT_EQ(TM()->PreProcess(), QZERR_PAUSED);
}

TEST(TimeClock, StatisticsRollOverAtEachFrame) {
    Clock clock;
    TM()->OnQzPlay();
    Frame(clock, 10.0);  // the first frame takes the counter's first reading
    // This is the live record, filled by hand here. The pointer outlives the roll-over: the checks
    // after the next frame read the restarted fields through it.
    QzStats* current = QzGetCurrentStats();
    current->RenderTime = 0.010f;
    current->BehaviorTime = 0.005f;
    current->MessageTime = 0.002f;
    current->SoundTime = 0.001f;
    current->ParameterOperationsTime = 0.5f;
    current->BehaviorGraphTime = 0.25f;
    current->CollisionTime = 0.5f;
    current->AnimationTime = 0.5f;
    current->IKTime = 0.5f;
    current->FloorTime = 0.5f;
    current->BuildingBlockTime = 0.5f;
    current->EntityCount = 7;
    current->BeObjectsExecuted = 3;
    current->BehaviorsExecuted = 4;
    current->BuildingBlockCalls = 5;
    current->LinksTested = 6;
    current->DelayedLinksQueued = 8;
    current->UserProfile0 = 1.0f;
    current->UserProfile1 = 1.0f;
    current->UserProfile2 = 1.0f;
    current->UserProfile3 = 1.0f;
    Frame(clock, 50.0);

    QzStats last{};
    QzGetProfileStats(&last);
    // Times are in seconds: 50 ms on the hand-set counter is 500000 steps at 10 MHz, or 0.050.
    // OtherTime is what render, behavior, message and sound leave, 0.050 - 0.018 = 0.032. The
    // remaining times were set to 0.25 or more, so that taking one of them off as well would show.
    EXPECT_NEAR(last.TotalFrameTime, 0.050f, 1e-5);
    EXPECT_NEAR(last.OtherTime, 0.050f - 0.010f - 0.005f - 0.002f - 0.001f, 1e-5);
    EXPECT_EQ(last.RenderTime, 0.010f);
    EXPECT_EQ(last.BeObjectsExecuted, 3);
    EXPECT_EQ(last.UserProfile2, 1.0f);

    // The timed fields restart; the others belong to the parts that fill them.
    for (float f :
         {current->RenderTime, current->ParameterOperationsTime, current->CollisionTime, current->AnimationTime,
          current->IKTime, current->FloorTime, current->SoundTime, current->BuildingBlockTime, current->UserProfile0,
          current->UserProfile1, current->UserProfile2, current->UserProfile3})
        EXPECT_EQ(f, 0.0f);
    for (int n : {current->BeObjectsExecuted, current->BehaviorsExecuted, current->BuildingBlockCalls,
                  current->LinksTested, current->DelayedLinksQueued})
        EXPECT_EQ(n, 0);
    EXPECT_EQ(current->BehaviorTime, 0.005f);
    EXPECT_EQ(current->MessageTime, 0.002f);
    EXPECT_EQ(current->BehaviorGraphTime, 0.25f);
    EXPECT_EQ(current->EntityCount, 7);
}

TEST(TimeClock, OtherTimeNeverGoesNegativeAndPausedFramesStillRollOver) {
    Clock clock;
    // The test never plays the clock, so both frames are refused. This first one still takes the
    // counter reading from which the 20 ms are measured.
    TM()->PreProcess();
    QzGetCurrentStats()->RenderTime = 5.0f;
    clock.Advance(20.0);
    EXPECT_EQ(TM()->PreProcess(), QZERR_PAUSED);
    QzStats last{};
    QzGetProfileStats(&last);
    EXPECT_NEAR(last.TotalFrameTime, 0.020f, 1e-5);
    // 0.020 - 5.0 would be -4.98, so the result is held at 0.
    EXPECT_EQ(last.OtherTime, 0.0f);
    EXPECT_EQ(QzGetCurrentStats()->RenderTime, 0.0f);
}

TEST(TimeClock, UserProfileSlots) {
    Clock clock;
    struct Case {
        unsigned slot;
        float QzStats::*field;  // null: not shown in the statistics
    };
    const Case cases[] = {{0, &QzStats::UserProfile0},
                          {1, &QzStats::UserProfile1},
                          {2, &QzStats::UserProfile2},
                          {3, &QzStats::UserProfile3},
                          {4, nullptr},
                          {15, nullptr}};
    for (const Case& c : cases) {
        // Start and end pairs add up within a frame and answer in seconds: 2 ms gives 0.002, and
        // the 3 ms pair after it 0.002 + 0.003 = 0.005.
        QzUserProfileStart(c.slot);
        clock.Advance(2.0);
        EXPECT_NEAR(QzUserProfileEnd(c.slot), 0.002f, 1e-6) << c.slot;
        QzUserProfileStart(c.slot);
        clock.Advance(3.0);
        float sum = QzUserProfileEnd(c.slot);
        EXPECT_NEAR(sum, 0.005f, 1e-6) << c.slot;
        EXPECT_EQ(QzGetLastUserProfileTime(c.slot), sum);
        if (c.field) {
            EXPECT_EQ(QzGetCurrentStats()->*c.field, sum) << c.slot;
        }
    }
    // Slots past 15 do nothing.
    QzUserProfileStart(16);
    EXPECT_EQ(QzUserProfileEnd(16), 0.0f);
    EXPECT_EQ(QzGetLastUserProfileTime(16), 0.0f);
    EXPECT_EQ(QzGetLastUserProfileTime(1000), 0.0f);
    // A new frame clears the sums.
    TM()->PreProcess();
    // The clock was not played in this test, so a refused frame clears the sums too.
    for (unsigned s = 0; s < 16; ++s) EXPECT_EQ(QzGetLastUserProfileTime(s), 0.0f) << s;
}

TEST(TimeClock, EngineFrameUsesTheTimeManagerClock) {
    Clock clock;
    const std::uint32_t ticks = TM()->GetMainTickCount();  // the program's frames so far
    // With no current level the play answers an error, but the clock starts all the same, and the
    // 40 ms delta below relies on it.
    EXPECT_EQ(QzPlay(), QZERR_NOCURRENTLEVEL);
    EXPECT_EQ(TM()->IsPaused(), 0);
    clock.Advance(40.0);
    QzProcess();
    EXPECT_EQ(TM()->GetLastDeltaTime(), 40u);
    QzPause();
    clock.Advance(10000.0);
    QzProcess();  // not playing: no frame
    // The second QzProcess ran no frame, so one is counted. The 10000 ms before it stay out: the
    // next delta is 12, not 10012, and real time is 40 + 12 = 52.
    EXPECT_EQ(TM()->GetMainTickCount(), ticks + 1u);
    QzPlay();
    clock.Advance(12.0);
    QzProcess();
    EXPECT_EQ(TM()->GetLastDeltaTime(), 12u);
    EXPECT_EQ(TM()->GetRealAbsoluteTime(), 52u);
    QzReset();
    EXPECT_EQ(TM()->IsPaused(), 1);
    EXPECT_EQ(TM()->GetAbsoluteTime(), 0u);
}
