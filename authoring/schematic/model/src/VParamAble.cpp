/*
 * Keeps, for a box with parameters, the links that touch it, and answers from that list which
 * links to show, draw, renumber or delete. Links are stored as nodes and pass through VLinkOf,
 * which drops entries that are not links. A link is inner when it lies in this box's own graph and
 * outer otherwise, and many methods differ only in that choice. Other parts move or remove the
 * local parameters feeding the box, check linked types, and work out the class a behaviour fits
 * from its sub-behaviours.
 */
#include "schematic/model/VParamAble.h"

#include <cstdio>
#include <unordered_set>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "schematic/model/VBehaviorContainer.h"
#include "sys/debugout.h"
#include "schematic/model/VGraphEdits.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"

// Null for a node that is not a link, so the loops below use it as cast and filter in one.
VLinkElement* VLinkOf(VNode* node) {
    return IsVNodeKindOf(node, VT_LINK) ? static_cast<VLinkElement*>(node->GetObject()) : nullptr;
}

VLinkElement::VLinkElement() : VLinkElement(0) {}
VLinkElement::VLinkElement(int localId) : VLinkable(localId) { type_ = VT_LINK; }

VParamAble::VParamAble() : VParamAble(0) {}
VParamAble::VParamAble(int localId) : VLinkable(localId) { type_ = VT_PARAMABLE; }

VParamAble::~VParamAble() { links_.RemoveAll(); }

int VParamAble::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    VComposite::Draw(dc, origin, position, zoom);
    return 0;
}

// With no active element the kind tests are false, so no null check is needed.
bool VParamAble::IsActiveChildParameter() {
    return IsVObjectKindOf(activeElement_, VT_PARAMIN) || IsVObjectKindOf(activeElement_, VT_PARAMOUT) ||
           IsVObjectKindOf(activeElement_, VT_PARAMLOCAL);
}
bool VParamAble::IsActiveChildInputParameter() { return IsVObjectKindOf(activeElement_, VT_PARAMIN); }
bool VParamAble::IsActiveChildOutputParameter() { return IsVObjectKindOf(activeElement_, VT_PARAMOUT); }
bool VParamAble::IsActiveChildLocalParameter() { return IsVObjectKindOf(activeElement_, VT_PARAMLOCAL); }

VNode* VParamAble::GetInputPin(int index) { return GetInputPinOf(GetInputParameter(index)); }
VNode* VParamAble::GetOutputPin(int index) { return GetOutputPinOf(GetOutputParameter(index)); }

void VParamAble::AddLink(VNode* link) {
    // A link with both ends on this box is entered once, so the loops over links_ meet it only
    // once.
    if (!link || links_.Contains(link)) return;
    links_.AddTail(link);
}

void VParamAble::RemoveLink(VNode* link) { links_.Remove(link); }

namespace {

void Collect(CUIKList* list, VNode* node, VLinkElement* link, int clearMark) {
    list->AddTail(node);
    if (clearMark) link->SetDrawnMark(false);
}

}  // namespace

// A null list gives NothingDone; finding no link still gives 0, so look at the list to learn
// whether any matched. A link with both ends on the pin is added once.
int VParamAble::GetLinksOfPin(VNode* pin, CUIKList* list, int clearMark) {
    if (!list) return UIKResult::NothingDone;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (link && (link->GetSourcePin() == pin || link->GetDestinationPin() == pin))
            Collect(list, n, link, clearMark);
    }
    return 0;
}

// Matches the ends by engine id instead of by node. VParamPin::IsLinked uses it to learn whether a
// pin has links.
int VParamAble::GetLinksOfQzID(QZ_ID id, CUIKList* list, int clearMark) {
    if (!list) return UIKResult::NothingDone;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (link && (link->GetSourceQzID() == id || link->GetDestinationQzID() == id))
            Collect(list, n, link, clearMark);
    }
    return 0;
}

void VParamAble::GetLinks(CUIKList* list, int clearMark) {
    if (!list) return;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        if (VLinkElement* link = VLinkOf(n)) Collect(list, n, link, clearMark);
    }
}

void VParamAble::AppendLinks(std::vector<VNode*>* out, int clearMark) {
    // Uses the cursor of links_ itself, so it must not be called from inside another cursor walk
    // of the same list.
    for (links_.Rewind(); !links_.IsAtEnd(); links_.Next()) {
        auto* n = static_cast<VNode*>(links_.GetCurrent());
        if (VLinkElement* link = VLinkOf(n)) {
            out->push_back(n);
            if (clearMark) link->SetDrawnMark(false);
        }
    }
}

// Together with GetOuterLinks this splits links_ in two: each link falls into exactly one of them,
// by whether it lies in this box's graph.
void VParamAble::GetInnerLinks(CUIKList* list, int clearMark) {
    if (!list) return;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (link && link->IsInGraphOf(this)) Collect(list, n, link, clearMark);
    }
}

void VParamAble::GetOuterLinks(CUIKList* list, int clearMark) {
    if (!list) return;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (link && !link->IsInGraphOf(this)) Collect(list, n, link, clearMark);
    }
}

// Builds the links of this box's graph from its child boxes, not from its own links_. A link that
// touches no child box is therefore not found.
void VParamAble::GetGraphLinks(CUIKList* list, int clearMark) {
    if (!list || !node_) return;
    // What the list holds, asked of a set: a link joins two boxes, and a
    // graph of thousands of boxes would search the list for each.
    std::unordered_set<void*> held;
    if (list->GetCount() > 0)
        for (list->Rewind(); !list->IsAtEnd(); list->Next()) held.insert(list->GetCurrent());
    for (int c = 0; c < node_->GetChildCount(); ++c) {
        VNode* child = node_->GetChild(c);
        if (!IsVNodeKindOf(child, VT_PARAMABLE)) continue;
        auto* owner = static_cast<VParamAble*>(child->GetObject());
        CUIKList outer;
        owner->GetOuterLinks(&outer, 0);
        for (outer.Rewind(); !outer.IsAtEnd(); outer.Next()) {
            auto* n = static_cast<VNode*>(outer.GetCurrent());
            // A link from child A to child B is an outer link of both. It is added when A is
            // visited, and for B the insert reports it as held and it is skipped, as are links the
            // caller's list already had.
            if (!held.insert(n).second) continue;
            list->AddTail(n);
            if (clearMark) VLinkOf(n)->SetDrawnMark(false);
        }
    }
}

// An index out of range gives null. The entry is not checked for being a link; use VLinkOf on the
// result.
VNode* VParamAble::GetLinkAt(int index) {
    if (index < 0 || index >= links_.GetCount()) return nullptr;
    return static_cast<VNode*>(links_.GetAt(index));
}

VNode* VParamAble::FindLinkByLocalId(int localId) {
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        if (n && n->GetObject() && n->GetObject()->GetLocalId() == localId) return n;
    }
    return nullptr;
}

void VParamAble::ShowLinks(bool visible, bool all) {
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        // With all false only the outer links change. VNode::SetVisible asks for that when the box
        // is minimized, so its links to the outside are shown while those of its graph are left as
        // they are.
        if (link && (all || !link->IsInGraphOf(this))) n->SetVisible(visible, true, nullptr);
    }
}

void VParamAble::ShowInnerLinks(bool visible) {
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (link && link->IsInGraphOf(this)) n->SetVisible(visible, true, nullptr);
    }
}

// Goes through the child nodes instead of links_, and so reaches control points as well as links
// placed under this node.
void VParamAble::ShowLinkParts(bool visible) {
    if (!node_) return;
    for (int c = 0; c < node_->GetChildCount(); ++c) {
        VNode* child = node_->GetChild(c);
        if (IsVNodeKindOf(child, VT_LINK) || IsVNodeKindOf(child, VT_FILLEDRECT))
            child->SetVisible(visible, false, nullptr);
    }
}

void VParamAble::DrawGraphLinks(CDC* dc, const VPointF& origin, float zoom, const VRectF& clip) {
    // A minimized box hides its graph, so nothing is drawn even though VNode::DrawSubtree calls
    // this for it too.
    if (minimized_) return;
    CUIKList links;
    GetGraphLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* n = static_cast<VNode*>(links.GetCurrent());
        VLinkElement* link = VLinkOf(n);
        // Links hidden or outside the clip are skipped, so a repaint of a small area does not draw
        // the whole graph.
        if (link && n->IsVisible() && link->IntersectsRect(clip, 1)) n->Draw(dc, origin, zoom);
    }
}

// Once this has run, links_ holds link nodes only. As in VParam::PurgeShortcuts, the cursor moves
// on only past entries that stay.
void VParamAble::PurgeNonLinks() {
    for (links_.Rewind(); !links_.IsAtEnd();) {
        if (VLinkOf(static_cast<VNode*>(links_.GetCurrent())))
            links_.Next();
        else
            links_.RemoveCurrent();
    }
}

// Deletes the links on one pin and closes the gap in the numbering of the pins after it. With
// pinIndex 1, a link on pin 0 stays, one on pin 1 is deleted and one on pin 2 becomes 1. A
// negative index renumbers nothing, and without a manager the matching links are left in place.
int VParamAble::RemovePinLinks(int pinIndex, int pinType, VGraphEdits* manager) {
    PurgeNonLinks();
    CUIKList copy;
    // The walk runs over a copy so that deleting a link cannot disturb the cursor.
    for (links_.Rewind(); !links_.IsAtEnd(); links_.Next()) copy.AddTail(links_.GetCurrent());
    for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
        auto* n = static_cast<VNode*>(copy.GetCurrent());
        VLinkElement* link = VLinkOf(n);
        if (!link) continue;
        VNode* source = link->GetSource();
        VNode* destination = link->GetDestination();
        if (source && source->GetObject() == this && link->GetSourceType() == pinType) {
            if (link->GetSourceIndex() == pinIndex) {
                // Deleted: its other end must not be looked at any more.
                if (manager) manager->DeleteLink(n, 1, 0);
                continue;
            }
            if (pinIndex >= 0 && link->GetSourceIndex() > pinIndex) link->DecreaseInputIndex();
        }
        // A link between two boxes of this element has both ends renumbered.
        if (destination && destination->GetObject() == this && link->GetDestinationType() == pinType) {
            if (link->GetDestinationIndex() == pinIndex) {
                if (manager) manager->DeleteLink(n, 1, 0);
            } else if (pinIndex >= 0 && link->GetDestinationIndex() > pinIndex) {
                link->DecreaseOutputIndex();
            }
        }
    }
    return 0;
}

// When recursive, descends through the child boxes to any depth, so marks in nested graphs are
// cleared as well.
void VParamAble::ClearLinkMarks(bool recursive) {
    for (int i = 0; i < links_.GetCount(); ++i)
        if (VLinkElement* link = VLinkOf(static_cast<VNode*>(links_.GetAt(i)))) link->SetDrawnMark(false);
    if (!recursive || !node_) return;
    for (int c = 0; c < node_->GetChildCount(); ++c) {
        VNode* child = node_->GetChild(c);
        if (IsVNodeKindOf(child, VT_PARAMABLE)) static_cast<VParamAble*>(child->GetObject())->ClearLinkMarks(true);
    }
}

// Zero stands for no type: the node is neither an input nor a parameter source, or its engine
// object is gone, which is also reported. TestLinkTypes lets a pin of type zero pass.
int VParamAble::TestParameterType(VNode* node) {
    if (IsVNodeKindOf(node, VT_PARAMIN)) {
        QzObject* p = node->GetObject()->GetQzObject();
        if (!p) {
            PrintStatus("Input parameter without QzParameterIn (VParamAble::TestParameterType)", 1);
            return 0;
        }
        return static_cast<QzParameterIn*>(p)->GetType();
    }
    if (node && node->IsParameterSource()) {
        QzObject* p = node->GetObject()->GetQzObject();
        if (!p) {
            PrintStatus("parameter without QzParameterOut (VParamAble::TestParameterType)", 1);
            return 0;
        }
        return static_cast<QzParameterOut*>(p)->GetType();
    }
    return 0;
}

// Checks each link on the pin and does not stop at the first bad one, so that badLinks is
// complete. Pins of other kinds, or without a type, count as good.
bool VParamAble::TestLinkTypes(VNode* pin, CUIKList* badLinks) {
    if (!(IsVNodeKindOf(pin, VT_PARAMPIN) || IsVNodeKindOf(pin, VT_PARAMLOCAL))) return true;
    int type = TestParameterType(pin);
    if (type == 0) return true;
    PurgeNonLinks();
    QzParameterManager* pm = QzGetParameterManager();
    bool good = true;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (!link) continue;
        VNode* other = nullptr;
        if (link->GetSourcePin() == pin)
            other = link->GetDestinationPin();
        else if (link->GetDestinationPin() == pin)
            other = link->GetSourcePin();
        else
            continue;
        int otherType = TestParameterType(other);
        if (otherType == type) continue;
        // Types fit if either derives from the other, whichever end is the source. Without a
        // parameter manager, any two different types count as bad.
        bool bad = !pm || !(pm->IsDerivedFrom(type, otherType) || pm->IsDerivedFrom(otherType, type));
        if (!bad) continue;
        good = false;
        // The list may already hold links found through another pin, so a link is not entered
        // twice.
        if (badLinks && !badLinks->Contains(n)) badLinks->AddTail(n);
    }
    return good;
}

bool VParamAble::IsFeedingLink(VLinkElement* link) {
    // A link owned by this box's own node belongs to its inner graph and does not feed it from
    // outside.
    if (!link || link->GetOwnerNode() == node_) return false;
    // A local or shortcut box only: another element's output parameter
    // does not move with this one.
    int source = link->GetSourceType();
    return (source == VT_PARAMLOCAL || source == VT_PARAM) &&
           IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAMIN);
}

// Shortcuts count here too, while GetFeedingLocals lists only locals, so a true answer does not
// promise that its list has entries.
bool VParamAble::HasFeedingLocals() {
    for (int i = 0; i < links_.GetCount(); ++i)
        if (IsFeedingLink(VLinkOf(static_cast<VNode*>(links_.GetAt(i))))) return true;
    return false;
}

void VParamAble::GetFeedingLocals(CUIKList* list, bool includeBent) {
    if (!list) return;
    for (int i = 0; i < links_.GetCount(); ++i) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links_.GetAt(i)));
        if (!IsFeedingLink(link)) continue;
        // A link with control points counts as bent and is left out unless asked for. A local that
        // feeds two inputs is met once for each link.
        if (link->GetControlPointCount() > 0 && !includeBent) continue;
        VNode* source = link->GetSourcePin();
        if (IsVNodeKindOf(source, VT_PARAMLOCAL)) list->AddTail(source);
    }
}

// Attaching makes the feeding locals children of this box's node, so they move along with it.
// Detaching only takes them out of their parent; giving them a new one is left to the caller.
// Locals with bent links stay where they are.
void VParamAble::AttachFeedingLocals(bool attach) {
    for (int i = 0; i < links_.GetCount(); ++i) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links_.GetAt(i)));
        if (!IsFeedingLink(link) || link->GetControlPointCount() > 0) continue;
        VNode* source = link->GetSourcePin();
        if (!IsVNodeKindOf(source, VT_PARAMLOCAL)) continue;
        if (attach) {
            if (!node_) continue;
            node_->AddChild(source);
            link->MoveControlPointsTo(node_);
        } else {
            source->Detach();
            link->MoveControlPointsTo(link->GetOwnerNode());
        }
    }
}

void VParamAble::RemoveFeedingLocals(int destroy) {
    VNode* parent = node_ ? node_->GetParent() : nullptr;
    // Locals belong to the graph around this box, so the parent must be a behaviour or script
    // whose container can remove them. Without one nothing is done.
    if (!parent || !parent->CanTakeLink()) return;
    auto* container = static_cast<VBehaviorContainer*>(parent->GetObject());
    CUIKList links;
    // The links are gathered first so that the walk does not depend on links_ staying unchanged
    // while locals are removed.
    GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links.GetCurrent()));
        if (!link || link->GetOwnerNode() == node_ || link->GetSourceType() != VT_PARAMLOCAL ||
            !IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAMIN))
            continue;
        VNode* source = link->GetSourcePin();
        if (!IsVNodeKindOf(source, VT_PARAMLOCAL)) continue;
        container->RemoveLocalParameter(source->GetObject()->GetLocalId(), nullptr, destroy);
    }
}

// Works out the narrowest class that suits the sub-behaviours met so far, walking them in order.
// Behaviours made from a prototype keep the class they have.
void VParamAble::UpdateQzBehaviorCompatibleClassID() {
    QzObject* o = GetQzObject();
    if (!o || !QzIsChildClassOf(o, QZCID_BEHAVIOR)) return;
    auto* b = static_cast<QzBehavior*>(o);
    if (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE) return;
    // Starts again from the general class. Otherwise the result could only narrow, and would stay
    // narrow after the sub-behaviour that called for it was removed.
    b->SetCompatibleClassID(QZCID_BEOBJECT);
    bool missing = false;
    int count = b->GetSubBehaviorCount();
    for (int i = 0; i < count; ++i) {
        // Read anew each round because the round before may have narrowed it.
        QZ_CLASSID c = b->GetCompatibleClassID();
        QzBehavior* child = b->GetSubBehavior(i);
        if (!child) {
            missing = true;
            continue;
        }
        QZ_CLASSID k = child->GetCompatibleClassID();
        // If the common parent is one of the two classes, one derives from the other and the more
        // derived is kept. With X held, a child of class Y derived from X changes it to Y. A
        // sibling class Z has a common parent that is neither, so X stays and the mismatch is
        // reported.
        QZ_CLASSID p = QzGetCommonParent(c, k);
        if (c == QZCID_BEOBJECT) {
            b->SetCompatibleClassID(k);
        } else if (p == c || p == k) {
            if (k != QZCID_BEOBJECT && QzIsChildClassOf(k, c)) b->SetCompatibleClassID(k);
        } else {
            char text[512];
            std::snprintf(text, sizeof(text), "qzbehavior %s has childs with incompatible class",
                          b->GetName() ? b->GetName() : "");
            PrintStatus(text, 1);
        }
    }
    if (!missing) return;
    const char* text = "VParamAble::UpdateQzBehaviorCompatibleClassID behavior's child do not exist";
    OutputDebugStringA(text);
    PrintStatus(text, 1);
    // Empty entries are removed only after the main loop, whose count would no longer hold, and
    // from the end, so that a removal does not shift the indices still to be visited.
    for (int i = count - 1; i >= 0; --i)
        if (!b->GetSubBehavior(i)) b->RemoveSubBehavior(i);
}

// A control point goes with the link it shapes: the link is told here,
// beside the links' own code.
VFilledRect::~VFilledRect() {
    // The link drops the point from its list, which clears this point's link.
    if (link_) link_->RemoveControlPoint(node_);
    // Left null whether or not the link still had this point in its list.
    link_ = nullptr;
}
