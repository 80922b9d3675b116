// The view as its window's message hook: toolbar toggles, the left-part
// toggle's origin, and the two questions about what lies under a point.
#include "SchematicFixture.h"
#include "Qz2/QzEngine.h"
#include "schematic/editor/SchematicViewParts.h"
#include "uikit/UIKFrame.h"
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
    VNode* pin = static_cast<VBehavior*>(counterNode->GetObject())->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    enum class Over { Nothing, Block, Pin };
    struct Case {
        Over over;
        int classId;
        QZ_ID expected;
    };
    const Case cases[] = {{Over::Block, QZCID_BEHAVIOR, counter->GetID()},
                          {Over::Nothing, QZCID_BEHAVIOR, script->GetID()},
                          {Over::Nothing, QZCID_BEOBJECT, owner->GetID()},
                          {Over::Block, QZCID_BEOBJECT, owner->GetID()},
                          {Over::Pin, QZCID_PARAMETERIN, counter->GetInputParameter(0)->GetID()},
                          {Over::Pin, QZCID_BEHAVIOR, counter->GetID()}};
    for (const Case& c : cases) {
        POINT p = c.over == Over::Block ? CenterOf(counterNode)
                  : c.over == Over::Pin ? CenterOf(pin)
                                        : At(VPointF(700, 300));
        p = Screen(p);
        LRESULT id = view->HandleViewEvent(view, frame, 1231, reinterpret_cast<WPARAM>(&p), c.classId);
        EXPECT_EQ(static_cast<QZ_ID>(id), c.expected) << static_cast<int>(c.over) << " " << c.classId;
    }
}

}  // namespace

namespace {

// The link delay options as the user answers them.
struct OptionsAnswer {
    int result, delay, autoLoop, iterations;
    int calls = 0;
    // What the dialog was given to show.
    int shownDelay = 0, shownAutoLoop = 0, shownIterations = 0;
};
OptionsAnswer* theAnswer = nullptr;

int AnswerOptions(CUIKSchematicView*, int* delay, int* autoLoop, int* iterations) {
    ++theAnswer->calls;
    theAnswer->shownDelay = *delay;
    theAnswer->shownAutoLoop = *autoLoop;
    theAnswer->shownIterations = *iterations;
    *delay = theAnswer->delay;
    *autoLoop = theAnswer->autoLoop;
    *iterations = theAnswer->iterations;
    return theAnswer->result;
}

}  // namespace

TEST_F(Schematic, ARightClickOnTheLinkDelayButtonKeepsOnlyConfirmedOptions) {
    const int iterations = QzGetBehaviorMaxIteration();
    SchematicLinkDelayOptionsRunner previous = SetSchematicLinkDelayOptionsRunner(&AnswerOptions);
    theSchematicSettings.defaultLinkDelay = 1;
    theSchematicSettings.autoLoopLinkDelay = 0;
    CWinApp* winApp = AfxGetApp();
    ASSERT_NE(winApp, nullptr);
    winApp->WriteProfileString(kSchematicSettingsSection, "SchematicDefaultLinkdelay", nullptr);
    struct Case {
        UINT from;
        int code;
        OptionsAnswer answer;
        int calls, delay, autoLoop, iterations;
    } cases[] = {
        {kTbLinkDelay, -5, {2, 7, 1, iterations + 5}, 1, 1, 0, iterations},      // cancelled
        {kTbLinkDelay, -2, {1, 7, 1, iterations + 5}, 0, 1, 0, iterations},      // a left click
        {kTbGrid, -5, {1, 7, 1, iterations + 5}, 0, 1, 0, iterations},           // another button
        {kTbLinkDelay, -5, {1, 7, 1, iterations + 5}, 1, 7, 1, iterations + 5},  // confirmed
    };
    for (Case& c : cases) {
        theAnswer = &c.answer;
        NMHDR header{nullptr, c.from, static_cast<UINT>(c.code)};
        view->HandleViewEvent(view, frame, WM_NOTIFY, c.from, reinterpret_cast<LPARAM>(&header));
        EXPECT_EQ(c.answer.calls, c.calls) << c.from << " " << c.code;
        EXPECT_EQ(theSchematicSettings.defaultLinkDelay, c.delay) << c.from << " " << c.code;
        EXPECT_EQ(theSchematicSettings.autoLoopLinkDelay, c.autoLoop) << c.from << " " << c.code;
        EXPECT_EQ(QzGetBehaviorMaxIteration(), c.iterations) << c.from << " " << c.code;
        if (c.calls) {
            // The settings and the engine's limit are shown, and only
            // confirmed options are written to the profile at once.
            EXPECT_EQ(c.answer.shownDelay, 1);
            EXPECT_EQ(c.answer.shownAutoLoop, 0);
            EXPECT_EQ(c.answer.shownIterations, iterations);
        }
        EXPECT_EQ(static_cast<int>(winApp->GetProfileInt(kSchematicSettingsSection, "SchematicDefaultLinkdelay", -1)),
                  c.delay == 7 ? 7 : -1)
            << c.from << " " << c.code;
    }
    theAnswer = nullptr;
    SetSchematicLinkDelayOptionsRunner(previous);
    QzSetBehaviorMaxIteration(iterations);
}

TEST_F(Schematic, ResetZoomGoesBackToTheOriginAtScaleOne) {
    Manager()->SetZoom(2.0f, nullptr, Window());
    Manager()->SetOrigin(VPointF(50, 60), Window());
    Command(kTbResetZoom);
    EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), 1.0f);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, 0.0f);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).y, 0.0f);
    EXPECT_EQ(view->GetButtonCheck(kTbResetZoom), 0);
}

TEST_F(Schematic, FocusActivatesTheViewAnotherViewStopsItAndAResizeSetsTheScrollRangesAgain) {
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    EXPECT_EQ(view->IsActive(), 0);
    view->HandleViewEvent(view, frame, 1134, 0, 0);
    EXPECT_EQ(view->IsActive(), 1);
    // Another view made active: the pick, the running action and the
    // activation go.
    VNode* box = AddGraphBehavior(scriptNode, "Picked", 200, 100, 100, 60);
    Command(kTbZoom);
    Window()->SetPickedNode(box);
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    EXPECT_EQ(view->IsActive(), 0);
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
    EXPECT_EQ(Window()->GetPickedNode(), nullptr);

    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    SCROLLINFO laidOut{};
    laidOut.cbSize = sizeof laidOut;
    laidOut.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(Hwnd(), SB_VERT, &laidOut);
    SCROLLINFO stale = laidOut;
    stale.nMax = laidOut.nMax + 4000;
    ::SetScrollInfo(Hwnd(), SB_VERT, &stale, TRUE);
    view->HandleViewEvent(view, frame, WM_SIZE, 0, 0);
    SCROLLINFO now{};
    now.cbSize = sizeof now;
    now.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(Hwnd(), SB_VERT, &now);
    EXPECT_EQ(now.nMax, laidOut.nMax);
}
