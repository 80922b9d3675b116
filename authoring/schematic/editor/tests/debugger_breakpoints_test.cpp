// The schematic debugger's breakpoints: adding and refusing, the table's
// order under its headers, the reach reported once per continuous reach,
// the pause it makes, the blink and its timer, Goto, the message list's
// bound, the breakpoint sub-chunk, the Breakpoints window's undo, the pick's
// status text and the controls' colours. Real model elements over real engine
// behaviors; the view is a recording stand-in; timers are ticked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzStateChunk.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"
#include "schematic/editor/debugger/Breakpoint.h"
#include "schematic/editor/debugger/BreakpointListDialog.h"
#include "schematic/editor/debugger/BreakpointsWindow.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"
#include "win/winuser.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using vtest::App;

namespace {

// Its answers come from two plain fields and its calls are kept in public vectors and counters, so
// a test can set what counts as hidden, read what the debugger asked for, and clear or snapshot
// the records midway.
class RecordingView : public SchematicDebugView {
public:
    RecordingView() {
        RECT r{0, 0, 800, 600};
        // The window is a popup created without WS_VISIBLE, so it starts hidden; a test that needs
        // the panel on screen shows it itself. It serves as the parent window the dialog is
        // created in, and it is also the one the dialog resizes and hides.
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    ~RecordingView() override { window.DestroyWindow(); }
    // With hiddenObject left null every real object counts as shown, and only a null pointer is
    // turned down. A test hides exactly one object by storing it in the field; hiddenScript works
    // the same way for scripts.
    int ShowsScriptOf(QzObject* object) override { return object != hiddenObject; }
    int ShowsScript(QzObject* script) override { return script != hiddenScript; }
    // Hands back the previous setting, in the manner of an exchange, and keeps the new one for the
    // test to read.
    int SetRedrawOnBreakpoint(int redraw) override {
        const int old = redrawOnBreakpoint;
        redrawOnBreakpoint = redraw;
        return old;
    }
    // Nodes are appended, not overwritten, so a test can check the whole sequence of focus
    // requests as well as the last one.
    void FocusNode(VNode* node) override { focused.push_back(node); }
    void SelectOnly(VNode* node) override { selected.push_back(node); }
    void Redraw() override { ++redraws; }
    void UncheckDebugButton() override { ++unchecks; }
    CWnd* GetDebugParentWindow() override { return &window; }

    CWnd window;
    QzObject* hiddenObject = nullptr;
    QzObject* hiddenScript = nullptr;
    int redrawOnBreakpoint = 0;
    std::vector<VNode*> focused;
    std::vector<VNode*> selected;
    int redraws = 0;
    int unchecks = 0;
};

// A graph: an owner box holding boxes "B" and "C" linked from B's output to
// C's input, and a script band; each box over an engine behavior.
struct Graph {
    // Local ids are 1 for the owner, 10 and 11 for the boxes, 20 for the link and 9 for the script
    // band. The boxes come first because the link needs their pins.
    Graph() {
        owner = Box("Owner", 1);
        for (int i = 0; i < 2; ++i) {
            boxes[i] = Box(i ? "C" : "B", 10 + i);
            owner->AddChild(boxes[i]);
            // Places the boxes side by side at x 200 and x 400, both at y 40.
            boxes[i]->SetPosition(VPointF(200.0f + 200.0f * float(i), 40));
        }
        linkNode = new VNode;
        link = new VLink(20);
        linkNode->SetObject(link);
        // Each end of the link takes a pin together with the node that carries it. Pin 0 exists
        // because Box() gives every behavior one input and one output; a result of 0 means the pin
        // was accepted.
        EXPECT_EQ(link->SetSourcePin(Element(boxes[0])->GetOutputIOPin(0), boxes[0]), 0);
        EXPECT_EQ(link->SetDestinationPin(Element(boxes[1])->GetInputIOPin(0), boxes[1]), 0);
        // The link is registered with both boxes, the one it leaves and the one it enters.
        Element(boxes[0])->AddLink(linkNode);
        Element(boxes[1])->AddLink(linkNode);
        script = new VNode;
        auto* band = new VScript(9);
        script->SetObject(band);
        QzBehavior* s = CreateQzBehavior("Script");
        s->UseGraph();
        band->SetQzObject(s);
        // Ties the engine script back to its node, as Box() does for behaviors, so the node can be
        // found from the engine object.
        SetNodeForQzObject(s, script);
        comment = new VNode;
        comment->SetObject(new VRectangle(0));
    }
    // The boxes are not released by name: they were handed to the owner as children. The link's
    // node goes first, while the boxes it joins are still there.
    ~Graph() {
        linkNode->Release();
        owner->Release();
        script->Release();
        comment->Release();
    }
    static VBehavior* Element(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    static QzBehavior* Engine(VNode* n) { return Element(n)->GetQzBehavior(); }
    // The engine behavior gets its graph, its input and its output before the element is bound to
    // it, and Update() runs after the binding and the sizing. A new pin belongs above SetQzObject,
    // with the others, so that the element is updated with it in place.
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
        // The view is set before Create, so it is already known when the dialog builds its window
        // under the view's.
        dialog.SetView(&view);
        ASSERT_TRUE(dialog.Create(&view.window));
    }
    // The dialog's window goes here, ahead of the members' destructors, because the view's
    // destructor destroys the parent window.
    void TearDown() override { dialog.DestroyWindow(); }
    std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        BreakpointsWindow* w = dialog.GetBreakpointsWindow();
        // A missing window or list gives no rows, the same result as an empty list; tests that
        // depend on the difference check the window for null first.
        CUIKEntityListCtrl* list = w && w->GetListDialog() ? w->GetListDialog()->GetList() : nullptr;
        for (int i = 0; list && i < list->GetRowCount(); ++i)
            rows.emplace_back(static_cast<LPCSTR>(list->GetRow(i)->text));
        return rows;
    }
    // Stands in for an engine frame: it sets or clears only the executed bit and keeps the
    // behavior's other flags. The bit stays as set until the test changes it, which is how a reach
    // is made to continue over several checks.
    void SetExecuted(VNode* box, bool on) {
        QzBehavior* b = Graph::Engine(box);
        b->SetFlags(on ? b->GetFlags() | QZBEHAVIOR_EXECUTEDTHISFRAME : b->GetFlags() & ~QZBEHAVIOR_EXECUTEDTHISFRAME);
    }
    // A button pressed by the user: its check state as the click leaves it,
    // then the command.
    void Click(int id, bool checked = false) {
        // Sending WM_COMMAND does not toggle a check box as a real click would, so the new state
        // has to be put in place before the handler reads it.
        dialog.GetButton(id)->SetCheck(checked ? 1 : 0);
        ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    std::string Text(int id) {
        // The zeroed buffer makes an empty control, or one that is not found, read as an empty
        // string. Text beyond 63 characters is cut.
        char text[64] = {};
        ::GetDlgItemText(dialog.GetSafeHwnd(), id, text, sizeof text);
        return text;
    }
    std::vector<std::string> Entries(int comboId) {
        HWND combo = ::GetDlgItem(dialog.GetSafeHwnd(), comboId);
        std::vector<std::string> entries;
        const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT is not told the buffer's size, so entry names used in these tests must
            // stay under 64 characters.
            char text[64] = {};
            ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    std::string Shown(int comboId) {
        HWND combo = ::GetDlgItem(dialog.GetSafeHwnd(), comboId);
        // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected; the function then
        // returns an empty string.
        const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        char text[64] = {};
        if (at >= 0) ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // CB_SETCURSEL sends no selection notice to the parent, so the dialog learns of the choice
    // only when it next reads the combo, for example when a lock button is clicked. An entry that
    // is not found gives -1, which clears the selection.
    void Choose(int comboId, const char* entry) {
        HWND combo = ::GetDlgItem(dialog.GetSafeHwnd(), comboId);
        const LRESULT at =
            ::SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
        ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // What a window shows once its pending painting is done.
    static ::testing::AssertionResult LooksAsKept(HWND window, const std::string& name) {
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // The RedrawWindow call above paints at once, children included, so the picture compared
        // here does not depend on messages still in the queue.
        return zelktest::MatchesPicture(zelktest::PictureOf(window),
                                        "authoring/schematic/editor/tests/pictures/" + name + ".png");
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(dialog.GetSafeHwnd(), id)) != 0; }
    bool Visible(int id) {
        // Reads the control's own style bit. IsWindowVisible would also want every parent shown,
        // and in most of these checks the panel is hidden.
        return (::GetWindowLong(::GetDlgItem(dialog.GetSafeHwnd(), id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    int Count(const std::string& row) {
        int n = 0;
        // The comparison gives 0 or 1, so n counts rows equal to the whole text; a row that merely
        // contains it does not count.
        for (const std::string& m : dialog.GetMessages()) n += m == row;
        return n;
    }

    // Members are destroyed in reverse order: dialog, then view, then app. The dialog holds a
    // pointer to the view, so the view must be declared before it.
    App app;
    RecordingView view;
    DebuggingToolsDialog dialog;
};

}  // namespace

TEST_F(Debugger, OnlyBehaviorsAndLinksTakeABreakpointOnce) {
    Graph g;
    EXPECT_EQ(dialog.AddBreakpoint(g.boxes[0], 1), 1);
    // The second add on the same element is refused with 0 and leaves the first record alone,
    // which is why the count further down is 1.
    EXPECT_EQ(dialog.AddBreakpoint(g.boxes[0], 1), 0);
    EXPECT_TRUE(Graph::Element(g.boxes[0])->HasBreakpoint());
    struct Case {
        const char* what;
        VNode* node;
    } refused[] = {{"a script", g.script}, {"a comment shape", g.comment}, {"nothing", nullptr}};
    // A refusal is a plain 0 with no record added, and a null node is handled the same way as an
    // element of the wrong type.
    for (const Case& c : refused) EXPECT_EQ(dialog.AddBreakpoint(c.node, 1), 0) << c.what;
    EXPECT_EQ(dialog.GetBreakpointCount(), 1);
    EXPECT_EQ(dialog.GetBreakpoint(0)->label, "Breakpoint on behavior <B>");
    // A pick on nothing (no window under the point) reports it.
    dialog.EndPick(POINT{5000, 5000});
    EXPECT_EQ(Count("Cannot add breakpoint on picked item"), 1);
    // Removing the record takes the mark off.
    EXPECT_EQ(dialog.RemoveBreakpointByElementId(static_cast<std::uint32_t>(g.boxes[0]->GetID()), 1), 1);
    EXPECT_FALSE(Graph::Element(g.boxes[0])->HasBreakpoint());
    // The record is gone, so the same id now finds nothing and the call returns 0.
    EXPECT_EQ(dialog.RemoveBreakpointByElementId(static_cast<std::uint32_t>(g.boxes[0]->GetID()), 1), 0);
}

TEST_F(Debugger, BehaviorsListBeforeLinksUnderTheirHeaders) {
    Graph g;
    // The link is added first on purpose: the behavior added after it must still come out ahead,
    // both in the list and at position 0 of the table.
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    const std::vector<std::string> expected = {"-----Behavior Breakpoints------------", "Breakpoint on behavior <B>",
                                               "-----Link Breakpoints----------------",
                                               "Breakpoint on link between <B> and <C>"};
    EXPECT_EQ(ListRows(), expected);
    EXPECT_EQ(dialog.GetBreakpoint(0)->kind, BREAKPOINT_BEHAVIOR);
    BreakpointsWindow* window = dialog.GetBreakpointsWindow();
    ASSERT_NE(window, nullptr);
    window->ShowWindow();
    EXPECT_TRUE(LooksAsKept(window->GetWnd()->GetSafeHwnd(), "breakpoints-behavior-and-link"));
    window->HideWindow();
}

TEST_F(Debugger, AContinuousReachIsReportedOnceAndBlinksElevenTicks) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    // A breakpoint on a behavior that has not executed is no reach.
    EXPECT_EQ(dialog.CheckBreakpointsReached(), 0);
    SetExecuted(g.boxes[0], true);
    // The executed bit stays on through three checks. Only the first returns 1; the other two see
    // the same reach continuing and return 0.
    const int steps[] = {1, 0, 0};
    for (int expected : steps) EXPECT_EQ(dialog.CheckBreakpointsReached(), expected);
    // The reach set the counter to 10, and the two checks that followed left it there.
    EXPECT_EQ(dialog.GetBlinkCounter(), 10);
    dialog.OnBlinkTimer();
    EXPECT_EQ(dialog.GetBlinkCounter(), 9);
    EXPECT_EQ(Count("Breakpoint on behavior <B> --> reached"), 1);
    EXPECT_EQ(Count("-----Breakpoint(s) reached list---------"), 1);
    EXPECT_EQ(Count("-----Breakpoint(s) reached list end-----"), 1);
    // A check made with the bit off ends the continuous reach. Without it, turning the bit on
    // again would still belong to the first reach and nothing would be reported.
    SetExecuted(g.boxes[0], false);
    EXPECT_EQ(dialog.CheckBreakpointsReached(), 0);
    SetExecuted(g.boxes[0], true);
    EXPECT_EQ(dialog.CheckBreakpointsReached(), 1);
    EXPECT_EQ(Count("Breakpoint on behavior <B> --> reached"), 2);

    EXPECT_EQ(dialog.GetBlinkCounter(), 10) << "a reach while blinking starts the blink over";
    std::vector<UINT> shown;
    int ticks = 0;
    // Going from 10 down to -1 takes 11 ticks. The limit of 50 ends the loop if the counter should
    // stop falling, so that the test fails rather than hangs.
    while (dialog.GetBlinkCounter() > -1 && ticks < 50) {
        dialog.OnBlinkTimer();
        // The indicator is read after each tick, so shown[0] belongs to counter 9, shown[1] to
        // counter 8 and the last entry to counter -1.
        shown.push_back(dialog.GetIndicator());
        ++ticks;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(shown.front(), kIndicatorLit);  // 9: odd
    EXPECT_EQ(shown[1], kIndicatorDark);
    EXPECT_EQ(shown.back(), kIndicatorLit);  // the blink ends lit
    // Clearing resets both the indicator and the record's own reached field; the breakpoint itself
    // stays in the table.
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
    // The search begins after the cursor, which starts at 0. With B at 0 and C at 1 both reached,
    // the first press finds C at 1, the second wraps to B at 0, and the pair repeats.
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
    // With one record the search comes round to the record it started from, so the same node is
    // focused three times.
    EXPECT_EQ(view.focused, std::vector<VNode*>(3, g.boxes[0]));

    // Reached at positions 0 and 2 of three (B, C, the link): from 0 the
    // press finds 2, and from 2 it wraps to 0.
    view.focused.clear();
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[1], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    QzBehaviorLink* engineLink = g.link->GetQzLink();
    ASSERT_NE(engineLink, nullptr);
    // A link counts as reached through the fired bit of its engine link, as a behavior does
    // through its executed bit.
    engineLink->SetFlags(engineLink->GetFlags() | QZLINK_FIRED);
    // B's first reach is still going on, so it has to be ended by a check with the bit off before
    // it can count as new. That check is also the first to see the fired link; its result is not
    // tested.
    SetExecuted(g.boxes[0], false);
    dialog.CheckBreakpointsReached();
    SetExecuted(g.boxes[0], true);
    ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
    dialog.GotoNextReachedBreakpoint();
    dialog.GotoNextReachedBreakpoint();
    // From cursor 0 the search passes C at 1, which was not executed, and stops at the link at 2.
    // From 2 it wraps to B at 0, where the cursor stays.
    EXPECT_EQ(view.focused, (std::vector<VNode*>{g.linkNode, g.boxes[0]}));
    EXPECT_EQ(dialog.GetGotoCursor(), 0);
}

TEST_F(Debugger, TheMessageListKeepsAtMost501Rows) {
    for (int i = 0; i < 600; ++i) dialog.AddMessage(("line " + std::to_string(i)).c_str());
    const std::vector<std::string> rows = dialog.GetMessages();
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.front(), "line 99");
    EXPECT_EQ(rows.back(), "line 599");
    // A line feed splits one message into two rows. Both count towards the bound, so two older
    // rows leave and the size stays 501.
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
    // Another identifier is written ahead of the breakpoints' own data, so loading has to find its
    // section and cannot rely on the chunk starting with it.
    chunk->WriteIdentifier(0x125);
    dialog.SaveBreakpoints(chunk);
    chunk->CloseChunk();
    // The null entry was appended directly, past AddBreakpoint, and sits last. It is taken out by
    // position before the real records are removed.
    dialog.GetTable().RemoveAt(dialog.GetTable().GetCount() - 1, 1);
    dialog.RemoveAllBreakpoints();
    ASSERT_EQ(dialog.GetBreakpointCount(), 0);
    // Removing the records also takes the marks off the elements. The load that follows depends on
    // this, since a marked element is refused.
    EXPECT_FALSE(Graph::Element(g.boxes[0])->HasBreakpoint());

    chunk->StartRead();
    dialog.LoadBreakpoints(chunk);
    // Three entries were written but two come back: the null one adds no record.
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
    // "cancel" puts the removed breakpoints back; "ok" and Escape keep them
    // removed.
    struct Case {
        UINT message;
        WPARAM wParam;
        // How many breakpoints are in the table once the window has closed: the two put back, or
        // none.
        int left;
    } cases[] = {{WM_COMMAND, MAKEWPARAM(BreakpointsWindow::kCancel, BN_CLICKED), 2},
                 {WM_COMMAND, MAKEWPARAM(BreakpointsWindow::kOk, BN_CLICKED), 0},
                 {WM_KEYDOWN, VK_ESCAPE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wParam);
        // Only cancel leaves the table filled. The "ok" case starts with what cancel restored, and
        // the Escape case needs both breakpoints added afresh.
        if (dialog.GetBreakpointCount() == 0) {
            ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
            ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
        }
        window->ShowWindow();
        window->GetListDialog()->OnRemoveAll();
        EXPECT_EQ(dialog.GetBreakpointCount(), 0);
        EXPECT_FALSE(g.link->HasBreakpoint());
        // Taken after OnRemoveAll, so that a redraw made by the removal is not counted. What
        // remains is the one redraw for putting the breakpoints back, and none when they stay
        // removed.
        const int redraws = view.redraws;
        window->HandleMessage(window->GetWnd(), c.message, c.wParam, 0);
        EXPECT_EQ(window->IsShown(), 0);
        EXPECT_EQ(view.redraws - redraws, c.left > 0 ? 1 : 0);
        EXPECT_EQ(dialog.GetBreakpointCount(), c.left);
        // The mark on the element follows the table: it returns with the record on cancel and
        // stays off otherwise.
        EXPECT_EQ(Graph::Element(g.boxes[0])->HasBreakpoint(), c.left > 0);
    }
}

TEST(BreakpointOrder, BehaviorsLinksParametersMessagesThenTheRestAndNullsLast) {
    // Kind decides before label, which is why "z" of an earlier kind precedes "a" of a later one.
    // Labels matter only within a kind. Two entries with equal labels compare as -1, not 0; 0
    // comes only from two nulls.
    struct Case {
        std::int32_t firstKind;
        const char* firstLabel;
        std::int32_t secondKind;
        const char* secondLabel;
        int sign;  // of the comparison; nullptr labels stand for null entries
    } cases[] = {
        {BREAKPOINT_BEHAVIOR, "z", BREAKPOINT_LINK, "a", -1},
        {BREAKPOINT_LINK, "z", BREAKPOINT_PARAMETER, "a", -1},
        {BREAKPOINT_PARAMETER, "z", BREAKPOINT_MESSAGE, "a", -1},
        {BREAKPOINT_MESSAGE, "z", BREAKPOINT_UNIDENTIFIED, "a", -1},
        {BREAKPOINT_UNIDENTIFIED, "a", BREAKPOINT_BEHAVIOR, "z", 1},
        {BREAKPOINT_LINK, "B", BREAKPOINT_LINK, "a", -1},  // byte-wise: upper case first
        {BREAKPOINT_LINK, "b", BREAKPOINT_LINK, "a", 1},
        {BREAKPOINT_LINK, "a", BREAKPOINT_LINK, "a", -1},
        {BREAKPOINT_BEHAVIOR, "a", BREAKPOINT_BEHAVIOR, nullptr, -1},
        {BREAKPOINT_BEHAVIOR, nullptr, BREAKPOINT_BEHAVIOR, "a", 1},
        {BREAKPOINT_BEHAVIOR, nullptr, BREAKPOINT_BEHAVIOR, nullptr, 0},
    };
    for (const Case& c : cases) {
        Breakpoint first, second;
        first.kind = c.firstKind;
        second.kind = c.secondKind;
        // The comparison takes the addresses of two pointers, as a sort callback over an array of
        // pointers does, so a null entry is a valid address holding a null pointer.
        Breakpoint* a = c.firstLabel ? &first : nullptr;
        Breakpoint* b = c.secondLabel ? &second : nullptr;
        if (a) first.label = c.firstLabel;
        if (b) second.label = c.secondLabel;
        const int result = CompareBreakpoints(&a, &b);
        // Reduces the result to -1, 0 or 1, since only its sign matters to a sort: a result of -25
        // would become -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << c.firstKind << (c.firstLabel ? c.firstLabel : "(null)") << " vs " << c.secondKind
            << (c.secondLabel ? c.secondLabel : "(null)");
    }
}

// A label of two lines (a name holding a line feed) takes two rows; only
// the first stands for the record.
TEST_F(Debugger, ALabelOfTwoLinesTakesTwoRowsTheFirstCarryingTheRecord) {
    Graph g;
    // The name lands between the angle brackets of the label, so the line feed cuts it into
    // "Breakpoint on behavior <two" and "lines>".
    Graph::Engine(g.boxes[0])->SetName("two\nlines");
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"-----Behavior Breakpoints------------",
                                                    "Breakpoint on behavior <two", "lines>"}));
    CUIKEntityListCtrl* list = dialog.GetBreakpointsWindow()->GetListDialog()->GetList();
    // One header and two rows for the single record.
    ASSERT_EQ(list->GetRowCount(), 3);
    // A row's data holds the pointer to its record, which is how the list gets from a selected row
    // to a breakpoint; 0 marks a row that stands for none.
    EXPECT_EQ(list->GetRow(1)->data, reinterpret_cast<std::uintptr_t>(dialog.GetBreakpoint(0)));
    EXPECT_EQ(list->GetRow(2)->data, 0u);
}

TEST_F(Debugger, RedrawsFollowTheirFlagAndTheListFollowsTheTable) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    // The second argument asks for a redraw of the view. It was 0 here; the next add passes 1 and
    // is drawn once.
    EXPECT_EQ(view.redraws, 0);
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[1], 1), 1);
    EXPECT_EQ(view.redraws, 1);
    // One header and two records: the list is rebuilt whether or not the view was redrawn.
    EXPECT_EQ(ListRows().size(), 3u);
    // An element whose mark went by another way is still in the table: no
    // second record.
    Graph::Element(g.boxes[0])->ClearBreakpoint();
    // The mark is off, so it is the lookup in the table that refuses the element. A refused add
    // makes no redraw, even with the flag at 1.
    EXPECT_EQ(dialog.AddBreakpoint(g.boxes[0], 1), 0);
    EXPECT_EQ(dialog.GetBreakpointCount(), 2);
    EXPECT_EQ(view.redraws, 1);

    EXPECT_EQ(dialog.RemoveBreakpointByElementId(static_cast<std::uint32_t>(g.boxes[1]->GetID()), 0), 1);
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(ListRows(),
              (std::vector<std::string>{"-----Behavior Breakpoints------------", "Breakpoint on behavior <B>"}));
    EXPECT_EQ(dialog.RemoveBreakpoint(dialog.GetBreakpoint(0), 1), 1);
    EXPECT_EQ(view.redraws, 2);
    // The header goes along with the last record under it.
    EXPECT_TRUE(ListRows().empty());
    dialog.RemoveAllBreakpoints();
    // Removing all redraws the view even when the table is already empty.
    EXPECT_EQ(view.redraws, 3);
}

TEST_F(Debugger, GotoSkipsTheRecordAtTheCursorUnlessTheCursorIsFirst) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[1], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    // Only C (position 1) reached: found from 0, not from itself, found
    // again once the cursor has moved on.
    SetExecuted(g.boxes[1], true);
    ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
    // Each entry gives the total focused so far and the cursor after the press. From 0 the search
    // finds C at 1. From 1 neither the link nor B is reached, so nothing is focused and the cursor
    // just moves on to 2. From 2 it passes 0 and finds C at 1 again.
    const struct {
        std::size_t focused;
        int cursor;
    } presses[] = {{1, 1}, {1, 2}, {2, 1}};
    for (const auto& p : presses) {
        dialog.GotoNextReachedBreakpoint();
        EXPECT_EQ(view.focused.size(), p.focused);
        EXPECT_EQ(dialog.GetGotoCursor(), p.cursor);
    }
    EXPECT_EQ(view.focused, std::vector<VNode*>(2, g.boxes[1]));
    // The reached record removed in the meantime: nothing to focus.
    dialog.RemoveBreakpointByElementId(static_cast<std::uint32_t>(g.boxes[1]->GetID()), 0);
    dialog.GotoNextReachedBreakpoint();
    // B and the link are left in the table and neither was reached, so the press adds no focus.
    EXPECT_EQ(view.focused.size(), 2u);
}

TEST_F(Debugger, TheTraceButtonsReadTheirEditsAndTheMessageButtonGrowsThePanel) {
    EXPECT_EQ(Text(IDC_SC_DBG_FPS), "25");
    EXPECT_EQ(Text(IDC_SC_DBG_MAX_FRAME), "10");
    // Leave Behavior outside debug mode fails; its frame count is read and
    // kept at 1 or more.
    ::SetDlgItemText(dialog.GetSafeHwnd(), IDC_SC_DBG_MAX_FRAME, "0");
    Click(IDC_SC_DBG_LEAVE);
    EXPECT_EQ(Count("Leave behavior error"), 1);
    // The edit is written back with the raised value, so the user sees the count that was really
    // used.
    EXPECT_EQ(Text(IDC_SC_DBG_MAX_FRAME), "1");
    ::SetDlgItemText(dialog.GetSafeHwnd(), IDC_SC_DBG_FPS, "0");
    // The frame time is 1000 ms divided by the rate. A rate of 0 is raised to 1, which gives 1000
    // ms and avoids the division by zero, and the edit is rewritten as "1.0".
    EXPECT_FLOAT_EQ(dialog.GetSimulatedFrameTime(), 1000.0f);
    EXPECT_EQ(Text(IDC_SC_DBG_FPS), "1.0");
    ::SetDlgItemText(dialog.GetSafeHwnd(), IDC_SC_DBG_FPS, "50");
    ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SC_DBG_FPS, EN_CHANGE), 0);
    // A change of the edit reaches the host straight away: 1000 / 50 is 20 ms.
    EXPECT_FLOAT_EQ(app.host.debugDeltaTime, 20.0f);

    struct {
        bool checked;
        int height;
    } message[] = {{true, 400}, {false, 240}};
    for (const auto& m : message) {
        Click(IDC_SC_DBG_MESSAGE, m.checked);
        RECT r;
        // It is the parent window that is resized, not the dialog alone: the 800 by 600 it was
        // created with gives way to 520 wide, and 400 or 240 high depending on the message button.
        view.window.GetWindowRect(&r);
        EXPECT_EQ(r.right - r.left, 520);
        EXPECT_EQ(r.bottom - r.top, m.height);
        EXPECT_EQ(Visible(IDC_SC_DBG_CLEAR), m.checked);
        if (m.checked) {
            // Shown in the view's window, as their panel shows them.
            view.window.ShowWindow(SW_SHOWNA);
            dialog.ShowWindow(SW_SHOWNA);
            EXPECT_TRUE(LooksAsKept(dialog.GetSafeHwnd(), "debugging-tools-messages"));
            dialog.ShowWindow(SW_HIDE);
            view.window.ShowWindow(SW_HIDE);
        }
    }
    dialog.AddMessage("old");
    Click(IDC_SC_DBG_CLEAR);
    EXPECT_TRUE(dialog.GetMessages().empty());

    BreakpointsWindow* list = dialog.GetBreakpointsWindow();
    ASSERT_NE(list, nullptr);
    for (int shown : {1, 0}) {
        // The button toggles: the first click shows the breakpoints list, the second hides it.
        Click(IDC_SC_DBG_LIST);
        EXPECT_EQ(list->IsShown(), shown);
    }
    for (bool on : {true, false}) {
        Click(IDC_SC_DBG_REDRAW, on);
        EXPECT_EQ(view.redrawOnBreakpoint, on ? 1 : 0);
        EXPECT_EQ(dialog.GetButton(IDC_SC_DBG_REDRAW)->GetCheck(), on ? 1 : 0);
    }
    // Stopping hides the list; a reset unlocks what the application locked.
    Click(IDC_SC_DBG_LIST);
    dialog.StopDebugging();
    EXPECT_EQ(list->IsShown(), 0);
    // 5 and 6 are arbitrary ids; what matters is that they are not 0, the value for "nothing
    // locked".
    app.host.lockedObject = 5;
    app.host.lockedScript = 6;
    dialog.ResetDebugTools();
    EXPECT_EQ(app.host.lockedObject, 0u);
    EXPECT_EQ(app.host.lockedScript, 0u);
}

TEST_F(Debugger, TheContextFollowsTheEngineUnlessLockedAndTheLocksFilterTheCombos) {
    // Hero runs scripts Walk and Run (Run not in the view); Other runs Fly;
    // Ghost is not in the view at all.
    QzBehaviorManager* manager = QzGetBehaviorManager();
    QzBeObject* objects[3];
    QzBehavior* scripts[4];
    const char* names[3] = {"Hero", "Other", "Ghost"};
    const char* scriptNames[4] = {"Walk", "Run", "Fly", "Haunt"};
    // Indexed by script: Walk and Run belong to Hero, Fly to Other, Haunt to Ghost.
    const int ownerOf[4] = {0, 0, 1, 2};
    for (int i = 0; i < 3; ++i) objects[i] = CreateQzBeObject(names[i]);
    for (int i = 0; i < 4; ++i) {
        scripts[i] = CreateQzBehavior(scriptNames[i]);
        scripts[i]->UseGraph();
        objects[ownerOf[i]]->AddScript(scripts[i]);
    }
    for (QzBeObject* o : objects) manager->AddObject(o);
    view.hiddenObject = objects[2];
    view.hiddenScript = scripts[1];
    QzBehavior* mover = CreateQzBehavior("Mover");
    QzDebugContext* context = QzGetDebugContext();
    context->currentObject = objects[0];
    context->currentScript = scripts[0];
    context->currentBehavior = mover;

    dialog.Refresh(1);
    EXPECT_EQ(Entries(IDC_SC_DBG_OBJECT), (std::vector<std::string>{"none", "Hero", "Other"}));
    // Run is missing because the view hides that script. Haunt is not hidden itself but goes with
    // its owner, Ghost.
    EXPECT_EQ(Entries(IDC_SC_DBG_SCRIPT), (std::vector<std::string>{"none", "Walk", "Fly"}));
    EXPECT_EQ(Shown(IDC_SC_DBG_OBJECT), "Hero");
    EXPECT_EQ(Shown(IDC_SC_DBG_SCRIPT), "Walk");
    EXPECT_EQ(Text(IDC_SC_DBG_BEHAVIOR), "Mover");

    // Locking the object keeps it against the context and narrows the
    // scripts to its own.
    Click(IDC_SC_DBG_LOCK_OBJECT, true);
    EXPECT_EQ(app.host.lockedObject, objects[0]->GetID());
    EXPECT_FALSE(Enabled(IDC_SC_DBG_OBJECT));
    EXPECT_EQ(Entries(IDC_SC_DBG_SCRIPT), (std::vector<std::string>{"none", "Walk"}));
    // The engine's context moves to Other while Hero is locked. The object combo must hold on to
    // Hero, while the behavior text, which has no lock, still follows and becomes "none".
    context->currentObject = objects[1];
    context->currentBehavior = nullptr;
    dialog.UpdateDebugContext();
    EXPECT_EQ(Shown(IDC_SC_DBG_OBJECT), "Hero");
    EXPECT_EQ(Text(IDC_SC_DBG_BEHAVIOR), "none");
    Click(IDC_SC_DBG_LOCK_OBJECT, false);
    EXPECT_EQ(app.host.lockedObject, 0u);
    EXPECT_TRUE(Enabled(IDC_SC_DBG_OBJECT));
    EXPECT_EQ(Entries(IDC_SC_DBG_SCRIPT), (std::vector<std::string>{"none", "Walk", "Fly"}));

    // Locking a script narrows the objects to its owner.
    Choose(IDC_SC_DBG_SCRIPT, "Fly");
    // The lock takes its script from the combo's selection, so Choose has to come before the
    // click.
    Click(IDC_SC_DBG_LOCK_SCRIPT, true);
    EXPECT_EQ(app.host.lockedScript, scripts[2]->GetID());
    EXPECT_FALSE(Enabled(IDC_SC_DBG_SCRIPT));
    EXPECT_EQ(Entries(IDC_SC_DBG_OBJECT), (std::vector<std::string>{"none", "Other"}));
    Click(IDC_SC_DBG_LOCK_SCRIPT, false);
    EXPECT_EQ(app.host.lockedScript, 0u);
    EXPECT_EQ(Entries(IDC_SC_DBG_OBJECT), (std::vector<std::string>{"none", "Hero", "Other"}));

    // While the application plays, the context is left alone.
    dialog.UpdateDebugContext();
    // With nothing locked any more, the update shows the context's object, set to Other above.
    EXPECT_EQ(Shown(IDC_SC_DBG_OBJECT), "Other");
    app.host.playing = 1;
    // The context changes to Hero while the host is marked as playing, so a combo still showing
    // Other proves that the update did nothing.
    context->currentObject = objects[0];
    dialog.UpdateDebugContext();
    EXPECT_EQ(Shown(IDC_SC_DBG_OBJECT), "Other");
    app.host.playing = 0;

    // A locked script deleted since is unlocked by the next update, and the
    // update ends a shown reach.
    Choose(IDC_SC_DBG_SCRIPT, "Fly");
    Click(IDC_SC_DBG_LOCK_SCRIPT, true);
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    SetExecuted(g.boxes[0], true);
    ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
    // The lock is kept as an id, and after these two calls that id names no script. The owner lets
    // go of the script before it is destroyed, so it holds no dead pointer.
    objects[1]->RemoveScript(scripts[2]->GetID());
    QzDestroyObject(scripts[2]);
    // The context is cleared before the update, which would otherwise find the destroyed script as
    // the current one.
    context->currentScript = nullptr;
    dialog.UpdateDebugContext();
    EXPECT_EQ(app.host.lockedScript, 0u);
    EXPECT_EQ(dialog.GetButton(IDC_SC_DBG_LOCK_SCRIPT)->GetCheck(), 0);
    EXPECT_TRUE(Enabled(IDC_SC_DBG_SCRIPT));
    // The update ends the blink outright, with no ticks needed: -1 is the counter's resting value.
    EXPECT_EQ(dialog.GetBlinkCounter(), -1);
    EXPECT_EQ(dialog.GetBreakpoint(0)->reached, 0);

    // The context and the manager belong to the engine, not to this fixture, so they are emptied
    // here and later tests do not start with these objects.
    context->currentObject = nullptr;
    context->currentScript = nullptr;
    manager->RemoveAllObjects();
}

TEST_F(Debugger, TheSubChunkSkipsWhatItCannotAdd) {
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    dialog.GetTable().Append(nullptr);
    QzStateChunk* chunk = CreateQzStateChunk(0);
    chunk->StartWrite();
    dialog.SaveBreakpoints(chunk);
    chunk->CloseChunk();
    dialog.GetTable().RemoveAt(dialog.GetTable().GetCount() - 1, 1);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(0xA12312F5));
    // The section opens with the number of entries, the null one included. Each entry is then a
    // kind followed by whatever that kind carries.
    EXPECT_EQ(chunk->ReadInt(), 2);
    EXPECT_EQ(chunk->ReadInt(), BREAKPOINT_BEHAVIOR);
    // What is stored is the id of the engine object, not that of the schematic node, although the
    // record's elementId is the node's.
    EXPECT_EQ(chunk->ReadObjectID(), Graph::Engine(g.boxes[0])->GetID());
    // The kind stands alone for a null entry; no id follows it.
    EXPECT_EQ(chunk->ReadInt(), 0) << "a null entry";
    DeleteQzStateChunk(chunk);

    // A hand-made table: a parameter, a message and an unidentified entry
    // before a behavior, each read past.
    chunk = CreateQzStateChunk(0);
    chunk->StartWrite();
    chunk->WriteIdentifier(0xA12312F5);
    // The count covers all four entries, those that add nothing included.
    chunk->WriteInt(4);
    chunk->WriteInt(BREAKPOINT_PARAMETER);
    // A parameter entry carries an object id, a message entry an integer, and an unidentified
    // entry nothing. The behavior comes last on purpose: a reader that took too much or too little
    // for one of the others would be out of step and miss C.
    chunk->WriteObjectID(Graph::Engine(g.boxes[0])->GetID());
    chunk->WriteInt(BREAKPOINT_MESSAGE);
    chunk->WriteInt(7);
    chunk->WriteInt(BREAKPOINT_UNIDENTIFIED);
    chunk->WriteInt(BREAKPOINT_BEHAVIOR);
    chunk->WriteObjectID(Graph::Engine(g.boxes[1])->GetID());
    chunk->CloseChunk();
    chunk->StartRead();
    dialog.LoadBreakpoints(chunk);
    // Loading adds to the table and does not replace it: B was there before, and C is the only
    // entry of the four that can be added.
    ASSERT_EQ(dialog.GetBreakpointCount(), 2);
    EXPECT_EQ(dialog.GetBreakpoint(1)->label, "Breakpoint on behavior <C>");
    DeleteQzStateChunk(chunk);
}

TEST_F(Debugger, TheBreakpointListRemovesFocusesAndSelectsTheFirstSelectedRow) {
    Graph g;
    // C is added before B, yet the list puts B first, so the rows do not follow the order of
    // adding.
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[1], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    ASSERT_EQ(dialog.AddBreakpoint(g.linkNode, 0), 1);
    // Two behaviors under one header.
    EXPECT_EQ(ListRows(),
              (std::vector<std::string>{"-----Behavior Breakpoints------------", "Breakpoint on behavior <B>",
                                        "Breakpoint on behavior <C>", "-----Link Breakpoints----------------",
                                        "Breakpoint on link between <B> and <C>"}));
    BreakpointListDialog* listDialog = dialog.GetBreakpointsWindow()->GetListDialog();
    CUIKEntityListCtrl* list = listDialog->GetList();
    constexpr std::uint32_t kAddToSelection = 1 | 8;  // add, keep the others
    auto select = [&](std::vector<int> rows) {
        list->ClearSelection(FALSE, FALSE);
        // The rows are selected one at a time, so the list can report a change after each, not
        // just once for the whole set.
        for (int r : rows) list->SelectRow(list->GetRow(r), kAddToSelection, TRUE);
    };
    // A change of selection selects the first selected row's element.
    select({2, 1});
    // Selecting row 2 reports C. Adding row 1 makes that the first selected row, so B is reported
    // next although it was selected later.
    EXPECT_EQ(view.selected, (std::vector<VNode*>{g.boxes[1], g.boxes[0]}));
    listDialog->OnGoto();
    // Two rows are selected, yet Goto acts on the first alone and focuses B once.
    EXPECT_EQ(view.focused, (std::vector<VNode*>{g.boxes[0]}));
    select({4});
    listDialog->OnGoto();
    EXPECT_EQ(view.focused.back(), g.linkNode);
    // A header row is no breakpoint.
    select({0});
    listDialog->OnGoto();
    listDialog->OnRemove();
    // The header carries no record, so Goto and Remove leave the view and the table as they are
    // and just write these messages, once each.
    EXPECT_EQ(Count("Cannot focus this kind of breakpoint in schematic"), 1);
    EXPECT_EQ(Count("The selected item is not a breakpoint"), 1);
    EXPECT_EQ(Count(" unable to focus it in schematic"), 1);
    EXPECT_EQ(view.focused.size(), 2u);
    select({2});
    listDialog->OnRemove();
    EXPECT_EQ(dialog.GetBreakpointCount(), 2);
    EXPECT_FALSE(Graph::Element(g.boxes[1])->HasBreakpoint());

    // The buttons along the bottom, the list above them.
    listDialog->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    listDialog->GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    // Expected places are worked out from the client area. With a width of 300, Remove spans 5 to
    // 109, Remove All 124 to 194 and Goto 225 to 295. The buttons are 17 high, and the list ends 5
    // above them.
    const struct {
        int id;
        RECT at;
    } places[] = {
        {IDC_SC_BPL_REMOVE, {5, h - 22, 5 + 104, h - 5}},
        {IDC_SC_BPL_REMOVE_ALL, {w / 2 - 26, h - 22, w / 2 + 44, h - 5}},
        {IDC_SC_BPL_GOTO, {w - 75, h - 22, w - 5, h - 5}},
        {256, {5, 5, w - 5, h - 27}},
    };
    for (const auto& p : places) {
        RECT r;
        ::GetWindowRect(::GetDlgItem(listDialog->GetSafeHwnd(), p.id), &r);
        ::MapWindowPoints(nullptr, listDialog->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        // GetWindowRect answers in screen coordinates; the mapping above turns both corners into
        // the dialog's client coordinates so that they can be compared with the table.
        EXPECT_TRUE(::EqualRect(&r, &p.at))
            << p.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(Debugger, APickHidesThePanelUntilTheClickAndReportsAMissedElement) {
    view.window.ShowWindow(SW_SHOW);
    // The panel's first showing is finished before the pick hides it.
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    Click(IDC_SC_DBG_ADD, true);
    EXPECT_FALSE(view.window.IsWindowVisible());
    // With the capture the dialog receives the next click wherever the pointer is, also over
    // another window.
    EXPECT_EQ(::GetCapture(), dialog.GetSafeHwnd());
    // No schematic window under the pointer: nothing is marked.
    ::SendMessage(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(dialog.GetBreakpointCount(), 0);
    EXPECT_EQ(Count("Cannot add breakpoint on picked item"), 1);
    EXPECT_TRUE(view.window.IsWindowVisible());
    EXPECT_EQ(::GetCapture(), nullptr);
    // The pick lasts for one click, whether or not it found an element: the capture is given up,
    // the panel returns and the button comes up again.
    EXPECT_EQ(dialog.GetButton(IDC_SC_DBG_ADD)->GetCheck(), 0);
    // Out of pick mode a click is the dialog's own.
    ::SendMessage(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // Still 1: the second click was not taken as a pick.
    EXPECT_EQ(Count("Cannot add breakpoint on picked item"), 1);
}

// A reach while the engine plays pauses the application and unchecks the
// play button; while it does not play both are left as they are. The blink
// ticks on a 200 ms timer that stops when it ends.
TEST_F(Debugger, AReachWhilePlayingPausesTheApplicationAndTheBlinkTicksEvery200Ms) {
    app.WithStatusBar();
    Graph g;
    ASSERT_EQ(dialog.AddBreakpoint(g.boxes[0], 0), 1);
    CUIKButton* play = app.bar->GetButton(kStatusPlayPause);
    ASSERT_NE(play, nullptr);
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing);
        play->SetCheck(1);
        app.host.playing = 1;
        // The engine's own state decides. The host is marked as playing in both rounds, but only
        // the second round starts the engine.
        if (playing) QzPlay();
        ASSERT_EQ(QzIsPlaying() != 0, playing);
        SetExecuted(g.boxes[0], true);
        ASSERT_EQ(dialog.CheckBreakpointsReached(), 1);
        EXPECT_EQ(play->GetCheck(), playing ? 0 : 1);
        EXPECT_EQ(app.host.playing, playing ? 0 : 1);
        // Leaves the engine paused for the tests that follow, whatever the reach did to it.
        if (playing) QzPause();
        // Ends the reach of this round, so that the next round's reach is a new one and its check
        // returns 1.
        SetExecuted(g.boxes[0], false);
        dialog.CheckBreakpointsReached();
    }
    auto blinkTimers = [&] {
        std::vector<UINT> periods;
        for (const WinTimerInfo& t : WinWindowTimers(dialog.GetSafeHwnd()))
            if (t.id == kBreakpointBlinkTimer) periods.push_back(t.elapse);
        return periods;
    };
    // Exactly one timer, although two reaches were made: the second restarted the blink without
    // adding another timer.
    EXPECT_EQ(blinkTimers(), std::vector<UINT>{200});
    // The blink timer's tick reaches the blink; another timer's does not.
    ASSERT_EQ(dialog.GetBlinkCounter(), 10);
    ::SendMessage(dialog.GetSafeHwnd(), WM_TIMER, kBreakpointBlinkTimer, 0);
    EXPECT_EQ(dialog.GetBlinkCounter(), 9);
    EXPECT_EQ(dialog.GetIndicator(), kIndicatorLit);
    ::SendMessage(dialog.GetSafeHwnd(), WM_TIMER, kBreakpointBlinkTimer + 1, 0);
    EXPECT_EQ(dialog.GetBlinkCounter(), 9);
    while (dialog.GetBlinkCounter() > -1) dialog.OnBlinkTimer();
    // The tick that takes the counter to -1 also stops the timer.
    EXPECT_TRUE(blinkTimers().empty());
}

namespace {

// A window of the main frame that answers the pick question as the
// schematic window does, with the node it is given.
class PickedElement : public CWnd {
public:
    VNode* node = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The node travels as the message's result, so a null node arrives as 0, the answer for no
        // element. Every other message keeps its normal handling.
        if (message == kPickElementMessage) return reinterpret_cast<LRESULT>(node);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

// While picking, the pointer's element is named in the selection pane: a
// link as "link", another element by its engine object's name, nothing as
// "no object".
TEST_F(Debugger, APickNamesWhatIsUnderThePointer) {
    app.WithStatusBar();
    Graph g;
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), "Main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    PickedElement schematic;
    ASSERT_TRUE(schematic.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300},
                                   &main, 0));
    // A hidden window above it answers another node: it is passed over.
    PickedElement hidden;
    ASSERT_TRUE(hidden.CreateEx(0, AfxRegisterWndClass(0), "Hidden", WS_CHILD, RECT{0, 0, 400, 300}, &main, 0));
    // If the hidden window were asked, the first case would read "B" and not "link".
    hidden.node = g.boxes[0];
    ::SetWindowPos(hidden.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The search for the window under the pointer starts from the host's main frame, so it has to
    // be set before the pick begins.
    app.host.mainFrame = &main;
    // The middle of the 400 by 300 child, converted to screen coordinates because the cursor is
    // placed in those.
    POINT p{200, 150};
    ::ClientToScreen(schematic.GetSafeHwnd(), &p);
    ::SetCursorPos(p.x, p.y);
    Click(IDC_SC_DBG_ADD, true);
    struct Case {
        VNode* node;
        const char* named;
    };
    const Case cases[] = {{g.linkNode, "link"}, {g.boxes[0], "B"}, {nullptr, "no object"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.named);
        // The answer changes while the pointer stays put, so each move message has to ask the
        // window again for the name to change.
        schematic.node = k.node;
        ::SendMessage(dialog.GetSafeHwnd(), WM_MOUSEMOVE, 0, 0);
        CUIKString text;
        app.bar->GetGraphicItem(kStatusSelection)->GetText(&text);
        EXPECT_STREQ(static_cast<const char*>(text), k.named);
    }
    // C has not been used in the cases above, so a record with its id can only come from this
    // click.
    schematic.node = g.boxes[1];
    ::SendMessage(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(dialog.GetBreakpointCount(), 1);
    EXPECT_EQ(dialog.GetBreakpoint(0)->elementId, g.boxes[1]->GetID());
    // The host lets go of the frame before the frame is destroyed, and the child windows are
    // destroyed before their parent.
    app.host.mainFrame = nullptr;
    hidden.DestroyWindow();
    schematic.DestroyWindow();
    main.DestroyWindow();
}

// The controls are drawn in black on the interface's light grey, over its
// brush.
TEST_F(Debugger, TheControlsAreBlackOnTheInterfacesGrey) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    for (UINT message : {WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORLISTBOX}) {
        SCOPED_TRACE(message);
        // Two colours of the test's own, set afresh for each message, so the expected ones can
        // only be there if the handler set them.
        dc.SetTextColor(RGB(1, 2, 3));
        dc.SetBkColor(RGB(4, 5, 6));
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessage(dialog.GetSafeHwnd(), message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                          reinterpret_cast<LPARAM>(::GetDlgItem(dialog.GetSafeHwnd(), IDC_SC_DBG_FPS))));
        EXPECT_EQ(dc.GetTextColor(), GetUIColor(7));
        EXPECT_EQ(dc.GetBkColor(), GetUIColor(1));
        // Compares handles: the dialog returns the interface's own brush for that grey and not a
        // new one of the same colour.
        EXPECT_EQ(brush, static_cast<HBRUSH>(GetUIBrush(GetUIColor(1))->GetSafeHandle()));
    }
}

// The Breakpoints panel: its background under the title, and only Escape
// among the keys hides it.
TEST_F(Debugger, TheBreakpointsPanelKeepsOtherKeysAndLaysItsBackgroundUnderTheTitle) {
    BreakpointsWindow* window = dialog.GetBreakpointsWindow();
    ASSERT_NE(window, nullptr);
    RECT client{0, 0, 0, 0}, background{0, 0, 0, 0};
    window->GetClientRect(&client);
    window->GetGraphicItemRect(336, &background);
    // The background spans the full client width and starts where the title ends, so it covers
    // none of the title.
    EXPECT_EQ(CRect(background), CRect(0, window->GetTitleHeight(), client.right, client.bottom));
    window->ShowWindow();
    // An arrow key, Delete and a letter: each must leave the panel shown.
    for (WPARAM key : {WPARAM{VK_DOWN}, WPARAM{VK_DELETE}, WPARAM{'A'}}) {
        window->HandleMessage(window->GetWnd(), WM_KEYDOWN, key, 0);
        EXPECT_EQ(window->IsShown(), 1) << key;
    }
    window->HandleMessage(window->GetWnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window->IsShown(), 0);
}
