// Image format records and pixel conversion.
#pragma once

#include <cstdint>
#include <type_traits>

// An image format: 32 bytes, eight 32-bit words. Width, height and bytes per
// line may be 0 (a format only) or -1 (no image yet) in some records.
struct WyImageDesc {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerLine = 0;
    int32_t BitsPerPixel = 0;
    uint32_t RedMask = 0;
    uint32_t GreenMask = 0;
    uint32_t BlueMask = 0;
    uint32_t AlphaMask = 0;
};
using WyImageFormat = WyImageDesc;

static_assert(sizeof(WyImageDesc) == 32 && std::is_trivially_copyable_v<WyImageDesc> &&
              std::is_standard_layout_v<WyImageDesc>);

// The pixel formats the library knows by name. Pixels are little-endian
// words of BitsPerPixel bits (24-bit pixels: blue, green, red bytes).
enum WyPixelFormat : int {
    WY_PF_UNKNOWN = 0,
    WY_PF_32_ARGB8888,  // a 0xFF000000 r 0x00FF0000 g 0x0000FF00 b 0x000000FF
    WY_PF_32_RGB888,    // as above without alpha
    WY_PF_24_RGB888,    // r 0xFF0000 g 0x00FF00 b 0x0000FF
    WY_PF_16_RGB565,    // r 0xF800 g 0x07E0 b 0x001F
    WY_PF_16_RGB555,    // r 0x7C00 g 0x03E0 b 0x001F
    WY_PF_16_ARGB1555,  // a 0x8000 and 555
    WY_PF_16_ARGB4444,  // a 0xF000 r 0x0F00 g 0x00F0 b 0x000F
    WY_PF_8_RGB332,     // r 0xE0 g 0x1C b 0x03
    WY_PF_32_ABGR8888,  // a 0xFF000000 b 0x00FF0000 g 0x0000FF00 r 0x000000FF
};

// The masks of each named format.
inline constexpr uint32_t WYMASK_ARGB8888_A = 0xFF000000u, WYMASK_ARGB8888_R = 0x00FF0000u,
                          WYMASK_ARGB8888_G = 0x0000FF00u, WYMASK_ARGB8888_B = 0x000000FFu;
inline constexpr uint32_t WYMASK_RGB565_R = 0xF800u, WYMASK_RGB565_G = 0x07E0u, WYMASK_RGB565_B = 0x001Fu;
inline constexpr uint32_t WYMASK_RGB555_R = 0x7C00u, WYMASK_RGB555_G = 0x03E0u, WYMASK_RGB555_B = 0x001Fu,
                          WYMASK_ARGB1555_A = 0x8000u;
inline constexpr uint32_t WYMASK_ARGB4444_A = 0xF000u, WYMASK_ARGB4444_R = 0x0F00u, WYMASK_ARGB4444_G = 0x00F0u,
                          WYMASK_ARGB4444_B = 0x000Fu;
inline constexpr uint32_t WYMASK_RGB332_R = 0xE0u, WYMASK_RGB332_G = 0x1Cu, WYMASK_RGB332_B = 0x03u;

// A description of the named format; bytes per line = width x bytes per
// pixel. WY_PF_UNKNOWN gives all zero except the size.
WyImageDesc WyMakeImageDesc(WyPixelFormat format, int width, int height);
// The named format with the bits per pixel and masks of desc, or
// WY_PF_UNKNOWN.
WyPixelFormat WyGetPixelFormat(const WyImageDesc& desc);

// Number of bits set in each mask of format. Null outputs are skipped.
void WyGetBitCounts(const WyImageDesc* format, int* a, int* r, int* g, int* b);
inline void WyGetBitCounts(const WyImageDesc& format, int* a, int* r, int* g, int* b) {
    WyGetBitCounts(&format, a, r, g, b);
}

// Copies the pixels of src (laid out as srcFormat) into dst (laid out as
// dstFormat), converting each pixel through its masks; rows are reversed:
// the first row of src becomes the last row of dst.
//  - Any bits per pixel of 8, 16, 24 or 32 with masks converts to any other.
//    Channels are widened by repeating their bits (5-bit 0x10 is 0x84 in 8
//    bits) and narrowed by dropping low bits. A channel absent from the
//    source gives 0, except alpha, which gives opaque.
//  - Formats with equal bits per pixel and masks (paletted 8-bit images
//    without masks included) are copied as they are.
//  - The size is the source's width and height, reduced to the
//    destination's where that is given (non-zero) and smaller. A bytes per
//    line of 0 stands for width x bytes per pixel; a negative one walks rows
//    upwards in memory from the given pointer.
// Answers 1, or 0 (nothing written) for a null argument, a bits per pixel
// other than 8, 16, 24 or 32, a mask wider than the pixel, or a conversion
// without masks.
int WyDoBlitUpsideDown(const void* src, const WyImageDesc* srcFormat, void* dst, const WyImageDesc* dstFormat);
// The same conversion keeping the rows in order.
int WyDoBlit(const void* src, const WyImageDesc* srcFormat, void* dst, const WyImageDesc* dstFormat);
inline int WyDoBlitUpsideDown(const void* src, const WyImageDesc& srcFormat, void* dst, const WyImageDesc& dstFormat) {
    return WyDoBlitUpsideDown(src, &srcFormat, dst, &dstFormat);
}
inline int WyDoBlit(const void* src, const WyImageDesc& srcFormat, void* dst, const WyImageDesc& dstFormat) {
    return WyDoBlit(src, &srcFormat, dst, &dstFormat);
}
