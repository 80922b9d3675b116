#include <gtest/gtest.h>

#include <thread>

#include "zelktest/ScreenSession.h"

namespace {
using namespace std::chrono_literals;
using zelktest::ScreenOptions;
using zelktest::ScreenSession;
using zelktest::ScreenWindow;

TEST(SchematicExplore, Look) {
    ScreenOptions o;
    o.args = {"sample.qcp"};
    ScreenSession session(o);
    ASSERT_TRUE(session.ServerUp());
    ScreenWindow frame;
    ASSERT_TRUE(ScreenSession::WaitUntil(
        [&] {
            session.AnswerWarnings();
            return session.WaitForMainWindow(&frame, 200ms);
        },
        90s));
    session.WaitForQuiet(frame.rect);
    session.SaveFrame("explore-0");
    session.Click(60, 507);
    session.WaitForQuiet(frame.rect);
    session.SaveFrame("explore-1");
    session.DoubleClick(500, 580);
    session.WaitForQuiet(frame.rect);
    session.SaveFrame("explore-2");
    session.Drag(306, 625, 366, 625, 1, 20);
    session.WaitForQuiet(frame.rect);
    session.SaveFrame("explore-3");
    for (const auto& w : session.Windows()) std::printf("%s %d %d %d %d\n", w.title.c_str(), w.rect.x, w.rect.y, w.rect.width, w.rect.height);
}
}  // namespace
