// The entity tree control: its item model and display list, drawing and hit
// tests, selection by mouse and keys, notifications, the drag image and the
// object query, over real engine objects.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKMessages.h"
#include "sys/blockpool.h"
#include "uikit_entity_fixture.h"
#include "zelktest/WindowPictures.h"

using uiktest::EntityControlTest;

namespace {

int ByText(const void* a, const void* b) {
    return std::strcmp((*static_cast<CUIKTreeItem* const*>(a))->text, (*static_cast<CUIKTreeItem* const*>(b))->text);
}

std::vector<std::string> Texts(CUIKTreeItem* parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent->childCount; ++i) out.push_back(static_cast<const char*>(parent->children[i]->text));
    return out;
}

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

// However many are selected, collecting the shown items keeps the shown
// ones in the order they were selected and lets the hidden ones go, with
// one notification.
TEST_F(EntityTreeTest, CollectingKeepsTheShownPartOfASelectionOfAnySize) {
    for (int count : {1, 2, 16, 17, 40}) {
        SCOPED_TRACE(count);
        tree.DeleteAllItems(FALSE);
        CUIKTreeItem* open = tree.InsertItem("Open", 0, nullptr);
        CUIKTreeItem* shut = tree.InsertItem("Shut", 0, nullptr);
        std::vector<CUIKTreeItem*> inOpen, inShut;
        for (int i = 0; i < count; ++i) {
            inOpen.push_back(tree.InsertItem("A", 0, open));
            inShut.push_back(tree.InsertItem("B", 0, shut));
        }
        open->flags |= UIK_TREE_EXPANDED;
        shut->flags |= UIK_TREE_EXPANDED;
        tree.CollectShownItems(nullptr);
        // Selected from the end backwards, the two branches in turn.
        std::vector<CUIKTreeItem*> expected;
        for (int i = count - 1; i >= 0; --i) {
            tree.SelectItem(inShut[i], 9, FALSE);
            tree.SelectItem(inOpen[i], 9, FALSE);
            expected.push_back(inOpen[i]);
        }
        shut->flags &= ~UIK_TREE_EXPANDED;
        owner.codes.clear();
        tree.CollectShownItems(nullptr);
        EXPECT_EQ(tree.GetSelection(), expected);
        EXPECT_EQ(Count(-402), 1);
        for (CUIKTreeItem* item : inShut) EXPECT_FALSE(tree.IsItemSelected(item));
        for (CUIKTreeItem* item : inOpen) EXPECT_TRUE(tree.IsItemSelected(item));
    }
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

// The items below a deleted object's item leave the display list and the
// selection with it, before anything is collected again; the others keep
// their order in both.
TEST_F(EntityTreeTest, DeletionOfManyTakesTheItemsBelowOutOfTheListsAtOnce) {
    QzObject* cube = CreateQz3dEntity("Cube");
    QzObject* kept = CreateQz3dEntity("Kept");
    CUIKTreeItem* before = tree.InsertItem("Before", 0, nullptr);
    CUIKTreeItem* gone = tree.InsertObjectItem(cube->GetID(), nullptr);
    CUIKTreeItem* part = tree.InsertItem("Part", 0, gone);
    CUIKTreeItem* leaf = tree.InsertItem("Leaf", 0, part);
    CUIKTreeItem* folder = tree.InsertItem("Folder", 0, nullptr);
    CUIKTreeItem* stays = tree.InsertObjectItem(kept->GetID(), folder);
    CUIKTreeItem* twin = tree.InsertObjectItem(cube->GetID(), folder);
    for (CUIKTreeItem* open : {gone, part, folder}) open->flags |= UIK_TREE_EXPANDED;
    ASSERT_EQ(Shown(), (std::vector<CUIKTreeItem*>{before, gone, part, leaf, folder, stays, twin}));
    for (CUIKTreeItem* s : {leaf, stays, gone, part, before, twin}) tree.SelectItem(s, 9, FALSE);
    QzDestroyObject(cube->GetID());
    tree.DeleteItemsOfDeletedObjects(nullptr);
    EXPECT_EQ(tree.GetDisplayList(), (std::vector<CUIKTreeItem*>{before, folder, stays}));
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{stays, before}));
    EXPECT_TRUE(tree.IsItemSelected(stays));
    EXPECT_EQ(Texts(tree.GetRootItem()), (std::vector<std::string>{"Before", "Folder"}));
    EXPECT_EQ(folder->childCount, 1);
    EXPECT_EQ(folder->children[0], stays);
    QzDestroyObject(kept->GetID());
}

// A deletion of many takes its items out of growing and exact child arrays
// alike, closing them up in order, and tells the owner of the items with
// data in the order the walk met them: from the last child back, each one's
// children before it.
TEST_F(EntityTreeTest, DeletionOfManyClosesUpEachArrayAndTellsInWalkOrder) {
    QzObject* gone = CreateQz3dEntity("Gone");
    QzObject* kept = CreateQz3dEntity("Kept");
    CUIKTreeItem* a = tree.InsertObjectItem(gone->GetID(), nullptr);
    CUIKTreeItem* a1 = tree.InsertItem("A1", 0, a);
    CUIKTreeItem* stepped = tree.InsertItem("Stepped", 0, nullptr);
    stepped->flags |= UIK_TREE_GROWBYSTEP;
    CUIKTreeItem* exact = tree.InsertItem("Exact", 0, nullptr);
    std::vector<CUIKTreeItem*> steppedKept, exactKept;
    CUIKTreeItem* x = nullptr;
    for (CUIKTreeItem* parent : {stepped, exact})
        for (int i = 0; i < 6; ++i) {
            CUIKTreeItem* item = tree.InsertObjectItem((i % 3 == 1 ? kept : gone)->GetID(), parent);
            if (i % 3 == 1) (parent == stepped ? steppedKept : exactKept).push_back(item);
            if (parent == exact && i == 5) x = item;
        }
    CUIKTreeItem* b = tree.InsertObjectItem(gone->GetID(), nullptr);
    tree.SetItemData(a, 1);
    tree.SetItemData(a1, 2);
    tree.SetItemData(x, 3);
    tree.SetItemData(b, 4);
    QzDestroyObject(gone->GetID());
    owner.codes.clear();
    owner.ids.clear();
    tree.DeleteItemsOfDeletedObjects(nullptr);
    std::vector<UINT_PTR> told;
    for (size_t i = 0; i < owner.codes.size(); ++i)
        if (owner.codes[i] == -409) told.push_back(owner.ids[i]);
    EXPECT_EQ(told, (std::vector<UINT_PTR>{reinterpret_cast<UINT_PTR>(b), reinterpret_cast<UINT_PTR>(x),
                                           reinterpret_cast<UINT_PTR>(a1), reinterpret_cast<UINT_PTR>(a)}));
    EXPECT_EQ(Texts(tree.GetRootItem()), (std::vector<std::string>{"Stepped", "Exact"}));
    ASSERT_EQ(stepped->childCount, 2);
    EXPECT_EQ(stepped->childCapacity, 10);
    EXPECT_EQ((std::vector<CUIKTreeItem*>{stepped->children[0], stepped->children[1]}), steppedKept);
    for (int i = 2; i < stepped->childCapacity; ++i) EXPECT_EQ(stepped->children[i], nullptr);
    ASSERT_EQ(exact->childCount, 2);
    EXPECT_EQ(exact->childCapacity, 2);
    EXPECT_EQ((std::vector<CUIKTreeItem*>{exact->children[0], exact->children[1]}), exactKept);
    for (CUIKTreeItem* k : steppedKept) EXPECT_EQ(k->parent, stepped);
    QzDestroyObject(kept->GetID());
}

// Item blocks are given out again only once given back: items made and
// deleted in turns, by the hundred, keep their own texts and cells. An item
// made with new is deleted as one, and an item kept after its tree is gone
// is still deleted safely.
TEST_F(EntityTreeTest, ItemBlocksAreReusedOnlyOnceFreeAndOutliveTheirTree) {
    tree.SetColumnCount(3);
    std::vector<CUIKTreeItem*> live;
    auto make = [&](int i) {
        CUIKTreeItem* item = tree.InsertItem(("Item " + std::to_string(i)).c_str(), 0, nullptr);
        tree.NewCell(item, 1)->SetText(std::to_string(i).c_str());
        live.push_back(item);
    };
    for (int i = 0; i < 300; ++i) make(i);
    for (size_t i = 0; i < live.size(); i += 3) tree.DeleteItem(live[i], FALSE);
    std::vector<CUIKTreeItem*> left;
    for (size_t i = 0; i < live.size(); ++i)
        if (i % 3 != 0) left.push_back(live[i]);
    live = left;
    for (int i = 300; i < 450; ++i) make(i);
    std::vector<CUIKTreeItem*> sorted(live);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    ASSERT_EQ(tree.GetRootItem()->childCount, static_cast<int>(live.size()));
    for (CUIKTreeItem* item : live) {
        const std::string text(static_cast<const char*>(item->text));
        ASSERT_EQ(text.rfind("Item ", 0), 0u);
        EXPECT_STREQ(tree.GetCellText(item, 1), text.substr(5).c_str());
    }
    auto* made = new CUIKTreeItem;
    made->text = "Made";
    tree.LinkItem(made, nullptr);
    tree.DeleteItem(made, FALSE);
    CUIKTreeItem* outliving = nullptr;
    {
        CUIKEntityTreeCtrl other;
        other.SetColumnCount(2);
        outliving = other.InsertItem("Outliving", 0, nullptr);
        other.InsertItem("Sibling", 0, nullptr);
        other.UnlinkItem(other.GetRootItem(), outliving);
    }
    EXPECT_STREQ(outliving->text, "Outliving");
    delete outliving;
}

// Items made under different column counts each get a block with room for
// their own cells, a deleted item's block is the next item's, and a tree
// of one item holds a chunk of tens of kilobytes of blocks, not more.
TEST_F(EntityTreeTest, ItemBlocksFitTheirColumnsAndAreUsedAgain) {
    std::vector<std::pair<CUIKTreeItem*, int>> made;
    auto cellText = [](int item, int column) { return std::to_string(item) + "/" + std::to_string(column); };
    for (const int columns : {1, 6, 2, 6}) {
        tree.SetColumnCount(columns);
        for (int i = 0; i < 40; ++i) {
            CUIKTreeItem* item = tree.InsertItem("Item", 0, nullptr);
            const int n = static_cast<int>(made.size());
            for (int c = 0; c < columns; ++c) tree.NewCell(item, c)->SetText(cellText(n, c).c_str());
            made.emplace_back(item, columns);
        }
    }
    for (std::size_t n = 0; n < made.size(); ++n)
        for (int c = 0; c < made[n].second; ++c)
            ASSERT_STREQ(tree.GetCellText(made[n].first, c), cellText(static_cast<int>(n), c).c_str()) << n;
    CUIKTreeItem* last = made.back().first;
    tree.DeleteItem(last, FALSE);
    CUIKTreeItem* next = tree.InsertItem("Next", 0, nullptr);
    if (!sys::kBlocksAlone) {
        EXPECT_EQ(next, last);
    }
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    CUIKEntityTreeCtrl other;
    other.SetColumnCount(3);
    const std::size_t before = heapInUse();
    other.InsertItem("Alone", 0, nullptr);
    EXPECT_LT(heapInUse(), before + 256 * 1024);
}

// A row looks the same whichever row was drawn before it on the kept
// bitmap: long and short labels, cells written left, centred and right, a
// selected row among them, drawn down the tree and then one by one back up.
TEST_F(EntityTreeTest, ARowIsDrawnAlikeWhicheverRowWasDrawnBeforeIt) {
    tree.SetStyle(4);
    tree.SetColumnCount(4);
    const char* labels[] = {"A rather long label for a row WWWWWWWW", "x", "Middling label", "", "WWWWWWWWWWWWWWWWW"};
    const char* texts[] = {"12345678", "1", "", "-2147483648", "77"};
    const std::uint32_t formats[] = {0x002, 0x102, 0x202};
    std::vector<CUIKTreeItem*> items;
    for (int i = 0; i < 10; ++i) {
        CUIKTreeItem* item = tree.InsertItem(labels[i % 5], -1, nullptr);
        for (int c = 0; c < 3; ++c) {
            if ((i + c) % 4 == 3) continue;
            CUIKListCell* cell = tree.NewCell(item, c);
            cell->flags = formats[(i + c) % 3];
            cell->SetText(texts[(i * 3 + c) % 5]);
        }
        items.push_back(item);
    }
    tree.SelectItem(items[3], 9, FALSE);
    tree.SelectItem(items[4], 9, FALSE);
    Paint(tree);
    RECT client;
    ::GetClientRect(tree.m_hWnd, &client);
    std::vector<COLORREF> down;
    {
        uiktest::ClientShot shot(tree.m_hWnd);
        for (LONG y = items.front()->top; y < items.back()->top + items.back()->height; ++y)
            for (LONG x = 0; x < client.right; ++x) down.push_back(shot.At(x, y));
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) tree.DrawItem(*it, nullptr, TRUE);
    for (CUIKTreeItem* item : {items[1], items[0], items[4], items[2], items[3], items[0]})
        tree.DrawItem(item, nullptr, TRUE);
    std::vector<COLORREF> up;
    {
        uiktest::ClientShot shot(tree.m_hWnd);
        for (LONG y = items.front()->top; y < items.back()->top + items.back()->height; ++y)
            for (LONG x = 0; x < client.right; ++x) up.push_back(shot.At(x, y));
    }
    ASSERT_EQ(up.size(), down.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < up.size(); ++i) differing += up[i] != down[i];
    EXPECT_EQ(differing, 0u);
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
    // An id of its own, apart from the drawing message's number.
    tree.SetDlgCtrlID(77);
    Paint(tree);
    tree.SetDlgCtrlID(43);
    ASSERT_EQ(owner.draws.size(), 1u);
    EXPECT_EQ(owner.draws[0].CtlID, 77u);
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

namespace {

// A step on one item's cells: a cell the tree makes (NewCell), one its
// caller makes with new (SetCell), a cell taken away, or columns added.
struct CellStep {
    enum Kind { Tree, Caller, Drop, Widen } kind;
    int column;
};

struct CellCase {
    const char* name;
    bool itemMadeWithNew;
    std::vector<CellStep> steps;
    // The label of the cell each column holds at the end ("" for none).
    std::vector<std::string> expected;
};

}  // namespace

// Each cell carries a window of its own: a cell ended its way destroys it,
// a cell moved along keeps it, so the windows tell which cells ended.
TEST_F(EntityTreeTest, CellsMadeByTheTreeOrTheCallerAreKeptReplacedAndEndedAlike) {
    const CellCase cases[] = {
        {"tree cells", false, {{CellStep::Tree, 0}, {CellStep::Tree, 1}}, {"0", "1"}},
        {"caller cells", false, {{CellStep::Caller, 0}, {CellStep::Caller, 1}}, {"0", "1"}},
        {"caller's replaced by tree's", false, {{CellStep::Caller, 1}, {CellStep::Tree, 1}}, {"", "1"}},
        {"tree's replaced by caller's", false, {{CellStep::Tree, 0}, {CellStep::Caller, 0}}, {"0", ""}},
        {"tree's replaced by tree's",
         false,
         {{CellStep::Tree, 0}, {CellStep::Tree, 0}, {CellStep::Tree, 1}},
         {"0", "1"}},
        {"mixed, one taken away",
         false,
         {{CellStep::Tree, 0}, {CellStep::Caller, 1}, {CellStep::Tree, 2}, {CellStep::Drop, 1}},
         {"0", "", "2"}},
        {"all taken away, then made again",
         false,
         {{CellStep::Tree, 0}, {CellStep::Caller, 1}, {CellStep::Drop, 0}, {CellStep::Drop, 1}, {CellStep::Tree, 1}},
         {"", "1"}},
        {"a column added after the cells",
         false,
         {{CellStep::Tree, 0}, {CellStep::Caller, 1}, {CellStep::Tree, 2}, {CellStep::Widen, 6}, {CellStep::Tree, 5}},
         {"0", "1", "2", "", "", "5"}},
        {"columns taken away, then added back",
         false,
         {{CellStep::Widen, 2}, {CellStep::Tree, 0}, {CellStep::Caller, 1}, {CellStep::Widen, 4}, {CellStep::Tree, 3}},
         {"0", "1", "", "3"}},
        {"beyond the columns at once", false, {{CellStep::Tree, 1}, {CellStep::Tree, 4}}, {"", "1", "", "", "4"}},
        {"item made with new",
         true,
         {{CellStep::Tree, 0}, {CellStep::Caller, 1}, {CellStep::Tree, 4}},
         {"0", "1", "", "", "4"}},
    };
    const LPCSTR windowClass = AfxRegisterWndClass(0);
    for (const CellCase& k : cases) {
        SCOPED_TRACE(k.name);
        tree.SetColumnCount(4);
        CUIKTreeItem* item =
            k.itemMadeWithNew ? tree.LinkItem(new CUIKTreeItem, nullptr) : tree.InsertItem("I", -1, nullptr);
        std::vector<HWND> live, ended;
        // The window of the cell in each column, or null.
        std::vector<HWND> at(8, nullptr);
        for (const CellStep& step : k.steps) {
            if (step.kind == CellStep::Widen) {
                tree.SetColumnCount(step.column);
                continue;
            }
            if (at[step.column]) ended.push_back(at[step.column]);
            at[step.column] = nullptr;
            if (step.kind == CellStep::Drop) {
                tree.DeleteCell(item, step.column);
                continue;
            }
            HWND w =
                ::CreateWindowEx(0, windowClass, "", WS_CHILD, 0, 0, 1, 1, owner.m_hWnd, nullptr, nullptr, nullptr);
            ASSERT_NE(w, nullptr);
            CUIKListCell* cell = step.kind == CellStep::Tree ? tree.NewCell(item, step.column) : new CUIKListCell;
            ASSERT_NE(cell, nullptr);
            cell->SetText(std::to_string(step.column).c_str());
            cell->image = 10 + step.column;
            cell->window = w;
            if (step.kind == CellStep::Caller) {
                EXPECT_EQ(tree.SetCell(item, step.column, cell), step.column);
            }
            at[step.column] = w;
        }
        tree.SetColumnCount(8);
        for (int c = 0; c < 8; ++c) {
            const std::string want = c < static_cast<int>(k.expected.size()) ? k.expected[c] : "";
            CUIKListCell* cell = tree.GetCell(item, c);
            EXPECT_EQ(cell ? std::string(cell->GetText()) : std::string(), want) << "column " << c;
            if (!cell) continue;
            EXPECT_EQ(cell->image, 10 + c) << "column " << c;
            EXPECT_EQ(cell->window, at[c]) << "column " << c;
            EXPECT_TRUE(::IsWindow(cell->window)) << "column " << c;
            live.push_back(cell->window);
        }
        for (HWND w : ended) EXPECT_FALSE(::IsWindow(w));
        tree.DeleteItem(item, FALSE);
        for (HWND w : live) EXPECT_FALSE(::IsWindow(w));
    }
}

TEST_F(EntityTreeTest, RowsDrawInTheirColoursAndHitTestsSkipTheTopPixelRow) {
    tree.SetStyle(2);
    CUIKTreeItem* a = tree.InsertItem("Alpha", -1, nullptr);
    CUIKTreeItem* b = tree.InsertItem("Beta", -1, nullptr);
    tree.SelectItem(a, 0x11, FALSE);
    Paint(tree);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, a->top + 5), 0x808080u);
    // With no current item the items of group 0 are its group: c6.
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + 5), 0xC8C8C8u);
    // Its label stands on c6 as well, between the letters too.
    {
        uiktest::ClientShot shot(tree.m_hWnd);
        int c6 = 0, c3 = 0;
        for (LONG y = b->labelRect.top; y < b->labelRect.bottom; ++y)
            for (LONG x = b->labelRect.left; x < b->labelRect.right; ++x) {
                COLORREF c = shot.At(x, b->top + y);
                c6 += c == 0xC8C8C8u;
                c3 += c == 0xB0B0B0u;
            }
        EXPECT_GT(c6, 0);
        EXPECT_EQ(c3, 0);
    }
    tree.SetCurrentItem(a);
    Paint(tree);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + 5), 0xB0B0B0u);
    // Style 2: a white line under a row that has a follower, black under the last.
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, a->top + a->height - 1), 0xFFFFFFu);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + b->height - 1), 0x000000u);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, b->top + b->height + 5), 0xB0B0B0u);
    WinSaveWindowImage(top.m_hWnd, (std::string(ZELK_FRAMES_DIR) + "/entity_tree.png").c_str());
    EXPECT_WINDOW_PICTURE(tree.m_hWnd, "authoring/uikit/tests/pictures/entity-tree-first-item-current.png");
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
    uiktest::ExpectDragImageReads(image, tree.m_hWnd, 18, "MultiSelection");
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
    // The icon zone runs to the gap after the icon: 16 + 10 + 16 + 2 = 44.
    for (const Zone& z :
         {Zone{10, 8}, Zone{20, 2}, Zone{35, 4}, Zone{43, 4}, Zone{child->labelRect.left + 2, 16}, Zone{280, 32}}) {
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
// back to the parent, then closes it; Home, Up and Down select one item alone.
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
    tree.SelectItem(first, 0x11, FALSE);
    tree.SelectItem(parent, 0x19, FALSE);
    EXPECT_EQ(tree.GetPreviousSelectedItem(), first);
    tree.SelectItem(first, 0x19, FALSE);
    tree.SelectItem(parent, 0x19, FALSE);
    key(VK_HOME);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{first}));
    // Up and Down without Shift leave only the item they reach selected.
    tree.SelectItem(parent, 0x19, FALSE);
    key(VK_UP);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{first}));
    key(VK_DOWN);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{parent}));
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
    // The scroll bar's thumb shows where the rows stand.
    auto thumb = [&] { return ::GetScrollPos(tree.m_hWnd, SB_VERT); };
    tree.EnsureVisible(items[15]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), items[15]->top - 15);
    EXPECT_EQ(thumb(), items[15]->top - 15);
    // Clamped to the content less the page.
    tree.EnsureVisible(items[35]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), tree.GetContentHeight() - client.bottom);
    EXPECT_EQ(thumb(), tree.GetContentHeight() - client.bottom);
    tree.EnsureVisible(items[20]);
    EXPECT_EQ(tree.GetScrollPosition(SB_VERT), items[20]->top - client.bottom + 20);
    EXPECT_EQ(thumb(), items[20]->top - client.bottom + 20);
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

// A row's rectangle on screen covers the whole row in every column, its
// bottom a row's height below its scrolled top.
TEST_F(EntityTreeTest, ColumnRectanglesAndTheColumnAtAPoint) {
    // Over no column, the label column.
    uiktest::ExpectColumnRectanglesAndTheColumnAtX(tree, 0);
}

TEST_F(EntityTreeTest, ARowsRectangleCoversTheRowInEveryColumn) {
    tree.SetColumnCount(2);
    tree.SetColumn(0, "Name", 0, 120);
    tree.SetColumn(1, "A", 0, 60);
    std::vector<CUIKTreeItem*> items;
    for (int i = 0; i < 40; ++i) items.push_back(tree.InsertItem(("Item " + std::to_string(i)).c_str(), -1, nullptr));
    Paint(tree);
    tree.EnsureVisible(items[30]);
    const int scroll = tree.GetScrollPosition(SB_VERT);
    ASSERT_GT(scroll, 0);
    RECT client, header;
    tree.GetClientRect(&client);
    tree.GetHeader()->GetItemRect(1, &header);
    CUIKTreeItem* row = items[30];
    for (int column : {0, 1}) {
        RECT r;
        tree.GetItemRect(row, column, &r, FALSE);
        EXPECT_EQ(r.left, column == 0 ? client.left : header.left) << column;
        EXPECT_EQ(r.right, column == 0 ? client.right : header.right) << column;
        EXPECT_EQ(r.top, row->top - scroll) << column;
        EXPECT_EQ(r.bottom, row->top - scroll + row->height) << column;
    }
}

// The button of an item with shown children is image 1 while it is closed
// and image 2 while it is open; a leaf has none. The icon follows it.
TEST_F(EntityTreeTest, TheButtonShowsWhetherTheBranchIsOpen) {
    constexpr COLORREF kClosed = RGB(255, 0, 0), kOpen = RGB(0, 255, 0), kIcon = RGB(0, 0, 255);
    auto* buttons = new CImageList;
    uiktest::MakeSolidImages(*buttons, 10, {RGB(255, 255, 0), kClosed, kOpen});
    CImageList icons;
    uiktest::MakeSolidImages(icons, 16, {kIcon});
    tree.SetButtonImageList(buttons);
    tree.SetItemImageList(&icons);
    CUIKTreeItem* parent = tree.InsertItem("Parent", 0, nullptr);
    CUIKTreeItem* child = tree.InsertItem("Child", 0, parent);
    Paint(tree);
    // Depth 0: the button at the margin (4), the icon after it and a gap.
    const int buttonX = 4 + 5, iconX = 4 + 10 + 2 + 8;
    auto middle = [&](CUIKTreeItem* item) { return item->top - tree.GetScrollPosition(SB_VERT) + item->height / 2; };
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, buttonX, middle(parent)), kClosed);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, iconX, middle(parent)), kIcon);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 4 + 10 + 2, middle(parent)), kIcon);
    EXPECT_WINDOW_PICTURE(tree.m_hWnd, "authoring/uikit/tests/pictures/entity-tree-branch-closed.png");
    EXPECT_NE(uiktest::ClientPixel(tree.m_hWnd, 4 + 10 + 1, middle(parent)), kIcon);
    tree.Expand(parent, 2 | 1);
    Paint(tree);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, buttonX, middle(parent)), kOpen);
    // The child, one indent (gap + button width) further right, has no button.
    EXPECT_NE(uiktest::ClientPixel(tree.m_hWnd, buttonX + 12, middle(child)), kClosed);
    EXPECT_NE(uiktest::ClientPixel(tree.m_hWnd, buttonX + 12, middle(child)), kOpen);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, iconX + 12, middle(child)), kIcon);
    EXPECT_WINDOW_PICTURE(tree.m_hWnd, "authoring/uikit/tests/pictures/entity-tree-branch-open.png");
    tree.SetItemImageList(nullptr);
}

// An owner-drawn row is the owner's to draw, across the band, and what it
// draws reaches the screen.
TEST_F(EntityTreeTest, AnOwnerDrawnRowShowsWhatTheOwnerDrew) {
    CUIKTreeItem* plain = tree.InsertItem("Plain", -1, nullptr);
    CUIKTreeItem* drawn = tree.InsertItem("Drawn", -1, nullptr);
    drawn->flags |= UIK_TREE_OWNERDRAW;
    owner.drawFill = uiktest::kRed;
    Paint(tree);
    owner.draws.clear();
    tree.RedrawItems(0, nullptr, TRUE);
    ASSERT_EQ(owner.draws.size(), 1u);
    const DRAWITEMSTRUCT& d = owner.draws[0];
    EXPECT_EQ(d.CtlType, 0xFFFFFFFFu);
    EXPECT_EQ(d.CtlID, 43u);
    EXPECT_EQ(d.hwndItem, tree.m_hWnd);
    EXPECT_EQ(d.itemData, reinterpret_cast<ULONG_PTR>(drawn));
    RECT client;
    tree.GetClientRect(&client);
    EXPECT_EQ(d.rcItem.left, 0);
    EXPECT_EQ(d.rcItem.top, 0);
    EXPECT_EQ(d.rcItem.right, client.right);
    EXPECT_EQ(d.rcItem.bottom, drawn->height);
    WinPumpMessages();
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, drawn->top + 5), uiktest::kRed);
    EXPECT_NE(uiktest::ClientPixel(tree.m_hWnd, 250, plain->top + 5), uiktest::kRed);
    // An owner that draws nothing leaves its row black, never what the row
    // drawn before it left off screen.
    owner.drawFill = CLR_INVALID;
    tree.RedrawItems(0, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, drawn->top + 5), RGB(0, 0, 0));
    EXPECT_NE(uiktest::ClientPixel(tree.m_hWnd, 250, plain->top + 5), RGB(0, 0, 0));
}

// A cell's edit sits in the cell's column, one pixel in, as high as the
// text, at the row's top, centre or bottom as the cell's format says, and
// always centres its text.
TEST_F(EntityTreeTest, ACellEditSitsInItsColumnAsTheCellsFormatSays) {
    tree.SetColumnCount(2);
    tree.SetColumn(0, "Name", 0, 120);
    tree.SetColumn(1, "Value", 0, 100);
    CUIKTreeItem* item = tree.InsertItem("Item", -1, nullptr);
    tree.SetHeightOfItem(item, 40);
    auto* cell = new CUIKListCell;
    cell->SetText("42");
    tree.SetCell(item, 0, cell);
    Paint(tree);
    EXPECT_EQ(tree.EditCell(item, 0), nullptr);
    SIZE s;
    {
        HDC dc = ::GetDC(tree.m_hWnd);
        ::SelectObject(dc, theUIFontHandles[0]);
        ::GetTextExtentPoint32(dc, "abcdefghijklmnopqrstuvwxyz1234567890", 36, &s);
        ::ReleaseDC(tree.m_hWnd, dc);
    }
    struct Case {
        std::uint32_t format;
        int dy;
    };
    const Case cases[] = {{0, 0}, {0x400, (40 - s.cy) / 2}, {0x800, 40 - s.cy - 1}, {0x200, 0}};
    for (const Case& c : cases) {
        cell->flags = UIK_TREECELL_TEXT | UIK_TREECELL_EDITABLE | c.format;
        CUIKLabelEdit* edit = tree.EditCell(item, 0);
        ASSERT_NE(edit, nullptr) << c.format;
        RECT r;
        edit->GetWindowRect(&r);
        tree.ScreenToClient(&r);
        EXPECT_EQ(r.left, 120) << c.format;
        EXPECT_EQ(r.right - r.left, 98) << c.format;
        EXPECT_EQ(r.top, item->top + c.dy) << c.format;
        EXPECT_EQ(r.bottom - r.top, s.cy) << c.format;
        EXPECT_TRUE(edit->GetStyle() & ES_CENTER) << c.format;
        CString text;
        edit->GetWindowText(text);
        EXPECT_EQ(text, CString("42"));
        EXPECT_EQ(tree.GetEditedItem(), item);
        EXPECT_EQ(tree.GetEditedCell(), 0);
    }
    // Losing the focus ends it: the owner hears of it with wParam 0.
    owner.codes.clear();
    owner.notifyWParams.clear();
    tree.SetFocus();
    WinPumpMessages();
    ASSERT_EQ(owner.codes, (std::vector<int>{-411}));
    EXPECT_EQ(owner.notifyWParams[0], 0u);
}

// A child array that grows by steps keeps its capacity and closes gaps in
// place; another is exactly as long as its children. A child takes its
// parent's group and inherited word, and so does an object item.
TEST_F(EntityTreeTest, ChildArraysKeepTheirOrderAndChildrenTakeTheParentsWords) {
    CUIKTreeItem* stepped = tree.InsertItem("Stepped", -1, nullptr);
    stepped->flags |= UIK_TREE_GROWBYSTEP;
    CUIKTreeItem* exact = tree.InsertItem("Exact", -1, nullptr);
    for (CUIKTreeItem* parent : {stepped, exact})
        for (int i = 0; i < 11; ++i) tree.InsertItem(std::to_string(i).c_str(), -1, parent);
    EXPECT_EQ(stepped->childCapacity, 20);
    EXPECT_EQ(exact->childCapacity, 11);
    for (CUIKTreeItem* parent : {stepped, exact}) {
        tree.DeleteItem(parent->children[1], FALSE);
        EXPECT_EQ(Texts(parent), (std::vector<std::string>{"0", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    }
    EXPECT_EQ(stepped->childCapacity, 20);
    EXPECT_EQ(stepped->children[10], nullptr);
    EXPECT_EQ(exact->childCapacity, 10);
    stepped->group = 5;
    stepped->inherited = 6;
    CUIKTreeItem* child = tree.InsertItem("Child", -1, stepped);
    EXPECT_EQ(child->group, 5u);
    EXPECT_EQ(child->inherited, 6u);
    EXPECT_EQ(child->depth, 1);
    QzObject* lamp = CreateQzLight("Lamp");
    CUIKTreeItem* object = tree.InsertObjectItem(lamp->GetID(), stepped);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->group, 5u);
    EXPECT_EQ(object->flags & 0x340u, 0x340u);
    // Linking a linked item takes it from its old parent first.
    EXPECT_EQ(tree.LinkItem(child, exact), child);
    EXPECT_EQ(child->parent, exact);
    const std::vector<std::string> left = Texts(stepped);
    EXPECT_EQ(std::count(left.begin(), left.end(), "Child"), 0);
    EXPECT_EQ(Texts(exact).back(), "Child");
}

// With no columns a compare function is the active one at once; sorting
// then orders every branch but one marked unsorted and what lies below it.
// A header click sorts the whole tree by its column's function.
TEST_F(EntityTreeTest, SortingOrdersEveryBranchButTheUnsortedOnes) {
    CUIKTreeItem* b = tree.InsertItem("b", -1, nullptr);
    CUIKTreeItem* a = tree.InsertItem("a", -1, nullptr);
    for (CUIKTreeItem* parent : {a, b})
        for (const char* n : {"z", "y", "x"}) tree.InsertItem(n, -1, parent);
    CUIKTreeItem* deep = tree.InsertItem("w", -1, b->children[0]);
    tree.InsertItem("v", -1, deep);
    tree.InsertItem("u", -1, deep);
    tree.SortChildren(nullptr, TRUE);
    EXPECT_EQ(Texts(tree.GetRootItem()), (std::vector<std::string>{"b", "a"}));
    tree.SetColumnCompare(0, ByText);
    b->flags |= UIK_TREE_UNSORTED;
    tree.SortChildren(nullptr, TRUE);
    EXPECT_EQ(Texts(tree.GetRootItem()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"z", "y", "x"}));
    EXPECT_EQ(Texts(deep), (std::vector<std::string>{"v", "u"}));
    // The header: column 0's function, the whole tree, every level.
    b->flags &= ~UIK_TREE_UNSORTED;
    tree.SetSortColumn(-1);
    tree.SetColumnCount(1);
    tree.SetColumn(0, "Name", 0, 200);
    tree.SetColumnCompare(0, ByText);
    NMHEADER nm{};
    nm.hdr = NMHDR{tree.GetHeader()->m_hWnd, 0, static_cast<UINT>(HDN_ITEMCLICK)};
    nm.iItem = 0;
    nm.iButton = 0;
    tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(Texts(deep), (std::vector<std::string>{"u", "v"}));
}

// Flag 8 toggles; flags 2 and 1 widen column 0 to fit what shows, never
// narrowing it. Hidden items go only while the filter is set.
TEST_F(EntityTreeTest, ExpandingTogglesWidensColumnZeroAndTheFilterHides) {
    tree.SetColumnCount(1);
    tree.SetColumn(0, "Name", 0, 20);
    CUIKTreeItem* parent = tree.InsertItem("Parent", -1, nullptr);
    CUIKTreeItem* child = tree.InsertItem("A child with a long name", -1, parent);
    Paint(tree);
    tree.Expand(parent, 8);
    EXPECT_TRUE(parent->flags & UIK_TREE_EXPANDED);
    tree.Expand(parent, 8);
    EXPECT_FALSE(parent->flags & UIK_TREE_EXPANDED);
    tree.Expand(parent, 2 | 1);
    const int fit = tree.GetHeader()->GetItemWidth(0);
    EXPECT_EQ(fit, tree.GetColumnFitWidth(0));
    EXPECT_GT(fit, 100);
    tree.Expand(parent, 4);
    tree.SetColumnWidth(0, 500);
    tree.Expand(parent, 2 | 1);
    EXPECT_EQ(tree.GetHeader()->GetItemWidth(0), 500);
    tree.ShowItem(child, FALSE);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{parent, child}));
    tree.ToggleHiddenItems();
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{parent}));
    tree.ToggleHiddenItems();
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{parent, child}));
}

// A search that may climb stops at the children of its stop item; object
// deletion takes only object items; selection by object climbs the whole
// tree, selection in a group takes the first shown item of that group.
TEST_F(EntityTreeTest, LookUpsStopWhereToldAndSelectByObjectAndGroup) {
    QzObject* lamp = CreateQzLight("Lamp");
    const QZ_ID id = lamp->GetID();
    CUIKTreeItem* first = tree.InsertItem("First", -1, nullptr);
    CUIKTreeItem* second = tree.InsertItem("Second", -1, nullptr);
    second->group = 7;
    CUIKTreeItem* a = tree.InsertObjectItem(id, first);
    CUIKTreeItem* b = tree.InsertObjectItem(id, second);
    CUIKTreeItem* text = tree.InsertItem("Lamp by number", -1, second);
    text->object = id;
    tree.Expand(first, 2);
    tree.Expand(second, 2);
    EXPECT_EQ(tree.FindNextObjectItem(id, a, 1, nullptr), b);
    EXPECT_EQ(tree.FindNextObjectItem(id, a, 1, first), nullptr);
    EXPECT_EQ(tree.FindNextObjectItem(id, a, 0, nullptr), nullptr);
    EXPECT_EQ(tree.SelectObjectItems(id, nullptr), nullptr);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{a, b, text}));
    tree.ClearSelection(FALSE, FALSE);
    tree.CollectShownItems(nullptr);
    tree.SelectObjectItemInGroup(id, 7);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{b}));
    tree.DeleteObjectItems(nullptr, id);
    EXPECT_EQ(first->childCount, 0);
    EXPECT_EQ(Texts(second), (std::vector<std::string>{"Lamp by number"}));
}

// Style 2 lines and separators, style 4 lines at the columns' right
// edges, a cell image chosen by its flags, text cells measured centred.
TEST_F(EntityTreeTest, LinesSeparatorsAndCellsDrawAsTheirFlagsSay) {
    constexpr COLORREF kOne = RGB(255, 0, 0), kTwo = RGB(0, 255, 0), kThree = RGB(255, 0, 255);
    auto* cellImages = new CImageList;
    uiktest::MakeSolidImages(*cellImages, 12, {kOne, kTwo, kThree});
    tree.SetCellImageList(cellImages);
    tree.SetColors(0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xB0B0B0);
    // An item made while there were two columns has one cell slot.
    tree.SetColumnCount(2);
    CUIKTreeItem* narrow = tree.InsertItem("Narrow", -1, nullptr);
    tree.SetCell(narrow, 0, new CUIKListCell);
    tree.SetColumnCount(4);
    tree.SetColumn(0, "Name", 0, 100);
    for (int c = 1; c < 4; ++c) tree.SetColumn(c, "Cell", 0, 60);
    tree.SetStyle(2 | 4);
    CUIKTreeItem* top = tree.InsertItem("Top", -1, nullptr);
    CUIKTreeItem* separated = tree.InsertItem("Separated", -1, nullptr);
    separated->flags |= UIK_TREE_SEPARATOR;
    CUIKTreeItem* last = tree.InsertItem("Last", -1, nullptr);
    const std::uint32_t imageFlags[] = {UIK_TREECELL_IMAGE, UIK_TREECELL_IMAGE | UIK_TREECELL_IMAGE2,
                                        UIK_TREECELL_IMAGE | UIK_TREECELL_IMAGE2 | UIK_TREECELL_IMAGE3};
    const COLORREF imageColours[] = {kOne, kTwo, kThree};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new CUIKListCell;
        cell->flags = imageFlags[i];
        cell->image = 0;
        cell->image2 = 1;
        cell->image3 = 2;
        tree.SetCell(top, i, cell);
    }
    auto* text = new CUIKListCell;
    text->SetText("Hi");
    text->flags = UIK_TREECELL_TEXT;
    tree.SetCell(last, 0, text);
    Paint(tree);
    uiktest::ClientShot shot(tree.m_hWnd);
    const int mid = top->top + top->height / 2;
    for (int i = 0; i < 3; ++i) {
        RECT cr;
        tree.GetColumnRect(i + 1, &cr);
        const int left = cr.left + (cr.right - cr.left - 12) / 2;
        EXPECT_EQ(shot.At(left, mid), imageColours[i]) << i;
        EXPECT_NE(shot.At(left - 1, mid), imageColours[i]) << i;
        // The column's right edge, not its left.
        EXPECT_EQ(shot.At(cr.right, mid), RGB(0, 0, 0)) << i;
        EXPECT_NE(shot.At(cr.left + 1, mid), RGB(0, 0, 0)) << i;
    }
    // The row above a separator draws no bottom line; the separator draws
    // one at its top; the last row ends black.
    EXPECT_EQ(shot.At(50, top->top + top->height - 1), 0xB0B0B0u);
    EXPECT_EQ(shot.At(50, separated->top), 0x000000u);
    EXPECT_EQ(shot.At(50, separated->top + separated->height - 1), 0xFFFFFFu);
    EXPECT_EQ(shot.At(50, last->top + last->height - 1), 0x000000u);
    EXPECT_WINDOW_PICTURE(tree.m_hWnd, "authoring/uikit/tests/pictures/entity-tree-lines-separator-and-cells.png");
    // A text cell's recorded rectangle is its text centred in the cell.
    RECT c1;
    tree.GetColumnRect(1, &c1);
    SIZE s;
    {
        HDC dc = ::GetDC(tree.m_hWnd);
        ::SelectObject(dc, theUIFontHandles[0]);
        ::GetTextExtentPoint32(dc, "Hi", 2, &s);
        ::ReleaseDC(tree.m_hWnd, dc);
    }
    EXPECT_EQ(text->rect.left, c1.left + (c1.right - c1.left - s.cx) / 2);
    EXPECT_EQ(text->rect.right - text->rect.left, s.cx);
    EXPECT_EQ(text->rect.top, last->top + (last->height - s.cy) / 2);
    // Hits: on the text 128, beside it 64, past the item's cells 1.
    int column = 0;
    std::uint32_t flags = 0;
    const int lastMid = last->top + last->height / 2;
    EXPECT_EQ(tree.HitTest((text->rect.left + text->rect.right) / 2, lastMid, &column, &flags), last);
    EXPECT_EQ(flags, 128u);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(tree.HitTest(c1.left + 2, lastMid, &column, &flags), last);
    EXPECT_EQ(flags, 64u);
    RECT c3;
    tree.GetColumnRect(3, &c3);
    ASSERT_EQ(narrow->cellCount, 2);
    EXPECT_EQ(tree.HitTest(c3.left + 5, narrow->top + 5, &column, &flags), narrow);
    EXPECT_EQ(flags, 1u);
}

// An item whose top reaches the window's top is left out of a redraw; the
// header moves sideways with the rows and keeps its place when the layout
// is updated; a divider's double click fits its column.
TEST_F(EntityTreeTest, RedrawsSkipRowsUnderTheTopAndTheHeaderScrollsSideways) {
    tree.SetColumnCount(2);
    tree.SetColumn(0, "Name", 0, 250);
    tree.SetColumn(1, "Value", 0, 250);
    std::vector<CUIKTreeItem*> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back(tree.InsertItem(("Item " + std::to_string(i)).c_str(), -1, nullptr));
        items.back()->flags |= UIK_TREE_OWNERDRAW;
    }
    Paint(tree);
    tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 15), 0);
    ASSERT_EQ(tree.GetScrollPosition(SB_VERT), 15);
    owner.draws.clear();
    tree.RedrawItems(0, nullptr, TRUE);
    ASSERT_FALSE(owner.draws.empty());
    EXPECT_EQ(owner.draws[0].itemData, reinterpret_cast<ULONG_PTR>(items[1]));
    // A row below the window is not drawn, only measured.
    EXPECT_EQ(tree.DrawItem(items[19], nullptr, TRUE), 0);
    EXPECT_EQ(tree.DrawItem(items[19], nullptr, FALSE), 1);
    // The header shows its new part at once, before any message is handled.
    tree.SetColumnTitle(1, "Value Value Value Value Value Value");
    Paint(tree);
    tree.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    EXPECT_EQ(tree.GetScrollPosition(SB_HORZ), 40);
    {
        RECT hc;
        tree.GetClientRect(&hc);
        uiktest::ClientShot at(tree.m_hWnd);
        Paint(tree);
        uiktest::ClientShot later(tree.m_hWnd);
        int differ = 0;
        for (LONG x = 0; x < hc.right; ++x)
            for (LONG y = 0; y < 15; ++y) differ += at.At(x, y) != later.At(x, y);
        EXPECT_EQ(differ, 0);
    }
    auto headerLeft = [&] {
        RECT hw;
        tree.GetHeader()->GetWindowRect(&hw);
        tree.ScreenToClient(&hw);
        return static_cast<int>(hw.left);
    };
    EXPECT_EQ(headerLeft(), -40);
    tree.SetColumnWidth(1, 260);
    EXPECT_EQ(headerLeft(), -40);
    NMHEADER nm{};
    nm.hdr = NMHDR{tree.GetHeader()->m_hWnd, 0, static_cast<UINT>(HDN_DIVIDERDBLCLICK)};
    nm.iItem = 0;
    tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(tree.GetHeader()->GetItemWidth(0), tree.GetColumnFitWidth(0));
    EXPECT_NE(tree.GetHeader()->GetItemWidth(0), 250);
}

// A range runs between the last selected item and the one given, either
// way, replacing the selection or, with flag 8, adding to it; the owner
// hears of it twice.
TEST_F(EntityTreeTest, ExtendingTheSelectionTakesTheRangeEitherWay) {
    std::vector<CUIKTreeItem*> items;
    for (int i = 0; i < 6; ++i) items.push_back(tree.InsertItem(std::to_string(i).c_str(), -1, nullptr));
    tree.CollectShownItems(nullptr);
    struct Case {
        std::vector<int> before;
        int to;
        std::uint32_t flags;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{1}, 4, 0x10, {1, 2, 3, 4}},
        {{4}, 1, 0x10, {1, 2, 3, 4}},
        {{0, 4}, 2, 0x10, {2, 3, 4}},
        {{0, 4}, 5, 0x18, {0, 4, 5}},
        {{}, 3, 0x10, {}},
        {{}, 3, 0x19, {3}},
    };
    for (const Case& c : cases) {
        tree.ClearSelection(FALSE, FALSE);
        for (int i : c.before) tree.SelectItem(items[static_cast<size_t>(i)], 9, FALSE);
        owner.codes.clear();
        tree.ExtendSelectionTo(items[static_cast<size_t>(c.to)], c.flags);
        std::vector<CUIKTreeItem*> expected;
        for (int i : c.after) expected.push_back(items[static_cast<size_t>(i)]);
        EXPECT_EQ(tree.GetSelection(), expected) << c.to << " flags " << c.flags;
        if (!c.before.empty()) {
            EXPECT_EQ(Count(-402), 2) << c.to;
        }
    }
}

// A plain click on one of several selected items leaves it alone once the
// button comes up; a right click selects an unselected item unless style 8
// says not to; a double click on a label opens or closes the branch; End
// selects the last item and Up from the first does nothing; the object query's button toggles a branch; the
// mouse's moves reach the parent.
TEST_F(EntityTreeTest, ClicksKeysAndTheQueryActOnTheItemUnderThem) {
    tree.SetButtonImageList(nullptr);  // buttons 10 pixels wide, drawn as nothing
    CUIKTreeItem* parent = tree.InsertItem("Parent", -1, nullptr);
    tree.InsertItem("Child", -1, parent);
    std::vector<CUIKTreeItem*> items{parent};
    for (const char* n : {"One", "Two", "Three"}) items.push_back(tree.InsertItem(n, -1, nullptr));
    for (CUIKTreeItem* i : items) i->flags |= UIK_TREE_MARKED;
    Paint(tree);
    tree.SelectItem(items[1], 9, FALSE);
    tree.SelectItem(items[2], 9, FALSE);
    POINT p = OnLabel(items[1]);
    Press(tree.m_hWnd, p.x, p.y);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[1]}));
    // Right clicks.
    auto rightClick = [&](CUIKTreeItem* item) {
        POINT q = OnLabel(item);
        tree.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(q.x, q.y));
    };
    owner.codes.clear();
    rightClick(items[3]);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[3]}));
    tree.SetStyle(8);
    rightClick(items[2]);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[3]}));
    EXPECT_EQ(Count(-5), 2);
    tree.SetStyle(0);
    // A double click on the parent's label.
    owner.codes.clear();
    POINT q = OnLabel(parent);
    tree.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(q.x, q.y));
    EXPECT_TRUE(parent->flags & UIK_TREE_EXPANDED);
    EXPECT_EQ(owner.codes, (std::vector<int>{-3}));
    tree.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(q.x, q.y));
    EXPECT_FALSE(parent->flags & UIK_TREE_EXPANDED);
    // End, from the parent alone selected.
    tree.SelectItem(parent, 0x11, FALSE);
    tree.SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{items[3]}));
    // ... and drawn so at once, before any paint: the last row on the
    // selection's colour, the parent's row no longer.
    const int scrolled = tree.GetScrollPosition(SB_VERT);
    EXPECT_EQ(uiktest::ClientPixel(tree.m_hWnd, 250, items[3]->top - scrolled + 5), 0x808080u);
    EXPECT_NE(uiktest::ClientPixel(tree.m_hWnd, 250, parent->top - scrolled + 5), 0x808080u);
    tree.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{parent}));
    // Up from the first item: nothing above it, not even the root.
    tree.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{parent}));
    // The query over the parent's button.
    int column = 0;
    std::uint32_t flags = 0;
    const int y = parent->top + parent->height / 2;
    int buttonX = -1;
    for (int x = 0; x < 40 && buttonX < 0; ++x)
        if (tree.HitTest(x, y, &column, &flags) == parent && flags == 2) buttonX = x;
    ASSERT_GE(buttonX, 0);
    POINT s{buttonX, y};
    ::ClientToScreen(tree.m_hWnd, &s);
    ::SetCursorPos(s.x, s.y);
    EXPECT_EQ(tree.SendMessage(CUIKWM_OBJECTATCURSOR, 0, QZCID_3DENTITY), 0);
    EXPECT_TRUE(parent->flags & UIK_TREE_EXPANDED);
    // Moves go on to the parent window in the tree's own coordinates.
    owner.moves.clear();
    tree.SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(30, 40));
    ASSERT_FALSE(owner.moves.empty());
    EXPECT_EQ(owner.moves.back().wParam, static_cast<WPARAM>(MK_SHIFT));
    EXPECT_EQ(owner.moves.back().lParam, MAKELPARAM(30, 40));
}

// Left on a leaf selects its parent and brings it into view.
TEST_F(EntityTreeTest, LeftOnALeafBringsItsParentIntoView) {
    CUIKTreeItem* parent = tree.InsertItem("Parent", -1, nullptr);
    CUIKTreeItem* leaf = nullptr;
    for (int i = 0; i < 30; ++i) leaf = tree.InsertItem(std::to_string(i).c_str(), -1, parent);
    tree.Expand(parent, 2);
    Paint(tree);
    tree.SelectItem(leaf, 0x11, FALSE);
    tree.EnsureVisible(leaf);
    ASSERT_GT(tree.GetScrollPosition(SB_VERT), parent->top);
    tree.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(tree.GetSelection(), (std::vector<CUIKTreeItem*>{parent}));
    EXPECT_LE(tree.GetScrollPosition(SB_VERT), parent->top);
}

// The control's rows get the whole rectangle it was made with (no frame),
// the header spans its top, and the tree's first five colours are the
// header's.
TEST_F(EntityTreeTest, TheTreeFillsItsRectangleAndGivesTheHeaderItsColours) {
    RECT client{};
    ::GetClientRect(tree.m_hWnd, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 300);
    ASSERT_NE(tree.GetHeader(), nullptr);
    RECT header{};
    ::GetWindowRect(tree.GetHeader()->m_hWnd, &header);
    EXPECT_EQ(header.right - header.left, 310);  // to the creation rectangle's right edge
    EXPECT_EQ(header.bottom - header.top, 15);
    tree.SetColors(0x000011, 0x000022, 0x000033, 0x000044, 0x000055, 0x000066);
    COLORREF c[5] = {};
    tree.GetHeader()->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
    EXPECT_EQ(std::vector<COLORREF>(c, c + 5),
              (std::vector<COLORREF>{0x000011, 0x000022, 0x000033, 0x000044, 0x000055}));
}

// The children's colours: an edit's text in c2 on c1 at nine tenths, any
// other child's in c2 on c3, each with a brush of its background.
TEST_F(EntityTreeTest, ChildrenTakeTheTreesColours) {
    tree.SetColors(0x102030, 0x000001, 0x405060, 0xFFFFFF, 0x808080, 0xC8C8C8);
    struct Case {
        UINT message;
        COLORREF back;
    };
    const Case cases[] = {{WM_CTLCOLOREDIT, RGB(0x30 * 9 / 10, 0x20 * 9 / 10, 0x10 * 9 / 10)},
                          {WM_CTLCOLORSTATIC, 0x405060},
                          {WM_CTLCOLORBTN, 0x405060}};
    HDC dc = ::GetDC(tree.m_hWnd);
    for (const Case& c : cases) {
        auto brush = reinterpret_cast<HBRUSH>(tree.SendMessage(c.message, reinterpret_cast<WPARAM>(dc), 0));
        EXPECT_EQ(::GetTextColor(dc), 0x000001u) << c.message;
        EXPECT_EQ(::GetBkColor(dc), c.back) << c.message;
        LOGBRUSH lb{};
        ASSERT_NE(::GetObject(brush, sizeof lb, &lb), 0);
        EXPECT_EQ(lb.lbColor, c.back) << c.message;
    }
    ::ReleaseDC(tree.m_hWnd, dc);
}

// A label edit starts one pixel left of the label and reaches column 0's
// right edge; it offers the item's text, or its object's name.
TEST_F(EntityTreeTest, ALabelEditCoversTheLabelToColumnZerosEdge) {
    tree.SetColumnCount(2);
    tree.SetColumn(0, "Name", 0, 150);
    tree.SetColumn(1, "Value", 0, 100);
    tree.InsertItem("First", -1, nullptr);
    CUIKTreeItem* item = tree.InsertItem("Name", -1, nullptr);
    item->flags |= UIK_TREE_EDITABLE;
    Paint(tree);
    CUIKLabelEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    RECT r, c0;
    edit->GetWindowRect(&r);
    tree.ScreenToClient(&r);
    tree.GetColumnRect(0, &c0);
    EXPECT_EQ(r.left, item->labelRect.left - 1);
    EXPECT_EQ(r.right, c0.right - 1);
    EXPECT_EQ(r.top, item->top + (item->height - (r.bottom - r.top)) / 2);
    // An item that carries an object offers the object's name.
    item->object = CreateQzLight("Lamp")->GetID();
    edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("Lamp"));
}

// Destroying the current item leaves no current item behind, and emptying
// the root leaves it open for the items added next.
TEST_F(EntityTreeTest, DeletionForgetsTheCurrentItemAndKeepsTheRootOpen) {
    CUIKTreeItem* a = tree.InsertItem("A", -1, nullptr);
    tree.InsertItem("B", -1, nullptr);
    tree.SetCurrentItem(a);
    tree.DeleteItem(a, FALSE);
    EXPECT_EQ(tree.GetCurrentItem(), nullptr);
    tree.DeleteChildren(tree.GetRootItem(), FALSE);
    EXPECT_TRUE(tree.GetRootItem()->flags & UIK_TREE_EXPANDED);
    CUIKTreeItem* c = tree.InsertItem("C", -1, nullptr);
    EXPECT_EQ(Shown(), (std::vector<CUIKTreeItem*>{c}));
}

// While a divider is dragged a two-pixel line shows where the column will
// end; each move takes the last line away. In the header band a point
// inside a column names it and hits no item.
TEST_F(EntityTreeTest, TheTrackingLineFollowsTheDividerAndTheHeaderBandNamesColumns) {
    tree.SetColumnCount(2);
    tree.SetColumn(0, "Name", 0, 120);
    tree.SetColumn(1, "Value", 0, 100);
    for (int i = 0; i < 4; ++i) tree.InsertItem(("Item " + std::to_string(i)).c_str(), -1, nullptr);
    Paint(tree);
    RECT c0, c1;
    tree.GetColumnRect(0, &c0);
    tree.GetColumnRect(1, &c1);
    int column = 5;
    std::uint32_t flags = 0;
    EXPECT_EQ(tree.HitTest((c1.left + c1.right) / 2, 7, &column, &flags), nullptr);
    EXPECT_EQ(flags, 256u);
    EXPECT_EQ(column, 0);
    uiktest::ClientShot before(tree.m_hWnd);
    const int y = c0.top + 30;
    NMHEADER nm{};
    nm.hdr = NMHDR{tree.GetHeader()->m_hWnd, 0, static_cast<UINT>(HDN_BEGINTRACK)};
    nm.iItem = 0;
    tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    {
        uiktest::ClientShot shot(tree.m_hWnd);
        EXPECT_NE(shot.At(c0.right - 1, y), before.At(c0.right - 1, y));
        EXPECT_NE(shot.At(c0.right, y), before.At(c0.right, y));
        EXPECT_EQ(shot.At(c0.right + 1, y), before.At(c0.right + 1, y));
    }
    POINT cursor{60, y};
    tree.ClientToScreen(&cursor);
    WinInjectMouse(cursor.x, cursor.y, 0, false);
    nm.hdr.code = static_cast<UINT>(HDN_TRACK);
    tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    {
        uiktest::ClientShot shot(tree.m_hWnd);
        EXPECT_EQ(shot.At(c0.right - 1, y), before.At(c0.right - 1, y));
        EXPECT_EQ(shot.At(c0.right, y), before.At(c0.right, y));
        EXPECT_EQ(shot.At(c0.right + 5, y), before.At(c0.right + 5, y));
        EXPECT_EQ(shot.At(c0.right - 1, c0.bottom - 2), before.At(c0.right - 1, c0.bottom - 2));
        EXPECT_NE(shot.At(59, y), before.At(59, y));
        EXPECT_NE(shot.At(60, y), before.At(60, y));
    }
    nm.hdr.code = static_cast<UINT>(HDN_ENDTRACK);
    tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}
