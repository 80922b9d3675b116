// The 3D entity's matrices: positions, orientations, scales, frame changes
// and baking a transformation into mesh vertices.
#include <cmath>
#include <cstring>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderFunctions.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "core/QzEntityEdits.h"
#include "scene/Qz3dEntityRender.h"

namespace {

// No matrix axis may collapse: an exact zero scale or axis component
// becomes a very small one.
float Guard(float v) { return v == 0.0f ? 1e-6f : v; }
// Works on each component alone: (1, 0, 0) becomes (1, 1e-6, 1e-6), while nonzero values, negative
// ones included, pass unchanged.
WyVector Guard(const WyVector& v) { return {Guard(v.x), Guard(v.y), Guard(v.z)}; }

// This entity's frame as seen from ref's frame (the world when ref has no
// moveable): points go from this entity's space into ref's, or from ref's
// space into this entity's when inverse is set.
void FrameMatrix(Qz3dEntity* self, Qz3dEntity* ref, bool inverse, WyMatrix& m) {
    // Wy3DMultiplyMatrix applies its last argument first, so the forward case goes from own space
    // to the world and then into ref's. With this entity at (5, 0, 0) and ref at (2, 0, 0), both
    // unrotated, this entity's origin lands on (3, 0, 0).
    WyMatrix own;
    if (inverse)
        self->GetInverseWorldMatrix(own);
    else
        self->GetWorldMatrix(own);
    if (!ref || !ref->GetWyMoveable()) {
        m = own;
        return;
    }
    WyMatrix other;
    if (inverse) {
        ref->GetWorldMatrix(other);
        Wy3DMultiplyMatrix(m, own, other);
    } else {
        ref->GetInverseWorldMatrix(other);
        Wy3DMultiplyMatrix(m, other, own);
    }
}

// One point or direction through that frame; a copy of the source lets
// dest and src be the same vector.
void MapThroughFrame(Qz3dEntity* self, WyVector* dest, const WyVector* src, Qz3dEntity* ref, bool inverse,
                     bool direction) {
    // Without a moveable dest is left untouched, so callers that need a value must fill it
    // beforehand.
    if (!self->GetWyMoveable() || !dest || !src) return;
    WyMatrix m;
    FrameMatrix(self, ref, inverse, m);
    WyVector s = *src;
    // A direction is only rotated and scaled; a point also takes the translation in row 3.
    if (direction)
        Wy3DRotateVector(dest, &m, &s);
    else
        Wy3DMultiplyMatrixVector(dest, &m, &s);
}

// Many points through that frame.
void MapManyThroughFrame(Qz3dEntity* self, WyVector* dest, const WyVector* src, int count, Qz3dEntity* ref,
                         bool inverse) {
    if (!self->GetWyMoveable() || !dest || !src || count <= 0) return;
    WyMatrix m;
    FrameMatrix(self, ref, inverse, m);
    Wy3DMultiplyMatrixVectorMany(dest, &m, src, count, sizeof(WyVector));
}

}  // namespace

// --- matrix access ---------------------------------------------------------------------

void Qz3dEntity::GetLocalMatrix(WyMatrix& m) {
    // Without a moveable, m keeps what the caller had in it; the two getters below do the same.
    if (!moveable_) return;
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetLocalMatrix, moveable_, &m);
}

void Qz3dEntity::GetWorldMatrix(WyMatrix& m) {
    if (!moveable_) return;
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetWorldMatrix, moveable_, &m);
}

void Qz3dEntity::GetInverseWorldMatrix(WyMatrix& m) {
    if (!moveable_) return;
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetInverseWorldMatrix, moveable_, &m);
}

namespace {

// Counts a world placing that moved the entity: one that leaves its world matrix
// as it was (a camera aimed again at a target that stayed, say) moves none
// of its children either, whose worlds follow from it.
class WorldEdit {
public:
    // The matrix is read when the object is made and again when it is destroyed, so the object has
    // to be alive across the call that sets the world matrix.
    explicit WorldEdit(Qz3dEntity* e) : e_(e) { e_->GetWorldMatrix(before_); }
    ~WorldEdit() {
        WyMatrix after;
        e_->GetWorldMatrix(after);
        // The comparison is bytewise: the smallest rounding difference counts as a move, and so
        // does 0.0 turning into -0.0.
        if (std::memcmp(&after, &before_, sizeof after) != 0) qzentityedits::Changed();
    }
    WorldEdit(const WorldEdit&) = delete;
    WorldEdit& operator=(const WorldEdit&) = delete;

private:
    Qz3dEntity* e_;
    WyMatrix before_;
};

}  // namespace

int Qz3dEntity::SetLocalMatrix(const WyMatrix& m, int keepChildren) {
    if (!moveable_) return 0;
    // The world follows from the local matrix and the parent's world, whose
    // own edits count themselves: an unchanged local moves nothing, and
    // reading the kept local costs less than working the world out twice.
    WyMatrix before;
    GetLocalMatrix(before);
    if (std::memcmp(&before, &m, sizeof m) != 0) qzentityedits::Changed();
    // The call gets a private copy, so the caller's const matrix cannot be altered through the
    // pointer.
    WyMatrix copy = m;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetLocalMatrix, moveable_, &copy, keepChildren);
}

int Qz3dEntity::SetWorldMatrix(const WyMatrix& m, int keepChildren) {
    if (!moveable_) return 0;
    // Lives until the function returns, so its destructor sees the matrix that the call below has
    // set.
    const WorldEdit edit(this);
    WyMatrix copy = m;
    return QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetWorldMatrix, moveable_, &copy, keepChildren);
}

int Qz3dEntity::GetLastFrameMatrix(WyMatrix& m) {
    // Returns 0 and leaves m alone until KeepLastFrameMatrix has stored a matrix.
    if (!lastFrameMatrix_) return 0;
    std::memcpy(static_cast<void*>(&m), lastFrameMatrix_, sizeof m);
    return 1;
}

void Qz3dEntity::KeepLastFrameMatrix() {
    if (!(flags_ & QZENTITY_KEEPLASTFRAMEMATRIX) || !moveable_) return;
    // Allocated on first use and reused afterwards. The 16 floats must match the size of WyMatrix,
    // because both copies go by sizeof.
    if (!lastFrameMatrix_) lastFrameMatrix_ = new float[16];
    WyMatrix w;
    GetWorldMatrix(w);
    std::memcpy(lastFrameMatrix_, &w, sizeof w);
}

// --- frames ----------------------------------------------------------------------------

void Qz3dEntity::Transform(WyVector* dest, const WyVector* src, Qz3dEntity* ref) {
    MapThroughFrame(this, dest, src, ref, false, false);
}

void Qz3dEntity::InverseTransform(WyVector* dest, const WyVector* src, Qz3dEntity* ref) {
    MapThroughFrame(this, dest, src, ref, true, false);
}

void Qz3dEntity::TransformVector(WyVector* dest, const WyVector* src, Qz3dEntity* ref) {
    MapThroughFrame(this, dest, src, ref, false, true);
}

void Qz3dEntity::InverseTransformVector(WyVector* dest, const WyVector* src, Qz3dEntity* ref) {
    MapThroughFrame(this, dest, src, ref, true, true);
}

void Qz3dEntity::TransformMany(WyVector* dest, const WyVector* src, int count, Qz3dEntity* ref) {
    MapManyThroughFrame(this, dest, src, count, ref, false);
}

void Qz3dEntity::InverseTransformMany(WyVector* dest, const WyVector* src, int count, Qz3dEntity* ref) {
    MapManyThroughFrame(this, dest, src, count, ref, true);
}

// --- position and orientation ----------------------------------------------------------

void Qz3dEntity::SetPosition(WyVector* pos, Qz3dEntity* ref, int keepChildren) {
    if (!moveable_ || !pos) return;
    // p starts as the given position because Transform leaves its destination alone when ref has
    // no moveable; the position then counts as a world one.
    WyVector p = *pos;
    if (ref) ref->Transform(&p, pos, nullptr);
    WyMatrix w;
    GetWorldMatrix(w);
    // Only the translation row changes, so rotation and scale survive.
    w.SetRow(3, p);
    SetWorldMatrix(w, keepChildren);
}

void Qz3dEntity::SetPosition(float x, float y, float z, Qz3dEntity* ref, int keepChildren) {
    WyVector v(x, y, z);
    SetPosition(&v, ref, keepChildren);
}

void Qz3dEntity::GetPosition(WyVector* pos, Qz3dEntity* ref) {
    if (!moveable_ || !pos) return;
    WyMatrix w;
    GetWorldMatrix(w);
    WyVector p = w.GetRow(3);
    if (ref)
        ref->InverseTransform(pos, &p, nullptr);
    else
        *pos = p;
}

void Qz3dEntity::Translate(WyVector* v, Qz3dEntity* ref, int keepChildren) {
    if (!moveable_ || !v) return;
    WyMatrix w;
    GetWorldMatrix(w);
    WyVector d = *v;
    // The offset is a direction, so ref's rotation and scale act on it but its position does not.
    if (ref) ref->TransformVector(&d, v, nullptr);
    w.SetRow(3, w.GetRow(3) + d);
    SetWorldMatrix(w, keepChildren);
}

void Qz3dEntity::Translate(float x, float y, float z, Qz3dEntity* ref, int keepChildren) {
    WyVector v(x, y, z);
    Translate(&v, ref, keepChildren);
}

// Turns the entity about its own origin. The axis is given in ref's frame, or in the world's when
// there is no ref.
void Qz3dEntity::Rotate(WyVector* axis, float angle, Qz3dEntity* ref, int keepChildren) {
    if (angle == 0.0f || !moveable_ || !axis) return;
    WyMatrix w;
    GetWorldMatrix(w);
    const WyVector t = w.GetRow(3);
    WyVector a = *axis;
    if (ref && ref->moveable_) {
        WyMatrix rw;
        ref->GetWorldMatrix(rw);
        Wy3DRotateVector(&a, &rw, axis);
    }
    WyMatrix r, result;
    Wy3DMatrixFromRotation(&r, &a, angle);
    // The rotation is applied after the world matrix and so also swings the position around the
    // world origin; putting row 3 back below undoes that part.
    Wy3DMultiplyMatrix(result, r, w);
    result.SetRow(3, t);
    SetWorldMatrix(result, keepChildren);
}

void Qz3dEntity::Rotate(float x, float y, float z, float angle, Qz3dEntity* ref, int keepChildren) {
    if (angle == 0.0f) return;
    WyVector v(x, y, z);
    Rotate(&v, angle, ref, keepChildren);
}

// Writes the three axes as the rows right, up and dir of the world matrix. The vectors need not
// have unit length, as SetScale normalizes the local rows afterwards.
void Qz3dEntity::SetOrientation(WyVector* dir, WyVector* up, WyVector* right, Qz3dEntity* ref, int keepChildren) {
    if (!moveable_ || !dir || !up) return;
    WyVector s;
    // Read first, since overwriting the rows loses the scale. This is the local scale, the same
    // one SetScale puts back.
    GetScale(&s);
    s = Guard(s);
    WyMatrix w;
    GetWorldMatrix(w);
    WyVector d = *dir, u = *up, r;
    if (ref && ref->moveable_) {
        WyMatrix rw;
        ref->GetWorldMatrix(rw);
        Wy3DRotateVector(&d, &rw, dir);
        Wy3DRotateVector(&u, &rw, up);
        if (right) Wy3DRotateVector(&r, &rw, right);
    } else if (right) {
        r = *right;
    }
    // Up cross dir gives the right axis: (0, 1, 0) and (0, 0, 1) yield (1, 0, 0).
    if (!right) r = CrossProduct(u, d);
    w.SetRow(0, Guard(r));
    w.SetRow(1, Guard(u));
    w.SetRow(2, Guard(d));
    SetWorldMatrix(w, keepChildren);
    SetScale(&s, keepChildren);
}

void Qz3dEntity::GetOrientation(WyVector* dir, WyVector* up, WyVector* right, Qz3dEntity* ref) {
    if (!moveable_) return;
    WyMatrix m;
    FrameMatrix(this, ref, false, m);
    // Normalizing takes the scale out of the axes. Each output may be null on its own.
    if (right) *right = Normalize(m.GetRow(0));
    if (up) *up = Normalize(m.GetRow(1));
    if (dir) *dir = Normalize(m.GetRow(2));
}

// The rotation rows come from the quaternion alone, so the former scale is not carried over; the
// position is kept.
void Qz3dEntity::SetQuaternion(WyQuaternion* q, Qz3dEntity* ref, int keepChildren) {
    if (!moveable_ || !q) return;
    WyMatrix m;
    q->ToMatrix(m);
    if (ref && ref->moveable_) {
        WyMatrix local, rw, result;
        FrameMatrix(this, ref, false, local);
        // The position is taken in ref's frame here, because the product with ref's world matrix
        // carries it back to where the entity stood.
        m.SetRow(3, local.GetRow(3));
        ref->GetWorldMatrix(rw);
        Wy3DMultiplyMatrix(result, rw, m);
        SetWorldMatrix(result, keepChildren);
    } else {
        WyMatrix w;
        GetWorldMatrix(w);
        m.SetRow(3, w.GetRow(3));
        SetWorldMatrix(m, keepChildren);
    }
}

void Qz3dEntity::GetQuaternion(WyQuaternion* q, Qz3dEntity* ref) {
    if (!moveable_ || !q) return;
    WyMatrix m;
    FrameMatrix(this, ref, false, m);
    q->FromMatrix(m);
}

// --- scale -----------------------------------------------------------------------------

void Qz3dEntity::SetScale(WyVector* s, int keepChildren) {
    if (!moveable_ || !s) return;
    WyMatrix l;
    GetLocalMatrix(l);
    const WyVector g = Guard(*s);
    // The old scale is divided out before the new one goes in, so this sets the scale and does not
    // add to it: a row (0, 3, 0) with factor 2 becomes (0, 2, 0). Guard keeps a zero factor from
    // wiping out the axis direction, which later calls need to normalize.
    for (int i = 0; i < 3; ++i) l.SetRow(i, Normalize(l.GetRow(i)) * g[i]);
    SetLocalMatrix(l, keepChildren);
}

void Qz3dEntity::SetScale(float x, float y, float z, int keepChildren) {
    WyVector v(x, y, z);
    SetScale(&v, keepChildren);
}

void Qz3dEntity::GetScale(WyVector* s) {
    if (!moveable_ || !s) return;
    WyMatrix l;
    GetLocalMatrix(l);
    // The scale is the length of each local row, so a sign is lost: a factor of -2 reads back as
    // 2.
    for (int i = 0; i < 3; ++i) (*s)[i] = Magnitude(l.GetRow(i));
}

// Multiplies the existing scale: an axis scaled by 2 ends at 6 after a factor of 3.
void Qz3dEntity::AddScale(WyVector* s, int keepChildren) {
    if (!moveable_ || !s) return;
    const WyVector g = Guard(*s);
    WyMatrix l, d, result;
    GetLocalMatrix(l);
    // Only the diagonal is filled in; the other elements must come from the default constructor as
    // those of an identity. With the scaling applied before the local matrix, the position stays
    // put.
    d[0][0] = g.x;
    d[1][1] = g.y;
    d[2][2] = g.z;
    Wy3DMultiplyMatrix(result, l, d);
    SetLocalMatrix(result, keepChildren);
}

void Qz3dEntity::AddScale(float x, float y, float z, int keepChildren) {
    WyVector v(x, y, z);
    AddScale(&v, keepChildren);
}

// --- building matrices -----------------------------------------------------------------

int Qz3dEntity::ConstructWorldMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat) {
    if (!moveable_) return 0;
    WyMatrix m;
    if (quat) quat->ToMatrix(m);
    if (scale)
        for (int i = 0; i < 3; ++i) m.SetRow(i, m.GetRow(i) * (*scale)[i]);
    if (pos) m.SetRow(3, *pos);
    SetWorldMatrix(m, 0);
    return 1;
}

int Qz3dEntity::ConstructLocalMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat) {
    if (!moveable_) return 0;
    if (!pos || !scale || !quat) return 0;
    WyMatrix m;
    quat->ToMatrix(m);
    for (int i = 0; i < 3; ++i) m.SetRow(i, m.GetRow(i) * (*scale)[i]);
    m.SetRow(3, *pos);
    SetLocalMatrix(m, 0);
    return 1;
}

namespace {

// Q ∘ (K ∘ H): K is the transpose of the shear's rotation, its rows scaled.
bool BuildShearedMatrix(WyMatrix& m, WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear) {
    if (!pos || !scale || !quat || !shear) return false;
    WyMatrix q, h, k, kh;
    quat->ToMatrix(q);
    shear->ToMatrix(h);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k[i][j] = h[j][i] * (*scale)[i];
    Wy3DMultiplyMatrix(kh, k, h);
    Wy3DMultiplyMatrix(m, q, kh);
    m.SetRow(3, *pos);
    return true;
}

}  // namespace

int Qz3dEntity::ConstructWorldMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                                       float /*sign*/) {
    if (!moveable_) return 0;
    WyMatrix m;
    if (BuildShearedMatrix(m, pos, scale, quat, shear)) SetWorldMatrix(m, 0);
    return 1;
}

int Qz3dEntity::ConstructLocalMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                                       float /*sign*/) {
    if (!moveable_) return 0;
    WyMatrix m;
    if (BuildShearedMatrix(m, pos, scale, quat, shear)) SetLocalMatrix(m, 0);
    return 1;
}

// --- aiming ----------------------------------------------------------------------------

void Qz3dEntity::LookAt(WyVector* target, Qz3dEntity* ref) {
    if (!moveable_ || !target) return;
    // One reference up for every entity: once an entity seen upside down has
    // flipped it, aiming starts from the flipped up until another flip.
    static WyVector upRef(0.0f, 1.0f, 0.0f);
    WyVector p = *target;
    if (ref) ref->Transform(&p, target, nullptr);
    WyMatrix w;
    GetWorldMatrix(w);
    const WyVector e = w.GetRow(3);
    WyVector d = p - e;
    // The right axis is perpendicular to the reference up and the aim, and the true up follows
    // from the aim and right. With the entity at the origin and a target at (0, 0, 5), d is (0, 0,
    // 5), r is (5, 0, 0) and v is (0, 25, 0) before normalizing.
    WyVector r = CrossProduct(upRef, d);
    WyVector v = CrossProduct(d, r);
    d = Normalize(d);
    r = Normalize(r);
    v = Normalize(v);
    // Up has no y part when the aim is straight up or down or the target lies at the entity's
    // position; no right axis can be found then, and the entity stays as it is.
    if (v.y == 0.0f) return;
    // The new up points away from the current one, so the entity is upside down. Right and up are
    // reversed together, which keeps the handedness of the axes.
    if (DotProduct(v, w.GetRow(1)) < 0.0f) {
        r = -r;
        v = -v;
        upRef = -upRef;
    }
    WyVector s;
    GetScale(&s);
    SetOrientation(&d, &v, &r, nullptr, 1);
    SetScale(&s, 0);
    WyVector position = e;
    SetPosition(&position, nullptr, 0);
}

// --- baking ----------------------------------------------------------------------------

void Qz3dEntity::TransformVertices(Qz3dEntity* ref) {
    if (!moveable_) return;
    std::uint32_t flags = GetMoveableFlags();
    WyMatrix m;
    const bool refMoveable = ref && ref->moveable_;
    // Vertices of a never-moved entity are taken to be in world space already, so only the step
    // into ref's frame remains, and nothing is left to do without ref.
    if (flags & qzentity::kMoveableNeverMoved) {
        if (!refMoveable) return;
        ref->GetInverseWorldMatrix(m);
    } else {
        WyMatrix w;
        GetWorldMatrix(w);
        if (refMoveable) {
            WyMatrix inv;
            ref->GetInverseWorldMatrix(inv);
            Wy3DMultiplyMatrix(m, inv, w);
        } else {
            m = w;
        }
    }
    for (int i = 0; i < GetMeshCount(); ++i) {
        QzMesh* mesh = GetMesh(i);
        if (!mesh) continue;
        const int count = mesh->GetModifierVertexCount();
        if (count <= 0) continue;
        std::uint32_t stride = 0;
        auto* vertices = reinterpret_cast<unsigned char*>(mesh->GetModifierVertices(&stride));
        if (!vertices) continue;
        for (int v = 0; v < count; ++v) {
            // The stride is in bytes, and vertices may be interleaved with other data, so the
            // pointer is stepped as bytes and not as WyVector elements.
            auto* p = reinterpret_cast<WyVector*>(vertices + static_cast<std::size_t>(v) * stride);
            WyVector src = *p;
            Wy3DMultiplyMatrixVector(p, &m, &src);
        }
        mesh->VertexMove();
        // A prelit mesh keeps vertex colours where a lit mesh keeps normals;
        // writing normals there would overwrite the colours.
        if (mesh->GetLitMode() != WYMESH_PRELITMODE) {
            std::uint32_t nstride = 0;
            auto* normals = reinterpret_cast<unsigned char*>(mesh->GetNormalsPtr(&nstride));
            if (normals)
                for (int v = 0; v < count; ++v) {
                    auto* n = reinterpret_cast<WyVector*>(normals + static_cast<std::size_t>(v) * nstride);
                    WyVector src = *n;
                    // Normals are directions, so the translation is left out; any scale in m
                    // changes their length, hence the normalizing after it.
                    Wy3DRotateVector(n, &m, &src);
                    *n = Normalize(*n);
                }
        }
        mesh->BuildFaceNormals();
    }
    // With ref, the entity takes over ref's world matrix and no longer counts as never moved.
    // Without it, the matrix becomes the default one and the bit is set, so a second bake returns
    // early.
    if (refMoveable) {
        WyMatrix rw;
        ref->GetWorldMatrix(rw);
        SetWorldMatrix(rw, 1);
        // The flags are read again after SetWorldMatrix, so that the value written back includes
        // what that call did to them.
        flags = GetMoveableFlags() & ~qzentity::kMoveableNeverMoved;
    } else {
        SetWorldMatrix(WyMatrix(), 1);
        flags = GetMoveableFlags() | qzentity::kMoveableNeverMoved;
    }
    SetMoveableFlags(flags);
}
