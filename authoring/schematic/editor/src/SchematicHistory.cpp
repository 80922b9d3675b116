#include "schematic/editor/SchematicHistory.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/SchematicClipboard.h"
#include "schematic/editor/SchematicCreation.h"
#include "schematic/editor/SchematicRemoval.h"
#include "schematic/editor/SchematicScriptColumn.h"
#include "schematic/editor/SchematicSelection.h"
#include "schematic/editor/SchematicViewParts.h"
#include "schematic/editor/SchematicViewPersistence.h"
#include "uikit/UIKEditor.h"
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

QzParameterIn* AsInput(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_PARAMETERIN) ? static_cast<QzParameterIn*>(o) : nullptr;
}

QzParameterOut* AsOutput(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}

// The parameters of a script and of everything in it, in an order that a
// copy of the script repeats: the same place names the same parameter.
struct Parameters {
    std::vector<QzObject*> list;
    std::unordered_map<QZ_ID, std::size_t> place;

    explicit Parameters(QzBehavior* script) { Collect(script); }
    bool Holds(QZ_ID id) const { return place.count(id) != 0; }

private:
    void Add(QzObject* o) {
        if (o && place.emplace(o->GetID(), list.size()).second) list.push_back(o);
    }
    void Collect(QzBehavior* b) {
        Add(b->GetTargetParameter());
        for (int i = 0; i < b->GetInputParameterCount(); ++i) Add(b->GetInputParameter(i));
        for (int i = 0; i < b->GetOutputParameterCount(); ++i) Add(b->GetOutputParameter(i));
        for (int i = 0; i < b->GetLocalParameterCount(); ++i) Add(b->GetLocalParameter(i));
        for (int i = 0; i < b->GetParameterOperationCount(); ++i)
            if (QzParameterOperation* op = b->GetParameterOperation(i)) {
                Add(op->GetInParameter1());
                Add(op->GetInParameter2());
                Add(op->GetOutParameter());
            }
        for (int i = 0; i < b->GetSubBehaviorCount(); ++i)
            if (QzBehavior* sub = b->GetSubBehavior(i)) Collect(sub);
    }
};

// The behaviors of a script, each after the one holding it, in an order
// that a copy of the script repeats.
void CollectBehaviors(QzBehavior* b, std::vector<QzBehavior*>& out) {
    for (int i = 0; i < b->GetSubBehaviorCount(); ++i)
        if (QzBehavior* sub = b->GetSubBehavior(i)) {
            out.push_back(sub);
            CollectBehaviors(sub, out);
        }
}

// The engine objects a drawn link of the script can end on: the inputs and
// outputs of the script and of its behaviors, then its parameters, in an
// order a copy of the script repeats.
std::vector<QZ_ID> LinkEndsOf(QzBehavior* script) {
    std::vector<QzBehavior*> behaviors{script};
    CollectBehaviors(script, behaviors);
    std::vector<QZ_ID> ends;
    for (QzBehavior* b : behaviors) {
        for (int i = 0; i < b->GetInputCount(); ++i) ends.push_back(b->GetInput(i) ? b->GetInput(i)->GetID() : 0);
        for (int i = 0; i < b->GetOutputCount(); ++i) ends.push_back(b->GetOutput(i) ? b->GetOutput(i)->GetID() : 0);
    }
    for (QzObject* p : Parameters(script).list) ends.push_back(p->GetID());
    return ends;
}

// The drawn links of the script: those of its band and of each box.
std::vector<VLink*> DrawnLinksOf(QzBehavior* script, std::vector<VNode*>* nodes = nullptr) {
    std::vector<QzBehavior*> behaviors{script};
    CollectBehaviors(script, behaviors);
    std::vector<VLink*> links;
    // A link is listed by both its ends: seen once, by a set, as a walk of
    // the links found so far at each would grow with their square.
    std::unordered_set<VLink*> seen;
    for (QzBehavior* b : behaviors) {
        VNode* node = GetNodeFromQzObject(b);
        if (!node || !IsVNodeKindOf(node, VT_PARAMABLE)) continue;
        CUIKList list;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&list, 0);
        for (list.Rewind(); !list.IsAtEnd(); list.Next()) {
            auto* n = static_cast<VNode*>(list.GetCurrent());
            if (!n || !IsVNodeKindOf(n, VT_LINK)) continue;
            auto* link = static_cast<VLink*>(n->GetObject());
            if (!seen.insert(link).second) continue;
            links.push_back(link);
            if (nodes) nodes->push_back(n);
        }
    }
    return links;
}

void* ListEntry(VNode* node) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(node->GetID())); }

// Every live object of a parameter class, the script's own included.
std::vector<QzObject*> AllOfClass(QZ_CLASSID cid) {
    std::vector<QzObject*> objects;
    QzObjectArray* found = CreateQzObjectArray();
    if (!found) return objects;
    if (QzGetObjectListByType(cid, found, 1) == QZ_OK)
        for (int i = 0; i < found->GetCount(); ++i)
            if (QzObject* o = found->Seek(i)) objects.push_back(o);
    DeleteQzObjectArray(found);
    return objects;
}

// The parameter types whose value is the id of a script or behavior.
constexpr QzGUID kScriptParameterType{0x7EA4176D, 0x1B405D30};
constexpr QzGUID kBehaviorParameterType{0x286B19DB, 0x21185D4F};

// Every parameter whose value names the behavior `from` names `to`.
void RenameInValues(QZ_ID from, QZ_ID to) {
    for (QzObject* o : AllOfClass(QZCID_PARAMETEROUT)) {
        auto* p = static_cast<QzParameterOut*>(o);
        if (!(p->GetGUID() == kScriptParameterType) && !(p->GetGUID() == kBehaviorParameterType)) continue;
        QZ_ID value = 0;
        if (p->GetValue(&value, 0) == QZ_OK && value == from) p->SetValue(&to);
    }
}

void AddDestinationOnce(QzParameterOut* from, QzParameterOut* to) {
    for (int i = 0; i < from->GetDestinationCount(); ++i)
        if (from->GetDestination(i) == to) return;
    from->AddDestination(to);
}

// The graph's reader rounds a band up to the height its contents need, and
// a band new in the column is drawn lower than that: a band brought back
// is given the height it had when it was kept.
void KeepHeight(QzBehavior* script, float height) {
    VNode* node = height > 0.0f ? GetNodeFromQzObject(script) : nullptr;
    if (!node || !IsVNodeKindOf(node, VT_SCRIPT)) return;
    auto* drawn = static_cast<VScript*>(node->GetObject());
    drawn->AddHeight(height - drawn->GetHeight());
}

// The script's empty shell: what it held is deleted, the script object
// itself (its id, owner and scenes) stays. Parameters go before the
// behaviors that may export them.
void EmptyGraph(QzBehavior* script) {
    auto deleteAll = [](int count, auto remove) {
        for (int i = count - 1; i >= 0; --i)
            if (QzObject* o = remove(i)) QzDeleteObject(o->GetID());
    };
    deleteAll(script->GetSubBehaviorLinkCount(), [script](int i) { return script->RemoveSubBehaviorLink(i); });
    script->RemoveLinkActiveInNFrames();
    deleteAll(script->GetParameterOperationCount(), [script](int i) { return script->RemoveParameterOperation(i); });
    deleteAll(script->GetLocalParameterCount(), [script](int i) { return script->RemoveLocalParameter(i); });
    // An exported parameter belongs to the behavior that exports it.
    deleteAll(script->GetInputParameterCount(), [script](int i) -> QzObject* {
        QzParameterIn* p = script->RemoveInputParameter(i);
        return p && p->GetOwner() == script ? p : nullptr;
    });
    deleteAll(script->GetOutputParameterCount(), [script](int i) -> QzObject* {
        QzParameterOut* p = script->RemoveOutputParameter(i);
        return p && p->GetOwner() == script ? p : nullptr;
    });
    if (QzParameterIn* target = script->RemoveTargetParameter()) QzDeleteObject(target->GetID());
    // The script's class is made again once, not at each of its behaviors.
    QzBehavior::HoldCompatibleClasses();
    deleteAll(script->GetSubBehaviorCount(), [script](int i) { return script->RemoveSubBehavior(i); });
    QzBehavior::ReleaseCompatibleClasses();
    for (int i = script->GetInputCount() - 1; i >= 0; --i) script->DeleteInput(i);
    for (int i = script->GetOutputCount() - 1; i >= 0; --i) script->DeleteOutput(i);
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

namespace {

using Connection = SchematicHistory::Connection;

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

}  // namespace

std::vector<SchematicHistory::Connection> SchematicHistory::OutsideConnections(QzBehavior* script) {
    const Parameters mine(script);
    std::vector<Connection> found;
    OwnTies(mine, found);
    HeldTies(mine, found);
    return found;
}

void SchematicHistory::Reconnect(QzBehavior* script, const std::vector<Connection>& connections) {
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

std::vector<std::int32_t> SchematicHistory::DroppedIds(CUIKList& marked) {
    std::vector<std::int32_t> ids;
    for (marked.Rewind(); !marked.IsAtEnd(); marked.Next())
        ids.push_back(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(marked.GetCurrent())));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::size_t> SchematicHistory::DroppedWhilePlaying(const std::vector<std::int32_t>& dropped,
                                                               QzBehavior* script) {
    std::vector<std::size_t> places;
    if (dropped.empty()) return places;
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    for (std::size_t k = 0; k < behaviors.size(); ++k)
        if (VNode* node = GetNodeFromQzObject(behaviors[k]);
            node && std::binary_search(dropped.begin(), dropped.end(), static_cast<std::int32_t>(node->GetID())))
            places.push_back(k);
    return places;
}

void SchematicHistory::MarkDroppedWhilePlaying(SchematicCreation& creation, QzBehavior* script,
                                               const std::vector<std::size_t>& places) {
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    for (std::size_t k : places) {
        VNode* node = k < behaviors.size() ? GetNodeFromQzObject(behaviors[k]) : nullptr;
        // Its frame is the one its depth gives, as at the drop.
        if (node && IsVNodeKindOf(node, VT_BEHAVIOR)) creation.MarkDroppedWhilePlaying(node);
    }
}

SchematicHistory::RunState SchematicHistory::RunStateOf(QzBehavior* b) {
    RunState state;
    state.active = b->IsActive();
    for (int i = 0; i < b->GetInputCount(); ++i) state.inputs.push_back(b->IsInputActive(i) != 0 ? 1 : 0);
    for (int i = 0; i < b->GetOutputCount(); ++i) state.outputs.push_back(b->IsOutputActive(i) != 0 ? 1 : 0);
    return state;
}

void SchematicHistory::ApplyRunState(QzBehavior* b, const RunState& state) {
    b->SetFlags((b->GetFlags() & ~QZBEHAVIOR_ACTIVE) | state.active);
    for (int i = 0; i < b->GetInputCount() && i < static_cast<int>(state.inputs.size()); ++i)
        b->ActivateInput(i, state.inputs[i]);
    for (int i = 0; i < b->GetOutputCount() && i < static_cast<int>(state.outputs.size()); ++i)
        b->ActivateOutput(i, state.outputs[i]);
}

std::vector<SchematicHistory::LiveBox> SchematicHistory::LiveBoxes(DebuggingToolsWindowBase* tools, QzBehavior* live) {
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(live, behaviors);
    std::vector<LiveBox> boxes;
    for (QzBehavior* b : behaviors) {
        LiveBox box{b->GetID(), false, RunStateOf(b)};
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

void SchematicHistory::CarryOver(DebuggingToolsWindowBase* tools, const std::vector<LiveBox>& boxes, const Kept& kept,
                                 QzBehavior* script) {
    std::unordered_map<QZ_ID, const LiveBox*> byBehavior;
    for (const LiveBox& box : boxes) byBehavior[box.behavior] = &box;
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    for (std::size_t k = 0; k < kept.behaviors.size() && k < behaviors.size(); ++k) {
        const auto it = byBehavior.find(kept.behaviors[k]);
        if (it == byBehavior.end()) continue;
        ApplyRunState(behaviors[k], it->second->run);
        if (!it->second->breakpoint || !tools) continue;
        if (VNode* node = GetNodeFromQzObject(behaviors[k])) tools->AddBreakpoint(node);
    }
}

std::vector<SchematicHistory::LiveLink> SchematicHistory::LiveLinks(DebuggingToolsWindowBase* tools, QzBehavior* live) {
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

void SchematicHistory::CarryOverLinks(DebuggingToolsWindowBase* tools, const std::vector<LiveLink>& links,
                                      const Kept& kept, QzBehavior* script) {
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

SchematicHistory::Kept SchematicHistory::Take(const std::vector<std::int32_t>& dropped, QzBehavior* script) {
    Kept kept;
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
    return kept;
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
    add(ScriptBehaviorOf(picked));
    for (int i = 0; i < parts.selection.GetSelectionCount(); ++i) add(ScriptBehaviorOf(parts.selection.GetElement(i)));
    for (QzBehavior* s : scripts) {
        Kept kept;
        kept.deferred = true;
        kept.script = s->GetID();
        pending_.push_back(std::move(kept));
    }
    if (!pending_.empty()) pendingDropped_ = DroppedIds(parts.droppedWhilePlaying);
}

void SchematicHistory::KeepPrepared() {
    Step taken;
    for (Kept& named : pending_) {
        if (!named.deferred) {
            taken.push_back(std::move(named));
            continue;
        }
        // A script deleted since the press has nothing left to copy.
        QzBehavior* script = BehaviorOfId(named.script);
        if (!script || !script->GetOwner()) continue;
        Kept kept = Take(pendingDropped_, script);
        if (kept.copy) taken.push_back(std::move(kept));
    }
    pending_ = std::move(taken);
}

void SchematicHistory::PrepareAddition(VNode* scriptNode) {
    DropPending();
    auto* drawn =
        scriptNode && IsVNodeKindOf(scriptNode, VT_SCRIPT) ? static_cast<VScript*>(scriptNode->GetObject()) : nullptr;
    QzBehavior* script = drawn && !drawn->IsGraphHidden() ? drawn->GetQzBehavior() : nullptr;
    if (!script || !script->GetOwner()) return;
    Kept kept;
    kept.owner = script->GetOwner()->GetID();
    kept.script = script->GetID();
    kept.addition = true;
    kept.height = drawn->GetHeight();
    pending_.push_back(std::move(kept));
    awaitingAdded_ = true;
}

void SchematicHistory::NoteAdded(const std::vector<QzBehavior*>& added) {
    if (!awaitingAdded_) return;
    awaitingAdded_ = false;
    Kept& kept = pending_.front();
    QzBehavior* script = BehaviorOfId(kept.script);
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

void SchematicHistory::Commit() {
    // A paste that deletes a box it could not place commits midway: its
    // step waits for the list of what it added.
    if (pending_.empty() || awaitingAdded_) return;
    // A script named by a gesture and changed without its copy made first
    // has no state to go back to: no step is better than a wrong one.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const Kept& k) { return k.deferred; }),
                   pending_.end());
    if (pending_.empty()) return;
    Step step = std::move(pending_);
    pending_.clear();
    Push(std::move(step));
}

void SchematicHistory::NoteMade(QzBehavior* script) {
    if (!script || !script->GetOwner()) return;
    // Kept without a copy: the script did not exist before the step.
    Kept kept;
    kept.owner = script->GetOwner()->GetID();
    kept.script = script->GetID();
    Step step;
    step.push_back(std::move(kept));
    Push(std::move(step));
}

void SchematicHistory::Push(Step step) {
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

int SchematicHistory::Apply(const SchematicHistoryParts& parts, CUIKVectorWindow* window, std::deque<Step>& from,
                            std::deque<Step>& to, std::deque<std::uint64_t>& fromStamps,
                            std::deque<std::uint64_t>& toStamps) {
    DropPending();
    if (from.empty()) return 0;
    Step step = std::move(from.back());
    from.pop_back();
    fromStamps.pop_back();
    // The selection names drawn nodes that the restore replaces.
    parts.selection.DeselectAll(parts.window, 0, 1);
    Step opposite;
    for (const Kept& kept : step) opposite.push_back(Restore(parts, kept));
    to.push_back(std::move(opposite));
    toStamps.push_back(NextUndoStamp());
    SetLevelModified(1);
    parts.column.UpdateScriptLayout(parts.window);
    if (window) window->Draw(nullptr, true, nullptr, false);
    return 1;
}

void SchematicHistory::PutBack(const SchematicHistoryParts& parts, QzBehavior* live, QzBehavior* copy) {
    // The boxes go: the view's marks of them go too.
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(live, behaviors);
    for (QzBehavior* b : behaviors)
        if (VNode* node = GetNodeFromQzObject(b)) parts.droppedWhilePlaying.Remove(ListEntry(node));
    if (VNode* node = GetNodeFromQzObject(live); node && IsVNodeKindOf(node, VT_SCRIPT))
        parts.persistence.ForgetDrawnScript(node);
    EmptyGraph(live);
    copy->CopyInto(live);
    if (copy->GetName()) live->SetName(copy->GetName());
    QzDeleteObject(copy->GetID());
}

namespace {

// The ids of a box's behaviors (the box, then those it holds) and of the
// ends a link can have in it, in the order a copy of the box repeats.
void NamesOfBox(QzBehavior* box, std::vector<QZ_ID>& behaviors, std::vector<QZ_ID>& ends) {
    std::vector<QzBehavior*> all{box};
    CollectBehaviors(box, all);
    for (QzBehavior* b : all) behaviors.push_back(b->GetID());
    const std::vector<QZ_ID> e = LinkEndsOf(box);
    ends.insert(ends.end(), e.begin(), e.end());
}

// The drawn links of `boxes` (each once), with their nodes.
std::vector<std::pair<VNode*, VLink*>> LinksOfBoxes(const std::vector<VNode*>& boxes) {
    std::vector<std::pair<VNode*, VLink*>> links;
    std::unordered_set<VNode*> seen;
    for (VNode* node : boxes) {
        if (!node || !IsVNodeKindOf(node, VT_PARAMABLE)) continue;
        CUIKList list;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&list, 0);
        for (list.Rewind(); !list.IsAtEnd(); list.Next())
            if (auto* n = static_cast<VNode*>(list.GetCurrent());
                n && IsVNodeKindOf(n, VT_LINK) && seen.insert(n).second)
                links.emplace_back(n, static_cast<VLink*>(n->GetObject()));
    }
    return links;
}

}  // namespace

void SchematicHistory::KeepBoxesIn(const SchematicHistoryParts& parts, const std::vector<VNode*>& boxes, Kept& kept) {
    kept.boxes = std::make_shared<SchematicKeptBoxes>(parts.clipboard->KeepBoxes(parts.window, boxes));
    for (const auto& item : kept.boxes->items)
        if (QzBehavior* box = BehaviorOfId(item.second)) {
            const std::size_t behaviors = kept.behaviors.size(), ends = kept.ends.size();
            NamesOfBox(box, kept.behaviors, kept.ends);
            kept.boxCounts.emplace_back(kept.behaviors.size() - behaviors, kept.ends.size() - ends);
        } else {
            kept.boxCounts.emplace_back(0, 0);
        }
    for (const auto& [node, link] : LinksOfBoxes(boxes))
        if (link->HasBreakpoint())
            kept.boxLinkBreakpoints.push_back({link->GetSourceQzID(), link->GetDestinationQzID()});
}

std::vector<VNode*> SchematicHistory::BoxesKeptAlone(const SchematicHistoryParts& parts, VNode* picked) {
    std::vector<VNode*> boxes, links;
    VNode* scriptNode = nullptr;
    for (int i = 0; i < parts.selection.GetSelectionCount(); ++i) {
        VNode* node = parts.selection.GetElement(i);
        if (!node) return {};
        if (IsVNodeKindOf(node, VT_LINK)) {
            links.push_back(node);
            continue;
        }
        VNode* parent = node->GetParent();
        if (!IsVNodeKindOf(node, VT_BEHAVIOR) || !parent || !IsVNodeKindOf(parent, VT_SCRIPT)) return {};
        if (scriptNode && parent != scriptNode) return {};
        scriptNode = parent;
        boxes.push_back(node);
    }
    auto* drawn = scriptNode ? static_cast<VScript*>(scriptNode->GetObject()) : nullptr;
    QzBehavior* script = drawn && !drawn->IsGraphHidden() ? drawn->GetQzBehavior() : nullptr;
    if (!script || !script->GetOwner()) return {};
    const std::unordered_set<VNode*> held(boxes.begin(), boxes.end());
    if (held.size() != boxes.size() ||
        (picked && !held.count(picked) && std::find(links.begin(), links.end(), picked) == links.end()))
        return {};
    // Put back, they join the end of the script's list: they must end it
    // now, or undo would change the order the script runs its behaviors in.
    const int count = script->GetSubBehaviorCount();
    std::unordered_set<QzBehavior*> engines;
    for (VNode* box : boxes) {
        QzBehavior* b = static_cast<VBehavior*>(box->GetObject())->GetQzBehavior();
        if (!b || parts.droppedWhilePlaying.Contains(ListEntry(box))) return {};
        engines.insert(b);
    }
    if (static_cast<int>(engines.size()) > count) return {};
    for (int i = count - static_cast<int>(engines.size()); i < count; ++i)
        if (!engines.count(script->GetSubBehavior(i))) return {};
    // Their drawn links join two of them; a selected link is one of those.
    std::unordered_set<VNode*> inner;
    for (const auto& [node, link] : LinksOfBoxes(boxes)) {
        if (!held.count(link->GetSource()) || !held.count(link->GetDestination())) return {};
        inner.insert(node);
    }
    for (VNode* link : links)
        if (!inner.count(link)) return {};
    // No parameter of theirs reads from, pushes to or is read by one outside.
    std::unordered_set<QZ_ID> own;
    for (QzBehavior* b : engines)
        for (QzObject* p : Parameters(b).list) own.insert(p->GetID());
    for (QZ_ID id : own) {
        QzObject* p = QzGetObject(id);
        if (QzParameterIn* in = AsInput(p)) {
            if (in->GetSourceID() && !own.count(in->GetSourceID())) return {};
        } else if (QzParameterOut* out = AsOutput(p)) {
            for (int i = 0; i < out->GetDestinationCount(); ++i)
                if (QzParameterOut* to = out->GetDestination(i); to && !own.count(to->GetID())) return {};
        }
    }
    for (QzObject* o : AllOfClass(QZCID_PARAMETERIN))
        if (!own.count(o->GetID()) && own.count(static_cast<QzParameterIn*>(o)->GetSourceID())) return {};
    for (QzObject* o : AllOfClass(QZCID_PARAMETEROUT)) {
        if (own.count(o->GetID())) continue;
        auto* out = static_cast<QzParameterOut*>(o);
        for (int i = 0; i < out->GetDestinationCount(); ++i)
            if (QzParameterOut* to = out->GetDestination(i); to && own.count(to->GetID())) return {};
    }
    return boxes;
}

void SchematicHistory::PrepareRemoval(const SchematicHistoryParts& parts, VNode* picked) {
    DropPending();
    const std::vector<VNode*> boxes = parts.clipboard ? BoxesKeptAlone(parts, picked) : std::vector<VNode*>{};
    if (boxes.empty()) {
        Prepare(parts, picked);
        return;
    }
    VNode* scriptNode = boxes.front()->GetParent();
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    Kept kept;
    kept.owner = drawn->GetQzBehavior()->GetOwner()->GetID();
    kept.script = drawn->GetQzBehavior()->GetID();
    kept.height = drawn->GetHeight();
    KeepBoxesIn(parts, boxes, kept);
    pending_.push_back(std::move(kept));
}

SchematicHistory::Kept SchematicHistory::TakeAway(const SchematicHistoryParts& parts, const Kept& kept) {
    QzBehavior* live = BehaviorOfId(kept.script);
    if (!live) return Kept{};
    VNode* scriptNode = GetNodeFromQzObject(live);
    auto* drawn =
        scriptNode && IsVNodeKindOf(scriptNode, VT_SCRIPT) ? static_cast<VScript*>(scriptNode->GetObject()) : nullptr;
    // Found by place before any goes: each deletion moves the places after it.
    std::vector<VNode*> added;
    for (std::size_t place : kept.added)
        if (place < static_cast<std::size_t>(live->GetSubBehaviorCount()))
            if (VNode* node = GetNodeFromQzObject(live->GetSubBehavior(static_cast<int>(place)))) added.push_back(node);
    Kept replaced;
    if (parts.clipboard && drawn) {
        // Redo needs only what goes: those boxes, kept apart.
        replaced.owner = kept.owner;
        replaced.script = kept.script;
        replaced.height = drawn->GetHeight();
        KeepBoxesIn(parts, added, replaced);
    } else {
        replaced = Take(DroppedIds(parts.droppedWhilePlaying), live);
    }
    parts.removal.BeginBatch();
    for (VNode* node : added) parts.removal.DeleteElement(parts.window, node, nullptr, 0);
    parts.removal.EndBatch(parts.window);
    // The paste may have made the script taller to hold what it added.
    if (drawn) drawn->AddHeight(kept.height - drawn->GetHeight());
    return replaced;
}

SchematicHistory::Kept SchematicHistory::PutBackAdded(const SchematicHistoryParts& parts, const Kept& kept) {
    QzBehavior* live = BehaviorOfId(kept.script);
    VNode* scriptNode = live ? GetNodeFromQzObject(live) : nullptr;
    Kept undo;
    if (!parts.clipboard || !scriptNode || !IsVNodeKindOf(scriptNode, VT_SCRIPT)) {
        Destroy(*kept.boxes);
        return undo;
    }
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    undo.owner = kept.owner;
    undo.script = kept.script;
    undo.addition = true;
    undo.height = drawn->GetHeight();
    const std::vector<QzBehavior*> made = parts.clipboard->PutBoxesBack(parts.window, *kept.boxes, scriptNode);
    Destroy(*kept.boxes);
    drawn->AddHeight(kept.height - drawn->GetHeight());
    // The paste's step again: the places of the boxes among the script's.
    std::vector<QzBehavior*> sorted(made.begin(), made.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < live->GetSubBehaviorCount(); ++i)
        if (QzBehavior* b = live->GetSubBehavior(i); b && std::binary_search(sorted.begin(), sorted.end(), b))
            undo.added.push_back(static_cast<std::size_t>(i));
    // The steps naming the boxes that went name those built again.
    std::unordered_map<QZ_ID, QZ_ID> renamed, renamedEnds;
    std::size_t behaviorAt = 0, endAt = 0;
    for (std::size_t k = 0; k < made.size() && k < kept.boxCounts.size(); ++k) {
        const auto [behaviorCount, endCount] = kept.boxCounts[k];
        if (made[k]) {
            std::vector<QZ_ID> behaviors, ends;
            NamesOfBox(made[k], behaviors, ends);
            if (behaviors.size() == behaviorCount && ends.size() == endCount) {
                for (std::size_t i = 0; i < behaviorCount; ++i) renamed[kept.behaviors[behaviorAt + i]] = behaviors[i];
                for (std::size_t i = 0; i < endCount; ++i) renamedEnds[kept.ends[endAt + i]] = ends[i];
            }
        }
        behaviorAt += behaviorCount;
        endAt += endCount;
    }
    Follow(renamed, renamedEnds, nullptr);
    // A breakpoint on a link among the boxes comes back with it.
    if (parts.debuggingTools && !kept.boxLinkBreakpoints.empty()) {
        auto now = [&renamedEnds](QZ_ID id) {
            const auto it = renamedEnds.find(id);
            return it == renamedEnds.end() ? QZ_ID{0} : it->second;
        };
        std::vector<LinkEnds> marked;
        for (const LinkEnds& was : kept.boxLinkBreakpoints) marked.push_back({now(was.source), now(was.destination)});
        std::vector<VNode*> boxes;
        for (QzBehavior* b : made)
            if (VNode* node = b ? GetNodeFromQzObject(b) : nullptr) boxes.push_back(node);
        for (const auto& [node, link] : LinksOfBoxes(boxes)) {
            const LinkEnds ends{link->GetSourceQzID(), link->GetDestinationQzID()};
            if (!link->HasBreakpoint() && std::find(marked.begin(), marked.end(), ends) != marked.end())
                parts.debuggingTools->AddBreakpoint(node);
        }
    }
    return undo;
}

SchematicHistory::Kept SchematicHistory::Restore(const SchematicHistoryParts& parts, const Kept& kept) {
    if (kept.addition) return TakeAway(parts, kept);
    if (kept.boxes) return PutBackAdded(parts, kept);
    const std::vector<std::int32_t> dropped = DroppedIds(parts.droppedWhilePlaying);
    QzBehavior* live = BehaviorOfId(kept.script);
    QzBehavior* copy = BehaviorOfId(kept.copy);
    if (live && copy) {
        // The script keeps its id: only what it holds is put back.
        Kept replaced = Take(dropped, live);
        const RunState running = RunStateOf(live);
        const std::vector<LiveBox> boxes = LiveBoxes(parts.debuggingTools, live);
        const std::vector<LiveLink> links = LiveLinks(parts.debuggingTools, live);
        PutBack(parts, live, copy);
        ApplyRunState(live, running);
        Reconnect(live, kept.connections);
        parts.persistence.ReloadGraph(live);
        CarryOver(parts.debuggingTools, boxes, kept, live);
        CarryOverLinks(parts.debuggingTools, links, kept, live);
        RenameBehaviors(kept, live, replaced);
        KeepHeight(live, kept.height);
        MarkDroppedWhilePlaying(parts.creation, live, kept.droppedWhilePlaying);
        live->SetInterfaceChunk(nullptr);
        return replaced;
    }
    QzObject* ownerObject = kept.owner ? QzGetObject(kept.owner) : nullptr;
    Kept replaced;
    replaced.owner = kept.owner;
    if (live) {
        // The script did not exist then: it goes, kept for redo.
        replaced = Take(dropped, live);
        if (VNode* node = GetNodeFromQzObject(live); node && IsVNodeKindOf(node, VT_SCRIPT)) {
            parts.removal.DeleteElement(parts.window, node, nullptr, 0);
        } else {
            if (QzBeObject* owner = live->GetOwner()) owner->RemoveScript(live->GetID());
            DeleteEngineObjectByID(live->GetID(), parts.editor, 1, 1);
        }
        replaced.script = 0;
    }
    const bool ownerAlive = ownerObject && QzIsChildClassOf(ownerObject, QZCID_BEOBJECT);
    if (copy && ownerAlive && static_cast<QzBeObject*>(ownerObject)->AddScript(copy) == QZ_OK) {
        // A script that was deleted comes back as a new engine object.
        Reconnect(copy, kept.connections);
        RejoinScenes(copy, kept.scenes);
        if (QzObjectArray* added = CreateQzObjectArray()) {
            added->InsertRear(copy);
            SendUINotification(UINotify::ScriptsLoaded, parts.editor, added);
            DeleteQzObjectArray(added);
        }
        parts.persistence.ReloadGraph(copy);
        KeepHeight(copy, kept.height);
        MarkDroppedWhilePlaying(parts.creation, copy, kept.droppedWhilePlaying);
        copy->SetInterfaceChunk(nullptr);
        replaced.script = copy->GetID();
    } else if (copy) {
        // Its object is gone: the script has nowhere to go back to.
        QzDeleteObject(copy->GetID());
    }
    Rename(kept.script, replaced.script);
    return replaced;
}

void SchematicHistory::RejoinScenes(QzBehavior* script, const std::vector<SceneEntry>& scenes) {
    for (const SceneEntry& entry : scenes) {
        QzObject* o = QzGetObject(entry.scene);
        if (!o || !QzIsChildClassOf(o, QZCID_SCENE)) continue;
        auto* scene = static_cast<QzScene*>(o);
        if (!script->IsInScene(scene, nullptr)) scene->AddObjectToScene(script, 0);
        scene->SetObjectFlags(script, entry.flags);
    }
}

void SchematicHistory::Rename(QZ_ID from, QZ_ID to) {
    if (!from || from == to) return;
    if (to) RenameInValues(from, to);
    for (std::deque<Step>* steps : {&undo_, &redo_})
        for (Step& step : *steps)
            for (Kept& kept : step)
                if (kept.script == from) kept.script = to;
}

void SchematicHistory::RenameBehaviors(const Kept& kept, QzBehavior* script, Kept& replaced) {
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    std::unordered_map<QZ_ID, QZ_ID> renamed;
    for (std::size_t k = 0; k < kept.behaviors.size() && k < behaviors.size(); ++k)
        renamed[kept.behaviors[k]] = behaviors[k]->GetID();
    const std::vector<QZ_ID> ends = LinkEndsOf(script);
    std::unordered_map<QZ_ID, QZ_ID> renamedEnds;
    for (std::size_t k = 0; k < kept.ends.size() && k < ends.size(); ++k) renamedEnds[kept.ends[k]] = ends[k];
    Follow(renamed, renamedEnds, &replaced);
}

void SchematicHistory::Follow(const std::unordered_map<QZ_ID, QZ_ID>& renamed,
                              const std::unordered_map<QZ_ID, QZ_ID>& renamedEnds, Kept* also) {
    if (renamed.empty() && renamedEnds.empty()) return;
    auto follow = [](const std::unordered_map<QZ_ID, QZ_ID>& map, QZ_ID& id) {
        if (auto it = map.find(id); it != map.end()) id = it->second;
    };
    auto rename = [&](Kept& other) {
        for (QZ_ID& id : other.behaviors) follow(renamed, id);
        for (QZ_ID& id : other.ends) follow(renamedEnds, id);
        for (LinkEnds& link : other.linkBreakpoints) {
            follow(renamedEnds, link.source);
            follow(renamedEnds, link.destination);
        }
        for (LinkEnds& link : other.boxLinkBreakpoints) {
            follow(renamedEnds, link.source);
            follow(renamedEnds, link.destination);
        }
    };
    if (also) rename(*also);
    for (std::deque<Step>* steps : {&undo_, &redo_})
        for (Step& step : *steps)
            for (Kept& other : step) rename(other);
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
    pendingDropped_.clear();
    awaitingAdded_ = false;
}

void SchematicHistory::Destroy(Step& step) {
    for (const Kept& kept : step) {
        if (kept.copy && QzGetObject(kept.copy)) QzDeleteObject(kept.copy);
        if (kept.boxes) Destroy(*kept.boxes);
    }
    step.clear();
}

void SchematicHistory::Destroy(SchematicKeptBoxes& boxes) {
    for (const auto& item : boxes.items)
        if (item.first && QzGetObject(item.first)) QzDeleteObject(item.first);
    boxes.items.clear();
}

void SchematicHistory::Destroy(std::deque<Step>& steps) {
    for (Step& step : steps) Destroy(step);
    steps.clear();
}
