// Every block this test program takes from operator new carries one guard
// byte just past its end, checked when the block is given back, so a test can
// see a write one byte past a buffer that the heap itself would let pass.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kGuard = 0xA5;
// The size is kept in front of the block, in a header as wide as the
// alignment operator new promises.
constexpr std::size_t kHeader = alignof(std::max_align_t);
int gOverruns = 0;

}  // namespace

int HeapGuardOverruns() { return gOverruns; }

void* operator new(std::size_t size) {
    auto* base = static_cast<unsigned char*>(std::malloc(kHeader + size + 1));
    if (!base) throw std::bad_alloc();
    std::memcpy(base, &size, sizeof size);
    base[kHeader + size] = kGuard;
    return base + kHeader;
}

void operator delete(void* block) noexcept {
    if (!block) return;
    unsigned char* base = static_cast<unsigned char*>(block) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, base, sizeof size);
    if (base[kHeader + size] != kGuard) ++gOverruns;
    std::free(base);
}

// The other plain forms would otherwise reach the library's own heap.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
