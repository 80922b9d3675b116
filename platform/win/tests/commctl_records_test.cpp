// Records shared by the common controls' notifications.
#include <gtest/gtest.h>

#include <cstddef>

#include "win/commctrl.h"

// Fills a key notification record and checks its layout: the key and flags follow the header
// directly, so a pointer to the header leads back to the whole record.
TEST(CommonControlRecords, KeyNotificationsCarryTheKeyAfterTheHeader) {
    NMKEY key{};
    key.hdr.code = NM_KEYDOWN;
    key.nVKey = VK_DELETE;
    key.uFlags = 0x0153;
    EXPECT_EQ(offsetof(NMKEY, nVKey), sizeof(NMHDR));
    EXPECT_EQ(offsetof(NMKEY, uFlags), sizeof(NMHDR) + sizeof(UINT));
    const NMHDR* header = &key.hdr;
    EXPECT_EQ(reinterpret_cast<const NMKEY*>(header)->nVKey, static_cast<UINT>(VK_DELETE));
    EXPECT_EQ(static_cast<int>(header->code), -15);
}
