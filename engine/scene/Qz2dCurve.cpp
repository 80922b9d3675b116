// 2D function curves and their control points: sorting by x, TCB tangents,
// Hermite segments, arc lengths, evaluation by arc-length fraction and by x.
#include "Qz2/Qz2dCurve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzCopySupport.h"

namespace {

// Flags word of a point in the curve's state chunk.
constexpr std::uint32_t kPointPresent = 0x10000000;
// A set bit means the stored tangents are used as they stand, so a flags word with only the
// present bit describes a TCB point on a Hermite segment.
constexpr std::uint32_t kPointNotTcb = 0x1;
constexpr std::uint32_t kPointLinear = 0x2;
// Bisection of GetY.
constexpr float kYTolerance = 0.00001f;
// The cap is what ends GetY when no position comes within the tolerance. A non-zero fitting
// coefficient moves the end points too, so an x near 0 or 1 may lie outside the fitted curve, and
// float halving stops making progress long before the cap.
constexpr int kYIterations = 1000;
// Samples of a Hermite segment when measuring its length.
constexpr int k2dLengthSamples = 100;

// Accepts the exact point class only, while AsCurve also takes classes derived from the curve.
// Null or an object of another class gives null, so callers can pass the result of an id lookup
// straight in.
Qz2dCurvePoint* AsPoint(QzObject* object) {
    return (object && object->GetClassID() == QZCID_2DCURVEPOINT) ? static_cast<Qz2dCurvePoint*>(object) : nullptr;
}

Qz2dCurve* AsCurve(QzObject* object) {
    return (object && QzIsChildClassOf(object, QZCID_2DCURVE)) ? static_cast<Qz2dCurve*>(object) : nullptr;
}

// Takes a snapshot of the list, so that callers can clear, rebuild or delete from the array while
// they loop over the ids. It moves the array's own cursor, so it must not be called inside another
// Reset/Next walk of the same array. A null array gives an empty list.
std::vector<QZ_ID> PointIds(QzObjectArray* array) {
    std::vector<QZ_ID> ids;
    if (!array) return ids;
    for (array->Reset(); !array->EndOfList(); array->Next()) ids.push_back(array->GetDataId());
    return ids;
}

// The points that belonged to `curve` before a read and no longer are in
// its list are its own leftovers: they are deleted.
void DeleteLeftovers(Qz2dCurve* curve, QzObjectArray* list, const std::vector<QZ_ID>& before) {
    for (QZ_ID id : before) {
        // An id from the snapshot may no longer resolve to a point; such ids are skipped, as are
        // points that the list read in has kept.
        Qz2dCurvePoint* p = AsPoint(QzGetObject(id));
        if (!p || list->GetPosition(id) >= 0) continue;
        // A point that has meanwhile been attached to another curve is left alone; only points of
        // this curve or of no curve are deleted.
        if (p->GetCurveId() == curve->GetID() || p->GetCurveId() == 0) QzDeleteObject(p);
    }
}

// The four weights blend the end points and the end tangents. At s = 0 the result is p0 and at s =
// 1 it is p1; at s = 0.5 the points weigh 0.5 each and the tangents 0.125 and -0.125. When both
// tangents have the x extent of the segment, x reduces to p0.x + s * (p1.x - p0.x).
Wy2DVector Hermite(const Wy2DVector& p0, const Wy2DVector& p1, const Wy2DVector& t0, const Wy2DVector& t1, float s) {
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h01 = 3 * s2 - 2 * s3, h10 = s3 - 2 * s2 + s, h11 = s3 - s2;
    return {h00 * p0.x + h01 * p1.x + h10 * t0.x + h11 * t1.x, h00 * p0.y + h01 * p1.y + h10 * t0.y + h11 * t1.y};
}

float Distance(const Wy2DVector& a, const Wy2DVector& b) { return std::hypot(b.x - a.x, b.y - a.y); }

Wy2DVector Scaled(const Wy2DVector& v, float k) { return {v.x * k, v.y * k}; }

QzObject* New2dPoint() { return CreateQz2dCurvePoint(nullptr); }
// Curves the file reader creates get their points from the file.
QzObject* NewCurveForReader() {
    Qz2dCurve* curve = CreateQz2dCurve(nullptr);
    if (!curve) return nullptr;
    // The constructor has already added a start and an end point. Each is taken off the list
    // before it is deleted, so index 0 moves on to the next point and the loop ends on an empty
    // list.
    while (Qz2dCurvePoint* p = curve->GetControlPoint(0)) {
        curve->RemoveControlPoint(p);
        QzDeleteObject(p);
    }
    return curve;
}
// The constructor of the static object below registers both factories during static
// initialisation, so no explicit call is needed before the reader can create these classes.
struct CurveFactories {
    CurveFactories() {
        QzRegisterObjectFactory(QZCID_2DCURVEPOINT, &New2dPoint);
        QzRegisterObjectFactory(QZCID_2DCURVE, &NewCurveForReader);
    }
} gCurveFactories;

}  // namespace

// Returns null instead of throwing when the object cannot be allocated, which is why callers test
// the result.
Qz2dCurve* CreateQz2dCurve(const char* name) { return new (std::nothrow) Qz2dCurve(name); }
Qz2dCurvePoint* CreateQz2dCurvePoint(const char* name) { return new (std::nothrow) Qz2dCurvePoint(name); }

// ===================================================================== points

Qz2dCurvePoint::Qz2dCurvePoint(const char* name) : QzObject(name) {}

Qz2dCurvePoint::~Qz2dCurvePoint() = default;

// Only stores the value: the curve is not told and the range is not checked here. Order, tangents
// and lengths follow at the curve's next Update, for example through QZNOTIFY_MOVE;
// AddControlPoint is what checks x.
void Qz2dCurvePoint::SetPosition(Wy2DVector* position) {
    if (position) position_ = *position;
}

void Qz2dCurvePoint::GetPosition(Wy2DVector* position) {
    if (position) *position = position_;
}

// Must not notify the curve: Update calls this for each of its points, so a notification here
// would recurse without end. A null argument keeps the tangent on that side.
void Qz2dCurvePoint::SetTangents(Wy2DVector* in, Wy2DVector* out) {
    if (in) in_ = *in;
    if (out) out_ = *out;
}

void Qz2dCurvePoint::GetTangents(Wy2DVector* in, Wy2DVector* out) {
    if (in) *in = in_;
    if (out) *out = out_;
}

// Changing tension, continuity or bias runs a full Update of the owning curve, since the
// neighbouring segments and the lengths after them change too. A point without a curve just keeps
// the value.
void Qz2dCurvePoint::SetTension(float tension) {
    tension_ = tension;
    NotifyUpdate();
}

void Qz2dCurvePoint::SetContinuity(float continuity) {
    continuity_ = continuity;
    NotifyUpdate();
}

void Qz2dCurvePoint::SetBias(float bias) {
    bias_ = bias;
    NotifyUpdate();
}

// The curve is held by id and looked up on each call, so a deleted curve or an id of 0 gives null
// rather than a dangling pointer.
Qz2dCurve* Qz2dCurvePoint::GetCurve() { return AsCurve(QzGetObject(curve_)); }

int Qz2dCurvePoint::NotifyUpdate() {
    if (Qz2dCurve* curve = GetCurve()) curve->Update();
    return 0;
}

int Qz2dCurvePoint::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_DELETE:
        if (id == curve_) curve_ = 0;
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 68;
    case QZNOTIFY_MOVE:
        // The point's x may have passed a neighbour's, so the curve sorts itself again and
        // recomputes everything derived from positions.
        NotifyUpdate();
        break;
    case QZNOTIFY_CHECK:
        if (!QzGetObject(curve_)) curve_ = 0;
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

// Copies the curve id as well, although the copy is not in that curve's list. CreateCopy clears it
// afterwards, and Qz2dCurve::Copy has it replaced by AddControlPoint.
void Qz2dCurvePoint::CopyFieldsFrom(const Qz2dCurvePoint& s) {
    curve_ = s.curve_;
    tension_ = s.tension_;
    continuity_ = s.continuity_;
    bias_ = s.bias_;
    length_ = s.length_;
    position_ = s.position_;
    working_ = s.working_;
    in_ = s.in_;
    out_ = s.out_;
    notTcb_ = s.notTcb_;
    linear_ = s.linear_;
    fitted_ = s.fitted_;
}

QZERROR Qz2dCurvePoint::Copy(QzCopyContext* context) {
    const QZERROR r = qzcopy::Begin(
        context, [] { return CreateQz2dCurvePoint(nullptr); }, [this](QzCopyContext* c) { return QzObject::Copy(c); });
    if (r != QZ_OK) return r;
    QzObject* target = *context->target;
    qzcopy::Callback(this, context, target, QZCID_2DCURVEPOINT);
    static_cast<Qz2dCurvePoint*>(target)->CopyFieldsFrom(*this);
    return QZ_OK;
}

QZERROR Qz2dCurvePoint::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_2DCURVEPOINT, [&] { return CreateQz2dCurvePoint(name); });
        r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    // The copy takes the point's values; it belongs to no curve until added.
    auto* copy = static_cast<Qz2dCurvePoint*>(*target);
    copy->CopyFieldsFrom(*this);
    copy->curve_ = 0;
    return QZ_OK;
}

namespace {

// Each block's constant serves both as its bit in `flags` and as its identifier in the chunk. The
// order of the values inside a block has to match the reads in ReadChunk.
void WritePointBlocks(QzStateChunk* c, QZ_ID curve, std::int32_t notTcb, std::int32_t linear, const Wy2DVector& pos,
                      float t, float cont, float b, const Wy2DVector& working, const Wy2DVector& in,
                      const Wy2DVector& out, std::uint32_t flags) {
    if (flags & QZ2DPOINT_CHUNK_MAIN) {
        c->WriteIdentifier(QZ2DPOINT_CHUNK_MAIN);
        c->WriteObjectID(curve);
        c->WriteInt(notTcb);
        c->WriteInt(linear);
        c->WriteFloat(pos.x);
        c->WriteFloat(pos.y);
    }
    if (flags & QZ2DPOINT_CHUNK_TCB) {
        c->WriteIdentifier(QZ2DPOINT_CHUNK_TCB);
        c->WriteFloat(t);
        c->WriteFloat(cont);
        c->WriteFloat(b);
    }
    if (flags & QZ2DPOINT_CHUNK_WORKING) {
        c->WriteIdentifier(QZ2DPOINT_CHUNK_WORKING);
        c->WriteFloat(working.x);
        c->WriteFloat(working.y);
    }
    if (flags & QZ2DPOINT_CHUNK_TANGENTS) {
        c->WriteIdentifier(QZ2DPOINT_CHUNK_TANGENTS);
        c->WriteFloat(in.x);
        c->WriteFloat(in.y);
        c->WriteFloat(out.x);
        c->WriteFloat(out.y);
    }
}

// A file save writes all the blocks whatever flags it was given; SaveState writes only those its
// caller asks for.
constexpr std::uint32_t kAllPointBlocks =
    QZ2DPOINT_CHUNK_MAIN | QZ2DPOINT_CHUNK_TCB | QZ2DPOINT_CHUNK_WORKING | QZ2DPOINT_CHUNK_TANGENTS;

}  // namespace

QzStateChunk* Qz2dCurvePoint::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_2DCURVEPOINT, QzObject::Save(file, flags));
    if (!c) return nullptr;
    WritePointBlocks(c, curve_, notTcb_, linear_, position_, tension_, continuity_, bias_, working_, in_, out_,
                     kAllPointBlocks);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* Qz2dCurvePoint::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_2DCURVEPOINT, QzObject::SaveState(flags));
    if (!c) return nullptr;
    WritePointBlocks(c, curve_, notTcb_, linear_, position_, tension_, continuity_, bias_, working_, in_, out_, flags);
    c->CloseIfExactClass(GetClassID());
    return c;
}

// Shared by Load and ReadState, which differ in the base class call and in the update at the end.
// A block that is absent from the chunk leaves its fields as they were, so a partial state changes
// only what it holds.
QZERROR Qz2dCurvePoint::ReadChunk(QzStateChunk* c, bool file) {
    if (!c) return QZERR_INVALIDPARAMETER;
    if (file)
        QzObject::Load(c);
    else
        QzObject::ReadState(c);
    if (c->SeekIdentifier(QZ2DPOINT_CHUNK_MAIN)) {
        curve_ = c->ReadObjectID(QZCID_2DCURVE);
        notTcb_ = c->ReadInt();
        linear_ = c->ReadInt();
        position_.x = c->ReadFloat();
        position_.y = c->ReadFloat();
    }
    if (c->SeekIdentifier(QZ2DPOINT_CHUNK_TCB)) {
        tension_ = c->ReadFloat();
        continuity_ = c->ReadFloat();
        bias_ = c->ReadFloat();
    }
    if (c->SeekIdentifier(QZ2DPOINT_CHUNK_WORKING)) {
        working_.x = c->ReadFloat();
        working_.y = c->ReadFloat();
    }
    if (c->SeekIdentifier(QZ2DPOINT_CHUNK_TANGENTS)) {
        in_.x = c->ReadFloat();
        in_.y = c->ReadFloat();
        out_.x = c->ReadFloat();
        out_.y = c->ReadFloat();
    }
    // Lengths and fitted positions are not saved: a curve that was read
    // before its points measures itself again once they are there.
    if (file) {
        Qz2dCurve* curve = GetCurve();
        // If the curve comes after its points instead, it does not list this point yet, and the
        // Update at the end of Qz2dCurve::Load does the measuring.
        if (curve && curve->IndexOf(this) >= 0) curve->Update();
    }
    return QZ_OK;
}

QZERROR Qz2dCurvePoint::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, false); }
QZERROR Qz2dCurvePoint::Load(QzStateChunk* chunk) { return ReadChunk(chunk, true); }

// ===================================================================== curves

Qz2dCurve::Qz2dCurve(const char* name) : QzObject(name) {
    points_ = CreateQzObjectArray();
    // A null name counts as empty, so the points are then called "_startpt" and "_endpt"; a curve
    // named "ramp" gets "ramp_startpt" and "ramp_endpt".
    const std::string base = name ? name : "";
    Qz2dCurvePoint* start = CreateQz2dCurvePoint((base + "_startpt").c_str());
    Qz2dCurvePoint* end = CreateQz2dCurvePoint((base + "_endpt").c_str());
    Wy2DVector origin(0.0f, 0.0f), corner(1.0f, 1.0f);
    if (start) {
        // The position has to be set before the point is added, because AddControlPoint checks x
        // and sorts by it.
        start->SetPosition(&origin);
        AddControlPoint(start);
    }
    if (end) {
        end->SetPosition(&corner);
        AddControlPoint(end);
    }
}

Qz2dCurve::~Qz2dCurve() {
    // The curve owns the points in its list and deletes them with itself. The ids are saved and
    // the list emptied first, so that a delete notification for one of them no longer finds it
    // there.
    std::vector<QZ_ID> ids = PointIds(points_);
    if (points_) points_->Clear();
    for (QZ_ID id : ids) {
        if (Qz2dCurvePoint* p = AsPoint(QzGetObject(id))) {
            if (p->curve_ == GetID()) p->curve_ = 0;
            QzDeleteObject(p);
        }
    }
    DeleteQzObjectArray(points_);
    points_ = nullptr;
}

int Qz2dCurve::IndexOf(Qz2dCurvePoint* point) {
    if (!point || !points_) return -1;
    return points_->GetPosition(point->GetID());
}

// Null for an index outside the list, and also for an entry that does not resolve to a point, so a
// valid index alone does not guarantee a result.
Qz2dCurvePoint* Qz2dCurve::Point(int index) {
    if (!points_ || index < 0 || index >= points_->GetCount()) return nullptr;
    return AsPoint(points_->PositionFind(index));
}

Qz2dCurvePoint* Qz2dCurve::GetControlPoint(int index) { return Point(index); }

int Qz2dCurve::GetControlPointCount() const { return points_ ? points_->GetCount() : 0; }

void Qz2dCurve::SetFittingCoefficient(float coefficient) {
    fitting_ = coefficient;
    Update();
}

// Inserts the point so that the list stays ordered by x, takes it over by setting its curve id,
// and updates the curve. The two error codes matter to ReadState, which deletes a point it has
// just created only on QZERR_INVALIDPARAMETER.
int Qz2dCurve::AddControlPoint(Qz2dCurvePoint* point) {
    if (!point) return QZERR_INVALIDPARAMETER;
    if (IndexOf(point) >= 0) return QZERR_ALREADYPRESENT;
    // Written as a negated range test so that a NaN x is refused along with values such as -0.1 or
    // 1.2. The y value is not restricted.
    if (!(point->position_.x >= 0.0f && point->position_.x <= 1.0f)) return QZERR_INVALIDPARAMETER;
    std::vector<QZ_ID> ids = PointIds(points_);
    auto at = ids.end();
    // The place is before the first point with a strictly larger x, or at the end. Adding x = 0.5
    // to points at 0, 0.5 and 1 puts it at index 2, after the existing equal one.
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        Qz2dCurvePoint* p = AsPoint(QzGetObject(*it));
        if (p && p->position_.x > point->position_.x) {
            at = it;
            break;
        }
    }
    ids.insert(at, point->GetID());
    points_->Clear();
    for (QZ_ID id : ids) points_->InsertRear(id);
    point->curve_ = GetID();
    Update();
    return QZ_OK;
}

// Only detaches the point. It is not deleted, so from here on the caller has to keep or delete it.
int Qz2dCurve::RemoveControlPoint(Qz2dCurvePoint* point) {
    if (!point) return QZERR_INVALIDPARAMETER;
    if (IndexOf(point) < 0) return QZERR_NOTPRESENT;
    points_->Remove(point->GetID());
    point->curve_ = 0;
    Update();
    return QZ_OK;
}

// Insertion sort by x that keeps points of equal x in their present order. Ids that no longer
// resolve to a point are dropped, and Update relies on this when it uses its pointers without null
// tests.
void Qz2dCurve::Resort() {
    std::vector<Qz2dCurvePoint*> sorted;
    for (QZ_ID id : PointIds(points_)) {
        Qz2dCurvePoint* p = AsPoint(QzGetObject(id));
        if (!p) continue;
        auto at = std::find_if(sorted.begin(), sorted.end(),
                               [p](Qz2dCurvePoint* q) { return q->position_.x > p->position_.x; });
        sorted.insert(at, p);
    }
    points_->Clear();
    for (Qz2dCurvePoint* p : sorted) points_->InsertRear(p);
}

// Computes the tangents from the working positions of the point and its neighbours, without
// storing them. Update must therefore have refreshed the working positions of the whole list
// first.
int Qz2dCurve::GetTangents(int index, Wy2DVector* inOut, Wy2DVector* outOut) {
    const int count = GetControlPointCount();
    Qz2dCurvePoint* point = Point(index);
    if (!point) return QZERR_INVALIDPARAMETER;
    // An end point stands in for its missing neighbour, which makes the difference on that side
    // zero.
    Qz2dCurvePoint* prev = Point(std::max(index - 1, 0));
    Qz2dCurvePoint* next = Point(std::min(index + 1, count - 1));
    if (!prev) prev = point;
    if (!next) next = point;
    Wy2DVector d0 = point->working_ - prev->working_;
    Wy2DVector d1 = next->working_ - point->working_;
    Wy2DVector in, out;
    if (!point->IsTCB()) {
        in = point->in_;
        out = point->out_;
    } else {
        // These are the Kochanek-Bartels formulas. With tension, continuity and bias all 0, both
        // tangents are half of d0 + d1: d0 = (0.4, 0.2) and d1 = (0.6, 0.8) give (0.5, 0.5) for
        // each.
        const float t = point->tension_, c = point->continuity_, b = point->bias_;
        in = Scaled(Scaled(d0, (1 - t) * (1 + b) * (1 - c)) + Scaled(d1, (1 - t) * (1 - b) * (1 + c)), 0.5f);
        out = Scaled(Scaled(d0, (1 - t) * (1 + b) * (1 + c)) + Scaled(d1, (1 - t) * (1 - b) * (1 - c)), 0.5f);
    }
    // Keeps the scaling below from flattening a tangent to nothing at an end of the curve or
    // between points of equal x. The change comes after the tangents are computed, so it affects
    // only their length.
    if (d0.x == 0.0f) d0.x = 0.0001f;
    if (d1.x == 0.0f) d1.x = 0.0001f;
    // Stretches each tangent to the x extent of its segment while keeping its slope: (0.5, 0.5)
    // becomes (0.4, 0.4) for d0.x = 0.4, and the outgoing one (0.6, 0.6) for d1.x = 0.6. As a
    // result x runs evenly along a Hermite segment. A tangent with x = 0 is left as it is, which
    // avoids a division by zero.
    if (in.x != 0.0f) in = Scaled(in, d0.x / in.x);
    if (out.x != 0.0f) out = Scaled(out, d1.x / out.x);
    if (inOut) *inOut = in;
    if (outOut) *outOut = out;
    return QZ_OK;
}

int Qz2dCurve::GetTangents(Qz2dCurvePoint* point, Wy2DVector* in, Wy2DVector* out) {
    int index = IndexOf(point);
    return index < 0 ? QZERR_INVALIDPARAMETER : GetTangents(index, in, out);
}

int Qz2dCurve::SetTangents(int index, Wy2DVector* in, Wy2DVector* out) {
    const int count = GetControlPointCount();
    Qz2dCurvePoint* point = Point(index);
    if (!point || !in || !out) return QZERR_INVALIDPARAMETER;
    Qz2dCurvePoint* prev = Point(std::max(index - 1, 0));
    Qz2dCurvePoint* next = Point(std::min(index + 1, count - 1));
    if (!prev) prev = point;
    if (!next) next = point;
    const Wy2DVector d0 = point->working_ - prev->working_;
    const Wy2DVector d1 = next->working_ - point->working_;
    const float wx = d0.x - d1.x, wy = d0.y - d1.y, t = point->tension_;
    // At tension 1 the tangents vanish whatever the bias: it is kept.
    if (1.0f - t == 0.0f) return QZ_OK;
    float bias;
    if (std::fabs(wy) > std::fabs(wx))
        bias = wy == 0.0f ? 0.0f : ((in->y + out->y) / (1 - t) + d0.y + d1.y) / wy;
    else
        bias = wx == 0.0f ? 0.0f : ((in->x + out->x) / (1 - t) + d0.x + d1.x) / wx;
    point->SetBias(bias);
    return QZ_OK;
}

int Qz2dCurve::SetTangents(Qz2dCurvePoint* point, Wy2DVector* in, Wy2DVector* out) {
    int index = IndexOf(point);
    return index < 0 ? QZERR_INVALIDPARAMETER : SetTangents(index, in, out);
}

// Rebuilds everything derived from the positions, in a fixed order: sorting, working positions,
// tangents, fitted positions, lengths. Each step reads results of the earlier ones, and whoever
// changes a position or the fitting coefficient has to get here before the curve is evaluated.
void Qz2dCurve::Update() {
    if (!points_) return;
    Resort();
    const int count = GetControlPointCount();
    std::vector<Qz2dCurvePoint*> p(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) p[static_cast<std::size_t>(i)] = Point(i);
    // All working positions must be in place before the first tangent is computed, since
    // GetTangents also reads the next point's.
    for (Qz2dCurvePoint* q : p) q->working_ = q->position_;
    for (int i = 0; i < count; ++i) {
        Wy2DVector in, out;
        GetTangents(i, &in, &out);
        p[static_cast<std::size_t>(i)]->SetTangents(&in, &out);
    }
    // Moves each point towards the midpoint of its neighbours by the fitting coefficient. With
    // 0.5, a point at (0.5, 1) between (0, 0) and (1, 0) is fitted to (0.5, 0.5). An end point
    // counts as its own missing neighbour, so it moves as well. Reading only working positions
    // makes the result independent of the loop order.
    for (int i = 0; i < count; ++i) {
        const Wy2DVector& prev = p[static_cast<std::size_t>(std::max(i - 1, 0))]->working_;
        const Wy2DVector& next = p[static_cast<std::size_t>(std::min(i + 1, count - 1))]->working_;
        Qz2dCurvePoint* c = p[static_cast<std::size_t>(i)];
        const Wy2DVector mid = Scaled(prev + next, 0.5f);
        c->fitted_ = c->working_ + Scaled(mid - c->working_, fitting_);
    }
    // A point's length_ is the distance along the curve from the first point to it. Linear points
    // at (0, 0), (0.3, 0.4) and (0.6, 0.8) get 0, 0.5 and 1. The distances are measured on the
    // working positions, not on the fitted ones.
    length_ = 0.0f;
    for (int d = 0; d + 1 < count; ++d) {
        Qz2dCurvePoint* a = p[static_cast<std::size_t>(d)];
        Qz2dCurvePoint* b = p[static_cast<std::size_t>(d + 1)];
        a->length_ = length_;
        if (a->IsLinear()) {
            length_ += Distance(a->working_, b->working_);
        } else {
            Wy2DVector previous = a->working_;
            for (int k = 1; k <= k2dLengthSamples; ++k) {
                // The arc is approximated by chords between samples. The step 0.01 belongs to the
                // 100 samples: if one changes the other must follow, or the last sample misses the
                // end of the segment.
                Wy2DVector sample = Hermite(a->working_, b->working_, a->out_, b->in_, 0.01f * static_cast<float>(k));
                length_ += Distance(previous, sample);
                previous = sample;
            }
        }
        // Needed for the last point, which is never the start of a segment; for the others the
        // next pass stores the same value again.
        b->length_ = length_;
    }
}

// Turns a fraction of the total length into a position on the fitted curve. With point lengths 0,
// 0.5 and 1, t = 0.25 gives s = 0.25, the first segment and h = 0.5. A NaN or out-of-range t,
// fewer than two points or a null result pointer is refused and leaves the output untouched.
int Qz2dCurve::GetPos(float t, Wy2DVector* position) {
    const int count = GetControlPointCount();
    if (!(t >= 0.0f && t <= 1.0f) || count < 2 || !position) return QZERR_INVALIDPARAMETER;
    const float s = t * length_;
    // At t = 1 no length is greater than s, so the search finds nothing and the last segment has
    // to be the default.
    int i = count - 1;
    for (int k = 0; k < count; ++k) {
        Qz2dCurvePoint* q = Point(k);
        if (q && q->length_ > s) {
            i = k;
            break;
        }
    }
    Qz2dCurvePoint* start = Point(std::max(i - 1, 0));
    Qz2dCurvePoint* end = Point(i);
    if (!start || !end) return QZERR_INVALIDPARAMETER;
    const float l0 = start->length_;
    const float l1 = i == 0 ? length_ : end->length_;
    // The share of the segment's length is used directly as the Hermite parameter, so speed within
    // a curved segment is not exactly even. A segment of zero length gives 0 instead of a division
    // by zero.
    const float h = (l1 == l0) ? 0.0f : (s - l0) / (l1 - l0);
    if (start->IsLinear())
        *position = start->fitted_ + Scaled(end->fitted_ - start->fitted_, h);
    else
        *position = Hermite(start->fitted_, end->fitted_, start->out_, end->in_, h);
    return QZ_OK;
}

// Finds the y for an x by bisecting the length fraction passed to GetPos, which assumes that x
// grows along the curve. A curve with fewer than two points gives 0.
float Qz2dCurve::GetY(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    float lo = 0.0f, hi = 1.0f;
    const int count = GetControlPointCount();
    for (int k = 0; k < count; ++k) {
        Qz2dCurvePoint* q = Point(k);
        // Narrows the search to the segment around x. For linear points at x = 0, 0.5 and 1 with y
        // = 0, x = 0.75 gives the range 0.5 to 1, and the first midpoint hits it. When x = 1 no
        // point lies beyond it, so the whole range 0 to 1 is searched.
        if (q && q->position_.x > x) {
            Qz2dCurvePoint* before = k > 0 ? Point(k - 1) : nullptr;
            if (before && length_ > 0.0f) {
                lo = before->length_ / length_;
                hi = q->length_ / length_;
            }
            break;
        }
    }
    Wy2DVector found;
    if (GetPos(lo, &found) != QZ_OK) return 0.0f;
    for (int n = 0; n < kYIterations && std::fabs(found.x - x) > kYTolerance; ++n) {
        const float mid = (lo + hi) * 0.5f;
        GetPos(mid, &found);
        if (!(x <= found.x)) lo = mid;
        if (x < found.x) hi = mid;
    }
    // An overshoot of the curve outside 0 to 1 is cut off here, though GetPos would return it.
    return std::clamp(found.y, 0.0f, 1.0f);
}

// ---- object interface ----

int Qz2dCurve::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        QzObject* object = QzGetObject(id);
        if (!object) return 0;
        // The curve reports its own control points as in use; other objects are left to the base
        // class.
        if (AsPoint(object) && points_ && points_->GetPosition(id) >= 0) return 1;
        return QzObject::Notify(kind, id, arg);
    }
    case QZNOTIFY_DELETE:
        // Here `arg` carries the class of the deleted object. The point is taken off the list
        // before Update, so that it no longer shapes the curve even if its id still resolves.
        if (points_ && arg == QZCID_2DCURVEPOINT && points_->GetPosition(id) >= 0) {
            points_->Remove(id);
            Update();
        } else if (points_ && !QzGetObject(id)) {
            points_->Check();
            Update();
        }
        return QzObject::Notify(kind, id, arg);
    case QZNOTIFY_GETSIZE:
        // Adds a fixed part and 12 per point to the base size, so a curve with two points reports
        // 52 more than its base.
        return QzObject::Notify(kind, id, arg) + 28 + 12 * GetControlPointCount();
    case QZNOTIFY_MOVE:
        Update();
        return 0;
    case QZNOTIFY_CHECK:
        if (points_) points_->Check();
        Update();
        return QzObject::Notify(kind, id, arg);
    default:
        return QzObject::Notify(kind, id, arg);
    }
}

QZERROR Qz2dCurve::Copy(QzCopyContext* context) {
    // Records whether Begin created the target, so that a later failure drops only a curve made
    // here and not one the caller supplied.
    bool created = false;
    QZERROR r = qzcopy::Begin(
        context, created, [] { return CreateQz2dCurve(nullptr); },
        [this](QzCopyContext* c) { return QzObject::Copy(c); });
    if (r != QZ_OK) return r;
    auto fail = [&](QZERROR e) {
        qzcopy::DropCreated(context, created);
        return e;
    };
    QzObject* target = *context->target;
    qzcopy::Callback(this, context, target, QZCID_2DCURVE);
    auto* copy = static_cast<Qz2dCurve*>(target);
    copy->fitting_ = fitting_;
    for (QZ_ID id : PointIds(points_)) {
        Qz2dCurvePoint* point = AsPoint(QzGetObject(id));
        if (!point) continue;
        QzObject* pointCopy = nullptr;
        // Each point is copied with its own version of the context. Redirecting `target` in the
        // shared one would lose the curve being filled.
        QzCopyContext pointContext = *context;
        pointContext.target = &pointCopy;
        r = point->Copy(&pointContext);
        if (r != QZ_OK) return fail(r);
        copy->AddControlPoint(static_cast<Qz2dCurvePoint*>(pointCopy));
    }
    return QZ_OK;
}

QZERROR Qz2dCurve::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_2DCURVE, [&] { return CreateQz2dCurve(name); }); r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    // The copy has this curve's shape: its own points are replaced by
    // copies of this curve's points.
    auto* copy = static_cast<Qz2dCurve*>(*target);
    while (Qz2dCurvePoint* p = copy->GetControlPoint(0)) {
        copy->RemoveControlPoint(p);
        QzDeleteObject(p);
    }
    // Set directly rather than through SetFittingCoefficient, because each AddControlPoint below
    // runs Update anyway.
    copy->fitting_ = fitting_;
    for (QZ_ID id : PointIds(points_)) {
        Qz2dCurvePoint* point = AsPoint(QzGetObject(id));
        if (!point) continue;
        QzObject* pointCopy = nullptr;
        if (point->CreateCopy(point->GetName(), &pointCopy) == QZ_OK && pointCopy)
            copy->AddControlPoint(static_cast<Qz2dCurvePoint*>(pointCopy));
    }
    return QZ_OK;
}

void Qz2dCurve::PreSave(QzFile* file, std::uint32_t flags) {
    QzObject::PreSave(file, flags);
    if (!file) return;
    // The list saved with the curve holds only references, so the points themselves are handed to
    // the file as objects of their own.
    for (QZ_ID id : PointIds(points_))
        if (QzObject* point = QzGetObject(id)) file->SaveObject(point, flags);
}

QzStateChunk* Qz2dCurve::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_2DCURVE, QzObject::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(QZ2DCURVE_CHUNK_POINTS);
    c->WriteObjectArray(points_);
    c->WriteIdentifier(QZ2DCURVE_CHUNK_FITTING);
    c->WriteFloat(fitting_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR Qz2dCurve::Load(QzStateChunk* c) {
    if (!c) return QZERR_INVALIDPARAMETER;
    QzObject::Load(c);
    if (c->SeekIdentifier(QZ2DCURVE_CHUNK_POINTS)) {
        // The ids are noted before the list is cleared; afterwards nothing else would lead to the
        // points the curve had before, and DeleteLeftovers could not remove them.
        std::vector<QZ_ID> before = PointIds(points_);
        points_->Clear();
        c->ReadObjectArray(points_, QZCID_2DCURVEPOINT);
        points_->Check();
        DeleteLeftovers(this, points_, before);
    }
    if (c->SeekIdentifier(QZ2DCURVE_CHUNK_FITTING)) fitting_ = c->ReadFloat();
    Update();
    return QZ_OK;
}

QzStateChunk* Qz2dCurve::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_2DCURVE, QzObject::SaveState(flags));
    if (!c) return nullptr;
    // ReadState uses this version to tell the single-block layout written here from the older one
    // with separate blocks.
    c->SetDataVersion(1);
    c->WriteIdentifier(QZ2DCURVE_CHUNK_STATE);
    c->WriteObjectArray(points_);
    c->WriteFloat(fitting_);
    for (QZ_ID id : PointIds(points_)) {
        Qz2dCurvePoint* p = AsPoint(QzGetObject(id));
        if (!p) {
            // Each listed point gets a flags word even if it no longer exists. The zero tells the
            // reader that no values follow and keeps the later points in step.
            c->WriteDword(0);
            continue;
        }
        c->WriteDword(kPointPresent | (p->notTcb_ ? kPointNotTcb : 0) | (p->linear_ ? kPointLinear : 0));
        // The order of these eleven values is fixed by the indices v[0] to v[10] in ReadState; the
        // two must change together.
        const float values[11] = {p->position_.x, p->position_.y, p->tension_, p->continuity_, p->bias_, p->working_.x,
                                  p->working_.y,  p->in_.x,       p->in_.y,    p->out_.x,      p->out_.y};
        for (float v : values) c->WriteFloat(v);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR Qz2dCurve::ReadState(QzStateChunk* c) {
    if (!c) return QZERR_INVALIDPARAMETER;
    QzObject::ReadState(c);
    const std::vector<QZ_ID> before = PointIds(points_);
    // Reads the values of one point and adds it to the curve. The fields are set directly, because
    // the setters would update the curve with half-read data; AddControlPoint then runs Update
    // once the point is complete.
    auto restore = [&](Qz2dCurvePoint* p, std::uint32_t flags, bool created) {
        float v[11];
        for (float& f : v) f = c->ReadFloat();
        p->notTcb_ = (flags & kPointNotTcb) ? 1 : 0;
        p->linear_ = (flags & kPointLinear) ? 1 : 0;
        p->position_ = Wy2DVector(v[0], v[1]);
        p->tension_ = v[2];
        p->continuity_ = v[3];
        p->bias_ = v[4];
        p->working_ = Wy2DVector(v[5], v[6]);
        p->in_ = Wy2DVector(v[7], v[8]);
        p->out_ = Wy2DVector(v[9], v[10]);
        // A refused point is deleted only if it was created for this read; an existing one may
        // still be used elsewhere.
        if (AddControlPoint(p) == QZERR_INVALIDPARAMETER && created) QzDeleteObject(p);
    };
    if (c->GetDataVersion() >= 1) {
        if (c->SeekIdentifier(QZ2DCURVE_CHUNK_STATE)) {
            points_->Clear();
            QzObjectArray saved;
            c->ReadObjectArray(&saved, QZCID_2DCURVEPOINT);
            fitting_ = c->ReadFloat();
            std::vector<QZ_ID> ids = PointIds(&saved);
            Qz2dCurvePoint* first = ids.empty() ? nullptr : AsPoint(QzGetObject(ids.front()));
            // Tells whether the state was taken from this very curve: clearing the list does not
            // touch the points' curve ids. If so, the existing points are restored in place and
            // keep their ids. Otherwise new points are created, so that reading another curve's
            // state does not take its points away.
            const bool own = first && first->curve_ == GetID();
            for (QZ_ID id : ids) {
                std::uint32_t flags = c->ReadDword();
                if (!(flags & kPointPresent)) continue;
                Qz2dCurvePoint* p = own ? AsPoint(QzGetObject(id)) : nullptr;
                bool created = false;
                // Also reached for a state of this curve when one of its points has been deleted
                // since; the point comes back under a new id.
                if (!p) {
                    p = CreateQz2dCurvePoint(nullptr);
                    created = true;
                }
                if (p) restore(p, flags, created);
            }
        }
    } else {
        if (c->SeekIdentifier(QZ2DCURVE_CHUNK_POINTS)) {
            points_->Clear();
            c->ReadObjectArray(points_, QZCID_2DCURVEPOINT);
            points_->Check();
        }
        if (c->SeekIdentifier(QZ2DCURVE_CHUNK_FITTING)) fitting_ = c->ReadFloat();
        if (c->SeekIdentifier(QZ2DCURVE_CHUNK_OLDPOINTS)) {
            std::int32_t count = c->ReadInt();
            // The count comes from the chunk, so it is also bounded by the chunk's data size to
            // keep a corrupt value from looping almost endlessly.
            for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(c->GetDataSize()); ++i) {
                QzObject* object = c->ReadObject(QZCID_2DCURVEPOINT);
                QzStateChunk* sub = c->ReadSubChunk();
                Qz2dCurvePoint* p = AsPoint(object);
                bool created = false;
                // A point that belongs to another curve is not taken over; a new one receives its
                // saved values instead.
                if (!p || (p->curve_ != 0 && p->curve_ != GetID())) {
                    p = CreateQz2dCurvePoint(nullptr);
                    created = true;
                }
                if (p) {
                    if (sub) p->ReadState(sub);
                    // Has to follow the point's ReadState, which may overwrite the curve id with
                    // the saved one; adding the point sets it to this curve.
                    if (AddControlPoint(p) == QZERR_INVALIDPARAMETER && created) QzDeleteObject(p);
                }
                DeleteQzStateChunk(sub);
            }
        }
    }
    DeleteLeftovers(this, points_, before);
    Update();
    return QZ_OK;
}

// ---- what the kernel asks of 2D curves ----

QzObject* QzSceneSubsystem::Create2dCurve(const char* name) { return CreateQz2dCurve(name); }
// The cast is unchecked: the caller has to pass a non-null Qz2dCurve. The same holds for the two
// functions below.
float QzSceneSubsystem::Curve2dGetLength(QzObject* curve) { return static_cast<Qz2dCurve*>(curve)->GetLength(); }
float QzSceneSubsystem::Curve2dGetY(QzObject* curve, float x) { return static_cast<Qz2dCurve*>(curve)->GetY(x); }
// The result code of GetPos is dropped, so on a refused t or a curve with fewer than two points
// `pos` simply keeps its old value.
void QzSceneSubsystem::Curve2dGetPos(QzObject* curve, float t, Wy2DVector* pos) {
    static_cast<Qz2dCurve*>(curve)->GetPos(t, pos);
}
