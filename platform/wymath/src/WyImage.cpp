/*
 * Describes pixel layouts by bit masks and copies images between them. One table of formats serves
 * both to build a descriptor from a format and to find the format of a descriptor. Both public
 * blits go through Blit, which checks the descriptors, clips to the smaller size, then copies
 * whole rows when the layouts match or converts pixel by pixel.
 */
#include "WyImage.h"

#include <bit>
#include <cstddef>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

namespace {

struct FormatInfo {
    WyPixelFormat format;
    int bpp;
    uint32_t r, g, b, a;
};

constexpr FormatInfo kFormats[] = {
    {WY_PF_32_ARGB8888, 32, WYMASK_ARGB8888_R, WYMASK_ARGB8888_G, WYMASK_ARGB8888_B, WYMASK_ARGB8888_A},
    {WY_PF_32_RGB888, 32, WYMASK_ARGB8888_R, WYMASK_ARGB8888_G, WYMASK_ARGB8888_B, 0},
    {WY_PF_24_RGB888, 24, WYMASK_ARGB8888_R, WYMASK_ARGB8888_G, WYMASK_ARGB8888_B, 0},
    {WY_PF_16_RGB565, 16, WYMASK_RGB565_R, WYMASK_RGB565_G, WYMASK_RGB565_B, 0},
    {WY_PF_16_RGB555, 16, WYMASK_RGB555_R, WYMASK_RGB555_G, WYMASK_RGB555_B, 0},
    {WY_PF_16_ARGB1555, 16, WYMASK_RGB555_R, WYMASK_RGB555_G, WYMASK_RGB555_B, WYMASK_ARGB1555_A},
    {WY_PF_16_ARGB4444, 16, WYMASK_ARGB4444_R, WYMASK_ARGB4444_G, WYMASK_ARGB4444_B, WYMASK_ARGB4444_A},
    {WY_PF_8_RGB332, 8, WYMASK_RGB332_R, WYMASK_RGB332_G, WYMASK_RGB332_B, 0},
    {WY_PF_32_ABGR8888, 32, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u},
};

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// Splits a mask into shift and width. An empty mask is accepted and marks an absent channel; one
// with gaps is refused, since Rescale works on a single run of bits.
bool MakeChannel(uint32_t mask, int bpp, Channel& c) {
    c.mask = mask;
    if (!mask) return true;
    // The depth test comes first because shifting a 32-bit value by 32 is undefined.
    if (bpp < 32 && (mask >> bpp) != 0) return false;  // wider than the pixel
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // Mask 0x7E0 gives run 0x3F, and 0x40 & 0x3F is 0; mask 0x5 gives 0x6 & 0x5 = 4 and fails.
    const uint64_t run = uint64_t(mask) >> c.shift;
    return ((run + 1) & run) == 0;  // one contiguous run of bits
}

// A channel value of n bits as m bits: widened by repeating its bits from
// the top, narrowed by dropping its low bits.
inline uint32_t Rescale(uint32_t v, int n, int m) {
    if (n == m) return v;
    if (n > m) return v >> (n - m);
    uint64_t r = uint64_t(v) << (m - n);
    // The filled part doubles each pass: 5-bit 22 is shifted to 176, then 176 | 5 = 181 in 8 bits.
    // n must be at least 1, or s stays 0 and the loop never ends; Blit calls this only for
    // channels with a source mask.
    for (int s = n; s < m; s *= 2) r |= r >> s;
    return uint32_t(r & ((uint64_t(1) << m) - 1));
}

inline uint32_t ReadPixel(const unsigned char* p, int bytes) {
    // Starts at zero because a 24-bit read fills only three of the four bytes.
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bytes));
    return v;
}

inline void WritePixel(unsigned char* p, int bytes, uint32_t v) { std::memcpy(p, &v, size_t(bytes)); }

bool ValidBpp(int bpp) { return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

ptrdiff_t Pitch(const WyImageDesc& d, int width) {
    // A negative pitch is used as given, so rows can run backwards from the pointer.
    if (d.BytesPerLine != 0) return d.BytesPerLine;
    const int w = d.Width > 0 ? d.Width : width;
    return ptrdiff_t(w) * (d.BitsPerPixel / 8);
}

int Blit(const void* src, const WyImageDesc* sf, void* dst, const WyImageDesc* df, bool flip) {
    if (!src || !sf || !dst || !df) return 0;
    if (!ValidBpp(sf->BitsPerPixel) || !ValidBpp(df->BitsPerPixel)) return 0;
    Channel sc[4], dc[4];
    const uint32_t smasks[4] = {sf->RedMask, sf->GreenMask, sf->BlueMask, sf->AlphaMask};
    const uint32_t dmasks[4] = {df->RedMask, df->GreenMask, df->BlueMask, df->AlphaMask};
    for (int i = 0; i < 4; ++i)
        if (!MakeChannel(smasks[i], sf->BitsPerPixel, sc[i]) || !MakeChannel(dmasks[i], df->BitsPerPixel, dc[i]))
            return 0;
    // Identical layouts are copied raw, so images with no masks at all are accepted here, though
    // they could not be converted.
    const bool same = sf->BitsPerPixel == df->BitsPerPixel && std::memcmp(smasks, dmasks, sizeof smasks) == 0;
    const bool srcMasked = sc[0].mask | sc[1].mask | sc[2].mask | sc[3].mask;
    const bool dstMasked = dc[0].mask | dc[1].mask | dc[2].mask | dc[3].mask;
    if (!same && (!srcMasked || !dstMasked)) return 0;

    int w = sf->Width, h = sf->Height;
    if (df->Width > 0 && df->Width < w) w = df->Width;
    if (df->Height > 0 && df->Height < h) h = df->Height;
    if (w < 0 || h < 0) return 0;
    if (w == 0 || h == 0) return 1;

    const int sb = sf->BitsPerPixel / 8, db = df->BitsPerPixel / 8;
    const ptrdiff_t sp = Pitch(*sf, w), dp = Pitch(*df, w);
    const auto* s0 = static_cast<const unsigned char*>(src);
    auto* d0 = static_cast<unsigned char*>(dst);

    for (int y = 0; y < h; ++y) {
        const unsigned char* s = s0 + ptrdiff_t(y) * sp;
        // Flipping mirrors within the clipped height: with h = 3, source row 0 goes to destination
        // row 2, even if the destination is taller.
        unsigned char* d = d0 + ptrdiff_t(flip ? h - 1 - y : y) * dp;
        if (same) {
            std::memmove(d, s, size_t(w) * size_t(sb));
            continue;
        }
        for (int x = 0; x < w; ++x, s += sb, d += db) {
            const uint32_t in = ReadPixel(s, sb);
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                if (!dc[c].mask) continue;
                uint32_t v;
                if (sc[c].mask)
                    v = Rescale((in & sc[c].mask) >> sc[c].shift, sc[c].bits, dc[c].bits);
                else
                    v = c == 3 ? dc[c].mask >> dc[c].shift : 0;  // no alpha in the source: opaque
                out |= (v << dc[c].shift) & dc[c].mask;
            }
            WritePixel(d, db, out);
        }
    }
    return 1;
}

}  // namespace

WyImageDesc WyMakeImageDesc(WyPixelFormat format, int width, int height) {
    WyImageDesc d;
    d.Width = width;
    d.Height = height;
    // A format not in the table leaves the depth, pitch and masks as WyImageDesc initialises them.
    // Rows get no padding: 5 pixels at 24 bits make 15 bytes.
    for (const FormatInfo& f : kFormats) {
        if (f.format != format) continue;
        d.BitsPerPixel = f.bpp;
        d.BytesPerLine = width * (f.bpp / 8);
        d.RedMask = f.r;
        d.GreenMask = f.g;
        d.BlueMask = f.b;
        d.AlphaMask = f.a;
    }
    return d;
}

WyPixelFormat WyGetPixelFormat(const WyImageDesc& d) {
    // Depth and all four masks must match exactly, so the alpha mask alone can tell two 32-bit
    // formats apart.
    for (const FormatInfo& f : kFormats)
        if (f.bpp == d.BitsPerPixel && f.r == d.RedMask && f.g == d.GreenMask && f.b == d.BlueMask &&
            f.a == d.AlphaMask)
            return f.format;
    return WY_PF_UNKNOWN;
}

void WyGetBitCounts(const WyImageDesc* format, int* a, int* r, int* g, int* b) {
    // A null format reports the counts of a default descriptor.
    const WyImageDesc d = format ? *format : WyImageDesc();
    if (a) *a = std::popcount(d.AlphaMask);
    if (r) *r = std::popcount(d.RedMask);
    if (g) *g = std::popcount(d.GreenMask);
    if (b) *b = std::popcount(d.BlueMask);
}

int WyDoBlitUpsideDown(const void* src, const WyImageDesc* srcFormat, void* dst, const WyImageDesc* dstFormat) {
    return Blit(src, srcFormat, dst, dstFormat, true);
}

int WyDoBlit(const void* src, const WyImageDesc* srcFormat, void* dst, const WyImageDesc* dstFormat) {
    return Blit(src, srcFormat, dst, dstFormat, false);
}
