// The reader against cut, damaged and older files, and the fuzzing corpus.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>

#include "FileTestSupport.h"
#include "FuzzHarness.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzSynchro.h"

using chunktest::ConsoleCapture;
using namespace filetest;
namespace fs = std::filesystem;

namespace {

// Builds one file with varied content for the damage tests: a state already entered, a critical
// section and a rendezvous that were both handed x, and a held chunk that names x by id. The
// returned bytes are read before the temporary directory goes out of scope.
Bytes SampleFile(std::uint32_t writeMode) {
    zelktest::TempDir dir;
    QzObject* x = CreateQzObject("X");
    auto* s = CreateQzStateObject(const_cast<char*>("s"));
    s->EnterState();
    auto* cs = CreateQzCriticalSectionObject(const_cast<char*>("cs"));
    cs->EnterCriticalSection(x);
    auto* rv = CreateQzSynchroObject(const_cast<char*>("rv"));
    // One object out of four waiters arrives, so the rendezvous is saved part way through its
    // count.
    rv->SetRendezVousNumberOfWaiters(4);
    rv->CanIPassRendezVous(x);
    QzInterfaceObjectManager* iom = CreateQzInterfaceObjectManager();
    QzStateChunk* held = CreateQzStateChunk(3);
    held->WriteIdentifier(1);
    held->WriteObjectID(x->GetID());
    held->WriteString("held");
    held->CloseChunk();
    iom->AddStateChunk(held);
    QzSetFileWriteMode(writeMode);
    // x comes after cs and rv in the list, so objects that were handed x stand ahead of it in the
    // save.
    SaveAll(dir / "f.qcp", {s, cs, rv, x, iom});
    // The write mode outlives the call that sets it, so it goes back to 0 here; otherwise later
    // saves in the same process would inherit it.
    QzSetFileWriteMode(0);
    return ReadBytes(dir / "f.qcp");
}

// Tries each prefix of the file, from 0 bytes up to and including the whole, in both write modes.
// Only the full length may succeed, and a refused load must leave the engine ready for the next
// one.
TEST(FileRobustness, AFileCutAtEveryLengthLoadsOrFailsCleanly) {
    QzSetInterfaceMode(1);
    for (std::uint32_t mode : {0u, 1u}) {
        Bytes file = SampleFile(mode);
        for (std::size_t cut = 0; cut <= file.size(); ++cut) {
            Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            QzObjectArray* array = CreateQzObjectArray();
            QZERROR r = LoadBytes(part, array);
            if (cut == file.size())
                EXPECT_EQ(r, QZ_OK);
            else if (cut == 0)
                EXPECT_EQ(r, QZERR_INVALIDPARAMETER) << "no buffer at all";
            else
                EXPECT_EQ(r, QZERR_INVALIDFILE) << "cut at " << cut << " mode " << mode;
            // Checked after failures too: a reader that returned early with its loading state
            // still set would disturb the following cut.
            EXPECT_EQ(QzIsInLoad(), 0);
            DeleteQzObjectArray(array);
        }
    }
    // The mode is global. The checks above are EXPECTs, which carry on after a failure, so this
    // reset is still reached.
    QzSetInterfaceMode(0);
}

TEST(FileRobustness, DamagedContentWithAValidChecksumIsBounded) {
    QzSetInterfaceMode(1);
    Bytes file = SampleFile(0);
    // The fixed seed gives the same sequence of draws on each run, so a failing trial can be
    // repeated.
    std::mt19937 rng(17);
    const std::uint32_t values[] = {0, 1, 2, 3, 4, 7, 8, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 64, 100000};
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes bad = file;
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // Picks an offset that is a multiple of 4. One below 24 is redrawn among 24, 28, 32,
            // 36, 40 and 44, so edits land on the later header words more often than chance alone
            // would give.
            std::size_t at = (rng() % (bad.size() / 4)) * 4;
            if (at < 24) at = 24 + 4 * (rng() % 6);  // keep the magic and version mostly
            // About half the values come from the table of small counts and sign or overflow
            // limits, which random 32-bit numbers would rarely hit.
            std::uint32_t v = rng() % 2 ? values[rng() % std::size(values)] : static_cast<std::uint32_t>(rng());
            if (at + 4 <= bad.size()) Set32(bad, at, v);
        }
        // Must follow the last edit, so that the damage reaches the parsing code instead of being
        // stopped by a checksum mismatch.
        FixChecksum(bad);
        QzObjectArray* array = CreateQzObjectArray();
        QZERROR r = LoadBytes(bad, array);
        EXPECT_TRUE(r == QZ_OK || r == QZERR_INVALIDFILE) << r;
        DeleteQzObjectArray(array);
    }
    QzSetInterfaceMode(0);
}

// Older files, built from chunk images the way their versions laid them out.
struct Entry {
    QZ_ID id = 0;
    Bytes image;         // chunk image (versions 4 and later)
    QZ_CLASSID cid = 0;  // older entries
    // The same chunk as 32-bit words, used for versions below 4; three words become 12 bytes in
    // the file.
    std::vector<std::uint32_t> words;
};

// Assembles the data block first, because the header holds a checksum over it. The block is the
// highest id, the entry count, then the entries. From version 4 an entry is id, size and image;
// before that it is id, unpacked size, class id, a zero, stored size and the stored bytes. Only
// those older entries are ever compressed here.
Bytes OldFile(std::uint32_t version, const std::vector<Entry>& entries, bool packEntries = false) {
    Bytes block;
    auto put = [&](std::uint32_t v) {
        std::size_t at = block.size();
        block.resize(at + 4);
        std::memcpy(block.data() + at, &v, 4);
    };
    QZ_ID highest = 0;
    for (const Entry& e : entries) highest = std::max(highest, e.id);
    put(highest);
    put(static_cast<std::uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        put(e.id);
        if (version >= 4) {
            put(static_cast<std::uint32_t>(e.image.size()));
            block.insert(block.end(), e.image.begin(), e.image.end());
        } else {
            Bytes raw(e.words.size() * 4);
            std::memcpy(raw.data(), e.words.data(), raw.size());
            Bytes stored = raw;
            if (packEntries) {
                // n goes in as the buffer's capacity and comes back as the packed length, so the
                // second resize trims the unused tail.
                uLongf n = compressBound(raw.size());
                stored.resize(n);
                compress(stored.data(), &n, raw.data(), raw.size());
                stored.resize(n);
            }
            put(static_cast<std::uint32_t>(raw.size()));
            put(static_cast<std::uint32_t>(e.cid));
            put(0);
            put(static_cast<std::uint32_t>(stored.size()));
            block.insert(block.end(), stored.begin(), stored.end());
        }
    }
    // Version 5 and later get 64 header bytes, of which the last 32 stay zero; earlier versions
    // get 32.
    Bytes header(version >= 5 ? 64 : 32, 0);
    std::memcpy(header.data(), "Zelk Fi\0", 8);
    Set32(header, 8, QzComputeDataCRC(block.data(), block.size()));
    Set32(header, 12, 0x24091999);
    Set32(header, 16, version);
    if (packEntries) Set32(header, 24, 1);
    header.insert(header.end(), block.begin(), block.end());
    return header;
}

// Fills both the image and the words, so one entry serves any version. The source object is
// destroyed before returning, which keeps the tests' object counts down to what the load itself
// creates.
Entry StateEntry(QZ_ID id, bool entered) {
    auto* s = CreateQzStateObject(nullptr);
    if (entered) s->EnterState();
    QzStateChunk* chunk = s->Save(nullptr, 0);
    Entry e;
    e.id = id;
    e.image = chunktest::Image(*chunk);
    e.cid = QZCID_STATEOBJECT;
    e.words = chunktest::Words(*chunk);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(s);
    return e;
}

TEST(FileRobustness, OlderVersionsLoad) {
    ConsoleCapture console;
    struct Case {
        std::uint32_t version;
        bool packed;
        bool obsolete;
    };
    for (Case c : {Case{6, false, false}, Case{5, false, false}, Case{4, false, false}, Case{3, false, true},
                   Case{3, true, true}, Case{1, false, true}}) {
        console.Clear();
        int before = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);
        Bytes file = OldFile(c.version, {StateEntry(12, true), StateEntry(30, false)}, c.packed);
        if (c.version < 2) Set32(file, 8, 0xDEAD);  // no checksum before version 2
        QzObjectArray* array = CreateQzObjectArray();
        ASSERT_EQ(LoadBytes(file, array), QZ_OK) << c.version;
        EXPECT_EQ(GetCurrentFileVersion(), c.version);
        ASSERT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), before + 2) << c.version;
        QZ_ID* ids = QzGetObjectsListByClassID(QZCID_STATEOBJECT);
        // The ids in the file (12 and 30) are not used for lookup. The two loaded objects are
        // expected at the end of the class list in file order, the entered one first.
        EXPECT_EQ(static_cast<QzStateObject*>(QzGetObject(ids[before]))->IsStateActive(), 1) << c.version;
        EXPECT_EQ(static_cast<QzStateObject*>(QzGetObject(ids[before + 1]))->IsStateActive(), 0) << c.version;
        EXPECT_EQ(console.Saw("Obsolete File Format,Please Re-Save..."), c.obsolete) << c.version;
        DeleteQzObjectArray(array);
    }
}

// The ids of a file are the ones its session handed out, as high as 32 bits
// go; a file of two objects claiming ids that high opens with memory in
// proportion to its two objects, whatever it claims, in its table
// (version 7) or in its entries (version 6).
TEST(FileRobustness, IdsFarBeyondTheDescriptorsCostNoTableOfTheirSize) {
    zelktest::TempDir dir;
    const auto stateObject = [](bool entered) {
        auto* s = CreateQzStateObject(nullptr);
        if (entered) s->EnterState();
        return s;
    };
    QzStateObject* entered = stateObject(true);
    QzStateObject* left = stateObject(false);
    ASSERT_EQ(SaveAll(dir / "two.qcp", {entered, left}), QZ_OK);
    const Bytes saved = ReadBytes(dir / "two.qcp");
    QzDestroyObject(entered);
    QzDestroyObject(left);
    ASSERT_EQ(Get32(saved, 44), 2u);
    // A descriptor is 16 bytes plus the length stored at its offset 12. With a length of 0 at
    // offset 76, the second descriptor starts at 80; if its own length is 0 too, the data block
    // starts at 96.
    const std::size_t second = 64 + 16 + Get32(saved, 64 + 12);  // the second descriptor
    const std::size_t block = second + 16 + Get32(saved, second + 12);

    for (QZ_ID far : {QZ_ID{0xFFFFFF}, QZ_ID{0x7FFFFFFF}, QZ_ID{0xFFFFFFFE}, QZ_ID{0xFFFFFFFF}}) {
        for (std::uint32_t version : {7u, 6u}) {
            SCOPED_TRACE(testing::Message() << "id " << far << ", version " << version);
            Bytes file;
            if (version == 7) {
                file = saved;
                Set32(file, 64, 5);
                Set32(file, second, far);
                // The high id is written to the header and the block's head as well as the
                // descriptor, so the file agrees with itself.
                Set32(file, 48, far);
                Set32(file, block, far);  // the data block's head
                FixChecksum(file);
            } else {
                file = OldFile(6, {StateEntry(5, true), StateEntry(far, false)});
            }
            const int before = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);
            QzObjectArray* array = CreateQzObjectArray();
            QZERROR result = QZERR_INVALIDFILE;
            const long rise = zelktest::PeakResidentRiseKib([&] { result = LoadBytes(file, array); });
            DeleteQzObjectArray(array);
            ASSERT_EQ(result, QZ_OK);
            // The limit is 4 MiB. Even the smallest high id, 0xFFFFFF, would need about 64 MiB for
            // a filled table of 4 bytes per id.
            EXPECT_LT(rise, 4 * 1024) << "KiB";
            ASSERT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), before + 2);
            QZ_ID* ids = QzGetObjectsListByClassID(QZCID_STATEOBJECT);
            EXPECT_EQ(static_cast<QzStateObject*>(QzGetObject(ids[before]))->IsStateActive(), 1);
            EXPECT_EQ(static_cast<QzStateObject*>(QzGetObject(ids[before + 1]))->IsStateActive(), 0);
        }
    }
}

// Two outcomes for a bad older entry: a class id of 0 refuses the whole file, while an entry that
// fails to unpack is reported and left out, and the load still returns QZ_OK.
TEST(FileRobustness, OlderEntryRefusalsAndDamage) {
    ConsoleCapture console;
    Entry bad = StateEntry(3, true);
    bad.cid = 0;
    QzObjectArray* array = CreateQzObjectArray();
    EXPECT_EQ(LoadBytes(OldFile(3, {bad}), array), QZERR_INVALIDFILE);
    EXPECT_TRUE(console.Saw("Invalid File"));

    console.Clear();
    Bytes packed = OldFile(3, {StateEntry(3, true)}, true);
    // The entry ends the file, and a zlib stream ends with a 4-byte checksum, so this flips a byte
    // of that checksum and not of the compressed data.
    packed[packed.size() - 3] ^= 0xFF;  // inside the packed entry
    // The block's checksum is computed again from byte 32, the header size of version 3, so that
    // only the entry's own damage is left to find.
    Set32(packed, 8, QzComputeDataCRC(packed.data() + 32, packed.size() - 32));
    int before = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);
    EXPECT_EQ(LoadBytes(packed, array), QZ_OK);
    EXPECT_TRUE(console.Saw("Crc Error While Unpacking : Object=>0 \n"));
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), before) << "that object gets no chunk";
    DeleteQzObjectArray(array);
}

// Results are not compared; the test passes if each input is handled without a crash. The name
// prefix decides whether a file goes to the chunk parser or to the full loader.
TEST(FileRobustness, CorpusLoadsWithoutFault) {
    fs::path corpus = ZELK_CHUNK_CORPUS_DIR;
    ASSERT_TRUE(fs::is_directory(corpus));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        Bytes data = ReadBytes(entry.path());
        std::string name = entry.path().filename().string();
        if (name.rfind("chunk-", 0) == 0)
            fuzzharness::ParseChunk(data.data(), data.size());
        else
            fuzzharness::LoadFile(data.data(), data.size());
        ++files;
    }
    // An empty corpus directory would otherwise pass without testing anything.
    EXPECT_GT(files, 0);
}

}  // namespace
