// The control point of a 3D curve: its tangent-rule values, its movements
// (each of which updates the curve), state chunks and copies.
#include "Qz2/QzCurvePoint.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "scene/QzCopySupport.h"
#include "scene/QzCurveSupport.h"

using qzcurve::AsCurve;
using qzcurve::AsPoint;

namespace {

// Three floats in the order x, y, z, which ReadVector has to match.
void WriteVector(QzStateChunk* c, const WyVector& v) {
    c->WriteFloat(v.x);
    c->WriteFloat(v.y);
    c->WriteFloat(v.z);
}

// Separate statements fix the order of the reads; as arguments of one call their order would be
// unspecified.
WyVector ReadVector(QzStateChunk* c) {
    WyVector v;
    v.x = c->ReadFloat();
    v.y = c->ReadFloat();
    v.z = c->ReadFloat();
    return v;
}

QzObject* NewPoint() { return CreateQzCurvePoint(nullptr); }
// Registers NewPoint during static initialization through the static object below.
struct PointFactory {
    PointFactory() { QzRegisterObjectFactory(QZCID_CURVEPOINT, &NewPoint); }
} pointFactory;

}  // namespace

QzCurvePoint* CreateQzCurvePoint(const char* name) { return new (std::nothrow) QzCurvePoint(name); }

QzCurvePoint::QzCurvePoint(const char* name) : Qz3dEntity(name) {}

QzCurvePoint::~QzCurvePoint() = default;

// Looked up by id each time, so a curve that has been destroyed gives null instead of a stale
// pointer.
QzCurve* QzCurvePoint::GetCurve() { return AsCurve(QzGetObject(curve_)); }

// Sets the point's side of the link only: the curve's list and its Update are left to the caller,
// as in AddControlPoint. A null curve clears the link and leaves the parent as it is.
void QzCurvePoint::SetCurve(QzCurve* curve) {
    if (curve) {
        SetParent(curve, 1);
        curve_ = curve->GetID();
    } else {
        curve_ = 0;
    }
}

// Runs a full recomputation of the curve, including its mesh, so several setters in a row cost one
// each. A point without a curve does nothing.
void QzCurvePoint::UpdateCurve() {
    if (QzCurve* c = GetCurve()) c->Update();
}

int QzCurvePoint::NotifyUpdate() {
    UpdateCurve();
    return 0;
}

// Both tangents are scaled by 1 - tension, so 0 leaves them whole and 1 makes them zero.
void QzCurvePoint::SetTension(float t) {
    tension_ = t;
    UpdateCurve();
}

// At 0 the arriving and leaving tangents are equal; other values pull them apart and bend the path
// sharply at the point.
void QzCurvePoint::SetContinuity(float c) {
    continuity_ = c;
    UpdateCurve();
}

// Weighs the step from the previous point against the step to the next. With tension and
// continuity at 0, a bias of 1 makes both tangents the former and -1 the latter.
void QzCurvePoint::SetBias(float b) {
    bias_ = b;
    UpdateCurve();
}

// Applies to the segment that starts at this point; the one ending here follows the previous
// point's flag.
void QzCurvePoint::SetLinear(int linear) {
    linear_ = linear;
    UpdateCurve();
}

// Stores without updating the curve, because QzCurve::Update calls this for its points and would
// otherwise recurse. A null argument keeps the stored vector.
void QzCurvePoint::SetTangents(const WyVector* first, const WyVector* second) {
    if (first) first_ = *first;
    if (second) second_ = *second;
}

void QzCurvePoint::GetTangents(WyVector* first, WyVector* second) const {
    if (first) *first = first_;
    if (second) *second = second_;
}

// --- movements -------------------------------------------------------------------------

void QzCurvePoint::Rotate(WyVector* axis, float angle, Qz3dEntity* ref, int keepChildren) {
    // The base class moves the point first, since the curve's Update reads the position back from
    // it. The other movements that update the curve keep the same order.
    Qz3dEntity::Rotate(axis, angle, ref, keepChildren);
    UpdateCurve();
}

void QzCurvePoint::Translate(WyVector* v, Qz3dEntity* ref, int keepChildren) {
    Qz3dEntity::Translate(v, ref, keepChildren);
    UpdateCurve();
}

void QzCurvePoint::AddScale(WyVector* s, int keepChildren) {
    Qz3dEntity::AddScale(s, keepChildren);
    UpdateCurve();
}

void QzCurvePoint::SetPosition(WyVector* pos, Qz3dEntity* ref, int keepChildren) {
    Qz3dEntity::SetPosition(pos, ref, keepChildren);
    UpdateCurve();
}

void QzCurvePoint::SetOrientation(WyVector* dir, WyVector* up, WyVector* right, Qz3dEntity* ref, int keepChildren) {
    Qz3dEntity::SetOrientation(dir, up, right, ref, keepChildren);
    UpdateCurve();
}

void QzCurvePoint::SetQuaternion(WyQuaternion* q, Qz3dEntity* ref, int keepChildren) {
    Qz3dEntity::SetQuaternion(q, ref, keepChildren);
    UpdateCurve();
}

// Passes straight to the entity without an update: a point's own scale enters none of the values
// the curve computes.
void QzCurvePoint::SetScale(WyVector* s, int keepChildren) { Qz3dEntity::SetScale(s, keepChildren); }

int QzCurvePoint::ConstructWorldMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat) {
    // The result is held while the curve updates, so the caller still receives the entity's
    // answer.
    const int r = Qz3dEntity::ConstructWorldMatrix(pos, scale, quat);
    UpdateCurve();
    return r;
}

int QzCurvePoint::ConstructWorldMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                                         float sign) {
    const int r = Qz3dEntity::ConstructWorldMatrixEx(pos, scale, quat, shear, sign);
    UpdateCurve();
    return r;
}

int QzCurvePoint::ConstructLocalMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat) {
    const int r = Qz3dEntity::ConstructLocalMatrix(pos, scale, quat);
    UpdateCurve();
    return r;
}

int QzCurvePoint::ConstructLocalMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                                         float sign) {
    const int r = Qz3dEntity::ConstructLocalMatrixEx(pos, scale, quat, shear, sign);
    UpdateCurve();
    return r;
}

// --- notifications ---------------------------------------------------------------------

// As an entity, and its curve: only a curve, whose every deletion an
// entity hears, can be one.
static const bool kCurvePointDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzCurvePoint), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzCurvePoint::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_DELETE:
        // Once the curve is gone the link is cleared, and later movements no longer try to update
        // it.
        if (curve_ && id == curve_) curve_ = 0;
        break;
    case QZNOTIFY_GETSIZE:
        return Qz3dEntity::Notify(kind, id, arg) + 76;
    case QZNOTIFY_MOVE:
        // The notice ends here with 0 and is not passed on to the entity, unlike the other kinds.
        return NotifyUpdate();
    case QZNOTIFY_CHECK:
        if (curve_ && !QzGetObject(curve_)) curve_ = 0;
        break;
    default:
        break;
    }
    return Qz3dEntity::Notify(kind, id, arg);
}

// --- state chunks ----------------------------------------------------------------------

QzStateChunk* QzCurvePoint::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CURVEPOINT, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZCURVEPOINT_CHUNK_CURVE) {
        WyVector world;
        // Taken with no reference entity, and restored the same way in ReadPointBlocks, so the two
        // agree on the space used. The position written further down is the one the curve's Update
        // stored.
        GetPosition(&world, nullptr);
        c->WriteIdentifier(QZCURVEPOINT_CHUNK_CURVE);
        c->WriteObjectID(curve_);
        c->WriteDword(static_cast<std::uint32_t>(notTcb_));
        c->WriteDword(static_cast<std::uint32_t>(linear_));
        WriteVector(c, world);
    }
    if (flags & QZCURVEPOINT_CHUNK_TCB) {
        c->WriteIdentifier(QZCURVEPOINT_CHUNK_TCB);
        c->WriteFloat(tension_);
        c->WriteFloat(continuity_);
        c->WriteFloat(bias_);
    }
    if (flags & QZCURVEPOINT_CHUNK_POSITION) {
        c->WriteIdentifier(QZCURVEPOINT_CHUNK_POSITION);
        WriteVector(c, position_);
    }
    if (flags & QZCURVEPOINT_CHUNK_TANGENTS) {
        c->WriteIdentifier(QZCURVEPOINT_CHUNK_TANGENTS);
        WriteVector(c, first_);
        WriteVector(c, second_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

// Writes all four blocks whatever the flags, in the layout SaveState uses, so one reader serves
// both.
QzStateChunk* QzCurvePoint::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CURVEPOINT, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    WyVector world;
    GetPosition(&world, nullptr);
    c->WriteIdentifier(QZCURVEPOINT_CHUNK_CURVE);
    c->WriteObjectID(curve_);
    c->WriteDword(static_cast<std::uint32_t>(notTcb_));
    c->WriteDword(static_cast<std::uint32_t>(linear_));
    WriteVector(c, world);
    c->WriteIdentifier(QZCURVEPOINT_CHUNK_TCB);
    c->WriteFloat(tension_);
    c->WriteFloat(continuity_);
    c->WriteFloat(bias_);
    c->WriteIdentifier(QZCURVEPOINT_CHUNK_POSITION);
    WriteVector(c, position_);
    c->WriteIdentifier(QZCURVEPOINT_CHUNK_TANGENTS);
    WriteVector(c, first_);
    WriteVector(c, second_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

namespace {

// Shared by ReadState and Load, which pass in the point's own fields by reference. Reads inside a
// block must follow the order in which it was written, while the blocks themselves are found by
// identifier. A missing block leaves its values unchanged.
void ReadPointBlocks(QzCurvePoint* p, QzStateChunk* c, QZ_ID& curve, std::int32_t& notTcb, std::int32_t& linear,
                     float& tension, float& continuity, float& bias) {
    if (c->SeekIdentifier(QZCURVEPOINT_CHUNK_CURVE)) {
        curve = c->ReadObjectID(QZCID_CURVE);
        notTcb = c->ReadInt();
        linear = c->ReadInt();
        WyVector world = ReadVector(c);
        // The curve link has already been read into the point, so the update started by
        // SetPosition reaches that curve if it exists. The stored position and tangents are read
        // after this and replace what that update computed.
        p->SetPosition(&world, nullptr, 0);
    }
    if (c->SeekIdentifier(QZCURVEPOINT_CHUNK_TCB)) {
        tension = c->ReadFloat();
        continuity = c->ReadFloat();
        bias = c->ReadFloat();
    }
    if (c->SeekIdentifier(QZCURVEPOINT_CHUNK_POSITION)) p->SetCurvePosition(ReadVector(c));
    if (c->SeekIdentifier(QZCURVEPOINT_CHUNK_TANGENTS)) {
        const WyVector first = ReadVector(c);
        const WyVector second = ReadVector(c);
        p->SetTangents(&first, &second);
    }
}

}  // namespace

QZERROR QzCurvePoint::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::ReadState(chunk);
    ReadPointBlocks(this, chunk, curve_, notTcb_, linear_, tension_, continuity_, bias_);
    return QZ_OK;
}

QZERROR QzCurvePoint::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    ReadPointBlocks(this, chunk, curve_, notTcb_, linear_, tension_, continuity_, bias_);
    return QZ_OK;
}

// --- copies ----------------------------------------------------------------------------

void QzCurvePoint::CopyValuesInto(QzCurvePoint* target) const {
    // The fields are assigned directly so that no setter updates a curve for each value. The curve
    // link is left out on purpose of the callers: they decide which curve, if any, the copy
    // belongs to.
    target->tension_ = tension_;
    target->continuity_ = continuity_;
    target->bias_ = bias_;
    target->length_ = length_;
    target->position_ = position_;
    target->fitted_ = fitted_;
    target->first_ = first_;
    target->second_ = second_;
    target->linear_ = linear_;
    target->notTcb_ = notTcb_;
}

// A point copied through a copy context brings its values, so that a curve
// copied that way keeps its control points; the curve taking the copy sets
// its curve.
QZERROR QzCurvePoint::Copy(QzCopyContext* context) {
    QZERROR r = qzcopy::Begin(
        context, [] { return CreateQzCurvePoint(nullptr); }, [this](QzCopyContext* c) { return Qz3dEntity::Copy(c); });
    if (r != QZ_OK) return r;
    QzCurvePoint* target = AsPoint(*context->target);
    if (!target) return QZERR_INVALIDPARAMETER;
    qzcopy::Callback(this, context, target, QZCID_CURVEPOINT);
    // Comes after the callback, so the values here overwrite changes the callback made to these
    // fields of the target.
    CopyValuesInto(target);
    return QZ_OK;
}

QZERROR QzCurvePoint::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_CURVEPOINT, [&] { return CreateQzCurvePoint(name); }); r != QZ_OK)
        return r;
    QZERROR r = Qz3dEntity::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    auto* target = static_cast<QzCurvePoint*>(*out);
    // The copy is linked and parented to the source's curve but not entered in its list.
    // QzCurve::CreateCopy relies on that and then adds the copy to the new curve, which relinks
    // it. A source without a curve gives an unlinked copy.
    target->SetCurve(GetCurve());
    CopyValuesInto(target);
    return QZ_OK;
}
