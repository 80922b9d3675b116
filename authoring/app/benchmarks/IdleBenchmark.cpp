// The frame loop's cost: idle passes of the running application on its
// empty default level (no rate limit, playing) against the limit, the same
// number of bare engine frames: a QzProcess call and the render of every
// render context, which is what each pass must do, since a playing layout
// draws its views on every pass. The "ratio" counter is the passes' time
// over the limit's. The application starts headless over the program folder
// beside this one (or $ZELK_BIN_DIR), with a private profile, and exits
// through its own exit sequence before the program's statics go.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "uikit/UIKGDIManager.h"

namespace {

namespace fs = std::filesystem;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

fs::path ProgramFolder() {
    if (const char* bin = std::getenv("ZELK_BIN_DIR"); bin && *bin) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

void StopApplication() {
    if (!theCUIKApp.HasExited()) theCUIKApp.Exit();
    theApp.ExitInstance();
}

// Starts the application once for the whole run. Its editors hold render
// contexts of the render engine, whose own statics go before the UI
// framework's: the exit sequence must run while both live.
bool StartApplication() {
    static bool started = [] {
        char folder[] = "/tmp/zelk_idle_benchXXXXXX";
        if (!mkdtemp(folder)) return false;
        setenv("ZELK_REGISTRY_FILE", (std::string(folder) + "/registry.txt").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        fs::path bin = ProgramFolder();
        theCUIKApp.SetApplicationDirectory(bin.string().c_str());
        CUIKGDIManager::SetResourceModuleName((bin / "Gliferu.so").string().c_str());
        theApp.SetRegistryKey(kUIKRegistryKey);
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
        WinSetMessageBoxAnswer(IDOK);
        if (!theApp.InitInstance()) return false;
        std::atexit(StopApplication);
        return true;
    }();
    return started;
}

void BM_IdlePassesAgainstBareProcess(benchmark::State& state) {
    if (!StartApplication()) {
        state.SkipWithError("the application did not start");
        return;
    }
    constexpr int kPasses = 1000;
    QzRenderManager* renders = QzGetRenderManager();
    theCUIKApp.Play();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (LONG i = 0; i < kPasses; ++i) benchmark::DoNotOptimize(theApp.OnIdle(i));
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPasses; ++i) {
            benchmark::DoNotOptimize(QzProcess());
            for (int c = 0; c < renders->GetRenderContextCount(); ++c) renders->GetRenderContext(c)->Render();
        }
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    theCUIKApp.Pause();
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["passes"] = kPasses;
    state.counters["views"] = renders->GetRenderContextCount();
}

BENCHMARK(BM_IdlePassesAgainstBareProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
