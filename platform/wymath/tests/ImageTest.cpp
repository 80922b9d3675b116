/*
 * Checks the image descriptions and the blitters that convert pixels between formats. For the
 * conversion table, pixels are written as integers, Pack lays them out as bytes, a blit converts
 * them, and Unpack turns the result back into integers to compare with fixed expected values.
 * Later tests go straight to memory with padded rows or guard values, to pin down row order,
 * pitch, clipping and refusal. A blit is expected to return 1 when it has copied the image and 0
 * when it refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WyImage.h"

namespace {

// Pixels of a w x h image in the given format, packed row after row.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& pixels, int bpp) {
    // Bytes go out lowest first, so 24-bit 0x123456 is stored as 56 34 12 whatever the byte order
    // of the host.
    std::vector<uint8_t> out;
    for (uint32_t p : pixels)
        for (int i = 0; i < bpp / 8; ++i) out.push_back(uint8_t(p >> (8 * i)));
    return out;
}

// Inverse of Pack for the same bpp. The loop bound stops before an incomplete pixel at the end, so
// stray bytes are dropped.
std::vector<uint32_t> Unpack(const std::vector<uint8_t>& bytes, int bpp) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + bpp / 8 <= bytes.size(); i += bpp / 8) {
        uint32_t v = 0;
        for (int k = 0; k < bpp / 8; ++k) v |= uint32_t(bytes[i + k]) << (8 * k);
        out.push_back(v);
    }
    return out;
}

}  // namespace

TEST(WyMathImage, DescriptionLayoutAndNamedFormats) {
    // Fixes the field offsets at compile time, so a reordering or resizing that moves these fields
    // stops the build.
    static_assert(offsetof(WyImageDesc, BitsPerPixel) == 12 && offsetof(WyImageDesc, AlphaMask) == 28);
    const WyImageDesc d = WyMakeImageDesc(WY_PF_16_RGB565, 10, 4);
    EXPECT_EQ(d.Width, 10);
    EXPECT_EQ(d.Height, 4);
    EXPECT_EQ(d.BytesPerLine, 20);
    EXPECT_EQ(d.BitsPerPixel, 16);
    EXPECT_EQ(d.RedMask, 0xF800u);
    EXPECT_EQ(d.GreenMask, 0x07E0u);
    EXPECT_EQ(d.BlueMask, 0x001Fu);
    EXPECT_EQ(d.AlphaMask, 0u);
    for (WyPixelFormat f : {WY_PF_32_ARGB8888, WY_PF_32_RGB888, WY_PF_24_RGB888, WY_PF_16_RGB565, WY_PF_16_RGB555,
                            WY_PF_16_ARGB1555, WY_PF_16_ARGB4444, WY_PF_8_RGB332, WY_PF_32_ABGR8888})
        EXPECT_EQ(WyGetPixelFormat(WyMakeImageDesc(f, 1, 1)), f);
    // Narrowing green to 0x03E0 leaves bit 10 in no mask. Masks that match no named format must
    // come back as unknown, not as the nearest format.
    WyImageDesc odd = WyMakeImageDesc(WY_PF_16_RGB565, 1, 1);
    odd.GreenMask = 0x03E0;
    EXPECT_EQ(WyGetPixelFormat(odd), WY_PF_UNKNOWN);
}

TEST(WyMathImage, BitCounts) {
    struct Case {
        WyPixelFormat f;
        int a, r, g, b;
    };
    const Case cases[] = {{WY_PF_32_ARGB8888, 8, 8, 8, 8}, {WY_PF_24_RGB888, 0, 8, 8, 8},
                          {WY_PF_16_RGB565, 0, 5, 6, 5},   {WY_PF_16_ARGB1555, 1, 5, 5, 5},
                          {WY_PF_16_ARGB4444, 4, 4, 4, 4}, {WY_PF_8_RGB332, 0, 3, 3, 2}};
    for (const Case& c : cases) {
        const WyImageDesc d = WyMakeImageDesc(c.f, 1, 1);
        // Starting at -1 exposes a count that is never written, since 0 is a valid answer for
        // formats without alpha.
        int a = -1, r = -1, g = -1, b = -1;
        WyGetBitCounts(&d, &a, &r, &g, &b);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    int r = -1;
    const WyImageDesc d = WyMakeImageDesc(WY_PF_16_RGB565, 1, 1);
    // Callers may pass null for counts they do not want; this call also covers passing the
    // description by reference.
    WyGetBitCounts(d, nullptr, &r, nullptr, nullptr);
    EXPECT_EQ(r, 5);
}

TEST(WyMathImage, ConvertsPixelsExactly) {
    struct Case {
        const char* name;
        WyPixelFormat from, to;
        std::vector<uint32_t> in, out;
    };
    // Widening repeats a channel's top bits in the new low bits: 565 value 0x8410 holds 16, 32 and
    // 16, which become 0x84, 0x82 and 0x84. Narrowing drops low bits without rounding, so 0x070307
    // turns black in 565, and alpha 0x7F becomes 0 in 1555 while 0x80 becomes 1. A source without
    // alpha yields opaque pixels, and 555 ignores bit 15, so 0x8000 reads as black. The same rules
    // hold between 16-bit formats: 555 green 16 becomes 33 in 565.
    const Case cases[] = {
        {"565 to 8888",
         WY_PF_16_RGB565,
         WY_PF_32_ARGB8888,
         {0xF800, 0x07E0, 0x001F, 0x8410, 0x0000, 0xFFFF},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFF000000, 0xFFFFFFFF}},
        {"8888 to 565",
         WY_PF_32_ARGB8888,
         WY_PF_16_RGB565,
         {0x80FF0000, 0x0000FF00, 0xFF0000FF, 0xFF848284, 0xFF070307},
         {0xF800, 0x07E0, 0x001F, 0x8410, 0x0000}},
        {"555 to 8888",
         WY_PF_16_RGB555,
         WY_PF_32_ARGB8888,
         {0x7C00, 0x03E0, 0x001F, 0x4210, 0x8000},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFF000000}},
        {"8888 to 555",
         WY_PF_32_ARGB8888,
         WY_PF_16_RGB555,
         {0xFFFF0000, 0xFF848484, 0xFF080808},
         {0x7C00, 0x4210, 0x0421}},
        {"1555 to 8888",
         WY_PF_16_ARGB1555,
         WY_PF_32_ARGB8888,
         {0x7C00, 0xFC00, 0x83E0},
         {0x00FF0000, 0xFFFF0000, 0xFF00FF00}},
        {"8888 to 1555", WY_PF_32_ARGB8888, WY_PF_16_ARGB1555, {0x7FFF0000, 0x80FF0000}, {0x7C00, 0xFC00}},
        {"4444 to 8888",
         WY_PF_16_ARGB4444,
         WY_PF_32_ARGB8888,
         {0xF000, 0x0F00, 0x80F1, 0x7A5C},
         {0xFF000000, 0x00FF0000, 0x8800FF11, 0x77AA55CC}},
        {"8888 to 4444",
         WY_PF_32_ARGB8888,
         WY_PF_16_ARGB4444,
         {0x77AA55CC, 0xFFFFFFFF, 0x0F0F0F0F},
         {0x7A5C, 0xFFFF, 0x0000}},
        {"24 to 8888", WY_PF_24_RGB888, WY_PF_32_ARGB8888, {0x123456, 0xFFFFFF}, {0xFF123456, 0xFFFFFFFF}},
        {"8888 to 24", WY_PF_32_ARGB8888, WY_PF_24_RGB888, {0x00123456, 0x80ABCDEF}, {0x123456, 0xABCDEF}},
        {"24 to 565", WY_PF_24_RGB888, WY_PF_16_RGB565, {0xFF8000}, {0xFC00}},
        {"565 to 24", WY_PF_16_RGB565, WY_PF_24_RGB888, {0xFC00}, {0xFF8200}},
        {"565 to 555", WY_PF_16_RGB565, WY_PF_16_RGB555, {0xFFFF, 0x07E0, 0x0020}, {0x7FFF, 0x03E0, 0x0000}},
        {"555 to 565", WY_PF_16_RGB555, WY_PF_16_RGB565, {0x7FFF, 0x0210}, {0xFFFF, 0x0430}},
        {"332 to 8888",
         WY_PF_8_RGB332,
         WY_PF_32_ARGB8888,
         {0xE0, 0x1C, 0x03, 0x49},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF494955}},
        {"8888 to ABGR", WY_PF_32_ARGB8888, WY_PF_32_ABGR8888, {0x11223344}, {0x11443322}},
        {"X888 to 8888", WY_PF_32_RGB888, WY_PF_32_ARGB8888, {0x00123456}, {0xFF123456}},
    };
    for (const Case& c : cases) {
        const int w = int(c.in.size());
        // With a height of 1, the upside-down blit cannot affect the pixel order here.
        const WyImageDesc sf = WyMakeImageDesc(c.from, w, 1), df = WyMakeImageDesc(c.to, w, 1);
        const std::vector<uint8_t> src = Pack(c.in, sf.BitsPerPixel);
        // The 0xCD fill makes a pixel that the blit failed to write show up as a mismatch.
        std::vector<uint8_t> dst(size_t(w) * size_t(df.BitsPerPixel / 8), 0xCD);
        ASSERT_EQ(WyDoBlitUpsideDown(src.data(), &sf, dst.data(), &df), 1) << c.name;
        const std::vector<uint32_t> got = Unpack(dst, df.BitsPerPixel);
        ASSERT_EQ(got.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.out[i]) << c.name << " pixel " << i << std::hex << " got 0x" << got[i];
    }
}

TEST(WyMathImage, RowsAreReversedAndPitchesHonoured) {
    // 2 x 3 in 565 with rows padded to 8 bytes, into 8888 tightly packed.
    WyImageDesc sf = WyMakeImageDesc(WY_PF_16_RGB565, 2, 3);
    // Two 565 pixels need only 4 bytes, so the 0xAAAA words are padding; a blit that derived the
    // pitch from the width would read them as pixels.
    sf.BytesPerLine = 8;
    const uint16_t rows[3][4] = {
        {0xF800, 0x07E0, 0xAAAA, 0xAAAA}, {0x001F, 0xFFFF, 0xAAAA, 0xAAAA}, {0x0000, 0xF800, 0xAAAA, 0xAAAA}};
    const WyImageDesc df = WyMakeImageDesc(WY_PF_32_ARGB8888, 2, 3);
    uint32_t out[6] = {};
    ASSERT_EQ(WyDoBlitUpsideDown(rows, &sf, out, &df), 1);
    const uint32_t flipped[6] = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], flipped[i]) << i;
    // The same source through WyDoBlit keeps its row order, so both directions are checked against
    // one set of rows.
    ASSERT_EQ(WyDoBlit(rows, sf, out, df), 1);
    const uint32_t straight[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFF0000};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], straight[i]) << i;
}

TEST(WyMathImage, SameFormatCopiesRawIncludingPalettedImages) {
    WyImageDesc pal;  // 8-bit indices, no masks
    pal.Width = 3;
    pal.Height = 2;
    pal.BytesPerLine = 4;
    pal.BitsPerPixel = 8;
    // The 99 and 77 bytes are padding in source and destination. That 77 survives shows that only
    // Width pixels per row are copied, not the whole 4-byte pitch.
    const uint8_t src[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    uint8_t dst[8] = {0, 0, 0, 77, 0, 0, 0, 77};
    ASSERT_EQ(WyDoBlitUpsideDown(src, &pal, dst, &pal), 1);
    const uint8_t expected[8] = {4, 5, 6, 77, 1, 2, 3, 77};  // padding untouched
    EXPECT_EQ(std::memcmp(dst, expected, 8), 0);
    // Indices cannot become colours without a palette.
    const WyImageDesc rgb = WyMakeImageDesc(WY_PF_32_ARGB8888, 3, 2);
    uint32_t out[6];
    EXPECT_EQ(WyDoBlitUpsideDown(src, &pal, out, &rgb), 0);
}

TEST(WyMathImage, SmallerDestinationClipsAndBadFormatsAreRefused) {
    // Pixels carry their index, so dst[2] holding 4 shows that the second row starts at the
    // source's own pitch, with the right and bottom of the larger image cut off.
    const WyImageDesc big = WyMakeImageDesc(WY_PF_32_ARGB8888, 4, 4);
    const WyImageDesc small = WyMakeImageDesc(WY_PF_32_ARGB8888, 2, 2);
    uint32_t src[16];
    for (int i = 0; i < 16; ++i) src[i] = 0xFF000000u | uint32_t(i);
    uint32_t dst[4 + 1] = {0, 0, 0, 0, 0x12345678};
    ASSERT_EQ(WyDoBlit(src, &big, dst, &small), 1);
    EXPECT_EQ(dst[0], 0xFF000000u);
    EXPECT_EQ(dst[1], 0xFF000001u);
    EXPECT_EQ(dst[2], 0xFF000004u);
    EXPECT_EQ(dst[3], 0xFF000005u);
    EXPECT_EQ(dst[4], 0x12345678u);  // nothing written past the destination

    WyImageDesc bad12 = big;
    bad12.BitsPerPixel = 12;
    WyImageDesc gapMask = big;
    gapMask.RedMask = 0x00F0F000;  // not one run of bits
    WyImageDesc wideMask = WyMakeImageDesc(WY_PF_16_RGB565, 4, 4);
    wideMask.RedMask = 0x1F0000;  // beyond 16 bits
    WyImageDesc noImage = big;
    noImage.Width = -1;
    noImage.Height = -1;
    struct Case {
        const char* name;
        const void* src;
        const WyImageDesc* sf;
        void* dst;
        const WyImageDesc* df;
    };
    uint32_t out[16];
    // Each case spoils one argument and leaves the rest usable, so a refusal can be put down to
    // that argument.
    const Case cases[] = {
        {"null source", nullptr, &big, out, &big},      {"null format", src, nullptr, out, &big},
        {"null destination", src, &big, nullptr, &big}, {"12 bits", src, &bad12, out, &big},
        {"split mask", src, &gapMask, out, &big},       {"mask wider than pixel", src, &wideMask, out, &big},
        {"no image yet", src, &noImage, out, &big},
    };
    for (const Case& c : cases) {
        // Refilled per case so that a stray write shows under the case that made it.
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(WyDoBlitUpsideDown(c.src, c.sf, c.dst, c.df), 0) << c.name;
        EXPECT_EQ(out[0], 0xEEEEEEEEu) << c.name;
    }
}
