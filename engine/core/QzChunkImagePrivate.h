// Checking a chunk's image where it lies, without reading it into a chunk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Qz2/QzTypes.h"

// Whether the `size` bytes at `image` hold a chunk's image that a chunk
// reads (its header, data and position lists within the bytes, every
// position naming a data word), with the image's class and data words.
// A chunk's ConvertFromBuffer takes exactly these, short of memory.
bool QzChunkImageValid(const void* image, std::size_t size, QZ_CLASSID& classId, std::uint32_t& dataSize);
