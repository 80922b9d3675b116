// The reader's own parts: the chunk table, the bounded byte reads, names
// cut to their fields, and the walk over odd lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "Reader3DS.h"
#include "zelktest/TestSupport.h"
#include "zelktest/Writer3DS.h"

namespace {

using zelktest::Chunk3DS;
namespace w = zelktest::w3ds;

// Runs the reader on byte strings held in memory, so that a test can state exactly where the
// cursor should stand after each read. The lower-level tests call single reads and compare Tell()
// with a count worked out by hand; the later ones build whole files with the chunk writers, call
// ReadAll() and then look at the node and material records. The path given here is just a label
// for the data.
Reader3DS FromBytes(const std::string& bytes) {
    return Reader3DS("mem/scene.3ds", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(Reader3DSParts, TheChunkTable) {
    EXPECT_EQ(kChunkRows3DS, 51);
    EXPECT_EQ(ChunkTable3DS[0].id, 0x0010);
    EXPECT_EQ(ChunkTable3DS[50].id, 0xB024);
    std::set<std::uint16_t> ids;
    int containers = 0;
    for (const ChunkRow3DS& row : ChunkTable3DS) {
        ids.insert(row.id);
        // A row without a handler adds 1, which counts the containers.
        containers += row.handler == nullptr;
    }
    // A set drops repeats, so 51 distinct values in 51 rows mean that no identifier occurs twice.
    EXPECT_EQ(ids.size(), 51u) << "every identifier once";
    EXPECT_EQ(containers, 18);
    // The result is a row index into the table, not the identifier, and -1 stands for an unknown
    // one.
    EXPECT_EQ(Reader3DS::FindChunkHandler(0x4D4D), 4);
    EXPECT_STREQ(ChunkTable3DS[Reader3DS::FindChunkHandler(0x8000)].name, "App Data");
    EXPECT_EQ(Reader3DS::FindChunkHandler(0x1234), -1);
}

// A file read whole is closed: reading many leaves no handle open.
TEST(Reader3DSParts, AFileReadLeavesNoHandleOpen) {
    zelktest::TempDir dir;
    const auto path = dir / "scene.3ds";
    ASSERT_TRUE(zelktest::WriteFile(path, "abcdefgh"));
    auto openHandles = [] {
        int n = 0;
        // The iterator holds a handle of its own while it counts, but it does so in both counts,
        // so the comparison is unaffected.
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const int before = openHandles();
    for (int i = 0; i < 8; ++i) {
        Reader3DS r(path.string().c_str());
        // Without this check a file that failed to open would pass the test, having left no handle
        // behind.
        ASSERT_TRUE(r.HasData());
    }
    EXPECT_EQ(before, openHandles());
}

TEST(Reader3DSParts, ReadsStopAtTheEndOfTheData) {
    Reader3DS r = FromBytes("abcdefgh");
    ASSERT_TRUE(r.HasData());
    char block[8] = {};
    // The arguments are block size and block count, and the result counts blocks: 2 blocks of 3
    // move the cursor to 6. Another 3 would need byte 9 of 8, so nothing is read and the cursor
    // stays.
    EXPECT_EQ(r.ReadBlock(block, 3, 2), 2);
    EXPECT_EQ(std::string(block, 6), "abcdef");
    EXPECT_EQ(r.ReadBlock(block, 3, 1), 0) << "a block that does not fit whole is not read";
    EXPECT_EQ(r.Tell(), 6);
    EXPECT_EQ(r.ReadBlock(block, 2, 1), 1) << "a read may end on the last byte";
    EXPECT_EQ(r.ReadByte(), 0);
    EXPECT_EQ(r.Tell(), 9) << "a byte past the end reads 0 and still advances";
    struct Case {
        std::int64_t value;
        int mode;
        std::int64_t cursor;
    };
    // The cases share one cursor, so their order matters. Mode 0 goes to 2, mode 1 adds 3 to reach
    // 5, and mode 2 counts back from the end, 8 - 1 = 7. The last two, a zero and a negative
    // value, leave the cursor at 7.
    const Case seeks[] = {{2, 0, 2}, {3, 1, 5}, {1, 2, 7}, {0, 0, 7}, {-4, 1, 7}};
    for (const Case& c : seeks) {
        r.Seek(c.value, c.mode);
        EXPECT_EQ(r.Tell(), c.cursor) << c.value << " mode " << c.mode;
    }
}

TEST(Reader3DSParts, NamesAreCutToTheirFieldAndConsumeAtMost257Bytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t field;
        std::string kept;
        std::int64_t consumed;
    };
    // A field of 50 keeps 49 characters and the closing zero, yet the whole name is consumed: 60
    // letters and their zero make 61. In the last case the fourth byte lies past the end and reads
    // as 0, which ends the name at 4.
    const Case cases[] = {
        {"a short name", std::string("box\0rest", 8), 50, "box", 4},
        {"ended by 0xFF", "lamp\xFFrest", 50, "lamp", 5},
        {"longer than its field", std::string(60, 'n') + '\0', 50, std::string(49, 'n'), 61},
        {"no zero within 257 bytes", std::string(300, 'x'), 202, std::string(201, 'x'), 257},
        {"no zero before the end", "abc", 100, "abc", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader3DS r = FromBytes(c.bytes);
        // Eight marker bytes follow the field, so a write past its end shows up in the check
        // below.
        std::vector<char> field(c.field + 8, '#');
        r.ReadName(field.data(), c.field);
        EXPECT_EQ(std::string(field.data()), c.kept);
        EXPECT_EQ(field[c.field], '#') << "nothing written past the field";
        EXPECT_EQ(r.Tell(), c.consumed);
    }
}

TEST(Reader3DSParts, NamesOfTheFileAreCutToEachRecordsField) {
    const std::string longName(120, 'L');
    Chunk3DS material = w::Material({w::MaterialName(std::string(60, 'M')), w::TextureMap(std::string(250, 'T'))});
    Chunk3DS object = w::ObjectBlock(longName, {w::TriMesh({w::VertexList({{0, 0, 0}})})});
    Reader3DS r = FromBytes(w::Main({w::Editor({material, object})}).Bytes());
    r.ReadAll();
    ASSERT_EQ(r.Nodes().size(), 1u);
    // The object's single name fills both the node name and the mesh name, each cut to 49
    // characters.
    EXPECT_EQ(std::string(r.Nodes()[0].name), std::string(49, 'L'));
    EXPECT_EQ(std::string(r.Nodes()[0].meshName), std::string(49, 'L'));
    ASSERT_EQ(r.Materials().size(), 1u);
    EXPECT_EQ(std::string(r.Materials()[0].name), std::string(49, 'M'));
    EXPECT_EQ(std::string(r.Materials()[0].textureFile), std::string(201, 'T'));
}

TEST(Reader3DSParts, ALengthOf3ReadsTheNextHeaderThreeBytesOn) {
    // Three bytes after the start of the short chunk lies the header of an
    // unknown chunk of 256 bytes (its length shares a byte with the short
    // chunk's); a light follows it, and ends the file.
    std::string body = Chunk3DS(0x1234).Length(3).Bytes();
    body += std::string("\x01\x00\x00", 3);
    // The unknown chunk starts at 3 and is 256 long, so the light has to begin at 3 + 256 = 259.
    body += std::string(259 - body.size(), '\0');
    body += w::ObjectBlock("lamp", {w::Light({1, 2, 3})}).Bytes();
    Chunk3DS main(0x4D4D);
    main.Raw(body);
    Reader3DS r = FromBytes(main.Bytes());
    r.ReadAll();
    ASSERT_EQ(r.Nodes().size(), 1u);
    EXPECT_TRUE(r.Nodes()[0].light);
    // Height is the file's third value and the engine's second, so {1, 2, 3} is stored with 3 at
    // index 1.
    EXPECT_EQ(r.Nodes()[0].position[1], 3.0f) << "the last value of the file is read";
}

}  // namespace
