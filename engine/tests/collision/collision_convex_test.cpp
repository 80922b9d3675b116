/*
 * Checks the convex distance search and the point models it works on against values that can be
 * worked out by hand or by brute force. Each test builds models from positions, places them with a
 * ConvexTransform and asks for the distance along with the closest point on each shape. Those
 * points come back in the shape's own frame, so they have to be placed before they can be compared
 * in the world. The shape is passed as a raw pointer taken from its model, which must therefore
 * outlive the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Qz2/QzCollisionConvex.h"
#include "collision_fixtures.h"

namespace {

using colltest::BoxMesh;
using colltest::Translation;

// Half is half the side length, so the cube reaches from -half to half around the origin.
std::unique_ptr<ConvexMeshModel> Cube(float half) {
    const auto mesh = BoxMesh({-half, -half, -half}, {half, half, half});
    return BuildConvexMeshModel(mesh.View());
}

TEST(ConvexDistance, UnitCubesThreeApart) {
    auto a = Cube(0.5f), b = Cube(0.5f);
    const ConvexTransform ta(WyMatrix{}), tb(Translation(3, 0, 0));
    double pa[3], pb[3];
    // The centres are 3 apart and each cube takes up 0.5 of that, which leaves 2.
    EXPECT_NEAR(ConvexDistance(a->shape.get(), b->shape.get(), &ta, &tb, pa, pb), 2.0, 1e-9);
    // Closest points on the facing faces, each in its own frame.
    EXPECT_NEAR(pa[0], 0.5, 1e-9);
    EXPECT_NEAR(pb[0], -0.5, 1e-9);
    // Any point of the facing squares is equally close, so y and z are only held to the face; they
    // must still agree, because the placement differs in x alone.
    for (int k = 1; k < 3; ++k) {
        EXPECT_LE(std::fabs(pa[k]), 0.5 + 1e-9);
        EXPECT_LE(std::fabs(pb[k]), 0.5 + 1e-9);
        EXPECT_NEAR(pa[k], pb[k], 1e-9);
    }
}

TEST(ConvexDistance, PlacementsRotateScaleAndOverlap) {
    auto a = Cube(0.5f), b = Cube(0.5f);
    WyMatrix turned;
    // An eighth of a turn about z points a corner along x, reaching sqrt(0.5), about 0.707, so the
    // gap to the cube at 3 is 3 - 0.5 - 0.707 = 1.793.
    Wy3DMatrixFromRotation(turned, WyVector(0, 0, 1), 0.78539816f);
    WyMatrix scaled;
    // Doubles x and moves the cube to y = 5. The gap lies along y, so it stays 5 - 0.5 - 0.5 = 4
    // whatever the width.
    scaled.m[0][0] = 2;
    scaled.m[3][1] = 5;
    struct Case {
        const char* name;
        WyMatrix wa, wb;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"turned corner toward the other", turned, Translation(3, 0, 0), 3 - 0.5 - std::sqrt(0.5), 1e-6},
        {"diagonal gap", WyMatrix{}, Translation(2, 2, 0), std::sqrt(2.0), 1e-9},
        {"scaled along x does not reach y", scaled, WyMatrix{}, 4.0, 1e-9},
        {"overlapping", WyMatrix{}, Translation(0.5f, 0.2f, 0.1f), 0.0, 1e-6},
        {"same place", WyMatrix{}, WyMatrix{}, 0.0, 1e-6},
    };
    for (const Case& c : cases) {
        const ConvexTransform ta(c.wa), tb(c.wb);
        double pa[3], pb[3];
        const double d = ConvexDistance(a->shape.get(), b->shape.get(), &ta, &tb, pa, pb);
        EXPECT_NEAR(d, c.expected, c.tolerance) << c.name;
        // The closest points, placed, are that far apart.
        double wa[3], wb[3];
        ta.Apply(pa, wa);
        tb.Apply(pb, wb);
        const double gap = std::sqrt((wa[0] - wb[0]) * (wa[0] - wb[0]) + (wa[1] - wb[1]) * (wa[1] - wb[1]) +
                                     (wa[2] - wb[2]) * (wa[2] - wb[2]));
        // Where the cubes overlap only the distance of 0 is checked, not how far apart the two
        // points are.
        if (c.expected > 0) {
            EXPECT_NEAR(gap, d, 1e-6) << c.name;
        }
    }
}

// A round outline of 360 points seen from a point off its side: the search
// runs on until the distance is within a millionth of its own size, so it
// gives the distance to the nearest edge, not that of an early guess.
TEST(ConvexDistance, AManySidedOutlineIsMeasuredToItsNearestEdge) {
    std::vector<WyVector> ring;
    for (int k = 0; k < 360; ++k) {
        const double angle = k * 3.14159265358979 / 180.0;
        ring.emplace_back(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0.0f);
    }
    const WyVector origin[] = {{0, 0, 0}};
    auto a = BuildConvexMeshModel(origin, 1), b = BuildConvexMeshModel(ring.data(), static_cast<int>(ring.size()));
    ASSERT_EQ(b->PointCount(), 360);
    const ConvexTransform ta(Translation(3, 0.3f, 0)), tb(WyMatrix{});
    // The nearest edge by brute force: the point against every edge.
    const double px = 3.0, py = static_cast<double>(0.3f);
    double expected = 1e30;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const WyVector& s = ring[k];
        const WyVector& e = ring[(k + 1) % ring.size()];
        const double ex = double(e.x) - s.x, ey = double(e.y) - s.y;
        // u is where the foot of the perpendicular falls on the edge, 0 at s and 1 at e. Clamping
        // makes a foot beyond either end count as that corner.
        double u = ((px - s.x) * ex + (py - s.y) * ey) / (ex * ex + ey * ey);
        u = std::fmin(1.0, std::fmax(0.0, u));
        expected = std::fmin(expected, std::hypot(px - (s.x + u * ex), py - (s.y + u * ey)));
    }
    double pa[3], pb[3];
    EXPECT_NEAR(ConvexDistance(a->shape.get(), b->shape.get(), &ta, &tb, pa, pb), expected, 1e-5);
}

// The third and fourth positions lie 0.00005 and 0.00002 from earlier ones and are dropped; the
// last is 0.0002 from the first and stays. Four of six remain, in their original order.
TEST(ConvexModel, RepeatedPositionsAreKeptOnce) {
    const WyVector v[] = {{0, 0, 0}, {1, 0, 0}, {0.00005f, 0, 0}, {1, 0, 0.00002f}, {0, 2, 0}, {0, 0, 0.0002f}};
    auto m = BuildConvexMeshModel(v, 6);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->PointCount(), 4);
    // Points are flat triples: 3 is the x of point 1, 7 the y of point 2 and 11 the z of point 3.
    EXPECT_EQ(m->points[3], 1.0);
    EXPECT_EQ(m->points[7], 2.0);
    EXPECT_NEAR(m->points[11], 0.0002, 1e-9);
    EXPECT_EQ(m->indices, (std::vector<int>{0, 1, 2, 3}));
    // A null array with a positive count gives no model, while a count of zero gives a model
    // without points.
    EXPECT_EQ(BuildConvexMeshModel(nullptr, 3), nullptr);
    EXPECT_EQ(BuildConvexMeshModel(nullptr, 0)->PointCount(), 0);
}

TEST(ConvexModel, SupportTakesTheFirstOfEqualPoints) {
    const WyVector v[] = {{0, 1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 0}};
    auto m = BuildConvexMeshModel(v, 4);
    // Up ties the first three points at 1, so the first wins. For right the products are 0.5, 1.5,
    // -0.5 and -0.5, so the second wins. Zero ties all four and again gives the first.
    const double up[3] = {0, 1, 0}, right[3] = {1, 0.5, 0}, zero[3] = {0, 0, 0};
    double out[3];
    m->shape->Support(up, out);
    EXPECT_EQ(out[0], 0.0);
    m->shape->Support(right, out);
    EXPECT_EQ(out[0], 1.0);
    m->shape->Support(zero, out);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[0], 0.0);
    // The shape reads the points through the holder.
    m->points[1] = 7;
    m->shape->Support(up, out);
    EXPECT_EQ(out[1], 7.0);
}

TEST(ConvexModel, BoundsUnderATransform) {
    auto m = Cube(0.5f);
    WyMatrix w = Translation(1, 2, 3);
    // Scaling y by 4 stretches the half size from 0.5 to 2. The centre stays at 2, because the
    // translation row is not scaled.
    w.m[1][1] = 4;
    double centre[3], half[3];
    m->shape->Bounds(ConvexTransform(w), centre, half);
    EXPECT_NEAR(centre[0], 1, 1e-9);
    EXPECT_NEAR(centre[1], 2, 1e-9);
    EXPECT_NEAR(centre[2], 3, 1e-9);
    EXPECT_NEAR(half[0], 0.5, 1e-9);
    EXPECT_NEAR(half[1], 2.0, 1e-9);
}

TEST(ConvexDistance, CoincidingFirstPointsGiveZeroAndThosePoints) {
    const WyVector p[] = {{0, 0, 0}, {1, 0, 0}};
    auto a = BuildConvexMeshModel(p, 2), b = BuildConvexMeshModel(p, 2);
    const ConvexTransform t;
    // The 9s show that both points are written even when the distance is zero from the first pair
    // on.
    double pa[3] = {9, 9, 9}, pb[3] = {9, 9, 9};
    EXPECT_EQ(ConvexDistance(a->shape.get(), b->shape.get(), &t, &t, pa, pb), 0.0);
    EXPECT_EQ(pa[0], 0.0);
    EXPECT_EQ(pb[0], 0.0);
}

}  // namespace
