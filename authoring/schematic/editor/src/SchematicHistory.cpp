#include "schematic/editor/SchematicHistory.h"

#include <algorithm>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/UIKSchematicEditor.h"
#include "schematic/editor/UIKSchematicView.h"
#include "schematic/editor/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKList.h"

namespace {

QzBehavior* ScriptBehaviorOf(VNode* node) {
    // A link hangs in no script's tree: its ends tell the script.
    if (node && IsVNodeKindOf(node, VT_LINK)) {
        auto* link = static_cast<VLink*>(node->GetObject());
        node = link->GetSource() ? link->GetSource() : link->GetDestination();
    }
    VNode* top = node ? node->GetTopParent(0) : nullptr;
    if (!top || !IsVNodeKindOf(top, VT_SCRIPT)) return nullptr;
    auto* script = static_cast<VScript*>(top->GetObject());
    return script->IsGraphHidden() ? nullptr : script->GetQzBehavior();
}

QzBehavior* BehaviorOfId(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_BEHAVIOR) ? static_cast<QzBehavior*>(o) : nullptr;
}

}  // namespace

SchematicHistory& TheSchematicHistory() {
    static SchematicHistory history;
    return history;
}

void MarkSchematicEdited() {
    SetLevelModified(1);
    TheSchematicHistory().Commit();
}

SchematicHistory::~SchematicHistory() {
    // The engine may be gone at the program's end; its objects went with it.
    pending_.clear();
    undo_.clear();
    redo_.clear();
}

SchematicHistory::Kept SchematicHistory::Take(QzBehavior* script) {
    Kept kept;
    kept.owner = script->GetOwner() ? script->GetOwner()->GetID() : 0;
    kept.script = script->GetID();
    // The drawn graph goes with the copy in its interface chunk, as when a
    // script is copied to another object; the live script does not keep it.
    if (VNode* node = GetNodeFromQzObject(script); node && IsVNodeKindOf(node, VT_SCRIPT))
        VManager::SaveBehaviorGeometry(node, nullptr, 1);
    std::string name = script->GetName() ? script->GetName() : "";
    QzObject* copy = nullptr;
    script->CreateCopy(name.data(), &copy);
    script->SetInterfaceChunk(nullptr);
    kept.copy = copy ? copy->GetID() : 0;
    return kept;
}

void SchematicHistory::Prepare(CUIKSchematicView* view, VNode* picked) {
    Destroy(pending_);
    if (!view) return;
    std::vector<QzBehavior*> scripts;
    auto add = [&scripts](QzBehavior* s) {
        if (s && s->GetOwner() && std::find(scripts.begin(), scripts.end(), s) == scripts.end()) scripts.push_back(s);
    };
    add(ScriptBehaviorOf(picked));
    for (int i = 0; i < view->GetSelectionCount(); ++i) add(ScriptBehaviorOf(view->GetSelectedElement(i)));
    for (QzBehavior* s : scripts) {
        Kept kept = Take(s);
        if (kept.copy) pending_.push_back(kept);
    }
}

void SchematicHistory::Commit() {
    if (pending_.empty()) return;
    undo_.push_back(std::move(pending_));
    pending_.clear();
    while (undo_.size() > kDepth) {
        Destroy(undo_.front());
        undo_.pop_front();
    }
    Destroy(redo_);
}

int SchematicHistory::Undo(CUIKSchematicView* view) { return Apply(view, undo_, redo_); }

int SchematicHistory::Redo(CUIKSchematicView* view) { return Apply(view, redo_, undo_); }

int SchematicHistory::Apply(CUIKSchematicView* view, std::deque<Step>& from, std::deque<Step>& to) {
    Destroy(pending_);
    if (from.empty() || !view) return 0;
    Step step = std::move(from.back());
    from.pop_back();
    // The selection names drawn nodes that the restore replaces.
    view->DeselectAll(0, 1);
    Step opposite;
    for (const Kept& kept : step) opposite.push_back(Restore(view, kept));
    to.push_back(std::move(opposite));
    SetLevelModified(1);
    view->UpdateScriptLayout();
    if (CUIKVectorWindow* window = view->GetVectorWindow()) window->Draw(nullptr, true, nullptr, false);
    return 1;
}

SchematicHistory::Kept SchematicHistory::Restore(CUIKSchematicView* view, const Kept& kept) {
    QzBehavior* live = BehaviorOfId(kept.script);
    QzObject* ownerObject = kept.owner ? QzGetObject(kept.owner) : nullptr;
    Kept replaced{kept.owner, 0, 0};
    if (live) {
        replaced = Take(live);
        if (VNode* node = GetNodeFromQzObject(live); node && IsVNodeKindOf(node, VT_SCRIPT)) {
            view->DeleteElement(node, nullptr, 0);
        } else {
            if (QzBeObject* owner = live->GetOwner()) owner->RemoveScript(live->GetID());
            DeleteEngineObjectByID(live->GetID(), view->GetSchematicEditor(), 1, 1);
        }
        replaced.script = 0;
    }
    QzBehavior* copy = BehaviorOfId(kept.copy);
    const bool ownerAlive = ownerObject && QzIsChildClassOf(ownerObject, QZCID_BEOBJECT);
    if (copy && ownerAlive && static_cast<QzBeObject*>(ownerObject)->AddScript(copy) == QZ_OK) {
        if (QzObjectArray* added = CreateQzObjectArray()) {
            added->InsertRear(copy);
            SendUINotification(UINotify::ScriptsLoaded, view->GetSchematicEditor(), added);
            DeleteQzObjectArray(added);
        }
        view->ReloadGraph(copy);
        copy->SetInterfaceChunk(nullptr);
        replaced.script = copy->GetID();
    } else if (copy) {
        // Its object is gone: the script has nowhere to go back to.
        QzDeleteObject(copy->GetID());
    }
    Rename(kept.script, replaced.script);
    return replaced;
}

void SchematicHistory::Rename(QZ_ID from, QZ_ID to) {
    if (!from || from == to) return;
    for (std::deque<Step>* steps : {&undo_, &redo_})
        for (Step& step : *steps)
            for (Kept& kept : step)
                if (kept.script == from) kept.script = to;
}

void SchematicHistory::Clear() {
    Destroy(pending_);
    Destroy(undo_);
    Destroy(redo_);
}

void SchematicHistory::Destroy(Step& step) {
    for (const Kept& kept : step)
        if (kept.copy && QzGetObject(kept.copy)) QzDeleteObject(kept.copy);
    step.clear();
}

void SchematicHistory::Destroy(std::deque<Step>& steps) {
    for (Step& step : steps) Destroy(step);
    steps.clear();
}
