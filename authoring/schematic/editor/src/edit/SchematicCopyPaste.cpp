// Copy, paste and paste as shortcut. The copy puts engine objects on the
// application's clipboard and keeps beside it, shared by every schematic
// view, what the engine objects cannot carry: drawn positions, the display
// of parameter boxes, and the links with their control points. A paste
// makes fresh engine copies of what the clipboard holds, rebuilds their
// drawn graphs at the pointer, re-creates the links between them and
// selects the result.
//
// The copied-parameter entries name their nodes by UI id: a node deleted
// between the copy and a paste then simply no longer resolves.
#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "host/Errors.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicClipboard.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicShortcutRegistry.h"
#include "schematic/editor/edit/SchematicRemoval.h"
#include "schematic/editor/parts/SchematicViewPersistence.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKEntity.h"

namespace {

struct CopiedParameter {
    std::int32_t isShortcut = 0;
    std::int32_t shortcutIndex = 0;
    std::uint32_t displayMode = 0;
    std::int32_t nodeId = 0;
};

using CopiedLink = SchematicCopiedLink;

// Shared by every schematic view.
std::vector<float> theCopyPositions;
std::vector<CopiedParameter> theCopiedParameters;
std::vector<CopiedLink> theCopiedLinks;

bool IsLocalEnd(int type) { return type == VT_PARAMLOCAL || type == VT_PARAM; }

VNode* NodeOfId(int id) { return id ? GetSchematicNode(id) : nullptr; }

VNode* SelectionNode(VirtualArray& selection, int i) {
    return GetSchematicNode(static_cast<int>(reinterpret_cast<std::intptr_t>(selection.ElementAt(i))));
}

// The selection's ids, asked once per copied element and link: a set, not
// a walk of the selection each time.
class SelectedIds {
public:
    explicit SelectedIds(VirtualArray& selection) {
        ids_.reserve(static_cast<size_t>(selection.GetCount()));
        for (int i = 0; i < selection.GetCount(); ++i)
            ids_.insert(reinterpret_cast<std::intptr_t>(selection.ElementAt(i)));
    }
    bool Holds(VNode* node) const { return node && ids_.count(static_cast<std::intptr_t>(node->GetID())) != 0; }

private:
    std::unordered_set<std::intptr_t> ids_;
};

QzObject* CopyOf(QzObject* source) {
    QzObject* copy = nullptr;
    if (source) source->CreateCopy(const_cast<char*>(source->GetName()), &copy);
    return copy;
}

void CutInputs(QzBehavior* b) {
    for (int i = 0; i < b->GetInputParameterCount(); ++i)
        if (QzParameterIn* p = b->GetInputParameter(i)) {
            p->ShareSourceWith(nullptr);
            p->SetDirectSource(nullptr);
        }
    for (int i = 0; i < b->GetOutputParameterCount(); ++i)
        if (QzParameterOut* p = b->GetOutputParameter(i)) p->RemoveAllDestinations();
}

int Mapped(const std::unordered_map<QZ_ID, QZ_ID>& map, std::int32_t id) {
    auto it = map.find(static_cast<QZ_ID>(id));
    return it == map.end() ? 0 : static_cast<std::int32_t>(it->second);
}

// The places of a link's control points, in order.
std::vector<VPointF> ControlPointsOf(VLink* link) {
    std::vector<VPointF> places;
    CUIKList points;
    link->GetControlPoints(&points);
    for (points.Rewind(); !points.IsAtEnd(); points.Next())
        if (auto* p = static_cast<VNode*>(points.GetCurrent())) places.push_back(p->GetPosition());
    return places;
}

// The clipboard's items with the ids they were copied from, read straight
// from the clipboard: two lists of a node per item, made and emptied for
// each paste, cost more than the items' own reading.
std::vector<std::pair<QZ_ID, QZ_ID>> ClipboardItems() {
    std::vector<std::pair<QZ_ID, QZ_ID>> items;
    const int n = theClipBoard.GetCount();
    items.reserve(static_cast<size_t>(n));
    // Read in order, the clipboard's own list is walked once.
    for (int i = 0; i < n; ++i) {
        const QZ_ID id = theClipBoard.ItemAt(i);
        items.emplace_back(id, theClipBoard.GetSourceID(id));
    }
    return items;
}

// Where a paste goes: the behavior or the script under the pointer, each
// null unless it takes the paste; false after the status bar said why not.
// `sealedText` tells a minimized behavior or building block, which only
// takes parameters; `elsewhereText`, when given, any other place.
bool FindPasteTarget(VNode* picked, bool onlyParameters, bool overHeader, const char* sealedText,
                     const char* elsewhereText, VBehavior*& behavior, VScript*& script) {
    behavior = nullptr;
    script = nullptr;
    if (picked && IsVNodeKindOf(picked, VT_BEHAVIOR)) {
        auto* vb = static_cast<VBehavior*>(picked->GetObject());
        if (!onlyParameters && (vb->IsMinimized() || vb->IsBuildingBlock())) {
            PrintStatus(sealedText, 1);
            return false;
        }
        behavior = vb;
    } else if (picked && IsVNodeKindOf(picked, VT_SCRIPT)) {
        auto* vs = static_cast<VScript*>(picked->GetObject());
        const char* refusal = vs->IsGraphHidden() ? "Cannot paste anything on script with hidden graph"
                              : overHeader        ? "Cannot paste on this part of a script"
                              : vs->IsMinimized() ? "Cannot paste anything on a minmized script"
                                                  : nullptr;
        if (refusal) {
            PrintStatus(refusal, 1);
            return false;
        }
        script = vs;
    } else if (elsewhereText) {
        PrintStatus(elsewhereText, 1);
        return false;
    }
    return true;
}

// A copied output or local parameter shown again in the target: a new local
// parameter box copying it, or a shortcut to its source (`made`, possibly
// null); false when there is nothing to show.
bool PasteParameterBox(QzObject* o, QZ_ID sourceId, const CopiedParameter* current, VBehaviorContainer* target,
                       VBehavior* targetBehavior, const VPointF& P, std::unordered_map<QZ_ID, QZ_ID>& copyMap,
                       SchematicShortcutRegistry& shortcuts, VNode*& made) {
    const bool shortcut = current && current->isShortcut;
    QzObject* shown = nullptr;
    if (shortcut) {
        shown = QzGetObject(sourceId);
    } else {
        shown = CopyOf(o);
        if (shown) copyMap[sourceId] = shown->GetID();
    }
    if (!shown) return false;
    const std::uint32_t mode = current ? current->displayMode : 0;
    made = shortcut ? target->AddShortcut(P.x, P.y, shown, mode, 0, -1)
                    : target->AddLocalParameter(P.x, P.y, static_cast<QzParameterLocal*>(shown), mode, 0);
    if (targetBehavior) targetBehavior->UpdatePins(1, 1, 1, 1, 1);
    if (made) made->SetAbsolutePosition(P);
    VNode* copied = current ? NodeOfId(current->nodeId) : nullptr;
    if (shortcut && made && IsVNodeKindOf(made, VT_PARAMLOCAL) && IsVNodeKindOf(copied, VT_PARAMLOCAL)) {
        auto* was = static_cast<VParam*>(copied->GetObject());
        auto* now = static_cast<VParam*>(made->GetObject());
        if (VNode* source = was->GetSourceNode()) {
            if (IsVNodeKindOf(source, VT_PARAM)) static_cast<VParam*>(source->GetObject())->AddShortcut(made);
            now->SetSource(source);
        } else {
            now->SetSourceQzID(was->GetSourceQzID());
        }
        shortcuts.AddShortcutId(made);
    } else if (!shortcut) {
        static_cast<QzParameterOut*>(shown)->RemoveAllDestinations();
    }
    return true;
}

// A copied output or local parameter: a local parameter box keeps its place,
// display mode and shortcut mark; an output parameter pin is known by the
// last pin of its twin chain.
void CopyParameter(VNode* node, QzObject* o, int& shortcutCounter) {
    if (IsVNodeKindOf(node, VT_PARAMLOCAL)) {
        auto* box = static_cast<VParamLocal*>(node->GetObject());
        CopiedParameter entry;
        entry.displayMode = box->GetDisplayMode();
        entry.nodeId = node->GetID();
        if (box->IsShortcut()) {
            entry.isShortcut = 1;
            entry.shortcutIndex = shortcutCounter++;
        }
        const VPointF p = node->GetAbsolutePosition();
        theCopyPositions.push_back(p.x);
        theCopyPositions.push_back(p.y);
        theClipBoard.CopyObject(o->GetID(), 0);
        theCopiedParameters.push_back(entry);
    } else if (IsVNodeKindOf(node, VT_PARAMOUT)) {
        VNode* last = node;
        for (VNode* at = node; at && IsVNodeKindOf(at, VT_PARAMOUT);) {
            auto* pin = static_cast<VParamPin*>(at->GetObject());
            if (!pin->HasTwin()) break;
            last = pin->GetTwin();
            at = last;
        }
        CopiedParameter entry;
        entry.nodeId = last ? last->GetID() : 0;
        theCopiedParameters.push_back(entry);
        theClipBoard.CopyObject(o->GetID(), 0);
    }
}

// A copied input parameter added to the target behavior (`made`: its pin);
// false without a target behavior or a copy.
bool PasteInputParameter(QzObject* o, VBehavior* targetBehavior, QzBehavior* targetEngine, VNode*& made) {
    if (!targetBehavior || !targetEngine) return false;
    auto* copy = static_cast<QzParameterIn*>(CopyOf(o));
    if (!copy) return false;
    copy->SetDirectSource(nullptr);
    copy->ShareSourceWith(nullptr);
    targetEngine->AddInputParameter(copy);
    targetBehavior->UpdatePins(1, 1, 1, 1, 1);
    made = targetBehavior->GetInputParameterPinOf(copy);
    return true;
}

// The k-th pasted element put where its original was copied from, moved by
// the offset of the paste; an element copied without a position goes one
// unit below and right of the previous one (`running`).
void PlacePasted(VNode* made, int k, VPointF& running, const VPointF& offset) {
    const size_t ix = 2 * static_cast<size_t>(k);
    const float sx = ix < theCopyPositions.size() ? theCopyPositions[ix] : 0.0f;
    const float sy = ix + 1 < theCopyPositions.size() ? theCopyPositions[ix + 1] : 0.0f;
    running.x = sx != 0.0f ? sx : running.x + VManager::GetUnitX();
    running.y = sy != 0.0f ? sy : running.y + VManager::GetUnitY();
    made->SetAbsolutePosition(running + offset);
}

// A copied output parameter from outside the schematic: an output parameter
// of the target behavior, or in a script a local parameter holding its
// state (`made`: the pin or box); false when it could not be copied.
bool PasteOutputParameter(QzObject* o, VBehaviorContainer* target, VBehavior* targetBehavior, QzBehavior* targetEngine,
                          const VPointF& P, VNode*& made) {
    if (targetBehavior && targetEngine) {
        auto* copy = static_cast<QzParameterOut*>(CopyOf(o));
        if (!copy) return false;
        targetEngine->AddOutputParameter(copy);
        copy->RemoveAllDestinations();
        targetBehavior->UpdatePins(1, 1, 1, 1, 1);
        made = targetBehavior->GetOutputParameterPinOf(copy);
        return true;
    }
    QzStateChunk* state = o->SaveState(0xFFFFFFFF);
    made = target->AddLocalParameter(P.x, P.y, nullptr, 0x1000, 0);
    if (made) made->SetAbsolutePosition(P);
    if (made && made->GetObject()->GetQzObject() && state) {
        auto* local = static_cast<QzParameterOut*>(made->GetObject()->GetQzObject());
        local->ReadState(state);
        local->RemoveAllDestinations();
        if (targetEngine) local->SetOwner(targetEngine);
    }
    if (state) DeleteQzStateChunk(state);
    return true;
}

}  // namespace

SchematicClipboard::SchematicClipboard(SchematicSelection& selection, SchematicScriptColumn& column,
                                       SchematicShortcutRegistry& shortcuts, SchematicRemoval& removal,
                                       SchematicEditState& edit, SchematicHistory& history,
                                       std::function<void(VNode*)> prepareUndo)
    : selection_(selection),
      column_(column),
      shortcuts_(shortcuts),
      removal_(removal),
      edit_(edit),
      history_(history),
      prepareUndo_(std::move(prepareUndo)) {}

int SchematicClipboard::ClipboardHoldsOnlyParameters() {
    for (int i = 0; i < theClipBoard.GetCount(); ++i) {
        int c = theClipBoard.GetSourceClassID(i);
        if (c != QZCID_PARAMETERIN && c != QZCID_PARAMETEROUT) return 0;
    }
    return 1;
}

int SchematicClipboard::CanPasteAsShortcut() {
    for (int i = 0; i < theClipBoard.GetCount(); ++i)
        if (!QzIsChildClassOf(theClipBoard.GetSourceClassID(i), QZCID_PARAMETEROUT)) return 0;
    return 1;
}

void SchematicClipboard::OnClipboardCleared() {
    theCopyPositions.clear();
    theCopyPositions.reserve(50);
    ClearCopiedLinks();
    ClearCopiedParameters();
}

void SchematicClipboard::ClearCopiedLinks() {
    theCopiedLinks.clear();
    theCopiedLinks.shrink_to_fit();
}

void SchematicClipboard::ClearCopiedParameters() {
    theCopiedParameters.clear();
    theCopiedParameters.reserve(50);
}

int SchematicClipboard::CountShortcutEntries() {
    return static_cast<int>(std::count_if(theCopiedParameters.begin(), theCopiedParameters.end(),
                                          [](const CopiedParameter& e) { return e.isShortcut != 0; }));
}

int SchematicClipboard::FindShortcutEntry(VNode* node) {
    if (!node) return -1;
    int index = 0;
    for (const CopiedParameter& e : theCopiedParameters) {
        if (!e.isShortcut) continue;
        if (e.nodeId == node->GetID()) return index;
        ++index;
    }
    return -1;
}

VPointF SchematicClipboard::GetCopyOrigin() {
    if (theCopyPositions.size() < 2) return VPointF();
    VPointF o(theCopyPositions[0], theCopyPositions[1]);
    for (size_t i = 0; i + 1 < theCopyPositions.size(); i += 2) {
        o.x = std::min(o.x, theCopyPositions[i]);
        o.y = std::min(o.y, theCopyPositions[i + 1]);
    }
    return o;
}

int SchematicClipboard::CopySelection(CUIKVectorWindow* window) {
    VManager* m = window->GetManager();
    ClearCopiedLinks();
    ClearCopiedParameters();
    theCopyPositions.clear();
    theCopyPositions.reserve(50);
    theCopiedParameters.reserve(50);
    int shortcutCounter = 0;
    theClipBoard.Clear(1);
    CUIKList handled;
    const SelectedIds selected(selection_.Ids());
    for (int i = 0; i < selection_.Ids().GetCount(); ++i) {
        VNode* node = SelectionNode(selection_.Ids(), i);
        if (!node || !node->GetObject()) continue;
        VObject* element = node->GetObject();
        if (IsVNodeKindOf(node, VT_SCRIPT)) {
            QzBehavior* b = static_cast<VScript*>(element)->GetQzBehavior();
            if (!b) {
                PrintStatus("Warning : graphic script without qzbehavior", 1);
                break;
            }
            VManager::SaveBehaviorGeometry(node, nullptr, 1);
            theClipBoard.AddObject(b->GetID(), b->GetID(), 0);
            m->ClearPostLoadLists();
            continue;
        }
        if (IsVNodeKindOf(node, VT_BEHAVIOR)) {
            QzBehavior* b = static_cast<VBehavior*>(element)->GetQzBehavior();
            if (!b) {
                PrintStatus("Warning : graphic behavior without qzbehavior", 1);
                break;
            }
            VManager::SaveBehaviorGeometry(node, nullptr, 1);
            if (window->GetMode() == 2) edit_.loadIntoDraft = 1;
            const std::uint32_t flags = b->GetFlags();
            b->SetFlags(flags | QZBEHAVIOR_TOPLEVEL);
            QzObject* copy = CopyOf(b);
            b->SetFlags(flags);
            b->SetInterfaceChunk(nullptr);
            if (copy) CutInputs(static_cast<QzBehavior*>(copy));
            edit_.loadIntoDraft = 0;
            if (copy) theClipBoard.AddObject(copy->GetID(), b->GetID(), 0);
            m->ClearPostLoadLists();
            const VPointF p = node->GetPosition();
            theCopyPositions.push_back(p.x);
            theCopyPositions.push_back(p.y);
            handled.AddTail(node);
            continue;
        }
        VNode* parent = node->GetParentObjectNode();
        if (parent && !IsVNodeKindOf(parent, VT_SCRIPT) && selected.Holds(parent)) continue;
        QzObject* o = element->GetQzObject();
        if (!o) continue;
        const int cls = o->GetClassID();
        if (cls == QZCID_PARAMETEROPERATION) {
            const VPointF p = node->GetPosition();
            theCopyPositions.push_back(p.x);
            theCopyPositions.push_back(p.y);
            theClipBoard.CopyObject(o->GetID(), 0);
            handled.AddTail(node);
        } else if (cls == QZCID_PARAMETERIN) {
            theClipBoard.CopyObject(o->GetID(), 0);
        } else if (cls == QZCID_PARAMETEROUT || cls == QZCID_PARAMETERLOCAL) {
            CopyParameter(node, o, shortcutCounter);
        }
    }
    // The links among what was copied, each once, in the order first met.
    std::vector<VNode*> kept;
    std::unordered_set<VNode*> keptOnce;
    for (handled.Rewind(); !handled.IsAtEnd(); handled.Next()) {
        auto* node = static_cast<VNode*>(handled.GetCurrent());
        if (!IsVNodeKindOf(node, VT_PARAMABLE) || IsVNodeKindOf(node, VT_SCRIPT)) continue;
        CUIKList links;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* linkNode = static_cast<VNode*>(links.GetCurrent());
            if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK) || !selected.Holds(linkNode)) continue;
            auto* link = static_cast<VLink*>(linkNode->GetObject());
            VNode* tested = IsLocalEnd(link->GetSourceType())        ? link->GetSourcePin()
                            : IsLocalEnd(link->GetDestinationType()) ? link->GetDestinationPin()
                                                                     : link->GetSource();
            if (selected.Holds(tested) && keptOnce.insert(linkNode).second) kept.push_back(linkNode);
        }
    }
    for (VNode* linkNode : kept) CopyLink(linkNode);
    return 0;
}

namespace {

// A link from a script's start to a kept box, recorded as PasteLinks makes
// one: from the script's input 0, which a script draws as its starter.
void KeepStarterLink(VLink* link) {
    VNode* starter = link->GetSource();
    VNode* script = starter ? starter->GetParent() : nullptr;
    VNode* destination = link->GetDestination();
    if (!IsVNodeKindOf(script, VT_SCRIPT) || !IsVNodeKindOf(destination, VT_PARAMABLE)) return;
    CopiedLink r;
    r.type = link->GetLinkType();
    r.sourceElement = static_cast<std::int32_t>(script->GetObject()->GetQzID());
    r.destinationElement = static_cast<std::int32_t>(destination->GetObject()->GetQzID());
    r.sourceType = VT_BEHAVIORINPUT;
    r.destinationType = link->GetDestinationType();
    r.destinationIndex = link->GetDestinationIndex();
    r.delay = link->GetQzLink() ? link->GetInitialDelay() : -1;
    r.points = ControlPointsOf(link);
    theCopiedLinks.push_back(std::move(r));
}

// `node` is one of `boxes` or lies inside one.
bool InsideOneOf(const std::unordered_set<VNode*>& boxes, VNode* node) {
    for (VNode* n = node; n; n = n->GetParent())
        if (boxes.count(n)) return true;
    return false;
}

}  // namespace

SchematicKeptBoxes SchematicClipboard::KeepBoxes(CUIKVectorWindow* window, const std::vector<VNode*>& boxes,
                                                 bool inner) {
    VManager* m = window ? window->GetManager() : nullptr;
    SchematicKeptBoxes kept;
    std::unordered_set<VNode*> held;
    for (VNode* node : boxes) {
        if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) continue;
        QzBehavior* b = static_cast<VBehavior*>(node->GetObject())->GetQzBehavior();
        if (!b) continue;
        // As the copy of a selection: the drawn graph goes with the engine
        // copy in its chunk, and the copy reads from nothing outside it.
        VManager::SaveBehaviorGeometry(node, nullptr, 1);
        const std::uint32_t flags = b->GetFlags();
        b->SetFlags(flags | QZBEHAVIOR_TOPLEVEL);
        QzObject* copy = CopyOf(b);
        b->SetFlags(flags);
        b->SetInterfaceChunk(nullptr);
        if (m) m->ClearPostLoadLists();
        if (!copy) continue;
        CutInputs(static_cast<QzBehavior*>(copy));
        kept.items.emplace_back(copy->GetID(), b->GetID());
        kept.places.push_back(node->GetPosition());
        kept.open.push_back(!static_cast<VBehavior*>(node->GetObject())->IsMinimized());
        held.insert(node);
    }
    // The links of the kept boxes, each once, in the order first met: those
    // between two of them and those to what stays beside them.
    std::vector<CopiedLink> links;
    std::swap(links, theCopiedLinks);
    std::unordered_set<VNode*> once;
    for (VNode* node : boxes) {
        if (!held.count(node)) continue;
        CUIKList found;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&found, 0);
        for (found.Rewind(); !found.IsAtEnd(); found.Next()) {
            auto* linkNode = static_cast<VNode*>(found.GetCurrent());
            if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK)) continue;
            auto* link = static_cast<VLink*>(linkNode->GetObject());
            if (IsLocalEnd(link->GetSourceType()) || IsLocalEnd(link->GetDestinationType())) continue;
            if (!held.count(link->GetSource()) && !held.count(link->GetDestination())) continue;
            if (inner && InsideOneOf(held, link->GetOwnerNode())) continue;
            if (!once.insert(linkNode).second) continue;
            if (IsVNodeKindOf(link->GetSource(), VT_STARTER))
                KeepStarterLink(link);
            else
                CopyLink(linkNode);
        }
    }
    std::swap(links, theCopiedLinks);
    kept.links = std::move(links);
    return kept;
}

std::vector<QzBehavior*> SchematicClipboard::PutBoxesBack(CUIKVectorWindow* window, SchematicKeptBoxes& kept,
                                                          VNode* scriptNode) {
    std::vector<QzBehavior*> made(kept.items.size(), nullptr);
    if (!scriptNode || !IsVNodeKindOf(scriptNode, VT_SCRIPT) || !window) return made;
    auto* script = static_cast<VScript*>(scriptNode->GetObject());
    QzBehavior* engine = script->GetQzBehavior();
    edit_.copyMap.clear();
    edit_.copyMap.reserve(kept.items.size());
    if (engine) engine->HoldSubBehaviorOrder();
    for (std::size_t k = 0; k < kept.items.size(); ++k) {
        QzObject* o = QzGetObject(kept.items[k].first);
        if (!o || o->GetClassID() != QZCID_BEHAVIOR) continue;
        const VPointF place = k < kept.places.size() ? kept.places[k] : VPointF();
        // The kept copy becomes the box: copying it again would cost as much
        // as keeping it did. Made or not, it is no longer the keeper's.
        VNode* node = PasteBehavior(window, o, kept.items[k].second, scriptNode, place, nullptr, script, true);
        kept.items[k].first = 0;
        if (!node) continue;
        // A pasted box comes minimized; one kept open opens again.
        auto* box = static_cast<VBehavior*>(node->GetObject());
        if (k < kept.open.size() && kept.open[k] && box->IsMinimized()) box->Minimize(0);
        node->SetPosition(place);
        made[k] = static_cast<VBehavior*>(node->GetObject())->GetQzBehavior();
    }
    if (engine) engine->ReleaseSubBehaviorOrder();
    // A link's end on a box that stayed is that box itself.
    for (const CopiedLink& r : kept.links)
        for (std::int32_t id : {r.sourceElement, r.destinationElement})
            if (id > 0 && QzGetObject(static_cast<QZ_ID>(id)))
                edit_.copyMap.emplace(static_cast<QZ_ID>(id), static_cast<QZ_ID>(id));
    // The links are made as a paste makes them, from the kept records; the
    // clipboard's own records and parameters stay aside meanwhile.
    std::vector<CopiedLink> links = kept.links;
    std::vector<CopiedParameter> parameters;
    std::swap(links, theCopiedLinks);
    std::swap(parameters, theCopiedParameters);
    PasteLinks(window, VPointF(), scriptNode, 1);
    std::swap(links, theCopiedLinks);
    std::swap(parameters, theCopiedParameters);
    selection_.DeselectAll(window, 0, 1);
    script->UpdateLayout();
    return made;
}

void SchematicClipboard::CopyLink(VNode* linkNode) {
    auto* link = static_cast<VLink*>(linkNode->GetObject());
    VNode* source = link->GetSource();
    VNode* destination = link->GetDestination();
    if (!IsVNodeKindOf(source, VT_PARAMABLE) || !IsVNodeKindOf(destination, VT_PARAMABLE)) return;
    CopiedLink r;
    r.type = link->GetLinkType();
    r.sourceElement = static_cast<std::int32_t>(source->GetObject()->GetQzID());
    r.destinationElement = static_cast<std::int32_t>(destination->GetObject()->GetQzID());
    r.sourceType = link->GetSourceType();
    r.destinationType = link->GetDestinationType();
    r.sourceIndex = link->GetSourceIndex();
    r.destinationIndex = link->GetDestinationIndex();
    r.delay = link->GetQzLink() ? link->GetInitialDelay() : -1;
    for (int end = 0; end < 2; ++end) {
        const int type = end ? r.destinationType : r.sourceType;
        if (!IsLocalEnd(type)) continue;
        (end ? r.destinationElement : r.sourceElement) = -1;
        (end ? r.destinationEnd : r.sourceEnd) =
            static_cast<std::int32_t>(end ? link->GetDestinationQzID() : link->GetSourceQzID());
        if (type == VT_PARAM) {
            const int index = FindShortcutEntry(end ? link->GetDestinationPin() : link->GetSourcePin());
            if (index < 0) return;
            (end ? r.destinationIndex : r.sourceIndex) = index;
        }
    }
    r.points = ControlPointsOf(link);
    theCopiedLinks.push_back(std::move(r));
}

namespace {

// The boxes of the links further on, node then element then parts, one
// stage nearer for each link: a pasted box has mostly left the cache by the
// time its links are made.
void PrefetchEndsAhead(const std::vector<std::array<VNode*, 2>>& found, size_t i) {
    constexpr size_t kAhead[3] = {4, 2, 1};  // node, element, part list
    for (int stage = 0; stage < 3; ++stage)
        if (i + kAhead[stage] < found.size())
            for (VNode* n : found[i + kAhead[stage]]) PrefetchBoxStage(n, stage);
}

}  // namespace

void SchematicClipboard::RemapCopiedLinks() {
    for (CopiedLink& r : theCopiedLinks) {
        r.mappedSourceElement = r.sourceElement == -1 ? -1 : Mapped(edit_.copyMap, r.sourceElement);
        r.mappedDestinationElement = r.destinationElement == -1 ? -1 : Mapped(edit_.copyMap, r.destinationElement);
        r.mappedSourceEnd = r.sourceEnd && r.sourceType != VT_PARAM ? Mapped(edit_.copyMap, r.sourceEnd) : 0;
        r.mappedDestinationEnd =
            r.destinationEnd && r.destinationType != VT_PARAM ? Mapped(edit_.copyMap, r.destinationEnd) : 0;
    }
}

void SchematicClipboard::PasteLinks(CUIKVectorWindow* window, const VPointF& offset, VNode* target, int remap) {
    int parameterOffset = 0;
    if (target && IsVNodeKindOf(target, VT_BEHAVIORCONTAINER))
        parameterOffset =
            static_cast<VBehaviorContainer*>(target->GetObject())->GetShortcutCount() - CountShortcutEntries();
    if (!window || !window->GetManager()) return;
    VManager* m = window->GetManager();
    if (remap) RemapCopiedLinks();
    // The boxes at the links' ends are found first, in a loop of their own:
    // each look-up misses the cache, and there they overlap. Making links
    // adds and drops links only, so the boxes found stay.
    const size_t count = theCopiedLinks.size();
    std::vector<std::array<VNode*, 2>> found(count);
    for (size_t i = 0; i < count; ++i) {
        const CopiedLink& r = theCopiedLinks[i];
        found[i] = {
            r.mappedSourceElement > 0 ? GetNodeFromQzID(static_cast<QZ_ID>(r.mappedSourceElement)) : nullptr,
            r.mappedDestinationElement > 0 ? GetNodeFromQzID(static_cast<QZ_ID>(r.mappedDestinationElement)) : nullptr};
    }
    for (size_t i = 0; i < count; ++i) {
        PrefetchEndsAhead(found, i);
        const CopiedLink& r = theCopiedLinks[i];
        VNode* ends[2] = {found[i][0], found[i][1]};
        if (!ends[0] && ends[1]) ends[0] = ends[1]->GetParent();
        if (!ends[1] && ends[0]) ends[1] = ends[0]->GetParent();
        if (!IsVNodeKindOf(ends[0], VT_PARAMABLE) || !IsVNodeKindOf(ends[1], VT_PARAMABLE)) continue;
        VNode* pins[2] = {nullptr, nullptr};
        bool skip = false;
        for (int end = 0; end < 2 && !skip; ++end) {
            const int type = end ? r.destinationType : r.sourceType;
            const int index = end ? r.destinationIndex : r.sourceIndex;
            const QZ_ID endId = static_cast<QZ_ID>(end ? r.mappedDestinationEnd : r.mappedSourceEnd);
            auto* element = static_cast<VParamAble*>(ends[end]->GetObject());
            auto* behavior = IsVNodeKindOf(ends[end], VT_BEHAVIOR) ? static_cast<VBehavior*>(element) : nullptr;
            switch (type) {
            case VT_PARAM:
                pins[end] = element->GetShortcutNode(index + parameterOffset);
                break;
            case VT_BEHAVIORINPUT:
                if (end == 0 && IsVNodeKindOf(ends[end], VT_SCRIPT)) {
                    VStarter* starter = static_cast<VScript*>(element)->GetStarter();
                    pins[0] = ends[0] = starter ? starter->GetNode() : nullptr;
                } else if (behavior) {
                    pins[end] = behavior->GetInputIOPin(index);
                }
                break;
            case VT_BEHAVIOROUTPUT:
                if (behavior) pins[end] = behavior->GetOutputIOPin(index);
                break;
            case VT_PARAMIN:
            case VT_PARAMTARGET:
                pins[end] = element->GetInputPin(index);
                break;
            case VT_PARAMOUT:
                pins[end] = element->GetOutputPin(index);
                break;
            case VT_PARAMLOCAL: {
                QzObject* o = QzGetObject(endId);
                pins[end] = o ? element->GetLocalParameterNodeOf(static_cast<QzParameterLocal*>(o)) : nullptr;
                break;
            }
            default:
                skip = true;
            }
        }
        if (skip || !pins[0] || !pins[1]) continue;
        VNode* linkNode = m->CreateObjectInGraph(VT_LINK, window);
        if (!linkNode) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        link->SetSourcePin(pins[0], ends[0]);
        if (link->SetDestinationPin(pins[1], ends[1]) != 0) {
            link->ResetEndpointData();
            m->DeleteLink(linkNode, 1, 0);
            continue;
        }
        if (r.type == VLINK_IO)
            if (QzBehaviorLink* engineLink = link->GetQzLink()) {
                link->Reparent();
                if (r.delay >= 0) {
                    engineLink->SetInitialActivationDelay(r.delay);
                    engineLink->SetActivationDelay(r.delay);
                }
            }
        VNode* sourceElement = IsVNodeKindOf(ends[0], VT_PARAMABLE) ? ends[0] : ends[0]->GetParentObjectNode();
        if (IsVNodeKindOf(sourceElement, VT_PARAMABLE))
            static_cast<VParamAble*>(sourceElement->GetObject())->AddLink(linkNode);
        if (ends[1] != sourceElement) static_cast<VParamAble*>(ends[1]->GetObject())->AddLink(linkNode);
        for (const VPointF& p : r.points) {
            VNode* point = m->CreateObjectInGraph(VT_FILLEDRECT, window);
            if (!point) continue;
            point->SetPosition(p + offset);
            selection_.AddToSelection(point, 0, 1);
            link->AddControlPoint(point);
        }
        if (VNode* owner = link->GetOwnerNode()) link->MoveControlPointsTo(owner);
        selection_.AddToSelection(linkNode, 0, 1);
    }
}

// One behavior of the clipboard: its copy and drawn graph, added to the
// target behavior or script (or left in the draft window); null when none
// was pasted.
VNode* SchematicClipboard::PasteBehavior(CUIKVectorWindow* window, QzObject* o, QZ_ID sourceId, VNode* picked,
                                         const VPointF& P, VBehavior* targetBehavior, VScript* targetScript,
                                         bool adopt) {
    VManager* m = window->GetManager();
    const bool draft = window->GetMode() == 2;
    VBehaviorContainer* target = targetBehavior ? static_cast<VBehaviorContainer*>(targetBehavior) : targetScript;
    QzBehavior* targetEngine = target->GetQzBehavior();
    VNode* made = nullptr;
    if (static_cast<QzBehavior*>(o)->GetType() & QZBEHAVIOR_TYPE_SCRIPT) {
        PrintStatus("Script will not be paste in schematic", 1);
        return nullptr;
    }
    if (draft) edit_.loadIntoDraft = 1;
    auto* copy = static_cast<QzBehavior*>(adopt ? o : CopyOf(o));
    if (!copy) {
        edit_.loadIntoDraft = 0;
        return nullptr;
    }
    edit_.copyMap[sourceId] = copy->GetID();
    if (QzParameterIn* t = copy->GetTargetParameter()) {
        t->ShareSourceWith(nullptr);
        t->SetDirectSource(nullptr);
    }
    m->ResetVersionPrompt();
    const int loaded = m->LoadBehaviorGeometry(static_cast<int>(P.x), static_cast<int>(P.y), copy->GetID(), nullptr);
    if (loaded == AppError::NewerGraph) PrintStatus("Graph file version is too new (unknown). Errors may appear.", 1);
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcuts_.Ids());
    if (draft) {
        copy->SetFlags(copy->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        edit_.loadIntoDraft = 0;
    } else {
        copy->SetFlags(copy->GetFlags() & ~static_cast<std::uint32_t>(QZBEHAVIOR_TOPLEVEL));
    }
    made = GetNodeFromQzObject(copy);
    if (!made) {
        DeleteEngineObject(copy, nullptr, 0, 0);
        return nullptr;
    }
    if (targetBehavior || (!draft && targetScript)) {
        const int error = targetEngine ? targetEngine->AddSubBehavior(copy) : -1;
        if (error) {
            QzBehavior* script = nullptr;
            if (targetBehavior) {
                VNode* top = picked->GetTopParent(0);
                if (IsVNodeKindOf(top, VT_SCRIPT)) script = static_cast<VScript*>(top->GetObject())->GetQzBehavior();
            } else {
                script = targetEngine;
            }
            ReportAddBehaviorError(error, targetEngine ? targetEngine->GetOwner() : nullptr, script, copy);
            removal_.RemoveNode(window, made, m, 1);
            return nullptr;
        }
        picked->AddChild(made);
        made->SetPosition(P);
        if (targetBehavior)
            targetBehavior->UpdateDepth(0);
        else
            static_cast<VBehavior*>(made->GetObject())->UpdateDepth(0);
    } else {
        made->SetPosition(P);
    }
    return made;
}

// One parameter operation of the clipboard: its copy, unlinked, in the
// picked container; null when none was pasted.
VNode* SchematicClipboard::PasteOperation(CUIKVectorWindow* window, QzObject* o, QZ_ID sourceId, VNode* picked,
                                          const VPointF& P, QzBehavior* targetEngine) {
    VManager* m = window->GetManager();
    VNode* made = nullptr;
    auto* copy = static_cast<QzParameterOperation*>(CopyOf(o));
    if (!copy) return nullptr;
    edit_.copyMap[sourceId] = copy->GetID();
    if (QzParameterIn* a = copy->GetInParameter1()) a->ShareSourceWith(nullptr), a->SetDirectSource(nullptr);
    if (QzParameterIn* a = copy->GetInParameter2()) a->ShareSourceWith(nullptr), a->SetDirectSource(nullptr);
    if (QzParameterOut* out = copy->GetOutParameter()) out->RemoveAllDestinations();
    made = m->CreateObject(VT_PARAMOP);
    if (!made) return nullptr;
    auto* op = static_cast<VParamOp*>(made->GetObject());
    op->SetQzObject(copy);
    SetNodeForQzObject(copy, made);
    op->AnalyseParamOp();
    if (targetEngine) targetEngine->AddParameterOperation(copy);
    picked->AddChild(made);
    made->SetPosition(P);
    return made;
}

bool SchematicClipboard::PrepareUndoOfPaste(VNode* picked, VScript* targetScript) {
    // Behaviors pasted into a script only add to it: undo deletes them again
    // and needs no copy of the script. Anything else is kept as every edit is.
    bool onlyBehaviors = true;
    for (int i = 0; i < theClipBoard.GetCount() && onlyBehaviors; ++i)
        if (QzObject* o = theClipBoard.GetObject(i)) onlyBehaviors = o->GetClassID() == QZCID_BEHAVIOR;
    if (onlyBehaviors && targetScript) {
        history_.PrepareAddition(picked);
        return true;
    }
    prepareUndo_(picked);
    // A command changes the graph at once: the copies are made now.
    history_.KeepPrepared();
    return false;
}

int SchematicClipboard::Paste(CUIKVectorWindow* window, VNode* picked, const VPointF& P, bool overHeader,
                              bool& modified) {
    VManager* m = window->GetManager();
    VBehavior* targetBehavior = nullptr;
    VScript* targetScript = nullptr;
    const bool accepted = FindPasteTarget(picked, ClipboardHoldsOnlyParameters() != 0, overHeader,
                                          "Cannot paste anything on a minmized behavior/building block",
                                          "Cannot paste there", targetBehavior, targetScript);
    // A refused paste only clears the selection: nothing is kept for undo,
    // since a copy of the script would cost as much as the script and hand
    // out engine ids for objects thrown away at the next gesture.
    if (!accepted) {
        selection_.DeselectAll(window, 0, 1);
        return 0;
    }
    // The undo record is made before the selection goes: a copy takes the
    // scripts the selection names too.
    const bool addition = PrepareUndoOfPaste(picked, targetScript);
    selection_.DeselectAll(window, 0, 1);
    VBehaviorContainer* target = targetBehavior ? static_cast<VBehaviorContainer*>(targetBehavior) : targetScript;
    QzBehavior* targetEngine = target->GetQzBehavior();
    const std::vector<std::pair<QZ_ID, QZ_ID>> held = ClipboardItems();
    const VPointF origin = GetCopyOrigin();
    edit_.copyMap.clear();
    edit_.copyMap.reserve(held.size());
    size_t entry = 0;
    int k = 0;
    VPointF offset, running;
    bool pasted = false;
    std::vector<QzBehavior*> addedBehaviors;
    // The pasted behaviors join the target's list unsorted; it is sorted
    // once, after the last.
    if (targetEngine) targetEngine->HoldSubBehaviorOrder();
    for (const auto& [id, sourceId] : held) {
        QzObject* o = QzGetObject(id);
        if (!o) continue;
        VNode* made = nullptr;
        const int cls = o->GetClassID();
        if (cls == QZCID_BEHAVIOR) {
            made = PasteBehavior(window, o, sourceId, picked, P, targetBehavior, targetScript);
            if (!made) continue;
            addedBehaviors.push_back(static_cast<VBehavior*>(made->GetObject())->GetQzBehavior());
            pasted = true;
        } else if (cls == QZCID_PARAMETEROPERATION) {
            made = PasteOperation(window, o, sourceId, picked, P, targetEngine);
            if (!made) continue;
            pasted = true;
        } else if (cls == QZCID_PARAMETERIN) {
            if (!PasteInputParameter(o, targetBehavior, targetEngine, made)) continue;
            pasted = true;
        } else if (cls == QZCID_PARAMETEROUT || cls == QZCID_PARAMETERLOCAL) {
            const CopiedParameter* current = entry < theCopiedParameters.size() ? &theCopiedParameters[entry] : nullptr;
            const bool fromSchematic = current && NodeOfId(current->nodeId);
            if (cls == QZCID_PARAMETEROUT && !fromSchematic) {
                if (!PasteOutputParameter(o, target, targetBehavior, targetEngine, P, made)) continue;
                pasted = true;
            } else {
                ++entry;
                if (!PasteParameterBox(o, sourceId, current, target, targetBehavior, P, edit_.copyMap, shortcuts_,
                                       made))
                    continue;
                pasted = true;
            }
        } else {
            continue;
        }
        if (!made) continue;
        if (!IsVNodeKindOf(made, VT_PARAMPIN)) {
            if (k == 0) offset = m->SnapToGrid(P - origin);
            PlacePasted(made, k++, running, offset);
        }
        selection_.AddToSelection(made, 0, 1);
    }
    if (targetEngine) targetEngine->ReleaseSubBehaviorOrder();
    PasteLinks(window, offset, picked, 1);
    // Nothing pasted: the record is a copy of the script, as for any other
    // command, should a later edit take it as its own.
    if (!pasted && addition) {
        prepareUndo_(picked);
        history_.KeepPrepared();
    }
    if (pasted) {
        history_.NoteAdded(addedBehaviors);
        modified = true;
        if (targetScript) {
            targetScript->UpdateLayout();
            // Restacking sets the scroll bars too.
            column_.RestackScripts(nullptr);
        }
    }
    window->Draw(nullptr, true, nullptr, false);
    return 0;
}

int SchematicClipboard::PasteAsShortcut(CUIKVectorWindow* window, VNode* picked, const VPointF& P, bool overHeader,
                                        bool& modified) {
    VManager* m = window->GetManager();
    selection_.DeselectAll(window, 0, 1);
    const VPointF origin = GetCopyOrigin();
    size_t entry = 0;
    VPointF offset, running;
    VBehavior* targetBehavior = nullptr;
    VScript* targetScript = nullptr;
    if (!FindPasteTarget(picked, ClipboardHoldsOnlyParameters() != 0, overHeader,
                         "Cannot paste anything on minmized behavior/building block", nullptr, targetBehavior,
                         targetScript))
        return 0;
    VBehaviorContainer* target = targetBehavior ? static_cast<VBehaviorContainer*>(targetBehavior)
                                                : static_cast<VBehaviorContainer*>(targetScript);
    // Kept for undo only once the paste is taken: a refused one keeps nothing.
    if (target) {
        prepareUndo_(picked);
        history_.KeepPrepared();
    }
    for (int i = 0; i < theClipBoard.GetCount(); ++i) {
        QzObject* source = theClipBoard.GetSourceObject(i);
        if (!source) continue;
        const int cls = source->GetClassID();
        if (cls != QZCID_PARAMETEROUT && cls != QZCID_PARAMETERLOCAL) continue;
        if (!target) continue;
        const CopiedParameter* current = entry < theCopiedParameters.size() ? &theCopiedParameters[entry] : nullptr;
        ++entry;
        QzObject* owner = static_cast<QzParameterOut*>(source)->GetOwner();
        QzBehavior* ownerBehavior = nullptr;
        QzObject* ownerOperation = nullptr;
        bool objectParameter = false;
        if (owner && owner->GetClassID() == QZCID_BEHAVIOR)
            ownerBehavior = static_cast<QzBehavior*>(owner);
        else if (owner && QzIsChildClassOf(owner->GetClassID(), QZCID_BEOBJECT))
            objectParameter = true;
        else if (owner && owner->GetClassID() == QZCID_PARAMETEROPERATION)
            ownerOperation = owner;
        else {
            PrintStatus("Paste as shortcut failed", 1);
            continue;
        }
        VNode* sourceNode = current ? NodeOfId(current->nodeId) : nullptr;
        if (!sourceNode && !objectParameter && (ownerBehavior || ownerOperation)) {
            VNode* ownerNode =
                GetNodeFromQzObject(ownerBehavior ? static_cast<QzObject*>(ownerBehavior) : ownerOperation);
            if (IsVNodeKindOf(ownerNode, VT_SCRIPT)) {
                sourceNode = static_cast<VScript*>(ownerNode->GetObject())
                                 ->GetLocalParameterNodeOf(static_cast<QzParameterLocal*>(source));
            } else if (IsVNodeKindOf(ownerNode, VT_BEHAVIOR)) {
                auto* ob = static_cast<VBehavior*>(ownerNode->GetObject());
                sourceNode = cls == QZCID_PARAMETERLOCAL
                                 ? ob->GetLocalParameterNodeOf(static_cast<QzParameterLocal*>(source))
                                 : ob->GetOutputParameterPinOf(static_cast<QzParameterOut*>(source));
            } else if (IsVNodeKindOf(ownerNode, VT_PARAMOP)) {
                sourceNode = static_cast<VParamOp*>(ownerNode->GetObject())->GetOutputPin(0);
            }
        }
        if (sourceNode && !sourceNode->IsParameterSource()) sourceNode = nullptr;
        VNode* made = target->AddShortcut(P.x, P.y, source, edit_.localDisplayMode, 0, -1);
        shortcuts_.AddShortcutId(made);
        if (!made || !IsVNodeKindOf(made, VT_PARAMLOCAL)) {
            PrintStatus("Paste as shortcut failed", 1);
            continue;
        }
        if (sourceNode) {
            static_cast<VParam*>(sourceNode->GetObject())->AddShortcut(made);
        }
        auto* shortcut = static_cast<VParam*>(made->GetObject());
        shortcut->SetSource(sourceNode);
        shortcut->SetSourceQzObject(source);
        made->SetAbsolutePosition(P);
        modified = true;
        // Placed by the item's index, not by a count of shortcuts made.
        if (i == 0) offset = m->SnapToGrid(P - origin);
        PlacePasted(made, i, running, offset);
        selection_.AddToSelection(made, 0, 1);
    }
    window->Draw(nullptr, true, nullptr, false);
    return 0;
}
