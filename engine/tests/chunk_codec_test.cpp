// The bitmap codec of state chunks: mode normalisation, the coders and the
// record written around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <random>
#include <vector>

#include "ChunkTestSupport.h"
#include "Qz2/QzStateChunk.h"
#include "WyImage.h"
#include "core/QzBitmapCodec.h"
#include "win/wingdi.h"

using qzcodec::Bytes;

namespace {

// Bit 8 and a coder of 0 both end as raw storage, 0. Coder 1 and bit 0x10 work on 8x8 blocks and
// fall back to 0 at a width of 12, while coder 4 alone survives it; at a width of 7 even coder 4
// becomes 0. Bit 0x10 is dropped beside coder 1, and 3 becomes 1, but 6 passes unchanged although
// no coder answers to it.
TEST(ChunkCodec, ModesAndQualitiesNormalise) {
    struct Case {
        int mode, w, h, expected;
    };
    const Case cases[] = {
        {9, 16, 16, 0},      {0x11, 16, 16, 1}, {0x10, 16, 16, 0}, {1, 7, 100, 0}, {4, 7, 100, 0},
        {1, 12, 16, 0},      {0x14, 12, 16, 0}, {4, 12, 16, 4},    {2, 16, 16, 2}, {0x12, 16, 16, 0x12},
        {0x14, 16, 8, 0x14}, {3, 16, 16, 1},    {0x18, 16, 16, 0}, {6, 16, 16, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qzcodec::NormalizeMode(c.mode, c.w, c.h), c.expected) << c.mode << " " << c.w << "x" << c.h;
    // Qualities are clamped to 1 through 90 and not refused. 89 and 90 check that the upper bound
    // itself is still allowed.
    EXPECT_EQ(qzcodec::NormalizeQuality(0), 1);
    EXPECT_EQ(qzcodec::NormalizeQuality(-4), 1);
    EXPECT_EQ(qzcodec::NormalizeQuality(95), 90);
    EXPECT_EQ(qzcodec::NormalizeQuality(90), 90);
    EXPECT_EQ(qzcodec::NormalizeQuality(89), 89);
}

TEST(ChunkCodec, DctTableFollowsTheQuality) {
    int table[64];
    // Quality 50 is the neutral point: the correction is base * (50 - quality) * 0.02, which is 0
    // here, so the base table shows through. Below 50 the steps grow and above it they shrink.
    qzcodec::DctTable(50, table);
    EXPECT_EQ(table[0], 16);
    EXPECT_EQ(table[63], 99);
    // The correction is cut toward zero. 16 * -0.8 is -12.8 and becomes -12, giving 4; rounding
    // down would give 3.
    qzcodec::DctTable(90, table);
    EXPECT_EQ(table[0], 16 - 12);  // 16 + trunc(16 * -0.8)
    qzcodec::DctTable(1, table);
    EXPECT_EQ(table[0], 16 + 15);  // 16 + trunc(16 * 0.98)
    // The factor is the single-precision 0.02, a little under it: products
    // that would be whole in exact arithmetic fall just short.
    EXPECT_EQ(table[61], 100 + 97);  // trunc(100 * 49 * 0.02f) = 97
    // The precision of the product matters as well as that of the factor. 4900 * 0.02f is about
    // 97.9999978, which would round to exactly 98 if stored in single precision, so in this order
    // it has to be held wider until it is cut to 97. The same goes for -400 * 0.02f, which must
    // stay just short of -8.
    qzcodec::DctTable(90, table);
    EXPECT_EQ(table[2], 10 - 7);  // trunc(10 * -40 * 0.02f) = -7
}

TEST(ChunkCodec, SingleValueHuffmanStreamHasNoShapeAndNoCodes) {
    Bytes plane(100, 42);
    Bytes stream = qzcodec::HuffmanEncode(plane.data(), plane.size());
    // count 1, value 42, n = 100 as 32 bits, nothing else: 6 bytes.
    EXPECT_EQ(stream, (Bytes{1, 42, 100, 0, 0, 0}));
    Bytes back;
    // A lone value needs no bits at all, so the stored length is the one thing that tells the
    // decoder how many bytes to produce.
    ASSERT_TRUE(qzcodec::HuffmanDecode(stream.data(), stream.size(), back, 100));
    EXPECT_EQ(back, plane);
}

TEST(ChunkCodec, HuffmanDescribesItsLeaves) {
    Bytes data = {1, 1, 1, 2};
    // The list is kept in ascending probability and the rarer entry takes branch 0, so value 2 at
    // 1/4 comes before value 1 at 3/4.
    auto lines = qzcodec::HuffmanDescribe(data.data(), data.size());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Symbol 2 probability : 0.250000 code : 0");
    EXPECT_EQ(lines[1], "Symbol 1 probability : 0.750000 code : 1");

    // Equal probabilities: a newcomer never goes before the first entry,
    // but goes before any later one it equals: the list is 1, 3, 2, so 1
    // and 3 are merged and 2 stands alone.
    Bytes ties = {1, 2, 3};
    // After 1 and 3 merge to 2/3, the remaining 2 at 1/3 is the smaller entry and takes code 0.
    // The merged pair takes 1, which makes its leaves 10 and 11.
    lines = qzcodec::HuffmanDescribe(ties.data(), ties.size());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Symbol 2 probability : 0.333333 code : 0");
    EXPECT_EQ(lines[1], "Symbol 1 probability : 0.333333 code : 10");
    EXPECT_EQ(lines[2], "Symbol 3 probability : 0.333333 code : 11");
    Bytes stream = qzcodec::HuffmanEncode(ties.data(), ties.size());
    // Three leaves need a count byte, three values and at least one byte of shape, hence five
    // before the bytes are looked at. Bits 0, 1, 0, 1 read from the lowest up make the 0x0A below;
    // the upper half of that byte belongs to what follows and is masked off.
    ASSERT_GE(stream.size(), 5u);
    // Count, the leaves in pre-order, then the shape 0 1 0 1 from bit 0.
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{3, 2, 1, 3}));
    EXPECT_EQ(stream[4] & 0x0F, 0x0A);
}

// Makes data of five shapes that strain the coders differently. Kind 3 holds each value for eight
// bytes, and the default steps by 31, which is odd, so all 256 values appear before any repeats.
// The generator is passed by reference: later calls draw new numbers, yet the fixed seed makes
// each run the same.
Bytes Sample(int kind, std::size_t n, std::mt19937& rng) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
        case 0:
            out[i] = static_cast<std::uint8_t>(rng());
            break;  // uniform
        case 1:
            out[i] = static_cast<std::uint8_t>(rng() % 3);
            break;  // three values
        case 2:
            out[i] = rng() % 50 == 0 ? static_cast<std::uint8_t>(rng()) : 7;
            break;  // skewed
        case 3:
            out[i] = static_cast<std::uint8_t>((i / 8) & 0xFF);
            break;  // runs
        default:
            out[i] = static_cast<std::uint8_t>(i * 31);
            break;
        }
    }
    return out;
}

TEST(ChunkCodec, EntropyCodersAreLossless) {
    std::mt19937 rng(11);
    for (int kind = 0; kind < 5; ++kind) {
        // One byte always gives the single-value case, and 70000 is more than 16 bits can count,
        // so a length kept in a short would fail here.
        for (std::size_t n : {1u, 2u, 64u, 1000u, 70000u}) {
            Bytes data = Sample(kind, n, rng);
            // The same buffer serves both decoders in turn, so each has to replace its contents
            // and not append to them.
            Bytes back;
            Bytes a = qzcodec::ArithmeticEncode(data.data(), data.size());
            ASSERT_TRUE(qzcodec::ArithmeticDecode(a.data(), a.size(), back, n)) << kind << " " << n;
            EXPECT_EQ(back, data) << "arithmetic " << kind << " " << n;
            Bytes h = qzcodec::HuffmanEncode(data.data(), data.size());
            ASSERT_TRUE(qzcodec::HuffmanDecode(h.data(), h.size(), back, n)) << kind << " " << n;
            EXPECT_EQ(back, data) << "huffman " << kind << " " << n;
        }
    }
}

TEST(ChunkCodec, ArithmeticModelKeepsRareSymbolsCodable) {
    // 200 frequent values push the scaled total past the limit, so counts are
    // divided by 4; the value seen once must keep a count.
    Bytes data;
    // The counts are stored in bytes, so 200 frequent values total at most 200 * 255 = 51000 after
    // scaling. Halving once could still leave that above the limit, which is why it takes a
    // division by 4.
    for (int v = 0; v < 200; ++v) data.insert(data.end(), 1000, static_cast<std::uint8_t>(v));
    data.push_back(250);
    std::uint8_t counts[256];
    qzcodec::ArithmeticModel(data.data(), data.size(), counts);
    // A value that occurs but has a count of 0 would own no part of the coder's range and could
    // not be written. 251 never occurs, so it must stay at 0.
    EXPECT_GE(counts[250], 1);
    EXPECT_EQ(counts[251], 0);
    Bytes stream = qzcodec::ArithmeticEncode(data.data(), data.size());
    Bytes back;
    ASSERT_TRUE(qzcodec::ArithmeticDecode(stream.data(), stream.size(), back, data.size()));
    EXPECT_EQ(back, data);
}

TEST(ChunkCodec, ArithmeticModelHalvesFromATotalOf16384) {
    // 64 values seen 255 times and one 63 times: scaled counts as seen,
    // 1 + 64 x 255 + 63 = 16384, the first total that is halved.
    Bytes data;
    for (int v = 0; v < 64; ++v) data.insert(data.end(), 255, static_cast<std::uint8_t>(v));
    data.insert(data.end(), 63, static_cast<std::uint8_t>(64));
    std::uint8_t counts[256];
    qzcodec::ArithmeticModel(data.data(), data.size(), counts);
    // Halving drops the fraction: 255 becomes 127 and 63 becomes 31.
    EXPECT_EQ(counts[0], 127);
    EXPECT_EQ(counts[64], 31);
    data.pop_back();  // a total of 16383 stays as it is
    qzcodec::ArithmeticModel(data.data(), data.size(), counts);
    EXPECT_EQ(counts[0], 255);
    EXPECT_EQ(counts[64], 62);
}

// The two waves add up to at most 110 either way from 128, so values stay between 18 and 238 and
// the conversion to a byte never wraps. Neighbouring pixels differ little, which is what lets the
// DCT coder make the plane smaller.
Bytes SmoothPlane(int w, int h) {
    Bytes p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint8_t>(128 + 60 * std::sin(x * 0.21) + 50 * std::cos(y * 0.17));
    return p;
}

TEST(ChunkCodec, DctRoundTripStaysWithinTolerance) {
    // Both sides are multiples of 8 but differ from each other, so swapping width and height would
    // be noticed.
    const int w = 64, h = 40;
    Bytes plane = SmoothPlane(w, h);
    // Each pair is a quality and the largest error allowed for a single pixel at it. The allowance
    // grows as the quality falls, because the table's steps grow.
    for (auto [quality, tolerance] : {std::pair{90, 4}, std::pair{50, 10}, std::pair{1, 20}}) {
        Bytes stream = qzcodec::DctEncode(plane.data(), w, h, quality);
        Bytes back;
        ASSERT_TRUE(qzcodec::DctDecode(stream.data(), stream.size(), w, h, back));
        int worst = 0;
        for (std::size_t i = 0; i < plane.size(); ++i) worst = std::max(worst, std::abs(plane[i] - back[i]));
        EXPECT_LE(worst, tolerance) << "quality " << quality;
        EXPECT_LT(stream.size(), plane.size()) << "quality " << quality;
    }
    // A stream made for another size is refused.
    Bytes stream = qzcodec::DctEncode(plane.data(), w, h, 50);
    Bytes back;
    // Nothing in the bytes was altered here; only the width asked for is wrong, 32 in place of 64.
    // The decoder has to notice that itself and not fill a smaller plane.
    EXPECT_FALSE(qzcodec::DctDecode(stream.data(), stream.size(), 32, h, back));
}

// A flat block's only coefficient is 8 x (value - 128); at quality 50 its
// step is 16, so 129 and 127 quantise to exactly +0.5 and -0.5, rounded away
// from zero to +1 and -1 steps: each pixel comes back 2 further from 128.
TEST(ChunkCodec, DctRoundsHalfStepsAwayFromZero) {
    // 130 gives a coefficient of 16, exactly one step, and 128 gives 0, so both come back
    // unchanged. They guard against a rounding rule that would fix the half steps by shifting
    // everything.
    const struct { int value, back; } kCases[] = {{129, 130}, {127, 126}, {130, 130}, {128, 128}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        Bytes plane(64, static_cast<std::uint8_t>(c.value));
        Bytes stream = qzcodec::DctEncode(plane.data(), 8, 8, 50);
        Bytes back;
        ASSERT_TRUE(qzcodec::DctDecode(stream.data(), stream.size(), 8, 8, back));
        EXPECT_EQ(back, Bytes(64, static_cast<std::uint8_t>(c.back)));
    }
}

TEST(ChunkCodec, BlockQuantisationKeepsEachPixelWithinItsStep) {
    const int w = 16, h = 16;
    Bytes plane = SmoothPlane(w, h);
    // Black and white side by side stretch the first block to the full range, the worst case for
    // the error limit below.
    plane[0] = 0;
    plane[1] = 255;
    Bytes q = qzcodec::Quantize(plane.data(), w, h);
    // One code per pixel, 256 in all, is followed by a minimum and a maximum byte for each of the
    // four 8x8 blocks.
    ASSERT_EQ(q.size(), 256u + 2u * 4u);
    EXPECT_EQ(q[256], 0) << "first block's min";
    EXPECT_EQ(q[257], 255) << "first block's max";
    // Codes run from 0 to 7, so a block is described by eight levels. Over the widest range of 255
    // a level covers about 32, the most a pixel may be off.
    for (std::size_t i = 0; i < 256; ++i) EXPECT_LE(q[i], 7);
    Bytes back;
    ASSERT_TRUE(qzcodec::Dequantize(q.data(), q.size(), w, h, back));
    for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_LE(std::abs(plane[i] - back[i]), 32) << i;
    // One byte short means the last block has no maximum, and the whole plane is refused.
    EXPECT_FALSE(qzcodec::Dequantize(q.data(), q.size() - 1, w, h, back));
}

TEST(ChunkCodec, BlockQuantisationStoresTheBlocksColumnByColumn) {
    // Four flat 8x8 blocks of a 16x16 plane: left column 10 above 20, right
    // column 30 above 40.
    const int w = 16, h = 16;
    Bytes plane(256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(10 + (y / 8) * 10 + (x / 8) * 20);
    Bytes q = qzcodec::Quantize(plane.data(), w, h);
    ASSERT_EQ(q.size(), 264u);
    // A flat block has equal minimum and maximum, so each pair names its block. Going row by row
    // would give 10, 30, 20, 40 in place of 10, 20, 30, 40.
    EXPECT_EQ(Bytes(q.begin() + 256, q.end()), (Bytes{10, 10, 20, 20, 30, 30, 40, 40}));

    // A stored plane reads back the same way: the second pair is the block
    // below the first.
    Bytes stored(264, 0);
    // The codes are all 0 and select the minimum of each block, so the restored plane depends on
    // the pairs and their order alone.
    const std::uint8_t pairs[8] = {10, 10, 20, 20, 30, 30, 40, 40};
    std::copy(pairs, pairs + 8, stored.begin() + 256);
    Bytes back;
    ASSERT_TRUE(qzcodec::Dequantize(stored.data(), stored.size(), w, h, back));
    EXPECT_EQ(back, plane);
}

// Decoders may accept or refuse a damaged stream, since some changes still leave a readable one.
// What they may not do is crash or return more bytes than the plane holds.
TEST(ChunkCodec, DamagedStreamsFailCleanly) {
    std::mt19937 rng(3);
    Bytes plane = SmoothPlane(32, 32);
    Bytes streams[] = {qzcodec::HuffmanEncode(plane.data(), plane.size()),
                       qzcodec::ArithmeticEncode(plane.data(), plane.size()),
                       qzcodec::DctEncode(plane.data(), 32, 32, 60)};
    for (int s = 0; s < 3; ++s) {
        for (int trial = 0; trial < 300; ++trial) {
            Bytes bad = streams[s];
            // Odd trials also cut the stream to a random shorter length, which can be 0. The loop
            // after it therefore tests for an empty stream before taking a remainder by its size.
            if (trial % 2) bad.resize(rng() % bad.size());
            for (int k = 0; k < 4 && !bad.empty(); ++k)
                bad[rng() % bad.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            Bytes back;
            bool ok = s == 0   ? qzcodec::HuffmanDecode(bad.data(), bad.size(), back, plane.size())
                      : s == 1 ? qzcodec::ArithmeticDecode(bad.data(), bad.size(), back, plane.size())
                               : qzcodec::DctDecode(bad.data(), bad.size(), 32, 32, back);
            if (ok) {
                EXPECT_LE(back.size(), plane.size());
            }
        }
    }
}

// ------------------------------------------------------------- records

std::vector<std::uint8_t> Pixels32(int w, int h, std::uint8_t alpha) {
    // The multipliers 3, 5 and 7 are odd and the offsets differ, so each channel runs through all
    // byte values on its own course. Pixel 1, for instance, is 3, 6, 9, and a swapped channel or
    // row would not match. Alpha is the same in every pixel.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        px[4 * i] = static_cast<std::uint8_t>(i * 3);
        px[4 * i + 1] = static_cast<std::uint8_t>(i * 5 + 1);
        px[4 * i + 2] = static_cast<std::uint8_t>(i * 7 + 2);
        px[4 * i + 3] = alpha;
    }
    return px;
}

// Describes rows without padding, with blue in byte 0, green in byte 1 and red in byte 2 of each
// pixel. The alpha mask is the caller's choice because it decides whether an alpha plane is
// stored.
WyImageDesc Desc32(int w, int h, std::uint32_t alphaMask) {
    WyImageDesc d{};
    d.Width = w;
    d.Height = h;
    d.BytesPerLine = 4 * w;
    d.BitsPerPixel = 32;
    d.RedMask = 0xFF0000;
    d.GreenMask = 0xFF00;
    d.BlueMask = 0xFF;
    d.AlphaMask = alphaMask;
    return d;
}

TEST(ChunkCodec, RawRecordOfASixteenBySixteenPicture) {
    WyImageDesc desc = Desc32(16, 16, 0);
    auto px = Pixels32(16, 16, 0);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteCompressedBitmap(&desc, px.data(), 0, 50);
    chunk.CloseChunk();
    // Sizes are in 32-bit words. After eight header words, each of the three planes takes a length
    // word and 256 / 4 = 64 words of pixels, and an empty alpha buffer ends the record with its
    // length alone: 8 + 195 + 1 = 204.
    EXPECT_EQ(chunk.GetDataSize(), 8u + 3u * 65u + 1u);
    std::vector<std::uint32_t> words = chunktest::Words(chunk);
    // The header is depth, width, height, alpha mask, red, green and blue masks, and the mode
    // after normalising.
    EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + 8),
              (std::vector<std::uint32_t>{32, 16, 16, 0, 0xFF0000, 0xFF00, 0xFF, 0}));
    EXPECT_EQ(words.back(), 0u) << "no alpha buffer without an alpha mask";
}

// The description form stores its colour planes raw or through the DCT
// coder; asked for any other coder it stores none, only the alpha plane,
// and its colours read back as 0.
TEST(ChunkCodec, DescriptionRecordsRoundTripRawOrDctOnly) {
    // storedMode is what normalising leaves of mode. lossless is consulted only when colours are
    // stored: for DCT rows the colour bytes are not compared at all, while alpha must match in
    // every row.
    struct Case {
        int w, h, mode, storedMode;
        bool colours, lossless;
    };
    const Case cases[] = {
        {7, 100, 1, 0, true, true},        {12, 16, 1, 0, true, true},        {12, 16, 0x14, 0, true, true},
        {16, 24, 1, 1, true, false},       {16, 16, 0x11, 1, true, false},    {16, 16, 9, 0, true, true},
        {12, 16, 4, 4, false, true},       {16, 16, 2, 2, false, true},       {16, 16, 4, 4, false, true},
        {16, 16, 0x12, 0x12, false, true}, {16, 16, 0x14, 0x14, false, true}, {16, 16, 6, 6, false, true},
    };
    for (const Case& c : cases) {
        WyImageDesc desc = Desc32(c.w, c.h, 0xFF000000u);
        auto px = Pixels32(c.w, c.h, 0x80);
        QzStateChunk chunk;
        chunk.StartWrite();
        chunk.WriteCompressedBitmap(&desc, px.data(), c.mode, 80);
        chunk.CloseChunk();
        EXPECT_EQ(chunk.GetData()[7], static_cast<std::uint32_t>(c.storedMode)) << c.w << "x" << c.h << " " << c.mode;
        if (!c.colours) {
            // The byte count is rounded up to whole words. For 12x16 that is (192 + 3) / 4 = 48,
            // and with the header and the length word the record has 57 words.
            const std::uint32_t alphaWords = static_cast<std::uint32_t>(c.w * c.h + 3) / 4;
            EXPECT_EQ(chunk.GetDataSize(), 8u + 1u + alphaWords) << "only the alpha plane, mode " << c.mode;
            // With no colour planes in between, the alpha length comes directly after the eight
            // header words.
            EXPECT_EQ(chunk.GetData()[8], static_cast<std::uint32_t>(c.w * c.h));
        }
        chunk.StartRead();
        WyImageDesc out{};
        // The pixels come back in an array the caller owns and must free with delete[].
        auto* back = static_cast<std::uint8_t*>(chunk.ReadCompressedBitmap(&out));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(out.Width, c.w);
        EXPECT_EQ(out.Height, c.h);
        EXPECT_EQ(out.BitsPerPixel, 32);
        EXPECT_EQ(out.BytesPerLine, 4 * c.w);
        EXPECT_EQ(out.AlphaMask, 0xFF000000u);
        // Rows come back in stored order: the last source row first.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 4; ++k) {
                    // Returned row y is source row h - 1 - y: in a picture 16 high, row 0 is
                    // source row 15.
                    int src = px[4 * ((c.h - 1 - y) * c.w + x) + k];
                    int got = back[4 * (y * c.w + x) + k];
                    if (k < 3 && !c.colours) {
                        ASSERT_EQ(got, 0) << c.mode << " at " << x << "," << y << " byte " << k;
                    } else if (c.lossless || k == 3) {
                        ASSERT_EQ(got, src) << c.mode << " at " << x << "," << y << " byte " << k;
                    }
                }
        delete[] back;
    }
}

// A picture with no pixels is written as the one word 0, and a record
// claiming none is not read back as a picture.
TEST(ChunkCodec, PicturesWithoutPixelsAreNoPicture) {
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{0, 4}, Case{4, 0}}) {
        WyImageDesc desc = Desc32(c.w, c.h, 0);
        // Desc32 would give a line of 0 bytes for a width of 0. With 16 here and a full 4x4 buffer
        // behind it, the empty size alone makes this no picture.
        desc.BytesPerLine = 16;
        auto px = Pixels32(4, 4, 0);
        QzStateChunk chunk;
        chunk.StartWrite();
        chunk.WriteCompressedBitmap(&desc, px.data(), 0, 50);
        chunk.CloseChunk();
        EXPECT_EQ(chunktest::Words(chunk), (std::vector<std::uint32_t>{0})) << c.w << "x" << c.h;

        // A whole 4x4 record with its size then made empty.
        WyImageDesc whole = Desc32(4, 4, 0);
        QzStateChunk record;
        record.StartWrite();
        record.WriteCompressedBitmap(&whole, px.data(), 0, 50);
        record.CloseChunk();
        // Words 1 and 2 are overwritten next, so the record must be long enough to have them.
        ASSERT_GE(record.GetDataSize(), 3u);
        record.GetData()[1] = static_cast<std::uint32_t>(c.w);
        record.GetData()[2] = static_cast<std::uint32_t>(c.h);
        record.StartRead();
        WyImageDesc out{};
        void* back = record.ReadCompressedBitmap(&out);
        EXPECT_EQ(back, nullptr) << c.w << "x" << c.h;
        // Deleting null does nothing; this frees the pixels if the expectation above fails and a
        // picture was returned.
        delete[] static_cast<std::uint8_t*>(back);
    }
}

// A device-independent section of the given size and depth.
HBITMAP Section(int w, int h, int bpp, void** bits) {
    // The header starts zeroed, which leaves the compression at BI_RGB, so 16 bits a pixel means
    // 5-5-5. A positive height makes a bottom-up bitmap. The memory that bits receives belongs to
    // the bitmap and goes with DeleteObject.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A picture wider than 32768 pixels is written whole in both forms.
TEST(ChunkCodec, AWidePictureIsWrittenWhole) {
    // 40000 does not fit a signed 16-bit number, so a size passed through a short would come out
    // wrong in the header words.
    constexpr int w = 40000;
    WyImageDesc desc = Desc32(w, 1, 0);
    auto px = Pixels32(w, 1, 0);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteCompressedBitmap(&desc, px.data(), 0, 50);
    chunk.CloseChunk();
    std::vector<std::uint32_t> words = chunktest::Words(chunk);
    ASSERT_GE(words.size(), 8u);
    EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + 3), (std::vector<std::uint32_t>{32, w, 1}));
    // Each plane is 40000 / 4 = 10000 words and its length word, so the record has 8 + 30003 + 1 =
    // 30012 words.
    EXPECT_EQ(chunk.GetDataSize(), 8u + 3u * (1u + w / 4u) + 1u);

    void* bits = nullptr;
    HBITMAP section = Section(w, 1, 24, &bits);
    ASSERT_NE(section, nullptr);
    QzStateChunk handle;
    handle.StartWrite();
    handle.WriteCompressedBitmap(section, 0, 50);
    handle.CloseChunk();
    words = chunktest::Words(handle);
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + 3), (std::vector<std::uint32_t>{24, w, 1}));
    DeleteObject(section);
}

TEST(ChunkCodec, BitmapHandlesRoundTripThroughSections) {
    const int w = 16, h = 8;
    void* bits = nullptr;
    HBITMAP source = Section(w, h, 32, &bits);
    ASSERT_NE(source, nullptr);
    auto px = Pixels32(w, h, 0x55);
    // At 32 bits a pixel the section's rows have no padding, so one copy fills it.
    std::memcpy(bits, px.data(), px.size());
    // These three modes return the colours exactly, which is why the bytes below are compared
    // without tolerance.
    for (int mode : {0, 2, 4}) {
        QzStateChunk chunk;
        chunk.StartWrite();
        chunk.WriteCompressedBitmap(source, mode, 50);
        // Written behind the real picture so that the second read also shows that the first one
        // consumed exactly its own record.
        chunk.WriteCompressedBitmap(static_cast<HBITMAP>(nullptr), mode, 50);
        chunk.CloseChunk();
        EXPECT_EQ(chunk.GetData()[3], 0u) << "the handle form writes no alpha mask";
        EXPECT_EQ(std::vector<std::uint32_t>(chunk.GetData() + 4, chunk.GetData() + 7),
                  (std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF}))
            << "a 32-bit handle's masks";
        chunk.StartRead();
        HBITMAP back = chunk.ReadCompressedBitmap();
        ASSERT_NE(back, nullptr);
        BITMAP bm{};
        // The result is a DIB section, so GetObject also supplies bmBits, a pointer to its pixels
        // that ends with the bitmap.
        ASSERT_NE(GetObject(reinterpret_cast<HGDIOBJ>(back), sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, w);
        EXPECT_EQ(bm.bmHeight, h);
        EXPECT_EQ(bm.bmBitsPixel, 32);
        const auto* out = static_cast<const std::uint8_t*>(bm.bmBits);
        // Unlike the description form, the handle form returns rows in the order of the source.
        // The 0x55 in the source's fourth byte is not stored and comes back as 0.
        for (int i = 0; i < w * h; ++i) {
            ASSERT_EQ(out[4 * i], px[4 * i]) << mode;
            ASSERT_EQ(out[4 * i + 1], px[4 * i + 1]);
            ASSERT_EQ(out[4 * i + 2], px[4 * i + 2]);
            ASSERT_EQ(out[4 * i + 3], 0) << "byte 3 stays 0";
        }
        DeleteObject(reinterpret_cast<HGDIOBJ>(back));
        EXPECT_EQ(chunk.ReadCompressedBitmap(), nullptr) << "a null bitmap is one word 0";
    }
    DeleteObject(reinterpret_cast<HGDIOBJ>(source));
}

// A 16-bit handle is stored with the 5-5-5 masks, each channel widened to
// 8 bits in planes red, green, blue.
TEST(ChunkCodec, SixteenBitHandlesWidenEachChannel) {
    const int w = 16, h = 8;
    void* bits = nullptr;
    HBITMAP source = Section(w, h, 16, &bits);
    ASSERT_NE(source, nullptr);
    auto* px = static_cast<std::uint16_t*>(bits);
    // The mask clears the top bit, which 5-5-5 does not use. Sixteen pixels of two bytes fill a
    // row without padding, so px[i] reaches every pixel in turn.
    for (int i = 0; i < w * h; ++i) px[i] = static_cast<std::uint16_t>((i * 517) & 0x7FFF);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteCompressedBitmap(source, 0, 50);
    chunk.CloseChunk();
    std::vector<std::uint32_t> words = chunktest::Words(chunk);
    EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + 8),
              (std::vector<std::uint32_t>{16, w, h, 0, 0x7C00, 0x3E0, 0x1F, 0}));
    chunk.StartRead();
    HBITMAP back = chunk.ReadCompressedBitmap();
    ASSERT_NE(back, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(reinterpret_cast<HGDIOBJ>(back), sizeof bm, &bm), 0);
    const auto* out = static_cast<const std::uint8_t*>(bm.bmBits);
    // Red lands in byte 0 here, not in byte 2. Each channel is shifted up by three with its low
    // bits left 0, so full strength 31 becomes 248 and not 255. Pixel 1 is 517, red 0, green 16,
    // blue 5, and comes back as 0, 128, 40.
    for (int i = 0; i < w * h; ++i) {
        const unsigned p = px[i];
        ASSERT_EQ(out[4 * i], ((p >> 10) & 0x1F) << 3) << i;
        ASSERT_EQ(out[4 * i + 1], ((p >> 5) & 0x1F) << 3) << i;
        ASSERT_EQ(out[4 * i + 2], (p & 0x1F) << 3) << i;
    }
    DeleteObject(reinterpret_cast<HGDIOBJ>(back));
    DeleteObject(reinterpret_cast<HGDIOBJ>(source));
}

// A 15-bit description is read two bytes a pixel, from its last row up.
TEST(ChunkCodec, FifteenBitDescriptionsReadTwoBytesAPixel) {
    const int w = 8, h = 8;
    WyImageDesc desc{};
    desc.Width = w;
    desc.Height = h;
    // The line is two bytes a pixel although the depth says 15; dividing 15 by 8 would give one
    // byte and misread each row.
    desc.BytesPerLine = 2 * w;
    desc.BitsPerPixel = 15;
    desc.RedMask = 0x7C00;
    desc.GreenMask = 0x3E0;
    desc.BlueMask = 0x1F;
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) px[i] = static_cast<std::uint16_t>((i * 1031) & 0x7FFF);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteCompressedBitmap(&desc, px.data(), 0, 50);
    chunk.CloseChunk();
    chunk.StartRead();
    WyImageDesc out{};
    auto* back = static_cast<std::uint8_t*>(chunk.ReadCompressedBitmap(&out));
    ASSERT_NE(back, nullptr);
    // The description returned keeps the 5-5-5 mask of the source, while the pixels behind it have
    // been widened to four bytes each.
    EXPECT_EQ(out.RedMask, 0x7C00u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Source pixel 1 is in the first row, so it is found in the last returned row at x =
            // 1. Its value 1031 is red 1, green 0, blue 7, which widens to 8, 0, 56.
            const unsigned p = px[static_cast<std::size_t>((h - 1 - y) * w + x)];
            const std::uint8_t* got = back + 4 * (y * w + x);
            ASSERT_EQ(got[0], ((p >> 10) & 0x1F) << 3) << x << "," << y;
            ASSERT_EQ(got[1], ((p >> 5) & 0x1F) << 3) << x << "," << y;
            ASSERT_EQ(got[2], (p & 0x1F) << 3) << x << "," << y;
        }
    delete[] back;
}

// With bit 0x10 the handle form quantises each plane before coding it: the
// picture comes back within one step of each block.
TEST(ChunkCodec, QuantisedHandlesComeBackWithinAStep) {
    const int w = 16, h = 8;
    void* bits = nullptr;
    HBITMAP source = Section(w, h, 32, &bits);
    ASSERT_NE(source, nullptr);
    auto px = Pixels32(w, h, 0);
    std::memcpy(bits, px.data(), px.size());
    // Coders 2 and 4 lose nothing themselves, so any difference in the result comes from the
    // quantising. The limit of 32 is one of eight levels over the full byte range.
    for (int mode : {0x12, 0x14}) {
        QzStateChunk chunk;
        chunk.StartWrite();
        chunk.WriteCompressedBitmap(source, mode, 50);
        chunk.CloseChunk();
        // At 16x8 both sides are multiples of 8, so normalising leaves bit 0x10 in place and the
        // reader can see that it must undo the quantising.
        EXPECT_EQ(chunk.GetData()[7], static_cast<std::uint32_t>(mode));
        chunk.StartRead();
        HBITMAP back = chunk.ReadCompressedBitmap();
        ASSERT_NE(back, nullptr) << mode;
        BITMAP bm{};
        ASSERT_NE(GetObject(reinterpret_cast<HGDIOBJ>(back), sizeof bm, &bm), 0);
        const auto* out = static_cast<const std::uint8_t*>(bm.bmBits);
        for (int i = 0; i < w * h; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(out[4 * i + k] - px[4 * i + k]), 32) << mode << " " << i;
        DeleteObject(reinterpret_cast<HGDIOBJ>(back));
    }
    DeleteObject(reinterpret_cast<HGDIOBJ>(source));
}

// A mode whose coder is none of 0, 1, 2 and 4 stores no plane: the record
// reads back as a picture of its size whose pixels are all 0.
TEST(ChunkCodec, BitmapHandleOfAModeWithoutCoderReadsBackBlack) {
    const int w = 16, h = 8;
    void* bits = nullptr;
    HBITMAP source = Section(w, h, 32, &bits);
    ASSERT_NE(source, nullptr);
    // The source is filled with a value other than 0, so black pixels in the result can't simply
    // be the source read back.
    std::memset(bits, 0x5A, static_cast<std::size_t>(w) * h * 4);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteCompressedBitmap(source, 6, 50);
    chunk.CloseChunk();
    // The alpha buffer is written even when empty, as one length word of 0, which makes the ninth
    // word.
    EXPECT_EQ(chunk.GetDataSize(), 9u) << "eight header words and the empty alpha buffer";
    EXPECT_EQ(chunk.GetData()[7], 6u);
    chunk.StartRead();
    HBITMAP back = chunk.ReadCompressedBitmap();
    ASSERT_NE(back, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(reinterpret_cast<HGDIOBJ>(back), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, w);
    EXPECT_EQ(bm.bmHeight, h);
    const auto* out = static_cast<const std::uint8_t*>(bm.bmBits);
    // The fourth byte is checked too, so the whole of the returned bitmap must be cleared and not
    // just its colours.
    for (int i = 0; i < w * h * 4; ++i) ASSERT_EQ(out[i], 0) << i;
    DeleteObject(reinterpret_cast<HGDIOBJ>(back));
    DeleteObject(reinterpret_cast<HGDIOBJ>(source));
}

TEST(ChunkCodec, FileImageBitmapsTravelAsBuffers) {
    void* bits = nullptr;
    HBITMAP source = Section(4, 4, 24, &bits);
    ASSERT_NE(source, nullptr);
    // Four pixels of three bytes make rows of 12, already a multiple of 4, so 48 bytes cover the
    // section with no padding left over.
    std::memset(bits, 0x3C, 4 * 4 * 3);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteBitmap(source, "bmp");
    // A null bitmap still has to leave an entry in the chunk. Two zero words stand for it, and the
    // second read must turn them into null.
    chunk.WriteBitmap(nullptr, "bmp");
    chunk.CloseChunk();
    chunk.StartRead();
    HBITMAP back = chunk.ReadBitmap();
    ASSERT_NE(back, nullptr);
    BITMAP bm{};
    GetObject(reinterpret_cast<HGDIOBJ>(back), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(static_cast<const std::uint8_t*>(bm.bmBits)[0], 0x3C);
    EXPECT_EQ(chunk.ReadBitmap(), nullptr) << "a failed save is [0][0]";
    DeleteObject(reinterpret_cast<HGDIOBJ>(back));
    DeleteObject(reinterpret_cast<HGDIOBJ>(source));
}

}  // namespace
