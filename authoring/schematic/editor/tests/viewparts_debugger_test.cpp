// The schematic view's own filter box and debugging tools, made through the
// makers this folder registers: the debugging button starts and ends debug
// mode, the filter box button opens and closes the box over the view's
// scripts, and a breakpoint is removed with its element.
#include <gtest/gtest.h>

#include <cstdint>

#include "SchematicFixture.h"
#include "host/Host.h"
#include "schematic/editor/debugger/Breakpoint.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "schematic/editor/view/SchematicViewDebugParts.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/view/UIKSchematicFilterBox.h"
#include "host/Notifications.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"

using stest::Schematic;

namespace {

// Before any view is made.
const bool theParts = (InstallSchematicViewParts(), true);

}  // namespace

TEST_F(Schematic, TheDebuggingButtonStartsAndEndsDebugMode) {
    ASSERT_NE(view->GetPanels().debuggingTools, nullptr);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 0);
    Command(kTbDebug);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 1);
    EXPECT_EQ(GetHost()->IsDebugMode(), 1);
    Command(kTbDebug);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 0);
    EXPECT_EQ(GetHost()->IsDebugMode(), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 0);
}

TEST_F(Schematic, TheFilterBoxButtonOpensAndClosesTheBox) {
    ASSERT_NE(view->GetPanels().filterBox, nullptr);
    EXPECT_EQ(view->GetPanels().filterBox->IsOpen(), 0);
    Command(kTbFilterBox);
    EXPECT_EQ(view->GetPanels().filterBox->IsOpen(), 1);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbFilterBox), 1);
    Command(kTbFilterBox);
    EXPECT_EQ(view->GetPanels().filterBox->IsOpen(), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbFilterBox), 0);
}

namespace {

class QuietView : public SchematicDebugView {
public:
    int ShowsScriptOf(QzObject*) override { return 1; }
    int ShowsScript(QzObject*) override { return 1; }
    int SetRedrawOnBreakpoint(int) override { return 0; }
    void FocusNode(VNode*) override {}
    void SelectOnly(VNode*) override {}
    void Redraw() override {}
    void UncheckDebugButton() override {}
    CWnd* GetDebugParentWindow() override { return nullptr; }
};

}  // namespace

TEST_F(Schematic, APickAsksTheSchematicWindowForTheElementUnderThePoint) {
    VNode* counter = AddGraphBehavior(scriptNode, "Per Frame Counter", 200, 100, 100, 60);
    ASSERT_NE(counter, nullptr);
    QuietView quiet;
    DebuggingToolsDialog dialog;
    dialog.SetView(&quiet);
    ASSERT_TRUE(dialog.Create(&top));
    POINT at = CenterOf(counter);
    ::ClientToScreen(Hwnd(), &at);
    EXPECT_EQ(dialog.PickElementAt(at), counter);
    dialog.EndPick(at);
    ASSERT_EQ(dialog.GetBreakpointCount(), 1);
    EXPECT_EQ(dialog.GetBreakpoint(0)->label, "Breakpoint on behavior <Per Frame Counter>");
    // Empty graph space: nothing to mark.
    POINT empty{5, 650};
    dialog.EndPick(empty);
    EXPECT_EQ(dialog.GetBreakpointCount(), 1);
    EXPECT_EQ(dialog.GetMessages().back(), "Cannot add breakpoint on picked item");
    dialog.DestroyWindow();
}

TEST_F(Schematic, TraceModeFollowsItsButtonUnlessTheDebuggingToolsAreShown) {
    auto* trace = dynamic_cast<CUIKButton*>(frame->GetControl(kTbTrace));
    ASSERT_NE(trace, nullptr);
    trace->SetCheck(1);
    Command(kTbTrace);
    EXPECT_EQ(GetHost()->IsTraceMode(), 1);
    trace->SetCheck(0);
    Command(kTbTrace);
    EXPECT_EQ(GetHost()->IsTraceMode(), 0);

    // The debugging tools take trace mode with them and keep it on.
    Command(kTbDebug);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 1);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbTrace), 1);
    EXPECT_EQ(GetHost()->IsTraceMode(), 1);
    ASSERT_NE(view->GetPanels().debuggingTools, nullptr);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 1);
    EXPECT_TRUE(zelktest::MatchesPicture(ToolbarPicture(), stest::Kept("toolbar-debugging-and-trace")));
    trace->SetCheck(0);
    Command(kTbTrace);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbTrace), 1);
    EXPECT_EQ(GetHost()->IsTraceMode(), 1);
    Command(kTbDebug);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbTrace), 0);
    EXPECT_EQ(GetHost()->IsTraceMode(), 0);
}

// Clearing the composition hides the debugging tools and sets their button
// back, as the button itself would.
TEST_F(Schematic, ClearingTheCompositionHidesTheToolsAndUnchecksTheirButton) {
    Command(kTbDebug);
    ASSERT_EQ(view->GetPanels().debuggingTools->IsShown(), 1);
    ASSERT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 1);
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    EXPECT_EQ(view->GetPanels().debuggingTools->IsShown(), 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbDebug), 0);
    EXPECT_EQ(GetHost()->IsDebugMode(), 0);
}

// An element selected in the view is selected in the open filter box's list.
TEST_F(Schematic, AnElementSelectedInTheViewIsSelectedInTheOpenFilterBox) {
    VNode* counter = AddGraphBehavior(scriptNode, "Per Frame Counter", 200, 100, 100, 60);
    ASSERT_NE(counter, nullptr);
    Command(kTbFilterBox);
    ASSERT_EQ(view->GetPanels().filterBox->IsOpen(), 1);
    HWND panel = ::FindWindow(nullptr, "SCHEMATIC FILTER BOX");
    auto* wnd = dynamic_cast<CUIKWinWnd*>(CWnd::FromHandle(panel));
    ASSERT_NE(wnd, nullptr);
    auto* box = dynamic_cast<CUIKSchematicFilterBox*>(wnd->GetCUIKWindow());
    ASSERT_NE(box, nullptr);
    box->ToggleKind(kFilterBehaviors);
    box->RefreshList(0);
    const int row = box->GetList()->FindItem(static_cast<DWORD>(counter->GetID()));
    ASSERT_GE(row, 0);
    EXPECT_EQ(box->GetList()->IsItemSelected(row), 0);
    view->GetSelection().AddToSelection(counter, 1, 1);
    EXPECT_NE(box->GetList()->IsItemSelected(row), 0);
    Command(kTbFilterBox);
}

// Tools whose panel could not be made answer 0 to every call: no breakpoint
// reached, none removed or added, never shown.
TEST_F(Schematic, DebuggingToolsWithoutTheirPanelAnswerNothing) {
    DebuggingToolsWindowMaker make = GetDebuggingToolsWindowMaker();
    ASSERT_NE(make, nullptr);
    DebuggingToolsWindowBase* tools = make();
    EXPECT_EQ(tools->Create(nullptr), 0);
    EXPECT_EQ(tools->CheckBreakpointsReached(), 0);
    EXPECT_EQ(tools->RemoveBreakpointByElementId(static_cast<std::uint32_t>(scriptNode->GetID())), 0);
    EXPECT_EQ(tools->AddBreakpoint(scriptNode), 0);
    EXPECT_EQ(tools->IsShown(), 0);
    delete tools;
}
