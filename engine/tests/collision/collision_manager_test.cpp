// The collision manager on real entities and meshes: obstacle attributes,
// the broad phase kept from them, swept detection, rays and between-queries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "ManagerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzCollisionConvex.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzCollisionObstacles.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPatchMesh.h"

namespace {

using colltest::BoxMeshObject;
using colltest::Place;

// Gives each test its own engine, since the test framework builds a new fixture object for every
// test. Obstacles, records and convex models therefore start empty, and entities placed in the
// level need no cleanup in the test bodies. The manager pointer is borrowed from the engine and is
// not released here.
class CollisionManagerTest : public ::testing::Test {
protected:
    // The engine member is constructed before this runs, so Started() already has its answer.
    // Skipping here keeps the test body from running, and so from using a null cm.
    void SetUp() override {
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
        cm = QzGetCollisionManager();
    }
    // Builds a cube centred on its own origin, so its edges are 2 * half long: the default spans x
    // - 1 to x + 1 in the world. The name is shared by the mesh and the entity.
    Qz3dEntity* Cube(const char* name, float x, float y = 0, float z = 0, float half = 1) {
        return Place(engine.Level(), name, BoxMeshObject(name, {-half, -half, -half}, {half, half, half}), x, y, z);
    }
    static WyVector Position(Qz3dEntity* e) {
        WyVector p;
        e->GetPosition(&p);
        return p;
    }

    colltest::Engine engine;
    QzCollisionManager* cm = nullptr;
};

// The two attribute types are how an entity is marked as an obstacle, so both must exist as soon
// as the engine has started. They differ only in name and type number; default value, category,
// parameter type and compatible class are the same.
TEST_F(CollisionManagerTest, InitRegistersTheObstacleAttributes) {
    QzAttributeManager* am = QzGetAttributeManager();
    ASSERT_GE(cm->GetFixedAttributeType(), 0);
    ASSERT_GE(cm->GetMovingAttributeType(), 0);
    EXPECT_EQ(am->GetAttributeTypeByName("Fixed Obstacle"), cm->GetFixedAttributeType());
    EXPECT_EQ(am->GetAttributeTypeByName("Moving Obstacle"), cm->GetMovingAttributeType());
    for (int type : {cm->GetFixedAttributeType(), cm->GetMovingAttributeType()}) {
        // The default reads as precision 2, which is faces, followed by the hierarchy switch. The
        // next test reads the same two settings back from an entity that carries just the
        // attribute.
        EXPECT_STREQ(am->GetAttributeDefaultValue(type), "2;TRUE");
        EXPECT_STREQ(am->GetAttributeCategory(type), "Collision Manager");
        EXPECT_EQ(am->GetAttributeParameterGUID(type), QzCollisionManager::kObstacleGuid);
        EXPECT_EQ(am->GetAttributeCompatibleClassId(type), QZCID_3DENTITY);
    }
    // There is room for eight moving records before any obstacle exists; RecordsGrowByDoubling
    // covers the ninth.
    EXPECT_EQ(cm->GetMovingRecordCapacity(), 8);
    EXPECT_EQ(cm->GetMovingRecordCount(), 0);
    // The precisions an obstacle offers, by name and value; the behaviors'
    // list adds Automatic before them.
    struct Precisions {
        QzGUID guid;
        std::vector<std::string> names;
        std::vector<int> values;
    };
    for (const Precisions& p :
         {Precisions{QzCollisionManager::kPrecisionGuid, {"BoundingBox", "Faces", "Optimized"}, {1, 2, 4}},
          Precisions{QzCollisionManager::kBehavioralPrecisionGuid,
                     {"Automatic", "BoundingBox", "Faces", "Optimized"},
                     {0, 1, 2, 4}}}) {
        QZ_PARAMETER_TYPE* type = QzGetParameterManager()->GetParameterTypeDescription(p.guid);
        ASSERT_NE(type, nullptr);
        ASSERT_GE(type->TableIndex, 0);
        // The parameter type stores only an index into the global Enums table, hence the check
        // above that it is not negative. Names and values are compared in order because position i
        // in one list belongs to position i in the other.
        const QzEnumStruct& e = Enums[type->TableIndex];
        std::vector<std::string> names;
        std::vector<int> values;
        for (int i = 0; i < e.NbItems; ++i) {
            names.emplace_back(e.Names[i]);
            values.push_back(e.Values[i]);
        }
        EXPECT_EQ(names, p.names);
        EXPECT_EQ(values, p.values);
    }
}

TEST_F(CollisionManagerTest, AttributeDefaultsAndAddedSettingsAreRead) {
    Qz3dEntity* a = Cube("a", 0);
    // Setting the attribute directly, without AddObstacle, is enough to make the entity an
    // obstacle, and its settings then come from the attribute's default string.
    Qz3dEntity* b = Cube("b", 5);
    // The attribute alone carries the default: faces, with the hierarchy.
    QzObjectAttributes::SetAttribute(a, cm->GetFixedAttributeType());
    int precision = 0, hierarchy = 0;
    ASSERT_EQ(cm->ReadObstacleSettings(a, &precision, &hierarchy), 1);
    EXPECT_EQ(precision, QZ_GEOMETRIC_FACES);
    EXPECT_EQ(hierarchy, 1);
    cm->AddObstacle(b, 1, QZ_GEOMETRIC_OPTIMIZED, 0);
    ASSERT_EQ(cm->ReadObstacleSettings(b, &precision, &hierarchy), 1);
    EXPECT_EQ(precision, QZ_GEOMETRIC_OPTIMIZED);
    EXPECT_EQ(hierarchy, 0);
    Qz3dEntity* c = Cube("c", 10);
    // The return value tells whether the entity is an obstacle at all. The two output values are
    // not checked here, so a caller should look at the result first.
    EXPECT_EQ(cm->ReadObstacleSettings(c, &precision, &hierarchy), 0);
    cm->AddObstacle(nullptr, 0, QZ_GEOMETRIC_FACES, 0);  // nothing happens
}

TEST_F(CollisionManagerTest, MovingReplacesFixedAndIndexingRunsFixedFirst) {
    Qz3dEntity* f1 = Cube("f1", 0);
    Qz3dEntity* f2 = Cube("f2", 5);
    Qz3dEntity* m1 = Cube("m1", 10);
    cm->AddObstacle(f1, 0, QZ_GEOMETRIC_FACES, 1);
    cm->AddObstacle(f2, 0, QZ_GEOMETRIC_FACES, 1);
    cm->AddObstacle(m1, 0, QZ_GEOMETRIC_FACES, 1);
    EXPECT_EQ(cm->GetFixedObstacleCount(0), 3);
    // Adding an obstacle again with the other kind moves it across: the fixed count falls from 3
    // to 2 and the moving count rises to 1, so the total stays at 3. An entity counted in both
    // lists would be swept and tested twice.
    cm->AddObstacle(m1, 1, QZ_GEOMETRIC_FACES, 1);
    EXPECT_EQ(cm->IsObstacle(m1, 0), 0);
    EXPECT_EQ(cm->IsObstacle(m1, 1), 1);
    EXPECT_EQ(cm->GetFixedObstacleCount(0), 2);
    EXPECT_EQ(cm->GetMovingObstacleCount(0), 1);
    EXPECT_EQ(cm->GetObstacleCount(0), 3);
    EXPECT_EQ(cm->GetObstacleCount(1), 3);
    // One index runs over the fixed obstacles and then the moving ones. With two fixed and one
    // moving, 0 and 1 are fixed, 2 is the moving one, and both -1 and 3 give null rather than
    // wrapping round.
    EXPECT_EQ(cm->GetObstacle(-1, 0), nullptr);
    EXPECT_EQ(cm->GetObstacle(0, 0), f1);
    EXPECT_EQ(cm->GetObstacle(2, 0), m1);  // fixedCount: the first moving one
    EXPECT_EQ(cm->GetObstacle(3, 0), nullptr);
    EXPECT_EQ(cm->GetMovingObstacle(1, 0), nullptr);
    // Counted once in the broad phase, with one tracker.
    EXPECT_EQ(cm->GetObstacleSets().Count(), 3);
    // Only the moving obstacle has a tracker, so the count drops back to 0 when it is removed
    // below, while the two fixed ones stay in the broad phase.
    EXPECT_EQ(cm->GetObstacleSets().TrackerCount(), 1);
    // A moving obstacle keeps its last frame matrix.
    EXPECT_TRUE(m1->GetFlags() & QZENTITY_KEEPLASTFRAMEMATRIX);
    // One convex model per mesh.
    EXPECT_EQ(cm->GetConvexModelCount(), 3);

    cm->RemoveObstacle(m1);
    cm->RemoveObstacle(m1);  // a second removal changes nothing
    EXPECT_EQ(cm->GetObstacleCount(0), 2);
    EXPECT_EQ(cm->GetObstacleSets().Count(), 2);
    EXPECT_EQ(cm->GetObstacleSets().TrackerCount(), 0);
    cm->RemoveAllObstacles(0);
    EXPECT_EQ(cm->GetObstacleCount(0), 0);
    EXPECT_EQ(cm->GetObstacleSets().Count(), 0);
}

TEST_F(CollisionManagerTest, ObstaclesByNameAndArrays) {
    Cube("wall_a", 0);
    Cube("wall_b", 5);
    Cube("door", 10);
    // Without a level there is nothing to search, so the answer is 0. The next call returns how
    // many entities it added: the two walls match the name and the door does not.
    EXPECT_EQ(cm->AddObstaclesByName(nullptr, "wall", 0, QZ_GEOMETRIC_FACES, 0), 0);
    EXPECT_EQ(cm->AddObstaclesByName(engine.Level(), "wall", 0, QZ_GEOMETRIC_FACES, 0), 2);
    EXPECT_EQ(cm->GetFixedObstacleCount(0), 2);
    QzObjectArray array;
    array.InsertRear(Cube("x", 20));
    array.InsertRear(Cube("y", 25));
    // The array form gives each entity in the array the same kind, precision and hierarchy
    // setting. Removal takes the same array, and a null array is accepted and changes nothing.
    cm->AddObstacles(&array, 1, QZ_GEOMETRIC_BOUNDINGBOX, 0);
    EXPECT_EQ(cm->GetMovingObstacleCount(0), 2);
    cm->RemoveObstacles(&array);
    cm->RemoveObstacles(nullptr);
    EXPECT_EQ(cm->GetMovingObstacleCount(0), 0);
}

TEST_F(CollisionManagerTest, NonObstacleGetsNoCollisionEvenWhenOverlapping) {
    Qz3dEntity* e = Cube("e", 0);
    Qz3dEntity* wall = Cube("wall", 0.5f);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    // The queried entity must be an obstacle itself. The cubes overlap, from -1 to 1 and from -0.5
    // to 1.5, yet the answer is 0 because e was never added; a null entity gives 0 too.
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(cm->DetectCollision(nullptr, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
}

TEST_F(CollisionManagerTest, QueryRightAfterAnAddSeesTheObstacle) {
    Qz3dEntity* e = Cube("e", 0);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    Qz3dEntity* wall = Cube("wall", 1.5f);
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0 + 0)
        << "not an obstacle yet: no candidate";
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    ImpactDesc impact;
    // No PostProcess runs between adding the wall and this query, so the broad phase must take in
    // a new obstacle at once instead of waiting for the end of the frame. Removal below has to
    // take effect just as promptly.
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, QZ_IMPACT_OBSTACLE, &impact), 1);
    EXPECT_EQ(impact.obstacle, wall->GetID());
    // The entity stays where it is.
    EXPECT_FLOAT_EQ(Position(e).x, 0.0f);
    cm->RemoveObstacle(wall);
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
}

TEST_F(CollisionManagerTest, PrecisionsSelectTheTest) {
    // Two cubes whose boxes overlap only at a rotated corner region: the
    // boxes collide, the faces do not.
    Qz3dEntity* e = Cube("e", 0);
    // Turned by 45 degrees, the cube reaches sqrt(2) = 1.414 from its centre along x and z. Its
    // world box starts at 2.2 - 1.414 = 0.786 and overlaps e, which ends at 1. Its nearest side is
    // the line x + z = 4.4 - 1.414 = 2.986, while e's corner (1, 1) only reaches 2.
    Qz3dEntity* o = Cube("o", 2.2f, 0, 2.2f);
    o->Rotate(0.0f, 1.0f, 0.0f, 0.7853982f);  // a diamond whose box reaches over the corner
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    cm->AddObstacle(o, 0, QZ_GEOMETRIC_FACES, 0);
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
    // Their bounding spheres do not meet either: the swept query drops the
    // fixed obstacle before any exact test, whatever the precision.
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_BOUNDINGBOX, 0, 0, 0, nullptr), 0);
    // The static test works on the pair it is given, with no broad phase and no pruning in front
    // of it. That is why it reports the box overlap that the swept query above does not.
    EXPECT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_BOUNDINGBOX, o, QZ_GEOMETRIC_BOUNDINGBOX), 1);
    EXPECT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_FACES, o, QZ_GEOMETRIC_FACES), 0);
    EXPECT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_OPTIMIZED, o, QZ_GEOMETRIC_OPTIMIZED), 0);
    // Mixed precisions test e's box against the faces of o. The turned faces stay clear of it, so
    // the answer follows the faces and not the overlap of the two world boxes.
    EXPECT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_BOUNDINGBOX, o, QZ_GEOMETRIC_FACES), 0);
    // Moved into the corner: every precision agrees.
    e->SetPosition(0.6f, 0.0f, 0.6f);
    for (QZ_GEOMETRICPRECISION p :
         {QZ_GEOMETRIC_AUTOMATIC, QZ_GEOMETRIC_BOUNDINGBOX, QZ_GEOMETRIC_FACES, QZ_GEOMETRIC_OPTIMIZED})
        EXPECT_EQ(cm->DetectCollision(e, p, 0, 0, 0, nullptr), 1) << p;
    // The static tests: 0 and 7 never collide.
    EXPECT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_AUTOMATIC, o, QZ_GEOMETRIC_AUTOMATIC), 0);
    EXPECT_EQ(QzCollisionManager::IsInCollision(e, static_cast<QZ_GEOMETRICPRECISION>(7), o, QZ_GEOMETRIC_FACES), 0);
    EXPECT_NE(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_BOUNDINGBOX, o, QZ_GEOMETRIC_OPTIMIZED), 0);
}

TEST_F(CollisionManagerTest, EachObstacleIsTestedAtItsOwnPrecision) {
    // A rod across the cube's corner: their world boxes overlap, the rod
    // itself stays clear of the cube.
    Qz3dEntity* e = Cube("e", 0);
    // After the turn the rod's near side is the line x + z = 2.8 - 0.1 * sqrt(2) = 2.659, beyond
    // the cube's corner at 2. Its world box reaches (2 + 0.1) / sqrt(2) = 1.485 from the centre,
    // that is from -0.085 on, and so covers the corner.
    Qz3dEntity* o = Place(engine.Level(), "rod", BoxMeshObject("rod", {-2, -1, -0.1f}, {2, 1, 0.1f}), 1.4f, 0, 1.4f);
    o->Rotate(0.0f, 1.0f, 0.0f, 0.7853982f);
    ASSERT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_BOUNDINGBOX, o, QZ_GEOMETRIC_BOUNDINGBOX), 1);
    ASSERT_EQ(QzCollisionManager::IsInCollision(e, QZ_GEOMETRIC_FACES, o, QZ_GEOMETRIC_FACES), 0);
    // The entity asks for boxes, the rod for faces: the entity's box is
    // tested against the rod's faces, and misses.
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_BOUNDINGBOX, 0);
    cm->AddObstacle(o, 0, QZ_GEOMETRIC_FACES, 0);
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
    // Boxes forced on both: the world boxes meet.
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_BOUNDINGBOX, 0, 0, 0, nullptr), 1);
}

// Kept different on purpose: the test marks no candidate faces in the
// meshes' flags words; those words are the faces' edge flags, which the
// meshes save, and a query must not change what a file will hold.
TEST_F(CollisionManagerTest, FaceAgainstFaceLeavesTheMeshesUntouched) {
    Qz3dEntity* a = Cube("a", 0);
    Qz3dEntity* b = Cube("b", 1.5f, 0.3f, 0.2f);
    QzMesh* ma = a->GetCurrentMesh();
    QzMesh* mb = b->GetCurrentMesh();
    // Two different patterns over the twelve triangles of each cube, so that a flags word cleared,
    // set or copied from the other mesh would show. They are compared after one query that hits
    // and one that misses, since marks left behind on either path would count as a change.
    for (int f = 0; f < 12; ++f) {
        ma->SetFaceEdgeFlags(f, f % 3);
        mb->SetFaceEdgeFlags(f, 0x7);
    }
    EXPECT_NE(QzCollisionManager::FaceFaceIntersection(a, b), 0);
    b->SetPosition(10.0f, 0.0f, 0.0f);
    EXPECT_EQ(QzCollisionManager::FaceFaceIntersection(a, b), 0);
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(ma->GetFaceEdgeFlags(f), f % 3) << f;
        EXPECT_EQ(mb->GetFaceEdgeFlags(f), 0x7) << f;
    }
}

TEST_F(CollisionManagerTest, FastMoverIsFoundAlongItsWholePath) {
    Qz3dEntity* e = Cube("mover", -10);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    Qz3dEntity* wall = Place(engine.Level(), "wall", BoxMeshObject("wall", {-0.1f, -3, -3}, {0.1f, 3, 3}), 0, 0, 0);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    // PostProcess stores the current matrix of each moving obstacle, and a sweep later starts from
    // that record. It has to run before the entity is moved; otherwise the record would not hold x
    // = -10 and the path through the wall would be lost.
    cm->PostProcess();  // end of the frame: the mover stood at x = -10
    ASSERT_EQ(cm->GetMovingRecordCount(), 1);
    EXPECT_EQ(cm->GetMovingRecord(0)->obstacle, e->GetID());
    e->SetPosition(10.0f, 0.0f, 0.0f);  // through the wall within one frame

    // Only the current matrix: free.
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
    // Ten samples along the path: the sample at x = 0 hits; the one before is free.
    ImpactDesc impact;
    // The count of 9 adds nine samples before the current place, so the step is 20 / 10 = 2 and
    // the samples are -8, -6, -4, -2, 0 and so on up to 10. At -2 the cube ends at -1, still clear
    // of the wall, which makes it the last free sample.
    ASSERT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 9, QZ_IMPACT_FREEMATRIX | QZ_IMPACT_OBSTACLE, &impact),
              1);
    EXPECT_EQ(impact.obstacle, wall->GetID());
    EXPECT_NEAR(impact.freeMatrix[3][0], -2.0f, 1e-3f);
    EXPECT_NEAR(Position(e).x, 10.0f, 1e-4f) << "the entity goes back to its current place";
    // Refinement halves between the previous matrix (x = -10) and the
    // colliding sample (x = 0): -5, -2.5 and -1.25 are free.
    ASSERT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 3, 9, QZ_IMPACT_FREEMATRIX, &impact), 1);
    EXPECT_NEAR(impact.freeMatrix[3][0], -1.25f, 1e-3f);
    // A refinement whose last test collides keeps the last free sample.
    ASSERT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 4, 9, QZ_IMPACT_FREEMATRIX, &impact), 1);
    EXPECT_NEAR(impact.freeMatrix[3][0], -2.0f, 1e-3f);
}

TEST_F(CollisionManagerTest, FirstSampleCollisionReportsThePreviousMatrixAsFree) {
    Qz3dEntity* e = Cube("e", -3);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    Qz3dEntity* wall = Cube("wall", 0);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_BOUNDINGBOX, 0);
    cm->PostProcess();
    e->SetPosition(-1.5f, 0.0f, 0.0f);
    ImpactDesc impact;
    // At -1.5 the cube ends at -0.5, inside the wall that starts at -1, and this is the first and
    // only sample. With no earlier sample to fall back on, the free matrix is the one PostProcess
    // recorded at x = -3.
    ASSERT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, QZ_IMPACT_FREEMATRIX, &impact), 1);
    EXPECT_NEAR(impact.freeMatrix[3][0], -3.0f, 1e-5f);
}

TEST_F(CollisionManagerTest, ImpactDescribesTheTouchedFace) {
    Qz3dEntity* e = Cube("e", -3);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    Qz3dEntity* wall = Cube("wall", 0, 0, 0, 1);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    cm->PostProcess();
    e->SetPosition(-1.8f, 0.0f, 0.0f);
    ImpactDesc impact;
    // A distance that no query returns, so the check for 0 at the end proves that the field was
    // written.
    impact.distance = -5;
    // Each part of the impact is asked for by its own flag. At x = -1.8 the cube ends at -0.8, so
    // it is 0.2 deep in the wall, and the impact point must still come out on the face at x = -1.
    const std::uint32_t all = QZ_IMPACT_OBSTACLE | QZ_IMPACT_SUBOBSTACLE | QZ_IMPACT_OWNENTITY | QZ_IMPACT_TOUCHEDFACE |
                              QZ_IMPACT_IMPACTNORMAL | QZ_IMPACT_IMPACTPOINT | QZ_IMPACT_TOUCHEDVERTEX |
                              QZ_IMPACT_TOUCHINGVERTEX | QZ_IMPACT_DISTANCE;
    ASSERT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, all, &impact), 1);
    EXPECT_EQ(impact.obstacle, wall->GetID());
    // Neither obstacle was added with the hierarchy setting, so no sub-part is named on either
    // side and both ids are 0.
    EXPECT_EQ(impact.subObstacle, 0u);
    EXPECT_EQ(impact.ownEntity, 0u);
    ASSERT_GE(impact.touchedFace, 0);
    EXPECT_NEAR(impact.impactNormal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(impact.impactPoint.x, -1.0f, 1e-4f) << "dropped on the wall's face plane";
    EXPECT_GE(impact.touchedVertex, 0);
    EXPECT_GE(impact.touchingVertex, 0);
    EXPECT_NEAR(impact.distance, 0.0f, 1e-4f) << "the hulls overlap";
}

TEST_F(CollisionManagerTest, MovingObstaclesSweepBetweenTheirRecords) {
    Qz3dEntity* e = Cube("e", 0);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    Qz3dEntity* o = Cube("o", 0, 0, -10);
    cm->AddObstacle(o, 1, QZ_GEOMETRIC_FACES, 0);
    cm->PostProcess();
    EXPECT_EQ(cm->GetMovingRecordCount(), 2);
    o->SetPosition(0.0f, 0.0f, 10.0f);  // crossed the entity within the frame
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
    // The obstacle is sampled between its own record and its current place, like the entity. Ten
    // steps of 2 from z = -10 put it at z = 0 on the fifth, right on top of e, which stands still.
    // Testing only the current places, as above, misses the crossing.
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 9, 0, nullptr), 1);
    EXPECT_NEAR(Position(o).z, 10.0f, 1e-4f) << "the obstacle goes back to its current place";
}

TEST_F(CollisionManagerTest, RecordsGrowByDoubling) {
    // Nine movers are one more than the initial room for eight, so storing their records has to
    // double the table to 16.
    for (int i = 0; i < 9; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%d", i);
        cm->AddObstacle(Cube(name, 5.0f * static_cast<float>(i)), 1, QZ_GEOMETRIC_FACES, 0);
    }
    cm->PostProcess();
    EXPECT_EQ(cm->GetMovingRecordCount(), 9);
    EXPECT_EQ(cm->GetMovingRecordCapacity(), 16);
    // The last record must be intact after the growth: mover 8 stands at 5 * 8 = 40, and its
    // stored box is in world space, ending at 40 + 1 = 41.
    EXPECT_NEAR(cm->GetMovingRecord(8)->matrix.m[3][0], 40.0f, 1e-4f);
    EXPECT_NEAR(cm->GetMovingRecord(8)->box.Max.x, 41.0f, 1e-4f);
    cm->Clear();
    EXPECT_EQ(cm->GetMovingRecordCount(), 0);
    EXPECT_EQ(cm->GetConvexModelCount(), 0);
}

TEST_F(CollisionManagerTest, LaunchSetsTheHierarchyFlagFromTheSettings) {
    Qz3dEntity* a = Cube("a", 0);
    Qz3dEntity* b = Cube("b", 5);
    cm->AddObstacle(a, 0, QZ_GEOMETRIC_FACES, 1);
    cm->AddObstacle(b, 1, QZ_GEOMETRIC_FACES, 0);
    // The flag is set by hand against the obstacle's own setting. Launch has to clear it here as
    // well as set it on a, so the setting decides in both directions.
    b->SetFlags(b->GetFlags() | QZENTITY_OBSTACLEHIERARCHY);
    engine.Launch();
    EXPECT_TRUE(a->GetFlags() & QZENTITY_OBSTACLEHIERARCHY);
    EXPECT_FALSE(b->GetFlags() & QZENTITY_OBSTACLEHIERARCHY);
}

TEST_F(CollisionManagerTest, HierarchyTestsNameTheTouchingParts) {
    Qz3dEntity* parent = Cube("parent", 0);
    Qz3dEntity* child = Cube("child", 10);
    // The child keeps its world place at x = 10 when it gets its parent. The other cube, from 9.5
    // to 11.5, therefore meets the child and is far from the parent at -1 to 1.
    child->SetParent(parent);
    Qz3dEntity* other = Cube("other", 10.5f, 0.2f, 0);
    // This form returns the touching part of the second hierarchy, or null. The two-sided form
    // below returns 1 or 0 and hands the parts out through pa and pb, in the order of its
    // arguments.
    EXPECT_EQ(QzCollisionManager::IsInCollisionWithHierarchy(other, QZ_GEOMETRIC_FACES, parent, QZ_GEOMETRIC_FACES),
              child);
    Qz3dEntity *pa = nullptr, *pb = nullptr;
    EXPECT_EQ(QzCollisionManager::IsHierarchyInCollisionWithHierarchy(parent, QZ_GEOMETRIC_FACES, other,
                                                                      QZ_GEOMETRIC_FACES, &pa, &pb),
              1);
    EXPECT_EQ(pa, child);
    EXPECT_EQ(pb, other);
    // Through the swept query: the entity's own touching part.
    cm->AddObstacle(parent, 1, QZ_GEOMETRIC_FACES, 1);
    cm->AddObstacle(other, 0, QZ_GEOMETRIC_FACES, 0);
    // The swept query goes by the hierarchy flag, which launching copies from the obstacle
    // settings. The obstacles must therefore be added before this call.
    engine.Launch();
    ImpactDesc impact;
    ASSERT_EQ(
        cm->DetectCollision(parent, QZ_GEOMETRIC_AUTOMATIC, 0, 0, QZ_IMPACT_OWNENTITY | QZ_IMPACT_OBSTACLE, &impact),
        1);
    EXPECT_EQ(impact.ownEntity, child->GetID());
    EXPECT_EQ(impact.obstacle, other->GetID());
}

// Each side keeps its own precision down the hierarchy: a large box that
// holds a small cube whole meets the cube's faces, while the small cube's
// box reaches none of the large one's faces.
TEST_F(CollisionManagerTest, HierarchyTestsKeepEachSidesPrecision) {
    Qz3dEntity* big = Cube("big", 0, 0, 0, 3);
    Qz3dEntity* parent = Cube("parent", 20);
    Qz3dEntity* small = Cube("small", 0.5f, 0, 0, 0.5f);
    small->SetParent(parent);
    // The small cube spans 0 to 1 in x and lies wholly inside the large one, which reaches from -3
    // to 3. The large box contains the small one's faces, so that pairing hits, while the small
    // box touches no face of the large cube. Swapping the two precisions would therefore turn the
    // answer round.
    ASSERT_EQ(QzCollisionManager::IsInCollision(big, QZ_GEOMETRIC_BOUNDINGBOX, small, QZ_GEOMETRIC_FACES), 1);
    ASSERT_EQ(QzCollisionManager::IsInCollision(big, QZ_GEOMETRIC_FACES, small, QZ_GEOMETRIC_BOUNDINGBOX), 0);
    EXPECT_EQ(QzCollisionManager::IsInCollisionWithHierarchy(big, QZ_GEOMETRIC_BOUNDINGBOX, parent, QZ_GEOMETRIC_FACES),
              small);
    EXPECT_EQ(QzCollisionManager::IsInCollisionWithHierarchy(big, QZ_GEOMETRIC_FACES, parent, QZ_GEOMETRIC_BOUNDINGBOX),
              nullptr);
    Qz3dEntity *pa = nullptr, *pb = nullptr;
    // The arguments are in the opposite order here, with the hierarchy first, so its bounding box
    // is paired with the faces of the large cube. That misses, and pa stays null.
    EXPECT_EQ(QzCollisionManager::IsHierarchyInCollisionWithHierarchy(parent, QZ_GEOMETRIC_BOUNDINGBOX, big,
                                                                      QZ_GEOMETRIC_FACES, &pa, &pb),
              0);
    EXPECT_EQ(pa, nullptr);
    EXPECT_EQ(QzCollisionManager::IsHierarchyInCollisionWithHierarchy(parent, QZ_GEOMETRIC_FACES, big,
                                                                      QZ_GEOMETRIC_BOUNDINGBOX, &pa, &pb),
              1);
    EXPECT_EQ(pa, small);
    EXPECT_EQ(pb, big);
}

TEST_F(CollisionManagerTest, RayFindsTheNearestObstacleOfItsGroup) {
    Qz3dEntity* near = Cube("near", 0);
    Qz3dEntity* far = Cube("far", 5);
    // Twice the size around x = 5, so the far cube spans 3 to 7 instead of 4 to 6.
    far->SetScale(2.0f, 2.0f, 2.0f);
    cm->AddObstacle(near, 1, QZ_GEOMETRIC_FACES, 0);
    cm->AddObstacle(far, 0, QZ_GEOMETRIC_FACES, 0);
    // The direction also carries the length: this ray runs from -10 to 20 and meets the near cube
    // at -1, after 9 / 30 = 0.3 of its length. The short ray further down ends at -5, before the
    // cube begins.
    WyVector origin(-10, 0.1f, 0.2f), direction(30, 0, 0), hit, normal;
    EXPECT_EQ(cm->RayIntersection(&origin, &direction, &hit, &normal, QZ_COLLISIONGROUP_ALL), near);
    EXPECT_NEAR(hit.x, -1.0f, 1e-4f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-4f);
    // The near cube is a moving obstacle, so asking for the fixed group leaves it out and the ray
    // goes on to the far one.
    EXPECT_EQ(cm->RayIntersection(&origin, &direction, &hit, &normal, QZ_COLLISIONGROUP_FIXED), far);
    EXPECT_NEAR(hit.x, 3.0f, 1e-4f);
    EXPECT_NEAR(normal.x, -2.0f, 1e-4f) << "the normal carries the obstacle's scale";
    // Too short to reach the box: nothing.
    WyVector shortDirection(5, 0, 0);
    EXPECT_EQ(cm->RayIntersection(&origin, &shortDirection, nullptr, nullptr, QZ_COLLISIONGROUP_ALL), nullptr);
    // A line-mode mesh is never hit.
    near->GetCurrentMesh()->SetLineMode(1);
    far->GetCurrentMesh()->SetLineMode(1);
    EXPECT_EQ(cm->RayIntersection(&origin, &direction, &hit, nullptr, QZ_COLLISIONGROUP_ALL), nullptr);
}

TEST_F(CollisionManagerTest, LevelRayReachesTheObstacleBetweenItsPoints) {
    Qz3dEntity* wall = Cube("wall", 20, 0, 0);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    WyVector p1(10, 0, 0), p2(30, 0, 0), point, normal;
    EXPECT_EQ(engine.Level()->RayIntersection(&p1, &p2, &point, &normal), wall);
    EXPECT_NEAR(point.x, 19.0f, 1e-4f);
    // The level takes two points, not a point and a direction. Read as a direction, (15, 0, 0)
    // would carry the ray from 10 to 25 and into the wall at 19; as an end point it stops at 15
    // and nothing is hit.
    WyVector p3(10, 0, 0), p4(15, 0, 0);
    EXPECT_EQ(engine.Level()->RayIntersection(&p3, &p4, &point, &normal), nullptr);
}

TEST_F(CollisionManagerTest, ObstacleBetweenTwoPoints) {
    Qz3dEntity* wall = Cube("wall", 5, 0, 0);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    WyVector from(0, 0, 0), to(10, 0, 0);
    EXPECT_EQ(cm->ObstacleBetween(from, to, 0.5f, 0.5f), 1);
    WyVector from2(0, 0, 5), to2(10, 0, 5);
    EXPECT_EQ(cm->ObstacleBetween(from2, to2, 0.5f, 0.5f), 0);
    // Wide enough to reach it.
    EXPECT_EQ(cm->ObstacleBetween(from2, to2, 10.0f, 0.5f), 1);
    EXPECT_EQ(cm->ObstacleBetween(wall, wall, 0), nullptr);
}

TEST_F(CollisionManagerTest, ClearAllRegistersAgainAndEmptiesTheState) {
    Qz3dEntity* e = Cube("e", 0);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    cm->PostProcess();
    ASSERT_EQ(QzClearAll(), QZ_OK);
    EXPECT_EQ(cm->GetObstacleSets().Count(), 0);
    EXPECT_EQ(cm->GetMovingRecordCount(), 0);
    EXPECT_EQ(cm->GetConvexModelCount(), 0);
    EXPECT_GE(QzGetAttributeManager()->GetAttributeTypeByName("Fixed Obstacle"), 0);
    // Clearing everything registers the attribute types anew, so the manager must hold the new
    // numbers and not keep those from before. Comparing with a lookup by name makes sure of that
    // without relying on the numbers staying the same.
    EXPECT_EQ(cm->GetFixedAttributeType(), QzGetAttributeManager()->GetAttributeTypeByName("Fixed Obstacle"));
}

TEST_F(CollisionManagerTest, CharactersCollideThroughTheirBodyParts) {
    QzCharacter* c = CreateQzCharacter("hero");
    engine.Level()->AddObject(c);
    Qz3dEntity* wall = Cube("wall", 0);
    Qz3dEntity *pa = nullptr, *pb = nullptr;
    // Without a root body part a character is never in collision.
    EXPECT_EQ(QzCollisionManager::IsInCollisionWithHierarchy(wall, QZ_GEOMETRIC_FACES, c, QZ_GEOMETRIC_FACES), nullptr);
    EXPECT_EQ(QzCollisionManager::IsHierarchyInCollisionWithHierarchy(c, QZ_GEOMETRIC_FACES, wall, QZ_GEOMETRIC_FACES,
                                                                      &pa, &pb),
              0);
    EXPECT_EQ(QzCollisionManager::BoxBoxIntersection(c, 0, 0, wall, 0, 0), 0);

    QzBodyPart* root = CreateQzBodyPart("pelvis");
    root->SetCurrentMesh(BoxMeshObject("pelvis", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), 1);
    // The first body part added serves as the character's root; until then the tests above find
    // nothing to collide with.
    c->AddBodyPart(root);
    QzBodyPart* arm = CreateQzBodyPart("arm");
    arm->SetCurrentMesh(BoxMeshObject("arm", {-1.5f, -0.2f, -0.2f}, {1.5f, 0.2f, 0.2f}), 1);
    arm->SetParent(root, 0);
    arm->SetPosition(3.0f, 0.0f, 0.0f, root);
    c->AddBodyPart(arm);
    engine.Level()->AddObject(root);
    engine.Level()->AddObject(arm);
    // The arm sits 3 to the right of the pelvis and is 3 long. With the character at -10 it spans
    // -8.5 to -5.5, well clear of the wall at -1 to 1.
    c->SetPosition(-10.0f, 0.0f, 0.0f);

    cm->AddObstacle(c, 1, QZ_GEOMETRIC_FACES, 1);
    // A character added as a moving obstacle passes the flag on to its body parts. Their matrices
    // are the ones that matter, as the collisions are found on the parts.
    EXPECT_TRUE(root->GetFlags() & QZENTITY_KEEPLASTFRAMEMATRIX);
    EXPECT_TRUE(arm->GetFlags() & QZENTITY_KEEPLASTFRAMEMATRIX);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    engine.Launch();
    ASSERT_TRUE(c->GetFlags() & QZENTITY_OBSTACLEHIERARCHY);
    EXPECT_EQ(cm->DetectCollision(c, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);

    // The arm crosses the wall while the pelvis stays clear of it.
    c->SetPosition(-3.2f, 0.0f, 0.0f);
    ImpactDesc impact;
    ASSERT_EQ(cm->DetectCollision(c, QZ_GEOMETRIC_AUTOMATIC, 0, 0,
                                  QZ_IMPACT_OWNENTITY | QZ_IMPACT_OBSTACLE | QZ_IMPACT_TOUCHEDFACE, &impact),
              1);
    EXPECT_EQ(impact.ownEntity, arm->GetID());
    EXPECT_EQ(impact.obstacle, wall->GetID());
    // The touched face is the one nearest to the character, not to its arm
    // (whose centre lies inside the wall): a face turned towards -x.
    ASSERT_GE(impact.touchedFace, 0);
    WyVector n;
    wall->GetCurrentMesh()->GetFaceNormal(impact.touchedFace, &n);
    EXPECT_LT(n.x, -0.5f) << impact.touchedFace;
    EXPECT_EQ(QzCollisionManager::IsInCollisionWithHierarchy(wall, QZ_GEOMETRIC_FACES, c, QZ_GEOMETRIC_FACES), arm);
}

TEST_F(CollisionManagerTest, ResetMarksMovingObstaclesAndRebuildsModels) {
    Qz3dEntity* m = Cube("m", 0);
    Qz3dEntity* f = Cube("f", 5);
    cm->AddObstacle(m, 1, QZ_GEOMETRIC_FACES, 0);
    cm->AddObstacle(f, 0, QZ_GEOMETRIC_FACES, 0);
    cm->Clear();
    // Clear drops the convex models but leaves the obstacle attributes on the entities. With the
    // flag taken away by hand as well, the reset has to restore both from those attributes.
    m->SetFlags(m->GetFlags() & ~QZENTITY_KEEPLASTFRAMEMATRIX);
    EXPECT_EQ(cm->GetConvexModelCount(), 0);
    cm->OnQzReset();
    EXPECT_TRUE(m->GetFlags() & QZENTITY_KEEPLASTFRAMEMATRIX);
    EXPECT_EQ(cm->GetConvexModelCount(), 2);
    EXPECT_NE(cm->GetConvexModel(f->GetCurrentMeshId()), nullptr);
    // The eight corners of the cube, each held once, although its twelve triangles name 36 corners
    // between them.
    EXPECT_EQ(cm->GetConvexModel(f->GetCurrentMeshId())->PointCount(), 8);
}

// A mesh's convex model holds the positions it draws, each once: a patch
// mesh's are those of its tessellation, all over the surface, not as many
// of them as it has control points.
TEST_F(CollisionManagerTest, AMeshsConvexModelHoldsThePositionsItDraws) {
    // The cast picks the overload for meshes, which a bare nullptr would not do.
    EXPECT_EQ(BuildConvexMeshModel(static_cast<QzMesh*>(nullptr)), nullptr);
    QzMesh* box = BoxMeshObject("box", {-1, -1, -1}, {1, 1, 1});
    auto boxModel = BuildConvexMeshModel(box);
    ASSERT_NE(boxModel, nullptr);
    EXPECT_EQ(boxModel->PointCount(), 8);
    const WyVector corners[4] = {{-2, 0, -2}, {2, 0, -2}, {2, 1, 2}, {-2, 0, 2}};
    QzPatchMesh* patch = colltest::QuadPatchObject("patch", corners, 3);
    ASSERT_NE(patch, nullptr);
    // The checks below only mean something if the tessellation has more vertices than there are
    // control points, so this is made sure first.
    ASSERT_GT(patch->GetVertexCount(), patch->GetModifierVertexCount());
    auto model = BuildConvexMeshModel(patch);
    ASSERT_NE(model, nullptr);
    EXPECT_GT(model->PointCount(), patch->GetModifierVertexCount());
    EXPECT_LE(model->PointCount(), patch->GetVertexCount());
    // The hull reaches every corner of the sheet.
    for (const WyVector& c : corners) {
        const double d[3] = {c.x, c.y + 0.1, c.z};
        double p[3];
        // Support returns the point of the model farthest along d. Pointing from the middle
        // towards a corner must give that corner back, and the last argument receives the point.
        // The added 0.1 tilts the direction slightly upwards.
        model->shape->Support(d, p);
        EXPECT_NEAR(p[0], c.x, 1e-4) << c.x << " " << c.z;
        EXPECT_NEAR(p[1], c.y, 1e-4) << c.x << " " << c.z;
        EXPECT_NEAR(p[2], c.z, 1e-4) << c.x << " " << c.z;
    }
    // These meshes were never placed on an entity in the level, so the test destroys them itself.
    QzDestroyObject(box);
    QzDestroyObject(patch);
}

TEST_F(CollisionManagerTest, DistanceOfTheConvexModelsAtABoxCollision) {
    // Boxes that overlap around hulls that do not: a diamond whose edge
    // x + z = 4.4 - sqrt(2) passes the cube's corner (1, 1).
    Qz3dEntity* e = Cube("e", 0);
    Qz3dEntity* o = Cube("o", 2.2f, 0, 2.2f);
    o->Rotate(0.0f, 1.0f, 0.0f, 0.7853982f);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_BOUNDINGBOX, 0);
    cm->AddObstacle(o, 1, QZ_GEOMETRIC_BOUNDINGBOX, 0);  // moving obstacles are never pruned
    ImpactDesc impact;
    ASSERT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, QZ_IMPACT_DISTANCE, &impact), 1);
    // The gap between the corner (1, 1) and the line x + z = 2.986 is (2.986 - 2) / sqrt(2) =
    // 0.697. The distance is measured between the hulls even though the boxes decided the
    // collision, so it is above 0 here.
    const float expected = (4.4f - 1.4142136f - 2.0f) / 1.4142136f;
    EXPECT_NEAR(impact.distance, expected, 1e-3f);
    // Only x and z are compared. The closest edges are both upright and run side by side, so the
    // height of the closest point is not settled.
    EXPECT_NEAR(impact.closestPointOnEntity.x, 1.0f, 1e-3f);
    EXPECT_NEAR(impact.closestPointOnEntity.z, 1.0f, 1e-3f);
}

TEST_F(CollisionManagerTest, ProfilingAddsTheQueryTimes) {
    Qz3dEntity* e = Cube("e", 0);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    cm->AddObstacle(Cube("o", 1.5f), 0, QZ_GEOMETRIC_FACES, 0);
    QzEnableProfiling(1);
    // The collision time adds up, so the value is taken before the queries and must have grown
    // after them.
    const float before = QzGetCurrentStats()->CollisionTime;
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 1);
    WyVector origin(-10, 0, 0), direction(20, 0, 0);
    cm->RayIntersection(&origin, &direction, nullptr, nullptr, QZ_COLLISIONGROUP_ALL);
    EXPECT_GT(QzGetCurrentStats()->CollisionTime, before);
    // Profiling was switched on for the whole engine, so it is switched off again before the test
    // ends.
    QzEnableProfiling(0);
}

TEST_F(CollisionManagerTest, CollidingCharacterStepsItsAnimationBack) {
    QzCharacter* c = CreateQzCharacter("hero");
    engine.Level()->AddObject(c);
    QzBodyPart* root = CreateQzBodyPart("pelvis");
    root->SetCurrentMesh(BoxMeshObject("pelvis", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), 1);
    c->AddBodyPart(root);
    engine.Level()->AddObject(root);
    QzKeyedAnimation* walk = CreateQzKeyedAnimation("walk");
    QzObjectAnimation* move = CreateQzObjectAnimation(nullptr);
    move->SetLength(10);
    WyVector k0(0, 0, 0), k1(10, 0, 0);
    move->AddPositionKey(0, &k0);
    move->AddPositionKey(10, &k1);
    move->Set3dEntity(root);
    walk->AddAnimation(move);
    walk->SetLength(10);
    c->AddAnimation(walk);
    c->SetActiveAnimation(walk);
    c->SetAutomaticProcess(1);
    walk->SetCurrentStep(0.5f);

    // A keyed animation starts linked to the frame rate: unlinked first.
    walk->LinkToFrameRate(0);
    c->SetPosition(-100.0f, 0.0f, 0.0f);
    // The wall reaches from -10 to 50, so at 15 the character is deep inside it. Both sides use
    // bounding boxes because these count a body wholly inside as colliding, while its faces would
    // touch none of the wall's.
    Qz3dEntity* wall = Cube("wall", 20, 0, 0, 30);
    cm->AddObstacle(c, 1, QZ_GEOMETRIC_BOUNDINGBOX, 1);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_BOUNDINGBOX, 0);
    engine.Launch();
    // Free: the animation is left alone.
    EXPECT_EQ(cm->DetectCollision(c, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(walk->GetStep(), 0.5f);
    // In collision: one step back.
    c->SetPosition(15.0f, 0.0f, 0.0f);
    ASSERT_EQ(cm->DetectCollision(c, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 1);
    // One whole step is taken off, 0.5 - 1 = -0.5, and the result is neither held at 0 nor wrapped
    // round to the end of the animation.
    EXPECT_FLOAT_EQ(walk->GetStep(), -0.5f);
    // Linked to the frame rate it steps back a frame and keeps its step.
    walk->LinkToFrameRate(1, 30.0f);
    // The collision above left the step at -0.5, so it is put back before the linked case is
    // tried.
    walk->SetCurrentStep(0.5f);
    ASSERT_EQ(cm->DetectCollision(c, QZ_GEOMETRIC_AUTOMATIC, 0, 0, 0, nullptr), 1);
    EXPECT_FLOAT_EQ(walk->GetStep(), 0.5f);
}

TEST_F(CollisionManagerTest, DeletedObstaclesAreForgotten) {
    Qz3dEntity* e = Cube("e", 0);
    cm->AddObstacle(e, 1, QZ_GEOMETRIC_FACES, 0);
    Qz3dEntity* wall = Cube("wall", 1.5f);
    Qz3dEntity* mover = Cube("mover", -1.5f);
    cm->AddObstacle(wall, 0, QZ_GEOMETRIC_FACES, 0);
    cm->AddObstacle(mover, 1, QZ_GEOMETRIC_FACES, 0);
    // Gives the mover a record before it is deleted. The second call, after the deletions, must
    // cope with a record whose entity is gone.
    cm->PostProcess();
    QzDeleteObject(wall);
    QzDeleteObject(mover);
    cm->PostProcess();
    EXPECT_EQ(cm->GetObstacleCount(0), 1);
    EXPECT_EQ(cm->DetectCollision(e, QZ_GEOMETRIC_AUTOMATIC, 0, 3, 0, nullptr), 0);
    WyVector origin(-10, 0, 0), direction(20, 0, 0);
    // The deleted mover covered -2.5 to -0.5 and would be met before e at -1. Getting e back shows
    // that the ray no longer sees it.
    EXPECT_EQ(cm->RayIntersection(&origin, &direction, nullptr, nullptr, QZ_COLLISIONGROUP_ALL), e);
    WyVector from(-5, 0, 0), to(5, 0, 0);
    EXPECT_EQ(cm->ObstacleBetween(from, to, 0.5f, 0.5f), 1);
}

// A player shows each page on an engine started and ended again in the same
// process: the obstacle attribute's settings must read as on the first start,
// and nothing of the obstacles the previous end deleted may remain.
TEST(CollisionManagerRestart, EngineStartedAgainReadsSettingsAndKeepsNoOldObstacle) {
    // The engine lives inside the loop body, so it is ended at the close of the first pass and
    // started again for the second. The checks for empty state come before anything is placed,
    // where leftovers of the first pass would show.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        colltest::Engine engine;
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
        QzCollisionManager* cm = QzGetCollisionManager();
        EXPECT_EQ(cm->GetObstacleSets().Count(), 0);
        EXPECT_EQ(cm->GetMovingRecordCount(), 0);
        EXPECT_EQ(cm->GetConvexModelCount(), 0);
        EXPECT_EQ(cm->GetOctreeSize(nullptr, nullptr), 0);
        Qz3dEntity* a = Place(engine.Level(), "a", BoxMeshObject("a", {-1, -1, -1}, {1, 1, 1}), 0, 0, 0);
        Qz3dEntity* b = Place(engine.Level(), "b", BoxMeshObject("b", {-1, -1, -1}, {1, 1, 1}), 5, 0, 0);
        // Only the attribute is set here, so faces with hierarchy must come from the default
        // string, on the second start as on the first.
        QzObjectAttributes::SetAttribute(a, cm->GetMovingAttributeType());
        int precision = 0, hierarchy = 0;
        ASSERT_EQ(cm->ReadObstacleSettings(a, &precision, &hierarchy), 1);
        EXPECT_EQ(precision, QZ_GEOMETRIC_FACES);
        EXPECT_EQ(hierarchy, 1);
        cm->AddObstacle(b, 0, QZ_GEOMETRIC_OPTIMIZED, 1);
        ASSERT_EQ(cm->ReadObstacleSettings(b, &precision, &hierarchy), 1);
        EXPECT_EQ(precision, QZ_GEOMETRIC_OPTIMIZED);
        EXPECT_EQ(hierarchy, 1);
        cm->PostProcess();
        EXPECT_EQ(cm->GetObstacleSets().Count(), 2);
        EXPECT_EQ(cm->GetMovingRecordCount(), 1);
        EXPECT_EQ(cm->GetConvexModelCount(), 2);
        // Both passes place the same two cubes, so the result has to be the same number each time.
        // Obstacles left over from the first engine could change it on the second.
        EXPECT_EQ(cm->CreateOctree(4, 0.5f), 24);
    }
}

}  // namespace
