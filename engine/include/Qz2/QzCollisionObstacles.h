// The collision manager's broad phase: sweep and prune over the obstacles'
// world-axis intervals, with trackers that follow moving obstacles.
//
// Obstacles are named by id; their boxes come from an ObstacleBoxSource (the
// manager reads an entity's hierarchical or plain world box there).
#pragma once

#include <memory>
#include <vector>

#include "Qz2/QzTypes.h"
#include "WyBbox.h"

struct ObstacleInterval {
    QZ_ID obstacle = 0;
    float minimum = 0;
    float maximum = 0;
    // 0x1 open during a walk; 0x2, 0x4, 0x8 marks of a query on x, y, z.
    int flags = 0;
};

struct ObstacleEndpoint {
    ObstacleInterval* interval = nullptr;
    int isMaximum = 0;
    float Value() const { return isMaximum ? interval->maximum : interval->minimum; }
};

// The six endpoints of one moving obstacle: x, y, z minimum, then x, y, z
// maximum. The lists own the endpoints.
struct MovingObstacleTracker {
    ObstacleEndpoint* ends[6] = {};
    QZ_ID Obstacle() const { return ends[0] ? ends[0]->interval->obstacle : 0; }
};

class ObstacleBoxSource {
public:
    virtual ~ObstacleBoxSource() = default;
    // The obstacle's current world box; false when it no longer exists.
    virtual bool GetObstacleBox(QZ_ID obstacle, WyBbox& box) = 0;
};

class ObstacleSets {
public:
    ObstacleSets();
    ~ObstacleSets();
    ObstacleSets(const ObstacleSets&) = delete;
    ObstacleSets& operator=(const ObstacleSets&) = delete;

    void AddFixed(QZ_ID obstacle, const WyBbox& box);
    void AddMoving(QZ_ID obstacle, const WyBbox& box);
    // Takes the obstacle out of the lists; an absent one changes nothing.
    void Remove(QZ_ID obstacle);
    // Takes a moving obstacle out through its tracker; without one nothing
    // is removed.
    void RemoveMoving(QZ_ID obstacle);

    // Every interval from its obstacle's current box.
    void RefreshAll(ObstacleBoxSource& source);
    // Every tracker's intervals set to its obstacle's current box.
    void Track(ObstacleBoxSource& source);
    // Every tracker's intervals widened over its obstacle's current box,
    // then the lists sorted.
    void Sweep(ObstacleBoxSource& source);
    void Sort();

    // Obstacles whose intervals were open at the obstacle's minimum or begin
    // between its ends, on all three axes, in index order (itself excluded).
    std::vector<QZ_ID> Candidates(QZ_ID obstacle);
    std::vector<QZ_ID> InBox(const WyBbox& box);
    // Obstacles meeting the union of two boxes, axis by axis.
    std::vector<QZ_ID> InUnionBox(const WyBbox& a, const WyBbox& b);

    // Trackers freed, lists emptied with capacity 64.
    void Clear();

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int TrackerCount() const { return static_cast<int>(trackers_.size()); }
    int TrackerCapacity() const { return trackerCapacity_; }
    const std::vector<ObstacleEndpoint*>& Endpoints(int axis) const { return endpoints_[axis]; }
    const std::vector<ObstacleInterval*>& Intervals(int axis) const { return intervals_[axis]; }

private:
    void Add(QZ_ID obstacle, const WyBbox& box, bool moving);
    int IndexOf(QZ_ID obstacle) const;
    void ResetFlags();
    std::vector<QZ_ID> MarkedOnAllAxes();

    std::vector<ObstacleEndpoint*> endpoints_[3];
    std::vector<ObstacleInterval*> intervals_[3];
    int count_ = 0;
    int capacity_ = 64;
    std::vector<std::unique_ptr<MovingObstacleTracker>> trackers_;
    int trackerCapacity_ = 8;
};
