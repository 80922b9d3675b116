// The graph manager's queries over the script column: the smallest box
// under a point or around a node, the script band at a point, the nodes of
// a kind, the drawing order of a plane and the vertical separators.
#include <string>
#include <vector>

#include "SchematicFixture.h"
#include "host/Errors.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VGeometry.h"
#include "schematic/model/VScript.h"
#include "uikit/UIKStatusBar.h"

namespace {

// Adds boxes of known geometry to the standard script and a membership test for the result lists.
// Nest is not part of SetUp, so the three pointers stay null in the tests that do not call it.
class Queries : public stest::Schematic {
protected:
    // A big box over a smaller one (the big one later in the script, so on
    // top), and a node inside both; places on the layout grid.
    void Nest() {
        // In the coordinates given, the small box spans 200 to 320 across and 100 to 220 down, the
        // big one 160 to 420 and 60 to 320, and the inner one 220 to 280 and 140 to 200. The inner
        // box is thus wholly inside both, and the big box wholly covers the small one.
        small = AddGraphBehavior(scriptNode, "Small", 200, 100, 120, 120);
        big = AddGraphBehavior(scriptNode, "Big", 160, 60, 260, 260);
        inner = AddGraphBehavior(scriptNode, "Inner", 220, 140, 60, 60);
    }
    static bool Holds(CUIKList& list, VNode* node) {
        // Walks with the list's own cursor, so a call disturbs any walk of the same list that is
        // under way. Nodes are compared by identity.
        for (list.Rewind(); !list.IsAtEnd(); list.Next())
            if (list.GetCurrent() == node) return true;
        return false;
    }
    VNode* small = nullptr;
    VNode* big = nullptr;
    VNode* inner = nullptr;
};

TEST_F(Queries, TheSmallestBoxIsFoundWhereTheTopmostOneWouldBe) {
    Nest();
    VNode* container = nullptr;
    CUIKList covered;
    // Both searches get the same node and the same list, so the different answers come from the
    // rule alone: the box on top here, the smallest box that holds the node in the next call.
    Manager()->FindContainer(&view->GetScriptColumn().Scripts(), inner, &container, &covered, Window(), 0, 0, -1, 0, 0);
    EXPECT_EQ(container, big) << "the topmost";
    Manager()->FindContainerInList(&view->GetScriptColumn().Scripts(), inner, &container, &covered, Window(), 0, 0, -1);
    EXPECT_EQ(container, small);

    const POINT p = CenterOf(inner);
    EXPECT_EQ(Manager()->PickSmallestObject(&view->GetScriptColumn().Scripts(), p.x, p.y, nullptr, Window(), 1, 1, -1),
              inner);
    // Inside the small box, away from the inner one.
    const POINT q =
        At(VPointF(scriptNode->GetAbsolutePosition().x + 310.0f, scriptNode->GetAbsolutePosition().y + 110.0f));
    // The point is 310 across and 110 down from the script's corner. That is inside the small box,
    // which ends at 320 and 220, but outside the inner one, which ends at 280 and starts at 140.
    // The inner node therefore cannot be the answer, and only the two nested boxes compete.
    EXPECT_EQ(Manager()->PickObject(&view->GetScriptColumn().Scripts(), q.x, q.y, nullptr, Window(), 0, 0, -1), big);
    EXPECT_EQ(Manager()->PickSmallestObject(&view->GetScriptColumn().Scripts(), q.x, q.y, nullptr, Window(), 1, 0, -1),
              small);
}

TEST_F(Queries, TheBoxesANodeCoversBringTheirPinsWhenAskedFor) {
    VNode* box = AddGraphBehavior(scriptNode, "Box", 220, 120, 100, 60);
    // Spans 140 to 440 and 40 to 280, which covers the box at 220 to 320 and 120 to 180
    // completely. A partial overlap would not test covering.
    VNode* around = AddGraphBehavior(scriptNode, "Around", 140, 40, 300, 240);
    std::vector<VNode*> pins;
    auto* parts = static_cast<VComposite*>(box->GetObject());
    for (int i = 0; i < parts->GetChildCount(); ++i)
        if (IsVNodeKindOf(parts->GetChild(i), VT_BEHAVIORIO) && parts->GetChild(i)->IsVisible())
            pins.push_back(parts->GetChild(i));
    // With no visible pin the loop over the pins below would check nothing and the test would pass
    // without proving anything.
    ASSERT_FALSE(pins.empty());
    for (int innerPins : {0, 1}) {
        SCOPED_TRACE(innerPins);
        VNode* container = nullptr;
        CUIKList covered;
        const int relations = Manager()->FindContainerInList(&view->GetScriptColumn().Scripts(), around, &container,
                                                             &covered, Window(), 0, innerPins, -1);
        EXPECT_EQ(container, scriptNode) << "the band, with no box around";
        EXPECT_TRUE(relations & VREL_CONTAINS);
        EXPECT_TRUE(Holds(covered, box));
        // The box itself is listed in both rounds; its pins join it only when the flag is 1.
        for (VNode* pin : pins) EXPECT_EQ(Holds(covered, pin), innerPins == 1);
    }
}

// The box that holds the node is looked into as well: the local boxes of
// its own that the node covers come with it.
TEST_F(Queries, TheSmallestBoxAroundANodeBringsItsOwnLocalBoxesTheNodeCovers) {
    VNode* big = AddGraphBehavior(scriptNode, "Big", 160, 60, 400, 300);
    const VPointF corner = big->GetAbsolutePosition();
    VNode* local = static_cast<VBehaviorContainer*>(big->GetObject())
                       ->AddLocalParameter(corner.x + 180.0f, corner.y + 140.0f, nullptr, 0x1000, 0);
    ASSERT_NE(local, nullptr);
    // The place and size of the local box are read back from the node instead of assumed. The new
    // node is then made 60 units larger on each side, hence the 120 added to both width and
    // height.
    const VPointF at = local->GetAbsolutePosition();
    const VRectF size = local->GetBoundingRect();
    VNode* around = AddGraphBehavior(scriptNode, "Around", at.x - 60.0f, at.y - 60.0f, size.right - size.left + 120.0f,
                                     size.bottom - size.top + 120.0f);
    for (int innerPins : {0, 1}) {
        SCOPED_TRACE(innerPins);
        VNode* container = nullptr;
        CUIKList covered;
        Manager()->FindContainerInList(&view->GetScriptColumn().Scripts(), around, &container, &covered, Window(), 0,
                                       innerPins, -1);
        EXPECT_EQ(container, big);
        EXPECT_EQ(Holds(covered, local), innerPins == 1);
    }
}

TEST_F(Queries, TheScriptBandAtAPointAndTheNodesOfAKind) {
    Nest();
    const VPointF top = scriptNode->GetAbsolutePosition();
    EXPECT_EQ(Manager()->FindScriptAtPoint(At(VPointF(top.x + 500.0f, top.y + 10.0f)), Window()), scriptNode);
    // The same x at 450 units down answers null, so the search is bounded by the script's height
    // and does not simply return the only script there is.
    EXPECT_EQ(Manager()->FindScriptAtPoint(At(VPointF(top.x + 500.0f, top.y + 450.0f)), Window()), nullptr);

    CUIKList found;
    // A missing result list is refused with an error code, and the next call shows that the same
    // query with a list succeeds.
    EXPECT_EQ(Manager()->CollectNodesOfType(nullptr, VT_BEHAVIOR), AppError::BadArgument);
    EXPECT_EQ(Manager()->CollectNodesOfType(&found, VT_BEHAVIOR), 0);
    for (VNode* n : {small, big, inner}) EXPECT_TRUE(Holds(found, n));
    EXPECT_FALSE(Holds(found, scriptNode)) << "a script is no behavior box";
}

TEST_F(Queries, TheDrawingOrderPutsParentsBeforeChildrenAndScriptsLast) {
    Nest();
    const int plane = scriptNode->GetObject()->GetGraph();
    CUIKList* list = Manager()->GetElementList(plane);
    ASSERT_NE(list, nullptr);
    const int count = list->GetCount();
    // Each rebuild starts from the script drawn first, under everything.
    auto scriptFirst = [&] {
        // Puts the script at the wrong end, so that the update has something to correct; an order
        // that was already right would pass even if nothing were done. Removing and adding the
        // same node leaves the count unchanged.
        list->Remove(scriptNode);
        list->AddHead(scriptNode);
        ASSERT_EQ(list->GetAt(0), scriptNode);
    };
    auto expectOrdered = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(list->GetCount(), count);
        EXPECT_EQ(list->GetAt(count - 1), scriptNode);
        for (int i = 0; i < count; ++i) {
            auto* n = static_cast<VNode*>(list->GetAt(i));
            VNode* parent = n->GetParent();
            // Children of the script are skipped, since the script is drawn last and so comes
            // after them on purpose. The rule of parents first applies to the levels below.
            if (!parent || parent == scriptNode) continue;
            bool parentBefore = false;
            for (int j = 0; j < i; ++j) parentBefore = parentBefore || list->GetAt(j) == parent;
            EXPECT_TRUE(parentBefore) << i;
        }
    };
    scriptFirst();
    EXPECT_EQ(Manager()->UpdateDrawingOrder(plane), 0);
    expectOrdered("the plane");
    scriptFirst();
    EXPECT_EQ(Manager()->UpdateAllDrawingOrders(), 0);
    expectOrdered("every plane");
    // A plane number out of range must be refused, and the count checked next shows that the
    // refusal left the real list alone.
    EXPECT_EQ(Manager()->UpdateDrawingOrder(plane + 1000), AppError::PlaneOutOfRange);
    EXPECT_EQ(list->GetCount(), count);
}

TEST_F(Queries, SeparatorsComeAndGoOneValueAtATime) {
    VManager* m = Manager();
    // The drawing may already hold marker lines, so the steps are measured from this count instead
    // of from zero.
    const int before = m->Drawing().GetMarkerLineCount();
    for (float x : {10.0f, 20.0f, 30.0f}) m->AddSeparator(x);
    struct Step {
        float removed;
        int left;
    };
    // Removing 20 a second time and removing 99, which was never added, must both leave the count
    // at 2. Only a value that is present takes a line away, and it takes one.
    const Step steps[] = {{20.0f, 2}, {20.0f, 2}, {99.0f, 2}, {10.0f, 1}, {30.0f, 0}};
    for (const Step& s : steps) {
        m->RemoveSeparator(s.removed);
        EXPECT_EQ(m->Drawing().GetMarkerLineCount(), before + s.left) << s.removed;
    }
}

}  // namespace

TEST_F(Queries, ThePointerIsOverTheCaptionColumnFromItsLeftEdgeToItsZoomedWidth) {
    struct Case {
        float captionColumn;
        float zoom;
        int x;
        int over;
    };
    // Both edges count as inside, and the width is scaled by the zoom: at zoom 0.5 the column of
    // 140 ends at 140 * 0.5 = 70, so 70 is over it and 71 is not. A column of width 0 still
    // answers for x = 0.
    const Case cases[] = {
        {kScriptLeftColumn, 1.0f, -1, 0},
        {kScriptLeftColumn, 1.0f, 0, 1},
        {kScriptLeftColumn, 1.0f, 140, 1},
        {kScriptLeftColumn, 1.0f, 141, 0},
        {kScriptLeftColumn, 0.5f, 70, 1},
        {kScriptLeftColumn, 0.5f, 71, 0},
        {0.0f, 1.0f, 0, 1},
        {0.0f, 1.0f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ScriptLeftPartWidth = c.captionColumn;
        Manager()->SetZoom(c.zoom, nullptr, Window());
        view->GetMouseEvent().current.x = c.x;
        EXPECT_EQ(view->IsOverScriptLeftPart(), c.over);
    }
    // The column width is a global that outlives the fixture, so it is put back for later tests.
    // The checks in the loop do not end the test when they fail, so this line is still reached.
    ScriptLeftPartWidth = kScriptLeftColumn;
    Manager()->SetZoom(1.0f, nullptr, Window());
}

// Value boxes are rebuilt only in the scripts the window shows open.
TEST_F(Queries, OnlyShownOpenScriptsRebuildTheirValueBoxes) {
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    EXPECT_EQ(view->RefreshValueBoxes(0), 0) << "no value box yet";
    ASSERT_NE(column->AddLocalParameter(400, 40, nullptr, 0x2000, 0), nullptr);
    // The window is drawn once after the parameter is added and before the first refresh is
    // counted, so the new box has been through a drawing pass.
    Window()->Draw(nullptr, true, nullptr, false);
    EXPECT_EQ(view->RefreshValueBoxes(0), 1);
    EXPECT_EQ(view->RefreshValueBoxes(1), 0) << "a redraw answers 0";

    Manager()->SetOrigin(VPointF(0.0f, 50000.0f), Window());
    // The result is dropped: the call is made for its effect after the origin has moved, and it is
    // repeated after the move back, before the refresh is asked again.
    Manager()->GetVisibleRect(Window(), 0);
    EXPECT_EQ(view->RefreshValueBoxes(0), 0) << "scrolled out of sight";
    Manager()->SetOrigin(VPointF(0.0f, 0.0f), Window());
    Manager()->GetVisibleRect(Window(), 0);
    // Confirms that the script counts as shown again. Otherwise the 0 after minimising could be
    // left over from the scrolling.
    ASSERT_EQ(view->RefreshValueBoxes(0), 1);

    static_cast<VScript*>(scriptNode->GetObject())->Minimize(1);
    EXPECT_EQ(view->RefreshValueBoxes(0), 0) << "minimised";
}

// Cancelling the link action stops it and clears the action pane; another
// action is left running.
TEST_F(Queries, CancellingTheLinkActionStopsOnlyIt) {
    auto actionText = [this] {
        CUIKString text;
        app.bar->GetGraphicItemText(kStatusAction, &text);
        return std::string(static_cast<const char*>(text));
    };
    view->GetActionSlots().SetPrimaryAction(kScLink, kTbLink);
    // Makes sure that the link action is really running, as cancelling an idle one would satisfy
    // the checks below as well.
    ASSERT_EQ(view->IsLinkActionIdle(), 0);
    SetStatusActionText("Linking");
    view->CancelLinkAction();
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(view->IsLinkActionIdle(), 1);
    EXPECT_EQ(actionText(), "No Action");

    // Same call with another action in progress: both the action code and the status text must
    // survive, so the cancel has to look at which action is running before it clears anything.
    view->GetActionSlots().SetPrimaryAction(kScCreateBehavior, 0);
    SetStatusActionText("Creating");
    view->CancelLinkAction();
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScCreateBehavior);
    EXPECT_EQ(actionText(), "Creating");
    // Ends the action that the cancel rightly left running, so the fixture is not torn down in the
    // middle of it.
    view->GetActionSlots().SetPrimaryAction(0, 0);
}
