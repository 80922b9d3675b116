// Pictures for the tests: deterministic content at every depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixafel/PixafelImage.h"

namespace pxtest {

// Repeatable test pictures are computed from a hash instead of being loaded from files. The hash
// turns a seed plus a position into bits; one builder uses it for noisy pixels and palettes,
// another draws gradients by arithmetic alone, and a helper encodes either into bytes. The same
// arguments give the same picture, so a test can rebuild or compare it exactly. The hash consists
// of reversible steps, so different inputs give different 32-bit results before callers cut them
// down.
inline std::uint32_t Mix(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

// A picture whose every pixel (and palette entry) differs in a repeatable way.
// `green565` picks 5-6-5 pixels for 16 bits.
inline pixafel::Image Pattern(int w, int h, int bpp, std::uint32_t seed = 1, bool green565 = false,
                              int paletteSize = 0) {
    pixafel::Image img;
    img.Allocate(w, h, bpp);
    if (bpp <= 8) {
        // A size of 0 means the full palette for the depth: 2, 16 or 256 colours.
        const int n = paletteSize ? paletteSize : (1 << bpp);
        for (int i = 0; i < n; ++i) img.palette.push_back(Mix(seed * 977u + static_cast<std::uint32_t>(i)) & 0xFFFFFFu);
    }
    // Blue is the low five bits in both 16-bit layouts, so only the other two masks change.
    if (bpp == 16 && green565) {
        img.redMask = 0xF800;
        img.greenMask = 0x07E0;
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = img.Row(y);
        for (int x = 0; x < w; ++x) {
            // The factor on the row keeps the hash inputs of different pixels apart while the
            // width is at most 7919.
            const std::uint32_t v = Mix(seed + static_cast<std::uint32_t>(y * 7919 + x));
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const unsigned n = static_cast<unsigned>(img.palette.size());
                // The remainder keeps indices inside a short palette. The packed depths below add
                // their bits with OR, which relies on the rows starting at zero.
                const unsigned idx = v % n;
                if (bpp == 1)
                    row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (idx << (7 - (x & 7))));
                else if (bpp == 4)
                    row[x >> 1] = static_cast<std::uint8_t>(row[x >> 1] | (x & 1 ? idx : idx << 4));
                else
                    row[x] = static_cast<std::uint8_t>(idx);
                break;
            }
            case 16:
                row[2 * x] = static_cast<std::uint8_t>(v);
                // For 5-5-5 pixels the unused top bit is kept clear.
                row[2 * x + 1] = static_cast<std::uint8_t>((v >> 8) & (green565 ? 0xFF : 0x7F));
                break;
            case 24:
                for (int i = 0; i < 3; ++i) row[3 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            default:
                for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            }
        }
    }
    return img;
}

// A smooth picture (JPEG-friendly): gradients with a soft circle.
inline pixafel::Image Smooth(int w, int h) {
    pixafel::Image img;
    img.Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Row(y) + 3 * x;
            const int dx = x - w / 2, dy = y - h / 2;
            // The circle has a radius of a third of the width: for 33 the limit is 1089 / 9 = 121,
            // so 11 pixels.
            const bool in = dx * dx + dy * dy < (w * w) / 9;
            // The last column reaches exactly 255. A width of one divides by 1 instead of 0.
            p[0] = static_cast<std::uint8_t>(255 * x / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<std::uint8_t>(255 * y / (h > 1 ? h - 1 : 1));
            p[2] = static_cast<std::uint8_t>(in ? 200 : 60);
        }
    return img;
}

// The result is whatever Encode left in the buffer; tests that depend on success check that it is
// not empty.
inline std::vector<std::uint8_t> EncodeOrDie(const pixafel::Image& img, pixafel::Format f,
                                             pixafel::EncodeOptions o = {}) {
    std::vector<std::uint8_t> out;
    pixafel::Encode(img, f, out, o);
    return out;
}

}  // namespace pxtest
