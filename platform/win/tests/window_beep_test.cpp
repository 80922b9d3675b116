// Beeps and speaker tones without a sound device: counted and logged.
#include <gtest/gtest.h>

#include "win/windows.h"

TEST(WinBeeps, MessageBeepsAreCountedAndTonesLogged) {
    int before = WinMessageBeepCount();
    EXPECT_TRUE(MessageBeep(MB_ICONASTERISK));
    EXPECT_EQ(WinMessageBeepCount(), before + 1);
    size_t tones = WinToneLog().size();
    EXPECT_TRUE(Beep(1000, 500));
    EXPECT_FALSE(Beep(20, 500));
    EXPECT_FALSE(Beep(40000, 500));
    auto log = WinToneLog();
    ASSERT_EQ(log.size(), tones + 1);
    EXPECT_EQ(log.back(), std::make_pair(DWORD{1000}, DWORD{500}));
}
