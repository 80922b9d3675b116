// Opening a ring of cameras and lights in ZELK against the engine's own
// load and first drawn frame of the same file, the limit:
//
// - ours: the application's open (File > Open's routine: the clearing, the
//   load, the interface objects, the scene's launch, the views told) and
//   its next pass of the frame loop, which draws every view of the 3D
//   layout with a helper on each camera and light;
// - the limit: QzLoad of the file, its level made current with its objects
//   and scene as a player sets it up, and one render of a 640 x 480 render
//   context, which draws the same scene.
//
// The ring holds as many cameras as point lights, side by side on a circle
// in front of the layout's perspective camera; the benchmark writes it
// itself, through the application's save routine. "ratio" is ours over the
// limit's time, "ms" ours alone; the growth from the smaller ring to the
// larger is the ratio of their "ms". The application starts headless over
// the program folder beside this one (or $ZELK_BIN_DIR) with a private
// profile, and ends through its own exit sequence before the program's
// statics go.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AppBenchmark.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/SaveObjectFile.h"
#include "fileloader/ReaderName.h"
#include "layout3d/UIK3DEditor.h"
#include "win/winuser.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A ring of `count` objects, cameras and point lights by turns, in a level
// of its own that no view shows, saved as a composition; its path ("" when
// it could not be saved). The objects go again once saved.
std::string MakeRing(int count) {
    theCUIKApp.ClearAll();
    QzLevel* level = CreateQzLevel("Ring Level");
    level->CreateLevelScene();
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(level);
    std::vector<QzObject*> members;
    constexpr float kPi = 3.14159265f;
    // Seen whole by the layout's perspective camera, each helper a few
    // pixels wide.
    const float radius = 45.0f;
    for (int i = 0; i < count; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(count);
        Qz3dEntity* e = nullptr;
        if (i % 2 == 0) {
            e = CreateQzCamera(("Ring Camera " + std::to_string(i / 2)).c_str());
        } else {
            QzLight* light = CreateQzLight(("Ring Light " + std::to_string(i / 2)).c_str());
            light->SetType(WYLIGHT_POINT);
            light->SetRange(20.0f);
            e = light;
        }
        e->SetPosition(radius * std::cos(a), 0.0f, 150.0f + radius * std::sin(a));
        members.push_back(e);
        objects->InsertRear(e);
    }
    level->AddObjects(members.data(), static_cast<int>(members.size()));
    std::string path = appbench::Folder() + "/ring" + std::to_string(count) + ".qcp";
    std::string reader = kFileLoaderReaderName;
    const bool saved = SaveObjectFile(path.data(), reader.data(), objects, kSaveAllFlags) == 0;
    DeleteQzObjectArray(objects);
    theCUIKApp.ClearAll();
    return saved ? path : std::string();
}

// The helpers the layout drew in its last view (it has one here).
int HelpersDrawn() {
    auto* layout = dynamic_cast<CUIK3DEditor*>(theCUIKApp.Get3DEditor());
    return layout ? layout->m_helperRecordCount : -1;
}

// A window and a render context of the layout view's size for the limit,
// made once for the run.
QzRenderContext* BareContext() {
    static QzRenderContext* context = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ZelkRingBenchmark";
        RegisterClass(&wc);
        HWND window = CreateWindowEx(0, wc.lpszClassName, "Ring", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                     nullptr, nullptr);
        QzRenderManager* manager = QzGetRenderManager();
        return window && manager ? manager->CreateRenderContext(QZRECT{0, 0, 640, 480}, window, "Ring Limit") : nullptr;
    }();
    return context;
}

// The engine's load of `path` and its first drawn frame, as a player makes
// them; the objects go again afterwards.
double LoadAndDrawBare(const std::string& path, QzRenderContext* context) {
    theCUIKApp.ClearAll();
    const auto start = Clock::now();
    QzObjectArray* array = CreateQzObjectArray();
    QzLoad(path.c_str(), kFileLoaderReaderName, array, 2);
    QzLevel* level = nullptr;
    std::vector<QzObject*> members;
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        QzObject* o = array->GetData();
        if (o && o->GetClassID() == QZCID_LEVEL)
            level = static_cast<QzLevel*>(o);
        else if (o)
            members.push_back(o);
    }
    if (level) {
        QzSetCurrentLevel(level);
        level->AddRenderContext(context, 1);
        level->AddObjects(members.data(), static_cast<int>(members.size()));
        level->LaunchScene(nullptr, 1, 1);
    }
    context->Render(1);
    const double ms = Ms(Clock::now() - start);
    DeleteQzObjectArray(array);
    if (level) level->RemoveRenderContext(context);
    theCUIKApp.ClearAll();
    return level ? ms : -1;
}

// One open of `path` by the application and one load and frame of the
// limit, each added to `ours` and `bare` (ms); the helpers the layout drew.
// False (the state told why) when the work did not give what it should.
bool OpenOnce(benchmark::State& state, const std::string& path, QzRenderContext* context, double* ours, double* bare) {
    theCUIKApp.ClearAll();
    theCUIKApp.SetLevelModified(0);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(theApp.LoadComposition(path.c_str()));
    theApp.OnIdle(0);
    *ours += Ms(Clock::now() - start);
    if (HelpersDrawn() != state.range(0)) {
        state.SkipWithError("the layout did not draw a helper on each camera and light of the ring");
        return false;
    }
    const double limit = LoadAndDrawBare(path, context);
    if (limit < 0) {
        state.SkipWithError("the ring's level was not read");
        return false;
    }
    *bare += limit;
    return true;
}

void BM_OpenRingAgainstLoadAndFirstFrame(benchmark::State& state) {
    if (!appbench::StartApplication("zelk_ring_bench")) {
        state.SkipWithError("the application did not start");
        return;
    }
    const std::string path = MakeRing(static_cast<int>(state.range(0)));
    QzRenderContext* context = BareContext();
    if (path.empty() || !context) {
        state.SkipWithError("the ring or the limit's render context could not be made");
        return;
    }
    // An untimed open first: the process's first touches the memory and
    // the code of the work, which the limit, measured after it, would never
    // pay for.
    double ours = 0, bare = 0;
    if (!OpenOnce(state, path, context, &ours, &bare)) return;
    ours = bare = 0;
    for (auto _ : state)
        if (!OpenOnce(state, path, context, &ours, &bare)) return;
    theCUIKApp.SetLevelModified(0);
    theCUIKApp.ClearAll();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    state.counters["ms"] = ours / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

BENCHMARK(BM_OpenRingAgainstLoadAndFirstFrame)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return appbench::Main(argc, argv); }
