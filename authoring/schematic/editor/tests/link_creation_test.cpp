// Drawing links with the link action: an IO link with a control point
// through the engine and back after a save, where control points lie, loops
// on one behavior, a parameter input that already has a source, and a right
// click.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzObjectArray.h"
#include "SchematicFixture.h"
#include "blocks/Blocks.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKStatusBar.h"

namespace {

using stest::Schematic;

class Links : public Schematic {
protected:
    VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    // A graph box opened; a building block sized to its pins and title as
    // the editor leaves a new one (a bare box has no body to draw).
    void Open(VNode* n) {
        if (Box(n)->IsBuildingBlock()) {
            Box(n)->FitToPins(1);
            return;
        }
        if (Box(n)->IsMinimized()) Box(n)->Minimize(1);
    }
    void Click(POINT p) {
        Press(p.x, p.y);
        Release(p.x, p.y);
    }
    // Two sources at the left and a target at the right, opened and drawn.
    std::array<VNode*, 3> SourcesAndTarget(QzBehavior* first, QzBehavior* second, QzBehavior* target) {
        std::array<VNode*, 3> n{AddBehavior(scriptNode, first, 200, 40), AddBehavior(scriptNode, second, 200, 220),
                                AddBehavior(scriptNode, target, 500, 140)};
        for (VNode* node : n) Open(node);
        Window()->Draw(nullptr, true, nullptr, false);
        return n;
    }
    // The link action from the first output parameter of `from` to the
    // first input parameter of `to`.
    void LinkParameters(VNode* from, VNode* to) {
        Command(kTbLink);
        Click(PointOn(from, Box(from)->GetOutputParameterPin(0)));
        Click(PointOn(to, Box(to)->GetInputParameterPin(0)));
        Idle();
    }
    // A client point where a pick finds `pin` as the active child of
    // `owner`, searched around the pin (a script is too large to search).
    POINT PointNear(VNode* owner, VNode* pin) {
        const POINT c = At(pin->GetAbsolutePosition());
        for (int y = c.y - 30; y <= c.y + 30; ++y)
            for (int x = c.x - 30; x <= c.x + 30; ++x) {
                VNode* n = Manager()->PickObject(&view->GetScriptColumn().Scripts(), x, y, nullptr, Window(), 1, 1, -1);
                if (n == owner && static_cast<VComposite*>(n->GetObject())->GetActiveChild() == pin) return POINT{x, y};
            }
        ADD_FAILURE() << "no point picks the pin";
        return POINT{-1, -1};
    }
    // The rubber band seen as the points that differ between the window
    // without it and `with`: every one on the line from `from` to `to`
    // (client points), the one farthest from the cursor at `from`; solid
    // black, or dotted blue, every other few pixels left as they were.
    static void ExpectBand(const Picture& with, const std::vector<POINT>& changed, POINT from, POINT to, bool dotted) {
        ASSERT_FALSE(changed.empty()) << "no rubber band";
        const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
        auto distance = [](POINT a, POINT b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); };
        int offLine = 0, wrongColour = 0;
        POINT farthest = changed.front(), firstOff{0, 0};
        for (POINT p : changed) {
            const double t = std::clamp(((p.x - from.x) * dx + (p.y - from.y) * dy) / (length * length), 0.0, 1.0);
            const POINT near{static_cast<LONG>(std::lround(from.x + t * dx)),
                             static_cast<LONG>(std::lround(from.y + t * dy))};
            if (distance(p, near) > 1.5 && offLine++ == 0) firstOff = p;
            const COLORREF c = with.At(p);
            if (dotted ? (GetRValue(c) != 0 || GetGValue(c) != 0 || GetBValue(c) == 0) : c != RGB(0, 0, 0))
                ++wrongColour;
            if (distance(p, to) > distance(farthest, to)) farthest = p;
        }
        EXPECT_EQ(offLine, 0) << "first at " << firstOff.x << "," << firstOff.y;
        EXPECT_EQ(wrongColour, 0);
        EXPECT_LE(distance(farthest, from), 2.5)
            << "starts at " << farthest.x << "," << farthest.y << ", not " << from.x << "," << from.y;
        const double steps = std::max(std::fabs(dx), std::fabs(dy));
        if (dotted) {
            EXPECT_GT(changed.size(), steps * 0.3);
            EXPECT_LT(changed.size(), steps * 0.7) << "dotted";
        } else {
            EXPECT_GT(changed.size(), steps * 0.8);
        }
    }
    VLink* OnlyLinkOf(VNode* behavior) {
        CUIKList links;
        static_cast<VParamAble*>(behavior->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* n = static_cast<VNode*>(links.GetCurrent());
            if (n && IsVNodeKindOf(n, VT_LINK)) return static_cast<VLink*>(n->GetObject());
        }
        return nullptr;
    }
};

TEST_F(Links, AnIOLinkWithAControlPointGoesIntoTheEngineAndComesBackAfterASave) {
    theSchematicSettings.defaultLinkDelay = 3;
    QzBehavior* delayer = Block(zblocks::kDelayer);
    QzBehavior* counter = Block(zblocks::kPerFrameCounter);
    VNode* d = AddBehavior(scriptNode, delayer, 220, 60);
    VNode* c = AddBehavior(scriptNode, counter, 520, 200);
    Open(d);
    Open(c);
    Window()->Draw(nullptr, true, nullptr, false);
    Command(kTbLink);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLink), 1);
    Click(PointOn(d, Box(d)->GetOutputIOPin(0)));
    Click(At(VPointF(400, 140)));
    Click(PointOn(c, Box(c)->GetInputIOPin(0)));
    Idle();
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLink), 0);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    QzBehaviorLink* engineLink = script->GetSubBehaviorLink(0);
    EXPECT_EQ(engineLink->GetActivationDelay(), 3);
    EXPECT_EQ(engineLink->GetInitialActivationDelay(), 3);
    VLink* link = OnlyLinkOf(d);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetSourceQzID(), delayer->GetOutput(0)->GetID());
    EXPECT_EQ(link->GetDestinationQzID(), counter->GetInput(0)->GetID());
    ASSERT_EQ(link->GetControlPointCount(), 1);
    VPointF point = link->GetControlPointAt(0)->GetAbsolutePosition();
    VPointF from = link->GetSourceAnchor();
    const float dx = std::fabs(point.x - from.x), dy = std::fabs(point.y - from.y);
    EXPECT_GE(point.x, 170.0f);
    EXPECT_TRUE(dx < 4.0f || dy < 4.0f || std::fabs(dx - dy) < 4.0f) << dx << "," << dy;
    // Both blocks whole, the link bent at its control point and its delay
    // beside the first segment.
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-io-link-with-control-point")));

    // Saved through the graph manager and rebuilt from the chunk.
    view->GetPersistence().SaveGraphs(view->GetVectorWindow());
    ASSERT_NE(script->GetInterfaceChunk(), nullptr);
    const QZ_ID out = delayer->GetOutput(0)->GetID(), in = counter->GetInput(0)->GetID();
    view->Clear();
    QzObjectArray* loaded = CreateQzObjectArray();
    loaded->InsertRear(script);
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), loaded, 0);
    DeleteQzObjectArray(loaded);
    scriptNode = GetNodeFromQzObject(script);
    ASSERT_NE(scriptNode, nullptr);
    VNode* dAgain = GetNodeFromQzObject(delayer);
    ASSERT_NE(dAgain, nullptr);
    VLink* again = OnlyLinkOf(dAgain);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSourceQzID(), out);
    EXPECT_EQ(again->GetDestinationQzID(), in);
    EXPECT_EQ(again->GetControlPointCount(), 1);
}

TEST_F(Links, AControlPointLiesOnAStraightOrDiagonalSegmentRightOfTheColumn) {
    VNode* d = AddBehavior(scriptNode, Block(zblocks::kDelayer), 220, 60);
    VNode* c = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 520, 200);
    Open(d);
    Open(c);
    Window()->Draw(nullptr, true, nullptr, false);
    VNode* pin = Box(d)->GetOutputIOPin(0);
    const VRectF r = pin->GetBoundingRect();
    const VPointF from = pin->GetAbsolutePosition() + VPointF((r.right - r.left) / 2.0f, (r.bottom - r.top) / 2.0f);
    struct Case {
        const char* name;
        VPointF offset;
        bool diagonal;
    };
    const Case cases[] = {{"far left, level", VPointF(-300, 6), false}, {"down right", VPointF(80, 66), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Command(kTbLink);
        Click(PointOn(d, pin));
        Click(At(from + k.offset));
        Click(PointOn(c, Box(c)->GetInputIOPin(0)));
        Idle();
        VLink* link = OnlyLinkOf(d);
        ASSERT_NE(link, nullptr) << Lines();
        ASSERT_EQ(link->GetControlPointCount(), 1);
        const VPointF point = link->GetControlPointAt(0)->GetAbsolutePosition();
        const VPointF start = link->GetSourceAnchor();
        const float dx = point.x - start.x, dy = point.y - start.y;
        if (k.diagonal) {
            EXPECT_NEAR(dx, dy, 4.0f);
            EXPECT_GT(dy, 40.0f);
        } else {
            // Level with the source, and pushed right of the left parts'
            // column by a unit and a half.
            EXPECT_NEAR(dy, 0.0f, 4.0f);
            EXPECT_GE(point.x, 166.0f);
            EXPECT_LE(point.x, 174.0f);
        }
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), link->GetNode(), nullptr, 0);
    }
}

// A control point of a link inside a behavior stays a unit and 5.0 inside
// the behavior's border; one of a link in a script stays 5.0 above the
// script's bottom.
TEST_F(Links, AControlPointStaysInsideTheBehaviorOrScriptOfItsSource) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 260);
    VNode* inner = AddBehavior(group, Block(zblocks::kDelayer), 280, 160);
    VNode* innerTarget = AddBehavior(group, Block(zblocks::kPerFrameCounter), 480, 260);
    VNode* outer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 220, 420);
    VNode* outerTarget = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 520, 420);
    for (VNode* n : {group, inner, innerTarget, outer, outerTarget}) Open(n);
    Window()->Draw(nullptr, true, nullptr, false);
    const float u = VManager::GetUnitX(), margin = 5.0f;
    const VRectF size = group->GetBoundingRect();
    const VPointF at = group->GetAbsolutePosition();
    const VRectF inside(at.x + u + margin, at.y + u + margin, at.x + (size.right - size.left) - u - margin,
                        at.y + (size.bottom - size.top) - u - margin);
    const float scriptBottom =
        scriptNode->GetPosition().y + static_cast<VScript*>(scriptNode->GetObject())->GetHeight() - margin;
    struct Case {
        const char* name;
        VNode *from, *to;
        VPointF offset;  // from the source pin, along one axis
        float x, y;      // where the point must end, 0 for the axis kept
    };
    const Case cases[] = {
        {"right of the behavior", inner, innerTarget, VPointF(500, 0), inside.right, 0},
        {"below the behavior", inner, innerTarget, VPointF(0, 300), 0, inside.bottom},
        {"above the behavior", inner, innerTarget, VPointF(0, -140), 0, inside.top},
        {"below the script", outer, outerTarget, VPointF(0, 150), 0, scriptBottom},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VNode* pin = Box(k.from)->GetOutputIOPin(0);
        const VRectF r = pin->GetBoundingRect();
        const VPointF from = pin->GetAbsolutePosition() + VPointF((r.right - r.left) / 2, (r.bottom - r.top) / 2);
        Command(kTbLink);
        Click(PointOn(k.from, pin));
        Click(At(from + k.offset));
        Click(PointOn(k.to, Box(k.to)->GetInputIOPin(0)));
        Idle();
        VLink* link = OnlyLinkOf(k.from);
        ASSERT_NE(link, nullptr) << Lines();
        ASSERT_EQ(link->GetControlPointCount(), 1);
        const VPointF point = link->GetControlPointAt(0)->GetAbsolutePosition();
        // Placed points snap to a fifth of a unit.
        if (k.x != 0) {
            EXPECT_NEAR(point.x, k.x, u / 5);
        }
        if (k.y != 0) {
            EXPECT_NEAR(point.y, k.y, u / 5);
        }
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), link->GetNode(), nullptr, 0);
    }
}

// An IO link back to its own source pin is refused as such, and leaves
// nothing.
TEST_F(Links, ALinkBackToItsOwnSourcePinIsRefusedAsTheSamePin) {
    VNode* n = AddBehavior(scriptNode, Block(zblocks::kDelayer), 260, 120);
    Open(n);
    Window()->Draw(nullptr, true, nullptr, false);
    Command(kTbLink);
    Click(PointOn(n, Box(n)->GetOutputIOPin(0)));
    Click(PointOn(n, Box(n)->GetOutputIOPin(0)));
    Idle();
    EXPECT_NE(Lines().find("Invalid IO link : same IO picked"), std::string::npos) << Lines();
    EXPECT_EQ(OnlyLinkOf(n), nullptr);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
}

TEST_F(Links, ALoopOnOneBehaviorNeedsAControlPointWhenTheAutomaticDelayIsOn) {
    theSchematicSettings.autoLoopLinkDelay = 1;
    theSchematicSettings.defaultLinkDelay = 3;
    QzBehavior* delayer = Block(zblocks::kDelayer);
    VNode* d = AddBehavior(scriptNode, delayer, 260, 120);
    Open(d);
    Window()->Draw(nullptr, true, nullptr, false);
    struct Case {
        bool point;
        int links;
    };
    for (const Case& k : {Case{false, 0}, Case{true, 1}}) {
        Command(kTbLink);
        Click(PointOn(d, Box(d)->GetOutputIOPin(0)));
        if (k.point) Click(At(VPointF(380, 60)));
        Click(PointOn(d, Box(d)->GetInputIOPin(0)));
        Idle();
        EXPECT_EQ(script->GetSubBehaviorLinkCount(), k.links) << k.point;
        if (!k.point) {
            EXPECT_NE(Lines().find("Invalid IO link : you must create a least one control point for loops on the same "
                                   "behavior"),
                      std::string::npos)
                << Lines();
        }
    }
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(script->GetSubBehaviorLink(0)->GetActivationDelay(), 1);
    EXPECT_EQ(script->GetSubBehaviorLink(0)->GetInitialActivationDelay(), 1);
}

TEST_F(Links, AFedInputAsksBeforeItsLinkIsReplaced) {
    QzBehavior* a = Block(zblocks::kParameterSetter);
    QzBehavior* b = Block(zblocks::kParameterSetter);
    QzBehavior* c = Block(zblocks::kParameterSetter);
    auto [na, nb, nc] = SourcesAndTarget(a, b, c);
    auto link = [&, target = nc](VNode* from) { LinkParameters(from, target); };
    link(na);
    ASSERT_EQ(c->GetInputParameter(0)->GetDirectSource(), a->GetOutputParameter(0)) << Lines();
    struct Case {
        int answer;
        QzBehavior* source;
    };
    for (const Case& k : {Case{IDNO, a}, Case{IDYES, b}}) {
        WinClearMessageBoxLog();
        WinSetMessageBoxAnswer(k.answer);
        link(nb);
        auto boxes = WinMessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Parameters already linked. Do you want to delete existing link?");
        EXPECT_EQ(c->GetInputParameter(0)->GetDirectSource(), k.source->GetOutputParameter(0)) << k.answer;
    }
    EXPECT_EQ(OnlyLinkOf(na), nullptr);
    EXPECT_NE(OnlyLinkOf(nb), nullptr);
}

TEST_F(Links, AFedInputKeepsItsLinkWhenTheNewSourceIsOfAnotherType) {
    QzBehavior* a = Block(zblocks::kParameterSetter);
    QzBehavior* timer = Block(zblocks::kTimer);
    QzBehavior* c = Block(zblocks::kParameterSetter);
    auto [na, nt, nc] = SourcesAndTarget(a, timer, c);
    auto link = [&, target = nc](VNode* from) { LinkParameters(from, target); };
    link(na);
    ASSERT_EQ(c->GetInputParameter(0)->GetDirectSource(), a->GetOutputParameter(0)) << Lines();
    // The timer's float cannot feed the integer input: refused before the
    // question whether to replace, and the old link stays.
    WinClearMessageBoxLog();
    WinSetMessageBoxAnswer(IDYES);
    link(nt);
    EXPECT_TRUE(WinMessageBoxLog().empty());
    EXPECT_NE(Lines().find("Invalid Parameter link"), std::string::npos) << Lines();
    EXPECT_EQ(c->GetInputParameter(0)->GetDirectSource(), a->GetOutputParameter(0));
    EXPECT_NE(OnlyLinkOf(na), nullptr);
    EXPECT_EQ(OnlyLinkOf(nt), nullptr);
}

// While a link waits for its destination a rubber band runs from its start
// to the cursor: the middle of the source pin, put on the middle of its grid
// cell when the grid snaps, half a unit outside a behavior's input or output;
// a local parameter's start lies half a unit into its box; after a control
// point, the point. Solid black for an IO link, dotted blue for a parameter
// link.
TEST_F(Links, TheRubberBandRunsFromTheLinksStartToTheCursorInItsStyle) {
    VNode* box = AddGraphBehavior(scriptNode, "Box", 220, 60, 100, 60);
    VNode* setter = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 420, 200);
    Open(setter);
    VNode* local =
        static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(300, 300, nullptr, 0, 1);
    ASSERT_NE(local, nullptr);
    Window()->Draw(nullptr, true, nullptr, false);
    const float half = VManager::GetUnitX() * 0.5f;
    struct Case {
        const char* name;
        VNode* owner;
        VNode* pin;
        int snap;
        float shift;    // along x, from the (snapped) middle
        bool point;     // a control point laid first
        POINT towards;  // the cursor, from the start
        bool dotted;
    };
    const Case cases[] = {
        {"a behavior's output", box, Box(box)->GetOutputIOPin(0), 1, -half, false, {150, 90}, false},
        {"a behavior's input", box, Box(box)->GetInputIOPin(0), 1, half, false, {40, 160}, false},
        {"an output, the grid not snapping", box, Box(box)->GetOutputIOPin(0), 0, -half, false, {150, 90}, false},
        {"an output, after a control point", box, Box(box)->GetOutputIOPin(0), 1, 0, true, {120, -60}, false},
        {"a parameter output", setter, Box(setter)->GetOutputParameterPin(0), 1, 0, false, {160, 70}, true},
        {"a local parameter, the grid not snapping", scriptNode, local, 0, 0, false, {200, 60}, true},
        // The style of the parameter links before is not kept.
        {"an output after parameter links", box, Box(box)->GetOutputIOPin(0), 1, -half, false, {150, 90}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Manager()->GetGrid()->SetSnapping(k.snap);
        Command(kTbLink);
        Click(k.owner == scriptNode ? PointNear(k.owner, k.pin) : PointOn(k.owner, k.pin));
        ASSERT_TRUE(view->GetLinkTool().IsLinking()) << Lines();
        VPointF start = k.pin->GetAbsolutePosition();
        if (k.owner == scriptNode) {
            start = start + VPointF(half, half);
        } else {
            const VRectF r = k.pin->GetBoundingRect();
            start = start + VPointF((r.right - r.left) / 2, (r.bottom - r.top) / 2);
        }
        if (k.snap) {
            auto cell = [half](float v) { return std::floor(v / (2 * half)) * 2 * half + half; };
            start = VPointF(cell(start.x), cell(start.y));
        }
        start.x += k.shift;
        if (k.point) {
            const POINT point = At(start + VPointF(60, 0));
            MoveTo(point.x, point.y, 0);
            Click(point);
            VLink* link = OnlyLinkOf(k.owner);
            ASSERT_NE(link, nullptr);
            ASSERT_EQ(link->GetControlPointCount(), 1);
            start = link->GetControlPointAt(0)->GetAbsolutePosition();
            // The point is drawn with the graph, and no band from before it.
            const Picture laid = Snap();
            Window()->Draw(nullptr, true, nullptr, false);
            EXPECT_TRUE(Changes(Snap(), laid).empty());
        }
        const POINT from = At(start), to{from.x + k.towards.x, from.y + k.towards.y};
        // Each new position first puts back what the band covered before.
        const Picture before = Snap();
        MoveTo((from.x + to.x) / 2, to.y, 0);
        MoveTo(to.x, to.y, 0);
        const Picture after = Snap();
        ExpectBand(after, Changes(before, after), from, to, k.dotted);
        view->HandleKey(VK_ESCAPE, 0, 0, 0);
        Idle();
    }
}

std::uint32_t gTicks = 0;

// A link drawn to the window's edge scrolls the graph by a unit: the window
// shows the graph at its new place and the rubber band again, from the
// source pin, which moved with the graph, to the cursor.
TEST_F(Links, AtTheEdgeTheGraphScrollsUnderTheRubberBand) {
    const SchematicTickSource previous = SetSchematicTickSource([] { return gTicks; });
    VNode* box = AddGraphBehavior(scriptNode, "Box", 220, 60, 100, 60);
    // Under the band: the graph moving changes what lies under it.
    AddGraphBehavior(scriptNode, "Between", 500, 100, 100, 60);
    WideRanges();
    Manager()->SetOrigin(VPointF(0, 0), Window());
    Window()->Draw(nullptr, true, nullptr, false);
    RECT c{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &c);
    gTicks = 1000;
    Command(kTbLink);
    VNode* pin = Box(box)->GetOutputIOPin(0);
    Click(PointOn(box, pin));
    const VPointF start = view->GetLinkTool().GetStart();
    const POINT edge{c.right - 2, At(start).y + 100};
    MoveTo(edge.x, edge.y, 0);
    gTicks += 50;
    Idle();
    ASSERT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, VManager::GetUnitX()) << "one unit scrolled";
    const Picture shown = Snap();
    Window()->Draw(nullptr, true, nullptr, false);
    ExpectBand(shown, Changes(Snap(), shown), At(start), edge, false);
    view->HandleKey(VK_ESCAPE, 0, 0, 0);
    Idle();
    SetSchematicTickSource(previous);
}

TEST_F(Links, ARightClickEndsTheLinkWithoutAMenu) {
    QzBehavior* delayer = Block(zblocks::kDelayer);
    VNode* d = AddBehavior(scriptNode, delayer, 260, 120);
    Window()->Draw(nullptr, true, nullptr, false);
    Command(kTbLink);
    Click(PointOn(d, Box(d)->GetOutputIOPin(0)));
    EXPECT_EQ(view->GetLinkTool().GetState(), 5);
    // The source pin is the selection while the link is drawn.
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().IsInSelection(Box(d)->GetOutputIOPin(0)), 1);
    POINT p = At(VPointF(500, 300));
    ::SendMessage(Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    Idle();
    ::SendMessage(Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Idle();
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(view->GetLinkTool().GetState(), 0);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 0);
    auto* popup = dynamic_cast<CUIKPopupMenu*>(frame->GetControl(kTbPopup));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetItemCount(), 0);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(OnlyLinkOf(d), nullptr);
}

// While an arrow key is held, the mouse over the armed link tool is left
// alone: the selection pane does not name the pin under it until the key
// is let go.
TEST_F(Links, WhileAnArrowKeyIsHeldTheArmedLinkToolNamesNoPin) {
    VNode* d = AddBehavior(scriptNode, Block(zblocks::kDelayer), 220, 60);
    Open(d);
    Window()->Draw(nullptr, true, nullptr, false);
    const POINT out = PointOn(d, Box(d)->GetOutputIOPin(0));
    view->HandleKey('L', 0, 0, 0);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    auto named = [this] {
        CUIKString text;
        app.bar->GetGraphicItem(kStatusSelection)->GetText(&text);
        return std::string(static_cast<const char*>(text));
    };
    SetStatusSelectionText("");
    BYTE keys[256] = {};
    keys[VK_UP] = 0x80;
    ::SetKeyboardState(keys);
    MoveTo(out.x, out.y);
    EXPECT_EQ(named(), "");
    keys[VK_UP] = 0;
    ::SetKeyboardState(keys);
    MoveTo(out.x, out.y);
    EXPECT_NE(named(), "");
    view->GetActionSlots().SetPrimaryAction(0, 0);
    Idle();
}

// With automatic links a click on a behavior's input, as on any pin, starts
// the link tool from it.
TEST_F(Links, WithAutomaticLinksAClickOnAnInputStartsALink) {
    const int saved = theSchematicSettings.automaticLink;
    const int answer = stest::DragAnswer::value;
    theSchematicSettings.automaticLink = 1;
    stest::DragAnswer::value = 0;
    VNode* c = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 520, 60);
    Open(c);
    Window()->Draw(nullptr, true, nullptr, false);
    const POINT in = PointOn(c, Box(c)->GetInputIOPin(0));
    Press(in.x, in.y);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    Release(in.x, in.y);
    view->GetActionSlots().SetPrimaryAction(0, 0);
    Idle();
    stest::DragAnswer::value = answer;
    theSchematicSettings.automaticLink = saved;
}

// With "Automatic Link" on, a press on an output starts a link at once: a
// drag that ends on an input links the two, one that ends on empty space
// leaves nothing; the L key arms the same tool for a click on the output and
// a click on the input. A click elsewhere that comes before the program took
// the drag's release (a busy program reads them together) leaves the link
// made. With the setting off, as it is by default, the same drag links
// nothing, and the L key still links by two clicks.
TEST_F(Links, ADragFromAnOutputToAnInputLinksThemAndTheLKeyLinksByTwoClicks) {
    EXPECT_EQ(theSchematicSettings.automaticLink, 0) << "off by default";
    const int saved = theSchematicSettings.automaticLink;
    enum Gesture { kDragToInput, kDragToNothing, kKeyThenClicks, kDragToInputThenClickAtOnce };
    struct Case {
        int automatic;
        Gesture gesture;
        int links;
    } cases[] = {{1, kDragToInput, 1},   {1, kDragToNothing, 0},
                 {1, kKeyThenClicks, 1}, {1, kDragToInputThenClickAtOnce, 1},
                 {0, kDragToInput, 0},   {0, kKeyThenClicks, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "automatic " << k.automatic << ", gesture " << k.gesture);
        theSchematicSettings.automaticLink = k.automatic;
        QzBehavior* delayer = Block(zblocks::kDelayer);
        QzBehavior* counter = Block(zblocks::kPerFrameCounter);
        VNode* d = AddBehavior(scriptNode, delayer, 220, 60);
        VNode* c = AddBehavior(scriptNode, counter, 520, 60);
        Open(d);
        Open(c);
        Window()->Draw(nullptr, true, nullptr, false);
        const POINT out = PointOn(d, Box(d)->GetOutputIOPin(0));
        const POINT in = PointOn(c, Box(c)->GetInputIOPin(0));
        const POINT end = k.gesture == kDragToNothing ? At(VPointF(400, 300)) : in;
        if (k.gesture == kKeyThenClicks) {
            view->HandleKey('L', 0, 0, 0);
            ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
            Click(out);
            Click(in);
        } else {
            Press(out.x, out.y);
            EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode() == kScLink, k.automatic != 0)
                << "the press on the output starts the link only with automatic links";
            MoveTo((out.x + end.x) / 2, (out.y + end.y) / 2);
            MoveTo(end.x, end.y);
            if (k.gesture == kDragToInputThenClickAtOnce) {
                const POINT away = At(VPointF(400, 300));
                ::SendMessage(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(end.x, end.y));
                ::SendMessage(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(away.x, away.y));
                ::SendMessage(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
            } else {
                Release(end.x, end.y);
            }
        }
        Idle();
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
        EXPECT_EQ(script->GetSubBehaviorLinkCount(), k.links) << Lines();
        VLink* link = OnlyLinkOf(d);
        EXPECT_EQ(link != nullptr, k.links == 1);
        if (link) {
            EXPECT_EQ(link->GetSourceQzID(), delayer->GetOutput(0)->GetID());
            EXPECT_EQ(link->GetDestinationQzID(), counter->GetInput(0)->GetID());
        }
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), d, nullptr, 0);
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), c, nullptr, 0);
        Idle();
    }
    theSchematicSettings.automaticLink = saved;
}

TEST_F(Links, TheLinkActionTakesEachPointerMoveAtOnceAndCountsAsBusyBeforeItsFirstPin) {
    auto move = [this](int x) { ::SendMessage(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 100)); };
    EXPECT_EQ(view->IsLinkActionIdle(), 1);
    move(300);
    EXPECT_EQ(view->GetMouseEvent().pending, 1) << "without the link action a move waits for the idle pass";
    Idle();
    Command(kTbLink);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    EXPECT_EQ(view->IsLinkActionIdle(), 0) << "the link action is busy before a source is picked";
    move(310);
    EXPECT_EQ(view->GetMouseEvent().pending, 0) << "the link action took the move itself";
    view->HandleKey(VK_ESCAPE, 0, 0, 0);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(view->IsLinkActionIdle(), 1);
}

}  // namespace
