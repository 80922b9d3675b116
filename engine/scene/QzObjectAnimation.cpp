// Object animations: evaluation of the keys at a step and their
// application to the entity's local matrix and current mesh.
#include "Qz2/QzObjectAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAnimation.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "core/QzEntityEdits.h"
#include "scene/QzKeptStep.h"

namespace {

// Merged animations may name each other (a crafted file can make a
// cycle): while a merged animation evaluates its sources it stays on this
// stack, and a source already on it counts as missing.
constexpr int kMaxMergeDepth = 64;
// One stack shared by all object animations, with the entries below gMergeDepth in use. The query
// and evaluation methods push themselves through DepthGuard before they ask for their sources,
// because Source() reads this stack to refuse a source that is already being evaluated further up.
const QzObjectAnimation* gMergeStack[kMaxMergeDepth];
int gMergeDepth = 0;

// Pushes on construction and pops on destruction, so the guard has to live as long as the sources
// are in use. When the stack is full nothing is pushed, ok stays false and the destructor leaves
// the depth alone, which keeps pushes and pops in balance. Callers test ok and then go on as if
// there were no sources.
struct DepthGuard {
    bool ok;
    explicit DepthGuard(const QzObjectAnimation* self) : ok(gMergeDepth < kMaxMergeDepth) {
        if (ok) gMergeStack[gMergeDepth++] = self;
    }
    ~DepthGuard() {
        if (ok) --gMergeDepth;
    }
};

// Example: M merges N, and N names M as its source. While M evaluates it is on the stack, so N's
// request for M finds it here and gets null, and the recursion ends.
bool BeingMerged(const QzObjectAnimation* a) {
    for (int i = 0; i < gMergeDepth; ++i)
        if (gMergeStack[i] == a) return true;
    return false;
}

// Scratch of GetMorphData for merged animations, one pair per nesting
// level so that a merged source of a merged animation keeps its own.
struct MorphScratch {
    std::vector<WyVector> positions;
    std::vector<WyCompressedVector> normals;
};
// Indexed by merge depth minus one. The vectors grow on demand and keep their size between calls;
// the destructor of an object animation releases them.
std::vector<MorphScratch> gMorphDataScratch;
// Scratch of SetStep for merged morphs (both sources side by side).
MorphScratch gStepScratch;

// Room for two sources of n elements: the first uses [0, n), the second [n, 2n). With n = 100 the
// second source starts at element 100. Take data() after this call, since growing may move the
// storage. GetMorphData on a source works in gMorphDataScratch, so it does not disturb what lies
// here.
MorphScratch& StepScratch(std::size_t n) {
    if (gStepScratch.positions.size() < 2 * n) gStepScratch.positions.resize(2 * n);
    if (gStepScratch.normals.size() < 2 * n) gStepScratch.normals.resize(2 * n);
    return gStepScratch;
}

// Growing the outer vector invalidates references to its MorphScratch elements, but the inner
// vectors are moved, so pointers from their data() stay good. A returned reference must therefore
// not be held across a call that may ask for a deeper level.
MorphScratch& MorphDataScratch(int level, int count) {
    if (gMorphDataScratch.size() <= static_cast<std::size_t>(level))
        gMorphDataScratch.resize(static_cast<std::size_t>(level) + 1);
    MorphScratch& s = gMorphDataScratch[static_cast<std::size_t>(level)];
    if (s.positions.size() < static_cast<std::size_t>(count)) s.positions.resize(static_cast<std::size_t>(count));
    if (s.normals.size() < static_cast<std::size_t>(count)) s.normals.resize(static_cast<std::size_t>(count));
    return s;
}

// The second test is written as a negation because NaN fails both comparisons; with a plain step <
// 0 it would be returned unchanged and spread into the key times.
float ClampStep(float step) {
    if (step > 1.0f) return 1.0f;
    if (!(step >= 0.0f)) return 0.0f;  // also NaN
    return step;
}

// The common key search: index of the first key at or after t (count when
// none) and the factor between the key before it and that key.
template <typename K>
int SearchKeys(const K* keys, int count, float t, float* u) {
    // Linear search that relies on keys in time order. With times 0, 10, 20: t = 15 gives index 2
    // and factor (15 - 10) / (20 - 10) = 0.5; t = 10 gives index 1 and factor 1; t = 0 gives index
    // 0; t = 25 gives index 3, the count. The factor is 0 at both ends.
    int i = 0;
    while (i < count && keys[i].time < t) ++i;
    *u = 0.0f;
    // The divisor cannot be zero: the loop has passed the earlier key, so its time is below t, and
    // it stopped at a key whose time is not below t.
    if (i > 0 && i < count) *u = (t - keys[i - 1].time) / (keys[i].time - keys[i - 1].time);
    return i;
}

// Needs at least one key, since an empty array would still read keys[0]. Outside the keys the end
// value is held, not extrapolated. Example: x is 2 at time 0 and 6 at time 10; t = 2.5 gives
// factor 0.25 and x = 2 + 4 * 0.25 = 3.
template <typename K, typename V>
V SearchVector(const K* keys, int count, float t, V K::*field) {
    float u = 0.0f;
    const int i = SearchKeys(keys, count, t, &u);
    if (i == 0) return keys[0].*field;
    if (i == count) return keys[count - 1].*field;
    const V& a = keys[i - 1].*field;
    const V& b = keys[i].*field;
    return a + (b - a) * u;
}

// The rotation counterpart of SearchVector, with the same need for at least one key. It also hands
// out the index and the factor, which GetKeys uses to pick the scale-rotation factor; index may be
// null, u may not.
template <typename K>
WyQuaternion SearchQuaternion(const K* keys, int count, float t, int* index, float* u) {
    const int i = SearchKeys(keys, count, t, u);
    if (index) *index = i;
    if (i == 0) return keys[0].rot;
    if (i == count) return keys[count - 1].rot;
    return Slerp(*u, keys[i - 1].rot, keys[i].rot);
}

// Weighs both ends, so m = 0 gives a and m = 1 gives b. Merged animations blend positions and
// scales with it; blending between keys uses the a + (b - a) * u form instead.
WyVector Lerp(float m, const WyVector& a, const WyVector& b) { return a * (1.0f - m) + b * m; }

// The length of each of the first three rows: the scale the matrix holds.
// Worked out here rather than by a call per row into the math library, with
// the same operations in the same order, so the same bits.
WyVector RowLengths(const WyMatrix& m) {
    auto length = [&m](int row) {
        const float x = m.m[row][0], y = m.m[row][1], z = m.m[row][2];
        return std::sqrt(x * x + y * y + z * z);
    };
    // Lengths carry no sign: a row of (-2, 0, 0) reports 2.
    return {length(0), length(1), length(2)};
}

// The 3x3 part from a rotation, a scale and the rotation that orients the
// axes of the scale: the stretch along those axes, then the rotation.
void ComposeWithScaleRotation(WyMatrix& local, const WyQuaternion& rotation, const WyVector& scale,
                              const WyQuaternion& scaleRotation) {
    // c is the transpose of the scale rotation, which for a rotation is its inverse, with its rows
    // scaled. Joined with the scale rotation again it becomes the stretch d along the turned axes.
    // With an identity scale rotation, d is simply the scale on the diagonal.
    WyMatrix r, sr, c, d;
    rotation.ToMatrix(r);
    scaleRotation.ToMatrix(sr);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) c.m[row][col] = sr.m[col][row] * scale[row];
    Wy3DMultiplyMatrix(&d, &c, &sr);
    // Saved before the product overwrites the whole of local, and put back afterwards so that the
    // position does not depend on the product's fourth row.
    const WyVector translation = local.GetRow(3);
    Wy3DMultiplyMatrix(&local, &r, &d);
    local.SetRow(3, translation);
}

// The rotation is taken by value, so normalising it leaves the caller's copy alone. It is needed
// because blends and offset products can drift from unit length, and that error would end up as
// extra scale in the 3x3 part. Callers set row 3 after this call.
void ComposeRotationScale(WyMatrix& local, WyQuaternion rotation, const WyVector& scale) {
    rotation.Normalize();
    rotation.ToMatrix(local);
    // Each row by its own scale, the rows named: a row index into the vector
    // is a chain of tests on every step.
    const float rowScale[3] = {scale.x, scale.y, scale.z};
#pragma GCC unroll 3
    // Row r is the image of axis r, so scaling whole rows scales along the object's own axes: a
    // scale of (2, 1, 1) doubles row 0 and leaves the other two.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) local.m[row][col] *= rowScale[row];
}

// The local matrix of a step without scale-rotation keys from the position,
// rotation and scale the keys give; what a key does not give is kept from
// the matrix. A position alone only moves the matrix.
void ComposeLocal(WyMatrix& local, const WyVector* position, const WyQuaternion* rotation, const WyVector* scale) {
    // Leaves the 3x3 part bit for bit as it was. Going through a quaternion and row lengths at
    // each step would let rounding errors pile up in it.
    if (position && !rotation && !scale) {
        local.SetRow(3, *position);
        return;
    }
    WyQuaternion r;
    if (rotation)
        r = *rotation;
    else
        r.FromMatrix(local);
    // The old position and, in the argument below, the old row lengths are read while local still
    // holds the previous matrix; ComposeRotationScale overwrites it. Reading them later would
    // return the new values.
    const WyVector p = position ? *position : local.GetRow(3);
    ComposeRotationScale(local, r, scale ? *scale : RowLengths(local));
    local.SetRow(3, p);
}

// Where t falls in a key array, as SearchKeys answers, and the times that
// give the same answer (from < t <= to), for keys in strictly increasing
// time order.
template <typename K>
std::int32_t Segment(const K* keys, int count, float t, float* from, float* to) {
    // With times 0, 10, 20: t = 15 gives index 2 and the range 10 to 20; t = -1 gives index 0 and
    // minus infinity to 0; t = 25 gives index 3 and 20 to infinity. The lower bound is excluded
    // because SearchKeys answers with the earlier index when t lies exactly on a key.
    float u = 0.0f;
    const int i = SearchKeys(keys, count, t, &u);
    *from = i > 0 ? keys[i - 1].time : -std::numeric_limits<float>::infinity();
    *to = i < count ? keys[i].time : std::numeric_limits<float>::infinity();
    return i;
}

// The value keys give at t: the pair of keys around t is kept in a and b
// (with SearchKeys' answer and the times that give it) and found again only
// when t leaves it; blended as SearchVector and SearchQuaternion blend them,
// so the same bits.
template <typename K, typename V, typename Blend>
V KeptValue(const K* keys, int count, V K::*field, float t, std::int32_t& index, float& from, float& to, V& a, V& b,
            Blend blend) {
    // A negated test, so a NaN time also goes to a new search. A fresh record has to start with
    // times that fail it, or the first call would use a pair that was never filled. The key count
    // must be at least one.
    if (!(from < t && t <= to)) {
        index = Segment(keys, count, t, &from, &to);
        a = keys[index > 0 ? index - 1 : 0].*field;
        b = keys[index < count ? index : count - 1].*field;
    }
    // At either end a and b are the same end key, and one of the bounds is infinite, so the factor
    // below would be of no use there.
    if (index == 0 || index == count) return a;
    return blend((t - from) / (to - from), a, b);
}

// How a kept rotation pair blends, as WyQuaternion::Slerp decides from the
// cosine of the angle between the pair: along the arc, linearly and then
// normalised (nearly equal), or linearly alone (a NaN cosine).
enum RotationBlend : std::uint8_t { kBlendArc, kBlendNormalized, kBlendLinear };

// The terms of WyQuaternion::Slerp that depend on the pair alone, worked out
// once a pair: the second of the pair turned to the first's side, the angle
// and its sine. (A template on the kept record, which is the class's own.)
template <typename Kept>
void KeepRotationPair(Kept& k) {
    // Works on the record's copies, so the keys themselves keep their sign. Call it when the pair
    // changes and before KeptSlerp uses it.
    const WyQuaternion& qa = k.rotationA;
    WyQuaternion& qb = k.rotationB;
    double cosom = double(qa.x) * qb.x + double(qa.y) * qb.y + double(qa.z) * qb.z + double(qa.w) * qb.w;
    // q and -q are the same rotation. A negative cosine means the second one lies on the far side,
    // and turning it round makes the blend take the shorter arc. Example: a cosine of -0.5 becomes
    // 0.5, an angle of 60 degrees.
    if (cosom < 0.0) {
        cosom = -cosom;
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    }
    k.rotationAngle = k.rotationSine = 0.0;
    // Close to 1 the sine comes close to zero, and KeptSlerp would divide by it; such pairs are
    // blended linearly instead. A NaN cosine fails this test and the one below, and ends as
    // kBlendLinear.
    if (cosom < 0.9999) {
        k.rotationBlend = kBlendArc;
        k.rotationAngle = std::acos(cosom);
        k.rotationSine = std::sin(k.rotationAngle);
    } else {
        k.rotationBlend = cosom >= 0.9999 ? kBlendNormalized : kBlendLinear;
    }
}

// WyQuaternion::Slerp(t, a, b) of the kept pair: the same operations on the
// same values, so the same bits.
template <typename Kept>
WyQuaternion KeptSlerp(float t, const Kept& k) {
    const WyQuaternion& qa = k.rotationA;
    const WyQuaternion& qb = k.rotationB;
    double ka, kb;
    // Example: for a 60 degree pair at t = 0.5 both weights are sin(30) / sin(60), about 0.577.
    // They add up to more than 1, which keeps the result on the unit sphere.
    if (k.rotationBlend == kBlendArc) {
        ka = std::sin((1.0 - t) * k.rotationAngle) / k.rotationSine;
        kb = std::sin(double(t) * k.rotationAngle) / k.rotationSine;
    } else {
        ka = 1.0 - t;
        kb = t;
    }
    double rx = ka * qa.x + kb * qb.x, ry = ka * qa.y + kb * qb.y;
    double rz = ka * qa.z + kb * qb.z, rw = ka * qa.w + kb * qb.w;
    if (k.rotationBlend == kBlendNormalized) {
        const double n = std::sqrt(rx * rx + ry * ry + rz * rz + rw * rw);
        // A zero or NaN length skips the division and leaves the linear blend as it is.
        if (n > 0.0) {
            rx /= n;
            ry /= n;
            rz /= n;
            rw /= n;
        }
    }
    return {float(rx), float(ry), float(rz), float(rw)};
}

// The rotation the keys give at t (KeptValue's answer for the rotation keys),
// the pair's blend terms kept with the pair.
template <typename Kept>
WyQuaternion KeptRotation(const QzRotationKey* keys, float t, Kept& k) {
    // The kept count is used, not that of the key block, so record and keys must still belong
    // together.
    const int count = k.rotationCount;
    if (!(k.rotationFrom < t && t <= k.rotationTo)) {
        const int index = Segment(keys, count, t, &k.rotationFrom, &k.rotationTo);
        k.rotationIndex = index;
        k.rotationA = keys[index > 0 ? index - 1 : 0].rot;
        k.rotationB = keys[index < count ? index : count - 1].rot;
        // The blend terms are worked out just for a pair inside the keys. At the ends they may be
        // left from an earlier pair, which does no harm as the test below returns before KeptSlerp
        // reads them.
        if (index != 0 && index != count) KeepRotationPair(k);
    }
    if (k.rotationIndex == 0 || k.rotationIndex == count) return k.rotationA;
    return KeptSlerp((t - k.rotationFrom) / (k.rotationTo - k.rotationFrom), k);
}

// Whether the keys' times strictly increase (no NaN either), so that an
// answer of SearchKeys holds for every time between the keys around it.
template <typename K>
bool StrictlyIncreasing(const K* keys, int count) {
    // Why order matters: with times 0, 20, 10 a search for t = 25 keeps the range 10 to infinity.
    // A later t = 15 falls in that range and would reuse the last key, while SearchKeys would stop
    // at index 1. Arrays of no key or one key pass.
    for (int i = 1; i < count; ++i)
        if (!(keys[i - 1].time < keys[i].time)) return false;
    return true;
}

// Steps in bytes, because mesh vertices may be interleaved with other data. The stride is widened
// before the multiplication so that large offsets do not wrap at 32 bits.
template <typename T>
T* At(void* base, std::uint32_t stride, int index) {
    return reinterpret_cast<T*>(static_cast<char*>(base) + static_cast<std::size_t>(stride) * index);
}

// Unpacked normals go to the mesh only when it keeps normals of its own: a
// prelit mesh's normal slots overlap its vertex colours.
bool WriteNormals(QzMesh* mesh, const WyCompressedVector* normals, int count) {
    // The result tells the caller whether the mesh now holds the key's normals; on false,
    // FinishMorph has them built from the moved vertices instead.
    if (!normals || mesh->GetLitMode() == WYMESH_PRELITMODE) return false;
    std::uint32_t stride = 0;
    WyVector* out = mesh->GetNormalsPtr(&stride);
    if (!out) return false;
    // The callers count modifier vertices, while the normals are stored per mesh vertex, so the
    // smaller of the two counts bounds the writes.
    count = std::min(count, mesh->GetVertexCount());
    for (int i = 0; i < count; ++i) *At<WyVector>(out, stride, i) = WyUncompressVector(normals[i]);
    mesh->NormalChanged();
    return true;
}

// Comes after the last vertex write of a morph step, since the normals are rebuilt from the new
// positions.
void FinishMorph(QzMesh* mesh, bool normalsWritten) {
    mesh->VertexMove();
    if (normalsWritten)
        mesh->BuildFaceNormals();
    else
        mesh->BuildNormals();
}

// Gives CreateQzObjectAnimation the argument-free form the factory table takes. The static object
// below registers it during static initialisation, so it is in place without an explicit call.
QzObject* NewObjectAnimation() { return CreateQzObjectAnimation(nullptr); }
struct ObjectAnimationFactory {
    ObjectAnimationFactory() { QzRegisterObjectFactory(QZCID_OBJECTANIMATION, &NewObjectAnimation); }
} gObjectAnimationFactory;

}  // namespace

QzObjectAnimation* CreateQzObjectAnimation(const char* name) { return new QzObjectAnimation(name); }

QzObjectAnimation::QzObjectAnimation(const char* name) : QzObject(name) {}

QzObjectAnimation::~QzObjectAnimation() {
    Clear();
    // Swapping with an empty vector gives the memory back, which clear() would not. The scratch is
    // shared, so the next blend of two merged morphs has to allocate it again, whichever animation
    // does it.
    std::vector<MorphScratch>().swap(gMorphDataScratch);
}

// Sources are held by id and looked up at each use, so a deleted source reads as null. The
// comparison with the own id is needed besides BeingMerged, because StepEntity asks for its
// sources without putting this animation on the stack.
QzObjectAnimation* QzObjectAnimation::Source(QZ_ID id) {
    if (!id || id == GetID()) return nullptr;
    QzObject* o = QzGetObject(id);
    if (!o || o->GetClassID() != QZCID_OBJECTANIMATION) return nullptr;
    auto* source = static_cast<QzObjectAnimation*>(o);
    return BeingMerged(source) ? nullptr : source;
}

QzObjectAnimation* QzObjectAnimation::GetFirstSource() { return Source(firstSource_); }
QzObjectAnimation* QzObjectAnimation::GetSecondSource() { return Source(secondSource_); }

// ---- entity ----

void QzObjectAnimation::Set3dEntity(Qz3dEntity* entity) {
    // A KeptStep record holds the entity's moveable and the outcome of tests on the entity, so a
    // change of entity has to be announced. The same call stands wherever else entity_ changes
    // outside Clear and CreateTransition's own reset.
    qzkeptstep::Changed();
    Qz3dEntity* previous = Get3dEntity();
    // The previous entity was looked up above, before its id is overwritten here. The new entity
    // is joined before the old one is left, and setting the same entity again does not remove the
    // animation from it.
    entity_ = entity ? entity->GetID() : 0;
    if (entity) entity->AddAnimation(this);
    if (previous && previous != entity) previous->RemoveAnimation(this);
}

// The class is checked at each lookup, derived classes included, so an id that names some other
// kind of object gives null instead of a bad cast.
Qz3dEntity* QzObjectAnimation::Get3dEntity() {
    if (!entity_) return nullptr;
    QzObject* o = QzGetObject(entity_);
    if (!o || !QzIsChildClassOf(o->GetClassID(), QZCID_3DENTITY)) return nullptr;
    return static_cast<Qz3dEntity*>(o);
}

// Adds up over calls: two translations by (1, 0, 0) shift the result by 2. The offset is applied
// when keys are evaluated and does not alter them; a merged animation adds its own on top of those
// its sources applied.
void QzObjectAnimation::Translate(WyVector* v) {
    if (v) translationOffset_ += *v;
}

// Multiplied onto the offset so far, so the order of several calls matters.
void QzObjectAnimation::Rotate(WyQuaternion* q) {
    if (q) rotationOffset_.Multiply(*q);
}

// ---- what the keys animate ----

#define QZ_MERGED_OR(own, call)                                           \
    int r = (own);                                                        \
    if (IsMerged()) {                                                     \
        DepthGuard guard(this);                                           \
        if (guard.ok) {                                                   \
            if (QzObjectAnimation* a = GetFirstSource()) r |= a->call();  \
            if (QzObjectAnimation* b = GetSecondSource()) r |= b->call(); \
        }                                                                 \
    }                                                                     \
    return r

// The macro combines the counts with a bitwise or, so for merged animations the result is a truth
// value and not a number of keys: sources with 4 and 3 position keys give 7.
int QzObjectAnimation::HasPositionInfo() { QZ_MERGED_OR(keys_.positionKeyCount, HasPositionInfo); }
int QzObjectAnimation::HasRotationInfo() { QZ_MERGED_OR(keys_.rotationKeyCount, HasRotationInfo); }
int QzObjectAnimation::HasScaleInfo() { QZ_MERGED_OR(keys_.scaleKeyCount, HasScaleInfo); }
int QzObjectAnimation::HasScaleRotInfo() { QZ_MERGED_OR(keys_.scaleRotationKeyCount, HasScaleRotInfo); }
int QzObjectAnimation::HasMorphInfo() { QZ_MERGED_OR(keys_.morphKeyCount, HasMorphInfo); }
// The first morph key stands for all of them here, and the plain path of StepEntity makes the same
// test. For a merged animation one source with normals is enough.
int QzObjectAnimation::HasMorphNormalInfo() {
    QZ_MERGED_OR(keys_.morphKeyCount > 0 && keys_.morphKeys[0].normals ? 1 : 0, HasMorphNormalInfo);
}

#undef QZ_MERGED_OR

// The larger count of the two sources, which is the size a buffer for GetMorphData needs. Two
// different counts, such as 100 and 80, give 100 although GetMorphData then writes nothing.
int QzObjectAnimation::GetMorphVertexCount() {
    if (!IsMerged()) return keys_.morphVertexCount;
    DepthGuard guard(this);
    if (!guard.ok) return 0;
    QzObjectAnimation* a = GetFirstSource();
    QzObjectAnimation* b = GetSecondSource();
    return std::max(a ? a->GetMorphVertexCount() : 0, b ? b->GetMorphVertexCount() : 0);
}

// ---- evaluation ----

void QzObjectAnimation::GetKeys(float step, WyQuaternion* rotation, WyVector* position, WyVector* scale,
                                WyQuaternion* scaleRotation, float* factor) {
    // A plain animation writes just the outputs it has keys for and that its flags do not exclude;
    // the others keep what the caller put there, so preset them. Any output pointer may be null.
    step = ClampStep(step);
    if (IsMerged()) {
        WyQuaternion rot[2], srot[2];
        WyVector pos[2], scl[2];
        // Both sources start from the caller's factor, so a source without a usable scale-rotation
        // key passes it on unchanged.
        float fac[2] = {factor ? *factor : 1.0f, factor ? *factor : 1.0f};
        DepthGuard guard(this);
        if (guard.ok) {
            QzObjectAnimation* sources[2] = {GetFirstSource(), GetSecondSource()};
            for (int s = 0; s < 2; ++s)
                if (sources[s])
                    sources[s]->GetKeys(step, rotation ? &rot[s] : nullptr, position ? &pos[s] : nullptr,
                                        scale ? &scl[s] : nullptr, scaleRotation ? &srot[s] : nullptr, &fac[s]);
        }
        const float m = mergeFactor_;
        if (scaleRotation) scaleRotation->Slerp(m, srot[0], srot[1]);
        // The factor is chosen, not blended: up to and including m = 0.5 the first source supplies
        // it, above that the second.
        if (factor) *factor = m > 0.5f ? fac[1] : fac[0];
        if (position) *position = Lerp(m, pos[0], pos[1]) + translationOffset_;
        if (scale) *scale = Lerp(m, scl[0], scl[1]);
        if (rotation) {
            rotation->Slerp(m, rot[0], rot[1]);
            rotation->Multiply(rotationOffset_);
            rotation->Normalize();
        }
        return;
    }
    // Keys are placed in the units of the length: step 0.25 of a length of 40 looks up time 10.
    const float t = step * keys_.length;
    if (position && !(flags_ & QZOBJANIM_NOPOSITION) && keys_.positionKeyCount > 0)
        *position =
            SearchVector(keys_.positionKeys, keys_.positionKeyCount, t, &QzPositionKey::pos) + translationOffset_;
    if (scale && !(flags_ & QZOBJANIM_NOSCALE) && keys_.scaleKeyCount > 0)
        *scale = SearchVector(keys_.scaleKeys, keys_.scaleKeyCount, t, &QzScaleKey::scale);
    if (rotation && !(flags_ & QZOBJANIM_NOROTATION) && keys_.rotationKeyCount > 0) {
        float u = 0.0f;
        *rotation = SearchQuaternion(keys_.rotationKeys, keys_.rotationKeyCount, t, nullptr, &u);
        rotation->Multiply(rotationOffset_);
        rotation->Normalize();
    }
    if (scaleRotation && !(flags_ & QZOBJANIM_NOSCALEROTATION) && keys_.scaleRotationKeyCount > 0) {
        float u = 0.0f;
        int i = 0;
        const int n = keys_.scaleRotationKeyCount;
        *scaleRotation = SearchQuaternion(keys_.scaleRotationKeys, n, t, &i, &u);
        // Takes the factor of the nearer key: between keys 1 and 2, a u of 0.7 picks key 2 and 0.3
        // picks key 1. At or before the first key and beyond the last one the caller's factor
        // stays.
        if (factor && i > 0 && i < n) *factor = keys_.scaleRotationKeys[u > 0.5f ? i : i - 1].factor;
    }
}

void QzObjectAnimation::GetVelocity(float step, WyVector* velocity) {
    // The velocity is the change of position over one unit of key time, found by evaluating the
    // keys twice. It stays zero without an entity that has a moveable, or without a positive
    // length.
    if (!velocity) return;
    *velocity = WyVector(0.0f, 0.0f, 0.0f);
    Qz3dEntity* entity = Get3dEntity();
    const float length = keys_.length;
    if (!entity || !entity->GetWyMoveable() || !(length > 0.0f)) return;
    WyVector p1, p0;
    GetKeys(step, nullptr, &p1, nullptr, nullptr, nullptr);
    // Looks one unit ahead, or one back where that would pass the end. With length 50, step 0.5
    // compares times 25 and 26, and step 1 compares 50 and 49. The subtraction below is ordered so
    // that the later position comes first in both cases.
    float neighbour = (step * length + 1.0f) / length;
    if (step * length + 1.0f > length) neighbour = (step * length - 1.0f) / length;
    GetKeys(neighbour, nullptr, &p0, nullptr, nullptr, nullptr);
    *velocity = step > neighbour ? p1 - p0 : p0 - p1;
}

void QzObjectAnimation::GetMorphData(float step, WyVector* positions, WyCompressedVector* normals) {
    // Either output may be null; one that is given must hold GetMorphVertexCount() elements. Where
    // sources or keys do not fit together the buffers are left untouched.
    if (!positions && !normals) return;
    if (IsMerged()) {
        DepthGuard guard(this);
        if (!guard.ok) return;
        QzObjectAnimation* a = GetFirstSource();
        QzObjectAnimation* b = GetSecondSource();
        if (!a || !b) return;
        const int na = a->GetMorphVertexCount();
        const int nb = b->GetMorphVertexCount();
        if (na > 0 && nb <= 0) {
            // A source without morph vertices takes no part, so the other is played in full
            // whatever the merge factor says.
            a->GetMorphData(step, positions, normals);
        } else if (nb > 0 && na <= 0) {
            b->GetMorphData(step, positions, normals);
        } else if (na > 0 && na == nb) {
            // The first source writes straight into the caller's buffers, so scratch is needed for
            // the second one alone.
            a->GetMorphData(step, positions, normals);
            // Each nesting level has its own scratch pair: b may be merged too.
            const int level = gMergeDepth - 1;
            b->GetMorphData(step, MorphDataScratch(level, nb).positions.data(),
                            normals ? MorphDataScratch(level, nb).normals.data() : nullptr);
            // Fetched again after the nested call: evaluating b may have grown gMorphDataScratch,
            // which would leave an earlier reference dangling.
            MorphScratch& s = MorphDataScratch(level, nb);
            const float m = mergeFactor_;
            if (positions)
                for (int i = 0; i < na; ++i)
                    positions[i] = positions[i] + (s.positions[static_cast<std::size_t>(i)] - positions[i]) * m;
            if (normals)
                for (int i = 0; i < na; ++i)
                    normals[i] = QzBlendCompressedVector(normals[i], s.normals[static_cast<std::size_t>(i)], m);
        }
        return;
    }
    const int count = keys_.morphKeyCount;
    const int n = keys_.morphVertexCount;
    if (count <= 0 || n <= 0) return;
    const QzMorphKey* k = keys_.morphKeys;
    float u = 0.0f;
    int i = SearchKeys(k, count, ClampStep(step) * keys_.length, &u);
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(WyVector);
    const std::size_t normalBytes = static_cast<std::size_t>(n) * sizeof(WyCompressedVector);
    // The end keys are held here, whereas the plain path of StepEntity blends from the last key
    // back to the first.
    if (i == 0 || i == count) {
        const QzMorphKey& key = k[i == 0 ? 0 : count - 1];
        if (positions && key.positions) std::memcpy(positions, key.positions, bytes);
        if (normals && key.normals) std::memcpy(normals, key.normals, normalBytes);
        return;
    }
    const QzMorphKey& a = k[i - 1];
    const QzMorphKey& b = k[i];
    if (positions && a.positions && b.positions)
        InterpolateVectorArray(positions, a.positions, b.positions, u, n, sizeof(WyVector), sizeof(WyVector));
    if (normals && a.normals && b.normals)
        for (int v = 0; v < n; ++v) normals[v] = QzBlendCompressedVector(a.normals[v], b.normals[v], u);
}

// ---- application ----

QZERROR QzObjectAnimation::SetStep(float step, QzAnimation* caller) { return StepEntity(step, caller, Get3dEntity()); }

QZERROR QzObjectAnimation::StepEntity(float step, QzAnimation* caller, Qz3dEntity* entity) {
    step = ClampStep(step);
    // Recorded before the tests below, so the current step moves on even when nothing is applied
    // to an entity.
    currentStep_ = step;
    const float t = step * keys_.length;
    if (!entity) return QZERR_INVALIDANIMATION;
    // QZ_NOCALLER gets past an entity that ignores animations; a null caller does not.
    if (caller != QZ_NOCALLER && entity->AreAnimationIgnored()) return QZ_OK;
    if (entity->GetClassID() == QZCID_BODYPART) {
        const QZ_ID exclusive = static_cast<QzBodyPart*>(entity)->GetExclusiveAnimationId();
        // QZ_NOCALLER is a marker and must not be dereferenced, hence the test. It counts as id 0,
        // so a body part with an exclusive animation refuses it as it does a null caller.
        const QZ_ID callerId = (caller && caller != QZ_NOCALLER) ? static_cast<QzObject*>(caller)->GetID() : 0;
        if (exclusive && exclusive != callerId) return QZ_OK;
    }
    const std::uint32_t excluded = QZOBJANIM_NOPOSITION | QZOBJANIM_NOROTATION | QZOBJANIM_NOSCALE | QZOBJANIM_NOMORPH;
    if ((flags_ & excluded) == excluded) return QZ_OK;

    WyMatrix local;
    // The starting matrix matters because components without keys are taken over from it.
    entity->GetLocalMatrix(local);

    if (IsMerged()) {
        QzObjectAnimation* a = GetFirstSource();
        QzObjectAnimation* b = GetSecondSource();
        if (!a || !b) return QZERR_INVALIDANIMATION;
        const float m = mergeFactor_;
        const bool srA = a->HasScaleRotInfo() != 0, srB = b->HasScaleRotInfo() != 0;
        // A pair of pure morph animations skips this block, so the entity's matrix is not
        // overwritten with blended default values.
        if (a->HasScaleInfo() || a->HasRotationInfo() || srA || a->HasPositionInfo() || b->HasScaleInfo() ||
            b->HasRotationInfo() || srB || b->HasPositionInfo()) {
            WyQuaternion rot[2];
            // Starts as the identity, because a source without scale-rotation keys is passed a
            // null pointer and leaves its entry as set here.
            WyQuaternion srot[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
            WyVector pos[2], scl[2];
            float fac[2] = {1.0f, 1.0f};
            a->GetKeys(step, &rot[0], &pos[0], &scl[0], srA ? &srot[0] : nullptr, &fac[0]);
            b->GetKeys(step, &rot[1], &pos[1], &scl[1], srB ? &srot[1] : nullptr, &fac[1]);
            const WyVector position = Lerp(m, pos[0], pos[1]) + translationOffset_;
            const WyVector scale = Lerp(m, scl[0], scl[1]);
            WyQuaternion rotation = Slerp(m, rot[0], rot[1]);
            rotation.Multiply(rotationOffset_);
            if (srA || srB)
                ComposeWithScaleRotation(local, rotation, scale, Slerp(m, srot[0], srot[1]));
            else
                ComposeRotationScale(local, rotation, scale);
            local.SetRow(3, position);
            entity->SetLocalMatrix(local, 0);
        }
        QzMesh* mesh = entity->GetCurrentMesh();
        if (!mesh) return QZ_OK;
        const int na = a->GetMorphVertexCount(), nb = b->GetMorphVertexCount();
        const int v = mesh->GetModifierVertexCount();
        if ((na <= 0 && nb <= 0) || (v != na && v != nb)) return QZ_OK;
        const bool normalsA = a->HasMorphNormalInfo() != 0, normalsB = b->HasMorphNormalInfo() != 0;
        const WyVector* positions = nullptr;
        const WyCompressedVector* normals = nullptr;
        if (na == nb) {
            const std::size_t n = static_cast<std::size_t>(na);
            MorphScratch& scratch = StepScratch(n);
            WyVector* p = scratch.positions.data();
            WyCompressedVector* c = scratch.normals.data();
            a->GetMorphData(step, p, normalsA ? c : nullptr);
            b->GetMorphData(step, p + n, normalsB ? c + n : nullptr);
            // Blends in place into the first half. The second half is left whole, since its
            // normals are used directly when the second source alone has any.
            for (std::size_t i = 0; i < n; ++i) p[i] = p[i] + (p[n + i] - p[i]) * m;
            if (normalsA && normalsB) {
                for (std::size_t i = 0; i < n; ++i) c[i] = QzBlendCompressedVector(c[i], c[n + i], m);
                normals = c;
            } else if (normalsA) {
                normals = c;
            } else if (normalsB) {
                normals = c + n;
            }
            positions = p;
        } else if (na > 0 && nb > 0) {
            // Two morphs with different vertex counts have no matching vertices to blend.
            return QZ_OK;
        } else {
            QzObjectAnimation* only = na > 0 ? a : b;
            const bool withNormals = na > 0 ? normalsA : normalsB;
            const std::size_t n = static_cast<std::size_t>(std::max(na, nb));
            // Needed although the counts were tested above: with na = 100, nb = 0 and a mesh of v
            // = 0, the earlier test passes through v == nb.
            if (static_cast<int>(n) != v) return QZ_OK;
            MorphScratch& scratch = StepScratch(n);
            only->GetMorphData(step, scratch.positions.data(), withNormals ? scratch.normals.data() : nullptr);
            positions = scratch.positions.data();
            if (withNormals) normals = scratch.normals.data();
        }
        std::uint32_t stride = 0;
        WyVector* vertices = mesh->GetModifierVertices(&stride);
        if (!vertices) return QZ_OK;
        for (int i = 0; i < v; ++i) *At<WyVector>(vertices, stride, i) = positions[i];
        mesh->VertexMove();
        if (!normals) {
            mesh->BuildNormals();
        } else {
            WriteNormals(mesh, normals, v);
            mesh->BuildFaceNormals();
        }
        return QZ_OK;
    }

    // Plain animation: morph first.
    QzMesh* mesh = keys_.morphKeyCount > 0 && !(flags_ & QZOBJANIM_NOMORPH) ? entity->GetCurrentMesh() : nullptr;
    const int n = keys_.morphVertexCount;
    // On a mismatch of vertex counts the morph is left out, but the transform keys below still
    // apply.
    if (mesh && n > 0 && mesh->GetModifierVertexCount() == n) {
        std::uint32_t stride = 0;
        WyVector* vertices = mesh->GetModifierVertices(&stride);
        const QzMorphKey* k = keys_.morphKeys;
        const int count = keys_.morphKeyCount;
        float u = 0.0f;
        const int i = SearchKeys(k, count, t, &u);
        const QzMorphKey* from = &k[0];
        const QzMorphKey* to = nullptr;
        if (i > 0 && i < count) {
            from = &k[i - 1];
            to = &k[i];
        } else if (i == count) {
            // Past the last key the animation wraps round to the first.
            from = &k[count - 1];
            to = &k[0];
            // Example: length 100, last key at 80, t = 90 gives (90 - 80) / (100 - 80) = 0.5,
            // halfway back to the first key. The divisor is positive, because t lies beyond the
            // last key and does not exceed the length.
            u = (t - from->time) / (keys_.length - from->time);
        }
        if (vertices && from->positions) {
            if (!to)
                for (int v = 0; v < n; ++v) *At<WyVector>(vertices, stride, v) = from->positions[v];
            else if (to->positions)
                InterpolateVectorArray(vertices, from->positions, to->positions, u, n, static_cast<int>(stride),
                                       sizeof(WyVector));
        }
        bool normalsWritten = false;
        if (k[0].normals && from->normals) {
            if (!to) {
                normalsWritten = WriteNormals(mesh, from->normals, n);
            } else if (to->normals) {
                // The shared step scratch is free at this point: the merged path, its other user,
                // returns before reaching here.
                std::vector<WyCompressedVector>& blended = gStepScratch.normals;
                if (blended.size() < static_cast<std::size_t>(n)) blended.resize(static_cast<std::size_t>(n));
                for (int v = 0; v < n; ++v)
                    blended[static_cast<std::size_t>(v)] = QzBlendCompressedVector(from->normals[v], to->normals[v], u);
                normalsWritten = WriteNormals(mesh, blended.data(), n);
            }
        }
        // Also reached when the keys lack normals on either side; the flag is then false and the
        // normals are built from the vertices.
        FinishMorph(mesh, normalsWritten);
    }

    // Without transform keys the matrix is not written back, so a pure morph leaves the entity's
    // placement alone.
    if (!keys_.scaleKeyCount && !keys_.positionKeyCount && !keys_.rotationKeyCount && !keys_.scaleRotationKeyCount)
        return QZ_OK;
    WyVector position, scale;
    WyQuaternion rotation, scaleRotation;
    bool hasPosition = false, hasRotation = false, hasScaleRotation = false, hasScale = false;
    if (!(flags_ & QZOBJANIM_NOPOSITION) && keys_.positionKeyCount > 0) {
        position =
            SearchVector(keys_.positionKeys, keys_.positionKeyCount, t, &QzPositionKey::pos) + translationOffset_;
        hasPosition = true;
    }
    if (!(flags_ & QZOBJANIM_NOROTATION) && keys_.rotationKeyCount > 0) {
        float u = 0.0f;
        rotation = SearchQuaternion(keys_.rotationKeys, keys_.rotationKeyCount, t, nullptr, &u);
        rotation.Multiply(rotationOffset_);
        hasRotation = true;
    }
    if (!(flags_ & QZOBJANIM_NOSCALEROTATION) && keys_.scaleRotationKeyCount > 0) {
        float u = 0.0f;
        scaleRotation = SearchQuaternion(keys_.scaleRotationKeys, keys_.scaleRotationKeyCount, t, nullptr, &u);
        hasScaleRotation = true;
    }
    if (!(flags_ & QZOBJANIM_NOSCALE) && keys_.scaleKeyCount > 0) {
        scale = SearchVector(keys_.scaleKeys, keys_.scaleKeyCount, t, &QzScaleKey::scale);
        hasScale = true;
    }
    // ComposeLocal is enough without scale-rotation keys, and also when a position is the one
    // thing to apply. Otherwise the stretch along turned axes has to be rebuilt as a whole.
    if (keys_.scaleRotationKeyCount == 0 || (hasPosition && !hasRotation && !hasScaleRotation && !hasScale)) {
        ComposeLocal(local, hasPosition ? &position : nullptr, hasRotation ? &rotation : nullptr,
                     hasScale ? &scale : nullptr);
    } else {
        // Asks the decomposition just for the parts the keys did not supply; a null pointer
        // protects a value already evaluated. After this call all four parts are set.
        Wy3DDecomposeMatrixTotalPtr(&local, hasRotation ? nullptr : &rotation, hasPosition ? nullptr : &position,
                                    hasScale ? nullptr : &scale, hasScaleRotation ? nullptr : &scaleRotation);
        rotation.Normalize();
        ComposeWithScaleRotation(local, rotation, scale, scaleRotation);
        local.SetRow(3, position);
    }
    entity->SetLocalMatrix(local, 0);
    return QZ_OK;
}

// Builds the record for StepKept and StepKeptLocal. Early returns leave byKeys as the record's
// default, so test it before taking the short way. The caller must not be null, as its id is read
// for a body part with an exclusive animation.
QzObjectAnimation::KeptStep QzObjectAnimation::Keep(QzAnimation* caller) {
    // Growing KeptStep with another field trips this assertion, so a changed layout has to be a
    // deliberate choice.
    static_assert(sizeof(KeptStep) == 128, "a kept record is two cache lines");
    KeptStep k;
    k.animation = this;
    Qz3dEntity* entity = Get3dEntity();
    if (!entity) return k;
    k.hasEntity = true;
    k.moveable = entity->GetWyMoveable();
    // The tests StepEntity makes of the entity before it reads the keys.
    if (entity->AreAnimationIgnored()) k.passed = true;
    if (entity->GetClassID() == QZCID_BODYPART) {
        const QZ_ID exclusive = static_cast<QzBodyPart*>(entity)->GetExclusiveAnimationId();
        if (exclusive && exclusive != static_cast<QzObject*>(caller)->GetID()) k.passed = true;
    }
    // Only position and rotation keys are kept: the other kinds take
    // StepEntity's way, as do keys out of time order.
    const QzKeyBlock& keys = keys_;
    // A single scale, scale-rotation or morph key is enough to rule out the short way, whatever
    // the exclusion flags say.
    if (keys.scaleKeyCount > 0 || keys.scaleRotationKeyCount > 0 || keys.morphKeyCount > 0) return k;
    if (!StrictlyIncreasing(keys.positionKeys, keys.positionKeyCount) ||
        !StrictlyIncreasing(keys.rotationKeys, keys.rotationKeyCount))
        return k;
    k.byKeys = k.moveable != nullptr;
    // Length and counts are copies, while the key arrays are still read through keys_. After an
    // edit of the keys the record has to be made anew, or counts and arrays no longer match.
    k.length = keys.length;
    k.positionCount = keys.positionKeyCount;
    k.rotationCount = keys.rotationKeyCount;
    return k;
}

void QzObjectAnimation::StepKept(float step, QzAnimation* caller, KeptStep& k) {
    step = ClampStep(step);
    // The merged flag is tested here again because it is read live; such an animation goes the
    // full way through StepEntity. A passed record just notes the step.
    if (k.passed || (flags_ & QZOBJANIM_MERGED)) {
        currentStep_ = step;
        if (!k.passed) StepEntity(step, caller, Get3dEntity());
        return;
    }
    WyMatrix local;
    // Reads and writes the matrix directly at the engine's moveable, without the entity's methods,
    // so k.moveable must be set by the time this point is reached.
    QzRenderCall(&Wy3DFunctionTable::WyMoveable_GetLocalMatrix, k.moveable, &local);
    if (StepKeptLocal(step, k, local) > 0)
        QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetLocalMatrix, k.moveable, &local, 0);
}

// Returns 1 when local was changed and has to be written back, 0 when there is nothing to apply,
// and -1 for a merged animation, which the caller must step another way. On entry local must hold
// the present matrix, as the parts without keys are kept from it.
int QzObjectAnimation::StepKeptLocal(float step, KeptStep& k, WyMatrix& local) {
    step = ClampStep(step);
    currentStep_ = step;
    if (k.passed) return 0;
    // The flags and offsets are read here, not kept: the character re-centres
    // its root animation at every frame.
    if (flags_ & QZOBJANIM_MERGED) return -1;
    const std::uint32_t excluded = QZOBJANIM_NOPOSITION | QZOBJANIM_NOROTATION | QZOBJANIM_NOSCALE | QZOBJANIM_NOMORPH;
    if ((flags_ & excluded) == excluded) return 0;
    if (!k.positionCount && !k.rotationCount) return 0;
    const float t = step * k.length;
    const bool hasPosition = !(flags_ & QZOBJANIM_NOPOSITION) && k.positionCount > 0;
    const bool hasRotation = !(flags_ & QZOBJANIM_NOROTATION) && k.rotationCount > 0;
    WyVector position;
    WyQuaternion rotation;
    if (hasPosition) {
        // The blend is written as in SearchVector, so that the kept way and StepEntity give the
        // same position to the bit.
        position = KeptValue(keys_.positionKeys, k.positionCount, &QzPositionKey::pos, t, k.positionIndex,
                             k.positionFrom, k.positionTo, k.positionA, k.positionB,
                             [](float u, const WyVector& a, const WyVector& b) { return a + (b - a) * u; });
        position = position + translationOffset_;
    }
    if (hasRotation) {
        rotation = KeptRotation(keys_.rotationKeys, t, k);
        rotation.Multiply(rotationOffset_);
    }
    ComposeLocal(local, hasPosition ? &position : nullptr, hasRotation ? &rotation : nullptr, nullptr);
    // Announced here because the matrix is written back without Qz3dEntity::SetLocalMatrix; the
    // callers with a result of 1 do the writing.
    qzentityedits::Changed();
    return 1;
}

QZERROR QzObjectAnimation::SetFrame(float frame, QzAnimation* caller) {
    // Guards the division. Frames outside the length are clamped later by StepEntity: with length
    // 60, frame 30 is step 0.5 and frame 90 becomes step 1.
    if (keys_.length == 0.0f) return QZERR_INVALIDANIMATION;
    return SetStep(frame / keys_.length, caller);
}

// Stores the entity's present local matrix as keys. The time is a key time, not a step, and the
// flags argument is not used. Since a scale key is added too, Keep no longer offers the short way
// for this animation afterwards.
QZERROR QzObjectAnimation::SetCurrentAsKey(float time, QZ_OBJECTANIMATION_FLAGS) {
    Qz3dEntity* entity = Get3dEntity();
    if (!entity) return QZERR_INVALIDANIMATION;
    WyMatrix local;
    entity->GetLocalMatrix(local);
    WyQuaternion rotation;
    WyVector position, scale;
    // Where scale-rotation keys exist, the matrix is split into four parts, so that the new
    // rotation and scale agree with the scale-rotation key stored with them.
    if (keys_.scaleRotationKeyCount == 0) {
        rotation.FromMatrix(local);
        position = local.GetRow(3);
        scale = RowLengths(local);
        keys_.AddRotationKey(time, &rotation);
        keys_.AddPositionKey(time, &position);
        keys_.AddScaleKey(time, &scale);
    } else {
        WyQuaternion scaleRotation;
        Wy3DDecomposeMatrixTotal(&local, &rotation, &position, &scale, &scaleRotation);
        keys_.AddRotationKey(time, &rotation);
        keys_.AddPositionKey(time, &position);
        keys_.AddScaleKey(time, &scale);
        keys_.AddScaleRotationKey(time, &scaleRotation, 1.0f);
    }
    return QZ_OK;
}

// ---- construction from other animations ----

QzObjectAnimation* QzObjectAnimation::CreateMergedAnimation(QzObjectAnimation* other) {
    // The merged animation has no keys of its own, just the ids of its two sources, so later edits
    // of the sources show in it. Without another animation the second id is 0 and StepEntity
    // answers with an error.
    QzObjectAnimation* merged = CreateQzObjectAnimation(GetName());
    if (!merged) return nullptr;
    // Sources are sampled by step, not by time. With lengths 40 and 60 the merged length is 60,
    // and step 0.5 reads the sources at 20 and 30.
    merged->SetLength(std::max(GetLength(), other ? other->GetLength() : 0.0f));
    merged->flags_ |= QZOBJANIM_MERGED;
    merged->firstSource_ = GetID();
    merged->secondSource_ = other ? other->GetID() : 0;
    merged->Set3dEntity(Get3dEntity());
    merged->mergeFactor_ = 0.5f;
    return merged;
}

void QzObjectAnimation::CreateTransition(float length, QzObjectAnimation* from, float fromStep, QzObjectAnimation* to,
                                         float toStep, int velocity, int keepOrientation) {
    static WyQuaternion fromRotation, toRotation, fromScaleRotation, toScaleRotation;
    static WyVector fromPosition, toPosition, fromScale, toScale, fromVelocity, toVelocity;
    // The statics outlive the call, so they are reset first; otherwise a kind of key that is
    // missing this time would carry values from the previous transition.
    fromRotation = toRotation = fromScaleRotation = toScaleRotation = WyQuaternion();
    fromPosition = toPosition = fromScale = toScale = fromVelocity = toVelocity = WyVector();

    // A kind of transform key is created just when both animations have it.
    const bool both = from && to;
    const bool position = both && from->HasPositionInfo() && to->HasPositionInfo();
    const bool scale = both && from->HasScaleInfo() && to->HasScaleInfo();
    const bool rotation = both && from->HasRotationInfo() && to->HasRotationInfo();
    const bool scaleRotation = both && from->HasScaleRotInfo() && to->HasScaleRotInfo();
    float factor = 1.0f;
    if (from)
        from->GetKeys(fromStep, rotation ? &fromRotation : nullptr, position ? &fromPosition : nullptr,
                      scale ? &fromScale : nullptr, scaleRotation ? &fromScaleRotation : nullptr, &factor);
    if (to)
        to->GetKeys(toStep, rotation ? &toRotation : nullptr, position ? &toPosition : nullptr,
                    scale ? &toScale : nullptr, scaleRotation ? &toScaleRotation : nullptr, &factor);
    if (velocity && both) {
        // Like the key values, the velocities are read before Clear, as either animation may be
        // this one.
        from->GetVelocity(fromStep, &fromVelocity);
        to->GetVelocity(toStep, &toVelocity);
    }

    // Transitioning from itself: keep the current morph pose before the
    // keys are cleared.
    std::vector<WyVector> keptPositions;
    std::vector<WyCompressedVector> keptNormals;
    if (from == this && to && from->HasMorphInfo() && to->HasMorphInfo() &&
        from->GetMorphVertexCount() == to->GetMorphVertexCount() && from->GetMorphVertexCount() > 0) {
        const std::size_t n = static_cast<std::size_t>(from->GetMorphVertexCount());
        keptPositions.resize(n);
        if (from->HasMorphNormalInfo() && to->HasMorphNormalInfo()) keptNormals.resize(n);
        from->GetMorphData(fromStep, keptPositions.data(), keptNormals.empty() ? nullptr : keptNormals.data());
    }

    // Taken before the clear: `to` may be this animation.
    const QZ_ID toEntity = to ? to->entity_ : 0;
    Clear();
    entity_ = toEntity;
    keys_.SetLength(length);

    if (position) {
        if (velocity) {
            fromVelocity *= 0.4f;
            toVelocity *= 0.4f;
            // One key per whole unit of length, plus the one at the start. A length below 1 gives
            // n = 0 and a single key at time 0.
            const int n = static_cast<int>(length);
            WyVector p(0.0f, 0.0f, 0.0f);
            for (int i = 0; i <= n; ++i) {
                const float u = n > 0 ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
                keys_.AddPositionKey(u * length, &p);
                // The path starts at the origin and adds up the blended velocities. With scaled
                // velocities of 1 and 2 along x and a length of 2, the keys at 0, 1 and 2 get x =
                // 0, 1 and 2.5.
                p += fromVelocity + (toVelocity - fromVelocity) * u;
            }
        } else {
            keys_.AddPositionKey(0.0f, &fromPosition);
            keys_.AddPositionKey(length, &toPosition);
        }
    }
    if (scale) {
        keys_.AddScaleKey(0.0f, &fromScale);
        keys_.AddScaleKey(length, &toScale);
    }
    if (rotation) {
        // Two equal keys hold the identity over the whole transition instead of turning from one
        // pose to the other.
        if (keepOrientation) {
            const WyQuaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
            keys_.AddRotationKey(0.0f, &identity);
            keys_.AddRotationKey(length, &identity);
        } else {
            keys_.AddRotationKey(0.0f, &fromRotation);
            keys_.AddRotationKey(length, &toRotation);
        }
    }
    if (scaleRotation) {
        keys_.AddScaleRotationKey(0.0f, &fromScaleRotation, 1.0f);
        keys_.AddScaleRotationKey(length, &toScaleRotation, 1.0f);
    }

    // If `to` is this animation, its morph keys went with the clear and the transition ends here
    // without a morph.
    if (!to || !to->HasMorphInfo()) return;
    const int toCount = to->GetMorphVertexCount();
    // For a transition from itself this test fails after the clear, which leads to the branch with
    // the kept pose.
    if (from && from->HasMorphInfo()) {
        if (from->GetMorphVertexCount() != toCount) return;
        const int withNormals = from->HasMorphNormalInfo() && to->HasMorphNormalInfo();
        keys_.SetMorphVertexCount(toCount);
        // Both keys are added without data, then their buffers are looked up by time and filled by
        // GetMorphData.
        keys_.AddMorphKey(0.0f, nullptr, nullptr, withNormals);
        keys_.AddMorphKey(length, nullptr, nullptr, withNormals);
        from->GetMorphData(fromStep, keys_.GetMorphKey(0.0f), keys_.GetMorphKeyNormals(0.0f));
        to->GetMorphData(toStep, keys_.GetMorphKey(length), keys_.GetMorphKeyNormals(length));
    } else if (!keptPositions.empty()) {
        keys_.SetMorphVertexCount(toCount);
        keys_.AddMorphKey(0.0f, keptPositions.data(), keptNormals.empty() ? nullptr : keptNormals.data(),
                          !keptNormals.empty());
        keys_.AddMorphKey(length, nullptr, nullptr, !keptNormals.empty());
        to->GetMorphData(toStep, keys_.GetMorphKey(length), keys_.GetMorphKeyNormals(length));
    } else {
        // Without a starting morph the mesh's present shape becomes the first key. The entity is
        // that of `to`, whose id was stored right after the clear.
        Qz3dEntity* entity = Get3dEntity();
        QzMesh* mesh = entity ? entity->GetCurrentMesh() : nullptr;
        if (!mesh || toCount <= 0 || mesh->GetModifierVertexCount() != toCount) return;
        const int withNormals = to->HasMorphNormalInfo();
        keys_.SetMorphVertexCount(toCount);
        WyVector* first = keys_.AddMorphKey(0.0f, nullptr, nullptr, withNormals);
        WyCompressedVector* firstNormals = keys_.GetMorphKeyNormals(0.0f);
        std::uint32_t stride = 0, normalStride = 0;
        WyVector* vertices = mesh->GetModifierVertices(&stride);
        // A prelit mesh has no normals of its own (their slots hold colours).
        WyVector* meshNormals =
            firstNormals && mesh->GetLitMode() != WYMESH_PRELITMODE ? mesh->GetNormalsPtr(&normalStride) : nullptr;
        // There may be more morph vertices than mesh normals; this bound keeps the loop from
        // reading past them.
        const int meshVertices = mesh->GetVertexCount();
        for (int i = 0; i < toCount; ++i) {
            if (first && vertices) first[i] = *At<WyVector>(vertices, stride, i);
            if (firstNormals && meshNormals && i < meshVertices)
                firstNormals[i] = WyCompressVector(*At<WyVector>(meshNormals, normalStride, i));
        }
        keys_.AddMorphKey(length, nullptr, nullptr, withNormals);
        to->GetMorphData(toStep, keys_.GetMorphKey(length), keys_.GetMorphKeyNormals(length));
    }
}

void QzObjectAnimation::Clone(QzObjectAnimation* source) {
    // Cloning onto itself must stop before Clear, which would wipe the source. A null source
    // leaves this animation cleared.
    if (source == this) return;
    Clear();
    if (!source) return;
    keys_.Clone(&source->keys_);
    entity_ = source->entity_;
    firstSource_ = source->firstSource_;
    secondSource_ = source->secondSource_;
    mergeFactor_ = source->mergeFactor_;
    currentStep_ = source->currentStep_;
    // A merged copy must stay merged, or it would play its (empty) own keys.
    flags_ |= source->flags_ & QZOBJANIM_MERGED;
}

void QzObjectAnimation::Clear() {
    // The key block's clear counts the edit of the entity too.
    keys_.Clear();
    entity_ = 0;
    firstSource_ = 0;
    secondSource_ = 0;
    currentStep_ = 0.0f;
    // Drops the merged flag along with the exclusion flags, so the animation is a plain one again.
    // Clone relies on this and adds the source's merged flag afterwards.
    flags_ = QZOBJANIM_DEFAULT;
    mergeFactor_ = 0.5f;
}

void QzObjectAnimation::RemapIds() {
    QzObjectManager* om = QzGetObjectManager();
    if (!om) return;
    // An answer of 0 leaves the old id in place, here and for both sources below.
    const QZ_ID entity = om->RemapId(static_cast<int>(entity_));
    if (entity && entity != entity_) {
        qzkeptstep::Changed();
        entity_ = entity;
        // The remapped entity has to be told of this animation, as writing the id alone does not
        // do that.
        if (Qz3dEntity* e = Get3dEntity()) e->AddAnimation(this);
    }
    if (const QZ_ID first = om->RemapId(static_cast<int>(firstSource_))) firstSource_ = first;
    if (const QZ_ID second = om->RemapId(static_cast<int>(secondSource_))) secondSource_ = second;
}

// ---- notifications and copies ----

int QzObjectAnimation::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (id && (id == firstSource_ || id == secondSource_ || id == entity_ || id == reservedId_)) return 1;
        return QzObject::Notify(kind, id, arg);
    case QZNOTIFY_DELETE:
        // Unused references are 0 themselves, so the test keeps an id of 0 from counting as a
        // match.
        if (id) {
            if (id == firstSource_) firstSource_ = 0;
            if (id == secondSource_) secondSource_ = 0;
            if (id == entity_) {
                entity_ = 0;
                qzkeptstep::Changed();
            }
        }
        return QzObject::Notify(kind, id, arg);
    case QZNOTIFY_GETSIZE:
        return keys_.GetMemoryEstimate() + QzObject::Notify(kind, id, arg) + 60;
    case QZNOTIFY_CHECK:
        // Clears references whose objects are gone. Unlike the delete notice, which is matched by
        // id, this looks each object up.
        if (firstSource_ && !QzGetObject(firstSource_)) firstSource_ = 0;
        if (secondSource_ && !QzGetObject(secondSource_)) secondSource_ = 0;
        if (entity_ && !QzGetObject(entity_)) {
            entity_ = 0;
            qzkeptstep::Changed();
        }
        return QzObject::Notify(kind, id, arg);
    default:
        return QzObject::Notify(kind, id, arg);
    }
}

// The state is taken over in CreateCopy through Clone, so no work is left here.
QZERROR QzObjectAnimation::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzObjectAnimation::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_OBJECTANIMATION, [&] { return CreateQzObjectAnimation(name); });
        r != QZ_OK)
        return r;
    // The base class copies its part first. Clone then clears the target and fills it, and it runs
    // just when the steps before it succeeded.
    const QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    static_cast<QzObjectAnimation*>(*target)->Clone(this);
    return QZ_OK;
}

void QzObjectAnimation::PreSave(QzFile*, std::uint32_t) {}
