// Moving and copying objects between the level, places, scenes, groups and
// worksets, the order of group members, and the clipboard.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "LevelObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "managers/level/LevelEditor.h"
#include "uikit/UIKEntity.h"

namespace {

void Refuse(const std::string& text) { PrintStatus(text.c_str(), 1); }

// Null has two meanings here: the object is not a 3D entity, or it is one that belongs to no
// place. Callers that get a place back may therefore cast the object to Qz3dEntity.
QzPlace* PlaceOf(QzObject* o) {
    return IsA(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o)->GetReferencePlace() : nullptr;
}

// Moves the tree's first selected item one place among its siblings, up
// (step -1) or down (step 1): in its group as well when its container is a
// group, else only inside a workset. False when nothing moved.
bool StepSelectedItem(CUIKEntityTreeCtrl* tree, int step) {
    if (!tree || tree->GetSelection().empty()) return false;
    CUIKTreeItem* item = tree->GetFirstSelectedItem();
    CUIKTreeItem* container = LevelView::ContainerOf(item);
    CUIKTreeItem* parent = item->parent;
    if (!container || !parent || parent->childCount == 0) return false;
    CUIKTreeItem** first = parent->children;
    // When the item is not found, std::find gives the end of the array and at equals childCount,
    // which the check below turns into a refusal.
    const std::ptrdiff_t at = std::find(first, first + parent->childCount, item) - first;
    // With three children, index 1 and step 1 give 2 and the last two change places. Index 0 with
    // step -1 gives -1, and index 2 with step 1 gives 3; both are refused, so nothing wraps round.
    const std::ptrdiff_t to = at + step;
    if (at == parent->childCount || to < 0 || to >= parent->childCount) return false;
    QzObject* g = LevelView::ItemObject(container);
    // For a group the engine's member order changes together with the tree's, otherwise the tree
    // would show an order that the group does not have. A workset's order exists in the tree
    // alone, so there the swap is enough.
    if (IsA(g, QZCID_GROUP)) {
        auto* group = static_cast<QzGroup*>(g);
        auto* member = static_cast<QzBeObject*>(LevelView::ItemObject(item));
        if (step < 0)
            group->MoveObjectUp(member);
        else
            group->MoveObjectDown(member);
    } else if (!LevelView::IsWorksetItem(parent)) {
        return false;
    }
    std::swap(first[at], first[to]);
    // The swap wrote straight into the parent's child array, so the tree's list of shown items has
    // to be collected again to follow the new order.
    tree->CollectShownItems(nullptr);
    return true;
}

}  // namespace

// With nothing moved, both the tree selection and the 3D selection stay, so that a refused move
// leaves the user's choice in place.
void LevelView::RefreshAfterMove(int moved) {
    if (!moved || !items_.tree) return;
    items_.tree->ClearSelection(FALSE, TRUE);
    Clear3DSelection(0, 1);
    Redraw();
}

int LevelView::SendToLevel() {
    if (!items_.tree || !QzGetCurrentLevel()) return 0;
    int moved = 0;
    // The loop runs over a copy, because moving items changes the tree and may change its
    // selection under a live iterator. The other moving methods copy for the same reason.
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection())) {
        QzObject* o = ItemObject(item);
        QzPlace* place = PlaceOf(o);
        // Only entities that sit in a place are handled; everything else in the selection is
        // passed over without a message.
        if (!place) continue;
        // The old item goes before the new one is filed in the level's folders. The move counts
        // only if that filing gave an item.
        RemoveEntityFromPlaceItems(o->GetID(), place);
        if (AddObjectItemByClass(o, &levelFolders_, nullptr, 0, 1)) moved = 1;
    }
    RefreshAfterMove(moved);
    return moved;
}

int LevelView::AddItemObjectToGroup(QzObject* object, QzGroup* group) {
    if (!IsA(object, QZCID_BEOBJECT) || !group) return 0;
    // The engine decides first. If it refuses the member, the tree is left alone and 0 is
    // returned, so the tree shows no member that the group lacks.
    if (group->AddObject(static_cast<QzBeObject*>(object)) != QZ_OK) return 0;
    AddGroupMemberItems(object, group, 0);
    return 1;
}

int LevelView::SendToGroup(QzGroup* group) {
    if (!items_.tree || !group) return 0;
    int moved = 0;
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection())) {
        QzObject* o = ItemObject(item);
        if (!o) continue;
        if (IsA(o, QZCID_BEHAVIOR)) {
            auto* script = static_cast<QzBehavior*>(o);
            // The question is whether a group is of the class the script was made for, or of one
            // derived from it. A script made for a base class of groups passes; one made for an
            // unrelated class is refused with a message.
            if (QzIsChildClassOf(QZCID_GROUP, script->GetCompatibleClassID())) {
                MoveScript(group, script->GetOwner(), script);
                moved = 1;
            } else {
                Refuse(std::string("Cannot move script <") + NameOf(o) + "> on group, incompatible ClassID");
            }
        } else if (!IsA(o, QZCID_LEVEL) && !IsA(o, QZCID_SCENE)) {
            moved |= AddItemObjectToGroup(o, group);
        }
    }
    RefreshAfterMove(moved);
    return moved;
}

int LevelView::SendToPlace(QzPlace* place) {
    if (!items_.tree || !place) return 0;
    PlaceNode* node = FindPlaceNode(place, items_.levelItem);
    // Without a node for the place in the level's branch there is nowhere to file items, so the
    // method stops before changing anything in the engine.
    if (!node) return 0;
    int moved = 0;
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection())) {
        QzObject* o = ItemObject(item);
        if (!o) continue;
        if (IsA(o, QZCID_3DENTITY)) {
            auto* entity = static_cast<Qz3dEntity*>(o);
            // MoveEntityToPlace would return 0 for this case as well; testing here first is what
            // lets the user be told why.
            if (entity->GetReferencePlace() == place) {
                Refuse(std::string("Object <") + NameOf(o) + "> already in Place");
                continue;
            }
            moved |= MoveEntityToPlace(o, place, node);
        } else if (IsA(o, QZCID_BEHAVIOR)) {
            auto* script = static_cast<QzBehavior*>(o);
            if (QzIsChildClassOf(QZCID_PLACE, script->GetCompatibleClassID()))
                MoveScript(place, script->GetOwner(), script);
            else
                Refuse(std::string("Cannot move script <") + NameOf(o) + "> on place, incompatible ClassID");
        } else {
            Refuse(std::string("Cannot move object <") + NameOf(o) +
                   "> in place, can only add object derived from 3d Entity");
        }
    }
    RefreshAfterMove(moved);
    return moved;
}

// Changes the engine first and the tree second, and returns 1 when the entity's item was filed.
// The tree itself is not checked, so callers must have done that. A null node is accepted and
// stops the move before the engine is touched, which DropOnContainer relies on.
int LevelView::MoveEntityToPlace(QzObject* object, QzPlace* place, PlaceNode* node) {
    if (!IsA(object, QZCID_3DENTITY) || !place || !node) return 0;
    auto* entity = static_cast<Qz3dEntity*>(object);
    QzPlace* old = entity->GetReferencePlace();
    if (old == place) return 0;
    // The entity leaves its old place before it joins the new one. An entity without a place skips
    // this step.
    if (old) old->RemoveEntity(entity);
    place->AddEntity(entity);
    // The entity's item of the level's branch moves into the place.
    CUIKTreeItem* item = nullptr;
    // The search stays inside the level's branch, so items of the same entity elsewhere, such as
    // in a workset, are not moved. It takes the first match that is not the place's own item and
    // stops there.
    if (CUIKTreeItem* levelPart = items_.levelItem)
        for (CUIKTreeItem* at = items_.tree->FindObjectItem(object->GetID(), levelPart); at && !item;
             at = items_.tree->FindNextObjectItem(object->GetID(), at, 1, levelPart))
            if (at != node->placeItem) item = at;
    if (item) return FileItemInClassFolder(item, &node->folders, 1);
    // No item was found to move, so a new one is made in the place's folders.
    return AddObjectItemByClass(object, &node->folders, nullptr, 0, 1) ? 1 : 0;
}

int LevelView::SendToScene(QzScene* scene) {
    if (!items_.tree || !scene || !FindSceneNode(scene)) return 0;
    // These two carry one answer through the whole loop. The question appears at the first group
    // that has members, and later groups follow the same answer. An empty group met before it is
    // added with the initial 1 and asks nothing.
    int asked = 0, answer = 1;
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection())) {
        QzObject* o = ItemObject(item);
        if (!o) continue;
        if (IsA(o, QZCID_BEHAVIOR)) {
            auto* script = static_cast<QzBehavior*>(o);
            if (QzIsChildClassOf(QZCID_SCENE, script->GetCompatibleClassID()))
                MoveScript(scene, script->GetOwner(), script);
            else
                Refuse(std::string("Cannot move script <") + NameOf(o) + "> on scene, incompatible ClassID");
        } else if (PlaceOf(o)) {
            // Entities that belong to a place are passed over silently and are not added to the
            // scene directly.
            continue;
        } else if (IsA(o, QZCID_GROUP)) {
            if (static_cast<QzGroup*>(o)->GetObjectCount() > 0 && !asked) {
                answer = UIMessageBox("Added every object in added group to scene too ?", "Adding Group To Scene",
                                      MB_YESNO) == IDYES
                             ? 1
                             : 0;
                asked = 1;
            }
            scene->AddObjectToScene(o, answer);
        } else {
            scene->AddObjectToScene(o, 1);
        }
    }
    Redraw();
    // Tells that the scene was known to the view, not that something was added: a selection with
    // nothing suitable gives 1 too.
    return 1;
}

int LevelView::AddItemObjectToScene(QzObject* object, QzScene* scene) {
    // Returning 0 for an object already in the scene keeps a repeated drop from counting as a
    // move. The object is used without a check, so it must not be null.
    if (object->IsInScene(scene, nullptr)) return 0;
    scene->AddObjectToScene(object, 1);
    return 1;
}

// The reverse of MoveEntityToPlace: the entity leaves its place in the engine, then its item under
// the place folder is refiled in the level's folders, or a new one is made if none is found.
// Objects without a place give 0, so dropping them on the level does nothing.
int LevelView::DetachFromPlace(QzObject* object) {
    QzPlace* place = PlaceOf(object);
    if (!place) return 0;
    place->RemoveEntity(static_cast<Qz3dEntity*>(object));
    CUIKTreeItem* item = items_.levelItem ? items_.tree->FindObjectItem(object->GetID(), placeFolder_) : nullptr;
    if (item) return FileItemInClassFolder(item, &levelFolders_, 1);
    return AddObjectItemByClass(object, &levelFolders_, nullptr, 0, 1) ? 1 : 0;
}

int LevelView::DropOnContainer(CUIKTreeItem* target) {
    CUIKTreeItem* container = ContainerOf(target);
    if (!items_.tree || !container) return 0;
    QzObject* c = ItemObject(container);
    // Finding the place's node is put off until an item needs it and done once per drop. The
    // separate flag is needed because a search that found nothing also leaves placeNode null and
    // would otherwise be repeated for each item.
    PlaceNode* placeNode = nullptr;
    bool placeLooked = false;
    int moved = 0;
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection())) {
        QzObject* o = ItemObject(item);
        if (!o) continue;
        if (o->GetClassID() == QZCID_BEHAVIOR) {
            // Scripts go by the exact item they were dropped on, not by its container, and are
            // handled before the container's object is checked. They do not count in moved.
            DropScriptOnItem(item, target, 0);
            continue;
        }
        // A container without an object of its own takes only scripts here; body parts are not
        // accepted by any container.
        if (o->GetClassID() == QZCID_BODYPART || !c) continue;
        if (IsA(c, QZCID_SCENE)) {
            moved |= AddItemObjectToScene(o, static_cast<QzScene*>(c));
        } else if (IsA(c, QZCID_LEVEL)) {
            moved |= DetachFromPlace(o);
        } else if (IsA(c, QZCID_PLACE)) {
            if (!placeLooked) {
                placeNode = FindPlaceNode(static_cast<QzPlace*>(c), items_.levelItem);
                placeLooked = true;
            }
            moved |= MoveEntityToPlace(o, static_cast<QzPlace*>(c), placeNode);
        } else if (IsA(c, QZCID_GROUP)) {
            moved |= AddItemObjectToGroup(o, static_cast<QzGroup*>(c));
        }
    }
    RefreshAfterMove(moved);
    return moved;
}

QzGroup* LevelView::CreateGroup() {
    if (!items_.tree || items_.tree->GetSelection().empty()) return nullptr;
    QzGroup* group = CreateQzGroup("New Group");
    if (!group) return nullptr;
    // The group is filled before it joins the level and before the notification goes out, so
    // whoever receives ObjectCreated finds the members already there.
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection()))
        AddItemObjectToGroup(ItemObject(item), group);
    if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(group);
    SendUINotification(UINotify::ObjectCreated, GetEditor(), IdWord(group->GetID()));
    // The view shows the group through the engine's report of the level
    // scene; a group the report did not file yet is filed here.
    CUIKTreeItem* item = items_.tree->FindObjectItem(group->GetID(), nullptr);
    // Filing only when the search fails avoids a second item for a group that is already shown.
    if (!item) {
        AddLevelObjectItem(group, 0, 0);
        item = items_.tree->FindObjectItem(group->GetID(), nullptr);
    }
    // The new item must be the only selected one before RenameSelected runs, because the rename
    // works on the selection, which until now held the group's members.
    if (item) items_.SelectAlone(item);
    Redraw();
    RenameSelected();
    return group;
}

void LevelView::MoveItemUp() {
    if (StepSelectedItem(items_.tree, -1)) Redraw();
}

void LevelView::MoveItemDown() {
    if (StepSelectedItem(items_.tree, 1)) Redraw();
}

void LevelView::CopySelectionToClipboard() {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    theClipBoard.Clear(1);
    // Stays true only if each selected item that has an object is a script; items without one,
    // such as folders, have no say.
    bool allScripts = true;
    for (CUIKTreeItem* item : items_.tree->GetSelection())
        if (item->object && !IsA(QzGetObject(item->object), QZCID_BEHAVIOR)) allScripts = false;
    for (CUIKTreeItem* item : items_.tree->GetSelection()) {
        QzObject* o = ItemObject(item);
        if (!o) continue;
        // The comparison keeps scripts and other objects from being mixed. For a cube and a
        // script, allScripts is false, so the cube matches and is copied while the script is left
        // out; for two scripts it is true and both are copied.
        if (allScripts == IsA(o, QZCID_BEHAVIOR)) theClipBoard.AddObject(o->GetID(), o->GetID(), 0);
    }
}

void LevelView::PasteClipboard() {
    const int count = theClipBoard.GetCount();
    if (!items_.tree || count == 0 || items_.tree->GetSelection().empty()) return;
    std::vector<QzObject*> objects;
    bool onlyScripts = true;
    for (int i = 0; i < count; ++i)
        if (QzObject* o = theClipBoard.GetObject(i)) {
            objects.push_back(o);
            if (!IsA(o, QZCID_BEHAVIOR)) onlyScripts = false;
        }
    // A copy is taken because pasting adds items to the tree while the loops below still walk the
    // selection.
    const std::vector<CUIKTreeItem*> selection = items_.tree->GetSelection();
    if (onlyScripts) {
        for (CUIKTreeItem* item : selection) {
            QzObject* target = ItemObject(item);
            for (QzObject* s : objects) {
                auto* script = static_cast<QzBehavior*>(s);
                if (target) {
                    // Two conditions guard the paste: the target must be able to own scripts,
                    // which the cast below depends on, and it must be of the class the script was
                    // made for. A target that fails is skipped and the next script is tried.
                    if (!IsA(target, QZCID_BEOBJECT) || !QzIsChildClassOf(target, script->GetCompatibleClassID()))
                        continue;
                    SendUINotification(UINotify::ScriptAboutToCopy, nullptr, script);
                    QzObject* copy = nullptr;
                    script->CreateCopy(script->GetName(), &copy);
                    script->SetInterfaceChunk(nullptr);
                    // A failed copy ends the whole paste, not just this script. Copies attached
                    // before it stay, hence the redraw before leaving.
                    if (!IsA(copy, QZCID_BEHAVIOR)) {
                        Redraw();
                        return;
                    }
                    auto* owner = static_cast<QzBeObject*>(target);
                    QZERROR r = owner->AddScript(static_cast<QzBehavior*>(copy));
                    // Items are made and ScriptCopied is sent only after the owner has accepted
                    // the copy.
                    if (r == QZ_OK) {
                        AddScriptItems(owner, static_cast<QzBehavior*>(copy));
                        SendUINotification(UINotify::ScriptCopied, nullptr, copy);
                    } else {
                        // The report uses the copy, so it has to come before the copy is
                        // destroyed. A refused copy has no owner and would otherwise be left
                        // behind.
                        ReportAddBehaviorError(r, owner, static_cast<QzBehavior*>(copy), nullptr);
                        QzDestroyObject(copy);
                    }
                } else if (IsWorksetItem(item)) {
                    // A workset takes the clipboard's script itself; no copy is made, unlike for a
                    // target that owns scripts.
                    AddToWorkset(script, item);
                }
            }
        }
        Redraw();
        return;
    }
    std::vector<QzObject*> targets;
    for (CUIKTreeItem* item : selection) {
        QzObject* t = ItemObject(item);
        // Worksets have no object, so they are served at once and never enter targets, which holds
        // objects only.
        if (!t && IsWorksetItem(item)) {
            for (QzObject* o : objects) AddToWorkset(o, item);
            continue;
        }
        // One object can be selected through several items, for example in the level and in a
        // workset. The search keeps it in targets once, so it is pasted into once.
        if ((IsA(t, QZCID_SCENE) || IsA(t, QZCID_GROUP) || IsA(t, QZCID_PLACE)) &&
            std::find(targets.begin(), targets.end(), t) == targets.end())
            targets.push_back(t);
    }
    for (QzObject* t : targets) {
        for (QzObject* o : objects) {
            if (!QzGetObject(o->GetID())) continue;
            if (IsA(t, QZCID_GROUP)) {
                // Groups on the clipboard are not pasted into groups. Items are added only when
                // the engine accepted the member.
                if (IsA(o, QZCID_BEOBJECT) && !IsA(o, QZCID_GROUP) &&
                    static_cast<QzGroup*>(t)->AddObject(static_cast<QzBeObject*>(o)) == QZ_OK)
                    AddGroupMemberItems(o, static_cast<QzGroup*>(t), 0);
            } else if (IsA(t, QZCID_PLACE)) {
                if (!IsA(o, QZCID_3DENTITY)) continue;
                auto* entity = static_cast<Qz3dEntity*>(o);
                auto* place = static_cast<QzPlace*>(t);
                QzPlace* old = entity->GetReferencePlace();
                if (old == place) continue;
                if (old) RemoveEntityFromPlaceItems(o->GetID(), old);
                // Counts down because each removal shortens the scene list. From three scenes it
                // visits 2, 1, 0; counting up, removing index 0 would shift the next scene into
                // its place and skip it.
                for (int i = entity->GetSceneCount() - 1; i >= 0; --i)
                    if (QzScene* s = entity->GetScene(i, nullptr)) s->RemoveObjectFromScene(entity, 1);
                place->AddEntity(entity);
                AddEntityToPlaceItems(entity, place, 0, 1);
            } else if (IsA(t, QZCID_SCENE)) {
                if (!IsA(o, QZCID_BEHAVIOR)) static_cast<QzScene*>(t)->AddObjectToScene(o, 1);
            }
        }
    }
    Redraw();
}

void LevelView::CopySelectionTo(CUIKTreeItem* target) {
    if (!items_.tree) return;
    const auto& selection = items_.tree->GetSelection();
    // A single item is treated apart because a lone script can be copied onto the target. In a
    // larger selection scripts are left out and the other objects are copied in one call.
    if (selection.size() == 1) {
        QzObject* o = ItemObject(selection.front());
        if (IsA(o, QZCID_BEHAVIOR)) {
            CopyScriptTo(static_cast<QzBehavior*>(o), target);
        } else if (o) {
            QzObjectArray* copies = CreateQzObjectArray();
            CopyEngineObject(o, copies);
            DeleteQzObjectArray(copies);
        }
        return;
    }
    // Both arrays are created here and must both be deleted here, after CopyEngineObjects has used
    // them.
    QzObjectArray* sources = CreateQzObjectArray();
    for (CUIKTreeItem* item : selection)
        if (QzObject* o = ItemObject(item); o && !IsA(o, QZCID_BEHAVIOR)) sources->InsertRear(o);
    QzObjectArray* copies = CreateQzObjectArray();
    CopyEngineObjects(sources, copies);
    DeleteQzObjectArray(copies);
    DeleteQzObjectArray(sources);
}

void LevelView::AddGroupMemberItems(QzObject* object, QzGroup* group, int redraw) {
    if (!items_.tree || QzIsPlaying() || !object || !group) return;
    // The same group can have several items in the tree, so each one is visited and gets its own
    // item for the member.
    for (CUIKTreeItem* at = items_.tree->FindObjectItem(group->GetID(), nullptr); at;
         at = items_.tree->FindNextObjectItem(group->GetID(), at, 1, nullptr)) {
        // The members live in a folder that is the group item's first child and has no object. A
        // group item without children, or whose first child stands for an object, has no such
        // folder and is skipped.
        if (at->childCount == 0 || ItemObject(at->children[0])) continue;
        CUIKTreeItem* folder = at->children[0];
        bool there = false;
        // This check makes a repeated call harmless. That matters because AddItemObjectToGroup
        // calls this method directly and the ObjectAddedToGroup notification calls it too,
        // possibly for the same member.
        for (int i = 0; i < folder->childCount && !there; ++i) there = folder->children[i]->object == object->GetID();
        if (there) continue;
        if (CUIKTreeItem* mi = items_.NewObjectItem(object, folder)) {
            // The container is the group's item, not the folder that is the direct parent.
            // StepSelectedItem depends on this to find the group whose order it must change.
            SetContainer(mi, at);
            items_.AddOwnScriptItems(object, mi);
        }
    }
    if (redraw) Redraw();
}

void LevelView::RemoveGroupMemberItems(QzObject* object, QzGroup* group, int redraw) {
    if (!items_.tree || QzIsPlaying() || !object || !group) return;
    for (CUIKTreeItem* at = items_.tree->FindObjectItem(group->GetID(), nullptr); at;
         at = items_.tree->FindNextObjectItem(group->GetID(), at, 1, nullptr)) {
        if (at->childCount == 0 || ItemObject(at->children[0])) continue;
        CUIKTreeItem* folder = at->children[0];
        // Runs from the end because deleting a child moves the later ones down. In a folder [A, X,
        // X] it deletes index 2, then 1, and leaves A; all items of the object go, not just the
        // first.
        for (int i = folder->childCount - 1; i >= 0; --i)
            if (folder->children[i]->object == object->GetID()) items_.tree->DeleteItem(folder->children[i], FALSE);
    }
    if (redraw) Redraw();
}
