// Saving and loading back: every format, depth and awkward size.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestImages.h"
#include "pixafel/PixafelImage.h"

using pixafel::Format;
using pixafel::Image;

namespace {

// One way of saving without loss. `rle` is copied into EncodeOptions::tgaRle, and `keepsAlpha`
// decides whether the alpha byte of 32-bit pictures is compared after loading. Pcx sets it to
// false because its 32-bit pictures come back with 24 bits.
struct Target {
    const char* name;
    Format format;
    bool rle;
    bool keepsAlpha;
};

const Target kTargets[] = {
    {"bmp", Format::Bmp, false, true},    {"dib", Format::Dib, false, true},  {"tga", Format::Tga, false, true},
    {"tga-rle", Format::Tga, true, true}, {"pcx", Format::Pcx, false, false},
};

// A pixel layout to generate. `green565` matters at 16 bits, and the sizes 11 and 200 are palettes
// shorter than the 16 and 256 entries their depths can index.
struct Depth {
    int bpp;
    bool green565;
    int paletteSize;
};

const Depth kDepths[] = {{1, false, 0},  {4, false, 0}, {4, false, 11}, {8, false, 0}, {8, false, 200},
                         {16, false, 0}, {16, true, 0}, {24, false, 0}, {32, false, 0}};

struct Size {
    int w, h;
};
// Widths that do not fill whole bytes or padded rows: 13 pixels at 1 bit leave three bits of the
// second byte unused, and at 24 bits they take 39 bytes, which a BMP row pads to 40. A row of 4097
// pixels cannot fit one Targa packet, which holds at most 128.
const Size kSizes[] = {{1, 1}, {13, 7}, {4097, 3}, {2, 65}};

// Depth a format gives back for a picture of `bpp`.
int LoadedDepth(Format f, int bpp, bool green565) {
    switch (f) {
    case Format::Bmp:
    case Format::Dib:
        return bpp;
    case Format::Tga:
        // Targa widens 1 and 4 bits to 8. Its 16-bit pixels have five bits per colour, so a 565
        // picture goes to 24 bits to keep the sixth green bit, while a 555 picture stays at 16.
        return bpp < 8 ? 8 : (bpp == 16 && green565 ? 24 : bpp);
    case Format::Pcx:
        return bpp <= 8 ? 8 : 24;
    default:
        return 0;
    }
}

// Compares colours through PixelArgb, so pictures of different depths can be matched; `mask` picks
// the channels that count. The size checks come first because the loops read b at a's coordinates.
// A failed ASSERT here leaves only this helper, not the calling test.
void ExpectSamePixels(const Image& a, const Image& b, std::uint32_t mask, const std::string& what) {
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    int bad = 0;
    // Both loops test `bad`, so a badly broken picture reports five pixels and then stops instead
    // of flooding the log.
    for (int y = 0; y < a.height && bad < 5; ++y)
        for (int x = 0; x < a.width && bad < 5; ++x)
            if ((a.PixelArgb(x, y) & mask) != (b.PixelArgb(x, y) & mask)) {
                ADD_FAILURE() << what << " differs at " << x << "," << y << std::hex << ": " << a.PixelArgb(x, y)
                              << " vs " << b.PixelArgb(x, y);
                ++bad;
            }
}

TEST(PixafelRoundTrip, LosslessFormatsGiveThePixelsBack) {
    for (const Target& t : kTargets)
        for (const Depth& d : kDepths)
            for (const Size& s : kSizes) {
                const std::string what = std::string(t.name) + " " + std::to_string(d.bpp) +
                                         (d.green565 ? "/565" : "") + " pal" + std::to_string(d.paletteSize) + " " +
                                         std::to_string(s.w) + "x" + std::to_string(s.h);
                // The fourth argument varies the picture with width and depth: 13 pixels wide at
                // 24 bits gives 13 * 31 + 24 = 427.
                const Image src = pxtest::Pattern(s.w, s.h, d.bpp, static_cast<std::uint32_t>(s.w * 31 + d.bpp),
                                                  d.green565, d.paletteSize);
                pixafel::EncodeOptions o;
                o.tgaRle = t.rle;
                std::vector<std::uint8_t> bytes;
                ASSERT_TRUE(pixafel::Encode(src, t.format, bytes, o)) << what;
                Image back;
                ASSERT_TRUE(pixafel::Decode(bytes.data(), bytes.size(), back, t.format)) << what;
                EXPECT_EQ(back.bitsPerPixel, LoadedDepth(t.format, d.bpp, d.green565)) << what;
                // Without alpha to compare, the mask drops the top byte, so only red, green and
                // blue must match.
                const bool alpha = t.keepsAlpha && d.bpp == 32;
                ExpectSamePixels(src, back, alpha ? 0xFFFFFFFFu : 0x00FFFFFFu, what);
                // The content alone names the format too (DIBs and TGAs have no magic but are recognised).
                Image sniffed;
                EXPECT_TRUE(pixafel::Decode(bytes.data(), bytes.size(), sniffed)) << what;
                // Saving what was loaded gives the same file again.
                std::vector<std::uint8_t> again;
                ASSERT_TRUE(pixafel::Encode(back, t.format, again, o)) << what;
                // Equal bytes are asked for only where the depth survives loading: a 4-bit Targa
                // returns with 8 bits and is saved as a different picture. For Pcx the second half
                // also leaves out 8 bits, so 24 is the only depth compared there. The second save
                // itself must succeed in every case.
                if (LoadedDepth(t.format, d.bpp, d.green565) == d.bpp && (d.bpp > 8 || t.format != Format::Pcx)) {
                    EXPECT_EQ(again, bytes) << what;
                }
            }
}

// A run of one colour is one repeat packet: a 64-pixel row of one colour
// takes one count byte and one pixel.
TEST(PixafelRoundTrip, TgaRunsOfOneColourTakeOnePacketARow) {
    Image flat;
    ASSERT_TRUE(flat.Allocate(64, 4, 24));
    for (int y = 0; y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x) {
            flat.Row(y)[3 * x] = 10;
            flat.Row(y)[3 * x + 1] = 20;
            flat.Row(y)[3 * x + 2] = 30;
        }
    pixafel::EncodeOptions plain, rle;
    rle.tgaRle = true;
    std::vector<std::uint8_t> whole, packed;
    ASSERT_TRUE(pixafel::Encode(flat, Format::Tga, whole, plain));
    ASSERT_TRUE(pixafel::Encode(flat, Format::Tga, packed, rle));
    // Each row shrinks from 192 bytes to 4, so four rows save 752; whatever surrounds the pixels
    // cancels out in the subtraction. Packets that ran on across rows would cover the 256 pixels
    // in two and save 760, so the exact figure also pins packets to their rows.
    EXPECT_EQ(whole.size() - packed.size(), 4u * (64 * 3 - (1 + 3)));
}

// Averages the absolute difference over blue, green and red, ignoring alpha. Picture b must be at
// least as large as a. The channels are cast to int before subtracting, since 10 - 20 in unsigned
// arithmetic would wrap to a huge value.
double MeanError(const Image& a, const Image& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.PixelArgb(x, y), q = b.PixelArgb(x, y);
            for (int c = 0; c < 3; ++c)
                sum += std::abs(static_cast<int>((p >> (8 * c)) & 0xFF) - static_cast<int>((q >> (8 * c)) & 0xFF));
        }
    return sum / (3.0 * a.width * a.height);
}

TEST(PixafelRoundTrip, JpegStaysCloseAndHigherQualityIsCloser) {
    const Image src = pxtest::Smooth(96, 64);
    // Larger than the greatest possible mean error of 255, so the first step is held only to its
    // own limit. The steps must stay in rising quality, as each error has to be strictly below the
    // one before.
    double previous = 1e9;
    const struct {
        int quality;
        double limit;  // mean error per channel, out of 255
    } steps[] = {{10, 12.0}, {50, 6.0}, {90, 4.0}, {100, 2.5}};
    for (const auto& step : steps) {
        const int q = step.quality;
        pixafel::EncodeOptions o;
        o.jpegQuality = q;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(pixafel::Encode(src, Format::Jpg, bytes, o));
        Image back;
        ASSERT_TRUE(pixafel::Decode(bytes.data(), bytes.size(), back));
        ASSERT_EQ(back.bitsPerPixel, 24);
        ASSERT_EQ(back.width, 96);
        ASSERT_EQ(back.height, 64);
        const double err = MeanError(src, back);
        EXPECT_LT(err, previous) << "quality " << q;
        EXPECT_LT(err, step.limit) << "quality " << q;
        previous = err;
    }
}

// JPEG works in blocks of 8x8, so a 13x7 picture is coded as at least 16x8 and must be cut back to
// its real size on loading. Only the sizes are checked, not the pixels.
TEST(PixafelRoundTrip, JpegOfEveryDepthAndAwkwardSizes) {
    for (const Depth& d : kDepths)
        for (const Size& s : kSizes) {
            const Image src = pxtest::Pattern(s.w, s.h, d.bpp, 5, d.green565, d.paletteSize);
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(pixafel::Encode(src, Format::Jpg, bytes)) << d.bpp << " " << s.w << "x" << s.h;
            Image back;
            ASSERT_TRUE(pixafel::Decode(bytes.data(), bytes.size(), back, Format::Jpg));
            EXPECT_EQ(back.width, s.w);
            EXPECT_EQ(back.height, s.h);
        }
}

TEST(PixafelRoundTrip, GreyPicturesStayGrey) {
    Image grey;
    grey.Allocate(13, 7, 8);
    // Entry i has i in all three channels, for example 0x80 gives 0x808080, so an index is also
    // its grey level.
    for (std::uint32_t i = 0; i < 256; ++i) grey.palette.push_back(i * 0x010101u);
    // The largest value is 12 * 19 + 6 * 3 = 246, so no index wraps round.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) grey.Row(y)[x] = static_cast<std::uint8_t>(x * 19 + y * 3);
    for (Format f : {Format::Tga, Format::Jpg}) {
        pixafel::EncodeOptions o;
        o.jpegQuality = 100;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(pixafel::Encode(grey, f, bytes, o));
        if (f == Format::Tga) {
            // The third header byte is the image type: 3 is uncompressed grey, where 1 would be a
            // picture with a colour map.
            EXPECT_EQ(bytes[2], 3) << "grey Targa type";
        }
        Image back;
        ASSERT_TRUE(pixafel::Decode(bytes.data(), bytes.size(), back, f));
        EXPECT_EQ(back.bitsPerPixel, 8);
        // Targa must return the exact greys; JPEG still rounds at quality 100, hence its small
        // allowance.
        EXPECT_LE(MeanError(grey, back), f == Format::Jpg ? 1.5 : 0.0);
    }
}

TEST(PixafelRoundTrip, FormatChosenByExtensionAndContent) {
    struct Case {
        const char* name;
        Format want;
    } cases[] = {{"a.bmp", Format::Bmp},       {"C:\\Tex\\WOOD.BMP", Format::Bmp},
                 {".Dib", Format::Dib},        {"tga", Format::Tga},
                 {"x/y.TgA", Format::Tga},     {"p.pcx", Format::Pcx},
                 {"j.jpg", Format::Jpg},       {"j.JPEG", Format::Jpg},
                 {"nothing", Format::Unknown}, {"a.png", Format::Unknown},
                 {"", Format::Unknown},        {"dir.bmp/file", Format::Unknown}};
    // A bare "tga" and a leading dot both count as extensions, but a dot in a folder's name, as in
    // "dir.bmp/file", does not.
    for (const Case& c : cases) EXPECT_EQ(pixafel::FormatFromExtension(c.name), c.want) << c.name;

    const Image src = pxtest::Pattern(5, 4, 24);
    for (Format f : {Format::Bmp, Format::Dib, Format::Tga, Format::Pcx, Format::Jpg}) {
        const auto bytes = pxtest::EncodeOrDie(src, f);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(pixafel::SniffFormat(bytes.data(), bytes.size()), f) << static_cast<int>(f);
        // A file whose extension lies still loads by its content.
        Format wrong = f == Format::Bmp ? Format::Pcx : Format::Bmp;
        Image back;
        EXPECT_TRUE(pixafel::Decode(bytes.data(), bytes.size(), back, wrong)) << static_cast<int>(f);
    }
}

// Each record breaks one rule: 8 bits without a palette, 10 bytes where 4x4 pixels at 24 bits need
// at least 48, a depth of 12, and a picture never allocated.
TEST(PixafelRoundTrip, EncodersRefuseInconsistentRecords) {
    Image noPalette;
    noPalette.Allocate(4, 4, 8);
    Image shortPixels = pxtest::Pattern(4, 4, 24);
    shortPixels.pixels.resize(10);
    Image badDepth = pxtest::Pattern(4, 4, 24);
    badDepth.bitsPerPixel = 12;
    Image empty;
    for (const Image* img : {&noPalette, &shortPixels, &badDepth, &empty})
        for (Format f : {Format::Bmp, Format::Dib, Format::Tga, Format::Pcx, Format::Jpg, Format::Unknown}) {
            // Starts with bytes in it, so finding it empty afterwards proves that a refused save
            // clears the output.
            std::vector<std::uint8_t> out{1, 2, 3};
            if (img == &noPalette && f == Format::Jpg) continue;  // JPEG needs no palette: indices read as black
            EXPECT_FALSE(pixafel::Encode(*img, f, out)) << static_cast<int>(f);
            EXPECT_TRUE(out.empty());
        }
}

}  // namespace
