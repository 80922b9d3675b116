// The step of the schematic's undo history for a gesture on boxes of one
// script (MoveStep in SchematicSteps.h): a move of the selection, a resize,
// a link drawn between two boxes, or a gesture inside a box. Most such
// gestures change only where the boxes stand, and what grows with the
// script or the composition waits until the gesture has shown that it
// changed more; then the boxes kept apart when it began replace them.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "SchematicSteps.h"

// A pin hangs under its element, not in the graph's tree of nodes.
VNode* SchematicTopBoxOf(VNode* node) {
    for (VNode* n = node; n;) {
        VNode* parent = n->GetParent() ? n->GetParent() : n->GetParentObjectNode();
        if (parent && IsVNodeKindOf(parent, VT_SCRIPT)) return IsVNodeKindOf(n, VT_BEHAVIOR) ? n : nullptr;
        n = parent;
    }
    return nullptr;
}

namespace schematic_history {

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

// The boxes a link gesture keeps: the one the link starts from and the
// one, under the press that ends it, that it goes to, pin to pin; an end on
// a box nested in another, the outermost box holding it. Null when the link
// does not join two boxes; `inside` when one end is nested.
VNode* ChooseLinked(VNode* picked, VNode* link, std::vector<VNode*>& chosen, bool& inside) {
    VNode* to = picked;
    while (to && !IsVNodeKindOf(to, VT_BEHAVIOR) && !IsVNodeKindOf(to, VT_SCRIPT)) to = to->GetParent();
    VNode* from = IsVNodeKindOf(link, VT_LINK) ? static_cast<VLink*>(link->GetObject())->GetSource() : nullptr;
    if (!to || !from || !IsVNodeKindOf(to, VT_BEHAVIOR) || !IsVNodeKindOf(from, VT_BEHAVIOR)) return nullptr;
    VNode* fromTop = SchematicTopBoxOf(from);
    VNode* toTop = SchematicTopBoxOf(to);
    if (!fromTop || !toTop) return nullptr;
    inside = fromTop != from || toTop != to;
    chosen.push_back(fromTop);
    if (toTop != fromTop) chosen.push_back(toTop);
    return toTop;
}

// A selected link without bends from a selected box (or from its script's
// start) to a selected box, or a selected pin on or inside a selected box: a
// band over boxes takes their pins and links too, and such a link is drawn
// where its boxes are, a pin where its box is (a move of boxes leaves the
// pins in their places on them); moving it changes nothing else.
bool FollowsTheMovedBoxes(const std::unordered_set<VNode*>& selected, VNode* node) {
    if (IsVNodeKindOf(node, VT_BEHAVIORIO) || IsVNodeKindOf(node, VT_PARAMPIN)) {
        VNode* box = SchematicTopBoxOf(node);
        return box && selected.count(box);
    }
    if (!IsVNodeKindOf(node, VT_LINK)) return false;
    auto* link = static_cast<VLink*>(node->GetObject());
    if (link->GetControlPointCount() != 0) return false;
    VNode* source = link->GetSource();
    VNode* destination = link->GetDestination();
    const bool fromStart = IsVNodeKindOf(source, VT_STARTER);
    return source && destination && IsVNodeKindOf(destination, VT_BEHAVIOR) && selected.count(destination) &&
           (fromStart ? source->GetParent() == destination->GetParent()
                      : IsVNodeKindOf(source, VT_BEHAVIOR) && selected.count(source));
}

// The box a move or resize keeps under the press: the pressed box when the
// move takes boxes drawn in the script (the selection, `chosen` left
// empty), or else the outermost boxes holding what the gesture works on,
// those of the selection's too (`inside` then). Null when the gesture may
// change more than boxes.
VNode* ChooseMoved(const SchematicHistoryParts& parts, VNode* picked, bool move, std::vector<VNode*>& chosen,
                   bool& inside) {
    auto choose = [&chosen](VNode* box) {
        if (std::find(chosen.begin(), chosen.end(), box) == chosen.end()) chosen.push_back(box);
    };
    VNode* pressed = move ? BoxPressed(picked) : nullptr;
    bool drawnInScript = pressed && pressed->GetParent() && IsVNodeKindOf(pressed->GetParent(), VT_SCRIPT);
    // The move takes the selection; links in it would bring their bends.
    // A resize takes the box under the press alone.
    const int selected = move ? parts.selection.GetSelectionCount() : 0;
    std::unordered_set<VNode*> selectedNodes;
    for (int i = 0; i < selected; ++i) selectedNodes.insert(parts.selection.GetSelectedElement(i));
    for (int i = 0; i < selected; ++i) {
        VNode* n = parts.selection.GetSelectedElement(i);
        if (FollowsTheMovedBoxes(selectedNodes, n)) continue;
        if (!n || !(IsVNodeKindOf(n, VT_BEHAVIOR) || IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_BEHAVIORIO)))
            return nullptr;
        drawnInScript = drawnInScript && IsVNodeKindOf(n, VT_BEHAVIOR) && n->GetParent() &&
                        IsVNodeKindOf(n->GetParent(), VT_SCRIPT);
    }
    if (drawnInScript) return pressed;
    // A resize, or a move of a nested box or of pins: the outermost boxes
    // holding them, those of the selection's too.
    pressed = TopBoxPressed(picked);
    if (!pressed) return nullptr;
    choose(pressed);
    for (int i = 0; i < selected; ++i) {
        VNode* top = SchematicTopBoxOf(parts.selection.GetSelectedElement(i));
        if (!top) return nullptr;
        choose(top);
    }
    inside = true;
    return pressed;
}

}  // namespace

std::unique_ptr<MoveStep> MoveStep::Keep(const SchematicHistoryParts& parts, QzBehavior* script, VNode* picked,
                                         SchematicGesture gesture, VNode* link) {
    if (!parts.clipboard) return nullptr;
    std::vector<VNode*> chosen;
    // The gesture works inside the boxes it keeps.
    bool inside = false;
    VNode* pressed = gesture == SchematicGesture::Link
                         ? ChooseLinked(picked, link, chosen, inside)
                         : ChooseMoved(parts, picked, gesture == SchematicGesture::Move, chosen, inside);
    if (!pressed) return nullptr;
    // What grows with the script or the composition (the boxes' places, the
    // check for readers drawn by no link) waits for the gesture to show it
    // changed more than where the boxes stand, which few moves do.
    const std::vector<VNode*> boxes =
        BoxesStep::KeptAlone(parts, pressed, false, chosen.empty() ? nullptr : &chosen, true);
    if (boxes.empty() || std::find(boxes.begin(), boxes.end(), pressed) == boxes.end()) return nullptr;
    VNode* scriptNode = boxes.front()->GetParent();
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    if (drawn->GetQzBehavior() != script) return nullptr;
    auto kept = std::make_unique<MoveStep>();
    kept->owner = script->GetOwner()->GetID();
    kept->script = script->GetID();
    kept->height = drawn->GetHeight();
    kept->counts = {script->GetSubBehaviorCount(), script->GetSubBehaviorLinkCount()};
    kept->inside = inside;
    kept->BoxesStep::Keep(parts, boxes, false, true);
    for (VNode* box : boxes) {
        QzBehavior* b = static_cast<VBehavior*>(box->GetObject())->GetQzBehavior();
        const VRectF rect = box->GetBoundingRect();
        const VPointF at = box->GetPosition();
        kept->moves.push_back({b->GetID(), at.x, at.y, rect.Width(), rect.Height(),
                               static_cast<VParamAble*>(box->GetObject())->IsMinimized(), LinksOfBoxes({box}).size(),
                               ParameterCount(b)});
    }
    // What joins them to the rest now: a link the gesture made to a box not
    // kept, or one it took away from such a box, would not come back.
    for (const auto& [node, l] : LinksOfBoxes(boxes)) kept->linksThen.push_back(node->GetID());
    std::sort(kept->linksThen.begin(), kept->linksThen.end());
    kept->open = true;
    return kept;
}

bool MoveStep::Settle() {
    if (!open) return true;
    open = false;
    QzBehavior* live = BehaviorOfId(script);
    VNode* scriptNode = live ? GetNodeFromQzObject(live) : nullptr;
    bool placesOnly = scriptNode && !inside &&
                      counts == std::pair<int, int>{live->GetSubBehaviorCount(), live->GetSubBehaviorLinkCount()};
    for (const BoxAt& was : moves) {
        if (!placesOnly) break;
        QzBehavior* b = BehaviorOfId(was.behavior);
        VNode* box = b ? GetNodeFromQzObject(b) : nullptr;
        if (!box || box->GetParent() != scriptNode || b->GetParent() != live) {
            placesOnly = false;
            break;
        }
        const VRectF rect = box->GetBoundingRect();
        placesOnly = rect.Width() == was.width && rect.Height() == was.height &&
                     static_cast<VParamAble*>(box->GetObject())->IsMinimized() == was.minimized &&
                     LinksOfBoxes({box}).size() == was.links && ParameterCount(b) == was.parameters;
    }
    if (!placesOnly) return KeepWhole();
    // Where they stand is all it changed: the copies are not needed.
    DiscardBoxes(*boxes);
    boxes.reset();
    behaviors.clear();
    ends.clear();
    boxCounts.clear();
    places.clear();
    childPlaces.clear();
    linkPlaces.clear();
    boxLinkBreakpoints.clear();
    return true;
}

bool MoveStep::KeepWhole() {
    // The boxes go back whole. Such a gesture (a box closed or opened, a
    // size, an edit inside a box) changes neither their places in the
    // script nor what outside reads their parameters: both are read now.
    // A link drawn from one of them (or a box inside) to a box outside
    // them must be one they had: a link the gesture made or took away
    // there would not come back.
    std::vector<VNode*> drawnBoxes;
    std::unordered_set<QZ_ID> own;
    for (const BoxAt& was : moves)
        if (QzBehavior* b = BehaviorOfId(was.behavior)) {
            if (VNode* box = GetNodeFromQzObject(b)) drawnBoxes.push_back(box);
            for (QzObject* p : Parameters(b).list) own.insert(p->GetID());
        }
    const std::unordered_set<VNode*> held(drawnBoxes.begin(), drawnBoxes.end());
    // What was inside them stays inside them: a box that left for the
    // script or another box would not be taken away with them.
    if (inside)
        for (QZ_ID id : behaviors)
            if (QzBehavior* b = BehaviorOfId(id); b && !held.count(SchematicTopBoxOf(GetNodeFromQzObject(b))))
                return false;
    std::set<std::pair<QZ_ID, QZ_ID>> drawnOut;
    for (const auto& [node, link] : LinksOfBoxes(drawnBoxes))
        if (!held.count(SchematicTopBoxOf(link->GetSource())) ||
            !held.count(SchematicTopBoxOf(link->GetDestination()))) {
            if (!std::binary_search(linksThen.begin(), linksThen.end(), node->GetID())) return false;
            drawnOut.emplace(link->GetSourceQzID(), link->GetDestinationQzID());
        }
    NoteOutsideTies(own, drawnOut);
    NotePlaces();
    return true;
}

void MoveStep::NoteOutsideTies(const std::unordered_set<QZ_ID>& own, const std::set<std::pair<QZ_ID, QZ_ID>>& drawn) {
    ties.clear();
    for (QzObject* o : AllOfClass(QZCID_PARAMETERIN)) {
        auto* in = static_cast<QzParameterIn*>(o);
        const QZ_ID source = in->GetSourceID();
        if (own.count(in->GetID()) || !own.count(source)) continue;
        const bool shared = in->GetSharedSource() != nullptr;
        // A drawn link is made again with the boxes.
        if (!shared && drawn.count({source, in->GetID()})) continue;
        ties.push_back({source, in->GetID(), shared, false, {}});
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
        if (tie.own) ties.push_back(std::move(tie));
    }
}

void MoveStep::TieAgain(const IdMap& renamedEnds) const {
    auto now = [&renamedEnds](QZ_ID id) { return Renamed(renamedEnds, id); };
    for (const BoxTie& tie : ties) {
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

StepPtr MoveStep::PutPlacesBack(QzBehavior* live) {
    VNode* scriptNode = GetNodeFromQzObject(live);
    auto* drawn = static_cast<VScript*>(scriptNode->GetObject());
    // Each box back where it stood; where it stands now, for redo.
    auto replaced = std::make_unique<MoveStep>();
    replaced->owner = owner;
    replaced->script = script;
    replaced->height = drawn->GetHeight();
    for (const BoxAt& was : moves) {
        QzBehavior* b = BehaviorOfId(was.behavior);
        VNode* box = b ? GetNodeFromQzObject(b) : nullptr;
        if (!box) continue;
        BoxAt now = was;
        now.x = box->GetPosition().x;
        now.y = box->GetPosition().y;
        replaced->moves.push_back(now);
        box->SetPosition(VPointF(was.x, was.y));
    }
    drawn->UpdateLayout();
    KeepHeight(live, height);
    return replaced;
}

StepPtr MoveStep::PutBack(const StepContext& c) {
    const SchematicHistoryParts& parts = c.parts;
    QzBehavior* live = BehaviorOfId(script);
    VNode* scriptNode = live ? GetNodeFromQzObject(live) : nullptr;
    if (!scriptNode || !IsVNodeKindOf(scriptNode, VT_SCRIPT)) {
        Discard();
        return nullptr;
    }
    if (!boxes) return PutPlacesBack(live);
    // The move changed more than the places (a box went into another, its
    // links crossed borders): redo needs the script as the move left it,
    // and undo takes the boxes away, links first (a link across a border
    // takes the parameters it exported with it), and builds the kept ones
    // again where they were.
    std::unique_ptr<ScriptCopyStep> replaced = ScriptCopyStep::Take(DroppedIds(parts.droppedWhilePlaying), live);
    std::vector<VNode*> gone;
    // What the play and the author gave the boxes (and those they hold)
    // stays with the boxes built again, as it stays through any restore.
    CarriedBoxes carried;
    for (const BoxAt& was : moves)
        if (QzBehavior* b = BehaviorOfId(was.behavior))
            if (VNode* box = GetNodeFromQzObject(b)) {
                gone.push_back(box);
                std::vector<QzBehavior*> held{b};
                CollectBehaviors(b, held);
                for (QzBehavior* h : held) {
                    CarriedBox record{h->GetID(), false, RunStateOf(h)};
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
        if (VNode* link = GetSchematicNode(id)) parts.removal.RemoveNode(parts.window, link, nullptr, 0);
    for (VNode* box : gone) parts.removal.RemoveNode(parts.window, box, nullptr, 0);
    parts.removal.EndBatch(parts.window);
    IdMap renamedEnds;
    BuildAgain(c, replaced.get(), &carried, &renamedEnds);
    TieAgain(renamedEnds);
    KeepHeight(live, height);
    return replaced;
}

void MoveStep::Follow(const IdMap& renamed, const IdMap& renamedEnds) {
    BoxesStep::Follow(renamed, renamedEnds);
    for (BoxAt& box : moves) box.behavior = Renamed(renamed, box.behavior);
    for (BoxTie& tie : ties) {
        tie.own = Renamed(renamedEnds, tie.own);
        tie.outside = Renamed(renamedEnds, tie.outside);
        for (QZ_ID& id : tie.destinations) id = Renamed(renamedEnds, id);
    }
}

}  // namespace schematic_history
