/*
 * Turns script text into resource bytes one character at a time: DecodeUtf8 takes a sequence off a
 * string and yields its code point, the form ToCp1252 accepts. Both answer false on failure and
 * leave their outputs, the position included, as they were.
 */
#include "Charset.h"

namespace zrc {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page has no character.
const std::uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool ToCp1252(std::uint32_t cp, std::uint8_t* out) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        *out = static_cast<std::uint8_t>(cp);
        return true;
    }
    // Entry i stands for byte 0x80 + i, so U+2122 at index 25 gives 0x99. Code points 0x80 to 0x9F
    // are not in the table and fail.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == cp) {
            *out = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    return false;
}

// *at must be below s.size().
bool DecodeUtf8(const std::string& s, std::size_t* at, std::uint32_t* cp) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t b = byte(*at);
    int extra;
    std::uint32_t v, min;
    if (b < 0x80) {
        *cp = b;
        ++*at;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, v = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, v = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, v = b & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (*at + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        std::uint8_t c = byte(*at + i);
        if ((c & 0xC0) != 0x80) return false;
        // E2 82 AC runs through 0x2 and 0x82 to 0x20AC.
        v = (v << 6) | (c & 0x3F);
    }
    // C0 80 decodes to 0, below its min of 0x80.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    *cp = v;
    *at += static_cast<std::size_t>(extra) + 1;
    return true;
}

}  // namespace zrc
