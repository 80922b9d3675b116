// The composition file format: header, descriptors, data block, packing,
// header summary and the refusals of the reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <functional>
#include <utility>

#include "FileTestSupport.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzSynchro.h"
#include "core/QzPackPrivate.h"
#include "sys/debugout.h"
#include "zelktest/NoWait.h"

using chunktest::ConsoleCapture;
using namespace filetest;
namespace fs = std::filesystem;

namespace {

// With no objects the descriptor table is empty, so the data block starts right after the 64-byte
// header. The block itself opens with two words, the highest id and the object count, both 0 here,
// and the managers' entries follow from byte 72.
TEST(FileFormat, EmptySaveIsHeaderHeadAndManagerEntries) {
    zelktest::TempDir dir;
    fs::path path = dir / "empty.qcp";
    ASSERT_EQ(SaveAll(path, {}), QZ_OK);
    Bytes b = ReadBytes(path);
    int managers = QzGetManagerCount();
    // 72 is the 64-byte header and the block's 8-byte head. The fixed offsets below are read
    // without further checks, so a shorter file has to stop the test here.
    ASSERT_GE(b.size(), 72u);
    EXPECT_EQ(std::memcmp(b.data(), "Zelk Fi\0", 8), 0);
    EXPECT_EQ(Get32(b, 12), 0x24091999u);
    EXPECT_EQ(Get32(b, 16), 7u);
    EXPECT_EQ(Get32(b, 20), 0u);
    EXPECT_EQ(Get32(b, 40), static_cast<std::uint32_t>(managers));
    EXPECT_EQ(Get32(b, 44), 0u);
    EXPECT_EQ(Get32(b, 48), 0u);
    EXPECT_EQ(Get32(b, 52), 0u);
    EXPECT_EQ(Get32(b, 56), 0xE4u);
    // The word at 36 is the unpacked size of the data block. In an unpacked file without
    // descriptors that is everything behind the header.
    EXPECT_EQ(Get32(b, 36), b.size() - 64);
    // The sum starts from 0, not from the 1 that zlib starts a stream's own check with, so the two
    // values differ for the same bytes. It covers the data block alone; the header is outside it.
    EXPECT_EQ(Get32(b, 8), static_cast<std::uint32_t>(adler32(0, b.data() + 64, static_cast<uInt>(b.size() - 64))));
    EXPECT_EQ(Get32(b, 64), 0u);
    EXPECT_EQ(Get32(b, 68), 0u);
    // 12 bytes and an image for each manager, nothing else.
    std::size_t at = 72;
    for (int j = 0; j < managers; ++j) {
        // An entry is two GUID words, the size of its image, then the image. The 12 bytes must be
        // there before the size in them is used to step on, or a wrong size would send the next
        // reads past the buffer.
        ASSERT_LE(at + 12, b.size());
        QzBaseManager* m = QzGetManager(j);
        EXPECT_EQ(Get32(b, at), m->GetGuid().d1);
        EXPECT_EQ(Get32(b, at + 4), m->GetGuid().d2);
        at += 12 + Get32(b, at + 8);
    }
    // Ending exactly on the file's size shows that the entries' sizes add up and that nothing
    // trails the last manager.
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(QzIsInSave(), 0);
}

TEST(FileFormat, PackingThatCannotShrinkStoresTheBlockUnpacked) {
    zelktest::TempDir dir;
    // Without managers an empty save's data block is its 8-byte head, which
    // no zlib stream can hold in 8 bytes.
    while (QzGetManagerCount() > 0) ASSERT_EQ(QzUnRegisterManager(QzGetManager(QzGetManagerCount() - 1)), QZ_OK);
    // Both packing bits are asked for, along with 0x40, which has nothing to do with packing. 0x49
    // without 0x1 and 0x8 leaves 0x40, so the word at 24 tells whether the fallback cleared more
    // than it should.
    QzSetFileWriteMode(0x1 | 0x8 | 0x40);
    ASSERT_EQ(SaveAll(dir / "tiny.qcp", {}), QZ_OK);
    Bytes b = ReadBytes(dir / "tiny.qcp");
    ASSERT_EQ(b.size(), 72u);
    // Equal words at 32 and 36, with the packing bits gone, are how a stored block reads: a reader
    // that still saw a packing bit would try to inflate 8 plain bytes.
    EXPECT_EQ(Get32(b, 32), 8u);
    EXPECT_EQ(Get32(b, 36), 8u);
    EXPECT_EQ(Get32(b, 24), 0x40u) << "only the packing bits are cleared";
    EXPECT_EQ(Get32(b, 40), 0u);
    QzObjectArray* array = CreateQzObjectArray();
    // The fallback has to give a file the loader takes, not merely one with the right header
    // words.
    EXPECT_EQ(LoadBytes(b, array), QZ_OK);
    DeleteQzObjectArray(array);
}

TEST(FileFormat, PackedFilesShrinkAndLoadBack) {
    zelktest::TempDir dir;
    std::vector<QzObject*> objects;
    for (int i = 0; i < 300; ++i) {
        // The temporary string lives until the end of this declaration, which is long enough for
        // the call that gets its characters.
        auto* s = CreateQzStateObject(const_cast<char*>(("state" + std::to_string(i)).c_str()));
        s->EnterState();
        objects.push_back(s);
    }
    QzSetFileWriteMode(0x1);
    ASSERT_EQ(SaveAll(dir / "packed.qcp", objects), QZ_OK);
    QzSetFileWriteMode(0);
    ASSERT_EQ(SaveAll(dir / "plain.qcp", objects), QZ_OK);
    Bytes packed = ReadBytes(dir / "packed.qcp"), plain = ReadBytes(dir / "plain.qcp");
    EXPECT_EQ(Get32(packed, 24), 0x1u);
    // Packed size against unpacked size in the same header; the two following checks compare whole
    // files, whose headers and descriptor tables are the same length.
    EXPECT_LT(Get32(packed, 32), Get32(packed, 36));
    EXPECT_LT(packed.size(), plain.size());
    EXPECT_EQ(Get32(packed, 8), Get32(plain, 8)) << "the checksum covers the unpacked block";
    EXPECT_EQ(Get32(packed, 36), Get32(plain, 36));
    // The states were saved active and are left here, before the load. If the load read their
    // chunks again they would come back active, so finding objects[0] inactive below proves that
    // the chunks were skipped.
    for (QzObject* o : objects) static_cast<QzStateObject*>(o)->LeaveState();
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(packed, array), QZ_OK);
    // Named state objects are reused and their chunks not read again.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), 300);
    EXPECT_EQ(static_cast<QzStateObject*>(objects[0])->IsStateActive(), 0);
    // The write mode was set back to 0 before the second save, so the 1 can come from nowhere but
    // the loaded file's own mode word.
    EXPECT_EQ(GetCurrentFileLoadOption(), 0x1u);
    EXPECT_EQ(GetCurrentFileVersion(), 7u);
    DeleteQzObjectArray(array);
}

// A packed file is the plain one with its data block replaced by zlib's
// compress2 stream of that block, byte for byte, at every level and with
// either packing bit.
TEST(FileFormat, PackedBlockIsCompress2sStreamOfThePlainBlockAtEveryLevel) {
    zelktest::TempDir dir;
    // The sections and meetings below refer to this object, so the saved data holds references
    // between objects and not just independent records.
    QzObject* holder = CreateQzObject("holder");
    std::vector<QzObject*> objects{holder};
    for (int i = 0; i < 600; ++i) {
        // Every fifth object is unnamed and passes a null name, which gives the table entries of
        // both kinds: with characters behind them and without.
        std::string name = i % 5 ? "object " + std::to_string(i) : std::string();
        char* text = name.empty() ? nullptr : name.data();
        if (i % 3 == 0) {
            auto* s = CreateQzStateObject(text);
            // Among the multiples of three the odd ones are entered: 3 and 9 are active, 0 and 6
            // are not, so both forms of a state are in the block.
            if (i % 2) s->EnterState();
            objects.push_back(s);
        } else if (i % 3 == 1) {
            auto* c = CreateQzCriticalSectionObject(text);
            c->EnterCriticalSection(holder);
            objects.push_back(c);
        } else {
            auto* r = CreateQzSynchroObject(text);
            r->SetRendezVousNumberOfWaiters(3);
            r->CanIPassRendezVous(holder);
            objects.push_back(r);
        }
    }
    QzSetFileWriteMode(0);
    ASSERT_EQ(SaveAll(dir / "plain.qcp", objects), QZ_OK);
    Bytes plain = ReadBytes(dir / "plain.qcp");
    // The data block is the tail of the file. Taking its unpacked size from the file's length
    // gives where it starts, without walking the descriptor table.
    const std::size_t blockStart = plain.size() - Get32(plain, 36);
    // Either packing bit asks for it.
    for (int level = 1; level <= 9; ++level) {
        // Odd levels use bit 0x1 and even ones 0x8, so nine rounds cover every level and both
        // bits, though not each pair of them.
        const std::uint32_t mode = level % 2 ? 0x1 : 0x8;
        SCOPED_TRACE(testing::Message() << "level " << level << ", mode " << mode);
        QzSetCompressionLevel(level);
        QzSetFileWriteMode(mode);
        ASSERT_EQ(SaveAll(dir / "packed.qcp", objects), QZ_OK);
        Bytes packed = ReadBytes(dir / "packed.qcp");
        // The bound is taken for the whole plain file, which is longer than its block, so the
        // stream is sure to fit. compress2 takes n as the room it has and gives it back as the
        // stream's length.
        uLongf n = compressBound(static_cast<uLong>(plain.size()));
        Bytes stream(n);
        ASSERT_EQ(compress2(stream.data(), &n, plain.data() + blockStart, plain.size() - blockStart, level), Z_OK);
        // Header and table keep their length when the block is packed, so the file is exactly the
        // plain file's front followed by the stream.
        ASSERT_EQ(packed.size(), blockStart + n);
        EXPECT_EQ(Get32(packed, 32), n);
        EXPECT_EQ(Get32(packed, 24), mode);
        EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n),
                               packed.begin() + static_cast<std::ptrdiff_t>(blockStart)));
        // The rest is the plain file's: header words but the mode and the
        // packed size, and the descriptor table.
        Set32(packed, 24, 0);
        Set32(packed, 32, Get32(plain, 32));
        // The checksum at 8 is not patched before this comparison. It must already agree, because
        // it is taken over the unpacked block in both files.
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(blockStart), packed.begin()));
    }
}

TEST(FileFormat, DescriptorsKeepSaveOrderAndNameObjects) {
    zelktest::TempDir dir;
    // An object left out of the save keeps the highest id above the count.
    QzObject* unsaved = CreateQzObject("unsaved");
    QzObject* a = CreateQzObject("alpha");
    QzObject* b = CreateQzObject(nullptr);
    QzObject* c = CreateQzObject("gamma");
    // The order differs from that of creation, and `a` comes twice. The table must follow the
    // order of the calls, with the second call for `a` adding nothing.
    ASSERT_EQ(SaveAll(dir / "d.qcp", {c, a, b, a}), QZ_OK);
    Bytes f = ReadBytes(dir / "d.qcp");
    ASSERT_EQ(Get32(f, 44), 3u) << "an object saved twice is written once";
    // `c` is saved first but was created last and has the highest id, so the word cannot simply be
    // the id of the last object saved.
    EXPECT_EQ(Get32(f, 48), c->GetID());
    // The table starts behind the header, and an entry is 16 bytes and the name, with no padding.
    // "gamma" takes 64 to 85, "alpha" 85 to 106 and the unnamed object 106 to 122, which is where
    // the data block begins.
    std::size_t at = 64;
    struct Expect {
        QZ_ID id;
        const char* name;
    };
    std::uint32_t lastOffset = 0;
    for (Expect e : {Expect{c->GetID(), "gamma"}, Expect{a->GetID(), "alpha"}, Expect{b->GetID(), ""}}) {
        EXPECT_EQ(Get32(f, at), e.id);
        EXPECT_EQ(Get32(f, at + 4), 1u);
        std::uint32_t offset = Get32(f, at + 8);
        // Images lie in the order of the table, so offsets must rise strictly. They count from the
        // start of the file, which is why the image's size can be read at `offset` directly below.
        EXPECT_GT(offset, lastOffset);
        lastOffset = offset;
        std::uint32_t n = Get32(f, at + 12);
        // The name's length excludes any terminator, and the string is built from that count. An
        // unnamed object has length 0 and compares equal to "".
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + at + 16), n), e.name);
        at += 16 + n;
        EXPECT_EQ(Get32(f, offset), 28u) << "a plain object saves an empty chunk: its image is the header";
    }
    // The data block opens with the highest id, then the object count.
    EXPECT_EQ(Get32(f, at), c->GetID());
    // After the loop `at` stands just past the last entry. The same id and count are in the header
    // at 48 and 44, so a change to how they are worked out has to keep both places in step.
    EXPECT_EQ(Get32(f, at + 4), 3u);
    QzDestroyObject(unsaved);
}

TEST(FileFormat, FileInfoSummarisesTheHeader) {
    ConsoleCapture console;
    zelktest::TempDir dir;
    // Set before the save, because these two values are written into the file and read back from
    // it by the summary.
    QzSetZelkVersion(3, 0x105);
    ASSERT_EQ(SaveAll(dir / "i.qcp", {CreateQzObject("x")}), QZ_OK);
    QzFileInfo info{};
    ASSERT_EQ(QzGetFileInfo((dir / "i.qcp").c_str(), &info), QZ_OK);
    EXPECT_EQ(info.ProductEdition, 3u);
    EXPECT_EQ(info.ProductVersion, 0x105u);
    EXPECT_EQ(info.FileVersion, 7u);
    EXPECT_EQ(info.EngineVersion, 0x24091999u);
    EXPECT_EQ(info.FileSize, fs::file_size(dir / "i.qcp"));
    EXPECT_EQ(info.ObjectCount, 1u);
    EXPECT_EQ(info.ManagerCount, static_cast<std::uint32_t>(QzGetManagerCount()));

    // 40 bytes cannot hold the 64-byte header, so the summary must refuse the file rather than
    // fill the fields from whatever was read.
    zelktest::WriteFile(dir / "short.qcp", std::string(40, 'x'));
    EXPECT_EQ(QzGetFileInfo((dir / "short.qcp").c_str(), &info), QZERR_INVALIDFILE);
    EXPECT_TRUE(console.Saw("Error Reading File"));
    EXPECT_EQ(QzGetFileInfo((dir / "missing.qcp").c_str(), &info), QZERR_INVALIDFILE);
    EXPECT_EQ(QzGetFileInfo(static_cast<const char*>(nullptr), &info), QZERR_INVALIDFILE);
    // A null name counts as a file that cannot be read, whereas a null place for the answer is a
    // caller's mistake; the two have different error codes.
    EXPECT_EQ(QzGetFileInfo((dir / "i.qcp").c_str(), nullptr), QZERR_INVALIDPARAMETER);

    // Filled with 0xEE so that a field taken from bytes that mean nothing in this version would
    // show. The counts at 40 and 44 hold 0xEEEEEEEE here, and the summary must still report 0 for
    // a version 4 header.
    Bytes v4(64, 0xEE);
    Set32(v4, 16, 4);
    Set32(v4, 20, 0);
    ASSERT_EQ(QzGetFileInfo(64, v4.data(), &info), QZ_OK);
    EXPECT_EQ(info.ManagerCount, 0u);
    EXPECT_EQ(info.ObjectCount, 0u);
    EXPECT_EQ(info.FileVersion, 4u);
    // Unlike the version 4 header above, the words at 16 and 20 keep their 0xEE. The call still
    // answers QZ_OK, but it writes zeros over all 64 bytes of the caller's own buffer, so the
    // buffer must be writable and is not to be used afterwards as the original header.
    Bytes reserved(64, 0xEE);
    ASSERT_EQ(QzGetFileInfo(64, reserved.data(), &info), QZ_OK);
    EXPECT_EQ(reserved, Bytes(64, 0)) << "a reserved word read as version 0 clears the header";
    EXPECT_EQ(QzGetFileInfo(64, nullptr, &info), QZERR_INVALIDPARAMETER);
}

TEST(FileFormat, CompressionLevelAcceptsOneToNine) {
    EXPECT_EQ(QzGetCompressionLevel(), 5);
    // A level out of range is ignored, not brought to the nearest end: 10 leaves 5 in force rather
    // than 9.
    for (int bad : {0, 10, -1}) {
        QzSetCompressionLevel(bad);
        EXPECT_EQ(QzGetCompressionLevel(), 5) << bad;
    }
    QzSetCompressionLevel(9);
    EXPECT_EQ(QzGetCompressionLevel(), 9);
}

TEST(FileFormat, PackDataRefusesWhatDoesNotShrink) {
    Bytes zeros(4000, 0);
    int packedSize = 0;
    void* packed = QzPackData(zeros.data(), 4000, packedSize);
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packedSize, 4000);
    // The unpacker is told the unpacked size first and the packed size last. Both it and the
    // packer return arrays that the caller owns and frees with delete[] on bytes.
    void* back = QzUnPackData(4000, packed, packedSize);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, zeros.data(), 4000), 0);
    EXPECT_EQ(QzUnPackData(3999, packed, packedSize), nullptr) << "the size must be the unpacked size";
    // Deflate cannot expand by much more than a thousandfold, so a short stream can never yield
    // 2147483647 bytes. The claim can be refused from the two sizes alone.
    EXPECT_EQ(QzUnPackData(0x7FFFFFFF, packed, packedSize), nullptr) << "claims beyond zlib's ratio";
    delete[] static_cast<std::uint8_t*>(packed);
    delete[] static_cast<std::uint8_t*>(back);
    Bytes noise(64);
    // 197 is odd, so multiplying by it gives 64 different bytes modulo 256. With no repeats to
    // refer back to, zlib's header and check have nothing to be paid from and the stream ends up
    // longer than the data.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 197 + 13);
    EXPECT_EQ(QzPackData(noise.data(), 64, packedSize), nullptr);
    EXPECT_EQ(QzComputeDataCRC("abc", 3),
              static_cast<std::uint32_t>(adler32(0, reinterpret_cast<const Bytef*>("abc"), 3)));
}

// QzPackData gives compress2's stream at every level, and refuses exactly
// where compress2 into as many bytes as the data holds fails: data whose
// stream, with its header and check, lands around the data's own size.
TEST(FileFormat, PackDataIsCompress2IntoTheDataSize) {
    Bytes data(3000);
    std::uint32_t noise = 12345;
    for (std::uint8_t& byte : data) {
        // A fixed seed and a linear congruential step make the same bytes in each run, so a
        // failure can be repeated. The top byte is taken because the low bits of such a generator
        // follow short cycles.
        noise = noise * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(noise >> 24);
    }
    int refused = 0, packed = 0;
    for (int level = 1; level <= 9; ++level) {
        QzSetCompressionLevel(level);
        for (std::size_t noisy : {0, 40, 200, 1000}) {
            // Each input is a noisy head that hardly packs and a run of 1 to 60 equal bytes that
            // does. As the run grows, the saving passes the stream's overhead, which walks the
            // size across the point where the stream starts to fit.
            for (std::size_t size = noisy + 1; size <= noisy + 60; ++size) {
                SCOPED_TRACE(testing::Message() << "level " << level << ", " << noisy << " noisy of " << size);
                Bytes input(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(noisy));
                input.resize(size, 'a');
                // The room given to compress2 is the data's own size, so it fails with anything
                // longer. A stream of exactly that size still fits and must be accepted by
                // QzPackData as well.
                uLongf n = static_cast<uLongf>(size);
                Bytes expected(size);
                bool fits = compress2(expected.data(), &n, input.data(), static_cast<uLong>(size), level) == Z_OK;
                int packedSize = -1;
                void* ours = QzPackData(input.data(), static_cast<int>(size), packedSize);
                // Both directions count: refusing a stream that fits is as wrong as returning one
                // that does not.
                ASSERT_EQ(ours != nullptr, fits);
                if (!ours) {
                    ++refused;
                    continue;
                }
                ++packed;
                ASSERT_EQ(static_cast<uLongf>(packedSize), n);
                EXPECT_EQ(std::memcmp(ours, expected.data(), n), 0);
                delete[] static_cast<std::uint8_t*>(ours);
            }
        }
    }
    // Without these two counts the loops could pass while every input fell on the same side of the
    // limit.
    EXPECT_GT(refused, 0);
    EXPECT_GT(packed, 0);
}

// The block sum is zlib's adler32, whatever the length (around the vector
// steps of sixteen bytes and the runs after which the sums are reduced),
// the bytes (all zeros, all ones, varied) and where the bytes start.
TEST(FileFormat, BlockSumIsZlibsAdler32AtEveryLength) {
    // 5552 is the longest run zlib sums before it must reduce, and 65521 is the modulus. 5536 and
    // 5568 are one vector step of sixteen on either side of 5552, and 11104 is two full runs.
    const std::size_t sizes[] = {0,    1,    15,   16,   17,   31,   32,    33,    5535,
                                 5536, 5537, 5551, 5552, 5553, 5568, 11104, 65521, 100003};
    const int fills[] = {0x00, 0xFF, -1};
    // Three spare bytes, so that the longest size still lies inside the buffer when it starts at
    // offset 3.
    Bytes data(100003 + 3);
    for (int fill : fills) {
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(fill >= 0 ? fill : (i * 131 + i / 5) & 0xFF);
        // Four starting offsets change the alignment of the same lengths, which a sum that loads
        // sixteen bytes at a time could get wrong.
        for (std::size_t start = 0; start < 4; ++start) {
            for (std::size_t size : sizes) {
                SCOPED_TRACE(testing::Message() << "fill " << fill << ", start " << start << ", size " << size);
                const Bytef* at = data.data() + start;
                EXPECT_EQ(QzComputeDataCRC(at, size),
                          static_cast<std::uint32_t>(adler32(0, at, static_cast<uInt>(size))));
            }
        }
    }
}

// The unpacker reads the stream's header itself: whatever zlib refuses there
// (another method, a window beyond 32 KB, a header whose check fails, a
// preset dictionary) it refuses too.
TEST(FileFormat, AStreamWithAHeaderZlibRefusesDoesNotUnpack) {
    Bytes data(3000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 7) & 0x3F);
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    Bytes packed(bound);
    ASSERT_EQ(compress2(packed.data(), &bound, data.data(), static_cast<uLong>(data.size()), 5), Z_OK);
    packed.resize(bound);
    // A header whose check holds: the flags' low five bits make it a multiple of 31.
    auto header = [](unsigned method, unsigned flags) {
        flags &= 0xE0u;
        // The low five bits become whatever lifts the 16-bit header to a multiple of 31. Method
        // 0x77 with flags 0x40 is 30528, which leaves 24, so 7 is added and 30535 is 31 times 985.
        // A remainder of 0 adds 31, which still fits in five bits.
        flags |= 31 - (method << 8 | flags) % 31;
        return std::pair<std::uint8_t, std::uint8_t>(static_cast<std::uint8_t>(method),
                                                     static_cast<std::uint8_t>(flags));
    };
    struct Case {
        const char* what;
        // The low four bits of the first byte are the method, where deflate is 8, and the high
        // four give the window: 0x88 means 2 to the power 16. These headers pass the check on
        // purpose, so that a reader testing nothing but the check would accept them.
        std::pair<std::uint8_t, std::uint8_t> bytes;
    } cases[] = {{"another method", header(0x77, packed[1])},
                 {"a window of 64 KB", header(0x88, packed[1])},
                 {"a failing check", {packed[0], static_cast<std::uint8_t>(packed[1] ^ 1)}},
                 {"a preset dictionary", header(packed[0], packed[1] | 0x20u)}};
    std::uint32_t sum = 0;
    std::uint8_t* back = QzUnPackDataWithCRC(3000, packed.data(), static_cast<int>(packed.size()), &sum);
    // The untouched stream comes first: if it did not unpack, the refusals below would prove
    // nothing about the headers.
    ASSERT_NE(back, nullptr) << "the sound stream unpacks";
    delete[] back;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a sound copy and changes the two header bytes alone. The deflate
        // data behind them stays whole, so a refusal can come from nothing but the header.
        Bytes damaged = packed;
        damaged[0] = c.bytes.first;
        damaged[1] = c.bytes.second;
        Bytes out(3000);
        uLongf n = out.size();
        // zlib is asked first, which shows that the case really is one it refuses before the
        // engine's reader is held to the same answer.
        EXPECT_NE(uncompress(out.data(), &n, damaged.data(), static_cast<uLong>(damaged.size())), Z_OK);
        EXPECT_EQ(QzUnPackDataWithCRC(3000, damaged.data(), static_cast<int>(damaged.size()), &sum), nullptr);
    }
}

// The reader takes the block's sum from the unpacker: it must be the sum a
// separate pass gives, for lengths around the modulus and bytes that make
// both halves of the sum wrap, and damage must still refuse the block.
TEST(FileFormat, UnpackingGivesTheBlockSumOfASeparatePass) {
    struct Case {
        const char* what;
        std::size_t size;
        int fill;  // -1: a varied pattern
    } cases[] = {{"one byte", 1, 7},           {"zeros", 4000, 0},
                 {"all ones", 70000, 0xFF},    {"modulus - 1", 65520, -1},
                 {"modulus", 65521, -1},       {"modulus + 1", 65522, 0xFF},
                 {"large varied", 300001, -1}, {"ones past the weight wrap", 5553, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data(c.size);
        for (std::size_t i = 0; i < c.size; ++i)
            data[i] = static_cast<std::uint8_t>(c.fill >= 0 ? c.fill : (i * 31 + i / 7) & 0xFF);
        uLongf bound = compressBound(static_cast<uLong>(c.size));
        Bytes packed(bound);
        ASSERT_EQ(compress2(packed.data(), &bound, data.data(), static_cast<uLong>(c.size), 5), Z_OK);
        std::uint32_t sum = 0;
        std::uint8_t* back =
            QzUnPackDataWithCRC(static_cast<int>(c.size), packed.data(), static_cast<int>(bound), &sum);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::memcmp(back, data.data(), c.size), 0);
        // The stream's own check cannot be handed out as it is, since it starts from 1 and the
        // block sum from 0. For the single byte 7 the stream carries 0x00080008 and the block sum
        // is 0x00070007; the high halves differ by the length modulo 65521, which is why lengths
        // around that number are tried.
        EXPECT_EQ(sum, QzComputeDataCRC(data.data(), c.size));
        delete[] back;

        EXPECT_EQ(QzUnPackDataWithCRC(static_cast<int>(c.size) + 1, packed.data(), static_cast<int>(bound), &sum),
                  nullptr)
            << "a longer claim than the stream holds";
        // With one byte of data the shorter claim would be 0, which is a different case from a
        // claim that is merely one too small.
        if (c.size > 1) {
            EXPECT_EQ(QzUnPackDataWithCRC(static_cast<int>(c.size) - 1, packed.data(), static_cast<int>(bound), &sum),
                      nullptr)
                << "a shorter claim than the stream holds";
        }
        EXPECT_EQ(QzUnPackDataWithCRC(static_cast<int>(c.size), packed.data(), static_cast<int>(bound) - 1, &sum),
                  nullptr)
            << "a stream cut short";
        Bytes damaged(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(bound));
        // The last byte belongs to the four-byte check that closes the stream. All the data still
        // decodes to the right length, so comparing the check is the one thing that can refuse
        // this block.
        damaged[bound - 1] ^= 0x40;  // the stream's own check
        EXPECT_EQ(QzUnPackDataWithCRC(static_cast<int>(c.size), damaged.data(), static_cast<int>(bound), &sum),
                  nullptr);
    }
    std::uint32_t sum = 0;
    EXPECT_EQ(QzUnPackDataWithCRC(4, nullptr, 4, &sum), nullptr);
    EXPECT_EQ(QzUnPackDataWithCRC(0x7FFFFFFF, "abcd", 4, &sum), nullptr) << "claims beyond zlib's ratio";
}

TEST(FileFormat, SaveRefusalsLeaveNoFileBehind) {
    zelktest::TempDir dir;
    QzFile* file = CreateQzFile();
    EXPECT_EQ(file->StartSave(nullptr, 0), QZERR_INVALIDFILE);
    EXPECT_EQ(QzIsInSave(), 0);
    // A path whose folder does not exist is told as write protected, and the failed start must not
    // leave the engine marked as saving, or later calls would believe a save was running.
    EXPECT_EQ(file->StartSave((dir / "no" / "such" / "x.qcp").c_str(), 0), QZERR_WRITEPROTECTED);
    EXPECT_EQ(QzIsInSave(), 0);
    // Each StartSave above failed, so there is nothing to end. EndSave has to answer with an error
    // in that state rather than write anything.
    EXPECT_EQ(file->EndSave(), QZERR_INVALIDFILE);
    zelktest::WriteFile(dir / "ro.qcp", "OLD");
    fs::permissions(dir / "ro.qcp", fs::perms::owner_read);
    // The folder is still writable, and a rename over the file needs no write permission on the
    // file itself. The refusal must therefore come from looking at the target before anything is
    // put in its place.
    EXPECT_EQ(file->StartSave((dir / "ro.qcp").c_str(), 0), QZERR_WRITEPROTECTED);
    EXPECT_EQ(zelktest::ReadFile(dir / "ro.qcp"), "OLD");
    EXPECT_EQ(DeleteQzFile(file), QZ_OK);
    EXPECT_EQ(DeleteQzFile(nullptr), QZERR_INVALIDPARAMETER);
}

TEST(FileFormat, AFailedWriteKeepsThePreviousFile) {
    zelktest::TempDir dir;
    fs::path path = dir / "keep.qcp";
    zelktest::WriteFile(path, "PREVIOUS");
    std::vector<QzObject*> objects;
    // Fifty objects need at least 16 bytes of table each behind a 64-byte header, far beyond the
    // 100 bytes allowed below, so the write is sure to fail.
    for (int i = 0; i < 50; ++i) objects.push_back(CreateQzStateObject(const_cast<char*>("s")));
    // Writing past the size limit raises this signal, whose default action ends the process.
    // Ignored, it lets the write fail with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    QZERROR r;
    {
        // The inner block ends the limit's life before the checks, because the last save of this
        // test has to be able to write the same file in full.
        FileSizeLimit limit(100);
        r = SaveAll(path, objects);
    }
    EXPECT_EQ(r, QZERR_DISKFULL);
    EXPECT_EQ(zelktest::ReadFile(path), "PREVIOUS");
    EXPECT_EQ(QzIsInSave(), 0);
    const auto files = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    EXPECT_EQ(files, 1) << "no temporary file is left";
    // The same objects now save, which shows that the limit caused the failure and that the failed
    // save left nothing that blocks the next one.
    ASSERT_EQ(SaveAll(path, objects), QZ_OK);
    EXPECT_NE(zelktest::ReadFile(path), "PREVIOUS");
}

TEST(FileFormat, ASaveKeepsTheFilesModeLinksAndNamesAndClearsALeftover) {
    zelktest::TempDir dir;
    const std::vector<QzObject*> objects{CreateQzSynchroObject(const_cast<char*>("kept"))};
    auto isComposition = [](const fs::path& p) {
        const Bytes b = ReadBytes(p);
        return b.size() > 64 && std::memcmp(b.data(), "Zelk Fi\0", 8) == 0;
    };

    // Its permission bits.
    const fs::path own = dir / "own.qcp";
    ASSERT_TRUE(zelktest::WriteFile(own, "OLD"));
    // Owner read and write alone: narrower than what a newly created file usually gets, so a save
    // that put a fresh file in place without copying the mode would show.
    const fs::perms secret = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(own, secret);
    ASSERT_EQ(SaveAll(own, objects), QZ_OK);
    EXPECT_TRUE(isComposition(own));
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::mask, secret);

    // A symbolic link: written through, the link kept.
    const fs::path real = dir / "real.qcp", link = dir / "link.qcp";
    ASSERT_TRUE(zelktest::WriteFile(real, "OLD"));
    // The link's text is relative and is resolved from the folder that holds the link, not from
    // the working directory.
    fs::create_symlink("real.qcp", link);
    ASSERT_EQ(SaveAll(link, objects), QZ_OK);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(isComposition(real));

    // Hard links: one file with both names, both seeing the new content.
    const fs::path first = dir / "first.qcp", second = dir / "second.qcp";
    ASSERT_TRUE(zelktest::WriteFile(first, "OLD"));
    fs::create_hard_link(first, second);
    // Renaming a new file over `second` would part the two names and leave `first` with the old
    // content. The checks below need one shared file, so this target cannot be replaced the way an
    // ordinary one can.
    ASSERT_EQ(SaveAll(second, objects), QZ_OK);
    EXPECT_EQ(fs::hard_link_count(first), 2u);
    EXPECT_TRUE(fs::equivalent(first, second));
    EXPECT_TRUE(isComposition(first));

    // What a save cut short left goes, even a link to another file, which
    // stays as it was.
    const fs::path leftover = dir / "own.qcp.saving~", other = dir / "other";
    ASSERT_TRUE(zelktest::WriteFile(leftover, "HALF"));
    ASSERT_EQ(SaveAll(own, objects), QZ_OK);
    // symlink_status looks at the name itself and does not follow it, so a dangling link left
    // behind would also count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
    ASSERT_TRUE(zelktest::WriteFile(other, "OTHER"));
    fs::create_symlink(other, leftover);
    // Opening the leftover's name for writing without removing it first would go through the link
    // and overwrite `other`. Renaming the link itself over the target would make `own` a link,
    // which is checked as well.
    ASSERT_EQ(SaveAll(own, objects), QZ_OK);
    EXPECT_EQ(zelktest::ReadFile(other), "OTHER");
    EXPECT_FALSE(fs::is_symlink(own));
    EXPECT_TRUE(isComposition(own));
    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));

    const auto files = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    // The six are own, real, link, first, second and other; both leftovers are gone.
    EXPECT_EQ(files, 6) << "no temporary file is left";
}

// What keeps a save from being made is told, not only that it failed: a
// folder in the way of the file written beside the target stays, and the
// target keeps its content.
TEST(FileFormat, ASaveRefusedByAFolderInItsWaySaysSo) {
    zelktest::TempDir dir;
    const std::vector<QzObject*> objects{CreateQzSynchroObject(const_cast<char*>("kept"))};
    const fs::path target = dir / "doc.qcp", inTheWay = dir / "doc.qcp.saving~";
    ASSERT_TRUE(zelktest::WriteFile(target, "OLD"));
    // The save writes to the target's name with ".saving~" added. A folder there can be neither
    // opened for writing nor removed as a file could.
    fs::create_directory(inTheWay);
    zsys::DebugOutputCapture told;
    EXPECT_EQ(SaveAll(target, objects), QZERR_WRITEPROTECTED);
    EXPECT_NE(told.Text().find("Save: a folder named " + inTheWay.string() + " is in the way"), std::string::npos)
        << told.Text();
    // The folder may hold someone's files, so the save has to give up rather than clear its way as
    // it does with a leftover file.
    EXPECT_TRUE(fs::is_directory(inTheWay));
    EXPECT_EQ(zelktest::ReadFile(target), "OLD");
    EXPECT_EQ(QzIsInSave(), 0);
}

// What a save cut short left beside a composition is named when the file is
// opened, and is gone, with a word, once the next save wrote the file whole.
TEST(FileFormat, WhatASaveCutShortLeftIsSaidAtTheOpenAndGoesWithTheNextSave) {
    zelktest::TempDir dir;
    const std::vector<QzObject*> objects{CreateQzSynchroObject(const_cast<char*>("kept"))};
    const fs::path target = dir / "doc.qcp", leftover = dir / "doc.qcp.saving~";
    // A whole save comes first, so that the load below has a sound target and the leftover is the
    // one thing out of the ordinary.
    ASSERT_EQ(SaveAll(target, objects), QZ_OK);
    ASSERT_TRUE(zelktest::WriteFile(leftover, "HALF"));
    // The capture covers both the open and the later save, so the text checked after the save
    // still holds the message of the open too.
    zsys::DebugOutputCapture told;
    QzFile* file = CreateQzFile();
    QzObjectArray* array = CreateQzObjectArray();
    EXPECT_EQ(file->Load(target.c_str(), array, 0), QZ_OK);
    DeleteQzObjectArray(array);
    DeleteQzFile(file);
    EXPECT_NE(told.Text().find("Open: " + leftover.string() + " was left beside " + target.string()), std::string::npos)
        << told.Text();
    EXPECT_TRUE(fs::exists(leftover)) << "an open removes nothing";
    ASSERT_EQ(SaveAll(target, objects), QZ_OK);
    EXPECT_NE(told.Text().find("Save: " + leftover.string() + ", left by a save cut short, is removed"),
              std::string::npos)
        << told.Text();
    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(FileFormat, ManagerDataTravelsWithTranslatedIds) {
    RecordingManager manager(QzGUID(0x7A7A0001, 0));
    ASSERT_EQ(QzRegisterNewManager(&manager), QZ_OK);
    zelktest::TempDir dir;
    QzObject* target = CreateQzObject("target");
    manager.savedObject = target->GetID();
    ASSERT_EQ(SaveAll(dir / "m.qcp", {target}), QZ_OK);
    // With the original destroyed, the id saved in the manager's data names nothing useful until
    // the load translates it to the new object's id.
    QzDestroyObject(target);
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(ReadBytes(dir / "m.qcp"), array), QZ_OK);
    EXPECT_EQ(manager.loads, 1);
    EXPECT_EQ(manager.loadedCount, 1);
    EXPECT_EQ(manager.descriptorCount, 1);
    QzObject* loaded = QzGetObject(manager.loadedObject);
    ASSERT_NE(loaded, nullptr);
    // The id the manager was given back names the object the load made. The
    // saved object is gone before the load, so its id and address may be
    // handed out again: comparing with them proves nothing.
    EXPECT_STREQ(loaded->GetName(), "target");
    EXPECT_EQ(manager.preLoads, 1);
    EXPECT_EQ(manager.postLoads, 1);
    DeleteQzObjectArray(array);
    // The manager is a local of this test, so it must leave the engine's list before it goes out
    // of scope.
    QzUnRegisterManager(&manager);
}

// A manager that notes whether a save is still running when it hears the
// save is over.
class PostSaveWitness : public QzBaseManager {
public:
    PostSaveWitness() { guid_ = QzGUID(0x7A7A0009, 0); }
    // The mask names the events the manager wants to hear of; PostSave is the one this class
    // overrides and the one it asks for.
    std::uint32_t GetCallbackMask() override { return QZMANAGER_POSTSAVE; }
    QZERROR PostSave() override {
        inSave.push_back(QzIsInSave());
        return QZ_OK;
    }
    // One entry for each PostSave heard, in order, so the vector shows both how often the dispatch
    // ran and what state it saw.
    std::vector<int> inSave;
};

TEST(FileFormat, PostSaveSeesTheSaveRunningOnlyAfterAWrittenFile) {
    PostSaveWitness manager;
    ASSERT_EQ(QzRegisterNewManager(&manager), QZ_OK);
    zelktest::TempDir dir;
    ASSERT_EQ(SaveAll(dir / "ok.qcp", {}), QZ_OK);
    QzFile* file = CreateQzFile();
    // No save was started on this file, so EndSave fails, yet the managers are told all the same,
    // this time with no save running.
    EXPECT_EQ(file->EndSave(), QZERR_INVALIDFILE);
    DeleteQzFile(file);
    // The 1 comes from the written file, where PostSave runs before the save mark is cleared, and
    // the 0 from the failed EndSave. Moving the dispatch after the clearing would give two zeros.
    EXPECT_EQ(manager.inSave, (std::vector<int>{1, 0}));
    EXPECT_EQ(QzIsInSave(), 0);
    QzUnRegisterManager(&manager);
}

TEST(FileFormat, EachSaveOfAFileObjectCountsItsOwnHighestId) {
    zelktest::TempDir dir;
    QzObject* low = CreateQzObject("low");
    QzObject* high = CreateQzObject("high");
    ASSERT_LT(low->GetID(), high->GetID());
    QzFile* file = CreateQzFile();
    // The higher id goes first. If the file object carried its highest id from one save to the
    // next, the second file would still show the id of `high` instead of that of `low`.
    for (QzObject* o : {high, low}) {
        ASSERT_EQ(file->StartSave((dir / "h.qcp").c_str(), 0), QZ_OK);
        file->SaveObject(o, 0);
        ASSERT_EQ(file->EndSave(), QZ_OK);
        Bytes b = ReadBytes(dir / "h.qcp");
        EXPECT_EQ(Get32(b, 48), o->GetID()) << o->GetName();
    }
    DeleteQzFile(file);
    QzDestroyObject(low);
    QzDestroyObject(high);
}

TEST(FileFormat, RefusedFilesStillRunThePreAndPostLoadDispatch) {
    ConsoleCapture console;
    RecordingManager manager(QzGUID(0x7A7A0002, 0));
    ASSERT_EQ(QzRegisterNewManager(&manager), QZ_OK);
    zelktest::TempDir dir;
    std::vector<QzObject*> objects;
    for (int i = 0; i < 100; ++i) objects.push_back(CreateQzSynchroObject(const_cast<char*>("rv")));
    QzSetFileWriteMode(0x1);
    ASSERT_EQ(SaveAll(dir / "p.qcp", objects), QZ_OK);
    Bytes good = ReadBytes(dir / "p.qcp");
    // The damage below aims at packed data. Had the save fallen back to a stored block, it would
    // test something else.
    ASSERT_EQ(Get32(good, 24), 1u);
    int created = QzGetObjectsCountByClassID(QZCID_SYNCHROOBJECT);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"version 8", [](Bytes& b) { Set32(b, 16, 8); }, "This version is too old to load this file"},
        {"damaged packed block",
         [](Bytes& b) {
             // Both bytes lie in the deflate data, ahead of the four-byte check at the stream's
             // end, so the damage is to the content and not to the check.
             b[b.size() - 9] ^= 0x5A;
             b[b.size() - 30] ^= 0x11;
         },
         "Crc Error in File"},
        {"wrong checksum", [](Bytes& b) { Set32(b, 8, Get32(b, 8) + 1); }, "Crc Error in File"},
        {"cut header", [](Bytes& b) { b.resize(20); }, "Invalid File"},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so faults do not add up from one case to the next.
        Bytes bad = good;
        c.damage(bad);
        console.Clear();
        manager.preLoads = manager.postLoads = manager.loads = 0;
        QzObjectArray* array = CreateQzObjectArray();
        EXPECT_EQ(LoadBytes(bad, array), QZERR_INVALIDFILE) << c.what;
        EXPECT_TRUE(console.Saw(c.message)) << c.what;
        // The callbacks before and after a load come as a pair even when the file is refused, so a
        // manager that prepares in the first can rely on the second. Its data callback must not
        // run, since there is no valid data to give it.
        EXPECT_EQ(manager.preLoads, 1) << c.what;
        EXPECT_EQ(manager.postLoads, 1) << c.what;
        EXPECT_EQ(manager.loads, 0) << c.what;
        EXPECT_EQ(array->GetCount(), 0) << c.what;
        // The count is unchanged from before the load: a refused file must not leave some of its
        // objects behind.
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_SYNCHROOBJECT), created) << c.what;
        EXPECT_EQ(QzIsInLoad(), 0);
        DeleteQzObjectArray(array);
    }
    QzFile* file = CreateQzFile();
    EXPECT_EQ(file->Load(static_cast<const void*>(nullptr), 10, nullptr, 0), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(file->Load((dir / "none.qcp").c_str(), nullptr, 0), QZERR_INVALIDFILE);
    DeleteQzFile(file);
    EXPECT_EQ(QzLoad(10, nullptr, nullptr, 0), QZERR_INVALIDPARAMETER);
    QzUnRegisterManager(&manager);
}

TEST(FileFormat, TheCheckGivesTheReadersRefusalWithoutTouchingTheLoadState) {
    ConsoleCapture console;
    zelktest::TempDir dir;
    std::vector<QzObject*> objects;
    for (int i = 0; i < 20; ++i) objects.push_back(CreateQzSynchroObject(const_cast<char*>("c")));
    QzSetFileWriteMode(0x1);
    ASSERT_EQ(SaveAll(dir / "good.qcp", objects), QZ_OK);
    QzSetFileWriteMode(0);
    ASSERT_EQ(SaveAll(dir / "plain.qcp", objects), QZ_OK);
    const Bytes good = ReadBytes(dir / "good.qcp");
    const Bytes plain = ReadBytes(dir / "plain.qcp");
    // A load of the stored file sets the load state that a check of the
    // packed one must leave as it is.
    QzObjectArray* loaded = CreateQzObjectArray();
    // The stored file is loaded on purpose: its mode word is 0 and that of the packed one is 1, so
    // a check that wrote to the load state would be seen below.
    ASSERT_EQ(LoadBytes(plain, loaded), QZ_OK);
    DeleteQzObjectArray(loaded);
    const std::uint32_t version = GetCurrentFileVersion(), option = GetCurrentFileLoadOption();
    ASSERT_EQ(option, 0u);

    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;  // null: the file is taken
    };
    // The bytes come in by value, so the damage is done to a copy and `good` and `plain` stay
    // whole for the other cases.
    auto with = [](Bytes b, const std::function<void(Bytes&)>& damage) {
        damage(b);
        return b;
    };
    // Which reason is given depends on what is tested first. An empty file already fails on its
    // opening bytes, while one cut to 40 has those but no full header. Cut to 90, the header is
    // whole, but 20 descriptors of at least 16 bytes cannot fit in the 26 bytes left.
    const Case cases[] = {
        {"packed", good, nullptr},
        {"stored", plain, nullptr},
        {"another format", with(plain, [](Bytes& b) { b[3] = 'X'; }), "This file is not a Zelk File"},
        {"empty", {}, "This file is not a Zelk File"},
        {"cut header", with(plain, [](Bytes& b) { b.resize(40); }), "Error Reading File"},
        {"table past the end", with(plain, [](Bytes& b) { b.resize(90); }), "Error Reading File"},
        {"one byte of the stored block", with(plain, [](Bytes& b) { b[b.size() - 3] ^= 0x20; }), "Crc Error in File"},
        {"one byte of the packed block", with(good, [](Bytes& b) { b[b.size() - 9] ^= 0x5A; }), "Crc Error in File"},
        {"newer version", with(plain, [](Bytes& b) { Set32(b, 16, 8); }), "This version is too old to load this file"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "checked.qcp";
        zelktest::WriteFile(path, std::string(c.bytes.begin(), c.bytes.end()));
        // A text that no check returns. Reading null afterwards for a good file then proves that
        // the call cleared the pointer and did not just leave it alone.
        const char* reason = "unset";
        EXPECT_EQ(QzCheckFile(path.c_str(), &reason), c.reason ? QZERR_INVALIDFILE : QZ_OK) << c.what;
        if (c.reason)
            EXPECT_STREQ(reason, c.reason) << c.what;
        else
            EXPECT_EQ(reason, nullptr) << c.what;
        // The check loads nothing: the load state stays the last load's.
        EXPECT_EQ(GetCurrentFileVersion(), version) << c.what;
        EXPECT_EQ(GetCurrentFileLoadOption(), option) << c.what;
        EXPECT_EQ(QzIsInLoad(), 0) << c.what;
    }
    const char* reason = nullptr;
    EXPECT_EQ(QzCheckFile((dir / "none.qcp").c_str(), &reason), QZERR_INVALIDFILE);
    EXPECT_STREQ(reason, "Error Reading File");
    EXPECT_EQ(QzCheckFile(nullptr, nullptr), QZERR_INVALIDFILE);
    // The reason is optional: a caller that wants no text passes null and still gets the answer,
    // for good and bad files alike.
    EXPECT_EQ(QzCheckFile((dir / "good.qcp").c_str(), nullptr), QZ_OK);
}

// A composition named by a FIFO, a folder or a device is refused before it
// is opened: a FIFO without a writer held the loader (and the player's
// render thread) for good.
TEST(FileFormat, ANameThatIsNoRegularFileIsRefusedAtOnce) {
    zelktest::TempDir dir;
    const fs::path fifo = dir / "pipe.qcp";
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and no one
    // does here, so a reader that opens before looking would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.qcp");
    ASSERT_EQ(SaveAll(dir / "good.qcp", {CreateQzSynchroObject(const_cast<char*>("kept"))}), QZ_OK);
    struct Reader {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // brings a different entry point to one signature.
        QZERROR (*read)(const char* path);
    };
    const Reader readers[] = {
        {"info",
         [](const char* path) {
             QzFileInfo info{};
             return QzGetFileInfo(path, &info);
         }},
        {"load",
         [](const char* path) {
             QzFile* file = CreateQzFile();
             QzObjectArray* array = CreateQzObjectArray();
             const QZERROR answer = file->Load(path, array, 0);
             DeleteQzObjectArray(array);
             DeleteQzFile(file);
             return answer;
         }},
        {"check", [](const char* path) { return QzCheckFile(path, nullptr); }},
    };
    struct Name {
        std::string path;
        QZERROR answer;
    };
    // The good file is the control: it shows that the readers refuse the other names for what they
    // are, and not everything in this setup.
    const Name names[] = {
        {fifo.string(), QZERR_INVALIDFILE},
        {(dir / "folder.qcp").string(), QZERR_INVALIDFILE},
        {"/dev/null", QZERR_INVALIDFILE},
        {(dir / "good.qcp").string(), QZ_OK},
    };
    for (const Reader& reader : readers) {
        for (const Name& name : names) {
            const auto [answer, inTime] =
                zelktest::AnswerWithoutWaiting(fifo, [&] { return reader.read(name.path.c_str()); });
            // The time is checked apart from the answer, since a reader could give the right error
            // and still have waited for it.
            EXPECT_TRUE(inTime) << reader.what << " waited on " << name.path;
            EXPECT_EQ(answer, name.answer) << reader.what << " " << name.path;
        }
    }
}

TEST(FileFormat, TheListOfASaveHoldsWhatTheSaveWritesAndWritesNothing) {
    zelktest::TempDir dir;
    QzLevel* level = CreateQzLevel("listed");
    QzObject* inside = CreateQzSynchroObject(const_cast<char*>("inside"));
    QzObject* outside = CreateQzSynchroObject(const_cast<char*>("outside"));
    // `inside` is never put in the list to save; it can be reached through the level alone.
    // `outside` belongs to nothing, which makes it the object the list must leave out.
    level->AddObject(inside);
    QzObjectArray* top = CreateQzObjectArray();
    top->InsertRear(level);
    QzObjectArray* listed = CreateQzObjectArray();
    ASSERT_EQ(QzListSavedObjects(top, 0xFFFFFFFFu, listed), QZ_OK);
    EXPECT_NE(listed->PtrFind(level), nullptr);
    EXPECT_NE(listed->PtrFind(inside), nullptr);
    EXPECT_EQ(listed->PtrFind(outside), nullptr);

    // The file of the same save names the same objects, in the same order.
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave((dir / "l.qcp").c_str(), 0), QZ_OK);
    // The same flags as for the list above, since the two can be compared only when they ask for
    // the same parts of each object.
    file->SaveObjects(top, 0xFFFFFFFFu);
    // The counts must agree before the loop, which walks both lists by the same index.
    ASSERT_EQ(file->GetDescriptorCount(), listed->GetCount());
    for (int i = 0; i < listed->GetCount(); ++i)
        EXPECT_EQ(file->GetDescriptors()[i].object, listed->PositionFind(i)) << i;
    // StartSave has run and EndSave has not, so a save is open at this point. The refusal must
    // also leave that save usable, which the EndSave below shows.
    EXPECT_EQ(QzListSavedObjects(top, 0, listed), QZERR_ALREADYPRESENT) << "not while a save runs";
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);
    EXPECT_EQ(QzListSavedObjects(top, 0, nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzObjectArray(listed);
    DeleteQzObjectArray(top);
}

TEST(FileFormat, ALoadedLevelBecomesCurrentOnlyWhenThereIsNone) {
    zelktest::TempDir dir;
    QzLevel* saved = CreateQzLevel("saved");
    ASSERT_EQ(SaveAll(dir / "level.qcp", {saved}), QZ_OK);
    const Bytes file = ReadBytes(dir / "level.qcp");
    QzLevel* current = CreateQzLevel("current");
    QzSetCurrentLevel(current);
    // The array for the loaded objects may be null when the caller does not need them; the level
    // is then found through the engine's current level.
    ASSERT_EQ(LoadBytes(file, nullptr), QZ_OK);
    EXPECT_EQ(QzGetCurrentLevel(), current);
    QzSetCurrentLevel(nullptr);
    ASSERT_EQ(LoadBytes(file, nullptr), QZ_OK);
    QzLevel* loaded = QzGetCurrentLevel();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, current);
    // `saved` still exists under the same name, yet the load makes a new level, unlike the named
    // state objects, which a load reuses.
    EXPECT_NE(loaded, saved);
    EXPECT_STREQ(loaded->GetName(), "saved");
}

TEST(FileFormat, LoadAndSaveRewritesAFile) {
    zelktest::TempDir dir;
    QzSetInterfaceMode(1);
    QzSetFileWriteMode(0x1);
    std::vector<QzObject*> objects;
    for (int i = 0; i < 3; ++i) {
        QzInterfaceObjectManager* iom = CreateQzInterfaceObjectManager();
        // The GUIDs run from (7, 0) to (7, 2), so the three managers can be told apart.
        iom->SetGuid(QzGUID(7, static_cast<std::uint32_t>(i)));
        objects.push_back(iom);
    }
    ASSERT_EQ(SaveAll(dir / "src.qcp", objects), QZ_OK);
    // Set to 0 between the save and the rewrite, so that the 0x1 found at the end can have come
    // from the source file alone.
    QzSetFileWriteMode(0);
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->LoadAndSave((dir / "src.qcp").c_str(), (dir / "dst.qcp").c_str()), QZ_OK);
    DeleteQzFile(file);
    Bytes dst = ReadBytes(dir / "dst.qcp");
    // All three objects must survive the round trip through the load and the second save.
    EXPECT_EQ(Get32(dst, 44), 3u);
    EXPECT_EQ(QzGetFileWriteMode(), 0x1u) << "the loaded file's write mode is taken over";
    // The interface mode belongs to the whole engine and not to this test's objects, so it is put
    // back.
    QzSetInterfaceMode(0);
}

}  // namespace
