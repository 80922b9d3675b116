// The mouse actions as the vector window's messages start them: a click, a
// pan, a rubber band, a move held back by a member, a move held at the
// window's edges, the zoom drag, a script's top edge dragged up, a comment
// and a behavior resized, and a script closed.
#include <cmath>
#include <string>
#include <vector>

#include "SchematicFixture.h"
#include "blocks/Blocks.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKStatusBar.h"

namespace {

using stest::Schematic;

class Actions : public Schematic {
protected:
    void SetUp() override {
        Schematic::SetUp();
        a = AddGraphBehavior(scriptNode, "Box A", 220, 60, 100, 60);
        b = AddGraphBehavior(scriptNode, "Box B", 420, 200, 100, 60);
        Window()->Draw(nullptr, true, nullptr, false);
    }
    void HoldCtrl(bool down) {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    VNode* a = nullptr;
    VNode* b = nullptr;
};

TEST_F(Actions, AClickSelectsWithoutMoving) {
    stest::DragAnswer::value = 0;
    POINT p = CenterOf(a);
    VPointF before = a->GetPosition();
    Press(p.x, p.y);
    Release(p.x, p.y);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(a->GetPosition().x, before.x);
    EXPECT_EQ(a->GetPosition().y, before.y);
    ASSERT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().GetSelectedElement(0), a);
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-first-box-selected")));
}

// A click on one member of a selection of several, without Ctrl, leaves it
// the only one selected.
TEST_F(Actions, AClickOnAMemberOfTheSelectionSelectsItAlone) {
    stest::DragAnswer::value = 0;
    view->GetSelection().SelectOnly(view->GetVectorWindow(), a, 0);
    view->GetSelection().AddToSelection(b, 1, 0);
    POINT p = CenterOf(b);
    Press(p.x, p.y);
    Release(p.x, p.y);
    ASSERT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().GetSelectedElement(0), b);
}

// Dragging empty space pans by the pointer's travel over the zoom; a drag
// that starts in the scripts' left column pans only up and down.
TEST_F(Actions, DraggingEmptySpacePans) {
    WideRanges();
    struct Case {
        const char* name;
        float zoom;
        int x;  // client x of the press; 0: on empty graph space
        VPointF origin;
    };
    const Case cases[] = {
        {"at full size", 1.0f, 0, VPointF(40, 20)},
        {"at half size", 0.5f, 0, VPointF(80, 40)},
        {"from the left column", 0.5f, 30, VPointF(0, 40)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Manager()->SetZoom(k.zoom, nullptr, Window());
        Manager()->SetOrigin(VPointF(0, 0), Window());
        Window()->Draw(nullptr, true, nullptr, false);
        POINT p = At(VPointF(700, 330));
        if (k.x) p.x = k.x;
        Press(p.x, p.y);
        MoveTo(p.x - 5, p.y - 5);
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScScroll);
        MoveTo(p.x - 45, p.y - 25);
        Release(p.x - 45, p.y - 25);
        VPointF o = Manager()->GetOrigin(Window());
        EXPECT_FLOAT_EQ(o.x, k.origin.x);
        EXPECT_FLOAT_EQ(o.y, k.origin.y);
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    }
}

// A drag along x alone pans along x alone, also when it ends where x and y
// are the same number.
TEST_F(Actions, ADragAlongOneAxisPansAlongIt) {
    WideRanges();
    Manager()->SetZoom(1.0f, nullptr, Window());
    Manager()->SetOrigin(VPointF(0, 0), Window());
    Window()->Draw(nullptr, true, nullptr, false);
    const POINT p = At(VPointF(700, 330));
    ASSERT_GT(p.x, p.y + 5);
    Press(p.x, p.y);
    MoveTo(p.x - 5, p.y);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScScroll);
    MoveTo(p.y, p.y);
    Release(p.y, p.y);
    const VPointF o = Manager()->GetOrigin(Window());
    // The first five pixels only start the pan.
    EXPECT_FLOAT_EQ(o.x, static_cast<float>(p.x - 5 - p.y));
    EXPECT_FLOAT_EQ(o.y, 0.0f);
}

// The scripts' left column takes its last pixel too: a drag from there pans,
// also over a box that reaches under it.
TEST_F(Actions, ADragDownTheLeftColumnsLastPixelPansOverABox) {
    a->SetPosition(VPointF(100, 60));
    Window()->Draw(nullptr, true, nullptr, false);
    const VPointF a0 = a->GetPosition();
    POINT p = CenterOf(a);
    p.x = static_cast<int>(kScriptLeftColumn * Manager()->GetZoom(Window()));
    ASSERT_EQ(Manager()->PickObject(&view->GetScriptColumn().Scripts(), p.x, p.y, nullptr, Window(), 1, 1, -1), a);
    Press(p.x, p.y);
    MoveTo(p.x, p.y + 5);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScScroll);
    MoveTo(p.x, p.y + 25);
    Release(p.x, p.y + 25);
    EXPECT_FLOAT_EQ(a->GetPosition().x, a0.x);
    EXPECT_FLOAT_EQ(a->GetPosition().y, a0.y);
}

// A Ctrl drag draws a rubber band that selects what it holds: also what it
// holds only in part unless "StrictMultiSelection" is on; with Shift at the
// release the selection before is kept.
TEST_F(Actions, ACtrlDragDrawsARubberBandThatSelects) {
    VNode* c = AddGraphBehavior(scriptNode, "Box C", 700, 60, 100, 60);
    Window()->Draw(nullptr, true, nullptr, false);
    struct Case {
        const char* name;
        VPointF to;
        int strict;
        std::uint32_t releaseKeys;
        bool a, b, c;  // selected afterwards; C is selected before
    };
    const Case cases[] = {
        {"both whole", VPointF(540, 280), 0, 0, true, true, false},
        {"B in part", VPointF(470, 280), 0, 0, true, true, false},
        {"B in part, strict", VPointF(470, 280), 1, 0, true, false, false},
        {"with Shift", VPointF(540, 280), 0, MK_SHIFT, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        theSchematicSettings.strictMultiSelection = k.strict;
        view->GetSelection().SelectOnly(view->GetVectorWindow(), c, 0);
        POINT from = At(VPointF(200, 40));
        POINT to = At(k.to);
        HoldCtrl(true);
        MoveTo(from.x, from.y, 0);
        Press(from.x, from.y, MK_CONTROL);
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScSelect);
        MoveTo(to.x, to.y, MK_LBUTTON | MK_CONTROL);
        HoldCtrl(false);
        Release(to.x, to.y, k.releaseKeys);
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
        EXPECT_EQ(view->GetSelection().IsInSelection(a), k.a ? 1 : 0);
        EXPECT_EQ(view->GetSelection().IsInSelection(b), k.b ? 1 : 0);
        EXPECT_EQ(view->GetSelection().IsInSelection(c), k.c ? 1 : 0);
    }
    theSchematicSettings.strictMultiSelection = 0;
}

// A drag the program reads late, the pointer already at its end (the moves
// between merged into one there), is still a drag: its detection starts
// where the press was, not where the pointer is when the press is read. A
// Ctrl band over both boxes selects them; a drag of a box moves it.
TEST_F(Actions, ADragReadAfterThePointerMovedOnIsStillADrag) {
    SetSchematicDragDetector(nullptr);
    auto onScreen = [this](POINT p) {
        ::ClientToScreen(Hwnd(), &p);
        return p;
    };
    auto readLate = [&](POINT from, POINT to, bool ctrl) {
        if (ctrl) WinInjectKey(VK_CONTROL, true);
        WinInjectMouse(from.x, from.y, 0, false);
        WinInjectMouse(from.x, from.y, 1, true);
        WinInjectMouse((from.x + to.x) / 2, (from.y + to.y) / 2, 0, false);
        WinInjectMouse(to.x, to.y, 0, false);
        WinInjectMouse(to.x, to.y, 1, false);
        if (ctrl) WinInjectKey(VK_CONTROL, false);
        WinPumpMessages();
        Idle();
    };
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    readLate(onScreen(At(VPointF(200, 40))), onScreen(At(VPointF(540, 280))), true);
    EXPECT_TRUE(view->GetSelection().IsInSelection(a)) << "the band was taken for a click";
    EXPECT_TRUE(view->GetSelection().IsInSelection(b));

    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    const VPointF before = a->GetPosition();
    const POINT from = onScreen(CenterOf(a));
    readLate(from, POINT{from.x + 60, from.y + 40}, false);
    EXPECT_GT(a->GetPosition().x, before.x) << "the move was taken for a click";
    EXPECT_GT(a->GetPosition().y, before.y);
    SetSchematicDragDetector(&stest::DragAnswer::Detect);
}

TEST_F(Actions, DraggingAnElementMovesTheSelectionAsFarAsItsMostHeldBackMember) {
    // Space toggled on but not held: the drag still moves.
    BYTE keys[256] = {};
    keys[VK_SPACE] = 0x01;
    ::SetKeyboardState(keys);
    view->GetSelection().SelectOnly(view->GetVectorWindow(), a, 0);
    view->GetSelection().AddToSelection(b, 1, 0);
    // Box A may go 40 units up at most before the script's top holds it.
    a->SetPosition(VPointF(220, 40));
    VPointF a0 = a->GetPosition(), b0 = b->GetPosition();
    POINT p = CenterOf(b);
    Press(p.x, p.y);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
    MoveTo(p.x + 20, p.y - 100);
    EXPECT_EQ(::GetCapture(), Hwnd()) << "the drag keeps the mouse";
    Release(p.x + 20, p.y - 100);
    VPointF da = a->GetPosition() - a0, db = b->GetPosition() - b0;
    EXPECT_FLOAT_EQ(da.x, db.x);
    EXPECT_FLOAT_EQ(da.y, db.y);
    EXPECT_GT(da.x, 0.0f);
    EXPECT_GT(da.y, -100.0f);
    EXPECT_GE(a->GetPosition().y, 0.0f);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    HoldCtrl(false);
}

std::uint32_t gTicks = 0;

// A move held within half a unit of an edge scrolls one unit toward it every
// 50 ms, the moved box following without a mouse event; a clock that went
// back counts from where it is; with "Automatic Scroll" off nothing scrolls.
TEST_F(Actions, AMoveHeldAtTheEdgeScrollsOneUnitEvery50Ms) {
    const SchematicTickSource previous = SetSchematicTickSource([] { return gTicks; });
    RECT c{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &c);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    struct Case {
        const char* name;
        int automatic;
        bool atX;  // the edge is left or right, else top or bottom
        int edge;  // client coordinate near the edge
        float unit;
        std::uint32_t start;  // the clock at the press
        bool follows;         // the box is free to follow (the script holds it at the left and top)
    };
    const Case cases[] = {
        {"right", 1, true, static_cast<int>(c.right) - 2, ux, 1000, true},
        {"left", 1, true, 2, -ux, 1000, false},
        {"bottom", 1, false, static_cast<int>(c.bottom) - 2, uy, 1000, true},
        {"top", 1, false, 2, -uy, 1000, false},
        {"a clock that went back", 1, true, static_cast<int>(c.right) - 2, ux, 10, true},
        {"off", 0, true, static_cast<int>(c.right) - 2, 0, 1000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        theSchematicSettings.automaticScroll = k.automatic;
        // A release sets the bars' ranges to the graph: wide again.
        WideRanges();
        Manager()->SetOrigin(VPointF(100, 100), Window());
        Window()->Draw(nullptr, true, nullptr, false);
        gTicks = 1000;
        POINT p = CenterOf(b);
        Press(p.x, p.y);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScMove);
        gTicks = k.start;
        const POINT held = k.atX ? POINT{k.edge, p.y} : POINT{p.x, k.edge};
        // Reaching the edge at once scrolls nothing: too soon after the press.
        const VPointF o0 = Manager()->GetOrigin(Window());
        MoveTo(held.x, held.y);
        const VPointF b0 = b->GetPosition();
        struct Step {
            std::uint32_t after;
            float units;
        };
        for (const Step& step : {Step{49, 0}, Step{1, 1}, Step{10, 1}, Step{40, 2}}) {
            gTicks += step.after;
            Idle();
            const VPointF o = Manager()->GetOrigin(Window());
            const float moved = k.atX ? o.x - o0.x : o.y - o0.y;
            const float followed = k.atX ? b->GetPosition().x - b0.x : b->GetPosition().y - b0.y;
            EXPECT_FLOAT_EQ(moved, step.units * k.unit) << gTicks;
            if (k.follows) {
                EXPECT_NEAR(followed, step.units * k.unit, 0.5f) << gTicks;
            }
        }
        Release(held.x, held.y);
    }
    theSchematicSettings.automaticScroll = 1;
    SetSchematicTickSource(previous);
}

// A rubber band held at the window's edge scrolls the graph by a unit: the
// window shows the graph at its new place and the band's rectangle again,
// from where the drag began, which moved with the graph, to the cursor.
TEST_F(Actions, AtTheEdgeTheGraphScrollsUnderTheSelectionRectangle) {
    const SchematicTickSource previous = SetSchematicTickSource([] { return gTicks; });
    WideRanges();
    Manager()->SetOrigin(VPointF(0, 0), Window());
    Window()->Draw(nullptr, true, nullptr, false);
    RECT c{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &c);
    gTicks = 1000;
    const VPointF start(200, 40);
    const POINT from = At(start), edge{c.right - 2, from.y + 250};
    HoldCtrl(true);
    MoveTo(from.x, from.y, 0);
    Press(from.x, from.y, MK_CONTROL);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScSelect);
    MoveTo(edge.x, edge.y, MK_LBUTTON | MK_CONTROL);
    gTicks += 50;
    Idle();
    ASSERT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, VManager::GetUnitX()) << "one unit scrolled";
    const Picture shown = Snap();
    Window()->Draw(nullptr, true, nullptr, false);
    const std::vector<POINT> changed = Changes(Snap(), shown);
    // Only the rectangle's two-pixel border differs, and most of it does.
    const RECT r{At(start).x, from.y, edge.x, edge.y};
    int off = 0;
    for (POINT p : changed) {
        const bool outside = p.x < r.left - 1 || p.x > r.right + 1 || p.y < r.top - 1 || p.y > r.bottom + 1;
        const bool inside = p.x > r.left + 2 && p.x < r.right - 3 && p.y > r.top + 2 && p.y < r.bottom - 3;
        if (outside || inside) ++off;
    }
    EXPECT_EQ(off, 0);
    const int border = 2 * 2 * ((r.right - r.left) + (r.bottom - r.top));
    EXPECT_GT(static_cast<int>(changed.size()), border / 3) << "of " << border;
    HoldCtrl(false);
    Release(edge.x, edge.y);
    SetSchematicTickSource(previous);
}

TEST_F(Actions, AZoomDragAddsAHundredthPerPixelCappedAtOne) {
    // A script taller than the window at full size.
    static_cast<VScript*>(scriptNode->GetObject())->SetHeight(3000.0f);
    Manager()->SetZoom(0.3f, nullptr, Window());
    Command(kTbZoom);
    POINT p{300, 200};
    Press(p.x, p.y);
    // Right and down both zoom in.
    MoveTo(p.x + 30, p.y + 20);
    EXPECT_NEAR(Manager()->GetZoom(Window()), 0.8f, 1e-4);
    MoveTo(p.x + 100, p.y);
    EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), 1.0f);
    Release(p.x + 100, p.y);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScZoom);
    // The release sets the bars to the new zoom: a page of the client's
    // height in graph units.
    RECT c{};
    ::GetClientRect(Hwnd(), &c);
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_PAGE;
    ::GetScrollInfo(Hwnd(), SB_VERT, &bar);
    EXPECT_EQ(static_cast<int>(bar.nPage), static_cast<int>(c.bottom - c.top));
}

// A tool chosen on the toolbar or by its key checks its button and names
// its action on the status bar; stopped, its button is unchecked and the
// pane says so.
TEST_F(Actions, AToolChosenChecksItsButtonAndNamesItsAction) {
    ASSERT_NE(app.bar, nullptr);
    auto actionText = [this] {
        CUIKString text;
        app.bar->GetGraphicItemText(kStatusAction, &text);
        return std::string(static_cast<const char*>(text));
    };
    Command(kTbZoom);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScZoom);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbZoom), 1);
    EXPECT_EQ(actionText(), GetSchematicActionName(kScZoom));
    view->GetActionSlots().SetPrimaryAction(0, kTbZoom);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbZoom), 0);
    EXPECT_EQ(actionText(), "No Action");
    // Started from the keyboard, the link tool checks its button too.
    view->HandleKey('L', 0, 0, 0);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLink), 1);
    EXPECT_EQ(actionText(), GetSchematicActionName(kScLink));
}

TEST_F(Actions, AScriptsTopEdgeDraggedUpGrowsByWholeUnits) {
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    // A second script above, so that the edge lies inside the window.
    QzBehavior* first = CreateQzBehavior("First");
    first->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    first->UseGraph();
    owner->AddScript(first);
    view->GetScriptColumn().AddScript(first, 0);
    view->GetScriptColumn().Scripts().Remove(scriptNode);
    view->GetScriptColumn().Scripts().AddTail(scriptNode);
    view->GetScriptColumn().RestackScripts();
    ASSERT_GT(scriptNode->GetPosition().y, 0.0f);
    const float h0 = s->GetHeight();
    const VPointF child0 = a->GetPosition();
    const float edge = scriptNode->GetPosition().y + 2.0f;
    POINT p = At(VPointF(600, edge));
    MoveTo(p.x, p.y, 0);
    Press(p.x, p.y);
    ASSERT_EQ(view->IsScriptBorderDragged(), 1);
    POINT q = At(VPointF(600, edge - 28.0f));
    const Picture before = Snap();
    MoveTo(q.x, q.y);
    // While held, a line across the window follows the pointer.
    int lined = 0;
    for (const POINT& c : Changes(before, Snap())) lined += std::abs(c.y - q.y) <= 1;
    EXPECT_GT(lined, before.width / 2) << "the border's line at the pointer";
    Release(q.x, q.y);
    EXPECT_EQ(view->IsScriptBorderDragged(), 0);
    EXPECT_FLOAT_EQ(s->GetHeight(), h0 + 20.0f);
    EXPECT_FLOAT_EQ(a->GetPosition().y, child0.y + 20.0f);
}

}  // namespace

// A press near a comment's border picks the handle of that border or
// corner, and the drag moves those sides to the snapped cursor; a press
// more than 5.0 units inside starts no resize (the drag moves the comment).
TEST_F(Actions, ACommentResizesByTheHandleItsBorderPressGives) {
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    // Graph points on the grid, to which the drags snap exactly.
    const float left = 30 * ux, top = 12 * uy, right = left + 10 * ux, bottom = top + 6 * uy;
    const float midX = (left + right) / 2, midY = (top + bottom) / 2;
    struct Case {
        const char* name;
        VPointF press, to;
        VRectF expected;  // empty: no handle, the size stays
    };
    const Case cases[] = {
        {"top-left", {left + 2, top + 2}, {left - 2 * ux, top - 2 * uy}, {left - 2 * ux, top - 2 * uy, right, bottom}},
        {"top-right", {right - 2, top + 2}, {right + 3 * ux, top - uy}, {left, top - uy, right + 3 * ux, bottom}},
        {"top", {midX, top + 2}, {midX, top - 3 * uy}, {left, top - 3 * uy, right, bottom}},
        {"left", {left + 2, midY}, {left - 4 * ux, midY}, {left - 4 * ux, top, right, bottom}},
        {"right", {right - 2, midY}, {right + 2 * ux, midY}, {left, top, right + 2 * ux, bottom}},
        {"bottom-left", {left + 2, bottom - 2}, {left - ux, bottom + uy}, {left - ux, top, right, bottom + uy}},
        {"bottom", {midX, bottom - 2}, {midX, bottom + 4 * uy}, {left, top, right, bottom + 4 * uy}},
        {"bottom-right",
         {right - 2, bottom - 2},
         {right + ux, bottom + 2 * uy},
         {left, top, right + ux, bottom + 2 * uy}},
        {"the top to the graph's top", {midX, top + 2}, {midX, 0}, {left, uy, right, bottom}},
        // Left of two units the comment keeps its place and takes the width.
        {"the left to the graph's left", {left + 2, midY}, {ux, midY}, {left, top, left + right - ux, bottom}},
        {"just inside the right margin", {right - 6, midY}, {right + 2 * ux, midY}, {}},
        {"the middle", {midX, midY}, {midX + 2 * ux, midY + 2 * uy}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VNode* comment = Manager()->CreateObject(VT_COMMENT);
        ASSERT_NE(comment, nullptr);
        scriptNode->AddChild(comment);
        comment->SetAbsolutePosition(VPointF(left, top));
        auto* element = static_cast<VComment*>(comment->GetObject());
        element->Build();
        VPointF size(right - left, bottom - top);
        element->Resize(size);
        Window()->Draw(nullptr, true, nullptr, false);
        const VRectF placed = comment->GetBoundingRect();
        ASSERT_FLOAT_EQ(placed.left, left);
        ASSERT_FLOAT_EQ(placed.bottom, bottom);

        const POINT from = At(c.press), to = At(c.to);
        MoveTo(from.x, from.y, 0);
        Press(from.x, from.y);
        MoveTo(to.x, to.y);
        Release(to.x, to.y);
        // The resize ends at the event after the release.
        MoveTo(to.x, to.y, 0);
        const VRectF r = comment->GetBoundingRect();
        if (c.expected.right > c.expected.left) {
            EXPECT_FLOAT_EQ(r.left, c.expected.left);
            EXPECT_FLOAT_EQ(r.top, c.expected.top);
            EXPECT_FLOAT_EQ(r.right, c.expected.right);
            EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
        } else {
            EXPECT_FLOAT_EQ(r.right - r.left, right - left);
            EXPECT_FLOAT_EQ(r.bottom - r.top, bottom - top);
        }
        EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
        scriptNode->RemoveChild(comment);
        // The manager's list holds the comment: it lets go of it.
        Manager()->DeleteObject(comment);
    }
}

// Closing a script with its button restacks the scripts: the one below
// moves up under the closed one; a box of it shown isolated is shown so no
// more.
TEST_F(Actions, ClosingAScriptRestacksTheScriptsBelow) {
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    second->UseGraph();
    owner->AddScript(second);
    VNode* secondNode = view->GetScriptColumn().AddScript(second, 0);
    ASSERT_NE(secondNode, nullptr);
    view->GetScriptColumn().RestackScripts();
    Window()->Draw(nullptr, true, nullptr, false);
    const float below = secondNode->GetPosition().y;
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    ASSERT_LT(scriptNode->GetPosition().y, below);
    VNode* button = s->FindChildById(VLID_SCRIPT_MINIMIZE);
    ASSERT_NE(button, nullptr);
    // A box of the script shown isolated: closing the script ends that.
    view->GetIsolation().Isolate(a);
    ASSERT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbIsolate), 1);
    const POINT p = CenterOf(button);
    MoveTo(p.x, p.y, 0);
    Press(p.x, p.y);
    Release(p.x, p.y);
    Idle();
    ASSERT_EQ(s->IsMinimized(), 1);
    EXPECT_FLOAT_EQ(secondNode->GetPosition().y, scriptNode->GetPosition().y + s->GetHeight());
    EXPECT_LT(secondNode->GetPosition().y, below);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbIsolate), 0) << "the isolate button springs back";
}

// A release on a script's resize grip starts the script's resize, which
// takes that release as its start and runs until the next event without the
// button.
TEST_F(Actions, AReleaseOnTheScriptsGripStartsItsResizeUntilTheNextEventWithoutTheButton) {
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    // The script builds no grip of its own: one is added as other code does,
    // in the left part.
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    auto* handle = new VBitmapShape(VLID_SCRIPT_RESIZE);
    handle->SetRect(VRectF(0, 0, ux, uy));
    handle->SetGraph(s->GetGraph());
    auto* grip = new VNode;
    grip->SetObject(handle);
    grip->SetKeepsPlace(true);
    s->AddChild(grip);
    grip->SetPosition(VPointF(0, s->GetHeight() / 2));
    Window()->Draw(nullptr, true, nullptr, false);
    stest::DragAnswer::value = 0;
    CUIKActionManager* actions = GetHost()->GetActionManager();
    const CUIKString resize("Sc ResizeScript");
    const POINT p = CenterOf(grip);
    MoveTo(p.x, p.y, 0);
    Press(p.x, p.y);
    EXPECT_EQ(actions->IsActionRunning(resize), 0);
    Release(p.x, p.y);
    EXPECT_EQ(actions->IsActionRunning(resize), 1) << "the release starts it";
    MoveTo(p.x, p.y + 4, 0);
    EXPECT_EQ(actions->IsActionRunning(resize), 0) << "the next event without the button ends it";
}

// A behavior's grip resizes it to the snapped pointer: two drags that end in
// one grid cell give one size. The behavior around it grows to hold it.
TEST_F(Actions, AResizedBehaviorEndsOnTheGridAndItsParentGrowsToHoldIt) {
    VNode* outer = AddGraphBehavior(scriptNode, "Outer", 180, 40, 420, 300);
    VNode* inner = AddGraphBehavior(outer, "Inner", 220, 100, 160, 100);
    Window()->Draw(nullptr, true, nullptr, false);
    VNode* grip = static_cast<VBehavior*>(inner->GetObject())->FindChildById(VLID_RESIZEGRIP);
    ASSERT_NE(grip, nullptr);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    // Two ends a little apart inside the cell around (40, 16) units.
    const VPointF ends[] = {VPointF(40 * ux + 3, 16 * uy + 2), VPointF(40 * ux - 4, 16 * uy - 3)};
    ASSERT_FLOAT_EQ(Manager()->SnapToGrid(ends[0]).x, Manager()->SnapToGrid(ends[1]).x);
    ASSERT_FLOAT_EQ(Manager()->SnapToGrid(ends[0]).y, Manager()->SnapToGrid(ends[1]).y);
    std::vector<VRectF> sizes;
    std::vector<bool> marked;
    for (const VPointF& end : ends) {
        SetLevelModified(0);
        const POINT from = CenterOf(grip), to = At(end);
        Press(from.x, from.y);
        ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScResizeBehavior);
        MoveTo(to.x, to.y);
        Release(to.x, to.y);
        Idle();
        sizes.push_back(inner->GetBoundingRect());
        marked.push_back(IsLevelModified() != 0);
    }
    EXPECT_FLOAT_EQ(sizes[0].right - sizes[0].left, sizes[1].right - sizes[1].left);
    EXPECT_FLOAT_EQ(sizes[0].bottom - sizes[0].top, sizes[1].bottom - sizes[1].top);
    // Only the resize that changed the box marks the composition changed.
    EXPECT_EQ(marked, (std::vector<bool>{true, false}));
    const VPointF at = inner->GetAbsolutePosition(), outerAt = outer->GetAbsolutePosition();
    const VRectF r = inner->GetBoundingRect(), o = outer->GetBoundingRect();
    EXPECT_GT(at.x + (r.right - r.left), 600.0f);
    EXPECT_GE(outerAt.x + (o.right - o.left), at.x + (r.right - r.left));
    EXPECT_GE(outerAt.y + (o.bottom - o.top), at.y + (r.bottom - r.top));
}
