// The node's operations that ask more of its element than its type code:
// what a link, a parameter or a box with a graph does when its node is
// destroyed, given another element, hit, shown or drawn with its subtree.
// They see the element classes built on the node, which the rest of the
// node does not.
#include "host/Notifications.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "uikit/UIKApp.h"

namespace {

// A parameter element that is or has shortcuts is announced before the node
// deletes it, while node and element are still whole, with the node as data.
// The kind is a code any element may be given: only a parameter element is
// asked.
void AnnounceDeletion(VNode* node, VObject* element) {
    if (!IsVObjectKindOf(element, VT_PARAM)) return;
    if (auto* param = dynamic_cast<VParam*>(element); param && param->NeedsDeletionNotice())
        SendUINotification(UINotify::ShortcutElementDeleted, nullptr, node);
}

// The element keeps its node pointer while it is destroyed: a control point
// names its node to the link that drops it.
void DeleteElement(VObject* element) { delete element; }

}  // namespace

VNode::~VNode() {
    ++theGeometryChanges;
    if (element_ && element_->CanTakeLink() && element_->GetQzID()) RemoveQzIDFromNodeMap(element_->GetQzID());
    RemoveAllChildren();
    Detach();
    AnnounceDeletion(this, element_);
    VObject* e = element_;
    element_ = nullptr;
    DeleteElement(e);
}

void VNode::SetObject(VObject* element) {
    if (element == element_) return;
    AnnounceDeletion(this, element_);
    VObject* old = element_;
    element_ = element;
    ++theGeometryChanges;
    if (old) ++theElementLosses;
    DeleteElement(old);
    if (element_) element_->SetNode(this);
}

bool VNode::HitTest(const VPointF& p, float tolerance) const {
    if (!element_) return false;
    if (element_->GetType() == VT_LINK) return static_cast<VLinkElement*>(element_)->HitTest(p - position_, tolerance);
    VRectF r = GetBoundingRect();
    return r.ContainsPoint(&p);
}

bool VNode::Intersects(const VRectF& r) const {
    if (!element_) return false;
    if (element_->GetType() == VT_LINK) return static_cast<VLinkElement*>(element_)->IntersectsRect(r, 1);
    VRectF b = GetBoundingRect();
    if (element_->GetType() == VT_SCRIPT) {
        return (b.top >= r.top && b.top <= r.bottom) || (b.bottom >= r.top && b.bottom <= r.bottom) ||
               (b.top <= r.top && b.bottom >= r.bottom);
    }
    return b.Intersects(&r);
}

int VNode::SetVisible(bool show, bool withChildren, VNode* except) {
    int was = IsVisible();
    if (flags_ & VNF_VISIBILITY_FIXED) return was;
    if (show)
        flags_ |= VNF_VISIBLE;
    else
        flags_ &= ~VNF_VISIBLE;
    if (!show && IsVNodeKindOf(this, VT_SCRIPT)) {
        // The starter sits among the script's parts.
        auto* script = static_cast<VComposite*>(element_);
        CUIKList starters;
        script->GetChildrenOfType(&starters, VT_STARTER);
        for (starters.Rewind(); !starters.IsAtEnd(); starters.Next())
            static_cast<VNode*>(starters.GetCurrent())->SetVisible(false, false, nullptr);
    }
    if (withChildren) {
        CUIKList copy;
        for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) copy.AddTail(children_.GetCurrent());
        for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
            auto* c = static_cast<VNode*>(copy.GetCurrent());
            if (c == except || IsVNodeKindOf(c, VT_PARAMLOCAL)) continue;
            if (IsVNodeKindOf(c, VT_PARAMABLE)) {
                auto* owner = static_cast<VParamAble*>(c->GetObject());
                bool open = !owner->IsMinimized();
                c->SetVisible(show, open, nullptr);
                owner->ShowLinks(show, open);
            } else {
                c->SetVisible(show, true, nullptr);
            }
        }
    }
    return was;
}

int VNode::DrawSubtree(CDC* dc, const VPointF& origin, float zoom, const VRectF& clip) {
    CUIKList copy;
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) copy.AddTail(children_.GetCurrent());
    for (copy.Rewind(); !copy.IsAtEnd(); copy.Next()) {
        auto* c = static_cast<VNode*>(copy.GetCurrent());
        if (!c) continue;
        c->Draw(dc, origin, zoom);
        if (IsVNodeKindOf(c, VT_BEHAVIOR)) {
            auto* b = static_cast<VParamAble*>(c->GetObject());
            if (!b->IsMinimized())
                c->DrawSubtree(dc, origin, zoom, clip);
            else
                b->DrawGraphLinks(dc, origin, zoom, clip);
        }
    }
    if (IsVNodeKindOf(this, VT_BEHAVIOR)) static_cast<VParamAble*>(element_)->DrawGraphLinks(dc, origin, zoom, clip);
    return 0;
}
