/*
 * Shows an engine behavior as a box with pins, and carries edits made on the box back to the
 * engine object, which is found through its id. Edits change the engine behavior first; UpdatePins
 * then sorts the box's parts, creates or rebinds pins by index and records where the parameter
 * pins stand. A pin's local id is a group base plus its engine index, so removals must renumber
 * the pins that follow. A graph box keeps separate pin positions for its open and minimized
 * states, and rect_, currentRect_ and openRect_ must be stored before UpdatePins, which copies
 * currentRect_ back into rect_. Boxes nest, so sizes and depths are passed outward to the
 * enclosing boxes, and isolation hides the rest of the tree through one list shared by the
 * process.
 */
#include "schematic/model/VBehavior.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/Errors.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VGraphEdits.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"
#include "sys/debugout.h"
#include "uikit/UIKString.h"

namespace {

// The engine's integer parameter type, given to added parameters.
constexpr QzGUID kIntegerType{0x5A5716FD, 0x44E276D7};

// One counter serves the whole process. BuildBox raises it before use, so the first unnamed
// behavior after a reset is called "User Bhv1".
int userBehaviorCounter = 0;

// An empty name is treated like a missing one. The result goes into "%s" formats, which must not
// be given a null pointer.
const char* NameOr(const char* name, const char* fallback) { return name && *name ? name : fallback; }

void FreePositionList(CUIKList& list) {
    // The list holds raw pointers and the box owns the records, so they are deleted here before
    // the list forgets them.
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) delete static_cast<PinPosition*>(list.GetCurrent());
    list.RemoveAll();
}

// Makes the list hold exactly count records, appending {0, 0} or deleting
// from the tail.
void ResizePositionList(CUIKList& list, int count) {
    while (list.GetCount() < count) list.AddTail(new PinPosition);
    while (list.GetCount() > count) {
        delete static_cast<PinPosition*>(list.RemoveTail());
    }
}

void AppendCopies(CUIKList& from, CUIKList* to) {
    if (!to) return;
    // Just the pointers are appended, in spite of the name. The box still owns the records and
    // deletes them when its list shrinks, is cleared or is replaced, so a receiver must neither
    // free them nor keep them past such a change.
    for (int i = 0; i < from.GetCount(); ++i) to->AddTail(from.GetAt(i));
}

void StartSchematicAction(const char* name) {
    if (CUIKActionManager* actions = GetHost()->GetActionManager()) actions->StartAction(CUIKString(name), nullptr);
}

// Column or row of a coordinate in layout units, rounding toward minus
// infinity for the first unit below zero.
int UnitIndex(float d, float unit) {
    // The cast cuts toward zero, so with a unit of 20 both 5 and -5 would land in index 0. Taking
    // one off below zero gives -1 for the second, which is how the row just above a box is told
    // from its first inner row.
    int v = static_cast<int>(d / unit);
    return d < 0.0f ? v - 1 : v;
}

// A building block takes a new pin of a kind (`what`) only when its flag
// `allows` is set; else the status bar says why nothing was added.
bool BlockRefuses(VBehavior& view, QzBehavior* b, std::uint32_t allows, const char* what) {
    // A graph is not refused here whatever its flags say, since the flag is consulted for building
    // blocks alone. True means the reason has already been printed and the caller just returns.
    if (!view.IsBuildingBlock() || (b->GetFlags() & allows)) return false;
    char text[512];
    std::snprintf(text, sizeof(text), "Cannot add %s to Building block <%s>", what, NameOr(b->GetName(), ""));
    PrintStatus(text, 1);
    return true;
}

}  // namespace

VBehavior::VBehavior() : VBehavior(0) {}

VBehavior::VBehavior(int localId) : VBehaviorContainer(localId) {
    type_ = VT_BEHAVIOR;
    minimized_ = 0;
    activeChild_ = nullptr;
    activeElement_ = nullptr;
}

VBehavior::~VBehavior() {
    // Deleting the box destroys the engine behavior with it. Code that wants to keep the behavior
    // has to part the two before the box goes.
    DeleteQzBehavior();
    FreePositionList(inParamPosOpen_);
    FreePositionList(outParamPosOpen_);
    FreePositionList(inParamPosMinimized_);
    FreePositionList(outParamPosMinimized_);
}

int VBehavior::GetUserBehaviorCounter() { return userBehaviorCounter; }
void VBehavior::ResetUserBehaviorCounter() { userBehaviorCounter = 0; }

void VBehavior::DeleteQzBehavior() {
    // The lookup goes by id, so an engine object that has already been destroyed is simply not
    // found. Clearing qzId_ afterwards keeps the box from naming an object that is gone.
    if (QzObject* o = QzGetObject(qzId_)) QzDestroyObject(o);
    qzId_ = 0;
}

void VBehavior::SetName(const char* text) {
    VObject::SetName(text);
    // The engine object is renamed only once the title part exists. A name set before BuildBox has
    // added the title stays on the schematic side, which is why BuildBox names the box after
    // adding it.
    if (VNode* title = FindChildById(VLID_TITLE)) {
        title->GetObject()->SetName(text);
        if (QzObject* o = GetQzObject()) o->SetName(text);
    }
}

void VBehavior::UpdateTitle() {
    VNode* title = FindChildById(VLID_TITLE);
    QzObject* o = GetQzObject();
    // This is the opposite direction to SetName: the engine's name is copied into the title text,
    // and neither the box's own name nor the engine object is changed.
    if (title && o && o->GetClassID() == QZCID_BEHAVIOR) title->GetObject()->SetName(o->GetName());
}

VNode* VBehavior::NewPart(VObject* element) {
    // The new node has no parent yet, so the caller must pass it to AddChild or BuildBox. The grid
    // is copied only if the box itself already sits on a node.
    auto* node = new VNode;
    if (node_) node->SetGrid(node_->GetGrid());
    element->SetGraph(graph_);
    node->SetObject(element);
    return node;
}

// ---------------------------------------------------------------- building

void VBehavior::BuildBox(VNode* mainBox) {
    if (!mainBox || !mainBox->GetObject()) return;
    QzBehavior* b = GetQzBehavior();
    // A name that is empty but not null counts as named and is kept; just a null name, or no
    // behavior at all, leads to a generated one below.
    bool named = b && b->GetName();
    float ux = UX(), uy = UY();

    VObject* main = mainBox->GetObject();
    main->SetLocalId(VLID_MAINBOX);
    VRectF m = main->GetRect();
    openMainBoxRect_ = m;
    main->SetBackColor(GetUIColor(1));
    main->SetColor(GetUIColor(3));
    if (main->GetType() == VT_RECTANGLE) static_cast<VRectangle*>(main)->SetFilled(1);
    mainBox->SetKeepsPlace(true);
    AddChild(mainBox);
    // openSize_ is the floor that FitToContent applies later, so a box fitted to its contents does
    // not fall below the size it had here or was last given with storeOpenSize.
    openSize_ = VPointF(m.right, m.bottom);

    bool block = IsBuildingBlock();
    auto* title = new VText(VLID_TITLE);
    title->SetColor(GetUIColor(7));
    title->SetBackColor(GetUIColor(1));
    title->SetFitted(0);
    if (block)
        title->SetFont(14, 0, 0, 0, nullptr);
    else
        title->SetFont(16, 1, 0, 0, nullptr);
    title->SetText(GetName());
    title->SetRect(m);
    VNode* titleNode = NewPart(title);
    titleNode->SetPickable(false);
    titleNode->SetKeepsPlace(true);
    AddChild(titleNode);

    // Naming waits until the title is a child of the box, because SetName finds the title by id to
    // set its text and to pass the name to the engine.
    if (named) {
        SetName(b->GetName());
    } else {
        char name[64];
        std::snprintf(name, sizeof(name), "User Bhv%d", ++userBehaviorCounter);
        SetName(name);
        if (b) b->SetName(name);
    }

    // rect_ is the main box plus a margin of one unit on each side, where the pins stand. With
    // units of 20, a main box of (0, 0, 100, 60) gives (-20, -20, 120, 80). Other methods get the
    // main box back by taking the same margin off.
    rect_ = VRectF(m.left - ux, m.top - uy, m.right + ux, m.bottom + uy);

    if (!block) {
        VRectF bounds = mainBox->GetBoundingRect();
        auto* bar = new VRectangle(VLID_MINIMIZEBAR);
        // The bar and the grip exist for graphs alone, as a building block cannot be opened. The
        // bar fills the lowest 5 of one unit's height and is placed so that it ends 1 short of the
        // main box's right edge.
        bar->SetRect(VRectF(0, uy - 5.0f, ux, uy));
        bar->SetColor(GetUIColor(7));
        bar->SetBackColor(GetUIColor(7));
        bar->SetFilled(1);
        VNode* barNode = NewPart(bar);
        barNode->SetPosition(VPointF(bounds.right - ux - 1.0f, 0));
        barNode->SetKeepsPlace(true);
        AddChild(barNode);

        auto* grip = new VTriangle(VLID_RESIZEGRIP);
        grip->SetPoints(VPointF(0, uy), VPointF(ux, 0), VPointF(ux, uy));
        VNode* gripNode = NewPart(grip);
        gripNode->SetPosition(VPointF(bounds.right - ux, bounds.bottom - uy));
        gripNode->SetKeepsPlace(true);
        AddChild(gripNode);
    } else {
        UpdateFlagIcons();
    }
    // Both stored rectangles must match rect_ now: SortChildren restores rect_ from currentRect_,
    // and Minimize returns to openRect_ when the box is reopened.
    currentRect_ = rect_;
    openRect_ = rect_;
}

void VBehavior::Update() {
    // With the flag set, the box is built anew, taking rect_ as the main box; the sort inside
    // UpdatePins then drops older parts with the same fixed ids. With the flag clear, the existing
    // parts are just refreshed and the flag is set at the end.
    if (IsUpToDate()) {
        auto* box = new VRectangle;
        box->SetRect(rect_);
        VNode* mainBox = NewPart(box);
        BuildBox(mainBox);
        UpdatePins(1, 1, 1, 1);
        UpdateLocalBoxes(0);
        UpdateLocalBoxes(1);
        return;
    }
    RefreshPins();
    UpdateLocalBoxes(0);
    UpdateLocalBoxes(1);
    if (minimized_) ShowLocalParameters(false);
    RealignLocalParameters(0);
    SetUpToDate(true);
}

// Rebuilds the child list in a fixed order and weeds it: single parts by id, then icons, input
// parameters, the target pin, output parameters, locals, inputs and outputs. Children that fit no
// group are released.
void VBehavior::SortChildren() {
    QzBehavior* b = GetQzBehavior();
    const int fixedIds[7] = {VLID_MAINBOX, VLID_TITLE, 4, VLID_RESIZEGRIP, 16, VLID_MINIMIZEBAR, 9};
    VNode* fixed[7] = {};
    VNode* target = nullptr;
    std::vector<VNode*> icons, inParams, outParams, locals, inputs, outputs, drop;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* child = GetChild(i);
        if (!child || !child->GetObject()) continue;
        VObject* e = child->GetObject();
        int id = e->GetLocalId();
        int t = e->GetType();
        bool placed = false;
        for (int k = 0; k < 7 && !placed; ++k) {
            if (id == fixedIds[k]) {
                // When two children carry the same fixed id, the later one stays and the earlier
                // one is dropped. This is what replaces the old main box and title after a
                // rebuild.
                if (fixed[k]) drop.push_back(fixed[k]);
                fixed[k] = child;
                placed = true;
            }
        }
        if (placed) continue;
        if (id == 294) {
            if (target) drop.push_back(target);
            target = child;
        } else if (t == VT_PARAMLOCAL) {
            locals.push_back(child);
        } else if (t == VT_PARAMIN) {
            inParams.push_back(child);
        } else if (t == VT_PARAMOUT) {
            outParams.push_back(child);
        } else if (t == VT_BEHAVIORINPUT) {
            inputs.push_back(child);
        } else if (t == VT_BEHAVIOROUTPUT) {
            outputs.push_back(child);
        } else if (id >= 80 && id <= 111) {
            icons.push_back(child);
        } else {
            // Types are compared for equality above, not by derivation, so a child of a derived
            // type ends up here and is released unless its id matched first.
            drop.push_back(child);
        }
    }
    // Pins beyond the engine behavior's counts go.
    auto surplus = [&](std::vector<VNode*>& group, int base, int count) {
        std::vector<VNode*> keep;
        for (VNode* n : group) {
            int id = n->GetObject()->GetLocalId();
            // Valid ids run from base to base + count - 1: with three inputs, base + 3 is surplus.
            // Without an engine behavior the count means nothing and the whole group goes.
            if (!b || id >= base + count)
                drop.push_back(n);
            else
                keep.push_back(n);
        }
        group.swap(keep);
    };
    surplus(inParams, VLID_INPARAM, b ? b->GetInputParameterCount() : 0);
    surplus(outParams, VLID_OUTPARAM, b ? b->GetOutputParameterCount() : 0);
    surplus(inputs, VLID_INPUT, b ? b->GetInputCount() : 0);
    surplus(outputs, VLID_OUTPUT, b ? b->GetOutputCount() : 0);

    // The list is emptied first, so dropped children can be released and the kept ones added back
    // in the new order without appearing twice.
    DetachAllChildren();
    for (VNode* n : drop) {
        // The element under the mouse may be one of the dropped parts. Both pointers are cleared
        // before the release, or the next mouse event would use a deleted object.
        if (activeChild_ == n) {
            activeChild_ = nullptr;
            activeElement_ = nullptr;
        }
        n->Release();
    }
    for (VNode* n : fixed)
        if (n) AddChild(n);
    for (VNode* n : icons) AddChild(n);
    for (VNode* n : inParams) AddChild(n);
    if (target) AddChild(target);
    for (VNode* n : outParams) AddChild(n);
    for (VNode* n : locals) AddChild(n);
    for (VNode* n : inputs) AddChild(n);
    for (VNode* n : outputs) AddChild(n);
    // rect_ is put back to the stored rectangle, whatever detaching and adding the parts did to
    // it. A caller that changes the size must therefore set currentRect_ before it calls
    // UpdatePins.
    rect_ = currentRect_;
    PurgeInvalidChildren();
}

// Places the inputs along the left side or the outputs along the right, creating pins that are
// missing. The engine behavior is not checked here; RefreshPinsCore has returned already if there
// is none.
void VBehavior::PlaceIOPins(bool inputs, const VPointF& p, const VRectF& r) {
    QzBehavior* b = GetQzBehavior();
    int n = inputs ? b->GetInputCount() : b->GetOutputCount();
    float ux = UX(), uy = UY();
    // s is the step from pin to pin and f the offset of the first. Building blocks and minimized
    // boxes keep one unit per pin from the top, because the distribution setting applies to open
    // graphs alone.
    float s = uy, f = 0.0f;
    if (!IsBuildingBlock() && !minimized_) {
        int mode = theSchematicSettings.ioDistribution;
        if (mode & VIO_ALIGNED_TOP) {
            s = uy;
            f = 0.0f;
        } else if (mode & VIO_ALIGNED_TOP_SPACED) {
            s = 2 * uy;
            f = uy;
        } else if (mode & VIO_CENTERED) {
            if (n == GetHeightInUnits()) {
                s = uy;
                f = 0.0f;
            } else {
                // Centered pins split the height into n + 1 equal gaps. A main box 100 high with 3
                // pins gives a step of 25, so the pins go to 20, 45 and 70 once the 5 below is
                // taken off. If there are as many pins as rows, they take one row each instead.
                s = (r.bottom - r.top) / static_cast<float>(n + 1);
                f = s;
            }
        }
    }
    bool hasTarget = b->GetTargetParameter() != nullptr;
    for (int i = 0; i < n; ++i) {
        int id = (inputs ? VLID_INPUT : VLID_OUTPUT) + i;
        VNode* pin = FindChildById(id);
        if (!pin) {
            auto* io = new VBehaviorIO(id);
            if (inputs)
                io->SetInput();
            else
                io->SetOutput();
            pin = NewPart(io);
            io->BuildShape(0);
            AddChild(pin);
        }
        // Pins are bound again on each pass, also those that existed: after a removal or an
        // insertion the same index can stand for another engine object.
        pin->GetObject()->SetQzObject(inputs ? b->GetInput(i) : b->GetOutput(i));
        // A target pin stands one unit to the left of the box, so the inputs move out of its way:
        // with a unit of 20 they go to -36 instead of -20.
        float x = inputs ? (hasTarget ? -(10.0f + ux + 6.0f) : -20.0f) : r.right;
        pin->SetPosition(VPointF(x, p.y + f + static_cast<float>(i) * s - 5.0f));
    }
}

// Places the parameter pins from the recorded columns and rows, and falls back to one column per
// index where no record exists. A positive slots limits the columns, which is used for a minimized
// graph narrower than its open form.
void VBehavior::PlaceParamPins(bool inputs, const VPointF& p, const VRectF& r, int slots) {
    QzBehavior* b = GetQzBehavior();
    int n = inputs ? b->GetInputParameterCount() : b->GetOutputParameterCount();
    float ux = UX(), uy = UY();
    CUIKList& list = inputs ? CurrentIn() : CurrentOut();
    std::vector<char> taken(static_cast<size_t>(std::max(slots, 0)), 0);
    bool useSlots = slots > 0;
    int record = 0;
    for (int i = 0; i < n; ++i) {
        VPointF place = inputs ? VPointF(p.x + static_cast<float>(i) * ux, -uy)
                               : VPointF(p.x + static_cast<float>(i) * ux, r.bottom);
        int flip = 0;
        if (record < list.GetCount()) {
            auto* pos = static_cast<PinPosition*>(list.GetAt(record++));
            if (useSlots) {
                // The column is clamped, then the nearest free slot to the left is taken, or
                // failing that one to the right. With 3 slots, recorded columns 5, 2 and 2 become
                // 2, 1 and 0. slots is at least the number of pins, so a free one exists.
                int c = std::clamp(pos->column, 0, slots - 1);
                while (taken[static_cast<size_t>(c)] && c > 0) --c;
                while (taken[static_cast<size_t>(c)] && c < slots - 1) ++c;
                pos->column = c;
                taken[static_cast<size_t>(c)] = 1;
            }
            // A record holds just the side, not the height: a negative row means above the box,
            // others mean its present bottom edge. A pin thus stays on its edge when the box is
            // resized.
            place = VPointF(ux * static_cast<float>(pos->column),
                            pos->row < 0 ? -uy : uy * static_cast<float>(GetHeightInUnits()));
            // The shape is flipped when a pin stands on the side opposite to its usual one, that
            // is an input below the box or an output above it.
            flip = inputs ? (pos->row > 0 ? 1 : 0) : (pos->row < 0 ? 1 : 0);
        }
        int id = (inputs ? VLID_INPARAM : VLID_OUTPARAM) + i;
        VNode* pin = FindChildById(id);
        if (!pin) {
            VParamPin* e =
                inputs ? static_cast<VParamPin*>(new VParamIn(id)) : static_cast<VParamPin*>(new VParamOut(id));
            pin = NewPart(e);
            AddChild(pin);
        }
        auto* e = static_cast<VParamPin*>(pin->GetObject());
        e->BuildShape(flip);
        QzObject* parameter =
            inputs ? static_cast<QzObject*>(b->GetInputParameter(i)) : static_cast<QzObject*>(b->GetOutputParameter(i));
        e->SetQzObject(parameter);
        // The qualified call sets the element's own name and bypasses an override, since the name
        // comes from the engine parameter and has no need to be sent back to it.
        if (parameter) e->VObject::SetName(parameter->GetName());
        bool enabled = inputs ? b->IsInputParameterEnabled(i) != 0 : b->IsOutputParameterEnabled(i) != 0;
        // Visibility is touched just when it differs from the engine's enabled state. For an
        // input, the local parameter boxes feeding the pin and their links are shown or hidden
        // along with it.
        if (enabled && !pin->IsVisible()) {
            if (inputs) ShowPinLocals(pin, true);
            pin->SetVisible(true, true, nullptr);
        } else if (!enabled && pin->IsVisible()) {
            if (inputs) ShowPinLocals(pin, false);
            pin->SetVisible(false, true, nullptr);
        }
        pin->SetPosition(place);
    }
}

void VBehavior::UpdatePins(int inputs, int outputs, int inParams, int outParams, int) {
    // Sorting comes first, so surplus and duplicate pins are gone before the others are looked up
    // by id. The last argument is not used.
    SortChildren();
    RefreshPinsCore(inputs, outputs, inParams, outParams, true);
}

// Without the full flag, children are neither sorted nor removed and the positions are not
// recorded again; the pins are placed from the records as they stand.
void VBehavior::RefreshPins() { RefreshPinsCore(1, 1, 1, 1, false); }

void VBehavior::RefreshPinsCore(int inputs, int outputs, int inParams, int outParams, bool full) {
    QzBehavior* b = GetQzBehavior();
    char text[512];
    if (!b) {
        std::snprintf(text, sizeof(text), "Warning : behavior <%s> has no QzBehavior attached. You should delete it",
                      NameOr(GetName(), "noname"));
        PrintStatus(text, 1);
        return;
    }
    float ux = UX(), uy = UY();
    QzParameterIn* targetParameter = b->GetTargetParameter();
    // The target pin is created on demand and stands outside the numbered input parameters. Its
    // engine object is bound again on each pass, like that of the other pins.
    if (targetParameter) {
        VNode* pin = FindChildById(VLID_TARGETPIN);
        if (!pin) {
            auto* t = new VParamTarget(VLID_TARGETPIN);
            t->SetQzObject(targetParameter);
            pin = NewPart(t);
            t->BuildShape(0);
            AddChild(pin);
        }
        pin->GetObject()->SetQzObject(targetParameter);
        pin->SetPosition(VPointF(-ux, -uy));
    }
    VNode* mainNode = FindChildById(VLID_MAINBOX);
    if (mainNode) {
        // The main box grows to the left when a target pin appears and shrinks back when it goes:
        // with a unit of 20 the left edge moves by -15 or +15. Title and open rectangles move
        // along. hadTargetPin_, updated at the end, keeps the shift from being applied again on
        // the next pass.
        float shift = 0.0f;
        if (hadTargetPin_ && !targetParameter) shift = 0.75f * ux;
        if (!hadTargetPin_ && targetParameter) shift = -0.75f * ux;
        if (shift != 0.0f) {
            VRectF m = mainNode->GetObject()->GetRect();
            m.left += shift;
            mainNode->GetObject()->SetRect(m);
            if (VNode* title = FindChildById(VLID_TITLE)) {
                VRectF t = title->GetObject()->GetRect();
                t.left += shift;
                title->GetObject()->SetRect(t);
            }
            openRect_.left += shift;
            openMainBoxRect_.left += shift;
        }
    } else {
        std::snprintf(text, sizeof(text), "Warning : behavior <%s> has problems. You should delete it",
                      NameOr(GetName(), "noname"));
        PrintStatus(text, 1);
        return;
    }
    VPointF p = mainNode->GetPosition();
    // r is rect_ without its margin of one unit. Its right and bottom edges are where outputs and
    // lower parameter pins are attached.
    VRectF r(rect_.left + ux, rect_.top + uy, rect_.right - ux, rect_.bottom - uy);
    bool block = IsBuildingBlock();
    if (!block) {
        if (VNode* bar = FindChildById(VLID_MINIMIZEBAR)) bar->SetPosition(VPointF(r.right - ux - 1.0f, 0));
        if (VNode* grip = FindChildById(VLID_RESIZEGRIP)) grip->SetPosition(VPointF(r.right - ux, r.bottom - uy));
    } else if (full) {
        // Parts whose engine object is gone are collected first and removed afterwards, because
        // removing a child inside the index loop would move the rest and skip one.
        CUIKList gone;
        for (int i = 0; i < children_.GetCount(); ++i) {
            VNode* child = GetChild(i);
            if (!child || !child->GetObject()) continue;
            VObject* e = child->GetObject();
            if (e->IsPinOrLocal() && !QzGetObject(e->GetQzID())) gone.AddTail(child);
        }
        for (gone.Rewind(); !gone.IsAtEnd(); gone.Next()) RemoveChild(static_cast<VNode*>(gone.GetCurrent()), false);
    }
    if (inputs) PlaceIOPins(true, p, r);
    if (outputs) PlaceIOPins(false, p, r);
    int slots = minimized_ && !block ? GetMinWidthInUnits(false, false) : 0;
    if (inParams) PlaceParamPins(true, p, r, slots);
    if (outParams) PlaceParamPins(false, p, r, slots);
    if (full) {
        // Recording after placement makes the lists agree with what is on screen, including pins
        // that had no record and took their default column. Invalid children are purged last, when
        // no loop runs over them.
        UpdatePinPositions();
        PurgeInvalidChildren();
    }
    hadTargetPin_ = targetParameter ? 1 : 0;
}

// ---------------------------------------------------------------- queries

int VBehavior::GetInputParameterCount() {
    QzBehavior* b = GetQzBehavior();
    // -1 tells a missing engine behavior from one with no parameters. Loops that count up from 0
    // simply do nothing with it; RecordPositions raises it to 0 before sizing its list.
    return b ? b->GetInputParameterCount() : -1;
}
int VBehavior::GetOutputParameterCount() {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetOutputParameterCount() : -1;
}
int VBehavior::GetInputCount() {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetInputCount() : -1;
}
int VBehavior::GetOutputCount() {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetOutputCount() : -1;
}
int VBehavior::GetInputIndex(QzBehaviorIO* io) {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetInputPosition(io) : -1;
}
int VBehavior::GetOutputIndex(QzBehaviorIO* io) {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetOutputPosition(io) : -1;
}
int VBehavior::GetInputParameterIndex(QzParameterIn* p) {
    QzBehavior* b = GetQzBehavior();
    if (!b || !p) return -1;
    int i = b->GetInputParameterPosition(p);
    if (i >= 0) return i;
    // Indices have two special values throughout the class: -2 is the target parameter, which has
    // no place among the numbered inputs, and -1 is not found. A plain test for a negative index
    // would therefore reject the target.
    return p == b->GetTargetParameter() ? -2 : -1;
}
int VBehavior::GetOutputParameterIndex(QzParameterOut* p) {
    QzBehavior* b = GetQzBehavior();
    return b && p ? b->GetOutputParameterPosition(p) : -1;
}
QzParameterIn* VBehavior::GetInputParameter(int index) {
    QzBehavior* b = GetQzBehavior();
    if (!b) return nullptr;
    return index == -2 ? b->GetTargetParameter() : b->GetInputParameter(index);
}
QzParameterOut* VBehavior::GetOutputParameter(int index) {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetOutputParameter(index) : nullptr;
}
int VBehavior::GetPinIndex(int localId) {
    if (localId == VLID_TARGETPIN) return -2;
    // The low 12 bits are the index: 0x2003 gives 3. This relies on each pin group's base being a
    // multiple of 0x1000, and leaves room for 4096 pins in a group.
    if (localId >= 0x1000 && localId <= 0xFFFF) return localId & 0xFFF;
    return -1;
}
// A building block reports itself as minimized although minimized_ stays 0 for it. Code that means
// the state of a graph reads the member and tests for a block separately.
int VBehavior::IsMinimized() { return IsBuildingBlock() ? 1 : minimized_; }

// ---------------------------------------------------------------- pins

VPointF VBehavior::GetInputAnchor(int index) {
    VNode* pin = FindChildById(VLID_INPUT + index);
    if (!pin) return VPointF();
    VRectF r = pin->GetBoundingRect();
    return VPointF(r.Width() / 2 + 4.0f + pin->GetPosition().x, r.Height() / 2 + pin->GetPosition().y);
}
VPointF VBehavior::GetOutputAnchor(int index) {
    VNode* pin = FindChildById(VLID_OUTPUT + index);
    if (!pin) return VPointF();
    VRectF r = pin->GetBoundingRect();
    return VPointF(r.Width() / 2 + 8.0f + pin->GetPosition().x, r.Height() / 2 + pin->GetPosition().y);
}
VPointF VBehavior::GetInputParameterAnchor(int index) {
    VNode* pin = GetInputParameterPin(index);
    return pin ? pin->GetCenter() : VPointF();
}
VPointF VBehavior::GetOutputParameterAnchor(int index) {
    VNode* pin = GetOutputParameterPin(index);
    return pin ? pin->GetCenter() : VPointF();
}
VNode* VBehavior::GetInputParameterPin(int index) {
    return FindChildById(index == -2 ? VLID_TARGETPIN : VLID_INPARAM + index);
}
VNode* VBehavior::GetInputParameterPinOf(QzParameterIn* p) {
    int i = GetInputParameterIndex(p);
    // Only -1 is refused, as -2 is the valid index of the target pin. The output version below can
    // refuse all negative indices.
    return i == -1 ? nullptr : GetInputParameterPin(i);
}
VNode* VBehavior::GetOutputParameterPin(int index) { return FindChildById(VLID_OUTPARAM + index); }
VNode* VBehavior::GetOutputParameterPinOf(QzParameterOut* p) {
    int i = GetOutputParameterIndex(p);
    return i < 0 ? nullptr : GetOutputParameterPin(i);
}
VNode* VBehavior::GetInputPinOf(QzBehaviorIO* io) {
    int i = GetInputIndex(io);
    return i < 0 ? nullptr : FindChildById(VLID_INPUT + i);
}
VNode* VBehavior::GetOutputPinOf(QzBehaviorIO* io) {
    int i = GetOutputIndex(io);
    return i < 0 ? nullptr : FindChildById(VLID_OUTPUT + i);
}
VNode* VBehavior::GetInputIOPin(int index) {
    QzBehavior* b = GetQzBehavior();
    return b ? GetInputPinOf(b->GetInput(index)) : nullptr;
}
VNode* VBehavior::GetOutputIOPin(int index) {
    QzBehavior* b = GetQzBehavior();
    return b ? GetOutputPinOf(b->GetOutput(index)) : nullptr;
}

// ---------------------------------------------------------------- positions

void VBehavior::RecordPositions(bool inputs) {
    // Turns the pins' present centres into column and row records for the current state, open or
    // minimized. The list is brought to the engine's count first, so record i belongs to pin i.
    float ux = UX(), uy = UY();
    VPointF o(rect_.left + ux, rect_.top + uy);
    int n = inputs ? GetInputParameterCount() : GetOutputParameterCount();
    CUIKList& list = inputs ? CurrentIn() : CurrentOut();
    ResizePositionList(list, std::max(n, 0));
    for (int i = 0; i < list.GetCount(); ++i) {
        VPointF d = (inputs ? GetInputParameterAnchor(i) : GetOutputParameterAnchor(i)) - o;
        auto* pos = static_cast<PinPosition*>(list.GetAt(i));
        pos->column = UnitIndex(d.x, ux);
        int row = UnitIndex(d.y, uy);
        // Rows below the top edge are stored as 1 rather than by their number. In a box of three
        // rows with a unit of 20, a lower pin centred at 70 has row 3, stored as 1, and
        // PlaceParamPins turns that into the bottom edge of the box at that time.
        pos->row = row > 0 ? 1 : row;
    }
}

void VBehavior::RecordInputParameterPositions() { RecordPositions(true); }
void VBehavior::RecordOutputParameterPositions() { RecordPositions(false); }
void VBehavior::UpdatePinPositions() {
    RecordInputParameterPositions();
    RecordOutputParameterPositions();
}

void VBehavior::GetInParamPosOpen(CUIKList* list) {
    // The list is measured again only while it describes the state on screen. In the other state
    // the pins stand elsewhere, and recording them would overwrite what was kept for reopening.
    if (!minimized_) RecordInputParameterPositions();
    AppendCopies(inParamPosOpen_, list);
}
void VBehavior::GetOutParamPosOpen(CUIKList* list) {
    if (!minimized_) RecordOutputParameterPositions();
    AppendCopies(outParamPosOpen_, list);
}
void VBehavior::GetInParamPosMinimized(CUIKList* list) {
    if (minimized_) RecordInputParameterPositions();
    AppendCopies(inParamPosMinimized_, list);
}
void VBehavior::GetOutParamPosMinimized(CUIKList* list) {
    if (minimized_) RecordOutputParameterPositions();
    AppendCopies(outParamPosMinimized_, list);
}
void VBehavior::GetCurrentInParamPos(CUIKList* list) {
    RecordInputParameterPositions();
    AppendCopies(CurrentIn(), list);
}
void VBehavior::GetCurrentOutParamPos(CUIKList* list) {
    RecordOutputParameterPositions();
    AppendCopies(CurrentOut(), list);
}

namespace {
void TakeOver(CUIKList& own, CUIKList* from) {
    // The box becomes the owner of the records in from, whose caller must not delete them
    // afterwards. The old records are freed first, so from must not contain records of this same
    // list. A null list just empties it.
    FreePositionList(own);
    if (!from) return;
    for (int i = 0; i < from->GetCount(); ++i) own.AddTail(from->GetAt(i));
}
}  // namespace

void VBehavior::SetInParamPosOpen(CUIKList* list) { TakeOver(inParamPosOpen_, list); }
void VBehavior::SetOutParamPosOpen(CUIKList* list) { TakeOver(outParamPosOpen_, list); }
void VBehavior::SetInParamPosMinimized(CUIKList* list) { TakeOver(inParamPosMinimized_, list); }
void VBehavior::SetOutParamPosMinimized(CUIKList* list) { TakeOver(outParamPosMinimized_, list); }
void VBehavior::ClearInParamPosOpen() { FreePositionList(inParamPosOpen_); }
void VBehavior::ClearOutParamPosOpen() { FreePositionList(outParamPosOpen_); }
void VBehavior::ClearInParamPosMinimized() { FreePositionList(inParamPosMinimized_); }
void VBehavior::ClearOutParamPosMinimized() { FreePositionList(outParamPosMinimized_); }

VRectF VBehavior::GetOpenMainBoxRect() {
    // The rectangle is derived from openRect_ by taking off the margin of one unit, so it does not
    // read openMainBoxRect_, whose left edge also carries the extension for a target pin.
    return VRectF(openRect_.left + UX(), openRect_.top + UY(), openRect_.right - UX(), openRect_.bottom - UY());
}

// ---------------------------------------------------------------- geometry

float VBehavior::GetMainBoxWidth() {
    VNode* m = FindChildById(VLID_MAINBOX);
    return m ? m->GetObject()->GetRect().Width() : 0.0f;
}
float VBehavior::GetMainBoxHeight() {
    VNode* m = FindChildById(VLID_MAINBOX);
    return m ? m->GetObject()->GetRect().Height() : 0.0f;
}
int VBehavior::GetMainBoxWidthInUnits() {
    int w = static_cast<int>(GetMainBoxWidth());
    int u = static_cast<int>(UX());
    // The width is rounded up, because a target pin adds three quarters of a unit: with a unit of
    // 20, 115 gives 5 and a rest of 15, so 6 columns.
    return w / u + (w % u > 0 ? 1 : 0);
}
int VBehavior::GetHeightInUnits() { return static_cast<int>(GetMainBoxHeight() / UY()); }

// The least width is one column per parameter pin on the fuller side, and at least 1. The title is
// taken into account just on request, and for a graph just with force, as an open graph may be
// narrower than its title.
int VBehavior::GetMinWidthInUnits(bool withTitle, bool force) {
    QzBehavior* b = GetQzBehavior();
    int n = b ? std::max(b->GetInputParameterCount(), b->GetOutputParameterCount()) : 0;
    if (n < 1) n = 1;
    VNode* title = FindChildById(VLID_TITLE);
    if (withTitle && title && (IsBuildingBlock() || force) && title->GetObject()->GetType() == VT_TEXT) {
        SIZE e = static_cast<VText*>(title->GetObject())->GetTextExtents(1.0f, nullptr);
        int u = static_cast<int>(UX());
        // Two units are added for space around the text, then the sum is cut to whole units: a
        // text 50 wide with a unit of 20 needs (50 + 40) / 20, that is 4.
        n = std::max(n, (e.cx + 2 * u) / u);
    }
    return n;
}

int VBehavior::GetMinHeightInUnits(bool withTitle, bool force) {
    QzBehavior* b = GetQzBehavior();
    bool block = IsBuildingBlock();
    // The spaced layout uses two rows per pin in an open graph, so three inputs need 6 rows: they
    // start one unit down and stand at units 1, 3 and 5.
    int k = !minimized_ && !block && (theSchematicSettings.ioDistribution & VIO_ALIGNED_TOP_SPACED) ? 2 : 1;
    int n = b ? std::max(k * b->GetInputCount(), k * b->GetOutputCount()) : 0;
    if (n < 1) n = 1;
    VNode* title = FindChildById(VLID_TITLE);
    if (withTitle && title && (block || force) && title->GetObject()->GetType() == VT_TEXT) {
        SIZE e = static_cast<VText*>(title->GetObject())->GetTextExtents(1.0f, nullptr);
        n = std::max(n, static_cast<int>(static_cast<float>(e.cy) / UY() + 1.0f));
    }
    return n;
}

float VBehavior::GetMinContentWidth() { return static_cast<float>(GetMinWidthInUnits(false, false)) * UX(); }
float VBehavior::GetMinContentHeight() { return static_cast<float>(GetMinHeightInUnits(false, false)) * UY(); }

// Sets the size in whole units and moves the whole set of rectangles, pins and title to match.
// storeOpenSize makes this the size FitToContent starts from; updateScript also lays out the
// script if it is the direct parent.
void VBehavior::Resize(float width, float height, bool storeOpenSize, bool updateScript) {
    int minW = GetMinWidthInUnits(false, false), minH = GetMinHeightInUnits(false, false);
    VNode* mainNode = FindChildById(VLID_MAINBOX);
    if (mainNode) {
        float ux = UX(), uy = UY();
        // Partial units are cut off before the minimum is applied: a width of 75 with a unit of 20
        // gives 3 columns, or minW if that is more.
        int cols = std::max(static_cast<int>(width / ux), minW);
        int rows = std::max(static_cast<int>(height / uy), minH);
        float w = static_cast<float>(cols) * ux, h = static_cast<float>(rows) * uy;
        // The box is not made smaller than contentRect_ as it was last measured. A caller that
        // wants to shrink it to changed contents must call UpdateContentRect first.
        if (contentRect_.Width() > w) w = contentRect_.Width();
        if (contentRect_.Height() > h) h = contentRect_.Height();
        bool open = !minimized_ || IsBuildingBlock();
        if (storeOpenSize && open) openSize_ = VPointF(w, h);
        VRectF m(0, 0, w, h);
        // The extension for the target pin is applied here from hadTargetPin_, so UpdatePins adds
        // a shift just when the target has appeared or gone since.
        if (hadTargetPin_) m.left = -0.75f * ux;
        rect_ = VRectF(-ux, -uy, w + ux, h + uy);
        mainNode->GetObject()->SetRect(m);
        if (open) openMainBoxRect_ = m;
        // currentRect_ has to be set before UpdatePins, whose sort copies it into rect_; otherwise
        // the old size would come back.
        currentRect_ = rect_;
        if (open) openRect_ = rect_;
        UpdatePins(1, 1, 1, 1);
        if (VNode* title = FindChildById(VLID_TITLE)) title->GetObject()->SetRect(m);
        if (updateScript) {
            VNode* parent = node_ ? node_->GetParent() : nullptr;
            if (IsVNodeKindOf(parent, VT_SCRIPT)) {
                static_cast<VScript*>(parent->GetObject())->UpdateLayout();
                StartSchematicAction("Sc MinOrMaximizeScript");
            }
        }
    }
    LayoutFlagIcons();
}

void VBehavior::UpdateContentRect(bool includeOpenBoxes) {
    VNode* mainNode = FindChildById(VLID_MAINBOX);
    if (!mainNode || mainNode->GetObject()->GetType() != VT_RECTANGLE) return;
    float ux = UX(), uy = UY();
    // The measure starts from the smallest box that holds the pins, not from the present size, so
    // that contents which have shrunk or moved inward allow a smaller box.
    contentRect_ = mainNode->GetObject()->GetRect();
    contentRect_.right = contentRect_.left + GetMinContentWidth();
    contentRect_.bottom = contentRect_.top + GetMinContentHeight();
    if (node_) {
        for (int c = 0; c < node_->GetChildCount(); ++c) {
            VNode* child = node_->GetChild(c);
            if (!child || !child->GetObject() || child->GetObject()->GetType() == VT_PARAMLOCAL) continue;
            VPointF offset = child->GetPosition() - node_->GetPosition();
            VRectF r = child->GetObject()->GetRect();
            if (child->GetObject()->GetType() == VT_BEHAVIOR) {
                auto* inner = static_cast<VBehavior*>(child->GetObject());
                if (!includeOpenBoxes && !inner->IsMinimized()) continue;
                // An inner box's rectangle includes its pin margin of one unit, which is taken off
                // so that the main box alone is measured. With includeOpenBoxes false, inner
                // graphs that are open are left out altogether.
                r = VRectF(r.left + ux, r.top + uy, r.right - ux, r.bottom - uy);
            }
            r.Offset(offset);
            contentRect_ = contentRect_ | r;
        }
    }
    // Local parameters are parts of this box, so their positions are already relative to it and
    // need no subtraction of the node's position as above.
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (!part || !part->GetObject() || part->GetObject()->GetType() != VT_PARAMLOCAL) continue;
        VRectF r = part->GetObject()->GetRect();
        r.Offset(part->GetPosition());
        contentRect_ = contentRect_ | r;
    }
    PurgeInvalidChildren();
    int iux = static_cast<int>(ux), iuy = static_cast<int>(uy);
    // The edges are rounded up to whole units and one spare unit is added. With a unit of 20, a
    // right edge at 90 becomes 5 columns plus 1, so 120; an exact 80 becomes 100.
    int c = static_cast<int>(contentRect_.right / ux);
    if (static_cast<int>(contentRect_.right) % iux > 0) ++c;
    int r = static_cast<int>(contentRect_.bottom / uy);
    if (static_cast<int>(contentRect_.bottom) % iuy > 0) ++r;
    contentRect_.right = static_cast<float>(c + 1) * ux;
    contentRect_.bottom = static_cast<float>(r + 1) * uy;
}

int VBehavior::FitToContent() {
    float ux = UX(), uy = UY();
    UpdateContentRect(true);
    // One more unit of room is added just for this Resize, which takes contentRect_ as its lower
    // limit, and taken off again afterwards. With a content edge of 120 and an open width of 100,
    // the box becomes 140 wide.
    contentRect_.right += ux;
    contentRect_.bottom += uy;
    float w = std::max(openSize_.x, contentRect_.right), h = std::max(openSize_.y, contentRect_.bottom);
    // storeOpenSize is false so that a size forced by the contents does not become the new
    // minimum; the box can shrink again once they do.
    Resize(w, h, false, false);
    contentRect_.right -= ux;
    contentRect_.bottom -= uy;
    return 0;
}

VBehavior* VBehavior::GetEnclosingBehavior() {
    VNode* parent = node_ ? node_->GetParent() : nullptr;
    return IsVNodeKindOf(parent, VT_BEHAVIOR) ? static_cast<VBehavior*>(parent->GetObject()) : nullptr;
}

VScript* VBehavior::GetEnclosingScript() {
    VNode* top = node_ ? node_->GetTopParent(VT_SCRIPT) : nullptr;
    return IsVNodeKindOf(top, VT_SCRIPT) ? static_cast<VScript*>(top->GetObject()) : nullptr;
}

int VBehavior::FitParentsToContents() {
    if (VBehavior* outer = GetEnclosingBehavior()) {
        // The nearest enclosing box is fitted before its own parent, since the parent measures it
        // at its new size. The recursion ends where the parent node is no behavior.
        outer->FitToContent();
        outer->FitParentsToContents();
    }
    return 0;
}

int VBehavior::GetNodeColumn(VNode* node) {
    if (!node) return 0;
    VNode* m = FindChildById(VLID_MAINBOX);
    VRectF r = m ? m->GetObject()->GetRect() : VRectF();
    // The centre is measured from the main box's left edge, which lies left of 0 when there is a
    // target pin, so columns count from what is drawn.
    return UnitIndex(node->GetCenter().x - r.left, UX());
}

int VBehavior::GetNodeRow(VNode* node) {
    if (!node) return 0;
    VNode* m = FindChildById(VLID_MAINBOX);
    VRectF r = m ? m->GetObject()->GetRect() : VRectF();
    return UnitIndex(node->GetCenter().y - r.top, UY());
}

int VBehavior::IsOnPinSlot(VNode* node) {
    if (!node || !node->GetObject()) return 0;
    int t = node->GetObject()->GetType();
    int col = GetNodeColumn(node), row = GetNodeRow(node);
    int w = GetMainBoxWidthInUnits(), h = GetHeightInUnits();
    // Parameter pins belong on the row just above the box or just below it: for a box of 3 rows
    // these are -1 and 3. Locals must lie inside. Other types, the target pin among them, give 0.
    if (t == VT_PARAMIN || t == VT_PARAMOUT) return col >= 0 && col < w && (row == -1 || row == h) ? 1 : 0;
    if (t == VT_PARAMLOCAL) return col >= 0 && col < w && row >= 0 && row < h ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------- editing

VNode* VBehavior::AddInput() {
    QzBehavior* b = GetQzBehavior();
    if (!b) {
        PrintStatus("VBehavior without QzBehavior", 1);
        return nullptr;
    }
    if (BlockRefuses(*this, b, 0x80, "input")) return nullptr;
    char text[512];
    std::snprintf(text, sizeof(text), "input%d", b->GetInputCount());
    b->CreateInput(text);
    // No node is made here. FitToPins resizes the box, which runs UpdatePins, and that creates the
    // pin for the new engine input; only then can it be looked up by its id.
    FitToPins(1);
    return FindChildById(VLID_INPUT + b->GetInputCount() - 1);
}

VNode* VBehavior::AddOutput() {
    QzBehavior* b = GetQzBehavior();
    if (!b) {
        PrintStatus("VBehavior without QzBehavior", 1);
        return nullptr;
    }
    if (BlockRefuses(*this, b, 0x100, "output")) return nullptr;
    char text[512];
    std::snprintf(text, sizeof(text), "output%d", b->GetOutputCount());
    b->CreateOutput(text);
    FitToPins(1);
    return FindChildById(VLID_OUTPUT + b->GetOutputCount() - 1);
}

VNode* VBehavior::AddInputParameter() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return nullptr;
    if (BlockRefuses(*this, b, 0x200, "input parameter")) return nullptr;
    char text[512];
    std::snprintf(text, sizeof(text), "pin%d", b->GetInputParameterCount());
    QzParameterIn* p = b->CreateInputParameter(text, kIntegerType);
    if (!p) return nullptr;
    int n = b->GetInputParameterCount();
    // The pin is given the last index and added before the box is fitted, so the pass over the
    // pins finds it by id and does not create a second one.
    auto* pin = new VParamIn(VLID_INPARAM + n - 1);
    pin->SetQzObject(p);
    VNode* node = NewPart(pin);
    AddChild(node);
    pin->BuildShape(0);
    node->SetPosition(VPointF(static_cast<float>(n - 1) * UX(), -UY()));
    FitToPins(1);
    return node;
}

VNode* VBehavior::AddOutputParameter() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return nullptr;
    if (BlockRefuses(*this, b, 0x400, "output parameter")) return nullptr;
    char text[512];
    std::snprintf(text, sizeof(text), "pout%d", b->GetOutputParameterCount());
    QzParameterOut* p = b->CreateOutputParameter(text, kIntegerType);
    if (!p) return nullptr;
    int n = b->GetOutputParameterCount();
    auto* pin = new VParamOut(VLID_OUTPARAM + n - 1);
    pin->SetQzObject(p);
    VNode* node = NewPart(pin);
    AddChild(node);
    pin->BuildShape(0);
    // A new output parameter starts on the bottom edge, in the column of its index; with three
    // already present, the fourth goes to column 3.
    node->SetPosition(VPointF(static_cast<float>(n - 1) * UX(), GetMainBoxHeight()));
    FitToPins(1);
    return node;
}

int VBehavior::RemoveIO(int localId, VGraphEdits* manager, int destroy, bool input) {
    VNode* pin = FindChildById(localId);
    if (!pin || !pin->GetObject()) return AppError::BadArgument;
    QzBehavior* b = GetQzBehavior();
    if (!b) return AppError::BadArgument;
    int i = GetPinIndex(localId);
    if (IsBuildingBlock()) {
        QzBehaviorPrototype* proto = QzGetPrototypeFromGuid(b->GetPrototypeGuid());
        // Pins declared by the prototype come first and cannot be removed: if it declares 2
        // inputs, indices 0 and 1 are refused and index 2, added later, may go.
        if (proto && (input ? proto->GetInputCount() : proto->GetOutputCount()) > i) {
            QzBehaviorIO* io = input ? b->GetInput(i) : b->GetOutput(i);
            char text[512];
            std::snprintf(text, sizeof(text), "%s <%s> belongs to Building block <%s> and cannot be deleted",
                          input ? "Input" : "Output", NameOr(io ? io->GetName() : nullptr, ""),
                          NameOr(b->GetName(), ""));
            PrintStatus(text, 1);
            return input ? AppError::InputDeclared : AppError::OutputDeclared;
        }
    }
    // After this step the next pin has the same local id as the one being removed. From here on
    // the removed pin must be reached through the pointer fetched above, not by id.
    if (input)
        RenumberInputPins(i);
    else
        RenumberOutputPins(i);
    // The engine id is read while the pin is still there, because RemoveChild below may end its
    // life. With destroy at 0 the engine object is just taken out of the behavior and remains for
    // the caller.
    QZ_ID id = pin->GetObject()->GetQzID();
    if (input)
        b->RemoveInput(i);
    else
        b->RemoveOutput(i);
    if (destroy) QzDestroyObject(id);
    b->NotifyEdition();
    RemoveChild(pin, false);
    RemovePinLinks(i, input ? VT_BEHAVIORINPUT : VT_BEHAVIOROUTPUT, manager);
    // The final update binds the remaining pins to the engine objects that now stand at their
    // indices and closes the gap.
    UpdatePins(1, 1, 1, 1);
    return 0;
}

int VBehavior::RemoveInput(int localId, VGraphEdits* manager, int destroy) {
    return RemoveIO(localId, manager, destroy, true);
}
int VBehavior::RemoveOutput(int localId, VGraphEdits* manager, int destroy) {
    return RemoveIO(localId, manager, destroy, false);
}

int VBehavior::RemoveInputParameter(int index, int destroy) {
    return RemoveInputParameterPin(index == -2 ? VLID_TARGETPIN : VLID_INPARAM + index, nullptr, destroy);
}
int VBehavior::RemoveOutputParameter(int index, int destroy) {
    return RemoveOutputParameterPin(VLID_OUTPARAM + index, nullptr, destroy);
}

namespace {

// Removes the parameter behind a pin from the engine behavior; the pin and
// its links follow.
int RemoveParameterPin(VBehavior* box, VNode* pin, int i, bool input, VGraphEdits* manager, int destroy) {
    QzBehavior* b = box->GetQzBehavior();
    if (!b) return AppError::BadArgument;
    // Detaching comes first: if the pin was exported, its copy on the enclosing box must go while
    // the engine parameter can still be found in both behaviors.
    if (input)
        box->DetachInputParameterPin(pin, manager);
    else
        box->DetachOutputParameterPin(pin, manager);
    // The target pin has no index, so nothing is renumbered and nothing taken from the parameter
    // list; the behavior is told to stop using a target instead. UpdatePins then moves the left
    // edge of the box back.
    if (i == -2) {
        box->RemovePinLinks(-2, VT_PARAMIN, manager);
        box->RemoveChild(pin, false);
        b->UseTarget(0);
        box->UpdatePins(1, 1, 1, 1);
        return 0;
    }
    auto* e = static_cast<VParamPin*>(pin->GetObject());
    // A pin with a twin source shows a parameter that belongs to an inner box. It is taken out of
    // this behavior but not destroyed, or the inner box would lose its own parameter.
    bool twinCopy = e->HasTwinSource();
    if (input)
        box->RenumberInputParameterPins(i);
    else
        box->RenumberOutputParameterPins(i);
    QzObject* removed = input ? static_cast<QzObject*>(b->RemoveInputParameter(i))
                              : static_cast<QzObject*>(b->RemoveOutputParameter(i));
    if (destroy && !twinCopy && removed) QzDestroyObject(removed);
    b->NotifyEdition();
    box->RemoveChild(pin, false);
    box->RemovePinLinks(i, input ? VT_PARAMIN : VT_PARAMOUT, manager);
    // The positions are recorded before the pins are placed again. If pin 0 of columns 0, 1 and 2
    // goes, the renumbered pins are recorded at 1 and 2 and stay there; with the old records they
    // would slide to 0 and 1.
    box->UpdatePinPositions();
    box->UpdatePins(1, 1, 1, 1);
    return 0;
}

}  // namespace

int VBehavior::RemoveInputParameter(QzParameterIn* p, VGraphEdits* manager, int destroy) {
    QzBehavior* b = GetQzBehavior();
    if (!b || !p) return AppError::BadArgument;
    int i;
    VNode* pin;
    if (p == b->GetTargetParameter()) {
        i = -2;
        pin = FindChildById(VLID_TARGETPIN);
    } else {
        i = b->GetInputParameterPosition(p);
        if (i < 0) return AppError::BadArgument;
        pin = FindChildById(VLID_INPARAM + i);
    }
    if (!pin || !pin->GetObject()) return AppError::BadArgument;
    // The pin is found by index, so it is checked against the parameter before anything changes. A
    // mismatch means the pins are behind the engine, and going on would remove the wrong part.
    if (pin->GetObject()->GetQzObject() != p) return AppError::ElementUnbound;
    return RemoveParameterPin(this, pin, i, true, manager, destroy);
}

int VBehavior::RemoveOutputParameter(QzParameterOut* p, VGraphEdits* manager, int destroy) {
    QzBehavior* b = GetQzBehavior();
    if (!b || !p) return AppError::BadArgument;
    int i = b->GetOutputParameterPosition(p);
    if (i < 0) return AppError::BadArgument;
    VNode* pin = FindChildById(VLID_OUTPARAM + i);
    if (!pin || !IsVObjectKindOf(pin->GetObject(), VT_PARAMOUT)) return AppError::BadArgument;
    if (pin->GetObject()->GetQzObject() != p) return AppError::ElementUnbound;
    return RemoveParameterPin(this, pin, i, false, manager, destroy);
}

int VBehavior::RemoveInputParameterPin(int localId, VGraphEdits* manager, int destroy) {
    VNode* pin = FindChildById(localId);
    if (!pin || !IsVObjectKindOf(pin->GetObject(), VT_PARAMIN)) return AppError::BadArgument;
    return RemoveParameterPin(this, pin, GetPinIndex(localId), true, manager, destroy);
}

int VBehavior::RemoveOutputParameterPin(int localId, VGraphEdits* manager, int destroy) {
    VNode* pin = FindChildById(localId);
    if (!pin || !IsVObjectKindOf(pin->GetObject(), VT_PARAMOUT)) return AppError::BadArgument;
    return RemoveParameterPin(this, pin, GetPinIndex(localId), false, manager, destroy);
}

int VBehavior::DetachInputParameterPin(VNode* pin, VGraphEdits* manager) {
    if (!node_) return AppError::ElementUnbound;
    if (!pin || !IsVObjectKindOf(pin->GetObject(), VT_PARAMIN)) return AppError::BadArgument;
    auto* e = static_cast<VParamPin*>(pin->GetObject());
    auto* p = static_cast<QzParameterIn*>(e->GetQzObject());
    VBehavior* outer = GetEnclosingBehavior();
    // An exported pin is undone from the outside: the enclosing box removes its copy, which in
    // turn detaches a copy further out. destroy is 0 because the parameter still belongs to this
    // box. A pin without a twin just loses both kinds of source.
    if (outer && e->HasTwin()) {
        outer->RemoveInputParameter(p, manager, 0);
    } else if (p) {
        p->SetDirectSource(nullptr);
        p->ShareSourceWith(nullptr);
    }
    return 0;
}

int VBehavior::DetachOutputParameterPin(VNode* pin, VGraphEdits* manager) {
    if (!node_) return AppError::ElementUnbound;
    if (!pin || !IsVObjectKindOf(pin->GetObject(), VT_PARAMOUT)) return AppError::BadArgument;
    auto* e = static_cast<VParamPin*>(pin->GetObject());
    VBehavior* outer = GetEnclosingBehavior();
    if (outer && e->HasTwin()) outer->RemoveOutputParameter(static_cast<QzParameterOut*>(e->GetQzObject()), manager, 0);
    return 0;
}

int VBehavior::RenumberGroup(int base, int n) {
    QzBehavior* b = GetQzBehavior();
    int count = 0;
    if (b) {
        switch (base) {
        case VLID_INPUT:
            count = b->GetInputCount();
            break;
        case VLID_OUTPUT:
            count = b->GetOutputCount();
            break;
        case VLID_INPARAM:
            count = b->GetInputParameterCount();
            break;
        default:
            count = b->GetOutputParameterCount();
            break;
        }
    }
    // Ids move down by one in rising order, so each target id has been left by the pin before it.
    // Removing index 1 of 4 turns 2 into 1 and 3 into 2. The bound includes count, so the last pin
    // is reached even if the engine's count has already dropped.
    for (int j = n + 1; j <= count; ++j)
        if (VNode* part = FindChildById(base + j)) part->GetObject()->SetLocalId(base + j - 1);
    return 0;
}

int VBehavior::RenumberInputPins(int n) { return RenumberGroup(VLID_INPUT, n); }
int VBehavior::RenumberOutputPins(int n) { return RenumberGroup(VLID_OUTPUT, n); }
int VBehavior::RenumberInputParameterPins(int n) { return RenumberGroup(VLID_INPARAM, n); }
int VBehavior::RenumberOutputParameterPins(int n) { return RenumberGroup(VLID_OUTPARAM, n); }

// ---------------------------------------------------------------- minimize

int VBehavior::Minimize(int update) {
    if (IsBuildingBlock()) {
        LayoutFlagIcons();
        return 0;
    }
    float ux = UX(), uy = UY();
    VNode* mainNode = FindChildById(VLID_MAINBOX);
    VNode* title = FindChildById(VLID_TITLE);
    VNode* grip = FindChildById(VLID_RESIZEGRIP);
    if (minimized_) {
        // The current lists are switched before the pins are placed, so that they return to the
        // columns and rows recorded for the state being entered.
        currentInParamPos_ = &inParamPosOpen_;
        currentOutParamPos_ = &outParamPosOpen_;
        if (node_) node_->SetVisible(true, true, nullptr);
        // While the box is isolated, the links outside it must stay hidden, so just the inner ones
        // are brought back.
        if (isolated_)
            ShowInnerLinks(true);
        else
            ShowLinks(true, true);
        minimized_ = 0;
        currentRect_ = openRect_;
        if (mainNode) mainNode->GetObject()->SetRect(openMainBoxRect_);
        rect_ = currentRect_;
        if (update) {
            UpdatePins(1, 1, 1, 1);
            UpdateDepth(0);
        }
        if (title) title->GetObject()->SetRect(openMainBoxRect_);
        ShowLocalParameters(true);
        if (grip) grip->SetVisible(true, true, nullptr);
        if (update) RealignLocalParameters(0);
    } else {
        currentInParamPos_ = &inParamPosMinimized_;
        currentOutParamPos_ = &outParamPosMinimized_;
        ShowLocalParameters(false);
        if (node_) {
            node_->SetVisible(false, true, nullptr);
            node_->SetVisible(true, false, nullptr);
        }
        ShowInnerLinks(false);
        minimized_ = 1;
        // minimized_ has to be set by now, because a minimized box counts as depth 1 whatever it
        // contains, and the enclosing boxes take their depth from that.
        if (update) UpdateDepth(0);
        // The open geometry is saved before rect_ and the main box are overwritten below; the
        // branch above restores it on the next toggle.
        openRect_ = currentRect_;
        if (mainNode) {
            openMainBoxRect_ = mainNode->GetObject()->GetRect();
        } else {
            PrintStatus("Error - VBehavior::Minimize, no mainbox", 1);
            openMainBoxRect_ = VRectF(currentRect_.left - ux, currentRect_.top - uy, currentRect_.right + ux,
                                      currentRect_.bottom + uy);
        }
        // Both sizes include the title by force, since a minimized graph is no wider than it needs
        // to be and still has to show its name.
        int w = GetMinWidthInUnits(true, true), h = GetMinHeightInUnits(true, true);
        rect_ = VRectF(0, 0, static_cast<float>(w) * ux, static_cast<float>(h) * uy);
        if (mainNode) mainNode->GetObject()->SetRect(rect_);
        // A main box without width or height would reopen as nothing, so the minimized size is
        // used as the open one. The test on openRect_ further down does the same for sizes up to
        // 40.
        if (openMainBoxRect_.Width() == 0.0f || openMainBoxRect_.Height() == 0.0f) openMainBoxRect_ = rect_;
        if (title) title->GetObject()->SetRect(rect_);
        rect_ = VRectF(rect_.left - ux, rect_.top - uy, rect_.right + ux, rect_.bottom + uy);
        currentRect_ = rect_;
        if (openRect_.Width() <= 40.0f || openRect_.Height() <= 40.0f) openRect_ = rect_;
        // The pins are placed only after the new rectangles are stored, as the pass reads its
        // edges from rect_ and restores that from currentRect_.
        if (update) UpdatePins(1, 1, 1, 1);
        if (grip) grip->SetVisible(false, true, nullptr);
        if (update) RealignLocalParameters(0);
    }
    LayoutFlagIcons();
    return 0;
}

// Minimizes or opens the box, then makes room in the parents and the script. On request the box is
// moved so that its first input stays where it was, which keeps the links into it from jumping.
int VBehavior::ToggleMinimize() {
    VNode* first = FindChildById(VLID_INPUT);
    VPointF p1 = first ? first->GetPosition() : VPointF();
    Minimize(1);
    FitParentsToContents();
    first = FindChildById(VLID_INPUT);
    VPointF p2 = first ? first->GetPosition() : VPointF();
    if (!node_) return AppError::RedrawWindow;
    if (theSchematicSettings.openCloseBehaviorAroundInput) {
        // The shift makes up for the pin's move inside the box: if the first input was at y 40 and
        // is now at 0, the box moves down by 40. Without an input both points are equal and
        // nothing moves. Locals feeding the box move by the same amount.
        VPointF d = p1 - p2;
        node_->Offset(d);
        CUIKList feeding;
        GetFeedingLocals(&feeding, false);
        for (feeding.Rewind(); !feeding.IsAtEnd(); feeding.Next()) static_cast<VNode*>(feeding.GetCurrent())->Offset(d);
        VNode* parent = node_->GetParent();
        if (IsVNodeKindOf(parent, VT_SCRIPT)) {
            auto* script = static_cast<VScript*>(parent->GetObject());
            VPointF shift;
            bool move = false;
            // If the box now starts above the script, the contents move down by the difference,
            // which is remembered: script at 100, box at 70, shift 30. A later toggle that leaves
            // the box inside moves them back by the same 30.
            if (parent->GetPosition().y > node_->GetPosition().y) {
                scriptShift_ = VPointF(0, parent->GetPosition().y - node_->GetPosition().y);
                shift = scriptShift_;
                move = true;
            } else if (scriptShift_.y != 0.0f) {
                shift = -scriptShift_;
                scriptShift_ = VPointF();
                move = true;
            }
            if (move) {
                for (int c = 0; c < parent->GetChildCount(); ++c)
                    if (VNode* n = parent->GetChild(c)) n->Offset(shift);
                // The script's local parameters are parts of the script element, not children of
                // its node, so the loop above misses them and they are shifted here.
                for (int i = 0; i < script->GetChildCount(); ++i) {
                    VNode* part = script->GetChild(i);
                    if (part && part->GetObject() && part->GetObject()->GetType() == VT_PARAMLOCAL) part->Offset(shift);
                }
            }
        }
    }
    if (VScript* script = GetEnclosingScript()) {
        // The state has already changed here, so not minimized means just opened. On closing, the
        // former height returns only if the script still has the height recorded after opening;
        // one that was changed in between is left alone.
        if (!minimized_)
            scriptHeightBeforeOpen_ = script->GetHeight();
        else if (script->GetHeight() == scriptHeightAfterOpen_)
            script->SetHeight(scriptHeightBeforeOpen_);
        script->UpdateLayout();
        StartSchematicAction("Sc MinOrMaximizeScript");
        if (!minimized_) scriptHeightAfterOpen_ = script->GetHeight();
    }
    return 0;
}

// A positive d is the depth imposed by an inner box, 0 computes the depth and passes it outward,
// and a negative d computes without passing it on. The recursion into children uses -1 so that
// they do not call back into this box.
int VBehavior::UpdateDepth(int d) {
    int depth = 1;
    if (d > 0) {
        depth = d;
    } else if (node_ && !minimized_) {
        int deepest = 0;
        for (int c = 0; c < node_->GetChildCount(); ++c) {
            VNode* child = node_->GetChild(c);
            if (IsVNodeKindOf(child, VT_BEHAVIOR))
                deepest = std::max(deepest, static_cast<VBehavior*>(child->GetObject())->UpdateDepth(-1));
        }
        // A box that is minimized or holds no inner behavior has depth 1; an open box around one
        // has 2, around two nested ones 3.
        depth = 1 + deepest;
    }
    VNode* titleNode = FindChildById(VLID_TITLE);
    VNode* mainNode = FindChildById(VLID_MAINBOX);
    if (titleNode && titleNode->GetObject()->GetType() == VT_TEXT) {
        auto* title = static_cast<VText*>(titleNode->GetObject());
        VRectangle* main = mainNode && mainNode->GetObject()->GetType() == VT_RECTANGLE
                               ? static_cast<VRectangle*>(mainNode->GetObject())
                               : nullptr;
        // From depth 4 on the title is hidden. Below that, deeper boxes use larger fonts, so the
        // names of outer graphs can be read when the view is zoomed out.
        titleNode->SetVisible(depth < 4, true, nullptr);
        if (depth <= 1) {
            if (IsBuildingBlock()) {
                title->SetColor(GetUIColor(7));
            } else {
                title->SetColor(GetUIColor(3));
                title->SetFont(16, 1, 0, 0, nullptr);
            }
            if (main) {
                main->SetFilled(1);
                main->SetColor(GetUIColor(3));
                main->SetLineWidth(1.0f);
            }
        } else {
            const COLORREF pens[3] = {0x9C9C9C, 0xBEBEBE, GetUIColor(1)};
            int k = std::min(depth, 4) - 2;
            if (depth < 4) {
                title->SetFont(depth == 2 ? 120 : 240, 1, 0, 0, nullptr);
                title->SetColor(pens[k]);
            }
            if (main) {
                main->SetFilled(0);
                main->SetColor(pens[k]);
                main->SetLineWidth(static_cast<float>(std::min(depth, 4)));
            }
        }
    }
    depth_ = depth;
    if (d >= 0)
        if (VBehavior* outer = GetEnclosingBehavior()) outer->UpdateDepth(depth + 1);
    return depth;
}

int VBehavior::FitToPins(int flag) {
    bool block = IsBuildingBlock();
    int w = GetMinWidthInUnits(block, false), h = GetMinHeightInUnits(block, false);
    // A graph keeps at least its present size, as the user may have made it larger than the pins
    // need. A building block is set to the minimum for its pins and title, so it can shrink too.
    if (!block) {
        w = std::max(w, GetMainBoxWidthInUnits());
        h = std::max(h, GetHeightInUnits());
    }
    Resize(static_cast<float>(w) * UX(), static_cast<float>(h) * UY(), true, flag != 0);
    return 0;
}

int VBehavior::OnMouseDown() {
    if (!activeElement_) return 0;
    if (activeElement_->GetLocalId() == VLID_RESIZEGRIP) StartSchematicAction("Sc ResizeBehavior");
    return 0;
}

int VBehavior::OnMouseUp() {
    if (!activeElement_) return 0;
    if (activeElement_->GetLocalId() == VLID_MINIMIZEBAR) return ToggleMinimize();
    return 0;
}

int VBehavior::OnDoubleClick() {
    VObject* e = activeElement_;
    if (!e) return 0;
    if (e->GetType() == VT_PARAMLOCAL) {
        // Each double click moves the local to its next display mode. Its new shape can change the
        // box's extent, so the stored rectangles are brought into line before the redraw.
        auto* local = static_cast<VParamLocal*>(e);
        local->SetDisplayMode(local->NextDisplayMode());
        local->UpdateShape(local->GetShapeVariant(), 1, 0);
        currentRect_ = rect_;
        openRect_ = rect_;
        return AppError::RedrawWindow;
    }
    if (e->IsPin()) return 0;
    int id = e->GetLocalId();
    // A mouse-up on the bar has toggled the box already, so reacting to the double click as well
    // would toggle it once more.
    if (id == VLID_MINIMIZEBAR) return 0;
    if (id == VLID_RESIZEGRIP) {
        // Measuring first lets the box shrink to its present contents, as Resize does not go below
        // contentRect_. The result is stored as the new open size.
        UpdateContentRect(true);
        Resize(contentRect_.right, contentRect_.bottom, true, true);
        return 0;
    }
    if (IsBuildingBlock()) {
        FitToPins(1);
        return 0;
    }
    return ToggleMinimize();
}

// ---------------------------------------------------------------- twins and locals

int VBehavior::ExportInputParameter(QzParameterIn* p, VNode** twin) {
    QzBehavior* inner = GetQzBehavior();
    if (!p) return UIKResult::NothingDone;
    if (p->GetSharedSource() || p->GetDirectSource()) return AppError::CannotExport;
    VBehavior* enclosing = GetEnclosingBehavior();
    if (!enclosing) return AppError::CannotExport;
    QzBehavior* outer = enclosing->GetQzBehavior();
    if (!inner || !outer) return 0;
    int pos = inner->GetInputParameterPosition(p);
    if (pos < 0 && p == inner->GetTargetParameter()) pos = -2;
    VNode* pin = pos == -2 ? FindChildById(VLID_TARGETPIN) : FindChildById(VLID_INPARAM + pos);
    if (pos == -1 || !pin) return 0;
    if (!pin->GetObject() || !IsVObjectKindOf(pin->GetObject(), VT_PARAMPIN)) return AppError::CannotExport;
    auto* own = static_cast<VParamPin*>(pin->GetObject());
    if (own->HasTwin()) return AppError::AlreadyExported;
    // The engine must share the parameter first; the update then builds a pin for it on the
    // enclosing box, which is looked up and tied to this one. The inner pin gets a twin and the
    // outer one a twin source, and removal relies on both.
    outer->ExportInputParameter(p);
    enclosing->UpdatePins(0, 0, 1, 0);
    VNode* made = enclosing->GetInputParameterPinOf(p);
    if (!made || !made->GetObject() || !IsVObjectKindOf(made->GetObject(), VT_PARAMPIN)) return AppError::CannotExport;
    static_cast<VParamPin*>(made->GetObject())->SetTwinSource(pin);
    own->SetTwin(made);
    if (twin) *twin = made;
    return 0;
}

int VBehavior::ExportOutputParameter(QzParameterOut* p, VNode** twin) {
    QzBehavior* inner = GetQzBehavior();
    VBehavior* enclosing = GetEnclosingBehavior();
    if (!enclosing) return AppError::CannotExport;
    QzBehavior* outer = enclosing->GetQzBehavior();
    if (!inner || !outer) return 0;
    // Outputs have no target form, so a negative position means that the parameter is not here. A
    // null parameter takes the same way out.
    int pos = p ? inner->GetOutputParameterPosition(p) : -1;
    VNode* pin = pos >= 0 ? FindChildById(VLID_OUTPARAM + pos) : nullptr;
    if (!pin) return 0;
    if (!pin->GetObject() || !IsVObjectKindOf(pin->GetObject(), VT_PARAMPIN)) return AppError::CannotExport;
    auto* own = static_cast<VParamPin*>(pin->GetObject());
    if (own->HasTwin()) return AppError::AlreadyExported;
    outer->ExportOutputParameter(p);
    enclosing->UpdatePins(0, 0, 0, 1);
    VNode* made = enclosing->GetOutputParameterPinOf(p);
    if (!made || !made->GetObject() || !IsVObjectKindOf(made->GetObject(), VT_PARAMPIN)) return AppError::CannotExport;
    static_cast<VParamPin*>(made->GetObject())->SetTwinSource(pin);
    own->SetTwin(made);
    if (twin) *twin = made;
    return 0;
}

int VBehavior::RemoveTwinnedParameters(bool destroy) {
    // The loops run downward because a removal renumbers the pins behind it. -2 comes last for the
    // target pin and -1 stands for no pin. Removing the inner pin also removes its copy on the
    // enclosing box.
    for (int i = GetInputParameterCount() - 1; i >= -2; --i) {
        if (i == -1) continue;
        int id = i == -2 ? VLID_TARGETPIN : VLID_INPARAM + i;
        VNode* pin = FindChildById(id);
        if (pin && IsVObjectKindOf(pin->GetObject(), VT_PARAMIN) &&
            static_cast<VParamPin*>(pin->GetObject())->HasTwin())
            RemoveInputParameterPin(id, nullptr, destroy ? 1 : 0);
    }
    for (int i = GetOutputParameterCount() - 1; i >= 0; --i) {
        VNode* pin = FindChildById(VLID_OUTPARAM + i);
        if (pin && IsVObjectKindOf(pin->GetObject(), VT_PARAMOUT) &&
            static_cast<VParamPin*>(pin->GetObject())->HasTwin())
            RemoveOutputParameterPin(VLID_OUTPARAM + i, nullptr, destroy ? 1 : 0);
    }
    return 0;
}

namespace {

// Whether a parameter's owner is a behavior that lets it be edited: any
// graph, and a building block with the variable-parameter flag.
int IsEditableParameter(QzObject* p, QZ_CLASSID cid, std::uint32_t flag) {
    // The class must match exactly before the casts below. A parameter whose owner is not a
    // behavior, such as one held by another kind of object, is not editable.
    if (!p || p->GetClassID() != cid) return 0;
    QzObject* owner = cid == QZCID_PARAMETERIN ? static_cast<QzParameterIn*>(p)->GetOwner()
                                               : static_cast<QzParameterOut*>(p)->GetOwner();
    if (!owner || owner->GetClassID() != QZCID_BEHAVIOR) return 0;
    auto* b = static_cast<QzBehavior*>(owner);
    return !(b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE) || (b->GetFlags() & flag) ? 1 : 0;
}

// A link from a local parameter box or parameter element into an
// input-parameter pin, lying outside the given node.
bool IsOuterParameterLink(VLinkElement* link, VNode* node) {
    return link && link->GetOwnerNode() != node &&
           (link->GetSourceType() == VT_PARAMLOCAL || link->GetSourceType() == VT_PARAM) &&
           IsVTypeDerivedFrom(link->GetDestinationType(), VT_PARAMIN);
}

const char* EngineNameOf(QzObject* o) {
    // The two words tell a missing object from one without a name in the status text, and the
    // result is not null, as "%s" requires.
    if (!o) return "inexistant";
    return o->GetName() && *o->GetName() ? o->GetName() : "noname";
}

}  // namespace

int VBehavior::IsEditableInputParameter(QzObject* p) { return IsEditableParameter(p, QZCID_PARAMETERIN, 0x200); }
int VBehavior::IsEditableOutputParameter(QzObject* p) { return IsEditableParameter(p, QZCID_PARAMETEROUT, 0x400); }

void VBehavior::ShowPinLocals(VNode* pin, bool show) {
    if (!pin) return;
    for (int i = 0; i < links_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(links_.GetAt(i));
        VLinkElement* link = VLinkOf(n);
        if (!IsOuterParameterLink(link, node_) || link->GetDestinationPin() != pin) continue;
        VNode* source = link->GetSourcePin();
        if (!IsVNodeKindOf(source, VT_PARAMLOCAL)) continue;
        // The local's box and its link are treated as a pair. Hiding leaves both fixed; showing
        // lifts that before the last SetVisible, so they end up visible and free.
        // AttachLocalToPins hides and fixes the local of a disabled input in the same way.
        for (VNode* x : {source, n}) {
            x->SetVisible(show, false, nullptr);
            if (show) {
                x->SetVisibilityFixed(false);
                x->SetVisible(true, false, nullptr);
            } else {
                x->SetVisibilityFixed(true);
            }
        }
    }
}

void VBehavior::UpdateParameterShapes() {
    for (int i = 0; i < links_.GetCount(); ++i) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links_.GetAt(i)));
        if (!IsOuterParameterLink(link, node_)) continue;
        VNode* source = link->GetSourcePin();
        // Hidden locals and those that do not display a value have nothing that could be out of
        // date, so rebuilding their shape is spared.
        if (!IsVNodeKindOf(source, VT_PARAMLOCAL) || !source->IsVisible()) continue;
        auto* local = static_cast<VParamLocal*>(source->GetObject());
        if (local->ShowsValue()) local->UpdateShape(0, 1, 0);
    }
}

void VBehavior::RealignLocalParameters(int) {
    for (int i = 0; i < links_.GetCount(); ++i) {
        VLinkElement* link = VLinkOf(static_cast<VNode*>(links_.GetAt(i)));
        // Links with control points are left out, so their locals stay where they are while the
        // others are lined up with their pins.
        if (!IsOuterParameterLink(link, node_) || link->GetControlPointCount() > 0) continue;
        VNode* source = link->GetSourcePin();
        VNode* destination = link->GetDestinationPin();
        if (node_ && IsVNodeKindOf(source, VT_PARAMLOCAL) && IsVNodeKindOf(destination, VT_PARAMIN)) {
            // Just the column is aligned: the local takes the pin's absolute x and keeps its own
            // y. The pin's position is relative to the box, hence the sum.
            float x = destination->GetPosition().x + node_->GetAbsolutePosition().x;
            source->SetAbsolutePosition(VPointF(x, source->GetAbsolutePosition().y));
            continue;
        }
        QzObject* sourceObject = source && source->GetObject() ? source->GetObject()->GetQzObject() : nullptr;
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Error - an invalid link has been detected after minimizing behavior <%s>\nLink is between "
                      "this behavior and local parameter <%s>",
                      EngineNameOf(GetQzObject()), EngineNameOf(sourceObject));
        PrintStatus(text, 1);
    }
}

int VBehavior::RebuildParameterTwins() {
    if (!node_) return AppError::ElementUnbound;
    QzBehavior* b = GetQzBehavior();
    // The pairs are rebuilt only while the flag is clear, and it is set at the end, so a second
    // call does nothing. Without an engine behavior the flag is set as well.
    if (b && !IsUpToDate()) {
        std::vector<VNode*> holders;
        // Behaviors are collected before parameter operations. The search below stops at the first
        // holder of a parameter, so this order decides which is tried first.
        for (int code : {VT_BEHAVIOR, VT_PARAMOP}) {
            for (int c = 0; c < node_->GetChildCount(); ++c) {
                VNode* child = node_->GetChild(c);
                if (child && child->GetObject() && child->GetObject()->GetType() == code) holders.push_back(child);
            }
        }
        auto pair = [](VNode* outer, VNode* inner) {
            if (!outer || !inner || !IsVObjectKindOf(outer->GetObject(), VT_PARAMPIN) ||
                !IsVObjectKindOf(inner->GetObject(), VT_PARAMPIN))
                return;
            static_cast<VParamPin*>(inner->GetObject())->SetTwin(outer);
            static_cast<VParamPin*>(outer->GetObject())->SetTwinSource(inner);
        };
        for (int i = 0; i < b->GetInputParameterCount(); ++i) {
            QzParameterIn* p = b->GetInputParameter(i);
            // A parameter owned by this behavior has no twin inside. One with another owner was
            // exported from an inner box or operation, which is then searched among the holders.
            if (!p || p->GetOwner() == b) continue;
            for (VNode* h : holders) {
                VNode* inner = nullptr;
                if (h->GetObject()->GetType() == VT_BEHAVIOR) {
                    auto* box = static_cast<VBehavior*>(h->GetObject());
                    QzBehavior* hb = box->GetQzBehavior();
                    int pos = hb ? hb->GetInputParameterPosition(p) : -1;
                    if (pos < 0) continue;
                    inner = box->GetInputParameterPin(pos);
                } else {
                    auto* op = static_cast<VParamAble*>(h->GetObject());
                    int pos = op->GetInputParameterIndex(p);
                    if (pos < 0) continue;
                    inner = op->GetInputPin(pos);
                }
                pair(GetInputParameterPinOf(p), inner);
                break;
            }
        }
        for (int i = 0; i < b->GetOutputParameterCount(); ++i) {
            QzParameterOut* p = b->GetOutputParameter(i);
            if (!p || p->GetOwner() == b) continue;
            for (VNode* h : holders) {
                VNode* inner = nullptr;
                if (h->GetObject()->GetType() == VT_BEHAVIOR) {
                    auto* box = static_cast<VBehavior*>(h->GetObject());
                    QzBehavior* hb = box->GetQzBehavior();
                    int pos = hb ? hb->GetOutputParameterPosition(p) : -1;
                    if (pos < 0) continue;
                    inner = box->GetOutputParameterPin(pos);
                } else {
                    auto* op = static_cast<VParamAble*>(h->GetObject());
                    // An operation has a single output to consider, so index 0 is the only match;
                    // other results mean that the next holder is tried.
                    if (op->GetOutputParameterIndex(p) != 0) continue;
                    inner = op->GetOutputPin(0);
                }
                pair(GetOutputParameterPinOf(p), inner);
                break;
            }
        }
        for (VNode* h : holders)
            if (h->GetObject()->GetType() == VT_BEHAVIOR)
                static_cast<VBehavior*>(h->GetObject())->RebuildParameterTwins();
    }
    SetUpToDate(true);
    return 0;
}

// Gives each free input of the box a local parameter in the parent's graph, with a box at the pin
// and a link between them. Inputs already fed by a link or by another output are left alone. The
// pins are updated at the end even if nothing could be attached.
void VBehavior::AttachLocalToPins(VGraphEdits* manager) {
    VNode* parent = node_ ? node_->GetParent() : nullptr;
    VBehaviorContainer* container = nullptr;
    if (parent && parent->CanTakeLink()) container = static_cast<VBehaviorContainer*>(parent->GetObject());
    QzBehavior* b = GetQzBehavior();
    QzBehavior* owner = container ? container->GetQzBehavior() : nullptr;
    if (b && owner && manager) {
        const QzGUID none{0x1CB10760, 0x419F50C5};
        int n = b->GetInputParameterCount();
        for (int i = -2; i < n; ++i) {
            if (i == -1) continue;
            VNode* pin = FindChildById(i == -2 ? VLID_TARGETPIN : VLID_INPARAM + i);
            if (!pin || !IsVObjectKindOf(pin->GetObject(), VT_PARAMIN)) continue;
            auto* pinElement = static_cast<VParamIn*>(pin->GetObject());
            auto* p = static_cast<QzParameterIn*>(pinElement->GetQzObject());
            if (!p) continue;
            QzGUID type = p->GetGUID();
            if (type.d1 == none.d1 && type.d2 == none.d2) continue;
            CUIKList links;
            // Having links is not enough to skip a pin, as they may be twin links. It counts as
            // fed when a link that is no twin ends at this very parameter.
            if (pinElement->GetLinks(&links)) {
                if (pinElement->HasTwin()) continue;
                bool fed = false;
                for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
                    auto* ln = static_cast<VNode*>(links.GetCurrent());
                    if (!IsVNodeKindOf(ln, VT_LINK)) continue;
                    auto* link = static_cast<VLink*>(ln->GetObject());
                    if (link->GetDestinationQzID() == p->GetID() && !link->IsTwin()) fed = true;
                }
                if (fed) continue;
            }
            // The pin's position is relative to the box and the local is placed in the parent, so
            // a pin at (20, -20) of a box at (100, 80) in a parent at (0, 50) gives (120, 10).
            VPointF pos = pin->GetPosition() + node_->GetPosition() - parent->GetPosition();
            QzParameterOut* source = p->GetDirectSource();
            QzParameterOut* local = nullptr;
            // Three cases follow: without a source a new local is made and set as the default
            // value; a source that is another behavior's output ends the work for this pin;
            // otherwise the existing source is taken as the local.
            if (!source) {
                std::string name = p->GetName() ? p->GetName() : "";
                if (i == -2) {
                    const char* cls = QzClassIDToString(
                        QzGetParameterManager() ? QzGetParameterManager()->GuidToClassID(p->GetGUID()) : 0);
                    // The target's local also shows its class, so a parameter "Target" of class
                    // "Node" becomes "Target (Node)"; an unknown class leaves the brackets empty.
                    name += std::string(" (") + (cls ? cls : "") + ")";
                }
                local = owner->CreateLocalParameter(name.c_str(), p->GetGUID());
                if (local)
                    b->SetInputParameterDefaultValue(p, local);
                else
                    OutputDebugStringA("AttachLocalToPins");
            } else if (source->GetClassID() == QZCID_PARAMETEROUT) {
                continue;
            } else {
                local = source;
            }
            // Skipping a pin whose local the engine refused keeps the graph
            // free of links without a source.
            if (!local || local->GetClassID() != QZCID_PARAMETERLOCAL) continue;
            auto* qlocal = static_cast<QzParameterLocal*>(local);
            VNode* box = container->GetLocalParameterBox(qlocal);
            // An existing box for the same local is used again, so a local shared by several
            // inputs is shown once and moves to the pin handled last.
            if (!box) box = container->AddLocalParameter(pos.x, pos.y, qlocal, VPL_MODE_CLOSED, 0);
            if (!box) continue;
            box->SetPosition(pos);
            VNode* ln = manager->CreateObject(VT_LINK);
            if (!ln) continue;
            auto* link = static_cast<VLink*>(ln->GetObject());
            link->SetLocalSource(qlocal, parent);
            link->SetInputParameterDestination(p, node_, 0);
            AddLink(ln);
            // The link is entered both here and in the container. ShowPinLocals and
            // RealignLocalParameters go through this box's own links and would miss it otherwise.
            container->AddLink(ln);
            // A disabled input has a hidden pin, so its local and link are hidden and fixed too;
            // enabling the input brings them back through ShowPinLocals.
            if (!p->IsEnabled()) {
                box->SetVisible(false, true, nullptr);
                box->SetVisibilityFixed(true);
                ln->SetVisible(false, true, nullptr);
                ln->SetVisibilityFixed(true);
            }
        }
    }
    UpdatePins(1, 1, 1, 1);
}

void VBehavior::CreateLocalsForInputs() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return;
    for (int i = 0; i < b->GetInputParameterCount(); ++i) {
        QzParameterIn* p = b->GetInputParameter(i);
        if (!p || p->GetClassID() != QZCID_PARAMETERIN) continue;
        // This works on the engine objects alone: no box or link is drawn. A local that could not
        // be made, or has another class, leaves the input as it was.
        QzParameterLocal* local = CreateQzParameterLocal(p->GetName(), p->GetType());
        if (!local || local->GetClassID() != QZCID_PARAMETERLOCAL) continue;
        p->SetDirectSource(local);
        b->SetInputParameterDefaultValue(p, local);
    }
}

void VBehavior::DeleteLocalsOfInputs() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return;
    for (int i = b->GetInputParameterCount() - 1; i >= 0; --i) {
        QzParameterIn* p = b->GetInputParameter(i);
        if (!p || p->GetClassID() != QZCID_PARAMETERIN) continue;
        QzParameterOut* source = p->GetDirectSource();
        // Only sources that are local parameters are destroyed. An output of another behavior may
        // feed the input as well, and that belongs to its own behavior.
        if (source && source->GetClassID() == QZCID_PARAMETERLOCAL) QzDestroyObject(source);
    }
}

// ---------------------------------------------------------------- display states

int VBehavior::SetHighlight(bool on) {
    int old = VObject::SetHighlight(on);
    bool invalid = false;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VObject* e = GetChildElement(i);
        if (!e) {
            invalid = true;
            continue;
        }
        // Pins and locals keep their own highlight, so lighting up a box does not mark the pins on
        // it. The state before the call is returned.
        if (e->IsPinOrLocal()) continue;
        e->SetHighlight(on);
    }
    // A selection of many boxes changes each one's highlight: the list is
    // walked again only when a part has gone.
    if (invalid) PurgeInvalidChildren();
    return old;
}

int VBehavior::SetSelected(bool on) {
    if (VNode* m = FindChildById(VLID_MAINBOX)) m->GetObject()->SetSelected(on);
    if (on)
        flags_ |= VOF_SELECTED;
    else
        flags_ &= ~VOF_SELECTED;
    return 1;
}

void VBehavior::SetStatusColor(int state) {
    VNode* m = FindChildById(VLID_MAINBOX);
    if (!m) return;
    // The values are in COLORREF order, with red in the lowest byte: states 1, 2 and 3 give red,
    // orange and yellow, and 0 the normal background. A state outside 0 to 3 changes nothing.
    const COLORREF colours[4] = {GetUIColor(1), 0x0000FF, 0x0080FF, 0x00FFFF};
    if (state >= 0 && state <= 3) m->GetObject()->SetBackColor(colours[state]);
}

// Marks active behaviors and links as selected, from this box down through its nested boxes, and
// adds the node ids it marks to outIds. Links between the inner boxes are gathered on the way and
// compared with this behavior's list of delayed links.
void VBehavior::ShowActivity(CUIKList* outIds) {
    QzBehavior* b = GetQzBehavior();
    VNode* m = FindChildById(VLID_MAINBOX);
    QzObjectArray* delayed = nullptr;
    if (b && m) {
        if (b->IsActive()) {
            m->GetObject()->SetSelected(true);
            if (outIds) outIds->AddTail(UIKWord(m->GetID()));
        } else {
            m->GetObject()->SetSelected(false);
        }
        delayed = b->GetLinkActiveInNFramesList();
    }
    CUIKList links;
    if (node_) {
        for (int c = 0; c < node_->GetChildCount(); ++c) {
            VNode* child = node_->GetChild(c);
            if (!IsVNodeKindOf(child, VT_BEHAVIOR)) continue;
            auto* inner = static_cast<VBehavior*>(child->GetObject());
            inner->ShowActivity(outIds);
            inner->GetLinks(&links, 0);
        }
    }
    MarkActiveLinks(delayed, &links, outIds);
}

void VBehavior::MarkActiveLinks(QzObjectArray* delayed, CUIKList* links, CUIKList* outIds) {
    if (!delayed || !links) return;
    for (links->Rewind(); !links->IsAtEnd(); links->Next()) {
        auto* n = static_cast<VNode*>(links->GetCurrent());
        VLinkElement* link = VLinkOf(n);
        if (!link || !link->IsInGraphOf(this)) continue;
        QzObject* engineLink = link->GetQzObject();
        if (!engineLink || !delayed->IDSeek(engineLink->GetID())) continue;
        // A link can be gathered from both of its ends. One that is already selected is not
        // reported again, so its id is added once.
        bool was = link->IsSelected() != 0;
        link->SetSelected(true);
        if (was) continue;
        if (outIds) outIds->AddTail(UIKWord(n->GetID()));
        auto* l = static_cast<QzBehaviorLink*>(engineLink);
        VNode* source = link->GetSource();
        // While the two delays are still equal, the box at the link's source is marked as well,
        // even if its behavior is no longer active itself.
        if (l->GetInitialActivationDelay() == l->GetActivationDelay() && IsVNodeKindOf(source, VT_BEHAVIOR)) {
            if (VNode* sm = static_cast<VBehavior*>(source->GetObject())->FindChildById(VLID_MAINBOX)) {
                sm->GetObject()->SetSelected(true);
                if (outIds) outIds->AddTail(UIKWord(sm->GetID()));
            }
        }
    }
}

int VBehavior::RefreshLocalValues(CUIKList* changed) {
    int result = 0;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (!part || !part->GetObject() || part->GetObject()->GetType() != VT_PARAMLOCAL) continue;
        auto* local = static_cast<VParamLocal*>(part->GetObject());
        if (!local->ShowsValue()) continue;
        local->RebuildShape();
        result = 1;
        if (changed) changed->AddTail(part);
    }
    if (node_) {
        for (int c = 0; c < node_->GetChildCount(); ++c) {
            VNode* child = node_->GetChild(c);
            if (!IsVNodeKindOf(child, VT_BEHAVIOR)) continue;
            auto* inner = static_cast<VBehavior*>(child->GetObject());
            // Minimized inner boxes are passed over, since their locals are hidden. The result is
            // 1 as soon as one shape was rebuilt at some level; changed receives the nodes but
            // does not own them.
            if (!inner->IsMinimized()) result |= inner->RefreshLocalValues(changed);
        }
    }
    PurgeInvalidChildren();
    return result;
}

void VBehavior::SetIsolated(bool isolated) {
    int value = isolated ? 1 : 0;
    // Asking for the present state does nothing. Without this test a repeated request would run
    // the hiding or restoring again.
    if (value == isolated_) return;
    isolated_ = value;
    if (!node_) return;
    // The band's local parameter boxes belong to the script at the top of
    // the whole nesting, however deep the box sits in other boxes.
    VNode* top = node_->GetTopParent(0);
    VScript* script = IsVNodeKindOf(top, VT_SCRIPT) ? static_cast<VScript*>(top->GetObject()) : nullptr;
    if (!isolated_) {
        RestoreIsolatedNodes();
        ShowLinks(true, false);
        if (script) script->ShowLocalParameters(true);
        return;
    }
    // The search starts from the outermost node, so boxes around this one are hidden along with
    // its neighbours. A script is handled through its children, as its own node stays visible.
    VNode* root = node_;
    while (root->GetParent()) root = root->GetParent();
    if (IsVNodeKindOf(root, VT_BEHAVIOR)) {
        HideForIsolation(root, node_);
    } else if (IsVNodeKindOf(root, VT_SCRIPT)) {
        for (int c = 0; c < root->GetChildCount(); ++c)
            if (VNode* child = root->GetChild(c)) HideForIsolation(child, node_);
    }
    ShowLinks(false, false);
    if (script) script->ShowLocalParameters(false);
}

void VBehavior::ClearInterfaceChunk() {
    // The request to keep the chunk covers one call: it is used up here and the next call clears
    // the chunk. Asking twice beforehand still protects it just once.
    if (keepInterfaceChunkOnce_) {
        keepInterfaceChunkOnce_ = 0;
        return;
    }
    if (QzBehavior* b = GetQzBehavior()) b->SetInterfaceChunk(nullptr);
}

void VBehavior::KeepInterfaceChunkOnce() { keepInterfaceChunkOnce_ = 1; }

void VBehavior::BuildBoxFromRect() {
    auto* box = new VRectangle;
    // rect_ is read as the main box and comes back with the margin added, so (0, 0, 100, 60) with
    // units of 20 turns into (-20, -20, 120, 80). Unlike Update, no pins are made.
    box->SetRect(rect_);
    BuildBox(NewPart(box));
}

void VBehavior::HideLocalParameters() {
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* part = GetChild(i);
        if (part && part->GetObject() && part->GetObject()->GetType() == VT_PARAMLOCAL)
            part->SetVisible(false, true, nullptr);
    }
    PurgeInvalidChildren();
}

void VBehavior::ShrinkLocalValueDisplays() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return;
    for (int n = 0; n < b->GetLocalParameterCount(); ++n) {
        VNode* part = FindChildById(VLID_LOCAL + n);
        if (!part || !part->GetObject() || part->GetObject()->GetType() != VT_PARAMLOCAL) continue;
        auto* local = static_cast<VParamLocal*>(part->GetObject());
        if (local->GetDisplayMode() != VPL_MODE_NAMEVALUE) continue;
        local->SetDisplayMode(VPL_MODE_CLOSED);
        local->RebuildShape();
        // Each local that closes its value display takes one unit off the top and one off the
        // bottom: two of them with a unit of 20 reduce the height by 80.
        rect_.top += UY();
        rect_.bottom -= UY();
    }
}

// ---------------------------------------------------------------- isolation

namespace {

CUIKList& IsolationList() {
    // The list is shared by the whole process and made on first use. It holds node ids, not
    // pointers, so a node deleted during the isolation is just not found when the others are
    // restored.
    static CUIKList list;
    return list;
}

}  // namespace

void HideForIsolation(VNode* node, VNode* kept) {
    // A node that is hidden already is passed over with its children and not entered in the list.
    // Restoring therefore does not reveal parts that were hidden for other reasons, such as the
    // insides of a minimized box.
    if (!node || node == kept || !node->IsVisible()) return;
    CUIKList children;
    node->GetChildrenOfType(&children, VT_OBJECT);
    for (children.Rewind(); !children.IsAtEnd(); children.Next())
        HideForIsolation(static_cast<VNode*>(children.GetCurrent()), kept);
    if (IsVNodeKindOf(node, VT_PARAMABLE)) {
        CUIKList links;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* link = static_cast<VNode*>(links.GetCurrent());
            // Two boxes can hold the same link. The first hides and records it; the second finds
            // it hidden and skips it, so its id is entered once.
            if (!IsVNodeKindOf(link, VT_LINK) || !link->IsVisible()) continue;
            link->SetVisible(false, false, nullptr);
            IsolationList().AddTail(UIKWord(link->GetID()));
        }
    }
    if (!IsVNodeKindOf(node, VT_SCRIPT)) {
        node->SetVisible(false, false, nullptr);
        IsolationList().AddTail(UIKWord(node->GetID()));
    }
}

void RestoreIsolatedNodes() {
    CUIKList& list = IsolationList();
    for (list.Rewind(); !list.IsAtEnd(); list.Next())
        if (VNode* n = GetSchematicNode(static_cast<int>(UIKWordValue(list.GetCurrent()))))
            n->SetVisible(true, false, nullptr);
    // The list is emptied for the whole process, whichever box was isolated, so that a later
    // isolation starts with no ids left over.
    list.RemoveAll();
}

int GetIsolatedNodeCount() { return IsolationList().GetCount(); }
