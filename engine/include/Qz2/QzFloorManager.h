// The FloorManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreClearAll, PostClearAll, OnQzInit.
//
// Entities carrying the "Floor" attribute are floors. The manager finds the
// nearest floor below and above a position (faces tilted less than the limit
// angle from the vertical only), remembers recent answers in a small cache
// and answers segment queries against the floors' faces. Floors are only
// read: a floor that does not move is tested through its world matrix, its
// mesh (which other entities may share) is never rewritten.
#pragma once

#include <cstdint>
#include <memory>

#include "Qz2/QzCollisionFloor.h"
#include "Qz2/QzManager.h"

class Qz3dEntity;
class QzLevel;
class QzObjectArray;

class QzFloorManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x420936F9, 0};
    static constexpr std::uint32_t kCallbackMask = 0x70;
    static constexpr QzGUID kGeometryGuid{0x7C1930A1, 0x42361A45};
    static constexpr QzGUID kFloorGuid{0x7B447672, 0x5798572A};
    static constexpr QzGUID kBooleanGuid{0x1AD52A8E, 0x5E741920};
    static constexpr QzGUID kIntegerGuid{0x5A5716FD, 0x44E276D7};

    QzFloorManager();
    ~QzFloorManager() override;
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
    QZERROR PreClearAll() override;
    QZERROR PostClearAll() override;
    QZERROR OnQzInit() override;

    // Registers the types and the "Floor" attribute; the default limit angle.
    void Init();

    // Kept within 0 .. pi/2.
    void SetLimitAngle(float angle);
    float GetLimitAngle() const { return limitAngle_; }
    float GetLimitCosine() const { return limitCosine_; }
    void SetCacheSize(int size);
    int GetCacheSize() const { return cache_.Size(); }
    void SetCacheThreshold(float threshold) { cache_.SetThreshold(threshold); }
    float GetCacheThreshold() const { return cache_.Threshold(); }
    const FloorCache& GetCache() const { return cache_; }
    int GetFloorAttributeType() const { return floorAttribute_; }

    void AddFloorObject(Qz3dEntity* entity);
    void AddFloorObjects(QzObjectArray* objects);
    int AddFloorObjectsByName(QzLevel* level, const char* substring);
    void RemoveFloorObject(Qz3dEntity* entity);
    void RemoveFloorObjects(QzObjectArray* objects);
    // Empties the current level's list of floors; the objects keep the attribute.
    void RemoveAllObjects();
    int GetFloorObjectCount();
    Qz3dEntity* GetFloorObject(int index);
    int ReadAttributeValues(Qz3dEntity* entity, unsigned long* geometry, int* moving, int* floorType, int* useHierarchy,
                            int* firstContact);

    // point holds the initial values (or earlier bounds).
    QZ_FLOORNEAREST GetNearestFloors(WyVector& position, QzFloorPoint* point);
    int GetNearestFloors(WyVector* position, Qz3dEntity** floorBelow, float* distanceBelow, Qz3dEntity** floorAbove,
                         float* distanceAbove, WyVector* normalAbove, WyVector* normalBelow);
    Qz3dEntity* RayIntersection(WyVector* p1, WyVector* p2, WyVector* hit, WyVector* normal);
    Qz3dEntity* SegmentIntersection(WyVector* p1, WyVector* p2, WyVector* hit, WyVector* normal);

private:
    struct Floors;
    void GatherFloors(Floors& out, bool forNearest);

    float limitAngle_ = QzFloorGeometry::kDefaultLimitAngle;
    float limitCosine_ = 0.0f;
    int floorAttribute_ = -1;
    FloorCache cache_;
    std::unique_ptr<zcoll::Model> probe_;
};
