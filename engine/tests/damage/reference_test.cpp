// A composition's object references turned to objects of the wrong class:
// the composition holding every saved class is written, then, for every
// object reference its chunks hold, one copy per other class present in
// which that reference names an object of that class. Each copy is played
// as the players do (PlayerHarness.h). A copy must not fault, and a
// reference the load dropped is named in the load's console message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EveryClassComposition.h"
#include "PlayerHarness.h"
#include "ReferenceHarness.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDroppedLine = "Wrong Class References Dropped : ";

// One damaged copy: slot `slot` of chunk `entry` names `to` instead of `from`.
struct Copy {
    std::size_t entry = 0;
    std::size_t slot = 0;
    QZ_ID from = 0;
    QZ_ID to = 0;
};

std::map<QZ_ID, std::string> FileNames(const damage::Bytes& file) {
    std::map<QZ_ID, std::string> names;
    std::size_t at = 64;
    for (std::uint32_t i = 0; i < damage::Get32(file.data() + 44); ++i) {
        std::uint32_t n = damage::Get32(file.data() + at + 12);
        names[damage::Get32(file.data() + at)] = std::string(reinterpret_cast<const char*>(file.data() + at + 16), n);
        at += 16 + n;
    }
    return names;
}

class References : public ::testing::Test {
protected:
    // The composition of every class, written by a child of its own.
    void SetUp() override {
        const fs::path seed = dir_ / "every-class.qcp";
        int status = damage::InChild([&] {
            qztest::Engine engine;
            if (!engine.Started()) return 1;
            damage::BuildEveryClassComposition();
            return damage::SaveEverything(seed.c_str(), 0) == QZ_OK ? 0 : 2;
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the composition was not written";
        std::string s = zelktest::ReadFile(seed);
        file_.assign(s.begin(), s.end());
        ASSERT_TRUE(damage::Normalize(file_));
        entries_ = damage::ChunkEntries(file_);
        ASSERT_FALSE(entries_.empty());
        names_ = FileNames(file_);
    }

    // Every reference of every chunk, turned to the first object of each
    // other class the file holds.
    std::vector<Copy> Copies() const {
        std::map<QZ_ID, QZ_CLASSID> classOf;
        std::map<QZ_CLASSID, QZ_ID> firstOf;
        for (const damage::FileObject& o : damage::FileObjects(file_)) {
            classOf[o.id] = o.cid;
            firstOf.emplace(o.cid, o.id);
        }
        std::vector<Copy> copies;
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            std::vector<QZ_ID> ids = damage::ChunkIds(file_, entries_[e]);
            for (std::size_t slot = 0; slot < ids.size(); ++slot) {
                auto held = classOf.find(ids[slot]);
                if (held == classOf.end()) continue;
                for (const auto& [cid, other] : firstOf)
                    if (cid != held->second) copies.push_back({e, slot, ids[slot], other});
            }
        }
        return copies;
    }

    // How the load's message names a reference of the chunk to `to`: the
    // object reading it and the object named, as far as they have names.
    std::string Named(const damage::ChunkEntry& e, QZ_ID to) const {
        const std::string reader = e.id ? names_.at(e.id) : "manager data";
        return reader.empty() ? names_.at(to) : reader + " => " + names_.at(to);
    }

    // The series of copies: each turns one reference, and a reference the
    // load dropped must be named in its message.
    damage::CopySeries Series(const std::vector<Copy>& copies) const {
        damage::CopySeries series;
        series.count = copies.size();
        series.plugins = ZELK_PLUGINS_DIR;
        series.make = [&](std::size_t k, damage::Bytes& bytes) {
            bytes = file_;
            return damage::SetChunkId(bytes, entries_[copies[k].entry], copies[k].slot, copies[k].to);
        };
        series.check = [&](std::size_t k, const std::vector<std::string>& lines, int* dropped) {
            std::string message = damage::LineStartingWith(lines, kDroppedLine);
            if (message.empty()) return true;
            ++*dropped;
            const std::string named = Named(entries_[copies[k].entry], copies[k].to);
            if (message.find(named) != std::string::npos) return true;
            std::fprintf(stderr, "copy %zu: \"%s\" does not name %s\n", k, message.c_str(), named.c_str());
            return false;
        };
        series.describe = [&](std::size_t k) {
            const Copy& c = copies[k];
            const damage::ChunkEntry& e = entries_[c.entry];
            return "chunk of " + (e.id ? names_.at(e.id) : std::string("a manager")) + " (class " +
                   std::to_string(e.cid) + "), slot " + std::to_string(c.slot) + ", " + names_.at(c.from) + " -> " +
                   names_.at(c.to);
        };
        return series;
    }

    zelktest::TempDir dir_;
    damage::Bytes file_;
    std::vector<damage::ChunkEntry> entries_;
    std::map<QZ_ID, std::string> names_;
};

TEST_F(References, TheCompositionAsWrittenDropsNoReference) {
    const fs::path path = dir_ / "as-written.qcp";
    ASSERT_TRUE(zelktest::WriteFile(path, std::string(file_.begin(), file_.end())));
    int status = damage::InChild([&] {
        damage::PlayerEngine player;
        if (!player.Start(ZELK_PLUGINS_DIR)) return 1;
        std::string message = damage::LineStartingWith(damage::Play(path, player.context), kDroppedLine);
        if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
        return message.empty() ? 0 : 2;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(References, EveryReferenceTurnedToAnotherClassLoadsPlaysAndDrawsWithoutAFault) {
    std::vector<Copy> copies = Copies();
    ASSERT_GT(copies.size(), 1000u);
    // `ZELK_REFERENCE_COPY=<n>` plays copy n alone, to look into one.
    const char* one = std::getenv("ZELK_REFERENCE_COPY");
    if (one) {
        std::size_t n = std::stoul(one);
        ASSERT_LT(n, copies.size());
        copies = {copies[n]};
    }
    damage::SeriesResult result = damage::PlaySeries(dir_.Path(), Series(copies));
    for (const std::string& f : result.failures) ADD_FAILURE() << f;
    const int droppedTotal = result.dropped;
    RecordProperty("copies", static_cast<int>(copies.size()));
    RecordProperty("dropped", droppedTotal);
    // Most references name one class only: most copies drop theirs.
    if (!one) {
        EXPECT_GT(droppedTotal, static_cast<int>(copies.size() / 2)) << "of " << copies.size() << " copies";
    }
}

}  // namespace
