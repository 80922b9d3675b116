// A composition holding every saved class travels through a file (and is
// written out as the fuzzer's seed when ZELK_DAMAGE_SEED_DIR names a
// folder); damaged copies of it, and the fuzzer's finds in corpus/, each
// load or are refused within 10 s and 1 GB, without a fault.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "DamageHarness.h"
#include "EveryClassComposition.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestConsole.h"
#include "QzTestEngine.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The classes a composition file saves (48 only in interface mode); the
// animation base class has objects only through its derived classes.
std::set<QZ_CLASSID> SavedClasses() {
    std::set<QZ_CLASSID> classes;
    // Walks every id from 1 through QZCID_LASTBUILTIN and leaves out only the classes named here.
    // An id added to that range is therefore expected in the saved file, and loaded back from it,
    // until it is excluded or the composition holds an object of it.
    for (QZ_CLASSID cid = 1; cid <= QZCID_LASTBUILTIN; ++cid)
        if (cid != QZCID_BEHAVIORPROTOTYPE && cid != QZCID_UNUSED11 && cid != QZCID_RENDERCONTEXT &&
            cid != QZCID_ANIMATION && cid != QZCID_OBJECTDECLARATION && cid != QZCID_SCENEOBJECTDESC)
            classes.insert(cid);
    return classes;
}

// Walks the descriptor table, which starts at byte 64 and has its entry count at byte 44. Nothing
// here checks bounds, so the test calls it only after BlockStart has answered nonzero for the
// file.
std::set<QZ_CLASSID> DescriptorClasses(const damage::Bytes& file) {
    std::set<QZ_CLASSID> classes;
    std::size_t at = 64;
    for (std::uint32_t i = 0; i < damage::Get32(file.data() + 44); ++i) {
        classes.insert(static_cast<QZ_CLASSID>(damage::Get32(file.data() + at + 4)));
        // An entry is 16 fixed bytes plus as many more as its dword at offset 12 says: with 5
        // there, an entry at 64 is followed by one at 85.
        at += 16 + damage::Get32(file.data() + at + 12);
    }
    return classes;
}

damage::Bytes Read(const fs::path& p) {
    std::string s = zelktest::ReadFile(p);
    return damage::Bytes(s.begin(), s.end());
}

class Damage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        // Class 48 is saved only in interface mode, so without this the class checks would miss
        // it.
        QzSetInterfaceMode(1);
    }
    // Runs before engine_ is destroyed, so the mode is put back while the engine still exists.
    void TearDown() override { QzSetInterfaceMode(0); }
    qztest::Engine engine_;
};

TEST_F(Damage, EveryClassTravelsThroughAFile) {
    damage::BuildEveryClassComposition();
    zelktest::TempDir dir;
    const fs::path unpacked = dir / "seed-every-class.qcp", packed = dir / "seed-every-class-packed.qcp";
    ASSERT_EQ(damage::SaveEverything(unpacked.c_str(), 0), QZ_OK);
    ASSERT_EQ(damage::SaveEverything(packed.c_str(), QZFILE_PACK), QZ_OK);
    damage::Bytes file = Read(unpacked);
    ASSERT_NE(damage::BlockStart(file.data(), file.size()), 0u);
    std::set<QZ_CLASSID> saved = DescriptorClasses(file);
    for (QZ_CLASSID cid : SavedClasses()) EXPECT_TRUE(saved.count(cid)) << "no object of class " << cid << " saved";

    // The objects just built must go first, or the counts below would find them instead of the
    // loaded ones. The clear at the end of each pass does the same between the two files.
    QzClearAll();
    for (const fs::path& p : {unpacked, packed}) {
        damage::Bytes bytes = Read(p);
        QzObjectArray* array = CreateQzObjectArray();
        QzFile* reader = CreateQzFile();
        EXPECT_EQ(reader->Load(bytes.data(), bytes.size(), array, 0), QZ_OK) << p;
        // The reader and the array go before the counts are taken: the counts ask the engine,
        // which still has the loaded objects.
        DeleteQzFile(reader);
        DeleteQzObjectArray(array);
        for (QZ_CLASSID cid : SavedClasses())
            EXPECT_GT(QzGetObjectsCountByClassID(cid), 0) << "class " << cid << " not loaded from " << p;
        QzClearAll();
    }
    // The fuzzer's seeds: `ZELK_DAMAGE_SEED_DIR=<folder> damage_tests`.
    if (const char* seeds = std::getenv("ZELK_DAMAGE_SEED_DIR")) {
        // The file names keep their "seed-" prefix, by which the damaged-copies test picks its
        // seeds out of the corpus folder.
        fs::copy_file(unpacked, fs::path(seeds) / unpacked.filename(), fs::copy_options::overwrite_existing);
        fs::copy_file(packed, fs::path(seeds) / packed.filename(), fs::copy_options::overwrite_existing);
    }
}

// A count the chunk cannot hold is refused before anything is made for it:
// the reader answers QZERR_INVALIDFILE at once, with the console line of a
// read past the data, and the object keeps what it had.
TEST_F(Damage, CountsTheChunkCannotHoldAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        QzObject* (*make)();
        std::uint32_t identifier;
        std::uint32_t count;
        std::int16_t dataVersion;
    };
    auto mesh = []() -> QzObject* { return CreateQzMesh("mesh"); };
    // Each count is far more than the chunk can back, since a single dword follows it; even the
    // smallest, 65536 vertices, has only those 4 bytes behind it.
    const Case cases[] = {
        {"mesh faces", mesh, QZMESH_CHUNK_FACES, 134217730u, 1},
        {"mesh faces, first layout", mesh, QZMESH_CHUNK_FACES, 0x7FFFFFFFu, 0},
        {"mesh vertices", mesh, QZMESH_CHUNK_VERTICES, 65536u, 1},
        {"mesh channels", mesh, QZMESH_CHUNK_CHANNELS, 0x40000000u, 1},
        {"mesh weights", mesh, QZMESH_CHUNK_WEIGHTS, 0x20000000u, 1},
        {"keyed animation states", []() -> QzObject* { return CreateQzKeyedAnimation("walk"); },
         QZKEYEDANIMATION_CHUNK_STATES, 0x7FFFFFFFu, 0},
        {"character body part states", []() -> QzObject* { return CreateQzCharacter("walker"); },
         QZCHARACTER_CHUNK_BODYPARTSTATES, 0x7FFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        QzObject* object = c.make();
        ASSERT_NE(object, nullptr) << c.what;
        // The chunk is written by hand under the object's own class: data version, identifier, the
        // false count, then one zero dword as all the data there is.
        QzStateChunk* chunk = CreateQzStateChunk(object->GetClassID());
        chunk->StartWrite();
        chunk->SetDataVersion(c.dataVersion);
        chunk->WriteIdentifier(c.identifier);
        chunk->WriteDword(c.count);
        chunk->WriteDword(0);
        chunk->CloseChunk();
        // Made anew for each case and before the read, so that the single error line counted below
        // belongs to this case.
        qztest::Console console;
        auto start = std::chrono::steady_clock::now();
        // ru_maxrss is a peak that never falls, so the difference between the two readings is what
        // the read added to it; the limit of 64 * 1024 kilobytes is 64 MB.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // State chunks and file chunks share their readers.
        EXPECT_EQ(c.identifier == QZMESH_CHUNK_WEIGHTS ? object->Load(chunk) : object->ReadState(chunk),
                  QZERR_INVALIDFILE)
            << c.what;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(seconds, 0.5) << c.what;
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024L) << c.what << ": peak kilobytes grew";
        std::vector<std::string> lines = console.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(QZ_TEXT_ERRORREADINGFILE)), 1) << c.what;
        // The mesh was made empty, so counts still at zero show that the refused read left nothing
        // half set.
        if (object->GetClassID() == QZCID_MESH) {
            auto* m = static_cast<QzMesh*>(object);
            EXPECT_EQ(m->GetFaceCount(), 0) << c.what;
            EXPECT_EQ(m->GetVertexCount(), 0) << c.what;
            EXPECT_EQ(m->GetChannelCount(), 0) << c.what;
        }
        DeleteQzStateChunk(chunk);
        QzDestroyObject(object);
    }
}

TEST_F(Damage, DamagedCopiesLoadOrAreRefusedWithinTenSecondsAndOneGigabyte) {
    const fs::path corpus = ZELK_DAMAGE_CORPUS_DIR;
    std::vector<damage::Bytes> seeds;
    std::vector<std::pair<std::string, damage::Bytes>> inputs;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        damage::Bytes bytes = Read(entry.path());
        std::string name = entry.path().filename().string();
        // Normalize changes the bytes in place, so a seed also joins the inputs in its normalized
        // form, while files with other names are loaded exactly as stored.
        if (name.rfind("seed-", 0) == 0 && damage::Normalize(bytes)) seeds.push_back(bytes);
        inputs.emplace_back(name, bytes);
    }
    // Stops here because the loop below takes a remainder by seeds.size(), which must not be zero.
    ASSERT_FALSE(seeds.empty()) << "no seed composition in " << corpus;
    // The fixed seed repeats the same random sequence on every run, so a failing copy can be made
    // again from its number as long as the corpus lists in the same order.
    std::mt19937 rng(24);
    for (int i = 0; i < 300; ++i) {
        // Copies take the seeds in turn: with 3 seeds, copy 7 starts from seed 1.
        damage::Bytes copy = seeds[static_cast<std::size_t>(i) % seeds.size()];
        damage::Damage(copy, rng);
        inputs.emplace_back("damaged copy " + std::to_string(i), copy);
    }
    for (const auto& [name, bytes] : inputs) {
        auto start = std::chrono::steady_clock::now();
        int r = damage::LoadDamaged(bytes.data(), bytes.size());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Loading and refusing are both right answers for damaged data; any other code fails, and
        // a crash ends the whole test program.
        EXPECT_TRUE(r == QZ_OK || r == QZERR_INVALIDFILE) << name << " answered " << r;
        EXPECT_LT(seconds, 10.0) << name;
    }
    // One reading after the loop is enough, as the peak covers every input loaded so far; 1024 *
    // 1024 kilobytes is 1 GB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "peak resident kilobytes";
}

}  // namespace
