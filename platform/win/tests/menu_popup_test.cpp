// Popup menus tracked in their own loop: keys, mouse, choices sent to the
// owner, the owner's notifications and owner-drawn items.
#include <cstring>

#include "menu_helpers.h"

using namespace mtest;
using wtest::RecordsOf;

namespace {

// "Copy" (1), separator, "Paste" (2, grayed), "More" with "A" (3).
struct SampleMenu {
    // Both handles are created before the constructor body runs, so it can append to either at
    // once.
    HMENU popup = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    SampleMenu() {
        AppendMenu(popup, MF_STRING, 1, "Copy");
        AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenu(popup, MF_STRING | MF_GRAYED, 2, "Paste");
        AppendMenu(more, MF_STRING, 3, "A");
        AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "More");
    }
    // popup owns more through the More item, so one call destroys both. A copy of this struct
    // would destroy the same handles again, which is why it is passed by reference.
    ~SampleMenu() { DestroyMenu(popup); }
};

struct Case {
    const char* name;
    // A function rather than a finished list, because each case gets a new menu and a click needs
    // that menu's handle.
    std::function<std::vector<Step>(const SampleMenu&)> steps;
    std::vector<UINT> commands;  // what the owner receives
};

class PopupMenu : public OwnerFixture {};

TEST_F(PopupMenu, KeysAndClicksChooseOrDismiss) {
    const Case cases[] = {
        {"down to More, right into it, enter on A",
         [](const SampleMenu&) {
             // Down selects Copy, then passes over the separator to Paste, then reaches More.
             // Right opens the submenu with A already selected, so Enter sends 3.
             return std::vector<Step>{Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RIGHT), Key(VK_RETURN)};
         },
         {3}},
        {"enter on the grayed Paste",
         [](const SampleMenu&) {
             // Arrow keys do stop on a grayed item. Enter there closes the menu without a command;
             // if the menu stayed open, the script would run out and the case would fail.
             return std::vector<Step>{Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)};
         },
         {}},
        {"escape",
         [](const SampleMenu&) {
             return std::vector<Step>{Key(VK_DOWN), Key(VK_ESCAPE)};
         },
         {}},
        {"click outside", [](const SampleMenu&) { return std::vector<Step>{Click([] {
                                                      // This point is above and to the left of both the
                                                      // owner at (100, 100) and the menu at (150, 150).
                                                      return POINT{20, 20};
                                                  })}; }, {}},
        {"click on Copy", [](const SampleMenu& m) { return std::vector<Step>{Click(ItemOf(m.popup, 0))}; }, {1}},
        {"up wraps to More, enter opens it, enter chooses A",
         [](const SampleMenu&) {
             // With nothing selected, Up starts from the bottom. The first Enter opens the submenu
             // and selects A, and the second chooses it.
             return std::vector<Step>{Key(VK_UP), Key(VK_RETURN), Key(VK_RETURN)};
         },
         {3}},
        {"left closes the submenu again, escape closes the menu",
         [](const SampleMenu&) {
             // Escape closes one level at a time. Had Left not closed the submenu, this single
             // Escape would do that and leave the menu itself open.
             return std::vector<Step>{Key(VK_UP), Key(VK_RIGHT), Key(VK_LEFT), Key(VK_ESCAPE)};
         },
         {}},
        {"click on the grayed Paste keeps the menu, escape closes it",
         [](const SampleMenu& m) {
             // Unlike Enter on the same item, the click does not end the loop, so the Escape must
             // still be used up.
             return std::vector<Step>{Click(ItemOf(m.popup, 2)), Key(VK_ESCAPE)};
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases, so without this the commands of the last case would be
        // counted again.
        wtest::ClearLog();
        SampleMenu menu;
        ScriptRun run;
        run.steps = c.steps(menu);
        Install(run);
        // Without TPM_RETURNCMD the result reports that tracking worked, so it is true for a
        // dismissed menu too.
        EXPECT_TRUE(TrackPopupMenu(menu.popup, TPM_RIGHTBUTTON, 150, 150, 0, owner_, nullptr));
        // The installed script holds a reference to run, which goes away at the end of this pass.
        WinSetModalScript({});
        // The two checks cover opposite failures: ranOut means the menu wanted more input, and a
        // next below the size means it closed too early.
        EXPECT_FALSE(run.ranOut) << "the menu did not end by itself";
        EXPECT_EQ(run.next, run.steps.size());
        EXPECT_EQ(Commands(), c.commands);
        // #32768 is the system's window class for popup menus.
        EXPECT_EQ(FindWindow("#32768", nullptr), nullptr) << "menu windows are gone";
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(PopupMenu, ReturnCmdAnswersTheChoiceAndPostsNothing) {
    SampleMenu menu;
    ScriptRun run;
    run.steps = {Key(VK_DOWN), Key(VK_RETURN)};
    Install(run);
    // Down selects Copy, and with TPM_RETURNCMD the result is its command id instead of a success
    // value.
    EXPECT_EQ(TrackPopupMenu(menu.popup, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, 0, owner_, nullptr), 1);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(RecordsOf(WM_INITMENUPOPUP).empty()) << "TPM_NONOTIFY";

    // A new ScriptRun puts next back to 0. Left at 2, it would already be past the single step
    // below, and the loop would be cancelled instead of escaped.
    run = ScriptRun{};
    run.steps = {Key(VK_ESCAPE)};
    Install(run);
    // 0 means nothing was chosen, so an item with id 0 could not be told from a dismissal here.
    EXPECT_EQ(TrackPopupMenu(menu.popup, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 0);
}

TEST_F(PopupMenu, OwnerHearsTheLoopAndEachPopupAndSelection) {
    SampleMenu menu;
    ScriptRun run;
    HWND shown = nullptr;
    char cls[32] = {};
    RECT r{};
    // The menu window exists just while the loop runs, so its class and rectangle are captured
    // inside the first step and checked after the call returns.
    run.steps = {[&] {
                     shown = FindWindow("#32768", nullptr);
                     GetClassName(shown, cls, sizeof cls);
                     GetWindowRect(shown, &r);
                     Press(VK_DOWN);
                 },
                 Key(VK_UP), Key(VK_RIGHT), Key(VK_ESCAPE), Key(VK_ESCAPE)};
    // After the first step's Down selects Copy, Up wraps to More and Right opens it. The two
    // Escapes then close one level each.
    Install(run);
    TrackPopupMenu(menu.popup, 0, 150, 150, 0, owner_, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(cls, "#32768");
    // With no alignment flags the given point is the menu's top left corner.
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 150);

    // The list is filtered to these four messages, so others may arrive between them.
    // WM_INITMENUPOPUP comes twice, once for the menu itself and once as More opens.
    auto seq = wtest::MessagesOf(owner_, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    EXPECT_EQ(seq,
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
    auto inits = RecordsOf(WM_INITMENUPOPUP);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(reinterpret_cast<HMENU>(inits[0].wParam), menu.popup);
    EXPECT_EQ(reinterpret_cast<HMENU>(inits[1].wParam), menu.more);
    EXPECT_EQ(LOWORD(inits[1].lParam), 3) << "opened from position 3";
    // TRUE marks a loop started by TrackPopupMenu rather than from a menu bar.
    EXPECT_EQ(RecordsOf(WM_ENTERMENULOOP)[0].wParam, static_cast<WPARAM>(TRUE));

    // Selections: Copy by id, then More by position (a submenu), then A; the close has 0xFFFF.
    auto selects = RecordsOf(WM_MENUSELECT);
    // A lower bound, because closing the levels may report more selections; the closing one is
    // therefore taken from the back.
    ASSERT_GE(selects.size(), 4u);
    EXPECT_EQ(LOWORD(selects[0].wParam), 1);
    EXPECT_EQ(reinterpret_cast<HMENU>(selects[0].lParam), menu.popup);
    EXPECT_EQ(LOWORD(selects[1].wParam), 3);
    EXPECT_TRUE(HIWORD(selects[1].wParam) & MF_POPUP);
    // This 3 is the command id of A and not the position of More again; the menu handle in lParam
    // tells them apart.
    EXPECT_EQ(LOWORD(selects[2].wParam), 3);
    EXPECT_EQ(reinterpret_cast<HMENU>(selects[2].lParam), menu.more);
    EXPECT_EQ(HIWORD(selects.back().wParam), 0xFFFF);
    EXPECT_EQ(selects.back().lParam, 0);
    EXPECT_FALSE(RecordsOf(WM_ENTERIDLE).empty());
    EXPECT_EQ(RecordsOf(WM_ENTERIDLE)[0].wParam, MSGF_MENU);
}

TEST_F(PopupMenu, ModalScriptSeesTheMenuLoopAndCanEndIt) {
    SampleMenu menu;
    char cls[32] = {};
    WinModalState current{};
    bool inLoop = false;
    // Installed directly instead of through Install, so that the state can be checked while the
    // loop is running. Values needed after the loop are copied to locals.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        GetClassName(s.window, cls, sizeof cls);
        inLoop = WinCurrentModalLoop(&current);
        EXPECT_EQ(s.kind, WinModalKind::Menu);
        EXPECT_EQ(s.owner, owner_);
        EXPECT_EQ(s.depth, 1);
        // The script ends the loop at its first call, so no earlier idle moment has been counted.
        EXPECT_EQ(s.idleCount, 0u);
        return FALSE;  // the first idle moment ends the loop
    });
    EXPECT_EQ(TrackPopupMenu(menu.popup, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 0);
    EXPECT_STREQ(cls, "#32768");
    EXPECT_TRUE(inLoop);
    EXPECT_EQ(current.kind, WinModalKind::Menu);
    // The loop is over, so the question that was answered true inside the script is now false.
    EXPECT_FALSE(WinCurrentModalLoop(nullptr));
}

TEST_F(PopupMenu, MnemonicsChooseAndWmMenuCharAnswersTheRest) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 10, "&Open");
    // The tab parts the label from the shortcut text. The mnemonic is the v after the ampersand,
    // not the S in the shortcut.
    AppendMenu(m, MF_STRING, 11, "Sa&ve\tCtrl+S");
    AppendMenu(m, MF_STRING, 12, "&Close");
    AppendMenu(m, MF_STRING, 13, "&Copy");
    ScriptRun run;
    // Letter keys have the code of the capital letter. Only one item has this mnemonic, so the key
    // chooses it without Enter.
    run.steps = {Key('V')};
    Install(run);
    TrackPopupMenu(m, 0, 150, 150, 0, owner_, nullptr);
    EXPECT_EQ(Commands(), std::vector<UINT>{11});

    // Two items share C: each press moves between them; Enter chooses.
    wtest::ClearLog();
    run = ScriptRun{};
    // The first C selects Close (12), the second moves on to Copy (13), and Enter sends 13.
    run.steps = {Key('C'), Key('C'), Key(VK_RETURN)};
    Install(run);
    TrackPopupMenu(m, 0, 150, 150, 0, owner_, nullptr);
    EXPECT_EQ(Commands(), std::vector<UINT>{13});

    // No item has Z: the owner is asked, and its answer executes position 0.
    wtest::ClearLog();
    wtest::Handlers()[{owner_, WM_MENUCHAR}] = [](HWND, WPARAM, LPARAM) -> LRESULT {
        // The low word is an item position and the high word the action. Position 0 is Open, so
        // command 10 is sent.
        return MAKELPARAM(0, MNC_EXECUTE);
    };
    run = ScriptRun{};
    run.steps = {Key('Z')};
    Install(run);
    TrackPopupMenu(m, 0, 150, 150, 0, owner_, nullptr);
    EXPECT_EQ(Commands(), std::vector<UINT>{10});
    auto asked = RecordsOf(WM_MENUCHAR);
    ASSERT_EQ(asked.size(), 1u);
    // The step sends the key code 'Z', but the message carries the character typed, which is lower
    // case without Shift.
    EXPECT_EQ(LOWORD(asked[0].wParam), 'z');
    DestroyMenu(m);
}

TEST_F(PopupMenu, OwnerDrawnItemsAreMeasuredThenDrawnWithTheSelection) {
    // These are not addresses to follow. They travel through the text argument as item data, and
    // their high halves would expose a cut to 32 bits.
    const ULONG_PTR data[2] = {0x1234567890ABCDEFull, 0x0FEDCBA987654321ull};
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_OWNERDRAW, 21, reinterpret_cast<LPCSTR>(data[0]));
    AppendMenu(m, MF_OWNERDRAW, 22, reinterpret_cast<LPCSTR>(data[1]));
    std::vector<std::string> events;
    std::vector<DRAWITEMSTRUCT> draws;
    wtest::Handlers()[{owner_, WM_MEASUREITEM}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        EXPECT_EQ(mis->CtlType, ODT_MENU);
        EXPECT_EQ(mis->itemData, mis->itemID == 21 ? data[0] : data[1]);
        mis->itemWidth = 80;
        mis->itemHeight = 24;
        events.push_back("measure " + std::to_string(mis->itemID));
        return TRUE;
    };
    wtest::Handlers()[{owner_, WM_DRAWITEM}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // Copied because the structure belongs to the sender and the checks run after the loop.
        // The hDC in the copy is not for use by then.
        draws.push_back(*dis);
        events.push_back("draw " + std::to_string(dis->itemID));
        FillRect(dis->hDC, &dis->rcItem,
                 GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        return TRUE;
    };
    ScriptRun run;
    run.steps = {Key(VK_DOWN), Key(VK_DOWN), Key(VK_ESCAPE)};
    Install(run);
    TrackPopupMenu(m, 0, 150, 150, 0, owner_, nullptr);
    // Two measurements and at least two drawings; the exact number depends on repaints.
    ASSERT_GE(events.size(), 4u);
    // Every item is measured before the first one is drawn, since the layout needs all the sizes.
    EXPECT_EQ(events[0], "measure 21");
    EXPECT_EQ(events[1], "measure 22");
    ASSERT_GE(draws.size(), 2u);
    for (const DRAWITEMSTRUCT& d : draws) {
        EXPECT_EQ(d.CtlType, ODT_MENU);
        // For a menu this field carries the menu handle, not a window.
        EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(m));
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 24);
        // The height must be exactly what the owner gave, but the menu may add width beside the 80
        // it asked for.
        EXPECT_GE(d.rcItem.right - d.rcItem.left, 80);
        EXPECT_EQ(d.itemData, d.itemID == 21 ? data[0] : data[1]);
    }
    // The first Down selects 21, the second moves the selection to 22.
    auto selected = [&](UINT id) {
        for (const DRAWITEMSTRUCT& d : draws)
            if (d.itemID == id && (d.itemState & ODS_SELECTED)) return true;
        return false;
    };
    EXPECT_TRUE(selected(21));
    EXPECT_TRUE(selected(22));
    bool unselectAfter = false;
    // Looks for 21 drawn selected and, as the very next drawing, 21 drawn without the selection. A
    // drawing of 22 between the two would not match.
    for (size_t i = 1; i < draws.size(); ++i)
        if (draws[i].itemID == 21 && !(draws[i].itemState & ODS_SELECTED) && draws[i - 1].itemID == 21 &&
            (draws[i - 1].itemState & ODS_SELECTED))
            unselectAfter = true;
    EXPECT_TRUE(unselectAfter) << "21 is drawn again without the selection when 22 takes it";
    DestroyMenu(m);
}

// An owner-drawn separator between owner-drawn items: the owner measures and
// draws it, and the arrow keys pass over it to the next item.
TEST_F(PopupMenu, OwnerDrawnSeparatorsAreMeasuredByTheOwnerAndPassedOver) {
    HMENU m = CreatePopupMenu();
    // The item data 1, 2 and 3 tells the handlers which item they are given.
    AppendMenu(m, MF_OWNERDRAW, 31, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(1)));
    AppendMenu(m, MF_OWNERDRAW, 0, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(2)));
    AppendMenu(m, MF_OWNERDRAW, 32, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(3)));
    MENUITEMINFO type{};
    type.cbSize = sizeof(type);
    // The separator type is added afterwards through the type alone, so the item data 2 given
    // above stays in place.
    type.fMask = MIIM_FTYPE;
    // The new type replaces the old one, so MFT_OWNERDRAW has to be repeated to keep the item
    // owner-drawn.
    type.fType = MFT_OWNERDRAW | MFT_SEPARATOR;
    ASSERT_TRUE(SetMenuItemInfo(m, 1, TRUE, &type));
    std::vector<ULONG_PTR> measured;
    std::vector<DRAWITEMSTRUCT> draws;
    wtest::Handlers()[{owner_, WM_MEASUREITEM}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        measured.push_back(mis->itemData);
        mis->itemWidth = 60;
        // A height of its own lets the check on the drawn rectangle show that the separator uses
        // the owner's measure.
        mis->itemHeight = mis->itemData == 2 ? 6 : 20;
        return TRUE;
    };
    wtest::Handlers()[{owner_, WM_DRAWITEM}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
        return TRUE;
    };
    ScriptRun run;
    run.steps = {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)};
    Install(run);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 32) << "Down, Down reaches 32";
    // Each item is measured once, in order of position, the separator included.
    EXPECT_EQ(measured, (std::vector<ULONG_PTR>{1, 2, 3}));
    bool separatorDrawn = false;
    for (const DRAWITEMSTRUCT& d : draws) {
        if (d.itemData != 2) continue;
        separatorDrawn = true;
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 6) << "the owner's height";
        EXPECT_FALSE(d.itemState & ODS_SELECTED);
    }
    EXPECT_TRUE(separatorDrawn);
    DestroyMenu(m);
}

TEST_F(PopupMenu, DrawsTheHighlightedItemInTheHighlightColour) {
    SampleMenu menu;
    ScriptRun run;
    std::uint32_t before = 0, after = 0;
    run.steps = {[&] {
                     HWND w = FindWindow("#32768", nullptr);
                     POINT p = ItemOf(menu.popup, 0)();
                     RECT r;
                     GetWindowRect(w, &r);
                     // ItemOf gives a screen point, so the window's corner is subtracted to get a
                     // point inside the window. The sample lies 10 pixels left of the item's
                     // centre.
                     before = wtest::Pixel(w, p.x - r.left - 10, p.y - r.top);
                     // Pressed after the sample, so before holds the unselected colour. The next
                     // step runs at a later idle moment and reads the same spot with Copy
                     // selected.
                     Press(VK_DOWN);
                 },
                 [&] {
                     HWND w = FindWindow("#32768", nullptr);
                     POINT p = ItemOf(menu.popup, 0)();
                     RECT r;
                     GetWindowRect(w, &r);
                     after = wtest::Pixel(w, p.x - r.left - 10, p.y - r.top);
                     Press(VK_ESCAPE);
                 }};
    Install(run);
    TrackPopupMenu(menu.popup, 0, 150, 150, 0, owner_, nullptr);
    // Brings system colours into the form that wtest::Pixel is compared in.
    auto rgb = [](COLORREF c) { return wtest::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    EXPECT_EQ(before, rgb(GetSysColor(COLOR_MENU)));
    EXPECT_EQ(after, rgb(GetSysColor(COLOR_HIGHLIGHT)));
}

TEST_F(PopupMenu, RefusesBadArgumentsAndASecondLoop) {
    SampleMenu menu;
    // No script is installed yet, so both calls have to fail before a loop starts.
    EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 0, 0, 0, owner_, nullptr));
    EXPECT_FALSE(TrackPopupMenu(menu.popup, 0, 0, 0, 0, nullptr, nullptr));
    // Starts as TRUE, so that FALSE at the end proves the nested call ran and was refused.
    BOOL inner = TRUE;
    ScriptRun run;
    run.steps = {[&] {
        inner = TrackPopupMenu(menu.more, 0, 10, 10, 0, owner_, nullptr);
        // The refused call leaves the outer loop running, so it still needs an Escape.
        Press(VK_ESCAPE);
    }};
    Install(run);
    TrackPopupMenu(menu.popup, 0, 150, 150, 0, owner_, nullptr);
    EXPECT_FALSE(inner);
    EXPECT_FALSE(EndMenu()) << "no menu left to end";
}

TEST_F(PopupMenu, EndsWhenTheOwnerGoesOrEndMenuIsCalled) {
    SampleMenu menu;
    ScriptRun run;
    run.steps = {[] { EndMenu(); }};
    Install(run);
    EXPECT_EQ(TrackPopupMenu(menu.popup, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 0);
    // A script that runs out also gives 0, so this is what shows that EndMenu ended the loop.
    EXPECT_FALSE(run.ranOut);

    run = ScriptRun{};
    // This part comes last because owner_ is gone afterwards. TearDown checks IsWindow before
    // destroying it.
    run.steps = {[&] { DestroyWindow(owner_); }};
    Install(run);
    EXPECT_EQ(TrackPopupMenu(menu.popup, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 0);
    EXPECT_EQ(FindWindow("#32768", nullptr), nullptr);
}

}  // namespace
