// The items of the level view's tree as the view and its parts file them:
// the columns' cells, the item flags, the class folders and the node
// records an item owns, and the tree as the view's parts reach it.
//
// An item's owner words: `object` the engine object's id, `data` the node
// record the item owns (a LevelNode, freed when the tree reports the item's
// deletion), `inherited` the container item and `group` the section item
// (the level item or the scene item whose branch holds it).
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKEntityTreeCtrl.h"

class QzObject;
class QzScene;

// Tree columns' cells (cell c is header column c + 1).
enum LevelColumn : int {
    ColumnShowHide = 0,
    ColumnInitialConditions = 1,
    ColumnVisible = 2,
    ColumnActiveAtStart = 3,
    ColumnActiveNow = 4,
    ColumnPriority = 5,
    ColumnScriptOwner = 6,
};

// Cell state bits of the tree's cells: on, not applicable, off.
constexpr std::uint32_t kCellOn = 0x2000;
constexpr std::uint32_t kCellNotApplicable = 0x4000;
constexpr std::uint32_t kCellOff = 0x8000;

// Item flags as the level view uses them.
constexpr std::uint32_t kItemSectionStart = 0x4;
constexpr std::uint32_t kItemHiddenMark = 0x8;
constexpr std::uint32_t kItemObject = 0x40;
constexpr std::uint32_t kItemHiddenWhenEmpty = 0x80;
constexpr std::uint32_t kItemEditable = 0x100;
constexpr std::uint32_t kItemDraggable = 0x200;
constexpr std::uint32_t kItemPinned = 0x400;
constexpr std::uint32_t kItemGrowByStep = 0x800;
constexpr std::uint32_t kClassFolderFlags = 0x880;

// The 19 class groups of a branch's class folders.
enum LevelClassSlot : int {
    SlotFrame,
    SlotAnimation,
    Slot3DObject,
    SlotBodyPart,
    SlotCamera,
    SlotCurve,
    SlotLight,
    Slot3DSprite,
    Slot2DEntity,
    Slot2DSprite,
    SlotCharacter,
    SlotMaterial,
    SlotMesh,
    SlotTexture,
    SlotSound,
    SlotScript,
    SlotGroup,
    SlotGrid,
    SlotArray,
    kLevelClassSlotCount
};

struct LevelClassFolders {
    CUIKTreeItem* folder[kLevelClassSlotCount] = {};
};

// The record an item owns; the kind says which.
struct LevelNode {
    enum Kind : std::int32_t { Scene = 0, Place = 1, WorksetFolder = 2 };
    explicit LevelNode(Kind k) : kind(k) {}
    virtual ~LevelNode() = default;
    Kind kind;
};

struct SceneNode : LevelNode {
    SceneNode() : LevelNode(Scene) {}
    CUIKTreeItem* sceneItem = nullptr;
    CUIKTreeItem* gameMaster = nullptr;
    CUIKTreeItem* entityFolder = nullptr;
    LevelClassFolders folders;
    CUIKTreeItem* placeFolder = nullptr;
    CUIKTreeItem* worksetFolder = nullptr;
};

struct PlaceNode : LevelNode {
    PlaceNode() : LevelNode(Place) {}
    CUIKTreeItem* placeItem = nullptr;
    LevelClassFolders folders;
    CUIKTreeItem* sectionItem = nullptr;
};

struct WorksetFolderNode : LevelNode {
    WorksetFolderNode() : LevelNode(WorksetFolder) {}
};

// The slot an object is filed in, -1 when it has none (scripts, body parts,
// curve points, parameters...).
int LevelClassSlotOf(QzObject* object);

// What an item's words say, for the view and its parts alike.
struct LevelItems {
    // The item's object when flag 0x40 is set, its id is not 0 and the
    // object exists; else null.
    static QzObject* ItemObject(CUIKTreeItem* item);
    static int IsWorksetItem(CUIKTreeItem* item);
    static CUIKTreeItem* ContainerOf(CUIKTreeItem* item) {
        return item ? reinterpret_cast<CUIKTreeItem*>(item->inherited) : nullptr;
    }
    static CUIKTreeItem* SectionOf(CUIKTreeItem* item) {
        return item ? reinterpret_cast<CUIKTreeItem*>(item->group) : nullptr;
    }
    static void SetContainer(CUIKTreeItem* item, CUIKTreeItem* container) {
        if (item) item->inherited = reinterpret_cast<std::uintptr_t>(container);
    }
    static void SetSection(CUIKTreeItem* item, CUIKTreeItem* section) {
        if (item) item->group = reinterpret_cast<std::uintptr_t>(section);
    }
    // The scene an item's states refer to: its section's scene, the level
    // scene for the level's branch; null when none.
    static QzScene* GetItemScene(CUIKTreeItem* item);
    // The refresh callback of every cell, and what it shows.
    static void RefreshCellCallback(void* item, int cellIndex, CUIKListCell* cell);
    static void RefreshCell(CUIKTreeItem* item, int cellIndex, CUIKListCell* cell);
};

// The level view's tree and its fixed items, shared by the view and its
// parts (its scripts and worksets): the tree control, the level's item and
// the folders the parts file into, and the items and cells they build. The
// view fills the fields as it makes and clears the tree.
class LevelTreeItems {
public:
    CUIKEntityTreeCtrl* tree = nullptr;
    CUIKTreeItem* levelItem = nullptr;
    CUIKTreeItem* levelScriptsFolder = nullptr;
    CUIKTreeItem* worksetFolder = nullptr;
    // Set while the whole level is filed: it sorts once at its end.
    int loading = 0;

    // An object's item under the parent, with its cells; and the items of
    // its own scripts under it.
    CUIKTreeItem* NewObjectItem(QzObject* object, CUIKTreeItem* parent);
    void AddOwnScriptItems(QzObject* object, CUIKTreeItem* item);
    void SetFolderCells(CUIKTreeItem* item);
    void SetObjectCells(CUIKTreeItem* item, QzObject* object);
    // The cell of a script entry that shows the script's owner.
    void SetScriptOwnerCell(CUIKTreeItem* item);
    SceneNode* FindSceneNode(QzScene* scene);
    // The item selected alone and its name opened for editing.
    void SelectAlone(CUIKTreeItem* item);
    void RenameSelected();
    // The shown items laid out again and the tree repainted; 1.
    int Redraw();
};
