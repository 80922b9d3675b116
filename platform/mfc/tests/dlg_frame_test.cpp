// CFrameWnd: creation and LoadFrame, the accelerator table translated in
// PreTranslateMessage, and a frame's life ending with its window.
#include "dlg_helpers.h"

using namespace dlgtest;

namespace {

// Takes the queued messages through the application's pre-translation.
void PumpThroughApp(CWinApp& app) {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        // TRUE means the message was used up as a command. Dispatching it as well would let the
        // focused window receive the same key press.
        if (!app.PreTranslateMessage(&m)) {
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
}

class FrameWindow : public AppFixture {};

TEST_F(FrameWindow, AcceleratorsBecomeCommandsRoutedToTheApplication) {
    ASSERT_TRUE(frame_->LoadAccelTable(300));
    CWnd child;
    // The focus goes to a child and not to the frame, so a key has to find its way up to the frame
    // that holds the accelerator table.
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 50, 50), frame_, 7));
    child.SetFocus();
    struct Case {
        const char* name;
        std::vector<int> modifiers;
        int vk;
        std::vector<std::string> route;
    };
    // Both handles fields are 0 here, so the frame hears each command first, declines it, and the
    // application hears it next. Plain Tab and plain L match no entry and leave the route empty.
    const Case cases[] = {
        {"Ctrl+L", {VK_CONTROL}, 'L', {"frame:32847", "app:32847"}},
        {"Alt+Enter", {VK_MENU}, VK_RETURN, {"frame:32828", "app:32828"}},
        {"Ctrl+Alt+F12", {VK_CONTROL, VK_MENU}, VK_F12, {"frame:32815", "app:32815"}},
        {"Ctrl+Shift+Tab", {VK_CONTROL, VK_SHIFT}, VK_TAB, {"frame:32814", "app:32814"}},
        {"plain Tab", {}, VK_TAB, {}},
        {"plain L", {}, 'L', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Route().clear();
        for (int m : c.modifiers) WinInjectKey(m, true);
        Press(c.vk);
        // Modifiers are released in the reverse order of pressing, so none stays down to affect
        // the next case.
        for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it) WinInjectKey(*it, false);
        PumpThroughApp(app_);
        EXPECT_EQ(Route(), c.route);
    }
    // A frame disabled by a modal loop translates nothing.
    frame_->EnableWindow(FALSE);
    Route().clear();
    WinInjectKey(VK_CONTROL, true);
    // The message is built by hand and given straight to the frame, because the question is only
    // whether a disabled frame declines it.
    MSG m{child.m_hWnd, WM_KEYDOWN, 'L', 0, 0, {0, 0}};
    EXPECT_FALSE(frame_->PreTranslateMessage(&m));
    WinInjectKey(VK_CONTROL, false);
    frame_->EnableWindow(TRUE);
    EXPECT_TRUE(Route().empty());
    child.DestroyWindow();
}

TEST_F(FrameWindow, AcceleratorsReachTheMainFrameFromModelessPopups) {
    ASSERT_TRUE(frame_->LoadAccelTable(300));
    CWnd popup;
    // This window is owned by the frame and is not its child, so the accelerator has to reach the
    // frame from outside its child windows.
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP | WS_VISIBLE, 600, 10, 80, 60, frame_->m_hWnd, nullptr));
    popup.SetFocus();
    Route().clear();
    WinInjectKey(VK_CONTROL, true);
    Press('L');
    WinInjectKey(VK_CONTROL, false);
    PumpThroughApp(app_);
    EXPECT_EQ(Route(), (std::vector<std::string>{"frame:32847", "app:32847"}));
    popup.DestroyWindow();
}

TEST_F(FrameWindow, LoadFrameTakesMenuKeysAndTitleOfOneId) {
    bool deleted = false;
    // The frame deletes itself when its window is destroyed, so it must come from new and must not
    // be touched after DestroyWindow. The flag it sets lives in the test and can still be read.
    auto* f = new MainFrame;
    f->deleted = &deleted;
    ASSERT_TRUE(f->LoadFrame(300, WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(TextOf(f->m_hWnd), "Zelk") << "the title is the string up to its first line break";
    ASSERT_NE(f->GetMenu(), nullptr);
    EXPECT_EQ(f->GetMenu()->GetMenuItemCount(), 2);
    EXPECT_NE(f->m_hAccelTable, nullptr);
    EXPECT_TRUE(f->GetExStyle() & WS_EX_CLIENTEDGE) << "frames have a client edge unless told otherwise";
    f->DestroyWindow();
    EXPECT_TRUE(deleted) << "a frame's object goes with its window";

    auto* bare = new MainFrame;
    bool bareDeleted = false;
    bare->deleted = &bareDeleted;
    // A failed Create leaves the object alive, and the same object is used for a successful Create
    // below.
    EXPECT_FALSE(bare->Create(nullptr, "menu missing", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                              MAKEINTRESOURCE(999)));
    EXPECT_FALSE(bare->LoadAccelTable(999));
    ASSERT_TRUE(bare->Create(nullptr, "no menu"));
    EXPECT_EQ(::GetMenu(bare->m_hWnd), nullptr);
    RECT r;
    bare->GetWindowRect(&r);
    EXPECT_GT(r.right - r.left, 0) << "the default rectangle gives a size";
    bare->DestroyWindow();
    EXPECT_TRUE(bareDeleted);
}

TEST_F(FrameWindow, TheMainFrameGoingEndsTheLoop) {
    MSG m;
    // Empties the queue first, so a WM_QUIT found later can come only from destroying the frame.
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
    frame_->DestroyWindow();
    // The cleared pointer also tells TearDown that there is no frame left to destroy.
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
    bool quit = false;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

}  // namespace
