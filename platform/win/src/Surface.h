// A 32-bit memory surface: what every top-level window, memory bitmap and DIB
// section draws into. Pixels are stored top-down, 0xAARRGGBB in a uint32_t
// (bytes B, G, R, A in memory, as a 32-bit DIB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Pixels [p, p + n) set to `pixel`. A plain loop of 32-bit stores is what
// the compiler makes of a fill at -O2, several times slower per pixel than
// the library's copy: a run is filled a block at a time, and a long one by
// copying what is filled already onto what follows, in doubling steps.
inline void FillPixels(std::uint32_t* p, std::size_t n, std::uint32_t pixel) {
    constexpr std::size_t kBlock = 8;
    if (n < kBlock) {
        for (std::size_t i = 0; i < n; ++i) p[i] = pixel;
        return;
    }
    std::uint32_t block[kBlock];
    for (std::uint32_t& b : block) b = pixel;
    std::memcpy(p, block, sizeof block);
    std::size_t filled = kBlock;
    while (filled < n) {
        const std::size_t more = filled < n - filled ? filled : n - filled;
        std::memcpy(p + filled, p, more * sizeof *p);
        filled += more;
    }
}

}  // namespace winsys
