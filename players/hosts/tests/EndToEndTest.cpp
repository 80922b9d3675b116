// The sample played from end to end in our hosts: served slowly from the
// loopback, the loading transition shows with "Progress" rising, then the
// sample turns its cube, and a click on the cube turns it green. And the
// host program, headless, keeps its last frame.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "Trickle.h"
#include "SampleScene.h"
#include "ZelkAXIds.h"
#include "hosts/ControlContainer.h"
#include "hosts/HostProgram.h"
#include "hosts/PluginBrowser.h"
#include "sys/module.h"
#include "zelktest/FileOpens.h"
#include "zelktest/HttpServer.h"
#include "zelktest/Sanitizer.h"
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
    // The plug-in takes each fraction at the start of a block, so it never
    // writes 1; the control writes what its download reported, which is the
    // whole once the last bytes are in, and the transition may show that
    // for a frame or two before its thread ends and the sample loads.
    enum class Last { BelowWhole, UpToWhole };
    static void ExpectRising(const Arrival& a, Last last) {
        EXPECT_TRUE(a.sawLoading) << "the loading transition played first";
        ASSERT_GE(a.progress.size(), 3u) << "Progress rose in steps";
        for (std::size_t i = 1; i < a.progress.size(); ++i) EXPECT_GT(a.progress[i], a.progress[i - 1]);
        if (last == Last::BelowWhole)
            EXPECT_LT(a.progress.back(), 1.0f);
        else
            EXPECT_LE(a.progress.back(), 1.0f);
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
    ExpectRising(a, Last::UpToWhole);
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
    ExpectRising(a, Last::BelowWhole);
    EXPECT_TRUE(browser.StreamFinished());
    PlayAndClick(browser.PlayerWindow(), [&] { browser.Pump(); });
}

TEST(HostProgram, HeadlessItPrintsThePathOfItsLastFrame) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    // The plug-in's host takes an address beginning "file:" as it stands,
    // in either case.
    const std::string absolute = Bin() + "sample.qcp";
    const std::pair<const char*, std::string> runs[] = {{"ZelkAXHost", "sample.qcp"},
                                                        {"NPQLHost", "sample.qcp"},
                                                        {"NPQLHost", "file:" + absolute},
                                                        {"NPQLHost", "FILE:" + absolute}};
    for (const auto& [host, composition] : runs) {
        SCOPED_TRACE(std::string(host) + " " + composition);
        const std::string out = (dir / (std::string(host) + ".png")).string();
        const std::string errors = (dir / "errors.txt").string();
        const std::string command =
            Bin() + host + " --frames 20 --size 160x120 --out " + out + " " + composition + " 2>" + errors;
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string printed;
        char line[1024];
        while (std::fgets(line, sizeof line, p)) printed = line;
        EXPECT_EQ(pclose(p), 0);
        if (!printed.empty() && printed.back() == '\n') printed.pop_back();
        EXPECT_EQ(printed, out);
        // The control beside the program registered, so nothing is said
        // of it.
        EXPECT_EQ(ReadFile(errors).find("could not"), std::string::npos) << ReadFile(errors);
        ASSERT_TRUE(fs::is_regular_file(printed));
        std::ifstream png(printed, std::ios::binary);
        char magic[8] = {};
        png.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        fs::remove(printed);
    }
    // A registry that cannot be kept (a folder where its file should be):
    // the control cannot be registered, so the plug-in finds no folder to
    // start its engine from, and the host says both and ends.
    zelktest::ScopedEnv folderRegistry("ZELK_REGISTRY_FILE", dir.Path().string());
    const std::string errors = (dir / "errors.txt").string();
    const int status = std::system((Bin() + "NPQLHost --frames 20 --size 160x120 --out " + (dir / "none.png").string() +
                                    " sample.qcp >/dev/null 2>" + errors)
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = ReadFile(errors);
    EXPECT_NE(said.find("NPQLHost: the ActiveX control beside this program could not be registered\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("NPQLHost: the player could not start its engine\n"), std::string::npos) << said;
}

// On screen, --seconds without --frames is how long the window plays: the
// host then ends by itself, keeping its last frame, as a closed window
// ends it.
TEST(HostProgram, InAWindowSecondsEndThePlay) {
    zelktest::Xvfb x(320, 240);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
        const std::string out = (dir / (std::string(host) + ".png")).string();
        // Stopped after 40 seconds should it not end: it plays for 2.
        const std::string command = "timeout -s KILL 40 " + Bin() + host +
                                    " --window --seconds 2 --size 160x120 --out " + out + " sample.qcp 2>&1";
        const auto start = std::chrono::steady_clock::now();
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string printed;
        char line[1024];
        while (std::fgets(line, sizeof line, p)) printed = line;
        const int status = pclose(p);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(WIFEXITED(status)) << host << " was stopped";
        EXPECT_EQ(WEXITSTATUS(status), 0) << host << ": " << printed;
        EXPECT_LT(took, std::chrono::seconds(30)) << host;
        if (!printed.empty() && printed.back() == '\n') printed.pop_back();
        EXPECT_EQ(printed, out) << host;
        EXPECT_TRUE(fs::is_regular_file(out)) << host;
    }
}

TEST(HostProgram, ThePageSizeIsBounded) {
    struct Case {
        const char* size;
        bool accepted;
    };
    const std::string largest = std::to_string(hosts::kMaxWindowSide);
    const std::string beyond = std::to_string(hosts::kMaxWindowSide + 1);
    const Case cases[] = {
        {"64x48", true}, {"1x1", true},        {"0x48", false},      {"-1x48", false},
        {"64x", false},  {"64x48junk", false}, {"8192x8192", false}, {"99999999999x1", false},
    };
    auto parse = [](const std::string& size, hosts::HostOptions* o) {
        std::string a0 = "host", a1 = "--size", a2 = size, a3 = "x.qcp";
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data()};
        std::string error;
        return hosts::ParseHostOptions(4, argv, o, &error);
    };
    for (const Case& c : cases) {
        hosts::HostOptions o;
        EXPECT_EQ(parse(c.size, &o), c.accepted) << c.size;
    }
    hosts::HostOptions o;
    ASSERT_TRUE(parse(largest + "x" + largest, &o));
    EXPECT_EQ(o.width, hosts::kMaxWindowSide);
    EXPECT_EQ(o.height, hosts::kMaxWindowSide);
    EXPECT_FALSE(parse(beyond + "x1", &o));
    EXPECT_FALSE(parse("1x" + beyond, &o));
}

// The command line as the usage gives it: what is refused, and where each
// value lands.
TEST(HostProgram, TheOptionsAreReadAsTheUsageGives) {
    auto parse = [](std::vector<std::string> args, hosts::HostOptions* o, std::string* error) {
        args.insert(args.begin(), "host");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        return hosts::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    };
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {{"--frames", "1000000", "x.qcp"}, nullptr},
        {{"--seconds", "1", "x.qcp"}, nullptr},
        {{"--frames", "1000001", "x.qcp"}, "--frames takes a positive count"},
        {{"--frames", "0", "x.qcp"}, "--frames takes a positive count"},
        {{"--seconds", "3s", "x.qcp"}, "--seconds takes a positive count"},
        {{"x.qcp", "--page"}, "--page needs a value"},
        {{"x.qcp", "--param"}, "--param needs a value"},
        {{"x.qcp", "--size"}, "--size needs a value"},
        {{"x.qcp", "--frames"}, "--frames needs a value"},
        {{"x.qcp", "--out"}, "--out needs a value"},
        {{"--param", "=v", "x.qcp"}, "--param takes NAME=VALUE"},
        {{"--param", "n", "x.qcp"}, "--param takes NAME=VALUE"},
        {{"--bogus", "x.qcp"}, "unknown option --bogus"},
        {{"x.qcp", "y.qcp"}, "one composition only"},
        {{"--window"}, "no composition named"},
    };
    for (const Case& c : cases) {
        hosts::HostOptions o;
        std::string error;
        EXPECT_EQ(parse(c.args, &o, &error), c.error == nullptr) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(error, c.error ? c.error : "") << c.args[0] << " " << c.args[1];
    }
    hosts::HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--page", "http://h/p.html", "--param", "Src=a=b", "--frames", "7", "--seconds", "3", "--window",
                       "--out", "o.png", "x.qcp"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.page, "http://h/p.html");
    EXPECT_EQ(o.parameters, (std::map<std::string, std::string>{{"Src", "a=b"}}));
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.seconds, 3);
    EXPECT_TRUE(o.secondsGiven);
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.out, "o.png");
    EXPECT_EQ(o.composition, "x.qcp");
}

// How long a host plays: the frames asked; else 300 frames headless; else
// on screen until the window closes, or for the seconds given.
TEST(HostProgram, ThePlayLastsTheFramesAskedOrUntilTheWindowOrTheTimeEnds) {
    struct Case {
        int frames;
        bool secondsGiven, onScreen;
        int wantFrames;
        bool wantTimeIsTheEnd;
    } cases[] = {
        {7, false, false, 7, false},   {7, true, true, 7, false},    {-1, false, false, 300, false},
        {-1, true, false, 300, false}, {-1, false, true, -1, false}, {-1, true, true, -1, true},
    };
    for (const Case& c : cases) {
        hosts::HostOptions o;
        o.frames = c.frames;
        o.secondsGiven = c.secondsGiven;
        const hosts::PlayLength l = hosts::PlayLengthOf(o, c.onScreen);
        EXPECT_EQ(l.frames, c.wantFrames) << c.frames << " " << c.secondsGiven << " " << c.onScreen;
        EXPECT_EQ(l.timeIsTheEnd, c.wantTimeIsTheEnd) << c.frames << " " << c.secondsGiven << " " << c.onScreen;
    }
}

// The largest page plays in less than 512 MB in either host.
TEST(HostProgram, TheLargestPagePlaysInLessThan512MB) {
#if defined(ZELKTEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer's own memory is counted with the host's";
#endif
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    const std::string side = std::to_string(hosts::kMaxWindowSide);
    constexpr long kLimitKb = 512L * 1024;
    for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
        const std::string out = (dir / (std::string(host) + ".png")).string();
        // The shell prints how the host ended; the peak of the host (a
        // waited-for descendant) counts among the children's.
        const std::string command = Bin() + host + " --frames 3 --size " + side + "x" + side + " --out " + out +
                                    " sample.qcp >/dev/null; echo $?";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[64] = {};
        const bool printed = std::fgets(line, sizeof line, p) != nullptr;
        pclose(p);
        rusage after{};
        getrusage(RUSAGE_CHILDREN, &after);
        EXPECT_TRUE(printed && std::string(line) == "0\n") << host << " ended with " << line;
        EXPECT_LT(after.ru_maxrss, kLimitKb) << host << " peak in kB (of every child so far)";
    }
}

// Both players resolve what a page names through one rule and check where
// it leads, so both hosts refuse the same compositions (saying why), play
// the same ones, and never ask another origin for a byte.
TEST(HostProgram, BothHostsReadAPagesCompositionFromItsOwnOriginOnly) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    const std::string sampleBody = ReadFile(Bin() + "sample.qcp");
    zelktest::HttpServer server, other;
    ASSERT_TRUE(server.Listening() && other.Listening());
    server.Serve("/p/sample.qcp", sampleBody);
    other.Serve("/p/sample.qcp", sampleBody);
    server.Redirect("/p/same.qcp", server.Url("p/sample.qcp"));
    server.Redirect("/p/away.qcp", other.Url("p/sample.qcp"));
    const fs::path site = dir / "site";
    const std::string deep(250, 'd');
    fs::create_directories(site / deep);
    std::ofstream(site / "sample.qcp", std::ios::binary) << sampleBody;
    std::ofstream(dir / "secret.qcp", std::ios::binary) << sampleBody;
    fs::create_symlink(dir.Path(), site / "up");
    fs::create_symlink(dir / "secret.qcp", site / "alias.qcp");
    const std::string webPage = server.Url("p/page.html");
    const std::string localPage = "file://" + (site / "page.html").string();
    // Cut to 260 characters, this page's address would name `site`.
    const std::string longPage = "file://" + (site / deep / "page.html").string();
    const std::string port = std::to_string(server.Port()), otherPort = std::to_string(other.Port());
    const std::string otherHost = "http://localhost:" + port + "/p/sample.qcp";
    enum Outcome { Plays, Refused, Unreadable };
    struct Case {
        std::string page, composition;
        Outcome outcome;
    };
    const Case cases[] = {
        {webPage, "sample.qcp", Plays},
        {webPage, server.Url("p/sample.qcp"), Plays},
        {webPage, "same.qcp", Plays},
        {webPage, otherHost, Refused},
        {webPage, other.Url("p/sample.qcp"), Refused},
        {webPage, "../p/sample.qcp", Refused},
        {webPage, "%2e%2e/p/sample.qcp", Refused},
        {webPage, Bin() + "sample.qcp", Refused},
        {webPage, "file://" + Bin() + "sample.qcp", Refused},
        {webPage, "http://127.0.0.1:" + port + "\\@127.0.0.1:" + otherPort + "/p/sample.qcp", Refused},
        {webPage, "http://127.0.0.1:" + port + "@127.0.0.1:" + otherPort + "/p/sample.qcp", Refused},
        {webPage, "away.qcp", Refused},
        // Beside the control, but not on the page's server.
        {webPage, "loading.qcp", Unreadable},
        {localPage, (site / "sample.qcp").string(), Plays},
        {localPage, "sample.qcp", Plays},
        {localPage, Bin() + "sample.qcp", Refused},
        {localPage, server.Url("p/sample.qcp"), Refused},
        {localPage, "%2e%2e/secret.qcp", Refused},
        {localPage, "up/secret.qcp", Refused},
        {localPage, "alias.qcp", Refused},
        {localPage, "..\\secret.qcp", Refused},
        {localPage, "C:\\secret.qcp", Refused},
        {longPage, "sample.qcp", Refused},
    };
    for (const Case& c : cases) {
        for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
            SCOPED_TRACE(std::string(host) + " " + c.composition + " on " + c.page);
            const std::string out = (dir / (std::string(host) + ".png")).string();
            fs::remove(out);
            const std::string command = Bin() + host + " --frames 5 --size 64x48 --out " + out + " --page '" + c.page +
                                        "' '" + c.composition + "' 2>&1";
            FILE* p = popen(command.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string printed;
            char line[1024];
            while (std::fgets(line, sizeof line, p)) printed += line;
            const int status = pclose(p);
            if (c.outcome == Plays) {
                EXPECT_EQ(status, 0) << printed;
                EXPECT_TRUE(fs::is_regular_file(out)) << printed;
            } else {
                EXPECT_NE(status, 0) << printed;
                EXPECT_EQ(printed.find("refused: ") != std::string::npos, c.outcome == Refused) << printed;
            }
        }
    }
    EXPECT_EQ(other.Requests("/p/sample.qcp"), 0) << "nothing was asked of the other origin";

    // The control's loading transition is fetched as its composition is: a
    // redirect to another origin, straight or down a chain, is refused.
    const std::string loadingBody = ReadFile(Bin() + "loading.qcp");
    server.Serve("/p/loading.qcp", loadingBody);
    other.Serve("/p/loading.qcp", loadingBody);
    server.Redirect("/p/leave.qcp", other.Url("p/loading.qcp"));
    server.Redirect("/p/hop1.qcp", server.Url("p/hop2.qcp"));
    server.Redirect("/p/hop2.qcp", server.Url("p/hop3.qcp"));
    server.Redirect("/p/hop3.qcp", other.Url("p/loading.qcp"));
    server.Redirect("/p/stay.qcp", server.Url("p/loading.qcp"));
    const struct {
        const char* transition;
        bool refused;
    } transitions[] = {{"leave.qcp", true}, {"hop1.qcp", true}, {"stay.qcp", false}};
    for (const auto& t : transitions) {
        SCOPED_TRACE(t.transition);
        const std::string out = (dir / "transition.png").string();
        const std::string command = Bin() + "ZelkAXHost --frames 5 --size 64x48 --out " + out + " --page '" + webPage +
                                    "' --param UseLoadingTransition=1 --param TransitionFile=" + t.transition +
                                    " sample.qcp 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string printed;
        char line[1024];
        while (std::fgets(line, sizeof line, p)) printed += line;
        // The host ends on a refusal, as for any name the page may not use.
        EXPECT_EQ(pclose(p) != 0, t.refused) << printed;
        EXPECT_EQ(
            printed.find(std::string("refused: the loading transition \"") + t.transition + "\"") != std::string::npos,
            t.refused)
            << printed;
    }
    EXPECT_GT(server.Requests("/p/loading.qcp"), 0) << "the transition that stays on the origin is fetched";
    EXPECT_EQ(other.Requests("/p/loading.qcp"), 0) << "nothing was asked of the other origin";
}

// A host run as a command, stopped (killed) should it still run after
// `killAfter` seconds: what it printed, how it ended and how long it took.
struct HostRun {
    std::string printed;
    int status = -1;
    std::chrono::steady_clock::duration took{};
    bool EndedByItself() const { return WIFEXITED(status) && WEXITSTATUS(status) != 128 + SIGKILL; }
};
HostRun RunHost(const std::string& arguments, int killAfter) {
    HostRun run;
    const auto start = std::chrono::steady_clock::now();
    const std::string command =
        "timeout -s KILL " + std::to_string(killAfter) + " " + Bin() + arguments + " 2>&1 </dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) run.printed += line;
    run.status = pclose(p);
    run.took = std::chrono::steady_clock::now() - start;
    return run;
}

const char* const kVobSubIndex = "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n";

// A movie that never comes holds neither host past its time: a FIFO in the
// page's folder is refused before anything opens it (the composition plays
// without it), and a movie on the page's own server that takes the request
// and never answers is given up when the host's time ends.
TEST(HostProgram, AMovieThatNeverComesHoldsNoHostPastItsTime) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    const fs::path site = dir / "site";
    fs::create_directories(site);
    ASSERT_TRUE(hosttest::SaveMovieComposition(site / "movie.qcp", "m.avi"));
    ASSERT_EQ(::mkfifo((site / "m.avi").c_str(), 0600), 0);
    zelktest::HttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Serve("/p/movie.qcp", ReadFile((site / "movie.qcp").string()));
    zelktest::HttpServer::Resource silent{"never sent"};
    silent.silent = true;
    server.Serve("/p/m.avi", silent);
    constexpr int kSeconds = 4;
    const struct {
        const char* what;
        std::string page, composition;
        bool plays;
    } cases[] = {
        {"a FIFO in the page's folder", "file://" + (site / "page.html").string(), (site / "movie.qcp").string(), true},
        {"a server that never answers", server.Url("p/page.html"), "movie.qcp", false},
    };
    for (const auto& c : cases)
        for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
            SCOPED_TRACE(std::string(host) + ": " + c.what);
            const HostRun run = RunHost(std::string(host) + " --frames 5 --seconds " + std::to_string(kSeconds) +
                                            " --size 64x48 --out " + (dir / "out.png").string() + " --page '" + c.page +
                                            "' '" + c.composition + "'",
                                        60);
            ASSERT_TRUE(run.EndedByItself()) << "still running after a minute:\n" << run.printed;
            EXPECT_LT(run.took, std::chrono::seconds(kSeconds + 10)) << run.printed;
            if (c.plays) {
                EXPECT_EQ(run.status, 0) << run.printed;
            }
        }
    EXPECT_EQ(server.Requests("/p/m.avi"), 2) << "each host asked for the movie once";
}

// A server that trickles holds neither host past its --seconds, whatever
// the download it is in: the control's creation waits for no download (its
// loading transition is fetched on its download thread, where the host's
// time ends it as it ends the composition's), and the time counts from the
// host's start.
TEST(HostProgram, ATricklingServerHoldsNoHostPastItsTime) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    zelktest::HttpServer server;
    ASSERT_TRUE(server.Listening());
    hosttest::ServeTrickle(server);
    constexpr int kSeconds = 4;
    for (const hosttest::Trickle& t : hosttest::TrickleCases()) {
        SCOPED_TRACE(std::string(t.host) + ": " + t.what);
        const int asked = server.Requests(hosttest::kTricklePath);
        std::string arguments;
        for (const std::string& a : hosttest::TrickleArguments(t, server)) arguments += " '" + a + "'";
        const HostRun run = RunHost(std::string(t.host) + " --seconds " + std::to_string(kSeconds) +
                                        " --size 64x48 --out " + (dir / "out.png").string() + arguments,
                                    60);
        ASSERT_TRUE(run.EndedByItself()) << "still running after a minute:\n" << run.printed;
        EXPECT_LT(run.took, std::chrono::seconds(kSeconds + 2)) << run.printed;
        EXPECT_EQ(server.Requests(hosttest::kTricklePath), asked + 1) << "the trickling file was asked for";
    }
}

// A movie is read by its own name only: a subtitle index in the page's
// folder, whose ".sub" beside it is a link out of the folder, makes neither
// host open the file the link leads to.
TEST(HostProgram, NeitherHostOpensAFileBesideAMovieOutsideThePage) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    const fs::path site = dir / "site", outside = dir / "outside";
    fs::create_directories(site);
    fs::create_directories(outside);
    ASSERT_TRUE(hosttest::SaveMovieComposition(site / "movie.qcp", "m.idx"));
    ASSERT_TRUE(zelktest::WriteFile(site / "m.idx", kVobSubIndex));
    ASSERT_TRUE(zelktest::WriteFile(outside / "secret.sub", std::string(4096, 's')));
    fs::create_symlink(outside / "secret.sub", site / "m.sub");
    zelktest::OpensIn opens(outside);
    ASSERT_TRUE(opens.Watching());
    for (const char* host : {"ZelkAXHost", "NPQLHost"}) {
        SCOPED_TRACE(host);
        const HostRun run = RunHost(std::string(host) + " --frames 5 --seconds 60 --size 64x48 --out " +
                                        (dir / "out.png").string() + " --page 'file://" +
                                        (site / "page.html").string() + "' '" + (site / "movie.qcp").string() + "'",
                                    120);
        EXPECT_EQ(run.status, 0) << run.printed;
        EXPECT_EQ(opens.Names(), std::vector<std::string>{}) << "opened outside the page's folder";
    }
}

}  // namespace

// A composition the player cannot have ends the host at once with the
// player's reason and a failure code, rather than a wait for frames that
// will never come. The locked file holds no composition either, so that it
// fails the same way where the permission does not keep the reader out.
TEST(HostProgram, ACompositionThatCannotBeReadEndsTheHostWithTheReason) {
    zelktest::TempDir dir;
    zelktest::ScopedEnv reg("ZELK_REGISTRY_FILE", (dir / "registry.txt").string());
    zelktest::ScopedEnv cache("ZELK_CACHE_DIR", (dir / "cache").string());
    zelktest::ScopedEnv display("DISPLAY", "");
    const fs::path text = dir / "text.qcp";
    std::ofstream(text) << "not a composition\n";
    const fs::path locked = dir / "locked.qcp";
    std::ofstream(locked) << "locked away\n";
    fs::permissions(locked, fs::perms::none);
    const fs::path folder = dir / "folder.qcp";
    fs::create_directory(folder);
    const std::string compositions[] = {(dir / "missing.qcp").string(), text.string(), locked.string(),
                                        folder.string()};
    for (const char* host : {"ZelkAXHost", "NPQLHost"})
        for (const std::string& composition : compositions) {
            const std::string out = (dir / (std::string(host) + ".png")).string();
            // The time limit stays far above what a refusal takes; only a
            // wait for frames would reach it.
            const std::string command =
                Bin() + host + " --seconds 60 --size 160x120 --out " + out + " " + composition + " 2>&1";
            FILE* p = popen(command.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string printed;
            char line[1024];
            while (std::fgets(line, sizeof line, p)) printed += line;
            const int status = pclose(p);
            ASSERT_TRUE(WIFEXITED(status)) << host << " " << composition;
            EXPECT_NE(WEXITSTATUS(status), 0) << host << " " << composition;
            EXPECT_NE(printed.find(std::string(host) + ": the composition " + composition +
                                   " could not be downloaded or read\n"),
                      std::string::npos)
                << host << " " << composition << ":\n"
                << printed;
            EXPECT_EQ(printed.find("in time"), std::string::npos) << host << " " << composition;
        }
}
