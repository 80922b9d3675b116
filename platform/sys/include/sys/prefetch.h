// Asking the memory for data ahead of its use, without waiting for it: when
// and how far ahead, docs/benchmarks.md, "Reads asked ahead".
#pragma once

#include <cstddef>
#include <cstdint>

namespace sys {

// Every cache line the `bytes` from `at` touch, the last included when
// they do not start on one.
inline void AskFor(const void* at, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    const auto from = reinterpret_cast<std::uintptr_t>(at) & ~(kLine - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(at) + bytes;
    for (std::uintptr_t line = from; line < to; line += kLine) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace sys
