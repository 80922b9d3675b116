// "ListBox": contents, sorting, searches, selection by mouse and keys, owner
// drawing, item data, scrolling and colours.
#include "control_helpers.h"

using namespace ctltest;

namespace {

// The id of the list under test. Second lists get id 2, so Commands(kListId) and CountCode can
// tell from the WM_COMMAND records which of the two spoke.
constexpr int kListId = 401;

// Rows go in one at a time after creation, so LBS_SORT places each against those already there,
// and a handler set with Host::On before this call hears the messages of creation and filling too.
// WS_BORDER is added here, which makes the client area a little smaller than 150 by h.
HWND AddList(Host& host, DWORD style, std::initializer_list<const char*> items, int h = 100) {
    HWND l = host.Add("ListBox", "", style | WS_BORDER, 10, 10, 150, h, kListId);
    for (const char* t : items) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    return l;
}

// LB_GETTEXT is not told the buffer's size, so a row's text must fit 255 characters and its
// terminator. A bad index leaves the zeroed buffer alone and gives an empty string. Use it only on
// lists that hold strings.
std::string ItemText(HWND l, int i) {
    char buf[256] = {};
    SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
}

// Reads the rows back in list order, so one comparison with a literal vector checks contents,
// count and order together.
std::vector<std::string> Items(HWND l) {
    std::vector<std::string> out;
    for (int i = 0; i < SendMessage(l, LB_GETCOUNT, 0, 0); ++i) out.push_back(ItemText(l, i));
    return out;
}

// The middle of row i in client coordinates.
POINT RowPoint(HWND l, int i) {
    // The row must be in view: LB_GETITEMRECT also answers for rows scrolled out, and their middle
    // lies outside the client area, where a click would reach another window.
    RECT r;
    SendMessage(l, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{20, (r.top + r.bottom) / 2};
}

// Goes through the input queue, so the click also moves the focus and can pair with an earlier
// one. Two calls in a row for the same row hit the same point and count as a double click.
void ClickRow(HWND l, int i) {
    POINT p = RowPoint(l, i);
    Click(l, p.x, p.y);
}

TEST(ListBoxControl, SortedListOrdersWithoutRegardToCase) {
    Host host;
    HWND l = AddList(host, LBS_SORT, {"b", "a", "C", "B"});
    // "B" equals "b" when case is ignored; added later, it stands after "b" and before "C".
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "B", "C"}));
    // An unsorted list keeps the order; insertion goes where it is told.
    HWND u = host.Add("ListBox", "", 0, 200, 10, 100, 100, 2);
    for (const char* t : {"b", "a"}) SendMessage(u, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // The index is the position the new row takes: {"b", "a"} becomes {"b", "z", "a"}, and the
    // answer is that position.
    EXPECT_EQ(SendMessage(u, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("z")), 1);
    // Index -1 appends, so the answer is 3, the last of now four rows.
    EXPECT_EQ(SendMessage(u, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("end")), 3);
    // An index past the end is refused and adds nothing, as the comparison below confirms.
    EXPECT_EQ(SendMessage(u, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(Items(u), (std::vector<std::string>{"b", "z", "a", "end"}));
    // The answer is the number of rows left, not the deleted index: four rows less "z" leaves
    // three.
    EXPECT_EQ(SendMessage(u, LB_DELETESTRING, 1, 0), 3);
    EXPECT_EQ(SendMessage(u, LB_DELETESTRING, 7, 0), LB_ERR);
    // After the deletion row 2 is "end"; the length leaves out the terminator.
    EXPECT_EQ(SendMessage(u, LB_GETTEXTLEN, 2, 0), 3);
}

TEST(ListBoxControl, SearchesArePrefixOrExactCaseBlindAndWrap) {
    Host host;
    HWND l = AddList(host, 0, {"Alpha", "beta", "Beta 2", "gamma"});
    // The search begins at the row after `start` and -1 begins at the top. From 2, "be" tries row
    // 3, wraps to 0 and stops at 1. The exact search for "beta" from 1 goes all the way round and
    // ends on the row it started after. "Bet" is a prefix but no whole text, so the exact search
    // refuses it.
    const FindCase cases[] = {
        {LB_FINDSTRING, -1, "BE", 1},
        {LB_FINDSTRING, 1, "be", 2},
        {LB_FINDSTRING, 2, "be", 1},
        {LB_FINDSTRING, -1, "x", LB_ERR},
        {LB_FINDSTRING, 3, "al", 0},
        {LB_FINDSTRINGEXACT, -1, "BETA", 1},
        {LB_FINDSTRINGEXACT, -1, "Bet", LB_ERR},
        {LB_FINDSTRINGEXACT, 1, "beta", 1},
        {LB_FINDSTRING, -1, "", 0},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(SendMessage(l, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.want);
    }
    // Finds by prefix like LB_FINDSTRING, but also selects the row it returns.
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("GAM")), 3);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    // A selection made by message sends no notification; with no id given, Commands() covers every
    // control of the host.
    EXPECT_TRUE(host.Commands().empty());
}

TEST(ListBoxControl, ItemDataHoldsAPointer) {
    Host host;
    HWND l = AddList(host, 0, {"a", "b"});
    // Needs more than 32 bits, so a value cut to 32 bits anywhere on the way would not compare
    // equal. The top bit is clear, which keeps it positive and apart from LB_ERR.
    auto big = static_cast<LPARAM>(0x7FEDCBA987654321LL);
    EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 1, big), LB_OKAY);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), big);
    // Data that was never set reads as 0, so 0 alone cannot tell an unset row from one set to 0.
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 5, 0), LB_ERR);
}

TEST(ListBoxControl, RowsAreAtMost255PixelsHigh) {
    Host host;
    HWND fixed = AddList(host, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {"a"});
    HWND var = host.Add("ListBox", "", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 200, 10, 150, 300, 2);
    SendMessage(var, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    // Both styles must keep the same limit: 256 is refused and 255 is accepted and read back. The
    // height travels in the low word of lParam.
    for (HWND l : {fixed, var}) {
        EXPECT_EQ(SendMessage(l, LB_SETITEMHEIGHT, 0, MAKELPARAM(256, 0)), LB_ERR);
        EXPECT_EQ(SendMessage(l, LB_SETITEMHEIGHT, 0, MAKELPARAM(255, 0)), LB_OKAY);
        EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 255);
    }
    EXPECT_EQ(SendMessage(var, LB_SETITEMHEIGHT, 3, MAKELPARAM(20, 0)), LB_ERR);  // no row 3
}

TEST(ListBoxControl, ClicksSelectAndNotifyWithNotifyStyleOnly) {
    Host host;
    HWND l = AddList(host, LBS_NOTIFY, {"one", "two", "three"});
    SendMessage(l, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(host.Commands().empty());  // set by the program: no notification
    ClickRow(l, 1);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // Row 2 lies far enough from row 1 that this press does not pair with the one before; only the
    // next click, on the same point, does.
    ClickRow(l, 2);
    ClickRow(l, 2);  // a double click
    // The first click brings the focus code and then a change, the second a change. The double
    // click gives LBN_DBLCLK followed by one more LBN_SELCHANGE, although row 2 was already
    // selected.
    EXPECT_EQ(host.Commands(kListId), (std::vector<Command>{{kListId, LBN_SETFOCUS},
                                                            {kListId, LBN_SELCHANGE},
                                                            {kListId, LBN_SELCHANGE},
                                                            {kListId, LBN_DBLCLK},
                                                            {kListId, LBN_SELCHANGE}}));
    HWND quiet = host.Add("ListBox", "", 0, 200, 10, 100, 100, 2);
    SendMessage(quiet, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    // Drops the first list's records, so what follows comes from the one click on the second list.
    host.Clear();
    ClickRow(quiet, 0);
    // Without LBS_NOTIFY the selection change goes unreported while the focus codes are still
    // expected. The row is selected all the same, as the last check shows.
    EXPECT_EQ(host.Commands(2), (std::vector<Command>{{2, LBN_SETFOCUS}}));
    EXPECT_EQ(host.Commands(kListId), (std::vector<Command>{{kListId, LBN_KILLFOCUS}}));
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
}

TEST(ListBoxControl, MultipleAndExtendedSelection) {
    Host host;
    HWND m = AddList(host, LBS_MULTIPLESEL, {"a", "b", "c", "d"});
    ClickRow(m, 1);
    // A click on bare host area, outside the list at (10, 10) to (160, 110). It goes to another
    // window, so the next press on the list cannot be taken for the second half of a double click.
    // The selected rows stay.
    Click(host.hwnd(), 300, 250);
    ClickRow(m, 3);
    EXPECT_EQ(SendMessage(m, LB_GETSELCOUNT, 0, 0), 2);
    int sel[4] = {};
    // The 4 is the room in `sel`; the answer is how many indices were written, in ascending order.
    EXPECT_EQ(SendMessage(m, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
    EXPECT_EQ(sel[0], 1);
    EXPECT_EQ(sel[1], 3);
    Click(host.hwnd(), 300, 250);
    ClickRow(m, 1);  // toggles off
    EXPECT_EQ(SendMessage(m, LB_GETSEL, 1, 0), 0);
    // LB_SETCURSEL belongs to single-selection lists, so here it fails; LB_SETSEL does the work
    // instead.
    EXPECT_EQ(SendMessage(m, LB_SETCURSEL, 0, 0), LB_ERR);
    // Row -1 means every row, which selects all four.
    EXPECT_EQ(SendMessage(m, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(SendMessage(m, LB_GETSELCOUNT, 0, 0), 4);

    HWND x = host.Add("ListBox", "", LBS_EXTENDEDSEL, 200, 10, 150, 100, 2);
    for (const char* t : {"a", "b", "c", "d", "e"}) SendMessage(x, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // A plain click selects row 1 and makes it the anchor from which the Shift click below
    // extends.
    ClickRow(x, 1);
    WinInjectKey(VK_SHIFT, true);
    // Selects from the anchor through row 3, that is rows 1, 2 and 3. The key is released right
    // after, because a Shift left down would turn the later clicks into range selections.
    ClickRow(x, 3);
    WinInjectKey(VK_SHIFT, false);
    EXPECT_EQ(SendMessage(x, LB_GETSELCOUNT, 0, 0), 3);
    WinInjectKey(VK_CONTROL, true);
    // Ctrl adds row 0 to the three rows instead of replacing them, which makes four.
    ClickRow(x, 0);
    WinInjectKey(VK_CONTROL, false);
    EXPECT_EQ(SendMessage(x, LB_GETSELCOUNT, 0, 0), 4);
    Click(host.hwnd(), 300, 250);
    // With no key held, a click drops the other rows and leaves row 4 alone.
    ClickRow(x, 4);
    EXPECT_EQ(SendMessage(x, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(x, LB_GETCURSEL, 0, 0), 4);  // the focus item
}

TEST(ListBoxControl, KeysMoveTheSelectionAndTypingFindsItems) {
    Host host;
    HWND l = AddList(host, LBS_NOTIFY, {"apple", "banana", "blueberry", "cherry", "grape"});
    SetFocus(l);
    // Taking the focus is itself notified with LBN_SETFOCUS; clearing leaves only what the keys
    // cause.
    host.Clear();
    Key(VK_DOWN);  // from the focus item 0 to the next
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    Key(VK_END);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 4);
    Key(VK_END);  // no move, no notification
    EXPECT_EQ(host.CountCode(kListId, LBN_SELCHANGE), 2);
    // The letters build up one prefix: "b" alone would stop at "banana", row 1, and only "bl"
    // leads on to "blueberry", row 2.
    Type("bl");
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    Key(VK_HOME);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
    // The list answers for its keys in a dialog.
    EXPECT_EQ(SendMessage(l, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST(ListBoxControl, WantKeyboardInputAsksTheOwnerFirst) {
    Host host;
    std::vector<WPARAM> asked;
    // The answer steers the list: an index of 0 or more names the row to act on, -2 says the owner
    // did everything, and -1 asks for the default handling.
    host.On(WM_VKEYTOITEM, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        asked.push_back(w);
        return LOWORD(w) == VK_DOWN ? 3 : -2;  // Down goes to item 3; the rest is handled
    });
    HWND l = AddList(host, LBS_WANTKEYBOARDINPUT, {"a", "b", "c", "d"});
    SetFocus(l);
    SendMessage(l, LB_SETCURSEL, 1, 0);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    // The owner answers -2, so the selection stays on 3 where the default move would have gone to
    // 2.
    Key(VK_UP);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    ASSERT_EQ(asked.size(), 2u);
    // The low word is the key and the high word the caret row, which LB_SETCURSEL had put on 1.
    EXPECT_EQ(asked[0], MAKEWPARAM(VK_DOWN, 1));
    // An owner that leaves the question to the default handling gets the usual moves.
    wtest::Handlers().clear();
    Key(VK_UP);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
}

TEST(ListBoxControl, HorizontalExtentScrollsWideRows) {
    Host host;
    HWND l = AddList(host, WS_HSCROLL, {"a"});
    // WS_HSCROLL was asked for at creation, yet the bit is off while there is nothing to scroll;
    // the list turns it on with the bar.
    EXPECT_FALSE(GetWindowLong(l, GWL_STYLE) & WS_HSCROLL);
    // 400 pixels are wider than the list, whose whole window is 150 wide, so the bar must appear.
    SendMessage(l, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(SendMessage(l, LB_GETHORIZONTALEXTENT, 0, 0), 400);
    EXPECT_TRUE(GetWindowLong(l, GWL_STYLE) & WS_HSCROLL);
    SendMessage(l, WM_HSCROLL, SB_PAGERIGHT, 0);
    RECT r;
    SendMessage(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // Scrolling right moves the row's rectangle to the left of the client area while its width
    // stays the full extent.
    EXPECT_LT(r.left, 0);
    EXPECT_EQ(r.right - r.left, 400);
}

TEST(ListBoxControl, VariableOwnerDrawnRowsAreMeasuredDrawnAndDeleted) {
    Host host;
    std::vector<std::pair<UINT, ULONG_PTR>> measured;
    std::vector<UINT> drawn, deleted;
    // The handlers must be in place before the rows are added: a variable-height list asks for
    // each row's height as it is added.
    host.On(WM_MEASUREITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        EXPECT_EQ(m->CtlType, ODT_LISTBOX);
        measured.push_back({m->itemID, m->itemData});
        // Gives heights 10, 15 and 20 for rows 0, 1 and 2, so every row can be told from the
        // others by its rectangle.
        m->itemHeight = 10 + 5 * m->itemID;
        return TRUE;
    });
    host.On(WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        drawn.push_back(d->itemID);
        FillRect(d->hDC, &d->rcItem,
                 static_cast<HBRUSH>(GetStockObject((d->itemState & ODS_SELECTED) ? BLACK_BRUSH : WHITE_BRUSH)));
        return TRUE;
    });
    host.On(WM_DELETEITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        deleted.push_back(static_cast<UINT>(reinterpret_cast<DELETEITEMSTRUCT*>(lp)->itemData));
        return TRUE;
    });
    HWND l = host.Add("ListBox", "", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 10, 10, 100, 100, kListId);
    // With no LBS_HASSTRINGS, lParam is not read as text: the number itself becomes the item data.
    for (ULONG_PTR d : {100u, 200u, 300u}) SendMessage(l, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    ASSERT_EQ(measured.size(), 3u);
    EXPECT_EQ(measured[2], (std::pair<UINT, ULONG_PTR>{2, 300}));
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 1, 0), 15);
    RECT r;
    SendMessage(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    // Rows 0 and 1 take 10 + 15 = 25 pixels above, and row 2 adds its own 20.
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.bottom, 45);
    // Without strings the "text" is the item data.
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 200);
    // Compares 300 with the item data and not as a prefix, since there are no strings to search.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), 300), 2);
    Pump();
    // The three rows need 45 pixels of a list 100 high, so all are in view and each is drawn once,
    // from the top.
    EXPECT_EQ(drawn, (std::vector<UINT>{0, 1, 2}));
    SendMessage(l, LB_SETCURSEL, 1, 0);
    Pump();
    EXPECT_EQ(ClientPixel(l, 50, 12), 0x000000u);  // row 1 (10 to 25) drawn selected
    EXPECT_EQ(ClientPixel(l, 50, 30), 0xFFFFFFu);
    // The low word is the nearest row: y = 30 falls into row 2, which covers 25 to 45.
    EXPECT_EQ(LOWORD(SendMessage(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 30))), 2);
    SendMessage(l, LB_DELETESTRING, 0, 0);
    // Reports the two rows left after row 0 was deleted. The list must be empty before the test
    // ends: `deleted` is destroyed before `host`, whose destructor destroys the window while the
    // handlers are still set.
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(deleted, (std::vector<UINT>{100, 200, 300}));
}

TEST(ListBoxControl, SortedRowsWithoutStringsAskTheOwnerToCompare) {
    Host host;
    int compares = 0;
    host.On(WM_COMPAREITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lp);
        ++compares;
        // Compares instead of subtracting, because the data is unsigned and a difference such as
        // 10 - 20 would wrap.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    });
    HWND l = host.Add("ListBox", "", LBS_OWNERDRAWFIXED | LBS_SORT, 10, 10, 100, 100, kListId);
    for (ULONG_PTR d : {30u, 10u, 20u}) SendMessage(l, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    // Shows that the owner was asked at all; how often depends on how the list looks for the
    // place.
    EXPECT_GT(compares, 0);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 20);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 30);
}

TEST(ListBoxControl, ScrollsByTopIndexBarAndWheel) {
    Host host;
    HWND l = AddList(host, LBS_NOTIFY | WS_VSCROLL, {}, 60);
    EXPECT_FALSE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll yet
    // Each string is a temporary that lives only until its SendMessage returns, which is enough
    // because the list copies the text.
    for (int i = 0; i < 20; ++i)
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(100 + i).c_str()));
    EXPECT_TRUE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 5, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 5);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(l, SB_VERT, &si);
    // The range counts rows from 0, so 20 rows end at 19, and the position is the top row's index.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPos, 5);
    SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 6);
    SendMessage(l, WM_VSCROLL, SB_BOTTOM, 0);
    int bottomTop = static_cast<int>(SendMessage(l, LB_GETTOPINDEX, 0, 0));
    // At the bottom the last full page is shown: with nPage rows in view the top row is 20 -
    // nPage, so a page of 4 would give 16.
    EXPECT_EQ(bottomTop, 20 - static_cast<int>(si.nPage));
    // A positive delta turns the wheel away from the user and scrolls towards the first row.
    SendMessage(l, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_LT(SendMessage(l, LB_GETTOPINDEX, 0, 0), bottomTop);
    // Selecting a hidden row brings it into view.
    SendMessage(l, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
    // The list has LBS_NOTIFY, so the empty record shows that neither scrolling nor LB_SETCURSEL
    // notifies.
    EXPECT_TRUE(host.Commands(kListId).empty());
}

TEST(ListBoxControl, ColoursComeFromTheParentAndSelectionIsHighlighted) {
    Host host;
    // The list only borrows this brush. The test owns it and deletes it after the last pixel has
    // been read.
    HBRUSH brush = CreateSolidBrush(RGB(0x9E, 0x9E, 0x9E));
    HWND from = nullptr;
    host.On(WM_CTLCOLORLISTBOX, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        from = reinterpret_cast<HWND>(lp);
        return reinterpret_cast<LRESULT>(brush);
    });
    HWND l = AddList(host, 0, {"one", "two"});
    SendMessage(l, LB_SETCURSEL, 1, 0);
    Pump();
    EXPECT_EQ(from, l);
    RECT r;
    SendMessage(l, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // Column 140 is right of the short text, so the pixel shows the row's background and not a
    // letter.
    EXPECT_EQ(ClientPixel(l, 140, (r.top + r.bottom) / 2), FromColorRef(GetSysColor(COLOR_HIGHLIGHT)));
    // Below the last row the list is filled with the brush its parent returned.
    EXPECT_EQ(ClientPixel(l, 140, r.bottom + 20), 0x9E9E9Eu);
    DeleteObject(brush);
}

TEST(ListBoxControl, KeepsWorkingWhenSubclassed) {
    Host host;
    HWND l = AddList(host, LBS_NOTIFY, {"a", "b"});
    // Static because a lambda that becomes a plain WNDPROC cannot capture; it can reach only
    // variables with static storage.
    static WNDPROC base = nullptr;
    static int adds = 0;
    base = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        l, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM p) -> LRESULT {
            // "a" and "b" were added before the subclassing and are not counted, hence one add in
            // the end.
            if (m == LB_ADDSTRING) ++adds;
            // Everything must be passed on to the old procedure, which still does all of the
            // list's work.
            return CallWindowProc(base, h, m, w, p);
        })));
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("c"));
    ClickRow(l, 2);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(host.CountCode(kListId, LBN_SELCHANGE), 1);
}

}  // namespace
