// Memory kept for reuse: blocks of one size handed out and taken back, and
// the arrays of a thread or of the process built on them. Why and how much
// memory is kept, per thread or for the process: docs/benchmarks.md,
// "Keeping memory".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "sys/sanitizer.h"

namespace sys {

// Under AddressSanitizer every block is an allocation of its own, back to
// the heap as soon as it comes back, so that a block read after it went is
// still caught; a pool then keeps nothing.
inline constexpr bool kBlocksAlone = kAddressSanitized;

// How a pool carves its chunks from the heap.
struct ChunkShape {
    // Blocks in the first chunk; each later chunk holds twice as many as
    // the one before, up to `most`.
    std::uint16_t first = 16;
    std::uint16_t most = 1024;
    // When the last block out comes back every chunk goes back to the
    // heap, but the newest one when this is set: a pool emptied and filled
    // in turns then makes and frees no chunk each time.
    bool keepNewest = false;
};

// The blocks of `most` at most given back that a pool of whole blocks keeps.
struct WholeBlocks {
    std::uint16_t most;
};

// Blocks of one size. A carving pool takes them from chunks of many, and
// hands a block given back out again before carving another; a pool of
// whole blocks takes each from the heap on its own and keeps a few given
// back. Taking and giving back make no call to the heap while the pool
// holds a block, and the blocks of a carving pool go back a chunk at a
// time. Not shared between threads: each owner, or each thread, has its
// own.
class BlockPool {
public:
    // The head of a chunk; its blocks follow it.
    struct ChunkHead {
        ChunkHead* next;
        std::uint32_t blocks;
        std::uint32_t used;
        unsigned char* Block(std::size_t i, std::size_t bytes) {
            return reinterpret_cast<unsigned char*>(this + 1) + i * bytes;
        }
    };
    static_assert(sizeof(ChunkHead) == 16);

    // Blocks of at least `blockBytes`, carved from chunks as `shape` says.
    BlockPool(std::size_t blockBytes, ChunkShape shape) noexcept
        : blockBytes_(BlockBytesFor(blockBytes)),
          first_(shape.first ? shape.first : 1),
          most_(shape.most > first_ ? shape.most : first_),
          flags_(shape.keepNewest ? kFlagKeepNewest : 0) {}
    // Blocks of at least `blockBytes`, each an allocation of its own.
    BlockPool(std::size_t blockBytes, WholeBlocks keep) noexcept
        : blockBytes_(BlockBytesFor(blockBytes)), most_(keep.most), flags_(kFlagWhole) {}
    ~BlockPool() { Release(); }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // The size of the blocks a pool asked for `bytes` hands out: a whole
    // number of words.
    static std::uint32_t BlockBytesFor(std::size_t bytes) {
        const std::size_t word = sizeof(void*);
        const std::size_t rounded = bytes < word ? word : (bytes + word - 1) / word * word;
        return static_cast<std::uint32_t>(rounded);
    }
    std::size_t BlockBytes() const { return blockBytes_; }
    // Blocks handed out and not yet given back.
    std::size_t Out() const { return out_; }
    // Blocks kept given back by a pool of whole blocks.
    std::size_t Kept() const { return kept_; }
    // Bytes the pool holds from the heap beside the blocks out: its chunks
    // (the room aside), or the whole blocks it keeps.
    std::size_t HeapBytes() const {
        if (flags_ & kFlagWhole) return std::size_t{kept_} * blockBytes_;
        std::size_t bytes = 0;
        for (const ChunkHead* chunk = chunks_; chunk; chunk = chunk->next)
            if (!IsRoom(chunk)) bytes += sizeof(ChunkHead) + std::size_t{chunk->blocks} * blockBytes_;
        return bytes;
    }

    // Room for one block, null when the heap has none left.
    void* Take() noexcept {
        void* block;
        if (kBlocksAlone) {
            block = ::operator new(blockBytes_, std::nothrow);
        } else if (free_) {
            block = free_;
            free_ = *static_cast<void**>(block);
            if (flags_ & kFlagWhole) --kept_;
        } else if (chunks_ && chunks_->used < chunks_->blocks) {
            block = chunks_->Block(chunks_->used++, blockBytes_);
        } else {
            block = TakeFresh();
        }
        if (block) ++out_;
        return block;
    }

    // Takes back a block this pool handed out; the object in it has ended.
    // The last one back gives the chunks back (see ChunkShape::keepNewest),
    // and an abandoned pool then ends.
    void Give(void* block) noexcept {
        --out_;
        if (kBlocksAlone || ((flags_ & kFlagWhole) && kept_ >= most_)) {
            ::operator delete(block);
        } else {
            *static_cast<void**>(block) = free_;
            free_ = block;
            if (flags_ & kFlagWhole) ++kept_;
        }
        if (out_ == 0 && !(flags_ & kFlagWhole)) Emptied();
    }

    // Every block back to the heap, the blocks out included: only when no
    // object lives in one any more. A pool of whole blocks gives back those
    // it keeps; the ones out go back as they come.
    void Release() noexcept {
        FreeKept();
        if (flags_ & kFlagWhole) return;
        out_ = 0;
        DropChunks(nullptr);
    }

    // A kept whole block back to the heap, when there is one: what a
    // bound on kept memory makes room with.
    bool DropOneKept() noexcept {
        if (!(flags_ & kFlagWhole) || !free_) return false;
        void* block = free_;
        free_ = *static_cast<void**>(block);
        --kept_;
        ::operator delete(block);
        return true;
    }

    // For a pool made with new whose owner goes while blocks may still be
    // out (an item kept after its list): the pool ends now when none is,
    // else with the last one back.
    void Abandon() noexcept {
        if (out_ == 0) {
            delete this;
            return;
        }
        flags_ |= kFlagAbandoned;
    }

protected:
    // The first chunk, inside the pool's owner: a chunk of `blocks` that
    // never goes back to the heap. Only the derived pool below makes one.
    BlockPool(std::size_t blockBytes, ChunkShape shape, ChunkHead* room, std::uint32_t blocks) noexcept
        : BlockPool(blockBytes, shape) {
        *room = ChunkHead{nullptr, blocks, 0};
        chunks_ = room;
        flags_ |= kFlagRoom;
    }

private:
    static constexpr std::uint8_t kFlagKeepNewest = 1, kFlagWhole = 2, kFlagRoom = 4, kFlagAbandoned = 8;

    // The room is the oldest chunk.
    bool IsRoom(const ChunkHead* chunk) const { return (flags_ & kFlagRoom) && !chunk->next; }

    void* TakeFresh() noexcept {
        if (flags_ & kFlagWhole) return ::operator new(blockBytes_, std::nothrow);
        const std::uint32_t blocks =
            !chunks_ || IsRoom(chunks_) ? first_ : (chunks_->blocks * 2 < most_ ? chunks_->blocks * 2 : most_);
        void* memory = ::operator new (sizeof(ChunkHead) + std::size_t{blocks} * blockBytes_, std::nothrow);
        if (!memory) return nullptr;
        chunks_ = new (memory) ChunkHead{chunks_, blocks, 1};
        return chunks_->Block(0, blockBytes_);
    }

    void FreeKept() noexcept {
        if (flags_ & kFlagWhole)
            while (DropOneKept()) {}
        free_ = nullptr;
    }

    // Every chunk back to the heap but `kept` (null: none); the room stays,
    // emptied.
    void DropChunks(ChunkHead* kept) noexcept {
        ChunkHead* room = nullptr;
        for (ChunkHead* chunk = chunks_; chunk;) {
            ChunkHead* next = chunk->next;
            if (IsRoom(chunk))
                room = chunk;
            else if (chunk != kept)
                ::operator delete(static_cast<void*>(chunk));
            chunk = next;
        }
        if (room) room->used = 0;
        if (kept) {
            kept->used = 0;
            kept->next = room;
            chunks_ = kept;
        } else {
            chunks_ = room;
        }
    }

    // Out of line: the path that may end the pool stays off the hot one.
    [[gnu::noinline]] void Emptied() noexcept {
        if (flags_ & kFlagAbandoned) {
            delete this;
            return;
        }
        if (kBlocksAlone) return;
        free_ = nullptr;
        DropChunks((flags_ & kFlagKeepNewest) && chunks_ && !IsRoom(chunks_) ? chunks_ : nullptr);
    }

    void* free_ = nullptr;
    ChunkHead* chunks_ = nullptr;  // newest first; the room, when there is one, last
    std::uint32_t blockBytes_;
    std::uint32_t out_ = 0;
    std::uint16_t first_ = 0;
    std::uint16_t most_ = 0;  // a pool of whole blocks: how many given back it keeps
    std::uint16_t kept_ = 0;
    std::uint8_t flags_;
};

// Owns a pool made with new whose blocks may outlive their owner: the pool
// is abandoned, not destroyed, and ends with its last block.
struct AbandonPool {
    void operator()(BlockPool* pool) const noexcept { pool->Abandon(); }
};
using HeldPool = std::unique_ptr<BlockPool, AbandonPool>;

// The first chunk of a pool, inside its owner (see BlockPoolWithRoom).
template <class Block, std::size_t kBlocks>
struct BlockPoolRoom {
    BlockPool::ChunkHead head;
    alignas(Block) unsigned char blocks[kBlocks * sizeof(Block)];
};

// A carving pool of `Block`s whose first `kRoom` blocks lie inside it: most
// lists hold one or two entries, which then cost the heap nothing. It never
// moves: its chunks know where its room is.
template <class Block, std::size_t kRoom>
class BlockPoolWithRoom : private BlockPoolRoom<Block, kRoom>, public BlockPool {
    using Room = BlockPoolRoom<Block, kRoom>;
    static_assert(sizeof(Block) % sizeof(void*) == 0 && alignof(Block) <= alignof(ChunkHead),
                  "blocks follow the room's head unpadded, a block apart");
    static_assert(offsetof(Room, blocks) == sizeof(ChunkHead));

public:
    explicit BlockPoolWithRoom(ChunkShape shape = {}) noexcept
        : BlockPool(sizeof(Block), shape, &this->Room::head, static_cast<std::uint32_t>(kRoom)) {}
    Block* Take() noexcept { return static_cast<Block*>(BlockPool::Take()); }
};

// Arrays kept for reuse. An array's memory is a whole block of the least
// power of two that holds it, from a pool per power between `smallest` and
// `largest`, and goes back to that pool; arrays outside those sizes come
// from the heap and go back to it. At most `keptEach` blocks of a size and
// `keptBytes` in all are kept, the larger before the smaller: a block that
// would pass the bound makes room by giving smaller ones back.
class ArrayPools {
public:
    struct Bounds {
        std::size_t smallest;
        std::size_t largest;
        std::uint16_t keptEach;
        std::size_t keptBytes;
    };
    explicit ArrayPools(Bounds bounds) noexcept;
    ~ArrayPools();
    ArrayPools(const ArrayPools&) = delete;
    ArrayPools& operator=(const ArrayPools&) = delete;

    // Room for `bytes`, null when the heap has none left.
    void* Take(std::size_t bytes) noexcept;
    // Takes back what Take answered for the same `bytes` (from any pools
    // with the same bounds: the blocks are the heap's own).
    void Give(void* block, std::size_t bytes) noexcept;
    // Whether arrays of `bytes` are kept (else they come from the heap).
    bool Keeps(std::size_t bytes) const { return SizeOf(bytes) >= 0; }
    std::size_t KeptBytes() const { return keptBytes_; }

private:
    static constexpr int kSizes = 32;
    // The pool of arrays of `bytes`, -1 when they are not kept.
    int SizeOf(std::size_t bytes) const;
    BlockPool& Pool(int size) {
        return *std::launder(reinterpret_cast<BlockPool*>(pools_ + static_cast<std::size_t>(size) * sizeof(BlockPool)));
    }
    std::size_t BytesOf(int size) const { return bounds_.smallest << size; }

    Bounds bounds_;
    int sizes_ = 0;
    std::size_t keptBytes_ = 0;
    alignas(BlockPool) unsigned char pools_[kSizes * sizeof(BlockPool)];
};

// The arrays of the calling thread, kept until it ends (null from then on:
// what comes back then goes to the heap).
ArrayPools* ThreadArrays() noexcept;
// Where an array's memory is kept: the thread's pools, or the process's
// (shared under a lock, and kept to the process's end: arrays may still
// come back while it ends).
struct OnThisThread {
    static void* Take(std::size_t bytes) noexcept;
    static void Give(void* block, std::size_t bytes) noexcept;
};
struct InTheProcess {
    static void* Take(std::size_t bytes) noexcept;
    static void Give(void* block, std::size_t bytes) noexcept;
};

// An allocator whose memory `Where` keeps.
template <class T, class Where>
struct KeptAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the blocks are the heap's, so aligned");
    using value_type = T;
    KeptAllocator() = default;
    template <class U>
    KeptAllocator(const KeptAllocator<U, Where>&) noexcept {}
    template <class U>
    struct rebind {
        using other = KeptAllocator<U, Where>;
    };
    T* allocate(std::size_t n) {
        void* memory = Where::Take(n * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t n) noexcept { Where::Give(memory, n * sizeof(T)); }
    friend bool operator==(const KeptAllocator&, const KeptAllocator&) { return true; }
};

// A working array of the thread, and an array whose memory the process keeps.
template <class T>
using ThreadArray = std::vector<T, KeptAllocator<T, OnThisThread>>;
template <class T>
using ProcessArray = std::vector<T, KeptAllocator<T, InTheProcess>>;

}  // namespace sys
