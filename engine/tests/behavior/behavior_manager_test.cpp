// The behavior manager's active set and frame, and debug stepping.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "BehaviorTestSupport.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "behavior/QzBehaviorPrivate.h"
#include "core/QzStandIn.h"
#include "scene/QzSceneSubsystem.h"

using namespace behavtest;

namespace {

QzBeObject* Runner(const char* name, int priority) {
    QzBeObject* o = CreateQzBeObject(name);
    o->SetPriority(priority);
    QzBehavior* s = Block(name, 0, Stay);
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->Activate(1, 0);
    o->AddScript(s);
    return o;
}

struct Manager : ::testing::Test {
    void SetUp() override {
        Ran().clear();
        m = QzGetBehaviorManager();
        m->RemoveAllObjects();
    }
    QzBehaviorManager* m = nullptr;
};

TEST_F(Manager, ActiveSetIsOrderedByPriority) {
    QzBeObject* low = Runner("low", 1);
    QzBeObject* high = Runner("high", 8);
    EXPECT_EQ(m->AddObject(nullptr), -1);
    m->AddObject(low);
    m->AddObject(high);
    m->AddObject(high);
    ASSERT_EQ(m->GetObjectsCount(), 2);
    EXPECT_EQ(m->GetObjectA(0), high);
    EXPECT_EQ(m->GetObjectA(2), nullptr);
    m->Execute(16);
    EXPECT_EQ(Ran(), (Names{"high", "low"}));
    EXPECT_EQ(m->RemoveObject(low), 0);
    EXPECT_EQ(m->RemoveObject(low), -11);
    EXPECT_EQ(m->RemoveObject(7), -11);
    EXPECT_EQ(m->RemoveObject(high->GetID()), 0);
}

TEST_F(Manager, NextFrameAddThenRemoveAddsNothing) {
    QzBeObject* o = Runner("o", 5);
    m->AddObjectNextFrame(o);
    m->RemoveObjectNextFrame(o);
    m->Execute(16);
    EXPECT_EQ(m->GetObjectsCount(), 0);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(Manager, NextFrameRemoveThenAddAppendsWithoutSorting) {
    QzBeObject* low = Runner("low", 1);
    QzBeObject* high = Runner("high", 9);
    m->AddObject(low);
    m->RemoveObjectNextFrame(high);
    m->AddObjectNextFrame(high);
    m->Execute(16);
    ASSERT_EQ(m->GetObjectsCount(), 2);
    EXPECT_EQ(m->GetObjectA(1), high);
    EXPECT_EQ(Ran(), (Names{"low", "high"}));
    m->SortObjects();
    EXPECT_EQ(m->GetObjectA(0), high);
}

TEST_F(Manager, NextFrameListsChangeOnlyWhatIsNotThereAlready) {
    QzBeObject* high = Runner("high", 9);
    QzBeObject* low = Runner("low", 1);
    m->AddObject(high);
    m->AddObject(low);
    // Taken back before the frame: the object keeps its place.
    m->RemoveObjectNextFrame(high);
    m->AddObjectNextFrame(high);
    // Asked twice: it enters once.
    QzBeObject* late = Runner("late", 5);
    m->AddObjectNextFrame(late);
    m->AddObjectNextFrame(late);
    m->Execute(16);
    ASSERT_EQ(m->GetObjectsCount(), 3);
    EXPECT_EQ(m->GetObjectA(0), high);
    EXPECT_EQ(m->GetObjectA(1), low);
    EXPECT_EQ(m->GetObjectA(2), late);
    EXPECT_EQ(Ran(), (Names{"high", "low", "late"}));

    // A removal is done once: an object put back afterwards stays.
    m->RemoveObjectNextFrame(low);
    m->Execute(16);
    EXPECT_EQ(m->GetObjectsCount(), 2);
    m->AddObject(low);
    Ran().clear();
    m->Execute(16);
    ASSERT_EQ(m->GetObjectsCount(), 3);
    EXPECT_EQ(Ran(), (Names{"high", "late", "low"}));
}

// An object taken out at the next frame no longer shows the time of its
// last run.
TEST_F(Manager, AnObjectRemovedAtTheNextFrameForgetsItsExecutionTime) {
    QzBeObject* gone = Runner("gone", 5);
    QzBeObject* kept = Runner("kept", 1);
    m->AddObject(gone);
    m->AddObject(kept);
    gone->SetLastExecutionTime(2.5f);
    m->RemoveObjectNextFrame(gone);
    EXPECT_EQ(gone->GetLastExecutionTime(), 2.5f) << "nothing happens before the frame";
    m->Execute(16);
    ASSERT_EQ(m->GetObjectsCount(), 1);
    EXPECT_EQ(m->GetObjectA(0), kept);
    EXPECT_EQ(gone->GetLastExecutionTime(), 0.0f);
}

// A script that lasts until the performance counter moves on.
int UntilTheCounterMoves(QzBehavior*, int) {
    const std::int64_t start = QzReadCounter();
    while (QzReadCounter() == start) {}
    return 1;
}

TEST_F(Manager, ProfiledFramesCountTheirBehaviorTimeAndOthersLeaveTheStatsAlone) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Block("script", 0, UntilTheCounterMoves);
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->Activate(1, 0);
    o->AddScript(s);
    m->AddObject(o);
    QzStats* stats = QzGetCurrentStats();
    QzEnableProfiling(0);
    stats->BehaviorGraphTime = 7.0f;
    stats->BuildingBlockTime = 3.0f;
    m->Execute(16);
    EXPECT_EQ(stats->BehaviorTime, 0.0f);
    EXPECT_EQ(stats->BuildingBlockTime, 3.0f);
    EXPECT_EQ(stats->BehaviorGraphTime, 7.0f);
    EXPECT_EQ(o->GetLastExecutionTime(), 0.0f);

    QzEnableProfiling(1);
    stats->BuildingBlockTime = 0.0f;
    m->Execute(16);
    EXPECT_GT(stats->BehaviorTime, 0.0f) << "the script's run is counted";
    EXPECT_FLOAT_EQ(stats->BehaviorGraphTime, stats->BehaviorTime - stats->BuildingBlockTime);
    QzEnableProfiling(0);
}

TEST_F(Manager, DestroyedObjectIsSkippedAndTheListCompacted) {
    QzBeObject* a = Runner("a", 3);
    QzBeObject* b = Runner("b", 2);
    QzBeObject* c = Runner("c", 1);
    for (QzBeObject* o : {a, b, c}) m->AddObject(o);
    QzDeleteObject(b);
    m->Execute(16);
    EXPECT_EQ(Ran(), (Names{"a", "c"}));
    EXPECT_EQ(m->GetObjectsCount(), 2);
}

// An object whose script runs `first` then `second` every frame: the
// script's input starts the chain, whose end starts it again next frame.
QzBeObject* ChainRunner(const char* name, const char* first, const char* second) {
    QzBeObject* o = CreateQzBeObject(name);
    QzBehavior* s = Graph(name, true);
    QzBehavior* a = Block(first, 0, Pass);
    QzBehavior* b = Block(second, 0, Pass);
    s->AddSubBehavior(a);
    s->AddSubBehavior(b);
    Link(s, s->GetInput(0), a->GetInput(0));
    Link(s, a->GetOutput(0), b->GetInput(0));
    Link(s, b->GetOutput(0), a->GetInput(0), 1);
    o->AddScript(s);
    s->Activate(1, 1);
    return o;
}

// A frame asks for each place's memory ahead from what the last frame found
// there: objects and scripts deleted, replaced (their ids given again) and
// moved between frames run as they stand now.
TEST_F(Manager, ScriptsAndObjectsChangedBetweenFramesRunAsTheyStand) {
    QzBeObject* a = ChainRunner("a", "a1", "a2");
    QzBeObject* b = ChainRunner("b", "b1", "b2");
    QzBeObject* c = ChainRunner("c", "c1", "c2");
    for (QzBeObject* o : {a, b, c}) m->AddObject(o);
    for (int frame = 0; frame < 2; ++frame) {
        Ran().clear();
        m->Execute(16);
        EXPECT_EQ(Ran(), (Names{"a1", "a2", "b1", "b2", "c1", "c2"})) << frame;
    }
    QzDeleteObject(b->RemoveScript(0));
    // Made after the deletion, so that it may take the script's id and memory.
    QzBeObject* replacement = ChainRunner("r", "r1", "r2");
    b->AddScript(replacement->RemoveScript(0));
    QzDeleteObject(replacement);
    QzDeleteObject(a);
    QzBehavior* cScript = c->RemoveScript(0);
    cScript->InvalidateGraphCache();
    c->AddScript(cScript);
    m->AddObject(ChainRunner("d", "d1", "d2"));
    for (int frame = 0; frame < 2; ++frame) {
        Ran().clear();
        m->Execute(16);
        EXPECT_EQ(Ran(), (Names{"r1", "r2", "c1", "c2", "d1", "d2"})) << frame;
    }
}

// A frame reads the graph cache a script had at its place in the last frame
// to ask for its links ahead, only while no cache has been destroyed since:
// scripts edited between frames (their caches destroyed, the memory given
// to blocks filled with garbage) run as they stand, without reading it.
TEST_F(Manager, KeptCachesOfPlacesFollowEdits) {
    QzBeObject* a = ChainRunner("a", "a1", "a2");
    QzBeObject* b = ChainRunner("b", "b1", "b2");
    QzBeObject* c = ChainRunner("c", "c1", "c2");
    for (QzBeObject* o : {a, b, c}) m->AddObject(o);
    const auto frame = [&](const Names& expected, const char* step) {
        Ran().clear();
        m->Execute(16);
        EXPECT_EQ(Ran(), expected) << step;
    };
    const Names all{"a1", "a2", "b1", "b2", "c1", "c2"};
    frame(all, "first");
    frame(all, "second");
    // Blocks of the size and alignment of the caches of b's and c's
    // scripts, filled with bytes that read as a huge count of links.
    const std::size_t bytes =
        sizeof(QzBehaviorGraphCache) + 3 * sizeof(QzBehaviorGraphCache::LinkEntry) + 2 * sizeof(QzBehavior*);
    std::vector<void*> garbage;
    const auto fill = [&] {
        for (int i = 0; i < 64; ++i) {
            void* block = ::operator new (bytes, std::align_val_t{alignof(QzBehaviorGraphCache)});
            std::memset(block, 0x7F, bytes);
            garbage.push_back(block);
        }
    };
    const auto release = [&] {
        for (void* block : garbage) ::operator delete (block, std::align_val_t{alignof(QzBehaviorGraphCache)});
        garbage.clear();
    };
    b->GetScript(0)->InvalidateGraphCache();
    c->GetScript(0)->InvalidateGraphCache();
    fill();
    frame(all, "caches dropped");
    release();
    // A link added (the graph's cache dropped by the edit), then the scripts
    // deleted with their caches.
    QzBehavior* bScript = b->GetScript(0);
    Link(bScript, bScript->GetInput(0), bScript->GetOutput(0));
    fill();
    frame(all, "link added");
    release();
    QzDeleteObject(b->RemoveScript(0));
    QzDeleteObject(c->RemoveScript(0));
    fill();
    frame(Names{"a1", "a2"}, "scripts deleted");
    release();
}

std::vector<int> gHeardByListen;
long Listen(int message, QzBehavior*, void*) {
    gHeardByListen.push_back(message);
    return 0;
}

TEST_F(Manager, FrameMarksAndPauseBroadcast) {
    QzBeObject* o = Runner("o", 0);
    QzBehavior* s = o->GetScript(0);
    s->SetCallbackFunction(Listen, 0, nullptr);
    m->AddObject(o);
    m->Execute(16);
    EXPECT_NE(s->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME, 0u);
    m->PreProcess();
    EXPECT_EQ(s->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME, 0u);
    gHeardByListen.clear();
    m->OnQzPause();
    m->OnQzPlay();
    EXPECT_EQ(gHeardByListen, (std::vector<int>{QZCB_PAUSE, QZCB_RESUME}));
    EXPECT_EQ(m->GetCallbackMask(), 0x314u);
    m->PreClearAll();
    EXPECT_EQ(m->GetObjectsCount(), 0);
}

TEST_F(Manager, DebugSteppingWalksOneBehaviorAtATime) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Graph("S", true);
    QzBehavior* a = Block("A", 0, Done);
    s->AddSubBehavior(a);
    Link(s, s->GetInput(0), a->GetInput(0));
    o->AddScript(s);
    s->Activate(1, 1);
    m->AddObject(o);

    m->StartDebugFrame(16);
    QzDebugContext* d = QzGetDebugContext();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->debugging, 1u);
    EXPECT_EQ(d->deltaTime, 16.0f);

    struct Expect {
        QzBehavior* current;
        std::uint32_t state;
        int stackCount;
    };
    // Object, script, enter the script, enter A, run A, back in S (follow
    // A's outputs), S ends, S resumed once more from the stack and ends.
    const Expect steps[] = {{nullptr, 0, 0}, {nullptr, 0, 0}, {s, 1, 1}, {a, 1, 2},
                            {s, 2, 1},       {s, 1, 1},       {s, 2, 0}, {nullptr, 4, 0}};
    int n = 0;
    for (const Expect& e : steps) {
        ASSERT_EQ(d->Step(), 1) << "step " << n;
        EXPECT_EQ(d->currentBehavior, e.current) << "step " << n;
        EXPECT_EQ(d->state, e.state) << "step " << n;
        EXPECT_EQ(d->behaviorStack.GetCount(), e.stackCount) << "step " << n;
        ++n;
    }
    EXPECT_EQ(d->currentObject, o);
    EXPECT_EQ(d->Step(), 1);  // no script left: the object is done
    EXPECT_EQ(d->currentObject, nullptr);
    EXPECT_EQ(d->Step(), 0);
    EXPECT_EQ(Ran(), (Names{"A"}));
    EXPECT_EQ(s->IsActive(), 0u);
    d->End();
    EXPECT_EQ(d->debugging, 0u);
}

// The graph resumed after a member finished follows that member's outputs:
// a chain runs to its end within the debug frame, as in a plain frame.
TEST_F(Manager, DebugSteppingFollowsTheOutputsOfTheMemberThatFinished) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Graph("S", true);
    QzBehavior* a = Block("A", 0, Pass);
    QzBehavior* b = Block("B", 0, Done);
    s->AddSubBehavior(a);
    s->AddSubBehavior(b);
    Link(s, s->GetInput(0), a->GetInput(0));
    Link(s, a->GetOutput(0), b->GetInput(0));
    o->AddScript(s);
    s->Activate(1, 1);
    m->AddObject(o);
    m->StartDebugFrame(16);
    QzDebugContext* d = QzGetDebugContext();
    int guard = 0;
    while (d->Step() && ++guard < 100) {}
    EXPECT_EQ(Ran(), (Names{"A", "B"}));
    d->End();
}

TEST_F(Manager, DebugStepFinishesAnObjectWithoutActiveScripts) {
    QzBeObject* quiet = Runner("quiet", 5);
    quiet->GetScript(0)->Activate(0, 0);
    QzBeObject* busy = Runner("busy", 1);
    m->AddObject(quiet);
    m->AddObject(busy);
    m->StartDebugFrame(10);
    QzDebugContext* d = QzGetDebugContext();
    ASSERT_EQ(d->Step(), 1);
    EXPECT_EQ(d->currentObject, quiet);
    ASSERT_EQ(d->Step(), 1);
    EXPECT_EQ(d->currentObject, nullptr);
    ASSERT_EQ(d->Step(), 1);
    EXPECT_EQ(d->currentObject, busy);
    int guard = 0;
    while (d->Step() && ++guard < 100) {}
    EXPECT_EQ(Ran(), (Names{"busy"}));
    d->End();
}

TEST_F(Manager, DebugStepsApplyAScriptsNextFrameFlagsAndCountTheObject) {
    QzBeObject* o = Runner("o", 1);
    QzBehavior* s = o->GetScript(0);
    s->Activate(0, 0);
    s->SetFlags(s->GetFlags() | QZBEHAVIOR_ACTIVATENEXTFRAME);
    m->AddObject(o);
    const int before = QzGetCurrentStats()->BeObjectsExecuted;
    m->StartDebugFrame(10);
    QzDebugContext* d = QzGetDebugContext();
    ASSERT_EQ(d->Step(), 1);
    EXPECT_EQ(QzGetCurrentStats()->BeObjectsExecuted, before + 1);
    ASSERT_EQ(d->Step(), 1);
    EXPECT_EQ(d->currentScript, s);
    EXPECT_NE(s->IsActive(), 0u);
    EXPECT_EQ(s->GetFlags() & QZBEHAVIOR_ACTIVATENEXTFRAME, 0u);
    int guard = 0;
    while (d->Step() && ++guard < 100) {}
    EXPECT_EQ(Ran(), (Names{"o"}));
    d->End();
}

}  // namespace

// The scene subsystem's character, stood in for by the test program.
namespace {
std::vector<std::string> gOrder;
int gAutomatic = 1;
struct Character : QzBeObject {
    explicit Character(const char* name) : QzBeObject(name) {}
    QZ_CLASSID GetClassID() override { return QZCID_CHARACTER; }
};
int Note(QzBehavior* b, int) {
    gOrder.push_back(b->GetName());
    return 1;
}
}  // namespace

namespace {

// The scene layer's characters: animated while the switch is on.
class CharacterScene : public QzSceneSubsystem {
public:
    int CharacterIsAutomaticProcess(QzObject*) override { return gAutomatic; }
    void CharacterProcessAnimation(QzObject* character, float deltaTime) override {
        gOrder.push_back(std::string("animate ") + character->GetName() + " " +
                         std::to_string(static_cast<int>(deltaTime)));
    }
};

}  // namespace

namespace {

TEST_F(Manager, AutomaticCharactersAnimateBeforeTheirScripts) {
    CharacterScene scene;
    QzSceneStandIn standIn(scene);
    auto* c = new Character("hero");
    QzBehavior* s = Block("script", 0, Note);
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->Activate(1, 0);
    c->AddScript(s);
    m->AddObject(c);
    gOrder.clear();
    gAutomatic = 1;
    m->Execute(16);
    EXPECT_EQ(gOrder, (Names{"animate hero 16", "script"}));
    gOrder.clear();
    gAutomatic = 0;
    m->Execute(16);
    EXPECT_EQ(gOrder, (Names{"script"}));
    // The answer says whether the character was animated.
    EXPECT_EQ(QzBehaviorAnimateCharacter(c, QZCID_CHARACTER, 5.0f), 0);
    gAutomatic = 1;
    EXPECT_EQ(QzBehaviorAnimateCharacter(c, QZCID_CHARACTER, 5.0f), 1);
    EXPECT_EQ(QzBehaviorAnimateCharacter(c, QZCID_BEOBJECT, 5.0f), 0);
    EXPECT_EQ(gOrder, (Names{"script", "animate hero 5"}));
}

}  // namespace
