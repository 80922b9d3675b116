// The schematic debugger's breakpoints: adding and refusing, the table's
// order under its headers, the reach reported once per continuous reach,
// the blink, Goto, the message list's bound, the breakpoint sub-chunk and the
// Breakpoints window's undo. Real model elements over real engine
// behaviors; the view is a recording stand-in; timers are ticked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzStateChunk.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"
#include "schematic/editor/Breakpoint.h"
#include "schematic/editor/BreakpointListDialog.h"
#include "schematic/editor/BreakpointsWindow.h"
#include "schematic/editor/DebuggingToolsDialog.h"
#include "uikit/UIKEntityListCtrl.h"
#include "win/winuser.h"

using vtest::App;

namespace {

class RecordingView : public SchematicDebugView {
public:
    RecordingView() {
        RECT r{0, 0, 800, 600};
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    ~RecordingView() override { window.DestroyWindow(); }
    int ShowsScriptOf(QzObject*) override { return 1; }
    int ShowsScript(QzObject*) override { return 1; }
    int SetRedrawOnBreakpoint(int redraw) override {
        const int old = redrawOnBreakpoint;
        redrawOnBreakpoint = redraw;
        return old;
    }
    void FocusNode(VNode* node) override { focused.push_back(node); }
    void SelectOnly(VNode* node) override { selected.push_back(node); }
    void Redraw() override { ++redraws; }
    void UncheckDebugButton() override { ++unchecks; }
    CWnd* GetDebugParentWindow() override { return &window; }

    CWnd window;
    int redrawOnBreakpoint = 0;
    std::vector<VNode*> focused;
    std::vector<VNode*> selected;
    int redraws = 0;
    int unchecks = 0;
};

// A graph: an owner box holding boxes "B" and "C" linked from B's output to
// C's input, and a script band; each box over an engine behavior.
struct Graph {
    Graph() {
        owner = Box("Owner", 1);
        for (int i = 0; i < 2; ++i) {
            boxes[i] = Box(i ? "C" : "B", 10 + i);
            owner->AddChild(boxes[i]);
            boxes[i]->SetPosition(VPointF(200.0f + 200.0f * float(i), 40));
        }
        linkNode = new VNode;
        link = new VLink(20);
        linkNode->SetObject(link);
        EXPECT_EQ(link->SetSourcePin(Element(boxes[0])->GetOutputIOPin(0), boxes[0]), 0);
        EXPECT_EQ(link->SetDestinationPin(Element(boxes[1])->GetInputIOPin(0), boxes[1]), 0);
        Element(boxes[0])->AddLink(linkNode);
        Element(boxes[1])->AddLink(linkNode);
        script = new VNode;
        auto* band = new VScript(9);
        script->SetObject(band);
        QzBehavior* s = CreateQzBehavior("Script");
        s->UseGraph();
        band->SetQzObject(s);
        SetNodeForQzObject(s, script);
        comment = new VNode;
        comment->SetObject(new VRectangle(0));
    }
    ~Graph() {
        linkNode->Release();
        owner->Release();
        script->Release();
        comment->Release();
    }
    static VBehavior* Element(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    static QzBehavior* Engine(VNode* n) { return Element(n)->GetQzBehavior(); }
    static VNode* Box(const char* name, int localId) {
        QzBehavior* b = CreateQzBehavior(name);
        b->UseGraph();
        b->AddInput("in");
        b->AddOutput("out");
        auto* node = new VNode;
        auto* box = new VBehavior(localId);
        node->SetObject(box);
        box->SetQzObject(b);
        box->SetRect(0, 0, 100, 60);
        box->Update();
        SetNodeForQzObject(b, node);
        return node;
    }
    VNode* owner;
    VNode* boxes[2];
    VNode* linkNode;
    VLink* link;
    VNode* script;
    VNode* comment;
};

class Debugger : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.SetView(&view);
        ASSERT_TRUE(dialog.Create(&view.window));
    }
    void TearDown() override { dialog.DestroyWindow(); }
    std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        BreakpointsWindow* w = dialog.GetBreakpointsWindow();
        CUIKEntityListCtrl* list = w && w->GetListDialog() ? w->GetListDialog()->GetList() : nullptr;
        for (int i = 0; list && i < list->GetRowCount(); ++i)
            rows.emplace_back(static_cast<LPCSTR>(list->GetRow(i)->text));
        return rows;
    }
    void SetExecuted(VNode* box, bool on) {
        QzBehavior* b = Graph::Engine(box);
        b->SetFlags(on ? b->GetFlags() | kBehaviorExecutedThisFrame : b->GetFlags() & ~kBehaviorExecutedThisFrame);
    }
    int Count(const std::string& row) {
        int n = 0;
        for (const std::string& m : dialog.GetMessages()) n += m == row;
        return n;
    }

    App app;
    RecordingView view;
    DebuggingToolsDialog dialog;
};

}  // namespace

TEST_F(Debugger, OnlyBehaviorsAndLinksTakeABreakpointOnce) {
    Graph g;
    EXPECT_EQ(dialog.AddBreakpoint(g.boxes[0], 1), 1);
    EXPECT_EQ(dialog.AddBreakpoint(g.boxes[0], 1), 0);
    EXPECT_TRUE(Graph::Element(g.boxes[0])->HasBreakpoint());
    struct Case {
        const char* what;
        VNode* node;
    } refused[] = {{"a script", g.script}, {"a comment shape", g.comment}, {"nothing", nullptr}};
    for (const Case& c : refused) EXPECT_EQ(dialog.AddBreakpoint(c.node, 1), 0) << c.what;
    EXPECT_EQ(dialog.GetBreakpointCount(), 1);
    EXPECT_EQ(dialog.GetBreakpoint(0)->label, "Breakpoint on behavior <B>");
    // A pick on nothing (no window under the point) reports it.
    dialog.EndPick(POINT{5000, 5000});
    EXPECT_EQ(Count("Cannot add breakpoint on picked item"), 1);
    // Removing the record takes the mark off.
    EXPECT_EQ(dialog.RemoveBreakpointByElementId(static_cast<std::uint32_t>(g.boxes[0]->GetID()), 1), 1);
    EXPECT_FALSE(Graph::Element(g.boxes[0])->HasBreakpoint());
    EXPECT_EQ(dialog.RemoveBreakpointByElementId(static_cast<std::uint32_t>(g.boxes[0]->GetID()), 1), 0);
}

TEST_F(Debugger, BehaviorsListBeforeLinksUnderTheirHeaders) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    const std::vector<std::string> expected = {"-----Behavior Breakpoints------------", "Breakpoint on behavior <B>",
                                               "-----Link Breakpoints----------------",
                                               "Breakpoint on link between <B> and <C>"};
    EXPECT_EQ(ListRows(), expected);
    EXPECT_EQ(dialog.GetBreakpoint(0)->kind, BREAKPOINT_BEHAVIOR);
}

TEST_F(Debugger, AContinuousReachIsReportedOnceAndBlinksElevenTicks) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    EXPECT_EQ(dialog.CheckBreakpointsReached(), 0);
    SetExecuted(g.boxes[0], true);
    const int steps[] = {1, 0, 0};
    for (int expected : steps) EXPECT_EQ(dialog.CheckBreakpointsReached(), expected);
    EXPECT_EQ(Count("Breakpoint on behavior <B> --> reached"), 1);
    EXPECT_EQ(Count("-----Breakpoint(s) reached list---------"), 1);
    EXPECT_EQ(Count("-----Breakpoint(s) reached list end-----"), 1);
    SetExecuted(g.boxes[0], false);
    EXPECT_EQ(dialog.CheckBreakpointsReached(), 0);
    SetExecuted(g.boxes[0], true);
    EXPECT_EQ(dialog.CheckBreakpointsReached(), 1);
    EXPECT_EQ(Count("Breakpoint on behavior <B> --> reached"), 2);

    EXPECT_EQ(dialog.GetBlinkCounter(), 10);
    std::vector<UINT> shown;
    int ticks = 0;
    while (dialog.GetBlinkCounter() > -1 && ticks < 50) {
        dialog.OnBlinkTimer();
        shown.push_back(dialog.GetIndicator());
        ++ticks;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(shown.front(), kIndicatorLit);  // 9: odd
    EXPECT_EQ(shown[1], kIndicatorDark);
    EXPECT_EQ(shown.back(), kIndicatorLit);  // the blink ends lit
    dialog.ClearBreakpointReached();
    EXPECT_EQ(dialog.GetIndicator(), kIndicatorDark);
    EXPECT_EQ(dialog.GetBreakpoint(0)->reached, 0);
}

TEST_F(Debugger, GotoAlternatesBetweenReachedBreakpoints) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[1], 0), 1);
    SetExecuted(g.boxes[0], true);
    SetExecuted(g.boxes[1], true);
    ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
    for (int press = 0; press < 4; ++press) dialog.GotoNextReachedBreakpoint();
    const std::vector<VNode*> expected = {g.boxes[1], g.boxes[0], g.boxes[1], g.boxes[0]};
    EXPECT_EQ(view.focused, expected);
    // Once the reach is cleared, Goto focuses nothing.
    dialog.ClearBreakpointReached();
    dialog.GotoNextReachedBreakpoint();
    EXPECT_EQ(view.focused.size(), 4u);
}

TEST_F(Debugger, GotoWrapsPastTheEndAndRepeatsASingleBreakpoint) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    SetExecuted(g.boxes[0], true);
    ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
    // A table of one: its only record at every press.
    for (int press = 0; press < 3; ++press) dialog.GotoNextReachedBreakpoint();
    EXPECT_EQ(view.focused, std::vector<VNode*>(3, g.boxes[0]));

    // Reached at positions 0 and 2 of three (B, C, the link): from 0 the
    // press finds 2, and from 2 it wraps to 0.
    view.focused.clear();
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[1], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    QzBehaviorLink* engineLink = g.link->GetQzLink();
    ASSERT_NE(engineLink, nullptr);
    engineLink->SetFlags(engineLink->GetFlags() | kLinkFiredThisFrame);
    SetExecuted(g.boxes[0], false);
    dialog.CheckBreakpointsReached();
    SetExecuted(g.boxes[0], true);
    ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
    dialog.GotoNextReachedBreakpoint();
    dialog.GotoNextReachedBreakpoint();
    EXPECT_EQ(view.focused, (std::vector<VNode*>{g.linkNode, g.boxes[0]}));
    EXPECT_EQ(dialog.GetGotoCursor(), 0);
}

TEST_F(Debugger, TheMessageListKeepsAtMost501Rows) {
    for (int i = 0; i < 600; ++i) dialog.AddMessage(("line " + std::to_string(i)).c_str());
    const std::vector<std::string> rows = dialog.GetMessages();
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.front(), "line 99");
    EXPECT_EQ(rows.back(), "line 599");
    dialog.AddMessage("two\nlines");
    EXPECT_EQ(dialog.GetMessages().back(), "lines");
    EXPECT_EQ(dialog.GetMessages().size(), 501u);
}

TEST_F(Debugger, TheSubChunkReadsBackItsBehaviorAndLink) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    dialog.GetTable().Append(nullptr);  // a null entry is written as kind 0
    QzStateChunk* chunk = CreateQzStateChunk(0);
    chunk->StartWrite();
    chunk->WriteIdentifier(0x125);
    dialog.SaveBreakpoints(chunk);
    chunk->CloseChunk();
    dialog.GetTable().RemoveAt(dialog.GetTable().GetCount() - 1, 1);
    dialog.RemoveAllBreakpoints();
    ASSERT_EQ(dialog.GetBreakpointCount(), 0);
    EXPECT_FALSE(Graph::Element(g.boxes[0])->HasBreakpoint());

    chunk->StartRead();
    dialog.LoadBreakpoints(chunk);
    ASSERT_EQ(dialog.GetBreakpointCount(), 2);
    EXPECT_EQ(dialog.GetBreakpoint(0)->elementId, static_cast<std::uint32_t>(g.boxes[0]->GetID()));
    EXPECT_EQ(dialog.GetBreakpoint(1)->elementId, static_cast<std::uint32_t>(g.linkNode->GetID()));
    EXPECT_TRUE(g.link->HasBreakpoint());
    // Read again: elements marked already are refused, nothing doubles.
    chunk->StartRead();
    dialog.LoadBreakpoints(chunk);
    EXPECT_EQ(dialog.GetBreakpointCount(), 2);
    DeleteQzStateChunk(chunk);
}

TEST_F(Debugger, CancelInTheBreakpointsWindowPutsRemovedBreakpointsBack) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    BreakpointsWindow* window = dialog.GetBreakpointsWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        UINT button;
        int left;
    } cases[] = {{BreakpointsWindow::kCancel, 2}, {BreakpointsWindow::kOk, 0}};
    for (const Case& c : cases) {
        window->ShowWindow();
        window->GetListDialog()->OnRemoveAll();
        EXPECT_EQ(dialog.GetBreakpointCount(), 0);
        EXPECT_FALSE(g.link->HasBreakpoint());
        window->HandleMessage(window->GetWnd(), WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        EXPECT_EQ(window->IsShown(), 0);
        EXPECT_EQ(dialog.GetBreakpointCount(), c.left) << c.button;
        EXPECT_EQ(Graph::Element(g.boxes[0])->HasBreakpoint(), c.left > 0) << c.button;
    }
}
