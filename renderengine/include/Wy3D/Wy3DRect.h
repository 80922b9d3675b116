// The integer rectangle the engine and its render engines pass each other
// (a buffer copy's, a 2D entity's, a render context's, pixels transferred).
#pragma once

#include <cstdint>

struct QZRECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
