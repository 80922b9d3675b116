// The Orbit tool: turns the view's camera about a pivot (its target, the
// selection, a point on its axis) or, as "viewpoint", about its own
// position, by hanging it under the editor's temporary object and turning
// that; the fixed orthographic views hand over to the free one first. Also
// the selection query the camera tools share.
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "UIK3DToolCommon.h"
#include "WyMatrix.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"

using namespace layout3d;

namespace layout3d {

// The camera comes back unchanged unless three things hold: its projection type is 2, it is listed
// in m_authorCameras, and the editor's m_orthoCameraId names a different, existing camera. Only
// then does the view switch to that camera, which takes the position, zoom and orientation of the
// old one. Callers must go on with the returned pointer and refresh any ids they keep, as
// PressOrbit does.
QzCamera* TakeOverFixedView(CUIK3DEditor* e, CUIK3DLayoutView* view, QzCamera* camera, const WyVector& pos,
                            WyVector dir, WyVector up, WyVector right) {
    QzCamera* ortho = CameraOf(e->m_orthoCameraId);
    if (!camera || camera->GetProjectionType() != 2 || !ortho || ortho == camera) return camera;
    if (!e->m_authorCameras || !e->m_authorCameras->IDFind(camera->GetID())) return camera;
    // Carrying the zoom over with the position and orientation keeps the scale of the view across
    // the switch.
    const float zoom = camera->GetOrthographicZoom();
    view->SetCameraId(ortho->GetID());
    WyVector p = pos;
    ortho->SetPosition(&p, nullptr, 0);
    ortho->SetOrthographicZoom(zoom);
    ortho->SetOrientation(&dir, &up, &right, nullptr, 0);
    if (QzRenderContext* rc = view->GetRenderContext()) rc->AttachViewpointToCamera(ortho);
    // The combo box stores camera ids as item data, so the entry is found by id and not by its
    // text. Without a matching entry the selection stays as it is.
    if (CUIKComboBox* box = view->GetComboBox(kLayoutCameraList))
        for (int i = 0; i < box->GetCount(); ++i)
            if (static_cast<QZ_ID>(box->GetItemData(i)) == ortho->GetID()) {
                box->SetCurSel(i);
                break;
            }
    return ortho;
}

}  // namespace layout3d

namespace {

// The states of the tool's action.
enum OrbitToolState : int { kOrbitStart = 0, kOrbitReady = 1, kOrbitDragging = 2, kOrbitEnd = 3 };

// What the tool remembers between two calls of OrbitTool. Objects are held by id and looked up
// again at each use, so one that has gone shows up as a null lookup and not as a dangling pointer.
struct OrbitRecord {
    QZ_ID camera = 0;
    QZ_ID target = 0;
    QZ_ID lastCamera = 0;
    QZ_ID temporary = 0;
    WyVector pos{0, 0, 0}, dir{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    WyVector pivot{0, 0, 0};
    // Distance of the pivot along the camera's z axis. It is computed only for a perspective
    // camera without a target, and it keeps its last value when freeCameraOrbitType is none of 0,
    // 1 or 2.
    float freeDistance = 0;
    // World matrix of the temporary object at the press. Cancelling writes it back while the
    // camera still hangs below, which undoes the whole drag in one step.
    WyMatrix saved;
    QZ_ID cameraParent = 0, targetParent = 0;
    int dragging = 0;
    // The tool option in force when the drag began. Release and cancel report by this value, so
    // changing the option during a drag does not change how the drag is closed.
    int kindAtPress = 0;
    int aroundSelection = 0, previousAroundSelection = 0;
};

// One record serves every view, so the tool can run only one orbit at a time.
OrbitRecord& OrbitState() {
    static OrbitRecord r;
    return r;
}

// The old parent's id must be noted before SetParent, because afterwards the entity no longer
// knows it.
void Hang(QZ_ID id, QZ_ID* parent, Qz3dEntity* under) {
    Qz3dEntity* o = EntityOf(id);
    if (!o) return;
    *parent = IdOf(o->GetParent());
    o->SetParent(under, 1);
}

void GiveParentsBack() {
    OrbitRecord& r = OrbitState();
    if (Qz3dEntity* c = EntityOf(r.camera)) c->SetParent(EntityOf(r.cameraParent), 1);
    if (Qz3dEntity* t = EntityOf(r.target)) t->SetParent(EntityOf(r.targetParent), 1);
}

// Texts 13, 14 and 15 belong to waiting; PressOrbit shows their dragging counterparts 16, 17 and
// 18.
void ShowWaitingStatus(CUIK3DEditor* e, int kind) {
    if (kind == 2)
        e->ShowToolStatus(15);
    else
        e->ShowToolStatus(OrbitState().aroundSelection ? 13 : 14);
}

// The notifications of a change by the kind of orbit.
void Notify(CUIK3DEditor* e, int kind) {
    OrbitRecord& r = OrbitState();
    QzObject* camera = QzGetObject(r.camera);
    // Orbiting about a pivot moves the camera itself. Turning the viewpoint leaves the camera
    // where it is and swings its target round it, so there the placement change is reported for
    // the target.
    if (kind == 1) {
        NotifyObject(UINotify::OrientationChanged, e, camera);
        NotifyObject(UINotify::PlacementChanged, e, camera);
    } else {
        NotifyObject(UINotify::OrientationChanged, e, camera);
        NotifyObject(UINotify::PlacementChanged, e, QzGetObject(r.target));
    }
}

// Only an orbit of kind 1 changes the camera's position, so only then is there a position to show.
void CameraPanes(int kind) {
    if (kind == 1)
        PanesVector(WorldPosition(EntityOf(OrbitState().camera)));
    else
        PanesText(nullptr, nullptr, nullptr);
}

// The camera of the view when it changed; false while there is none.
bool FollowCamera(CUIK3DLayoutView* view) {
    OrbitRecord& r = OrbitState();
    // The ids are fetched anew only when the view shows another camera or the remembered one no
    // longer exists.
    if (view->GetCameraId() != r.lastCamera || !CameraOf(r.camera)) {
        r.lastCamera = view->GetCameraId();
        QzCamera* c = view->GetCurrentCamera();
        r.camera = IdOf(c);
        r.target = IdOf(TargetOf(c));
    }
    return CameraOf(r.camera) != nullptr;
}

// Counts the selected objects apart from the orbiting camera and its target. With the camera, its
// target and one box selected the result is 1; with the camera alone it is 0, and there is nothing
// to orbit around.
int SelectedBesides(CUIK3DEditor* e) {
    OrbitRecord& r = OrbitState();
    QzObjectArray* sel = e->m_selection;
    int n = sel ? sel->GetCount() : 0;
    if (n && r.camera && sel->IDFind(r.camera)) --n;
    if (n && r.target && sel->IDFind(r.target)) --n;
    return n;
}

// The press; false when the pivot cannot be had and the press is tried again.
bool PressOrbit(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    OrbitRecord& r = OrbitState();
    QzCamera* camera = CameraOf(r.camera);
    Qz3dEntity* temp = EntityOf(r.temporary);
    if (!camera || !temp) return false;
    // The orientation is kept because the temporary object takes it over below, so that its axes
    // match the camera's when the drag starts.
    camera->GetOrientation(&r.dir, &r.up, &r.right, nullptr);
    r.pos = WorldPosition(camera);
    if (Qz3dEntity* target = EntityOf(r.target)) {
        r.pivot = WorldPosition(target);
    } else if (camera->GetProjectionType() == 1) {
        // Without a target, a perspective camera orbits a point on its own z axis. With front
        // plane 1, back plane 1001 and a value of 10, type 0 gives 1 + 1000 * 0.1 = 101, type 1
        // gives 11 and type 2 gives 10.
        const float front = camera->GetFrontPlane(), back = camera->GetBackPlane();
        const float v = e->m_settings.freeCameraOrbitValue;
        switch (e->m_settings.freeCameraOrbitType) {
        case 0:
            r.freeDistance = front + (back - front) * (v / 100.0f);
            break;
        case 1:
            r.freeDistance = front + v;
            break;
        case 2:
            r.freeDistance = v;
            break;
        default:
            break;
        }
        const WyVector local(0, 0, r.freeDistance);
        camera->Transform(&r.pivot, &local, nullptr);
    } else {
        // Any other camera without a target turns about the world origin.
        r.pivot = WyVector(0, 0, 0);
    }
    QzCamera* taken = TakeOverFixedView(e, view, camera, r.pos, r.dir, r.up, r.right);
    // After a hand-over the record must describe the new camera. Setting lastCamera as well keeps
    // FollowCamera from seeing a change of view, and the pivot now comes from the new camera's own
    // target, or from the origin.
    if (taken != camera) {
        camera = taken;
        r.camera = IdOf(camera);
        r.lastCamera = r.camera;
        Qz3dEntity* target = TargetOf(camera);
        r.target = IdOf(target);
        r.pivot = target ? WorldPosition(target) : WyVector(0, 0, 0);
    }
    WyVector one(1, 1, 1);
    temp->SetOrientation(&r.dir, &r.up, &r.right, nullptr, 0);
    temp->SetScale(&one, 0);
    temp->SetPosition(&r.pivot, nullptr, 0);
    // Taken before anything is hung below the temporary object, so it describes the untouched
    // starting pose.
    temp->GetWorldMatrix(r.saved);
    r.cameraParent = r.targetParent = 0;
    if (e->m_currentToolOption != 2) {
        PanesVector(r.pos);
        if (r.aroundSelection) {
            // Camera and target are removed from a copy, so the user's selection stays as it is
            // and neither of them pulls the centre towards itself.
            QzObjectArray* scratch = CreateQzObjectArray();
            if (!scratch) return false;
            scratch->Append(e->m_selection);
            if (r.camera) scratch->Remove(r.camera);
            if (r.target) scratch->Remove(r.target);
            WyVector centre;
            const int found = SelectionBounds(scratch, &centre, nullptr);
            DeleteQzObjectArray(scratch);
            // Nothing has been hung yet, so leaving here needs no undoing; OrbitTool stays in its
            // ready state and tries again on its next call.
            if (!found) return false;
            r.pivot = centre;
            // The pivot has moved to the selection's centre, so the saved matrix has to be taken
            // again. With the earlier one, a cancel would shift the camera by the distance between
            // the two pivots.
            temp->SetPosition(&r.pivot, nullptr, 0);
            temp->GetWorldMatrix(r.saved);
            // The target turns with the camera about the selection. In the plain orbit it is
            // itself the pivot and is not hung.
            Hang(r.target, &r.targetParent, temp);
            e->ShowToolStatus(16);
        } else {
            e->ShowToolStatus(17);
        }
        Hang(r.camera, &r.cameraParent, temp);
    } else {
        PanesText(nullptr, nullptr, nullptr);
        e->ShowToolStatus(18);
        // With the temporary object placed at the camera's own position, turning it changes where
        // the camera looks but not where it stands.
        temp->SetPosition(&r.pos, nullptr, 0);
        temp->GetWorldMatrix(r.saved);
        Hang(r.camera, &r.cameraParent, temp);
        Hang(r.target, &r.targetParent, temp);
    }
    r.dragging = 1;
    r.kindAtPress = e->m_currentToolOption;
    return true;
}

}  // namespace

// The action runs this function again and again with its current state, and the states go from
// start to ready, then back and forth between ready and dragging. Waiting is done by returning
// kActionKeepRunning without changing the state, never by blocking.
int OrbitTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    OrbitRecord& r = OrbitState();
    switch (state) {
    case kOrbitStart:
        r.camera = r.target = r.cameraParent = r.targetParent = r.lastCamera = 0;
        r.dragging = r.aroundSelection = r.previousAroundSelection = 0;
        r.kindAtPress = e->m_currentToolOption;
        r.temporary = EntityOf(e->m_temporaryObjectId) ? e->m_temporaryObjectId : 0;
        if (!GetHost()->GetNotificationCenter() || !GetHost()->GetActionManager() || !view->GetRenderContext() ||
            !r.temporary) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        e->ShowToolStatus(e->m_currentToolOption == 2 ? 15 : 14);
        view->UpdateCursor();
        action->GoToNextState();
        return kActionKeepRunning;
    case kOrbitReady: {
        if (!FollowCamera(view)) return kActionKeepRunning;
        const int type = e->m_settings.orbitSelectionType;
        // Type 0 orbits the selection whenever it can, type 1 only while the selection is locked.
        // Both need a 3D entity in the selection and something besides the camera and its target.
        // Holding Ctrl or Shift switches this off.
        int around = 0;
        if (type == 0 || (type == 1 && e->m_selectionLocked))
            around = e->IsSelectionAnyOfClass(QZCID_3DENTITY) && SelectedBesides(e) > 0 ? 1 : 0;
        if ((e->m_ctrlDown || e->m_shiftDown) && type != 2) around = 0;
        r.aroundSelection = around;
        if (around != r.previousAroundSelection) {
            if (e->m_currentToolOption == 1) e->ShowToolStatus(around ? 13 : 14);
            r.previousAroundSelection = around;
        }
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        // A failed press keeps the ready state, so it is repeated while the button is held.
        if (!PressOrbit(e, view)) return kActionKeepRunning;
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kOrbitDragging: {
        const bool live = e->m_settings.authorRealTimeNotifications != 0;
        if (e->m_mouseButtons == 3) {
            // The matrix goes back while the camera still hangs below, and only then do the
            // parents change. In the other order the camera would keep its turned pose.
            if (Qz3dEntity* temp = EntityOf(r.temporary)) temp->SetWorldMatrix(r.saved, 0);
            GiveParentsBack();
            // Listeners that followed the drag live must hear that the pose went back; without
            // live notifications they were never told of a change.
            if (live) Notify(e, r.kindAtPress);
            CameraPanes(r.kindAtPress);
            ShowWaitingStatus(e, r.kindAtPress);
            e->InvalidateLayoutViews();
            // The ready state starts a drag on the value 1, so clearing the buttons keeps the
            // cancelled press from starting another one.
            e->m_mouseButtons = 0;
            r.dragging = 0;
            action->SetState(kOrbitReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons == 0) {
            if (Qz3dEntity* temp = EntityOf(r.temporary)) temp->GetWorldMatrix(r.saved);
            GiveParentsBack();
            // Without live notifications this is the one report of the whole drag; with them the
            // last movement has already been reported.
            if (!live) Notify(e, r.kindAtPress);
            MarkCameraMoved(e, QzGetObject(r.camera));
            ShowWaitingStatus(e, r.kindAtPress);
            r.dragging = 0;
            action->SetState(kOrbitReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseDeltaX == 0 && e->m_mouseDeltaY == 0) return kActionKeepRunning;
        float w = 0, h = 0;
        Qz3dEntity* temp = EntityOf(r.temporary);
        if (!temp || !RenderSize(view, &w, &h)) return kActionKeepRunning;
        // The movement counts as a fraction of the view's size, so the same sweep turns equally
        // far in a small and a large view. Moving 200 pixels in a view 800 wide gives 0.25, and a
        // cameraRotateStep of 2 makes that a turn of 0.5.
        const float fx = static_cast<float>(e->m_mouseDeltaX) / w;
        const float fy = static_cast<float>(e->m_mouseDeltaY) / h;
        WyVector yAxis(0, 1, 0), xAxis(1, 0, 0);
        temp->Rotate(&yAxis, fx * e->m_settings.cameraRotateStep, nullptr, 0);
        // The tilt is about the camera's x axis. The camera has already followed the turn above,
        // so the axis is the one after that turn.
        temp->Rotate(&xAxis, fy * e->m_settings.cameraRotateStep, EntityOf(r.camera), 0);
        if (live) Notify(e, e->m_currentToolOption == 2 ? 2 : 1);
        CameraPanes(e->m_currentToolOption == 2 ? 2 : 1);
        e->InvalidateLayoutViews();
        return kActionKeepRunning;
    }
    case kOrbitEnd:
        // The tool can end in the middle of a drag, and the camera must not stay below the
        // editor's temporary object.
        if (r.dragging) GiveParentsBack();
        r.dragging = 0;
        if (CUIKMenuButton* m = view->GetMenuButton(20)) m->SetCheck(0);
        return CloseViewTool(view);
    default:
        return kActionKeepRunning;
    }
}
