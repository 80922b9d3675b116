// Picking in a layout view: the engine's own pick and the helpers the
// layout drew over the scene, whichever is nearer; what lies under the
// cursor spread over the editor's picked-object members; rectangle picks.
#include <cmath>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "UIK3DToolCommon.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"

namespace {

// The pick ray through a client point, in the camera's own space.
void PickRay(QzRenderContext* rc, QzCamera* camera, int x, int y, WyVector* origin, WyVector* end) {
    // Both coordinates are divided by the width, so a pixel counts the same across and down, and y
    // is turned to point upwards. In a clip of 800 by 600 at the origin, the point (600, 150)
    // gives px = 200 * 2 / 800 = 0.5 and py = 150 * 2 / 800 = 0.375.
    QZRECT clip{};
    rc->GetClipRect(&clip);
    const float w = static_cast<float>(clip.right - clip.left);
    const float h = static_cast<float>(clip.bottom - clip.top);
    float px = w != 0 ? ((static_cast<float>(x - clip.left)) - w / 2) * 2 / w : 0;
    float py = w != 0 ? ((h / 2 + static_cast<float>(clip.top)) - static_cast<float>(y)) * 2 / w : 0;
    const float f = camera->GetFrontPlane();
    if (camera->GetProjectionType() == 1) {
        // The field of view spans the width: px = 1 at the right edge lands at f * tan(fov / 2) on
        // the front plane. The ray starts at the eye.
        const float t = f * std::tan(camera->GetFov() / 2);
        px *= t;
        py *= t;
        *origin = WyVector(0, 0, 0);
    } else {
        // Orthographic rays run parallel to the z axis, so the origin moves with the point as
        // well. A zoom of 2 turns 0.5 into 0.25; a zoom of 0 is left out of the division.
        const float zoom = camera->GetOrthographicZoom();
        if (zoom != 0) {
            px /= zoom;
            py /= zoom;
        }
        *origin = WyVector(px, py, 0);
    }
    *end = WyVector(px, py, f);
}

}  // namespace

// Measures the distance to the engine's hit and to each helper's hit in camera space and returns
// the nearest object, or null. With onlyHelper given, the engine's pick is skipped and that helper
// alone is tested, which is how RectPick uses it.
QzObject* CUIK3DEditor::PickAtPoint(CUIK3DLayoutView* view, int x, int y, QzPICKRESULT* result,
                                    Qz3dEntity* onlyHelper) {
    QzRenderContext* rc = view ? view->GetRenderContext() : nullptr;
    QzCamera* camera = view ? view->GetCamera() : nullptr;
    if (!rc || !camera) return nullptr;
    QzPICKRESULT engine{};
    Qz3dEntity* engineObject = onlyHelper ? nullptr : rc->Pick(x, y, &engine);
    WyVector origin, end;
    PickRay(rc, camera, x, y, &origin, &end);
    float best = 1.0e30f;
    QzObject* answer = nullptr;
    const HelperRecordArray& records = view->m_helpers;
    for (int i = 0; i < records.count; ++i) {
        const HelperRecord& r = records.records[i];
        if (onlyHelper && r.entity != onlyHelper->GetID()) continue;
        Qz3dEntity* helper = layout3d::EntityOf(r.entity);
        QzObject* mesh = r.mesh ? QzGetObject(r.mesh) : nullptr;
        // The drawn extents serve as a cheap test before the ray is intersected; their edges count
        // as inside.
        const bool inside = x >= r.extents.left && x <= r.extents.right && y >= r.extents.top && y <= r.extents.bottom;
        // A helper with a mesh of its own is left to the engine's pick. The others borrow the mesh
        // and matrix they were drawn with for the length of the test.
        if (helper && helper->IsPickable() && mesh && mesh->GetClassID() == QZCID_MESH && inside &&
            !helper->GetCurrentMesh()) {
            WyMatrix saved;
            helper->GetWorldMatrix(saved);
            helper->SetCurrentMesh(static_cast<QzMesh*>(mesh), 0);
            helper->SetWorldMatrix(r.world, 1);
            WyIntersectionDesc hit{};
            if (helper->RayIntersection(&origin, &end, &hit, camera)) {
                WyVector p;
                // The hit is in the helper's own space and has to be converted while the borrowed
                // matrix is still in place.
                helper->Transform(&p, &hit.Point, camera);
                const float d = Magnitude(p - origin);
                if (d < best) {
                    best = d;
                    answer = helper;
                    if (result) {
                        result->HitX = hit.Point.x;
                        result->HitY = hit.Point.y;
                        result->HitZ = hit.Point.z;
                        result->NormalX = hit.Normal.x;
                        result->NormalY = hit.Normal.y;
                        result->NormalZ = hit.Normal.z;
                        result->U = hit.U;
                        result->V = hit.V;
                        result->Distance = hit.Distance;
                        result->FaceIndex = hit.Face;
                    }
                }
            }
            // Runs after a miss too. Clearing the mesh is the right way back because only helpers
            // without one get here.
            helper->SetWorldMatrix(saved, 1);
            helper->SetCurrentMesh(nullptr, 0);
        }
        // With an only-helper object, its first record alone is tried.
        if (onlyHelper) break;
    }
    if (engineObject) {
        WyVector hit(engine.HitX, engine.HitY, engine.HitZ), p;
        engineObject->Transform(&p, &hit, camera);
        // A helper at the same distance wins: the engine must be nearer.
        if (Magnitude(p - origin) < best) {
            answer = engineObject;
            if (result) *result = engine;
        }
    }
    // The sprite is reported even when a helper wins or nothing is hit, because ClassifyPick
    // weighs it against the object itself.
    if (result) result->Sprite = engine.Sprite;
    return answer;
}

int CUIK3DEditor::ClassifyPick(CUIK3DLayoutView* view) {
    // PickAtPoint leaves most of the result untouched on a miss, so the previous pick has to be
    // cleared first.
    m_pickResult = QzPICKRESULT{};
    QzObject* picked = PickAtPoint(view, m_mouseX, m_mouseY, &m_pickResult, nullptr);
    auto clear3d = [this] {
        m_picked3dEntityId = m_pickedCharacterId = m_pickedMeshId = m_pickedMaterialId = m_pickedTextureId = 0;
        m_picked3dEntitySelected = m_pickedCharacterSelected = 0;
    };
    QzObject* sprite = m_pickResult.Sprite ? QzGetObject(m_pickResult.Sprite) : nullptr;
    if (sprite && QzIsChildClassOf(sprite, QZCID_2DENTITY)) {
        m_picked2dEntityId = sprite->GetID();
        m_picked2dEntitySelected = m_selection->IDFind(sprite->GetID()) ? 1 : 0;
        if (picked) {
            // An ordinary sprite hides the object behind it, so the 3D members are cleared. A
            // background sprite gives way to the object, but stays picked when there is nothing
            // behind it.
            if (!static_cast<Qz2dEntity*>(sprite)->IsBackground()) {
                clear3d();
                return 1;
            }
            m_picked2dEntityId = 0;
            m_pickResult.Sprite = 0;
            m_picked2dEntitySelected = 0;
        }
    } else {
        m_picked2dEntityId = 0;
        m_pickResult.Sprite = 0;
        m_picked2dEntitySelected = 0;
    }
    if (!picked || !QzIsChildClassOf(picked, QZCID_3DENTITY)) {
        clear3d();
        return 0;
    }
    auto* entity = static_cast<Qz3dEntity*>(picked);
    m_picked3dEntityId = entity->GetID();
    QzCharacter* character =
        QzIsChildClassOf(entity, QZCID_BODYPART) ? static_cast<QzBodyPart*>(entity)->GetCharacter() : nullptr;
    m_pickedCharacterId = character ? character->GetID() : 0;
    m_pickedCharacterSelected = character && m_selection->IDFind(character->GetID()) ? 1 : 0;
    QzMaterial* material = nullptr;
    // A 3D sprite carries its material directly. For other entities it comes from the face that
    // was hit, and a face index outside the mesh gives no material.
    if (QzIsChildClassOf(entity, QZCID_SPRITE3D)) {
        material = static_cast<QzSprite3D*>(entity)->GetMaterial();
        m_pickedMeshId = 0;
    } else {
        // A helper found by PickAtPoint has already lost its borrowed mesh here, so its mesh,
        // material and texture ids become 0.
        QzMesh* mesh = entity->GetCurrentMesh();
        m_pickedMeshId = mesh ? mesh->GetID() : 0;
        if (mesh && m_pickResult.FaceIndex >= 0 && m_pickResult.FaceIndex < mesh->GetFaceCount())
            material = mesh->GetFaceMaterial(m_pickResult.FaceIndex);
    }
    m_pickedMaterialId = material ? material->GetID() : 0;
    QzTexture* texture = material ? material->GetTexture() : nullptr;
    m_pickedTextureId = texture ? texture->GetID() : 0;
    m_picked3dEntitySelected = m_selection->IDFind(entity->GetID()) ? 1 : 0;
    return 1;
}

// The engine fills the array first and the helpers are then put in front. The result is 1 even
// when nothing was found; 0 means that the view, its camera or the array was missing.
int CUIK3DEditor::RectPick(CUIK3DLayoutView* view, QZRECT rect, QzObjectArray* out, int fullyInside) {
    QzRenderContext* rc = view ? view->GetRenderContext() : nullptr;
    if (!rc || !view->GetCamera() || !out) return 0;
    rc->RectPick(rect, out, fullyInside);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // A rectangle dragged upwards or to the left has its sides swapped, and the comparisons below
    // need them in order.
    const int L = rect.left < rect.right ? rect.left : rect.right;
    const int R = rect.left < rect.right ? rect.right : rect.left;
    const int T = rect.top < rect.bottom ? rect.top : rect.bottom;
    const int B = rect.top < rect.bottom ? rect.bottom : rect.top;
    const HelperRecordArray& records = view->m_helpers;
    for (int i = 0; i < records.count; ++i) {
        const HelperRecord r = records.records[i];
        Qz3dEntity* helper = layout3d::EntityOf(r.entity);
        if (!helper || !helper->IsPickable()) continue;
        const int l = r.extents.left, t = r.extents.top, rr = r.extents.right, b = r.extents.bottom;
        bool selected = false;
        if (fullyInside) {
            selected = l >= L && rr <= R && t >= T && b <= B;
        } else {
            // Without any overlap there is nothing to test; extents that only touch the rectangle
            // still go on.
            if (T > b || B < t || L > rr || R < l) continue;
            // A helper whose extents lie strictly within the rectangle needs no ray test.
            if (L < l && R > rr && T < t && B > b) {
                selected = true;
            } else {
                QzPICKRESULT scratch{};
                auto hits = [&](int px, int py) { return PickAtPoint(view, px, py, &scratch, helper) != nullptr; };
                if (l < cx && cx < rr && t < cy && cy < b) selected = hits(cx, cy);
                // A partial overlap is decided by sampling: the middles of the four sides and the
                // centres of the four quarters. For a rectangle from (0, 0) to (100, 60) these
                // include (50, 0), (0, 30) and (25, 15). The first hit ends the search, and a thin
                // helper lying between the samples is not selected.
                const int points[8][2] = {{cx, T},
                                          {cx, B},
                                          {L, cy},
                                          {R, cy},
                                          {(L + cx) / 2, (T + cy) / 2},
                                          {(cx + R) / 2, (T + cy) / 2},
                                          {(L + cx) / 2, (B + cy) / 2},
                                          {(cx + R) / 2, (B + cy) / 2}};
                for (int k = 0; k < 8 && !selected; ++k) selected = hits(points[k][0], points[k][1]);
            }
        }
        if (selected) out->InsertFront(helper);
    }
    return 1;
}
