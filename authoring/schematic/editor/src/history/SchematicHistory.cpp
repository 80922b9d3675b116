// The schematic's undo history (SchematicHistory.h): what an edit to come
// gets as its step, the lists of steps for undo and redo with their stamps
// in the order of every editor's edits, and the renames that keep the
// steps naming the objects a step put back makes again. The steps
// themselves, one type per kind, are in SchematicSteps.h.
#include "schematic/editor/history/SchematicHistory.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "SchematicSteps.h"

// The history's lists as a step being put back sees them: the steps kept
// there follow the objects it makes again.
class SchematicHistory::KeptSteps : public schematic_history::KeptSteps {
public:
    explicit KeptSteps(SchematicHistory& history) : history_(history) {}

    void Follow(const schematic_history::IdMap& renamed, const schematic_history::IdMap& renamedEnds,
                schematic_history::Step* also) override {
        if (renamed.empty() && renamedEnds.empty()) return;
        if (also) also->Follow(renamed, renamedEnds);
        for (std::deque<UndoStep>* steps : {&history_.undo_, &history_.redo_})
            for (UndoStep& step : *steps)
                for (auto& kept : step) kept->Follow(renamed, renamedEnds);
    }

    void RenameScript(QZ_ID from, QZ_ID to) override {
        if (!from || from == to) return;
        if (to) schematic_history::RenameInValues(from, to);
        for (std::deque<UndoStep>* steps : {&history_.undo_, &history_.redo_})
            for (UndoStep& step : *steps)
                for (auto& kept : step)
                    if (kept->script == from) kept->script = to;
    }

private:
    SchematicHistory& history_;
};

SchematicHistory::SchematicHistory() = default;

SchematicHistory::~SchematicHistory() {
    // The engine may be gone at the program's end; its objects went with it.
    pending_.clear();
    undo_.clear();
    redo_.clear();
}

void SchematicHistory::Prepare(const SchematicHistoryParts& parts, VNode* picked) {
    PrepareGesture(parts, picked);
    KeepPrepared();
}

void SchematicHistory::PrepareGesture(const SchematicHistoryParts& parts, VNode* picked) {
    DropPending();
    std::vector<QzBehavior*> scripts;
    auto add = [&scripts](QzBehavior* s) {
        if (s && s->GetOwner() && std::find(scripts.begin(), scripts.end(), s) == scripts.end()) scripts.push_back(s);
    };
    add(schematic_history::ScriptBehaviorOf(picked));
    for (int i = 0; i < parts.selection.GetSelectionCount(); ++i)
        add(schematic_history::ScriptBehaviorOf(parts.selection.GetSelectedElement(i)));
    pendingPicked_ = picked ? picked->GetID() : 0;
    for (QzBehavior* s : scripts) named_.push_back(s->GetID());
    if (!named_.empty()) pendingDropped_ = schematic_history::DroppedIds(parts.droppedWhilePlaying);
}

void SchematicHistory::KeepPrepared() { TakeNamed(); }

void SchematicHistory::KeepGesture(const SchematicHistoryParts& parts, SchematicGesture gesture, VNode* link) {
    const bool boxes = pending_.empty() && named_.size() == 1 &&
                       (gesture == SchematicGesture::Move || gesture == SchematicGesture::Resize ||
                        (gesture == SchematicGesture::Link && link));
    // A script deleted since the press has nothing left to copy.
    QzBehavior* script = boxes ? schematic_history::BehaviorOfId(named_.front()) : nullptr;
    if (script && script->GetOwner()) {
        VNode* picked = pendingPicked_ ? GetSchematicNode(pendingPicked_) : nullptr;
        if (std::unique_ptr<schematic_history::MoveStep> moved =
                schematic_history::MoveStep::Keep(parts, script, picked, gesture, link)) {
            pending_.push_back(std::move(moved));
            named_.clear();
            return;
        }
    }
    TakeNamed();
}

void SchematicHistory::ForgetNamed() {
    named_.clear();
    pendingDropped_.clear();
    pendingPicked_ = 0;
}

void SchematicHistory::TakeNamed() {
    for (QZ_ID id : named_) {
        // A script deleted since the press has nothing left to copy.
        QzBehavior* script = schematic_history::BehaviorOfId(id);
        if (!script || !script->GetOwner()) continue;
        std::unique_ptr<schematic_history::ScriptCopyStep> kept =
            schematic_history::ScriptCopyStep::Take(pendingDropped_, script);
        if (kept->copy) pending_.push_back(std::move(kept));
    }
    named_.clear();
}

void SchematicHistory::PrepareRemoval(const SchematicHistoryParts& parts, VNode* picked) {
    DropPending();
    // The deletion takes the selection alone, wherever the pointer rests (on
    // the script's empty room, say): the picked node is no part of it.
    const std::vector<VNode*> boxes =
        parts.clipboard ? schematic_history::BoxesStep::KeptAlone(parts, nullptr) : std::vector<VNode*>{};
    if (boxes.empty()) {
        Prepare(parts, picked);
        return;
    }
    VNode* scriptNode = boxes.front()->GetParent();
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    auto kept = std::make_unique<schematic_history::BoxesStep>();
    kept->owner = drawn->GetQzBehavior()->GetOwner()->GetID();
    kept->script = drawn->GetQzBehavior()->GetID();
    kept->height = drawn->GetHeight();
    kept->Keep(parts, boxes);
    pending_.push_back(std::move(kept));
}

void SchematicHistory::PrepareAddition(VNode* scriptNode) {
    DropPending();
    auto* drawn =
        scriptNode && IsVNodeKindOf(scriptNode, VT_SCRIPT) ? static_cast<VScript*>(scriptNode->GetObject()) : nullptr;
    QzBehavior* script = drawn && !drawn->IsGraphHidden() ? drawn->GetQzBehavior() : nullptr;
    if (!script || !script->GetOwner()) return;
    auto kept = std::make_unique<schematic_history::AdditionStep>();
    kept->owner = script->GetOwner()->GetID();
    kept->script = script->GetID();
    kept->height = drawn->GetHeight();
    awaitingAdded_ = kept.get();
    pending_.push_back(std::move(kept));
}

void SchematicHistory::NoteAdded(const std::vector<QzBehavior*>& added) {
    if (!awaitingAdded_) return;
    schematic_history::AdditionStep& kept = *awaitingAdded_;
    awaitingAdded_ = nullptr;
    QzBehavior* script = schematic_history::BehaviorOfId(kept.script);
    if (!script) return;
    // A sorted copy: a paste of hundreds of blocks looks each of the script's
    // behaviors up in it, and a hash set would be made node by node.
    std::vector<QzBehavior*> made(added.begin(), added.end());
    std::sort(made.begin(), made.end());
    kept.added.clear();
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
        if (std::binary_search(made.begin(), made.end(), script->GetSubBehavior(i)))
            kept.added.push_back(static_cast<std::size_t>(i));
}

void SchematicHistory::CommitEdit() {
    SetLevelModified(1);
    // A paste that deletes a box it could not place commits midway: its
    // step waits for the list of what it added.
    if ((pending_.empty() && named_.empty()) || awaitingAdded_) return;
    // A script named by a gesture and changed without its copy made first
    // has no state to go back to: no step is better than a wrong one.
    named_.clear();
    for (auto& kept : pending_)
        if (!kept->Settle()) {
            kept->Discard();
            kept.reset();
        }
    pending_.erase(std::remove(pending_.begin(), pending_.end(), nullptr), pending_.end());
    if (pending_.empty()) return;
    UndoStep step = std::move(pending_);
    pending_.clear();
    Push(std::move(step));
}

void SchematicHistory::NoteMade(QzBehavior* script) {
    if (!script || !script->GetOwner()) return;
    UndoStep step;
    step.push_back(schematic_history::ScriptCopyStep::Made(script));
    Push(std::move(step));
}

void SchematicHistory::Push(UndoStep step) {
    undo_.push_back(std::move(step));
    undoStamps_.push_back(NextUndoStamp());
    while (undo_.size() > kDepth) {
        Destroy(undo_.front());
        undo_.pop_front();
        undoStamps_.pop_front();
    }
    Destroy(redo_);
    redoStamps_.clear();
}

int SchematicHistory::Undo(const SchematicHistoryParts& parts, CUIKVectorWindow* window) {
    return Apply(parts, window, undo_, redo_, undoStamps_, redoStamps_);
}

int SchematicHistory::Redo(const SchematicHistoryParts& parts, CUIKVectorWindow* window) {
    return Apply(parts, window, redo_, undo_, redoStamps_, undoStamps_);
}

int SchematicHistory::Apply(const SchematicHistoryParts& parts, CUIKVectorWindow* window, std::deque<UndoStep>& from,
                            std::deque<UndoStep>& to, std::deque<std::uint64_t>& fromStamps,
                            std::deque<std::uint64_t>& toStamps) {
    DropPending();
    if (from.empty()) return 0;
    UndoStep step = std::move(from.back());
    from.pop_back();
    fromStamps.pop_back();
    // The selection names drawn nodes that the restore replaces.
    parts.selection.DeselectAll(parts.window, 0, 1);
    KeptSteps steps(*this);
    const schematic_history::StepContext context{parts, steps};
    UndoStep opposite;
    for (auto& kept : step)
        if (schematic_history::StepPtr replaced = kept->PutBack(context)) opposite.push_back(std::move(replaced));
    to.push_back(std::move(opposite));
    toStamps.push_back(NextUndoStamp());
    SetLevelModified(1);
    // The column's layout draws the view's window; drawn twice, a small
    // step's undo would cost two pictures.
    parts.column.UpdateScriptLayout(parts.window);
    if (window && parts.column.IsLayoutFrozen()) window->Draw(nullptr, true, nullptr, false);
    return 1;
}

void SchematicHistory::Clear() {
    DropPending();
    Destroy(undo_);
    Destroy(redo_);
    undoStamps_.clear();
    redoStamps_.clear();
}

void SchematicHistory::DropPending() {
    Destroy(pending_);
    named_.clear();
    pendingDropped_.clear();
    pendingPicked_ = 0;
    awaitingAdded_ = nullptr;
}

void SchematicHistory::Destroy(UndoStep& step) {
    for (auto& kept : step) kept->Discard();
    step.clear();
}

void SchematicHistory::Destroy(std::deque<UndoStep>& steps) {
    for (UndoStep& step : steps) Destroy(step);
    steps.clear();
}
