// A 32-bit memory surface: what every top-level window, memory bitmap and DIB
// section draws into. Pixels are stored top-down, 0xAARRGGBB in a uint32_t
// (bytes B, G, R, A in memory, as a 32-bit DIB).
#pragma once

#include <cstdint>
#include <vector>

namespace winsys {

struct Surface {
    int width = 0;
    int height = 0;
    int stride = 0;                    // in pixels; negative when rows are stored bottom-up
    std::uint32_t* bits = nullptr;     // first pixel of the top row
    std::vector<std::uint32_t> owned;  // storage when the surface owns its pixels

    void Allocate(int w, int h) {
        width = w;
        height = h;
        stride = w;
        owned.assign(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0), 0u);
        bits = owned.empty() ? nullptr : owned.data();
    }
    std::uint32_t* Row(int y) { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
    const std::uint32_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
};

}  // namespace winsys
