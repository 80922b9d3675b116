// The memory a load reads its entries in: kept from one load to the next,
// and never shared with a load made while another one runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzSynchro.h"

using namespace filetest;

namespace {

// `count` critical sections "<prefix>s i", each held by a plain object
// "<prefix>x i", saved into `path` and then destroyed, so that a load reads
// every chunk.
void SaveSections(const std::filesystem::path& path, const std::string& prefix, int count) {
    std::vector<QzObject*> objects;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        QzObject* holder = CreateQzObject((prefix + "x " + n).c_str());
        auto* section = CreateQzCriticalSectionObject(const_cast<char*>((prefix + "s " + n).c_str()));
        section->EnterCriticalSection(holder);
        objects.push_back(holder);
        objects.push_back(section);
    }
    ASSERT_EQ(SaveAll(path, objects), QZ_OK);
    for (QzObject* o : objects) QzDestroyObject(o);
}

// Each loaded section is held by the loaded holder of the same number.
void ExpectSections(const std::string& prefix, int count, const char* what) {
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        auto* section = static_cast<QzCriticalSectionObject*>(
            QzGetObjectByNameAndClass((prefix + "s " + n).c_str(), QZCID_CRITICALSECTION));
        QzObject* holder = QzGetObjectByNameAndClass((prefix + "x " + n).c_str(), QZCID_OBJECT);
        ASSERT_TRUE(section && holder) << what << ": " << i;
        EXPECT_EQ(section->GetOwner(), holder->GetID()) << what << ": " << i;
    }
}

void DestroySections(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        QzDestroyObject(QzGetObjectByNameAndClass((prefix + "s " + n).c_str(), QZCID_CRITICALSECTION));
        QzDestroyObject(QzGetObjectByNameAndClass((prefix + "x " + n).c_str(), QZCID_OBJECT));
    }
}

TEST(FileMemory, LoadsOfOtherSizesOneAfterTheOtherEachReadTheirOwnData) {
    zelktest::TempDir dir;
    struct Case {
        const char* what;
        std::uint32_t mode;
    };
    const Case cases[] = {{"stored", 0}, {"packed", QZFILE_PACK}};
    for (const Case& c : cases) {
        QzSetFileWriteMode(c.mode);
        SaveSections(dir / "large.qcp", "L", 300);
        SaveSections(dir / "small.qcp", "S", 3);
        QzSetFileWriteMode(0);
        const Bytes large = ReadBytes(dir / "large.qcp"), small = ReadBytes(dir / "small.qcp");
        const struct {
            const Bytes* file;
            const char* prefix;
            int count;
        } order[] = {{&large, "L", 300}, {&small, "S", 3}, {&large, "L", 300}, {&small, "S", 3}};
        for (const auto& step : order) {
            QzObjectArray* array = CreateQzObjectArray();
            ASSERT_EQ(LoadBytes(*step.file, array), QZ_OK) << c.what;
            ExpectSections(step.prefix, step.count, c.what);
            DestroySections(step.prefix, step.count);
            DeleteQzObjectArray(array);
        }
    }
}

// A plain object whose load, for the first object of the outer file, loads
// another file before the outer load reads its remaining entries.
Bytes g_inner;
bool g_innerDone = false;
class Nesting : public QzObject {
public:
    QZERROR Load(QzStateChunk* chunk) override {
        QZERROR r = QzObject::Load(chunk);
        if (!g_innerDone && GetName() && std::string(GetName()) == "Ox 0") {
            g_innerDone = true;
            QzObjectArray* array = CreateQzObjectArray();
            EXPECT_EQ(LoadBytes(g_inner, array), QZ_OK);
            DeleteQzObjectArray(array);
        }
        return r;
    }
};
QzObject* MakeNesting() { return new Nesting; }

TEST(FileMemory, ALoadInsideALoadLeavesTheOuterLoadsEntriesAlone) {
    zelktest::TempDir dir;
    for (std::uint32_t mode : {0u, static_cast<std::uint32_t>(QZFILE_PACK)}) {
        QzSetFileWriteMode(mode);
        SaveSections(dir / "inner.qcp", "I", 200);
        SaveSections(dir / "outer.qcp", "O", 50);
        QzSetFileWriteMode(0);
        g_inner = ReadBytes(dir / "inner.qcp");
        g_innerDone = false;
        // A load before, so that memory kept from it is there to be taken.
        QzObjectArray* array = CreateQzObjectArray();
        ASSERT_EQ(LoadBytes(ReadBytes(dir / "outer.qcp"), array), QZ_OK);
        DestroySections("O", 50);
        QzObjectFactory plain = QzGetObjectFactory(QZCID_OBJECT);
        QzRegisterObjectFactory(QZCID_OBJECT, &MakeNesting);
        ASSERT_EQ(LoadBytes(ReadBytes(dir / "outer.qcp"), array), QZ_OK) << mode;
        QzRegisterObjectFactory(QZCID_OBJECT, plain);
        EXPECT_TRUE(g_innerDone) << mode;
        ExpectSections("O", 50, "outer");
        ExpectSections("I", 200, "inner");
        DestroySections("O", 50);
        DestroySections("I", 200);
        DeleteQzObjectArray(array);
    }
}

}  // namespace
