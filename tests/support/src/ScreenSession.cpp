/*
 * Runs a program on a private virtual X display so that a test can drive it and look at it. The
 * constructor starts Xvfb, then a window manager if asked for, then the program, each in its own
 * process group; the destructor takes them down in the opposite order. Input is sent as XTest
 * events over the display_ connection, while requests to the window manager are client messages on
 * the root window. Results are read back from the window tree, from screen pixels and from /proc.
 * Waiting is done by polling: WaitUntil repeats a condition until it holds or time runs out, and
 * the other waits supply the condition.
 */
#include "zelktest/ScreenSession.h"
// Before the X headers, whose macros (None, Bool) break the test framework's.
#include "zelktest/Pictures.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "sys/codepage.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace zelktest {
namespace {

// Sleep between two looks in WaitUntil and EndGroup, so a change may be noticed about this much
// late.
constexpr auto kPollStep = 50ms;
// Pause between the halves of a key press or a click, so that the program
// sees them as a person's input rather than one burst.
constexpr auto kInputGap = 15ms;
// How long a changed key mapping is given to reach the program before the
// key is pressed, and after, before the mapping goes again.
constexpr auto kMappingGap = 200ms;

// A window's title as the desktop shows it: its UTF-8 name, else the
// older Latin-1 one.
std::string Title(::Display* display, ::Window window) {
    // With False the atom is created when the server does not know it yet, so the result can be
    // compared without a check for None.
    const Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so up to 4096 bytes of title are read. A missing
    // property also returns Success, with a type of None, which is why the type is checked before
    // the data is used.
    if (XGetWindowProperty(display, window, utf8Name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    char* name = nullptr;
    // Reached when the UTF-8 name is missing, empty or of another type. A window with neither name
    // gives an empty string.
    if (title.empty() && XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}
// Covers only the wait for the display number on the pipe, not the connection made afterwards.
constexpr auto kServerStartLimit = 20s;
// A window manager takes the display within this on a loaded machine.
constexpr auto kWindowManagerStartLimit = 30s;
// Applies to each group in turn, so ending the program, the manager and the server can take three
// times as long.
constexpr auto kStopGrace = 5s;

// X errors (a window that vanished while it was read) are expected: the
// program opens and closes windows while the test looks at them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Ends a process group: SIGTERM, then SIGKILL after the grace period.
void EndGroup(pid_t pid) {
    // Negating these values would hit the wrong target: 0 signals the caller's own group, and -1
    // becomes process 1.
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + kStopGrace;
    while (std::chrono::steady_clock::now() < until) {
        // This also reaps the child, so the caller must not have reaped it before: waitpid would
        // then give -1 and the loop would run through the whole grace period.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL);  // helpers the process left behind
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The window under `w` (itself included) that a window manager manages: the
// one with a WM_STATE, as a manager sets on the windows it frames; 0 when
// none is.
::Window ClientOf(Display* d, ::Window w, Atom wmState) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 asks for no contents, only for the property's type. Xlib may still allocate a
    // buffer, which has to be freed.
    if (XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data)
        XFree(data);
    // The type stays None when the window has no such property, so any other value means the
    // manager has marked this window.
    if (type) return w;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // Fails when the window vanished in the meantime; the search then goes on with its siblings.
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    ::Window found = 0;
    // XQueryTree lists children from bottom to top, so counting down looks at the topmost first.
    // The search goes depth first and stops at the first hit.
    for (unsigned int i = n; i-- > 0 && !found;) found = ClientOf(d, children[i], wmState);
    if (children) XFree(children);
    return found;
}

// The atoms of a window's property of atoms (window type, state).
std::vector<Atom> AtomList(Display* d, ::Window w, const char* name) {
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 atoms. A vanished window or a missing property ends in an empty list, which
    // callers see as "not set".
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32) {
            // Xlib hands out 32-bit property items as an array of long, 8 bytes each on a 64-bit
            // system, so reading them as 32-bit integers would give wrong atoms.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            atoms.assign(values, values + count);
        }
        XFree(data);
    }
    return atoms;
}

// Works byte by byte, so letters of several UTF-8 bytes are not folded as letters. The cast is
// needed because tolower is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---- images ----

int ScreenImage::CountDifferent(const ScreenImage& other, const ScreenRect& r) const {
    // Coordinates are those of the image, not of the screen: an image from Grab(r) starts at 0, 0
    // whatever r.x and r.y were. The area is clipped to both images, so pixels that only one of
    // them has are not counted as different.
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min({r.Bottom(), height, other.height}); ++y)
        for (int x = std::max(0, r.x); x < std::min({r.Right(), width, other.width}); ++x)
            n += At(x, y) != other.At(x, y);
    return n;
}

// The match is exact. Grab clears the top byte of each pixel, so for its images rgb must be given
// as 0xRRGGBB with nothing above.
int ScreenImage::Count(std::uint32_t rgb, const ScreenRect& r) const {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(r.Bottom(), height); ++y)
        for (int x = std::max(0, r.x); x < std::min(r.Right(), width); ++x) n += At(x, y) == rgb;
    return n;
}

namespace {
// The light a colour gives, each channel weighed as the eye weighs it.
double Luminance(std::uint32_t rgb) {
    // Undoes the sRGB curve, so that the channels can be added as amounts of light. A channel of
    // 128 is 0.502 of the range but gives only about 0.216 of the light.
    auto linear = [](std::uint32_t channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}
}  // namespace

// The order of the colours does not matter. Black on white gives 1.05 / 0.05 = 21, the highest
// value, and two equal colours give 1, the lowest.
double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts distinct colours, so an area of one plain colour gives 1 and an area wholly outside the
// image gives 0.
int ScreenImage::Colours(const ScreenRect& r) const {
    std::set<std::uint32_t> seen;
    for (int y = std::max(0, r.y); y < std::min(r.Bottom(), height); ++y)
        for (int x = std::max(0, r.x); x < std::min(r.Right(), width); ++x) seen.insert(At(x, y));
    return static_cast<int>(seen.size());
}

// An empty image, as a failed Grab returns, writes no file and gives false.
bool ScreenImage::SavePng(const fs::path& path) const {
    if (Empty()) return false;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels.push_back(At(x, y));
    return WritePicture(path.string(), picture);
}

// ---- the server and the program ----

bool WindowManagerByDefault() {
    // Only the exact value "1" turns it on; "true", "yes" or an unset variable leave it off.
    const char* e = std::getenv("ZELK_SCREEN_WINDOW_MANAGER");
    return e && std::strcmp(e, "1") == 0;
}

// Each step runs only when the one before it succeeded, and a failed step leaves its reason in
// error_. With options_.start off, the display is ready but the program waits for a call of
// Start().
ScreenSession::ScreenSession(ScreenOptions options) : options_(std::move(options)) {
    if (StartServer() && (!options_.windowManager || StartWindowManager()) && options_.start) Start();
}

// The program ends while its display still exists; otherwise it would see its connection break and
// could end for that reason instead.
ScreenSession::~ScreenSession() {
    Stop();
    StopServer();
}

bool ScreenSession::StartServer() {
    // The server picks a free display itself and names it on a pipe once it
    // accepts connections: no guessing, no race with other sessions.
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "no pipe for the X server";
        return false;
    }
    const std::string screen = std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::close(fds[0]);
        // The write end of the pipe stays open across the exec, since the server is told its
        // number through -displayfd. Only the three standard streams go to /dev/null.
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The display server is the system's, not ours: under the
        // sanitizers (scripts/sanitize.sh preloads their run time) it and
        // the keymap compiler it starts would be checked too, and report
        // their own leaks.
        ::unsetenv("LD_PRELOAD");
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error_ = "could not start Xvfb";
        return false;
    }
    // Recorded before the wait, so that StopServer ends the process on each failure path below.
    serverPid_ = pid;
    std::string number;
    const auto until = std::chrono::steady_clock::now() + kServerStartLimit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        // Waits in slices of 100 ms so that the overall limit is checked even when nothing
        // arrives.
        if (::poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            // Zero means end of file: the server exited without naming a display. It can be seen
            // only because the parent closed its own copy of the write end.
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
            // The number may come in pieces, and only the line end shows that it is whole: a lone
            // "1" could be the start of "12".
            if (number.find('\n') != std::string::npos) break;
        }
    }
    ::close(fds[0]);
    while (!number.empty() && !std::isdigit(static_cast<unsigned char>(number.back()))) number.pop_back();
    if (number.empty()) {
        error_ = "Xvfb did not start (is it installed?)";
        return false;
    }
    // The line end was trimmed above, so "99\n" becomes ":99".
    displayName_ = ":" + number;
    // Xlib's default handler ends the whole process on an X error. The handler is global to the
    // process, so it applies to every connection the test has open.
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(displayName_.c_str());
    if (!display_) {
        error_ = "could not connect to Xvfb on " + displayName_;
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    // All mouse and key input depends on this extension. On failure display_ goes back to null,
    // the value by which other methods know there is no session.
    if (!XTestQueryExtension(display_, &event, &errorBase, &major, &minor)) {
        error_ = "the X server has no XTest extension";
        XCloseDisplay(display_);
        display_ = nullptr;
        return false;
    }
    return true;
}

bool ScreenSession::StartWindowManager() {
    // Its settings are its own defaults: nothing of the user's is read.
    const fs::path home = home_ / "wm";
    // Collects the error instead of throwing; a folder that could not be made is not reported
    // here.
    std::error_code ec;
    fs::create_directories(home, ec);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::setenv("DISPLAY", displayName_.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::unsetenv("LD_PRELOAD");  // the window manager is not ours either
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        error_ = "could not start openbox";
        return false;
    }
    // Kept so that StopServer can end the manager, also when the wait below times out.
    wmPid_ = pid;
    // The manager is there once it names its check window on the root.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    // The condition ends the wait in two cases, the manager being ready or having exited. wmPid_
    // tells them apart afterwards.
    const bool up = WaitUntil(
        [&] {
            if (::waitpid(wmPid_, nullptr, WNOHANG) == wmPid_) {
                // The process has just been reaped, so its number must not be signalled or waited
                // for again; -1 makes EndGroup skip it.
                wmPid_ = -1;
                return true;
            }
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data);
            if (data) XFree(data);
            // One item is asked for, so count is 1 once the property exists and 0 before.
            return count > 0;
        },
        kWindowManagerStartLimit);
    if (!up || wmPid_ <= 0) {
        error_ = "openbox did not start (is it installed?)";
        return false;
    }
    return true;
}

// The connection is closed before the server ends, because Xlib exits the calling process when it
// finds its connection broken. Resetting the members makes a second call harmless.
void ScreenSession::StopServer() {
    EndGroup(wmPid_);
    wmPid_ = -1;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    EndGroup(serverPid_);
    serverPid_ = -1;
}

bool ScreenSession::Start() {
    // Neither Stop() nor Alive() clears pid_, so a session starts its program once. A failed
    // Launch leaves -1, and Start() can then be tried again.
    if (!display_ || pid_ > 0) return false;
    pid_ = Launch(options_.args, home_ / "output.txt");
    return pid_ > 0;
}

// Shared by Start and RunAnother, so a second copy meets the settings and the runtime folder of
// the first. Returns the process id, or -1 with the reason in error_. A failure of exec itself
// shows only later, as exit code 127.
pid_t ScreenSession::Launch(const std::vector<std::string>& extra, const fs::path& log) {
    const fs::path program = BinDir() / options_.program;
    if (!fs::exists(program)) {
        error_ = program.string() + " does not exist";
        return -1;
    }
    // A profile of its own: settings, the runtime folder (the lock) and the
    // configuration folder, all below Home().
    std::error_code ec;
    for (const char* sub : {"runtime", "config"}) fs::create_directories(home_ / sub, ec);
    // The XDG rules ask for a runtime folder that only its owner can enter, so the mode is
    // replaced by 0700 rather than added to.
    fs::permissions(home_ / "runtime", fs::perms::owner_all, fs::perm_options::replace, ec);
    std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", displayName_},
        {"ZELK_WINDOW_BACKEND", "sdl"},
        {"ZELK_REGISTRY_FILE", RegistryFile().string()},
        {"XDG_RUNTIME_DIR", (home_ / "runtime").string()},
        {"XDG_CONFIG_HOME", (home_ / "config").string()},
        {"HOME", Home().string()},
        {"WAYLAND_DISPLAY", ""},
        // The program picks the screen from the display, never from the
        // environment the tests run in.
        {"ZELK_SCREEN_SIZE", ""},
    };
    // The caller's entries come last and are applied in order, so they override the ones above. An
    // empty value removes the variable instead of setting it to nothing.
    env.insert(env.end(), options_.env.begin(), options_.env.end());
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        // Opened before the chdir, so a relative log path still refers to the test's folder.
        // Truncating drops the output of an earlier run, and sharing one descriptor keeps standard
        // output and error in the order they were written.
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // The program runs from its own folder. Code 126 marks a failure here, 127 a failed exec.
        if (::chdir(program.parent_path().c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must stay unchanged until the exec.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) error_ = "could not start " + program.string();
    return pid;
}

// Returns the exit code, 128 plus the signal number when a signal ended the process, or -1 when it
// did not start or did not end in time. SIGKILL, signal 9, thus gives 137.
int ScreenSession::RunAnother(const std::vector<std::string>& args, std::string* output,
                              std::chrono::milliseconds timeout) {
    const fs::path log = home_ / "another.txt";
    pid_t pid = Launch(args, log);
    if (pid <= 0) return -1;
    int status = 0;
    const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout);
    if (!ended) EndGroup(pid);
    // Read after the process has ended, so its own output is complete; after a timeout it holds
    // what was written until then.
    if (output) *output = ReadFile(log);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Does more than ask: the first call after the program ended reaps it and keeps its exit code. The
// status can be fetched only once, so exited_ guards against asking again.
bool ScreenSession::Alive() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

bool ScreenSession::WaitExit(int* code, std::chrono::milliseconds timeout) {
    WaitUntil([&] { return !Alive(); }, timeout);
    // False on a timeout and also when no program was started; *code is then left untouched.
    if (!exited_) return false;
    if (code) *code = exitCode_;
    return true;
}

void ScreenSession::Stop() {
    if (pid_ > 0 && Alive()) EndGroup(pid_);
    if (pid_ > 0) ::kill(-pid_, SIGKILL);  // anything the program started
    // EndGroup has reaped the process, so Alive() must not wait for it again. The status is
    // dropped there, so exitCode_ does not tell how a program ended by this call finished.
    exited_ = exited_ || pid_ > 0;
}

std::string ScreenSession::Output() const { return ReadFile(home_ / "output.txt"); }

// Processor time the program has used since its start, in user and kernel mode together, over all
// its threads but not its running child processes.
double ScreenSession::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name (field 2) may hold spaces: count fields after its ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // Skips the bracket and the space after it, so the first field read is number 3.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3..13, then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i) rest >> field;
    rest >> utime >> stime;
    // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Blocks for span and returns the share of one core: 0.1 s of processor time in 0.5 s gives 0.2,
// and several busy threads can go above 1. The time is measured because a sleep may last longer
// than asked.
double ScreenSession::CpuShare(std::chrono::milliseconds span) const {
    const double before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (CpuSeconds() - before) / seconds;
}

long ScreenSession::ResidentKb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    // The line gives the resident memory in kB, after blanks that atol skips. The result is 0 when
    // the process is gone.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// ---- waiting ----

bool ScreenSession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // The condition is tested at least once, even with a timeout of zero, and once more after the
    // last sleep. A slow condition is not interrupted, so the call can outlast its timeout.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kPollStep);
    }
}

// The result follows the stacking order, from the lowest window to the topmost, since XQueryTree
// lists them that way.
std::vector<ScreenWindow> ScreenSession::Windows() const {
    std::vector<ScreenWindow> shown;
    if (!display_) return shown;
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return shown;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Fails for a window that vanished after the list was made. IsViewable also asks that the
        // windows above it in the tree are mapped.
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
        // Such windows only catch input and have no pixels, so nobody sees them.
        if (a.c_class == InputOnly) continue;
        // A manager's frame holds the program's window; a window the manager
        // leaves alone (a menu) or any window without a manager is its own.
        ::Window own = children[i];
        if (WindowManagerRunning() && !a.override_redirect) {
            own = ClientOf(display_, children[i], wmState);
            // From here on `a` describes the program's own window, no longer the frame.
            if (!own || !XGetWindowAttributes(display_, own, &a) || a.map_state != IsViewable) continue;
        }
        ScreenWindow w;
        w.id = own;
        int x = a.x, y = a.y;
        ::Window child = 0;
        // A framed window's position is relative to its parent, so the server converts it: a
        // client at 1, 20 inside a frame at 100, 80 is at 101, 100 on the screen. The frame itself
        // is not part of the rectangle.
        if (own != children[i]) XTranslateCoordinates(display_, own, root, 0, 0, &x, &y, &child);
        w.rect = ScreenRect{x, y, a.width, a.height};
        // Wholly off the screen (a window manager's helper) is not shown.
        if (w.rect.Right() <= 0 || w.rect.Bottom() <= 0 || w.rect.x >= options_.width || w.rect.y >= options_.height)
            continue;
        w.title = Title(display_, own);
        shown.push_back(w);
    }
    if (children) XFree(children);
    return shown;
}

// Properties that are missing, or a window that is gone, leave the matching hints unset rather
// than raising an error.
ScreenWindowHints ScreenSession::Hints(unsigned long window) const {
    ScreenWindowHints h;
    if (!display_) return h;
    ::Window owner = 0;
    if (XGetTransientForHint(display_, window, &owner)) h.transientFor = owner;
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, window, &a)) h.overrideRedirect = a.override_redirect;
    auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    auto has = [](const std::vector<Atom>& atoms, Atom a) {
        return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
    };
    const std::vector<Atom> state = AtomList(display_, window, "_NET_WM_STATE");
    h.modal = has(state, atom("_NET_WM_STATE_MODAL"));
    // The two directions are separate states; a window stretched in only one of them does not
    // count as maximized.
    h.maximized = has(state, atom("_NET_WM_STATE_MAXIMIZED_VERT")) && has(state, atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    h.hidden = has(state, atom("_NET_WM_STATE_HIDDEN"));
    h.skipTaskbar = has(state, atom("_NET_WM_STATE_SKIP_TASKBAR"));
    h.dialogType = has(AtomList(display_, window, "_NET_WM_WINDOW_TYPE"), atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    return h;
}

void ScreenSession::SendRootMessage(unsigned long window, const char* type, long l0, long l1, long l2, long l3,
                                    long l4) {
    if (!display_) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    // Window managers listen on the root window with these masks, so the request reaches the
    // manager rather than the program. The manager acts on it in its own time, so a caller has to
    // wait for the effect.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    Sync();
}

void ScreenSession::WmMaximize(unsigned long window, bool maximize) {
    // _NET_WM_STATE: 1 adds, 0 removes; source 2 is a pager or task bar.
    SendRootMessage(window, "_NET_WM_STATE", maximize ? 1 : 0,
                    static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                    static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2);
}

void ScreenSession::WmMinimize(unsigned long window) { SendRootMessage(window, "WM_CHANGE_STATE", IconicState); }

// The 2 names a pager or task bar as the source, so the request counts as the user's wish rather
// than the program's.
void ScreenSession::WmActivate(unsigned long window) { SendRootMessage(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime); }

void ScreenSession::WmMoveResize(unsigned long window, const ScreenRect& r) {
    // Gravity from the window's hints; x, y, width and height given; source 2.
    constexpr long kAllGiven = (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11) | (2L << 12);
    SendRootMessage(window, "_NET_MOVERESIZE_WINDOW", kAllGiven, r.x, r.y, r.width, r.height);
}

bool ScreenSession::WaitForWindow(ScreenWindow* found, const std::string& title, int minWidth, int minHeight,
                                  std::chrono::milliseconds timeout) {
    // A window manager frames and places a window while it maps it: the
    // window counts once two readings find it at the same place.
    const std::string wanted = Lower(title);
    // Carries the previous reading from one poll to the next, so success takes at least two polls.
    ScreenWindow last;
    return WaitUntil(
        [&] {
            for (const ScreenWindow& w : Windows()) {
                if (w.rect.width < minWidth || w.rect.height < minHeight) continue;
                // Any part of the title may match, whatever its case; an empty title accepts every
                // window that is large enough.
                if (!wanted.empty() && Lower(w.title).find(wanted) == std::string::npos) continue;
                const bool settled = w.id == last.id && w.rect.x == last.rect.x && w.rect.y == last.rect.y &&
                                     w.rect.width == last.rect.width && w.rect.height == last.rect.height;
                last = w;
                if (settled && found) *found = w;
                // Returns with the first match, the lowest in the stacking order, so later matches
                // are not looked at in this poll.
                return settled;
            }
            // Without a match the reading is forgotten, so a window that goes and comes back must
            // settle anew.
            last = ScreenWindow{};
            return false;
        },
        timeout);
}

bool ScreenSession::WaitForProgramFrame(ScreenWindow* found, std::chrono::milliseconds timeout) {
    // Has to be longer than one poll step, because each WaitForMainWindow call starts afresh and
    // needs two equal readings. Between looks, new warnings get their answer.
    constexpr std::chrono::milliseconds kLook(200);
    return WaitUntil(
        [&] {
            AnswerWarnings();
            return WaitForMainWindow(found, kLook);
        },
        timeout);
}

bool ScreenSession::WaitForMainWindow(ScreenWindow* found, std::chrono::milliseconds timeout) {
    // The main window covers most of the screen (a splash or a message box
    // does not); it settles at its final size once the program has laid it
    // out, so wait for two equal readings.
    ScreenWindow last;
    return WaitUntil(
        [&] {
            if (!Alive()) return false;
            ScreenWindow big;
            for (const ScreenWindow& w : Windows())
                if (w.rect.width * w.rect.height > big.rect.width * big.rect.height) big = w;
            // At least three quarters of the screen in each direction, in whole numbers: on 1024 x
            // 768 that is 768 x 576.
            const bool large = big.rect.width * 4 >= options_.width * 3 && big.rect.height * 4 >= options_.height * 3;
            // Only the size must hold still, not the position. The test of big.id covers the case
            // of no windows at all.
            const bool settled = big.id && large && big.id == last.id && big.rect.width == last.rect.width &&
                                 big.rect.height == last.rect.height;
            last = big;
            if (settled && found) *found = big;
            return settled;
        },
        timeout);
}

// True once the area has looked the same for `still` in a row; each change starts the count again.
// A change that comes and goes between two polls is not noticed.
bool ScreenSession::WaitForQuiet(const ScreenRect& r, std::chrono::milliseconds still,
                                 std::chrono::milliseconds timeout) {
    ScreenImage last = Grab(r);
    auto since = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
            ScreenImage now = Grab(r);
            if (now.pixels != last.pixels) {
                last = std::move(now);
                since = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - since >= still;
        },
        timeout);
}

// ---- input ----

void ScreenSession::Sync() const {
    // Returns once the server has handled all requests sent so far. That does not mean the program
    // has read the resulting events.
    if (display_) XSync(display_, False);
}

void ScreenSession::MoveTo(int x, int y) {
    if (!display_) return;
    // Positions are those of the screen, so a place inside a window needs the window's origin
    // added.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    Sync();
    std::this_thread::sleep_for(kInputGap);
}

// The button stays down until Release is called with the same number. X counts 1 as left, 2 as
// middle and 3 as right.
void ScreenSession::Press(int button) {
    if (!display_) return;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    Sync();
    std::this_thread::sleep_for(kInputGap);
}

void ScreenSession::Release(int button) {
    if (!display_) return;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
    std::this_thread::sleep_for(kInputGap);
}

void ScreenSession::Click(int x, int y, int button) {
    MoveTo(x, y);
    Press(button);
    Release(button);
}

// The second press follows without a move, since motion in between could keep a program from
// seeing a double click.
void ScreenSession::DoubleClick(int x, int y) {
    Click(x, y);
    Press(1);
    Release(1);
}

void ScreenSession::Drag(int x0, int y0, int x1, int y1, int button, int steps) {
    MoveTo(x0, y0);
    Press(button);
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 100 in
    // 3 steps gives 33, 66 and 100.
    for (int i = 1; i <= steps; ++i) MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    Release(button);
}

// A symbol that no key carries is silently left out. Only the key is found, not its level: "a" and
// "A" share one key, so the caller holds Shift where needed. Callers check display_ first.
void ScreenSession::SendKey(unsigned long sym, bool down) {
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (!code) return;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    Sync();
    std::this_thread::sleep_for(kInputGap);
}

void ScreenSession::Key(const std::string& chord) {
    if (!display_) return;
    // Modifier names as people write them, the last part the key itself.
    std::vector<unsigned long> held;
    std::string rest = chord;
    // Cuts one modifier after another from the front: "Ctrl+Shift+s" holds Control and Shift and
    // leaves "s". An unknown modifier is dropped without notice.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const std::string mod = Lower(rest.substr(0, plus));
        rest = rest.substr(plus + 1);
        if (mod == "alt")
            held.push_back(XK_Alt_L);
        else if (mod == "ctrl" || mod == "control")
            held.push_back(XK_Control_L);
        else if (mod == "shift")
            held.push_back(XK_Shift_L);
    }
    // A letter names its key whatever its case; Shift is asked for by name.
    if (rest.size() == 1) rest = Lower(rest);
    // Longer names must be X's own with their exact case, such as "Return" or "F4".
    const unsigned long sym = XStringToKeysym(rest.c_str());
    for (unsigned long m : held) SendKey(m, true);
    SendKey(sym, true);
    SendKey(sym, false);
    // Let go in reverse order, as a hand would, so that no modifier stays down for later input.
    for (auto m = held.rbegin(); m != held.rend(); ++m) SendKey(*m, false);
}

// Takes one X key name, not a chord, and leaves its case alone. The key stays down until KeyUp
// gets the same name.
void ScreenSession::KeyDown(const std::string& name) {
    if (display_) SendKey(XStringToKeysym(name.c_str()), true);
}

void ScreenSession::KeyUp(const std::string& name) {
    if (display_) SendKey(XStringToKeysym(name.c_str()), false);
}

void ScreenSession::Type(const std::string& text) {
    if (!display_) return;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c;
        // Decoding moves `at` past the character. On a failure one byte is skipped, so broken text
        // cannot stall the loop.
        if (!zsys::DecodeUtf8(text, &at, &c)) {
            ++at;
            continue;
        }
        // Latin-1 characters are their own keysyms; the others are Unicode's.
        const unsigned long sym = c == '\n' ? XK_Return : c < 0x100 ? c : 0x01000000ul | c;
        KeyCode code = XKeysymToKeycode(display_, sym);
        if (!code) {
            TypeUnmapped(sym);
            continue;
        }
        // Characters on the shifted level of their key need Shift held.
        const bool shift =
            XkbKeycodeToKeysym(display_, code, 0, 0) != sym && XkbKeycodeToKeysym(display_, code, 0, 1) == sym;
        if (shift) SendKey(XK_Shift_L, true);
        SendKey(sym, true);
        SendKey(sym, false);
        if (shift) SendKey(XK_Shift_L, false);
    }
}

// A character no key of the server's keyboard gives: a spare key is given
// it for one press, as a desktop's input method would.
void ScreenSession::TypeUnmapped(unsigned long sym) {
    int low = 0, high = 0;
    XDisplayKeycodes(display_, &low, &high);
    int perCode = 0;
    // The table holds perCode symbols for each key, starting with key `low`, so those of a key
    // begin at (code - low) * perCode.
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
    if (!map) return;
    int spare = 0;
    // A key counts as spare only if none of its levels has a symbol, so no working key loses its
    // meaning.
    for (int code = high; code >= low && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        if (empty) spare = code;
    }
    XFree(map);
    // With every key in use the character is left out.
    if (!spare) return;
    // The same symbol on both levels gives the character whether or not Shift is held.
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display_, spare, 2, both, 1);
    Sync();
    // Clients read the new mapping when told of it; the press follows after.
    std::this_thread::sleep_for(kMappingGap);
    // Pressed by its code, because a lookup by symbol might still use this connection's older copy
    // of the mapping.
    XTestFakeKeyEvent(display_, static_cast<unsigned>(spare), True, CurrentTime);
    XTestFakeKeyEvent(display_, static_cast<unsigned>(spare), False, CurrentTime);
    Sync();
    std::this_thread::sleep_for(kMappingGap);
    // Emptied again so that the next such character finds a spare key.
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(display_, spare, 2, none, 1);
    Sync();
}

// Freezes the program while input is sent, so the events pile up and reach it together when it
// continues. `input` must not wait for an answer from the program. Without a running program it is
// simply called.
void ScreenSession::WhileBusy(const std::function<void()>& input) {
    const bool stopped = pid_ > 0 && Alive() && ::kill(pid_, SIGSTOP) == 0;
    input();
    // Makes sure the server has taken all the events before the program wakes.
    Sync();
    if (stopped) ::kill(pid_, SIGCONT);
}

void ScreenSession::RequestClose(unsigned long window) {
    if (!display_) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window, so this works
    // without a window manager too. It is only a request: the program may ask the user first or
    // stay open.
    XSendEvent(display_, window, False, NoEventMask, &e);
    Sync();
}

// ---- the screen ----

ScreenImage ScreenSession::Grab() const { return Grab(ScreenRect{0, 0, options_.width, options_.height}); }

// The area must lie on the screen: X refuses one that reaches beyond it, and the result is then an
// empty image, as for an empty rectangle.
ScreenImage ScreenSession::Grab(const ScreenRect& r) const {
    ScreenImage image;
    if (!display_ || r.width <= 0 || r.height <= 0) return image;
    XImage* x = XGetImage(display_, DefaultRootWindow(display_), r.x, r.y, static_cast<unsigned>(r.width),
                          static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (!x) return image;
    image.width = r.width;
    image.height = r.height;
    image.pixels.resize(static_cast<size_t>(r.width) * r.height);
    // In this common layout a pixel is already a 0xRRGGBB word and rows can be copied directly;
    // other layouts go through the slower XGetPixel.
    const bool direct = x->bits_per_pixel == 32 && x->red_mask == 0xFF0000 && x->green_mask == 0xFF00 &&
                        x->blue_mask == 0xFF && x->byte_order == LSBFirst;
    for (int y = 0; y < r.height; ++y) {
        auto* out = &image.pixels[static_cast<size_t>(y) * r.width];
        if (direct) {
            // Rows are stepped in bytes because they may be padded beyond the image's width.
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(x->data + static_cast<ptrdiff_t>(y) * x->bytes_per_line);
            // The top byte is unused at depth 24 and may hold anything; clearing it lets pixels be
            // compared as plain numbers.
            for (int i = 0; i < r.width; ++i) out[i] = row[i] & 0xFFFFFF;
        } else {
            for (int i = 0; i < r.width; ++i) out[i] = static_cast<std::uint32_t>(XGetPixel(x, i, y)) & 0xFFFFFF;
        }
    }
    XDestroyImage(x);
    return image;
}

fs::path ScreenSession::SaveFrame(const std::string& name) const {
    const fs::path path = FramesDir() / (name + ".png");
    // An empty path tells the caller that the grab or the writing failed.
    return Grab().SavePng(path) ? path : fs::path();
}

void ScreenSession::AnswerWarnings() {
    for (const ScreenWindow& w : Windows()) {
        if (w.title != "Warning") continue;
        // X's default focus follows the pointer, so without a window manager the key goes to the
        // window under it.
        MoveTo(w.rect.CenterX(), w.rect.CenterY());
        Key("Return");
    }
}

}  // namespace zelktest
