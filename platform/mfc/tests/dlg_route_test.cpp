// Command routing (dialog, parent frame, application), a popup dialog's
// menu bar, modeless panels, and the application's dialog colours.
#include "dlg_helpers.h"

using namespace dlgtest;

namespace {

// Each hop of a command logs itself in the shared Route() list, so the order of entries is the
// order in which targets were asked. This dialog logs first, then either claims the id or lets
// CDialog::OnCmdMsg carry it on to the frame and the application.
struct RoutedDialog : CDialog {
    RoutedDialog(UINT id, CWnd* parent) : CDialog(id, parent) {}
    UINT handles = 0;
    BOOL OnCmdMsg(UINT id, int code) override {
        Route().push_back("dialog:" + std::to_string(id));
        // Only a plain command can be claimed. A notification with a matching id still goes to the
        // base class.
        if (id == handles && code == CN_COMMAND) return TRUE;
        return CDialog::OnCmdMsg(id, code);
    }
};

class DialogRoute : public AppFixture {};

TEST_F(DialogRoute, CommandsGoFromTheDialogToItsFrameThenTheApplication) {
    struct Case {
        const char* name;
        UINT id;
        WORD code;
        UINT dialogHandles, frameHandles, appHandles;
        std::vector<std::string> route;
    };
    // Where a command must stay with the dialog, the frame and the application are set to claim
    // that id, so a leak would show as extra route entries. 0xF026 is logged in decimal, as 61478.
    const Case cases[] = {
        {"the dialog handles it", 500, 0, 500, 0, 0, {"dialog:500"}},
        {"the frame handles it", 501, 0, 0, 501, 0, {"dialog:501", "frame:501"}},
        {"the application handles it", 502, 0, 0, 0, 502, {"dialog:502", "frame:502", "app:502"}},
        {"nobody does: the application hears it once", 503, 0, 0, 0, 0, {"dialog:503", "frame:503", "app:503"}},
        {"system ids stay with the dialog", 0xF026, 0, 0, 0xF026, 0xF026, {"dialog:61478"}},
        {"notifications stay with the dialog", 504, EN_CHANGE, 0, 504, 504, {"dialog:504"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutedDialog dlg(131, frame_);
        ASSERT_TRUE(dlg.Create(131, frame_));
        dlg.handles = c.dialogHandles;
        frame_->handles = c.frameHandles;
        app_.handles = c.appHandles;
        // Cleared after creation and just before the send, so the comparison sees this one message
        // only.
        Route().clear();
        HWND from = c.code ? ::GetDesktopWindow() : nullptr;  // a notification comes from some control
        // The low word carries the id and the high word the code. A null sender with code 0 is how
        // a menu choice arrives.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), c.code), reinterpret_cast<LPARAM>(from));
        EXPECT_EQ(Route(), c.route);
        dlg.DestroyWindow();
    }
    // A frame sends its own commands on to the application.
    Route().clear();
    frame_->handles = 0;
    // The application's handles still holds 504 from the last case, so 600 goes unclaimed and
    // passes through both.
    frame_->SendMessage(WM_COMMAND, 600, 0);
    EXPECT_EQ(Route(), (std::vector<std::string>{"frame:600", "app:600"}));
}

TEST_F(DialogRoute, MenuBarOnAPopupDialogSendsItsChoicesAlongTheRoute) {
    RoutedDialog bar(131, frame_);
    ASSERT_TRUE(bar.Create(131, frame_));
    CMenu* menu = bar.GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 2);
    CRect client;
    bar.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 300);
    EXPECT_EQ(client.Height(), 33);
    bar.ShowWindow(SW_SHOW);
    app_.handles = 32794;
    ScriptRun run;
    // The script must be installed before the keys are pumped, because an open menu runs its own
    // modal loop inside DispatchMessage and the loop below cannot feed it.
    run.steps = {Key(VK_UP), Key(VK_UP), Key(VK_RETURN)};  // round to "Load Composition..." of "File"
    Install(run);
    // Alt is held only around F, which makes F a menu mnemonic instead of typed text.
    WinInjectKey(VK_MENU, true);
    Press('F');
    WinInjectKey(VK_MENU, false);
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        // A message consumed by pre-translation must not be dispatched as well, or its key would
        // act twice.
        if (!app_.PreTranslateMessage(&m)) {
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    WinSetModalScript({});
    EXPECT_EQ(Route(), (std::vector<std::string>{"dialog:32794", "frame:32794", "app:32794"}));
    bar.DestroyWindow();
}

TEST_F(DialogRoute, ModelessChildPanelTakesTabsThroughTheThreadsPreTranslation) {
    CDialog panel;
    ASSERT_TRUE(panel.Create(220, frame_));
    EXPECT_EQ(panel.GetParent(), frame_);
    EXPECT_TRUE(panel.GetStyle() & WS_CHILD);
    EXPECT_TRUE(panel.IsWindowVisible());
    ::SetFocus(::GetDlgItem(panel.m_hWnd, 1030));
    // The panel has no modal loop of its own, so Tab moves the focus only if the application's
    // PreTranslateMessage offers the key to it.
    Press(VK_TAB);
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!app_.PreTranslateMessage(&m)) {
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    EXPECT_EQ(FocusId(), 1031);
    panel.GotoDlgCtrl(CWnd::FromHandle(::GetDlgItem(panel.m_hWnd, 1030)));
    EXPECT_EQ(FocusId(), 1030);
    panel.NextDlgCtrl();
    EXPECT_EQ(FocusId(), 1031);
    panel.PrevDlgCtrl();
    EXPECT_EQ(FocusId(), 1030);
    // A 4 by 8 rectangle in dialog units is exactly one base unit each way, so the result is the
    // font's base size, 6 by 13 pixels.
    CRect r(0, 0, 4, 8);
    panel.MapDialogRect(&r);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 13);
    panel.DestroyWindow();
}

TEST_F(DialogRoute, DialogColoursPaintDialogsStaticsAndMessageBoxes) {
    // The three channels are equal, so the value reads the same in COLORREF order and in the
    // pixel's order.
    app_.SetDialogBkColor(0xB0B0B0);
    RoutedDialog dlg(210, frame_);
    std::uint32_t dialogPixel = 0, staticPixel = 0, checkPixel = 0, boxPixel = 0, boxTextPixel = 0;
    ScriptRun run;
    // The first step runs inside DoModal and blocks in AfxMessageBox, whose nested loop runs the
    // second step. Enter closes the box, and Escape then ends the dialog with IDCANCEL. Pixels are
    // kept in locals because both windows are gone when they are checked.
    run.steps = {[&] {
                     WinPumpMessages();
                     CRect c;
                     dlg.GetClientRect(&c);
                     dialogPixel = PixelAt(dlg.m_hWnd, c.right - 3, 3);
                     HWND label = ::GetDlgItem(dlg.m_hWnd, 1021);
                     RECT lr;
                     ::GetClientRect(label, &lr);
                     // The right and bottom edges are exclusive, so subtracting 1 gives the last
                     // pixel inside, in the corner away from the start of the text.
                     staticPixel = PixelAt(label, lr.right - 1, lr.bottom - 1);
                     // A check box asks for a static's colours too.
                     HWND check = ::GetDlgItem(dlg.m_hWnd, 1015);
                     RECT cr;
                     ::GetClientRect(check, &cr);
                     checkPixel = PixelAt(check, cr.right - 1, cr.bottom - 1);
                     AfxMessageBox("Cannot register player for mime type");
                 },
                 [&] {
                     WinModalState s{};
                     WinCurrentModalLoop(&s);
                     WinPumpMessages();
                     RECT c;
                     ::GetClientRect(s.window, &c);
                     boxPixel = PixelAt(s.window, 2, c.bottom - 2);
                     HWND text = ::GetDlgItem(s.window, 0xFFFF);
                     RECT tr;
                     ::GetClientRect(text, &tr);
                     boxTextPixel = PixelAt(text, tr.right - 1, tr.bottom - 1);
                     Press(VK_RETURN);
                 },
                 Key(VK_ESCAPE)};
    Install(run);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dialogPixel, 0xB0B0B0u);
    EXPECT_EQ(staticPixel, 0xB0B0B0u);
    EXPECT_EQ(checkPixel, 0xB0B0B0u);
    EXPECT_EQ(boxPixel, 0xB0B0B0u);
    EXPECT_EQ(boxTextPixel, 0xB0B0B0u);
}

}  // namespace
