/*
 * Keeps a schematic box in step with an engine parameter operation that has up to two inputs and
 * one output. CreateOperation and SetOperation change the engine object and then call
 * AnalyseParamOp, which drops the old pins, refreshes body and caption and makes a pin for each
 * parameter found. Local ids tie the two sides together: a parameter's index added to VLID_INPARAM
 * or VLID_OUTPARAM is the id of its pin. The operation must be bound to the box before
 * AnalyseParamOp runs, because it is read back through GetQzOperation. Export gives a pin a
 * counterpart on the enclosing behavior and links the two as twins.
 */
#include "schematic/model/VParamOp.h"

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "host/Errors.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

namespace {

// The type the engine gives a parameter whose type is missing.
constexpr QzGUID kNoParameterType{0x1CB10760, 0x419F50C5};

// Accepts a null manager, which lets callers convert their types before they check the manager.
QzGUID TypeGuid(QzParameterManager* pm, int type) {
    if (type == -1 || !pm) return kNoParameterType;
    return pm->ParameterTypeToGuid(type);
}

}  // namespace

VParamOp::VParamOp() : VParamOp(0) {}
VParamOp::VParamOp(int localId) : VParamAble(localId) { type_ = VT_PARAMOP; }
VParamOp::~VParamOp() = default;

// Compares the exact class id, so the cast is made for that class alone; anything else bound to
// the box gives null.
QzParameterOperation* VParamOp::GetQzOperation() {
    QzObject* o = GetQzOwner();
    return o && o->GetClassID() == QZCID_PARAMETEROPERATION ? static_cast<QzParameterOperation*>(o) : nullptr;
}

// Passes the highlight on to the body, caption and other parts but leaves the pins as they are.
// Returns what the base class reports for its own change.
int VParamOp::SetHighlight(bool on) {
    int old = VObject::SetHighlight(on);
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* child = GetChild(i);
        if (!child || !child->GetObject()) continue;
        if (IsVObjectKindOf(child->GetObject(), VT_PARAMPIN)) continue;
        child->GetObject()->SetHighlight(on);
    }
    // Done after the loop, which walks children_ by index.
    PurgeInvalidChildren();
    return old;
}

VNode* VParamOp::AddInputParameter() {
    ++addedInputs_;
    AnalyseParamOp();
    return nullptr;
}

VNode* VParamOp::AddOutputParameter() {
    ++addedOutputs_;
    AnalyseParamOp();
    return nullptr;
}

int VParamOp::RemoveInputParameter(int, int) { return 0; }
int VParamOp::RemoveOutputParameter(int, int) { return 0; }

// 0 or 1 for the operation's own inputs and -1 for a null or foreign parameter. Callers must test
// for -1 before adding the result to VLID_INPARAM.
int VParamOp::GetInputParameterIndex(QzParameterIn* p) {
    QzParameterOperation* op = GetQzOperation();
    if (!op || !p) return -1;
    if (p == op->GetInParameter1()) return 0;
    if (p == op->GetInParameter2()) return 1;
    return -1;
}

int VParamOp::GetOutputParameterIndex(QzParameterOut* p) {
    QzParameterOperation* op = GetQzOperation();
    return op && p && p == op->GetOutParameter() ? 0 : -1;
}

// Gives a default point when no pin has that id, so the result alone does not tell whether the pin
// exists.
VPointF VParamOp::GetInputPinPosition(int index) {
    VNode* n = FindChildById(VLID_INPARAM + index);
    return n ? n->GetPosition() : VPointF();
}

VPointF VParamOp::GetOutputPinPosition(int index) {
    VNode* n = FindChildById(VLID_OUTPARAM + index);
    return n ? n->GetPosition() : VPointF();
}

VNode* VParamOp::GetInputPin(int index) {
    return index == 0 || index == 1 ? FindChildById(VLID_INPARAM + index) : nullptr;
}

VNode* VParamOp::GetInputPinOf(QzParameterIn* p) {
    int i = GetInputParameterIndex(p);
    return i < 0 ? nullptr : FindChildById(VLID_INPARAM + i);
}

VNode* VParamOp::GetOutputPin(int index) { return index == 0 ? FindChildById(VLID_OUTPARAM) : nullptr; }

VNode* VParamOp::GetOutputPinOf(QzParameterOut* p) {
    return GetOutputParameterIndex(p) == 0 ? FindChildById(VLID_OUTPARAM) : nullptr;
}

QzParameterIn* VParamOp::GetInputParameter(int index) {
    QzParameterOperation* op = GetQzOperation();
    if (!op) return nullptr;
    if (index == 0) return op->GetInParameter1();
    if (index == 1) return op->GetInParameter2();
    return nullptr;
}

QzParameterOut* VParamOp::GetOutputParameter(int index) {
    QzParameterOperation* op = GetQzOperation();
    return op && index == 0 ? op->GetOutParameter() : nullptr;
}

// Reverses the id scheme, with 256 ids for each side: VLID_INPARAM + 1 gives 1, the second input.
// The result does not say which side matched, and an id outside both ranges gives -1.
int VParamOp::PinIndexFromLocalId(int localId) {
    if (localId >= VLID_INPARAM && localId <= VLID_INPARAM + 0xFF) return localId - VLID_INPARAM;
    if (localId >= VLID_OUTPARAM && localId <= VLID_OUTPARAM + 0xFF) return localId - VLID_OUTPARAM;
    return -1;
}

// Wraps an element in a node that shares this box's grid and graph. The node is not attached yet;
// the caller has to pass it to AddChild.
VNode* VParamOp::NewPart(VObject* element) {
    auto* node = new VNode;
    if (node_) node->SetGrid(node_->GetGrid());
    element->SetGraph(graph_);
    node->SetObject(element);
    node->SetKeepsPlace(true);
    return node;
}

// Rebuilds the box from the bound operation; without one it reports the problem and leaves the
// parts as they were. Dropping comes first, so that the steps after it look up and complete what
// was kept.
void VParamOp::AnalyseParamOp() {
    QzParameterOperation* op = GetQzOperation();
    if (!op) {
        UIMessageBox("VParamOp::AnalyseParamOp(), QzParameterOperation is NULL", nullptr, MB_OK);
        return;
    }
    DropRebuiltParts();
    float ux = UX(), uy = UY();
    rect_ = VRectF(0, 0, 3 * ux, 3 * ux);
    float width = rect_.right - rect_.left;
    // Leaves a unit free above and below the body for the pins. With both units at 20 the box is
    // 60 by 60 and the body spans 20 to 40, with inputs at (0, 0) and (40, 0) and the output at
    // (20, 40).
    VRectF r(rect_.left, rect_.top + uy, rect_.right, rect_.bottom - uy);
    ShowInBody(op, r);
    ShowInCaption(op, r, width);
    MatchPinsToParameters(op);
}

void VParamOp::DropRebuiltParts() {
    // Keep the body, the caption and part 6; every other part is rebuilt.
    VNode* kept[3] = {nullptr, nullptr, nullptr};
    const int keptIds[3] = {VLID_MAINBOX, VLID_TITLE, VLID_MINIMIZEBAR};
    // Parts are gathered first and released after the detach, so the loop does not change the list
    // it is reading. A child node without an object is dropped too.
    CUIKList drop;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* child = GetChild(i);
        if (!child) continue;
        bool keep = false;
        if (VObject* e = child->GetObject()) {
            for (int k = 0; k < 3; ++k) {
                if (e->GetLocalId() == keptIds[k]) {
                    kept[k] = child;
                    keep = true;
                }
            }
        }
        if (!keep) drop.AddTail(child);
    }
    DetachAllChildren();
    // These may refer to a part that is about to be released.
    activeChild_ = nullptr;
    activeElement_ = nullptr;
    for (drop.Rewind(); !drop.IsAtEnd(); drop.Next()) {
        auto* n = static_cast<VNode*>(drop.GetCurrent());
        n->Release();
    }
    // The kept parts return in the order of keptIds, whatever their order was before.
    for (VNode* n : kept)
        if (n) AddChild(n);
}

void VParamOp::ShowInBody(QzParameterOperation* op, const VRectF& inside) {
    VNode* body = FindChildById(VLID_MAINBOX);
    if (!body) {
        auto* box = new VRectangle(VLID_MAINBOX);
        box->SetRect(inside);
        body = NewPart(box);
        AddChild(body);
    }
    // Done for a kept body as well, since CreateOperation may have replaced the operation it was
    // bound to.
    body->GetObject()->SetQzObject(op);
}

void VParamOp::ShowInCaption(QzParameterOperation* op, const VRectF& inside, float width) {
    VNode* captionNode = FindChildById(VLID_TITLE);
    if (!captionNode) {
        auto* text = new VText(VLID_TITLE);
        VRectF c = inside;
        // Keeps the caption at least 4 narrower than the box: with a width of 60 it is cut to 56.
        if (c.right - c.left > width - 4.0f) c.right = c.left + width - 4.0f;
        text->SetRect(c);
        captionNode = NewPart(text);
        captionNode->SetPickable(false);
        AddChild(captionNode);
    }
    if (captionNode->GetObject()->GetType() == VT_TEXT) {
        auto* caption = static_cast<VText*>(captionNode->GetObject());
        caption->SetQzObject(op);
        caption->SetFitted(0);
        // The text is refreshed even for a kept caption, as the operation may have a new name; a
        // null name shows as empty.
        caption->SetTextAndFit(op->GetName() ? op->GetName() : "");
    }
}

// A pin for each parameter the operation has, none for one it lacks; a new
// pin takes the parameter's name, a kept one gives it its own.
void VParamOp::MatchPinsToParameters(QzParameterOperation* op) {
    float ux = UX(), uy = UY();
    struct PinSpec {
        int localId;
        QzObject* parameter;
        const char* defaultName;
        VPointF place;
        bool output;
    };
    const PinSpec pins[3] = {
        {VLID_INPARAM, op->GetInParameter1(), "In1", VPointF(0, 0), false},
        {VLID_INPARAM + 1, op->GetInParameter2(), "In2", VPointF(2 * ux, 0), false},
        {VLID_OUTPARAM, op->GetOutParameter(), "Out", VPointF(ux, 2 * uy), true},
    };
    for (const PinSpec& s : pins) {
        VNode* pin = FindChildById(s.localId);
        if (!s.parameter) {
            if (pin) RemoveChild(pin, false);
            continue;
        }
        // An unnamed parameter gets its default name before the pin is made, because the new pin
        // copies that name below.
        if (!s.parameter->GetName() || !*s.parameter->GetName()) s.parameter->SetName(s.defaultName);
        if (!pin) {
            VParamPin* element = s.output ? static_cast<VParamPin*>(new VParamOut(s.localId))
                                          : static_cast<VParamPin*>(new VParamIn(s.localId));
            // Bound before BuildShape, so the shape is built with its parameter already known.
            element->SetQzObject(s.parameter);
            pin = NewPart(element);
            element->BuildShape(0);
            pin->SetPosition(s.place);
            AddChild(pin);
            // The qualified call runs the base version directly, bypassing any override in the pin
            // classes.
            element->VObject::SetName(s.parameter->GetName());
        } else {
            const char* own = pin->GetObject()->GetName();
            if (own && *own) s.parameter->SetName(own);
        }
        pin->GetObject()->SetQzObject(s.parameter);
    }
}

// Replaces the engine operation with a new one. A type of -1 is accepted and becomes
// kNoParameterType, while an operation of -1 is refused.
int VParamOp::CreateOperation(int operation, int resultType, int input1Type, int input2Type) {
    QzParameterManager* pm = QzGetParameterManager();
    QzGUID result = TypeGuid(pm, resultType), in1 = TypeGuid(pm, input1Type), in2 = TypeGuid(pm, input2Type);
    if (operation == -1 || !pm) return AppError::BadArgument;
    QzGUID guid = pm->OperationCodeToGuid(operation);
    const char* name = pm->OperationCodeToName(operation);
    // The new operation is made before the old one goes, so that a refused
    // creation leaves the box and its engine operation as they were.
    QzParameterOperation* op = CreateQzParameterOperation(name, guid, result, in1, in2);
    if (!op) return AppError::BadArgument;
    if (QzObject* old = GetQzObject()) QzDeleteObject(old);
    // Has to precede AnalyseParamOp, which would otherwise not find the new operation.
    SetQzObject(op);
    SetName(name);
    AnalyseParamOp();
    return 0;
}

// Changes an existing operation in place, so pointers to the engine object stay valid, and creates
// one if the box has none.
int VParamOp::SetOperation(int operation, int resultType, int input1Type, int input2Type) {
    QzParameterOperation* op = GetQzOperation();
    if (!op) return CreateOperation(operation, resultType, input1Type, input2Type);
    QzParameterManager* pm = QzGetParameterManager();
    QzGUID result = TypeGuid(pm, resultType), in1 = TypeGuid(pm, input1Type), in2 = TypeGuid(pm, input2Type);
    if (operation == -1 || !pm) return AppError::BadArgument;
    QzGUID guid = pm->OperationCodeToGuid(operation);
    const char* name = pm->OperationCodeToName(operation);
    op->Reconstruct(name, guid, result, in1, in2);
    SetName(name);
    // Another operation may have other parameters, so the pins are matched again.
    AnalyseParamOp();
    return 0;
}

// Exports one of the operation's parameters through the enclosing behavior and joins the inner and
// outer pins. A return of 0 also covers a missing operation, engine behavior or pin; nothing is
// exported then and *twin is not written.
int VParamOp::Export(QzObject* p, bool input, VNode** twin) {
    VNode* parent = node_ ? node_->GetParent() : nullptr;
    if (!IsVNodeKindOf(parent, VT_BEHAVIOR)) return AppError::CannotExport;
    auto* outer = static_cast<VBehavior*>(parent->GetObject());
    QzParameterOperation* op = GetQzOperation();
    QzBehavior* behavior = outer->GetQzBehavior();
    if (!op || !behavior) return 0;
    int index = input ? GetInputParameterIndex(static_cast<QzParameterIn*>(p))
                      : GetOutputParameterIndex(static_cast<QzParameterOut*>(p));
    if (index < 0) return AppError::CannotExport;
    VNode* pin = FindChildById((input ? VLID_INPARAM : VLID_OUTPARAM) + index);
    if (!pin) return 0;
    if (!pin->GetObject() || !IsVObjectKindOf(pin->GetObject(), VT_PARAMPIN)) return AppError::CannotExport;
    auto* own = static_cast<VParamPin*>(pin->GetObject());
    // A pin has a single twin, so a second export is refused before the engine is touched.
    if (own->HasTwin()) return AppError::AlreadyExported;
    if (input)
        behavior->ExportInputParameter(static_cast<QzParameterIn*>(p));
    else
        behavior->ExportOutputParameter(static_cast<QzParameterOut*>(p));
    // Runs after the engine export and before the lookup, so that the outer box can have a pin for
    // the newly exported parameter.
    outer->UpdatePins(1, 1, 1, 1, 1);
    VNode* made = input ? outer->GetInputParameterPinOf(static_cast<QzParameterIn*>(p))
                        : outer->GetOutputParameterPinOf(static_cast<QzParameterOut*>(p));
    if (!made || !made->GetObject() || !IsVObjectKindOf(made->GetObject(), VT_PARAMPIN)) return AppError::CannotExport;
    // The link goes both ways: the outer pin knows its source and the inner one its twin.
    // VParamLocal follows the source side to find the innermost pin.
    static_cast<VParamPin*>(made->GetObject())->SetTwinSource(pin);
    own->SetTwin(made);
    if (twin) *twin = made;
    return 0;
}

int VParamOp::ExportInputParameter(QzParameterIn* p, VNode** twin) { return Export(p, true, twin); }
int VParamOp::ExportOutputParameter(QzParameterOut* p, VNode** twin) { return Export(p, false, twin); }
