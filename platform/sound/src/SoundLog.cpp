// The audio libraries write their diagnostics to the terminal on their own:
// OpenAL Soft to its log file (stderr by default), ALSA (under OpenAL Soft
// and FluidSynth) through its error handler, FluidSynth through its log
// functions. A machine without a sound card is normal for a player, so all
// of it goes to the host's sink instead, one line at a time.
#include "SoundLog.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "sound/audio3d.h"

namespace zsnd {
namespace {

std::atomic<LogSink> gLogSink{nullptr};
std::once_flag gRouted;
std::atomic<bool> gNoDeviceReported{false};
// OpenAL Soft buffers its log file fully unless it is a terminal: it gets
// the far end of a pseudo-terminal, whose near end is read here.
std::mutex gOpenAlLock;
int gOpenAlFd = -1;
std::string gOpenAlPending;
// The far end's name, in the environment only while OpenAL Soft's first
// call may read it: a program started from this one inherits the
// environment and would take the name for a log file its user chose.
std::string gOpenAlLogName;
bool gOpenAlStarted = false;

// Takes what the pseudo-terminal holds (the lock held).
void ReadOpenAl() {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(gOpenAlFd, buffer, sizeof buffer);
        if (n <= 0) break;
        gOpenAlPending.append(buffer, static_cast<std::size_t>(n));
    }
}

// ALSA's error handler (the form of snd_lib_error_handler_t).
extern "C" void AlsaError(const char* file, int line, const char* function, int, const char* format, ...) {
    // ALSA speaks under OpenAL Soft: a program that silenced OpenAL Soft's
    // log (ALSOFT_LOGLEVEL=0) wants no word from the library beneath it.
    const char* level = std::getenv("ALSOFT_LOGLEVEL");
    if (level && std::strcmp(level, "0") == 0) return;
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char text[768];
    std::snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) %s", file ? file : "", line, function ? function : "",
                  message);
    log::Emit(text);
}

using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaHandler);

}  // namespace

void SetLogSink(LogSink sink) { gLogSink.store(sink); }

namespace log {

void Emit(const char* line) {
    LogSink sink = gLogSink.load();
    if (!sink || !line) return;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) sink(text.c_str());
}

void RouteLibraryLogs() {
    std::call_once(gRouted, [] {
        // ALSA is loaded by OpenAL Soft only when it opens a device; loaded
        // here first, it takes the handler before it says anything.
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
            if (auto set = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaError);
        }
        // OpenAL Soft opens its log file at its first call; a file the
        // user named himself is left to him.
        if (std::getenv("ALSOFT_LOGFILE")) return;
        int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            if (master >= 0) close(master);
            return;
        }
        const char* name = ptsname(master);
        // Held open for the process, in raw mode: lines pass as written.
        int far = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
        if (far < 0) {
            close(master);
            return;
        }
        termios mode{};
        if (tcgetattr(far, &mode) == 0) {
            cfmakeraw(&mode);
            tcsetattr(far, TCSANOW, &mode);
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        {
            std::lock_guard<std::mutex> g(gOpenAlLock);
            gOpenAlFd = master;
            gOpenAlLogName = name;
        }
        // Drained as it comes, so that a talkative log level never fills
        // the terminal and stops the library; handed on at DrainOpenAlLog.
        std::thread([master] {
            pollfd p{master, POLLIN, 0};
            while (poll(&p, 1, -1) >= 0) {
                if (p.revents & (POLLERR | POLLNVAL)) break;
                std::lock_guard<std::mutex> g(gOpenAlLock);
                ReadOpenAl();
            }
        }).detach();
    });
}

void NameOpenAlLog() {
    std::lock_guard<std::mutex> g(gOpenAlLock);
    if (!gOpenAlStarted && !gOpenAlLogName.empty()) setenv("ALSOFT_LOGFILE", gOpenAlLogName.c_str(), 1);
}

void OpenAlStarted() {
    std::lock_guard<std::mutex> g(gOpenAlLock);
    if (gOpenAlStarted) return;
    gOpenAlStarted = true;
    if (!gOpenAlLogName.empty()) unsetenv("ALSOFT_LOGFILE");
}

void DrainOpenAlLog() {
    std::string lines;
    {
        std::lock_guard<std::mutex> g(gOpenAlLock);
        if (gOpenAlFd < 0) return;
        ReadOpenAl();
        std::size_t end = gOpenAlPending.rfind('\n');
        if (end == std::string::npos) return;
        lines = gOpenAlPending.substr(0, end + 1);
        gOpenAlPending.erase(0, end + 1);
    }
    std::size_t start = 0;
    for (std::size_t at; (at = lines.find('\n', start)) != std::string::npos; start = at + 1)
        Emit(lines.substr(start, at - start).c_str());
}

void ReportNoDevice() {
    if (!gNoDeviceReported.exchange(true)) Emit("No audio device found");
}

void Fluid(int, const char* message, void*) { Emit(message); }

}  // namespace log
}  // namespace zsnd
