/*
 * Draws a local parameter as a small composite shape and answers questions about the links that
 * leave it. The display mode in flags2_ picks the parts: a bar when closed or narrow, otherwise
 * name text, value text or both beside an icon. SetDisplayMode records the mode, and UpdateShape
 * later compares it with the built marks to decide between refreshing the children and making them
 * afresh; Draw triggers that for an unbuilt shape. The two text updaters share rect_, so the name
 * has to be laid out before the value. The link queries take the links reported by the owning
 * container or the parent and filter them by this node.
 */
#include <cstring>
#include <string>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

namespace {

// Integer grid step used to round text widths. The callers divide by it, so the unit must not
// truncate to 0.
int U() { return static_cast<int>(SchematicUnitX()); }

const char kMissingParameter[] = "Warning : a local parameter/shortcut is without QzObject";

// The built-for mark of a display mode (0x200 -> 0x10 ... 0x2000 -> 0x100).
std::uint32_t BuiltMark(std::uint32_t mode) { return mode >> 5; }

// True when exactly one of the five mode bits is set; zero or a combination of bits fails, and
// UpdateShape then falls back to closed.
bool IsSingleMode(std::uint32_t m) {
    return m == VPL_MODE_NAME || m == VPL_MODE_CLOSED || m == VPL_MODE_NARROW || m == VPL_MODE_NAMEVALUE ||
           m == VPL_MODE_VALUE;
}

}  // namespace

VParamLocal::VParamLocal() : VParamLocal(0) {}
VParamLocal::VParamLocal(int localId) : VParam(localId) { type_ = VT_PARAMLOCAL; }

int VParamLocal::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (IsUnbuilt()) UpdateShape(GetShapeVariant(), 1, 0);
    return VComposite::Draw(dc, origin, position, zoom);
}

int VParamLocal::ShowsValue() { return IsNameAndValueShown() || IsValueShown() ? 1 : 0; }

// Cycles closed, name, value, name with value, and back to closed. Narrow is not part of the cycle
// and leads to name.
std::uint32_t VParamLocal::NextDisplayMode() const {
    switch (GetDisplayMode()) {
    case VPL_MODE_CLOSED:
        return VPL_MODE_NAME;
    case VPL_MODE_NAME:
        return VPL_MODE_VALUE;
    case VPL_MODE_VALUE:
        return VPL_MODE_NAMEVALUE;
    case VPL_MODE_NAMEVALUE:
        return VPL_MODE_CLOSED;
    default:
        return VPL_MODE_NAME;
    }
}

// Keeps one mode bit even if several are passed: the first match in the list order wins, so closed
// beats name. With no match the mode bits stay cleared. The children are not touched here; the
// built mark of the new mode being absent is what makes UpdateShape rebuild them.
void VParamLocal::SetDisplayMode(std::uint32_t mode) {
    flags2_ &= ~VPL_MODE_MASK;
    for (std::uint32_t m : {VPL_MODE_CLOSED, VPL_MODE_NARROW, VPL_MODE_NAME, VPL_MODE_VALUE, VPL_MODE_NAMEVALUE}) {
        if (mode & m) {
            flags2_ |= m;
            return;
        }
    }
}

// Adds an empty text child that the text updaters later find by its id, fill and size. A zero
// centerH changes the text's centering through SetCentering; a nonzero one leaves it as
// constructed.
VNode* VParamLocal::AddTextPart(int localId, int fill, COLORREF back, int centerH) {
    auto* node = new VNode;
    if (node_) node->SetGrid(node_->GetGrid());
    auto* text = new VText(localId);
    node->SetObject(text);
    text->SetBackColor(back);
    text->SetFillBackground(fill);
    if (!centerH) text->SetCentering(0, 1);
    AddChild(node);
    return node;
}

// With build 0 this just writes the -1 rectangle and leaves children and flags alone. With build
// set, it refreshes the existing parts if the mode's built mark was present, the variant is
// unchanged and force is 0; otherwise it replaces them all.
int VParamLocal::UpdateShape(int variant, int build, int force) {
    if (!build) {
        rect_ = VRectF(-1.0f, -1.0f, -1.0f, -1.0f);
        return 0;
    }
    // Read before flags2_ is rewritten, because the variant bit lives in the same word.
    int storedVariant = GetShapeVariant();
    std::uint32_t m = GetDisplayMode();
    bool built;
    if (IsSingleMode(m)) {
        // The old mark has to be tested before the next statement sets it, or every valid mode
        // would look already built.
        built = (flags2_ & BuiltMark(m)) != 0;
        flags2_ = (flags2_ & ~VPL_BUILT_MASK) | BuiltMark(m);
    } else {
        flags2_ = VPL_MODE_CLOSED;
        m = VPL_MODE_CLOSED;
        // The fallback to closed says nothing about which children exist, so they must be rebuilt.
        built = false;
        flags2_ |= BuiltMark(m);
    }
    // Name goes before value here too, since the value's place depends on the rect_ left by the
    // name. An updater whose text child is absent returns 0 without changing anything.
    if (built && storedVariant == variant && !force) {
        UpdateIcon();
        UpdateNameText();
        UpdateValueText();
    } else {
        RemoveAllChildren();
        UpdateIcon();
        float ux = UX(), uy = UY();
        switch (m) {
        case VPL_MODE_NAME:
            AddTextPart(VLID_LOCAL_NAME, 0, GetUIColor(1), 0);
            UpdateNameText();
            break;
        case VPL_MODE_NAMEVALUE:
            AddTextPart(VLID_LOCAL_NAME, 0, GetUIColor(1), 0);
            // Must run before the value part is filled, because it sets the rect_.right from which
            // the value is placed.
            UpdateNameText();
            AddTextPart(VLID_LOCAL_VALUE, 1, GetUIColor(2), 1);
            UpdateValueText();
            break;
        case VPL_MODE_VALUE:
            AddTextPart(VLID_LOCAL_VALUE, 1, GetUIColor(2), 1);
            UpdateValueText();
            break;
        case VPL_MODE_CLOSED:
        case VPL_MODE_NARROW: {
            auto* node = new VNode;
            if (node_) node->SetGrid(node_->GetGrid());
            auto* box = new VRectangle(VLID_LOCAL_RECT);
            node->SetObject(box);
            box->SetFilled(1);
            if (m == VPL_MODE_CLOSED) {
                // The bar is a quarter unit high, at the top for variant 0 and at the bottom
                // otherwise. With ux = uy = 20 and variant 0 the bar is 4..16 by 0..5, and rect_
                // is then stretched down to 20 so that the shape covers the full unit height.
                rect_ = !variant ? VRectF(0.2f * ux, 0, 0.8f * ux, 0.25f * uy)
                                 : VRectF(0.2f * ux, 0.75f * uy, 0.8f * ux, uy);
                box->SetRect(rect_);
                if (!variant)
                    rect_.bottom = uy;
                else
                    rect_.top = 0;
            } else {
                // Narrow uses a thinner, taller bar and does not stretch rect_: with units of 20
                // and variant 0 it is 8..12 by 0..10.
                rect_ =
                    !variant ? VRectF(0.4f * ux, 0, 0.6f * ux, 0.5f * uy) : VRectF(0.4f * ux, 0.5f * uy, 0.6f * ux, uy);
                box->SetRect(rect_);
            }
            AddChild(node);
            if (IsHighlighted()) box->SetHighlight(true);
            break;
        }
        default:
            break;
        }
    }
    flags2_ = variant ? (flags2_ | VPL_VARIANT) : (flags2_ & ~VPL_VARIANT);
    return 0;
}

// Fits the name text and resets rect_ to its width. Returns 0 when there is no text child with the
// name id. A missing parameter does not stop it: the error text is laid out in place of a name.
int VParamLocal::UpdateNameText() {
    VNode* node = FindChildById(VLID_LOCAL_NAME);
    if (!node || node->GetObject()->GetType() != VT_TEXT) return 0;
    auto* text = static_cast<VText*>(node->GetObject());
    QzObject* p = GetQzObject();
    if (!p) {
        SetBackColor(0x0000FF);
        PrintStatus(kMissingParameter, 1);
    }
    std::string name = p ? (p->GetName() ? p->GetName() : "") : "<error, inexistant parameter>";
    if (IsNameAndValueShown()) name += " :";
    node->SetPosition(VPointF(UX(), 0));
    text->SetText(name.c_str());
    SIZE e = text->GetTextExtents(1.0f, nullptr);
    // Two units are added and the sum is rounded down to a whole number of units, so the width
    // exceeds the text by more than one unit. With a unit of 20, a text 45 wide gives (45 + 40) /
    // 20 = 4 units, or 80.
    int wN = ((e.cx + 2 * U()) / U()) * U();
    rect_ = VRectF(0, 0, static_cast<float>(wN), UY());
    text->SetRect(rect_);
    if (IsHighlighted()) text->SetHighlight(true);
    return 1;
}

// Shows the parameter's value as text, or "n/a" if it has no readable one. In name and value mode
// it extends the rect_ made by UpdateNameText, so that method must run first each time; repeating
// this one alone would add the value's width again.
int VParamLocal::UpdateValueText() {
    VNode* node = FindChildById(VLID_LOCAL_VALUE);
    if (!node || node->GetObject()->GetType() != VT_TEXT) return 0;
    auto* text = static_cast<VText*>(node->GetObject());
    QzObject* p = GetQzObject();
    if (!p) {
        SetBackColor(0x0000FF);
        PrintStatus(kMissingParameter, 1);
    }
    std::string value = "n/a";
    constexpr QZ_CLASSID kOutputParameterClass = 3;
    if (p && QzIsChildClassOf(p, kOutputParameterClass)) {
        // Asked for its length first, so that no value overflows the buffer.
        auto* out = static_cast<QzParameterOut*>(p);
        int need = out->GetStringValue(nullptr, 1);
        if (need > 0) {
            // The extra byte leaves room for a terminator, and assigning from c_str() drops
            // whatever follows the first zero byte.
            std::string buffer(static_cast<size_t>(need) + 1, '\0');
            if (out->GetStringValue(buffer.data(), 0) > 0) value.assign(buffer.c_str());
        }
    }
    // Caps what is displayed, so a value of 300 characters shows its first 255.
    if (value.size() > 255) value.resize(255);
    text->SetText(value.c_str());
    if (IsHighlighted()) text->SetHighlight(true);
    float x = IsNameAndValueShown() ? rect_.right + 1.0f : UX();
    SIZE e = text->GetTextExtents(1.0f, nullptr);
    // One unit of margin here, against two for the name: a text 45 wide with a unit of 20 becomes
    // 60. After a name 80 wide the value starts at 81 and rect_.right becomes 140; without a name
    // it starts at UX() and rect_ ends at 60 + UX().
    int wV = ((e.cx + U()) / U()) * U();
    node->SetPosition(VPointF(x, 0));
    text->SetRect(VRectF(0, 0, static_cast<float>(wV), UY()));
    if (IsNameAndValueShown()) {
        rect_.right += static_cast<float>(wV);
    } else {
        rect_ = VRectF(0, 0, static_cast<float>(wV), UY());
        rect_.right += UX();
    }
    return 1;
}

// Picks one mark by priority: breakpoint, then having shortcuts, then being a shortcut, then the
// plain icon. The plain icon is reused if present and is not made in closed or narrow mode, where
// the result is null.
VNode* VParamLocal::UpdateIcon() {
    VNode* n = nullptr;
    float s = static_cast<float>(GetSchematicSmallIconSize());
    if (breakpoint_) {
        n = AddBreakpointMark();
    } else if (HasShortcuts()) {
        n = AddShortcutMark();
    } else if (IsShortcut()) {
        n = AddSourceMark();
    } else if (GetDisplayMode() != VPL_MODE_CLOSED && GetDisplayMode() != VPL_MODE_NARROW) {
        n = FindChildById(VLID_LOCAL_ICON);
        if (!n) {
            n = new VNode;
            auto* icon = new VBitmapShape(VLID_LOCAL_ICON);
            n->SetObject(icon);
            n->SetPickable(false);
            icon->SetIcon(VICON_LOCAL);
            icon->SetRect(VRectF(0, 0, s, s));
            icon->SetBackColor(GetUIColor(1));
            AddChild(n);
        }
    }
    if (!n) return nullptr;
    // Centres the mark in the first unit cell, moved by +1 in x and -1 in y. With units of 20 and
    // an icon size of 8 it lands at (7, 5).
    n->SetPosition(VPointF(0.5f * UX() + 1.0f - 0.5f * s, 0.5f * UY() - 1.0f - 0.5f * s));
    return n;
}

void VParamLocal::RemoveIcon() {
    VNode* n = FindChildById(VLID_LOCAL_ICON);
    // The type check leaves alone a child that has the icon's id but is not a bitmap.
    if (n && n->GetObject()->GetType() == VT_BITMAPSHAPE) RemoveChild(n, false);
}

// Shows or hides all parts but the value text. children_ holds ids, so entries that resolve to no
// node or to a node without an object are skipped.
void VParamLocal::ShowParts(bool show) {
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* n = GetSchematicNode(static_cast<int>(UIKWordValue(children_.GetAt(i))));
        if (!n || !n->GetObject() || n->GetObject()->GetLocalId() == VLID_LOCAL_VALUE) continue;
        n->SetVisible(show, false, nullptr);
    }
}

void VParamLocal::ShowValueOnly() {
    // The flag records that the parts are already hidden, which makes repeated calls harmless;
    // ShowAllParts tests it the other way round.
    if (flags2_ & VPL_VALUE_ONLY) return;
    flags2_ |= VPL_VALUE_ONLY;
    ShowParts(false);
}

void VParamLocal::ShowAllParts() {
    if (!(flags2_ & VPL_VALUE_ONLY)) return;
    flags2_ &= ~VPL_VALUE_ONLY;
    ShowParts(true);
}

// Null unless the parameter is an output parameter whose owner is a behavior, so callers have to
// expect null.
QzBehavior* VParamLocal::GetOwnerBehavior() {
    QzObject* p = GetQzObject();
    if (!p || !QzIsChildClassOf(p, QZCID_PARAMETEROUT)) return nullptr;
    QzObject* owner = static_cast<QzParameterOut*>(p)->GetOwner();
    return owner && QzIsChildClassOf(owner, QZCID_BEHAVIOR) ? static_cast<QzBehavior*>(owner) : nullptr;
}

VBehaviorContainer* VParamLocal::GetOwnerContainer() {
    VNode* n = GetNodeFromQzObject(GetOwnerBehavior());
    return IsVNodeKindOf(n, VT_BEHAVIORCONTAINER) ? static_cast<VBehaviorContainer*>(n->GetObject()) : nullptr;
}

// Fills the given list with the links the owner container reports for this parameter; null means
// the caller wants just the answer. The result counts the whole list, so pass an empty one.
bool VParamLocal::IsLinked(CUIKList* list) {
    VBehaviorContainer* owner = GetOwnerContainer();
    if (!owner || !GetQzObject()) return false;
    CUIKList own;
    if (!list) list = &own;
    owner->GetLinksOfQzID(qzId_, list, 0);
    return list->GetCount() > 0;
}

// Sorts the elements fed by this node into behaviors and operations; a null list makes its kind be
// ignored. Returns 1 if something was newly appended.
int VParamLocal::GetLinkedElements(CUIKList* behaviors, CUIKList* operations) {
    if (!node_ || (!behaviors && !operations)) return 0;
    CUIKList links;
    IsLinked(&links);
    int appended = 0;
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links.GetCurrent()));
        if (!link || link->GetSourcePin() != node_ || !IsVNodeKindOf(link->GetDestinationPin(), VT_PARAMIN)) continue;
        VNode* end = link->GetDestination();
        CUIKList* into = IsVNodeKindOf(end, VT_BEHAVIOR)  ? behaviors
                         : IsVNodeKindOf(end, VT_PARAMOP) ? operations
                                                          : nullptr;
        // Two links into two pins of one behavior reach the same element, which is listed once.
        if (into && !into->Contains(end)) {
            into->AddTail(end);
            appended = 1;
        }
    }
    return appended;
}

// Returns the node of the linked behavior or operation that this shape overlaps, not a pin.
// Behaviors are tried first.
VNode* VParamLocal::FindOverlappingLinkedPin() {
    if (!node_) return nullptr;
    CUIKList behaviors, operations;
    if (!GetLinkedElements(&behaviors, &operations)) return nullptr;
    VRectF r = rect_;
    r.Offset(node_->GetAbsolutePosition());
    for (behaviors.Rewind(); !behaviors.IsAtEnd(); behaviors.Next()) {
        auto* n = static_cast<VNode*>(behaviors.GetCurrent());
        VRectF b = n->GetBoundingRect();
        // Shrinking the box by a unit on each side lets the shape touch the border without
        // counting as overlap: with a unit of 20, a box from 100 to 200 is tested as 120 to 180.
        // Operations are shrunk at top and bottom only.
        b.left += UX();
        b.right -= UX();
        b.top += UY();
        b.bottom -= UY();
        if (r.Intersects(&b)) return n;
    }
    for (operations.Rewind(); !operations.IsAtEnd(); operations.Next()) {
        auto* n = static_cast<VNode*>(operations.GetCurrent());
        VRectF b = n->GetBoundingRect();
        b.top += UY();
        b.bottom -= UY();
        if (r.Intersects(&b)) return n;
    }
    return nullptr;
}

// Sets the flags only if exactly one link leaves this node and it ends in an input pin. Both are
// cleared first, so each early return leaves them off.
void VParamLocal::UpdateLinkFlags() {
    flags2_ &= ~(VPL_FEEDS_ONE_INPUT | VPL_FEEDS_EXPORTED);
    if (IsShortcut() || !parent_ || !IsVObjectKindOf(parent_, VT_PARAMABLE)) return;
    CUIKList links;
    static_cast<VParamAble*>(parent_)->GetLinks(&links, 0);
    VNode* target = nullptr;
    int counted = 0;
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links.GetCurrent()));
        if (!link || !node_ || link->GetSourcePin() != node_) continue;
        if (!IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAMIN) || ++counted > 1) return;
        target = link->GetDestinationPin();
    }
    if (!IsVNodeKindOf(target, VT_PARAMIN)) return;
    flags2_ |= VPL_FEEDS_ONE_INPUT;
    auto* pin = static_cast<VParamPin*>(target->GetObject());
    // A twin source means the pin stands for one further inside, as set up by VParamOp::Export; no
    // twin means that it is not exported further out.
    if (pin->HasTwinSource() && !pin->HasTwin()) flags2_ |= VPL_FEEDS_EXPORTED;
}

// Appends the innermost input pin behind each linked one. The list is the result; the return value
// is 0 in all cases.
int VParamLocal::CollectInnerInputPins(CUIKList* list) {
    if (!list) return 0;
    CUIKList links;
    IsLinked(&links);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links.GetCurrent()));
        if (!link || link->GetSourceType() != VT_PARAMLOCAL || link->GetDestinationType() != VT_PARAMIN) continue;
        VNode* pin = link->GetDestinationPin();
        if (!IsVNodeKindOf(pin, VT_PARAMIN)) continue;
        bool broken = false;
        // Follows the exports inwards: if A has twin source B and B has twin source C, C is
        // appended. A chain that reaches something other than an input pin is dropped as a whole.
        while (static_cast<VParamPin*>(pin->GetObject())->HasTwinSource()) {
            pin = static_cast<VParamPin*>(pin->GetObject())->GetTwinSource();
            if (!IsVNodeKindOf(pin, VT_PARAMIN)) {
                broken = true;
                break;
            }
        }
        if (!broken) list->AddTail(pin);
    }
    return 0;
}
