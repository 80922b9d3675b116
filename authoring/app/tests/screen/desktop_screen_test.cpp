// ZELK among the desktop's own ways, on a private X server, with a window
// manager (openbox) and without: a German keyboard's AltGr types its
// characters while Alt alone opens the menus; the window manager's Alt and
// a button between Alt's press and release open no menu, and the views are
// drawn after the frame is maximized again; a hand's quick move from a
// menu's title into its items keeps that menu open; the click that follows
// Escape on an open menu reaches what it lands on, and so do clicks a busy
// program reads late, together with the input before them; files dropped
// from a desktop's file manager (the XDND protocol, spoken here by a small
// client of the test's own) become textures, and what cannot be used is
// named in the status line; the menu bar has no task bar button; question
// boxes open over the frame.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zelktest/CompositionFile.h"
#include "zelktest/ScreenTest.h"

// The X client library last: its macros (None, Bool, Status) name types of
// the test framework.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

namespace {

using namespace screentest;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr auto kLimit = 30s;
// A restored frame's sizing border.
constexpr int kSizingBorder = 4;

// The 3D view's render area, the lower pane's tabs and the place the pane's
// view shows in, and the status bar's pane of messages (the frame maximized).
const ScreenRect kView{100, 80, 580, 380};
constexpr int kSchematicTabX = 60, kSchematicTabY = 507;
constexpr int kLevelTabX = 180, kLevelTabY = 506;
const ScreenRect kLowerPane{150, 540, 1000, 260};
// The level's row of the level view (its name), and its branch below it.
constexpr int kLevelRowX = 130, kLevelRowY = 560;
const ScreenRect kLevelBranch{90, 572, 300, 60};
const ScreenRect kStatusMessage{1190, kHeight - 22, 210, 18};
// A place of the status bar where a click changes nothing.
constexpr int kQuietX = 700, kQuietY = kHeight - 12;

// The test's own connection to the server, for what the session does not
// offer: keys by key code and a desktop's side of a drag and drop.
struct Client {
    Display* d = nullptr;
    explicit Client(const std::string& name) : d(XOpenDisplay(name.c_str())) {}
    ~Client() {
        if (d) XCloseDisplay(d);
    }
    Atom A(const char* name) const { return XInternAtom(d, name, False); }

    // The key that the layout gives `sym` on its first level, the keyboard's
    // real one when several carry it (a layout also puts some on keys no
    // keyboard has, which the program never hears of).
    KeyCode KeyOf(KeySym sym) const {
        int low = 0, high = 0;
        XDisplayKeycodes(d, &low, &high);
        KeyCode found = 0;
        for (int code = low; code <= high; ++code)
            if (XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0) == sym && (!found || code > found))
                found = static_cast<KeyCode>(code);
        // Keys of real keyboards lie below the layout's spare ones.
        for (int code = low; code <= 200; ++code)
            if (XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0) == sym) found = static_cast<KeyCode>(code);
        return found;
    }
    void Key(KeyCode code, bool down) {
        XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(20ms);
    }

    // A task bar `height` pixels high along the screen's bottom: a dock
    // window that keeps that strip from other windows.
    void TaskBar(int screenWidth, int screenHeight, int height) {
        ::Window bar =
            XCreateSimpleWindow(d, DefaultRootWindow(d), 0, screenHeight - height, static_cast<unsigned>(screenWidth),
                                static_cast<unsigned>(height), 0, 0, 0x303030);
        Atom dock = A("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(d, bar, A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&dock), 1);
        long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
        XChangeProperty(d, bar, A("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(strut), 12);
        XChangeProperty(d, bar, A("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(strut), 4);
        XMapWindow(d, bar);
        XSync(d, False);
    }

    // Drags `files` onto window `target` (a program's window, not the
    // window manager's frame) at screen point (x, y) and drops them, as a
    // desktop's file manager does: XdndEnter, XdndPosition, XdndDrop, the
    // file names served as text/uri-list. True when the target accepted the
    // files and said it finished with them.
    bool DropFiles(unsigned long target, int x, int y, const std::vector<std::filesystem::path>& files,
                   std::string* why) {
        const Atom uriList = A("text/uri-list"), selection = A("XdndSelection"), copy = A("XdndActionCopy");
        ::Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, selection, source, CurrentTime);
        auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target;
            e.xclient.message_type = A(type);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent(d, target, False, NoEventMask, &e);
            XFlush(d);
        };
        std::string uris;
        for (const auto& f : files) {
            uris += "file://";
            for (unsigned char c : f.string()) {
                if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
                    uris += static_cast<char>(c);
                } else {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%%%02X", c);
                    uris += hex;
                }
            }
            uris += "\r\n";
        }
        send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
        send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy));
        bool accepted = false, dropped = false, finished = false, served = false;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            if (!XPending(d)) {
                pollfd p{ConnectionNumber(d), POLLIN, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == A("XdndStatus")) {
                accepted = (e.xclient.data.l[1] & 1) != 0;
                if (!dropped) {
                    if (!accepted) break;
                    dropped = true;
                    send("XdndDrop", 0, CurrentTime, 0, 0);
                }
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent n{};
                n.xselection.type = SelectionNotify;
                n.xselection.requestor = r.requestor;
                n.xselection.selection = r.selection;
                n.xselection.target = r.target;
                n.xselection.time = r.time;
                n.xselection.property = 0;
                if (r.target == uriList) {
                    XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                    n.xselection.property = r.property;
                    served = true;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &n);
                XFlush(d);
            } else if (e.type == ClientMessage && e.xclient.message_type == A("XdndFinished")) {
                finished = true;
                accepted = (e.xclient.data.l[1] & 1) != 0;
            }
        }
        XDestroyWindow(d, source);
        XSync(d, False);
        if (why)
            *why = std::string("accepted ") + (accepted ? "yes" : "no") + ", names served " + (served ? "yes" : "no") +
                   ", finished " + (finished ? "yes" : "no");
        return accepted && served && finished;
    }
};

// The program on its own screen with the sample opened, the frame drawn.
struct Desktop {
    ScreenSession session;
    ScreenWindow frame;
    bool ok = false;
    std::unique_ptr<Client> bar;  // the task bar's connection, while it is shown
    // `keyboard`: an X keyboard layout set on the server before the start;
    // `taskBar`: the height of a task bar shown before the start.
    Desktop(bool windowManager, const std::string& keyboard = "", int taskBar = 0) : session(Options(windowManager)) {
        if (!session.ServerUp() || session.WindowManagerRunning() != windowManager) return;
        if (taskBar) {
            bar = std::make_unique<Client>(session.DisplayName());
            if (!bar->d) return;
            bar->TaskBar(kWidth, kHeight, taskBar);
        }
        if (!keyboard.empty()) {
            // The X keyboard tool is not ours: under the sanitizers it runs
            // without their preloaded run time, which would report the X
            // keyboard libraries' own leaks.
            const std::string command =
                "env -u LD_PRELOAD setxkbmap -display " + session.DisplayName() + " " + keyboard;
            if (std::system(command.c_str()) != 0) return;
        }
        if (!session.Start()) return;
        ok = session.WaitForProgramFrame(&frame);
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
    void Settle(const ScreenRect& r) { session.WaitForQuiet(r, 1500ms, 30s); }
    ScreenWindow Find(const std::string& title) const {
        for (const ScreenWindow& w : session.Windows())
            if (w.title == title) return w;
        return ScreenWindow{};
    }
    ScreenWindow MenuBar() const {
        ScreenWindow bar;
        ScreenSession::WaitUntil(
            [&] {
                bar = Find("Menu Bar");
                return bar.id != 0;
            },
            kLimit);
        return bar;
    }
    // The shown windows that are neither the frame nor the menu bar: menus,
    // dialogs, boxes.
    std::vector<ScreenWindow> Others() const {
        std::vector<ScreenWindow> others;
        for (const ScreenWindow& w : session.Windows())
            if (w.id != frame.id && w.title != "Menu Bar") others.push_back(w);
        return others;
    }
    bool NoOthers() {
        return ScreenSession::WaitUntil([&] { return Others().empty(); }, kLimit);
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
    // The menu bar found and the schematic shown in the lower pane, whose
    // picture `pane` then holds.
    bool SchematicBelowMenuBar(ScreenWindow* bar, ScreenImage* pane) {
        *bar = MenuBar();
        if (bar->id == 0 || !ShowSchematic()) return false;
        *pane = session.Grab(kLowerPane);
        return true;
    }
    // The lower pane showing the schematic (the level view shows at start).
    bool ShowSchematic() {
        Settle(kLowerPane);
        const ScreenImage before = session.Grab(kLowerPane);
        session.Click(kSchematicTabX, kSchematicTabY);
        if (!ComesToDiffer(before, kLowerPane, 20 * kDrawn)) return false;
        Settle(kLowerPane);
        return true;
    }
};

class DesktopScreen : public ::testing::TestWithParam<bool> {};

// With a German layout AltGr+E types the euro sign into the name field of
// the Open dialog, where Alt alone would have chosen a menu or a dialog's
// mnemonic; Alt+F still opens File.
TEST_P(DesktopScreen, AltGrTypesItsCharacterAndAltStillOpensTheMenus) {
    Desktop s(GetParam(), "de");
    ASSERT_TRUE(s.ok) << s.Why();
    Client x(s.session.DisplayName());
    ASSERT_NE(x.d, nullptr);
    const KeyCode altGr = x.KeyOf(XK_ISO_Level3_Shift), e = x.KeyOf(XK_e), back = x.KeyOf(XK_BackSpace);
    ASSERT_TRUE(altGr && e && back) << "the German layout is set";

    s.session.Click(kQuietX, kQuietY);
    s.session.Key("Alt+F");
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "Alt+F opens File";
    s.session.Key("l");
    ScreenWindow open;
    ASSERT_TRUE(s.session.WaitForWindow(&open, "Open", 200, 100, kLimit)) << "File > Load Composition";
    s.session.MoveTo(open.rect.CenterX(), open.rect.CenterY());
    s.Settle(open.rect);
    const ScreenRect inside{0, 0, open.rect.width, open.rect.height};
    const ScreenImage empty = s.session.Grab(open.rect);
    auto type = [&](bool withAltGr) {
        if (withAltGr) x.Key(altGr, true);
        x.Key(e, true);
        x.Key(e, false);
        if (withAltGr) x.Key(altGr, false);
        EXPECT_TRUE(s.ComesToDiffer(empty, open.rect, 2)) << "a character is typed";
        s.Settle(open.rect);
        const ScreenImage typed = s.session.Grab(open.rect);
        x.Key(back, true);
        x.Key(back, false);
        EXPECT_TRUE(s.ComesBackTo(empty, open.rect, 1)) << "and taken away";
        return typed;
    };
    const ScreenImage plain = type(false);
    const ScreenImage euro = type(true);
    s.session.SaveFrame("desktop-altgr-typed");
    EXPECT_GT(euro.CountDifferent(plain, inside), 2) << "AltGr+E typed a character other than e";
    EXPECT_EQ(s.Others().size(), 1u) << "AltGr+E opened no menu";
    s.session.Key("Escape");
    ASSERT_TRUE(s.NoOthers());

    s.session.Key("Alt+F");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "Alt+F opens File";
    s.session.Key("Escape");
    s.session.Key("Escape");
}

// In the level view: the expand boxes of the sample's "Trans-Place" folder
// and of its "Material" folder, then the first material's row, on its label.
constexpr int kTransPlaceX = 101, kTransPlaceY = 621;
constexpr int kMaterialFolderX = 115, kMaterialFolderY = 700;
constexpr int kMaterialLabelX = 220, kMaterialLabelY = 720;

// With a German layout AltGr+E types the euro sign into the level view's
// rename of a material, opened by F2 and by the context menu's "Rename
// (F2)"; the composition saved carries the new names, and Alt+F still opens
// File.
TEST_P(DesktopScreen, AltGrTypesTheEuroIntoTheLevelViewsRename) {
    Desktop s(GetParam(), "de");
    ASSERT_TRUE(s.ok) << s.Why();
    Client x(s.session.DisplayName());
    ASSERT_NE(x.d, nullptr);
    const KeyCode altGr = x.KeyOf(XK_ISO_Level3_Shift), e = x.KeyOf(XK_e);
    ASSERT_TRUE(altGr && e) << "the German layout is set";
    for (const auto& [cx, cy] : {std::pair{kTransPlaceX, kTransPlaceY}, std::pair{kMaterialFolderX, kMaterialFolderY},
                                 std::pair{kMaterialLabelX, kMaterialLabelY}}) {
        s.Settle(kLowerPane);
        s.session.Click(cx, cy);
    }
    s.Settle(kLowerPane);
    s.session.SaveFrame("desktop-rename-selected");

    // Each way of opening the rename, then "P" AltGr+E "1" and Return.
    auto rename = [&](bool byMenu) {
        const ScreenImage before = s.session.Grab(kLowerPane);
        if (byMenu) {
            s.session.Click(kMaterialLabelX, kMaterialLabelY, 3);
            EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "the context menu";
            const std::vector<ScreenWindow> menus = s.Others();
            ASSERT_EQ(menus.size(), 1u);
            s.Settle(menus[0].rect);
            // "Rename (F2)" is the menu's last entry.
            s.session.Click(menus[0].rect.x + 30, menus[0].rect.Bottom() - 8);
            EXPECT_TRUE(s.NoOthers());
        } else {
            s.session.Key("F2");
        }
        EXPECT_TRUE(s.ComesToDiffer(before, kLowerPane, 2)) << "the name field opens";
        s.Settle(kLowerPane);
        s.session.Type("P");
        x.Key(altGr, true);
        x.Key(e, true);
        x.Key(e, false);
        x.Key(altGr, false);
        s.session.Type(byMenu ? "2\n" : "1\n");
        s.Settle(kLowerPane);
        EXPECT_EQ(s.Others().size(), 0u) << "AltGr+E opened no menu";
    };
    rename(false);
    s.session.SaveFrame("desktop-rename-f2");
    const std::filesystem::path first = s.session.Home() / "renamed1.qcp";
    auto saveAs = [&](const std::filesystem::path& path) {
        s.session.Click(kQuietX, kQuietY);
        s.session.Key("Alt+F");
        EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "Alt+F opens File";
        s.session.Key("s");
        s.session.Key("s");
        s.session.Key("Return");
        ScreenWindow dialog;
        if (!s.session.WaitForWindow(&dialog, "Save", 200, 100, kLimit)) return zelktest::CompositionFile{};
        s.session.MoveTo(dialog.rect.CenterX(), dialog.rect.CenterY());
        s.session.Type(path.string() + "\n");
        ScreenSession::WaitUntil([&] { return std::filesystem::exists(path) && s.Others().empty(); }, 60s);
        s.Settle(s.frame.rect);
        return zelktest::ReadCompositionFile(path);
    };
    const zelktest::CompositionFile saved = saveAs(first);
    ASSERT_TRUE(saved.Ok()) << saved.error;
    // The program's names are in its code page, where 0x80 is the euro sign.
    EXPECT_NE(saved.Named(std::string("P\x80") + "1"), nullptr) << "F2 renamed the material P€1";

    s.session.Click(kMaterialLabelX, kMaterialLabelY);
    s.Settle(kLowerPane);
    rename(true);
    s.session.SaveFrame("desktop-rename-menu");
    const zelktest::CompositionFile again = saveAs(s.session.Home() / "renamed2.qcp");
    ASSERT_TRUE(again.Ok()) << again.error;
    EXPECT_NE(again.Named(std::string("P\x80") + "2"), nullptr) << "the context menu's Rename renamed a material P€2";

    s.session.Click(kQuietX, kQuietY);
    s.session.Key("Alt+F");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "Alt+F opens File";
    s.session.Key("Escape");
    s.session.Key("Escape");
}

// Alt held over a button press (the window manager's Alt+drag of the frame,
// or a click of the program's own) is no lone Alt press: no menu title is
// boxed after it, and the frame maximized again shows its 3D view drawn.
TEST_P(DesktopScreen, AltWithAButtonBetweenLeavesNoMenuTitleBoxed) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    ScreenWindow bar = s.MenuBar();
    ASSERT_NE(bar.id, 0u);
    s.Settle(bar.rect);
    const ScreenImage titles = s.session.Grab(bar.rect);
    s.Settle(kView);
    const ScreenImage view = s.session.Grab(kView);

    if (s.session.WindowManagerRunning()) {
        s.session.WmMaximize(s.frame.id, false);
        const ScreenRect smaller{120, 90, 1100, 700};
        s.session.WmMoveResize(s.frame.id, smaller);
        ASSERT_TRUE(ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& w : s.session.Windows())
                    if (w.id == s.frame.id) return w.rect.width == smaller.width;
                return false;
            },
            kLimit));
        s.Settle(smaller);
        s.session.KeyDown("Alt_L");
        s.session.Drag(smaller.x + 500, smaller.y + 300, smaller.x + 560, smaller.y + 340, 1, 10);
        s.session.KeyUp("Alt_L");
        s.session.SaveFrame("desktop-alt-dragged");
        s.session.WmMaximize(s.frame.id, true);
    } else {
        s.session.KeyDown("Alt_L");
        s.session.Click(kQuietX, kQuietY);
        s.session.KeyUp("Alt_L");
    }
    bar = s.MenuBar();
    s.session.MoveTo(kQuietX, kQuietY);
    EXPECT_TRUE(ScreenSession::WaitUntil(
        [&] {
            for (const ScreenWindow& w : s.session.Windows())
                if (w.id == s.frame.id) return w.rect.width == kWidth;
            return false;
        },
        kLimit));
    EXPECT_TRUE(s.ComesBackTo(titles, ScreenRect{bar.rect.x, bar.rect.y, titles.width, titles.height}, 1))
        << "no menu title boxed";
    EXPECT_TRUE(s.ComesBackTo(view, kView, kView.width * kView.height / 20)) << "the 3D view is drawn";
    s.session.SaveFrame("desktop-alt-after");
    // The keyboard still reaches the bar: Escape closes nothing that is open.
    s.session.Key("Alt+F");
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "Alt+F opens File";
    s.session.Key("Escape");
    s.session.Key("Escape");
}

// File opened by mouse, closed by Escape: the next click, on the Level View
// tab, shows the level view in the schematic's place.
TEST_P(DesktopScreen, TheClickAfterEscapeClosedAMenuIsNotLost) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    ScreenWindow bar;
    ScreenImage pane;
    ASSERT_TRUE(s.SchematicBelowMenuBar(&bar, &pane)) << s.Why();
    s.session.Click(bar.rect.x + 8, bar.rect.CenterY());
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "File opens by mouse";
    s.session.Key("Escape");
    ASSERT_TRUE(s.NoOthers()) << "Escape closes the menu";
    s.session.Click(kLevelTabX, kLevelTabY);
    s.session.MoveTo(kQuietX, kQuietY);
    EXPECT_TRUE(s.ComesToDiffer(pane, kLowerPane, 20 * kDrawn)) << "one click shows the level view";
    s.session.SaveFrame("desktop-click-after-escape");
}

// A hand's quick move from File's title into File's items jumps over the
// menu bar's lower edge in one motion, landing below another title: File
// stays open with the item under the pointer lit, and a click there chooses
// it (Save As opens the Save dialog).
TEST_P(DesktopScreen, AJumpFromAMenuTitleIntoItsItemsKeepsThatMenuOpen) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    const ScreenWindow bar = s.MenuBar();
    ASSERT_NE(bar.id, 0u);
    s.Settle(bar.rect);
    // Points of File's items (x from the bar's left, y from the popup's top)
    // below the titles Resources and Editors: Save As and Merge Composition.
    struct Jump {
        int x, y;
        bool choose;
    };
    for (const Jump& jump : {Jump{104, 50, false}, Jump{44, 110, true}}) {
        SCOPED_TRACE(jump.x);
        s.session.Click(bar.rect.x + 10, bar.rect.CenterY());
        ASSERT_TRUE(ScreenSession::WaitUntil([&] { return s.Others().size() == 1; }, kLimit)) << "File opens";
        const ScreenWindow file = s.Others()[0];
        s.Settle(file.rect);
        const int x = bar.rect.x + jump.x, y = file.rect.y + jump.y;
        ASSERT_TRUE(file.rect.Contains(x, y)) << "the point lies in File's items";
        const ScreenRect row{file.rect.x, y - 8, file.rect.width, 16};
        const ScreenImage unlit = s.session.Grab(row);
        s.session.MoveTo(x, y);
        EXPECT_TRUE(s.ComesToDiffer(unlit, row, 10)) << "the item under the pointer is lit";
        s.Settle(file.rect);
        s.session.SaveFrame("desktop-menu-jump");
        const std::vector<ScreenWindow> open = s.Others();
        ASSERT_EQ(open.size(), 1u) << "only File is open";
        EXPECT_EQ(open[0].id, file.id) << "File is still the menu open";
        if (jump.choose) {
            s.session.Click(x, y);
            ScreenWindow dialog;
            EXPECT_TRUE(s.session.WaitForWindow(&dialog, "Save", 200, 100, kLimit)) << "Save As chosen";
            s.session.Key("Escape");
        } else {
            s.session.Key("Escape");
            s.session.Key("Escape");
        }
        ASSERT_TRUE(s.NoOthers());
    }
}

// The tab clicked last holds the mouse while the pointer rests on it (it
// shows itself lit) and lets it go on the move off it. A busy program reads
// that move and a click on File together: File opens. Escape and a click on
// the Level View tab read together close the menu and show the level view.
TEST_P(DesktopScreen, ClicksReadLateByABusyProgramGoWhereTheyLand) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    ScreenWindow bar;
    ScreenImage pane;
    ASSERT_TRUE(s.SchematicBelowMenuBar(&bar, &pane)) << s.Why();
    s.session.WhileBusy([&] { s.session.Click(bar.rect.x + 8, bar.rect.CenterY()); });
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.Others().empty(); }, kLimit)) << "File opens by mouse";
    s.session.WhileBusy([&] {
        s.session.Key("Escape");
        s.session.Click(kLevelTabX, kLevelTabY);
    });
    s.session.MoveTo(kQuietX, kQuietY);
    EXPECT_TRUE(s.NoOthers()) << "Escape closes the menu";
    EXPECT_TRUE(s.ComesToDiffer(pane, kLowerPane, 20 * kDrawn)) << "one click shows the level view";
    s.session.SaveFrame("desktop-clicks-read-late");
}

// Right after the Level View tab is clicked, a double-click on a row opens
// it as a double-click does (the level's row closes or opens its branch),
// also when a busy program reads the click on the tab and the double-click
// together; the lower pane keeps its size (a double-click on a tab would
// make it fill the frame).
TEST_P(DesktopScreen, ADoubleClickRightAfterTheLevelViewTabOpensTheRow) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    s.Settle(s.frame.rect);
    const ScreenImage view = s.session.Grab(kView);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        ASSERT_TRUE(s.ShowSchematic());
        const bool busy = trial % 2 == 1;
        // The level view as the tab shows it, before the double-click.
        s.session.Click(kLevelTabX, kLevelTabY);
        s.session.MoveTo(kQuietX, kQuietY);
        s.Settle(kLowerPane);
        const ScreenImage rows = s.session.Grab(kLevelBranch);
        ASSERT_TRUE(s.ShowSchematic());
        auto gesture = [&] {
            s.session.Click(kLevelTabX, kLevelTabY);
            std::this_thread::sleep_for(300ms);
            s.session.DoubleClick(kLevelRowX, kLevelRowY);
        };
        if (busy)
            s.session.WhileBusy(gesture);
        else
            gesture();
        s.session.MoveTo(kQuietX, kQuietY);
        EXPECT_TRUE(s.ComesToDiffer(rows, kLevelBranch, 20 * kDrawn))
            << (busy ? "read late: " : "") << "the double-click opens or closes the level's branch";
        s.Settle(s.frame.rect);
        EXPECT_LT(s.Changed(view, kView), kDrawn) << "the 3D layout stays in sight";
        s.session.SaveFrame("desktop-double-click-after-tab-" + std::to_string(trial));
    }
}

// A picture dragged from the desktop onto the 3D layout becomes a texture,
// which the level view lists; a file of no kind the program uses is named
// in the status line, until a drop that works. The composition is then modified: closing asks, in a
// box over the frame.
TEST_P(DesktopScreen, FilesDroppedFromTheDesktopBecomeTexturesOrAreNamed) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    zelktest::TempDir dir;
    const std::filesystem::path picture = dir / "dropped picture.bmp", other = dir / "notes.xyz";
    ASSERT_TRUE(zelktest::WriteSmallBmp(picture));
    std::ofstream(other) << "not for the program";
    s.Settle(kLowerPane);
    const ScreenImage tree = s.session.Grab(kLowerPane);

    Client x(s.session.DisplayName());
    ASSERT_NE(x.d, nullptr);
    const int dropX = kView.CenterX(), dropY = kView.CenterY();
    s.session.MoveTo(dropX, dropY);
    std::string why;
    ASSERT_TRUE(x.DropFiles(s.frame.id, dropX, dropY, {picture}, &why)) << why;
    s.session.MoveTo(kQuietX, kQuietY);
    EXPECT_TRUE(s.ComesToDiffer(tree, kLowerPane, kDrawn)) << "the level view shows the new texture";
    s.Settle(kLowerPane);
    s.session.SaveFrame("desktop-picture-dropped");

    // A drop of `file`, and whether the status line changes after it.
    auto statusChangesWith = [&](const std::filesystem::path& file) {
        s.Settle(kStatusMessage);
        const ScreenImage status = s.session.Grab(kStatusMessage);
        s.session.MoveTo(dropX, dropY);
        if (!x.DropFiles(s.frame.id, dropX, dropY, {file}, &why)) return false;
        s.session.MoveTo(kQuietX, kQuietY);
        return s.ComesToDiffer(status, kStatusMessage, kDrawn);
    };
    EXPECT_TRUE(statusChangesWith(other)) << "the status line names the unused file. " << why;
    s.session.SaveFrame("desktop-other-dropped");
    // A drop that works after it: the refusal does not stay.
    EXPECT_TRUE(statusChangesWith(picture)) << "the refusal leaves the status line. " << why;
    s.session.SaveFrame("desktop-picture-dropped-again");

    // The question a modified composition asks at close opens over the
    // frame, even where the frame does not cover the screen's middle.
    if (s.session.WindowManagerRunning()) {
        s.session.WmMaximize(s.frame.id, false);
        s.session.WmMoveResize(s.frame.id, ScreenRect{40, 40, 800, 600});
        ASSERT_TRUE(ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& w : s.session.Windows())
                    if (w.id == s.frame.id) {
                        // A window manager may resize before it moves: both
                        // must have landed (its decorations shift the corner a little).
                        s.frame = w;
                        return w.rect.width == 800 && std::abs(w.rect.x - 40) <= 40 && std::abs(w.rect.y - 40) <= 40;
                    }
                return false;
            },
            kLimit));
        // The program places the question by where it holds the frame to
        // be: its menu bar, which it lays out along the frame, shows that it
        // has followed the window manager's last move.
        EXPECT_TRUE(ScreenSession::WaitUntil(
            [&] {
                for (const ScreenWindow& w : s.session.Windows())
                    if (w.id == s.frame.id) s.frame = w;
                const ScreenWindow bar = s.MenuBar();
                // Restored, the frame has its sizing border, and the menu
                // bar lies inside it.
                return bar.rect.x == s.frame.rect.x + kSizingBorder + 16 &&
                       bar.rect.y == s.frame.rect.y + kSizingBorder;
            },
            kLimit))
            << "the menu bar follows the frame";
        s.Settle(s.frame.rect);
    }
    s.session.RequestClose(s.frame.id);
    ScreenWindow question;
    ASSERT_TRUE(s.session.WaitForWindow(&question, "Warning", 100, 50, kLimit)) << "closing asks to save";
    s.session.SaveFrame("desktop-save-question");
    EXPECT_LE(std::abs(question.rect.CenterX() - s.frame.rect.CenterX()), 30) << "centred on the frame";
    EXPECT_LE(std::abs(question.rect.CenterY() - s.frame.rect.CenterY()), 30) << "centred on the frame";
    s.session.Key("Escape");
}

// The menu bar, a window the frame owns, has no task bar button.
TEST_P(DesktopScreen, TheMenuBarHasNoTaskBarButton) {
    Desktop s(GetParam());
    ASSERT_TRUE(s.ok) << s.Why();
    const ScreenWindow bar = s.MenuBar();
    ASSERT_NE(bar.id, 0u);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return s.session.Hints(bar.id).skipTaskbar; }, kLimit));
    EXPECT_FALSE(s.session.Hints(s.frame.id).skipTaskbar) << "the frame has its button";
}

// Restored by the window manager, the frame that started maximized takes
// the size it had before within what the task bar leaves free, not the
// whole screen over the task bar.
TEST_P(DesktopScreen, RestoredTheFrameStaysClearOfTheTaskBar) {
    if (!GetParam()) GTEST_SKIP() << "only a window manager keeps room for a task bar";
    constexpr int kTaskBar = 40;
    Desktop s(GetParam(), "", kTaskBar);
    ASSERT_TRUE(s.ok) << s.Why();
    auto frameRect = [&] {
        for (const ScreenWindow& w : s.session.Windows())
            if (w.id == s.frame.id) return w.rect;
        return ScreenRect{};
    };
    s.session.WmMaximize(s.frame.id, false);
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return !s.session.Hints(s.frame.id).maximized; }, kLimit));
    s.Settle(ScreenRect{0, 0, kWidth, kHeight});
    const ScreenRect restored = frameRect();
    s.session.SaveFrame("desktop-restored-over-task-bar");
    EXPECT_GT(restored.height, 0);
    EXPECT_LE(restored.Bottom(), kHeight - kTaskBar) << "the task bar stays uncovered";
    EXPECT_GE(restored.y, 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DesktopScreen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithOne" : "WithoutOne"; });

}  // namespace
