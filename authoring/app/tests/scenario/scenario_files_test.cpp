// The composition's files as a user handles them: the sample saved under a
// new name, cleared and opened again (its objects and scripts come back, and
// the file passes an independent reading of the format);
// files that are no composition, cut short or damaged are refused with a
// message while the open composition stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzObjectArray.h"
#include "SampleScene.h"
#include "scenario_fixture.h"
#include "zelktest/CompositionFile.h"

namespace {

using scenario::Program;
using scenario::TurningScript;

using Named = std::multiset<std::pair<std::string, QZ_CLASSID>>;

// The named objects of the engine, by name and class (the editors' own
// interface objects left out).
Named NamedObjects() {
    Named named;
    std::set<QZ_ID> seen;
    for (QZ_CLASSID cid = QZCID_OBJECT; cid <= QZCID_LASTBUILTIN; ++cid) {
        const int n = QzGetObjectsCountByClassID(cid);
        const QZ_ID* ids = QzGetObjectsListByClassID(cid);
        for (int i = 0; ids && i < n; ++i) {
            QzObject* o = QzGetObject(ids[i]);
            if (!o || !seen.insert(ids[i]).second || !o->GetName()) continue;
            if (o->GetClassID() != QZCID_INTERFACEOBJECTMANAGER) named.emplace(o->GetName(), o->GetClassID());
        }
    }
    return named;
}

// A script's make-up: its blocks by name and its link count.
struct ScriptShape {
    std::multiset<std::string> blocks;
    int links = 0;
    bool operator==(const ScriptShape&) const = default;
};

ScriptShape ShapeOf(QzBehavior* script) {
    ScriptShape shape;
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i) shape.blocks.insert(script->GetSubBehavior(i)->GetName());
    shape.links = script->GetSubBehaviorLinkCount();
    return shape;
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Files : public Program {
protected:
    // File > Clear all, the question to save answered No.
    static void ClearAllWithoutSaving() {
        apptest::ScriptedBoxes noSave({IDNO});
        Command(ID_FILE_CLEAR_ALL);
        ASSERT_STREQ(QzGetCurrentLevel()->GetName(), "Default Level");
        EXPECT_EQ(QzGetObjectByName(sample::kTurningEntity), nullptr);
    }
};

TEST_F(Files, SaveAsClearOpenBringsBackTheObjectsAndScriptsAndTheFileReadsByTheFormat) {
    OpenThroughDialog(Sample());
    ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
    ASSERT_NE(TurningScript(), nullptr);
    const Named before = NamedObjects();
    const ScriptShape shape = ShapeOf(TurningScript());

    const std::string copy = InTestFolder("copy.qcp");
    SaveAsThroughDialog(copy);
    ASSERT_EQ(theApp.GetLastSaveResult(), 1);
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), copy.c_str());
    ClearAllWithoutSaving();
    OpenThroughDialog(copy);
    ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
    EXPECT_EQ(NamedObjects(), before);
    ASSERT_NE(TurningScript(), nullptr);
    EXPECT_EQ(ShapeOf(TurningScript()), shape);

    // The file read by the format alone holds every object of the sample (a
    // script loaded without a drawn graph carries the schematic's mark of
    // one shown without it).
    const zelktest::CompositionFile file = zelktest::ReadCompositionFile(std::filesystem::path(copy));
    ASSERT_TRUE(file.Ok()) << file.error;
    const zelktest::CompositionFile original = zelktest::ReadCompositionFile(std::filesystem::path(Sample()));
    ASSERT_TRUE(original.Ok()) << original.error;
    std::multiset<std::pair<std::string, std::int32_t>> saved, made;
    const std::string invisible = " (invisible)";
    for (zelktest::CompositionObject o : file.objects) {
        if (o.classId == QZCID_BEHAVIOR && o.name.ends_with(invisible)) o.name.resize(o.name.size() - invisible.size());
        saved.emplace(o.name, o.classId);
    }
    for (const zelktest::CompositionObject& o : original.objects) made.emplace(o.name, o.classId);
    for (const auto& object : made) EXPECT_EQ(saved.count(object), made.count(object)) << object.first;
    EXPECT_EQ(file.NamesOfClass(QZCID_LEVEL), std::vector<std::string>{sample::kSampleLevel});
}

// Files the program cannot read, each opened through the open dialog over
// the opened sample: a message says so, the program goes on, and the sample
// is still there.
TEST_F(Files, AFileThatIsNoCompositionCutShortOrDamagedIsRefusedAndTheOpenCompositionStays) {
    OpenThroughDialog(Sample());
    ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
    const Named opened = NamedObjects();
    const std::vector<std::uint8_t> good = Bytes(Sample());
    ASSERT_GT(good.size(), 64u);
    constexpr size_t kChecksumOffset = 8;
    std::vector<std::uint8_t> text(good.size(), 'x');
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> damaged = good;
    damaged[kChecksumOffset] ^= 0x5A;
    const std::pair<const char*, const std::vector<std::uint8_t>*> cases[] = {
        {"text.qcp", &text}, {"cut.qcp", &cut}, {"damaged.qcp", &damaged}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = InTestFolder(name);
        Write(path, *bytes);
        const size_t rowsBefore = LogRows().size();
        theStatusErrorFlag = 0;
        OpenThroughDialog(path);
        const std::vector<std::string> rows = LogRows();
        const bool toldInTheLog = theStatusErrorFlag != 0 && rows.size() > rowsBefore;
        EXPECT_TRUE(toldInTheLog || !apptest::ScriptedBoxes::Texts().empty()) << "a message says the file is refused";
        EXPECT_TRUE(::IsWindow(theApp.GetMainFrame()->GetSafeHwnd()));
        EXPECT_EQ(theCUIKApp.HasExited(), 0);
        ASSERT_NE(QzGetCurrentLevel(), nullptr);
        EXPECT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel) << "the open composition stays";
        EXPECT_EQ(NamedObjects(), opened);
        EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), Sample().c_str());
    }
    Passes(1);
}

}  // namespace
