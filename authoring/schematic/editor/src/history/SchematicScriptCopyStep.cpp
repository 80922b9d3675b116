// The whole-script step of the schematic's undo history (ScriptCopyStep in
// SchematicSteps.h): the copy of a script before an edit, and how it is put
// back into the live script, or brings a deleted script back, or deletes
// one the edit made. What the copy does not carry goes beside it and comes
// back with it: the connections of its parameters with the outside, the
// scenes that held it, the marks of boxes dropped while the composition
// ran; the author's breakpoints and the play's run states stay with the
// live boxes they were on.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/parts/SchematicViewPersistence.h"
#include "uikit/UIKEditor.h"
#include "SchematicSteps.h"

namespace schematic_history {

namespace {

// What the script's own parameters read from and push to outside it.
void OwnTies(const Parameters& mine, std::vector<Connection>& found) {
    using Kind = Connection::Kind;
    for (std::size_t k = 0; k < mine.list.size(); ++k) {
        if (QzParameterIn* in = AsInput(mine.list[k])) {
            if (QzParameterIn* shared = in->GetSharedSource()) {
                if (!mine.Holds(shared->GetID())) found.push_back({k, shared->GetID(), Kind::SharedSource});
            } else if (QzParameterOut* source = in->GetDirectSource(); source && !mine.Holds(source->GetID())) {
                found.push_back({k, source->GetID(), Kind::Source});
            }
        } else if (QzParameterOut* out = AsOutput(mine.list[k])) {
            for (int i = 0; i < out->GetDestinationCount(); ++i)
                if (QzParameterOut* to = out->GetDestination(i); to && !mine.Holds(to->GetID()))
                    found.push_back({k, to->GetID(), Kind::Destination});
        }
    }
}

// Outside parameters that read from or push to the script's ones.
void HeldTies(const Parameters& mine, std::vector<Connection>& found) {
    using Kind = Connection::Kind;
    for (QzObject* o : AllOfClass(QZCID_PARAMETERIN)) {
        auto* in = static_cast<QzParameterIn*>(o);
        const QZ_ID source = in->GetSourceID();
        if (mine.Holds(in->GetID()) || !mine.Holds(source)) continue;
        const bool shared = in->GetSharedSource() != nullptr;
        found.push_back({mine.place.at(source), in->GetID(), shared ? Kind::HeldShared : Kind::HeldSource});
    }
    for (QzObject* o : AllOfClass(QZCID_PARAMETEROUT)) {
        auto* out = static_cast<QzParameterOut*>(o);
        if (mine.Holds(out->GetID())) continue;
        for (int i = 0; i < out->GetDestinationCount(); ++i)
            if (QzParameterOut* to = out->GetDestination(i); to && mine.Holds(to->GetID()))
                found.push_back({mine.place.at(to->GetID()), out->GetID(), Kind::HeldDestination});
    }
}

std::vector<Connection> OutsideConnections(QzBehavior* script) {
    const Parameters mine(script);
    std::vector<Connection> found;
    OwnTies(mine, found);
    HeldTies(mine, found);
    return found;
}

// Each connection made again with the parameter at its place in `script`.
void Reconnect(QzBehavior* script, const std::vector<Connection>& connections) {
    using Kind = Connection::Kind;
    const Parameters mine(script);
    for (const Connection& c : connections) {
        QzObject* other = QzGetObject(c.outside);
        if (c.place >= mine.list.size() || !other) continue;
        QzObject* own = mine.list[c.place];
        switch (c.kind) {
        case Kind::Source:
            if (AsInput(own) && AsOutput(other)) AsInput(own)->SetDirectSource(AsOutput(other));
            break;
        case Kind::SharedSource:
            if (AsInput(own) && AsInput(other)) AsInput(own)->ShareSourceWith(AsInput(other));
            break;
        case Kind::Destination:
            if (AsOutput(own) && AsOutput(other)) AddDestinationOnce(AsOutput(own), AsOutput(other));
            break;
        case Kind::HeldSource:
            if (AsInput(other) && AsOutput(own)) AsInput(other)->SetDirectSource(AsOutput(own));
            break;
        case Kind::HeldShared:
            if (AsInput(other) && AsInput(own)) AsInput(other)->ShareSourceWith(AsInput(own));
            break;
        case Kind::HeldDestination:
            if (AsOutput(other) && AsOutput(own)) AddDestinationOnce(AsOutput(other), AsOutput(own));
            break;
        }
    }
}

// The boxes of the live script before a restore, with the author's
// breakpoints on them and their behaviors' run states; the breakpoints'
// records go with the boxes.
std::vector<CarriedBox> LiveBoxes(DebuggingToolsWindowBase* tools, QzBehavior* live) {
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(live, behaviors);
    std::vector<CarriedBox> boxes;
    for (QzBehavior* b : behaviors) {
        CarriedBox box{b->GetID(), false, RunStateOf(b)};
        VNode* node = GetNodeFromQzObject(b);
        if (node && IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) &&
            static_cast<VBehaviorContainer*>(node->GetObject())->HasBreakpoint() && tools) {
            box.breakpoint = true;
            // The box goes with the restore: its record goes now.
            tools->RemoveBreakpointByElementId(static_cast<std::uint32_t>(node->GetID()));
        }
        boxes.push_back(std::move(box));
    }
    return boxes;
}

// Each box of `script`, drawn from the copy whose behaviors were
// `kept`, that stands for one of `boxes` gets its breakpoint and run state.
void CarryOver(DebuggingToolsWindowBase* tools, const std::vector<CarriedBox>& boxes, const std::vector<QZ_ID>& kept,
               QzBehavior* script) {
    std::unordered_map<QZ_ID, const CarriedBox*> byBehavior;
    for (const CarriedBox& box : boxes) byBehavior[box.behavior] = &box;
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    for (std::size_t k = 0; k < kept.size() && k < behaviors.size(); ++k) {
        const auto it = byBehavior.find(kept[k]);
        if (it == byBehavior.end()) continue;
        ApplyRunState(behaviors[k], it->second->run);
        if (!it->second->breakpoint || !tools) continue;
        if (VNode* node = GetNodeFromQzObject(behaviors[k])) tools->AddBreakpoint(node);
    }
}

// A link drawn in the live script before a restore, with whether it
// carries the author's breakpoint (whose record goes with the link's node).
struct LiveLink {
    LinkEnds ends;
    bool breakpoint = false;
};

std::vector<LiveLink> LiveLinks(DebuggingToolsWindowBase* tools, QzBehavior* live) {
    std::vector<VNode*> nodes;
    const std::vector<VLink*> drawn = DrawnLinksOf(live, &nodes);
    std::vector<LiveLink> links;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        LiveLink link{{drawn[i]->GetSourceQzID(), drawn[i]->GetDestinationQzID()}, drawn[i]->HasBreakpoint()};
        // The link goes with the restore: its record goes now.
        if (link.breakpoint && tools) tools->RemoveBreakpointByElementId(static_cast<std::uint32_t>(nodes[i]->GetID()));
        links.push_back(link);
    }
    return links;
}

// The links of `script`, drawn from `kept`'s copy, get the breakpoints of
// the live links they stand for, and those `kept` noted on links the live
// script no longer had (a link the undone edit took away).
void CarryOverLinks(DebuggingToolsWindowBase* tools, const std::vector<LiveLink>& links, const ScriptCopyStep& kept,
                    QzBehavior* script) {
    if (!tools) return;
    std::vector<LinkEnds> marked;
    for (const LiveLink& link : links)
        if (link.breakpoint) marked.push_back(link.ends);
    // A link noted with its breakpoint when the script was kept, that the
    // live script did not hold, comes back with it.
    for (const LinkEnds& noted : kept.linkBreakpoints) {
        const bool live = std::any_of(links.begin(), links.end(), [&](const LiveLink& l) { return l.ends == noted; });
        if (!live) marked.push_back(noted);
    }
    if (marked.empty()) return;
    const std::vector<QZ_ID> ends = LinkEndsOf(script);
    std::unordered_map<QZ_ID, QZ_ID> drawnFrom;
    for (std::size_t k = 0; k < kept.ends.size() && k < ends.size(); ++k) drawnFrom[kept.ends[k]] = ends[k];
    auto now = [&drawnFrom](QZ_ID id) {
        const auto it = drawnFrom.find(id);
        return it == drawnFrom.end() ? QZ_ID{0} : it->second;
    };
    std::vector<VNode*> nodes;
    const std::vector<VLink*> drawn = DrawnLinksOf(script, &nodes);
    for (const LinkEnds& m : marked) {
        const LinkEnds wanted{now(m.source), now(m.destination)};
        if (!wanted.source || !wanted.destination) continue;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i]->GetSourceQzID() == wanted.source && drawn[i]->GetDestinationQzID() == wanted.destination &&
                !drawn[i]->HasBreakpoint())
                tools->AddBreakpoint(nodes[i]);
    }
}

// A script that comes back as a new object joins the scenes that held the
// deleted one, with the flags it had there.
void RejoinScenes(QzBehavior* script, const std::vector<ScriptCopyStep::SceneEntry>& scenes) {
    for (const ScriptCopyStep::SceneEntry& entry : scenes) {
        QzObject* o = QzGetObject(entry.scene);
        if (!o || !QzIsChildClassOf(o, QZCID_SCENE)) continue;
        auto* scene = static_cast<QzScene*>(o);
        if (!script->IsInScene(scene, nullptr)) scene->AddObjectToScene(script, 0);
        scene->SetObjectFlags(script, entry.flags);
    }
}

}  // namespace

std::unique_ptr<ScriptCopyStep> ScriptCopyStep::Take(const std::vector<std::int32_t>& dropped, QzBehavior* script) {
    auto step = std::make_unique<ScriptCopyStep>();
    ScriptCopyStep& kept = *step;
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    for (QzBehavior* b : behaviors) kept.behaviors.push_back(b->GetID());
    kept.ends = LinkEndsOf(script);
    for (VLink* link : DrawnLinksOf(script))
        if (link->HasBreakpoint()) kept.linkBreakpoints.push_back({link->GetSourceQzID(), link->GetDestinationQzID()});
    kept.owner = script->GetOwner() ? script->GetOwner()->GetID() : 0;
    kept.script = script->GetID();
    kept.connections = OutsideConnections(script);
    kept.droppedWhilePlaying = DroppedWhilePlaying(dropped, script);
    for (int i = 0; i < script->GetSceneCount(); ++i)
        if (QzScene* scene = script->GetScene(i, nullptr))
            kept.scenes.push_back({scene->GetID(), scene->GetObjectFlags(script)});
    // The drawn graph goes with the copy in its interface chunk, as when a
    // script is copied to another object; the live script does not keep it.
    if (VNode* node = GetNodeFromQzObject(script); node && IsVNodeKindOf(node, VT_SCRIPT)) {
        VManager::SaveBehaviorGeometry(node, nullptr, 1);
        kept.height = static_cast<VScript*>(node->GetObject())->GetHeight();
    }
    std::string name = script->GetName() ? script->GetName() : "";
    QzObject* copy = nullptr;
    script->CreateCopy(name.data(), &copy);
    script->SetInterfaceChunk(nullptr);
    kept.copy = copy ? copy->GetID() : 0;
    return step;
}

std::unique_ptr<ScriptCopyStep> ScriptCopyStep::Made(QzBehavior* script) {
    // Kept without a copy: the script did not exist before the step.
    auto step = std::make_unique<ScriptCopyStep>();
    step->owner = script->GetOwner()->GetID();
    step->script = script->GetID();
    return step;
}

void ScriptCopyStep::PutBackInto(const StepContext& c, QzBehavior* live, QzBehavior* copyObject) {
    const SchematicHistoryParts& parts = c.parts;
    // The boxes go: the view's marks of them go too.
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(live, behaviors);
    for (QzBehavior* b : behaviors)
        if (VNode* node = GetNodeFromQzObject(b)) parts.droppedWhilePlaying.Remove(ListEntry(node));
    if (VNode* node = GetNodeFromQzObject(live); node && IsVNodeKindOf(node, VT_SCRIPT))
        parts.persistence.ForgetDrawnScript(node);
    EmptyGraph(live);
    copyObject->CopyInto(live);
    if (copyObject->GetName()) live->SetName(copyObject->GetName());
    QzDeleteObject(copyObject->GetID());
}

StepPtr ScriptCopyStep::PutBack(const StepContext& c) {
    const SchematicHistoryParts& parts = c.parts;
    const std::vector<std::int32_t> dropped = DroppedIds(parts.droppedWhilePlaying);
    QzBehavior* live = BehaviorOfId(script);
    QzBehavior* copyObject = BehaviorOfId(copy);
    if (!live || !copyObject) return Replace(c, live, copyObject, dropped);
    // The script keeps its id: only what it holds is put back.
    std::unique_ptr<ScriptCopyStep> replaced = Take(dropped, live);
    const RunState running = RunStateOf(live);
    const std::vector<CarriedBox> boxes = LiveBoxes(parts.debuggingTools, live);
    const std::vector<LiveLink> links = LiveLinks(parts.debuggingTools, live);
    PutBackInto(c, live, copyObject);
    ApplyRunState(live, running);
    Reconnect(live, connections);
    parts.persistence.ReloadBehaviorGraph(live);
    CarryOver(parts.debuggingTools, boxes, behaviors, live);
    CarryOverLinks(parts.debuggingTools, links, *this, live);
    RenameBehaviors(c, live, *replaced);
    KeepHeight(live, height);
    MarkDroppedWhilePlaying(parts.creation, live, droppedWhilePlaying);
    live->SetInterfaceChunk(nullptr);
    return replaced;
}

StepPtr ScriptCopyStep::Replace(const StepContext& c, QzBehavior* live, QzBehavior* copyObject,
                                const std::vector<std::int32_t>& dropped) {
    const SchematicHistoryParts& parts = c.parts;
    QzObject* ownerObject = owner ? QzGetObject(owner) : nullptr;
    auto replaced = std::make_unique<ScriptCopyStep>();
    replaced->owner = owner;
    if (live) {
        // The script did not exist then: it goes, kept for redo.
        replaced = Take(dropped, live);
        if (VNode* node = GetNodeFromQzObject(live); node && IsVNodeKindOf(node, VT_SCRIPT)) {
            parts.removal.RemoveNode(parts.window, node, nullptr, 0);
        } else {
            if (QzBeObject* holder = live->GetOwner()) holder->RemoveScript(live->GetID());
            DeleteEngineObjectByID(live->GetID(), parts.editor, 1, 1);
        }
        replaced->script = 0;
    }
    const bool ownerAlive = ownerObject && QzIsChildClassOf(ownerObject, QZCID_BEOBJECT);
    if (copyObject && ownerAlive && static_cast<QzBeObject*>(ownerObject)->AddScript(copyObject) == QZ_OK) {
        // A script that was deleted comes back as a new engine object.
        Reconnect(copyObject, connections);
        RejoinScenes(copyObject, scenes);
        if (QzObjectArray* added = CreateQzObjectArray()) {
            added->InsertRear(copyObject);
            SendUINotification(UINotify::ScriptsLoaded, parts.editor, added);
            DeleteQzObjectArray(added);
        }
        parts.persistence.ReloadBehaviorGraph(copyObject);
        KeepHeight(copyObject, height);
        MarkDroppedWhilePlaying(parts.creation, copyObject, droppedWhilePlaying);
        copyObject->SetInterfaceChunk(nullptr);
        replaced->script = copyObject->GetID();
    } else if (copyObject) {
        // Its object is gone: the script has nowhere to go back to.
        QzDeleteObject(copyObject->GetID());
    }
    c.steps.RenameScript(script, replaced->script);
    return replaced;
}

void ScriptCopyStep::RenameBehaviors(const StepContext& c, QzBehavior* live, Step& replaced) const {
    std::vector<QzBehavior*> drawn;
    CollectBehaviors(live, drawn);
    std::unordered_map<QZ_ID, QZ_ID> renamed;
    for (std::size_t k = 0; k < behaviors.size() && k < drawn.size(); ++k) renamed[behaviors[k]] = drawn[k]->GetID();
    const std::vector<QZ_ID> endsNow = LinkEndsOf(live);
    std::unordered_map<QZ_ID, QZ_ID> renamedEnds;
    for (std::size_t k = 0; k < ends.size() && k < endsNow.size(); ++k) renamedEnds[ends[k]] = endsNow[k];
    c.steps.Follow(renamed, renamedEnds, &replaced);
}

void ScriptCopyStep::Discard() {
    if (copy && QzGetObject(copy)) QzDeleteObject(copy);
}

void ScriptCopyStep::Follow(const IdMap& renamed, const IdMap& renamedEnds) {
    for (QZ_ID& id : behaviors) id = Renamed(renamed, id);
    for (QZ_ID& id : ends) id = Renamed(renamedEnds, id);
    for (LinkEnds& link : linkBreakpoints) {
        link.source = Renamed(renamedEnds, link.source);
        link.destination = Renamed(renamedEnds, link.destination);
    }
}

}  // namespace schematic_history
