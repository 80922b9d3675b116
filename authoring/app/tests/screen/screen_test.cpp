// ZELK on real screens: each case starts a private X server and the program
// on it, drives it with real pointer and key input and checks what the
// server shows. Places are found from the frame's fixed layout: the menu bar
// at the top left, the 3D view below it, the level tree under the view, and
// the status bar's play buttons at the bottom right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

// An idle program uses less than this share of one core.
constexpr double kIdleCpuLimit = 0.05;
constexpr auto kCpuSpan = 5s;
// Pixels of the 3D view that must change while the sample plays (its cube
// turns): far more than a caret or a counter could change.
constexpr int kMovedPixels = 500;

ScreenOptions Screen(int width, int height, std::vector<std::string> args = {}) {
    ScreenOptions o;
    o.width = width;
    o.height = height;
    o.args = std::move(args);
    return o;
}

// The program on a screen of the given size, its frame shown and drawn.
struct Started {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit Started(ScreenOptions options) : session(std::move(options)) {
        if (!session.ServerUp()) return;
        ok = session.WaitForProgramFrame(&frame);
        if (ok) session.WaitForQuiet(frame.rect);
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }

    // File > Save As by keys ("&Save Composition" and "&Save As..." share
    // their letter, so the second press reaches Save As), the name typed
    // into its dialog; the file is there once the dialog went.
    void SaveAs(const std::filesystem::path& file) {
        session.Click(View().CenterX(), View().CenterY());
        session.Key("Alt+F");
        ASSERT_TRUE(WaitForMenu());
        session.Key("s");
        session.Key("s");
        session.Key("Return");
        const ScreenWindow save = Dialog("Save");
        ASSERT_NE(save.id, 0u) << "File > Save As shows its dialog";
        session.MoveTo(save.rect.CenterX(), save.rect.CenterY());
        session.Type(file.string() + "\n");
        ASSERT_TRUE(Gone(save));
        EXPECT_TRUE(ScreenSession::WaitUntil([&] { return std::filesystem::exists(file); }, 30s)) << file;
    }

    // File > Load Composition by keys, its dialog turned to `folder` and
    // drawn; `open` is the dialog.
    void OpenDialogIn(const std::filesystem::path& folder, ScreenWindow* open) {
        session.Click(View().CenterX(), View().CenterY());
        session.Key("Alt+F");
        ASSERT_TRUE(WaitForMenu());
        session.Key("l");
        *open = Dialog("Open");
        ASSERT_NE(open->id, 0u) << "File > Load Composition shows the Open dialog";
        session.MoveTo(open->rect.CenterX(), open->rect.CenterY());
        session.Type(folder.string() + "\n");
        session.WaitForQuiet(open->rect);
    }

    // The dialog of that title once shown; an empty window when none came.
    ScreenWindow Dialog(const char* title) {
        ScreenWindow w;
        return session.WaitForWindow(&w, title, 200, 100, 20s) ? w : ScreenWindow{};
    }
    // Whether the window went.
    bool Gone(const ScreenWindow& w) const {
        return ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& o : session.Windows())
                    if (o.id == w.id) return false;
                return true;
            },
            60s);
    }

    // The frame's places (its layout is fixed to the frame's corners).
    ScreenRect View() const { return ScreenRect{100, 80, 580, 380}; }
    // The Play button as it shows with the pointer away from it.
    ScreenImage PlayButtonImage() {
        session.MoveTo(View().CenterX(), View().CenterY());
        session.WaitForQuiet(PlayButton());
        return session.Grab(PlayButton());
    }
    ScreenRect PlayButton() const { return ScreenRect{frame.rect.Right() - 72, frame.rect.Bottom() - 20, 26, 16}; }
    void ClickPlay() { session.Click(frame.rect.Right() - 59, frame.rect.Bottom() - 12); }
    void ClickStep() { session.Click(frame.rect.Right() - 21, frame.rect.Bottom() - 12); }
    void ClickRewind() { session.Click(frame.rect.Right() - 100, frame.rect.Bottom() - 12); }
    void ClickFileMenu() {
        ScreenWindow bar;
        if (session.WaitForWindow(&bar, "Menu Bar", 100, 10, 5s)) session.Click(bar.rect.x + 8, bar.rect.CenterY());
    }

    // The shown windows that are neither the frame nor the menu bar: open
    // menus, dialogs.
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session.Windows())
            if (w.id != frame.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }
    bool WaitForMenu() {
        return ScreenSession::WaitUntil([&] { return !Others().empty(); }, 10s);
    }
    bool WaitNoMenu() {
        return ScreenSession::WaitUntil([&] { return Others().empty(); }, 10s);
    }
    // Whether the 3D view changes within `span`.
    int ViewChange(std::chrono::milliseconds span) {
        const ScreenImage before = session.Grab(View());
        std::this_thread::sleep_for(span);
        return session.Grab(View()).CountDifferent(before, ScreenRect{0, 0, View().width, View().height});
    }
};

// Play runs until the user pauses it (the program neither crashes nor
// freezes the display), the Play button keeps showing play while the scene
// plays, and the program rests when nothing plays.
TEST(ScreenPlay, PlaysTheSampleUntilPausedAndRestsOtherwise) {
    Started s(Screen(1600, 1000, {"sample.qcp"}));
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.SaveFrame("screen-play-loaded");
    const double idleLoaded = s.session.CpuShare(kCpuSpan);
    EXPECT_LT(idleLoaded, kIdleCpuLimit) << "idle right after start, with the sample loaded";
    const ScreenImage stopped = s.PlayButtonImage();

    s.ClickPlay();
    std::this_thread::sleep_for(2s);
    s.session.SaveFrame("screen-play-2s");
    ASSERT_TRUE(s.session.Alive()) << s.Why();
    EXPECT_GT(s.ViewChange(500ms), kMovedPixels) << "the sample's cube turns while it plays";

    // A click in the 3D view while the scene plays leaves it playing, and
    // the button says so.
    s.session.Click(s.View().x + 40, s.View().Bottom() - 40);
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(s.ViewChange(500ms), kMovedPixels) << "still playing after a click in the view";
    const ScreenImage playing = s.PlayButtonImage();
    EXPECT_GT(playing.CountDifferent(stopped, ScreenRect{0, 0, playing.width, playing.height}), 0)
        << "the Play button shows the playing state";
    s.session.SaveFrame("screen-play-clicked");

    s.ClickPlay();
    ASSERT_TRUE(s.session.WaitForQuiet(s.View())) << "pause stops the view";
    s.session.SaveFrame("screen-play-paused");
    const double idlePaused = s.session.CpuShare(kCpuSpan);
    EXPECT_LT(idlePaused, kIdleCpuLimit) << "idle while paused";
    std::printf("idle CPU (share of one core over 5 s): after start %.3f, paused %.3f\n", idleLoaded, idlePaused);

    // One step moves the scene once; the program takes Rewind after it.
    const ScreenImage paused = s.session.Grab(s.View());
    s.ClickStep();
    // On a busy machine the view can stay quiet for a moment before the
    // step's frame is drawn: wait for the change itself.
    EXPECT_TRUE(ScreenSession::WaitUntil(
        [&] {
            return s.session.Grab(s.View()).CountDifferent(paused, ScreenRect{0, 0, paused.width, paused.height}) > 0;
        },
        10s))
        << "a step";
    s.session.WaitForQuiet(s.View());
    s.ClickRewind();
    s.session.WaitForQuiet(s.View());
    s.session.SaveFrame("screen-play-rewound");
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

// The menu bar opens after a click anywhere in the frame (the 3D view, the
// level tree, the building blocks list, a frame tab), by mouse and by the
// menu keys.
TEST(ScreenMenus, OpenAfterClicksElsewhereByMouseAndKeys) {
    Started s(Screen(1600, 1000));
    ASSERT_TRUE(s.ok) << s.Why();
    struct Place {
        const char* name;
        int x, y;
    };
    const Place places[] = {
        {"3D view", 400, 300},
        {"level tree", 300, 600},
        {"building blocks list", 1200, 300},
        {"Level View tab", 180, 506},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        s.session.Click(p.x, p.y);
        s.ClickFileMenu();
        ASSERT_TRUE(s.WaitForMenu()) << "the File menu opens by mouse";
        s.session.SaveFrame(std::string("screen-menus-after-") + p.name);
        s.session.Key("Escape");
        s.session.Key("Escape");
        ASSERT_TRUE(s.WaitNoMenu());

        s.session.Click(p.x, p.y);
        s.session.Key("Alt+F");
        if (!s.WaitForMenu()) {
            s.session.SaveFrame(std::string("screen-menus-altf-failed-") + p.name);
            int code = -1;
            ADD_FAILURE() << "Alt+F opens the File menu; ended " << s.session.WaitExit(&code, 1s) << " code " << code
                          << "\n"
                          << s.Why();
        }
        s.session.Key("Escape");
        s.session.Key("Escape");
        ASSERT_TRUE(s.WaitNoMenu());
    }
    s.session.Click(400, 300);
    s.session.Key("F10");
    s.session.Key("Down");
    EXPECT_TRUE(s.WaitForMenu()) << "F10 then Down opens the first menu";
    s.session.Key("Escape");
    s.session.Key("Escape");
    ASSERT_TRUE(s.WaitNoMenu());

    // File > Exit by its letter ends the program.
    s.session.Key("Alt+F");
    ASSERT_TRUE(s.WaitForMenu());
    s.session.Key("x");
    int code = -1;
    ASSERT_TRUE(s.session.WaitExit(&code, 60s)) << "File > Exit by keys";
    EXPECT_EQ(code, 0) << s.Why();
}

// The frame is the display's size, so the status bar with Play, Step and
// Rewind is on screen; a close request while a menu is open ends the menu
// and the program.
class ScreenSize : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreenSize, TheFrameFitsTheDisplayAndClosesFromAnOpenMenu) {
    const auto [width, height] = GetParam();
    Started s(Screen(width, height));
    ASSERT_TRUE(s.ok) << s.Why();
    const std::string name = "screen-size-" + std::to_string(width) + "x" + std::to_string(height);
    s.session.SaveFrame(name);
    EXPECT_EQ(s.frame.rect.x, 0);
    EXPECT_EQ(s.frame.rect.y, 0);
    EXPECT_EQ(s.frame.rect.width, width);
    EXPECT_EQ(s.frame.rect.height, height);
    // The play buttons are drawn (not a flat area) at the screen's bottom right.
    EXPECT_GE(s.PlayButtonImage().Colours(ScreenRect{0, 0, 26, 16}), 2);

    s.ClickFileMenu();
    ASSERT_TRUE(s.WaitForMenu());
    s.session.RequestClose(s.frame.id);
    int code = -1;
    EXPECT_TRUE(s.session.WaitExit(&code, 60s)) << "a close request while a menu is open";
    EXPECT_EQ(code, 0) << s.Why();
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenSize, ::testing::Values(std::make_pair(1024, 768), std::make_pair(1920, 1080)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// A second instance says why it ends, and the first keeps running.
TEST(ScreenStart, ASecondInstanceSaysWhyItEnds) {
    Started s(Screen(1600, 1000));
    ASSERT_TRUE(s.ok) << s.Why();
    std::string output;
    EXPECT_EQ(s.session.RunAnother({}, &output), 0);
    EXPECT_NE(output.find("already running"), std::string::npos) << output;
    EXPECT_TRUE(s.session.Alive());
}

// The Preferences window, opened by the menu keys: its edit fields take
// typing, BackSpace and Delete, and its page chooser's list shows the pages.
TEST(ScreenPreferences, EditFieldsTakeKeysAndThePageListShowsThePages) {
    Started s(Screen(1600, 1000));
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(400, 300);
    s.session.Key("Alt+O");
    ASSERT_TRUE(s.WaitForMenu());
    s.session.Key("p");
    ScreenWindow prefs;
    ASSERT_TRUE(s.session.WaitForWindow(&prefs, "Preferences Setup", 300, 200, 20s)) << s.Why();
    s.session.WaitForQuiet(prefs.rect);
    s.session.SaveFrame("screen-prefs");

    // The "Fog Start" field of the first page; a caret blinks in it, so a
    // change counts when it is larger than the caret.
    constexpr int kCaretPixels = 20;
    const ScreenRect field{prefs.rect.x + 410, prefs.rect.y + 163, 70, 14};
    auto changedSince = [&](const ScreenImage& before) {
        return s.session.Grab(field).CountDifferent(before, ScreenRect{0, 0, field.width, field.height});
    };
    s.session.Click(field.CenterX(), field.CenterY());
    s.session.Key("End");
    const ScreenImage typedNothing = s.session.Grab(field);
    s.session.Type("7");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return changedSince(typedNothing) > kCaretPixels; }, 5s)) << "typing";
    const ScreenImage typed = s.session.Grab(field);
    s.session.Key("BackSpace");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return changedSince(typed) > kCaretPixels; }, 5s)) << "BackSpace";
    const ScreenImage erased = s.session.Grab(field);
    s.session.Key("Home");
    s.session.Key("Delete");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return changedSince(erased) > kCaretPixels; }, 5s)) << "Delete";
    s.session.SaveFrame("screen-prefs-typed");

    // The page chooser's arrow opens a list of several rows.
    constexpr int kSeveralRows = 3 * 12;
    s.session.Click(prefs.rect.Right() - 36, prefs.rect.y + 29);
    ScreenWindow list;
    ASSERT_TRUE(ScreenSession::WaitUntil(
        [&] {
            for (const ScreenWindow& w : s.Others())
                if (w.id != prefs.id) list = w;
            return list.id != 0;
        },
        10s));
    s.session.SaveFrame("screen-prefs-pages");
    EXPECT_GT(list.rect.height, kSeveralRows);
}

// A line of dark text on a light ground: the rectangle its ink covers and
// how many pixels are ink (the edges' grey too).
struct TextLine {
    ScreenRect box;
    int ink = 0;
};

// The lines of dark text in an image, top first, apart where a row holds
// no ink.
std::vector<TextLine> TextLines(const ScreenImage& image) {
    auto ink = [&](int x, int y) {
        const std::uint32_t p = image.At(x, y);
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0xC0;
    };
    std::vector<TextLine> lines;
    bool inLine = false;
    for (int y = 0; y < image.height; ++y) {
        int left = image.width, right = -1, count = 0;
        for (int x = 0; x < image.width; ++x)
            if (ink(x, y)) left = std::min(left, x), right = std::max(right, x), ++count;
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back(TextLine{ScreenRect{left, y, right - left + 1, 1}, 0});
        inLine = true;
        ScreenRect& box = lines.back().box;
        const int boxRight = std::max(box.Right(), right + 1);
        box.x = std::min(box.x, left);
        box.width = boxRight - box.x;
        box.height = y - box.y + 1;
        lines.back().ink += count;
    }
    return lines;
}

// A user's whole session, by the keyboard and the status bar: the sample
// opened through the File menu's dialog, played, paused, stepped, rewound,
// saved under a new name and the program left by File > Exit.
class ScreenScenario : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreenScenario, OpenPlayPauseStepRewindSaveAsExit) {
    const auto [width, height] = GetParam();
    const std::string name = "screen-scenario-" + std::to_string(width) + "x" + std::to_string(height);
    Started s(Screen(width, height));
    ASSERT_TRUE(s.ok) << s.Why();

    s.session.Click(s.View().CenterX(), s.View().CenterY());
    s.session.Key("Alt+F");
    ASSERT_TRUE(s.WaitForMenu());
    s.session.Key("l");
    const ScreenWindow open = s.Dialog("Open");
    ASSERT_NE(open.id, 0u) << "File > Load Composition shows the Open dialog";
    s.session.MoveTo(open.rect.CenterX(), open.rect.CenterY());
    // The dialog opens in the author's home folder: the sample is named
    // where the program's folder holds it.
    s.session.Type((zelktest::BinDir() / "sample.qcp").string() + "\n");
    ASSERT_TRUE(s.Gone(open));
    s.session.WaitForQuiet(s.frame.rect);
    s.session.SaveFrame(name + "-opened");

    s.ClickPlay();
    std::this_thread::sleep_for(2s);
    EXPECT_GT(s.ViewChange(500ms), kMovedPixels) << "the sample plays";
    s.session.SaveFrame(name + "-playing");
    s.ClickPlay();
    EXPECT_TRUE(s.session.WaitForQuiet(s.View())) << "paused";
    s.ClickStep();
    s.session.WaitForQuiet(s.View());
    s.ClickRewind();
    s.session.WaitForQuiet(s.View());
    ASSERT_TRUE(s.session.Alive()) << s.Why();

    const std::filesystem::path saved = s.session.Home() / "saved.qcp";
    ASSERT_NO_FATAL_FAILURE(s.SaveAs(saved));
    s.session.SaveFrame(name + "-saved");

    s.session.Click(s.View().CenterX(), s.View().CenterY());
    s.session.Key("Alt+F");
    ASSERT_TRUE(s.WaitForMenu());
    s.session.Key("x");
    int code = -1;
    ASSERT_TRUE(s.session.WaitExit(&code, 60s)) << "File > Exit";
    EXPECT_EQ(code, 0) << s.Why();
}

// Letters beyond ASCII, typed on the keyboard: a composition saved as
// "Bühne 1.qcp" by File > Save As lands on disk under that name (UTF-8), the
// Open dialog shows its folder's name as typed, and the file opens again
// from there.
TEST(ScreenNames, ANameBeyondAsciiIsTypedSavedListedAndOpened) {
    Started s(Screen(1024, 768));
    ASSERT_TRUE(s.ok) << s.Why();
    const std::string stage = "B\xC3\xBChne";  // "Bühne"
    const std::filesystem::path home = s.session.Home();
    std::filesystem::create_directory(home / stage);
    std::filesystem::create_directory(home / "Buhne");  // the same letters without the dots

    // File > Save As, the name typed into the dialog.
    const std::filesystem::path saved = home / stage / (stage + " 1.qcp");
    ASSERT_NO_FATAL_FAILURE(s.SaveAs(saved));
    s.session.SaveFrame("screen-names-saved");

    // File > Load Composition, in the folder that holds both stages.
    ScreenWindow open;
    ASSERT_NO_FATAL_FAILURE(s.OpenDialogIn(home, &open));
    s.session.SaveFrame("screen-names-listed");
    // The folders are listed first, by name: "Buhne", then "Bühne". The
    // two names take the same room when the second is drawn as typed, and
    // its dots make the difference.
    const ScreenRect names{open.rect.x + 36, open.rect.y + 58, 200, 64};
    const ScreenImage list = s.session.Grab(names);
    const std::vector<TextLine> lines = TextLines(list);
    ASSERT_GE(lines.size(), 2u) << "both folders are listed";
    EXPECT_EQ(lines[1].box.x, lines[0].box.x);
    EXPECT_EQ(lines[1].box.width, lines[0].box.width) << "\"B\xC3\xBChne\" is drawn as wide as \"Buhne\"";
    EXPECT_GT(lines[1].ink, lines[0].ink) << "with the dots above its u";

    s.session.Type(stage + "/" + stage + " 1.qcp\n");
    ASSERT_TRUE(s.Gone(open)) << "the typed name opens";
    s.session.WaitForQuiet(s.frame.rect);
    EXPECT_TRUE(s.Dialog("Error").id == 0u) << "no error box";
    ASSERT_TRUE(s.session.Alive()) << s.Why();
}

// A double click on a file in the Open dialog opens it, as Open would: the
// dialog goes and the composition is loaded.
TEST(ScreenDialogs, ADoubleClickOnAFileOpensIt) {
    Started s(Screen(1024, 768));
    ASSERT_TRUE(s.ok) << s.Why();
    const std::filesystem::path folder = s.session.Home() / "stage";
    std::filesystem::create_directory(folder);
    ASSERT_NO_FATAL_FAILURE(s.SaveAs(folder / "Double.qcp"));

    ScreenWindow open;
    ASSERT_NO_FATAL_FAILURE(s.OpenDialogIn(folder, &open));
    // The folder holds the one file: the list's first line.
    const ScreenRect names{open.rect.x + 36, open.rect.y + 58, 200, 64};
    const std::vector<TextLine> lines = TextLines(s.session.Grab(names));
    ASSERT_EQ(lines.size(), 1u) << "the file is listed";
    s.session.SaveFrame("screen-dialogs-open-listed");
    s.session.DoubleClick(names.x + lines[0].box.CenterX(), names.y + lines[0].box.CenterY());
    EXPECT_TRUE(s.Gone(open)) << "the double click opens the file";
    s.session.WaitForQuiet(s.frame.rect);
    EXPECT_EQ(s.Dialog("Error").id, 0u) << "no error box";
    ASSERT_TRUE(s.session.Alive()) << s.Why();
}

// Create Light starts on its checked type, which shows the focus; the arrow
// keys walk the types, checking each, and come back.
TEST(ScreenDialogs, CreateLightsArrowKeysWalkItsTypes) {
    Started s(Screen(1600, 1000, {"sample.qcp"}));
    ASSERT_TRUE(s.ok) << s.Why();
    // The layout's Create Light tool, on the panel below the menu bar.
    s.session.Click(41, 238);
    ScreenWindow dialog;
    bool answered = false;
    ASSERT_TRUE(ScreenSession::WaitUntil(
        [&] {
            for (const ScreenWindow& w : s.session.Windows()) {
                if (w.title == "Warning" && !answered) {
                    s.session.Key("Return");  // the lights are shown while authoring
                    answered = true;
                }
                if (w.title == "Create Light") dialog = w;
            }
            return dialog.id != 0;
        },
        30s))
        << "the Create Light dialog shows";
    s.session.WaitForQuiet(dialog.rect);
    const ScreenRect whole{0, 0, dialog.rect.width, dialog.rect.height};
    const ScreenImage first = s.session.Grab(dialog.rect);
    s.session.Key("Down");
    s.session.WaitForQuiet(dialog.rect);
    const ScreenImage second = s.session.Grab(dialog.rect);
    s.session.SaveFrame("screen-dialogs-create-light-down");
    // The check and the focus moved from the first type to the second.
    EXPECT_GT(second.CountDifferent(first, whole), kDrawn) << "Down moves to the next type";
    s.session.Key("Up");
    s.session.WaitForQuiet(dialog.rect);
    EXPECT_EQ(s.session.Grab(dialog.rect).CountDifferent(first, whole), 0) << "Up comes back to the first";
    s.session.Key("Escape");
    EXPECT_TRUE(s.Gone(dialog));
    ASSERT_TRUE(s.session.Alive()) << s.Why();
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenScenario,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1600, 1000),
                                           std::make_pair(1920, 1080)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
