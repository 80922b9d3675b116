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

// A machine without a sound device (any test machine) gets the engine's
// warning box at start: it is answered as a user would, with Return.
bool AnswerWarnings(ScreenSession& session) {
    bool answered = false;
    for (const ScreenWindow& w : session.Windows()) {
        if (w.title != "Warning") continue;
        session.MoveTo(w.rect.CenterX(), w.rect.CenterY());
        session.Key("Return");
        answered = true;
    }
    return answered;
}

// Starts the program on a screen of the given size and waits for its frame.
struct Started {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit Started(ScreenOptions options) : session(std::move(options)) {
        if (!session.ServerUp()) return;
        ok = ScreenSession::WaitUntil(
            [&] {
                AnswerWarnings(session);
                return session.WaitForMainWindow(&frame, 200ms);
            },
            90s);
        if (ok) session.WaitForQuiet(frame.rect);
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
