// Buttons: the hot-bitmap toggle and its tracking, the flash, styles, the
// tab button's drawing and the messages a button window sends its parent.
#include <gtest/gtest.h>

#include <algorithm>

#include "gliferu_ids.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"

using uiktest::ClientPixel;
using uiktest::ClientShot;
using uiktest::HookLog;
using uiktest::kRed;
using uiktest::WindowTest;

namespace {

class ButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        panel = MakeWindow("Buttons", RECT{0, 0, 400, 200});
        panel->SetMessageHook(&log);
    }
    void TearDown() override {
        panel->Release();
        WindowTest::TearDown();
    }
    CUIKButton* Toggle(UINT id, RECT r) {
        auto* b = static_cast<CUIKButton*>(panel->AddGraphicItem("Play", CUIK_GRAPHICITEM_BUTTON, r, 0, id, nullptr));
        b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        b->LoadBitmaps(IDB_PLAY, IDB_PLAY_HOT, IDB_PAUSE, IDB_PAUSE_HOT, IDB_PLAY);
        return b;
    }
    void Mouse(HWND h, int x, int y, int button, bool down) {
        POINT p{x, y};
        ::ClientToScreen(h, &p);
        WinInjectMouse(p.x, p.y, button, down);
        WinPumpMessages();
    }
    CUIKWindow* panel = nullptr;
    HookLog log;
};

}  // namespace

TEST_F(ButtonTest, AFlashTogglesSixteenTimesAndEndsOff) {
    CUIKButton* b = Toggle(274, RECT{10, 10, 29, 29});
    CUIKWinButton* w = b->GetWinButton();
    HWND h = w->GetSafeHwnd();
    b->Flash(0x0000FF, 4000, 250);
    EXPECT_EQ(w->GetFlashTimer(), kUIKFlashTimer);
    int toggles = 0;
    BOOL on = w->IsFlashOn();
    for (int tick = 0; tick < 20 && w->GetFlashTimer(); ++tick) {
        w->SendMessage(WM_TIMER, kUIKFlashTimer, 0);
        if (w->IsFlashOn() != on) ++toggles;
        on = w->IsFlashOn();
        // The frame shows while the flash is on.
        EXPECT_EQ(ClientPixel(h, 0, 0) == kRed, on != FALSE) << tick;
    }
    EXPECT_EQ(toggles, 16);
    EXPECT_FALSE(w->IsFlashOn());
    EXPECT_EQ(w->GetFlashTimer(), 0u);
    // A flash asked while one runs keeps its timer and takes the new values.
    b->Flash(0x00FF00, 500, 100);
    b->Flash(0x0000FF, 1000, 250);
    EXPECT_EQ(w->GetFlashTimer(), kUIKFlashTimer);
}

TEST_F(ButtonTest, AReleaseOutsideKeepsTheCheckAndOneInsideFlipsIt) {
    CUIKButton* b = Toggle(289, RECT{50, 50, 88, 69});
    HWND h = b->GetWinButton()->GetSafeHwnd();
    struct Case {
        const char* what;
        POINT release;
        int check;
    };
    const Case cases[] = {{"outside", {100, 10}, 0}, {"inside", {20, 10}, 1}, {"inside again", {5, 5}, 0}};
    for (const Case& c : cases) {
        int before = b->GetCheck();
        Mouse(h, 10, 10, 0, false);  // enter: hot, the mouse held to see it leave
        EXPECT_TRUE(b->GetWinButton()->IsHot()) << c.what;
        Mouse(h, 10, 10, 1, true);
        Mouse(h, c.release.x, c.release.y, 0, false);
        Mouse(h, c.release.x, c.release.y, 1, false);
        Mouse(h, 200, 200, 0, false);  // away
        EXPECT_EQ(b->GetCheck(), c.check) << c.what << " from " << before;
    }
    // The release is reported to the parent each time, then the click.
    EXPECT_EQ(log.Of(CUIKWM_CLICK).size(), 3u);
}

TEST_F(ButtonTest, TheHotBitmapFollowsTheStateAndDisabledWins) {
    CUIKButton* b = Toggle(289, RECT{50, 50, 88, 69});
    CUIKWinButton* w = b->GetWinButton();
    HWND h = w->GetSafeHwnd();
    auto shows = [&](UINT id) {
        CBitmap* bmp = GetUIBitmap(id);
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(bmp);
        ClientShot shot(h);
        bool same = true;
        for (int y = 0; y < 19 && same; ++y)
            for (int x = 0; x < 38 && same; ++x) same = shot.At(x, y) == mem.GetPixel(x, y);
        mem.SelectObject(old);
        ReleaseUIBitmap(id);
        return same;
    };
    b->Draw();
    EXPECT_TRUE(shows(IDB_PLAY));
    b->SetCheck(5);
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_TRUE(shows(IDB_PAUSE));
    Mouse(h, 5, 5, 0, false);
    EXPECT_TRUE(shows(IDB_PAUSE_HOT));
    // A check set while the pointer is over the button drops the hot look.
    b->SetCheck(0);
    EXPECT_FALSE(w->IsHot());
    EXPECT_TRUE(shows(IDB_PLAY));
    b->LoadBitmaps(IDB_PLAY, IDB_PLAY_HOT, IDB_PAUSE, IDB_PAUSE_HOT, IDB_REWIND);
    b->Enable(FALSE);
    b->Draw();
    EXPECT_TRUE(shows(IDB_REWIND));
    Mouse(h, 200, 200, 0, false);
}

TEST_F(ButtonTest, StylesRewriteTheWindowStyle) {
    auto* b = static_cast<CUIKButton*>(
        panel->AddGraphicItem("Push", CUIK_GRAPHICITEM_BUTTON, RECT{0, 0, 60, 20}, 0, 5, nullptr));
    HWND h = b->GetWinButton()->GetSafeHwnd();
    auto type = [&] { return static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE)) & 0x10FFu; };
    EXPECT_EQ(b->GetButtonStyle(), CUIK_BUTTON_PUSH);
    EXPECT_EQ(type(), BS_PUSHBUTTON);
    EXPECT_EQ(b->LoadBitmaps(1, 2, 3, 4, 5), 0);
    EXPECT_EQ(b->GetWinButton()->GetBitmapID(0), 0u);
    struct Case {
        int style;
        DWORD bits;
    };
    const Case cases[] = {{CUIK_BUTTON_CHECK, 0x1003},
                          {CUIK_BUTTON_BITMAPCHECK, 0x1083},
                          {CUIK_BUTTON_PUSH, 0x1080},
                          {CUIK_BUTTON_HOTBITMAP, 0x108B},
                          {6, 0x108B}};
    for (const Case& c : cases) {
        EXPECT_EQ(b->SetButtonStyle(c.style), 1) << c.style;
        EXPECT_EQ(b->GetButtonStyle(), c.style);
        EXPECT_EQ(type(), c.bits) << c.style;
    }
    // A button made with a style has that style's window style from the start.
    const Case made[] = {{CUIK_BUTTON_CHECK, 0x1003}, {CUIK_BUTTON_BITMAPCHECK, 0x1083}, {CUIK_BUTTON_TAB, 0x000B}};
    for (const Case& c : made) {
        auto* m = new CUIKButton("Made", RECT{100, 0, 160, 20}, 0, panel, 60, static_cast<CUIK_BUTTONSTYLE>(c.style));
        EXPECT_EQ(static_cast<DWORD>(::GetWindowLong(m->GetWinButton()->GetSafeHwnd(), GWL_STYLE)) & 0x10FFu, c.bits)
            << c.style;
        m->Release();
    }
    WinClearMessageBoxLog();
    EXPECT_EQ(b->LoadBitmap(CUIKString("name")), 0);
    ASSERT_EQ(WinMessageBoxLog().size(), 1u);
    EXPECT_EQ(WinMessageBoxLog()[0].text, "CUIKButton::LoadBitmap(CUIKString img) not implemented");
}

TEST_F(ButtonTest, ATabButtonTooNarrowForItsTextShowsThreeDots) {
    auto* tab = new CUIKButton("A long tab title", RECT{10, 100, 70, 117}, 0, panel, 40, CUIK_BUTTON_TAB);
    tab->SetTabButtonState(1);
    tab->Draw();
    HWND h = tab->GetWinButton()->GetSafeHwnd();
    CRect client;
    ::GetClientRect(h, &client);
    const int R = client.right, B = client.bottom, T = client.top;
    CDC* dc = tab->GetWinButton()->GetDC();
    dc->SelectObject(GetUIFont(0));
    int hText = dc->GetTextExtent("A").cy;
    tab->GetWinButton()->ReleaseDC(dc);
    int right = R - B + T, bottom = B - (B - hText) / 2;
    ClientShot shot(h);
    for (int dx : {2, 5, 8}) EXPECT_EQ(shot.At(right + dx, bottom - 3), RGB(255, 255, 255)) << dx;
    EXPECT_WINDOW_PICTURE(h, "authoring/uikit/tests/pictures/tab-button-three-dots.png");
    EXPECT_EQ(shot.At(2, 2), RGB(0x20, 0x20, 0x20));
    // Double-clicks are told to the parent and do not press the button.
    tab->GetWinButton()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5));
    EXPECT_EQ(log.Of(CUIKWM_DBLCLK).size(), 1u);
    EXPECT_EQ(log.Of(WM_COMMAND).size(), 0u);
    POINT start{1, 1};
    CImageList* image = tab->CreateDragImage(&start);
    ASSERT_NE(image, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(image->GetSafeHandle(), &cx, &cy);
    EXPECT_EQ(cx, client.Width() + 2);
    EXPECT_EQ(cy, client.Height() + 2);
    delete image;
    tab->Release();
}

// A tab button in each of its three states: body, outline, the dark hole on
// the left, the dark band above a tab that is not current, and the text.
TEST_F(ButtonTest, ATabButtonDrawsEachStateInItsColours) {
    struct Look {
        int state;
        COLORREF outline, body, text, aboveBody;
        const char* picture;
    };
    const COLORREF dark = RGB(0x20, 0x20, 0x20);
    const Look looks[] = {
        {0, 0xA0A0A0, 0x505050, 0xE0E0E0, dark, "authoring/uikit/tests/pictures/tab-button-behind.png"},
        {1, 0xA0A0A0, 0x000000, 0xC8C8C8, 0x000000, "authoring/uikit/tests/pictures/tab-button-front.png"},
        {2, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, "authoring/uikit/tests/pictures/tab-button-current.png"},
    };
    auto* tab = new CUIKButton("ab", RECT{10, 100, 150, 117}, 0, panel, 41, CUIK_BUTTON_TAB);
    HWND h = tab->GetWinButton()->GetSafeHwnd();
    CRect client;
    ::GetClientRect(h, &client);
    const int R = client.right, B = client.bottom;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.state);
        tab->SetTabButtonState(look.state);
        tab->Draw();
        ClientShot shot(h);
        const int d = look.state == 0 ? 4 : 0;
        EXPECT_EQ(shot.At(R - B - 5, B - 4), look.body);
        EXPECT_EQ(shot.At(R - B - 20, d), look.outline) << "the top edge";
        EXPECT_EQ(shot.At(R - B - 20, 1), d ? dark : look.body) << "above the body";
        EXPECT_EQ(shot.At(6, B / 2 + d / 2), dark) << "the hole";
        EXPECT_EQ(shot.At(2, 2), dark);
        // The small letters are blended with the body: their brightest
        // pixel comes close to the text colour, never past it.
        int brightest = 0;
        for (int y = d + 1; y < B - 1; ++y)
            for (int x = 15; x < 40; ++x) brightest = std::max(brightest, static_cast<int>(GetRValue(shot.At(x, y))));
        EXPECT_LE(brightest, GetRValue(look.text)) << "the text";
        EXPECT_GE(brightest, GetRValue(look.text) - 0x28) << "the text";
        EXPECT_WINDOW_PICTURE(h, look.picture);
    }
    tab->Release();
}

TEST_F(ButtonTest, KeysAndRightClicksReachTheParent) {
    CUIKButton* b = Toggle(7, RECT{0, 0, 38, 19});
    CUIKWinButton* w = b->GetWinButton();
    w->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    w->SendMessage(WM_CHAR, '\t', 0);
    w->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_EQ(log.Of(CUIKWM_DELETEKEY).size(), 1u);
    EXPECT_EQ(log.Of(CUIKWM_DELETEKEY)[0].wParam, 7u);
    ASSERT_EQ(log.Of(CUIKWM_TABNEXT).size(), 1u);
    EXPECT_EQ(log.Of(CUIKWM_TABNEXT)[0].lParam, reinterpret_cast<LPARAM>(w));
    EXPECT_EQ(log.notifyCodes, std::vector<UINT>{NM_RCLICK});
    // The colour request is answered by the control part.
    CDC* dc = w->GetDC();
    b->SetColors(0x102030, 0x405060, 0, 0, 0);
    auto brush = reinterpret_cast<HBRUSH>(w->SendMessage(CUIKWM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(brush, GetUIBrush(0x102030)->GetSafeHandle());
    EXPECT_EQ(dc->GetTextColor(), 0x405060u);
    EXPECT_EQ(dc->GetBkColor(), 0x102030u);
    w->ReleaseDC(dc);
}

// A press on a tab tells the parent which it was: a drag's start when the
// mouse left the press's square before the press was handled, else the
// tab's command.
TEST_F(ButtonTest, ATabPressTellsItsParentAClickOrADragsStart) {
    auto* tab = new CUIKButton("Level View", RECT{10, 100, 110, 117}, 0, panel, 41, CUIK_BUTTON_TAB);
    CUIKWinButton* w = tab->GetWinButton();
    struct Case {
        const char* what;
        bool leaves;
        size_t dragStarts;
        size_t commands;
    };
    const Case cases[] = {{"a click", false, 0, 1}, {"a drag", true, 1, 0}};
    for (const Case& c : cases) {
        POINT press{20, 5}, away{20, 60};
        ::ClientToScreen(w->GetSafeHwnd(), &press);
        ::ClientToScreen(w->GetSafeHwnd(), &away);
        Mouse(w->GetSafeHwnd(), 20, 5, 0, false);
        log.messages.clear();
        // The move away waits in the queue while the press is handled with
        // the mouse back at its point (an unturned wheel there puts it back
        // without a second move, which would replace the first): the drag
        // test reads where the mouse went meanwhile.
        if (c.leaves) {
            WinInjectMouse(away.x, away.y, 0, false);
            WinInjectWheel(press.x, press.y, 0);
        }
        w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
        const std::vector<HookLog::Message> starts = log.Of(CUIKWM_BEGINDRAG);
        ASSERT_EQ(starts.size(), c.dragStarts) << c.what;
        for (const HookLog::Message& m : starts) {
            EXPECT_EQ(m.wParam, 41u);
            EXPECT_EQ(m.lParam, 0);
        }
        size_t commands = 0;
        for (const HookLog::Message& m : log.Of(WM_COMMAND)) commands += m.wParam == 41u && m.lParam == 0;
        EXPECT_EQ(commands, c.commands) << c.what;
        WinPumpMessages();
        ::ReleaseCapture();
    }
    tab->Release();
}

// A press the tab was not lit for (the pointer came with it: a menu closed
// by a click passes the click on to the tab under it), its release read
// already, is a click of the tab all the same: the parent hears it, and the
// mouse is left free.
TEST_F(ButtonTest, ATabPressedWithoutBeingLitFirstStillTellsItsClick) {
    auto* tab = new CUIKButton("Level View", RECT{10, 100, 110, 117}, 0, panel, 41, CUIK_BUTTON_TAB);
    HWND h = tab->GetWinButton()->GetSafeHwnd();
    POINT at{20, 5};
    ::ClientToScreen(h, &at);
    log.messages.clear();
    WinInjectMouse(at.x, at.y, 1, true);
    WinInjectMouse(at.x, at.y, 1, false);
    WinPumpMessages();
    size_t commands = 0;
    for (const HookLog::Message& m : log.Of(WM_COMMAND)) commands += LOWORD(m.wParam) == 41u;
    EXPECT_EQ(commands, 1u) << "the click was told";
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(tab->GetWinButton()->GetState() & BST_PUSHED, 0u);
    tab->Release();
}

// A tab press ends with the mouse free whether it was a click or started a
// drag, however fast the release followed the press: the press's own drag
// test may have taken the release already.
TEST_F(ButtonTest, ATabPressLeavesTheMouseUncaptured) {
    auto* tab = new CUIKButton("Level View", RECT{10, 100, 110, 117}, 0, panel, 41, CUIK_BUTTON_TAB);
    HWND h = tab->GetWinButton()->GetSafeHwnd();
    struct Case {
        const char* what;
        POINT release;
    };
    const Case cases[] = {{"a click", {20, 5}}, {"a drag", {300, 150}}};
    for (const Case& c : cases) {
        POINT press{20, 5}, release = c.release;
        ::ClientToScreen(h, &press);
        ::ClientToScreen(h, &release);
        // Press, move and release all wait in the queue before the press is handled.
        WinInjectMouse(press.x, press.y, 0, false);
        WinPumpMessages();
        WinInjectMouse(press.x, press.y, 1, true);
        WinInjectMouse(release.x, release.y, 0, false);
        WinInjectMouse(release.x, release.y, 1, false);
        WinPumpMessages();
        EXPECT_EQ(::GetCapture(), nullptr) << c.what;
        EXPECT_EQ(tab->GetWinButton()->GetState() & BST_PUSHED, 0u) << c.what;
        ::ReleaseCapture();
    }
    tab->Release();
}
