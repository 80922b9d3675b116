// The level view's tree model: the folders and items of the level's and the
// scenes' branches, the class folders objects are filed in, the cells of
// the state columns, the sort orders, and the updates that keep the tree in
// step with the engine.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
constexpr FolderText kSceneFolderTexts[] = {
    {"2D Sprite", Slot2DSprite},  {"3D Object", Slot3DObject}, {"3D Sprite", Slot3DSprite},
    {"Animation", SlotAnimation}, {"Array", SlotArray},        {"Camera", SlotCamera},
    {"Character", SlotCharacter}, {"Curve", SlotCurve},        {"Frame", SlotFrame},
    {"Group", SlotGroup},         {"Grid", SlotGrid},          {"Light", SlotLight},
    {"Material", SlotMaterial},   {"Mesh", SlotMesh},          {"Sound", SlotSound},
    {"Texture", SlotTexture},
};
constexpr FolderText kPlaceFolderTexts[] = {
    {"3D Object", Slot3DObject}, {"3D Sprite", Slot3DSprite}, {"Camera", SlotCamera}, {"Character", SlotCharacter},
    {"Curve", SlotCurve},        {"Frame", SlotFrame},        {"Grid", SlotGrid},     {"Light", SlotLight},
};

LevelNode* NodeOf(CUIKTreeItem* item) { return item ? reinterpret_cast<LevelNode*>(item->data) : nullptr; }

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
    if (!na || !nb) return (na ? 1 : 0) - (nb ? 1 : 0);
    return strcasecmp(na, nb);
}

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

CUIKListCell* ImageCell(int on, int na, int off, void* view) {
    auto* cell = new CUIKListCell;
    cell->image = on;
    cell->image2 = na;
    cell->image3 = off;
    cell->flags = UIK_TREECELL_IMAGE | kCellOn;
    cell->callback = LevelView::RefreshCellCallback;
    cell->data = reinterpret_cast<std::uintptr_t>(view);
    return cell;
}

CUIKListCell* TextCell(void* view) {
    auto* cell = new CUIKListCell;
    cell->flags = 0x542;
    cell->callback = LevelView::RefreshCellCallback;
    cell->data = reinterpret_cast<std::uintptr_t>(view);
    return cell;
}

void SetCellState(CUIKListCell* cell, std::uint32_t state) {
    cell->flags = (cell->flags & ~(kCellOn | kCellNotApplicable | kCellOff)) | state;
}

}  // namespace

int LevelClassSlotOf(QzObject* object) {
    if (!object) return -1;
    switch (object->GetClassID()) {
    case QZCID_3DENTITY: {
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
    if (!item || !(item->flags & kItemObject) || !item->object) return nullptr;
    return QzGetObject(item->object);
}

int LevelItems::IsWorksetItem(CUIKTreeItem* item) {
    LevelNode* node = NodeOf(item);
    return node && node->kind == LevelNode::WorksetFolder ? 1 : 0;
}

QzScene* LevelView::GetItemScene(CUIKTreeItem* item) {
    QzObject* section = ItemObject(SectionOf(item));
    if (!section) return nullptr;
    if (IsA(section, QZCID_LEVEL)) return static_cast<QzLevel*>(section)->GetLevelScene();
    if (IsA(section, QZCID_SCENE)) return static_cast<QzScene*>(section);
    return nullptr;
}

CUIKTreeItem* LevelView::NewFolder(const char* text, CUIKTreeItem* parent, int image, std::uint32_t flags) {
    CUIKTreeItem* item = tree_->InsertItem(text, image, parent);
    item->flags |= flags;
    SetFolderCells(item);
    return item;
}

CUIKTreeItem* LevelView::NewObjectItem(QzObject* object, CUIKTreeItem* parent) {
    if (!object) return nullptr;
    CUIKTreeItem* item = tree_->InsertObjectItem(object->GetID(), parent);
    if (!item) return nullptr;
    item->image = ClassIDToIconIndex(object->GetClassID());
    SetObjectCells(item, object);
    return item;
}

void LevelView::SetFolderCells(CUIKTreeItem* item) { tree_->SetCell(item, ColumnShowHide, ImageCell(0, 2, 1, this)); }

void LevelView::SetObjectCells(CUIKTreeItem* item, QzObject* object) {
    tree_->SetCell(item, ColumnShowHide, ImageCell(0, 2, 1, this));
    tree_->SetCell(item, ColumnInitialConditions, ImageCell(3, 3, 4, this));
    if (IsA(object, QZCID_3DENTITY) || IsA(object, QZCID_2DENTITY) || IsA(object, QZCID_MESH))
        tree_->SetCell(item, ColumnVisible, ImageCell(6, 3, 5, this));
    bool states = false;
    if (IsA(object, QZCID_BEOBJECT)) {
        states = !IsA(object, QZCID_LEVEL) && !IsA(object, QZCID_SCENE);
    } else if (IsA(object, QZCID_BEHAVIOR)) {
        QzBeObject* owner = static_cast<QzBehavior*>(object)->GetOwner();
        states = owner && !IsA(owner, QZCID_LEVEL) && !IsA(owner, QZCID_SCENE);
    }
    if (states) {
        tree_->SetCell(item, ColumnActiveAtStart, ImageCell(7, 3, 8, this));
        tree_->SetCell(item, ColumnActiveNow, ImageCell(7, 3, 8, this));
    }
    if (IsA(object, QZCID_BEOBJECT) || IsA(object, QZCID_BEHAVIOR))
        tree_->SetCell(item, ColumnPriority, TextCell(this));
}

void LevelView::SetScriptOwnerCell(CUIKTreeItem* item) {
    auto* cell = new CUIKListCell;
    cell->flags = 0x502;
    cell->callback = RefreshCellCallback;
    cell->data = reinterpret_cast<std::uintptr_t>(this);
    tree_->SetCell(item, ColumnScriptOwner, cell);
}

void LevelView::RefreshCellCallback(void* item, int cellIndex, CUIKListCell* cell) {
    auto* view = cell ? reinterpret_cast<LevelView*>(cell->data) : nullptr;
    if (view) view->RefreshCell(static_cast<CUIKTreeItem*>(item), cellIndex, cell);
}

void LevelView::RefreshCell(CUIKTreeItem* item, int cellIndex, CUIKListCell* cell) {
    if (!item || !cell || cellIndex < 0 || cellIndex > ColumnScriptOwner) return;
    if (cellIndex == ColumnShowHide) {
        SetCellState(cell, (item->flags & kItemHiddenMark) ? kCellOff : kCellOn);
        return;
    }
    QzObject* object = ItemObject(item);
    if (!object) return;
    switch (cellIndex) {
    case ColumnInitialConditions: {
        QzScene* scene = GetItemScene(item);
        SetCellState(cell, scene && scene->GetObjectInitialValue(object) ? kCellOff : kCellNotApplicable);
        break;
    }
    case ColumnVisible: {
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

int LevelView::CompareItemsByName(const void* a, const void* b) {
    const CUIKTreeItem* x = *static_cast<CUIKTreeItem* const*>(a);
    const CUIKTreeItem* y = *static_cast<CUIKTreeItem* const*>(b);
    const bool px = (x->flags & kItemPinned) != 0, py = (y->flags & kItemPinned) != 0;
    if (px != py) return px ? -1 : 1;
    return CompareNames(x, y);
}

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

void LevelView::OnItemDeleted(CUIKTreeItem* item) {
    if (!item) return;
    delete NodeOf(item);
    item->data = 0;
}

// ---------------------------------------------------------------- building

void LevelView::BuildLevelFolders(CUIKTreeItem* parent, LevelClassFolders* folders, int kind) {
    const FolderText* begin = kind == 0 ? kLevelFolderTexts : kind == 1 ? kSceneFolderTexts : kPlaceFolderTexts;
    const size_t count = kind == 2 ? std::size(kPlaceFolderTexts) : std::size(kLevelFolderTexts);
    *folders = LevelClassFolders{};
    for (size_t i = 0; i < count; ++i)
        folders->folder[begin[i].slot] = NewFolder(begin[i].text, parent, kFolderIcon, kClassFolderFlags);
}

void LevelView::BuildLevelPart() {
    QzLevel* level = QzGetCurrentLevel();
    if (!tree_ || !level) return;
    // A level part left from an earlier level goes first: the tree holds one.
    if (levelItem_) tree_->DeleteItem(levelItem_, FALSE);
    levelItem_ = levelScriptsFolder_ = transPlaceFolder_ = placeFolder_ = worksetFolder_ = nullptr;
    levelFolders_ = LevelClassFolders{};
    CUIKTreeItem* item = tree_->InsertObjectItem(level->GetID(), tree_->GetRootItem());
    if (!item) return;
    // The level item goes first among the root's children.
    CUIKTreeItem* root = tree_->GetRootItem();
    std::rotate(root->children, root->children + root->childCount - 1, root->children + root->childCount);
    item->image = ClassIDToIconIndex(QZCID_LEVEL);
    item->flags |= kItemPinned;
    SetObjectCells(item, level);
    levelItem_ = item;
    tree_->SetCurrentItem(item);
    SetContainer(item, item);
    SetSection(item, item);
    levelScriptsFolder_ = NewFolder("Game Master Level", item, kFolderIcon, kItemPinned);
    placeFolder_ = NewFolder("Place", item, kFolderIcon, 0);
    transPlaceFolder_ = NewFolder("Trans-Place", item, kFolderIcon, 0);
    worksetFolder_ = NewFolder("Workset", item, kFolderIcon, 0);
    worksetFolder_->data = reinterpret_cast<std::uintptr_t>(new WorksetFolderNode);
    BuildLevelFolders(transPlaceFolder_, &levelFolders_, 0);
    tree_->Expand(item, 2 | 1);
}

void LevelView::BuildScenePart(CUIKTreeItem* sceneItem, SceneNode* node) {
    node->sceneItem = sceneItem;
    SetContainer(sceneItem, sceneItem);
    SetSection(sceneItem, sceneItem);
    node->gameMaster = NewFolder("Game Master Scene", sceneItem, kFolderIcon, kItemPinned);
    node->entityFolder = NewFolder("Entity", sceneItem, kFolderIcon, 0);
    BuildLevelFolders(node->entityFolder, &node->folders, 1);
    node->placeFolder = NewFolder("Place", sceneItem, kFolderIcon, 0);
    node->worksetFolder = NewFolder("Workset", sceneItem, kFolderIcon, 0);
    node->worksetFolder->data = reinterpret_cast<std::uintptr_t>(new WorksetFolderNode);
}

void LevelView::BuildPlaceFolders(PlaceNode* node) { BuildLevelFolders(node->placeItem, &node->folders, 2); }

CUIKTreeItem* LevelView::AddPlaceBranch(QzPlace* place, CUIKTreeItem* parent, CUIKTreeItem* section) {
    CUIKTreeItem* item = NewObjectItem(place, parent);
    if (!item) return nullptr;
    item->flags |= kItemObject;
    SetContainer(item, item);
    auto* node = new PlaceNode;
    node->placeItem = item;
    node->sectionItem = section;
    item->data = reinterpret_cast<std::uintptr_t>(node);
    AddOwnScriptItems(place, item);
    BuildPlaceFolders(node);
    return item;
}

void LevelView::AddSceneListEntry(QzScene* scene) {
    if (!sceneList_ || !sceneList_->GetSafeHwnd() || !scene) return;
    int at = sceneList_->AddString(scene->GetName() ? scene->GetName() : "");
    if (at >= 0) sceneList_->SetItemData(at, scene->GetID());
}

CUIKTreeItem* LevelView::AddSceneItem(QzScene* scene, int redraw, int sort, int select) {
    if (!tree_ || !scene || !QzGetObject(scene->GetID())) return nullptr;
    CUIKTreeItem* item = NewObjectItem(scene, tree_->GetRootItem());
    if (!item) return nullptr;
    if (sort) tree_->SortChildren(tree_->GetRootItem(), FALSE);
    item->flags |= kItemObject | kItemSectionStart;
    auto* node = new SceneNode;
    item->data = reinterpret_cast<std::uintptr_t>(node);
    BuildScenePart(item, node);
    AddOwnScriptItems(scene, item);
    AddSceneListEntry(scene);
    const int count = scene->GetObjectCount();
    for (int i = 0; i < count; ++i)
        if (QzObject* o = scene->GetObjectA(i); IsA(o, QZCID_PLACE)) AddSceneObjectItem(o, node, 0, 1);
    for (int i = 0; i < count; ++i) {
        QzObject* o = scene->GetObjectA(i);
        if (IsA(o, QZCID_BEOBJECT) && !IsA(o, QZCID_PLACE)) AddSceneObjectItem(o, node, 0, 0);
    }
    if (count >= 2 && sort && !loading_) tree_->SortChildren(item, TRUE);
    if (select) SelectAlone(item);
    if (redraw) Redraw();
    if (select) tree_->EditLabel(item);
    return item;
}

CUIKTreeItem* LevelView::AddPlaceItem(QzPlace* place, int redraw, int sort, int select) {
    if (!tree_ || !placeFolder_ || !place || !QzGetObject(place->GetID())) return nullptr;
    for (int i = 0; i < placeFolder_->childCount; ++i)
        if (placeFolder_->children[i]->object == place->GetID()) {
            if (select) SelectAlone(placeFolder_->children[i]);
            return placeFolder_->children[i];
        }
    CUIKTreeItem* item = AddPlaceBranch(place, placeFolder_, levelItem_);
    if (!item) return nullptr;
    if (sort && !loading_) tree_->SortChildren(placeFolder_, FALSE);
    auto* node = static_cast<PlaceNode*>(NodeOf(item));
    for (int i = 0; i < place->GetEntityCount(); ++i)
        AddObjectItemByClass(place->GetEntityObject(i), &node->folders, nullptr, 0, 0);
    if (sort && !loading_ && item->childCount > 0) tree_->SortChildren(item, TRUE);
    if (select) SelectAlone(item);
    if (redraw) Redraw();
    if (select) tree_->EditLabel(item);
    return item;
}

void LevelView::LoadLevel() {
    QzLevel* level = QzGetCurrentLevel();
    if (!tree_ || !levelItem_ || !level) return;
    tree_->EnableDrawing(0);
    // One recursive sort at the end instead of one per filed item.
    loading_ = 1;
    levelItem_->object = level->GetID();
    AddOwnScriptItems(level, levelItem_);
    for (int i = 0; i < level->GetSceneCount(); ++i) AddSceneItem(level->GetScene(i), 0, 0, 0);
    for (int i = 0; i < level->GetPlaceCount(); ++i) AddPlaceItem(level->GetPlace(i), 0, 0, 0);
    for (int i = 0; i < level->GetObjectCount(); ++i) AddLevelObjectItem(level->GetObjectA(i), 0, 0);
    loading_ = 0;
    tree_->SetCurrentItem(levelItem_);
    tree_->SortChildren(nullptr, TRUE);
    tree_->EnableDrawing(1);
    Redraw();
}

void LevelView::AddAnimationUnder(CUIKTreeItem* ownerItem, QzObject* animation) {
    if (!ownerItem || ownerItem->childCount == 0) return;
    CUIKTreeItem* folder = ownerItem->children[0];
    for (int i = 0; i < folder->childCount; ++i)
        if (folder->children[i]->object == animation->GetID()) return;
    NewObjectItem(animation, folder);
}

void LevelView::AddLevelObjectItem(QzObject* object, int redraw, int select) {
    if (!tree_ || !object || !levelItem_) return;
    CUIKTreeItem* made = nullptr;
    if (IsA(object, QZCID_ANIMATION)) {
        QzCharacter* character = static_cast<QzAnimation*>(object)->GetCharacter();
        if (character) {
            std::vector<CUIKTreeItem*> folders{levelFolders_.folder[SlotCharacter]};
            for (int i = 1; i < tree_->GetRootItem()->childCount; ++i)
                if (auto* n = NodeOf(tree_->GetRootItem()->children[i]); n && n->kind == LevelNode::Scene)
                    folders.push_back(static_cast<SceneNode*>(n)->folders.folder[SlotCharacter]);
            for (CUIKTreeItem* f : folders) {
                if (!f) continue;
                for (int i = 0; i < f->childCount; ++i)
                    if (f->children[i]->object == character->GetID()) AddAnimationUnder(f->children[i], object);
            }
        } else if (CUIKTreeItem* f = levelFolders_.folder[SlotAnimation]) {
            bool there = false;
            for (int i = 0; i < f->childCount; ++i) there = there || f->children[i]->object == object->GetID();
            if (!there) made = NewObjectItem(object, f);
        }
    } else if (IsA(object, QZCID_OBJECTANIMATION)) {
        Qz3dEntity* entity = static_cast<QzObjectAnimation*>(object)->Get3dEntity();
        if (entity && transPlaceFolder_)
            if (CUIKTreeItem* e = tree_->FindObjectItem(entity->GetID(), transPlaceFolder_))
                AddAnimationUnder(e, object);
    } else if (IsA(object, QZCID_BEOBJECT) && (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & 0x400)) {
        return;
    } else if (IsA(object, QZCID_3DENTITY) && static_cast<Qz3dEntity*>(object)->GetReferencePlace()) {
        return;
    } else if (IsA(object, QZCID_PLACE)) {
        made = AddPlaceItem(static_cast<QzPlace*>(object), 0, 1, 0);
    } else if (IsA(object, QZCID_BEOBJECT) && !IsA(object, QZCID_LEVEL) && !IsA(object, QZCID_SCENE)) {
        made = AddObjectItemByClass(object, &levelFolders_, nullptr, 0, 1);
    }
    if (made && select) SelectAlone(made);
    if (redraw) Redraw();
}

void LevelView::AddLevelObjectUnlessInPlace(QzObject* object, int redraw, int select) {
    if (IsA(object, QZCID_3DENTITY) && static_cast<Qz3dEntity*>(object)->GetReferencePlace()) return;
    AddLevelObjectItem(object, redraw, select);
}

void LevelView::AddSceneObjectItem(QzObject* object, SceneNode* node, int redraw, int sort) {
    if (!tree_ || !object || !node) return;
    if (IsA(object, QZCID_BEOBJECT) && (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & 0x400)) return;
    QzScene* scene = static_cast<QzScene*>(ItemObject(node->sceneItem));
    if (!scene) return;
    QzPlace* place = IsA(object, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(object)->GetReferencePlace() : nullptr;
    if (place && !place->IsInScene(scene, nullptr)) return;
    if (IsA(object, QZCID_SCENE) || IsA(object, QZCID_LEVEL)) return;
    if (IsA(object, QZCID_PLACE)) {
        if (AddPlaceBranch(static_cast<QzPlace*>(object), node->placeFolder, node->sceneItem) && sort && !loading_)
            tree_->SortChildren(node->placeFolder, FALSE);
    } else if (place) {
        if (PlaceNode* pn = FindPlaceNode(place, node->sceneItem))
            AddObjectItemByClass(object, &pn->folders, node->sceneItem, 0, sort);
    } else {
        AddObjectItemByClass(object, &node->folders, node->sceneItem, 0, sort);
    }
    if (redraw) Redraw();
}

void LevelView::AddEntityToPlaceItems(Qz3dEntity* entity, QzPlace* place, int redraw, int sort) {
    if (!tree_ || !IsA(entity, QZCID_3DENTITY) || !place) return;
    RemoveObjectItems(entity->GetID());
    if (PlaceNode* pn = FindPlaceNode(place, levelItem_)) AddObjectItemByClass(entity, &pn->folders, nullptr, 0, sort);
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
    if (!tree_ || !place) return;
    if (auto* entity = QzGetObject(entityId); IsA(entity, QZCID_3DENTITY))
        place->RemoveEntity(static_cast<Qz3dEntity*>(entity));
    if (PlaceNode* pn = FindPlaceNode(place, levelItem_)) tree_->DeleteObjectItems(pn->placeItem, entityId);
    CUIKTreeItem* root = tree_->GetRootItem();
    for (int i = 0; i < root->childCount; ++i) {
        auto* n = NodeOf(root->children[i]);
        if (!n || n->kind != LevelNode::Scene) continue;
        if (PlaceNode* pn = FindPlaceNode(place, root->children[i])) tree_->DeleteObjectItems(pn->placeItem, entityId);
    }
}

int LevelView::FileItemInClassFolder(CUIKTreeItem* item, LevelClassFolders* folders, int sort) {
    QzObject* object = ItemObject(item);
    const int slot = LevelClassSlotOf(object);
    if (!folders || slot < 0) return 0;
    CUIKTreeItem* folder = folders->folder[slot];
    if (!folder || folder == item->parent) return 0;
    tree_->MoveItem(item, folder);
    // The item now belongs to the folder's branch and container.
    SetContainer(item, ContainerOf(folder));
    for (CUIKTreeItem* at = item; at; at = tree_->GetNextItem(at)) {
        if (at != item && at->depth <= item->depth) break;
        SetSection(at, SectionOf(folder));
    }
    if (sort) tree_->SortChildren(folder, FALSE);
    return 1;
}

CUIKTreeItem* LevelView::AddObjectItemByClass(QzObject* object, LevelClassFolders* folders, CUIKTreeItem*, int redraw,
                                              int sort) {
    if (!tree_ || !object || !folders) return nullptr;
    const int slot = LevelClassSlotOf(object);
    if (slot < 0 || slot == SlotBodyPart || slot == SlotScript) return nullptr;
    CUIKTreeItem* parent = slot == Slot2DEntity ? tree_->GetRootItem() : folders->folder[slot];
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
    if (item && sort && !loading_) tree_->SortChildren(item->parent, FALSE);
    if (redraw) Redraw();
    if (item && slot == SlotGroup && item->childCount > 0) return item->children[0];
    return item;
}

CUIKTreeItem* LevelView::AddEntityItem(QzObject* entity, CUIKTreeItem* parent) {
    CUIKTreeItem* item = NewObjectItem(entity, parent);
    if (!item) return nullptr;
    CUIKTreeItem* animations = NewFolder("Animations", item, kAnimationsIcon, kItemPinned | kItemHiddenWhenEmpty);
    auto* e = static_cast<Qz3dEntity*>(entity);
    for (int i = 0; i < e->GetAnimationCount(); ++i)
        if (QzObject* a = e->GetAnimation(i)) NewObjectItem(a, animations);
    AddOwnScriptItems(entity, item);
    return item;
}

CUIKTreeItem* LevelView::AddCharacterItem(QzObject* object, CUIKTreeItem* parent) {
    CUIKTreeItem* item = NewObjectItem(object, parent);
    if (!item) return nullptr;
    auto* character = static_cast<QzCharacter*>(object);
    CUIKTreeItem* animations = NewFolder("Animations", item, kAnimationsIcon, kItemPinned | kItemHiddenWhenEmpty);
    for (int i = 0; i < character->GetAnimationCount(); ++i)
        if (QzObject* a = character->GetAnimation(i)) NewObjectItem(a, animations);
    CUIKTreeItem* parts = NewFolder("Body Parts", item, kBodyPartsIcon, kItemPinned | kItemHiddenWhenEmpty);
    for (int i = 0; i < character->GetBodyPartCount(); ++i)
        if (QzObject* p = character->GetBodyPart(i))
            if (CUIKTreeItem* pi = NewObjectItem(p, parts)) AddOwnScriptItems(p, pi);
    AddOwnScriptItems(object, item);
    return item;
}

CUIKTreeItem* LevelView::AddGroupItem(QzGroup* group, CUIKTreeItem* parent) {
    CUIKTreeItem* item = NewObjectItem(group, parent);
    if (!item) return nullptr;
    CUIKTreeItem* objects = NewFolder("Objects", item, kObjectsIcon, kItemPinned | kItemHiddenWhenEmpty);
    SetContainer(objects, objects);
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        QzBeObject* member = group->GetObjectA(i);
        CUIKTreeItem* mi = NewObjectItem(member, objects);
        if (!mi) continue;
        SetContainer(mi, item);
        if (!IsA(member, QZCID_LEVEL) && !IsA(member, QZCID_SCENE)) AddOwnScriptItems(member, mi);
    }
    AddOwnScriptItems(group, item);
    return item;
}

CUIKTreeItem* LevelView::AddPlainItem(QzObject* object, CUIKTreeItem* parent) {
    CUIKTreeItem* item = NewObjectItem(object, parent);
    if (item) AddOwnScriptItems(object, item);
    return item;
}

void LevelView::AddOwnScriptItems(QzObject* object, CUIKTreeItem* item) {
    if (!tree_ || !IsA(object, QZCID_BEOBJECT) || !item) return;
    auto* owner = static_cast<QzBeObject*>(object);
    if (owner->GetScriptCount() == 0) return;
    CUIKTreeItem* parent = item;
    if (IsA(object, QZCID_LEVEL)) {
        parent = levelScriptsFolder_;
    } else if (IsA(object, QZCID_SCENE)) {
        auto* n = NodeOf(item);
        parent = n && n->kind == LevelNode::Scene ? static_cast<SceneNode*>(n)->gameMaster : nullptr;
    }
    if (!parent) return;
    for (int i = 0; i < owner->GetScriptCount(); ++i)
        if (CUIKTreeItem* s = NewObjectItem(owner->GetScript(i), parent)) SetContainer(s, item);
    if (!loading_) tree_->SortChildren(parent, FALSE);
}

// ---------------------------------------------------------------- updating

void LevelView::ClearTree() {
    if (sceneList_ && sceneList_->GetSafeHwnd()) sceneList_->ResetContent();
    levelItem_ = levelScriptsFolder_ = transPlaceFolder_ = placeFolder_ = worksetFolder_ = nullptr;
    levelFolders_ = LevelClassFolders{};
    if (!tree_) return;
    tree_->DeleteAllItems(FALSE);
    if (!GetHost()->IsExiting()) BuildLevelPart();
}

void LevelView::OnObjectAddedToScene(QzObject* object, QzScene* scene) {
    if (QzIsInLoad() || !object || !scene) return;
    QzLevel* level = QzGetCurrentLevel();
    if (level && scene == level->GetLevelScene()) {
        AddLevelObjectItem(object, 1, 1);
    } else if (SceneNode* node = FindSceneNode(scene)) {
        AddSceneObjectItem(object, node, 1, 1);
    }
}

void LevelView::OnObjectRemovedFromScene(QzObject* object, QzScene* scene) {
    if (QzIsInLoad() || !object || !scene) return;
    QzLevel* level = QzGetCurrentLevel();
    if (level && scene == level->GetLevelScene()) {
        RemoveObjectItems(object->GetID());
        Redraw();
    } else if (SceneNode* node = FindSceneNode(scene)) {
        RemoveObjectItemFromNode(object->GetID(), node, 1);
    }
}

void LevelView::OnObjectDeleted(QZ_ID id, int redraw) {
    if (!tree_) return;
    // A deleted level takes its whole part of the tree along.
    if (levelItem_ && !QzGetObject(levelItem_->object)) {
        levelItem_ = levelScriptsFolder_ = transPlaceFolder_ = placeFolder_ = worksetFolder_ = nullptr;
        levelFolders_ = LevelClassFolders{};
    }
    tree_->DeleteItemsOfDeletedObjects(nullptr);
    if (sceneList_ && sceneList_->GetSafeHwnd())
        for (int i = sceneList_->GetCount() - 1; i >= 0; --i)
            if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == id) sceneList_->DeleteString(i);
    if (redraw) Redraw();
}

void LevelView::OnObjectRenamed(QZ_ID id, int resort) {
    QzObject* object = QzGetObject(id);
    if (!tree_ || !object) return;
    if (IsA(object, QZCID_SCENE) && sceneList_ && sceneList_->GetSafeHwnd()) {
        RemoveSceneFromList(static_cast<QzScene*>(object));
        int at = sceneList_->AddString(object->GetName() ? object->GetName() : "");
        if (at >= 0) {
            sceneList_->SetItemData(at, id);
            sceneList_->SetCurSel(at);
        }
        UpdateCaption();
    }
    if (resort)
        for (CUIKTreeItem* at = tree_->FindObjectItem(id, nullptr); at;
             at = tree_->FindNextObjectItem(id, at, 1, nullptr))
            tree_->SortChildren(at->parent, FALSE);
    Redraw();
}

void LevelView::OnBehaviorCreated(QzBehavior* behavior) {
    if (!behavior) return;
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
    if (!tree_ || !array) return;
    tree_->ClearSelection(FALSE, FALSE);
    QzLevel* level = QzGetCurrentLevel();
    QzScene* current = QzGetCurrentScene();
    CUIKTreeItem* section = levelItem_;
    if (level && current && current != level->GetLevelScene())
        if (SceneNode* n = FindSceneNode(current)) section = n->sceneItem;
    tree_->CollectShownItems(nullptr);
    for (int i = 0; i < array->GetCount(); ++i)
        tree_->SelectObjectItemInGroup(array->PositionFind(i) ? array->PositionFind(i)->GetID() : 0,
                                       reinterpret_cast<std::uintptr_t>(section));
    Redraw();
}

void LevelView::RefreshGroups() {
    if (!tree_) return;
    std::vector<CUIKTreeItem*> folders{levelFolders_.folder[SlotGroup]};
    CUIKTreeItem* root = tree_->GetRootItem();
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
    if (QzIsPlaying())
        refreshEachStep_ = 1;
    else
        Redraw();
}

void LevelView::ResyncGroupItem(CUIKTreeItem* groupItem) {
    auto* group = static_cast<QzGroup*>(ItemObject(groupItem));
    if (!IsA(group, QZCID_GROUP) || groupItem->childCount == 0) return;
    CUIKTreeItem* folder = groupItem->children[0];
    for (int i = folder->childCount - 1; i >= 0; --i) {
        CUIKTreeItem* c = folder->children[i];
        QzObject* o = c->object ? QzGetObject(c->object) : nullptr;
        if (!o || (IsA(o, QZCID_BEOBJECT) && !static_cast<QzBeObject*>(o)->IsInGroup(group)))
            tree_->DeleteItem(c, FALSE);
    }
    for (int m = 0; m < group->GetObjectCount(); ++m) {
        QzBeObject* member = group->GetObjectA(m);
        if (!member) continue;
        bool there = false;
        for (int i = 0; i < folder->childCount && !there; ++i) there = folder->children[i]->object == member->GetID();
        if (there) continue;
        if (CUIKTreeItem* mi = NewObjectItem(member, folder)) {
            SetContainer(mi, groupItem);
            AddOwnScriptItems(member, mi);
        }
    }
}

void LevelView::RemoveObjectItems(QZ_ID id) {
    if (tree_) tree_->DeleteObjectItems(nullptr, id);
}

void LevelView::RemoveObjectItemFromNode(QZ_ID id, SceneNode* node, int redraw) {
    if (!tree_ || !node) return;
    for (int i = 0; i < node->sceneItem->childCount; ++i)
        if (CUIKTreeItem* found = tree_->FindObjectItem(id, node->sceneItem->children[i])) {
            tree_->DeleteItem(found, FALSE);
            break;
        }
    if (redraw) Redraw();
}

SceneNode* LevelView::FindSceneNode(QzScene* scene) {
    if (!tree_ || !scene) return nullptr;
    CUIKTreeItem* root = tree_->GetRootItem();
    for (int i = 1; i < root->childCount; ++i) {
        auto* n = NodeOf(root->children[i]);
        if (n && n->kind == LevelNode::Scene && static_cast<SceneNode*>(n)->sceneItem->object == scene->GetID())
            return static_cast<SceneNode*>(n);
    }
    return nullptr;
}

PlaceNode* LevelView::FindPlaceNode(QzPlace* place, CUIKTreeItem* sectionItem) {
    if (!place || !sectionItem) return nullptr;
    CUIKTreeItem* folder = nullptr;
    if (sectionItem == levelItem_) {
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
    for (int i = sceneList_->GetCount() - 1; i >= 0; --i)
        if (static_cast<QZ_ID>(sceneList_->GetItemData(i)) == scene->GetID()) sceneList_->DeleteString(i);
}
