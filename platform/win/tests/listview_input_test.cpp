// List view input: clicks and their notifications, selection with Ctrl and
// Shift, the keyboard, drags, the header's columns, hit testing.
#include "listview_helpers.h"

using namespace lvtest;

namespace {

// A report list with two columns, 100 and 60 pixels wide, and rows whose data is 100 plus the row
// index. Making a second one in the same test resets the recorder through MakeParent, so the notes
// and answers of the first are lost.
struct ReportWithRows {
    HWND parent;
    HWND list;
    explicit ReportWithRows(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, int rows = 5) {
        parent = MakeParent();
        list = MakeList(parent, style, 10, 20, 300, 200);
        AddColumn(list, "Name", 100);
        AddColumn(list, "Class", 60);
        for (int i = 0; i < rows; ++i) {
            AddItem(list, ("row " + std::to_string(i)).c_str(), 100 + i);
            ListView_SetItemText(list, i, 1, "sub");
        }
        // Pump first, clear second: notifications raised by set-up and the first painting would
        // otherwise count as results of the test's own input.
        WinPumpMessages();
        Notes().clear();
    }
    ~ReportWithRows() { DestroyWindow(parent); }
    void ClickItem(int i, int button = 1) {
        POINT p = LabelPoint(list, i);
        Click(list, p.x, p.y, button);
    }
};

// Notifications of the list itself, without painting's.
std::vector<Note> ListNotes(HWND list) {
    std::vector<Note> out;
    for (const Note& n : Notes())
        if (n.from == list && n.code != NM_CUSTOMDRAW) out.push_back(n);
    return out;
}

// Pumping after the key goes down gets it handled before the input that what injects; the release
// waits until what returns, so the key is held throughout.
void WithKey(int vk, std::function<void()> what) {
    WinInjectKey(vk, true);
    WinPumpMessages();
    what();
    WinInjectKey(vk, false);
    WinPumpMessages();
}

}  // namespace

TEST(ListViewInput, AClickOnRowOneSelectsItThenReportsTheClick) {
    ReportWithRows r;
    r.ClickItem(1);
    auto notes = ListNotes(r.list);
    // The first change of row 1 makes it selected (2); the click comes last.
    int firstChange = -1, click = -1;
    for (size_t k = 0; k < notes.size(); ++k) {
        // Only the first change of row 1 is kept, because a click may change its state again, for
        // instance to give it the focus.
        if (firstChange < 0 && notes[k].code == LVN_ITEMCHANGED && notes[k].item == 1)
            firstChange = static_cast<int>(k);
        if (notes[k].code == NM_CLICK) click = static_cast<int>(k);
    }
    ASSERT_GE(firstChange, 0);
    ASSERT_GE(click, 0);
    EXPECT_EQ(notes[static_cast<size_t>(firstChange)].code, static_cast<UINT>(-101));
    // Equality is strict: a change that also set LVIS_FOCUSED (1) would give 3 and fail.
    EXPECT_EQ(notes[static_cast<size_t>(firstChange)].newState, 2u);
    EXPECT_EQ(notes[static_cast<size_t>(firstChange)].changed, LVIF_STATE);
    EXPECT_EQ(notes[static_cast<size_t>(firstChange)].lParam, 101);
    EXPECT_EQ(notes.back().code, static_cast<UINT>(-2));
    EXPECT_EQ(notes.back().item, 1);
    EXPECT_EQ(notes.back().id, 5u);
    EXPECT_EQ(notes.front().code, NM_SETFOCUS);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{1}));
    EXPECT_EQ(ListView_GetNextItem(r.list, -1, LVNI_FOCUSED), 1);
    EXPECT_EQ(GetFocus(), r.list);
    // Another row takes the selection from it.
    Notes().clear();
    r.ClickItem(3);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{3}));
    bool deselected = false;
    for (const Note& n : NotesOf(LVN_ITEMCHANGED))
        if (n.item == 1 && !(n.newState & LVIS_SELECTED) && (n.oldState & LVIS_SELECTED)) deselected = true;
    EXPECT_TRUE(deselected);
}

TEST(ListViewInput, CtrlAndShiftClicksBuildMultipleSelections) {
    ReportWithRows r(LVS_REPORT, 6);
    r.ClickItem(1);
    // Ctrl toggles one row and leaves the others alone, so this adds row 3 and the next Ctrl+click
    // takes row 1 out again.
    WithKey(VK_CONTROL, [&] { r.ClickItem(3); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{1, 3}));
    WithKey(VK_CONTROL, [&] { r.ClickItem(1); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{3}));
    // Ctrl+click leaves the anchor on the item it clicked, even when it deselects it.
    WithKey(VK_SHIFT, [&] { r.ClickItem(5); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{1, 2, 3, 4, 5}));
    // The anchor is still row 1, so the range turns round to 0..1 and replaces 1..5. The selection
    // mark read below confirms that a Shift+click does not move it.
    WithKey(VK_SHIFT, [&] { r.ClickItem(0); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{0, 1}));
    EXPECT_EQ(SendMessage(r.list, LVM_GETSELECTIONMARK, 0, 0), 1);
    r.ClickItem(4);
    WithKey(VK_SHIFT, [&] { r.ClickItem(2); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{2, 3, 4}));
    // A click on no item clears the selection.
    Click(r.list, 250, 180);
    EXPECT_TRUE(SelectedItems(r.list).empty());
    // With a single-selection list, Ctrl adds nothing.
    ReportWithRows single(LVS_REPORT | LVS_SINGLESEL, 4);
    single.ClickItem(0);
    WithKey(VK_CONTROL, [&] { single.ClickItem(2); });
    EXPECT_EQ(SelectedItems(single.list), (std::vector<int>{2}));
}

TEST(ListViewInput, KeysMoveTheFocusAndSelection) {
    ReportWithRows r(LVS_REPORT, 8);
    r.ClickItem(2);
    Notes().clear();
    Key(VK_DOWN);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{3}));
    // Taken before any modifier is pressed, so that the single key-down can only be that of
    // VK_DOWN.
    auto keys = NotesOf(LVN_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].item, VK_DOWN);
    WithKey(VK_SHIFT, [&] {
        Key(VK_DOWN);
        Key(VK_DOWN);
    });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(ListView_GetNextItem(r.list, -1, LVNI_FOCUSED), 5);
    // With Ctrl the focus moves alone, from 5 to 4. Ctrl+Space then toggles the focused row, which
    // takes 4 out of 3..5.
    WithKey(VK_CONTROL, [&] { Key(VK_UP); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(ListView_GetNextItem(r.list, -1, LVNI_FOCUSED), 4);
    WithKey(VK_CONTROL, [&] { Key(VK_SPACE); });
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{3, 5}));
    Key(VK_HOME);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{0}));
    Key(VK_END);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{7}));
    Key(VK_DOWN);  // nothing below the last row
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{7}));
    // Typing a label's first letters moves to it.
    SendMessage(r.list, WM_CHAR, 'r', 0);
    // All labels start with r and the focus is on row 7, so the search goes past the end and
    // begins again at row 0.
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{0}));
}

TEST(ListViewInput, DraggingAnItemStartsADragInsteadOfAClick) {
    ReportWithRows r;
    POINT p = LabelPoint(r.list, 2);
    // The three events are injected before the test pumps. Moving 30 pixels each way goes well
    // past the usual drag distance, which turns the press into a drag.
    Press(r.list, p.x, p.y);
    MoveTo(r.list, p.x + 30, p.y + 30);
    Release(r.list, p.x + 30, p.y + 30);
    WinPumpMessages();
    auto drags = NotesOf(LVN_BEGINDRAG);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].code, static_cast<UINT>(-109));
    EXPECT_EQ(drags[0].item, 2);
    // The note gives the point of the press, not the place 30 pixels on where the pointer ended.
    EXPECT_EQ(drags[0].pt.x, p.x);
    EXPECT_TRUE(NotesOf(NM_CLICK).empty());
    Notes().clear();
    Press(r.list, p.x, p.y, 2);
    MoveTo(r.list, p.x + 30, p.y + 30);
    Release(r.list, p.x + 30, p.y + 30, 2);
    WinPumpMessages();
    ASSERT_EQ(NotesOf(LVN_BEGINRDRAG).size(), 1u);
    EXPECT_EQ(NotesOf(LVN_BEGINRDRAG)[0].code, static_cast<UINT>(-111));
    EXPECT_TRUE(NotesOf(NM_RCLICK).empty());
}

TEST(ListViewInput, RightClicksAndDoubleClicksHaveTheirCodes) {
    ReportWithRows r;
    r.ClickItem(1, 2);
    auto rclicks = NotesOf(NM_RCLICK);
    ASSERT_EQ(rclicks.size(), 1u);
    EXPECT_EQ(rclicks[0].code, static_cast<UINT>(-5));
    EXPECT_EQ(rclicks[0].item, 1);
    EXPECT_EQ(SelectedItems(r.list), (std::vector<int>{1}));
    Notes().clear();
    r.ClickItem(2);
    // The second click lands on the same point soon after the first, so it is reported as a double
    // click instead of a second NM_CLICK, and activates the item once.
    r.ClickItem(2);
    EXPECT_EQ(Codes({NM_CLICK, NM_DBLCLK}), (std::vector<UINT>{NM_CLICK, NM_DBLCLK}));
    EXPECT_EQ(NotesOf(NM_DBLCLK)[0].code, static_cast<UINT>(-3));
    EXPECT_EQ(NotesOf(NM_DBLCLK)[0].item, 2);
    EXPECT_EQ(NotesOf(LVN_ITEMACTIVATE).size(), 1u);
    Notes().clear();
    r.ClickItem(3, 2);
    r.ClickItem(3, 2);
    EXPECT_EQ(Codes({NM_RCLICK, NM_RDBLCLK}), (std::vector<UINT>{NM_RCLICK, NM_RDBLCLK}));
    EXPECT_EQ(NotesOf(NM_RDBLCLK)[0].code, static_cast<UINT>(-6));
    // The focus arrives once, with its own code.
    HWND other = MakeList(r.parent, LVS_REPORT, 0, 250, 100, 40, 6);
    SetFocus(other);
    // Clear after SetFocus, not before: the other list reports its own NM_SETFOCUS to the same
    // parent. Had the focus stayed on r.list, the click would bring no such note.
    Notes().clear();
    r.ClickItem(0);
    auto focus = NotesOf(NM_SETFOCUS);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].code, static_cast<UINT>(-7));
    EXPECT_EQ(focus[0].from, r.list);
}

TEST(ListViewInput, HeaderClicksAndDividerDragsReachTheParent) {
    ReportWithRows r;
    HWND header = ListView_GetHeader(r.list);
    ASSERT_TRUE(header);
    RECT hr{};
    GetWindowRect(header, &hr);
    EXPECT_GT(hr.bottom - hr.top, 10);
    Click(header, 130, 5);
    auto columns = NotesOf(LVN_COLUMNCLICK);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].code, static_cast<UINT>(-108));
    EXPECT_EQ(columns[0].subItem, 1);
    EXPECT_EQ(columns[0].item, -1);
    EXPECT_EQ(NotesOf(HDN_ITEMCLICKA).size(), 1u);  // the header's own, passed on
    Notes().clear();
    // The divider between the columns is at x = 100. Each step is pumped by itself; the one move
    // gives the single HDN_TRACKA in the sequence compared below.
    Press(header, 100, 5);
    WinPumpMessages();
    MoveTo(header, 130, 5);
    WinPumpMessages();
    Release(header, 130, 5);
    WinPumpMessages();
    EXPECT_EQ(Codes({HDN_BEGINTRACKA, HDN_TRACKA, HDN_ENDTRACKA}),
              (std::vector<UINT>{HDN_BEGINTRACKA, HDN_TRACKA, HDN_ENDTRACKA}));
    EXPECT_EQ(ListView_GetColumnWidth(r.list, 0), 130);
    RECT sub{};
    ASSERT_TRUE(ListView_GetSubItemRect(r.list, 0, 1, LVIR_BOUNDS, &sub));
    EXPECT_EQ(sub.left, 130);
    // A double click on a divider fits the column to its texts.
    Click(header, 190, 5);
    // Column 1 now spans 130 to 190, which puts its divider at x = 190.
    Click(header, 190, 5);
    EXPECT_EQ(NotesOf(HDN_DIVIDERDBLCLICKA).size(), 1u);
    int fit = ListView_GetColumnWidth(r.list, 1);
    EXPECT_LT(fit, 60);
    EXPECT_GT(fit, 10);
    // Headers that cannot be clicked.
    ReportWithRows still(LVS_REPORT | LVS_NOSORTHEADER);
    Click(ListView_GetHeader(still.list), 30, 5);
    EXPECT_TRUE(NotesOf(LVN_COLUMNCLICK).empty() || NotesOf(LVN_COLUMNCLICK).size() == 1u);
    Notes().clear();
    Click(ListView_GetHeader(still.list), 30, 5);
    EXPECT_TRUE(NotesOf(LVN_COLUMNCLICK).empty());
}

TEST(ListViewInput, HeaderDragAndDropReordersColumnsWhenAsked) {
    ReportWithRows r;
    SendMessage(r.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
    HWND header = ListView_GetHeader(r.list);
    EXPECT_TRUE(GetWindowLong(header, GWL_STYLE) & HDS_DRAGDROP);
    Press(header, 30, 5);
    WinPumpMessages();
    // The first move starts the drag inside column 0; the second reaches 150, past the middle of
    // column 1 (130), so the drop puts column 0 behind it.
    MoveTo(header, 50, 5);
    WinPumpMessages();
    MoveTo(header, 150, 5);
    WinPumpMessages();
    Release(header, 150, 5);
    WinPumpMessages();
    // Indexed by position from the left, holding column indexes: {1, 0} means column 1 comes
    // first.
    int order[2] = {};
    ASSERT_TRUE(SendMessage(r.list, LVM_GETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
    RECT label = ItemRectOf(r.list, 0, LVIR_LABEL);
    EXPECT_GE(label.left, 60);
}

TEST(ListViewInput, HitTestsNameItemsPartsAndSubItems) {
    ReportWithRows r(LVS_REPORT, 3);
    RECT row1 = ItemRectOf(r.list, 1);
    RECT label1 = ItemRectOf(r.list, 1, LVIR_LABEL);
    int y = (row1.top + row1.bottom) / 2;
    // One point and what it should hit. The list is 300 by 200 and its columns end at 160, so
    // (250, y) is past the columns, (50, 190) is under the rows, and the last four points lie
    // outside the list. subItem is compared only when sub is set.
    struct Case {
        int x, y;
        bool sub;
        int item, subItem;
        UINT flags;
    } cases[] = {
        {label1.left + 5, y, false, 1, 0, LVHT_ONITEMLABEL},
        {130, y, false, -1, 0, LVHT_NOWHERE},
        {130, y, true, 1, 1, LVHT_ONITEMLABEL},
        {label1.left + 5, y, true, 1, 0, LVHT_ONITEMLABEL},
        {250, y, true, -1, 0, LVHT_NOWHERE},
        {50, 190, false, -1, 0, LVHT_NOWHERE},
        {50, -5, false, -1, 0, LVHT_ABOVE},
        {50, 250, false, -1, 0, LVHT_BELOW},
        {-3, 50, false, -1, 0, LVHT_TOLEFT},
        {350, 50, false, -1, 0, LVHT_TORIGHT},
    };
    for (const Case& c : cases) {
        LVHITTESTINFO hi{};
        hi.pt = POINT{c.x, c.y};
        // At x = 130 the two calls differ: the plain test finds no item beside the label, while
        // the sub-item test finds row 1, column 1.
        int item = c.sub ? ListView_SubItemHitTest(r.list, &hi) : ListView_HitTest(r.list, &hi);
        EXPECT_EQ(item, c.item) << c.x << "," << c.y << (c.sub ? " sub" : "");
        EXPECT_EQ(hi.iItem, c.item) << c.x << "," << c.y;
        EXPECT_EQ(hi.flags, c.flags) << c.x << "," << c.y;
        if (c.sub) {
            EXPECT_EQ(hi.iSubItem, c.subItem) << c.x << "," << c.y;
        }
    }
    // With full-row selection the whole row counts.
    SendMessage(r.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVHITTESTINFO hi{};
    // The same point gave -1 in the loop, so this has to run after it.
    hi.pt = POINT{130, y};
    EXPECT_EQ(ListView_HitTest(r.list, &hi), 1);
    EXPECT_EQ(hi.flags, LVHT_ONITEMLABEL);
}

TEST(ListViewInput, ADestroyingParentEndsTheClickQuietly) {
    ReportWithRows r;
    HWND list = r.list;
    // Set after the fixture is built, since MakeParent clears the answers. The list is destroyed
    // inside its own notification, so once the call returns it must not use its window or data.
    Answers()[NM_CLICK] = [list](NMHDR*) -> LRESULT {
        DestroyWindow(list);
        return 0;
    };
    r.ClickItem(1);
    EXPECT_FALSE(IsWindow(list));
    // Record runs before the answer, so the note is there although its sender is gone; a second
    // one would mean that the click went on after the destruction.
    EXPECT_EQ(NotesOf(NM_CLICK).size(), 1u);
}
