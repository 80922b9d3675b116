// The level view's tree: where each kind of object is filed, the scene
// list's order, the cells' texts, and which notifications the editor
// follows.
#include <climits>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSound.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "host/Layout3DShortcuts.h"
#include "sys/debugout.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainFrame.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"
#include "win/commctrl_imagelist.h"
#include "zelktest/WindowPictures.h"

namespace {

using leveltest::LevelApp;
using LevelTree = LevelApp;

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(LevelTree, FilesEachKindOfObjectInItsFolderOfEachBranch) {
    QzPlace* p = AddPlace("P");
    Qz3dEntity* e = AddEntity("E");
    p->AddEntity(e);
    QzScene* s = AddScene("S");
    s->AddObjectToScene(p, 1);
    AddEntity("F");
    AddEntity("T", QZENTITY_TARGETCAMERA);
    AddEntity("L", QZENTITY_TARGETLIGHT);
    AddObject(CreateQzMesh("M"));
    // A level whose name sorts after its scenes' still heads the tree.
    level->SetName("Zz level");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    const std::vector<std::string> paths = Paths();
    struct Case {
        std::string path;
        bool present;
    };
    const Case cases[] = {
        {lv + "/Trans-Place/Frame/F", true},  {lv + "/Trans-Place/Camera/T", true},
        {lv + "/Trans-Place/Light/L", true},  {lv + "/Trans-Place/Mesh/M", true},
        {lv + "/Place/P/Frame/E", true},      {"S/Place/P/Frame/E", true},
        {lv + "/Trans-Place/Frame/E", false}, {lv + "/Trans-Place/Frame/T", false},
        {lv + "/Trans-Place/Frame/L", false}, {"S/Entity/Frame/E", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Has(paths, c.path), c.present) << c.path;
    // The level's part comes first, the scene after it with its own folders.
    ASSERT_GE(tree->GetRootItem()->childCount, 2);
    EXPECT_EQ(tree->GetRootItem()->children[0], view->GetLevelItem());
    CUIKTreeItem* sceneItem = Item("S");
    ASSERT_NE(sceneItem, nullptr);
    EXPECT_EQ(sceneItem->flags & 0x44u, 0x44u);
    std::vector<std::string> top;
    for (int i = 0; i < sceneItem->childCount; ++i) top.push_back(Label(sceneItem->children[i]));
    EXPECT_EQ(top, (std::vector<std::string>{"Game Master Scene", "Entity", "Place", "Workset"}));
}

TEST_F(LevelTree, EmptyClassFoldersAreHiddenUntilTheyHoldSomething) {
    AddEntity("F");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    tree->Expand(Item(lv + "/Trans-Place"), 2);
    tree->CollectShownItems(nullptr);
    const char* empty[] = {
        "2D Sprite", "3D Object", "3D Sprite", "Array",    "Camera", "Character", "Curve",  "Globals Animation",
        "Group",     "Grid",      "Light",     "Material", "Mesh",   "Sound",     "Texture"};
    for (const char* name : empty) {
        CUIKTreeItem* folder = Item(lv + "/Trans-Place/" + name);
        ASSERT_NE(folder, nullptr) << name;
        EXPECT_EQ(folder->flags & 0x880u, 0x880u) << name;
        EXPECT_FALSE(tree->IsItemShown(folder)) << name;
    }
    EXPECT_TRUE(tree->IsItemShown(Item(lv + "/Trans-Place/Frame")));
    // An empty level still shows its four folders.
    std::vector<std::string> top;
    for (int i = 0; i < view->GetLevelItem()->childCount; ++i) top.push_back(Label(view->GetLevelItem()->children[i]));
    EXPECT_EQ(top, (std::vector<std::string>{"Game Master Level", "Place", "Trans-Place", "Workset"}));
}

TEST_F(LevelTree, SceneListIsInNameOrderWithTheUnnamedSceneFirst) {
    for (const char* name : {"b", "A", "c", ""}) AddScene(name);
    Reload();
    CListBox* list = view->GetSceneList();
    ASSERT_EQ(list->GetCount(), 4);
    std::vector<std::string> order;
    for (int i = 0; i < list->GetCount(); ++i) {
        QzObject* scene = QzGetObject(static_cast<QZ_ID>(list->GetItemData(i)));
        ASSERT_NE(scene, nullptr);
        order.push_back(scene->GetName() ? scene->GetName() : "");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"", "A", "b", "c"}));
}

TEST_F(LevelTree, PriorityCellShowsEveryIntInFull) {
    struct Case {
        int priority;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {12, "12"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const Case& c : cases) {
        Qz3dEntity* e = AddEntity("F");
        e->SetPriority(c.priority);
        Reload();
        CUIKTreeItem* item = tree->FindObjectItem(e->GetID(), nullptr);
        ASSERT_NE(item, nullptr);
        CUIKListCell* cell = tree->GetCell(item, ColumnPriority);
        ASSERT_NE(cell, nullptr);
        view->RefreshCell(item, ColumnPriority, cell);
        EXPECT_STREQ(cell->GetText(), c.text);
    }
}

TEST_F(LevelTree, SortOrdersPutPinnedFirstThenNamesOrTheHigherPriority) {
    Qz3dEntity* low = AddEntity("alpha");
    low->SetPriority(1);
    // Above the level's own priority: the level still comes first.
    Qz3dEntity* high = AddEntity("beta");
    high->SetPriority(40000);
    Qz3dEntity* twin = AddEntity("Gamma");
    twin->SetPriority(40000);
    Qz3dEntity* unnamed = AddEntity("");
    // An animation is no behavioral object: it has no priority.
    QzObject* still = AddObject(CreateQzKeyedAnimation("Zed"));
    // Items as the tree holds them: an object item names its object by id,
    // a folder has only its text.
    auto item = [](QZ_ID object, const char* text, std::uint32_t flags) {
        auto* i = new CUIKTreeItem;
        i->object = object;
        i->text = text;
        i->flags = flags | (object ? kItemObject : 0);
        return std::unique_ptr<CUIKTreeItem>(i);
    };
    auto lv = item(level->GetID(), "", 0), a = item(low->GetID(), "", 0), b = item(high->GetID(), "", 0),
         g = item(twin->GetID(), "", 0), none = item(unnamed->GetID(), "", 0), m = item(still->GetID(), "", 0),
         folder = item(0, "Camera", 0), pinned = item(0, "Workset", kItemPinned),
         pinned2 = item(0, "Game Master Level", kItemPinned);
    using Compare = int (*)(const void*, const void*);
    struct Case {
        Compare compare;
        CUIKTreeItem* first;
        CUIKTreeItem* second;
        int sign;
    };
    const Case cases[] = {
        {LevelView::CompareItemsByName, pinned.get(), a.get(), -1},
        {LevelView::CompareItemsByName, a.get(), folder.get(), -1},
        {LevelView::CompareItemsByName, folder.get(), g.get(), -1},
        {LevelView::CompareItemsByName, b.get(), g.get(), -1},
        {LevelView::CompareItemsByName, none.get(), a.get(), -1},
        {LevelView::CompareItemsByName, pinned2.get(), pinned.get(), -1},
        {LevelView::CompareItemsByPriority, pinned.get(), lv.get(), -1},
        {LevelView::CompareItemsByPriority, pinned2.get(), pinned.get(), -1},
        {LevelView::CompareItemsByPriority, lv.get(), b.get(), -1},
        {LevelView::CompareItemsByPriority, b.get(), a.get(), -1},
        {LevelView::CompareItemsByPriority, b.get(), g.get(), -1},
        {LevelView::CompareItemsByPriority, m.get(), a.get(), 0},
        {LevelView::CompareItemsByPriority, folder.get(), a.get(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Label(c.first)) + " / " + Label(c.second));
        const CUIKTreeItem* x = c.first;
        const CUIKTreeItem* y = c.second;
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(c.compare(&x, &y)), c.sign);
        EXPECT_EQ(sign(c.compare(&y, &x)), -c.sign);
    }
}

// The editor hands each notification it follows to its view: loaded
// objects join the level, a renamed scene is listed under its new name, a
// deleted object leaves the tree, and a new composition fills the tree.
TEST_F(LevelTree, TheEditorPassesEachNotificationOnToItsView) {
    auto word = [](QzObject* o) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())); };
    QzScene* s = AddScene("Before");
    QzScene* gone = AddScene("Gone");
    Reload();

    s->SetName("After");
    SendUINotification(UINotify::ObjectChanged, nullptr, word(s));
    CListBox* list = view->GetSceneList();
    ASSERT_EQ(list->GetCount(), 2);
    CString text;
    list->GetText(0, text);
    EXPECT_EQ(std::string(static_cast<const char*>(text)), "After");

    // A scene leaves no report of its own when it goes: only the deletion
    // notice takes its branch and its list entry away.
    const QZ_ID goneId = gone->GetID();
    QzDestroyObject(gone);
    SendUINotification(UINotify::ObjectsDeleted, nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(goneId)));
    EXPECT_EQ(tree->FindObjectItem(goneId, nullptr), nullptr);
    EXPECT_EQ(list->GetCount(), 1);

    QzScene* loadedScene = CreateQzScene("Loaded");
    QzPlace* loadedPlace = CreateQzPlace("Loaded place");
    Qz3dEntity* loadedEntity = CreateQz3dEntity("Loaded entity");
    QzObjectArray* loaded = CreateQzObjectArray();
    for (QzObject* o : std::initializer_list<QzObject*>{loadedScene, loadedPlace, loadedEntity}) loaded->InsertRear(o);
    const int scenes = level->GetSceneCount(), places = level->GetPlaceCount();
    SendUINotification(UINotify::LoadedObjects, nullptr, loaded);
    DeleteQzObjectArray(loaded);
    EXPECT_EQ(level->GetSceneCount(), scenes + 1);
    EXPECT_EQ(level->GetPlaceCount(), places + 1);
    EXPECT_TRUE(loadedEntity->IsInScene(level->GetLevelScene(), nullptr));

    // A script made on an entity shows under the entity's row.
    Qz3dEntity* owner = AddEntity("Owner");
    Reload();
    CUIKTreeItem* ownerItem = tree->FindObjectItem(owner->GetID(), view->GetLevelItem());
    ASSERT_NE(ownerItem, nullptr);
    const int rows = ownerItem->childCount;
    QzBehavior* script = CreateQzBehavior("Walk");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    owner->AddScript(script);
    SendUINotification(UINotify::ObjectCreated, nullptr, word(script));
    ASSERT_EQ(ownerItem->childCount, rows + 1);
    EXPECT_EQ(tree->FindObjectItem(script->GetID(), ownerItem), ownerItem->children[rows]);

    view->ClearTree();
    ASSERT_EQ(tree->FindObjectItem(s->GetID(), nullptr), nullptr);
    SendUINotification(UINotify::CompositionLoaded, nullptr, nullptr);
    EXPECT_NE(tree->FindObjectItem(s->GetID(), nullptr), nullptr);
}

// The main window turns the engine's word that an object joined or left a
// scene or a group (the object first, its container second) into the
// editors' notice: the level view follows each, in the order they come.
TEST_F(LevelTree, MembershipWordsOfTheEngineReachTheViewThroughTheMainWindow) {
    QzScene* s = AddScene("S");
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Qz3dEntity* f = AddEntity("F");
    Reload();
    const std::string inGroup = Label(view->GetLevelItem()) + "/Trans-Place/Group/G/Objects/F";
    const std::string inScene = "S/Entity/Frame/F";
    struct Step {
        const char* what;
        std::function<void()> engine;
        const std::string* path;
        bool shown;
    };
    auto word = [&](UINT message, QzObject* container) {
        QzSendHostMessage(message, f->GetID(), static_cast<std::intptr_t>(container->GetID()));
    };
    const Step steps[] = {
        {"joins the group", [&] { g->AddObject(f), word(kUIKEngineObjectsMessage52, g); }, &inGroup, true},
        {"joins the scene", [&] { s->AddObjectToScene(f, 1); }, &inScene, true},
        {"leaves the group", [&] { g->RemoveObject(f), word(kUIKEngineObjectsMessage53, g); }, &inGroup, false},
        {"leaves the scene", [&] { s->RemoveObjectFromScene(f, 1); }, &inScene, false},
        {"joins the group again", [&] { g->AddObject(f), word(kUIKEngineObjectsMessage52, g); }, &inGroup, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.engine();
        Pump();
        EXPECT_EQ(Item(*step.path) != nullptr, step.shown);
    }
    // A word naming an object that no longer exists reaches no one.
    const int rows = static_cast<int>(Paths().size());
    QzScene* gone = AddScene("Gone");
    const QZ_ID goneId = gone->GetID();
    QzDestroyObject(gone);
    QzSendHostMessage(QZWM_SCENEOBJECTADDED, f->GetID(), static_cast<std::intptr_t>(goneId));
    Pump();
    EXPECT_EQ(static_cast<int>(Paths().size()), rows);
}

// The two activity cells each read their own bit of the object's flags in
// the item's scene: 1 active at the scene's start, 8 active now.
TEST_F(LevelTree, ActivityCellsEachReadTheirOwnSceneFlag) {
    Qz3dEntity* f = AddEntity("F");
    Reload();
    CUIKTreeItem* item = tree->FindObjectItem(f->GetID(), view->GetLevelItem());
    ASSERT_NE(item, nullptr);
    QzScene* levelScene = level->GetLevelScene();
    struct Case {
        std::uint32_t flags;
        bool atStart, now;
    };
    const Case cases[] = {{0x0, false, false}, {0x1, true, false},  {0x8, false, true},
                          {0x9, true, true},   {0x2, false, false}, {0x4, false, false}};
    auto stateOf = [&](int column) {
        CUIKListCell* cell = tree->GetCell(item, column);
        view->RefreshCell(item, column, cell);
        return cell->flags & (kCellOn | kCellNotApplicable | kCellOff);
    };
    for (const Case& c : cases) {
        levelScene->SetObjectFlags(f, c.flags);
        EXPECT_EQ(stateOf(ColumnActiveAtStart), c.atStart ? kCellOn : kCellOff) << c.flags;
        EXPECT_EQ(stateOf(ColumnActiveNow), c.now ? kCellOn : kCellOff) << c.flags;
    }
}

// A reset brings the groups' member rows back in line with the engine:
// members that left go, members that joined come.
TEST_F(LevelTree, AResetResyncsTheMembersOfEveryGroup) {
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* b = AddEntity("B");
    Qz3dEntity* c = AddEntity("C");
    Qz3dEntity* d = AddEntity("D");
    g->AddObject(a);
    g->AddObject(b);
    g->AddObject(d);
    Reload();
    const std::string objects = Label(view->GetLevelItem()) + "/Trans-Place/Group/G/Objects/";
    ASSERT_NE(Item(objects + "A"), nullptr);
    ASSERT_NE(Item(objects + "B"), nullptr);
    ASSERT_EQ(Item(objects + "C"), nullptr);
    ASSERT_NE(Item(objects + "D"), nullptr);
    // The first row (A) and a middle one (B) leave.
    g->RemoveObject(a);
    g->RemoveObject(b);
    g->AddObject(c);
    SendUINotification(UINotify::Reset, nullptr, nullptr);
    EXPECT_EQ(Item(objects + "A"), nullptr);
    EXPECT_EQ(Item(objects + "B"), nullptr);
    EXPECT_NE(Item(objects + "C"), nullptr);
    EXPECT_NE(Item(objects + "D"), nullptr);
}

// The priority column is filled in by the tree as it draws each row.
TEST_F(LevelTree, ThePriorityCellIsFilledWhenItsRowIsDrawn) {
    Qz3dEntity* e = AddEntity("F");
    e->SetPriority(12);
    Reload();
    CUIKTreeItem* item = tree->FindObjectItem(e->GetID(), nullptr);
    ASSERT_NE(item, nullptr);
    Reveal(item);
    tree->CollectShownItems(nullptr);
    tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    CUIKListCell* cell = tree->GetCell(item, ColumnPriority);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(cell->GetText(), "12");
}

// How often each row's priority cell was filled, that is how often the row
// was drawn, while the counter is in place of the view's own filler.
std::map<void*, int> gRowsDrawn;
CUIKListCell::DrawCallback gPriorityFiller = nullptr;
void CountRowDrawn(void* item, int cellIndex, CUIKListCell* cell) {
    ++gRowsDrawn[item];
    if (gPriorityFiller) gPriorityFiller(item, cellIndex, cell);
}

// Objects a file brought are selected and scrolled to in the tree, which is
// drawn once for all of them, not once for each step.
TEST_F(LevelTree, LoadedObjectsAreDrawnOnceWithTheLastOneSelected) {
    Qz3dEntity* zed = AddEntity("Zed");
    Reload();
    CUIKTreeItem* zedItem = tree->FindObjectItem(zed->GetID(), nullptr);
    ASSERT_NE(zedItem, nullptr);
    Reveal(zedItem);
    tree->CollectShownItems(nullptr);
    tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    CUIKListCell* cell = tree->GetCell(zedItem, ColumnPriority);
    ASSERT_NE(cell, nullptr);
    gPriorityFiller = cell->callback;
    cell->callback = CountRowDrawn;
    gRowsDrawn.clear();
    // More than the view shows, named to sort just above the one there was:
    // the last of them is scrolled to and the old one shows below it.
    QzObjectArray* loaded = CreateQzObjectArray();
    std::vector<QZ_ID> ids;
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Loaded %03d", i);
        Qz3dEntity* entity = CreateQz3dEntity(name);
        ids.push_back(entity->GetID());
        loaded->InsertRear(entity);
    }
    SendUINotification(UINotify::LoadedObjects, nullptr, loaded);
    DeleteQzObjectArray(loaded);
    cell->callback = gPriorityFiller;
    CUIKTreeItem* last = tree->FindObjectItem(ids.back(), view->GetLevelItem());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(tree->GetSelectedCount(), 1);
    EXPECT_EQ(tree->GetFirstSelectedItem(), last);
    RECT client{};
    tree->GetClientRect(&client);
    EXPECT_LT(last->top - tree->GetScrollPosition(SB_VERT), client.bottom) << "the last object is scrolled to";
    EXPECT_EQ(gRowsDrawn[zedItem], 1) << "the row below it is drawn once";
}

TEST_F(LevelTree, EditorReportsEveryNotificationItDoesNotFollow) {
    struct Case {
        std::uint32_t id;
        bool reported;
    };
    std::vector<Case> cases;
    for (std::uint32_t id : {1u,  2u,  3u,  4u,  5u,  7u,  8u,  9u,  11u, 14u, 15u, 20u, 22u,
                             27u, 29u, 33u, 35u, 37u, 39u, 42u, 45u, 47u, 51u, 55u, 56u, 200u})
        cases.push_back({id, true});
    for (std::uint32_t id : {6u, 10u, 21u, 28u, 49u, 50u, 52u, 53u, 54u}) cases.push_back({id, false});
    for (const Case& c : cases) {
        zsys::DebugOutputCapture capture;
        CUIKNotification n(c.id, nullptr, nullptr);
        EXPECT_EQ(editor->HandleNotification(&n), 0);
        EXPECT_EQ(capture.Text() == "CUIK Level Editor : Notification not Handled", c.reported) << c.id;
    }
}

TEST_F(LevelTree, ObjectsJoiningAndLeavingScenesFollowTheEngine) {
    QzScene* s = AddScene("S");
    Qz3dEntity* f = AddEntity("F");
    Reload();
    s->AddObjectToScene(f, 1);
    Pump();
    EXPECT_NE(Item("S/Entity/Frame/F"), nullptr);
    s->RemoveObjectFromScene(f, 1);
    Pump();
    EXPECT_EQ(Item("S/Entity/Frame/F"), nullptr);
    const std::string lv = Label(view->GetLevelItem());
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/F"), nullptr);
}

}  // namespace

namespace {

TEST_F(LevelTree, EveryButtonAndStateIconOfTheViewIsInTheResourceModule) {
    const UINT bitmaps[] = {834,  705,  807,  808,  976,  977,  973,  978,  974,  975,  685,  686,  687,  688,  1028,
                            1029, 1030, 1025, 1026, 1027, 1036, 1023, 1024, 1031, 1032, 1033, 1035, 1034, 1022, 1039,
                            1038, 1037, 689,  690,  691,  739,  740,  741,  671,  672,  673,  668,  669,  670};
    for (UINT id : bitmaps) EXPECT_NE(GetUIBitmap(id), nullptr) << id;
    HMODULE module = GetUIKApp()->GetGDIManager()->GetResourceModule();
    ASSERT_NE(module, nullptr);
    for (UINT id : {373u, 217u, 218u, 385u, 386u, 387u, 390u, 534u, 535u, 536u, 537u})
        EXPECT_NE(::LoadImage(module, MAKEINTRESOURCE(id), IMAGE_ICON, 11, 11, 0), nullptr) << id;
    EXPECT_EQ(ImageList_GetImageCount(tree->GetCellImageList()->GetSafeHandle()), 9);
}

TEST_F(LevelTree, WindowItemsTakeTheirLookAndOneModeButtonIsDown) {
    CUIKWindow* w = view->GetWindow();
    ASSERT_NE(w, nullptr);
    RECT client{};
    w->GetWnd()->GetClientRect(&client);
    ASSERT_NE(w->GetGraphicItem(kLevelToolbar), nullptr);
    EXPECT_EQ(w->GetGraphicItem(kLevelToolbar)->GetRect().right, client.right);
    EXPECT_EQ(w->GetGraphicItem(kLevelLeftFrame)->GetRect().bottom, client.bottom);
    EXPECT_EQ(w->GetGraphicItem(kLevelGrip)->GetBitmapID(), 834);
    EXPECT_EQ(w->GetGraphicItem(kLevelSeparator2, "Synchro1")->GetBitmapID(), 705);
    EXPECT_EQ(w->GetGraphicItem(kLevelCaption)->GetFontIndex(), 1);
    // The left frame is drawn without a border (the call answers the old
    // setting).
    EXPECT_EQ(w->GetGraphicItem(kLevelLeftFrame)->SetDrawBorder(0), 0);
    EXPECT_EQ(tree->GetColumnCount(), 8);
    EXPECT_EQ(ImageList_GetImageCount(tree->GetButtonImageList()->GetSafeHandle()), 3);
    struct Pictures {
        UINT id;
        UINT bitmaps[5];
    };
    const Pictures buttons[] = {
        {kLevelShowHide, {807, 807, 808, 808, 808}},
        {kLevelExpand, {976, 977, 973, 973, 976}},
        {kLevelCollapse, {978, 974, 975, 975, 978}},
        {kLevelSetInitial, {685, 686, 687, 688, 685}},
        {kLevelCreatePlace, {1028, 1029, 1030, 1030, 1028}},
        {kLevelCreateGroup, {1025, 1026, 1027, 1027, 1025}},
        {kLevelCreateArray, {1036, 1023, 1024, 1024, 1036}},
        {kLevelCreateScene, {1031, 1032, 1033, 1033, 1031}},
        {kLevelCreateWorkset, {1035, 1034, 1022, 1022, 1035}},
        {kLevelCreateScript, {1039, 1038, 1037, 1037, 1039}},
        {kLevelLevelButton, {689, 690, 691, 691, 689}},
        {kLevelSceneButton, {739, 740, 741, 741, 739}},
        {kLevelUpArrow, {671, 672, 673, 673, 671}},
        {kLevelDownArrow, {668, 669, 670, 670, 668}},
    };
    for (const Pictures& b : buttons) {
        auto* button = dynamic_cast<CUIKButton*>(w->GetControl(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        for (int state = 0; state < 5; ++state)
            EXPECT_EQ(button->GetWinButton()->GetBitmapID(state), b.bitmaps[state]) << b.id << " state " << state;
    }

    auto down = [&](UINT id) {
        auto* b = dynamic_cast<CUIKButton*>(w->GetControl(id));
        return b ? b->GetCheck() : -1;
    };
    EXPECT_EQ(down(kLevelLevelButton), 1);
    EXPECT_EQ(down(kLevelSceneButton), 0);
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(w->GetWnd()->GetSafeHwnd(), "authoring/managers/level/tests/pictures/level-view.png");
}

TEST_F(LevelTree, TheModeButtonsLaunchTheLevelOrTheChosenScene) {
    CUIKWindow* w = view->GetWindow();
    ASSERT_NE(w, nullptr);
    auto down = [&](UINT id) {
        auto* b = dynamic_cast<CUIKButton*>(w->GetControl(id));
        return b ? b->GetCheck() : -1;
    };
    QzScene* s = AddScene("S");
    Reload();
    // Each launch of a scene is announced once; a mode change without a
    // launch is not.
    apptest::Listener launched({UINotify::CurrentSceneChanged});
    view->ShowScene(s);
    EXPECT_EQ(down(kLevelSceneButton), 1);
    EXPECT_EQ(down(kLevelLevelButton), 0);
    EXPECT_EQ(QzGetCurrentScene(), s);
    EXPECT_EQ(launched.Count(UINotify::CurrentSceneChanged), 1);
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(w->GetWnd()->GetSafeHwnd(),
                          "authoring/managers/level/tests/pictures/level-view-scene-shown.png");
    view->ShowLevel(0);
    EXPECT_EQ(down(kLevelLevelButton), 1);
    EXPECT_EQ(down(kLevelSceneButton), 0);
    EXPECT_EQ(launched.Count(UINotify::CurrentSceneChanged), 1);
    view->ShowLevel(1);
    EXPECT_EQ(QzGetCurrentScene(), level->GetLevelScene());
    EXPECT_EQ(launched.Count(UINotify::CurrentSceneChanged), 2);

    // A click on the Level button that left it up only puts it down again;
    // one that put it down launches the level scene.
    auto* levelButton = dynamic_cast<CUIKButton*>(w->GetControl(kLevelLevelButton));
    auto* sceneButton = dynamic_cast<CUIKButton*>(w->GetControl(kLevelSceneButton));
    ASSERT_TRUE(levelButton && sceneButton);
    view->ShowScene(s);
    ASSERT_EQ(QzGetCurrentScene(), s);
    levelButton->SetCheck(0);
    view->OnCommand(kLevelLevelButton, 0);
    EXPECT_EQ(down(kLevelLevelButton), 1);
    EXPECT_EQ(QzGetCurrentScene(), s);
    levelButton->SetCheck(1);
    view->OnCommand(kLevelLevelButton, 0);
    EXPECT_EQ(QzGetCurrentScene(), level->GetLevelScene());
    EXPECT_EQ(down(kLevelSceneButton), 0);
    // The Scene button with no scene chosen in the list stays up.
    view->GetSceneList()->SetCurSel(-1);
    sceneButton->SetCheck(1);
    view->OnCommand(kLevelSceneButton, 0);
    EXPECT_EQ(down(kLevelSceneButton), 0);
    EXPECT_EQ(QzGetCurrentScene(), level->GetLevelScene());
    // The list's first entry, chosen, is the scene the button launches.
    view->GetSceneList()->SetCurSel(0);
    sceneButton->SetCheck(1);
    view->OnCommand(kLevelSceneButton, 0);
    EXPECT_EQ(QzGetCurrentScene(), s);
}

// Made smaller, the view's margin and left column end at its new bottom.
TEST_F(LevelTree, AViewMadeSmallerKeepsItsLeftColumnToTheBottom) {
    CUIKWindow* w = view->GetWindow();
    ASSERT_NE(w, nullptr);
    RECT client{};
    RECT frame{};
    w->GetWnd()->GetWindowRect(&frame);
    w->GetWnd()->GetParent()->ScreenToClient(&frame);
    w->GetWnd()->SetWindowPos(nullptr, frame.left, frame.top, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    WinPumpMessages();
    w->GetWnd()->GetClientRect(&client);
    ASSERT_EQ(client.bottom, 300);
    for (UINT id : {kLevelMargin, kLevelLeftFrame, kLevelGap})
        EXPECT_EQ(w->GetGraphicItem(id)->GetRect().bottom, client.bottom) << id;
}

// While an object is dragged, the pointer below the tree scrolls it a line
// down, and above it a line up.
TEST_F(LevelTree, ADragBeyondTheTreeScrollsItLineByLine) {
    for (int i = 0; i < 60; ++i) AddEntity(("E" + std::to_string(i)).c_str());
    Reload();
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(view->GetLevelItem(), 0x11, FALSE);
    view->OnCommand(kLevelExpand, 0);
    WinPumpMessages();
    RECT c{};
    tree->GetClientRect(&c);
    auto pointAt = [&](int y) {
        POINT p{20, y};
        tree->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
    };
    const int top = tree->GetScrollPosition(SB_VERT);
    pointAt(c.bottom + 10);
    view->DragScrollTimer();
    const int down = tree->GetScrollPosition(SB_VERT);
    EXPECT_GT(down, top);
    pointAt(c.top - 10);
    view->DragScrollTimer();
    EXPECT_LT(tree->GetScrollPosition(SB_VERT), down);
}

}  // namespace

namespace {

// The pixels of one scene list entry drawn by the view (in that font when
// one is given, as the list gives its own).
std::vector<COLORREF> DrawnEntry(LevelView* view, QZ_ID scene, bool selected, HFONT font = nullptr) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 62, 17);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    if (font) ::SelectObject(dc, font);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = kLevelSceneList;
    draw.itemID = 0;
    draw.itemState = selected ? ODS_SELECTED : 0;
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 62, 17};
    draw.itemData = scene;
    view->DrawSceneListEntry(&draw);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 62; ++x) pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixels;
}

// The scene list on screen: each entry as the view draws it, 17 pixels high.
TEST_F(LevelTree, TheSceneListShowsEachSceneAsTheViewDrawsIt) {
    AddScene("A");
    AddScene("B");
    Reload();
    CListBox* list = view->GetSceneList();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItemHeight(0), 17);
    list->SetCurSel(1);
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HWND h = list->GetSafeHwnd();
    HWND root = ::GetAncestor(h, GA_ROOT);
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    ASSERT_TRUE(WinReadWindowPixels(root, &px, &width, &height));
    POINT origin{0, 0};
    ::ClientToScreen(h, &origin);
    RECT rr{};
    ::GetWindowRect(root, &rr);
    for (int i = 0; i < 2; ++i) {
        const std::vector<COLORREF> drawn = DrawnEntry(view, static_cast<QZ_ID>(list->GetItemData(i)), i == 1,
                                                       static_cast<HFONT>(list->GetFont()->GetSafeHandle()));
        int differing = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 62; ++x) {
                const int rx = origin.x - rr.left + x, ry = origin.y - rr.top + 17 * i + y;
                ASSERT_TRUE(rx >= 0 && ry >= 0 && rx < width && ry < height);
                const std::uint32_t argb = px[static_cast<size_t>(ry) * static_cast<size_t>(width) + rx];
                differing += RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF) != drawn[y * 62 + x];
            }
        EXPECT_EQ(differing, 0) << "entry " << i;
    }
    EXPECT_WINDOW_PICTURE(h, "authoring/managers/level/tests/pictures/level-scene-list-second-selected.png");
}

TEST_F(LevelTree, AnUnnamedSceneIsDrawnAsNoNameScene) {
    QzScene* unnamed = AddScene("");
    QzScene* named = AddScene("No Name Scene");
    QzScene* other = AddScene("A");
    Reload();
    for (bool selected : {false, true}) {
        const std::vector<COLORREF> drawn = DrawnEntry(view, unnamed->GetID(), selected);
        EXPECT_EQ(drawn, DrawnEntry(view, named->GetID(), selected)) << selected;
        EXPECT_NE(drawn, DrawnEntry(view, other->GetID(), selected)) << selected;
    }
    EXPECT_NE(DrawnEntry(view, unnamed->GetID(), false), DrawnEntry(view, unnamed->GetID(), true))
        << "a selected entry has the selection's colour";
}

// An entry stands on the palette's list ground, a selected one on its
// selection colour, each inside the palette's frame colour.
TEST_F(LevelTree, ASceneEntryStandsOnTheListGroundOrTheSelectionColour) {
    QzScene* scene = AddScene("A");
    Reload();
    ASSERT_NE(theUIColors[2], theUIColors[4]);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        const std::vector<COLORREF> drawn = DrawnEntry(view, scene->GetID(), selected);
        EXPECT_EQ(drawn[8 * 62 + 55], selected ? theUIColors[4] : theUIColors[2]) << "ground right of the name";
        EXPECT_EQ(drawn[8 * 62 + 0], theUIColors[0]) << "frame";
    }
}

}  // namespace

// The tree's selection becomes the 3D layout's: entities of the current
// scene, a place's entities, a group's entities; nothing while the 3D
// selection is locked.
TEST_F(LevelTree, TheTreesSelectionBecomesThe3DSelectionUnlessItIsLocked) {
    QzScene* scene = QzGetCurrentScene();
    ASSERT_NE(scene, nullptr);
    Qz3dEntity* a = AddEntity("A");
    Qz3dEntity* out = AddEntity("Out");
    QzPlace* p = AddPlace("P");
    Qz3dEntity* e = AddEntity("E");
    p->AddEntity(e);
    QzGroup* g = AddObject(CreateQzGroup("G"));
    Qz3dEntity* member = AddEntity("Member");
    g->AddObject(member);
    g->AddObject(AddObject(CreateQzSound("Noise")));
    for (QzObject* o : std::initializer_list<QzObject*>{a, p, e, g, member}) scene->AddObjectToScene(o, 1);
    scene->RemoveObjectFromScene(out, 0);
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    CUIKTreeItem* items[] = {Item(lv + "/Trans-Place/Frame/A"), Item(lv + "/Trans-Place/Frame/Out"),
                             Item(lv + "/Place/P"), Item(lv + "/Trans-Place/Group/G")};
    for (CUIKTreeItem* item : items) ASSERT_NE(item, nullptr);
    Select({items[0], items[1], items[2], items[3]});
    view->OnSelectionChanged();
    EXPECT_EQ(SelectedIn3D(), (std::vector<std::string>{"A", "E", "Member"}));

    apptest::Listener heard({UINotify::SelectionChanged});
    GetHost()->Get3DShortcuts()->SetSelectionLocked(1);
    Select({items[2]});
    view->OnSelectionChanged();
    EXPECT_EQ(SelectedIn3D(), (std::vector<std::string>{"A", "E", "Member"})) << "locked";
    EXPECT_EQ(heard.Count(UINotify::SelectionChanged), 0) << "locked";
    GetHost()->Get3DShortcuts()->SetSelectionLocked(0);
    view->OnSelectionChanged();
    EXPECT_EQ(SelectedIn3D(), (std::vector<std::string>{"E"}));
    EXPECT_EQ(heard.Count(UINotify::SelectionChanged), 1);

    // A selection made in the tree itself, as a click makes it, tells the view.
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(items[0], 9, TRUE);
    EXPECT_EQ(SelectedIn3D(), (std::vector<std::string>{"A"})) << "from the tree";
    EXPECT_EQ(heard.Count(UINotify::SelectionChanged), 2) << "from the tree";
}
