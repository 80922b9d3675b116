// The 3D layout's undo history forgetting deleted objects: N entities moved
// in one drag (one step of N placements), then each deleted, as a deletion
// of many objects tells the layout object by object, and the history read
// once, against erasing the same ids from a hash set of them, in the same
// loop. The ratio counter is the history's time over the hash set's.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "FakeHost.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "QzTestEngine.h"
#include "UIK3DHistory.h"
#include "uikit_fake_app.h"

namespace {

void ForgetDeletedAfterAMoveAgainstHashErase(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started()) {
        state.SkipWithError("the engine could not be started");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    const int count = static_cast<int>(state.range(0));
    QzLevel* level = CreateQzLevel("Level");
    QzSetCurrentLevel(level);
    QzScene* scene = QzGetCurrentScene();
    QzObjectArray* selection = CreateQzObjectArray();
    std::vector<Qz3dEntity*> entities;
    for (int i = 0; i < count; ++i) {
        Qz3dEntity* e = CreateQz3dEntity("Entity");
        level->AddObject(e);
        scene->AddObjectToScene(e, 1);
        selection->InsertRear(e);
        entities.push_back(e);
    }
    using Clock = std::chrono::steady_clock;
    double ours = 0.0, limit = 0.0;
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LayoutHistory history;
        history.Begin(selection);
        for (Qz3dEntity* e : entities) {
            WyVector p;
            e->GetPosition(&p);
            p.x += 1.0f;
            e->SetPosition(&p);
        }
        history.Commit();
        std::unordered_set<QZ_ID> ids;
        for (Qz3dEntity* e : entities) ids.insert(e->GetID());
        state.ResumeTiming();
        const auto a = Clock::now();
        for (Qz3dEntity* e : entities) history.Forget(e->GetID());
        left = history.UndoCount();
        const auto b = Clock::now();
        for (Qz3dEntity* e : entities) ids.erase(e->GetID());
        benchmark::DoNotOptimize(ids.size());
        const auto c = Clock::now();
        ours += std::chrono::duration<double>(b - a).count();
        limit += std::chrono::duration<double>(c - b).count();
    }
    state.counters["steps_left"] = static_cast<double>(left);
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
    DeleteQzObjectArray(selection);
}

}  // namespace

BENCHMARK(ForgetDeletedAfterAMoveAgainstHashErase)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
