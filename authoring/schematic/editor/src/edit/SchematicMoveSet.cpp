// Moving nodes with the move action: the nodes that move with the dragged
// one, a record for each, the constraints after every pointer step, and what
// the release settles. A pin slides along its building block's border, a
// box stays inside its behavior and keeps off the elements it is linked to,
// a pin or box dragged out of its behavior becomes a parameter link across
// the border, a script's start element stays on the caption column's edge,
// and nothing lands in the caption column.
#include <algorithm>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/edit/SchematicMoveSet.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// The kind groups of moving nodes: only nodes of the dragged node's group
// may cross a border.
enum MoveGroup { kOtherGroup, kLocalGroup, kPinGroup, kIOGroup };

bool IsIO(VNode* n) {
    const int t = TypeOf(n);
    return t == VT_BEHAVIORINPUT || t == VT_BEHAVIOROUTPUT;
}

MoveGroup GroupOf(VNode* n) {
    if (TypeOf(n) == VT_PARAMLOCAL) return kLocalGroup;
    if (IsVNodeKindOf(n, VT_PARAMPIN)) return kPinGroup;
    if (IsVNodeKindOf(n, VT_BEHAVIORIO)) return kIOGroup;
    return kOtherGroup;
}

// The element a node belongs to: its parent element's node, else its parent
// node.
VNode* ContainerOf(VNode* n) {
    if (!n) return nullptr;
    VNode* c = n->GetParentObjectNode();
    return c ? c : n->GetParent();
}

// The nearest parameter-able element on a node or its parents.
VNode* ParamAbleAt(VNode* n) {
    while (n && !IsVNodeKindOf(n, VT_PARAMABLE)) n = n->GetParent();
    return n;
}

// A node's element rectangle in graph coordinates.
VRectF AbsoluteRect(VNode* n) {
    VRectF r = n->GetObject()->GetRect();
    r.Offset(n->GetAbsolutePosition());
    return r;
}

VRectF Shrunk(VRectF r, float dx, float dy) {
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
    return r;
}

// Moves a node by a graph offset; 1 when it moved.
int MoveBy(VNode* n, float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f) return 0;
    const VPointF before = n->GetPosition();
    n->SetAbsolutePosition(n->GetAbsolutePosition() + VPointF(dx, dy));
    const VPointF after = n->GetPosition();
    return after.x != before.x || after.y != before.y ? 1 : 0;
}

int MoveTo(VNode* n, const VPointF& p) {
    const VPointF before = n->GetPosition();
    if (before.x == p.x && before.y == p.y) return 0;
    n->SetPosition(p);
    return 1;
}

// The offset on one axis that brings [low, high] back inside [least, most];
// the low edge wins when it cannot fit.
float Inside(float low, float high, float least, float most) {
    if (low < least) return least - low;
    if (high > most) return std::max(most - high, least - low);
    return 0.0f;
}

// Pushes a node back inside a building block's rectangle shrunk by one unit
// on each side; a building block node counts with its own rectangle shrunk
// the same way (its pin bands may lie on the border).
int PushInsideBlock(VNode* n, VNode* block) {
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    const VRectF limit = Shrunk(AbsoluteRect(block), ux, uy);
    VRectF r = AbsoluteRect(n);
    if (IsVNodeKindOf(n, VT_BEHAVIOR)) r = Shrunk(r, ux, uy);
    return MoveBy(n, Inside(r.left, r.right, limit.left, limit.right),
                  Inside(r.top, r.bottom, limit.top, limit.bottom));
}

void SetLinksPickable(CUIKList* links, bool on) {
    for (links->Rewind(); !links->IsAtEnd(); links->Next())
        if (auto* link = static_cast<VNode*>(links->GetCurrent())) link->SetPickable(on);
}

// The link nodes that move with a pin or box, for the pickability switch.
void LinksOf(VNode* n, CUIKList* links) {
    VObject* e = n->GetObject();
    if (IsIO(n))
        static_cast<VBehaviorIO*>(e)->GetLinks(links);
    else if (IsVObjectKindOf(e, VT_PARAMPIN))
        static_cast<VParamPin*>(e)->IsLinked(links);
    else if (e->GetType() == VT_PARAMLOCAL)
        static_cast<VParamLocal*>(e)->IsLinked(links);
}

}  // namespace

// ---------------------------------------------------------------- collection

void SchematicMoveSet::CollectMovingNodes(VNode* dragged) {
    nodes_.Clear(0);
    if (!IsVNodeKindOf(dragged, VT_OBJECT)) return;
    const int type = TypeOf(dragged);
    VNode* container = ContainerOf(dragged);
    const bool other = type != VT_PARAMLOCAL && type != VT_BEHAVIORINPUT && type != VT_BEHAVIOROUTPUT &&
                       !IsVNodeKindOf(dragged, VT_PARAMIN) && !IsVNodeKindOf(dragged, VT_PARAMOUT);
    for (int i = 0; i < selection_.Ids().GetCount(); ++i) {
        VNode* n = SchematicSelection::NodeOfId(selection_.Ids().ElementAt(i));
        if (!IsVNodeKindOf(n, VT_OBJECT) || ContainerOf(n) != container) continue;
        const int t = TypeOf(n);
        if (type == VT_PARAMLOCAL) {
            // Boxes go to the front: they end in reverse selection order.
            if (t == VT_PARAMLOCAL) nodes_.InsertAt(0, n);
        } else if (type == VT_BEHAVIORINPUT || type == VT_BEHAVIOROUTPUT) {
            if (t == type && static_cast<VBehaviorIO*>(n->GetObject())->IsUnlinked()) nodes_.Append(n);
        } else if (IsVNodeKindOf(dragged, VT_PARAMIN)) {
            if (IsVNodeKindOf(n, VT_PARAMIN)) nodes_.Append(n);
        } else if (IsVNodeKindOf(dragged, VT_PARAMOUT)) {
            if (IsVNodeKindOf(n, VT_PARAMOUT)) nodes_.Append(n);
        } else if (!IsVNodeKindOf(n, VT_BEHAVIORIO)) {
            nodes_.Append(n);
        }
    }
    if (!other) return;
    // The boxes that feed a moving element's inputs from outside it, drawn
    // beside it without bends, go along (those appended meanwhile included).
    for (int i = 0; i < nodes_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(nodes_.ElementAt(i));
        if (!IsVNodeKindOf(n, VT_BEHAVIOR) && !IsVNodeKindOf(n, VT_PARAMABLE)) continue;
        CUIKList boxes;
        static_cast<VParamAble*>(n->GetObject())->GetFeedingLocals(&boxes, false);
        for (boxes.Rewind(); !boxes.IsAtEnd(); boxes.Next())
            if (nodes_.Find(boxes.GetCurrent()) < 0) nodes_.Append(boxes.GetCurrent());
    }
}

void SchematicMoveSet::ClearMovingNodes() { nodes_.Clear(nodes_.GetCapacity() > 100 ? 1 : 0); }

// ---------------------------------------------------------------- records

void SchematicMoveSet::PrepareMoveRecords(int count) {
    if (count < 0) count = 0;
    if (count == 0 || count > recordCapacity_) {
        FreeMoveRecords(1);
        const int capacity = std::max(count, recordGrowBy_);
        records_ = new SchematicMoveRecord[static_cast<std::size_t>(capacity)];
        recordCapacity_ = capacity;
    }
    recordCount_ = count;
    std::fill(records_, records_ + recordCapacity_, SchematicMoveRecord{});
}

void SchematicMoveSet::FreeMoveRecords(int release) {
    if (release) {
        delete[] records_;
        records_ = nullptr;
        recordCapacity_ = 0;
    } else if (records_) {
        std::fill(records_, records_ + recordCapacity_, SchematicMoveRecord{});
    }
    recordCount_ = 0;
}

const SchematicMoveRecord* SchematicMoveSet::GetRecord(int index) const {
    return index >= 0 && index < recordCount_ ? &records_[index] : nullptr;
}

void SchematicMoveSet::BeginMove(VNode* dragged) {
    const MoveGroup group = GroupOf(dragged);
    PrepareMoveRecords(nodes_.GetCount());
    CUIKList blocks;
    for (int i = 0; i < recordCount_; ++i) {
        auto* n = static_cast<VNode*>(nodes_.ElementAt(i));
        if (!IsVNodeKindOf(n, VT_OBJECT)) continue;
        SchematicMoveRecord& r = records_[i];
        r.start = r.previous = n->GetPosition();
        const MoveGroup g = GroupOf(n);
        if (g != kOtherGroup) ClassifyMovedNode(n, &r.onBorder, &r.kind, &r.mayCross, &r.feedsPin, &blocks);
        if (g != group) r.mayCross = 0;
    }
    for (blocks.Rewind(); !blocks.IsAtEnd(); blocks.Next())
        static_cast<VBehavior*>(static_cast<VNode*>(blocks.GetCurrent())->GetObject())->UpdatePinPositions();
}

void SchematicMoveSet::ClassifyMovedNode(VNode* node, std::int32_t* onBorder, std::int32_t* kind,
                                         std::int32_t* mayCross, std::int32_t* feedsPin, CUIKList* blocks) {
    std::int32_t border = 0, type = 0, cross = 0, feeds = 0;
    VObject* e = node ? node->GetObject() : nullptr;
    VNode* container = node ? node->GetParentObjectNode() : nullptr;
    VNode* block = IsVNodeKindOf(container, VT_BEHAVIOR) ? container : nullptr;
    CUIKList links;
    if (IsIO(node)) {
        if (static_cast<VBehaviorIO*>(e)->IsUnlinked()) {
            border = 1;
            type = e->GetType();
            cross = 1;
        }
    } else if (IsVNodeKindOf(node, VT_PARAMIN) || IsVNodeKindOf(node, VT_PARAMOUT)) {
        auto* pin = static_cast<VParamPin*>(e);
        type = e->GetType();
        border = 1;
        // While a parameter pin moves, a pick over a box's empty space
        // answers the box, so that the pin can be dropped onto it; the move's
        // end makes picks exact again.
        pickExact_ = 0;
        if (block && blocks) blocks->AddUnique(block);
        // An exported output stays; an input leaves while it is neither
        // exported nor fed, as the engine would refuse its export.
        cross = IsVNodeKindOf(node, VT_PARAMOUT) ? !pin->HasTwin() : pin->CanAcceptLink();
        // Its links move with it: picks under the pointer look past them.
        LinksOf(node, &links);
        SetLinksPickable(&links, false);
    } else if (e && e->GetType() == VT_PARAMLOCAL) {
        auto* box = static_cast<VParamLocal*>(e);
        type = VT_PARAMLOCAL;
        border = 1;
        box->UpdateLinkFlags();
        if (block && blocks) blocks->AddUnique(block);
        if (box->IsLinked(&links)) {
            cross = 1;
            SetLinksPickable(&links, false);
            node->SetPickable(false);
            feeds = box->FeedsExportedPin();
        }
    }
    if (onBorder) *onBorder = border;
    if (kind) *kind = type;
    if (mayCross) *mayCross = cross;
    if (feedsPin) *feedsPin = feeds;
}

void SchematicMoveSet::SaveMovePositions() {
    const int n = std::min(recordCount_, nodes_.GetCount());
    for (int i = 0; i < n; ++i)
        if (auto* node = static_cast<VNode*>(nodes_.ElementAt(i))) records_[i].previous = node->GetPosition();
}

void SchematicMoveSet::Place(const VPointF& offset) {
    const int n = std::min(recordCount_, nodes_.GetCount());
    for (int i = 0; i < n; ++i)
        if (auto* node = static_cast<VNode*>(nodes_.ElementAt(i))) node->SetPosition(records_[i].previous + offset);
}

// ---------------------------------------------------------------- the drag

void SchematicMoveSet::SetBorderCrossing(VNode* node, VNode* source, VNode* target) {
    edit_.crossedNode = node;
    edit_.crossSourceNode = source;
    edit_.crossTargetNode = target;
}

int SchematicMoveSet::ConstrainMovedNode(VNode* node, VNode* pointerNode, int index) {
    if (!node || !node->GetObject()) return 0;
    const SchematicMoveRecord none{};
    const SchematicMoveRecord* record = GetRecord(index);
    const SchematicMoveRecord& r = record ? *record : none;
    // Where a refused node goes back to: its place before this pointer step,
    // so that the action narrows the whole set's step by what this node was
    // allowed of it.
    const VPointF back = record ? r.previous : node->GetPosition();
    const int type = TypeOf(node);
    VNode* container = ContainerOf(node);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    int changed = 0;

    if (r.onBorder) {
        VNode* target = ParamAbleAt(pointerNode);
        if (!container || !container->GetTopParent(0)) return 0;
        auto* able =
            IsVNodeKindOf(container, VT_PARAMABLE) ? static_cast<VParamAble*>(container->GetObject()) : nullptr;
        if (able && IsVNodeKindOf(container, VT_SCRIPT)) {
            // A script takes a box anywhere below its top; the box keeps off
            // the elements it is linked to.
            if (!able->IsInsideGraph(node))
                changed |= MoveTo(node, back);
            else if (type == VT_PARAMLOCAL)
                changed |= PushOffLinkedElements(node, container, target, r);
        } else if (able && IsIO(node)) {
            // A behavior input or output slides horizontally.
            changed |= MoveTo(node, VPointF(node->GetPosition().x, back.y));
            SetBorderCrossing(node, container, target);
        } else if (able && IsVNodeKindOf(node, VT_PARAMPIN)) {
            if (!r.mayCross && !able->IsInsideGraph(node)) {
                changed |= MoveTo(node, back);
            } else if (r.mayCross && target != container) {
                // Out of its element: it slides vertically until the release
                // makes it a parameter link there.
                changed |= MoveTo(node, VPointF(back.x, node->GetPosition().y));
                SetBorderCrossing(node, container, target);
            } else if (r.mayCross && edit_.crossedNode == node) {
                // Back over its own element: nothing to link any more.
                SetBorderCrossing(nullptr, nullptr, nullptr);
            }
        } else if (able && type == VT_PARAMLOCAL) {
            const VRectF limit = Shrunk(AbsoluteRect(container), ux, uy);
            const VRectF box = AbsoluteRect(node);
            bool crossed = false;
            int pushed = 0;
            if (!box.IsInside(&limit)) {
                if (r.mayCross && box.bottom <= limit.top && box.left >= limit.left && box.right <= limit.right) {
                    // Above its behavior's top edge: it leaves upwards, its
                    // x held.
                    SetBorderCrossing(node, container, target);
                    changed |= MoveTo(node, VPointF(back.x, node->GetPosition().y));
                    crossed = true;
                } else {
                    pushed = MoveBy(node, Inside(box.left, box.right, limit.left, limit.right),
                                    Inside(box.top, box.bottom, limit.top, limit.bottom));
                    changed |= pushed;
                }
            }
            if (!crossed && edit_.crossedNode == node) SetBorderCrossing(nullptr, nullptr, nullptr);
            if (!crossed && !pushed) changed |= PushOffLinkedElements(node, container, target, r);
        }
    }

    if (type == VT_STARTER) {
        changed |= MoveTo(node, VPointF(kScriptLeftColumn, node->GetPosition().y));
    } else if (!r.onBorder && IsVNodeKindOf(container, VT_BEHAVIOR)) {
        changed |= PushInsideBlock(node, container);
    }

    // Off the caption column, and never above the script's top.
    if (type != VT_STARTER && type != VT_SCRIPT && !node->IsPin()) {
        VNode* top = container ? container->GetTopParent(0) : nullptr;
        const bool inScript = IsVNodeKindOf(top, VT_SCRIPT);
        if (inScript || (!container && window_ && window_->GetMode() == 1)) {
            const float least = kScriptLeftColumn + (type == VT_FILLEDRECT ? 1.5f : 3.0f) * ux;
            const VPointF p = node->GetAbsolutePosition();
            float dy = 0.0f;
            if (inScript) {
                const float scriptTop = top->GetAbsolutePosition().y;
                if (p.y < scriptTop) dy = scriptTop - p.y;
            }
            changed |= MoveBy(node, p.x < least ? least - p.x : 0.0f, dy);
        }
    }
    return changed;
}

// Pushes a box off the elements it is linked to, at most ten times: on each
// axis against the direction of the current pointer step (to the element's
// left or top edge when the box moved right or down, to its right or bottom
// edge when it moved left or up), so that it stops against the side it came
// from. A box that feeds an exported pin and lies within the building block
// of that pin crosses into it instead.
int SchematicMoveSet::PushOffLinkedElements(VNode* node, VNode* container, VNode* target,
                                            const SchematicMoveRecord& record) {
    auto* box = static_cast<VParamLocal*>(node->GetObject());
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    int changed = 0;
    for (int pass = 0; pass < 10; ++pass) {
        VNode* other = box->FindOverlappingLinkedPin();
        if (!other || !other->GetObject()) break;
        const bool block = IsVNodeKindOf(other, VT_BEHAVIOR);
        const VRectF limit = Shrunk(other->GetBoundingRect(), block ? ux : 0.0f, uy);
        const VRectF r = AbsoluteRect(node);
        if (block && record.feedsPin && r.IsInside(&limit)) {
            SetBorderCrossing(node, container, target);
            changed |= MoveTo(node, VPointF(record.previous.x, node->GetPosition().y));
            break;
        }
        const VPointF step = node->GetPosition() - record.previous;
        float dx = 0.0f, dy = 0.0f;
        if (step.x > 0.0f)
            dx = limit.left - (r.right - r.left) - r.left;
        else if (step.x < 0.0f)
            dx = limit.right - r.left;
        if (step.y > 0.0f)
            dy = limit.top - (r.bottom - r.top) - r.top;
        else if (step.y < 0.0f)
            dy = limit.bottom - r.top;
        if (!MoveBy(node, dx, dy)) break;
        changed = 1;
    }
    return changed;
}

// ---------------------------------------------------------------- release

int SchematicMoveSet::ReleaseMovedNode(VNode* node, VNode*, int index, CUIKList*) {
    if (!node || !node->GetObject()) return 0;
    CUIKList links;
    LinksOf(node, &links);
    SetLinksPickable(&links, true);
    if (TypeOf(node) == VT_PARAMLOCAL) node->SetPickable(true);
    // A behavior input or output goes back where it was; its building
    // block's layout places it.
    if (IsIO(node))
        if (const SchematicMoveRecord* r = GetRecord(index)) {
            node->SetPosition(r->start);
            return 1;
        }
    return 0;
}

int SchematicMoveSet::FinishBorderCrossing(VNode* node, VNode* dropContainer, int index, CUIKList* scripts) {
    if (!node || !node->GetObject()) return 0;
    const SchematicMoveRecord none{};
    const SchematicMoveRecord* record = GetRecord(index);
    const SchematicMoveRecord& r = record ? *record : none;
    const int type = TypeOf(node);
    // A crossing recorded during the drag out of this node's element: the
    // nodes dragged with the one that recorded it cross with it.
    const bool crossing = edit_.crossedNode && edit_.crossSourceNode == ContainerOf(node);

    if (type == VT_PARAMLOCAL) {
        auto* box = static_cast<VParamLocal*>(node->GetObject());
        VNode* container = ContainerOf(node);
        if (container == ParamAbleAt(dropContainer)) return 0;
        if (crossing && (r.mayCross || r.feedsPin)) {
            VNode* top = node->GetTopParent(0);
            if (scripts && IsVNodeKindOf(top, VT_SCRIPT)) scripts->AddUnique(top);
            QzObject* parameter = box->GetQzObject();
            const int id = node->GetID();
            if (CreateParameterLink(node) == 1 && parameter && parameter->GetClassID() == QZCID_PARAMETERLOCAL) {
                if (index == 0) selection_.DeselectAll(window_, 0, 1);
                auto* local = static_cast<QzParameterLocal*>(parameter);
                VNode* ownerNode = local->GetOwner() ? GetNodeFromQzObject(local->GetOwner()) : nullptr;
                if (IsVNodeKindOf(ownerNode, VT_BEHAVIORCONTAINER))
                    if (VNode* now =
                            static_cast<VBehaviorContainer*>(ownerNode->GetObject())->GetLocalParameterNodeOf(local))
                        selection_.AddToSelection(now, 1, 1);
                return 1;
            }
            // Refused: the box goes back where the drag began.
            if (GetSchematicNode(id) == node) node->SetPosition(r.start);
            return 1;
        }
        if (box->FindOverlappingLinkedPin()) node->SetPosition(r.start);
        return 1;
    }

    if ((IsVNodeKindOf(node, VT_PARAMPIN) || IsIO(node)) && r.mayCross) {
        if (!crossing) return 0;
        const bool input = IsVNodeKindOf(node, VT_PARAMIN);
        const bool output = IsVNodeKindOf(node, VT_PARAMOUT);
        QzObject* parameter = node->GetObject()->GetQzObject();
        VNode* owner = node->GetParentObjectNode();
        const int ownerId = owner ? owner->GetID() : 0;
        if (CreateParameterLink(node) != 1) return 0;
        if (index == 0) selection_.DeselectAll(window_, 0, 1);
        // The pin that now stands for the parameter: the owner's, followed
        // out through its twins.
        VNode* shown = nullptr;
        if ((input || output) && parameter && owner && GetSchematicNode(ownerId) == owner &&
            IsVNodeKindOf(owner, VT_BEHAVIOR)) {
            auto* b = static_cast<VBehavior*>(owner->GetObject());
            shown = input ? b->GetInputParameterPinOf(static_cast<QzParameterIn*>(parameter))
                          : b->GetOutputParameterPinOf(static_cast<QzParameterOut*>(parameter));
            while (shown && IsVNodeKindOf(shown, VT_PARAMPIN)) {
                VNode* twin = static_cast<VParamPin*>(shown->GetObject())->GetTwin();
                if (!twin || IsVNodeKindOf(twin, VT_PARAMIN) != input) break;
                shown = twin;
            }
        }
        if (shown) selection_.AddToSelection(shown, 1, 1);
        return 1;
    }

    if (type == VT_STARTER) return MoveTo(node, VPointF(kScriptLeftColumn, node->GetPosition().y));
    return 0;
}

int SchematicMoveSet::SettleMovedNode(VNode* node, VNode*, int index, CUIKList* scripts, CUIKList* blocks) {
    if (!node || !node->GetObject()) return 0;
    const SchematicMoveRecord* record = GetRecord(index);
    const VPointF start = record ? record->start : node->GetPosition();
    VNode* element = node->GetParentObjectNode();
    VNode* parent = node->GetParent();
    int changed = 0;
    if (scripts) {
        VNode* script = IsVNodeKindOf(element, VT_SCRIPT)  ? element
                        : IsVNodeKindOf(parent, VT_SCRIPT) ? parent
                                                           : nullptr;
        if (script) scripts->AddUnique(script);
    }
    if (IsVNodeKindOf(parent, VT_BEHAVIOR)) changed |= PushInsideBlock(node, parent);
    if (IsVNodeKindOf(element, VT_PARAMOP)) {
        changed |= MoveTo(node, start);
    } else if (IsVNodeKindOf(element, VT_BEHAVIOR)) {
        auto* block = static_cast<VBehavior*>(element->GetObject());
        const bool pin = IsVNodeKindOf(node, VT_PARAMPIN);
        if (!block->IsInsideGraph(node)) {
            changed = 1;
            // A box, or a pin left off its border, goes back to where it
            // was; the block then places its pins again.
            if (TypeOf(node) == VT_PARAMLOCAL || pin) MoveTo(node, start);
            if (pin && blocks) blocks->AddUnique(element);
        } else {
            block->UpdatePinPositions();
            if (pin && blocks) blocks->AddUnique(element);
        }
    }
    if (IsVNodeKindOf(node, VT_BEHAVIOR) && window_ && window_->GetMode() == 1) {
        const VPointF p = node->GetAbsolutePosition();
        if (p.x < ScriptLeftPartWidth) changed |= MoveBy(node, ScriptLeftPartWidth - p.x, 0.0f);
    }
    return changed;
}
