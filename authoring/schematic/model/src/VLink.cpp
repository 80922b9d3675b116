/*
 * Models the line between two pins of a schematic, either an activation link between behavior
 * inputs and outputs or a parameter link. Each end is held as a node, a pin kind, an index and an
 * engine id, which must stay in step. When editing, the source is set first and fixes the link
 * type; setting the destination then checks the direction and makes the engine link or binding.
 * When loading, the stored ids are set first and PostLoad resolves them. Anchors and the bends
 * between them give the path that fitting, hit testing and drawing share.
 */
#include "schematic/model/VLink.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGraphEdits.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"

namespace {

// Null until a host installs a query; IsVLinkTraceMode then answers 0 and labels show the initial
// delay alone.
VTraceModeQuery theTraceModeQuery = nullptr;
// Without an editor a double click leaves the delay as it is.
VLinkDelayEditor theDelayEditor = nullptr;
// One width shared by all links, not kept per link.
float theLinkWidth = 1.0f;

VParamAble* ParamAbleOf(VNode* node) {
    return IsVNodeKindOf(node, VT_PARAMABLE) ? static_cast<VParamAble*>(node->GetObject()) : nullptr;
}
VBehavior* VBehaviorOf(VNode* node) {
    return IsVNodeKindOf(node, VT_BEHAVIOR) ? static_cast<VBehavior*>(node->GetObject()) : nullptr;
}
VBehaviorContainer* ContainerOf(VNode* node) {
    return IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) ? static_cast<VBehaviorContainer*>(node->GetObject()) : nullptr;
}

bool IsClass(QzObject* o, QZ_CLASSID cid) { return o && QzIsChildClassOf(o, cid); }

// The end kind of parameter `p` of class `cid` (input, output or local
// parameter) on an owner holding parameters, and its index there; an input
// parameter at index -2 is the owner's target.
int ParameterEnd(VParamAble* pa, QzObject* p, QZ_CLASSID cid, int* index) {
    if (cid == QZCID_PARAMETERIN) {
        *index = pa->GetInputParameterIndex(static_cast<QzParameterIn*>(p));
        return *index == -2 ? VLE_TARGET : VLE_INPUT;
    }
    // The class id decides which index lookup is used, and with it the cast, so callers check the
    // object's class against cid before they come here.
    if (cid == QZCID_PARAMETEROUT) {
        *index = pa->GetOutputParameterIndex(static_cast<QzParameterOut*>(p));
        return VLE_OUTPUT;
    }
    *index = pa->GetLocalParameterIndex(static_cast<QzParameterLocal*>(p));
    return VLE_LOCAL;
}

const char* Ordinal(int n) {
    switch (n) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

}  // namespace

void SetVLinkTraceModeQuery(VTraceModeQuery query) { theTraceModeQuery = query; }
void SetVLinkDelayEditor(VLinkDelayEditor editor) { theDelayEditor = editor; }
int IsVLinkTraceMode() { return theTraceModeQuery ? theTraceModeQuery() : 0; }

float VLink::GetWidth() { return theLinkWidth; }
// A negative width is ignored and the former one stays; zero is accepted.
void VLink::SetWidth(float width) {
    if (width >= 0.0f) theLinkWidth = width;
}

VLink::VLink() : VLink(0) {}

// A new link has the look of an activation link. Its rectangle of two units by one is a
// placeholder until FitToChildren computes one from the anchors.
VLink::VLink(int localId) : VLinkElement(localId) {
    type_ = VT_LINK;
    penColor_ = kLinkIOColor;
    rect_ = VRectF(0.0f, 0.0f, 2 * UX(), UY());
}

VLink::~VLink() {
    // Control points first: each forgets the link before it goes.
    CUIKList points;
    // The list is emptied before the points are released, so code reached from Release finds no
    // points on this link.
    points.Swap(&points_);
    for (points.Rewind(); !points.IsAtEnd(); points.Next()) {
        auto* n = static_cast<VNode*>(points.GetCurrent());
        if (!n) continue;
        if (IsVNodeKindOf(n, VT_FILLEDRECT)) static_cast<VFilledRect*>(n->GetObject())->SetLink(nullptr);
        n->Release();
    }
    // Undo the engine binding of a parameter link.
    if (IsParameterLink() && !IsTwin()) {
        // Twins are left out because setting a twin destination never binds the parameters: there
        // is nothing of theirs to undo. The ends are looked up by id, as either parameter may have
        // gone before the link.
        QzObject* src = QzGetObject(srcQzId_);
        QzObject* dst = QzGetObject(dstQzId_);
        if (dstKind_ == VLE_INPUT || dstKind_ == VLE_TARGET) {
            if (dst && dst->GetClassID() == QZCID_PARAMETERIN) {
                auto* in = static_cast<QzParameterIn*>(dst);
                if (srcKind_ == VLE_INPUT)
                    in->ShareSourceWith(nullptr);
                else
                    in->SetDirectSource(nullptr);
            }
        } else if (src && IsClass(src, QZCID_PARAMETEROUT) && IsClass(dst, QZCID_PARAMETEROUT)) {
            // The counterpart of AddDestination in BindParameters, used when both ends are
            // output-class parameters.
            static_cast<QzParameterOut*>(src)->RemoveDestination(static_cast<QzParameterOut*>(dst));
        }
    }
    // The engine link is taken out of the behavior that holds it before it is deleted, so that the
    // behavior keeps no entry for a deleted object. Finding that behavior goes through both end
    // nodes, which must therefore still exist here.
    if (QzObject* l = GetQzObject()) {
        if (VBehaviorContainer* c = ContainerOf(GetOwnerNode()))
            if (QzBehavior* b = c->GetQzBehavior()) b->RemoveSubBehaviorLink(l->GetID());
        DeleteEngineObjectByID(l->GetID(), nullptr, 0, 1);
        qzId_ = 0;
    }
    DeleteDelayLabel();
    RemoveBreakpoint();
}

// ---------------------------------------------------------------- labels

// Made when first drawn or asked for: a link pasted or loaded out of view
// never needs one.
void VLink::CreateDelayLabel() {
    // Calling again keeps the label already made, so DrawDelayLabel can ask for it on each draw.
    if (labelNode_) return;
    labelNode_ = new VNode();
    labelText_ = new VText(16);
    labelNode_->SetObject(labelText_);
    labelText_->SetFillBackground(0);
    labelText_->SetBackColor(GetUIColor(2));
    labelText_->SetRect(VRectF(0.0f, 0.0f, 2 * UX(), UY()));
    labelText_->SetFitToText(1);
    // The id is kept beside the pointer so that DeleteDelayLabel can ask whether the node still
    // exists.
    labelNodeId_ = labelNode_->GetID();
}

void VLink::DeleteDelayLabel() {
    // The node is released through its id, not the pointer: if it has already gone, the lookup
    // finds nothing and just the fields are cleared.
    if (labelNodeId_)
        if (VNode* n = GetSchematicNode(labelNodeId_)) n->Release();
    labelNode_ = nullptr;
    labelText_ = nullptr;
    labelNodeId_ = 0;
}

// ---------------------------------------------------------------- ends

void VLink::SetLinkType(int type) {
    // Colour and flag change together. A type other than these two changes nothing. The flag
    // decides how the end kinds are read, so it has to be set before the ends are.
    if (type == VLINK_IO) {
        penColor_ = kLinkIOColor;
        linkFlags_ &= ~VLF_PARAMETER;
    } else if (type == VLINK_PARAMETER) {
        penColor_ = kLinkParameterColor;
        linkFlags_ |= VLF_PARAMETER;
    }
}

// Null for a link whose engine object is missing or of another class. The delay and owner
// registration methods rely on this to do nothing for such links.
QzBehaviorLink* VLink::GetQzLink() {
    QzObject* o = GetQzObject();
    return o && o->GetClassID() == QZCID_BEHAVIORLINK ? static_cast<QzBehaviorLink*>(o) : nullptr;
}

// Both tables are indexed by the end kind, so their order must follow the VLE_ values. The same
// number can mean different pins: kind 2 is the starter on an activation link and a local
// parameter on a parameter link. A kind outside 0 to 4 is taken as an input.
int VLink::TypeOf(int kind) const {
    if (!IsParameterLink()) {
        static const int io[] = {VT_BEHAVIOROUTPUT, VT_BEHAVIORINPUT, VT_STARTER, VT_BEHAVIORINPUT, VT_BEHAVIORINPUT};
        return kind >= 0 && kind <= 4 ? io[kind] : VT_BEHAVIORINPUT;
    }
    static const int pr[] = {VT_PARAMOUT, VT_PARAMIN, VT_PARAMLOCAL, VT_PARAM, VT_PARAMTARGET};
    return kind >= 0 && kind <= 4 ? pr[kind] : VT_PARAMIN;
}

int VLink::GetSourceType() { return TypeOf(srcKind_); }
int VLink::GetDestinationType() { return TypeOf(dstKind_); }

// Pins are children of the box, found by a base id for their kind plus the index, so an end's
// index must follow when pins are added or removed. The starter has no pin child and stands for
// itself.
VNode* VLink::PinOf(VNode* node, int kind, int index) {
    if (!node) return nullptr;
    if (!IsParameterLink()) {
        if (kind == VLE_START) return node;
        if (!IsVNodeKindOf(node, VT_COMPOSITE)) return nullptr;
        auto* c = static_cast<VComposite*>(node->GetObject());
        return c->FindChildById(kind == VLE_OUTPUT ? VLID_OUTPUT + index : VLID_INPUT + index);
    }
    if (!IsVNodeKindOf(node, VT_COMPOSITE)) return nullptr;
    auto* c = static_cast<VComposite*>(node->GetObject());
    switch (kind) {
    case VLE_TARGET:
        return c->FindChildById(VLID_TARGETPIN);
    case VLE_SHORTCUT:
        return c->FindChildById(VLID_SHORTCUT + index);
    case VLE_LOCAL:
        return c->FindChildById(VLID_LOCAL + index);
    case VLE_OUTPUT:
        return c->FindChildById(VLID_OUTPARAM + index);
    default:
        return c->FindChildById(VLID_INPARAM + index);
    }
}

VNode* VLink::GetSourcePin() { return PinOf(srcNode_, srcKind_, srcIndex_); }
VNode* VLink::GetDestinationPin() { return PinOf(dstNode_, dstKind_, dstIndex_); }

// The starter's anchor is a fixed offset from its position, used just when it is the source.
// Otherwise the behavior gives the pin's place, and the anchor moves half a unit sideways: left
// for an output, right for an input.
VPointF VLink::IOAnchorOf(VNode* node, int kind, int index, bool source) {
    VPointF p = node->GetPosition();
    if (kind == VLE_START && source) return p + VPointF(1.5f * UX(), 0.5f * UY());
    VBehavior* b = VBehaviorOf(node);
    if (kind == VLE_OUTPUT) return p + (b ? b->GetOutputAnchor(index) : VPointF()) - VPointF(0.5f * UX(), 0.0f);
    return p + (b ? b->GetInputAnchor(index) : VPointF()) + VPointF(0.5f * UX(), 0.0f);
}

// Activation anchors are kept, one slot for each end. A kept one counts while node, kind, index
// and the shared geometry counter are unchanged, so code that moves or resizes a box must advance
// the counter or links stay drawn at the old place. Parameter anchors are worked out on each call.
VPointF VLink::AnchorOf(VNode* node, int kind, int index, bool source) {
    if (!node) return VPointF();
    if (!IsParameterLink()) {
        KeptAnchor& k = keptAnchors_[source ? 0 : 1];
        if (k.valid && k.node == node && k.kind == kind && k.index == index && k.changes == theGeometryChanges)
            return k.at;
        VPointF at = IOAnchorOf(node, kind, index, source);
        k = KeptAnchor{node, kind, index, theGeometryChanges, true, at};
        return at;
    }
    VPointF p = node->GetPosition();
    VObject* e = node->GetObject();
    VParamAble* pa = IsVObjectKindOf(e, VT_PARAMABLE) ? static_cast<VParamAble*>(e) : nullptr;
    if (!pa) return p;
    switch (kind) {
    case VLE_SHORTCUT:
        return p + pa->GetShortcutPosition(index);
    case VLE_LOCAL:
        return p + pa->GetLocalParameterPosition(index);
    case VLE_OUTPUT:
        return p + pa->GetOutputPinPosition(index);
    default:
        return p + pa->GetInputPinPosition(index);
    }
}

VPointF VLink::GetSourceAnchor() { return AnchorOf(srcNode_, srcKind_, srcIndex_, true); }
VPointF VLink::GetDestinationAnchor() { return AnchorOf(dstNode_, dstKind_, dstIndex_, false); }

// Gives 0 for null or for an object that is no parameter; BindParameters takes 0 as a missing end.
int VLink::ParameterTypeOf(QzObject* o) {
    if (IsClass(o, QZCID_PARAMETERIN)) return static_cast<QzParameterIn*>(o)->GetType();
    if (IsClass(o, QZCID_PARAMETEROUT)) return static_cast<QzParameterOut*>(o)->GetType();
    return 0;
}

int VLink::GetSourceParameterType() {
    if (!IsParameterLink()) return 0;
    return ParameterTypeOf(QzGetObject(srcQzId_));
}
int VLink::GetDestinationParameterType() {
    if (!IsParameterLink()) return 0;
    return ParameterTypeOf(QzGetObject(dstQzId_));
}

namespace {
// The starter is no parameter owner, so the id of the script around it is given instead. A node
// without such an owner gives 0.
QZ_ID OwnerIdOf(VNode* n) {
    if (!n) return 0;
    if (IsVNodeKindOf(n, VT_STARTER)) {
        VNode* p = n->GetParent();
        return IsVNodeKindOf(p, VT_PARAMABLE) ? p->GetObject()->GetQzID() : 0;
    }
    return IsVNodeKindOf(n, VT_PARAMABLE) ? n->GetObject()->GetQzID() : 0;
}
}  // namespace

QZ_ID VLink::GetSourceOwnerQzID() { return OwnerIdOf(srcNode_); }
QZ_ID VLink::GetDestinationOwnerQzID() { return OwnerIdOf(dstNode_); }

// -1 tells a link without an engine link from one with a delay of 0.
int VLink::GetInitialDelay() {
    QzBehaviorLink* l = GetQzLink();
    return l ? l->GetInitialActivationDelay() : -1;
}

bool VLink::IsActivated() {
    QzBehaviorLink* l = GetQzLink();
    return l && (l->GetFlags() & 2) != 0;
}

// Finds the box whose graph holds the link, by the parents of both ends. Two boxes side by side
// give their common parent; a link from a box to one of its children gives the outer box; an
// output looped to an input of the same box gives that box's parent. Null means the ends share no
// graph. The order matters: the special cases come before the plain parent tests.
VNode* VLink::GetOwnerNode() {
    VNode* s = srcNode_;
    VNode* d = dstNode_;
    if (!s || !d) return nullptr;
    // The starter belongs to the script, so the destination's parent is the script.
    if (!IsParameterLink() && srcKind_ == VLE_START) return d->GetParent();
    // Links between a box's own local parameters, shortcuts and outputs lie inside that box, so
    // the box itself is the owner and not its parent, as the test on equal ends below would say.
    if (IsParameterLink() && (srcKind_ == VLE_LOCAL || srcKind_ == VLE_SHORTCUT) &&
        (dstKind_ == VLE_OUTPUT || dstKind_ == VLE_LOCAL || dstKind_ == VLE_SHORTCUT))
        return s == d ? s : nullptr;
    if (s == d && s->GetParent()) return s->GetParent();
    if (s->GetParent() == d) return d;
    if (d->GetParent() == s) return s;
    if (s->GetParent() == d->GetParent()) return s->GetParent();
    return nullptr;
}

// When the element is itself one of the ends, the other end must be its direct child; otherwise
// both ends must be.
bool VLink::IsInGraphOf(VObject* e) {
    if (!e || !srcNode_ || !dstNode_) return false;
    VNode* n = e->GetNode();
    if (srcNode_->GetObject() == e) return dstNode_->GetParent() == n;
    if (dstNode_->GetObject() == e) return srcNode_->GetParent() == n;
    return srcNode_->GetParent() == dstNode_->GetParent() && srcNode_->GetParent() == n;
}

// ---------------------------------------------------------------- flags

void VLink::SetTwin(bool on) { linkFlags_ = on ? (linkFlags_ | VLF_TWIN) : (linkFlags_ & ~VLF_TWIN); }
// This flag belongs to the selection display. Whether the engine link is active is asked through
// IsActivated.
void VLink::SetShownActive(bool on) { linkFlags_ = on ? (linkFlags_ | VLF_ACTIVE) : (linkFlags_ & ~VLF_ACTIVE); }

// The active look shows a change of selection: it is on when the selection differs from the mark,
// and the mark then takes the selection over. A newly selected link is shown active on the first
// call and no longer on a second call with nothing changed.
void VLink::UpdateSelectionMark() {
    bool sel = IsSelected() != 0;
    SetShownActive(sel != (IsMarked() != 0));
    SetMark(sel);
}
// Takes the selection over as the mark without showing it as a change.
void VLink::CommitSelectionMark() {
    SetMark(IsSelected() != 0);
    SetShownActive(false);
}
void VLink::ClearSelectionMark() {
    SetMark(false);
    SetShownActive(false);
    SetSelected(false);
}

// ---------------------------------------------------------------- control points

void VLink::AddControlPoint(VNode* node) {
    // Points are kept in path order from source to destination, so adding puts the new one next to
    // the destination. The rectangle is refitted at once.
    if (!node) return;
    points_.AddTail(node);
    if (IsVNodeKindOf(node, VT_FILLEDRECT)) static_cast<VFilledRect*>(node->GetObject())->SetLink(this);
    FitToChildren();
}

void VLink::InsertControlPoint(int index, VNode* node) {
    if (!node) return;
    // An index at or past the end appends. With points A and B, index 1 gives A, new, B; a
    // negative index inserts at the front. The rectangle is not refitted here, unlike in
    // AddControlPoint, so the caller does that.
    if (index >= points_.GetCount()) {
        points_.AddTail(node);
    } else {
        points_.Rewind();
        for (int i = 0; i < index && !points_.IsAtEnd(); ++i) points_.Next();
        points_.InsertBeforeCurrent(node);
    }
    if (IsVNodeKindOf(node, VT_FILLEDRECT)) static_cast<VFilledRect*>(node->GetObject())->SetLink(this);
}

// Takes the point off the path and refits, but does not touch the point's reference to the link.
// RemoveControlPoint clears that reference and leaves the rectangle alone.
int VLink::RemoveControlPointNode(VNode* node) {
    int r = points_.Remove(node);
    FitToChildren();
    return r;
}

void VLink::RemoveControlPointAt(int index) {
    if (void* e = points_.GetAt(index)) points_.Remove(e);
}

void VLink::RemoveControlPoint(VNode* point) {
    if (point && points_.Remove(point) && IsVNodeKindOf(point, VT_FILLEDRECT))
        static_cast<VFilledRect*>(point->GetObject())->SetLink(nullptr);
}

int VLink::RemoveControlPointOf(VFilledRect* point) {
    for (points_.Rewind(); !points_.IsAtEnd(); points_.Next()) {
        auto* n = static_cast<VNode*>(points_.GetCurrent());
        if (n && n->GetObject() == point) {
            // Removing while walking is fine here because the walk ends at once; the list's cursor
            // is not used again.
            points_.RemoveCurrent();
            point->SetLink(nullptr);
            return 1;
        }
    }
    return 0;
}

void VLink::RemoveControlPointsFromGraph(VGraphEdits* manager) {
    // The walk goes over a copy, so it holds even if removing an object changes points_. Each
    // point forgets the link before the manager gets it.
    CUIKList copy;
    for (points_.Rewind(); !points_.IsAtEnd(); points_.Next()) copy.AddTail(points_.GetCurrent());
    for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
        auto* n = static_cast<VNode*>(copy.GetCurrent());
        if (IsVNodeKindOf(n, VT_FILLEDRECT)) static_cast<VFilledRect*>(n->GetObject())->SetLink(nullptr);
        if (manager) manager->RemoveObject(n);
    }
}

// Needed whenever the ends are swapped, since points run from source to destination: A, B, C
// becomes C, B, A.
void VLink::ReverseControlPoints() {
    CUIKList reversed;
    for (points_.Rewind(); !points_.IsAtEnd(); points_.Next()) reversed.AddHead(points_.GetCurrent());
    points_.RemoveAll();
    points_.Swap(&reversed);
}

VNode* VLink::GetControlPointAt(int index) { return static_cast<VNode*>(points_.GetAt(index)); }

void VLink::GetControlPoints(CUIKList* list) {
    if (!list) return;
    for (points_.Rewind(); !points_.IsAtEnd(); points_.Next()) list->AddTail(points_.GetCurrent());
}

// Gives the points a new parent node; they stay in points_ and the path keeps its order.
void VLink::MoveControlPointsTo(VNode* node) {
    if (!node) return;
    for (points_.Rewind(); !points_.IsAtEnd(); points_.Next())
        node->AddChild(static_cast<VNode*>(points_.GetCurrent()));
}

// ---------------------------------------------------------------- geometry

VRectF VLink::GetRect() { return rect_; }

// Control points are the bends when there are any. An activation link from a box to itself without
// them would run straight through the box, so four corners lead it around below. With units of 20,
// s = (100, 20), d = (0, 20) and the box's bottom at 60, they are (120, 20), (120, 80), (-20, 80)
// and (-20, 20).
void VLink::CollectBends(const VPointF& s, const VPointF& d, std::vector<VPointF>& out) {
    out.clear();
    const int n = points_.GetCount();
    for (int i = 0; i < n; ++i)
        if (VNode* c = GetControlPointAt(i)) out.push_back(c->GetPosition());
    if (n > 0 || !srcNode_ || srcNode_ != dstNode_ || IsParameterLink()) return;
    // One unit beyond the pins and below the box.
    const float below = srcNode_->GetBoundingRect().bottom + UY();
    out.push_back(VPointF(s.x + UX(), s.y));
    out.push_back(VPointF(s.x + UX(), below));
    out.push_back(VPointF(d.x - UX(), below));
    out.push_back(VPointF(d.x - UX(), d.y));
}

void VLink::FitToChildren() {
    // The rectangle starts as the source anchor alone and grows over each bend and the
    // destination.
    VPointF s = GetSourceAnchor();
    VRectF r(s.x, s.y, s.x, s.y);
    auto extend = [&r](const VPointF& p) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    };
    if (srcNode_) {
        const VPointF d = GetDestinationAnchor();
        // The buffer is reused between calls to spare an allocation per link; CollectBends clears
        // it first.
        thread_local std::vector<VPointF> bends;
        CollectBends(s, d, bends);
        for (const VPointF& b : bends) extend(b);
        // Without a destination node the anchor is a default point, which must not stretch the
        // rectangle.
        if (dstNode_) extend(d);
    }
    rect_ = r;
}

// Takes a point as on the link when it lies within 5 units of a segment and its projection falls
// strictly between the segment's ends. For a segment from (0, 0) to (100, 0), the point (50, 4)
// gives 400 squared over 10000 = 16, below 25, and hits; (50, 6) gives 36 and misses.
bool VLink::HitTest(const VPointF& p, float) {
    hitSegment_ = 0;
    VPointF a = GetSourceAnchor();
    const VPointF d = GetDestinationAnchor();
    thread_local std::vector<VPointF> bends;
    CollectBends(a, d, bends);
    const int n = static_cast<int>(bends.size());
    for (int i = 0; i <= n; ++i) {
        VPointF b = i < n ? bends[i] : d;
        // Ends that coincide have no direction, and len2 would be zero in the division.
        if (!(a == b)) {
            double bx = double(b.x) - a.x, by = double(b.y) - a.y;
            double px = double(p.x) - a.x, py = double(p.y) - a.y;
            double qx = double(p.x) - b.x, qy = double(p.y) - b.y;
            double len2 = bx * bx + by * by;
            double cross = px * by - py * bx;
            if (bx * px + by * py > 0 && -bx * qx - by * qy > 0 && cross * cross / len2 <= 25.0) {
                // Segment i ends at bend i, so among control points this is also the index at
                // which InsertControlPoint splits the segment that was hit. A miss leaves it at 0.
                hitSegment_ = i;
                return true;
            }
        }
        a = b;
    }
    return false;
}

namespace {

// Numbers the nine fields around a rectangle row by row, 1 at the top left, 5 inside, 9 at the
// bottom right. The left and top edges count as inside, the right and bottom ones as outside. For
// a rectangle from (0, 0) to (10, 10), the point (15, 5) is in field 6 and (10, 10) in field 9.
int Region(const VPointF& p, const VRectF& r) {
    int col = p.x < r.left ? 1 : (p.x >= r.right ? 3 : 2);
    int row = p.y < r.top ? 1 : (p.y >= r.bottom ? 3 : 2);
    return 3 * (row - 1) + col;
}

// Decides from the two fields where it can and computes crossings for the rest. Ordering the
// fields as lo and hi halves the cases, as direction does not matter.
bool SegmentMeets(const VPointF& a, const VPointF& b, const VRectF& r) {
    int c1 = Region(a, r), c2 = Region(b, r);
    int lo = std::min(c1, c2), hi = std::max(c1, c2);
    if (lo == 5 || hi == 5) return true;
    // From straight above to straight below, or from left to right, the segment has to cross.
    if ((lo == 2 && hi == 8) || (lo == 4 && hi == 6)) return true;
    // Both ends beside the rectangle on one side.
    auto same = [&](int x, int y) { return lo == x && hi == y; };
    // These are the pairs in one row or column outside the rectangle, such as 1 and 7 on the left
    // or 3 and 9 on the right. Leaving them out lets the tests below use the endless line: for the
    // remaining pairs it can meet the rectangle just between the two ends.
    if ((lo == 1 && hi <= 4) || same(1, 7) || (lo == 2 && (hi == 2 || hi == 3)) || same(3, 3) || same(3, 6) ||
        same(3, 9) || same(4, 4) || same(4, 7) || same(6, 6) || same(6, 9) || lo >= 7)
        return false;
    // The line through the segment against the four edges.
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    auto atY = [&](double y) {
        VPointF q(float(a.x + dx * (y - a.y) / dy), float(y));
        return r.ContainsPoint(&q);
    };
    auto atX = [&](double x) {
        VPointF q(float(x), float(a.y + dy * (x - a.x) / dx));
        return r.ContainsPoint(&q);
    };
    // The zero tests guard the divisions in atY and atX: a level segment has no single crossing
    // with a level edge, nor an upright one with an upright edge.
    if (dy != 0 && atY(r.top)) return true;
    if (dx != 0 && atX(r.right)) return true;
    if (dy != 0 && atY(r.bottom)) return true;
    if (dx != 0 && atX(r.left)) return true;
    return false;
}

}  // namespace

bool VLink::IntersectsRect(const VRectF& r, int wholePath) {
    // A link with a missing end, as while it is being drawn, counts as meeting the rectangle.
    if (!srcNode_ || !dstNode_) return true;
    VPointF s = GetSourceAnchor(), d = GetDestinationAnchor();
    // Without wholePath the straight line between the anchors is tested and the bends are ignored.
    if (!wholePath) return SegmentMeets(s, d, r);
    return PathMeets(s, d, r);
}

bool VLink::PathMeets(const VPointF& s, const VPointF& d, const VRectF& r) {
    VPointF a = s;
    thread_local std::vector<VPointF> bends;
    CollectBends(s, d, bends);
    const int n = static_cast<int>(bends.size());
    for (int i = 0; i <= n; ++i) {
        VPointF b = i < n ? bends[i] : d;
        if (SegmentMeets(a, b, r)) return true;
        a = b;
    }
    return false;
}

bool VLink::ClearOfArea(const VRectF& area) {
    // An activation link's anchors lie on its end boxes, a few units at most
    // beside their bounds; the bends are where they are. When all of these
    // lie beyond one edge of the area, so does every segment between them.
    const float margin = 2.0f * (UX() + UY()) + 16.0f;
    // Needs both end nodes, which MeetsArea checks first. The margin also covers the loop of a box
    // linked to itself, whose corners lie one unit beyond its pins and bottom. False means not
    // known to be clear, and the exact path test then decides.
    VRectF bounds = srcNode_->GetBoundingRect() | dstNode_->GetBoundingRect();
    for (int i = 0, n = points_.GetCount(); i < n; ++i) {
        VNode* c = GetControlPointAt(i);
        if (!c) return false;
        const VPointF p = c->GetPosition();
        bounds = bounds | VRectF(p.x, p.y, p.x, p.y);
    }
    return bounds.top - margin > area.bottom || bounds.bottom + margin < area.top ||
           bounds.left - margin > area.right || bounds.right + margin < area.left;
}

bool VLink::MeetsArea(const VRectF& area, VPointF* source, VPointF* destination) {
    // Finding an anchor walks its box's parts: the links far from the area
    // (most of a long script's) are told apart by their boxes' bounds first.
    if (srcNode_ && dstNode_ && !IsParameterLink() && ClearOfArea(area)) return false;
    *source = GetSourceAnchor();
    *destination = GetDestinationAnchor();
    // The anchors are handed out along with the answer so that DrawAnchored can take them without
    // finding them again. When the link was already told apart by the bounds, both outputs are
    // left unset.
    return !srcNode_ || !dstNode_ || PathMeets(*source, *destination, area);
}

// Holds the next point to a level, upright or diagonal line from the last control point, or from
// the source when there is none. From (0, 0), the point (10, 8) has ratio 0.8 and goes to the
// diagonal at (9, 9), the mean of both distances; (10, 3) has ratio 0.3 and becomes (10, 0).
VPointF VLink::ConstrainNextPoint(const VPointF& p) {
    VPointF l = points_.GetCount() ? static_cast<VNode*>(points_.GetTail())->GetPosition() : GetSourceAnchor();
    if (p == l) return p;
    float dx = p.x - l.x, dy = p.y - l.y;
    float adx = std::fabs(dx), ady = std::fabs(dy);
    // No sideways distance gives a huge ratio instead of a division by zero, and the point stays
    // upright above or below the last one.
    float r = adx == 0.0f ? 1e30f : ady / adx;
    if (r > 0.6f && r < 1.66f) {
        float s = (adx + ady) / 2;
        return VPointF(l.x + (dx < 0 ? -s : s), l.y + (dy < 0 ? -s : s));
    }
    return adx < ady ? VPointF(l.x, p.y) : VPointF(p.x, l.y);
}

// ---------------------------------------------------------------- drawing

int VLink::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    // The mark keeps a link met more than once in a pass from being drawn again; it has to be
    // cleared before the next pass.
    if (HasDrawnMark() || !dc) return 0;
    return DrawAnchored(dc, origin, position, zoom, GetSourceAnchor(), GetDestinationAnchor());
}

int VLink::DrawAnchored(CDC* dc, const VPointF& origin, const VPointF& position, float zoom, const VPointF& s,
                        const VPointF& d) {
    if (HasDrawnMark() || !dc) return 0;
    // A link without a destination is still following the pointer, so its line may leave the clip
    // region.
    if (!dstNode_) dc->SelectClipRgn(nullptr);
    // Set before the test for equal ends, so a link of no length counts as drawn as well.
    SetDrawnMark(true);
    if (s == d) return 0;
    if (theSchematicSettings.showControlPoints)
        for (int i = 0; i < points_.GetCount(); ++i)
            if (VNode* c = GetControlPointAt(i)) c->Draw(dc, origin, zoom);
    thread_local std::vector<VPointF> bends;
    CollectBends(s, d, bends);
    const int n = static_cast<int>(bends.size());
    // The labels take their colour from penColor_, so the print colour is put there for the length
    // of the draw. Both ways out below must restore it.
    COLORREF saved = penColor_;
    if (SchematicPrintSwitches.printing && !SchematicPrintSwitches.useColorForLinks) penColor_ = GetUIColor(7);
    int style = !IsParameterLink() ? PS_SOLID : (IsTwin() ? PS_DASH : PS_DOT);
    // Declared before the selection, so it is destroyed after the selection has ended.
    CPen spare;
    VSelection pen(dc, VSchematicPen(style, static_cast<int>(theLinkWidth), penColor_, spare), "VLink::Draw");
    VPointF shift = origin - position;
    // Graph units to view pixels: shift, scale, then cut towards zero. At zoom 2 with a shift of
    // 10, x = 25.3 gives 30.
    auto map = [&](const VPointF& p) {
        return POINT{static_cast<LONG>((double(p.x) - shift.x) * zoom),
                     static_cast<LONG>((double(p.y) - shift.y) * zoom)};
    };
    bool label = !IsParameterLink() && theSchematicSettings.showLinkDelay;
    POINT ps = map(s);
    if (style == PS_SOLID && static_cast<int>(theLinkWidth) <= 1 && !HasBreakpoint()) {
        // One polyline: the same pixels as the segments one by one, in one
        // call; the label as drawn then, and the current position at the end.
        thread_local std::vector<POINT> path;
        path.assign(1, ps);
        for (const VPointF& b : bends) path.push_back(map(b));
        if (dstNode_) path.push_back(map(d));
        if (n > 0 && label) DrawDelayLabel(s, bends[0], dc, origin, zoom);
        // Polyline needs two points at least; a link with neither bends nor destination has one.
        if (path.size() > 1) dc->Polyline(path.data(), static_cast<int>(path.size()));
        dc->MoveTo(path.back().x, path.back().y);
        if (n == 0 && label) DrawDelayLabel(s, d, dc, origin, zoom);
        penColor_ = saved;
        return 0;
    }
    dc->MoveTo(ps.x, ps.y);
    VPointF prev = s;
    for (int i = 0; i < n; ++i) {
        VPointF c = bends[i];
        if (i == 0 && label) DrawDelayLabel(prev, c, dc, origin, zoom);
        // The marker goes on the middle segment: with three bends, i = 1, between the first and
        // the second bend. The last segment, to the destination, is not considered here.
        if (i == n / 2 && HasBreakpoint() && markerNode_) DrawBreakpointMarker(prev, c, dc, origin, zoom);
        POINT pc = map(c);
        dc->LineTo(pc.x, pc.y);
        prev = c;
    }
    if (dstNode_) {
        POINT pd = map(d);
        dc->LineTo(pd.x, pd.y);
    }
    // Without bends the loop above does not run, so label and marker go on the one straight
    // segment.
    if (n == 0 && !IsParameterLink()) {
        if (label) DrawDelayLabel(s, d, dc, origin, zoom);
        if (HasBreakpoint() && markerNode_) DrawBreakpointMarker(s, d, dc, origin, zoom);
    }
    penColor_ = saved;
    return 0;
}

void VLink::PrefetchLabel() const {
    // Fetches the label's memory ahead of a draw; a link whose label has not been made yet has
    // nothing to fetch.
    if (labelNode_) PrefetchLines(labelNode_, sizeof(VNode));
    if (labelText_) PrefetchLines(labelText_, sizeof(VText));
}

void VLink::DrawDelayLabel(const VPointF& a, const VPointF& b, CDC* dc, const VPointF& origin, float zoom) {
    QzBehaviorLink* l = GetQzLink();
    if (!l) return;
    CreateDelayLabel();
    // The numbers are written without the formatted-output machinery: every
    // link of a pass writes its label.
    char text[64];
    // Outside trace mode the digits are followed by one more space than there are digits: a delay
    // of 5 gives the digit and two spaces, 12 gives two digits and three spaces. The bounds keep
    // the terminator within the buffer.
    if (!IsVLinkTraceMode()) {
        int k = int(std::to_chars(text, text + sizeof(text), l->GetInitialActivationDelay()).ptr - text);
        for (int i = 0; i <= k && k + i < int(sizeof(text)) - 1; ++i) text[k + i] = ' ';
        text[std::min(2 * k + 1, int(sizeof(text)) - 1)] = 0;
    } else {
        // In trace mode the text is the current delay, a slash and the initial delay, as in 3/10.
        // Two numbers, the slash and the terminator fit in the 64 characters.
        constexpr int kNumber = 24;  // room for any int
        char* end = std::to_chars(text, text + kNumber, l->GetActivationDelay()).ptr;
        *end++ = '/';
        *std::to_chars(end, end + kNumber, l->GetInitialActivationDelay()).ptr = 0;
    }
    labelText_->SetColor(penColor_);
    const char* cur = labelText_->GetText();
    // Fitting the text is repeated just when the text differs from the one shown.
    if (!cur || std::strcmp(cur, text) != 0) {
        labelText_->SetTextAndFit(text);
        // Takes back the shift for the old text before applying the new one, so shifts do not add
        // up. A label 60 wide moves left by 20; when it becomes 50 wide, it goes back by 20 and
        // then left by 10.
        labelNode_->Offset(labelExtraWidth_, 0.0f);
        labelExtraWidth_ = labelText_->GetRect().Width() - 40.0f;
        labelNode_->Offset(-labelExtraWidth_, 0.0f);
    }
    // The position is worked out again just when the segment has moved since the last draw.
    if (!(a == labelA_) || !(b == labelB_)) {
        labelA_ = a;
        labelB_ = b;
        double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        double len = std::sqrt(dx * dx + dy * dy);
        VPointF off;
        // A zero-length segment has no perpendicular: the label goes beside
        // it to the right, as for a segment going straight down.
        if (len > 0.0) {
            // An offset of 0.6 units at right angles to the segment. With units of 20, a segment
            // going right gives (0, -12), above the line, and one going down gives (12, 0), to its
            // right.
            off = VPointF(float(0.6 * UX() * dy / len), float(-0.6 * UY() * dx / len));
        } else {
            off = VPointF(0.6f * UX(), 0.0f);
        }
        if (off.x <= 0) off.x -= labelExtraWidth_;
        VPointF mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        // Taking off one unit and half a unit puts the middle of a label box of two units by one
        // at the wanted point.
        labelNode_->SetPosition(mid + off - VPointF(UX(), 0.5f * UY()));
    }
    if (QzIsProfilingEnable()) {
        // With profiling on, the background is painted behind the text first. The text is measured
        // at zoom 1 around the label's centre, then mapped to pixels and made one pixel smaller at
        // top and bottom.
        SIZE e = labelText_->GetTextExtents(1.0f, dc);
        VRectF br = labelNode_->GetBoundingRect();
        float cx = (br.left + br.right) / 2, cy = (br.top + br.bottom) / 2;
        VRectF r(cx - e.cx / 2.0f, cy - e.cy / 2.0f, cx + e.cx / 2.0f, cy + e.cy / 2.0f);
        VRectF m((r.left - origin.x) * zoom, (r.top - origin.y) * zoom + 1, (r.right - origin.x) * zoom,
                 (r.bottom - origin.y) * zoom - 1);
        RECT rr = m.ToRect();
        dc->FillSolidRect(&rr, GetUIColor(2));
    }
    labelNode_->Draw(dc, origin, zoom);
}

void VLink::DrawBreakpointMarker(const VPointF& a, const VPointF& b, CDC* dc, const VPointF& origin, float zoom) {
    if (!markerNode_) return;
    // The marker is placed anew at each draw, so it needs no update when the ends move.
    markerNode_->SetPosition((a + b) * 0.5f);
    markerNode_->Draw(dc, origin, zoom);
}

int VLink::SetBreakpoint() {
    // Answers 1 just when a breakpoint was added; parameter links and links that have one give 0.
    // Flag and marker are made together, since drawing asks for both.
    if (IsParameterLink()) return 0;
    if (HasBreakpoint() && markerNode_) return 0;
    linkFlags_ |= VLF_BREAKPOINT;
    markerNode_ = new VNode();
    auto* shape = new VBitmapShape(17);
    markerNode_->SetObject(shape);
    shape->SetIcon(58);
    float s = float(GetSchematicSmallIconSize());
    shape->SetRect(VRectF(0, 0, s, s));
    shape->SetBackColor(GetUIColor(1));
    markerId_ = markerNode_->GetID();
    return 1;
}

void VLink::RemoveBreakpoint() {
    if (IsParameterLink() || !HasBreakpoint()) return;
    linkFlags_ &= ~VLF_BREAKPOINT;
    // As with the delay label, the id tells whether the marker node still exists before it is
    // released.
    if (markerId_)
        if (VNode* n = GetSchematicNode(markerId_)) n->Release();
    markerNode_ = nullptr;
    markerId_ = 0;
}

// ---------------------------------------------------------------- setters

int VLink::SetSourcePin(VNode* pin, VNode* owner) {
    // The pin's kind picks the setter, and that setter fixes the link type. For this reason the
    // source comes before the destination, whose setters refuse a link of the other type.
    if (!pin) return 0;
    QzObject* o = pin->GetObject() ? pin->GetObject()->GetQzObject() : nullptr;
    if (IsVNodeKindOf(pin, VT_STARTER)) return SetIOSource(o, owner, VLE_START);
    if (IsVNodeKindOf(pin, VT_BEHAVIORINPUT)) return SetIOSource(o, owner, VLE_INPUT);
    if (IsVNodeKindOf(pin, VT_BEHAVIOROUTPUT)) return SetIOSource(o, owner, VLE_OUTPUT);
    if (IsVNodeKindOf(pin, VT_PARAMIN)) return SetInputParameterSource(o, owner);
    if (IsVNodeKindOf(pin, VT_PARAMOUT)) return SetOutputParameterSource(o, owner);
    if (IsVNodeKindOf(pin, VT_PARAMLOCAL)) {
        // A shortcut shares the node kind of a local parameter. It is set through its box, because
        // its index is that of the box and not of the parameter.
        if (static_cast<VParam*>(pin->GetObject())->IsShortcut()) return SetShortcutSource(pin, owner);
        return SetLocalSource(o, owner);
    }
    return 0;
}

int VLink::SetDestinationPin(VNode* pin, VNode* owner) {
    // The link's type is already fixed here by the source: a parameter pin offered to an
    // activation link, or the reverse, is refused by the setter called.
    if (!pin) return AppError::ElementUnbound;
    QzObject* o = pin->GetObject() ? pin->GetObject()->GetQzObject() : nullptr;
    if (IsVNodeKindOf(pin, VT_STARTER)) return SetIODestination(o, owner, VLE_START);
    if (IsVNodeKindOf(pin, VT_BEHAVIORINPUT)) return SetIODestination(o, owner, VLE_INPUT);
    if (IsVNodeKindOf(pin, VT_BEHAVIOROUTPUT)) return SetIODestination(o, owner, VLE_OUTPUT);
    if (IsVNodeKindOf(pin, VT_PARAMIN)) return SetInputParameterDestination(o, owner, 0);
    if (IsVNodeKindOf(pin, VT_PARAMOUT)) return SetOutputParameterDestination(o, owner, 0);
    if (IsVNodeKindOf(pin, VT_PARAMLOCAL)) {
        if (static_cast<VParam*>(pin->GetObject())->IsShortcut()) return SetShortcutDestination(pin, owner);
        return SetLocalDestination(o, owner);
    }
    return AppError::ElementUnbound;
}

int VLink::SetIOSource(QzObject* io, VNode* owner, int kind) {
    // The type is set before the checks, so a refused call has still turned the link into an
    // activation link.
    SetLinkType(VLINK_IO);
    if (!io || io->GetClassID() != QZCID_BEHAVIORIO) return AppError::WrongLinkEnd;
    int index = 0;
    // The owner has the last word on the kind: on a starter the end is the start whatever the
    // caller passed, with index 0.
    if (IsVNodeKindOf(owner, VT_STARTER)) {
        kind = VLE_START;
    } else if (VBehavior* b = VBehaviorOf(owner)) {
        auto* bio = static_cast<QzBehaviorIO*>(io);
        index = kind == VLE_INPUT ? b->GetInputIndex(bio) : (kind == VLE_OUTPUT ? b->GetOutputIndex(bio) : 0);
    } else {
        return AppError::BadArgument;
    }
    // The same pin at both ends is not taken over: the old source stays and the call still returns
    // 0.
    if (io->GetID() == dstQzId_ && dstQzId_) return 0;
    srcKind_ = kind;
    srcQzId_ = io->GetID();
    srcNode_ = owner;
    srcIndex_ = index;
    return 0;
}

int VLink::SetParameterSource(QzObject* p, VNode* owner, QZ_CLASSID cid) {
    SetLinkType(VLINK_PARAMETER);
    if (!IsClass(p, cid)) return AppError::WrongLinkEnd;
    VParamAble* pa = ParamAbleOf(owner);
    if (!pa) return AppError::BadArgument;
    // As in SetIOSource, a parameter that is already the destination leaves the source unchanged
    // and returns 0.
    if (p->GetID() == dstQzId_) return 0;
    srcKind_ = ParameterEnd(pa, p, cid, &srcIndex_);
    srcQzId_ = p->GetID();
    srcNode_ = owner;
    return 0;
}

int VLink::SetInputParameterSource(QzObject* p, VNode* owner) {
    return SetParameterSource(p, owner, QZCID_PARAMETERIN);
}

int VLink::SetOutputParameterSource(QzObject* p, VNode* owner) {
    return SetParameterSource(p, owner, QZCID_PARAMETEROUT);
}

int VLink::SetLocalSource(QzObject* p, VNode* owner) { return SetParameterSource(p, owner, QZCID_PARAMETERLOCAL); }

int VLink::SetShortcutSource(VNode* box, VNode* owner) {
    SetLinkType(VLINK_PARAMETER);
    QzObject* p = box && box->GetObject() ? box->GetObject()->GetQzObject() : nullptr;
    // A shortcut stands for a parameter that can be read from, hence the output class. Unlike the
    // other source setters, this one reports an error when the parameter is already the
    // destination.
    if (!IsClass(p, QZCID_PARAMETEROUT)) return AppError::BadArgument;
    VParamAble* pa = ParamAbleOf(owner);
    if (!pa) return AppError::BadArgument;
    if (p->GetID() == dstQzId_) return AppError::BadArgument;
    srcKind_ = VLE_SHORTCUT;
    srcQzId_ = p->GetID();
    srcNode_ = owner;
    srcIndex_ = pa->GetShortcutIndex(box);
    return 0;
}

int VLink::SetIODestination(QzObject* io, VNode* owner, int kind) {
    if (IsParameterLink()) return AppError::BadArgument;
    if (!io || io->GetClassID() != QZCID_BEHAVIORIO) return AppError::BadArgument;
    int index = 0;
    if (IsVNodeKindOf(owner, VT_STARTER)) {
        // A starter can be at one end at most.
        if (srcKind_ == VLE_START) return AppError::BadArgument;
        kind = VLE_START;
    } else if (VBehavior* b = VBehaviorOf(owner)) {
        auto* bio = static_cast<QzBehaviorIO*>(io);
        index = kind == VLE_INPUT ? b->GetInputIndex(bio) : (kind == VLE_OUTPUT ? b->GetOutputIndex(bio) : 0);
    } else {
        return AppError::BadArgument;
    }
    dstKind_ = kind;
    dstQzId_ = io->GetID();
    dstNode_ = owner;
    dstIndex_ = index;
    // The destination is stored first because CheckOrientation and CreateQzLink read it from the
    // link. CheckOrientation may swap the ends, so afterwards the pin given here can be the
    // source. On failure the ends stay set, and the caller has to drop the link.
    if (!dstNode_ || !CheckOrientation() || !CreateQzLink()) return AppError::ElementUnbound;
    return 0;
}

namespace {
// The common last step of the parameter destinations. The direction is settled first, as fitting
// and binding depend on which end is the source. A twin is shown in its own colour and makes no
// engine binding.
int FinishParameterDestination(VLink* link, int twin) {
    if (!link->CheckOrientation()) return AppError::BadArgument;
    link->FitToChildren();
    if (twin) {
        link->SetTwin(true);
        link->SetColor(kLinkTwinColor);
        return 0;
    }
    return link->BindParameters();
}
}  // namespace

int VLink::SetParameterDestination(QzObject* p, VNode* owner, QZ_CLASSID cid, int twin) {
    if (!IsParameterLink()) return AppError::BadArgument;
    if (!IsClass(p, cid)) return AppError::BadArgument;
    VParamAble* pa = ParamAbleOf(owner);
    if (!pa) return AppError::BadArgument;
    // Just a twin may have the same parameter at both ends, as it joins two pins showing one
    // parameter.
    if (!twin && p->GetID() == srcQzId_) return AppError::BadArgument;
    // Also writes dstIndex_; an input parameter at index -2 becomes a target end.
    dstKind_ = ParameterEnd(pa, p, cid, &dstIndex_);
    dstQzId_ = p->GetID();
    dstNode_ = owner;
    return FinishParameterDestination(this, twin);
}

int VLink::SetInputParameterDestination(QzObject* p, VNode* owner, int twin) {
    return SetParameterDestination(p, owner, QZCID_PARAMETERIN, twin);
}

int VLink::SetOutputParameterDestination(QzObject* p, VNode* owner, int twin) {
    return SetParameterDestination(p, owner, QZCID_PARAMETEROUT, twin);
}

int VLink::SetLocalDestination(QzObject* p, VNode* owner) {
    return SetParameterDestination(p, owner, QZCID_PARAMETERLOCAL, 0);
}

int VLink::SetShortcutDestination(VNode* box, VNode* owner) {
    if (!IsParameterLink()) return AppError::BadArgument;
    QzObject* p = box && box->GetObject() ? box->GetObject()->GetQzObject() : nullptr;
    // The same class test as for a shortcut source; a shortcut never makes a twin.
    if (!IsClass(p, QZCID_PARAMETEROUT)) return AppError::BadArgument;
    VParamAble* pa = ParamAbleOf(owner);
    if (!pa) return AppError::BadArgument;
    if (p->GetID() == srcQzId_) return AppError::BadArgument;
    dstKind_ = VLE_SHORTCUT;
    dstQzId_ = p->GetID();
    dstNode_ = owner;
    dstIndex_ = pa->GetShortcutIndex(box);
    return FinishParameterDestination(this, 0);
}

// Moves the end to another node or index while its kind stays. An id of 0 keeps the old one, for
// when the parameter or pin remains the same.
void VLink::SetSourceEnd(VNode* node, int index, QZ_ID id) {
    srcNode_ = node;
    srcIndex_ = index;
    if (id) srcQzId_ = id;
}

void VLink::SetDestinationEnd(VNode* node, int index, QZ_ID id) {
    dstNode_ = node;
    dstIndex_ = index;
    if (id) dstQzId_ = id;
}

// All four fields of an end go together. The kept anchors need no swap, because AnchorOf checks
// them against node, kind and index. The control points are not reversed here; CheckOrientation
// does that next.
void VLink::SwapEnds() {
    std::swap(srcNode_, dstNode_);
    std::swap(srcIndex_, dstIndex_);
    std::swap(srcKind_, dstKind_);
    std::swap(srcQzId_, dstQzId_);
}

// Clears ids, kinds, indices and the engine object but keeps both nodes, the control points and
// the link type.
int VLink::ResetEndpointData() {
    srcIndex_ = dstIndex_ = 0;
    srcKind_ = dstKind_ = 0;
    srcQzId_ = dstQzId_ = 0;
    SetQzObject(nullptr);
    return 0;
}

namespace {
// The reverse of TypeOf, from a stored pin type to an end kind. A starter is accepted as a source
// alone; for a destination, or for an unknown type, the former kind stays.
int KindOfType(int type, int kind, bool source) {
    switch (type) {
    case VT_STARTER:
        return source ? VLE_START : kind;
    case VT_PARAM:
        return VLE_SHORTCUT;
    case VT_BEHAVIORINPUT:
    case VT_PARAMIN:
        return VLE_INPUT;
    case VT_BEHAVIOROUTPUT:
    case VT_PARAMOUT:
        return VLE_OUTPUT;
    case VT_PARAMLOCAL:
        return VLE_LOCAL;
    case VT_PARAMTARGET:
        return VLE_TARGET;
    default:
        return kind;
    }
}
}  // namespace

// Stores the values as read; the node is found later in PostLoad, when the engine objects can be
// looked up.
int VLink::SetLoadedSource(QZ_ID id, int index, int typeCode) {
    srcQzId_ = id;
    srcIndex_ = index;
    srcKind_ = KindOfType(typeCode, srcKind_, true);
    return 0;
}

int VLink::SetLoadedDestination(QZ_ID id, int index, int typeCode) {
    dstQzId_ = id;
    dstIndex_ = index;
    dstKind_ = KindOfType(typeCode, dstKind_, false);
    return 0;
}

void VLink::DecreaseInputIndex() {
    // Lowers the source end's index, whatever kind of pin it names, for when a pin before it has
    // gone. Below zero it warns and goes back to 0.
    if (--srcIndex_ < 0) {
        UIMessageBox("VLink::DecreaseInputIndex Warning index<0", nullptr, MB_OK);
        srcIndex_ = 0;
    }
}

void VLink::DecreaseOutputIndex() {
    // The same for the destination end's index.
    if (--dstIndex_ < 0) {
        UIMessageBox("VLink::DecreaseOutputIndex Warning index<0", nullptr, MB_OK);
        dstIndex_ = 0;
    }
}

// ---------------------------------------------------------------- validation

int VLink::CheckOrientation() {
    // Returns 1 when the link runs in an allowed direction, if need be after turning it, and 0
    // when the pins cannot be joined. What is allowed depends on whether the boxes are side by
    // side or one holds the other. A box linked to itself counts as side by side.
    if (!srcNode_ || !dstNode_) return 0;
    int s = GetSourceType(), d = GetDestinationType();
    VNode* sp = srcNode_->GetParent();
    VNode* dp = dstNode_->GetParent();
    bool siblings = sp == dp;
    bool srcContains = dp == srcNode_;
    bool dstContains = sp == dstNode_;
    bool other = !siblings && !srcContains && !dstContains;
    // Turning keeps the drawn path the same: the ends change places and the control points reverse
    // with them.
    auto turn = [this]() {
        SwapEnds();
        ReverseControlPoints();
        return 1;
    };
    auto isIn = [](int t) { return t == VT_PARAMIN || t == VT_PARAMTARGET; };
    auto isBox = [](int t) { return t == VT_PARAM || t == VT_PARAMLOCAL; };
    if (s == VT_STARTER && d == VT_BEHAVIORINPUT) return 1;
    // An input may feed an input of a box inside it, passing the activation inwards. Drawn from
    // the inner to the outer input the link is turned, as it is when drawn from an input back to
    // an output or the starter beside it.
    if (s == VT_BEHAVIORINPUT) {
        if ((d == VT_STARTER || d == VT_BEHAVIOROUTPUT) && siblings) return turn();
        if (d == VT_BEHAVIORINPUT && (srcContains || other)) return 1;
        if (d == VT_BEHAVIORINPUT && dstContains) return turn();
        return 0;
    }
    // An output feeds an input beside it, or the output of the box around it, passing the
    // activation outwards.
    if (s == VT_BEHAVIOROUTPUT) {
        if (d == VT_BEHAVIORINPUT && siblings) return 1;
        if (d == VT_BEHAVIOROUTPUT && dstContains) return 1;
        if (d == VT_BEHAVIOROUTPUT && srcContains) return turn();
        return 0;
    }
    // Local parameters and shortcuts lie inside the source box, so they feed inputs of boxes
    // within it. Drawn towards an inner output the link is turned, and the output writes to them.
    if (isBox(s)) {
        if (isIn(d) && srcContains) return 1;
        if (d == VT_PARAMOUT && srcContains) return turn();
        return 0;
    }
    if (isIn(s)) {
        if (d == VT_PARAMOUT && siblings) return turn();
        if (isIn(d) && srcContains) return 1;
        if ((isBox(d) || isIn(d)) && dstContains) return turn();
        return 0;
    }
    // Output parameters feed inputs beside them, or the outputs, local parameters and shortcuts of
    // the box around them.
    if (s == VT_PARAMOUT) {
        if (isIn(d) && siblings) return 1;
        if (d == VT_PARAMOUT && dstContains) return 1;
        if (d == VT_PARAMOUT && srcContains) return turn();
        if (isBox(d) && dstContains) return 1;
        return 0;
    }
    return 0;
}

QzBehaviorLink* VLink::CreateQzLink() {
    QzObject* s = QzGetObject(srcQzId_);
    QzObject* d = QzGetObject(dstQzId_);
    // Both ends must be behavior pins; the casts below rely on it.
    if (!s || !d || s->GetClassID() != QZCID_BEHAVIORIO || d->GetClassID() != QZCID_BEHAVIORIO) return nullptr;
    QzBehaviorLink* l = GetQzLink();
    // An existing engine link is kept and given the new ends, so its delay settings stay. The link
    // is not yet added to a behavior here; RegisterWithOwner and Reparent do that.
    if (!l) l = CreateQzBehaviorLink(nullptr);
    if (!l) return nullptr;
    l->SetInBehaviorIO(static_cast<QzBehaviorIO*>(s));
    l->SetOutBehaviorIO(static_cast<QzBehaviorIO*>(d));
    SetQzObject(l);
    FitToChildren();
    return l;
}

// Makes the engine side of a parameter link, by the kind of its destination: an input gets its
// source, an output or local parameter is added to the source's destinations. Returns 0 on success
// and for an activation link.
int VLink::BindParameters() {
    if (!ParamAbleOf(srcNode_) || !ParamAbleOf(dstNode_)) return AppError::ElementUnbound;
    if (!IsParameterLink()) return 0;
    int st = GetSourceParameterType(), dt = GetDestinationParameterType();
    QzParameterManager* pm = QzGetParameterManager();
    // A type of 0 also stands for a parameter that was not found, so past this test both objects
    // exist.
    if (!st || !dt || !pm) return AppError::ElementUnbound;
    // It is enough that either type derives from the other.
    if (!pm->IsDerivedFrom(st, dt) && !pm->IsDerivedFrom(dt, st)) return AppError::ElementUnbound;
    QzObject* src = QzGetObject(srcQzId_);
    QzObject* dst = QzGetObject(dstQzId_);
    int dtype = GetDestinationType();
    if (dtype == VT_PARAMIN || dtype == VT_PARAMTARGET) {
        auto* d = static_cast<QzParameterIn*>(dst);
        VParamAble* owner = ParamAbleOf(dstNode_);
        // An input takes one source. If its pin is shown on the box, an existing source or a twin
        // pin makes it count as connected.
        if (VNode* pin = owner->GetInputPinOf(d)) {
            if (d->GetDirectSource() || d->GetSharedSource()) return AppError::DestinationConnected;
            if (IsVNodeKindOf(pin, VT_PARAMPIN) && static_cast<VParamPin*>(pin->GetObject())->HasTwin())
                return AppError::DestinationConnected;
        }
        // A source that is itself an input or a target has no value of its own to give: the
        // destination then shares that input's source.
        int r;
        if (srcKind_ == VLE_INPUT || srcKind_ == VLE_TARGET)
            r = d->ShareSourceWith(static_cast<QzParameterIn*>(src));
        else
            r = d->SetDirectSource(static_cast<QzParameterOut*>(src));
        return r ? AppError::BadArgument : 0;
    }
    if (srcKind_ != VLE_LOCAL && srcKind_ != VLE_SHORTCUT && srcKind_ != VLE_OUTPUT) return AppError::BadArgument;
    auto* s = static_cast<QzParameterOut*>(src);
    // Adding the same destination twice is refused.
    for (int i = 0; i < s->GetDestinationCount(); ++i)
        if (s->GetDestination(i) == dst) return AppError::DestinationConnected;
    return s->AddDestination(static_cast<QzParameterOut*>(dst)) ? AppError::BadArgument : 0;
}

// An activation link needs both engine ends and nothing more; a parameter link also needs types
// related in either direction, as in BindParameters.
bool VLink::IsValid() {
    QzObject* s = QzGetObject(srcQzId_);
    QzObject* d = QzGetObject(dstQzId_);
    if (!s || !d) return false;
    if (!IsParameterLink()) return true;
    QzParameterManager* pm = QzGetParameterManager();
    int st = ParameterTypeOf(s), dt = ParameterTypeOf(d);
    return pm && (pm->IsDerivedFrom(st, dt) || pm->IsDerivedFrom(dt, st));
}

// ---------------------------------------------------------------- loading

void VLink::Fail(const char* text, int withEnds) {
    // Marks the link as failed and reports it, leaving it in place. Later steps of PostLoad test
    // postLoadFailed_ and are skipped.
    SetColor(kLinkInvalidColor);
    postLoadFailed_ = 1;
    if (text) PrintStatus(text, 1);
    ReportLoadError(withEnds);
}

namespace {

const char* const kLoadedEndKinds[] = {"an output parameter", "an input parameter", "a local parameter", "a shortcut",
                                       "a target parameter"};

// The engine parameter a parameter link's end names on its node.
QzObject* LoadedEndParameter(VNode* n, int kind, int index) {
    // The index alone finds the parameter, so a parameter link depends on the order of the owner's
    // parameters being as it was when saved. A target goes through the input lookup with its own
    // index.
    VObject* e = n->GetObject();
    if (!IsVObjectKindOf(e, VT_PARAMABLE)) return nullptr;
    auto* pa = static_cast<VParamAble*>(e);
    switch (kind) {
    case VLE_TARGET:
    case VLE_INPUT:
        return static_cast<QzObject*>(pa->GetInputParameter(index));
    case VLE_SHORTCUT:
        return pa->GetShortcutSource(index);
    case VLE_LOCAL:
        return static_cast<QzObject*>(pa->GetLocalParameter(index));
    default:
        return static_cast<QzObject*>(pa->GetOutputParameter(index));
    }
}

}  // namespace

void VLink::BindBehaviorLinkEnds(QzObject* l) {
    auto* link = l && l->GetClassID() == QZCID_BEHAVIORLINK ? static_cast<QzBehaviorLink*>(l) : nullptr;
    if (!link) {
        Fail("\nloaded link without attached qz object", 0);
        return;
    }
    if (link->GetName() && *link->GetName()) link->SetName(nullptr);
    if (!link->GetInBehaviorIO() || !link->GetOutBehaviorIO()) {
        Fail("\nloaded qzbehaviorlink without input/output", 0);
        return;
    }
    // Until now the ids named the objects the end nodes were found from; from here on they name
    // the pins, as they do on a link made by hand.
    srcQzId_ = link->GetInBehaviorIO()->GetID();
    dstQzId_ = link->GetOutBehaviorIO()->GetID();
    VNode* p = dstNode_ ? dstNode_->GetParent() : nullptr;
    // A start link comes from the starter's own node, not from the script holding it. Without a
    // starter the script takes its place and the link is marked as failed.
    if (srcKind_ == VLE_START && IsVNodeKindOf(p, VT_SCRIPT)) {
        VStarter* st = static_cast<VScript*>(p->GetObject())->GetStarter();
        if (st && st->GetNode()) {
            srcNode_ = st->GetNode();
        } else {
            srcNode_ = p;
            Fail("`\ninput/ouput link invalid while loading (starter not present)", 0);
        }
    }
}

void VLink::BindParameterLinkEnds(QzParameterManager* manager) {
    if (!srcNode_ || !dstNode_) {
        srcQzId_ = dstQzId_ = 0;
        Fail("\nError - Vlink:Postload, assumption : try to reconstruct a graph with parameter link to shortcut", 0);
        return;
    }
    // Both ends are tried even if the first fails, so each missing parameter is reported.
    QzObject* sp = LoadedEndParameter(srcNode_, srcKind_, srcIndex_);
    if (sp) {
        srcQzId_ = sp->GetID();
    } else {
        srcQzId_ = 0;
        Fail(("\nParameter link without source [" + std::string(kLoadedEndKinds[srcKind_ % 5]) + "]").c_str(), 0);
    }
    QzObject* dp = LoadedEndParameter(dstNode_, dstKind_, dstIndex_);
    if (dp) {
        dstQzId_ = dp->GetID();
    } else {
        dstQzId_ = 0;
        Fail(("\nParameter link without destination [" + std::string(kLoadedEndKinds[dstKind_ % 5]) + "]").c_str(), 0);
    }
    // Types are compared just when both parameters were found.
    if (!postLoadFailed_ && manager) {
        int st = ParameterTypeOf(sp), dt = ParameterTypeOf(dp);
        if (!manager->IsDerivedFrom(st, dt) && !manager->IsDerivedFrom(dt, st))
            Fail("\nParameter link incompatible found", 1);
    }
}

void VLink::PairTwinPins() {
    // Joins the two pins that show one parameter on two boxes. For an input the source box's pin
    // gets the twin source and the destination box's pin the twin; for an output the boxes change
    // roles. Nothing is joined unless both pins are found.
    VBehavior* so2 = VBehaviorOf(srcNode_);
    VBehavior* do2 = VBehaviorOf(dstNode_);
    if (!IsParameterLink() || !so2 || !do2) return;
    QzObject* p = QzGetObject(srcQzId_);
    VNode *a = nullptr, *b = nullptr;
    if (srcKind_ != VLE_OUTPUT) {
        a = so2->GetInputParameterPinOf(static_cast<QzParameterIn*>(p));
        b = do2->GetInputParameterPinOf(static_cast<QzParameterIn*>(p));
    } else {
        a = do2->GetOutputParameterPinOf(static_cast<QzParameterOut*>(p));
        b = so2->GetOutputParameterPinOf(static_cast<QzParameterOut*>(p));
    }
    if (IsVNodeKindOf(a, VT_PARAMPIN) && IsVNodeKindOf(b, VT_PARAMPIN)) {
        static_cast<VParamPin*>(a->GetObject())->SetTwinSource(b);
        static_cast<VParamPin*>(b->GetObject())->SetTwin(a);
    }
}

int VLink::PostLoad(QzParameterManager* manager) {
    // The order of the steps counts: nodes come from the loaded ids, then the ids are replaced by
    // those of the pins, then both are compared, and twins and the rectangle come last, for a link
    // that passed.
    postLoadFailed_ = 0;
    QzObject* l = QzGetObject(qzId_);
    QzObject* so = QzGetObject(srcQzId_);
    if (!so) {
        SetColor(kLinkInvalidColor);
        UIMessageBox("VLink::PostLoad() fail to find behavior source", nullptr, MB_OK);
        return AppError::ElementUnbound;
    }
    srcNode_ = GetNodeFromQzObject(so);
    QzObject* dobj = QzGetObject(dstQzId_);
    if (!dobj) {
        SetColor(kLinkInvalidColor);
        UIMessageBox("VLink::PostLoad() fail to find behavior destination", nullptr, MB_OK);
        return AppError::ElementUnbound;
    }
    dstNode_ = GetNodeFromQzObject(dobj);
    if (!IsParameterLink())
        BindBehaviorLinkEnds(l);
    else
        BindParameterLinkEnds(manager);
    if (!srcNode_ || !dstNode_) Fail("\nIncorrect loaded link : no valid source/destination", 1);
    if (!postLoadFailed_) {
        // The pins found by kind and index must be the ones the engine ids name; otherwise the
        // drawing would show another link than the one that runs.
        VNode* a = GetSourcePin();
        VNode* b = GetDestinationPin();
        QZ_ID ai = a && a->GetObject() ? a->GetObject()->GetQzID() : 0;
        QZ_ID bi = b && b->GetObject() ? b->GetObject()->GetQzID() : 0;
        if (srcQzId_ != ai || dstQzId_ != bi)
            Fail("\nIncorrect loaded link : graphic link and qz link are not the same", 1);
    }
    if (!postLoadFailed_) {
        // A twin is known by its flag or by having one parameter at both ends.
        if (srcQzId_ == dstQzId_ || IsTwin()) {
            SetTwin(true);
            SetColor(kLinkTwinColor);
            PairTwinPins();
        }
        FitToChildren();
        // The box of a local parameter that feeds a disabled input is hidden along with it.
        if (IsParameterLink() && srcKind_ == VLE_LOCAL && dstKind_ == VLE_INPUT) {
            QzObject* d = QzGetObject(dstQzId_);
            if (d && d->GetClassID() == QZCID_PARAMETERIN && !static_cast<QzParameterIn*>(d)->IsEnabled())
                if (VNode* sp = GetSourcePin()) sp->SetVisible(false, false, nullptr);
        }
    }
    return postLoadFailed_ ? AppError::ElementUnbound : 0;
}

void VLink::ReportLoadError(int withEnds) {
    std::string t = "Error while loading link\n";
    t += IsParameterLink() ? "  Parameter link invalid\n" : "  IO link invalid\n";
    // Names the element and then the behaviors around it, climbing the parents up to the first
    // that is no behavior container.
    auto describe = [&t](VNode* n) {
        VObject* e = n->GetObject();
        const char* name = e && e->GetName() ? e->GetName() : "";
        if (IsVObjectKindOf(e, VT_BEHAVIOR))
            t += std::string("behavior <") + name + ">";
        else if (IsVObjectKindOf(e, VT_SCRIPT))
            t += std::string("script <") + name + ">";
        else if (IsVObjectKindOf(e, VT_PARAMOP))
            t += std::string("operation <") + name + ">";
        if (n->GetParent()) t += " found\n  ";
        for (VNode* p = n->GetParent(); IsVNodeKindOf(p, VT_BEHAVIORCONTAINER); p = p->GetParent()) {
            const char* pn = p->GetObject()->GetName() ? p->GetObject()->GetName() : "";
            t += std::string(IsVNodeKindOf(p, VT_SCRIPT) ? " in --- script <" : " in --- behavior <") + pn + ">";
        }
    };
    // Parents are described just when both nodes are known, since describe reads the node without
    // a test.
    if (srcNode_ && dstNode_) {
        t += "  Link first parent is ";
        describe(srcNode_);
        t += "\n  Link second parent is ";
        describe(dstNode_);
    }
    if (withEnds) {
        auto pinText = [](int type, int index) {
            char b[96];
            switch (type) {
            case VT_PARAMTARGET:
                return std::string("the target parameter ");
            case VT_PARAM:
                return std::string("a shortcut ");
            case VT_STARTER:
                return std::string("the script starter ");
            case VT_BEHAVIORINPUT:
                std::snprintf(b, sizeof(b), "the %d%s input ", index, Ordinal(index));
                return std::string(b);
            case VT_BEHAVIOROUTPUT:
                std::snprintf(b, sizeof(b), "the %d%s output ", index, Ordinal(index));
                return std::string(b);
            case VT_PARAMIN:
                std::snprintf(b, sizeof(b), "the %d%s input parameter ", index, Ordinal(index));
                return std::string(b);
            case VT_PARAMOUT:
                std::snprintf(b, sizeof(b), "the %d%s output parameter ", index, Ordinal(index));
                return std::string(b);
            case VT_PARAMLOCAL:
                return std::string("a local parameter ");
            default:
                return std::string();
            }
        };
        // Gives an empty text for a missing node, as the ends are also reported when no node was
        // found.
        auto of = [](VNode* n) {
            if (!n || !n->GetObject()) return std::string();
            const char* nm = n->GetObject()->GetName();
            return std::string("of behavior <") + (nm ? nm : "") + ">";
        };
        t += "\n  Source is " + pinText(GetSourceType(), srcIndex_) + of(srcNode_);
        t += "\n  Destination is " + pinText(GetDestinationType(), dstIndex_) + of(dstNode_);
    }
    PrintStatus(t.c_str(), 1);
}

void VLink::RegisterWithOwner() {
    // Does nothing when there is no engine link or the ends share no graph.
    QzBehaviorLink* l = GetQzLink();
    if (!l) return;
    if (VBehaviorContainer* c = ContainerOf(GetOwnerNode()))
        if (QzBehavior* b = c->GetQzBehavior()) b->AddSubBehaviorLink(l);
}

// Like RegisterWithOwner, but reports failure, for use after the ends have moved to another graph.
int VLink::Reparent() {
    QzBehaviorLink* l = GetQzLink();
    if (!l) return AppError::ElementUnbound;
    VBehaviorContainer* c = ContainerOf(GetOwnerNode());
    QzBehavior* b = c ? c->GetQzBehavior() : nullptr;
    if (!b) return AppError::ElementUnbound;
    // The behavior adds a link it does not hold yet, found by its index.
    return b->AddSubBehaviorLink(l) ? AppError::ElementUnbound : 0;
}

void VLink::ClearPendingLink() {
    // The box where a link was begun holds it as pending. For a starter that is the script around
    // it, so the parent is cleared instead.
    if (!srcNode_) return;
    if (IsVNodeKindOf(srcNode_, VT_STARTER)) {
        if (VParamAble* pa = ParamAbleOf(srcNode_->GetParent())) pa->SetPendingLink(nullptr);
    } else if (VParamAble* pa = ParamAbleOf(srcNode_)) {
        pa->SetPendingLink(nullptr);
    }
}

// ---------------------------------------------------------------- editing

int VLink::OnDoubleClick() {
    QzBehaviorLink* l = GetQzLink();
    if (IsParameterLink() || !l) return 0;
    // Time stays paused while the editor is open, until the method returns.
    TimePauseGuard pause;
    CString text;
    text.Format("%d", l->GetInitialActivationDelay());
    if (!theDelayEditor || theDelayEditor(text) != IDOK) return 0;
    // Text that is no number gives 0, and a negative delay becomes 0.
    int v = std::atoi(static_cast<const char*>(text));
    if (v < 0) v = 0;
    // Both delays are set, so the new value also replaces the countdown in progress.
    l->SetInitialActivationDelay(v);
    l->SetActivationDelay(v);
    return AppError::RedrawWindow;
}

int VLink::RemoveExportedParameter(VGraphEdits* manager) {
    // The parameter is taken off the box that shows it as an exported one: the destination box for
    // an output, the source box for an input, matching the roles in PairTwinPins. A link that is
    // no twin gives 0 and removes nothing.
    if (!IsTwin()) return 0;
    QzObject* p = QzGetObject(srcQzId_);
    if (srcKind_ == VLE_OUTPUT) {
        if (VBehavior* b = VBehaviorOf(dstNode_))
            return b->RemoveOutputParameter(static_cast<QzParameterOut*>(p), manager, 0);
    } else if (VBehavior* b = VBehaviorOf(srcNode_)) {
        return b->RemoveInputParameter(static_cast<QzParameterIn*>(p), manager, 0);
    }
    return 0;
}
