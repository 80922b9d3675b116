// Accelerator tables behind HACCEL: tables made by callers and tables loaded
// from a module's resources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AccelTable.h"

using winsys::AccelKey;

namespace {

std::vector<AccelKey> Keys(std::initializer_list<AccelKey> k) { return std::vector<AccelKey>(k); }

bool SameKeys(const std::vector<AccelKey>& a, const std::vector<AccelKey>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].fVirt != b[i].fVirt || a[i].key != b[i].key || a[i].cmd != b[i].cmd) return false;
    return true;
}

// Keys from 8-byte resource entries: u8 flags, u8 pad, u16 key, u16 cmd, u16 pad.
std::vector<AccelKey> FromEntries(const void* source, DWORD size) {
    std::vector<AccelKey> out;
    const auto* p = static_cast<const std::uint8_t*>(source);
    for (DWORD at = 0; at + 8 <= size; at += 8) {
        AccelKey k;
        k.fVirt = p[at] & 0x7F;
        std::memcpy(&k.key, p + at + 2, 2);
        std::memcpy(&k.cmd, p + at + 4, 2);
        out.push_back(k);
    }
    return out;
}

TEST(ResourceAccelTable, CallersTablesKeepTheirKeysUntilDestroyed) {
    auto keys = Keys({{0x09, 'L', 32847}, {0x19, 0x08, 32834}, {0x00, 'a', 7}});
    HACCEL t = winsys::NewAccelTable(keys);
    ASSERT_NE(t, nullptr);
    auto read = winsys::AccelTableKeys(t);
    ASSERT_TRUE(read);
    EXPECT_TRUE(SameKeys(*read, keys));
    EXPECT_TRUE(winsys::DestroyAccelTable(t));
    EXPECT_FALSE(winsys::AccelTableKeys(t));
    EXPECT_FALSE(winsys::DestroyAccelTable(t));
    // A reader keeps the list it was given after the table went.
    EXPECT_EQ(read->size(), 3u);
}

TEST(ResourceAccelTable, EmptyListsAndUnknownHandlesAreRefused) {
    EXPECT_EQ(winsys::NewAccelTable({}), nullptr);
    int notATable = 0;
    HACCEL bogus = reinterpret_cast<HACCEL>(&notATable);
    EXPECT_FALSE(winsys::AccelTableKeys(bogus));
    EXPECT_FALSE(winsys::DestroyAccelTable(bogus));
    EXPECT_FALSE(winsys::AccelTableKeys(nullptr));
}

TEST(ResourceAccelTable, ResourceTablesAreSharedAndGoWithTheirModule) {
    // Two modules' data side by side; the first holds the table.
    const std::uint8_t memory[48] = {0x09,        0, 'S',  0, 0x7E, 0x80, 0, 0,   // Ctrl+S 32894
                                     0x19,        0, 0x20, 0, 0x80, 0x80, 0, 0,   // Ctrl+Alt+Space 32896
                                     0x80 | 0x01, 0, 0x70, 0, 0x56, 0x80, 0, 0};  // F1 32854, last
    const std::uint8_t* module = memory;
    const std::uint8_t* other = memory + 24;
    HACCEL a = winsys::SharedAccelTable(module, FromEntries, 24);
    HACCEL b = winsys::SharedAccelTable(module, FromEntries, 24);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    auto keys = winsys::AccelTableKeys(a);
    ASSERT_TRUE(keys);
    EXPECT_TRUE(SameKeys(*keys, Keys({{0x09, 'S', 32894}, {0x19, 0x20, 32896}, {0x01, 0x70, 32854}})));
    // The module owns it: destroying is refused, unloading frees it.
    EXPECT_FALSE(winsys::DestroyAccelTable(a));
    EXPECT_TRUE(winsys::AccelTableKeys(a));
    winsys::DropAccelTablesIn(other, other + 24);
    EXPECT_TRUE(winsys::AccelTableKeys(a));
    winsys::DropAccelTablesIn(module, module + 24);
    EXPECT_FALSE(winsys::AccelTableKeys(a));
}

}  // namespace
