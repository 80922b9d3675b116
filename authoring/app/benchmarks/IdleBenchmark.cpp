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

#include "AppBenchmark.h"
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

void BM_IdlePassesAgainstBareProcess(benchmark::State& state) {
    if (!appbench::StartApplication("zelk_idle_bench")) {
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

int main(int argc, char** argv) { return appbench::Main(argc, argv); }
