// The pins: input, target and output parameter pins, and behavior IO pins.
#include <memory>

#include "Qz2/QzBehavior.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

namespace {

// A new part node on the pin node's grid holding a shape of the given id.
VShape* NewPinShape(VComposite* pin, int localId, COLORREF pen, COLORREF fill) {
    // The new node is not yet a child of the pin. The caller finishes the figure first, then
    // reaches the node through shape->GetNode() and passes it to AddChild. The grid is copied only
    // when the pin itself sits on a node.
    auto* node = new VNode;
    if (VNode* own = pin->GetNode()) node->SetGrid(own->GetGrid());
    auto* shape = new VShape(localId);
    node->SetObject(shape);
    shape->SetGraph(pin->GetGraph());
    shape->SetColor(pen);
    shape->SetBackColor(fill);
    return shape;
}

// The values also index the first dimension of the table in IOArrowFigure, so a further side needs
// a larger table there.
enum class IOSide { Input, Output, Neither };

// The arrow of a behavior's IO pin, its stem drawn once the pin is linked.
void BuildIOArrow(VShape* shape, IOSide side, bool linked, float u, float v) {
    // Segments name their points by number, counted from 1, and are laid down before the points
    // are added. Points 1 to 5 form the closed outline of the arrow; 6 and 7 are the ends of the
    // stem.
    shape->AddSegment(1, 2);
    shape->AddSegment(2, 3);
    shape->AddSegment(3, 4);
    shape->AddSegment(4, 5);
    shape->AddSegment(5, 1);
    if (side == IOSide::Input) {
        // With u = v = 20 the outline runs (17,7), (20,7), (23,10), (20,13), (17,13) and the stem
        // goes from (10,10) to (17,10), so the arrow straddles the right edge of the cell.
        const VPointF pts[7] = {{u - 3, v / 2 - 3}, {u, v / 2 - 3}, {u + 3, v / 2}, {u, v / 2 + 3},
                                {u - 3, v / 2 + 3}, {u / 2, v / 2}, {u - 3, v / 2}};
        for (const VPointF& p : pts) shape->AddPoint(p);
    } else if (side == IOSide::Output) {
        // With u = v = 20 the outline runs (-3,7), (0,7), (3,10), (0,13), (-3,13), across the left
        // edge of the cell, and the stem goes from (3,10) to (10,10).
        const VPointF pts[7] = {{-3, v / 2 - 3}, {0, v / 2 - 3}, {3, v / 2},    {0, v / 2 + 3},
                                {-3, v / 2 + 3}, {3, v / 2},     {u / 2, v / 2}};
        for (const VPointF& p : pts) shape->AddPoint(p);
    }
    // Points 6 and 7 are stored for inputs and outputs even without a link, so IncrementLinkCount
    // can show the stem later by adding the segment alone.
    if (linked) shape->AddSegment(6, 7);
    shape->Update();
}

// Every pin of one side at one layout unit has the same arrow: it is built
// once and copied into each new pin (a pasted block makes two or more).
const VShape& IOArrowFigure(IOSide side, bool linked, float u, float v) {
    struct Kept {
        float u = 0.0f;
        float v = 0.0f;
        std::unique_ptr<VShape> shape;
    };
    static Kept kept[3][2];
    Kept& k = kept[static_cast<int>(side)][linked ? 1 : 0];
    // A changed layout unit replaces the kept shape, which ends the life of the old one. A caller
    // must therefore copy the returned figure at once and not hold on to the reference.
    if (!k.shape || k.u != u || k.v != v) {
        k.shape = std::make_unique<VShape>();
        BuildIOArrow(k.shape.get(), side, linked, u, v);
        k.u = u;
        k.v = v;
    }
    return *k.shape;
}

// Draws the parts, then keeps a rectangle of the view from later drawing.
int DrawProtected(VComposite* pin, CDC* dc, const VPointF& origin, const VPointF& position, float zoom,
                  const VRectF& protect, bool keepPoint) {
    VRectF p = protect;
    // Collapses the area to the pin's own corner, a rectangle without width or height, for pins
    // that have no side to protect.
    if (keepPoint) {
        VPointF q = position - origin;
        p = VRectF(q.x, q.y, q.x, q.y);
    }
    p *= zoom;
    // The qualified call goes past the virtual Draw. A plain pin->Draw would come back to the
    // pin's override, which calls this function, and recurse without end.
    int r = pin->VComposite::Draw(dc, origin, position, zoom);
    if (dc) {
        // The area is cut out of the clip region only after the parts are drawn; done earlier, it
        // would cut into the pin's own figure.
        RECT v = p.ToRect();
        dc->ExcludeClipRect(&v);
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- VParamIn

VParamIn::VParamIn() : VParamIn(0) {}
// type_ is set in the body, after the base constructor has run, so the most derived class has the
// last word: VParamTarget passes through here and then overwrites the value.
VParamIn::VParamIn(int localId) : VParamPin(localId) { type_ = VT_PARAMIN; }

// The triangle and its stem: the triangle's base `base` and its tip `tip`
// below the pin's top edge, or one more than that above its bottom edge
// when flipped; made the first time, moved after.
void VParamPin::BuildTriangle(int flip, float base, float tip, bool filled) {
    // An input passes base 4 and tip 1, an output base 1 and tip 4, so the two point opposite
    // ways. With v = 20 an input has its base at y = 4 and its tip at 1, or at 15 and 18 when
    // flipped.
    float u = UX(), v = UY();
    VPointF pts[5];
    if (!flip) {
        pts[0] = VPointF(u / 2 - 3, base);
        pts[1] = VPointF(u / 2 + 3, base);
        pts[2] = VPointF(u / 2, tip);
        pts[3] = VPointF(u / 2, v / 2);
        pts[4] = VPointF(u / 2, 0);
    } else {
        pts[0] = VPointF(u / 2 - 3, v - (base + 1));
        pts[1] = VPointF(u / 2 + 3, v - (base + 1));
        pts[2] = VPointF(u / 2, v - (tip + 1));
        pts[3] = VPointF(u / 2, v / 2);
        pts[4] = VPointF(u / 2, v);
    }
    VShape* shape = GetPinShape();
    if (!shape) {
        shape = NewPinShape(this, VLID_PINSHAPE, penColor_, GetUIColor(1));
        if (filled) shape->SetFilled(1);
        for (const VPointF& p : pts) shape->AddPoint(p);
        shape->AddSegment(1, 2);
        shape->AddSegment(2, 3);
        shape->AddSegment(3, 1);
        // The stem is drawn only if the pin is linked when the shape is first made. Points 4 and 5
        // are stored in either case, so the stem can be added without new points.
        if (linkCount_ > 0) shape->AddSegment(4, 5);
        shape->Update();
        shape->GetNode()->SetPickable(false);
        AddChild(shape->GetNode());
    } else {
        // Only the positions change for an existing shape; its segments, colors and fill stay as
        // they were made. SetPoint counts from 1, hence i + 1.
        for (int i = 0; i < 5; ++i) shape->SetPoint(i + 1, pts[i]);
        shape->Update();
    }
    // The pin itself covers the 35 percent of the cell next to its edge: with v = 20, y from 0 to
    // 7, or from 13 to 20 when flipped.
    rect_ = !flip ? VRectF(0, 0, u, 0.35f * v) : VRectF(0, 0.65f * v, u, v);
    ++theGeometryChanges;
    shape->SetRect(rect_);
}

// atBottom_ is recorded even when the shape is suppressed, because Draw chooses its protected area
// by it.
int VParamIn::BuildShape(int flip) {
    if (!shapeSuppressed_) BuildTriangle(flip, 4, 1, false);
    atBottom_ = flip;
    return 0;
}

int VParamIn::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    VPointF p = position - origin;
    // These are unzoomed layout units relative to the view's origin; DrawProtected applies the
    // zoom. The area is 7 by 4 near the top edge, or 14 units lower for a pin at the bottom.
    VRectF protect =
        !atBottom_ ? VRectF(p.x + 7, p.y + 1, p.x + 14, p.y + 5) : VRectF(p.x + 7, p.y + 15, p.x + 14, p.y + 19);
    return DrawProtected(this, dc, origin, position, zoom, protect, false);
}

// A pin without a node, or one with a twin, is reported as linked. Otherwise only a link that ends
// at this pin counts; one that merely has it as its source does not.
bool VParamIn::IsUnlinked() {
    if (!node_ || HasTwin()) return false;
    CUIKList links;
    GetLinks(&links);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links.GetCurrent()));
        if (link && link->GetDestinationPin() == node_) return false;
    }
    return true;
}

// One incoming link is enough to fill an input parameter pin.
bool VParamIn::CanAcceptLink() { return !HasTwin() && IsUnlinked(); }

// ---------------------------------------------------------------- VParamTarget

VParamTarget::VParamTarget() : VParamTarget(0) {}
VParamTarget::VParamTarget(int localId) : VParamIn(localId) { type_ = VT_PARAMTARGET; }

int VParamTarget::BuildShape(int flip) {
    if (shapeSuppressed_) {
        atBottom_ = flip;
        return 0;
    }
    float u = UX(), v = UY();
    // With u = v = 20 the first square is (7,12)-(13,18), or (7,1)-(13,7) when flipped. The second
    // one has the same size and lies half a unit cell, v / 2, further down.
    VRectF a = !flip ? VRectF(u / 2 - 3, v - 8, u / 2 + 3, v - 2) : VRectF(u / 2 - 3, 1, u / 2 + 3, 7);
    auto square = [&](int localId, const VRectF& r) {
        // A square that exists already is kept, so building again adds no duplicate.
        if (FindChildById(localId)) return;
        auto* node = new VNode;
        if (node_) node->SetGrid(node_->GetGrid());
        auto* box = new VRectangle(localId);
        node->SetObject(box);
        box->SetFilled(1);
        box->SetColor(penColor_);
        box->SetBackColor(GetUIColor(1));
        box->SetRect(r);
        node->SetPickable(false);
        AddChild(node);
    };
    square(VLID_PINSHAPE, a);
    rect_ = !flip ? VRectF(0, 0.65f * v, u, v) : VRectF(0.5f * u, 0, u, 0.35f * v);
    ++theGeometryChanges;
    VRectF b = a;
    b.Offset(0, v / 2);
    square(VLID_PINSHAPE2, b);
    atBottom_ = flip;
    return 0;
}

int VParamTarget::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    int r = VComposite::Draw(dc, origin, position, zoom);
    if (dc) {
        VRectF p(7, 12, 13, 18);
        // The rectangle is moved while still in layout units and zoomed afterwards; zooming first
        // would mix scaled and unscaled values.
        p.Offset(position - origin);
        p *= zoom;
        RECT v = p.ToRect();
        dc->ExcludeClipRect(&v);
    }
    return r;
}

// ---------------------------------------------------------------- VParamOut

VParamOut::VParamOut() : VParamOut(0) {}
VParamOut::VParamOut(int localId) : VParamPin(localId) { type_ = VT_PARAMOUT; }

// Suppressing the shape holds back the triangle only. The shortcut and breakpoint marks are still
// added, since they tell something about the parameter itself.
int VParamOut::BuildShape(int flip) {
    if (!shapeSuppressed_) BuildTriangle(flip, 1, 4, true);
    if (HasShortcuts()) AddShortcutMark();
    if (breakpoint_) AddBreakpointMark();
    atBottom_ = flip;
    return 0;
}

int VParamOut::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    int r = VComposite::Draw(dc, origin, position, zoom);
    if (dc) {
        // This is the same 7 by 4 area that VParamIn protects, from y + 1 to y + 5 at the top and
        // from y + 15 to y + 19 at the bottom.
        VPointF q = position - origin;
        VRectF p;
        p.left = q.x + 7;
        p.right = p.left + 7;
        p.top = atBottom_ == 1 ? q.y + 15 : q.y + 1;
        p.bottom = p.top + 4;
        p *= zoom;
        RECT v = p.ToRect();
        dc->ExcludeClipRect(&v);
    }
    return r;
}

// ---------------------------------------------------------------- VBehaviorIO

VBehaviorIO::VBehaviorIO() : VBehaviorIO(0) {}
VBehaviorIO::VBehaviorIO(int localId) : VLinkable(localId) { type_ = VT_BEHAVIORIO; }

// Gives null before the shape is built or if the part is of another type. The link counters rely
// on this: they then change the number alone, and BuildShape reads it when it draws the stem.
VShape* VBehaviorIO::GetArrow() {
    VNode* n = FindChildById(VLID_IOSHAPE);
    return n && n->GetObject()->GetType() == VT_SHAPE ? static_cast<VShape*>(n->GetObject()) : nullptr;
}

// The arrow is made once and the flip argument is ignored. Later changes reach it through the link
// counters and ShowActivity, not through another build.
int VBehaviorIO::BuildShape(int) {
    if (FindChildById(VLID_IOSHAPE)) return 0;
    float u = UX(), v = UY();
    VShape* shape = NewPinShape(this, VLID_IOSHAPE, penColor_, GetUIColor(2));
    const IOSide side = IsInput() ? IOSide::Input : IsOutput() ? IOSide::Output : IOSide::Neither;
    shape->CopyFigure(IOArrowFigure(side, linkCount_ != 0, u, v));
    shape->GetNode()->SetPickable(false);
    AddChild(shape->GetNode());
    if (side == IOSide::Input) {
        // With u = 20 this spans x from 15 to 23, which takes in the arrow's tip beyond the cell.
        // The output's rectangle mirrors it, from -3 to 5.
        rect_ = VRectF(0.75f * u, 0, 1.15f * u, v);
        ++theGeometryChanges;
    } else if (side == IOSide::Output) {
        rect_ = VRectF(-0.15f * u, 0, 0.25f * u, v);
        ++theGeometryChanges;
    }
    shape->SetRect(rect_);
    return 0;
}

void VBehaviorIO::IncrementLinkCount() {
    ++linkCount_;
    if (VShape* s = GetArrow()) s->AddSegment(6, 7);
}

void VBehaviorIO::DecrementLinkCount() {
    --linkCount_;
    // The stem goes only with the last link.
    if (linkCount_ == 0)
        if (VShape* s = GetArrow()) s->RemoveSegment(6, 7);
}

QzBehavior* VBehaviorIO::GetOwnerQzBehavior() {
    QzObject* o = GetQzObject();
    return o ? static_cast<QzBehaviorIO*>(o)->GetOwner() : nullptr;
}

// Activity is shown through the selected state of the pin and its arrow, so each call overwrites a
// selection set by other means, in both directions.
void VBehaviorIO::ShowActivity() {
    VNode* arrow = FindChildById(VLID_IOSHAPE);
    QzObject* io = GetQzObject();
    if (!arrow || !io) return;
    bool active = static_cast<QzBehaviorIO*>(io)->IsActive() != 0;
    SetSelected(active);
    arrow->GetObject()->SetSelected(active);
}

VParamAble* VBehaviorIO::GetOwnerBehavior() {
    return parent_ && IsVObjectKindOf(parent_, VT_BEHAVIOR) ? static_cast<VParamAble*>(parent_) : nullptr;
}

bool VBehaviorIO::GetLinks(CUIKList* list) {
    VParamAble* owner = GetOwnerBehavior();
    if (!owner || !qzId_) return false;
    CUIKList own;
    // A caller that only wants the yes or no passes null and a local list stands in. The result
    // counts the whole list, so a list that already holds entries gives true even if this pin has
    // no links.
    if (!list) list = &own;
    owner->GetLinksOfQzID(qzId_, list, 0);
    return list->GetCount() > 0;
}

bool VBehaviorIO::IsUnlinked() {
    VParamAble* owner = GetOwnerBehavior();
    if (!owner || !qzId_ || !GetQzObject()) return true;
    CUIKList links;
    owner->GetLinksOfQzID(qzId_, &links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links.GetCurrent()));
        if (!link) continue;
        int s = link->GetSourceType(), d = link->GetDestinationType();
        // A link between an input and an output fills the pin at once. Between two inputs it
        // counts only at its destination, and between two outputs only at its source, so an input
        // that merely feeds another input still reads as unlinked.
        if (s != d) return false;
        if (s == VT_BEHAVIORINPUT && link->GetDestinationQzID() == qzId_) return false;
        if (s == VT_BEHAVIOROUTPUT && link->GetSourceQzID() == qzId_) return false;
    }
    return true;
}

int VBehaviorIO::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    VPointF p = position - origin;
    VRectF protect;
    if (IsInput())
        protect = VRectF(p.x + 17, p.y + 7, p.x + 21, p.y + 14);
    else if (IsOutput())
        protect = VRectF(p.x, p.y + 7, p.x + 4, p.y + 14);
    // A pin that is neither input nor output hands over an empty rectangle and asks for the
    // collapsed point instead.
    return DrawProtected(this, dc, origin, position, zoom, protect, !IsInput() && !IsOutput());
}
