// What a thread read about windows under a lock, kept by handle together with
// the epoch it was read in, so that the next read of the same window takes
// neither the lock nor the look-up while the epoch stays. Handles are never
// used again, so an entry stays right until whatever guards its value moves
// the epoch on. Each thread keeps its own (thread_local), with a few entries:
// a thread mostly talks to a few windows at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/windef.h"

namespace winsys {

template <class Value>
class HandleCache {
public:
    // The value kept for the window, or null when it was not kept in this epoch.
    const Value* Find(HWND hwnd, std::uint64_t epoch) const {
        const Entry& e = Slot(hwnd);
        return e.hwnd == hwnd && e.epoch == epoch ? &e.value : nullptr;
    }
    // `epoch` as read under the same lock as the value.
    void Keep(HWND hwnd, const Value& value, std::uint64_t epoch) { Slot(hwnd) = Entry{hwnd, value, epoch}; }

private:
    struct Entry {
        HWND hwnd = nullptr;
        Value value{};
        std::uint64_t epoch = 0;  // epochs start at 1: an entry never kept matches nothing
    };
    static constexpr std::size_t kEntries = 16;  // a power of two
    static constexpr int kHandleStep = 2;        // handles go up in fours

    static std::size_t Index(HWND hwnd) {
        return (reinterpret_cast<std::uintptr_t>(hwnd) >> kHandleStep) & (kEntries - 1);
    }
    Entry& Slot(HWND hwnd) { return entries_[Index(hwnd)]; }
    const Entry& Slot(HWND hwnd) const { return entries_[Index(hwnd)]; }

    Entry entries_[kEntries];
};

}  // namespace winsys
