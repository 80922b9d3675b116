// Tree view items: inserting in every position, deleting with TVN_DELETEITEM,
// reading and changing items through their masks, every TVGN_* walk, the
// walks of the rows on show as branches open and close, and sorting.
#include <cstring>

#include "treeview_fixture.h"

using namespace tvtest;

namespace {

// Comparison for TVSORTCB that puts the larger item data first: for a = 10 and b = 40 it returns
// 1, so a goes after b, and equal values return 0. sortParam must point to an int, since it is
// written on every call.
int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM sortParam) {
    // sortParam names how many times the callback ran, to prove it is passed on.
    ++*reinterpret_cast<int*>(sortParam);
    return a < b ? 1 : a > b ? -1 : 0;
}

}  // namespace

TEST_F(TreeTest, InsertPlacesItemsFirstLastSortedAndAfterASibling) {
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    // The root list grows from "m" to "m z", "a m z", "a m q z" and "a m N q z", and then takes
    // "last" and "end" at its tail.
    HTREEITEM m = Add(TVI_ROOT, "m");
    Add(TVI_ROOT, "z");
    Add(TVI_ROOT, "a", 0, TVI_FIRST);
    Add(TVI_ROOT, "q", 0, m);         // after a sibling
    Add(TVI_ROOT, "N", 0, TVI_SORT);  // sorted without regard to case
    Add(nullptr, "last");             // a null parent is the root
    HTREEITEM stranger = Add(m, "child");
    Add(TVI_ROOT, "end", 0, stranger);  // an item of another parent counts as TVI_LAST
    EXPECT_EQ(Shown(), "a m N q z last end");
    // Seven rows are on show and "child" is hidden under the closed m, so the count of 8 covers
    // hidden items too.
    EXPECT_EQ(TreeView_GetCount(tree), 8u);
    // An unknown parent is refused.
    EXPECT_EQ(Add(reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0x999999)), "x"), nullptr);
    // A null insert record is refused, and the count checked next shows that neither refusal left
    // an item behind.
    EXPECT_EQ(TreeView_InsertItem(tree, nullptr), nullptr);
    EXPECT_EQ(TreeView_GetCount(tree), 8u);
}

TEST_F(TreeTest, EveryNextItemCodeWalksTheTree) {
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 200, 200);
    HTREEITEM a = Add(TVI_ROOT, "A");
    HTREEITEM a1 = Add(a, "A1");
    HTREEITEM a2 = Add(a, "A2");
    HTREEITEM a21 = Add(a2, "A21");
    HTREEITEM b = Add(TVI_ROOT, "B");
    // Only A is opened. A21 exists but stays hidden under the closed A2, which is what separates
    // the walks over rows on show from the walks over the structure.
    TreeView_Expand(tree, a, TVE_EXPAND);
    // The selection and the drop target are different items, so TVGN_CARET and TVGN_DROPHILITE
    // cannot pass by returning each other's answer.
    TreeView_SelectItem(tree, a2);
    TreeView_SelectDropTarget(tree, b);
    struct Case {
        UINT code;
        HTREEITEM from;
        HTREEITEM expected;
    };
    // TVGN_NEXTVISIBLE from A2 skips the hidden A21 and gives B, and from A21 itself gives null,
    // since a hidden item has no place among the rows. TVGN_CHILD treats both null and TVI_ROOT as
    // the root. 0x77 is no known code and gives null.
    const Case cases[] = {
        {TVGN_ROOT, nullptr, a},
        {TVGN_NEXT, a, b},
        {TVGN_NEXT, b, nullptr},
        {TVGN_PREVIOUS, b, a},
        {TVGN_PREVIOUS, a1, nullptr},
        {TVGN_PARENT, a21, a2},
        {TVGN_PARENT, a, nullptr},
        {TVGN_CHILD, a, a1},
        {TVGN_CHILD, nullptr, a},
        {TVGN_CHILD, TVI_ROOT, a},
        {TVGN_CHILD, b, nullptr},
        {TVGN_FIRSTVISIBLE, nullptr, a},
        {TVGN_NEXTVISIBLE, a, a1},
        {TVGN_NEXTVISIBLE, a2, b},
        {TVGN_NEXTVISIBLE, a21, nullptr},
        {TVGN_PREVIOUSVISIBLE, b, a2},
        {TVGN_PREVIOUSVISIBLE, a, nullptr},
        {TVGN_LASTVISIBLE, nullptr, b},
        {TVGN_CARET, nullptr, a2},
        {TVGN_DROPHILITE, nullptr, b},
        {0x77, a, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(TreeView_GetNextItem(tree, c.from, c.code), c.expected) << "code " << c.code;
    // A stale handle walks nowhere.
    TreeView_DeleteItem(tree, a21);
    EXPECT_EQ(TreeView_GetNextItem(tree, a21, TVGN_PARENT), nullptr);
    EXPECT_EQ(TreeView_GetNextItem(tree, a21, TVGN_NEXT), nullptr);
}

TEST_F(TreeTest, VisibleWalksFollowExpandingAndCollapsing) {
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 200, 300);
    HTREEITEM a = Add(TVI_ROOT, "A");
    Add(a, "A1");
    HTREEITEM a2 = Add(a, "A2");
    Add(a2, "A21");
    Add(a2, "A22");
    HTREEITEM b = Add(TVI_ROOT, "B");
    Add(b, "B1");
    // One call to TreeView_Expand with its result, the rows on show afterwards and the last of
    // them. A null item makes no call and only checks the starting state.
    struct Step {
        HTREEITEM item;
        UINT code;
        BOOL result;
        const char* shown;
        const char* last;
    };
    // The steps share one tree and build on each other. Closing A hides what lies under A2 without
    // closing A2, so opening A again brings back A21 and A22. TVE_COLLAPSERESET also deletes the
    // children, so B has nothing to open in the last step.
    const Step steps[] = {
        {nullptr, 0, TRUE, "A B", "B"},
        {a, TVE_EXPAND, TRUE, "A A1 A2 B", "B"},
        {a2, TVE_EXPAND, TRUE, "A A1 A2 A21 A22 B", "B"},
        {b, TVE_TOGGLE, TRUE, "A A1 A2 A21 A22 B B1", "B1"},
        {a, TVE_COLLAPSE, TRUE, "A B B1", "B1"},
        {a, TVE_EXPAND, TRUE, "A A1 A2 A21 A22 B B1", "B1"},  // A2 stayed open below
        {a2, TVE_TOGGLE, TRUE, "A A1 A2 B B1", "B1"},
        {b, TVE_COLLAPSE | TVE_COLLAPSERESET, TRUE, "A A1 A2 B", "B"},  // B1 is gone
        {b, TVE_EXPAND, FALSE, "A A1 A2 B", "B"},                       // nothing to open
    };
    for (const Step& s : steps) {
        if (s.item) {
            EXPECT_EQ(TreeView_Expand(tree, s.item, s.code), s.result);
        }
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_EQ(Text(TreeView_GetLastVisible(tree)), s.last);
    }
    EXPECT_EQ(TreeView_GetChild(tree, b), nullptr);
    // A ends open and keeps both marks, while the reset took both from B, including the one that
    // records an earlier opening.
    EXPECT_EQ(TreeView_GetItemState(tree, a, TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    EXPECT_EQ(TreeView_GetItemState(tree, b, TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
}

TEST_F(TreeTest, DeletingAParentOfTwoTellsThreeDeletionsChildrenFirst) {
    MakeTree(TVS_HASBUTTONS);
    HTREEITEM p = Add(TVI_ROOT, "P", 100);
    HTREEITEM c1 = Add(p, "C1", 101);
    HTREEITEM c2 = Add(p, "C2", 102);
    // A second root item that must survive the deletion of P.
    HTREEITEM other = Add(TVI_ROOT, "Other", 200);
    notes.clear();
    EXPECT_TRUE(TreeView_DeleteItem(tree, p));
    auto deleted = Of(TVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 3u);
    // The children go in their own order and the parent last, each with the item data it was
    // inserted with.
    const HTREEITEM order[] = {c1, c2, p};
    const LPARAM data[] = {101, 102, 100};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(deleted[i].oldItem, order[i]);
        EXPECT_EQ(deleted[i].oldParam, data[i]);
        // The mask says which fields are filled: the owner gets the handle and the item data, but
        // no text, image or state.
        EXPECT_EQ(deleted[i].mask, TVIF_HANDLE | TVIF_PARAM);
        EXPECT_EQ(deleted[i].idFrom, 77u);
        EXPECT_EQ(deleted[i].code, static_cast<UINT>(-409));
    }
    EXPECT_EQ(TreeView_GetCount(tree), 1u);
    EXPECT_EQ(Shown(), "Other");
    EXPECT_FALSE(TreeView_DeleteItem(tree, c1));  // already gone
    // Deleting everything, then the window, tells each item once.
    Add(other, "X");
    notes.clear();
    EXPECT_TRUE(TreeView_DeleteAllItems(tree));
    // The two are Other, which outlived the first deletion, and X beneath it.
    EXPECT_EQ(Of(TVN_DELETEITEM).size(), 2u);
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    Add(TVI_ROOT, "Y");
    Add(TVI_ROOT, "Z");
    notes.clear();
    // Destroying the window tells a deletion for each item still in it, so an owner that frees its
    // item data on TVN_DELETEITEM needs no separate pass before closing the tree.
    DestroyWindow(tree);
    EXPECT_EQ(Of(TVN_DELETEITEM).size(), 2u);
}

TEST_F(TreeTest, DeletingTheSelectedBranchMovesTheSelectionToANeighbour) {
    MakeTree(TVS_HASBUTTONS);
    HTREEITEM a = Add(TVI_ROOT, "A");
    HTREEITEM b = Add(TVI_ROOT, "B");
    HTREEITEM b1 = Add(b, "B1");
    HTREEITEM c = Add(TVI_ROOT, "C");
    // B1 is selected but its parent is what gets deleted, so the selection must leave the whole
    // branch and not just the deleted item.
    TreeView_SelectItem(tree, b1);
    notes.clear();
    TreeView_DeleteItem(tree, b);  // the next sibling takes it
    // The selection moves away before the first deletion is told. The two deletions are B1 and
    // then B.
    EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, TVN_DELETEITEM, TVN_DELETEITEM}));
    EXPECT_EQ(TreeView_GetSelection(tree), c);
    TreeView_DeleteItem(tree, c);  // then the previous one
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    // The selected item and its TVIS_SELECTED bit are read separately, and both must have moved to
    // A.
    EXPECT_TRUE(TreeView_GetItemState(tree, a, TVIS_SELECTED));
    HTREEITEM a1 = Add(a, "A1");
    TreeView_SelectItem(tree, a1);
    TreeView_DeleteItem(tree, a1);  // then the parent
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    // A is the last item, so there is no sibling and no parent left to take the selection.
    TreeView_DeleteItem(tree, a);  // then nothing
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
}

TEST_F(TreeTest, GetItemAndSetItemFollowTheirMasks) {
    MakeTree(TVS_HASBUTTONS);
    int anchor = 0;
    // Item data holds pointers: all 64 bits come back.
    LPARAM pointer = reinterpret_cast<LPARAM>(&anchor);
    TVINSERTSTRUCT is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    // Only the fields named here are read from the record on insertion.
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    is.item.pszText = const_cast<LPSTR>("Generator");
    is.item.iImage = 3;
    is.item.iSelectedImage = 4;
    is.item.lParam = pointer;
    // The state image index sits in the state bits beside the flags, so one field carries bold,
    // cut and state image 2 together.
    is.item.state = TVIS_BOLD | INDEXTOSTATEIMAGEMASK(2) | TVIS_CUT;
    is.item.stateMask = TVIS_BOLD | TVIS_STATEIMAGEMASK;  // TVIS_CUT is outside the mask
    is.item.cChildren = 1;
    HTREEITEM h = TreeView_InsertItem(tree, &is);
    ASSERT_NE(h, nullptr);

    // Six bytes hold five letters and the terminating null, so "Generator" has to be cut.
    char buffer[6];
    TVITEM it{};
    it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    it.hItem = h;
    it.pszText = buffer;
    it.cchTextMax = sizeof(buffer);
    // Asking for all sixteen state bits would reveal TVIS_CUT if the insertion had let it past the
    // state mask.
    it.stateMask = 0xFFFF;
    ASSERT_TRUE(TreeView_GetItem(tree, &it));
    EXPECT_STREQ(buffer, "Gener");  // cut to the buffer, terminated
    EXPECT_EQ(it.iImage, 3);
    EXPECT_EQ(it.iSelectedImage, 4);
    EXPECT_EQ(it.lParam, pointer);
    EXPECT_EQ(it.state, TVIS_BOLD | INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(it.cChildren, 1);

    // What is written (mask, state, stateMask, image), then the state bits to read back and the
    // state and image expected.
    struct Change {
        UINT mask;
        UINT state;
        UINT stateMask;
        int image;
        UINT readMask;
        UINT expectState;
        int expectImage;
    };
    // The changes add up on one item, which starts bold with state image 2 and image 3. The first
    // adds cut, the second takes bold away, and the third puts state image 5 in place of 2. Image
    // 3 lasts through these although iImage is 0, because TVIF_IMAGE is not in their masks. In the
    // last row only the image counts, so bold is not set.
    const Change changes[] = {
        {TVIF_STATE, TVIS_CUT, TVIS_CUT, 0, TVIS_CUT | TVIS_BOLD, TVIS_CUT | TVIS_BOLD, 3},
        {TVIF_STATE, 0, TVIS_BOLD, 0, TVIS_CUT | TVIS_BOLD, TVIS_CUT, 3},
        {TVIF_STATE, INDEXTOSTATEIMAGEMASK(5), TVIS_STATEIMAGEMASK, 0, TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(5),
         3},
        {TVIF_IMAGE, TVIS_BOLD, TVIS_BOLD, 9, TVIS_BOLD, 0, 9},  // the state is outside the mask
    };
    for (const Change& c : changes) {
        TVITEM set{};
        set.mask = c.mask;
        set.hItem = h;
        set.state = c.state;
        set.stateMask = c.stateMask;
        set.iImage = c.image;
        ASSERT_TRUE(TreeView_SetItem(tree, &set));
        TVITEM get{};
        get.mask = TVIF_STATE | TVIF_IMAGE;
        get.hItem = h;
        // Reading is masked as well: bits outside stateMask are left out of the returned state, so
        // each row compares only the bits it is about.
        get.stateMask = c.readMask;
        ASSERT_TRUE(TreeView_GetItem(tree, &get));
        EXPECT_EQ(get.state, c.expectState);
        EXPECT_EQ(get.iImage, c.expectImage);
    }
    // A stale or null handle, or a null record, is refused without harm.
    TVITEM bad{};
    bad.mask = TVIF_TEXT;
    // A made-up value that the tree never returned as a handle. The control must find this out
    // without following it as a pointer.
    bad.hItem = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0x12345678));
    EXPECT_FALSE(TreeView_GetItem(tree, &bad));
    EXPECT_FALSE(TreeView_SetItem(tree, &bad));
    EXPECT_FALSE(TreeView_GetItem(tree, nullptr));
    EXPECT_FALSE(SendMessage(tree, TVM_SETITEM, 0, 0));
    EXPECT_EQ(TreeView_GetItemState(tree, nullptr, 0xFFFF), 0u);
}

TEST_F(TreeTest, CallbackTextImagesAndChildrenAreAskedOfTheOwner) {
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    // Stands in for an owner that stores the data itself: the mask says what is wanted, and the
    // answers are written into the record. Text goes into the buffer the control supplies, limited
    // to cchTextMax bytes.
    answers[TVN_GETDISPINFO] = [](NMHDR* hdr) -> LRESULT {
        auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
        if (di->item.mask & TVIF_TEXT) {
            std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "item %d",
                          static_cast<int>(di->item.lParam));
        }
        if (di->item.mask & TVIF_IMAGE) di->item.iImage = 7;
        // Only the item whose data is 1 claims to have children, so item one can be opened and
        // item two cannot.
        if (di->item.mask & TVIF_CHILDREN) di->item.cChildren = di->item.lParam == 1;
        return 0;
    };
    TVINSERTSTRUCT is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_CHILDREN;
    is.item.pszText = LPSTR_TEXTCALLBACK;
    is.item.iImage = I_IMAGECALLBACK;
    is.item.cChildren = I_CHILDRENCALLBACK;
    is.item.lParam = 1;
    HTREEITEM one = TreeView_InsertItem(tree, &is);
    // The same record serves again with only the item data changed, and that value is all the
    // owner needs to tell the two items apart.
    is.item.lParam = 2;
    HTREEITEM two = TreeView_InsertItem(tree, &is);
    notes.clear();
    EXPECT_EQ(Text(one), "item 1");
    EXPECT_EQ(Text(two), "item 2");
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_CHILDREN;
    it.hItem = one;
    ASSERT_TRUE(TreeView_GetItem(tree, &it));
    EXPECT_EQ(it.iImage, 7);
    EXPECT_EQ(it.cChildren, 1);
    auto asked = Of(TVN_GETDISPINFO);
    // Each text read asks once and the read of image and children asks at least once more, which
    // makes three. More is allowed, as the control may ask again or ask for the two fields
    // separately.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0].newItem, one);
    EXPECT_EQ(asked[0].mask, TVIF_TEXT);
    // The owner adds the children when it is told the item opens.
    answers[TVN_ITEMEXPANDING] = [this](NMHDR* hdr) -> LRESULT {
        // The child is added while the expansion is under way, and returning 0 lets it continue.
        // The lambda adds one child each time it is told, so opening an item twice with a
        // notification would give it two.
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        Add(nm->itemNew.hItem, "late");
        return 0;
    };
    // The item had no child when the call began. It can open because the owner claimed children
    // and supplied one on TVN_ITEMEXPANDING.
    EXPECT_TRUE(TreeView_Expand(tree, one, TVE_EXPAND));
    EXPECT_EQ(Shown(), "item 1 late item 2");
    EXPECT_FALSE(TreeView_Expand(tree, two, TVE_EXPAND));  // the owner says it has none
}

TEST_F(TreeTest, ProgramExpansionTellsTheOwnerUntilTheItemWasOpenedOnce) {
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM a = Add(TVI_ROOT, "A", 5);
    Add(a, "A1");
    // One call to TreeView_Expand and the notifications it should cause, an empty list meaning
    // none.
    struct Step {
        UINT code;
        std::vector<UINT> told;
    };
    // The first opening sets TVIS_EXPANDEDONCE, and while that bit is set the program's own calls
    // tell the owner nothing.
    const Step steps[] = {
        {TVE_EXPAND, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
        {TVE_COLLAPSE, {}},
        {TVE_TOGGLE, {}},
        {TVE_COLLAPSE | TVE_COLLAPSERESET, {}},  // once set, nothing is told; the reset clears the mark
        {TVE_EXPAND, {}},                        // no children left to open
    };
    for (const Step& s : steps) {
        notes.clear();
        TreeView_Expand(tree, a, s.code);
        // TVN_DELETEITEM is left out of the comparison because the reset deletes A1 and tells that
        // too.
        EXPECT_EQ(Codes({NM_CUSTOMDRAW, TVN_DELETEITEM}), s.told) << "code " << s.code;
    }
    // With the mark cleared by the reset and a child to open again, the next expansion is told
    // like a first one.
    Add(a, "again");
    notes.clear();
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_EXPAND));
    // ASSERT, because notes[0] and notes[1] are read below.
    ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(notes[0].action, TVE_EXPAND);
    EXPECT_EQ(notes[0].newItem, a);
    EXPECT_EQ(notes[0].newParam, 5);
    EXPECT_EQ(notes[0].newState & TVIS_EXPANDED, 0u);             // before
    EXPECT_EQ(notes[1].newState & TVIS_EXPANDED, TVIS_EXPANDED);  // after
    // The owner may refuse.
    TreeView_Expand(tree, a, TVE_COLLAPSE | TVE_COLLAPSERESET);
    Add(a, "kept shut");
    answers[TVN_ITEMEXPANDING] = [](NMHDR*) -> LRESULT { return TRUE; };
    // The reset just above cleared the mark, and this matters: while it was set TVN_ITEMEXPANDING
    // would not be sent, and the owner would have no chance to refuse.
    EXPECT_FALSE(TreeView_Expand(tree, a, TVE_EXPAND));
    EXPECT_EQ(Shown(), "A");
}

TEST_F(TreeTest, SortingByNameAndByCallback) {
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    // This local array hides the fixture's window of the same name for the rest of the test.
    HTREEITEM top[4];
    const char* names[] = {"delta", "Bravo", "alpha", "charlie"};
    // The item data is 10 for delta, 20 for Bravo, 30 for alpha and 40 for charlie. It follows
    // neither the alphabet nor its reverse, so the sort by callback cannot be mistaken for a sort
    // by name.
    for (int i = 0; i < 4; ++i) top[i] = Add(TVI_ROOT, names[i], 10 * (i + 1));
    Add(top[0], "z");
    Add(top[0], "y");
    EXPECT_TRUE(TreeView_SortChildren(tree, TVI_ROOT, FALSE));
    EXPECT_EQ(Shown(), "alpha Bravo charlie delta");
    TreeView_Expand(tree, top[0], TVE_EXPAND);
    EXPECT_EQ(Shown(), "alpha Bravo charlie delta z y");  // not recursive
    // A null parent means the root here as well, and TRUE carries the sort down into delta's
    // children.
    EXPECT_TRUE(TreeView_SortChildren(tree, nullptr, TRUE));
    EXPECT_EQ(Shown(), "alpha Bravo charlie delta y z");

    int calls = 0;
    // The address of calls travels as lParamSort and reaches the callback as its third argument.
    TVSORTCB cb{TVI_ROOT, &ByParamDescending, reinterpret_cast<LPARAM>(&calls)};
    EXPECT_TRUE(TreeView_SortChildrenCB(tree, &cb, FALSE));
    EXPECT_EQ(Shown(), "charlie alpha Bravo delta y z");  // lParam 40, 30, 20, 10
    // The count can only grow if the callback received the pointer unchanged.
    EXPECT_GT(calls, 0);
    TVSORTCB none{TVI_ROOT, nullptr, 0};
    EXPECT_FALSE(TreeView_SortChildrenCB(tree, &none, FALSE));
    EXPECT_FALSE(TreeView_SortChildrenCB(tree, nullptr, FALSE));
    // The parent is unknown and the sort parameter is null. The callback would write through that
    // null pointer, so the refusal has to come before any comparison.
    TVSORTCB stale{reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0x55555)), &ByParamDescending, 0};
    EXPECT_FALSE(TreeView_SortChildrenCB(tree, &stale, FALSE));
}
