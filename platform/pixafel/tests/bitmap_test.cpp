// The bitmap-handle functions: pictures become the window system's DIB
// sections and come back from them unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TestImages.h"
#include "pixafel/Pixafel.h"
#include "pixafel/PixafelImage.h"
#include "win/windows.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;
using pixafel::Format;
using pixafel::Image;

namespace {

// Pictures travel from memory or disk into bitmap handles and back, and the tests compare what
// arrives with what was sent. Sources come from the shared picture builders, are encoded to BMP
// and loaded through the WY functions; results are read through GetObject or saved and decoded
// again. Handles sit in a small owner so that a failed assertion, which returns early, still
// releases them. Search paths and JPEG quality are set without a handle, so tests that touch them
// share that state.
HGDIOBJ Obj(HBITMAP b) { return reinterpret_cast<HGDIOBJ>(b); }

// Deletes its handle at the end of the scope and accepts null, so a failed load can be stored
// before it is checked. A copy would delete the same handle twice; create it in place.
struct Owned {
    HBITMAP bmp;
    explicit Owned(HBITMAP b) : bmp(b) {}
    ~Owned() {
        if (bmp) DeleteObject(Obj(bmp));
    }
};

std::vector<std::uint8_t> Saved(HBITMAP bmp, const char* ext) {
    // Starting at -1 shows whether a refused save really sets the size to 0. A refusal comes back
    // as an empty vector.
    int size = -1;
    BYTE* buf = WYSaveBitmapToBuffer(bmp, ext, &size);
    std::vector<std::uint8_t> out;
    if (buf)
        out.assign(buf, buf + size);
    else
        EXPECT_EQ(size, 0);
    WYFreeBitmapBuffer(buf);
    return out;
}

// The width of 13 makes rows end in padding, 16 bytes for 13 pixels, so just the 13 real bytes are
// compared. A positive height in the header is what marks the rows as bottom-up.
TEST(PixafelBitmap, BuffersBecomeBottomUpDibSectionsOfTheFileDepth) {
    const Image src = pxtest::Pattern(13, 7, 8, 4, false, 100);
    const auto bytes = pxtest::EncodeOrDie(src, Format::Bmp);
    Owned b(WYLoadBitmapFromBuffer(bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_NE(b.bmp, nullptr);
    DIBSECTION ds{};
    // The full structure size comes back only for a DIB section; for another bitmap GetObject
    // fills in just the leading BITMAP part.
    ASSERT_EQ(GetObjectA(Obj(b.bmp), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 13);
    EXPECT_EQ(ds.dsBm.bmHeight, 7);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
    EXPECT_GT(ds.dsBmih.biHeight, 0);
    ASSERT_NE(ds.dsBm.bmBits, nullptr);
    // Row 0 of the bits is the bottom row of the picture.
    EXPECT_EQ(std::memcmp(ds.dsBm.bmBits, src.Row(6), 13), 0);
}

// The source enters as BMP and leaves in four formats. The extensions are spelt in different ways
// on purpose: bare, with a dot, as a file name and in capitals. An odd width leaves the last byte
// of 1-bit and 4-bit rows partly filled.
TEST(PixafelBitmap, EveryDepthGoesThroughABitmapAndBack) {
    struct Depth {
        int bpp;
        bool green565;
    } depths[] = {{1, false}, {4, false}, {8, false}, {16, false}, {16, true}, {24, false}, {32, false}};
    for (const Depth& d : depths)
        for (const char* ext : {"bmp", ".tga", "x.PCX", "dib"}) {
            const Image src = pxtest::Pattern(13, 7, d.bpp, 8, d.green565);
            const auto bytes = pxtest::EncodeOrDie(src, Format::Bmp);
            Owned b(WYLoadBitmapFromBuffer(bytes.data(), static_cast<int>(bytes.size())));
            ASSERT_NE(b.bmp, nullptr) << d.bpp;
            const auto saved = Saved(b.bmp, ext);
            ASSERT_FALSE(saved.empty()) << d.bpp << " " << ext;
            Image back;
            ASSERT_TRUE(pixafel::Decode(saved.data(), saved.size(), back, pixafel::FormatFromExtension(ext)));
            // Alpha is compared just for 32-bit sources and not for PCX; elsewhere the mask keeps
            // the three colour bytes.
            const bool alpha = d.bpp == 32 && pixafel::FormatFromExtension(ext) != Format::Pcx;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x)
                    ASSERT_EQ(back.PixelArgb(x, y) & (alpha ? ~0u : 0xFFFFFFu),
                              src.PixelArgb(x, y) & (alpha ? ~0u : 0xFFFFFFu))
                        << d.bpp << " " << ext << " at " << x << "," << y;
        }
}

// Files are saved in mixed case under the second of two directories and asked for in other cases
// and with both kinds of slash. The first directory holds no match, so a hit proves that the
// search goes on to the next path.
TEST(PixafelBitmap, FilesThroughSearchPaths) {
    zelktest::TempDir dir;
    WYRemoveImageSearchPath(nullptr);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b" / "Maps");
    const Image src = pxtest::Smooth(33, 17);
    {
        const auto bytes = pxtest::EncodeOrDie(src, Format::Bmp);
        Owned b(WYLoadBitmapFromBuffer(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_EQ(WYSaveBitmap((dir / "b" / "Maps" / "Sky.Jpg").string().c_str(), b.bmp), 1);
        ASSERT_EQ(WYSaveBitmap((dir / "b" / "Maps" / "Sky.tga").string().c_str(), b.bmp), 1);
        EXPECT_EQ(WYSaveBitmap((dir / "b" / "Sky.gif").string().c_str(), b.bmp), 0);
        EXPECT_EQ(WYSaveBitmap(nullptr, b.bmp), 0);
        EXPECT_EQ(WYSaveBitmap((dir / "b" / "none.bmp").string().c_str(), nullptr), 0);
        // A refused save must not leave an empty file behind.
        EXPECT_FALSE(fs::exists(dir / "b" / "none.bmp"));
    }
    WYAddImageSearchPath((dir / "a").string().c_str());
    WYAddImageSearchPath((dir / "b").string().c_str());
    WYAddImageSearchPath(nullptr);
    char found[512];
    EXPECT_GT(WYFindImageFile("maps\\sky.jpg", found, sizeof(found)), 0);
    EXPECT_TRUE(fs::equivalent(found, dir / "b" / "Maps" / "Sky.Jpg"));
    // A buffer too small for the path gives 0, the same answer as a file that is not found.
    EXPECT_EQ(WYFindImageFile("maps\\sky.jpg", found, 4), 0);
    EXPECT_EQ(WYFindImageFile("maps\\cloud.jpg", found, sizeof(found)), 0);
    for (const char* name : {"MAPS/SKY.JPG", "Maps\\sky.tga"}) {
        Owned b(WYLoadBitmap(name));
        ASSERT_NE(b.bmp, nullptr) << name;
        BITMAP bm{};
        ASSERT_GT(GetObjectA(Obj(b.bmp), sizeof(bm), &bm), 0);
        EXPECT_EQ(bm.bmWidth, 33);
        EXPECT_EQ(bm.bmHeight, 17);
        EXPECT_EQ(bm.bmBitsPixel, 24);
    }
    EXPECT_EQ(WYLoadBitmap("maps\\cloud.jpg"), nullptr);
    EXPECT_EQ(WYLoadBitmap(nullptr), nullptr);
    EXPECT_EQ(WYLoadBitmap(""), nullptr);
    // The first directory is still on the list but has no such file, so the name that loaded a
    // moment ago must now fail.
    WYRemoveImageSearchPath((dir / "b").string().c_str());
    EXPECT_EQ(WYLoadBitmap("maps/sky.jpg"), nullptr);
}

TEST(PixafelBitmap, BadInputGivesNoBitmap) {
    // The bytes open with the BMP signature, so they look like a bitmap at first sight and have to
    // be refused for the header values that follow.
    const std::uint8_t junk[] = {'B', 'M', 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                 12,  13,  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    EXPECT_EQ(WYLoadBitmapFromBuffer(nullptr, 10), nullptr);
    EXPECT_EQ(WYLoadBitmapFromBuffer(junk, 0), nullptr);
    EXPECT_EQ(WYLoadBitmapFromBuffer(junk, -5), nullptr);
    EXPECT_EQ(WYLoadBitmapFromBuffer(junk, sizeof(junk)), nullptr);
    // The size is preset to 7 to show that a failed save overwrites it with 0.
    int size = 7;
    EXPECT_EQ(WYSaveBitmapToBuffer(nullptr, "bmp", &size), nullptr);
    EXPECT_EQ(size, 0);
    // From here on the bitmap is good, so the refusals are due to the extension or the missing
    // size pointer.
    const auto bytes = pxtest::EncodeOrDie(pxtest::Pattern(2, 2, 24), Format::Bmp);
    Owned b(WYLoadBitmapFromBuffer(bytes.data(), static_cast<int>(bytes.size())));
    size = 7;
    EXPECT_EQ(WYSaveBitmapToBuffer(b.bmp, "gif", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(WYSaveBitmapToBuffer(b.bmp, nullptr, &size), nullptr);
    EXPECT_EQ(WYSaveBitmapToBuffer(b.bmp, "bmp", nullptr), nullptr);
}

// CreateBitmap gives a bitmap without directly readable bits, unlike the DIB sections above, so
// saving has to fetch its pixels. Values rise by 0x010101 in reading order: pixel (5, 3) is number
// 3 * 6 + 5 = 23, and a flipped or shifted picture would show in the two corners.
TEST(PixafelBitmap, DeviceBitmapsAreReadThroughTheWindowSystem) {
    std::vector<std::uint32_t> px(6 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0x00102030u + static_cast<std::uint32_t>(i) * 0x010101u;
    Owned b(CreateBitmap(6, 4, 1, 32, px.data()));
    ASSERT_NE(b.bmp, nullptr);
    const auto saved = Saved(b.bmp, "bmp");
    ASSERT_FALSE(saved.empty());
    Image back;
    ASSERT_TRUE(pixafel::Decode(saved.data(), saved.size(), back));
    EXPECT_EQ(back.width, 6);
    EXPECT_EQ(back.height, 4);
    EXPECT_EQ(back.PixelArgb(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(back.PixelArgb(5, 3) & 0xFFFFFF, 0x102030u + 23u * 0x010101u);
}

// The first check needs the quality to be untouched so far in this process. Values outside 1 to
// 100 are pulled to the nearer end: 0 becomes 1 and 500 becomes 100.
TEST(PixafelBitmap, JpegQualityIsClampedAndUsed) {
    EXPECT_EQ(WYGetJpegQuality(), 75);
    WYSetJpegQuality(0);
    EXPECT_EQ(WYGetJpegQuality(), 1);
    WYSetJpegQuality(500);
    EXPECT_EQ(WYGetJpegQuality(), 100);
    // Noise compresses badly, which makes the gap between quality 100 and quality 10 easy to see
    // in the sizes.
    const auto bytes = pxtest::EncodeOrDie(pxtest::Pattern(64, 64, 24), Format::Bmp);
    Owned b(WYLoadBitmapFromBuffer(bytes.data(), static_cast<int>(bytes.size())));
    const auto best = Saved(b.bmp, "jpg");
    WYSetJpegQuality(10);
    const auto worst = Saved(b.bmp, "jpg");
    ASSERT_FALSE(best.empty());
    ASSERT_FALSE(worst.empty());
    EXPECT_LT(worst.size(), best.size());
}

}  // namespace
