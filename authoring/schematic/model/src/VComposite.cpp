/*
 * Implements elements made up of child nodes, and on top of them the starter and comment boxes. A
 * composite stores the ids of its nodes, not pointers, and resolves them on use, so a node that is
 * gone shows up as an entry that no longer resolves. Parts() keeps a resolved copy of that list
 * for drawing and indexed access, checked against global change counters. PickChild() records the
 * active child and element that the mouse handlers read later. List order is drawing order, back
 * to front.
 */
#include "schematic/model/VComposite.h"

#include "host/Errors.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKString.h"

namespace {

int ChildIdOf(void* word) { return static_cast<int>(UIKWordValue(word)); }

// A child entry is valid while its id names a node that holds an element.
VNode* Resolve(void* word) {
    VNode* n = GetSchematicNode(ChildIdOf(word));
    return n && n->GetObject() ? n : nullptr;
}

// Adds both loss counters, so a rise in either makes the saved sum differ and the kept parts go
// stale.
std::uint64_t NodeLosses() { return TheObjectManager.GetGraphNodeLosses() + theElementLosses; }

}  // namespace

// An entry that did not resolve may do so later without any loss being counted. A copy with such
// holes therefore stands only until the next geometry change, while a full one also survives
// those.
bool VComposite::PartsFresh() const {
    return !partsStale_ && partsLosses_ == NodeLosses() && (!partsHaveHoles_ || partsChanges_ == theGeometryChanges);
}

VComposite::VComposite() : VComposite(0) {}
VComposite::VComposite(int localId) : VObject(localId) { type_ = VT_COMPOSITE; }

// The ids are copied and the list emptied before the first release, so nothing run by a release
// can meet a half-walked list. Each id is resolved again at its turn, which skips a node that an
// earlier release took with it.
VComposite::~VComposite() {
    CUIKList ids;
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) ids.AddTail(children_.GetCurrent());
    children_.RemoveAll();
    for (ids.Rewind(); !ids.IsAtEnd(); ids.Next())
        if (VNode* n = Resolve(ids.GetCurrent())) n->Release();
}

const std::vector<VComposite::Part>& VComposite::Parts() {
    if (!PartsFresh()) {
        parts_.clear();
        partsHaveHoles_ = false;
        for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) {
            VNode* n = Resolve(children_.GetCurrent());
            VObject* e = n ? n->GetObject() : nullptr;
            // An entry that does not resolve still gets a slot with null pointers, so index i here
            // and index i in children_ mean the same child.
            parts_.push_back(Part{ChildIdOf(children_.GetCurrent()), n, e, e ? e->GetLocalId() : 0});
            if (!n) partsHaveHoles_ = true;
        }
        partsStale_ = false;
        partsLosses_ = NodeLosses();
        partsChanges_ = theGeometryChanges;
        // The local ids were copied in this same walk, so FindPart need not read them again.
        partsIds_ = theLocalIdChanges;
    }
    return parts_;
}

// Stages 0 and 1 fetch the node and its element; from 2 on, the composite's own stages follow,
// shifted by 2. Stage 3 thus becomes Prefetch(1), which fetches the nodes and elements of the
// parts. Each stage reads pointers the one before it brought in, so call them in rising order.
void PrefetchBoxStage(const VNode* node, int stage) {
    if (!node) return;
    if (stage == 0) {
        PrefetchLines(node, sizeof(VNode));
    } else if (stage == 1) {
        if (node->GetObject()) PrefetchLines(node->GetObject(), sizeof(VComposite));
    } else if (IsVObjectKindOf(node->GetObject(), VT_COMPOSITE)) {
        static_cast<const VComposite*>(node->GetObject())->Prefetch(stage - 2);
    }
}

void VComposite::Prefetch(int stage) const {
    // Prefetching never rebuilds the parts: with a stale copy it would have to read the very
    // memory it is meant to fetch ahead.
    if (!PartsFresh()) return;
    if (stage == 0) {
        PrefetchLines(parts_.data(), parts_.size() * sizeof(Part));
        return;
    }
    for (const Part& part : parts_) {
        if (!part.node) continue;
        if (stage == 1) {
            PrefetchLines(part.node, sizeof(VNode));
            PrefetchLines(part.element, sizeof(VComposite));
        } else if (IsVObjectKindOf(part.element, VT_COMPOSITE)) {
            static_cast<const VComposite*>(part.element)->Prefetch(stage - 2);
        }
    }
}

int VComposite::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    Prefetch(1);
    // Parts may be added or go while drawing (a box builds itself): the
    // parts there were at the start, each as the list stands when reached.
    int n = children_.GetCount();
    for (int i = 0; i < n; ++i) {
        // Asked for again on each turn, as DrawAt may change the list and a rebuild would leave a
        // held reference showing other contents. If five parts shrink to three while drawing,
        // index 3 ends the loop.
        const std::vector<Part>& parts = Parts();
        if (size_t(i) >= parts.size()) break;
        VNode* c = parts[size_t(i)].node;
        if (c && c->IsVisible()) c->DrawAt(dc, &origin, position, zoom);
    }
    return 0;
}

int VComposite::Scale(float sx, float sy) {
    for (int i = 0; i < children_.GetCount(); ++i)
        if (VNode* c = Resolve(children_.GetAt(i))) c->GetObject()->Scale(sx, sy);
    return 0;
}

// Returns the result for this element itself; what the parts return is dropped.
int VComposite::SetHighlight(bool on) {
    int was = VObject::SetHighlight(on);
    for (int i = 0; i < children_.GetCount(); ++i)
        if (VObject* e = GetChildElement(i)) e->SetHighlight(on);
    return was;
}

void VComposite::SetColor(COLORREF color) {
    VObject::SetColor(color);
    for (int i = 0; i < children_.GetCount(); ++i)
        if (VNode* c = Resolve(children_.GetAt(i))) c->GetObject()->SetColor(color);
}

void VComposite::SetBackColor(COLORREF color) {
    VObject::SetBackColor(color);
    for (int i = 0; i < children_.GetCount(); ++i)
        if (VNode* c = Resolve(children_.GetAt(i))) c->GetObject()->SetBackColor(color);
}

// Sets rect_ to the union of the child boxes, hidden children included. Boxes (10,10,20,20) and
// (30,5,40,15) give (10,5,40,20). With no child that resolves, rect_ becomes a default rectangle.
void VComposite::FitToChildren() {
    VRectF acc;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* c = Resolve(children_.GetAt(i));
        if (!c) continue;
        VRectF b = c->GetBoundingRect();
        acc = acc.IsNull() ? b : (acc | b);
    }
    rect_ = acc;
    ++theGeometryChanges;
}

// Walks from the last entry to the first, so of two overlapping children the one drawn on top
// wins. A miss clears both active pointers.
VNode* VComposite::PickChild(const VPointF& p) {
    VNode* picked = nullptr;
    bool invalid = false;
    for (int i = children_.GetCount() - 1; i >= 0; --i) {
        VNode* c = Resolve(children_.GetAt(i));
        if (!c) {
            invalid = true;
            continue;
        }
        if (c->IsVisible() && c->IsPickable() && c->HitTest(p, 0.0f)) {
            picked = c;
            break;
        }
    }
    activeChild_ = picked;
    if (!picked) {
        activeElement_ = nullptr;
    } else {
        // A picked composite goes on to pick among its own children, with the point made relative
        // to its node: (50,30) on a node at (40,10) becomes (10,20). It keeps that result itself;
        // this level still returns its direct child.
        activeElement_ = picked->GetObject();
        if (IsVObjectKindOf(activeElement_, VT_COMPOSITE))
            static_cast<VComposite*>(activeElement_)->PickChild(p - picked->GetPosition());
    }
    // Left until after the loop, since removing entries during it would shift the indexes being
    // walked.
    if (invalid) PurgeInvalidChildren();
    return picked;
}

// No reference is added, yet RemoveChild and the destructor release the node: on success the
// caller's reference passes to the composite. On an error it stays with the caller. The kind check
// comes first because the element is used below without a null test.
int VComposite::AddChild(VNode* node) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return AppError::BadArgument;
    void* id = UIKWord(node->GetID());
    if (children_.Contains(id)) return AppError::AlreadyAPart;
    children_.AddTail(id);
    ChildrenChanged();
    node->GetObject()->SetParent(this);
    return 0;
}

int VComposite::RemoveChild(VNode* node, bool refit) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return AppError::BadArgument;
    if (!children_.Remove(UIKWord(node->GetID()))) return AppError::NotInList;
    ChildrenChanged();
    if (activeChild_ == node) {
        activeChild_ = nullptr;
        activeElement_ = nullptr;
    }
    // The last use of node here: its id and the active pointers are already gone, and the release
    // may destroy it. The refit then covers only the remaining children.
    node->Release();
    if (refit) FitToChildren();
    return 0;
}

int VComposite::RemoveAllChildren() {
    CUIKList ids;
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) ids.AddTail(children_.GetCurrent());
    children_.RemoveAll();
    ChildrenChanged();
    // Cleared before the releases, so the active pointers never refer to a node or element that is
    // going away.
    activeChild_ = nullptr;
    activeElement_ = nullptr;
    for (ids.Rewind(); !ids.IsAtEnd(); ids.Next()) {
        if (VNode* n = Resolve(ids.GetCurrent())) {
            n->GetObject()->SetParent(nullptr);
            n->Release();
        }
    }
    return 0;
}

// Null means either an index out of range or an entry that does not resolve, so callers looping up
// to the child count must test each result.
VNode* VComposite::GetChild(int index) {
    if (index < 0 || index >= children_.GetCount()) return nullptr;
    // Through the kept parts, made now if need be: callers walk the parts by
    // index, and the pass that draws the element next reads the same list.
    const Part* part = PartAt(index);
    return part ? part->node : nullptr;
}

VObject* VComposite::GetChildElement(int index) {
    const Part* part = PartAt(index);
    return part ? part->element : nullptr;
}

// The pointer leads into parts_ and is good only until the next rebuild; use it at once and do not
// keep it.
const VComposite::Part* VComposite::PartAt(int index) {
    if (index < 0 || index >= children_.GetCount()) return nullptr;
    const std::vector<Part>& parts = Parts();
    return static_cast<size_t>(index) < parts.size() ? &parts[static_cast<size_t>(index)] : nullptr;
}

VNode* VComposite::FindChildById(int localId) {
    // Kept parts that still stand name the same nodes side by side (a pass
    // has just drawn them): no walk of the list and its ids.
    if (PartsFresh())
        if (VNode* n = FindPart(localId)) return n;
    // Lookups in list order cost one step each: try the entry after the cursor.
    if (!children_.IsAtEnd() && children_.Next()) {
        VNode* n = Resolve(children_.GetCurrent());
        if (n && n->GetObject()->GetLocalId() == localId) return n;
    }
    for (children_.Rewind(); !children_.IsAtEnd(); children_.Next()) {
        VNode* n = Resolve(children_.GetCurrent());
        // Returning here leaves the list cursor on the match, which is what lets a lookup of the
        // following entry succeed in one step next time.
        if (n && n->GetObject()->GetLocalId() == localId) return n;
    }
    return nullptr;
}

VNode* VComposite::FindPart(int localId) {
    Parts();
    // The ids are compared in the list itself: the parts' elements lie apart
    // in memory, and a look-up would read each one. They are read again only
    // after some element's id changed.
    if (partsIds_ != theLocalIdChanges) {
        for (Part& part : parts_)
            if (part.node) part.localId = part.element->GetLocalId();
        partsIds_ = theLocalIdChanges;
    }
    for (const Part& part : parts_)
        if (part.node && part.localId == localId) return part.node;
    return nullptr;
}

// Appends node pointers, not the ids that children_ holds, and does not empty the caller's list
// first.
void VComposite::GetChildrenOfType(CUIKList* list, int code) {
    if (!list) return;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* n = GetSchematicNode(ChildIdOf(children_.GetAt(i)));
        if (IsVNodeKindOf(n, code)) list->AddTail(n);
    }
}

int VComposite::BringChildToFront(VNode* node) {
    // A node that keeps its place, such as the comment's background box, must stay beneath the
    // parts drawn after it.
    if (!node || node->KeepsPlace()) return 0;
    void* id = UIKWord(node->GetID());
    if (children_.GetTail() == id) return 1;
    if (children_.GetHead() == id) return 1;
    if (!children_.Remove(id)) return 0;
    children_.AddTail(id);
    ChildrenChanged();
    return 1;
}

void VComposite::SetActiveChild(VNode* node) {
    activeChild_ = node;
    if (node) activeElement_ = node->GetObject();
}

QzObject* VComposite::GetActiveChildQzObject() { return activeElement_ ? activeElement_->GetQzObject() : nullptr; }

void VComposite::PurgeInvalidChildren() {
    bool removed = false;
    for (children_.Rewind(); !children_.IsAtEnd();) {
        if (Resolve(children_.GetCurrent())) {
            children_.Next();
        } else {
            // No Next() on this branch: the loop counts on the removal to move the cursor on to
            // the following entry.
            children_.RemoveCurrent();
            removed = true;
        }
    }
    // Nothing gone, nothing changed: kept anchors and the list's copy stand.
    if (removed) ChildrenChanged();
}

// For a list whose ids are already in place but whose elements do not yet point back here. Entries
// that do not resolve are dropped afterwards.
int VComposite::AdoptChildren() {
    for (int i = 0; i < children_.GetCount(); ++i)
        if (VNode* n = Resolve(children_.GetAt(i))) n->GetObject()->SetParent(this);
    PurgeInvalidChildren();
    return 0;
}

int VComposite::RemoveChildAt(int index) {
    if (index < 0 || index >= children_.GetCount()) return 0;
    // Called only to put the cursor on the entry that RemoveCurrent takes out; the returned id is
    // not needed.
    children_.GetAt(index);
    children_.RemoveCurrent();
    ChildrenChanged();
    return 1;
}

// Unlike RemoveChild, this does not release the node, so its reference passes back to the caller.
int VComposite::DetachChild(VNode* node) {
    if (!node) return 0;
    ChildrenChanged();
    return children_.Remove(UIKWord(node->GetID())) ? 1 : 0;
}

// ---------------------------------------------------------------- VLinkable

VLinkable::VLinkable() : VLinkable(0) {}
// Each constructor sets type_ after its base has run, so the most derived one wins: a VStarter
// goes through VT_COMPOSITE and VT_LINKABLE before ending as VT_STARTER.
VLinkable::VLinkable(int localId) : VComposite(localId) { type_ = VT_LINKABLE; }

// ---------------------------------------------------------------- VStarter

VStarter::VStarter() : VStarter(0) {}
VStarter::VStarter(int localId) : VLinkable(localId) { type_ = VT_STARTER; }

// Builds a five-point arrow pointing right. With units of 20 by 20 the tip lies at (30,10) and the
// box is 30 by 20.
int VStarter::Build() {
    float ux = SchematicUnitX(), uy = SchematicUnitY();
    auto* node = new VNode;
    auto* shape = new VShape(VLID_STARTERSHAPE);
    node->SetObject(shape);
    shape->AddPoint(0, 0);
    shape->AddPoint(ux, 0);
    shape->AddPoint(1.5f * ux, 0.5f * uy);
    shape->AddPoint(ux, uy);
    shape->AddPoint(0, uy);
    // Segments name points by their order of adding, counted from 1; the last one, 5 to 1, closes
    // the outline.
    shape->AddSegment(1, 2);
    shape->AddSegment(2, 3);
    shape->AddSegment(3, 4);
    shape->AddSegment(4, 5);
    shape->AddSegment(5, 1);
    shape->SetColor(GetUIColor(7));
    shape->SetBackColor(GetUIColor(1));
    shape->Update();
    node->SetPickable(false);
    AddChild(node);
    rect_ = VRectF(0, 0, 1.5f * ux, uy);
    ++theGeometryChanges;
    shape->SetRect(rect_);
    return 0;
}

// ---------------------------------------------------------------- VComment

VComment::VComment() : VComment(0) {}
VComment::VComment(int localId) : VLinkable(localId) { type_ = VT_COMMENT; }

int VComment::Build() {
    rect_ = VRectF(0, 0, 100.0f, 60.0f);
    ++theGeometryChanges;
    auto* node = new VNode;
    auto* box = new VRectangle(VLID_COMMENT_RECT);
    node->SetObject(box);
    box->SetRect(rect_);
    box->SetFilled(1);
    box->SetColor(GetUIColor(0));
    box->SetBackColor(GetUIColor(0));
    box->SetLineWidth(1.0f);
    // Added first and held there, so the text is drawn over the box.
    node->SetKeepsPlace(true);
    AddChild(node);
    auto* textNode = new VNode;
    auto* text = new VText(VLID_COMMENT_TEXT);
    textNode->SetObject(text);
    text->SetFitted(0);
    text->SetTextAndFit("Comment");
    // A margin of 4 on each side of the 100 by 60 box; Resize keeps the same margin.
    text->SetRect(VRectF(4, 4, 96, 56));
    text->SetWordWrap(1);
    // Clicks on the text fall through to the box, the element OnMouseDown looks for.
    textNode->SetPickable(false);
    AddChild(textNode);
    // Goes to the base directly, as this class's own SetName would write the text part a second
    // time.
    VObject::SetName("Comment");
    return 0;
}

void VComment::SetName(const char* text) {
    VNode* n = FindChildById(VLID_COMMENT_TEXT);
    if (n && n->GetObject()->GetType() == VT_TEXT) static_cast<VText*>(n->GetObject())->SetTextAndFit(text);
    VObject::SetName(text);
}

// Reads the text part, not the name kept by the base, and gives null when that part is missing.
const char* VComment::GetName() {
    VNode* n = FindChildById(VLID_COMMENT_TEXT);
    if (n && n->GetObject()->GetType() == VT_TEXT) return static_cast<VText*>(n->GetObject())->GetText();
    return nullptr;
}

// The size is also an output: it is raised to at least two units by one, and the caller sees the
// result. With units of 20, a request for (10,50) becomes (40,50). Setting right and bottom
// straight from it relies on the box starting at 0,0, as Build makes it.
void VComment::Resize(VPointF& size) {
    if (rect_.Width() == size.x && rect_.Height() == size.y) return;
    float ux = SchematicUnitX(), uy = SchematicUnitY();
    if (size.x < 2 * ux) size.x = 2 * ux;
    if (size.y < uy) size.y = uy;
    rect_.right = size.x;
    rect_.bottom = size.y;
    ++theGeometryChanges;
    VNode* n = FindChildById(VLID_COMMENT_RECT);
    if (n && n->GetObject()->GetType() == VT_RECTANGLE) n->GetObject()->SetRect(rect_);
    n = FindChildById(VLID_COMMENT_TEXT);
    if (n && n->GetObject()->GetType() == VT_TEXT)
        n->GetObject()->SetRect(VRectF(rect_.left + 4.0f, rect_.top + 4.0f, rect_.right - 4.0f, rect_.bottom - 4.0f));
    n = FindChildById(VLID_COMMENT_RECT2);
    // Build does not add this part, so it may be absent. It sits one unit plus 1 from the right
    // edge: x is 79 for a width of 100 and a unit of 20.
    if (n && n->GetObject()->GetType() == VT_RECTANGLE) n->SetPosition(VPointF(rect_.right - ux - 1.0f, 0));
}

void VComment::SetMinimized(int flag) {
    if (flag == minimized_) return;
    minimized_ = flag;
    if (flag) {
        // Must be saved before the Resize below overwrites rect_. The small size equals the
        // minimum Resize allows, so it passes unchanged.
        savedSize_ = VPointF(rect_.Width(), rect_.Height());
        VPointF small(2 * SchematicUnitX(), SchematicUnitY());
        Resize(small);
    } else {
        // A copy, because Resize may alter its argument and savedSize_ should keep the stored
        // value.
        VPointF back = savedSize_;
        Resize(back);
    }
}

int VComment::OnMouseDown() {
    // Relies on an earlier PickChild having set the active element. Only a press on the background
    // box of an open comment starts resizing.
    if (activeElement_ && activeElement_->GetLocalId() == VLID_COMMENT_RECT && !minimized_) {
        if (CUIKActionManager* actions = GetHost()->GetActionManager()) {
            actions->StartAction(CUIKString("Sc ResizePostIt"), nullptr);
            actions->ProcessActions();
        }
    }
    return 0;
}

int VComment::OnDoubleClick() {
    if (activeElement_) SetMinimized(!minimized_);
    return 0;
}
