// PCX pictures: run-length coded planes; 1-bit (one or four planes), 8-bit
// with the 256-colour table at the end, and 24- or 32-bit as three or four
// 8-bit planes.
#include <algorithm>
#include <cstring>

#include "Bytes.h"
#include "pixafel/PixafelImage.h"

namespace pixafel {

// Reads and writes PCX pictures in memory. DecodePcx checks the 128-byte header, takes the
// palette, unpacks all planes into one buffer and then rebuilds each line in the layout of Image.
// EncodePcx writes just two forms: 8-bit with a colour table for indexed pictures, and three 8-bit
// planes for the others, converting first where needed. PCX stores red first while a 24-bit Image
// row stores blue first, which explains the swapped offsets in both directions.
bool DecodePcx(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    if (!data || size < 128) return false;
    const std::uint8_t* h = data;
    if (h[0] != 0x0A || h[1] > 5 || h[2] > 1) return false;
    const int bits = h[3];
    const int planes = h[65];
    // The corners are inclusive: 0 to 319 is 320 pixels. Signed arithmetic makes reversed corners
    // zero or negative, which DimensionsAcceptable refuses.
    const std::int64_t w = static_cast<std::int64_t>(detail::Get16(h + 8)) - detail::Get16(h + 4) + 1;
    const std::int64_t ht = static_cast<std::int64_t>(detail::Get16(h + 10)) - detail::Get16(h + 6) + 1;
    // Bytes in one line of one plane, padding included.
    const std::size_t bpl = detail::Get16(h + 66);
    if (!DimensionsAcceptable(w, ht)) return false;
    int outBpp;
    if (bits == 1 && planes == 1)
        outBpp = 1;
    else if (bits == 1 && planes == 4)
        outBpp = 4;
    else if (bits == 8 && planes == 1)
        outBpp = 8;
    else if (bits == 8 && planes == 3)
        outBpp = 24;
    else if (bits == 8 && planes == 4)
        outBpp = 32;
    else
        return false;
    // The row loops below rely on each plane line holding the full width: 10 pixels at 1 bit need
    // a bpl of 2, as 1 byte covers only 8.
    if (bpl * 8 < static_cast<std::size_t>(w) * static_cast<std::size_t>(bits)) return false;

    std::size_t end = size;
    std::vector<std::uint32_t> palette;
    if (outBpp == 8) {
        // The colour table is the last 769 bytes: a 12 marker and 256 RGB triples.
        if (size < 128 + 769 || data[size - 769] != 0x0C) return false;
        // Pixel data now ends where the table begins, so that the unpacking loop cannot read
        // colours as pixels.
        end = size - 769;
        const std::uint8_t* p = data + end + 1;
        palette.resize(256);
        for (int i = 0; i < 256; ++i, p += 3)
            palette[i] = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    } else if (outBpp <= 4) {
        // Low depths take their colours from the header: two RGB triples for 1 bit, sixteen for 4
        // bits.
        const std::uint8_t* p = h + 16;
        for (int i = 0; i < (1 << outBpp); ++i, p += 3)
            palette.push_back((static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              p[2]);
        if (outBpp == 1 && palette[0] == 0 && palette[1] == 0) palette[1] = 0xFFFFFF;  // plain monochrome
    }

    const std::size_t scan = bpl * static_cast<std::size_t>(planes);
    // Counts padding and all planes. Two coded bytes give at most 63, or 31.5 per byte, so
    // dividing by 32 below does not refuse a size that the data could fill.
    const std::size_t total = scan * static_cast<std::size_t>(ht);
    // Each coded byte pair gives at most 63 bytes: refuse, before allocating,
    // a size that the data cannot fill.
    if (end <= 128 || total / 32 > end - 128) return false;
    std::vector<std::uint8_t> raw(total);
    // Without run coding, bytes of 0xC0 and above are ordinary pixels.
    const bool rle = h[2] == 1;
    std::size_t pos = 128, done = 0;
    // Lines and planes are unpacked as one stream, so a run may cross from one to the next; only
    // total limits it.
    while (done < total) {
        if (pos >= end) return false;
        std::uint8_t b = data[pos++];
        if (rle && b >= 0xC0) {
            // The low six bits are the count: C5 07 gives five bytes of 07. A count of 0 uses up
            // its pair and adds nothing.
            const std::size_t n = b & 0x3Fu;
            if (pos >= end || n > total - done) return false;
            std::memset(raw.data() + done, data[pos++], n);
            done += n;
        } else {
            raw[done++] = b;
        }
    }

    Image img;
    if (!img.Allocate(static_cast<int>(w), static_cast<int>(ht), outBpp)) return false;
    // Set after Allocate, which clears the palette.
    img.palette = std::move(palette);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* s = raw.data() + scan * static_cast<std::size_t>(y);
        std::uint8_t* d = img.Row(y);
        switch (outBpp) {
        case 1:
        case 8:
            // The two layouts pad differently, so the shorter length is copied. For 10 pixels at 8
            // bits an Image row has 12 bytes: a bpl of 10 copies 10, a bpl of 16 copies 12.
            std::memcpy(d, s, RowBytes(img.width, outBpp) < bpl ? RowBytes(img.width, outBpp) : bpl);
            break;
        case 4:
            for (int x = 0; x < img.width; ++x) {
                unsigned v = 0;
                // Each plane supplies one bit of the index, plane 0 the lowest, with the leftmost
                // pixel in the top bit of a byte. Set bits in planes 0 and 2 give 1 | 4 = 5.
                for (int p = 0; p < 4; ++p) v |= ((s[bpl * p + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
                detail::SetIndexAt(d, x, 4, v);
            }
            break;
        default: {
            const int pb = outBpp / 8;
            for (int x = 0; x < img.width; ++x) {
                // The planes come in the order red, green, blue, each bpl bytes after the one
                // before.
                d[pb * x + 2] = s[x];
                d[pb * x + 1] = s[bpl + x];
                d[pb * x + 0] = s[2 * bpl + x];
                // The fourth plane fills the top byte, which PixelArgb reads as alpha.
                if (pb == 4) d[pb * x + 3] = s[3 * bpl + x];
            }
            break;
        }
        }
        if (outBpp == 1) {
            // Bits beyond the width are not pixels.
            const int extra = (8 - img.width % 8) % 8;
            // With a width of 10, extra is 6 and the mask 0xC0 keeps the two real pixels of the
            // second byte.
            if (extra) d[(img.width - 1) / 8] &= static_cast<std::uint8_t>(0xFFu << extra);
            for (std::size_t i = (img.width + 7) / 8; i < static_cast<std::size_t>(img.bytesPerLine); ++i) d[i] = 0;
        } else if (outBpp == 8) {
            // The copy above may have brought in padding from the file, so it is zeroed here as
            // for 1 bit.
            for (std::size_t i = static_cast<std::size_t>(img.width); i < static_cast<std::size_t>(img.bytesPerLine);
                 ++i)
                d[i] = 0;
        }
    }
    out = std::move(img);
    return true;
}

namespace {

// Writes a count byte and a value for repeats: three 07 become C3 07. The count has six bits, so a
// run stops at 63. A single byte of 0xC0 or more also needs a count, as C5 becomes C1 C5;
// otherwise a reader would take it for a count.
void PutRun(std::vector<std::uint8_t>& o, const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 63 && s[i + run] == s[i]) ++run;
        if (run > 1 || s[i] >= 0xC0) {
            o.push_back(static_cast<std::uint8_t>(0xC0u | run));
        }
        o.push_back(s[i]);
        i += run;
    }
}

}  // namespace

// Corners are 16-bit fields, hence the size limit. An indexed picture without a palette is
// refused, as there would be no colours to write.
bool EncodePcx(const Image& in, std::vector<std::uint8_t>& o) {
    o.clear();
    if (!detail::ValidImage(in) || in.width > 0xFFFF || in.height > 0xFFFF) return false;
    Image conv;
    const Image* img = &in;
    bool indexed = in.bitsPerPixel <= 8;
    if (indexed) {
        if (in.palette.empty()) return false;
        // Lower depths are widened to one byte per index; the indices and the palette stay the
        // same.
        if (in.bitsPerPixel < 8) {
            if (!conv.Allocate(in.width, in.height, 8)) return false;
            conv.palette = in.palette;
            for (int y = 0; y < in.height; ++y)
                for (int x = 0; x < in.width; ++x)
                    conv.Row(y)[x] = static_cast<std::uint8_t>(detail::IndexAt(in.Row(y), x, in.bitsPerPixel));
            img = &conv;
        }
    } else if (in.bitsPerPixel != 24) {
        if (!ConvertTo24(in, conv)) return false;
        img = &conv;
    }
    const int planes = indexed ? 1 : 3;
    // Rounds the line up to an even length: 5 pixels take 6 bytes.
    const std::size_t bpl = (static_cast<std::size_t>(img->width) + 1) & ~std::size_t{1};
    // Zeroed, so the first corner is 0,0 and the last one, set below, is the size minus one.
    std::uint8_t header[128] = {};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    auto put16 = [&](int at, std::uint32_t v) {
        header[at] = static_cast<std::uint8_t>(v);
        header[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(8, static_cast<std::uint32_t>(img->width - 1));
    put16(10, static_cast<std::uint32_t>(img->height - 1));
    put16(12, 72);
    put16(14, 72);
    header[65] = static_cast<std::uint8_t>(planes);
    put16(66, static_cast<std::uint32_t>(bpl));
    put16(68, 1);
    o.assign(header, header + 128);
    std::vector<std::uint8_t> line(bpl * static_cast<std::size_t>(planes));
    for (int y = 0; y < img->height; ++y) {
        const std::uint8_t* s = img->Row(y);
        // Cleared for each line, so that the extra byte of an odd width is zero and not left over.
        std::fill(line.begin(), line.end(), 0);
        if (indexed) {
            std::memcpy(line.data(), s, static_cast<std::size_t>(img->width));
        } else {
            for (int x = 0; x < img->width; ++x) {
                line[x] = s[3 * x + 2];
                line[bpl + x] = s[3 * x + 1];
                line[2 * bpl + x] = s[3 * x];
            }
        }
        // Runs never cross planes or lines, as readers expect.
        for (int p = 0; p < planes; ++p) PutRun(o, line.data() + bpl * p, bpl);
    }
    // Readers find the table by counting 769 bytes back from the end, so nothing may be written
    // after it.
    if (indexed) {
        o.push_back(0x0C);
        for (std::size_t i = 0; i < 256; ++i) {
            // The table needs 256 entries for that count to hold, so a shorter palette is filled
            // up with black.
            const std::uint32_t c = i < img->palette.size() ? img->palette[i] : 0;
            o.push_back(static_cast<std::uint8_t>(c >> 16));
            o.push_back(static_cast<std::uint8_t>(c >> 8));
            o.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return true;
}

}  // namespace pixafel
