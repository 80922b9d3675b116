// The memory of one WyObjectList: its nodes and, once the list is long, the
// index of its nodes by registry slot.
//
// Nodes come from blocks owned here, the first few from inside this record,
// and go back to a free chain: adding or removing a node costs no call to
// the heap. The index keeps its entries in one array (open addressing,
// linear probing), so that changing an entry costs none either. A scene that
// loses thousands of objects at once would otherwise free two small chunks
// per object and list, which the allocator then sweeps again later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace wy3d {

template <typename Key, typename Node>
class ListStorage {
public:
    // An entry of the index: the nodes naming `key` and, while there is
    // one, that node. A cell with no node counted is empty.
    struct Held {
        Key key{};
        int count = 0;
        Node* node = nullptr;
    };

    ListStorage() = default;
    ~ListStorage() {
        while (blocks_) {
            Block* next = blocks_->next;
            ::operator delete(blocks_);
            blocks_ = next;
        }
    }
    ListStorage(const ListStorage&) = delete;
    ListStorage& operator=(const ListStorage&) = delete;

    // Room for one node, null when no memory is left.
    void* Take() noexcept {
        if (free_) {
            FreeCell* cell = free_;
            free_ = cell->next;
            return cell;
        }
        if (bump_ == end_ && !AddBlock()) return nullptr;
        void* room = bump_;
        bump_ += sizeof(Node);
        return room;
    }
    // The room of a node taken out (its object ends here).
    void Give(Node* node) noexcept {
        node->~Node();
        free_ = new (static_cast<void*>(node)) FreeCell{free_};
    }

    bool Indexed() const { return indexed_; }
    // From now on the index is kept; it starts empty.
    void StartIndex() { indexed_ = true; }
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
    struct FreeCell {
        FreeCell* next;
    };
    static_assert(sizeof(Node) >= sizeof(FreeCell) && alignof(Node) >= alignof(FreeCell));
    struct Block {
        Block* next;
        std::max_align_t align;
    };
    // Two nodes inside: most lists and arrays hold one or two entries.
    static constexpr size_t kInline = 2;
    static constexpr size_t kLargestBlock = 1024;
    static constexpr size_t kFirstCells = 64;

    size_t Capacity() const { return cells_ ? size_t{mask_} + 1 : 0; }
    size_t Home(Key key) const {
        // Slots and ids are mostly consecutive: the multiplication spreads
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
    bool AddBlock() noexcept {
        // Blocks double, so that a long list makes few of them.
        const size_t nodes = nextBlock_;
        void* memory = ::operator new(offsetof(Block, align) + nodes * sizeof(Node), std::nothrow);
        if (!memory) return false;
        auto* block = static_cast<Block*>(memory);
        block->next = blocks_;
        blocks_ = block;
        bump_ = static_cast<unsigned char*>(memory) + offsetof(Block, align);
        end_ = bump_ + nodes * sizeof(Node);
        if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
        return true;
    }

    FreeCell* free_ = nullptr;
    unsigned char* bump_ = inline_;
    unsigned char* end_ = inline_ + sizeof(inline_);
    Block* blocks_ = nullptr;
    std::unique_ptr<Held[]> cells_;
    uint32_t mask_ = 0;
    uint32_t used_ = 0;
    uint32_t nextBlock_ = 16;
    bool indexed_ = false;
    alignas(Node) unsigned char inline_[kInline * sizeof(Node)];
};

}  // namespace wy3d
