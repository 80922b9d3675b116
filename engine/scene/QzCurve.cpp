// The 3D curve: control points, tangents, length, positions along the path
// and the line mesh that shows it.
#include "Qz2/QzCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzAnimationSupport.h"
#include "scene/QzCopySupport.h"
#include "scene/QzCurveSupport.h"

using qzcurve::AsCurve;
using qzcurve::AsPoint;

namespace {

// Update advances 0.01 a sample, so this count and that factor belong together: sample 100 has to
// land on u = 1, the end of the segment.
constexpr int kLengthSamples = 100;
// On a curved segment GetLocalPos takes the direction as the chord from u to u + 0.05. At u = 1
// the polynomial is evaluated at 1.05, past the segment's end, where it still has a value.
constexpr float kDirectionStep = 0.05f;
// Line ends are 16-bit vertex indices: 65536 vertices make 65535 steps.
constexpr int kMaxLineSteps = 65535;

using qzanim::AsMesh;

// Cubic Hermite blend: u = 0 gives p0 and u = 1 gives p1. Halfway, the points weigh 0.5 each and
// the tangents 0.125 and -0.125. t0 is the tangent leaving p0, t1 the one arriving at p1.
WyVector Hermite(float u, const WyVector& p0, const WyVector& p1, const WyVector& t0, const WyVector& t1) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return p0 * (2.0f * u3 - 3.0f * u2 + 1.0f) + p1 * (3.0f * u2 - 2.0f * u3) + t0 * (u3 - 2.0f * u2 + u) +
           t1 * (u3 - u2);
}

QzObject* NewCurve() { return CreateQzCurve(nullptr); }
// Constructing the static object below registers NewCurve during static initialization, with no
// call needed from elsewhere.
struct CurveFactory {
    CurveFactory() { QzRegisterObjectFactory(QZCID_CURVE, &NewCurve); }
} curveFactory;

}  // namespace

QzCurve* CreateQzCurve(const char* name) { return new (std::nothrow) QzCurve(name); }

QzCurve::QzCurve(const char* name) : Qz3dEntity(name), points_(new QzObjectArray()) {}

// The ids are gathered and the list emptied before a point is destroyed, so a deletion notice
// arriving meanwhile finds no entry to remove and starts no Update on a curve being torn down. Ids
// are kept rather than pointers because a point may be gone by its turn; the lookup then skips it.
QzCurve::~QzCurve() {
    std::vector<QZ_ID> ids;
    for (points_->Reset(); !points_->EndOfList(); points_->Next()) ids.push_back(points_->GetDataId());
    points_->Clear();
    for (QZ_ID id : ids)
        if (QzObject* p = QzGetObject(id)) QzDestroyObjectByOwner(p, this);
    // The current mesh need not be the line mesh this curve made. Both are looked up before either
    // is destroyed, and compared so that one mesh is not destroyed twice.
    QzMesh* current = GetCurrentMesh();
    QzMesh* own = AsMesh(QzGetObject(lineMesh_));
    if (current) QzDestroyObjectByOwner(current, this);
    if (own && own != current) QzDestroyObjectByOwner(own, this);
    delete points_;
    points_ = nullptr;
}

// --- control points --------------------------------------------------------------------

QzCurvePoint* QzCurve::PointAt(int index) { return AsPoint(points_->PositionFind(index)); }

// The overloads taking a point treat a negative index as "not in this curve"; a null point gets -1
// without a search.
int QzCurve::PointIndex(QzCurvePoint* point) { return point ? points_->GetPosition(point) : -1; }

int QzCurve::GetControlPointCount() const { return points_->GetCount(); }

// Null for an index outside the list. The tangent methods rely on this as their range check.
QzCurvePoint* QzCurve::GetControlPoint(int index) {
    if (index < 0 || index >= points_->GetCount()) return nullptr;
    return PointAt(index);
}

int QzCurve::GetControlPointIndex(QzCurvePoint* point) { return PointIndex(point); }

// A point already listed is refused, so adding cannot create a duplicate. SetCurve makes the point
// a child of the curve and stores the link but starts no Update of its own, hence the explicit
// one, which recomputes the neighbours' tangents and the lengths as well.
QZERROR QzCurve::AddControlPoint(QzCurvePoint* point) {
    if (!point) return QZERR_INVALIDPARAMETER;
    if (points_->PtrFind(point)) return QZERR_ALREADYPRESENT;
    points_->InsertRear(point);
    point->SetCurve(this);
    Update();
    return QZ_OK;
}

QZERROR QzCurve::InsertControlPoint(QzCurvePoint* before, QzCurvePoint* point) {
    if (!point) return QZERR_INVALIDPARAMETER;
    if (points_->PtrFind(point)) return QZERR_ALREADYPRESENT;
    // PtrSeek leaves the list's cursor on `before` and InsertAt inserts there, so nothing that
    // moves the cursor may come between them. A null `before`, or one not in this curve, puts the
    // point at the end.
    if (before && points_->PtrSeek(before))
        points_->InsertAt(point);
    else
        points_->InsertRear(point);
    point->SetCurve(this);
    Update();
    return QZ_OK;
}

// With `all` set, removal repeats until the list reports nothing more to remove, which covers a
// list holding the point several times. SetCurve(nullptr) clears the point's link but leaves its
// parent as it was.
QZERROR QzCurve::RemoveControlPoint(QzCurvePoint* point, int all) {
    if (!point) return QZERR_INVALIDPARAMETER;
    if (all)
        while (points_->Remove(point)) {}
    else
        points_->Remove(point);
    point->SetCurve(nullptr);
    Update();
    return QZ_OK;
}

// With no points left, Update sets the length to 0.
QZERROR QzCurve::RemoveAllControlPoints() {
    points_->Clear();
    Update();
    return QZ_OK;
}

// --- settings --------------------------------------------------------------------------

void QzCurve::Open() {
    // Update rebuilds all the points' values and the mesh, so a call that changes nothing returns
    // early.
    if (open_) return;
    open_ = 1;
    Update();
}

// Closing adds a segment from the last point back to the first: four points give three segments
// when open and four when closed.
void QzCurve::Close() {
    if (!open_) return;
    open_ = 0;
    Update();
}

// Stored as given; UpdateMesh brings it into range when drawing. The measured length does not
// depend on it, since Update samples with its own fixed count.
QZERROR QzCurve::SetStepCount(int steps) {
    steps_ = steps;
    Update();
    return QZ_OK;
}

// At 0 the curve passes through its control points; at 1 each point is replaced by the midpoint of
// its two neighbours. Values between blend the two.
void QzCurve::SetFittingCoeff(float f) {
    fitting_ = f;
    Update();
}

// Colour touches no geometry, so the mesh is rewritten without recomputing points and lengths.
void QzCurve::SetColor(std::uint32_t argb) {
    color_ = argb;
    UpdateMesh();
}

void QzCurve::Show(int show) {
    // The entity's Show sets the visible bit (which UpdateMesh reads) and
    // the moveable's; going through SetFlags would call back here.
    Qz3dEntity::Show(show);
    // While the curve is hidden UpdateMesh makes no mesh and leaves the vertices of an existing
    // one alone. Showing the curve is where both are caught up.
    UpdateMesh();
}

// --- geometry --------------------------------------------------------------------------

int QzCurve::GetNeighbourIndex(int i) const {
    // An open curve clamps to its ends, a closed one wraps round. With four points, -1 gives 0
    // when open and 3 when closed, and 4 gives 3 or 0. The extra + n is needed because % keeps the
    // sign of a negative index in C++.
    const int n = points_->GetCount();
    if (n <= 0) return 0;
    if (i < 0) return open_ ? 0 : ((i % n) + n) % n;
    if (i >= n) return open_ ? n - 1 : i % n;
    return i;
}

// `first` is the tangent arriving at the point and `second` the one leaving it. A point outside
// the tension, continuity and bias rule returns its stored tangents. The rule reads the curve
// positions of the point and its neighbours, so Update must have stored those first.
QZERROR QzCurve::GetTangents(int index, WyVector* first, WyVector* second) {
    QzCurvePoint* p = GetControlPoint(index);
    if (!p) return QZERR_INVALIDPARAMETER;
    if (!p->IsTCB()) {
        p->GetTangents(first, second);
        return QZ_OK;
    }
    QzCurvePoint* prev = PointAt(GetNeighbourIndex(index - 1));
    QzCurvePoint* next = PointAt(GetNeighbourIndex(index + 1));
    const WyVector P = p->GetCurvePosition();
    // `a` is the step from the previous point and `b` the step to the next. At the end of an open
    // curve the neighbour index clamps to the point itself, which makes that step zero.
    const WyVector a = prev ? P - prev->GetCurvePosition() : WyVector();
    const WyVector b = next ? next->GetCurvePosition() - P : WyVector();
    const float T = p->GetTension(), C = p->GetContinuity(), B = p->GetBias();
    // With all three values at 0 both tangents are (a + b) / 2: steps of 1 and 2 along x give 1.5.
    // Tension 1 makes both zero, and a continuity other than 0 makes them differ, which puts a
    // corner in the curve.
    if (first) *first = (a * ((1 - T) * (1 + B) * (1 - C)) + b * ((1 - T) * (1 - B) * (1 + C))) * 0.5f;
    if (second) *second = (a * ((1 - T) * (1 + B) * (1 + C)) + b * ((1 - T) * (1 - B) * (1 - C))) * 0.5f;
    return QZ_OK;
}

QZERROR QzCurve::GetTangents(QzCurvePoint* point, WyVector* first, WyVector* second) {
    const int index = PointIndex(point);
    return index < 0 ? QZERR_INVALIDPARAMETER : GetTangents(index, first, second);
}

// The two vectors are not stored: they are turned into the bias that best explains them, and
// tension and continuity stay as they are. SetBias then updates the curve the point is linked to,
// so no Update is needed here.
QZERROR QzCurve::SetTangents(int index, WyVector* first, WyVector* second) {
    QzCurvePoint* p = GetControlPoint(index);
    if (!p || !first || !second) return QZERR_INVALIDPARAMETER;
    QzCurvePoint* prev = PointAt(GetNeighbourIndex(index - 1));
    QzCurvePoint* next = PointAt(GetNeighbourIndex(index + 1));
    const WyVector P = p->GetCurvePosition();
    const WyVector a = prev ? P - prev->GetCurvePosition() : WyVector();
    const WyVector b = next ? next->GetCurvePosition() - P : WyVector();
    // Adding the two tangent formulas cancels continuity and leaves W = (1 - T) * (V + B * J),
    // which is solved for B. With a = 1, b = 2, T = 0 and W = 2.5 on one axis, J is -1, V is 3 and
    // the bias is 0.5.
    const WyVector J = a - b;
    const WyVector V = a + b;
    const WyVector W = *first + *second;
    int axis = 0;
    // One axis is enough to solve for the bias. The one where J is largest gives the steadiest
    // division; if even that is 0, the steps are equal and bias has no effect.
    for (int k = 1; k < 3; ++k)
        if (std::fabs(J[k]) > std::fabs(J[axis])) axis = k;
    const float T = p->GetTension();
    // A point of tension 1 has zero tangents whatever its bias: keep 0 there
    // rather than divide by zero.
    float bias = 0.0f;
    if (J[axis] != 0.0f && T != 1.0f) bias = (W[axis] / (1.0f - T) - V[axis]) / J[axis];
    p->SetBias(bias);
    return QZ_OK;
}

QZERROR QzCurve::SetTangents(QzCurvePoint* point, WyVector* first, WyVector* second) {
    const int index = PointIndex(point);
    return index < 0 ? QZERR_INVALIDPARAMETER : SetTangents(index, first, second);
}

// Recomputes everything derived from the control points, in passes whose order matters: positions,
// then tangents, then fitted positions, then lengths, then the mesh. Each pass reads what earlier
// ones stored, for neighbours too, so they cannot be merged into one loop. Entries that do not
// resolve to a curve point are skipped.
QZERROR QzCurve::Update() {
    const int n = points_->GetCount();
    std::vector<QzCurvePoint*> pts(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) pts[i] = PointAt(i);
    for (QzCurvePoint* p : pts) {
        if (!p) continue;
        WyVector pos;
        // Positions are taken relative to the curve, so they serve GetLocalPos directly and GetPos
        // applies the curve's world matrix afterwards.
        p->GetPosition(&pos, this);
        p->SetCurvePosition(pos);
    }
    for (int i = 0; i < n; ++i) {
        if (!pts[i]) continue;
        WyVector first, second;
        GetTangents(i, &first, &second);
        // The point's SetTangents only stores the vectors. If it updated the curve, this call
        // would recurse without end.
        pts[i]->SetTangents(&first, &second);
    }
    for (int i = 0; i < n; ++i) {
        if (!pts[i]) continue;
        QzCurvePoint* prev = pts[GetNeighbourIndex(i - 1)];
        QzCurvePoint* next = pts[GetNeighbourIndex(i + 1)];
        const WyVector P = pts[i]->GetCurvePosition();
        const WyVector A = prev ? prev->GetCurvePosition() : P;
        const WyVector N = next ? next->GetCurvePosition() : P;
        // With neighbours at 0 and 2, a point at 4 and a coefficient of 0.5, the midpoint is 1 and
        // the fitted position 2.5. At an open end the point stands in for its missing neighbour,
        // so a coefficient of 1 moves it halfway to the other one.
        pts[i]->SetFittedPosition(P + ((A + N) * 0.5f - P) * fitting_);
    }
    // Each point's length is the distance along the path from the first point to it. Three points
    // joined by straight segments of 10 store 0, 10 and 20; closing that curve with another 10
    // makes the total 30. Fewer than two points give 0.
    float total = 0.0f;
    if (n >= 2) {
        const int segments = open_ ? n - 1 : n;
        for (int s = 0; s < segments; ++s) {
            QzCurvePoint* start = pts[s];
            QzCurvePoint* end = pts[(s + 1) % n];
            if (!start || !end) continue;
            start->SetLength(total);
            const WyVector P0 = start->GetFittedPosition();
            const WyVector P1 = end->GetFittedPosition();
            // The flag of the start point decides for the whole segment; the end point's flag
            // governs the segment after it.
            if (start->IsLinear()) {
                total += Magnitude(P1 - P0);
            } else {
                WyVector T0, T1;
                // A segment uses the leaving tangent of its start and the arriving tangent of its
                // end.
                start->GetTangents(nullptr, &T0);
                end->GetTangents(&T1, nullptr);
                WyVector last = P0;
                // The curved length is the sum of 100 short chords, so it comes out slightly under
                // the true arc length.
                for (int k = 1; k <= kLengthSamples; ++k) {
                    const WyVector cur = Hermite(static_cast<float>(k) * 0.01f, P0, P1, T0, T1);
                    total += Magnitude(cur - last);
                    last = cur;
                }
            }
            // The closing segment ends at the first point, whose length must remain 0; its end
            // distance is kept in length_ instead.
            if (s + 1 < n) end->SetLength(total);
        }
    }
    length_ = total;
    UpdateMesh();
    return QZ_OK;
}

// Turns a fraction of the whole length into a position in the curve's own space. Distances match
// at the control points, but inside a curved segment u grows evenly with distance while the cubic
// does not, so spacing there is approximate. It reads the lengths, fitted positions and tangents
// that Update stored.
QZERROR QzCurve::GetLocalPos(float t, WyVector* pos, WyVector* dir) {
    if (open_) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    } else {
        // A closed curve wraps: 1.25 becomes 0.25 and -0.25 becomes 0.75. Exactly 1 is kept, so it
        // reaches the end of the closing segment.
        if (t > 1.0f) t -= std::floor(t);
        while (t < 0.0f) t += 1.0f;
    }
    const int n = points_->GetCount();
    if (n < 2 || !pos) return QZERR_INVALIDPARAMETER;
    const float d = t * length_;
    int endIndex = -1;
    for (int i = 0; i < n; ++i) {
        QzCurvePoint* p = PointAt(i);
        // The segment's end is the first point strictly beyond d. With lengths 0, 10 and 30 on an
        // open curve, t = 0.5 gives d = 15: the segment runs from the second point to the third,
        // and u is (15 - 10) / 20 = 0.25.
        if (p && p->GetLength() > d) {
            endIndex = i;
            break;
        }
    }
    // No point lies beyond d at the very end of an open curve, which takes its last segment, or
    // anywhere on the closing segment of a closed one, which ends at point 0.
    if (endIndex < 0) endIndex = open_ ? n - 1 : 0;
    const int startIndex = endIndex > 0 ? endIndex - 1 : (open_ ? 0 : n - 1);
    QzCurvePoint* start = PointAt(startIndex);
    QzCurvePoint* end = PointAt(endIndex);
    if (!start || !end) return QZERR_INVALIDPARAMETER;
    const float L0 = start->GetLength();
    // Point 0 stores length 0, so the closing segment takes its end distance from the total.
    const float L1 = endIndex == 0 ? length_ : end->GetLength();
    // A segment without length yields its start rather than a division by zero.
    const float u = (L1 == L0) ? 0.0f : (d - L0) / (L1 - L0);
    const WyVector P0 = start->GetFittedPosition();
    const WyVector P1 = end->GetFittedPosition();
    WyVector direction;
    if (start->IsLinear()) {
        *pos = P0 + (P1 - P0) * u;
        direction = P1 - P0;
    } else {
        WyVector T0, T1;
        start->GetTangents(nullptr, &T0);
        end->GetTangents(&T1, nullptr);
        *pos = Hermite(u, P0, P1, T0, T1);
        direction = Hermite(u + kDirectionStep, P0, P1, T0, T1) - *pos;
    }
    if (dir) *dir = Normalize(direction);
    return QZ_OK;
}

// The outputs are written after the local lookup has succeeded, so a failure leaves them
// untouched.
QZERROR QzCurve::GetPos(float t, WyVector* pos, WyVector* dir) {
    if (!pos) return QZERR_INVALIDPARAMETER;
    WyVector local, localDir;
    QZERROR r = GetLocalPos(t, &local, dir ? &localDir : nullptr);
    if (r != QZ_OK) return r;
    WyMatrix world;
    GetWorldMatrix(world);
    Wy3DMultiplyMatrixVector(pos, &world, &local);
    if (dir) {
        // A direction is rotated but not moved, then normalized again so that scale in the world
        // matrix does not change its length.
        Wy3DRotateVector(dir, &world, &localDir);
        dir->Normalize();
    }
    return QZ_OK;
}

// --- line mesh -------------------------------------------------------------------------

QZERROR QzCurve::CreateLineMesh() {
    // A copy is shown (which makes its line mesh) before it is given one:
    // the mesh it already made is taken again rather than left behind.
    if (QzMesh* own = AsMesh(QzGetObject(lineMesh_))) {
        own->SetLineMode(1);
        own->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
        SetCurrentMesh(own, 1);
        return QZ_OK;
    }
    // Built without a length limit: a long curve name still gets its mesh.
    std::string name = GetName() ? GetName() : "";
    name += "LineMesh";
    QzMesh* mesh = CreateQzMesh(name.c_str());
    if (!mesh) return QZERR_OUTOFMEMORY;
    mesh->SetLineMode(1);
    mesh->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    SetCurrentMesh(mesh, 1);
    // Kept by id, so a later lookup notices when the mesh has been destroyed; Notify clears it on
    // deletion.
    lineMesh_ = mesh->GetID();
    return QZ_OK;
}

// Writes the path into whichever mesh is current, making the line mesh on first need. A hidden
// curve with no mesh is left without one.
QZERROR QzCurve::UpdateMesh() {
    QzMesh* mesh = GetCurrentMesh();
    if (mesh) {
        mesh->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    } else {
        if (!IsVisible()) return QZ_OK;
        CreateLineMesh();
        mesh = GetCurrentMesh();
        // Success is judged by whether a mesh is now current, which also covers a failed creation.
        if (!mesh) return QZERR_NOTPRESENT;
    }
    if (!IsVisible()) return QZ_OK;
    // Lines index their vertices with 16 bits, so a larger step count is
    // drawn with as many steps as the line mesh can index, still spanning the
    // whole path; asking the mesh for more would only allocate what it cannot
    // use. The stored step count is left as set.
    const int steps = std::min(steps_ > 0 ? steps_ : 0, kMaxLineSteps);
    mesh->SetLineMode(1);
    // Ten steps need eleven vertices, at t = 0, 0.1 and so on up to 1. Zero steps leave one vertex
    // at t = 0.
    mesh->SetVertexCount(steps + 1);
    mesh->SetLineCount(steps);
    const bool path = points_->GetCount() >= 2;
    // A step count the render mesh refused fills only the vertices it has.
    const int vertices = mesh->GetVertexCount();
    for (int k = 0; k < vertices && k <= steps; ++k) {
        WyVector p;
        // GetLocalPos refuses fewer than two points, so the vertices then take the default
        // position.
        if (path) GetLocalPos(steps ? static_cast<float>(k) / static_cast<float>(steps) : 0.0f, &p, nullptr);
        mesh->SetVertexPosition(k, &p);
        mesh->SetVertexColor(k, color_);
        mesh->SetVertexSpecularColor(k, 0);
        mesh->SetVertexTextureCoordinates(k, 0.0f, 0.0f, -1);
    }
    mesh->CreateLineStrip(0, steps, 0);
    return QZ_OK;
}

// --- notifications ---------------------------------------------------------------------

// As an entity, and its points and its line mesh: only curve points and a
// mesh, whose every deletion an entity hears, can be those.
static const bool kCurveDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzCurve), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzCurve::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        // The id must be listed and still resolve to a curve point; otherwise the entity's own
        // answer is given.
        if (points_->IDFind(id) && AsPoint(QzGetObject(id))) return 1;
        break;
    case QZNOTIFY_DELETE: {
        // Only points are listed: whatever leaves the list was one.
        const int before = points_->GetCount();
        // Repeats because the list may hold the id several times. Most deletions concern other
        // objects, so Update runs only when an entry was dropped.
        while (points_->Remove(id)) {}
        if (points_->GetCount() < before) Update();
        if (id == lineMesh_) lineMesh_ = 0;
        break;
    }
    case QZNOTIFY_GETSIZE:
        return Qz3dEntity::Notify(kind, id, arg) + 12 * points_->GetCount() + 40;
    case QZNOTIFY_MOVE:
        Update();
        break;
    case QZNOTIFY_CHECK: {
        const int before = points_->GetCount();
        points_->Check();
        if (points_->GetCount() < before) Update();
        break;
    }
    default:
        break;
    }
    return Qz3dEntity::Notify(kind, id, arg);
}

// --- state chunks ----------------------------------------------------------------------

QzStateChunk* QzCurve::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CURVE, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    // Every block opens with its identifier, so the reader finds it by seeking and a block left
    // out by the flags does no harm.
    if (flags & QZCURVE_CHUNK_POINTS) {
        c->WriteIdentifier(QZCURVE_CHUNK_POINTS);
        c->WriteObjectArray(points_);
    }
    if (flags & QZCURVE_CHUNK_FITTING) {
        c->WriteIdentifier(QZCURVE_CHUNK_FITTING);
        c->WriteFloat(fitting_);
    }
    if (flags & QZCURVE_CHUNK_STEPS) {
        c->WriteIdentifier(QZCURVE_CHUNK_STEPS);
        c->WriteDword(static_cast<std::uint32_t>(steps_));
    }
    if (flags & QZCURVE_CHUNK_OPEN) {
        c->WriteIdentifier(QZCURVE_CHUNK_OPEN);
        c->WriteDword(static_cast<std::uint32_t>(open_));
    }
    if (flags & QZCURVE_CHUNK_POINTSTATES) {
        c->WriteIdentifier(QZCURVE_CHUNK_POINTSTATES);
        const int n = points_->GetCount();
        c->WriteDword(static_cast<std::uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            QzCurvePoint* p = PointAt(i);
            // A missing point still writes id 0 and an empty sub chunk, keeping the id and chunk
            // pairs in step with the count.
            c->WriteObjectID(p ? p->GetID() : 0);
            QzStateChunk* sub = p ? p->SaveState(flags) : nullptr;
            c->WriteSubChunk(sub);
            // The sub chunk still belongs to this loop after being written, so it is freed here.
            if (sub) DeleteQzStateChunk(sub);
        }
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzCurve::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CURVE, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    // Unlike SaveState, the curve's own blocks do not depend on the flags, and no point states are
    // nested: PreSave hands the points to the file as objects.
    c->WriteIdentifier(QZCURVE_CHUNK_POINTS);
    c->WriteObjectArray(points_);
    c->WriteIdentifier(QZCURVE_CHUNK_FITTING);
    c->WriteFloat(fitting_);
    c->WriteIdentifier(QZCURVE_CHUNK_STEPS);
    c->WriteDword(static_cast<std::uint32_t>(steps_));
    c->WriteIdentifier(QZCURVE_CHUNK_OPEN);
    c->WriteDword(static_cast<std::uint32_t>(open_));
    c->CloseIfExactClass(GetClassID());
    return c;
}

namespace {

// Shared by ReadState and Load. A block that is absent leaves its setting as it was, and a present
// point list replaces the old one. The points' links back to the curve are not set here; they come
// from the points' own chunks.
void ReadCurveSettings(QzStateChunk* c, QzObjectArray* points, float& fitting, std::int32_t& steps,
                       std::int32_t& open) {
    if (c->SeekIdentifier(QZCURVE_CHUNK_POINTS)) {
        points->Clear();
        c->ReadObjectArray(points, QZCID_CURVEPOINT);
        points->Check();
    }
    if (c->SeekIdentifier(QZCURVE_CHUNK_FITTING)) fitting = c->ReadFloat();
    if (c->SeekIdentifier(QZCURVE_CHUNK_STEPS)) steps = c->ReadInt();
    if (c->SeekIdentifier(QZCURVE_CHUNK_OPEN)) open = c->ReadInt() ? 1 : 0;
}

}  // namespace

QZERROR QzCurve::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::ReadState(chunk);
    ReadCurveSettings(chunk, points_, fitting_, steps_, open_);
    if (chunk->SeekIdentifier(QZCURVE_CHUNK_POINTSTATES)) {
        std::uint32_t n = chunk->ReadDword();
        // A count larger than the data (a damaged chunk) stops at its end.
        if (n > chunk->GetRemainingWords() / 2) n = chunk->GetRemainingWords() / 2;
        for (std::uint32_t i = 0; i < n; ++i) {
            const QZ_ID id = chunk->ReadObjectID(QZCID_CURVEPOINT);
            // Read even when the point no longer exists, so that the next pair starts at the right
            // place.
            QzStateChunk* sub = chunk->ReadSubChunk();
            if (QzObject* p = QzGetObject(id); p && sub) p->ReadState(sub);
            if (sub) DeleteQzStateChunk(sub);
        }
    }
    return QZ_OK;
}

QZERROR QzCurve::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    ReadCurveSettings(chunk, points_, fitting_, steps_, open_);
    // Fitted positions and the total length are not in the chunk, so they are recomputed from the
    // settings just read.
    Update();
    return QZ_OK;
}

void QzCurve::PreSave(QzFile* file, std::uint32_t flags) {
    Qz3dEntity::PreSave(file, flags);
    // The points go into the file with the curve, since Save writes the list that refers to them.
    if (file && points_->GetCount()) file->SaveObjects(points_, 0xFFFFFFFF);
}

// --- copies ----------------------------------------------------------------------------

void QzCurve::CopySettingsInto(QzCurve* target) {
    // The base copy may have left another mesh current. Giving the target its own line mesh first
    // keeps the updates below from drawing into that one.
    target->CreateLineMesh();
    target->fitting_ = fitting_;
    if (open_)
        target->Open();
    else
        target->Close();
    // Set directly, without an update: both callers add the points afterwards and finish with
    // Update.
    target->steps_ = steps_;
}

// Copies the entity part, then the settings, then a copy of each point. A point that fails to copy
// is left out and the curve's copy still succeeds.
QZERROR QzCurve::Copy(QzCopyContext* context) {
    QZERROR r = qzcopy::Begin(
        context, [] { return CreateQzCurve(nullptr); }, [this](QzCopyContext* c) { return Qz3dEntity::Copy(c); });
    if (r != QZ_OK) return r;
    QzCurve* target = AsCurve(*context->target);
    if (!target) return QZERR_INVALIDPARAMETER;
    qzcopy::Callback(this, context, target, QZCID_CURVE);
    CopySettingsInto(target);
    const int n = points_->GetCount();
    for (int i = 0; i < n; ++i) {
        QzCurvePoint* p = PointAt(i);
        if (!p) continue;
        QzObject* copy = nullptr;
        // Taken from the context after the callback has run, so flags it changed reach the points.
        // The target starts out null, which makes the point's Copy create its own.
        QzCopyContext sub = *context;
        sub.target = &copy;
        if (p->Copy(&sub) != QZ_OK) {
            if (copy) QzDestroyObject(copy);
            continue;
        }
        if (QzCurvePoint* cp = AsPoint(copy)) target->AddControlPoint(cp);
    }
    // Needed even if no point was added, because the fitting coefficient and step count were
    // stored without an update.
    target->Update();
    return QZ_OK;
}

QZERROR QzCurve::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_CURVE, [&] { return CreateQzCurve(name); }); r != QZ_OK) return r;
    QZERROR r = Qz3dEntity::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    auto* target = static_cast<QzCurve*>(*out);
    CopySettingsInto(target);
    QzLevel* level = QzGetCurrentLevel();
    const int n = points_->GetCount();
    for (int k = 0; k < n; ++k) {
        QzCurvePoint* p = PointAt(k);
        if (!p) continue;
        char pointName[32];
        // Named by position in the source: Point000, Point001 and so on. A skipped point leaves a
        // gap in the numbers.
        std::snprintf(pointName, sizeof pointName, "Point%03d", k);
        QzObject* copy = nullptr;
        if (p->CreateCopy(pointName, &copy) != QZ_OK) {
            if (copy) QzDestroyObject(copy);
            continue;
        }
        QzCurvePoint* cp = AsPoint(copy);
        if (!cp) continue;
        if (level) level->AddObject(cp);
        // The point's CreateCopy linked the copy to the source's curve; this moves link and parent
        // over to the new curve.
        target->AddControlPoint(cp);
    }
    target->Update();
    return QZ_OK;
}

// --- what the kernel asks of curves ------------------------------------------------------

float QzSceneSubsystem::CurveGetLength(QzObject* curve) {
    QzCurve* c = AsCurve(curve);
    return c ? c->GetLength() : 0.0f;
}
void QzSceneSubsystem::CurveGetPos(QzObject* curve, float t, WyVector* pos, QzObject* ref) {
    QzCurve* c = AsCurve(curve);
    if (!c || !pos) return;
    // The world position goes through a local, and pos stays untouched if the curve has none to
    // give. A reference that is not a 3D entity is ignored and the world position returned.
    WyVector world;
    if (c->GetPos(t, &world, nullptr) != QZ_OK) return;
    if (ref && QzIsChildClassOf(ref, QZCID_3DENTITY))
        static_cast<Qz3dEntity*>(ref)->InverseTransform(pos, &world, nullptr);
    else
        *pos = world;
}
QzObject* QzSceneSubsystem::CurveGetControlPoint(QzObject* curve, int index) {
    QzCurve* c = AsCurve(curve);
    return c ? c->GetControlPoint(index) : nullptr;
}
