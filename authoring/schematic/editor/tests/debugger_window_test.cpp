// The "Debugging Tools" panel: debug mode follows its visibility, Escape and
// "close" hide it and uncheck the view's button, texts for the user reach
// the message list even while it is hidden, a clear-all resets the
// breakpoints, and the scene name changes only while it is shown, each
// change timed on the debugger output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "QzTestEngine.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "SchematicFixture.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "schematic/editor/debugger/DebuggingToolsWindow.h"
#include "sys/debugout.h"
#include "uikit/UIKList.h"
#include "uikit/UIKNotification.h"
#include "zelk_ids.h"

using vtest::App;

namespace {

class ButtonView : public SchematicDebugView {
public:
    ButtonView() {
        RECT r{0, 0, 800, 600};
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    ~ButtonView() override { window.DestroyWindow(); }
    int ShowsScriptOf(QzObject*) override { return 1; }
    int ShowsScript(QzObject*) override { return 1; }
    int SetRedrawOnBreakpoint(int) override { return 0; }
    void FocusNode(VNode*) override {}
    void SelectOnly(VNode*) override {}
    void Redraw() override {}
    void UncheckDebugButton() override { ++unchecks; }
    CWnd* GetDebugParentWindow() override { return &window; }
    CWnd window;
    int unchecks = 0;
};

}  // namespace

TEST(DebuggingToolsWindow, DebugModeFollowsTheWindowAndEscapeEndsIt) {
    qztest::Engine engine;
    ASSERT_TRUE(engine.Started());
    App app;
    QzLevel* level = CreateQzLevel("Level One");
    QzSetCurrentLevel(level);
    ButtonView view;
    auto* window = new DebuggingToolsWindow;
    ASSERT_EQ(window->Create(&view), 1);
    ASSERT_NE(window->GetDialog(), nullptr);
    EXPECT_EQ(window->IsShown(), 0);
    // Created while no window was shown: the name of the level's scene.
    EXPECT_EQ(window->GetSceneName(), "Level One");

    window->ShowWindow(1);
    EXPECT_EQ(window->IsShown(), 1);
    EXPECT_EQ(GetHost()->IsDebugMode(), 1);
    window->HandleMessage(window->GetWnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window->IsShown(), 0);
    EXPECT_EQ(GetHost()->IsDebugMode(), 0);
    EXPECT_EQ(view.unchecks, 1);

    window->ShowWindow(1);
    window->HandleMessage(window->GetWnd(), WM_COMMAND, MAKEWPARAM(DebuggingToolsWindow::kClose, BN_CLICKED), 0);
    EXPECT_EQ(window->IsShown(), 0);
    EXPECT_EQ(view.unchecks, 2);
    EXPECT_EQ(GetHost()->IsDebugMode(), 0);

    // Escape in the tools goes past their own keys to the panel, which
    // hides; Enter goes past them too and leaves it shown.
    window->ShowWindow(1);
    CWnd* tools = window->GetDialog();
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        MSG m{tools->GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(tools->PreTranslateMessage(&m)) << key;
        EXPECT_EQ(window->IsShown(), key == VK_RETURN ? 1 : 0) << key;
    }
    EXPECT_EQ(GetHost()->IsDebugMode(), 0);
    window->Release();
    QzSetCurrentLevel(nullptr);
}

TEST(DebuggingToolsWindow, NotificationsReachTheDialog) {
    App app;
    ButtonView view;
    auto* window = new DebuggingToolsWindow;
    ASSERT_EQ(window->Create(&view), 1);
    char text[] = "first line\nsecond line";
    SendUINotification(UINotify::StatusText, nullptr, text);
    const std::vector<std::string> rows = window->GetDialog()->GetMessages();
    EXPECT_EQ(rows, (std::vector<std::string>{"first line", "second line"}));

    // A clear-all forgets every breakpoint and hides the window.
    VNode* box = new VNode;
    auto* element = new VBehavior(1);
    box->SetObject(element);
    element->SetQzObject(CreateQzBehavior("B"));
    element->Update();
    window->ShowWindow(0);
    ASSERT_EQ(window->GetDialog()->AddBreakpoint(box, 0), 1);
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    EXPECT_EQ(window->GetDialog()->GetBreakpointCount(), 0);
    EXPECT_FALSE(element->HasBreakpoint());
    EXPECT_EQ(window->IsShown(), 0);
    window->Release();
    box->Release();
}

namespace {

std::vector<COLORREF> Pixels(CWnd* w) { return stest::SampledPixels(w->GetSafeHwnd()); }

}  // namespace

TEST(DebuggingToolsWindow, ANewSceneNameLeavesTheToolsOnTheScreen) {
    qztest::Engine engine;
    ASSERT_TRUE(engine.Started());
    App app;
    QzLevel* level = CreateQzLevel("Level One");
    QzSetCurrentLevel(level);
    ButtonView view;
    auto* window = new DebuggingToolsWindow;
    ASSERT_EQ(window->Create(&view), 1);
    // A change while hidden leaves the name.
    level->SetName("Level Hidden");
    SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
    EXPECT_EQ(window->GetSceneName(), "Level One");
    window->ShowWindow(1);
    window->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DebuggingToolsDialog* dialog = window->GetDialog();
    const std::vector<COLORREF> shown = Pixels(dialog);

    level->SetName("Level Two");
    std::vector<std::string> timed;
    {
        zsys::DebugOutputCapture capture;
        SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
        timed = capture.Texts();
    }
    EXPECT_EQ(window->GetSceneName(), "Level Two");
    // The change is timed on the debugger output.
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_EQ(timed[0].rfind("=> Debug Tools Dialog Scene Changed :  Time = ", 0), 0u) << timed[0];
    EXPECT_EQ(Pixels(dialog), shown) << "the tools stay drawn under the new name";
    // The new name is on the screen at once, without a repaint.
    EXPECT_TRUE(zelktest::MatchesPicture(zelktest::PictureOf(window->GetWnd()->GetSafeHwnd()),
                                         stest::Kept("debugging-tools-level-two")));
    window->HideWindow();
    window->Release();
    QzSetCurrentLevel(nullptr);
}

// A show with its reset flag, and the composition's reset, read the engine's
// debug context into the tools; a show without the flag keeps what they show.
TEST(DebuggingToolsWindow, AResetShowAndAResetOfTheCompositionReadTheEngineContext) {
    qztest::Engine engine;
    ASSERT_TRUE(engine.Started());
    App app;
    ButtonView view;
    auto* window = new DebuggingToolsWindow;
    ASSERT_EQ(window->Create(&view), 1);
    QzDebugContext* context = QzGetDebugContext();
    ASSERT_NE(context, nullptr);
    QzBehavior* mover = CreateQzBehavior("Mover");
    QzBehavior* runner = CreateQzBehavior("Runner");
    auto shownBehavior = [window] {
        char text[64] = {};
        ::GetDlgItemText(window->GetDialog()->GetSafeHwnd(), IDC_SC_DBG_BEHAVIOR, text, sizeof text);
        return std::string(text);
    };
    context->currentBehavior = mover;
    window->ShowWindow(0);
    EXPECT_NE(shownBehavior(), "Mover");
    window->HideWindow();
    window->ShowWindow(1);
    EXPECT_EQ(shownBehavior(), "Mover");
    context->currentBehavior = runner;
    SendUINotification(UINotify::Reset, nullptr, nullptr);
    EXPECT_EQ(shownBehavior(), "Runner");
    context->currentBehavior = nullptr;
    window->HideWindow();
    window->Release();
    QzDestroyObject(mover);
    QzDestroyObject(runner);
}

// The panel opens centred at 520 x 240 and lays its items out again when
// sized: the background under the title, "close" in the bottom-right
// corner, the tools between them.
TEST(DebuggingToolsWindow, ThePanelOpensCentredAndLaysItselfOutWhenSized) {
    App app;
    ButtonView view;
    auto* window = new DebuggingToolsWindow;
    ASSERT_EQ(window->Create(&view), 1);
    CRect frame;
    window->GetWnd()->GetWindowRect(&frame);
    EXPECT_EQ(frame.Width(), 520);
    EXPECT_EQ(frame.Height(), 240);
    EXPECT_EQ(frame.left, (::GetSystemMetrics(SM_CXSCREEN) - 520) / 2);
    EXPECT_EQ(frame.top, (::GetSystemMetrics(SM_CYSCREEN) - 240) / 2);
    // The two texts under the title as they are made.
    RECT inProgress{0, 0, 0, 0}, sceneName{0, 0, 0, 0};
    window->GetGraphicItemRect(336, &inProgress);
    window->GetGraphicItemRect(340, &sceneName);
    const int top = window->GetTitleHeight();
    EXPECT_EQ(CRect(inProgress), CRect(20, top + 4, 90, top + 19));
    EXPECT_EQ(CRect(sceneName), CRect(95, top + 1, 250, top + 21));

    window->ShowWindow(0);
    const HWND panel = window->GetWnd()->GetSafeHwnd();
    EXPECT_TRUE(zelktest::MatchesPicture(stest::ShownPicture(panel), stest::Kept("debugging-tools")));
    window->GetWnd()->SetWindowPos(nullptr, 0, 0, 640, 360, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    window->HandleMessage(window->GetWnd(), WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    const int T = window->GetTitleHeight(), R = client.right, B = client.bottom;
    ASSERT_GT(R, 520);
    RECT background{0, 0, 0, 0}, close{0, 0, 0, 0};
    window->GetGraphicItemRect(338, &background);
    window->GetGraphicItemRect(DebuggingToolsWindow::kClose, &close);
    EXPECT_EQ(CRect(background), CRect(0, T, R, B));
    EXPECT_EQ(CRect(close), CRect(R - 73, B - 28, R - 10, B - 5));
    CRect tools;
    window->GetDialog()->GetWindowRect(&tools);
    window->GetWnd()->ScreenToClient(&tools);
    EXPECT_EQ(tools, CRect(10, T + 20, R - 10, B - 30));
    EXPECT_TRUE(zelktest::MatchesPicture(stest::ShownPicture(panel), stest::Kept("debugging-tools-sized")));
    window->HideWindow();
    window->Release();
}

// The view's breakpoint calls reach the tools through the panel; a panel
// without tools answers 0 and does nothing.
TEST(DebuggingToolsWindow, BreakpointCallsReachTheToolsAndNeedThem) {
    App app;
    ButtonView view;
    VNode* box = new VNode;
    auto* element = new VBehavior(1);
    box->SetObject(element);
    element->SetQzObject(CreateQzBehavior("B"));
    element->Update();
    VirtualArray ids;
    ids.Append(UIKWord(static_cast<std::intptr_t>(box->GetID())));

    auto* bare = new DebuggingToolsWindow;
    EXPECT_EQ(bare->AddBreakpoint(box), 0);
    bare->RemoveBreakpointsOfElements(&ids);
    EXPECT_EQ(bare->RemoveBreakpointByElementId(static_cast<std::uint32_t>(box->GetID()), 0), 0);
    EXPECT_EQ(bare->CheckBreakpointsReached(), 0);
    EXPECT_FALSE(element->HasBreakpoint());
    bare->Release();

    auto* window = new DebuggingToolsWindow;
    ASSERT_EQ(window->Create(&view), 1);
    EXPECT_EQ(window->AddBreakpoint(box), 1);
    EXPECT_EQ(window->GetDialog()->GetBreakpointCount(), 1);
    EXPECT_TRUE(element->HasBreakpoint());
    window->RemoveBreakpointsOfElements(&ids);
    EXPECT_EQ(window->GetDialog()->GetBreakpointCount(), 0);
    EXPECT_FALSE(element->HasBreakpoint());
    window->Release();
    box->Release();
}
