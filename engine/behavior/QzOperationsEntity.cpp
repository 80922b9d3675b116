// Every row with an input of type 3D Entity.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObjectArray.h"
#include "behavior/QzOperationsFunctions.h"
#include "behavior/QzOperationsPrivate.h"

namespace qzop {

namespace {

// Answers queries about 3D entities: position, axes, scale, matrices, boxes, visibility,
// hierarchy, meshes and animations. A row resolves its input to an entity through this helper,
// asks the object returned by Scene() for the data, and writes the result to the output parameter.
// When the entity cannot be resolved, most rows return without writing, so the output keeps its
// earlier value. Rows of the same shape share WorldPosition, Axis or TransformRow and differ only
// in an index or a member function pointer.
QzObject* Entity(QzParameterIn* in) { return Obj(in, QZCID_3DENTITY); }

// Clears the position first so that the caller reads zeros, not uninitialized floats, if the scene
// call writes nothing. The null reference asks for world coordinates. The result is true in every
// case, so it does not tell whether a position was obtained.
bool WorldPosition(QzObject* e, WyVector* pos) {
    *pos = WyVector(0, 0, 0);
    Scene().EntityGetPosition(e, pos, nullptr);
    return true;
}

}  // namespace

void FloatEntityX(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    WyVector p;
    if (e && WorldPosition(e, &p)) PutF(o, p.x);
}
void FloatEntityY(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    WyVector p;
    if (e && WorldPosition(e, &p)) PutF(o, p.y);
}
void FloatEntityZ(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    WyVector p;
    if (e && WorldPosition(e, &p)) PutF(o, p.z);
}
void FloatEntityRadius(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    if (e) PutF(o, Scene().EntityGetRadius(e));
}
void FloatEntityDistance(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(a);
    QzObject* f = Entity(b);
    WyVector p, q;
    if (!e || !f || !WorldPosition(e, &p) || !WorldPosition(f, &q)) return;
    // The squares are summed in double, which avoids overflow for large float differences.
    // Positions (1, 2, 3) and (4, 6, 3) give differences -3, -4, 0 and a distance of 5.
    double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    PutF(o, std::sqrt(dx * dx + dy * dy + dz * dz));
}
void VecEntityDistance(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(a);
    QzObject* f = Entity(b);
    WyVector p, q;
    if (!e || !f || !WorldPosition(e, &p) || !WorldPosition(f, &q)) return;
    // Points from the first entity to the second: (1, 2, 3) and (4, 6, 3) give (3, 4, 0). Swapping
    // the inputs flips the sign.
    Put(o, WyVector(q.x - p.x, q.y - p.y, q.z - p.z));
}
// Shared by the rows with and without a second input: the second input,
// when linked to an entity, is the reference frame.
void VecEntityPosition(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(a);
    if (!e) return;
    QzObject* ref = nullptr;
    QzParameterOut* src = b->GetRealSource();
    // The source must hold at least 4 bytes, the size of an object id, before b is read as an
    // object. Otherwise ref stays null and the position is in world coordinates. The parameter b
    // itself must not be null, since it is dereferenced above.
    if (Raw(b) && src && src->GetDataSize() >= 4) ref = Obj(b, QZCID_3DENTITY);
    auto* p = static_cast<WyVector*>(o->GetWriteDataPtr());
    if (p) Scene().EntityGetPosition(e, p, ref);
}
namespace {
// Fetches all three axes in one call and stores the chosen one. The index must be 0 to 2 and
// follows the argument order of EntityGetOrientation: direction, up, right.
void Axis(QzParameterOut* o, QzParameterIn* a, int which) {
    QzObject* e = Entity(a);
    if (!e) return;
    WyVector axes[3];
    Scene().EntityGetOrientation(e, &axes[0], &axes[1], &axes[2], nullptr);
    Put(o, axes[which]);
}
}  // namespace
void VecEntityDir(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Axis(o, a, 0); }
void VecEntityUp(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Axis(o, a, 1); }
void VecEntityRight(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Axis(o, a, 2); }
void VecEntityScale(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    auto* r = static_cast<WyVector*>(o->GetWriteDataPtr());
    if (!e || !r) return;
    // A 3D sprite reports its size in place of a scale. Only x and y are passed, so this branch
    // does not touch z in the output buffer.
    if (QzIsChildClassOf(e, QZCID_SPRITE3D)) {
        Scene().Sprite3DGetSize(e, &r->x, &r->y);
    } else {
        Scene().EntityGetScale(e, r);
    }
}
void VecEntityCenter(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    auto* r = static_cast<WyVector*>(o->GetWriteDataPtr());
    if (!e || !r) return;
    *r = WyVector(0, 0, 0);
    Scene().EntityGetBaryCenter(e, r);
}

namespace {
using TransformFn = void (QzSceneServices::*)(QzObject*, WyVector*, const WyVector*, QzObject*);
// The entity comes from the second input and the vector from the first, the reverse of most rows
// here. The member pointer selects point or vector, forward or inverse; all four functions must
// keep the TransformFn signature. The null last argument means no reference entity.
void TransformRow(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b, TransformFn fn) {
    QzObject* e = Entity(b);
    if (!e) return;
    WyVector v = Vec(a), r(0, 0, 0);
    (Scene().*fn)(e, &r, &v, nullptr);
    Set(o, r);
}
}  // namespace
void VecTransform(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    TransformRow(o, a, b, &QzSceneServices::EntityTransform);
}
void VecTransformVector(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    TransformRow(o, a, b, &QzSceneServices::EntityTransformVector);
}
void VecInverseTransform(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    TransformRow(o, a, b, &QzSceneServices::EntityInverseTransform);
}
void VecInverseTransformVector(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    TransformRow(o, a, b, &QzSceneServices::EntityInverseTransformVector);
}
// Without a source the point reads as the zero vector.
void Vec2Transform(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* context = Scene().GetRenderContext(0);
    WyVector r(0, 0, 0);
    // Without a render context the row still writes, giving (0, 0), unlike the entity rows that
    // leave their output alone.
    if (context) {
        WyVector v = Vec(a);
        // An unresolved b is passed on as null, which makes the point a world-space one. Only x
        // and y of the result are kept as screen coordinates.
        Scene().RenderContextTransform(context, &r, &v, Entity(b));
    }
    Put(o, Wy2DVector(r.x, r.y));
}

void MatEntityLocal(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    if (!e) return;
    WyMatrix m;
    Scene().EntityGetLocalMatrix(e, &m);
    Set(o, m);
}
void MatEntityWorld(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    if (!e) return;
    WyMatrix m;
    Scene().EntityGetWorldMatrix(e, &m);
    Set(o, m);
}
void BoxEntity(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    auto* r = static_cast<WyBbox*>(o->GetWriteDataPtr());
    // The final 0 asks for the box in world space rather than in the entity's own frame. The box
    // is written straight into the output buffer.
    if (e && r) Scene().EntityGetBoundingBox(e, r, 0);
}

void BoolEntityVisible(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    if (e) Put<std::int32_t>(o, Scene().EntityIsVisible(e));
}
// The climb stops at a cycle of parents as well as at the root.
void BoolEntityChildOf(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(a);
    QzObject* f = Entity(b);
    if (!e || !f) return;
    int found = 0;
    QzObject* p = Scene().EntityGetParent(e);
    // The guard bounds the climb at 1048576 steps. It is needed for a loop higher up that does not
    // include e, such as e to p to q to p, which the comparison with e below would never notice.
    for (int guard = 0; p && guard < 1 << 20; ++guard) {
        // Tested before the cycle check, so when both inputs are the same entity the result is 1
        // only if its parents lead back to it.
        if (p == f) {
            found = 1;
            break;
        }
        if (p == e) break;
        p = Scene().EntityGetParent(p);
    }
    Put<std::int32_t>(o, found);
}
void BoolEntityCollision(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(a);
    QzObject* f = Entity(b);
    if (!e || !f) return;
    // Both boxes start as kEmptyBox so that the overlap test has defined input even if a query
    // writes nothing.
    WyBbox x = kEmptyBox, y = kEmptyBox;
    Scene().EntityGetBoundingBox(e, &x, 0);
    Scene().EntityGetBoundingBox(f, &y, 0);
    Put<std::int32_t>(o, EndsOverlap(x, y) ? 1 : 0);
}
void BoolBoxEntityCollision(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyBbox box = Box(a);
    QzObject* e = Entity(b);
    if (!e) return;
    QzObject* mesh = Scene().EntityGetCurrentMesh(e);
    // An entity without a mesh leaves the output unwritten, whereas a mesh with no vertices writes
    // 0.
    if (!mesh) return;
    int hit = 0;
    int n = Scene().MeshGetVertexCount(mesh);
    for (int i = 0; i < n && !hit; ++i) {
        WyVector p(0, 0, 0);
        Scene().MeshGetVertexPosition(mesh, i, &p);
        // Borders count as inside. The first vertex in the box ends the loop through the hit
        // condition.
        hit = box.Min.x <= p.x && p.x <= box.Max.x && box.Min.y <= p.y && p.y <= box.Max.y && box.Min.z <= p.z &&
              p.z <= box.Max.z;
    }
    Put<std::int32_t>(o, hit);
}
void BoolVectorInEntityBox(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(b);
    if (!e) return;
    WyMatrix m;
    Scene().EntityGetInverseWorldMatrix(e, &m);
    QzObject* mesh = Scene().EntityGetCurrentMesh(e);
    if (!mesh) return;
    WyBbox box = kEmptyBox;
    Scene().MeshGetLocalBox(mesh, &box);
    WyVector v = Vec(a), p;
    // The inverse world matrix brings the point into the entity's frame, where the mesh's local
    // box is defined. Testing there keeps the box aligned with the entity when it is rotated,
    // which a world-aligned box would not do.
    Wy3DMultiplyMatrixVector(p, m, v);
    bool in = box.Min.x <= p.x && p.x <= box.Max.x && box.Min.y <= p.y && p.y <= box.Max.y && box.Min.z <= p.z &&
              p.z <= box.Max.z;
    Put<std::int32_t>(o, in ? 1 : 0);
}

void ObjEntityParent(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    QzObject* p = e ? Scene().EntityGetParent(e) : nullptr;
    // Runs even when there is no entity or parent, so the output is not left at an earlier id. The
    // mesh and character rows below write only when they find something.
    PutId(o, p);
}
void ObjEntityCurrentMesh(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    QzObject* mesh = e ? Scene().EntityGetCurrentMesh(e) : nullptr;
    if (mesh) PutId(o, mesh);
}
void ObjEntityCharacter(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    // The class check must precede BodyPartGetCharacter, which expects a body part and not just
    // any 3D entity.
    if (!e || !QzIsChildClassOf(e, QZCID_BODYPART)) return;
    QzObject* c = Scene().BodyPartGetCharacter(e);
    if (c) PutId(o, c);
}
void ArrayEntityChildren(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    QzObject* e = Entity(a);
    QzObjectArray* array = OutArray(o);
    // EntityGetChildren appends to the array, and this row does no clearing of its own.
    if (e && array) Scene().EntityGetChildren(e, array);
}
void ObjEntityAnimation(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* e = Entity(a);
    if (!e) return;
    std::size_t len = 0;
    const char* text = Text(b, &len);
    std::string_view part(text, len);
    int n = Scene().EntityGetAnimationCount(e);
    for (int i = 0; i < n; ++i) {
        QzObject* anim = Scene().EntityGetAnimation(e, i);
        // Picks the first animation, in index order, whose name contains the text,
        // case-sensitively. Unnamed animations are skipped before the view is built, since a
        // string_view cannot be made from a null pointer. An empty text matches the first named
        // animation, and no match leaves the output unwritten.
        if (anim && anim->GetName() && std::string_view(anim->GetName()).find(part) != std::string_view::npos) {
            PutId(o, anim);
            return;
        }
    }
}

}  // namespace qzop
