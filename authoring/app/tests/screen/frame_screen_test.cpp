// ZELK's frame made smaller, maximized, restored and minimized on a private
// X server, by its own caption buttons and by a window manager (openbox),
// with a task bar along the screen's bottom and without one: the views take
// the first left click after each change, a maximized frame fills what the
// task bar leaves free with its status bar inside, the caption button shows
// what its click will do, and the menu bar keeps out of the task bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenTest.h"

// The X client library last: its macros (None, Bool, Status) name types of
// the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

namespace {

using namespace screentest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kTaskBarHeight = 40;
constexpr auto kLimit = 30s;

// Places of the frame laid out from its start at 1600 x 1000 (the boundary
// of the lower pane stays where it was made when the frame changes size):
// the lower pane's tabs, a place on the first script's band, the box of its
// lower block (Wait Message) once the graph is drawn, and a row of the level
// view (the sample's "Trans-Place" folder).
constexpr int kSchematicTabX = 60, kSchematicTabY = 507;
constexpr int kLevelTabX = 180, kLevelTabY = 506;
constexpr int kBandX = 500, kBandY = 580;
constexpr int kBoxX = 257, kBoxY = 766;
const ScreenRect kBox{kBoxX - 60, kBoxY - 16, 120, 32};
constexpr int kRowX = 160, kRowY = 621;
const ScreenRect kRow{20, kRowY - 9, 400, 18};
const ScreenRect kLowerPane{150, 540, 1000, 200};
// The 3D view's Select tool, the sample's cube and the view around it.
constexpr int kSelectToolX = 41, kSelectToolY = 68;
constexpr int kCubeX = 438, kCubeY = 250;
const ScreenRect kCube{330, 180, 220, 150};
// The 3D layout and the organizer, above the lower pane's boundary, and the
// 3D layout's tool palette (the narrow strip left of it is left undrawn).
const ScreenRect kUpperFrames{0, 16, kWidth, 470};
const ScreenRect kToolPalette{6, 40, 71, 360};

// The window manager's side of the test: whether one runs, and whether a
// task bar keeps a strip of the screen's bottom from the other windows.
enum class Desk { Bare, Manager, ManagerAndTaskBar };

std::string DeskName(Desk d) {
    switch (d) {
    case Desk::Bare:
        return "WithoutWindowManager";
    case Desk::Manager:
        return "WithWindowManager";
    default:
        return "WithWindowManagerAndTaskBar";
    }
}

// A task bar: a dock window of the test's own connection that keeps
// `height` rows along the screen's bottom from other windows.
struct TaskBar {
    Display* d = nullptr;
    TaskBar(const std::string& display, int height) : d(XOpenDisplay(display.c_str())) {
        if (!d) return;
        auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
        ::Window bar = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, kHeight - height, kWidth,
                                           static_cast<unsigned>(height), 0, 0, 0x303030);
        Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(d, bar, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&dock), 1);
        long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, kWidth - 1};
        XChangeProperty(d, bar, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(strut), 12);
        XChangeProperty(d, bar, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(strut), 4);
        // Where it is put, not where the window manager would place it.
        XSizeHints place{};
        place.flags = USPosition | USSize;
        place.x = 0;
        place.y = kHeight - height;
        place.width = kWidth;
        place.height = height;
        XSetWMNormalHints(d, bar, &place);
        XMapWindow(d, bar);
        XSync(d, False);
    }
    ~TaskBar() {
        if (d) XCloseDisplay(d);
    }
};

// The program on its screen with the sample opened, the frame drawn.
struct Framed {
    Desk desk;
    ScreenSession session;
    std::unique_ptr<TaskBar> bar;
    ScreenWindow frame;
    bool ok = false;

    explicit Framed(Desk d) : desk(d), session(Options(d != Desk::Bare)) {
        if (!session.ServerUp() || session.WindowManagerRunning() != (d != Desk::Bare)) return;
        if (d == Desk::ManagerAndTaskBar) {
            bar = std::make_unique<TaskBar>(session.DisplayName(), kTaskBarHeight);
            if (!bar->d) return;
        }
        if (!session.Start()) return;
        ok = session.WaitForProgramFrame(&frame);
        if (ok) ok = WaitFrame(Full());
        if (ok) Settle(frame.rect);
    }
    static ScreenOptions Options(bool windowManager) {
        ScreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.args = {"sample.qcp"};
        o.start = false;
        o.windowManager = windowManager;
        return o;
    }
    std::string Why() const { return session.Error() + "\n" + session.Output(); }
    void Settle(const ScreenRect& r) { session.WaitForQuiet(r, 800ms, 30s); }

    // What a maximized frame covers: the screen without the task bar.
    ScreenRect Full() const {
        return ScreenRect{0, 0, kWidth, kHeight - (desk == Desk::ManagerAndTaskBar ? kTaskBarHeight : 0)};
    }
    // The frame as shown now; an empty rectangle while it is not shown.
    ScreenRect FrameRect() const {
        for (const ScreenWindow& w : session.Windows())
            if (w.id == frame.id) return w.rect;
        return ScreenRect{};
    }
    // The frame's place once it stays put (a window manager may move it
    // after it was sized).
    ScreenRect SettledFrameRect() const {
        ScreenRect last = FrameRect();
        ScreenSession::WaitUntil(
            [&] {
                std::this_thread::sleep_for(300ms);
                const ScreenRect now = FrameRect();
                const bool same = now.x == last.x && now.y == last.y && now.width == last.width &&
                                  now.height == last.height && now.width > 0;
                last = now;
                return same;
            },
            kLimit);
        return last;
    }
    bool WaitFrame(const ScreenRect& r) {
        return ScreenSession::WaitUntil(
            [&] {
                const ScreenRect now = FrameRect();
                if (now.x != r.x || now.y != r.y || now.width != r.width || now.height != r.height) return false;
                frame.rect = now;
                return true;
            },
            kLimit);
    }
    ScreenWindow MenuBar() const {
        ScreenWindow found;
        ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& w : session.Windows())
                    if (w.title == "Menu Bar") found = w;
                return found.id != 0;
            },
            kLimit);
        return found;
    }

    int Changed(const ScreenImage& before, const ScreenRect& r) const {
        return session.Grab(r).CountDifferent(before, ScreenRect{0, 0, r.width, r.height});
    }
    bool ComesToDiffer(const ScreenImage& before, const ScreenRect& r, int atLeast) const {
        return ScreenSession::WaitUntil([&] { return Changed(before, r) > atLeast; }, kLimit);
    }
    bool ComesBackTo(const ScreenImage& before, const ScreenRect& r, int below) const {
        return ScreenSession::WaitUntil([&] { return Changed(before, r) < below; }, kLimit);
    }

    // The caption button that maximizes or restores: the control bar's
    // second button from the frame's right end.
    ScreenRect CaptionButton() const { return ScreenRect{frame.rect.Right() - 36, frame.rect.y + 1, 16, 13}; }
    // The status bar's Play button at the frame's bottom right.
    ScreenRect PlayButton() const { return ScreenRect{frame.rect.Right() - 72, frame.rect.Bottom() - 20, 26, 16}; }

    // The schematic shown in the lower pane with the first script's graph
    // drawn (a double click on the band shows it).
    bool ShowSchematicGraph() {
        Settle(kLowerPane);
        ScreenImage before = session.Grab(kLowerPane);
        session.Click(kSchematicTabX, kSchematicTabY);
        if (!ComesToDiffer(before, kLowerPane, 20 * kDrawn)) return false;
        Settle(kLowerPane);
        session.DoubleClick(kBandX, kBandY);
        const bool drawn = ScreenSession::WaitUntil(
            [&] {
                return session.Grab(kBox).Colours(ScreenRect{0, 0, kBox.width, kBox.height}) >= 3;
            },
            kLimit);
        Settle(kLowerPane);
        return drawn;
    }

    // The frame restored and made `width` x `height`, by its caption
    // buttons and its sizing border's corner or by the window manager; true
    // once it has that size and is drawn.
    bool MakeSmaller(bool byWindowManager, int width, int height) {
        const ScreenRect full = Full();
        if (byWindowManager) {
            session.WmMaximize(frame.id, false);
            if (!ScreenSession::WaitUntil([&] { return !session.Hints(frame.id).maximized; }, kLimit)) return false;
            session.WmMoveResize(frame.id, ScreenRect{120, 90, width, height});
        } else {
            Settle(CaptionButton());
            const ScreenImage restoreIcon = session.Grab(CaptionButton());
            session.Click(CaptionButton().CenterX(), CaptionButton().CenterY());
            // Restored, the button shows Max instead.
            if (!ComesToDiffer(restoreIcon, CaptionButton(), 5)) return false;
            if (session.WindowManagerRunning() &&
                !ScreenSession::WaitUntil([&] { return !session.Hints(frame.id).maximized; }, kLimit))
                return false;
            const ScreenRect restored = SettledFrameRect();
            // Its sizing border's corner, taken two pixels in.
            session.Drag(restored.Right() - 2, restored.Bottom() - 2, restored.x + width - 2, restored.y + height - 2,
                         1, 12);
        }
        if (!ScreenSession::WaitUntil(
                [&] {
                    const ScreenRect now = FrameRect();
                    return now.width == width && now.height == height && now.width < full.width;
                },
                kLimit))
            return false;
        frame.rect = SettledFrameRect();
        Settle(frame.rect);
        return true;
    }
    // The frame maximized by its caption button or by the window manager;
    // true once it is maximized and drawn again.
    bool Maximize(bool byWindowManager) {
        const ScreenRect full = Full();
        if (byWindowManager)
            session.WmMaximize(frame.id, true);
        else
            session.Click(CaptionButton().CenterX(), CaptionButton().CenterY());
        if (!WaitFrame(full)) return false;
        session.MoveTo(full.CenterX(), full.y + 4);
        Settle(full);
        return true;
    }
    // The frame restored and made smaller, then maximized again.
    bool RestoreAndMaximize(bool byWindowManager) {
        return MakeSmaller(byWindowManager, 1100, 700) && Maximize(byWindowManager);
    }

    // One left click at (x, y) changes what `r` shows (the mouse is there
    // before the click, so that a hover's drawing is not taken for it).
    bool OneClickChanges(int x, int y, const ScreenRect& r) {
        session.MoveTo(x, y);
        Settle(r);
        const ScreenImage before = session.Grab(r);
        session.Press(1);
        session.Release(1);
        return ComesToDiffer(before, r, kDrawn);
    }
};

struct Change {
    Desk desk;
    bool byWindowManager;
};

std::string ChangeName(const ::testing::TestParamInfo<Change>& info) {
    return DeskName(info.param.desk) + (info.param.byWindowManager ? "ByTheWindowManager" : "ByItsButtons");
}

class FrameChangeScreen : public ::testing::TestWithParam<Change> {};

// After the frame was restored, made smaller and maximized again, one left
// click on a box of the schematic selects it; the level view's rows and the
// 3D view's objects take their first click too.
TEST_P(FrameChangeScreen, TheFirstClickInAViewAfterRestoreAndMaximizeIsTaken) {
    Framed s(GetParam().desk);
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.SaveFrame("frame-start");
    ASSERT_TRUE(s.ShowSchematicGraph()) << s.Why();
    s.session.SaveFrame("frame-schematic-shown");

    ASSERT_TRUE(s.RestoreAndMaximize(GetParam().byWindowManager)) << s.Why();
    s.session.SaveFrame("frame-maximized-again");
    EXPECT_TRUE(s.OneClickChanges(kBoxX, kBoxY, kBox)) << "one click selects the schematic's box";
    s.session.SaveFrame("frame-box-clicked");

    ScreenImage pane = s.session.Grab(kLowerPane);
    s.session.Click(kLevelTabX, kLevelTabY);
    ASSERT_TRUE(s.ComesToDiffer(pane, kLowerPane, 20 * kDrawn)) << "the level view shows";
    s.Settle(kLowerPane);
    ASSERT_TRUE(s.RestoreAndMaximize(GetParam().byWindowManager)) << s.Why();
    EXPECT_TRUE(s.OneClickChanges(kRowX, kRowY, kRow)) << "one click selects the level view's row";
    s.session.SaveFrame("frame-row-clicked");

    // The 3D view's Select tool chosen before the change.
    s.session.Click(kSelectToolX, kSelectToolY);
    s.Settle(kCube);
    ASSERT_TRUE(s.RestoreAndMaximize(GetParam().byWindowManager)) << s.Why();
    EXPECT_TRUE(s.OneClickChanges(kCubeX, kCubeY, kCube)) << "one click selects the 3D view's cube";
    s.session.SaveFrame("frame-cube-clicked");
}

// Made very short (202 rows, then the smallest size, by its sizing border's
// corner or by the window manager) and maximized again, the frame shows the
// 3D layout and the organizer as high as they were: the boundary below them
// stays where the user had it while the frame is too short to show it
// there, and what is laid out again is drawn again, the 3D layout's tool
// palette whole. Options > Refresh Windows draws them the same.
TEST_P(FrameChangeScreen, MadeVeryShortThenMaximizedTheUpperFramesComeBackAtTheirHeight) {
    Framed s(GetParam().desk);
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.MoveTo(s.Full().CenterX(), s.Full().y + 4);
    s.Settle(kUpperFrames);
    const ScreenImage upper = s.session.Grab(kUpperFrames);
    const ScreenImage palette = s.session.Grab(kToolPalette);

    for (const auto& [width, height] : {std::pair{1502, 202}, std::pair{400, 82}}) {
        SCOPED_TRACE(height);
        ASSERT_TRUE(s.MakeSmaller(GetParam().byWindowManager, width, height))
            << s.FrameRect().width << "x" << s.FrameRect().height << "\n"
            << s.Why();
        s.session.SaveFrame("frame-short");
        ASSERT_TRUE(s.Maximize(GetParam().byWindowManager)) << s.Why();
        EXPECT_TRUE(s.ComesBackTo(upper, kUpperFrames, kUpperFrames.width * kUpperFrames.height / 50))
            << "the 3D layout and the organizer are shown at their earlier height";
        EXPECT_TRUE(s.ComesBackTo(palette, kToolPalette, 3)) << "the tool palette is drawn whole";
        s.session.SaveFrame("frame-short-maximized");
    }
    s.session.Key("Alt+O");
    s.session.Key("r");
    s.Settle(s.Full());
    EXPECT_TRUE(s.ComesBackTo(palette, kToolPalette, 3)) << "Refresh Windows draws the tool palette whole";
    s.session.SaveFrame("frame-short-refreshed");
}

// The boundary above the lower pane dragged up (Alt and a drag of the
// schematic's tab) and down again: the 3D layout's tool palette, covered
// and uncovered again, is drawn whole. (A window manager takes Alt and a
// drag for its own.)
TEST(FrameBoundaryScreen, DraggedUpAndDownAgainTheToolPaletteIsDrawnWhole) {
    Framed s(Desk::Bare);
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.MoveTo(s.Full().CenterX(), s.Full().y + 4);
    s.Settle(kToolPalette);
    const ScreenImage palette = s.session.Grab(kToolPalette);
    for (const auto& [from, to] : {std::pair{kSchematicTabY, 120}, std::pair{120, kSchematicTabY}}) {
        s.session.KeyDown("Alt_L");
        s.session.Drag(kSchematicTabX, from, kSchematicTabX, to, 1, 12);
        s.session.KeyUp("Alt_L");
        s.session.MoveTo(s.Full().CenterX(), s.Full().y + 4);
        s.Settle(s.Full());
    }
    s.session.SaveFrame("frame-boundary-dragged");
    EXPECT_TRUE(s.ComesBackTo(palette, kToolPalette, 3)) << "the tool palette is drawn whole";
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameChangeScreen,
                         ::testing::Values(Change{Desk::Bare, false}, Change{Desk::Manager, false},
                                           Change{Desk::Manager, true}, Change{Desk::ManagerAndTaskBar, false},
                                           Change{Desk::ManagerAndTaskBar, true}),
                         ChangeName);

class FrameManagerScreen : public ::testing::TestWithParam<Desk> {};

// Maximized by the window manager the frame fills what the task bar leaves
// free, laid out for it: its status bar's Play button shows inside, as it
// did at the start. The caption button follows: Max once the manager
// restored the frame (and its one click maximizes it), Restore once it
// maximized it.
TEST_P(FrameManagerScreen, MaximizedByTheWindowManagerItsStatusBarIsInsideAndItsButtonFollows) {
    Framed s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    const ScreenRect full = s.Full();
    s.Settle(s.PlayButton());
    const ScreenImage play = s.session.Grab(s.PlayButton());
    const ScreenImage restoreIcon = s.session.Grab(s.CaptionButton());
    EXPECT_GE(play.Colours(ScreenRect{0, 0, play.width, play.height}), 2) << "the Play button is drawn at the start";

    s.session.WmMaximize(s.frame.id, false);
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.session.Hints(s.frame.id).maximized; }, kLimit));
    s.session.WmMoveResize(s.frame.id, ScreenRect{100, 80, 1000, 640});
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return s.FrameRect().width == 1000; }, kLimit));
    s.frame.rect = s.FrameRect();
    s.Settle(s.frame.rect);
    EXPECT_TRUE(s.ComesToDiffer(restoreIcon, s.CaptionButton(), 5)) << "restored, the caption button shows Max";
    s.session.SaveFrame("frame-wm-restored");

    s.session.WmMaximize(s.frame.id, true);
    ASSERT_TRUE(s.WaitFrame(full)) << "maximized over what the task bar leaves free";
    s.session.MoveTo(full.CenterX(), full.y + 4);
    EXPECT_TRUE(s.ComesBackTo(play, s.PlayButton(), 3)) << "the Play button is inside the maximized frame";
    EXPECT_TRUE(s.ComesBackTo(restoreIcon, s.CaptionButton(), 3)) << "maximized, the caption button shows Restore";
    s.session.SaveFrame("frame-wm-maximized");

    // Restored by the manager once more, one click on the caption button
    // maximizes the frame.
    s.session.WmMaximize(s.frame.id, false);
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return s.FrameRect().width == 1000; }, kLimit));
    s.frame.rect = s.FrameRect();
    s.Settle(s.frame.rect);
    s.session.Click(s.CaptionButton().CenterX(), s.CaptionButton().CenterY());
    EXPECT_TRUE(s.WaitFrame(full)) << "one click on Max maximizes the frame";
    s.session.MoveTo(full.CenterX(), full.y + 4);
    EXPECT_TRUE(s.ComesBackTo(play, s.PlayButton(), 3)) << "with its Play button inside";
}

// Minimized by its own button and brought back by the task bar (the window
// manager's activation), the frame is maximized as it was with its status
// bar inside, its menu bar has still no task bar button of its own, and the
// schematic takes the first click.
TEST_P(FrameManagerScreen, MinimizedAndBroughtBackTheMenuBarHasNoButtonAndTheSchematicTakesTheFirstClick) {
    Framed s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    ASSERT_TRUE(s.ShowSchematicGraph()) << s.Why();
    s.Settle(s.PlayButton());
    const ScreenImage play = s.session.Grab(s.PlayButton());
    const ScreenWindow bar = s.MenuBar();
    ASSERT_NE(bar.id, 0u);
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return s.session.Hints(bar.id).skipTaskbar; }, kLimit));

    // Minimize: the control bar's third button from the right.
    s.session.Click(s.frame.rect.Right() - 46, s.frame.rect.y + 7);
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return s.FrameRect().width == 0; }, kLimit)) << "minimized";
    s.session.WmActivate(s.frame.id);
    ASSERT_TRUE(s.WaitFrame(s.Full())) << "back, maximized as it was";
    const ScreenWindow back = s.MenuBar();
    ASSERT_EQ(back.id, bar.id);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return s.session.Hints(bar.id).skipTaskbar; }, 5s))
        << "the menu bar has no task bar button after the frame came back";
    s.session.MoveTo(s.frame.rect.CenterX(), s.frame.rect.y + 4);
    EXPECT_TRUE(s.ComesBackTo(play, s.PlayButton(), 3)) << "the Play button is inside the frame brought back";
    s.Settle(s.frame.rect);
    EXPECT_TRUE(s.OneClickChanges(kBoxX, kBoxY, kBox)) << "one click selects the schematic's box";
    s.session.SaveFrame("frame-unminimized-box-clicked");
}

// Restored by the window manager, the frame has its sizing border as after
// its own Restore button: a drag of its lower right corner makes it
// smaller.
TEST_P(FrameManagerScreen, RestoredByTheWindowManagerItsCornerSizesIt) {
    Framed s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    s.session.WmMaximize(s.frame.id, false);
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.session.Hints(s.frame.id).maximized; }, kLimit));
    const ScreenRect restored = s.SettledFrameRect();
    s.Settle(restored);
    s.session.SaveFrame("frame-wm-restored-border");
    s.session.Drag(restored.Right() - 2, restored.Bottom() - 2, restored.Right() - 202, restored.Bottom() - 102, 1, 12);
    EXPECT_TRUE(ScreenSession::WaitUntil(
        [&] {
            const ScreenRect now = s.FrameRect();
            return now.width == restored.width - 200 && now.height == restored.height - 100;
        },
        kLimit))
        << "the corner's drag sizes the frame: " << s.FrameRect().width << "x" << s.FrameRect().height << " from "
        << restored.width << "x" << restored.height;
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameManagerScreen, ::testing::Values(Desk::Manager, Desk::ManagerAndTaskBar),
                         [](const auto& info) { return DeskName(info.param); });

}  // namespace
