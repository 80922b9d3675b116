// The level view's tree model: the folders and items of the level's and the
// scenes' branches, the class folders objects are filed in, the cells of
// the state columns, the sort orders, and the updates that keep the tree in
// step with the engine.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "LevelObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAnimation.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "managers/level/LevelEditor.h"
#include "mfc/afxwin.h"

namespace {

constexpr int kFolderIcon = 38;
constexpr int kAnimationsIcon = 30;
constexpr int kObjectsIcon = 21;
constexpr int kBodyPartsIcon = 48;

// Pairs a folder's caption with the slot its item takes in LevelClassFolders. The row order sets
// only the creation order; the slot decides where objects are filed.
struct FolderText {
    const char* text;
    LevelClassSlot slot;
};

// Creation order of the class folders of each kind of branch.
constexpr FolderText kLevelFolderTexts[] = {
    {"2D Sprite", Slot2DSprite}, {"3D Object", Slot3DObject}, {"3D Sprite", Slot3DSprite},
    {"Array", SlotArray},        {"Camera", SlotCamera},      {"Character", SlotCharacter},
    {"Curve", SlotCurve},        {"Frame", SlotFrame},        {"Globals Animation", SlotAnimation},
    {"Group", SlotGroup},        {"Grid", SlotGrid},          {"Light", SlotLight},
    {"Material", SlotMaterial},  {"Mesh", SlotMesh},          {"Sound", SlotSound},
    {"Texture", SlotTexture},
};
// Must keep as many rows as kLevelFolderTexts, because BuildLevelFolders takes the row count for
// both tables from that one. Both have 16 now.
constexpr FolderText kSceneFolderTexts[] = {
    {"2D Sprite", Slot2DSprite},  {"3D Object", Slot3DObject}, {"3D Sprite", Slot3DSprite},
    {"Animation", SlotAnimation}, {"Array", SlotArray},        {"Camera", SlotCamera},
    {"Character", SlotCharacter}, {"Curve", SlotCurve},        {"Frame", SlotFrame},
    {"Group", SlotGroup},         {"Grid", SlotGrid},          {"Light", SlotLight},
    {"Material", SlotMaterial},   {"Mesh", SlotMesh},          {"Sound", SlotSound},
    {"Texture", SlotTexture},
};
// A place has only these eight class folders. An object of another class, such as a material,
// finds a null slot in a place and gets no item there.
constexpr FolderText kPlaceFolderTexts[] = {
    {"3D Object", Slot3DObject}, {"3D Sprite", Slot3DSprite}, {"Camera", SlotCamera}, {"Character", SlotCharacter},
    {"Curve", SlotCurve},        {"Frame", SlotFrame},        {"Grid", SlotGrid},     {"Light", SlotLight},
};

// Reads the node kept in the item's data word, null when the word is 0. Callers test the node's
// kind before casting it to a scene or place node.
LevelNode* NodeOf(CUIKTreeItem* item) { return item ? reinterpret_cast<LevelNode*>(item->data) : nullptr; }

// A living object's current name wins over the item's text, so sorting follows renames. An object
// with an empty name gives null and does not fall back to the text, which serves items without a
// living object.
const char* NameForSort(const CUIKTreeItem* item) {
    if ((item->flags & kItemObject) && item->object) {
        QzObject* o = QzGetObject(item->object);
        if (o) return o->GetName() && o->GetName()[0] ? o->GetName() : nullptr;
    }
    const char* text = item->text;
    return text && text[0] ? text : nullptr;
}

int CompareNames(const CUIKTreeItem* a, const CUIKTreeItem* b) {
    const char* na = NameForSort(a);
    const char* nb = NameForSort(b);
    // Nameless items come first: a null name against "Box" gives 0 - 1 = -1. Two nameless items
    // compare equal, and strcasecmp never sees a null.
    if (!na || !nb) return (na ? 1 : 0) - (nb ? 1 : 0);
    return strcasecmp(na, nb);
}

// Returns false and leaves the output untouched for an object that is neither a QZCID_BEOBJECT nor
// a behavior.
bool PriorityOf(QzObject* o, int* priority) {
    if (IsA(o, QZCID_BEOBJECT)) {
        *priority = static_cast<QzBeObject*>(o)->GetPriority();
        return true;
    }
    if (IsA(o, QZCID_BEHAVIOR)) {
        *priority = static_cast<QzBehavior*>(o)->GetPriority();
        return true;
    }
    return false;
}

// The tree makes the cells in the item's own block and these fill them in:
// an item and its cells are then one block to free when many objects go.
void ImageCell(CUIKListCell* cell, int on, int na, int off, void* items) {
    if (!cell) return;
    cell->image = on;
    cell->image2 = na;
    cell->image3 = off;
    cell->flags = UIK_TREECELL_IMAGE | kCellOn;
    cell->callback = LevelItems::RefreshCellCallback;
    cell->data = reinterpret_cast<std::uintptr_t>(items);
}

void TextCell(CUIKListCell* cell, std::uint32_t flags, void* items) {
    if (!cell) return;
    cell->flags = flags;
    cell->callback = LevelItems::RefreshCellCallback;
    cell->data = reinterpret_cast<std::uintptr_t>(items);
}

void SetCellState(CUIKListCell* cell, std::uint32_t state) {
    // The three state bits exclude one another, so all are cleared before one is set. The other
    // flags, such as the one marking an image cell, stay.
    cell->flags = (cell->flags & ~(kCellOn | kCellNotApplicable | kCellOff)) | state;
}

}  // namespace

// Maps an object to its class folder slot, or -1 for none. The switch compares the exact class id
// and ignores inheritance, so a class missing from it gets -1. Places, scenes and the level are
// among these and get their items by other methods.
int LevelClassSlotOf(QzObject* object) {
    if (!object) return -1;
    switch (object->GetClassID()) {
    case QZCID_3DENTITY: {
        // A plain 3D entity can serve as the target of a camera or light; its flags then file it
        // with them rather than with the frames. The camera flag is tested first.
        std::uint32_t flags = static_cast<Qz3dEntity*>(object)->GetFlags();
        if (flags & QZENTITY_TARGETCAMERA) return SlotCamera;
        if (flags & QZENTITY_TARGETLIGHT) return SlotLight;
        return SlotFrame;
    }
    case QZCID_ANIMATION:
    case QZCID_IKANIMATION:
    case QZCID_KEYEDANIMATION:
        return SlotAnimation;
    case QZCID_3DOBJECT:
        return Slot3DObject;
    case QZCID_BODYPART:
        return SlotBodyPart;
    case QZCID_CAMERA:
    case QZCID_TARGETCAMERA:
        return SlotCamera;
    case QZCID_CURVE:
        return SlotCurve;
    case QZCID_LIGHT:
    case QZCID_TARGETLIGHT:
        return SlotLight;
    case QZCID_SPRITE3D:
        return Slot3DSprite;
    case QZCID_2DENTITY:
        return Slot2DEntity;
    case QZCID_SPRITE:
        return Slot2DSprite;
    case QZCID_CHARACTER:
        return SlotCharacter;
    case QZCID_MATERIAL:
        return SlotMaterial;
    case QZCID_MESH:
    case QZCID_PATCHMESH:
        return SlotMesh;
    case QZCID_TEXTURE:
        return SlotTexture;
    case QZCID_SOUND:
    case QZCID_WAVESOUND:
    case QZCID_MIDISOUND:
        return SlotSound;
    case QZCID_BEHAVIOR:
        return SlotScript;
    case QZCID_GROUP:
        return SlotGroup;
    case QZCID_GRID:
        return SlotGrid;
    case QZCID_DATAARRAY:
        return SlotArray;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------- items and cells

QzObject* LevelItems::ItemObject(CUIKTreeItem* item) {
    // The item stores an id, not a pointer, so an object deleted since then can be noticed at the
    // lookup. Folders and other items without the object flag give null.
    if (!item || !(item->flags & kItemObject) || !item->object) return nullptr;
    return QzGetObject(item->object);
}

int LevelItems::IsWorksetItem(CUIKTreeItem* item) {
    LevelNode* node = NodeOf(item);
    return node && node->kind == LevelNode::WorksetFolder ? 1 : 0;
}

// The scene follows from the section the item stands in, not from its object. The same object can
// therefore give different scenes for its items: the level's own scene in the level branch, and
// the scene itself in a scene branch.
QzScene* LevelItems::GetItemScene(CUIKTreeItem* item) {
    QzObject* section = ItemObject(SectionOf(item));
    if (!section) return nullptr;
    if (IsA(section, QZCID_LEVEL)) return static_cast<QzLevel*>(section)->GetLevelScene();
    if (IsA(section, QZCID_SCENE)) return static_cast<QzScene*>(section);
    return nullptr;
}

CUIKTreeItem* LevelView::NewFolder(const char* text, CUIKTreeItem* parent, int image, std::uint32_t flags) {
    CUIKTreeItem* item = items_.tree->InsertItem(text, image, parent);
    item->flags |= flags;
    items_.SetFolderCells(item);
    return item;
}

// Makes an object's item with its icon and cells, and returns null if there is no object or the
// tree makes no item. The caller adds child folders, script items and sorting.
CUIKTreeItem* LevelTreeItems::NewObjectItem(QzObject* object, CUIKTreeItem* parent) {
    if (!object) return nullptr;
    CUIKTreeItem* item = tree->InsertObjectItem(object->GetID(), parent);
    if (!item) return nullptr;
    item->image = ClassIDToIconIndex(object->GetClassID());
    SetObjectCells(item, object);
    return item;
}

void LevelTreeItems::SetFolderCells(CUIKTreeItem* item) {
    ImageCell(tree->NewCell(item, ColumnShowHide), 0, 2, 1, this);
}

// Which cells an item gets is settled once, from the object's class and, for a script, its owner.
// A script must therefore be attached to its owner before its item is made, or the two activity
// cells are left out.
void LevelTreeItems::SetObjectCells(CUIKTreeItem* item, QzObject* object) {
    ImageCell(tree->NewCell(item, ColumnShowHide), 0, 2, 1, this);
    ImageCell(tree->NewCell(item, ColumnInitialConditions), 3, 3, 4, this);
    if (IsA(object, QZCID_3DENTITY) || IsA(object, QZCID_2DENTITY) || IsA(object, QZCID_MESH))
        ImageCell(tree->NewCell(item, ColumnVisible), 6, 3, 5, this);
    bool states = false;
    if (IsA(object, QZCID_BEOBJECT)) {
        // The level and scenes have no activity cells, and neither do their scripts. A script on a
        // scene still gets a priority cell, while one on a 3D object gets both kinds.
        states = !IsA(object, QZCID_LEVEL) && !IsA(object, QZCID_SCENE);
    } else if (IsA(object, QZCID_BEHAVIOR)) {
        QzBeObject* owner = static_cast<QzBehavior*>(object)->GetOwner();
        states = owner && !IsA(owner, QZCID_LEVEL) && !IsA(owner, QZCID_SCENE);
    }
    if (states) {
        ImageCell(tree->NewCell(item, ColumnActiveAtStart), 7, 3, 8, this);
        ImageCell(tree->NewCell(item, ColumnActiveNow), 7, 3, 8, this);
    }
    if (IsA(object, QZCID_BEOBJECT) || IsA(object, QZCID_BEHAVIOR))
        TextCell(tree->NewCell(item, ColumnPriority), 0x542, this);
}

void LevelTreeItems::SetScriptOwnerCell(CUIKTreeItem* item) {
    TextCell(tree->NewCell(item, ColumnScriptOwner), 0x502, this);
}

void LevelItems::RefreshCellCallback(void* item, int cellIndex, CUIKListCell* cell) {
    // Every cell of the tree carries its tree's items; a cell without them
    // is left as it is.
    if (cell && cell->data) RefreshCell(static_cast<CUIKTreeItem*>(item), cellIndex, cell);
}

void LevelItems::RefreshCell(CUIKTreeItem* item, int cellIndex, CUIKListCell* cell) {
    // The upper bound relies on ColumnScriptOwner being the last column; a column added after it
    // would be ignored here.
    if (!item || !cell || cellIndex < 0 || cellIndex > ColumnScriptOwner) return;
    if (cellIndex == ColumnShowHide) {
        // The show/hide state is a mark on the item itself, so it is handled before the object
        // lookup and works for folders too.
        SetCellState(cell, (item->flags & kItemHiddenMark) ? kCellOff : kCellOn);
        return;
    }
    QzObject* object = ItemObject(item);
    if (!object) return;
    switch (cellIndex) {
    case ColumnInitialConditions: {
        QzScene* scene = GetItemScene(item);
        // This column uses only two states: kCellOff when the scene holds an initial value for the
        // object, and kCellNotApplicable when it holds none or there is no scene.
        SetCellState(cell, scene && scene->GetObjectInitialValue(object) ? kCellOff : kCellNotApplicable);
        break;
    }
    case ColumnVisible: {
        // An object of none of the three classes counts as not visible.
        int visible = 0;
        if (IsA(object, QZCID_3DENTITY))
            visible = static_cast<Qz3dEntity*>(object)->IsVisible();
        else if (IsA(object, QZCID_2DENTITY))
            visible = static_cast<Qz2dEntity*>(object)->IsVisible();
        else if (IsA(object, QZCID_MESH))
            visible = static_cast<QzMesh*>(object)->IsVisible() ? 1 : 0;
        SetCellState(cell, visible ? kCellOn : kCellOff);
        break;
    }
    case ColumnActiveAtStart:
    case ColumnActiveNow: {
        // Activity belongs to an object within a scene. An item whose section gives no scene keeps
        // the cell state it had.
        QzScene* scene = ItemObject(SectionOf(item)) ? GetItemScene(item) : nullptr;
        if (!scene) return;
        const std::uint32_t bit = cellIndex == ColumnActiveAtStart ? 1u : 8u;
        SetCellState(cell, (scene->GetObjectFlags(object) & bit) ? kCellOn : kCellOff);
        break;
    }
    case ColumnPriority: {
        // Room for every int, "-2147483648" included.
        char text[16];
        int priority = 0;
        if (!PriorityOf(object, &priority)) return;
        std::snprintf(text, sizeof text, "%d", priority);
        cell->SetText(text);
        break;
    }
    case ColumnScriptOwner: {
        QzBeObject* owner = IsA(object, QZCID_BEHAVIOR) ? static_cast<QzBehavior*>(object)->GetOwner() : nullptr;
        if (!owner) return;
        CString text;
        text.Format("Script Owner : %s", owner->GetName() ? owner->GetName() : "");
        cell->SetText(text);
        break;
    }
    default:
        break;
    }
}

// The arguments point at elements of an array of item pointers, hence the double indirection.
// Pinned items come before the others whatever their names, which keeps the fixed folders ahead of
// ordinary objects.
int LevelView::CompareItemsByName(const void* a, const void* b) {
    const CUIKTreeItem* x = *static_cast<CUIKTreeItem* const*>(a);
    const CUIKTreeItem* y = *static_cast<CUIKTreeItem* const*>(b);
    const bool px = (x->flags & kItemPinned) != 0, py = (y->flags & kItemPinned) != 0;
    if (px != py) return px ? -1 : 1;
    return CompareNames(x, y);
}

// Orders pinned items first, by name, then the level, then the others by falling priority.
// Priorities 10, 0 and -5 come out in that order, and equal ones are ordered by name. If either
// item has no living object, the names decide.
int LevelView::CompareItemsByPriority(const void* a, const void* b) {
    const CUIKTreeItem* x = *static_cast<CUIKTreeItem* const*>(a);
    const CUIKTreeItem* y = *static_cast<CUIKTreeItem* const*>(b);
    const bool px = (x->flags & kItemPinned) != 0, py = (y->flags & kItemPinned) != 0;
    if (px != py) return px ? -1 : 1;
    if (px) return CompareNames(x, y);
    QzObject* ox = (x->flags & kItemObject) && x->object ? QzGetObject(x->object) : nullptr;
    QzObject* oy = (y->flags & kItemObject) && y->object ? QzGetObject(y->object) : nullptr;
    if (!ox || !oy) return CompareNames(x, y);
    const bool lx = IsA(ox, QZCID_LEVEL), ly = IsA(oy, QZCID_LEVEL);
    if (lx != ly) return lx ? -1 : 1;
    int prx = 0, pry = 0;
    if (!PriorityOf(ox, &prx) || !PriorityOf(oy, &pry)) return 0;
    if (prx != pry) return prx > pry ? -1 : 1;
    return CompareNames(x, y);
}

// An item owns the node in its data word, and this is where the node is freed. Clearing the word
// makes a second call harmless, since NodeOf then gives null.
void LevelView::OnItemDeleted(CUIKTreeItem* item) {
    if (!item) return;
    delete NodeOf(item);
    item->data = 0;
}

// ---------------------------------------------------------------- building

void LevelView::BuildLevelFolders(CUIKTreeItem* parent, LevelClassFolders* folders, int kind) {
    // The kind picks the table: 0 for the level, 1 for a scene, 2 for a place. The level and scene
    // tables share one row count, 16, and the place table has its own, 8.
    const FolderText* begin = kind == 0 ? kLevelFolderTexts : kind == 1 ? kSceneFolderTexts : kPlaceFolderTexts;
    const size_t count = kind == 2 ? std::size(kPlaceFolderTexts) : std::size(kLevelFolderTexts);
    *folders = LevelClassFolders{};
    // The slots were all reset above, so those without a row stay null, which AddObjectItemByClass
    // takes to mean there is nowhere to file the object.
    for (size_t i = 0; i < count; ++i)
        folders->folder[begin[i].slot] = NewFolder(begin[i].text, parent, kFolderIcon, kClassFolderFlags);
}

// Makes the level item and its fixed folders, without any objects; LoadLevel fills them
// afterwards. It does nothing without a tree or a current level.
void LevelView::BuildLevelPart() {
    QzLevel* level = QzGetCurrentLevel();
    if (!items_.tree || !level) return;
    // A level part left from an earlier level goes first: the tree holds one.
    if (items_.levelItem) items_.tree->DeleteItem(items_.levelItem, FALSE);
    // These pointers led into the branch just deleted. They are cleared before the first early
    // return, so a failed insertion cannot leave them pointing at freed items.
    items_.levelItem = items_.levelScriptsFolder = transPlaceFolder_ = placeFolder_ = items_.worksetFolder = nullptr;
    levelFolders_ = LevelClassFolders{};
    CUIKTreeItem* item = items_.tree->InsertObjectItem(level->GetID(), items_.tree->GetRootItem());
    if (!item) return;
    // The level item goes first among the root's children.
    CUIKTreeItem* root = items_.tree->GetRootItem();
    // The new item was appended last, and the rotation brings it to the front while keeping the
    // order of the rest: A, B, Level becomes Level, A, B. FindSceneNode and AddLevelObjectItem
    // start at index 1 on the strength of this.
    std::rotate(root->children, root->children + root->childCount - 1, root->children + root->childCount);
    item->image = ClassIDToIconIndex(QZCID_LEVEL);
    item->flags |= kItemPinned;
    items_.SetObjectCells(item, level);
    items_.levelItem = item;
    items_.tree->SetCurrentItem(item);
    SetContainer(item, item);
    // The level item is its own section, and GetItemScene reads the section's object to find the
    // level's scene.
    SetSection(item, item);
    items_.levelScriptsFolder = NewFolder("Game Master Level", item, kFolderIcon, kItemPinned);
    placeFolder_ = NewFolder("Place", item, kFolderIcon, 0);
    transPlaceFolder_ = NewFolder("Trans-Place", item, kFolderIcon, 0);
    items_.worksetFolder = NewFolder("Workset", item, kFolderIcon, 0);
    // The node marks this folder as a workset for IsWorksetItem. The item owns it from here on,
    // and OnItemDeleted frees it.
    items_.worksetFolder->data = reinterpret_cast<std::uintptr_t>(new WorksetFolderNode);
    // The level's class folders hang under "Trans-Place", not directly under the level item.
    BuildLevelFolders(transPlaceFolder_, &levelFolders_, 0);
    items_.tree->Expand(item, 2 | 1);
}

// Lays out a scene's fixed folders and records them in its node. This must run before script or
// object items are added for the scene, since those look up their parents in the node.
void LevelView::BuildScenePart(CUIKTreeItem* sceneItem, SceneNode* node) {
    node->sceneItem = sceneItem;
    SetContainer(sceneItem, sceneItem);
    SetSection(sceneItem, sceneItem);
    node->gameMaster = NewFolder("Game Master Scene", sceneItem, kFolderIcon, kItemPinned);
    node->entityFolder = NewFolder("Entity", sceneItem, kFolderIcon, 0);
    // A scene's class folders hang under its "Entity" folder.
    BuildLevelFolders(node->entityFolder, &node->folders, 1);
    node->placeFolder = NewFolder("Place", sceneItem, kFolderIcon, 0);
    node->worksetFolder = NewFolder("Workset", sceneItem, kFolderIcon, 0);
    node->worksetFolder->data = reinterpret_cast<std::uintptr_t>(new WorksetFolderNode);
}

void LevelView::BuildPlaceFolders(PlaceNode* node) { BuildLevelFolders(node->placeItem, &node->folders, 2); }

// Makes a place's item with its node, scripts and empty class folders, but files no entities. The
// section is the level item or a scene item, depending on which branch the place is shown in.
CUIKTreeItem* LevelView::AddPlaceBranch(QzPlace* place, CUIKTreeItem* parent, CUIKTreeItem* section) {
    CUIKTreeItem* item = items_.NewObjectItem(place, parent);
    if (!item) return nullptr;
    item->flags |= kItemObject;
    SetContainer(item, item);
    auto* node = new PlaceNode;
    node->placeItem = item;
    node->sectionItem = section;
    item->data = reinterpret_cast<std::uintptr_t>(node);
    items_.AddOwnScriptItems(place, item);
    BuildPlaceFolders(node);
    return item;
}

void LevelView::AddSceneListEntry(QzScene* scene) {
    if (!sceneList_ || !sceneList_->GetSafeHwnd() || !scene) return;
    int at = sceneList_->AddString(scene->GetName() ? scene->GetName() : "");
    // The scene's id is kept with the entry, so entries are later found by id and not by name,
    // which may change or occur twice. A negative index means the list took no entry.
    if (at >= 0) sceneList_->SetItemData(at, scene->GetID());
}

// Builds a whole scene branch: the item, its node, the fixed folders, the scene's scripts, the
// scene list entry and the items of its objects.
CUIKTreeItem* LevelView::AddSceneItem(QzScene* scene, int redraw, int sort, int select) {
    if (!items_.tree || !scene || !QzGetObject(scene->GetID())) return nullptr;
    CUIKTreeItem* item = items_.NewObjectItem(scene, items_.tree->GetRootItem());
    if (!item) return nullptr;
    if (sort) items_.tree->SortChildren(items_.tree->GetRootItem(), FALSE);
    item->flags |= kItemObject | kItemSectionStart;
    auto* node = new SceneNode;
    item->data = reinterpret_cast<std::uintptr_t>(node);
    BuildScenePart(item, node);
    items_.AddOwnScriptItems(scene, item);
    AddSceneListEntry(scene);
    const int count = scene->GetObjectCount();
    // Places go in on a first pass, because an entity that belongs to a place is filed under that
    // place's node. AddSceneObjectItem leaves the entity out if the node does not exist yet.
    for (int i = 0; i < count; ++i)
        if (QzObject* o = scene->GetObjectA(i); IsA(o, QZCID_PLACE)) AddSceneObjectItem(o, node, 0, 1);
    for (int i = 0; i < count; ++i) {
        QzObject* o = scene->GetObjectA(i);
        if (IsA(o, QZCID_BEOBJECT) && !IsA(o, QZCID_PLACE)) AddSceneObjectItem(o, node, 0, 0);
    }
    // During a level load this sort is skipped, as LoadLevel sorts the whole tree once at the end.
    if (count >= 2 && sort && !items_.loading) items_.tree->SortChildren(item, TRUE);
    if (select) items_.SelectAlone(item);
    if (redraw) Redraw();
    // Label editing starts last, after the item has been selected and any redraw asked for is
    // done.
    if (select) items_.tree->EditLabel(item);
    return item;
}

// Adds a place to the level's "Place" folder along with its entities. If the place already has an
// item there, that item is returned and its entities are not filed again.
CUIKTreeItem* LevelView::AddPlaceItem(QzPlace* place, int redraw, int sort, int select) {
    if (!items_.tree || !placeFolder_ || !place || !QzGetObject(place->GetID())) return nullptr;
    for (int i = 0; i < placeFolder_->childCount; ++i)
        if (placeFolder_->children[i]->object == place->GetID()) {
            if (select) items_.SelectAlone(placeFolder_->children[i]);
            return placeFolder_->children[i];
        }
    CUIKTreeItem* item = AddPlaceBranch(place, placeFolder_, items_.levelItem);
    if (!item) return nullptr;
    if (sort && !items_.loading) items_.tree->SortChildren(placeFolder_, FALSE);
    auto* node = static_cast<PlaceNode*>(NodeOf(item));
    // These entities are filed under the place's own class folders; those of a class without a
    // place folder are passed over.
    for (int i = 0; i < place->GetEntityCount(); ++i)
        AddObjectItemByClass(place->GetEntityObject(i), &node->folders, nullptr, 0, 0);
    if (sort && !items_.loading && item->childCount > 0) items_.tree->SortChildren(item, TRUE);
    if (select) items_.SelectAlone(item);
    if (redraw) Redraw();
    if (select) items_.tree->EditLabel(item);
    return item;
}

// Fills the level part with the level's scripts, scenes, places and objects. BuildLevelPart must
// have made the level item first, otherwise nothing happens.
void LevelView::LoadLevel() {
    QzLevel* level = QzGetCurrentLevel();
    if (!items_.tree || !items_.levelItem || !level) return;
    items_.tree->EnableDrawing(0);
    // One recursive sort at the end instead of one per filed item.
    items_.loading = 1;
    items_.levelItem->object = level->GetID();
    items_.AddOwnScriptItems(level, items_.levelItem);
    // The scenes are built before the level's objects because an animation is filed under its
    // character's items, and those can stand in scene branches too.
    for (int i = 0; i < level->GetSceneCount(); ++i) AddSceneItem(level->GetScene(i), 0, 0, 0);
    // A place that turns up again among the level's objects below is not doubled, since
    // AddPlaceItem finds the item made here.
    for (int i = 0; i < level->GetPlaceCount(); ++i) AddPlaceItem(level->GetPlace(i), 0, 0, 0);
    for (int i = 0; i < level->GetObjectCount(); ++i) AddLevelObjectItem(level->GetObjectA(i), 0, 0);
    items_.loading = 0;
    items_.tree->SetCurrentItem(items_.levelItem);
    items_.tree->SortChildren(nullptr, TRUE);
    // Drawing must be enabled before Redraw, which does nothing while it is held.
    items_.tree->EnableDrawing(1);
    Redraw();
}

void LevelView::AddAnimationUnder(CUIKTreeItem* ownerItem, QzObject* animation) {
    if (!ownerItem || ownerItem->childCount == 0) return;
    // The first child is the "Animations" folder: AddEntityItem and AddCharacterItem make it
    // before the other children. It is pinned, and by name it sorts before "Body Parts", the other
    // pinned folder. Keep all of this if a folder is added.
    CUIKTreeItem* folder = ownerItem->children[0];
    for (int i = 0; i < folder->childCount; ++i)
        if (folder->children[i]->object == animation->GetID()) return;
    items_.NewObjectItem(animation, folder);
}

// Files an object in the level branch by its kind. Animations go under the items of what they
// animate, while entities that belong to a place are left to AddPlaceItem. The level and scenes
// are not filed here.
void LevelView::AddLevelObjectItem(QzObject* object, int redraw, int select) {
    if (!items_.tree || !object || !items_.levelItem) return;
    CUIKTreeItem* made = nullptr;
    if (IsA(object, QZCID_ANIMATION)) {
        QzCharacter* character = static_cast<QzAnimation*>(object)->GetCharacter();
        if (character) {
            // A character can be shown in the level branch and in several scene branches, so each
            // branch's character folder is searched and the animation is added wherever the
            // character is found.
            std::vector<CUIKTreeItem*> folders{levelFolders_.folder[SlotCharacter]};
            for (int i = 1; i < items_.tree->GetRootItem()->childCount; ++i)
                if (auto* n = NodeOf(items_.tree->GetRootItem()->children[i]); n && n->kind == LevelNode::Scene)
                    folders.push_back(static_cast<SceneNode*>(n)->folders.folder[SlotCharacter]);
            for (CUIKTreeItem* f : folders) {
                if (!f) continue;
                for (int i = 0; i < f->childCount; ++i)
                    if (f->children[i]->object == character->GetID()) AddAnimationUnder(f->children[i], object);
            }
        } else if (CUIKTreeItem* f = levelFolders_.folder[SlotAnimation]) {
            bool there = false;
            // Ids are compared, so an animation already in the folder is not added a second time.
            for (int i = 0; i < f->childCount; ++i) there = there || f->children[i]->object == object->GetID();
            if (!there) made = items_.NewObjectItem(object, f);
        }
    } else if (IsA(object, QZCID_OBJECTANIMATION)) {
        Qz3dEntity* entity = static_cast<QzObjectAnimation*>(object)->Get3dEntity();
        // The entity is searched for only below "Trans-Place"; its items in scene branches get no
        // animation item from here.
        if (entity && transPlaceFolder_)
            if (CUIKTreeItem* e = items_.tree->FindObjectItem(entity->GetID(), transPlaceFolder_))
                AddAnimationUnder(e, object);
    } else if (IsA(object, QZCID_BEOBJECT) && (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & 0x400)) {
        return;
    } else if (IsA(object, QZCID_3DENTITY) && static_cast<Qz3dEntity*>(object)->GetReferencePlace()) {
        return;
    } else if (IsA(object, QZCID_PLACE)) {
        // Selection is turned off in this call because it is done once below for whichever item
        // was made.
        made = AddPlaceItem(static_cast<QzPlace*>(object), 0, 1, 0);
    } else if (IsA(object, QZCID_BEOBJECT) && !IsA(object, QZCID_LEVEL) && !IsA(object, QZCID_SCENE)) {
        made = AddObjectItemByClass(object, &levelFolders_, nullptr, 0, 1);
    }
    if (made && select) items_.SelectAlone(made);
    if (redraw) Redraw();
}

void LevelView::AddLevelObjectUnlessInPlace(QzObject* object, int redraw, int select) {
    if (IsA(object, QZCID_3DENTITY) && static_cast<Qz3dEntity*>(object)->GetReferencePlace()) return;
    AddLevelObjectItem(object, redraw, select);
}

// Files an object in one scene's branch. A place gets a branch of its own, an entity with a
// reference place goes under that place, and the rest go in the scene's class folders.
void LevelView::AddSceneObjectItem(QzObject* object, SceneNode* node, int redraw, int sort) {
    if (!items_.tree || !object || !node) return;
    if (IsA(object, QZCID_BEOBJECT) && (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & 0x400)) return;
    QzScene* scene = static_cast<QzScene*>(ItemObject(node->sceneItem));
    if (!scene) return;
    QzPlace* place = IsA(object, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(object)->GetReferencePlace() : nullptr;
    // An entity whose place is not part of this scene gets no item in the scene.
    if (place && !place->IsInScene(scene, nullptr)) return;
    if (IsA(object, QZCID_SCENE) || IsA(object, QZCID_LEVEL)) return;
    if (IsA(object, QZCID_PLACE)) {
        if (AddPlaceBranch(static_cast<QzPlace*>(object), node->placeFolder, node->sceneItem) && sort &&
            !items_.loading)
            items_.tree->SortChildren(node->placeFolder, FALSE);
    } else if (place) {
        if (PlaceNode* pn = FindPlaceNode(place, node->sceneItem))
            AddObjectItemByClass(object, &pn->folders, node->sceneItem, 0, sort);
    } else {
        AddObjectItemByClass(object, &node->folders, node->sceneItem, 0, sort);
    }
    if (redraw) Redraw();
}

// Refiles an entity after it has joined a place. Its items are first removed from the whole tree,
// then new ones are made under the place in the level branch and in each scene branch that shows
// the place.
void LevelView::AddEntityToPlaceItems(Qz3dEntity* entity, QzPlace* place, int redraw, int sort) {
    if (!items_.tree || !IsA(entity, QZCID_3DENTITY) || !place) return;
    RemoveObjectItems(entity->GetID());
    if (PlaceNode* pn = FindPlaceNode(place, items_.levelItem))
        AddObjectItemByClass(entity, &pn->folders, nullptr, 0, sort);
    for (int i = 0; i < place->GetSceneCount(); ++i) {
        auto* scene = place->GetScene(i, nullptr);
        SceneNode* sn = scene ? FindSceneNode(scene) : nullptr;
        if (!sn) continue;
        if (PlaceNode* pn = FindPlaceNode(place, sn->sceneItem))
            AddObjectItemByClass(entity, &pn->folders, sn->sceneItem, 0, sort);
    }
    if (redraw) Redraw();
}

void LevelView::RemoveEntityFromPlaceItems(QZ_ID entityId, QzPlace* place) {
    if (!items_.tree || !place) return;
    // The engine's link is undone only if the id still names a 3D entity, but the items below are
    // removed by id in either case.
    if (auto* entity = QzGetObject(entityId); IsA(entity, QZCID_3DENTITY))
        place->RemoveEntity(static_cast<Qz3dEntity*>(entity));
    if (PlaceNode* pn = FindPlaceNode(place, items_.levelItem)) items_.tree->DeleteObjectItems(pn->placeItem, entityId);
    CUIKTreeItem* root = items_.tree->GetRootItem();
    for (int i = 0; i < root->childCount; ++i) {
        auto* n = NodeOf(root->children[i]);
        if (!n || n->kind != LevelNode::Scene) continue;
        if (PlaceNode* pn = FindPlaceNode(place, root->children[i]))
            items_.tree->DeleteObjectItems(pn->placeItem, entityId);
    }
}

// Moves an existing item, with what is below it, to the folder of its object's class. Returns 1 if
// it moved, and 0 if the object has no slot, the folder is missing or the item is already there.
int LevelView::FileItemInClassFolder(CUIKTreeItem* item, LevelClassFolders* folders, int sort) {
    QzObject* object = ItemObject(item);
    const int slot = LevelClassSlotOf(object);
    if (!folders || slot < 0) return 0;
    CUIKTreeItem* folder = folders->folder[slot];
    if (!folder || folder == item->parent) return 0;
    items_.tree->MoveItem(item, folder);
    // The item now belongs to the folder's branch and container.
    SetContainer(item, ContainerOf(folder));
    // Walks the moved branch in tree order and stops at the first item that is not deeper than the
    // moved one. With the item at depth 3 and following depths 4, 5, 4, 3, the next three get the
    // new section and the walk ends at the last.
    for (CUIKTreeItem* at = item; at; at = items_.tree->GetNextItem(at)) {
        if (at != item && at->depth <= item->depth) break;
        SetSection(at, SectionOf(folder));
    }
    if (sort) items_.tree->SortChildren(folder, FALSE);
    return 1;
}

// Files an object in the folder of its class, with the child items its kind needs. Returns null
// when the class has no slot or the given set has no folder for it.
CUIKTreeItem* LevelView::AddObjectItemByClass(QzObject* object, LevelClassFolders* folders, CUIKTreeItem*, int redraw,
                                              int sort) {
    if (!items_.tree || !object || !folders) return nullptr;
    const int slot = LevelClassSlotOf(object);
    // Body parts are listed under their character, and scripts under their owner or in a game
    // master folder, so neither is filed by class.
    if (slot < 0 || slot == SlotBodyPart || slot == SlotScript) return nullptr;
    // Plain 2D entities have no class folder and stand directly under the root.
    CUIKTreeItem* parent = slot == Slot2DEntity ? items_.tree->GetRootItem() : folders->folder[slot];
    if (!parent) return nullptr;
    CUIKTreeItem* item = nullptr;
    switch (slot) {
    case SlotFrame:
    case Slot3DObject:
    case SlotCamera:
    case SlotCurve:
    case SlotLight:
    case Slot3DSprite:
        item = AddEntityItem(object, parent);
        break;
    case SlotCharacter:
        item = AddCharacterItem(object, parent);
        break;
    case SlotGroup:
        item = AddGroupItem(static_cast<QzGroup*>(object), parent);
        break;
    default:
        item = AddPlainItem(object, parent);
        break;
    }
    // The item's real parent is sorted, which is the root for a plain 2D entity. During a load or
    // batch, one recursive sort at the end does this work.
    if (item && sort && !items_.loading) items_.tree->SortChildren(item->parent, FALSE);
    if (redraw) Redraw();
    // For a group the caller gets its "Objects" folder, the first child, instead of the group
    // item.
    if (item && slot == SlotGroup && item->childCount > 0) return item->children[0];
    return item;
}

CUIKTreeItem* LevelView::AddEntityItem(QzObject* entity, CUIKTreeItem* parent) {
    CUIKTreeItem* item = items_.NewObjectItem(entity, parent);
    if (!item) return nullptr;
    // This folder must be the item's first child, since AddAnimationUnder takes it by index. It is
    // made even when there are no animations, and its flag hides it while empty.
    CUIKTreeItem* animations = NewFolder("Animations", item, kAnimationsIcon, kItemPinned | kItemHiddenWhenEmpty);
    auto* e = static_cast<Qz3dEntity*>(entity);
    for (int i = 0; i < e->GetAnimationCount(); ++i)
        if (QzObject* a = e->GetAnimation(i)) items_.NewObjectItem(a, animations);
    items_.AddOwnScriptItems(entity, item);
    return item;
}

// Like an entity, with a second folder for the body parts, which can carry scripts of their own.
// "Animations" is made first so that it stays the first child.
CUIKTreeItem* LevelView::AddCharacterItem(QzObject* object, CUIKTreeItem* parent) {
    CUIKTreeItem* item = items_.NewObjectItem(object, parent);
    if (!item) return nullptr;
    auto* character = static_cast<QzCharacter*>(object);
    CUIKTreeItem* animations = NewFolder("Animations", item, kAnimationsIcon, kItemPinned | kItemHiddenWhenEmpty);
    for (int i = 0; i < character->GetAnimationCount(); ++i)
        if (QzObject* a = character->GetAnimation(i)) items_.NewObjectItem(a, animations);
    CUIKTreeItem* parts = NewFolder("Body Parts", item, kBodyPartsIcon, kItemPinned | kItemHiddenWhenEmpty);
    for (int i = 0; i < character->GetBodyPartCount(); ++i)
        if (QzObject* p = character->GetBodyPart(i))
            if (CUIKTreeItem* pi = items_.NewObjectItem(p, parts)) items_.AddOwnScriptItems(p, pi);
    items_.AddOwnScriptItems(object, item);
    return item;
}

// Lists the group's members in an "Objects" folder, which ResyncGroupItem later finds as the first
// child. The members are extra items: the same objects can also stand in their class folders.
CUIKTreeItem* LevelView::AddGroupItem(QzGroup* group, CUIKTreeItem* parent) {
    CUIKTreeItem* item = items_.NewObjectItem(group, parent);
    if (!item) return nullptr;
    CUIKTreeItem* objects = NewFolder("Objects", item, kObjectsIcon, kItemPinned | kItemHiddenWhenEmpty);
    SetContainer(objects, objects);
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        QzBeObject* member = group->GetObjectA(i);
        CUIKTreeItem* mi = items_.NewObjectItem(member, objects);
        if (!mi) continue;
        // A member's container is the group item, not the folder it stands in.
        SetContainer(mi, item);
        // The level's scripts always go in its game master folder, so adding them for a level that
        // is a group member would list them there a second time.
        if (!IsA(member, QZCID_LEVEL) && !IsA(member, QZCID_SCENE)) items_.AddOwnScriptItems(member, mi);
    }
    items_.AddOwnScriptItems(group, item);
    return item;
}

CUIKTreeItem* LevelView::AddPlainItem(QzObject* object, CUIKTreeItem* parent) {
    CUIKTreeItem* item = items_.NewObjectItem(object, parent);
    if (item) items_.AddOwnScriptItems(object, item);
    return item;
}

// Makes the items for the scripts an object already has. For a scene, the item must hold its
// SceneNode by now, since the game master folder is read from it; without the node no script items
// are made.
void LevelTreeItems::AddOwnScriptItems(QzObject* object, CUIKTreeItem* item) {
    if (!tree || !IsA(object, QZCID_BEOBJECT) || !item) return;
    auto* owner = static_cast<QzBeObject*>(object);
    if (owner->GetScriptCount() == 0) return;
    CUIKTreeItem* parent = item;
    if (IsA(object, QZCID_LEVEL)) {
        parent = levelScriptsFolder;
    } else if (IsA(object, QZCID_SCENE)) {
        auto* n = NodeOf(item);
        parent = n && n->kind == LevelNode::Scene ? static_cast<SceneNode*>(n)->gameMaster : nullptr;
    }
    if (!parent) return;
    // The container is the object's own item even when the script stands in a game master folder.
    for (int i = 0; i < owner->GetScriptCount(); ++i)
        if (CUIKTreeItem* s = NewObjectItem(owner->GetScript(i), parent)) LevelItems::SetContainer(s, item);
    if (!loading) tree->SortChildren(parent, FALSE);
}

// ---------------------------------------------------------------- updating

void LevelView::ClearTree() {
    if (sceneList_ && sceneList_->GetSafeHwnd()) sceneList_->ResetContent();
    // The pointers are cleared before the items go. BuildLevelPart then finds no old level item
    // and does not try to delete one a second time.
    items_.levelItem = items_.levelScriptsFolder = transPlaceFolder_ = placeFolder_ = items_.worksetFolder = nullptr;
    levelFolders_ = LevelClassFolders{};
    if (!items_.tree) return;
    items_.tree->DeleteAllItems(FALSE);
    if (!GetHost()->IsExiting()) BuildLevelPart();
}

void LevelView::OnObjectAddedToScene(QzObject* object, QzScene* scene) {
    // Additions during a load are ignored here, so a loaded level's items come from LoadLevel.
    if (QzIsInLoad() || !object || !scene) return;
    QzLevel* level = QzGetCurrentLevel();
    // Outside a batch the item is drawn and selected, or sorted, at once. Within one it is only
    // filed, and EndObjectBatch does the rest.
    const int one = batchDepth_ == 0 ? 1 : 0;
    if (level && scene == level->GetLevelScene()) {
        AddLevelObjectItem(object, one, one);
        if (!one) {
            // Only objects added to the level's scene are remembered for selection at the batch's
            // end.
            batchLast_ = object->GetID();
            ++batchAdded_;
        }
    } else if (SceneNode* node = FindSceneNode(scene)) {
        AddSceneObjectItem(object, node, one, one);
        if (!one) ++batchAdded_;
    }
}

void LevelView::BeginObjectBatch() {
    // Batches can nest. Only the outermost start resets the records and holds drawing.
    if (batchDepth_++ > 0) return;
    batchAdded_ = 0;
    batchLast_ = 0;
    batchDeleted_ = false;
    batchSelection_ = false;
    batchRemoved_.clear();
    if (!items_.tree) return;
    // The former drawing state is kept, so a batch begun while drawing was already held does not
    // turn it on when it ends.
    batchDrawing_ = items_.tree->IsDrawingEnabled();
    items_.tree->EnableDrawing(0);
    items_.loading = 1;
}

void LevelView::EndObjectBatch() {
    // Inner ends only lower the count, and an end without a start is ignored. Past this line the
    // depth is 0, so the handlers called below act at once instead of recording again.
    if (batchDepth_ == 0 || --batchDepth_ > 0 || !items_.tree) return;
    items_.loading = 0;
    // The id 0 serves because scene list entries were removed as each deletion came in; what
    // remains is to take the items of deleted objects from the tree.
    if (batchDeleted_) OnObjectDeleted(0, 0);
    // Objects that left a scene and still exist leave that scene's items.
    std::vector<std::pair<QZ_ID, QZ_ID>> removed;
    removed.swap(batchRemoved_);
    for (const auto& [objectId, sceneId] : removed) {
        // The batch recorded ids, not pointers, since the object or the scene may have been
        // deleted before the batch ended.
        QzObject* object = QzGetObject(objectId);
        QzObject* scene = QzGetObject(sceneId);
        if (object && IsA(scene, QZCID_SCENE)) OnObjectRemovedFromScene(object, static_cast<QzScene*>(scene));
    }
    // One recursive sort stands in for the sorts skipped while loading was set.
    if (batchAdded_ > 0) items_.tree->SortChildren(nullptr, TRUE);
    if (batchSelection_) {
        batchSelection_ = false;
        if (QzObjectArray* selection = Get3DSelection()) SelectItemsOfObjects(selection);
    }
    // The last object added is selected and scrolled to while drawing is
    // still held, so that the tree is drawn once, as it ends.
    CUIKTreeItem* last =
        batchLast_ && items_.levelItem ? items_.tree->FindObjectItem(batchLast_, items_.levelItem) : nullptr;
    if (last) items_.SelectAlone(last);
    // The former state comes back before Redraw, which draws only if drawing is enabled. Nothing
    // is drawn here if it was already held before the batch.
    items_.tree->EnableDrawing(batchDrawing_);
    Redraw();
}

void LevelView::OnObjectRemovedFromScene(QzObject* object, QzScene* scene) {
    if (QzIsInLoad() || !object || !scene) return;
    if (batchDepth_ > 0) {
        batchRemoved_.emplace_back(object->GetID(), scene->GetID());
        return;
    }
    QzLevel* level = QzGetCurrentLevel();
    // Leaving the level's scene removes the object's items from the whole tree, while leaving
    // another scene touches only that scene's branch.
    if (level && scene == level->GetLevelScene()) {
        RemoveObjectItems(object->GetID());
        Redraw();
    } else if (SceneNode* node = FindSceneNode(scene)) {
        RemoveObjectItemFromNode(object->GetID(), node, 1);
    }
}

void LevelView::OnObjectDeleted(QZ_ID id, int redraw) {
    if (!items_.tree) return;
    if (batchDepth_ > 0) {
        // One walk over the tree at the batch's end takes every deleted
        // object's items away.
        batchDeleted_ = true;
        if (sceneList_ && sceneList_->GetSafeHwnd())
            for (int i = sceneList_->GetCount() - 1; i >= 0; --i)
                if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == id) sceneList_->DeleteString(i);
        return;
    }
    // A deleted level takes its whole part of the tree along.
    if (items_.levelItem && !QzGetObject(items_.levelItem->object)) {
        // The fixed items are about to be deleted with the level's branch, so the pointers to them
        // are dropped first.
        items_.levelItem = items_.levelScriptsFolder = transPlaceFolder_ = placeFolder_ = items_.worksetFolder =
            nullptr;
        levelFolders_ = LevelClassFolders{};
    }
    // The tree looks for items whose objects no longer exist, so the id passed in matters only for
    // the scene list.
    items_.tree->DeleteItemsOfDeletedObjects(nullptr);
    if (sceneList_ && sceneList_->GetSafeHwnd())
        for (int i = sceneList_->GetCount() - 1; i >= 0; --i)
            if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == id) sceneList_->DeleteString(i);
    if (redraw) Redraw();
}

// Brings a renamed object's scene list entry and sort position up to date. The object must still
// exist.
void LevelView::OnObjectRenamed(QZ_ID id, int resort) {
    QzObject* object = QzGetObject(id);
    if (!items_.tree || !object) return;
    if (IsA(object, QZCID_SCENE) && sceneList_ && sceneList_->GetSafeHwnd()) {
        // The entry is taken out and added again with the new text, and it needs its id set again
        // because that went with the old entry. It then becomes the list's current entry.
        RemoveSceneFromList(static_cast<QzScene*>(object));
        int at = sceneList_->AddString(object->GetName() ? object->GetName() : "");
        if (at >= 0) {
            sceneList_->SetItemData(at, id);
            sceneList_->SetCurSel(at);
        }
        UpdateCaption();
    }
    // An object can have items in several branches, so the siblings are sorted again at each of
    // them.
    if (resort)
        for (CUIKTreeItem* at = items_.tree->FindObjectItem(id, nullptr); at;
             at = items_.tree->FindNextObjectItem(id, at, 1, nullptr))
            items_.tree->SortChildren(at->parent, FALSE);
    Redraw();
}

void LevelView::OnBehaviorCreated(QzBehavior* behavior) {
    if (!behavior) return;
    // A behavior that has no owner yet has no place in the tree, so no item is made.
    if (QzBeObject* owner = behavior->GetOwner()) AddScriptItems(owner, behavior);
}

void LevelView::OnScriptsLoaded(QzObjectArray* array) {
    if (!array) return;
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* o = array->PositionFind(i);
        if (!IsA(o, QZCID_BEHAVIOR)) continue;
        if (QzBeObject* owner = static_cast<QzBehavior*>(o)->GetOwner())
            AddScriptItems(owner, static_cast<QzBehavior*>(o));
    }
}

void LevelView::SelectItemsOfObjects(QzObjectArray* array) {
    if (!items_.tree || !array) return;
    // A deletion takes each deleted object out of the 3D selection, and the
    // 3D layout tells each change: the items of the selection as it stands
    // at the batch's end are selected once then.
    if (batchDepth_ > 0) {
        batchSelection_ = true;
        return;
    }
    // The old selection goes first, so that the items selected below replace it instead of adding
    // to it.
    items_.tree->ClearSelection(FALSE, FALSE);
    QzLevel* level = QzGetCurrentLevel();
    QzScene* current = QzGetCurrentScene();
    // Items are selected in one section only: the current scene's branch, or the level's if the
    // current scene is the level's own or has no branch.
    CUIKTreeItem* section = items_.levelItem;
    if (level && current && current != level->GetLevelScene())
        if (SceneNode* n = FindSceneNode(current)) section = n->sceneItem;
    // The display list read below must match the tree as it stands, so it is collected again
    // first.
    items_.tree->CollectShownItems(nullptr);
    // Each object's first shown item in the section, found in one walk of
    // the shown items: a search for each object would walk them once an
    // object, and a selection of every object is common.
    const auto group = reinterpret_cast<std::uintptr_t>(section);
    std::unordered_map<QZ_ID, CUIKTreeItem*> shown;
    // The map keeps the first entry for an id, so an object shown twice in the section has only
    // its upper item selected.
    for (CUIKTreeItem* item : items_.tree->GetDisplayList())
        if (item->group == group) shown.emplace(item->object, item);
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* o = array->PositionFind(i);
        const auto at = shown.find(o ? o->GetID() : 0);
        // Objects with no shown item in the section, for example below a collapsed folder, are
        // passed over.
        if (at != shown.end()) items_.tree->SelectItem(at->second, 9, FALSE);
    }
    Redraw();
}

// Brings the member items of the groups in the level's and the scenes' group folders in line with
// the engine.
void LevelView::RefreshGroups() {
    if (!items_.tree) return;
    std::vector<CUIKTreeItem*> folders{levelFolders_.folder[SlotGroup]};
    CUIKTreeItem* root = items_.tree->GetRootItem();
    for (int i = 0; i < root->childCount; ++i)
        if (auto* n = NodeOf(root->children[i]); n && n->kind == LevelNode::Scene)
            folders.push_back(static_cast<SceneNode*>(n)->folders.folder[SlotGroup]);
    for (CUIKTreeItem* f : folders) {
        if (!f) continue;
        for (int i = 0; i < f->childCount; ++i) {
            QzObject* o = ItemObject(f->children[i]);
            if (IsA(o, QZCID_LEVEL) || IsA(o, QZCID_SCENE)) continue;
            ResyncGroupItem(f->children[i]);
        }
    }
    // While the level plays, only a flag is set and the tree is not drawn from here.
    if (QzIsPlaying())
        refreshEachStep_ = 1;
    else
        Redraw();
}

// Changes only what differs: items of former members go, missing ones are added, and the others
// keep their state. Members A, B against items B, C delete C and add A.
void LevelView::ResyncGroupItem(CUIKTreeItem* groupItem) {
    auto* group = static_cast<QzGroup*>(ItemObject(groupItem));
    if (!IsA(group, QZCID_GROUP) || groupItem->childCount == 0) return;
    CUIKTreeItem* folder = groupItem->children[0];
    // Runs backwards because a deletion shifts the later children down by one.
    for (int i = folder->childCount - 1; i >= 0; --i) {
        CUIKTreeItem* c = folder->children[i];
        QzObject* o = c->object ? QzGetObject(c->object) : nullptr;
        // An item goes if its object no longer exists or has left the group.
        if (!o || (IsA(o, QZCID_BEOBJECT) && !static_cast<QzBeObject*>(o)->IsInGroup(group)))
            items_.tree->DeleteItem(c, FALSE);
    }
    for (int m = 0; m < group->GetObjectCount(); ++m) {
        QzBeObject* member = group->GetObjectA(m);
        if (!member) continue;
        bool there = false;
        for (int i = 0; i < folder->childCount && !there; ++i) there = folder->children[i]->object == member->GetID();
        if (there) continue;
        if (CUIKTreeItem* mi = items_.NewObjectItem(member, folder)) {
            // Sets the same container as AddGroupItem does for members listed from the start.
            SetContainer(mi, groupItem);
            items_.AddOwnScriptItems(member, mi);
        }
    }
}

void LevelView::RemoveObjectItems(QZ_ID id) {
    if (items_.tree) items_.tree->DeleteObjectItems(nullptr, id);
}

// Removes an object from one scene's branch. The search starts from the scene item's children, and
// only the first item found is deleted.
void LevelView::RemoveObjectItemFromNode(QZ_ID id, SceneNode* node, int redraw) {
    if (!items_.tree || !node) return;
    for (int i = 0; i < node->sceneItem->childCount; ++i)
        if (CUIKTreeItem* found = items_.tree->FindObjectItem(id, node->sceneItem->children[i])) {
            items_.tree->DeleteItem(found, FALSE);
            break;
        }
    if (redraw) Redraw();
}

void LevelTreeItems::SelectAlone(CUIKTreeItem* item) {
    if (!tree || !item) return;
    tree->ClearSelection(FALSE, FALSE);
    // The parents are expanded before the shown items are collected, so that the item is among
    // them when it is selected and scrolled to.
    for (CUIKTreeItem* p = item->parent; p && p != tree->GetRootItem(); p = p->parent) p->flags |= UIK_TREE_EXPANDED;
    tree->CollectShownItems(nullptr);
    tree->SelectItem(item, 1 | 16, TRUE);
    tree->EnsureVisible(item);
}

void LevelTreeItems::RenameSelected() {
    // Renaming works on a single item, so an empty or multiple selection does nothing.
    if (!tree || tree->GetSelectedCount() != 1) return;
    CUIKTreeItem* item = tree->GetFirstSelectedItem();
    if (item->flags & kItemEditable) tree->EditLabel(item);
}

int LevelTreeItems::Redraw() {
    // While drawing is held (a long change of many items) the tree is laid
    // out and drawn once, when it is given back.
    if (tree && tree->GetSafeHwnd() && tree->IsDrawingEnabled()) {
        // Collecting lays the scroll bar out too.
        tree->CollectShownItems(nullptr);
        // RDW_UPDATENOW paints before the call returns, so the tree is up to date for what the
        // caller does next.
        tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 1;
}

SceneNode* LevelTreeItems::FindSceneNode(QzScene* scene) {
    if (!tree || !scene) return nullptr;
    CUIKTreeItem* root = tree->GetRootItem();
    // Starts at 1 because BuildLevelPart puts the level item at index 0. Ids are compared, and
    // root items without a scene node are passed over.
    for (int i = 1; i < root->childCount; ++i) {
        auto* n = NodeOf(root->children[i]);
        if (n && n->kind == LevelNode::Scene && static_cast<SceneNode*>(n)->sceneItem->object == scene->GetID())
            return static_cast<SceneNode*>(n);
    }
    return nullptr;
}

// Finds a place's node within one section, since the same place can have a branch in the level and
// in several scenes. A section that is neither the level item nor a scene item gives null.
PlaceNode* LevelView::FindPlaceNode(QzPlace* place, CUIKTreeItem* sectionItem) {
    if (!place || !sectionItem) return nullptr;
    CUIKTreeItem* folder = nullptr;
    if (sectionItem == items_.levelItem) {
        folder = placeFolder_;
    } else if (auto* n = NodeOf(sectionItem); n && n->kind == LevelNode::Scene) {
        folder = static_cast<SceneNode*>(n)->placeFolder;
    }
    if (!folder) return nullptr;
    for (int i = 0; i < folder->childCount; ++i) {
        auto* n = NodeOf(folder->children[i]);
        if (n && n->kind == LevelNode::Place && static_cast<PlaceNode*>(n)->placeItem->object == place->GetID())
            return static_cast<PlaceNode*>(n);
    }
    return nullptr;
}

void LevelView::RemoveSceneFromList(QzScene* scene) {
    if (!sceneList_ || !sceneList_->GetSafeHwnd() || !scene) return;
    // Runs backwards, as DeleteString moves the later entries down. Entries are matched by id, so
    // this works after the scene's name has changed.
    for (int i = sceneList_->GetCount() - 1; i >= 0; --i)
        if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == scene->GetID()) sceneList_->DeleteString(i);
}
