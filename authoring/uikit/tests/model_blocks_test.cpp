// The kept small blocks: a block holds the bytes asked for, a dropped block
// comes back on the next take of its size class (each thread its own), and a
// thread's kept blocks go with it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "uikit/UIKBlocks.h"

namespace {

// Built with the address checker, no block is kept.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeeps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif
#else
constexpr bool kKeeps = true;
#endif

// Runs `f` on a thread of its own, whose kept blocks start empty.
template <typename F>
void OnFreshThread(F f) {
    std::thread t(f);
    t.join();
}

TEST(UIKBlocks, EachBlockHoldsTheBytesAskedFor) {
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 32, 33, 100, 255, 500, 511, 512, 513, 4000};
    OnFreshThread([&] {
        for (std::size_t size : sizes) {
            void* block = UIKTakeBlock(size);
            ASSERT_NE(block, nullptr) << size;
            EXPECT_GE(malloc_usable_size(block), size) << size;
            std::memset(block, 0xA5, size);
            UIKDropBlock(block, size);
            // Taken again, maybe the kept one: still as large.
            block = UIKTakeBlock(size);
            EXPECT_GE(malloc_usable_size(block), size) << size;
            UIKDropBlock(block, size);
        }
    });
}

TEST(UIKBlocks, ADroppedBlockComesBackOnTheNextTakeOfItsSizeClass) {
    if (!kKeeps) GTEST_SKIP() << "the address checker's build keeps no block";
    struct Case {
        std::size_t dropped, taken;
    };
    // A size class is 16 bytes wide, up to 512.
    const Case cases[] = {{1, 1}, {16, 1}, {1, 16}, {17, 32}, {100, 110}, {497, 512}, {512, 500}};
    OnFreshThread([&] {
        for (const Case& c : cases) {
            void* block = UIKTakeBlock(c.dropped);
            UIKDropBlock(block, c.dropped);
            // Another allocation of the same size meanwhile gets a block the
            // allocator has free (the dropped one, had it gone back).
            void* other = ::operator new(c.dropped == 0 ? 1 : c.dropped);
            EXPECT_EQ(UIKTakeBlock(c.taken), block) << c.dropped << " then " << c.taken;
            ::operator delete(other);
            UIKDropBlock(block, c.taken);
        }
        // The newest dropped comes back first, then the one before.
        void* first = UIKTakeBlock(40);
        void* second = UIKTakeBlock(40);
        UIKDropBlock(first, 40);
        UIKDropBlock(second, 40);
        EXPECT_EQ(UIKTakeBlock(40), second);
        EXPECT_EQ(UIKTakeBlock(40), first);
        UIKDropBlock(first, 40);
        UIKDropBlock(second, 40);
        // Another size class does not get it.
        void* small = UIKTakeBlock(16);
        UIKDropBlock(small, 16);
        void* larger = UIKTakeBlock(17);
        EXPECT_NE(larger, small);
        UIKDropBlock(larger, 17);
    });
}

TEST(UIKBlocks, AThreadEndsWithBlocksKeptInEverySizeClass) {
    // Its store frees every kept block as it goes, whatever the size class.
    for (int round = 0; round < 3; ++round) {
        OnFreshThread([] {
            std::vector<std::pair<void*, std::size_t>> blocks;
            for (std::size_t size = 1; size <= 512; size += 16)
                for (int i = 0; i < 3; ++i) blocks.push_back({UIKTakeBlock(size), size});
            for (auto& [block, size] : blocks) UIKDropBlock(block, size);
        });
    }
    SUCCEED();
}

}  // namespace
