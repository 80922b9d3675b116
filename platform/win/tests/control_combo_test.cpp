// "ComboBox" with its "ComboLBox": searches, item data, the parts the
// application subclasses, the open list as a popup below the combo box, and
// the notifications of mouse and keyboard use.
#include "control_helpers.h"

using namespace ctltest;

namespace {

// Drives combo boxes by message, mouse and keyboard and checks selection, text, layout and the
// exact order of notifications at the parent. Most tests build their control with AddCombo; ListOf
// gets hold of the drop-down list by opening it once and catching its colour request.
// Notifications pile up in the Host, so a test clears them after set-up steps that would otherwise
// show in the comparison. Several tests subclass the combo box or one of its parts, which works
// only if the parts really talk through window messages.
constexpr int kComboId = 501;

// The height passed covers the open list too. A drop-down kind shrinks to its field and keeps this
// as its dropped height; a CBS_SIMPLE box takes it all up.
HWND AddCombo(Host& host, DWORD style, std::initializer_list<const char*> items, int dropped = 120) {
    HWND c = host.Add("ComboBox", "", style, 10, 10, 150, dropped, kComboId);
    for (const char* t : items) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    return c;
}

// The list named by WM_CTLCOLORLISTBOX, as the class library finds it.
HWND ListOf(Host& host, HWND combo) {
    HWND list = nullptr;
    host.On(WM_CTLCOLORLISTBOX, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        // The painting list passes its own handle in lParam. If it never asks, the function
        // returns null, which callers assert against.
        list = reinterpret_cast<HWND>(lp);
        return 0;
    });
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    // The handler writes to a local of this function, so it must be gone before the return.
    wtest::Handlers().erase({host.hwnd(), WM_CTLCOLORLISTBOX});
    // Drops the notices of this opening and closing, so callers start with an empty record and a
    // closed list.
    host.Clear();
    return list;
}

std::string ClassOf(HWND h) {
    char buf[64] = {};
    GetClassName(h, buf, sizeof buf);
    return buf;
}

TEST(ComboBoxControl, FindStringIsCaseBlindPrefixStartingAfterTheIndexAndWrapping) {
    Host host;
    HWND c = AddCombo(host, CBS_DROPDOWNLIST, {"Alpha", "beta", "Beta 2"});
    // The start index is the entry before the first one tried. From 1, "be" finds entry 2; from 2,
    // the search wraps to 0 and finds entry 1; -1 starts at the top. The exact search wants the
    // whole string, so "Alp" fails, but it ignores case as well.
    const FindCase cases[] = {
        {CB_FINDSTRING, -1, "BE", 1},
        {CB_FINDSTRING, 1, "be", 2},
        {CB_FINDSTRING, 2, "be", 1},
        {CB_FINDSTRING, -1, "x", CB_ERR},
        {CB_FINDSTRINGEXACT, -1, "BETA", 1},
        {CB_FINDSTRINGEXACT, -1, "beta 2", 2},
        {CB_FINDSTRINGEXACT, -1, "Alp", CB_ERR},
    };
    for (const FindCase& k : cases) {
        SCOPED_TRACE(std::string(k.text) + " from " + std::to_string(k.start));
        EXPECT_EQ(SendMessage(c, k.msg, static_cast<WPARAM>(k.start), reinterpret_cast<LPARAM>(k.text)), k.want);
    }
}

TEST(ComboBoxControl, ClickOnTheOpenListSelectsAndNotifiesSetCurSelDoesNot) {
    Host host;
    HWND c = AddCombo(host, CBS_DROPDOWNLIST | WS_VSCROLL, {"Alpha", "beta", "Beta 2"});
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 0, 0), 0);
    EXPECT_TRUE(host.Commands(kComboId).empty());
    HWND list = ListOf(host, c);
    ASSERT_NE(list, nullptr);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    RECT r;
    // The rectangle is in the list's client coordinates, so its middle can go straight to the
    // mouse helpers.
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    MouseTo(list, 20, (r.top + r.bottom) / 2);
    MouseButton(list, 20, (r.top + r.bottom) / 2, true);
    MouseButton(list, 20, (r.top + r.bottom) / 2, false);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    // The selection is announced before the list reports its end and closes; the silent
    // CB_SETCURSEL and the opening inside ListOf leave no trace here.
    EXPECT_EQ(
        host.Commands(kComboId),
        (std::vector<Command>{
            {kComboId, CBN_DROPDOWN}, {kComboId, CBN_SELCHANGE}, {kComboId, CBN_SELENDOK}, {kComboId, CBN_CLOSEUP}}));
    EXPECT_EQ(WindowText(c), "beta");
}

TEST(ComboBoxControl, OpenListIsAPopupBelowTheCombo) {
    Host host(400, 300, 30, 40);
    HWND c = AddCombo(host, CBS_DROPDOWNLIST | WS_VSCROLL, {"one", "two", "three", "four"}, 150);
    HWND list = ListOf(host, c);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ClassOf(list), "ComboLBox");
    EXPECT_EQ(GetAncestor(list, GA_ROOT), list);  // its own top-level window
    EXPECT_TRUE(GetWindowLong(list, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT cr, field;
    GetWindowRect(c, &cr);
    GetClientRect(c, &field);
    // The 150 given at creation is not the window's height; it comes back below as the height of
    // the dropped rectangle, field included.
    EXPECT_LT(cr.bottom - cr.top, 40);  // the combo itself is as high as its field
    RECT dropped;
    SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.top, cr.top);
    EXPECT_EQ(dropped.bottom - dropped.top, 150);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    RECT lr;
    GetWindowRect(list, &lr);
    EXPECT_EQ(lr.left, cr.left);
    EXPECT_EQ(lr.top, cr.bottom);
    EXPECT_EQ(lr.right - lr.left, cr.right - cr.left);
    // Field and list together must stay within 150. It is an upper limit, since a list with few
    // rows may be shorter.
    EXPECT_LE(lr.bottom - lr.top, 150 - (cr.bottom - cr.top));
    // Opening does not take the activation from the host.
    EXPECT_EQ(GetActiveWindow(), host.hwnd());
    // A click elsewhere closes it without choosing.
    SendMessage(c, CB_SETCURSEL, 2, 0);
    host.Clear();
    Click(host.hwnd(), 300, 250);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(host.Commands(kComboId), (std::vector<Command>{{kComboId, CBN_SELENDCANCEL}, {kComboId, CBN_CLOSEUP}}));
}

TEST(ComboBoxControl, EditChildAtThreeThreeAndListAreSubclassable) {
    Host host;
    HWND dd = AddCombo(host, CBS_DROPDOWN | CBS_AUTOHSCROLL, {"a", "b"});
    // ChildWindowFromPoint gives back the parent itself where no child covers the point, hence the
    // comparison with dd and not with null.
    HWND edit = ChildWindowFromPoint(dd, POINT{3, 3});
    ASSERT_NE(edit, dd);
    EXPECT_EQ(ClassOf(edit), "Edit");
    HWND dl = host.Add("ComboBox", "", CBS_DROPDOWNLIST, 200, 10, 150, 100, kComboId + 1);
    EXPECT_EQ(ChildWindowFromPoint(dl, POINT{3, 3}), dl);  // a drop-down list has no edit
    // The edit, subclassed: what is typed passes the subclass first.
    static WNDPROC editBase = nullptr;
    static int chars = 0;
    chars = 0;
    editBase = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_CHAR) ++chars;
            return CallWindowProc(editBase, h, m, w, l);
        })));
    SetFocus(dd);
    // The combo box passes the focus on to its edit, which is why the typed characters reach the
    // subclass.
    EXPECT_EQ(GetFocus(), edit);
    Type("hey");
    EXPECT_EQ(chars, 3);
    EXPECT_EQ(WindowText(dd), "hey");
    // The list, subclassed: the combo box drives it through messages.
    HWND list = ListOf(host, dd);
    ASSERT_NE(list, nullptr);
    static WNDPROC listBase = nullptr;
    static int listMsgs = 0;
    listMsgs = 0;
    listBase = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == LB_ADDSTRING) ++listMsgs;
            return CallWindowProc(listBase, h, m, w, l);
        })));
    SendMessage(dd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("c"));
    // The entry must arrive as LB_ADDSTRING at the list window. Adding it to the list's data
    // directly would leave this count at 0 and bypass an application's subclass.
    EXPECT_EQ(listMsgs, 1);
    EXPECT_EQ(SendMessage(dd, CB_GETCOUNT, 0, 0), 3);
    // The edit's margins and read-only mode, as the application sets them.
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    Type("x");
    // The "x" typed into the read-only edit leaves the text as it was.
    EXPECT_EQ(WindowText(dd), "hey");
}

TEST(ComboBoxControl, EditNotificationsBecomeComboNotifications) {
    Host host;
    HWND c = AddCombo(host, CBS_DROPDOWN | CBS_AUTOHSCROLL, {"one", "two"});
    HWND other = host.Add("Button", "x", BS_PUSHBUTTON, 200, 10, 50, 20, 9);
    SetFocus(c);
    Type("o");
    SetFocus(other);
    // The edit's notices arrive under the combo box's id and with CBN codes. Update comes before
    // change for the one letter typed.
    EXPECT_EQ(host.Commands(kComboId), (std::vector<Command>{{kComboId, CBN_SETFOCUS},
                                                             {kComboId, CBN_EDITUPDATE},
                                                             {kComboId, CBN_EDITCHANGE},
                                                             {kComboId, CBN_KILLFOCUS}}));
    // The plain numbers matter because the edit's own codes differ: EN_SETFOCUS is 0x0100, for
    // example, so passing them through unchanged would not match.
    EXPECT_EQ(CBN_SETFOCUS, 3);
    EXPECT_EQ(CBN_KILLFOCUS, 4);
    EXPECT_EQ(CBN_EDITCHANGE, 5);
    // The program's own changes to the field say nothing.
    host.Clear();
    // Choosing an entry writes its text into the edit, yet neither this nor the SetWindowText
    // below may look like typing to the parent.
    SendMessage(c, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(WindowText(c), "two");
    SetWindowText(c, "free");
    EXPECT_EQ(WindowText(c), "free");
    EXPECT_TRUE(host.Commands(kComboId).empty());
}

TEST(ComboBoxControl, KeysMoveTheSelectionOpenAndCloseTheList) {
    Host host;
    HWND c = AddCombo(host, CBS_DROPDOWNLIST, {"one", "two", "three"});
    SetFocus(c);
    // Drops the notice that taking the focus caused.
    host.Clear();
    // Nothing is selected at first (-1), so the first key press selects entry 0 and the next one
    // entry 1.
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(host.Commands(kComboId), (std::vector<Command>{{kComboId, CBN_SELCHANGE}, {kComboId, CBN_SELCHANGE}}));
    host.Clear();
    Key(VK_F4);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    Key(VK_DOWN);  // moves in the open list
    Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    // Escape closes the list with CBN_SELENDCANCEL, but the move from entry 1 to 2 made in the
    // open list stays.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(host.Commands(kComboId), (std::vector<Command>{{kComboId, CBN_DROPDOWN},
                                                             {kComboId, CBN_SELCHANGE},
                                                             {kComboId, CBN_SELENDCANCEL},
                                                             {kComboId, CBN_CLOSEUP}}));
    host.Clear();
    Type("o");  // type-ahead
    // The search for "o" goes on after entry 2, wraps to the top and finds "one".
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(host.Commands(kComboId), (std::vector<Command>{{kComboId, CBN_SELCHANGE}}));
}

TEST(ComboBoxControl, MessagesForItemsEditAndHeights) {
    Host host;
    // CBS_SORT puts "apple" at 0 and "pear" at 1, whatever the order of adding; the indexes below
    // rely on that.
    HWND c = AddCombo(host, CBS_DROPDOWN | CBS_SORT, {"pear", "apple"});
    // Wider than 32 bits, so item data cut to an int on its way to the list would show.
    auto big = static_cast<LPARAM>(0x0123456789ABCDEFLL);
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, big), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), big);
    char buf[32] = {};
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_STREQ(buf, "apple");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 4);
    // Finds by prefix without regard to case, selects the entry and also writes its full text into
    // the field.
    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 1);
    EXPECT_EQ(WindowText(c), "pear");
    // A height of 256 is refused and 20 is accepted; the refusal must not stop the later call from
    // working.
    EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, 0, MAKELPARAM(256, 0)), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, 0, MAKELPARAM(20, 0)), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 20);
    EXPECT_EQ(SendMessage(c, CB_LIMITTEXT, 3, 0), TRUE);
    SetFocus(c);
    // An end of -1 selects all the text, so typing replaces "pear" and does not add to it. Of
    // "abcdef" only three letters fit the limit.
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, static_cast<WORD>(-1)));
    Type("abcdef");
    EXPECT_EQ(WindowText(c), "abc");
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 2));
    DWORD a = 0, b = 0;
    SendMessage(c, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // The return value is the number of entries left: 2 - 1 = 1.
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 1);
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    // Emptying the list clears the edit's text as well.
    EXPECT_EQ(WindowText(c), "");
    // A drop-down list has no edit to limit or select in.
    HWND dl = host.Add("ComboBox", "", CBS_DROPDOWNLIST, 200, 10, 100, 100, kComboId + 1);
    EXPECT_EQ(SendMessage(dl, CB_LIMITTEXT, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(dl, CB_SETEDITSEL, 0, 0), CB_ERR);
}

TEST(ComboBoxControl, TheKindIsFixedWhenMade) {
    Host host;
    HWND c = AddCombo(host, CBS_DROPDOWN, {"a"});
    HWND edit = ChildWindowFromPoint(c, POINT{3, 3});
    // Clearing the kind bits later leaves the field as made: typing still works.
    SetWindowLong(c, GWL_STYLE, GetWindowLong(c, GWL_STYLE) & ~3);
    // Moves and sizes nothing; SWP_FRAMECHANGED makes the window go over its frame again with the
    // new style, a moment at which a control could wrongly rebuild its field.
    SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_EQ(ChildWindowFromPoint(c, POINT{3, 3}), edit);
    SetFocus(c);
    Type("typed");
    EXPECT_EQ(WindowText(c), "typed");
}

TEST(ComboBoxControl, OwnerDrawnComboDrawsTheFieldAndTheRowsThroughItsParent) {
    Host host;
    std::vector<std::pair<UINT, UINT>> measured;  // type, item
    std::vector<UINT> states;
    std::vector<HWND> items;
    host.On(WM_MEASUREITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        measured.push_back({m->CtlType, m->itemID});
        m->itemHeight = 18;
        return TRUE;
    });
    host.On(WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        EXPECT_EQ(d->CtlType, ODT_COMBOBOX);
        states.push_back(d->itemState);
        items.push_back(d->hwndItem);
        return TRUE;
    });
    HWND c = AddCombo(host, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, {});
    // Without CBS_HASSTRINGS the 7 is the item's data itself, not a pointer to text.
    SendMessage(c, CB_ADDSTRING, 0, 7);
    SendMessage(c, CB_SETCURSEL, 0, 0);
    Pump();
    // A fixed-height box asks once for the field and once for all rows, never for each entry
    // added.
    ASSERT_EQ(measured.size(), 2u);  // the field (-1), then the rows (0)
    EXPECT_EQ(measured[0], (std::pair<UINT, UINT>{ODT_COMBOBOX, static_cast<UINT>(-1)}));
    EXPECT_EQ(measured[1], (std::pair<UINT, UINT>{ODT_COMBOBOX, 0u}));
    EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back() & ODS_COMBOBOXEDIT);
    // hwndItem names the combo box for the field and, as checked again below, for the rows too;
    // the parent never sees the list's handle here.
    EXPECT_EQ(items.back(), c);
    states.clear();
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    // ODS_COMBOBOXEDIT marks the drawing of the field, so a request without it must be for a row
    // of the open list.
    bool row = std::any_of(states.begin(), states.end(), [](UINT s) { return !(s & ODS_COMBOBOXEDIT); });
    EXPECT_TRUE(row);
    EXPECT_EQ(items.back(), c);
}

TEST(ComboBoxControl, SimpleComboShowsItsListAlwaysAndReportsDoubleClicks) {
    Host host;
    HWND c = AddCombo(host, CBS_SIMPLE, {"one", "two", "three"}, 120);
    RECT wr;
    GetWindowRect(c, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 120);
    HWND list = nullptr;
    // In a simple combo box the list is a child window and always shown, so it is found among the
    // children without opening anything.
    for (HWND w = GetWindow(c, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (ClassOf(w) == "ComboLBox") list = w;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    RECT r;
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    host.Clear();
    Click(list, 10, (r.top + r.bottom) / 2);
    Click(list, 10, (r.top + r.bottom) / 2);
    EXPECT_EQ(WindowText(c), "three");
    // Both clicks land on the same row and each reports a selection; only the second adds
    // CBN_DBLCLK.
    EXPECT_EQ(host.CountCode(kComboId, CBN_SELCHANGE), 2);
    EXPECT_EQ(host.CountCode(kComboId, CBN_DBLCLK), 1);
}

// An application that draws the whole field itself (subclassing WM_PAINT,
// as the framework's own combo boxes do) relies on its edit child staying
// in front: the edit shows its new text at once, and the combo box's later
// repaint must not cover it.
TEST(ComboBoxControl, ItsOwnPaintingNeverCoversItsEditField) {
    // Black is the same number as a COLORREF and as a pixel, so it can serve for the brush and for
    // the comparison.
    constexpr std::uint32_t kFieldFill = 0x000000;
    constexpr const char* kEntry = "Sample Camera";
    Host host;
    HWND c = AddCombo(host, CBS_DROPDOWN, {});
    static WNDPROC comboBase = nullptr;
    comboBase = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m != WM_PAINT) return CallWindowProc(comboBase, h, m, w, l);
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT rc;
            GetClientRect(h, &rc);
            HBRUSH black = CreateSolidBrush(kFieldFill);
            // Fills the whole client area, the part under the edit included, so the edit's pixels
            // survive only if the combo box's painting stays off its child.
            FillRect(dc, &rc, black);
            DeleteObject(black);
            EndPaint(h, &ps);
            return 0;
        })));
    HWND edit = ChildWindowFromPoint(c, POINT{3, 3});
    ASSERT_NE(edit, c);
    Pump();
    // Refilled as a view refills its list: emptied (the combo box waits for
    // its repaint), then the entry chosen and its text written straight
    // into the edit field.
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEntry));
    SendMessage(c, CB_SETCURSEL, 0, 0);
    // Goes to the edit itself, past the combo box, whose own repaint is still to come in the Pump
    // below.
    SetWindowText(edit, kEntry);
    Pump();
    RECT er;
    GetClientRect(edit, &er);
    Shot shot(edit);
    // The field's right end holds no text: the edit's own background.
    const std::uint32_t background = shot.At(er.right - 2, er.bottom / 2);
    EXPECT_NE(background, kFieldFill) << "the edit field's own background shows";
    int ink = 0;
    for (int y = 0; y < er.bottom; ++y)
        for (int x = 0; x < er.right; ++x) ink += shot.At(x, y) != background;
    EXPECT_GT(ink, 10) << "the entry's text shows";
    EXPECT_EQ(WindowText(c), kEntry);
}

TEST(ComboBoxControl, ColourRequestsOfThePartsReachTheParent) {
    Host host;
    std::vector<std::pair<UINT, HWND>> asked;
    HBRUSH grey = CreateSolidBrush(RGB(0x9E, 0x9E, 0x9E));
    for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX})
        host.On(m, [&, m](HWND, WPARAM, LPARAM lp) -> LRESULT {
            asked.push_back({m, reinterpret_cast<HWND>(lp)});
            return reinterpret_cast<LRESULT>(grey);
        });
    HWND c = AddCombo(host, CBS_DROPDOWN, {"a"});
    HWND edit = ChildWindowFromPoint(c, POINT{3, 3});
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    bool fromEdit = false, fromList = false;
    HWND list = nullptr;
    for (auto [m, from] : asked) {
        // The request must carry the edit's own handle; a request for that message from another
        // window does not count.
        fromEdit |= m == WM_CTLCOLOREDIT && from == edit;
        if (m == WM_CTLCOLORLISTBOX) {
            fromList = true;
            list = from;
        }
    }
    EXPECT_TRUE(fromEdit);
    EXPECT_TRUE(fromList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ClientPixel(list, 140, 5), 0x9E9E9Eu);  // nothing selected: the row stands on the brush
    EXPECT_EQ(ClientPixel(edit, 100, 3), 0x9E9E9Eu);
    // The list is closed before the brush goes, as the handlers still hand that brush out for
    // painting.
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    DeleteObject(grey);
}

}  // namespace
