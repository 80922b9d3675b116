#include <gtest/gtest.h>

#include <cmath>

#include "Qz2/QzCollisionImpact.h"
#include "Qz2/QzCollisionQueries.h"
#include "ZelkCollision.h"
#include "collision_fixtures.h"

namespace {

using Q = QzCollisionQueries;
using colltest::BoxMesh;
using colltest::Translation;

struct Object {
    colltest::Mesh mesh;
    QzCollisionMesh view;
    QzCollisionSide side;
};

Object Make(const WyVector& mn, const WyVector& mx, const WyMatrix& world) {
    Object o{BoxMesh(mn, mx), {}, {}};
    o.view = o.mesh.View();
    o.side.mesh = &o.view;
    o.side.world = world;
    o.side.inverseWorld = colltest::Inverse(world);
    o.side.localBox = WyBbox(mx, mn);
    o.side.worldBox = QzCollisionGeometry::WorldBox(o.view, world);
    return o;
}

TEST(Dispatch, PrecisionPairsPickTheirTest) {
    // b lies wholly inside a: the boxes meet, the surfaces do not.
    Object a = Make({-2, -2, -2}, {2, 2, 2}, WyMatrix());
    Object b = Make({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Translation(0.5f, 0, 0));
    struct Case {
        int pa, pb, expected;
    };
    const Case inside[] = {{1, 1, 1}, {2, 2, 0}, {0, 0, 0}, {7, 1, 0}, {3, 0, 1}, {0, 3, 0}, {4, 4, 0}};
    for (const Case& c : inside)
        EXPECT_EQ(Q::IsInCollision(a.side, c.pa, b.side, c.pb) != 0, c.expected != 0) << c.pa << "," << c.pb;
    // b's own box against a's faces: inside, no face crosses; a's box against b's faces: every vertex inside.
    EXPECT_EQ(Q::IsInCollision(a.side, 2, b.side, 1), 0);
    EXPECT_EQ(Q::IsInCollision(a.side, 1, b.side, 2), 1);
    // Box against an optimized side uses the faces, not the kit: no kit
    // model is needed.
    ASSERT_EQ(b.side.model, nullptr);
    EXPECT_EQ(Q::IsInCollision(a.side, 1, b.side, 4), 1);
    EXPECT_EQ(Q::IsInCollision(a.side, 4, b.side, 4), 0);
    zcoll::Model ma, mb;
    QzCollisionGeometry::BuildKitModel(ma, a.view);
    QzCollisionGeometry::BuildKitModel(mb, b.view);
    a.side.model = &ma;
    b.side.model = &mb;
    EXPECT_EQ(Q::IsInCollision(a.side, 4, b.side, 4), 0);  // surfaces apart
    Object c = Make({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Translation(2, 0, 0));
    zcoll::Model mc;
    QzCollisionGeometry::BuildKitModel(mc, c.view);
    c.side.model = &mc;
    EXPECT_EQ(Q::IsInCollision(a.side, 4, c.side, 4), 1);
    EXPECT_EQ(Q::IsInCollision(a.side, 2, c.side, 0), 1);
    QzCollisionSide meshless = c.side;
    meshless.mesh = nullptr;
    EXPECT_EQ(Q::IsInCollision(a.side, 2, meshless, 2), 0);
}

TEST(Dispatch, BoxPairsByFrames) {
    const WyBbox unit(WyVector(1, 1, 1), WyVector(-1, -1, -1));
    WyMatrix turn;
    Wy3DMatrixFromRotation(turn, WyVector(0, 0, 1), 0.785398f);
    // A diamond centred on (2.2, 2.2): its edge x + y = 2.986 passes the
    // unit box's corner (1, 1).
    turn.m[3][0] = 2.2f;
    turn.m[3][1] = 2.2f;
    const WyMatrix turnInv = colltest::Inverse(turn);
    const WyMatrix id;
    const WyBbox worldOfTurned = [&] {
        WyBbox b;
        b.TransformFrom(unit, turn);
        return b;
    }();
    // World boxes meet; the turned box itself does not reach the unit box.
    EXPECT_EQ(Q::BoxBoxIntersection(worldOfTurned, false, id, id, unit, false, id, id), 1);
    EXPECT_EQ(Q::BoxBoxIntersection(unit, true, turn, turnInv, unit, false, id, id), 0);
    EXPECT_EQ(Q::BoxBoxIntersection(unit, false, id, id, unit, true, turn, turnInv), 0);
    EXPECT_EQ(Q::BoxBoxIntersection(unit, true, turn, turnInv, unit, true, id, id), 0);
    turn.m[3][0] = 1.6f;  // edge x + y = 1.786: the corner is inside
    turn.m[3][1] = 1.6f;
    const WyMatrix nearInv = colltest::Inverse(turn);
    EXPECT_EQ(Q::BoxBoxIntersection(unit, true, turn, nearInv, unit, false, id, id), 1);
    EXPECT_EQ(Q::BoxBoxIntersection(unit, false, id, id, unit, true, turn, nearInv), 1);
    EXPECT_EQ(Q::BoxBoxIntersection(unit, true, turn, nearInv, unit, true, id, id), 1);
}

TEST(Sweep, PruningSamplesAndRefinement) {
    const WyVector p0(0, 0, 0), d(10, 0, 0);
    EXPECT_TRUE(Q::KeepCandidate({5, 1.5f, 0}, 1, false, p0, {1, 0, 0}, 1));
    EXPECT_FALSE(Q::KeepCandidate({5, 2.5f, 0}, 1, false, p0, {1, 0, 0}, 1));
    EXPECT_TRUE(Q::KeepCandidate({5, 50, 0}, 1, true, p0, d, 1));
    // The path direction is not normalised: a long step shrinks the measure.
    EXPECT_LT(QzCollisionGeometry::PointLineSquareDistance({5, 1, 0}, p0, d), 0.0f);

    EXPECT_EQ(Q::SweepSamples(0), std::vector<float>{1.0f});
    const auto four = Q::SweepSamples(3);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_FLOAT_EQ(four[0], 0.25f);
    EXPECT_FLOAT_EQ(four[3], 1.0f);

    // No refinement: the last free sample.
    EXPECT_TRUE(Q::Refine(0, [](float) { return true; }).useLastFreeSample);
    // Contact from a = 0.3 on: 0.5 collides, 0.25 is free.
    auto r = Q::Refine(2, [](float a) { return a >= 0.3f; });
    EXPECT_FALSE(r.useLastFreeSample);
    EXPECT_FLOAT_EQ(r.freeParameter, 0.25f);
    // Contact from 0.6 on: 0.5 free, 0.75 and 0.625 collide: the last test
    // decides, so the sample before is used.
    std::vector<float> tried;
    r = Q::Refine(3, [&](float a) {
        tried.push_back(a);
        return a >= 0.6f;
    });
    EXPECT_EQ(tried, (std::vector<float>{0.5f, 0.75f, 0.625f}));
    EXPECT_TRUE(r.useLastFreeSample);
}

TEST(Impact, NearestVertexFaceAndProjection) {
    const colltest::Mesh cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const QzCollisionMesh v = cube.View();
    EXPECT_EQ(Q::NearestVertex(v, {5, 5, 5}), 7);
    EXPECT_EQ(Q::NearestVertex(v, {0, 0, 0}), 0);  // all tie: the first
    EXPECT_EQ(Q::NearestVertex(QzCollisionMesh{}, {0, 0, 0}), -1);
    QzCollisionMesh noVertex = v;  // vertices given, none counted
    noVertex.vertexCount = 0;
    EXPECT_EQ(Q::NearestVertex(noVertex, {5, 5, 5}), -1);
    // Faces of the +x side are 10 and 11; the point faces only them.
    const int f = Q::NearestFace(v, {3, 0.5f, 0.2f});
    EXPECT_TRUE(f == 10 || f == 11) << f;
    EXPECT_GT(cube.faces[f].normal.x, 0.9f);
    EXPECT_EQ(Q::NearestFace(v, {0, 0, 0}), 0);   // inside: none competes
    EXPECT_EQ(Q::NearestFace(v, {3, 0, 0}), 10);  // 10 and 11 tie: the first
    EXPECT_EQ(Q::NearestFace(QzCollisionMesh{}, {0, 0, 0}), -1);
    const WyVector p = Q::ProjectOnFace(v, f, {3, 0.5f, 0.2f});
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.5f, 1e-6f);
}

TEST(Impact, RayAgainstMeshesSharesTheBestParameter) {
    const colltest::Mesh near = BoxMesh({2, -1, -1}, {3, 1, 1});
    const colltest::Mesh far = BoxMesh({6, -1, -1}, {7, 1, 1});
    float best = 10000000.0f;
    WyVector hit, normal;
    EXPECT_GE(Q::RayMesh(near.View(), {0, 0, 0}, {1, 0, 0}, best, hit, normal), 0);
    EXPECT_FLOAT_EQ(best, 2.0f);
    EXPECT_FLOAT_EQ(hit.x, 2.0f);
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_EQ(Q::RayMesh(far.View(), {0, 0, 0}, {1, 0, 0}, best, hit, normal), -1);
    EXPECT_EQ(Q::RayMesh(near.View(), {0, 0, 0}, {-1, 0, 0}, best = 1e7f, hit, normal), -1);  // behind
    colltest::Mesh lines = near;
    lines.lineMode = true;
    EXPECT_EQ(Q::RayMesh(lines.View(), {0, 0, 0}, {1, 0, 0}, best = 1e7f, hit, normal), -1);
}

TEST(Between, QueryBoxAndSegmentFrame) {
    const WyBbox q = Q::BetweenQueryBox({0, 0, 0}, {0, 0, 5}, 2, 3);
    EXPECT_EQ(q.Min, WyVector(-1, -3, -1));
    EXPECT_EQ(q.Max, WyVector(1, 3, 6));
    WyMatrix frame, inverse;
    WyBbox box;
    Q::BetweenSegmentBox({1, 0, 0}, {1, 0, 5}, 2, 3, frame, inverse, box);
    EXPECT_EQ(frame.GetRow(0), WyVector(1, 0, 0));
    EXPECT_EQ(frame.GetRow(2), WyVector(0, 0, 1));
    EXPECT_EQ(box.Min, WyVector(-2, -3, 0));
    EXPECT_EQ(box.Max, WyVector(2, 3, 5));
    // A segment box in its frame against an obstacle box in the world.
    const WyBbox obstacle(WyVector(3.5f, 1, 3), WyVector(2.5f, -1, 2));
    const WyMatrix id;
    EXPECT_EQ(box.BboxOverlap(frame, inverse, obstacle, id), 1);
    const WyBbox aside(WyVector(6, 1, 3), WyVector(5, -1, 2));
    EXPECT_EQ(box.BboxOverlap(frame, inverse, aside, id), 0);
    // No length: the frame looks along +z.
    Q::BetweenSegmentBox({1, 0, 0}, {1, 0, 0}, 2, 3, frame, inverse, box);
    EXPECT_EQ(frame.GetRow(2), WyVector(0, 0, 1));
    EXPECT_EQ(frame.GetRow(3), WyVector(1, 0, 0));
}

}  // namespace

namespace {

// Entity and obstacles as unit-wide intervals on x.
struct LineWorld : QzSweepWorld {
    struct Obstacle {
        float x;
        bool moving = false;
        float from = 0, to = 0;
    };
    std::vector<Obstacle> obstacles;
    float entityX = 0;
    std::vector<float> tested;

    void PlaceEntity(const WyMatrix& w) override { entityX = w.m[3][0]; }
    bool IsMoving(int c, WyMatrix& prev, WyMatrix& cur) override {
        const Obstacle& o = obstacles[static_cast<std::size_t>(c)];
        if (!o.moving) return false;
        prev = Translation(o.from, 0, 0);
        cur = Translation(o.to, 0, 0);
        return true;
    }
    void PlaceObstacle(int c, const WyMatrix& w) override { obstacles[static_cast<std::size_t>(c)].x = w.m[3][0]; }
    bool Collides(int c) override {
        tested.push_back(entityX);
        return std::fabs(entityX - obstacles[static_cast<std::size_t>(c)].x) < 1.0f;
    }
};

TEST(Sweep, FirstSampleCollisionWithoutRefinementFreesAtThePreviousMatrix) {
    LineWorld w;
    w.obstacles.push_back({10});
    const QzSweepResult r = Q::Sweep(w, 1, Translation(0, 0, 0), Translation(10, 0, 0), 0, 0);
    ASSERT_TRUE(r.collided);
    EXPECT_EQ(w.tested, std::vector<float>{10});
    EXPECT_EQ(r.freeMatrix, Translation(0, 0, 0));
    EXPECT_FLOAT_EQ(w.entityX, 10);  // left at the last tested matrix
}

TEST(Sweep, ExtraStepsFindTheObstacleMidwayAndRefinementClosesIn) {
    LineWorld w;
    w.obstacles.push_back({20});  // never met
    w.obstacles.push_back({5});   // between the two ends
    // One sample only: the entity jumps over the obstacle.
    QzSweepResult r = Q::Sweep(w, 2, Translation(0, 0, 0), Translation(10, 0, 0), 0, 0);
    EXPECT_FALSE(r.collided);
    EXPECT_FLOAT_EQ(w.entityX, 10);
    // Four samples: 2.5 free, 5 collides.
    w.tested.clear();
    r = Q::Sweep(w, 2, Translation(0, 0, 0), Translation(10, 0, 0), 0, 3);
    ASSERT_TRUE(r.collided);
    EXPECT_EQ(r.candidate, 1);
    EXPECT_NEAR(r.freeMatrix.m[3][0], 2.5f, 1e-5f);
    // Refinement between 0 and 5: 2.5 free, 3.75 free, 4.375 collides -> the
    // last test collided, the last free sample stays.
    r = Q::Sweep(w, 2, Translation(0, 0, 0), Translation(10, 0, 0), 3, 3);
    EXPECT_NEAR(r.freeMatrix.m[3][0], 2.5f, 1e-5f);
    // Two refinements: 2.5 free, 3.75 free -> 3.75.
    r = Q::Sweep(w, 2, Translation(0, 0, 0), Translation(10, 0, 0), 2, 3);
    EXPECT_NEAR(r.freeMatrix.m[3][0], 3.75f, 1e-5f);
}

TEST(Sweep, MovingObstacleMovesAlongAndIsPutBack) {
    LineWorld w;
    LineWorld::Obstacle o{0, true, 10, 3.5f};
    w.obstacles.push_back(o);
    // Entity 0 -> 3, obstacle 10 -> 3.5: they meet only at the last sample.
    QzSweepResult r = Q::Sweep(w, 1, Translation(0, 0, 0), Translation(3, 0, 0), 0, 3);
    ASSERT_TRUE(r.collided);
    EXPECT_NEAR(r.lastObstacle.m[3][0], 3.5f, 1e-5f);
    EXPECT_NEAR(r.freeMatrix.m[3][0], 2.25f, 1e-5f);
    // Refined with the obstacle moving back along its path too: at 0.5,
    // 0.75 and 0.875 of the way (entity 2.625, obstacle 4.3125) both are
    // still apart.
    w.obstacles[0] = o;
    r = Q::Sweep(w, 1, Translation(0, 0, 0), Translation(3, 0, 0), 3, 0);
    ASSERT_TRUE(r.collided);
    EXPECT_NEAR(r.freeMatrix.m[3][0], 2.625f, 1e-5f);
    EXPECT_NEAR(r.lastObstacle.m[3][0], 4.3125f, 1e-5f);
    // Apart all along: the obstacle ends at its current matrix.
    w.obstacles[0] = {0, true, 30, 20};
    r = Q::Sweep(w, 1, Translation(0, 0, 0), Translation(3, 0, 0), 0, 3);
    EXPECT_FALSE(r.collided);
    EXPECT_FLOAT_EQ(w.obstacles[0].x, 20);
}

}  // namespace

namespace {

// A tree of boxes; a node's own box and the union with its descendants.
struct BoxNode : QzCollisionNode {
    WyBbox box;
    std::vector<BoxNode*> children;
    explicit BoxNode(const WyBbox& b) : box(b) {}
    WyBbox WorldBox() const override { return box; }
    WyBbox WorldHierarchicalBox() const override {
        WyBbox u = box;
        for (const BoxNode* c : children) u.Merge(c->WorldHierarchicalBox());
        return u;
    }
    int ChildCount() const override { return static_cast<int>(children.size()); }
    QzCollisionNode* Child(int i) const override { return children[static_cast<std::size_t>(i)]; }
};

WyBbox At(float x, float y) { return WyBbox(WyVector(x + 0.5f, y + 0.5f, 0.5f), WyVector(x - 0.5f, y - 0.5f, -0.5f)); }

TEST(Hierarchy, WalksDepthFirstWhereBoxesMeet) {
    // b: root at x = 0 with children at x = 3 (and its child at x = 6) and x = 9.
    BoxNode root(At(0, 0)), c1(At(3, 0)), c11(At(6, 0)), c2(At(9, 0));
    root.children = {&c1, &c2};
    c1.children = {&c11};
    int tests = 0;
    auto boxes = [&tests](QzCollisionNode* x, QzCollisionNode* y) {
        ++tests;
        return QzCollisionGeometry::WorldBoxBoxIntersection(x->WorldBox(), y->WorldBox()) != 0;
    };
    BoxNode probe(At(6.2f, 0));
    EXPECT_EQ(Q::InCollisionWithHierarchy(&probe, &root, boxes), &c11);
    BoxNode far(At(6.2f, 5));
    tests = 0;
    EXPECT_EQ(Q::InCollisionWithHierarchy(&far, &root, boxes), nullptr);
    EXPECT_EQ(tests, 0);          // rejected by the hierarchical box
    BoxNode gap(At(7.5f, 0.2f));  // between c11 and c2: inside the union, touching nobody
    EXPECT_EQ(Q::InCollisionWithHierarchy(&gap, &root, boxes), nullptr);

    // a's own hierarchy: its child touches c2.
    BoxNode aRoot(At(-5, 0)), aChild(At(9.3f, 0.1f));
    aRoot.children = {&aChild};
    QzCollisionNode* partA = nullptr;
    QzCollisionNode* partB = nullptr;
    ASSERT_TRUE(Q::HierarchyInCollisionWithHierarchy(&aRoot, &root, boxes, &partA, &partB));
    EXPECT_EQ(partA, &aChild);
    EXPECT_EQ(partB, &c2);
    BoxNode lone(At(30, 0));
    partA = partB = nullptr;
    EXPECT_FALSE(Q::HierarchyInCollisionWithHierarchy(&lone, &root, boxes, &partA, &partB));
    EXPECT_EQ(partA, nullptr);
    EXPECT_EQ(partB, nullptr);
}

}  // namespace

namespace {

TEST(RayQuery, NearestObstacleAlongTheRay) {
    const colltest::Mesh cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const QzCollisionMesh view = cube.View();
    colltest::Mesh lines = cube;
    lines.lineMode = true;
    const QzCollisionMesh lineView = lines.View();
    auto make = [&](QZ_ID id, const QzCollisionMesh* m, const WyMatrix& w) {
        QzRayObstacle o;
        o.id = id;
        o.mesh = m;
        o.world = w;
        o.inverseWorld = colltest::Inverse(w);
        o.localBox = WyBbox(WyVector(1, 1, 1), WyVector(-1, -1, -1));
        return o;
    };
    WyMatrix scaled = Translation(5, 0, 0);
    scaled.m[0][0] = scaled.m[1][1] = scaled.m[2][2] = 2;  // spans x 3..7
    std::vector<QzRayObstacle> obstacles = {make(1, &view, Translation(12, 0, 0)), make(2, &view, scaled),
                                            make(3, &lineView, Translation(1.5f, 0, 0)),
                                            make(4, nullptr, Translation(1.5f, 0, 0))};
    WyVector hit, normal;
    // The segment origin -> origin + direction must reach the box.
    EXPECT_EQ(Q::RayObstacles(obstacles, {0, 0, 0}, {20, 0, 0}, &hit, &normal), 2u);
    EXPECT_NEAR(hit.x, 3.0f, 1e-5f);
    EXPECT_NEAR(normal.x, -2.0f, 1e-5f);  // carries the scale
    EXPECT_EQ(Q::RayObstacles(obstacles, {0, 0, 0}, {2, 0, 0}, nullptr, nullptr), 0u);
    EXPECT_EQ(Q::RayObstacles(obstacles, {0, 0, 0}, {-20, 0, 0}, &hit, &normal), 0u);
    EXPECT_EQ(Q::RayObstacles(obstacles, {20, 0.3f, 0.2f}, {-10, 0, 0}, &hit, &normal), 1u);
    EXPECT_NEAR(hit.x, 13.0f, 1e-5f);
}

}  // namespace

namespace {

TEST(ImpactFill, PartsFollowTheFlags) {
    // Touching: a small cube at x = 1.4 (reaching 0.9) into a 2-wide cube at the origin.
    const colltest::Mesh big = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const colltest::Mesh small = BoxMesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    const QzCollisionMesh bigView = big.View(), smallView = small.View();
    auto bigModel = BuildConvexMeshModel(bigView);
    auto smallModel = BuildConvexMeshModel(smallView);
    QzImpactSide touching, touched;
    touching.mesh = &smallView;
    touching.world = Translation(1.4f, 0.2f, 0.1f);
    touching.inverseWorld = colltest::Inverse(touching.world);
    touching.barycentre = WyVector(1.4f, 0.2f, 0.1f);
    touching.convex = smallModel.get();
    touched.mesh = &bigView;
    touched.barycentre = WyVector(0, 0, 0);
    touched.convex = bigModel.get();

    ImpactDesc impact;
    impact.distance = 42;
    QzFillImpactGeometry(QZ_IMPACT_TOUCHEDVERTEX | QZ_IMPACT_IMPACTPOINT | QZ_IMPACT_IMPACTNORMAL, touching, touched,
                         touching.barycentre, impact);
    // Touched vertex nearest the small cube's centre: (1, 1, 1) is vertex 7.
    EXPECT_EQ(impact.touchedVertex, 7);
    // Touching vertex nearest the origin: the small cube's (-0.5, -0.5, -0.5) corner, vertex 0.
    EXPECT_EQ(impact.touchingVertex, 0);
    EXPECT_TRUE(impact.touchedFace == 10 || impact.touchedFace == 11) << impact.touchedFace;
    // That corner (0.9, -0.3, -0.4) lifted onto the +x face.
    EXPECT_NEAR(impact.impactPoint.x, 1.0f, 1e-5f);
    EXPECT_NEAR(impact.impactPoint.y, -0.3f, 1e-5f);
    EXPECT_NEAR(impact.impactNormal.x, 1.0f, 1e-5f);
    EXPECT_EQ(impact.distance, 42.0f);  // not asked

    impact.impactNormal = WyVector(9, 9, 9);
    QzFillImpactGeometry(QZ_IMPACT_TOUCHINGFACE | QZ_IMPACT_DISTANCE, touching, touched, touching.barycentre, impact);
    EXPECT_NEAR(impact.distance, 0.0f, 1e-5f);          // overlapping hulls
    EXPECT_EQ(impact.impactNormal, WyVector(9, 9, 9));  // not asked, though the touched face is known
    const int tf = impact.touchingFace;
    EXPECT_LT(small.faces[static_cast<std::size_t>(tf)].normal.x, -0.9f);  // the small cube's -x side

    // Moved apart: the convex distance and closest points in each frame.
    touching.world = Translation(4, 0, 0);
    QzFillImpactGeometry(QZ_IMPACT_DISTANCE, touching, touched, touching.barycentre, impact);
    EXPECT_NEAR(impact.distance, 2.5f, 1e-5f);
    EXPECT_NEAR(impact.closestPointOnEntity.x, -0.5f, 1e-5f);
    EXPECT_NEAR(impact.closestPointOnObstacle.x, 1.0f, 1e-5f);

    // A touched side without a mesh gives -1 indices and leaves the point.
    QzImpactSide meshless = touched;
    meshless.mesh = nullptr;
    impact.impactPoint = WyVector(9, 9, 9);
    QzFillImpactGeometry(QZ_IMPACT_TOUCHEDVERTEX | QZ_IMPACT_IMPACTPOINT, touching, meshless, touching.barycentre,
                         impact);
    EXPECT_EQ(impact.touchedVertex, -1);
    EXPECT_EQ(impact.touchedFace, -1);
    EXPECT_EQ(impact.impactPoint, WyVector(9, 9, 9));
}

TEST(ImpactFill, TouchingVertexIsTheOneNearestTheTouchedCentre) {
    // Every corner of the touching cube is as far from its own centre, so
    // only the touched centre, off to one side, singles one out.
    const colltest::Mesh cube = BoxMesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    const QzCollisionMesh view = cube.View();
    QzImpactSide touching, touched;
    touching.mesh = &view;
    touched.mesh = &view;
    touched.world = Translation(3, 2, 1);
    touched.inverseWorld = colltest::Inverse(touched.world);
    touched.barycentre = WyVector(3, 2, 1);
    ImpactDesc impact;
    QzFillImpactGeometry(QZ_IMPACT_TOUCHINGVERTEX, touching, touched, touching.barycentre, impact);
    EXPECT_EQ(impact.touchingVertex, 7);  // the (0.5, 0.5, 0.5) corner
    touched.barycentre = WyVector(3, -2, -1);
    QzFillImpactGeometry(QZ_IMPACT_TOUCHINGVERTEX, touching, touched, touching.barycentre, impact);
    EXPECT_EQ(impact.touchingVertex, 1);  // the (0.5, -0.5, -0.5) corner
}

}  // namespace
