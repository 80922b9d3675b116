// The geometric steps of the collision manager's queries on plain geometry:
// the precision dispatch between two placed objects, the box pair test by
// frames, the path pruning and refinement of a swept test, the impact
// description's nearest vertex, nearest face and impact point, the ray
// against a mesh, and the segment box of a between-query.
#pragma once

#include <vector>

#include "Qz2/QzCollisionGeometry.h"

// What a swept test moves and tests: the tested entity and the candidate
// obstacles, placed by world matrices.
class QzSweepWorld {
public:
    virtual ~QzSweepWorld() = default;
    virtual void PlaceEntity(const WyMatrix& world) = 0;
    // A moving candidate answers its previous and current matrices.
    virtual bool IsMoving(int candidate, WyMatrix& previous, WyMatrix& current) = 0;
    virtual void PlaceObstacle(int candidate, const WyMatrix& world) = 0;
    // The exact test of the entity against the candidate where both stand.
    virtual bool Collides(int candidate) = 0;
    // A sample collided with the candidate; the refinement follows.
    virtual void OnCollision(int /*candidate*/) {}
};

struct QzSweepResult {
    bool collided = false;
    int candidate = -1;
    // The last entity matrix found free of collision.
    WyMatrix freeMatrix;
    // Where the entity and a moving obstacle stood at the last test.
    WyMatrix lastEntity;
    WyMatrix lastObstacle;
};

// An entity of a hierarchy as the hierarchy tests see it (a character is
// given as its root body part).
class QzCollisionNode {
public:
    virtual ~QzCollisionNode() = default;
    virtual WyBbox WorldBox() const = 0;              // the entity's own world box
    virtual WyBbox WorldHierarchicalBox() const = 0;  // with its descendants
    virtual int ChildCount() const = 0;
    virtual QzCollisionNode* Child(int i) const = 0;
};

// An obstacle as the ray query sees it.
struct QzRayObstacle {
    QZ_ID id = 0;
    const QzCollisionMesh* mesh = nullptr;  // null: skipped
    WyMatrix world;
    WyMatrix inverseWorld;
    WyBbox localBox;  // the mesh's own box
};

// One side of a test, as gathered from an entity.
struct QzCollisionSide {
    const QzCollisionMesh* mesh = nullptr;  // null: no current mesh
    WyMatrix world;
    WyMatrix inverseWorld;
    WyBbox worldBox;                      // world bounding box
    WyBbox localBox;                      // bounding box in the object's frame
    const zcoll::Model* model = nullptr;  // kit model; null: none
};

struct QzCollisionQueries {
    // The test the two precisions select; a missing mesh or model gives 0.
    static int IsInCollision(const QzCollisionSide& a, int precisionA, const QzCollisionSide& b, int precisionB);
    // Box against box: each box in world coordinates, or (local set) in its
    // object's frame given by w and its inverse i.
    static int BoxBoxIntersection(const WyBbox& a, bool localA, const WyMatrix& wa, const WyMatrix& ia, const WyBbox& b,
                                  bool localB, const WyMatrix& wb, const WyMatrix& ib);

    // Whether a candidate stays for the exact tests of a swept query: a
    // moving obstacle always, a fixed one when its centre c2 lies within
    // r1 + r2 of the path from p0 along d.
    static bool KeepCandidate(const WyVector& c2, float r2, bool moving, const WyVector& p0, const WyVector& d,
                              float r1);
    // The sample parameters of a sweep with extraSteps more samples: t
    // grows by 1 / (extraSteps + 1) from 0.
    static std::vector<float> SweepSamples(int extraSteps);

    struct Refinement {
        bool useLastFreeSample = true;  // the last test collided (or none ran)
        float freeParameter = 0.0f;     // otherwise: the free parameter between Ep (0) and the sample (1)
        int tests = 0;
    };
    // Halving between the previous matrix (0) and the colliding sample (1).
    // collides(a) runs the test at parameter a.
    template <class Test>
    static Refinement Refine(int refinements, Test&& collides) {
        Refinement r;
        float a = 1.0f, h = 0.5f;
        bool collided = true;
        for (int i = 0; i < refinements; ++i) {
            a = collided ? a - h : a + h;
            collided = collides(a);
            ++r.tests;
            h *= 0.5f;
            if (!collided) r.freeParameter = a;
        }
        r.useLastFreeSample = collided;
        return r;
    }

    // The entity swept from previous to current against each candidate in
    // order, extraSteps + 1 samples each, then refined by halving between
    // the previous matrix and the colliding sample. Without a collision the
    // entity is put back at current. After a collision both stay at the last
    // tested matrices (for the impact description); the caller puts the
    // entity back at current and a moving obstacle at its current matrix.
    static QzSweepResult Sweep(QzSweepWorld& world, int candidateCount, const WyMatrix& previous,
                               const WyMatrix& current, int refinements, int extraSteps);

    // The first entity of b's hierarchy (b first, then its children in
    // order, depth first) that collides with a, descending only where a's
    // box meets the hierarchical box. collides(a, node) is the precision test.
    template <class Collides>
    static QzCollisionNode* InCollisionWithHierarchy(QzCollisionNode* a, QzCollisionNode* b, Collides&& collides) {
        if (!a || !b) return nullptr;
        if (!QzCollisionGeometry::WorldBoxBoxIntersection(a->WorldBox(), b->WorldHierarchicalBox())) return nullptr;
        if (collides(a, b)) return b;
        for (int i = 0; i < b->ChildCount(); ++i)
            if (QzCollisionNode* r = InCollisionWithHierarchy(a, b->Child(i), collides)) return r;
        return nullptr;
    }
    // Some entity of a's hierarchy against b's hierarchy; the touching pair
    // is written only on success.
    template <class Collides>
    static bool HierarchyInCollisionWithHierarchy(QzCollisionNode* a, QzCollisionNode* b, Collides&& collides,
                                                  QzCollisionNode** partA, QzCollisionNode** partB) {
        if (!a || !b) return false;
        if (!QzCollisionGeometry::WorldBoxBoxIntersection(a->WorldHierarchicalBox(), b->WorldHierarchicalBox()))
            return false;
        if (QzCollisionNode* r = InCollisionWithHierarchy(a, b, collides)) {
            if (partA) *partA = a;
            if (partB) *partB = r;
            return true;
        }
        for (int i = 0; i < a->ChildCount(); ++i)
            if (HierarchyInCollisionWithHierarchy(a->Child(i), b, collides, partA, partB)) return true;
        return false;
    }

    // The vertex nearest to the point (mesh frame); -1 without vertices.
    static int NearestVertex(const QzCollisionMesh& mesh, const WyVector& point);
    // Among faces whose normal points toward the point, the one whose
    // centroid is nearest; 0 when none does; -1 without faces.
    static int NearestFace(const QzCollisionMesh& mesh, const WyVector& point);
    // The point projected on the plane of the face (mesh frame).
    static WyVector ProjectOnFace(const QzCollisionMesh& mesh, int face, const WyVector& point);

    // The ray origin -> origin + direction (mesh frame, t >= 0) against every
    // face; a hit counts only when its parameter is below bestParameter,
    // which it then lowers. Answers the face of the last counted hit, -1 for none.
    static int RayMesh(const QzCollisionMesh& mesh, const WyVector& origin, const WyVector& direction,
                       float& bestParameter, WyVector& hit, WyVector& normal);

    // The obstacle nearest to the origin hit by the ray origin + t direction
    // (t >= 0), among obstacles whose own box the segment origin ->
    // origin + direction crosses. hitNormal receives the world image of the
    // face normal (scaled, not normalised). 0: none.
    static QZ_ID RayObstacles(const std::vector<QzRayObstacle>& obstacles, const WyVector& origin,
                              const WyVector& direction, WyVector* hitPoint, WyVector* hitNormal);

    // The query box of a between-query: the box of the two points widened
    // by width / 2 on x and z and by height on y.
    static WyBbox BetweenQueryBox(const WyVector& from, const WyVector& to, float width, float height);
    // The segment frame (x across, y up, z along) and its box.
    static void BetweenSegmentBox(const WyVector& from, const WyVector& to, float width, float height, WyMatrix& frame,
                                  WyMatrix& inverseFrame, WyBbox& box);
};
