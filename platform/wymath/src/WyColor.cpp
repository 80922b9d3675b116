/*
 * Packs float colour channels into one 32-bit word, alpha in the top byte, then red, green and
 * blue; ToARGB rounds to nearest while ToOpaqueARGB truncates.
 */
#include "WyColor.h"

namespace {

uint32_t ToByte(float f) {
    if (!(f > 0.0f)) return 0;  // negative or NaN
    if (f >= 1.0f) return 255;
    return uint32_t(f * 255.0f + 0.5f);
}

}  // namespace

uint32_t RGBAFTOCOLOR(float r, float g, float b, float a) {
    return (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}

uint32_t WyColor::ToARGB() const { return RGBAFTOCOLOR(r, g, b, a); }

namespace {

uint32_t TruncatedByte(float f) {
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    // 0.5 becomes 127 here but 128 in ToByte.
    return uint32_t(f * 255.0f);
}

}  // namespace

uint32_t WyColor::ToOpaqueARGB() const {
    return 0xFF000000u | (TruncatedByte(r) << 16) | (TruncatedByte(g) << 8) | TruncatedByte(b);
}
