// The application from start to end as a user runs it: headless with the
// status bar's Play button, a second program started meanwhile, the frame
// closed; and on screen through SDL2 on a private X server.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzTimeManager.h"
#include "app_fixture.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKStatusBar.h"

extern char** environ;

namespace {

using apptest::AppProcess;
using apptest::PrivateProfile;

// Runs build/bin/ZELK with the test's environment; its exit code, or -1
// when it did not end within the time given (it is then killed).
int RunProgram(int seconds) {
    std::string program = (zelktest::BinDir() / "ZELK").string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -2;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// The status bar's Play/Pause button pressed: its check flips, then its command.
void PressPlay() {
    CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
    CUIKButton* play = bar->GetButton(kStatusPlayPause);
    play->SetCheck(!play->GetCheck());
    bar->GetWnd()->SendMessage(WM_COMMAND, kStatusPlayPause, 0);
}

using AppEndToEnd = AppProcess;

TEST_F(AppEndToEnd, PlayStepsTheEngineOncePerIdlePassAndClosingExitsWithTheProfileWritten) {
    ASSERT_TRUE(Start());
    QzTimeManager* time = QzGetTimeManager();
    PressPlay();
    ASSERT_EQ(theCUIKApp.IsPlaying(), 1);
    std::uint32_t before = time->GetMainTickCount();
    for (LONG i = 0; i < 10; ++i) EXPECT_EQ(theApp.OnIdle(i), TRUE);
    EXPECT_EQ(time->GetMainTickCount() - before, 10u);
    PressPlay();
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    EXPECT_EQ(QzIsPlaying(), 0);
    before = time->GetMainTickCount();
    theApp.OnIdle(11);
    EXPECT_EQ(time->GetMainTickCount(), before) << "paused";

    // Meanwhile a second program ends at once and leaves the profile alone.
    std::string profileBefore = zelktest::ReadFile(profile_.RegistryFile());
    EXPECT_EQ(RunProgram(20), 0);
    EXPECT_EQ(zelktest::ReadFile(profile_.RegistryFile()), profileBefore);

    // Closing the frame: the loop ends with code 0, the profile written.
    ::PostMessage(theApp.GetMainFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(theApp.Run(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_EQ(QzIsInitialized(), 0);
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileInt("General", "Save Prefs On Exit", 7), 0u);
    EXPECT_EQ(p.GetProfileString("General", "File Level Directory", "<none>"), zelktest::BinDir().string());
    // Once the first has gone, the program starts again (and is stopped).
    EXPECT_EQ(RunProgram(3), -1);
}

TEST(AppOnScreen, TheProgramShowsItsFrameThroughSdlOnAPrivateDisplay) {
    PrivateProfile profile;
    zelktest::Xvfb x(1024, 768);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    zelktest::ScopedEnv backend("ZELK_WINDOW_BACKEND", "sdl");
    std::string program = (zelktest::BinDir() / "ZELK").string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_GT(pid, 0);
    // The X server lists a window titled "Zelk" once the frame is shown.
    bool titled = false;
    for (int i = 0; i < 150 && !titled; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        FILE* tree = ::popen("xwininfo -root -tree 2>/dev/null", "r");
        if (!tree) break;
        char line[512];
        while (std::fgets(line, sizeof line, tree))
            if (std::strstr(line, "\"Zelk\": (")) titled = true;
        ::pclose(tree);
    }
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "still running";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(titled) << "an X window titled Zelk";
}

}  // namespace
