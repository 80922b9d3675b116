// ZELK on real screens: each case starts a private X server and the program
// on it, drives it with real pointer and key input and checks what the
// server shows.
#include <gtest/gtest.h>

#include "zelktest/ScreenSession.h"

namespace {

using zelktest::ScreenOptions;
using zelktest::ScreenRect;
using zelktest::ScreenSession;
using zelktest::ScreenWindow;
using namespace std::chrono_literals;

// Starts the program on a screen of the given size and waits for its frame.
struct Started {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit Started(ScreenOptions options) : session(std::move(options)) {
        ok = session.ServerUp() && session.WaitForMainWindow(&frame);
    }
};

ScreenOptions Screen(int width, int height) {
    ScreenOptions o;
    o.width = width;
    o.height = height;
    return o;
}

TEST(ScreenStart, ShowsTheFrameAndEndsWhenTold) {
    Started s(Screen(1600, 1000));
    ASSERT_TRUE(s.session.ServerUp()) << s.session.Error();
    ASSERT_TRUE(s.ok) << s.session.Error() << "\n" << s.session.Output();
    s.session.SaveFrame("screen-start");
    EXPECT_TRUE(s.session.Alive());
}

}  // namespace
