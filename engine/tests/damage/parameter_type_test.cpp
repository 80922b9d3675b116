// A composition's parameters retyped: every input, output and local
// parameter of the player folder's sample composition is given, in its
// chunk, each other type that the composition's parameters hold (its value
// and links left as they are), one copy per type. Each copy is played with
// the building blocks registered, as the players do (PlayerHarness.h). A
// copy must not fault, and a parameter the load dropped is named in the
// load's console message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ParameterHarness.h"
#include "PlayerHarness.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDroppedLine = "Wrong Type Parameters Dropped : ";

// One retyped copy: the parameter of chunk `entry` holds `to`.
struct Copy {
    std::size_t entry = 0;
    QzGUID to;
};

std::string Hex(QzGUID g) {
    char text[32];
    std::snprintf(text, sizeof text, "%08X-%08X", g.d1, g.d2);
    return text;
}

class ParameterTypes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string s = zelktest::ReadFile(zelktest::BinDir() / "sample.qcp");
        file_.assign(s.begin(), s.end());
        ASSERT_TRUE(damage::Normalize(file_)) << "the player folder's sample.qcp";
        entries_ = damage::ChunkEntries(file_);
        parameters_ = damage::ParameterEntries(file_, entries_);
        ASSERT_FALSE(parameters_.empty());
        std::size_t at = 64;
        for (std::uint32_t i = 0; i < damage::Get32(file_.data() + 44); ++i) {
            std::uint32_t n = damage::Get32(file_.data() + at + 12);
            names_[damage::Get32(file_.data() + at)] =
                std::string(reinterpret_cast<const char*>(file_.data() + at + 16), n);
            at += 16 + n;
        }
    }

    // Every parameter turned to every other type present.
    std::vector<Copy> Copies() const {
        std::vector<Copy> copies;
        const std::vector<QzGUID> types = damage::TypesPresent(parameters_);
        for (const damage::ParameterEntry& p : parameters_)
            for (QzGUID type : types)
                if (type != p.type) copies.push_back({p.entry, type});
        return copies;
    }

    damage::CopySeries Series(const std::vector<Copy>& copies) const {
        damage::CopySeries series;
        series.count = copies.size();
        series.plugins = ZELK_PLUGINS_DIR;
        series.blocks = ZELK_BLOCKS_DIR;
        series.make = [&](std::size_t k, damage::Bytes& bytes) {
            bytes = file_;
            return damage::SetParameterType(bytes, entries_[copies[k].entry], copies[k].to);
        };
        // The parameter retyped is named in the message, as the parameter
        // dropped or as the end of a link dropped.
        series.check = [&](std::size_t k, const std::vector<std::string>& lines, int* dropped) {
            std::string message = damage::LineStartingWith(lines, kDroppedLine);
            if (message.empty()) return true;
            ++*dropped;
            const std::string& name = names_.at(entries_[copies[k].entry].id);
            if (message.find(name) != std::string::npos) return true;
            std::fprintf(stderr, "copy %zu: \"%s\" does not name %s\n", k, message.c_str(), name.c_str());
            return false;
        };
        series.describe = [&](std::size_t k) {
            const damage::ChunkEntry& e = entries_[copies[k].entry];
            return "parameter " + names_.at(e.id) + " (class " + std::to_string(e.cid) + ") retyped to " +
                   Hex(copies[k].to);
        };
        return series;
    }

    zelktest::TempDir dir_;
    damage::Bytes file_;
    std::vector<damage::ChunkEntry> entries_;
    std::vector<damage::ParameterEntry> parameters_;
    std::map<QZ_ID, std::string> names_;
};

TEST_F(ParameterTypes, EveryParameterRetypedToEveryOtherTypePresentLoadsPlaysAndDrawsWithoutAFault) {
    std::vector<Copy> copies = Copies();
    ASSERT_GT(copies.size(), 20u);
    // `ZELK_PARAMETER_COPY=<n>` plays copy n alone, to look into one.
    const char* one = std::getenv("ZELK_PARAMETER_COPY");
    if (one) {
        std::size_t n = std::stoul(one);
        ASSERT_LT(n, copies.size());
        copies = {copies[n]};
    }
    damage::SeriesResult result = damage::PlaySeries(dir_.Path(), Series(copies));
    for (const std::string& f : result.failures) ADD_FAILURE() << f;
    RecordProperty("copies", static_cast<int>(copies.size()));
    RecordProperty("dropped", result.dropped);
    // Most types present are far from each other: most copies drop theirs.
    if (!one) {
        EXPECT_GT(result.dropped, static_cast<int>(copies.size() / 2)) << "of " << copies.size() << " copies";
    }
}

}  // namespace
