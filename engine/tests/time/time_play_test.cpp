// Playing time lines frame by frame through the time manager: when events
// fire, blocking scripts, loops and synchros.
#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "time_fixtures.h"

using timetest::Activation;
using timetest::Activations;
using timetest::AsBeObject;
using timetest::Clock;
using timetest::Obj;
using timetest::TM;

namespace {

// A level playing its scene, with a car and two scripts, Walk and Run.
struct Play {
    QzLevel* level = timetest::MakeStage();
    QzScene* scene = level->GetLevelScene();
    Obj* car = new Obj(QZCID_BEOBJECT, "Car");
    QzBehavior* walk = timetest::MakeScript(scene, "Walk");
    QzBehavior* run = timetest::MakeScript(scene, "Run");
    Clock clock;
    Play() {
        car->JoinScene(scene);
        TM()->OnQzReset();
        TM()->OnQzPlay();
        Activations().clear();
    }
    ~Play() { TM()->PostClearAll(); }
    TimeLine* Line() { return TM()->AddTimeLine(AsBeObject(car)); }
    void Frame(double ms) {
        timetest::StopScripts(scene);
        clock.Advance(ms);
        TM()->PreProcess();
    }
    Activation On(QzBehavior* script) const { return {"on", scene->GetID(), script->GetID(), 1}; }
    Activation Off(QzBehavior* script) const { return {"off", scene->GetID(), script->GetID(), 0}; }
};

// A line with a start loop, the Walk script and an end loop that sends it back
// while the Boolean parameter "Again" (made true here) stays true.
struct WalkLoop {
    QzParameterOut* again = nullptr;
    TimeLine* line = nullptr;
    TimeEventStartLoop* start = nullptr;
};

void MakeWalkLoop(Play& p, float startAt, float walkAt, float endAt, WalkLoop* loop) {
    loop->again = CreateQzParameterOut("Again", "Boolean");
    ASSERT_NE(loop->again, nullptr);
    int on = 1;
    loop->again->SetValue(&on, sizeof on);
    loop->line = p.Line();
    loop->start = loop->line->InsertStartLoopEvent(startAt);
    loop->line->InsertScriptEvent(p.walk->GetID(), walkAt);
    ASSERT_EQ(loop->line->InsertEndLoopEvent(loop->again->GetID(), loop->start, endAt), QZ_OK);
}

}  // namespace

TEST(TimePlay, AnEventFiresOnTheFirstFramePastItsTime) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertScriptEvent(p.walk->GetID(), 1000.0f);
    for (int i = 0; i < 4; ++i) p.Frame(250.0);
    EXPECT_EQ(line->GetRelativeClock(), 1000.0f);
    EXPECT_TRUE(Activations().empty()) << "not at exactly 1000";
    p.Frame(1.0);
    ASSERT_EQ(Activations().size(), 1u);
    EXPECT_EQ(Activations()[0], p.On(p.walk));
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
    p.Frame(5000.0);
    EXPECT_EQ(Activations().size(), 1u) << "a finished time line plays nothing more";
}

TEST(TimePlay, TimeLinesAdvanceByTheScaledDelta) {
    Play p;
    TimeLine* line = p.Line();
    struct HalfSpeed {
        HalfSpeed() { TM()->SetTimeScaleFactor(0.5f); }
        ~HalfSpeed() { TM()->SetTimeScaleFactor(1.0f); }
    } halfSpeed;
    p.Frame(400.0);
    EXPECT_EQ(line->GetRelativeClock(), 200.0f);
}

TEST(TimePlay, ScriptsAndDeactivationsInOrderWithinOneFrame) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertScriptEvent(p.walk->GetID(), 100.0f);
    line->InsertDeActivateScriptEvent(p.walk->GetID(), 200.0f);
    line->InsertScriptEvent(p.run->GetID(), 300.0f);
    line->InsertScriptEvent(p.run->GetID(), 900.0f);
    p.Frame(350.0);
    std::vector<Activation> expected{p.On(p.walk), p.Off(p.walk), p.On(p.run)};
    EXPECT_EQ(Activations(), expected);
    EXPECT_EQ(line->GetAbsoluteCurrentTime(), 350.0f);
}

TEST(TimePlay, WithoutACurrentSceneScriptEventsPassSilently) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertScriptEvent(p.walk->GetID(), 10.0f);
    // The line belongs to the scene's list; run it by hand with no scene.
    timetest::SetCurrentScene(nullptr);
    line->Process(20.0f);
    EXPECT_TRUE(Activations().empty());
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
}

// The scene a script event activates in is the one current at that frame,
// whatever changed since the line's last event: each row changes what is
// current between two events, then the next event's script must be
// activated in the scene current then (a script belongs to one scene only,
// so an activation sent to another scene is lost). The line is played by
// hand: its object stays in the first scene only.
TEST(TimePlay, EachEventActivatesInTheSceneCurrentAtItsFrame) {
    struct Row {
        const char* change;
        // The scene the second script belongs to, made before the line
        // plays (null: the first scene's, and no activation is expected).
        QzScene* (*prepare)(Play& p);
        // What changes between the two events.
        void (*make)(Play& p, QzScene* prepared);
    };
    const Row rows[] = {
        {"another scene of the level launched", [](Play&) { return CreateQzScene("Other"); },
         [](Play&, QzScene* other) {
             timetest::SetCurrentScene(other);
             timetest::StopScripts(other);  // launching started them
         }},
        {"another level made current", [](Play&) { return CreateQzLevel("Second")->GetLevelScene(); },
         [](Play&, QzScene* other) { QzSetCurrentLevel(other->GetLevel()); }},
        {"no level current", [](Play&) -> QzScene* { return nullptr; },
         [](Play&, QzScene*) { QzSetCurrentLevel(nullptr); }},
        {"the current scene destroyed", [](Play&) -> QzScene* { return nullptr; },
         [](Play&, QzScene*) {
             QzScene* other = CreateQzScene("Other");
             timetest::SetCurrentScene(other);
             EXPECT_EQ(QzGetCurrentScene(), other);
             QzDestroyObject(other);
         }},
        {"the current level destroyed", [](Play&) -> QzScene* { return nullptr; },
         [](Play& p, QzScene*) { QzDestroyObject(p.level); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        Play p;
        QzScene* next = row.prepare(p);
        QzBehavior* jump = timetest::MakeScript(next ? next : p.scene, "Jump");
        TimeLine* line = p.Line();
        line->InsertScriptEvent(p.walk->GetID(), 100.0f);
        line->InsertScriptEvent(jump->GetID(), 200.0f);
        line->Process(150.0f);
        ASSERT_EQ(Activations().size(), 1u);
        EXPECT_EQ(QzGetCurrentScene(), p.scene);
        row.make(p, next);
        Activations().clear();
        line->Process(100.0f);
        if (next) {
            ASSERT_EQ(Activations().size(), 1u);
            EXPECT_EQ(Activations()[0].object, jump->GetID());
            EXPECT_EQ(Activations()[0].scene, next->GetID());
        } else {
            EXPECT_TRUE(Activations().empty());
        }
        EXPECT_EQ(line->GetCurrentEvent(), line->End());
        QzClearAll();
        QzSetCurrentLevel(nullptr);
    }
}

TEST(TimePlay, ABlockingScriptWaitsUntilItsScriptEnds) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertBlockingScriptEvent(p.walk->GetID(), 100.0f);
    line->InsertScriptEvent(p.run->GetID(), 300.0f);  // 200 after the blocking script
    timetest::SetRunning(p.walk, true);
    p.Frame(150.0);
    ASSERT_EQ(Activations().size(), 1u);
    EXPECT_EQ(Activations()[0], p.On(p.walk));
    EXPECT_EQ(line->GetAbsoluteCurrentTime(), 100.0f);
    p.Frame(1000.0);
    EXPECT_EQ(Activations().size(), 1u);
    EXPECT_EQ(line->GetAbsoluteCurrentTime(), 100.0f) << "held at the waiting event";
    timetest::SetRunning(p.walk, false);
    p.Frame(150.0);  // passes, the relative clock starts again from 0
    EXPECT_EQ(Activations().size(), 1u);
    EXPECT_EQ(line->GetRelativeClock(), 0.0f);
    p.Frame(150.0);
    EXPECT_EQ(Activations().size(), 1u);
    p.Frame(60.0);
    ASSERT_EQ(Activations().size(), 2u);
    EXPECT_EQ(Activations()[1], p.On(p.run));
}

TEST(TimePlay, ABlockingScriptWhoseScriptIsGoneWaitsForever) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertBlockingScriptEvent(p.walk->GetID(), 10.0f);
    line->InsertScriptEvent(p.run->GetID(), 20.0f);
    p.Frame(15.0);
    QZ_ID walkId = p.walk->GetID();
    QzDestroyObject(p.walk);
    for (int i = 0; i < 5; ++i) p.Frame(1000.0);
    ASSERT_EQ(Activations().size(), 1u) << "only the blocking script's own activation";
    EXPECT_EQ(Activations()[0].object, walkId);
    EXPECT_EQ(line->GetAbsoluteCurrentTime(), 10.0f);
}

TEST(TimePlay, AnEventReachedExactlyAfterAnAnchorWaitsForTheNextFrame) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertStartLoopEvent(500.0f);
    line->InsertScriptEvent(p.walk->GetID(), 1000.0f);
    p.Frame(1000.0);  // the start loop passes; the script is exactly due
    EXPECT_TRUE(Activations().empty());
    EXPECT_FLOAT_EQ(line->GetRelativeClock(), 500.0f);
    p.Frame(1.0);
    ASSERT_EQ(Activations().size(), 1u);
    EXPECT_EQ(Activations()[0], p.On(p.walk));
}

TEST(TimePlay, ALoopReplaysWhileItsParameterIsTrue) {
    Play p;
    WalkLoop loop;
    ASSERT_NO_FATAL_FAILURE(MakeWalkLoop(p, 1000.0f, 1200.0f, 1500.0f, &loop));
    QzParameterOut* again = loop.again;
    TimeLine* line = loop.line;
    line->InsertScriptEvent(p.run->GetID(), 1600.0f);

    p.Frame(1300.0);  // start loop and the script
    EXPECT_EQ(Activations().size(), 1u);
    p.Frame(250.0);  // 1550: the end loop sends the line back after the start loop
    EXPECT_FLOAT_EQ(line->GetAbsoluteCurrentTime(), 1000.0f + 50.0f);
    EXPECT_FLOAT_EQ(line->GetRelativeClock(), 50.0f);
    p.Frame(200.0);  // the script again
    ASSERT_EQ(Activations().size(), 2u);
    EXPECT_EQ(Activations()[1], p.On(p.walk));
    int off = 0;
    again->SetValue(&off, sizeof off);
    p.Frame(200.0);  // 450 since the start loop: the end loop is not due
    EXPECT_EQ(Activations().size(), 2u);
    p.Frame(151.0);  // 601: the end loop passes, and the run script is 101 past it
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
    ASSERT_EQ(Activations().size(), 3u);
    EXPECT_EQ(Activations()[2], p.On(p.run));
}

// A caller that plays an end loop through its own Process (as a time line
// does for a class derived from it) is sent back after the start loop while
// the parameter is true, and passes on once it is false.
TEST(TimePlay, AnEndLoopsOwnProcessJumpsBackWhileItsParameterIsTrue) {
    Play p;
    WalkLoop loop;
    ASSERT_NO_FATAL_FAILURE(MakeWalkLoop(p, 100.0f, 150.0f, 200.0f, &loop));
    QzParameterOut* again = loop.again;
    TimeLine* line = loop.line;
    TimeEventStartLoop* start = loop.start;
    auto* end = static_cast<EndLoopTimeEvent*>(line->GetEvent(2));
    ASSERT_NE(end, nullptr);

    float relative = 250.0f;
    float absolute = 0.0f;
    TimeEventPosition place = end->GetPosition();
    EXPECT_EQ(end->Process(&relative, &absolute, &place), 1);
    EXPECT_FLOAT_EQ(relative, 250.0f - end->GetRelativeTime());
    EXPECT_EQ(place, start->GetPosition()) << "sent back to the start loop";
    EXPECT_FLOAT_EQ(absolute, start->GetLineTime() + relative);

    int off = 0;
    again->SetValue(&off, sizeof off);
    relative = 250.0f;
    absolute = 7.0f;
    place = end->GetPosition();
    EXPECT_EQ(end->Process(&relative, &absolute, &place), 1);
    EXPECT_FLOAT_EQ(relative, 250.0f - end->GetRelativeTime());
    EXPECT_EQ(place, end->GetPosition()) << "the loop ends";
    EXPECT_FLOAT_EQ(absolute, 7.0f);
}

TEST(TimePlay, ALoopWhoseParameterIsGoneDoesNotLoop) {
    Play p;
    WalkLoop loop;
    ASSERT_NO_FATAL_FAILURE(MakeWalkLoop(p, 100.0f, 150.0f, 200.0f, &loop));
    TimeLine* line = loop.line;
    QzDestroyObject(loop.again);
    p.Frame(1000.0);
    EXPECT_EQ(Activations().size(), 1u);
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
}

TEST(TimePlay, TwoTimeLinesOnOneSynchroPassInTheSameFrame) {
    Play p;
    TimeSynchro* meet = TM()->GetTimeSynchroByName("Meet");
    TimeLine* early = p.Line();
    TimeLine* late = p.Line();
    early->InsertSynchroEvent(meet, 100.0f);
    early->InsertScriptEvent(p.walk->GetID(), 100.5f);
    late->InsertSynchroEvent(meet, 300.0f);
    late->InsertScriptEvent(p.run->GetID(), 300.5f);
    EXPECT_EQ(meet->GetParticipantCount(), 2);

    p.Frame(150.0);  // early arrives and waits
    EXPECT_EQ(meet->GetArrivedCount(), 1);
    EXPECT_EQ(early->GetAbsoluteCurrentTime(), 100.0f);
    p.Frame(200.0);  // late arrives (350)
    EXPECT_EQ(meet->GetArrivedCount(), 2);
    EXPECT_TRUE(Activations().empty());
    p.Frame(10.0);  // both pass in this frame
    EXPECT_EQ(early->GetCurrentEvent(), std::next(early->Begin()));
    EXPECT_EQ(late->GetCurrentEvent(), std::next(late->Begin()));
    EXPECT_EQ(meet->GetArrivedCount(), 0) << "ready for the next meeting";
    p.Frame(1.0);
    std::vector<Activation> expected{p.On(p.walk), p.On(p.run)};
    EXPECT_EQ(Activations(), expected);
}

TEST(TimePlay, ASynchroWhoseParticipantIsDeletedStillReleasesTheOthers) {
    Play p;
    TimeSynchro* meet = TM()->GetTimeSynchroByName("Meet");
    TimeLine* stays = p.Line();
    TimeLine* leaves = p.Line();
    stays->InsertSynchroEvent(meet, 10.0f);
    leaves->InsertSynchroEvent(meet, 10.0f);
    p.Frame(20.0);
    EXPECT_EQ(meet->GetArrivedCount(), 2);
    TM()->RemoveTimeLine(leaves);
    EXPECT_EQ(meet->GetParticipantCount(), 1);
    p.Frame(5.0);
    p.Frame(5.0);
    EXPECT_EQ(stays->GetCurrentEvent(), stays->End());
}

TEST(TimePlay, ResetReplaysFromTheStart) {
    Play p;
    TimeLine* line = p.Line();
    line->InsertScriptEvent(p.walk->GetID(), 10.0f);
    line->InsertBlockingScriptEvent(p.run->GetID(), 20.0f);
    timetest::SetRunning(p.run, true);
    p.Frame(30.0);
    EXPECT_EQ(Activations().size(), 2u);
    auto* blocking = static_cast<BlockingScriptTimeEvent*>(line->GetEvent(1));
    EXPECT_EQ(blocking->IsStarted(), 1);
    TM()->OnQzReset();
    EXPECT_EQ(blocking->IsStarted(), 0);
    EXPECT_EQ(line->GetRelativeClock(), 0.0f);
    TM()->OnQzPlay();
    p.Frame(30.0);
    EXPECT_EQ(Activations().size(), 4u);
}

// Edits made while a time line waits for its next event reach the next
// frame: an event brought earlier, by its own time or by an anchor put
// before it, fires as soon as the clock is past its new time.
TEST(TimePlay, EditsWhilePlayingReachTheNextFrame) {
    struct Case {
        const char* edit;
        double before;  // ms played before the edit
        void (*apply)(TimeLine*);
        double after;  // ms played after it
        bool walks, runs;
    };
    const Case cases[] = {
        {"walk brought to 60", 50.0, [](TimeLine* l) { l->GetEvent(0)->ChangeTime(60.0f); }, 20.0, true, false},
        {"walk put off to 200", 50.0, [](TimeLine* l) { l->GetEvent(0)->ChangeTime(200.0f); }, 100.0, false, false},
        {"walk moved to 60", 50.0, [](TimeLine* l) { l->MoveEvent(l->GetEvent(0), 60.0f, 1); }, 20.0, true, false},
        {"start loop put at 40", 50.0, [](TimeLine* l) { l->InsertStartLoopEvent(40.0f); }, 20.0, true, false},
        {"walk removed", 50.0, [](TimeLine* l) { l->RemoveEvent(l->GetEvent(0), 1); }, 260.0, false, true},
        {"reset after the end", 350.0, [](TimeLine* l) { l->Reset(); }, 120.0, true, false},
        {"walk's event given the run script", 50.0,
         [](TimeLine* l) {
             auto* second = static_cast<ScriptTimeEventBase*>(l->GetEvent(1));
             static_cast<ScriptTimeEventBase*>(l->GetEvent(0))->SetScript(second->GetScript());
         },
         60.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        Play p;
        TimeLine* line = p.Line();
        line->InsertScriptEvent(p.walk->GetID(), 100.0f);
        line->InsertScriptEvent(p.run->GetID(), 300.0f);
        p.Frame(c.before);
        Activations().clear();
        c.apply(line);
        p.Frame(c.after);
        std::vector<Activation> expected;
        if (c.walks) expected.push_back(p.On(p.walk));
        if (c.runs) expected.push_back(p.On(p.run));
        EXPECT_EQ(Activations(), expected);
    }
}

TEST(TimePlay, ALoopFollowsItsParameterChangedWhilePlaying) {
    Play p;
    QzParameterOut* again = CreateQzParameterOut("Again", "Boolean");
    QzParameterOut* stop = CreateQzParameterOut("Stop", "Boolean");
    int on = 1, off = 0;
    again->SetValue(&on, sizeof on);
    stop->SetValue(&off, sizeof off);
    TimeLine* line = p.Line();
    TimeEventStartLoop* start = line->InsertStartLoopEvent(100.0f);
    line->InsertScriptEvent(p.walk->GetID(), 150.0f);
    ASSERT_EQ(line->InsertEndLoopEvent(again->GetID(), start, 200.0f), QZ_OK);
    p.Frame(160.0);
    EXPECT_EQ(Activations().size(), 1u);
    static_cast<EndLoopTimeEvent*>(line->GetEvent(2))->SetParameter(stop->GetID());
    p.Frame(1000.0);
    EXPECT_EQ(Activations().size(), 1u) << "the loop ended on the new parameter";
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
}

namespace {

// An event of a class the time line does not know, and a script event
// whose class plays otherwise: both are played by their own Process.
class CountingEvent : public TimeEvent {
public:
    int Process(float* relativeClock, float*, TimeEventPosition*) override {
        if (!TimeHasCome(relativeClock)) return 0;
        return ++asked >= 2 ? 1 : 0;  // waits one frame
    }
    int IsAnchor() override { return 0; }
    int GetType() override { return QZTIMEEVENT_SCRIPT; }
    int GetDescription(char* buffer, std::size_t size) override { return buffer && size ? (*buffer = 0) : 0; }
    int asked = 0;
};

class SilentScriptEvent : public ScriptTimeEvent {
public:
    using ScriptTimeEvent::ScriptTimeEvent;
    int Process(float* relativeClock, float*, TimeEventPosition*) override {
        if (!TimeHasCome(relativeClock)) return 0;
        ++played;
        return 1;
    }
    int played = 0;
};

}  // namespace

TEST(TimePlay, EventsOfOtherClassesPlayThroughTheirOwnProcess) {
    Play p;
    TimeLine* line = p.Line();
    auto* counting = new CountingEvent();
    auto* silent = new SilentScriptEvent(p.walk->GetID());
    ASSERT_EQ(line->InsertEvent(counting, 10.0f), QZ_OK);
    ASSERT_EQ(line->InsertEvent(silent, 20.0f), QZ_OK);
    line->InsertScriptEvent(p.run->GetID(), 30.0f);
    p.Frame(50.0);
    EXPECT_EQ(counting->asked, 1);
    EXPECT_EQ(line->GetCurrentEvent(), line->Begin()) << "waiting at the counting event";
    p.Frame(1.0);
    EXPECT_EQ(counting->asked, 2);
    EXPECT_EQ(silent->played, 1);
    ASSERT_EQ(Activations().size(), 1u) << "the silent script event activates nothing";
    EXPECT_EQ(Activations()[0], p.On(p.run));
    EXPECT_EQ(line->GetCurrentEvent(), line->End());
}
