// The view as its window's message hook: toolbar toggles, the left-part
// toggle's origin, and the two questions about what lies under a point.
#include "SchematicFixture.h"
#include "blocks/Blocks.h"
#include "schematic/model/VComposite.h"

namespace {

using stest::Schematic;

TEST_F(Schematic, ZoomButtonTwiceStartsAndStopsTheZoom) {
    Command(kTbZoom);
    EXPECT_EQ(view->GetCurrentActionCode(), kScZoom);
    EXPECT_EQ(view->GetButtonCheck(kTbZoom), 1);
    EXPECT_EQ(app.actions->IsActionRunning("Sc Zoom"), 1);
    Command(kTbZoom);
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
    EXPECT_EQ(view->GetButtonCheck(kTbZoom), 0);
    EXPECT_EQ(app.actions->IsActionRunning("Sc Zoom"), 0);
}

TEST_F(Schematic, LinkButtonWhileLinkingLeavesThePan) {
    Command(kTbLink);
    EXPECT_EQ(view->GetCurrentActionCode(), kScLink);
    EXPECT_EQ(view->GetButtonCheck(kTbLink), 1);
    Command(kTbLink);
    EXPECT_EQ(view->GetCurrentActionCode(), kScScroll);
    EXPECT_EQ(view->GetButtonCheck(kTbLink), 0);
}

TEST_F(Schematic, TheLeftPartToggleMovesTheOrigin) {
    struct Case {
        float hideFrom, afterHide, showFrom, afterShow;
    };
    const Case cases[] = {{50, 140, 140, 0}, {0, 140, 200, 200}, {300, 300, 140, 0}};
    for (const Case& c : cases) {
        // Generous ranges so that the bars keep the origins asked.
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE;
            si.nMax = 5000;
            si.nPage = 100;
            ::SetScrollInfo(Hwnd(), bar, &si, TRUE);
        }
        Manager()->SetOrigin(VPointF(c.hideFrom, 0), Window());
        Command(kTbLeftPart);
        EXPECT_EQ(theSchematicSettings.showScriptLeftPart, 0);
        EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 0.0f);
        EXPECT_EQ(view->GetButtonCheck(kTbLeftPart), 1);
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, c.afterHide) << c.hideFrom;
        Manager()->SetOrigin(VPointF(c.showFrom, 0), Window());
        Command(kTbLeftPart);
        EXPECT_EQ(theSchematicSettings.showScriptLeftPart, 1);
        EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 140.0f);
        EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, c.afterShow) << c.showFrom;
    }
}

TEST_F(Schematic, SettingTogglesFollowTheirButtons) {
    struct Case {
        UINT id;
        int SchematicSettings::*field;
        bool checkShowsValue;
    };
    const Case cases[] = {{kTbGrid, &SchematicSettings::showGrid, true},
                          {kTbLinkDelay, &SchematicSettings::showLinkDelay, false},
                          {kTbPriorities, &SchematicSettings::showPriorities, true},
                          {kTbControlPoints, &SchematicSettings::showControlPoints, false}};
    for (const Case& c : cases) {
        int before = theSchematicSettings.*c.field;
        Command(c.id);
        int now = theSchematicSettings.*c.field;
        EXPECT_EQ(now, !before) << c.id;
        EXPECT_EQ(view->GetButtonCheck(c.id), c.checkShowsValue ? now : !now) << c.id;
    }
}

class SchematicPicks : public Schematic {
protected:
    void SetUp() override {
        Schematic::SetUp();
        counter = Block(zblocks::kParameterSetter);
        counterNode = AddBehavior(scriptNode, counter, 300, 100);
        auto* box = static_cast<VBehavior*>(counterNode->GetObject());
        if (box->IsMinimized()) box->Minimize(1);
        Window()->Draw(nullptr, true, nullptr, false);
    }
    POINT Screen(POINT client) {
        ::ClientToScreen(Hwnd(), &client);
        return client;
    }
    QzBehavior* counter = nullptr;
    VNode* counterNode = nullptr;
};

TEST_F(SchematicPicks, ElementUnderAPointAnswersThePinBeforeItsBehavior) {
    auto* box = static_cast<VBehavior*>(counterNode->GetObject());
    ASSERT_GT(counter->GetInputParameterCount(), 0);
    VNode* pin = box->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    POINT p = Screen(CenterOf(pin));
    auto answer = reinterpret_cast<VNode*>(view->HandleViewEvent(view, frame, 1154, reinterpret_cast<WPARAM>(&p), 0));
    EXPECT_EQ(answer, pin);
    POINT free = Screen(At(VPointF(700, 300)));
    auto onFree =
        reinterpret_cast<VNode*>(view->HandleViewEvent(view, frame, 1154, reinterpret_cast<WPARAM>(&free), 0));
    EXPECT_EQ(onFree, scriptNode);
    EXPECT_EQ(view->HandleViewEvent(view, frame, 1154, 0, 0), 0);
}

TEST_F(SchematicPicks, ObjectOfAClassUnderAPoint) {
    struct Case {
        bool onBlock;
        int classId;
        QZ_ID expected;
    };
    const Case cases[] = {{true, QZCID_BEHAVIOR, counter->GetID()},
                          {false, QZCID_BEHAVIOR, script->GetID()},
                          {false, QZCID_BEOBJECT, owner->GetID()},
                          {true, QZCID_BEOBJECT, owner->GetID()}};
    for (const Case& c : cases) {
        POINT p = c.onBlock ? CenterOf(counterNode) : At(VPointF(700, 300));
        p = Screen(p);
        LRESULT id = view->HandleViewEvent(view, frame, 1231, reinterpret_cast<WPARAM>(&p), c.classId);
        EXPECT_EQ(static_cast<QZ_ID>(id), c.expected) << c.onBlock << " " << c.classId;
    }
}

}  // namespace
