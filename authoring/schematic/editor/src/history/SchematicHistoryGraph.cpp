// What the schematic's undo history reads and writes of a script's engine
// graph and its drawing (SchematicHistoryGraph.h).
#include "SchematicHistoryGraph.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "host/GlobalHelpers.h"
#include "schematic/editor/parts/SchematicNodeEdits.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "uikit/UIKList.h"

namespace schematic_history {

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

void Parameters::Add(QzObject* o) {
    if (o && place.emplace(o->GetID(), list.size()).second) list.push_back(o);
}

void Parameters::Collect(QzBehavior* b) {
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
std::vector<VLink*> DrawnLinksOf(QzBehavior* script, std::vector<VNode*>* nodes) {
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

namespace {

// The parameter types whose value is the id of a script or behavior.
constexpr QzGUID kScriptParameterType{0x7EA4176D, 0x1B405D30};
constexpr QzGUID kBehaviorParameterType{0x286B19DB, 0x21185D4F};

}  // namespace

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

void NamesOfBox(QzBehavior* box, std::vector<QZ_ID>& behaviors, std::vector<QZ_ID>& ends) {
    std::vector<QzBehavior*> all{box};
    CollectBehaviors(box, all);
    for (QzBehavior* b : all) behaviors.push_back(b->GetID());
    const std::vector<QZ_ID> e = LinkEndsOf(box);
    ends.insert(ends.end(), e.begin(), e.end());
}

int ParameterCount(QzBehavior* b) { return b->GetInputParameterCount() + b->GetOutputParameterCount(); }

std::vector<std::int32_t> DroppedIds(CUIKList& marked) {
    std::vector<std::int32_t> ids;
    for (marked.Rewind(); !marked.IsAtEnd(); marked.Next())
        ids.push_back(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(marked.GetCurrent())));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::size_t> DroppedWhilePlaying(const std::vector<std::int32_t>& dropped, QzBehavior* script) {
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

void MarkDroppedWhilePlaying(SchematicBoxMaker& creation, QzBehavior* script, const std::vector<std::size_t>& places) {
    std::vector<QzBehavior*> behaviors;
    CollectBehaviors(script, behaviors);
    for (std::size_t k : places) {
        VNode* node = k < behaviors.size() ? GetNodeFromQzObject(behaviors[k]) : nullptr;
        // Its frame is the one its depth gives, as at the drop.
        if (node && IsVNodeKindOf(node, VT_BEHAVIOR)) creation.MarkDroppedWhilePlaying(node);
    }
}

RunState RunStateOf(QzBehavior* b) {
    RunState state;
    state.active = b->IsActive();
    for (int i = 0; i < b->GetInputCount(); ++i) state.inputs.push_back(b->IsInputActive(i) != 0 ? 1 : 0);
    for (int i = 0; i < b->GetOutputCount(); ++i) state.outputs.push_back(b->IsOutputActive(i) != 0 ? 1 : 0);
    return state;
}

void ApplyRunState(QzBehavior* b, const RunState& state) {
    b->SetFlags((b->GetFlags() & ~QZBEHAVIOR_ACTIVE) | state.active);
    for (int i = 0; i < b->GetInputCount() && i < static_cast<int>(state.inputs.size()); ++i)
        b->ActivateInput(i, state.inputs[i]);
    for (int i = 0; i < b->GetOutputCount() && i < static_cast<int>(state.outputs.size()); ++i)
        b->ActivateOutput(i, state.outputs[i]);
}

QZ_ID Renamed(const std::unordered_map<QZ_ID, QZ_ID>& renamed, QZ_ID id) {
    const auto it = renamed.find(id);
    return it == renamed.end() ? id : it->second;
}

}  // namespace schematic_history
