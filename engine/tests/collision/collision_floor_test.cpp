/*
 * Tests floor queries in layers: the methods that find a face above or below a position, the
 * choice between the two sides, the cache of earlier answers, and whole queries over a list of
 * floors. Meshes are mostly level squares, placed by a world matrix into a FloorGeometry that
 * points into the mesh, so the mesh has to outlive it. A method fills a FloorHit, Consider turns
 * that into a signed height difference in a QzFloorPoint, negative below and positive above, and
 * Nearest picks the side. The expected faces follow from which half of a square the position lies
 * over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Qz2/QzCollisionFloor.h"
#include "ZelkCollision.h"
#include "collision_fixtures.h"

namespace {

using F = QzFloorGeometry;
using colltest::Mesh;
using colltest::Translation;

// The methods take the slope limit as a cosine and compare it with the up component of a face's
// normal, so a larger value admits only flatter faces.
const float kDefaultCos = std::cos(F::kDefaultLimitAngle);

// Squares of side 2 centred on (0, y, 0), facing up, faces 2i and 2i + 1.
Mesh Floors(std::initializer_list<float> heights) {
    // Each square is split along x = z: the even face covers z >= x and the odd one x >= z. A
    // query at (0.5, -0.5) therefore meets odd faces only, while one with x equal to z falls on
    // the shared edge.
    Mesh m;
    for (float y : heights) {
        const int b = static_cast<int>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {{-1, y, -1}, {-1, y, 1}, {1, y, 1}, {1, y, -1}});
        // Going from z = -1 to z = 1 first and then across to x = 1 gives a cross product along
        // +y; the opposite winding would make the square face down.
        m.AddFace(b, b + 1, b + 2);
        m.AddFace(b, b + 2, b + 3);
    }
    return m;
}

// The geometry keeps a view of m, not a copy, so m must stay alive and must not grow while the
// result is in use. The local box is gathered from the vertices, the world box from the mesh and
// the matrix together.
FloorGeometry PlaceFloor(const Mesh& m, const WyMatrix& world) {
    FloorGeometry g;
    g.mesh = m.View();
    g.world = world;
    g.inverseWorld = colltest::Inverse(world);
    g.localBox.Reset();
    for (const WyVector& v : m.vertices) g.localBox.Merge(v);
    g.worldBox = QzCollisionGeometry::WorldBox(g.mesh, world);
    return g;
}

TEST(FloorLimits, AngleIsClampedAndAFaceAtTheLimitCounts) {
    // The allowed range runs from 0 to a quarter turn: 2.0 comes back as half pi in float
    // precision, -1.0 as 0, and 0.5 passes unchanged.
    EXPECT_EQ(F::ClampLimitAngle(2.0f), 1.5707963705062866f);
    EXPECT_EQ(F::ClampLimitAngle(-1.0f), 0.0f);
    EXPECT_EQ(F::ClampLimitAngle(0.5f), 0.5f);
    // A ramp; the limit cosine equal to its normal's up component.
    Mesh ramp;
    // The ramp is the plane y = x, so its normal is about (-0.707, 0.707, 0) and a query at x =
    // 0.2 must land at height 0.2.
    ramp.vertices = {{-1, -1, -1}, {-1, -1, 1}, {1, 1, 1}, {1, 1, -1}};
    ramp.AddFace(0, 1, 2);
    ramp.AddFace(0, 2, 3);
    const float cosine = ramp.faces[0].normal.y;
    ASSERT_GT(cosine, 0.5f);
    const FloorGeometry g = PlaceFloor(ramp, WyMatrix());
    FloorHit hit;
    EXPECT_TRUE(F::StaticFaces(g, {0.2f, 3, 0}, 0, true, cosine, hit));
    EXPECT_NEAR(hit.point.y, 0.2f, 1e-5f);
    EXPECT_TRUE(F::MovingFaces(g, {0.2f, 3, 0}, 0, true, cosine, hit));
    // The next float above the cosine is the smallest possible tightening of the limit. The same
    // face now fails, which pins the comparison as inclusive in both methods.
    EXPECT_FALSE(F::StaticFaces(g, {0.2f, 3, 0}, 0, true, std::nextafter(cosine, 2.0f), hit));
    EXPECT_FALSE(F::MovingFaces(g, {0.2f, 3, 0}, 0, true, std::nextafter(cosine, 2.0f), hit));
}

TEST(FloorMethods, PointOnAFaceIsAFloorBelowAtDistanceZero) {
    const Mesh m = Floors({0});
    const FloorGeometry g = PlaceFloor(m, WyMatrix());
    for (bool moving : {false, true}) {
        FloorHit hit;
        const WyVector pos(0.5f, 0, 0.25f);
        ASSERT_TRUE(moving ? F::MovingFaces(g, pos, 0, true, kDefaultCos, hit)
                           : F::StaticFaces(g, pos, 0, true, kDefaultCos, hit));
        QzFloorPoint point;
        // The difference is hit height minus position height, here 0 - 0. Zero counts as below, so
        // the above side keeps its id of 0 and Nearest has only one side to choose.
        EXPECT_EQ(F::Consider(7, hit, pos, point), QZ_FLOORNEAREST_BELOW);
        EXPECT_EQ(point.floorBelow, 7u);
        EXPECT_EQ(point.distanceBelow, 0.0f);
        EXPECT_EQ(point.floorAbove, 0u);
        EXPECT_EQ(F::Nearest(point), QZ_FLOORNEAREST_BELOW);
    }
}

TEST(FloorMethods, StaticFloorsAreTestedInWorldSpaceWithoutWritingTheMesh) {
    const Mesh m = Floors({0});
    const std::vector<WyVector> before = m.vertices;
    const FloorGeometry g = PlaceFloor(m, Translation(10, 2, 0));
    FloorHit hit;
    ASSERT_TRUE(F::StaticFaces(g, {10.5f, 5, 0.5f}, 0, false, kDefaultCos, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-6f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f);
    // In the world the square covers x from 9 to 11. A hit at x = 0.5 would mean that the mesh's
    // own coordinates had been used without the placement.
    EXPECT_FALSE(F::StaticFaces(g, {0.5f, 5, 0.5f}, 0, false, kDefaultCos, hit));
    EXPECT_EQ(m.vertices, before);
    // A second query with the same placement finds the same floor again.
    ASSERT_TRUE(F::StaticFaces(g, {10.5f, 5, 0.5f}, 0, false, kDefaultCos, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-6f);
}

TEST(FloorMethods, MovingFloorTurnedAndMoved) {
    const Mesh m = Floors({0});
    WyMatrix w;
    Wy3DMatrixFromRotation(w, WyVector(0, 1, 0), 0.5f);
    w.m[3][1] = 3;
    const FloorGeometry g = PlaceFloor(m, w);
    FloorHit hit;
    // The turn about y leaves the square level, and the position is under it at height 1. The
    // method has to find faces above the position as well as below, giving 3 - 1 = 2 as the
    // distance.
    ASSERT_TRUE(F::MovingFaces(g, {0.2f, 1, 0.2f}, 0, false, kDefaultCos, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-5f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-5f);
    QzFloorPoint point;
    EXPECT_EQ(F::Consider(4, hit, {0.2f, 1, 0.2f}, point), QZ_FLOORNEAREST_ABOVE);
    EXPECT_NEAR(point.distanceAbove, 2.0f, 1e-5f);
    EXPECT_EQ(F::Nearest(point), QZ_FLOORNEAREST_ABOVE);
}

// A moving floor whose own up axis is x, y or z, turned so that this axis
// points up in the world: the faces are looked for across the planes
// perpendicular to that axis.
TEST(FloorMethods, MovingFloorFindsItsFacesAlongEachOwnAxis) {
    struct Case {
        const char* name;
        int axis;
    };
    const Case cases[] = {{"x up", 0}, {"y up", 1}, {"z up", 2}};
    for (const Case& c : cases) {
        // The square facing +y with its coordinates turned cyclically so
        // that it faces +axis (the winding keeps its side).
        Mesh m = Floors({0});
        for (WyVector& v : m.vertices) {
            const WyVector o = v;
            if (c.axis == 0) v = WyVector(o.y, o.z, o.x);
            if (c.axis == 2) v = WyVector(o.z, o.x, o.y);
        }
        // The stored normals still belong to the square before its coordinates were turned, so the
        // faces are built again from the new vertices.
        m.faces.clear();
        m.AddFace(0, 1, 2);
        m.AddFace(0, 2, 3);
        // Rows: where the own x, y and z axes go in the world.
        WyMatrix w;
        const WyVector rows[3][3] = {
            {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
        // These rows undo the turn of the coordinates. For x up, a corner (x, 0, z) was stored as
        // (0, z, x); its second part goes to world z and its third to world x, which gives (x, 0,
        // z) again. All three cases thus expect the same hit.
        for (int r = 0; r < 3; ++r) w.SetRow(r, rows[c.axis][r]);
        w.m[3][1] = 3;
        const FloorGeometry g = PlaceFloor(m, w);
        FloorHit hit;
        ASSERT_TRUE(F::MovingFaces(g, {0.2f, 1, 0.3f}, 0, false, kDefaultCos, hit)) << c.name;
        EXPECT_NEAR(hit.point.x, 0.2f, 1e-5f) << c.name;
        EXPECT_NEAR(hit.point.y, 3.0f, 1e-5f) << c.name;
        EXPECT_NEAR(hit.point.z, 0.3f, 1e-5f) << c.name;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f) << c.name;
    }
}

TEST(FloorMethods, FirstContactMayNotBeTheNearest) {
    const Mesh m = Floors({0, -1});
    const FloorGeometry g = PlaceFloor(m, WyMatrix());
    // With x above z the position is over face 1 at height 0 and face 3 at height -1, which are
    // 0.5 and 1.5 away.
    const WyVector pos(0.5f, 0.5f, -0.5f);
    FloorHit nearest, first;
    ASSERT_TRUE(F::StaticFaces(g, pos, 3, false, kDefaultCos, nearest));
    EXPECT_NEAR(nearest.point.y, 0.0f, 1e-6f);
    // Starting at face 3 with first contact set, the search stops there although face 1 is nearer;
    // the call before it weighs both faces and is not swayed by the start.
    ASSERT_TRUE(F::StaticFaces(g, pos, 3, true, kDefaultCos, first));
    EXPECT_NEAR(first.point.y, -1.0f, 1e-6f);
    EXPECT_EQ(first.face, 3);
    // A cached start face past the face count starts from face 0.
    ASSERT_TRUE(F::StaticFaces(g, pos, 40, true, kDefaultCos, first));
    EXPECT_EQ(first.face, 1);
    ASSERT_TRUE(F::MovingFaces(g, pos, 40, true, kDefaultCos, first));
    EXPECT_EQ(first.face, 1);
}

TEST(FloorMethods, FaceOrderFromTheStartFace) {
    // The order runs from the start face up to the last one, then from the face before the start
    // down to 0. A start outside the range, too high or negative, gives plain order from 0.
    EXPECT_EQ(F::FaceOrder(5, 2), (std::vector<int>{2, 3, 4, 1, 0}));
    EXPECT_EQ(F::FaceOrder(3, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(F::FaceOrder(3, 7), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(F::FaceOrder(3, -2), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(F::FaceOrder(0, 0).empty());
}

TEST(FloorMethods, BoxMethod) {
    const Mesh m = colltest::BoxMesh({-1, -1, -1}, {1, 1, 1});
    const FloorGeometry g = PlaceFloor(m, Translation(0, 5, 0));
    FloorHit hit;
    // The box from -1 to 1 raised by 5 spans heights 4 to 6, so a position at 10 meets its top at
    // 6.
    ASSERT_TRUE(F::BoxMethod(g, {0.5f, 10, 0}, hit));
    EXPECT_NEAR(hit.point.y, 6.0f, 1e-6f);
    EXPECT_EQ(hit.normal, WyVector(0, 1, 0));
    // The face number does not name a mesh face here: the top of this mesh is faces 6 and 7, yet 0
    // is reported.
    EXPECT_EQ(hit.face, 0);
    // Inside: a hit at the position with the normal left zero, a floor below at 0.
    ASSERT_TRUE(F::BoxMethod(g, {0.5f, 5, 0}, hit));
    EXPECT_EQ(hit.point, WyVector(0.5f, 5, 0));
    EXPECT_EQ(hit.normal, WyVector(0, 0, 0));
    QzFloorPoint point;
    EXPECT_EQ(F::Consider(3, hit, {0.5f, 5, 0}, point), QZ_FLOORNEAREST_BELOW);
    EXPECT_EQ(point.distanceBelow, 0.0f);
    EXPECT_FALSE(F::BoxMethod(g, {3, 10, 0}, hit));
}

TEST(FloorMethods, ModelMethodFindsTheFacesUnderTheNeedle) {
    const Mesh m = Floors({0, -1});
    zcoll::Model model, probe;
    // Both build calls return 0 on success. The model is built from the mesh in its own
    // coordinates, and the placement reaches the query through g.
    ASSERT_EQ(QzCollisionGeometry::BuildKitModel(model, m.View()), 0);
    ASSERT_EQ(F::BuildProbe(probe), 0);
    const FloorGeometry g = PlaceFloor(m, Translation(0, 2, 0));
    FloorHit hit;
    ASSERT_TRUE(F::ModelMethod(g, model, probe, {0.5f, 7, -0.5f}, 0, false, kDefaultCos, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-5f);
    // The squares now lie at 2 and 1 in the world. From 1.4 the lower one is 0.4 away and the
    // upper one 0.6, so the floor below wins.
    ASSERT_TRUE(F::ModelMethod(g, model, probe, {0.5f, 1.4f, -0.5f}, 0, false, kDefaultCos, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.face, 3);
    // A remembered face does not change the nearest answer of all contacts.
    ASSERT_TRUE(F::ModelMethod(g, model, probe, {0.5f, 7, -0.5f}, 3, false, kDefaultCos, hit));
    EXPECT_EQ(hit.face, 1);
    // First contact: the kit reports one face under the needle, and it is the answer.
    ASSERT_TRUE(F::ModelMethod(g, model, probe, {0.5f, 7, -0.5f}, 0, true, kDefaultCos, hit));
    EXPECT_TRUE(hit.face == 1 || hit.face == 3) << hit.face;
    EXPECT_FALSE(F::ModelMethod(g, model, probe, {5, 7, 0}, 0, false, kDefaultCos, hit));
}

TEST(FloorChoice, BoxRejectionUsesTheBestDistances) {
    // The box constructor takes the upper corner first: this one spans heights -1 to 0.
    const WyBbox box(WyVector(1, 0, 1), WyVector(-1, -1, -1));
    QzFloorPoint point;
    EXPECT_TRUE(F::BoxAccepts(box, {0, 5, 0}, point));
    EXPECT_TRUE(F::BoxAccepts(box, {1, -0.5f, -1}, point));  // edges included
    EXPECT_FALSE(F::BoxAccepts(box, {1.1f, 5, 0}, point));
    point.distanceBelow = -2;
    // The top at 0 is 5 below the position, farther than the floor already found 2 below, so the
    // box cannot improve the answer. From height 2 it would tie at exactly 2 and is let through.
    EXPECT_FALSE(F::BoxAccepts(box, {0, 5, 0}, point));
    EXPECT_TRUE(F::BoxAccepts(box, {0, 2, 0}, point));
    point.distanceAbove = 0.5f;
    // Above the position it is the bottom at -1 that counts: 1 away from -2, beyond the 0.5
    // already found, but exactly 0.5 from -1.5.
    EXPECT_FALSE(F::BoxAccepts(box, {0, -2, 0}, point));
    EXPECT_TRUE(F::BoxAccepts(box, {0, -1.5f, 0}, point));

    struct Case {
        QZ_ID below, above;
        float db, da;
        QZ_FLOORNEAREST expected;
    };
    // A side without a floor has id 0 and a distance of 1e8 in size. Otherwise the smaller size
    // wins, as 1 against 3 does; the last row, 2 against 2, shows that a tie goes to the floor
    // above.
    const Case cases[] = {{0, 0, -1e8f, 1e8f, QZ_FLOORNEAREST_NONE}, {1, 0, -3, 1e8f, QZ_FLOORNEAREST_BELOW},
                          {0, 2, -1e8f, 3, QZ_FLOORNEAREST_ABOVE},   {1, 2, -1, 3, QZ_FLOORNEAREST_BELOW},
                          {1, 2, -3, 1, QZ_FLOORNEAREST_ABOVE},      {1, 2, -2, 2, QZ_FLOORNEAREST_ABOVE}};
    for (const Case& c : cases) {
        QzFloorPoint p;
        p.floorBelow = c.below;
        p.floorAbove = c.above;
        p.distanceBelow = c.db;
        p.distanceAbove = c.da;
        EXPECT_EQ(F::Nearest(p), c.expected);
    }
}

TEST(FloorCacheTest, NearbyQueriesShareAnEntry) {
    FloorCache cache;
    EXPECT_EQ(cache.Size(), 8);
    EXPECT_FLOAT_EQ(cache.Threshold(), 0.1f);
    EXPECT_EQ(cache.Lookup({0, 0, 0}), -1);
    QzFloorPoint p;
    p.floorBelow = 5;
    p.faceBelow = 3;
    // An index of -1 stores at the ring's position and moves it on; a found index, as in the later
    // Store(0, ...), rewrites that entry and leaves the position alone.
    cache.Store(-1, p, {1, 0, 1});
    EXPECT_EQ(cache.Position(), 1);
    // Height plays no part, and x and z are compared separately: both are off by 0.09, which as
    // one distance would be about 0.127 and over the threshold. In the next lookup x is off by
    // slightly more than 0.1 in float, so nothing is found.
    EXPECT_EQ(cache.Lookup({1.09f, 50, 0.91f}), 0);
    EXPECT_EQ(cache.Lookup({1.1f, 0, 1}), -1);
    // The entry then holds the second position.
    cache.Store(0, p, {1.09f, 50, 0.91f});
    EXPECT_EQ(cache.Entry(0).position, WyVector(1.09f, 50, 0.91f));
    EXPECT_EQ(cache.Entry(0).faceBelow, 3);
    EXPECT_EQ(cache.Position(), 1);
    // The ring wraps.
    for (int i = 1; i < 8; ++i) cache.Store(-1, p, {static_cast<float>(i) * 10, 0, 0});
    // Seven stores from position 1 fill entries 1 to 7 and bring the position back to 0, so the
    // next store replaces the oldest entry.
    EXPECT_EQ(cache.Position(), 0);
    cache.Store(-1, p, {99, 0, 0});
    EXPECT_EQ(cache.Entry(0).position.x, 99.0f);
    // No entries: nothing stored, nothing found.
    cache.SetSize(0);
    cache.Store(-1, p, {1, 0, 1});
    EXPECT_EQ(cache.Lookup({1, 0, 1}), -1);
    cache.SetSize(3);
    EXPECT_EQ(cache.Size(), 3);
    EXPECT_TRUE(cache.Entry(2).IsFree());
    cache.SetThreshold(1.0f);
    // Reset brings back the default size and threshold too, undoing the 3 entries and the 1.0 set
    // above.
    cache.Reset();
    EXPECT_EQ(cache.Size(), 8);
    EXPECT_FLOAT_EQ(cache.Threshold(), 0.1f);
}

TEST(FloorSegment, FacesTurnedAgainstTheLineOnly) {
    const Mesh m = Floors({0, -1});
    WyVector p;
    float t;
    // The line through l2 towards l1: downward, meets the top faces first.
    const int f = F::SegmentFace(m.View(), {0.5f, -5, -0.5f}, {0.5f, 5, -0.5f}, p, t);
    EXPECT_EQ(f / 2, 0);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    // The two points are at heights -5 and 5, so the floor at 0 lies halfway between them.
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    // Upward: the faces look the same way as the line; none can be hit.
    EXPECT_EQ(F::SegmentFace(m.View(), {0.5f, 5, -0.5f}, {0.5f, -5, -0.5f}, p, t), -1);
    // No limit on t: both points above the floor still find it.
    EXPECT_GE(F::SegmentFace(m.View(), {0.5f, 2, -0.5f}, {0.5f, 3, -0.5f}, p, t), 0);
    EXPECT_EQ(F::SegmentFace(m.View(), {5, -5, 0}, {5, 5, 0}, p, t), -1);
}

}  // namespace

namespace {

TEST(FloorQuery, NearestFloorsThroughTheCache) {
    const Mesh ground = Floors({0});
    const Mesh roof = Floors({0});
    const Mesh lowRoof = colltest::BoxMesh({-1, -0.5f, -1}, {1, 0.5f, 1});
    std::vector<FloorEntry> floors(3);
    floors[0].id = 11;
    floors[0].geometry = PlaceFloor(ground, WyMatrix());
    floors[0].moving = false;
    floors[1].id = 12;
    floors[1].geometry = PlaceFloor(roof, Translation(0, 4, 0));
    floors[2].id = 13;
    floors[2].geometry = PlaceFloor(lowRoof, Translation(0, 10, 0));
    // This floor is answered by its box instead of its faces. Raised by 10, the box spans 9.5 to
    // 10.5.
    floors[2].floorGeometry = QZ_FLOORGEOMETRY_BOUNDINGBOX;

    FloorCache cache;
    QzFloorPoint point;
    EXPECT_EQ(F::GetNearestFloors(floors, {0.5f, 1, 0.5f}, point, cache, kDefaultCos, nullptr), QZ_FLOORNEAREST_BELOW);
    EXPECT_EQ(point.floorBelow, 11u);
    EXPECT_FLOAT_EQ(point.distanceBelow, -1.0f);
    EXPECT_EQ(point.floorAbove, 12u);
    EXPECT_FLOAT_EQ(point.distanceAbove, 3.0f);
    EXPECT_EQ(cache.Position(), 1);
    const int faceBelow = cache.Entry(0).faceBelow;
    // With x equal to z the position is on the edge shared by two faces, so either may be
    // reported; what must hold is that the cache keeps the same one as the answer.
    EXPECT_EQ(faceBelow, point.faceBelow);

    // A query within 0.1 uses and rewrites the same entry.
    QzFloorPoint second;
    // Both x and z moved by 0.05, so the entry matches despite the 2.5 change in height. The roof
    // is now 0.5 above and the ground 3.5 below, which flips the nearest side.
    EXPECT_EQ(F::GetNearestFloors(floors, {0.55f, 3.5f, 0.45f}, second, cache, kDefaultCos, nullptr),
              QZ_FLOORNEAREST_ABOVE);
    EXPECT_EQ(cache.Position(), 1);
    EXPECT_EQ(cache.Entry(0).position, WyVector(0.55f, 3.5f, 0.45f));
    // Above the roof: the box floor above it.
    QzFloorPoint third;
    EXPECT_EQ(F::GetNearestFloors(floors, {0.5f, 6, 0.5f}, third, cache, kDefaultCos, nullptr), QZ_FLOORNEAREST_BELOW);
    EXPECT_EQ(third.floorAbove, 13u);
    // From height 6 the box's underside at 9.5 is 3.5 above, while the roof at 4 is only 2 below
    // and stays the nearest.
    EXPECT_FLOAT_EQ(third.distanceAbove, 3.5f);
    // A cached floor no longer in the list is not tried; no floors: 0 and
    // the point unchanged.
    QzFloorPoint none;
    EXPECT_EQ(F::GetNearestFloors({}, {0.5f, 1, 0.5f}, none, cache, kDefaultCos, nullptr), QZ_FLOORNEAREST_NONE);
    EXPECT_EQ(none.faceBelow, -1);
    EXPECT_EQ(none.distanceAbove, 100000000.0f);
    // Outside every floor in x and z.
    EXPECT_EQ(F::GetNearestFloors(floors, {5, 1, 0.5f}, none, cache, kDefaultCos, nullptr), QZ_FLOORNEAREST_NONE);
}

TEST(FloorQuery, CachedStartFaceBeyondAChangedMesh) {
    Mesh big = Floors({0, 1, 2});
    std::vector<FloorEntry> floors(1);
    floors[0].id = 5;
    floors[0].geometry = PlaceFloor(big, WyMatrix());
    floors[0].firstContact = false;
    FloorCache cache;
    QzFloorPoint p;
    ASSERT_EQ(F::GetNearestFloors(floors, {0.5f, 2.5f, -0.5f}, p, cache, kDefaultCos, nullptr), QZ_FLOORNEAREST_BELOW);
    // The nearest square is the one at height 2, made of faces 4 and 5. Either number is past the
    // end of the two-face mesh that follows.
    ASSERT_GE(cache.Entry(0).faceBelow, 4);
    // The mesh shrinks to one square: the remembered face is past its end.
    Mesh small = Floors({0});
    // The id stays 5 and the position does not change, so the cached entry still applies and
    // offers its old face as the start. The geometry has to be placed again because it pointed
    // into the larger mesh.
    floors[0].geometry = PlaceFloor(small, WyMatrix());
    QzFloorPoint q;
    EXPECT_EQ(F::GetNearestFloors(floors, {0.5f, 2.5f, -0.5f}, q, cache, kDefaultCos, nullptr), QZ_FLOORNEAREST_BELOW);
    EXPECT_LT(q.faceBelow, 2);
    EXPECT_FLOAT_EQ(q.distanceBelow, -2.5f);
}

}  // namespace

namespace {

TEST(FloorQuery, SegmentAcrossFloorsTakesTheLowestHit) {
    const Mesh ground = Floors({0});
    std::vector<FloorEntry> floors(3);
    floors[0].id = 1;
    floors[0].geometry = PlaceFloor(ground, Translation(0, 2, 0));
    floors[1].id = 2;
    floors[1].geometry = PlaceFloor(ground, Translation(0, -3, 0));
    Mesh lines = ground;
    lines.lineMode = true;
    floors[2].id = 3;
    floors[2].geometry = PlaceFloor(lines, Translation(0, -5, 0));
    WyVector hit, normal;
    // The line runs down from the second point through the first and on past it, crossing the
    // floors at 2 and -3. The lowest hit wins, but the mesh in line mode at -5 is passed over, so
    // the answer is floor 2.
    EXPECT_EQ(F::SegmentFloors(floors, {0.5f, 5, 0.5f}, {0.5f, 6, 0.5f}, &hit, &normal), 2u);
    EXPECT_NEAR(hit.y, -3.0f, 1e-5f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    // Looking up from below, the faces look the other way.
    EXPECT_EQ(F::SegmentFloors(floors, {0.5f, 5, 0.5f}, {0.5f, 4, 0.5f}, &hit, &normal), 0u);
    EXPECT_EQ(F::SegmentFloors(floors, {4, 5, 0}, {4, 6, 0}, nullptr, nullptr), 0u);
}

}  // namespace
