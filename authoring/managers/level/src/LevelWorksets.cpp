// Worksets: the author's own folders of references in the level's and the
// scenes' branches, their scripts shown or hidden at once, and their saved
// form inside the level editor's interface data.
//
// Saved form (one chunk of class 1 per level view): 1001 when the level's
// "Workset" folder has entries, followed by its entries as 1003 (a workset
// sub-chunk) or 1004 (an object id); then 1008 when some scene's folder has
// entries, followed by one 1002 per such scene (a sub-chunk: 1006 the
// scene's id, then its entries as 1003 / 1004). A workset sub-chunk holds
// 1005 the name, 1007 the number of entries, then the entries.
#include <cstdint>
#include <string>

#include "LevelObjects.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "managers/level/LevelItems.h"
#include "uikit/UIKEditor.h"
#include "managers/level/LevelWorksets.h"

namespace {

// Keeps worksets as tree items whose child items refer to objects, and turns those branches into a
// state chunk and back. Saving walks the tree recursively and gives every nested workset a
// sub-chunk of its own. Loading goes back through the same calls that build worksets
// interactively, NewWorkset and AddToWorkset, so restored entries meet the same membership and
// duplicate checks as new ones. The tree held by items_ is the shared state, and the public
// operations do nothing useful without it.
constexpr std::uint32_t kLevelWorksets = 1001;
// Saved chunks carry these numbers and the readers below match on them, so changing a value leaves
// existing data unread.
constexpr std::uint32_t kSceneWorksets = 1002;
constexpr std::uint32_t kWorkset = 1003;
constexpr std::uint32_t kEntry = 1004;
constexpr std::uint32_t kName = 1005;
constexpr std::uint32_t kScene = 1006;
constexpr std::uint32_t kCount = 1007;
constexpr std::uint32_t kScenesFollow = 1008;
constexpr int kWorksetIcon = 57;

// Whether another identifier and its link word are left to read.
bool MoreIdentifiers(QzStateChunk* chunk) { return chunk->GetRemainingWords() >= 2; }

// The entries of a folder or workset, in tree order.
void WriteEntries(LevelWorksets* worksets, QzStateChunk* chunk, CUIKTreeItem* folder) {
    // Children that are neither worksets nor hold an object are skipped. WriteWorksetChunk counts
    // with the same test, so the two must change together. Script rows below an object entry are
    // not written, because AddToWorkset rebuilds them on load.
    for (int i = 0; i < folder->childCount; ++i) {
        CUIKTreeItem* child = folder->children[i];
        if (LevelItems::IsWorksetItem(child)) {
            QzStateChunk* sub = worksets->WriteWorksetChunk(child);
            chunk->WriteIdentifier(kWorkset);
            chunk->WriteSubChunk(sub);
            // The sub-chunk came from WriteWorksetChunk and belongs to this loop once returned.
            DeleteQzStateChunk(sub);
        } else if (child->object) {
            chunk->WriteIdentifier(kEntry);
            chunk->WriteObjectID(child->object);
        }
    }
}

}  // namespace

// Without a parent, the place is derived from the first selected item: a workset nests the new
// one, an item of the level's branch gives the level's folder, an item of a scene gives that
// scene's folder. With an empty selection the level's folder is used. Returns null when no parent
// can be found.
CUIKTreeItem* LevelWorksets::NewWorkset(CUIKTreeItem* parent, const char* name, int select) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree) return nullptr;
    if (!parent) {
        if (!tree->GetSelection().empty()) {
            CUIKTreeItem* first = tree->GetFirstSelectedItem();
            if (LevelItems::IsWorksetItem(first)) {
                parent = first;
            } else if (LevelItems::SectionOf(first) == items_.levelItem) {
                parent = items_.worksetFolder;
            } else if (QzScene* scene = LevelItems::GetItemScene(first)) {
                if (SceneNode* node = items_.FindSceneNode(scene)) parent = node->worksetFolder;
            }
        } else {
            parent = items_.worksetFolder;
        }
    }
    if (!parent) return nullptr;
    CUIKTreeItem* item = tree->InsertItem(name ? name : "New Workset", kWorksetIcon, parent);
    item->flags |= kItemEditable | UIK_TREE_UNSORTED;
    items_.SetFolderCells(item);
    LevelItems::SetSection(item, LevelItems::SectionOf(parent));
    // A workset is its own container, while AddToWorkset gives its entries the workset as theirs.
    LevelItems::SetContainer(item, item);
    item->data = reinterpret_cast<std::uintptr_t>(new WorksetFolderNode);
    // Loading passes 0 here, so restoring worksets neither changes the selection nor starts a
    // rename.
    if (select) {
        items_.SelectAlone(item);
        items_.Redraw();
        items_.RenameSelected();
    }
    return item;
}

void LevelWorksets::CreateWorkset() {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree || tree->GetSelection().empty()) return;
    NewWorkset(tree->GetFirstSelectedItem(), nullptr, 1);
}

// Adds one reference and returns 1, or returns 0 when it is refused. The target may be a workset
// or a branch's top folder, since only its section is used to find the scene the object must
// belong to.
int LevelWorksets::AddToWorkset(QzObject* object, CUIKTreeItem* workset) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree || !object || !workset) return 0;
    // The scene of a workset: the level scene in the level's branch.
    QzScene* scene = nullptr;
    if (LevelItems::SectionOf(workset) == items_.levelItem) {
        if (QzLevel* level = QzGetCurrentLevel()) scene = level->GetLevelScene();
    } else if (QzObject* s = LevelItems::ItemObject(LevelItems::SectionOf(workset)); IsA(s, QZCID_SCENE)) {
        scene = static_cast<QzScene*>(s);
    }
    // A null scene also ends here, for example when there is no current level or the section's
    // object is not a scene.
    if (!scene || !object->IsInScene(scene, nullptr)) {
        PrintStatus((std::string("Cannot add <") + NameOf(object) +
                     "> to the Scene Workset \nif the object is not referenced in the scene")
                        .c_str(),
                    1);
        return 0;
    }
    // The lookup goes by object id starting from this workset, so a repeated add leaves the
    // existing entry alone.
    if (tree->FindObjectItem(object->GetID(), workset)) {
        PrintStatus((std::string("<") + NameOf(object) + "> already present in Workset").c_str(), 1);
        return 0;
    }
    CUIKTreeItem* entry = items_.NewObjectItem(object, workset);
    if (!entry) return 0;
    LevelItems::SetContainer(entry, workset);
    entry->flags &= ~kItemDraggable;
    if (IsA(object, QZCID_BEOBJECT)) {
        // The object's own scripts appear as rows below the entry, which is where CollectScripts
        // later finds them.
        items_.AddOwnScriptItems(object, entry);
        for (int i = 0; i < entry->childCount; ++i) entry->children[i]->flags &= ~kItemDraggable;
    } else if (IsA(object, QZCID_BEHAVIOR)) {
        items_.SetScriptOwnerCell(entry);
    }
    return 1;
}

int LevelWorksets::SendToWorkset(CUIKTreeItem* workset) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree) return 1;
    bool any = false;
    // Iterates over a copy of the selection, so the loop does not depend on the tree's own list
    // while entries are being inserted.
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(tree->GetSelection()))
        if (QzObject* o = LevelItems::ItemObject(item)) {
            // Set before the add is tried, so the workset is expanded even if every object was
            // refused.
            any = true;
            AddToWorkset(o, workset);
        }
    if (any) tree->Expand(workset, 1 | 2);
    return 1;
}

// Gathers scripts from the children of the item, not from the item itself, descending through
// worksets and behavioral objects. The id check keeps a script single: one listed directly and
// again under its owner's entry is inserted once.
void LevelWorksets::CollectScripts(CUIKTreeItem* item, QzObjectArray* array) {
    if (!item || !array) return;
    for (int i = 0; i < item->childCount; ++i) {
        CUIKTreeItem* child = item->children[i];
        QzObject* o = LevelItems::ItemObject(child);
        if (LevelItems::IsWorksetItem(child) || IsA(o, QZCID_BEOBJECT)) {
            CollectScripts(child, array);
        } else if (IsA(o, QZCID_BEHAVIOR) && !array->IDFind(o->GetID())) {
            array->InsertRear(o);
        }
    }
}

void LevelWorksets::ShowWorksetScripts(int show) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree || tree->GetSelection().empty()) return;
    QzObjectArray* scripts = CreateQzObjectArray();
    CollectScripts(tree->GetFirstSelectedItem(), scripts);
    // The array is deleted as soon as this call returns, so a receiver must not keep the pointer.
    SendUINotification(show ? 62 : 63, notifier_, scripts);
    DeleteQzObjectArray(scripts);
}

// Returns a closed chunk that the caller must delete.
QzStateChunk* LevelWorksets::WriteWorksetChunk(CUIKTreeItem* workset) {
    QzStateChunk* chunk = CreateQzStateChunk(1);
    chunk->StartWrite();
    chunk->WriteIdentifier(kName);
    chunk->WriteString(workset->text);
    // Only direct entries count, and the total is needed before they are written. Two objects and
    // one nested workset holding five objects give 3, as the nested one writes its own count.
    int entries = 0;
    for (int i = 0; i < workset->childCount; ++i)
        if (LevelItems::IsWorksetItem(workset->children[i]) || workset->children[i]->object) ++entries;
    chunk->WriteIdentifier(kCount);
    chunk->WriteInt(entries);
    WriteEntries(this, chunk, workset);
    chunk->CloseChunk();
    return chunk;
}

QzStateChunk* LevelWorksets::WriteSceneWorksetsChunk(SceneNode* node) {
    QzStateChunk* chunk = CreateQzStateChunk(1);
    chunk->StartWrite();
    // The scene's id goes first because the reader must find the scene's folder before it can
    // place any entry.
    chunk->WriteIdentifier(kScene);
    chunk->WriteObjectID(node->sceneItem->object);
    WriteEntries(this, chunk, node->worksetFolder);
    chunk->CloseChunk();
    return chunk;
}

// Returns null when no folder has entries, otherwise a chunk the caller owns.
QzStateChunk* LevelWorksets::SaveWorksets() {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree) return nullptr;
    std::vector<SceneNode*> scenes;
    CUIKTreeItem* root = tree->GetRootItem();
    for (int i = 0; i < root->childCount; ++i) {
        auto* n = reinterpret_cast<LevelNode*>(root->children[i]->data);
        // The kind is checked before the cast, since other kinds of node also sit below the root.
        if (n && n->kind == LevelNode::Scene && static_cast<SceneNode*>(n)->worksetFolder->childCount > 0)
            scenes.push_back(static_cast<SceneNode*>(n));
    }
    const bool level = items_.worksetFolder && items_.worksetFolder->childCount > 0;
    if (!level && scenes.empty()) return nullptr;
    QzStateChunk* chunk = CreateQzStateChunk(1);
    chunk->StartWrite();
    if (level) {
        chunk->WriteIdentifier(kLevelWorksets);
        WriteEntries(this, chunk, items_.worksetFolder);
    }
    if (!scenes.empty()) {
        // This identifier carries no data. It ends the reader's loop over the level's entries and
        // marks where the run of scene sub-chunks begins.
        chunk->WriteIdentifier(kScenesFollow);
        for (SceneNode* node : scenes) {
            QzStateChunk* sub = WriteSceneWorksetsChunk(node);
            chunk->WriteIdentifier(kSceneWorksets);
            chunk->WriteSubChunk(sub);
            DeleteQzStateChunk(sub);
        }
    }
    chunk->CloseChunk();
    return chunk;
}

// Adds to whatever the folders already hold, as nothing is cleared first. Objects that can no
// longer be found, or that have left the scene, are dropped one by one while the rest still load.
void LevelWorksets::LoadWorksets(QzStateChunk* chunk) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree || !chunk) return;
    chunk->StartRead();
    // Drawing stays off while items are inserted; both early returns come before this, so it is
    // always turned back on below.
    tree->EnableDrawing(0);
    if (chunk->SeekIdentifier(kLevelWorksets)) {
        while (MoreIdentifiers(chunk)) {
            const std::uint32_t id = chunk->ReadIdentifier();
            if (id == kEntry) {
                // The id is read before the folder is tested, so the read position moves past the
                // entry even when it cannot be placed.
                if (QzObject* o = QzGetObject(chunk->ReadObjectID()); o && items_.worksetFolder)
                    AddToWorkset(o, items_.worksetFolder);
            } else if (id == kWorkset) {
                QzStateChunk* sub = chunk->ReadSubChunk();
                if (sub && items_.worksetFolder) ReadWorksetChunk(sub, items_.worksetFolder);
                if (sub) DeleteQzStateChunk(sub);
            } else {
                // An identifier of another kind, such as 1008, ends the level's part.
                break;
            }
        }
    }
    if (chunk->SeekIdentifier(kScenesFollow)) {
        while (MoreIdentifiers(chunk)) {
            if (chunk->ReadIdentifier() != kSceneWorksets) break;
            if (QzStateChunk* sub = chunk->ReadSubChunk()) {
                ReadSceneWorksetsChunk(sub);
                DeleteQzStateChunk(sub);
            }
        }
    }
    tree->EnableDrawing(1);
    items_.Redraw();
}

void LevelWorksets::ReadWorksetChunk(QzStateChunk* chunk, CUIKTreeItem* parent) {
    if (!chunk || !parent) return;
    chunk->StartRead();
    char* name = nullptr;
    if (chunk->SeekIdentifier(kName)) chunk->ReadString(&name);
    // A missing name leaves the pointer null, and NewWorkset then uses its default text.
    CUIKTreeItem* workset = NewWorkset(parent, name, 0);
    delete[] name;
    // Without a count the workset is kept but stays empty.
    if (!workset || !chunk->SeekIdentifier(kCount)) return;
    // The count is the writer's word: the entries stop at the sub-chunk's end
    // whatever it says.
    const int count = chunk->ReadInt();
    // Both limits apply: a count of 5 with three entries present stops after three, and a count of
    // 2 with four present reads two.
    for (int i = 0; i < count && MoreIdentifiers(chunk); ++i) {
        const std::uint32_t id = chunk->ReadIdentifier();
        if (id == kEntry) {
            if (QzObject* o = QzGetObject(chunk->ReadObjectID())) AddToWorkset(o, workset);
        } else if (id == kWorkset) {
            if (QzStateChunk* sub = chunk->ReadSubChunk()) {
                ReadWorksetChunk(sub, workset);
                DeleteQzStateChunk(sub);
            }
        } else {
            break;
        }
    }
}

void LevelWorksets::ReadSceneWorksetsChunk(QzStateChunk* chunk) {
    if (!chunk) return;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kScene)) return;
    QzObject* scene = QzGetObject(chunk->ReadObjectID());
    SceneNode* node = IsA(scene, QZCID_SCENE) ? items_.FindSceneNode(static_cast<QzScene*>(scene)) : nullptr;
    // When the scene is gone its whole sub-chunk is passed over, and the caller carries on with
    // the next scene.
    if (!node) return;
    // No count is stored at this level, so the entries run until the chunk ends or another
    // identifier appears.
    while (MoreIdentifiers(chunk)) {
        const std::uint32_t id = chunk->ReadIdentifier();
        if (id == kEntry) {
            if (QzObject* o = QzGetObject(chunk->ReadObjectID())) AddToWorkset(o, node->worksetFolder);
        } else if (id == kWorkset) {
            if (QzStateChunk* sub = chunk->ReadSubChunk()) {
                ReadWorksetChunk(sub, node->worksetFolder);
                DeleteQzStateChunk(sub);
            }
        } else {
            break;
        }
    }
}
