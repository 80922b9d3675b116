/*
 * Checks the static intersection and distance tests of QzCollisionGeometry on inputs small enough
 * to work out by hand, mostly from tables that pair each input with its expected answer. The face
 * tests rely on state the class keeps between calls: the ray type has to be set before a cast, and
 * the projection axes are read back after one. The box tests mostly run against kUnit, which
 * reaches from -1 to 1 on each axis.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Qz2/QzCollisionGeometry.h"
#include "collision_fixtures.h"
#include "console_double.h"

namespace {

using G = QzCollisionGeometry;
using colltest::kUnit;
using colltest::Translation;

// A right triangle in the plane z = 0 whose long side is x + y = 1, so (0.2, 0.2) lies inside and
// (0.8, 0.8) outside.
const WyVector kA(0, 0, 0), kB(1, 0, 0), kC(0, 1, 0), kUp(0, 0, 1);

TEST(RayFace, RayTypeLimitsTheParameter) {
    struct Case {
        int type;
        WyVector p0, p1;
        int hits;
        float t;
    };
    const Case cases[] = {
        // Triangle behind p0 (t = -1).
        {QZ_RAYTYPE_LINE, {0.2f, 0.2f, 1}, {0.2f, 0.2f, 2}, 1, -1.0f},
        {QZ_RAYTYPE_RAY, {0.2f, 0.2f, 1}, {0.2f, 0.2f, 2}, 0, -1.0f},
        {QZ_RAYTYPE_SEGMENT, {0.2f, 0.2f, 1}, {0.2f, 0.2f, 2}, 0, -1.0f},
        // Beyond p1 (t = 2).
        {QZ_RAYTYPE_LINE, {0.2f, 0.2f, -2}, {0.2f, 0.2f, -1}, 1, 2.0f},
        {QZ_RAYTYPE_RAY, {0.2f, 0.2f, -2}, {0.2f, 0.2f, -1}, 1, 2.0f},
        {QZ_RAYTYPE_SEGMENT, {0.2f, 0.2f, -2}, {0.2f, 0.2f, -1}, 0, 2.0f},
        // Between (t = 0.5).
        {QZ_RAYTYPE_SEGMENT, {0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, 1, 0.5f},
        // Through the plane outside the triangle.
        {QZ_RAYTYPE_LINE, {0.8f, 0.8f, -1}, {0.8f, 0.8f, 1}, 0, 0.5f},
    };
    for (const Case& c : cases) {
        // The ray type is a setting of the class, not an argument, so a value left by an earlier
        // case would decide this one.
        G::SetRayType(c.type);
        WyVector hit(9, 9, 9);
        // Start values that no case expects. On a miss t is still the plane parameter of p0 + t *
        // (p1 - p0): from z = 1 to z = 2 it is -1.
        float t = 99;
        const int r = G::RayFaceIntersection(c.p0, c.p1, kA, kB, kC, kUp, hit, t);
        EXPECT_EQ(r != 0, c.hits == 1) << c.type << " t=" << c.t;
        EXPECT_FLOAT_EQ(t, c.t);  // written even on a miss
        if (r) {
            EXPECT_FLOAT_EQ(hit.z, 0.0f);
            EXPECT_FLOAT_EQ(hit.x, c.p0.x);
        }
    }
}

TEST(RayFace, WindingGivesTheSignClassAndEdgesCount) {
    G::SetRayType(QZ_RAYTYPE_LINE);
    WyVector hit;
    float t;
    const WyVector* ccw[3] = {&kA, &kB, &kC};
    // Counter-clockwise in (x, y): every edge value negative inside.
    EXPECT_EQ(G::RayFaceIntersection({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, ccw, kUp, hit, t), 1);
    // Clockwise: all non-negative.
    EXPECT_EQ(G::RayFaceIntersection({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, kA, kC, kB, kUp, hit, t), 2);
    // A point on the edge A-B of the clockwise triangle: that edge value is 0,
    // the other two non-negative.
    EXPECT_EQ(G::RayFaceIntersection({0.5f, 0, 1}, {0.5f, 0, -1}, kA, kC, kB, kUp, hit, t), 2);
    // Parallel to the plane.
    EXPECT_EQ(G::RayFaceIntersection({0.2f, 0.2f, 1}, {0.3f, 0.2f, 1}, kA, kB, kC, kUp, hit, t), 0);
}

TEST(RayFace, ProjectionAxesFollowTheDominantNormalComponent) {
    struct Case {
        WyVector n;
        int u, v;
    };
    // The axes kept are the two that remain once the largest component of the normal is dropped.
    // On a tie the earlier axis goes: (1, 1, 0) drops x and keeps 1 and 2, (0, 1, 1) drops y and
    // keeps 0 and 2.
    const Case cases[] = {{{1, 0, 0}, 1, 2}, {{0, 1, 0}, 0, 2}, {{0, 0, 1}, 0, 1},
                          {{1, 1, 0}, 1, 2}, {{0, 1, 1}, 0, 2}, {{1, 0, 1}, 1, 2}};
    G::SetRayType(QZ_RAYTYPE_LINE);
    for (const Case& c : cases) {
        WyVector hit;
        float t;
        // The ray runs along the normal, so it cannot be parallel to the plane. Its result is
        // ignored; the call is made for the axes it leaves behind.
        G::RayFaceIntersection({0.1f, 0.1f, 0.1f}, WyVector(0.1f, 0.1f, 0.1f) + c.n, kA, kB, kC, c.n, hit, t);
        int u, v;
        G::GetProjectionAxes(u, v);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, c.v);
    }
}

TEST(Planes, SegmentAcceptsParametersFromMinusOneMillionthToOne) {
    const WyVector q(0, 0, 0), n(0, 0, 1);
    struct Case {
        float z0, z1;
        int expected;
    };
    // With the plane at z = 0 the parameter is t = z0 / (z0 - z1), so going from 1 to 0.5 gives 2,
    // past the end. The two tiny starts lie on either side of the lower tolerance.
    const Case cases[] = {
        {1e-7f, 1.0f, 1},  // t = -1e-7
        {1e-5f, 1.0f, 0},  // t = -1e-5
        {1.0f, 0.0f, 1},   // t = 1
        {1.0f, 0.5f, 0},   // t = 2
        {-1.0f, 1.0f, 1},  // t = 0.5
        {1.0f, 1.0f, 0},   // parallel
    };
    for (const Case& c : cases) {
        WyVector hit(7, 7, 7);
        EXPECT_EQ(G::SegmentPlaneIntersection({2, 3, c.z0}, {2, 3, c.z1}, q, n, hit), c.expected)
            << c.z0 << " " << c.z1;
        if (c.expected) {
            EXPECT_NEAR(hit.z, 0.0f, 1e-6f);
        }
    }
    WyVector hit;
    // This form takes a direction and does not limit the parameter: going up from z = 5, the plane
    // z = 2 is met at t = -3 and still counts as a hit.
    EXPECT_EQ(G::RayPlaneIntersection({1, 1, 5}, {0, 0, 1}, {0, 0, 2}, n, hit), 1);
    EXPECT_EQ(hit, WyVector(1, 1, 2));
    EXPECT_EQ(G::RayPlaneIntersection({1, 1, 5}, {1, 0, 0}, {0, 0, 2}, n, hit), 0);
}

TEST(Boxes, SegmentAndRayForms) {
    struct Case {
        WyVector p0, p1;
        int expected;
    };
    const Case cases[] = {
        {{-3, 0, 0}, {3, 0, 0}, 1},      // through
        {{-3, 0, 0}, {-2, 0, 0}, 0},     // stops short
        {{0, 0, 0}, {5, 5, 5}, 1},       // starts inside
        {{-3, 2, 0}, {3, 2, 0}, 0},      // passes above
        {{-3, 1, 0}, {3, 1, 0}, 1},      // grazes the top face
        {{-2, -2, 0}, {2, 2.5f, 0}, 1},  // enters across x, crosses y later
        {{2, 0, 0}, {5, 0, 0}, 0},       // moves away
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G::SegmentBoxIntersection(c.p0, c.p1, kUnit), c.expected);
        EXPECT_EQ(G::RayBoxIntersection(c.p0, c.p1 - c.p0, kUnit), c.expected);
    }
    WyVector hit, normal;
    ASSERT_EQ(G::SegmentBoxIntersection({-3, 0.5f, 0}, {3, 0.5f, 0}, kUnit, hit, normal), 1);
    EXPECT_EQ(hit, WyVector(-1, 0.5f, 0));
    EXPECT_EQ(normal, WyVector(-1, 0, 0));
    ASSERT_EQ(G::SegmentBoxIntersection({0, 5, 0}, {0, -5, 0}, kUnit, hit, normal), 1);
    EXPECT_EQ(hit, WyVector(0, 1, 0));
    EXPECT_EQ(normal, WyVector(0, 1, 0));
}

TEST(Boxes, LineFormReportsInsideAsMinusOneAndHitsBehind) {
    WyVector hit(5, 5, 5), normal(7, 7, 7);
    // Unlike the form without hit and normal, this one gives -1 for a start inside the box. The
    // hit is then the origin itself and the normal keeps the value it had before the call.
    EXPECT_EQ(G::RayBoxIntersection({0.5f, 0, 0}, {0, 1, 0}, kUnit, hit, normal), -1);
    EXPECT_EQ(hit, WyVector(0.5f, 0, 0));
    EXPECT_EQ(normal, WyVector(7, 7, 7));
    // A line: the box lies behind the origin, the range is not tested.
    ASSERT_EQ(G::RayBoxIntersection({0, 4, 0}, {0, 1, 0}, kUnit, hit, normal), 1);
    EXPECT_EQ(hit, WyVector(0, 1, 0));
    EXPECT_EQ(normal, WyVector(0, 1, 0));
    // Beside the box.
    EXPECT_EQ(G::RayBoxIntersection({3, 4, 0}, {0, 1, 0}, kUnit, hit, normal), 0);
}

TEST(Boxes, OrientedPairs) {
    const WyMatrix id;
    struct Case {
        const char* name;
        WyBbox a;
        WyMatrix aToB;
        int expected;
    };
    WyMatrix turn;
    Wy3DMatrixFromRotation(turn, WyVector(0, 0, 1), 0.785398f);
    const WyBbox thin(WyVector(2, 0.1f, 0.1f), WyVector(-2, -0.1f, -0.1f));
    // The answer is whether the surfaces meet, so a box wholly inside the other gives 0. In the
    // bar and slab cases no corner of either box lies in the other. Only the unit box's edges
    // along x pierce the slab, so the edges of both boxes have to be tried.
    const Case cases[] = {
        {"inside", WyBbox({0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}), id, 0},
        {"apart", kUnit, Translation(3, 0, 0), 0},
        {"four corners in", kUnit, Translation(1.5f, 0, 0), 1},
        {"one corner in", kUnit, Translation(1.5f, 1.5f, 1.5f), 1},
        {"coincident: all eight corners in", kUnit, id, 0},
        {"crossing along x", thin, id, 1},
        {"turned bar through the middle", thin, turn, 1},
        {"slab through", WyBbox({0.2f, 3, 3}, {-0.2f, -3, -3}), id, 1},
    };
    for (const Case& c : cases) {
        const WyMatrix back = colltest::Inverse(c.aToB);
        EXPECT_EQ(G::BoxBoxIntersection(c.a, kUnit, c.aToB, back), c.expected) << c.name;
    }
    // The whole-inside case answers 0 whichever box is inside.
    const WyBbox big({3, 3, 3}, {-3, -3, -3});
    EXPECT_EQ(G::BoxBoxIntersection(big, kUnit, id, id), 0);
    EXPECT_EQ(G::BoxBoxIntersection(kUnit, big, id, id), 0);
    // Seven corners inside: a box turned so that one corner pokes out.
    WyMatrix tilt;
    Wy3DMatrixFromRotation(tilt, WyVector(1, 1, 0), 0.3f);
    const WyBbox small({0.6f, 0.6f, 0.6f}, {-0.6f, -0.6f, -0.6f});
    WyMatrix tiltMove = tilt;
    tiltMove.m[3][0] = 0.35f;
    tiltMove.m[3][1] = 0.35f;
    tiltMove.m[3][2] = 0.35f;
    WyVector corners[8];
    small.TransformTo(corners, tiltMove);
    // An outcode of 0 means the corner is within the box. The count must be neither 0 nor 8, or
    // this would no longer be a partial overlap.
    int in = 0;
    for (const WyVector& c : corners) in += G::Outcode(c, kUnit) == 0;
    ASSERT_GT(in, 0);
    ASSERT_LT(in, 8);
    EXPECT_EQ(G::BoxBoxIntersection(small, kUnit, tiltMove, colltest::Inverse(tiltMove)), 1);
}

TEST(Boxes, WorldBoxesTouchingOverlap) {
    // Sharing only the plane x = 1 counts as overlap; a gap of 0.001 does not.
    EXPECT_EQ(G::WorldBoxBoxIntersection(kUnit, WyBbox({3, 1, 1}, {1, -1, -1})), 1);
    EXPECT_EQ(G::WorldBoxBoxIntersection(kUnit, WyBbox({3, 1, 1}, {1.001f, -1, -1})), 0);
    EXPECT_EQ(G::WorldBoxBoxIntersection(kUnit, WyBbox({0, 0, 9}, {0, 0, 2})), 0);
}

TEST(Distances, PointToLineAndTheMissingLineToLine) {
    EXPECT_FLOAT_EQ(G::PointLineSquareDistance({4, 3, 0}, {0, 0, 0}, {1, 0, 0}), 9.0f);
    EXPECT_FLOAT_EQ(G::PointLineSquareDistance({1, 1, 1}, {1, 1, 1}, {0, 1, 0}), 0.0f);
    colltest::ConsoleLines().clear();
    EXPECT_FLOAT_EQ(G::LineLineSquareDistance({0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {0, 0, 1}), 0.0f);
    ASSERT_EQ(colltest::ConsoleLines().size(), 1u);
    EXPECT_EQ(colltest::ConsoleLines()[0].first, "QzCollisionManager::LineLineSquareDistance : Not yet Implemented");
    EXPECT_EQ(colltest::ConsoleLines()[0].second, 1);
}

TEST(Precision, PairsSelectTheirTest) {
    using M = QzCollisionMethod;
    struct Case {
        int a, b;
        M expected;
    };
    // An automatic side (0) follows the other one, but two of them select nothing. Faces win over
    // optimized, a box on one side is tested against the geometry of the other, and values that
    // name no precision, such as 3 and 7, give None.
    const Case cases[] = {
        {0, 0, M::None},        {7, 0, M::None},        {3, 4, M::None},        {1, 1, M::WorldBoxes},
        {1, 0, M::WorldBoxes},  {2, 2, M::Faces},       {2, 4, M::Faces},       {1, 2, M::BoxAgainstB},
        {2, 1, M::BoxAgainstA}, {1, 4, M::BoxAgainstB}, {4, 1, M::BoxAgainstA}, {4, 4, M::Optimized},
        {0, 4, M::Optimized},
    };
    for (const Case& c : cases) EXPECT_EQ(G::SelectMethod(c.a, c.b), c.expected) << c.a << "," << c.b;
}

}  // namespace
