// The pictures of the resource tests, drawn by formula: the generator writes
// them as files for the test scripts, the tests compare loaded pixels
// against the same formulas.
#pragma once

#include <cstdint>

#include "ArtFiles.h"

namespace testart {

// 0x00RRGGBB of the bitmaps' pixel (x, y), by the number of colours.
inline std::uint32_t Bits24(int x, int y) {
    return (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 11) << 8) | 0x80;
}
inline std::uint32_t Bits8(int x, int y) {
    static const std::uint32_t kColors[5] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return kColors[(x + 2 * y) % 5];
}
inline std::uint32_t Bits4(int x, int y) {
    return ((x / 2 + y) % 3) == 0 ? 0x808000 : ((x + y) % 2 ? 0x008080 : 0x800080);
}
inline std::uint32_t Bits1(int x, int y) { return ((x ^ y) & 1) ? 0xFFFFFF : 0x000000; }

struct BitmapCase {
    const char* file;
    int width, height, bpp;
    std::uint32_t (*pixel)(int, int);
};
inline const BitmapCase kBitmaps[] = {
    {"bits24.bmp", 63, 23, 24, Bits24},
    {"bits8.bmp", 9, 5, 8, Bits8},
    {"bits4.bmp", 7, 6, 4, Bits4},
    {"bits1.bmp", 10, 3, 1, Bits1},
};

inline zart::Image Picture(const BitmapCase& c) {
    zart::Image img(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) img.Set(x, y, zart::Opaque(c.pixel(x, y)));
    return img;
}

// The icon: a 32 x 32 image (a red square 8..24 with a green centre pixel
// block 14..18) and a 16 x 16 one (a blue square 4..12), transparent around.
inline zart::Image Icon32() {
    zart::Image img(32, 32);
    img.Fill(8, 8, 24, 24, zart::Opaque(0xFF0000));
    img.Fill(14, 14, 18, 18, zart::Opaque(0x00FF00));
    return img;
}
inline zart::Image Icon16() {
    zart::Image img(16, 16);
    img.Fill(4, 4, 12, 12, zart::Opaque(0x0000FF));
    return img;
}

// The cursor: 32 x 32, a white-edged black block with its hot spot at (5, 9).
constexpr int kHotX = 5, kHotY = 9;
inline zart::Image Cursor() {
    zart::Image img(32, 32);
    img.Fill(2, 2, 16, 20, zart::Opaque(0xFFFFFF));
    img.Fill(3, 3, 15, 19, zart::Opaque(0x000000));
    return img;
}

// The table-only module's bitmap: 40 x 12, orange.
inline zart::Image ModuleBitmap() { return zart::Image(40, 12, zart::Opaque(0xFF8000)); }

}  // namespace testart
