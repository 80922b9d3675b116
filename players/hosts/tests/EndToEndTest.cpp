// The sample played from end to end in our hosts: served slowly from the
// loopback, the loading transition shows with "Progress" rising, then the
// sample turns its cube, and a click on the cube turns it green. And the
// host program, headless, keeps its last frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "HostTestSupport.h"
#include "SampleScene.h"
#include "ZelkAXIds.h"
#include "hosts/ControlContainer.h"
#include "hosts/PluginBrowser.h"
#include "sys/module.h"
#include "zelktest/HttpServer.h"
#include "zelktest/PrivateRegistry.h"

namespace fs = std::filesystem;
using hosttest::Bin;
using hosttest::CurrentLevelName;
using hosttest::Progress;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Differing(const playertest::Pixels& a, const playertest::Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
}

bool Green(std::uint32_t c) { return ((c >> 8) & 0xFF) > 2 * ((c >> 16) & 0xFF); }

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        WinSetBackend(WinBackend::Headless);
        zelktest::HttpServer::Resource slow{ReadFile(Bin() + "sample.qcp")};
        ASSERT_GT(slow.body.size(), 40000u);
        // About two seconds for the whole, in thirty steps.
        slow.chunk = 2048;
        slow.delayMs = 70;
        server_.Serve("/p/sample.qcp", slow);
    }

    // What the transition showed while the composition arrived.
    struct Arrival {
        bool sawLoading = false;
        std::vector<float> progress;
        std::vector<long> percents;
    };
    // Pumps (with `pump` each turn) until the sample is the current level.
    Arrival WaitSample(const std::function<void()>& pump, const std::function<long()>& percent = {}) {
        Arrival a;
        playertest::PumpUntil(
            [&] {
                if (pump) pump();
                const std::string level = CurrentLevelName();
                if (level == sample::kLoadingLevel) {
                    a.sawLoading = true;
                    const float p = Progress();
                    if (p > 0 && (a.progress.empty() || p != a.progress.back())) a.progress.push_back(p);
                    if (percent) a.percents.push_back(percent());
                }
                return level == sample::kSampleLevel;
            },
            30000);
        return a;
    }
    static void ExpectRising(const Arrival& a) {
        EXPECT_TRUE(a.sawLoading) << "the loading transition played first";
        ASSERT_GE(a.progress.size(), 3u) << "Progress rose in steps";
        for (std::size_t i = 1; i < a.progress.size(); ++i) EXPECT_GT(a.progress[i], a.progress[i - 1]);
        EXPECT_LT(a.progress.back(), 1.0f);
    }
    // Frames 10 and 20 of the sample differ; a click on the cube makes it
    // green two frames later.
    void PlayAndClick(HWND player, const std::function<void()>& pump) {
        ASSERT_NE(player, nullptr);
        playertest::Pixels frame10, frame20, clicked;
        std::atomic<int> clickFrame{1 << 30};
        playertest::FrameCounter frames([&](int n) {
            // At frame n the window shows frame n - 1.
            if (n == 11) frame10 = playertest::ReadClient(player);
            if (n == 21) frame20 = playertest::ReadClient(player);
            if (n == clickFrame + 3) clicked = playertest::ReadClient(player);
        });
        ASSERT_TRUE(playertest::PumpUntil([&] {
            pump();
            return frames.Frames() >= 22;
        }));
        playertest::SavePng(frame20, playertest::FramesFolder() / (name_ + "_frame20.png"));
        EXPECT_GT(Differing(frame10, frame20), 200) << "the cube turned";
        EXPECT_FALSE(Green(frame20.At(frame20.width / 2, frame20.height / 2)));

        POINT centre{frame20.width / 2, frame20.height / 2};
        ClientToScreen(player, &centre);
        WinInjectMouse(centre.x, centre.y, 0, false);
        WinInjectMouse(centre.x, centre.y, 1, true);
        WinInjectMouse(centre.x, centre.y, 1, false);
        pump();
        clickFrame = frames.Frames();
        ASSERT_TRUE(playertest::PumpUntil([&] {
            pump();
            return frames.Frames() >= clickFrame + 4;
        }));
        playertest::SavePng(clicked, playertest::FramesFolder() / (name_ + "_clicked.png"));
        const std::uint32_t c = clicked.At(clicked.width / 2, clicked.height / 2);
        EXPECT_TRUE(Green(c)) << std::hex << c << " green two frames after the click";
    }

    zelktest::PrivateRegistry registry_;
    zelktest::TempDir cache_;
    zelktest::ScopedEnv cacheEnv_{"ZELK_CACHE_DIR", cache_.Path().string()};
    zelktest::HttpServer server_;
    std::string name_;
};

TEST_F(EndToEnd, TheControlPlaysTheSampleServedSlowly) {
    name_ = "zelkax_served";
    hosts::ControlContainer ax(Bin() + "ZelkAX.so");
    ASSERT_EQ(ax.RegisterResult(), S_OK);
    ASSERT_EQ(ax.Embed(server_.Url("p/page.html"), {{"FileToLoad", server_.Url("p/sample.qcp")}}, 320, 240), S_OK);
    const Arrival a = WaitSample({}, [&] { return ax.CallLong(zelkax::kDispGetPercentDownloaded); });
    ASSERT_EQ(CurrentLevelName(), sample::kSampleLevel);
    ExpectRising(a);
    bool between = false;
    for (long p : a.percents) between = between || (p >= 1 && p <= 99);
    EXPECT_TRUE(between) << "a percentage of the download within 1..99";
    PlayAndClick(ax.PlayerWindow(), [] {});
}

TEST_F(EndToEnd, ThePluginPlaysTheSampleServedSlowly) {
    name_ = "npql_served";
    // The control's registration names the player folder.
    HMODULE control = LoadLibraryA((Bin() + "ZelkAX.so").c_str());
    ASSERT_NE(control, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(control, "DllRegisterServer"));
    ASSERT_EQ(reg(), S_OK);
    hosts::PluginBrowser::Options o;
    hosts::PluginBrowser browser(Bin() + "NPQL.so", o);
    ASSERT_EQ(browser.Embed(), NPERR_NO_ERROR);
    ASSERT_TRUE(browser.OpenStream(server_.Url("p/sample.qcp")));
    const Arrival a = WaitSample([&] { browser.Pump(); });
    ASSERT_EQ(CurrentLevelName(), sample::kSampleLevel);
    ExpectRising(a);
    EXPECT_TRUE(browser.StreamFinished());
    PlayAndClick(browser.PlayerWindow(), [&] { browser.Pump(); });
}

TEST(HostProgram, HeadlessItPrintsThePathOfItsLastFrame) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
        const std::string out = (dir / (std::string(host) + ".png")).string();
        const std::string command = Bin() + host + " --frames 20 --size 160x120 --out " + out + " sample.qcp";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string printed;
        char line[1024];
        while (std::fgets(line, sizeof line, p)) printed = line;
        EXPECT_EQ(pclose(p), 0) << host;
        if (!printed.empty() && printed.back() == '\n') printed.pop_back();
        EXPECT_EQ(printed, out) << host;
        ASSERT_TRUE(fs::is_regular_file(printed)) << host;
        std::ifstream png(printed, std::ios::binary);
        char magic[8] = {};
        png.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << host;
    }
}

// Both players ask one rule before they read what a page names, so both
// hosts refuse the same compositions (saying why) and play the same ones.
TEST(HostProgram, BothHostsReadAPagesCompositionFromItsOwnOriginOnly) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    const std::string sampleBody = ReadFile(Bin() + "sample.qcp");
    zelktest::HttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Serve("/p/sample.qcp", sampleBody);
    fs::create_directories(dir / "site");
    std::ofstream(dir / "site" / "sample.qcp", std::ios::binary) << sampleBody;
    const std::string webPage = server.Url("p/page.html");
    const std::string localPage = "file://" + (dir / "site" / "page.html").string();
    const std::string otherHost = "http://localhost:" + std::to_string(server.Port()) + "/p/sample.qcp";
    struct Case {
        std::string page, composition;
        bool plays;
    };
    const Case cases[] = {
        {webPage, "sample.qcp", true},
        {webPage, server.Url("p/sample.qcp"), true},
        {webPage, otherHost, false},
        {webPage, "../p/sample.qcp", false},
        {webPage, Bin() + "sample.qcp", false},
        {webPage, "file://" + Bin() + "sample.qcp", false},
        {localPage, (dir / "site" / "sample.qcp").string(), true},
        {localPage, Bin() + "sample.qcp", false},
        {localPage, server.Url("p/sample.qcp"), false},
    };
    for (const Case& c : cases) {
        for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
            SCOPED_TRACE(std::string(host) + " " + c.composition + " on " + c.page);
            const std::string out = (dir / (std::string(host) + ".png")).string();
            fs::remove(out);
            const std::string command = Bin() + host + " --frames 5 --size 64x48 --out " + out + " --page '" +
                                        c.page + "' '" + c.composition + "' 2>&1";
            FILE* p = popen(command.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string printed;
            char line[1024];
            while (std::fgets(line, sizeof line, p)) printed += line;
            const int status = pclose(p);
            if (c.plays) {
                EXPECT_EQ(status, 0) << printed;
                EXPECT_TRUE(fs::is_regular_file(out)) << printed;
            } else {
                EXPECT_NE(status, 0) << printed;
                EXPECT_NE(printed.find("refused: the composition"), std::string::npos) << printed;
                EXPECT_FALSE(fs::exists(out)) << printed;
            }
        }
    }
}

}  // namespace
