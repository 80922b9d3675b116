// Opening a composition of 10,000 objects through the application's load
// routine (clearing nothing, reading every interface object, launching the
// scene, the recent-file list) against the engine's bare QzLoad of the same
// file, the limit; then files of 5,000 and 20,000 chained groups without a
// level. The "ratio" counter is the routine's time over QzLoad's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppBenchmark.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzPlugin.h"
#include "host/SaveObjectFile.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "uikit/UIKGDIManager.h"

namespace {

namespace fs = std::filesystem;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A level of 10,000 entities saved as a composition; its path.
std::string MakeComposition() {
    QzLevel* level = QzGetCurrentLevel();
    for (int i = 0; i < 10000; ++i) {
        std::string name = "Entity " + std::to_string(i);
        level->AddObject(CreateQz3dEntity(name.c_str()));
    }
    std::string path = appbench::Folder() + "/big.qcp";
    return theApp.SaveComposition(path.c_str()) ? path : std::string();
}

// One opening of `path` by the application and one QzLoad of it into a
// fresh level, each timed and added to `ours` and `bare` (seconds);
// `afterOpen` checks what the opening made before it is cleared.
template <class Check>
void TimeOpenAndLoad(const std::string& path, double& ours, double& bare, Check afterOpen) {
    theCUIKApp.ClearAll();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(theApp.LoadComposition(path.c_str()));
    auto t1 = std::chrono::steady_clock::now();
    afterOpen();
    theCUIKApp.ClearAll();
    theCUIKApp.ResetLevel("Default Level");
    QzObjectArray* array = CreateQzObjectArray();
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(QzLoad(path.c_str(), kFileLoaderReaderName, array, 2));
    auto t3 = std::chrono::steady_clock::now();
    DeleteQzObjectArray(array);
    ours += Seconds(t1 - t0);
    bare += Seconds(t3 - t2);
}

void BM_LoadCompositionAgainstQzLoad(benchmark::State& state) {
    if (!appbench::StartApplication("zelk_load_bench")) {
        state.SkipWithError("the application did not start");
        return;
    }
    static std::string path = MakeComposition();
    if (path.empty()) {
        state.SkipWithError("the composition was not written");
        return;
    }
    double ours = 0;
    double bare = 0;
    for (auto _ : state) TimeOpenAndLoad(path, ours, bare, [] {});
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["objects"] = 10000;
}

BENCHMARK(BM_LoadCompositionAgainstQzLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// `count` groups each holding the next, saved without a level; its path.
std::string MakeGroupChain(int count) {
    QzObjectArray* objects = CreateQzObjectArray();
    QzGroup* above = nullptr;
    for (int i = 0; i < count; ++i) {
        QzGroup* g = CreateQzGroup(("group " + std::to_string(i)).c_str());
        if (above) above->AddObject(g);
        objects->InsertRear(g);
        above = g;
    }
    std::string path = appbench::Folder() + "/chain" + std::to_string(count) + ".qcp";
    std::string reader = kFileLoaderReaderName;
    const bool saved = SaveObjectFile(path.data(), reader.data(), objects, kSaveAllFlags) == 0;
    DeleteQzObjectArray(objects);
    theCUIKApp.ClearAll();
    return saved ? path : std::string();
}

// Opening a file of chained groups without a level, whose objects join the
// level made for them, against QzLoad of the same file. Each group joins
// once, so both grow in proportion to the chain (one group at a time,
// 5,000 groups took 78 s). "ms" is the opening's own time.
void BM_OpenChainedGroupsWithoutLevelAgainstQzLoad(benchmark::State& state) {
    if (!appbench::StartApplication("zelk_load_bench")) {
        state.SkipWithError("the application did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::string path = MakeGroupChain(count);
    if (path.empty()) {
        state.SkipWithError("the composition was not written");
        return;
    }
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        TimeOpenAndLoad(path, ours, bare, [&] {
            if (QzGetCurrentLevel()->GetLevelScene()->GetObjectCount() != count)
                state.SkipWithError("a group did not join the level");
        });
    }
    theCUIKApp.ClearAll();
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["ms"] = 1000 * ours / static_cast<double>(state.iterations());
}

BENCHMARK(BM_OpenChainedGroupsWithoutLevelAgainstQzLoad)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// The application ends as the program ends it, before the process's exit
// handlers run: the engine and its render engine's driver go while all they
// use still exists.
int main(int argc, char** argv) { return appbench::Main(argc, argv); }
