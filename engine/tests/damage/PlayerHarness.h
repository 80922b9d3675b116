// Damaged copies of a composition played as the players play them: each
// copy is loaded through the file plug-in, its objects added to a level,
// played 20 frames and drawn on the OpenGL render engine. Copies run in
// forked workers that start their own engine (the test process never
// starts one, so that no render thread is lost in a fork); a worker that
// faults names the copy it was playing, and the next worker goes on after
// it. Shared by the reference and parameter-type tests.
#pragma once

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DamageHarness.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "QzTestConsole.h"
#include "QzTestEngine.h"
#include "zelktest/TestSupport.h"

namespace damage {

namespace fs = std::filesystem;

constexpr int kFramesPlayed = 20;
// A copy that takes longer is a hang: its worker ends by SIGALRM.
constexpr unsigned kSecondsPerCopy = 20;
constexpr int kWorkers = 4;

// Runs `body` in a forked child and answers its wait status.
template <class Body>
int InChild(Body&& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

// The players' set-up of a loaded composition: its level (or a new one)
// current, the render context added, every loaded object added to the
// level, the engine reset and the level's scene launched.
inline void SetUpLevel(QzObjectArray* objects, QzRenderContext* context) {
    QzLevel* level = nullptr;
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); o && o->GetClassID() == QZCID_LEVEL) {
            level = static_cast<QzLevel*>(o);
            QzSetCurrentLevel(level);
        }
    if (!level) {
        level = CreateQzLevel("The Level");
        level->CreateLevelScene();
        QzSetCurrentLevel(level);
    }
    level->AddRenderContext(context, 0);
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); o && o->GetClassID() != QZCID_LEVEL) level->AddObject(o);
    QzReset();
    level->LaunchScene(nullptr, 1, 1);
}

// Loads the file as a player does, plays it and draws every frame; the
// console lines of the load.
inline std::vector<std::string> Play(const fs::path& path, QzRenderContext* context) {
    QzReset();
    QzClearAll();
    QzObjectArray* objects = CreateQzObjectArray();
    std::vector<std::string> lines;
    {
        qztest::Console console;
        QZERROR r = QzLoad(path.c_str(), nullptr, objects, 0);
        lines = console.Lines();
        if (r == QZ_OK) {
            SetUpLevel(objects, context);
            QzPlay();
            for (int frame = 0; frame < kFramesPlayed; ++frame) {
                QzProcess();
                context->Render(1);
            }
            QzPause();
        }
    }
    DeleteQzObjectArray(objects);
    return lines;
}

// The line of the load's console that starts with `title`, or "".
inline std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& title) {
    for (const std::string& line : lines)
        if (line.rfind(title, 0) == 0) return line;
    return "";
}

// The engine maps the file plug-in for each load and unmaps it after. Over
// ten thousand copies that mapping was a third of the test's time under the
// sanitizers, where every module mapped registers and poisons its globals;
// the copies are about their content, not about modules, so a worker keeps
// the plug-ins mapped while it plays and each load finds them there.
class PinnedPlugins {
public:
    explicit PinnedPlugins(const char* folder) {
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
            if (e.path().extension() == ".so")
                if (void* module = dlopen(e.path().c_str(), RTLD_NOW | RTLD_LOCAL)) modules_.push_back(module);
    }
    ~PinnedPlugins() {
        for (void* module : modules_) dlclose(module);
    }
    PinnedPlugins(const PinnedPlugins&) = delete;
    PinnedPlugins& operator=(const PinnedPlugins&) = delete;

private:
    std::vector<void*> modules_;
};

// An engine as the players start it: the render engine on a shown host
// window, the file plug-ins parsed (and the building blocks of `blocks`
// when given), one render context.
struct PlayerEngine {
    static qztest::EngineOptions ShownWindow() {
        qztest::EngineOptions options;
        options.shown = true;
        return options;
    }
    qztest::Engine engine{ShownWindow()};
    QzRenderContext* context = nullptr;
    bool Start(const char* plugins, const char* blocks = nullptr) {
        if (!engine.Started() || QzParsePluginDll(plugins) != 0) return false;
        if (blocks && QzParseDll(blocks) != QZ_OK) return false;
        context = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, engine.Window(), "Render Context");
        return context != nullptr;
    }
};

// A series of copies of one composition, each played in a worker.
struct CopySeries {
    std::size_t count = 0;
    const char* plugins = nullptr;  // the file plug-in's folder
    const char* blocks = nullptr;   // building blocks to register, or null
    // Writes copy k into `bytes`; false when it cannot be made.
    std::function<bool(std::size_t k, Bytes& bytes)> make;
    // Judges the console lines of copy k's load: false (after saying why
    // on stderr) fails the copy; `*dropped` counts the copies whose load
    // dropped something.
    std::function<bool(std::size_t k, const std::vector<std::string>& lines, int* dropped)> check;
    // Names copy k in a failure.
    std::function<std::string(std::size_t k)> describe;
};

struct SeriesResult {
    std::vector<std::string> failures;
    int dropped = 0;
};

namespace detail {

// How a worker that did not fault ends, besides 0 (every copy played).
enum WorkerExit { kEngineNotStarted = 100, kCopyNotMade = 101, kCheckFailed = 102 };

// Plays copies [first, end) in workers that go on after a faulting copy;
// the failures, one line each.
inline std::vector<std::string> PlayShare(const fs::path& dir, const CopySeries& s, std::size_t first, std::size_t end,
                                          int* dropped) {
    std::vector<std::string> failures;
    const fs::path path = dir / ("copy-" + std::to_string(first) + ".qcp");
    const fs::path progress = dir / ("progress-" + std::to_string(first));
    while (first < end) {
        zelktest::WriteFile(progress, std::to_string(first));
        int status = InChild([&]() -> int {
            PlayerEngine player;
            if (!player.Start(s.plugins, s.blocks)) return kEngineNotStarted;
            PinnedPlugins pinned(s.plugins);
            for (std::size_t k = first; k < end; ++k) {
                zelktest::WriteFile(progress, std::to_string(k));
                alarm(kSecondsPerCopy);
                Bytes bytes;
                if (!s.make(k, bytes)) return kCopyNotMade;
                zelktest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
                if (!s.check(k, Play(path, player.context), dropped)) return kCheckFailed;
            }
            zelktest::WriteFile(progress, std::to_string(end));
            return 0;
        });
        std::size_t reached = std::stoul(zelktest::ReadFile(progress));
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        failures.push_back("copy " + std::to_string(reached) + ": " + s.describe(reached) + ": " +
                           (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                : "exit " + std::to_string(WEXITSTATUS(status))));
        first = reached + 1;
    }
    return failures;
}

}  // namespace detail

// Plays every copy of the series in kWorkers workers at once.
inline SeriesResult PlaySeries(const fs::path& dir, const CopySeries& s) {
    SeriesResult result;
    // The dropped counts come back through a shared page.
    auto* dropped = static_cast<int*>(
        mmap(nullptr, sizeof(int) * kWorkers, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (dropped == MAP_FAILED) {
        result.failures.push_back("no shared page");
        return result;
    }
    std::vector<pid_t> workers;
    const std::size_t share = (s.count + kWorkers - 1) / kWorkers;
    const fs::path report = dir / "failures";
    for (int w = 0; w < kWorkers; ++w) {
        const std::size_t first = std::min(s.count, w * share), end = std::min(s.count, first + share);
        dropped[w] = 0;
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            std::string lines;
            for (const std::string& f : detail::PlayShare(dir, s, first, end, &dropped[w])) lines += f + "\n";
            zelktest::WriteFile(report.string() + std::to_string(w), lines);
            _exit(0);
        }
        workers.push_back(pid);
    }
    for (pid_t pid : workers) waitpid(pid, nullptr, 0);
    for (int w = 0; w < kWorkers; ++w) {
        result.dropped += dropped[w];
        std::string lines = zelktest::ReadFile(report.string() + std::to_string(w));
        if (!lines.empty()) result.failures.push_back(lines);
    }
    munmap(dropped, sizeof(int) * kWorkers);
    return result;
}

}  // namespace damage
