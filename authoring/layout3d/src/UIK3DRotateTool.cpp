// The Rotate tool: turns the selected 3D entities with the left button,
// together about a pivot (the editor's temporary object at the object, or at
// the centre of the selection's box) or, with Shift, each about its own
// position; a right press puts every matrix back.
#include <vector>

#include "Qz2/QzBeObject.h"
#include "UIK3DToolCommon.h"
#include "UIK3DTransformTool.h"
#include "WyMatrix.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"

using namespace layout3d;

namespace {

// One turn for the whole application. Objects are kept by id from one pass
// to the next: one deleted during a drag is skipped.
struct RotateRecord {
    // Id of the editor's temporary object, set by Start. The turned objects hang on it from the
    // press to the end of the drag.
    QZ_ID pivot = 0;
    // Camera of the latest press, kept by id; StepRotate turns about its axes when the tool's
    // reference is 2.
    QZ_ID camera = 0;
    // Shift as it stood at the press. StepRotate and CancelRotate read this copy, so pressing or
    // letting go of Shift during a drag changes nothing.
    int eachByItself = 0;
    // Entity handed to Rotate as its reference, chosen by StepRotate; 0 gives Rotate a null
    // reference.
    QZ_ID referential = 0;
    // objects, parents, keepChildren and saved run in parallel: index i is the same object in all
    // four. Take fills the first three together, PressRotate the last.
    std::vector<QZ_ID> objects;
    std::vector<QZ_ID> parents;
    std::vector<int> keepChildren;
    std::vector<WyMatrix> saved;
    // True from a successful press until FreeRotateArrays; Close reads it to learn whether objects
    // still hang on the pivot.
    bool dragging = false;
    WyMatrix pivotMatrix;
    WyVector centre{0, 0, 0};
};

RotateRecord& RotateState() {
    static RotateRecord r;
    return r;
}

// 180 / pi as a float: an angle of 1.5707964 radians is shown as 90.00.
constexpr float kDegreesPerRadian = 57.2957763671875f;

void PanesEuler(const WyMatrix& m) {
    float x = 0, y = 0, z = 0;
    Wy3DMatrixToEulerAngles(&m, &x, &y, &z);
    char tx[32], ty[32], tz[32];
    std::snprintf(tx, sizeof tx, "%8.2f", x * kDegreesPerRadian);
    std::snprintf(ty, sizeof ty, "%8.2f", y * kDegreesPerRadian);
    std::snprintf(tz, sizeof tz, "%8.2f", z * kDegreesPerRadian);
    PanesText(tx, ty, tz);
}

void PanesEulerOf(Qz3dEntity* e) {
    if (!e) return;
    WyMatrix m;
    e->GetWorldMatrix(m);
    PanesEuler(m);
}

void ShowReady(CUIK3DEditor* e) { e->ShowToolStatus(e->m_selectionLocked ? 11 : 10); }

// Has to run before FreeRotateArrays, which drops the ids it needs. An object that had no parent,
// or whose parent is gone by now, gets a null parent.
void ReattachRotated() {
    RotateRecord& r = RotateState();
    for (size_t i = 0; i < r.objects.size(); ++i)
        if (Qz3dEntity* o = EntityOf(r.objects[i])) o->SetParent(EntityOf(r.parents[i]), 1);
}

// Leaves eachByItself, pivot and camera alone: PressRotate sets eachByItself just before this call
// and the whole drag depends on it.
void FreeRotateArrays() {
    RotateRecord& r = RotateState();
    r.objects.clear();
    r.parents.clear();
    r.keepChildren.clear();
    r.saved.clear();
    r.dragging = false;
}

// Called at each step and on cancel while real-time notifications are on, otherwise once from
// Release. It needs the object ids, so it comes before FreeRotateArrays.
void NotifyTurned(CUIK3DEditor* e) {
    for (QZ_ID id : RotateState().objects)
        if (Qz3dEntity* o = EntityOf(id)) {
            NotifyObject(UINotify::OrientationChanged, e, o);
            NotifyObject(UINotify::PlacementChanged, e, o);
        }
}

// Curves and characters carry their points and body parts with them.
int KeepRotatedChildren(QzObject* o) {
    // Goes as the last argument to Rotate and SetWorldMatrix: 0 lets the children follow the
    // object, 1 does not.
    return QzIsChildClassOf(o, QZCID_CURVE) || QzIsChildClassOf(o, QZCID_CHARACTER) ? 0 : 1;
}

bool Turnable(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_3DENTITY) && !QzIsChildClassOf(o, QZCID_CURVEPOINT);
}

// The parent is read before SetParent, since afterwards GetParent would name the pivot.
void Take(Qz3dEntity* o, Qz3dEntity* pivot) {
    RotateRecord& r = RotateState();
    Qz3dEntity* parent = o->GetParent();
    r.objects.push_back(o->GetID());
    r.parents.push_back(IdOf(parent));
    r.keepChildren.push_back(KeepRotatedChildren(o));
    o->SetParent(pivot, 1);
}

// The press on the selection. 0 stays waiting, 1 turns, 2 goes to selecting.
int PressRotate(CUIK3DEditor* e) {
    RotateRecord& r = RotateState();
    // A locked selection turns from a press anywhere. Unlocked, the press has to fall on a
    // selected entity or on a selected character, else 2 sends it to selecting.
    if (!e->m_selectionLocked) {
        const bool onSelection = e->m_picked3dEntityId && e->m_picked3dEntitySelected;
        const bool onCharacter = e->m_pickedCharacterId && e->m_pickedCharacterSelected;
        if (!onSelection && !onCharacter) return 2;
    }
    r.eachByItself = e->m_shiftDown;
    QzObjectArray* sel = e->m_selection;
    if (!sel || sel->GetCount() == 0) return 0;
    Qz3dEntity* pivot = EntityOf(r.pivot);
    if (!pivot) return 0;
    FreeRotateArrays();
    if (sel->GetCount() >= 2) {
        // The ids are gathered first, so the walk over the selection is over before the first
        // object changes parent.
        std::vector<QZ_ID> ids;
        for (sel->Reset(); !sel->EndOfList(); sel->Next()) ids.push_back(sel->GetDataId());
        for (QZ_ID id : ids)
            if (QzObject* o = QzGetObject(id); Turnable(o)) Take(static_cast<Qz3dEntity*>(o), pivot);
        WyVector centre;
        if (SelectionBounds(sel, &centre, nullptr)) r.centre = centre;
        // A group's pivot starts with the world's axes at the box centre, while a lone object's
        // pivot copies that object's position and axes. With reference 0 or 3 a lone object
        // therefore turns about its own axes.
        WyVector dir(0, 0, 1), up(0, 1, 0), right(1, 0, 0);
        pivot->SetPosition(&r.centre, nullptr, 1);
        pivot->SetOrientation(&dir, &up, &right, nullptr, 1);
    } else if (QzObject* o = sel->Seek(0); Turnable(o)) {
        auto* ent = static_cast<Qz3dEntity*>(o);
        WyVector p = WorldPosition(ent), dir, up, right;
        ent->GetOrientation(&dir, &up, &right, nullptr);
        pivot->SetPosition(&p, nullptr, 1);
        pivot->SetOrientation(&dir, &up, &right, nullptr, 1);
        Take(ent, pivot);
    }
    // Nothing in the selection can be turned, for instance curve points alone. The buttons are
    // zeroed to end the press, and dragging stays false.
    if (r.objects.empty()) {
        e->m_mouseButtons = 0;
        return 0;
    }
    // An object that no longer resolves still gets an entry, the identity, so that saved keeps the
    // same indices as objects.
    for (QZ_ID id : r.objects) {
        WyMatrix m;
        Wy3DMatrixIdentity(&m);
        if (Qz3dEntity* o = EntityOf(id)) o->GetWorldMatrix(m);
        r.saved.push_back(m);
    }
    pivot->GetWorldMatrix(r.pivotMatrix);
    PanesEuler(r.pivotMatrix);
    r.dragging = true;
    return 1;
}

// The order matters. The matrices go back while the objects still hang on the pivot, because a
// group returns by moving the pivot alone; then listeners are told, the parents restored, and last
// the arrays freed, which the earlier steps read.
void CancelRotate(CUIK3DEditor* e) {
    RotateRecord& r = RotateState();
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    if (r.eachByItself) {
        for (size_t i = 0; i < r.objects.size(); ++i)
            if (Qz3dEntity* o = EntityOf(r.objects[i])) o->SetWorldMatrix(r.saved[i], r.keepChildren[i]);
        if (r.objects.size() == 1)
            PanesEuler(r.saved[0]);
        else
            PanesText("N/A", "N/A", "N/A");
    } else {
        if (Qz3dEntity* pivot = EntityOf(r.pivot)) pivot->SetWorldMatrix(r.pivotMatrix, 0);
        PanesEuler(r.pivotMatrix);
    }
    // Without real-time notifications nobody was told of the turns, so there is nothing to take
    // back.
    if (live) NotifyTurned(e);
    ReattachRotated();
    // Coming back through the pivot may leave a rounding behind: each object
    // (with what hangs on it) takes its matrix of the press itself.
    if (!r.eachByItself)
        for (size_t i = 0; i < r.objects.size(); ++i)
            if (Qz3dEntity* o = EntityOf(r.objects[i])) o->SetWorldMatrix(r.saved[i], 0);
    FreeRotateArrays();
    e->InvalidateLayoutViews();
    e->m_mouseButtons = 0;
    ShowReady(e);
}

void StepRotate(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    RotateRecord& r = RotateState();
    float w = 0, h = 0;
    if (!RenderSize(view, &w, &h)) return;
    // Motion as a share of the view, with the sign turned. Example: 80 pixels to the left in a
    // view 800 wide gives fx = 0.1; with a step of 2, mask 1 and no vertical motion, angle1 is
    // 0.2.
    const float fx = -static_cast<float>(e->m_mouseDeltaX) / w;
    const float fy = -static_cast<float>(e->m_mouseDeltaY) / h;
    const float s = e->m_settings.objectRotateStep;
    WyVector axis1(0, 0, 0), axis2(0, 0, 0);
    float angle1 = 0, angle2 = 0;
    // The mask adds up 1 for X, 2 for Y and 4 for Z. With one axis both mouse directions add to
    // the same angle; with two, each direction drives an axis of its own. Another value, such as 0
    // or 7, leaves both angles 0 and nothing turns.
    switch (e->m_toolAxisMask[kToolRotate]) {
    case 1:
        axis1 = WyVector(1, 0, 0), angle1 = (fx + fy) * s;
        break;
    case 2:
        axis1 = WyVector(0, 1, 0), angle1 = (fx + fy) * s;
        break;
    case 4:
        axis1 = WyVector(0, 0, 1), angle1 = (fx + fy) * s;
        break;
    case 3:
        axis1 = WyVector(0, 1, 0), angle1 = fx * s;
        axis2 = WyVector(1, 0, 0), angle2 = fy * s;
        break;
    case 5:
        axis1 = WyVector(1, 0, 0), angle1 = fx * s;
        axis2 = WyVector(0, 0, 1), angle2 = fy * s;
        break;
    case 6:
        axis1 = WyVector(0, 1, 0), angle1 = fy * s;
        axis2 = WyVector(0, 0, 1), angle2 = fx * s;
        break;
    default:
        break;
    }
    switch (e->m_toolReference[kToolRotate]) {
    case 0:
    case 3:
        r.referential = r.pivot;
        break;
    case 1:
        r.referential = 0;
        break;
    case 2:
        r.referential = r.camera;
        break;
    case 4: {
        // The entity compared with the grid is the lone object, or the last of the selection when
        // several are turned. A grid that no longer exists gives reference 0.
        QZ_ID grabbed = r.objects.size() == 1 ? r.objects[0] : 0;
        if (r.objects.size() > 1 && e->m_selection && e->m_selection->GetCount() > 0)
            grabbed = IdOf(e->m_selection->Seek(e->m_selection->GetCount() - 1));
        if (grabbed != e->m_gridEntityId) r.referential = EntityOf(e->m_gridEntityId) ? e->m_gridEntityId : 0;
        break;
    }
    default:
        r.referential = 0;
        break;
    }
    Qz3dEntity* ref = EntityOf(r.referential);
    // The turns are applied one after the other, axis1 first, both against the same reference; a
    // zero angle is skipped.
    auto turn = [&](Qz3dEntity* o, int keep) {
        if (angle1 != 0) o->Rotate(&axis1, angle1, ref, keep);
        if (angle2 != 0) o->Rotate(&axis2, angle2, ref, keep);
    };
    if (r.eachByItself) {
        for (size_t i = 0; i < r.objects.size(); ++i)
            if (Qz3dEntity* o = EntityOf(r.objects[i])) turn(o, r.keepChildren[i]);
        if (r.objects.size() == 1)
            PanesEulerOf(EntityOf(r.objects[0]));
        else
            PanesText("N/A", "N/A", "N/A");
    } else if (Qz3dEntity* pivot = EntityOf(r.pivot)) {
        // Keep is 0 here because the selected objects are the pivot's children and have to turn
        // with it.
        turn(pivot, 0);
        PanesEulerOf(pivot);
    }
    if (e->m_settings.authorRealTimeNotifications) NotifyTurned(e);
    e->InvalidateLayoutViews();
}

void ShowControls(CUIK3DLayoutView* view) {
    for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
        if (CUIKButton* b = view->GetButton(id)) b->Show();
    if (CUIKGraphicItem* item = view->GetGraphicItem(kLayoutCombiAxis)) item->Show();
    if (CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis)) plane->Show();
    if (CUIKGraphicItem* item = view->GetGraphicItem(kLayoutAxisSelect)) item->Show();
    if (CUIKComboBox* refs = view->GetItemComboBox(kLayoutAxisSelect)) refs->Show();
}

class RotateToolSteps final : public TransformTool {
    bool Start(CUIK3DEditor* e, CUIK3DLayoutView* view) override {
        RotateRecord& r = RotateState();
        FreeRotateArrays();
        r.referential = 0;
        r.eachByItself = 0;
        // A false return leaves the tool without a pivot to work on, so the axis controls are
        // shown after these tests and not before.
        if (!view->GetRenderContextId() || !GetHost()->GetNotificationCenter() || !GetHost()->GetActionManager())
            return false;
        r.pivot = EntityOf(e->m_temporaryObjectId) ? e->m_temporaryObjectId : 0;
        if (!r.pivot) return false;
        WyMatrix identity;
        Wy3DMatrixIdentity(&identity);
        EntityOf(r.pivot)->SetWorldMatrix(identity, 0);
        ShowControls(view);
        return true;
    }
    void ShowReady(CUIK3DEditor* e) override { ::ShowReady(e); }
    TransformPress Press(CUIK3DEditor* e, CUIK3DLayoutView*, QzCamera* camera) override {
        // Stored ahead of PressRotate so that the drag's steps find it. The camera is used
        // untested and must not be null.
        RotateState().camera = camera->GetID();
        const int pressed = PressRotate(e);
        if (pressed == 2) return TransformPress::Reselect;
        if (pressed == 0) return TransformPress::Nothing;
        e->ShowToolStatus(12);
        return TransformPress::Dragging;
    }
    void Cancel(CUIK3DEditor* e) override { CancelRotate(e); }
    void Release(CUIK3DEditor* e) override {
        // Tells listeners once, at the end, when the steps did not. Both calls read the arrays, so
        // freeing comes after them.
        if (!e->m_settings.authorRealTimeNotifications) NotifyTurned(e);
        ReattachRotated();
        FreeRotateArrays();
        ::ShowReady(e);
    }
    void Drag(CUIK3DEditor* e, CUIK3DLayoutView* view) override { StepRotate(e, view); }
    int Close(CUIK3DEditor* e, CUIK3DLayoutView* view) override {
        // The tool can close in the middle of a drag: the objects then return to their parents as
        // they are turned now, without the restoring that Cancel does.
        if (RotateState().dragging) ReattachRotated();
        FreeRotateArrays();
        if (CUIKButton* b = view->GetButton(11)) b->SetCheck(0);
        e->ShowAxisControls(view, 0);
        return CloseViewTool(view);
    }
};

}  // namespace

// The tool object is static and holds no data of its own; what lasts from one call to the next is
// in RotateState.
int RotateTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    static RotateToolSteps tool;
    return tool.Run(action, state, e, view);
}
