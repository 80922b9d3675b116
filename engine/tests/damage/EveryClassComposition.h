// A composition that holds an object of every class a file saves: scenes
// and levels, entities with meshes and patch meshes, materials, textures,
// cameras and lights with their targets, curves, a character with body
// parts, keyed, object and IK animations, 2D entities and sprites, a grid
// with layers, a data array, behaviors with parameters, an operation and
// links, attributes, a time line, sounds and synchronisation objects. The
// damaged-file fuzzer and its regression test start from it.
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"

namespace damage {

// Builds the composition in the running engine (the render engine bound);
// its level becomes the current level.
void BuildEveryClassComposition();

// Saves every live object of the engine into `path` with the write mode
// given (0 unpacked, QZFILE_PACK packed).
QZERROR SaveEverything(const char* path, std::uint32_t writeMode);

}  // namespace damage
