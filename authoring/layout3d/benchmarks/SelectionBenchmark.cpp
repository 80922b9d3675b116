// Invert Selection over a scene of 10,000 entities with half of them
// selected, against the plain difference of the same ids through a hash set
// (every entity id of the scene not in the set of selected ids), in the same
// loop. The ratio counter is the command's time over the difference's.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "QzTestEngine.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "Qz2/QzPlugin.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

constexpr int kEntities = 10000;

// The selection pane is not shown.
class QuietHost : public CUIK3DEditorHost {
public:
    // The program folder of the build: its templates file and plug-ins.
    CUIKString GetApplicationDirectory() override { return CUIKString(ZELK_BIN_PATH); }
    void ExitProgram() override { std::abort(); }
    void SetStatusSelectionText(const char*) override {}
};

void InvertSelectionAgainstHashDifference(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started()) {
        state.SkipWithError("the engine could not be started");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    QuietHost host;
    Set3DEditorHost(&host);
    QzParsePluginDll((std::string(ZELK_BIN_PATH) + "/Plugins").c_str());
    QzLevel* level = CreateQzLevel("Level");
    QzSetCurrentLevel(level);
    QzScene* scene = QzGetCurrentScene();
    auto* editor = new CUIK3DEditor;
    std::vector<QZ_ID> ids;
    for (int i = 0; i < kEntities; ++i) {
        Qz3dEntity* e = CreateQz3dEntity("Entity");
        level->AddObject(e);
        scene->AddObjectToScene(e, 1);
        ids.push_back(e->GetID());
        if (i % 2 == 0) editor->m_selection->InsertRear(e);
    }
    using Clock = std::chrono::steady_clock;
    double ours = 0.0, limit = 0.0;
    std::vector<QZ_ID> difference;
    for (auto _ : state) {
        const auto a = Clock::now();
        editor->ClearSelection(12, 0, 0);
        const auto b = Clock::now();
        std::unordered_set<QZ_ID> selected;
        for (std::size_t i = 1; i < ids.size(); i += 2) selected.insert(ids[i]);
        difference.clear();
        for (QZ_ID id : ids)
            if (!selected.count(id)) difference.push_back(id);
        benchmark::DoNotOptimize(difference.data());
        const auto c = Clock::now();
        ours += std::chrono::duration<double>(b - a).count();
        limit += std::chrono::duration<double>(c - b).count();
    }
    state.counters["selected"] = editor->m_selection->GetCount();
    state.counters["ratio"] = ours / limit;
    editor->Release();
    Set3DEditorHost(nullptr);
}

}  // namespace

BENCHMARK(InvertSelectionAgainstHashDifference)->Unit(benchmark::kMillisecond)->MinTime(1.0);
