// One graph pass as a whole: faults at each point of a block with the pass
// going on after them, blocks that switch profiling on, the links' fired
// marks, every link tested against the activations the pass began with,
// activation reaching the owner an IO has now, graphs edited between and
// during passes, members reached by links that leave the graph, and the
// lists of delayed links that graphs give back and take again.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <utility>
#include <vector>

#include "BehaviorTestSupport.h"
#include "Qz2/QzEngine.h"
#include "sys/guard.h"
#include "win/winuser.h"

using namespace behavtest;

namespace {

struct GraphPass : ::testing::Test {
    void SetUp() override { Ran().clear(); }
    void TearDown() override { QzEnableProfiling(0); }
};

// A hardware fault on purpose: the graph's fault handling is what is tested,
// so the sanitizer lets this one write through.
__attribute__((no_sanitize("null"))) void WriteThroughNull() {
    volatile int* p = nullptr;
    *p = 1;
}

// Activates its output, then faults: what it passed on still goes.
int PassThenFault(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    b->ActivateOutput(0, 1);
    WriteThroughNull();
    return 1;
}

int FaultOnly(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    WriteThroughNull();
    return 1;
}

// Logs each execute message; faults on the one in gFaultOn.
int gFaultOn = 0;
long Callback(int message, QzBehavior* b, void*) {
    Ran().push_back(std::string(b->GetName()) + (message == QZCB_PREEXECUTE ? ":pre" : ":post"));
    if (message == gFaultOn) WriteThroughNull();
    return 0;
}

TEST_F(GraphPass, AFaultEndsOnlyItsBlockWhereverItHappens) {
    struct Case {
        const char* what;
        QzBehaviorFunction fn;
        int faultOn;  // 0: no callback
        Names ran;
    };
    const Case cases[] = {
        {"function", FaultOnly, 0, {"F", "After"}},
        {"function after its output", PassThenFault, 0, {"F", "Next", "After"}},
        {"pre-execute callback", Pass, QZCB_PREEXECUTE, {"F:pre", "After"}},
        {"post-execute callback", Pass, QZCB_POSTEXECUTE, {"F:pre", "F", "F:post", "Next", "After"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ran().clear();
        Console console;
        QzBeObject* car = CreateQzBeObject("Car");
        QzBehavior* g = Graph("Walk", true);
        QzBehavior* f = Block("F", 5, c.fn);
        QzBehavior* next = Block("Next", 4, Done);
        QzBehavior* after = Block("After", 0, Done);
        for (QzBehavior* m : {f, next, after}) g->AddSubBehavior(m);
        gFaultOn = c.faultOn;
        if (c.faultOn) f->SetCallbackFunction(Callback, QZCBMASK_PREEXECUTE | QZCBMASK_POSTEXECUTE, nullptr);
        Link(g, g->GetInput(0), f->GetInput(0));
        Link(g, g->GetInput(0), after->GetInput(0));
        Link(g, f->GetOutput(0), next->GetInput(0));
        ASSERT_EQ(car->AddScript(g), 0);
        g->Activate(1, 1);
        EXPECT_EQ(g->Execute(1), 0);
        EXPECT_EQ(Ran(), c.ran);
        EXPECT_EQ(f->IsActive(), 0u);
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0], "F=>Error(Execution)\nScript:Walk\nOwner:Car");
    }
}

TEST_F(GraphPass, SeveralFaultsInOnePassAreEachReported) {
    Console console;
    QzBehavior* g = Graph("G", false);
    QzBehavior* a = Block("A", 3, PassThenFault);
    QzBehavior* b = Block("B", 2, PassThenFault);
    QzBehavior* c = Block("C", 1, Stay);
    for (QzBehavior* m : {a, b, c}) g->AddSubBehavior(m);
    Link(g, g->GetInput(0), a->GetInput(0));
    Link(g, a->GetOutput(0), b->GetInput(0));
    Link(g, b->GetOutput(0), c->GetInput(0));
    g->ActivateInput(0, 1);
    g->Execute(1);
    EXPECT_EQ(Ran(), (Names{"A", "B", "C"}));
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0].rfind("A=>Error(Execution)", 0), 0u);
    EXPECT_EQ(console.Lines()[1].rfind("B=>Error(Execution)", 0), 0u);
    EXPECT_NE(c->IsActive(), 0u);
    EXPECT_NE(g->IsActive(), 0u);  // C stays active, so the graph does
}

TEST_F(GraphPass, AFaultInsideANestedGraphStaysInIt) {
    Console console;
    QzBehavior* outer = Graph("Outer", true);
    QzBehavior* inner = Graph("Inner", false);
    QzBehavior* bad = Block("Bad", 0, FaultOnly);
    QzBehavior* later = Block("Later", -1, Done);
    inner->AddSubBehavior(bad);
    Link(inner, inner->GetInput(0), bad->GetInput(0));
    outer->AddSubBehavior(inner);
    outer->AddSubBehavior(later);
    Link(outer, outer->GetInput(0), inner->GetInput(0));
    Link(outer, outer->GetInput(0), later->GetInput(0));
    outer->Activate(1, 1);
    outer->Execute(1);
    EXPECT_EQ(Ran(), (Names{"Bad", "Later"}));
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0], "Bad=>Error(Execution)\nScript:Outer\nNot applied to any object");
    EXPECT_EQ(bad->IsActive(), 0u);
    EXPECT_EQ(inner->IsActive(), 0u);
}

// A console whose window faults on every line it is given: a report the
// engine writes faults in the engine's own code, outside any block.
LRESULT FaultingConsoleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == QZWM_CONSOLEOUTPUT) zsys::RaiseFault(EXCEPTION_INT_DIVIDE_BY_ZERO);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int LoopOn(QzBehavior* b, int) {
    b->ActivateOutput(0, 1);
    return 0;
}

// A fault in the pass's own code rather than in a block's: the report of a
// nested graph's endless loop, written while the graph around it runs,
// faults in the console. No pass takes it for a block's: the guard around
// the outermost answers it as it was raised.
TEST_F(GraphPass, AFaultOutsideAnyBlockReachesTheGuardAroundThePassUnchanged) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FaultingConsoleProc;
    wc.lpszClassName = "FaultingConsole";
    RegisterClass(&wc);
    HWND console =
        CreateWindowEx(0, "FaultingConsole", "Console", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
    QzSetConsoleWnd(console);
    QzBehavior* outer = Graph("Outer", false);
    QzBehavior* inner = Graph("Inner", false);
    QzBehavior* loop = Block("Loop", 0, LoopOn);
    outer->AddSubBehavior(inner);
    inner->AddSubBehavior(loop);
    Link(outer, outer->GetInput(0), inner->GetInput(0));
    Link(inner, inner->GetInput(0), loop->GetInput(0));
    Link(inner, loop->GetOutput(0), loop->GetInput(0));
    QzSetBehaviorMaxIteration(5);
    outer->ActivateInput(0, 1);
    const DWORD code = zsys::Guarded([&] { outer->Execute(1); });
    QzSetBehaviorMaxIteration(1600);
    QzSetConsoleWnd(nullptr);
    DestroyWindow(console);
    EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_INT_DIVIDE_BY_ZERO));
    EXPECT_FALSE(zsys::InsideGuard());
    // Reached and left running: the fault ended the pass, not the block.
    EXPECT_NE(loop->IsActive(), 0u);
}

// Graphs nested far deeper than a small thread stack could hold a frame
// each for run in the frames of the outermost pass: activation reaches the
// innermost graph's block.
TEST_F(GraphPass, GraphsNestedDeeperThanTheStackRunToTheInnermost) {
    constexpr int kDepth = 20000;
    std::vector<QzBehavior*> graphs;
    for (int i = 0; i < kDepth; ++i) {
        graphs.push_back(Graph("Nested", false));
        if (i == 0) continue;
        graphs[i - 1]->AddSubBehavior(graphs[i]);
        Link(graphs[i - 1], graphs[i - 1]->GetInput(0), graphs[i]->GetInput(0));
    }
    QzBehavior* last = Block("Last", 0, Done);
    graphs.back()->AddSubBehavior(last);
    Link(graphs.back(), graphs.back()->GetInput(0), last->GetInput(0));
    struct Run {
        QzBehavior* outer;
        DWORD code = 1;
    } run{graphs[0]};
    graphs[0]->ActivateInput(0, 1);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 128 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* r = static_cast<Run*>(p);
                      r->code = zsys::Guarded([r] { r->outer->Execute(1); });
                      return nullptr;
                  },
                  &run),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(Ran(), (Names{"Last"}));
    // Gone before the next test, whose deletions every behavior is told of.
    QzClearAll();
}

int SwitchProfilingOn(QzBehavior* b, int deltaTime) {
    QzEnableProfiling(1);
    return Pass(b, deltaTime);
}
int BusyAndLogged(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    volatile double x = 0;
    for (int i = 0; i < 200000; ++i) x = x + i;
    return 0;
}

TEST_F(GraphPass, ABlockThatSwitchesProfilingOnGetsTheRestOfThePassTimed) {
    QzEnableProfiling(0);
    QzBehavior* g = Graph("G", false);
    QzBehavior* on = Block("On", 1, SwitchProfilingOn);
    QzBehavior* busy = Block("Busy", 0, BusyAndLogged);
    g->AddSubBehavior(on);
    g->AddSubBehavior(busy);
    Link(g, g->GetInput(0), on->GetInput(0));
    Link(g, on->GetOutput(0), busy->GetInput(0));
    g->ActivateInput(0, 1);
    const float before = QzGetCurrentStats()->BuildingBlockTime;
    g->Execute(1);
    EXPECT_EQ(Ran(), (Names{"On", "Busy"}));
    EXPECT_GT(busy->GetLastExecutionTime(), 0.0f);
    EXPECT_GT(QzGetCurrentStats()->BuildingBlockTime, before);
}

TEST_F(GraphPass, FiredMarksFollowTheLastPass) {
    // Three inputs each linked to a block; the inputs active in a pass
    // decide which links are marked after it, whatever the earlier passes.
    QzBehavior* g = Graph("G", false);
    std::vector<QzBehaviorLink*> links;
    for (const char* name : {"A", "B", "C"}) {
        QzBehavior* m = Block(name, 0, Done);
        g->AddSubBehavior(m);
        QzBehaviorIO* in = g->CreateInput(name);
        links.push_back(Link(g, in, m->GetInput(0)));
    }
    const std::vector<std::vector<bool>> passes = {
        {true, true, true}, {false, true, false}, {false, false, false}, {false, false, true}, {true, false, false}};
    for (std::size_t p = 0; p < passes.size(); ++p) {
        for (std::size_t i = 0; i < links.size(); ++i) g->GetInput(static_cast<int>(i) + 1)->Activate(passes[p][i]);
        g->Execute(1);
        for (std::size_t i = 0; i < links.size(); ++i)
            EXPECT_EQ((links[i]->GetFlags() & QZLINK_FIRED) != 0, passes[p][i]) << "pass " << p << " link " << i;
    }
}

TEST_F(GraphPass, EveryLinkIsTestedAgainstTheActivationsThePassBeganWith) {
    // Links sharing a source, and a link into an IO that another link
    // tests (the graph's second input), in both link orders: an IO that a
    // link activates passes nothing on before the next pass.
    struct Case {
        const char* shape;
        bool shared;    // In -> A and In -> B, else In -> Second, Second -> B
        bool reversed;  // the links added in the other order
        Names first;    // ran in the first pass
        Names second;   // ran in the second
    };
    const Case cases[] = {
        {"one source, two links", true, false, {"A", "B"}, {}},
        {"one source, two links, other order", true, true, {"A", "B"}, {}},
        {"through the second input", false, false, {}, {"B"}},
        {"through the second input, other order", false, true, {}, {"B"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shape);
        QzBehavior* g = Graph("G", false);
        QzBehavior* a = Block("A", 0, Done);
        QzBehavior* b = Block("B", 0, Done);
        g->AddSubBehavior(a);
        g->AddSubBehavior(b);
        QzBehaviorIO* in = g->GetInput(0);
        QzBehaviorIO* second = g->CreateInput("Second");
        std::vector<std::pair<QzBehaviorIO*, QzBehaviorIO*>> ends;
        if (k.shared)
            ends = {{in, a->GetInput(0)}, {in, b->GetInput(0)}};
        else
            ends = {{in, second}, {second, b->GetInput(0)}};
        if (k.reversed) std::swap(ends[0], ends[1]);
        std::vector<QzBehaviorLink*> links;
        for (auto [from, to] : ends) links.push_back(Link(g, from, to));
        in->Activate(1);
        Ran().clear();
        g->Execute(1);
        EXPECT_EQ(Ran(), k.first);
        EXPECT_EQ(in->IsActive(), 0u);
        EXPECT_EQ(second->IsActive() != 0, !k.shared);
        for (std::size_t i = 0; i < links.size(); ++i)
            EXPECT_EQ((links[i]->GetFlags() & QZLINK_FIRED) != 0, links[i]->GetInBehaviorIO() == in) << i;
        Ran().clear();
        g->Execute(1);
        EXPECT_EQ(Ran(), k.second);
        EXPECT_EQ(second->IsActive(), 0u);
    }
}

// Removes its output's link (gCut) while it runs, once.
QzBehaviorLink* gCut = nullptr;
int PassAndCutLink(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    if (gCut) {
        b->GetParent()->RemoveSubBehaviorLink(gCut->GetID());
        QzDestroyObject(gCut);
        gCut = nullptr;
    }
    b->ActivateOutput(0, 1);
    return 0;
}

TEST_F(GraphPass, EditsBetweenAndDuringPassesAreFollowedAtOnce) {
    // A removes its link to B while it runs: its output is followed over
    // the links left. A link to C added between two passes leads on in the
    // next; given a delay between two passes, C waits a pass.
    QzBehavior* g = Graph("G", false);
    QzBehavior* a = Block("A", 0, PassAndCutLink);
    QzBehavior* b = Block("B", 0, Done);
    QzBehavior* c = Block("C", 0, Done);
    for (QzBehavior* m : {a, b, c}) g->AddSubBehavior(m);
    Link(g, g->GetInput(0), a->GetInput(0));
    gCut = Link(g, a->GetOutput(0), b->GetInput(0));
    auto pass = [&](bool activate, const Names& expected) {
        Ran().clear();
        if (activate) g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(Ran(), expected);
    };
    pass(true, {"A"});
    EXPECT_EQ(gCut, nullptr);
    EXPECT_EQ(b->GetInput(0)->IsActive(), 0u);

    QzBehaviorLink* toC = Link(g, a->GetOutput(0), c->GetInput(0));
    pass(true, {"A", "C"});
    toC->SetInitialActivationDelay(1);
    pass(true, {"A"});
    pass(false, {"C"});
    toC->SetInitialActivationDelay(0);
    pass(true, {"A", "C"});
}

TEST_F(GraphPass, ActivationReachesTheOwnerTheInputHasNow) {
    // The input B had changes hands with no change to the graph's
    // structure, whether a member's output leads to it (followed in the
    // stack) or the graph's own input does (passed on by the first phase).
    struct Case {
        const char* way;
        bool fromGraphInput;
        Names before;
        Names after;
    };
    const Case cases[] = {
        {"from a member's output", false, {"A", "B"}, {"A", "C"}},
        {"from the graph's input", true, {"B"}, {"C"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.way);
        Ran().clear();
        QzBehavior* g = Graph("G", false);
        QzBehavior* a = Block("A", 0, Pass);
        QzBehavior* b = Block("B", 0, Done);
        QzBehavior* c = Block("C", 0, Done);
        for (QzBehavior* m : {a, b, c}) g->AddSubBehavior(m);
        if (k.fromGraphInput) {
            Link(g, g->GetInput(0), b->GetInput(0));
        } else {
            Link(g, g->GetInput(0), a->GetInput(0));
            Link(g, a->GetOutput(0), b->GetInput(0));
        }
        g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(Ran(), k.before);

        Ran().clear();
        b->GetInput(0)->SetOwner(c);
        g->ActivateInput(0, 1);
        g->Execute(1);
        EXPECT_EQ(Ran(), k.after);
        EXPECT_EQ(b->IsActive(), 0u);
    }
}

TEST_F(GraphPass, AGraphEditedBetweenPassesRunsItsPresentShape) {
    // A chain from the graph's input grows well past a few members and
    // links, then loses a link in its middle; each pass runs the chain as
    // it stands and marks exactly the links it fired.
    QzBehavior* g = Graph("G", false);
    std::vector<QzBehavior*> chain;
    std::vector<QzBehaviorLink*> links;
    auto grow = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "M" + std::to_string(chain.size());
            QzBehavior* m = Block(name.c_str(), 0, Pass);
            g->AddSubBehavior(m);
            QzBehaviorIO* from = chain.empty() ? g->GetInput(0) : chain.back()->GetOutput(0);
            links.push_back(Link(g, from, m->GetInput(0)));
            chain.push_back(m);
        }
    };
    auto pass = [&](std::size_t reached) {
        Ran().clear();
        g->ActivateInput(0, 1);
        g->Execute(1);
        Names expected;
        for (std::size_t i = 0; i < reached; ++i) expected.push_back(chain[i]->GetName());
        EXPECT_EQ(Ran(), expected);
        for (std::size_t i = 0; i < links.size(); ++i)
            if (links[i]) {
                EXPECT_EQ((links[i]->GetFlags() & QZLINK_FIRED) != 0, i < reached) << "link " << i;
            }
    };
    grow(3);
    pass(3);
    grow(37);
    pass(40);
    QzDestroyObject(links[25]);
    links[25] = nullptr;
    pass(25);
    grow(2);  // after the cut: reached by no link of the chain
    pass(25);
    EXPECT_EQ(g->GetSubBehaviorLinkCount(), 41);
}

TEST_F(GraphPass, MembersReachedThroughLinksLeavingTheGraphRunInThePass) {
    QzBehavior* first = Graph("First", false);
    QzBehavior* second = Graph("Second", false);
    QzBehavior* a = Block("A", 0, Pass);
    QzBehavior* x = Block("X", 0, Pass);
    QzBehavior* y = Block("Y", 0, Done);
    first->AddSubBehavior(a);
    second->AddSubBehavior(x);
    second->AddSubBehavior(y);
    Link(first, first->GetInput(0), a->GetInput(0));
    Link(first, a->GetOutput(0), x->GetInput(0));  // leaves First
    QzBehaviorLink* inSecond = Link(second, x->GetOutput(0), y->GetInput(0));
    second->BuildGraphCache();
    first->ActivateInput(0, 1);
    first->Execute(1);
    // X is followed over its own graph's links.
    EXPECT_EQ(Ran(), (Names{"A", "X", "Y"}));
    EXPECT_NE(inSecond->GetFlags() & QZLINK_FIRED, 0u);
}

TEST_F(GraphPass, DelayedLinkListsGivenBackHoldOnlyTheirNewLinks) {
    // A looping graph gives its list of delayed links back every pass; a
    // graph with a longer delay takes one for its own link.
    QzBehavior* loop = Graph("Loop", false);
    QzBehavior* l = Block("L", 0, Pass);
    loop->AddSubBehavior(l);
    Link(loop, loop->GetInput(0), l->GetInput(0));
    Link(loop, l->GetOutput(0), l->GetInput(0), 1);
    loop->ActivateInput(0, 1);

    for (int delay : {1, 2, 3}) {
        SCOPED_TRACE(delay);
        auto [g, a, b, slow] = ChainWithDelay(delay);
        g->ActivateInput(0, 1);
        Ran().clear();
        for (int pass = 1; pass <= delay + 1; ++pass) {
            loop->Execute(1);
            EXPECT_EQ(loop->GetLinkActiveInNFramesList(), nullptr);
            g->Execute(1);
            QzObjectArray* list = g->GetLinkActiveInNFramesList();
            if (pass < delay) {
                ASSERT_NE(list, nullptr) << pass;
                EXPECT_EQ(list->GetCount(), 1);
                EXPECT_EQ(list->Seek(0), slow);
                EXPECT_NE(slow->GetFlags() & QZLINK_QUEUED, 0u);
            } else {
                EXPECT_EQ(list, nullptr) << pass;
                EXPECT_EQ(slow->GetFlags() & QZLINK_QUEUED, 0u);
            }
        }
        Names expected;
        for (int pass = 1; pass <= delay + 1; ++pass) {
            expected.push_back("L");
            if (pass == 1) expected.push_back("A");
            if (pass == delay + 1) expected.push_back("B");
        }
        EXPECT_EQ(Ran(), expected);
    }
}

}  // namespace
