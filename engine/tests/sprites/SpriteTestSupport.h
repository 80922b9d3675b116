// The engine started on the OpenGL render engine for one sprite test, and
// small helpers over chunks.
#pragma once

#include <cstdint>
#include <vector>

#include "QzTestEngine.h"

class QzStateChunk;

namespace spritetest {

using Engine = qztest::Engine;

// The 32-bit words after identifier `id` in the chunk (as many as asked);
// empty when the chunk lacks the identifier.
std::vector<std::uint32_t> WordsAfter(QzStateChunk* chunk, std::uint32_t id, int count);
bool Has(QzStateChunk* chunk, std::uint32_t id);

}  // namespace spritetest
