// The view as its window's message hook: toolbar toggles, the left-part
// toggle's origin, and the two questions about what lies under a point.
#include <algorithm>
#include <vector>

#include "SchematicFixture.h"
#include "Qz2/QzEngine.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "uikit/UIKFrame.h"
#include "blocks/Blocks.h"
#include "schematic/model/VComposite.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMainWindow.h"
#include "zelktest/PrivateRegistry.h"

namespace {

using stest::Schematic;

// Plays toolbar commands and raw window messages to a schematic view and checks what they leave
// behind. Most tests send a command through the fixture or hand HandleViewEvent a message number
// with its two parameters, then read the action slots, button checks, settings, profile, selection
// or drawn pixels. Two tests ask with a screen point what lies there, over a script that already
// holds one behavior. The link delay options are answered by a function set in place of the
// dialog, which finds its prepared answer through a global pointer. Tables whose rows share state
// depend on the order of those rows.
TEST_F(Schematic, ZoomButtonTwiceStartsAndStopsTheZoom) {
    Command(kTbZoom);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScZoom);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbZoom), 1);
    EXPECT_EQ(app.actions->IsActionRunning("Sc Zoom"), 1);
    // The second press empties the primary slot: code 0 stands for no current action, and the
    // action manager must have stopped its own run as well.
    Command(kTbZoom);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbZoom), 0);
    EXPECT_EQ(app.actions->IsActionRunning("Sc Zoom"), 0);
}

// Unlike the zoom, a second press does not empty the slot. Linking gives way to kScScroll, which
// stays the current action while the link button comes up.
TEST_F(Schematic, LinkButtonWhileLinkingLeavesThePan) {
    Command(kTbLink);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLink), 1);
    Command(kTbLink);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScScroll);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLink), 0);
}

TEST_F(Schematic, TheLeftPartToggleMovesTheOrigin) {
    struct Case {
        float hideFrom, afterHide, showFrom, afterShow;
    };
    // Hiding brings an origin left of 140 to 140 and keeps one beyond it: 50 and 0 both become
    // 140, 300 stays. Showing takes 140 back to 0 but leaves 200 alone. The threshold equals the
    // column's width, which the test checks as 140 when shown.
    const Case cases[] = {{50, 140, 140, 0}, {0, 140, 200, 200}, {300, 300, 140, 0}};
    for (const Case& c : cases) {
        // Generous ranges so that the bars keep the origins asked.
        WideRanges();
        Manager()->SetOrigin(VPointF(c.hideFrom, 0), Window());
        Command(kTbLeftPart);
        EXPECT_EQ(theSchematicSettings.showScriptLeftPart, 0);
        EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 0.0f);
        // The button is checked while the column is hidden, the reverse of the setting it toggles.
        EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLeftPart), 1);
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, c.afterHide) << c.hideFrom;
        // The hide has just moved the origin, so the starting point of the show is set explicitly
        // and the two halves of a row stay independent.
        Manager()->SetOrigin(VPointF(c.showFrom, 0), Window());
        Command(kTbLeftPart);
        EXPECT_EQ(theSchematicSettings.showScriptLeftPart, 1);
        EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 140.0f);
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, c.afterShow) << c.showFrom;
    }
}

// The "Schematic" keys the toggles write (all of them at once), cleared so
// that what one command wrote shows.
void ClearSchematicProfile() {
    // A null value makes WriteProfileString delete the entry rather than store an empty one, so a
    // later Saved falls back to its default.
    for (int i = 0; i < kSchematicSettingCount; ++i)
        AfxGetApp()->WriteProfileString("Schematic", kSchematicSettingEntries[i].name, nullptr);
}

// Answers -99 when the key is absent, a value none of the tested settings takes. GetProfileInt
// returns an unsigned number, and the cast back to int restores the negative default for
// comparison.
int Saved(const char* key) { return static_cast<int>(AfxGetApp()->GetProfileInt("Schematic", key, -99)); }

TEST_F(Schematic, SettingTogglesFollowTheirButtonsAndAreSavedUnlessOnlyOnExit) {
    // Declared first, so it is destroyed after all the profile reads and writes of the test.
    zelktest::PrivateRegistry registry;
    struct Case {
        UINT id;
        int SchematicSettings::*field;
        const char* key;
        bool checkShowsValue;
    };
    // The last column tells how the check relates to the setting. Grid and priorities are checked
    // while shown; the other three are checked while hidden, so showLinkDelay going from 1 to 0
    // must leave its button at 1.
    const Case cases[] = {
        {kTbGrid, &SchematicSettings::showGrid, "SchematicShowGrid", true},
        {kTbLinkDelay, &SchematicSettings::showLinkDelay, "SchematicShowLinkDelay", false},
        {kTbPriorities, &SchematicSettings::showPriorities, "SchematicShowPriorities", true},
        {kTbControlPoints, &SchematicSettings::showControlPoints, "SchematicShowControlPoints", false},
        {kTbLeftPart, &SchematicSettings::showScriptLeftPart, "SchematicShowScriptLeftPart", false}};
    // Each setting is flipped once per pass, so the second pass returns it to its starting value.
    // Both directions are therefore exercised, one with immediate saving and one with saving on
    // exit only.
    for (int onExit : {0, 1}) {
        host.savePreferencesOnExit = onExit;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.key << (onExit ? ", saved on exit only" : ""));
            ClearSchematicProfile();
            int before = theSchematicSettings.*c.field;
            Command(c.id);
            int now = theSchematicSettings.*c.field;
            EXPECT_EQ(now, !before);
            EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), c.id), c.checkShowsValue ? now : !now);
            // With saving on exit only, the key cleared before the command must still be missing;
            // otherwise it holds the new value at once.
            EXPECT_EQ(Saved(c.key), onExit ? -99 : now);
        }
    }
}

// The six script buttons run each its own operation on the column and
// never keep their check.
TEST_F(Schematic, TheScriptButtonsRunTheirOperationAndStayUp) {
    // A second script is needed to tell the selected from the unselected operations. It is made a
    // script with a graph and added to the owner before the column gets a node for it.
    QzBehavior* other = CreateQzBehavior("Other");
    other->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    other->UseGraph();
    ASSERT_EQ(owner->AddScript(other), 0);
    VNode* otherNode = view->GetScriptColumn().AddScript(other, 0);
    ASSERT_NE(otherNode, nullptr);
    view->GetScriptColumn().RestackScripts();
    auto* selected = static_cast<VScript*>(scriptNode->GetObject());
    auto* unselected = static_cast<VScript*>(otherNode->GetObject());
    // Each step starts from the state the one before left.
    struct Step {
        UINT id;
        bool selectedHidden, unselectedHidden, selectedFolded;
    };
    // Folding and hiding are separate states: collapse and expand change only the folded column,
    // the other buttons only the hidden ones. A show-all follows each partial hide, so the next
    // hide starts with both scripts visible and its row proves which of them it took.
    const Step steps[] = {
        {kTbCollapseScripts, false, false, true},       {kTbExpandScripts, false, false, false},
        {kTbHideUnselectedScripts, false, true, false}, {kTbShowAllScripts, false, false, false},
        {kTbHideSelectedScripts, true, false, false},   {kTbShowAllScripts, false, false, false},
        {kTbHideAllScripts, true, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        // The selection is rebuilt for each step, so scriptNode alone counts as selected whatever
        // the previous command did to it.
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        view->GetSelection().AddToSelection(scriptNode, 1, 0);
        // The check is set by hand before the command. Without this the final expectation would
        // hold even if the command never released its button.
        view->GetToolbar().SetButtonCheck(s.id, 1);
        Command(s.id);
        EXPECT_EQ(selected->IsViewMinimized() != 0, s.selectedHidden);
        EXPECT_EQ(unselected->IsViewMinimized() != 0, s.unselectedHidden);
        EXPECT_EQ(selected->IsMinimized() != 0, s.selectedFolded);
        EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), s.id), 0);
    }
}

// Adds an unfolded parameter setter to the script and draws it, giving the point queries a block,
// an input pin and free script ground to hit.
class SchematicPicks : public Schematic {
protected:
    void SetUp() override {
        Schematic::SetUp();
        counter = Block(zblocks::kParameterSetter);
        counterNode = AddBehavior(scriptNode, counter, 300, 100);
        auto* box = static_cast<VBehavior*>(counterNode->GetObject());
        if (box->IsMinimized()) box->Minimize(1);
        Window()->Draw(nullptr, true, nullptr, false);
    }
    // Takes the point by value, so the caller's client coordinates stay as they were. The two
    // queries receive a pointer to screen coordinates.
    POINT Screen(POINT client) {
        ::ClientToScreen(Hwnd(), &client);
        return client;
    }
    QzBehavior* counter = nullptr;
    VNode* counterNode = nullptr;
};

// Message 1154 takes a POINT pointer in wParam and returns the node itself in the result. The
// innermost element wins: the pin rather than its block, and the script where no box lies. A null
// pointer answers 0.
TEST_F(SchematicPicks, ElementUnderAPointAnswersThePinBeforeItsBehavior) {
    auto* box = static_cast<VBehavior*>(counterNode->GetObject());
    ASSERT_GT(counter->GetInputParameterCount(), 0);
    VNode* pin = box->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    POINT p = Screen(CenterOf(pin));
    auto answer = reinterpret_cast<VNode*>(view->HandleViewEvent(view, frame, 1154, reinterpret_cast<WPARAM>(&p), 0));
    EXPECT_EQ(answer, pin);
    POINT free = Screen(At(VPointF(700, 300)));
    auto onFree =
        reinterpret_cast<VNode*>(view->HandleViewEvent(view, frame, 1154, reinterpret_cast<WPARAM>(&free), 0));
    EXPECT_EQ(onFree, scriptNode);
    EXPECT_EQ(view->HandleViewEvent(view, frame, 1154, 0, 0), 0);
}

// Message 1231 takes the screen point and a class id and returns an object's id. When the element
// hit is not of that class, an enclosing one answers.
TEST_F(SchematicPicks, ObjectOfAClassUnderAPoint) {
    VNode* pin = static_cast<VBehavior*>(counterNode->GetObject())->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    // A comment holds no engine object: its script answers for it.
    Window()->SetPickedNode(scriptNode);
    // The comment goes where the last mouse event was and into the picked node, so both are set
    // before the command runs.
    view->GetMouseEvent().current = At(VPointF(600, 100));
    ASSERT_EQ(view->OnCommand(kScCmdAddComment), 0);
    CUIKList comments;
    scriptNode->GetChildrenOfType(&comments, VT_COMMENT);
    ASSERT_EQ(comments.GetCount(), 1);
    comments.Rewind();
    auto* comment = static_cast<VNode*>(comments.GetCurrent());
    Window()->Draw(nullptr, true, nullptr, false);
    enum class Over { Nothing, Block, Pin, Comment };
    struct Case {
        Over over;
        int classId;
        QZ_ID expected;
    };
    // The same point gives different answers by class: over the pin, QZCID_PARAMETERIN gives the
    // parameter and QZCID_BEHAVIOR the block around it; over the block, QZCID_BEOBJECT goes up to
    // the script's owner. Nothing means free script ground, so it still finds the script and the
    // owner, and 0 comes back only for a class no enclosing object has.
    const Case cases[] = {{Over::Block, QZCID_BEHAVIOR, counter->GetID()},
                          {Over::Nothing, QZCID_BEHAVIOR, script->GetID()},
                          {Over::Nothing, QZCID_BEOBJECT, owner->GetID()},
                          {Over::Block, QZCID_BEOBJECT, owner->GetID()},
                          {Over::Pin, QZCID_PARAMETERIN, counter->GetInputParameter(0)->GetID()},
                          {Over::Pin, QZCID_BEHAVIOR, counter->GetID()},
                          {Over::Comment, QZCID_BEHAVIOR, script->GetID()},
                          {Over::Comment, QZCID_BEOBJECT, owner->GetID()},
                          {Over::Nothing, QZCID_OBJECTDECLARATION, 0}};
    for (const Case& c : cases) {
        POINT p = c.over == Over::Block     ? CenterOf(counterNode)
                  : c.over == Over::Pin     ? CenterOf(pin)
                  : c.over == Over::Comment ? CenterOf(comment)
                                            : At(VPointF(700, 300));
        p = Screen(p);
        LRESULT id = view->HandleViewEvent(view, frame, 1231, reinterpret_cast<WPARAM>(&p), c.classId);
        EXPECT_EQ(static_cast<QZ_ID>(id), c.expected) << static_cast<int>(c.over) << " " << c.classId;
    }
}

}  // namespace

namespace {

// The link delay options as the user answers them.
struct OptionsAnswer {
    // A row's braces fill just these four, in this order; the remaining members start at 0. A
    // result of 1 confirms the dialog and 2 cancels it.
    int result, delay, autoLoop, iterations;
    int calls = 0;
    // What the dialog was given to show.
    int shownDelay = 0, shownAutoLoop = 0, shownIterations = 0;
};
// The runner is a plain function without a context argument, so its answer travels through this
// pointer. It must be set before any event that could open the options, since AnswerOptions
// dereferences it unchecked.
OptionsAnswer* theAnswer = nullptr;

// Records the incoming values before overwriting them, and writes its answers even when the result
// is a cancel. The cancelled row thus proves that the caller ignores the outputs unless they are
// confirmed.
int AnswerOptions(CWnd*, int* delay, int* autoLoop, int* iterations) {
    ++theAnswer->calls;
    theAnswer->shownDelay = *delay;
    theAnswer->shownAutoLoop = *autoLoop;
    theAnswer->shownIterations = *iterations;
    *delay = theAnswer->delay;
    *autoLoop = theAnswer->autoLoop;
    *iterations = theAnswer->iterations;
    return theAnswer->result;
}

}  // namespace

TEST_F(Schematic, ARightClickOnTheLinkDelayButtonKeepsOnlyConfirmedOptions) {
    zelktest::PrivateRegistry registry;
    // The iteration limit belongs to the engine, not to the view, so it is remembered here and put
    // back at the end of the test, as is the previous runner.
    const int iterations = QzGetBehaviorMaxIteration();
    SchematicLinkDelayOptionsRunner previous = SetSchematicLinkDelayOptionsRunner(&AnswerOptions);
    theSchematicSettings.defaultLinkDelay = 1;
    theSchematicSettings.autoLoopLinkDelay = 0;
    // Confirmed options are written at once, whatever the option to save
    // the preferences on exit only says.
    host.savePreferencesOnExit = 1;
    // The confirmed row must stay last. The three before it expect the starting delay 1, loop 0
    // and an unwritten key, and each opened dialog must be shown those starting values.
    struct Case {
        UINT from;
        int code;
        OptionsAnswer answer;
        int calls, delay, autoLoop, iterations, saved;
    } cases[] = {
        {kTbLinkDelay, -5, {2, 7, 1, iterations + 5}, 1, 1, 0, iterations, -99},    // cancelled
        {kTbLinkDelay, -2, {1, 7, 1, iterations + 5}, 0, 1, 0, iterations, -99},    // a left click
        {kTbGrid, -5, {1, 7, 1, iterations + 5}, 0, 1, 0, iterations, -99},         // another button
        {kTbLinkDelay, -5, {1, 7, 1, iterations + 5}, 1, 7, 1, iterations + 5, 7},  // confirmed
    };
    // Iterates by reference because AnswerOptions writes its call count and the shown values into
    // the row itself.
    for (Case& c : cases) {
        theAnswer = &c.answer;
        NMHDR header{nullptr, c.from, static_cast<UINT>(c.code)};
        view->HandleViewEvent(view, frame, WM_NOTIFY, c.from, reinterpret_cast<LPARAM>(&header));
        EXPECT_EQ(c.answer.calls, c.calls) << c.from << " " << c.code;
        EXPECT_EQ(theSchematicSettings.defaultLinkDelay, c.delay) << c.from << " " << c.code;
        EXPECT_EQ(theSchematicSettings.autoLoopLinkDelay, c.autoLoop) << c.from << " " << c.code;
        EXPECT_EQ(QzGetBehaviorMaxIteration(), c.iterations) << c.from << " " << c.code;
        if (c.calls) {
            // The settings and the engine's limit are shown, and only
            // confirmed options are written to the profile at once.
            EXPECT_EQ(c.answer.shownDelay, 1);
            EXPECT_EQ(c.answer.shownAutoLoop, 0);
            EXPECT_EQ(c.answer.shownIterations, iterations);
        }
        EXPECT_EQ(Saved("SchematicDefaultLinkdelay"), c.saved) << c.from << " " << c.code;
    }
    theAnswer = nullptr;
    SetSchematicLinkDelayOptionsRunner(previous);
    QzSetBehaviorMaxIteration(iterations);
}

TEST_F(Schematic, ResetZoomGoesBackToTheOriginAtScaleOne) {
    Manager()->SetZoom(2.0f, nullptr, Window());
    Manager()->SetOrigin(VPointF(50, 60), Window());
    Command(kTbResetZoom);
    EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), 1.0f);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, 0.0f);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).y, 0.0f);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbResetZoom), 0);
}

TEST_F(Schematic, FocusActivatesTheViewAnotherViewStopsItAndAResizeSetsTheScrollRangesAgain) {
    VNode* box = AddGraphBehavior(scriptNode, "Picked", 200, 100, 100, 60);
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    EXPECT_EQ(view->IsActive(), 0);
    // Inactive already, the view still forgets its pick.
    Window()->SetPickedNode(box);
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    EXPECT_EQ(Window()->GetPickedNode(), nullptr);
    view->HandleViewEvent(view, frame, 1134, 0, 0);
    EXPECT_EQ(view->IsActive(), 1);
    // Another view made active: the pick, the running action, the
    // selection and the activation go.
    Command(kTbZoom);
    view->GetSelection().AddToSelection(box, 1, 0);
    view->GetSelection().UpdateSelectionCaption(view->GetVectorWindow());
    Window()->SetPickedNode(box);
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    EXPECT_EQ(view->IsActive(), 0);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(Window()->GetPickedNode(), nullptr);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 0);
    CUIKString caption;
    frame->GetGraphicItemText(kTbSelection, &caption);
    EXPECT_STREQ(static_cast<const char*>(caption), "");

    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    // The first resize gives the laid-out range as a baseline. The range is then stretched on
    // purpose, so equality after the second resize shows that it was computed again.
    const int laidOut = VerticalRangeEnd();
    StretchVerticalRange(4000);
    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    EXPECT_EQ(VerticalRangeEnd(), laidOut);
}

// Taking the focus again, an inactive view paints its window anew: pixels
// spoiled while it was inactive, with no paint pending, are gone.
TEST_F(Schematic, TakingTheFocusRepaintsTheWholeWindow) {
    AddGraphBehavior(scriptNode, "Shown", 200, 100, 100, 60);
    Window()->Draw(nullptr, true, nullptr, false);
    const std::vector<COLORREF> painted = stest::SampledPixels(Hwnd());
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    ASSERT_EQ(view->IsActive(), 0);
    // What the deactivation left to paint is painted first.
    ::UpdateWindow(frame->GetWnd()->GetSafeHwnd());
    ::UpdateWindow(Hwnd());
    RECT client{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &client);
    // Filling through a window DC changes the pixels without marking anything for painting, so
    // only a repaint started by the activation can remove the colour.
    HDC dc = ::GetDC(Hwnd());
    HBRUSH stale = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &client, stale);
    ::DeleteObject(stale);
    ::ReleaseDC(Hwnd(), dc);
    // Guards the test itself: the samples must notice the fill, or the final comparison would
    // prove nothing.
    ASSERT_NE(stest::SampledPixels(Hwnd()), painted);
    view->HandleViewEvent(view, frame, 1134, 0, 0);
    EXPECT_EQ(view->IsActive(), 1);
    EXPECT_EQ(stest::SampledPixels(Hwnd()), painted);
}

// A resize brings an origin left past the column's end back to where the
// bars can show it.
TEST_F(Schematic, AResizeBringsTheOriginBackWithinTheScrollBars) {
    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(Hwnd(), SB_VERT, &bar);
    // A scroll bar with a page stops at nMax - nPage + 1: with nMax 999 and a page of 200 that is
    // 800. The page is unsigned, so it is cast before the subtraction to allow a negative result.
    const float last = static_cast<float>(bar.nMax - static_cast<int>(bar.nPage) + 1);
    Manager()->SetOrigin(VPointF(0, last + 3000), Window());
    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    // When the page is longer than the range, last is negative and the bound becomes 0, the start
    // of the column.
    EXPECT_LE(Manager()->GetOrigin(Window()).y, std::max(0.0f, last));
}

// Only the selection's edit item renames, whatever notification code rides
// in the high word.
TEST_F(Schematic, AConfirmedSelectionCaptionRenamesTheSelectedElement) {
    VNode* box = AddGraphBehavior(scriptNode, "Before", 200, 100, 100, 60);
    struct Case {
        WPARAM wParam;
        const char* name;
    };
    // The ignored item comes first, while the box is still called Before. The edit holds After in
    // both rows, so the first one fails to rename because of its item id and not for want of a new
    // text.
    const Case cases[] = {{MAKEWPARAM(kTbPopup, 0), "Before"}, {MAKEWPARAM(kTbSelection, 0x300), "After"}};
    for (const Case& c : cases) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        view->GetSelection().AddToSelection(box, 1, 0);
        frame->SetGraphicItemText(kTbSelection, "After");
        view->HandleViewEvent(view, frame, 1139, c.wParam, 0);
        // The engine behavior and the schematic object each answer for a name, and a rename has to
        // reach both.
        EXPECT_STREQ(static_cast<VBehavior*>(box->GetObject())->GetQzBehavior()->GetName(), c.name) << LOWORD(c.wParam);
        EXPECT_STREQ(box->GetObject()->GetName(), c.name) << LOWORD(c.wParam);
    }
}

// A drag between windows that ends over the vector window drops its set,
// whatever rides in the message's high word.
TEST_F(Schematic, AnEndedDragOverTheVectorWindowDropsItsSet) {
    CUIKMainWindow main;
    host.mainWindow = &main;
    QzBehavior* dragged = CreateQzBehavior("Dragged");
    auto* set = new CUIKEntitySet(QZCID_BEHAVIOR, "Dragged", "", dragged);
    ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
    // Gives up the test's own reference once the drag has begun; the pointer is not used again
    // below.
    set->Release();
    view->GetMouseEvent().current = At(VPointF(600, 300));
    // With no node picked, the script has to be found from the mouse position set just above.
    Window()->SetPickedNode(nullptr);
    EXPECT_EQ(view->HandleViewEvent(view, frame, 1130, MAKEWPARAM(kVectorWindowId, 1), 0), 0);
    // The main window is a local of this test, so the host must stop pointing at it before it is
    // destroyed.
    host.mainWindow = nullptr;
    VNode* node = GetNodeFromQzObject(dragged);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParent(), scriptNode);
}
