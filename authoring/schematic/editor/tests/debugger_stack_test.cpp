// The "Behavior Stack" panel: the stack's behaviors by name ("noname" for
// none), in the stack's order, Escape hides it, and "See Behavior Stack"
// toggles the one the tools were given; the buttons of the debugger's
// windows.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "model_fixture.h"
#include "schematic/editor/BehaviorStackWindow.h"
#include "schematic/editor/BreakpointsWindow.h"
#include "schematic/editor/DebuggingToolsDialog.h"
#include "schematic/editor/DebuggingToolsWindow.h"
#include "uikit/UIKButton.h"
#include "zelk_ids.h"

using vtest::App;

namespace {

class ParentView : public SchematicDebugView {
public:
    ParentView() {
        RECT r{0, 0, 800, 600};
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    ~ParentView() override { window.DestroyWindow(); }
    int ShowsScriptOf(QzObject*) override { return 1; }
    int ShowsScript(QzObject*) override { return 1; }
    int SetRedrawOnBreakpoint(int) override { return 0; }
    void FocusNode(VNode*) override {}
    void SelectOnly(VNode*) override {}
    void Redraw() override {}
    void UncheckDebugButton() override {}
    CWnd* GetDebugParentWindow() override { return &window; }
    CWnd window;
};

}  // namespace

TEST(BehaviorStackWindow, ListsTheStackByNameAndEscapeHidesIt) {
    App app;
    ParentView view;
    auto* window = new BehaviorStackWindow;
    EXPECT_EQ(window->Create(nullptr), 0);
    ASSERT_EQ(window->Create(&view), 1);
    QzDebugContext context;
    QzBehavior* outer = CreateQzBehavior("Outer");
    QzBehavior* unnamed = CreateQzBehavior("");
    QzBehavior* inner = CreateQzBehavior("Two\nLines");
    for (QzBehavior* b : {outer, unnamed, inner}) context.behaviorStack.InsertRear(b);
    window->Refresh(&context);
    EXPECT_EQ(window->GetRows(), (std::vector<std::string>{"Outer", "noname", "Two", "Lines"}));
    window->ShowWindow();
    EXPECT_EQ(window->IsShown(), 1);
    window->HandleMessage(window->GetWnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window->IsShown(), 0);
    window->Release();
    for (QzBehavior* b : {outer, unnamed, inner}) QzDestroyObject(b);
}

TEST(BehaviorStackWindow, SeeBehaviorStackTogglesTheWindowTheToolsWereGiven) {
    App app;
    ParentView view;
    auto* tools = new DebuggingToolsWindow;
    ASSERT_EQ(tools->Create(&view), 1);
    DebuggingToolsDialog* dialog = tools->GetDialog();
    ASSERT_NE(dialog, nullptr);
    auto* stack = new BehaviorStackWindow;
    ASSERT_EQ(stack->Create(&view), 1);
    dialog->SetBehaviorStackWindow(stack);
    for (int shown : {1, 0, 1}) {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SC_DBG_STACK, BN_CLICKED), 0);
        EXPECT_EQ(stack->IsShown(), shown);
    }
    // The tools own it from here on.
    tools->Release();
}

TEST(BehaviorStackWindow, TheDebuggerWindowsButtonsAreBitmapButtonsWithACheckState) {
    App app;
    ParentView view;
    auto* tools = new DebuggingToolsWindow;
    ASSERT_EQ(tools->Create(&view), 1);
    BreakpointsWindow* breakpoints = tools->GetDialog()->GetBreakpointsWindow();
    ASSERT_NE(breakpoints, nullptr);
    auto* stack = new BehaviorStackWindow;
    ASSERT_EQ(stack->Create(&view), 1);
    struct Case {
        const char* button;
        CUIKDialogWindow* window;
        UINT id;
        std::array<UINT, 5> bitmaps;
    };
    const Case cases[] = {
        {"tools' close", tools, DebuggingToolsWindow::kClose, {933, 934, 933, 930, 933}},
        {"stack's close", stack, BehaviorStackWindow::kClose, {933, 934, 933, 930, 933}},
        {"breakpoints' ok", breakpoints, BreakpointsWindow::kOk, {655, 657, 656, 656, 655}},
        {"breakpoints' cancel", breakpoints, BreakpointsWindow::kCancel, {652, 654, 653, 653, 652}},
    };
    for (const Case& c : cases) {
        auto* button = dynamic_cast<CUIKButton*>(c.window->GetControl(c.id));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->GetButtonStyle(), CUIK_BUTTON_HOTBITMAP) << c.button;
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(button->GetWinButton()->GetBitmapID(state), c.bitmaps[static_cast<std::size_t>(state)])
                << c.button << " " << state;
    }
    stack->Release();
    tools->Release();
}
