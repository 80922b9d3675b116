// Geometric steps of the collision manager's queries.
#include "Qz2/QzCollisionQueries.h"

#include <cmath>
#include <vector>

#include "QzCollisionMath.h"

// Tests boxes, meshes, rays and moving bodies against each other on plain geometry, reaching
// entities only through the QzSweepWorld interface. Pair tests choose a method from the two
// precisions, ray tests filter by box before looking at faces, and the sweep samples a path and
// then refines the first contact. The ray type is a setting shared through QzCollisionGeometry, so
// the ray functions set it before they cast. Sweep really moves bodies through its world object
// and leaves a colliding pair displaced for its caller to restore.
int QzCollisionQueries::BoxBoxIntersection(const WyBbox& a, bool localA, const WyMatrix& wa, const WyMatrix& ia,
                                           const WyBbox& b, bool localB, const WyMatrix& wb, const WyMatrix& ib) {
    if (!localA && !localB) return QzCollisionGeometry::WorldBoxBoxIntersection(a, b);
    if (localA && localB) return a.BboxOverlap(wa, ia, b, wb);
    // With one local box, the matrix pair leads from the first box's frame to the second's and
    // back. That is wa and ia when a is local, but ib and wb when b is, which is why the inverse
    // comes first in the last call.
    if (localA) return QzCollisionGeometry::BoxBoxIntersection(a, b, wa, ia);
    return QzCollisionGeometry::BoxBoxIntersection(a, b, ib, wb);
}

// Each method reads different members of the sides, so a side must be gathered with what its
// precision needs. A method that needs faces reports no collision when the mesh is missing.
int QzCollisionQueries::IsInCollision(const QzCollisionSide& a, int pa, const QzCollisionSide& b, int pb) {
    switch (QzCollisionGeometry::SelectMethod(pa, pb)) {
    case QzCollisionMethod::WorldBoxes:
        return QzCollisionGeometry::WorldBoxBoxIntersection(a.worldBox, b.worldBox);
    case QzCollisionMethod::Faces:
        if (!a.mesh || !b.mesh) return 0;
        return QzCollisionGeometry::FaceFaceIntersection(*a.mesh, a.world, a.inverseWorld, a.worldBox, *b.mesh, b.world,
                                                         b.inverseWorld, b.worldBox);
    case QzCollisionMethod::BoxAgainstB:
        if (!b.mesh) return 0;
        return QzCollisionGeometry::BoxFaceIntersection(a.localBox, a.inverseWorld, *b.mesh, b.world);
    case QzCollisionMethod::BoxAgainstA:
        if (!a.mesh) return 0;
        return QzCollisionGeometry::BoxFaceIntersection(b.localBox, b.inverseWorld, *a.mesh, a.world);
    case QzCollisionMethod::Optimized:
        return QzCollisionGeometry::OptimizedOptimizedIntersection(a.model, a.world, b.model, b.world);
    case QzCollisionMethod::None:
        break;
    }
    return 0;
}

// A moving obstacle is kept whatever its distance, because its present place does not tell where
// it was along the path. For a fixed one squares are compared: at a distance of 4 from the line,
// radii 2 and 1 give 16 against 9 and it is dropped, while 2 and 2 give 16 against 16 and it
// stays.
bool QzCollisionQueries::KeepCandidate(const WyVector& c2, float r2, bool moving, const WyVector& p0, const WyVector& d,
                                       float r1) {
    if (moving) return true;
    const float reach = r1 + r2;
    return QzCollisionGeometry::PointLineSquareDistance(c2, p0, d) <= reach * reach;
}

// Gives evenly spaced fractions of the path, ending at 1 up to rounding. Three extra steps give
// 0.25, 0.5, 0.75 and 1; zero or a negative number gives just 1. The start, 0, is not sampled.
std::vector<float> QzCollisionQueries::SweepSamples(int extraSteps) {
    const int n = (extraSteps > 0 ? extraSteps : 0) + 1;
    const float dt = 1.0f / static_cast<float>(n);
    std::vector<float> t;
    float at = 0;
    for (int i = 0; i < n; ++i) {
        at += dt;
        t.push_back(at);
    }
    return t;
}

int QzCollisionQueries::NearestVertex(const QzCollisionMesh& mesh, const WyVector& p) {
    if (!mesh.vertices || mesh.vertexCount <= 0) return -1;
    int best = 0;
    const WyVector d0 = mesh.Vertex(0) - p;
    float bestD = Dot(d0, d0);
    for (int i = 1; i < mesh.vertexCount; ++i) {
        const WyVector d = mesh.Vertex(i) - p;
        const float dd = Dot(d, d);
        // The strict comparison keeps the lowest index when several vertices are equally near.
        if (dd < bestD) {
            bestD = dd;
            best = i;
        }
    }
    return best;
}

// Looks only at faces that have p strictly on the side their normal points to, and compares the
// distances to their centroids. Missing arrays give -1, while a mesh in which no face qualifies
// gives 0.
int QzCollisionQueries::NearestFace(const QzCollisionMesh& mesh, const WyVector& p) {
    if (!mesh.vertices || !mesh.faces) return -1;
    int best = 0;
    bool any = false;
    float bestD = 0;
    for (int f = 0; f < mesh.faceCount; ++f) {
        if (!mesh.FaceValid(f)) continue;
        const std::uint16_t* idx = mesh.FaceIndices(f);
        const WyVector& v0 = mesh.Vertex(idx[0]);
        if (Dot(p - v0, mesh.FaceNormal(f)) <= 0) continue;
        const WyVector c = (v0 + mesh.Vertex(idx[1]) + mesh.Vertex(idx[2])) * 0.3333333f;
        const WyVector d = c - p;
        const float dd = Dot(d, d);
        if (!any || dd < bestD) {
            any = true;
            bestD = dd;
            best = f;
        }
    }
    return best;
}

// Moves p along the unit normal by its signed distance to the face's plane, so a point 2 in front
// moves back by 2. The result may lie outside the triangle. An invalid index, such as the -1 of
// NearestFace, returns p unchanged.
WyVector QzCollisionQueries::ProjectOnFace(const QzCollisionMesh& mesh, int face, const WyVector& p) {
    if (face < 0 || face >= mesh.faceCount || !mesh.FaceValid(face)) return p;
    const WyVector n = Normalize(mesh.FaceNormal(face));
    const WyVector& v0 = mesh.Vertex(mesh.FaceIndices(face)[0]);
    return p - n * Dot(p - v0, n);
}

// bestParameter goes in and out: a hit counts only if it is nearer than the value passed in, which
// lets a caller carry it from mesh to mesh. When the result is -1, it and the hit outputs are
// unchanged.
int QzCollisionQueries::RayMesh(const QzCollisionMesh& mesh, const WyVector& origin, const WyVector& direction,
                                float& bestParameter, WyVector& hit, WyVector& normal) {
    if (mesh.lineMode || !mesh.vertices || !mesh.faces) return -1;
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_RAY);
    const WyVector tip = origin + direction;
    int found = -1;
    for (int f = 0; f < mesh.faceCount; ++f) {
        if (!mesh.FaceValid(f)) continue;
        const std::uint16_t* idx = mesh.FaceIndices(f);
        const WyVector n = mesh.FaceNormal(f);
        WyVector p;
        float t;
        if (QzCollisionGeometry::RayFaceIntersection(origin, tip, mesh.Vertex(idx[0]), mesh.Vertex(idx[1]),
                                                     mesh.Vertex(idx[2]), n, p, t) &&
            t < bestParameter) {
            bestParameter = t;
            found = f;
            hit = p;
            normal = n;
        }
    }
    return found;
}

// Widens the box by half the width in x and z and by the full height up and down. From (0,0,0) to
// (10,0,0) with width 2 and height 3 it runs from (-1,-3,-1) to (11,3,1).
WyBbox QzCollisionQueries::BetweenQueryBox(const WyVector& from, const WyVector& to, float width, float height) {
    WyBbox box;
    box.Reset();
    box.Merge(from);
    box.Merge(to);
    const float hw = width / 2;
    box.Min.x -= hw;
    box.Max.x += hw;
    box.Min.z -= hw;
    box.Max.z += hw;
    box.Min.y -= height;
    box.Max.y += height;
    return box;
}

void QzCollisionQueries::BetweenSegmentBox(const WyVector& from, const WyVector& to, float width, float height,
                                           WyMatrix& frame, WyMatrix& inverseFrame, WyBbox& box) {
    const WyVector dir = to - from;
    const float L = std::sqrt(Dot(dir, dir));
    const WyVector up(0, 1, 0);
    const WyVector X = Normalize(CrossProduct(up, dir));
    // Row 2 is the unit direction, so the segment runs from 0 to L along the frame's z; a segment
    // of no length falls back to the world z axis. Row 1 stays the world's up, so on a slope the
    // rows are not perpendicular and a transpose would not serve as the inverse.
    const WyVector Z = L > 0 ? dir / L : WyVector(0, 0, 1);
    frame = WyMatrix();
    frame.SetRow(0, X);
    frame.SetRow(1, up);
    frame.SetRow(2, Z);
    frame.SetRow(3, from);
    Wy3DInverseMatrix(inverseFrame, frame);
    box = WyBbox(WyVector(width, height, L), WyVector(-width, -height, 0));
}

// Tries the candidates in order and stops at the first one that collides at some sample, even if a
// later one would be met earlier on the path.
QzSweepResult QzCollisionQueries::Sweep(QzSweepWorld& world, int candidateCount, const WyMatrix& Ep, const WyMatrix& Ec,
                                        int refinements, int extraSteps) {
    QzSweepResult result;
    const std::vector<float> samples = SweepSamples(extraSteps);
    for (int c = 0; c < candidateCount; ++c) {
        WyMatrix Op, Oc;
        const bool moving = world.IsMoving(c, Op, Oc);
        // F trails one sample behind as the last free place. With samples 0.25, 0.5, 0.75 and 1
        // and a hit at 0.75, it holds the matrix of 0.5; a hit at the first sample leaves it at
        // Ep.
        WyMatrix F = Ep;
        WyMatrix entityAt, obstacleAt = Oc;
        bool hit = false;
        for (float t : samples) {
            Wy3DInterpolateMatrix(t, entityAt, Ep, Ec);
            world.PlaceEntity(entityAt);
            if (moving) {
                Wy3DInterpolateMatrix(t, obstacleAt, Op, Oc);
                world.PlaceObstacle(c, obstacleAt);
            }
            if (world.Collides(c)) {
                hit = true;
                break;
            }
            F = entityAt;
        }
        if (!hit) {
            // Put back before the next candidate is tried, so that a miss leaves no obstacle
            // displaced.
            if (moving) world.PlaceObstacle(c, Oc);
            continue;
        }
        world.OnCollision(c);
        // Refinement between the previous matrices and the colliding sample.
        const WyMatrix Es = entityAt, Os = obstacleAt;
        WyMatrix refinedFree;
        WyMatrix lastE = Es, lastO = Os;
        // The fraction runs from the previous matrix to the colliding sample, not from F. With a
        // hit at 0.75, a fraction of 0.5 puts a plain translation at 0.375 of the whole path.
        // lastE and lastO follow each probe, so they tell where the bodies stand at the end.
        const Refinement r = Refine(refinements, [&](float a) {
            Wy3DInterpolateMatrix(a, lastE, Ep, Es);
            world.PlaceEntity(lastE);
            if (moving) {
                Wy3DInterpolateMatrix(a, lastO, Op, Os);
                world.PlaceObstacle(c, lastO);
            }
            const bool collides = world.Collides(c);
            if (!collides) refinedFree = lastE;
            return collides;
        });
        result.collided = true;
        result.candidate = c;
        // refinedFree is set only by a probe that did not collide, so F takes its place when
        // Refine asks for the last free sample.
        result.freeMatrix = r.useLastFreeSample ? F : refinedFree;
        result.lastEntity = lastE;
        result.lastObstacle = lastO;
        return result;
    }
    world.PlaceEntity(Ec);
    return result;
}

// First drops obstacles whose local box the ray misses, then searches the faces of the rest.
// Returns 0, with the outputs untouched, when nothing is hit.
QZ_ID QzCollisionQueries::RayObstacles(const std::vector<QzRayObstacle>& obstacles, const WyVector& origin,
                                       const WyVector& direction, WyVector* hitPoint, WyVector* hitNormal) {
    QzCollisionGeometry::SetRayType(QZ_RAYTYPE_RAY);
    struct Local {
        const QzRayObstacle* o;
        WyVector origin, direction;
    };
    std::vector<Local> passed;
    for (const QzRayObstacle& o : obstacles) {
        if (!o.mesh) continue;
        Local l{&o, {}, {}};
        Wy3DMultiplyMatrixVector(l.origin, o.inverseWorld, origin);
        // The direction is rotated without the translation and is not normalized here, so that ray
        // parameters of different obstacles can be compared through the shared bestParameter.
        Wy3DRotateVector(l.direction, o.inverseWorld, direction);
        if (QzCollisionGeometry::RayBoxIntersection(l.origin, l.direction, o.localBox)) passed.push_back(l);
    }
    float bestParameter = 10000000.0f;
    float bestDistance = 10000000.0f;
    QZ_ID best = 0;
    for (const Local& l : passed) {
        if (l.o->mesh->lineMode) continue;
        WyVector hit, normal;
        if (RayMesh(*l.o->mesh, l.origin, l.direction, bestParameter, hit, normal) < 0) continue;
        WyVector worldHit, worldTip;
        Wy3DMultiplyMatrixVector(worldHit, l.o->world, hit);
        const WyVector tip = hit + normal;
        Wy3DMultiplyMatrixVector(worldTip, l.o->world, tip);
        const WyVector d = worldHit - origin;
        const float distance = std::sqrt(Dot(d, d));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = l.o->id;
            if (hitPoint) *hitPoint = worldHit;
            // The normal is carried over as the difference of two transformed points, which
            // cancels the translation. With a shift of 5 in x, hit (1,0,0) and normal (0,1,0)
            // become (6,0,0) and (6,1,0), giving (0,1,0) again. A scaled matrix also changes its
            // length.
            if (hitNormal) *hitNormal = worldTip - worldHit;
        }
    }
    return best;
}
