/*
 * Gives parameters their sources, shortcuts and marks, and pins their pairing and their way to the
 * owning box. Sources and shortcuts are stored as ids and looked up when needed, so entries whose
 * node has gone are noticed and dropped. Pins instead hold plain node pointers to each other,
 * which SetTwin, SetTwinSource and the pin's destructor keep in agreement. Marks are small bitmap
 * child nodes found again by their local id, and questions of ownership are answered from the
 * engine's parameters.
 */
#include "schematic/model/VParam.h"

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

namespace {

int IdOf(void* word) { return static_cast<int>(UIKWordValue(word)); }

bool IsParamNode(VNode* n) { return IsVNodeKindOf(n, VT_PARAM); }

// The engine's class ids the shortcut code tests.
constexpr QZ_CLASSID kOutputParameterClass = 3;
constexpr QZ_CLASSID kParameterOperationClass = 4;
constexpr QZ_CLASSID kBehaviorClass = 8;

}  // namespace

// ---------------------------------------------------------------- VParam

VParam::VParam() : VParam(0) {}
VParam::VParam(int localId) : VLinkable(localId) { type_ = VT_PARAM; }

VParam::~VParam() {
    sourceNodeId_ = 0;
    sourceQzId_ = 0;
    shortcutIds_.RemoveAll();
    sourceType_ = 0;
}

// Asked by the node just before it deletes this element. Elements without an engine object, and
// all elements while the schematic is being cleared, go without a notice.
bool VParam::NeedsDeletionNotice() { return qzId_ != 0 && !IsSchematicClearing() && (IsShortcut() || HasShortcuts()); }

void VParam::SetSource(VNode* node) {
    if (!IsVNodeKindOf(node, VT_OBJECT)) return;
    sourceNodeId_ = node->GetID();
    sourceType_ = node->GetObject()->GetType();
    // A source element with no engine id leaves the earlier sourceQzId_ as it was; only the node
    // id and type are replaced.
    if (QZ_ID id = node->GetObject()->GetQzID()) sourceQzId_ = id;
}

void VParam::SetSourceQzObject(QzObject* object) {
    if (object) sourceQzId_ = object->GetID();
}

VNode* VParam::GetSourceNode() const { return sourceNodeId_ ? GetSchematicNode(sourceNodeId_) : nullptr; }
QzObject* VParam::GetSourceQzObject() const { return sourceQzId_ ? QzGetObject(sourceQzId_) : nullptr; }
// Having no source counts as valid. Only an id that the engine can no longer resolve makes the
// source invalid.
bool VParam::IsSourceValid() const { return sourceQzId_ == 0 || QzGetObject(sourceQzId_) != nullptr; }

QzObject* VParam::GetSourceOwner() const {
    QzObject* source = GetSourceQzObject();
    if (!source || !QzIsChildClassOf(source, kOutputParameterClass)) return nullptr;
    QzObject* owner = static_cast<QzParameterOut*>(source)->GetOwner();
    if (!owner) return nullptr;
    QZ_CLASSID c = owner->GetClassID();
    // The class must match exactly; an owner of a class derived from these two is not accepted.
    return c == kBehaviorClass || c == kParameterOperationClass ? owner : nullptr;
}

QZ_ID VParam::GetSourceOwnerQzID() const {
    QzObject* o = GetSourceOwner();
    return o ? o->GetID() : 0;
}

VNode* VParam::GetSourceOwnerNode() const { return GetNodeFromQzObject(GetSourceOwner()); }

// A behaviour container looks up the position of this node among its shortcuts, while a parameter
// operation gives 0. Without a node, or with an owner of another kind, the answer is -1.
int VParam::GetShortcutIndex() {
    if (!node_) return -1;
    VNode* owner = GetSourceOwnerNode();
    if (IsVNodeKindOf(owner, VT_BEHAVIORCONTAINER))
        return static_cast<VBehaviorContainer*>(owner->GetObject())->GetShortcutIndex(node_);
    if (IsVNodeKindOf(owner, VT_PARAMOP)) return 0;
    return -1;
}

bool VParam::IsParameterOwnedWithin(VNode* node) {
    if (!node) return false;
    QzObject* p = GetQzObject();
    if (!p || !QzIsChildClassOf(p, kOutputParameterClass)) return false;
    VNode* n = GetNodeFromQzObject(static_cast<QzParameterOut*>(p)->GetOwner());
    // Climbs from the node that owns the output parameter, and that node itself counts. If box B
    // sits in box A and owns the parameter, both A and B answer true. The climb ends at the first
    // node that is not a parameter-bearing box.
    while (n && IsVNodeKindOf(n, VT_PARAMABLE)) {
        if (n == node) return true;
        n = n->GetParent();
    }
    return false;
}

int VParam::AddShortcut(VNode* node) {
    if (!IsParamNode(node)) return 0;
    shortcutIds_.AddTail(UIKWord(node->GetID()));
    // The mark comes with the first shortcut and is taken away by RemoveShortcutID with the last.
    // AddShortcutID leaves the mark alone.
    if (!FindChildById(VLID_SHORTCUT_MARK)) AddShortcutMark();
    return 0;
}

int VParam::AddShortcutID(int id) {
    if (IsParamNode(GetSchematicNode(id))) shortcutIds_.AddTail(UIKWord(id));
    return 0;
}

int VParam::RemoveShortcut(VNode* node) {
    if (!IsParamNode(node)) return 0;
    return RemoveShortcutID(node->GetID());
}

// Takes a bare id without looking up the node, so an entry can still be removed after its node has
// gone.
int VParam::RemoveShortcutID(int id) {
    shortcutIds_.Remove(UIKWord(id));
    if (shortcutIds_.GetCount() == 0 && FindChildById(VLID_SHORTCUT_MARK)) RemoveShortcutMark();
    return 0;
}

void VParam::PurgeShortcuts() {
    // The cursor is moved on only past entries that stay; after RemoveCurrent it is taken to stand
    // on the next entry already.
    for (shortcutIds_.Rewind(); !shortcutIds_.IsAtEnd();) {
        if (IsParamNode(GetSchematicNode(IdOf(shortcutIds_.GetCurrent()))))
            shortcutIds_.Next();
        else
            shortcutIds_.RemoveCurrent();
    }
}

void VParam::GetShortcutNodes(CUIKList* list) {
    if (!list) return;
    bool stale = false;
    for (shortcutIds_.Rewind(); !shortcutIds_.IsAtEnd(); shortcutIds_.Next()) {
        VNode* n = GetSchematicNode(IdOf(shortcutIds_.GetCurrent()));
        if (IsParamNode(n))
            list->AddTail(n);
        else
            stale = true;
    }
    // Purging waits until the walk is over because it uses the same list cursor. The caller's list
    // is added to, not emptied first.
    if (stale) PurgeShortcuts();
}

// Creates the mark's node, or takes the existing one and refreshes its bitmap and place, so it may
// be called again. If the child with this id holds something other than a bitmap, shape stays null
// and only the position is set.
VNode* VParam::AddMark(int localId) {
    VNode* node = FindChildById(localId);
    VBitmapShape* shape = nullptr;
    if (!node) {
        node = new VNode;
        shape = new VBitmapShape(localId);
        node->SetObject(shape);
        node->SetPickable(false);
        AddChild(node);
    } else if (node->GetObject()->GetType() == VT_BITMAPSHAPE) {
        shape = static_cast<VBitmapShape*>(node->GetObject());
    }
    int bitmap = 58;
    if (localId == VLID_SOURCE_MARK) {
        VNode* parentNode = parent_ ? parent_->GetNode() : nullptr;
        // Bitmap 51 shows that the parameter is owned somewhere inside the box this element sits
        // in. Without a parent node the choice falls to 49.
        bitmap = parentNode && IsParameterOwnedWithin(parentNode) ? 51 : 49;
    } else if (localId == VLID_SHORTCUT_MARK) {
        bitmap = 50;
    }
    float w = static_cast<float>(GetSchematicSmallIconSize());
    if (shape) {
        shape->SetResourceBitmap(bitmap);
        shape->SetRect(VRectF(0, 0, w, w));
        shape->SetBackColor(GetUIColor(1));
    }
    if (IsVTypeDerivedFrom(type_, VT_PARAMLOCAL)) {
        if (localId == VLID_SHORTCUT_MARK) static_cast<VParamLocal*>(this)->RemoveIcon();
        // Centres the mark in one schematic unit: with a unit of 20 and an icon of 8, each offset
        // is 10 - 4 = 6. The shortcut mark takes the place of the local's own icon, which
        // RemoveMark brings up to date again.
        node->SetPosition(VPointF(SchematicUnitX() * 0.5f - w * 0.5f, SchematicUnitY() * 0.5f - w * 0.5f));
    } else {
        node->SetPosition(VPointF(0, rect_.bottom - w));
    }
    return node;
}

void VParam::RemoveMark(int localId) {
    VNode* node = FindChildById(localId);
    if (node && node->GetObject()->GetType() == VT_BITMAPSHAPE) RemoveChild(node, false);
    if (IsVTypeDerivedFrom(type_, VT_PARAMLOCAL)) static_cast<VParamLocal*>(this)->UpdateIcon();
}

VNode* VParam::AddSourceMark() { return AddMark(VLID_SOURCE_MARK); }
void VParam::RemoveSourceMark() { RemoveMark(VLID_SOURCE_MARK); }
VNode* VParam::AddShortcutMark() { return AddMark(VLID_SHORTCUT_MARK); }
void VParam::RemoveShortcutMark() { RemoveMark(VLID_SHORTCUT_MARK); }
VNode* VParam::AddBreakpointMark() { return AddMark(VLID_BREAKPOINT_MARK); }
void VParam::RemoveBreakpointMark() { RemoveMark(VLID_BREAKPOINT_MARK); }

// Answers 1 only when the breakpoint is new, so the mark is added once however often this is
// called.
int VParam::SetBreakpoint() {
    if (breakpoint_) return 0;
    breakpoint_ = 1;
    AddBreakpointMark();
    return 1;
}

void VParam::ClearBreakpoint() {
    int was = breakpoint_;
    breakpoint_ = 0;
    if (was) RemoveBreakpointMark();
}

// ---------------------------------------------------------------- VParamPin

VParamPin::VParamPin() : VParamPin(0) {}
VParamPin::VParamPin(int localId) : VParam(localId) { type_ = VT_PARAMPIN; }

namespace {

VParamPin* PinOfNode(VNode* node) {
    return IsVNodeKindOf(node, VT_PARAMPIN) ? static_cast<VParamPin*>(node->GetObject()) : nullptr;
}

}  // namespace

// VNode's destructor leaves the element its node pointer, so node_ can still be compared here and
// partners that name this pin let go of it.
VParamPin::~VParamPin() {
    SetTwin(nullptr);
    SetTwinSource(nullptr);
}

// Each end is let go of only while it still names this pin: a pin may have
// been paired anew since.
void VParamPin::SetTwin(VNode* node) {
    if (VParamPin* old = PinOfNode(twin_); old && old->twinSource_ == node_) old->twinSource_ = nullptr;
    twin_ = node;
    VParamPin* twin = PinOfNode(node);
    if (!twin || !node_) return;
    // The new twin may already be paired with another pin, which would go on naming it. With A
    // paired to B, calling SetTwin(B) on C clears A's twin before B's source becomes C.
    if (VParamPin* rival = PinOfNode(twin->twinSource_); rival && rival != this && rival->twin_ == node)
        rival->twin_ = nullptr;
    twin->twinSource_ = node_;
}

// The mirror of SetTwin: it sets the upstream end and makes the source name this pin as its twin.
// With a null node it only unpairs.
void VParamPin::SetTwinSource(VNode* node) {
    if (VParamPin* old = PinOfNode(twinSource_); old && old->twin_ == node_) old->twin_ = nullptr;
    twinSource_ = node;
    VParamPin* source = PinOfNode(node);
    if (!source || !node_) return;
    if (VParamPin* rival = PinOfNode(source->twin_); rival && rival != this && rival->twinSource_ == node)
        rival->twinSource_ = nullptr;
    source->twin_ = node_;
}

// Carries the name up along twinSource_ and then down along twin_, so the whole chain ends up with
// this pin's name. Each walk stops where no partner pin follows, so pairings must not form a ring.
void VParamPin::PropagateName() {
    const char* name = GetName();
    for (VNode* n = twinSource_; n && IsVNodeKindOf(n, VT_PARAMPIN);) {
        auto* pin = static_cast<VParamPin*>(n->GetObject());
        pin->SetName(name);
        n = pin->twinSource_;
    }
    for (VNode* n = twin_; n && IsVNodeKindOf(n, VT_PARAMPIN);) {
        auto* pin = static_cast<VParamPin*>(n->GetObject());
        pin->SetName(name);
        n = pin->twin_;
    }
}

VShape* VParamPin::GetPinShape() {
    VNode* n = FindChildById(VLID_PINSHAPE);
    return n && n->GetObject()->GetType() == VT_SHAPE ? static_cast<VShape*>(n->GetObject()) : nullptr;
}

void VParamPin::AddLinkRef() {
    ++linkCount_;
    if (VShape* s = GetPinShape()) s->AddSegment(4, 5);
}

void VParamPin::ReleaseLinkRef() {
    --linkCount_;
    // The segment stays until the last link lets go: with two links the first release leaves a
    // count of 1 and changes nothing in the shape.
    if (linkCount_ == 0)
        if (VShape* s = GetPinShape()) s->RemoveSegment(4, 5);
}

bool VParamPin::IsLinked(CUIKList* list) {
    CUIKList own;
    if (!list) list = &own;
    VParamAble* owner = GetOwnerBehavior();
    if (!owner || !qzId_) return false;
    owner->GetLinksOfQzID(qzId_, list, 0);
    // The whole list is counted, not just what was added here, so a caller passing its own list
    // should pass it empty.
    return list->GetCount() > 0;
}

void VParamPin::SetShapeSuppressed(int value) {
    shapeSuppressed_ = value;
    BuildShape(0);
}

VNode* VParamPin::GetOwnerNode() const {
    return parent_ && IsVObjectKindOf(parent_, VT_PARAMABLE) ? parent_->GetNode() : nullptr;
}

VParamAble* VParamPin::GetOwner() const {
    VNode* n = GetOwnerNode();
    return n ? static_cast<VParamAble*>(n->GetObject()) : nullptr;
}

VParamAble* VParamPin::GetOwnerBehavior() const {
    VParamAble* o = GetOwner();
    return o && IsVObjectKindOf(o, VT_BEHAVIOR) ? o : nullptr;
}

VParamAble* VParamPin::GetOwnerParamOp() const {
    VParamAble* o = GetOwner();
    return o && IsVObjectKindOf(o, VT_PARAMOP) ? o : nullptr;
}

QzBehavior* VParamPin::GetOwnerQzBehavior() const {
    VParamAble* b = GetOwnerBehavior();
    // The cast relies on elements of kind VT_BEHAVIOR being behaviour containers, which the kind
    // test in GetOwnerBehavior settles.
    return b ? static_cast<VBehaviorContainer*>(b)->GetQzBehavior() : nullptr;
}

QzObject* VParamPin::GetOwnerQzObject() const {
    VParamAble* b = GetOwnerBehavior();
    return b ? b->GetQzOwner() : nullptr;
}

int VParamPin::IsOwnerBuildingBlock() const {
    VParamAble* b = GetOwnerBehavior();
    return b && static_cast<VBehaviorContainer*>(b)->IsBuildingBlock() ? 1 : 0;
}

// Finds the pin or local on the owning box that this pin is wired to directly in the engine. An
// input follows its shared source to an input pin of the owner, or its direct source to a local
// parameter. An output takes the first destination that has an output pin on the owner. Other
// wirings give null.
VNode* VParamPin::FindPeerInOwner() const {
    if (!parent_ || !parent_->CanTakeLink()) return nullptr;
    auto* owner = static_cast<VParamAble*>(parent_);
    QzObject* p = qzId_ ? QzGetObject(qzId_) : nullptr;
    if (!p) return nullptr;
    constexpr QZ_CLASSID kInputParameterClass = 2;
    constexpr QZ_CLASSID kLocalParameterClass = 45;
    if (QzIsChildClassOf(p, kInputParameterClass)) {
        auto* in = static_cast<QzParameterIn*>(p);
        if (QzParameterIn* shared = in->GetSharedSource()) return owner->GetInputPinOf(shared);
        QzParameterOut* direct = in->GetDirectSource();
        if (direct && direct->GetClassID() == kLocalParameterClass)
            return owner->GetLocalParameterNodeOf(static_cast<QzParameterLocal*>(direct));
        return nullptr;
    }
    if (QzIsChildClassOf(p, kOutputParameterClass)) {
        auto* out = static_cast<QzParameterOut*>(p);
        for (int i = 0; i < out->GetDestinationCount(); ++i) {
            QzParameterOut* d = out->GetDestination(i);
            if (!d || !QzIsChildClassOf(d, kOutputParameterClass)) continue;
            if (VNode* pin = owner->GetOutputPinOf(d)) return pin;
        }
    }
    return nullptr;
}
