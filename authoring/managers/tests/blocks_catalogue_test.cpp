// The catalogue of building blocks: categories split into a two-level tree,
// the blocks' list and its sort keys, help pages and block drags.
#include <algorithm>
#include <string>

#include "OrganizerFixture.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "win/winguicount.h"
#include "zelktest/WindowPictures.h"

namespace {

using orgtest::OrganizerApp;

// The fixture every test here runs on: it adds declarations of its own to the engine's list, has
// the view build its tree from that list, and reads tree and list back as plain strings. Tests
// keep to the order Declare, BuildCatalogue, then Listed or Children, because BuildCatalogue is
// what turns declarations into tree items.
class Blocks : public OrganizerApp {
protected:
    void SetUp() override {
        OrganizerApp::SetUp();
        // The cast yields null when view 0 is of another type. The fatal checks then leave SetUp
        // before the null view is used, and gtest skips the test body.
        view = dynamic_cast<BuildingBlocksView*>(organizer->GetView(0));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetTree(), nullptr);
    }
    // Appends a new declaration to the engine's own prototype list, where BuildCatalogue picks it
    // up. The version holds the major number in its upper 16 bits and the minor in the lower, so
    // the default 0x10000 reads as 1.0. With a null category or author the setter is not called at
    // all, which is how tests get a block without category.
    QzObjectDeclaration* Declare(const char* name, const char* category, std::uint32_t version = 0x10000,
                                 const char* author = nullptr) {
        QzObjectDeclaration* d = CreateQzObjectDeclaration(name);
        if (category) d->SetCategory(category);
        d->SetVersion(version);
        if (author) d->SetAuthorName(author);
        QzGetPrototypeDeclarationList()->InsertRear(d);
        return d;
    }
    // The names the list shows after selecting the item at that path.
    std::vector<std::string> Listed(const std::string& path) {
        HTREEITEM item = Find(view->GetTree(), path);
        EXPECT_NE(item, nullptr) << path;
        // Each tree item carries its blocks as a QzObjectArray pointer in its item data, so the
        // list can be filled without this helper selecting anything in the tree. A path that isn't
        // found counts as a failure above, yet the call goes on with null.
        view->FillBlockList(item ? reinterpret_cast<QzObjectArray*>(view->GetTree()->GetItemData(item)) : nullptr);
        return Column(view->GetList());
    }
    // Gives only the direct children, in the order the tree shows them. A missing path gives an
    // empty vector and reports no failure itself, so comparing with the expected names is what
    // catches it.
    std::vector<std::string> Children(const std::string& path) {
        std::vector<std::string> names;
        HTREEITEM item = Find(view->GetTree(), path);
        for (HTREEITEM c = item ? view->GetTree()->GetChildItem(item) : nullptr; c;
             c = view->GetTree()->GetNextSiblingItem(c))
            names.push_back(static_cast<const char*>(view->GetTree()->GetItemText(c)));
        return names;
    }
    BuildingBlocksView* view = nullptr;
};

TEST_F(Blocks, CategoriesSplitAtTheirFirstSlashIntoOneRootEach) {
    Declare("Loop", "Test Logics/Loops");
    Declare("Adder", "Test Logics/Calculator");
    Declare("Gate", "Test Logics");
    // Only the first slash splits: the root becomes "3D Test Transformations" and its one child
    // "Basic/Extra", with no third level below it.
    Declare("Spin", "3D Test Transformations/Basic/Extra");
    Declare("Lower", "test logics/loops");
    Declare("Loose Test Block", nullptr);
    view->BuildCatalogue();
    EXPECT_NE(Find(view->GetTree(), "No Category"), nullptr) << "a block without category";
    const std::vector<std::string> loose = Listed("No Category");
    // Searches for the block instead of comparing the whole listing, since the engine's list may
    // hold other blocks without category.
    EXPECT_NE(std::find(loose.begin(), loose.end(), "Loose Test Block"), loose.end());
    // Loops was declared before Calculator, so this also checks that children are sorted by name.
    EXPECT_EQ(Children("Test Logics"), (std::vector<std::string>{"Calculator", "Loops"}));
    EXPECT_EQ(Listed("Test Logics"), (std::vector<std::string>{"Gate"})) << "the root holds its direct block only";
    EXPECT_EQ(Sorted(Listed("Test Logics/Loops")), (std::vector<std::string>{"Loop", "Lower"}))
        << "categories differing only in case share one item";
    EXPECT_EQ(Listed("Test Logics/Calculator"), (std::vector<std::string>{"Adder"}));
    EXPECT_EQ(Children("3D Test Transformations"), (std::vector<std::string>{"Basic/Extra"}));
    // Find tells upper from lower case, so null here means that "test logics/loops" made no second
    // root beside "Test Logics".
    EXPECT_EQ(Find(view->GetTree(), "test logics"), nullptr);
}

// Each listing loads the blocks' icon into the list's image list, which
// keeps a copy: clicking from category to category leaves no icon behind.
// Blocks without category sort before every categorised one, so that their
// root comes first; each cell of a listed block shows its own field.
TEST_F(Blocks, LooseBlocksComeFirstAndEachCellShowsItsOwnField) {
    QzObjectDeclaration* d = Declare("Mover", "Test Cells", 0x00020003, "Ann");
    d->SetDescription("Moves the object");
    d->SetCompatibleClassId(QZCID_3DENTITY);
    Declare("Loose Test Block", nullptr);
    view->BuildCatalogue();
    // GetRootItem returns the first top-level item, so its text shows which category sorted to the
    // front.
    HTREEITEM root = view->GetTree()->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(static_cast<const char*>(view->GetTree()->GetItemText(root)), "No Category");
    ASSERT_EQ(Listed("Test Cells"), (std::vector<std::string>{"Mover"}));
    // One expected text for each column from 0 to 5. The third is empty because a declaration made
    // by Declare has no loaded prototype, and the fifth is 0x00020003 written as major 2, minor 3.
    const std::vector<std::string> cells = {"Mover", QzClassIDToString(QZCID_3DENTITY), "", "Moves the object", "2.3",
                                            "Ann"};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(Column(view->GetList(), column), (std::vector<std::string>{cells[column]})) << column;
    // Handles the messages still waiting, painting among them, so that the picture is taken of a
    // list that has been drawn.
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(view->GetList()->GetSafeHwnd(),
                          "authoring/managers/tests/pictures/building-blocks-one-listed.png");
}

TEST_F(Blocks, ListingACategoryAgainLeavesNoIconBehind) {
    Declare("Loop", "Test Logics");
    view->BuildCatalogue();
    Listed("Test Logics");
    const DWORD icons = GetGuiResources(nullptr, GR_USEROBJECTS);
    // Still one "Loop" each time: filling the list replaces its rows and doesn't add to them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Listed("Test Logics"), (std::vector<std::string>{"Loop"}));
    EXPECT_EQ(GetGuiResources(nullptr, GR_USEROBJECTS), icons);
}

TEST_F(Blocks, SplittingCutsEachPartAtItsLimit) {
    struct Case {
        std::string category;
        std::string main;
        std::string sub;
    };
    // No slash leaves the sub part empty, and a leading slash leaves the main part empty. In the
    // last case the slash stands at index 600, beyond the 511 characters kept of the main part,
    // and the sub part must still be found and cut to 511 on its own.
    const Case cases[] = {
        {"A/B/C", "A", "B/C"},
        {"A", "A", ""},
        {"/B", "", "B"},
        {std::string(600, 'm') + "/" + std::string(700, 's'), std::string(511, 'm'), std::string(511, 's')}};
    for (const Case& c : cases) {
        std::string main, sub;
        BuildingBlocksView::SplitCategory(c.category.c_str(), &main, &sub);
        EXPECT_EQ(main, c.main);
        EXPECT_EQ(sub, c.sub);
    }
}

TEST_F(Blocks, TheListSortsByTheClickedColumnAsText) {
    Declare("Beta", "Test Sort", 0x00010009, "Zed");
    Declare("Alpha", "Test Sort", 0x0001000A, "Amy");
    Declare("Gamma", "Test Sort", 0x00020000);
    view->BuildCatalogue();
    EXPECT_EQ(Listed("Test Sort"), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // The versions compare as text, not as numbers: 0x0001000A reads "1.10" and comes before
    // "1.9", because '1' is less than '9' after the dot.
    EXPECT_EQ(Column(view->GetList(), 4), (std::vector<std::string>{"1.10", "1.9", "2.0"}));
    struct Case {
        int column;
        std::vector<std::string> order;
    };
    // Gamma has no author, and its empty text sorts before "Amy" and "Zed". Column 5 is the only
    // one giving another order, so the click on column 0 after it has to sort the rows back by
    // name.
    const Case cases[] = {
        {4, {"Alpha", "Beta", "Gamma"}}, {5, {"Gamma", "Alpha", "Beta"}}, {0, {"Alpha", "Beta", "Gamma"}}};
    // A click on a column's header sorts by that column.
    CListCtrl* list = view->GetList();
    for (const Case& c : cases) {
        NMLISTVIEW click{};
        // The list control reports a header click to its parent window, so the message goes there
        // with the list's handle and control ID in its header, as a real click would send it.
        click.hdr =
            NMHDR{list->GetSafeHwnd(), static_cast<UINT_PTR>(list->GetDlgCtrlID()), static_cast<UINT>(LVN_COLUMNCLICK)};
        // A header click belongs to no row, hence -1; the column travels in iSubItem.
        click.iItem = -1;
        click.iSubItem = c.column;
        ::SendMessage(::GetParent(list->GetSafeHwnd()), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
        EXPECT_EQ(Column(view->GetList()), c.order) << "clicked " << c.column;
    }
    // A block is equal to itself by every text key.
    const LPARAM alpha = static_cast<LPARAM>(QzGetObjectByName("Alpha")->GetID());
    for (int key = 0; key < 6; ++key) EXPECT_EQ(BuildingBlocksView::CompareBlocks(alpha, alpha, key), 0) << key;
    // A declaration gone meanwhile sorts first.
    EXPECT_LT(BuildingBlocksView::CompareBlocks(0, static_cast<LPARAM>(QzGetPrototypeDeclaration(0)->GetID()), 0), 0);
}

// The "T" column marks the blocks whose prototype can act on a target; a
// declaration without a loaded prototype shows nothing there.
TEST_F(Blocks, OnlyBlocksThatTakeATargetAreMarked) {
    QzObjectDeclaration* timer = nullptr;
    QzObjectArray* all = QzGetPrototypeDeclarationList();
    for (int i = 0; all && i < all->GetCount() && !timer; ++i) {
        auto* d = static_cast<QzObjectDeclaration*>(all->PositionFind(i));
        if (d && d->GetName() && std::string(d->GetName()) == "Timer") timer = d;
    }
    ASSERT_NE(timer, nullptr);
    QzBehaviorPrototype* prototype = QzGetPrototypeFromGuid(timer->GetGuid());
    ASSERT_NE(prototype, nullptr);
    // The prototype belongs to the engine, so its flags are kept here and put back at the end. The
    // checks in the loop are non-fatal, which lets a failing case still reach that last line.
    const QZ_BEHAVIOR_FLAGS flags = prototype->GetBehaviorFlags();
    timer->SetCategory("Test Target");
    Declare("Plain", "Test Target");
    struct Case {
        bool targetable;
        std::vector<std::string> marks;
    };
    const Case cases[] = {{true, {"", "T"}}, {false, {"", ""}}};
    for (const Case& c : cases) {
        // Changes the one bit and leaves the other flags alone. Of the two rows only Timer's mark
        // can change, since Plain has no prototype in either round.
        prototype->SetBehaviorFlags(c.targetable ? flags | QZBEHAVIOR_TARGETABLE : flags & ~QZBEHAVIOR_TARGETABLE);
        view->BuildCatalogue();
        EXPECT_EQ(Listed("Test Target"), (std::vector<std::string>{"Plain", "Timer"}));
        EXPECT_EQ(Column(view->GetList(), 2), c.marks) << c.targetable;
    }
    prototype->SetBehaviorFlags(flags);
}

TEST_F(Blocks, ADraggedBlockIsAnEntityOfItsDeclaration) {
    QzObjectDeclaration* d = Declare("Dragged", "Test Drag");
    view->BuildCatalogue();
    ASSERT_EQ(Listed("Test Drag").size(), 1u);
    // BeginDragBlocks collects the selected rows, so the row has to be selected first.
    view->GetList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    view->BeginDragBlocks(0);
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    ASSERT_EQ(theCUIKApp.GetMainWindow()->EndDrag(&set, &source, nullptr), 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(source, view);
    ASSERT_EQ(set->GetCount(), 1);
    EXPECT_EQ(set->GetAt(0)->GetQzClassID(), 46);
    EXPECT_EQ(set->GetAt(0)->GetQzObject(), d);
    // EndDrag hands the set over to its caller, who has to release it.
    set->Release();
}

// The tree and the list follow the view's window when it is resized: the
// list fills what the tree leaves.
TEST_F(Blocks, TheListFillsTheWindowAsItIsResized) {
    CWnd* wnd = view->GetWindow()->GetWnd();
    RECT before{};
    wnd->GetWindowRect(&before);
    // Both sizes are measured from the starting size, not from the one before: first 60 pixels
    // larger, then 30 smaller than at the start, which makes the second step shrink the window by
    // 90.
    for (int grow : {60, -30}) {
        ::SetWindowPos(wnd->GetSafeHwnd(), nullptr, 0, 0, before.right - before.left + grow,
                       before.bottom - before.top + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        WinPumpMessages();
        RECT client{}, list{};
        wnd->GetClientRect(&client);
        view->GetList()->GetWindowRect(&list);
        // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
        // compared with the client area.
        wnd->ScreenToClient(&list);
        EXPECT_EQ(list.right, client.right) << grow;
        EXPECT_EQ(list.bottom, client.bottom) << grow;
        // The tree stands under the strip beside the 6-pixel margin, the
        // list beside it, both shown.
        RECT tree{};
        view->GetTree()->GetWindowRect(&tree);
        wnd->ScreenToClient(&tree);
        EXPECT_EQ(tree.left, client.left + 6) << grow;
        EXPECT_EQ(tree.top, client.top + 21) << grow;
        EXPECT_EQ(tree.bottom, client.bottom) << grow;
        EXPECT_GT(tree.right, tree.left) << grow;
        EXPECT_EQ(list.left, tree.right) << grow;
        EXPECT_EQ(list.top, client.top + 21) << grow;
        EXPECT_TRUE(view->GetTree()->IsWindowVisible()) << grow;
        EXPECT_TRUE(view->GetList()->IsWindowVisible()) << grow;
    }
}

// Every block selected goes into the drag, in list order.
TEST_F(Blocks, DraggedBlocksAreEverySelectedOne) {
    Declare("One", "Test Drags");
    Declare("Two", "Test Drags");
    Declare("Three", "Test Drags");
    view->BuildCatalogue();
    ASSERT_EQ(Listed("Test Drags"), (std::vector<std::string>{"One", "Three", "Two"}));
    // The list is sorted by name, so rows 0 and 2 are One and Two, with the unselected Three
    // between them.
    for (int i : {0, 2}) view->GetList()->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    view->BeginDragBlocks(0);
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    ASSERT_EQ(theCUIKApp.GetMainWindow()->EndDrag(&set, &source, nullptr), 1);
    ASSERT_NE(set, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < set->GetCount(); ++i) names.push_back(set->GetAt(i)->GetQzObject()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
    set->Release();
}

// The drag shows the dragged row itself when one block is selected, the
// first row included, and the blocks' 200 by 15 icon image for several.
TEST_F(Blocks, OneDraggedBlockShowsItsRowAndSeveralTheBlocksImage) {
    Declare("One", "Test Images");
    Declare("Two", "Test Images");
    view->BuildCatalogue();
    ASSERT_EQ(Listed("Test Images"), (std::vector<std::string>{"One", "Two"}));
    struct Case {
        std::vector<int> rows;
        bool icon;
    };
    const Case cases[] = {{{0}, false}, {{1}, false}, {{0, 1}, true}};
    for (const Case& c : cases) {
        // The selection outlasts a case, so both rows are cleared before the rows of the next one
        // are selected.
        for (int i = 0; i < 2; ++i) view->GetList()->SetItemState(i, 0, LVIS_SELECTED);
        for (int i : c.rows) view->GetList()->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        view->BeginDragBlocks(0);
        POINT at{}, hot{};
        // The drag image exists only while a drag is under way, so it has to be measured before
        // EndDrag.
        HIMAGELIST image = ImageList_GetDragImage(&at, &hot);
        ASSERT_NE(image, nullptr) << c.rows.size();
        int cx = 0, cy = 0;
        ImageList_GetIconSize(image, &cx, &cy);
        // A single row's picture need only differ from 200 by 15; its exact size isn't checked.
        EXPECT_EQ(cx == 200 && cy == 15, c.icon)
            << c.rows.front() << " of " << c.rows.size() << ": " << cx << "x" << cy;
        ASSERT_EQ(theCUIKApp.GetMainWindow()->EndDrag(nullptr, nullptr, nullptr), 1);
    }
}

// The catalogue holds every declaration, the first one the engine lists too.
TEST_F(Blocks, TheFirstDeclarationIsCatalogued) {
    QzObjectDeclaration* first = QzGetPrototypeDeclaration(0);
    ASSERT_NE(first, nullptr);
    const bool hadCategory = first->GetCategory() != nullptr;
    // Copied before SetCategory replaces the text. The flag keeps a null category apart from an
    // empty one, so that the last line restores exactly what was there.
    const std::string category = hadCategory ? first->GetCategory() : "";
    first->SetCategory("Test First");
    view->BuildCatalogue();
    EXPECT_EQ(Listed("Test First"), (std::vector<std::string>{first->GetName()}));
    first->SetCategory(hadCategory ? category.c_str() : nullptr);
}

TEST_F(Blocks, AMissingHelpPageShowsTheDefaultPage) {
    // The listener has to exist before the page is opened, as it counts what is sent during that
    // call; exactly one is expected.
    apptest::Listener pages({11});
    EXPECT_EQ(view->OpenHelpPage("No Such Block"), NoDocumentationPage());
    ASSERT_EQ(pages.Count(11), 1);
}

}  // namespace

namespace {

// The catalogue's tree and list both write in the palette's text colour on
// its ground colour.
TEST_F(Blocks, TheTreeAndTheListWriteInThePalettesTextColour) {
    // If both colours were equal, the checks below could not tell text from ground.
    const COLORREF ink = theUIColors[7], ground = theUIColors[2];
    ASSERT_NE(ink, ground);
    EXPECT_EQ(view->GetTree()->GetTextColor(), ink);
    EXPECT_EQ(view->GetTree()->GetBkColor(), ground);
    ASSERT_NE(view->GetList(), nullptr);
    EXPECT_EQ(view->GetList()->GetTextColor(), ink);
    // A list control keeps the colour behind its text apart from that of its empty area, so both
    // are checked.
    EXPECT_EQ(view->GetList()->GetTextBkColor(), ground);
    EXPECT_EQ(view->GetList()->GetBkColor(), ground);
}

}  // namespace
