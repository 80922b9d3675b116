// The single-instance lock of ZELK on a screen of its own: the lock file
// exists while the program runs, a second start beside it ends without
// taking it, and File > Exit, chosen with the mouse, removes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "zelktest/ScreenSession.h"

namespace {

using zelktest::ScreenOptions;
using zelktest::ScreenSession;
using zelktest::ScreenWindow;
using namespace std::chrono_literals;

// The shown windows besides the frame and the menu bar: open menus.
std::vector<ScreenWindow> Menus(const ScreenSession& session, const ScreenWindow& frame) {
    std::vector<ScreenWindow> menus;
    for (const ScreenWindow& w : session.Windows())
        if (w.id != frame.id && w.title != "Menu Bar") menus.push_back(w);
    return menus;
}

TEST(InstanceLock, IsHeldWhileRunningKeepsASecondStartOutAndGoesWithFileExit) {
    ScreenOptions o;
    o.width = 1024;
    o.height = 768;
    ScreenSession s(o);
    ASSERT_TRUE(s.ServerUp()) << s.Error();
    ScreenWindow frame;
    ASSERT_TRUE(s.WaitForProgramFrame(&frame)) << s.Error() << "\n" << s.Output();
    s.WaitForQuiet(frame.rect);
    const std::filesystem::path lock = s.Home() / "runtime" / "Zelk.lock";
    EXPECT_TRUE(std::filesystem::exists(lock));

    std::string second;
    EXPECT_NE(s.RunAnother({}, &second), -1) << "a second start ends by itself";
    EXPECT_TRUE(s.Alive()) << second;
    EXPECT_TRUE(std::filesystem::exists(lock)) << "the second start leaves the first one's lock";

    // File > Exit: the File menu from the menu bar, then its last item.
    ScreenWindow bar;
    ASSERT_TRUE(s.WaitForWindow(&bar, "Menu Bar", 100, 10, 5s));
    s.Click(bar.rect.x + 8, bar.rect.CenterY());
    std::vector<ScreenWindow> menus;
    ASSERT_TRUE(ScreenSession::WaitUntil(
        [&] {
            menus = Menus(s, frame);
            return !menus.empty();
        },
        10s));
    const ScreenWindow& file = menus.back();
    s.SaveFrame("instance-lock-file-menu");
    s.Click(file.rect.x + 20, file.rect.Bottom() - 8);
    int code = -1;
    ASSERT_TRUE(s.WaitExit(&code, 60s)) << "File > Exit";
    EXPECT_EQ(code, 0) << s.Output();
    EXPECT_FALSE(std::filesystem::exists(lock)) << "the lock file goes with the instance that made it";
}

}  // namespace
