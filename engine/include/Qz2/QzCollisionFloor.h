// Geometry of the floor queries: which face of a floor lies under or over a
// position, by the floor's faces, its box or its kit model, the cache of
// recent answers, and the choice between the floors found.
//
// A floor is given as plain geometry (mesh view, world and inverse world
// matrices, boxes); the floor manager gathers it from the floor entities.
// Floors are never written: faces of floors that do not move are tested in
// world space through the world matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"

struct QzFloorPoint {
    QZ_ID floorAbove = 0;
    std::int32_t faceAbove = -1;
    WyVector normalAbove;
    float distanceAbove = 100000000.0f;
    QZ_ID floorBelow = 0;
    std::int32_t faceBelow = -1;
    WyVector normalBelow;
    float distanceBelow = -100000000.0f;  // distances below are <= 0
};

enum QZ_FLOORNEAREST : std::int32_t {
    QZ_FLOORNEAREST_NONE = 0,
    QZ_FLOORNEAREST_BELOW = 1,
    QZ_FLOORNEAREST_ABOVE = 2,
};

// Values of the "Floor Geometry" member.
enum QZ_FLOORGEOMETRY : std::int32_t {
    QZ_FLOORGEOMETRY_FACES = 0,
    QZ_FLOORGEOMETRY_BOUNDINGBOX = 1,
    QZ_FLOORGEOMETRY_OPTIMIZED = 2,
};

struct FloorCacheEntry {
    QZ_ID floorBelow = 0;
    std::int32_t faceBelow = 0;
    QZ_ID floorAbove = 0;
    std::int32_t faceAbove = 0;
    WyVector position;
    bool IsFree() const { return floorBelow == 0 && floorAbove == 0; }
};

// Remembered answers, overwritten as a ring.
class FloorCache {
public:
    FloorCache() { Reset(); }
    // 8 zeroed entries, position 0, threshold 0.1.
    void Reset();
    // A different size frees the entries and allocates the new number
    // zeroed (none for 0), position 0.
    void SetSize(int size);
    int Size() const { return static_cast<int>(entries_.size()); }
    void SetThreshold(float t) { threshold_ = t; }
    float Threshold() const { return threshold_; }
    int Position() const { return position_; }
    const FloorCacheEntry& Entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    // The first used entry whose x and z are both strictly within the
    // threshold of the position; the scan stops at the first free entry. -1: none.
    int Lookup(const WyVector& position) const;
    // Rewrites the hit entry, or writes a new one at the ring position.
    void Store(int hitEntry, const QzFloorPoint& point, const WyVector& position);

private:
    std::vector<FloorCacheEntry> entries_;
    int position_ = 0;
    float threshold_ = 0.1f;
};

// What a floor method found: the world hit point, the normal, the face.
struct FloorHit {
    WyVector point;
    WyVector normal;
    int face = 0;
};

// One floor as the methods see it.
struct FloorGeometry {
    QzCollisionMesh mesh;
    WyMatrix world;
    WyMatrix inverseWorld;
    WyBbox localBox;  // the mesh's own box
    WyBbox worldBox;  // the floor's world bounding box
};

// One floor of the current level with its "Floor" settings.
struct FloorEntry {
    QZ_ID id = 0;
    FloorGeometry geometry;
    int floorGeometry = QZ_FLOORGEOMETRY_FACES;
    bool moving = true;
    bool firstContact = true;
    const zcoll::Model* model = nullptr;  // for the optimized geometry
};

struct QzFloorGeometry {
    static constexpr float kDefaultLimitAngle = 1.3962634801864624f;
    static constexpr float kMaxLimitAngle = 1.5707963705062866f;
    // The angle kept within 0 .. pi/2.
    static float ClampLimitAngle(float angle);

    // The box rejection of a floor against the best distances so far.
    static bool BoxAccepts(const WyBbox& worldBox, const WyVector& position, const QzFloorPoint& point);
    // Faces visited from the start face to the last, then from the one
    // before the start down to 0. A start face not below the face count
    // starts from 0.
    static std::vector<int> FaceOrder(int faceCount, int startFace);

    static bool StaticFaces(const FloorGeometry& floor, const WyVector& position, int startFace, bool firstContact,
                            float limitCosine, FloorHit& hit);
    static bool MovingFaces(const FloorGeometry& floor, const WyVector& position, int startFace, bool firstContact,
                            float limitCosine, FloorHit& hit);
    // A position inside the box is a hit at the position itself with a zero normal.
    static bool BoxMethod(const FloorGeometry& floor, const WyVector& position, FloorHit& hit);
    static bool ModelMethod(const FloorGeometry& floor, const zcoll::Model& floorModel, const zcoll::Model& probe,
                            const WyVector& position, int startFace, bool firstContact, float limitCosine,
                            FloorHit& hit);
    // The thin vertical needle the model method collides with.
    static int BuildProbe(zcoll::Model& probe);

    // Records a hit of floor as the floor above (d > 0) or below (d <= 0)
    // when nearer than the best so far; answers which side it improved (0: none).
    static int Consider(QZ_ID floor, const FloorHit& hit, const WyVector& position, QzFloorPoint& point);
    static QZ_FLOORNEAREST Nearest(const QzFloorPoint& point);

    // Runs one floor's method from a start face and records a hit in point.
    static bool TestFloor(const FloorEntry& floor, const WyVector& position, int startFace, float limitCosine,
                          const zcoll::Model* probe, QzFloorPoint& point);
    // The nearest floors below and above the position among the floors
    // given (the current level's floors): remembered floors first, from
    // their remembered faces, then the others from face 0; the cache then
    // holds the answer. point holds the initial values or earlier bounds.
    static QZ_FLOORNEAREST GetNearestFloors(const std::vector<FloorEntry>& floors, const WyVector& position,
                                            QzFloorPoint& point, FloorCache& cache, float limitCosine,
                                            const zcoll::Model* probe);

    // The floor segment query over the floors: on each, the face the line
    // through p2 towards p1 meets first; the floor whose hit lies lowest
    // relative to p1 answers. normal: the world image of the face normal,
    // not normalised. 0: none.
    static QZ_ID SegmentFloors(const std::vector<FloorEntry>& floors, const WyVector& p1, const WyVector& p2,
                               WyVector* hit, WyVector* normal);

    // The floor segment query on one floor, in its frame: the line through
    // l2 towards l1, faces facing it only, the smallest parameter. -1: none.
    static int SegmentFace(const QzCollisionMesh& mesh, const WyVector& l1, const WyVector& l2, WyVector& point,
                           float& t);
};
