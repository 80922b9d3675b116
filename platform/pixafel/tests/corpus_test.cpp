// The fuzzing corpus, kept as a regression set: every decoder reads every
// file without crashing, and whatever it accepts is a consistent picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "pixafel/PixafelImage.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

void ExpectConsistent(const pixafel::Image& img, const std::string& what) {
    ASSERT_TRUE(pixafel::DimensionsAcceptable(img.width, img.height)) << what;
    ASSERT_EQ(static_cast<std::size_t>(img.bytesPerLine), pixafel::RowBytes(img.width, img.bitsPerPixel)) << what;
    ASSERT_EQ(img.pixels.size(), static_cast<std::size_t>(img.bytesPerLine) * img.height) << what;
    if (img.bitsPerPixel <= 8) {
        ASSERT_FALSE(img.palette.empty()) << what;
        // Every pixel's colour comes from the palette.
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) (void)img.PixelArgb(x, y);
    }
}

TEST(PixafelCorpus, EveryDecoderSurvivesEveryFile) {
    const fs::path corpus = zelktest::SourceDir() / "platform" / "pixafel" / "tests" / "corpus";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int files = 0, accepted = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string bytes = zelktest::ReadFile(entry.path());
        // An exact-size copy, so that a read past the end is caught by the sanitizers.
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        const std::string name = entry.path().filename().string();
        ++files;
        using Fn = bool (*)(const std::uint8_t*, std::size_t, pixafel::Image&);
        const Fn decoders[] = {pixafel::DecodeBmp, pixafel::DecodeDib, pixafel::DecodeTga, pixafel::DecodePcx,
                               pixafel::DecodeJpeg};
        for (Fn fn : decoders) {
            pixafel::Image img;
            if (fn(data.data(), data.size(), img)) {
                ++accepted;
                ExpectConsistent(img, name);
            } else {
                EXPECT_TRUE(img.pixels.empty()) << name;
            }
        }
        pixafel::Image img;
        if (pixafel::Decode(data.data(), data.size(), img, pixafel::FormatFromExtension(name)))
            ExpectConsistent(img, name);
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(accepted, 0);
}

}  // namespace
