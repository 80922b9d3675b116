// The hosts in a window on a screen of their own, under a window manager:
// a page whose server trickles (a byte every 20 seconds, under the silence
// limit) neither keeps the host's window from showing nor holds the host
// once the window manager asks the window to close, whatever the download
// the player is in.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Trickle.h"
#include "zelktest/ScreenSession.h"

namespace {

using namespace std::chrono_literals;

// A close request reaches the host's own page and every download ends at
// once: the host is gone well inside this.
constexpr auto kCloseLimit = 2s;

TEST(HostOnScreen, ATricklingServerNeitherHidesTheWindowNorHoldsItsClose) {
    zelktest::HttpServer server;
    ASSERT_TRUE(server.Listening());
    hosttest::ServeTrickle(server);
    for (const hosttest::Trickle& t : hosttest::TrickleCases()) {
        SCOPED_TRACE(std::string(t.host) + ": " + t.what);
        zelktest::TempDir dir;
        zelktest::ScreenOptions o;
        o.program = t.host;
        o.width = 640;
        o.height = 480;
        o.windowManager = true;
        o.args = {"--window", "--size", "320x240", "--out", (dir / "out.png").string()};
        for (const std::string& a : hosttest::TrickleArguments(t, server)) o.args.push_back(a);
        o.env = {{"ZELK_CACHE_DIR", (dir / "cache").string()}};
        const int asked = server.Requests(hosttest::kTricklePath);
        zelktest::ScreenSession session(o);
        ASSERT_TRUE(session.ServerUp()) << session.Error();
        zelktest::ScreenWindow page;
        ASSERT_TRUE(session.WaitForWindow(&page, "", 300, 200, 20s)) << "no window while the download trickles\n"
                                                                     << session.Output();
        ASSERT_TRUE(
            zelktest::ScreenSession::WaitUntil([&] { return server.Requests(hosttest::kTricklePath) > asked; }, 20s))
            << "the trickling file was asked for";
        const auto asking = std::chrono::steady_clock::now();
        session.RequestClose(page.id);
        int code = -1;
        ASSERT_TRUE(session.WaitExit(&code, 30s)) << "still running after its close\n" << session.Output();
        const auto took = std::chrono::steady_clock::now() - asking;
        EXPECT_LT(took, kCloseLimit) << session.Output();
        EXPECT_EQ(code, 0) << session.Output();
    }
}

}  // namespace
