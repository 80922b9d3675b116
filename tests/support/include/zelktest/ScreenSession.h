// The real program on a screen of its own: a private X server (Xvfb) of a
// given size, the program started on it with the SDL back-end and a private
// profile, driven by real X input (the XTest extension: pointer moves,
// clicks, drags, key presses) and read back from the server's screen.
// Everything the session started is ended when it dies.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zelktest/TestSupport.h"

struct _XDisplay;  // the X client library's connection

namespace zelktest {

// A rectangle on the screen: left, top, width, height.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    int CenterX() const { return x + width / 2; }
    int CenterY() const { return y + height / 2; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < Right() && py < Bottom(); }
};

// Pixels read from the screen, 0x00RRGGBB, top row first.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
    // How many pixels inside `r` (image coordinates) differ from `other`'s.
    int CountDifferent(const ScreenImage& other, const ScreenRect& r) const;
    // How many pixels inside `r` have colour `rgb`.
    int Count(std::uint32_t rgb, const ScreenRect& r) const;
    // How many different colours `r` holds (a flat area has one).
    int Colours(const ScreenRect& r) const;
    bool SavePng(const std::filesystem::path& path) const;
};

// The contrast ratio of two 0xRRGGBB colours, from 1 (the same) to 21
// (black on white); readable text keeps at least 4.5 against its ground.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// A top-level X window of the program (the SDL back-end shows every
// top-level window of the window system as one).
struct ScreenWindow {
    unsigned long id = 0;
    std::string title;  // UTF-8
    ScreenRect rect;
};

// Whether ZELK_SCREEN_WINDOW_MANAGER asks for a window manager by default.
bool WindowManagerByDefault();

struct ScreenOptions {
    int width = 1600;
    int height = 1000;
    // The program in the build's bin/ folder, and its arguments.
    std::string program = "ZELK";
    std::vector<std::string> args;
    // Extra environment for the program (name, value); an empty value
    // removes the variable.
    std::vector<std::pair<std::string, std::string>> env;
    // Whether the program is started at once (else call Start()).
    bool start = true;
    // Whether a window manager (openbox) runs on the server before the
    // program starts: the program then lives among reparenting frames, focus
    // and stacking decided by someone else, as on a desktop. By default
    // none runs, unless ZELK_SCREEN_WINDOW_MANAGER=1 asks it of every
    // session (the whole suite then runs under one).
    bool windowManager = WindowManagerByDefault();
};

// What the window manager is told about a top-level window.
struct ScreenWindowHints {
    unsigned long transientFor = 0;  // WM_TRANSIENT_FOR, 0 when unset
    bool modal = false;              // _NET_WM_STATE_MODAL
    bool dialogType = false;         // _NET_WM_WINDOW_TYPE_DIALOG
    bool overrideRedirect = false;   // the window manager leaves it alone
    bool maximized = false;          // _NET_WM_STATE_MAXIMIZED_VERT and _HORZ
    bool hidden = false;             // _NET_WM_STATE_HIDDEN (minimized)
    bool skipTaskbar = false;        // _NET_WM_STATE_SKIP_TASKBAR: no task bar button
};

class ScreenSession {
public:
    explicit ScreenSession(ScreenOptions options = {});
    ~ScreenSession();
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    // The X server runs and the session holds a connection to it.
    bool ServerUp() const { return display_ != nullptr; }
    // Starts the program (once); false when it could not be started.
    bool Start();
    // Why the server or the program did not start, or what last failed.
    const std::string& Error() const { return error_; }
    int Width() const { return options_.width; }
    int Height() const { return options_.height; }
    // ":N".
    const std::string& DisplayName() const { return displayName_; }
    // The program's private folders: its profile (the registry file, the
    // runtime and configuration folders, HOME) lives below Home().
    const std::filesystem::path& Home() const { return home_.Path(); }
    std::filesystem::path RegistryFile() const { return home_ / "registry.txt"; }

    // ---- waiting ----
    // Polls `condition` every 50 ms until it holds or `timeout` passed.
    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // The shown top-level windows, bottom of the stack first. Under a
    // window manager each is the program's own window inside the manager's
    // frame, with its place on the screen.
    std::vector<ScreenWindow> Windows() const;
    // Waits for a shown top-level window whose title contains `title` (any
    // when empty) and at least `minWidth` x `minHeight` large, once it has
    // stayed at one place for a moment (a window manager places it).
    bool WaitForWindow(ScreenWindow* found, const std::string& title = "", int minWidth = 200, int minHeight = 150,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Answers each warning box shown (title "Warning") with Return, as a
    // user would: a machine without a sound device (any test machine) gets
    // the engine's warning at start.
    void AnswerWarnings();
    // The program's main window (the largest shown window, covering at
    // least three quarters of the screen each way), once shown.
    bool WaitForMainWindow(ScreenWindow* found, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The main window as the program starts: the warnings it shows on the
    // way (no sound device, say) are answered while it is awaited.
    bool WaitForProgramFrame(ScreenWindow* found, std::chrono::milliseconds timeout = std::chrono::seconds(90));
    // Waits until the screen inside `r` stays the same for `still` (the
    // program finished drawing); false when it still changed at `timeout`.
    bool WaitForQuiet(const ScreenRect& r, std::chrono::milliseconds still = std::chrono::milliseconds(400),
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // ---- real input ----
    void MoveTo(int x, int y);
    // button: 1 left, 2 middle, 3 right.
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y);
    void Press(int button);
    void Release(int button);
    // Presses at (x0,y0), moves in steps to (x1,y1), releases.
    void Drag(int x0, int y0, int x1, int y1, int button = 1, int steps = 10);
    // A key chord by X keysym names joined with '+': "Return", "Alt+F",
    // "ctrl+shift+s", "F10", "BackSpace", "a".
    void Key(const std::string& chord);
    // Holds one key (by X keysym name) down until KeyUp: held over several
    // of the program's frames, as a player steering with it would.
    void KeyDown(const std::string& name);
    void KeyUp(const std::string& name);
    // Types text (UTF-8; '\n' is Return) as key presses; a character no key
    // of the keyboard gives is typed on a spare key mapped to it for the
    // press.
    void Type(const std::string& text);
    // Asks a window to close as a desktop's close button does (the
    // WM_DELETE_WINDOW protocol).
    void RequestClose(unsigned long window);
    // Waits until the server handled every request sent so far.
    void Sync() const;
    // Gives the input `input` makes (clicks, keys) while the program is
    // stopped: it reads all of it at once when it runs on, as a program
    // busy elsewhere does on a loaded machine.
    void WhileBusy(const std::function<void()>& input);

    // ---- the window manager (with ScreenOptions::windowManager) ----
    bool WindowManagerRunning() const { return wmPid_ > 0; }
    ScreenWindowHints Hints(unsigned long window) const;
    // Asks the window manager, as a desktop's buttons and task bar do, to
    // maximize or restore, to minimize, to bring a window back and make it
    // active, and to move and size a window (screen coordinates).
    void WmMaximize(unsigned long window, bool maximize);
    void WmMinimize(unsigned long window);
    void WmActivate(unsigned long window);
    void WmMoveResize(unsigned long window, const ScreenRect& r);

    // ---- the screen ----
    ScreenImage Grab() const;
    ScreenImage Grab(const ScreenRect& r) const;
    // Saves the whole screen as FramesDir()/<name>.png; the path, or empty.
    std::filesystem::path SaveFrame(const std::string& name) const;

    // ---- the process ----
    pid_t Pid() const { return pid_; }
    bool Alive();
    // User plus system CPU time the program used so far, in seconds.
    double CpuSeconds() const;
    // The share of one core the program used over `span` (0.05 = 5 %).
    double CpuShare(std::chrono::milliseconds span) const;
    // The program's resident memory in kilobytes.
    long ResidentKb() const;
    // Waits for the program to end; true with its exit code (128 + signal
    // when a signal ended it) once it has.
    bool WaitExit(int* code, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // What the program wrote to its standard output and error so far.
    std::string Output() const;
    // Ends the program (SIGTERM, then SIGKILL) if it still runs.
    void Stop();
    // Runs the program once more beside the first, on the same screen and
    // profile, until it ends; its exit code (-1 when it had to be stopped
    // at `timeout`) and what it wrote.
    int RunAnother(const std::vector<std::string>& args, std::string* output,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    bool StartServer();
    bool StartWindowManager();
    void SendRootMessage(unsigned long window, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0,
                         long l4 = 0);
    // Starts the program with `args`, its output going to `log`.
    pid_t Launch(const std::vector<std::string>& args, const std::filesystem::path& log);
    void StopServer();
    void SendKey(unsigned long sym, bool down);
    void TypeUnmapped(unsigned long sym);

    ScreenOptions options_;
    TempDir home_;
    std::string error_;
    std::string displayName_;
    pid_t serverPid_ = -1;
    pid_t wmPid_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = 0;
    ::_XDisplay* display_ = nullptr;
};

}  // namespace zelktest
