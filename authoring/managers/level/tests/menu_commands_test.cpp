// The level view's context menu for each kind of clicked item and
// selection, its place and scene commands, and the keys that mark the
// composition modified.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKList.h"
#include "uikit/UIKPopupMenu.h"
#include "win/winmodal.h"
#include "win/winuser.h"

namespace {

using leveltest::LevelApp;
using LevelMenu = LevelApp;
using Menu = std::vector<std::pair<std::string, UINT>>;

// Separators are modelled as the text "-" with command 0, so whole menus can be compared with ==
// as lists of text and command pairs.
const std::pair<std::string, UINT> kSep{"-", 0};

// The array editor's folder is not part of these tests: a stand-in answers
// for it while one lives.
struct ArrayEditorStandIn {
    static CUIKEditor* Make() { return new apptest::RecordingEditor("DataArray Editor", nullptr); }
    ArrayEditorStandIn() { RegisterEditorConstructor("DataArray Editor", &Make); }
    ~ArrayEditorStandIn() { RegisterEditorConstructor("DataArray Editor", nullptr); }
};

// The entries every object menu shares, from the initial conditions to
// "Send To Level".
Menu StateBlock(bool attributes) {
    // This part does not depend on the parameter. With attributes the block has 13 entries,
    // without them 8, and both forms end in "Send To Level" with no separator after it.
    Menu m{{"Set Initial Condition", 210},
           {"Restore Initial Condition", 213},
           {"Remove Initial Condition", 214},
           kSep,
           {"Activate (A)", 218},
           {"Deactivate (D)", 219},
           kSep};
    if (attributes) {
        Menu more{{"Add Attributes", 215},
                  kSep,
                  {"Show Selected 2d/3d Entities (V)", 101},
                  {"Hide Selected 2d/3d Entities (H)", 102},
                  kSep};
        m.insert(m.end(), more.begin(), more.end());
    }
    m.push_back({"Send To Level", 211});
    return m;
}

// Parts are appended in order and nothing is put between them, so each part has to bring its own
// kSep where the menu has a line.
Menu Join(std::initializer_list<Menu> parts) {
    Menu m;
    for (const Menu& p : parts) m.insert(m.end(), p.begin(), p.end());
    return m;
}

TEST_F(LevelMenu, EntriesFollowTheClickedItemAndTheSelection) {
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* b = AddEntity("B");
    // Group members show up twice in the tree, under the group's Objects folder and under
    // Trans-Place/Frame. The test needs both, because the move entries are expected on the first
    // kind of item and not on the second.
    g->AddObject(a);
    g->AddObject(b);
    QzBehavior* script = CreateQzBehavior("A script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    a->AddScript(script);
    // The group and the script are in place before the reload, and the item pointers are looked up
    // after it, so they belong to the tree under test.
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* first = Item(lv + "/Trans-Place/Group/G/Objects/A");
    CUIKTreeItem* last = Item(lv + "/Trans-Place/Group/G/Objects/B");
    CUIKTreeItem* frameA = Item(lv + "/Trans-Place/Frame/A");
    CUIKTreeItem* frameB = Item(lv + "/Trans-Place/Frame/B");
    CUIKTreeItem* scriptItem = Item(lv + "/Trans-Place/Frame/A/A script");
    ASSERT_TRUE(first && last && frameA && frameB && scriptItem);
    const Menu tail{kSep, {"Create Group (G)", 217}, {"Save...", 205}, kSep};
    const Menu single{{"Load Script...", 206}, kSep, {"Delete (Del)", 207}, {"Rename (F2)", 208}};
    struct Case {
        const char* what;
        std::vector<CUIKTreeItem*> selection;
        CUIKTreeItem* clicked;
        Menu expected;
    };
    // With two members, A has nothing above it and is offered just Move Down, while B has nothing
    // below it and gets just Move Up. A script or a selection of several items has no "Load
    // Script...", and several items also lose "Rename (F2)".
    const Case cases[] = {
        {"first group member",
         {first},
         first,
         Join({{{"Show Setup", 204}, {"Move Down (-)", 220}, kSep}, StateBlock(true), tail, single})},
        {"last group member",
         {last},
         last,
         Join({{{"Show Setup", 204}, {"Move Up (+)", 221}, kSep}, StateBlock(true), tail, single})},
        {"a script alone",
         {scriptItem},
         scriptItem,
         Join({{{"Show In Schematic", 100}, kSep},
               StateBlock(false),
               tail,
               {{"Delete (Del)", 207}, {"Rename (F2)", 208}}})},
        {"several items", {frameA, frameB}, frameA, Join({StateBlock(true), tail, {{"Delete (Del)", 207}}})},
        {"a folder", {Item(lv + "/Trans-Place")}, Item(lv + "/Trans-Place"), {{"Select Children", 203}}},
        {"the level's Workset folder",
         {view->GetWorksetFolder()},
         view->GetWorksetFolder(),
         {{"Create Workset", 222},
          kSep,
          {"Show Workset Scripts in Schematic", 223},
          {"Hide Workset Scripts in Schematic", 224}}},
        {"a folder among several", {Item(lv + "/Trans-Place"), frameA}, Item(lv + "/Trans-Place"), {}},
    };
    for (const Case& c : cases) {
        // The items of a case are added to the selection one after another, so what the previous
        // case selected has to go first. The menu depends on the selection as well as on the
        // clicked item: Trans-Place alone gives "Select Children", but together with frame A it
        // gives an empty menu.
        tree->ClearSelection(FALSE, FALSE);
        for (CUIKTreeItem* i : c.selection) tree->SelectItem(i, 9, FALSE);
        EXPECT_EQ(MenuOf(c.clicked), c.expected) << c.what;
    }
}

// No entry of the context menu is greyed or checked: each one offered can
// be chosen.
TEST_F(LevelMenu, EveryEntryOfferedCanBeChosen) {
    AddEntity("A");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    // One item of each kind is taken: the level itself, a folder and an object, since each gets a
    // different menu.
    for (CUIKTreeItem* clicked : {view->GetLevelItem(), Item(lv + "/Trans-Place"), Item(lv + "/Trans-Place/Frame/A")}) {
        ASSERT_NE(clicked, nullptr);
        Select({clicked});
        // The menu is built here directly instead of through MenuOf, because the state of each
        // entry is needed and a Menu holds just text and command.
        CUIKPopupMenu menu(view->GetWindow()->GetWnd());
        view->BuildContextMenu(clicked, &menu);
        CMenu* m = menu.GetMenu();
        ASSERT_NE(m, nullptr);
        // An empty menu would pass the loop below without checking anything.
        ASSERT_GT(m->GetMenuItemCount(), 0) << Label(clicked);
        // The texts of offending entries are collected, not merely counted, so a failure names
        // them.
        std::vector<std::string> greyed;
        for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
            CString text;
            m->GetMenuString(i, text, MF_BYPOSITION);
            // Separators are not reported, since MF_SEPARATOR is not among the tested bits.
            if (m->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED))
                greyed.push_back(std::string(text));
        }
        EXPECT_EQ(greyed, std::vector<std::string>{}) << Label(clicked);
    }
}

// The grid editor's folder is not part of these tests: a stand-in answers
// for it while one lives.
struct GridEditorStandIn {
    static CUIKEditor* Make() { return new apptest::RecordingEditor("GridEditor", nullptr); }
    GridEditorStandIn() { RegisterEditorConstructor("GridEditor", &Make); }
    ~GridEditorStandIn() { RegisterEditorConstructor("GridEditor", nullptr); }
};

// A grid's setup is the grid editor's panel: the editor is opened the first
// time and the same one shows each grid after.
TEST_F(LevelMenu, AGridsSetupIsShownInTheOneGridEditor) {
    // Has to be alive before the first ShowSetup, which looks for an editor registered under this
    // name.
    GridEditorStandIn gridEditor;
    QzObject* first = AddObject(CreateQzGrid("G1"));
    QzObject* second = AddObject(CreateQzGrid("G2"));
    // Calls recorded while the grids were set up are dropped, so the comparison at the end covers
    // the two ShowSetup calls alone.
    services.calls.clear();
    view->ShowSetup(first, -1);
    CUIKEditor* opened = theCUIKApp.GetEditor("GridEditor");
    ASSERT_NE(opened, nullptr);
    view->ShowSetup(second, -1);
    // The same pointer shows that the lookup still finds the first editor. The count below is
    // needed as well, since a second editor of the same name could exist without the lookup
    // returning it.
    EXPECT_EQ(theCUIKApp.GetEditor("GridEditor"), opened);
    CUIKList editors;
    theCUIKApp.GetEditors(&editors, 0);
    int grids = 0;
    for (int i = 0; i < editors.GetCount(); ++i)
        if (std::string(static_cast<CUIKEditor*>(editors.GetAt(i))->GetName()) == "GridEditor") ++grids;
    editors.RemoveAll();
    EXPECT_EQ(grids, 1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"grid G1", "grid G2"}));
}

// Moving a member up or down reorders the group and the tree alike and
// stops at either end.
TEST_F(LevelMenu, MovesReorderAGroupAndItsTreeAndStopAtTheEnds) {
    QzGroup* g = AddObject(CreateQzGroup("G"));
    for (const char* name : {"A", "B", "C"}) g->AddObject(AddEntity(name));
    Reload();
    const std::string objects = Label(view->GetLevelItem()) + "/Trans-Place/Group/G/Objects";
    // The order as the group holds it, with the names run together, for example "ABC".
    auto members = [&] {
        std::string order;
        for (int i = 0; i < g->GetObjectCount(); ++i) order += g->GetObjectA(i)->GetName();
        return order;
    };
    // The order as the tree shows it. The folder is looked up by path on each call, so no pointer
    // is kept across a move, and a missing folder yields an empty string that fails the
    // comparison.
    auto shown = [&] {
        std::string order;
        CUIKTreeItem* folder = Item(objects);
        for (int i = 0; folder && i < folder->childCount; ++i) order += Label(folder->children[i]);
        return order;
    };
    // The steps below build on one another, so a wrong starting order would make each later result
    // meaningless.
    ASSERT_EQ(shown(), "ABC");
    struct Step {
        const char* selected;
        bool down;
        const char* order;
    };
    // Starting from ABC, B up gives BAC, and B up again stays BAC because B is already first. A
    // down gives BCA, and A down again stays BCA because A is last. C up then gives CBA.
    for (const Step& s : {Step{"B", false, "BAC"}, Step{"B", false, "BAC"}, Step{"A", true, "BCA"},
                          Step{"A", true, "BCA"}, Step{"C", false, "CBA"}}) {
        // The member is found by its name in the path, which stays the same wherever the earlier
        // steps have put it.
        Select({Item(objects + "/" + s.selected)});
        if (s.down)
            view->MoveItemDown();
        else
            view->MoveItemUp();
        EXPECT_EQ(members(), s.order) << s.selected << (s.down ? " down" : " up");
        EXPECT_EQ(shown(), s.order) << s.selected << (s.down ? " down" : " up");
    }
    // The keypad's minus moves up and its plus down.
    for (const Step& s : {Step{"A", false, "CAB"}, Step{"A", true, "CBA"}}) {
        Select({Item(objects + "/" + s.selected)});
        // The order is CBA from the steps above. Minus lifts A over B to give CAB, and plus takes
        // it back down to CBA, so neither key is pressed at an end of the list.
        view->OnKeyDown(s.down ? VK_ADD : VK_SUBTRACT, 0);
        EXPECT_EQ(members(), s.order) << s.selected << (s.down ? " plus" : " minus");
        EXPECT_EQ(shown(), s.order) << s.selected << (s.down ? " plus" : " minus");
    }
}

// The same item is asked for its menu three times: with no place or scene, with two of each, and
// with no current level. What changes between the results comes from the level and not from the
// item.
TEST_F(LevelMenu, PlacesAndScenesGetSubMenusAndNoLevelNoGroupEntry) {
    Qz3dEntity* f = AddEntity("F");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* item = Item(lv + "/Trans-Place/Frame/F");
    ASSERT_NE(item, nullptr);
    Select({item});
    const Menu single{{"Load Script...", 206}, kSep, {"Delete (Del)", 207}, {"Rename (F2)", 208}};
    const Menu head{{"Show Setup", 204}, kSep};
    // While there is nothing to send to, the headings "Send To Place >" and "Send To Scene >" are
    // absent together with their separators.
    EXPECT_EQ(MenuOf(item),
              Join({head, StateBlock(true), {kSep, {"Create Group (G)", 217}, {"Save...", 205}, kSep}, single}))
        << "no place, no scene";

    // No reload follows, so the menu has to read places and scenes from the level at the moment it
    // is built.
    AddPlace("P0");
    AddPlace("P1");
    AddScene("S0");
    AddScene("S1");
    // The headings carry command 0 like a separator. A target's command is a base plus its index:
    // P1 has index 1 and gets 300 + 1 = 301, and S1 gets 800 + 1 = 801.
    EXPECT_EQ(MenuOf(item), Join({head,
                                  StateBlock(true),
                                  {{"Send To Place >", 0},
                                   {"  P0", 300},
                                   {"  P1", 301},
                                   kSep,
                                   {"Send To Scene >", 0},
                                   {"  S0", 800},
                                   {"  S1", 801},
                                   kSep,
                                   {"Create Group (G)", 217},
                                   {"Save...", 205},
                                   kSep},
                                  single}));

    QzLevel* current = QzGetCurrentLevel();
    // The level is cleared just while the menu is built and is put back before the comparison, so
    // the rest of the test runs with it again.
    QzSetCurrentLevel(nullptr);
    Menu none = MenuOf(item);
    QzSetCurrentLevel(current);
    // Without a current level "Create Group (G)" disappears along with the two send sections and
    // the separator in front of them, so "Save..." follows "Send To Level" directly.
    EXPECT_EQ(none, Join({head, StateBlock(true), {{"Save...", 205}, kSep}, single})) << "no current level";
    EXPECT_NE(f, nullptr);
}

TEST_F(LevelMenu, PlaceCommandsSendTheSelectionToTheIndexedPlace) {
    Qz3dEntity* f = AddEntity("F");
    QzPlace* p0 = AddPlace("P0");
    QzPlace* p1 = AddPlace("P1");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    struct Case {
        UINT command;
        QzPlace* place;
    };
    // With two places the valid commands are 300 and 301. 302 is index 2, one past the end, and
    // 702 is far beyond it, so both must leave the entity where it was. 301 runs before 300 so
    // that the last step moves the entity from one place to another.
    const Case cases[] = {{702, nullptr}, {302, nullptr}, {301, p1}, {300, p0}};
    for (const Case& c : cases) {
        // Sending the entity to a place moves its item to another folder, so the item is looked up
        // by object ID for each case.
        CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
        ASSERT_NE(item, nullptr);
        Select({item});
        QzPlace* before = f->GetReferencePlace();
        view->OnCommand(c.command, 0);
        EXPECT_EQ(f->GetReferencePlace(), c.place ? c.place : before) << c.command;
    }
    // The entity must be listed under its final place and must have left both P1, where it was one
    // step earlier, and Trans-Place.
    EXPECT_NE(Item(lv + "/Place/P0/Frame/F"), nullptr);
    EXPECT_EQ(Item(lv + "/Place/P1/Frame/F"), nullptr);
    EXPECT_EQ(Item(lv + "/Trans-Place/Frame/F"), nullptr);
}

// Show and hide act on entities and meshes only, and their "Visible" cell
// follows; the creation buttons make objects under their fixed names.
TEST_F(LevelMenu, ShowHideAndTheCreationButtonsDoWhatTheySay) {
    Qz3dEntity* f = AddEntity("F");
    QzMesh* m = AddObject(CreateQzMesh("M"));
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* fi = Item(lv + "/Trans-Place/Frame/F");
    CUIKTreeItem* mi = Item(lv + "/Trans-Place/Mesh/M");
    CUIKTreeItem* gi = Item(lv + "/Trans-Place/Group/G");
    ASSERT_TRUE(fi && mi && gi);
    // Taken before any command runs, to show later that the group's flags stay untouched although
    // the group is selected too.
    const std::uint32_t groupFlags = g->GetBeObjectFlags();
    struct Step {
        UINT command;
        int visible;
        std::uint32_t cell;
        int image;  // in the cell image list: 5 the closed eye, 6 the open eye
    };
    // Hide comes first so that Show has something to undo.
    const Step steps[] = {{kLevelCmdHideEntities, 0, kCellOff, 5}, {kLevelCmdShowEntities, 1, kCellOn, 6}};
    for (const Step& s : steps) {
        // Entity, mesh and group are selected together, so one command meets both the objects it
        // acts on and one it must skip.
        Select({fi, mi, gi});
        view->OnCommand(s.command, 0);
        EXPECT_EQ(f->IsVisible() != 0, s.visible != 0) << s.command;
        EXPECT_EQ(m->IsVisible() != 0, s.visible != 0) << s.command;
        EXPECT_EQ(g->GetBeObjectFlags(), groupFlags) << s.command;
        for (CUIKTreeItem* item : {fi, mi}) {
            CUIKListCell* cell = tree->GetCell(item, ColumnVisible);
            ASSERT_NE(cell, nullptr);
            // Both state bits are masked out and compared at once, so a cell with on and off set
            // together fails as well.
            EXPECT_EQ(cell->flags & (kCellOn | kCellOff), s.cell) << s.command;
            // The image the tree draws for that state.
            const int shown = (cell->flags & UIK_TREECELL_IMAGE3)   ? cell->image3
                              : (cell->flags & UIK_TREECELL_IMAGE2) ? cell->image2
                                                                    : cell->image;
            EXPECT_EQ(shown, s.image) << s.command;
        }
        // The group has no cell at all in this column, so there is no state to show for it.
        EXPECT_EQ(tree->GetCell(gi, ColumnVisible), nullptr);
    }

    // Lines logged so far are read and dropped, so the next call returns those of the two create
    // commands.
    NewLines();
    // The counts before creation double as the indexes of the new objects: with n scenes before,
    // the new one is GetScene(n).
    const int scenes = level->GetSceneCount(), places = level->GetPlaceCount();
    view->OnCommand(kLevelCreateScene, 0);
    view->OnCommand(kLevelCreatePlace, 0);
    ASSERT_EQ(level->GetSceneCount(), scenes + 1);
    ASSERT_EQ(level->GetPlaceCount(), places + 1);
    EXPECT_STREQ(level->GetScene(scenes)->GetName(), "New Scene");
    EXPECT_STREQ(level->GetPlace(places)->GetName(), "New Place");
    const std::vector<std::string> lines = NewLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Place Created  : New Place"), lines.end());
    // The new place is the selection.
    CUIKTreeItem* placeItem = tree->FindObjectItem(level->GetPlace(places)->GetID(), view->GetLevelItem());
    // The three items selected for the show and hide steps must have been replaced, not added to.
    ASSERT_EQ(tree->GetSelection().size(), 1u);
    EXPECT_EQ(tree->GetFirstSelectedItem(), placeItem);
}

// Select Children puts every child of the selected items in the tree's
// selection and their entities in the 3D layout's: an entity itself, a
// place's entities, a group's member entities.
TEST_F(LevelMenu, SelectChildrenSelectsTheChildrenAndTheirEntitiesIn3D) {
    QzScene* scene = QzGetCurrentScene();
    ASSERT_NE(scene, nullptr);
    Qz3dEntity* a = AddEntity("A");
    QzPlace* p = AddPlace("P");
    Qz3dEntity* e = AddEntity("E");
    p->AddEntity(e);
    // The group gets one entity and one mesh. The mesh is there to show that it does not turn up
    // among the entities selected in 3D.
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Qz3dEntity* member = AddEntity("Member");
    g->AddObject(member);
    g->AddObject(AddObject(CreateQzMesh("M")));
    // The element type is written out because the pointers have different types, and a plain
    // braced list could not deduce a common one.
    for (QzObject* o : std::initializer_list<QzObject*>{a, p, e, g, member}) scene->AddObjectToScene(o, 1);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* places = Item(lv + "/Place");
    CUIKTreeItem* frames = Item(lv + "/Trans-Place/Frame");
    CUIKTreeItem* groups = Item(lv + "/Trans-Place/Group");
    ASSERT_TRUE(places && frames && groups);
    for (CUIKTreeItem* item : {places, frames, groups}) Reveal(item);
    struct Case {
        std::vector<CUIKTreeItem*> folders;
        std::vector<std::string> children, entities;
    };
    // The first case selects two folders at once: P contributes its entity E, and G contributes
    // Member but not the mesh M. In the second, Trans-Place/Frame lists A and Member but not E,
    // which was added to P.
    const Case cases[] = {
        {{places, groups}, {lv + "/Place/P", lv + "/Trans-Place/Group/G"}, {"E", "Member"}},
        {{frames}, {lv + "/Trans-Place/Frame/A", lv + "/Trans-Place/Frame/Member"}, {"A", "Member"}},
    };
    for (const Case& c : cases) {
        tree->ClearSelection(FALSE, FALSE);
        for (CUIKTreeItem* folder : c.folders) tree->SelectItem(folder, 9, FALSE);
        view->OnCommand(kLevelCmdSelectChildren, 0);
        std::vector<std::string> selected;
        for (CUIKTreeItem* item : tree->GetSelection()) selected.push_back(PathOf(item));
        // Vectors are compared, so the order of the selection counts as well as its contents.
        EXPECT_EQ(selected, c.children);
        EXPECT_EQ(SelectedIn3D(), c.entities);
    }
}

// The Expand and Colapse buttons open or close each selected item with all
// of its descendants.
TEST_F(LevelMenu, ExpandAndCollapseButtonsReachEveryDescendant) {
    QzGroup* g = AddObject(CreateQzGroup("G"));
    g->AddObject(AddEntity("Member"));
    Reload();
    const std::string gp = Label(view->GetLevelItem()) + "/Trans-Place/Group/G";
    CUIKTreeItem* gi = Item(gp);
    CUIKTreeItem* objects = Item(gp + "/Objects");
    ASSERT_TRUE(gi && objects);
    Reveal(gi);
    struct Step {
        UINT button;
        bool expanded;
    };
    // The last Expand follows a Collapse, so it must open the items even if they were already open
    // when the test began.
    for (const Step& s : {Step{kLevelExpand, true}, Step{kLevelCollapse, false}, Step{kLevelExpand, true}}) {
        Select({gi});
        view->OnCommand(s.button, 0);
        // Just the group is selected. Its Objects folder, checked next, can follow only if the
        // command goes down into the descendants.
        EXPECT_EQ((gi->flags & UIK_TREE_EXPANDED) != 0, s.expanded) << s.button;
        EXPECT_EQ((objects->flags & UIK_TREE_EXPANDED) != 0, s.expanded) << s.button;
    }
}

// The Create Array button makes "New Array" in the level, announces it,
// and opens it in a new array editor.
TEST_F(LevelMenu, CreateArrayAnnouncesTheArrayAndOpensItsEditor) {
    ArrayEditorStandIn arrayEditor;
    // The listener is created before the command and records the two notifications in the order
    // they arrive. The comparison below requires ObjectCreated to come before SetupOpened.
    apptest::Listener heard({UINotify::ObjectCreated, UINotify::SetupOpened});
    services.calls.clear();
    // Serves as the index of the new array too, since one more object is expected at the end of
    // the level's list.
    const int objects = level->GetObjectCount();
    view->OnCommand(kLevelCreateArray, 0);
    ASSERT_EQ(level->GetObjectCount(), objects + 1);
    QzObject* array = level->GetObjectA(objects);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetClassID(), QZCID_DATAARRAY);
    EXPECT_STREQ(array->GetName(), "New Array");
    EXPECT_EQ(heard.heard, (std::vector<UINT>{UINotify::ObjectCreated, UINotify::SetupOpened}));
    EXPECT_EQ(services.calls, (std::vector<std::string>{"edit New Array"}));
    // The array must already have its item in the tree, without a Reload from the test.
    EXPECT_NE(tree->FindObjectItem(array->GetID(), view->GetLevelItem()), nullptr);
}

// The menu commands and buttons that edit the composition mark it modified
// as its keys do; those that only show, select or open something do not.
TEST_F(LevelMenu, EditingCommandsAndButtonsMarkTheCompositionModified) {
    Qz3dEntity* f = AddEntity("F");
    Reload();
    struct Case {
        UINT command;
        int modified;
    };
    // The entity is in no group, yet the move commands are expected to mark the composition: the
    // flag follows from the command, not from whether anything changed place.
    const Case cases[] = {
        {kLevelCmdShowInSchematic, 0},
        {kLevelCmdSelectChildren, 0},
        {kLevelCmdNothing, 0},
        {kLevelCmdShowWorksetScripts, 0},
        {kLevelCmdHideWorksetScripts, 0},
        {kLevelExpand, 0},
        {kLevelCollapse, 0},
        {kLevelShowHide, 0},
        {kLevelCmdHideEntities, 1},
        {kLevelCmdShowEntities, 1},
        {kLevelCmdSetInitial, 1},
        {kLevelCmdRestoreInitial, 1},
        {kLevelCmdRemoveInitial, 1},
        {kLevelCmdDeactivate, 1},
        {kLevelCmdActivate, 1},
        {kLevelCmdMoveDown, 1},
        {kLevelCmdMoveUp, 1},
        {kLevelCmdSendToLevel, 1},
        {kLevelCmdPlaceBase, 1},
        {kLevelCreatePlace, 1},
        {kLevelCreateScene, 1},
        {kLevelSetInitial, 1},
        {kLevelCreateWorkset, 1},
        {kLevelCmdCreateGroup, 1},
        {kLevelCmdSceneBase, 1},
    };
    for (const Case& c : cases) {
        // Several of these commands rearrange the tree or change the selection, so the item is
        // found and selected afresh for each case.
        CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
        ASSERT_NE(item, nullptr);
        Select({item});
        // Cleared after the selection is made, so that what is read below comes from the command
        // alone.
        SetLevelModified(0);
        view->OnCommand(c.command, 0);
        EXPECT_EQ(IsLevelModified(), c.modified) << c.command;
    }
    EXPECT_NE(QzGetObjectByName("New Group"), nullptr) << "the group command made its group";
}

// A name or a priority typed into the tree is kept or asked about.
TEST_F(LevelMenu, RenamingAndRepriorisingMarkTheCompositionModified) {
    Qz3dEntity* f = AddEntity("F");
    Reload();
    CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    ASSERT_NE(item, nullptr);
    // Column -1 stands for the item's label, which is edited through EditLabel, while a real
    // column goes through EditCell.
    for (int column : {-1, static_cast<int>(ColumnPriority)}) {
        SetLevelModified(0);
        CUIKLabelEdit* edit = column == -1 ? tree->EditLabel(item) : tree->EditCell(item, column);
        ASSERT_NE(edit, nullptr);
        // The same text works for both passes, as a name and as a number for the priority.
        edit->SetWindowText("17");
        // Called directly to finish the edit, since no key press or loss of focus ends it here.
        view->OnLabelEditEnd();
        EXPECT_EQ(IsLevelModified(), 1) << column;
    }
}

TEST_F(LevelMenu, KeysMarkTheCompositionModifiedButSpaceDigitsAndPlainC) {
    Reload();
    struct Case {
        UINT key;
        bool ctrl;
        int modified;
    };
    // C marks the composition with Ctrl and not without it, whereas V marks it either way.
    const Case cases[] = {{VK_F2, false, 1}, {VK_DELETE, false, 1},   {'H', false, 1},    {'C', true, 1},
                          {'V', true, 1},    {'V', false, 1},         {'A', false, 1},    {'D', false, 1},
                          {'G', false, 1},   {VK_SUBTRACT, false, 1}, {VK_ADD, false, 1}, {VK_SPACE, false, 0},
                          {'1', false, 0},   {'2', false, 0},         {'C', false, 0}};
    for (const Case& c : cases) {
        // Nothing is selected, so even Delete or F2 has no object to work on. The expected marks
        // therefore come from the key itself.
        tree->ClearSelection(FALSE, FALSE);
        BYTE state[256] = {};
        // In a Win32 keyboard state the high bit, 0x80, means that the key is down.
        if (c.ctrl) state[VK_CONTROL] = 0x80;
        SetKeyboardState(state);
        SetLevelModified(0);
        view->OnKeyDown(c.key, 0);
        EXPECT_EQ(IsLevelModified(), c.modified) << c.key << (c.ctrl ? " with Ctrl" : "");
    }
    // SetKeyboardState outlasts the loop, so it is reset to keep a pressed Ctrl from reaching
    // later tests.
    BYTE none[256] = {};
    SetKeyboardState(none);
}

// The create buttons of the toolbar are pushed by a click and come back up
// once their object is made.
TEST_F(LevelMenu, TheCreateButtonsComeBackUpOnceTheirWorkIsDone) {
    // Needed for kLevelCreateArray, which opens an array editor.
    ArrayEditorStandIn arrays;
    Qz3dEntity* f = AddEntity("F");
    Reload();
    for (UINT button : {kLevelCreateGroup, kLevelCreateArray, kLevelCreateWorkset, kLevelCreateScript}) {
        CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
        ASSERT_NE(item, nullptr);
        Select({item});
        // The cast gives null both for a missing control and for one of another class, and the
        // assertion stops the test in either case.
        auto* pushed = dynamic_cast<CUIKButton*>(view->GetWindow()->GetControl(button));
        ASSERT_NE(pushed, nullptr) << button;
        // OnCommand is called without a real click, so the pushed state that a click would leave
        // is set by hand.
        pushed->SetCheck(1);
        view->OnCommand(button, 0);
        EXPECT_EQ(pushed->GetCheck(), 0) << button;
    }
}

// A right click in the tree opens the menu where the pointer is.
TEST_F(LevelMenu, TheContextMenuOpensAtThePointer) {
    Qz3dEntity* f = AddEntity("F");
    Reload();
    Pump();
    CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    ASSERT_NE(item, nullptr);
    Reveal(item);
    tree->CollectShownItems(nullptr);
    Select({item});
    Pump();
    // A point on the item's icon or label.
    const int y = item->top - tree->GetScrollPosition(SB_VERT) + item->height / 2;
    POINT at{-1, y};
    // Tries one pixel after another from the left until the row's item is hit on a wanted part.
    // The -1 in at.x means not found yet and also ends the loop once replaced. The point is set 2
    // pixels further in, so a first hit at x = 40 gives 42.
    for (int x = 0; x < 400 && at.x < 0; ++x) {
        int column = 0;
        std::uint32_t part = 0;
        CUIKTreeItem* hit = tree->HitTest(x, y, &column, &part);
        if (hit == item && (part & 0x34)) at.x = x + 2;
    }
    ASSERT_GE(at.x, 0);
    ::ClientToScreen(tree->GetSafeHwnd(), &at);
    // If x and y were equal, a menu opened with the two swapped would pass unnoticed.
    ASSERT_GT(at.y - at.x, 8) << "a point whose two coordinates differ";
    ::SetCursorPos(at.x, at.y);
    // Starts at -1, so a menu that never opens fails the comparisons at the end.
    RECT shown{-1, -1, -1, -1};
    // The menu is open just while HandleMessage is running, so its rectangle has to be read from
    // inside this callback. The position is taken at the first idle call.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::Menu && s.idleCount == 0) ::GetWindowRect(s.window, &shown);
        return s.kind == WinModalKind::Menu ? FALSE : TRUE;
    });
    // The notification header has no coordinates, so the view must get the position from the
    // pointer, which was set above.
    NMHDR click{tree->GetSafeHwnd(), kLevelTree, static_cast<UINT>(-5)};
    view->HandleMessage(view->GetWindow(), WM_NOTIFY, kLevelTree, reinterpret_cast<LPARAM>(&click));
    // The callback refers to the local rectangle, so it is removed before that goes out of scope.
    WinSetModalScript({});
    EXPECT_EQ(shown.left, at.x);
    EXPECT_EQ(shown.top, at.y);
}

}  // namespace
