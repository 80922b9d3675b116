// Moving nodes in named steps: what moves with a dragged node and the record
// each gets, the records kept between drags, the constraints after a
// pointer step, a local box dragged onto the block it feeds that ends off
// it on the side it came from, a dragged local box that keeps its place
// while the column grows, and the focus mark that follows the focused
// script.
#include <functional>

#include "EditingFixture.h"

namespace {

using etest::Editing;

class Moves : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        stest::DragAnswer::value = 1;
    }
    VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    void Open(VNode* n) {
        if (Box(n)->IsMinimized()) Box(n)->Minimize(1);
    }
    // A local box in the script, linked to the block's first input
    // parameter.
    VNode* FeedingBox(VNode* block, float x, float y, std::uint32_t mode = 0x400) {
        VNode* box =
            static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(x, y, nullptr, mode, 0);
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        box->SetAbsolutePosition(VPointF(x, y));
        Link(box, scriptNode, Box(block)->GetInputParameterPin(0), block);
        return box;
    }
    // A graph behavior of 200 by 120 with an input parameter: sealed blocks
    // are drawn collapsed, too small to overlap.
    VNode* Target(float x, float y) {
        VNode* node = AddGraphBehavior(scriptNode, "Target", x, y, 200, 120);
        BehaviorOf(node)->CreateInputParameter("Value", QZPARAM_INTEGER);
        Box(node)->Update();
        Window()->Draw(nullptr, true, nullptr, false);
        EXPECT_NE(Box(node)->GetInputParameterPin(0), nullptr);
        return node;
    }
    void Select(std::initializer_list<VNode*> nodes) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : nodes) view->GetSelection().AddToSelection(n, 1, 0);
    }
    // A client point where a pick finds the box as the active child of its
    // owner (the script by default).
    POINT PointOnBox(VNode* box, VNode* owner = nullptr) {
        if (!owner) owner = scriptNode;
        const VRectF r = AbsoluteRect(box);
        const POINT a = At(VPointF(r.left, r.top));
        const POINT b = At(VPointF(r.right, r.bottom));
        for (int y = a.y; y <= b.y; ++y)
            for (int x = a.x; x <= b.x; ++x) {
                VNode* n = Manager()->PickObject(&view->GetScriptColumn().Scripts(), x, y, nullptr, Window(), 1, 1, -1);
                if (n == owner && static_cast<VComposite*>(n->GetObject())->GetActiveChild() == box) return POINT{x, y};
            }
        ADD_FAILURE() << "no point picks the box";
        return POINT{-1, -1};
    }
    // A link control point in the script at `at`.
    VNode* ControlPoint(VPointF at) {
        VNode* point = Manager()->CreateObjectInGraph(VT_FILLEDRECT, Window());
        if (!point) return nullptr;
        scriptNode->AddChild(point);
        point->SetAbsolutePosition(at);
        return point;
    }
    static VRectF AbsoluteRect(VNode* n) {
        VRectF r = n->GetObject()->GetRect();
        r.Offset(n->GetAbsolutePosition());
        return r;
    }
};

// What moves with the dragged node and how each is classified; only nodes
// of the dragged node's group may cross a border.
TEST_F(Moves, TheDraggedNodeChoosesWhatMovesAlongAndEachRecordsHowItIsBound) {
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 400, 120);
    VNode* free = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 400, 300);
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 600, 120);
    for (VNode* n : {setter, free, delayer}) Open(n);
    VNode* fed = FeedingBox(setter, 300, 60);
    VNode* lone =
        static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(240, 200, nullptr, 0x400, 0);
    ASSERT_NE(lone, nullptr);
    VNode* fedPin = Box(setter)->GetInputParameterPin(0);
    VNode* freePin = Box(free)->GetInputParameterPin(0);
    VNode* result = Box(setter)->GetOutputParameterPin(0);
    VNode* delayerIn = Box(delayer)->GetInputIOPin(0);
    ASSERT_TRUE(fedPin && freePin && result && delayerIn);
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 420, 300, 160);
    BehaviorOf(group)->CreateInput("In");
    Box(group)->Update();
    VNode* groupIn = Box(group)->GetInputIOPin(0);
    VNode* inner = AddBehavior(group, Block(zblocks::kDelayer), 300, 480);
    ASSERT_NE(groupIn, nullptr);
    ASSERT_EQ(groupIn->GetParentObjectNode(), group);
    ASSERT_EQ(inner->GetParent(), group);

    struct Expected {
        VNode* node;
        int onBorder, kind, mayCross;
    };
    struct Case {
        const char* name;
        std::vector<VNode*> selection;
        VNode* dragged;
        std::vector<Expected> moving;
        // Picks stay exact unless a parameter pin moves.
        int exactPick;
    };
    const Case cases[] = {
        // A block takes the box that feeds it along, which may not cross.
        {"block", {setter}, setter, {{setter, 0, 0, 0}, {fed, 1, VT_PARAMLOCAL, 0}}, 1},
        {"two blocks",
         {setter, delayer},
         delayer,
         {{setter, 0, 0, 0}, {delayer, 0, 0, 0}, {fed, 1, VT_PARAMLOCAL, 0}},
         1},
        // Boxes end in reverse selection order; a linked one may cross.
        {"boxes", {fed, lone, setter}, fed, {{lone, 1, VT_PARAMLOCAL, 0}, {fed, 1, VT_PARAMLOCAL, 1}}, 1},
        // A fed input stays; an unfed one and an output may leave.
        {"fed input", {fedPin}, fedPin, {{fedPin, 1, VT_PARAMIN, 0}}, 0},
        {"free input", {freePin}, freePin, {{freePin, 1, VT_PARAMIN, 1}}, 0},
        {"output", {result, fedPin}, result, {{result, 1, VT_PARAMOUT, 1}}, 0},
        {"unlinked input", {delayerIn}, delayerIn, {{delayerIn, 1, VT_BEHAVIORINPUT, 1}}, 1},
        // The pins of the behavior a block lies in stay where they are.
        {"block beside its container's input", {inner, groupIn}, inner, {{inner, 0, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : c.selection) view->GetSelection().AddToSelection(n, 1, 0);
        view->GetMoveSet().CollectMovingNodes(c.dragged);
        view->GetMoveSet().BeginMove(c.dragged);
        VirtualArray* moving = &view->GetMoveSet().Nodes();
        EXPECT_EQ(view->GetMoveSet().IsPickExact(), c.exactPick) << c.name;
        ASSERT_EQ(moving->GetCount(), static_cast<int>(c.moving.size())) << c.name;
        ASSERT_EQ(view->GetMoveSet().GetRecordCount(), moving->GetCount()) << c.name;
        for (int i = 0; i < moving->GetCount(); ++i) {
            const Expected& e = c.moving[static_cast<std::size_t>(i)];
            const SchematicMoveRecord* r = view->GetMoveSet().GetRecord(i);
            EXPECT_EQ(moving->ElementAt(i), e.node) << c.name << " " << i;
            EXPECT_EQ(r->onBorder, e.onBorder) << c.name << " " << i;
            EXPECT_EQ(r->kind, e.kind) << c.name << " " << i;
            EXPECT_EQ(r->mayCross, e.mayCross) << c.name << " " << i;
            EXPECT_FLOAT_EQ(r->start.x, e.node->GetPosition().x) << c.name << " " << i;
            EXPECT_FLOAT_EQ(r->start.y, e.node->GetPosition().y) << c.name << " " << i;
        }
        for (int i = 0; i < moving->GetCount(); ++i)
            view->GetMoveSet().ReleaseMovedNode(static_cast<VNode*>(moving->ElementAt(i)), nullptr, i, nullptr);
        view->GetMoveSet().FreeMoveRecords(0);
        view->GetMoveSet().ClearMovingNodes();
        view->GetMoveSet().SetPickExact(1);  // as the move's end does
        EXPECT_EQ(moving->GetCount(), 0) << c.name;
    }
}

// A linked box's links cannot be picked while it is dragged; the release
// gives them back.
TEST_F(Moves, ALinkedBoxsLinksArePickableAgainAfterTheRelease) {
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 400, 120);
    Open(setter);
    VNode* box = FeedingBox(setter, 300, 60);
    CUIKList links;
    static_cast<VParamLocal*>(box->GetObject())->IsLinked(&links);
    ASSERT_EQ(links.GetCount(), 1);
    auto* link = static_cast<VNode*>(links.GetAt(0));
    Select({box});
    view->GetMoveSet().CollectMovingNodes(box);
    view->GetMoveSet().BeginMove(box);
    EXPECT_EQ(link->IsPickable(), 0);
    view->GetMoveSet().ReleaseMovedNode(box, nullptr, 0, nullptr);
    EXPECT_NE(link->IsPickable(), 0);
    EXPECT_NE(box->IsPickable(), 0);
}

// Moving 60 nodes allocates 60 records; a later move of 3 keeps them.
TEST_F(Moves, TheRecordsOfABigMoveServeTheNextOnes) {
    std::vector<VNode*> blocks;
    for (int i = 0; i < 60; ++i)
        blocks.push_back(
            AddBehavior(scriptNode, Block(zblocks::kDelayer), 300.0f + 40.0f * (i % 10), 40.0f * (i / 10)));
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    for (VNode* n : blocks) view->GetSelection().AddToSelection(n, 1, 0);
    view->GetMoveSet().CollectMovingNodes(blocks[0]);
    view->GetMoveSet().BeginMove(blocks[0]);
    EXPECT_EQ(view->GetMoveSet().GetRecordCount(), 60);
    EXPECT_EQ(view->GetMoveSet().GetRecordCapacity(), 60);
    const SchematicMoveRecord* storage = view->GetMoveSet().GetRecord(0);
    view->GetMoveSet().FreeMoveRecords(0);
    view->GetMoveSet().ClearMovingNodes();
    EXPECT_EQ(view->GetMoveSet().GetRecordCount(), 0);
    EXPECT_EQ(view->GetMoveSet().GetRecord(0), nullptr);

    Select({blocks[0], blocks[1], blocks[2]});
    view->GetMoveSet().CollectMovingNodes(blocks[1]);
    view->GetMoveSet().BeginMove(blocks[1]);
    EXPECT_EQ(view->GetMoveSet().GetRecordCount(), 3);
    EXPECT_EQ(view->GetMoveSet().GetRecordCapacity(), 60);
    EXPECT_EQ(view->GetMoveSet().GetRecord(0), storage);
    EXPECT_FLOAT_EQ(view->GetMoveSet().GetRecord(2)->start.x, blocks[2]->GetPosition().x);

    // A small first move gets the smallest allocation; freeing for good
    // leaves nothing.
    view->GetMoveSet().FreeMoveRecords(1);
    view->GetMoveSet().PrepareMoveRecords(3);
    EXPECT_EQ(view->GetMoveSet().GetRecordCapacity(), 50);
    view->GetMoveSet().FreeMoveRecords(1);
    EXPECT_EQ(view->GetMoveSet().GetRecordCapacity(), 0);
}

// One pointer step through the named steps: each node is offset, then
// constrained with its record.
TEST_F(Moves, ThePointerStepConstraintsOfEachKindOfNode) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 100, 300, 200);
    VNode* inner = AddBehavior(group, Block(zblocks::kParameterSetter), 380, 180);
    VNode* block = AddBehavior(scriptNode, Block(zblocks::kDelayer), 700, 100);
    VNode* setter = Target(700, 300);
    for (VNode* n : {inner, block}) Open(n);
    VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
    auto* container = static_cast<VBehaviorContainer*>(group->GetObject());
    VNode* box = container->AddLocalParameter(0, 0, nullptr, 0x400, 0);
    ASSERT_NE(box, nullptr);
    box->SetAbsolutePosition(VPointF(340, 160));
    Link(box, group, Box(inner)->GetInputParameterPin(0), inner);
    const VRectF sr = setter->GetBoundingRect();
    VNode* fed = FeedingBox(setter, sr.left - 100, (sr.top + sr.bottom) / 2 - 10);
    VNode* pin = Box(setter)->GetInputParameterPin(0);
    VNode* lone = static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(0, 0, nullptr, 0x400, 0);
    ASSERT_NE(lone, nullptr);
    lone->SetAbsolutePosition(VPointF(300, 500));
    // Drawn once, so that every box has its size.
    Window()->Draw(nullptr, true, nullptr, false);
    const float unit = VManager::GetUnitX();
    const VRectF groupRect = AbsoluteRect(group);

    VNode* input = Box(block)->GetInputIOPin(0);
    ASSERT_NE(input, nullptr);
    VNode* point = ControlPoint(VPointF(300, 420));
    ASSERT_NE(point, nullptr);
    const VPointF inputAt = input->GetPosition();
    const float scriptTop = scriptNode->GetAbsolutePosition().y;

    struct Case {
        const char* name;
        VNode* node;
        VPointF step;
        std::function<void()> check;
        std::function<void()> released = [] {};
    };
    const Case cases[] = {
        {"unlinked input along its block's border", input, VPointF(40, 40),
         [&] {
             EXPECT_FLOAT_EQ(input->GetPosition().x, inputAt.x + 40);
             EXPECT_FLOAT_EQ(input->GetPosition().y, inputAt.y);
             EXPECT_EQ(view->GetEditState().crossedNode, input);
         },
         [&] {
             EXPECT_FLOAT_EQ(input->GetPosition().x, inputAt.x);
             EXPECT_FLOAT_EQ(input->GetPosition().y, inputAt.y);
         }},
        {"control point into the caption column", point, VPointF(-250, 0),
         [&] { EXPECT_FLOAT_EQ(point->GetAbsolutePosition().x, 170.0f); }},
        {"block above its script's top", block, VPointF(0, -400),
         [&] { EXPECT_FLOAT_EQ(block->GetAbsolutePosition().y, scriptTop); }},
        {"start element", start, VPointF(60, 0), [&] { EXPECT_FLOAT_EQ(start->GetPosition().x, 140.0f); }},
        {"block near the caption", block, VPointF(-560, 0),
         [&] { EXPECT_FLOAT_EQ(block->GetAbsolutePosition().x, 200.0f); }},
        {"linked box over its behavior's top", box, VPointF(0, -120),
         [&] {
             EXPECT_EQ(view->GetEditState().crossedNode, box);
             EXPECT_EQ(view->GetEditState().crossSourceNode, group);
             EXPECT_FLOAT_EQ(box->GetAbsolutePosition().x, 340.0f);
         }},
        {"box against its behavior's right edge", box, VPointF(400, 0),
         [&] {
             // One unit inside, within the grid's step.
             const VRectF r = AbsoluteRect(box);
             EXPECT_LE(r.right, groupRect.right - unit + 1.0f);
             EXPECT_GT(r.right, groupRect.right - 2 * unit);
             EXPECT_GE(r.top, groupRect.top + unit - 1.0f);
             EXPECT_LT(r.top, groupRect.top + 2 * unit);
             EXPECT_EQ(view->GetEditState().crossedNode, nullptr);
         }},
        {"fed pin in the middle of its block", pin, VPointF(0, 40),
         [&] { EXPECT_FLOAT_EQ(pin->GetPosition().y, view->GetMoveSet().GetRecord(0)->start.y); }},
        {"box in the script into the caption column", lone, VPointF(-200, 0),
         [&] { EXPECT_FLOAT_EQ(lone->GetAbsolutePosition().x, 200.0f); }},
        {"box onto the block it feeds", fed, VPointF(120, 0),
         [&] {
             EXPECT_EQ(static_cast<VParamLocal*>(fed->GetObject())->FindOverlappingLinkedPin(), nullptr);
             EXPECT_LE(AbsoluteRect(fed).right, AbsoluteRect(setter).left + unit);
         }},
    };
    for (const Case& c : cases) {
        view->GetMoveSet().SetBorderCrossing(nullptr, nullptr, nullptr);
        Select({c.node});
        view->GetMoveSet().CollectMovingNodes(c.node);
        view->GetMoveSet().BeginMove(c.node);
        ASSERT_EQ(view->GetMoveSet().Nodes().GetCount(), 1) << c.name;
        view->GetMoveSet().SaveMovePositions();
        c.node->Offset(c.step);
        // The pointer lies over the script's background.
        view->GetMoveSet().ConstrainMovedNode(c.node, scriptNode, 0);
        c.check();
        view->GetMoveSet().ReleaseMovedNode(c.node, scriptNode, 0, nullptr);
        c.released();
        view->GetMoveSet().FreeMoveRecords(0);
        view->GetMoveSet().ClearMovingNodes();
    }
}

// Settling in the script window, a block left in the caption column comes
// out to its edge; the script that holds the settled nodes is listed once,
// to be laid out at the release.
TEST_F(Moves, ABlockSettledInTheCaptionColumnComesOutToItsEdge) {
    VNode* block = AddBehavior(scriptNode, Block(zblocks::kDelayer), 100, 100);
    VNode* other = AddBehavior(scriptNode, Block(zblocks::kDelayer), 400, 100);
    CUIKList scripts;
    EXPECT_EQ(view->GetMoveSet().SettleMovedNode(block, scriptNode, 0, &scripts, nullptr), 1);
    EXPECT_FLOAT_EQ(block->GetAbsolutePosition().x, ScriptLeftPartWidth);
    EXPECT_EQ(view->GetMoveSet().SettleMovedNode(other, scriptNode, 1, &scripts, nullptr), 0);
    ASSERT_EQ(scripts.GetCount(), 1);
    EXPECT_EQ(scripts.GetAt(0), scriptNode);
}

// A box settled where its behavior's graph has no place for it goes back
// to where the drag began.
TEST_F(Moves, ABoxSettledOutsideItsBehaviorsGraphGoesBackToItsStart) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 300, 100, 300, 200);
    VNode* box = static_cast<VBehaviorContainer*>(group->GetObject())->AddLocalParameter(0, 0, nullptr, 0x400, 0);
    ASSERT_NE(box, nullptr);
    box->SetAbsolutePosition(VPointF(340, 160));
    Window()->Draw(nullptr, true, nullptr, false);
    Select({box});
    view->GetMoveSet().CollectMovingNodes(box);
    view->GetMoveSet().BeginMove(box);
    const VPointF start = box->GetAbsolutePosition();
    box->Offset(VPointF(600, 300));
    CUIKList scripts;
    EXPECT_EQ(view->GetMoveSet().SettleMovedNode(box, group, 0, &scripts, nullptr), 1);
    EXPECT_FLOAT_EQ(box->GetAbsolutePosition().x, start.x);
    EXPECT_FLOAT_EQ(box->GetAbsolutePosition().y, start.y);
    view->GetMoveSet().FreeMoveRecords(0);
    view->GetMoveSet().ClearMovingNodes();
}

// A box dragged with the mouse onto the block its link feeds is pushed off
// the block on the side it came from, at every pointer step and at the
// release.
TEST_F(Moves, ALocalDraggedOntoTheBlockItFeedsEndsOffItOnTheSideItCameFrom) {
    VNode* setter = Target(400, 100);
    const VRectF sr = setter->GetBoundingRect();
    const VPointF mid((sr.left + sr.right) / 2, (sr.top + sr.bottom) / 2);
    struct Case {
        const char* name;
        VPointF from;
        VPointF to;
    };
    const Case cases[] = {
        {"from the left", VPointF(sr.left - 120, mid.y - 10), VPointF(mid.x - 10, mid.y - 10)},
        {"from the right", VPointF(sr.right + 100, mid.y - 10), VPointF(mid.x - 10, mid.y - 10)},
        {"from above", VPointF(mid.x - 10, sr.top - 60), VPointF(mid.x - 10, mid.y - 10)},
    };
    const float unit = VManager::GetUnitX();
    for (const Case& c : cases) {
        VNode* box = FeedingBox(setter, c.from.x, c.from.y);
        ASSERT_NE(box, nullptr);
        Window()->Draw(nullptr, true, nullptr, false);
        auto* local = static_cast<VParamLocal*>(box->GetObject());
        const POINT grab = PointOnBox(box);
        const POINT at = At(c.from);
        const POINT to = At(c.to);
        Press(grab.x, grab.y);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove) << c.name;
        for (int k = 1; k <= 8; ++k) {
            MoveTo(grab.x + (to.x - at.x) * k / 8, grab.y + (to.y - at.y) * k / 8);
            EXPECT_EQ(local->FindOverlappingLinkedPin(), nullptr) << c.name << " step " << k;
        }
        Release(grab.x + to.x - at.x, grab.y + to.y - at.y);
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0) << c.name;
        EXPECT_EQ(local->FindOverlappingLinkedPin(), nullptr) << c.name;
        const VRectF r = AbsoluteRect(box);
        VRectF b = setter->GetBoundingRect();
        b.left += unit;
        b.right -= unit;
        b.top += unit;
        b.bottom -= unit;
        if (c.from.x < c.to.x) {
            EXPECT_LE(r.right, b.left) << c.name;
        } else if (c.from.x > c.to.x) {
            EXPECT_GE(r.left, b.right) << c.name;
        } else {
            EXPECT_LE(r.bottom, b.top) << c.name;
        }
        // It moved toward the block, and its link stayed.
        EXPECT_NE(box->GetAbsolutePosition().x + box->GetAbsolutePosition().y, c.from.x + c.from.y) << c.name;
        EXPECT_TRUE(local->IsLinked(nullptr)) << c.name;
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), box, nullptr, 0);
    }
}

// A linked box dragged with the mouse out over its behavior's top edge
// crosses at the release: the behavior exports the input the box fed, the
// box is made again in the script, feeding the new pin, and is selected.
TEST_F(Moves, ALinkedBoxDraggedOutOverItsBehaviorsTopFeedsAnExportedInput) {
    const BoxUnderTop made = MakeBoxUnderTop(0x400);
    const auto [group, setter, box, local, value, link] = made;
    ASSERT_NE(box, nullptr);
    Window()->Draw(nullptr, true, nullptr, false);

    const POINT grab = PointOnBox(box, group);
    Press(grab.x, grab.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
    const POINT from = At(VPointF(340, 160)), to = At(VPointF(340, 60));
    for (int k = 1; k <= 5; ++k) MoveTo(grab.x, grab.y + (to.y - from.y) * k / 5);
    EXPECT_EQ(view->GetEditState().crossedNode, box);
    Release(grab.x, grab.y + to.y - from.y);

    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(view->GetEditState().crossedNode, nullptr);
    VNode* moved = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectExportedFromTop(made, &moved));
    EXPECT_LT(moved->GetAbsolutePosition().y, group->GetAbsolutePosition().y);
    EXPECT_EQ(view->GetSelection().IsInSelection(moved), 1);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetMoveSet().Nodes().GetCount(), 0);
    EXPECT_EQ(view->GetMoveSet().GetRecordCount(), 0);
}

// A local box dragged in a script keeps the place it was dropped at while
// the column takes another script and a block into that script. Only the
// band's own rebuild from its engine behavior places the boxes again, and
// it places them where their places were last recorded (a save records
// them; a drag does not).
TEST_F(Moves, ADraggedLocalBoxKeepsItsPlaceWhileTheColumnTakesScriptsAndBlocks) {
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    VNode* box = s->AddLocalParameter(300, 200, nullptr, 0x400, 0);
    ASSERT_NE(box, nullptr);
    box->SetAbsolutePosition(VPointF(300, 200));
    s->SaveLocalParamPositionList(0);
    Window()->Draw(nullptr, true, nullptr, false);
    // The box's rectangle in the band's frame: the column may restack its
    // bands, which moves the band, not the box within it.
    auto inBand = [&] {
        VRectF r = box->GetObject()->GetRect();
        r.Offset(box->GetAbsolutePosition() - scriptNode->GetAbsolutePosition());
        return r;
    };
    const VRectF recorded = inBand();

    const POINT grab = PointOnBox(box);
    const POINT from = At(VPointF(300, 200)), to = At(VPointF(400, 260));
    Press(grab.x, grab.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
    for (int k = 1; k <= 5; ++k) MoveTo(grab.x + (to.x - from.x) * k / 5, grab.y + (to.y - from.y) * k / 5);
    Release(grab.x + to.x - from.x, grab.y + to.y - from.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    const VRectF dropped = inBand();
    ASSERT_GT(dropped.left, recorded.left + 40);
    ASSERT_GT(dropped.top, recorded.top + 20);

    // Another script, of another object, joins the column; a block joins
    // this script.
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(CreateQzBeObject("Other")->AddScript(second), 0);
    ASSERT_NE(view->GetScriptColumn().AddScript(second, 0), nullptr);
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_EQ(script->AddSubBehavior(delayer), 0);
    VNode* block = view->GetScriptColumn().AddScript(delayer, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetParent(), scriptNode);
    Window()->Draw(nullptr, true, nullptr, false);
    EXPECT_EQ(s->GetLocalParameterBoxAt(0), box);
    EXPECT_TRUE(inBand() == dropped) << inBand().left << " " << inBand().top << " (dropped at " << dropped.left << " "
                                     << dropped.top << ")";

    // The band rebuilt from its engine behavior: the box goes back to its
    // recorded place.
    s->Update();
    EXPECT_EQ(s->GetLocalParameterBoxAt(0), box);
    EXPECT_TRUE(inBand() == recorded) << inBand().left << " " << inBand().top;
}

// An input pin dragged out of its block is exported on the enclosing
// behavior at the release; dragged out and back over its block it links
// nothing.
TEST_F(Moves, APinDraggedOutIsExportedUnlessItCameBackOverItsBlock) {
    struct Case {
        const char* name;
        bool back;
        int exported;
    };
    for (const Case& c : {Case{"out", false, 1}, Case{"out and back", true, 0}}) {
        VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
        VNode* setter = AddBehavior(group, Block(zblocks::kParameterSetter), 320, 220);
        Window()->Draw(nullptr, true, nullptr, false);
        VNode* pin = Box(setter)->GetInputParameterPin(0);
        ASSERT_NE(pin, nullptr);
        Select({pin});
        view->GetMoveSet().CollectMovingNodes(pin);
        view->GetMoveSet().BeginMove(pin);
        ASSERT_EQ(view->GetMoveSet().GetRecord(0)->mayCross, 1) << c.name;
        auto step = [&](VPointF d, VNode* pointer) {
            view->GetMoveSet().SaveMovePositions();
            pin->Offset(d);
            view->GetMoveSet().ConstrainMovedNode(pin, pointer, 0);
        };
        // Out over the script's background, past the enclosing behavior.
        step(VPointF(0, -60), scriptNode);
        EXPECT_EQ(view->GetEditState().crossedNode, pin) << c.name;
        if (c.back) {
            step(VPointF(0, 60), setter);
            EXPECT_EQ(view->GetEditState().crossedNode, nullptr) << c.name;
        }
        VNode* drop = c.back ? setter : scriptNode;
        view->GetMoveSet().ReleaseMovedNode(pin, drop, 0, nullptr);
        EXPECT_EQ(view->GetMoveSet().FinishBorderCrossing(pin, drop, 0, nullptr), c.exported) << c.name;
        view->GetMoveSet().SetBorderCrossing(nullptr, nullptr, nullptr);
        view->GetMoveSet().FreeMoveRecords(0);
        view->GetMoveSet().ClearMovingNodes();
        EXPECT_EQ(BehaviorOf(group)->GetInputParameterCount(), c.exported) << c.name;
    }
}

// Two input pins of a block dragged out together are both exported on the
// enclosing behavior, and the new pins are what is selected afterwards.
TEST_F(Moves, PinsDraggedOutTogetherAreAllExported) {
    ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    VNode* block = AddBehavior(group, Block(editblocks::kFlexible), 320, 220);
    Open(block);
    ASSERT_NE(Box(block)->AddInputParameter(), nullptr);
    Window()->Draw(nullptr, true, nullptr, false);
    VNode* pins[2] = {Box(block)->GetInputParameterPin(0), Box(block)->GetInputParameterPin(1)};
    ASSERT_TRUE(pins[0] && pins[1]);
    Select({pins[0], pins[1]});
    view->GetMoveSet().CollectMovingNodes(pins[0]);
    ASSERT_EQ(view->GetMoveSet().Nodes().GetCount(), 2);
    view->GetMoveSet().BeginMove(pins[0]);
    view->GetMoveSet().SaveMovePositions();
    for (int i = 0; i < 2; ++i) {
        auto* n = static_cast<VNode*>(view->GetMoveSet().Nodes().ElementAt(i));
        n->Offset(VPointF(0, -160));
        view->GetMoveSet().ConstrainMovedNode(n, scriptNode, i);
    }
    for (int i = 0; i < 2; ++i) {
        auto* n = static_cast<VNode*>(view->GetMoveSet().Nodes().ElementAt(i));
        view->GetMoveSet().ReleaseMovedNode(n, scriptNode, i, nullptr);
        EXPECT_EQ(view->GetMoveSet().FinishBorderCrossing(n, scriptNode, i, nullptr), 1) << i;
    }
    view->GetMoveSet().SetBorderCrossing(nullptr, nullptr, nullptr);
    view->GetMoveSet().FreeMoveRecords(0);
    view->GetMoveSet().ClearMovingNodes();
    QzBehavior* g = BehaviorOf(group);
    ASSERT_EQ(g->GetInputParameterCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(view->GetSelection().IsInSelection(Box(group)->GetInputParameterPin(i)), 1) << i;
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 2);
}

// The focused script's caption column is hatched; the hatch follows the
// focus from script to script with the Up and Down keys.
TEST_F(Moves, TheFocusMarkIsDrawnOnTheFocusedScriptAndFollowsTheFocus) {
    const int shown = theSchematicSettings.showScriptLeftPart;
    theSchematicSettings.showScriptLeftPart = 1;
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    second->UseGraph();
    owner->AddScript(second);
    VNode* other = view->GetScriptColumn().AddScript(second, 0);
    ASSERT_NE(other, nullptr);
    view->GetScriptColumn().RestackScripts();
    VNode* scripts[2] = {scriptNode, other};
    Manager()->SetOrigin(VPointF(0, 0), Window());
    const int column = static_cast<int>(140.0f * Manager()->GetZoom(Window()));

    // Black pixels in each script's caption column.
    auto inks = [&] {
        Window()->Draw(nullptr, true, nullptr, false);
        std::vector<int> counts;
        HDC dc = ::GetDC(Hwnd());
        for (VNode* s : scripts) {
            const POINT a = At(s->GetAbsolutePosition());
            const POINT b =
                At(s->GetAbsolutePosition() + VPointF(0, static_cast<VScript*>(s->GetObject())->GetHeight()));
            int n = 0;
            for (int y = a.y; y < b.y; ++y)
                for (int x = 0; x < column; ++x) n += ::GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
            counts.push_back(n);
        }
        ::ReleaseDC(Hwnd(), dc);
        return counts;
    };
    view->GetSelection().SetCurrentScript(nullptr);
    const std::vector<int> plain = inks();

    struct Step {
        const char* name;
        std::function<void()> act;
        int focused;
    };
    const Step steps[] = {
        {"click",
         [&] {
             view->GetSelection().SelectOnly(view->GetVectorWindow(), scriptNode, 0);
             view->GetSelection().SetCurrentScript(scriptNode);
         },
         0},
        {"down", [&] { view->HandleKey(VK_DOWN, 0, 0, 0); }, 1},
        {"down at the last", [&] { view->HandleKey(VK_DOWN, 0, 0, 0); }, 1},
        {"up", [&] { view->HandleKey(VK_UP, 0, 0, 0); }, 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(view->GetSelection().GetCurrentScript(), scripts[s.focused]) << s.name;
        const std::vector<int> now = inks();
        for (int i = 0; i < 2; ++i) {
            const auto* script = static_cast<VScript*>(scripts[i]->GetObject());
            EXPECT_EQ(script->HasFocusMark(), i == s.focused ? 1 : 0) << s.name << " " << i;
            if (i == s.focused)
                EXPECT_GT(now[static_cast<std::size_t>(i)], plain[static_cast<std::size_t>(i)] + 200) << s.name;
            else
                EXPECT_LT(now[static_cast<std::size_t>(i)], plain[static_cast<std::size_t>(i)] + 20)
                    << s.name << " " << i;
        }
    }
    // A focus on nothing clears the mark.
    view->GetSelection().SetCurrentScript(nullptr);
    const std::vector<int> after = inks();
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(after[static_cast<std::size_t>(i)], plain[static_cast<std::size_t>(i)] + 20) << i;
    EXPECT_EQ(view->GetSelection().GetCurrentScript(), nullptr);
    theSchematicSettings.showScriptLeftPart = shown;
}

}  // namespace
