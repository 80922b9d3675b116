#include "zelktest/TestSupport.h"
#include "zelktest/TestPaths.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelktest {

static fs::path EnvPath(const char* name, const fs::path& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? fs::path(v) : fallback;
}

// The build folder: the one above the folder of the running program (tests/,
// benchmarks/ or bin/), where CMake left its cache.
static const fs::path& BuildDir() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        for (fs::path d = exe.parent_path(); !d.empty() && d != d.root_path(); d = d.parent_path())
            if (fs::exists(d / "CMakeCache.txt", ec)) return d;
        return exe.parent_path().parent_path();
    }();
    return dir;
}

// The source tree, as the build's cache names it.
static fs::path ConfiguredSourceDir() {
    std::ifstream cache(BuildDir() / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return {};
}

fs::path BinDir() { return EnvPath("ZELK_BIN_DIR", BuildDir() / "bin"); }
fs::path SourceDir() {
    static const fs::path configured = ConfiguredSourceDir();
    return EnvPath("ZELK_SOURCE_DIR", configured);
}

static const char* Kept(fs::path path) {
    static std::mutex lock;
    static std::set<std::string> kept;
    std::lock_guard<std::mutex> hold(lock);
    return kept.insert(path.lexically_normal().string()).first->c_str();
}

const char* BuildPath(const char* relative) { return Kept(BinDir().parent_path() / relative); }
const char* SourcePath(const char* relative) { return Kept(SourceDir() / relative); }

fs::path FramesDir() {
    fs::path frames = BinDir().parent_path() / "frames";
    std::error_code ec;
    fs::create_directories(frames, ec);
    return frames;
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = fs::temp_directory_path() / ("zelktest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

Xvfb::Xvfb(int width, int height) {
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    if (hadDisplay_) oldDisplay_ = old;
    // Pick a display number that no other server holds a lock for.
    int number = 90 + static_cast<int>(::getpid() % 400);
    for (int tries = 0; tries < 400; ++tries, ++number) {
        struct stat st;
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (::stat(lock.c_str(), &st) != 0) break;
    }
    display_ = ":" + std::to_string(number);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = ::fork();
    if (pid == 0) {
        // The display server is the system's: under the sanitizers it would
        // be checked too, and report its own leaks.
        ::unsetenv("LD_PRELOAD");
        ::execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return;
    // Wait until the server has made its socket.
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100; ++i) {
        struct stat st;
        if (::stat(socket.c_str(), &st) == 0) {
            pid_ = pid;
            ::setenv("DISPLAY", display_.c_str(), 1);
            return;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (hadDisplay_)
        ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteSmallBmp(const fs::path& p) {
    std::string b = "BM";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    // File header, then the information header: 2 x 2, one plane, 24 bits,
    // no compression, 16 bytes of rows (each padded to 8), 72 dpi.
    u32(54 + 16);
    u32(0);
    u32(54);
    u32(40);
    u32(2);
    u32(2);
    u16(1);
    u16(24);
    u32(0);
    u32(16);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int row = 0; row < 2; ++row) b += std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
    return WriteFile(p, b);
}

// Runs the checks and ends the process: status 0 when none failed, else 1
// with the failures on the error output. The run started for a death test
// reports nothing of its own; its error output is shown with the case's
// failure.
[[noreturn]] static void CheckAndExit(const std::function<void()>& checks) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        checks();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    std::fflush(stderr);
    std::exit(failed == 0 ? 0 : 1);
}

namespace {

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when missing.
long StatusKib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

}  // namespace

long ResidentKib() { return StatusKib("VmRSS:"); }

long PeakResidentRiseKib(const std::function<void()>& work) {
    // 5 written to clear_refs starts the peak again from the present.
    bool reset = false;
    {
        std::ofstream refs("/proc/self/clear_refs");
        reset = static_cast<bool>(refs << "5" << std::flush);
    }
    const long before = ResidentKib();
    work();
    const long peak = StatusKib("VmHWM:");
    if (!reset || before < 0 || peak < 0) return -1;
    return peak > before ? peak - before : 0;
}

void CheckInAProcessOfItsOwn(const std::function<void()>& checks) {
    // Started again rather than forked: a fork keeps what the process did so
    // far, and none of its threads.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckAndExit(checks), ::testing::ExitedWithCode(0), "") << "the checks failed in their own process";
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace zelktest
