// Bitmaps, DIB sections, DIB transfers and every blit (BitBlt, StretchBlt,
// MaskBlt, TransparentBlt), with the general ternary raster operation.
#include <algorithm>
#include <bit>
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif
#include <cstring>

#include "GdiInternal.h"

using namespace gdi;

namespace {

constexpr long long kMaxPixels = 1LL << 27;  // 512 MB of 32-bit pixels

// Describes how the pixels of one row are encoded, for ReadRow and WriteRow. The masks matter for
// 16 and 32 bpp, the colour table for 1, 4 and 8. The table is borrowed, so whatever owns it must
// outlive the format.
struct PixelFormat {
    int bpp = 32;
    // The default masks match the working pixel layout 0x00RRGGBB, which lets ReadRow and WriteRow
    // copy such 32-bit rows whole.
    DWORD masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    const RGBQUAD* colors = nullptr;
    int ncolors = 0;
};

// Counts the zero bits below the mask's lowest set bit: 0x07E0 gives 5. A zero mask has to leave
// early, since the loop would never meet a set bit.
int MaskShift(DWORD m) {
    if (!m) return 0;
    int s = 0;
    while (!(m & 1u)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Extracts one channel and scales it to 0..255 with rounding. With mask 0x7C00 and raw 0x4000 the
// field is 16 of at most 31, so the result is (16 * 255 + 15) / 31 = 132. A zero mask gives 0,
// which also keeps the division away from a zero maximum.
std::uint32_t MaskGet(std::uint32_t raw, DWORD mask) {
    if (!mask) return 0;
    int s = MaskShift(mask);
    std::uint32_t max = mask >> s;
    std::uint32_t v = (raw & mask) >> s;
    return max == 255 ? v : (v * 255 + max / 2) / max;
}

// The reverse of MaskGet: 132 under mask 0x7C00 becomes (132 * 31 + 127) / 255 = 16, shifted back
// up to 0x4000. Rounding in both directions lets this 5-bit value survive the round trip.
std::uint32_t MaskPut(std::uint32_t c8, DWORD mask) {
    if (!mask) return 0;
    int s = MaskShift(mask);
    std::uint32_t max = mask >> s;
    std::uint32_t v = max == 255 ? c8 : (c8 * max + 127) / 255;
    return (v << s) & mask;
}

// Linear search for the table entry with the smallest squared RGB distance. On a tie the lower
// index wins, because only a strictly smaller distance replaces the best. An empty table yields
// index 0.
std::uint32_t Nearest(const PixelFormat& f, std::uint32_t px) {
    int best = 0;
    // A negative distance means that no entry has been looked at yet.
    long bestD = -1;
    int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    for (int i = 0; i < f.ncolors; ++i) {
        const RGBQUAD& q = f.colors[i];
        long d =
            (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) + (q.rgbBlue - b) * (q.rgbBlue - b);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
            // An exact match cannot be beaten, so the rest of the table is skipped.
            if (d == 0) break;
        }
    }
    return static_cast<std::uint32_t>(best);
}

#if defined(__x86_64__) || defined(__i386__)
// 24-bit pixels to 32-bit ones four at a time, one byte shuffle each: it
// loads sixteen bytes for twelve, so it stops six pixels short of the end
// of the row (the caller reads the rest). Answers how many it read.
__attribute__((target("ssse3"))) int ReadRow24Shuffled(const std::uint8_t* src, int w, std::uint32_t* out) {
    // An index of -1 has its high bit set, for which the shuffle writes a zero byte. That clears
    // the unused top byte of each 32-bit pixel.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    // Six remaining pixels are 18 bytes and cover the 16-byte load, while five would be just 15.
    // With w = 10 the loop runs at x = 0 and x = 4, then stops at 8 and leaves two pixels.
    for (; x + 6 <= w; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, spread));
    }
    return x;
}

// ReadRow24Shuffled is built for SSSE3 whatever the rest of the program targets, so it may be
// called only after this check. The answer is worked out once and kept.
bool HasByteShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Decodes w pixels of one stored row into 0x00RRGGBB values. The caller picks the row and must
// supply enough source bytes for w pixels at this depth; row padding is never looked at.
void ReadRow(const std::uint8_t* src, const PixelFormat& f, int w, std::uint32_t* out) {
    switch (f.bpp) {
    case 1:
    case 4:
    case 8:
        for (int x = 0; x < w; ++x) {
            // Packed pixels start at the high end of a byte: at 4 bpp pixel 0 is the upper nibble
            // and pixel 1 the lower, and at 1 bpp pixel 0 is bit 7.
            unsigned idx;
            if (f.bpp == 8)
                idx = src[x];
            else if (f.bpp == 4)
                idx = (src[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
            else
                idx = (src[x / 8] >> (7 - (x & 7))) & 1;
            std::uint32_t c = 0;
            // A colour table may be shorter than the depth allows, for example 16 entries at 8
            // bpp. Indices past its end become black instead of reading beyond the table.
            if (static_cast<int>(idx) < f.ncolors) {
                const RGBQUAD& q = f.colors[idx];
                c = (static_cast<std::uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
            }
            out[x] = c;
        }
        break;
    case 16:
        for (int x = 0; x < w; ++x) {
            // The value is put together byte by byte, low byte first, so it does not depend on
            // alignment or on the host's byte order.
            std::uint32_t raw = src[2 * x] | (src[2 * x + 1] << 8);
            out[x] = (MaskGet(raw, f.masks[0]) << 16) | (MaskGet(raw, f.masks[1]) << 8) | MaskGet(raw, f.masks[2]);
        }
        break;
    case 24: {
        int x = 0;
#if defined(__x86_64__) || defined(__i386__)
        // x carries the count of finished pixels onwards, so the two loops below continue where
        // the shuffle stopped.
        if (HasByteShuffle()) x = ReadRow24Shuffled(src, w, out);
#endif
        // Taking the words apart by shifts relies on the first byte in memory being the lowest
        // one, so other hosts go straight to the byte loop.
        if constexpr (std::endian::native == std::endian::little) {
            // Four pixels are three words: B0 G0 R0 B1 | G1 R1 B2 G2 |
            // R2 B3 G3 R3, taken apart by shifts.
            for (; x + 4 <= w; x += 4) {
                std::uint32_t word[3];
                // memcpy is used because a 24-bit row gives no promise of 4-byte alignment.
                std::memcpy(word, src + 3 * x, sizeof word);
                out[x] = word[0] & 0xFFFFFFu;
                // Pixel 1 straddles two words: its blue is the top byte of word 0, its green and
                // red are the low half of word 1.
                out[x + 1] = (word[0] >> 24) | (word[1] & 0xFFFFu) << 8;
                out[x + 2] = (word[1] >> 16) | (word[2] & 0xFFu) << 16;
                out[x + 3] = word[2] >> 8;
            }
        }
        // Finishes the pixels the block loops left over, or the whole row when neither of them
        // ran.
        for (; x < w; ++x)
            out[x] = (static_cast<std::uint32_t>(src[3 * x + 2]) << 16) | (src[3 * x + 1] << 8) | src[3 * x];
        break;
    }
    default:
        // Here the stored layout is already the working one. The copy takes the top byte along
        // unchanged, which is why later comparisons mask pixels with 0xFFFFFF.
        if (f.masks[0] == 0xFF0000u && f.masks[1] == 0xFF00u && f.masks[2] == 0xFFu) {
            std::memcpy(out, src, static_cast<std::size_t>(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) {
                std::uint32_t raw;
                std::memcpy(&raw, src + 4 * x, 4);
                out[x] = (MaskGet(raw, f.masks[0]) << 16) | (MaskGet(raw, f.masks[1]) << 8) | MaskGet(raw, f.masks[2]);
            }
        }
        break;
    }
}

// Encodes w working pixels into one stored row, the counterpart of ReadRow. At 1 and 4 bpp it
// merges into the bytes already there, and it does not touch row padding, so callers that hand out
// the row clear it first.
void WriteRow(std::uint8_t* dst, const PixelFormat& f, int w, const std::uint32_t* in) {
    switch (f.bpp) {
    case 1:
    case 4:
    case 8:
        for (int x = 0; x < w; ++x) {
            // The top byte is dropped because it carries no colour. The table search runs for each
            // pixel, so writing palette formats costs width times table size.
            std::uint32_t idx = Nearest(f, in[x] & 0xFFFFFFu);
            if (f.bpp == 8) {
                dst[x] = static_cast<std::uint8_t>(idx);
            } else if (f.bpp == 4) {
                int sh = (x & 1) ? 0 : 4;
                // Replaces one nibble and keeps its neighbour: for x = 1 the shift is 0, so the
                // mask 0xF0 preserves pixel 0 in the upper half.
                dst[x / 2] = static_cast<std::uint8_t>((dst[x / 2] & ~(0xF << sh)) | (idx << sh));
            } else {
                int sh = 7 - (x & 7);
                dst[x / 8] = static_cast<std::uint8_t>((dst[x / 8] & ~(1 << sh)) | ((idx & 1) << sh));
            }
        }
        break;
    case 16:
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in[x];
            std::uint32_t raw = MaskPut((p >> 16) & 0xFF, f.masks[0]) | MaskPut((p >> 8) & 0xFF, f.masks[1]) |
                                MaskPut(p & 0xFF, f.masks[2]);
            dst[2 * x] = static_cast<std::uint8_t>(raw);
            dst[2 * x + 1] = static_cast<std::uint8_t>(raw >> 8);
        }
        break;
    case 24:
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<std::uint8_t>(in[x]);
            dst[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(in[x] >> 16);
        }
        break;
    default:
        if (f.masks[0] == 0xFF0000u && f.masks[1] == 0xFF00u && f.masks[2] == 0xFFu) {
            std::memcpy(dst, in, static_cast<std::size_t>(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = in[x];
                std::uint32_t raw = MaskPut((p >> 16) & 0xFF, f.masks[0]) | MaskPut((p >> 8) & 0xFF, f.masks[1]) |
                                    MaskPut(p & 0xFF, f.masks[2]);
                std::memcpy(dst + 4 * x, &raw, 4);
            }
        }
        break;
    }
}

// Bytes per DIB row, rounded up to a multiple of four. Five pixels at 24 bpp are 120 bits, (120 +
// 31) / 32 = 4 words, so 16 bytes.
int Stride(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

// The format a BITMAPINFO describes; false when it is not one we read.
bool FormatOf(const BITMAPINFO* info, PixelFormat& f, std::vector<RGBQUAD>* store = nullptr) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative height is allowed and means the rows are stored top-down; a height of zero or a
    // width below one is refused.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return false;
    // The height is widened before abs because the lowest 32-bit value has no positive counterpart
    // in 32 bits. The product is then compared in 64 bits too.
    if (static_cast<long long>(h.biWidth) * std::abs(static_cast<long long>(h.biHeight)) > kMaxPixels) return false;
    f.bpp = h.biBitCount;
    // The colour table, or the masks after a 40-byte header, follow the header at its own stated
    // size, so longer headers work as well.
    const std::uint8_t* after = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8: {
        if (h.biCompression != BI_RGB) return false;
        // Zero colours used stands for a full table, and larger counts are cut to it: at 8 bpp, 0
        // gives 256, 16 stays 16 and 300 becomes 256.
        int n = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << h.biBitCount)) : 1 << h.biBitCount;
        f.colors = reinterpret_cast<const RGBQUAD*>(after);
        f.ncolors = n;
        // With a store the table is copied and the format points at the copy, so it no longer
        // depends on the caller's header. Without one it points into the header itself.
        if (store) {
            store->assign(f.colors, f.colors + n);
            f.colors = store->data();
        }
        return true;
    }
    case 16:
    case 32:
        if (h.biCompression == BI_BITFIELDS) {
            // Longer headers carry the masks inside them, right after the first 40 bytes.
            const std::uint8_t* at = h.biSize >= 52 ? reinterpret_cast<const std::uint8_t*>(info) + 40 : after;
            // Copies the three channel masks in the order red, green, blue, which is the order
            // ReadRow and WriteRow index them in.
            std::memcpy(f.masks, at, sizeof f.masks);
        } else if (h.biCompression != BI_RGB) {
            return false;
        } else if (h.biBitCount == 16) {
            // Uncompressed 16 bpp means 5-5-5 with the top bit unused. Uncompressed 32 bpp needs
            // no branch, as it keeps the default masks.
            f.masks[0] = 0x7C00;
            f.masks[1] = 0x03E0;
            f.masks[2] = 0x001F;
        }
        return true;
    case 24:
        return h.biCompression == BI_RGB;
    default:
        return false;
    }
}

// Builds the format of a DIB section from what CreateDIBSection stored. It points into the
// bitmap's own colour table, so it must not be kept across a change of that table.
PixelFormat FormatOf(const BitmapObj* b) {
    PixelFormat f;
    f.bpp = b->bih.biBitCount;
    // For other depths the stored masks are zeroed, so the defaults are left in place.
    if (f.bpp == 16 || f.bpp == 32) std::memcpy(f.masks, b->masks, sizeof f.masks);
    f.colors = b->colors.data();
    f.ncolors = static_cast<int>(b->colors.size());
    return f;
}

// Decodes a whole DIB into a top-down 32-bit surface.
bool Decode(const BITMAPINFO* info, const void* bits, UINT start, UINT lines, winsys::Surface& out) {
    PixelFormat f;
    if (!info || !bits || !FormatOf(info, f)) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int w = h.biWidth, ht = std::abs(h.biHeight);
    out.Allocate(w, ht);
    int stride = Stride(w, f.bpp);
    const auto* src = static_cast<const std::uint8_t*>(bits);
    for (UINT i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);
        if (scan >= ht) break;
        // In a bottom-up DIB scan 0 is the lowest row: with height 10 and start 2, the first
        // buffer row lands at y = 7.
        int y = h.biHeight > 0 ? ht - 1 - scan : scan;
        ReadRow(src + static_cast<std::size_t>(i) * stride, f, w, out.Row(y));
    }
    return true;
}

// Creates and registers a device-dependent bitmap. The surface has the same working pixels at any
// depth; bpp is merely recorded, to be used when bits are exchanged. Sizes that are not positive
// or exceed kMaxPixels give null.
HBITMAP NewBitmap(int w, int h, int bpp) {
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) return nullptr;
    auto* b = new BitmapObj;
    b->bpp = bpp;
    b->surf.Allocate(w, h);
    return reinterpret_cast<HBITMAP>(Register(b));
}

}  // namespace

namespace gdi {

// Decodes the section memory into the drawing surface. The application can write to that memory
// directly at any time, so this runs before the surface is read. Direct sections need nothing, as
// their surface is that memory.
void BitmapObj::Pull() {
    if (!dib || direct) return;
    PixelFormat f = FormatOf(this);
    int stride = DibStride();
    for (int y = 0; y < surf.height; ++y) {
        // The surface counts rows from the top; a positive header height means that the memory
        // counts them from the bottom.
        int row = bih.biHeight > 0 ? surf.height - 1 - y : y;
        ReadRow(dibMem.data() + static_cast<std::size_t>(row) * stride, f, surf.width, surf.Row(y));
    }
}

// Encodes the surface back into section memory after it has changed. The conversion can lose
// colour: palette formats get the nearest entry, so a later Pull may return different pixels from
// those drawn.
void BitmapObj::Push() {
    if (!dib || direct) return;
    PixelFormat f = FormatOf(this);
    int stride = DibStride();
    for (int y = 0; y < surf.height; ++y) {
        int row = bih.biHeight > 0 ? surf.height - 1 - y : y;
        WriteRow(dibMem.data() + static_cast<std::size_t>(row) * stride, f, surf.width, surf.Row(y));
    }
}

}  // namespace gdi

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    GDI_LOCK;
    if (planes != 1 || bitsPerPixel > 32) return nullptr;
    if (width == 0 || height == 0) return DefaultBitmap();
    // Depths between the usual ones are rounded up, so 5 becomes 8 and 0 becomes 1.
    int bpp = bitsPerPixel <= 1    ? 1
              : bitsPerPixel <= 4  ? 4
              : bitsPerPixel <= 8  ? 8
              : bitsPerPixel <= 16 ? 16
              : bitsPerPixel <= 24 ? 24
                                   : 32;
    HBITMAP hb = NewBitmap(width, height, bpp);
    // The byte count assumes rows padded to 16 bits, the same rule SetBitmapBits uses: ten pixels
    // at 1 bpp take 2 bytes. GDI_LOCK is entered again inside that call, so it has to tolerate
    // nesting.
    if (hb && bits) SetBitmapBits(hb, static_cast<DWORD>(((width * bpp + 15) / 16) * 2 * height), bits);
    return hb;
}

// bmWidthBytes plays no part here, since the row size is worked out from width and depth.
HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return nullptr;
    if (width == 0 || height == 0) return DefaultBitmap();
    // As on the original platform: compatible with a memory DC holding its
    // first (monochrome) bitmap means monochrome.
    return NewBitmap(width, height, dc->Mono() ? 1 : 32);
}

namespace {

// Device-dependent bitmap bits: rows padded to 16 bits; 1 bpp (set = white),
// 16 bpp 5-6-5, 24 bpp B,G,R, 32 bpp B,G,R,X.
PixelFormat DdbFormat(int bpp) {
    PixelFormat f;
    f.bpp = bpp;
    if (bpp == 16) {
        // Device-dependent 16-bit pixels use 5-6-5, unlike uncompressed 16-bit DIBs, which
        // FormatOf reads as 5-5-5.
        f.masks[0] = 0xF800;
        f.masks[1] = 0x07E0;
        f.masks[2] = 0x001F;
    }
    // The tables are static because the returned format holds only a pointer to them.
    static const RGBQUAD kMono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (bpp == 1) {
        f.colors = kMono;
        f.ncolors = 2;
    }
    if (bpp == 4 || bpp == 8) {
        // This table is shared and refilled on each call for 4 or 8 bpp, so a returned format
        // holds until the next such call. Both callers keep GDI_LOCK while they use it.
        static RGBQUAD gray[256];
        for (int i = 0; i < 256; ++i) {
            // Multiplying by 17 spreads 0..15 evenly over 0..255: index 5 gives 85 and index 15
            // gives 255.
            int v = bpp == 4 ? (i & 15) * 17 : i;
            gray[i] = RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v), 0};
        }
        f.colors = gray;
        f.ncolors = bpp == 4 ? 16 : 256;
    }
    return f;
}

}  // namespace

// Copies rows from the top in the device-dependent layout and returns the number of bytes written.
// With a null buffer it returns the size needed instead.
LONG GetBitmapBits(HBITMAP hb, LONG size, LPVOID bits) {
    GDI_LOCK;
    BitmapObj* b = Bmp(hb);
    if (!b) return 0;
    if (b->dib) b->Pull();
    // Rows are padded to 16 bits here, not to 32 as in a DIB: three pixels at 24 bpp are 72 bits
    // and take 10 bytes, where Stride would give 12.
    int stride = ((b->surf.width * b->bpp + 15) / 16) * 2;
    LONG total = stride * b->surf.height;
    if (!bits) return total;
    PixelFormat f = DdbFormat(b->bpp);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride) + 4);
    LONG done = 0;
    for (int y = 0; y < b->surf.height && done < size; ++y) {
        // WriteRow leaves padding and unused bits alone, so without clearing they would repeat
        // data from the previous row.
        std::fill(row.begin(), row.end(), 0);
        WriteRow(row.data(), f, b->surf.width, b->surf.Row(y));
        // The last row may be cut short: with rows of 10 bytes and a size of 25, the copies are
        // 10, 10 and 5.
        LONG n = std::min<LONG>(stride, size - done);
        std::memcpy(static_cast<std::uint8_t*>(bits) + done, row.data(), static_cast<std::size_t>(n));
        done += n;
    }
    return done;
}

// Stores whole rows from the top and returns the bytes consumed. Unlike GetBitmapBits it does not
// use a partial last row: 25 bytes with rows of 10 store two rows and return 20.
LONG SetBitmapBits(HBITMAP hb, DWORD size, const void* bits) {
    GDI_LOCK;
    BitmapObj* b = Bmp(hb);
    if (!b || !bits) return 0;
    int stride = ((b->surf.width * b->bpp + 15) / 16) * 2;
    PixelFormat f = DdbFormat(b->bpp);
    LONG done = 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride) + 4);
    for (int y = 0; y < b->surf.height && done + stride <= static_cast<LONG>(size); ++y) {
        std::memcpy(row.data(), static_cast<const std::uint8_t*>(bits) + done, static_cast<std::size_t>(stride));
        ReadRow(row.data(), f, b->surf.width, b->surf.Row(y));
        done += stride;
    }
    // Up to here the new pixels are in the surface alone; a section's memory receives them in its
    // own format, which can differ from the layout read above.
    if (b->dib) b->Push();
    return done;
}

BOOL GetBitmapDimensionEx(HBITMAP hb, LPSIZE out) {
    GDI_LOCK;
    BitmapObj* b = Bmp(hb);
    if (!b || !out) return FALSE;
    *out = b->dimension;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    GDI_LOCK;
    // Cleared first, so that each failing return leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    PixelFormat f;
    std::vector<RGBQUAD> colors;
    // The colours are copied out of the caller's header, because the bitmap goes on using them
    // after this call.
    if (!info || !FormatOf(info, f, &colors)) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    auto* b = new BitmapObj;
    b->dib = true;
    b->bpp = h.biBitCount;
    b->bih = h;
    // Only the basic header is kept, so its size field is set to match; masks and colours are
    // stored separately.
    b->bih.biSize = sizeof(BITMAPINFOHEADER);
    b->colors = std::move(colors);
    std::memcpy(b->masks, f.masks, sizeof b->masks);
    // These depths have no channel masks. Zeroes take the place of the defaults that FormatOf left
    // in f.
    if (h.biBitCount == 24 || (h.biBitCount <= 8)) std::memset(b->masks, 0, sizeof b->masks);
    int w = h.biWidth, ht = std::abs(h.biHeight);
    std::size_t stride = static_cast<std::size_t>(Stride(w, h.biBitCount));
    b->dibMem.assign(stride * static_cast<std::size_t>(ht), 0);
    b->bih.biSizeImage = static_cast<DWORD>(b->dibMem.size());
    // When the section's layout equals the working one, the surface can lie directly over the
    // section memory. Drawing and the application then share the same pixels, and Pull and Push
    // become no-ops.
    b->direct = h.biBitCount == 32 && f.masks[0] == 0xFF0000u && f.masks[1] == 0xFF00u && f.masks[2] == 0xFFu;
    b->surf.width = w;
    b->surf.height = ht;
    if (b->direct) {
        auto* px = reinterpret_cast<std::uint32_t*>(b->dibMem.data());
        if (h.biHeight > 0) {
            // The stride counts pixels, not bytes, and is negative here. With width 4 and height
            // 3, row 0 starts at px + 8 and row 2 at px.
            b->surf.bits = px + static_cast<std::ptrdiff_t>(ht - 1) * w;  // bottom-up: first row stored last
            b->surf.stride = -w;
        } else {
            b->surf.bits = px;
            b->surf.stride = w;
        }
    } else {
        // Zeroed section memory reads as black, as the new surface already
        // is, in every format without a colour table.
        b->surf.Allocate(w, ht);
        // Zeroed memory means index 0 in these formats, and entry 0 of the table need not be
        // black, so the surface is decoded once.
        if (h.biBitCount <= 8) b->Pull();
    }
    // The bitmap keeps ownership of this memory. dibMem must not be resized afterwards, as the
    // caller's pointer and a direct surface both point into it.
    if (bits) *bits = b->dibMem.data();
    return reinterpret_cast<HBITMAP>(Register(b));
}

namespace {

// Writes DIB rows into a bitmap.
int StoreRows(BitmapObj* b, UINT start, UINT lines, const void* bits, const BITMAPINFO* info) {
    PixelFormat f;
    if (!info || !bits || !FormatOf(info, f)) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int ht = std::abs(h.biHeight);
    int stride = Stride(h.biWidth, f.bpp);
    // Sized by the DIB's width, not the bitmap's, because a full DIB row is decoded before it is
    // cut to fit.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(h.biWidth));
    // Push below rewrites the whole section, so the surface has to be current first. Otherwise
    // rows this call does not cover would overwrite what the application wrote there.
    if (b->dib) b->Pull();
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);
        if (scan >= ht) break;
        int y = h.biHeight > 0 ? ht - 1 - scan : scan;
        // The DIB describes the whole bitmap; its rows map onto the bitmap's rows.
        int by = y;
        // The two images are aligned at the top. A bottom-up DIB of height 10 going into a bitmap
        // of height 8 has scans 0 and 1 at y = 9 and 8, which are skipped, and scan 2 goes to row
        // 7. Skipped rows are not counted in the result.
        if (by < 0 || by >= b->surf.height) continue;
        ReadRow(static_cast<const std::uint8_t*>(bits) + static_cast<std::size_t>(i) * stride, f, h.biWidth,
                row.data());
        // Bitmap pixels to the right of a narrower DIB keep their old values.
        int n = std::min(h.biWidth, b->surf.width);
        std::uint32_t* dst = b->surf.Row(by);
        for (int x = 0; x < n; ++x)
            dst[x] = b->Mono() ? (IsLight(ToColor(row[static_cast<std::size_t>(x)])) ? 0xFFFFFFu : 0u)
                               : row[static_cast<std::size_t>(x)];
        ++done;
    }
    if (b->dib) b->Push();
    return done;
}

}  // namespace

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    GDI_LOCK;
    if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
    DcObj* dc = Dc(h);
    // The bitmap takes its size from header, while the pixels are described by info; StoreRows
    // copes when the two differ. If the DC lookup gives nothing, the bitmap is a colour one.
    HBITMAP hb = NewBitmap(header->biWidth, std::abs(header->biHeight), dc && dc->Mono() ? 1 : 32);
    if (hb && (init & CBM_INIT) && bits && info) {
        SetDIBits(h, hb, 0, static_cast<UINT>(std::abs(info->bmiHeader.biHeight)), bits, info, usage);
    }
    return hb;
}

int SetDIBits(HDC, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    GDI_LOCK;
    BitmapObj* b = Bmp(hb);
    if (!b) return 0;
    return StoreRows(b, start, lines, bits, info);
}

// Works in three ways: a zero bit count asks for a description of the bitmap, a format without a
// buffer completes header and colour table, and a format with a buffer also converts rows and
// returns how many.
int GetDIBits(HDC, HBITMAP hb, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT) {
    GDI_LOCK;
    BitmapObj* b = Bmp(hb);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    int w = b->surf.width, ht = b->surf.height;
    if (h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = w;
        // A section reports its own signed height, so the caller can tell the row order; other
        // bitmaps report bottom-up.
        h.biHeight = b->dib ? b->bih.biHeight : ht;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bpp);
        h.biCompression = b->dib ? b->bih.biCompression : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(Stride(w, b->bpp) * ht);
        return bits ? 0 : TRUE;
    }
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24 &&
        h.biBitCount != 32)
        return 0;
    // The colour table of a palette format: the bitmap's own, or grey ramps.
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<std::uint8_t*>(info) + h.biSize);
    // Palette formats get a full table, 256 entries at 8 bpp, so the caller must leave room for it
    // after the header. It is written even when no buffer is passed.
    int ncolors = h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
    if (ncolors) {
        // The section's own colours are used only if depth and table size both match, since a
        // shorter table would leave entries unset.
        if (b->dib && b->bpp == h.biBitCount && static_cast<int>(b->colors.size()) == ncolors) {
            std::copy(b->colors.begin(), b->colors.end(), table);
        } else {
            for (int i = 0; i < ncolors; ++i) {
                // An even ramp from black to white: at 4 bpp entry 5 is 5 * 255 / 15 = 85, and at
                // 1 bpp the entries are 0 and 255.
                int v = i * 255 / (ncolors - 1);
                table[i] = RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v), 0};
            }
        }
        // Zero makes FormatOf below take the whole table that was just written, whatever count the
        // caller had left there.
        h.biClrUsed = 0;
    }
    if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) {
        // masks as given
    } else {
        h.biCompression = BI_RGB;
    }
    int stride = Stride(h.biWidth > 0 ? h.biWidth : w, h.biBitCount);
    // Missing dimensions are filled in with the bitmap's own, so the FormatOf call further down
    // sees a complete header. The stride above already used the same fallback width.
    if (h.biWidth <= 0) h.biWidth = w;
    if (h.biHeight == 0) h.biHeight = ht;
    h.biSizeImage = static_cast<DWORD>(stride * std::abs(h.biHeight));
    if (!bits) return TRUE;
    PixelFormat f;
    if (!FormatOf(info, f)) return 0;
    // Brings in what the application wrote to the section before rows are read from the surface.
    if (b->dib) b->Pull();
    // 32-bit rows no wider than the bitmap are its pixels as they stand.
    const bool plain =
        f.bpp == 32 && f.masks[0] == 0xFF0000u && f.masks[1] == 0xFF00u && f.masks[2] == 0xFFu && h.biWidth <= w;
    // The intermediate row is needed for conversion or for widening past the bitmap's edge; plain
    // copies do without it.
    std::vector<std::uint32_t> row(plain ? 0 : static_cast<std::size_t>(h.biWidth), 0);
    int done = 0;
    int outH = std::abs(h.biHeight);
    for (UINT i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);
        if (scan >= outH || scan >= ht) break;
        // Bottom-up scans count from the bitmap's real height, not the requested one: for a bitmap
        // of height 10, scan 0 is row 9 even if the header asks for fewer rows.
        int y = h.biHeight > 0 ? ht - 1 - scan : scan;
        if (plain) {
            std::memcpy(static_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(i) * stride, b->surf.Row(y),
                        static_cast<std::size_t>(h.biWidth) * 4);
            ++done;
            continue;
        }
        // If the requested width exceeds the bitmap's, the pixels beyond its right edge come out
        // black.
        std::fill(row.begin(), row.end(), 0u);
        std::memcpy(row.data(), b->surf.Row(y), static_cast<std::size_t>(std::min(w, h.biWidth)) * 4);
        auto* dst = static_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(i) * stride;
        // Gives row padding and unused bits a defined value, since WriteRow does not set them.
        std::memset(dst, 0, static_cast<std::size_t>(stride));
        WriteRow(dst, f, h.biWidth, row.data());
        ++done;
    }
    return done;
}

UINT GetDIBColorTable(HDC h, UINT start, UINT count, RGBQUAD* colors) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    BitmapObj* b = dc ? dc->Bitmap() : nullptr;
    if (!b || !b->dib || !colors) return 0;
    UINT n = 0;
    // Stops at whichever ends first, the table or the count. Sections above 8 bpp have an empty
    // table and return 0.
    for (UINT i = start; i < b->colors.size() && n < count; ++i) colors[n++] = b->colors[i];
    return n;
}

UINT SetDIBColorTable(HDC h, UINT start, UINT count, const RGBQUAD* colors) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    BitmapObj* b = dc ? dc->Bitmap() : nullptr;
    if (!b || !b->dib || !colors) return 0;
    UINT n = 0;
    for (UINT i = start; i < b->colors.size() && n < count; ++i) b->colors[i] = colors[n++];
    // The indices in section memory stay as they are but now stand for other colours, so the
    // surface is decoded again. Pushing instead would match the old colours against the new table
    // and change the indices.
    b->Pull();
    return n;
}

// ---- blits ----
namespace {

// The source side of a blit. The surface is borrowed and must live until Blt returns; a null one
// means there is no source, which suits operations that do not read it.
struct Source {
    const winsys::Surface* s = nullptr;
    bool mono = false;
    COLORREF bk = 0xFFFFFF;  // the source DC's background colour (colour to monochrome)
};

// The code is an eight-entry truth table indexed by pattern (4), source (2) and destination (1).
// The source matters if entries that differ only in its bit disagree. For 0xCC, 0xCC >> 2 masked
// is 0x33 against 0, so it does; for 0xF0 both sides are 0x30, so it does not.
bool UsesSource(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFFu;
    return ((t >> 2) & 0x33u) != (t & 0x33u);
}
// A raster operation's ternary code: 0xCC takes the source, 0xAA keeps the
// destination.
unsigned Ternary(DWORD rop) { return (rop >> 16) & 0xFFu; }
// The masked fast path compares these codes rather than whole operations, because the background
// operation built in StretchCommon borrows its low word from the foreground one.
constexpr unsigned kSourceCopy = 0xCC;
constexpr unsigned kDestinationKept = 0xAA;

// The same test for the pattern bit, comparing the upper four table entries with the lower four:
// 0xF0 gives 0xF against 0, while 0xCC gives 0xC twice and ignores the pattern.
bool UsesPattern(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFFu;
    return ((t >> 4) & 0x0Fu) != (t & 0x0Fu);
}

// Dest rectangle in surface coordinates (w, h may be negative for mirroring),
// source rectangle in source surface pixels. mask: MaskBlt's monochrome mask
// (same coordinates as the source), back: the background operation.
bool Blt(DcObj* d, int dx, int dy, int dw, int dh, const Source& src, int sx, int sy, int sw, int sh, DWORD rop,
         const winsys::Surface* mask = nullptr, int mx = 0, int my = 0, DWORD back = 0, bool keyed = false,
         std::uint32_t key = 0) {
    // The colour key is tested on source pixels, so a keyed blit needs a source whatever its
    // operation.
    bool needSrc = UsesSource(rop) || (mask && UsesSource(back)) || keyed;
    if (needSrc && !src.s) return false;
    bool mirrorX = false, mirrorY = false;
    // Negative extents are turned into a positive rectangle plus a mirror flag: dx = 10 with dw =
    // -4 becomes dx = 6 with dw = 4. The flags toggle, so negative extents on both destination and
    // source cancel out.
    if (dw < 0) {
        dx += dw;
        dw = -dw;
        mirrorX = !mirrorX;
    }
    if (dh < 0) {
        dy += dh;
        dh = -dh;
        mirrorY = !mirrorY;
    }
    if (sw < 0) {
        sx += sw;
        sw = -sw;
        mirrorX = !mirrorX;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
        mirrorY = !mirrorY;
    }
    if (dw == 0 || dh == 0) return true;
    if (needSrc && (sw == 0 || sh == 0)) return true;
    // Compared after the signs are removed, so a purely mirrored blit does not count as a stretch.
    bool stretch = needSrc && (sw != dw || sh != dh);
    // Only the clip's bands the rectangle spans: icons are drawn by the
    // hundred through clips with thousands of holes.
    Region area = d->Clip().Within(RECT{dx, dy, dx + dw, dy + dh});
    if (area.Empty()) return true;

    // Monochrome to colour uses the destination DC's colours: set pixels take its background
    // colour and clear ones its text colour.
    std::uint32_t srcText = DcPixel(d, d->st.text), srcBack = DcPixel(d, d->st.bk);
    std::uint32_t srcBkPx = ToPixel(src.bk);
    bool dMono = d->Mono();
    auto convert = [&](std::uint32_t s) -> std::uint32_t {
        if (src.mono && !dMono) return (s & 0xFFFFFFu) ? srcBack : srcText;
        // Colour to monochrome: pixels equal to the source DC's background colour become white and
        // the others black. The top byte is left out of the comparison.
        if (!src.mono && dMono) return (s & 0xFFFFFFu) == srcBkPx ? 0xFFFFFFu : 0u;
        return s;
    };

    // Fast path: plain copy between different surfaces of the same kind.
    if (rop == SRCCOPY && !stretch && !mask && !keyed && !mirrorX && !mirrorY && src.s != d->surface &&
        src.mono == dMono) {
        // Each band is a run of rows with the same horizontal spans, and xs holds them as start
        // and end pairs. The memcpy below depends on source and destination being different
        // surfaces, as it must not overlap.
        for (const Band& b : area.bands)
            for (int y = b.top; y < b.bottom; ++y) {
                int syy = sy + (y - dy);
                if (syy < 0 || syy >= src.s->height) continue;
                const std::uint32_t* srow = src.s->Row(syy);
                std::uint32_t* drow = d->surface->Row(y);
                for (std::size_t i = 0; i < b.xs.size(); i += 2) {
                    int a = b.xs[i], e = b.xs[i + 1];
                    int sa = sx + (a - dx), se = sx + (e - dx);
                    if (sa < 0) {
                        // Moves the start right by the missing part: if the span starts at a = 0
                        // and its source at sa = -3, copying begins at a = 3 from source column 0.
                        a -= sa;
                        sa = 0;
                    }
                    if (se > src.s->width) {
                        e -= se - src.s->width;
                    }
                    // Trimming at both ends can leave nothing, in which case a is no longer below
                    // e.
                    if (a < e) std::memcpy(drow + a, srow + sa, static_cast<std::size_t>(e - a) * 4);
                }
            }
        return true;
    }

    // Fast path: a masked copy at one size between different surfaces of the
    // same kind (an image list's icons): the source where the mask is set,
    // the destination left as it is elsewhere and where either lies outside
    // its surface.
    if (mask && !stretch && !keyed && !mirrorX && !mirrorY && src.s != d->surface && src.mono == dMono &&
        Ternary(rop) == kSourceCopy && Ternary(back) == kDestinationKept) {
        for (const Band& b : area.bands)
            for (int y = b.top; y < b.bottom; ++y) {
                // The mask has its own origin but moves in step with the destination, so its row
                // and column are worked out and range-checked separately from the source's.
                int syy = sy + (y - dy), myy = my + (y - dy);
                if (syy < 0 || syy >= src.s->height || myy < 0 || myy >= mask->height) continue;
                const std::uint32_t* srow = src.s->Row(syy);
                const std::uint32_t* mrow = mask->Row(myy);
                std::uint32_t* drow = d->surface->Row(y);
                for (std::size_t i = 0; i < b.xs.size(); i += 2)
                    for (int x = b.xs[i]; x < b.xs[i + 1]; ++x) {
                        int sxx = sx + (x - dx), mxx = mx + (x - dx);
                        if (sxx < 0 || sxx >= src.s->width || mxx < 0 || mxx >= mask->width) continue;
                        if (mrow[mxx] & 0xFFFFFFu) drow[x] = srow[sxx];
                    }
            }
        return true;
    }

    // Gather the source pixels each destination pixel takes (with the
    // stretch mode when shrinking), into a buffer: this also makes blits
    // within one surface behave as if the source were read first.
    // Only the visible part of the destination is gathered.
    RECT ab = area.Box();
    // The buffers cover the bounding box of the clipped area. Gaps between the clip's spans are
    // gathered too but never painted.
    int bw = ab.right - ab.left, bh = ab.bottom - ab.top;
    std::vector<std::uint32_t> buf;
    // Marks the pixels that may be painted. A zero leaves the destination untouched, which happens
    // when no source sample lies inside its surface or when the colour matches the key.
    std::vector<std::uint8_t> valid;
    std::vector<std::uint8_t> mbits;
    if (needSrc || mask) {
        buf.assign(static_cast<std::size_t>(bw) * bh, 0);
        valid.assign(static_cast<std::size_t>(bw) * bh, 0);
        if (mask) mbits.assign(static_cast<std::size_t>(bw) * bh, 0);
        int mode = d->st.stretch;
        // Source and destination of one size (icons): pixel i takes pixel i,
        // without the divisions a stretch needs.
        const bool sameSize = sw == dw && sh == dh;
        for (int j = ab.top - dy; j < ab.bottom - dy; ++j) {
            // j and i are offsets inside the unclipped destination rectangle, so scaling and
            // mirroring come out the same however much of it is clipped away.
            int jj = mirrorY ? dh - 1 - j : j;
            // Destination row jj covers source rows y0 up to but not including y1. Shrinking 10
            // rows to 4, row 1 covers 2, 3 and 4. When enlarging the range could be empty, so it
            // is held to at least one row.
            int y0 = sameSize ? jj : static_cast<int>(static_cast<long long>(jj) * sh / dh);
            int y1 = sameSize ? y0 + 1 : std::max(y0 + 1, static_cast<int>(static_cast<long long>(jj + 1) * sh / dh));
            // This mode takes the first source row of the range and drops the others.
            if (mode == COLORONCOLOR || !stretch) y1 = y0 + 1;
            for (int i = ab.left - dx; i < ab.right - dx; ++i) {
                int ii = mirrorX ? dw - 1 - i : i;
                int x0 = sameSize ? ii : static_cast<int>(static_cast<long long>(ii) * sw / dw);
                int x1 =
                    sameSize ? x0 + 1 : std::max(x0 + 1, static_cast<int>(static_cast<long long>(ii + 1) * sw / dw));
                if (mode == COLORONCOLOR || !stretch) x1 = x0 + 1;
                std::size_t k = static_cast<std::size_t>(j + dy - ab.top) * bw + (i + dx - ab.left);
                if (src.s) {
                    std::uint32_t acc = 0;
                    unsigned sr = 0, sg = 0, sbl = 0, n = 0;
                    bool first = true;
                    for (int yy = y0; yy < y1; ++yy) {
                        int py = sy + yy;
                        // Samples outside the source are left out of the combination rather than
                        // counted as black.
                        if (py < 0 || py >= src.s->height) continue;
                        for (int xx = x0; xx < x1; ++xx) {
                            int px = sx + xx;
                            if (px < 0 || px >= src.s->width) continue;
                            std::uint32_t v = src.s->Row(py)[px];
                            // The first sample starts the result; after that BLACKONWHITE lets
                            // dark bits win by AND and WHITEONBLACK lets light bits win by OR.
                            // Other modes keep the first sample unless HALFTONE replaces it below.
                            if (first)
                                acc = v;
                            else if (mode == BLACKONWHITE)
                                acc &= v;
                            else if (mode == WHITEONBLACK)
                                acc |= v;
                            sr += (v >> 16) & 0xFF;
                            sg += (v >> 8) & 0xFF;
                            sbl += v & 0xFF;
                            ++n;
                            first = false;
                        }
                    }
                    // HALFTONE averages each channel over the samples actually found, rounding to
                    // nearest: a sum of 200 over 3 samples gives (200 + 1) / 3 = 67.
                    if (n) {
                        if (mode == HALFTONE && n > 1)
                            acc = (((sr + n / 2) / n) << 16) | (((sg + n / 2) / n) << 8) | ((sbl + n / 2) / n);
                        // The key is compared before conversion, so it refers to the source's own
                        // colours, and after combining, so it sees the finished sample.
                        if (keyed && (acc & 0xFFFFFFu) == key) continue;
                        buf[k] = convert(acc);
                        valid[k] = 1;
                    }
                } else {
                    // With a mask but no source each pixel counts as valid, and the mask alone
                    // chooses between the two operations.
                    valid[k] = 1;
                }
                if (mask) {
                    // The mask is sampled at the first source offset of the range, so it is
                    // mirrored along with the source. Positions outside the mask keep 0 and take
                    // the background operation.
                    int px = mx + x0, py = my + y0;
                    if (px >= 0 && py >= 0 && px < mask->width && py < mask->height)
                        mbits[k] = (mask->Row(py)[px] & 0xFFFFFFu) ? 1 : 0;
                }
            }
        }
    }

    Paint pat;
    bool needPat = UsesPattern(rop) || (mask && UsesPattern(back));
    if (needPat) {
        pat = BrushPaint(d, Brush(d->st.brush), R2_COPYPEN);
        // The raster operation still needs a pattern operand when the brush paints nothing, so a
        // pattern of zero is used.
        if (pat.none) {
            pat.none = false;
            pat.color = 0;
        }
    }
    for (const Band& b : area.bands)
        for (int y = b.top; y < b.bottom; ++y) {
            std::uint32_t* row = d->surface->Row(y);
            for (std::size_t i = 0; i < b.xs.size(); i += 2)
                for (int x = b.xs[i]; x < b.xs[i + 1]; ++x) {
                    std::uint32_t s = 0;
                    DWORD op = rop;
                    // The buffers were filled only if a source or a mask is involved. Pattern and
                    // destination operations skip this block and paint the whole clipped area.
                    if (!buf.empty()) {
                        std::size_t k = static_cast<std::size_t>(y - ab.top) * bw + (x - ab.left);
                        if (!valid[k]) continue;
                        s = buf[k];
                        if (mask && !mbits[k]) op = back;
                    }
                    std::uint32_t p = needPat ? (pat.pattern ? pat.At(x, y) : pat.color) : 0;
                    // The old destination pixel is an operand as well, so each pixel must be
                    // written exactly once per blit.
                    row[x] = Rop3(op, p, s, row[x]);
                }
        }
    return true;
}

// Maps both corners instead of scaling the extents. The result can have right below left, for
// negative extents or a flipped axis, and Blt reads the sign of the difference as mirroring.
RECT LogicalToSurface(DcObj* dc, int x, int y, int cx, int cy) {
    POINT a = dc->ToSurface(x, y), b = dc->ToSurface(x + cx, y + cy);
    return RECT{a.x, a.y, b.x, b.y};
}

// A missing DC or one without a surface gives an empty source; Blt then fails if the operation
// needs one.
Source SourceOf(DcObj* s) {
    Source src;
    if (s && s->surface) {
        src.s = s->surface;
        src.mono = s->Mono();
        src.bk = s->st.bk;
    }
    return src;
}

BOOL StretchCommon(HDC dest, int x, int y, int cx, int cy, HDC hsrc, int xs, int ys, int cxs, int cys, DWORD rop,
                   bool sameSize, HBITMAP mask = nullptr, int xm = 0, int ym = 0, bool keyed = false, UINT key = 0) {
    GDI_LOCK;
    DcObj* d = Dc(dest);
    if (!d) return FALSE;
    // A null source handle is fine for operations that do not read a source, but a handle that
    // cannot be resolved is an error.
    DcObj* s = hsrc ? Dc(hsrc) : nullptr;
    if (hsrc && !s) return FALSE;
    DWORD fore = rop & 0x00FFFFFFu;
    // MaskBlt packs the background code into the top byte. For 0xAACC0020 the foreground is
    // 0x00CC0020 and the background 0x00AA0020, that is, copy where the mask is set and keep the
    // destination elsewhere.
    DWORD back = mask ? ((rop >> 8) & 0x00FF0000u) | (fore & 0xFFFFu) : 0;
    if ((UsesSource(fore) || (mask && UsesSource(back)) || keyed) && !s) return FALSE;
    BitmapObj* mb = nullptr;
    if (mask) {
        mb = Bmp(mask);
        if (!mb || !mb->Mono()) return FALSE;
    }
    Scope scope(d);
    if (s && s != d) {
        // A source section may have been written to by the application since its surface was last
        // decoded.
        if (BitmapObj* sb = s->Bitmap(); sb && sb->dib) sb->Pull();
    }
    RECT dr = LogicalToSurface(d, x, y, cx, cy);
    RECT sr{0, 0, 0, 0};
    if (s) {
        if (sameSize) {
            // BitBlt: the source extent follows the destination's device size.
            POINT a = s->ToSurface(xs, ys);
            // Because the extents are taken from the destination, sign included, this path never
            // stretches, and mirroring cancels out in Blt.
            sr = RECT{a.x, a.y, a.x + (dr.right - dr.left), a.y + (dr.bottom - dr.top)};
        } else {
            sr = LogicalToSurface(s, xs, ys, cxs, cys);
        }
    }
    Source src = SourceOf(s);
    // The mask origin is passed in mask pixels, without going through any DC's mapping. The key is
    // turned from a COLORREF into the pixel layout that Blt compares.
    bool ok = Blt(d, dr.left, dr.top, dr.right - dr.left, dr.bottom - dr.top, src, sr.left, sr.top, sr.right - sr.left,
                  sr.bottom - sr.top, fore, mb ? &mb->surf : nullptr, xm, ym, back, keyed, ToPixel(key));
    return ok ? TRUE : FALSE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop) {
    return StretchCommon(dest, x, y, cx, cy, src, xSrc, ySrc, cx, cy, rop, true);
}

BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc, DWORD rop) {
    return StretchCommon(dest, x, y, cx, cy, src, xSrc, ySrc, cxSrc, cySrc, rop, false);
}

BOOL MaskBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask, int yMask,
             DWORD rop) {
    // Without a mask there is no background operation, so its code in the top byte is removed.
    if (!mask) return BitBlt(dest, x, y, cx, cy, src, xSrc, ySrc, rop & 0x00FFFFFFu);
    return StretchCommon(dest, x, y, cx, cy, src, xSrc, ySrc, cx, cy, rop, true, mask, xMask, yMask);
}

BOOL TransparentBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc,
                    UINT transparent) {
    // Mirroring is not offered here, so negative extents are refused before anything is drawn.
    if (cx < 0 || cy < 0 || cxSrc < 0 || cySrc < 0) return FALSE;
    return StretchCommon(dest, x, y, cx, cy, src, xSrc, ySrc, cxSrc, cySrc, SRCCOPY, false, nullptr, 0, 0, true,
                         transparent & 0xFFFFFFu);
}

namespace {

// Draws a DIB by presenting it to Blt as a top-down surface, either laid over the caller's memory
// or decoded into a temporary one. For bottom-up images the source rectangle is turned over: with
// height 100, ySrc 10 and cySrc 20 the top becomes 70.
BOOL DibToDevice(HDC h, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc, const void* bits,
                 const BITMAPINFO* info, UINT start, UINT lines, DWORD rop) {
    GDI_LOCK;
    DcObj* d = Dc(h);
    if (!d || !info) return FALSE;
    winsys::Surface img;
    const BITMAPINFOHEADER& ih = info->bmiHeader;
    int ht = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
    // Memory can be used in place only if it holds the complete image in the working layout. A
    // partial range of scan lines goes through Decode, which puts the rows in their proper place.
    if (bits && ih.biSize >= sizeof(BITMAPINFOHEADER) && ih.biBitCount == 32 && ih.biCompression == BI_RGB &&
        ih.biPlanes == 1 && ih.biWidth > 0 && ht > 0 && start == 0 && lines >= static_cast<UINT>(ht) &&
        static_cast<long long>(ih.biWidth) * ht <= kMaxPixels) {
        // Plain 32-bit rows are read where they are (frames presented by the GL driver).
        auto* px = static_cast<std::uint32_t*>(const_cast<void*>(bits));
        // The surface borrows the caller's buffer. Dropping const is acceptable because Blt writes
        // to the destination's surface and only reads this one.
        img.width = ih.biWidth;
        img.height = ht;
        // As for direct sections, a negative stride from the last stored row makes a bottom-up
        // image read top-down.
        img.stride = ih.biHeight > 0 ? -ih.biWidth : ih.biWidth;
        img.bits = ih.biHeight > 0 ? px + static_cast<std::ptrdiff_t>(ht - 1) * ih.biWidth : px;
    } else if (!Decode(info, bits, start, lines, img)) {
        return FALSE;
    }
    // Source y counts from the bottom for bottom-up DIBs.
    int top = info->bmiHeader.biHeight > 0 ? img.height - ySrc - cySrc : ySrc;
    Scope scope(d);
    RECT dr = LogicalToSurface(d, x, y, cx, cy);
    // The source stays marked as colour with a white background, so on a monochrome destination
    // white pixels become white and the others black.
    Source src;
    src.s = &img;
    return Blt(d, dr.left, dr.top, dr.right - dr.left, dr.bottom - dr.top, src, xSrc, top, cxSrc, cySrc, rop) ? TRUE
                                                                                                              : FALSE;
}

}  // namespace

int SetDIBitsToDevice(HDC h, int x, int y, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT) {
    if (!info || !bits) return 0;
    // The same extents are passed for both sides, though the destination's still go through the
    // DC's mapping, so a scaling map mode stretches the image.
    if (!DibToDevice(h, x, y, static_cast<int>(cx), static_cast<int>(cy), xSrc, ySrc, static_cast<int>(cx),
                     static_cast<int>(cy), bits, info, start, lines, SRCCOPY))
        return 0;
    // The result is the line count the caller passed in, not the number of rows that became
    // visible.
    return static_cast<int>(lines);
}

int StretchDIBits(HDC h, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) {
    if (!info || !bits) return 0;
    // No scan range is given, so the buffer is taken to hold the full image height.
    UINT lines = static_cast<UINT>(std::abs(info->bmiHeader.biHeight));
    if (!DibToDevice(h, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, bits, info, 0, lines, rop)) return 0;
    return static_cast<int>(lines);
}

namespace gdi {

// Draws a top-down pixel array at surface coordinates, with no mapping from logical ones. Neither
// GDI_LOCK nor a Scope is taken here. Rows are imgW pixels apart, which lets w be smaller than the
// stored width.
void BlitImage(DcObj* dc, int x, int y, int w, int h, const std::uint32_t* img, int imgW, DWORD rop) {
    winsys::Surface s;
    s.width = imgW;
    s.height = h;
    s.stride = imgW;
    s.bits = const_cast<std::uint32_t*>(img);
    Source src;
    src.s = &s;
    Blt(dc, x, y, w, h, src, 0, 0, w, h, rop);
}

}  // namespace gdi
