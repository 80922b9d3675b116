// The behavior container over a real engine behavior: local parameter and
// shortcut boxes, their saved places, the re-binding of shortcuts, the
// status icons, the priority label and the live redraw.
#include <gtest/gtest.h>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "model_fixture.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"

using vtest::App;
using vtest::Canvas;
using vtest::ContainerOf;
using vtest::MakeContainer;

namespace {

// The cast is unchecked, so the node must hold a VParamLocal. Shortcut boxes are read through it
// as well as boxes of local parameters.
VParamLocal* LocalOf(VNode* n) { return static_cast<VParamLocal*>(n->GetObject()); }

}  // namespace

// Passing a null parameter to AddLocalParameter makes it create a new engine parameter and a box
// for it, while passing an existing one only gives that parameter a box. The two paths treat the
// grid differently, and both are checked here under one snapping grid.
TEST(VBehaviorContainer, AddLocalParameterCreatesAnIntegerLocalPlacedUnsnapped) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("graph", &b);
    VGrid grid;
    grid.SetSnapping(1);
    node->SetGrid(&grid);
    auto* c = ContainerOf(node);
    // Three locals are made straight on the engine behavior, without boxes, so that the one added
    // next gets index 3. Its name and its local id both depend on that index.
    for (int i = 0; i < 3; ++i) ASSERT_NE(b->CreateLocalParameter("given", QZPARAM_INTEGER), nullptr);
    VNode* box = c->AddLocalParameter(45, -30, nullptr, VPL_MODE_NAME, 0);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(b->GetLocalParameterCount(), 4);
    QzParameterLocal* made = b->GetLocalParameter(3);
    EXPECT_STREQ(made->GetName(), "local 3");
    QzGUID guid = made->GetGUID();
    EXPECT_EQ(guid.d1, 0x5A5716FDu);
    EXPECT_EQ(guid.d2, 0x44E276D7u);
    // Local ids of parameter boxes are 0x5000 plus the parameter's index, so index 3 gives 0x5003.
    EXPECT_EQ(box->GetObject()->GetLocalId(), 0x5003);
    EXPECT_EQ(box->GetObject()->GetType(), VT_PARAMLOCAL);
    EXPECT_TRUE(LocalOf(box)->IsUnbuilt());
    // Snapping is on, yet 45 and -30 come back unchanged although neither is a multiple of 20. The
    // place given for a newly created parameter is kept as it is.
    EXPECT_FLOAT_EQ(box->GetPosition().x, 45.0f);
    EXPECT_FLOAT_EQ(box->GetPosition().y, -30.0f);
    EXPECT_EQ(c->GetLocalParameterBox(made), box);
    // The anchor lies 10 to the right of the box's position: 45 + 10 = 55.
    EXPECT_FLOAT_EQ(c->GetLocalAnchor(3).x, 55.0f);

    EXPECT_EQ(box->GetGrid(), &grid);
    // Boxes of given parameters snap.
    for (int i = 0; i < 3; ++i)
        c->AddLocalParameter(23, 20.0f * (i + 1) + 3, b->GetLocalParameter(i), VPL_MODE_NAME, 0);
    // The first of these boxes was asked for at (23, 23), since 20 * (0 + 1) + 3 = 23, and the
    // grid pulled it to (20, 20).
    EXPECT_TRUE(c->GetLocalParameterBoxAt(0)->GetPosition() == VPointF(20, 20));
    // A box at (45, -30) with the main box at the origin: column 2, row -1.
    node->SetGrid(nullptr);
    CUIKList positions;
    c->GetPositionList(&positions, 0);
    ASSERT_EQ(positions.GetCount(), 4);
    // Records follow the index of the parameters, not the order in which boxes were added. The box
    // of parameter 3 was added first but its record is the last one.
    auto* record = static_cast<PinPosition*>(positions.GetAt(3));
    EXPECT_EQ(record->column, 2);
    // A cell is 20 units, so -30 / 20 = -1.5 is recorded as -1 and not as -2. The row is not
    // rounded down.
    EXPECT_EQ(record->row, -1);

    // Building blocks take no new local.
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_FROMPROTOTYPE);
    EXPECT_EQ(c->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0), nullptr);
    node->Release();
}

// Boxes are created from the engine's parameters when an outdated container is drawn, and each
// takes the saved place at its own index. With fewer saved places than parameters, the container
// reports both counts and the remaining boxes fall back to default places.
TEST(VBehaviorContainer, UpdatingBoxesReportsAMissingPlaceAndUsesDefaults) {
    App app;
    // The status bar has to be there before the draw, because the reported text is read back
    // through app.Lines().
    app.WithStatusBar();
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("counted", &b);
    auto* c = ContainerOf(node);
    for (int i = 0; i < 3; ++i) b->CreateLocalParameter("l", QZPARAM_INTEGER);
    CUIKList saved;
    auto* only = new PinPosition;
    only->column = 4;
    only->row = 5;
    saved.AddTail(only);
    // The second argument picks the list: 0 for the places of local parameters, 1 for those of
    // shortcuts.
    c->SetPositionList(&saved, 0);
    // Marking the container as outdated is what makes the following draw rebuild the boxes. The
    // updates counter then shows that this happened once.
    c->SetUpToDate(false);
    Canvas canvas(200, 200);
    node->Draw(&canvas.dc, VPointF(0, 0), 1.0f);
    EXPECT_EQ(c->updates, 1);
    EXPECT_NE(app.Lines().find("Error in behavior counted\nwhile creating local parameters\nQz parameter count = "
                               "3\nInterface parameter count = 1"),
              std::string::npos)
        << app.Lines();
    ASSERT_NE(c->GetLocalParameterBoxAt(2), nullptr);
    // Only box 0 has a saved cell, (4, 5), which becomes (4 * 20, 5 * 20) = (80, 100).
    EXPECT_TRUE(c->GetLocalParameterBoxAt(0)->GetPosition() == VPointF(80, 100));
    // Default places form a column at x = 20 with y = 20 * (index + 1), so index 1 lands at 40 and
    // index 2 at 60.
    EXPECT_TRUE(c->GetLocalParameterBoxAt(1)->GetPosition() == VPointF(20, 40));
    EXPECT_TRUE(c->GetLocalParameterBoxAt(2)->GetPosition() == VPointF(20, 60));
    // Drawing built the boxes.
    EXPECT_FALSE(LocalOf(c->GetLocalParameterBoxAt(1))->IsUnbuilt());
    node->Release();
}

// Ids come from the current index, so removing a local shifts the ids of those after it. An id
// kept from before a removal may therefore name another parameter afterwards.
TEST(VBehaviorContainer, RemovingALocalRenumbersTheBoxesAfterIt) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("removal", &b);
    auto* c = ContainerOf(node);
    for (int i = 0; i < 3; ++i) c->AddLocalParameter(20, 20.0f * i, nullptr, VPL_MODE_NAME, 0);
    QzParameterLocal* second = b->GetLocalParameter(1);
    QzParameterLocal* third = b->GetLocalParameter(2);
    // The last argument decides what becomes of the engine parameter: 0 only detaches it from the
    // behavior, 1 destroys it as well.
    EXPECT_EQ(c->RemoveLocalParameter(0x5001, nullptr, 0), 0);
    EXPECT_EQ(b->GetLocalParameterCount(), 2);
    EXPECT_NE(QzGetObject(second->GetID()), nullptr);  // it survives outside the behavior
    ASSERT_NE(c->GetLocalParameterBoxAt(1), nullptr);
    // The box of the third parameter has moved from index 2 to index 1, and it still stands for
    // the same engine object.
    EXPECT_EQ(c->GetLocalParameterBoxAt(1)->GetObject()->GetQzID(), third->GetID());
    EXPECT_EQ(c->GetLocalParameterBoxAt(2), nullptr);
    // No local has index 9, so the call returns -1001 and leaves the others alone, even though
    // destruction was asked for.
    EXPECT_EQ(c->RemoveLocalParameter(0x5009, nullptr, 1), -1001);
    // The id is read before the removal because the parameter is destroyed by the next call and
    // its pointer can't be used after that.
    QZ_ID thirdId = third->GetID();
    // The same id as in the first removal now names the former third parameter, as a result of the
    // renumbering.
    EXPECT_EQ(c->RemoveLocalParameter(0x5001, nullptr, 1), 0);
    EXPECT_EQ(QzGetObject(thirdId), nullptr);
    node->Release();
}

// The shortcut id list, the shortcut boxes and the saved bindings are three separate things. Ids
// may repeat in the list, boxes outlive the removal of an id, and bindings are used up once they
// have been turned into links to the source.
TEST(VBehaviorContainer, ShortcutsAreListedTwiceAndReboundOnce) {
    App app;
    app.WithStatusBar();
    InitQzNodeMap();
    QzBehavior* sb = nullptr;
    VNode* sourceNode = MakeContainer("source", &sb);
    auto* source = ContainerOf(sourceNode);
    VNode* sourceBox = source->AddLocalParameter(20, 20, nullptr, VPL_MODE_NAME, 0);
    QzParameterLocal* p = sb->GetLocalParameter(0);
    // This entry is what lets PostLoadShortcuts get from the engine behavior named in a binding to
    // the node that shows it.
    SetNodeForQzObject(sb, sourceNode);

    QzBehavior* gb = nullptr;
    VNode* graphNode = MakeContainer("graph", &gb);
    auto* graph = ContainerOf(graphNode);
    VNode* s0 = graph->AddShortcut(40, 20, p, VPL_MODE_NAME, 0, -1);
    VNode* s1 = graph->AddShortcut(40, 40, p, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(s1, nullptr);
    // Shortcut boxes are numbered from 0x6000 in the order they were added, apart from the 0x5000
    // range of local parameters.
    EXPECT_EQ(s0->GetObject()->GetLocalId(), 0x6000);
    EXPECT_EQ(s1->GetObject()->GetLocalId(), 0x6001);
    EXPECT_EQ(graph->GetShortcutCount(), 2);
    // The parameter is listed at indices 0 and 1, and the lookup gives the first of them.
    EXPECT_EQ(graph->GetShortcutIndexOf(p), 0);
    // One call drops both entries of this id, taking the count from 2 to 0. The boxes s0 and s1
    // are still there afterwards.
    graph->RemoveShortcutId(p->GetID());
    EXPECT_EQ(graph->GetShortcutCount(), 0);

    // Read back from a saved graph: one binding, its box and its id.
    graph->RemoveLocalParameter(0x6001, nullptr, 0);
    graph->SetShortcutBindingCount(1);
    // A binding names the owner of the source, the source parameter itself and the kind of element
    // that shows it.
    graph->SetShortcutBinding(0, sb->GetID(), p->GetID(), VT_PARAMLOCAL);
    // The id list was emptied above and is now refilled from the bindings, one id for the one
    // binding.
    graph->RestoreShortcutIds();
    EXPECT_EQ(graph->GetShortcutCount(), 1);
    VirtualArray bound;
    graph->PostLoadShortcuts(&bound);
    // The second call finds no bindings left, so it adds nothing: the array stays at one entry and
    // the source lists one shortcut id. Without this, loading twice would register the shortcut
    // twice.
    graph->PostLoadShortcuts(&bound);
    EXPECT_EQ(bound.GetCount(), 1);
    EXPECT_EQ(graph->GetShortcutBindingCount(), 0);
    auto* sourceParam = static_cast<VParam*>(sourceBox->GetObject());
    EXPECT_EQ(sourceParam->GetShortcutIdCount(), 1);
    EXPECT_EQ(LocalOf(s0)->GetSourceNode(), sourceBox);
    EXPECT_EQ(LocalOf(s0)->GetSourceQzID(), p->GetID());

    // A binding whose parameter is gone says so and binds nothing.
    graph->SetShortcutBindingCount(1);
    graph->SetShortcutBinding(0, sb->GetID(), 0x7FFFFFF0, VT_PARAMLOCAL);
    // The array that collects the bound shortcuts is optional, so null may be passed.
    graph->PostLoadShortcuts(nullptr);
    EXPECT_NE(app.Lines().find("Postload Shortcut in behavior <graph>, shortcut without source"), std::string::npos);
    graphNode->Release();
    sourceNode->Release();
    // The node map is reached through free functions and not owned by a test's objects, so it is
    // cleared once the nodes it refers to are released.
    ClearQzNodeMap();
}

// A shortcut of a parameter operation's result, read back from a saved
// graph, is bound to the operation's output pin, which lists it.
TEST(VBehaviorContainer, AShortcutOfAnOperationsResultIsReboundToItsPin) {
    App app;
    InitQzNodeMap();
    auto* opNode = new VNode;
    auto* op = new VParamOp(5);
    opNode->SetObject(op);
    QzParameterManager* pm = QzGetParameterManager();
    // Operations are created from type numbers and an operation code, so the type GUID and the
    // operation name are first translated by the parameter manager.
    const int integer = pm->ParameterGuidToType(QZPARAM_INTEGER);
    ASSERT_EQ(op->CreateOperation(pm->OperationNameToCode("Addition"), integer, integer, integer), 0);
    QzParameterOperation* engine = op->GetQzOperation();
    QzParameterOut* result = engine->GetOutParameter();
    // The operation is what gets mapped, not its result. The pin must then be found among the
    // children of the mapped node.
    SetNodeForQzObject(engine, opNode);

    QzBehavior* gb = nullptr;
    VNode* graphNode = MakeContainer("graph", &gb);
    auto* graph = ContainerOf(graphNode);
    VNode* s0 = graph->AddShortcut(40, 20, result, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(s0, nullptr);
    // AddShortcut has already listed the id. Taking it out lets RestoreShortcutIds start from an
    // empty list, as it does for the binding in the test above.
    graph->RemoveShortcutId(result->GetID());
    graph->SetShortcutBindingCount(1);
    graph->SetShortcutBinding(0, engine->GetID(), result->GetID(), VT_PARAMOUT);
    graph->RestoreShortcutIds();
    graph->PostLoadShortcuts(nullptr);
    // The operation's output pin has local id 0x4000. The shortcut must be linked to this child
    // and not to opNode, which is what the map returns.
    VNode* pin = op->FindChildById(0x4000);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(LocalOf(s0)->GetSourceNode(), pin);
    EXPECT_EQ(static_cast<VParam*>(pin->GetObject())->GetShortcutIdCount(), 1);
    graphNode->Release();
    opNode->Release();
    ClearQzNodeMap();
}

// The variable-IO icon stands for the four flags that let an author add
// inputs, outputs or parameters to a building block, and for no other.
TEST(VBehaviorContainer, TheVariableIOIconFollowsOnlyTheFourAddingFlags) {
    App app;
    struct Case {
        std::uint32_t flag;
        std::uint32_t bits;
    };
    // Each row pairs a behavior flag with the expected state of icon bit 8. The last three rows
    // are flags outside the group, two of them direct neighbours of it at 0x40 and 0x800.
    const Case cases[] = {
        {0x80, 8}, {0x100, 8}, {0x200, 8}, {0x400, 8}, {0x1, 0}, {0x40, 0}, {0x800, 0},
    };
    for (const Case& c : cases) {
        QzBehavior* b = nullptr;
        VNode* node = MakeContainer("io", &b);
        auto* container = ContainerOf(node);
        container->SetRect(0, 0, 120, 60);
        b->SetFlags(b->GetFlags() | c.flag);
        // The flags were changed on the engine behavior directly, so the container is told to
        // bring its icons into line.
        container->UpdateFlagIcons();
        EXPECT_EQ(container->GetFlagIconBits() & 8u, c.bits) << std::hex << c.flag;
        // An icon's child id is 0x50 plus the position of its bit: 8 is bit 3, so the child is
        // 0x53. The child must exist exactly when the bit is set.
        EXPECT_EQ(container->FindChildById(0x53) != nullptr, c.bits != 0) << std::hex << c.flag;
        node->Release();
    }
}

TEST(VBehaviorContainer, StatusIconsFollowTheFlagsInARow) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("icons", &b);
    auto* c = ContainerOf(node);
    c->SetRect(0, 0, 120, 60);
    b->SetFlags(b->GetFlags() | 0x20000);
    // SetBreakpoint returns 1 when it sets a breakpoint and 0 when there already was one.
    EXPECT_EQ(c->SetBreakpoint(), 1);
    EXPECT_EQ(c->SetBreakpoint(), 0);
    // Flag 0x20000 gives icon bit 2 and the breakpoint gives 32, which are bits 1 and 5. Their
    // children are thus 0x51 and 0x55.
    EXPECT_EQ(c->GetFlagIconBits(), 2u | 32u);
    VNode* b1 = c->FindChildById(0x51);
    VNode* b5 = c->FindChildById(0x55);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b5, nullptr);
    EXPECT_EQ(static_cast<VBitmapShape*>(b1->GetObject())->GetIcon(), 46);
    EXPECT_EQ(static_cast<VBitmapShape*>(b5->GetObject())->GetIcon(), 58);
    EXPECT_TRUE(b1->GetPosition() == VPointF(3, 49));
    // Icons are placed 11 apart from x = 3, so the second stands at 14. Places go by icons
    // present, not by bit number, or bit 5 would be further right.
    EXPECT_TRUE(b5->GetPosition() == VPointF(14, 49));
    {
        // Zoomed, an icon is drawn from a bitmap whose ground is UI colour 1,
        // the box's own fill.
        app.WithStatusBar();
        app.host.mainFrame = &app.top;
        Canvas canvas(40, 40);
        // The canvas is cleared to a colour other than the icon's ground, so that painted ground
        // can be told from untouched canvas.
        canvas.Clear(0x00FF00);
        b5->GetObject()->Draw(&canvas.dc, VPointF(0, 0), VPointF(0, 0), 2.0f);
        int ground = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) ground += canvas.At(x, y) == GetUIColor(1) ? 1 : 0;
        EXPECT_GT(ground, 0);
        // More pixels were changed than have the ground colour, so the picture itself was painted
        // too and not just a filled square.
        EXPECT_GT(canvas.CountNot(0x00FF00), ground);
    }
    b->SetFlags(b->GetFlags() & ~0x20000u);
    c->UpdateFlagIcons();
    EXPECT_EQ(c->FindChildById(0x51), nullptr);
    ASSERT_NE(c->FindChildById(0x55), nullptr);
    // Removing the first icon doesn't close the gap: the breakpoint icon keeps x = 14 and isn't
    // moved back to 3.
    EXPECT_TRUE(c->FindChildById(0x55)->GetPosition() == VPointF(14, 49));
    // Sub-behaviors contribute the first two bits.
    QzBehavior* inner = CreateQzBehavior("inner");
    inner->SetFlags(inner->GetFlags() | 0x10000);
    b->UseGraph();
    ASSERT_EQ(b->AddSubBehavior(inner), 0);
    // The behavior's own 0x20000 was cleared above, so bit 1 can only come from the inner
    // behavior's 0x10000. The second one then adds bit 2, giving 3.
    EXPECT_EQ(c->ComputeFlagBits(b) & 3, 1);
    QzBehavior* second = CreateQzBehavior("second");
    second->SetFlags(second->GetFlags() | 0x20000);
    ASSERT_EQ(b->AddSubBehavior(second), 0);
    EXPECT_EQ(c->ComputeFlagBits(b) & 3, 3);
    node->Release();
}

TEST(VBehaviorContainer, PriorityLabelStandsBelowTheBoxWhenAskedFor) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("prioritized", &b);
    auto* c = ContainerOf(node);
    c->SetRect(0, 0, 100, 60);
    node->SetPosition(VPointF(100, 40));
    Canvas canvas(300, 150);
    node->Draw(&canvas.dc, VPointF(0, 0), 1.0f);
    // Nothing is painted with the setting off, so whatever shows up after the next draw belongs to
    // the label.
    EXPECT_EQ(canvas.CountNot(0xFFFFFF), 0);
    theSchematicSettings.showPriorities = 1;
    node->Draw(&canvas.dc, VPointF(0, 0), 1.0f);
    // The setting is global. It is put back right after the draw, before any check, so it doesn't
    // carry over into other tests.
    theSchematicSettings.showPriorities = 0;
    VNode* label = c->GetPriorityNode();
    EXPECT_STREQ(static_cast<VText*>(label->GetObject())->GetText(), "priority = 0");
    EXPECT_TRUE(label->GetPosition() == VPointF(100, 80));
    EXPECT_GT(canvas.CountNot(0xFFFFFF, 100, 80, 260, 100), 0);
    EXPECT_EQ(canvas.CountNot(0xFFFFFF, 0, 0, 300, 80), 0);
    node->Release();
}

// DrawLive changes some state for the length of the draw, the filling of the main box among it,
// and has to restore it. Both the pixels and the state left behind are checked.
TEST(VBehaviorContainer, DrawLiveOnAMinimizedBoxPaintsOnlyTheMainOutline) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("live", &b);
    auto* c = ContainerOf(node);
    auto* mainNode = new VNode;
    auto* main = new VRectangle(VLID_MAINBOX);
    mainNode->SetObject(main);
    main->SetSize(60, 40);
    main->SetColor(0x000000);
    main->SetBackColor(0x00FF00);
    main->SetFilled(1);
    c->AddChild(mainNode);
    VNode* box = c->AddLocalParameter(20, 60, nullptr, VPL_MODE_VALUE, 0);
    LocalOf(box)->UpdateShape(0, 1, 0);
    // Minimize works as a toggle even with the same argument: this call closes the container and
    // the identical one further down opens it again.
    c->Minimize(1);
    Canvas canvas(120, 120);
    c->DrawLive(&canvas.dc, VPointF(0, 0), VPointF(10, 10), 1.0f);
    // The offset (10, 10) puts the 60 by 40 main box at x 10 to 69 and y 10 to 49, so this is its
    // top left outline pixel.
    EXPECT_EQ(canvas.At(10, 10), 0u);
    EXPECT_EQ(canvas.At(30, 30), 0xFFFFFFu);  // the filling was off
    EXPECT_EQ(main->IsFilled(), 1);           // and is back
    // The value box would start at y = 60 + 10 = 70. Nothing below the outline may be painted
    // while the container is minimized.
    EXPECT_EQ(canvas.CountNot(0xFFFFFF, 0, 51, 120, 120), 0);
    // Two full rows of 60 pixels and two columns of 38, since the corners already belong to the
    // rows: 196 in all.
    EXPECT_EQ(canvas.CountNot(0xFFFFFF), 2 * 60 + 2 * 38);
    // Open, the value box is drawn too, showing only its value.
    c->Minimize(1);
    canvas.Clear(0xFFFFFF);
    c->DrawLive(&canvas.dc, VPointF(0, 0), VPointF(10, 10), 1.0f);
    EXPECT_GT(canvas.CountNot(0xFFFFFF, 0, 70, 120, 90), 0);
    // The value-only display belongs to the live draw and must not stay set on the box.
    EXPECT_EQ(LocalOf(box)->GetDisplayFlags() & VPL_VALUE_ONLY, 0u);
    node->Release();
}

TEST(VParamLocal, DisplayModesBuildTheirPartsAndSizes) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("modes", &b);
    auto* c = ContainerOf(node);
    VNode* boxNode = c->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0);
    VParamLocal* box = LocalOf(boxNode);
    // The mode word may carry more bits than one mode. GetDisplayMode reduces it to a single mode,
    // here the closed one.
    box->SetDisplayMode(0x1400);
    EXPECT_EQ(box->GetDisplayMode(), VPL_MODE_CLOSED);
    // SetDisplayMode only records the mode. The parts and the rectangle are read after
    // UpdateShape, whose first argument is the shape variant.
    box->UpdateShape(0, 1, 0);
    EXPECT_TRUE(box->GetRect() == VRectF(4, 0, 16, 20));
    EXPECT_TRUE(box->FindChildById(VLID_LOCAL_RECT)->GetObject()->GetRect() == VRectF(4, 0, 16, 5));
    // The closed shape has a mark but no icon; the value mode further down does get one.
    EXPECT_EQ(box->FindChildById(VLID_LOCAL_ICON), nullptr);
    box->SetDisplayMode(VPL_MODE_NARROW);
    box->UpdateShape(0, 1, 0);
    EXPECT_TRUE(box->GetRect() == VRectF(8, 0, 12, 10));
    // The second variant keeps the narrow mark in the lower half.
    box->UpdateShape(1, 1, 0);
    EXPECT_TRUE(box->GetRect() == VRectF(8, 10, 12, 20));
    box->SetDisplayMode(0x3000);
    EXPECT_EQ(box->GetDisplayMode(), VPL_MODE_VALUE);
    box->UpdateShape(0, 1, 0);
    VNode* icon = box->FindChildById(VLID_LOCAL_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->GetPosition() == VPointF(5.5f, 3.5f));
    VNode* value = box->FindChildById(VLID_LOCAL_VALUE);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(static_cast<VText*>(value->GetObject())->GetText(), "0");
    // "0" measures 17 wide without a context: one unit, plus the icon cell.
    EXPECT_TRUE(box->GetRect() == VRectF(0, 0, 40, 20));
    // The value text starts right after the 20 wide icon cell.
    EXPECT_TRUE(value->GetPosition() == VPointF(20, 0));
    node->Release();
}

TEST(VParamLocal, ModeChoiceVariantsHighlightAndRebuilds) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("variants", &b);
    VParamLocal* box = LocalOf(ContainerOf(node)->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0));
    // Of several modes given, the closed one wins over the name.
    box->SetDisplayMode(VPL_MODE_NAME | VPL_MODE_CLOSED);
    EXPECT_EQ(box->GetDisplayMode(), VPL_MODE_CLOSED);
    // The second variant keeps its mark at the bottom and stretches the box up.
    box->SetHighlight(true);
    box->UpdateShape(1, 1, 0);
    EXPECT_EQ(box->GetShapeVariant(), 1);
    EXPECT_TRUE(box->GetRect() == VRectF(4, 0, 16, 20));
    VObject* mark = box->FindChildById(VLID_LOCAL_RECT)->GetObject();
    // The mark is 5 high and moves from the top, 0 to 5, to the bottom, 15 to 20, while the box
    // keeps its full height.
    EXPECT_TRUE(mark->GetRect() == VRectF(4, 15, 16, 20));
    EXPECT_TRUE(mark->IsHighlighted());
    box->SetHighlight(false);
    // A change of variant rebuilds the parts even when the mode stays.
    box->UpdateShape(0, 1, 0);
    EXPECT_TRUE(box->FindChildById(VLID_LOCAL_RECT)->GetObject()->GetRect() == VRectF(4, 0, 16, 5));
    // Name and value: the name has no background, the value has one.
    box->SetDisplayMode(VPL_MODE_NAMEVALUE);
    box->UpdateShape(0, 1, 0);
    auto* name = static_cast<VText*>(box->FindChildById(VLID_LOCAL_NAME)->GetObject());
    auto* value = static_cast<VText*>(box->FindChildById(VLID_LOCAL_VALUE)->GetObject());
    // Each setter is given the same value that it is expected to return, so a passing check leaves
    // the fill as it was built.
    EXPECT_EQ(name->SetFillBackground(0), 0);
    EXPECT_EQ(value->SetFillBackground(1), 1);
    EXPECT_EQ(name->GetBackColor(), GetUIColor(1));
    EXPECT_EQ(value->GetBackColor(), GetUIColor(2));
    node->Release();
}

// A shortcut whose parameter is gone gets no box, yet uses up its saved
// place, so the shortcuts after it keep theirs; the loss is reported.
TEST(VBehaviorContainer, AShortcutWhoseSourceIsGoneUsesUpItsPlace) {
    App app;
    app.WithStatusBar();
    QzBehavior* sb = nullptr;
    VNode* sourceNode = MakeContainer("source", &sb);
    QzParameterLocal* gone = sb->CreateLocalParameter("gone", QZPARAM_INTEGER);
    QzParameterLocal* kept = sb->CreateLocalParameter("kept", QZPARAM_INTEGER);
    QzBehavior* gb = nullptr;
    VNode* graphNode = MakeContainer("graph", &gb);
    auto* graph = ContainerOf(graphNode);
    // This only lists the ids. The boxes are created later by UpdateLocalBoxes, which is where a
    // missing source comes to light.
    graph->AddShortcutId(gone->GetID());
    graph->AddShortcutId(kept->GetID());
    CUIKList saved;
    for (int k : {1, 5}) {
        auto* r = new PinPosition;
        r->column = k;
        r->row = k;
        saved.AddTail(r);
    }
    graph->SetPositionList(&saved, 1);
    // RemoveLocalParameter detaches the parameter at index 0 and hands it back, and
    // QzDestroyObject then ends it. The graph still lists its id, which no longer leads to an
    // object.
    QzDestroyObject(sb->RemoveLocalParameter(0));
    graph->UpdateLocalBoxes(1);
    // The lost shortcut keeps its index with a null box, so callers must expect gaps when they
    // walk the shortcut boxes.
    EXPECT_EQ(graph->GetShortcutBoxAt(0), nullptr);
    ASSERT_NE(graph->GetShortcutBoxAt(1), nullptr);
    // The second shortcut uses the second cell, (5, 5) * 20 = (100, 100). Had the lost one not
    // used up its place, it would have landed at (20, 20).
    EXPECT_TRUE(graph->GetShortcutBoxAt(1)->GetPosition() == VPointF(100, 100));
    EXPECT_NE(app.Lines().find("\nWarning: in behavior graph\nFail to create 1 shortcuts\n(Resave to make this "
                               "warning disappear)"),
              std::string::npos)
        << app.Lines();
    graphNode->Release();
    sourceNode->Release();
}

// In a script, a box is never placed over the script's left part nor
// above its top.
TEST(VBehaviorContainer, AScriptsBoxesStayRightOfItsLeftPartAndBelowItsTop) {
    App app;
    auto* node = new VNode;
    auto* script = new VScript(9);
    node->SetObject(script);
    QzBehavior* b = CreateQzBehavior("script");
    b->UseGraph();
    script->SetQzObject(b);
    b->CreateLocalParameter("l", QZPARAM_INTEGER);
    CUIKList saved;
    auto* r = new PinPosition;
    r->column = 1;
    r->row = -3;
    saved.AddTail(r);
    script->SetPositionList(&saved, 0);
    script->UpdateLocalBoxes(0);
    VNode* box = script->GetLocalParameterBoxAt(0);
    ASSERT_NE(box, nullptr);
    // Cell (1, -3) would be (20, -60). Both coordinates are raised to the script's limits, x to
    // 180 and y to 0.
    EXPECT_TRUE(box->GetPosition() == VPointF(180, 0)) << box->GetPosition().x << " " << box->GetPosition().y;
    node->Release();
}

// Saved places count from the main box's corner, not from the container's
// origin: a box moved with its graph keeps its recorded cell.
TEST(VBehaviorContainer, BoxPlacesAreRecordedFromTheMainBoxCorner) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("placed", &b);
    auto* c = ContainerOf(node);
    auto* mainNode = new VNode;
    auto* mainBox = new VRectangle(VLID_MAINBOX);
    mainNode->SetObject(mainBox);
    // The corner is at (30, 50), away from the origin, so that places measured from the container
    // would give a different cell.
    mainBox->SetRect(VRectF(30, 50, 130, 90));
    c->AddChild(mainNode);
    VNode* box = c->AddLocalParameter(95, 10, nullptr, VPL_MODE_NAME, 1);
    ASSERT_NE(box, nullptr);
    CUIKList positions;
    c->GetPositionList(&positions, 0);
    ASSERT_EQ(positions.GetCount(), 1);
    auto* record = static_cast<PinPosition*>(positions.GetAt(0));
    EXPECT_EQ(record->column, 3);  // (95 - 30) / 20
    EXPECT_EQ(record->row, -2);    // (10 - 50) / 20
    node->Release();
}

// A binding whose source element cannot be found still gives the box the
// parameter it stands for.
TEST(VBehaviorContainer, AShortcutReboundWithoutSourceElementKeepsItsParameter) {
    App app;
    // The map is set up but sourceNode is deliberately not entered, so looking up the source
    // behavior finds no node.
    InitQzNodeMap();
    QzBehavior* sb = nullptr;
    VNode* sourceNode = MakeContainer("unmapped", &sb);
    QzParameterLocal* p = sb->CreateLocalParameter("far", QZPARAM_INTEGER);
    QzBehavior* gb = nullptr;
    VNode* graphNode = MakeContainer("graph", &gb);
    auto* graph = ContainerOf(graphNode);
    VNode* s0 = graph->AddShortcut(40, 20, p, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(s0, nullptr);
    graph->SetShortcutBindingCount(1);
    graph->SetShortcutBinding(0, sb->GetID(), p->GetID(), VT_PARAMLOCAL);
    graph->PostLoadShortcuts(nullptr);
    // Only the link to the node is missing. The engine id is kept, so the box still knows which
    // parameter it shows.
    EXPECT_EQ(LocalOf(s0)->GetSourceNode(), nullptr);
    EXPECT_EQ(LocalOf(s0)->GetSourceQzID(), p->GetID());
    graphNode->Release();
    sourceNode->Release();
    ClearQzNodeMap();
}
