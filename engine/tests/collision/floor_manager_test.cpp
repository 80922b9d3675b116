// The floor manager on real floor entities: the attribute and its settings,
// the nearest floors, the cache and the segment query.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ManagerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFloorManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"

namespace {

using colltest::BoxMeshObject;
using colltest::GridMeshObject;
using colltest::Place;

// GoogleTest builds a new fixture object for each test, so the engine member is started afresh
// before SetUp, and floors, cache entries or a limit angle set by one test do not carry over to
// the next. Tests make their floors through Floor() and query them through fm, which is the
// manager of the engine held here.
class FloorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so fm staying null on this path
        // is harmless.
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
        fm = QzGetFloorManager();
    }
    // A floor of 4 x 4 cells from -2 to 2 at height y; settings as the
    // "Floor" attribute's text ("geometry;moving;type;hierarchy;first").
    Qz3dEntity* Floor(const char* name, float y, const char* settings = nullptr, QzMesh* mesh = nullptr) {
        // Without a mesh argument the floor gets a grid of its own. A test that must change or
        // share the geometry passes the mesh in and keeps the pointer.
        Qz3dEntity* e = Place(engine.Level(), name, mesh ? mesh : GridMeshObject(name, 2, 4), 0, y, 0);
        // Registering comes before the settings: it is what gives the entity its floor attribute,
        // and the parameter fetched below belongs to that attribute. With no settings text the
        // defaults stay.
        fm->AddFloorObject(e);
        if (settings) {
            QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(e, fm->GetFloorAttributeType());
            // SetStringValue is handed a writable buffer, so the literal is copied first, and the
            // + 1 takes the terminating zero along.
            std::vector<char> text(settings, settings + std::strlen(settings) + 1);
            // A missing parameter is passed over silently, and the floor then keeps its defaults.
            // The restart test at the end asserts on the pointer instead.
            if (p) p->SetStringValue(text.data());
        }
        return e;
    }

    colltest::Engine engine;
    QzFloorManager* fm = nullptr;
};

TEST_F(FloorManagerTest, InitRegistersTheFloorAttribute) {
    QzAttributeManager* am = QzGetAttributeManager();
    const int type = fm->GetFloorAttributeType();
    ASSERT_GE(type, 0);
    EXPECT_EQ(am->GetAttributeTypeByName("Floor"), type);
    // The fields are in the order ReadAttributeValues hands them out: geometry 0, moving 1, type
    // 0, hierarchy 0, first contact 1. The next test reads these same numbers from a floor added
    // without settings.
    EXPECT_STREQ(am->GetAttributeDefaultValue(type), "0;TRUE;0;FALSE;TRUE");
    EXPECT_STREQ(am->GetAttributeCategory(type), "Floor Manager");
    EXPECT_EQ(am->GetAttributeParameterGUID(type), QzFloorManager::kFloorGuid);
    // The default limit is 80 degrees in radians, a cosine of about 0.17, so quite steep faces
    // still count as floor.
    EXPECT_FLOAT_EQ(fm->GetLimitAngle(), 1.3962634801864624f);
    EXPECT_EQ(fm->GetCacheSize(), 8);
    EXPECT_FLOAT_EQ(fm->GetCacheThreshold(), 0.1f);
}

TEST_F(FloorManagerTest, AttributeValuesReadBack) {
    Qz3dEntity* a = Floor("a", 0);
    // 9 is none of the expected results, so an output the call failed to write shows up as a
    // mismatch.
    unsigned long geometry = 9;
    int moving = 9, type = 9, hierarchy = 9, first = 9;
    ASSERT_EQ(fm->ReadAttributeValues(a, &geometry, &moving, &type, &hierarchy, &first), 1);
    EXPECT_EQ(geometry, 0u);
    EXPECT_EQ(moving, 1);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(hierarchy, 0);
    EXPECT_EQ(first, 1);
    // Each field differs from its default, so a value left over from the read of the first floor
    // cannot pass for one read from this one.
    Qz3dEntity* b = Floor("b", 0, "1;FALSE;7;TRUE;FALSE");
    ASSERT_EQ(fm->ReadAttributeValues(b, &geometry, &moving, &type, &hierarchy, &first), 1);
    EXPECT_EQ(geometry, 1u);
    EXPECT_EQ(moving, 0);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(hierarchy, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(fm->ReadAttributeValues(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // This entity was placed but never added as a floor, so it has no attribute to read and the
    // call returns 0, as it does for a null entity.
    Qz3dEntity* c = Place(engine.Level(), "c", nullptr, 0, 0, 0);
    EXPECT_EQ(fm->ReadAttributeValues(c, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(FloorManagerTest, FloorListsAndRemoval) {
    Qz3dEntity* a = Floor("ground_a", 0);
    // These two are placed directly instead of through Floor(), so they are not floors yet and the
    // count below stays at 1.
    Place(engine.Level(), "ground_b", GridMeshObject("gb", 1, 1), 0, 5, 0);
    Place(engine.Level(), "wall", GridMeshObject("w", 1, 1), 0, 5, 0);
    EXPECT_EQ(fm->GetFloorObjectCount(), 1);
    EXPECT_EQ(fm->GetFloorObject(0), a);
    EXPECT_EQ(fm->GetFloorObject(1), nullptr);
    EXPECT_EQ(fm->AddFloorObjectsByName(nullptr, "ground"), 0);
    // The result counts name matches, not additions: ground_a was already a floor and is counted
    // again, while the total rises only from 1 to 2. The wall does not match.
    EXPECT_EQ(fm->AddFloorObjectsByName(engine.Level(), "ground"), 2);
    EXPECT_EQ(fm->GetFloorObjectCount(), 2);
    fm->RemoveFloorObject(a);
    // Removing null changes nothing, so ground_b is the one floor left.
    fm->RemoveFloorObject(nullptr);
    EXPECT_EQ(fm->GetFloorObjectCount(), 1);
    fm->RemoveAllObjects();
    EXPECT_EQ(fm->GetFloorObjectCount(), 0);
    // By arrays: every entity of the array, the first one too.
    Qz3dEntity* c = Place(engine.Level(), "c", GridMeshObject("gc", 1, 1), 0, 8, 0);
    QzObjectArray both;
    // Leaving the floor list does not delete an entity: a was taken out above and can be added
    // again here.
    both.InsertRear(a);
    both.InsertRear(c);
    fm->AddFloorObjects(&both);
    EXPECT_EQ(fm->GetFloorObjectCount(), 2);
    EXPECT_NE(fm->GetFloorObject(0), nullptr);
    EXPECT_NE(fm->GetFloorObject(1), nullptr);
    EXPECT_EQ(fm->GetFloorObject(-1), nullptr);
    fm->RemoveFloorObjects(&both);
    EXPECT_EQ(fm->GetFloorObjectCount(), 0);
}

TEST_F(FloorManagerTest, LimitAngleIsClamped) {
    fm->SetLimitAngle(2.0f);
    // The angle is kept between 0 and a quarter turn. The expected number is the float nearest to
    // pi / 2, which allows an exact comparison.
    EXPECT_EQ(fm->GetLimitAngle(), 1.5707963705062866f);
    fm->SetLimitAngle(-1.0f);
    EXPECT_EQ(fm->GetLimitAngle(), 0.0f);
    // The cosine follows the angle as it is set; the face tests in
    // FaceExactlyAtTheLimitAngleCounts depend on it being exactly 1 here.
    EXPECT_EQ(fm->GetLimitCosine(), 1.0f);
}

TEST_F(FloorManagerTest, NearestFloorsBelowAndAbove) {
    Qz3dEntity* low = Floor("low", 0);
    Qz3dEntity* high = Floor("high", 10);
    Floor("lower", -5);
    WyVector p(0.3f, 4, 0.2f);
    QzFloorPoint point;
    // Distances are floor height minus point height: 0 - 4 = -4 below and 10 - 4 = 6 above. The
    // smaller magnitude picks the answer, here below. The floor at -5 is 9 away and must not
    // displace the nearer one.
    EXPECT_EQ(fm->GetNearestFloors(p, &point), QZ_FLOORNEAREST_BELOW);
    EXPECT_EQ(point.floorBelow, low->GetID());
    EXPECT_FLOAT_EQ(point.distanceBelow, -4.0f);
    EXPECT_EQ(point.floorAbove, high->GetID());
    EXPECT_FLOAT_EQ(point.distanceAbove, 6.0f);
    EXPECT_NEAR(point.normalBelow.y, 1.0f, 1e-6f);
    // The object form copies each part out.
    WyVector q(0.3f, 8, 0.2f);
    Qz3dEntity *below = nullptr, *above = nullptr;
    float db = 0, da = 0;
    WyVector na, nb;
    // From height 8 the gaps are -8 and 2, so the same two floors are found but the one above is
    // now nearest.
    EXPECT_EQ(fm->GetNearestFloors(&q, &below, &db, &above, &da, &na, &nb), QZ_FLOORNEAREST_ABOVE);
    EXPECT_EQ(below, low);
    EXPECT_EQ(above, high);
    EXPECT_FLOAT_EQ(db, -8.0f);
    EXPECT_FLOAT_EQ(da, 2.0f);
    // Each normal goes out in its own place: with the floor above tilted,
    // the two differ.
    high->Rotate(0.0f, 0.0f, 1.0f, 0.2f);
    QzFloorPoint tilted;
    ASSERT_EQ(fm->GetNearestFloors(q, &tilted), QZ_FLOORNEAREST_ABOVE);
    ASSERT_GT(Magnitude(tilted.normalAbove - tilted.normalBelow), 0.1f);
    EXPECT_EQ(fm->GetNearestFloors(&q, &below, &db, &above, &da, &na, &nb), QZ_FLOORNEAREST_ABOVE);
    EXPECT_NEAR(Magnitude(na - tilted.normalAbove), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(nb - tilted.normalBelow), 0.0f, 1e-6f);
    // Outside every floor in x: nothing, and the point is left as it was.
    WyVector outside(5, 4, 0);
    QzFloorPoint untouched;
    EXPECT_EQ(fm->GetNearestFloors(outside, &untouched), QZ_FLOORNEAREST_NONE);
    EXPECT_EQ(untouched.faceBelow, -1);
    EXPECT_EQ(untouched.distanceAbove, 100000000.0f);
}

TEST_F(FloorManagerTest, PointOnAFaceIsAFloorBelowAtDistanceZero) {
    // The texts cover face geometry on a moving and on a static floor, and geometry 2 on a moving
    // one, since a height difference of exactly 0 has to count as below in each.
    for (const char* settings : {"0;TRUE;0;FALSE;TRUE", "0;FALSE;0;FALSE;FALSE", "2;TRUE;0;FALSE;TRUE"}) {
        Qz3dEntity* f = Floor("f", 1, settings);
        WyVector p(0.3f, 1, 0.2f);
        QzFloorPoint point;
        EXPECT_EQ(fm->GetNearestFloors(p, &point), QZ_FLOORNEAREST_BELOW) << settings;
        EXPECT_EQ(point.floorBelow, f->GetID()) << settings;
        EXPECT_EQ(point.distanceBelow, 0.0f) << settings;
        // Without this the next round would have two floors at height 1 and either could answer.
        fm->RemoveFloorObject(f);
    }
}

TEST_F(FloorManagerTest, FaceExactlyAtTheLimitAngleCounts) {
    // A flat floor has a normal exactly up: with a limit of 0 its cosine
    // is exactly 1 and the face still counts.
    Floor("flat", 0);
    fm->SetLimitAngle(0.0f);
    WyVector p(0.3f, 2, 0.2f);
    QzFloorPoint point;
    EXPECT_EQ(fm->GetNearestFloors(p, &point), QZ_FLOORNEAREST_BELOW);
    // A slightly tilted floor does not.
    fm->RemoveAllObjects();
    Qz3dEntity* tilted = Floor("tilted", 0);
    // The cosine of 0.01 is about 0.99995, just short of the 1 that a limit of 0 demands.
    tilted->Rotate(1.0f, 0.0f, 0.0f, 0.01f);
    QzFloorPoint none;
    WyVector p2(0.3f, 2, 0.25f);
    EXPECT_EQ(fm->GetNearestFloors(p2, &none), QZ_FLOORNEAREST_NONE);
    // The cosine of 0.02 is about 0.9998, which the tilted face exceeds. The point is the same as
    // before, so the earlier miss must not be served again once the limit has changed.
    fm->SetLimitAngle(0.02f);
    EXPECT_EQ(fm->GetNearestFloors(p2, &none), QZ_FLOORNEAREST_BELOW);
}

TEST_F(FloorManagerTest, QueriesWithinTheThresholdShareACacheEntry) {
    Qz3dEntity* f = Floor("f", 0);
    // With the default threshold of 0.1, b is 0.05 from a in x and z and shares its entry, while c
    // is too far from both a and b in x and needs a second one.
    WyVector a(0.3f, 3, 0.2f), b(0.35f, 3, 0.25f), c(0.5f, 3, 0.2f);
    QzFloorPoint pa, pb, pc;
    fm->GetNearestFloors(a, &pa);
    ASSERT_FALSE(fm->GetCache().Entry(0).IsFree());
    EXPECT_EQ(fm->GetCache().Entry(0).floorBelow, f->GetID());
    EXPECT_TRUE(fm->GetCache().Entry(1).IsFree());
    fm->GetNearestFloors(b, &pb);
    EXPECT_TRUE(fm->GetCache().Entry(1).IsFree()) << "the second query used the first entry";
    EXPECT_FLOAT_EQ(fm->GetCache().Entry(0).position.x, 0.35f) << "which now holds the second position";
    fm->GetNearestFloors(c, &pc);  // 0.15 from b in x
    EXPECT_FALSE(fm->GetCache().Entry(1).IsFree());
    // Both points lie in the grid cell from 0 to 1 in x and z and on the same side of either
    // diagonal, so the face has to be the same.
    EXPECT_EQ(pb.faceBelow, pa.faceBelow);
    // Without a cache the queries still answer.
    fm->SetCacheSize(0);
    QzFloorPoint pd;
    EXPECT_EQ(fm->GetNearestFloors(a, &pd), QZ_FLOORNEAREST_BELOW);
    EXPECT_EQ(fm->GetCacheSize(), 0);
}

TEST_F(FloorManagerTest, CachedStartFaceBeyondTheFaceCountIsNotUsed) {
    for (const char* settings : {"0;TRUE;0;FALSE;TRUE", "0;FALSE;0;FALSE;TRUE", "2;TRUE;0;FALSE;TRUE"}) {
        QzMesh* mesh = GridMeshObject("g", 2, 4);
        Qz3dEntity* f = Floor("f", 0, settings, mesh);
        WyVector p(1.5f, 3, 1.5f);  // over one of the last faces
        QzFloorPoint first;
        ASSERT_EQ(fm->GetNearestFloors(p, &first), QZ_FLOORNEAREST_BELOW) << settings;
        // The cached face number has to be one the two-face mesh below no longer has; otherwise
        // the stale case would not be exercised.
        ASSERT_GT(first.faceBelow, 2) << settings;
        // The mesh shrinks to a single square over the whole floor.
        mesh->SetVertexCount(4);
        const WyVector v[4] = {{-2, 0, -2}, {2, 0, -2}, {-2, 0, 2}, {2, 0, 2}};
        for (int i = 0; i < 4; ++i) mesh->SetVertexPosition(i, &v[i]);
        mesh->SetFaceCount(2);
        // The two triangles meet on the line x + z = 0. The second query at (1.52, 1.52) is on the
        // far side of it, which is why face 1 is expected.
        mesh->SetFaceVertexIndex(0, 0, 2, 1);
        mesh->SetFaceVertexIndex(1, 1, 2, 3);
        // Normals are derived from the positions and indices, so they are rebuilt only after both
        // are in place.
        mesh->BuildFaceNormals();
        // A collision model made for the old faces has to follow the new ones. None is created
        // where none existed.
        if (mesh->GetCollisionModel()) mesh->BuildCollisionModel();
        QzFloorPoint second;
        WyVector q(1.52f, 3, 1.52f);  // served by the cached entry
        EXPECT_EQ(fm->GetNearestFloors(q, &second), QZ_FLOORNEAREST_BELOW) << settings;
        EXPECT_EQ(second.floorBelow, f->GetID()) << settings;
        EXPECT_EQ(second.faceBelow, 1) << settings;
        EXPECT_FLOAT_EQ(second.distanceBelow, -3.0f) << settings;
        fm->RemoveFloorObject(f);
        // Shrinking the cache to nothing and growing it back drops its entries, so the next round
        // cannot start from this removed floor.
        fm->SetCacheSize(0);
        fm->SetCacheSize(8);
    }
}

TEST_F(FloorManagerTest, StaticFloorIsTestedInPlaceWithoutRewritingItsMesh) {
    QzMesh* shared = GridMeshObject("shared", 2, 4);
    Qz3dEntity* f = Floor("static", 2, "0;FALSE;0;FALSE;TRUE", shared);
    // Another entity shows the same mesh elsewhere.
    Qz3dEntity* other = Place(engine.Level(), "other", nullptr, 0, 20, 0);
    // Both entities now use one mesh, so any change made to its vertices for the floor's sake
    // would show on the other entity too.
    other->SetCurrentMesh(shared, 1);
    WyVector before;
    shared->GetVertexPosition(5, &before);

    WyVector p(0.3f, 5, 0.2f);
    QzFloorPoint point;
    EXPECT_EQ(fm->GetNearestFloors(p, &point), QZ_FLOORNEAREST_BELOW);
    EXPECT_FLOAT_EQ(point.distanceBelow, -3.0f);
    WyVector after;
    shared->GetVertexPosition(5, &after);
    // Writing the floor's world position into the mesh would have raised this vertex by 2, and the
    // other entity's box would start at 22 instead of 20.
    EXPECT_EQ(after, before) << "the mesh is not baked";
    WyMatrix w;
    f->GetWorldMatrix(w);
    EXPECT_FLOAT_EQ(w.m[3][1], 2.0f) << "the floor keeps its place";
    WyBbox box;
    other->GetBoundingBox(&box, 0);
    EXPECT_FLOAT_EQ(box.Min.y, 20.0f) << "the other user of the mesh is not displaced";
    // A second query answers the same.
    QzFloorPoint again;
    EXPECT_EQ(fm->GetNearestFloors(p, &again), QZ_FLOORNEAREST_BELOW);
    EXPECT_FLOAT_EQ(again.distanceBelow, -3.0f);
}

TEST_F(FloorManagerTest, MovingAndBoxFloorsFollowTheirTransform) {
    Qz3dEntity* moving = Floor("moving", 0);
    moving->SetScale(2.0f, 1.0f, 2.0f);  // now from -4 to 4
    // The point is outside the unscaled grid, which ends at 2, so it is found only if the scale is
    // applied.
    WyVector p(3.0f, 2, 3.0f);
    QzFloorPoint point;
    EXPECT_EQ(fm->GetNearestFloors(p, &point), QZ_FLOORNEAREST_BELOW);
    EXPECT_FLOAT_EQ(point.distanceBelow, -2.0f);
    fm->RemoveFloorObject(moving);

    Qz3dEntity* block = Floor("block", 0, "1;TRUE;0;FALSE;TRUE", BoxMeshObject("b", {-1, -1, -1}, {1, 1, 1}));
    WyVector over(0.2f, 4, 0.1f);
    QzFloorPoint top;
    EXPECT_EQ(fm->GetNearestFloors(over, &top), QZ_FLOORNEAREST_BELOW);
    EXPECT_EQ(top.floorBelow, block->GetID());
    // The top of the box is at 1 and the point at 4, giving -3. A box answer names no mesh face
    // and reports face 0.
    EXPECT_FLOAT_EQ(top.distanceBelow, -3.0f);
    EXPECT_EQ(top.faceBelow, 0);
    WyVector inside(0.2f, 0.5f, 0.1f);
    QzFloorPoint in;
    EXPECT_EQ(fm->GetNearestFloors(inside, &in), QZ_FLOORNEAREST_BELOW);
    // A point inside the box is held to be standing on it: the distance is 0, not the 0.5 left up
    // to the top.
    EXPECT_EQ(in.distanceBelow, 0.0f);
}

TEST_F(FloorManagerTest, SegmentQueryFindsTheLowestFloorHit) {
    Qz3dEntity* low = Floor("low", 0);
    Floor("high", 3);
    // The faces met are those facing the direction from p2 to p1; the hit
    // lowest relative to p1 answers.
    WyVector p1(0.3f, -5, 0.2f), p2(0.3f, 5, 0.2f), hit, normal;
    // The segment crosses the floors at heights 0 and 3. Measured from p1 at -5 the first is
    // lower, so it wins.
    EXPECT_EQ(fm->RayIntersection(&p1, &p2, &hit, &normal), low);
    EXPECT_FLOAT_EQ(hit.y, 0.0f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    // The normal is optional, so null is accepted for it; a null end point gives no hit.
    EXPECT_EQ(fm->SegmentIntersection(&p1, &p2, &hit, nullptr), low);
    EXPECT_EQ(fm->RayIntersection(nullptr, &p2, &hit, &normal), nullptr);
    // Through the level, with the collision manager asked as well.
    WyVector point;
    // No obstacle has been added in this test, so the floor is what answers.
    EXPECT_EQ(engine.Level()->RayIntersection(&p1, &p2, &point, nullptr), low);
}

TEST_F(FloorManagerTest, ClearAllResetsTheCacheAndRegistersAgain) {
    Floor("f", 0);
    WyVector p(0.3f, 3, 0.2f);
    QzFloorPoint point;
    fm->GetNearestFloors(p, &point);
    // The limit is moved off its default so that the check after the clear can show it was put
    // back.
    fm->SetLimitAngle(0.5f);
    ASSERT_EQ(QzClearAll(), QZ_OK);
    EXPECT_TRUE(fm->GetCache().Entry(0).IsFree());
    EXPECT_FLOAT_EQ(fm->GetLimitAngle(), 1.3962634801864624f);
    // The number is read again from the manager, since a new registration need not give the same
    // one.
    EXPECT_EQ(QzGetAttributeManager()->GetAttributeTypeByName("Floor"), fm->GetFloorAttributeType());
}

TEST_F(FloorManagerTest, ProfilingAddsTheFloorTime) {
    Floor("f", 0);
    QzEnableProfiling(1);
    // The value is copied before the query because the statistics are read through a pointer to
    // the live record.
    const float before = QzGetCurrentStats()->FloorTime;
    WyVector p(0.3f, 3, 0.2f);
    QzFloorPoint point;
    fm->GetNearestFloors(p, &point);
    EXPECT_GT(QzGetCurrentStats()->FloorTime, before);
    QzEnableProfiling(0);
}

// A player shows each page on an engine started and ended again in the same
// process: the floor settings read as on the first start, and the cache
// holds nothing about the floors the previous end deleted, whose ids the
// new objects take.
TEST(FloorManagerRestart, EngineStartedAgainReadsSettingsAndForgetsTheCache) {
    // The engine is local to the loop body, so it ends before the second round starts one in the
    // same process.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        colltest::Engine engine;
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
        QzFloorManager* fm = QzGetFloorManager();
        EXPECT_EQ(fm->GetCacheSize(), 8);
        EXPECT_TRUE(fm->GetCache().Entry(0).IsFree());
        Qz3dEntity* f = Place(engine.Level(), "f", GridMeshObject("f", 2, 4), 0, 0, 0);
        fm->AddFloorObject(f);
        QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(f, fm->GetFloorAttributeType());
        ASSERT_NE(p, nullptr);
        char settings[] = "1;FALSE;7;TRUE;FALSE";
        p->SetStringValue(settings);
        unsigned long geometry = 0;
        // These starting values all differ from the expected ones, so an unwritten output is
        // noticed.
        int moving = -1, type = 0, hierarchy = 0, first = -1;
        ASSERT_EQ(fm->ReadAttributeValues(f, &geometry, &moving, &type, &hierarchy, &first), 1);
        EXPECT_EQ(geometry, 1u);
        EXPECT_EQ(moving, 0);
        EXPECT_EQ(type, 7);
        EXPECT_EQ(hierarchy, 1);
        EXPECT_EQ(first, 0);
        WyVector at(0.3f, 3, 0.2f);
        QzFloorPoint point;
        EXPECT_EQ(fm->GetNearestFloors(at, &point), QZ_FLOORNEAREST_BELOW);
        // The entry must name this round's floor; one kept from the round before could match by id
        // alone.
        EXPECT_EQ(fm->GetCache().Entry(0).floorBelow, f->GetID());
        // Left changed, so that the next start's size of 8 shows the reset.
        fm->SetCacheSize(3);
    }
}

}  // namespace
