// ZELK under a window manager (openbox) on a private X server: the program's
// windows tell the manager who owns them and which are modal, keep their
// stacking through clicks and dialogs, follow the manager's maximize,
// restore and minimize, and a modal dialog shuts out the menu bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// A loaded machine may take long to answer; every wait is for a condition.
constexpr auto kLimit = 30s;
// A restored frame's sizing border: its menu bar lies inside it.
constexpr int kSizingBorder = 4;
// The "Create Camera" button of the 3D layout's panel (the panel's button
// rectangle (9, 192, 30, 213) below the menu bar and the frame's tab).
constexpr int kCreateCameraX = 19, kCreateCameraY = 36 + 202;

struct UnderWindowManager {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    explicit UnderWindowManager(bool windowManager = true) : session(Options(windowManager)) {
        if (!session.ServerUp() || session.WindowManagerRunning() != windowManager) return;
        ok = session.WaitForProgramFrame(&frame);
        if (!ok) return;
        // A slow build still lays out its windows after the frame shows
        // and the screen stays still: the manager's requests wait for the
        // program to rest.
        session.WaitForQuiet(frame.rect);
        ScreenSession::WaitUntil([&] { return session.CpuShare(300ms) < 0.1; }, kLimit);
    }
    static ScreenOptions Options(bool windowManager) {
        ScreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.windowManager = windowManager;
        return o;
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }

    // The window titled `title` as shown now; id 0 when it is not.
    ScreenWindow Find(const std::string& title) const {
        for (const ScreenWindow& w : session.Windows())
            if (w.title == title) return w;
        return ScreenWindow{};
    }
    bool WaitForMenuBar(ScreenWindow* bar) {
        return ScreenSession::WaitUntil(
            [&] {
                *bar = Find("Menu Bar");
                return bar->id != 0;
            },
            kLimit);
    }
    // The shown windows that are neither the frame nor the menu bar.
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session.Windows())
            if (w.id != frame.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }
    std::string Listing() const {
        std::string out;
        for (const ScreenWindow& w : session.Windows())
            out += std::to_string(w.id) + " '" + w.title + "' " + std::to_string(w.rect.x) + "," +
                   std::to_string(w.rect.y) + " " + std::to_string(w.rect.width) + "x" + std::to_string(w.rect.height) +
                   "\n";
        return out;
    }
    // Whether the window `id` is the topmost window the manager stacks.
    bool OnTop(unsigned long id) const {
        const std::vector<ScreenWindow> shown = session.Windows();
        return !shown.empty() && shown.back().id == id;
    }
    // Whether the menu bar's titles are drawn on the screen: white text on
    // black, far more than one colour.
    bool MenuTitlesShown() {
        ScreenWindow bar;
        if (!WaitForMenuBar(&bar)) return false;
        const ScreenRect titles{bar.rect.x, bar.rect.y, 200, bar.rect.height};
        return ScreenSession::WaitUntil(
            [&] {
                return session.Grab(titles).Colours(ScreenRect{0, 0, titles.width, titles.height}) >= 2;
            },
            kLimit);
    }
    bool ClickFile() {
        ScreenWindow bar;
        if (!WaitForMenuBar(&bar)) return false;
        session.Click(bar.rect.x + 8, bar.rect.CenterY());
        return true;
    }
    bool WaitForWindowTitled(ScreenWindow* found, const std::string& title) {
        return ScreenSession::WaitUntil(
            [&] {
                *found = Find(title);
                return found->id != 0;
            },
            kLimit);
    }
    bool WaitGone(unsigned long id) {
        return ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& w : session.Windows())
                    if (w.id == id) return false;
                return true;
            },
            kLimit);
    }
    bool WaitFrameRect(const ScreenRect& r) {
        return ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& w : session.Windows())
                    if (w.id == frame.id) {
                        frame = w;
                        return w.rect.x == r.x && w.rect.y == r.y && w.rect.width == r.width &&
                               w.rect.height == r.height;
                    }
                return false;
            },
            kLimit);
    }
    // The status bar's Play button, drawn at the frame's bottom right: the
    // views were laid out for the frame's size.
    ScreenRect PlayButton() const { return ScreenRect{frame.rect.Right() - 72, frame.rect.Bottom() - 20, 26, 16}; }
    bool PlayButtonDrawn() {
        return ScreenSession::WaitUntil(
            [&] {
                const ScreenRect r = PlayButton();
                return session.Grab(r).Colours(ScreenRect{0, 0, r.width, r.height}) >= 2;
            },
            kLimit);
    }
};

// The menu bar belongs to the frame for the window manager; a click in the
// 3D view leaves the bar and its titles above the frame, and File opens by
// mouse after it.
TEST(WindowManagerScreen, MenuBarStaysAboveTheFrameAndOpensAfterAClickInTheView) {
    UnderWindowManager s;
    ASSERT_TRUE(s.ok) << s.Why();
    ScreenWindow bar;
    ASSERT_TRUE(s.WaitForMenuBar(&bar));
    EXPECT_EQ(s.session.Hints(bar.id).transientFor, s.frame.id) << "the menu bar names the frame its owner";
    EXPECT_FALSE(s.session.Hints(s.frame.id).transientFor);

    s.session.Click(400, 300);
    s.session.WaitForQuiet(s.frame.rect);
    EXPECT_TRUE(s.MenuTitlesShown()) << "the menu titles are still drawn after a click in the frame";
    ASSERT_TRUE(s.ClickFile());
    const bool opened = ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit);
    s.session.SaveFrame("wm-file-menu-clicked");
    ASSERT_TRUE(opened) << "File opens by mouse\n" << s.Listing() << s.Why();
    const ScreenWindow menu = s.Others().front();
    EXPECT_TRUE(s.session.Hints(menu.id).overrideRedirect) << "a menu is a popup the window manager leaves alone";
    s.session.SaveFrame("wm-file-menu");
    s.session.Key("Escape");
    s.session.Key("Escape");
    EXPECT_TRUE(s.WaitGone(menu.id)) << s.Listing();
}

// Create Camera's dialog is modal for the window manager, shows on top of
// the frame, away from the menu bar, and its OK takes the first click.
TEST(WindowManagerScreen, CreateCameraDialogIsOnTopAndTakesTheFirstClick) {
    UnderWindowManager s;
    ASSERT_TRUE(s.ok) << s.Why();
    ScreenWindow bar;
    ASSERT_TRUE(s.WaitForMenuBar(&bar));
    s.session.Click(400, 300);
    s.session.Click(kCreateCameraX, kCreateCameraY);
    ScreenWindow dialog;
    if (!s.WaitForWindowTitled(&dialog, "Create Camera")) {
        // The tool asks once the view is clicked.
        s.session.Click(400, 300);
        ASSERT_TRUE(s.WaitForWindowTitled(&dialog, "Create Camera")) << s.Why();
    }
    s.session.WaitForQuiet(dialog.rect);
    // Where it shows once drawn: the window manager frames and places a new
    // window just after it first appears, and the first look can see it
    // before that.
    dialog = s.Find("Create Camera");
    ASSERT_NE(dialog.id, 0u) << s.Listing();
    s.session.WaitForQuiet(dialog.rect);
    s.session.SaveFrame("wm-create-camera");
    const zelktest::ScreenWindowHints hints = s.session.Hints(dialog.id);
    EXPECT_TRUE(hints.modal);
    EXPECT_TRUE(hints.dialogType);
    EXPECT_EQ(hints.transientFor, s.frame.id);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return s.OnTop(dialog.id); }, kLimit)) << "the dialog is on top\n"
                                                                                      << s.Listing();
    EXPECT_FALSE(dialog.rect.y < bar.rect.Bottom() && dialog.rect.x < bar.rect.Right())
        << "the dialog does not cover the menu bar";

    // OK: the dialog's default button, at its bottom left.
    s.session.Click(dialog.rect.x + 45, dialog.rect.Bottom() - 22);
    EXPECT_TRUE(s.WaitGone(dialog.id)) << "one click on OK ends the dialog";
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

// The window manager restores, sizes, maximizes and restores the frame
// again; each time the views are laid out for the frame's new size.
TEST(WindowManagerScreen, FrameFollowsTheWindowManagersMaximizeAndRestore) {
    UnderWindowManager s;
    ASSERT_TRUE(s.ok) << s.Why();
    const ScreenRect full{0, 0, kWidth, kHeight};
    EXPECT_TRUE(s.session.Hints(s.frame.id).maximized) << "the frame starts maximized";

    s.session.WmMaximize(s.frame.id, false);
    const ScreenRect smaller{120, 90, 1100, 700};
    s.session.WmMoveResize(s.frame.id, smaller);
    ASSERT_TRUE(s.WaitFrameRect(smaller)) << "the window manager sizes the frame";
    EXPECT_TRUE(s.PlayButtonDrawn()) << "the status bar follows the smaller frame";
    ScreenWindow bar;
    EXPECT_TRUE(ScreenSession::WaitUntil(
        [&] {
            return s.WaitForMenuBar(&bar) && bar.rect.x == smaller.x + kSizingBorder + 16 &&
                   bar.rect.y == smaller.y + kSizingBorder;
        },
        kLimit))
        << "the menu bar follows the frame\n"
        << s.Listing();
    s.session.SaveFrame("wm-frame-restored");

    s.session.WmMaximize(s.frame.id, true);
    ASSERT_TRUE(s.WaitFrameRect(full)) << "maximized by the window manager";
    EXPECT_TRUE(s.PlayButtonDrawn()) << "the status bar follows the maximized frame";
    s.session.SaveFrame("wm-frame-maximized");

    s.session.WmMaximize(s.frame.id, false);
    EXPECT_TRUE(s.WaitFrameRect(smaller)) << "restored to where it was";
    EXPECT_TRUE(s.PlayButtonDrawn());
    EXPECT_TRUE(s.MenuTitlesShown());
}

// Minimized by the window manager the frame takes its menu bar along; made
// active again both come back.
TEST(WindowManagerScreen, MinimizedAndRestoredWithItsMenuBar) {
    UnderWindowManager s;
    ASSERT_TRUE(s.ok) << s.Why();
    ScreenWindow bar;
    ASSERT_TRUE(s.WaitForMenuBar(&bar));
    s.session.WmMinimize(s.frame.id);
    EXPECT_TRUE(s.WaitGone(s.frame.id)) << "the frame is minimized";
    EXPECT_TRUE(s.WaitGone(bar.id)) << "its menu bar goes with it";
    s.session.SaveFrame("wm-minimized");

    s.session.WmActivate(s.frame.id);
    EXPECT_TRUE(s.WaitFrameRect(ScreenRect{0, 0, kWidth, kHeight})) << "the frame is back, maximized as it was";
    EXPECT_TRUE(s.WaitForMenuBar(&bar)) << "and its menu bar with it";
    EXPECT_TRUE(s.MenuTitlesShown());
    EXPECT_TRUE(s.PlayButtonDrawn());
    s.session.SaveFrame("wm-unminimized");
}

// While the Open dialog is up the menu bar opens nothing, and File > Exit
// cannot be chosen to run once the dialog is cancelled; with a window
// manager and without.
class ModalScreen : public ::testing::TestWithParam<bool> {};

TEST_P(ModalScreen, MenuBarOpensNothingWhileAModalDialogIsUp) {
    UnderWindowManager s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.Click(400, 300);
    s.session.Key("Alt+F");
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit));
    s.session.Key("l");
    ScreenWindow open;
    ASSERT_TRUE(s.WaitForWindowTitled(&open, "Open")) << "File > Load Composition shows the Open dialog";
    s.session.WaitForQuiet(open.rect);

    // The bar by mouse and by its keys: no menu comes while the dialog is up.
    ASSERT_TRUE(s.ClickFile());
    s.session.Key("Alt+F");
    s.session.Key("x");
    constexpr auto kNoMenu = 3s;
    EXPECT_FALSE(ScreenSession::WaitUntil(
        [&] {
            for (const ScreenWindow& w : s.Others())
                if (w.id != open.id) return true;
            return false;
        },
        kNoMenu))
        << "a menu opened over the modal dialog\n"
        << s.Listing();
    s.session.SaveFrame("wm-open-dialog-bar-clicked");

    s.session.MoveTo(open.rect.CenterX(), open.rect.CenterY());
    s.session.Key("Escape");
    ASSERT_TRUE(s.WaitGone(open.id));
    // The program still runs: nothing queued an exit.
    s.session.Click(400, 300);
    s.session.Key("Alt+F");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "the bar works again";
    s.session.Key("Escape");
    s.session.Key("Escape");
    EXPECT_TRUE(s.session.Alive()) << s.Why();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ModalScreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithOne" : "WithoutOne"; });

}  // namespace
