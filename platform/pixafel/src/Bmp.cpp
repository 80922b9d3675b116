// Windows bitmaps: BMP files and packed DIBs (the same without the file header,
// as bitmaps travel in memory and on the clipboard).
#include <bit>
#include <cstring>

#include "Bytes.h"
#include "pixafel/PixafelImage.h"

namespace pixafel {
namespace {

using detail::Reader;

// Values of the header's compression field. Both bit-field codes take the channel layout from
// masks; code 6 adds a fourth mask for alpha after a 40-byte header.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Where a colour channel sits inside a 16- or 32-bit pixel. A mask of 0 means that the picture
// lacks the channel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

bool MakeChannel(std::uint32_t mask, Channel& c) {
    c.mask = mask;
    if (!mask) return true;
    // For mask 0x07E0 the shift is 5, the shifted mask 0x3F and the bit count 6. The zero mask has
    // returned already, so a lowest set bit exists.
    c.shift = std::countr_zero(mask);
    const std::uint32_t m = mask >> c.shift;
    c.bits = std::popcount(m);
    // A mask with holes has no meaning as a colour channel.
    return c.bits == 32 || m == (std::uint32_t{1} << c.bits) - 1;
}

// Brings a channel to 0..255. absent is the result for a missing channel; ParseDib passes 255 for
// alpha, making the pixel opaque, and 0 for the colours.
std::uint32_t Extract(std::uint32_t px, const Channel& c, std::uint32_t absent) {
    if (!c.mask) return absent;
    const std::uint32_t v = (px & c.mask) >> c.shift;
    // Wide channels keep their top 8 bits; a 10-bit value of 1023 becomes 1023 >> 2 = 255.
    if (c.bits >= 8) return v >> (c.bits - 8);
    const std::uint32_t max = (std::uint32_t{1} << c.bits) - 1;
    // Scales with rounding so that the largest value reaches exactly 255. For 5 bits, 16 gives
    // (4080 + 15) / 31 = 132 and 31 gives 255.
    return (v * 255 + max / 2) / max;
}

// Run-length coded 8- or 4-bit pixels, bottom row first. Any run or jump that
// leaves the picture, and a stream that ends before its end-of-bitmap code,
// make the picture malformed.
bool DecodeRle(Reader& r, Image& img, bool four) {
    int x = 0, y = 0;  // y counts rows from the bottom
    const int w = img.width, h = img.height;
    // Writes one pixel and moves right. It checks nothing itself, so each run must be tested
    // against the row's remaining width before the first call.
    auto put = [&](unsigned v) {
        detail::SetIndexAt(img.Row(h - 1 - y), x, img.bitsPerPixel, v);
        ++x;
    };
    for (;;) {
        std::uint8_t count, value;
        if (!r.U8(count) || !r.U8(value)) return false;
        if (count) {
            // x never exceeds w, so w - x is the room left in the row. Runs do not wrap to the
            // next row.
            if (y >= h || count > w - x) return false;
            // In 4-bit data the value holds two pixels used in turn, high half first: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? (value & 0x0Fu) : (value >> 4)) : value);
            continue;
        }
        switch (value) {
        case 0:  // end of line
            x = 0;
            // y may reach h here, because a stream can end its last row before the end-of-bitmap
            // code. The run checks refuse pixels from then on.
            ++y;
            break;
        case 1:  // end of bitmap
            return true;
        case 2: {  // jump
            std::uint8_t dx, dy;
            if (!r.U8(dx) || !r.U8(dy)) return false;
            // A jump only moves right and up the picture. The pixels it passes over keep the zero
            // that Allocate gave them, which is colour 0.
            if (dx > w - x || dy > h - y) return false;
            x += dx;
            y += dy;
            if (y == h && x != 0) return false;
            break;
        }
        default: {  // literal run
            const int n = value;
            if (y >= h || n > w - x) return false;
            // Two 4-bit pixels share a byte, so 5 pixels take 3 bytes. Literal data is padded to
            // an even length, and those 3 bytes therefore occupy 4 in the stream.
            const std::size_t bytes = four ? static_cast<std::size_t>((n + 1) / 2) : static_cast<std::size_t>(n);
            if (!r.Has(bytes + (bytes & 1))) return false;
            const std::uint8_t* p = r.Here();
            for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? (p[i / 2] & 0x0Fu) : (p[i / 2] >> 4)) : p[i]);
            r.Skip(bytes + (bytes & 1));
            break;
        }
        }
    }
}

// Parses a DIB whose info header starts at `hdr`. `bitsOffset` is where the
// pixels start (from the file header) or 0 when they follow the colour table.
bool ParseDib(const std::uint8_t* data, std::size_t size, std::size_t hdr, std::size_t bitsOffset, Image& out) {
    Reader r(data, size);
    std::uint32_t hs;
    if (!r.Seek(hdr) || !r.U32(hs)) return false;
    std::int64_t w, h;
    std::uint16_t planes, bpp;
    std::uint32_t comp = kBiRgb, clrUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t entry = 4;
    // The 12-byte header has unsigned 16-bit sizes, no compression field and colour entries of 3
    // bytes instead of 4. Its height cannot be negative, so its rows are always bottom-up.
    if (hs == 12) {
        std::uint16_t w16, h16;
        if (!r.U16(w16) || !r.U16(h16) || !r.U16(planes) || !r.U16(bpp)) return false;
        w = w16;
        h = h16;
        entry = 3;
        if (bpp > 8 && bpp != 24) return false;
    } else if (hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124) {
        std::int32_t w32, h32;
        std::uint32_t sizeImage, clrImportant;
        if (!r.I32(w32) || !r.I32(h32) || !r.U16(planes) || !r.U16(bpp) || !r.U32(comp) || !r.U32(sizeImage) ||
            !r.Skip(8) || !r.U32(clrUsed) || !r.U32(clrImportant))
            return false;
        w = w32;
        h = h32;
        // Headers of 52 bytes and more carry the masks inside, and from 56 bytes an alpha mask as
        // well. The 64-byte header is a different family with other fields at that place.
        if (hs != 64 && hs >= 52) {
            if (!r.U32(masks[0]) || !r.U32(masks[1]) || !r.U32(masks[2])) return false;
            if (hs >= 56 && !r.U32(masks[3])) return false;
        }
        // Goes to the end of the header whatever was read of it; of a 108-byte header, for
        // example, only the first 56 bytes are used.
        if (!r.Seek(hdr + hs)) return false;
        // With a 40-byte header the masks stand behind it, before any colour table, so they must
        // be read now for the table to be found.
        if (hs == 40 && (comp == kBiBitfields || comp == kBiAlphaBitfields)) {
            if (!r.U32(masks[0]) || !r.U32(masks[1]) || !r.U32(masks[2])) return false;
            if (comp == kBiAlphaBitfields && !r.U32(masks[3])) return false;
        }
    } else {
        return false;
    }
    if (planes != 1) return false;
    // The 64-byte header's compression codes above run-length 4 mean other things.
    if (hs == 64 && comp > kBiRle4) return false;
    if ((comp == kBiBitfields || comp == kBiAlphaBitfields) && !(masks[0] | masks[1] | masks[2])) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    switch (comp) {
    case kBiRgb:
        break;
    case kBiRle8:
        if (bpp != 8) return false;
        break;
    case kBiRle4:
        if (bpp != 4) return false;
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (bpp != 16 && bpp != 32) return false;
        break;
    default:
        return false;
    }
    const bool topDown = h < 0;
    if (topDown) {
        // h is 64 bits wide, so even the lowest 32-bit height can be negated without overflow.
        h = -h;
        if (comp == kBiRle8 || comp == kBiRle4) return false;
    }
    // Must come before the casts to int and the row size calculations, which rely on the limits it
    // enforces.
    if (!DimensionsAcceptable(w, h)) return false;

    // Colour table.
    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        const std::uint32_t max = 1u << bpp;
        // A count of 0 means a full table, 256 entries at 8 bits. A smaller count is accepted,
        // which is why pixel values are checked against the palette later.
        const std::uint32_t n = clrUsed ? clrUsed : max;
        if (n > max) return false;
        if (!r.Has(static_cast<std::size_t>(n) * entry)) return false;
        palette.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* p = r.Here();
            // Entries are stored blue, green, red, and become 0x00RRGGBB. The fourth byte of a
            // 4-byte entry is ignored.
            palette[i] = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                         (static_cast<std::uint32_t>(p[2]) << 16);
            r.Skip(entry);
        }
    } else if (clrUsed) {
        // Deeper pictures may carry a table of suggested colours. It is only stepped over, which
        // places the reader at the pixels when bitsOffset is 0.
        if (!r.Skip(static_cast<std::size_t>(clrUsed) * entry)) return false;
    }
    if (bitsOffset && !r.Seek(bitsOffset)) return false;

    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    Image img;
    if (comp == kBiRle8 || comp == kBiRle4) {
        if (!img.Allocate(iw, ih, bpp)) return false;
        img.palette = std::move(palette);
        if (!DecodeRle(r, img, comp == kBiRle4)) return false;
        if (!detail::IndicesInPalette(img)) return false;
        out = std::move(img);
        return true;
    }

    // The file's rows are aligned exactly like those of Image, so a row can be copied whole when
    // the depth is kept.
    const std::size_t srcStride = RowBytes(iw, bpp);
    if (!r.Has(srcStride * static_cast<std::size_t>(ih))) return false;
    const std::uint8_t* bits = r.Here();
    auto srcRow = [&](int y) { return bits + srcStride * static_cast<std::size_t>(topDown ? y : ih - 1 - y); };

    // Uncompressed pixels have a fixed layout, so masks found in a longer header are overwritten.
    // The 32-bit alpha mask set here is provisional; the scan below decides whether it stays.
    if (comp == kBiRgb) {
        if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        if (bpp == 32) masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0xFF000000;
    }
    // The two 16-bit layouts Image can represent, 5-5-5 and 5-6-5, are kept. Others, such as
    // 4-4-4-4 or 5-5-5 with an alpha bit, are widened to 32 bits at the end.
    const bool keep16 = bpp == 16 && masks[3] == 0 && masks[2] == 0x1F &&
                        ((masks[0] == 0x7C00 && masks[1] == 0x03E0) || (masks[0] == 0xF800 && masks[1] == 0x07E0));
    const bool keep32 = bpp == 32 && masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF &&
                        (masks[3] == 0 || masks[3] == 0xFF000000);
    if (bpp <= 8 || bpp == 24 || keep16 || keep32) {
        if (!img.Allocate(iw, ih, bpp)) return false;
        for (int y = 0; y < ih; ++y) std::memcpy(img.Row(y), srcRow(y), srcStride);
        if (bpp <= 8) {
            img.palette = std::move(palette);
            if (!detail::IndicesInPalette(img)) return false;
        }
        if (keep16) img.redMask = masks[0], img.greenMask = masks[1];
        if (keep32) {
            // The fourth byte of plain 32-bit pixels is unused unless a writer
            // put alpha there: all zero means it holds none.
            bool any = masks[3] != 0 && comp != kBiRgb;
            // Runs only for uncompressed pixels, since an alpha mask given by bit fields has
            // already set any. One nonzero fourth byte is enough to keep the alpha of the whole
            // picture.
            for (int y = 0; y < ih && !any && masks[3] != 0; ++y)
                for (int x = 0; x < iw && !any; ++x) any = img.Row(y)[4 * x + 3] != 0;
            img.alphaMask = any ? 0xFF000000u : 0;
        }
        out = std::move(img);
        return true;
    }

    // Any other channel layout becomes plain 32-bit pixels.
    Channel ch[4];
    for (int i = 0; i < 4; ++i)
        if (!MakeChannel(masks[i], ch[i])) return false;
    if (!img.Allocate(iw, ih, 32)) return false;
    for (int y = 0; y < ih; ++y) {
        const std::uint8_t* s = srcRow(y);
        std::uint8_t* d = img.Row(y);
        for (int x = 0; x < iw; ++x) {
            const std::uint32_t px = bpp == 16 ? detail::Get16(s + 2 * x) : detail::Get32(s + 4 * x);
            // Builds 0xAARRGGBB. A 16-bit pixel 0x7FFF with masks 0x7C00, 0x03E0, 0x001F and alpha
            // 0x8000 becomes 0x00FFFFFF: white with alpha 0.
            const std::uint32_t v = (Extract(px, ch[3], 255) << 24) | (Extract(px, ch[0], 0) << 16) |
                                    (Extract(px, ch[1], 0) << 8) | Extract(px, ch[2], 0);
            std::memcpy(d + 4 * x, &v, 4);
        }
    }
    out = std::move(img);
    return true;
}

// Info header, optional masks and colour table of a picture; bottom-up rows follow.
void WriteDibHeader(const Image& img, std::vector<std::uint8_t>& o) {
    const bool fields = img.bitsPerPixel == 16 && img.greenMask == 0x07E0;
    const std::size_t stride = RowBytes(img.width, img.bitsPerPixel);
    const std::uint32_t colours = img.bitsPerPixel <= 8 ? static_cast<std::uint32_t>(img.palette.size()) : 0;
    detail::Put32(o, 40);
    detail::Put32(o, static_cast<std::uint32_t>(img.width));
    detail::Put32(o, static_cast<std::uint32_t>(img.height));
    detail::Put16(o, 1);
    detail::Put16(o, static_cast<std::uint32_t>(img.bitsPerPixel));
    // Only 5-6-5 needs masks. 32-bit pictures are written as plain pixels with their fourth bytes
    // kept, and ParseDib recovers alpha by looking for a nonzero one.
    detail::Put32(o, fields ? kBiBitfields : kBiRgb);
    detail::Put32(o, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(img.height)));
    detail::Put32(o, 2835);  // 72 dots per inch
    detail::Put32(o, 2835);
    detail::Put32(o, colours);
    detail::Put32(o, 0);
    if (fields) {
        detail::Put32(o, 0xF800);
        detail::Put32(o, 0x07E0);
        detail::Put32(o, 0x001F);
    }
    for (std::uint32_t i = 0; i < colours; ++i) detail::Put32(o, img.palette[i] & 0x00FFFFFFu);
}

void WriteBottomUpRows(const Image& img, std::vector<std::uint8_t>& o) {
    const std::size_t stride = RowBytes(img.width, img.bitsPerPixel);
    const std::size_t at = o.size();
    // Grows the buffer once behind the header already in it; at marks where the pixels begin.
    o.resize(at + stride * static_cast<std::size_t>(img.height));
    for (int y = 0; y < img.height; ++y)
        std::memcpy(o.data() + at + stride * static_cast<std::size_t>(img.height - 1 - y), img.Row(y), stride);
}

// Paletted pictures need at least one colour: a count of 0 in the header would mean a full table,
// and readers would take pixel data for colours.
bool Encodable(const Image& img) {
    if (!detail::ValidImage(img)) return false;
    return img.bitsPerPixel > 8 || !img.palette.empty();
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, Image& out) {
    // Emptied first, and ParseDib assigns it only at the end of a successful decode, so a failure
    // leaves an empty picture.
    out = Image{};
    // 14 bytes of file header plus the smallest info header, 12 bytes. This also covers the read
    // of the pixel offset at byte 10.
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint32_t offBits = detail::Get32(data + 10);
    if (offBits < 14 + 12 || offBits >= size) return false;
    return ParseDib(data, size, 14, offBits, out);
}

bool DecodeDib(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    if (!data) return false;
    // A packed DIB has no field for the start of the pixels, so 0 is passed and they are taken
    // from right behind the colour table.
    return ParseDib(data, size, 0, 0, out);
}

bool EncodeBmp(const Image& img, std::vector<std::uint8_t>& o) {
    o.clear();
    if (!Encodable(img)) return false;
    // Built separately because the file header in front states the pixel offset, which depends on
    // its length: 14 + 40 = 54 for 24 bits, 14 + 40 + 1024 = 1078 for 256 colours.
    std::vector<std::uint8_t> dib;
    WriteDibHeader(img, dib);
    const std::size_t total =
        14 + dib.size() + RowBytes(img.width, img.bitsPerPixel) * static_cast<std::size_t>(img.height);
    // The file size field has 32 bits, so a larger total cannot be stated.
    if (total > 0xFFFFFFFFu) return false;
    o.reserve(total);
    o.push_back('B');
    o.push_back('M');
    detail::Put32(o, static_cast<std::uint32_t>(total));
    detail::Put32(o, 0);
    detail::Put32(o, static_cast<std::uint32_t>(14 + dib.size()));
    o.insert(o.end(), dib.begin(), dib.end());
    WriteBottomUpRows(img, o);
    return true;
}

bool EncodeDib(const Image& img, std::vector<std::uint8_t>& o) {
    o.clear();
    if (!Encodable(img)) return false;
    WriteDibHeader(img, o);
    WriteBottomUpRows(img, o);
    return true;
}

}  // namespace pixafel
