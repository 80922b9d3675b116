// The stack of a walk of a moveable hierarchy: the moveables still to visit,
// held apart from the call stack so that a hierarchy of any depth is walked
// in the same frame. Stacks are kept per thread once a walk ends, so a walk
// allocates nothing once warm; a walk started inside another (a box made
// while a scene is classified) takes a stack of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "objects/WyMoveable.h"

namespace wy3d {

class HierarchyWalk {
public:
    HierarchyWalk() {
        std::vector<std::vector<WyMoveable*>>& kept = Kept();
        if (kept.empty()) return;
        pending_.swap(kept.back());
        kept.pop_back();
    }
    ~HierarchyWalk() {
        pending_.clear();
        try {
            Kept().push_back(std::move(pending_));
        } catch (const std::bad_alloc&) {
            // Not kept: the next walk grows a stack of its own.
        }
    }
    HierarchyWalk(const HierarchyWalk&) = delete;
    HierarchyWalk& operator=(const HierarchyWalk&) = delete;

    bool Empty() const { return pending_.empty(); }
    std::size_t Size() const { return pending_.size(); }
    void Push(WyMoveable* m) { pending_.push_back(m); }
    WyMoveable* Pop() {
        WyMoveable* m = pending_.back();
        pending_.pop_back();
        return m;
    }
    // The living children of `m`, to come off in their list's order.
    void PushChildren(WyMoveable* m) {
        if (m->children.IsEmpty()) return;
        const std::size_t first = pending_.size();
        m->children.ForEach(
            +[](WyObject* c, void* context) {
                static_cast<std::vector<WyMoveable*>*>(context)->push_back(static_cast<WyMoveable*>(c));
            },
            &pending_);
        std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
    }

private:
    static std::vector<std::vector<WyMoveable*>>& Kept() {
        static thread_local std::vector<std::vector<WyMoveable*>> kept;
        return kept;
    }
    std::vector<WyMoveable*> pending_;
};

// Visits every living moveable below `top`, each before its children and a
// child's whole hierarchy before the next child's: `child` for the children
// of `top`, `below` for those further down.
template <class Child, class Below>
void ForEachBelow(WyMoveable* top, Child child, Below below) {
    if (top->children.IsEmpty()) return;
    HierarchyWalk children;
    HierarchyWalk further;
    children.PushChildren(top);
    while (!children.Empty()) {
        WyMoveable* c = children.Pop();
        child(c);
        further.PushChildren(c);
        while (!further.Empty()) {
            WyMoveable* m = further.Pop();
            below(m);
            further.PushChildren(m);
        }
    }
}

}  // namespace wy3d
