// The link element over the real engine: hit and rectangle tests along its
// path, the next bend point, the delay label, the pens of the three kinds of
// link, and the re-binding of a loaded parameter link.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"

using namespace vtest;

namespace {

// A link from a start arrow at (0, 0) (anchor (30, 10)) to an input end on a
// plain node at (90, 10) (anchor (100, 10)).
struct Path {
    Path() {
        from = new VNode;
        from->SetObject(new VStarter(1));
        to = new VNode;
        to->SetObject(new VStarter(2));
        to->SetPosition(VPointF(90, 10));
        linkNode = new VNode;
        link = new VLink(3);
        linkNode->SetObject(link);
        link->SetLinkType(VLINK_IO);
        link->SetLoadedSource(0, 0, VT_STARTER);
        link->SetLoadedDestination(0, 0, VT_BEHAVIORINPUT);
        link->SetSourceNode(from);
        link->SetDestinationNode(to);
    }
    ~Path() {
        linkNode->Release();
        from->Release();
        to->Release();
    }
    VNode* from;
    VNode* to;
    VNode* linkNode;
    VLink* link;
};

}  // namespace

TEST(VLink, AnchorsAndHitsAlongThePath) {
    App app;
    Path p;
    EXPECT_EQ(p.link->GetSourceAnchor(), VPointF(30, 10));
    EXPECT_EQ(p.link->GetDestinationAnchor(), VPointF(100, 10));
    struct Case {
        VPointF at;
        bool hit;
    } cases[] = {
        {{60, 15}, true},      // 5.0 units off the segment
        {{60, 5}, true},       // the other side
        {{60, 15.5f}, false},  // just over 5 units
        {{29, 10}, false},     // before the start, on the line
        {{101, 10}, false},    // past the end, on the line
        {{30, 10}, false},     // on the end point itself: the projection is not strictly inside
        {{100, 13}, false},    // level with the far end, off the line: its projection is the end itself
        {{30, 13}, false},     // level with the near end, off the line
    };
    for (const Case& c : cases) EXPECT_EQ(p.link->HitTest(c.at, 0.0f), c.hit) << c.at.x << "," << c.at.y;
    // Through its node, the path is hit where the node's position puts it.
    EXPECT_TRUE(p.linkNode->HitTest(VPointF(60, 15), 0.0f));
    p.linkNode->SetPosition(VPointF(0, 40));
    EXPECT_TRUE(p.linkNode->HitTest(VPointF(60, 55), 0.0f));
    EXPECT_FALSE(p.linkNode->HitTest(VPointF(60, 15), 0.0f));
}

// The hit segment counts the bends passed before the segment hit.
TEST(VLink, HitSegmentCountsTheBendsBeforeIt) {
    App app;
    Path p;
    auto* bend = new VNode;
    bend->SetObject(new VFilledRect(9));
    bend->SetPosition(VPointF(65, 60));
    p.link->AddControlPoint(bend);
    EXPECT_TRUE(p.link->HitTest(VPointF(82.5f, 35), 0.0f));
    EXPECT_EQ(p.link->GetHitSegment(), 1);
    EXPECT_TRUE(p.link->HitTest(VPointF(47.5f, 35), 0.0f));
    EXPECT_EQ(p.link->GetHitSegment(), 0);
    p.link->HitTest(VPointF(82.5f, 35), 0.0f);
    EXPECT_FALSE(p.link->HitTest(VPointF(65, 10), 0.0f));
    EXPECT_EQ(p.link->GetHitSegment(), 0);
    p.link->RemoveControlPointNode(bend);
    static_cast<VFilledRect*>(bend->GetObject())->SetLink(nullptr);
    bend->Release();
}

TEST(VLink, RectangleTestByRegions) {
    App app;
    Path p;                                                            // horizontal chord y = 10 from x = 30 to x = 100
    EXPECT_TRUE(p.link->IntersectsRect(VRectF(50, 0, 60, 20), 0));     // crosses the middle row
    EXPECT_FALSE(p.link->IntersectsRect(VRectF(200, 0, 260, 20), 0));  // wholly left of the rectangle
    EXPECT_FALSE(p.link->IntersectsRect(VRectF(50, 20, 60, 40), 0));   // wholly above
    EXPECT_TRUE(p.link->IntersectsRect(VRectF(0, 0, 40, 40), 0));      // an end inside
    // What an area's redraw asks: the same chord, met or clear.
    VPointF source, destination;
    EXPECT_TRUE(p.link->MeetsArea(VRectF(50, 0, 60, 20), &source, &destination));
    EXPECT_FALSE(p.link->MeetsArea(VRectF(50, 200, 60, 220), &source, &destination));
    // A diagonal through a corner region pair needs the edge computation.
    auto* bend = new VNode;
    bend->SetObject(new VFilledRect(9));
    bend->SetPosition(VPointF(30, 200));
    p.link->AddControlPoint(bend);
    EXPECT_TRUE(p.link->IntersectsRect(VRectF(50, 100, 80, 130), 1));
    EXPECT_FALSE(p.link->IntersectsRect(VRectF(50, 100, 80, 130), 0));
    // The link's node meets an area by its whole path, bends included: the
    // view draws it there.
    EXPECT_TRUE(p.linkNode->Intersects(VRectF(50, 100, 80, 130)));
    p.link->RemoveControlPointNode(bend);
    static_cast<VFilledRect*>(bend->GetObject())->SetLink(nullptr);
    bend->Release();
}

// A bent solid link paints what a line drawn to each bend in turn paints,
// through a clip with holes and in a mode that shows a pixel painted twice,
// and leaves the current position at its end.
TEST(VLink, BentSolidLinkPaintsALineToEachBend) {
    App app;
    Path p;
    const VPointF bends[] = {{30, 60}, {70, 60}, {70, 25}};
    std::vector<VNode*> nodes;
    for (int i = 0; i < 3; ++i) {
        auto* bend = new VNode;
        bend->SetObject(new VFilledRect(10 + i));
        bend->SetPosition(bends[i]);
        p.link->AddControlPoint(bend);
        nodes.push_back(bend);
    }
    Canvas drawn(200, 100), byLines(200, 100);
    for (Canvas* c : {&drawn, &byLines}) {
        for (int i = 0; i < 25; ++i) {
            int x = 20 + (i * 13) % 80, y = 5 + (i * 7) % 60;
            c->dc.ExcludeClipRect(x, y, x + 2, y + 1 + i % 3);
        }
        c->dc.SetROP2(R2_XORPEN);
    }
    // The bends' own squares are not the link's line.
    const int showing = theSchematicSettings.showControlPoints;
    theSchematicSettings.showControlPoints = 0;
    p.linkNode->Draw(&drawn.dc, VPointF(), 1.0f);
    theSchematicSettings.showControlPoints = showing;
    CPen pen(PS_SOLID, 1, p.link->GetColor());
    CPen* old = byLines.dc.SelectObject(&pen);
    const POINT path[] = {{30, 10}, {30, 60}, {70, 60}, {70, 25}, {100, 10}};
    byLines.dc.MoveTo(path[0].x, path[0].y);
    for (int i = 1; i < 5; ++i) byLines.dc.LineTo(path[i].x, path[i].y);
    byLines.dc.SelectObject(old);
    EXPECT_GT(drawn.CountNot(0xFFFFFF), 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(drawn.At(x, y), byLines.At(x, y)) << x << "," << y;
    POINT at{};
    ::GetCurrentPositionEx(drawn.dc.GetSafeHdc(), &at);
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.y, 10);
    // Shown, the bends' squares are drawn with the line.
    Canvas shown(200, 100);
    p.link->SetDrawnMark(false);
    p.linkNode->Draw(&shown.dc, VPointF(), 1.0f);
    EXPECT_TRUE(zelktest::MatchesPicture(shown.Picture(), vtest::Kept("link-three-bends")));
    for (VNode* bend : nodes) {
        p.link->RemoveControlPointNode(bend);
        static_cast<VFilledRect*>(bend->GetObject())->SetLink(nullptr);
        bend->Release();
    }
}

TEST(VLink, NextPointKeepsFortyFiveDegreesOrTheDominantAxis) {
    App app;
    Path p;
    VPointF L = p.link->GetSourceAnchor();
    struct Case {
        VPointF d;
        VPointF expected;
    } cases[] = {
        {{10, 8}, {9, 9}}, {{-10, 8}, {-9, 9}}, {{10, 5}, {10, 0}}, {{3, 10}, {0, 10}}, {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(p.link->ConstrainNextPoint(L + c.d), L + c.expected) << c.d.x << "," << c.d.y;
}

namespace {
int theTrace = 0;
int TraceMode() { return theTrace; }
}  // namespace

TEST(VLink, DelayLabelTextFollowsTraceMode) {
    App app;
    Path p;
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    ASSERT_NE(l, nullptr);
    l->SetInitialActivationDelay(12);
    l->SetActivationDelay(3);
    p.link->SetQzObject(l);
    Canvas canvas(200, 100);
    SetVLinkTraceModeQuery(TraceMode);
    theTrace = 0;
    p.linkNode->Draw(&canvas.dc, VPointF(), 1.0f);
    ASSERT_NE(p.link->GetDelayLabelText()->GetText(), nullptr);
    EXPECT_EQ(std::string(p.link->GetDelayLabelText()->GetText()), "12   ");
    // The label text is the link's part with local id 16.
    EXPECT_EQ(p.link->GetDelayLabelText()->GetLocalId(), 16);
    EXPECT_EQ(p.link->GetDelayLabelText()->GetBackColor(), GetUIColor(2));
    const float height = p.link->GetDelayLabelNode()->GetPosition().y;
    theTrace = 1;
    p.link->SetDrawnMark(false);
    canvas.Clear(0xFFFFFF);
    p.linkNode->Draw(&canvas.dc, VPointF(), 1.0f);
    EXPECT_EQ(std::string(p.link->GetDelayLabelText()->GetText()), "3/12");
    EXPECT_EQ(p.link->GetDelayLabelNode()->GetPosition().y, height) << "a new text on the same segment";
    EXPECT_TRUE(zelktest::MatchesPicture(canvas.Picture(), vtest::Kept("link-delay-in-trace-mode")));
    // A second drawing in the same pass does nothing.
    canvas.Clear(0xFFFFFF);
    p.linkNode->Draw(&canvas.dc, VPointF(), 1.0f);
    EXPECT_EQ(canvas.CountNot(0xFFFFFF), 0);
    SetVLinkTraceModeQuery(nullptr);
    p.link->SetQzObject(nullptr);
    QzDestroyObject(l);
}

TEST(VLink, ZeroLengthFirstSegmentStillOffsetsItsLabel) {
    App app;
    Path p;
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    p.link->SetQzObject(l);
    Canvas canvas(200, 100);
    // The label placed beside a segment from the anchor to itself.
    p.link->DrawDelayLabel(VPointF(50, 50), VPointF(50, 50), &canvas.dc, VPointF(), 1.0f);
    VPointF at = p.link->GetDelayLabelNode()->GetPosition();
    // Like a segment going straight down: 12 units to the right of the middle.
    EXPECT_FLOAT_EQ(at.x, 50 + 12 - 20);
    EXPECT_FLOAT_EQ(at.y, 50 - 10);
    p.link->SetQzObject(nullptr);
    QzDestroyObject(l);
}

// The label stands 0.6 units off the middle of its segment on the left hand
// of the way the segment runs (y grows downwards), and one that would stand
// left of the segment grows to the left by its extra width.
TEST(VLink, TheDelayLabelStandsOnTheLeftHandOfItsSegment) {
    App app;
    Path p;
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    p.link->SetQzObject(l);
    Canvas canvas(200, 100);
    struct Case {
        VPointF a, b;
        VPointF offset;  // from the middle of the segment
        bool widened;    // moved left by the extra width too
    } cases[] = {
        {{0, 50}, {100, 50}, {0, -12}, true},      // going right: above
        {{100, 50}, {0, 50}, {0, 12}, true},       // going left: below
        {{50, 0}, {50, 100}, {12, 0}, false},      // going down: right
        {{0, 0}, {30, 40}, {9.6f, -7.2f}, false},  // slanting down right
    };
    for (const Case& c : cases) {
        p.link->DrawDelayLabel(c.a, c.b, &canvas.dc, VPointF(), 1.0f);
        const float extra = p.link->GetDelayLabelText()->GetRect().Width() - 40.0f;
        VPointF at = p.link->GetDelayLabelNode()->GetPosition();
        VPointF mid = (c.a + c.b) * 0.5f;
        EXPECT_NEAR(at.x, mid.x + c.offset.x - (c.widened ? extra : 0.0f) - 20, 1e-3) << c.b.x << "," << c.b.y;
        EXPECT_NEAR(at.y, mid.y + c.offset.y - 10, 1e-3) << c.b.x << "," << c.b.y;
    }
    p.link->SetQzObject(nullptr);
    QzDestroyObject(l);
}

// The rubber band's marks: a link whose selection changed since the last
// update shows as active until the selection settles.
TEST(VLink, SelectionMarksFollowTheSelectedState) {
    App app;
    Path p;
    VLink* k = p.link;
    k->SetSelected(true);
    k->UpdateSelectionMark();
    EXPECT_TRUE(k->IsShownActive());
    EXPECT_TRUE(k->IsMarked());
    k->UpdateSelectionMark();  // unchanged since: no longer active
    EXPECT_FALSE(k->IsShownActive());
    EXPECT_TRUE(k->IsMarked());
    k->SetSelected(false);
    k->UpdateSelectionMark();
    EXPECT_TRUE(k->IsShownActive());
    EXPECT_FALSE(k->IsMarked());
    k->SetSelected(true);
    k->UpdateSelectionMark();
    k->CommitSelectionMark();
    EXPECT_FALSE(k->IsShownActive());
    EXPECT_TRUE(k->IsMarked());
    k->SetShownActive(true);
    k->ClearSelectionMark();
    EXPECT_FALSE(k->IsShownActive());
    EXPECT_FALSE(k->IsMarked());
    EXPECT_FALSE(k->IsSelected());
}

namespace {
// Longest and shortest runs of a colour along row y between x0 and x1.
void Runs(Canvas& c, int y, int x0, int x1, COLORREF colour, int* shortest, int* longest, int* count) {
    *shortest = 1 << 30;
    *longest = 0;
    *count = 0;
    int run = 0;
    for (int x = x0; x <= x1; ++x) {
        bool on = x < x1 && c.At(x, y) == colour;
        if (on) {
            ++run;
        } else if (run) {
            // The ends may be cut by the segment's end.
            *shortest = std::min(*shortest, run);
            *longest = std::max(*longest, run);
            ++*count;
            run = 0;
        }
    }
}
}  // namespace

TEST(VLink, PensOfTheThreeKinds) {
    App app;
    Path p;
    struct Case {
        int type;
        bool twin;
        COLORREF colour;
        int runs;          // 0: one unbroken line
        const char* kept;  // the whole drawing
    } cases[] = {
        {VLINK_IO, false, 0x000000, 0, "link-io"},
        {VLINK_PARAMETER, false, 0xFF0000, 3, "link-parameter"},
        {VLINK_PARAMETER, true, 0xFFFF00, 18, "link-parameter-twin"},
        {VLINK_IO, false, 0x000000, 0, "link-io"},  // back to an input-output link: black again
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 40);
        p.link->SetLinkType(c.type);
        p.link->SetTwin(c.twin);
        if (c.twin) p.link->SetColor(kLinkTwinColor);
        // A parameter end on a plain node is anchored at the node itself.
        p.from->SetPosition(c.type == VLINK_IO ? VPointF(0, 0) : VPointF(30, 10));
        p.to->SetPosition(c.type == VLINK_IO ? VPointF(90, 10) : VPointF(100, 10));
        p.link->SetDrawnMark(false);
        p.linkNode->Draw(&canvas.dc, VPointF(), 1.0f);
        int shortest, longest, count;
        Runs(canvas, 10, 30, 100, c.colour, &shortest, &longest, &count);
        EXPECT_TRUE(zelktest::MatchesPicture(canvas.Picture(), vtest::Kept(c.kept))) << c.kept;

        if (!c.runs) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(longest, 70);
        } else {
            EXPECT_GT(count, 2);
            EXPECT_EQ(longest, c.runs) << c.colour;
        }
    }
}

TEST(VLink, VanishedDestinationIsReportedAndTurnsRed) {
    App app;
    app.WithStatusBar();
    QzBehavior* a = nullptr;
    QzBehavior* b = nullptr;
    VNode* an = MakeContainer("A", &a);
    VNode* bn = MakeContainer("B", &b);
    QzParameterLocal* local = a->CreateLocalParameter("L", 1);
    ASSERT_NE(local, nullptr);
    // Parameter owners by kind, as behavior boxes are.
    an->GetObject()->SetType(VT_PARAMABLE);
    bn->GetObject()->SetType(VT_PARAMABLE);
    SetNodeForQzObject(a, an);
    SetNodeForQzObject(b, bn);
    auto* ln = new VNode;
    auto* link = new VLink(5);
    ln->SetObject(link);
    link->SetLinkType(VLINK_PARAMETER);
    link->SetLoadedSource(a->GetID(), 0, VT_PARAMLOCAL);
    link->SetLoadedDestination(b->GetID(), 0, VT_PARAMIN);
    EXPECT_EQ(link->PostLoad(nullptr), -1017);
    EXPECT_EQ(link->GetColor(), kLinkInvalidColor);
    EXPECT_EQ(link->GetSourceQzID(), local->GetID());  // the source is kept
    EXPECT_EQ(link->GetDestinationQzID(), 0u);
    EXPECT_NE(app.Lines().find("\nParameter link without destination [an input parameter]"), std::string::npos);
    EXPECT_NE(app.Lines().find("Error while loading link\n  Parameter link invalid\n"), std::string::npos);
    ln->Release();
    RemoveQzObjectFromNodeMap(a);
    RemoveQzObjectFromNodeMap(b);
    an->Release();
    bn->Release();
    QzDestroyObject(a);
    QzDestroyObject(b);
}

TEST(VLink, BreakpointMarkerComesAndGoesKeepingTheOtherFlags) {
    App app;
    Path p;
    p.link->SetTwin(true);
    EXPECT_EQ(p.link->SetBreakpoint(), 1);
    {
        // Zoomed, the marker is drawn from a bitmap whose ground is UI colour 1.
        app.WithStatusBar();
        app.host.mainFrame = &app.top;
        Canvas canvas(60, 60);
        canvas.Clear(0x00FF00);
        p.link->DrawBreakpointMarker(VPointF(0, 0), VPointF(40, 40), &canvas.dc, VPointF(), 2.0f);
        int ground = 0, other = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                ground += canvas.At(x, y) == GetUIColor(1) ? 1 : 0;
                other += canvas.At(x, y) == GetUIColor(2) ? 1 : 0;
            }
        EXPECT_GT(ground, 0);
        EXPECT_EQ(other, 0);
    }
    EXPECT_EQ(p.link->SetBreakpoint(), 0);
    p.link->RemoveBreakpoint();
    EXPECT_FALSE(p.link->HasBreakpoint());
    EXPECT_TRUE(p.link->IsTwin());
    EXPECT_EQ(p.link->SetBreakpoint(), 1);
    p.link->SetLinkType(VLINK_PARAMETER);
    EXPECT_EQ(p.link->SetBreakpoint(), 0);
    p.link->SetLinkType(VLINK_IO);
}

namespace {

// Two sibling boxes under one graph node, each over an engine behavior with
// an input, an output, an input parameter and an output parameter.
struct Siblings {
    Siblings() {
        graph = new VNode;
        graph->SetObject(new VRectangle(0));
        for (int i = 0; i < 2; ++i) {
            QzBehavior* b = CreateQzBehavior(i ? "B" : "A");
            b->UseGraph();
            b->AddInput("in");
            b->AddOutput("out");
            b->CreateInputParameter("pIn", 1);
            b->CreateOutputParameter("pOut", 1);
            engine[i] = b;
            nodes[i] = new VNode;
            boxes[i] = new VBehavior(10 + i);
            nodes[i]->SetObject(boxes[i]);
            boxes[i]->SetQzObject(b);
            boxes[i]->SetRect(0, 0, 100, 60);
            boxes[i]->Update();
            nodes[i]->SetPosition(VPointF(200.0f + 200.0f * float(i), 40));
            graph->AddChild(nodes[i]);
        }
    }
    ~Siblings() {
        graph->Release();
        for (QzBehavior* b : engine) QzDestroyObject(b);
    }
    VNode* graph;
    VNode* nodes[2];
    VBehavior* boxes[2];
    QzBehavior* engine[2];
};

}  // namespace

TEST(VLink, DrawnFromAnInputToASiblingOutputIsTurned) {
    App app;
    Siblings s;
    auto* ln = new VNode;
    auto* link = new VLink(20);
    ln->SetObject(link);
    ASSERT_EQ(link->SetSourcePin(s.boxes[1]->GetInputIOPin(0), s.nodes[1]), 0);
    auto* p1 = new VNode;
    p1->SetObject(new VFilledRect(0));
    p1->SetPosition(VPointF(380, 20));
    auto* p2 = new VNode;
    p2->SetObject(new VFilledRect(0));
    p2->SetPosition(VPointF(320, 20));
    link->AddControlPoint(p1);
    link->AddControlPoint(p2);
    ASSERT_EQ(link->SetDestinationPin(s.boxes[0]->GetOutputIOPin(0), s.nodes[0]), 0);
    EXPECT_EQ(link->GetSource(), s.nodes[0]);
    EXPECT_EQ(link->GetSourceType(), VT_BEHAVIOROUTPUT);
    EXPECT_EQ(link->GetDestination(), s.nodes[1]);
    EXPECT_EQ(link->GetControlPointAt(0), p2);  // bends in source-to-destination order
    ASSERT_NE(link->GetQzLink(), nullptr);
    EXPECT_EQ(link->GetQzLink()->GetInBehaviorIO(), s.engine[0]->GetOutput(0));
    EXPECT_EQ(link->GetOwnerNode(), s.graph);
    ln->Release();  // with its control points
}

// The author may link from any output of a box: the link keeps which one,
// starts at that output's pin and its engine link leaves that output.
TEST(VLink, ALinkFromASecondOutputKeepsItsIndexAndStartsThere) {
    App app;
    Siblings s;
    s.engine[0]->AddOutput("second");
    s.boxes[0]->Update();
    auto* ln = new VNode;
    auto* link = new VLink(41);
    ln->SetObject(link);
    ASSERT_EQ(link->SetSourcePin(s.boxes[0]->GetOutputIOPin(1), s.nodes[0]), 0);
    ASSERT_EQ(link->SetDestinationPin(s.boxes[1]->GetInputIOPin(0), s.nodes[1]), 0);
    EXPECT_EQ(link->GetSourceKind(), VLE_OUTPUT);
    EXPECT_EQ(link->GetSourceIndex(), 1);
    EXPECT_EQ(link->GetDestinationIndex(), 0);
    const VPointF from = link->GetSourceAnchor();
    const VPointF pin = s.nodes[0]->GetPosition() + s.boxes[0]->GetOutputAnchor(1) - VPointF(0.5f * UX(), 0.0f);
    EXPECT_FLOAT_EQ(from.x, pin.x);
    EXPECT_FLOAT_EQ(from.y, pin.y);
    EXPECT_NE(from.y, (s.nodes[0]->GetPosition() + s.boxes[0]->GetOutputAnchor(0)).y);
    ASSERT_NE(link->GetQzLink(), nullptr);
    EXPECT_EQ(link->GetQzLink()->GetInBehaviorIO(), s.engine[0]->GetOutput(1));
    ln->Release();
}

// A link from a box's output back into its own input goes round below the
// box: drawn straight it would lie under the box, only its label showing.
// It is hit where it is drawn, and its bounds take in the detour.
TEST(VLink, ALinkBackIntoItsOwnBoxGoesRoundBelowIt) {
    App app;
    Siblings s;
    auto* ln = new VNode;
    auto* link = new VLink(40);
    ln->SetObject(link);
    ASSERT_EQ(link->SetSourcePin(s.boxes[0]->GetOutputIOPin(0), s.nodes[0]), 0);
    ASSERT_EQ(link->SetDestinationPin(s.boxes[0]->GetInputIOPin(0), s.nodes[0]), 0);
    ASSERT_EQ(link->GetSource(), link->GetDestination());
    const VRectF box = s.nodes[0]->GetBoundingRect();
    const VPointF from = link->GetSourceAnchor(), to = link->GetDestinationAnchor();
    const float below = box.bottom + UY();
    struct Case {
        const char* where;
        VPointF at;
        bool hit;
    } cases[] = {
        {"below the box", VPointF((box.left + box.right) / 2, below), true},
        {"beyond the output", VPointF(from.x + UX(), (from.y + below) / 2), true},
        {"before the input", VPointF(to.x - UX(), (to.y + below) / 2), true},
        {"across the box", VPointF((from.x + to.x) / 2, (from.y + to.y) / 2), false},
    };
    for (const Case& c : cases) EXPECT_EQ(link->HitTest(c.at, 0.0f), c.hit) << c.where;
    link->FitToChildren();
    EXPECT_GE(link->GetRect().bottom, below);
    ln->Release();
}

namespace {

// A parameter link from the first sibling's output to the second's input.
int LinkParameters(Siblings& s, VNode** node) {
    *node = new VNode;
    auto* link = new VLink(30);
    (*node)->SetObject(link);
    EXPECT_EQ(link->SetSourcePin(s.boxes[0]->GetOutputParameterPin(0), s.nodes[0]), 0);
    return link->SetDestinationPin(s.boxes[1]->GetInputParameterPin(0), s.nodes[1]);
}

}  // namespace

TEST(VLink, AFedInputRefusesASecondParameterLink) {
    App app;
    Siblings s;
    VNode *first = nullptr, *second = nullptr;
    EXPECT_EQ(LinkParameters(s, &first), 0);
    EXPECT_EQ(s.engine[1]->GetInputParameter(0)->GetDirectSource(), s.engine[0]->GetOutputParameter(0));
    EXPECT_EQ(LinkParameters(s, &second), -1016);
    second->Release();
    first->Release();  // the binding goes with the link
    EXPECT_EQ(s.engine[1]->GetInputParameter(0)->GetDirectSource(), nullptr);
}

TEST(VLink, AnExportedInputRefusesAParameterLinkAndBindsNothing) {
    App app;
    Siblings s;
    VNode* pin = s.boxes[1]->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    auto* twin = new VNode;
    static_cast<VParamPin*>(pin->GetObject())->SetTwin(twin);
    VNode* link = nullptr;
    EXPECT_EQ(LinkParameters(s, &link), -1016);
    EXPECT_EQ(s.engine[1]->GetInputParameter(0)->GetDirectSource(), nullptr);
    EXPECT_EQ(s.engine[1]->GetInputParameter(0)->GetSharedSource(), nullptr);
    EXPECT_EQ(s.engine[0]->GetOutputParameter(0)->GetDestinationCount(), 0);
    static_cast<VParamPin*>(pin->GetObject())->SetTwin(nullptr);
    link->Release();
    twin->Release();
}

namespace {

class BoxView : public VGraphWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, 800, 600}; }
};

// A behavior box 40 x 20 with one input and one output at (x, 20).
VNode* IOBox(VManager* m, float x) {
    QzBehavior* b = CreateQzBehavior("B");
    b->AddInput("in");
    b->AddOutput("out");
    VNode* n = m->CreateObject(VT_BEHAVIOR);
    BoxOf(n)->SetQzObject(b);
    BoxOf(n)->SetRect(0, 0, 40, 20);
    BoxOf(n)->Update();
    n->SetPosition(VPointF(x, 20));
    return n;
}

}  // namespace

// An activation link keeps its anchors between asks: every change below
// moves one of them, and the link answers where it is now.
TEST(VLink, KeptAnchorsFollowWhatMovesThem) {
    App app;
    BoxView view;
    auto* m = new VManager;
    m->ClearAll(1, 0);
    m->AddGraph(&view);
    m->GetGrid()->SetSnapping(0);
    VNode* a = IOBox(m, 100);
    VNode* b = IOBox(m, 200);
    VNode* linkNode = m->CreateObject(VT_LINK);
    auto* link = static_cast<VLink*>(linkNode->GetObject());
    link->SetSourcePin(BoxOf(a)->GetOutputIOPin(0), a);
    ASSERT_EQ(link->SetDestinationPin(BoxOf(b)->GetInputIOPin(0), b), 0);
    auto source = [&] { return a->GetPosition() + BoxOf(a)->GetOutputAnchor(0) - VPointF(0.5f * UX(), 0.0f); };
    auto destination = [&] { return b->GetPosition() + BoxOf(b)->GetInputAnchor(0) + VPointF(0.5f * UX(), 0.0f); };
    const float unit = UX();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the source box placed", [&] { a->SetPosition(VPointF(110, 30)); }},
        {"the destination box offset", [&] { b->Offset(VPointF(5, -3)); }},
        {"the output pin placed", [&] { BoxOf(a)->GetOutputIOPin(0)->SetPosition(VPointF(44, 0)); }},
        {"the input pin's rectangle", [&] { BoxOf(b)->GetInputIOPin(0)->GetObject()->SetRect(VRectF(0, 0, 30, 24)); }},
        {"the layout unit", [&] { VManager::SetUnitX(unit + 4.0f); }},
    };
    for (const Case& c : cases) {
        const VPointF keptSource = link->GetSourceAnchor(), keptDestination = link->GetDestinationAnchor();
        c.change();
        EXPECT_EQ(link->GetSourceAnchor(), source()) << c.what;
        EXPECT_EQ(link->GetDestinationAnchor(), destination()) << c.what;
        EXPECT_FALSE(link->GetSourceAnchor() == keptSource && link->GetDestinationAnchor() == keptDestination)
            << c.what << " moved no anchor";
    }
    // A selection moves nothing: the boxes highlighted and back keep them.
    const std::uint64_t changes = theGeometryChanges;
    BoxOf(a)->SetHighlight(true);
    BoxOf(b)->SetHighlight(true);
    BoxOf(a)->SetHighlight(false);
    EXPECT_EQ(theGeometryChanges, changes);
    VManager::SetUnitX(unit);
    m->RemoveGraph(&view);
    m->ClearAll(1, 0);
    m->Release();
}

namespace {

const char* theDelayEntry = nullptr;

int EnterDelay(CString& text) {
    if (!theDelayEntry) return IDCANCEL;
    text = theDelayEntry;
    return IDOK;
}

}  // namespace

TEST(VLink, TheDelayEditSetsBothDelaysAndNeverANegativeOne) {
    App app;
    Siblings s;
    auto* ln = new VNode;
    auto* link = new VLink(50);
    ln->SetObject(link);
    ASSERT_EQ(link->SetSourcePin(s.boxes[0]->GetOutputIOPin(0), s.nodes[0]), 0);
    ASSERT_EQ(link->SetDestinationPin(s.boxes[1]->GetInputIOPin(0), s.nodes[1]), 0);
    QzBehaviorLink* engineLink = link->GetQzLink();
    ASSERT_NE(engineLink, nullptr);
    SetVLinkDelayEditor(EnterDelay);
    struct Case {
        const char* entry;
        int result;
        int delay;
        int current;
    } cases[] = {{"3", -1100, 3, 3}, {"-5", -1100, 0, 0}, {nullptr, 0, 0, 7}};
    for (const Case& c : cases) {
        theDelayEntry = c.entry;
        engineLink->SetActivationDelay(7);
        EXPECT_EQ(link->OnDoubleClick(), c.result) << (c.entry ? c.entry : "cancel");
        EXPECT_EQ(engineLink->GetInitialActivationDelay(), c.delay) << (c.entry ? c.entry : "cancel");
        EXPECT_EQ(engineLink->GetActivationDelay(), c.current) << (c.entry ? c.entry : "cancel");
    }
    SetVLinkDelayEditor(nullptr);
    // A parameter link has no delay to edit.
    VNode* parameterLink = new VNode;
    auto* pl = new VLink(51);
    parameterLink->SetObject(pl);
    ASSERT_EQ(pl->SetSourcePin(s.boxes[0]->GetOutputParameterPin(0), s.nodes[0]), 0);
    ASSERT_EQ(pl->SetDestinationPin(s.boxes[1]->GetInputParameterPin(0), s.nodes[1]), 0);
    EXPECT_EQ(pl->OnDoubleClick(), 0);
    parameterLink->Release();
    ln->Release();
}

TEST(VLink, LoadedEndsTakeTheirKindFromTheTypeCode) {
    App app;
    struct Case {
        int type;
        int source;
        int destination;
    } cases[] = {
        {VT_STARTER, 2, 4},    {VT_PARAM, 3, 3},          {VT_BEHAVIORINPUT, 1, 1},
        {VT_PARAMIN, 1, 1},    {VT_BEHAVIOROUTPUT, 0, 0}, {VT_PARAMOUT, 0, 0},
        {VT_PARAMLOCAL, 2, 2}, {VT_PARAMTARGET, 4, 4},    {VT_RECTANGLE, 4, 4},
    };
    for (const Case& c : cases) {
        VLink link(60);
        // Ends left unchanged keep the target kind given first.
        link.SetLoadedSource(0, 0, VT_PARAMTARGET);
        link.SetLoadedDestination(0, 0, VT_PARAMTARGET);
        EXPECT_EQ(link.SetLoadedSource(11, 5, c.type), 0);
        EXPECT_EQ(link.SetLoadedDestination(12, 6, c.type), 0);
        EXPECT_EQ(link.GetSourceKind(), c.source) << c.type;
        EXPECT_EQ(link.GetDestinationKind(), c.destination) << c.type;
        EXPECT_EQ(link.GetSourceQzID(), 11u);
        EXPECT_EQ(link.GetDestinationIndex(), 6);
    }
}

// Which pairs of ends make a link, by the end types and how the two end
// nodes relate; a link drawn from its destination end is turned round.
TEST(VLink, EndPairsAreCheckedAndTurnedByHowTheOwnersRelate) {
    App app;
    enum Relation { Siblings, SourceContains, DestinationContains, Other };
    enum Outcome { Invalid, Valid, Turned };
    struct Case {
        int linkType;
        int source;
        int destination;
        Relation relation;
        Outcome outcome;
    };
    const Case cases[] = {
        {VLINK_IO, VT_BEHAVIORINPUT, VT_BEHAVIOROUTPUT, Siblings, Turned},
        {VLINK_IO, VT_BEHAVIORINPUT, VT_BEHAVIOROUTPUT, Other, Invalid},
        {VLINK_IO, VT_BEHAVIORINPUT, VT_BEHAVIOROUTPUT, SourceContains, Invalid},
        {VLINK_IO, VT_BEHAVIORINPUT, VT_BEHAVIORINPUT, SourceContains, Valid},
        {VLINK_IO, VT_BEHAVIORINPUT, VT_BEHAVIORINPUT, Other, Valid},
        {VLINK_IO, VT_BEHAVIORINPUT, VT_BEHAVIORINPUT, DestinationContains, Turned},
        {VLINK_IO, VT_BEHAVIOROUTPUT, VT_BEHAVIORINPUT, Siblings, Valid},
        {VLINK_IO, VT_BEHAVIOROUTPUT, VT_BEHAVIORINPUT, SourceContains, Invalid},
        {VLINK_IO, VT_BEHAVIOROUTPUT, VT_BEHAVIOROUTPUT, DestinationContains, Valid},
        {VLINK_IO, VT_BEHAVIOROUTPUT, VT_BEHAVIOROUTPUT, SourceContains, Turned},
        {VLINK_PARAMETER, VT_PARAMLOCAL, VT_PARAMIN, SourceContains, Valid},
        {VLINK_PARAMETER, VT_PARAMLOCAL, VT_PARAMIN, Siblings, Invalid},
        {VLINK_PARAMETER, VT_PARAM, VT_PARAMOUT, SourceContains, Turned},
        {VLINK_PARAMETER, VT_PARAMIN, VT_PARAMOUT, Siblings, Turned},
        {VLINK_PARAMETER, VT_PARAMIN, VT_PARAMTARGET, SourceContains, Valid},
        {VLINK_PARAMETER, VT_PARAMIN, VT_PARAMLOCAL, DestinationContains, Turned},
        {VLINK_PARAMETER, VT_PARAMOUT, VT_PARAMIN, Siblings, Valid},
        {VLINK_PARAMETER, VT_PARAMOUT, VT_PARAMOUT, DestinationContains, Valid},
        {VLINK_PARAMETER, VT_PARAMOUT, VT_PARAMOUT, SourceContains, Turned},
        {VLINK_PARAMETER, VT_PARAMOUT, VT_PARAMLOCAL, DestinationContains, Valid},
    };
    for (const Case& c : cases) {
        // a and b are children of the graph g; d is a child of b.
        VNode* nodes[4];
        for (int i = 0; i < 4; ++i) {
            nodes[i] = new VNode;
            nodes[i]->SetObject(new VStarter(i + 1));
        }
        VNode *g = nodes[0], *a = nodes[1], *b = nodes[2], *d = nodes[3];
        g->AddChild(a);
        g->AddChild(b);
        b->AddChild(d);
        VNode* ends[][2] = {{a, b}, {g, a}, {a, g}, {a, d}};
        VNode* from = ends[c.relation][0];
        VNode* to = ends[c.relation][1];
        auto* linkNode = new VNode;
        auto* link = new VLink(9);
        linkNode->SetObject(link);
        link->SetLinkType(c.linkType);
        link->SetLoadedSource(0, 0, c.source);
        link->SetLoadedDestination(0, 0, c.destination);
        link->SetSourceNode(from);
        link->SetDestinationNode(to);
        const std::string what =
            std::to_string(c.source) + "->" + std::to_string(c.destination) + " relation " + std::to_string(c.relation);
        EXPECT_EQ(link->CheckOrientation(), c.outcome == Invalid ? 0 : 1) << what;
        const bool turned = c.outcome == Turned;
        EXPECT_EQ(link->GetSource(), turned ? to : from) << what;
        EXPECT_EQ(link->GetSourceType(), turned ? c.destination : c.source) << what;
        linkNode->Release();
        g->Release();
    }
}
