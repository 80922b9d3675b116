/*
 * Carries a host from its command line to its saved last frame. ParseHostOptions fills the
 * options, PlayLengthOf turns them into a frame count and a deadline, RunFrames pumps messages
 * until one of its end conditions holds, and SaveFrame writes the window's picture. What
 * WatchClose records lives in properties of the page window, where PageProc and CloseRequested
 * find it without any global state.
 */
#include "hosts/HostProgram.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Qz2/QzEngine.h"
#include "net/urlmon.h"
#include "sys/files.h"
#include "sys/paths.h"
#include "player/EngineFrames.h"

namespace hosts {

namespace {

constexpr const char* kCloseProperty = "ZelkHostCloseRequested";

bool ReadSize(const char* text, int* w, int* h) {
    int width = 0, height = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "640x480" converts two fields and passes, "640x480p"
    // converts three and is rejected. The outputs are written only once both sides are in range.
    if (!text || std::sscanf(text, "%dx%d%c", &width, &height, &rest) != 2) return false;
    if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide) return false;
    *w = width;
    *h = height;
    return true;
}

LRESULT PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // DefWindowProc would destroy the window here and the last frame with it, so the message ends
    // in a property that CloseRequested reads.
    if (msg == WM_CLOSE) {
        SetProp(hwnd, kCloseProperty, reinterpret_cast<HANDLE>(1));
        return 0;
    }
    // The fallback serves messages that arrive while WatchClose has set this procedure but not yet
    // stored the previous one.
    auto previous = reinterpret_cast<WNDPROC>(GetProp(hwnd, "ZelkHostPreviousProc"));
    return previous ? CallWindowProc(previous, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::string HostUsage(const char* program) {
    return std::string("usage: ") + program +
           " [--page URL] [--param NAME=VALUE]... [--size WxH] [--frames N] [--seconds S] [--window] [--out FILE.png]"
           " COMPOSITION";
}

// Options are written as they are read, so a false return can leave some of them changed. When an
// option or a parameter name is repeated, the last value wins.
bool ParseHostOptions(int argc, char** argv, HostOptions* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like: "--out --window" names a file
        // "--window". It advances `i`, so the loop does not read the value as an option.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--page") {
            const char* v = value("--page");
            if (!v) return false;
            o->page = v;
        } else if (a == "--param") {
            const char* v = value("--param");
            if (!v) return false;
            const char* eq = std::strchr(v, '=');
            // The name may not be empty, but the value may. Only the first '=' splits, so "a=b=c"
            // sets a to "b=c".
            if (!eq || eq == v) {
                *error = "--param takes NAME=VALUE";
                return false;
            }
            o->parameters[std::string(v, eq)] = eq + 1;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return false;
            if (!ReadSize(v, &o->width, &o->height)) {
                *error = "--size takes WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxWindowSide);
                return false;
            }
        } else if (a == "--frames" || a == "--seconds") {
            const char* v = value(a.c_str());
            if (!v) return false;
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            // Text after the digits, as in "30s", stops strtol early and is refused. An empty
            // value reads as 0 and fails the range test, and the upper bound keeps the cast to int
            // exact.
            if (*end || n <= 0 || n > 1000000) {
                *error = a + " takes a positive count";
                return false;
            }
            (a == "--frames" ? o->frames : o->seconds) = static_cast<int>(n);
            // The default of 120 cannot be told from a typed 120, so PlayLengthOf needs this flag.
            if (a == "--seconds") o->secondsGiven = true;
        } else if (a == "--window") {
            o->window = true;
        } else if (a == "--out") {
            const char* v = value("--out");
            if (!v) return false;
            o->out = v;
        } else if (!a.empty() && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else if (o->composition.empty()) {
            o->composition = a;
        } else {
            *error = "one composition only";
            return false;
        }
    }
    if (o->composition.empty()) {
        *error = "no composition named";
        return false;
    }
    // The command line is the machine's text; the players take the program's.
    for (std::string* text : {&o->composition, &o->page, &o->out})
        if (!zsys::ProgramPath(*text, text)) {
            *error = "\"" + *text + "\" has a letter the players' code page lacks";
            return false;
        }
    for (auto& parameter : o->parameters)
        if (!zsys::ProgramPath(parameter.second, &parameter.second)) {
            *error = "--param " + parameter.first + " has a letter the players' code page lacks";
            return false;
        }
    return true;
}

std::string ProgramFolder() { return zsys::ProgramFolder(); }

// Call this once per window. A second call would store PageProc as its own predecessor, and each
// message passed on would recurse without end.
void WatchClose(HWND page) {
    const LONG_PTR previous = SetWindowLongPtr(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageProc));
    SetProp(page, "ZelkHostPreviousProc", reinterpret_cast<HANDLE>(previous));
}

bool CloseRequested(HWND page) { return page && GetProp(page, kCloseProperty) != nullptr; }

bool PlayerEngineRunning() { return QzIsInitialized() != 0; }

// Headless without --frames gives 300 frames, and running out of time is then a timeout. On screen
// with only --seconds 10, frames stays -1 and the end of the ten seconds counts as played. With
// --frames the count decides in both modes.
PlayLength PlayLengthOf(const HostOptions& options, bool onScreen) {
    PlayLength length;
    if (options.frames > 0)
        length.frames = options.frames;
    else if (!onScreen)
        length.frames = 300;
    else
        length.timeIsTheEnd = options.secondsGiven;
    // The steady clock keeps the deadline in place when the system time is changed.
    length.ends = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    return length;
}

void EndDownloadsWithTheTime(const PlayLength& length) {
    if (length.Timed()) znet::EndDownloadsAt(length.ends);
}

namespace {

// The order of the tests decides which end is reported when several hold in one turn: a stop comes
// before a reached frame count, a closed page before an ended engine, and an ended engine before a
// timeout.
PlayEnd WaitFrames(HWND page, const PlayLength& length, const std::function<void()>& pump,
                   const std::function<bool()>& stop) {
    EngineFrames counted;
    for (;;) {
        if (pump) pump();
        const bool busy = WinPumpMessages() > 0;
        if (stop && stop()) return PlayEnd::Stopped;
        if (length.frames >= 0 && counted.Frames() >= length.frames) return PlayEnd::Played;
        // IsWindow covers a page that was destroyed without a recorded close request.
        if (CloseRequested(page) || !IsWindow(page)) return PlayEnd::Played;
        if (!PlayerEngineRunning()) return PlayEnd::Unreadable;
        if (length.Timed() && std::chrono::steady_clock::now() > length.ends)
            return length.timeIsTheEnd ? PlayEnd::Played : PlayEnd::TimedOut;
        // The thread sleeps only when no message was handled, so an idle wait does not spin and a
        // busy queue is not slowed.
        if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

PlayEnd RunFrames(HWND page, const PlayLength& length, const std::function<void()>& pump,
                  const std::function<bool()>& stop) {
    const PlayEnd end = WaitFrames(page, length, pump, stop);
    // This runs however the wait ended, so downloads also stop after a play that had no deadline.
    znet::EndDownloadsAt(std::chrono::steady_clock::now());
    return end;
}

// The test hangs on the exact wording of the message. If the core's text changes, a refusal of a
// single named file would end the whole play.
bool RefusalEndsThePlay(const std::string& text) {
    // The player core's words for a file the composition names.
    return text.find(", which the composition names") == std::string::npos;
}

// `frames` is used only for a timeout and `composition` only for an unreadable one; the other two
// ends give an empty line.
std::string PlayEndMessage(const char* program, PlayEnd end, const std::string& composition, int frames) {
    const std::string who = std::string(program) + ": ";
    switch (end) {
    case PlayEnd::TimedOut:
        return who + "the composition did not play " + std::to_string(frames) + " frames in time";
    case PlayEnd::Unreadable:
        return who + "the composition " + composition + " could not be downloaded or read";
    case PlayEnd::Played:
    case PlayEnd::Stopped:
        break;
    }
    return {};
}

std::string SaveFrame(HWND window, const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(zsys::NativePath(path.c_str()), ec);
    if (ec) return {};
    // The error code is not looked at again: if the folder could not be made, saving the image
    // below fails and the answer is empty.
    std::filesystem::create_directories(absolute.parent_path(), ec);
    std::string name;
    // Two names are in use: the program's form goes to the image writer, the machine's form goes
    // back to the caller. A path with no program form is a failure.
    if (!zsys::ProgramPath(absolute.string(), &name)) return {};
    return WinSaveWindowImage(window, name.c_str()) ? absolute.string() : std::string();
}

}  // namespace hosts
