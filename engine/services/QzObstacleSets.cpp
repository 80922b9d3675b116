// Sweep and prune over obstacle intervals.
#include <algorithm>

#include "Qz2/QzCollisionObstacles.h"

namespace {
// Set while a sweep along one axis stands between an interval's minimum and maximum endpoints.
constexpr int kOpen = 0x1;
// One mark bit per axis. Each axis has its own interval object for an obstacle, so a full match is
// spread over three separate flags fields.
constexpr int kMarks[3] = {0x2, 0x4, 0x8};

// Run in list order from cleared flags, this leaves open exactly those intervals whose minimum has
// been passed and whose maximum has not.
void Pass(ObstacleEndpoint* e) {
    if (e->isMaximum)
        e->interval->flags &= ~kOpen;
    else
        e->interval->flags |= kOpen;
}
}  // namespace

ObstacleSets::ObstacleSets() {
    for (int a = 0; a < 3; ++a) {
        endpoints_[a].reserve(2 * 64);
        intervals_[a].reserve(64);
    }
}

ObstacleSets::~ObstacleSets() { Clear(); }

// Trackers go first because they point at endpoints owned by the lists, which are deleted here
// along with the intervals.
void ObstacleSets::Clear() {
    trackers_.clear();
    trackers_.shrink_to_fit();
    trackerCapacity_ = 8;
    for (int a = 0; a < 3; ++a) {
        for (ObstacleEndpoint* e : endpoints_[a]) delete e;
        for (ObstacleInterval* i : intervals_[a]) delete i;
        endpoints_[a].clear();
        intervals_[a].clear();
    }
    count_ = 0;
    capacity_ = 64;
}

// Pushes one interval per axis at the same index, and IndexOf, RefreshAll, Candidates and
// MarkedOnAllAxes depend on that shared index. Endpoints land at the end of their lists whatever
// their value, so Sort has to run before the next query. Duplicate ids are not checked for.
void ObstacleSets::Add(QZ_ID obstacle, const WyBbox& box, bool moving) {
    // Only the recorded figure doubles, for example from 64 to 128 on the 65th obstacle; the
    // vectors grow by themselves.
    if (count_ == capacity_) capacity_ *= 2;
    auto tracker = moving ? std::make_unique<MovingObstacleTracker>() : nullptr;
    for (int a = 0; a < 3; ++a) {
        auto* interval = new ObstacleInterval{obstacle, box.Min[a], box.Max[a], 0};
        intervals_[a].push_back(interval);
        auto* lo = new ObstacleEndpoint{interval, 0};
        auto* hi = new ObstacleEndpoint{interval, 1};
        // The minimum goes in before the maximum, and since Sort keeps equal values in order, a
        // zero-length interval still opens before it closes.
        endpoints_[a].push_back(lo);
        endpoints_[a].push_back(hi);
        if (tracker) {
            tracker->ends[a] = lo;
            tracker->ends[3 + a] = hi;
        }
    }
    ++count_;
    if (tracker) {
        if (static_cast<int>(trackers_.size()) == trackerCapacity_) trackerCapacity_ *= 2;
        trackers_.push_back(std::move(tracker));
    }
}

void ObstacleSets::AddFixed(QZ_ID obstacle, const WyBbox& box) { Add(obstacle, box, false); }
void ObstacleSets::AddMoving(QZ_ID obstacle, const WyBbox& box) { Add(obstacle, box, true); }

// Linear search on the first axis; the result is valid on all three because their interval lists
// run in parallel. With a duplicated id the first entry wins.
int ObstacleSets::IndexOf(QZ_ID obstacle) const {
    for (int i = 0; i < static_cast<int>(intervals_[0].size()); ++i)
        if (intervals_[0][i]->obstacle == obstacle) return i;
    return -1;
}

void ObstacleSets::Remove(QZ_ID obstacle) {
    // Only an obstacle present on every axis is taken out, so that a second
    // removal leaves the structure and its count as they are.
    int at[3];
    for (int a = 0; a < 3; ++a) {
        auto it = std::find_if(intervals_[a].begin(), intervals_[a].end(),
                               [obstacle](const ObstacleInterval* i) { return i->obstacle == obstacle; });
        if (it == intervals_[a].end()) return;
        at[a] = static_cast<int>(it - intervals_[a].begin());
    }
    for (int a = 0; a < 3; ++a) {
        ObstacleInterval* interval = intervals_[a][at[a]];
        auto& list = endpoints_[a];
        // Both endpoints are dropped before their interval is deleted. Erasing keeps the remaining
        // order, so a sorted list needs no new sort.
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->interval == interval) {
                delete *it;
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        intervals_[a].erase(intervals_[a].begin() + at[a]);
        delete interval;
    }
    --count_;
}

// The tracker is erased before Remove deletes the endpoints it points to. An obstacle without a
// tracker is left in place, so fixed ones have to go through Remove.
void ObstacleSets::RemoveMoving(QZ_ID obstacle) {
    auto it = std::find_if(trackers_.begin(), trackers_.end(),
                           [obstacle](const auto& t) { return t->Obstacle() == obstacle; });
    if (it == trackers_.end()) return;
    trackers_.erase(it);
    Remove(obstacle);
}

// Rewrites the bounds in place and keeps the old ones where the source gives no box. The endpoint
// lists are not reordered, so Sort must follow before a query.
void ObstacleSets::RefreshAll(ObstacleBoxSource& source) {
    for (int i = 0; i < static_cast<int>(intervals_[0].size()); ++i) {
        WyBbox box;
        if (!source.GetObstacleBox(intervals_[0][i]->obstacle, box)) continue;
        for (int a = 0; a < 3; ++a) {
            intervals_[a][i]->minimum = box.Min[a];
            intervals_[a][i]->maximum = box.Max[a];
        }
    }
}

// Does the same for moving obstacles only, reaching their intervals through the tracker instead of
// by index. It does not sort either.
void ObstacleSets::Track(ObstacleBoxSource& source) {
    for (auto& t : trackers_) {
        WyBbox box;
        if (!source.GetObstacleBox(t->Obstacle(), box)) continue;
        for (int a = 0; a < 3; ++a) {
            t->ends[a]->interval->minimum = box.Min[a];
            t->ends[a]->interval->maximum = box.Max[a];
        }
    }
}

// Widens each tracked interval to cover both its old bounds and the new box: [0, 2] with a box of
// [3, 5] becomes [0, 5]. Repeated calls can only grow it; Track sets it back to the plain box.
// Unlike Track, this sorts at the end.
void ObstacleSets::Sweep(ObstacleBoxSource& source) {
    for (auto& t : trackers_) {
        WyBbox box;
        if (!source.GetObstacleBox(t->Obstacle(), box)) continue;
        for (int a = 0; a < 3; ++a) {
            ObstacleInterval* i = t->ends[a]->interval;
            const float lo = std::min({i->minimum, i->maximum, box.Min[a], box.Max[a]});
            const float hi = std::max({i->minimum, i->maximum, box.Min[a], box.Max[a]});
            i->minimum = lo;
            i->maximum = hi;
        }
    }
    Sort();
}

void ObstacleSets::Sort() {
    // Between frames the values move little: a bubble sort with early exit
    // restores the order in a few passes and keeps equal values in order.
    for (auto& list : endpoints_) {
        const int n = static_cast<int>(list.size());
        // Each pass runs from the back, so pass i settles the i-th smallest value. With 1, 4, 2, 3
        // the first pass gives 1, 2, 4, 3, the second 1, 2, 3, 4, and the third swaps nothing and
        // stops. A small value can cross the whole list in one pass, while a large one moves back
        // one place per pass.
        for (int i = 1; i < n; ++i) {
            bool swapped = false;
            for (int j = n - 1; j >= i; --j) {
                if (list[j]->Value() < list[j - 1]->Value()) {
                    std::swap(list[j], list[j - 1]);
                    swapped = true;
                }
            }
            if (!swapped) break;
        }
    }
}

void ObstacleSets::ResetFlags() {
    for (auto& list : intervals_)
        for (ObstacleInterval* i : list) i->flags = 0;
}

// Joins the three per-axis marks by index and returns ids in the order the obstacles were added.
// It clears the flags, so the marks can be read only once.
std::vector<QZ_ID> ObstacleSets::MarkedOnAllAxes() {
    std::vector<QZ_ID> out;
    for (int i = 0; i < static_cast<int>(intervals_[0].size()); ++i) {
        if ((intervals_[0][i]->flags & kMarks[0]) && (intervals_[1][i]->flags & kMarks[1]) &&
            (intervals_[2][i]->flags & kMarks[2]))
            out.push_back(intervals_[0][i]->obstacle);
    }
    ResetFlags();
    return out;
}

// Finds obstacles whose intervals overlap the given one on all axes. For an own interval of [2,
// 5], [1, 3] is marked because it is open at 2, [4, 6] because it starts before 5, and [5.5, 7] is
// never reached. The obstacle's own endpoints are not given to Pass and its own minimum is not
// marked, so it does not report itself.
std::vector<QZ_ID> ObstacleSets::Candidates(QZ_ID obstacle) {
    const int index = IndexOf(obstacle);
    if (index < 0) return {};
    ResetFlags();
    for (int a = 0; a < 3; ++a) {
        const ObstacleInterval* own = intervals_[a][index];
        bool passedMin = false;
        for (ObstacleEndpoint* e : endpoints_[a]) {
            if (passedMin && !e->isMaximum) e->interval->flags |= kMarks[a];
            if (e->interval == own && !e->isMaximum) {
                // Intervals already open here began earlier and have not ended. One that ends
                // exactly at this value counts only if its maximum comes later in the list.
                for (ObstacleInterval* i : intervals_[a])
                    if (i->flags & kOpen) i->flags |= kMarks[a];
                passedMin = true;
            } else if (e->interval == own) {
                break;
            } else {
                Pass(e);
            }
        }
    }
    return MarkedOnAllAxes();
}

// Three stretches of each sorted list are read: up to the box minimum, inside the box, and beyond
// it. An interval ending exactly at the box minimum is already closed and is left out, while one
// starting exactly at the box maximum is included.
std::vector<QZ_ID> ObstacleSets::InBox(const WyBbox& box) {
    ResetFlags();
    for (int a = 0; a < 3; ++a) {
        const auto& list = endpoints_[a];
        std::size_t i = 0;
        while (i < list.size() && list[i]->Value() <= box.Min[a]) Pass(list[i++]);
        while (i < list.size() && list[i]->Value() <= box.Max[a]) {
            ObstacleEndpoint* e = list[i++];
            e->interval->flags |= kMarks[a];
            if (e->isMaximum) e->interval->flags &= ~kOpen;
        }
        // Catches intervals that span the whole box with no endpoint inside it: for a box of [2,
        // 5], [1, 9] opens in the first loop and is marked here at 9.
        for (; i < list.size(); ++i) {
            ObstacleEndpoint* e = list[i];
            if (e->isMaximum && (e->interval->flags & kOpen)) {
                e->interval->flags |= kMarks[a];
                e->interval->flags &= ~kOpen;
            }
        }
    }
    return MarkedOnAllAxes();
}

// Takes the box around both inputs and narrows the result axis by axis by id, instead of marking
// flags. The order of the result follows the last axis.
std::vector<QZ_ID> ObstacleSets::InUnionBox(const WyBbox& a, const WyBbox& b) {
    WyBbox u = a;
    u.Merge(b);
    ResetFlags();
    std::vector<QZ_ID> kept;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<QZ_ID> found;
        // From the second axis on, an id must have survived the previous axis; the second search
        // keeps ids unique.
        auto collect = [&](QZ_ID id) {
            if (axis > 0 && std::find(kept.begin(), kept.end(), id) == kept.end()) return;
            if (std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
        };
        const auto& list = endpoints_[axis];
        std::size_t i = 0;
        while (i < list.size() && list[i]->Value() <= u.Min[axis]) Pass(list[i++]);
        if (i < list.size()) {
            for (ObstacleInterval* iv : intervals_[axis])
                if (iv->flags & kOpen) collect(iv->obstacle);
        }
        // Only minimum endpoints matter here, since an interval whose maximum lies in this range
        // was either open before it or starts within it.
        for (; i < list.size() && list[i]->Value() <= u.Max[axis]; ++i)
            if (!list[i]->isMaximum) collect(list[i]->interval->obstacle);
        kept = std::move(found);
    }
    ResetFlags();
    return kept;
}
