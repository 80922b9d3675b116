// The node index: every key found after any mix of additions and removals
// (checked against a map), and consecutive keys answered from one cache line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "sys/nodeindex.h"

namespace {

struct Node {
    int value;
};
using Index = sys::NodeIndex<std::uint32_t, Node>;

// Adds `keys` in order, removes every `dropEvery`-th of them, and checks
// each key ever added against the model after every step.
void CheckAgainstModel(const std::vector<std::uint32_t>& keys, std::size_t dropEvery) {
    Index index;
    std::vector<Node> nodes(keys.size());
    std::map<std::uint32_t, Node*> model;
    auto verify = [&] {
        for (std::uint32_t key : keys) {
            Index::Held* held = index.Find(key);
            auto it = model.find(key);
            if (it == model.end()) {
                ASSERT_EQ(held, nullptr) << key;
            } else {
                ASSERT_NE(held, nullptr) << key;
                EXPECT_EQ(held->key, key);
                EXPECT_EQ(held->node, it->second) << key;
            }
        }
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Index::Held& held = index.FindOrAdd(keys[i]);
        held.count = 1;
        held.node = &nodes[i];
        model[keys[i]] = &nodes[i];
    }
    verify();
    for (std::size_t i = 0; i < keys.size(); i += dropEvery) {
        Index::Held* held = index.Find(keys[i]);
        ASSERT_NE(held, nullptr);
        index.Erase(held);
        model.erase(keys[i]);
        if (i % 97 == 0) verify();
    }
    verify();
    // Added again after the removals: found, and the others still are.
    for (std::size_t i = 0; i < keys.size(); i += dropEvery) {
        Index::Held& held = index.FindOrAdd(keys[i]);
        EXPECT_EQ(held.count, 0);
        held.count = 1;
        held.node = &nodes[i];
        model[keys[i]] = &nodes[i];
    }
    verify();
}

std::vector<std::uint32_t> Strided(std::uint32_t first, std::uint32_t stride, int count) {
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < count; ++i) keys.push_back(first + stride * static_cast<std::uint32_t>(i));
    return keys;
}

TEST(NodeIndex, ConsecutiveKeysStayFoundThroughGrowthAndRemovals) { CheckAgainstModel(Strided(1, 1, 5000), 3); }

TEST(NodeIndex, StridedKeysStayFoundThroughGrowthAndRemovals) {
    for (std::uint32_t stride : {2u, 3u, 4u, 8u, 64u, 1024u, 65536u}) CheckAgainstModel(Strided(7, stride, 3000), 2);
}

TEST(NodeIndex, ReversedAndRandomKeysStayFound) {
    std::vector<std::uint32_t> reversed = Strided(1, 1, 3000);
    std::reverse(reversed.begin(), reversed.end());
    CheckAgainstModel(reversed, 5);
    std::mt19937 random(12345);
    std::vector<std::uint32_t> keys;
    std::map<std::uint32_t, bool> seen;
    while (keys.size() < 4000) {
        const std::uint32_t key = random();
        if (!seen[key]) keys.push_back(key), seen[key] = true;
    }
    CheckAgainstModel(keys, 2);
}

TEST(NodeIndex, RemovingEveryKeyLeavesNoneFound) {
    Index index;
    Node node{0};
    for (std::uint32_t key = 1; key <= 600; ++key) index.FindOrAdd(key) = {key, 1, &node};
    for (std::uint32_t key = 600; key >= 1; --key) index.Erase(index.Find(key));
    for (std::uint32_t key = 0; key <= 700; ++key) EXPECT_EQ(index.Find(key), nullptr) << key;
}

// A small table kept just under half full while random keys come and go:
// runs of taken cells often pass the table's end and go on at its start,
// and a removal there must still pull back the cells that belong before it.
TEST(NodeIndex, RemovalsWhereRunsWrapAroundTheTableKeepEveryKeyFound) {
    Index index;
    std::vector<Node> nodes(32);
    std::map<std::uint32_t, Node*> model;
    std::mt19937 random(777);
    auto add = [&](std::size_t slot) {
        std::uint32_t key = random();
        while (model.count(key)) key = random();
        index.FindOrAdd(key) = {key, 1, &nodes[slot]};
        model[key] = &nodes[slot];
    };
    // 31 entries never make the first 64 cells grow.
    for (std::size_t slot = 0; slot < 31; ++slot) add(slot);
    for (int step = 0; step < 4000; ++step) {
        auto victim = model.begin();
        std::advance(victim, static_cast<long>(random() % model.size()));
        Node* freed = victim->second;
        ASSERT_NE(index.Find(victim->first), nullptr) << step;
        index.Erase(index.Find(victim->first));
        model.erase(victim);
        add(static_cast<std::size_t>(freed - nodes.data()));
        for (const auto& [key, node] : model) {
            Index::Held* held = index.Find(key);
            ASSERT_NE(held, nullptr) << "step " << step << " key " << key;
            ASSERT_EQ(held->node, node);
        }
    }
}

// Room made for a long list at once, before and after entries are held:
// every entry held before and after stays found.
TEST(NodeIndex, ReservingKeepsEntriesAndFindsLaterOnes) {
    for (std::size_t before : {0u, 1u, 40u, 300u}) {
        Index index;
        std::vector<Node> nodes(3000);
        for (std::uint32_t key = 0; key < before; ++key) index.FindOrAdd(key * 3 + 1) = {key * 3 + 1, 1, &nodes[key]};
        index.Reserve(3000);
        for (std::uint32_t key = static_cast<std::uint32_t>(before); key < 3000; ++key)
            index.FindOrAdd(key * 3 + 1) = {key * 3 + 1, 1, &nodes[key]};
        index.Reserve(10);
        for (std::uint32_t key = 0; key < 3000; ++key) {
            Index::Held* held = index.Find(key * 3 + 1);
            ASSERT_NE(held, nullptr) << before << " " << key;
            EXPECT_EQ(held->node, &nodes[key]);
            EXPECT_EQ(index.Find(key * 3 + 2), nullptr);
        }
    }
}

// Neighbouring keys are asked for one after another when many objects go:
// a group of consecutive keys in a table with room is answered from one
// cache line.
TEST(NodeIndex, ConsecutiveKeysShareACacheLine) {
    Index index;
    Node node{0};
    constexpr std::uint32_t kGroup = 64 / sizeof(Index::Held);
    // A table grown large first, so that the groups rarely meet.
    for (std::uint32_t key = 1u << 20; key < (1u << 20) + 1000; ++key) index.FindOrAdd(key) = {key, 1, &node};
    for (std::uint32_t key = 1u << 20; key < (1u << 20) + 1000; ++key) index.Erase(index.Find(key));
    for (std::uint32_t key = 0; key < 8 * kGroup; ++key) index.FindOrAdd(key) = {key, 1, &node};
    int sharing = 0;
    for (std::uint32_t first = 0; first < 8 * kGroup; first += kGroup) {
        const auto line = reinterpret_cast<std::uintptr_t>(index.Find(first)) / 64;
        bool same = true;
        for (std::uint32_t key = first + 1; key < first + kGroup; ++key)
            same = same && reinterpret_cast<std::uintptr_t>(index.Find(key)) / 64 == line;
        sharing += same ? 1 : 0;
    }
    // Two groups may meet in one line; most do not.
    EXPECT_GE(sharing, 7);
}

}  // namespace
