// Floor queries on plain geometry.
#include <cmath>

#include "Qz2/QzCollisionFloor.h"
#include "QzCollisionMath.h"
#include "ZelkCollision.h"

namespace {

const WyVector kUp(0, 1, 0);

// Used for directions and normals only; points go through Xform instead.
WyVector Rotate(const WyMatrix& m, const WyVector& v) {
    WyVector r;
    Wy3DRotateVector(r, m, v);
    return r;
}

// A face normal in world space: turned by the world matrix and brought
// back to unit length only when the matrix scales it.
WyVector WorldNormal(const WyMatrix& world, const WyVector& n) {
    const WyVector r = Rotate(world, n);
    const float len2 = Dot(r, r);
    // Squared lengths are compared, so a pure rotation skips the square root. A world scaled by 2
    // turns a unit normal into one with len2 = 4, which differs from 1 and is normalized.
    return std::fabs(len2 - Dot(n, n)) > 1e-6f ? Normalize(r) : r;
}

// The choice among faces that pass: the first one with first contact,
// otherwise the smallest |t|.
struct Chooser {
    bool firstContact;
    bool found = false;
    float best = 100000000.0f;
    // True tells the caller to overwrite its stored hit. With first contact, whatever is offered
    // is taken and the caller's loop must stop on Done(). Otherwise the comparison is strict, so a
    // tie keeps the earlier face: offers of -3, 2 and -2 are taken, taken and refused.
    bool Offer(float t) {
        if (firstContact) {
            found = true;
            return true;
        }
        if (std::fabs(t) < best) {
            best = std::fabs(t);
            found = true;
            return true;
        }
        return false;
    }
    bool Done() const { return firstContact && found; }
};

}  // namespace

void FloorCache::Reset() {
    entries_.assign(8, FloorCacheEntry());
    position_ = 0;
    threshold_ = 0.1f;
}

// Asking for the present size keeps the remembered answers; a real change drops them all. A
// negative size becomes 0, which turns the cache off. The write position returns to 0 so that it
// cannot point past a smaller array.
void FloorCache::SetSize(int size) {
    if (size == Size()) return;
    entries_.assign(static_cast<std::size_t>(size > 0 ? size : 0), FloorCacheEntry());
    position_ = 0;
}

// Only x and z are compared, so a point at another height can match as well. That is enough
// because the entry only suggests which floors and faces to try first; the distances are measured
// again.
int FloorCache::Lookup(const WyVector& p) const {
    for (int i = 0; i < Size(); ++i) {
        const FloorCacheEntry& e = entries_[static_cast<std::size_t>(i)];
        // Store fills the slots in order from 0 after a reset or resize, so the first free slot
        // ends the used part.
        if (e.IsFree()) break;
        if (std::fabs(e.position.x - p.x) < threshold_ && std::fabs(e.position.z - p.z) < threshold_) return i;
    }
    return -1;
}

// A valid hitEntry is refreshed in place. With -1 from Lookup the slots are used as a ring: with 8
// slots, the ninth new position overwrites slot 0.
void FloorCache::Store(int hitEntry, const QzFloorPoint& point, const WyVector& position) {
    int at = hitEntry;
    if (at < 0 || at >= Size()) {
        // With no slots there is nothing to write, and the modulo below would divide by zero.
        if (entries_.empty()) return;
        at = position_;
        position_ = (position_ + 1) % Size();
    }
    FloorCacheEntry& e = entries_[static_cast<std::size_t>(at)];
    e.floorBelow = point.floorBelow;
    e.faceBelow = point.faceBelow;
    e.floorAbove = point.floorAbove;
    e.faceAbove = point.faceAbove;
    e.position = position;
}

float QzFloorGeometry::ClampLimitAngle(float angle) {
    if (angle > kMaxLimitAngle) return kMaxLimitAngle;
    if (angle < 0) return 0;
    return angle;
}

// Cheap rejection before any face is looked at. The position must lie within the box in x and z,
// and the box must not be farther away vertically than the floor already found on that side. With
// p.y = 10, a box top at 4 and distanceBelow = -5, the gap of 6 exceeds 5 and the floor is
// skipped. A position between bottom and top passes whatever was found before.
bool QzFloorGeometry::BoxAccepts(const WyBbox& box, const WyVector& p, const QzFloorPoint& point) {
    if (p.x < box.Min.x || p.x > box.Max.x || p.z < box.Min.z || p.z > box.Max.z) return false;
    if (p.y - box.Max.y > 0) return p.y - box.Max.y <= std::fabs(point.distanceBelow);
    if (p.y <= box.Min.y) return box.Min.y - p.y <= point.distanceAbove;
    return true;
}

// Visits each face once, from the start face up to the end and then back down to 0, so neighbours
// in index of a remembered face come early. Five faces from start 2 give 2, 3, 4, 1, 0. A start
// outside the mesh, such as a stale remembered face, falls back to 0.
std::vector<int> QzFloorGeometry::FaceOrder(int faceCount, int start) {
    std::vector<int> order;
    if (faceCount <= 0) return order;
    if (start < 0 || start >= faceCount) start = 0;
    order.reserve(static_cast<std::size_t>(faceCount));
    for (int f = start; f < faceCount; ++f) order.push_back(f);
    for (int f = start - 1; f >= 0; --f) order.push_back(f);
    return order;
}

// Works in world space: the position stays as it is and the vertices of each face are transformed.
// MovingFaces does the reverse and takes the position into the mesh's space.
bool QzFloorGeometry::StaticFaces(const FloorGeometry& floor, const WyVector& position, int startFace,
                                  bool firstContact, float limitCosine, FloorHit& hit) {
    const QzCollisionMesh& m = floor.mesh;
    if (m.lineMode || !m.vertices || !m.faces) return false;
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_LINE);
    const WyVector top = position + kUp;
    Chooser choose{firstContact};
    for (int f : FaceOrder(m.faceCount, startFace)) {
        if (!m.FaceValid(f)) continue;
        const std::uint16_t* idx = m.FaceIndices(f);
        // World positions computed here, never written back to the mesh.
        const WyVector v0 = Xform(floor.world, m.Vertex(idx[0]));
        const WyVector v1 = Xform(floor.world, m.Vertex(idx[1]));
        const WyVector v2 = Xform(floor.world, m.Vertex(idx[2]));
        // The line is vertical in world space, so it can only meet a face whose x and z extent
        // contains the position. This drops most faces before the normal and the intersection are
        // computed.
        if (position.x < std::fmin(v0.x, std::fmin(v1.x, v2.x)) ||
            position.x > std::fmax(v0.x, std::fmax(v1.x, v2.x)) ||
            position.z < std::fmin(v0.z, std::fmin(v1.z, v2.z)) || position.z > std::fmax(v0.z, std::fmax(v1.z, v2.z)))
            continue;
        const WyVector n = WorldNormal(floor.world, m.FaceNormal(f));
        // Keeps faces whose tilt from vertical is within the limit angle. With a 45 degree limit
        // the cosine is about 0.707, so a normal tilted by 60 degrees gives 0.5 and the face is
        // skipped.
        if (Dot(n, kUp) < limitCosine) continue;
        WyVector p;
        float t;
        if (!QzCollisionGeometry::RayFaceIntersection(position, top, v0, v1, v2, n, p, t)) continue;
        if (choose.Offer(t)) hit = {p, n, f};
        if (choose.Done()) break;
    }
    return choose.found;
}

// Takes the position and the up direction into the mesh's space, so no vertex has to be
// transformed; only an accepted hit goes back to world space.
bool QzFloorGeometry::MovingFaces(const FloorGeometry& floor, const WyVector& position, int startFace,
                                  bool firstContact, float limitCosine, FloorHit& hit) {
    const QzCollisionMesh& m = floor.mesh;
    if (m.lineMode || !m.vertices || !m.faces) return false;
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_LINE);
    const WyVector p = Xform(floor.inverseWorld, position);
    // Being of unit length here, u makes t a distance in local units. That serves to rank faces of
    // this one floor; Consider measures the world distance from the hit point.
    const WyVector u = Normalize(Rotate(floor.inverseWorld, kUp));
    const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    // The axis along which u is largest. A unit vector has at least one component of about 0.577
    // or more, so the line is never parallel to the planes built on this axis.
    int major = ax >= ay ? 0 : 1;
    if (az > ax && az > ay) major = 2;
    WyVector axisNormal(0, 0, 0);
    axisNormal[major] = 1;
    WyVector c1, c2;
    // Cuts the line with the two planes that bound the local box on the major axis. Between c1 and
    // c2 lies the part of the line that can meet the mesh.
    if (!QzCollisionGeometry::RayPlaneIntersection(p, u, floor.localBox.Max, axisNormal, c1) ||
        !QzCollisionGeometry::RayPlaneIntersection(p, u, floor.localBox.Min, axisNormal, c2))
        return false;
    // The two axes left over: 1 and 2 for major 0, 0 and 2 for major 1, 0 and 1 for major 2.
    const int minor[2] = {major == 0 ? 1 : 0, major == 2 ? 1 : 2};
    const WyVector top = p + u;
    Chooser choose{firstContact};
    for (int f : FaceOrder(m.faceCount, startFace)) {
        if (!m.FaceValid(f)) continue;
        const std::uint16_t* idx = m.FaceIndices(f);
        const WyVector& v0 = m.Vertex(idx[0]);
        const WyVector& v1 = m.Vertex(idx[1]);
        const WyVector& v2 = m.Vertex(idx[2]);
        // A face is kept only if its extent overlaps the range from c1 to c2 on both minor axes.
        // For a floor that is not tilted, c1 and c2 agree there and this becomes the same test as
        // in StaticFaces.
        bool overlaps = true;
        for (int k : minor) {
            const float lo = std::fmin(c1[k], c2[k]), hi = std::fmax(c1[k], c2[k]);
            const float fmn = std::fmin(v0[k], std::fmin(v1[k], v2[k]));
            const float fmx = std::fmax(v0[k], std::fmax(v1[k], v2[k]));
            if (fmx < lo || fmn > hi) overlaps = false;
        }
        if (!overlaps) continue;
        const WyVector n = m.FaceNormal(f);
        if (Dot(n, u) < limitCosine) continue;
        WyVector q;
        float t;
        if (!QzCollisionGeometry::RayFaceIntersection(p, top, v0, v1, v2, n, q, t)) continue;
        if (choose.Offer(t)) hit = {Xform(floor.world, q), Rotate(floor.world, n), f};
        if (choose.Done()) break;
    }
    return choose.found;
}

// Tests the local bounding box in place of the faces, so the limit angle plays no part and the
// face is reported as 0.
bool QzFloorGeometry::BoxMethod(const FloorGeometry& floor, const WyVector& position, FloorHit& hit) {
    const WyVector p = Xform(floor.inverseWorld, position);
    const WyVector u = Normalize(Rotate(floor.inverseWorld, kUp));
    WyVector q, n(0, 0, 0);
    const int r = QzCollisionGeometry::RayBoxIntersection(p, u, floor.localBox, q, n);
    if (r == 0) return false;
    // A negative result makes the position itself the hit, with a zero normal. Consider then sees
    // a distance of 0 and files the floor as below.
    if (r < 0) {
        hit = {position, WyVector(0, 0, 0), 0};
        return true;
    }
    hit = {Xform(floor.world, q), Rotate(floor.world, n), 0};
    return true;
}

// One triangle 20000000 units tall and almost without width stands in for a vertical line through
// the origin. ModelMethod moves it to the query position through T2. The result is that of
// EndModel, where the floor manager takes anything but 0 as failure.
int QzFloorGeometry::BuildProbe(zcoll::Model& probe) {
    probe.BeginModel();
    const float a[3] = {0, 10000000.0f, 0}, b[3] = {0, -10000000.0f, 0}, c[3] = {0.00000001f, 0, 0};
    probe.AddTri(a, b, c, 0);
    return probe.EndModel();
}

// The collision kit narrows the mesh down to the faces touched by the probe; the line test in
// local space then gives the exact point. The contacts are read from the kit's shared state, so no
// other Collide may run before the loops end.
bool QzFloorGeometry::ModelMethod(const FloorGeometry& floor, const zcoll::Model& floorModel, const zcoll::Model& probe,
                                  const WyVector& position, int startFace, bool firstContact, float limitCosine,
                                  FloorHit& hit) {
    const QzCollisionMesh& m = floor.mesh;
    if (m.lineMode || !m.vertices || !m.faces) return false;
    double R1[3][3], T1[3];
    QzCollisionGeometry::KitPlacement(floor.world, R1, T1);
    const double R2[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double T2[3] = {position.x, position.y, position.z};
    if (zcoll::Collide(R1, T1, &floorModel, R2, T2, &probe,
                       firstContact ? zcoll::kFirstContact : zcoll::kAllContacts) != 0 ||
        zcoll::ContactCount() == 0)
        return false;
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_LINE);
    const WyVector p = Xform(floor.inverseWorld, position);
    const WyVector u = Normalize(Rotate(floor.inverseWorld, kUp));
    const WyVector top = p + u;
    Chooser choose{firstContact};
    // True means the face was valid and not too steep, even when the line missed it; whether a hit
    // was stored is known only to choose. The index is checked first because it comes from the
    // collision model and is used on the mesh.
    auto test = [&](int f) {
        if (f < 0 || f >= m.faceCount || !m.FaceValid(f)) return false;
        const WyVector n = m.FaceNormal(f);
        if (Dot(n, u) < limitCosine) return false;
        const std::uint16_t* idx = m.FaceIndices(f);
        WyVector q;
        float t;
        if (QzCollisionGeometry::RayFaceIntersection(p, top, m.Vertex(idx[0]), m.Vertex(idx[1]), m.Vertex(idx[2]), n, q,
                                                     t) &&
            choose.Offer(t))
            hit = {Xform(floor.world, q), Rotate(floor.world, n), f};
        return true;
    };
    const int count = zcoll::ContactCount();
    if (startFace != 0) {
        for (int i = 0; i < count; ++i)
            if (zcoll::Contact(i).id1 == startFace && test(startFace)) break;
    }
    for (int i = 0; i < count && !choose.Done(); ++i) {
        const int f = zcoll::Contact(i).id1;
        if (f != startFace) test(f);
    }
    return choose.found;
}

// Files a hit on its side if it is nearer than the one held there, and returns 0 otherwise.
// Distances are signed: from height 10, a hit at 8 gives -2, which beats a stored -5 because it is
// greater. A distance of exactly 0 counts as below, so an entity standing on a floor has it under
// it.
int QzFloorGeometry::Consider(QZ_ID floor, const FloorHit& hit, const WyVector& position, QzFloorPoint& point) {
    const float d = hit.point.y - position.y;
    if (d > 0) {
        if (d < point.distanceAbove) {
            point.floorAbove = floor;
            point.faceAbove = hit.face;
            point.normalAbove = hit.normal;
            point.distanceAbove = d;
            return QZ_FLOORNEAREST_ABOVE;
        }
    } else if (d > point.distanceBelow) {
        point.floorBelow = floor;
        point.faceBelow = hit.face;
        point.normalBelow = hit.normal;
        point.distanceBelow = d;
        return QZ_FLOORNEAREST_BELOW;
    }
    return 0;
}

QZ_FLOORNEAREST QzFloorGeometry::Nearest(const QzFloorPoint& p) {
    const bool below = p.floorBelow != 0, above = p.floorAbove != 0;
    if (!below && !above) return QZ_FLOORNEAREST_NONE;
    if (below && !above) return QZ_FLOORNEAREST_BELOW;
    if (above && !below) return QZ_FLOORNEAREST_ABOVE;
    // With -2 below and 3 above the answer is below. Equal distances give above.
    return std::fabs(p.distanceBelow) < p.distanceAbove ? QZ_FLOORNEAREST_BELOW : QZ_FLOORNEAREST_ABOVE;
}

int QzFloorGeometry::SegmentFace(const QzCollisionMesh& m, const WyVector& l1, const WyVector& l2, WyVector& point,
                                 float& bestT) {
    if (m.lineMode || !m.vertices || !m.faces) return -1;
    // The line is written as l2 + D * t, so t is 0 at l2 and 1 at l1.
    const WyVector D = l1 - l2;
    int best = -1;
    bestT = 100000000.0f;
    for (int f = 0; f < m.faceCount; ++f) {
        if (!m.FaceValid(f)) continue;
        const WyVector n = m.FaceNormal(f);
        const float nd = Dot(n, D);
        // Only faces whose normal points against D pass. This also rules out nd = 0, which would
        // make the division for t fail.
        if (!(nd < 0)) continue;
        const std::uint16_t* idx = m.FaceIndices(f);
        const WyVector& V0 = m.Vertex(idx[0]);
        const WyVector& V1 = m.Vertex(idx[1]);
        const WyVector& V2 = m.Vertex(idx[2]);
        const float t = -Dot(n, l2 - V0) / nd;
        const WyVector P = l2 + D * t;
        // Barycentric coordinates on the two axes other than the normal's
        // dominant one.
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // Dropping the dominant axis keeps the projected triangle from collapsing to a line. A
        // normal of (0, 1, 0) leaves x and z.
        int i1 = 1, i2 = 2;
        if (ay > ax) {
            i1 = 0;
            i2 = 2;
        }
        if (az > ax && az > ay) {
            i1 = 0;
            i2 = 1;
        }
        const float u0 = P[i1] - V0[i1], v0 = P[i2] - V0[i2];
        const float u1 = V1[i1] - V0[i1], v1 = V1[i2] - V0[i2];
        const float u2 = V2[i1] - V0[i1], v2 = V2[i2] - V0[i2];
        float alpha, beta;
        // Solves P - V0 = alpha * (V1 - V0) + beta * (V2 - V0) without dividing by u1 = 0. For
        // projected corners (0,0), (0,2), (4,0) and the point (1,1), beta = 1/4 and alpha = 1/2;
        // their sum of 0.75 puts the point inside.
        if (u1 == 0) {
            if (u2 == 0 || v1 == 0) continue;
            beta = u0 / u2;
            if (beta < 0 || beta > 1) continue;
            alpha = (v0 - beta * v2) / v1;
        } else {
            const float den = v2 * u1 - u2 * v1;
            if (den == 0) continue;
            beta = (v0 * u1 - u0 * v1) / den;
            if (beta < 0 || beta > 1) continue;
            alpha = (u0 - beta * u2) / u1;
        }
        if (alpha < 0 || alpha + beta > 1) continue;
        if (t < bestT) {
            bestT = t;
            best = f;
            point = P;
        }
    }
    return best;
}

// Runs the method chosen for the floor and returns true only if its hit became the nearest on its
// side. Because point holds the best so far, each floor that improves it lets BoxAccepts reject
// more of the later ones.
bool QzFloorGeometry::TestFloor(const FloorEntry& floor, const WyVector& position, int startFace, float limitCosine,
                                const zcoll::Model* probe, QzFloorPoint& point) {
    const FloorGeometry& g = floor.geometry;
    if (g.mesh.lineMode || !g.mesh.vertices || !g.mesh.faces) return false;
    if (!BoxAccepts(g.worldBox, position, point)) return false;
    FloorHit hit;
    bool found = false;
    switch (floor.floorGeometry) {
    case QZ_FLOORGEOMETRY_BOUNDINGBOX:
        found = BoxMethod(g, position, hit);
        break;
    case QZ_FLOORGEOMETRY_OPTIMIZED:
        // Without a model or a probe an optimized floor gives no hit; it does not fall back to the
        // face methods.
        found = floor.model && probe &&
                ModelMethod(g, *floor.model, *probe, position, startFace, floor.firstContact, limitCosine, hit);
        break;
    default:
        found = floor.moving ? MovingFaces(g, position, startFace, floor.firstContact, limitCosine, hit)
                             : StaticFaces(g, position, startFace, floor.firstContact, limitCosine, hit);
        break;
    }
    return found && Consider(floor.id, hit, position, point) != 0;
}

// Tries the floors remembered for this place first, each from its remembered face, so that the
// others are mostly rejected by their boxes. The point is not reset here: the distances it comes
// in with are the first bounds.
QZ_FLOORNEAREST QzFloorGeometry::GetNearestFloors(const std::vector<FloorEntry>& floors, const WyVector& position,
                                                  QzFloorPoint& point, FloorCache& cache, float limitCosine,
                                                  const zcoll::Model* probe) {
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_LINE);
    bool found = false;
    const int entry = cache.Lookup(position);
    QZ_ID cachedBelow = 0, cachedAbove = 0;
    auto find = [&floors](QZ_ID id) -> const FloorEntry* {
        for (const FloorEntry& f : floors)
            if (f.id == id) return &f;
        return nullptr;
    };
    if (entry >= 0) {
        const FloorCacheEntry& e = cache.Entry(entry);
        cachedBelow = e.floorBelow;
        cachedAbove = e.floorAbove;
        // A remembered floor is tried only while it is still a floor.
        if (const FloorEntry* f = cachedBelow ? find(cachedBelow) : nullptr)
            found |= TestFloor(*f, position, e.faceBelow, limitCosine, probe, point);
        // A floor remembered both below and above is tested twice, from a different start face
        // each time. With first contact the start face can decide which surface is found.
        if (const FloorEntry* f = cachedAbove ? find(cachedAbove) : nullptr)
            found |= TestFloor(*f, position, e.faceAbove, limitCosine, probe, point);
    }
    for (const FloorEntry& f : floors) {
        if (f.id == cachedBelow || f.id == cachedAbove) continue;
        found |= TestFloor(f, position, 0, limitCosine, probe, point);
    }
    // When nothing improved the point, the cache stays as it was.
    if (found) cache.Store(entry, point, position);
    return Nearest(point);
}

QZ_ID QzFloorGeometry::SegmentFloors(const std::vector<FloorEntry>& floors, const WyVector& p1, const WyVector& p2,
                                     WyVector* hit, WyVector* normal) {
    QZ_ID best = 0;
    float bestRise = 100000000.0f;
    for (const FloorEntry& f : floors) {
        const FloorGeometry& g = f.geometry;
        if (g.mesh.lineMode || !g.mesh.vertices || !g.mesh.faces) continue;
        // Both ends go into the floor's own space, so SegmentFace can use the mesh's vertices and
        // normals untransformed.
        const WyVector l1 = Xform(g.inverseWorld, p1), l2 = Xform(g.inverseWorld, p2);
        WyVector p;
        float t;
        const int face = SegmentFace(g.mesh, l1, l2, p, t);
        if (face < 0) continue;
        const WyVector worldHit = Xform(g.world, p);
        if (worldHit.y - p1.y < bestRise) {
            bestRise = worldHit.y - p1.y;
            best = f.id;
            if (hit) *hit = worldHit;
            // Transforms the tip and the foot of the normal as points and subtracts them, which
            // cancels the translation of the world matrix.
            if (normal) *normal = Xform(g.world, p + g.mesh.FaceNormal(face)) - worldHit;
        }
    }
    return best;
}
