// Graph execution: run order by priority and links, delayed links, the
// iteration limit, block results, faults inside behavior code and their
// console reports, callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "BehaviorTestSupport.h"
#include "Qz2/QzEngine.h"

using namespace behavtest;

namespace {

// Builds small behavior graphs, runs them with Execute, and checks which blocks ran, what stayed
// active and what the console reported. A pass starts from active inputs or active members,
// follows links to further members and keeps the waiting ones on a stack ordered by priority. The
// helper blocks write their names to the shared log Ran(), which this fixture empties before each
// of its tests. The callback tests use a second log, gSeen, and clear it themselves. The iteration
// limit and the profiling switch also outlive a test, so a test that changes one sets it back
// before it ends.
struct GraphExecution : ::testing::Test {
    void SetUp() override { Ran().clear(); }
};

// B is reached twice, from the graph's input and from A, yet runs once. C has A's priority and is
// reached only when A fires, but it still goes ahead of B, which was already waiting with priority
// 0.
TEST_F(GraphExecution, HigherPriorityRunsFirstAndLinkedMembersInsertByPriority) {
    QzBehavior* g = Graph("G", false);
    QzBehavior* a = Block("A", 5, Pass);
    QzBehavior* b = Block("B", 0, Done);
    QzBehavior* c = Block("C", 5, Done);
    // B is added first although it is expected to run last, so the order of adding cannot pass for
    // the order of priority.
    for (QzBehavior* x : {b, a, c}) g->AddSubBehavior(x);
    Link(g, g->GetInput(0), a->GetInput(0));
    Link(g, g->GetInput(0), b->GetInput(0));
    Link(g, a->GetOutput(0), b->GetInput(0));
    Link(g, a->GetOutput(0), c->GetInput(0));
    g->ActivateInput(0, 1);
    g->Activate(1, 0);
    // Copied by value, because the counters go on rising. The checks below compare differences, so
    // counts left by earlier tests in the same process do not matter.
    const QzStats before = *QzGetCurrentStats();
    EXPECT_EQ(g->Execute(20), 0);
    EXPECT_EQ(Ran(), (Names{"A", "C", "B"}));
    EXPECT_EQ(g->IsActive(), 0u);
    EXPECT_EQ(g->IsInputActive(0), 0);
    // The frame's figures: the graph and its three blocks ran, the three
    // blocks' functions were called, the graph's four links were examined.
    const QzStats& after = *QzGetCurrentStats();
    EXPECT_EQ(after.BehaviorsExecuted - before.BehaviorsExecuted, 4);
    EXPECT_EQ(after.BuildingBlockCalls - before.BuildingBlockCalls, 3);
    EXPECT_EQ(after.LinksTested - before.LinksTested, 4);
}

// A newcomer goes above waiting members of its own priority. X is put on the stack first, then Y
// above it, then Z above both, so they come off as Z, Y, X.
TEST_F(GraphExecution, EqualPrioritiesRunInReverseLinkOrder) {
    QzBehavior* g = Graph("G", false);
    QzBehavior* src = Block("S", 9, Pass);
    QzBehavior* x = Block("X", 1, Done);
    QzBehavior* y = Block("Y", 1, Done);
    QzBehavior* z = Block("Z", 1, Done);
    for (QzBehavior* m : {src, x, y, z}) g->AddSubBehavior(m);
    Link(g, g->GetInput(0), src->GetInput(0));
    Link(g, src->GetOutput(0), x->GetInput(0));
    Link(g, src->GetOutput(0), y->GetInput(0));
    Link(g, src->GetOutput(0), z->GetInput(0));
    g->ActivateInput(0, 1);
    g->Execute(1);
    EXPECT_EQ(Ran(), (Names{"S", "Z", "Y", "X"}));
}

TEST_F(GraphExecution, AMemberActivatedDuringThePassWaitsForHigherPrioritiesOnTheStack) {
    // S (9) and M (5) start from the graph's input; S activates X, which
    // goes on top of M or below it by its priority.
    struct Case {
        int priority;
        Names ran;
    };
    // The boundary lies at M's own priority: with 4, X goes under M and runs last; with 5 it
    // equals M, goes on top and runs first.
    const Case cases[] = {
        {1, {"S", "M", "X"}},
        {4, {"S", "M", "X"}},
        {5, {"S", "X", "M"}},
        {7, {"S", "X", "M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        Ran().clear();
        QzBehavior* g = Graph("G", false);
        QzBehavior* s = Block("S", 9, Pass);
        QzBehavior* m = Block("M", 5, Done);
        QzBehavior* x = Block("X", c.priority, Done);
        for (QzBehavior* b : {s, m, x}) g->AddSubBehavior(b);
        Link(g, g->GetInput(0), s->GetInput(0));
        Link(g, g->GetInput(0), m->GetInput(0));
        Link(g, s->GetOutput(0), x->GetInput(0));
        g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(Ran(), c.ran);
    }
}

TEST_F(GraphExecution, AMemberInsertedUnderAHigherOneStopsAboveItsEqualsAndLower) {
    // S (9) and M (5) start from the graph's input; S activates H (7),
    // which goes on top, then X, which goes below H and above every
    // behavior of its priority or lower.
    struct Case {
        int priority;
        Names ran;
    };
    // Traced for 5: after S the stack holds H (7) above M (5). X is lower than H, so it goes below
    // it, and equal to M, so it stops there, which gives S, H, X, M. With 7 it equals H and lands
    // on top; with 4 it passes M as well.
    const Case cases[] = {
        {4, {"S", "H", "M", "X"}},
        {5, {"S", "H", "X", "M"}},
        {6, {"S", "H", "X", "M"}},
        {7, {"S", "X", "H", "M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        Ran().clear();
        QzBehavior* g = Graph("G", false);
        QzBehavior* s = Block("S", 9, Pass);
        QzBehavior* m = Block("M", 5, Done);
        QzBehavior* h = Block("H", 7, Done);
        QzBehavior* x = Block("X", c.priority, Done);
        for (QzBehavior* b : {s, m, h, x}) g->AddSubBehavior(b);
        Link(g, g->GetInput(0), s->GetInput(0));
        Link(g, g->GetInput(0), m->GetInput(0));
        // H has to be linked before X. Links are followed in this order, and in the case of
        // priority 7 the later of two equals ends on top, so swapping the two lines would run H
        // before X.
        Link(g, s->GetOutput(0), h->GetInput(0));
        Link(g, s->GetOutput(0), x->GetInput(0));
        g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(Ran(), c.ran);
    }
}

// The graph has no members, so nothing is left to run once the link has carried the signal across.
// The graph then goes inactive by itself, even though it was activated explicitly, and only its
// output stays on.
TEST_F(GraphExecution, ImmediateLinkFromInputToOutputEndsThePass) {
    QzBehavior* g = Graph("G", false);
    QzBehaviorLink* l = Link(g, g->GetInput(0), g->GetOutput(0));
    g->ActivateInput(0, 1);
    g->Activate(1, 0);
    g->Execute(1);
    EXPECT_NE(g->IsOutputActive(0), 0);
    EXPECT_EQ(g->IsInputActive(0), 0);
    EXPECT_EQ(g->IsActive(), 0u);
    // Comparing the masked flags with the mask itself requires every bit of the mask to be set,
    // while other flags on the link are left out of account.
    EXPECT_EQ(l->GetFlags() & QZLINK_FIRED, QZLINK_FIRED);
}

// An output deleted from a member of a graph that has run activates nothing
// more: the link that left it leaves nothing, and objects made after it, which
// may take its place in memory, are not taken for it.
TEST_F(GraphExecution, AnOutputDeletedAfterARunActivatesNothingMore) {
    // With a delay of 0, B runs in the same pass as A, which the first run confirms before
    // anything is deleted.
    auto [g, a, b, link] = ChainWithDelay(0);
    g->ActivateInput(0, 1);
    g->Execute(1);
    ASSERT_EQ(Ran(), (Names{"A", "B"}));
    ASSERT_EQ(QzDestroyObject(a->GetOutput(0)), QZ_OK);
    EXPECT_EQ(link->GetInBehaviorIO(), nullptr);
    EXPECT_EQ(a->GetOutputCount(), 0);
    // The new objects are made active on purpose. If the graph still held the address of the
    // deleted output and one of them had landed there, the link would look fired and B would run
    // again.
    std::vector<QzBehaviorIO*> newcomers;
    for (int i = 0; i < 8; ++i) {
        newcomers.push_back(CreateQzBehaviorIO("newcomer"));
        newcomers.back()->Activate(1);
    }
    Ran().clear();
    g->ActivateInput(0, 1);
    g->Execute(1);
    EXPECT_EQ(Ran(), (Names{"A"}));
    // These were never added to a behavior, so the test deletes them itself.
    for (QzBehaviorIO* io : newcomers) QzDestroyObject(io);
}

TEST_F(GraphExecution, DelayOfTwoArrivesAfterTheNextExecution) {
    auto [g, a, b, slow] = ChainWithDelay(2);
    g->ActivateInput(0, 1);
    const int linksBefore = QzGetCurrentStats()->DelayedLinksQueued;

    g->Execute(1);  // A runs, the link is queued and counts down once
    EXPECT_EQ(Ran(), (Names{"A"}));
    // No member is active at this point; the link that is still counting down is enough to keep
    // the graph active, so that it goes on being executed until B is reached.
    EXPECT_NE(g->IsActive(), 0u);
    EXPECT_EQ(b->IsActive(), 0u);
    EXPECT_EQ(slow->GetFlags() & QZLINK_QUEUED, QZLINK_QUEUED);
    EXPECT_EQ(QzGetCurrentStats()->DelayedLinksQueued, linksBefore + 1);

    g->Execute(1);  // countdown reaches 0: B becomes active at the end
    EXPECT_EQ(Ran(), (Names{"A"}));
    EXPECT_NE(b->IsActive(), 0u);
    EXPECT_NE(b->IsInputActive(0), 0);
    EXPECT_EQ(slow->GetFlags() & QZLINK_QUEUED, 0u);
    // Counted down in a pass where A did not fire it: still shown as active.
    EXPECT_EQ(slow->GetFlags() & QZLINK_FIRED, QZLINK_FIRED);
    EXPECT_NE(g->IsActive(), 0u);  // B is active, so the graph is

    g->Execute(1);
    EXPECT_EQ(Ran(), (Names{"A", "B"}));
    // The mark lasts only through passes in which the link fires or counts down. This pass did
    // neither, so it is gone.
    EXPECT_EQ(slow->GetFlags() & QZLINK_FIRED, 0u);
    EXPECT_EQ(g->IsActive(), 0u);
    EXPECT_EQ(g->GetLinkActiveInNFramesList(), nullptr);
}

// Two rounds are needed. The first leaves the current delay at 0, so the second reaches B on its
// third execution only if firing sets the countdown back to the initial delay of 2.
TEST_F(GraphExecution, ADelayedLinkCountsItsWholeDelayEachTimeItFires) {
    auto [g, a, b, slow] = ChainWithDelay(2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Ran().clear();
        g->ActivateInput(0, 1);
        g->Execute(1);
        g->Execute(1);
        EXPECT_EQ(Ran(), (Names{"A"}));
        EXPECT_EQ(slow->GetActivationDelay(), 0);
        g->Execute(1);
        EXPECT_EQ(Ran(), (Names{"A", "B"}));
    }
}

// A link that fires again while it is counting down keeps its countdown:
// the destination arrives as first scheduled, not later.
TEST_F(GraphExecution, ALinkFiringAgainWhileQueuedKeepsItsCountdown) {
    auto [g, a, b, slow] = ChainWithDelay(3);
    g->ActivateInput(0, 1);
    g->Execute(1);  // queued with 3, counted down to 2
    g->ActivateInput(0, 1);
    g->Execute(1);  // fires again: still 2, counted down to 1
    EXPECT_EQ(Ran(), (Names{"A", "A"}));
    // The countdown goes 3, 2, 1 over the two runs. Had the second firing started it again from 3,
    // it would read 2 here and B would arrive one execution later.
    EXPECT_EQ(slow->GetActivationDelay(), 1);
    EXPECT_EQ(b->IsActive(), 0u);
    g->Execute(1);  // reaches 0: B is active at the end
    EXPECT_NE(b->IsActive(), 0u);
    EXPECT_EQ(slow->GetFlags() & QZLINK_QUEUED, 0u);
}

// W finishes with 0 and is inactive in both cases, so the wait flag alone decides whether the
// graph stays active.
TEST_F(GraphExecution, AMemberWaitingForAMessageKeepsItsGraphActive) {
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits);
        QzBehavior* g = Graph("G", false);
        QzBehavior* w = Block("W", 0, Done);
        g->AddSubBehavior(w);
        Link(g, g->GetInput(0), w->GetInput(0));
        w->SetWaitForMessage(waits);
        g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(w->IsActive(), 0u);
        EXPECT_EQ(g->IsActive() != 0, waits);
    }
}

int gLoops = 0;
// Returning 0 means the block does not ask to stay active. It runs again only because its output,
// just activated, is linked back to its own input.
int Loop(QzBehavior* b, int) {
    ++gLoops;
    b->ActivateOutput(0, 1);
    return 0;
}

// The limit is passed before the pass is cut: 1600 allows 1601 runs and 10 allows 11. Whoever
// changes the comparison in the engine has to keep this extra run.
TEST_F(GraphExecution, SelfLoopStopsAtTheIterationLimitWithAReport) {
    Console console;
    QzBeObject* car = CreateQzBeObject("Car");
    QzBehavior* g = Graph("G", true);
    QzBehavior* l = Block("L", 0, Loop);
    g->AddSubBehavior(l);
    Link(g, g->GetInput(0), l->GetInput(0));
    Link(g, l->GetOutput(0), l->GetInput(0));
    // The report takes the name Car from the object that owns the script, so the script must be
    // added before it runs.
    ASSERT_EQ(car->AddScript(g), 0);
    g->Activate(1, 1);
    gLoops = 0;
    g->Execute(1);
    EXPECT_EQ(gLoops, 1601);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0], "ERROR : Infinite Loop Detected. Object Car : In Behavior G:");
    EXPECT_EQ(console.Beeps()[0], 1);
    // The member left on the stack is still active, so the graph is too.
    EXPECT_NE(g->IsActive(), 0u);

    // No input is activated for the second run. L is still active from the pass that was cut
    // short, so the loop picks up again from there.
    QzSetBehaviorMaxIteration(10);
    gLoops = 0;
    g->Execute(1);
    EXPECT_EQ(gLoops, 11);
    // The limit belongs to the engine, not to the graph; left at 10 it would cut short long passes
    // in later tests.
    QzSetBehaviorMaxIteration(1600);
}

TEST_F(GraphExecution, UnnamedGraphsGetTheFixedLoopReport) {
    Console console;
    QzBehavior* g = Graph(nullptr, false);
    QzBehavior* l = Block("L", 0, Loop);
    g->AddSubBehavior(l);
    Link(g, l->GetOutput(0), l->GetInput(0));
    // L is activated directly, so the loop starts without a signal on the graph's input. Executing
    // a graph picks up members that are already active.
    l->Activate(1, 0);
    QzSetBehaviorMaxIteration(3);
    g->Execute(1);
    // Set back before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave the limit at 3 for the tests that follow.
    QzSetBehaviorMaxIteration(1600);
    ASSERT_EQ(console.Lines().size(), 1u);
    // Without a name the text also lacks the colon that ends the report of a named graph.
    EXPECT_EQ(console.Lines()[0], "ERROR : Infinite Loop Detected. Object ? : In Behavior ?");
    EXPECT_EQ(console.Beeps()[0], 1);  // with its beep, as a named graph's
}

// Both names have 2000 characters, so either one alone would overrun the report, which is held to
// 511 characters. The fixed opening takes 39 of them, leaving 472 for everything after it.
TEST_F(GraphExecution, LongNamesInTheLoopReportAreBounded) {
    Console console;
    std::string longName(2000, 'n');
    QzBeObject* owner = CreateQzBeObject(longName.c_str());
    QzBehavior* g = Graph(longName.c_str(), true);
    QzBehavior* l = Block("L", 0, Loop);
    g->AddSubBehavior(l);
    Link(g, l->GetOutput(0), l->GetInput(0));
    owner->AddScript(g);
    l->Activate(1, 0);
    QzSetBehaviorMaxIteration(2);
    g->Execute(1);
    QzSetBehaviorMaxIteration(1600);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].size(), 511u);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(console.Lines()[0].rfind("ERROR : Infinite Loop Detected. Object nnn", 0), 0u);
}

TEST_F(GraphExecution, ManyActiveLinksInOnePass) {
    // More active sources than the 2048-entry lists of older engines held.
    QzBehavior* g = Graph("G", false);
    QzBehavior* sink = Block("Sink", 0, Done);
    g->AddSubBehavior(sink);
    // Every input is switched on before the run, so 3000 links point at Sink within one pass. Sink
    // must still be run once, not once per link.
    for (int i = 0; i < 3000; ++i) {
        QzBehaviorIO* in = g->CreateInput("i");
        in->Activate(1);
        Link(g, in, sink->GetInput(0));
    }
    g->Execute(1);
    EXPECT_EQ(Ran(), (Names{"Sink"}));
    // Counts through all inputs the graph has, not just the 3000 made here, since each must be
    // cleared by the pass.
    for (int i = 0; i < g->GetInputCount(); ++i) EXPECT_EQ(g->IsInputActive(i), 0) << i;
}

// Only bit 0 of a block's result keeps it active; the other bits mean
// nothing to the engine and go back to the caller.
int OtherBits(QzBehavior*, int) { return 6; }
// 6 is binary 110 and 7 is 111, so the two results differ in bit 0 and nothing else.
int OtherBitsAndStay(QzBehavior*, int) { return 7; }

// Each result is tried twice, with the block executed directly and as a member of a graph, because
// the graph has to read bit 0 in the same way and take its own state from it.
TEST_F(GraphExecution, BlockResultDecidesWhetherItStaysActive) {
    struct Case {
        QzBehaviorFunction fn;
        int result;
        bool active;
    };
    for (Case c :
         {Case{Done, 0, false}, Case{Stay, 1, true}, Case{OtherBits, 6, false}, Case{OtherBitsAndStay, 7, true}}) {
        SCOPED_TRACE(c.result);
        QzBehavior* b = Block("b", 0, c.fn);
        b->Activate(1, 0);
        EXPECT_EQ(b->Execute(1), c.result);
        EXPECT_EQ(b->IsActive() != 0, c.active);
        EXPECT_NE(b->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME, 0u);
        // The same block run by its graph.
        QzBehavior* g = Graph("G", false);
        QzBehavior* member = Block("m", 0, c.fn);
        g->AddSubBehavior(member);
        Link(g, g->GetInput(0), member->GetInput(0));
        g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(member->IsActive() != 0, c.active);
        EXPECT_EQ(g->IsActive() != 0, c.active);
    }
    // It returns 0 like Done but stays active: with no function there is no result to decide by,
    // so Execute leaves the state as it found it.
    QzBehavior* none = CreateQzBehavior("none");
    none->Activate(1, 0);
    EXPECT_EQ(none->Execute(1), 0);
    EXPECT_NE(none->IsActive(), 0u);  // no function: nothing changes
}

int gDivisor = 0;
// A division by zero on purpose: the engine's fault handling is what is
// tested, so the sanitizer lets it through.
__attribute__((no_sanitize("integer-divide-by-zero"))) int Divide(QzBehavior* b, int deltaTime) {
    // The name is logged before the division, so the log shows that the block was entered even
    // though it never returns.
    Ran().push_back(b->GetName());
    // Read through a volatile so that the compiler cannot work out the divisor beforehand and drop
    // or change the division.
    volatile int d = gDivisor;
    return deltaTime / d;
}

TEST_F(GraphExecution, IntegerDivisionByZeroIsReportedAndDeactivates) {
    Console console;
    QzBeObject* car = CreateQzBeObject("Car");
    QzBehavior* walk = Graph("Walk", true);
    QzBehavior* move = Block("Move", 0, Divide);
    // The priority of -1 puts this block after Move, so its name in the log shows that the fault
    // ended Move alone and not the whole pass.
    QzBehavior* after = Block("After", -1, Stay);
    walk->AddSubBehavior(move);
    walk->AddSubBehavior(after);
    Link(walk, walk->GetInput(0), move->GetInput(0));
    Link(walk, walk->GetInput(0), after->GetInput(0));
    ASSERT_EQ(car->AddScript(walk), 0);
    // With 1 as the second argument the script starts from its input: both members are reached
    // through input 0 although nothing calls ActivateInput.
    walk->Activate(1, 1);
    gDivisor = 0;
    walk->Execute(16);
    EXPECT_EQ(Ran(), (Names{"Move", "After"}));  // the pass goes on
    EXPECT_EQ(move->IsActive(), 0u);
    ASSERT_EQ(console.Lines().size(), 1u);
    // The report names the faulting block first, then what was being done in brackets, then the
    // script that holds the block and the object that owns the script.
    EXPECT_EQ(console.Lines()[0], "Move=>Integer Divide by 0(Execution)\nScript:Walk\nOwner:Car");
    EXPECT_EQ(console.Beeps()[0], 1);
}

// Hardware faults on purpose: the engine's fault handling is what is
// tested, so the sanitizer lets these through.
__attribute__((no_sanitize("null"))) int NullWrite(QzBehavior*, int) {
    volatile int* p = nullptr;
    *p = 1;
    // Not reached, because the write faults first. A result of 1 would keep the block active, so
    // finding it inactive shows that the fault decided and not the result.
    return 1;
}
// A thrown string literal arrives as a const char pointer, and its text goes into the report word
// for word.
int ThrowText(QzBehavior*, int) { throw "custom failure"; }
// Any text inside an exception object is not used: the report says Exception Error and the x does
// not appear.
int ThrowOther(QzBehavior*, int) { throw std::runtime_error("x"); }

// After each kind of fault Execute gives 0 and the block is inactive. These blocks have no graph
// and no owner, so the script line falls back to the block's own name and the last line says that
// there is no object.
TEST_F(GraphExecution, FaultTextsOfBlocks) {
    struct Case {
        QzBehaviorFunction fn;
        const char* line;
    };
    for (Case c : {Case{NullWrite, "B=>Error(Execution)\nScript:B\nNot applied to any object"},
                   Case{ThrowText, "B=>custom failure(Execution)\nScript:B\nNot applied to any object"},
                   Case{ThrowOther, "B=>Exception Error(Execution)\nScript:B\nNot applied to any object"}}) {
        // A new console for each case, so that one report is expected each time and index 0 is the
        // current one.
        Console console;
        QzBehavior* b = Block("B", 0, c.fn);
        b->Activate(1, 0);
        EXPECT_EQ(b->Execute(1), 0);
        EXPECT_EQ(b->IsActive(), 0u);
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0], c.line);
    }
}

std::vector<int> gSeen;
// Logs each message before anything else, then faults on the load message. Otherwise it answers
// with the number its argument points to, or without an argument with the length of the behavior's
// name, so the answer tells a caller which behavior replied.
__attribute__((no_sanitize("null"))) long Record(int message, QzBehavior* b, void* argument) {
    gSeen.push_back(message);
    if (message == QZCB_LOAD) {
        volatile int* p = nullptr;
        return *p;
    }
    return argument ? *static_cast<int*>(argument) : static_cast<long>(std::strlen(b->GetName()));
}

TEST(BehaviorCallbacks, CallsAndReports) {
    Console console;
    QzBehavior* b = Block("Hook", 0, Stay);
    // Without a callback the call gives -1 and reports nothing; a callback that faults also gives
    // -1 but leaves a report, as the load message shows further down.
    EXPECT_EQ(b->CallCallbackFunction(QZCB_RESET, nullptr), -1);
    EXPECT_TRUE(console.Lines().empty());
    int own = 42;
    // The mask has only the two execute bits, yet the reset and load messages below still arrive:
    // a direct call does not consult it. The pointer to own is handed over whenever a call brings
    // no argument of its own.
    b->SetCallbackFunction(Record, QZCBMASK_PREEXECUTE | QZCBMASK_POSTEXECUTE, &own);
    gSeen.clear();
    EXPECT_EQ(b->CallCallbackFunction(QZCB_RESET, nullptr), 42);
    int given = 5;
    // An argument given with the call takes the place of the registered one, so the answer is 5
    // and not 42.
    EXPECT_EQ(b->CallCallbackFunction(QZCB_RESET, &given), 5);
    EXPECT_EQ(b->CallCallbackFunction(QZCB_LOAD, nullptr), -1);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0], "Hook=>Error(Load)\nScript:Hook\nNot applied to any object");
    b->Activate(1, 0);
    // The direct calls above are in the log as well, so it is emptied before the execute notices
    // are checked.
    gSeen.clear();
    b->Execute(1);
    EXPECT_EQ(gSeen, (std::vector<int>{QZCB_PREEXECUTE, QZCB_POSTEXECUTE}));
}

TEST(BehaviorCallbacks, EachExecuteNoticeGoesOnlyWhereItsBitAsks) {
    const struct {
        std::uint32_t mask;
        std::vector<int> heard;
    } cases[] = {{QZCBMASK_PREEXECUTE, {QZCB_PREEXECUTE}}, {QZCBMASK_POSTEXECUTE, {QZCB_POSTEXECUTE}}};
    QzBehavior* b = Block("Hook", 0, Stay);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // Setting the callback again replaces the mask instead of adding to it; otherwise the
        // second case would hear both notices.
        b->SetCallbackFunction(Record, c.mask, nullptr);
        b->Activate(1, 0);
        gSeen.clear();
        b->Execute(1);
        EXPECT_EQ(gSeen, c.heard);
    }
}

// Throws on every message, so each call produces a report whose bracketed part is the name of that
// message.
long Fail(int, QzBehavior*, void*) { throw "no"; }

TEST(BehaviorCallbacks, ReportsNameEachMessage) {
    // Numbers 1 to 17 have names of their own. 0 and 18 lie just outside at either end and get the
    // general name Execution.
    const struct {
        int message;
        const char* name;
    } cases[] = {{1, "Pre Save"},
                 {2, "Delete"},
                 {3, "Attach"},
                 {4, "Detach"},
                 {5, "Pause"},
                 {6, "Resume"},
                 {7, "Pre Execute"},
                 {8, "Post Execute"},
                 {9, "Reset"},
                 {10, "Post Save"},
                 {11, "Load"},
                 {12, "Parameters Edition"},
                 {13, "Settings Edition"},
                 {14, "Read State"},
                 {15, "New Scene"},
                 {16, "Activate Script"},
                 {17, "Deactivate Script"},
                 {0, "Execution"},
                 {18, "Execution"}};
    QzBehavior* b = Block("Hook", 0, Stay);
    b->SetCallbackFunction(Fail, 0, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Console console;
        EXPECT_EQ(b->CallCallbackFunction(c.message, nullptr), -1);
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0], std::string("Hook=>no(") + c.name + ")\nScript:Hook\nNot applied to any object");
    }
}

TEST(BehaviorCallbacks, EditionNoticesGoOnlyWhereTheirBitAsks) {
    // The first case has a callback but no bits, and hears neither notice. With both bits the
    // messages come in the order of the two Notify calls.
    const struct {
        std::uint32_t mask;
        std::vector<int> heard;
    } cases[] = {{0, {}},
                 {QZCBMASK_EDITED, {QZCB_EDITED}},
                 {QZCBMASK_SETTINGSEDITED, {QZCB_SETTINGSEDITED}},
                 {QZCBMASK_EDITED | QZCBMASK_SETTINGSEDITED, {QZCB_EDITED, QZCB_SETTINGSEDITED}}};
    QzBehavior* b = Block("Hook", 0, Stay);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        b->SetCallbackFunction(Record, c.mask, nullptr);
        gSeen.clear();
        b->NotifyEdition();
        b->NotifySettingsEdition();
        EXPECT_EQ(gSeen, c.heard);
    }
}

// The identifier chooses who is asked: one that nobody has gives -1 without any call, that of b
// reaches b alone, and an empty one reaches the members and the graph itself.
TEST(BehaviorCallbacks, SubBehaviorBroadcastByPrototype) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* a = Block("aa", 0, Stay);
    QzBehavior* b = Block("bbb", 0, Stay);
    g->AddSubBehavior(a);
    g->AddSubBehavior(b);
    a->SetPrototypeGuid(QzGUID{1, 1});
    b->SetPrototypeGuid(QzGUID{2, 2});
    a->SetCallbackFunction(Record, 0, nullptr);
    b->SetCallbackFunction(Record, 0, nullptr);
    gSeen.clear();
    EXPECT_EQ(g->CallSubBehaviorsCallbackFunction(QzGUID{9, 9}, QZCB_RESET, nullptr), -1);
    EXPECT_TRUE(gSeen.empty());
    // The 3 is the length of bbb, passed up through g, which has no callback yet.
    EXPECT_EQ(g->CallSubBehaviorsCallbackFunction(QzGUID{2, 2}, QZCB_RESET, nullptr), 3);
    EXPECT_EQ(gSeen.size(), 1u);
    gSeen.clear();
    g->SetCallbackFunction(Record, 0, nullptr);
    // Members aa and bbb would answer 2 and 3. The result is 1, the length of g, so the graph's
    // own answer wins over those of its members.
    EXPECT_EQ(g->CallSubBehaviorsCallbackFunction(QzGUID{}, QZCB_RESET, nullptr), 1);  // the graph's own answer
    EXPECT_EQ(gSeen.size(), 3u);
}

namespace {
long AnswerZero(int, QzBehavior*, void*) { return 0; }
}  // namespace

// An answer of 0 from a nested behavior is an answer: it goes up through a
// graph that was not asked.
TEST(BehaviorCallbacks, ANestedAnswerOfZeroIsPassedUp) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* a = Block("aa", 0, Stay);
    g->AddSubBehavior(a);
    a->SetPrototypeGuid(QzGUID{1, 1});
    a->SetCallbackFunction(AnswerZero, 0, nullptr);
    // Had the graph been asked too, its answer would be 1, the length of its name. The expected 0
    // therefore comes from the member, and must not be mistaken for the -1 that means nobody
    // answered.
    g->SetCallbackFunction(Record, 0, nullptr);
    EXPECT_EQ(g->CallSubBehaviorsCallbackFunction(QzGUID{1, 1}, QZCB_RESET, nullptr), 0);
}

TEST(BehaviorReports, LongNamesAreBoundedToTheReportBuffer) {
    Console console;
    std::string name(3000, 'x');
    QzBehavior* b = CreateQzBehavior(name.c_str());
    FormatBehaviorErrorReport(b, "text", "Execution", 1, 1);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].size(), 511u);
    // 99 is no known message. This call adds the second report, which is why the unnamed
    // behavior's report is read at index 2.
    ReportBehaviorError(b, "t", 99, 0, 0);
    QzBehavior* unnamed = CreateQzBehavior(nullptr);
    ReportBehaviorError(unnamed, "t", QZCB_PAUSE, 0, 0);
    // With 0 for both of the last arguments the report is this one line, without the script and
    // owner lines.
    EXPECT_EQ(console.Lines()[2], "Unnamed Behavior=>t(Pause)");
    EXPECT_EQ(std::string(QzBehaviorMessageName(99)), "Execution");
    EXPECT_EQ(std::string(QzBehaviorFaultText(0xC000001D)), "Illegal Instruction");
    // A code without a text of its own gets the same general text as an exception of an unknown
    // type.
    EXPECT_EQ(std::string(QzBehaviorFaultText(0x80000003)), "Exception Error");
}

}  // namespace

namespace {

int Busy(QzBehavior*, int) {
    // The volatile keeps the compiler from removing the loop, so the block takes a time that can
    // be measured.
    volatile double x = 0;
    for (int i = 0; i < 200000; ++i) x = x + i;
    return 0;
}

// The same script runs once with profiling off and once with it on. Off, the times stay exactly 0;
// on, they are passed upwards from block to graph to object.
TEST(BehaviorProfiling, TimesAddUpOnlyWhileProfiling) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Graph("s", true);
    QzBehavior* b = Block("b", 0, Busy);
    s->AddSubBehavior(b);
    Link(s, s->GetInput(0), b->GetInput(0));
    o->AddScript(s);

    QzEnableProfiling(0);
    s->Activate(1, 1);
    o->ExecuteBehaviors(1);
    EXPECT_EQ(s->GetLastExecutionTime(), 0.0f);
    EXPECT_EQ(o->GetLastExecutionTime(), 0.0f);

    QzEnableProfiling(1);
    const float blocksBefore = QzGetCurrentStats()->BuildingBlockTime;
    // The block returned 0 in the first run and the script ended with it, so it has to be started
    // again.
    s->Activate(1, 1);
    o->ExecuteBehaviors(1);
    EXPECT_GT(b->GetLastExecutionTime(), 0.0f);
    EXPECT_GE(s->GetLastExecutionTime(), b->GetLastExecutionTime());  // a graph includes its members
    // The object has a single script, so the two times must be equal; with more scripts they need
    // not be.
    EXPECT_EQ(o->GetLastExecutionTime(), s->GetLastExecutionTime());
    EXPECT_GT(QzGetCurrentStats()->BuildingBlockTime, blocksBefore);
    EXPECT_NE(b->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME, 0u);

    // Called on the graph but checked on its member: the reset goes down to the sub-behaviors and
    // clears the time and the executed mark together.
    s->ResetExecutionTime();
    EXPECT_EQ(b->GetLastExecutionTime(), 0.0f);
    EXPECT_EQ(b->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME, 0u);
    QzEnableProfiling(0);
}

}  // namespace
