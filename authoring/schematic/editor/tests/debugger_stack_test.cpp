// The "Behavior Stack" panel: the stack's behaviors by name ("noname" for
// none), in the stack's order, and Escape hides it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "model_fixture.h"
#include "schematic/editor/BehaviorStackWindow.h"
#include "schematic/editor/DebuggingToolsDialog.h"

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
