// The graph manager: the factory and its local ids, the view records, zoom
// and scroll with the origin's lower limit, conversions, the front-to-back
// walk that stops under a covering box and the pass's lines, picking and
// containment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VShapes.h"
#include "schematic/model/VScript.h"
#include "uikit/UIKEditor.h"

using namespace vtest;

namespace {

class TestView : public VGraphWindow {
public:
    TestView(int w, int h) : w_(w), h_(h) {}
    RECT GetClientRect() override { return RECT{0, 0, w_, h_}; }
    void SetRootNode(VNode* node) override { picked = node; }
    VNode* picked = nullptr;

private:
    int w_, h_;
};

struct Manager {
    Manager() : view(400, 300) {
        m = new VManager;
        m->ClearAll(1, 0);
        EXPECT_EQ(m->AddGraph(&view), 0);
    }
    ~Manager() {
        m->RemoveGraph(&view);
        m->ClearAll(1, 0);
        m->Release();
    }
    VManager* m;
    TestView view;
};

// An element that counts its drawings.
class Counted : public VRectangle {
public:
    explicit Counted(int* counter) : VRectangle(0), counter_(counter) {}
    int Draw(CDC* dc, const VPointF& o, const VPointF& p, float z) override {
        ++*counter_;
        return VRectangle::Draw(dc, o, p, z);
    }

private:
    int* counter_;
};

}  // namespace

TEST(VManagerFactory, LocalIdsAndLists) {
    App app;
    Manager g;
    EXPECT_EQ(g.m->CreateObject(258), nullptr);
    // A view the manager does not draw makes nothing.
    TestView stranger(10, 10);
    EXPECT_EQ(g.m->CreateObjectInGraph(VT_RECTANGLE, &stranger), nullptr);
    EXPECT_EQ(g.m->CreateObjectInGraph(258, &g.view), nullptr);
    EXPECT_EQ(VElementFactory::NextLocalId(), 1);  // no id used
    VNode* a = g.m->CreateObject(VT_RECTANGLE);
    VNode* b = g.m->CreateObject(VT_TEXT);
    VNode* l = g.m->CreateObject(VT_LINK);
    ASSERT_TRUE(a && b && l);
    EXPECT_EQ(a->GetObject()->GetLocalId(), 1);
    EXPECT_EQ(b->GetObject()->GetLocalId(), 2);
    // A made element snaps to the manager's grid.
    const int snapping = g.m->GetGrid()->IsSnapping();
    g.m->GetGrid()->SetSnapping(1);
    const VPointF offGrid(13.3f, 7.7f);
    ASSERT_NE(g.m->GetGrid()->SnapToNode(offGrid), offGrid);
    EXPECT_EQ(a->SetPosition(offGrid), g.m->GetGrid()->SnapToNode(offGrid));
    g.m->GetGrid()->SetSnapping(snapping);
    EXPECT_EQ(g.m->GetLinkList(0)->GetCount(), 1);
    EXPECT_EQ(g.m->GetElementList(0)->GetCount(), 2);
    EXPECT_FALSE(g.m->GetElementList(0)->Contains(l));
    EXPECT_EQ(g.m->FindObjectByID(l->GetID()), l);
    // A plane's links lose their drawn marks at once.
    static_cast<VLink*>(l->GetObject())->SetDrawnMark(true);
    g.m->ClearLinkDrawMarks(0);
    EXPECT_FALSE(static_cast<VLink*>(l->GetObject())->HasDrawnMark());
    b->GetObject()->SetName("Start");
    l->GetObject()->SetName("Start");
    EXPECT_EQ(g.m->FindObjectByName("Start"), b);
    EXPECT_EQ(g.m->FindObjectByName("start"), nullptr);
    // A part is found by its own name when its composite does not match.
    VNode* note = g.m->CreateObject(VT_COMMENT);
    auto* part = new VNode;
    part->SetObject(new VText(0));
    part->GetObject()->SetName("Inner");
    static_cast<VComposite*>(note->GetObject())->AddChild(part);
    EXPECT_EQ(g.m->FindObjectByName("Inner"), part);
    VNode* io = g.m->CreateObject(VT_BEHAVIOROUTPUT);
    EXPECT_EQ(io->GetObject()->GetType(), VT_BEHAVIOROUTPUT);
    // A node that is not registered is not released, the highlight goes.
    auto* loose = new VNode;
    loose->SetObject(new VRectangle(0));
    g.m->SetHighlightedNode(loose);
    EXPECT_EQ(g.m->DeleteObject(loose), -1006);
    EXPECT_EQ(g.m->GetHighlightedNode(), nullptr);
    loose->Release();
    g.m->ClearAll(1, 0);
    EXPECT_EQ(VElementFactory::NextLocalId(), 1);
}

TEST(VManagerViews, RegistrationAndPlanes) {
    App app;
    Manager g;
    TestView other(10, 10);
    EXPECT_EQ(g.m->AddGraph(&g.view), -1008);
    EXPECT_EQ(g.m->AddGraph(nullptr), -1001);
    EXPECT_EQ(g.m->RemoveGraph(&other), -1002);
    EXPECT_EQ(g.m->SetGraphPlane(1, &g.view), -1001);
    EXPECT_EQ(g.m->SetGraphPlane(0, &g.view), 0);
    EXPECT_EQ(g.m->drawObjectListInPlane(nullptr, nullptr, 3, &g.view, 0, 0), -1004);
}

TEST(VManagerCoordinates, ZoomScrollAndConversions) {
    App app;
    Manager g;
    VPointF fixed(100, 50);
    EXPECT_FLOAT_EQ(g.m->SetZoom(2.0f, &fixed, &g.view), 1.0f);
    EXPECT_EQ(g.m->GetOrigin(&g.view), VPointF(50, 25));
    POINT px = g.m->GraphToScreen(fixed, &g.view);
    EXPECT_EQ(px.x, 100);
    EXPECT_EQ(px.y, 50);
    EXPECT_EQ(g.m->ScreenToGraph(POINT{101, 50}, &g.view), VPointF(100.5f, 50));
    EXPECT_FLOAT_EQ(g.m->SetZoom(0.0f, nullptr, &g.view), -1.0f);
    EXPECT_FLOAT_EQ(g.m->GetZoom(&g.view), 2.0f);

    g.m->SetOrigin(VPointF(10, 0), &g.view);
    POINT moved = g.m->ScrollBy(VPointF(-30, 10), &g.view);
    EXPECT_EQ(g.m->GetOrigin(&g.view), VPointF(0, 10));
    EXPECT_EQ(moved.x, 20);
    EXPECT_EQ(moved.y, -20);
    // The lower limit holds on both axes.
    moved = g.m->ScrollBy(VPointF(0, -30), &g.view);
    EXPECT_EQ(g.m->GetOrigin(&g.view), VPointF(0, 0));
    EXPECT_EQ(moved.y, 20);
    EXPECT_EQ(g.m->SetOrigin(VPointF(-5, -7), &g.view), VPointF(0, 0));

    g.m->SetZoom(1.0f, &fixed, &g.view);
    g.m->SetOrigin(VPointF(0, 0), &g.view);
    POINT t = g.m->GraphToScreen(VPointF(-0.6f, 0.6f), &g.view);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    g.m->SetVisibleArea(VRectF(0.5f, 0, 10.9f, 5), &g.view);
    RECT r = g.m->GraphToScreenRect(&g.view);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 5);

    // Without a fixed point the view's centre keeps its place.
    g.m->SetOrigin(VPointF(0, 0), &g.view);
    EXPECT_FLOAT_EQ(g.m->SetZoom(2.0f, nullptr, &g.view), 1.0f);
    EXPECT_EQ(g.m->GetOrigin(&g.view), VPointF(100, 75));
}

// The scripts' column is never covered: a box over the whole view stops
// the walk only when the view's area leaves the column out.
TEST(VManagerDrawing, ACoveringBoxStopsTheWalk) {
    App app;
    Manager g;
    Canvas canvas(400, 300);
    int below = 0, above = 0;
    auto* low = new VNode;
    low->SetObject(new Counted(&below));
    low->GetObject()->SetRect(VRectF(200, 50, 260, 100));
    auto* high = new VNode;
    high->SetObject(new Counted(&above));
    ASSERT_EQ(g.m->AddObject(low), 0);
    ASSERT_EQ(g.m->AddObject(high), 0);
    CUIKList roots;
    roots.AddTail(low);
    roots.AddTail(high);
    struct Case {
        VRectF cover;
        int withoutColumn;
        int drawnBelow;
        int plane;
    };
    // Plane -1 draws every plane.
    const Case cases[] = {
        {VRectF(0, 0, 400, 300), 1, 0, 0},
        {VRectF(300, 0, 320, 20), 1, 1, 0},
        {VRectF(0, 0, 400, 300), 0, 1, 0},
        {VRectF(300, 0, 320, 20), 1, 1, -1},
    };
    for (const Case& c : cases) {
        high->GetObject()->SetRect(c.cover);
        ASSERT_EQ(g.m->GetVisibleRect(&g.view, c.withoutColumn), 0);
        below = above = 0;
        EXPECT_EQ(g.m->drawObjectListInPlane(&roots, &canvas.dc, c.plane, &g.view, 1, 1), 0);
        EXPECT_EQ(above, 1);
        EXPECT_EQ(below, c.drawnBelow) << c.cover.right << " " << c.withoutColumn;
    }
    low->Release();
    high->Release();
}

namespace {

// A behavior box whose main box is width by height, with a target
// parameter pin when asked.
VNode* CoverBox(float width, float height, bool target) {
    QzBehavior* engine = CreateQzBehavior("cover");
    engine->UseGraph();
    engine->AddInput("in");
    engine->AddOutput("out");
    if (target) {
        engine->SetFlags(engine->GetFlags() | QZBEHAVIOR_TARGETABLE);
        EXPECT_EQ(engine->UseTarget(1), 0);
    }
    auto* box = new VNode;
    auto* behavior = new VBehavior(1);
    box->SetObject(behavior);
    behavior->SetQzObject(engine);
    behavior->SetRect(0, 0, 100, 60);
    behavior->Update();
    behavior->Resize(width, height, true, false);
    EXPECT_EQ(behavior->HadTargetPin(), target);
    return box;
}

}  // namespace

// A box whose graph holds a single box draws that box's links: here the
// one from its own input to the inner box's input.
TEST(VManagerDrawing, AGraphOfOneBoxDrawsItsLinks) {
    App app;
    Manager g;
    VNode* owner = CoverBox(160, 100, false);
    owner->SetPosition(VPointF(200, 60));
    VNode* box = CoverBox(60, 40, false);
    owner->AddChild(box);
    box->SetPosition(VPointF(260, 90));
    ASSERT_EQ(g.m->AddObject(owner), 0);
    auto* linkNode = new VNode;
    auto* link = new VLink(20);
    linkNode->SetObject(link);
    auto* outer = static_cast<VBehavior*>(owner->GetObject());
    auto* inner = static_cast<VBehavior*>(box->GetObject());
    ASSERT_EQ(link->SetSourcePin(outer->GetInputIOPin(0), owner), 0);
    ASSERT_EQ(link->SetDestinationPin(inner->GetInputIOPin(0), box), 0);
    outer->AddLink(linkNode);
    inner->AddLink(linkNode);
    ASSERT_EQ(g.m->GetVisibleRect(&g.view, 0), 0);
    CUIKList roots;
    roots.AddTail(owner);
    Canvas canvas(420, 200);
    ASSERT_EQ(g.m->drawObjectListInPlane(&roots, &canvas.dc, 0, &g.view, 0, 1), 0);
    EXPECT_TRUE(zelktest::MatchesPicture(canvas.Picture(), vtest::Kept("graph-of-one-box-with-its-link")));
    linkNode->Release();
    owner->Release();
}

// A behavior box hides what lies under its main box only: its one-unit
// margin, where the pins stand, lets the elements below show, and so do the
// target pin's column and the scripts' column.
TEST(VManagerDrawing, ABehaviorCoversItsMainBoxNotItsMargin) {
    App app;
    Manager g;
    Canvas canvas(400, 300);
    int below = 0;
    auto* low = new VNode;
    low->SetObject(new Counted(&below));
    low->GetObject()->SetRect(VRectF(200, 50, 260, 100));
    ASSERT_EQ(g.m->AddObject(low), 0);
    VNode* plain = CoverBox(260, 300, false);
    VNode* targeted = CoverBox(290, 300, true);
    VNode* wide = CoverBox(420, 300, false);
    for (VNode* box : {plain, targeted, wide}) ASSERT_EQ(g.m->AddObject(box), 0);
    struct Case {
        VNode* box;
        VPointF at;
        int withoutColumn;
        int drawnBelow;
    };
    // Past the scripts' column the visible area is (140, 0) to (400, 300).
    const Case cases[] = {
        {plain, VPointF(140, 0), 1, 0},   {plain, VPointF(140, 20), 1, 1},   {plain, VPointF(160, 0), 1, 1},
        {plain, VPointF(140, -20), 1, 1}, {targeted, VPointF(140, 0), 1, 1}, {targeted, VPointF(125, 0), 1, 0},
        {wide, VPointF(0, 0), 1, 0},      {wide, VPointF(0, 0), 0, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g.m->GetVisibleRect(&g.view, c.withoutColumn), 0);
        c.box->SetAbsolutePosition(c.at);
        CUIKList roots;
        roots.AddTail(low);
        roots.AddTail(c.box);
        below = 0;
        EXPECT_EQ(g.m->drawObjectListInPlane(&roots, &canvas.dc, 0, &g.view, 1, 1), 0);
        EXPECT_EQ(below, c.drawnBelow) << (c.box == targeted) << " " << c.at.x << "," << c.at.y << " "
                                       << c.withoutColumn;
    }
    for (VNode* n : {low, plain, targeted, wide}) n->Release();
}

// The grid lies over the whole view right of the scripts' column, across
// the boxes that hid what lay below them.
TEST(VManagerDrawing, TheGridIsDrawnAcrossTheBoxes) {
    App app;
    Manager g;
    VNode* box = CoverBox(260, 300, false);
    ASSERT_EQ(g.m->AddObject(box), 0);
    box->SetAbsolutePosition(VPointF(140, 0));
    ASSERT_EQ(g.m->GetVisibleRect(&g.view, 0), 0);
    CUIKList roots;
    roots.AddTail(box);
    Canvas bare(400, 300), gridded(400, 300);
    ASSERT_EQ(g.m->drawObjectListInPlane(&roots, &bare.dc, 0, &g.view, 0, 1), 0);
    theSchematicSettings.showGrid = 1;
    ASSERT_EQ(g.m->drawObjectListInPlane(&roots, &gridded.dc, 0, &g.view, 0, 1), 0);
    theSchematicSettings.showGrid = 0;
    int overBox = 0, inColumn = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            if (bare.At(x, y) == gridded.At(x, y)) continue;
            if (x <= 140) ++inColumn;
            if (x >= 170 && x < 370 && y >= 30 && y < 270) ++overBox;
        }
    EXPECT_GT(overBox, 0);
    EXPECT_EQ(inColumn, 0);
    // The grid is drawn in UI colour 1, whatever it crosses.
    EXPECT_EQ(g.m->GetGrid()->GetColor(), GetUIColor(1));
    int otherColour = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (bare.At(x, y) != gridded.At(x, y) && gridded.At(x, y) != GetUIColor(1)) ++otherColour;
    EXPECT_EQ(otherColour, 0);
    box->Release();
}

// The painter's variant over trees draws each node of the plane asked, and
// of every plane for -1.
TEST(VManagerDrawing, TheTreeVariantDrawsTheNodesOfThePlane) {
    App app;
    Manager g;
    Canvas canvas(400, 300);
    int drawn = 0;
    auto* n = new VNode;
    n->SetObject(new Counted(&drawn));
    n->GetObject()->SetRect(VRectF(200, 50, 260, 100));
    ASSERT_EQ(g.m->AddObject(n), 0);
    CUIKList roots;
    roots.AddTail(n);
    for (int plane : {0, -1}) {
        drawn = 0;
        EXPECT_EQ(g.m->DrawTreeList(&roots, &canvas.dc, plane, &g.view), 0);
        EXPECT_EQ(drawn, 1) << plane;
    }
    // Plane by plane, from the manager's own lists.
    ASSERT_EQ(g.m->GetVisibleRect(&g.view, 0), 0);
    drawn = 0;
    EXPECT_EQ(g.m->DrawAllPlanes(&canvas.dc, &g.view), 0);
    EXPECT_EQ(drawn, 1);
    n->Release();
}

namespace {

// A node 20 down at the left holding a script on a behavior of its own; the
// script is handed back through `script` where asked.
VNode* ScriptNode(VScript** script = nullptr) {
    auto* node = new VNode;
    auto* held = new VScript(9);
    node->SetObject(held);
    QzBehavior* engine = CreateQzBehavior("script");
    engine->UseGraph();
    held->SetQzObject(engine);
    node->SetPosition(VPointF(0, 20));
    if (script) *script = held;
    return node;
}

}  // namespace

// The pass's lines: a marker line on the visible area's edge is drawn, and
// a script's separator lies on the last row of its band.
TEST(VManagerDrawing, MarkerLinesReachTheAreasEdgeAndTheSeparatorEndsTheBand) {
    App app;
    Manager g;
    Canvas canvas(400, 300);
    g.m->SetWindowSize(400, 300);
    g.m->AddMarkerLine(140);
    g.m->AddMarkerLine(250);
    VScript* script = nullptr;
    VNode* scriptNode = ScriptNode(&script);
    ASSERT_EQ(g.m->AddObject(scriptNode), 0);
    CUIKList roots;
    roots.AddTail(scriptNode);
    ASSERT_EQ(g.m->GetVisibleRect(&g.view, 1), 0);
    EXPECT_EQ(g.m->drawObjectListInPlane(&roots, &canvas.dc, 0, &g.view, 1, 1), 0);
    const COLORREF background = VManager::GetBackgroundColor();
    const int bottom = 20 + static_cast<int>(script->GetHeight());
    ASSERT_LT(bottom, 290);
    for (int x : {140, 250}) EXPECT_NE(canvas.At(x, 290), background) << x;
    EXPECT_EQ(canvas.At(141, 290), background);
    EXPECT_EQ(canvas.At(300, bottom - 1), GetUIColor(0));
    EXPECT_EQ(canvas.At(300, bottom), background);
    EXPECT_EQ(canvas.At(300, bottom - 2), background);
    scriptNode->Release();
}

// In a view scrolled right, a marker line stands where its graph x falls in
// the view, not at its graph x.
TEST(VManagerDrawing, MarkerLinesMoveWithTheScrolledOrigin) {
    App app;
    Manager g;
    Canvas canvas(400, 300);
    g.m->SetWindowSize(400, 300);
    g.m->AddMarkerLine(250);
    VNode* scriptNode = ScriptNode();
    ASSERT_EQ(g.m->AddObject(scriptNode), 0);
    CUIKList roots;
    roots.AddTail(scriptNode);
    ASSERT_TRUE(g.m->SetOrigin(VPointF(100, 0), &g.view) == VPointF(100, 0));
    ASSERT_EQ(g.m->GetVisibleRect(&g.view, 1), 0);
    EXPECT_EQ(g.m->drawObjectListInPlane(&roots, &canvas.dc, 0, &g.view, 1, 1), 0);
    const COLORREF background = VManager::GetBackgroundColor();
    EXPECT_NE(canvas.At(150, 290), background);
    EXPECT_EQ(canvas.At(250, 290), background);
    scriptNode->Release();
}

// A plane whose nodes repeat local ids: one message box per repeated id,
// however often it repeats; a plane outside the range is not walked.
TEST(VManagerViews, RepeatedLocalIdsAreToldOncePerId) {
    App app;
    Manager g;
    for (int id : {5, 5, 5, 7, 9, 7}) g.m->CreateObject(VT_RECTANGLE)->GetObject()->SetLocalId(id);
    WinClearMessageBoxLog();
    EXPECT_EQ(g.m->CheckIdRedundancy(3), 0);
    EXPECT_TRUE(WinMessageBoxLog().empty());
    EXPECT_EQ(g.m->CheckIdRedundancy(0), 0);
    ASSERT_EQ(WinMessageBoxLog().size(), 2u);
    for (const WinMessageBoxRecord& box : WinMessageBoxLog()) {
        EXPECT_EQ(box.text, "VManager : id redundancies");
        EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_OK));
    }
    WinClearMessageBoxLog();
}

// The list queries meet the upper node first: of equal areas it stays, and
// a composite with no part under the point is passed over when exact.
TEST(VManagerPicking, ListQueriesKeepTheUpperNodeAndHonourExact) {
    App app;
    Manager g;
    VNode* lower = g.m->CreateObject(VT_RECTANGLE);
    VNode* upper = g.m->CreateObject(VT_RECTANGLE);
    for (VNode* n : {lower, upper}) {
        n->GetObject()->SetRect(VRectF(0, 0, 100, 100));
        n->SetPosition(VPointF(200, 40));
    }
    CUIKList list;
    list.AddTail(lower);
    list.AddTail(upper);
    EXPECT_EQ(g.m->PickSmallestObject(&list, 250, 90, nullptr, &g.view, 0, 0, -1), upper);
    EXPECT_EQ(g.m->PickObject(&list, 250, 90, nullptr, &g.view, 0, 0, -1), upper);

    VNode* note = g.m->CreateObject(VT_COMMENT);
    note->GetObject()->SetRect(VRectF(0, 0, 100, 100));
    note->SetPosition(VPointF(200, 40));
    CUIKList withNote;
    withNote.AddTail(lower);
    withNote.AddTail(note);
    EXPECT_EQ(g.m->PickObject(&withNote, 250, 90, nullptr, &g.view, 0, 1, -1), lower);
    EXPECT_EQ(g.m->PickObject(&withNote, 250, 90, nullptr, &g.view, 0, 0, -1), note);
    EXPECT_EQ(g.m->PickSmallestObject(&withNote, 250, 90, nullptr, &g.view, 0, 1, -1), lower);
    EXPECT_EQ(g.m->PickSmallestObject(&withNote, 250, 90, nullptr, &g.view, 0, 0, -1), note);
}

// In a scrolled window, a click in the scripts' left column lands on the
// script's left part, measured from the window's left edge.
TEST(VManagerPicking, TheLeftColumnIsMeasuredFromTheWindowsEdge) {
    App app;
    Manager g;
    VNode* script = g.m->CreateObject(VT_SCRIPT);
    static_cast<VScript*>(script->GetObject())->SetHeight(100);
    script->SetPosition(VPointF(0, 40));
    ASSERT_TRUE(g.m->SetOrigin(VPointF(300, 0), &g.view) == VPointF(300, 0));
    CUIKList list;
    list.AddTail(script);
    for (bool smallest : {false, true}) {
        SCOPED_TRACE(smallest);
        VPointF at(-1, -1);
        EXPECT_EQ(smallest ? g.m->PickSmallestObject(&list, 50, 60, &at, &g.view, 0, 0, -1)
                           : g.m->PickObject(&list, 50, 60, &at, &g.view, 0, 0, -1),
                  script);
        EXPECT_TRUE(at == VPointF(50, 20)) << at.x << "," << at.y;
    }
}

TEST(VManagerPicking, SmallestHitWinsAndNestedNodesGo) {
    App app;
    Manager g;
    VNode* big = g.m->CreateObject(VT_RECTANGLE);
    big->GetObject()->SetRect(VRectF(150, 0, 350, 200));
    VNode* small = g.m->CreateObject(VT_RECTANGLE);
    small->GetObject()->SetRect(VRectF(0, 0, 20, 20));
    small->SetPosition(VPointF(200, 40));  // on the grid: the manager's nodes snap
    EXPECT_EQ(g.m->PickNode(205, 45, nullptr, &g.view, 0, 0), small);
    EXPECT_EQ(g.view.picked, small);
    EXPECT_EQ(g.m->PickNode(300, 150, nullptr, &g.view, 0, 0), big);
    // Inside the left column nothing but a script band is picked.
    big->GetObject()->SetRect(VRectF(0, 0, 350, 200));
    EXPECT_EQ(g.m->PickNode(139, 55, nullptr, &g.view, 0, 0), nullptr);
    EXPECT_EQ(g.m->PickNode(141, 55, nullptr, &g.view, 0, 0), big);
    EXPECT_EQ(g.m->UpdateHighlight(141, 55, &g.view), 1);
    EXPECT_EQ(g.m->UpdateHighlight(141, 55, &g.view), 0);
    EXPECT_EQ(g.m->GetHighlightedNode(), big);
    EXPECT_TRUE(big->GetObject()->IsHighlighted());
    // Clearing takes the highlight off the element and its colours back.
    const COLORREF back = big->GetObject()->GetBackColor();
    EXPECT_EQ(g.m->ClearHighlight(), 1);
    EXPECT_FALSE(big->GetObject()->IsHighlighted());
    EXPECT_NE(big->GetObject()->GetBackColor(), back);
    EXPECT_EQ(g.m->GetHighlightedNode(), nullptr);
    EXPECT_EQ(g.m->ClearHighlight(), 0);

    CUIKList list;
    list.AddTail(big);
    list.AddTail(small);
    EXPECT_EQ(VManager::RemoveNestedNodes(&list), 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.Contains(big));
    VNode* twin = g.m->CreateObject(VT_RECTANGLE);
    twin->GetObject()->SetRect(VRectF(0, 0, 350, 200));
    list.AddTail(twin);
    // Of two hit nodes of equal area the upper one is picked.
    EXPECT_EQ(g.m->PickNode(300, 150, nullptr, &g.view, 0, 0), twin);
    VManager::RemoveNestedNodes(&list);
    EXPECT_EQ(list.GetCount(), 2);  // identical rectangles are not nested
    EXPECT_EQ(VManager::RemoveNestedNodes(nullptr), -1001);

    VNode* container = nullptr;
    CUIKList covered;
    int rel = g.m->FindContainerInPlane(small, &container, &covered, 0, 0);
    EXPECT_EQ(container, big);
    EXPECT_TRUE(rel & VREL_INSIDE_ARGUMENT);
}

// Nested nodes go as the pairwise rule takes them, in the list's order:
// each node against each later one still there (a later one strictly
// inside it goes, or it goes when strictly inside the later one), control
// points neither going nor making others go. Sets of hundreds: a grid of
// overlapping boxes with pins on their edges and marks inside, chains of
// nesting in either order, twins, rectangles of no size, one wider than
// them all, one not finite.
TEST(VManagerPicking, NestedNodesGoAsThePairwiseRuleTakesThem) {
    App app;
    Manager g;
    auto pairwise = [](std::vector<VNode*> nodes) {
        auto skip = [](VNode* n) { return IsVNodeKindOf(n, VT_FILLEDRECT); };
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (skip(nodes[i])) continue;
            bool gone = false;
            for (size_t j = i + 1; j < nodes.size() && !gone;) {
                if (skip(nodes[j])) {
                    ++j;
                    continue;
                }
                const VRectF a = nodes[i]->GetBoundingRect(), b = nodes[j]->GetBoundingRect();
                if (b.IsStrictlyInside(&a)) {
                    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(j));
                } else if (a.IsStrictlyInside(&b)) {
                    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
                    gone = true;
                } else {
                    ++j;
                }
            }
            if (gone) --i;
        }
        return nodes;
    };
    auto node = [&g](int kind, float l, float t, float r, float b) {
        VNode* n = g.m->CreateObject(kind);
        n->GetObject()->SetRect(VRectF(l, t, r, b));
        return n;
    };
    std::vector<std::vector<VNode*>> sets(4);
    for (int i = 0; i < 300; ++i) {
        const float x = 20.0f * static_cast<float>(i % 20), y = 10.0f * static_cast<float>(i / 20);
        sets[0].push_back(node(VT_RECTANGLE, x, y, x + 100, y + 40));
        sets[0].push_back(node(VT_RECTANGLE, x + 10, y - 3, x + 16, y + 3));  // a pin across the top edge
        sets[0].push_back(node(VT_RECTANGLE, x + 30, y + 10, x + 60, y + 20));
        if (i % 7 == 0) sets[0].push_back(node(VT_FILLEDRECT, x + 40, y + 12, x + 42, y + 14));
    }
    for (int i = 0; i < 40; ++i) {
        const float d = static_cast<float>(i);
        sets[1].push_back(node(VT_RECTANGLE, d, d, 400 - d, 400 - d));
        sets[2].insert(sets[2].begin(), sets[1].back());
    }
    sets[3] = sets[0];
    sets[3].push_back(node(VT_RECTANGLE, 30, 30, 130, 70));  // the twin of a box of the grid
    sets[3].push_back(node(VT_RECTANGLE, 50, 50, 50, 50));
    sets[3].push_back(node(VT_RECTANGLE, -1e6f, -1e6f, 1e6f, 1e6f));
    sets[3].push_back(node(VT_RECTANGLE, 0, std::nanf(""), 10, 10));
    std::swap(sets[3][5], sets[3].back());
    for (size_t k = 0; k < sets.size(); ++k) {
        SCOPED_TRACE(k);
        CUIKList list;
        for (VNode* n : sets[k]) list.AddTail(n);
        ASSERT_EQ(VManager::RemoveNestedNodes(&list), 0);
        std::vector<VNode*> left;
        for (list.Rewind(); !list.IsAtEnd(); list.Next()) left.push_back(static_cast<VNode*>(list.GetCurrent()));
        const std::vector<VNode*> expected = pairwise(sets[k]);
        EXPECT_EQ(left, expected);
        EXPECT_LT(expected.size(), sets[k].size());
    }
    g.m->ClearAll(1, 0);
}

TEST(VManagerPicking, TheLeftColumnPicksOnlyTheScriptBand) {
    App app;
    Manager g;
    QzBehavior* b = CreateQzBehavior("S");
    VNode* sn = g.m->CreateObject(VT_SCRIPT);
    sn->GetObject()->SetQzObject(b);
    static_cast<VBehaviorContainer*>(sn->GetObject())->Update();
    VNode* box = g.m->CreateObject(VT_RECTANGLE);
    box->GetObject()->SetRect(VRectF(0, 0, 350, 80));
    box->SetPosition(VPointF(0, 20));
    EXPECT_EQ(g.m->PickNode(139, 50, nullptr, &g.view, 1, 0), sn);
    EXPECT_EQ(g.m->PickNode(141, 50, nullptr, &g.view, 1, 0), box);
    EXPECT_EQ(g.m->PickNode(139, 250, nullptr, &g.view, 1, 0), nullptr);  // below the band
    VNode* container = nullptr;
    VNode* probe = g.m->CreateObject(VT_COMMENT);
    probe->GetObject()->SetRect(VRectF(0, 0, 20, 20));
    probe->SetPosition(VPointF(600, 40));
    EXPECT_EQ(g.m->FindContainerInPlane(probe, &container, nullptr, 0, 0), 0);
    EXPECT_EQ(container, sn);  // the band, with no relation bit
    g.m->ClearAll(1, 0);
    QzDestroyObject(b);
}

namespace {

// Boxes nested around a probe, one box it holds, one it overlaps, and a
// script band above them all.
struct ContainmentScene {
    explicit ContainmentScene(Manager& g) : m(g.m) {
        behavior = CreateQzBehavior("S");
        script = m->CreateObject(VT_SCRIPT);
        script->GetObject()->SetQzObject(behavior);
        static_cast<VBehaviorContainer*>(script->GetObject())->Update();
        outer = Box(VT_RECTANGLE, 120, 20, 260, 220);
        inner = Box(VT_RECTANGLE, 160, 40, 160, 160);
        local = Box(VT_PARAMLOCAL, 180, 60, 120, 120);
        probe = Box(VT_RECTANGLE, 200, 80, 60, 60);
        held = Box(VT_RECTANGLE, 220, 100, 10, 10);
        overlapped = Box(VT_RECTANGLE, 240, 120, 40, 40);
        alone = Box(VT_RECTANGLE, 40, 0, 10, 10);
    }
    ~ContainmentScene() {
        m->ClearAll(1, 0);
        QzDestroyObject(behavior);
    }
    VNode* Box(int type, float x, float y, float w, float h) {
        VNode* n = m->CreateObject(type);
        n->GetObject()->SetRect(VRectF(0, 0, w, h));
        n->SetPosition(VPointF(x, y));
        return n;
    }
    VManager* m;
    QzBehavior* behavior;
    VNode *script, *outer, *inner, *local, *probe, *held, *overlapped, *alone;
};

std::vector<VNode*> Listed(CUIKList& list) {
    std::vector<VNode*> nodes;
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) nodes.push_back(static_cast<VNode*>(list.GetCurrent()));
    return nodes;
}

}  // namespace

// A plane is drawn and hit from its last node: every tree comes level by
// level, its root first, and the script bands come after all the rest.
TEST(VManagerDrawing, TheDrawingOrderListsTreesLevelByLevelAndTheScriptsLast) {
    App app;
    Manager g;
    QzBehavior* b = CreateQzBehavior("S");
    VNode* script = g.m->CreateObject(VT_SCRIPT);
    script->GetObject()->SetQzObject(b);
    VNode* inScript = g.m->CreateObject(VT_RECTANGLE);
    VNode* root = g.m->CreateObject(VT_RECTANGLE);
    VNode* child = g.m->CreateObject(VT_RECTANGLE);
    VNode* grandChild = g.m->CreateObject(VT_RECTANGLE);
    VNode* secondChild = g.m->CreateObject(VT_RECTANGLE);
    script->AddChild(inScript);
    root->AddChild(child);
    child->AddChild(grandChild);
    root->AddChild(secondChild);
    const int plane = script->GetObject()->GetGraph();
    ASSERT_EQ(g.m->UpdateDrawingOrder(plane), 0);
    CUIKList* order = g.m->GetElementList(plane);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(Listed(*order), (std::vector<VNode*>{inScript, root, child, secondChild, grandChild, script}));
    g.m->ClearAll(1, 0);
    QzDestroyObject(b);
}

// Updating every plane's order puts each tree's root before its children.
TEST(VManagerDrawing, EveryPlanesOrderIsUpdated) {
    App app;
    Manager g;
    VNode* child = g.m->CreateObject(VT_RECTANGLE);
    VNode* root = g.m->CreateObject(VT_RECTANGLE);
    root->AddChild(child);
    ASSERT_EQ(g.m->UpdateAllDrawingOrders(), 0);
    ASSERT_NE(g.m->GetElementList(0), nullptr);
    EXPECT_EQ(Listed(*g.m->GetElementList(0)), (std::vector<VNode*>{root, child}));
}

// The nodes of one kind are gathered from the elements and the links alike.
TEST(VManagerFactory, NodesAreCollectedByKind) {
    App app;
    Manager g;
    VNode* box = g.m->CreateObject(VT_RECTANGLE);
    VNode* other = g.m->CreateObject(VT_RECTANGLE);
    VNode* link = g.m->CreateObject(VT_LINK);
    ASSERT_TRUE(box && other && link);
    g.m->CreateObject(VT_STARTER);
    CUIKList found;
    ASSERT_EQ(g.m->CollectNodesOfType(&found, VT_RECTANGLE), 0);
    EXPECT_EQ(Listed(found), (std::vector<VNode*>{box, other}));
    found.RemoveAll();
    ASSERT_EQ(g.m->CollectNodesOfType(&found, VT_LINK), 0);
    EXPECT_EQ(Listed(found), (std::vector<VNode*>{link}));
}

TEST(VManagerContainment, EachSearchReadsTheSceneItsWay) {
    App app;
    Manager g;
    ContainmentScene s(g);
    CUIKList* elements = g.m->GetElementList(0);
    struct Case {
        const char* name;
        std::function<int(VNode*, VNode**, CUIKList*)> search;
        VNode* container;
        std::vector<VNode*> listed;
    };
    const Case cases[] = {
        // The smallest box of any kind, pins' boxes included; only the boxes held listed.
        {"in the plane",
         [&](VNode* n, VNode** c, CUIKList* out) { return g.m->FindContainerInPlane(n, c, out, 1, 0); },
         s.local,
         {s.held}},
        // The same, overlapped boxes listed when asked.
        {"in every plane",
         [&](VNode* n, VNode** c, CUIKList* out) { return g.m->FindContainerInAllPlanes(n, c, out, 1, 0); },
         s.local,
         {s.held, s.overlapped}},
        // The first frame from the front; a local box is no frame.
        {"from the front",
         [&](VNode* n, VNode** c, CUIKList* out) {
             return g.m->FindContainer(elements, n, c, out, &g.view, 1, 0, -1, 0, 0);
         },
         s.inner,
         {s.overlapped, s.held}},
        {"in the list",
         [&](VNode* n, VNode** c, CUIKList* out) {
             return g.m->FindContainerInList(elements, n, c, out, &g.view, 0, 0, -1);
         },
         s.local,
         {s.held}},
    };
    for (const Case& c : cases) {
        VNode* container = nullptr;
        CUIKList out;
        const int relations = c.search(s.probe, &container, &out);
        EXPECT_EQ(container, c.container) << c.name;
        EXPECT_EQ(Listed(out), c.listed) << c.name;
        EXPECT_EQ(relations, VREL_INSIDE_ARGUMENT | VREL_CONTAINS | VREL_OVERLAP) << c.name;
        // Outside every box the script's band holds the node.
        container = nullptr;
        out.RemoveAll();
        EXPECT_EQ(c.search(s.alone, &container, &out), 0) << c.name;
        EXPECT_EQ(container, s.script) << c.name;
        EXPECT_EQ(out.GetCount(), 0) << c.name;
    }
    // For the visible searches the band ends half a unit above its bottom:
    // a node placed off the grid with its top there is outside it.
    g.m->GetGrid()->SetSnapping(0);
    const float bandEnd =
        s.script->GetPosition().y + static_cast<VScript*>(s.script->GetObject())->GetHeight() - 0.5f * SchematicUnitY();
    s.alone->SetPosition(VPointF(40, bandEnd));
    ASSERT_FLOAT_EQ(s.alone->GetPosition().y, bandEnd);
    for (const Case& c : {cases[2], cases[3]}) {
        VNode* container = s.script;
        CUIKList out;
        c.search(s.alone, &container, &out);
        EXPECT_EQ(container, nullptr) << c.name;
    }
    g.m->GetGrid()->SetSnapping(1);
}

// A box's parts are never candidates of their own: a point on a box's body
// picks the box.
TEST(VManagerPicking, APointOnABoxsBodyPicksTheBoxNotItsPart) {
    App app;
    Manager g;
    QzBehavior* b = CreateQzBehavior("picked");
    b->UseGraph();
    VNode* box = g.m->CreateObject(VT_BEHAVIOR);
    auto* e = static_cast<VBehavior*>(box->GetObject());
    e->SetQzObject(b);
    e->SetRect(0, 0, 100, 60);
    e->Update();
    box->SetPosition(VPointF(200, 40));
    EXPECT_EQ(g.m->PickNode(250, 90, nullptr, &g.view, 0, 0), box);
    CUIKList list;
    list.AddTail(box);
    EXPECT_EQ(g.m->PickSmallestObject(&list, 250, 90, nullptr, &g.view, 0, 0, -1), box);
    QzDestroyObject(b);
}

// Inside an open graph box, a point on a link between its inner elements
// picks the link when the pick descends, the box otherwise.
TEST(VManagerPicking, DescendingIntoAnOpenBoxFindsItsInnerLink) {
    App app;
    Manager g;
    QzBehavior* b = CreateQzBehavior("graph");
    b->UseGraph();
    VNode* box = g.m->CreateObject(VT_BEHAVIOR);
    auto* e = static_cast<VBehavior*>(box->GetObject());
    e->SetQzObject(b);
    e->SetRect(0, 0, 200, 160);
    e->Update();
    box->SetPosition(VPointF(160, 20));
    VNode* inner = vtest::MakeContainer("inner");
    vtest::ContainerOf(inner)->SetType(VT_BEHAVIOR);
    box->AddChild(inner);
    vtest::FakeLink* fake = nullptr;
    VNode* link = vtest::MakeLink(&fake);
    fake->SetRect(VRectF(0, 0, 400, 300));
    vtest::ContainerOf(inner)->AddLink(link);
    CUIKList list;
    list.AddTail(box);
    EXPECT_EQ(g.m->PickObject(&list, 300, 150, nullptr, &g.view, 1, 0, -1), link);
    EXPECT_EQ(g.m->PickObject(&list, 300, 150, nullptr, &g.view, 0, 0, -1), box);
    // A closed box keeps its inner links to itself.
    e->Minimize(1);
    EXPECT_EQ(g.m->PickObject(&list, 190, 45, nullptr, &g.view, 1, 0, -1), box);
    vtest::ContainerOf(inner)->RemoveLink(link);
    link->Release();
    QzDestroyObject(b);
}

namespace {

// Who hears of the engine objects that go, and from whom.
class Listener : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        senders.push_back(n->GetSender());
        return 0;
    }
    std::vector<CUIKObject*> senders;
};

class ClearingEditor : public CUIKEditor {
public:
    ClearingEditor() : CUIKEditor(QzGUID(0x1234, 0x5678), nullptr, nullptr) {}
    int ReceiveNotification(CUIKNotification*) override {
        ++heard;
        return 0;
    }
    CUIKView* CreateView(CUIKString) override { return nullptr; }
    int heard = 0;
};

class EditorView : public CUIKView {
public:
    explicit EditorView(CUIKEditor* editor) : CUIKView(editor) {}
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
};

class OwnedWindow : public TestView {
public:
    explicit OwnedWindow(CUIKView* owner) : TestView(400, 300), owner_(owner) {}
    CUIKView* GetOwnerView() override { return owner_; }

private:
    CUIKView* owner_;
};

}  // namespace

// Clearing the level deletes the scripts' engine behaviors on behalf of the
// editor of the window shown: the others hear of it, that editor does not.
TEST(VManagerFactory, ClearingDeletesTheScriptsForTheShownEditor) {
    App app;
    auto* editor = new ClearingEditor;
    auto* ownerView = new EditorView(editor);
    OwnedWindow window(ownerView);
    Listener other;
    ASSERT_EQ(app.center->AddObserver(editor, UIKNotify::ObjectDeleting), 0);
    ASSERT_EQ(app.center->AddObserver(&other, UIKNotify::ObjectDeleting), 0);
    auto* m = new VManager;
    m->ClearAll(1, 0);
    ASSERT_EQ(m->AddGraph(&window), 0);
    VNode* scriptNode = m->CreateObject(VT_SCRIPT);
    ASSERT_NE(scriptNode, nullptr);
    QzBehavior* b = CreateQzBehavior("cleared");
    QZ_ID id = b->GetID();
    scriptNode->GetObject()->SetQzObject(b);
    ASSERT_EQ(m->ClearAll(1, 1), 0);
    EXPECT_EQ(QzGetObject(id), nullptr);
    ASSERT_EQ(other.senders.size(), 1u);
    EXPECT_EQ(other.senders[0], static_cast<CUIKObject*>(editor));
    EXPECT_EQ(editor->heard, 0);
    app.center->RemoveObserver(editor);
    app.center->RemoveObserver(&other);
    m->RemoveGraph(&window);
    m->Release();
    ownerView->Release();
    editor->Release();
}

// Both ways of clearing the level start the numbering over: the next new
// element takes local id 1 and the next unnamed behavior "User Bhv1".
TEST(VManagerFactory, ClearingStartsTheNumberingOver) {
    App app;
    for (bool nodesOnly : {false, true}) {
        Manager g;
        auto unnamedBox = [&g]() {
            VNode* n = g.m->CreateObject(VT_BEHAVIOR);
            auto* box = static_cast<VBehavior*>(n->GetObject());
            box->SetQzObject(CreateQzBehavior(nullptr));
            box->SetRect(0, 0, 100, 60);
            box->Update();
            return n;
        };
        unnamedBox();
        unnamedBox();
        ASSERT_GE(VBehavior::GetUserBehaviorCounter(), 2);
        if (nodesOnly)
            g.m->ClearAllNodes();
        else
            g.m->ClearAll(1, 1);
        VNode* fresh = unnamedBox();
        EXPECT_EQ(fresh->GetObject()->GetLocalId(), 1) << nodesOnly;
        EXPECT_STREQ(fresh->GetObject()->GetName(), "User Bhv1") << nodesOnly;
    }
}

// Two graphs share the process's table of graph nodes: clearing one leaves
// the other's nodes standing and listed; clearing the last empties it.
TEST(VManagerFactory, ClearingOneGraphLeavesAnothersNodesStanding) {
    App app;
    Manager first, second;
    VNode* kept = second.m->CreateObject(VT_RECTANGLE);
    ASSERT_NE(kept, nullptr);
    const int keptId = kept->GetID();
    ASSERT_NE(first.m->CreateObject(VT_RECTANGLE), nullptr);
    first.m->ClearAll(1, 0);
    ASSERT_EQ(GetSchematicNode(keptId), kept);
    ASSERT_NE(second.m->GetElementList(0), nullptr);
    EXPECT_TRUE(second.m->GetElementList(0)->Contains(kept));
    second.m->ClearAll(1, 0);
    EXPECT_EQ(GetSchematicNode(keptId), nullptr);
}

// A graph whose lists stand empty keeps nothing in the table: clearing the
// other graph destroys the graph nodes something still held there.
TEST(VManagerFactory, AGraphWithEmptyListsLetsTheTableBeCleared) {
    App app;
    Manager first, emptied;
    VNode* gone = emptied.m->CreateObject(VT_RECTANGLE);
    ASSERT_NE(gone, nullptr);
    ASSERT_EQ(emptied.m->DeleteObject(gone), 0);
    ASSERT_NE(emptied.m->GetElementList(0), nullptr);
    VNode* held = first.m->CreateObject(VT_RECTANGLE);
    ASSERT_NE(held, nullptr);
    const int heldId = held->GetID();
    // A reference of its own outlives the manager's release; the table's
    // clearing destroys the node with it.
    held->AddRef();
    first.m->ClearAll(1, 0);
    EXPECT_EQ(GetSchematicNode(heldId), nullptr);
}

// Deleting a graph lets go of its boxes' links before any node goes: the
// link from the starter (listed first, holding no links of its own) leaves
// the script too.
TEST(VManagerFactory, DeletingAGraphTakesTheLinksBeforeTheNodes) {
    App app;
    Manager g;
    VNode* script = g.m->CreateObject(VT_SCRIPT);
    VNode* starter = g.m->CreateObject(VT_STARTER);
    VNode* box = g.m->CreateObject(VT_BEHAVIOR);
    VNode* ln = g.m->CreateObject(VT_LINK);
    ASSERT_TRUE(script && starter && box && ln);
    script->AddChild(starter);
    script->AddChild(box);
    auto* link = static_cast<VLink*>(ln->GetObject());
    link->SetSourceNode(starter);
    link->SetDestinationNode(box);
    auto* owner = static_cast<VParamAble*>(script->GetObject());
    owner->AddLink(ln);
    static_cast<VParamAble*>(box->GetObject())->AddLink(ln);
    ASSERT_EQ(script->DeleteTree(g.m, true, false), 0);
    EXPECT_EQ(owner->GetLinkCount(), 0);
    EXPECT_EQ(g.m->GetLinkList(0)->GetCount(), 0);
    EXPECT_EQ(script->GetChildCount(), 0);
}

// Where two script bands hold the point, the pick falls back on the one
// lowest in the drawing order.
TEST(VManagerPicking, OfTwoBandsTheLowerScriptIsPicked) {
    App app;
    Manager g;
    QzBehavior* engines[2] = {CreateQzBehavior("under"), CreateQzBehavior("over")};
    VNode* scripts[2];
    for (int i = 0; i < 2; ++i) {
        scripts[i] = g.m->CreateObject(VT_SCRIPT);
        scripts[i]->GetObject()->SetQzObject(engines[i]);
        static_cast<VBehaviorContainer*>(scripts[i]->GetObject())->Update();
    }
    scripts[1]->SetPosition(VPointF(0, 10));
    EXPECT_EQ(g.m->PickNode(139, 15, nullptr, &g.view, 1, 0), scripts[0]);
    g.m->ClearAll(1, 0);
    for (QzBehavior* b : engines) QzDestroyObject(b);
}
