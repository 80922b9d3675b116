// Colours of the math library.
#pragma once

#include <cstdint>
#include <type_traits>

// Four floats, each nominally 0 to 1.
struct WyColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr WyColor() = default;
    constexpr WyColor(float ar, float ag, float ab, float aa = 1.0f) : r(ar), g(ag), b(ab), a(aa) {}

    // Each of four 0-255 integers divided by 255.
    static constexpr WyColor FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // From a 0xAARRGGBB word, each byte divided by 255.
    static constexpr WyColor FromARGB(uint32_t argb) {
        return FromBytes(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
    }
    // The packed 0xAARRGGBB form, as RGBAFTOCOLOR.
    uint32_t ToARGB() const;
    // 0xFF000000 | r x 255 << 16 | g x 255 << 8 | b x 255, each product
    // truncated (components clamped to [0, 1] first), alpha always 255.
    uint32_t ToOpaqueARGB() const;

    constexpr bool operator==(const WyColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const WyColor& o) const { return !(*this == o); }
};

static_assert(sizeof(WyColor) == 16 && std::is_trivially_copyable_v<WyColor> && std::is_standard_layout_v<WyColor>);

// Packs four 0-1 floats as 0xAARRGGBB. Each component is clamped to [0, 1]
// (NaN counts as 0) and rounded to the nearest of 0-255, so that a byte
// divided by 255 packs back to the same byte.
uint32_t RGBAFTOCOLOR(float r, float g, float b, float a);
