// Debug mode over the running application: one behavior at a time, the
// locked context, leaving a behavior, trace mode and its menu entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzScene.h"
#include "app_fixture.h"
#include "host/Notifications.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"

namespace {

using apptest::AppProcess;
using apptest::gLayout;
using apptest::Listener;
using apptest::MakeLayout;

// A block that stays active for `gStayFrames` frames, then leaves by its output.
int gStayFrames = 0;
// gStayFrames is one counter shared by all blocks running Hold, so two blocks in a frame take two
// counts from it. The test comes before the decrement: starting from 2, the first two calls return
// 1 and leave 1, then 0; the third finds 0, activates output 0 and returns 0, leaving -1.
int Hold(QzBehavior* b, int) {
    if (gStayFrames-- > 0) return 1;
    b->ActivateOutput(0, 1);
    return 0;
}

// Starts the application for each test with a level scene as the current scene. Tests fill it
// through AddObject, then drive theCUIKApp and compare its state with the engine's debug context,
// the log rows and the notices a Listener collects.
class AppDebug : public AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        // The layout constructor and the profile value are put in place before Start(), so both
        // exist when the application comes up. SetRegistryKey precedes WriteProfileInt because MFC
        // chooses the profile store by it.
        RegisterEditorConstructor(kUIK3DEditorType, &MakeLayout);
        theApp.SetRegistryKey(kUIKRegistryKey);
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
        ASSERT_TRUE(Start());
        level_ = QzGetCurrentLevel();
        level_->CreateLevelScene();
        scene_ = level_->GetLevelScene();
        ASSERT_NE(scene_, nullptr);
        // AddObject and SetActive write to scene_, so it must be the scene the engine runs. A
        // failed ASSERT here keeps the test body from running.
        ASSERT_EQ(QzGetCurrentScene(), scene_);
    }

    // An object with one script S holding one block A (run by Hold).
    QzBeObject* AddObject(const char* name, bool activeInScene) {
        QzBeObject* o = CreateQzBeObject(name);
        QzBehavior* s = CreateQzBehavior((std::string(name) + " script").c_str());
        s->UseGraph();
        s->AddInput("In");
        s->AddOutput("Out");
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        QzBehavior* a = CreateQzBehavior("A");
        a->AddInput("In");
        a->AddOutput("Out");
        a->SetFunction(&Hold);
        s->AddSubBehavior(a);
        // The link carries the signal from the script's own input to A's input, so entering the
        // script starts A. Nothing is linked to A's output, so activating it starts no further
        // block.
        QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
        l->SetInBehaviorIO(s->GetInput(0));
        l->SetOutBehaviorIO(a->GetInput(0));
        s->AddSubBehaviorLink(l);
        o->AddScript(s);
        s->Activate(1, 1);
        level_->AddObject(o);
        scene_->AddObjectToScene(o, 0);
        scene_->AddObjectToScene(s, 0);
        // Flags are kept per scene, so both the object and its script must be in scene_ before
        // SetActive can change theirs.
        SetActive(o, activeInScene);
        QzGetBehaviorManager()->AddObject(o);
        return o;
    }
    void SetActive(QzObject* o, bool active) {
        QZ_SCENEOBJECT_FLAGS f = scene_->GetObjectFlags(o);
        // Only the active bit changes; the other scene flags of the object are written back as
        // they were read.
        scene_->SetObjectFlags(o, active ? (f | QZ_SCENEOBJECT_ACTIVE) : (f & ~QZ_SCENEOBJECT_ACTIVE));
        // The class must be exactly QZCID_BEOBJECT for the scripts to follow. A script is a
        // QzBehavior, so the recursion ends one level down.
        if (o->GetClassID() == QZCID_BEOBJECT)
            for (int i = 0; i < static_cast<QzBeObject*>(o)->GetScriptCount(); ++i)
                SetActive(static_cast<QzBeObject*>(o)->GetScript(i), active);
    }
    // The behavior steps of one whole debug frame taken straight from the
    // engine, once the scripts run as they will from then on (the first
    // frame also enters them).
    static int StepsOfAFrame() {
        // The count of the frame that enters the scripts is thrown away, since it may differ from
        // that of the frames after it.
        StepsOfOneFrame();
        return StepsOfOneFrame();
    }
    static int StepsOfOneFrame() {
        QzPlay();
        QzProcessDebugStart(40.0f);
        // Counting starts at 1 because the call that returns zero is a step too: two nonzero
        // returns and then a zero make three steps.
        int steps = 1;
        while (QzProcessDebugStep()) ++steps;
        QzProcessDebugEnd();
        // Pausing again gives the test the engine in the state it had before the measurement.
        QzPause();
        return steps;
    }
    // Both pointers are taken from the engine in SetUp; the fixture does not delete them.
    QzLevel* level_ = nullptr;
    QzScene* scene_ = nullptr;
};

TEST_F(AppDebug, EnteringAndLeavingDebugMode) {
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 0);
    EXPECT_EQ(theCUIKApp.StartDebugMode(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 1);
    // Entering debug mode alone runs no step, so no frame is half done yet.
    EXPECT_EQ(theCUIKApp.IsDebugFrameInProgress(), 0);
    EXPECT_EQ(theCUIKApp.DebugStop(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 0);
}

TEST_F(AppDebug, LeavingDebugModeHalfWayFinishesTheFrameAndLeavesTheEnginePaused) {
    // A count far above the number of frames run keeps the block active for the whole test.
    gStayFrames = 1000;
    AddObject("o", true);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    theCUIKApp.DebugStepFrame();
    ASSERT_NE(theCUIKApp.IsDebugFrameInProgress(), 0);
    // A new delta time waits for the frame in progress.
    theCUIKApp.SetDebugDeltaTime(25.0f);
    // The frame keeps the 40 it began with although 25 was just asked for.
    EXPECT_FLOAT_EQ(QzGetDebugContext()->deltaTime, 40.0f);
    // Created after the first step, the listener hears only what DebugStop() sends. Comparing the
    // whole vector also proves that there is just one text.
    Listener listener({UINotify::StatusText});
    EXPECT_EQ(theCUIKApp.DebugStop(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 0);
    EXPECT_EQ(theCUIKApp.IsDebugFrameInProgress(), 0);
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(listener.texts, std::vector<std::string>{"Debug - Stop, QZ frame completed"});
}

TEST_F(AppDebug, LeavingDebugModeHalfWayRunsEveryBlockLeftInTheFrame) {
    gStayFrames = 1000;
    AddObject("o1", true);
    AddObject("o2", true);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    // The first frame enters the scripts; their blocks run from the next.
    ASSERT_EQ(theCUIKApp.Step(), 1);
    // The counter is read before the partial step, so the difference covers the whole frame,
    // whichever part of it DebugStop() has to finish. Each Hold call takes one, hence two for the
    // two objects.
    const int before = gStayFrames;
    theCUIKApp.DebugStepFrame();
    ASSERT_NE(theCUIKApp.IsDebugFrameInProgress(), 0);
    EXPECT_EQ(theCUIKApp.DebugStop(), 1);
    EXPECT_EQ(gStayFrames, before - 2) << "both blocks ran once";
}

TEST_F(AppDebug, WithoutALockEachDebugStepFrameTakesOneBehaviorStep) {
    gStayFrames = 1000;
    AddObject("o", true);
    // The expected count comes from the engine itself, before debug mode starts. It must exceed 2
    // so that stepping by behavior can be told from stepping by frame.
    int frame = StepsOfAFrame();
    ASSERT_GT(frame, 2);
    Listener listener({UINotify::StatusText, UINotify::EngineStep});
    theCUIKApp.SetTraceMode(1);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    int calls = 0;
    // The first status text marks the end of the frame. For a frame of five steps, calls one to
    // four are silent and the fifth sends the text. The bound of 100 ends the loop if no text
    // comes.
    while (listener.texts.empty() && calls < 100) {
        EXPECT_EQ(theCUIKApp.DebugStepFrame(), 1);
        ++calls;
        EXPECT_EQ(QzIsPlaying(), 0) << "each step leaves the engine paused";
    }
    EXPECT_EQ(calls, frame) << "one call per behavior step of the frame";
    EXPECT_EQ(listener.texts, std::vector<std::string>{"Debug - QZ frame completed"});
    EXPECT_EQ(listener.Count(UINotify::EngineStep), calls);
    EXPECT_EQ(gLayout->invalidations, calls);
    // Turning trace mode off gives back the profiling hold that SetTraceMode(1) took.
    theCUIKApp.SetTraceMode(0);
}

TEST_F(AppDebug, InDebugModeTheLoopTakesOneBehaviorStepPerPass) {
    gStayFrames = 1000;
    AddObject("o", true);
    int frame = StepsOfAFrame();
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    theCUIKApp.Play();
    Listener listener({UINotify::StatusText});
    int updatesBefore = gLayout->updates;
    int frames = 0;
    // With a frame of five steps this makes 15 passes, and the frame is complete after passes 5,
    // 10 and 15.
    for (int pass = 0; pass < 3 * frame; ++pass) {
        theCUIKApp.Process();
        // A pass counts as a completed frame when it leaves none in progress.
        frames += theCUIKApp.IsDebugFrameInProgress() ? 0 : 1;
    }
    EXPECT_EQ(frames, 3) << "a debug frame completes every " << frame << " passes";
    EXPECT_EQ(gLayout->updates - updatesBefore, 3) << "the layout waits while a debug frame is half done";
}

TEST_F(AppDebug, LeavingABehaviorWithNoFramesLeftSaysNotYetLeft) {
    gStayFrames = 1000;
    AddObject("o", true);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    // Before the first step there may be no current behavior, so the null test must precede
    // GetName(). The loop stops with A as the current behavior, which is what the leave command
    // then acts on.
    while (!QzGetDebugContext()->currentBehavior || std::string(QzGetDebugContext()->currentBehavior->GetName()) != "A")
        theCUIKApp.DebugStepFrame();
    Listener listener({UINotify::StatusText});
    // A budget of zero frames records the target without letting it finish, so the command stays
    // in progress and can be continued by the next call.
    EXPECT_EQ(theCUIKApp.DebugLeaveBehavior(0), 1);
    EXPECT_EQ(listener.texts, std::vector<std::string>{"Debug - Leave behavior : <A> no yet left"});
    EXPECT_EQ(theCUIKApp.IsLeaveInProgress(), 1);
    // Given frames, the block leaves by its output on the third frame.
    gStayFrames = 2;
    listener.texts.clear();
    EXPECT_EQ(theCUIKApp.DebugLeaveBehavior(10), 1);
    ASSERT_FALSE(listener.texts.empty());
    // Only the last text is compared, because frames completed on the way can send texts of their
    // own.
    EXPECT_EQ(listener.texts.back(), "Debug - Leave behavior : <A> left successfully");
    EXPECT_EQ(theCUIKApp.IsLeaveInProgress(), 0);
    EXPECT_EQ(theCUIKApp.GetLeaveBehaviorTarget(), 0u);
    EXPECT_EQ(QzIsPlaying(), 0);
    // Outside debug mode there is nothing to leave.
    theCUIKApp.DebugStop();
    EXPECT_EQ(theCUIKApp.DebugLeaveBehavior(10), 0);
}

TEST_F(AppDebug, AnInactiveLockedScriptIsReportedOnceThenWhenItBecomesActive) {
    gStayFrames = 1000;
    QzBeObject* o = AddObject("o", false);
    QzBehavior* script = o->GetScript(0);
    theCUIKApp.SetDebugLockedScript(script->GetID());
    EXPECT_EQ(theCUIKApp.HasDebugLockedScript(), 1);
    // The rows already in the log are counted here and cut off later, so the comparison sees only
    // what the checks add.
    std::vector<std::string> before = LogRows();
    theCUIKApp.DebugContextCheck(nullptr);
    // The second check finds the same inactive script and must add no row; otherwise the two
    // expected lines would appear twice.
    theCUIKApp.DebugContextCheck(nullptr);
    std::vector<std::string> rows = LogRows();
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(before.size()));
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Debug context locked- Locked script in debug context is not active",
                                        "The locked context will not work until it becomes active in any scene."}));
    EXPECT_EQ(theCUIKApp.IsLockedContextInactive(), 1);
    // Activating the object also activates its script, and the script is what is locked.
    SetActive(o, true);
    theCUIKApp.DebugContextCheck(nullptr);
    rows = LogRows();
    // The extra 2 skips the pair of rows written when the script was found inactive, leaving those
    // of the change to active.
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(before.size()) + 2);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Debug context locked- The locked context has became active.",
                                        "Debug context locked- Debug Context has become active and is now working"}));
    EXPECT_EQ(theCUIKApp.IsLockedContextInactive(), 0);
}

TEST_F(AppDebug, ALockedIdThatNamesNothingIsDroppedAtTheNextCheck) {
    QzBeObject* o = AddObject("o", true);
    QZ_ID id = o->GetID();
    theCUIKApp.SetDebugLockedObject(id);
    EXPECT_EQ(theCUIKApp.GetDebugLockedObject(), id);
    theCUIKApp.SetDebugLockedScript(0xFFFFFF);
    EXPECT_EQ(theCUIKApp.GetDebugLockedScript(), 0u) << "an id of nothing is not kept";
    // The object is taken out in the reverse order of AddObject, manager, scene, then level,
    // before it is destroyed. The lock holds an id, so the next check can find that it names
    // nothing and reset it to 0.
    QzGetBehaviorManager()->RemoveObject(o);
    scene_->RemoveObjectFromScene(o, 0);
    level_->RemoveObject(o);
    QzDestroyObject(o->GetID());
    EXPECT_EQ(theCUIKApp.DebugContextCheck(nullptr), 1);
    EXPECT_EQ(theCUIKApp.GetDebugLockedObject(), 0u);
}

TEST_F(AppDebug, StepsWithALockedScriptStopOnlyInsideIt) {
    gStayFrames = 1000;
    AddObject("first", true);
    QzBehavior* script = AddObject("second", true)->GetScript(0);
    theCUIKApp.SetDebugLockedScript(script->GetID());
    const std::vector<std::string> before = LogRows();
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    int inside = 0;
    for (int call = 0; call < 12; ++call) {
        EXPECT_EQ(theCUIKApp.DebugStepFrame(), 1);
        // A call that completes the frame leaves no position inside it to compare, so only calls
        // that stop within a frame are examined.
        if (!theCUIKApp.IsDebugFrameInProgress()) continue;
        ++inside;
        ASSERT_NE(QzGetDebugContext(), nullptr);
        EXPECT_EQ(QzGetDebugContext()->currentScript, script) << "call " << call;
    }
    // Without this, the test would pass even if no call had stopped inside the script.
    EXPECT_GT(inside, 0);
    // Active all along, the locked script is never said to be inactive.
    EXPECT_EQ(theCUIKApp.IsLockedContextInactive(), 0);
    EXPECT_EQ(LogRows(), before);
}

TEST_F(AppDebug, StepsToALockedObjectThatNeverRunsStopAtTheBound) {
    gStayFrames = 1000;
    AddObject("runs", true);
    // This object has no script and is not given to the behavior manager, so no step can reach it.
    // It is made active so that the lock is not merely reported as inactive.
    QzBeObject* idle = CreateQzBeObject("never runs");
    level_->AddObject(idle);
    scene_->AddObjectToScene(idle, 0);
    SetActive(idle, true);
    theCUIKApp.SetDebugLockedObject(idle->GetID());
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    Listener listener({UINotify::StatusText});
    EXPECT_EQ(theCUIKApp.DebugStepFrame(), 1) << "the search ends";
    // The expected count follows the constant: a limit of 10 would mean 11 status texts.
    EXPECT_EQ(listener.Count(UINotify::StatusText), CUIKApp::kDebugSearchFrameLimit + 1);
    std::vector<std::string> rows = LogRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Debug context locked- The locked context was not reached, stepping stopped");
    EXPECT_EQ(QzIsPlaying(), 0);
}

TEST_F(AppDebug, TraceModeSaysSoTakesAProfilingHoldAndRewritesItsMenuEntry) {
    Listener listener({UINotify::TraceModeChanged});
    ASSERT_EQ(QzIsProfilingEnable(), 0);
    // SetTraceMode returns the mode that was in force before the call: 0 here, and 1 when the same
    // mode is set again below.
    EXPECT_EQ(theCUIKApp.SetTraceMode(1), 0);
    EXPECT_EQ(listener.Count(UINotify::TraceModeChanged), 1);
    EXPECT_EQ(QzIsProfilingEnable(), 1);
    EXPECT_EQ(GetProfilingUsers(), 1);
    // The submenu is found by its zero-based position, so a menu inserted before it would change
    // this index. The entry itself is looked up by command, which is what FALSE selects.
    CMenu* options = theCUIKApp.GetMainWindow()->GetMenuBar()->GetMenu()->GetSubMenu(3);
    MENUITEMINFO info{};
    // Windows needs cbSize set before the call, and fMask limits the answer to the item data and
    // the type.
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    ASSERT_TRUE(options->GetMenuItemInfo(kUIKTraceModeCommand, &info, FALSE));
    // The item data is a pointer to the entry's record. It is read again after the switch back, so
    // the application has to rewrite the text in that same record.
    auto* record = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->text, "Deactivate Trace &Mode (<Ctrl T>)");
    EXPECT_EQ(record->height, 20);
    EXPECT_GT(record->width, 0);
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    EXPECT_EQ(theCUIKApp.SetTraceMode(1), 1) << "no change, no second hold";
    EXPECT_EQ(GetProfilingUsers(), 1);
    // The command of the entry (Ctrl+T) switches it back.
    theApp.GetMainFrame()->SendMessage(WM_COMMAND, kUIKTraceModeCommand, 0);
    EXPECT_EQ(theCUIKApp.IsTraceMode(), 0);
    EXPECT_EQ(QzIsProfilingEnable(), 0);
    EXPECT_STREQ(record->text, "Activate Trace &Mode (<Ctrl T>)");
}

TEST_F(AppDebug, TraceModeTakesNoHoldWhileProfilingIsOnAlready) {
    // This takes the count to 1. Turning trace mode on leaves it at 1 because profiling already
    // runs, and turning it off lowers it to 0.
    BeginProfiling();
    theCUIKApp.SetTraceMode(1);
    EXPECT_EQ(GetProfilingUsers(), 1);
    EXPECT_EQ(theCUIKApp.SetTraceMode(0), 1);
    EXPECT_EQ(GetProfilingUsers(), 0) << "turning it off gives one back";
}

TEST_F(AppDebug, ChangingTheDeltaTimeActsFromTheNextFrame) {
    // Set before debug mode starts, the value is the one the new debug context begins with.
    theCUIKApp.SetDebugDeltaTime(16.0f);
    EXPECT_FLOAT_EQ(theCUIKApp.GetDebugDeltaTime(), 16.0f);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    EXPECT_FLOAT_EQ(QzGetDebugContext()->deltaTime, 16.0f);
    theCUIKApp.SetDebugDeltaTime(25.0f);
    EXPECT_FLOAT_EQ(QzGetDebugContext()->deltaTime, 25.0f) << "no frame in progress: replaced at once";
}

}  // namespace

// Names from the unnamed namespace, such as AppDebug and gStayFrames, stay visible to the rest of
// this source file.
TEST_F(AppDebug, PlayStepAndResetInDebugModeFinishTheFrameAndStartANewOne) {
    gStayFrames = 1000;
    AddObject("o", true);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    Listener listener({UINotify::StatusText});
    theCUIKApp.DebugStepFrame();
    ASSERT_NE(theCUIKApp.IsDebugFrameInProgress(), 0);
    // Play finishes the half-done frame with the same text as DebugStop(), yet debug mode stays
    // on.
    theCUIKApp.Play();
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugFrameInProgress(), 0);
    EXPECT_EQ(listener.texts, std::vector<std::string>{"Debug - Stop, QZ frame completed"});
    theCUIKApp.Pause();
    // A single step runs the rest of the frame in progress.
    theCUIKApp.DebugStepFrame();
    ASSERT_NE(theCUIKApp.IsDebugFrameInProgress(), 0);
    // The text from Play is dropped so that the one from Step() can be compared alone; its wording
    // is different.
    listener.texts.clear();
    EXPECT_EQ(theCUIKApp.Step(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugFrameInProgress(), 0);
    EXPECT_EQ(listener.texts, std::vector<std::string>{"Debug - QZ frame completed"});
    // Reset stays in debug mode, on a new frame, and ends a leave command.
    theCUIKApp.DebugStepFrame();
    // With no frames allowed, the leave command is still pending when Reset() is called, which
    // gives it something to end.
    EXPECT_EQ(theCUIKApp.DebugLeaveBehavior(0), 1);
    EXPECT_EQ(theCUIKApp.IsLeaveInProgress(), 1);
    theCUIKApp.Reset();
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 1);
    EXPECT_EQ(theCUIKApp.IsDebugFrameInProgress(), 0);
    EXPECT_EQ(theCUIKApp.IsLeaveInProgress(), 0);
}

// A single step in debug mode runs every behavior of the frame, as a step
// outside it does, not just the first debug step.
TEST_F(AppDebug, AStepInDebugModeRunsEachObjectsBlockOnce) {
    gStayFrames = 1000;
    AddObject("o1", true);
    AddObject("o2", true);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    // The first frame enters the scripts; their blocks run from the next.
    EXPECT_EQ(theCUIKApp.Step(), 1);
    for (int frame = 0; frame < 2; ++frame) {
        // Read anew for each frame, so a block run twice in one frame cannot make up for a block
        // missed in the other.
        const int before = gStayFrames;
        EXPECT_EQ(theCUIKApp.Step(), 1);
        EXPECT_EQ(gStayFrames, before - 2) << "both blocks ran once, frame " << frame;
        EXPECT_EQ(theCUIKApp.IsDebugFrameInProgress(), 0);
    }
}

// With the frame rate limited and the behavioral rate not separate, debug
// steps come at the frame rate but no frame is ever due.
TEST_F(AppDebug, LimitedDebugPassesAskTheLayoutForNoDueFrame) {
    gStayFrames = 1000;
    AddObject("o", true);
    theCUIKApp.SetFrameRateLimited(1);
    theCUIKApp.SetFrameRate(60);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    theCUIKApp.Play();
    int updates = gLayout->updates;
    for (DWORD t = 1; t <= 500; ++t) {
        // The test sets the clock itself, moving it by one each pass from 1 to 500, so the limiter
        // does not depend on real time.
        apptest::gNow = t;
        theCUIKApp.Process();
    }
    // The layout must have been updated at least once, or a due count of zero would prove nothing.
    EXPECT_GT(gLayout->updates, updates);
    EXPECT_EQ(gLayout->dueFrames, 0);
    theCUIKApp.SetFrameRateLimited(0);
}

// The trace notice of a debug pass comes only from inside the locked context.
TEST_F(AppDebug, TracedDebugPassesOutsideTheLockedContextSayNothing) {
    gStayFrames = 1000;
    AddObject("first", true);
    QzBeObject* locked = AddObject("second", true);
    theCUIKApp.SetDebugLockedObject(locked->GetID());
    theCUIKApp.SetTraceMode(1);
    ASSERT_EQ(theCUIKApp.StartDebugMode(), 1);
    theCUIKApp.Play();
    Listener listener({UINotify::EngineStep});
    int inside = 0;
    const int passes = 20;
    for (int pass = 0; pass < passes; ++pass) {
        theCUIKApp.Process();
        QzDebugContext* c = QzGetDebugContext();
        // The context is read after the pass, so it shows where that step ended. A missing context
        // counts as outside.
        inside += c && c->currentObject == locked ? 1 : 0;
    }
    // Both kinds of pass must occur. If all were inside or all outside, equal counts would not
    // show that the notice depends on the locked object.
    ASSERT_GT(inside, 0);
    ASSERT_LT(inside, passes);
    EXPECT_EQ(listener.Count(UINotify::EngineStep), inside);
    theCUIKApp.SetTraceMode(0);
}

// Every play control starts from a working locked context again.
TEST_F(AppDebug, ThePlayControlsForgetThatTheLockedContextWasInactive) {
    gStayFrames = 1000;
    QzBeObject* o = AddObject("o", false);
    theCUIKApp.SetDebugLockedScript(o->GetScript(0)->GetID());
    // The lambdas capture nothing, since theCUIKApp is global, and so convert to plain function
    // pointers. The name tells in a failure message which control was used.
    const struct {
        const char* name;
        void (*control)();
    } controls[] = {
        {"play", [] { theCUIKApp.Play(); }},
        {"pause", [] { theCUIKApp.Pause(); }},
        {"step", [] { theCUIKApp.Step(); }},
        {"reset", [] { theCUIKApp.Reset(); }},
    };
    for (const auto& c : controls) {
        // Each round first brings back the inactive state and has the check record it, so every
        // control has a set flag to clear. The test does not reactivate the object itself.
        SetActive(o, false);
        theCUIKApp.DebugContextCheck(nullptr);
        ASSERT_EQ(theCUIKApp.IsLockedContextInactive(), 1) << c.name;
        c.control();
        EXPECT_EQ(theCUIKApp.IsLockedContextInactive(), 0) << c.name;
    }
}
