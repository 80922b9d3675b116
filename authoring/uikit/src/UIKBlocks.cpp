// Kept small blocks, by size class of 16 bytes.
#include "uikit/UIKBlocks.h"

#include <new>

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kStep;
// The bytes kept per size class: enough for the parts of a few hundred
// boxes built at once, little beside what the allocator keeps of its own.
// Built with the address checker, every block goes back at once so that a
// use after its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKeptBytes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kKeptBytes = 0;
#else
constexpr std::size_t kKeptBytes = 1 << 20;
#endif
#else
constexpr std::size_t kKeptBytes = 1 << 20;
#endif

struct Free {
    Free* next;
};

struct Kept {
    Free* head[kClasses] = {};
    std::size_t count[kClasses] = {};
    bool closed = false;
    // Blocks dropped after the thread's store went (at exit) are freed.
    ~Kept() {
        for (std::size_t c = 0; c < kClasses; ++c)
            while (Free* f = head[c]) {
                head[c] = f->next;
                ::operator delete(f);
            }
        closed = true;
    }
};

thread_local Kept theKept;

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

}  // namespace

void* UIKTakeBlock(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    Kept& k = theKept;
    if (Free* f = k.head[c]) {
        k.head[c] = f->next;
        --k.count[c];
        // The kept blocks lie apart in memory and have mostly left the
        // cache: ask now for the one the next take of this size returns,
        // while the caller builds in this one.
        if (f->next) __builtin_prefetch(f->next, 1);
        return f;
    }
    return ::operator new((c + 1) * kStep);
}

void UIKDropBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    Kept& k = theKept;
    if (k.closed || k.count[c] >= kKeptBytes / ((c + 1) * kStep)) {
        ::operator delete(block);
        return;
    }
    auto* f = static_cast<Free*>(block);
    f->next = k.head[c];
    k.head[c] = f;
    ++k.count[c];
}
