// The mouse actions as the vector window's messages start them: a click, a
// pan, a rubber band, a move held back by a member, a move held at the
// window's edge, the zoom drag, and a script's top edge dragged up.
#include <cmath>

#include "SchematicFixture.h"
#include "blocks/Blocks.h"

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
    void WideRanges() {
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE;
            si.nMax = 5000;
            si.nPage = 100;
            ::SetScrollInfo(Hwnd(), bar, &si, TRUE);
        }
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
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
    EXPECT_EQ(a->GetPosition().x, before.x);
    EXPECT_EQ(a->GetPosition().y, before.y);
    ASSERT_EQ(view->GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().GetElement(0), a);
}

TEST_F(Actions, DraggingEmptySpacePans) {
    WideRanges();
    POINT p = At(VPointF(700, 330));
    Press(p.x, p.y);
    MoveTo(p.x - 5, p.y - 5);
    EXPECT_EQ(view->GetCurrentActionCode(), kScScroll);
    MoveTo(p.x - 45, p.y - 25);
    Release(p.x - 45, p.y - 25);
    VPointF o = Manager()->GetOrigin(Window());
    EXPECT_FLOAT_EQ(o.x, 40.0f);
    EXPECT_FLOAT_EQ(o.y, 20.0f);
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
}

TEST_F(Actions, ACtrlDragDrawsARubberBandThatSelects) {
    POINT from = At(VPointF(200, 40));
    POINT to = At(VPointF(540, 280));
    HoldCtrl(true);
    MoveTo(from.x, from.y, 0);
    Press(from.x, from.y, MK_CONTROL);
    EXPECT_EQ(view->GetCurrentActionCode(), kScSelect);
    MoveTo(to.x, to.y, MK_LBUTTON | MK_CONTROL);
    HoldCtrl(false);
    Release(to.x, to.y);
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
    EXPECT_EQ(view->GetSelection().Contains(a), 1);
    EXPECT_EQ(view->GetSelection().Contains(b), 1);
}

TEST_F(Actions, DraggingAnElementMovesTheSelectionAsFarAsItsMostHeldBackMember) {
    view->SelectOnly(a, 0);
    view->AddToSelection(b, 1, 0);
    // Box A may go 40 units up at most before the script's top holds it.
    a->SetPosition(VPointF(220, 40));
    VPointF a0 = a->GetPosition(), b0 = b->GetPosition();
    POINT p = CenterOf(b);
    Press(p.x, p.y);
    EXPECT_EQ(view->GetCurrentActionCode(), kScMove);
    MoveTo(p.x + 20, p.y - 100);
    EXPECT_EQ(::GetCapture(), Hwnd()) << "the drag keeps the mouse";
    Release(p.x + 20, p.y - 100);
    VPointF da = a->GetPosition() - a0, db = b->GetPosition() - b0;
    EXPECT_FLOAT_EQ(da.x, db.x);
    EXPECT_FLOAT_EQ(da.y, db.y);
    EXPECT_GT(da.x, 0.0f);
    EXPECT_GT(da.y, -100.0f);
    EXPECT_GE(a->GetPosition().y, 0.0f);
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
}

std::uint32_t gTicks = 0;

TEST_F(Actions, AMoveHeldAtTheEdgeScrollsOneUnitEvery50Ms) {
    WideRanges();
    theSchematicSettings.automaticScroll = 1;
    gTicks = 1000;
    const SchematicTickSource previous = SetSchematicTickSource([] { return gTicks; });
    POINT p = CenterOf(b);
    Press(p.x, p.y);
    ASSERT_EQ(view->GetCurrentActionCode(), kScMove);
    RECT c{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &c);
    MoveTo(c.right - 2, p.y);
    const float unit = VManager::GetUnitX();
    const float x0 = Manager()->GetOrigin(Window()).x;
    struct Step {
        std::uint32_t after;
        float units;
    };
    for (const Step& step : {Step{49, 0}, Step{1, 1}, Step{10, 1}, Step{40, 2}}) {
        gTicks += step.after;
        Idle();
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, x0 + step.units * unit) << gTicks;
    }
    Release(c.right - 2, p.y);
    SetSchematicTickSource(previous);
}

TEST_F(Actions, AZoomDragAddsAHundredthPerPixelCappedAtOne) {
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
    EXPECT_EQ(view->GetCurrentActionCode(), kScZoom);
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
    view->RestackScripts();
    ASSERT_GT(scriptNode->GetPosition().y, 0.0f);
    const float h0 = s->GetHeight();
    const VPointF child0 = a->GetPosition();
    const float edge = scriptNode->GetPosition().y + 2.0f;
    POINT p = At(VPointF(600, edge));
    MoveTo(p.x, p.y, 0);
    Press(p.x, p.y);
    ASSERT_EQ(view->IsScriptBorderDragged(), 1);
    POINT q = At(VPointF(600, edge - 28.0f));
    MoveTo(q.x, q.y);
    Release(q.x, q.y);
    EXPECT_EQ(view->IsScriptBorderDragged(), 0);
    EXPECT_FLOAT_EQ(s->GetHeight(), h0 + 20.0f);
    EXPECT_FLOAT_EQ(a->GetPosition().y, child0.y + 20.0f);
}

}  // namespace
