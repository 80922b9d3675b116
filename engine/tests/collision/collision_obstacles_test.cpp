/*
 * Tests a broad phase that keeps obstacles as intervals with sorted endpoints on three axes and
 * reports which boxes overlap. The fixture holds the sets and a map of current boxes, and its add
 * helpers write to both. Tests then change or clear the map, let the sets read it through Track,
 * Sweep or RefreshAll, and query by obstacle id or by box. For movers, Track marks where the
 * frame's path begins, so it has to come before the box changes.
 */
#include <gtest/gtest.h>

#include <map>

#include "Qz2/QzCollisionObstacles.h"

namespace {

WyBbox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    // WyBbox takes the maximum corner first, so the two corners swap places here.
    return WyBbox(WyVector(x1, y1, z1), WyVector(x0, y0, z0));
}
WyBbox Cube(float x, float y, float z, float half = 0.5f) {
    return Box(x - half, y - half, z - half, x + half, y + half, z + half);
}

struct Boxes : ObstacleBoxSource {
    std::map<QZ_ID, WyBbox> boxes;
    bool GetObstacleBox(QZ_ID id, WyBbox& box) override {
        auto it = boxes.find(id);
        // An unknown id returns false and leaves the caller's box as it was.
        if (it == boxes.end()) return false;
        box = it->second;
        return true;
    }
};

class SetsTest : public ::testing::Test {
protected:
    void AddFixed(QZ_ID id, const WyBbox& b) {
        // The map must hold the same box as the sets, or a later update would read a different one
        // or none.
        src.boxes[id] = b;
        sets.AddFixed(id, b);
    }
    void AddMoving(QZ_ID id, const WyBbox& b) {
        src.boxes[id] = b;
        sets.AddMoving(id, b);
    }
    ObstacleSets sets;
    Boxes src;
};

TEST_F(SetsTest, QueryRightAfterAnAddSeesTheObstacle) {
    AddFixed(1, Cube(0, 0, 0));
    AddFixed(2, Cube(10, 0, 0));
    sets.Sweep(src);
    EXPECT_TRUE(sets.Candidates(1).empty());
    // Appended unsorted; the next query's sweep sorts it in.
    AddFixed(3, Cube(0.6f, 0.3f, -0.2f));
    sets.Sweep(src);
    EXPECT_EQ(sets.Candidates(1), std::vector<QZ_ID>{3});
    EXPECT_EQ(sets.Candidates(3), std::vector<QZ_ID>{1});
    // Not an obstacle: no candidates.
    EXPECT_TRUE(sets.Candidates(77).empty());
}

TEST_F(SetsTest, OverlapMustHoldOnAllThreeAxes) {
    AddFixed(1, Cube(0, 0, 0));
    AddFixed(2, Cube(0.5f, 0.5f, 3));  // apart on z
    AddFixed(3, Cube(0.5f, -0.5f, 0.5f));
    AddFixed(4, Box(-5, -5, -5, 5, 5, 5));  // encloses 1
    sets.Sweep(src);
    EXPECT_EQ(sets.Candidates(1), (std::vector<QZ_ID>{3, 4}));
    // A query has to leave the flags at 0 on every axis, so that nothing carries over into the
    // next one.
    for (int a = 0; a < 3; ++a)
        for (const ObstacleInterval* i : sets.Intervals(a)) EXPECT_EQ(i->flags, 0);
}

TEST_F(SetsTest, TouchingCountsOnlyForAnObstacleListedEarlier) {
    // E spans x 0..1; both others start at x = 1.
    AddFixed(10, Box(1, 0, 0, 2, 1, 1));
    AddFixed(20, Box(0, 0, 0, 1, 1, 1));  // E
    AddFixed(30, Box(1, 0, 0, 2, 1, 1));
    sets.Sweep(src);
    EXPECT_EQ(sets.Candidates(20), std::vector<QZ_ID>{10});
}

TEST_F(SetsTest, FastMoverIsFoundAlongItsWholePath) {
    AddFixed(1, Cube(5, 0, 0));
    AddMoving(2, Cube(0, 0, 0));
    sets.Track(src);
    sets.Sweep(src);
    EXPECT_TRUE(sets.Candidates(2).empty());
    // Within the frame the mover jumps past the obstacle.
    src.boxes[2] = Cube(10, 0, 0);
    sets.Sweep(src);
    EXPECT_EQ(sets.Candidates(2), std::vector<QZ_ID>{1});
    EXPECT_EQ(sets.Candidates(1), std::vector<QZ_ID>{2});
    EXPECT_EQ(sets.InBox(Cube(3, 0, 0, 0.1f)), std::vector<QZ_ID>{2});
    // The next frame starts from where it stands.
    sets.Track(src);
    sets.Sweep(src);
    EXPECT_TRUE(sets.Candidates(2).empty());
    // Index 1 is the mover, added second. Its minimum is 10 - 0.5 = 9.5; a path still starting at
    // x = 0 would give -0.5.
    EXPECT_FLOAT_EQ(sets.Intervals(0)[1]->minimum, 9.5f);
    // Moved back within the next frame: its path spans from where the frame
    // began to where it is.
    sets.Track(src);
    src.boxes[2] = Cube(5, 0, 0);
    sets.Sweep(src);
    // The path covers x 4.5 to 10.5. This probe sits at its start; the next, at 6.9 to 7.1, lies
    // between the two places and clear of obstacle 1, which ends at 5.5.
    EXPECT_EQ(sets.InBox(Cube(10.2f, 0, 0, 0.1f)), std::vector<QZ_ID>{2});
    EXPECT_EQ(sets.InBox(Cube(7, 0, 0, 0.1f)), std::vector<QZ_ID>{2});
}

TEST_F(SetsTest, RemovalsKeepTheCountRight) {
    AddFixed(1, Cube(0, 0, 0));
    AddMoving(2, Cube(0, 0, 0));
    AddFixed(3, Cube(0.2f, 0, 0));
    ASSERT_EQ(sets.Count(), 3);
    sets.Remove(1);
    EXPECT_EQ(sets.Count(), 2);
    // Removing an id that is already gone must not lower the count again.
    sets.Remove(1);
    EXPECT_EQ(sets.Count(), 2);
    // Two obstacles remain, each with a minimum and a maximum per axis: 4 endpoints.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(sets.Endpoints(a).size(), 4u);
    // A fixed obstacle has no tracker: the moving removal leaves it.
    sets.RemoveMoving(3);
    EXPECT_EQ(sets.Count(), 2);
    sets.RemoveMoving(2);
    EXPECT_EQ(sets.Count(), 1);
    EXPECT_EQ(sets.TrackerCount(), 0);
    sets.Sweep(src);
    // Obstacle 3 overlapped both removed cubes, so a leftover interval would show up here.
    EXPECT_TRUE(sets.Candidates(3).empty());
}

TEST_F(SetsTest, BoxQueries) {
    AddFixed(1, Cube(0, 0, 0));
    AddFixed(2, Cube(3, 0, 0));
    AddFixed(3, Box(-10, -10, -10, 10, 10, 10));
    AddFixed(4, Cube(0, 4, 0));
    sets.Sweep(src);
    EXPECT_EQ(sets.InBox(Box(-0.2f, -0.2f, -0.2f, 3, 0.2f, 0.2f)), (std::vector<QZ_ID>{1, 2, 3}));
    EXPECT_EQ(sets.InBox(Box(20, 0, 0, 30, 1, 1)), std::vector<QZ_ID>{});
    EXPECT_EQ(sets.InBox(Cube(0, 2, 0, 0.1f)), std::vector<QZ_ID>{3});
    // The union spans y -0.1 to 4.1 and so reaches 4, but obstacle 2 only starts at x = 2.5.
    EXPECT_EQ(sets.InUnionBox(Cube(0, 0, 0, 0.1f), Cube(0, 4, 0, 0.1f)), (std::vector<QZ_ID>{1, 3, 4}));
    EXPECT_EQ(sets.InUnionBox(Cube(3, 0, 0, 0.1f), Cube(3.2f, 0, 0, 0.1f)), (std::vector<QZ_ID>{2, 3}));
}

TEST_F(SetsTest, CapacitiesDoubleAndClearStartsOver) {
    // The 65th obstacle exceeds the initial 64 places; below, the ninth mover does the same to the
    // 8 trackers.
    for (QZ_ID i = 1; i <= 65; ++i) AddFixed(i, Cube(static_cast<float>(i) * 2, 0, 0));
    EXPECT_EQ(sets.Capacity(), 128);
    for (QZ_ID i = 100; i < 109; ++i) AddMoving(i, Cube(0, static_cast<float>(i), 0));
    EXPECT_EQ(sets.TrackerCapacity(), 16);
    sets.Sweep(src);
    for (int a = 0; a < 3; ++a) {
        const auto& list = sets.Endpoints(a);
        // Neighbours may be equal: the fixed cubes share their ends on y and z.
        for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1]->Value(), list[i]->Value());
    }
    sets.Clear();
    EXPECT_EQ(sets.Count(), 0);
    EXPECT_EQ(sets.Capacity(), 64);
    EXPECT_EQ(sets.TrackerCount(), 0);
    EXPECT_EQ(sets.TrackerCapacity(), 8);
}

TEST_F(SetsTest, RefreshingTakesEveryObstaclesBoxAgain) {
    AddFixed(1, Cube(0, 0, 0));
    AddMoving(2, Cube(0, 0, 3));
    src.boxes[1] = Cube(20, 0, 0);
    src.boxes[2] = Cube(0, 0, 30);
    sets.RefreshAll(src);
    sets.Sweep(src);
    EXPECT_EQ(sets.InBox(Cube(20, 0, 0, 0.1f)), std::vector<QZ_ID>{1});
    EXPECT_EQ(sets.InBox(Cube(0, 0, 30, 0.1f)), std::vector<QZ_ID>{2});
    // The mover used to span z 2.5 to 3.5. Finding nothing there shows that a refresh leaves no
    // path from the old place to the new one.
    EXPECT_EQ(sets.InBox(Box(-1, -1, -1, 1, 1, 4)), std::vector<QZ_ID>{});
}

TEST_F(SetsTest, VanishedObstaclesKeepTheirIntervals) {
    AddFixed(1, Cube(0, 0, 0));
    AddMoving(2, Cube(0, 0, 0));
    // Every lookup now fails, so the overlap below can only come from the boxes given when adding.
    src.boxes.clear();
    sets.RefreshAll(src);
    sets.Track(src);
    sets.Sweep(src);
    EXPECT_EQ(sets.Candidates(1), std::vector<QZ_ID>{2});
}

}  // namespace
