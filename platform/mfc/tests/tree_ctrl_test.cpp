// CTreeCtrl: its members over the tree view, notifications reaching the
// parent, and custom draw reflected to a derived control that colours its
// items the way the application's coloured trees do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc_test_helpers.h"

using mfctest::R;

namespace {

// Exercises a tree control inside a recording parent, from inserting items to the colours on
// screen. Notifications reach the parent first, which logs them and calls CWnd's handler; that
// call offers them back to the control, where ColouredTree sets the colours during custom draw.
// Item data is either a negative marker or the address of a double, so the array of times has to
// live as long as the items are sorted. The first test is one long sequence whose later steps rely
// on the items and states left by earlier ones.
struct TreeParent : CWnd {
    std::vector<UINT> codes;
    std::vector<NMTREEVIEW> trees;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The number of custom draw notices depends on painting, so they stay out of the log that
        // is compared exactly.
        if (hdr->code != static_cast<UINT>(NM_CUSTOMDRAW)) codes.push_back(hdr->code);
        // The structure is copied because lParam is valid only during the call. This list is
        // shorter than codes: expanding and then selecting adds four codes but two entries here,
        // the expanded item and the new selection.
        if (hdr->code == TVN_ITEMEXPANDED || hdr->code == TVN_SELCHANGED || hdr->code == TVN_DELETEITEM)
            trees.push_back(*reinterpret_cast<NMTREEVIEW*>(lParam));
        return CWnd::OnNotify(wParam, lParam, result);  // reflects to the control
    }
};

// Colours items from custom draw reflected by the parent: selected items in
// one pair of colours, the others in another.
struct ColouredTree : CTreeCtrl {
    COLORREF text = RGB(0, 0, 0), back = RGB(200, 200, 200);
    int itemStages = 0;
    BOOL OnReflectedMessage(UINT reflected, WPARAM, LPARAM lParam, LRESULT* result) override {
        // FALSE says the message was not handled, so the notification goes on to the parent's own
        // processing.
        if (reflected != WM_REFLECT_BASE + WM_NOTIFY) return FALSE;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
        // Notification structures share the NMHDR at their start, so the code can be read before
        // it is known that this is custom draw.
        if (cd->nmcd.hdr.code != static_cast<UINT>(NM_CUSTOMDRAW)) return FALSE;
        // Item stages are sent only if asked for at this stage; without this answer the branch
        // below would not run.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            ++itemStages;
            bool selected = (cd->nmcd.uItemState & CDIS_SELECTED) != 0;
            // Writing the colours into the structure is enough: the default answer lets the tree
            // draw the item with them.
            cd->clrText = selected ? RGB(255, 255, 255) : text;
            cd->clrTextBk = selected ? RGB(0, 0, 0) : back;
            *result = CDRF_DODEFAULT;
        } else {
            *result = CDRF_DODEFAULT;
        }
        return TRUE;
    }
};

// The slowest first, as a profile sorts its entries; negative data names
// entries without a time.
double TimeOf(LPARAM data) { return data < 0 ? 0.0 : *reinterpret_cast<const double*>(data); }
// A positive result puts b first: for 0.5 against 2.0 it returns 1, so 2.0 comes out ahead. The
// times are compared and not subtracted, since a difference such as 0.5 would become 0 as an int.
int CALLBACK SlowestFirst(LPARAM a, LPARAM b, LPARAM) {
    double ta = TimeOf(a), tb = TimeOf(b);
    return tb > ta ? 1 : ta > tb ? -1 : 0;
}

// Turns a point in the child into an index into the top window's pixels. With the tree at (10, 10)
// in a parent 300 wide, (150, 150) becomes (160, 160), entry 160 * 300 + 160 = 48160.
std::uint32_t PixelOf(CWnd& top, CWnd& child, int x, int y) {
    POINT p{x, y};
    ::MapWindowPoints(child.m_hWnd, top.m_hWnd, &p, 1);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    WinReadWindowPixels(top.m_hWnd, &px, &w, &h);
    return px[static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x)] & 0xFFFFFF;
}

}  // namespace

TEST(MfcTreeCtrl, MembersInsertWalkReadAndChangeItems) {
    TreeParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 300), nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                            R(10, 10, 210, 210), &parent, 1095));
    char cls[32] = {};
    GetClassName(tree.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "SysTreeView32");
    double times[] = {0.5, 2.0, 1.0};
    HTREEITEM user = tree.InsertItem("User Profile Times");
    // The negative value keeps TimeOf from reading it as an address; it counts as 0.0 and sorts
    // last.
    tree.SetItemData(user, static_cast<DWORD_PTR>(-9));
    HTREEITEM items[3];
    for (int i = 0; i < 3; ++i) {
        // The mask names just text and data, so the zeros passed for images and states are not
        // applied.
        items[i] = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, ("Behavior " + std::to_string(i)).c_str(), 0, 0, 0, 0,
                                   reinterpret_cast<LPARAM>(&times[i]), TVI_ROOT, TVI_LAST);
    }
    HTREEITEM child = tree.InsertItem("Profile 1", 2, 3, user);
    EXPECT_EQ(tree.GetCount(), 5u);
    EXPECT_EQ(tree.GetRootItem(), user);
    EXPECT_EQ(tree.GetChildItem(user), child);
    EXPECT_EQ(tree.GetParentItem(child), user);
    EXPECT_EQ(tree.GetNextSiblingItem(user), items[0]);
    EXPECT_EQ(tree.GetPrevSiblingItem(items[0]), user);
    EXPECT_TRUE(tree.ItemHasChildren(user));
    EXPECT_FALSE(tree.ItemHasChildren(items[0]));
    EXPECT_EQ(static_cast<LONG_PTR>(tree.GetItemData(user)), -9);
    EXPECT_EQ(tree.GetItemData(items[1]), reinterpret_cast<DWORD_PTR>(&times[1]));
    int image = -1, selected = -1;
    EXPECT_TRUE(tree.GetItemImage(child, image, selected));
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selected, 3);
    EXPECT_TRUE(tree.SetItemImage(child, 4, 5));
    tree.GetItemImage(child, image, selected);
    EXPECT_EQ(image, 4);
    // Long labels come back whole.
    std::string longText(1000, 'x');
    EXPECT_TRUE(tree.SetItemText(child, longText.c_str()));
    EXPECT_EQ(std::string(static_cast<LPCSTR>(tree.GetItemText(child))), longText);
    EXPECT_TRUE(tree.SetItemState(items[2], TVIS_BOLD, TVIS_BOLD));
    EXPECT_EQ(tree.GetItemState(items[2], TVIS_BOLD), TVIS_BOLD);
    EXPECT_TRUE(tree.SetCheck(items[2]));
    EXPECT_TRUE(tree.GetCheck(items[2]));

    // Sorting by a callback over the item data, then walking the rows on show.
    TVSORTCB sort{TVI_ROOT, &SlowestFirst, 0};
    // The times are 2.0 for item 1, 1.0 for item 2, 0.5 for item 0 and 0.0 for the profile item,
    // which gives the order expected below.
    EXPECT_TRUE(tree.SortChildrenCB(&sort));
    std::vector<std::string> shown;
    // The profile item is still collapsed, so its child is not among the rows walked.
    for (HTREEITEM h = tree.GetFirstVisibleItem(); h; h = tree.GetNextVisibleItem(h))
        shown.push_back(static_cast<LPCSTR>(tree.GetItemText(h)));
    EXPECT_EQ(shown, (std::vector<std::string>{"Behavior 1", "Behavior 2", "Behavior 0", "User Profile Times"}));
    EXPECT_EQ(tree.GetLastVisibleItem(), user);

    // Expanding and selecting reach the parent's OnNotify.
    EXPECT_TRUE(tree.Expand(user, TVE_EXPAND));
    EXPECT_TRUE(tree.SelectItem(child));
    EXPECT_EQ(tree.GetSelectedItem(), child);
    // The log was not cleared before, so this also shows that inserting, changing and sorting
    // items added nothing to it.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_SELCHANGING, TVN_SELCHANGED}));
    EXPECT_EQ(parent.trees[0].hdr.idFrom, 1095u);
    EXPECT_EQ(parent.trees[1].itemNew.hItem, child);

    // Hit testing and the item rectangle agree.
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(child, &label, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(label.left + 2, label.top + 2), &flags), child);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    tree.SetIndent(25);
    EXPECT_EQ(tree.GetIndent(), 25u);
    SHORT before = tree.GetItemHeight();
    // The setter returns the height it replaced.
    EXPECT_EQ(tree.SetItemHeight(20), before);
    EXPECT_EQ(tree.GetItemHeight(), 20);

    // Images, and the drag image the caller owns.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);
    CImageList* drag = tree.CreateDragImage(items[0]);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetImageCount(), 1);
    delete drag;

    // Deleting a branch tells each item.
    parent.codes.clear();
    EXPECT_TRUE(tree.DeleteItem(user));  // the selection inside it moves out first
    // The first pair is the selection leaving the branch; the two deletions are the item and its
    // child.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, TVN_DELETEITEM, TVN_DELETEITEM}));
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    // images is declared after tree and is destroyed before it, so the tree drops the list first.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST(MfcTreeCtrl, ReflectedCustomDrawColoursItemsAndSelection) {
    TreeParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 300), nullptr, 0));
    ColouredTree tree;
    // TVS_SHOWSELALWAYS keeps the selection on show, since the test does not give the tree the
    // focus.
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, R(10, 10, 210, 210), &parent, 7));
    // Custom draw colours just the items; the area below them takes the control's own background.
    tree.SetBkColor(RGB(200, 200, 200));
    HTREEITEM first = tree.InsertItem("First");
    HTREEITEM second = tree.InsertItem("Second");
    tree.SelectItem(second);
    WinPumpMessages();
    EXPECT_GE(tree.itemStages, 2);
    CRect a, b;
    tree.GetItemRect(first, &a, TRUE);
    tree.GetItemRect(second, &b, TRUE);
    // One pixel in from the label's corner is meant to hit background and not a letter.
    EXPECT_EQ(PixelOf(parent, tree, a.left + 1, a.top + 1), 0xC8C8C8u);  // the item's back colour
    EXPECT_EQ(PixelOf(parent, tree, b.left + 1, b.top + 1), 0x000000u);  // the selection's
    EXPECT_EQ(PixelOf(parent, tree, 150, 150), 0xC8C8C8u);               // the empty area
}
