// The CollisionManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostProcess, PreClearAll, PostClearAll,
// OnQzInit, PostLaunchScene, OnQzReset.
//
// Entities become obstacles by carrying "Fixed Obstacle" or "Moving
// Obstacle". The manager keeps the obstacles' axis intervals (broad phase),
// where each moving obstacle stood at the end of the previous frame, and one
// convex model per obstacle mesh; it answers swept collision queries, ray
// queries and between-queries, and builds a face octree on request.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>
#include <memory>

#include "Qz2/QzCollisionGeometry.h"
#include "Qz2/QzCollisionImpact.h"
#include "Qz2/QzManager.h"

class Qz3dEntity;
class QzLevel;
class QzObjectArray;
class ObstacleSets;
class CollisionOctree;
struct ConvexMeshModel;
struct WyIntersectionDesc;
struct WyDevice;
struct WyScene;

// Where a moving obstacle stood at the end of the previous frame.
struct MovingObstacleRecord {
    QZ_ID obstacle = 0;
    WyMatrix matrix;
    WyBbox box;  // empty: maximum -1000000, minimum +1000000
};

class QzCollisionManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x38244712, 0};
    static constexpr std::uint32_t kCallbackMask = 0x6078;
    static constexpr QzGUID kPrecisionGuid{0x5F1B2B3C, 0x32AE26B6};
    static constexpr QzGUID kBehavioralPrecisionGuid{0x5F3B233C, 0x33AE36B6};
    static constexpr QzGUID kObstacleGuid{0x01238843, 0xFF881C6E};
    static constexpr QzGUID kBooleanGuid{0x1AD52A8E, 0x5E741920};

    QzCollisionManager();
    ~QzCollisionManager() override;
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    QZERROR PostProcess() override;
    QZERROR PreClearAll() override;
    QZERROR PostClearAll() override;
    QZERROR OnQzInit() override;
    QZERROR PostLaunchScene() override;
    QZERROR OnQzReset() override;

    // Obstacles. `global` chooses every object carrying the attribute over
    // those of the current scene.
    void AddObstacle(Qz3dEntity* entity, int moving, QZ_GEOMETRICPRECISION precision, int useHierarchy);
    void AddObstacles(QzObjectArray* objects, int moving, QZ_GEOMETRICPRECISION precision, int useHierarchy);
    int AddObstaclesByName(QzLevel* level, const char* substring, int moving, QZ_GEOMETRICPRECISION precision,
                           int useHierarchy);
    void RemoveObstacle(Qz3dEntity* entity);
    void RemoveObstacles(QzObjectArray* objects);
    void RemoveAllObstacles(int global);
    int IsObstacle(Qz3dEntity* entity, int moving);
    int GetObstacleCount(int global);
    int GetFixedObstacleCount(int global);
    int GetMovingObstacleCount(int global);
    // Fixed obstacles first, then the moving ones.
    Qz3dEntity* GetObstacle(int index, int global);
    Qz3dEntity* GetFixedObstacle(int index, int global);
    Qz3dEntity* GetMovingObstacle(int index, int global);
    // Empties the broad phase, the moving records and the convex models
    // (the octree stays).
    void Clear();
    // An obstacle's "Obstacle Type" and "Use Hierarchy?"; 0 for an entity
    // that is no obstacle.
    int ReadObstacleSettings(Qz3dEntity* entity, int* precision, int* useHierarchy);

    // Queries.
    int DetectCollision(Qz3dEntity* entity, QZ_GEOMETRICPRECISION precision, int refinements, int extraSteps,
                        std::uint32_t impactFlags, ImpactDesc* impact);
    Qz3dEntity* RayIntersection(WyVector* origin, WyVector* direction, WyVector* hitPoint, WyVector* hitNormal,
                                QZ_COLLISIONGROUP group);
    // The octree query; null without an octree or a hit.
    Qz3dEntity* RayIntersection(WyVector& start, WyVector& end, WyIntersectionDesc* desc);
    int ObstacleBetween(WyVector& from, WyVector& to, float width, float height);
    // Gathers the obstacles near both entities and answers null: what it
    // should choose among them is not decided.
    Qz3dEntity* ObstacleBetween(Qz3dEntity* a, Qz3dEntity* b, unsigned long unused);
    int CreateOctree(int maxFacesPerCell, float minCellSize);
    int GetOctreeSize(int* cellCount, int* faceReferenceCount);
    // The octree's debug drawing, added after the rendering of every render
    // context with the octree as argument: the root, and the cells the last
    // query walked or descended through.
    static void DrawOctree(WyDevice* device, WyScene* scene, void* octree);

    // Entity tests: characters are tested through their root body part.
    static int IsInCollision(Qz3dEntity* a, QZ_GEOMETRICPRECISION pa, Qz3dEntity* b, QZ_GEOMETRICPRECISION pb);
    static Qz3dEntity* IsInCollisionWithHierarchy(Qz3dEntity* a, QZ_GEOMETRICPRECISION pa, Qz3dEntity* b,
                                                  QZ_GEOMETRICPRECISION pb);
    static int IsHierarchyInCollisionWithHierarchy(Qz3dEntity* a, QZ_GEOMETRICPRECISION pa, Qz3dEntity* b,
                                                   QZ_GEOMETRICPRECISION pb, Qz3dEntity** partA, Qz3dEntity** partB);
    static int BoxBoxIntersection(Qz3dEntity* a, int hierarchicalA, int localA, Qz3dEntity* b, int hierarchicalB,
                                  int localB);
    static int BoxFaceIntersection(Qz3dEntity* boxEntity, int hierarchical, int local, Qz3dEntity* meshEntity);
    static int FaceFaceIntersection(Qz3dEntity* a, Qz3dEntity* b);
    static int OptimizedOptimizedIntersection(Qz3dEntity* a, Qz3dEntity* b);
    static void SetRayType(QZ_RAYTYPE type) { QzCollisionGeometry::SetRayType(type); }
    static float PointLineSquareDistance(const WyVector& p, const WyVector& a, const WyVector& direction) {
        return QzCollisionGeometry::PointLineSquareDistance(p, a, direction);
    }
    static float LineLineSquareDistance(const WyVector& a, const WyVector& b, const WyVector& c, const WyVector& d) {
        return QzCollisionGeometry::LineLineSquareDistance(a, b, c, d);
    }

    // State, for the callers that inspect it.
    int GetFixedAttributeType() const { return fixedAttribute_; }
    int GetMovingAttributeType() const { return movingAttribute_; }
    int GetMovingRecordCount() const { return recordCount_; }
    int GetMovingRecordCapacity() const { return recordCapacity_; }
    const MovingObstacleRecord* GetMovingRecord(int index) const;
    int GetConvexModelCount() const;
    const ConvexMeshModel* GetConvexModel(QZ_ID mesh) const;
    ObstacleSets& GetObstacleSets() { return *sets_; }
    CollisionOctree& GetOctree() { return *octree_; }

    // The attribute callbacks.
    void OnFixedAttribute(int set, QzBeObject* object);
    void OnMovingAttribute(int set, QzBeObject* object);

private:
    struct Models;
    void EnsureConvexModel(Qz3dEntity* entity);
    void GrowRecords(int count);
    int FindRecord(QZ_ID id) const;
    void PreviousMatrix(Qz3dEntity* entity, WyMatrix& m);
    QzObjectArray* List(int type, int global);

    int fixedAttribute_ = -1;
    int movingAttribute_ = -1;
    std::unique_ptr<ObstacleSets> sets_;
    std::unique_ptr<MovingObstacleRecord[]> records_;
    int recordCount_ = 0;
    int recordCapacity_ = 0;
    std::unique_ptr<Models> models_;
    std::unique_ptr<CollisionOctree> octree_;
};
