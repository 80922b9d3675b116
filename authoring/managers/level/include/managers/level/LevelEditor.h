// The level editor and its "Level View": the current level shown as a tree
// (the level with its scripts, places, class folders and worksets, then one
// branch per scene), which follows the engine through notifications and
// from which the author selects, renames, files, activates, deletes and
// saves objects and scripts.
//
// The tree never owns engine objects: an item names its object by id and
// looks it up at every use. Each item's owner words are used as follows:
// `object` the engine object's id, `data` the node record the item owns
// (a LevelNode, freed when the tree reports the item's deletion),
// `inherited` the container item (the nearest level, scene, place, group,
// workset or owner item at or above it) and `group` the section item (the
// level item or the scene item whose branch holds it). On this 64-bit build
// the node records and both item words are pointer-sized.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"
#include "managers/common/ManagerViews.h"
#include "managers/level/LevelItems.h"
#include "managers/level/LevelScripts.h"
#include "managers/level/LevelWorksets.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "win/shellapi.h"

class CUIKEntity;
class CUIKEntitySet;
class CUIKPopupMenu;
class CListBox;
class QzBeObject;
class QzBehavior;
class QzGroup;
class QzLevel;
class QzObject;
class QzObjectArray;
class QzPlace;
class QzScene;
class QzStateChunk;
class Qz3dEntity;
class LevelView;

constexpr std::uint32_t kLevelEditorClassId = 0xC0000081u;
constexpr std::uint32_t kLevelViewClassId = 0xC0000080u;
constexpr QzGUID kLevelEditorGuid{0x2CCF3D9Fu, 0x70B03155u};
constexpr const char* kLevelEditorName = "Level Editor";
constexpr const char* kLevelViewName = "Level View";

// Window items and child windows of the view.
enum : UINT {
    kLevelToolbar = 10,
    kLevelSeparator = 11,
    kLevelGrip = 12,
    kLevelMargin = 13,
    kLevelGap = 14,
    kLevelLeftFrame = 15,
    kLevelLevelButton = 17,
    kLevelSceneButton = 18,
    kLevelCreatePlace = 19,
    kLevelCreateScene = 20,
    kLevelCreateScript = 21,
    kLevelCaption = 22,
    kLevelSeparator2 = 25,
    kLevelShowHide = 26,
    kLevelUpArrow = 27,
    kLevelDownArrow = 28,
    kLevelSceneList = 29,
    kLevelTree = 31,
    kLevelSetInitial = 33,
    kLevelExpand = 34,
    kLevelCollapse = 35,
    kLevelCreateGroup = 37,
    kLevelCreateWorkset = 38,
    kLevelCreateArray = 39,
    kLevelPopup = 150,
    kLevelDragTimer = 4563,
};

// Menu commands.
enum : UINT {
    kLevelCmdShowInSchematic = 100,
    kLevelCmdShowEntities = 101,
    kLevelCmdHideEntities = 102,
    kLevelCmdSelectChildren = 203,
    kLevelCmdShowSetup = 204,
    kLevelCmdSave = 205,
    kLevelCmdLoadScript = 206,
    kLevelCmdDelete = 207,
    kLevelCmdRename = 208,
    kLevelCmdNothing = 209,
    kLevelCmdSetInitial = 210,
    kLevelCmdSendToLevel = 211,
    kLevelCmdSendToPlace = 212,
    kLevelCmdRestoreInitial = 213,
    kLevelCmdRemoveInitial = 214,
    kLevelCmdAddAttributes = 215,
    kLevelCmdSaveLevelObjects = 216,
    kLevelCmdCreateGroup = 217,
    kLevelCmdActivate = 218,
    kLevelCmdDeactivate = 219,
    kLevelCmdMoveDown = 220,
    kLevelCmdMoveUp = 221,
    kLevelCmdCreateWorkset = 222,
    kLevelCmdShowWorksetScripts = 223,
    kLevelCmdHideWorksetScripts = 224,
    kLevelCmdShowGridSetup = 225,
    kLevelCmdPlaceBase = 300,
    kLevelCmdPlaceLast = 700,
    kLevelCmdSceneBase = 800,
};

class LevelEditor : public ManagerEditor<LevelView> {
public:
    LevelEditor(CUIKEntitySet* editedEntity = nullptr, CUIKWindow* window = nullptr);
    ~LevelEditor() override;

    int ReceiveNotification(CUIKNotification* notification) override;
    int LoadInterfaceData(QzInterfaceObjectManager* data) override;
    int SaveInterfaceData(QzInterfaceObjectManager* data) override;

    // The notification dispatch; 0 on every path.
    int HandleNotification(CUIKNotification* notification);
    // Files the loaded objects into the current level (rebuild 0), or builds
    // the first view's tree again (rebuild 1).
    void AddObjectsToLevel(QzObjectArray* array, int rebuild);
    // The level views in list order.
    std::vector<LevelView*> GetLevelViews();
};

class LevelView : public ManagerView, public LevelItems {
public:
    LevelView(CUIKEditor* editor, CUIKWindow* window = nullptr);
    ~LevelView() override;

    // CUIKView
    int InitializeView() override;
    int CloseView() override;
    int RedrawSelection() override { return CUIKView::RedrawSelection(); }
    int Redraw() override;
    // The view window's messages (see the dispatch in LevelView.cpp).
    LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int RefreshFrame();
    virtual int TrackContextMenu(int x, int y);

    // Parts of the view.
    CUIKEntityTreeCtrl* GetTree() const { return items_.tree; }
    CListBox* GetSceneList() const { return sceneList_; }
    CUIKTreeItem* GetLevelItem() const { return items_.levelItem; }
    CUIKTreeItem* GetLevelScriptsFolder() const { return items_.levelScriptsFolder; }
    CUIKTreeItem* GetTransPlaceFolder() const { return transPlaceFolder_; }
    CUIKTreeItem* GetPlaceFolder() const { return placeFolder_; }
    CUIKTreeItem* GetWorksetFolder() const { return items_.worksetFolder; }
    const LevelClassFolders& GetLevelFolders() const { return levelFolders_; }
    int GetDeletePlaceEntities() const { return deletePlaceEntities_; }
    void SetDeletePlaceEntities(int on) { deletePlaceEntities_ = on ? 1 : 0; }
    int IsRefreshEachStep() const { return refreshEachStep_; }
    UINT_PTR GetDragTimer() const { return dragTimer_; }

    // Modes.
    void ShowLevel(int launch);
    void ShowScene(QzScene* scene);
    void ShowLevelOrScene();
    void UpdateCaption();
    void OnKeyDown(UINT virtualKey, UINT flags);
    void DragScrollTimer();
    // The scene list's drawing.
    void DrawSceneListEntry(DRAWITEMSTRUCT* draw);
    void MeasureSceneListEntry(MEASUREITEMSTRUCT* measure);

    // ---------------------------------------------------------------- tree model
    void BuildLevelPart();
    void ClearTree();
    void LoadLevel();
    CUIKTreeItem* AddSceneItem(QzScene* scene, int redraw, int sort, int select);
    CUIKTreeItem* AddPlaceItem(QzPlace* place, int redraw, int sort, int select);
    void AddLevelObjectItem(QzObject* object, int redraw, int select);
    void AddLevelObjectUnlessInPlace(QzObject* object, int redraw, int select);
    void AddSceneObjectItem(QzObject* object, SceneNode* node, int redraw, int sort);
    void AddEntityToPlaceItems(Qz3dEntity* entity, QzPlace* place, int redraw, int sort);
    void RemoveEntityFromPlaceItems(QZ_ID entity, QzPlace* place);
    int FileItemInClassFolder(CUIKTreeItem* item, LevelClassFolders* folders, int sort);
    CUIKTreeItem* AddObjectItemByClass(QzObject* object, LevelClassFolders* folders, CUIKTreeItem* scene, int redraw,
                                       int sort);
    void OnObjectAddedToScene(QzObject* object, QzScene* scene);
    // Many objects join or leave the level between these two: their items
    // are filed as they come, but sorted, taken away, drawn and the last one
    // added selected once, at the end (one by one each would walk, sort and
    // draw the whole tree).
    void BeginObjectBatch();
    void EndObjectBatch();
    void OnObjectRemovedFromScene(QzObject* object, QzScene* scene);
    void OnObjectDeleted(QZ_ID id, int redraw);
    void OnObjectRenamed(QZ_ID id, int resort);
    void OnBehaviorCreated(QzBehavior* behavior);
    void OnScriptsLoaded(QzObjectArray* array);
    void SelectItemsOfObjects(QzObjectArray* array);
    void RefreshGroups();
    void ResyncGroupItem(CUIKTreeItem* groupItem);
    void RemoveObjectItems(QZ_ID id);
    void RemoveObjectItemFromNode(QZ_ID id, SceneNode* node, int redraw);
    SceneNode* FindSceneNode(QzScene* scene) { return items_.FindSceneNode(scene); }
    PlaceNode* FindPlaceNode(QzPlace* place, CUIKTreeItem* sectionItem);
    void RemoveSceneFromList(QzScene* scene);
    void OnItemDeleted(CUIKTreeItem* item);
    // The sort functions of columns 0 and 6.
    static int CompareItemsByName(const void* a, const void* b);
    static int CompareItemsByPriority(const void* a, const void* b);

    // ---------------------------------------------------------------- commands
    void BuildContextMenu(CUIKTreeItem* item, CUIKPopupMenu* menu);
    int OnCommand(UINT id, UINT code);
    int RunCommand(UINT id, UINT code);
    int RunMenuCommand(UINT id);
    void ShowInSchematic();
    void ShowSetup(QzObject* object, int mode);
    void RenameSelected() { items_.RenameSelected(); }
    void SelectChildren();
    void ExpandSelection(int expand);
    void ShowSelectedEntities();
    void HideSelectedEntities();
    void AddAttributes();
    QzScene* NewScene();
    QzPlace* NewPlace();
    QzObject* NewArray();
    void OnLabelEditEnd();
    void OnSelectionChanged();
    // Scene object states.
    void SetInitialCondition();
    void RemoveInitialCondition();
    void RestoreInitialCondition();
    void ActivateSelection(int activate);
    void SetStartActiveSelection(int set);
    void OnCellClick(int modifiers);
    // Scripts (the view's scripts part).
    void OnCreateScript() { scripts_.OnCreateScript(); }
    QzBehavior* CreateScript(CUIKTreeItem* item) { return scripts_.CreateScript(item); }
    void LoadScript() { scripts_.LoadScript(DialogParent()); }
    void LoadScriptFile(const char* path, CUIKTreeItem* item) { scripts_.LoadScriptFile(path, item); }
    void CopyScriptTo(QzBehavior* script, CUIKTreeItem* target) { scripts_.CopyScriptTo(script, target); }
    void MoveScript(QzBeObject* newOwner, QzBeObject* oldOwner, QzBehavior* script) {
        scripts_.MoveScript(newOwner, oldOwner, script);
    }
    void DropScriptOnItem(CUIKTreeItem* scriptItem, CUIKTreeItem* target, int redraw) {
        scripts_.DropScriptOnItem(scriptItem, target, redraw);
    }
    int AddBehaviorToScript(QzBehavior* behavior, QzBehavior* script, int ask) {
        return scripts_.AddBehaviorToScript(behavior, script, ask, DialogParent());
    }
    void AddScriptItems(QzBeObject* owner, QzBehavior* script) { scripts_.AddScriptItems(owner, script); }
    // Moves and copies.
    int SendToLevel();
    int SendToPlace(QzPlace* place);
    int SendToScene(QzScene* scene);
    int SendToGroup(QzGroup* group);
    int DropOnContainer(CUIKTreeItem* target);
    QzGroup* CreateGroup();
    void MoveItemUp();
    void MoveItemDown();
    void CopySelectionToClipboard();
    void PasteClipboard();
    void CopySelectionTo(CUIKTreeItem* target);
    int AddItemObjectToGroup(QzObject* object, QzGroup* group);
    void AddGroupMemberItems(QzObject* object, QzGroup* group, int redraw);
    void RemoveGroupMemberItems(QzObject* object, QzGroup* group, int redraw);
    // Deleting.
    void DeleteSelection();
    void DeletePlace(QzPlace* place, QzObjectArray* collection, int ask);
    void ForgetScene(QzScene* scene);
    // Drag and drop.
    int BeginDrag(UINT controlId);
    int EndDrag(UINT controlId);
    // Files dropped from the desktop on the tree: each is filed under the
    // item under the cursor as the organizer's file of its kind would be
    // (a picture on a sprite folder makes a sprite); the drop is ended.
    void DropDesktopFiles(HDROP drop);
    // The same for files named, dropped on `item` (null: outside every item).
    void DropFilesOnItem(const std::vector<std::string>& files, CUIKTreeItem* item);
    // What a drop of the set from the source does on the item (EndDrag once
    // the main window handed the set over).
    void DropSetOnItem(CUIKEntitySet* set, CUIKObject* source, CUIKTreeItem* item, int shift);
    void DropEntities(CUIKEntity* entity, CUIKEntitySet* set, CUIKTreeItem* item);
    void MoveSelectionTo(CUIKTreeItem* item, int redraw);
    void AddLoadedObject(QzObject* object, CUIKTreeItem* item);
    void AddLoadedObjectsAtItem(QzObjectArray* array, CUIKTreeItem* item);
    int DropBehaviorEntity(CUIKEntity* entity, CUIKEntitySet* set, CUIKTreeItem* item);
    int DropBehaviorOnObject(CUIKEntity* entity, CUIKEntitySet* set, CUIKTreeItem* item, int single);
    int DropBehaviorOnBehavior(CUIKEntity* entity, CUIKEntitySet* set, CUIKTreeItem* item, int single);
    int DropComposedFile(CUIKEntity* entity, CUIKTreeItem* item, std::uint32_t flags);
    int DropTextureFile(CUIKEntity* entity, CUIKTreeItem* item);
    int DropSpriteFile(CUIKEntity* entity, CUIKTreeItem* item);
    int DropSprite3DFile(CUIKEntity* entity, CUIKTreeItem* item);
    int DropSoundFile(CUIKEntity* entity, CUIKTreeItem* item);
    int DropAnimationFile(CUIKEntity* entity, CUIKTreeItem* item);
    // Saving.
    void SaveSelection();
    void SaveLevelObjects();
    // Worksets (the view's worksets part).
    CUIKTreeItem* NewWorkset(CUIKTreeItem* parent, const char* name, int select) {
        return worksets_.NewWorkset(parent, name, select);
    }
    void CreateWorkset() { worksets_.CreateWorkset(); }
    int AddToWorkset(QzObject* object, CUIKTreeItem* workset) { return worksets_.AddToWorkset(object, workset); }
    int SendToWorkset(CUIKTreeItem* workset) { return worksets_.SendToWorkset(workset); }
    void ShowWorksetScripts(int show) { worksets_.ShowWorksetScripts(show); }
    QzStateChunk* SaveWorksets() { return worksets_.SaveWorksets(); }
    void LoadWorksets(QzStateChunk* chunk) { worksets_.LoadWorksets(chunk); }
    void ReadWorksetChunk(QzStateChunk* chunk, CUIKTreeItem* parent) { worksets_.ReadWorksetChunk(chunk, parent); }
    void ReadSceneWorksetsChunk(QzStateChunk* chunk) { worksets_.ReadSceneWorksetsChunk(chunk); }
    QzStateChunk* WriteWorksetChunk(CUIKTreeItem* workset) { return worksets_.WriteWorksetChunk(workset); }
    QzStateChunk* WriteSceneWorksetsChunk(SceneNode* node) { return worksets_.WriteSceneWorksetsChunk(node); }

private:
    // The window of the view, which the parts' dialogs open over.
    CWnd* DialogParent() const { return GetWindow() ? GetWindow()->GetWnd() : nullptr; }
    void CreateWindowItems();
    CUIKTreeItem* NewFolder(const char* text, CUIKTreeItem* parent, int image, std::uint32_t flags);
    void BuildScenePart(CUIKTreeItem* sceneItem, SceneNode* node);
    void BuildPlaceFolders(PlaceNode* node);
    void BuildLevelFolders(CUIKTreeItem* parent, LevelClassFolders* folders, int kind);
    CUIKTreeItem* AddEntityItem(QzObject* entity, CUIKTreeItem* parent);
    CUIKTreeItem* AddCharacterItem(QzObject* character, CUIKTreeItem* parent);
    CUIKTreeItem* AddGroupItem(QzGroup* group, CUIKTreeItem* parent);
    CUIKTreeItem* AddPlainItem(QzObject* object, CUIKTreeItem* parent);
    CUIKTreeItem* AddPlaceBranch(QzPlace* place, CUIKTreeItem* parent, CUIKTreeItem* section);
    void AddAnimationUnder(CUIKTreeItem* ownerItem, QzObject* animation);
    void AddSceneListEntry(QzScene* scene);
    void RefreshAfterMove(int moved);
    // What a drop on a scene's item does with each object: 1 when the object
    // joined the scene, 0 when it was there already.
    int AddItemObjectToScene(QzObject* object, QzScene* scene);
    int DetachFromPlace(QzObject* object);
    int MoveEntityToPlace(QzObject* object, QzPlace* place, PlaceNode* node);
    void SetVisibleCell(CUIKTreeItem* item, int shown);
    void ShowOrHideSelection(int show);
    int HasActiveNowCell(CUIKTreeItem* item);
    void SendSceneChanged();
    // Deleting: the objects the item's deletion destroys join the collection
    // (places after the question `askPlace` asks for); the next question flag.
    int CollectForDeletion(CUIKTreeItem* item, QzObjectArray* collection, int askPlace);
    // Whether the "remove the group's objects too" question is still to be
    // asked in this deletion (once, for the first group with members).
    struct GroupQuestion {
        int ask = 1;
    };
    // Takes the reference the item shows away; false when the item was only
    // dropped from the tree or the selection.
    bool RemoveReference(CUIKTreeItem* item, GroupQuestion* question);
    // After a deletion, the item shown at the height of the first deleted one.
    void SelectNearDeleted(int middle);
    QzObjectArray* SelectionObjects();

    CListBox* sceneList_ = nullptr;
    CUIKTreeItem* transPlaceFolder_ = nullptr;
    CUIKTreeItem* placeFolder_ = nullptr;
    LevelClassFolders levelFolders_;
    int deletePlaceEntities_ = 0;
    UINT_PTR dragTimer_ = 0;
    int refreshEachStep_ = 0;
    CImageList* buttonImages_ = nullptr;
    CImageList* cellImages_ = nullptr;
    // The tree and its fixed items, which the scripts and worksets parts
    // file into; their notifications go out from the level editor.
    LevelTreeItems items_;
    // Objects of a batch (BeginObjectBatch) that got an item; the last one
    // added is selected at its end.
    int batchDepth_ = 0;
    int batchAdded_ = 0;
    QZ_ID batchLast_ = 0;
    // Objects deleted, and objects that left a scene (object, scene), during
    // a batch: their items go at its end.
    bool batchDeleted_ = false;
    std::vector<std::pair<QZ_ID, QZ_ID>> batchRemoved_;
    // Whether the 3D selection changed during a batch: its items are
    // selected at the end.
    bool batchSelection_ = false;
    // Whether the tree drew before the batch.
    int batchDrawing_ = 1;
    LevelScripts scripts_{items_, GetEditor()};
    LevelWorksets worksets_{items_, GetEditor()};
};
