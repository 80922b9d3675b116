#include "schematic/editor/SchematicHistory.h"

#include <algorithm>
#include <map>
#include <set>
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
#include "schematic/model/VParam.h"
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

// A link end on a local parameter or a shortcut box: a kept record of boxes
// does not make such a link again.
bool IsLocalEndType(int type) { return type == VT_PARAMLOCAL || type == VT_PARAM; }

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

// The drawn boxes `boxes` and those nested in them, each after the one
// holding it.
std::vector<VNode*> BoxesWithin(const std::vector<VNode*>& boxes) {
    std::vector<VNode*> all;
    for (VNode* box : boxes) {
        if (!box || !IsVNodeKindOf(box, VT_BEHAVIOR)) continue;
        all.push_back(box);
        std::vector<QzBehavior*> held;
        if (QzBehavior* b = static_cast<VBehavior*>(box->GetObject())->GetQzBehavior()) CollectBehaviors(b, held);
        for (QzBehavior* h : held)
            if (VNode* node = GetNodeFromQzObject(h)) all.push_back(node);
    }
    return all;
}

// The box `box` holds a shortcut (whose source may lie outside it), or one
// of its parameters is shown by shortcuts: a copy of the box does not keep
// what joins them.
bool ShowsShortcuts(VNode* box) {
    auto* drawn = static_cast<VBehavior*>(box->GetObject());
    QzBehavior* b = drawn->GetQzBehavior();
    if (!b) return false;
    if (drawn->GetShortcutCount() > 0) return true;
    auto shown = [](VNode* n) { return n && static_cast<VParam*>(n->GetObject())->HasShortcuts(); };
    for (int i = 0; i < b->GetLocalParameterCount(); ++i)
        if (shown(drawn->GetLocalParameterNodeOf(b->GetLocalParameter(i)))) return true;
    for (int i = 0; i < b->GetOutputParameterCount(); ++i)
        if (shown(drawn->GetOutputParameterPin(i))) return true;
    return false;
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

// No parameter outside `own` reads from, shares the source of or pushes to
// one of `own`, other than by a drawn link of `drawn` (by its ends): a walk
// of every parameter of the composition.
bool OutsideReadsDrawn(const std::unordered_set<QZ_ID>& own, const std::set<std::pair<QZ_ID, QZ_ID>>& drawn) {
    auto drawnTie = [&drawn](QZ_ID source, QZ_ID reader) { return drawn.count({source, reader}) != 0; };
    for (QzObject* o : AllOfClass(QZCID_PARAMETERIN)) {
        auto* in = static_cast<QzParameterIn*>(o);
        const QZ_ID source = in->GetSourceID();
        if (own.count(in->GetID()) || !own.count(source)) continue;
        if (in->GetSharedSource() || !drawnTie(source, in->GetID())) return false;
    }
    for (QzObject* o : AllOfClass(QZCID_PARAMETEROUT)) {
        if (own.count(o->GetID())) continue;
        auto* out = static_cast<QzParameterOut*>(o);
        for (int i = 0; i < out->GetDestinationCount(); ++i)
            if (QzParameterOut* to = out->GetDestination(i); to && own.count(to->GetID())) return false;
    }
    return true;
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

void MarkSchematicEdited(SchematicHistory& history) {
    SetLevelModified(1);
    history.Commit();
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
    pendingPicked_ = picked ? picked->GetID() : 0;
    for (QzBehavior* s : scripts) {
        Kept kept;
        kept.deferred = true;
        kept.script = s->GetID();
        pending_.push_back(std::move(kept));
    }
    if (!pending_.empty()) pendingDropped_ = DroppedIds(parts.droppedWhilePlaying);
}

void SchematicHistory::KeepPrepared(const SchematicHistoryParts* parts, SchematicGesture gesture, VNode* link) {
    Step taken;
    const bool move = parts && pending_.size() == 1 &&
                      (gesture == SchematicGesture::Move || gesture == SchematicGesture::Resize ||
                       (gesture == SchematicGesture::Link && link));
    for (Kept& named : pending_) {
        if (!named.deferred) {
            taken.push_back(std::move(named));
            continue;
        }
        // A script deleted since the press has nothing left to copy.
        QzBehavior* script = BehaviorOfId(named.script);
        if (!script || !script->GetOwner()) continue;
        if (Kept moved; move && KeepMove(*parts, script, moved, gesture, link)) {
            taken.push_back(std::move(moved));
            continue;
        }
        Kept kept = Take(pendingDropped_, script);
        if (kept.copy) taken.push_back(std::move(kept));
    }
    pending_ = std::move(taken);
}

namespace {

// The box of the script that a press on `picked` took: the box itself or
// one of its own parts, not a pin or a box nested in it (null otherwise).
VNode* BoxPressed(VNode* picked) {
    for (VNode* n = picked; n; n = n->GetParent()) {
        if (IsVNodeKindOf(n, VT_BEHAVIORIO) || IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_PARAMLOCAL) ||
            IsVNodeKindOf(n, VT_LINK))
            return nullptr;
        if (IsVNodeKindOf(n, VT_BEHAVIOR)) return n;
    }
    return nullptr;
}

int ParameterCount(QzBehavior* b) { return b->GetInputParameterCount() + b->GetOutputParameterCount(); }

}  // namespace

// A pin hangs under its element, not in the graph's tree of nodes.
VNode* SchematicTopBoxOf(VNode* node) {
    for (VNode* n = node; n;) {
        VNode* parent = n->GetParent() ? n->GetParent() : n->GetParentObjectNode();
        if (parent && IsVNodeKindOf(parent, VT_SCRIPT)) return IsVNodeKindOf(n, VT_BEHAVIOR) ? n : nullptr;
        n = parent;
    }
    return nullptr;
}

namespace {

// The box drawn in the script that holds what a press on `picked` works on,
// when all the gesture can change lies inside it: a box (nested or not), a
// part of one or one of its pins. A local parameter's box may leave for
// the script, and a link or a comment is not of a box: null for those.
VNode* TopBoxPressed(VNode* picked) {
    for (VNode* n = picked; n; n = n->GetParent()) {
        if (IsVNodeKindOf(n, VT_PARAMLOCAL) || IsVNodeKindOf(n, VT_LINK) || IsVNodeKindOf(n, VT_COMMENT))
            return nullptr;
        if (!IsVNodeKindOf(n, VT_BEHAVIOR)) continue;
        VNode* active = static_cast<VComposite*>(n->GetObject())->GetActiveChild();
        if (active && (IsVNodeKindOf(active, VT_PARAMLOCAL) || IsVNodeKindOf(active, VT_COMMENT))) return nullptr;
        break;
    }
    return SchematicTopBoxOf(picked);
}

}  // namespace

bool SchematicHistory::KeepMove(const SchematicHistoryParts& parts, QzBehavior* script, Kept& kept,
                                SchematicGesture gesture, VNode* link) const {
    if (!parts.clipboard) return false;
    VNode* picked = pendingPicked_ ? GetSchematicNode(pendingPicked_) : nullptr;
    std::vector<VNode*> chosen;
    VNode* pressed = nullptr;
    // The gesture works inside the boxes it keeps.
    bool inside = false;
    auto choose = [&chosen](VNode* box) {
        if (std::find(chosen.begin(), chosen.end(), box) == chosen.end()) chosen.push_back(box);
    };
    if (gesture == SchematicGesture::Link) {
        // The link's two boxes: the one it starts from and the one, under
        // the press that ends it, that it goes to, pin to pin; an end on a
        // box nested in another, the outermost box holding it.
        VNode* to = picked;
        while (to && !IsVNodeKindOf(to, VT_BEHAVIOR) && !IsVNodeKindOf(to, VT_SCRIPT)) to = to->GetParent();
        VNode* from = IsVNodeKindOf(link, VT_LINK) ? static_cast<VLink*>(link->GetObject())->GetSource() : nullptr;
        if (!to || !from || !IsVNodeKindOf(to, VT_BEHAVIOR) || !IsVNodeKindOf(from, VT_BEHAVIOR)) return false;
        VNode* fromTop = SchematicTopBoxOf(from);
        VNode* toTop = SchematicTopBoxOf(to);
        if (!fromTop || !toTop) return false;
        inside = fromTop != from || toTop != to;
        choose(fromTop);
        choose(toTop);
        pressed = toTop;
    } else {
        const bool move = gesture == SchematicGesture::Move;
        pressed = move ? BoxPressed(picked) : nullptr;
        bool drawnInScript = pressed && pressed->GetParent() && IsVNodeKindOf(pressed->GetParent(), VT_SCRIPT);
        // The move takes the selection; links in it would bring their bends.
        // A resize takes the box under the press alone.
        const int selected = move ? parts.selection.GetSelectionCount() : 0;
        for (int i = 0; i < selected; ++i) {
            VNode* n = parts.selection.GetElement(i);
            if (!n ||
                !(IsVNodeKindOf(n, VT_BEHAVIOR) || IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_BEHAVIORIO)))
                return false;
            drawnInScript = drawnInScript && IsVNodeKindOf(n, VT_BEHAVIOR) && n->GetParent() &&
                            IsVNodeKindOf(n->GetParent(), VT_SCRIPT);
        }
        if (!drawnInScript) {
            // A resize, or a move of a nested box or of pins: the outermost
            // boxes holding them, those of the selection's too.
            pressed = TopBoxPressed(picked);
            if (!pressed) return false;
            choose(pressed);
            for (int i = 0; i < selected; ++i) {
                VNode* top = SchematicTopBoxOf(parts.selection.GetElement(i));
                if (!top) return false;
                choose(top);
            }
            inside = true;
        }
    }
    // What grows with the script or the composition (the boxes' places, the
    // check for readers drawn by no link) waits for the gesture to show it
    // changed more than where the boxes stand, which few moves do.
    const std::vector<VNode*> boxes = BoxesKeptAlone(parts, pressed, false, chosen.empty() ? nullptr : &chosen, true);
    if (boxes.empty() || std::find(boxes.begin(), boxes.end(), pressed) == boxes.end()) return false;
    VNode* scriptNode = boxes.front()->GetParent();
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    if (drawn->GetQzBehavior() != script) return false;
    kept.owner = script->GetOwner()->GetID();
    kept.script = script->GetID();
    kept.height = drawn->GetHeight();
    kept.counts = {script->GetSubBehaviorCount(), script->GetSubBehaviorLinkCount()};
    kept.inside = inside;
    KeepBoxesIn(parts, boxes, kept, false, true);
    for (VNode* box : boxes) {
        QzBehavior* b = static_cast<VBehavior*>(box->GetObject())->GetQzBehavior();
        const VRectF rect = box->GetBoundingRect();
        const VPointF at = box->GetPosition();
        kept.moves.push_back({b->GetID(), at.x, at.y, rect.Width(), rect.Height(),
                              static_cast<VParamAble*>(box->GetObject())->IsMinimized(), LinksOfBoxes({box}).size(),
                              ParameterCount(b)});
    }
    // What joins them to the rest now: a link the gesture made to a box not
    // kept, or one it took away from such a box, would not come back.
    for (const auto& [node, l] : LinksOfBoxes(boxes)) kept.linksThen.push_back(node->GetID());
    std::sort(kept.linksThen.begin(), kept.linksThen.end());
    kept.moveOpen = true;
    return true;
}

bool SchematicHistory::SettleMove(Kept& kept) {
    kept.moveOpen = false;
    QzBehavior* script = BehaviorOfId(kept.script);
    VNode* scriptNode = script ? GetNodeFromQzObject(script) : nullptr;
    bool placesOnly =
        scriptNode && !kept.inside &&
        kept.counts == std::pair<int, int>{script->GetSubBehaviorCount(), script->GetSubBehaviorLinkCount()};
    for (const BoxAt& was : kept.moves) {
        if (!placesOnly) break;
        QzBehavior* b = BehaviorOfId(was.behavior);
        VNode* box = b ? GetNodeFromQzObject(b) : nullptr;
        if (!box || box->GetParent() != scriptNode || b->GetParent() != script) {
            placesOnly = false;
            break;
        }
        const VRectF rect = box->GetBoundingRect();
        placesOnly = rect.Width() == was.width && rect.Height() == was.height &&
                     static_cast<VParamAble*>(box->GetObject())->IsMinimized() == was.minimized &&
                     LinksOfBoxes({box}).size() == was.links && ParameterCount(b) == was.parameters;
    }
    if (!placesOnly) {
        // The boxes go back whole. Such a gesture (a box closed or opened, a
        // size, an edit inside a box) changes neither their places in the
        // script nor what outside reads their parameters: both are read now.
        // A link drawn from one of them (or a box inside) to a box outside
        // them must be one they had: a link the gesture made or took away
        // there would not come back.
        std::vector<VNode*> boxes;
        std::unordered_set<QZ_ID> own;
        for (const BoxAt& was : kept.moves)
            if (QzBehavior* b = BehaviorOfId(was.behavior)) {
                if (VNode* box = GetNodeFromQzObject(b)) boxes.push_back(box);
                for (QzObject* p : Parameters(b).list) own.insert(p->GetID());
            }
        const std::unordered_set<VNode*> held(boxes.begin(), boxes.end());
        // What was inside them stays inside them: a box that left for the
        // script or another box would not be taken away with them.
        if (kept.inside)
            for (QZ_ID id : kept.behaviors)
                if (QzBehavior* b = BehaviorOfId(id); b && !held.count(SchematicTopBoxOf(GetNodeFromQzObject(b))))
                    return false;
        std::set<std::pair<QZ_ID, QZ_ID>> drawnOut;
        for (const auto& [node, link] : LinksOfBoxes(boxes))
            if (!held.count(SchematicTopBoxOf(link->GetSource())) ||
                !held.count(SchematicTopBoxOf(link->GetDestination()))) {
                if (!std::binary_search(kept.linksThen.begin(), kept.linksThen.end(), node->GetID())) return false;
                drawnOut.emplace(link->GetSourceQzID(), link->GetDestinationQzID());
            }
        NoteOutsideTies(kept, own, drawnOut);
        NotePlaces(kept);
        return true;
    }
    // Where they stand is all it changed: the copies are not needed.
    Destroy(*kept.boxes);
    kept.boxes.reset();
    kept.behaviors.clear();
    kept.ends.clear();
    kept.boxCounts.clear();
    kept.places.clear();
    kept.childPlaces.clear();
    kept.linkPlaces.clear();
    kept.boxLinkBreakpoints.clear();
    return true;
}

void SchematicHistory::NoteOutsideTies(Kept& kept, const std::unordered_set<QZ_ID>& own,
                                       const std::set<std::pair<QZ_ID, QZ_ID>>& drawn) {
    kept.ties.clear();
    for (QzObject* o : AllOfClass(QZCID_PARAMETERIN)) {
        auto* in = static_cast<QzParameterIn*>(o);
        const QZ_ID source = in->GetSourceID();
        if (own.count(in->GetID()) || !own.count(source)) continue;
        const bool shared = in->GetSharedSource() != nullptr;
        // A drawn link is made again with the boxes.
        if (!shared && drawn.count({source, in->GetID()})) continue;
        kept.ties.push_back({source, in->GetID(), shared, false, {}});
    }
    for (QzObject* o : AllOfClass(QZCID_PARAMETEROUT)) {
        if (own.count(o->GetID())) continue;
        auto* out = static_cast<QzParameterOut*>(o);
        BoxTie tie{0, out->GetID(), false, true, {}};
        for (int i = 0; i < out->GetDestinationCount(); ++i) {
            QzParameterOut* to = out->GetDestination(i);
            tie.destinations.push_back(to ? to->GetID() : 0);
            if (to && own.count(to->GetID())) tie.own = to->GetID();
        }
        if (tie.own) kept.ties.push_back(std::move(tie));
    }
}

void SchematicHistory::TieAgain(const Kept& kept, const std::unordered_map<QZ_ID, QZ_ID>& renamedEnds) {
    auto now = [&renamedEnds](QZ_ID id) {
        const auto it = renamedEnds.find(id);
        return it == renamedEnds.end() ? id : it->second;
    };
    for (const BoxTie& tie : kept.ties) {
        QzObject* other = QzGetObject(tie.outside);
        if (!other) continue;
        if (tie.pushes) {
            // Its destinations in the order they had, the boxes' by the ids
            // of those built again.
            QzParameterOut* out = AsOutput(other);
            if (!out) continue;
            out->RemoveAllDestinations();
            for (QZ_ID id : tie.destinations)
                if (QzParameterOut* to = AsOutput(id ? QzGetObject(now(id)) : nullptr)) out->AddDestination(to);
            continue;
        }
        QzParameterIn* in = AsInput(other);
        QzObject* own = QzGetObject(now(tie.own));
        if (!in || !own) continue;
        if (tie.shared) {
            if (QzParameterIn* source = AsInput(own)) in->ShareSourceWith(source);
        } else if (QzParameterOut* source = AsOutput(own)) {
            in->SetDirectSource(source);
        }
    }
}

SchematicHistory::Kept SchematicHistory::RestoreMove(const SchematicHistoryParts& parts, const Kept& kept) {
    QzBehavior* live = BehaviorOfId(kept.script);
    VNode* scriptNode = live ? GetNodeFromQzObject(live) : nullptr;
    if (!scriptNode || !IsVNodeKindOf(scriptNode, VT_SCRIPT)) {
        if (kept.boxes) Destroy(*kept.boxes);
        return Kept{};
    }
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    if (!kept.boxes) {
        // Each box back where it stood; where it stands now, for redo.
        Kept replaced;
        replaced.owner = kept.owner;
        replaced.script = kept.script;
        replaced.height = drawn->GetHeight();
        for (const BoxAt& was : kept.moves) {
            QzBehavior* b = BehaviorOfId(was.behavior);
            VNode* box = b ? GetNodeFromQzObject(b) : nullptr;
            if (!box) continue;
            BoxAt now = was;
            now.x = box->GetPosition().x;
            now.y = box->GetPosition().y;
            replaced.moves.push_back(now);
            box->SetPosition(VPointF(was.x, was.y));
        }
        drawn->UpdateLayout();
        KeepHeight(live, kept.height);
        return replaced;
    }
    // The move changed more than the places (a box went into another, its
    // links crossed borders): redo needs the script as the move left it,
    // and undo takes the boxes away, links first (a link across a border
    // takes the parameters it exported with it), and builds the kept ones
    // again where they were.
    Kept replaced = Take(DroppedIds(parts.droppedWhilePlaying), live);
    std::vector<VNode*> gone;
    // What the play and the author gave the boxes (and those they hold)
    // stays with the boxes built again, as it stays through any restore.
    std::unordered_map<QZ_ID, LiveBox> carried;
    for (const BoxAt& was : kept.moves)
        if (QzBehavior* b = BehaviorOfId(was.behavior))
            if (VNode* box = GetNodeFromQzObject(b)) {
                gone.push_back(box);
                std::vector<QzBehavior*> held{b};
                CollectBehaviors(b, held);
                for (QzBehavior* h : held) {
                    LiveBox record{h->GetID(), false, RunStateOf(h)};
                    VNode* node = GetNodeFromQzObject(h);
                    if (node && IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) &&
                        static_cast<VBehaviorContainer*>(node->GetObject())->HasBreakpoint() && parts.debuggingTools) {
                        record.breakpoint = true;
                        parts.debuggingTools->RemoveBreakpointByElementId(static_cast<std::uint32_t>(node->GetID()));
                    }
                    carried.emplace(h->GetID(), std::move(record));
                }
            }
    std::vector<int> links;
    for (const auto& [node, link] : LinksOfBoxes(gone)) links.push_back(node->GetID());
    parts.removal.BeginBatch();
    for (int id : links)
        if (VNode* link = GetSchematicNode(id)) parts.removal.DeleteElement(parts.window, link, nullptr, 0);
    for (VNode* box : gone) parts.removal.DeleteElement(parts.window, box, nullptr, 0);
    parts.removal.EndBatch(parts.window);
    std::unordered_map<QZ_ID, QZ_ID> renamedEnds;
    PutBackAdded(parts, kept, &replaced, &carried, &renamedEnds);
    TieAgain(kept, renamedEnds);
    KeepHeight(live, kept.height);
    return replaced;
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
    for (Kept& kept : pending_)
        if (kept.moveOpen && !SettleMove(kept)) {
            Destroy(*kept.boxes);
            kept.boxes.reset();
            kept.moves.clear();
            kept.deferred = true;
        }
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
    // The column's layout draws the view's window; drawn twice, a small
    // step's undo would cost two pictures.
    parts.column.UpdateScriptLayout(parts.window);
    if (window && parts.column.IsLayoutFrozen()) window->Draw(nullptr, true, nullptr, false);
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

// The items `wanted` (each with the place it is to have) go back to their
// places in a list of `count` items read by `at`. Put back, they joined it
// at its end; the part of the list from the first place concerned on is
// taken out from its end (no removal moves the rest, `take`) and added
// again in the order it had (`add`): the cost is that part of the list
// once, not a search per item.
template <typename T, typename At, typename Take, typename Add>
void ReturnListToPlaces(std::vector<std::pair<std::size_t, T*>> wanted, int count, At at, Take take, Add add) {
    if (wanted.empty()) return;
    std::sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::unordered_map<T*, std::size_t> moving;
    for (const auto& w : wanted) moving.emplace(w.second, w.first);
    std::size_t first = wanted.front().first;
    bool inPlace = true;
    for (int i = 0; i < count; ++i)
        if (auto it = moving.find(at(i)); it != moving.end()) {
            first = std::min(first, static_cast<std::size_t>(i));
            inPlace = inPlace && it->second == static_cast<std::size_t>(i);
        }
    if (inPlace || first >= static_cast<std::size_t>(count)) return;
    std::vector<T*> others;
    for (int i = static_cast<int>(first); i < count; ++i)
        if (T* item = at(i); item && !moving.count(item)) others.push_back(item);
    for (int i = count - 1; i >= static_cast<int>(first); --i) take(i);
    std::size_t o = 0, w = 0;
    for (std::size_t place = first; o < others.size() || w < wanted.size(); ++place)
        add(w < wanted.size() && (wanted[w].first <= place || o == others.size()) ? wanted[w++].second : others[o++]);
}

// The behaviors `made` (null where none was made) go back to their kept
// `places` in the script's list; added again while the order is held, the
// list's stable sort by priority keeps the order they are added in.
void ReturnToPlaces(QzBehavior* script, const std::vector<QzBehavior*>& made, const std::vector<std::size_t>& places) {
    std::vector<std::pair<std::size_t, QzBehavior*>> wanted;
    for (std::size_t k = 0; k < made.size() && k < places.size(); ++k)
        if (made[k] && places[k] != SIZE_MAX) wanted.emplace_back(places[k], made[k]);
    QzBehavior::HoldCompatibleClasses();
    script->HoldSubBehaviorOrder();
    ReturnListToPlaces(
        std::move(wanted), script->GetSubBehaviorCount(), [script](int i) { return script->GetSubBehavior(i); },
        [script](int i) { script->RemoveSubBehavior(i); }, [script](QzBehavior* b) { script->AddSubBehavior(b); });
    script->ReleaseSubBehaviorOrder();
    QzBehavior::ReleaseCompatibleClasses();
}

// The drawn boxes `nodes` go back to their kept `places` among the drawn
// children of `parent` (the order they are drawn and saved in).
void ReturnChildrenToPlaces(VNode* parent, const std::vector<VNode*>& nodes, const std::vector<std::size_t>& places) {
    std::vector<std::pair<std::size_t, VNode*>> wanted;
    for (std::size_t k = 0; k < nodes.size() && k < places.size(); ++k)
        if (nodes[k] && nodes[k]->GetParent() == parent && places[k] != SIZE_MAX)
            wanted.emplace_back(places[k], nodes[k]);
    // Read once: taking children out changes the list.
    const std::vector<VNode*> children = parent->Children();
    ReturnListToPlaces(
        std::move(wanted), static_cast<int>(children.size()), [&children](int i) { return children[i]; },
        [parent, &children](int i) { parent->RemoveChild(children[i]); },
        [parent](VNode* child) { parent->AddChild(child); });
}

}  // namespace

void SchematicHistory::KeepBoxesIn(const SchematicHistoryParts& parts, const std::vector<VNode*>& boxes, Kept& kept,
                                   bool withPlaces, bool inner) {
    kept.boxes = std::make_shared<SchematicKeptBoxes>(parts.clipboard->KeepBoxes(parts.window, boxes, inner));
    for (const auto& item : kept.boxes->items)
        if (QzBehavior* box = BehaviorOfId(item.second)) {
            const std::size_t behaviors = kept.behaviors.size(), ends = kept.ends.size();
            NamesOfBox(box, kept.behaviors, kept.ends);
            kept.boxCounts.emplace_back(kept.behaviors.size() - behaviors, kept.ends.size() - ends);
        } else {
            kept.boxCounts.emplace_back(0, 0);
        }
    // A link drawn inside a box comes back with its copy: its breakpoint too.
    for (const auto& [node, link] : LinksOfBoxes(inner ? BoxesWithin(boxes) : boxes))
        if (link->HasBreakpoint())
            kept.boxLinkBreakpoints.push_back({link->GetSourceQzID(), link->GetDestinationQzID()});
    if (withPlaces) NotePlaces(kept);
}

void SchematicHistory::NotePlaces(Kept& kept) {
    kept.places.clear();
    kept.childPlaces.clear();
    kept.linkPlaces.clear();
    QzBehavior* script = BehaviorOfId(kept.script);
    VNode* scriptNode = script ? GetNodeFromQzObject(script) : nullptr;
    if (!kept.boxes || !scriptNode) return;
    // Their places in the script's behaviors and among its drawn children,
    // read in one walk of each.
    std::unordered_map<QzBehavior*, std::size_t> place;
    std::unordered_map<VNode*, std::size_t> childPlace;
    for (const auto& item : kept.boxes->items)
        if (QzBehavior* box = BehaviorOfId(item.second)) {
            place.emplace(box, SIZE_MAX);
            if (VNode* node = GetNodeFromQzObject(box)) childPlace.emplace(node, SIZE_MAX);
        }
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
        if (auto it = place.find(script->GetSubBehavior(i)); it != place.end())
            it->second = static_cast<std::size_t>(i);
    const std::vector<VNode*>& children = scriptNode->Children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (auto it = childPlace.find(children[i]); it != childPlace.end()) it->second = i;
    for (const auto& item : kept.boxes->items) {
        QzBehavior* box = BehaviorOfId(item.second);
        VNode* node = box ? GetNodeFromQzObject(box) : nullptr;
        kept.places.push_back(box ? place[box] : SIZE_MAX);
        kept.childPlaces.push_back(node ? childPlace[node] : SIZE_MAX);
    }
    // The places of their activation links in the script's list of links.
    const std::unordered_set<QZ_ID> ends(kept.ends.begin(), kept.ends.end());
    for (int i = 0; i < script->GetSubBehaviorLinkCount(); ++i)
        if (QzBehaviorLink* l = script->GetSubBehaviorLink(i);
            l && (ends.count(l->GetInID()) || ends.count(l->GetOutID())))
            kept.linkPlaces.emplace_back(LinkEnds{l->GetInID(), l->GetOutID()}, static_cast<std::size_t>(i));
}

std::vector<VNode*> SchematicHistory::BoxesKeptAlone(const SchematicHistoryParts& parts, VNode* picked,
                                                     bool outsideReaders, const std::vector<VNode*>* chosen,
                                                     bool inner) {
    std::vector<VNode*> boxes, links;
    VNode* scriptNode = nullptr;
    const int count = chosen ? static_cast<int>(chosen->size()) : parts.selection.GetSelectionCount();
    for (int i = 0; i < count; ++i) {
        VNode* node = chosen ? (*chosen)[static_cast<std::size_t>(i)] : parts.selection.GetElement(i);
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
    std::unordered_set<QzBehavior*> engines;
    for (VNode* box : boxes) {
        QzBehavior* b = static_cast<VBehavior*>(box->GetObject())->GetQzBehavior();
        if (!b || b->GetParent() != script || parts.droppedWhilePlaying.Contains(ListEntry(box))) return {};
        engines.insert(b);
    }
    // A box inside them marked as dropped while the composition ran, or a
    // shortcut joining what is in them to what is not: their copies would
    // not keep those.
    if (inner)
        for (VNode* node : BoxesWithin(boxes))
            if (parts.droppedWhilePlaying.Contains(ListEntry(node)) || ShowsShortcuts(node)) return {};
    // Each of their drawn links joins two of them, or one of them and a box
    // that stays in the same script, pin to pin: a kept record makes it
    // again. A selected link is one of those.
    std::unordered_set<VNode*> theirs;
    std::set<std::pair<QZ_ID, QZ_ID>> drawnOut;
    for (const auto& [node, link] : LinksOfBoxes(boxes)) {
        // The link being drawn, not ended yet, is the gesture's own.
        if (chosen && !link->GetDestination()) continue;
        // One drawn inside a box goes with the box's copy.
        if (inner && held.count(SchematicTopBoxOf(link->GetOwnerNode()))) continue;
        if (link->IsTwin() || IsLocalEndType(link->GetSourceType()) || IsLocalEndType(link->GetDestinationType()))
            return {};
        bool outside = false;
        for (VNode* end : {link->GetSource(), link->GetDestination()}) {
            if (held.count(end)) continue;
            if (!end || !IsVNodeKindOf(end, VT_BEHAVIOR) || end->GetParent() != scriptNode) return {};
            outside = true;
        }
        if (outside) drawnOut.emplace(link->GetSourceQzID(), link->GetDestinationQzID());
        theirs.insert(node);
    }
    for (VNode* link : links)
        if (!theirs.count(link)) return {};
    // Every tie of their parameters with one outside is such a link: an
    // input reading an output. A tie drawn by no link (to another script,
    // a shared source, an output pushing to another) would not come back.
    std::unordered_set<QZ_ID> own;
    for (QzBehavior* b : engines)
        for (QzObject* p : Parameters(b).list) own.insert(p->GetID());
    auto drawnTie = [&drawnOut](QZ_ID source, QZ_ID reader) { return drawnOut.count({source, reader}) != 0; };
    for (QZ_ID id : own) {
        QzObject* p = QzGetObject(id);
        if (QzParameterIn* in = AsInput(p)) {
            const QZ_ID source = in->GetSourceID();
            if (!source || own.count(source)) continue;
            if (in->GetSharedSource() || !drawnTie(source, id)) return {};
        } else if (QzParameterOut* out = AsOutput(p)) {
            for (int i = 0; i < out->GetDestinationCount(); ++i)
                if (QzParameterOut* to = out->GetDestination(i); to && !own.count(to->GetID())) return {};
        }
    }
    if (outsideReaders && !OutsideReadsDrawn(own, drawnOut)) return {};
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

SchematicHistory::Kept SchematicHistory::PutBackAdded(const SchematicHistoryParts& parts, const Kept& kept, Kept* also,
                                                      const std::unordered_map<QZ_ID, LiveBox>* carried,
                                                      std::unordered_map<QZ_ID, QZ_ID>* renamedEndsOut) {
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
    ReturnToPlaces(live, made, kept.places);
    std::vector<VNode*> madeNodes;
    for (QzBehavior* b : made) madeNodes.push_back(b ? GetNodeFromQzObject(b) : nullptr);
    ReturnChildrenToPlaces(scriptNode, madeNodes, kept.childPlaces);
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
    if (carried)
        for (const auto& [was, now] : renamed)
            if (const auto it = carried->find(was); it != carried->end())
                if (QzBehavior* b = BehaviorOfId(now)) {
                    ApplyRunState(b, it->second.run);
                    if (VNode* node = GetNodeFromQzObject(b); node && it->second.breakpoint && parts.debuggingTools)
                        parts.debuggingTools->AddBreakpoint(node);
                }
    Follow(renamed, renamedEnds, also);
    if (renamedEndsOut) *renamedEndsOut = renamedEnds;
    // Their activation links, made again at the end of the script's list,
    // go back to their places in it.
    if (!kept.linkPlaces.empty()) {
        auto now = [&renamedEnds](QZ_ID id) {
            const auto it = renamedEnds.find(id);
            return it == renamedEnds.end() ? id : it->second;
        };
        std::map<std::pair<QZ_ID, QZ_ID>, std::size_t> placeOf;
        for (const auto& [ends, place] : kept.linkPlaces)
            placeOf.emplace(std::pair{now(ends.source), now(ends.destination)}, place);
        std::vector<std::pair<std::size_t, QzBehaviorLink*>> wanted;
        for (int i = 0; i < live->GetSubBehaviorLinkCount(); ++i)
            if (QzBehaviorLink* l = live->GetSubBehaviorLink(i))
                if (auto it = placeOf.find({l->GetInID(), l->GetOutID()}); it != placeOf.end())
                    wanted.emplace_back(it->second, l);
        ReturnListToPlaces(
            std::move(wanted), live->GetSubBehaviorLinkCount(), [live](int i) { return live->GetSubBehaviorLink(i); },
            [live](int i) { live->RemoveSubBehaviorLink(i); },
            [live](QzBehaviorLink* l) { live->AddSubBehaviorLink(l); });
    }
    // A breakpoint on a link among the boxes comes back with it.
    if (parts.debuggingTools && !kept.boxLinkBreakpoints.empty()) {
        // An end on a box that stayed keeps its id.
        auto now = [&renamedEnds](QZ_ID id) {
            const auto it = renamedEnds.find(id);
            return it == renamedEnds.end() ? id : it->second;
        };
        std::vector<LinkEnds> marked;
        for (const LinkEnds& was : kept.boxLinkBreakpoints) marked.push_back({now(was.source), now(was.destination)});
        std::vector<VNode*> boxes;
        for (QzBehavior* b : made)
            if (VNode* node = b ? GetNodeFromQzObject(b) : nullptr) boxes.push_back(node);
        for (const auto& [node, link] : LinksOfBoxes(BoxesWithin(boxes))) {
            const LinkEnds ends{link->GetSourceQzID(), link->GetDestinationQzID()};
            if (!link->HasBreakpoint() && std::find(marked.begin(), marked.end(), ends) != marked.end())
                parts.debuggingTools->AddBreakpoint(node);
        }
    }
    return undo;
}

SchematicHistory::Kept SchematicHistory::Restore(const SchematicHistoryParts& parts, const Kept& kept) {
    if (kept.addition) return TakeAway(parts, kept);
    if (!kept.moves.empty()) return RestoreMove(parts, kept);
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
        for (BoxAt& box : other.moves) follow(renamed, box.behavior);
        for (BoxTie& tie : other.ties) {
            follow(renamedEnds, tie.own);
            follow(renamedEnds, tie.outside);
            for (QZ_ID& id : tie.destinations) follow(renamedEnds, id);
        }
        for (auto& [link, place] : other.linkPlaces) {
            follow(renamedEnds, link.source);
            follow(renamedEnds, link.destination);
        }
        // Kept boxes name the behaviors they were kept from, and their links
        // the boxes at their ends: a box that stayed may have been made again.
        if (other.boxes) {
            for (auto& item : other.boxes->items) follow(renamed, item.second);
            for (SchematicCopiedLink& link : other.boxes->links)
                for (std::int32_t* id : {&link.sourceElement, &link.destinationElement})
                    if (*id > 0) {
                        QZ_ID v = static_cast<QZ_ID>(*id);
                        follow(renamed, v);
                        *id = static_cast<std::int32_t>(v);
                    }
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
    pendingPicked_ = 0;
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
