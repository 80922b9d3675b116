// The memory of one WyObjectList: its nodes and, once the list is long, the
// index of its nodes by registry slot.
//
// Nodes come from blocks owned here, the first few from inside this record,
// and go back to a free chain: adding or removing a node costs no call to
// the heap. The index (sys::NodeIndex) costs none either. A scene that loses
// thousands of objects at once would otherwise free two small chunks per
// object and list, which the allocator then sweeps again later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "sys/nodeindex.h"
#include "sys/sanitizer.h"

namespace wy3d {

// Under AddressSanitizer each node is an allocation of its own, so that a
// node read after it went is still caught.
inline constexpr bool kListNodesAlone = sys::kAddressSanitized;

template <typename Key, typename Node>
class ListStorage {
public:
    // An entry of the index: the nodes naming `key` and, while there is
    // one, that node.
    using Held = typename sys::NodeIndex<Key, Node>::Held;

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
        if constexpr (kListNodesAlone) return ::operator new(sizeof(Node), std::nothrow);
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
        if constexpr (kListNodesAlone) {
            ::operator delete(static_cast<void*>(node));
            return;
        }
        free_ = new (static_cast<void*>(node)) FreeCell{free_};
    }

    bool Indexed() const { return indexed_; }
    // From now on the index is kept; it starts empty.
    void StartIndex() { indexed_ = true; }
    // The entry of `key`, null when none.
    Held* Find(Key key) const { return index_.Find(key); }
    // The entry of `key`, made with no node counted when there was none.
    // Throws std::bad_alloc as a growing table does.
    Held& FindOrAdd(Key key) { return index_.FindOrAdd(key); }
    // Room in the index for `keys` entries in all (see NodeIndex::Reserve).
    void Reserve(size_t keys) { index_.Reserve(keys); }
    // Takes out an entry that Find or FindOrAdd answered (any other entry
    // answered before may move).
    void Erase(Held* held) { index_.Erase(held); }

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
    sys::NodeIndex<Key, Node> index_;
    uint32_t nextBlock_ = 16;
    bool indexed_ = false;
    alignas(Node) unsigned char inline_[kInline * sizeof(Node)];
};

}  // namespace wy3d
