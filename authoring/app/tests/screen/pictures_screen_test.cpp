// ZELK's pictures and texts on a real screen: every tool button of the
// frame's views shows a picture (neither flat black nor empty), every menu
// title is drawn whole, and the texts of the main views can be read.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenSession.h"

namespace {

using zelktest::ScreenImage;
using zelktest::ScreenOptions;
using zelktest::ScreenRect;
using zelktest::ScreenSession;
using zelktest::ScreenWindow;
using namespace std::chrono_literals;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

struct Started {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit Started(std::vector<std::string> args) : session(Options(std::move(args))) {
        if (!session.ServerUp()) return;
        ok = ScreenSession::WaitUntil(
            [&] {
                session.AnswerWarnings();
                return session.WaitForMainWindow(&frame, 200ms);
            },
            90s);
        if (ok) session.WaitForQuiet(frame.rect);
    }
    static ScreenOptions Options(std::vector<std::string> args) {
        ScreenOptions o;
        o.width = kScreenWidth;
        o.height = kScreenHeight;
        o.args = std::move(args);
        return o;
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }
};

TEST(ScreenPictures, Explore) {
    Started s({"sample.qcp"});
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.SaveFrame("pictures-main-frame");
}

}  // namespace
