// Image files: search paths, names in any case and with either separator,
// saving that never leaves a broken file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "TestImages.h"
#include "pixafel/PixafelImage.h"
#include "zelktest/NoWait.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;
using pixafel::Image;

namespace {

// The search paths are shared by the whole process, so they are cleared on both sides of each test
// to keep one test's folders out of the next. `dir` outlives TearDown, so the paths are gone
// before the folder object is destroyed.
class PixafelFiles : public ::testing::Test {
protected:
    void SetUp() override { pixafel::ClearSearchPaths(); }
    void TearDown() override { pixafel::ClearSearchPaths(); }
    // Creates the missing parent folders first, because SaveImageFile does not: saving into a
    // missing folder fails. The format follows from the name's extension. A failed ASSERT ends
    // only Put, and the test carries on.
    void Put(const fs::path& p, const Image& img) {
        fs::create_directories(p.parent_path());
        ASSERT_TRUE(pixafel::SaveImageFile(p.string(), img)) << p;
    }
    zelktest::TempDir dir;
};

TEST_F(PixafelFiles, SearchPathsFindFilesInALaterFolder) {
    const Image a = pxtest::Pattern(3, 2, 24, 1), b = pxtest::Pattern(3, 2, 24, 2);
    Put(dir / "first" / "only_first.bmp", a);
    Put(dir / "second" / "Textures" / "Wood.BMP", b);
    Put(dir / "second" / "both.tga", b);
    Put(dir / "first" / "both.tga", a);
    pixafel::AddSearchPath((dir / "first").string());
    pixafel::AddSearchPath((dir / "second").string());
    // The repeat must not change the order either: if "first" moved to the front, both.tga below
    // would be found there instead of in "second".
    pixafel::AddSearchPath((dir / "first").string());  // listed already: ignored
    EXPECT_EQ(pixafel::SearchPaths().size(), 2u);

    struct Case {
        std::string name;
        std::string want;  // relative to the temporary folder, empty when not found
    } cases[] = {
        {"only_first.bmp", "first/only_first.bmp"},
        {"textures\\wood.bmp", "second/Textures/Wood.BMP"},
        {"TEXTURES/WOOD.bmp", "second/Textures/Wood.BMP"},
        {"C:\\Game\\Data\\wood.bmp", ""},  // only the bare name is searched, and wood.bmp is not at a folder's top
        {"C:\\Game\\Data\\ONLY_FIRST.BMP", "first/only_first.bmp"},
        {"both.tga", "second/both.tga"},  // the last added folder comes first
        {"missing.bmp", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string got = pixafel::FindImageFile(c.name);
        if (c.want.empty()) {
            EXPECT_EQ(got, "") << c.name;
        } else {
            // Asks whether both names lead to the same file, so the separators and spelling of the
            // returned path do not matter.
            EXPECT_TRUE(fs::equivalent(got, dir / c.want)) << c.name << " -> " << got;
        }
    }
    Image img;
    ASSERT_TRUE(pixafel::LoadImageFile("textures\\WOOD.bmp", img));
    EXPECT_EQ(img.PixelArgb(2, 1), b.PixelArgb(2, 1));
    EXPECT_FALSE(pixafel::LoadImageFile("missing.bmp", img));
    // `img` still held the wood picture from the load above, so a failed load has to empty it.
    EXPECT_TRUE(img.pixels.empty());

    // Removal has to match in spite of the other case and the trailing slash. Afterwards both.tga
    // falls back to the copy in "first", and the wood picture is no longer found.
    pixafel::RemoveSearchPath((dir / "SECOND").string() + "/");
    EXPECT_EQ(pixafel::SearchPaths().size(), 1u);
    EXPECT_TRUE(fs::equivalent(pixafel::FindImageFile("both.tga"), dir / "first" / "both.tga"));
    EXPECT_EQ(pixafel::FindImageFile("textures/wood.bmp"), "");
}

// A picture's name that is no regular file is refused before it is opened:
// a FIFO without a writer would hold the loader for good.
TEST_F(PixafelFiles, ANameThatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path fifo = dir / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.bmp");
    // An ordinary picture in the same folder shows that the refusals come from the kind of file,
    // not from the folder or the search.
    Put(dir / "real.bmp", pxtest::Pattern(3, 2, 24, 1));
    pixafel::AddSearchPath(dir.Path().string());
    const struct {
        std::string name;
        bool loads;
    } cases[] = {{fifo.string(), false}, {"PIPE.BMP", false}, {"folder.bmp", false}, {"real.bmp", true}};
    // The FIFO is tried by its full path and, in capitals, through the search path, so both ways
    // of finding a file are covered. The load runs inside a helper that reports its answer and
    // whether it came in time.
    for (const auto& c : cases) {
        const auto [loaded, inTime] = zelktest::AnswerWithoutWaiting(fifo, [&] {
            Image img;
            return pixafel::LoadImageFile(c.name, img);
        });
        EXPECT_TRUE(inTime) << c.name << " held the load";
        EXPECT_EQ(loaded, c.loads) << c.name;
    }
}

TEST_F(PixafelFiles, NamesMatchWithoutRegardToCaseOrSeparator) {
    Put(dir / "Sub" / "Dir" / "Pic.Pcx", pxtest::Pattern(4, 4, 8));
    const std::string base = dir.Path().string();
    // Only the part below the temporary folder changes its spelling; `base` is left as it is.
    for (const std::string& name :
         {base + "/Sub/Dir/Pic.Pcx", base + "/sub/dir/pic.pcx", base + "\\SUB\\DIR\\PIC.PCX"}) {
        Image img;
        EXPECT_TRUE(pixafel::LoadImageFile(name, img)) << name;
        EXPECT_EQ(img.width, 4) << name;
    }
    // "sub" matches Sub, but a folder missing in the middle makes the whole path unresolved, and
    // the result is empty rather than partial.
    EXPECT_EQ(pixafel::ResolvePathNoCase(base + "/sub/nothing/pic.pcx"), "");
    // A folder is not a picture.
    EXPECT_EQ(pixafel::FindImageFile(base + "/sub"), "");
}

TEST_F(PixafelFiles, ContentDecidesWhenTheExtensionLies) {
    const Image img = pxtest::Pattern(6, 3, 24);
    const auto bytes = pxtest::EncodeOrDie(img, pixafel::Format::Tga);
    ASSERT_TRUE(zelktest::WriteFile(dir / "really_a_targa.bmp", std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(zelktest::WriteFile(dir / "noise.bmp", "this is not a picture at all"));
    Image back;
    // The name says BMP while the bytes are a Targa. Pixel (5, 2) is the last one of the 6x3
    // picture, so the comparison reaches the far corner.
    EXPECT_TRUE(pixafel::LoadImageFile((dir / "really_a_targa.bmp").string(), back));
    EXPECT_EQ(back.PixelArgb(5, 2), img.PixelArgb(5, 2));
    EXPECT_FALSE(pixafel::LoadImageFile((dir / "noise.bmp").string(), back));
}

TEST_F(PixafelFiles, FailedSavesKeepTheOldFile) {
    const Image good = pxtest::Pattern(5, 5, 24);
    const fs::path target = dir / "keep.bmp";
    Put(target, good);
    const std::string before = zelktest::ReadFile(target);
    Image broken = good;
    broken.pixels.resize(3);
    // Three different failures follow: a record with 3 bytes of pixels where 5x5 at 24 bits needs
    // at least 75, an extension with no format, and a folder that does not exist. The first aims
    // at the existing file, whose bytes must stay as they were.
    EXPECT_FALSE(pixafel::SaveImageFile(target.string(), broken));
    EXPECT_FALSE(pixafel::SaveImageFile((dir / "keep.xyz").string(), good));
    EXPECT_FALSE(pixafel::SaveImageFile((dir / "no" / "such" / "folder.bmp").string(), good));
    EXPECT_EQ(zelktest::ReadFile(target), before);
    // Nothing but the file itself is left in the folder.
    const auto entries = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    // The count also rules out a leftover partial file, an empty keep.xyz and a newly created "no"
    // folder.
    EXPECT_EQ(entries, 1);
    // A save under another case of an existing name replaces that file.
    const Image other = pxtest::Pattern(5, 5, 24, 9);
    ASSERT_TRUE(pixafel::SaveImageFile((dir / "KEEP.BMP").string(), other));
    Image back;
    ASSERT_TRUE(pixafel::LoadImageFile(target.string(), back));
    // Read back through the old spelling: had KEEP.BMP become a second file, keep.bmp would still
    // hold the first picture.
    EXPECT_EQ(back.PixelArgb(1, 1), other.PixelArgb(1, 1));
}

}  // namespace
