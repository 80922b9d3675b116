// The camera's field of view, zoom and pan tools. Zoom moves a perspective
// camera along its axis (or scales an orthographic zoom) while the button is
// held, or frames the selection or the whole scene in six ticks; Pan moves
// the camera and its target in the camera's own plane.
#include <cmath>

#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "UIK3DToolCommon.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"

using namespace layout3d;

namespace {

// The states of the three tools' actions.
enum FovState : int { kFovStart = 0, kFovReady = 1, kFovDragging = 2, kFovEnd = 3 };
// A plain zoom goes from start to ready and then back and forth between ready and dragging.
// Framing goes from ready to prepare, then to one of the two frame states, then to the end.
// PrepareFraming returns these values as the next state.
enum ZoomState : int {
    kZoomStart = 0,
    kZoomReady = 1,
    kZoomDragging = 2,
    kZoomPrepareFraming = 3,
    kZoomFramePerspective = 4,
    kZoomFrameOrthographic = 5,
    kZoomEnd = 6,
};
// States 3 and 4 only pass on to the next.
enum PanState : int {
    kPanStart = 0,
    kPanReady = 1,
    kPanDragging = 2,
    kPanPassOn = 3,
    kPanPassOnAgain = 4,
    kPanEnd = 5
};

// ---------------------------------------------------------------- field of view

struct FovRecord {
    // `start` is the angle that a cancel restores, `current` the one the drag has reached. The
    // camera is kept by id and looked up on each call, so one deleted during a drag is noticed.
    QZ_ID camera = 0;
    float start = 0, current = 0;
};

// The tool function is entered anew for each state call, so what a drag must remember lives in
// this one static record, shared by all views.
FovRecord& Fov() {
    static FovRecord r;
    return r;
}

}  // namespace

// Runs one call of the tool; `data` is the view it works in. Ready records the camera and its
// angle, dragging changes the angle until the buttons are released or both are pressed, and both
// outcomes go back to ready so that another drag can follow.
int CameraFovTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    FovRecord& r = Fov();
    // When set, listeners are told at each change; otherwise they are told once, on release.
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    switch (state) {
    case kFovStart:
        return OpenCameraTool(action, view, e, 25);
    case kFovReady: {
        // The value 1 is a single button held; both buttons give 3, which is the cancel below. A
        // press meant for picking in the setup layout must not start a drag.
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        QzCamera* camera = view->GetCurrentCamera();
        // An orthographic camera has no angle to change, so the tool goes on waiting without
        // recording anything.
        if (!camera || camera->GetProjectionType() == 2) return kActionKeepRunning;
        r.camera = camera->GetID();
        r.start = r.current = camera->GetFov();
        e->ShowToolStatus(26);
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kFovDragging: {
        QzCamera* camera = CameraOf(r.camera);
        // Both buttons cancel: the starting angle comes back. The button word is cleared so that
        // ready waits until input sets it to 1 again.
        if (e->m_mouseButtons == 3) {
            if (camera) camera->SetFov(r.start);
            r.current = r.start;
            if (live) NotifyObject(UINotify::CameraFovChanged, e, camera);
            e->InvalidateLayoutViews();
            e->m_mouseButtons = 0;
            e->ShowToolStatus(25);
            action->SetState(kFovReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons == 0) {
            // The release keeps the result, and the camera's own angle becomes the new starting
            // point.
            if (camera) r.start = r.current = camera->GetFov();
            if (!live) NotifyObject(UINotify::CameraFovChanged, e, camera);
            MarkCameraMoved(e, camera);
            e->ShowToolStatus(25);
            action->SetState(kFovReady);
            return kActionKeepRunning;
        }
        if ((e->m_mouseDeltaX == 0 && e->m_mouseDeltaY == 0) || !camera) return kActionKeepRunning;
        float w = 0, h = 0;
        if (!RenderSize(view, &w, &h)) return kActionKeepRunning;
        // The two movements are taken as fractions of the view and added, so the feel does not
        // depend on its size. Moving 80 pixels right in a view 800 wide, with no vertical
        // movement, changes the angle by 0.1 times the step.
        const float d = (static_cast<float>(e->m_mouseDeltaX) / w + static_cast<float>(e->m_mouseDeltaY) / h) *
                        e->m_settings.cameraFovStep;
        const float next = r.current + d;
        // The angle is in radians and has to stay below pi. A step past a limit is dropped, not
        // clamped: from 2.95, a change of 0.1 is refused and the angle stays at 2.95.
        if (next < 0.01f || next > 3.0f) return kActionKeepRunning;
        r.current = next;
        camera->SetFov(r.current);
        if (live) NotifyObject(UINotify::CameraFovChanged, e, camera);
        e->InvalidateLayoutViews();
        return kActionKeepRunning;
    }
    case kFovEnd:
        if (CUIKButton* b = view->GetButton(26)) b->SetCheck(0);
        Get3DEditorHost()->SetStatusActionText(nullptr);
        view->UpdateCursor();
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}

namespace {

// ---------------------------------------------------------------- zoom

struct ZoomRecord {
    // What the zoom tool keeps between calls. The press fields and start values serve the drag and
    // its cancel; the end values, displacement and step are filled by PrepareFraming and used by
    // FramingStep.
    QZ_ID camera = 0, target = 0, context = 0;
    WyVector dir{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    WyVector startPos{0, 0, 0};
    float startZoom = 1, zoom = 1;
    int pressX = 0, pressY = 0, offsetX = 0, offsetY = 0;
    // Tells the end state whether to clear the editor's current tool. It is set when ready goes
    // on, stays set through framing, and is cleared when a drag is released or cancelled.
    int started = 0;
    WyVector cameraEnd{0, 0, 0}, targetEnd{0, 0, 0}, displacement{0, 0, 0};
    float endZoom = 1, zoomDifference = 0;
    int step = 0;
};

ZoomRecord& Zoom() {
    static ZoomRecord r;
    return r;
}

// A perspective zoom shows the camera's position, since that is what it changes; otherwise the
// zoom value is shown, also when there is no camera.
void ZoomPanes(QzCamera* camera, const WyVector& pos, float zoom) {
    if (camera && camera->GetProjectionType() == 1)
        PanesVector(pos);
    else
        PanesZoom(zoom);
}

// Prepares the framing of the selection (option 2) or the scene (option
// 3); the state to go on in, or -1 when there is nothing to frame.
int PrepareFraming(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    ZoomRecord& r = Zoom();
    QzCamera* camera = CameraOf(r.camera);
    Qz3dEntity* target = EntityOf(r.target);
    // Back to ready, which looks up the view's current camera and target again.
    if (!camera || !target) return kZoomReady;
    const WyVector cameraPos = WorldPosition(camera), targetPos = WorldPosition(target);
    QzObjectArray* objects = CreateQzObjectArray();
    if (!objects) return -1;
    if (e->m_currentToolOption == 2) {
        objects->Append(e->m_selection);
    } else if (QzScene* scene = QzGetCurrentScene()) {
        scene->ComputeObjectList(objects, QZCID_3DENTITY, 1);
    }
    // Taken out of this temporary list, not out of the selection itself. Left in, the camera and
    // its target would stretch the box and move its centre.
    objects->Remove(camera->GetID());
    objects->Remove(target->GetID());
    WyVector centre;
    WyBbox box;
    const int found = SelectionBounds(objects, &centre, &box);
    DeleteQzObjectArray(objects);
    if (!found) return -1;
    // Where the centre lies across an orthographic camera's view, taken
    // before the target moves: the frame drawn next turns a target camera
    // towards its target, after which the centre would lie on its axis and
    // the camera and target would not slide at all.
    WyVector local, flat;
    camera->InverseTransform(&local, &centre, nullptr);
    // Dropping the depth keeps the slide in the view plane: a centre at (3, 2, 50) in camera axes
    // gives a move of 3 across and 2 up, with no change of distance.
    local.z = 0;
    camera->Transform(&flat, &local, nullptr);
    target->SetPosition(&centre, nullptr, 0);
    if (QzRenderContext* rc = view->GetRenderContext()) rc->Render(1);
    const WyVector half = box.Max - centre;
    // The distance from the centre to the box's far corner, so the sphere around the whole box is
    // what gets framed. A half size of (3, 4, 0) gives 5.
    const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    r.step = 0;
    if (camera->GetProjectionType() == 1) {
        const float t = std::tan(camera->GetFov() * 0.5f);
        // A point or a flat lens gives nothing to frame by.
        if (t == 0) return -1;
        // The distance at which the radius fills half the angle. With an angle of pi / 2 the
        // tangent is 1, so a radius of 5 puts the camera 5 units away; a narrower lens puts it
        // further back.
        const float distance = radius / t;
        WyVector dir, up, right;
        // Read after the frame above was drawn, so that a target camera already faces the centre.
        // Backing off along this direction then keeps the centre on the axis.
        camera->GetOrientation(&dir, &up, &right, nullptr);
        dir.Normalize();
        r.cameraEnd = centre - dir * distance;
        r.displacement = r.cameraEnd - cameraPos;
        return kZoomFramePerspective;
    }
    if (camera->GetProjectionType() == 2) {
        // A single point has no size to zoom on.
        if (radius == 0) return -1;
        // The zoom is the inverse of the size: a radius of 5 gives 0.2. Coming from 0.05, the
        // difference to spread over the steps is 0.15.
        r.endZoom = 1.0f / radius;
        r.zoomDifference = r.endZoom - camera->GetOrthographicZoom();
        r.displacement = flat - cameraPos;
        r.cameraEnd = cameraPos + r.displacement;
        // Based on the target's position before it was put at the centre. The first framing step
        // therefore moves it back there, and camera and target then slide by the same
        // displacement, which keeps the view direction.
        r.targetEnd = targetPos + r.displacement;
        return kZoomFrameOrthographic;
    }
    return kZoomPrepareFraming;
}

// Applies the latest drag offset. A perspective camera moves along its axis within the world box;
// any other has its zoom scaled.
void ZoomStep(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    ZoomRecord& r = Zoom();
    QzCamera* camera = CameraOf(r.camera);
    if (!camera) return;
    float w = 0, h = 0;
    if (!RenderSize(view, &w, &h)) return;
    // The sign is turned so that a negative offset zooms in: -60 in a view 600 high gives 0.1.
    const float f = -(static_cast<float>(r.offsetY) / h);
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    if (camera->GetProjectionType() == 1) {
        // The axes recorded at the press are put back first, so that the move follows the same
        // line for the whole drag.
        camera->SetOrientation(&r.dir, &r.up, &r.right, nullptr, 0);
        const WyVector local(0, 0, f * e->m_settings.cameraZoomStep);
        WyVector move;
        camera->TransformVector(&move, &local, nullptr);
        WyVector next = WorldPosition(camera) + move;
        // A step that would leave the world box is dropped whole, with no notification.
        if (InWorldBox(e->m_settings, next)) {
            camera->SetPosition(&next, nullptr, 0);
            if (QzIsChildClassOf(camera, QZCID_TARGETCAMERA)) {
                Qz3dEntity* target = static_cast<QzTargetCamera*>(camera)->GetTarget();
                if (!target) target = EntityOf(e->m_temporaryObjectId);
                if (target) {
                    // Keeps a target camera from passing through its target. ZoomReady gave the
                    // target the camera's axes, so this point lies 0.1 in front of it on the
                    // camera's side. With the target at 0 on the axis and the camera pushed to
                    // 0.5, the point has depth -0.6 in camera axes, and the camera is put back to
                    // -0.1.
                    const WyVector before(0, 0, -0.1f);
                    WyVector world, inCamera;
                    target->Transform(&world, &before, nullptr);
                    camera->InverseTransform(&inCamera, &world, nullptr);
                    if (inCamera.z < 0) camera->SetPosition(&world, nullptr, 0);
                }
            }
            if (live) NotifyObject(UINotify::PlacementChanged, e, camera);
            PanesVector(WorldPosition(camera));
        }
    } else {
        // Scaled, not added to, so a given drag has the same effect at any zoom: 0.5 with a change
        // of 0.1 becomes 0.55, then clamped.
        r.zoom = ClampZoom(r.zoom * (1 + f * e->m_settings.cameraOrthographicZoomStep));
        camera->SetOrthographicZoom(r.zoom);
        if (live) NotifyObject(UINotify::CameraZoomChanged, e, camera);
        PanesZoom(r.zoom);
    }
    Repick(e);
    e->InvalidateLayoutViews();
}

// The first step: the record cleared, the status and cursor shown, the
// plain zoom chosen when no option is.
void StartZoom(CUIKAction* action, CUIK3DLayoutView* view, CUIK3DEditor* e, ZoomRecord& r) {
    r.camera = r.target = 0;
    r.started = 0;
    r.context = view->GetRenderContextId();
    // Without these the tool goes straight to its end state. `started` is 0 by then, so the end
    // leaves the editor's current tool alone.
    if (!GetHost()->GetNotificationCenter() || !view->GetRenderContext()) {
        action->GoToLastState();
        return;
    }
    e->ShowToolStatus(27);
    view->UpdateCursor();
    if (e->m_currentToolOption == 0) e->m_currentToolOption = 1;
    action->GoToNextState();
}

// A press starts the zoom (option 1), or the framing of the selection
// (option 2) or of the scene (option 3) begins.
int ZoomReady(CUIKAction* action, CUIK3DLayoutView* view, CUIK3DEditor* e, ZoomRecord& r) {
    const int option = e->m_currentToolOption;
    // Just the plain zoom waits for a press; the two framing options go on at the first call in
    // this state.
    if (option == 1 && (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup())) return kActionKeepRunning;
    QzCamera* camera = view->GetCurrentCamera();
    if (!camera) return kActionKeepRunning;
    r.camera = camera->GetID();
    Qz3dEntity* target = TargetOf(camera);
    if (!target) {
        // A camera without a target borrows the editor's temporary object, placed at the world
        // origin, so the rest of the tool can count on having one.
        target = EntityOf(e->m_temporaryObjectId);
        if (!target) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        WyVector origin(0, 0, 0);
        target->SetPosition(&origin, nullptr, 0);
    }
    r.target = target->GetID();
    r.pressX = e->m_cursorScreenX;
    r.pressY = e->m_cursorScreenY;
    r.offsetX = r.offsetY = 0;
    camera->GetOrientation(&r.dir, &r.up, &r.right, nullptr);
    r.startPos = WorldPosition(camera);
    // ZoomStep depends on this: it looks for the near side of the target along the target's own z
    // axis.
    target->SetOrientation(&r.dir, &r.up, &r.right, nullptr, 0);
    r.startZoom = r.zoom = camera->GetOrthographicZoom();
    // With no 3D entity selected there is nothing to frame. `started` is set all the same, so that
    // the end state clears the current tool.
    if (option == 2 && !e->IsSelectionAnyOfClass(QZCID_3DENTITY)) {
        r.started = 1;
        action->GoToLastState();
        return kActionCallAgain;
    }
    r.started = 1;
    if (option == 2) {
        e->ShowToolStatus(29);
        action->SetState(kZoomPrepareFraming);
    } else if (option == 3) {
        e->ShowToolStatus(30);
        action->SetState(kZoomPrepareFraming);
    } else {
        ZoomPanes(camera, r.startPos, r.startZoom);
        e->ShowToolStatus(28);
        action->GoToNextState();
    }
    return kActionKeepRunning;
}

// The drag zooms; both buttons undo it, the release keeps it.
int ZoomDragging(CUIKAction* action, CUIK3DLayoutView* view, CUIK3DEditor* e, ZoomRecord& r, bool live) {
    QzCamera* camera = CameraOf(r.camera);
    const bool perspective = camera && camera->GetProjectionType() == 1;
    // Both buttons cancel. The position or the zoom recorded at the press is restored, according
    // to the projection, and listeners are told just when they had heard of the changes during the
    // drag.
    if (e->m_mouseButtons == 3) {
        if (camera && perspective) {
            camera->SetPosition(&r.startPos, nullptr, 0);
            if (live) NotifyObject(UINotify::PlacementChanged, e, camera);
        } else if (camera) {
            camera->SetOrthographicZoom(r.startZoom);
            r.zoom = r.startZoom;
            if (live) NotifyObject(UINotify::CameraZoomChanged, e, camera);
        }
        r.started = 0;
        Repick(e);
        e->InvalidateLayoutViews();
        e->m_mouseButtons = 0;
        ZoomPanes(camera, r.startPos, r.startZoom);
        e->ShowToolStatus(27);
        action->SetState(kZoomReady);
        return kActionKeepRunning;
    }
    // The release keeps the result. If the drag was silent, this is the one notification listeners
    // get.
    if (e->m_mouseButtons == 0) {
        if (camera && perspective) {
            r.startPos = WorldPosition(camera);
            if (!live) NotifyObject(UINotify::PlacementChanged, e, camera);
        } else if (camera) {
            r.startZoom = camera->GetOrthographicZoom();
            if (!live) NotifyObject(UINotify::CameraZoomChanged, e, camera);
        }
        MarkCameraMoved(e, camera);
        r.started = 0;
        e->ShowToolStatus(27);
        action->SetState(kZoomReady);
        return kActionKeepRunning;
    }
    if (!TakeOffset(e, r.pressX, r.pressY, &r.offsetX, &r.offsetY)) return kActionKeepRunning;
    ZoomStep(e, view);
    return kActionKeepRunning;
}

// One of the six steps that move the camera (and, orthographic, its
// target and zoom) to frame what was asked.
int FramingStep(CUIKAction* action, CUIK3DEditor* e, ZoomRecord& r, int state) {
    QzCamera* camera = CameraOf(r.camera);
    Qz3dEntity* target = EntityOf(r.target);
    // The camera may have been deleted between two steps; the tool then ends.
    if (!camera) {
        action->GoToLastState();
        return kActionCallAgain;
    }
    // Runs from 1 at step 0 to 0 at step 5, so the first step sits at the starting point and the
    // sixth exactly at the end. At step 2 it is 0.6, which is 40 percent of the way.
    const float t = static_cast<float>(5 - r.step) / 5.0f;
    WyVector at = r.cameraEnd - r.displacement * t;
    camera->SetPosition(&at, nullptr, 0);
    if (state == kZoomFrameOrthographic) {
        // A perspective framing leaves the target at the centre, where PrepareFraming put it.
        if (target) {
            WyVector tt = r.targetEnd - r.displacement * t;
            target->SetPosition(&tt, nullptr, 0);
        }
        // With an end zoom of 0.2 and a difference of 0.15, t = 0.6 gives 0.11.
        camera->SetOrthographicZoom(r.endZoom - t * r.zoomDifference);
    }
    ++r.step;
    // Listeners hear of the framing once, at the last step, whatever the real-time setting is.
    if (r.step == 6) {
        NotifyObject(UINotify::PlacementChanged, e, camera);
        if (state == kZoomFrameOrthographic) {
            NotifyObject(UINotify::PlacementChanged, e, target);
            NotifyObject(UINotify::CameraZoomChanged, e, camera);
        }
        action->GoToLastState();
        Repick(e);
    }
    e->InvalidateLayoutViews();
    return kActionKeepRunning;
}

}  // namespace

// Hands each state to its function. All of them share the one ZoomRecord, so the states have to
// run in the order that fills it: ready before dragging or preparing, preparing before the framing
// steps.
int CameraZoomTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e || !QzGetCurrentScene()) return UIKResult::NothingDone;
    ZoomRecord& r = Zoom();
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    switch (state) {
    case kZoomStart:
        StartZoom(action, view, e, r);
        return kActionKeepRunning;
    case kZoomReady:
        return ZoomReady(action, view, e, r);
    case kZoomDragging:
        return ZoomDragging(action, view, e, r, live);
    case kZoomPrepareFraming: {
        const int next = PrepareFraming(e, view);
        // Nothing to frame, or a failed allocation: the tool ends without moving the camera.
        if (next < 0) {
            action->GoToLastState();
            return kActionCallAgain;
        }
        action->SetState(next);
        return kActionKeepRunning;
    }
    case kZoomFramePerspective:
    case kZoomFrameOrthographic:
        return FramingStep(action, e, r, state);
    case kZoomEnd:
        if (CUIKMenuButton* m = view->GetMenuButton(27)) m->SetCheck(0);
        // Cleared only while the zoom is still the current tool, so that a tool chosen in the
        // meantime is not switched off.
        if (r.started && e->m_currentTool == kToolCameraZoom) e->m_currentTool = 0;
        if (e->m_auxTool == kToolCameraZoom) e->m_auxTool = 0;
        return CloseViewTool(view);
    default:
        return kActionKeepRunning;
    }
}

namespace {

// ---------------------------------------------------------------- pan

struct PanRecord {
    // The two positions are those at the press, restored together on a cancel. `perspective` is 1
    // for any projection type other than 2 and decides whether the move grows with distance.
    QZ_ID camera = 0, target = 0;
    int pressX = 0, pressY = 0, offsetX = 0, offsetY = 0;
    WyVector cameraPos{0, 0, 0}, targetPos{0, 0, 0};
    int perspective = 1;
};

PanRecord& Pan() {
    static PanRecord r;
    return r;
}

void NotifyPan(CUIK3DEditor* e) {
    // Both objects are looked up again by id, so no pointer is held from one call to the next.
    NotifyObject(UINotify::PlacementChanged, e, QzGetObject(Pan().camera));
    NotifyObject(UINotify::PlacementChanged, e, QzGetObject(Pan().target));
}

}  // namespace

// Pans in the same ready and dragging cycle as the field of view tool, except that camera and
// target travel together. Both are moved by one vector, so the camera goes on looking the same way
// from a new place.
int CameraPanTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    PanRecord& r = Pan();
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    switch (state) {
    case kPanStart:
        r.camera = r.target = 0;
        return OpenCameraTool(action, view, e, 23);
    case kPanReady: {
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        QzCamera* camera = view->GetCurrentCamera();
        // Unlike the other two tools, which wait, this one ends when the view has no camera.
        if (!camera) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        r.camera = camera->GetID();
        Qz3dEntity* target = TargetOf(camera);
        r.target = IdOf(target);
        r.pressX = e->m_cursorScreenX;
        r.pressY = e->m_cursorScreenY;
        r.offsetX = r.offsetY = 0;
        r.cameraPos = WorldPosition(camera);
        r.targetPos = WorldPosition(target);
        PanesVector(r.cameraPos);
        r.perspective = camera->GetProjectionType() != 2 ? 1 : 0;
        e->ShowToolStatus(24);
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kPanDragging: {
        QzCamera* camera = CameraOf(r.camera);
        Qz3dEntity* target = EntityOf(r.target);
        // Both buttons cancel, putting camera and target back where they were at the press.
        if (e->m_mouseButtons == 3) {
            if (camera) camera->SetPosition(&r.cameraPos, nullptr, 0);
            if (target) target->SetPosition(&r.targetPos, nullptr, 0);
            if (live) NotifyPan(e);
            Repick(e);
            e->InvalidateLayoutViews();
            e->m_mouseButtons = 0;
            PanesVector(r.cameraPos);
            e->ShowToolStatus(23);
            action->SetState(kPanReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons == 0) {
            r.cameraPos = WorldPosition(camera);
            r.targetPos = WorldPosition(target);
            if (!live) NotifyPan(e);
            MarkCameraMoved(e, camera);
            e->ShowToolStatus(23);
            action->SetState(kPanReady);
            return kActionKeepRunning;
        }
        if (!TakeOffset(e, r.pressX, r.pressY, &r.offsetX, &r.offsetY) || !camera) return kActionKeepRunning;
        float w = 0, h = 0;
        if (!RenderSize(view, &w, &h)) return kActionKeepRunning;
        const float fx = static_cast<float>(r.offsetX) / w, fy = static_cast<float>(r.offsetY) / h;
        // The camera moves against the horizontal drag, so that the picture follows the pointer; y
        // keeps its sign because screen y grows downwards. An offset of 80 in a view 800 wide with
        // a step of 50 moves it 5 units to its left.
        WyVector local = WyVector(-fx, fy, 0) * e->m_settings.cameraTranslateStep;
        // Away from the world origin a perspective camera moves faster: twice the step at 140
        // units, half at 35, and none at the origin itself. Holding shift turns this scaling off.
        if (r.perspective && !e->m_shiftDown) {
            const WyVector p = WorldPosition(camera);
            local = local * (std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) / 70.0f);
        }
        WyVector move;
        camera->TransformVector(&move, &local, nullptr);
        WyVector next = WorldPosition(camera) + move;
        // Camera and target move together or not at all. Just the camera's new place is tested
        // against the box; the target follows wherever that leads it.
        if (StrictlyInWorldBox(e->m_settings, next)) {
            camera->SetPosition(&next, nullptr, 0);
            if (target) {
                WyVector t = WorldPosition(target) + move;
                target->SetPosition(&t, nullptr, 0);
            }
            if (live) NotifyPan(e);
        }
        // Read back from the camera, so that the panes show its true position even when the step
        // was refused.
        PanesVector(WorldPosition(camera));
        Repick(e);
        e->InvalidateLayoutViews();
        return kActionKeepRunning;
    }
    case kPanPassOn:
    case kPanPassOnAgain:
        action->GoToNextState();
        return kActionKeepRunning;
    case kPanEnd:
        if (CUIKButton* b = view->GetButton(28)) b->SetCheck(0);
        return CloseViewTool(view);
    default:
        return kActionKeepRunning;
    }
}
