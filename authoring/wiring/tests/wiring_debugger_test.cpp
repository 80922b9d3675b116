// The schematic debugger in the running program: a script Start -> Delayer
// -> Per Frame Counter shown in the schematic view, debug mode started by
// the view's debugging button, a breakpoint put on the counter by the
// debugger's pick, and Play stopping in the frame the counter first runs, as
// it is entered; a debugger step then runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "blocks/Blocks.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/debugger/Breakpoint.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKWindow.h"
#include "wiring_fixture.h"
#include "zelk_ids.h"

namespace {

using wiretest::Program;

class Debugging : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        auto* schematic = dynamic_cast<CUIKSchematicEditor*>(theCUIKApp.GetSchematicEditor());
        ASSERT_NE(schematic, nullptr);
        ASSERT_GE(ViewCount(schematic), 1);
        view = dynamic_cast<CUIKSchematicView*>(schematic->GetView(0));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetVectorWindow(), nullptr);
    }
    static QzBehavior* Block(QzGUID guid) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        EXPECT_EQ(b->InitFromGuid(guid), 0);
        return b;
    }
    // The behavior's box in the script's graph, as the schematic places it.
    VNode* Place(VNode* script, QzBehavior* behavior, float x, float y) {
        VNode* node = view->GetManager()->CreateObjectInGraph(VT_BEHAVIOR, view->GetVectorWindow());
        auto* box = static_cast<VBehavior*>(node->GetObject());
        box->SetQzObject(behavior);
        SetNodeForQzObject(behavior, node);
        box->SetRect(VRectF(0, 0, 120, 60));
        box->Update();
        EXPECT_EQ(static_cast<VBehaviorContainer*>(script->GetObject())->GetQzBehavior()->AddSubBehavior(behavior), 0);
        script->AddChild(node);
        node->SetPosition(VPointF(x, y));
        return node;
    }
    static void Link(QzBehavior* script, QzBehaviorIO* from, QzBehaviorIO* to) {
        QzBehaviorLink* link = CreateQzBehaviorLink(nullptr);
        link->SetInBehaviorIO(from);
        link->SetOutBehaviorIO(to);
        link->SetInitialActivationDelay(0);
        link->SetActivationDelay(0);
        ASSERT_EQ(script->AddSubBehaviorLink(link), 0);
    }
    // The screen point at the middle of a box.
    POINT ScreenCenterOf(VNode* node) {
        VRectF r = node->GetBoundingRect();
        VPointF shift = node->GetAbsolutePosition() - node->GetPosition();
        POINT p = view->GetManager()->GraphToScreen(
            VPointF(shift.x + (r.left + r.right) / 2.0f, shift.y + (r.top + r.bottom) / 2.0f), view->GetVectorWindow());
        ::ClientToScreen(view->GetVectorWindow()->GetWindow()->GetSafeHwnd(), &p);
        return p;
    }
    // A screen point of the box itself (not of one of its pins) as the
    // debugger's pick sees it.
    POINT PointOnBox(DebuggingToolsDialog* debugger, VNode* box) {
        const POINT centre = ScreenCenterOf(box);
        for (int dy = 0; dy < 40; ++dy)
            for (int dx = 0; dx < 40; ++dx)
                for (POINT p : {POINT{centre.x + dx, centre.y - dy}, POINT{centre.x - dx, centre.y - dy},
                                POINT{centre.x + dx, centre.y + dy}, POINT{centre.x - dx, centre.y + dy}})
                    if (debugger->PickElementAt(p) == box) return p;
        ADD_FAILURE() << "no point of the box picks it";
        return centre;
    }
    // The debugger's panel, wherever the view put it.
    static DebuggingToolsDialog* FindDebugger() {
        struct Search {
            DebuggingToolsDialog* found = nullptr;
            static BOOL CALLBACK Visit(HWND hwnd, LPARAM data) {
                auto* s = reinterpret_cast<Search*>(data);
                if (auto* d = dynamic_cast<DebuggingToolsDialog*>(CWnd::FromHandlePermanent(hwnd))) s->found = d;
                if (!s->found) ::EnumChildWindows(hwnd, &Visit, data);
                return s->found ? FALSE : TRUE;
            }
        } search;
        ::EnumWindows(&Search::Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    static void PressPlay() {
        CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
        CUIKButton* play = bar->GetButton(kStatusPlayPause);
        play->SetCheck(!play->GetCheck());
        bar->GetWnd()->SendMessage(WM_COMMAND, kStatusPlayPause, 0);
    }
    static int Count(QzBehavior* counter) {
        std::int32_t count = -1;
        counter->GetOutputParameterValue(0, &count);
        return count;
    }

    CUIKSchematicView* view = nullptr;
};

TEST_F(Debugging, ABreakpointOnTheCounterStopsPlayInTheFrameTheCounterFirstRuns) {
    Qz3dEntity* cube = CreateQz3dEntity("Debugged Cube");
    QzGetCurrentLevel()->AddObject(cube);
    QzBehavior* script = CreateQzBehavior("Debugged Script");
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->AddInput("Start");
    ASSERT_EQ(cube->AddScript(script), 0);
    VNode* scriptNode = view->GetScriptColumn().AddScript(script, 0);
    ASSERT_NE(scriptNode, nullptr);
    // The script's band made tall enough for its boxes.
    static_cast<VScript*>(scriptNode->GetObject())->SetHeight(300);
    view->GetScriptColumn().RestackScripts();
    QzBehavior* delayer = Block(zblocks::kDelayer);
    QzBehavior* counter = Block(zblocks::kPerFrameCounter);
    Place(scriptNode, delayer, 200, 40);
    VNode* counterBox = Place(scriptNode, counter, 420, 40);
    zblocks::GiveInputSources(script, delayer);
    zblocks::GiveInputSources(script, counter);
    Link(script, script->GetInput(0), delayer->GetInput(0));
    Link(script, delayer->GetOutput(0), counter->GetInput(0));
    script->Activate(1, 1);
    // The author looks at the schematic's tab.
    view->ActivateTab();
    view->Refresh();

    // The view's debugging button: debug mode, the tools shown.
    HWND viewWindow = view->GetWindow()->GetWnd()->GetSafeHwnd();
    ::SendMessage(viewWindow, WM_COMMAND, kTbDebug, 0);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 1);
    ASSERT_NE(view->GetPanels().debuggingTools, nullptr);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 1);
    DebuggingToolsDialog* debugger = FindDebugger();
    ASSERT_NE(debugger, nullptr);

    // "Add Breakpoint", then a press on the counter.
    ::SendMessage(debugger->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SC_DBG_ADD, BN_CLICKED), 0);
    ASSERT_EQ(debugger->IsPicking(), 1);
    const POINT at = PointOnBox(debugger, counterBox);
    ::SetCursorPos(at.x, at.y);
    ::SendMessage(debugger->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(debugger->GetBreakpointCount(), 1);
    EXPECT_EQ(debugger->GetBreakpoint(0)->label, "Breakpoint on behavior <Per Frame Counter>");

    // Play: the delayer waits its frames, the counter's first frame stops it.
    PressPlay();
    ASSERT_EQ(theCUIKApp.IsPlaying(), 1);
    int passes = 0;
    for (; passes < 200 && theCUIKApp.IsPlaying(); ++passes) theApp.OnIdle(passes);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0) << "after " << passes << " passes";
    EXPECT_EQ(QzIsPlaying(), 0);
    // Stopped as the counter is entered, in the frame it first runs: the
    // step that entered it marked it as run this frame (what a breakpoint
    // looks for) before its function ran. It is the debug context's
    // behavior, still entering, and has not counted yet; the debugger's
    // Step runs it.
    EXPECT_EQ(QzGetDebugContext()->currentBehavior, counter);
    EXPECT_EQ(QzGetDebugContext()->state, static_cast<std::uint32_t>(QZDEBUG_ENTERING));
    EXPECT_NE(counter->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME, 0u);
    EXPECT_EQ(Count(counter), 0);
    std::vector<std::string> messages = debugger->GetMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Breakpoint on behavior <Per Frame Counter> --> reached"),
              messages.end());
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 1);

    // The reach indicator blinks eleven ticks and stays lit.
    int ticks = 0;
    while (debugger->GetBlinkCounter() > -1 && ticks < 50) {
        ::SendMessage(debugger->GetSafeHwnd(), WM_TIMER, kBreakpointBlinkTimer, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(debugger->GetIndicator(), kIndicatorLit);
    ::SendMessage(debugger->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SC_DBG_STEP, BN_CLICKED), 0);
    EXPECT_EQ(Count(counter), 1);

    // Escape in the debugger ends debug mode.
    MSG escape{};
    escape.hwnd = debugger->GetSafeHwnd();
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    theApp.PreTranslateMessage(&escape);
    EXPECT_EQ(theCUIKApp.IsDebugMode(), 0);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 0);
}

}  // namespace
