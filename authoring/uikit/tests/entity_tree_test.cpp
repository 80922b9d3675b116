// The entity tree control: its item model and display list, drawing and hit
// tests, selection by mouse and keys, notifications, the drag image and the
// object query, over real engine objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit_entity_fixture.h"

using uiktest::EntityControlTest;

namespace {

class EntityTreeTest : public EntityControlTest {
protected:
    void SetUp() override {
        EntityControlTest::SetUp();
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 310, 310}, &owner, 43));
        tree.SetFont(&font, FALSE);
    }
    void TearDown() override {
        tree.DestroyWindow();
        EntityControlTest::TearDown();
    }
    std::vector<CUIKTreeItem*> Shown() {
        tree.CollectShownItems(nullptr);
        return tree.GetDisplayList();
    }
    int Count(int code) const { return static_cast<int>(std::count(owner.codes.begin(), owner.codes.end(), code)); }
    POINT OnLabel(CUIKTreeItem* item) {
        tree.RedrawItems(0, nullptr, TRUE);
        return POINT{item->labelRect.left + 2, item->top - tree.GetScrollPosition(SB_VERT) + item->height / 2};
    }
    CUIKEntityTreeCtrl tree;
};

}  // namespace

TEST_F(EntityTreeTest, AnItemThatNeedsChildrenShowsOnlyWithThem) {
    CUIKTreeItem* folder = tree.InsertItem("Folder", 0, nullptr);
    CUIKTreeItem* other = tree.InsertItem("Other", 0, nullptr);
    EXPECT_EQ(folder->depth, 0);
    folder->flags |= UIK_TREE_NEEDSCHILDREN | UIK_TREE_EXPANDED;
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{other}));
    EXPECT_EQ(other->top, 15);
    CUIKTreeItem* child = tree.InsertItem("Child", 0, folder);
    EXPECT_EQ(child->depth, 1);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{folder, child, other}));
    tree.SelectItem(folder, 0x11, FALSE);
    // Unlinking its last child hides it and takes it out of the selection.
    tree.UnlinkItem(folder, child);
    EXPECT_EQ(tree.GetSelectedCount(), 0);
    EXPECT_FALSE(folder->flags & UIK_TREE_SELECTED);
    EXPECT_FALSE(folder->flags & UIK_TREE_EXPANDED);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{other}));
    tree.DestroyItem(child);
}

TEST_F(EntityTreeTest, CollapsingDropsSelectedDescendantsWithOneNotification) {
    CUIKTreeItem* a = tree.InsertItem("A", 0, nullptr);
    CUIKTreeItem* b = tree.InsertItem("B", 0, a);
    CUIKTreeItem* c = tree.InsertItem("C", 0, a);
    CUIKTreeItem* d = tree.InsertItem("D", 0, nullptr);
    tree.Expand(a, 2);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{a, b, c, d}));
    for (CUIKTreeItem* i : {b, c, d}) tree.SelectItem(i, 9, FALSE);
    owner.codes.clear();
    tree.Expand(a, 4);
    EXPECT_EQ(Count(-402), 1);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{d}));
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{a, d}));
    // While the selection is locked it is left alone.
    tree.Expand(a, 2);
    tree.SelectItem(b, 9, FALSE);
    tree.SetSelectionLocked(1);
    tree.SelectItem(c, 9, FALSE);
    EXPECT_FALSE(tree.IsItemSelected(c));
    owner.codes.clear();
    tree.Expand(a, 4);
    EXPECT_EQ(Count(-402), 0);
    EXPECT_TRUE(tree.IsItemSelected(b));
    // Expanding a childless item changes nothing, not even its flag.
    tree.Expand(d, 2);
    EXPECT_FALSE(d->flags & UIK_TREE_EXPANDED);
}

TEST_F(EntityTreeTest, ExpandBranchCollapsesOneLevelAndExpandsAShownBranch) {
    CUIKTreeItem* a = tree.InsertItem("A", 0, nullptr);
    CUIKTreeItem* b = tree.InsertItem("B", 0, a);
    CUIKTreeItem* c = tree.InsertItem("C", 0, b);
    CUIKTreeItem* d = tree.InsertItem("D", 0, c);
    tree.InsertItem("E", 0, d);
    tree.ExpandBranch(a, 2);
    for (CUIKTreeItem* i : {a, b, c, d}) EXPECT_TRUE(i->flags & UIK_TREE_EXPANDED) << CString(i->text);
    EXPECT_EQ(tree.GetShownItemCount(), 0);
    EXPECT_EQ(static_cast<int>(Shown().size()), 5);
    tree.ExpandBranch(a, 4);
    EXPECT_FALSE(a->flags & UIK_TREE_EXPANDED);
    EXPECT_FALSE(b->flags & UIK_TREE_EXPANDED);
    EXPECT_TRUE(c->flags & UIK_TREE_EXPANDED);
    EXPECT_TRUE(d->flags & UIK_TREE_EXPANDED);
    tree.Expand(a, 2);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{a, b}));
    // A branch that is not shown is not expanded.
    tree.ExpandBranch(c, 2);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{a, b}));
}

TEST_F(EntityTreeTest, DestroyingTellsTheOwnerOnlyOfItemsWithData) {
    CUIKTreeItem* a = tree.InsertItem("A", 0, nullptr);
    CUIKTreeItem* b = tree.InsertItem("B", 0, a);
    tree.InsertItem("C", 0, a);
    tree.SetItemData(b, 5);
    owner.codes.clear();
    owner.ids.clear();
    tree.DeleteItem(a, TRUE);
    ASSERT_EQ(Count(-409), 1);
    auto at = std::find(owner.codes.begin(), owner.codes.end(), -409) - owner.codes.begin();
    EXPECT_EQ(owner.ids[static_cast<size_t>(at)], reinterpret_cast<UINT_PTR>(b));
    EXPECT_EQ(tree.GetRootItem()->childCount, 0);
    EXPECT_EQ(tree.SetItemData(nullptr, 1), 0);
    EXPECT_EQ(tree.GetItemImage(nullptr), -1);
}

TEST_F(EntityTreeTest, FindingObjectsNeverReturnsTheStartAndDeletionFollowsTheEngine) {
    QzObject* cube = CreateQz3dEntity("Cube");
    CUIKTreeItem* first = tree.InsertObjectItem(cube->GetID(), nullptr);
    CUIKTreeItem* group = tree.InsertItem("Group", 0, nullptr);
    CUIKTreeItem* second = tree.InsertObjectItem(cube->GetID(), group);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags & 0x340u, 0x340u);
    EXPECT_EQ(tree.InsertObjectItem(0xFFFFFF, nullptr), nullptr);
    EXPECT_EQ(tree.FindObjectItem(cube->GetID(), first), first);
    EXPECT_EQ(tree.FindNextObjectItem(cube->GetID(), first, 1, nullptr), second);
    EXPECT_EQ(tree.FindNextObjectItem(cube->GetID(), second, 1, nullptr), nullptr);
    tree.SelectObjectItems(cube->GetID(), nullptr);
    EXPECT_EQ(tree.GetSelectedCount(), 2);
    QzDestroyObject(cube->GetID());
    tree.DeleteItemsOfDeletedObjects(nullptr);
    EXPECT_EQ(tree.GetSelectedCount(), 0);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{group}));
}

TEST_F(EntityTreeTest, ACellOnALaterColumnGrowsTheArrayAndOwnerDrawnCellsCarryTheItem) {
    tree.SetColumnCount(2);
    tree.SetColumn(0, "Name", 0, 120);
    tree.SetColumn(1, "A", 0, 60);
    CUIKTreeItem* item = tree.InsertItem("Item", -1, nullptr);
    auto* a = new CUIKListCell;
    a->SetText("a");
    EXPECT_EQ(tree.SetCell(item, 0, a), 0);
    EXPECT_EQ(tree.GetCellCount(item), 2);
    tree.SetColumnCount(4);
    tree.SetColumn(3, "C", 0, 60);
    auto* c = new CUIKListCell;
    c->flags = UIK_TREECELL_OWNERDRAW;
    EXPECT_EQ(tree.SetCell(item, 2, c), 2);
    EXPECT_GE(tree.GetCellCount(item), 3);
    EXPECT_EQ(tree.GetCell(item, 0), a);
    EXPECT_EQ(tree.GetCell(item, 2), c);
    owner.draws.clear();
    Paint(tree);
    ASSERT_EQ(owner.draws.size(), 1u);
    EXPECT_EQ(owner.draws[0].CtlType, 0u);
    EXPECT_EQ(owner.draws[0].itemID, 0u);
    EXPECT_EQ(owner.draws[0].itemAction, 2u);
    EXPECT_EQ(owner.draws[0].itemData, reinterpret_cast<ULONG_PTR>(item));
    // Shrinking keeps exactly that many header items.
    tree.SetColumnCount(2);
    EXPECT_EQ(tree.GetHeader()->GetItemCount(), 2);
    tree.SetColumnCount(0);
    EXPECT_EQ(tree.GetColumnCount(), 2);
}

TEST_F(EntityTreeTest, RowsDrawInTheirColoursAndHitTestsSkipTheTopPixelRow) {
    tree.SetStyle(2);
    CUIKTreeItem* a = tree.InsertItem("Alpha", -1, nullptr);
    CUIKTreeItem* b = tree.InsertItem("Beta", -1, nullptr);
    tree.SelectItem(a, 0x11, FALSE);
    Paint(tree);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, a->top + 5), 0x808080u);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + 5), 0xB0B0B0u);
    // Style 2: a white line under a row that has a follower, black under the last.
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, a->top + a->height - 1), 0xFFFFFFu);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + b->height - 1), 0x000000u);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + b->height + 5), 0xB0B0B0u);
    WinSaveWindowImage(top.m_hWnd, (std::string(ZELK_FRAMES_DIR) + "/entity_tree.png").c_str());
    int column = 0;
    std::uint32_t flags = 0;
    EXPECT_EQ(tree.HitTest(50, b->top, &column, &flags), nullptr);
    EXPECT_EQ(flags, 1u);
    POINT p = OnLabel(b);
    EXPECT_EQ(tree.HitTest(p.x, p.y, &column, &flags), b);
    EXPECT_EQ(flags, 16u);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(tree.HitTest(280, p.y, &column, &flags), b);
    EXPECT_EQ(flags, 32u);
}

TEST_F(EntityTreeTest, ClicksSelectAndCtrlClickTakesASelectedItemOut) {
    std::vector<CUIKTreeItem*> items;
    for (const char* n : {"One", "Two", "Three", "Four"}) {
        CUIKTreeItem* i = tree.InsertItem(n, -1, nullptr);
        i->flags |= UIK_TREE_MARKED;
        items.push_back(i);
    }
    Paint(tree);
    // Shift-click with nothing selected selects nothing.
    POINT p = OnLabel(items[2]);
    WinInjectKey(VK_SHIFT, true);
    Press(tree.m_hWnd, p.x, p.y);
    WinInjectKey(VK_SHIFT, false);
    WinPumpMessages();
    EXPECT_EQ(tree.GetSelectedCount(), 0);
    owner.codes.clear();
    Press(tree.m_hWnd, p.x, p.y);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[2]}));
    EXPECT_EQ(owner.codes, (std::vector<int>{-402, -2}));
    // Ctrl adds, and Ctrl on a selected item (no drag) takes it out.
    WinInjectKey(VK_CONTROL, true);
    Press(tree.m_hWnd, OnLabel(items[0]).x, OnLabel(items[0]).y);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[2], items[0]}));
    Press(tree.m_hWnd, p.x, p.y);
    WinInjectKey(VK_CONTROL, false);
    WinPumpMessages();
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[0]}));
    // Shift+Down twice, then Shift+Up takes the last one back.
    WinInjectKey(VK_SHIFT, true);
    WinPumpMessages();
    tree.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    tree.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[0], items[1], items[2]}));
    tree.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[0], items[1]}));
    WinInjectKey(VK_SHIFT, false);
    WinPumpMessages();
    // The owner hears of a key when it is released.
    owner.codes.clear();
    tree.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Count(-15), 0);
    tree.SendMessage(WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(Count(-15), 1);
}

TEST_F(EntityTreeTest, TheMultipleDragImageReadsMultiSelection) {
    CImageList icons;
    ASSERT_TRUE(icons.Create(16, 16, ILC_COLOR32, 2, 1));
    tree.SetItemImageList(&icons);
    CImageList* image = tree.CreateDragImage(nullptr);
    ASSERT_NE(image, nullptr);
    int w = 0, h = 0;
    ::ImageList_GetIconSize(image->GetSafeHandle(), &w, &h);
    EXPECT_EQ(w, 16 + 2 + 150);
    EXPECT_EQ(h, 16);
    // The image against the text drawn the same way.
    HDC screen = ::GetDC(tree.m_hWnd);
    HDC a = ::CreateCompatibleDC(screen), b = ::CreateCompatibleDC(screen);
    HBITMAP ba = ::CreateCompatibleBitmap(screen, w, h), bb = ::CreateCompatibleBitmap(screen, w, h);
    ::SelectObject(a, ba);
    ::SelectObject(b, bb);
    RECT all{0, 0, w, h};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(a, &all, white);
    ::FillRect(b, &all, white);
    ::ImageList_Draw(image->GetSafeHandle(), 0, a, 0, 0, ILD_NORMAL);
    ::SelectObject(b, theUIFontHandles[0]);
    ::SetTextColor(b, 0);
    ::SetBkColor(b, RGB(255, 255, 255));
    SIZE s;
    ::GetTextExtentPoint32(b, "MultiSelection", 14, &s);
    ::TextOut(b, 18, (h - s.cy) / 2, "MultiSelection", 14);
    int ink = 0, same = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inkA = GetRValue(::GetPixel(a, x, y)) < 0x40, inkB = GetRValue(::GetPixel(b, x, y)) < 0x40;
            ink += inkB;
            same += inkA == inkB;
        }
    EXPECT_GT(ink, 15);
    EXPECT_EQ(same, w * h);
    ::DeleteDC(a);
    ::DeleteDC(b);
    ::DeleteObject(ba);
    ::DeleteObject(bb);
    ::DeleteObject(white);
    ::ReleaseDC(tree.m_hWnd, screen);
    delete image;
    tree.SetItemImageList(nullptr);
}

TEST_F(EntityTreeTest, TheObjectQueryAnswersByClassAndForgetsDestroyedObjects) {
    QzObject* lamp = CreateQzLight("Lamp");
    QzObject* cube = CreateQz3dEntity("Cube");
    CUIKTreeItem* lampItem = tree.InsertObjectItem(lamp->GetID(), nullptr);
    CUIKTreeItem* cubeItem = tree.InsertObjectItem(cube->GetID(), nullptr);
    Paint(tree);
    struct Case {
        CUIKTreeItem* item;
        LPARAM cls;
        LRESULT answer;
    };
    const Case cases[] = {{lampItem, QZCID_3DENTITY, static_cast<LRESULT>(lamp->GetID())},
                          {lampItem, QZCID_LIGHT, static_cast<LRESULT>(lamp->GetID())},
                          {lampItem, QZCID_CAMERA, 0},
                          {cubeItem, QZCID_LIGHT, 0}};
    for (const Case& c : cases) {
        POINT p = OnLabel(c.item);
        ::ClientToScreen(tree.m_hWnd, &p);
        ::SetCursorPos(p.x, p.y);
        EXPECT_EQ(tree.SendMessage(CUIKWM_OBJECTATCURSOR, 0, c.cls), c.answer) << c.cls;
    }
    POINT p = OnLabel(cubeItem);
    QzDestroyObject(cube->GetID());
    Paint(tree);
    ::ClientToScreen(tree.m_hWnd, &p);
    ::SetCursorPos(p.x, p.y);
    EXPECT_EQ(tree.SendMessage(CUIKWM_OBJECTATCURSOR, 0, QZCID_3DENTITY), 0);
}

TEST_F(EntityTreeTest, EditingEndsWithTheNotificationWhenTheBoxLosesTheFocus) {
    CUIKTreeItem* item = tree.InsertItem("Name", -1, nullptr);
    item->flags |= UIK_TREE_EDITABLE;
    Paint(tree);
    CUIKLabelEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgCtrlID(), 1234);
    EXPECT_EQ(tree.GetEditedCell(), -1);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("Name"));
    edit->SendMessage(WM_CHAR, 27, 0);
    EXPECT_FALSE(::IsWindow(edit->m_hWnd));
    edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    owner.codes.clear();
    edit->SendMessage(WM_CHAR, 13, 0);
    WinPumpMessages();
    EXPECT_EQ(Count(-411), 1);
    item->flags &= ~UIK_TREE_EDITABLE;
    EXPECT_EQ(tree.EditLabel(item), nullptr);
}

// Column 0 of a row, left to right: the indent of its depth, the button,
// the icon and a gap, the label, and the room right of the label. The fit
// width adds the button, the icon and one gap to the widest label reach.
TEST_F(EntityTreeTest, TheTreeColumnsZonesFollowDepthButtonAndIcon) {
    auto* buttons = new CImageList;
    ASSERT_TRUE(buttons->Create(10, 10, ILC_COLOR24, 3, 1));
    CImageList icons;
    ASSERT_TRUE(icons.Create(16, 16, ILC_COLOR24, 1, 1));
    tree.SetButtonImageList(buttons);
    tree.SetItemImageList(&icons);
    CUIKTreeItem* parent = tree.InsertItem("Parent", -1, nullptr);
    CUIKTreeItem* child = tree.InsertItem("Child", -1, parent);
    tree.Expand(parent, 2);
    Paint(tree);
    ASSERT_TRUE(tree.IsItemShown(child));
    // Depth 1: margin 4 + indent (gap 2 + button 10) = 16.
    struct Zone {
        int x;
        std::uint32_t flags;
    };
    const int y = child->top - tree.GetScrollPosition(SB_VERT) + child->height / 2;
    for (const Zone& z : {Zone{10, 8}, Zone{20, 2}, Zone{35, 4}, Zone{child->labelRect.left + 2, 16}, Zone{280, 32}}) {
        int column = 0;
        std::uint32_t flags = 0;
        EXPECT_EQ(tree.HitTest(z.x, y, &column, &flags), child) << z.x;
        EXPECT_EQ(flags, z.flags) << z.x;
    }
    int widest = 0;
    for (CUIKTreeItem* item : {parent, child})
        widest =
            std::max(widest, static_cast<int>(item->labelRect.right - item->labelRect.left) + 4 + item->depth * 12);
    EXPECT_EQ(tree.GetColumnFitWidth(0), widest + 16 + 10 + 2 + 5);
    tree.SetItemImageList(nullptr);
}

// The first selected item is the earliest still selected, whatever the
// items' order; it moves on when that item leaves the selection.
TEST_F(EntityTreeTest, TheFirstSelectedItemIsTheEarliestStillSelected) {
    CUIKTreeItem* a = tree.InsertItem("A", -1, nullptr);
    CUIKTreeItem* b = tree.InsertItem("B", -1, nullptr);
    CUIKTreeItem* c = tree.InsertItem("C", -1, nullptr);
    EXPECT_EQ(tree.GetFirstSelectedItem(), nullptr);
    tree.SelectItem(b, 1, FALSE);
    tree.SelectItem(a, 1 | 8, FALSE);
    tree.SelectItem(c, 1 | 8, FALSE);
    EXPECT_EQ(tree.GetFirstSelectedItem(), b);
    EXPECT_EQ(tree.GetLastSelectedItem(), c);
    tree.SelectItem(b, 2 | 8, FALSE);
    EXPECT_EQ(tree.GetFirstSelectedItem(), a);
    tree.ClearSelection(FALSE, FALSE);
    EXPECT_EQ(tree.GetFirstSelectedItem(), nullptr);
}

// Right opens a collapsed item, then steps into its first child; Left goes
// back to the parent, then closes it; Home selects the first item alone.
TEST_F(EntityTreeTest, ArrowKeysWalkIntoAndOutOfBranchesAndHomeSelectsTheFirst) {
    CUIKTreeItem* first = tree.InsertItem("First", -1, nullptr);
    CUIKTreeItem* parent = tree.InsertItem("Parent", -1, nullptr);
    CUIKTreeItem* child = tree.InsertItem("Child", -1, parent);
    tree.InsertItem("Other", -1, parent);
    Paint(tree);
    auto key = [&](UINT vk) { tree.SendMessage(WM_KEYDOWN, vk, 0); };
    tree.SelectItem(parent, 0x11, FALSE);
    key(VK_RIGHT);
    EXPECT_TRUE(parent->flags & UIK_TREE_EXPANDED);
    EXPECT_EQ(tree.GetLastSelectedItem(), parent);
    key(VK_RIGHT);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{child}));
    key(VK_LEFT);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{parent}));
    EXPECT_TRUE(parent->flags & UIK_TREE_EXPANDED);
    key(VK_LEFT);
    EXPECT_FALSE(parent->flags & UIK_TREE_EXPANDED);
    tree.SelectItem(first, 0x19, FALSE);
    tree.SelectItem(parent, 0x19, FALSE);
    key(VK_HOME);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{first}));
}

TEST_F(EntityTreeTest, ScrollingMakesAnItemTheFirstOrLastRowAndFitWidthNeedsItems) {
    tree.SetColumnCount(1);
    tree.SetColumn(0, "Name", 0, 77);
    EXPECT_EQ(tree.GetColumnFitWidth(0), 77);
    std::vector<CUIKTreeItem*> items;
    for (int i = 0; i < 40; ++i) items.push_back(tree.InsertItem(("Item " + std::to_string(i)).c_str(), -1, nullptr));
    Paint(tree);
    RECT client;
    tree.GetClientRect(&client);
    tree.EnsureVisible(items[15]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), items[15]->top - 15);
    // Clamped to the content less the page.
    tree.EnsureVisible(items[35]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), tree.GetContentHeight() - client.bottom);
    tree.EnsureVisible(items[20]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), items[20]->top - client.bottom + 20);
    int before = tree.GetScrollPosition(SB_VERT);
    tree.EnsureVisible(items[19]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), before);
    // One wheel notch moves one row.
    tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), before + 20);
    // Collapsed ancestors open to show an item.
    CUIKTreeItem* child = tree.InsertItem("Child", -1, items[39]);
    tree.EnsureVisible(child);
    EXPECT_TRUE(items[39]->flags & UIK_TREE_EXPANDED);
    EXPECT_TRUE(tree.IsItemShown(child));
    EXPECT_GT(tree.GetColumnFitWidth(0), 10);
}
