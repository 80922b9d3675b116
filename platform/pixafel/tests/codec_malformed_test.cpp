// Damaged, truncated and unusual pictures: decoders refuse what is broken and
// read the variants that other writers produce.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "TestImages.h"
#include "pixafel/PixafelImage.h"

using pixafel::Format;
using pixafel::Image;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Files are put together byte by byte, so that a single field can be wrong while the rest is
// valid, and are then handed to the decoders. Small builders write BMP, Targa and PCX headers from
// plain arguments; the tests feed them good variants with known pixels and damaged ones that must
// be refused. Most tests reuse one image across calls, so a refusal is also checked for clearing
// the picture left by an earlier success. JPEG data comes from the library's encoder or straight
// from libjpeg.
void P16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void P32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites a field in place and does not grow the buffer, so the four bytes must already exist.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP: file header, 40-byte info header, colour table, then `bits`.
Bytes Bmp(std::int32_t w, std::int32_t h, int bpp, std::uint32_t comp, const std::vector<std::uint32_t>& colours,
          const Bytes& bits, std::uint32_t clrUsed = UINT32_MAX) {
    Bytes b{'B', 'M'};
    // The pixels follow the table directly: four colours put them at 14 + 40 + 16 = 70.
    const std::uint32_t off = 14 + 40 + 4 * static_cast<std::uint32_t>(colours.size());
    P32(b, off + static_cast<std::uint32_t>(bits.size()));
    P32(b, 0);
    P32(b, off);
    P32(b, 40);
    // The cast keeps the bit pattern of negative sizes, which is how a top-down height such as -2
    // gets into the file.
    P32(b, static_cast<std::uint32_t>(w));
    P32(b, static_cast<std::uint32_t>(h));
    P16(b, 1);
    P16(b, static_cast<std::uint32_t>(bpp));
    P32(b, comp);
    P32(b, static_cast<std::uint32_t>(bits.size()));
    P32(b, 0);
    P32(b, 0);
    // Without an explicit value, the count is the table size for depths up to 8 and 0 above.
    // Channel masks are passed in the same list as colours, and this keeps them from being counted
    // as palette entries.
    P32(b, clrUsed == UINT32_MAX ? (bpp <= 8 ? static_cast<std::uint32_t>(colours.size()) : 0) : clrUsed);
    P32(b, 0);
    for (std::uint32_t c : colours) P32(b, c);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// Values are 0xRRGGBB, so index 1 is red, 2 green and 3 blue; the tests below rely on this order.
const std::vector<std::uint32_t> kFour = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// The map flag follows from the map length, so a colour-mapped file without a map is made by
// passing length 0. Map and pixels are appended as given, without a check against the header,
// which is what allows mismatches.
Bytes Tga(int type, int w, int h, int bpp, int desc, const Bytes& map, int mapFirst, int mapLen, int mapBits,
          const Bytes& data) {
    Bytes b{0, static_cast<std::uint8_t>(mapLen ? 1 : 0), static_cast<std::uint8_t>(type)};
    P16(b, static_cast<std::uint32_t>(mapFirst));
    P16(b, static_cast<std::uint32_t>(mapLen));
    b.push_back(static_cast<std::uint8_t>(mapBits));
    P16(b, 0);
    P16(b, 0);
    P16(b, static_cast<std::uint32_t>(w));
    P16(b, static_cast<std::uint32_t>(h));
    b.push_back(static_cast<std::uint8_t>(bpp));
    b.push_back(static_cast<std::uint8_t>(desc));
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// PCX stores the last column and row, not the size, so a width of 10 is written as 9; the minimum
// corner stays at 0. The line length is in bytes for one plane and may exceed what the width
// needs.
Bytes PcxHeader(int w, int h, int bits, int planes, int bpl, int encoding = 1) {
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = static_cast<std::uint8_t>(encoding);
    b[3] = static_cast<std::uint8_t>(bits);
    b[8] = static_cast<std::uint8_t>(w - 1);
    b[9] = static_cast<std::uint8_t>((w - 1) >> 8);
    b[10] = static_cast<std::uint8_t>(h - 1);
    b[11] = static_cast<std::uint8_t>((h - 1) >> 8);
    b[65] = static_cast<std::uint8_t>(planes);
    b[66] = static_cast<std::uint8_t>(bpl);
    b[67] = static_cast<std::uint8_t>(bpl >> 8);
    return b;
}

// A marker byte and 256 triples, 769 bytes in all. The three channels follow different rules, so a
// swap of channels shows: entry 7 is 7, 248, 3.
Bytes PcxPalette() {
    Bytes b{0x0C};
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
        b.push_back(static_cast<std::uint8_t>(255 - i));
        b.push_back(static_cast<std::uint8_t>(i / 2));
    }
    return b;
}

bool DecodesWith(Format f, const Bytes& b, Image& img) { return pixafel::Decode(b.data(), b.size(), img, f); }

// Each proper prefix of a file must fail, down to the one that lacks just the last byte. That also
// means the encoders may not end a file with bytes their decoder never asks for.
TEST(PixafelMalformed, EveryTruncatedFileIsRefused) {
    struct Case {
        const char* name;
        Format f;
        int bpp;
        bool rle;
    } cases[] = {
        {"bmp1", Format::Bmp, 1, false},   {"bmp8", Format::Bmp, 8, false},     {"bmp16", Format::Bmp, 16, false},
        {"bmp24", Format::Bmp, 24, false}, {"bmp32", Format::Bmp, 32, false},   {"dib4", Format::Dib, 4, false},
        {"dib24", Format::Dib, 24, false}, {"tga8", Format::Tga, 8, false},     {"tga16", Format::Tga, 16, false},
        {"tga24", Format::Tga, 24, false}, {"tga32rle", Format::Tga, 32, true}, {"tga8rle", Format::Tga, 8, true},
        {"pcx8", Format::Pcx, 8, false},   {"pcx24", Format::Pcx, 24, false},   {"jpg", Format::Jpg, 24, false}};
    for (const Case& c : cases) {
        // The size 9 by 5 gives rows with padding at several depths, so cuts inside padding are
        // tried too.
        const Image src = c.f == Format::Jpg ? pxtest::Smooth(19, 11) : pxtest::Pattern(9, 5, c.bpp, 3);
        pixafel::EncodeOptions o;
        o.tgaRle = c.rle;
        const Bytes full = pxtest::EncodeOrDie(src, c.f, o);
        ASSERT_FALSE(full.empty()) << c.name;
        Image img;
        // This leaves a full picture in the image, so the first cut, of length 0, also shows that
        // a refusal empties it.
        ASSERT_TRUE(DecodesWith(c.f, full, img)) << c.name;
        for (std::size_t n = 0; n < full.size(); ++n) {
            // A copy of exactly n bytes, so that reading past it is caught by the sanitizers.
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(pixafel::Decode(cut.data(), cut.size(), img, c.f)) << c.name << " cut at " << n;
            EXPECT_TRUE(img.pixels.empty()) << c.name << " cut at " << n;
        }
    }
}

TEST(PixafelMalformed, BrokenBitmapsAreRefused) {
    // One 24-bit pixel and its padding fill exactly four bytes, so the cases that use this row
    // have enough pixel data and must fail for the named reason.
    const Bytes row4(4, 0);
    // Sizes are chosen to miss by little. Three 24-bit pixels take 12 bytes a row, so three rows
    // need 36 and the file has 35. In the run-length cases the first byte is a count, or 0 for a
    // command: 5, 1 puts five pixels in a row of four, and 0, 2, 0, 3 jumps three rows in a
    // picture of two. In 0x13 the second nibble asks for colour 3 of a table of two.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"zero width", Bmp(0, 1, 24, 0, {}, row4)},
        {"zero height", Bmp(1, 0, 24, 0, {}, row4)},
        {"lowest height", Bmp(1, INT_MIN, 24, 0, {}, row4)},
        {"negative width", Bmp(-1, 1, 24, 0, {}, row4)},
        {"huge", Bmp(30000, 30000, 24, 0, {}, row4)},
        {"too wide", Bmp(40000, 1, 8, 0, kFour, row4)},
        {"depth 7", Bmp(1, 1, 7, 0, {}, row4)},
        {"unknown compression", Bmp(1, 1, 24, 9, {}, row4)},
        {"embedded png", Bmp(1, 1, 24, 5, {}, row4)},
        {"rle8 at 24 bits", Bmp(1, 1, 24, 1, {}, row4)},
        {"too many colours", Bmp(1, 1, 1, 0, kFour, row4)},
        {"index outside the colour table", Bmp(1, 1, 8, 0, {0x112233, 0x445566}, Bytes{5, 0, 0, 0})},
        {"4-bit index outside", Bmp(2, 1, 4, 0, {0x112233, 0x445566}, Bytes{0x13, 0, 0, 0})},
        {"rle8 run past the row", Bmp(4, 2, 8, 1, kFour, Bytes{5, 1, 0, 1})},
        {"rle8 literal past the row", Bmp(2, 1, 8, 1, kFour, Bytes{0, 3, 1, 1, 1, 0, 0, 1})},
        {"rle8 jump past the bottom", Bmp(4, 2, 8, 1, kFour, Bytes{0, 2, 0, 3, 0, 1})},
        {"rle8 without end", Bmp(2, 2, 8, 1, kFour, Bytes{2, 1, 0, 0, 2, 2})},
        {"rle8 rows past the top", Bmp(1, 1, 8, 1, kFour, Bytes{1, 1, 0, 0, 1, 1, 0, 1})},
        {"rle8 bad index", Bmp(2, 1, 8, 1, kFour, Bytes{2, 9, 0, 1})},
        {"rle4 run past the row", Bmp(3, 1, 4, 2, kFour, Bytes{4, 0x12, 0, 1})},
        {"rle top-down", Bmp(2, -1, 8, 1, kFour, Bytes{2, 1, 0, 1})},
        {"mask with holes", Bmp(1, 1, 32, 3, {0x00FF00FF, 0x0000FF00, 0x000000FF}, Bytes{1, 2, 3, 4})},
        {"pixels short", Bmp(3, 3, 24, 0, {}, Bytes(35, 0))},
    };
    for (const Case& c : cases) {
        Image img;
        EXPECT_FALSE(DecodesWith(Format::Bmp, c.file, img)) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
    // Broken headers.
    Bytes good = Bmp(1, 1, 24, 0, {}, row4);
    Image img;
    ASSERT_TRUE(DecodesWith(Format::Bmp, good, img));
    for (std::uint32_t off : {0u, 5u, 200u, 0xFFFFFFFFu}) {
        Bytes b = good;
        // Byte 10 holds the offset of the pixels. Offsets 0 and 5 point into the headers, the
        // larger ones past the end of the file.
        Set32(b, 10, off);
        EXPECT_FALSE(DecodesWith(Format::Bmp, b, img)) << "pixel offset " << off;
    }
    for (std::uint32_t hs : {0u, 13u, 41u, 0x7FFFFFFFu}) {
        Bytes b = good;
        // Byte 14 is the size of the info header; 13 and 41 are each one more than a real header
        // size.
        Set32(b, 14, hs);
        EXPECT_FALSE(DecodesWith(Format::Bmp, b, img)) << "header size " << hs;
    }
    Bytes planes = good;
    // Byte 26 is the low byte of the plane count, which has to be 1.
    planes[26] = 2;
    EXPECT_FALSE(DecodesWith(Format::Bmp, planes, img));
}

TEST(PixafelMalformed, BitmapVariantsOfOtherWriters) {
    Image img;
    // Top-down rows.
    ASSERT_TRUE(DecodesWith(Format::Bmp, Bmp(1, -2, 24, 0, {}, Bytes{1, 2, 3, 0, 4, 5, 6, 0}), img));
    // Bytes are stored blue, green, red, so 1, 2, 3 reads as 0x030201. The fourth byte of each row
    // is padding.
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFF030201u);
    EXPECT_EQ(img.PixelArgb(0, 1), 0xFF060504u);
    // Bottom-up rows.
    ASSERT_TRUE(DecodesWith(Format::Bmp, Bmp(1, 2, 24, 0, {}, Bytes{1, 2, 3, 0, 4, 5, 6, 0}), img));
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFF060504u);
    // Run-length 8-bit: a run, a literal, end of line, a jump, end of bitmap.
    ASSERT_TRUE(
        DecodesWith(Format::Bmp, Bmp(4, 3, 8, 1, kFour, Bytes{2, 1, 0, 0, 0, 2, 0, 1, 0, 3, 3, 2, 1, 0, 0, 1}), img));
    // The commands are: 2, 1 sets two pixels to 1; 0, 0 moves up to the middle row; 0, 2, 0, 1
    // jumps up one more row; 0, 3 announces three literal pixels 3, 2, 1 and a padding byte; 0, 1
    // ends the picture. Pixels that no command touches must come out as index 0.
    ASSERT_EQ(img.bitsPerPixel, 8);
    // Bottom row: 1 1 0 0; middle row: jumped over; top row: 3 2 1 0.
    const std::uint8_t want[3][4] = {{3, 2, 1, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.Row(y)[x], want[y][x]) << x << "," << y;
    // Run-length 4-bit: a run of alternating nibbles and a literal.
    ASSERT_TRUE(DecodesWith(Format::Bmp, Bmp(6, 1, 4, 2, kFour, Bytes{3, 0x12, 0, 3, 0x30, 0x10, 0, 1}), img));
    // The run of three takes the nibbles of 0x12 in turn: 1, 2, 1. The literal reads 3, 0, 1 from
    // two bytes and ignores the last nibble.
    const unsigned want4[6] = {1, 2, 1, 3, 0, 1};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(img.PixelArgb(x, 0) & 0xFFFFFF, kFour[want4[x]]) << x;
    // Plain 32-bit pixels whose fourth bytes are all zero carry no alpha: they
    // stay opaque, also once written in a format that keeps alpha.
    ASSERT_TRUE(DecodesWith(Format::Bmp, Bmp(2, 1, 32, 0, {}, Bytes{1, 2, 3, 0, 4, 5, 6, 0}), img));
    EXPECT_EQ(img.PixelArgb(1, 0), 0xFF060504u);
    {
        // Targa keeps a fourth byte, so the encoder has to write 0xFF there; copying the zeros
        // would turn the picture transparent on the way back.
        const Bytes tga = pxtest::EncodeOrDie(img, Format::Tga);
        Image back;
        ASSERT_TRUE(DecodesWith(Format::Tga, tga, back));
        EXPECT_EQ(back.PixelArgb(1, 0), 0xFF060504u);
    }
    ASSERT_TRUE(DecodesWith(Format::Bmp, Bmp(2, 1, 32, 0, {}, Bytes{1, 2, 3, 0, 4, 5, 6, 0x80}), img));
    // One fourth byte that is not zero makes the whole channel count as alpha, so the first pixel
    // now reads as fully transparent.
    EXPECT_EQ(img.PixelArgb(0, 0), 0x00030201u);
    EXPECT_EQ(img.PixelArgb(1, 0), 0x80060504u);
    // 32-bit pixels with unusual masks become plain 32-bit pixels.
    ASSERT_TRUE(
        DecodesWith(Format::Bmp, Bmp(1, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, Bytes{1, 2, 3, 4}), img));
    EXPECT_EQ(img.bitsPerPixel, 32);
    // The masks put red in the lowest byte, so bytes 1, 2, 3 become red 1, green 2, blue 3. The
    // fourth byte lies in no mask and is ignored, which leaves the pixel opaque.
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFF010203u);
    // 16-bit 4-4-4-4 with alpha (version 4 header).
    {
        // Written by hand because the builder above only makes 40-byte headers. Five zero fields
        // stand between the compression value and the masks, which come in the order red, green,
        // blue, alpha.
        Bytes b{'B', 'M'};
        P32(b, 0);
        P32(b, 0);
        P32(b, 14 + 108);
        P32(b, 108);
        P32(b, 1);
        P32(b, 1);
        P16(b, 1);
        P16(b, 16);
        P32(b, 3);
        for (int i = 0; i < 5; ++i) P32(b, 0);
        P32(b, 0x0F00);
        P32(b, 0x00F0);
        P32(b, 0x000F);
        P32(b, 0xF000);
        // Fills the rest of the 108-byte header with zeros, so that the pixels begin at the stated
        // offset of 122.
        b.resize(14 + 108, 0);
        P16(b, 0x8F0F);
        P16(b, 0);
        ASSERT_TRUE(DecodesWith(Format::Bmp, b, img));
        EXPECT_EQ(img.bitsPerPixel, 32);
        // Each 4-bit channel is widened by repeating it: 0x8F0F has alpha 8, red F, green 0 and
        // blue F, giving 88, FF, 00, FF.
        EXPECT_EQ(img.PixelArgb(0, 0), 0x88FF00FFu);
    }
    // The oldest header (12 bytes, 3-byte colour entries).
    {
        Bytes b{'B', 'M'};
        P32(b, 0);
        P32(b, 0);
        P32(b, 14 + 12 + 6);
        P32(b, 12);
        // In this header width and height take two bytes each, followed by the planes and the
        // depth.
        P16(b, 2);
        P16(b, 1);
        P16(b, 1);
        P16(b, 1);
        b.insert(b.end(), {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
        // 0x40 is 01000000 in binary, so the first pixel uses colour 0 and the second colour 1.
        b.insert(b.end(), {0x40, 0, 0, 0});
        ASSERT_TRUE(DecodesWith(Format::Bmp, b, img));
        EXPECT_EQ(img.PixelArgb(0, 0), 0xFF302010u);
        EXPECT_EQ(img.PixelArgb(1, 0), 0xFF605040u);
    }
    // A DIB is the same without the file header.
    {
        const Bytes file = Bmp(2, 1, 8, 0, kFour, Bytes{3, 1, 0, 0});
        // Dropping 14 bytes also drops the stored pixel offset, so the decoder has to find the
        // pixels from the header size and the colour table.
        const Bytes dib(file.begin() + 14, file.end());
        ASSERT_TRUE(DecodesWith(Format::Dib, dib, img));
        EXPECT_EQ(img.PixelArgb(0, 0), 0xFF0000FFu);
        EXPECT_EQ(pixafel::SniffFormat(dib.data(), dib.size()), Format::Dib);
    }
}

TEST(PixafelMalformed, TargaVariantsAndDamage) {
    Image img;
    // Top-left origin, right-to-left.
    const Bytes px{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(DecodesWith(Format::Tga, Tga(2, 1, 2, 24, 0x20, {}, 0, 0, 0, px), img));
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFF030201u);
    EXPECT_EQ(img.PixelArgb(0, 1), 0xFF060504u);
    ASSERT_TRUE(DecodesWith(Format::Tga, Tga(2, 1, 2, 24, 0x00, {}, 0, 0, 0, px), img));
    // Without the top-origin bit the first pixel in the file belongs to the bottom row.
    EXPECT_EQ(img.PixelArgb(0, 1), 0xFF030201u);
    ASSERT_TRUE(DecodesWith(Format::Tga, Tga(2, 2, 1, 24, 0x30, {}, 0, 0, 0, px), img));
    // Both origin bits are set, so the first pixel lands at the right-hand end of the row.
    EXPECT_EQ(img.PixelArgb(1, 0), 0xFF030201u);
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFF060504u);
    // A 16-bit colour map starting at entry 3.
    const Bytes map{0x1F, 0x00, 0xE0, 0x03};  // blue, green
    ASSERT_TRUE(DecodesWith(Format::Tga, Tga(1, 2, 1, 8, 0x20, map, 3, 2, 16, Bytes{3, 4}), img));
    // Pixel value 3 is the first stored entry, 0x001F. Its five blue bits are all set and widen to
    // 255.
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFF0000FFu);
    EXPECT_EQ(img.PixelArgb(1, 0), 0xFF00FF00u);
    // Grey with alpha.
    ASSERT_TRUE(DecodesWith(Format::Tga, Tga(3, 1, 1, 16, 0x28, {}, 0, 0, 0, Bytes{0x40, 0x80}), img));
    EXPECT_EQ(img.PixelArgb(0, 0), 0x80404040u);
    // Run-length packets that cross rows.
    ASSERT_TRUE(DecodesWith(Format::Tga, Tga(10, 3, 2, 24, 0x20, {}, 0, 0, 0, Bytes{0x85, 9, 8, 7}), img));
    // 0x85 is a run of six, exactly the 3 by 2 picture. The last pixel checked lies in the second
    // row, so the run has to carry on past the end of the first.
    EXPECT_EQ(img.PixelArgb(2, 1), 0xFF070809u);

    // The packet cases need two pixels and are given three: 0x82 is a run of three, 0x02 a literal
    // of three. The map holds entries 3 and 4, so 2 and 5 fall just outside. The large picture
    // would need 48,000,000 bytes, while 8 bytes of packets can give no more than 8 * 128 = 1024,
    // so it can be refused before memory is taken for it.
    struct Case {
        const char* name;
        Bytes file;
    } bad[] = {
        {"type 5", Tga(5, 1, 1, 24, 0, {}, 0, 0, 0, Bytes(3, 0))},
        {"zero width", Tga(2, 0, 1, 24, 0, {}, 0, 0, 0, Bytes(3, 0))},
        {"depth 12", Tga(2, 1, 1, 12, 0, {}, 0, 0, 0, Bytes(3, 0))},
        {"colour-mapped without map", Tga(1, 1, 1, 8, 0, {}, 0, 0, 0, Bytes(1, 0))},
        {"index below the map", Tga(1, 1, 2, 8, 0, map, 3, 2, 16, Bytes{2, 3})},
        {"index above the map", Tga(1, 1, 2, 8, 0, map, 3, 2, 16, Bytes{3, 5})},
        {"map entry size 7", Tga(1, 1, 1, 8, 0, Bytes(2, 0), 0, 2, 7, Bytes{0})},
        {"run past the end", Tga(10, 2, 1, 24, 0, {}, 0, 0, 0, Bytes{0x82, 1, 2, 3})},
        {"literal past the end", Tga(10, 2, 1, 24, 0, {}, 0, 0, 0, Bytes{0x02, 1, 2, 3, 1, 2, 3, 1, 2, 3})},
        {"huge", Tga(2, 65535, 65535, 32, 0, {}, 0, 0, 0, Bytes(64, 0))},
        {"large picture from a few runs", Tga(10, 4000, 4000, 24, 0, {}, 0, 0, 0, Bytes{0xFF, 1, 2, 3, 0xFF, 1, 2, 3})},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(DecodesWith(Format::Tga, c.file, img)) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
}

TEST(PixafelMalformed, PcxVariantsAndDamage) {
    Image img;
    // 1-bit, one plane, raw bytes without runs.
    Bytes mono = PcxHeader(10, 1, 1, 1, 2, 0);
    // 0xA5 starts with the bits 1, 0 and 0xC0 gives two more ones for pixels 8 and 9. In a
    // run-length file 0xC0 would be a count byte; encoding 0 makes it plain data.
    mono.insert(mono.end(), {0xA5, 0xC0});
    ASSERT_TRUE(DecodesWith(Format::Pcx, mono, img));
    EXPECT_EQ(img.bitsPerPixel, 1);
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.PixelArgb(1, 0), 0xFF000000u);
    EXPECT_EQ(img.PixelArgb(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.PixelArgb(9, 0), 0xFFFFFFFFu);
    // 16 colours as four 1-bit planes, the palette in the header.
    Bytes ega = PcxHeader(2, 1, 1, 4, 2);
    // The header palette starts at byte 16. Red is 16 times the index, so the colour read back
    // tells which index was decoded: 0xD0 is 13 and 0xA0 is 10.
    for (int i = 0; i < 16; ++i) {
        ega[16 + 3 * i] = static_cast<std::uint8_t>(i * 16);
        ega[17 + 3 * i] = 1;
        ega[18 + 3 * i] = 2;
    }
    // Each plane has two bytes, lowest bit of the index first. The data byte 0xC0 looks like a
    // count, so it has to be written as a run of one: 0xC1, 0xC0.
    ega.insert(ega.end(), {0x80, 0, 0x40, 0, 0x80, 0, 0xC1, 0xC0, 0});  // pixel 0 = 0b1101, pixel 1 = 0b1010
    ASSERT_TRUE(DecodesWith(Format::Pcx, ega, img));
    EXPECT_EQ(img.PixelArgb(0, 0), 0xFFD00102u);
    EXPECT_EQ(img.PixelArgb(1, 0), 0xFFA00102u);
    // 32-bit as four planes.
    Bytes rgba = PcxHeader(1, 1, 8, 4, 2);
    // One pixel wide with two bytes a line, so each plane ends in a filler byte. The planes are
    // red, green, blue and alpha: 10, 20, 30, 40 read as 0x280A141E.
    rgba.insert(rgba.end(), {10, 0, 20, 0, 30, 0, 40, 0});
    ASSERT_TRUE(DecodesWith(Format::Pcx, rgba, img));
    EXPECT_EQ(img.PixelArgb(0, 0), 0x280A141Eu);

    Bytes eight = PcxHeader(2, 1, 8, 1, 2);
    // The low six bits of a byte from 0xC0 up are a count, so this is index 7 twice.
    eight.insert(eight.end(), {0xC2, 7});
    Bytes pal = PcxPalette();
    Bytes good = eight;
    good.insert(good.end(), pal.begin(), pal.end());
    ASSERT_TRUE(DecodesWith(Format::Pcx, good, img));
    EXPECT_EQ(img.PixelArgb(1, 0), 0xFF07F803u);
    Bytes noMarker = good;
    // After 128 header bytes and 2 data bytes, byte 130 is the marker in front of the palette.
    noMarker[130] = 0x0B;
    // Four bytes a line cannot hold eight 8-bit pixels, although the run fills the line exactly.
    Bytes shortRow = PcxHeader(8, 1, 8, 1, 4);
    shortRow.insert(shortRow.end(), {0xC4, 1});
    shortRow.insert(shortRow.end(), pal.begin(), pal.end());
    Bytes longRun = PcxHeader(2, 1, 8, 1, 2);
    // A run of five in a picture that has room for two bytes.
    longRun.insert(longRun.end(), {0xC5, 7});
    longRun.insert(longRun.end(), pal.begin(), pal.end());
    Bytes inverted = PcxHeader(2, 1, 8, 3, 2);
    inverted[8] = 0;
    inverted[4] = 5;  // x max below x min
    const Bytes zeros(6, 0);
    inverted.insert(inverted.end(), zeros.begin(), zeros.end());
    // Three planes of 8000 by 8000 need 192,000,000 bytes; the two runs here give 63 each.
    Bytes large = PcxHeader(8000, 8000, 8, 3, 8000);
    large.insert(large.end(), {0xFF, 0, 0xFF, 0});
    Bytes depth2 = PcxHeader(2, 1, 2, 1, 2);
    depth2.insert(depth2.end(), {0, 0});
    // The cases hold references, so the files are named variables that live as long as the table.
    struct Case {
        const char* name;
        const Bytes& file;
    } bad[] = {{"palette marker missing", noMarker},
               {"row shorter than the width", shortRow},
               {"run past the picture", longRun},
               {"inverted extent", inverted},
               {"2-bit pixels", depth2},
               {"large picture from a few runs", large}};
    for (const Case& c : bad) {
        EXPECT_FALSE(DecodesWith(Format::Pcx, c.file, img)) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
}

TEST(PixafelMalformed, JpegDamageIsRefused) {
    const Image src = pxtest::Smooth(40, 24);
    const Bytes good = pxtest::EncodeOrDie(src, Format::Jpg);
    Image img;
    ASSERT_TRUE(DecodesWith(Format::Jpg, good, img));
    // Scrambled entropy-coded data: either refused or, where libjpeg can
    // resynchronise, still a whole picture; never a crash.
    for (std::size_t at = good.size() / 2; at < good.size() - 2; at += 7) {
        // A fresh copy each time keeps the damage to one spot. The pair written is a restart
        // marker, 0xD0 to 0xD7, and the loop begins halfway through the file.
        Bytes b = good;
        b[at] = 0xFF;
        b[at + 1] = 0xD0 + (at % 8);
        if (DecodesWith(Format::Jpg, b, img)) {
            EXPECT_EQ(img.width, 40);
        }
    }
    // Dimensions beyond the limits are refused from the header.
    Bytes huge = good;
    // Looks for the baseline frame header. After the marker come two length bytes and one for
    // precision, so height starts at offset 5 and width at 7. Setting the high bytes turns 24 into
    // 65304 and 40 into 65320. The loop bound keeps offset 8 inside the file.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xFF;  // height 0xFF..
            huge[i + 7] = 0xFF;  // width 0xFF..
            break;
        }
    EXPECT_FALSE(DecodesWith(Format::Jpg, huge, img));
    // Starts like a JPEG, but no valid marker follows.
    const Bytes notJpeg{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
    EXPECT_FALSE(DecodesWith(Format::Jpg, notJpeg, img));
}

// Four-channel JPEGs store ink inverted (255 - ink), as their usual writers do.
TEST(PixafelMalformed, JpegInkChannelsBecomeColours) {
    // A stored 255 means no ink, so a colour channel is the stored value times black / 255. In the
    // last row red and green are 255 * 128 / 255 = 128 and blue is 0, giving 0x808000.
    struct Ink {
        std::uint8_t c, m, y, k;
        std::uint32_t rgb;
    } inks[] = {{255, 255, 255, 255, 0xFFFFFF},
                {255, 0, 255, 255, 0xFF00FF},
                {0, 255, 255, 255, 0x00FFFF},
                {255, 255, 255, 0, 0x000000},
                {255, 255, 0, 128, 0x808000}};
    for (const Ink& ink : inks) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* buf = nullptr;
        unsigned long size = 0;
        // libjpeg allocates the buffer and sets pointer and size when compression finishes, so
        // neither is usable before that. The caller has to free it.
        jpeg_mem_dest(&cinfo, &buf, &size);
        cinfo.image_width = 8;
        cinfo.image_height = 8;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        // The defaults depend on the input colour space, so that has to be set first.
        jpeg_set_defaults(&cinfo);
        // The highest quality keeps the coding loss small enough for the tolerance of 3 below.
        jpeg_set_quality(&cinfo, 100, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::uint8_t row[32];
        for (int x = 0; x < 8; ++x) {
            row[4 * x] = ink.c;
            row[4 * x + 1] = ink.m;
            row[4 * x + 2] = ink.y;
            row[4 * x + 3] = ink.k;
        }
        while (cinfo.next_scanline < 8) {
            JSAMPROW r = row;
            jpeg_write_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        Image img;
        const bool ok = pixafel::DecodeJpeg(buf, size, img);
        // The buffer is freed before the result is asserted, because a failed assertion leaves the
        // function at once.
        std::free(buf);
        ASSERT_TRUE(ok);
        ASSERT_EQ(img.bitsPerPixel, 24);
        const std::uint32_t got = img.PixelArgb(3, 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(static_cast<int>((got >> (8 * c)) & 0xFF), static_cast<int>((ink.rgb >> (8 * c)) & 0xFF), 3)
                << std::hex << ink.rgb;
    }
}

// Null is tried with a length that claims data, and a real pointer with length 0. A lone B is half
// of the BMP signature, so telling the format must not read the second byte.
TEST(PixafelMalformed, NullAndEmptyInput) {
    Image img;
    EXPECT_FALSE(pixafel::Decode(nullptr, 10, img));
    const std::uint8_t one = 'B';
    EXPECT_FALSE(pixafel::Decode(&one, 0, img));
    EXPECT_FALSE(pixafel::Decode(&one, 1, img));
    EXPECT_FALSE(pixafel::DecodeBmp(nullptr, 0, img));
    EXPECT_FALSE(pixafel::DecodeDib(nullptr, 0, img));
    EXPECT_FALSE(pixafel::DecodeTga(nullptr, 0, img));
    EXPECT_FALSE(pixafel::DecodePcx(nullptr, 0, img));
    EXPECT_FALSE(pixafel::DecodeJpeg(nullptr, 0, img));
    EXPECT_EQ(pixafel::SniffFormat(nullptr, 4), Format::Unknown);
}

}  // namespace
