// The attribute manager: the category tree with its hidden and fixed
// entries, renaming and deleting, and the value list's objects, values,
// pasting and removal.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ManagersFixture.h"
#include "host/Notifications.h"
#include "host/GlobalHelpers.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "controls/ZelkSplitBar.h"
#include "managers/attributes/AttributeManager.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKPopupMenu.h"
#include "zelktest/WindowPictures.h"

namespace {

using mgrtest::ManagersApp;

// Drives the attribute manager by its view's methods, window messages and notifications, and
// compares the tree, the value list, the engine's attributes and the status lines. Tests register
// categories and types straight in the engine, which leaves the tree as it was; RebuildTree,
// Refresh or a notification brings them in, and Find then looks them up by path. The list shows
// the attributes selected in the tree, so it is rebuilt after each new selection. In the flags of
// categories and types, 1 allows renaming, 2 allows deleting and 4 hides: 3 is an ordinary entry,
// 7 a hidden one.
constexpr QzGUID kFloat{0x47884C3Fu, 0x432C2C20u};

class Attributes : public ManagersApp {
protected:
    // The base goes first because it starts the application, which the attribute manager and the
    // editor need. A failed ASSERT here keeps the test body from running, so the tests use the
    // three pointers without checking them.
    void SetUp() override {
        ManagersApp::SetUp();
        am = QzGetAttributeManager();
        ASSERT_NE(am, nullptr);
        editor = Make<AttributeManagerEditor>(kAttributeManagerEditorName);
        ASSERT_NE(editor, nullptr);
        view = editor->GetLastCreatedView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetTree(), nullptr);
    }
    // "category/type" of every item, in tree order.
    std::vector<std::string> Paths() {
        // Only two levels are walked and the root is left out: a category "Zoo" with one type
        // "speed" gives "Zoo" and then "Zoo/speed".
        std::vector<std::string> out;
        CUIKTreeItem* root = view->GetTree()->GetRootItem();
        for (int i = 0; i < root->childCount; ++i) {
            CUIKTreeItem* c = root->children[i];
            out.push_back(static_cast<const char*>(c->text));
            for (int k = 0; k < c->childCount; ++k)
                out.push_back(std::string(c->text) + "/" + static_cast<const char*>(c->children[k]->text));
        }
        return out;
    }
    // Takes "category" or "category/type" and compares names exactly. Null means that the tree
    // shows no such entry, which the tests also use to prove that something is hidden or gone.
    CUIKTreeItem* Find(const std::string& path) {
        CUIKTreeItem* root = view->GetTree()->GetRootItem();
        for (int i = 0; i < root->childCount; ++i) {
            CUIKTreeItem* c = root->children[i];
            if (path == static_cast<const char*>(c->text)) return c;
            for (int k = 0; k < c->childCount; ++k)
                if (path == std::string(c->text) + "/" + static_cast<const char*>(c->children[k]->text))
                    return c->children[k];
        }
        return nullptr;
    }
    // The list as it shows the attributes of the tree's items at `paths`
    // alone, the tree rebuilt first.
    CUIKEntityListCtrl* ListOf(std::initializer_list<std::string> paths) {
        // The rebuild gives types registered since the last one their items; without it Find would
        // return null for them. The old selection is cleared because the list shows whatever is
        // selected. Successive SelectItem calls with 9 keep the earlier items selected, so two
        // paths give the rows of both attributes.
        view->RebuildTree();
        view->GetTree()->ClearSelection(FALSE, FALSE);
        for (const std::string& path : paths) view->GetTree()->SelectItem(Find(path), 9, FALSE);
        view->RebuildList();
        return view->GetList();
    }
    // An object "A" of the level given a new attribute "speed" (no category),
    // and the list of that attribute's objects.
    struct Listed {
        int speed;
        Qz3dEntity* a;
        CUIKEntityListCtrl* list;
    };
    // Registers the type and creates the object on every call, so a test calls it once. The list
    // it returns has one row, for A, as no other object carries the new type.
    Listed ObjectWithSpeed() {
        const int speed = Type("speed", nullptr, 3);
        Qz3dEntity* a = CreateQz3dEntity("A");
        QzGetCurrentLevel()->AddObject(a);
        QzObjectAttributes::SetAttribute(a, speed);
        return {speed, a, ListOf({std::string(kNoCategoryLabel) + "/speed"})};
    }
    // Leaves `item` as the tree's only selected entry, so a caller that needs another selection
    // must make it afterwards. The menu is built but never opened, so nothing waits for a choice.
    std::vector<std::string> Menu(CUIKTreeItem* item) {
        view->GetTree()->ClearSelection(FALSE, FALSE);
        view->GetTree()->SelectItem(item, 9, FALSE);
        CUIKPopupMenu menu(view->GetWindow()->GetWnd());
        view->BuildTreeMenu(item, &menu);
        std::vector<std::string> entries;
        CMenu* m = menu.GetMenu();
        for (int i = 0; m && i < static_cast<int>(m->GetMenuItemCount()); ++i) {
            CString text;
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            entries.push_back(static_cast<const char*>(text));
        }
        return entries;
    }
    // Returns the type's index in the engine. Without `parameter` the type gets an empty GUID and
    // its carriers have no value to show or edit; without a category it appears under
    // kNoCategoryLabel. The tree is not told, so a caller refreshes it itself.
    int Type(const char* name, const char* category, std::uint32_t flags, bool parameter = true) {
        const int t = am->RegisterNewAttributeType(name, parameter ? kFloat : QzGUID{}, QZCID_BEOBJECT, flags);
        if (category) am->SetAttributeCategory(t, category);
        return t;
    }
    // Borrowed from the running application: the fixture deletes none of them.
    QzAttributeManager* am = nullptr;
    AttributeManagerEditor* editor = nullptr;
    AttributeManagerView* view = nullptr;
};

// Hiding is tested from both sides: "ghost" is a hidden type in a shown category, while "hidden by
// category" is an ordinary type whose category is hidden. Neither may appear.
TEST_F(Attributes, HiddenEntriesNeverShowAndNoCategoryComesFirstFixed) {
    am->AddCategory("Zoo", 3);
    am->AddCategory("Secret", 7);
    Type("speed", "Zoo", 3);
    Type("ghost", "Zoo", 7);
    Type("hidden by category", "Secret", 3);
    Type("loose", nullptr, 3);
    view->RebuildTree();
    const std::vector<std::string> paths = Paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), kNoCategoryLabel);
    auto has = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) != paths.end(); };
    EXPECT_TRUE(has("Zoo/speed"));
    EXPECT_TRUE(has(std::string(kNoCategoryLabel) + "/loose"));
    EXPECT_FALSE(has("Zoo/ghost"));
    EXPECT_FALSE(has("Secret"));
    // Lets waiting messages run first, so that the panes are measured where they finally stand.
    WinPumpMessages();
    // The tree, the split bar and the list share the area under the
    // toolbar side by side, each as tall as it.
    CWnd* frame = view->GetWindow()->GetWnd();
    RECT client{};
    frame->GetClientRect(&client);
    // From the left: a margin of 6, the tree 300 wide up to 306, the split bar 4 wide up to 310,
    // and the list with the rest. All three start at 21, under the toolbar.
    const std::pair<CWnd*, RECT> panes[] = {
        {view->GetTree(), {6, client.top + 21, 306, client.bottom}},
        {view->GetSplitBar(), {306, client.top + 21, 310, client.bottom}},
        {view->GetList(), {310, client.top + 21, client.right, client.bottom}},
    };
    // GetWindowRect answers in screen coordinates, so each rectangle is turned into the frame's
    // client coordinates before it is compared. As vectors, the four edges are printed when they
    // differ.
    for (const auto& [pane, expected] : panes) {
        CRect placed;
        pane->GetWindowRect(&placed);
        frame->ScreenToClient(&placed);
        EXPECT_EQ(std::vector<LONG>({placed.left, placed.top, placed.right, placed.bottom}),
                  std::vector<LONG>({expected.left, expected.top, expected.right, expected.bottom}))
            << pane->GetDlgCtrlID();
    }
    EXPECT_WINDOW_PICTURE(view->GetWindow()->GetWnd()->GetSafeHwnd(),
                          "authoring/managers/tests/pictures/attributes-categories.png");
    // Searches inside every path rather than for "Secret/...", so the type is also caught if it
    // turns up under another category.
    for (const std::string& p : paths) EXPECT_EQ(p.find("hidden by category"), std::string::npos);

    struct Case {
        std::string item;
        std::vector<std::string> menu;
    };
    // The entry for no category can be neither renamed nor deleted, so only the create command is
    // left. The other two carry flags 3 and offer everything.
    const Case cases[] = {{kNoCategoryLabel, {"Create Attribut/Category ..."}},
                          {"Zoo", {"Create Attribut/Category ...", "Rename", "Delete"}},
                          {"Zoo/speed", {"Create Attribut/Category ...", "Rename", "Delete"}}};
    for (const Case& c : cases) EXPECT_EQ(Menu(Find(c.item)), c.menu) << c.item;
    view->GetTree()->ClearSelection(FALSE, FALSE);
    view->GetTree()->SelectItem(Find(kNoCategoryLabel), 9, FALSE);
    // RenameSelected works on the selection, and Menu above changed it, hence the new selection
    // just before.
    view->RenameSelected();
    EXPECT_EQ(view->GetTree()->GetEditedItem(), nullptr) << "not edited in place";
    // A renameable category is edited in place.
    view->GetTree()->ClearSelection(FALSE, FALSE);
    view->GetTree()->SelectItem(Find("Zoo"), 9, FALSE);
    view->RenameSelected();
    EXPECT_EQ(view->GetTree()->GetEditedItem(), Find("Zoo")) << "edited in place";

    // Every shown category of the engine, the first one included, has its
    // item under its own name; one item alone stands for no category.
    ASSERT_GT(am->GetCategoriesCount(), 0);
    // Indices may have gaps, so each one is checked before its flags are read. Categories with bit
    // 4 are skipped because the tree hides them.
    for (int c = 0; c < am->GetCategoriesCount(); ++c)
        if (am->IsCategoryIndexValid(c) && !(am->GetCategoryFlags(c) & 4)) {
            EXPECT_NE(Find(am->GetCategoryName(c)), nullptr) << c << " " << am->GetCategoryName(c);
        }
    EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string(kNoCategoryLabel)), 1);

    // A wider window keeps the split bar where it stood and gives the list
    // the new room.
    CRect outer;
    frame->GetWindowRect(&outer);
    ::SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, outer.Width() + 120, outer.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // The view is handed WM_SIZE directly, so the new layout does not depend on the frame passing
    // its own message on.
    view->HandleMessage(view->GetWindow(), WM_SIZE, 0, 0);
    WinPumpMessages();
    RECT wider{};
    frame->GetClientRect(&wider);
    ASSERT_EQ(wider.right, client.right + 120);
    // Only the right edge of the list moves, by the 120 pixels added; 306 and 310 stay as before.
    const std::pair<CWnd*, RECT> resized[] = {
        {view->GetTree(), {6, wider.top + 21, 306, wider.bottom}},
        {view->GetSplitBar(), {306, wider.top + 21, 310, wider.bottom}},
        {view->GetList(), {310, wider.top + 21, wider.right, wider.bottom}},
    };
    for (const auto& [pane, expected] : resized) {
        CRect placed;
        pane->GetWindowRect(&placed);
        frame->ScreenToClient(&placed);
        EXPECT_EQ(std::vector<LONG>({placed.left, placed.top, placed.right, placed.bottom}),
                  std::vector<LONG>({expected.left, expected.top, expected.right, expected.bottom}))
            << "after the resize " << pane->GetDlgCtrlID();
    }
}

// The tree lets the author edit a label in place exactly where the entry may
// be renamed (flag bit 1), whatever its other flags; its menu offers
// "Rename" on bit 1 and "Delete" on bit 2 alone.
TEST_F(Attributes, OnlyRenameableEntriesAreEditedInPlace) {
    am->AddCategory("Open", 1);
    am->AddCategory("Fixed", 2);
    Type("named", "Open", 1);
    Type("removable", "Open", 2);
    Type("kept", "Fixed", 0);
    view->RebuildTree();
    const std::string create = "Create Attribut/Category ...";
    struct Case {
        const char* item;
        bool editable;
        std::vector<std::string> menu;
    };
    // A type is judged by its own flags, not by its category's: "removable" cannot be renamed
    // although "Open" can. "kept" has neither bit and keeps only the create command.
    const Case cases[] = {{"Open", true, {create, "Rename"}},
                          {"Fixed", false, {create, "Delete"}},
                          {"Open/named", true, {create, "Rename"}},
                          {"Open/removable", false, {create, "Delete"}},
                          {"Fixed/kept", false, {create}}};
    for (const Case& c : cases) {
        CUIKTreeItem* item = Find(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(Menu(item), c.menu) << c.item;
        // EditLabel returns null when it refuses, so its result tells whether an edit began. The
        // menu is read before that, while this entry is not being edited.
        EXPECT_EQ(view->GetTree()->EditLabel(item) != nullptr, c.editable) << c.item;
    }
}

TEST_F(Attributes, RenamesRefuseUsedNamesAndCutLongOnes) {
    am->AddCategory("Zoo", 3);
    am->AddCategory("Farm", 3);
    const int zoo = am->GetCategoryByName("Zoo");
    const int speed = Type("speed", "Zoo", 3);
    Type("weight", "Zoo", 3);
    view->RebuildTree();
    // 59 is sent for a renamed category and 60 for a renamed type. The listener starts after the
    // setup, so it hears only what the renames below send.
    apptest::Listener heard({59, 60});
    struct Case {
        const char* item;
        std::string text;
        bool refused;
    };
    // An entry's present name counts as used, so renaming "Zoo" to "Zoo" is refused as well. The
    // one accepted rename must come last, since the cases before it look their items up under
    // "Zoo".
    const Case cases[] = {{"Zoo", "Farm", true},
                          {"Zoo", "Zoo", true},
                          {"Zoo/speed", "weight", true},
                          {"Zoo/speed", "speed", true},
                          {"Zoo", "Park", false}};
    for (const Case& c : cases) {
        CUIKTreeItem* item = Find(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        // Cleared for each case, so that the flag read below shows the effect of this rename
        // alone.
        SetLevelModified(0);
        view->CommitRename(item, c.text.c_str());
        // NewLines returns only what was printed since the last call, so a refusal in an earlier
        // case cannot be taken for one in this case.
        EXPECT_EQ(Has(NewLines(), "Name already used, please enter another name"), c.refused) << c.item << c.text;
        EXPECT_EQ(IsLevelModified(), c.refused ? 0 : 1) << "a rename is kept or asked about";
    }
    // The category keeps its index under the new name, so types that refer to it by index stay in
    // it.
    EXPECT_EQ(am->GetCategoryByName("Park"), zoo);
    // A single 59 for five attempts: the four refused renames told nobody.
    EXPECT_EQ(heard.heard, (std::vector<UINT>{59}));
    // Of the 80 characters the engine holds 63 afterwards; a name that is too long is shortened,
    // not refused.
    const std::string longName(80, 'n');
    view->CommitRename(Find("Park/speed"), longName.c_str());
    EXPECT_EQ(std::string(am->GetAttributeNameByType(speed)), std::string(63, 'n'));
    EXPECT_EQ(heard.Count(60), 1);
}

// Categories added or renamed and types renamed by other editors reach the
// tree through their notifications: a new category takes its index, so
// that later types find it; a renamed one its present name; a renamed type
// that is selected shows its new name in the value list too.
TEST_F(Attributes, NotificationsFromOtherEditorsKeepTheTreeAndTheListInStep) {
    am->AddCategory("Zoo", 3);
    const int zoo = am->GetCategoryByName("Zoo");
    const int speed = Type("speed", "Zoo", 3);
    Qz3dEntity* a = CreateQz3dEntity("A");
    QzGetCurrentLevel()->AddObject(a);
    QzObjectAttributes::SetAttribute(a, speed);
    view->RebuildTree();

    am->AddCategory("Barn", 3);
    // The data differs by notification: a category added or deleted is given by its name, a
    // renamed category or type by its index cast to a pointer.
    SendUINotification(UINotify::AttributeCategoryAdded, nullptr, const_cast<char*>("Barn"));
    Type("hay", "Barn", 3);
    // Refresh is used on purpose instead of RebuildTree: it has to find the item the notification
    // made for "Barn" and put "hay" under it.
    view->Refresh();
    EXPECT_NE(Find("Barn/hay"), nullptr);

    // `zoo` still names the category after the rename, because the index does not change.
    am->SetCategoryName(zoo, "Park");
    SendUINotification(UINotify::AttributeCategoryRenamed, nullptr,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(zoo)));
    ASSERT_NE(Find("Park/speed"), nullptr);
    EXPECT_EQ(Find("Zoo"), nullptr);

    view->GetTree()->ClearSelection(FALSE, FALSE);
    view->GetTree()->SelectItem(Find("Park/speed"), 9, FALSE);
    // The list is filled before the type is renamed, so there is a row with the old name that the
    // notification has to correct.
    view->RebuildList();
    CUIKEntityListCtrl* list = view->GetList();
    ASSERT_EQ(list->GetRowCount(), 1);
    am->SetAttributeNameByType(speed, "pace");
    SendUINotification(UINotify::AttributeTypeRenamed, nullptr,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(speed)));
    EXPECT_NE(Find("Park/pace"), nullptr);
    // Still one row: the existing one was renamed and no second one was added. Cell 0 holds the
    // attribute's name.
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_STREQ(list->GetCellText(list->GetRow(0), 0), "pace");

    // A category another editor removed leaves the tree by its name.
    am->RemoveCategory("Barn");
    // The engine has already dropped the category when this is sent.
    SendUINotification(UINotify::AttributeCategoryDeleted, nullptr, const_cast<char*>("Barn"));
    EXPECT_EQ(Find("Barn"), nullptr);
    EXPECT_NE(Find("Park"), nullptr);
}

// Each notification of a change anywhere brings into the tree a type
// registered meanwhile, and the end of a clear empties the value list and
// builds the tree again.
TEST_F(Attributes, ChangesAnywhereBringNewTypesAndAClearEmptiesTheList) {
    const UINT changes[] = {UINotify::ObjectChanged, UINotify::EngineStep,   UINotify::Reset,
                            UINotify::Step,          UINotify::SetupRefresh, UINotify::BehaviorAdded};
    int n = 0;
    for (UINT id : changes) {
        SCOPED_TRACE(id);
        // Each round registers a new name, "quiet0", "quiet1" and so on, so a type brought in by
        // an earlier round cannot make a later one pass. The ASSERT shows that registering alone
        // does not change the tree.
        const std::string name = "quiet" + std::to_string(n++);
        Type(name.c_str(), nullptr, 3);
        ASSERT_EQ(Find(std::string(kNoCategoryLabel) + "/" + name), nullptr);
        SendUINotification(id, nullptr, nullptr);
        EXPECT_NE(Find(std::string(kNoCategoryLabel) + "/" + name), nullptr);
    }

    CUIKEntityListCtrl* list = ObjectWithSpeed().list;
    ASSERT_EQ(list->GetRowCount(), 1);
    // Added without a notification, so only a rebuild can bring it into the tree. The object and
    // its attribute still exist, so the list is emptied by the notification and not for lack of
    // carriers.
    am->AddCategory("Gone", 3);
    ASSERT_EQ(Find("Gone"), nullptr);
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_NE(Find("Gone"), nullptr) << "the tree built again";
}

// Types registered or removed by other editors reach the tree through 55
// and 56 alone; play greys the value windows the list hosts and pause
// gives them back, repainting the values the engine changed meanwhile; the
// editor answers 0 to every notification, none included.
TEST_F(Attributes, TypesComeAndGoAndPlayGreysTheHostedValues) {
    const int hay = Type("hay", nullptr, 3);
    SendUINotification(UINotify::AttributeTypeAdded, nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(hay)));
    EXPECT_NE(Find(std::string(kNoCategoryLabel) + "/hay"), nullptr);
    // The type stays registered in the engine here, so its item goes because of the notification
    // alone.
    SendUINotification(UINotify::AttributeTypeDeleted, nullptr,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(hay)));
    EXPECT_EQ(Find(std::string(kNoCategoryLabel) + "/hay"), nullptr);

    const auto [speed, a, list] = ObjectWithSpeed();
    ASSERT_EQ(list->GetRowCount(), 1);
    CUIKListCell* value = list->GetCell(list->GetRow(0), 1);
    ASSERT_NE(value, nullptr);
    // A plain child window of the list plays the part of a hosted value window.
    HWND hosted = CreateWindowEx(0, "STATIC", "value", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, list->GetSafeHwnd(),
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(hosted, nullptr);
    // The cell needs both the flag and the handle to count as hosting a window.
    value->flags |= UIK_CELL_WINDOW;
    value->window = hosted;
    SendUINotification(UINotify::Play, nullptr, nullptr);
    EXPECT_FALSE(IsWindowEnabled(hosted));
    float seven = 7.0f;
    // The value is set straight in the engine and nothing announces it, so the text "7" checked
    // below can only come from the repaint on pause.
    QzObjectAttributes::GetAttributeParameter(a, speed)->SetValue(&seven);
    SendUINotification(UINotify::Pause, nullptr, nullptr);
    EXPECT_TRUE(IsWindowEnabled(hosted));
    EXPECT_STREQ(value->text, "7") << "the list repainted on pause";
    // The cell lets go of the window before it is destroyed; otherwise the list would be left with
    // a dead handle.
    value->flags &= ~UIK_CELL_WINDOW;
    value->window = nullptr;
    DestroyWindow(hosted);

    EXPECT_EQ(editor->HandleNotification(nullptr), 0);
    CUIKNotification step(UINotify::Step, nullptr, nullptr);
    EXPECT_EQ(editor->HandleNotification(&step), 0);
}

// The type outlives its category: only "Zoo" goes, and "speed" is found again under the entry for
// no category.
TEST_F(Attributes, DeletingACategorySends57Then47AndMovesItsTypes) {
    am->AddCategory("Zoo", 3);
    Type("speed", "Zoo", 3);
    view->RebuildTree();
    apptest::Listener heard({57, 47});
    view->GetTree()->ClearSelection(FALSE, FALSE);
    view->GetTree()->SelectItem(Find("Zoo"), 9, FALSE);
    SetLevelModified(0);
    {
        // Answers the question box with OK, so the test does not wait for a user. It has to be in
        // place before DeleteSelected runs and holds until the end of the block.
        apptest::ScriptedBoxes boxes({IDOK});
        view->DeleteSelected();
        EXPECT_EQ(apptest::ScriptedBoxes::Texts(),
                  (std::vector<std::string>{"It will move every attributes to -No Category- "}));
    }
    // The order counts as well as the ids: first the deleted category, then the general change,
    // each once.
    EXPECT_EQ(heard.heard, (std::vector<UINT>{57, 47}));
    EXPECT_EQ(IsLevelModified(), 1);
    EXPECT_EQ(Find("Zoo"), nullptr);
    EXPECT_NE(Find(std::string(kNoCategoryLabel) + "/speed"), nullptr);
    // A fixed entry stays and says so.
    view->GetTree()->ClearSelection(FALSE, FALSE);
    view->GetTree()->SelectItem(Find(kNoCategoryLabel), 9, FALSE);
    view->DeleteSelected();
    EXPECT_TRUE(Has(NewLines(), "This category cannot be deleted."));
}

// An attribute type goes without a question when it may, and stays with a
// message when it may not; a cancelled category stays with its types.
TEST_F(Attributes, DeletingTypesAsksNothingAndACancelledCategoryStays) {
    am->AddCategory("Zoo", 3);
    const int speed = Type("speed", "Zoo", 3);
    // Flag 1 without 2: this type may be renamed but not deleted.
    const int fixed = Type("fixed", "Zoo", 1);
    view->RebuildTree();
    apptest::Listener heard({56, 57, 47});
    view->GetTree()->ClearSelection(FALSE, FALSE);
    // Both types are selected, so a single DeleteSelected has to delete the one and refuse the
    // other; the refusal must not stop the deletion.
    view->GetTree()->SelectItem(Find("Zoo/speed"), 9, FALSE);
    view->GetTree()->SelectItem(Find("Zoo/fixed"), 9, FALSE);
    NewLines();
    {
        // No answers are scripted, and the empty list of texts proves that no box was opened.
        apptest::ScriptedBoxes boxes;
        view->DeleteSelected();
        EXPECT_TRUE(apptest::ScriptedBoxes::Texts().empty());
    }
    // One 56 for the type that went and one 47 for the whole command; the type that stayed sends
    // nothing.
    EXPECT_EQ(heard.heard, (std::vector<UINT>{56, 47}));
    EXPECT_FALSE(am->IsAttributeIndexValid(speed));
    EXPECT_EQ(Find("Zoo/speed"), nullptr);
    EXPECT_TRUE(Has(NewLines(), "This attribute cannot be deleted."));
    EXPECT_TRUE(am->IsAttributeIndexValid(fixed));
    EXPECT_NE(Find("Zoo/fixed"), nullptr);

    // Forgets the deletion above, so that the empty list checked below speaks for the cancelled
    // one alone.
    heard.heard.clear();
    view->GetTree()->ClearSelection(FALSE, FALSE);
    view->GetTree()->SelectItem(Find("Zoo"), 9, FALSE);
    {
        apptest::ScriptedBoxes boxes({IDCANCEL});
        view->DeleteSelected();
    }
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_NE(am->GetCategoryByName("Zoo"), -1);
    EXPECT_NE(Find("Zoo/fixed"), nullptr);
}

// Each column of the value list sorts by its own text first and breaks ties
// by the other two.
TEST_F(Attributes, TheValueListSortsByObjectByAttributeAndByValue) {
    const int speed = Type("speed", nullptr, 3);
    const int weight = Type("weight", nullptr, 3);
    struct Carrier {
        const char* object;
        int type;
        float value;
    };
    // Equal values fall back on the attribute, then on the object, each
    // against the other's order.
    const Carrier carriers[] = {{"A", speed, 3},  {"A", weight, 1}, {"B", weight, 2},
                                {"C", weight, 0}, {"D", speed, 2},  {"E", speed, 2}};
    for (const Carrier& c : carriers) {
        // "A" appears twice among the carriers. The second time the object is found by its name
        // and gets "weight" as a further attribute, so it has two rows.
        auto* o = static_cast<Qz3dEntity*>(QzGetObjectByName(c.object, QZCID_3DENTITY, nullptr));
        if (!o) {
            o = CreateQz3dEntity(c.object);
            QzGetCurrentLevel()->AddObject(o);
        }
        QzObjectAttributes::SetAttribute(o, c.type);
        float value = c.value;
        QzObjectAttributes::GetAttributeParameter(o, c.type)->SetValue(&value);
    }
    CUIKEntityListCtrl* list =
        ListOf({std::string(kNoCategoryLabel) + "/speed", std::string(kNoCategoryLabel) + "/weight"});
    ASSERT_EQ(list->GetRowCount(), 6);
    // The value texts as a repaint leaves them.
    for (int i = 0; i < list->GetRowCount(); ++i)
        AttributeManagerView::FormatAttributeValue(list->GetRow(i), 1, list->GetCell(list->GetRow(i), 1));
    struct Order {
        int column;
        std::vector<std::string> rows;
    };
    // Column 0 sorts by object, 1 by attribute, 2 by value. In the last order three rows share the
    // value 2: the attribute is compared next and puts D and E with "speed" before B with
    // "weight", and the object then puts D before E. Comparing the object first would have put B
    // ahead.
    const Order orders[] = {
        {0, {"A speed 3", "A weight 1", "B weight 2", "C weight 0", "D speed 2", "E speed 2"}},
        {1, {"A speed 3", "D speed 2", "E speed 2", "A weight 1", "B weight 2", "C weight 0"}},
        {2, {"C weight 0", "A weight 1", "D speed 2", "E speed 2", "B weight 2", "A speed 3"}},
    };
    for (const Order& o : orders) {
        list->SetSortColumn(o.column);
        list->SortRows(nullptr, nullptr, FALSE);
        std::vector<std::string> rows;
        // The object's name is looked up by the row's id because the cells start after it: cell 0
        // is the attribute and cell 1 the value.
        for (int i = 0; i < list->GetRowCount(); ++i) {
            CUIKListRow* r = list->GetRow(i);
            rows.push_back(std::string(QzGetObject(r->object)->GetName()) + " " + list->GetCellText(r, 0) + " " +
                           list->GetCellText(r, 1));
        }
        EXPECT_EQ(rows, o.rows) << "column " << o.column;
    }
}

TEST_F(Attributes, TheValueListShowsCarriersAndPastesOneValue) {
    const int speed = Type("speed", nullptr, 3);
    // Registered without a parameter, so A can carry it but has no value for it.
    const int flag = Type("marked", nullptr, 3, false);
    Qz3dEntity* a = CreateQz3dEntity("A");
    Qz3dEntity* b = CreateQz3dEntity("B");
    QzGetCurrentLevel()->AddObject(a);
    QzGetCurrentLevel()->AddObject(b);
    QzObjectAttributes::SetAttribute(a, speed);
    QzObjectAttributes::SetAttribute(b, speed);
    QzObjectAttributes::SetAttribute(a, flag);
    float two = 2.0f;
    QzObjectAttributes::GetAttributeParameter(a, speed)->SetValue(&two);
    CUIKEntityListCtrl* list =
        ListOf({std::string(kNoCategoryLabel) + "/speed", std::string(kNoCategoryLabel) + "/marked"});
    ASSERT_EQ(list->GetRowCount(), 3) << "A twice, B once";
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(view->GetWindow()->GetWnd()->GetSafeHwnd(),
                          "authoring/managers/tests/pictures/attributes-values-of-two-attributes.png");
    CUIKListRow* aSpeed = nullptr;
    CUIKListRow* aMarked = nullptr;
    // The rows are found by object and attribute name, so the test does not depend on the order of
    // the list.
    for (int i = 0; i < list->GetRowCount(); ++i) {
        CUIKListRow* r = list->GetRow(i);
        if (r->object == a->GetID() && std::string(list->GetCellText(r, 0)) == "speed") aSpeed = r;
        if (r->object == a->GetID() && std::string(list->GetCellText(r, 0)) == "marked") aMarked = r;
    }
    ASSERT_TRUE(aSpeed && aMarked);
    CUIKListCell* value = list->GetCell(aSpeed, 1);
    ASSERT_NE(value, nullptr);
    // Called directly so that the text is there without a repaint; 2.0 is written as "2".
    AttributeManagerView::FormatAttributeValue(aSpeed, 1, value);
    EXPECT_STREQ(value->text, "2");
    EXPECT_EQ(list->GetCell(aMarked, 1), nullptr) << "no parameter, no value";
    // A double click edits the value when the list's hit test puts it in
    // the value column, and nowhere else.
    RECT valueColumn{};
    // GetColumnRect counts the object column as 0, which makes the value column 2, while
    // EditRowValue below takes -1 for the object and 0 for the attribute. The number passed on is
    // the one HitTest reports, so the test fails if the two stop agreeing.
    list->GetColumnRect(2, &valueColumn);
    int column = -1;
    EXPECT_EQ(
        list->HitTest((valueColumn.left + valueColumn.right) / 2, aSpeed->top + aSpeed->height / 2, &column, nullptr),
        aSpeed);
    // This click is in the value column too, but the row has no parameter, so no dialog is run and
    // the answer is 0.
    EXPECT_EQ(view->EditRowValue(aMarked, column), 0);
    SetLevelModified(0);
    // IDOK comes from the recording dialogs of the fixture, which answer at once without opening a
    // window.
    EXPECT_EQ(view->EditRowValue(aSpeed, column), IDOK);
    EXPECT_EQ(IsLevelModified(), 1) << "an edited value";
    EXPECT_EQ(view->EditRowValue(aSpeed, 0), 0) << "the attribute's name";
    EXPECT_EQ(view->EditRowValue(aSpeed, -1), 0) << "the object's name";

    // Two items on the clipboard: refused.
    theClipBoard.Clear(0);
    // Neither item is a parameter, yet the message is about their number: the count is checked
    // before the kind.
    theClipBoard.AddObject(a->GetID(), a->GetID(), 0);
    theClipBoard.AddObject(b->GetID(), b->GetID(), 0);
    list->SelectRow(aSpeed, 1, FALSE);
    view->PasteValue();
    EXPECT_TRUE(Has(NewLines(), "Can only paste one value, please select a single parameter"));
    // One parameter: every selected value takes it.
    theClipBoard.Clear(0);
    // Made with the type "Float", which matches the parameter of "speed". A source of another type
    // would be refused for each row.
    QzParameterOut* source = CreateQzParameterOut("five", "Float");
    float five = 5.0f;
    source->SetValue(&five);
    theClipBoard.AddObject(source->GetID(), source->GetID(), 0);
    // The range takes in the row of "marked" too, which has no parameter to receive the value and
    // must not stop the paste into the others.
    list->SelectRange(0, list->GetRowCount() - 1, 1);
    SetLevelModified(0);
    view->PasteValue();
    EXPECT_EQ(IsLevelModified(), 1) << "a pasted value";
    float read = 0.0f;
    QzObjectAttributes::GetAttributeParameter(b, speed)->GetValue(&read);
    EXPECT_FLOAT_EQ(read, 5.0f);

    // Removing from objects: the rows go and the attributes with them.
    list->ClearSelection(FALSE, FALSE);
    // B has only its "speed" row, so of the three rows the two of A remain.
    for (int i = 0; i < list->GetRowCount(); ++i)
        if (list->GetRow(i)->object == b->GetID()) list->SelectRow(list->GetRow(i), 9, FALSE);
    SetLevelModified(0);
    view->RemoveAttributeFromObjects();
    EXPECT_EQ(IsLevelModified(), 1) << "attributes removed";
    EXPECT_FALSE(QzObjectAttributes::HasAttribute(b, speed));
    EXPECT_EQ(list->GetRowCount(), 2);
}

// Copy takes the selected row's value, Ctrl+A selects every row, and the
// paste gives the value to all of them; removing the attributes of two
// rows tells the editors once per object and once at the end.
TEST_F(Attributes, CopySelectAllPasteAndRemoveReachEveryRow) {
    const int speed = Type("speed", nullptr, 3);
    std::vector<Qz3dEntity*> objects;
    for (const char* name : {"A", "B", "C"}) {
        objects.push_back(CreateQz3dEntity(name));
        QzGetCurrentLevel()->AddObject(objects.back());
        QzObjectAttributes::SetAttribute(objects.back(), speed);
    }
    float three = 3.0f;
    QzObjectAttributes::GetAttributeParameter(objects[0], speed)->SetValue(&three);
    CUIKEntityListCtrl* list = ListOf({std::string(kNoCategoryLabel) + "/speed"});
    ASSERT_EQ(list->GetRowCount(), 3);
    // The null is cast because a lambda with several returns must deduce one type from all of
    // them.
    auto rowOf = [&](QzObject* o) {
        for (int i = 0; i < list->GetRowCount(); ++i)
            if (list->GetRow(i)->object == o->GetID()) return list->GetRow(i);
        return static_cast<CUIKListRow*>(nullptr);
    };

    list->ClearSelection(FALSE, FALSE);
    list->SelectRow(rowOf(objects[0]), 9, FALSE);
    view->CopyValues();
    ASSERT_EQ(theClipBoard.GetCount(), 1);
    // The clipboard refers to the attribute's parameter, not to the object that carries it;
    // PasteValue accepts nothing else.
    EXPECT_EQ(theClipBoard.GetSourceObject(0), QzObjectAttributes::GetAttributeParameter(objects[0], speed));
    view->SelectAllRows();
    EXPECT_EQ(list->GetSelectedCount(), 3);
    view->PasteValue();
    for (Qz3dEntity* o : objects) {
        float read = 0.0f;
        QzObjectAttributes::GetAttributeParameter(o, speed)->GetValue(&read);
        EXPECT_FLOAT_EQ(read, 3.0f) << o->GetName();
    }
    theClipBoard.Clear(1);

    // Starts only after the paste, so that a 47 from the paste is not counted.
    apptest::Listener heard({47});
    list->ClearSelection(FALSE, FALSE);
    list->SelectRow(rowOf(objects[1]), 9, FALSE);
    list->SelectRow(rowOf(objects[2]), 9, FALSE);
    view->RemoveAttributeFromObjects();
    // Two objects lose the attribute, which gives two, and the one at the end makes three.
    EXPECT_EQ(heard.Count(47), 3);
    EXPECT_EQ(list->GetRowCount(), 1);
}

// The bar's copy and paste buttons and the list menu's entries each copy the
// selected row's value and paste it into every selected row.
TEST_F(Attributes, TheBarsButtonsAndTheListMenuCopyAndPaste) {
    const int speed = Type("speed", nullptr, 3);
    std::vector<Qz3dEntity*> objects;
    for (const char* name : {"A", "B", "C"}) {
        objects.push_back(CreateQz3dEntity(name));
        QzGetCurrentLevel()->AddObject(objects.back());
        QzObjectAttributes::SetAttribute(objects.back(), speed);
    }
    CUIKEntityListCtrl* list = ListOf({std::string(kNoCategoryLabel) + "/speed"});
    ASSERT_EQ(list->GetRowCount(), 3);
    struct Case {
        const char* what;
        UINT copy, paste;
        float value;
    };
    // The two cases use different values on purpose: after the buttons every object holds 3, so a
    // menu paste that did nothing would go unnoticed if it were to paste 3 again.
    const Case cases[] = {
        {"buttons", AttributeManagerView::kCopyButton, AttributeManagerView::kPasteButton, 3.0f},
        {"menu", AttributeManagerView::kCmdCopy, AttributeManagerView::kCmdPaste, 7.0f},
    };
    for (const Case& c : cases) {
        float value = c.value;
        QzObjectAttributes::GetAttributeParameter(objects[0], speed)->SetValue(&value);
        // The SelectAllRows of the round before left every row selected. Copy must see the first
        // object's row alone, or more than one value would land on the clipboard.
        list->ClearSelection(FALSE, FALSE);
        for (int i = 0; i < list->GetRowCount(); ++i)
            if (list->GetRow(i)->object == objects[0]->GetID()) list->SelectRow(list->GetRow(i), 9, FALSE);
        // Emptied first, so that the count of 1 below comes from this round's copy.
        theClipBoard.Clear(1);
        view->HandleMessage(view->GetWindow(), WM_COMMAND, c.copy, 0);
        ASSERT_EQ(theClipBoard.GetCount(), 1) << c.what;
        view->SelectAllRows();
        view->HandleMessage(view->GetWindow(), WM_COMMAND, c.paste, 0);
        for (Qz3dEntity* o : objects) {
            float read = 0.0f;
            QzObjectAttributes::GetAttributeParameter(o, speed)->GetValue(&read);
            EXPECT_FLOAT_EQ(read, c.value) << c.what << " " << o->GetName();
        }
    }
    theClipBoard.Clear(1);
}

// A key or a moved split bar is answered by the control it came from alone:
// Delete in the list removes the selected rows' attribute, from any other
// window it removes nothing; the panes follow the split bar, not a like
// notification of another window.
TEST_F(Attributes, NotificationsAreAnsweredForTheControlTheyCameFrom) {
    // The row is selected before any key is sent, so Delete has something to remove and a key
    // wrongly accepted would show.
    Listed l = ObjectWithSpeed();
    ASSERT_EQ(l.list->GetRowCount(), 1);
    l.list->SelectRow(l.list->GetRow(0), 9, FALSE);
    // Builds the key-down notification a common control sends to its parent. The two calls below
    // differ only in hwndFrom, which the view has to go by.
    auto key = [&](CWnd* from, UINT vk) {
        NMKEY k{};
        k.hdr.hwndFrom = from->GetSafeHwnd();
        k.hdr.code = static_cast<UINT>(-15);
        k.nVKey = vk;
        view->HandleMessage(view->GetWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&k));
    };
    // The window that must be ignored is tried first, since Delete in the list takes the attribute
    // away and leaves nothing to test.
    key(view->GetSplitBar(), VK_DELETE);
    EXPECT_TRUE(QzObjectAttributes::HasAttribute(l.a, l.speed)) << "a key of the split bar";
    key(view->GetList(), VK_DELETE);
    EXPECT_FALSE(QzObjectAttributes::HasAttribute(l.a, l.speed)) << "Delete in the list";

    WinPumpMessages();
    CWnd* frame = view->GetWindow()->GetWnd();
    auto placed = [&](CWnd* pane) {
        CRect r;
        pane->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    // A copy of the place before the move, which both checks below measure from.
    const CRect split = placed(view->GetSplitBar());
    // Moves only the bar's own window. The tree and the list stay where they are until the view is
    // told.
    view->GetSplitBar()->MoveWindow(split.left + 40, split.top, split.Width(), split.Height(), TRUE);
    // Sends the code the view takes as a moved split bar, with the sender as the only difference
    // between the two calls.
    auto moved = [&](CWnd* from) {
        NMHDR h{};
        h.hwndFrom = from->GetSafeHwnd();
        h.code = 3;
        view->HandleMessage(view->GetWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&h));
    };
    moved(view->GetList());
    EXPECT_EQ(placed(view->GetTree()).right, split.left) << "the list's notification moves nothing";
    moved(view->GetSplitBar());
    // Both panes shift by the same 40 pixels, so they still meet the bar on either side without a
    // gap.
    EXPECT_EQ(placed(view->GetTree()).right, split.left + 40) << "the tree ends at the moved split bar";
    EXPECT_EQ(placed(view->GetList()).left, split.right + 40) << "the list starts after it";
}

// The list's context menu: copy, paste and remove, each a plain enabled
// command.
TEST_F(Attributes, TheListMenuOffersCopyPasteAndRemove) {
    CUIKPopupMenu menu(view->GetWindow()->GetWnd());
    view->BuildListMenu(&menu);
    CMenu* m = menu.GetMenu();
    ASSERT_NE(m, nullptr);
    struct Entry {
        std::string text;
        UINT id;
    };
    // The command ids are written out as numbers instead of the view's constants, so a renumbering
    // shows up here.
    const Entry want[] = {{"Copy Attribut Parameter Value", 1103},
                          {"Paste Attribut Parameter Value", 1104},
                          {"Remove Attribut from objects", 1105}};
    ASSERT_EQ(m->GetMenuItemCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        CString text;
        m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        EXPECT_EQ(std::string(static_cast<const char*>(text)), want[i].text);
        EXPECT_EQ(m->GetMenuItemID(i), want[i].id) << want[i].text;
        // None of the three bits may be set, so an entry that is greyed, disabled or opens a
        // submenu fails.
        EXPECT_EQ(m->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_POPUP), 0u)
            << want[i].text;
    }
}

// A paste says why it cannot take the clipboard, and a row whose object
// lost its attribute goes at the next refresh.
TEST_F(Attributes, PastesSayWhyTheyFailAndRefreshDropsLostAttributes) {
    const int speed = Type("speed", nullptr, 3);
    Qz3dEntity* a = CreateQz3dEntity("A");
    Qz3dEntity* b = CreateQz3dEntity("B");
    QzGetCurrentLevel()->AddObject(a);
    QzGetCurrentLevel()->AddObject(b);
    QzObjectAttributes::SetAttribute(a, speed);
    QzObjectAttributes::SetAttribute(b, speed);
    CUIKEntityListCtrl* list = ListOf({std::string(kNoCategoryLabel) + "/speed"});
    ASSERT_EQ(list->GetRowCount(), 2);
    // Both rows are selected for all the cases, which is what makes the number of lines below
    // differ.
    list->SelectRange(0, list->GetRowCount() - 1, 1);
    float before = 1.5f;
    QzObjectAttributes::GetAttributeParameter(a, speed)->SetValue(&before);

    QzParameterOut* text = CreateQzParameterOut("words", "String");
    struct Case {
        std::vector<QzObject*> clipboard;
        std::string line;
        int lines;
    };
    // An empty clipboard and an object that is no parameter are refused once for the whole paste.
    // The type is compared row by row, so a "String" parameter against the two selected "Float"
    // values prints its line twice.
    const Case cases[] = {
        {{}, "Nothing to paste", 1},
        {{a}, "Can only paste value from a parameter", 1},
        {{text}, "Parameters are not of same type", 2},
    };
    for (const Case& c : cases) {
        theClipBoard.Clear(0);
        for (QzObject* o : c.clipboard) theClipBoard.AddObject(o->GetID(), o->GetID(), 0);
        // Drops the lines of the case before, so that the count belongs to this paste alone.
        NewLines();
        view->PasteValue();
        const std::vector<std::string> lines = NewLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), c.lines) << c.line;
        // A refused paste must leave the value at 1.5, whichever reason it gave.
        float read = 0.0f;
        QzObjectAttributes::GetAttributeParameter(a, speed)->GetValue(&read);
        EXPECT_FLOAT_EQ(read, before) << c.line;
    }
    theClipBoard.Clear(0);

    // Taken away in the engine without a notification, so the row is still there until Refresh
    // compares it with the object.
    QzObjectAttributes::RemoveAttribute(b, speed);
    view->Refresh();
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetRow(0)->object, a->GetID());
}

}  // namespace

// Each entry of the tree's menu does what it says once chosen: "Create ..."
// opens the attributes dialog and leaves the entry as it is, "Rename" edits
// the entry in place and opens no dialog.
TEST_F(Attributes, EachTreeMenuEntryRunsItsOwnCommand) {
    am->AddCategory("Zoo", 3);
    view->RebuildTree();
    CUIKTreeItem* zoo = Find("Zoo");
    ASSERT_NE(zoo, nullptr);
    view->GetTree()->ClearSelection(FALSE, FALSE);
    // "Rename" works on the selected entry, not on the one the menu was built for, so the two have
    // to be the same here.
    view->GetTree()->SelectItem(zoo, 9, FALSE);
    CUIKPopupMenu menu(view->GetWindow()->GetWnd());
    view->BuildTreeMenu(zoo, &menu);
    CMenu* m = menu.GetMenu();
    ASSERT_NE(m, nullptr);
    // Finds the command id by the entry's text, so the test needs no knowledge of positions. A
    // missing entry gives 0, which the ASSERTs below turn into a failure.
    auto command = [&](const std::string& entry) -> UINT {
        for (int i = 0; i < static_cast<int>(m->GetMenuItemCount()); ++i) {
            CString text;
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            if (entry == static_cast<const char*>(text)) return m->GetMenuItemID(i);
        }
        return 0;
    };
    const UINT create = command("Create Attribut/Category ...");
    const UINT rename = command("Rename");
    ASSERT_NE(create, 0u);
    ASSERT_NE(rename, 0u);
    dialogs.calls.clear();
    // Sends the command as choosing the entry would. The recording dialogs note the call with the
    // filter class they were given, here 1, and open nothing.
    view->HandleMessage(view->GetWindow(), WM_COMMAND, create, 0);
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"attributes 1"});
    EXPECT_EQ(view->GetTree()->GetEditedItem(), nullptr) << "not edited in place";
    // Forgets the dialog of the create command, so that the empty list below speaks for "Rename"
    // alone.
    dialogs.calls.clear();
    view->HandleMessage(view->GetWindow(), WM_COMMAND, rename, 0);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(view->GetTree()->GetEditedItem(), zoo) << "edited in place";
}
