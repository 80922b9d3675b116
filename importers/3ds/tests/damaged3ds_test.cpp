// Damaged 3DS files, each written with one defect: the import refuses a
// broken structure with -22 and makes nothing, or goes through cleanly.
// The fuzzer runs the same harness; its seeds are the corpus below.
#include <gtest/gtest.h>

#include <filesystem>

#include "Cases3DS.h"
#include "Fuzz3DS.h"
#include "Import3DSTestSupport.h"

namespace import3ds {
namespace {

class Damaged3DS : public ImportTest {};

fuzz3ds::Outcome ImportAll(const std::string& bytes) {
    return fuzz3ds::ImportBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST_F(Damaged3DS, OneDefectEach) {
    for (const cases3ds::Damaged& c : cases3ds::DamagedFiles()) {
        SCOPED_TRACE(c.what);
        const fuzz3ds::Outcome outcome = ImportAll(c.bytes);
        EXPECT_EQ(outcome.result, c.result);
        if (c.result == -22) {
            EXPECT_EQ(outcome.created, 0) << "a broken file makes nothing";
        }
    }
}

TEST_F(Damaged3DS, TheSoundSceneImportsInEveryMode) {
    const fuzz3ds::Outcome outcome = ImportAll(cases3ds::RichScene());
    EXPECT_EQ(outcome.result, 0);
    // Materials, the box and plate with their meshes, the light, the
    // camera and its target, the dummy, the character, the animations.
    EXPECT_GT(outcome.created, 12);
}

TEST_F(Damaged3DS, EveryCutOfTheSoundSceneIsRefusedOrImported) {
    const std::string rich = cases3ds::RichScene();
    for (std::size_t length = 0; length < rich.size(); length += 7) {
        const fuzz3ds::Outcome outcome = ImportAll(rich.substr(0, length));
        // A cut file is broken once its main chunk has begun, empty before.
        const int expected = length == 0 ? -1 : length < 6 ? 0 : -22;
        EXPECT_EQ(outcome.result, expected) << length;
    }
}

TEST_F(Damaged3DS, FuzzerCorpusRegression) {
    const std::filesystem::path corpus = ZELK_3DS_CORPUS_DIR;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string bytes = zelktest::ReadFile(entry.path());
        const fuzz3ds::Outcome outcome = ImportAll(bytes);
        EXPECT_TRUE(outcome.result == 0 || outcome.result == -22 || (bytes.empty() && outcome.result == -1))
            << entry.path().filename() << " " << outcome.result;
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace import3ds
