// Opening a composition of 10,000 objects through the application's load
// routine (clearing nothing, reading every interface object, launching the
// scene, the recent-file list) against the engine's bare QzLoad of the same
// file, the limit. The "ratio" counter is the routine's time over QzLoad's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "host/SaveObjectFile.h"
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

std::string gFolder;
bool gStarted = false;

bool StartApplication() {
    static bool started = [] {
        char folder[] = "/tmp/zelk_load_benchXXXXXX";
        if (!mkdtemp(folder)) return false;
        gFolder = folder;
        setenv("ZELK_REGISTRY_FILE", (gFolder + "/registry.txt").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        fs::path bin = ProgramFolder();
        theCUIKApp.SetApplicationDirectory(bin.string().c_str());
        CUIKGDIManager::SetResourceModuleName((bin / "Gliferu.so").string().c_str());
        theApp.SetRegistryKey(kUIKRegistryKey);
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
        WinSetMessageBoxAnswer(IDOK);
        gStarted = theApp.InitInstance() != FALSE;
        return gStarted;
    }();
    return started;
}

// A level of 10,000 entities saved as a composition; its path.
std::string MakeComposition() {
    QzLevel* level = QzGetCurrentLevel();
    for (int i = 0; i < 10000; ++i) {
        std::string name = "Entity " + std::to_string(i);
        level->AddObject(CreateQz3dEntity(name.c_str()));
    }
    std::string path = gFolder + "/big.qcp";
    return theApp.SaveComposition(path.c_str()) ? path : std::string();
}

void BM_LoadCompositionAgainstQzLoad(benchmark::State& state) {
    if (!StartApplication()) {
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
    for (auto _ : state) {
        theCUIKApp.ClearAll();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(theApp.LoadComposition(path.c_str()));
        auto t1 = std::chrono::steady_clock::now();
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
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["objects"] = 10000;
}

BENCHMARK(BM_LoadCompositionAgainstQzLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The application ends as the program ends it, before the process's exit
// handlers run: the engine and its render engine's driver go while all they
// use still exists.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gStarted) {
        WinSetMessageBoxAnswer(IDNO);
        theCUIKApp.Exit();
        theApp.ExitInstance();
    }
    return 0;
}
