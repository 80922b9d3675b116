// The hierarchy editor: the tree of render context 0's entities with their
// meshes, materials and textures behind filters, re-parenting by drops and
// its refusals, the sort of children and the filter chunk.
#include <cstdio>
#include <functional>

#include "ManagersFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzPatchMesh.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "uikit/UIKEditorRegistry.h"
#include "managers/common/ManagerViews.h"
#include "managers/hierarchy/HierarchyEditor.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKPopupMenu.h"
#include "win/winmodal.h"
#include "win/winguicount.h"
#include "zelktest/WindowPictures.h"

namespace {

using mgrtest::ManagersApp;

// Starts the application, opens a hierarchy editor and gives each test its level, editor and view.
// Tests build objects with Entity and the engine's create functions, then bring the tree up to
// date with Rebuild, Refresh or a notification, since making an object does not by itself promise
// it an item. ItemOf and Children then read the result back from the tree.
class Hierarchy : public ManagersApp {
protected:
    void SetUp() override {
        ManagersApp::SetUp();
        level = QzGetCurrentLevel();
        ASSERT_NE(level, nullptr);
        // Skipping here keeps the test body from running, but TearDown still runs. It therefore
        // has to work when no maker, editor or view was set up.
        if (!QzGetRenderManager()->GetRenderContext(0)) GTEST_SKIP() << "no render context 0 in this start-up";
        // The view's context menu is a popup-menu item; the program's
        // schematic editor tells the items how to make their menus.
        CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU,
                                         [](const CUIKString&, const RECT&, COLORREF, CUIKWindow* parent,
                                            UINT) -> CUIKWrapper* { return new CUIKPopupMenu(parent); });
        editor = Make<HierarchyEditor>(kHierarchyEditorName);
        ASSERT_NE(editor, nullptr);
        view = editor->GetLastCreatedView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetTree(), nullptr);
    }
    void TearDown() override {
        // The maker belongs to the graphic item class and not to one view, so it would stay in
        // force for later tests if it were not taken back here.
        CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_POPUPMENU, nullptr);
        ManagersApp::TearDown();
    }
    // Makes an entity and adds it to the level before giving it a parent. Without a parent
    // argument it stays at the top of the hierarchy.
    Qz3dEntity* Entity(const char* name, Qz3dEntity* parent = nullptr) {
        Qz3dEntity* e = CreateQz3dEntity(name);
        level->AddObject(e);
        if (parent) e->SetParent(parent, 1);
        return e;
    }
    // Looks the item up by object ID on every call and gives null when the object has none. Tests
    // ask again after a rebuild instead of keeping an old item pointer, and use the null to show
    // that an object was left out.
    CUIKTreeItem* ItemOf(QzObject* o) { return view->GetTree()->FindObjectItem(o->GetID(), view->GetRootItem()); }
    // The names under an item, in tree order.
    std::vector<std::string> Children(CUIKTreeItem* item) {
        // A null item gives an empty list, so a lookup that failed ends in a readable mismatch.
        // The object's own name is preferred; the item's text serves when there is no object or it
        // has no name.
        std::vector<std::string> names;
        for (int i = 0; item && i < item->childCount; ++i) {
            QzObject* o = QzGetObject(item->children[i]->object);
            names.push_back(o && o->GetName() ? o->GetName() : static_cast<const char*>(item->children[i]->text));
        }
        return names;
    }
    QzLevel* level = nullptr;
    HierarchyEditor* editor = nullptr;
    HierarchyView* view = nullptr;
};

TEST_F(Hierarchy, EntitiesFormTheTreeWithMeshesAfterChildrenAndFiltersHidingThem) {
    Qz3dEntity* car = Entity("car");
    Entity("Wheel", car);
    Entity("axle", car);
    QzMesh* body = CreateQzMesh("Body");
    QzMaterial* paint = CreateQzMaterial(const_cast<char*>("Paint"));
    // A material is attached to a face, so the mesh needs at least one face, and three vertices
    // for it, before "Paint" can belong to it.
    body->SetFaceCount(1);
    body->SetVertexCount(3);
    body->SetFaceVertexIndex(0, 0, 1, 2);
    body->SetFaceMaterial(0, paint);
    car->AddMesh(body);
    view->Rebuild();
    CUIKTreeItem* item = ItemOf(car);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent, view->GetRootItem());
    // "axle" comes before "Wheel" although it was made later and a plain byte comparison would put
    // the capital first: names are sorted without regard to case. "Body" comes last in spite of
    // its letter because meshes follow the child entities.
    EXPECT_EQ(Children(item), (std::vector<std::string>{"axle", "Wheel", "Body"}));
    CUIKTreeItem* mesh = ItemOf(body);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(view->GetFilterState(), 7u) << "a new view hides meshes, materials and textures";
    EXPECT_FALSE(view->GetTree()->IsItemShowable(mesh));
    // A filter hides an item but does not remove it: the mesh and its material are still in the
    // tree and can be found there.
    EXPECT_EQ(Children(mesh), (std::vector<std::string>{"Paint"}));
    // Each set bit hides one kind. 7 is 1 + 2 + 4, all three hidden; 6 leaves out the 1, so meshes
    // appear while materials and textures stay hidden.
    view->SetFilterState(6);
    EXPECT_TRUE(view->GetTree()->IsItemShowable(mesh));
    EXPECT_FALSE(view->GetTree()->IsItemShowable(ItemOf(paint)));
    // The toolbar: the meshes' button raised, the materials' and textures'
    // still pressed.
    WinPumpMessages();
    // Only the top strip, 160 by 21 pixels, is compared, so the rows further down can't affect the
    // result.
    EXPECT_TRUE(
        zelktest::MatchesPicture(zelktest::PictureOf(view->GetWindow()->GetWnd()->GetSafeHwnd()).Crop(0, 0, 160, 21),
                                 "authoring/managers/tests/pictures/hierarchy-toolbar-meshes-shown.png"));
}

// A 3D sprite shows its material under it, after its child entities.
TEST_F(Hierarchy, ASpriteShowsItsMaterialAfterItsChildren) {
    QzSprite3D* sign = CreateQzSprite3D("sign");
    level->AddObject(sign);
    Entity("post", sign);
    QzMaterial* face = CreateQzMaterial(const_cast<char*>("Face"));
    sign->SetMaterial(face);
    view->Rebuild();
    CUIKTreeItem* item = ItemOf(sign);
    ASSERT_NE(item, nullptr);
    // By name "Face" would come before "post"; the order shows that kind is looked at before name.
    EXPECT_EQ(Children(item), (std::vector<std::string>{"post", "Face"}));
    CUIKTreeItem* material = ItemOf(face);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->parent, item);
    EXPECT_FALSE(view->GetTree()->IsItemShowable(material)) << "materials are hidden at first";
    // 5 is 1 + 4: the materials' bit, 2, is the one left out, so only materials become showable.
    view->SetFilterState(5);
    EXPECT_TRUE(view->GetTree()->IsItemShowable(material));
}

// A rebuilt tree shows the entities under an open "Root", their names whole.
TEST_F(Hierarchy, ARebuiltTreeShowsTheEntitiesUnderAnOpenRootWithTheirNamesWhole) {
    Qz3dEntity* longNamed = Entity("An Entity With A Rather Long Name");
    view->Rebuild();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    ASSERT_NE(view->GetRootItem(), nullptr);
    EXPECT_TRUE(view->GetRootItem()->flags & UIK_TREE_EXPANDED);
    CUIKTreeItem* item = ItemOf(longNamed);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(tree->IsItemShown(item));
    ASSERT_NE(tree->GetHeader(), nullptr);
    // The first column must be at least as wide as its widest content asks for, otherwise the long
    // name would be cut off.
    EXPECT_GE(tree->GetHeader()->GetItemWidth(0), tree->GetColumnFitWidth(0));
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(view->GetWindow()->GetWnd()->GetSafeHwnd(),
                          "authoring/managers/tests/pictures/hierarchy-rebuilt.png");
}

TEST_F(Hierarchy, DropsReparentOrRefuseAndRootUnparentsKeepingTheWorldPosition) {
    Qz3dEntity* a = Entity("A");
    Qz3dEntity* b = Entity("B", a);
    Qz3dEntity* c = Entity("C");
    // A parent away from the origin: only a move that keeps the world
    // position leaves its child where it was.
    WyVector away(10.0f, -2.0f, 7.0f);
    a->SetPosition(&away, nullptr, 0);
    WyVector at(3.0f, 4.0f, 5.0f);
    b->SetPosition(&at, nullptr, 0);
    QzBodyPart* part = CreateQzBodyPart("Arm");
    level->AddObject(part);
    QzMesh* mesh = CreateQzMesh("M");
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("Mat"));
    mesh->SetFaceCount(1);
    mesh->SetVertexCount(3);
    mesh->SetFaceMaterial(0, material);
    c->AddMesh(mesh);
    // With no filter set, the mesh and the material used as a drop target below are showable too.
    view->SetFilterState(0);
    view->Rebuild();
    CUIKEntityTreeCtrl* tree = view->GetTree();

    // A body part, different depths, a cycle.
    tree->ClearSelection(FALSE, FALSE);
    ASSERT_NE(ItemOf(part), nullptr);
    tree->SelectItem(ItemOf(part), 9, FALSE);
    EXPECT_EQ(view->BeginDragItems(), 0);
    EXPECT_TRUE(Has(NewLines(), "Cannot modify character hierarchy"));
    EXPECT_FALSE(theCUIKApp.GetMainWindow()->IsDragging());
    tree->ClearSelection(FALSE, FALSE);
    // B is a child of A, so the two selected items lie one level apart. The drag is refused as a
    // whole; no part of the selection is moved.
    tree->SelectItem(ItemOf(a), 9, FALSE);
    tree->SelectItem(ItemOf(b), 9, FALSE);
    EXPECT_EQ(view->BeginDragItems(), 0);
    EXPECT_TRUE(Has(NewLines(), "Can only move multiple entity having same depth."));
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(a), 9, FALSE);
    // DropSelectionOn is called directly, without a drag before it, so the refusal tested here is
    // its own. B already hangs under A, and putting A under B would close a loop.
    view->DropSelectionOn(ItemOf(b));
    EXPECT_TRUE(Has(NewLines(), "Cannot create cyclic hierarchy"));
    EXPECT_EQ(a->GetParent(), nullptr);

    // Onto a material: the entity that owns the mesh.
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(a), 9, FALSE);
    // A material can't be a parent, so the target is found further up the tree: from "Mat" to its
    // mesh "M" and on to the entity C that uses the mesh.
    view->DropSelectionOn(ItemOf(material));
    EXPECT_EQ(a->GetParent(), c);

    // Onto "Root": no parent, the same place in the world.
    view->Refresh();
    WyVector before;
    // Taken after A has moved under C, so it is the position B has right before its own move.
    b->GetPosition(&before, nullptr);
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(b), 9, FALSE);
    view->DropSelectionOn(view->GetRootItem());
    EXPECT_EQ(b->GetParent(), nullptr);
    // Without a parent the local frame is the world's: it must hold the
    // world position the entity had.
    WyVector after;
    b->GetPosition(&after, nullptr);
    WyMatrix local;
    b->GetLocalMatrix(local);
    // Both the position as asked for and the translation row of the local matrix must match. A is
    // at (10, -2, 7) and B at (3, 4, 5), so B lies (-7, 6, -2) from its parent; a move that merely
    // kept that offset would leave B there and fail.
    for (const WyVector& v : {after, WyVector(local.m[3][0], local.m[3][1], local.m[3][2])}) {
        EXPECT_FLOAT_EQ(v.x, before.x);
        EXPECT_FLOAT_EQ(v.y, before.y);
        EXPECT_FLOAT_EQ(v.z, before.z);
    }
    view->Refresh();
    EXPECT_EQ(ItemOf(b)->parent, view->GetRootItem());
}

// A drag ending on a tree item: only one that a hierarchy view started
// moves the selection onto it.
TEST_F(Hierarchy, OnlyADragFromAHierarchyViewMovesTheSelection) {
    Qz3dEntity* a = Entity("A");
    Qz3dEntity* b = Entity("B");
    view->Rebuild();
    WinPumpMessages();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    CUIKMainWindow* main = theCUIKApp.GetMainWindow();
    // Any object that isn't a hierarchy view will do as the foreign source; this set gets a class
    // ID of its own to tell it apart.
    auto* stranger = new CUIKEntitySet;
    stranger->SetClassID(0xC0000999u);
    struct Case {
        CUIKObject* source;
        bool moves;
    };
    // The foreign drag has to come first: it expects A to have no parent, and the second case puts
    // A under B for good.
    for (const Case& c : {Case{stranger, false}, Case{view, true}}) {
        SCOPED_TRACE(c.moves ? "from the hierarchy" : "from elsewhere");
        tree->ClearSelection(FALSE, FALSE);
        tree->SelectItem(ItemOf(a), 9, FALSE);
        // The middle of B's row, near the start of its label.
        CUIKTreeItem* over = ItemOf(b);
        RECT label{};
        tree->GetItemRect(over, 0, &label, TRUE);
        POINT at{label.left + 2, over->top + over->height / 2};
        ::ClientToScreen(tree->GetSafeHwnd(), &at);
        ::SetCursorPos(at.x, at.y);
        auto* set = new CUIKEntitySet;
        ASSERT_EQ(main->BeginDrag(set, MakeManagerIconList({385}), -10, 0, c.source, 0), 0);
        // The drag holds a reference of its own, so the test can give up its count here and leave
        // the set to the drag.
        set->Release();
        view->DropOnItem();
        EXPECT_FALSE(main->IsDragging());
        // The drag must be over in both cases, whether or not the drop was accepted; only the
        // parent tells the two apart.
        EXPECT_EQ(a->GetParent(), c.moves ? b : nullptr);
    }
    stranger->Release();
}

// Notifications carry their data as a void pointer. The object's ID itself is put there, not an
// address, and it goes through an integer of pointer size so that the cast doesn't change width.
void* IdData(QzObject* o) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())); }

TEST_F(Hierarchy, NotificationsKeepTheTreeInStepWithTheScene) {
    Qz3dEntity* a = Entity("A");
    Qz3dEntity* b = Entity("B");
    Qz3dEntity* e = Entity("E");
    QzMesh* mesh = CreateQzMesh("M");
    QzMaterial* swapped = CreateQzMaterial(const_cast<char*>("Swapped"));
    QzMaterial* bare = CreateQzMaterial(const_cast<char*>("Bare"));
    QzTexture* first = CreateQzTexture(const_cast<char*>("First"));
    swapped->SetTexture(first);
    // Two faces let one mesh carry both materials: "Swapped", which starts with a texture, and
    // "Bare", which starts without. The two take different paths through the updates below.
    mesh->SetFaceCount(2);
    mesh->SetVertexCount(3);
    mesh->SetFaceMaterial(0, swapped);
    mesh->SetFaceMaterial(1, bare);
    e->AddMesh(mesh);
    view->SetFilterState(0);
    view->Rebuild();

    // 6: a new entity goes under the item of its parent.
    Qz3dEntity* c = CreateQz3dEntity("C");
    level->AddObject(c);
    // The parent is set before the notification goes out, because the new item is placed under the
    // parent the entity has at that moment.
    c->SetParent(a, 1);
    SendUINotification(UINotify::ObjectCreated, nullptr, IdData(c));
    ASSERT_NE(ItemOf(c), nullptr);
    EXPECT_EQ(ItemOf(c)->parent, ItemOf(a));

    // 21: a root entity given a parent leaves "Root" for its parent's item,
    // and a material's new texture replaces the old one on its item.
    b->SetParent(a, 1);
    QzTexture* second = CreateQzTexture(const_cast<char*>("Second"));
    swapped->SetTexture(second);
    // One notification without data has to bring in both changes, the new parent and the new
    // texture, so the view compares what it shows with the scene instead of being told what
    // changed.
    SendUINotification(UINotify::ObjectsDeleted, nullptr, nullptr);
    EXPECT_EQ(Children(view->GetRootItem()), (std::vector<std::string>{"A", "E"}));
    EXPECT_EQ(Children(ItemOf(a)), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(Children(ItemOf(swapped)), (std::vector<std::string>{"Second"}));

    // 13: a texture given to a material shown without one appears once the
    // cleared tree is built again.
    QzTexture* late = CreateQzTexture(const_cast<char*>("Late"));
    bare->SetTexture(late);
    SendUINotification(UINotify::ObjectsDeleted, nullptr, nullptr);
    EXPECT_TRUE(Children(ItemOf(bare)).empty()) << "a refresh waits for the rebuild";
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    EXPECT_EQ(Children(ItemOf(bare)), (std::vector<std::string>{"Late"}));
}

TEST_F(Hierarchy, TheTreeAndThe3DSelectionFollowEachOther) {
    CUIK3DEditorShortcuts* layout = GetLive3DLayout();
    // Both the 3D layout and its selection are needed; without them there is nothing for the tree
    // to follow, and the test is skipped rather than failed.
    if (!layout || !Get3DSelection()) GTEST_SKIP() << "no 3D layout editor in this start-up";
    Qz3dEntity* in = Entity("In");
    // A child never added to the level is in no scene.
    Qz3dEntity* out = CreateQz3dEntity("Out");
    // The entity still gets an item, since the tree follows parents, but it belongs to no scene.
    // That makes it a selectable item that must not reach the 3D selection.
    out->SetParent(in, 1);
    view->Rebuild();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    // Copies the 3D selection into a vector for comparison; with no selection object the result is
    // empty.
    auto selected3d = [] {
        std::vector<QzObject*> objects;
        QzObjectArray* s = Get3DSelection();
        for (int i = 0; s && i < s->GetCount(); ++i) objects.push_back(s->PositionFind(i));
        return objects;
    };

    // Tree to 3D: only entities of the current scene.
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(in), 9, FALSE);
    tree->SelectItem(ItemOf(out), 9, FALSE);
    view->OnTreeSelectionChanged();
    EXPECT_EQ(selected3d(), (std::vector<QzObject*>{in}));
    // A locked 3D selection stays, and nobody is told of a change.
    layout->SetSelectionLocked(1);
    // With the lock off, selecting only "Out" would leave the 3D selection empty, as it is in no
    // scene. That "In" is still there afterwards shows that the lock was respected.
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(out), 9, FALSE);
    // The listener is made after the tree's selection was changed and right before the call, so it
    // hears only what this call sends.
    apptest::Listener listener({UINotify::SelectionChanged});
    view->OnTreeSelectionChanged();
    layout->SetSelectionLocked(0);
    EXPECT_EQ(selected3d(), (std::vector<QzObject*>{in}));
    EXPECT_TRUE(listener.heard.empty());

    // 3D to tree: the tree selects what the 3D selection holds.
    tree->ClearSelection(FALSE, FALSE);
    // The tree was cleared just before, so a selected "In" can only have come from the 3D
    // selection.
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    EXPECT_EQ(tree->GetSelection(), (std::vector<CUIKTreeItem*>{ItemOf(in)}));
}

TEST_F(Hierarchy, GeneratedObjectsAndCurvePointsHaveNoItemAndTheButtonsWork) {
    Qz3dEntity* generated = Entity("Generated");
    // The bit is added to the flags the entity already has, so this is the only thing that sets it
    // apart from "car".
    generated->SetBeObjectFlags(generated->GetBeObjectFlags() | 0x400u);
    QzCurvePoint* point = CreateQzCurvePoint("Point");
    level->AddObject(point);
    Qz3dEntity* car = Entity("car");
    Entity("Wheel", car);
    QzMesh* plain = CreateQzMesh("Plain");
    QzPatchMesh* patch = CreateQzPatchMesh("Patch");
    car->AddMesh(plain);
    car->AddMesh(patch);
    // Filtered items would still be found by ItemOf, so the null results below mean that no item
    // was made at all.
    view->SetFilterState(0);
    view->Rebuild();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    EXPECT_EQ(ItemOf(generated), nullptr);
    EXPECT_EQ(ItemOf(point), nullptr);

    // The mesh button hides plain meshes only, and shows them again.
    view->HandleMessage(nullptr, WM_COMMAND, HierarchyView::kMeshButton, 0);
    EXPECT_EQ(view->GetFilterState(), 1u);
    EXPECT_FALSE(tree->IsItemShowable(ItemOf(plain)));
    EXPECT_TRUE(tree->IsItemShowable(ItemOf(patch))) << "a patch mesh is not of the mesh class exactly";
    view->HandleMessage(nullptr, WM_COMMAND, HierarchyView::kMeshButton, 0);
    EXPECT_EQ(view->GetFilterState(), 0u);
    EXPECT_TRUE(tree->IsItemShowable(ItemOf(plain)));

    // Collapse and expand the selected branch.
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(car), 9, FALSE);
    // Both commands work on the selected item, here "car", which has a child and two meshes to
    // fold away.
    view->HandleMessage(nullptr, WM_COMMAND, HierarchyView::kCollapse, 0);
    EXPECT_FALSE(ItemOf(car)->flags & UIK_TREE_EXPANDED);
    view->HandleMessage(nullptr, WM_COMMAND, HierarchyView::kExpand, 0);
    EXPECT_TRUE(ItemOf(car)->flags & UIK_TREE_EXPANDED);
}

// The pixels of a window's client area as they are now, read without
// handling any message first: what the code has painted so far.
class Shot {
public:
    // Reads the whole top-level window and keeps the distance from its corner to the client area
    // of h. If the window starts at (100, 50) on the screen and the client area at (130, 90), the
    // offsets are 30 and 40, and At(5, 5) reads pixel (35, 45).
    explicit Shot(HWND h) {
        HWND root = ::GetAncestor(h, GA_ROOT);
        WinReadWindowPixels(root, &px_, &w_, &h_);
        POINT p{0, 0};
        ::ClientToScreen(h, &p);
        RECT rr;
        ::GetWindowRect(root, &rr);
        dx_ = p.x - rr.left;
        dy_ = p.y - rr.top;
    }
    std::uint32_t At(int x, int y) const {
        int rx = x + dx_, ry = y + dy_;
        // Real pixels are cut to 24 bits below, so this value, with its top byte set, can't be
        // mistaken for a colour.
        if (rx < 0 || ry < 0 || rx >= w_ || ry >= h_) return 0xDEADBEEF;
        return px_[static_cast<size_t>(ry) * static_cast<size_t>(w_) + static_cast<size_t>(rx)] & 0xFFFFFFu;
    }
    // The pixels of an item's row, from its label on, that differ from
    // the row's right end (the tree's background).
    int Ink(CUIKEntityTreeCtrl* tree, CUIKTreeItem* item) const {
        // The last pixel read, at the row's lower right corner, is taken as the background. An
        // empty row gives 0, and back() is not called on it.
        std::vector<std::uint32_t> row = Row(tree, item);
        return static_cast<int>(row.size()) -
               static_cast<int>(std::count(row.begin(), row.end(), row.empty() ? 0 : row.back()));
    }
    // The pixels of an item's row from its label to the tree's right edge.
    std::vector<std::uint32_t> Row(CUIKEntityTreeCtrl* tree, CUIKTreeItem* item) const {
        RECT label{}, client{};
        tree->GetItemRect(item, 0, &label, TRUE);
        tree->GetClientRect(&client);
        // An item's top counts from the start of the tree's content, so the scroll position is
        // taken off: with a top of 200 and a scroll of 150 the row is read from y = 50.
        const int top = item->top - tree->GetScrollPosition(SB_VERT);
        // Pixels are stored line by line. Two rows can be compared only if both were read at the
        // same tree width and item height, since these set the length of the vector.
        std::vector<std::uint32_t> row;
        for (int y = top; y < top + item->height; ++y)
            for (int x = label.left; x < client.right; ++x) row.push_back(At(x, y));
        return row;
    }

private:
    std::vector<std::uint32_t> px_;
    int w_ = 0, h_ = 0, dx_ = 0, dy_ = 0;
};

TEST_F(Hierarchy, ARenamedEntityAndAResizedViewAreRepaintedAtOnce) {
    std::vector<Qz3dEntity*> entities;
    // The names run from "E00" to "E13"; the zero keeps them in number order when sorted by name,
    // so the last entity is also the last row.
    for (int i = 0; i < 14; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "E%02d", i);
        entities.push_back(Entity(name));
    }
    view->Rebuild();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    CWnd* window = view->GetWindow()->GetWnd();
    ASSERT_NE(window, nullptr);
    CRect frame;
    window->GetWindowRect(&frame);
    // GetWindowRect answers in screen coordinates, while SetWindowPos places a child window in
    // those of its parent. Without the conversion the window would also be moved, not just
    // resized.
    window->GetParent()->ScreenToClient(&frame);
    window->SetWindowPos(nullptr, frame.left, frame.top, 300, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    WinPumpMessages();

    // A new name shows as soon as the view hears of it.
    CUIKTreeItem* first = ItemOf(entities[0]);
    ASSERT_NE(first, nullptr);
    // Taken after the messages were handled, so the row is fully painted with its old name.
    const std::vector<std::uint32_t> before = Shot(tree->GetSafeHwnd()).Row(tree, first);
    entities[0]->SetName("Wx");
    SendUINotification(UINotify::ObjectChanged, nullptr, IdData(entities[0]));
    // No message is handled between the notification and this shot, so a paint that was merely
    // queued would not show and the check would fail.
    EXPECT_TRUE(Shot(tree->GetSafeHwnd()).Row(tree, first) != before) << "the row shows the new name";

    // Made taller, the view shows the rows it uncovers while it is resized:
    // the last one, renamed while out of sight, as it shows once every
    // message is handled.
    CUIKTreeItem* last = ItemOf(entities.back());
    ASSERT_NE(last, nullptr);
    entities.back()->SetName("Zz");
    SendUINotification(UINotify::ObjectChanged, nullptr, IdData(entities.back()));
    // Growing from 80 to 420 brings the last row into view. Messages are again left unhandled
    // until the first shot is taken.
    window->SetWindowPos(nullptr, frame.left, frame.top, 300, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    tree->GetClientRect(&client);
    // Makes sure that the row now lies inside the client area; otherwise the shots would read
    // pixels that aren't the tree's.
    ASSERT_LT(last->top + last->height - tree->GetScrollPosition(SB_VERT), client.bottom);
    const std::vector<std::uint32_t> atOnce = Shot(tree->GetSafeHwnd()).Row(tree, last);
    WinPumpMessages();
    EXPECT_TRUE(atOnce == Shot(tree->GetSafeHwnd()).Row(tree, last)) << "the row was painted during the resize";
    // Two blank rows would also be equal, so the row must hold something other than background as
    // well.
    EXPECT_GT(Shot(tree->GetSafeHwnd()).Ink(tree, last), 0);
    EXPECT_WINDOW_PICTURE(window->GetSafeHwnd(), "authoring/managers/tests/pictures/hierarchy-renamed-and-resized.png");
}

TEST_F(Hierarchy, TheContextMenuOffersTheSetupOfTheOneSelectedItemUnderThePointer) {
    Qz3dEntity* a = Entity("A");
    Qz3dEntity* b = Entity("B");
    view->Rebuild();
    WinPumpMessages();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    // The control was made by the function that SetUp registered; the cast confirms that it is the
    // popup menu.
    auto* menu = dynamic_cast<CUIKPopupMenu*>(view->GetWindow()->GetControl(HierarchyView::kPopup));
    ASSERT_NE(menu, nullptr);
    // Gives the screen position of the middle of an item's row, two pixels into its label, with
    // the scroll position taken off first.
    auto over = [&](CUIKTreeItem* item) {
        RECT label{};
        tree->GetItemRect(item, 0, &label, TRUE);
        POINT at{label.left + 2, item->top - tree->GetScrollPosition(SB_VERT) + item->height / 2};
        ::ClientToScreen(tree->GetSafeHwnd(), &at);
        return at;
    };
    struct Case {
        const char* what;
        std::vector<CUIKTreeItem*> selected;
        CUIKTreeItem* under;
        bool shown;
    };
    // Only the first case may show an entry. The others break one condition each: more than one
    // item selected, none selected, or a selected item that is the root and no entity.
    const Case cases[] = {
        {"one selected item", {ItemOf(a)}, ItemOf(a), true},
        {"two selected items", {ItemOf(a), ItemOf(b)}, ItemOf(a), false},
        {"nothing selected", {}, ItemOf(a), false},
        {"the root", {view->GetRootItem()}, view->GetRootItem(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->ClearSelection(FALSE, FALSE);
        for (CUIKTreeItem* item : c.selected) tree->SelectItem(item, 9, FALSE);
        // Without this an entry from the case before could still be in the menu and be read as a
        // result of this one.
        menu->RemoveAllItems();
        std::vector<std::string> shown;
        // The script has to be in place before the menu opens, because ShowContextMenu runs it
        // from inside. The entries are read only at idle count 0, so later calls for the same menu
        // don't add them twice.
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            if (s.kind == WinModalKind::Menu && s.idleCount == 0) {
                HMENU m = menu->GetMenu()->GetSafeHmenu();
                for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
                    char text[64] = {};
                    ::GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                    shown.push_back(text);
                }
            }
            return s.kind == WinModalKind::Menu ? FALSE : TRUE;
        });
        const POINT at = over(c.under);
        view->ShowContextMenu(at.x, at.y);
        // The script refers to local variables of this round, so it must be gone before they are.
        WinSetModalScript({});
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{"Show Object Setup"} : std::vector<std::string>{});
    }
    // The entry, once chosen, opens the setup of the one selected entity.
    struct ObjectSetupStandIn {
        static CUIKEditor* Make() { return new apptest::RecordingEditor("3DObjectEditor", nullptr); }
        ObjectSetupStandIn() { RegisterEditorConstructor("3DObjectEditor", &Make); }
        ~ObjectSetupStandIn() { RegisterEditorConstructor("3DObjectEditor", nullptr); }
    } standIn;
    tree->ClearSelection(FALSE, FALSE);
    tree->SelectItem(ItemOf(a), 9, FALSE);
    WinSetModalScript([](const WinModalState& s) -> BOOL { return s.kind == WinModalKind::Menu ? FALSE : TRUE; });
    const POINT at = over(ItemOf(a));
    view->ShowContextMenu(at.x, at.y);
    WinSetModalScript({});
    CMenu* m = menu->GetMenu();
    ASSERT_TRUE(m && m->GetMenuItemCount() == 1);
    // The editor must not exist yet, so its presence at the end can be put down to the command.
    EXPECT_EQ(theCUIKApp.GetEditor("3DObjectEditor"), nullptr);
    // Choosing an entry reaches the view as a WM_COMMAND with the entry's ID, so the test sends
    // just that, with the ID read from the menu.
    view->HandleMessage(view->GetWindow(), WM_COMMAND, m->GetMenuItemID(0), 0);
    WinPumpMessages();
    EXPECT_NE(theCUIKApp.GetEditor("3DObjectEditor"), nullptr) << "the entity's setup opened";
}

TEST_F(Hierarchy, ChildrenSortTheSameWhicheverComesFirst) {
    CUIKEntityTreeCtrl* tree = view->GetTree();
    Qz3dEntity* e = Entity("ent");
    QzMesh* m1 = CreateQzMesh("zeta");
    QzMesh* m2 = CreateQzMesh("Alpha");
    QzMaterial* mat = CreateQzMaterial(const_cast<char*>("beta"));
    CUIKTreeItem* ie = tree->InsertObjectItem(e->GetID(), tree->GetRootItem());
    CUIKTreeItem* i1 = tree->InsertObjectItem(m1->GetID(), tree->GetRootItem());
    CUIKTreeItem* i2 = tree->InsertObjectItem(m2->GetID(), tree->GetRootItem());
    CUIKTreeItem* i3 = tree->InsertObjectItem(mat->GetID(), tree->GetRootItem());
    // CompareItems takes pointers to item pointers, as a qsort comparison does; the lambda passes
    // the addresses of its own parameters.
    auto cmp = [](CUIKTreeItem* a, CUIKTreeItem* b) { return HierarchyView::CompareItems(&a, &b); };
    struct Case {
        CUIKTreeItem* a;
        CUIKTreeItem* b;
    };
    // Entities first; other kinds by class (materials before meshes), then name.
    const Case before[] = {{ie, i1}, {i3, i1}, {i2, i1}, {i3, i2}};
    for (const Case& c : before) {
        EXPECT_LT(cmp(c.a, c.b), 0);
        EXPECT_GT(cmp(c.b, c.a), 0);
    }
}

TEST_F(Hierarchy, FilterChunksRoundTripAndAShortBufferIsIgnored) {
    view->SetFilterState(1);
    QzInterfaceObjectManager saved;
    ASSERT_EQ(editor->SaveInterfaceData(&saved), 1);
    ASSERT_EQ(saved.GetChunkCount(), 1);
    EXPECT_EQ(saved.GetChunk(0)->GetChunkClassID(), 1u) << "the chunk's class as files store it";
    // The state is changed between saving and loading, so the 1 found afterwards must come from
    // the chunk.
    view->SetFilterState(7);
    ASSERT_EQ(editor->LoadInterfaceData(&saved), 1);
    EXPECT_EQ(view->GetFilterState(), 1u);

    QzInterfaceObjectManager shortOne;
    QzStateChunk* chunk = CreateQzStateChunk(1);
    chunk->StartWrite();
    // The saved word is four bytes long and this one only two. The bytes are zero, so if they were
    // used the state would turn to 0; it stays 1, and the load still reports 1.
    const char two[2] = {0, 0};
    chunk->WriteBuffer(2, two);
    chunk->CloseChunk();
    shortOne.AddStateChunk(chunk);
    ASSERT_EQ(editor->LoadInterfaceData(&shortOne), 1);
    EXPECT_EQ(view->GetFilterState(), 1u);
}

// A filter button pressed alone is saved in its own bit of the word: meshes
// 0, materials 1, textures 2; and it hides the items of its own kind only.
TEST_F(Hierarchy, EachFilterButtonIsSavedInItsOwnBit) {
    Qz3dEntity* car = Entity("car");
    QzMesh* body = CreateQzMesh("Body");
    QzMaterial* paint = CreateQzMaterial(const_cast<char*>("Paint"));
    QzTexture* grain = CreateQzTexture(const_cast<char*>("Grain"));
    paint->SetTexture(grain);
    body->SetFaceCount(1);
    body->SetVertexCount(3);
    body->SetFaceVertexIndex(0, 0, 1, 2);
    body->SetFaceMaterial(0, paint);
    car->AddMesh(body);
    view->SetFilterState(0);
    view->Rebuild();
    CUIKEntityTreeCtrl* tree = view->GetTree();
    ASSERT_NE(ItemOf(grain), nullptr);
    struct Case {
        UINT button;
        unsigned char word;
        bool meshShown, materialShown, textureShown;
    };
    // The paint hangs under the mesh and the texture under the paint, yet hiding the mesh leaves
    // both showable: the answer is about the item's own kind and not about what is above it.
    const Case cases[] = {{HierarchyView::kMeshButton, 1, false, true, true},
                          {HierarchyView::kMaterialButton, 2, true, false, true},
                          {HierarchyView::kTextureButton, 4, true, true, false}};
    for (const Case& c : cases) {
        // The buttons flip bits, so without starting over the words would add up to 1, 3 and 7
        // instead of 1, 2 and 4.
        view->SetFilterState(0);
        view->HandleMessage(nullptr, WM_COMMAND, c.button, 0);
        EXPECT_EQ(tree->IsItemShowable(ItemOf(body)) != 0, c.meshShown) << c.button;
        EXPECT_EQ(tree->IsItemShowable(ItemOf(paint)) != 0, c.materialShown) << c.button;
        EXPECT_EQ(tree->IsItemShowable(ItemOf(grain)) != 0, c.textureShown) << c.button;
        QzInterfaceObjectManager saved;
        ASSERT_EQ(editor->SaveInterfaceData(&saved), 1);
        ASSERT_EQ(saved.GetChunkCount(), 1);
        QzStateChunk* chunk = saved.GetChunk(0);
        chunk->StartRead();
        void* buffer = nullptr;
        // ReadBuffer gives its size as the result and hands over an array that the caller must
        // delete.
        ASSERT_EQ(chunk->ReadBuffer(&buffer), 4) << c.button;
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        EXPECT_EQ(bytes[0], c.word) << c.button;
        // The filter bits all sit in the first byte; the other three must stay zero.
        EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0) << c.button;
        delete[] static_cast<char*>(buffer);
    }
}

// The image lists the manager views make for their trees (the hierarchy's
// and the attributes' glyphs, the level view's cells) keep copies of the
// icons they load: making and deleting them, as each opening of a view
// does, leaves no icon or other drawing object behind.
using ManagerLists = ManagersApp;

TEST_F(ManagerLists, MakingAndDeletingTheTreesImageListsLeavesNoIcons) {
    ASSERT_NE(GetUIKApp()->GetGDIManager()->GetResourceModule(), nullptr) << "the icons come from the resources";
    // Both counts are taken before any list is made. With three rounds, even one object left
    // behind per round would put a count off by 3.
    const DWORD icons = GetGuiResources(nullptr, GR_USEROBJECTS);
    const DWORD others = GetGuiResources(nullptr, GR_GDIOBJECTS);
    for (int i = 0; i < 3; ++i) {
        CImageList* glyphs = MakeManagerTreeGlyphs();
        CImageList* cells = MakeManagerIconList({385, 386, 387, 373, 390});
        EXPECT_EQ(glyphs->GetImageCount(), 3);
        EXPECT_EQ(cells->GetImageCount(), 5);
        delete glyphs;
        delete cells;
    }
    EXPECT_EQ(GetGuiResources(nullptr, GR_USEROBJECTS), icons);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), others);
}

// The trees' glyphs are icons 373 (no button), 217 (collapsed) and 218
// (expanded), each drawn through its mask as the icon itself draws, on black
// and on white.
TEST_F(ManagerLists, TheTreeGlyphsDrawAsTheirIcons) {
    CUIKGDIManager* gdi = GetUIKApp()->GetGDIManager();
    ASSERT_NE(gdi->GetResourceModule(), nullptr);
    CImageList* glyphs = MakeManagerTreeGlyphs();
    ASSERT_EQ(glyphs->GetImageCount(), 3);
    // Draws into a bitmap of 22 by 11 pixels, its left half black and its right half white, once
    // at x = 0 and once at x = 11. Pixels the mask leaves open show black on one side and white on
    // the other, so a mask lost on the way can't go unnoticed on both.
    const auto pixels = [](const std::function<void(HDC, int)>& draw) {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        // Made from the screen's context, because a new memory context holds a one-colour bitmap
        // and would give another of that kind.
        HBITMAP b = CreateCompatibleBitmap(screen, 22, 11);
        HGDIOBJ old = SelectObject(mem, b);
        RECT black{0, 0, 11, 11}, white{11, 0, 22, 11};
        FillRect(mem, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        FillRect(mem, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        draw(mem, 0);
        draw(mem, 11);
        std::vector<COLORREF> px;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 22; ++x) px.push_back(GetPixel(mem, x, y));
        // The old bitmap goes back first, since a bitmap can't be deleted while it is selected
        // into a context.
        SelectObject(mem, old);
        DeleteObject(b);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return px;
    };
    // The order is that of the images in the list: the index i picks both the glyph and the icon
    // it must look like.
    const UINT ids[3] = {373, 217, 218};
    for (int i = 0; i < 3; ++i) {
        // The icon is loaded at the glyphs' size, 11 by 11, so that no scaling gets between the
        // two pictures. It isn't a shared one and has to be destroyed at the end of the round.
        auto icon = static_cast<HICON>(LoadImage(static_cast<HINSTANCE>(gdi->GetResourceModule()),
                                                 MAKEINTRESOURCE(ids[i]), IMAGE_ICON, 11, 11, 0));
        ASSERT_NE(icon, nullptr) << ids[i];
        const std::vector<COLORREF> drawn =
            pixels([&](HDC dc, int x) { ImageList_Draw(glyphs->GetSafeHandle(), i, dc, x, 0, ILD_NORMAL); });
        const std::vector<COLORREF> expected =
            pixels([&](HDC dc, int x) { DrawIconEx(dc, x, 0, icon, 11, 11, 0, nullptr, DI_NORMAL); });
        EXPECT_EQ(drawn, expected) << ids[i];
        DestroyIcon(icon);
    }
    delete glyphs;
}

}  // namespace
