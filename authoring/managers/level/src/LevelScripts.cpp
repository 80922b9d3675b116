// Scripts on level objects: empty scripts, script and building-block files
// loaded onto an object, copies and moves of scripts between objects, a
// building block added to a script, and the script items of the tree.
#include <cstdint>
#include <string>

#include "LevelObjects.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/LoadFileChecked.h"
#include "host/Notifications.h"
#include "managers/level/LevelItems.h"
#include "uikit/UIKEditor.h"
#include "managers/level/LevelScripts.h"
#include "managers/level/LevelServices.h"
#include "mfc/afxdlgs.h"
#include "uikit/UIKWindow.h"

namespace {

// The first script of the object whose graph the schematic shows; without a
// schematic nothing is hidden and the first script is the one.
QzBehavior* GetFirstShownScript(QzBeObject* object) {
    if (LevelViewServices* services = GetLevelViewServices()) return services->GetFirstShownScript(object);
    return object && object->GetScriptCount() > 0 ? object->GetScript(0) : nullptr;
}

}  // namespace

// Builds a script for the item's object and returns it, or null when the item holds no
// QZCID_BEOBJECT object or the behavior cannot be made. An object displayed as "Door" gets "Door
// script". Tree items are added after AddScript, because the cells made for a script depend on its
// owner.
QzBehavior* LevelScripts::CreateScript(CUIKTreeItem* item) {
    QzObject* object = LevelItems::ItemObject(item);
    if (!IsA(object, QZCID_BEOBJECT)) return nullptr;
    auto* owner = static_cast<QzBeObject*>(object);
    const std::string name = std::string(GetObjectDisplayName(object)) + " script";
    QzBehavior* script = CreateQzBehavior(name.c_str());
    if (!script) return nullptr;
    script->CreateInput("Start");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->UseGraph();
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    owner->AddScript(script);
    PrintStatus((std::string("Script Added To : ") + NameOf(object)).c_str(), 0);
    AddScriptItems(owner, script);
    // The notification carries the script's id in the pointer-sized word, not a pointer to the
    // script.
    SendUINotification(UINotify::ObjectCreated, notifier_, IdWord(script->GetID()));
    return script;
}

void LevelScripts::OnCreateScript() {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree) return;
    // The loop runs over a copy of the selection, because CreateScript inserts items and sorts the
    // tree on the way.
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(tree->GetSelection())) {
        if (!QzGetObject(item->object))
            PrintStatus("Cannot create script, item is not an entity", 1);
        else
            CreateScript(item);
    }
    items_.Redraw();
}

// Where a script is shown depends on its owner: the level's go in the level scripts folder, a
// scene's under its game master folder, and others under each item that shows the owner. The
// container set on the new item is the owner's item, even when a folder is the parent. Without the
// folder or scene node, nothing is added.
void LevelScripts::AddScriptItems(QzBeObject* owner, QzBehavior* script) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree || !owner || !script) return;
    if (IsA(owner, QZCID_LEVEL)) {
        if (!items_.levelScriptsFolder) return;
        if (CUIKTreeItem* s = items_.NewObjectItem(script, items_.levelScriptsFolder))
            LevelItems::SetContainer(s, items_.levelItem);
        tree->SortChildren(items_.levelScriptsFolder, FALSE);
        return;
    }
    if (IsA(owner, QZCID_SCENE)) {
        SceneNode* node = items_.FindSceneNode(static_cast<QzScene*>(owner));
        if (!node) return;
        if (CUIKTreeItem* s = items_.NewObjectItem(script, node->gameMaster))
            LevelItems::SetContainer(s, node->sceneItem);
        tree->SortChildren(node->gameMaster, FALSE);
        return;
    }
    // The owner's items are gathered before the first insertion, so the search does not walk a
    // tree that is being changed. An object shown in the level branch and in one scene branch has
    // two items here, and each gets its own script item.
    std::vector<CUIKTreeItem*> owners;
    for (CUIKTreeItem* at = tree->FindObjectItem(owner->GetID(), nullptr); at;
         at = tree->FindNextObjectItem(owner->GetID(), at, 1, nullptr))
        owners.push_back(at);
    for (CUIKTreeItem* at : owners) {
        if (CUIKTreeItem* s = items_.NewObjectItem(script, at)) LevelItems::SetContainer(s, at);
        tree->SortChildren(at, FALSE);
    }
}

// Asks for one file and loads it onto the first selected item only. The redraw and the return of
// focus to the tree happen after a cancel too.
void LevelScripts::LoadScript(CWnd* parent) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree) return;
    CFileDialog dialog(TRUE, "qsc", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Zelk Scripts (*.qsc)|*.qsc||",
                       parent);
    if (dialog.DoModal() == IDOK) {
        // The main window repaints what the dialog covered now, because no paint messages are
        // handled while the load runs.
        if (CWnd* main = GetHost()->GetMainFrameWnd()) main->UpdateWindow();
        HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        if (!tree->GetSelection().empty()) {
            CString path = dialog.GetPathName();
            LoadScriptFile(path, tree->GetFirstSelectedItem());
        }
        ::SetCursor(previous);
    }
    items_.Redraw();
    if (tree->GetSafeHwnd()) tree->SetFocus();
}

// Scripts are attached to the target itself, while other behaviors go into its first shown script.
// Whatever cannot be attached is deleted here, so the caller need not look for leftovers.
void LevelScripts::AddLoadedScripts(QzBeObject* target, QzObjectArray* behaviors) {
    bool added = false;
    for (int i = 0; i < behaviors->GetCount(); ++i) {
        auto* b = static_cast<QzBehavior*>(behaviors->PositionFind(i));
        if (!b) continue;
        if (IsScript(b)) {
            QZERROR r = target->AddScript(b);
            if (r != QZ_OK) {
                // The report comes before the deletion because it is handed the behavior.
                ReportAddBehaviorError(r, target, b, nullptr);
                DeleteEngineObject(b, notifier_, 1, 1);
            } else {
                AddScriptItems(target, b);
                added = true;
            }
        } else if (QzBehavior* shown = GetFirstShownScript(target)) {
            // The receiving script is looked up afresh for each block, so a script added earlier
            // in this loop can take a later one.
            if (shown->AddSubBehavior(b) != QZ_OK) QzDeleteObject(b);
        } else {
            QzDeleteObject(b);
        }
    }
    if (added) SendUINotification(UINotify::LoadedObjects, notifier_, behaviors);
}

// Works in two passes: the first drops the blocks the target cannot take, the second adds the rest
// to a script. A target without a shown script thus gets a new one only when at least one block
// will go into it.
void LevelScripts::AddLoadedBlocks(QzBeObject* target, CUIKTreeItem* item, QzObjectArray* behaviors) {
    int accepted = 0;
    std::vector<QzBehavior*> keep;
    for (int i = 0; i < behaviors->GetCount(); ++i) {
        auto* b = static_cast<QzBehavior*>(behaviors->PositionFind(i));
        if (!b) continue;
        // A block passes if it is targetable or its compatible class fits the target; it is
        // refused only when both fail.
        if (!b->IsTargetable() && !QzIsChildClassOf(target, b->GetCompatibleClassID())) {
            ReportAddBehaviorError(QZERR_BEHAVIORNOTALLOWED, target, b, nullptr);
            DeleteEngineObject(b, notifier_, 1, 1);
        } else {
            ++accepted;
            keep.push_back(b);
        }
    }
    QzBehavior* script = accepted > 0 ? GetFirstShownScript(target) : nullptr;
    if (accepted > 0 && !script) script = CreateScript(item);
    if (script) {
        for (QzBehavior* b : keep) {
            // A block let in only because it is targetable must be switched to using a target
            // before it enters the script, as its class does not fit the script's owner.
            if (!QzIsChildClassOf(target, b->GetCompatibleClassID())) b->UseTarget(1);
            QZERROR r = script->AddSubBehavior(b);
            if (r != QZ_OK) {
                ReportAddBehaviorError(r, target, nullptr, b);
                DeleteEngineObject(b, notifier_, 1, 1);
            }
        }
        SendUINotificationTo(0xC0000021u, UINotify::LoadedObjects, notifier_, behaviors);
    }
    // The warning is for mixed files: with 5 behaviors it appears for 1 to 4 accepted. When none
    // is accepted, the error reported for each refused block has already told the user.
    if (accepted > 0 && accepted < behaviors->GetCount())
        PrintStatus("Warning : Some Incompatible Behaviors Found !", 1);
}

// Loads the file, sorts out its top-level behaviors and passes them to AddLoadedScripts or
// AddLoadedBlocks. Both arrays are made here and must be deleted on the failure path as well as at
// the end.
void LevelScripts::LoadScriptFile(const char* path, CUIKTreeItem* item) {
    QzObject* targetObject = LevelItems::ItemObject(item);
    if (!path || !IsA(targetObject, QZCID_BEOBJECT)) return;
    auto* target = static_cast<QzBeObject*>(targetObject);
    QzObjectArray* loaded = CreateQzObjectArray();
    QzObjectArray* behaviors = CreateQzObjectArray();
    const long result = LoadFileChecked(path, nullptr, loaded, 0xFFFFFFFFu);
    if (result != 0) {
        CString text;
        text.Format("Cannot load file, Error : %d", static_cast<int>(result));
        PrintStatus(text, 1);
        DeleteQzObjectArray(loaded);
        DeleteQzObjectArray(behaviors);
        return;
    }
    bool scriptFile = false;
    for (int i = 0; i < loaded->GetCount(); ++i) {
        QzObject* o = loaded->PositionFind(i);
        // Objects that are not behaviors, and behaviors without the top-level flag, are not
        // attached to the target one by one.
        if (!IsA(o, QZCID_BEHAVIOR) || !(static_cast<QzBehavior*>(o)->GetFlags() & QZBEHAVIOR_TOPLEVEL)) continue;
        behaviors->InsertRear(o);
        // One script is enough to make the whole file a script file, so a file with a script and
        // two loose blocks goes to AddLoadedScripts.
        scriptFile = scriptFile || IsScript(static_cast<QzBehavior*>(o));
    }
    if (scriptFile)
        AddLoadedScripts(target, behaviors);
    else
        AddLoadedBlocks(target, item, behaviors);
    DeleteQzObjectArray(loaded);
    DeleteQzObjectArray(behaviors);
}

void LevelScripts::CopyScriptTo(QzBehavior* script, CUIKTreeItem* target) {
    QzObject* object = LevelItems::ItemObject(target);
    if (!script || !IsA(object, QZCID_BEOBJECT)) return;
    // The class is checked before anything is copied, so a refusal leaves no copy to destroy.
    if (!QzIsChildClassOf(object, script->GetCompatibleClassID())) {
        PrintStatus((std::string("Incompatible Class, cannot copy Script <") + NameOf(script) + "> to Object <" +
                     NameOf(object) + ">")
                        .c_str(),
                    1);
        return;
    }
    SendUINotification(UINotify::ScriptAboutToCopy, nullptr, script);
    std::string name = std::string(NameOf(script)) + ".copy";
    QzObject* copy = nullptr;
    script->CreateCopy(name.data(), &copy);
    // The source's interface chunk is cleared only once the copy has been made, so a chunk present
    // at that time is still there for CreateCopy.
    script->SetInterfaceChunk(nullptr);
    if (!IsA(copy, QZCID_BEHAVIOR)) return;
    auto* owner = static_cast<QzBeObject*>(object);
    QZERROR r = owner->AddScript(static_cast<QzBehavior*>(copy));
    // A refused copy has no owner to hold it, so it is destroyed once the error has been reported.
    if (r != QZ_OK) {
        ReportAddBehaviorError(r, owner, static_cast<QzBehavior*>(copy), nullptr);
        QzDestroyObject(copy);
        return;
    }
    AddScriptItems(owner, static_cast<QzBehavior*>(copy));
    SendUINotification(UINotify::ScriptCopied, nullptr, copy);
}

// Takes the script from its old owner, removes its tree items, then gives it to the new owner. The
// script object itself is kept throughout; if the new owner refuses it, the old owner is asked to
// take it back.
void LevelScripts::MoveScript(QzBeObject* newOwner, QzBeObject* oldOwner, QzBehavior* script) {
    CUIKEntityTreeCtrl* tree = items_.tree;
    if (!tree || !newOwner || !script) return;
    if (oldOwner) oldOwner->RemoveScript(script->GetID());
    for (CUIKTreeItem* at = tree->FindObjectItem(script->GetID(), nullptr); at;) {
        // The parent is read before the item is deleted, and the search goes on from there because
        // the deleted item can no longer be used as a starting point.
        CUIKTreeItem* parent = at->parent;
        tree->DeleteItem(at, FALSE);
        at = tree->FindNextObjectItem(script->GetID(), parent, 1, nullptr);
    }
    QZERROR r = newOwner->AddScript(script);
    if (r != QZ_OK) {
        ReportAddBehaviorError(r, newOwner, script, nullptr);
        // The old items are already gone, so they are made again, but only if the old owner
        // accepts the script.
        if (oldOwner && oldOwner->AddScript(script) == QZ_OK) AddScriptItems(oldOwner, script);
        return;
    }
    AddScriptItems(newOwner, script);
    SendUINotification(UINotify::ScriptCopied, nullptr, script);
}

void LevelScripts::DropScriptOnItem(CUIKTreeItem* scriptItem, CUIKTreeItem* target, int redraw) {
    QzObject* object = LevelItems::ItemObject(target);
    QzObject* s = LevelItems::ItemObject(scriptItem);
    if (!IsA(object, QZCID_BEOBJECT) || !IsA(s, QZCID_BEHAVIOR)) return;
    auto* script = static_cast<QzBehavior*>(s);
    // A drop on the present owner changes nothing; without this test the script would be taken off
    // and added again.
    if (script->GetOwner() == object) return;
    if (QzIsChildClassOf(object, script->GetCompatibleClassID()))
        MoveScript(static_cast<QzBeObject*>(object), script->GetOwner(), script);
    else
        ReportAddBehaviorError(QZERR_BEHAVIORNOTALLOWED, object, script, nullptr);
    if (redraw) items_.Redraw();
}

// Returns 1 when the behavior was added and 0 otherwise. Once the script is known to have an
// owner, this method disposes of a behavior that is not added: it is destroyed on a class
// mismatch, a failed add or a cancelled dialog. The two early returns above that point leave it
// alive with the caller.
int LevelScripts::AddBehaviorToScript(QzBehavior* behavior, QzBehavior* script, int ask, CWnd* parent) {
    if (!behavior || !script) return 0;
    QzBeObject* owner = script->GetOwner();
    if (!owner) return 0;
    bool accepted = QzIsChildClassOf(owner, behavior->GetCompatibleClassID()) != 0;
    if (!accepted && behavior->IsTargetable()) {
        behavior->UseTarget(1);
        accepted = true;
    }
    if (!accepted) {
        PrintStatus((std::string("Incompatible Class, cannot add behavior <") + NameOf(behavior) + "> to Object <" +
                     NameOf(owner) + ">")
                        .c_str(),
                    1);
        QzDestroyObject(behavior);
        return 0;
    }
    // The answer starts as IDOK, so without a question, or without view services to ask it, the
    // behavior is added straight away.
    int answer = IDOK;
    if (ask)
        if (LevelViewServices* services = GetLevelViewServices())
            answer =
                services->RunBehaviorParametersDialog(behavior->GetID(), owner->GetID(), script->GetID(), 1, parent);
    if (answer == IDOK) {
        QZERROR r = script->AddSubBehavior(behavior);
        if (r == QZ_OK) {
            SendUINotification(UINotify::BehaviorAdded, notifier_, behavior);
            SendUINotification(UINotify::GraphChanged, notifier_, nullptr);
            behavior->NotifyEdition();
            return 1;
        }
        ReportAddBehaviorError(r, owner, script, behavior);
        QzDestroyObject(behavior);
        return 0;
    }
    // The local parameters the dialog made as sources go with the block.
    for (int i = 0; i < behavior->GetInputParameterCount(); ++i) {
        QzParameterIn* in = behavior->GetInputParameter(i);
        QzParameterOut* source = in ? in->GetDirectSource() : nullptr;
        if (!source || !QzIsChildClassOf(source, QZCID_PARAMETERLOCAL)) continue;
        // A negative position means the parameter is not one of this script's locals, and it is
        // left alone.
        int at = script->GetLocalParameterPosition(static_cast<QzParameterLocal*>(source));
        if (at >= 0) script->RemoveLocalParameter(at);
    }
    QzDestroyObject(behavior);
    return 0;
}
