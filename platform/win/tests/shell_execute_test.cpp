// ShellExecute hands documents and addresses to the desktop's handler,
// here a handler of the test's own found first on the PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "win/shellapi.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Calls ShellExecuteA under a PATH that each test sets first, then judges the returned handle as a
// number: above 32 means accepted, while refusals must equal a given SE_ERR code. For accepted
// calls, a small script also logs what it was given.
INT_PTR Answer(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

TEST(ShellExecute, TheDesktopHandlerReceivesTheAddress) {
    zelktest::TempDir dir;
    const fs::path log = dir / "opened.txt";
    const fs::path handler = dir / "xdg-open";
    {
        std::ofstream s(handler);
        // Quoting $1 keeps the space in "some file.txt" within one argument, and >> keeps the
        // first call's line when the second runs.
        s << "#!/bin/sh\necho \"$1\" >> '" << log.string() << "'\n";
    }
    fs::permissions(handler, fs::perms::owner_all);
    zelktest::ScopedEnv path("PATH", dir.Path().string() + ":" + std::getenv("PATH"));
    EXPECT_GT(Answer(ShellExecuteA(nullptr, nullptr, "https://example.org/page", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_GT(Answer(ShellExecuteA(nullptr, "open", "/tmp/some file.txt", nullptr, nullptr, SW_SHOW)), 32);
    std::string text;
    // The script may write after ShellExecuteA has returned, so the log is polled for up to 200 ×
    // 10 ms, about two seconds.
    for (int i = 0; i < 200; ++i) {
        text = zelktest::ReadFile(log);
        if (text.find("some file") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(text.find("https://example.org/page\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/tmp/some file.txt\n"), std::string::npos) << text;
}

TEST(ShellExecute, OtherVerbsNoFileAndNoHandlerAreRefused) {
    zelktest::TempDir empty;
    // With only an empty directory on the PATH no handler exists, yet "print" must still be told
    // apart by SE_ERR_NOASSOC.
    zelktest::ScopedEnv path("PATH", empty.Path().string());
    EXPECT_EQ(Answer(ShellExecuteA(nullptr, "print", "x.txt", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    EXPECT_EQ(Answer(ShellExecuteA(nullptr, nullptr, "", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_EQ(Answer(ShellExecuteA(nullptr, nullptr, "https://example.org", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
}

}  // namespace
