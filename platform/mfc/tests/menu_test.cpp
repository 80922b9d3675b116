// CMenu: handle maps and lifetime, items, popup tracking to a CWnd owner,
// owner drawing through DrawItem / MeasureItem, and CWnd's menu members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "win/winmodal.h"

namespace {

// Runs menu objects against a live owner window that the fixture creates and shows before each
// test. Tracking a popup blocks in a menu loop, so Script has to be called before TrackPopupMenu;
// it then presses one key per idle moment until the keys run out. Results come back by two paths:
// the command ids that reach the owner collect in its list, and Drawn records how its items are
// measured and painted. The modal script outlives the call that sets it, which is why TearDown
// clears it.
struct Owner : CWnd {
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(static_cast<UINT>(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

struct Drawn : CMenu {
    std::vector<std::string> events;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        // An owner-drawn item gives the menu no text to measure, so both sizes have to be filled
        // in here.
        mis->itemWidth = 60;
        mis->itemHeight = 18;
        events.push_back("measure " + std::to_string(mis->itemID));
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        events.push_back(std::string("draw ") + std::to_string(dis->itemID) +
                         ((dis->itemState & ODS_SELECTED) ? " selected" : ""));
    }
};

void PressKey(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
}

// Each step runs at one idle moment of the menu loop; running out cancels it.
void Script(std::vector<int> keys) {
    // The position sits behind a shared pointer because the lambda's own captures are const, and a
    // copy of the lambda must go on from the same place.
    auto next = std::make_shared<size_t>(0);
    WinSetModalScript([keys, next](const WinModalState&) -> BOOL {
        // With three keys, the first three idle moments press them and the fourth returns FALSE;
        // an empty list cancels at once.
        if (*next >= keys.size()) return FALSE;
        PressKey(keys[(*next)++]);
        return TRUE;
    });
}

class MenuClass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
        owner_.SetForegroundWindow();
        owner_.SetFocus();
        WinPumpMessages();
    }
    void TearDown() override {
        WinSetModalScript({});
        owner_.DestroyWindow();
    }
    Owner owner_;
};

TEST_F(MenuClass, AttachedObjectsOwnTheirMenuTemporaryOnesDoNot) {
    HMENU sub;
    {
        CMenu m;
        ASSERT_TRUE(m.CreatePopupMenu());
        EXPECT_FALSE(m.CreatePopupMenu()) << "already has a menu";
        EXPECT_EQ(CMenu::FromHandle(m.m_hMenu), &m);
        EXPECT_EQ(CMenu::FromHandlePermanent(m.m_hMenu), &m);
        CMenu popup;
        popup.CreatePopupMenu();
        popup.AppendMenu(MF_STRING, 3, "A");
        // Detach gives up ownership. Otherwise popup, destroyed before m at the end of the scope,
        // would take the submenu with it.
        sub = popup.Detach();
        EXPECT_EQ(CMenu::FromHandlePermanent(sub), nullptr);
        m.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
        CMenu* temp = m.GetSubMenu(0);
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(temp->m_hMenu, sub);
        EXPECT_EQ(CMenu::FromHandlePermanent(sub), nullptr) << "a temporary object is not attached";
        // From here on temp points to a deleted object, so the checks below use the handle.
        CMenu::DeleteTempMap();
        EXPECT_TRUE(IsMenu(sub)) << "temporary objects never destroy their menu";
    }
    EXPECT_FALSE(IsMenu(sub)) << "the attached object destroyed its menu and submenus";

    CMenu kept;
    kept.CreateMenu();
    HMENU h = kept.Detach();
    EXPECT_EQ(kept.m_hMenu, nullptr);
    EXPECT_TRUE(IsMenu(h));
    DestroyMenu(h);
}

TEST_F(MenuClass, ItemsThroughTheObject) {
    CMenu m;
    m.CreatePopupMenu();
    m.AppendMenu(MF_STRING, 1, "&Play");
    m.AppendMenu(MF_SEPARATOR);
    m.InsertMenu(0, MF_BYPOSITION | MF_STRING, 2, "&Reset");
    // By command, 2 is an id: the items go from 2, 1, separator to 3, 1, separator, and the
    // changed item stays at position 0.
    m.ModifyMenu(2, MF_BYCOMMAND | MF_STRING, 3, "&Pause");
    EXPECT_EQ(m.GetMenuItemCount(), 3u);
    EXPECT_EQ(m.GetMenuItemID(0), 3u);
    CString text;
    EXPECT_EQ(m.GetMenuString(1, text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "&Play");
    // CheckMenuItem and EnableMenuItem return the state before the change, hence unchecked and
    // enabled.
    EXPECT_EQ(m.CheckMenuItem(1, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(m.EnableMenuItem(3, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(m.GetMenuState(3, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_TRUE(m.RemoveMenu(2, MF_BYPOSITION));
    EXPECT_EQ(m.GetMenuItemCount(), 2u);
    CMenu sub;
    sub.CreatePopupMenu();
    m.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "Sub");
    HMENU subHandle = sub.m_hMenu;
    // Removing the separator left two items, so the submenu sits at position 2. DeleteMenu
    // destroys it as well, which is why its handle was copied first.
    EXPECT_TRUE(m.DeleteMenu(2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(subHandle));
    EXPECT_EQ(sub.m_hMenu, nullptr) << "its object let go of the destroyed submenu";
}

TEST_F(MenuClass, TrackPopupMenuSendsTheChoiceToTheOwner) {
    CMenu m;
    m.CreatePopupMenu();
    m.AppendMenu(MF_STRING, 41, "One");
    m.AppendMenu(MF_STRING, 42, "Two");
    // The first Down highlights item 41, the second moves on to 42, and Return chooses it.
    Script({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_TRUE(m.TrackPopupMenu(TPM_RIGHTBUTTON, 150, 150, &owner_));
    WinPumpMessages();
    EXPECT_EQ(owner_.commands, std::vector<UINT>{42});
    Script({VK_DOWN, VK_RETURN});
    EXPECT_EQ(m.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, &owner_), 41);
}

TEST_F(MenuClass, OwnerDrawnItemsAreMeasuredAndDrawnByTheMenuObject) {
    Drawn m;
    m.CreatePopupMenu();
    // With MF_OWNERDRAW the last argument is item data, not text, so the object's address can
    // travel in it.
    m.AppendMenu(MF_OWNERDRAW, 51, reinterpret_cast<LPCSTR>(&m));
    m.AppendMenu(MF_OWNERDRAW, 52, reinterpret_cast<LPCSTR>(&m));
    Script({VK_DOWN});
    m.TrackPopupMenu(0, 150, 150, &owner_);
    // The events are indexed next, so too few must stop the test; further repaints may add more
    // than five.
    ASSERT_GE(m.events.size(), 5u);
    EXPECT_EQ(m.events[0], "measure 51");
    EXPECT_EQ(m.events[1], "measure 52");
    EXPECT_EQ(m.events[2], "draw 51");
    EXPECT_EQ(m.events[3], "draw 52");
    EXPECT_EQ(m.events[4], "draw 51 selected");
}

TEST_F(MenuClass, WindowMenuBarAndFileDrops) {
    Owner frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CRect before, after;
    frame.GetClientRect(&before);
    CMenu bar;
    bar.CreateMenu();
    bar.AppendMenu(MF_STRING, 7, "&Go");
    EXPECT_TRUE(frame.SetMenu(&bar));
    frame.GetClientRect(&after);
    EXPECT_EQ(before.Height() - after.Height(), GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(frame.GetMenu(), &bar);
    bar.AppendMenu(MF_STRING, 8, "&Stop");
    frame.DrawMenuBar();
    // Destroying a window also destroys the menu set on it, so the bar is taken off while its
    // object still owns it.
    frame.SetMenu(nullptr);
    EXPECT_EQ(frame.GetMenu(), nullptr);
    EXPECT_FALSE(frame.GetExStyle() & WS_EX_ACCEPTFILES);
    frame.DragAcceptFiles();
    EXPECT_TRUE(frame.GetExStyle() & WS_EX_ACCEPTFILES);
    frame.DragAcceptFiles(FALSE);
    EXPECT_FALSE(frame.GetExStyle() & WS_EX_ACCEPTFILES);
    frame.DestroyWindow();
}

TEST_F(MenuClass, LoadsMenusFromTheProgramsResources) {
    CMenu m;
    ASSERT_TRUE(m.LoadMenu(10));
    EXPECT_EQ(m.GetMenuItemCount(), 5u);
    CString text;
    m.GetMenuString(4, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Help");
    EXPECT_EQ(m.GetSubMenu(0)->GetMenuItemID(3), 57665u);
    CMenu none;
    EXPECT_FALSE(none.LoadMenu(11));
}

}  // namespace
