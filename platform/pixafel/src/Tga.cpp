// Targa pictures: colour-mapped, true-colour and grey, raw or run-length
// coded, with either origin.
#include <algorithm>
#include <cstring>

#include "Bytes.h"
#include "pixafel/PixafelImage.h"

namespace pixafel {
namespace {

using detail::Reader;

// A colour-map entry or true-colour pixel as 0xAARRGGBB.
std::uint32_t ToArgb(const std::uint8_t* p, int bits) {
    // Fields of five bits are widened by repeating their top bits, so the ends of the range are
    // exact: 31 gives 248 | 7 = 255, 0 stays 0 and 16 gives 128 | 4 = 132. The top bit of a 16-bit
    // value is dropped and the result is opaque. The caller admits just 15, 16, 24 and 32 bits, so
    // the default case means 32.
    switch (bits) {
    case 15:
    case 16: {
        const unsigned v = detail::Get16(p);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        r = (r << 3) | (r >> 2);
        g = (g << 3) | (g >> 2);
        b = (b << 3) | (b >> 2);
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    case 24:
        return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    default:
        return detail::Get32(p);
    }
}

}  // namespace

// The picture is built in a local image and moved to the output as the last step, so a refusal at
// whatever point leaves the output empty. The order follows the file: header, identification
// field, colour map, pixels. Unpacking runs is kept apart from placing rows, which lets one loop
// handle the four origins for raw and run-length data alike.
bool DecodeTga(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    if (!data) return false;
    Reader r(data, size);
    std::uint8_t idLength, cmapType, type, cmapBits, bpp, desc;
    std::uint16_t cmapFirst, cmapLength, xo, yo, w, h;
    if (!r.U8(idLength) || !r.U8(cmapType) || !r.U8(type) || !r.U16(cmapFirst) || !r.U16(cmapLength) ||
        !r.U8(cmapBits) || !r.U16(xo) || !r.U16(yo) || !r.U16(w) || !r.U16(h) || !r.U8(bpp) || !r.U8(desc))
        return false;
    if (cmapType > 1) return false;
    // The run-length types are the raw ones plus 8, so type 10 becomes kind 2. A number such as 12
    // also gets a kind here, which is harmless because the next check looks at the type itself.
    const bool rle = type >= 9;
    const int kind = rle ? type - 8 : type;  // 1 colour-mapped, 2 true colour, 3 grey
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    if (!DimensionsAcceptable(w, h)) return false;
    // Only colour-mapped pictures need a map. A true-colour or grey file may carry one too; it is
    // still read below, since the pixels begin after it.
    if (kind == 1 && (cmapType != 1 || bpp != 8)) return false;
    if (kind == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (kind == 3 && bpp != 8 && bpp != 16) return false;
    if (!r.Skip(idLength)) return false;

    std::vector<std::uint32_t> cmap;
    if (cmapType == 1) {
        if (cmapBits != 15 && cmapBits != 16 && cmapBits != 24 && cmapBits != 32) return false;
        // Entries take whole bytes: 15 bits give 22 / 8 = 2 bytes, 24 bits give 3.
        const std::size_t eb = (cmapBits + 7u) / 8u;
        // This one check covers the whole map. The loop reads straight from the reader's position
        // and ignores what Skip returns, so it must not start without enough bytes.
        if (!r.Has(eb * cmapLength)) return false;
        cmap.resize(cmapLength);
        for (std::size_t i = 0; i < cmapLength; ++i) {
            cmap[i] = ToArgb(r.Here(), cmapBits);
            r.Skip(eb);
        }
    }

    // Gather the pixel stream in file order.
    const std::size_t pb = (bpp + 7u) / 8u;
    // Widening before the multiplication keeps the product out of int arithmetic.
    const std::size_t count = static_cast<std::size_t>(w) * h;
    // A run packet of 1 + pb bytes gives at most 128 pixels: refuse, before
    // allocating, a size that the data cannot fill.
    if (count * pb > r.Left() * (rle ? 128 : 1)) return false;
    std::vector<std::uint8_t> stream(count * pb);
    if (!rle) {
        if (!r.Bytes(stream.data(), stream.size())) return false;
    } else {
        std::size_t done = 0;
        while (done < count) {
            std::uint8_t head;
            if (!r.U8(head)) return false;
            // The low seven bits hold the length less one, so a packet has 1 to 128 pixels: 0x85
            // is a run of 6.
            const std::size_t n = (head & 0x7Fu) + 1u;
            // A packet may cross the end of a row but not the end of the picture. The subtraction
            // cannot wrap, because done is below count inside the loop.
            if (n > count - done) return false;
            std::uint8_t* d = stream.data() + done * pb;
            if (head & 0x80u) {
                // The copies below read one stored pixel again and again without moving the
                // reader, so its bytes must be known to be there first.
                if (!r.Has(pb)) return false;
                for (std::size_t i = 0; i < n; ++i) std::memcpy(d + i * pb, r.Here(), pb);
                r.Skip(pb);
            } else if (!r.Bytes(d, n * pb)) {
                return false;
            }
            done += n;
        }
    }

    Image img;
    // Fifteen-bit pixels already take two bytes and are kept as 16-bit ones. Grey with a second
    // byte has no matching depth here and is spread over 32 bits.
    int outBpp;
    if (kind == 1)
        outBpp = 8;
    else if (kind == 3)
        outBpp = bpp == 8 ? 8 : 32;
    else
        outBpp = bpp == 15 ? 16 : bpp;
    if (!img.Allocate(w, h, outBpp)) return false;
    if (kind == 1) {
        // Pixel values index the map from its first entry on.
        const unsigned first = cmapFirst;
        // The end is exclusive and capped, as a byte index cannot pass 255. A map of 2 entries
        // from 3 on gives 3 to 5, so pixels 3 and 4 are valid; one that starts at 256 or later is
        // refused.
        const unsigned last = std::min(256u, first + cmapLength);
        if (first >= last) return false;
        // Entries below the first are filled with zero so that the pixel values can stay as they
        // are and still find their colour. The check of the stream keeps pixels from using this
        // filling.
        img.palette.assign(last, 0);
        for (unsigned v = first; v < last; ++v) img.palette[v] = cmap[v - first] & 0x00FFFFFFu;
        for (std::size_t i = 0; i < count; ++i)
            if (stream[i] < first || stream[i] >= last) return false;
    } else if (kind == 3 && bpp == 8) {
        img.palette.resize(256);
        for (std::uint32_t i = 0; i < 256; ++i) img.palette[i] = i | (i << 8) | (i << 16);
    }
    const bool topOrigin = (desc & 0x20u) != 0;
    const bool rightOrigin = (desc & 0x10u) != 0;
    const std::size_t outPb = static_cast<std::size_t>(outBpp) / 8u;
    for (int fy = 0; fy < h; ++fy) {
        // Row 0 of the image is the top one. With a bottom origin the first file row of a 2-row
        // picture therefore goes to row 1.
        std::uint8_t* row = img.Row(topOrigin ? fy : h - 1 - fy);
        const std::uint8_t* s = stream.data() + static_cast<std::size_t>(fy) * w * pb;
        for (int fx = 0; fx < w; ++fx, s += pb) {
            std::uint8_t* d = row + outPb * static_cast<std::size_t>(rightOrigin ? w - 1 - fx : fx);
            if (kind == 3 && bpp == 16) {
                // The grey byte is repeated in the three colour bytes and the second byte goes on
                // top: 0x40, 0x80 give 0x80404040.
                const std::uint32_t v = (static_cast<std::uint32_t>(s[1]) << 24) | (s[0] * 0x010101u);
                std::memcpy(d, &v, 4);
            } else {
                // Here a pixel has the same size in the stream and in the image, because the one
                // case where they differ took the other branch.
                std::memcpy(d, s, outPb);
            }
        }
    }
    if (kind == 2 && bpp == 32) img.alphaMask = 0xFF000000;
    out = std::move(img);
    return true;
}

// The input is never changed. Pixels that Targa cannot hold as they are get converted into a local
// copy, and from then on the pointer to the chosen picture is used for header, map and rows, so
// that depth and data agree.
bool EncodeTga(const Image& in, std::vector<std::uint8_t>& o, bool rle) {
    o.clear();
    if (!detail::ValidImage(in)) return false;
    const Image* img = &in;
    Image conv;
    int kind;
    if (in.bitsPerPixel <= 8) {
        if (in.palette.empty()) return false;
        // An 8-bit picture with a plain grey ramp is stored as grey without a map. Narrower
        // pictures keep their map, even when their colours are greys.
        kind = (in.bitsPerPixel == 8 && detail::IsGreyRamp(in.palette)) ? 3 : 1;
        if (in.bitsPerPixel < 8) {
            // Targa has no 1- or 4-bit pixels: widen the indices.
            if (!conv.Allocate(in.width, in.height, 8)) return false;
            conv.palette = in.palette;
            for (int y = 0; y < in.height; ++y)
                for (int x = 0; x < in.width; ++x)
                    conv.Row(y)[x] = static_cast<std::uint8_t>(detail::IndexAt(in.Row(y), x, in.bitsPerPixel));
            img = &conv;
        }
    } else {
        kind = 2;
        if (in.bitsPerPixel == 16 && in.greenMask == 0x07E0) {
            // Targa's 16-bit pixels are 5-5-5 only.
            if (!ConvertTo24(in, conv)) return false;
            img = &conv;
        }
    }
    if (in.bitsPerPixel == 32 && in.alphaMask == 0) {
        // Pixels without alpha are opaque in a format that keeps it.
        conv = in;
        for (int y = 0; y < conv.height; ++y)
            for (int x = 0; x < conv.width; ++x) conv.Row(y)[4 * x + 3] = 0xFF;
        conv.alphaMask = 0xFF000000u;
        img = &conv;
    }
    const int bpp = img->bitsPerPixel;
    const std::size_t pb = static_cast<std::size_t>(bpp) / 8u;
    detail::Put8(o, 0);                  // no identification field
    detail::Put8(o, kind == 1 ? 1 : 0);  // colour map present
    detail::Put8(o, static_cast<std::uint32_t>(kind + (rle ? 8 : 0)));
    detail::Put16(o, 0);  // first map entry
    detail::Put16(o, kind == 1 ? static_cast<std::uint32_t>(img->palette.size()) : 0);
    detail::Put8(o, kind == 1 ? 24 : 0);
    detail::Put16(o, 0);
    detail::Put16(o, 0);
    detail::Put16(o, static_cast<std::uint32_t>(img->width));
    detail::Put16(o, static_cast<std::uint32_t>(img->height));
    detail::Put8(o, static_cast<std::uint32_t>(bpp));
    detail::Put8(o, bpp == 32 ? 8 : (bpp == 16 ? 1 : 0));  // attribute bits, bottom-left origin
    if (kind == 1)
        for (std::uint32_t c : img->palette) {
            // Map entries are written blue, green, red, which is how 24-bit entries are read back.
            detail::Put8(o, c);
            detail::Put8(o, c >> 8);
            detail::Put8(o, c >> 16);
        }
    for (int fy = 0; fy < img->height; ++fy) {
        const std::uint8_t* row = img->Row(img->height - 1 - fy);
        if (!rle) {
            o.insert(o.end(), row, row + pb * static_cast<std::size_t>(img->width));
            continue;
        }
        // Packets stay within a row, as readers expect.
        int x = 0;
        const int w = img->width;
        auto same = [&](int a, int b) { return std::memcmp(row + a * pb, row + b * pb, pb) == 0; };
        while (x < w) {
            int run = 1;
            while (x + run < w && run < 128 && same(x, x + run)) ++run;
            // Two equal pixels already make a run, since packet byte and pixel together are no
            // longer than the two pixels alone.
            if (run >= 2) {
                detail::Put8(o, 0x80u | static_cast<std::uint32_t>(run - 1));
                o.insert(o.end(), row + x * pb, row + (x + 1) * pb);
                x += run;
                continue;
            }
            // A literal stops before a pixel that equals its successor, so that the pair opens the
            // next run. For A B B the literal is A alone, then comes a run of two.
            int lit = 1;
            while (x + lit < w && lit < 128 && !(x + lit + 1 < w && same(x + lit, x + lit + 1))) ++lit;
            detail::Put8(o, static_cast<std::uint32_t>(lit - 1));
            o.insert(o.end(), row + x * pb, row + (x + lit) * pb);
            x += lit;
        }
    }
    return true;
}

}  // namespace pixafel
