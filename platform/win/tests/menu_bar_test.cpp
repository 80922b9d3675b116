// Menu bars in the non-client area: room, drawing, the mouse and the
// keyboard (Alt, F10, mnemonics), owner-drawn bars on a popup window.
#include "menu_helpers.h"

using namespace mtest;
using wtest::RecordsOf;

namespace {

HMENU MakeBar() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Open");
    AppendMenu(file, MF_STRING, 101, "E&xit");
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, 200, "&About");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    return bar;
}

class MenuBar : public OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        frame_ = CreateWindowEx(0, "MenuOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        SetForegroundWindow(frame_);
        SetFocus(frame_);
        WinPumpMessages();
    }
    void TearDown() override {
        if (IsWindow(frame_)) DestroyWindow(frame_);
        OwnerFixture::TearDown();
    }
    std::vector<UINT> FrameCommands() {
        WinPumpMessages();
        std::vector<UINT> ids;
        for (const wtest::Rec& r : RecordsOf(WM_COMMAND))
            if (r.hwnd == frame_) ids.push_back(static_cast<UINT>(r.wParam));
        return ids;
    }
    // The bar stayed closed through what came before (`closing`, ready to
    // close a menu, was never asked to); Alt alone then opens it, and its
    // first item runs.
    void ExpectClosedThenOpenedByAltAlone(const ScriptRun& closing) {
        EXPECT_TRUE(FrameCommands().empty());
        EXPECT_EQ(wtest::Count(frame_, WM_ENTERMENULOOP), 0);
        EXPECT_EQ(closing.next, 0u);
        WinSetModalScript({});

        ScriptRun run;
        run.steps = {Key(VK_DOWN), Key(VK_RETURN)};
        Install(run);
        Press(VK_MENU);
        EXPECT_EQ(FrameCommands(), std::vector<UINT>{100});
        WinSetModalScript({});
        EXPECT_FALSE(run.ranOut);
    }
    HWND frame_ = nullptr;
};

TEST_F(MenuBar, TakesRoomBelowTheCaptionAndIsDrawn) {
    RECT before, after;
    GetClientRect(frame_, &before);
    HMENU bar = MakeBar();
    ASSERT_TRUE(SetMenu(frame_, bar));
    EXPECT_EQ(GetMenu(frame_), bar);
    GetClientRect(frame_, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    WinPumpMessages();

    RECT item, wr;
    ASSERT_TRUE(GetMenuItemRect(frame_, bar, 0, &item));
    GetWindowRect(frame_, &wr);
    POINT client{0, 0};
    ClientToScreen(frame_, &client);
    EXPECT_EQ(item.bottom, client.y) << "the bar ends where the client area starts";
    EXPECT_EQ(item.top, client.y - GetSystemMetrics(SM_CYMENU));
    // Menu colour beside the items, and ink where "File" is written.
    auto rgb = [](COLORREF c) { return wtest::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    EXPECT_EQ(wtest::Pixel(frame_, wr.right - wr.left - 20, item.top - wr.top + 5), rgb(GetSysColor(COLOR_MENU)));
    int ink = 0;
    for (int x = item.left; x < item.right; ++x)
        for (int y = item.top; y < item.bottom; ++y)
            if (wtest::Pixel(frame_, x - wr.left, y - wr.top) != rgb(GetSysColor(COLOR_MENU))) ++ink;
    EXPECT_GT(ink, 20) << "the text of the item";
    EXPECT_EQ(SendMessage(frame_, WM_NCHITTEST, 0, MAKELPARAM(item.left + 2, item.top + 2)), HTMENU);

    // Taken away, the client area grows back; child windows have no bar.
    EXPECT_TRUE(SetMenu(frame_, nullptr));
    GetClientRect(frame_, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(IsMenu(bar)) << "SetMenu does not destroy the old bar";
    HWND child = CreateWindowEx(0, "MenuOwner", "", WS_CHILD, 0, 0, 10, 10, frame_, nullptr, nullptr, nullptr);
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetMenu(child), nullptr);
    // A window destroys its bar with itself.
    SetMenu(frame_, bar);
    DestroyWindow(frame_);
    EXPECT_FALSE(IsMenu(bar));
}

TEST_F(MenuBar, ClickOnTheBarOpensThePopupAndAClickChooses) {
    HMENU bar = MakeBar();
    SetMenu(frame_, bar);
    WinPumpMessages();
    RECT file;
    GetMenuItemRect(frame_, bar, 0, &file);
    ScriptRun run;
    HMENU shownMenu = nullptr;
    run.steps = {[&] {
        HWND popup = FindWindow("#32768", nullptr);
        shownMenu = reinterpret_cast<HMENU>(SendMessage(popup, MN_GETHMENU, 0, 0));
        Click(ItemOf(GetSubMenu(bar, 0), 1))();
    }};
    Install(run);
    WinInjectMouse(file.left + 5, file.top + 5, 1, true);
    WinInjectMouse(file.left + 5, file.top + 5, 1, false);
    EXPECT_EQ(FrameCommands(), std::vector<UINT>{101});
    EXPECT_EQ(shownMenu, GetSubMenu(bar, 0));
    EXPECT_FALSE(run.ranOut);
    auto loops = wtest::MessagesOf(frame_, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    EXPECT_EQ(loops, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
    EXPECT_EQ(RecordsOf(WM_ENTERMENULOOP)[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(MenuBar, KeyboardOpensTheBarWithAltF10AndMnemonics) {
    struct Case {
        const char* name;
        std::function<void()> start;  // input before the loop
        std::vector<Step> steps;      // input inside it
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"Alt alone, Down, Enter", [] { Press(VK_MENU); }, {Key(VK_DOWN), Key(VK_RETURN)}, {100}},
        {"Alt+H, Enter", [] { Chord(VK_MENU, 'H')(); }, {Key(VK_RETURN)}, {200}},
        {"F10, Right, Enter, Enter", [] { Press(VK_F10); }, {Key(VK_RIGHT), Key(VK_RETURN), Key(VK_RETURN)}, {200}},
        {"Alt, Down, Right moves to Help, Escape twice",
         [] { Press(VK_MENU); },
         {Key(VK_DOWN), Key(VK_RIGHT), Key(VK_ESCAPE), Key(VK_ESCAPE)},
         {}},
        {"Alt, X is no bar mnemonic, F then X chooses Exit",
         [] { Press(VK_MENU); },
         {Key('X'), Key('F'), Key('X')},
         {101}},
        {"Alt, Alt closes", [] { Press(VK_MENU); }, {Key(VK_MENU)}, {}},
    };
    HMENU bar = MakeBar();
    SetMenu(frame_, bar);
    WinPumpMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wtest::ClearLog();
        ScriptRun run;
        run.steps = c.steps;
        Install(run);
        c.start();
        EXPECT_EQ(FrameCommands(), c.commands);
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(run.next, run.steps.size());
        WinSetModalScript({});
        EXPECT_EQ(wtest::Count(frame_, WM_EXITMENULOOP), 1);
    }
}

// Alt pressed and let go under a held Ctrl (a Ctrl+Alt chord whose key the
// window system kept) leaves the bar closed; Alt alone opens it after that.
TEST_F(MenuBar, CtrlAltWithoutAKeyLeavesTheBarClosed) {
    HMENU bar = MakeBar();
    SetMenu(frame_, bar);
    WinPumpMessages();
    wtest::ClearLog();
    // Were the bar to open, Escape would close it again.
    ScriptRun closing;
    closing.steps = {Key(VK_ESCAPE)};
    Install(closing);
    WinInjectKey(VK_CONTROL, true);
    Press(VK_MENU);
    WinInjectKey(VK_CONTROL, false);
    ExpectClosedThenOpenedByAltAlone(closing);
}

// Alt held over a mouse click is no lone Alt press: its release leaves the
// bar closed; Alt alone opens it after that.
TEST_F(MenuBar, AltWithAClickBetweenLeavesTheBarClosed) {
    HMENU bar = MakeBar();
    SetMenu(frame_, bar);
    WinPumpMessages();
    wtest::ClearLog();
    ScriptRun closing;
    closing.steps = {Key(VK_ESCAPE)};
    Install(closing);
    RECT r;
    GetWindowRect(frame_, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    WinInjectKey(VK_MENU, true);
    WinInjectMouse(x, y, 1, true);
    WinInjectMouse(x, y, 1, false);
    WinInjectKey(VK_MENU, false);
    ExpectClosedThenOpenedByAltAlone(closing);
}

// A menu opened by mouse and closed by Escape leaves the bar highlighted;
// the next click, away from the bar, ends that and reaches the window
// under it, press and release.
TEST_F(MenuBar, TheClickAfterEscapeClosedTheMenuReachesTheWindow) {
    HMENU bar = MakeBar();
    SetMenu(frame_, bar);
    WinPumpMessages();
    RECT file;
    GetMenuItemRect(frame_, bar, 0, &file);
    RECT client;
    GetClientRect(frame_, &client);
    POINT at{client.right / 2, client.bottom / 2};
    ClientToScreen(frame_, &at);
    ScriptRun run;
    run.steps = {Key(VK_ESCAPE), [&] {
                     WinInjectMouse(at.x, at.y, 1, true);
                     WinInjectMouse(at.x, at.y, 1, false);
                 }};
    Install(run);
    wtest::ClearLog();
    WinInjectMouse(file.left + 5, file.top + 5, 1, true);
    WinInjectMouse(file.left + 5, file.top + 5, 1, false);
    EXPECT_TRUE(FrameCommands().empty());
    WinSetModalScript({});
    const LPARAM where = MAKELPARAM(client.right / 2, client.bottom / 2);
    std::vector<UINT> clicks;
    for (const wtest::Rec& r : wtest::RecordsOf(WM_LBUTTONDOWN))
        if (r.hwnd == frame_ && r.lParam == where) clicks.push_back(WM_LBUTTONDOWN);
    for (const wtest::Rec& r : wtest::RecordsOf(WM_LBUTTONUP))
        if (r.hwnd == frame_ && r.lParam == where) clicks.push_back(WM_LBUTTONUP);
    EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(wtest::Count(frame_, WM_EXITMENULOOP), 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuBar, OwnerDrawnBarOnAPopupFillsTheWindow) {
    // A borderless popup 20 pixels high whose bar items are drawn by it.
    HWND strip = CreateWindowEx(0, "MenuOwner", "Menu Bar", WS_POPUP | WS_VISIBLE, 16, 0, 250, 20, nullptr, nullptr,
                                nullptr, nullptr);
    std::vector<DRAWITEMSTRUCT> draws;
    wtest::Handlers()[{strip, WM_MEASUREITEM}] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mis->itemWidth = 40;
        mis->itemHeight = 20;
        return TRUE;
    };
    wtest::Handlers()[{strip, WM_DRAWITEM}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
        return TRUE;
    };
    HMENU bar = MakeBar();
    for (int i = 0; i < 2; ++i)
        ModifyMenu(bar, static_cast<UINT>(i), MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP,
                   reinterpret_cast<UINT_PTR>(GetSubMenu(bar, i)),
                   reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(i + 1)));
    SetMenu(strip, bar);
    WinPumpMessages();
    RECT client;
    GetClientRect(strip, &client);
    EXPECT_EQ(client.bottom, 0) << "the bar takes the whole 20 pixels";
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].CtlType, ODT_MENU);
    EXPECT_EQ(draws[0].rcItem.left, 0);
    EXPECT_EQ(draws[0].rcItem.right, 40);
    EXPECT_EQ(draws[0].rcItem.bottom, 20);
    EXPECT_EQ(draws[1].rcItem.left, 40);
    EXPECT_EQ(draws[1].itemData, 2u);

    // Clicking the second entry draws it selected while its popup is open.
    draws.clear();
    ScriptRun run;
    run.steps = {Key(VK_ESCAPE), Key(VK_ESCAPE)};
    Install(run);
    WinInjectMouse(16 + 50, 10, 1, true);
    WinInjectMouse(16 + 50, 10, 1, false);
    WinPumpMessages();
    bool selected = false, cleared = false;
    for (const DRAWITEMSTRUCT& d : draws) {
        if (d.itemData == 2 && (d.itemState & ODS_SELECTED)) selected = true;
        if (selected && d.itemData == 2 && !(d.itemState & ODS_SELECTED)) cleared = true;
    }
    EXPECT_TRUE(selected);
    EXPECT_TRUE(cleared) << "drawn plain again when the menu closes";
    DestroyWindow(strip);
}

}  // namespace
