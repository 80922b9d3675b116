// The schematic view's own filter box and debugging tools, made through the
// makers this folder registers: the debugging button starts and ends debug
// mode, the filter box button opens and closes the box over the view's
// scripts, and a breakpoint is removed with its element.
#include <gtest/gtest.h>

#include "SchematicFixture.h"
#include "host/Host.h"
#include "schematic/editor/Breakpoint.h"
#include "schematic/editor/DebuggingToolsDialog.h"
#include "schematic/editor/SchematicViewDebugParts.h"
#include "schematic/editor/SchematicViewParts.h"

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
    trace->SetCheck(0);
    Command(kTbTrace);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbTrace), 1);
    EXPECT_EQ(GetHost()->IsTraceMode(), 1);
    Command(kTbDebug);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbTrace), 0);
    EXPECT_EQ(GetHost()->IsTraceMode(), 0);
}
