// The steps of the schematic's undo history that keep boxes of a script
// apart instead of the whole script (BoxesStep and AdditionStep in
// SchematicSteps.h): the undo of a paste deletes what it added and keeps
// those boxes for redo, which builds them again; the deletion of boxes
// whose every tie to the rest is a drawn link keeps them the same way. Both
// cost in proportion to the boxes, not to the script: the boxes built again
// are put back at their places in the script's behaviors, drawing and
// links in one pass over each list.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/history/SchematicKeptBoxes.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "uikit/UIKList.h"
#include "SchematicSteps.h"

namespace schematic_history {

namespace {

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

// The activation links of the boxes built again, made again at the end of
// the script's list, go back to their places in it.
void ReturnLinksToPlaces(QzBehavior* live, const std::vector<std::pair<LinkEnds, std::size_t>>& linkPlaces,
                         const IdMap& renamedEnds) {
    std::map<std::pair<QZ_ID, QZ_ID>, std::size_t> placeOf;
    for (const auto& [ends, place] : linkPlaces)
        placeOf.emplace(std::pair{Renamed(renamedEnds, ends.source), Renamed(renamedEnds, ends.destination)}, place);
    std::vector<std::pair<std::size_t, QzBehaviorLink*>> wanted;
    for (int i = 0; i < live->GetSubBehaviorLinkCount(); ++i)
        if (QzBehaviorLink* l = live->GetSubBehaviorLink(i))
            if (auto it = placeOf.find({l->GetInID(), l->GetOutID()}); it != placeOf.end())
                wanted.emplace_back(it->second, l);
    ReturnListToPlaces(
        std::move(wanted), live->GetSubBehaviorLinkCount(), [live](int i) { return live->GetSubBehaviorLink(i); },
        [live](int i) { live->RemoveSubBehaviorLink(i); }, [live](QzBehaviorLink* l) { live->AddSubBehaviorLink(l); });
}

// A breakpoint on a link among the boxes built again (`made`) comes back
// with it; an end on a box that stayed keeps its id.
void MarkLinkBreakpoints(DebuggingToolsWindowBase* tools, const std::vector<QzBehavior*>& made,
                         const std::vector<LinkEnds>& breakpoints, const IdMap& renamedEnds) {
    std::vector<LinkEnds> marked;
    for (const LinkEnds& was : breakpoints)
        marked.push_back({Renamed(renamedEnds, was.source), Renamed(renamedEnds, was.destination)});
    std::vector<VNode*> boxes;
    for (QzBehavior* b : made)
        if (VNode* node = b ? GetNodeFromQzObject(b) : nullptr) boxes.push_back(node);
    for (const auto& [node, link] : LinksOfBoxes(BoxesWithin(boxes))) {
        const LinkEnds ends{link->GetSourceQzID(), link->GetDestinationQzID()};
        if (!link->HasBreakpoint() && std::find(marked.begin(), marked.end(), ends) != marked.end())
            tools->AddBreakpoint(node);
    }
}

}  // namespace

StepPtr AdditionStep::PutBack(const StepContext& c) {
    const SchematicHistoryParts& parts = c.parts;
    QzBehavior* live = BehaviorOfId(script);
    if (!live) return nullptr;
    VNode* scriptNode = GetNodeFromQzObject(live);
    auto* drawn =
        scriptNode && IsVNodeKindOf(scriptNode, VT_SCRIPT) ? static_cast<VScript*>(scriptNode->GetObject()) : nullptr;
    // Found by place before any goes: each deletion moves the places after it.
    std::vector<VNode*> going;
    for (std::size_t place : added)
        if (place < static_cast<std::size_t>(live->GetSubBehaviorCount()))
            if (VNode* node = GetNodeFromQzObject(live->GetSubBehavior(static_cast<int>(place)))) going.push_back(node);
    StepPtr replaced;
    if (parts.clipboard && drawn) {
        // Redo needs only what goes: those boxes, kept apart.
        auto boxes = std::make_unique<BoxesStep>();
        boxes->owner = owner;
        boxes->script = script;
        boxes->height = drawn->GetHeight();
        boxes->Keep(parts, going);
        replaced = std::move(boxes);
    } else {
        replaced = ScriptCopyStep::Take(DroppedIds(parts.droppedWhilePlaying), live);
    }
    parts.removal.BeginBatch();
    for (VNode* node : going) parts.removal.RemoveNode(parts.window, node, nullptr, 0);
    parts.removal.EndBatch(parts.window);
    // The paste may have made the script taller to hold what it added.
    if (drawn) drawn->AddHeight(height - drawn->GetHeight());
    return replaced;
}

void BoxesStep::Keep(const SchematicHistoryParts& parts, const std::vector<VNode*>& drawnBoxes, bool withPlaces,
                     bool inner) {
    boxes = std::make_shared<SchematicKeptBoxes>(parts.clipboard->KeepBoxes(parts.window, drawnBoxes, inner));
    for (const auto& item : boxes->items)
        if (QzBehavior* box = BehaviorOfId(item.second)) {
            const std::size_t behaviorsBefore = behaviors.size(), endsBefore = ends.size();
            NamesOfBox(box, behaviors, ends);
            boxCounts.emplace_back(behaviors.size() - behaviorsBefore, ends.size() - endsBefore);
        } else {
            boxCounts.emplace_back(0, 0);
        }
    // A link drawn inside a box comes back with its copy: its breakpoint too.
    for (const auto& [node, link] : LinksOfBoxes(inner ? BoxesWithin(drawnBoxes) : drawnBoxes))
        if (link->HasBreakpoint()) boxLinkBreakpoints.push_back({link->GetSourceQzID(), link->GetDestinationQzID()});
    if (withPlaces) NotePlaces();
}

void BoxesStep::NotePlaces() {
    places.clear();
    childPlaces.clear();
    linkPlaces.clear();
    QzBehavior* live = BehaviorOfId(script);
    VNode* scriptNode = live ? GetNodeFromQzObject(live) : nullptr;
    if (!boxes || !scriptNode) return;
    // Their places in the script's behaviors and among its drawn children,
    // read in one walk of each.
    std::unordered_map<QzBehavior*, std::size_t> place;
    std::unordered_map<VNode*, std::size_t> childPlace;
    for (const auto& item : boxes->items)
        if (QzBehavior* box = BehaviorOfId(item.second)) {
            place.emplace(box, SIZE_MAX);
            if (VNode* node = GetNodeFromQzObject(box)) childPlace.emplace(node, SIZE_MAX);
        }
    for (int i = 0; i < live->GetSubBehaviorCount(); ++i)
        if (auto it = place.find(live->GetSubBehavior(i)); it != place.end()) it->second = static_cast<std::size_t>(i);
    const std::vector<VNode*>& children = scriptNode->Children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (auto it = childPlace.find(children[i]); it != childPlace.end()) it->second = i;
    for (const auto& item : boxes->items) {
        QzBehavior* box = BehaviorOfId(item.second);
        VNode* node = box ? GetNodeFromQzObject(box) : nullptr;
        places.push_back(box ? place[box] : SIZE_MAX);
        childPlaces.push_back(node ? childPlace[node] : SIZE_MAX);
    }
    // The places of their activation links in the script's list of links.
    const std::unordered_set<QZ_ID> endSet(ends.begin(), ends.end());
    for (int i = 0; i < live->GetSubBehaviorLinkCount(); ++i)
        if (QzBehaviorLink* l = live->GetSubBehaviorLink(i);
            l && (endSet.count(l->GetInID()) || endSet.count(l->GetOutID())))
            linkPlaces.emplace_back(LinkEnds{l->GetInID(), l->GetOutID()}, static_cast<std::size_t>(i));
}

std::vector<VNode*> BoxesStep::KeptAlone(const SchematicHistoryParts& parts, VNode* picked, bool outsideReaders,
                                         const std::vector<VNode*>* chosen, bool inner) {
    std::vector<VNode*> boxes, links, pins;
    VNode* scriptNode = nullptr;
    const int count = chosen ? static_cast<int>(chosen->size()) : parts.selection.GetSelectionCount();
    for (int i = 0; i < count; ++i) {
        VNode* node = chosen ? (*chosen)[static_cast<std::size_t>(i)] : parts.selection.GetSelectedElement(i);
        if (!node) return {};
        if (IsVNodeKindOf(node, VT_LINK)) {
            links.push_back(node);
            continue;
        }
        // A band over boxes takes their pins too: those go with the boxes.
        if (IsVNodeKindOf(node, VT_BEHAVIORIO) || IsVNodeKindOf(node, VT_PARAMPIN)) {
            pins.push_back(node);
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
    for (VNode* pin : pins)
        if (!held.count(SchematicTopBoxOf(pin))) return {};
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
            // The script's own start stays: a link from it is made again
            // from it as a paste makes one.
            const bool starter = end == link->GetSource() && IsVNodeKindOf(end, VT_STARTER);
            if (!end || !(starter || IsVNodeKindOf(end, VT_BEHAVIOR)) || end->GetParent() != scriptNode) return {};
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

StepPtr BoxesStep::PutBack(const StepContext& c) { return BuildAgain(c); }

StepPtr BoxesStep::BuildAgain(const StepContext& c, Step* also, const CarriedBoxes* carried, IdMap* renamedEndsOut) {
    const SchematicHistoryParts& parts = c.parts;
    QzBehavior* live = BehaviorOfId(script);
    VNode* scriptNode = live ? GetNodeFromQzObject(live) : nullptr;
    if (!parts.clipboard || !scriptNode || !IsVNodeKindOf(scriptNode, VT_SCRIPT)) {
        DiscardBoxes(*boxes);
        return nullptr;
    }
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    auto undo = std::make_unique<AdditionStep>();
    undo->owner = owner;
    undo->script = script;
    undo->height = drawn->GetHeight();
    const std::vector<QzBehavior*> made = parts.clipboard->PutBoxesBack(parts.window, *boxes, scriptNode);
    DiscardBoxes(*boxes);
    ReturnToPlaces(live, made, places);
    std::vector<VNode*> madeNodes;
    for (QzBehavior* b : made) madeNodes.push_back(b ? GetNodeFromQzObject(b) : nullptr);
    ReturnChildrenToPlaces(scriptNode, madeNodes, childPlaces);
    drawn->AddHeight(height - drawn->GetHeight());
    // The paste's step again: the places of the boxes among the script's.
    std::vector<QzBehavior*> sorted(made.begin(), made.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < live->GetSubBehaviorCount(); ++i)
        if (QzBehavior* b = live->GetSubBehavior(i); b && std::binary_search(sorted.begin(), sorted.end(), b))
            undo->added.push_back(static_cast<std::size_t>(i));
    // The steps naming the boxes that went name those built again.
    std::unordered_map<QZ_ID, QZ_ID> renamed, renamedEnds;
    std::size_t behaviorAt = 0, endAt = 0;
    for (std::size_t k = 0; k < made.size() && k < boxCounts.size(); ++k) {
        const auto [behaviorCount, endCount] = boxCounts[k];
        if (made[k]) {
            std::vector<QZ_ID> madeBehaviors, madeEnds;
            NamesOfBox(made[k], madeBehaviors, madeEnds);
            if (madeBehaviors.size() == behaviorCount && madeEnds.size() == endCount) {
                for (std::size_t i = 0; i < behaviorCount; ++i) renamed[behaviors[behaviorAt + i]] = madeBehaviors[i];
                for (std::size_t i = 0; i < endCount; ++i) renamedEnds[ends[endAt + i]] = madeEnds[i];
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
    c.steps.Follow(renamed, renamedEnds, also);
    if (renamedEndsOut) *renamedEndsOut = renamedEnds;
    // Their activation links, made again at the end of the script's list,
    // go back to their places in it.
    if (!linkPlaces.empty()) ReturnLinksToPlaces(live, linkPlaces, renamedEnds);
    // A breakpoint on a link among the boxes comes back with it.
    if (parts.debuggingTools && !boxLinkBreakpoints.empty())
        MarkLinkBreakpoints(parts.debuggingTools, made, boxLinkBreakpoints, renamedEnds);
    return undo;
}

void BoxesStep::Discard() {
    if (boxes) DiscardBoxes(*boxes);
}

void BoxesStep::Follow(const IdMap& renamed, const IdMap& renamedEnds) {
    for (QZ_ID& id : behaviors) id = Renamed(renamed, id);
    for (QZ_ID& id : ends) id = Renamed(renamedEnds, id);
    for (LinkEnds& link : boxLinkBreakpoints) {
        link.source = Renamed(renamedEnds, link.source);
        link.destination = Renamed(renamedEnds, link.destination);
    }
    for (auto& [link, place] : linkPlaces) {
        link.source = Renamed(renamedEnds, link.source);
        link.destination = Renamed(renamedEnds, link.destination);
    }
    // Kept boxes name the behaviors they were kept from, and their links
    // the boxes at their ends: a box that stayed may have been made again.
    if (!boxes) return;
    for (auto& item : boxes->items) item.second = Renamed(renamed, item.second);
    for (SchematicCopiedLink& link : boxes->links)
        for (std::int32_t* id : {&link.sourceElement, &link.destinationElement})
            if (*id > 0) *id = static_cast<std::int32_t>(Renamed(renamed, static_cast<QZ_ID>(*id)));
}

void DiscardBoxes(SchematicKeptBoxes& boxes) {
    for (const auto& item : boxes.items)
        if (item.first && QzGetObject(item.first)) QzDeleteObject(item.first);
    boxes.items.clear();
}

}  // namespace schematic_history
