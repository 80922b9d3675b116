// Menu buttons: clicks, holds that open the flyout, releases over items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIKMenuButton.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKResult.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"

using namespace uiktest;

namespace {

// A parent that keeps the commands its children send, and the framework's
// messages from them.
class Parent : public CWnd {
public:
    // The low word of wParam is the sender's control id; the notification code in the high word is
    // dropped. The base class still handles the command.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Messages below WM_USER, such as painting and mouse moves, are left out so that a test
        // can compare the whole vector. Each is noted before it is handled, which keeps the order
        // of arrival.
        if (message >= WM_USER) messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
    std::vector<UINT> messages;
};

// Gives each test a button of 40 x 30 with three items, placed in a larger parent so that a
// flyout's growth can be measured in the parent's coordinates.
class MenuButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(
            parent.CreateEx(0, AfxRegisterWndClass(0), "Tools", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 400), &top, 7));
        button = new CUIKMenuButton;
        // The 55 is the id that the parent records for a press. It stays the same whichever item
        // is chosen.
        ASSERT_EQ(button->Create("Move", CRect(100, 200, 140, 230), &parent, 55, 0, 0), 0);
        for (const char* name : {"Move", "Rotate", "Scale"}) {
            CUIKMenuButtonValues v;
            // The count is read before the item is added, so the ids run 900, 901, 902.
            v.id = 900 + button->GetItemCount();
            button->AddItem(name, v);
        }
    }
    // The button goes before its parent's window. The parent object is a member, so only its
    // window is destroyed here.
    void TearDown() override {
        button->Release();
        parent.DestroyWindow();
        WindowTest::TearDown();
    }
    HWND Button() { return button->GetWindow()->GetSafeHwnd(); }
    // The window rectangle comes in screen coordinates and is turned into the parent's, so the
    // expected values do not depend on where the top window stands.
    CRect InParent() {
        CRect r;
        ::GetWindowRect(Button(), &r);
        parent.ScreenToClient(&r);
        return r;
    }
    // Sent straight to the button in its own client coordinates and handled before the call
    // returns, so nothing needs pumping.
    void Press(int x, int y) { ::SendMessage(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Release(int x, int y) { ::SendMessage(Button(), WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    // Delivers the timer message at once and spares the test the wait. It has to follow Press,
    // which starts the timer.
    void Hold() { ::SendMessage(Button(), WM_TIMER, button->GetWindow()->GetTimerId(), 0); }

    Parent parent;
    CUIKMenuButton* button = nullptr;
};

TEST_F(MenuButtonTest, AShortClickTogglesAndSendsOneCommand) {
    EXPECT_EQ(button->GetCheck(), 0);
    Press(5, 5);
    auto timers = WinWindowTimers(Button());
    // A press starts one timer of 100 ms; if it fires while the button is held, the flyout opens.
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].elapse, 100u);
    Release(5, 5);
    EXPECT_EQ(::GetCapture(), nullptr) << "the click gives the mouse back";
    EXPECT_EQ(button->GetCheck(), 1);
    EXPECT_EQ(parent.commands, std::vector<UINT>{55});
    EXPECT_FALSE(button->GetWindow()->IsExpanded());
    // The release also ends the timer, so a short click cannot open the flyout afterwards.
    EXPECT_TRUE(WinWindowTimers(Button()).empty());
    EXPECT_EQ(InParent(), CRect(100, 200, 140, 230));
    Press(5, 5);
    Release(5, 5);
    EXPECT_EQ(button->GetCheck(), 0) << "toggled back";
    EXPECT_EQ(parent.commands.size(), 2u);
}

TEST_F(MenuButtonTest, AHoldOpensTheFlyoutInTheFlagsDirection) {
    struct Case {
        DWORD flags;
        CRect expanded;  // in the parent
        CPoint current;  // the current cell's top-left in the button
        CPoint item2;    // a point in item 2's cell
        int checkBefore;
    };
    // Below is taken before above, left and right; a release over an item
    // presses the button whatever its state was.
    const Case cases[] = {
        {0x1088, CRect(100, 110, 140, 230), CPoint(0, 90), CPoint(5, 65), 0},
        {0x1018, CRect(100, 200, 140, 320), CPoint(0, 0), CPoint(5, 95), 1},
        {0x1028, CRect(-20, 200, 140, 230), CPoint(120, 0), CPoint(85, 5), 0},
        {0x1048, CRect(100, 200, 260, 230), CPoint(0, 0), CPoint(125, 5), 1},
        {0x10F8, CRect(100, 200, 140, 320), CPoint(0, 0), CPoint(5, 95), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The parent and the button are shared by the cases, so the commands, check state and
        // selection are reset each time. Without SelectItem(0), item 2 would still be chosen from
        // the case before.
        parent.commands.clear();
        button->SetCheck(c.checkBefore);
        button->SelectItem(0);
        button->SetFlags(c.flags);
        Press(5, 5);
        Hold();
        EXPECT_TRUE(button->GetWindow()->IsExpanded());
        // The button's own window grows, and the current cell keeps its place in the parent: in
        // the first case 110 + 90 is still 200.
        EXPECT_EQ(InParent(), c.expanded);
        EXPECT_EQ(
            CPoint(button->GetWindow()->GetCurrentItem().rect.left, button->GetWindow()->GetCurrentItem().rect.top),
            c.current);
        ::SendMessage(Button(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.item2.x, c.item2.y));
        Release(c.item2.x, c.item2.y);
        EXPECT_EQ(button->GetSelectedItem(), 2);
        // Choosing an item also changes what the button shows as its current item.
        EXPECT_STREQ(button->GetWindow()->GetCurrentItem().text, "Scale");
        EXPECT_EQ(button->GetCheck(), 1);
        // One command, with the button's id and not the id of the item.
        EXPECT_EQ(parent.commands, std::vector<UINT>{55});
        EXPECT_FALSE(button->GetWindow()->IsExpanded());
        EXPECT_EQ(InParent(), CRect(100, 200, 140, 230)) << "back home";
    }
}

// Once collapsed, the cells the flyout had are not the button's: a release
// where one lay presses nothing.
TEST_F(MenuButtonTest, ACollapsedButtonHitsOnlyItsCurrentItem) {
    button->SetFlags(0x1018);
    button->SelectItem(0);
    Press(5, 5);
    Hold();
    // Released over the current cell, which closes the flyout.
    Release(5, 5);
    ASSERT_FALSE(button->GetWindow()->IsExpanded());
    parent.commands.clear();
    // Read here and not assumed, since the release above may have changed it.
    const int check = button->GetCheck();
    Press(5, 5);
    // While the flyout was open, y = 95 was in item 2's cell. The button is now 30 high again, so
    // the point is outside it.
    Release(5, 95);
    EXPECT_TRUE(parent.commands.empty());
    EXPECT_EQ(button->GetSelectedItem(), 0);
    EXPECT_EQ(button->GetCheck(), check);
}

TEST_F(MenuButtonTest, ReleasingOutsideEveryCellSendsNothing) {
    button->SetFlags(0x1018);
    Press(5, 5);
    Hold();
    // The flyout opens downwards and stays 40 wide, so x = 300 misses all its cells. It closes all
    // the same, with the check state left as it was.
    Release(300, 5);
    EXPECT_TRUE(parent.commands.empty());
    EXPECT_FALSE(button->GetWindow()->IsExpanded());
    EXPECT_EQ(button->GetCheck(), 0);
}

TEST_F(MenuButtonTest, LeavingWithTheButtonUpGivesTheFocusBackAndTabValidatesFirst) {
    ::SetFocus(Button());
    ::SendMessage(Button(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // Compared by address: the hot item is the button's own current item, not a copy.
    EXPECT_EQ(button->GetWindow()->GetHotItem(), &button->GetWindow()->GetCurrentItem());
    ::SendMessage(Button(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 5));
    EXPECT_EQ(button->GetWindow()->GetHotItem(), nullptr);
    // No mouse button is down in this move, so leaving clears the hot item, passes the focus to
    // the parent and leaves the button without the capture.
    EXPECT_EQ(::GetFocus(), parent.GetSafeHwnd());
    EXPECT_NE(::GetCapture(), Button());

    parent.messages.clear();
    ::SendMessage(Button(), WM_CHAR, VK_TAB, 0);
    // The whole vector is compared: validation must come before the move to the next control, and
    // no other framework message may be sent.
    EXPECT_EQ(parent.messages, (std::vector<UINT>{CUIKWM_VALIDATE, CUIKWM_TABNEXT}));
}

TEST_F(MenuButtonTest, ItemsAreSetByMaskAndBadIndexesIgnored) {
    CUIKMenuButtonValues v;
    v.id = 5;
    v.font = 3;
    // The values carry a font as well, but only the fields named in the mask are taken over.
    button->SetItem(1, UIK_MBMASK_TEXT | UIK_MBMASK_ID, "Turn", v);
    const CUIKMenuButtonItem* item = button->GetWindow()->GetItem(1);
    EXPECT_STREQ(item->text, "Turn");
    EXPECT_EQ(item->values.id, 5);
    EXPECT_EQ(item->values.font, 0) << "not in the mask";
    EXPECT_EQ(item->values.flags, 0x1011u);
    // Three items make 3 the first index past the end. The call changes nothing and adds no item.
    button->SetItem(3, UIK_MBMASK_TEXT, "Nowhere", v);
    EXPECT_EQ(button->GetItemCount(), 3);
    EXPECT_EQ(button->SelectItem(3), UIKResult::NothingDone);
    EXPECT_EQ(button->SelectItem(-1), UIKResult::NothingDone);
    // Nothing has been selected in this test, and the two refused calls leave it so.
    EXPECT_EQ(button->GetSelectedItem(), -1);
    button->RemoveAllItems();
    EXPECT_EQ(button->GetItemCount(), 0);
    CUIKMenuButton unmade;
    // Without a parent no button is made. The getters still answer: -1 for the check state and the
    // selection, 0 for the count.
    EXPECT_EQ(unmade.Create("x", CRect(0, 0, 10, 10), static_cast<CWnd*>(nullptr), 1, 0, 0), UIKResult::NothingDone);
    EXPECT_EQ(unmade.GetCheck(), -1);
    EXPECT_EQ(unmade.GetSelectedItem(), -1);
    EXPECT_EQ(unmade.GetItemCount(), 0);
}

}  // namespace

// Choosing another item shows it at once, before any message is handled.
TEST_F(MenuButtonTest, SelectingAnItemDrawsItAtOnce) {
    // The caption has to be drawn for two items to look different.
    button->SetFlags(UIK_MENUBUTTON_TEXT);
    // Brings the button fully up to date first, so that a later difference can come only from the
    // selection.
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    // Reads all 40 x 30 pixels of the button as they stand, without asking for a repaint.
    auto ink = [&] {
        ClientShot shot(Button());
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) pixels.push_back(shot.At(x, y));
        return pixels;
    };
    const std::vector<COLORREF> move = ink();
    EXPECT_WINDOW_PICTURE(Button(), "authoring/uikit/tests/pictures/menu-button-move.png");
    EXPECT_EQ(button->SelectItem(1), 0);
    // Taken with no messages pumped since SelectItem, so the new caption must have been drawn
    // inside that call.
    const std::vector<COLORREF> rotate = ink();
    EXPECT_NE(rotate, move);
    EXPECT_WINDOW_PICTURE(Button(), "authoring/uikit/tests/pictures/menu-button-rotate.png");
    WinPumpMessages();
    EXPECT_EQ(ink(), rotate) << "nothing left to draw";
}
