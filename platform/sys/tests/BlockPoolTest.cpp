// The block pool and the array pools: blocks handed out are distinct and
// whole until given back, a block given back is the next handed out, the
// heap is asked only for chunks and given them back when the last block
// comes home, what is kept stays within its bounds, and each thread keeps
// its own arrays.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "sys/blockpool.h"

namespace {

struct PoolNode {
    PoolNode* previous;
    PoolNode* next;
    std::uint32_t id;
};

// Fills each block with its own byte and checks them all: blocks out never
// overlap.
void CheckWhole(const std::vector<void*>& blocks, std::size_t bytes) {
    for (std::size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i], static_cast<int>(i & 0xFF), bytes);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto* at = static_cast<const unsigned char*>(blocks[i]);
        ASSERT_TRUE(std::all_of(at, at + bytes, [&](unsigned char b) { return b == (i & 0xFF); })) << i;
    }
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

#define SKIP_WHERE_BLOCKS_ARE_ALONE() \
    if (sys::kBlocksAlone) GTEST_SKIP() << "every block is the heap's own under the sanitizer"

// Each shape hands out distinct, whole, aligned blocks, and hands a block
// given back out again before any other.
TEST(BlockPool, BlocksOutAreDistinctAndAGivenBlockIsTheNextTaken) {
    struct Case {
        std::size_t bytes;
        sys::ChunkShape shape;
    };
    const Case cases[] = {
        {24, {}}, {24, {1, 1, false}}, {200, {4, 64, true}}, {3, {16, 16, false}}, {4096, {2, 8, false}}};
    for (const Case& c : cases) {
        sys::BlockPool pool(c.bytes, c.shape);
        std::vector<void*> out;
        for (int i = 0; i < 3000; ++i) {
            void* block = pool.Take();
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
            out.push_back(block);
        }
        EXPECT_EQ(pool.Out(), out.size());
        CheckWhole(out, c.bytes);
        std::set<void*> distinct(out.begin(), out.end());
        EXPECT_EQ(distinct.size(), out.size()) << c.bytes;
        // Every third back, then as many taken: those very blocks, the last
        // given first, and still no two alike.
        std::vector<void*> given;
        for (std::size_t i = 0; i < out.size(); i += 3) {
            pool.Give(out[i]);
            given.push_back(out[i]);
            out[i] = nullptr;
        }
        if (!sys::kBlocksAlone) {
            for (auto it = given.rbegin(); it != given.rend(); ++it) EXPECT_EQ(pool.Take(), *it);
        } else {
            for (std::size_t i = 0; i < given.size(); ++i) out.push_back(pool.Take());
        }
        out.erase(std::remove(out.begin(), out.end(), nullptr), out.end());
        if (!sys::kBlocksAlone) out.insert(out.end(), given.begin(), given.end());
        CheckWhole(out, c.bytes);
        EXPECT_EQ(std::set<void*>(out.begin(), out.end()).size(), out.size());
        for (void* block : out) pool.Give(block);
        EXPECT_EQ(pool.Out(), 0u);
    }
}

// The heap is asked for chunks that double up to their bound, and the last
// block back gives them all back, but the newest where the shape keeps it,
// which the next blocks come from.
TEST(BlockPool, ChunksDoubleToTheirBoundAndGoBackWithTheLastBlock) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    constexpr std::size_t kHead = sizeof(sys::BlockPool::ChunkHead);
    for (const bool keepNewest : {false, true}) {
        sys::BlockPool pool(24, {4, 16, keepNewest});
        std::vector<void*> out;
        std::vector<std::size_t> held;
        for (int i = 0; i < 4 + 8 + 16 + 16; ++i) {
            out.push_back(pool.Take());
            held.push_back(pool.HeapBytes());
        }
        EXPECT_EQ(held[0], kHead + 4 * 24);
        EXPECT_EQ(held[3], kHead + 4 * 24);
        EXPECT_EQ(held[4], 2 * kHead + 12 * 24);
        EXPECT_EQ(held[12], 3 * kHead + 28 * 24);
        EXPECT_EQ(held[28], 4 * kHead + 44 * 24);
        EXPECT_EQ(held.back(), 4 * kHead + 44 * 24);
        void* newest = out.back();
        for (void* block : out) pool.Give(block);
        EXPECT_EQ(pool.HeapBytes(), keepNewest ? kHead + 16 * 24 : 0u) << keepNewest;
        // The next block: the kept chunk's first, or a fresh first chunk.
        void* next = pool.Take();
        if (keepNewest) {
            EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(newest) - 15 * 24);
        }
        EXPECT_EQ(pool.HeapBytes(), keepNewest ? kHead + 16 * 24 : kHead + 4 * 24);
        pool.Give(next);
    }
}

// The first blocks lie inside the pool and cost the heap nothing; past them
// the chunks start at their first size, and an emptied pool starts over
// from its room.
TEST(BlockPool, TheRoomServesFirstAndIsNeverGivenToTheHeap) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    sys::BlockPoolWithRoom<PoolNode, 2> pool({16, 1024, false});
    const auto* inside = reinterpret_cast<const char*>(&pool);
    auto isInside = [&](const void* block) {
        const auto* at = static_cast<const char*>(block);
        return at >= inside && at + sizeof(PoolNode) <= inside + sizeof(pool);
    };
    for (int round = 0; round < 3; ++round) {
        PoolNode* a = pool.Take();
        PoolNode* b = pool.Take();
        EXPECT_TRUE(isInside(a) && isInside(b));
        EXPECT_EQ(pool.HeapBytes(), 0u);
        PoolNode* c = pool.Take();
        EXPECT_FALSE(isInside(c));
        EXPECT_EQ(pool.HeapBytes(), sizeof(sys::BlockPool::ChunkHead) + 16 * sizeof(PoolNode));
        CheckWhole({a, b, c}, sizeof(PoolNode));
        pool.Give(b);
        EXPECT_EQ(pool.Take(), b);
        pool.Give(a);
        pool.Give(b);
        pool.Give(c);
        EXPECT_EQ(pool.HeapBytes(), 0u) << round;
    }
    // Released with blocks out: the room is whole again.
    for (int i = 0; i < 40; ++i) pool.Take();
    pool.Release();
    EXPECT_EQ(pool.Out(), 0u);
    EXPECT_EQ(pool.HeapBytes(), 0u);
    EXPECT_TRUE(isInside(pool.Take()));
}

// A pool of whole blocks keeps at most its bound of the blocks given back,
// hands them out again first, and gives them back when released.
TEST(BlockPool, WholeBlocksAreKeptUpToTheirBound) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    sys::BlockPool pool(1 << 16, sys::WholeBlocks{3});
    std::vector<void*> out;
    for (int i = 0; i < 5; ++i) out.push_back(pool.Take());
    CheckWhole(out, 1 << 16);
    for (void* block : out) pool.Give(block);
    EXPECT_EQ(pool.Kept(), 3u);
    EXPECT_EQ(pool.HeapBytes(), 3u << 16);
    // The kept ones (the first three back) come out again, last given first.
    EXPECT_EQ(pool.Take(), out[2]);
    EXPECT_EQ(pool.Take(), out[1]);
    EXPECT_EQ(pool.Kept(), 1u);
    EXPECT_TRUE(pool.DropOneKept());
    EXPECT_FALSE(pool.DropOneKept());
    pool.Give(out[1]);
    pool.Give(out[2]);
    EXPECT_EQ(pool.Kept(), 2u);
    pool.Release();
    EXPECT_EQ(pool.Kept(), 0u);
    EXPECT_EQ(pool.HeapBytes(), 0u);
}

// Released, a pool gives its memory back to the heap (measured by the heap's
// own count), and an abandoned pool ends with its last block.
TEST(BlockPool, ReleaseAndAbandonGiveTheMemoryBack) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    std::vector<void*> out;
    out.reserve(20000);
    const std::size_t before = HeapInUse();
    {
        sys::BlockPool pool(256, {64, 1024, true});
        for (int i = 0; i < 40000; ++i) ASSERT_NE(pool.Take(), nullptr);
        EXPECT_GE(HeapInUse(), before + 40000 * 256);
        pool.Release();
        EXPECT_LT(HeapInUse(), before + 256 * 1024);
    }
    auto* shared = new sys::BlockPool(512, {16, 256, true});
    for (int i = 0; i < 20000; ++i) out.push_back(shared->Take());
    EXPECT_GE(HeapInUse(), before + 20000 * 512);
    shared->Abandon();
    for (void* block : out) shared->Give(block);
    EXPECT_LT(HeapInUse(), before + 64 * 1024);
    // Abandoned with nothing out: it ends at once.
    (new sys::BlockPool(64, sys::ChunkShape{}))->Abandon();
    EXPECT_LT(HeapInUse(), before + 64 * 1024);
}

// Arrays come from the pool of the least power of two that holds them and go
// back there, within the bounds: so many of a size, so many bytes in all,
// the larger kept before the smaller; arrays outside the sizes are not kept.
TEST(ArrayPools, ArraysAreKeptBySizeWithinTheirBounds) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    sys::ArrayPools pools({1024, 1 << 20, 2, 1 << 20});
    void* a = pools.Take(3000);
    void* b = pools.Take(4096);
    CheckWhole({a, b}, 4096);
    pools.Give(a, 3000);
    pools.Give(b, 4096);
    EXPECT_EQ(pools.KeptBytes(), 8192u);
    // Either is the next of any size from 2,049 to 4,096 bytes.
    void* c = pools.Take(2049);
    EXPECT_TRUE(c == a || c == b);
    EXPECT_EQ(pools.KeptBytes(), 4096u);
    pools.Give(c, 2049);
    // A third of that size is not kept.
    void* d = pools.Take(4000);
    void* e = pools.Take(4000);
    void* f = pools.Take(4000);
    pools.Give(d, 4000);
    pools.Give(e, 4000);
    pools.Give(f, 4000);
    EXPECT_EQ(pools.KeptBytes(), 8192u);
    // A megabyte makes room by giving the small ones back; a smaller one
    // never makes room for itself.
    void* big = pools.Take(1 << 20);
    pools.Give(big, 1 << 20);
    EXPECT_EQ(pools.KeptBytes(), std::size_t{1} << 20);
    void* small = pools.Take(1500);
    pools.Give(small, 1500);
    EXPECT_EQ(pools.KeptBytes(), std::size_t{1} << 20);
    EXPECT_EQ(pools.Take(1 << 20), big);
    pools.Give(big, 1 << 20);
    // Outside the sizes: the heap's.
    EXPECT_FALSE(pools.Keeps(1000));
    EXPECT_FALSE(pools.Keeps((1 << 20) + 1));
    void* tiny = pools.Take(100);
    void* huge = pools.Take(3 << 20);
    ASSERT_TRUE(tiny && huge);
    pools.Give(tiny, 100);
    pools.Give(huge, 3 << 20);
    EXPECT_EQ(pools.KeptBytes(), std::size_t{1} << 20);
}

// A vector of the thread's arrays grows into memory the thread kept from the
// last one, and each thread keeps its own.
TEST(ArrayPools, EachThreadKeepsItsOwnArrays) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    auto reused = [] {
        const void* first;
        {
            sys::ThreadArray<std::uint32_t> v;
            v.reserve(50000);
            first = v.data();
        }
        const std::vector<std::uint32_t> fromTheHeap(50000);
        sys::ThreadArray<std::uint32_t> w;
        w.reserve(40000);
        return w.data() == first;
    };
    EXPECT_TRUE(reused());
    sys::ArrayPools* mine = sys::ThreadArrays();
    ASSERT_NE(mine, nullptr);
    sys::ArrayPools* theirs = nullptr;
    bool reusedThere = false;
    std::thread([&] {
        theirs = sys::ThreadArrays();
        reusedThere = reused();
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(reusedThere);
    EXPECT_EQ(sys::ThreadArrays(), mine);
}

// An array that outlives its thread's pools goes back to the heap: a thread's
// own record, made before the pools and ending after them, holds one.
TEST(ArrayPools, AnArrayBackAfterItsThreadsPoolsEndedGoesToTheHeap) {
    SKIP_WHERE_BLOCKS_ARE_ALONE();
    struct Late {
        sys::ThreadArray<char> bytes;
    };
    const std::size_t before = HeapInUse();
    std::thread([] {
        thread_local Late late;
        ASSERT_NE(sys::ThreadArrays(), nullptr);
        late.bytes.resize(std::size_t{3} << 20);
    }).join();
    EXPECT_LT(HeapInUse(), before + (std::size_t{1} << 20));
}

// Threads taking and giving the process's arrays at once never get a block
// another holds.
TEST(ArrayPools, TheProcessArraysAreSharedSafely) {
    std::mutex lock;
    std::set<void*> held;
    bool twice = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::size_t bytes = std::size_t{4096} << ((i + t) % 6);
                void* block = sys::InTheProcess::Take(bytes);
                {
                    std::lock_guard<std::mutex> g(lock);
                    twice |= !held.insert(block).second;
                }
                std::memset(block, t, bytes);
                {
                    std::lock_guard<std::mutex> g(lock);
                    held.erase(block);
                }
                sys::InTheProcess::Give(block, bytes);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(twice);
    sys::ProcessArray<int> records(100000, 7);
    EXPECT_EQ(records[99999], 7);
    // The next array of that size takes the memory of one that went, not
    // the heap (which hands the memory it just took back out first).
    const void* kept = records.data();
    decltype(records)().swap(records);
    const std::vector<int> fromTheHeap(100000);
    sys::ProcessArray<int> next(90000);
    if (!sys::kBlocksAlone) {
        EXPECT_EQ(next.data(), kept);
    }
}

}  // namespace
