// The first scenarios and the exit on a real screen: ZELK on a private X
// server, driven by real pointer and key input, checked on the pixels the
// server shows; the screenshots are kept in build/frames/.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
// Far more pixels than a caret or a counter changes: a moved object.
constexpr int kMovedPixels = 500;

// The program on the screen, its frame shown and drawn; the frame's
// places (its layout is fixed to the frame's corners).
struct OnScreen {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit OnScreen(ScreenOptions options) : session(std::move(options)) {
        if (!session.ServerUp()) return;
        ok = session.WaitForProgramFrame(&frame);
        if (ok) session.WaitForQuiet(frame.rect);
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }
    static ScreenRect View() { return ScreenRect{100, 80, 580, 380}; }
    static ScreenRect BlocksList() { return ScreenRect{960, 80, 600, 400}; }
    static ScreenRect BlocksTree() { return ScreenRect{806, 60, 150, 100}; }
    static constexpr int kGeneralX = 842, kGeneralY = 67;
    static ScreenRect LevelTree() { return ScreenRect{90, 560, 700, 260}; }
    ScreenRect PlayButtons() const { return ScreenRect{frame.rect.Right() - 120, frame.rect.Bottom() - 20, 120, 16}; }
    void ClickPlay() { Click(frame.rect.Right() - 59, frame.rect.Bottom() - 12); }
    void ClickStep() { Click(frame.rect.Right() - 21, frame.rect.Bottom() - 12); }
    void ClickRewind() { Click(frame.rect.Right() - 100, frame.rect.Bottom() - 12); }
    // A click; while the scene plays the view never rests, so only the
    // server is waited for.
    void Click(int x, int y) {
        session.Click(x, y);
        session.Sync();
    }
    ScreenImage ViewImage() {
        // The pointer rests away from the view, so that no hover changes it.
        session.MoveTo(frame.rect.Right() - 300, frame.rect.Bottom() - 60);
        session.WaitForQuiet(View());
        return session.Grab(View());
    }
    static int Different(const ScreenImage& a, const ScreenImage& b) {
        return a.CountDifferent(b, ScreenRect{0, 0, a.width, a.height});
    }
    // Whether the 3D view changes within `span`.
    int ViewChange(std::chrono::milliseconds span) {
        const ScreenImage before = session.Grab(View());
        std::this_thread::sleep_for(span);
        return Different(session.Grab(View()), before);
    }
};

// Start: the frame fills the screen with its menu bar, its three frames
// (the 3D layout, the building blocks, the level view) and the status bar.
// File > Load Composition opens the sample through the open dialog; its
// objects show in the level view and the layout. The author gives the
// objects their initial conditions in the level view (the Trans-Place
// folder, its Frame folder, its three objects, "SET IC"); then Play moves
// the scene, Pause stops it, Step moves it once and Rewind brings back the
// first frame's picture. File > Exit ends with code 0, the lock released
// and the profile written.
TEST(ScenarioOnScreen, StartOpenThePlayControlsAndFileExit) {
    ScreenOptions options;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    OnScreen s(options);
    if (!s.session.ServerUp()) GTEST_SKIP() << "Xvfb cannot run here";
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.SaveFrame("scenario-screen-started");
    EXPECT_EQ(s.frame.rect.width, kScreenWidth);
    EXPECT_EQ(s.frame.rect.height, kScreenHeight);
    ScreenWindow bar;
    EXPECT_TRUE(s.session.WaitForWindow(&bar, "Menu Bar", 100, 10, 5s)) << "the menu bar";
    constexpr int kDrawn = 3;
    for (const auto& [what, place] :
         {std::pair{"3D layout", OnScreen::View()}, std::pair{"building blocks", OnScreen::BlocksTree()},
          std::pair{"level view", OnScreen::LevelTree()}, std::pair{"status bar", s.PlayButtons()}})
        EXPECT_GE(s.session.Grab(place).Colours(ScreenRect{0, 0, place.width, place.height}), kDrawn) << what;
    // The blocks of the category "General" fill the list.
    const ScreenImage noBlocks = s.session.Grab(OnScreen::BlocksList());
    s.Click(OnScreen::kGeneralX, OnScreen::kGeneralY);
    s.session.WaitForQuiet(OnScreen::BlocksList());
    EXPECT_GT(OnScreen::Different(s.session.Grab(OnScreen::BlocksList()), noBlocks), kMovedPixels)
        << "the blocks listed";
    s.session.SaveFrame("scenario-screen-blocks");
    const ScreenImage empty = s.ViewImage();
    const ScreenImage emptyTree = s.session.Grab(OnScreen::LevelTree());

    s.Click(400, 300);
    s.session.Key("Alt+F");
    s.session.Key("l");
    ScreenWindow open;
    ASSERT_TRUE(s.session.WaitForWindow(&open, "Open", 200, 100, 20s)) << s.Why();
    s.session.MoveTo(open.rect.CenterX(), open.rect.CenterY());
    s.session.Type((zelktest::BinDir() / "sample.qcp").string() + "\n");
    // The screen stands still while the sample is read (longer on a busy
    // machine than a pause in the drawing): what it draws then is waited for.
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return OnScreen::Different(s.ViewImage(), empty) > kMovedPixels; }, 60s))
        << "the layout draws the sample";
    s.session.WaitForQuiet(s.frame.rect);
    s.session.SaveFrame("scenario-screen-opened");
    const ScreenImage tree = s.session.Grab(OnScreen::LevelTree());
    EXPECT_GT(OnScreen::Different(tree, emptyTree), 0) << "the level view shows the sample";

    // Trans-Place, its Camera folder opened by the keys, down to its Frame
    // folder, opened, and its three objects selected; then SET IC.
    constexpr int kTransPlaceX = 146, kTransPlaceY = 620;
    constexpr int kSetIcX = 268, kSetIcY = 525;
    s.Click(kTransPlaceX, kTransPlaceY);
    for (const char* key : {"Right", "Down", "Right", "Down", "Down", "Right", "Down", "shift+Down", "shift+Down"}) {
        s.session.Key(key);
        s.session.WaitForQuiet(OnScreen::LevelTree());
    }
    s.Click(kSetIcX, kSetIcY);
    s.session.WaitForQuiet(OnScreen::LevelTree());
    s.session.SaveFrame("scenario-screen-initial-conditions");

    // The first frame, through the camera the sample's script chooses: the
    // view changes once a frame has played, and only then is Rewind pressed
    // (a slow machine may not play one between two clicks).
    const ScreenImage unplayed = s.ViewImage();
    s.ClickPlay();
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return OnScreen::Different(s.ViewImage(), unplayed) > 0; }, 20s))
        << "a first frame plays";
    s.ClickRewind();
    const ScreenImage first = s.ViewImage();
    s.ClickPlay();
    std::this_thread::sleep_for(1s);
    EXPECT_GT(s.ViewChange(500ms), kMovedPixels) << "the cube turns while playing";
    s.session.SaveFrame("scenario-screen-playing");
    s.ClickPlay();
    EXPECT_TRUE(s.session.WaitForQuiet(OnScreen::View())) << "paused";
    const ScreenImage paused = s.ViewImage();
    EXPECT_EQ(s.ViewChange(500ms), 0) << "the scene stands while paused";
    s.ClickStep();
    const ScreenImage stepped = s.ViewImage();
    EXPECT_GT(OnScreen::Different(stepped, paused), 0) << "one step moves the scene";
    EXPECT_EQ(s.ViewChange(500ms), 0) << "once";
    s.ClickRewind();
    EXPECT_EQ(OnScreen::Different(s.ViewImage(), first), 0) << "rewind brings back the first frame";
    s.session.SaveFrame("scenario-screen-rewound");

    // File > Exit by its letter. The initial conditions set above changed
    // the composition: the save question comes, answered No.
    s.Click(400, 300);
    s.session.Key("Alt+F");
    s.session.Key("x");
    ScreenWindow question;
    ASSERT_TRUE(s.session.WaitForWindow(&question, "Warning", 100, 50, 30s)) << "the save question\n" << s.Why();
    s.session.Key("n");
    int code = -1;
    ASSERT_TRUE(s.session.WaitExit(&code, 60s)) << "File > Exit";
    EXPECT_EQ(code, 0) << s.Why();
    const std::string profile = zelktest::ReadFile(s.session.RegistryFile());
    EXPECT_NE(profile.find("sample.qcp"), std::string::npos) << "the recent file is written:\n" << profile;
    std::vector<std::filesystem::path> locks;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(s.session.Home()))
        if (entry.path().filename() == "Zelk.lock") locks.push_back(entry.path());
    EXPECT_TRUE(locks.empty()) << "the lock is released: " << locks.front();
}

}  // namespace
