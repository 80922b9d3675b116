// List view views: report, list, icons and small icons; item positions,
// arrangement, switching views through the style, scrolling by message.
#include "listview_helpers.h"

using namespace lvtest;

namespace {

// Owns a parent window and the list in it for one test. Only the parent is destroyed, since a
// window takes its children with it; a copy of the fixture would destroy it twice.
struct ListFixture {
    HWND parent;
    HWND list;
    ListFixture(DWORD style, int count, int w = 300, int h = 200) {
        parent = MakeParent();
        list = MakeList(parent, style, 0, 0, w, h);
        for (int i = 0; i < count; ++i) AddItem(list, ("item " + std::to_string(i)).c_str(), i);
        WinPumpMessages();
        // Cleared only after the pump, so nothing recorded while the list was made and filled is
        // left for the test to see.
        Notes().clear();
    }
    ~ListFixture() { DestroyWindow(parent); }
};

}  // namespace

TEST(ListViewViews, ListModeFillsColumnsTopToBottom) {
    ListFixture f(LVS_LIST, 10, 300, 64);
    RECT r0 = ItemRectOf(f.list, 0), r1 = ItemRectOf(f.list, 1);
    int rowH = r1.top - r0.top;
    ASSERT_GT(rowH, 0);
    // The list's height of 64 decides how many whole rows a column holds. If a row were 16 high,
    // items 0 to 3 would fill the first column and item 4 would start the second, level with item
    // 0.
    int rows = 64 / rowH;
    RECT next = ItemRectOf(f.list, rows);
    EXPECT_EQ(next.top, r0.top);
    EXPECT_GT(next.left, r0.left);
    // Left and right go by whole columns.
    EXPECT_EQ(ListView_GetNextItem(f.list, 1, LVNI_TORIGHT), 1 + rows);
    EXPECT_EQ(ListView_GetNextItem(f.list, 1 + rows, LVNI_TOLEFT), 1);
    // The last row of a column has nothing below it, although the next item exists at the top of
    // the next column.
    EXPECT_EQ(ListView_GetNextItem(f.list, rows - 1, LVNI_BELOW), -1);
    // The list's column width is one width for every column.
    ASSERT_TRUE(ListView_SetColumnWidth(f.list, 0, 80));
    EXPECT_EQ(ListView_GetColumnWidth(f.list, 0), 80);
    EXPECT_EQ(ItemRectOf(f.list, rows).left - ItemRectOf(f.list, 0).left, 80);
    // That width is set through column 0 alone; index 1 is refused even though the items stand in
    // several columns.
    EXPECT_FALSE(ListView_SetColumnWidth(f.list, 1, 80));
    LVHITTESTINFO hi{};
    POINT p = LabelPoint(f.list, rows + 1);
    hi.pt = p;
    EXPECT_EQ(ListView_HitTest(f.list, &hi), rows + 1);
}

// The list mode's column is as wide as its widest row, whichever way rows
// come, change and go, and whether redraw was off while they came.
TEST(ListViewViews, ListColumnFollowsTheWidestRow) {
    ListFixture f(LVS_LIST, 0, 300, 64);
    auto width = [&f] { return ListView_GetColumnWidth(f.list, 0); };
    for (int i = 0; i < 20; ++i) AddItem(f.list, "ab", i);
    int narrow = width();
    int wide = AddItem(f.list, "a much longer label", 20);
    int widest = width();
    EXPECT_GT(widest, narrow);
    AddItem(f.list, "ab", 21);
    EXPECT_EQ(width(), widest) << "a narrow row leaves the width";
    // With the only wide row gone the width has to fall back, so a maximum that only ever grows
    // would fail here.
    ASSERT_TRUE(ListView_DeleteItem(f.list, wide));
    EXPECT_EQ(width(), narrow) << "the widest row went";
    ListView_SetItemText(f.list, 3, 0, const_cast<LPSTR>("a much longer label"));
    EXPECT_EQ(width(), widest) << "a label grew";
    ListView_SetItemText(f.list, 3, 0, const_cast<LPSTR>("ab"));
    EXPECT_EQ(width(), narrow) << "and shrank again";
    // The same rows with redraw off: the same width once it is back on.
    ListView_DeleteAllItems(f.list);
    SendMessage(f.list, WM_SETREDRAW, FALSE, 0);
    // The wide label sits at row 9 of 20, so a width taken from just the first or the last row
    // would come out wrong.
    for (int i = 0; i < 20; ++i) AddItem(f.list, i == 9 ? "a much longer label" : "ab", i);
    SendMessage(f.list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(width(), widest);
    RECT first = ItemRectOf(f.list, 0);
    int rows = 64 / (ItemRectOf(f.list, 1).top - first.top);
    EXPECT_EQ(ItemRectOf(f.list, rows).left - first.left, widest);
}

TEST(ListViewViews, IconPositionsAreKeptAndHitTested) {
    ListFixture f(LVS_ICON | LVS_SHOWSELALWAYS, 7, 400, 200);
    // A grid of 6 per row, 56 by 48 apart, as a snapshot view lays it out.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(ListView_SetItemPosition(f.list, i, 10 + 56 * (i % 6), 10 + 48 * (i / 6)));
    // Read back only after all are set, so a move that disturbed an earlier item would show. Item
    // 5 is at 290, 10, and item 6 wraps to 10, 58.
    for (int i = 0; i < 7; ++i) {
        POINT p{};
        ASSERT_TRUE(ListView_GetItemPosition(f.list, i, &p));
        EXPECT_EQ(p.x, 10 + 56 * (i % 6)) << i;
        EXPECT_EQ(p.y, 10 + 48 * (i / 6)) << i;
    }
    RECT label6 = ItemRectOf(f.list, 6, LVIR_LABEL);
    LVHITTESTINFO hi{};
    hi.pt = POINT{(label6.left + label6.right) / 2, (label6.top + label6.bottom) / 2};
    EXPECT_EQ(ListView_HitTest(f.list, &hi), 6);
    EXPECT_EQ(hi.flags, LVHT_ONITEMLABEL);
    // A click there selects it.
    Click(f.list, hi.pt.x, hi.pt.y);
    EXPECT_EQ(SelectedItems(f.list), (std::vector<int>{6}));
    // Positions are for icon views only.
    SetWindowLong(f.list, GWL_STYLE, (GetWindowLong(f.list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_REPORT);
    EXPECT_FALSE(ListView_SetItemPosition(f.list, 0, 5, 5));
}

TEST(ListViewViews, AutoArrangeLaysIconsOutInRowsAndNewItemsTakeFreeCells) {
    ListFixture f(LVS_ICON | LVS_AUTOARRANGE, 5, 300, 200);
    // FALSE asks for the large icons' spacing. The low word is the cell's width and the high word
    // its height.
    DWORD spacing = static_cast<DWORD>(SendMessage(f.list, LVM_GETITEMSPACING, FALSE, 0));
    int cx = LOWORD(spacing), cy = HIWORD(spacing);
    // Only whole cells count. With cells 75 wide there would be 4 per row, and item 4 would stand
    // at 0, cy.
    int perRow = 300 / cx;
    for (int i = 0; i < 5; ++i) {
        POINT p{};
        ListView_GetItemPosition(f.list, i, &p);
        EXPECT_EQ(p.x, (i % perRow) * cx) << i;
        EXPECT_EQ(p.y, (i / perRow) * cy) << i;
    }
    // Moving an item in an auto-arranged view does not stick.
    ListView_SetItemPosition(f.list, 0, 150, 150);
    POINT p{};
    ListView_GetItemPosition(f.list, 0, &p);
    EXPECT_EQ(p.x, 0);
    // Without auto-arrange, a new item takes the first free cell.
    ListFixture loose(LVS_ICON, 3, 300, 200);
    ListView_SetItemPosition(loose.list, 0, 0, cy);  // frees cell 0
    AddItem(loose.list, "new");
    // The fixture made items 0 to 2, so the new one is item 3. It must not go after the last icon.
    ListView_GetItemPosition(loose.list, 3, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // Arrange puts them back in order.
    SendMessage(loose.list, LVM_ARRANGE, LVA_DEFAULT, 0);
    ListView_GetItemPosition(loose.list, 0, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(ListViewViews, StyleRewritesSwitchTheView) {
    ListFixture f(LVS_REPORT, 3);
    LVCOLUMNA c{};
    c.mask = LVCF_WIDTH | LVCF_TEXT;
    c.cx = 90;
    c.pszText = const_cast<LPSTR>("Name");
    ListView_InsertColumn(f.list, 0, &c);
    HWND header = ListView_GetHeader(f.list);
    EXPECT_TRUE(IsWindowVisible(header));
    RECT report = ItemRectOf(f.list, 0);
    RECT hr{};
    // A client rectangle starts at 0, so its bottom is the header's height. The loop below still
    // measures against it when the header is hidden.
    GetClientRect(header, &hr);
    EXPECT_EQ(report.top, hr.bottom);  // right below the header
    struct Case {
        DWORD view;
        bool headerShown;
    } cases[] = {{LVS_LIST, false}, {LVS_ICON, false}, {LVS_SMALLICON, false}, {LVS_REPORT, true}};
    for (const Case& k : cases) {
        // The view is a number in a two-bit field, not a set of flags, so the old value is cleared
        // first. Report is 1 and small icon is 2: joined without the mask they would give 3, which
        // is list.
        SetWindowLong(f.list, GWL_STYLE, (GetWindowLong(f.list, GWL_STYLE) & ~LVS_TYPEMASK) | k.view);
        WinPumpMessages();
        EXPECT_EQ(IsWindowVisible(header) != FALSE, k.headerShown) << k.view;
        RECT r = ItemRectOf(f.list, 0);
        EXPECT_EQ(r.top >= hr.bottom, k.headerShown) << k.view;
        LVHITTESTINFO hi{};
        hi.pt = LabelPoint(f.list, 2);
        EXPECT_EQ(ListView_HitTest(f.list, &hi), 2) << k.view;
    }
    // Columns survive a trip through other views.
    EXPECT_EQ(ListView_GetColumnWidth(f.list, 0), 90);
    SetWindowLong(f.list, GWL_STYLE, GetWindowLong(f.list, GWL_STYLE) | LVS_NOCOLUMNHEADER);
    WinPumpMessages();
    EXPECT_FALSE(IsWindowVisible(header));
    EXPECT_EQ(ItemRectOf(f.list, 0).top, 0);
}

TEST(ListViewViews, ReportScrollsByRows) {
    ListFixture f(LVS_REPORT, 50, 300, 200);
    LVCOLUMNA c{};
    c.mask = LVCF_WIDTH;
    c.cx = 200;
    ListView_InsertColumn(f.list, 0, &c);
    int perPage = static_cast<int>(SendMessage(f.list, LVM_GETCOUNTPERPAGE, 0, 0));
    RECT r0 = ItemRectOf(f.list, 0), r1 = ItemRectOf(f.list, 1);
    int rowH = r1.top - r0.top;
    // Only rows that fit whole below the header count. With the first row at 20 and rows 17 high,
    // 180 / 17 gives 10, and the cut-off eleventh is left out.
    EXPECT_EQ(perPage, (200 - r0.top) / rowH);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 0);
    ASSERT_TRUE(ListView_EnsureVisible(f.list, 30, FALSE));
    // Scrolling down stops once item 30 is the last whole row: with 10 per page, rows 21 to 30
    // show.
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 30 - perPage + 1);
    RECT r30 = ItemRectOf(f.list, 30);
    EXPECT_LE(r30.bottom, 200);
    EXPECT_GT(r30.bottom, 200 - rowH);
    // Going up, the wanted item becomes the top row instead of the bottom one.
    ListView_EnsureVisible(f.list, 2, FALSE);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 2);
    // In report view the vertical amount is in pixels, hence the row height: from top row 2, three
    // rows lead to 5.
    ASSERT_TRUE(SendMessage(f.list, LVM_SCROLL, 0, 3 * rowH));
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 5);
    // The wheel turn is a signed value in the high word, and the cast to WORD keeps the negative
    // number's bits. One notch down moves three rows, from 5 to 8.
    SendMessage(f.list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 8);
    SendMessage(f.list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 50 - perPage);
    SendMessage(f.list, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 50 - 2 * perPage);
    SendMessage(f.list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 0);
    // The down arrow past the page scrolls with the focus.
    ListView_SetItemState(f.list, perPage - 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    SetFocus(f.list);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 1);
}

TEST(ListViewViews, SubItemRectanglesPlaceInPlaceEditors) {
    ListFixture f(LVS_REPORT, 3);
    const int widths[] = {45, 90, 90, 50};
    int left = 0;
    for (int w : widths) {
        LVCOLUMNA c{};
        c.mask = LVCF_WIDTH;
        c.cx = w;
        ListView_InsertColumn(f.list, Header_GetItemCount(ListView_GetHeader(f.list)), &c);
    }
    RECT row = ItemRectOf(f.list, 2);
    for (int col = 1; col < 4; ++col) {
        // Adds up the widths of the columns before this one: left is 45, then 135, then 225, and
        // the last column ends at 275.
        left += widths[col - 1];
        RECT r{};
        ASSERT_TRUE(ListView_GetSubItemRect(f.list, 2, col, LVIR_BOUNDS, &r)) << col;
        EXPECT_EQ(r.left, left) << col;
        EXPECT_EQ(r.right, left + widths[col]) << col;
        EXPECT_EQ(r.top, row.top) << col;
        EXPECT_EQ(r.bottom, row.bottom) << col;
    }
    RECT first{};
    // For column 0 the bounds mean the whole row, so the label rectangle is the one that stays
    // within the first column.
    ASSERT_TRUE(ListView_GetSubItemRect(f.list, 2, 0, LVIR_LABEL, &first));
    EXPECT_LE(first.right, 45);
    RECT bad{};
    EXPECT_FALSE(ListView_GetSubItemRect(f.list, 2, 4, LVIR_BOUNDS, &bad));
    EXPECT_FALSE(ListView_GetSubItemRect(f.list, 3, 1, LVIR_BOUNDS, &bad));
    EXPECT_FALSE(ListView_GetItemRect(f.list, 0, &bad, 9));
    // Scrolled sideways, every rectangle moves with the columns.
    SetWindowPos(f.list, nullptr, 0, 0, 200, 200, SWP_NOZORDER | SWP_NOMOVE);
    SendMessage(f.list, LVM_SCROLL, 30, 0);
    RECT moved{};
    ListView_GetSubItemRect(f.list, 2, 1, LVIR_BOUNDS, &moved);
    EXPECT_EQ(moved.left, 45 - 30);
}

TEST(ListViewViews, WindowScrollBarsFollowTheRowsAndMoveTheList) {
    ListFixture f(LVS_REPORT, 40, 300, 200);
    LVCOLUMNA c{};
    c.mask = LVCF_WIDTH;
    c.cx = 400;  // wider than the control
    ListView_InsertColumn(f.list, 0, &c);
    WinPumpMessages();
    int perPage = static_cast<int>(SendMessage(f.list, LVM_GETCOUNTPERPAGE, 0, 0));
    SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(f.list, SB_VERT, &v));
    EXPECT_EQ(v.nMin, 0);
    // Both ends of a scroll range count, so 40 rows end at 39, and the column's 400 pixels end at
    // 399.
    EXPECT_EQ(v.nMax, 39);
    EXPECT_EQ(static_cast<int>(v.nPage), perPage);
    EXPECT_EQ(v.nPos, 0);
    EXPECT_TRUE(GetWindowLong(f.list, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO hz{};
    hz.cbSize = sizeof(hz);
    hz.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(f.list, SB_HORZ, &hz));
    EXPECT_EQ(hz.nMax, 399);
    RECT client{};
    GetClientRect(f.list, &client);
    EXPECT_EQ(static_cast<int>(hz.nPage), client.right);
    // A click on the down arrow moves one row.
    RECT wr{};
    GetWindowRect(f.list, &wr);
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // Mouse input is in screen coordinates, hence the window rectangle. The vertical bar ends
    // above the horizontal one, so that height comes off first, then half an arrow to reach the
    // arrow's middle. With all sizes 16, the point is right - 9, bottom - 25.
    int x = wr.right - arrow / 2 - 1, y = wr.bottom - GetSystemMetrics(SM_CYHSCROLL) - arrow / 2 - 1;
    WinInjectMouse(x, y, 1, true);
    WinInjectMouse(x, y, 1, false);
    WinPumpMessages();
    EXPECT_EQ(SendMessage(f.list, LVM_GETTOPINDEX, 0, 0), 1);
    ASSERT_TRUE(GetScrollInfo(f.list, SB_VERT, &v));
    EXPECT_EQ(v.nPos, 1);
    // Emptied, the bars go away.
    ListView_DeleteAllItems(f.list);
    // Deleting the rows alone would leave a 400 pixel column in a 300 pixel list, and with it the
    // horizontal bar.
    ListView_SetColumnWidth(f.list, 0, 100);
    WinPumpMessages();
    EXPECT_FALSE(GetWindowLong(f.list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLong(f.list, GWL_STYLE) & WS_HSCROLL);
}

TEST(ListViewViews, ArrowKeysFollowTheIconGrid) {
    ListFixture f(LVS_ICON | LVS_AUTOARRANGE, 9, 300, 250);
    DWORD spacing = static_cast<DWORD>(SendMessage(f.list, LVM_GETITEMSPACING, FALSE, 0));
    int perRow = 300 / LOWORD(spacing);
    ASSERT_GE(perRow, 2);
    EXPECT_EQ(ListView_GetNextItem(f.list, 0, LVNI_TORIGHT), 1);
    EXPECT_EQ(ListView_GetNextItem(f.list, 1, LVNI_BELOW), 1 + perRow);
    EXPECT_EQ(ListView_GetNextItem(f.list, 1 + perRow, LVNI_ABOVE), 1);
    EXPECT_EQ(ListView_GetNextItem(f.list, 0, LVNI_TOLEFT), -1);
    SetFocus(f.list);
    // The keys start from the focused item. Right goes from 0 to 1 and Down on to 1 + perRow; the
    // selection moves along, so one item is left selected.
    ListView_SetItemState(f.list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_EQ(SelectedItems(f.list), (std::vector<int>{1 + perRow}));
    // Small icons go in rows too, one cell as wide as the widest label.
    SetWindowLong(f.list, GWL_STYLE, (GetWindowLong(f.list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_SMALLICON);
    POINT p0{}, p1{};
    ListView_GetItemPosition(f.list, 0, &p0);
    ListView_GetItemPosition(f.list, 1, &p1);
    EXPECT_EQ(p0.y, p1.y);
    EXPECT_GT(p1.x, p0.x);
    EXPECT_EQ(ListView_GetNextItem(f.list, 0, LVNI_TORIGHT), 1);
}

TEST(ListViewViews, FillingWithRedrawOffShowsEverythingOnceRedrawReturns) {
    ListFixture f(LVS_REPORT, 0, 300, 200);
    LVCOLUMNA c{};
    c.mask = LVCF_WIDTH;
    c.cx = 150;
    ListView_InsertColumn(f.list, 0, &c);
    SendMessage(f.list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 100; ++i) AddItem(f.list, ("line " + std::to_string(i)).c_str());
    WinPumpMessages();
    SendMessage(f.list, WM_SETREDRAW, TRUE, 0);
    WinPumpMessages();
    // The default handling of WM_SETREDRAW works through the window's visible style, so the list
    // has to count as visible again.
    EXPECT_TRUE(IsWindowVisible(f.list));
    SCROLLINFO v{};
    v.cbSize = sizeof(v);
    v.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(f.list, SB_VERT, &v));
    EXPECT_EQ(v.nMax, 99);
    Shot shot(f.list);
    RECT label = ItemRectOf(f.list, 3, LVIR_LABEL);
    // Row 3 is on the first page, and dark pixels in its label mean that the text was painted, not
    // just counted.
    EXPECT_GT(shot.CountDark(label), 10);
}
