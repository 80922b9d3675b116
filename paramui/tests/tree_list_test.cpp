// The tree list: selection that follows collapsing, sorting by a header
// click, cells replaced and edited in place, notifications of deleted items
// and of in-place editing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ParamUiTest.h"
#include "paramui/TreeListCtrl.h"
#include "win/commctrl.h"

namespace {

using namespace paramui;

// The list's parent: records the notification codes it hears.
class Parent : public CWnd {
public:
    std::vector<int> codes;
    std::vector<TreeListItem*> items;
    int Count(UINT code) const {
        int n = 0;
        for (int c : codes) n += static_cast<UINT>(c) == code;
        return n;
    }

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* nm = reinterpret_cast<NMTREELIST*>(lParam);
        codes.push_back(static_cast<int>(nm->hdr.code));
        items.push_back(nm->item);
        *result = 0;
        return TRUE;
    }
};

int ByName(const void* a, const void* b) {
    return (*static_cast<TreeListItem* const*>(a))->text.compare((*static_cast<TreeListItem* const*>(b))->text);
}

class TreeList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300},
                        CWnd::FromHandle(host.MainWindow()), 0);
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &parent, 77));
        list.SetColumnCount(2);
        list.SetColumn(0, "Node", 120);
        list.SetColumn(1, "Active", 60);
    }
    // A key pressed in the list, with Shift held or not.
    void Press(UINT key, bool shift) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        list.SendMessage(WM_KEYDOWN, key, 0);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    }
    puitest::Host host;
    Parent parent;
    TreeListCtrl list;
};

TEST_F(TreeList, CollapsingDeselectsHiddenItemsAndTellsTheParent) {
    TreeListItem* a = list.InsertItem("a");
    TreeListItem* child = list.InsertItem("a1", a);
    list.InsertItem("b");
    list.Expand(a, TLE_EXPAND | TLE_REDRAW);
    list.Select(child, TLS_SELECT, TRUE);
    ASSERT_EQ(list.GetSelection().size(), 1u);
    parent.codes.clear();
    list.Expand(a, TLE_COLLAPSE | TLE_REDRAW);
    EXPECT_TRUE(list.GetSelection().empty());
    EXPECT_EQ(parent.Count(TLN_SELCHANGED), 1);
    EXPECT_EQ(list.GetVisibleItems().size(), 2u);
}

// The arrows walk the tree: Right opens an item, then goes to its first
// child; Left goes back to the parent, then closes it; Shift extends the
// selection and, stepping back onto its second item, gives up the first.
TEST_F(TreeList, ArrowKeysWalkTheTreeAndShiftExtends) {
    TreeListItem* a = list.InsertItem("a");
    TreeListItem* a1 = list.InsertItem("a1", a);
    TreeListItem* a2 = list.InsertItem("a2", a);
    list.InsertItem("b");
    list.Select(a, TLS_SELECT | TLS_REDRAW, FALSE);
    using Selection = std::vector<TreeListItem*>;
    Press(VK_RIGHT, false);
    EXPECT_TRUE(a->flags & TLI_EXPANDED);
    EXPECT_EQ(list.GetSelection(), Selection{a});
    Press(VK_RIGHT, false);
    EXPECT_EQ(list.GetSelection(), Selection{a1});
    Press(VK_LEFT, false);
    EXPECT_EQ(list.GetSelection(), Selection{a});
    EXPECT_TRUE(a->flags & TLI_EXPANDED);
    Press(VK_LEFT, false);
    EXPECT_FALSE(a->flags & TLI_EXPANDED);
    EXPECT_EQ(list.GetSelection(), Selection{a});
    list.Expand(a, TLE_EXPAND | TLE_REDRAW);
    Press(VK_DOWN, true);
    Press(VK_DOWN, true);
    EXPECT_EQ(list.GetSelection(), (Selection{a, a1, a2}));
    Press(VK_UP, true);
    EXPECT_EQ(list.GetSelection(), (Selection{a1, a2}));
}

// Home and End select the first and the last visible item alone; with
// Shift they select every item from the first selected one to there.
TEST_F(TreeList, HomeAndEndSelectTheEndsAndShiftTakesTheRange) {
    TreeListItem* a = list.InsertItem("a");
    TreeListItem* b = list.InsertItem("b");
    TreeListItem* c = list.InsertItem("c");
    TreeListItem* d = list.InsertItem("d");
    using Selection = std::vector<TreeListItem*>;
    list.Select(b, TLS_SELECT, FALSE);
    Press(VK_END, false);
    EXPECT_EQ(list.GetSelection(), Selection{d});
    Press(VK_HOME, false);
    EXPECT_EQ(list.GetSelection(), Selection{a});
    list.Select(b, TLS_SELECT, FALSE);
    parent.codes.clear();
    Press(VK_END, true);
    EXPECT_EQ(list.GetSelection(), (Selection{b, c, d}));
    EXPECT_EQ(parent.Count(TLN_SELCHANGED), 1);
    list.Select(c, TLS_SELECT, FALSE);
    Press(VK_HOME, true);
    EXPECT_EQ(list.GetSelection(), (Selection{c, b, a}));
}

TEST_F(TreeList, HeaderClickSortsOnlyColumnsWithAFunction) {
    for (const char* name : {"c", "a", "b"}) list.InsertItem(name);
    auto order = [&] {
        std::string s;
        for (TreeListItem* i : list.GetRoot()->children) s += i->text;
        return s;
    };
    HWND header = ::GetWindow(list.m_hWnd, GW_CHILD);
    ASSERT_NE(header, nullptr);
    RECT first{}, second{};
    ::SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    ::SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    puitest::Click(header, (second.left + second.right) / 2, 5);
    EXPECT_EQ(order(), "cab");
    list.SetSortFunction(0, ByName);
    puitest::Click(header, (first.left + first.right) / 2, 5);
    EXPECT_EQ(order(), "abc");
}

TEST_F(TreeList, DeletedItemsWithDataAreReportedFirst) {
    int token = 0;
    TreeListItem* plain = list.InsertItem("plain");
    TreeListItem* owned = list.InsertItem("owned");
    owned->data = &token;
    parent.codes.clear();
    list.DeleteItem(plain);
    EXPECT_EQ(parent.Count(TLN_DELETEITEM), 0);
    list.DeleteItem(owned);
    ASSERT_EQ(parent.Count(TLN_DELETEITEM), 1);
    EXPECT_EQ(parent.items.back(), owned);  // reported while it still existed
    EXPECT_TRUE(list.GetRoot()->children.empty());
}

TEST_F(TreeList, CellsAndInPlaceEditing) {
    TreeListItem* item = list.InsertItem("node");
    item->flags |= TLI_EDITABLE;
    auto* cell = new TreeListCell;
    cell->flags = TLC_IMAGE | TLC_SHOWCLEAR;
    cell->image = 1;
    cell->imageWhenClear = 2;
    list.SetCell(item, 0, cell);
    EXPECT_EQ(list.GetCell(item, 0), cell);
    EXPECT_EQ(list.GetCell(item, 5), nullptr);
    auto* text = new TreeListCell;
    text->text = "1.00";
    EXPECT_EQ(list.EditCell(item, 0), nullptr);  // not a text cell
    list.SetCell(item, 0, text);                 // the image cell is freed
    EXPECT_EQ(list.EditCell(item, 0), nullptr);  // not editable
    text->flags |= TLC_EDITABLE;
    CEdit* editor = list.EditCell(item, 0);
    ASSERT_NE(editor, nullptr);
    char shown[32] = {};
    ::GetWindowText(editor->m_hWnd, shown, sizeof shown);
    EXPECT_STREQ(shown, "1.00");
    puitest::Repaint(list.m_hWnd);
    EXPECT_TRUE(puitest::Looks(list.m_hWnd, "tree-list-cell-edited"));
    parent.codes.clear();
    ::SendMessage(editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    puitest::Pump();
    EXPECT_EQ(parent.Count(TLN_ENDEDIT), 0);
    ASSERT_NE(list.EditLabel(item), nullptr);
    ::SetFocus(list.m_hWnd);
    puitest::Pump();
    EXPECT_EQ(parent.Count(TLN_ENDEDIT), 1);
}

// SelectById adds the later items showing the same object, the given item
// and the earlier ones excluded, and tells nobody.
TEST_F(TreeList, SelectByIdAddsOnlyTheItemsAfterTheGivenOne) {
    TreeListItem* before = list.InsertItem("before");
    TreeListItem* from = list.InsertItem("from");
    TreeListItem* inside = list.InsertItem("inside", from);
    TreeListItem* other = list.InsertItem("other");
    TreeListItem* after = list.InsertItem("after");
    for (TreeListItem* i : {before, from, inside, after}) i->id = 42;
    other->id = 7;
    parent.codes.clear();
    list.SelectById(42, from);
    EXPECT_EQ(list.GetSelection(), (std::vector<TreeListItem*>{inside, after}));
    EXPECT_TRUE(parent.codes.empty());
}

// What lies under a point of a row: the indent, the expand image (only for
// an item with children), the image area, the label (as wide as its text),
// right of it, then a cell column, inside the cell when the item has one.
TEST_F(TreeList, HitTestNamesThePartUnderThePoint) {
    TreeListItem* a = list.InsertItem("Wide");
    TreeListItem* a1 = list.InsertItem("x", a);
    TreeListItem* b = list.InsertItem("b");
    list.SetCell(a, 0, new TreeListCell);
    list.Expand(a, TLE_EXPAND | TLE_REDRAW);
    ASSERT_EQ(list.GetColumnWidth(0), 120);
    const int labelEnd = a->labelRect.right;  // the label's left plus its text's width
    ASSERT_GT(labelEnd, 18);
    const int rowA = 15 + a->top + 5, rowA1 = 15 + a1->top + 5, rowB = 15 + b->top + 5;
    struct Case {
        int x, y;
        TreeListItem* item;
        int column, part;
    } cases[] = {
        {50, 5, nullptr, -1, TLHT_NOWHERE},  // the header
        {2, rowA, a, -1, TLHT_INDENT},
        {4, rowA, a, -1, TLHT_EXPAND},
        {13, rowA, a, -1, TLHT_EXPAND},
        {4, rowB, b, -1, TLHT_INDENT},  // no children, no expand image
        {14, rowA, a, -1, TLHT_IMAGE},
        {17, rowA, a, -1, TLHT_IMAGE},
        {15, rowA1, a1, -1, TLHT_INDENT},  // one level deeper
        {18, rowA, a, -1, TLHT_LABEL},
        {labelEnd - 1, rowA, a, -1, TLHT_LABEL},
        {labelEnd, rowA, a, -1, TLHT_RIGHT},
        {119, rowA, a, -1, TLHT_RIGHT},
        {120, rowA, a, 0, TLHT_CELLCOLUMN | TLHT_INCELL},
        {150, rowB, b, 0, TLHT_CELLCOLUMN},
        {50, 15 + b->top + 20 + 5, nullptr, -1, TLHT_NOWHERE},  // below the rows
    };
    for (const Case& c : cases) {
        int column = 99, part = 0;
        EXPECT_EQ(list.HitTest(c.x, c.y, &column, &part), c.item) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(part, c.part) << c.x << "," << c.y;
    }
}

// The wheel scrolls one row of 20 pixels per notch.
TEST_F(TreeList, WheelScrollsARowPerNotch) {
    for (int i = 0; i < 40; ++i) list.InsertItem("row");
    list.Expand(list.GetRoot(), TLE_EXPAND | TLE_REDRAW);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(10, 10));
    EXPECT_EQ(list.GetScrollOffset(), 40);
}

// The header on its grey, a black line at each column's right border and
// along its top and bottom; rows grey, the selected one darker with white
// text, the others black text, the area below the last row lighter; with
// separators a white line under each row and a black one under the last.
TEST_F(TreeList, HeaderAndRowsArePaintedInTheirColours) {
    TreeListItem* a = list.InsertItem("WWWW");
    TreeListItem* b = list.InsertItem("WWWW");
    list.Select(b, TLS_SELECT, FALSE);
    list.SetOptions(TLO_SEPARATORS);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF; };
    auto has = [&](RECT r, std::uint32_t colour) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (at(x, y) == colour) return true;
        return false;
    };

    HWND header = ::GetWindow(list.m_hWnd, GW_CHILD);
    ASSERT_NE(header, nullptr);
    ::RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(WinReadWindowPixels(header, &px, &w, &h));
    ASSERT_EQ(h, 15);
    EXPECT_EQ(at(10, 7), 0xB0B0B0u);
    EXPECT_EQ(at(119, 7), 0x000000u);  // the first column's right border
    EXPECT_EQ(at(179, 7), 0x000000u);  // the second's
    EXPECT_EQ(at(118, 7), 0xB0B0B0u);
    EXPECT_EQ(at(10, 0), 0x000000u);
    EXPECT_EQ(at(10, 14), 0x000000u);
    EXPECT_TRUE(has(RECT{40, 1, 80, 14}, 0x000000u));  // "Node", centred
    EXPECT_FALSE(has(RECT{1, 1, 30, 14}, 0x000000u));

    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(WinReadWindowPixels(list.m_hWnd, &px, &w, &h));
    const int row0 = 15 + a->top, row1 = 15 + b->top;
    EXPECT_EQ(at(2, row0 + 2), 0xC8C8C8u);
    EXPECT_EQ(at(2, row1 + 2), 0x808080u);
    EXPECT_EQ(at(2, row1 + 30), 0xB0B0B0u);  // below the last row
    EXPECT_EQ(at(2, row0 + 19), 0xFFFFFFu);  // a separator
    EXPECT_EQ(at(2, row1 + 19), 0x000000u);  // under the last row
    const int label = 4 + 2 * 2 + 10;
    EXPECT_TRUE(has(RECT{label, row0 + 1, label + 40, row0 + 18}, 0x000000u));
    EXPECT_TRUE(has(RECT{label, row1 + 1, label + 40, row1 + 18}, 0xFFFFFFu));
    EXPECT_FALSE(has(RECT{0, row0 + 1, label, row0 + 18}, 0x000000u));  // nothing left of the label
    EXPECT_TRUE(puitest::Looks(list.m_hWnd, "tree-list-second-selected"));
}

// A row chosen by a key is scrolled into view.
TEST_F(TreeList, TheRowAKeyChoosesIsScrolledIntoView) {
    std::vector<TreeListItem*> items;
    for (int i = 0; i < 40; ++i) items.push_back(list.InsertItem(("row " + std::to_string(i)).c_str()));
    list.Select(items[38], TLS_SELECT, FALSE);
    Press(VK_DOWN, false);
    ASSERT_EQ(list.GetSelection(), std::vector<TreeListItem*>{items[39]});
    puitest::Repaint(list.m_hWnd);
    EXPECT_TRUE(puitest::Looks(list.m_hWnd, "tree-list-last-row-chosen"));
}

// A parent shows expand image 1 while collapsed and image 2 once expanded,
// left of its label; a row without children shows none.
TEST_F(TreeList, AParentShowsTheExpandImageOfItsState) {
    CImageList images;
    ASSERT_TRUE(images.Create(10, 10, ILC_COLOR32, 3, 0));
    const std::uint32_t colours[] = {0x202020u, 0x00FF00u, 0xFF00FFu};  // green and magenta read alike either way
    for (std::uint32_t colour : colours) {
        std::vector<std::uint32_t> bits(100, 0xFF000000u | colour);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(10, 10, 1, 32, bits.data()));
        ASSERT_GE(images.Add(&bitmap, CLR_NONE), 0);
    }
    list.SetImageList(&images);
    TreeListItem* parent = list.InsertItem("P");
    list.InsertItem("C", parent);
    TreeListItem* lone = list.InsertItem("L");
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    auto has = [&](const TreeListItem* item, std::uint32_t colour) {
        const int top = 15 + item->top;
        for (int y = top; y < top + item->height; ++y)
            for (int x = 0; x < 40; ++x)
                if ((px[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF) == colour) return true;
        return false;
    };
    auto paint = [&] {
        list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return WinReadWindowPixels(list.m_hWnd, &px, &w, &h);
    };
    ASSERT_TRUE(paint());
    EXPECT_TRUE(puitest::Looks(list.m_hWnd, "tree-list-parent-collapsed"));
    EXPECT_TRUE(has(parent, 0x00FF00u));
    EXPECT_FALSE(has(parent, 0xFF00FFu));
    EXPECT_FALSE(has(lone, 0x00FF00u) || has(lone, 0xFF00FFu));
    list.Expand(parent, 2 | 1);
    ASSERT_TRUE(paint());
    EXPECT_TRUE(puitest::Looks(list.m_hWnd, "tree-list-parent-expanded"));
    EXPECT_TRUE(has(parent, 0xFF00FFu));
    EXPECT_FALSE(has(parent, 0x00FF00u));
    list.SetImageList(nullptr);
}

}  // namespace
