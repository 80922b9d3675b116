// Composites and the other leaf shapes: picking parts, their order, fitting,
// scripts' vertical hit spans, triangles, circles and bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKObject.h"

using vtest::App;
using vtest::Canvas;
using vtest::ContainerOf;
using vtest::MakeContainer;

namespace {

VNode* Part(VComposite* owner, const VRectF& r, VPointF at = VPointF(), int localId = 0) {
    auto* n = new VNode;
    auto* e = new VRectangle(localId);
    n->SetObject(e);
    e->SetRect(r);
    n->SetPosition(at);
    EXPECT_EQ(owner->AddChild(n), 0);
    return n;
}

}  // namespace

// Bringing a composite's node to the front also brings its active part to
// the front of the other parts, unless that part cannot be picked.
TEST(VComposite, BringingToTheFrontRaisesThePickableActivePart) {
    App app;
    auto* parent = new VNode;
    auto* holder = new VNode;
    auto* box = new VComposite;
    holder->SetObject(box);
    ASSERT_EQ(parent->AddChild(holder), 0);
    VNode* first = Part(box, VRectF(0, 0, 50, 50));
    VNode* middle = Part(box, VRectF(10, 10, 40, 40));
    VNode* last = Part(box, VRectF(20, 20, 30, 30));
    box->SetActiveChild(middle);
    EXPECT_EQ(holder->BringToFront(), 1);
    ASSERT_EQ(box->GetChildCount(), 3);
    EXPECT_EQ(box->GetChild(0), first);
    EXPECT_EQ(box->GetChild(1), last);
    EXPECT_EQ(box->GetChild(2), middle);
    // An active part that cannot be picked keeps its place.
    box->SetActiveChild(last);
    last->SetPickable(false);
    EXPECT_EQ(holder->BringToFront(), 1);
    EXPECT_EQ(box->GetChild(1), last);
    EXPECT_EQ(box->GetChild(2), middle);
    parent->RemoveChild(holder);
    holder->Release();
    parent->Release();
}

TEST(VComposite, PicksTheTopmostPartAndRecursesIntoComposites) {
    App app;
    auto* holder = new VNode;
    auto* box = new VComposite;
    holder->SetObject(box);
    VNode* low = Part(box, VRectF(0, 0, 50, 50));
    VNode* high = Part(box, VRectF(20, 20, 60, 60));
    EXPECT_EQ(box->AddChild(high), -1009);
    EXPECT_EQ(box->GetChildCount(), 2);
    EXPECT_EQ(box->PickChild(VPointF(30, 30)), high);
    EXPECT_EQ(box->GetActiveChildObject(), high->GetObject());
    EXPECT_EQ(box->BringChildToFront(low), 1);  // the first entry stays
    EXPECT_EQ(box->GetChild(0), low);
    EXPECT_EQ(box->PickChild(VPointF(5, 5)), low);
    EXPECT_EQ(box->PickChild(VPointF(90, 90)), nullptr);
    EXPECT_EQ(box->GetActiveChildObject(), nullptr);

    // A part that is itself a composite is picked into.
    auto* innerNode = new VNode;
    auto* inner = new VComposite;
    innerNode->SetObject(inner);
    inner->SetRect(VRectF(0, 0, 20, 20));
    innerNode->SetPosition(VPointF(100, 0));
    box->AddChild(innerNode);
    VNode* deep = Part(inner, VRectF(0, 0, 10, 10), VPointF(5, 5));
    EXPECT_EQ(box->PickChild(VPointF(110, 10)), innerNode);
    EXPECT_EQ(inner->GetActiveChild(), deep);

    box->FitToChildren();
    EXPECT_TRUE(box->GetRect() == VRectF(0, 0, 120, 60));
    EXPECT_EQ(box->RemoveChild(low, true), 0);
    // A node that is not a child is refused (the removed one is gone: a part
    // of the inner composite), and so is a null one.
    EXPECT_EQ(box->RemoveChild(deep, true), -1006);
    EXPECT_EQ(box->RemoveChild(nullptr, true), -1001);
    EXPECT_TRUE(box->GetRect() == VRectF(20, 0, 120, 60));
    EXPECT_EQ(box->FindChildById(0), high);
    EXPECT_EQ(box->FindChildById(99), nullptr);
    // The part under the mouse removed: nothing is under it any more.
    EXPECT_EQ(box->PickChild(VPointF(30, 30)), high);
    EXPECT_EQ(box->RemoveChild(high, false), 0);
    EXPECT_EQ(box->GetActiveChild(), nullptr);
    EXPECT_EQ(box->GetActiveChildObject(), nullptr);
    holder->Release();
}

TEST(VComposite, FindsPartsByIdAsTheListStandsAfterADraw) {
    App app;
    auto* holder = new VNode;
    auto* box = new VComposite;
    holder->SetObject(box);
    auto part = [&](int localId) { return Part(box, VRectF(0, 0, 5, 5), VPointF(), localId); };
    VNode* first = part(7);
    VNode* second = part(8);
    Canvas c(20, 20);
    // A drawing keeps the parts side by side; look-ups read them while the
    // list stands.
    box->Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_EQ(box->FindChildById(8), second);
    EXPECT_EQ(box->FindChildById(7), first);
    // A part detached, its node still alive, is no longer found.
    EXPECT_EQ(box->DetachChild(second), 1);
    EXPECT_EQ(box->FindChildById(8), nullptr);
    box->Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    // A part's local id changed in place is found by the new one only.
    first->GetObject()->SetLocalId(9);
    EXPECT_EQ(box->FindChildById(7), nullptr);
    EXPECT_EQ(box->FindChildById(9), first);
    // A part added after the drawing is found.
    VNode* third = part(10);
    EXPECT_EQ(box->FindChildById(10), third);
    // Two parts trading their ids after a look-up are each found by the new
    // one, the kept list standing.
    box->Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_EQ(box->FindChildById(9), first);
    first->GetObject()->SetLocalId(10);
    third->GetObject()->SetLocalId(9);
    EXPECT_EQ(box->FindChildById(9), third);
    EXPECT_EQ(box->FindChildById(10), first);
    // A part taken out by its place, the first one too, its node still alive.
    ASSERT_EQ(box->GetChild(0), first);
    EXPECT_EQ(box->RemoveChildAt(0), 1);
    EXPECT_EQ(box->GetChildCount(), 1);
    EXPECT_EQ(box->GetChild(0), third);
    EXPECT_EQ(box->FindChildById(10), nullptr);
    EXPECT_EQ(box->RemoveChildAt(1), 0);
    first->Release();
    second->Release();
    holder->Release();
}

// The kept parts outlive changes of geometry elsewhere, so a change of what
// the parts' ids name must reach them on its own: a part's node gone, its
// element replaced or taken away and given again, and a node moved to
// another id.
TEST(VComposite, KeptPartsFollowNodesGoneAndElementsReplaced) {
    App app;
    auto* holder = new VNode;
    auto* box = new VComposite;
    holder->SetObject(box);
    auto part = [&](int localId) { return Part(box, VRectF(0, 0, 5, 5), VPointF(), localId); };
    VNode* a = part(1);
    VNode* b = part(2);
    VNode* c = part(3);
    Canvas canvas(20, 20);
    auto keep = [&] {
        box->Draw(&canvas.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
        EXPECT_EQ(box->GetChild(0), a);
    };
    keep();
    // Elsewhere a node moves: the kept parts stand and name the same nodes.
    auto* other = new VNode;
    other->SetObject(new VRectangle(50));
    other->SetPosition(VPointF(3, 3));
    EXPECT_EQ(box->GetChild(1), b);
    EXPECT_EQ(box->FindChildById(3), c);

    // A part's element replaced: the new one is found and drawn.
    auto* wide = new VRectangle(4);
    b->SetObject(wide);
    EXPECT_EQ(box->GetChild(1), b);
    EXPECT_EQ(box->GetChild(1)->GetObject(), wide);
    EXPECT_EQ(box->FindChildById(2), nullptr);
    EXPECT_EQ(box->FindChildById(4), b);

    // A part's node gone while kept (released from elsewhere, the list
    // still holds its id): no part at its index, the others found.
    keep();
    c->Release();
    EXPECT_EQ(box->GetChild(2), nullptr);
    EXPECT_EQ(box->FindChildById(3), nullptr);
    EXPECT_EQ(box->FindChildById(4), b);

    // An element taken away, then a new one given: the part is missing, then
    // back.
    keep();
    a->SetObject(nullptr);
    EXPECT_EQ(box->GetChild(0), nullptr);
    a->SetObject(new VRectangle(5));
    EXPECT_EQ(box->GetChild(0), a);
    EXPECT_EQ(box->FindChildById(5), a);

    // A node moved to another id: the part (by the id the list holds) names
    // nothing; the node is named by its new id only.
    keep();
    auto* spare = new VNode;
    const int moved = spare->GetID();
    spare->Release();
    ASSERT_EQ(TheObjectManager.ChangeGraphNodeID(b, moved), 1);
    EXPECT_EQ(GetSchematicNode(moved), b);
    EXPECT_EQ(box->GetChild(1), nullptr);
    EXPECT_EQ(box->FindChildById(4), nullptr);
    other->Release();
    holder->Release();
}

TEST(VComposite, ColoursAndHighlightReachTheParts) {
    App app;
    VComposite box;
    VNode* part = Part(&box, VRectF(0, 0, 5, 5));
    box.SetColor(0x112233);
    box.SetBackColor(0x445566);
    EXPECT_EQ(part->GetObject()->GetColor(), 0x112233u);
    EXPECT_EQ(part->GetObject()->GetBackColor(), 0x445566u);
    EXPECT_EQ(box.SetHighlight(true), 0);
    EXPECT_EQ(part->GetObject()->IsHighlighted(), 1);
    EXPECT_EQ(box.SetHighlight(false), 1);
    EXPECT_EQ(part->GetObject()->GetColor(), 0x112233u);
}

TEST(VNode, ScriptsIntersectByTheirVerticalSpanAndHideTheirStarter) {
    App app;
    VNode* script = MakeContainer("script");
    auto* s = ContainerOf(script);
    s->SetType(VT_SCRIPT);
    s->SetRect(0, 100, 400, 200);
    struct Case {
        VRectF r;
        bool meets;
    };
    const Case cases[] = {
        {{-900, 150, -800, 160}, true},                             // far to the left, inside the span
        {{0, 50, 10, 100}, true},                                   // touching the top
        {{0, 0, 10, 300}, true},                                    // covering the span
        {{0, 201, 10, 300}, false},     {{0, 200, 10, 250}, true},  // touching the bottom
    };
    for (const Case& c : cases) EXPECT_EQ(script->Intersects(c.r), c.meets) << c.r.top;
    auto* starterNode = new VNode;
    auto* starter = new VStarter;
    EXPECT_EQ(starter->GetLocalId(), 0);
    starterNode->SetObject(starter);
    starter->Build();
    // Its one part is the arrow, which cannot be picked on its own.
    ASSERT_EQ(starter->GetChildCount(), 1);
    VNode* arrow = starter->GetChild(0);
    ASSERT_TRUE(arrow && arrow->GetObject());
    EXPECT_EQ(arrow->GetObject()->GetLocalId(), 0x102);
    EXPECT_EQ(arrow->IsPickable(), 0);
    const VRectF arrowRect = arrow->GetObject()->GetRect();
    EXPECT_EQ(std::vector<float>({arrowRect.left, arrowRect.top, arrowRect.right, arrowRect.bottom}),
              std::vector<float>({0.0f, 0.0f, 30.0f, 20.0f}));
    s->AddChild(starterNode);
    script->SetVisible(false, false, nullptr);
    EXPECT_EQ(starterNode->IsVisible(), 0);
    script->SetVisible(true, false, nullptr);
    EXPECT_EQ(starterNode->IsVisible(), 0);
    script->Release();
}

// Hiding a node with its children passes over the node excepted and over
// local parameter boxes, which their container shows and hides itself.
TEST(VNode, HidingWithChildrenPassesOverTheExceptedNodeAndLocalBoxes) {
    App app;
    auto* parent = new VNode;
    parent->SetObject(new VRectangle(1));
    auto child = [&](VObject* e) {
        auto* n = new VNode;
        n->SetObject(e);
        n->SetVisible(true, false, nullptr);
        parent->AddChild(n);
        return n;
    };
    VNode* plain = child(new VRectangle(2));
    VNode* excepted = child(new VRectangle(3));
    VNode* local = child(new VParamLocal(0x5000));
    parent->SetVisible(false, true, excepted);
    EXPECT_EQ(plain->IsVisible(), 0);
    EXPECT_NE(excepted->IsVisible(), 0);
    EXPECT_NE(local->IsVisible(), 0);
    parent->Release();
}

TEST(VTriangle, ScalesAboutItsCentroid) {
    App app;
    VTriangle t;
    t.SetPoints(VPointF(0, 0), VPointF(30, 0), VPointF(0, 30));
    EXPECT_TRUE(t.GetRect() == VRectF(0, 0, 30, 30));
    t.Scale(2, 2);
    EXPECT_TRUE(t.GetPoint(0) == VPointF(-10, -10));
    EXPECT_TRUE(t.GetRect() == VRectF(-10, -10, 50, 50));
    t.SetColor(0);
    Canvas c(80, 80);
    t.Draw(&c.dc, VPointF(-20, -20), VPointF(0, 0), 1.0f);
    EXPECT_EQ(c.At(10, 10), 0u);
    EXPECT_EQ(c.At(30, 10), 0u);
    EXPECT_EQ(c.At(20, 20), 0xFFFFFFu);  // an outline only
}

TEST(VCircle, DrawsTheOutlineOfItsRectangle) {
    App app;
    VCircle circle;
    circle.SetDiameter(20);
    EXPECT_TRUE(circle.GetRect() == VRectF(-10, -10, 10, 10));
    circle.Scale(2, 1);
    EXPECT_TRUE(circle.GetRect() == VRectF(-20, -10, 20, 10));
    circle.SetColor(0);
    Canvas c(60, 40);
    circle.Draw(&c.dc, VPointF(0, 0), VPointF(30, 20), 1.0f);
    EXPECT_EQ(c.At(30, 20), 0xFFFFFFu);
    EXPECT_GT(c.CountNot(0xFFFFFF, 9, 10, 12, 30), 0);
    EXPECT_EQ(c.CountNot(0xFFFFFF, 0, 0, 8, 40), 0);
}

TEST(VBitmapShape, OwnedBitmapsCopyOrStretchAndIconsCentreInTheirCell) {
    App app;
    Canvas c(100, 100);
    auto* bitmap = new CBitmap;
    ASSERT_TRUE(bitmap->CreateCompatibleBitmap(&c.dc, 10, 8));
    {
        CDC mem;
        mem.CreateCompatibleDC(&c.dc);
        CBitmap* old = mem.SelectObject(bitmap);
        mem.FillSolidRect(0, 0, 10, 8, 0x0000FF);
        mem.SelectObject(old);
    }
    VBitmapShape shape;
    shape.SetBitmap(bitmap);
    EXPECT_TRUE(shape.GetRect() == VRectF(0, 0, 10, 8));
    EXPECT_EQ(shape.GetBitmapWidth(), 10);
    shape.Draw(&c.dc, VPointF(0, 0), VPointF(5, 5), 1.0f);
    EXPECT_EQ(c.CountNot(0xFFFFFF), 80);
    EXPECT_EQ(c.At(5, 5), 0x0000FFu);
    c.Clear(0xFFFFFF);
    shape.Draw(&c.dc, VPointF(0, 0), VPointF(5, 5), 2.0f);
    EXPECT_EQ(c.CountNot(0xFFFFFF), 320);
    // At zoom 1 a larger rectangle takes the bitmap in its own size, unless
    // the shape always stretches.
    shape.SetRect(VRectF(0, 0, 20, 16));
    for (int always : {0, 1}) {
        shape.SetAlwaysStretch(always);
        c.Clear(0xFFFFFF);
        shape.Draw(&c.dc, VPointF(0, 0), VPointF(5, 5), 1.0f);
        EXPECT_EQ(c.CountNot(0xFFFFFF), always ? 320 : 80) << always;
    }
    shape.SetAlwaysStretch(0);
    shape.SetRect(VRectF(5, 5, 15, 15));
    shape.Scale(2, 2);
    EXPECT_TRUE(shape.GetRect() == VRectF(5, 5, 20, 20));

    // An icon of the small list, centred across and 2 pixels below centre.
    shape.SetIcon(VICON_BREAKPOINT);
    EXPECT_EQ(shape.GetBitmap(), nullptr);
    shape.SetRect(VRectF(0, 0, 21, 21));
    c.Clear(0x00FF00);
    shape.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_GT(c.CountNot(0x00FF00, 5, 7, 16, 18), 0);
    EXPECT_EQ(c.CountNot(0x00FF00, 0, 0, 21, 7), 0);
    // Wider than the icon but lower: centred across all the same.
    shape.SetRect(VRectF(0, 0, 31, 5));
    c.Clear(0x00FF00);
    shape.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 1.0f);
    EXPECT_GT(c.CountNot(0x00FF00, 10, 0, 21, 10), 0);
    EXPECT_EQ(c.CountNot(0x00FF00, 0, 0, 10, 12), 0);
    shape.SetRect(VRectF(0, 0, 21, 21));
    // At another zoom it is drawn from a bitmap extracted through the main
    // frame; without one the icon stays undrawn.
    c.Clear(0x00FF00);
    shape.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 2.0f);
    EXPECT_EQ(c.CountNot(0x00FF00), 0);
    app.WithStatusBar();
    app.host.mainFrame = &app.top;
    shape.Draw(&c.dc, VPointF(0, 0), VPointF(0, 0), 2.0f);
    EXPECT_GT(c.CountNot(0x00FF00), 0);
    EXPECT_EQ(shape.GetBitmapWidth(), 11);
    // Zoomed, it stands 2 units below centre too: from (5, 7), twice.
    EXPECT_EQ(c.CountNot(0x00FF00, 0, 0, 100, 14), 0);
    EXPECT_GT(c.CountNot(0x00FF00, 10, 14, 32, 36), 0);
}
