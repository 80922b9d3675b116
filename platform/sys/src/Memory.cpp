/*
 * Hands out heap blocks as handles and keeps a table with the size and lock count of each live
 * one. Allocation adds an entry, the other calls look the handle up under one mutex, and freeing
 * removes it, so an unknown handle gives ERROR_INVALID_HANDLE rather than reaching the heap.
 * MulDiv stands apart and uses no shared state.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "sys/errors.h"
#include "sys/memory.h"

namespace {

struct Block {
    void* data;
    SIZE_T size;
    int locks;
};

struct Blocks {
    std::mutex lock;
    std::unordered_map<HGLOBAL, Block> map;
};

Blocks& Table() {
    // Allocated once and never deleted, so calls made from static destructors at exit still find a
    // live table.
    static auto* t = new Blocks;
    return *t;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The handle is the block's address, as a fixed block's handle is.
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().map[data] = Block{data, bytes, 0};
    return data;
}

LPVOID GlobalLock(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().map.find(memory);
    if (it == Table().map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second.locks;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().map.find(memory);
    if (it == Table().map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second.locks > 0) --it->second.locks;
    // FALSE means both "no locks left" and "bad handle"; the cleared error tells them apart. After
    // two locks, the first unlock answers TRUE, the second FALSE with ERROR_SUCCESS.
    SetLastError(ERROR_SUCCESS);
    return it->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().map.find(memory);
    if (it == Table().map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.size;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().map.find(memory);
    if (it == Table().map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Block block = it->second;
    // On failure the old block and its entry stay valid. Asking for at least one byte keeps a zero
    // size from freeing the block.
    void* data = std::realloc(block.data, bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > block.size)
        std::memset(static_cast<char*>(data) + block.size, 0, bytes - block.size);
    // The block may have moved, so the entry is filed again under the new address, lock count
    // included; the caller must use the returned handle.
    Table().map.erase(it);
    Table().map[data] = Block{data, bytes, block.locks};
    return data;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    if (!memory) return nullptr;
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().map.find(memory);
    if (it == Table().map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    std::free(it->second.data);
    Table().map.erase(it);
    return nullptr;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long d = denominator;
    bool negative = (product < 0) != (d < 0);
    unsigned long long p = product < 0 ? -static_cast<unsigned long long>(product) : product;
    unsigned long long q = d < 0 ? -static_cast<unsigned long long>(d) : d;
    // Adding half the divisor rounds halves away from zero: -7 * 1 / 2 gives (7 + 1) / 2 = 4, then
    // -4.
    unsigned long long r = (p + q / 2) / q;
    // A negative result may reach 2147483648 in magnitude, a positive one only 2147483647.
    if (r > 0x7FFFFFFFull + (negative ? 1 : 0)) return -1;
    long long result = negative ? -static_cast<long long>(r) : static_cast<long long>(r);
    return static_cast<int>(result);
}
