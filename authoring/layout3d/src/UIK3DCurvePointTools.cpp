// The four tools that edit the points of the curve the curve setup chose
// (the setups' point-tool curve): add points where the mouse ray meets the camera plane,
// insert one where the curve is clicked, drag one, delete one; and the
// recentring of a curve on its points after every change.
#include <cmath>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "UIK3DToolCommon.h"
#include "WyMatrix.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"

using namespace layout3d;

namespace {

// The states of the point tools' actions. Adding, inserting and deleting
// points work on every press of one state; editing drags one point.
enum PointToolState : int { kPointsStart = 0, kPointsWorking = 1, kPointsEnd = 2 };
// Ready and dragging alternate for as long as the tool runs: a press on a point leads to dragging,
// and both a release and a cancel lead back to ready.
enum EditPointsState : int { kEditStart = 0, kEditReady = 1, kEditDragging = 2, kEditEnd = 3 };

// Resolves the id afresh at each call, so the tools keep ids between calls instead of pointers
// that a deletion would leave dangling. An id of 0, an id with no object and an object that isn't
// a curve all give null.
QzCurve* CurveOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_CURVE) ? static_cast<QzCurve*>(o) : nullptr;
}

// The working values of the four tools; one tool runs at a time.
struct PointRecord {
    QZ_ID curve = 0;
    QZ_ID camera = 0;
    QZ_ID point = 0;
    // World position of the dragged point at the press. Every drag step starts from it again, and
    // a cancel puts the point back there.
    WyVector start{0, 0, 0};
    // Where the press hit the point, in the frame of the referential. The drag plane passes
    // through it.
    WyVector hit{0, 0, 0};
    // Two axes spanning the drag plane and its normal, also in the frame of the referential.
    WyVector u{1, 0, 0}, v{0, 1, 0}, n{0, 0, 1};
    // Entity whose axes the drag follows; 0 stands for the world.
    QZ_ID referential = 0;
    // Camera for which the axis controls were last shown, compared on later calls to notice that
    // the view changed camera.
    QZ_ID axisCamera = 0;
    // View values captured at the press, because DragPoint is given no view to read them from.
    float fov = 0.5f, width = 1, height = 1, zoom = 1, front = 1;
    int projection = 1;
};

// One record shared by all four tools. It outlives each run, so a start state has to write the
// curve id before anything later reads it.
PointRecord& PointState() {
    static PointRecord r;
    return r;
}

// Pads the number to four digits: 12 gives the curve's display name followed by "_Point0012".
std::string PointName(QzCurve* curve, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "_Point%04d", number);
    return Get3DEditorHost()->ObjectDisplayName(curve) + text;
}

// The mouse ray in the camera's own frame, from the press in the view.
bool MouseRay(CUIK3DEditor* e, float w, float h, float fov, float front, float zoom, int projection, WyVector* origin,
              WyVector* through) {
    // Both coordinates are divided by the width, so the field of view is taken as horizontal and
    // pixels as square. In an 800 by 600 view, a mouse at (600, 150) gives nx = 2 * 200 / 800 =
    // 0.5 and ny = 2 * 150 / 800 = 0.375; y is flipped because the mouse counts downwards.
    if (w == 0) return false;
    float nx = 2 * (static_cast<float>(e->m_mouseX) - w / 2) / w;
    float ny = 2 * (h / 2 - static_cast<float>(e->m_mouseY)) / w;
    // In perspective the rays all leave the camera's origin and pass through a point on the front
    // plane, whose half width is front * tan(fov / 2). With a half angle of 45 degrees and front =
    // 1, the example above goes through (0.5, 0.375, 1).
    if (projection == 1) {
        const float t = std::sin(fov / 2) / std::cos(fov / 2);
        nx *= front * t;
        ny *= front * t;
        *origin = WyVector(0, 0, 0);
    } else {
        // Otherwise the rays run parallel to the camera's z axis, so the origin shifts with the
        // mouse and the zoom replaces the distance scaling. A zoom of 0 can't be divided by and
        // gives no ray.
        if (zoom == 0) return false;
        nx /= zoom;
        ny /= zoom;
        *origin = WyVector(nx, ny, 0);
    }
    *through = WyVector(nx, ny, front);
    return true;
}

// True for any button, but not while the setup is itself waiting for a pick, since that click
// belongs to the setup.
bool Acting(CUIK3DEditor* e) { return e->m_mouseButtons != 0 && !e->GetSetupLayout()->IsPickingForSetup(); }

// Shared by the end states of the four tools. The curve is looked up again from the record, so the
// notification carries null if the tool opened without a curve or the curve has since gone.
void EndPointTool(CUIK3DEditor* e, CUIK3DLayoutView* view, std::uint32_t notification) {
    NotifyObject(notification, e, CurveOf(PointState().curve));
    view->m_invalidated = 1;
    Get3DEditorHost()->SetStatusActionText(nullptr);
}

// The first state of the Insert, Edit and Delete point tools: the curve the
// curve setup edits, told the tool starts; null, the action ended, without
// the application, a render context, a camera, the curve or any point.
QzCurve* OpenPointTool(CUIKAction* action, CUIK3DLayoutView* view, CUIK3DEditor* e, std::uint32_t notification) {
    QzCurve* curve = CurveOf(e->GetSetupLayout()->PointToolCurve());
    // Stored before the checks, because the end state reads the record even when the tool is ended
    // right here.
    PointState().curve = IdOf(curve);
    if (!GetHost()->GetNotificationCenter() || !view->GetRenderContext() || !view->GetCurrentCamera() || !curve) {
        action->GoToLastState();
        return nullptr;
    }
    // Sent before the points are counted, so a curve without points still gets its start
    // notification ahead of the one from the end state.
    NotifyObject(notification, e, curve);
    if (curve->GetControlPointCount() == 0) {
        action->GoToLastState();
        return nullptr;
    }
    return curve;
}

// The control point under the mouse, when it is one of the curve's.
QzCurvePoint* PickedPoint(CUIK3DEditor* e, QzCurve* curve) {
    // The pick can be any entity, including a point of another curve. It is cast only once its
    // address matches one of this curve's control points.
    QzObject* picked = e->m_picked3dEntityId ? QzGetObject(e->m_picked3dEntityId) : nullptr;
    if (!picked) return nullptr;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (curve->GetControlPoint(i) == picked) return static_cast<QzCurvePoint*>(picked);
    return nullptr;
}

}  // namespace

int AddPointsTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    QzLevel* level = QzGetCurrentLevel();
    if (!e || !level || !QzGetCurrentScene()) return UIKResult::NothingDone;
    PointRecord& r = PointState();
    switch (state) {
    case kPointsStart:
        r.curve = IdOf(CurveOf(e->GetSetupLayout()->PointToolCurve()));
        // OpenPointTool isn't used here because it ends the action on a curve without points,
        // while this tool may add the first one. The camera plane entity is required because each
        // press is intersected with it.
        if (!GetHost()->GetNotificationCenter() || !view->GetRenderContext() || !r.curve ||
            !EntityOf(e->m_cameraPlaneId)) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        NotifyObject(UINotify::AddPointsStarted, e, CurveOf(r.curve));
        e->ShowToolStatus(31);
        action->SetState(kPointsWorking);
        return kActionKeepRunning;
    case kPointsWorking: {
        // This state is called again and again, so each handled press ends by zeroing
        // m_mouseButtons. Without that, one held button would create a point on every call.
        if (!Acting(e)) return kActionKeepRunning;
        QzCamera* camera = view->GetCurrentCamera();
        QzCurve* curve = CurveOf(r.curve);
        Qz3dEntity* plane = EntityOf(e->m_cameraPlaneId);
        // Looked up at each press, as any of the three may have gone or changed since the tool
        // started.
        if (!camera || !curve || !plane) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        QzRenderContext* rc = view->GetRenderContext();
        const float w = rc ? static_cast<float>(rc->GetWidth()) : 0, h = rc ? static_cast<float>(rc->GetHeight()) : 0;
        WyVector origin, through;
        if (!MouseRay(e, w, h, camera->GetFov(), camera->GetFrontPlane(), camera->GetOrthographicZoom(),
                      camera->GetProjectionType(), &origin, &through)) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        // Option 0 lays the plane on the grid, or on the world's XZ plane when there is no grid.
        // The scale follows the matrix because a world matrix carries a scale of its own, which
        // would replace the slab's size.
        if (e->m_currentToolOption == 0) {
            WyMatrix m;
            Wy3DMatrixIdentity(&m);
            if (Qz3dEntity* grid = EntityOf(e->m_gridEntityId)) grid->GetWorldMatrix(m);
            plane->SetWorldMatrix(m, 0);
            WyVector slab(20000, 0.01f, 20000);
            plane->SetScale(&slab, 0);
        } else if (e->m_currentToolOption == 1) {
            WyVector dir, up, right;
            camera->GetOrientation(&dir, &up, &right, nullptr);
            // The camera's viewing direction is passed as the plane's up axis, so the slab's thin
            // side points along the view and its broad face towards the camera.
            plane->SetOrientation(&up, &dir, &right, nullptr, 0);
            // Sized from the view at the back plane: a back plane at 1000 and a field of view of
            // 90 degrees give 1000 * tan(45) = 1000.
            const float s = camera->GetBackPlane() * std::tan(camera->GetFov() / 2);
            WyVector size(s, 0.01f, s);
            plane->SetScale(&size, 0);
            // The plane is first put on the camera, then pushed along the camera's own z axis by
            // the distance set for its projection, so it stays in front of whatever way the camera
            // faces.
            WyVector at = WorldPosition(camera);
            plane->SetPosition(&at, nullptr, 0);
            WyVector along(0, 0,
                           camera->GetProjectionType() == 2 ? e->m_settings.cameraPlaneDistanceOrtho
                                                            : e->m_settings.cameraPlaneDistance);
            plane->Translate(&along, camera, 0);
        }
        // MouseRay gives both ray points in the camera's frame, so the camera is passed as their
        // reference. A miss uses up the press without making a point.
        WyIntersectionDesc hit{};
        if (!plane->RayIntersection(&origin, &through, &hit, camera)) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        // Both buttons at once neither append nor insert: no point is made.
        if (e->m_mouseButtons != 1 && e->m_mouseButtons != 2) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        // Numbered one past the present count: a curve with three points gets "_Point0004".
        QzCurvePoint* point = CreateQzCurvePoint(PointName(curve, curve->GetControlPointCount() + 1).c_str());
        if (!point) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        // The hit is expressed in the plane's frame, hence the plane as reference when the point
        // is placed.
        WyVector at = hit.Point;
        point->SetPosition(&at, plane, 0);
        // The curve is listed once only, however many points are added to it.
        if (!e->m_curves->IDFind(curve->GetID())) e->m_curves->InsertRear(curve);
        level->AddObject(point);
        // Only 1 and 2 get this far. Button 1 appends the point at the end of the curve; button 2
        // hands the present first point to InsertControlPoint as the neighbour.
        if (e->m_mouseButtons == 1)
            curve->AddControlPoint(point);
        else
            curve->InsertControlPoint(curve->GetControlPoint(0), point);
        // Recentring comes before Update, so the curve is recomputed with its final placement.
        e->RecenterCurve(curve);
        NotifyObject(UINotify::PlacementChanged, e, curve);
        curve->Update();
        NotifyObject(UINotify::CurvePointChanged, e, point);
        MarkCompositionModified();
        e->InvalidateLayoutViews();
        e->m_mouseButtons = 0;
        return kActionKeepRunning;
    }
    case kPointsEnd:
        EndPointTool(e, view, UINotify::AddPointsEnded);
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}

int InsertPointsTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    QzLevel* level = QzGetCurrentLevel();
    if (!e || !level) return UIKResult::NothingDone;
    PointRecord& r = PointState();
    switch (state) {
    case kPointsStart: {
        QzCurve* curve = OpenPointTool(action, view, e, UINotify::InsertPointsStarted);
        if (!curve) return kActionKeepRunning;
        // The click has to hit the curve itself, so it must be pickable here; the Edit and Delete
        // tools turn this off to reach the points.
        curve->SetPickable(1);
        view->m_invalidated = 1;
        e->ShowToolStatus(32);
        action->SetState(kPointsWorking);
        return kActionKeepRunning;
    }
    case kPointsWorking: {
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        QzCurve* curve = CurveOf(r.curve);
        // A click on anything but the edited curve is used up without effect.
        if (!curve || e->m_picked3dEntityId != curve->GetID()) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        // The pick gives the hit in the curve's own frame; it is brought into world space to be
        // measured against the samples and to place the new point.
        const WyVector local(e->m_pickResult.HitX, e->m_pickResult.HitY, e->m_pickResult.HitZ);
        WyVector h;
        curve->Transform(&h, &local, nullptr);
        // Finds the curve parameter nearest the click by sampling. The step shrinks with the
        // curve's step count: 10 steps give 0.01, about a hundred samples. A count of 0 is treated
        // as 1 to avoid dividing by zero, and a failing GetPos ends the search with the best value
        // so far.
        float best = 1000000.0f, bestT = 0;
        for (float t = 0; t < 1;
             t += 0.1f / static_cast<float>(curve->GetStepCount() > 0 ? curve->GetStepCount() : 1)) {
            WyVector p;
            if (curve->GetPos(t, &p, nullptr) != 0) break;
            const WyVector d = h - p;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (distance < best) {
                best = distance;
                bestT = t;
            }
        }
        // Turns the parameter into a length along the curve and looks for the first control point
        // beyond it. With a length of 40 and bestT = 0.5 the limit is 20, so among points at 0,
        // 15, 30 and 40 the one at 30 is taken.
        const float length = curve->GetLength() * bestT;
        const int count = curve->GetControlPointCount();
        QzCurvePoint* before = nullptr;
        for (int i = 0; i < count && !before; ++i)
            if (QzCurvePoint* p = curve->GetControlPoint(i); p && p->GetLength() > length) before = p;
        // No point lies beyond the click, so the last one serves as the neighbour.
        if (!before) before = curve->GetControlPoint(count - 1);
        QzCurvePoint* point = CreateQzCurvePoint(PointName(curve, count).c_str());
        if (!point) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        point->SetPosition(&h, nullptr, 0);
        if (!e->m_curves->IDFind(curve->GetID())) e->m_curves->InsertRear(curve);
        level->AddObject(point);
        curve->InsertControlPoint(before, point);
        e->RecenterCurve(curve);
        NotifyObject(UINotify::PlacementChanged, e, curve);
        NotifyObject(UINotify::CurvePointChanged, e, point);
        MarkCompositionModified();
        e->InvalidateLayoutViews();
        e->m_mouseButtons = 0;
        return kActionKeepRunning;
    }
    case kPointsEnd:
        EndPointTool(e, view, UINotify::InsertPointsEnded);
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}

namespace {

// Picks the plane in which the mouse moves the point, from the tool's axis mask (1 for X, 2 for Y,
// 4 for Z). Two axes span the plane themselves. A single axis is paired with whichever other axis
// spreads wider on the screen, to keep the plane from being seen edge on. Needs r.referential to
// be set already.
void ChooseDragPlane(CUIK3DEditor* e, QzCamera* camera) {
    PointRecord& r = PointState();
    Qz3dEntity* ref = EntityOf(r.referential);
    // How far the point at 1 on each axis of R lies across the screen.
    auto spread = [&](const WyVector& axis) {
        WyVector c;
        camera->InverseTransform(&c, &axis, ref);
        return std::fabs(c.x) + std::fabs(c.y);
    };
    const WyVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const float ex = spread(X), ey = spread(Y), ez = spread(Z);
    switch (e->m_toolAxisMask[kToolEditPoints]) {
    case 1:
        // With ey = 0.2 and ez = 0.9, Z is taken, and the normal becomes X x Z = (0, -1, 0).
        r.u = X, r.v = ez > ey ? Z : Y;
        break;
    case 2:
        r.u = Y, r.v = ez > ex ? Z : X;
        break;
    case 4:
        r.u = Z, r.v = ey > ex ? Y : X;
        break;
    case 3:
        r.u = X, r.v = Y;
        break;
    case 5:
        r.u = X, r.v = Z;
        break;
    case 6:
        r.u = Y, r.v = Z;
        break;
    default:
        break;
    }
    // The sign of the normal doesn't matter: DragPoint divides one product with it by another, so
    // it cancels out.
    r.n = CrossProduct(r.u, r.v);
}

// Gives the frame for the drag's axes and mask. A result of 0 makes the later transforms use world
// space, which is also what the grid choice falls back to when there is no grid.
QZ_ID Referential(CUIK3DEditor* e, QzCurve* curve, QzCamera* camera) {
    switch (e->m_toolReference[kToolEditPoints]) {
    case 0:
    case 3:
        return curve->GetID();
    case 2:
        return camera->GetID();
    case 4:
        return EntityOf(e->m_gridEntityId) ? e->m_gridEntityId : 0;
    default:
        return 0;
    }
}

// Intersects the present mouse ray with the drag plane and moves the point by the whole way from
// the press, not from the last call, so rounding doesn't build up over a long drag.
void DragPoint(CUIK3DEditor* e) {
    PointRecord& r = PointState();
    QzCamera* camera = CameraOf(r.camera);
    QzCurve* curve = CurveOf(r.curve);
    auto* point = static_cast<QzCurvePoint*>(EntityOf(r.point));
    if (!camera || !curve || !point) return;
    WyVector o, p;
    if (!MouseRay(e, r.width, r.height, r.fov, r.front, r.zoom, r.projection, &o, &p)) return;
    Qz3dEntity* ref = EntityOf(r.referential);
    WyVector O, P;
    camera->Transform(&O, &o, ref);
    camera->Transform(&P, &p, ref);
    // Solves n . (O + s * d - hit) = 0 for s. With O = (0, 10, 0), d = (1, -5, 0), n = (0, -1, 0)
    // and the hit at the origin, dn = 5 and s = 10 / 5 = 2, which gives the offset (2, 0, 0).
    const WyVector d = P - O, w = O - r.hit;
    const float dn = DotProduct(d, r.n);
    // The ray runs parallel to the plane and never meets it, so the point stays where the last
    // step left it.
    if (dn == 0) return;
    const float s = -DotProduct(r.n, w) / dn;
    // The plane lies behind the ray's start. Written as a negation, the test also turns away a
    // NaN.
    if (!(s > 0)) return;
    WyVector delta = (O + d * s) - r.hit;
    const int mask = e->m_toolAxisMask[kToolEditPoints];
    // Drops movement along axes that aren't enabled. With a single axis the plane's second axis
    // only served the intersection, and its share is removed here.
    if (!(mask & 1)) delta.x = 0;
    if (!(mask & 2)) delta.y = 0;
    if (!(mask & 4)) delta.z = 0;
    if (ref) {
        WyVector a, b;
        const WyVector zero(0, 0, 0);
        // The offset is a direction, so the transformed origin is subtracted to take out the
        // referential's position and keep its rotation and scale. For an unrotated referential at
        // (5, 0, 0), an offset of (2, 0, 0) gives (7, 0, 0) - (5, 0, 0) = (2, 0, 0).
        ref->Transform(&a, &delta, nullptr);
        ref->Transform(&b, &zero, nullptr);
        delta = a - b;
    }
    // Back to the start first: the offset covers the whole drag, and adding it to the present
    // position would count earlier steps again.
    point->SetPosition(&r.start, nullptr, 0);
    point->Translate(&delta, nullptr, 0);
    curve->Update();
    NotifyObject(UINotify::PlacementChanged, e, point);
    NotifyObject(UINotify::CurveChanged, e, curve);
    e->InvalidateLayoutViews();
}

}  // namespace

int EditPointsTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    PointRecord& r = PointState();
    switch (state) {
    case kEditStart: {
        QzCurve* curve = OpenPointTool(action, view, e, UINotify::EditPointsStarted);
        if (!curve) return kActionKeepRunning;
        // Keeps the curve from catching clicks meant for its points; the end state makes it
        // pickable again.
        curve->SetPickable(0);
        e->ShowAxisControls(view, 1);
        r.axisCamera = view->GetCameraId();
        view->m_invalidated = 1;
        e->ShowToolStatus(33);
        action->SetState(kEditReady);
        return kActionKeepRunning;
    }
    case kEditReady: {
        // The view may switch camera while the tool waits, and the axis controls are then shown
        // anew for the new one.
        if (view->GetCameraId() != r.axisCamera) {
            e->ShowAxisControls(view, 1);
            r.axisCamera = view->GetCameraId();
        }
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        QzCurve* curve = CurveOf(r.curve);
        QzCurvePoint* point = curve ? PickedPoint(e, curve) : nullptr;
        if (!point) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        NotifyObject(UINotify::CurvePointChanged, e, point);
        e->InvalidateLayoutViews();
        r.point = point->GetID();
        r.start = WorldPosition(point);
        QzCamera* camera = view->GetCurrentCamera();
        if (!camera) return kActionKeepRunning;
        r.camera = camera->GetID();
        // Must come before the hit is transformed and the plane is chosen, as both work in this
        // frame.
        r.referential = Referential(e, curve, camera);
        const WyVector local(e->m_pickResult.HitX, e->m_pickResult.HitY, e->m_pickResult.HitZ);
        point->Transform(&r.hit, &local, EntityOf(r.referential));
        ChooseDragPlane(e, camera);
        r.fov = camera->GetFov();
        QzRenderContext* rc = view->GetRenderContext();
        // Without a render context the width is 0, which makes MouseRay refuse, so the drag moves
        // nothing.
        r.width = rc ? static_cast<float>(rc->GetWidth()) : 0;
        r.height = rc ? static_cast<float>(rc->GetHeight()) : 0;
        r.zoom = camera->GetOrthographicZoom();
        r.front = camera->GetFrontPlane();
        r.projection = camera->GetProjectionType();
        e->ShowToolStatus(34);
        action->SetState(kEditDragging);
        return kActionKeepRunning;
    }
    case kEditDragging: {
        QzCurve* curve = CurveOf(r.curve);
        // Both buttons together cancel the drag: the point returns to its start, and the
        // composition isn't marked as modified.
        if (e->m_mouseButtons == 3) {
            if (Qz3dEntity* p = EntityOf(r.point)) p->SetPosition(&r.start, nullptr, 0);
            if (curve) curve->Update();
            e->InvalidateLayoutViews();
            e->ShowToolStatus(33);
            action->SetState(kEditReady);
            return kActionKeepRunning;
        }
        // Releasing the button completes the drag. Recentring waits until now because r.hit may be
        // held in the curve's own frame, which must not shift during the drag.
        if (e->m_mouseButtons == 0) {
            e->RecenterCurve(curve);
            NotifyObject(UINotify::PlacementChanged, e, curve);
            MarkCompositionModified();
            e->InvalidateLayoutViews();
            e->ShowToolStatus(33);
            action->SetState(kEditReady);
            return kActionKeepRunning;
        }
        if (e->m_mouseDeltaX != 0 || e->m_mouseDeltaY != 0) DragPoint(e);
        return kActionKeepRunning;
    }
    case kEditEnd:
        e->ShowAxisControls(view, 0);
        r.axisCamera = view->GetCameraId();
        EndPointTool(e, view, UINotify::EditPointsEnded);
        // Looked up again, since the curve may have gone while the tool ran.
        if (QzCurve* curve = CurveOf(r.curve)) curve->SetPickable(1);
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}

int DeletePointsTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    if (!e) return UIKResult::NothingDone;
    PointRecord& r = PointState();
    switch (state) {
    case kPointsStart: {
        QzCurve* curve = OpenPointTool(action, view, e, UINotify::DeletePointsStarted);
        if (!curve) return kActionKeepRunning;
        curve->SetPickable(0);
        view->m_invalidated = 1;
        e->ShowToolStatus(35);
        action->SetState(kPointsWorking);
        return kActionKeepRunning;
    }
    case kPointsWorking: {
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        QzCurve* curve = CurveOf(r.curve);
        QzCurvePoint* point = curve ? PickedPoint(e, curve) : nullptr;
        if (!point) {
            e->m_mouseButtons = 0;
            return kActionKeepRunning;
        }
        // The id leaves the list of current points before the object is deleted, while the point
        // can still be asked for it.
        e->m_currentCurvePoints->Remove(point->GetID());
        DeleteEngineObjectByID(point->GetID(), e, 1, 1);
        // The picked id names the deleted point, so it is cleared before anything looks it up.
        e->m_picked3dEntityId = 0;
        e->RecenterCurve(curve);
        NotifyObject(UINotify::PlacementChanged, e, curve);
        NotifyObject(UINotify::CurvePointChanged, e, curve);
        MarkCompositionModified();
        e->InvalidateLayoutViews();
        e->m_mouseButtons = 0;
        // The count is read after the deletion. Once the last point is gone there is nothing left
        // to delete, so the tool ends itself and asks to be called again at once for its end
        // state.
        if (curve->GetControlPointCount() > 0) return kActionKeepRunning;
        action->GoToLastState();
        return kActionCallAgain;
    }
    case kPointsEnd:
        EndPointTool(e, view, UINotify::DeletePointsEnded);
        if (QzCurve* curve = CurveOf(r.curve)) curve->SetPickable(1);
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}
