// The hierarchy view: its toolbar and tree, building and refreshing the
// tree from render context 0, the filters, the selection kept in step with
// the 3D layout, and re-parenting by drag and drop.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "host/Host.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "managers/hierarchy/HierarchyEditor.h"
#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

namespace {

constexpr std::uint32_t kDisplayObject = 0x400;

bool IsA(QzObject* o, QZ_CLASSID cid) { return o && QzIsChildClassOf(o, cid); }

// Resolves the stored id anew at each call, so no object pointer is kept between calls. An item
// without the object flag, or with id zero, gives null, and callers must expect that.
QzObject* ItemObject(const CUIKTreeItem* item) {
    return item && (item->flags & UIK_TREE_OBJECT) && item->object ? QzGetObject(item->object) : nullptr;
}

// The object's current name wins over the item's own text, so a rename counts at the next sort.
// Null means there is neither. The item itself must not be null.
const char* ItemName(const CUIKTreeItem* item) {
    if (QzObject* o = ItemObject(item)) return o->GetName();
    return item->text.IsEmpty() ? nullptr : static_cast<const char*>(item->text);
}

// Names without regard to case; a missing name first.
int CompareNames(const CUIKTreeItem* x, const CUIKTreeItem* y) {
    const char* a = ItemName(x);
    const char* b = ItemName(y);
    // With one name missing the result is 1 or -1, with both missing 0: x named and y unnamed
    // gives 1 - 0 = 1, which puts y first.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return ::strcasecmp(a, b);
}

// The class is tested before the cast because the flags belong to QzBeObject. Objects with this
// bit are kept out of the tree.
bool IsDisplayObject(QzObject* o) {
    return IsA(o, QZCID_BEOBJECT) && (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kDisplayObject);
}

// Null when there is no render manager. Rebuild then shows the Root item alone, and Refresh leaves
// the tree as it is.
QzRenderContext* Context0() {
    QzRenderManager* manager = QzGetRenderManager();
    return manager ? manager->GetRenderContext(0) : nullptr;
}

CUIKMainWindow* MainWindow() { return GetHost()->GetMainWindow(); }

}  // namespace

HierarchyView::HierarchyView(CUIKEditor* editor, CUIKWindow* window, unsigned)
    : ManagerView(editor, window, kHierarchyViewClassId, kHierarchyViewName) {}

HierarchyView::~HierarchyView() { DestroyManagerControl(tree_); }

int HierarchyView::InitializeView() {
    CUIKWindow* w = GetWindow();
    // A second call finds the tree already made and returns, so neither the strip nor the tree is
    // created twice.
    if (!w || !w->GetWnd() || tree_) return 0;
    CWnd* wnd = w->GetWnd();
    RECT r{0, 0, 0, 0};
    wnd->GetClientRect(&r);
    // The ids given to the buttons come back as WM_COMMAND values in HandleMessage, and
    // DrawFilterButtons finds the three filter buttons by them.
    const ManagerStripItem items[] = {
        {"popup", CUIK_GRAPHICITEM_POPUPMENU, {0, 0, 0, 0}, kPopup, nullptr, {}},
        {"0", CUIK_GRAPHICITEM_FRAME, {r.left, r.top, r.right, r.top + 21}, kToolbar, nullptr, {}},
        {"Expand",
         CUIK_GRAPHICITEM_BUTTON,
         {r.left + 10, 1, r.left + 27, 20},
         kExpand,
         "Expand Selected Items",
         {0x3D0, 0x3D1, 0x3CD, 0x3CD, 0x3D0}},
        ManagerSeparatorItem(27, 200),
        {"Collapse",
         CUIK_GRAPHICITEM_BUTTON,
         {31, 1, 48, 20},
         kCollapse,
         "Collapse Selected Items",
         {0x3D2, 0x3CE, 0x3CF, 0x3CF, 0x3D2}},
        ManagerSeparatorItem(48, 201),
        ManagerSeparatorItem(79, 202),
        {"Mesh",
         CUIK_GRAPHICITEM_BUTTON,
         {80, 1, 97, 20},
         kMeshButton,
         "Show/Hide Meshes",
         {0x415, 0x416, 0x417, 0x418, 0x415}},
        ManagerSeparatorItem(97, 203),
        {"Material",
         CUIK_GRAPHICITEM_BUTTON,
         {101, 1, 118, 20},
         kMaterialButton,
         "Show/Hide Materials",
         {0x41C, 0x412, 0x413, 0x414, 0x41C}},
        ManagerSeparatorItem(118, 204),
        {"Texture",
         CUIK_GRAPHICITEM_BUTTON,
         {122, 1, 139, 20},
         kTextureButton,
         "Show/Hide Textures",
         {0x419, 0x41A, 0x41B, 0x411, 0x419}},
        ManagerSeparatorItem(139, 205),
        ManagerCloseItem(r, kCloseButton),
        kManagerGrip[0],
        kManagerGrip[1],
        {"Free Space", CUIK_GRAPHICITEM_FRAME, {0, r.top + 21, 6, r.bottom}, kMargin, nullptr, {}},
    };
    AddManagerStripItems(w, items);
    if (CUIKGraphicItem* margin = w->GetGraphicItem(kMargin)) margin->SetDrawBorder(0);

    tree_ = new CUIKEntityTreeCtrl;
    tree_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{6, r.top + 21, r.right, r.bottom}, wnd, kTree);
    tree_->SetStyle(2);
    tree_->SetIndent(18);
    ApplyManagerLook(tree_);
    // Supplies the pictures that AddObjectItem picks by icon index from an object's class; the
    // glyph list set below is a separate one for the expand buttons.
    tree_->SetItemImageList(GetSmallImageList());
    glyphs_ = MakeManagerTreeGlyphs();
    tree_->SetButtonImageList(glyphs_);
    tree_->SetWindowText("Hierarchy");
    tree_->SetColumnCount(1);
    // Comparison and sort column are set before Rebuild, which ends by sorting the whole tree.
    tree_->SetColumnCompare(0, &HierarchyView::CompareItems);
    tree_->SetSortColumn(0);
    // Needs the buttons created above. With the initial flags all three start checked, which means
    // hidden.
    DrawFilterButtons();
    Rebuild();
    return 0;
}

int HierarchyView::Redraw() {
    if (tree_ && tree_->GetSafeHwnd()) {
        // The shown items and the vertical layout are brought up to date first, because
        // RDW_UPDATENOW paints before the call returns.
        tree_->CollectShownItems(nullptr);
        tree_->UpdateVerticalLayout();
        tree_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 1;
}

void HierarchyView::Layout() {
    CUIKWindow* w = GetWindow();
    if (!w || !w->GetWnd()) return;
    RECT r{0, 0, 0, 0};
    w->GetWnd()->GetClientRect(&r);
    w->SetGraphicItemRect(kToolbar, r.left, r.top, r.right, r.top + 21);
    w->SetGraphicItemRect(kMargin, 0, r.top + 21, 6, r.bottom);
    // MoveWindow takes a width and height where the strip takes edges: a client area of 300 by 200
    // gives a tree of 294 by 179 at (6, 21).
    if (tree_ && tree_->GetSafeHwnd()) tree_->MoveWindow(6, r.top + 21, r.right - 6, r.bottom - r.top - 21, TRUE);
    Redraw();
}

// ------------------------------------------------------------------ building

int HierarchyView::CompareItems(const void* a, const void* b) {
    // The sort passes pointers to array elements, and the elements are item pointers, hence the
    // double indirection.
    const CUIKTreeItem* x = *static_cast<CUIKTreeItem* const*>(a);
    const CUIKTreeItem* y = *static_cast<CUIKTreeItem* const*>(b);
    const bool px = (x->flags & UIK_TREE_OWNERUSE) != 0, py = (y->flags & UIK_TREE_OWNERUSE) != 0;
    if (px != py) return px ? -1 : 1;
    QzObject* ox = ItemObject(x);
    QzObject* oy = ItemObject(y);
    const bool ex = IsA(ox, QZCID_3DENTITY), ey = IsA(oy, QZCID_3DENTITY);
    if (ex && ey) return CompareNames(x, y);
    if (ex != ey) return ex ? -1 : 1;
    // Two items of other kinds: by class, then by name, so that the order
    // is the same whichever of the two comes first.
    const int cx = ox ? static_cast<int>(ox->GetClassID()) : 0;
    // An item without an object counts as class 0. Comparing the ids instead of subtracting them
    // avoids an overflow turning the order round.
    const int cy = oy ? static_cast<int>(oy->GetClassID()) : 0;
    if (cx != cy) return cx < cy ? -1 : 1;
    return CompareNames(x, y);
}

// Inserts an item for the object and recurses into what it holds: an entity's children and meshes,
// a sprite's material, a mesh's materials, a material's texture. The answer is 0 when the object
// or tree is null or the insertion fails, and 1 also for objects left out on purpose. It does not
// look for an existing item, so the syncing methods ask ChildShowing first.
int HierarchyView::AddObjectItem(QzObject* object, CUIKTreeItem* parent, int withChildren) {
    if (!object || !tree_) return 0;
    // The return comes before the recursion, so whatever hangs below such an object is left out
    // along with it.
    if (IsDisplayObject(object) || IsA(object, QZCID_CURVEPOINT)) return 1;
    CUIKTreeItem* item = tree_->InsertObjectItem(object->GetID(), parent);
    if (!item) return 0;
    tree_->SetItemImage(item, ClassIDToIconIndex(object->GetClassID()));
    if (IsA(object, QZCID_3DENTITY)) {
        auto* entity = static_cast<Qz3dEntity*>(object);
        tree_->SetItemMarked(item, TRUE);
        // The flag governs child entities alone; meshes and a sprite's material are added either
        // way.
        if (withChildren)
            for (int i = 0; i < entity->GetChildrenCount(); ++i) AddObjectItem(entity->GetChild(i), item, 1);
        for (int i = 0; i < entity->GetMeshCount(); ++i) AddObjectItem(entity->GetMesh(i), item, 1);
        if (IsA(object, QZCID_SPRITE3D))
            if (QzMaterial* m = static_cast<QzSprite3D*>(object)->GetMaterial()) AddObjectItem(m, item, 1);
    } else if (IsA(object, QZCID_MESH)) {
        // A filtered mesh is still inserted, with its materials below it, so that ToggleFilter can
        // show it later without rebuilding the tree.
        if (meshesHidden_) tree_->ShowItem(item, FALSE);
        // A temporary array for this one mesh, filled by the engine and deleted after the loop.
        QzObjectArray* materials = CreateQzObjectArray();
        static_cast<QzMesh*>(object)->ComputeMaterialList(materials);
        for (int i = 0; i < materials->GetCount(); ++i) AddObjectItem(materials->PositionFind(i), item, 1);
        DeleteQzObjectArray(materials);
    } else if (IsA(object, QZCID_MATERIAL)) {
        if (materialsHidden_) tree_->ShowItem(item, FALSE);
        if (QzTexture* t = static_cast<QzMaterial*>(object)->GetTexture()) AddObjectItem(t, item, 0);
    } else if (IsA(object, QZCID_TEXTURE)) {
        if (texturesHidden_) tree_->ShowItem(item, FALSE);
    }
    return 1;
}

void HierarchyView::Rebuild() {
    if (!tree_) return;
    tree_->DeleteAllItems(FALSE);
    // The control has a top item of its own; root_ is the "Root" item below it. It is assigned
    // straight after the deletion because the old pointer refers to a deleted item.
    root_ = tree_->InsertItem("Root", 0, tree_->GetRootItem());
    if (QzRenderContext* context = Context0()) {
        QzObjectArray* roots = CreateQzObjectArray();
        context->ComputeRootObjects(roots);
        for (int i = 0; i < roots->GetCount(); ++i) AddObjectItem(roots->PositionFind(i), root_, 1);
        DeleteQzObjectArray(roots);
    }
    ShowClassItems(QZCID_MESH, !meshesHidden_);
    ShowClassItems(QZCID_MATERIAL, !materialsHidden_);
    ShowClassItems(QZCID_TEXTURE, !texturesHidden_);
    // Sorted from the control's top item down, after the insertions, so the order in which the
    // engine listed the entities does not matter.
    tree_->SortChildren(tree_->GetRootItem(), TRUE);
    // Opened once its entities are in (an item without children stays
    // closed), the first column wide enough for their names.
    tree_->Expand(root_, 2 | 1);
    Redraw();
}

void HierarchyView::Clear() {
    if (tree_) tree_->DeleteAllItems(FALSE);
    // The old Root item has just been deleted, so the pointer is dropped before anything can use
    // it. Rebuild then makes a new one and lists what render context 0 still holds.
    root_ = nullptr;
    Rebuild();
}

void HierarchyView::ShowClassItems(QZ_CLASSID classId, int show) {
    if (!tree_) return;
    for (CUIKTreeItem* at = tree_->GetNextItem(tree_->GetRootItem()); at; at = tree_->GetNextItem(at)) {
        QzObject* o = ItemObject(at);
        // The class must match exactly: an object of a class derived from the given one keeps its
        // visibility.
        if (o && o->GetClassID() == classId) tree_->ShowItem(at, show ? TRUE : FALSE);
    }
    Redraw();
}

// Looks at direct children only. An object may therefore be found under one item and not under
// another, as with a material shared by two meshes. A null item gives null.
CUIKTreeItem* HierarchyView::ChildShowing(CUIKTreeItem* item, QZ_ID object) {
    for (int i = 0; item && i < item->childCount; ++i)
        if (item->children[i]->object == object) return item->children[i];
    return nullptr;
}

void HierarchyView::SyncMaterialItem(CUIKTreeItem* item, QzObject* material) {
    QzTexture* texture = static_cast<QzMaterial*>(material)->GetTexture();
    if (!texture) {
        tree_->DeleteChildren(item, FALSE);
        return;
    }
    // A texture set on a material whose item has no child waits for the
    // next rebuild.
    if (item->childCount > 0) item->children[0]->object = texture->GetID();
}

// Works in two passes: children whose material is no longer in the mesh's list are deleted and the
// others synced, then materials without an item are added.
void HierarchyView::SyncMeshItem(CUIKTreeItem* item, QzObject* mesh) {
    QzObjectArray* materials = CreateQzObjectArray();
    static_cast<QzMesh*>(mesh)->ComputeMaterialList(materials);
    // Runs backwards because a deletion shifts the later children down. With A, B, C, deleting B
    // at index 1 leaves A at index 0, which is visited next.
    for (int i = item->childCount - 1; i >= 0; --i) {
        CUIKTreeItem* child = item->children[i];
        QzObject* o = ItemObject(child);
        if (o && materials->IDFind(o->GetID()))
            SyncMaterialItem(child, o);
        else
            tree_->DeleteItem(child, FALSE);
    }
    for (int i = 0; i < materials->GetCount(); ++i)
        if (QzObject* m = materials->PositionFind(i); m && !ChildShowing(item, m->GetID())) AddObjectItem(m, item, 1);
    DeleteQzObjectArray(materials);
}

// Brings an entity's item in line with the entity and recurses into the child entities that stay.
// Stale children go first and missing ones are added last, so new items do not disturb the
// backward walk and are not synced a second time.
void HierarchyView::SyncEntityItem(CUIKTreeItem* item, Qz3dEntity* entity) {
    for (int i = item->childCount - 1; i >= 0; --i) {
        CUIKTreeItem* child = item->children[i];
        QzObject* o = ItemObject(child);
        if (!o) continue;
        if (IsA(o, QZCID_3DENTITY)) {
            // A child that has moved loses its item here. The sync of its new parent adds a fresh
            // one, because ChildShowing does not find it there.
            if (static_cast<Qz3dEntity*>(o)->GetParent() == entity)
                SyncEntityItem(child, static_cast<Qz3dEntity*>(o));
            else
                tree_->DeleteItem(child, FALSE);
        } else if (IsA(o, QZCID_MESH) || IsA(o, QZCID_MATERIAL)) {
            // A nonzero answer keeps the item and syncs what is below it. Meshes and a sprite's
            // material both take this path.
            if (entity->Notify(0, o->GetID(), 0)) {
                if (IsA(o, QZCID_MESH))
                    SyncMeshItem(child, o);
                else
                    SyncMaterialItem(child, o);
            } else {
                tree_->DeleteItem(child, FALSE);
            }
        }
    }
    // The lookup before each insertion prevents a second item for a child that is already listed.
    for (int i = 0; i < entity->GetChildrenCount(); ++i)
        if (Qz3dEntity* c = entity->GetChild(i); c && !ChildShowing(item, c->GetID())) AddObjectItem(c, item, 1);
    for (int i = 0; i < entity->GetMeshCount(); ++i)
        if (QzMesh* m = entity->GetMesh(i); m && !ChildShowing(item, m->GetID())) AddObjectItem(m, item, 1);
    if (IsA(entity, QZCID_SPRITE3D))
        if (QzMaterial* m = static_cast<QzSprite3D*>(static_cast<QzObject*>(entity))->GetMaterial();
            m && !ChildShowing(item, m->GetID()))
            AddObjectItem(m, item, 1);
}

// Chooses the sync by class. A texture has nothing below it to compare, so objects of other
// classes are left alone.
void HierarchyView::SyncItem(CUIKTreeItem* item, QzObject* object) {
    if (IsA(object, QZCID_3DENTITY))
        SyncEntityItem(item, static_cast<Qz3dEntity*>(object));
    else if (IsA(object, QZCID_MESH))
        SyncMeshItem(item, object);
    else if (IsA(object, QZCID_MATERIAL))
        SyncMaterialItem(item, object);
}

// Updates the tree in place: drops items of deleted objects, syncs what is under Root, adds new
// root objects, then sorts. Without a tree, a Root item or a render context it does nothing.
void HierarchyView::Refresh() {
    Stopwatch watch("=> Hierarchy View Refresh : ");
    QzRenderContext* context = Context0();
    if (!tree_ || !root_ || !context) return;
    // Comes first so that the steps below work on items whose objects still exist.
    tree_->DeleteItemsOfDeletedObjects(tree_->GetRootItem());
    for (int i = root_->childCount - 1; i >= 0; --i) {
        CUIKTreeItem* item = root_->children[i];
        QzObject* o = ItemObject(item);
        if (!o) continue;
        // An entity that has gained a parent no longer belongs directly under Root. Its new item
        // comes from the sync of the parent's item, which may run before or after this deletion,
        // since each lookup covers one item's children.
        if (IsA(o, QZCID_3DENTITY) && static_cast<Qz3dEntity*>(o)->GetParent())
            tree_->DeleteItem(item, FALSE);
        else
            SyncItem(item, o);
    }
    QzObjectArray* roots = CreateQzObjectArray();
    context->ComputeRootObjects(roots);
    for (int i = 0; i < roots->GetCount(); ++i) {
        QzObject* o = roots->PositionFind(i);
        if (o && !IsDisplayObject(o) && !ChildShowing(root_, o->GetID())) AddObjectItem(o, root_, 1);
    }
    DeleteQzObjectArray(roots);
    // Sorting waits for the deletions and additions, so one pass puts old and new items in order.
    tree_->SortChildren(tree_->GetRootItem(), TRUE);
    Redraw();
}

// Puts a newly created entity below its nearest ancestor that can be reached in the tree, without
// syncing the rest.
void HierarchyView::AddEntityWithAncestors(Qz3dEntity* entity) {
    if (!tree_ || !root_ || !entity) return;
    std::vector<Qz3dEntity*> ancestors;
    // Inserting at the front leaves the outermost ancestor first: for an entity with parent B and
    // grandparent A the list is A, B.
    for (Qz3dEntity* p = entity->GetParent(); p; p = p->GetParent()) ancestors.insert(ancestors.begin(), p);
    CUIKTreeItem* at = root_;
    // An ancestor without an item is passed over. With A shown and B not, the entity goes under A,
    // and the next Refresh deletes it there and adds B with its children.
    for (Qz3dEntity* a : ancestors)
        if (CUIKTreeItem* child = ChildShowing(at, a->GetID())) at = child;
    AddObjectItem(entity, at, 1);
    Redraw();
}

// ------------------------------------------------------------------ filters

void HierarchyView::SetFilterState(std::uint32_t bits) {
    // A set bit hides: a state of 5 hides meshes and textures and shows materials. Bits above the
    // lowest three are ignored.
    meshesHidden_ = (bits & 1) ? 1 : 0;
    materialsHidden_ = (bits & 2) ? 1 : 0;
    texturesHidden_ = (bits & 4) ? 1 : 0;
    ShowClassItems(QZCID_MESH, !meshesHidden_);
    ShowClassItems(QZCID_MATERIAL, !materialsHidden_);
    ShowClassItems(QZCID_TEXTURE, !texturesHidden_);
    // The buttons follow the flags, since the state may come from a loaded composition and not
    // from a click.
    DrawFilterButtons();
}

// The reverse of SetFilterState: meshes and textures hidden gives 1 | 4 = 5, the word the editor
// saves for this view.
std::uint32_t HierarchyView::GetFilterState() const {
    return (meshesHidden_ ? 1u : 0u) | (materialsHidden_ ? 2u : 0u) | (texturesHidden_ ? 4u : 0u);
}

// A checked button stands for a hidden class, so the flags serve as the check state unchanged. A
// button that is not found is skipped.
void HierarchyView::DrawFilterButtons() {
    CUIKWindow* w = GetWindow();
    if (CUIKButton* b = ManagerButton(w, kMeshButton)) b->SetCheck(meshesHidden_);
    if (CUIKButton* b = ManagerButton(w, kMaterialButton)) b->SetCheck(materialsHidden_);
    if (CUIKButton* b = ManagerButton(w, kTextureButton)) b->SetCheck(texturesHidden_);
}

// Picks the flag and the class from the button id. An id other than the mesh or material button is
// taken as the texture button, so callers must pass one of the three.
void HierarchyView::ToggleFilter(UINT button) {
    int* flag = button == kMeshButton       ? &meshesHidden_
                : button == kMaterialButton ? &materialsHidden_
                                            : &texturesHidden_;
    const QZ_CLASSID cid = button == kMeshButton       ? QZCID_MESH
                           : button == kMaterialButton ? QZCID_MATERIAL
                                                       : QZCID_TEXTURE;
    *flag = !*flag;
    DrawFilterButtons();
    // The flag says hidden while the parameter says show, hence the negation after the flip.
    ShowClassItems(cid, !*flag);
}

void HierarchyView::ExpandSelection(int expand) {
    if (!tree_) return;
    // Works on a copy, so the loop holds even if the tree changes its selection while branches
    // open or close.
    const std::vector<CUIKTreeItem*> selection = tree_->GetSelection();
    for (CUIKTreeItem* item : selection) tree_->ExpandBranch(item, (expand ? 2u : 4u) | 16u);
    Redraw();
}

// ------------------------------------------------------------------ selection

void HierarchyView::OnTreeSelectionChanged() {
    // While the 3D selection is locked the tree's selection stays local and the 3D selection is
    // left untouched.
    if (!tree_ || Is3DSelectionLocked()) return;
    QzScene* scene = QzGetCurrentScene();
    QzObjectArray* array = CreateQzObjectArray();
    for (CUIKTreeItem* item : tree_->GetSelection()) {
        QzObject* o = ItemObject(item);
        // Items of other kinds may be selected in the tree but do not reach the 3D selection.
        // Without a current scene the array stays empty and the 3D selection ends up cleared.
        if (IsA(o, QZCID_3DENTITY) && scene && o->IsInScene(scene, nullptr)) array->InsertRear(o);
    }
    Clear3DSelection(0, 0);
    Select3DObjects(array, 0);
    // Names the editor as the sender, which is how ReceiveNotification recognises this change and
    // does not send it back to the tree.
    NotifySelectionChanged(GetEditor());
    DeleteQzObjectArray(array);
}

void HierarchyView::SelectFromSelection(QzObjectArray* array) {
    if (!tree_ || !array) return;
    tree_->ClearSelection(FALSE, FALSE);
    // Visits the tree to its end, not stopping at a match, because one object can have several
    // items, such as a mesh used by two entities.
    for (CUIKTreeItem* at = tree_->GetNextItem(tree_->GetRootItem()); at; at = tree_->GetNextItem(at))
        if (at->object && (at->flags & UIK_TREE_OBJECT) && array->IDFind(at->object)) tree_->SelectItem(at, 9, FALSE);
    Redraw();
}

// ------------------------------------------------------------------ drag and drop

int HierarchyView::BeginDragItems() {
    if (!tree_ || tree_->GetSelection().empty()) return 0;
    int depth = -1;
    for (CUIKTreeItem* item : tree_->GetSelection()) {
        // The first item sets the depth the others must share; -1 means none has been read yet.
        // Depths 2, 2, 3 are refused at the third item.
        if (depth < 0) depth = item->depth;
        if (item->depth != depth) {
            PrintStatus("Can only move multiple entity having same depth.", 1);
            return 0;
        }
        // One body part anywhere in the selection refuses the whole drag, before anything has been
        // created.
        if (IsA(ItemObject(item), QZCID_BODYPART)) {
            PrintStatus("Cannot modify character hierarchy", 1);
            return 0;
        }
    }
    // A single item is dragged with its own picture, several with a common icon. The icon also
    // steps in when the item gives no picture.
    CImageList* image = tree_->GetSelectedCount() == 1 ? tree_->CreateDragImage(tree_->GetFirstSelectedItem())
                                                       : CreateDragImageFromIcon(538);
    if (!image) image = CreateDragImageFromIcon(538);
    // The set is passed on empty. DropSelectionOn reads the tree's selection instead, so that
    // selection must last until the drop.
    auto* set = new CUIKEntitySet;
    int started = 0;
    // BeginDrag answers 0 for success, so the comparison turns it into this method's own 1 for
    // started.
    if (CUIKMainWindow* main = MainWindow()) started = main->BeginDrag(set, image, -10, 0, this, 0) == 0;
    // Deleted here only when no drag started; a running drag still uses the image.
    if (!started) delete image;
    // Gives up this method's own hold on the set, whether or not the drag started.
    set->Release();
    return started;
}

void HierarchyView::ReparentItem(CUIKTreeItem* target, CUIKTreeItem* moved) {
    QzObject* movedObject = ItemObject(moved);
    // Selected meshes, materials and textures are passed over silently; only entities can be given
    // a parent.
    if (!IsA(movedObject, QZCID_3DENTITY) || target == moved) return;
    Qz3dEntity* parent = nullptr;
    // Climbs from the target to the nearest entity: a drop on a material below a mesh of entity E
    // gives E. Reaching Root leaves the parent null, which makes the moved entity a root.
    for (CUIKTreeItem* at = target; at && at != root_; at = at->parent)
        if (QzObject* o = ItemObject(at); IsA(o, QZCID_3DENTITY)) {
            parent = static_cast<Qz3dEntity*>(o);
            break;
        }
    auto* entity = static_cast<Qz3dEntity*>(movedObject);
    // Reached when an entity is dropped on one of its own meshes or materials, where the climb
    // ends at the entity itself.
    if (parent == entity) return;
    // The engine decides whether the parent is acceptable; an answer of 0 is reported and the
    // entity's item is left alone.
    if (entity->SetParent(parent, 1) == 0) PrintStatus("Cannot create cyclic hierarchy", 1);
}

void HierarchyView::DropSelectionOn(CUIKTreeItem* target) {
    if (!tree_ || !target) return;
    // Set before the moves, so the level counts as modified even if each of them is refused.
    SetLevelModified(1);
    const std::vector<CUIKTreeItem*> selection = tree_->GetSelection();
    for (CUIKTreeItem* moved : selection) ReparentItem(target, moved);
}

void HierarchyView::DropOnItem() {
    CUIKMainWindow* main = MainWindow();
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    // Ending the drag fills in the set and the source. Both stay null after a plain click, and the
    // drop below is then skipped.
    if (main && main->IsDragging()) main->EndDrag(&set, &source, nullptr);
    // Drags that come from other kinds of view are ended and released here but move nothing.
    if (set && source && source->GetClassID() == kHierarchyViewClassId && tree_) {
        POINT p;
        ::GetCursorPos(&p);
        int column = 0;
        CUIKTreeItem* target = ManagerItemAt(tree_, p, &column);
        // The selection that moves is this view's own.
        if (target) DropSelectionOn(target);
    }
    if (set) set->Release();
    if (main) main->EndDrag(nullptr, nullptr, nullptr);
    // ReparentItem changes the entities, not the items, so the tree shows the new parents only
    // after this. It also runs after a click without a drag.
    Refresh();
    Invalidate3DViews();
}

void HierarchyView::ShowContextMenu(int x, int y) {
    CUIKWindow* w = GetWindow();
    auto* menu = w ? dynamic_cast<CUIKPopupMenu*>(w->GetControl(kPopup)) : nullptr;
    if (!menu || !tree_) return;
    int column = 0;
    // The point is in screen coordinates, both for the hit test and for the menu.
    CUIKTreeItem* item = ManagerItemAt(tree_, POINT{x, y}, &column);
    // The menu's command later acts on the first selected item, not on the item under the point,
    // so exactly one must be selected. Root is refused because it has no object to set up.
    if (!item || item == root_ || tree_->GetSelectedCount() != 1) return;
    // The same menu object serves each time; without this its entry would be added again at each
    // opening.
    menu->RemoveAllItems();
    menu->AddItem("Show Object Setup", kCmdShowSetup, FALSE, FALSE, FALSE);
    menu->Track(x, y);
}

LRESULT HierarchyView::HandleMessage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kExpand:
        case kCollapse:
            ExpandSelection(LOWORD(wParam) == kExpand);
            // These two are plain actions, so their buttons are popped back up. The filter buttons
            // below stay as DrawFilterButtons sets them, because their check shows a state.
            ReleaseManagerButton(GetWindow(), LOWORD(wParam));
            return 0;
        case kMeshButton:
        case kMaterialButton:
        case kTextureButton:
            ToggleFilter(LOWORD(wParam));
            return 0;
        case kCloseButton:
            Close();
            return 0;
        case kCmdShowSetup:
            // The selection is read when the command arrives, and may have become empty since the
            // menu was opened.
            if (tree_ && !tree_->GetSelection().empty())
                if (QzObject* o = ItemObject(tree_->GetFirstSelectedItem())) ShowObjectSetup(o);
            return 0;
        default:
            return 0;
        }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Notifications from other windows are ignored, so the codes below are interpreted for the
        // tree alone.
        if (!hdr || !tree_ || hdr->hwndFrom != tree_->GetSafeHwnd()) return 0;
        // The plain header carries no position, so the cursor's screen position stands in for it.
        POINT p;
        ::GetCursorPos(&p);
        switch (static_cast<int>(hdr->code)) {
        case -5:
            ShowContextMenu(p.x, p.y);
            return 0;
        case -1: {
            int column = 0;
            // Uses the item under the cursor, not the selection. Over empty space or on an item
            // without an object nothing opens.
            if (QzObject* o = ItemObject(ManagerItemAt(tree_, p, &column))) ShowObjectSetup(o);
            return 0;
        }
        case -407:
            BeginDragItems();
            return 0;
        case -2:
            // Serves clicks and drops alike; DropOnItem asks the main window whether a drag is
            // running.
            DropOnItem();
            return 0;
        case -402:
            OnTreeSelectionChanged();
            return 0;
        default:
            return 0;
        }
    }
    case CUIKWM_CLICK:
        // A drag that ends on the view outside the tree changes no parent.
        DropManagerDrag();
        return 0;
    case 0x04CF:
        // Handed on to the tree unchanged, and the tree's answer is returned; without a tree
        // window the answer is 0.
        return tree_ && tree_->GetSafeHwnd() ? tree_->SendMessage(message, wParam, lParam) : 0;
    default:
        return 0;
    }
}
