// The Move tool: drags the selected 3D entities with the left button along
// the constrained axes of a reference frame, by cutting the mouse ray with a
// plane through the grabbed point; a right press cancels the drag. Also the
// axis controls of a view, which the tools with axis options share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "UIK3DToolCommon.h"
#include "UIK3DTransformTool.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winuser.h"

using namespace layout3d;

namespace {

// One move for the whole application. Objects are kept by id from one pass
// to the next, so that an object deleted during a drag is skipped.
struct MoveRecord {
    // Parallel arrays: index i means the same object in all four. TakeOnPivot appends the id,
    // parent and child flag, and RecordStarts then appends the world positions in the same order,
    // so an entry must never be removed from just one of them.
    std::vector<QZ_ID> objects;
    std::vector<QZ_ID> parents;
    std::vector<int> keepChildren;
    std::vector<WyVector> starts;
    // True from a press until FreeMoveArrays; Release and CancelMove put objects back under their
    // parents only while it is set.
    bool arrays = false;
    // Borrowed: this is the editor's temporary object, which the tool neither creates nor deletes.
    QZ_ID pivot = 0;
    WyVector pivotStart{0, 0, 0};
    // Owned by the tool: created in Start, deleted in Close, and 0 if the creation failed. It
    // stays where the press put it while the pivot travels.
    QZ_ID moveFrame = 0;
    // Nonzero moves every object by itself instead of through the pivot. Shift at the press sets
    // it, and so does a single curve point.
    int perObject = 0;
    // 0 stands for the world axes, since the entity looked up from it is then null.
    QZ_ID reference = 0;
    // Two axes spanning the cut plane and their cross product, all in the coordinates of the
    // reference frame, as is the grabbed point below.
    WyVector A{0, 0, 0}, B{0, 0, 0}, N{0, 0, 0};
    WyVector grab{0, 0, 0};
    // Pixels added to the mouse position before the ray is built; zero when an entity was grabbed
    // directly.
    float offsetX = 0, offsetY = 0;
    float cosHalf = 1, sinHalf = 0, width = 1, height = 1, zoom = 1, front = 1;
    // The camera for which the axis controls were last shown; CameraCheck compares against it.
    QZ_ID axisCamera = 0;
};

MoveRecord& MoveState() {
    static MoveRecord r;
    return r;
}

// Every recorded object back under its former parent, world placement kept;
// `notify` sends 16 for each.
void ReattachMoved(CUIK3DEditor* editor, bool notify) {
    // A recorded parent of 0 puts the object back at the top level. The arrays are left filled,
    // because CancelMove still needs them afterwards; the caller clears them.
    MoveRecord& r = MoveState();
    for (size_t i = 0; i < r.objects.size(); ++i) {
        Qz3dEntity* o = EntityOf(r.objects[i]);
        if (!o) continue;
        o->SetParent(EntityOf(r.parents[i]), 1);
        if (notify) SendUINotification(UINotify::PlacementChanged, editor, o);
    }
}

// Forgets the group without touching the scene, so objects still hanging from the pivot must be
// reattached first. The pivot, move frame and axis camera are kept for the next drag.
void FreeMoveArrays() {
    MoveRecord& r = MoveState();
    r.objects.clear();
    r.parents.clear();
    r.keepChildren.clear();
    r.starts.clear();
    r.arrays = false;
}

bool TakenByMove(QzObject* o) { return o && QzIsChildClassOf(o, QZCID_3DENTITY); }

// The result is passed as the keep-children argument when objects move one by one. With 0 the
// children travel along, as for curves, characters and a curve point moved alone; a curve point in
// a group gets 1.
int KeepMovedChildren(QzObject* o, bool single) {
    if (QzIsChildClassOf(o, QZCID_CURVE) || QzIsChildClassOf(o, QZCID_CHARACTER)) return 0;
    if (single && QzIsChildClassOf(o, QZCID_CURVEPOINT)) return 0;
    return 1;
}

void CameraCheck(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    if (view->GetCameraId() != MoveState().axisCamera) {
        e->ShowAxisControls(view, 1);
        MoveState().axisCamera = view->GetCameraId();
    }
}

void ShowReadyStatus(CUIK3DEditor* e) { e->ShowToolStatus(e->m_selectionLocked ? 3 : 2); }

// Records a selected object and puts it under the pivot.
void TakeOnPivot(QzObject* o, Qz3dEntity* pivot, bool single) {
    // The parent has to be read before SetParent replaces it, or the object could not be returned
    // to its place in the hierarchy.
    MoveRecord& r = MoveState();
    auto* ent = static_cast<Qz3dEntity*>(o);
    Qz3dEntity* parent = ent->GetParent();
    r.objects.push_back(ent->GetID());
    r.parents.push_back(parent ? parent->GetID() : 0);
    r.keepChildren.push_back(KeepMovedChildren(o, single));
    ent->SetParent(pivot, 1);
}

// The selection grouped on the pivot: several objects on a world-aligned
// pivot at their centre, one object on a pivot placed and turned as it is
// (the frame's axes come back in dir, up and right).
void GroupOnPivot(QzObjectArray* sel, Qz3dEntity* pivot, WyVector& dir, WyVector& up, WyVector& right) {
    // Objects that are not 3D entities are passed over, so the record may stay empty; PressMove
    // checks for that afterwards.
    MoveRecord& r = MoveState();
    if (sel->GetCount() >= 2) {
        for (sel->Reset(); !sel->EndOfList(); sel->Next())
            if (QzObject* o = sel->GetData(); TakenByMove(o)) TakeOnPivot(o, pivot, false);
        // The objects already hang from the pivot here, so the final 1 in both calls matters: it
        // moves and turns the pivot without dragging them along. If no bounds can be found, the
        // pivot stays where it was.
        WyVector centre;
        if (SelectionBounds(sel, &centre, nullptr)) pivot->SetPosition(&centre, nullptr, 1);
        pivot->SetOrientation(&dir, &up, &right, nullptr, 1);
        WyVector c = WorldPosition(pivot);
        PanesVector(c);
        return;
    }
    QzObject* o = sel->Seek(0);
    if (!TakenByMove(o)) return;
    auto* ent = static_cast<Qz3dEntity*>(o);
    // Here the pivot is placed before the object is attached to it, so the object's position and
    // axes are read while it is still under its own parent.
    WyVector p = WorldPosition(ent);
    pivot->SetPosition(&p, nullptr, 1);
    ent->GetOrientation(&dir, &up, &right, nullptr);
    pivot->SetOrientation(&dir, &up, &right, nullptr, 1);
    TakeOnPivot(o, pivot, true);
    // Overrides the Shift state, so a lone curve point is moved directly even without Shift.
    if (QzIsChildClassOf(o, QZCID_CURVEPOINT)) r.perObject = 1;
    PanesVector(p);
}

// Where each object and the pivot start; the move frame shows the pivot.
void RecordStarts(Qz3dEntity* pivot, WyVector dir, WyVector up, WyVector right) {
    // Runs after the grouping. Reparenting kept the world placements, so the positions read here
    // are still those from before the press, and both StepMove and CancelMove count from them.
    MoveRecord& r = MoveState();
    for (QZ_ID id : r.objects) {
        WyVector p = WorldPosition(EntityOf(id));
        r.starts.push_back(p);
    }
    r.pivotStart = WorldPosition(pivot);
    if (Qz3dEntity* frame = EntityOf(r.moveFrame)) {
        frame->SetPosition(&r.pivotStart, nullptr, 0);
        frame->SetOrientation(&dir, &up, &right, nullptr, 0);
    }
    PanesVector(r.pivotStart);
}

// The reference frame of the drag, as the tool's reference box chose it.
QZ_ID ReferenceOfDrag(CUIK3DEditor* e, QzCamera* camera, int count) {
    const MoveRecord& r = MoveState();
    // Called once the group is recorded, since case 3 reads the first parent.
    switch (e->m_toolReference[kToolMove]) {
    case 0:
        // The move frame and not the pivot, although they coincide at the press: the pivot moves
        // with the drag, and a reference that moved too would shift the grabbed point under the
        // ray.
        return r.moveFrame;
    case 2:
        return camera->GetID();
    case 3:
        // A single object without a parent yields 0, and so the world axes. Several objects may
        // have different parents, so they use the move frame.
        return count == 1 && !e->m_selectionLocked ? r.parents[0] : r.moveFrame;
    case 4:
        // When the grid itself is under the mouse, it would be moving during the drag and cannot
        // serve as its own reference.
        return e->m_picked3dEntityId == e->m_gridEntityId ? r.moveFrame : e->m_gridEntityId;
    default:
        return 0;
    }
}

// The plane of the cut: the constrained axes, or for one axis that axis and
// the one the camera sees widest; a plane the camera looks along gives way
// to one it sees.
void ChooseCutPlane(CUIK3DEditor* e, QzCamera* camera, Qz3dEntity* ref) {
    MoveRecord& r = MoveState();
    WyVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    auto ext = [&](const WyVector& axis) {
        WyVector world = axis, c;
        if (ref) ref->Transform(&world, &axis, nullptr);
        camera->InverseTransform(&c, &world, nullptr);
        return std::fabs(c.x) + std::fabs(c.y);
    };
    WyVector cdir, cup;
    camera->GetOrientation(&cdir, &cup, nullptr, nullptr);
    const bool alongY = cdir.x == 0 && cdir.z == 0 && (cdir.y == 1 || cdir.y == -1);
    const bool alongX = cdir.y == 0 && cdir.z == 0 && (cdir.x == 1 || cdir.x == -1);
    const bool alongZ = cdir.x == 0 && cdir.y == 0 && (cdir.z == 1 || cdir.z == -1);
    const float eX = ext(X), eY = ext(Y), eZ = ext(Z);
    // The mask has bit 1 for X, 2 for Y and 4 for Z, so 3 is X and Y, 5 is X and Z, and 6 is Y and
    // Z.
    switch (e->m_toolAxisMask[kToolMove]) {
    // With one axis, B merely completes the plane. Movement along it is thrown away in StepMove,
    // which zeroes the components not in the mask.
    case 1:
        r.A = X, r.B = eZ > eY ? Z : Y;
        break;
    case 2:
        r.A = Y, r.B = eZ > eX ? Z : X;
        break;
    case 4:
        r.A = Z, r.B = eY > eX ? Y : X;
        break;
    // X and Y give the normal (0, 0, 1). For a camera looking along (0, -1, 0) that plane is
    // edge-on and the central ray runs parallel to it, so X is paired by the extents instead.
    case 3:
        if (alongY)
            r.A = X, r.B = eZ > eY ? Z : Y;
        else if (alongX)
            r.A = Y, r.B = eZ > eX ? Z : X;
        else
            r.A = X, r.B = Y;
        break;
    case 5:
        if (alongZ)
            r.A = X, r.B = eZ > eY ? Z : Y;
        else if (alongX)
            r.A = Z, r.B = eY > eX ? Y : X;
        else
            r.A = X, r.B = Z;
        break;
    case 6:
        if (alongY)
            r.A = Z, r.B = eY > eX ? Y : X;
        else if (alongZ)
            r.A = Y, r.B = eZ > eX ? Z : X;
        else
            r.A = Y, r.B = Z;
        break;
    default:
        break;
    }
    // The sign and length of N do not matter: it appears in both the numerator and the denominator
    // of the ray distance, where they cancel.
    r.N = CrossProduct(r.A, r.B);
}

// What the mouse ray needs of the camera and the view.
void TakeScreenGeometry(QzCamera* camera, QzRenderContext* rc) {
    // Taken once per press, so every step of a drag uses the same view size, field of view and
    // zoom.
    MoveRecord& r = MoveState();
    r.cosHalf = std::cos(0.5f * camera->GetFov());
    r.sinHalf = std::sin(0.5f * camera->GetFov());
    r.width = static_cast<float>(rc->GetWidth());
    r.height = static_cast<float>(rc->GetHeight());
    r.zoom = camera->GetOrthographicZoom();
    r.front = camera->GetFrontPlane();
}

// The grabbed point in the reference frame: the pivot when a locked
// selection is dragged from empty space (the mouse's offset from it kept),
// else the point hit on the entity under the mouse, taken where the view
// last drew it.
void TakeGrab(CUIK3DEditor* e, CUIK3DLayoutView* view, QzCamera* camera, QzRenderContext* rc, Qz3dEntity* pivot,
              Qz3dEntity* ref) {
    MoveRecord& r = MoveState();
    Qz3dEntity* hovered = EntityOf(e->m_picked3dEntityId);
    if (e->m_selectionLocked && !hovered) {
        // The pivot is projected to the screen to find how far the mouse is from it. With the
        // pivot drawn at (400, 300) and the mouse at (380, 310), the offsets are 20 and -10, and
        // the first ray passes through the pivot, so the group does not jump.
        WyVector world = WorldPosition(pivot), inCamera, screen;
        camera->InverseTransform(&inCamera, &world, nullptr);
        rc->Transform(&screen, &inCamera, camera);
        r.offsetX = screen.x - static_cast<float>(e->m_mouseX);
        r.offsetY = screen.y - static_cast<float>(e->m_mouseY);
        pivot->GetPosition(&r.grab, ref);
        return;
    }
    r.offsetX = r.offsetY = 0;
    if (!hovered) return;
    // The hit is in the entity's own coordinates, and so needs the entity's matrix to reach the
    // reference frame.
    WyVector hit(e->m_pickResult.HitX, e->m_pickResult.HitY, e->m_pickResult.HitZ);
    const HelperRecord* record = nullptr;
    if (static_cast<QzBeObject*>(hovered)->GetBeObjectFlags() & kLayoutKnownFlag)
        for (int i = 0; i < view->m_helpers.count && !record; ++i)
            if (view->m_helpers.records[i].entity == hovered->GetID()) record = &view->m_helpers.records[i];
    if (record) {
        // The drawn matrix is borrowed for this one conversion and then put back. Both calls pass
        // 1, so the entity's children are not disturbed.
        WyMatrix saved;
        hovered->GetWorldMatrix(saved);
        hovered->SetWorldMatrix(record->world, 1);
        hovered->Transform(&r.grab, &hit, ref);
        hovered->SetWorldMatrix(saved, 1);
    } else {
        hovered->Transform(&r.grab, &hit, ref);
    }
}

// The press: builds the group on the pivot and the geometry of the drag.
// 0: stays ready; 1: dragging; 2: back to the selection check.
int PressMove(CUIK3DEditor* e, CUIK3DLayoutView* view, QzCamera* camera) {
    MoveRecord& r = MoveState();
    QzObjectArray* sel = e->m_selection;
    // An unlocked selection can be dragged only by one of its members, or through a picked
    // character that is selected; otherwise the click goes back to selecting. A locked one skips
    // this and can be dragged from empty space.
    if (!e->m_selectionLocked) {
        if (!e->m_picked3dEntityId) return 2;
        if (!e->m_picked3dEntitySelected && !(e->m_pickedCharacterId && e->m_pickedCharacterSelected)) return 2;
    }
    if (sel->GetCount() == 0) return 0;
    Qz3dEntity* pivot = EntityOf(r.pivot);
    if (!pivot) return 0;
    // Set before the grouping, which may still raise it to 1.
    r.perObject = e->m_shiftDown;
    FreeMoveArrays();
    r.arrays = true;
    // World axes, which stay in force for a group; for a single object GroupOnPivot overwrites
    // them with its own.
    WyVector dir(0, 0, 1), up(0, 1, 0), right(1, 0, 0);
    const int count = sel->GetCount();
    GroupOnPivot(sel, pivot, dir, up, right);
    // Nothing in the selection was a 3D entity, so there is nothing to drag and the press is
    // dropped.
    if (r.objects.empty()) {
        FreeMoveArrays();
        e->m_mouseButtons = 0;
        return 0;
    }
    // The order counts from here on: this places the move frame, which may then be chosen as the
    // reference, and the cut plane and the grabbed point are both computed in that reference.
    RecordStarts(pivot, dir, up, right);
    r.reference = ReferenceOfDrag(e, camera, count);
    Qz3dEntity* ref = EntityOf(r.reference);
    ChooseCutPlane(e, camera, ref);
    QzRenderContext* rc = view->GetRenderContext();
    TakeScreenGeometry(camera, rc);
    TakeGrab(e, view, camera, rc, pivot, ref);
    return 1;
}

void CancelMove(CUIK3DEditor* e) {
    MoveRecord& r = MoveState();
    const bool notify = e->m_settings.authorRealTimeNotifications != 0;
    // The objects are still under the pivot at this point, but it did not move in this mode, so
    // they are set back one by one.
    if (r.perObject) {
        for (size_t i = 0; i < r.objects.size(); ++i) {
            Qz3dEntity* o = EntityOf(r.objects[i]);
            if (!o) continue;
            o->SetPosition(&r.starts[i], nullptr, r.keepChildren[i]);
            if (notify) SendUINotification(UINotify::PlacementChanged, e, o);
        }
        if (r.objects.size() == 1) {
            WyVector p = WorldPosition(EntityOf(r.objects[0]));
            PanesVector(p);
        } else {
            PanesText("N/A", "N/A", "N/A");
        }
    } else {
        // The final 0 lets the pivot carry the whole group back with it.
        if (Qz3dEntity* pivot = EntityOf(r.pivot)) pivot->SetPosition(&r.pivotStart, nullptr, 0);
        if (notify)
            for (QZ_ID id : r.objects)
                if (Qz3dEntity* o = EntityOf(id)) SendUINotification(UINotify::PlacementChanged, e, o);
        PanesVector(r.pivotStart);
    }
    // Must come before the exact positions are set below, so that those are the last change made
    // to the objects. The notifications have already gone out above.
    if (r.arrays && !r.objects.empty()) ReattachMoved(e, false);
    // The group came back through the pivot's matrix: each object is put
    // on its press position itself, so that nothing drifts by a rounding.
    if (!r.perObject)
        for (size_t i = 0; i < r.objects.size(); ++i)
            if (Qz3dEntity* o = EntityOf(r.objects[i])) o->SetPosition(&r.starts[i], nullptr, 0);
    FreeMoveArrays();
    e->InvalidateLayoutViews();
    e->m_mouseButtons = 0;
    ShowReadyStatus(e);
}

void StepMove(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    MoveRecord& r = MoveState();
    QzCamera* camera = view->GetCamera();
    if (!camera) return;
    const float px = static_cast<float>(e->m_mouseX) + r.offsetX;
    const float py = static_cast<float>(e->m_mouseY) + r.offsetY;
    const float w = r.width, h = r.height;
    // Both are divided by the width, so a pixel counts the same in x and y, and y is flipped
    // because screen y grows downwards. In an 800 by 600 view, the mouse at (600, 150) gives nx =
    // 0.5 and ny = 0.375.
    float nx = 2 * (px - w / 2) / w, ny = 2 * (h / 2 - py) / w;
    WyVector O(0, 0, 0);
    // Perspective: the ray starts at the camera and goes through a point on the front plane,
    // scaled by the tangent of half the field of view. With a half angle of 45 degrees and a front
    // plane at 1, the example above gives (0.5, 0.375, 1).
    if (camera->GetProjectionType() == 1) {
        nx *= r.front * r.sinHalf / r.cosHalf;
        ny *= r.front * r.sinHalf / r.cosHalf;
    } else {
        // Orthographic: the start of the ray is shifted to the same x and y as its end, so all
        // rays run parallel to the view direction.
        nx /= r.zoom;
        ny /= r.zoom;
        O = WyVector(nx, ny, 0);
    }
    WyVector P(nx, ny, r.front);
    Qz3dEntity* ref = EntityOf(r.reference);
    WyVector Or, Pr;
    // Both ends go into the reference frame, because the grabbed point and the plane normal are
    // stored there.
    camera->Transform(&Or, &O, ref);
    camera->Transform(&Pr, &P, ref);
    const WyVector D = Pr - Or;
    const WyVector W = Or - r.grab;
    // Solves N . (Or + t * D - grab) = 0 for t. With N = (0, 0, 1), Or = (0, 0, -10), D = (0.5,
    // 0.375, 1) and the grabbed point at the origin, den is 1 and t is 10, so the ray meets the
    // plane at (5, 3.75, 0).
    const float den = DotProduct(D, r.N);
    // A ray parallel to the plane never meets it: out of range, as behind.
    const float t = den != 0 ? -DotProduct(r.N, W) / den : 0;
    // The objects stay where the last valid step left them.
    if (t <= 0) {
        PanesText("   Out", "      of", "  range");
        return;
    }
    const WyVector H = Or + D * t;
    // Measured from the grabbed point and not from the previous step, so it is the whole movement
    // since the press.
    WyVector delta = H - r.grab;
    const int mask = e->m_toolAxisMask[kToolMove];
    if (!(mask & 1)) delta.x = 0;
    if (!(mask & 2)) delta.y = 0;
    if (!(mask & 4)) delta.z = 0;
    // The masked movement is a direction, but Transform also adds the frame's position.
    // Subtracting the transformed origin removes that and leaves the movement in world axes.
    if (ref) {
        WyVector a, b, zero(0, 0, 0);
        ref->Transform(&a, &delta, nullptr);
        ref->Transform(&b, &zero, nullptr);
        delta = a - b;
    }
    if (r.perObject) {
        for (size_t i = 0; i < r.objects.size(); ++i) {
            Qz3dEntity* o = EntityOf(r.objects[i]);
            if (!o) continue;
            // Back to the start before applying the full movement; without this, each step would
            // add the whole distance again.
            o->SetPosition(&r.starts[i], nullptr, r.keepChildren[i]);
            o->Translate(&delta, nullptr, r.keepChildren[i]);
        }
        if (r.objects.size() == 1) {
            WyVector p = WorldPosition(EntityOf(r.objects[0]));
            PanesVector(p);
        } else {
            // Several objects moved separately have no single position to show.
            PanesText("N/A", "N/A", "N/A");
        }
    } else if (Qz3dEntity* pivot = EntityOf(r.pivot)) {
        // As above, the pivot restarts from its press position, and the 0 arguments make the group
        // follow it.
        pivot->SetPosition(&r.pivotStart, nullptr, 0);
        pivot->Translate(&delta, nullptr, 0);
        PanesVector(r.pivotStart + delta);
    }
    if (e->m_settings.authorRealTimeNotifications)
        for (QZ_ID id : r.objects)
            if (Qz3dEntity* o = EntityOf(id)) SendUINotification(UINotify::PlacementChanged, e, o);
    e->InvalidateLayoutViews();
}

}  // namespace

namespace {

// The world box of an entity shown only through a helper mesh: the mesh's
// local box placed as the helper was drawn last (or at scale 1), all eight
// corners taken to world space.
WyBbox HelperBox(CUIK3DEditor* ed, Qz3dEntity* e, QzMesh* const* helpers) {
    // The entity's matrix or scale is changed for the measurement, so it is saved here and must be
    // restored before returning.
    WyMatrix saved;
    e->GetWorldMatrix(saved);
    WyVector savedScale;
    const HelperRecord* drawn = nullptr;
    for (int i = 0; ed->m_helperRecords && i < ed->m_helperRecordCount && !drawn; ++i)
        if (ed->m_helperRecords[i].entity == e->GetID()) drawn = &ed->m_helperRecords[i];
    if (drawn) {
        // The 1 keeps the children in place while the entity briefly takes the drawn matrix.
        e->SetWorldMatrix(drawn->world, 1);
    } else {
        e->GetScale(&savedScale);
        WyVector ones(1, 1, 1);
        e->SetScale(&ones, 0);
    }
    // helpers: frame, camera target, light target, point, spot,
    // directional, parallel, camera, curve point.
    QzMesh* mesh = nullptr;
    // Later tests override earlier ones: a light, camera or curve point gets the mesh of its class
    // even if a flag has already picked one.
    const std::uint32_t flags = e->GetFlags();
    if (flags & kFrameEntityFlag)
        mesh = helpers[0];
    else if (flags & 0x200)
        mesh = helpers[1];
    else if (flags & 0x100)
        mesh = helpers[2];
    if (QzIsChildClassOf(e, QZCID_LIGHT)) {
        const int type = static_cast<int>(static_cast<QzLight*>(static_cast<QzObject*>(e))->GetType());
        // Types 1 to 4 map to entries 3 to 6, so type 1 takes the point mesh and type 4 the
        // parallel one. Other types keep what the flags chose.
        if (type >= 1 && type <= 4) mesh = helpers[2 + type];
    }
    if (QzIsChildClassOf(e, QZCID_CAMERA)) mesh = helpers[7];
    if (QzIsChildClassOf(e, QZCID_CURVEPOINT)) mesh = helpers[8];
    WyBbox local;
    local.Reset();
    if (mesh) mesh->GetLocalBox(&local);
    WyBbox b;
    b.Reset();
    // Without a mesh the local box stays invalid and the result is returned as Reset left it.
    // Otherwise each bit of c picks Max or Min on one axis: c = 5 takes Max.x, Min.y and Max.z.
    // All eight are needed because a rotated box can have its extremes at different corners.
    if (local.IsValid())
        for (int c = 0; c < 8; ++c) {
            const WyVector corner((c & 1) ? local.Max.x : local.Min.x, (c & 2) ? local.Max.y : local.Min.y,
                                  (c & 4) ? local.Max.z : local.Min.z);
            WyVector w;
            e->Transform(&w, &corner, nullptr);
            b.Merge(w);
        }
    if (drawn)
        e->SetWorldMatrix(saved, 1);
    else
        e->SetScale(&savedScale, 0);
    return b;
}

}  // namespace

// Returns 1 with the results filled in, or 0 with both outputs untouched. Either pointer may be
// null. It walks the selection with the array's own cursor, so it must not be called inside
// another loop over the same array.
int SelectionBounds(QzObjectArray* selection, WyVector* centre, WyBbox* box) {
    if (!selection || selection->GetCount() == 0) return 0;
    CUIK3DEditor* ed = Get3DEditor();
    if (!ed) return 0;
    QzMesh* helpers[9];
    // The order is the one HelperBox indexes by, so the two must change together. All nine have to
    // exist as meshes, even if the selection needs none of them.
    const QZ_ID ids[9] = {ed->m_tplFrame,    ed->m_tplCameraTarget, ed->m_tplLightTarget,
                          ed->m_tplPoint,    ed->m_tplSpot,         ed->m_tplDirectional,
                          ed->m_tplParallel, ed->m_tplCamera,       ed->m_tplCurvePoint};
    for (int i = 0; i < 9; ++i) {
        QzObject* o = ids[i] ? QzGetObject(ids[i]) : nullptr;
        if (!o || !QzIsChildClassOf(o, QZCID_MESH)) return 0;
        helpers[i] = static_cast<QzMesh*>(o);
    }
    WyBbox all;
    all.Reset();
    int n = 0;
    for (selection->Reset(); !selection->EndOfList(); selection->Next()) {
        QzObject* o = selection->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
        auto* e = static_cast<Qz3dEntity*>(o);
        WyBbox b;
        b.Reset();
        // Entities outside the layout's own kind, or with a mesh, have a box of their own; a
        // character's includes its hierarchy. The rest are measured through their helper.
        if (!(e->GetBeObjectFlags() & kLayoutKnownFlag) || e->GetCurrentMesh()) {
            if (e->GetClassID() == QZCID_CHARACTER)
                e->GetHierarchicalBox(&b, 0);
            else
                e->GetBoundingBox(&b, 0);
        } else {
            b = HelperBox(ed, e, helpers);
        }
        all.Merge(b);
        ++n;
    }
    if (n == 0) return 0;
    // The box is cut to the world size before the centre is taken. If a selection reaches from 900
    // to 1500 in x and the world ends at 1000, the centre is at 950.
    const WyBbox& world = ed->m_settings.worldSize;
    all.Min =
        WyVector(std::max(all.Min.x, world.Min.x), std::max(all.Min.y, world.Min.y), std::max(all.Min.z, world.Min.z));
    all.Max =
        WyVector(std::min(all.Max.x, world.Max.x), std::min(all.Max.y, world.Max.y), std::min(all.Max.z, world.Max.z));
    if (box) *box = all;
    if (centre)
        *centre = WyVector((all.Max.x + all.Min.x) / 2, (all.Max.y + all.Min.y) / 2, (all.Max.z + all.Min.z) / 2);
    return 1;
}

namespace {

// Holds no data itself: the steps share the single MoveRecord, and Run of the base class is the
// entry to them.
class MoveToolSteps final : public TransformTool {
    bool Start(CUIK3DEditor* e, CUIK3DLayoutView* view) override {
        MoveRecord& r = MoveState();
        FreeMoveArrays();
        r.moveFrame = 0;
        if (!view->GetRenderContextId() || !GetHost()->GetNotificationCenter() || !view->GetRenderContext() ||
            !GetHost()->GetActionManager())
            return false;
        // The pivot is required, so the tool does not start without the editor's temporary object.
        r.pivot = EntityOf(e->m_temporaryObjectId) ? e->m_temporaryObjectId : 0;
        if (!r.pivot) return false;
        r.perObject = 0;
        // The tool still starts if this fails; drags that would use the move frame then fall back
        // to world axes. The frame is marked as an interface object and made unpickable so that
        // the mouse cannot grab it.
        if (Qz3dEntity* frame = CreateQz3dEntity("ZELK_MoveAction_Temporary_Object")) {
            frame->SetBeObjectFlags(frame->GetBeObjectFlags() | kInterfaceObjectFlag);
            frame->SetPickable(0);
            r.moveFrame = frame->GetID();
        }
        e->ShowAxisControls(view, 1);
        r.axisCamera = view->GetCameraId();
        return true;
    }
    void Check(CUIK3DEditor* e, CUIK3DLayoutView* view) override { CameraCheck(e, view); }
    void ShowReady(CUIK3DEditor* e) override { ShowReadyStatus(e); }
    TransformPress Press(CUIK3DEditor* e, CUIK3DLayoutView* view, QzCamera* camera) override {
        const int pressed = PressMove(e, view, camera);
        if (pressed == 2) return TransformPress::Reselect;
        if (pressed == 0) return TransformPress::Nothing;
        e->ShowToolStatus(4);
        return TransformPress::Dragging;
    }
    void Cancel(CUIK3DEditor* e) override { CancelMove(e); }
    void Release(CUIK3DEditor* e) override {
        MoveRecord& r = MoveState();
        // Notifies here only if the real-time setting is off; otherwise StepMove has already sent
        // the changes during the drag.
        if (r.arrays && !r.objects.empty()) ReattachMoved(e, e->m_settings.authorRealTimeNotifications == 0);
        FreeMoveArrays();
        ShowReadyStatus(e);
    }
    void Drag(CUIK3DEditor* e, CUIK3DLayoutView* view) override { StepMove(e, view); }
    int Close(CUIK3DEditor* e, CUIK3DLayoutView* view) override {
        MoveRecord& r = MoveState();
        // Covers closing in the middle of a drag, which would otherwise leave the objects under
        // the editor's shared pivot. They keep the positions they were dragged to.
        if (!r.objects.empty()) ReattachMoved(e, false);
        FreeMoveArrays();
        // Looked up by id again, since the frame may have been deleted in the meantime. The notice
        // goes out while the object still exists.
        if (QzObject* frame = r.moveFrame ? QzGetObject(r.moveFrame) : nullptr) {
            QzNotifyDelete(frame);
            QzDeleteObject(frame);
        }
        r.moveFrame = 0;
        if (CUIKButton* b = view->GetButton(kLayoutMoveButton)) b->SetCheck(0);
        e->ShowAxisControls(view, 0);
        return CloseViewTool(view);
    }
};

}  // namespace

int MoveTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    // The cast yields null for a view without an editor or with one of another type, and nothing
    // is done then.
    auto* e = view ? dynamic_cast<CUIK3DEditor*>(view->GetEditor()) : nullptr;
    if (!e) return UIKResult::NothingDone;
    // Static, so the same tool object serves every call as the action goes through its states.
    static MoveToolSteps tool;
    return tool.Run(action, state, e, view);
}
