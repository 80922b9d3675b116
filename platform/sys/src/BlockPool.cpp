// The array pools of a thread and of the process.
#include "sys/blockpool.h"

#include <bit>
#include <mutex>

namespace sys {

ArrayPools::ArrayPools(Bounds bounds) noexcept : bounds_(bounds) {
    if (bounds_.smallest < sizeof(void*)) bounds_.smallest = sizeof(void*);
    bounds_.smallest = std::bit_ceil(bounds_.smallest);
    while (sizes_ < kSizes && BytesOf(sizes_) <= bounds_.largest) {
        new (pools_ + static_cast<std::size_t>(sizes_) * sizeof(BlockPool))
            BlockPool(BytesOf(sizes_), WholeBlocks{bounds_.keptEach});
        ++sizes_;
    }
}

ArrayPools::~ArrayPools() {
    for (int size = 0; size < sizes_; ++size) Pool(size).~BlockPool();
}

int ArrayPools::SizeOf(std::size_t bytes) const {
    if (bytes < bounds_.smallest || bytes > bounds_.largest || sizes_ == 0) return -1;
    const int size = std::bit_width(bytes - 1) - std::bit_width(bounds_.smallest - 1);
    return size < sizes_ ? size : -1;
}

void* ArrayPools::Take(std::size_t bytes) noexcept {
    const int size = SizeOf(bytes);
    if (size < 0) return ::operator new(bytes, std::nothrow);
    BlockPool& pool = Pool(size);
    const std::size_t kept = pool.Kept();
    void* block = pool.Take();
    if (pool.Kept() < kept) keptBytes_ -= BytesOf(size);
    return block;
}

void ArrayPools::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const int size = SizeOf(bytes);
    if (size < 0) {
        ::operator delete(block);
        return;
    }
    const std::size_t blockBytes = BytesOf(size);
    // Smaller arrays make room for a larger one; none makes room for its
    // own size or a smaller one.
    for (int smaller = 0; smaller < size && keptBytes_ + blockBytes > bounds_.keptBytes; ++smaller)
        while (keptBytes_ + blockBytes > bounds_.keptBytes && Pool(smaller).DropOneKept())
            keptBytes_ -= BytesOf(smaller);
    BlockPool& pool = Pool(size);
    const std::size_t kept = pool.Kept();
    pool.Give(block);
    if (pool.Kept() > kept) {
        keptBytes_ += blockBytes;
        if (keptBytes_ > bounds_.keptBytes && pool.DropOneKept()) keptBytes_ -= blockBytes;
    }
}

namespace {

// What a thread keeps: a join of tens of thousands of objects uses about a
// dozen arrays at once, the largest a few megabytes.
constexpr ArrayPools::Bounds kThreadBounds{16, std::size_t{4} << 20, 8, std::size_t{16} << 20};
// What the process keeps: the record arrays of lately destroyed scenes,
// from a page up.
constexpr ArrayPools::Bounds kProcessBounds{4096, std::size_t{4} << 20, 2, std::size_t{4} << 20};

thread_local ArrayPools* tArrays = nullptr;

struct ThreadArraysHolder {
    ArrayPools pools{kThreadBounds};
    ThreadArraysHolder() { tArrays = &pools; }
    ~ThreadArraysHolder() { tArrays = nullptr; }
};

struct ProcessArrays {
    std::mutex lock;
    ArrayPools pools{kProcessBounds};
};

ProcessArrays& TheProcessArrays() {
    static auto* arrays = new ProcessArrays;
    return *arrays;
}

}  // namespace

ArrayPools* ThreadArrays() noexcept {
    if (tArrays) return tArrays;
    // Made once: after its end tArrays stays null.
    thread_local ThreadArraysHolder holder;
    return tArrays;
}

void* OnThisThread::Take(std::size_t bytes) noexcept {
    ArrayPools* pools = ThreadArrays();
    return pools ? pools->Take(bytes) : ::operator new(bytes, std::nothrow);
}

void OnThisThread::Give(void* block, std::size_t bytes) noexcept {
    if (ArrayPools* pools = ThreadArrays())
        pools->Give(block, bytes);
    else
        ::operator delete(block);
}

void* InTheProcess::Take(std::size_t bytes) noexcept {
    ProcessArrays& arrays = TheProcessArrays();
    if (!arrays.pools.Keeps(bytes)) return ::operator new(bytes, std::nothrow);
    std::lock_guard<std::mutex> held(arrays.lock);
    return arrays.pools.Take(bytes);
}

void InTheProcess::Give(void* block, std::size_t bytes) noexcept {
    ProcessArrays& arrays = TheProcessArrays();
    if (!arrays.pools.Keeps(bytes)) {
        ::operator delete(block);
        return;
    }
    std::lock_guard<std::mutex> held(arrays.lock);
    arrays.pools.Give(block, bytes);
}

}  // namespace sys
