// Dragging from the level view and dropping onto it: items moved or copied
// inside the tree, building blocks and behavior files dropped onto objects
// and scripts, and resource files (objects, characters, animations,
// textures, sprites, 3D sprites, sounds) that become engine objects filed
// where they were dropped.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "LevelObjects.h"
#include "WaitCursor.h"
#include "host/DroppedFiles.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzWaveSound.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/LoadFileChecked.h"
#include "host/Notifications.h"
#include "managers/level/LevelEditor.h"
#include "managers/level/LevelServices.h"
#include "mfc/afxwin.h"
#include "schematic/model/BehaviorDescription.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMainWindow.h"

namespace {

// Class ids that the source of a drag can report. DropSetOnItem treats both alike: the entities
// they send go one by one through DropEntities.
constexpr std::uint32_t kBuildingBlocksSource = 0xC0000027u;
constexpr std::uint32_t kResourceDatabaseSource = 0xC0000101u;

std::string Lower(std::string text) {
    // The cast to unsigned char comes first because std::tolower is undefined for negative values,
    // which a plain char gives for bytes above 127 where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file name without folder and extension.
std::string TitleOf(const std::string& path) {
    // The folder is cut off before the dot is searched, so a dot in a folder name cannot shorten
    // the result. Only the last dot counts: "art/wood.old.png" gives "wood.old", and a name
    // without a dot comes back whole.
    const std::size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Gives the extension in lower case with its dot, so callers compare with ".mid" or ".avi". For
// "v1.2/readme" the last dot lies before the last separator and belongs to the folder, so the
// result is empty; "snd/Hit.WAV" gives ".wav".
std::string ExtensionOf(const std::string& path) {
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
    return Lower(path.substr(dot));
}

// Decides between LoadMovie and LoadImageA in the texture, sprite and 3D sprite drops. It goes by
// the extension alone; the file is not opened.
bool IsMovie(const std::string& path) {
    const std::string ext = ExtensionOf(path);
    return ext == ".avi" || ext == ".mpg" || ext == ".mov";
}

// A new behavior made from a building block's declaration; null when the
// declaration's GUID is not a valid one.
QzBehavior* BehaviorFromBlock(CUIKEntity* entity) {
    QzObject* o = entity ? entity->GetQzObject() : nullptr;
    if (!o || o->GetClassID() != QZCID_OBJECTDECLARATION) return nullptr;
    auto* declaration = static_cast<QzObjectDeclaration*>(o);
    const QzGUID guid = declaration->GetGuid();
    // A zero in either half of the GUID counts as no GUID, and this is tested before the behavior
    // is created, so there is nothing to undo.
    if (!guid.d1 || !guid.d2) return nullptr;
    QzBehavior* behavior = CreateQzBehavior(nullptr);
    if (!behavior) return nullptr;
    behavior->InitFromGuid(guid);
    behavior->SetName(declaration->GetName());
    // The new behavior belongs to no script yet. The caller has to add it to one or destroy it,
    // which both drop functions do on their early exits.
    return behavior;
}

}  // namespace

// Packs the objects of the selected items into an entity set and starts a drag with this view as
// its source. The result is 0 on every path, whether or not a drag began.
int LevelView::BeginDrag(UINT) {
    if (!items_.tree || items_.tree->GetSelection().empty()) return 0;
    CImageList* image = items_.tree->GetSelectedCount() == 1
                            ? items_.tree->CreateDragImage(items_.tree->GetFirstSelectedItem())
                            : CreateDragImageFromIcon(538);
    auto* set = new CUIKEntitySet;
    // Folders have no object and are left out, and so is the level's own item. A selection of only
    // such items leaves the set empty, and no drag starts.
    for (CUIKTreeItem* item : items_.tree->GetSelection())
        if (QzObject* o = ItemObject(item); o && item != items_.levelItem) set->AddObject(o);
    if (set->IsEmpty()) {
        // The image is deleted here and in the last branch because no drag took it. After
        // main->BeginDrag it is left alone.
        delete image;
    } else if (CUIKMainWindow* main = GetHost()->GetMainWindow()) {
        // CreateDragImage can yield null for a single item; the general icon then stands in.
        if (!image) image = CreateDragImageFromIcon(538);
        main->BeginDrag(set, image, -10, 0, this, 0);
    } else {
        delete image;
    }
    // Gives up this function's own hold on the set, on all three paths above.
    set->Release();
    return 0;
}

int LevelView::EndDrag(UINT) {
    // The high bit of GetKeyState tells that the key is down. It is read before the drag is
    // closed, so it reflects the moment of the drop, and it later chooses copy over move.
    const int shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    if (!main) return 0;
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    // With no drag under way, the main window is still told to end, but nothing is asked back and
    // nothing is dropped.
    if (!main->IsDragging()) {
        main->EndDrag(nullptr, nullptr, nullptr);
        return 0;
    }
    // Fills in the set and its source. From here on the set has to be released, which
    // DropSetOnItem does even when the cursor is over no item.
    main->EndDrag(&set, &source, nullptr);
    int column = 0;
    CUIKTreeItem* item =
        items_.tree && items_.tree->GetSafeHwnd() ? ManagerItemUnderCursor(items_.tree, &column) : nullptr;
    DropSetOnItem(set, source, item, shift);
    return 0;
}

// Takes over the caller's hold on the set and releases it at the end, whether or not something was
// dropped. The source's class id chooses the handling; shift matters only for drags that began in
// a level view.
void LevelView::DropSetOnItem(CUIKEntitySet* set, CUIKObject* source, CUIKTreeItem* item, int shift) {
    WaitCursor wait;
    SetLevelModified(1);
    if (item && source && set) {
        const std::uint32_t kind = source->GetClassID();
        if (kind == kBuildingBlocksSource || kind == kResourceDatabaseSource) {
            // The set keeps its own position, so it is rewound first. IsAtEnd is asked after each
            // step and before the entity is used, which also covers an empty set.
            set->Rewind();
            for (CUIKEntity* e = set->GetCurrent(); !set->IsAtEnd(); e = set->Next()) DropEntities(e, set, item);
        } else if (kind == kLevelViewClassId) {
            // For a drag from a level view the set's content is not read: the copy or move works
            // on the tree's selection. The move gets 0 for its redraw because the whole view is
            // redrawn below.
            if (shift)
                CopySelectionTo(item);
            else
                MoveSelectionTo(item, 0);
        }
    }
    if (set) set->Release();
    Redraw();
    Invalidate3DViews();
}

void LevelView::DropDesktopFiles(HDROP drop) {
    const std::vector<std::string> files = DroppedFileNames(drop, nullptr);
    // The names are copied out before this call, since DragFinish frees the memory behind the drop
    // handle.
    DragFinish(drop);
    int column = 0;
    DropFilesOnItem(files,
                    items_.tree && items_.tree->GetSafeHwnd() ? ManagerItemUnderCursor(items_.tree, &column) : nullptr);
}

void LevelView::DropFilesOnItem(const std::vector<std::string>& files, CUIKTreeItem* item) {
    if (!item) {
        // Outside every item nothing says where the files would go.
        for (const std::string& f : files) ReportDroppedFileUnused(f);
        return;
    }
    // A picture or a movie makes what the folder it is dropped on holds.
    const std::string folder = ItemObject(item) ? "" : static_cast<const char*>(item->text);
    // The folder is recognised by its shown text, so these strings must match the tree's labels
    // exactly. A picture dropped on "2D Sprite" gets the sprite class and ends in DropSpriteFile;
    // on a folder with another label, such as a sound folder, it becomes a texture.
    const int imageClass = folder == "2D Sprite"   ? QZCID_SPRITE
                           : folder == "3D Sprite" ? QZCID_SPRITE3D
                                                   : QZCID_TEXTURE;
    CUIKEntitySet* set = DroppedFilesEntitySet(files, imageClass);
    // Leaves before the level is marked as modified, since no entities were made from the files.
    if (!set) return;
    WaitCursor wait;
    SetLevelModified(1);
    set->Rewind();
    for (CUIKEntity* e = set->GetCurrent(); !set->IsAtEnd(); e = set->Next()) DropEntities(e, set, item);
    set->Release();
    Redraw();
    Invalidate3DViews();
}

void LevelView::DropEntities(CUIKEntity* entity, CUIKEntitySet* set, CUIKTreeItem* item) {
    if (!entity) return;
    SetLevelModified(1);
    // The class the entity stands for picks the handler. Classes not listed are ignored without a
    // message.
    switch (entity->GetQzClassID()) {
    case QZCID_BEHAVIOR:
    case QZCID_OBJECTDECLARATION:
        DropBehaviorEntity(entity, set, item);
        break;
    case QZCID_ANIMATION:
        DropAnimationFile(entity, item);
        break;
    case QZCID_CHARACTER:
        // DropComposedFile joins these flags with 11 for the load: 5 | 11 is 15 for a character,
        // while 0 | 11 stays 11 for a 3D entity. The two loads thus differ in the bit of value 4
        // alone.
        DropComposedFile(entity, item, 5);
        break;
    case QZCID_SPRITE3D:
        DropSprite3DFile(entity, item);
        break;
    case QZCID_3DENTITY:
        DropComposedFile(entity, item, 0);
        break;
    case QZCID_SOUND:
        DropSoundFile(entity, item);
        break;
    case QZCID_SPRITE:
        DropSpriteFile(entity, item);
        break;
    case QZCID_TEXTURE:
        DropTextureFile(entity, item);
        break;
    default:
        break;
    }
}

// Finds the object that the target item stands for and sends the selection there, by the kind of
// that object. An item without an object is replaced by its container, and a behavior by its
// parent item.
void LevelView::MoveSelectionTo(CUIKTreeItem* item, int redraw) {
    if (!item) return;
    QzObject* object = ItemObject(item);
    if (!object) {
        // Workset items and their folder have no object to send to, so they are handled before the
        // container is looked up. This exit, unlike the end of the function, does not look at the
        // redraw argument.
        if (IsWorksetItem(item) || item == items_.worksetFolder) {
            SendToWorkset(item);
            return;
        }
        item = ContainerOf(item);
        object = ItemObject(item);
        if (!item) return;
    }
    if (IsA(object, QZCID_BEHAVIOR)) {
        // Climbs one level per call until an item that is no behavior is reached, so a drop on a
        // script counts as a drop on what holds it. The null test at the top ends the climb if the
        // parents run out.
        MoveSelectionTo(item->parent, redraw);
        return;
    }
    if (IsA(object, QZCID_SCENE))
        SendToScene(static_cast<QzScene*>(object));
    else if (IsA(object, QZCID_LEVEL))
        SendToLevel();
    else if (IsA(object, QZCID_PLACE))
        SendToPlace(static_cast<QzPlace*>(object));
    else if (IsA(object, QZCID_GROUP))
        SendToGroup(static_cast<QzGroup*>(object));
    else
        DropOnContainer(item);
    if (redraw) Redraw();
}

// ------------------------------------------------------------------ where new objects go

void LevelView::AddLoadedObject(QzObject* object, CUIKTreeItem* item) {
    QzLevel* level = QzGetCurrentLevel();
    if (!object || !level) return;
    // The object joins the level first, then the scene whose branch it was dropped in, and the
    // notification goes out last, so that listeners find it already filed.
    level->AddObject(object);
    QzObject* section = ItemObject(SectionOf(item));
    // The level's own branch also has an object as its section; it is excluded here, so only a
    // drop in a scene's branch adds to a scene.
    if (section && section != level && IsA(section, QZCID_SCENE))
        static_cast<QzScene*>(section)->AddObjectToScene(object, 1);
    SendUINotification(UINotify::ObjectCreated, GetEditor(), IdWord(object->GetID()));
}

// Files each loaded object by the container of the item it was dropped on: a scene, a place, a
// group, or otherwise the level itself. Objects are added to the current level in all four cases;
// what differs is the extra membership and the tree items made here. The array stays the caller's.
void LevelView::AddLoadedObjectsAtItem(QzObjectArray* array, CUIKTreeItem* item) {
    CUIKTreeItem* container = ContainerOf(item);
    QzObject* target = ItemObject(container);
    QzLevel* level = QzGetCurrentLevel();
    if (!target || !array || !level) return;
    // The scene whose branch the container sits in. It is compared with the level's own scene
    // below, so that an explicit scene membership is added only for other scenes.
    QzScene* scene = GetItemScene(container);
    QzScene* levelScene = level->GetLevelScene();
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* o = array->PositionFind(i);
        if (!o) continue;
        if (IsA(target, QZCID_SCENE)) {
            auto* s = static_cast<QzScene*>(target);
            // Places and scenes are tested before the wider class below, because they also need
            // their own tree items. A loaded scene gets an item but is not put into the target
            // scene.
            if (IsA(o, QZCID_PLACE)) {
                AddPlaceItem(static_cast<QzPlace*>(o), 0, 1, 0);
                s->AddObjectToScene(o, 1);
            } else if (IsA(o, QZCID_SCENE)) {
                AddSceneItem(static_cast<QzScene*>(o), 0, 1, 0);
            } else if (IsA(o, QZCID_BEOBJECT)) {
                s->AddObjectToScene(o, 1);
            }
            level->AddObject(o);
        } else if (IsA(target, QZCID_PLACE)) {
            auto* place = static_cast<QzPlace*>(target);
            if (IsA(o, QZCID_3DENTITY)) {
                place->AddEntity(static_cast<Qz3dEntity*>(o));
                AddEntityToPlaceItems(static_cast<Qz3dEntity*>(o), place, 0, 1);
            } else if (IsA(o, QZCID_PLACE)) {
                AddPlaceItem(static_cast<QzPlace*>(o), 0, 1, 0);
            } else if (IsA(o, QZCID_SCENE)) {
                AddSceneItem(static_cast<QzScene*>(o), 0, 1, 0);
            }
            level->AddObject(o);
            // What is dropped on a place inside a scene's branch has to belong to that scene too.
            // With the place in the level's branch this step is skipped.
            if (scene && scene != levelScene) scene->AddObjectToScene(o, 1);
        } else if (IsA(target, QZCID_GROUP)) {
            auto* group = static_cast<QzGroup*>(target);
            if (IsA(o, QZCID_PLACE)) {
                AddPlaceItem(static_cast<QzPlace*>(o), 0, 1, 0);
                group->AddObject(static_cast<QzBeObject*>(o));
                AddGroupMemberItems(o, group, 0);
            } else if (IsA(o, QZCID_SCENE)) {
                // A scene does not become a member of the group; it gets its tree item and joins
                // the level.
                AddSceneItem(static_cast<QzScene*>(o), 0, 1, 0);
            } else if (IsA(o, QZCID_BEOBJECT)) {
                group->AddObject(static_cast<QzBeObject*>(o));
                AddGroupMemberItems(o, group, 0);
                if (scene && scene != levelScene) scene->AddObjectToScene(o, 1);
            }
            level->AddObject(o);
        } else {
            // A loaded level is skipped, so that it is not added to the current one.
            if (IsA(o, QZCID_LEVEL)) continue;
            level->AddObject(o);
            if (IsA(o, QZCID_SCENE)) {
                // Scenes and places are also entered in the level's own lists of them, besides the
                // general AddObject above.
                level->AddScene(static_cast<QzScene*>(o));
                AddSceneItem(static_cast<QzScene*>(o), 1, 1, 0);
            } else if (IsA(o, QZCID_PLACE)) {
                level->AddPlace(static_cast<QzPlace*>(o));
                AddPlaceItem(static_cast<QzPlace*>(o), 1, 1, 0);
            }
        }
    }
    Redraw();
}

// ------------------------------------------------------------------ behaviors

int LevelView::DropBehaviorEntity(CUIKEntity* entity, CUIKEntitySet* set, CUIKTreeItem* item) {
    if (!items_.tree || !item) return 0;
    // Dropping on an unselected item serves that item alone; dropping on a selected one serves the
    // whole selection. With three objects selected, a drop on one of them reaches all three with
    // single at 0, while a drop on a fourth reaches only the fourth, with single at 1.
    if (!items_.tree->IsItemSelected(item)) {
        QzObject* o = ItemObject(item);
        if (!o) {
            PrintStatus("Error, can't assign behavior: drop target is not an entity", 1);
            return 0;
        }
        if (IsA(o, QZCID_BEHAVIOR)) return DropBehaviorOnBehavior(entity, set, item, 1);
        if (IsA(o, QZCID_BEOBJECT)) return DropBehaviorOnObject(entity, set, item, 1);
        return 1;
    }
    // The selection changes under the drops: serve a copy of it.
    const std::vector<CUIKTreeItem*> selection = items_.tree->GetSelection();
    const int single = selection.size() == 1 ? 1 : 0;
    for (CUIKTreeItem* target : selection) {
        QzObject* o = ItemObject(target);
        if (!o) {
            // A folder in the selection is reported and passed over; the remaining targets are
            // still served.
            PrintStatus("Cannot drop behavior on folders", 1);
            continue;
        }
        if (IsA(o, QZCID_BEHAVIOR))
            DropBehaviorOnBehavior(entity, set, target, single);
        else if (IsA(o, QZCID_BEOBJECT))
            DropBehaviorOnObject(entity, set, target, single);
    }
    return 1;
}

// An entity with a path in its info text is a script file and goes to LoadScriptFile. Without a
// path it is a building block: a behavior is made from it and put into the object's first script,
// which is created when there is none.
int LevelView::DropBehaviorOnObject(CUIKEntity* entity, CUIKEntitySet*, CUIKTreeItem* item, int single) {
    const std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    if (!path.empty()) {
        LoadScriptFile(path.c_str(), item);
        return 1;
    }
    QzObject* o = ItemObject(item);
    if (!IsA(o, QZCID_BEOBJECT)) return 0;
    // Made before a script is looked for, so that a block that yields no behavior does not leave a
    // new, empty script on the object.
    QzBehavior* behavior = BehaviorFromBlock(entity);
    if (!behavior) return 0;
    auto* owner = static_cast<QzBeObject*>(o);
    QzBehavior* script = nullptr;
    if (LevelViewServices* services = GetLevelViewServices())
        script = services->GetFirstShownScript(owner);
    else
        script = owner->GetScriptCount() > 0 ? owner->GetScript(0) : nullptr;
    if (!script) script = CreateScript(item);
    if (!script) {
        // No script took the behavior, so it has to be destroyed here or it would stay behind
        // without an owner.
        QzDestroyObject(behavior);
        return 0;
    }
    return AddBehaviorToScript(behavior, script, single);
}

// Adds a building block, or the behaviors of a file, at a behavior's item. File content goes
// inside the target when it holds plain behaviors, but beside it, on the object that owns the
// target's item, when it holds a script.
int LevelView::DropBehaviorOnBehavior(CUIKEntity* entity, CUIKEntitySet*, CUIKTreeItem* item, int single) {
    QzObject* o = ItemObject(item);
    if (!IsA(o, QZCID_BEHAVIOR)) return 0;
    auto* target = static_cast<QzBehavior*>(o);
    LevelViewServices* services = GetLevelViewServices();
    // The host's services decide when they are there, otherwise the view's own test. It comes
    // before any loading, so a refused drop creates nothing.
    if (services ? services->IsScriptGraphHidden(target) : IsScriptGraphHidden(target)) {
        PrintStatus("Cannot drop anything on script with hidden graph", 1);
        return 0;
    }
    const std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    if (path.empty()) {
        QzBehavior* behavior = BehaviorFromBlock(entity);
        if (!behavior) return 0;
        // A target without an owner takes no block; the behavior just made is destroyed, since
        // nothing else holds it.
        if (!target->GetOwner()) {
            QzDestroyObject(behavior);
            return 0;
        }
        AddBehaviorToScript(behavior, target, single);
        return 1;
    }
    QzObjectArray* loaded = CreateQzObjectArray();
    const QZERROR result = LoadFileChecked(path.c_str(), nullptr, loaded, 0xFFFFFFFFu);
    if (result != QZ_OK) {
        CString text;
        text.Format("Cannot load file, Error : %d", static_cast<int>(result));
        PrintStatus(text, 1);
        DeleteQzObjectArray(loaded);
        return 0;
    }
    QzObjectArray* collected = CreateQzObjectArray();
    bool scripts = false;
    for (int i = 0; i < loaded->GetCount(); ++i) {
        QzObject* l = loaded->PositionFind(i);
        // Only top-level behaviors are collected. Nested ones come along inside their parents and
        // would otherwise be added a second time.
        if (!IsA(l, QZCID_BEHAVIOR) || !(static_cast<QzBehavior*>(l)->GetFlags() & QZBEHAVIOR_TOPLEVEL)) continue;
        collected->InsertRear(l);
        // One script among the collected behaviors is enough to send the whole collection down the
        // script path below.
        scripts = scripts || IsScript(static_cast<QzBehavior*>(l));
    }
    if (!scripts) {
        int added = 0;
        // Taken before the loop as the measure for the messages below: with 3 collected and 2
        // added the user gets the warning, with 0 added the error, and with all 3 no message.
        const int count = collected->GetCount();
        for (int i = 0; i < count; ++i) {
            auto* b = static_cast<QzBehavior*>(collected->PositionFind(i));
            if (!b) continue;
            const QZERROR r = target->AddSubBehavior(b);
            if (r == QZ_OK) {
                ++added;
            } else {
                // Reported before it is deleted, because the report is given the behavior itself.
                ReportAddBehaviorError(r, target->GetOwner(), target, b);
                DeleteEngineObject(b, nullptr, 0, 1);
            }
        }
        // Refused behaviors were deleted in the loop but their entries were not taken out, so the
        // array is checked before it is handed to the listeners.
        collected->Check();
        SendUINotification(UINotify::LoadedObjects, GetEditor(), collected);
        if (added == 0)
            PrintStatus("Error : No Compatible Behaviors Found !", 1);
        else if (added < count)
            PrintStatus("Warning : Some Incompatible Behaviors Found !", 1);
    } else {
        // Scripts belong to an object, not to another script, so the owner is taken from the item
        // above the target's.
        QzObject* parent = ItemObject(item->parent);
        if (IsA(parent, QZCID_BEOBJECT)) {
            auto* owner = static_cast<QzBeObject*>(parent);
            for (int i = 0; i < collected->GetCount(); ++i) {
                auto* script = static_cast<QzBehavior*>(collected->PositionFind(i));
                if (!script) continue;
                const QZERROR r = owner->AddScript(script);
                if (r != QZ_OK) {
                    // Again the report comes first, since it uses the script that the next line
                    // destroys. Tree items are made only for scripts the owner accepted.
                    ReportAddBehaviorError(r, owner, script, nullptr);
                    QzDestroyObject(script);
                } else {
                    AddScriptItems(owner, script);
                }
            }
            collected->Check();
            SendUINotification(UINotify::LoadedObjects, GetEditor(), collected);
        }
    }
    DeleteQzObjectArray(collected);
    DeleteQzObjectArray(loaded);
    return 1;
}

// ------------------------------------------------------------------ resource files

int LevelView::DropComposedFile(CUIKEntity* entity, CUIKTreeItem* item, std::uint32_t flags) {
    const std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    PrintStatus(("Loading File : " + path).c_str(), 0);
    QzObjectArray* array = CreateQzObjectArray();
    // An empty path is caught first and the loader is not called; it ends in the same message as a
    // failed load.
    if (path.empty() || LoadFileChecked(path.c_str(), nullptr, array, flags | 11) != QZ_OK) {
        DeleteQzObjectArray(array);
        PrintStatus("Error Loading File.", 1);
        return 0;
    }
    // The objects are filed before the views are drawn and the listeners told. The array is
    // deleted last, because the notification carries it.
    AddLoadedObjectsAtItem(array, item);
    Render3DViews();
    SendUINotification(UINotify::LoadedObjects, GetEditor(), array);
    PrintStatus("File Loaded.", 0);
    DeleteQzObjectArray(array);
    return 1;
}

int LevelView::DropTextureFile(CUIKEntity* entity, CUIKTreeItem* item) {
    // Not const, because the loading calls take a writable pointer from data(); the same holds for
    // the name.
    std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    PrintStatus(("Loading Texture File : " + path).c_str(), 0);
    std::string name = TitleOf(path);
    QzTexture* texture = CreateQzTexture(name.data());
    if (!texture) return 0;
    // A nonzero result means success for both calls.
    const int ok = IsMovie(path) ? texture->LoadMovie(path.data(), 0, 0, 16) : texture->LoadImageA(path.data(), 0);
    if (!ok) {
        PrintStatus("Cannot Load Texture!", 1);
        // The texture has not been added to the level yet, so on failure this function has to get
        // rid of it.
        QzDestroyObject(texture);
        return 0;
    }
    AddLoadedObject(texture, item);
    return 1;
}

int LevelView::DropSpriteFile(CUIKEntity* entity, CUIKTreeItem* item) {
    // Follows the same steps as DropTextureFile: create under the file's title, load as movie or
    // picture, and add to the level only on success.
    std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    QzSprite* sprite = CreateQzSprite(TitleOf(path).c_str());
    if (!sprite) return 0;
    const int ok = IsMovie(path) ? sprite->LoadMovie(path.data(), 0, 0, 16) : sprite->LoadImageA(path.data(), 0);
    if (!ok) {
        PrintStatus("Cannot load Sprite!", 1);
        QzDeleteObject(sprite);
        return 0;
    }
    AddLoadedObject(sprite, item);
    return 1;
}

// Builds three objects from one picture or movie: a texture, a material that shows it, and a 3D
// sprite that wears the material. Texture and material carry the file's title, as does the sprite.
int LevelView::DropSprite3DFile(CUIKEntity* entity, CUIKTreeItem* item) {
    std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    std::string name = TitleOf(path);
    QzTexture* texture = CreateQzTexture(name.data());
    if (!texture) return 0;
    // The picture is loaded before sprite and material are created, so that an unreadable file
    // leaves just the texture to destroy.
    const int ok = IsMovie(path) ? texture->LoadMovie(path.data(), 0, 0, 16) : texture->LoadImageA(path.data(), 0);
    if (!ok) {
        PrintStatus("Cannot load Sprite 3D!", 1);
        QzDestroyObject(texture);
        return 0;
    }
    QzSprite3D* sprite = CreateQzSprite3D(name.c_str());
    QzMaterial* material = CreateQzMaterial(name.data());
    if (!sprite || !material) return 0;
    // Black specular, so the material shows no highlights over the picture.
    material->SetSpecular(0.0f, 0.0f, 0.0f);
    // Colours are in [0, 1]: white and opaque.
    material->SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
    sprite->SetMaterial(material);
    material->SetTexture(texture);
    // Each object is added and announced by itself. Material and texture go first, so they are in
    // the level by the time the sprite that uses them is announced.
    AddLoadedObject(material, item);
    AddLoadedObject(texture, item);
    AddLoadedObject(sprite, item);
    return 1;
}

int LevelView::DropSoundFile(CUIKEntity* entity, CUIKTreeItem* item) {
    const std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    PrintStatus(("Loading Sound File : " + path).c_str(), 0);
    const std::string name = TitleOf(path);
    // Only a file of a format the sound manager reads makes a wave sound,
    // also when no sound device answers (the sound then loads nothing).
    bool readable = false;
    if (QzSoundManager* sounds = QzGetSoundManager()) {
        const std::string extension = ExtensionOf(path);
        // The manager's formats are compared without a dot, so ".wav" is cut to "wav". The test
        // for an empty extension must stay in front: substr(1) on an empty string throws.
        for (int i = 0; i < sounds->GetSupportedFileFormatCount() && !readable; ++i)
            readable = !extension.empty() && Lower(sounds->GetSupportedFileFormat(i)) == extension.substr(1);
    }
    QzWaveSound* wave = readable ? CreateQzWaveSound(name.c_str()) : nullptr;
    if (wave && wave->Create(true, path.c_str()) == QZ_OK) {
        wave->SetMinMaxDistance(10.0f, 100.0f, 0);
        AddLoadedObject(wave, item);
        return 1;
    }
    // Reached with a wave only when Create failed. It is destroyed before the MIDI attempt, which
    // a ".mid" file still gets in that case.
    if (wave) QzDestroyObject(wave);
    if (ExtensionOf(path) == ".mid") {
        QzMidiSound* midi = CreateQzMidiSound(name.c_str());
        if (!midi) return 0;
        midi->SetSoundFileName(path.c_str());
        AddLoadedObject(midi, item);
        return 1;
    }
    PrintStatus("Cannot load Sound!", 1);
    return 0;
}

// What the animation is dropped on decides how it is loaded: a character takes it through the
// engine's own call, another 3D entity gets the object animations attached one by one, and
// elsewhere the animations are loaded and announced without being attached.
int LevelView::DropAnimationFile(CUIKEntity* entity, CUIKTreeItem* item) {
    const std::string path = entity ? static_cast<const char*>(entity->GetInfoText()) : "";
    QzObject* target = ItemObject(item);
    QzObjectArray* array = CreateQzObjectArray();
    // Announces the array's objects of one class. It captures the array by reference and so sees
    // what the load puts in later.
    auto announce = [&](QZ_CLASSID cid) {
        for (int i = 0; i < array->GetCount(); ++i) {
            QzObject* o = array->PositionFind(i);
            if (IsA(o, cid)) SendUINotification(UINotify::ObjectCreated, nullptr, IdWord(o->GetID()));
        }
    };
    // Tested before the 3D entity, so that a character is not handled by the general branch below.
    if (IsA(target, QZCID_CHARACTER)) {
        if (QzLoadAnimationOnCharacter(path.c_str(), nullptr, array, static_cast<QzCharacter*>(target)) != QZ_OK)
            PrintStatus("Cannot load Animation !", 1);
        else
            announce(QZCID_ANIMATION);
    } else if (IsA(target, QZCID_3DENTITY)) {
        auto* e = static_cast<Qz3dEntity*>(target);
        if (LoadFileChecked(path.c_str(), nullptr, array, 1) != QZ_OK) {
            PrintStatus("Cannot load Animation !", 1);
        } else {
            for (int i = 0; i < array->GetCount(); ++i) {
                QzObject* o = array->PositionFind(i);
                if (!IsA(o, QZCID_OBJECTANIMATION)) continue;
                auto* animation = static_cast<QzObjectAnimation*>(o);
                // The link is made from both sides: the entity lists the animation, and the
                // animation is told which entity it moves.
                e->AddAnimation(animation);
                animation->Set3dEntity(e);
                // A null or empty name is replaced by one made from the entity's: for an entity
                // "Door" the animation becomes "Door Animation". This happens before the
                // notification, so listeners see the final name.
                if (!animation->GetName() || !animation->GetName()[0])
                    animation->SetName((std::string(NameOf(e)) + " Animation").c_str());
                SendUINotification(UINotify::ObjectCreated, nullptr, IdWord(animation->GetID()));
            }
        }
    } else {
        if (LoadFileChecked(path.c_str(), nullptr, array, 1) != QZ_OK) {
            PrintStatus("Cannot load Animation !", 1);
        } else {
            for (int i = 0; i < array->GetCount(); ++i) {
                QzObject* o = array->PositionFind(i);
                // Both classes are accepted, since with no target nothing narrows down which kind
                // the file holds.
                if (IsA(o, QZCID_ANIMATION) || IsA(o, QZCID_OBJECTANIMATION))
                    SendUINotification(UINotify::ObjectCreated, nullptr, IdWord(o->GetID()));
            }
        }
    }
    DeleteQzObjectArray(array);
    return 1;
}
