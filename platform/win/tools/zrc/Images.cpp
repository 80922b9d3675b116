/*
 * Loads bitmap, icon and cursor files whole into memory and cuts out the DIBs that resources need.
 * Both readers check the file's own directory or header first, then let ReadDib check the DIB
 * header and work out how many bytes of colours and pixels must follow it. They compare those
 * sizes with the bytes present before copying, so the order of checks matters. Failures leave as
 * ImageError.
 */
#include "Images.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace zrc {
namespace {

// The caller must have checked that at + 1 lies inside f; nothing is checked here.
std::uint16_t U16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return static_cast<std::uint32_t>(f[at]) | (static_cast<std::uint32_t>(f[at + 1]) << 8) |
           (static_cast<std::uint32_t>(f[at + 2]) << 16) | (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

std::vector<std::uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError("cannot open file '" + path + "'");
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What ReadDib learned from a header. headerSize + colorBytes + pixelBytes is the length of the
// packed DIB.
struct DibInfo {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::size_t colorBytes = 0;  // masks and colour table after the header
    std::size_t pixelBytes = 0;
};

// Checks a DIB header at `at` whose image is `heightFactor` times as high as
// its height field says it is stored (2 for icons: colour and mask rows).
DibInfo ReadDib(const std::vector<std::uint8_t>& f, std::size_t at, std::size_t room, bool icon) {
    DibInfo d;
    // The fixed fields read below lie within the first 40 bytes, so this test has to come before
    // them.
    if (room < 40) throw ImageError("image header truncated");
    d.headerSize = U32(f, at);
    if (d.headerSize < 40 || d.headerSize > room) throw ImageError("not a bitmap header");
    d.width = static_cast<std::int32_t>(U32(f, at + 4));
    d.height = static_cast<std::int32_t>(U32(f, at + 8));
    d.bitCount = U16(f, at + 14);
    d.compression = U32(f, at + 16);
    std::uint32_t used = U32(f, at + 32);
    if (U16(f, at + 12) != 1) throw ImageError("bitmap planes must be 1");
    if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 16 && d.bitCount != 24 &&
        d.bitCount != 32)
        throw ImageError("unsupported bit count " + std::to_string(d.bitCount));
    if (d.compression != 0 && !(d.compression == 3 && !icon && (d.bitCount == 16 || d.bitCount == 32)))
        throw ImageError("compressed bitmaps are not supported (store them uncompressed)");
    // Widened before negating, because the lowest 32-bit value has no positive counterpart. A
    // negative height means rows stored top down.
    long long h = d.height < 0 ? -static_cast<long long>(d.height) : d.height;
    if (d.width <= 0 || h == 0 || d.width > 8192 || h > 8192) throw ImageError("bad bitmap size");
    if (icon && (d.height <= 0 || d.height % 2 != 0)) throw ImageError("icon image height must be twice the image's");
    if (d.bitCount <= 8) {
        // A count of 0 means the full table: 8 bits give 256 entries, 1024 bytes.
        std::uint32_t n = used ? used : (1u << d.bitCount);
        if (n > (1u << d.bitCount)) throw ImageError("colour table too large");
        d.colorBytes = n * 4;
    } else if (d.compression == 3 && d.headerSize == 40) {
        // Three 32-bit masks follow a 40-byte header; longer headers hold the masks within
        // themselves.
        d.colorBytes = 12;
    }
    // Rows fill whole 32-bit units: 5 pixels of 8 bits are 40 bits, (40 + 31) / 32 * 4 = 8 bytes.
    std::size_t stride = static_cast<std::size_t>((static_cast<long long>(d.width) * d.bitCount + 31) / 32 * 4);
    if (icon) {
        // The stored height counts colour and mask rows together, so half of it is the image. The
        // mask has one bit per pixel, padded like the colour rows.
        std::size_t rows = static_cast<std::size_t>(d.height / 2);
        std::size_t maskStride = static_cast<std::size_t>((d.width + 31) / 32 * 4);
        d.pixelBytes = stride * rows + maskStride * rows;
    } else {
        d.pixelBytes = stride * static_cast<std::size_t>(h);
    }
    return d;
}

}  // namespace

std::vector<std::uint8_t> ReadBitmapFile(const std::string& path) {
    std::vector<std::uint8_t> f = Slurp(path);
    if (f.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') throw ImageError("'" + path + "' is not a bitmap file");
    std::uint32_t offBits = U32(f, 10);
    DibInfo d = ReadDib(f, 14, f.size() - 14, false);
    std::size_t head = d.headerSize + d.colorBytes;
    if (14 + head > f.size()) throw ImageError("'" + path + "' is truncated");
    // The subtraction cannot wrap, because offBits was compared with the size just before it.
    if (offBits < 14 + head || offBits > f.size() || f.size() - offBits < d.pixelBytes)
        throw ImageError("'" + path + "' is truncated");
    // Header and colours, then the pixels wherever the file put them.
    std::vector<std::uint8_t> dib(f.begin() + 14, f.begin() + 14 + static_cast<long>(head));
    // Any gap between the colours and offBits is left out, which makes the DIB packed.
    dib.insert(dib.end(), f.begin() + offBits, f.begin() + offBits + static_cast<long>(d.pixelBytes));
    return dib;
}

std::vector<IconImage> ReadIconFile(const std::string& path, bool cursor) {
    std::vector<std::uint8_t> f = Slurp(path);
    const char* kind = cursor ? "cursor" : "icon";
    if (f.size() < 6 || U16(f, 0) != 0 || U16(f, 2) != (cursor ? 2 : 1))
        throw ImageError("'" + path + "' is not an " + kind + " file");
    std::size_t count = U16(f, 4);
    if (count == 0) throw ImageError("'" + path + "' holds no image");
    // The directory has 16 bytes for each image after its 6-byte head; the loop reads entries
    // without further checks.
    if (f.size() < 6 + count * 16) throw ImageError("'" + path + "' is truncated");
    std::vector<IconImage> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t e = 6 + i * 16;
        std::uint32_t size = U32(f, e + 8), at = U32(f, e + 12);
        // Testing at first keeps the subtraction from wrapping, and adding at and size could
        // overflow 32 bits.
        if (at > f.size() || size > f.size() - at) throw ImageError("'" + path + "' is truncated");
        if (size >= 8 && std::memcmp(f.data() + at, "\x89PNG", 4) == 0)
            throw ImageError("PNG images in " + std::string(kind) + "s are not supported (store them as bitmaps)");
        DibInfo d = ReadDib(f, at, size, true);
        // size comes from the directory and the sum from the DIB header. Only the sum is copied,
        // so spare bytes at the end are dropped.
        if (d.headerSize + d.colorBytes + d.pixelBytes > size) throw ImageError("'" + path + "' is truncated");
        IconImage img;
        img.width = d.width;
        img.height = d.height / 2;
        img.colors = f[e + 2];
        img.bitCount = d.bitCount;
        if (cursor) {
            img.hotX = U16(f, e + 4);
            img.hotY = U16(f, e + 6);
            if (img.hotX >= img.width || img.hotY >= img.height)
                throw ImageError("'" + path + "': hot spot outside the image");
        }
        img.dib.assign(f.begin() + at, f.begin() + at + static_cast<long>(d.headerSize + d.colorBytes + d.pixelBytes));
        out.push_back(std::move(img));
    }
    return out;
}

}  // namespace zrc
