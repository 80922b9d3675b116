/*
 * Places an element in a graph: a node holds a position, flags and a list of child nodes, and
 * hands the drawing to its element. Two hierarchies meet here. Moving a node carries the children
 * in its own list along, while absolute positions are added up through the nodes of the element's
 * parents. Any change to the child list or its order must set keptStale_, or Children() goes on
 * returning the old order. Deleting a tree works through a manager, which holds the graph's lists.
 */
#include "schematic/model/VNode.h"

#include "host/Errors.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VGraphEdits.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

// IsVNodeKindOf and GetSchematicNode check this class id before they cast an object to a node.
VNode::VNode() : CUIKObject(1) { SetClassID(UIK_GRAPHNODE_CLASS); }

int VNode::Release() { return CUIKObject::Release(); }

int VNode::DrawAt(CDC* dc, const VPointF* origin, const VPointF& offset, float zoom) {
    if (!dc || !origin) return AppError::BadArgument;
    if (!element_) return AppError::NoElement;
    return element_->Draw(dc, *origin, offset + position_, zoom);
}

int VNode::Draw(CDC* dc, const VPointF& origin, float zoom) {
    if (!element_) return AppError::NoElement;
    return element_->Draw(dc, origin, position_, zoom);
}

// Returns the point unchanged without a snapping grid or an element. Filled rectangles go to cell
// centres and the rest to grid nodes. With pinKeepsX, behavior inputs and outputs snap in y only.
VPointF VNode::Snapped(const VPointF& p, bool pinKeepsX) const {
    if (!grid_ || !grid_->IsSnapping() || !element_) return p;
    int type = element_->GetType();
    if (type == VT_FILLEDRECT) return grid_->SnapToCellCenter(p, 0.2f);
    VPointF s = grid_->SnapToNode(p);
    if (pinKeepsX && (type == VT_BEHAVIORINPUT || type == VT_BEHAVIOROUTPUT)) s.x = p.x;
    return s;
}

VPointF VNode::SetPosition(const VPointF& p) {
    VPointF old = position_;
    position_ = Snapped(p, true);
    ++theGeometryChanges;
    // The children move by the shift left after snapping, not by the one asked for. If a move from
    // 0 to 14 snaps to 10, they are offset by 10.
    OffsetChildren(position_ - old);
    return position_;
}

// Unlike SetPosition, this snaps behavior pins in x as well. Each child goes through the same
// snapping, so one with a grid may move by a little more or less than d.
void VNode::Offset(const VPointF& d) {
    VPointF old = position_;
    position_ = Snapped(position_ + d, false);
    ++theGeometryChanges;
    OffsetChildren(position_ - old);
}

void VNode::SetAbsolutePosition(const VPointF& p) {
    VPointF q = p;
    // Positions are relative to the owner's node: with the owner at 100, an absolute 130 is stored
    // as 30.
    if (VNode* owner = GetParentObjectNode()) q = q - owner->GetAbsolutePosition();
    SetPosition(q);
}

VPointF VNode::GetAbsolutePosition() const {
    VPointF p = position_;
    if (VNode* owner = GetParentObjectNode()) p += owner->GetAbsolutePosition();
    return p;
}

// The rectangle is relative to the owner, as position_ is; the owner's own position is not added.
VRectF VNode::GetBoundingRect() const {
    if (!element_) return VRectF();
    VRectF r = element_->GetRect();
    r.Offset(position_);
    return r;
}

VPointF VNode::GetCenter() const {
    VRectF r = GetBoundingRect();
    VPointF c(static_cast<float>((double(r.left) + r.right) * 0.5),
              static_cast<float>((double(r.top) + r.bottom) * 0.5));
    // The centre of a parameter pin is moved to a cell centre while the grid snaps; other nodes
    // give the plain middle.
    if (element_ && IsVObjectKindOf(element_, VT_PARAMPIN) && grid_ && grid_->IsSnapping())
        c = grid_->SnapToCellCenter(c, 1.0f);
    return c;
}

int VNode::AddChild(VNode* child) {
    if (!child) return AppError::BadArgument;
    // A node is among its parent's children exactly while it names that
    // parent: no walk of a script's thousand children per added block.
    if (child->parent_ == this) return AppError::AlreadyAChild;
    // The old parent lets go first, which keeps a node in one child list at a time. RemoveChild
    // also clears parent_, so the new parent is set after it.
    if (child->parent_) child->parent_->RemoveChild(child);
    children_.AddTail(child);
    keptStale_ = true;
    child->parent_ = this;
    return 0;
}

int VNode::RemoveChild(VNode* child) {
    if (!child) return AppError::BadArgument;
    // A child is listed once; the one going is often among the last added.
    if (!children_.RemoveOnce(child)) return AppError::NotAChild;
    keptStale_ = true;
    child->parent_ = nullptr;
    return 0;
}

int VNode::RemoveAllChildren() {
    // The children forget their parent before the list is emptied, as afterwards they could no
    // longer be reached from here.
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next())
        static_cast<VNode*>(children_.GetCurrent())->parent_ = nullptr;
    children_.RemoveAll();
    keptStale_ = true;
    return 0;
}

int VNode::Detach() {
    if (parent_) parent_->RemoveChild(this);
    parent_ = nullptr;
    return 0;
}

VNode* VNode::GetChild(int index) { return static_cast<VNode*>(children_.GetAt(index)); }

// Copies the list into a vector only if it changed since the last call. The rebuild moves the
// cursor of children_ and refills the same vector, so a reference kept from before then shows the
// new contents.
const std::vector<VNode*>& VNode::Children() {
    if (keptStale_) {
        kept_.clear();
        for (children_.Rewind(); !children_.IsAtEnd(); children_.Next())
            kept_.push_back(static_cast<VNode*>(children_.GetCurrent()));
        keptStale_ = false;
    }
    return kept_;
}

void VNode::GetChildrenOfType(CUIKList* list, int code) {
    if (!list) return;
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) {
        auto* c = static_cast<VNode*>(children_.GetCurrent());
        if (IsVNodeKindOf(c, code)) list->AddTail(c);
    }
}

// The counter is added to, not reset, and covers all depths, while the list receives direct
// children only. Two matching children with one matching child each add 4 to the counter and 2
// nodes to the list.
int VNode::CountDescendantsOfType(int code, int* counter, CUIKList* list) {
    if (!counter) return AppError::BadArgument;
    CUIKList copy;
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) copy.AddTail(children_.GetCurrent());
    for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
        auto* c = static_cast<VNode*>(copy.GetCurrent());
        if (IsVNodeKindOf(c, code)) {
            ++*counter;
            if (list) list->AddTail(c);
        }
        c->CountDescendantsOfType(code, counter, nullptr);
    }
    return 0;
}

// Returns the old flag as its bit in the mask, so test it for nonzero and not for 1. SetPickable
// and SetKeepsPlace do the same.
int VNode::SetVisibilityFixed(bool on) {
    int was = static_cast<int>(flags_ & VNF_VISIBILITY_FIXED);
    flags_ = on ? (flags_ | VNF_VISIBILITY_FIXED) : (flags_ & ~VNF_VISIBILITY_FIXED);
    return was;
}

int VNode::SetPickable(bool on) {
    int was = static_cast<int>(flags_ & VNF_PICKABLE);
    flags_ = on ? (flags_ | VNF_PICKABLE) : (flags_ & ~VNF_PICKABLE);
    return was;
}

int VNode::SetKeepsPlace(bool on) {
    int was = static_cast<int>(flags_ & VNF_KEEPS_PLACE);
    flags_ = on ? (flags_ | VNF_KEEPS_PLACE) : (flags_ & ~VNF_KEEPS_PLACE);
    return was;
}

// The walk starts at this node, so a node counts as its own descendant.
bool VNode::IsDescendantOf(const VNode* node) const {
    if (!node) return false;
    for (const VNode* n = this; n; n = n->parent_)
        if (n == node) return true;
    return false;
}

bool VNode::IsRelatedTo(const VNode* node) const {
    if (!node) return false;
    if (IsDescendantOf(node) || node->IsDescendantOf(this)) return true;
    // Between elements only a direct parent counts, while the node tree above is followed to any
    // depth.
    if (element_ && node->element_)
        return element_->GetParent() == node->element_ || node->element_->GetParent() == element_;
    return false;
}

// With code 0 this climbs to the root; otherwise it stops below the first parent not of that kind.
// The second test ends the climb if the chain leads back to this node.
VNode* VNode::GetTopParent(int code) {
    VNode* n = this;
    while (n->parent_ && n->parent_ != this) {
        if (code && !IsVNodeKindOf(n->parent_, code)) break;
        n = n->parent_;
    }
    return n;
}

// This is the node of the element's parent, which need not be parent_.
VNode* VNode::GetParentObjectNode() const {
    if (!element_) return nullptr;
    VObject* parent = element_->GetParent();
    return parent ? parent->GetNode() : nullptr;
}

// The last child is the front one. A composite first raises its active part, even if the composite
// has no parent itself. Returns 1 if the node is now in front and 0 if it could not be raised.
int VNode::BringToFront() {
    if (IsVNodeKindOf(this, VT_COMPOSITE)) {
        auto* composite = static_cast<VComposite*>(element_);
        VNode* active = composite->GetActiveChild();
        if (active && active->IsPickable() && !active->KeepsPlace()) composite->BringChildToFront(active);
    }
    if (!parent_) return 0;
    if (parent_->children_.GetTail() == this) return 1;
    if (!parent_->children_.Remove(this)) return 0;
    parent_->children_.AddTail(this);
    parent_->keptStale_ = true;
    return 1;
}

// Deletes children before their parent. keepSelf spares only the node the call began with. Without
// a manager nothing leaves the lists, and only the engine objects are unhooked if clearIds asks
// for it.
int VNode::DeleteTree(VGraphEdits* manager, bool keepSelf, bool clearIds) {
    CUIKList doomed;
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) {
        auto* c = static_cast<VNode*>(children_.GetCurrent());
        // A filled rectangle that belongs to a link is left to that link, whose deletion takes its
        // control points along.
        if (IsVNodeKindOf(c, VT_FILLEDRECT) && static_cast<VFilledRect*>(c->GetObject())->GetLink()) continue;
        doomed.AddTail(c);
    }
    // The links of every box go before any node does: a link names the
    // nodes at its ends (a script's starter among them, which holds no list
    // of links), and deleting it asks them.
    for (doomed.Rewind(); !doomed.IsAtEnd(); doomed.Next()) {
        auto* c = static_cast<VNode*>(doomed.GetCurrent());
        if (clearIds && c->GetObject()) c->GetObject()->SetQzObject(nullptr);
        if (IsVNodeKindOf(c, VT_PARAMABLE) && manager) manager->DeleteLinksOf(c, clearIds);
    }
    for (doomed.Rewind(); !doomed.IsAtEnd(); doomed.Next())
        static_cast<VNode*>(doomed.GetCurrent())->DeleteTree(manager, false, clearIds);
    if (clearIds && element_) element_->SetQzObject(nullptr);
    // Comes last, since the manager may give up the final reference to this node.
    if (!keepSelf && manager) manager->RemoveObject(this);
    return 0;
}

// The node is registered before its children. The result is 1 whatever the manager answers.
int VNode::AddTreeToManager(VGraphEdits* manager, bool withChildren) {
    if (manager) manager->AddObject(this);
    if (withChildren) {
        for (int i = 0; i < children_.GetCount(); ++i)
            if (VNode* c = GetChild(i)) c->AddTreeToManager(manager, true);
    }
    return 1;
}

void VNode::OffsetChildren(const VPointF& d) {
    for (int i = 0; i < children_.GetCount(); ++i)
        if (VNode* c = GetChild(i)) c->Offset(d);
}

void VNode::OffsetCompositeChildrenOfType(const VPointF& d, int code) {
    if (!IsVNodeKindOf(this, VT_COMPOSITE)) return;
    auto* composite = static_cast<VComposite*>(element_);
    // These are the parts the composite itself lists, not the entries of children_.
    for (int i = 0; i < composite->GetChildCount(); ++i) {
        VNode* part = composite->GetChild(i);
        if (IsVNodeKindOf(part, code)) part->Offset(d);
    }
}

// Null gives false, so callers can pass an unchecked pointer. VT_NODE accepts a node without an
// element; any other code needs one.
bool IsVNodeKindOf(CUIKObject* object, int code) {
    if (!object) return false;
    if (object->GetClassID() != UIK_GRAPHNODE_CLASS) return false;
    if (code == VT_NODE) return true;
    VObject* element = static_cast<VNode*>(object)->GetObject();
    return element && IsVTypeDerivedFrom(element->GetType(), code);
}

VNode* GetSchematicNode(int id) {
    CUIKObject* o = TheObjectManager.GetGraphNode(id);
    return o && o->GetClassID() == UIK_GRAPHNODE_CLASS ? static_cast<VNode*>(o) : nullptr;
}
