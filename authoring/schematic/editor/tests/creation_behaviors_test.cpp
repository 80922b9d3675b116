// New behaviors: the create-behavior rectangle's limits, a behavior built
// around two linked ones, one around a box and the local or the shortcut
// that feeds it, the refusals on nothing, across a box and on a closed or
// hidden container, a new parent that refuses what it was to hold, and the
// box of a dropped block.
#include <cmath>
#include <string>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "EditingFixture.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VParamOp.h"

namespace {

// Exercises the ways a new behavior enters a script: a rectangle dragged with the mouse, a direct
// call with a rectangle node, and a dropped block. A case sets up boxes, links or parameters in
// the fixture's script, triggers the creation and then compares two sides that must agree, the
// engine's parents and counts and the drawn nodes' parents and positions. `Drag` takes the whole
// mouse path, while the cases that call the creation object directly choose the container
// themselves. The view, grid and host state are shared, so a case sets the snapping it relies on
// and removes nodes that were not placed.
class Creation : public etest::Editing {
protected:
    // One rectangle dragged with the create-behavior action, in graph units.
    void Drag(VPointF from, VPointF to) {
        // The command selects the action that the following press starts. A failed assertion here
        // leaves only this helper, so the calling case goes on without a rectangle and fails at
        // its own checks.
        view->OnCommand(kScCmdCreateBehaviorMode);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScCreateBehavior);
        // The mouse helpers take window points, so both corners are converted from graph units
        // first.
        POINT a = At(from), b = At(to);
        Press(a.x, a.y);
        MoveTo(b.x, b.y);
        Release(b.x, b.y);
    }
    // The cast is unchecked, so the node must hold a behavior's box.
    VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    // Links the first output of one box to the first input of another. Both boxes list the node,
    // and the engine link goes into the behavior that contains them; without that last step the
    // link would be drawn but not part of the graph.
    VNode* LinkIO(VNode* from, VNode* to) {
        VNode* node = Manager()->CreateObjectInGraph(VT_LINK, Window());
        auto* l = static_cast<VLink*>(node->GetObject());
        EXPECT_EQ(l->SetSourcePin(Box(from)->GetOutputIOPin(0), from), 0);
        EXPECT_EQ(l->SetDestinationPin(Box(to)->GetInputIOPin(0), to), 0);
        Box(from)->AddLink(node);
        Box(to)->AddLink(node);
        // The container is taken from the finished link, which knows both ends, so the helper
        // needs no argument for it.
        VNode* owner = l->GetOwnerNode();
        static_cast<VBehaviorContainer*>(owner->GetObject())->GetQzBehavior()->AddSubBehaviorLink(l->GetQzLink());
        return node;
    }
};

TEST_F(Creation, SmallRectanglesCreateNothing) {
    struct Case {
        float w, h;
        int created;
    };
    // Snapping would round the corners and blur the limit between widths 88 and 89, so it is
    // switched off.
    if (VGrid* grid = Manager()->GetGrid()) grid->SetSnapping(0);
    // Width decides here: 88 is refused although the height of 40 is ample, and 89 is accepted
    // with a height of only 19. The refused case comes first, so the second rectangle still finds
    // the place free.
    for (const Case& c : {Case{88, 40, 0}, Case{89, 19, 1}}) {
        int before = script->GetSubBehaviorCount();
        Drag(VPointF(300, 100), VPointF(300 + c.w, 100 + c.h));
        EXPECT_EQ(script->GetSubBehaviorCount() - before, c.created) << c.w << "x" << c.h;
        // The action ends after either result, so a refused rectangle does not leave the mouse in
        // creation mode.
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    }
}

// A press between grid points starts the rectangle at the grid point it
// snaps to: the box made is the one a press on that point makes.
TEST_F(Creation, TheRectangleStartsOnTheGridWhereItWasPressed) {
    VGrid* grid = Manager()->GetGrid();
    ASSERT_NE(grid, nullptr);
    grid->SetSnapping(1);
    const VPointF off(307, 103), to(441, 167);
    // The expected point comes from the manager, so the case does not depend on the grid's step.
    const VPointF on = Manager()->SnapToGrid(off);
    ASSERT_FALSE(on.x == off.x && on.y == off.y) << "the press lies off the grid";
    VRectF boxes[2];
    const VPointF presses[2] = {on, off};
    for (int i = 0; i < 2; ++i) {
        // The second rectangle is drawn 100 lower, clear of the first, whose drag ends at 167.
        // Otherwise it would meet the box just made.
        const VPointF shift(0, 100.0f * static_cast<float>(i));
        Drag(presses[i] + shift, to + shift);
        ASSERT_EQ(script->GetSubBehaviorCount(), i + 1) << Lines();
        VNode* made = GetNodeFromQzObject(script->GetSubBehavior(i));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetAbsolutePosition().x, on.x + shift.x) << i;
        EXPECT_EQ(made->GetAbsolutePosition().y, on.y + shift.y) << i;
        boxes[i] = made->GetObject()->GetRect();
    }
    // Equal positions are not enough: a box sized from the raw press but placed on the grid would
    // differ by the distance between the two points.
    EXPECT_EQ(boxes[1].right - boxes[1].left, boxes[0].right - boxes[0].left);
    EXPECT_EQ(boxes[1].bottom - boxes[1].top, boxes[0].bottom - boxes[0].top);
}

TEST_F(Creation, ABehaviorAroundTwoLinkedOnesHoldsThemAndTheirLink) {
    VNode* a = AddGraphBehavior(scriptNode, "A", 220, 60, 60, 40);
    VNode* b = AddGraphBehavior(scriptNode, "B", 340, 60, 60, 40);
    // A and B lie within the rectangle, which runs from 180 to 460 and from 20 to 220, while C at
    // 600, 260 is outside. The link from B to C therefore crosses the edge.
    VNode* c = AddGraphBehavior(scriptNode, "C", 600, 260, 60, 40);
    LinkIO(a, b);
    LinkIO(b, c);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 2);
    QzBehavior* qa = Box(a)->GetQzBehavior();
    QzBehavior* qb = Box(b)->GetQzBehavior();
    // A parameter operation of the script inside the rectangle too.
    VNode* opNode = AddAdditionOperation(scriptNode);
    ASSERT_NE(opNode, nullptr);
    QzParameterOperation* qop = static_cast<VParamOp*>(opNode->GetObject())->GetQzOperation();
    opNode->SetAbsolutePosition(VPointF(300, 130));
    // The operation's box is registered for its engine object by hand, so that it can be found
    // from that object when the graph changes owner.
    SetNodeForQzObject(qop, opNode);
    Drag(VPointF(180, 20), VPointF(460, 220));
    // Two remain directly in the script: C and the new behavior. A and B have moved one level
    // down.
    ASSERT_EQ(script->GetSubBehaviorCount(), 2) << Lines();
    QzBehavior* made = nullptr;
    // The new behavior is recognised as the one that is not C, which does not rely on its place in
    // the list.
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
        if (script->GetSubBehavior(i) != Box(c)->GetQzBehavior()) made = script->GetSubBehavior(i);
    ASSERT_NE(made, nullptr);
    // Searching backwards from position 0 tests for a prefix only, so a number after the name does
    // not matter.
    EXPECT_EQ(std::string(made->GetName()).rfind("User Bhv", 0), 0u) << made->GetName();
    // A graph for any object, with one input of its own.
    EXPECT_EQ(made->GetCompatibleClassID(), QZCID_BEOBJECT);
    EXPECT_EQ(made->GetFlags() & (QZBEHAVIOR_USEFUNCTION | QZBEHAVIOR_TOPLEVEL), 0u);
    ASSERT_EQ(made->GetInputCount(), 1);
    EXPECT_STREQ(made->GetInput(0)->GetName(), "input0");
    EXPECT_EQ(made->GetSubBehaviorCount(), 2);
    EXPECT_EQ(qa->GetParent(), made);
    EXPECT_EQ(qb->GetParent(), made);
    EXPECT_EQ(made->GetSubBehaviorLinkCount(), 1);
    // The link from A to B moved along and the one from B to C was dropped, as its ends are now in
    // different graphs. Of the two, none is left in the script.
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    VNode* madeNode = GetNodeFromQzObject(made);
    ASSERT_NE(madeNode, nullptr);
    EXPECT_EQ(a->GetParent(), madeNode);
    EXPECT_EQ(b->GetParent(), madeNode);
    // The operation left the script's graph for the new one.
    EXPECT_EQ(script->GetParameterOperationCount(), 0);
    ASSERT_EQ(made->GetParameterOperationCount(), 1);
    EXPECT_EQ(made->GetParameterOperation(0), qop);
    EXPECT_EQ(opNode->GetParent(), madeNode);
}

TEST_F(Creation, ABehaviorAroundABoxAndItsLocalTakesTheLocalIn) {
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 320, 220);
    // Gives the setter's parameters their local sources, with boxes in the script for the
    // rectangle to take in.
    Box(setter)->AttachLocalToPins(Manager());
    QzParameterIn* value = Box(setter)->GetQzBehavior()->GetInputParameter(0);
    QzParameterOut* fed = value->GetDirectSource();
    ASSERT_NE(fed, nullptr);
    // The class is checked before the source is cast to a local, because a source may also be the
    // output of another behavior.
    ASSERT_EQ(fed->GetClassID(), QZCID_PARAMETERLOCAL);
    auto* local = static_cast<QzParameterLocal*>(fed);
    auto* scriptBox = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* box = scriptBox->GetLocalParameterNodeOf(local);
    ASSERT_NE(box, nullptr);
    // The absolute place is noted before the drag. The box gets a new parent, so its relative
    // position may change while this one must not.
    const VPointF at = box->GetAbsolutePosition();

    Drag(VPointF(200, 100), VPointF(620, 360));
    QzBehavior* made = Box(setter)->GetQzBehavior()->GetParent();
    // If nothing was created, the setter's parent is still the script, so this check also covers a
    // refused rectangle.
    ASSERT_NE(made, script) << Lines();
    VNode* madeNode = GetNodeFromQzObject(made);
    ASSERT_NE(madeNode, nullptr);
    auto* madeBox = static_cast<VBehaviorContainer*>(madeNode->GetObject());
    EXPECT_EQ(scriptBox->GetLocalParameterNodeOf(local), nullptr) << "the box left the script";
    VNode* moved = madeBox->GetLocalParameterNodeOf(local);
    ASSERT_NE(moved, nullptr) << "the box is in the new behavior";
    EXPECT_EQ(moved->GetAbsolutePosition().x, at.x);
    EXPECT_EQ(moved->GetAbsolutePosition().y, at.y);
    // A position of -1 means that the script no longer has the local; the new behavior must answer
    // with 0 or more.
    EXPECT_EQ(script->GetLocalParameterPosition(local), -1);
    EXPECT_GE(made->GetLocalParameterPosition(local), 0);
    EXPECT_EQ(value->GetDirectSource(), fed) << "the setter is still fed by the local";
    CUIKList links;
    madeBox->GetLinksOfPin(moved, &links, 0);
    // One link is expected, running from the moved box to the setter. A second one would mean that
    // the old link was kept beside a new one.
    ASSERT_EQ(links.GetCount(), 1);
    auto* link = static_cast<VLink*>(static_cast<VNode*>(links.GetAt(0))->GetObject());
    EXPECT_EQ(link->GetSourcePin(), moved);
    EXPECT_EQ(link->GetDestination(), setter);
}

TEST_F(Creation, ALocalJustOutsideTheRectangleStaysOutsideAndLosesItsLinkIn) {
    // The local lies only 2 units under the rectangle's edge, at 362 against 360. Snapping could
    // move the edge past it.
    if (VGrid* grid = Manager()->GetGrid()) grid->SetSnapping(0);
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 320, 220);
    auto* scriptBox = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    // Just under the rectangle: inside the new box's bounds with its pins,
    // outside the part of them a box must lie in.
    const VPointF at(400.0f, 362.0f);
    VNode* box = scriptBox->AddLocalParameter(at.x, at.y, nullptr, 0, 1);
    ASSERT_NE(box, nullptr);
    // The position is set again in absolute terms, so the distance to the rectangle does not
    // depend on where the script lies.
    box->SetAbsolutePosition(at);
    auto* local = static_cast<QzParameterLocal*>(box->GetObject()->GetQzObject());
    Link(box, scriptNode, Box(setter)->GetInputParameterPin(0), setter);

    Drag(VPointF(200, 100), VPointF(620, 360));
    QzBehavior* made = Box(setter)->GetQzBehavior()->GetParent();
    ASSERT_NE(made, script) << Lines();
    // The same node is expected, not an equal one: a box that stays outside is not rebuilt.
    EXPECT_EQ(scriptBox->GetLocalParameterNodeOf(local), box) << "the box stays in the script";
    CUIKList links;
    scriptBox->GetLinksOfPin(box, &links, 0);
    // The local and the setter are now in different graphs, so the drawn link between them cannot
    // stay.
    EXPECT_EQ(links.GetCount(), 0) << "its link into the new behavior went";
}

TEST_F(Creation, AShortcutTheNewBehaviorCoversIsMadeAgainInItWithItsSourceAndLink) {
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 320, 220);
    auto* scriptBox = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    // The source: a local box the rectangle leaves outside.
    VNode* sourceNode = scriptBox->AddLocalParameter(700, 420, nullptr, 0, 1);
    ASSERT_NE(sourceNode, nullptr);
    // At 700, 420 the source is beyond the rectangle's right edge at 620 and its bottom at 360, so
    // only the shortcut is covered.
    sourceNode->SetAbsolutePosition(VPointF(700, 420));
    auto* local = static_cast<QzParameterLocal*>(sourceNode->GetObject()->GetQzObject());
    auto* source = static_cast<VParam*>(sourceNode->GetObject());
    VNode* old = AddShortcutBox(scriptNode, sourceNode, VPointF(260, 160));
    ASSERT_NE(old, nullptr);
    // The id is kept because the old box is replaced, and its node must not be used after the
    // drag.
    const int oldId = old->GetID();
    Link(old, scriptNode, Box(setter)->GetInputParameterPin(0), setter);
    QzParameterIn* value = Box(setter)->GetQzBehavior()->GetInputParameter(0);
    ASSERT_EQ(value->GetDirectSource(), local);

    Drag(VPointF(200, 100), VPointF(620, 360));
    QzBehavior* made = Box(setter)->GetQzBehavior()->GetParent();
    ASSERT_NE(made, script) << Lines();
    VNode* madeNode = GetNodeFromQzObject(made);
    ASSERT_NE(madeNode, nullptr);
    auto* madeBox = static_cast<VBehaviorContainer*>(madeNode->GetObject());
    EXPECT_EQ(scriptBox->GetShortcutCount(), 0) << "the box left the script";
    ASSERT_EQ(madeBox->GetShortcutCount(), 1) << "the box is in the new behavior";
    VNode* moved = madeBox->GetShortcutNode(0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetAbsolutePosition().x, 260);
    EXPECT_EQ(moved->GetAbsolutePosition().y, 160);
    auto* shortcut = static_cast<VParam*>(moved->GetObject());
    EXPECT_EQ(moved->GetObject()->GetQzObject(), local);
    EXPECT_EQ(shortcut->GetSourceNode(), sourceNode);
    // The shortcut records its source both as a node and as an engine id, and the remade box has
    // to carry the two.
    EXPECT_EQ(shortcut->GetSourceQzID(), local->GetID());
    CUIKList ofSource;
    source->GetShortcutNodes(&ofSource);
    ASSERT_EQ(ofSource.GetCount(), 1) << "the source lists the new box in place of the old one";
    EXPECT_EQ(ofSource.GetAt(0), moved);
    VirtualArray& registry = view->GetShortcuts().Ids();
    // The registry stores ids as pointer-sized words, so an id is widened in the same way before
    // it is searched.
    auto word = [](int id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); };
    EXPECT_GE(registry.Find(word(moved->GetID())), 0);
    // A negative result means not found. An id left in the registry would point to a box that no
    // longer exists.
    EXPECT_LT(registry.Find(word(oldId)), 0);
    EXPECT_EQ(value->GetDirectSource(), local) << "the setter is still fed through the shortcut";
    CUIKList links;
    madeBox->GetLinksOfPin(moved, &links, 0);
    ASSERT_EQ(links.GetCount(), 1);
    auto* link = static_cast<VLink*>(static_cast<VNode*>(links.GetAt(0))->GetObject());
    // The source of such a link is the container, as a shortcut is no behavior; the box itself is
    // the pin.
    EXPECT_EQ(link->GetSource(), madeNode);
    EXPECT_EQ(link->GetSourcePin(), moved);
    EXPECT_EQ(link->GetDestination(), setter);
}

TEST_F(Creation, ARectangleCuttingABoxOrOnAClosedOrHiddenContainerCreatesNothing) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 100, 200, 120);
    // The group spans 300 to 500 across, so the right edge at 400 runs through it. The box is
    // neither inside nor outside, and the drag is dropped without a message.
    Drag(VPointF(250, 80), VPointF(400, 300));
    EXPECT_EQ(script->GetSubBehaviorCount(), 1) << "a rectangle cutting through a box makes nothing";
    EXPECT_EQ(Lines().find("Cannot create"), std::string::npos) << Lines();

    Box(group)->Minimize(1);
    ASSERT_TRUE(Box(group)->IsMinimized());
    QzBehavior* other = CreateQzBehavior("Other");
    other->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(other), 0);
    // A second argument of 1 adds this script with its graph hidden, which is what the second
    // refusal needs.
    VNode* band = view->GetScriptColumn().AddScript(other, 1);
    struct Case {
        VNode* container;
        const char* message;
    };
    for (const Case& c : {Case{group, "Cannot create behavior on minmized behavior/script"},
                          Case{band, "Cannot create behavior on script with hidden graph"}}) {
        SCOPED_TRACE(c.message);
        VNode* rectangle = Manager()->CreateObjectInGraph(VT_RECTANGLE, Window());
        ASSERT_NE(rectangle, nullptr);
        // The refusal destroys the rectangle, so its id is taken now and the node is looked up by
        // it later instead of through the pointer.
        const int id = rectangle->GetID();
        // The search starts at the log's present end, so a line written earlier cannot satisfy the
        // check.
        const std::size_t mark = Lines().size();
        EXPECT_EQ(view->GetCreation().CreateBehaviorFromRect(view->GetVectorWindow(), rectangle, c.container, nullptr),
                  nullptr);
        EXPECT_NE(Lines().find(c.message, mark), std::string::npos) << Lines();
        EXPECT_EQ(GetSchematicNode(id), nullptr) << "the rectangle went";
    }
    // The container must be untouched after the refusal, not only the return value null.
    EXPECT_EQ(BehaviorOf(group)->GetSubBehaviorCount(), 0);
}

// A link's control point is no box: a rectangle whose edge crosses one
// still makes its behavior in the script, and the link stays the script's.
TEST_F(Creation, ARectangleCrossingALinksControlPointStillMakesABehavior) {
    if (VGrid* grid = Manager()->GetGrid()) grid->SetSnapping(0);
    VNode* a = AddGraphBehavior(scriptNode, "A", 220, 60, 60, 40);
    VNode* b = AddGraphBehavior(scriptNode, "B", 640, 60, 60, 40);
    VNode* link = LinkIO(a, b);
    VNode* point = Manager()->CreateObjectInGraph(VT_FILLEDRECT, Window());
    ASSERT_NE(point, nullptr);
    // The point is a child of the script, just as the boxes are, so the creation meets it among
    // the nodes it tests against the rectangle.
    scriptNode->AddChild(point);
    point->SetAbsolutePosition(VPointF(440, 260));
    static_cast<VLink*>(link->GetObject())->AddControlPoint(point);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    // The left edge at 441 lies just right of the point's corner at 440 and cuts it. A ends at 280
    // and B starts at 640, so no box is in the way.
    Drag(VPointF(441, 220), VPointF(560, 300));
    // Three means A, B and the new behavior, which was added last and so has index 2.
    ASSERT_EQ(script->GetSubBehaviorCount(), 3) << Lines();
    QzBehavior* made = script->GetSubBehavior(2);
    EXPECT_EQ(made->GetSubBehaviorCount(), 0);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 1);
}

TEST_F(Creation, ADroppedBlocksBoxStartsClosedAtTheCursorAndIsMarkedOnlyOnceTheCompositionRan) {
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(zblocks::kDelayer);
    ASSERT_NE(declaration, nullptr);
    CUIKEntity entity(QZCID_OBJECTDECLARATION, "Delayer", "Delayer", declaration);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    // The first pass has a composition that is still reset, the second one that has run. Only the
    // second may mark the box.
    for (int reset : {1, 0}) {
        SCOPED_TRACE(reset);
        host.reset = reset;
        PointAt(VPointF(400, 200));
        // The expected place is computed from the mouse event, the same source the drop uses, so
        // rounding between graph and window units does not matter.
        const VPointF at = Manager()->ScreenToGraph(view->GetMouseEvent().current, Window());
        const int listed = view->GetBehaviorsDroppedWhilePlaying()->GetCount();
        VNode* n = view->GetCreation().AddDroppedBehavior(view->GetVectorWindow(), &entity);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->GetParent(), nullptr) << "the caller places it";
        // The box starts one unit left of and above the cursor, which puts the pointer on it and
        // not on its corner.
        EXPECT_FLOAT_EQ(n->GetPosition().x, at.x - ux);
        EXPECT_FLOAT_EQ(n->GetPosition().y, at.y - uy);
        EXPECT_TRUE(Box(n)->IsMinimized());
        QzBehavior* made = Box(n)->GetQzBehavior();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE, 0u);
        VNode* mainBox = Box(n)->FindChildById(VLID_MAINBOX);
        ASSERT_NE(mainBox, nullptr);
        const bool marked = view->GetBehaviorsDroppedWhilePlaying()->Contains(
            reinterpret_cast<void*>(static_cast<std::intptr_t>(n->GetID())));
        EXPECT_EQ(marked, reset == 0);
        // The difference to the earlier count is compared, so the check holds whatever the list
        // contained before.
        EXPECT_EQ(view->GetBehaviorsDroppedWhilePlaying()->GetCount() - listed, reset == 0 ? 1 : 0);
        // Comparing two truths checks both ways: the special colour must be there after a run and
        // must be absent before it.
        EXPECT_EQ(mainBox->GetObject()->GetColor() == GetUIColor(1), reset == 0);
        EXPECT_EQ(mainBox->GetObject()->GetBackColor() == GetUIColor(2), reset == 0);
        if (reset == 0) {
            // The reset gives the box its usual colours and forgets it.
            view->OnReset();
            EXPECT_EQ(mainBox->GetObject()->GetColor(), GetUIColor(3));
            EXPECT_EQ(mainBox->GetObject()->GetBackColor(), GetUIColor(1));
            EXPECT_EQ(view->GetBehaviorsDroppedWhilePlaying()->GetCount(), 0);
        }
        // The box has no parent to go with, so each pass removes its own before the next starts.
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), n, nullptr, 0);
    }
    // The host's state outlives the loop and is put back to reset, the state in which the first
    // pass ran.
    host.reset = 1;
}

TEST_F(Creation, NothingUnderTheRectangleRefuses) {
    // The drag starts below the script, so there is no container under it and the refusal names
    // the window instead.
    Drag(VPointF(300, 480), VPointF(420, 540));
    EXPECT_NE(Lines().find("Cannot create a behavior on nothing in Script window"), std::string::npos) << Lines();
    EXPECT_EQ(script->GetSubBehaviorCount(), 0);
}

TEST_F(Creation, ABehaviorTheContainerRefusesGivesBackWhatItTookIn) {
    // The new behavior suits only an owner class the script's owner is not.
    VNode* inner = AddGraphBehavior(scriptNode, "Inner", 260, 80, 60, 40);
    QzBehavior* qi = Box(inner)->GetQzBehavior();
    QzBehavior* picky = CreateQzBehavior("Picky");
    picky->UseGraph();
    // The behavior accepts 3D entities only, and this is what makes the script refuse it.
    picky->SetCompatibleClassID(QZCID_3DENTITY);
    VNode* node = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
    // The node is put together by hand: the behavior is attached and registered before the box is
    // sized and updated, so `PlaceBehavior` receives it ready.
    Box(node)->SetQzObject(picky);
    SetNodeForQzObject(picky, node);
    Box(node)->SetRect(VRectF(0, 0, 200, 120));
    Box(node)->Update();
    node->SetPosition(VPointF(220, 40));
    CUIKList enclosed;
    enclosed.AddTail(inner);
    // The enclosed box is handed over with the new one, so by the time the script refuses it may
    // already have changed parent. The result -1 promises that this was undone.
    EXPECT_EQ(view->GetCreation().PlaceBehavior(node, scriptNode, &enclosed), -1);
    // The enclosed behavior is back in the script's graph, drawn and run.
    EXPECT_EQ(qi->GetParent(), script);
    EXPECT_EQ(inner->GetParent(), scriptNode);
    EXPECT_EQ(picky->GetSubBehaviorCount(), 0);
    // The refused node was never placed, so the case still has to remove it.
    view->GetRemoval().RemoveNode(view->GetVectorWindow(), node, nullptr, 0);
}

// Without a container a new or placed behavior is top-level, and a new one
// is announced as created; put in a container it is not top-level.
TEST_F(Creation, ABehaviorWithoutAContainerIsTopLevelAndOneInAContainerIsNot) {
    struct Case {
        VNode* container;
        bool topLevel;
    };
    for (const Case& c : {Case{nullptr, true}, Case{scriptNode, false}}) {
        SCOPED_TRACE(c.topLevel);
        // The log is created inside the loop, so each pass counts only its own announcements.
        etest::NotificationLog created(6);
        VNode* rectangle = Manager()->CreateObjectInGraph(VT_RECTANGLE, Window());
        ASSERT_NE(rectangle, nullptr);
        rectangle->GetObject()->SetRect(VRectF(0, 0, 120, 60));
        VNode* made =
            view->GetCreation().CreateBehaviorFromRect(view->GetVectorWindow(), rectangle, c.container, nullptr);
        ASSERT_NE(made, nullptr);
        QzBehavior* b = Box(made)->GetQzBehavior();
        EXPECT_EQ((b->GetFlags() & QZBEHAVIOR_TOPLEVEL) != 0, c.topLevel);
        // Only the top-level behavior is announced. For one put in a container the list has to
        // stay empty.
        EXPECT_EQ(created.ids, c.topLevel ? std::vector<QZ_ID>{b->GetID()} : std::vector<QZ_ID>{});

        QzBehavior* placed = CreateQzBehavior("Placed");
        placed->UseGraph();
        // The flag starts as the opposite of what is expected, so a placement that left it alone
        // would fail in both passes.
        placed->SetFlags(c.topLevel ? 0u : static_cast<unsigned>(QZBEHAVIOR_TOPLEVEL));
        VNode* node = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
        Box(node)->SetQzObject(placed);
        SetNodeForQzObject(placed, node);
        Box(node)->SetRect(VRectF(0, 0, 120, 60));
        Box(node)->Update();
        EXPECT_EQ(view->GetCreation().PlaceBehavior(node, c.container, nullptr), 0);
        EXPECT_EQ((placed->GetFlags() & QZBEHAVIOR_TOPLEVEL) != 0, c.topLevel);
        // Both nodes go before the next pass, so the behaviors placed in one cannot stand in the
        // way of the other.
        for (VNode* n : {node, made}) view->GetRemoval().RemoveNode(view->GetVectorWindow(), n, nullptr, 0);
    }
}

}  // namespace
