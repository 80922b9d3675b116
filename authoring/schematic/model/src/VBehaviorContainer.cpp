/*
 * Keeps a behavior box on the schematic in step with the engine behavior it stands for: the boxes
 * of its local parameters and shortcuts, their saved grid cells and display modes, its flag icons
 * and its priority text. A box is tied to its parameter by number alone, since its local id is
 * VLID_LOCAL or VLID_SHORTCUT plus the parameter's index, so adding, removing and renumbering must
 * keep ids, engine order and the saved lists aligned. The position and mode lists are filled from
 * the boxes by the save methods and read back by UpdateLocalBoxes, which reuses or creates a box
 * per parameter. After a load, shortcuts are joined to their sources from a temporary array of
 * bindings, whose ids must be restored before PostLoadShortcuts consumes the array. Flag bits are
 * worked out from the behavior tree, and just the icons whose bits changed are touched.
 */
#include "schematic/model/VBehaviorContainer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/Errors.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VGraphEdits.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKList.h"

namespace {

// Places a new box at a graph point as it stands: the box keeps its grid for
// later moves, but this first place is not snapped.
void PlaceUnsnapped(VNode* node, const VPointF& p) {
    VGrid* grid = node->GetGrid();
    node->SetGrid(nullptr);
    node->SetAbsolutePosition(p);
    node->SetGrid(grid);
}

// The lists hold pointer-sized words, so ids and ints are stored in the pointer itself. Such a
// word must never be dereferenced or deleted.
void* QzWord(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
QZ_ID QzOfWord(void* w) { return static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(w)); }
void* IntWord(int v) { return UIKWord(v); }
int IntOfWord(void* w) { return static_cast<int>(UIKWordValue(w)); }

// With b null just a and x are passed, so a format used that way may hold one %s and at most one
// number. Longer results are cut at 1023 characters.
std::string Format(const char* format, const char* a, const char* b = nullptr, int x = 0, int y = 0) {
    char text[1024];
    if (b)
        std::snprintf(text, sizeof(text), format, a, b, x, y);
    else
        std::snprintf(text, sizeof(text), format, a, x);
    return text;
}

// The status bits of the engine flags; icons by bit.
constexpr std::uint32_t kFlag10000 = 0x10000;
constexpr std::uint32_t kFlag20000 = 0x20000;
constexpr std::uint32_t kVariableIOFlags = 0x80 | 0x100 | 0x200 | 0x400;
constexpr std::uint32_t kFlag80000 = 0x80000;
// The position in this table is the bit number used by ComputeFlagBits and UpdateFlagIconsTree:
// bit value 4 is 1 << 2, so it shows entry 2, VICON_SETTINGS. Reordering one side without the
// other shows wrong icons.
const int kFlagIcons[6] = {VICON_FLAG_10000,  VICON_FLAG_20000, VICON_SETTINGS,
                           VICON_VARIABLE_IO, VICON_FLAG_80000, VICON_BREAKPOINT};
// The local ids from VLID_FLAGICON on that the icons' layout looks at.
constexpr int kFlagIconCount = 32;

}  // namespace

VBehaviorContainer::VBehaviorContainer() : VBehaviorContainer(0) {}

// A new container starts as up to date, so Draw does not call Update until something clears that
// bit.
VBehaviorContainer::VBehaviorContainer(int localId) : VParamAble(localId) {
    type_ = VT_BEHAVIORCONTAINER;
    containerFlags_ = VBC_UP_TO_DATE;
}

// The position lists own their records and need them deleted one by one. The id and mode lists
// hold plain words, so nothing is freed for them here.
VBehaviorContainer::~VBehaviorContainer() {
    FreePositions(localPositions_);
    FreePositions(shortcutPositions_);
    DestroyPriorityText();
    delete[] shortcutBindings_;
    shortcutBindings_ = nullptr;
}

// Deletes the records first and empties the list afterwards, so no entry is left pointing at freed
// memory. The list must hold PinPosition records and nothing else.
void VBehaviorContainer::FreePositions(CUIKList& list) {
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) delete static_cast<PinPosition*>(list.GetCurrent());
    list.RemoveAll();
}

// ---------------------------------------------------------------- identity

QzBehavior* VBehaviorContainer::GetQzBehavior() {
    // The class is checked before the downcast, so callers get null both when there is no object
    // and when it is not a behavior.
    QzObject* o = GetQzObject();
    return o && QzIsChildClassOf(o, QZCID_BEHAVIOR) ? static_cast<QzBehavior*>(o) : nullptr;
}

QZ_ID VBehaviorContainer::GetQzBehaviorID() {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetID() : 0;
}

QzBeObject* VBehaviorContainer::GetQzBehaviorOwner() {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetOwner() : nullptr;
}

void VBehaviorContainer::SetUpToDate(bool on) {
    containerFlags_ = on ? (containerFlags_ | VBC_UP_TO_DATE) : (containerFlags_ & ~VBC_UP_TO_DATE);
}

void VBehaviorContainer::ReportNoBehavior() {
    const char* name = GetName();
    PrintStatus(
        Format("behavior / script <%s> has any QzBehavior connected : you should delete it", name ? name : "noname")
            .c_str(),
        1);
}

// ---------------------------------------------------------------- queries

int VBehaviorContainer::GetLocalParameterCount() {
    QzBehavior* b = GetQzBehavior();
    if (!b) {
        ReportNoBehavior();
        // Zero makes the loops over the local parameters run no rounds, so callers need no check
        // of their own for a missing behavior.
        return 0;
    }
    return b->GetLocalParameterCount();
}

int VBehaviorContainer::GetLocalParameterIndex(QzParameterLocal* p) {
    QzBehavior* b = GetQzBehavior();
    if (!b) {
        ReportNoBehavior();
        return -1;
    }
    return b->GetLocalParameterPosition(p);
}

// Gives -1 for null, for another kind of node, for a node that is not a child of this container,
// and for a plain local parameter. Otherwise the index is read off the local id: VLID_SHORTCUT + 2
// gives 2.
int VBehaviorContainer::GetShortcutIndex(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_PARAMLOCAL)) return -1;
    if (!children_.Contains(UIKWord(node->GetID()))) return -1;
    auto* box = static_cast<VParamLocal*>(node->GetObject());
    return box->IsShortcut() ? box->GetLocalId() - VLID_SHORTCUT : -1;
}

// Compares ids, not pointers, and returns the first match if an id is listed twice.
int VBehaviorContainer::GetShortcutIndexOf(QzObject* parameter) {
    if (!parameter) return -1;
    QZ_ID id = parameter->GetID();
    for (int i = 0; i < shortcutIds_.GetCount(); ++i)
        if (QzOfWord(shortcutIds_.GetAt(i)) == id) return i;
    return -1;
}

// The anchor lies half a grid cell right of and below the child's position. If no child has that
// id, a default point comes back, which a caller cannot tell from a real one.
VPointF VBehaviorContainer::AnchorOf(int localId) {
    VNode* n = FindChildById(localId);
    return n ? n->GetPosition() + VPointF(0.5f * UX(), 0.5f * UY()) : VPointF();
}

VNode* VBehaviorContainer::GetLocalParameterNodeOf(QzParameterLocal* p) {
    int i = GetLocalParameterIndex(p);
    return i == -1 ? nullptr : GetLocalParameterNode(i);
}

VNode* VBehaviorContainer::GetShortcutNodeOf(QzObject* parameter) {
    int i = GetShortcutIndexOf(parameter);
    return i == -1 ? nullptr : GetShortcutNode(i);
}

QzParameterLocal* VBehaviorContainer::GetLocalParameter(int i) {
    QzBehavior* b = GetQzBehavior();
    if (!b) {
        ReportNoBehavior();
        return nullptr;
    }
    return b->GetLocalParameter(i);
}

// The list stores ids, so a valid index can still give null when the id no longer resolves to an
// object.
QzObject* VBehaviorContainer::GetShortcutSource(int i) {
    if (i < 0 || i >= shortcutIds_.GetCount()) return nullptr;
    return QzGetObject(QzOfWord(shortcutIds_.GetAt(i)));
}

bool VBehaviorContainer::IsBuildingBlock() {
    QzBehavior* b = GetQzBehavior();
    return b && (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE);
}

bool VBehaviorContainer::HasFlag80000() {
    QzBehavior* b = GetQzBehavior();
    return b && (b->GetFlags() & kFlag80000);
}

bool VBehaviorContainer::IsUsingFunction() {
    QzBehavior* b = GetQzBehavior();
    return b && b->IsUsingFunction();
}

bool VBehaviorContainer::HasSettingParameters() {
    QzBehavior* b = GetQzBehavior();
    if (!b) return false;
    for (int i = 0; i < b->GetLocalParameterCount(); ++i)
        if (b->IsLocalParameterSetting(i)) return true;
    return false;
}

VPointF VBehaviorContainer::GetTargetPinAnchor() { return AnchorOf(VLID_TARGETPIN); }

QzParameterIn* VBehaviorContainer::GetTargetParameter() {
    QzBehavior* b = GetQzBehavior();
    return b ? b->GetTargetParameter() : nullptr;
}

// ---------------------------------------------------------------- boxes

VNode* VBehaviorContainer::AddLocalParameter(float x, float y, QzParameterLocal* p, std::uint32_t mode, int save) {
    QzBehavior* b = GetQzBehavior();
    if (!b) return nullptr;
    // A behavior built from a prototype gets no newly made parameters here; it can still be given
    // a box for an existing one.
    if ((b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE) && !p) return nullptr;
    bool created = false;
    int n;
    if (!p) {
        // The count before creation serves as the index of the new parameter: with three locals
        // present it is named "local 3" and its box gets VLID_LOCAL + 3.
        n = b->GetLocalParameterCount();
        char name[64];
        std::snprintf(name, sizeof(name), "local %d", n);
        p = b->CreateLocalParameter(name, QZPARAM_INTEGER);
        if (!p) return nullptr;
        created = true;
    } else {
        n = b->GetLocalParameterPosition(p);
        if (n == -1) {
            b->AddLocalParameter(p);
            // The position is read again after adding because n becomes part of the box's local
            // id.
            n = b->GetLocalParameterPosition(p);
        }
    }
    auto* node = new VNode;
    // The grid is taken over before the node is placed, as both ways of placing below depend on
    // it.
    if (node_) node->SetGrid(node_->GetGrid());
    auto* box = new VParamLocal(VLID_LOCAL + n);
    box->SetType(VT_PARAMLOCAL);
    box->SetQzObject(p);
    box->SetDisplayMode(mode);
    box->UpdateShape(0, 0, 0);
    node->SetObject(box);
    AddChild(node);
    // A parameter made here is put at exactly the given absolute point. For an existing one the
    // coordinates go through SetPosition with the grid in force.
    if (created)
        PlaceUnsnapped(node, VPointF(x, y));
    else
        node->SetPosition(VPointF(x, y));
    if (save) SaveLocalParamPositionList(0);
    return node;
}

// An index of -1 means a new shortcut: it is numbered after the present ones and its id is
// appended at the end. With an explicit index the box is rebuilt for an entry already in the id
// list, so the list is left alone.
VNode* VBehaviorContainer::AddShortcut(float x, float y, QzObject* parameter, std::uint32_t mode, int save, int index) {
    QzBehavior* b = GetQzBehavior();
    if (!b || !parameter) return nullptr;
    bool fresh = index == -1;
    if (fresh) index = GetShortcutCount();
    auto* node = new VNode;
    if (node_) node->SetGrid(node_->GetGrid());
    auto* box = new VParamLocal(VLID_SHORTCUT + index);
    box->SetType(VT_PARAMLOCAL);
    box->SetQzObject(parameter);
    box->SetDisplayMode(mode);
    box->UpdateShape(0, 0, 0);
    node->SetObject(box);
    // If the source is the value of an object's attribute, the box is given the attribute's name,
    // found by comparing the parameter with that of each attribute in turn.
    if (QzIsChildClassOf(parameter, QZCID_PARAMETEROUT)) {
        QzObject* owner = static_cast<QzParameterOut*>(parameter)->GetOwner();
        if (owner && QzIsChildClassOf(owner, QZCID_BEOBJECT)) {
            auto* object = static_cast<QzBeObject*>(owner);
            int count = QzObjectAttributes::GetAttributeCount(object);
            for (int i = 0; i < count; ++i) {
                if (QzObjectAttributes::GetAttributeParameterByIndex(object, i) == parameter) {
                    box->SetName(QzObjectAttributes::GetAttributeName(object, i));
                    break;
                }
            }
        }
    }
    AddChild(node);
    PlaceUnsnapped(node, VPointF(x, y));
    if (save) SaveLocalParamPositionList(1);
    if (fresh) AddShortcutId(parameter->GetID());
    return node;
}

// Takes out both the engine parameter and its box. With destroy set the parameter is destroyed
// too; without it, it is only detached from the behavior. A shortcut's id is passed on to
// RemoveShortcut, and a bad id gives BadArgument with nothing changed.
int VBehaviorContainer::RemoveLocalParameter(int localId, VGraphEdits* manager, int destroy) {
    QzBehavior* b = GetQzBehavior();
    VNode* node = FindChildById(localId);
    if (!b || !IsVNodeKindOf(node, VT_PARAMLOCAL)) return AppError::BadArgument;
    auto* box = static_cast<VParamLocal*>(node->GetObject());
    if (box->IsShortcut()) return RemoveShortcut(localId, manager);
    int i = GetPinIndex(localId);
    // From here on the next box carries the same local id as the one being removed, so the node
    // must be used through the pointer found above and not looked up again.
    RenumberLocalBoxes(i);
    QzObject* p = box->GetQzObject();
    if (p && QzIsChildClassOf(p, QZCID_PARAMETERLOCAL)) {
        auto* local = static_cast<QzParameterLocal*>(p);
        if (destroy) {
            if (QzParameterLocal* removed = b->RemoveLocalParameter(b->GetLocalParameterPosition(local)))
                QzDestroyObject(removed->GetID());
        } else {
            // The box lets go of the parameter's id first, because this parameter lives on after
            // the box is gone.
            box->SetQzID(0);
            b->RemoveLocalParameter(b->GetLocalParameterPosition(local));
        }
    }
    RemovePinLinks(i, VT_PARAMLOCAL, manager);
    RemoveChild(node, false);
    return 0;
}

// Removes the box, its links and its entry in the id list, but not the source parameter, which
// belongs to something else.
int VBehaviorContainer::RemoveShortcut(int localId, VGraphEdits* manager) {
    VNode* node = FindChildById(localId);
    if (!IsVNodeKindOf(node, VT_PARAMLOCAL) || !static_cast<VParamLocal*>(node->GetObject())->IsShortcut())
        return AppError::BadArgument;
    int i = GetPinIndex(localId);
    RenumberShortcutBoxes(i);
    node->GetObject()->SetQzObject(nullptr);
    RemovePinLinks(i, VT_PARAM, manager);
    RemoveChild(node, false);
    // The id goes last, since the renumbering above reads the shortcut count and the entry at i
    // must still match the box until then.
    RemoveShortcutAt(i);
    return 0;
}

// Closes the gap that removing index will leave. With four locals and index 1, box 2 becomes 1 and
// box 3 becomes 2; j = 4 finds no box. Going upwards matters: each id has been vacated before the
// next box takes it, so the look-up for j cannot hit a box that was just moved.
int VBehaviorContainer::RenumberLocalBoxes(int index) {
    int count = GetLocalParameterCount();
    for (int j = index + 1; j <= count; ++j)
        if (VNode* n = FindChildById(VLID_LOCAL + j)) n->GetObject()->SetLocalId(VLID_LOCAL + j - 1);
    return 0;
}

int VBehaviorContainer::RenumberShortcutBoxes(int index) {
    int count = GetShortcutCount();
    for (int j = index + 1; j <= count; ++j)
        if (VNode* n = FindChildById(VLID_SHORTCUT + j)) n->GetObject()->SetLocalId(VLID_SHORTCUT + j - 1);
    return 0;
}

// Brings the boxes in line with the engine: parameter i is paired with the i-th saved position and
// mode, an existing box is updated and a missing one is created. Building blocks are skipped. The
// two lists are walked by their own cursors, so nothing inside the loop may rewind or resize them.
void VBehaviorContainer::UpdateLocalBoxes(int shortcuts) {
    QzBehavior* b = GetQzBehavior();
    if (!b || IsBuildingBlock()) return;
    CUIKList& positions = PositionsOf(shortcuts);
    CUIKList& modes = ModesOf(shortcuts);
    int n = shortcuts ? GetShortcutCount() : b->GetLocalParameterCount();
    positions.Rewind();
    modes.Rewind();
    // Without saved modes, or once the list has run out, a parameter falls back to VPL_MODE_NAME.
    bool savedModes = modes.GetCount() > 0;
    const char* name = b->GetName() ? b->GetName() : "noname";
    // A mismatch is reported and the work goes on; parameters beyond the saved positions get the
    // default places worked out below.
    if (n != positions.GetCount()) {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "\nError in behavior %s\nwhile creating %s parameters\nQz parameter count = %d\nInterface "
                      "parameter count = %d\n",
                      name, shortcuts ? "shortcut" : "local", n, positions.GetCount());
        PrintStatus(text, 1);
    }
    int failed = 0;
    float y = 0.0f;
    for (int i = 0; i < n; ++i) {
        QzObject* p;
        if (shortcuts) {
            p = GetShortcutSource(i);
        } else {
            QzParameterLocal* local = b->GetLocalParameter(i);
            // A local parameter without an owner is given this behavior, so later code can get
            // from the parameter back to it.
            if (local && !local->GetOwner()) local->SetOwner(b);
            p = local;
        }
        if (!p) {
            ++failed;
            // A missing parameter still uses up its saved records. If the second of three fails,
            // the third must read the third record and not the second's.
            if (!modes.IsAtEnd()) modes.Next();
            if (!positions.IsEmpty()) positions.Next();
            continue;
        }
        // Default places run down the first column, one row per parameter found. The row also
        // advances for those with a saved place, so a default after two placed boxes lands in row
        // 3.
        y += UY();
        std::uint32_t mode = VPL_MODE_NAME;
        if (savedModes) {
            if (!modes.IsAtEnd()) {
                mode = static_cast<std::uint32_t>(IntOfWord(modes.GetCurrent()));
                modes.Next();
            }
        }
        VPointF place(UX(), y);
        if (!positions.IsEmpty() && !positions.IsAtEnd()) {
            auto* r = static_cast<PinPosition*>(positions.GetCurrent());
            // Saved places are whole grid cells: column 3 and row 2 give the point (3 * UX(), 2 *
            // UY()).
            place = VPointF(static_cast<float>(r->column) * UX(), static_cast<float>(r->row) * UY());
            positions.Next();
        }
        VNode* box = FindChildById((shortcuts ? VLID_SHORTCUT : VLID_LOCAL) + i);
        if (box && IsVNodeKindOf(box, VT_PARAMLOCAL)) {
            auto* local = static_cast<VParamLocal*>(box->GetObject());
            local->SetDisplayMode(mode);
            local->UpdateShape(0, 1, 0);
            if (shortcuts) local->AddSourceMark();
        } else {
            // Saving is off (0) because it would rewrite the position list being walked. Passing i
            // keeps AddShortcut from appending an id that is already listed.
            box = shortcuts ? AddShortcut(place.x, place.y, p, mode, 0, i)
                            : AddLocalParameter(place.x, place.y, static_cast<QzParameterLocal*>(p), mode, 0);
        }
        if (box) {
            if (IsVTypeDerivedFrom(type_, VT_SCRIPT)) {
                // In a script, boxes may not lie over the left part, so x is raised to two cells
                // past its width, and y may not be negative. This comes after creation so that new
                // boxes are limited as well.
                if (place.x < 2 * UX() + kScriptLeftPartWidth) place.x = 2 * UX() + kScriptLeftPartWidth;
                if (place.y < 0.0f) place.y = 0.0f;
            }
            box->SetPosition(place);
        }
    }
    if (failed) {
        char text[512];
        std::snprintf(text, sizeof(text),
                      shortcuts ? "\nWarning: in behavior %s\nFail to create %d shortcuts\n(Resave to make this "
                                  "warning disappear)"
                                : "\nWarning: in behavior %s\nFail to create %d local parameters\n(Resave to make "
                                  "this warning disappear)",
                      name, failed);
        PrintStatus(text, 1);
    }
}

// Dead children are only noted while children_ is walked by index, and purged afterwards, since
// removing entries during the walk would skip others.
void VBehaviorContainer::ShowLocalParameters(bool show) {
    bool dead = false;
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* n = GetSchematicNode(IntOfWord(children_.GetAt(i)));
        if (!n || !n->GetObject()) {
            dead = true;
            continue;
        }
        if (IsVNodeKindOf(n, VT_PARAMLOCAL)) n->SetVisible(show, true, nullptr);
    }
    if (dead) PurgeInvalidChildren();
}

// ---------------------------------------------------------------- saved geometry

void VBehaviorContainer::SaveLocalParamPositionList(int shortcuts) {
    VRectF r;
    // Cells are counted from the corner of the main box; without one, the default rectangle serves
    // as origin.
    if (VNode* main = FindChildById(VLID_MAINBOX)) r = main->GetObject()->GetRect();
    CUIKList& list = PositionsOf(shortcuts);
    // The list is grown or trimmed to one record per parameter before any is written, so record i
    // belongs to box i. Trimmed records are deleted here because the list owns them.
    int n = shortcuts ? GetShortcutCount() : GetLocalParameterCount();
    while (list.GetCount() < n) list.AddTail(new PinPosition);
    while (list.GetCount() > n) delete static_cast<PinPosition*>(list.RemoveTail());
    for (int i = 0; i < n; ++i) {
        auto* record = static_cast<PinPosition*>(list.GetAt(i));
        VNode* box = FindChildById((shortcuts ? VLID_SHORTCUT : VLID_LOCAL) + i);
        if (!box) {
            OutputDebugStringA("error VBehaviorContainer::SaveLocalParamPositionList\n");
            // A parameter without a box keeps the record it had, so the records after it do not
            // shift.
            continue;
        }
        VPointF p = box->GetPosition();
        // The cell is cut towards zero. With a cell width of 20 and left at 10, x = 75 gives 65 /
        // 20 = 3.25, so column 3, while x = 5 gives -0.25 and so column 0, not -1.
        record->column = static_cast<std::int32_t>(std::trunc((double(p.x) - r.left) / UX()));
        record->row = static_cast<std::int32_t>(std::trunc((double(p.y) - r.top) / UY()));
    }
}

// Refreshes the saved cells, then appends the record pointers themselves, not copies. The
// container still owns them: the caller must not delete them, and they go stale when this
// container's list is trimmed, cleared or replaced.
void VBehaviorContainer::GetPositionList(CUIKList* list, int shortcuts) {
    SaveLocalParamPositionList(shortcuts);
    if (!list) return;
    CUIKList& own = PositionsOf(shortcuts);
    for (own.Rewind(); !own.IsAtEnd(); own.Next()) list->AddTail(own.GetCurrent());
}

// Takes over the records in the given list, which are later deleted by this container. The old
// ones are freed first, so the list must not hold this container's own records. A null list
// changes nothing.
void VBehaviorContainer::SetPositionList(CUIKList* list, int shortcuts) {
    if (!list) return;
    CUIKList& own = PositionsOf(shortcuts);
    FreePositions(own);
    for (list->Rewind(); !list->IsAtEnd(); list->Next()) own.AddTail(list->GetCurrent());
}

void VBehaviorContainer::ClearPositionList(int shortcuts) { FreePositions(PositionsOf(shortcuts)); }

void VBehaviorContainer::SaveDisplayModeList(int shortcuts) {
    CUIKList& modes = ModesOf(shortcuts);
    modes.RemoveAll();
    int count = shortcuts ? GetShortcutCount() : GetLocalParameterCount();
    for (int n = 0; n < count; ++n) {
        VNode* box = FindChildById((shortcuts ? VLID_SHORTCUT : VLID_LOCAL) + n);
        int mode = IsVNodeKindOf(box, VT_PARAMLOCAL)
                       ? static_cast<int>(static_cast<VParamLocal*>(box->GetObject())->GetDisplayMode())
                       : 0;
        // A missing box still adds an entry, with mode 0, so the position in the list stays equal
        // to the parameter's index.
        modes.AddTail(IntWord(mode));
    }
}

void VBehaviorContainer::GetDisplayModeList(CUIKList* list, int shortcuts) {
    SaveDisplayModeList(shortcuts);
    if (!list) return;
    CUIKList& modes = ModesOf(shortcuts);
    for (modes.Rewind(); !modes.IsAtEnd(); modes.Next()) list->AddTail(modes.GetCurrent());
}

void VBehaviorContainer::SetDisplayModeList(CUIKList* list, int shortcuts) {
    CUIKList& modes = ModesOf(shortcuts);
    // The modes are cleared before the null check, so a null list empties them, unlike
    // SetPositionList, which then leaves its records as they are.
    modes.RemoveAll();
    if (!list) return;
    for (list->Rewind(); !list->IsAtEnd(); list->Next()) modes.AddTail(list->GetCurrent());
}

void VBehaviorContainer::ClearDisplayModeList(int shortcuts) { ModesOf(shortcuts).RemoveAll(); }

void VBehaviorContainer::RemoveShortcutAt(int index) {
    if (index < 0 || index >= shortcutIds_.GetCount()) return;
    // Called for its effect on the list's cursor: it makes this entry the current one, which
    // RemoveCurrent then takes out.
    shortcutIds_.GetAt(index);
    shortcutIds_.RemoveCurrent();
}

// Repeats until nothing more is found, so an id listed twice goes completely.
void VBehaviorContainer::RemoveShortcutId(QZ_ID id) {
    while (shortcutIds_.Remove(QzWord(id))) {}
}

void VBehaviorContainer::GetShortcutIds(CUIKList* list) {
    if (!list) return;
    for (shortcutIds_.Rewind(); !shortcutIds_.IsAtEnd(); shortcutIds_.Next()) list->AddTail(shortcutIds_.GetCurrent());
}

void VBehaviorContainer::SetShortcutIds(CUIKList* list) {
    shortcutIds_.RemoveAll();
    if (!list) return;
    for (list->Rewind(); !list->IsAtEnd(); list->Next()) shortcutIds_.AddTail(list->GetCurrent());
}

// Drops the former bindings and makes n zeroed ones. Zero or a negative n leaves no array and a
// count of 0, which makes SetShortcutBinding ignore its calls.
void VBehaviorContainer::SetShortcutBindingCount(int n) {
    delete[] shortcutBindings_;
    shortcutBindings_ = nullptr;
    shortcutBindingCount_ = n > 0 ? n : 0;
    if (n > 0) shortcutBindings_ = new ShortcutBinding[static_cast<size_t>(n)]();
}

void VBehaviorContainer::SetShortcutBinding(int index, QZ_ID ownerId, QZ_ID parameterId, int sourceKind) {
    if (index < 0 || index >= shortcutBindingCount_) return;
    shortcutBindings_[index] = ShortcutBinding{ownerId, parameterId, sourceKind};
}

// Adds the ids in binding order, which lets PostLoadShortcuts treat binding i as belonging to
// shortcut box i. It must run before that method, which discards the bindings.
void VBehaviorContainer::RestoreShortcutIds() {
    for (int i = 0; i < shortcutBindingCount_; ++i) AddShortcutId(shortcutBindings_[i].parameterId);
}

// Joins each loaded shortcut to its source: the binding gives the parameter and its owner, the
// owner's node gives the pin or local box, and the link is then made from both ends. A binding
// whose box is missing or of another kind is passed over.
void VBehaviorContainer::PostLoadShortcuts(VirtualArray* array) {
    for (int i = 0; i < shortcutBindingCount_; ++i) {
        const ShortcutBinding& record = shortcutBindings_[i];
        VNode* s = GetShortcutBoxAt(i);
        if (!IsVNodeKindOf(s, VT_PARAM)) continue;
        // The node is reported to the array before its source is looked up, so shortcuts without a
        // source are in it too.
        if (array) array->Append(UIKWord(s->GetID()));
        auto* shortcut = static_cast<VParam*>(s->GetObject());
        QzObject* p = QzGetObject(record.parameterId);
        if (!p) {
            const char* name = GetName();
            PrintStatus(Format("Postload Shortcut in behavior <%s>, shortcut without source", name ? name : "").c_str(),
                        1);
            continue;
        }
        shortcut->SetSourceQzObject(p);
        VNode* owner = GetNodeFromQzObject(QzGetObject(record.ownerId));
        VNode* source = nullptr;
        bool isOut = QzIsChildClassOf(p, QZCID_PARAMETEROUT) != 0;
        if (IsVNodeKindOf(owner, VT_BEHAVIORCONTAINER)) {
            auto* container = static_cast<VBehaviorContainer*>(owner->GetObject());
            // The recorded kind and the actual class must agree, because the cast below relies on
            // it. If they differ, source stays null and the shortcut keeps just its parameter.
            if (record.sourceKind == VT_PARAMOUT && isOut) {
                source = container->GetOutputPinOf(static_cast<QzParameterOut*>(p));
                VNode* pin = source;
                // Follows the chain of twins: if output A has twin B and B has twin C, which has
                // none, both pin and source end at C. A twin that is not a VT_PARAMOUT ends the
                // walk early, with pin still at the last output reached, and that output is the
                // one that gets the shortcut.
                while (pin && IsVNodeKindOf(pin, VT_PARAMPIN) && static_cast<VParamPin*>(pin->GetObject())->HasTwin()) {
                    source = static_cast<VParamPin*>(pin->GetObject())->GetTwin();
                    if (!IsVNodeKindOf(source, VT_PARAMOUT)) break;
                    pin = source;
                }
                if (pin && IsVNodeKindOf(pin, VT_PARAM)) static_cast<VParam*>(pin->GetObject())->AddShortcut(s);
            } else if (record.sourceKind == VT_PARAMLOCAL && QzIsChildClassOf(p, QZCID_PARAMETERLOCAL)) {
                source = container->GetLocalParameterBox(static_cast<QzParameterLocal*>(p));
                if (IsVNodeKindOf(source, VT_PARAM)) static_cast<VParam*>(source->GetObject())->AddShortcut(s);
            }
        } else if (IsVNodeKindOf(owner, VT_PARAMOP) && isOut) {
            source = static_cast<VParamAble*>(owner->GetObject())->GetOutputPinOf(static_cast<QzParameterOut*>(p));
            if (IsVNodeKindOf(source, VT_PARAMPIN)) static_cast<VParam*>(source->GetObject())->AddShortcut(s);
        }
        if (source) shortcut->SetSource(source);
    }
    // The bindings are used up, so a second call finds a count of 0 and does nothing.
    SetShortcutBindingCount(0);
}

// ---------------------------------------------------------------- marks and icons

int VBehaviorContainer::SetBreakpoint() {
    // Returns 0 if the breakpoint was there already and 1 if it is newly set; the icons are worked
    // out again just in the second case.
    if (containerFlags_ & VBC_BREAKPOINT) return 0;
    containerFlags_ |= VBC_BREAKPOINT;
    UpdateFlagIcons();
    return 1;
}

void VBehaviorContainer::ClearBreakpoint() {
    if (!(containerFlags_ & VBC_BREAKPOINT)) return;
    containerFlags_ &= ~VBC_BREAKPOINT;
    UpdateFlagIcons();
}

void VBehaviorContainer::SetFlag4(bool on) {
    containerFlags_ = on ? (containerFlags_ | VBC_ACTIVITY) : (containerFlags_ & ~VBC_ACTIVITY);
}

// Takes the present selection as the new reference without reporting a change.
void VBehaviorContainer::CommitSelectionMark() {
    SetMark(IsSelected() != 0);
    SetFlag4(false);
}

void VBehaviorContainer::UpdateSelectionMark() {
    // The change bit must be worked out before the mark is overwritten, since the mark holds the
    // selection as of the last call. A box that was marked and is now unselected gets the bit; one
    // whose state is the same loses it.
    SetFlag4(IsSelected() != IsMarked());
    SetMark(IsSelected() != 0);
}

void VBehaviorContainer::ClearSelectionMark() {
    SetMark(false);
    SetFlag4(false);
    SetSelected(false);
}

// Bits 1 and 2 come from b, while 4, 8, 16 and 32 describe this container's own behavior and
// breakpoint, whatever b is. Sub-behaviors are visited recursively, yet only their bits 1 and 2
// are kept by the mask 3: a sub-behavior with kFlag20000 adds 2 to every behavior above it, but
// its settings add nothing.
int VBehaviorContainer::ComputeFlagBits(QzBehavior* b) {
    if (!b) return 0;
    std::uint32_t bits = 0;
    std::uint32_t f = b->GetFlags();
    if (f & kFlag10000) bits |= 1;
    if (f & kFlag20000) bits |= 2;
    if (QzBehavior* own = GetQzBehavior()) {
        std::uint32_t of = own->GetFlags();
        if (HasSettingParameters()) bits |= 4;
        if (of & kVariableIOFlags) bits |= 8;
        if (of & kFlag80000) bits |= 16;
    }
    if (HasBreakpoint()) bits |= 32;
    for (int i = 0; i < b->GetSubBehaviorCount(); ++i)
        if (QzBehavior* sub = b->GetSubBehavior(i)) bits |= static_cast<std::uint32_t>(ComputeFlagBits(sub)) & 3;
    return static_cast<int>(bits);
}

// Works from the engine's sub-behaviors, so this box's icons come out right without visiting child
// boxes, whose icons are not refreshed. UpdateFlagIconsTree refreshes those as well.
void VBehaviorContainer::UpdateFlagIcons() {
    std::uint32_t old = flagIconBits_;
    flagIconBits_ = static_cast<std::uint32_t>(ComputeFlagBits(GetQzBehavior()));
    ApplyFlagIcons(old, flagIconBits_);
}

// Updates this box and the behavior boxes below it, children first, and returns the bits for the
// parent. Only bits 1 and 2 travel up: a child with bits 1 and 4 returns 1, so its parent does not
// show the child's settings icon.
int VBehaviorContainer::UpdateFlagIconsTree() {
    QzBehavior* b = GetQzBehavior();
    bool script = IsVTypeDerivedFrom(type_, VT_SCRIPT);
    if (!b) {
        std::uint32_t old = flagIconBits_;
        flagIconBits_ = 0;
        if (!script) ApplyFlagIcons(old, 0);
        return 0;
    }
    std::uint32_t bits = 0;
    if (!script) {
        std::uint32_t f = b->GetFlags();
        if (f & kFlag10000) bits |= 1;
        if (f & kFlag20000) bits |= 2;
        if (HasSettingParameters()) bits |= 4;
        if (f & kVariableIOFlags) bits |= 8;
        if (f & kFlag80000) bits |= 16;
        if (HasBreakpoint()) bits |= 32;
    }
    std::uint32_t own = bits & 3;
    std::uint32_t fromChildren = 0;
    if (node_) {
        for (int c = 0; c < node_->GetChildCount(); ++c) {
            VNode* child = node_->GetChild(c);
            if (IsVNodeKindOf(child, VT_BEHAVIORCONTAINER))
                fromChildren |= static_cast<std::uint32_t>(
                    static_cast<VBehaviorContainer*>(child->GetObject())->UpdateFlagIconsTree());
        }
    }
    // A script adds no bits of its own and gets no icons here, but still hands its children's bits
    // on.
    if (!script) {
        std::uint32_t old = flagIconBits_;
        flagIconBits_ = bits | fromChildren;
        ApplyFlagIcons(old, flagIconBits_);
    }
    return static_cast<int>(own | fromChildren);
}

// Touches only the bits that differ. Going from 5 to 6 removes icon 0, adds icon 1 and leaves icon
// 2 alone.
void VBehaviorContainer::ApplyFlagIcons(std::uint32_t oldBits, std::uint32_t newBits) {
    if (oldBits == newBits) return;
    bool added = false;
    for (int bit = 0; bit < 6; ++bit) {
        std::uint32_t v = 1u << bit;
        if ((oldBits & v) == (newBits & v)) continue;
        if (newBits & v) {
            AddFlagIcon(kFlagIcons[bit], bit);
            added = true;
        } else if (VNode* n = FindChildById(VLID_FLAGICON + bit)) {
            RemoveChild(n, false);
        }
    }
    // A new icon has no place yet, so the row is laid out again. After a removal alone the
    // remaining icons stay where they are.
    if (added) LayoutFlagIcons();
}

// Uses the node with this id if there is one, so calling it twice for a bit does not stack two
// icons. New icons are not pickable, which keeps them from catching clicks meant for the box.
VNode* VBehaviorContainer::AddFlagIcon(int icon, int bit) {
    VNode* node = FindChildById(VLID_FLAGICON + bit);
    if (!node) {
        node = new VNode;
        node->SetPickable(false);
        node->SetObject(new VBitmapShape(VLID_FLAGICON + bit));
        AddChild(node);
    }
    if (node->GetObject()->GetType() == VT_BITMAPSHAPE) {
        auto* shape = static_cast<VBitmapShape*>(node->GetObject());
        float s = static_cast<float>(GetSchematicSmallIconSize());
        shape->SetIcon(icon);
        shape->SetRect(VRectF(0, 0, s, s));
        shape->SetBackColor(GetUIColor(1));
    }
    return node;
}

void VBehaviorContainer::LayoutFlagIcons() {
    VRectF r = rect_;
    // Boxes of the behavior kind have a margin of one grid cell on each side, so the row is
    // measured from the inner rectangle.
    if (IsVTypeDerivedFrom(type_, VT_BEHAVIOR)) {
        r.left += UX();
        r.right -= UX();
        r.top += UY();
        r.bottom -= UY();
    }
    // One walk of the children finds the icons (a look-up per flag walked
    // them 32 times); they are laid out in the flags' order.
    std::array<VNode*, kFlagIconCount> icons{};
    for (int i = 0; i < GetChildCount(); ++i) {
        VObject* e = GetChildElement(i);
        const int bit = e ? e->GetLocalId() - VLID_FLAGICON : -1;
        // The range check comes before the array is indexed, because other children have ids
        // outside the flags' range. If two children share an id, the first one is used.
        if (bit >= 0 && bit < kFlagIconCount && !icons[static_cast<size_t>(bit)])
            icons[static_cast<size_t>(bit)] = GetChild(i);
    }
    float s = static_cast<float>(GetSchematicSmallIconSize());
    // The row starts 3 units from the left with its lower edge on the bottom, and absent flags
    // leave no gap: with 16-unit icons for bits 1 and 4, the first sits at x = 3 and the second at
    // x = 19.
    float x = 3.0f, y = r.bottom - s;
    for (VNode* n : icons) {
        if (!n || n->GetObject()->GetType() != VT_BITMAPSHAPE) continue;
        n->SetPosition(VPointF(x, y));
        x += s;
    }
}

// Made when the priorities are first shown: most boxes never show theirs.
void VBehaviorContainer::CreatePriorityText() {
    if (priorityNode_) return;
    priorityNode_ = new VNode;
    auto* text = new VText(VLID_PRIORITY);
    priorityNode_->SetObject(text);
    text->SetFillBackground(0);
    text->SetBackColor(GetUIColor(2));
    text->SetRect(VRectF(0, 0, 160, 20));
    text->SetCentering(0, 1);
    // The node is not added as a child, so this class draws and releases it itself. The id is kept
    // to find out later whether the node still exists.
    priorityNodeId_ = priorityNode_->GetID();
}

void VBehaviorContainer::DestroyPriorityText() {
    // The node is released only if its id still leads to the same pointer. If it was destroyed
    // elsewhere the look-up no longer matches, and the stale pointer is compared but not followed.
    if (priorityNodeId_ && GetSchematicNode(priorityNodeId_) == priorityNode_ && priorityNode_)
        priorityNode_->Release();
    priorityNode_ = nullptr;
    priorityNodeId_ = 0;
}

void VBehaviorContainer::DrawPriority(CDC* dc, const VPointF& origin, float zoom) {
    if (!theSchematicSettings.showPriorities) return;
    bool script = IsVTypeDerivedFrom(type_, VT_SCRIPT);
    if (script && minimized_ == 1) return;
    QzBehavior* b = GetQzBehavior();
    if (!b || !node_) return;
    CreatePriorityText();
    char text[64];
    std::snprintf(text, sizeof(text), "priority = %d", b->GetPriority());
    static_cast<VText*>(priorityNode_->GetObject())->SetText(text);
    VPointF p = node_->GetPosition();
    if (script)
        priorityNode_->SetPosition(VPointF(origin.x + UX(), p.y + 80.0f));
    else
        priorityNode_->SetPosition(VPointF(p.x, p.y + rect_.bottom - UY()));
    priorityNode_->Draw(dc, origin, zoom);
}

// ---------------------------------------------------------------- drawing

int VBehaviorContainer::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    // Changes since the last drawing are caught up here, before anything is painted. The priority
    // text is drawn first, so the box's own parts come out on top where they overlap.
    if (!IsUpToDate()) Update();
    DrawPriority(dc, origin, zoom);
    VParamAble::Draw(dc, origin, position, zoom);
    return 0;
}

// Redraws just what can change while the behavior runs: the values of local parameters and the
// main box's frame. Children that are gone are skipped here without being purged.
int VBehaviorContainer::DrawLive(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!IsUpToDate()) Update();
    for (int i = 0; i < children_.GetCount(); ++i) {
        VNode* n = GetSchematicNode(IntOfWord(children_.GetAt(i)));
        if (!n || !n->GetObject()) continue;
        VObject* e = n->GetObject();
        if (IsVObjectKindOf(e, VT_PARAMLOCAL)) {
            auto* box = static_cast<VParamLocal*>(e);
            if (minimized_ || !(box->IsNameAndValueShown() || box->IsValueShown())) continue;
            // The box is cut down to its value for this one draw and must be set back afterwards,
            // or later full drawings would lack the name.
            box->ShowValueOnly();
            n->DrawAt(dc, &origin, position, zoom);
            box->ShowAllParts();
        } else if (e->GetLocalId() == VLID_MAINBOX && e->GetType() == VT_RECTANGLE) {
            auto* main = static_cast<VRectangle*>(e);
            // The fill is switched off for this draw so that the frame does not paint over what
            // already lies inside the box; the former setting is put back right after.
            int was = main->SetFilled(0);
            n->DrawAt(dc, &origin, position, zoom);
            main->SetFilled(was);
        }
    }
    return 0;
}
