// The picture record, conversions between depths, and the choice of codec.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "Bytes.h"
#include "pixafel/PixafelImage.h"

namespace pixafel {

namespace detail {

// Checks, allocates and converts pictures in memory, and picks the codec that reads or writes
// them. Decode tries the hinted format first and then the one SniffFormat recognises from the
// bytes, while Encode admits only records that pass ValidImage. Both conversions read through
// PixelArgb, which turns each supported depth into one 32-bit ARGB value, and write to a new Image
// set up by Allocate. DimensionsAcceptable bounds the size before RowBytes and Allocate derive
// memory sizes from it.
bool Reader::Bytes(void* dst, std::size_t n) {
    if (!Has(n)) return false;
    if (n) std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return true;
}

// The size is checked before the casts, which need positive values. Rows may be longer than
// RowBytes asks for, but not shorter. A palette with too few entries passes here; IndicesInPalette
// is the check for that.
bool ValidImage(const Image& image) {
    const int bpp = image.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (!DimensionsAcceptable(image.width, image.height)) return false;
    if (image.bytesPerLine < static_cast<int>(RowBytes(image.width, bpp))) return false;
    if (image.palette.size() > 256) return false;
    return image.pixels.size() >= static_cast<std::size_t>(image.bytesPerLine) * static_cast<std::size_t>(image.height);
}

// The scan is skipped when the palette covers each value the depth can hold, as 16 entries do at 4
// bits. With 10 entries, an index of 10 or more fails. Rows are read without further checks, so
// the record must already satisfy ValidImage.
bool IndicesInPalette(const Image& image) {
    if (image.bitsPerPixel > 8) return true;
    const std::size_t count = image.palette.size();
    if (count >= (std::size_t{1} << image.bitsPerPixel)) return true;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x)
            if (IndexAt(row, x, image.bitsPerPixel) >= count) return false;
    }
    return true;
}

// The top byte of an entry is ignored: entry 5 needs 0x050505 in its low 24 bits. With such a
// palette an index is itself the grey level, which EncodeJpeg relies on.
bool IsGreyRamp(const std::vector<std::uint32_t>& palette) {
    if (palette.size() != 256) return false;
    for (std::uint32_t i = 0; i < 256; ++i)
        if ((palette[i] & 0x00FFFFFFu) != (i | (i << 8) | (i << 16))) return false;
    return true;
}

}  // namespace detail

// Rows are rounded up to whole 32-bit units: 33 pixels at 1 bit give (33 + 31) / 32 = 2 units, or
// 8 bytes. A result of 0 means the arguments were refused.
std::size_t RowBytes(int width, int bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0 || width > kMaxDimension) return 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
    return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

// Takes 64-bit values so that sizes computed from file headers arrive unwrapped, negative ones
// included. Each side is bounded before the two are multiplied.
bool DimensionsAcceptable(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPixels;
}

// The checks come before the first assignment, so a refused size leaves the record as it was.
// Success discards the old palette, so indexed pictures need theirs set after this call.
bool Image::Allocate(int w, int h, int bpp) {
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (!DimensionsAcceptable(w, h)) return false;
    width = w;
    height = h;
    bitsPerPixel = bpp;
    bytesPerLine = static_cast<int>(RowBytes(w, bpp));
    // The 16-bit default is five bits per colour. A picture with six green bits needs its masks
    // changed after this call, because PixelArgb looks at greenMask.
    redMask = greenMask = blueMask = alphaMask = 0;
    if (bpp == 16) {
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    } else if (bpp >= 24) {
        redMask = 0x00FF0000;
        greenMask = 0x0000FF00;
        blueMask = 0x000000FF;
        if (bpp == 32) alphaMask = 0xFF000000;
    }
    palette.clear();
    // Zero filling also gives the padding at the end of each row a defined value.
    pixels.assign(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(h), 0);
    return true;
}

// The coordinates are not checked, so the caller keeps them inside the picture. The result is
// opaque except for 32-bit pictures that have an alpha mask.
std::uint32_t Image::PixelArgb(int x, int y) const {
    const std::uint8_t* row = Row(y);
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        const unsigned i = detail::IndexAt(row, x, bitsPerPixel);
        // An index beyond the palette reads as opaque black.
        return 0xFF000000u | (i < palette.size() ? (palette[i] & 0x00FFFFFFu) : 0u);
    }
    case 16: {
        const unsigned v = detail::Get16(row + 2 * x);
        unsigned r, g, b;
        if (greenMask == 0x07E0) {
            r = (v >> 11) & 31;
            g = (v >> 5) & 63;
            b = v & 31;
            // Repeating the top bits in the low ones stretches the range to a full byte: 31
            // becomes 255, and 16 becomes 128 | 4 = 132. A plain shift would leave white at 248.
            r = (r << 3) | (r >> 2);
            g = (g << 2) | (g >> 4);
        } else {
            r = (v >> 10) & 31;
            g = (v >> 5) & 31;
            b = v & 31;
            r = (r << 3) | (r >> 2);
            g = (g << 3) | (g >> 2);
        }
        b = (b << 3) | (b >> 2);
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    case 24: {
        // The bytes are stored blue, green, red.
        const std::uint8_t* p = row + 3 * x;
        return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    }
    case 32: {
        const std::uint32_t v = detail::Get32(row + 4 * x);
        // Without an alpha mask the top byte carries no opacity, so it is replaced by full
        // opacity.
        return alphaMask ? v : (v | 0xFF000000u);
    }
    default:
        return 0;
    }
}

WyImageDesc Describe(const Image& image) {
    WyImageDesc d;
    d.Width = image.width;
    d.Height = image.height;
    d.BytesPerLine = image.bytesPerLine;
    d.BitsPerPixel = image.bitsPerPixel;
    d.RedMask = image.redMask;
    d.GreenMask = image.greenMask;
    d.BlueMask = image.blueMask;
    d.AlphaMask = image.alphaMask;
    return d;
}

// The result is built in tmp, so in and out may be the same picture, and out is unchanged if the
// allocation fails.
bool ConvertTo32(const Image& in, Image& out) {
    Image tmp;
    if (!tmp.Allocate(in.width, in.height, 32)) return false;
    for (int y = 0; y < in.height; ++y) {
        std::uint8_t* dst = tmp.Row(y);
        for (int x = 0; x < in.width; ++x) {
            const std::uint32_t v = in.PixelArgb(x, y);
            // Copies the value in the host's byte order; PixelArgb reads it back as little-endian.
            std::memcpy(dst + 4 * x, &v, 4);
        }
    }
    out = std::move(tmp);
    return true;
}

// Alpha is dropped, not blended: 0x80FF0000 is stored as the bytes 00 00 FF, plain red. As in
// ConvertTo32, in and out may be the same.
bool ConvertTo24(const Image& in, Image& out) {
    Image tmp;
    if (!tmp.Allocate(in.width, in.height, 24)) return false;
    for (int y = 0; y < in.height; ++y) {
        std::uint8_t* dst = tmp.Row(y);
        for (int x = 0; x < in.width; ++x) {
            const std::uint32_t v = in.PixelArgb(x, y);
            dst[3 * x] = static_cast<std::uint8_t>(v);
            dst[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
        }
    }
    out = std::move(tmp);
    return true;
}

// Folders are removed first so that a dot in one is not mistaken for the extension, as in
// "v1.2/hero". A name without a dot is compared whole.
Format FormatFromExtension(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
    std::string ext(name);
    // tolower is undefined for negative values, which a plain char above 127 may have.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "bmp") return Format::Bmp;
    if (ext == "dib") return Format::Dib;
    if (ext == "tga" || ext == "targa") return Format::Tga;
    if (ext == "pcx") return Format::Pcx;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return Format::Jpg;
    return Format::Unknown;
}

// Formats with a clear signature are tested first. TGA comes last because it is recognised only by
// plausible header fields, which other data could also show.
Format SniffFormat(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!p) return Format::Unknown;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M') return Format::Bmp;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return Format::Jpg;
    if (size >= 16) {
        // A bare DIB starts with its header size. As that alone is weak evidence, the plane count
        // must also be 1, at offset 12 or, for the 12-byte header, at offset 8.
        const std::uint32_t hs = detail::Get32(p);
        const bool infoHeader = hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124;
        if ((infoHeader && detail::Get16(p + 12) == 1) || (hs == 12 && detail::Get16(p + 8) == 1)) return Format::Dib;
    }
    if (size >= 128 && p[0] == 0x0A && p[1] <= 5 && p[2] <= 1 && (p[3] == 1 || p[3] == 2 || p[3] == 4 || p[3] == 8))
        return Format::Pcx;
    if (size >= 18) {
        const unsigned cmapType = p[1], type = p[2], bpp = p[16];
        const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        const bool bppOk = bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
        if (cmapType <= 1 && typeOk && bppOk && detail::Get16(p + 12) != 0 && detail::Get16(p + 14) != 0)
            return Format::Tga;
    }
    return Format::Unknown;
}

static bool DecodeAs(Format f, const std::uint8_t* p, std::size_t size, Image& out) {
    switch (f) {
    case Format::Bmp:
        return DecodeBmp(p, size, out);
    case Format::Dib:
        return DecodeDib(p, size, out);
    case Format::Tga:
        return DecodeTga(p, size, out);
    case Format::Pcx:
        return DecodePcx(p, size, out);
    case Format::Jpg:
        return DecodeJpeg(p, size, out);
    default:
        return false;
    }
}

bool Decode(const void* data, std::size_t size, Image& out, Format hint) {
    out = Image{};
    if (!data || size == 0) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // A wrong extension is not fatal: JPEG data in a file named .bmp fails here and is then
    // decoded as sniffed. Comparing sniffed with hint avoids running the same decoder twice.
    if (hint != Format::Unknown && DecodeAs(hint, p, size, out)) return true;
    const Format sniffed = SniffFormat(p, size);
    if (sniffed != Format::Unknown && sniffed != hint && DecodeAs(sniffed, p, size, out)) return true;
    out = Image{};
    return false;
}

// Output is cleared at the start and again on failure, so the caller gets a complete file or no
// bytes.
bool Encode(const Image& image, Format format, std::vector<std::uint8_t>& out, const EncodeOptions& options) {
    out.clear();
    if (!detail::ValidImage(image)) return false;
    bool ok = false;
    switch (format) {
    case Format::Bmp:
        ok = EncodeBmp(image, out);
        break;
    case Format::Dib:
        ok = EncodeDib(image, out);
        break;
    case Format::Tga:
        ok = EncodeTga(image, out, options.tgaRle);
        break;
    case Format::Pcx:
        ok = EncodePcx(image, out);
        break;
    case Format::Jpg:
        ok = EncodeJpeg(image, out, options.jpegQuality);
        break;
    default:
        break;
    }
    if (!ok) out.clear();
    return ok;
}

}  // namespace pixafel
