// The index of a long list: per key (a registry slot, an object id), the
// number of the list's nodes naming it and, while there is one, that node.
//
// The entries lie in one array (open addressing, linear probing), so that
// adding or removing an entry costs no call to the heap (docs/benchmarks.md,
// "Keeping memory").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace sys {

template <typename Key, typename Node>
class NodeIndex {
public:
    // An entry: the nodes naming `key` and, while there is one, that node.
    // A cell with no node counted is empty.
    struct Held {
        Key key{};
        int count = 0;
        Node* node = nullptr;
    };

    NodeIndex() = default;
    NodeIndex(const NodeIndex&) = delete;
    NodeIndex& operator=(const NodeIndex&) = delete;

    // The entry of `key`, null when none.
    Held* Find(Key key) const {
        if (!cells_) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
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
        std::size_t i = Home(key);
        while (cells_[i].count != 0) i = (i + 1) & mask_;
        ++used_;
        cells_[i] = Held{key, 0, nullptr};
        return cells_[i];
    }
    // Room for `keys` entries in all without growing on the way: an index
    // made for a long list at once grows to its size in one step rather
    // than doubling through every size below it. Entries held stay.
    // Throws std::bad_alloc as a growing table does.
    void Reserve(std::size_t keys) {
        std::size_t size = cells_ ? Capacity() : kFirstCells;
        while (size < 2 * keys) size *= 2;
        if (size > Capacity()) Rehash(size);
    }
    // Takes out an entry that Find or FindOrAdd answered (any other entry
    // answered before may move).
    void Erase(Held* held) {
        std::size_t hole = static_cast<std::size_t>(held - cells_.get());
        cells_[hole] = Held{};
        --used_;
        // The cells after the hole that could not sit at their home move
        // back into it, so that every search still meets its key before an
        // empty cell.
        for (std::size_t next = (hole + 1) & mask_; cells_[next].count != 0; next = (next + 1) & mask_) {
            const std::size_t home = Home(cells_[next].key);
            const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (homeBetween) continue;
            cells_[hole] = cells_[next];
            cells_[next] = Held{};
            hole = next;
        }
    }

private:
    static constexpr std::size_t kFirstCells = 64;
    static constexpr std::size_t kLineBytes = 64;
    static constexpr std::size_t kLineCells = kLineBytes / sizeof(Held);
    static_assert(kLineBytes % sizeof(Held) == 0 && (kLineCells & (kLineCells - 1)) == 0);
    static_assert(kFirstCells % kLineCells == 0);
    static_assert(std::is_trivially_destructible_v<Held>, "cells are freed without destroying them");

    // The cells start on a line, so that a home line is one cache line.
    struct FreeCells {
        void operator()(Held* cells) const { ::operator delete[](cells, std::align_val_t{kLineBytes}); }
    };
    static std::unique_ptr<Held[], FreeCells> NewCells(std::size_t size) {
        void* memory = ::operator new[](size * sizeof(Held), std::align_val_t{kLineBytes});
        Held* cells = static_cast<Held*>(memory);
        for (std::size_t i = 0; i < size; ++i) new (&cells[i]) Held{};
        return std::unique_ptr<Held[], FreeCells>(cells);
    }

    std::size_t Capacity() const { return cells_ ? std::size_t{mask_} + 1 : 0; }
    // Keys that differ only in their lowest bits share a home line: slots
    // and ids are mostly consecutive, and a list losing many objects asks
    // for them one after another, so that those searches meet one cache
    // line per kLineCells keys rather than one each. The lines themselves
    // are spread over the table by the multiplication (through the
    // product's high bits), strided keys included.
    std::size_t Home(Key key) const {
        const std::uint32_t k = static_cast<std::uint32_t>(key);
        const std::uint64_t mixed = std::uint64_t{k / kLineCells} * 0x9E3779B97F4A7C15ull;
        return (static_cast<std::size_t>(mixed >> 32) * kLineCells + k % kLineCells) & mask_;
    }
    void Grow() { Rehash(cells_ ? 2 * Capacity() : kFirstCells); }
    void Rehash(std::size_t size) {
        const std::size_t oldSize = Capacity();
        std::unique_ptr<Held[], FreeCells> old = NewCells(size);
        old.swap(cells_);
        mask_ = static_cast<std::uint32_t>(size - 1);
        used_ = 0;
        for (std::size_t i = 0; i < oldSize; ++i) {
            if (old[i].count == 0) continue;
            std::size_t at = Home(old[i].key);
            while (cells_[at].count != 0) at = (at + 1) & mask_;
            cells_[at] = old[i];
            ++used_;
        }
    }

    std::unique_ptr<Held[], FreeCells> cells_;
    std::uint32_t mask_ = 0;
    std::uint32_t used_ = 0;
};

}  // namespace sys
