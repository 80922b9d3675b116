// The engine started on the OpenGL render engine for one sprite test, and
// small helpers over chunks.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "Qz2/Qz2dEntity.h"
#include "QzTestEngine.h"

class QzStateChunk;

// Comparisons of the engine rectangle for the expectations (found by
// argument lookup, so at global scope).
inline bool operator==(const QZRECT& a, const QZRECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const QZRECT& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace spritetest {

using Engine = qztest::Engine;

// The 32-bit words after identifier `id` in the chunk (as many as asked);
// empty when the chunk lacks the identifier.
std::vector<std::uint32_t> WordsAfter(QzStateChunk* chunk, std::uint32_t id, int count);
bool Has(QzStateChunk* chunk, std::uint32_t id);

}  // namespace spritetest
