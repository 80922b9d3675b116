// The stack of a walk of a moveable hierarchy: the moveables still to visit,
// held apart from the call stack so that a hierarchy of any depth is walked
// in the same frame. A few stacks are kept once their walks end, so a walk
// allocates nothing once warm; a walk started inside another (a box made
// while a scene is classified) or on another thread takes another.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "objects/WyMoveable.h"

namespace wy3d {

class HierarchyWalk {
public:
    HierarchyWalk() {
        for (std::atomic<Stack*>& slot : Kept())
            if ((pending_ = slot.exchange(nullptr, std::memory_order_acquire))) return;
        pending_ = new Stack();
    }
    ~HierarchyWalk() {
        pending_->clear();
        for (std::atomic<Stack*>& slot : Kept()) {
            Stack* empty = nullptr;
            if (slot.compare_exchange_strong(empty, pending_, std::memory_order_release)) return;
        }
        delete pending_;
    }
    HierarchyWalk(const HierarchyWalk&) = delete;
    HierarchyWalk& operator=(const HierarchyWalk&) = delete;

    bool Empty() const { return pending_->empty(); }
    void Push(WyMoveable* m) { pending_->push_back(m); }
    WyMoveable* Pop() {
        WyMoveable* m = pending_->back();
        pending_->pop_back();
        return m;
    }
    // The living children of `m`, to come off in their list's order.
    void PushChildren(WyMoveable* m) {
        if (m->children.IsEmpty()) return;
        const std::size_t first = pending_->size();
        m->children.ForEach(
            +[](WyObject* c, void* context) { static_cast<Stack*>(context)->push_back(static_cast<WyMoveable*>(c)); },
            pending_);
        std::reverse(pending_->begin() + static_cast<std::ptrdiff_t>(first), pending_->end());
    }

private:
    using Stack = std::vector<WyMoveable*>;
    // Stacks kept between walks, for any thread: no object per thread, which
    // would keep the module from being unloaded; freed when it is.
    struct KeptStacks {
        std::array<std::atomic<Stack*>, 4> slots{};
        KeptStacks() = default;
        KeptStacks(const KeptStacks&) = delete;
        KeptStacks& operator=(const KeptStacks&) = delete;
        ~KeptStacks() {
            for (std::atomic<Stack*>& slot : slots) delete slot.exchange(nullptr);
        }
    };
    static std::array<std::atomic<Stack*>, 4>& Kept() {
        static KeptStacks kept;
        return kept.slots;
    }
    Stack* pending_ = nullptr;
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
