// The Dolly and Roll tools. Dolly moves the view's camera and its target
// along the camera's axis at a speed set by how far above or below the
// press point the mouse is held (an orthographic camera zooms instead);
// Roll turns a camera without target about its viewing direction.
#include "Qz2/QzRenderContext.h"
#include "UIK3DToolCommon.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKButton.h"

using namespace layout3d;

namespace {

// The states of the two tools' actions.
enum DollyState : int {
    // Ready chooses one of the two drags by the camera's projection type, and both drags return to
    // Ready on release or cancel, so the tool serves one drag after another until its end state.
    kDollyStart = 0,
    kDollyReady = 1,
    kDollyPerspectiveDrag = 2,
    kDollyOrthographicDrag = 3,
    kDollyEnd = 4,
};
// Ready enters Dragging through GoToNextState rather than by number, so Dragging has to remain the
// state right after Ready.
enum RollState : int { kRollStart = 0, kRollReady = 1, kRollDragging = 2, kRollEnd = 3 };

// What one drag must remember between passes. The camera and target are held by ID and looked up
// again on each pass, so an object deleted in mid-drag is not reached through a stale pointer.
// cameraPos, targetPos and savedZoom are what a cancel restores, while zoom is the running value
// of an orthographic drag.
struct DollyRecord {
    QZ_ID camera = 0, target = 0;
    WyVector dir{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    WyVector cameraPos{0, 0, 0}, targetPos{0, 0, 0};
    int pressX = 0, pressY = 0, offsetX = 0, offsetY = 0;
    float zoom = 1, savedZoom = 1;
};

// The static record outlives each call of DollyTool, which handles a single pass. It is one record
// for all views, so only one dolly drag can be under way at a time.
DollyRecord& Dolly() {
    static DollyRecord r;
    return r;
}

void NotifyPlaces(CUIK3DEditor* e) {
    DollyRecord& r = Dolly();
    NotifyObject(UINotify::PlacementChanged, e, QzGetObject(r.camera));
    NotifyObject(UINotify::PlacementChanged, e, QzGetObject(r.target));
}

// One pass of a perspective drag: the camera and its target go along the
// press axis by the held offset's share of "Camera Zoom Step", or neither
// moves when either would leave the world box.
void DollyStep(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    DollyRecord& r = Dolly();
    QzCamera* camera = CameraOf(r.camera);
    if (!camera) return;
    float w = 0, h = 0;
    if (!RenderSize(view, &w, &h)) return;
    // Screen y grows downwards, so a mouse held above the press point gives a positive share. With
    // offsetY -100 in a view 400 high, f is 0.25, and a zoom step of 40 makes this pass 10 units
    // long.
    const float f = -(static_cast<float>(r.offsetY) / h);
    // The orientation of the press is put back before the transform below, so the step follows the
    // press axis even if the camera has turned since.
    camera->SetOrientation(&r.dir, &r.up, &r.right, nullptr, 0);
    const WyVector local(0, 0, f * e->m_settings.cameraZoomStep);
    WyVector move;
    camera->TransformVector(&move, &local, nullptr);
    // The step starts from the camera's present place, not from the press, so equal passes add up:
    // ten passes of 10 units travel 100. This is what makes the held offset act as a speed.
    const WyVector next = WorldPosition(camera) + move;
    if (!InWorldBox(e->m_settings, next)) return;
    Qz3dEntity* target = EntityOf(r.target);
    if (target) {
        WyVector t = WorldPosition(target) + move;
        // Both places are tested before either object is moved, which keeps the distance between
        // camera and target unchanged at the edge of the box.
        if (!InWorldBox(e->m_settings, t)) return;
        target->SetPosition(&t, nullptr, 0);
    }
    WyVector p = next;
    camera->SetPosition(&p, nullptr, 0);
    if (e->m_settings.authorRealTimeNotifications) NotifyPlaces(e);
    PanesVector(next);
    // The view has moved under the mouse, so what lies beneath it may differ even though the mouse
    // stood still.
    Repick(e);
    e->InvalidateLayoutViews();
}

}  // namespace

// Each call handles one pass of the current state and returns at once, with the drag's memory kept
// in Dolly(). Without an editor there is nothing to act on, and the call ends before the record is
// touched.
int DollyTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    DollyRecord& r = Dolly();
    // Decides when others hear of a drag: on each applied step when set, otherwise once at the
    // release. A cancel therefore notifies only when live, since otherwise nobody was told of the
    // movement being undone.
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    switch (state) {
    case kDollyStart:
        r.camera = r.target = 0;
        return OpenCameraTool(action, view, e, 19);
    case kDollyReady: {
        QzCamera* camera = view->GetCurrentCamera();
        // Only a button value of exactly 1 starts a drag; in the drag states 3 cancels and 0 is
        // the release.
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup() || !camera) return kActionKeepRunning;
        r.camera = camera->GetID();
        camera->GetOrientation(&r.dir, &r.up, &r.right, nullptr);
        r.target = IdOf(TargetOf(camera));
        r.pressX = e->m_cursorScreenX;
        r.pressY = e->m_cursorScreenY;
        r.offsetX = r.offsetY = 0;
        e->ShowToolStatus(20);
        // A projection type other than 1 or 2 starts no drag and leaves the tool in Ready.
        if (camera->GetProjectionType() == 1) {
            if (Qz3dEntity* t = EntityOf(r.target)) r.targetPos = WorldPosition(t);
            r.cameraPos = WorldPosition(camera);
            PanesVector(r.cameraPos);
            action->SetState(kDollyPerspectiveDrag);
        } else if (camera->GetProjectionType() == 2) {
            r.zoom = r.savedZoom = camera->GetOrthographicZoom();
            PanesZoom(r.zoom);
            action->SetState(kDollyOrthographicDrag);
        }
        return kActionKeepRunning;
    }
    case kDollyPerspectiveDrag:
        if (e->m_mouseButtons == 3) {
            if (Qz3dEntity* c = EntityOf(r.camera)) c->SetPosition(&r.cameraPos, nullptr, 0);
            if (Qz3dEntity* t = EntityOf(r.target)) t->SetPosition(&r.targetPos, nullptr, 0);
            if (live) NotifyPlaces(e);
            Repick(e);
            e->InvalidateLayoutViews();
            // Clearing the buttons leaves Ready no press to act on, so a cancelled drag does not
            // start again by itself.
            e->m_mouseButtons = 0;
            PanesVector(r.cameraPos);
            e->ShowToolStatus(19);
            action->SetState(kDollyReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons == 0) {
            r.cameraPos = WorldPosition(EntityOf(r.camera));
            if (Qz3dEntity* t = EntityOf(r.target)) r.targetPos = WorldPosition(t);
            // With live notifications off, this is the first word of the move; with them on,
            // DollyStep has already reported the last place.
            if (!live) NotifyPlaces(e);
            MarkCameraMoved(e, QzGetObject(r.camera));
            e->ShowToolStatus(19);
            action->SetState(kDollyReady);
            return kActionKeepRunning;
        }
        if (!TakeOffset(e, r.pressX, r.pressY, &r.offsetX, &r.offsetY)) return kActionKeepRunning;
        DollyStep(e, view);
        return kActionKeepRunning;
    case kDollyOrthographicDrag: {
        QzCamera* camera = CameraOf(r.camera);
        if (e->m_mouseButtons == 3) {
            // The saved zoom is put back instead of undoing the passes, because ClampZoom may have
            // cut some of them short.
            if (camera) camera->SetOrthographicZoom(r.savedZoom);
            if (live) NotifyObject(UINotify::CameraZoomChanged, e, camera);
            Repick(e);
            e->InvalidateLayoutViews();
            e->m_mouseButtons = 0;
            PanesZoom(r.savedZoom);
            e->ShowToolStatus(19);
            action->SetState(kDollyReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons == 0) {
            if (camera) r.savedZoom = camera->GetOrthographicZoom();
            if (!live) NotifyObject(UINotify::CameraZoomChanged, e, camera);
            MarkCameraMoved(e, camera);
            e->ShowToolStatus(19);
            action->SetState(kDollyReady);
            return kActionKeepRunning;
        }
        if (!TakeOffset(e, r.pressX, r.pressY, &r.offsetX, &r.offsetY) || !camera) return kActionKeepRunning;
        float w = 0, h = 0;
        if (!RenderSize(view, &w, &h)) return kActionKeepRunning;
        const float f = -(static_cast<float>(r.offsetY) / h);
        // The factor is applied to the previous result, so the zoom compounds: with f 0.25 and a
        // step of 0.2 the factor is 1.05, taking 2 to 2.1 and then 2.205. Keeping the clamped
        // value means that a drag reversed at a limit takes effect at once.
        r.zoom = ClampZoom((f * e->m_settings.cameraOrthographicZoomStep + 1.0f) * r.zoom);
        camera->SetOrthographicZoom(r.zoom);
        if (live) NotifyObject(UINotify::CameraZoomChanged, e, camera);
        PanesZoom(r.zoom);
        Repick(e);
        e->InvalidateLayoutViews();
        return kActionKeepRunning;
    }
    case kDollyEnd:
        if (CUIKButton* b = view->GetButton(23)) b->SetCheck(0);
        return CloseViewTool(view);
    default:
        return kActionKeepRunning;
    }
}

// One notch moves the camera and its target one "Camera Zoom Step" along
// the viewing axis (forward for a notch away from the user), or scales an
// orthographic camera's zoom by one "Camera Orthographic Zoom Step": the
// Dolly's pass with the mouse a whole view's height from the press. A move
// that would leave the world box is skipped whole, as the Dolly skips it.
bool layout3d::DollyByWheel(CUIK3DEditor* e, CUIK3DLayoutView* view, int notches) {
    QzCamera* camera = view ? view->GetCurrentCamera() : nullptr;
    if (!e || !camera || notches == 0) return false;
    if (camera->GetProjectionType() == 2) {
        // A notch back uses 1 - step, not the inverse of 1 + step, so a notch each way does not
        // cancel exactly: with a step of 0.1, 1.1 * 0.9 leaves 0.99 of the zoom.
        const float factor = 1.0f + (notches > 0 ? 1.0f : -1.0f) * e->m_settings.cameraOrthographicZoomStep;
        float zoom = camera->GetOrthographicZoom();
        // Clamping after each notch keeps the intermediate values in range as well as the last
        // one.
        for (int i = notches > 0 ? notches : -notches; i > 0; --i) zoom = ClampZoom(zoom * factor);
        camera->SetOrthographicZoom(zoom);
        NotifyObject(UINotify::CameraZoomChanged, e, camera);
    } else if (camera->GetProjectionType() == 1) {
        // All notches make one move, tested only at its end: three notches with a step of 20 try
        // 60 units and are refused together, even if one alone would have fitted.
        const WyVector local(0, 0, static_cast<float>(notches) * e->m_settings.cameraZoomStep);
        WyVector move;
        camera->TransformVector(&move, &local, nullptr);
        WyVector next = WorldPosition(camera) + move;
        Qz3dEntity* target = TargetOf(camera);
        // Without a target the camera's own next place stands in, so the second box test adds no
        // condition.
        WyVector targetNext = target ? WorldPosition(target) + move : next;
        if (!InWorldBox(e->m_settings, next) || !InWorldBox(e->m_settings, targetNext)) return false;
        if (target) target->SetPosition(&targetNext, nullptr, 0);
        camera->SetPosition(&next, nullptr, 0);
        NotifyObject(UINotify::PlacementChanged, e, camera);
        NotifyObject(UINotify::PlacementChanged, e, target);
    } else {
        return false;
    }
    // As the Dolly's drag, a notch that moved a camera of the composition is
    // an edit to save.
    MarkCameraMoved(e, camera);
    e->ClassifyPick(view);
    e->InvalidateLayoutViews();
    return true;
}

namespace {

// The vectors serve twice: dir is the axis the drag turns about, and all three are the orientation
// a cancel restores. No position is kept, as a roll does not move the camera.
struct RollRecord {
    QZ_ID camera = 0;
    WyVector dir{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
};

RollRecord& Roll() {
    static RollRecord r;
    return r;
}

}  // namespace

int RollTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    RollRecord& r = Roll();
    const bool live = e->m_settings.authorRealTimeNotifications != 0;
    switch (state) {
    case kRollStart:
        r.camera = 0;
        return OpenCameraTool(action, view, e, 21);
    case kRollReady: {
        QzCamera* camera = view->GetCurrentCamera();
        // Without a camera the tool goes straight to its end state, which unchecks the button and
        // clears the status text.
        if (!camera) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        if (camera->GetClassID() == QZCID_TARGETCAMERA) {
            if (CUIKButton* b = view->GetButton(kLayoutRollButton)) b->Hide();
            action->GoToLastState();
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        camera->GetOrientation(&r.dir, &r.up, &r.right, nullptr);
        // The camera to roll is the one returned here, which need not be the view's current one,
        // so its ID is taken only afterwards.
        camera = TakeOverFixedView(e, view, camera, WorldPosition(camera), r.dir, r.up, r.right);
        r.camera = camera->GetID();
        e->ShowToolStatus(22);
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kRollDragging: {
        QzCamera* camera = CameraOf(r.camera);
        if (e->m_mouseButtons == 3) {
            if (camera) camera->SetOrientation(&r.dir, &r.up, &r.right, nullptr, 0);
            if (live) NotifyObject(UINotify::OrientationChanged, e, camera);
            e->InvalidateLayoutViews();
            e->m_mouseButtons = 0;
            e->ShowToolStatus(21);
            action->SetState(kRollReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseButtons == 0) {
            if (camera) camera->GetOrientation(&r.dir, &r.up, &r.right, nullptr);
            if (!live) NotifyObject(UINotify::OrientationChanged, e, camera);
            MarkCameraMoved(e, camera);
            e->ShowToolStatus(21);
            action->SetState(kRollReady);
            return kActionKeepRunning;
        }
        // Roll works from the movement since the last pass, not from the distance to the press as
        // Dolly does, so a mouse held still turns nothing.
        if ((e->m_mouseDeltaX == 0 && e->m_mouseDeltaY == 0) || !camera) return kActionKeepRunning;
        float w = 0, h = 0;
        if (!RenderSize(view, &w, &h)) return kActionKeepRunning;
        // Each direction counts as its share of the view, and the shares are summed: 80 pixels of
        // 800 across and 30 of 600 down give 0.15 of the roll step. Movements of opposite sign
        // cancel out.
        const float angle = (static_cast<float>(e->m_mouseDeltaX) / w + static_cast<float>(e->m_mouseDeltaY) / h) *
                            e->m_settings.cameraRollStep;
        // Turning about the viewing direction leaves that direction unchanged, so the axis stored
        // at the press stays valid for the whole drag.
        camera->Rotate(&r.dir, angle, nullptr, 0);
        if (live) NotifyObject(UINotify::OrientationChanged, e, camera);
        e->InvalidateLayoutViews();
        return kActionKeepRunning;
    }
    case kRollEnd:
        if (CUIKButton* b = view->GetButton(kLayoutRollButton)) b->SetCheck(0);
        Get3DEditorHost()->SetStatusActionText(nullptr);
        view->UpdateCursor();
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}
