// Menu objects: items by position and by command, states, item information
// and menus from templates.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/module.h"
#include "win/windows.h"

namespace {

// Exercises menu handles on their own, with no window or menu loop: the tests build or load a
// menu, change it and read it back through its count, ids, states, texts and item information. An
// item is addressed by zero-based position or by command id, and the flag passed beside the number
// decides which is meant; a search by command also descends into submenus. A submenu belongs to
// the item it hangs on and is destroyed with it, so the tests clean up by destroying the top menu
// alone. Texts are read into a zeroed 64-byte buffer, so a separator compares as an empty string.
std::string Text(HMENU m, UINT item, UINT flags) {
    char buf[64] = {};
    GetMenuString(m, item, buf, sizeof buf, flags);
    return buf;
}

TEST(MenuObjects, ItemsByPositionAndByCommand) {
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(m));
    EXPECT_TRUE(AppendMenu(m, MF_STRING, 100, "&Fullscreen"));
    EXPECT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenu(sub, MF_STRING, 200, "Inner"));
    // With MF_POPUP the id argument carries the submenu handle instead of a command. From here on
    // sub belongs to m.
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Construct"));
    // Position 0 pushes Fullscreen to 1, and the next call then puts Pause in front of command
    // 100. The order becomes Play, Pause, Fullscreen, separator, Construct.
    EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 99, "&Play"));
    EXPECT_TRUE(InsertMenu(m, 100, MF_BYCOMMAND | MF_STRING, 98, "P&ause"));  // before Fullscreen
    EXPECT_FALSE(InsertMenu(m, 4242, MF_BYCOMMAND | MF_STRING, 1, "x")) << "no such command";
    EXPECT_TRUE(InsertMenu(sub, 200, MF_BYCOMMAND | MF_STRING, 199, "First")) << "commands are found in submenus";

    struct Row {
        int position;
        UINT id;
        const char* text;
    };
    // Two ids are special: a separator answers 0, and an item that opens a submenu answers
    // 0xFFFFFFFF because it has no command of its own.
    const Row rows[] = {
        {0, 99, "&Play"}, {1, 98, "P&ause"}, {2, 100, "&Fullscreen"}, {3, 0, ""}, {4, 0xFFFFFFFFu, "Construct"}};
    ASSERT_EQ(GetMenuItemCount(m), 5);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        EXPECT_EQ(GetMenuItemID(m, r.position), r.id);
        EXPECT_EQ(Text(m, static_cast<UINT>(r.position), MF_BYPOSITION), r.text);
    }
    EXPECT_EQ(GetSubMenu(m, 4), sub);
    EXPECT_EQ(GetSubMenu(m, 0), nullptr);
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    // Command 199 sits in sub but is looked up through m, so this needs the search to descend.
    EXPECT_EQ(Text(m, 199, MF_BYCOMMAND), "First");
    // The ampersand counts and the terminator does not: 1 + 10 characters.
    EXPECT_EQ(GetMenuString(m, 100, nullptr, 0, MF_BYCOMMAND), 11) << "length without a buffer";
    char small[4];
    // Four bytes hold three characters and the terminator. The answer is the number copied, not
    // the full length of 11.
    EXPECT_EQ(GetMenuString(m, 100, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "&Fu");
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), MF_SEPARATOR);
    // sub holds First and Inner, so the value is 0x0200 | 0x0010 = 0x0210.
    EXPECT_EQ(GetMenuState(m, 4, MF_BYPOSITION), (2u << 8) | MF_POPUP) << "a submenu's count in the high byte";
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
    // A position past the end gives the same answer as a submenu item, so the id alone cannot tell
    // the two apart.
    EXPECT_EQ(GetMenuItemID(m, 9), 0xFFFFFFFFu);

    // RemoveMenu keeps the submenu alive; DeleteMenu destroys it.
    EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    // Attaching sub again gives it an owner once more, at position 4. Removing command 98 then
    // moves it down to 3, which is the position DeleteMenu is given below.
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Again"));
    EXPECT_TRUE(RemoveMenu(m, 98, MF_BYCOMMAND));
    EXPECT_FALSE(RemoveMenu(m, 98, MF_BYCOMMAND));
    EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(DestroyMenu(m));
}

TEST(MenuObjects, CheckAndEnableAnswerThePreviousState) {
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 1, "One");
    AppendMenu(sub, MF_STRING, 2, "Two");
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
    struct Row {
        UINT item, flags;
        DWORD check;     // flags for CheckMenuItem
        DWORD oldCheck;  // its answer
        UINT enable;     // flags for EnableMenuItem
        BOOL oldEnable;  // its answer
        UINT state;      // GetMenuState afterwards (by the same addressing)
    };
    // The rows share one menu and run in order, each starting from the state the last one left, so
    // they cannot be reordered freely. Row one leaves item 1 checked and grayed, and row two gets
    // exactly that back as its old values. Row three reaches command 2 in the submenu through m.
    // Row four addresses item 1 again, now as position 0, and so gets back the MF_DISABLED set by
    // row two.
    const Row rows[] = {
        {1, MF_BYCOMMAND, MF_CHECKED, MF_UNCHECKED, MF_GRAYED, MF_ENABLED, MF_CHECKED | MF_GRAYED},
        {1, MF_BYCOMMAND, MF_UNCHECKED, MF_CHECKED, MF_DISABLED, MF_GRAYED, MF_DISABLED},
        {2, MF_BYCOMMAND, MF_CHECKED, MF_UNCHECKED, MF_ENABLED, MF_ENABLED, MF_CHECKED},
        {0, MF_BYPOSITION, MF_CHECKED, MF_UNCHECKED, MF_ENABLED, MF_DISABLED, MF_CHECKED},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        EXPECT_EQ(CheckMenuItem(m, r.item, r.flags | r.check), r.oldCheck);
        EXPECT_EQ(EnableMenuItem(m, r.item, r.flags | r.enable), r.oldEnable);
        EXPECT_EQ(GetMenuState(m, r.item, r.flags), r.state);
    }
    // An unknown command answers -1 from both calls; CheckMenuItem returns a DWORD, hence the
    // unsigned form.
    EXPECT_EQ(CheckMenuItem(m, 77, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(m, 77, MF_BYCOMMAND), -1);
    DestroyMenu(m);
}

TEST(MenuObjects, ModifyMenuMakesAnItemOwnerDrawnKeepingItsSubmenu) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
    // Just the address of this variable matters: an owner-drawn item keeps the text argument as
    // item data and does not read it as a string.
    int record = 0;
    // Replacing an item destroys its old submenu, unless the new item names the same handle, as it
    // does here.
    EXPECT_TRUE(ModifyMenu(bar, 0, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(file),
                           reinterpret_cast<LPCSTR>(&record)));
    EXPECT_TRUE(IsMenu(file));
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_DATA | MIIM_FTYPE;
    // The third argument picks the addressing: TRUE takes the number as a position, FALSE as a
    // command id.
    ASSERT_TRUE(GetMenuItemInfo(bar, 0, TRUE, &mii));
    EXPECT_EQ(mii.dwItemData, reinterpret_cast<ULONG_PTR>(&record));
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
    // Replaced by a plain item, the submenu goes with the old item.
    EXPECT_TRUE(ModifyMenu(bar, 0, MF_BYPOSITION | MF_STRING, 5, "Plain"));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_EQ(GetMenuItemID(bar, 0), 5u);
    // The bar has one item, so position 3 is refused rather than appended.
    EXPECT_FALSE(ModifyMenu(bar, 3, MF_BYPOSITION | MF_STRING, 5, "None"));
    DestroyMenu(bar);
}

TEST(MenuObjects, ItemInfoKeepsA64BitPointerAndEveryField) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 7, "Seven");
    // Both halves are non-zero and differ, so storage cut to 32 bits would give back 0x76543210
    // and fail the comparison.
    const ULONG_PTR pointer = 0xFEDCBA9876543210ull;
    MENUITEMINFO set{};
    set.cbSize = sizeof set;
    // The mask limits the change to the item data; the id and text read back below must have
    // survived it.
    set.fMask = MIIM_DATA;
    set.dwItemData = pointer;
    ASSERT_TRUE(SetMenuItemInfo(m, 7, FALSE, &set));
    MENUITEMINFO get{};
    get.cbSize = sizeof get;
    get.fMask = MIIM_DATA | MIIM_ID | MIIM_STATE | MIIM_STRING;
    char buf[16];
    get.dwTypeData = buf;
    // cch goes in as the buffer size, 16, and comes back as the text length, 5.
    get.cch = sizeof buf;
    ASSERT_TRUE(GetMenuItemInfo(m, 0, TRUE, &get));
    EXPECT_EQ(get.dwItemData, pointer);
    EXPECT_EQ(get.wID, 7u);
    EXPECT_STREQ(buf, "Seven");
    EXPECT_EQ(get.cch, 5u);

    // Inserted with every part given.
    HMENU sub = CreatePopupMenu();
    MENUITEMINFO ins{};
    ins.cbSize = sizeof ins;
    ins.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_DATA;
    ins.wID = 8;
    // The field is not const because reading an item writes through it. For an insert it is input,
    // hence the cast.
    ins.dwTypeData = const_cast<char*>("Eight");
    ins.fState = MFS_CHECKED | MFS_GRAYED;
    ins.hSubMenu = sub;
    ins.dwItemData = pointer - 1;
    ASSERT_TRUE(InsertMenuItem(m, 0, TRUE, &ins));
    EXPECT_EQ(GetSubMenu(m, 0), sub);
    // The mask drops the high byte, which holds the submenu's count. MFS_GRAYED is 3, that is
    // MF_GRAYED (1) plus MF_DISABLED (2), so both bits come back.
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & 0xFF, MF_POPUP | MF_CHECKED | MF_GRAYED | MF_DISABLED);
    MENUITEMINFO none{};
    EXPECT_FALSE(GetMenuItemInfo(m, 0, TRUE, &none)) << "cbSize 0 is refused";
    EXPECT_FALSE(GetMenuItemInfo(m, 0, TRUE, nullptr));
    // A menu cannot become its own submenu.
    MENUITEMINFO loop{};
    loop.cbSize = sizeof loop;
    loop.fMask = MIIM_SUBMENU;
    loop.hSubMenu = m;
    EXPECT_FALSE(SetMenuItemInfo(sub, 0, TRUE, &loop));
    // sub had no item at position 0 until now. With one there, the repeated call can be refused
    // only for the cycle and not for a missing item.
    AppendMenu(sub, MF_STRING, 9, "Nine");
    EXPECT_FALSE(SetMenuItemInfo(sub, 0, TRUE, &loop));
    EXPECT_FALSE(AppendMenu(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(m), "Loop"));
    DestroyMenu(m);
}

// A template in the layout winres.h fixes: flags, id (not for popups), text.
std::vector<std::uint8_t> Template() {
    // The header. Its first byte belongs to the version, and these four bytes with nothing after
    // them load as an empty menu.
    std::vector<std::uint8_t> t{0, 0, 0, 0};
    // Words are written low byte first whatever the host's order: 200 becomes C8 00.
    auto u16 = [&](std::uint16_t v) {
        t.push_back(static_cast<std::uint8_t>(v & 0xFF));
        t.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // The + 1 copies the terminator, so even an empty text adds one byte.
    auto text = [&](const char* s) { t.insert(t.end(), s, s + std::strlen(s) + 1); };
    u16(zrcfmt::kMenuPopup);
    text("&File");
    u16(0);
    u16(100);
    text("&Open");
    u16(zrcfmt::kMenuSeparator);
    u16(0);
    text("");
    u16(zrcfmt::kMenuGrayed | zrcfmt::kMenuChecked | zrcfmt::kMenuEnd);
    u16(101);
    text("E&xit");
    // An end flag closes the level its entry is on. Exit ended the File list, so Help is back at
    // the top level and is the last entry there, yet its own children still follow it.
    u16(zrcfmt::kMenuPopup | zrcfmt::kMenuEnd);
    text("&Help");
    u16(zrcfmt::kMenuEnd);
    u16(200);
    text("&About");
    return t;
}

TEST(MenuObjects, TemplatesMakeMenusAndTruncatedOnesAreRefused) {
    std::vector<std::uint8_t> t = Template();
    HMENU m = LoadMenuIndirect(t.data());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(GetMenuItemCount(m), 2);
    HMENU file = GetSubMenu(m, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
    EXPECT_EQ(Text(m, 1, MF_BYPOSITION), "&Help");
    EXPECT_EQ(Text(m, 200, MF_BYCOMMAND), "&About");
    DestroyMenu(m);

    // This loader is told the size, whereas LoadMenuIndirect has just the pointer and must find
    // the end from the flags. Only this one can notice a short template.
    HMENU whole = WinLoadMenuTemplate(t.data(), t.size());
    EXPECT_NE(whole, nullptr);
    DestroyMenu(whole);
    // Tries each shorter length, so the cut falls inside the header, a flag word, an id and a text
    // in turn.
    for (size_t n = 0; n < t.size(); ++n) {
        SCOPED_TRACE(n);
        HMENU got = WinLoadMenuTemplate(t.data(), n);
        if (n == 4) {
            EXPECT_EQ(GetMenuItemCount(got), 0) << "a header alone is an empty menu";
            DestroyMenu(got);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
    std::vector<std::uint8_t> bad = t;
    bad[0] = 1;  // unknown version
    EXPECT_EQ(WinLoadMenuTemplate(bad.data(), bad.size()), nullptr);
    EXPECT_EQ(WinLoadMenuTemplate(nullptr, 10), nullptr);
}

TEST(MenuObjects, MenusFromTheProgramsResources) {
    // Resource 10 of the running program. The titles, counts and ids below mirror it and have to
    // change with it.
    HMENU bar = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(10));
    ASSERT_NE(bar, nullptr);
    const char* tops[] = {"&File", "&Resources", "&Editors", "&Options", "&Help"};
    ASSERT_EQ(GetMenuItemCount(bar), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(bar, static_cast<UINT>(i), MF_BYPOSITION), tops[i]);
        EXPECT_NE(GetSubMenu(bar, i), nullptr);
    }
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 3), 57665u);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    // All five top items open submenus, so these two commands are found only by descending from
    // the bar.
    EXPECT_EQ(GetMenuState(bar, 32801, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 32802, MF_BYCOMMAND), MF_GRAYED);
    DestroyMenu(bar);
    EXPECT_EQ(LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(11)), nullptr);
}

}  // namespace
