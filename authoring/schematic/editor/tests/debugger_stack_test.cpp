// The "Behavior Stack" panel: its size, the stack's behaviors by name ("noname" for
// none), in the stack's order, Escape hides it, and "See Behavior Stack"
// toggles the one the tools were given; the buttons of the debugger's
// windows.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "SchematicFixture.h"
#include "model_fixture.h"
#include "schematic/editor/debugger/BehaviorStackWindow.h"
#include "schematic/editor/debugger/BreakpointListDialog.h"
#include "schematic/editor/debugger/BreakpointsWindow.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "schematic/editor/debugger/DebuggingToolsWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "zelk_ids.h"

using vtest::App;

namespace {

class ParentView : public SchematicDebugView {
public:
    ParentView() {
        RECT r{0, 0, 800, 600};
        // WS_POPUP without WS_VISIBLE, so the parent exists as a real window handle but stays off
        // the screen.
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    // The panels are created on this window, so the tests release them before the view leaves
    // scope.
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
    // Without a view Create answers 0, and the same object must still be usable for the real
    // Create that follows.
    EXPECT_EQ(window->Create(nullptr), 0);
    ASSERT_EQ(window->Create(&view), 1);
    // The panel opens centred, 150 wide and 200 high.
    CRect frame;
    window->GetWnd()->GetWindowRect(&frame);
    EXPECT_EQ(frame.Width(), 150);
    EXPECT_EQ(frame.Height(), 200);
    // Integer division, as in the panel's own placing: a 1920 by 1080 screen gives left 885 and
    // top 440.
    EXPECT_EQ(frame.left, (::GetSystemMetrics(SM_CXSCREEN) - 150) / 2);
    EXPECT_EQ(frame.top, (::GetSystemMetrics(SM_CYSCREEN) - 200) / 2);
    QzDebugContext context;
    QzBehavior* outer = CreateQzBehavior("Outer");
    QzBehavior* unnamed = CreateQzBehavior("");
    QzBehavior* inner = CreateQzBehavior("Two\nLines");
    // InsertRear in this order puts "Outer" at the front of the stack, which must also be the
    // first row.
    for (QzBehavior* b : {outer, unnamed, inner}) context.behaviorStack.InsertRear(b);
    window->Refresh(&context);
    // Three behaviors make four rows: the empty name becomes "noname", and the line break in the
    // third name splits it into two rows.
    EXPECT_EQ(window->GetRows(), (std::vector<std::string>{"Outer", "noname", "Two", "Lines"}));
    // Shown, "close" comes up again whatever a click left it at.
    auto* close = dynamic_cast<CUIKButton*>(window->GetControl(BehaviorStackWindow::kClose));
    ASSERT_NE(close, nullptr);
    close->SetCheck(1);
    window->ShowWindow();
    EXPECT_EQ(window->IsShown(), 1);
    EXPECT_EQ(close->GetCheck(), 0);
    // Handed straight to the handler, so the result depends neither on keyboard focus nor on a
    // message loop.
    window->HandleMessage(window->GetWnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window->IsShown(), 0);
    window->ShowWindow();
    window->HandleMessage(window->GetWnd(), WM_COMMAND, MAKEWPARAM(BehaviorStackWindow::kClose, BN_CLICKED), 0);
    EXPECT_EQ(window->IsShown(), 0);
    window->Release();
    for (QzBehavior* b : {outer, unnamed, inner}) QzDestroyObject(b);
}

// A stack deeper than the list holds keeps its newest 501 rows; without a
// context given the engine's own is listed.
TEST(BehaviorStackWindow, ADeepStackKeepsItsNewestRowsAndTheEnginesContextIsTheDefault) {
    App app;
    ParentView view;
    auto* window = new BehaviorStackWindow;
    ASSERT_EQ(window->Create(&view), 1);
    // This context is the engine's own and not a local one, so whatever the test pushes on it has
    // to be taken off again.
    QzDebugContext* context = QzGetDebugContext();
    ASSERT_NE(context, nullptr);
    std::vector<QzBehavior*> stack;
    // 510 behaviors, B0 to B509, against 501 rows: the oldest nine, B0 to B8, drop out, which
    // leaves B9 first and B509 last.
    for (int i = 0; i < 510; ++i) {
        stack.push_back(CreateQzBehavior(("B" + std::to_string(i)).c_str()));
        context->behaviorStack.InsertRear(stack.back());
    }
    window->Refresh(nullptr);
    const std::vector<std::string> rows = window->GetRows();
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.front(), "B9");
    EXPECT_EQ(rows.back(), "B509");
    // Cleared before the behaviors are destroyed, or the engine's context would be left with
    // pointers to dead objects.
    context->behaviorStack.Clear();
    window->Release();
    for (QzBehavior* b : stack) QzDestroyObject(b);
}

// A refresh of the shown panel draws the new rows at once.
TEST(BehaviorStackWindow, ARefreshDrawsTheRowsAtOnce) {
    App app;
    ParentView view;
    auto* window = new BehaviorStackWindow;
    ASSERT_EQ(window->Create(&view), 1);
    // Has to be shown before the pixels are read, since the test compares what is really drawn.
    window->ShowWindow();
    HWND panel = window->GetWnd()->GetSafeHwnd();
    ::RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HWND list = ::GetDlgItem(panel, 512);
    ASSERT_NE(list, nullptr);
    // Taken after the forced redraw above, so the sample is the painted empty list and not a
    // window still waiting for its first paint.
    const std::vector<COLORREF> empty = stest::SampledPixels(list);
    QzDebugContext context;
    QzBehavior* outer = CreateQzBehavior("Outer Behavior");
    context.behaviorStack.InsertRear(outer);
    // The behavior is already on the stack here, yet the picture is still the empty one: only
    // Refresh brings the panel up to date.
    EXPECT_TRUE(zelktest::MatchesPicture(stest::ShownPicture(panel), stest::Kept("behavior-stack-empty")));
    window->Refresh(&context);
    // The test runs no message loop after Refresh, so the pixels differ only if Refresh painted by
    // itself instead of leaving a paint pending.
    EXPECT_NE(stest::SampledPixels(list), empty);
    EXPECT_TRUE(zelktest::MatchesPicture(stest::ShownPicture(panel), stest::Kept("behavior-stack-one-row")));
    window->HideWindow();
    window->Release();
    QzDestroyObject(outer);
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
    // The panel starts hidden, so three clicks show, hide and show it; the third proves that
    // hiding leaves it usable.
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
        // Indexed by the state handed to GetBitmapID, 0 to 4.
        std::array<UINT, 5> bitmaps;
    };
    const Case cases[] = {
        {"tools' close", tools, DebuggingToolsWindow::kClose, {933, 934, 933, 930, 933}},
        {"stack's close", stack, BehaviorStackWindow::kClose, {933, 934, 933, 930, 933}},
        {"breakpoints' ok", breakpoints, BreakpointsWindow::kOk, {655, 657, 656, 656, 655}},
        {"breakpoints' cancel", breakpoints, BreakpointsWindow::kCancel, {652, 654, 653, 653, 652}},
    };
    for (const Case& c : cases) {
        // The cast gives null both for a missing control and for one of another type, so the
        // assert covers both before the button is used.
        auto* button = dynamic_cast<CUIKButton*>(c.window->GetControl(c.id));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->GetButtonStyle(), CUIK_BUTTON_HOTBITMAP) << c.button;
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(button->GetWinButton()->GetBitmapID(state), c.bitmaps[static_cast<std::size_t>(state)])
                << c.button << " " << state;
    }
    // This panel was never handed to the tools with SetBehaviorStackWindow, so the test releases
    // it itself.
    stack->Release();
    tools->Release();
}

TEST(BehaviorStackWindow, TheToolsButtonsAreOwnerDrawnBitmapButtonsAndPushButtonsComeUpAgain) {
    App app;
    ParentView view;
    auto* tools = new DebuggingToolsWindow;
    ASSERT_EQ(tools->Create(&view), 1);
    DebuggingToolsDialog* dialog = tools->GetDialog();
    BreakpointListDialog* list = tools->GetDialog()->GetBreakpointsWindow()->GetListDialog();
    ASSERT_NE(list, nullptr);
    struct Case {
        int id;
        std::array<UINT, 5> bitmaps;
        // Picks the dialog the id is looked up in: true for the breakpoint list, false for the
        // tools.
        bool list;
    };
    // The stack button's row is all zeros: it has no bitmap id in any state, but must be
    // owner-drawn like the rest.
    const Case cases[] = {
        {IDC_SC_DBG_STEP, {1087, 1088, 1089, 1089, 1087}, false},
        {IDC_SC_DBG_LEAVE, {1106, 1107, 1108, 1108, 1106}, false},
        {IDC_SC_DBG_MESSAGE, {1114, 1115, 1117, 1118, 1114}, false},
        {IDC_SC_DBG_CLEAR, {1111, 1112, 1113, 1113, 1111}, false},
        {IDC_SC_DBG_LOCK_OBJECT, {610, 612, 609, 611, 610}, false},
        {IDC_SC_DBG_LOCK_SCRIPT, {610, 612, 609, 611, 610}, false},
        {IDC_SC_DBG_STACK, {0, 0, 0, 0, 0}, false},
        {IDC_SC_DBG_ADD, {1081, 1082, 1083, 1083, 1081}, false},
        {IDC_SC_DBG_ADD_MESSAGE, {1081, 1082, 1083, 1083, 1081}, false},
        {IDC_SC_DBG_LIST, {1084, 1085, 1086, 1086, 1084}, false},
        {IDC_SC_DBG_GOTO, {1090, 1091, 1092, 1092, 1090}, false},
        {IDC_SC_DBG_REDRAW, {610, 612, 609, 611, 610}, false},
        {IDC_SC_BPL_REMOVE, {1097, 1098, 1099, 1099, 1097}, true},
        {IDC_SC_BPL_REMOVE_ALL, {1095, 1096, 1105, 1105, 1095}, true},
        {IDC_SC_BPL_GOTO, {1093, 1120, 1121, 1121, 1093}, true},
    };
    for (const Case& c : cases) {
        // One arm is cast to CDialog because the conditional needs a common type, and two
        // unrelated pointer types would not compile.
        CDialog* owner = c.list ? static_cast<CDialog*>(list) : dialog;
        CUIKWinButton* button = c.list ? list->GetButton(c.id) : dialog->GetButton(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        // Equal handles show that the button object is attached to the dialog's own control and is
        // not a second window beside it.
        EXPECT_EQ(button->GetSafeHwnd(), ::GetDlgItem(owner->GetSafeHwnd(), c.id)) << c.id;
        // The low four bits of a button's style hold its type; the mask drops the other style bits
        // before the comparison.
        EXPECT_EQ(button->GetStyle() & 0xF, static_cast<DWORD>(BS_OWNERDRAW)) << c.id;
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(button->GetBitmapID(state), c.bitmaps[static_cast<std::size_t>(state)]) << c.id << " " << state;
    }
    // A push button is up again once its action is done; a check button
    // keeps its state.
    struct Press {
        CDialog* owner;
        CUIKWinButton* button;
        int id;
        // Check state expected once the click has been handled: 0 for a push button, 1 for the
        // redraw check button.
        int after;
    };
    const Press presses[] = {
        {dialog, dialog->GetButton(IDC_SC_DBG_GOTO), IDC_SC_DBG_GOTO, 0},
        {dialog, dialog->GetButton(IDC_SC_DBG_LIST), IDC_SC_DBG_LIST, 0},
        {dialog, dialog->GetButton(IDC_SC_DBG_REDRAW), IDC_SC_DBG_REDRAW, 1},
        {list, list->GetButton(IDC_SC_BPL_REMOVE_ALL), IDC_SC_BPL_REMOVE_ALL, 0},
    };
    for (const Press& p : presses) {
        // WM_COMMAND alone doesn't press the button, so the pressed state is set by hand first.
        // SendMessage returns only after the handler has run, so the state can be read at once.
        p.button->SetCheck(1);
        p.owner->SendMessage(WM_COMMAND, MAKEWPARAM(p.id, BN_CLICKED), 0);
        EXPECT_EQ(p.button->GetCheck(), p.after) << p.id;
    }
    tools->Release();
}

TEST(BehaviorStackWindow, TheReachIndicatorShowsItsBitmaps) {
    App app;
    ParentView view;
    auto* tools = new DebuggingToolsWindow;
    ASSERT_EQ(tools->Create(&view), 1);
    // A hidden window has no visible pixels to read, so the tools must be shown first.
    tools->ShowWindow(1);
    DebuggingToolsDialog* dialog = tools->GetDialog();
    CRect r;
    ::GetWindowRect(::GetDlgItem(dialog->GetSafeHwnd(), IDC_SC_DBG_INDICATOR), &r);
    // GetWindowRect gives screen coordinates, while the dialog's DC counts from its client corner.
    dialog->ScreenToClient(&r);
    // Dark as the tools open; lit by the blink of a reach.
    dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The order matters: dark is checked before any blink, then OnBlinkTimer is called directly.
    // No redraw is forced after it, so the blink has to paint the lamp itself.
    for (UINT lamp : {kIndicatorDark, kIndicatorLit}) {
        if (lamp == kIndicatorLit) dialog->OnBlinkTimer();
        ASSERT_EQ(dialog->GetIndicator(), lamp);
        CBitmap* bitmap = GetUIBitmap(lamp);
        ASSERT_NE(bitmap, nullptr) << lamp;
        CDC mem;
        // A bitmap's pixels can be read through GetPixel only while it is selected into a DC,
        // hence the memory DC. The same point, 8 in and 8 down, is then compared on screen.
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(bitmap);
        const COLORREF expected = mem.GetPixel(8, 8);
        // Deselected before the dialog's pixel is read and before the memory DC goes: a bitmap can
        // be in only one DC at a time, and this one is not the test's own.
        mem.SelectObject(old);
        CDC* dc = dialog->GetDC();
        // An expectation and not an assert, so a mismatch still reaches the ReleaseDC below.
        EXPECT_EQ(dc->GetPixel(r.left + 8, r.top + 8), expected) << lamp;
        dialog->ReleaseDC(dc);
    }
    tools->HideWindow();
    tools->Release();
}
