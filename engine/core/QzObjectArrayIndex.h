// The index of a long QzObjectArray: per id, the number of entries and,
// while there is one, its node.
//
// The entries lie in one array (open addressing, linear probing), so that
// adding or removing an entry costs no call to the heap: a level losing
// thousands of objects at once would otherwise free a small chunk per
// object and array, which the allocator then sweeps again later. The nodes
// stay allocations of their own, each made as its object joins the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qzobjectarray {

template <typename Key, typename Node>
class IdIndex {
public:
    // An entry of the index: the nodes naming `key` and, while there is
    // one, that node. A cell with no node counted is empty.
    struct Held {
        Key key{};
        int count = 0;
        Node* node = nullptr;
    };

    IdIndex() = default;
    IdIndex(const IdIndex&) = delete;
    IdIndex& operator=(const IdIndex&) = delete;

    // The entry of `key`, null when none.
    Held* Find(Key key) const {
        if (!cells_) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Held& cell = cells_[i];
            if (cell.count == 0) return nullptr;
            if (cell.key == key) return &cell;
        }
    }
    // The entry of `key`, made with no node counted when there was none.
    // Throws std::bad_alloc as a growing table does.
    Held& FindOrAdd(Key key) {
        if (Held* held = Find(key)) return *held;
        // At most half full, so that the runs of taken cells stay short.
        if (2 * (used_ + 1) > Capacity()) Grow();
        size_t i = Home(key);
        while (cells_[i].count != 0) i = (i + 1) & mask_;
        ++used_;
        cells_[i] = Held{key, 0, nullptr};
        return cells_[i];
    }
    // Takes out an entry that Find or FindOrAdd answered (any other entry
    // answered before may move).
    void Erase(Held* held) {
        size_t hole = static_cast<size_t>(held - cells_.get());
        cells_[hole] = Held{};
        --used_;
        // The cells after the hole that could not sit at their home move
        // back into it, so that every search still meets its key before an
        // empty cell.
        for (size_t next = (hole + 1) & mask_; cells_[next].count != 0; next = (next + 1) & mask_) {
            const size_t home = Home(cells_[next].key);
            const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (homeBetween) continue;
            cells_[hole] = cells_[next];
            cells_[next] = Held{};
            hole = next;
        }
    }

private:
    static constexpr size_t kFirstCells = 64;

    size_t Capacity() const { return cells_ ? size_t{mask_} + 1 : 0; }
    size_t Home(Key key) const {
        // Ids are mostly consecutive: the multiplication spreads
        // them over the table through the product's high bits.
        const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 32) & mask_;
    }
    void Grow() {
        const size_t oldSize = Capacity();
        const size_t size = oldSize ? 2 * oldSize : kFirstCells;
        std::unique_ptr<Held[]> old(new Held[size]);
        old.swap(cells_);
        mask_ = static_cast<uint32_t>(size - 1);
        used_ = 0;
        for (size_t i = 0; i < oldSize; ++i) {
            if (old[i].count == 0) continue;
            size_t at = Home(old[i].key);
            while (cells_[at].count != 0) at = (at + 1) & mask_;
            cells_[at] = old[i];
            ++used_;
        }
    }
    std::unique_ptr<Held[]> cells_;
    uint32_t mask_ = 0;
    uint32_t used_ = 0;
};

}  // namespace qzobjectarray
