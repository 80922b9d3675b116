// Adding entities to a level drawn by a render context, against the limit
// of a membership check in proportion to the count: as many ids put into a
// hash set. The counter "ratio" is the level's time over the limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "ManyObjects.h"
#include "QzTestEngine.h"

namespace {

void BM_AddEntitiesToALevel(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    static HWND window = qztest::NewShownWindow(64, 64);
    const int count = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        state.PauseTiming();
        QzClearAll();
        manyobjects::DrawnLevel drawn(window);
        std::vector<Qz3dEntity*> entities = manyobjects::Entities(count);
        state.ResumeTiming();
        auto t0 = Clock::now();
        {
            std::unordered_set<QZ_ID> members;
            for (Qz3dEntity* e : entities) members.insert(e->GetID());
            benchmark::DoNotOptimize(members.size());
        }
        auto t1 = Clock::now();
        for (Qz3dEntity* e : entities) drawn.level->AddObject(e);
        auto t2 = Clock::now();
        limit += t1 - t0;
        ours += t2 - t1;
    }
    QzClearAll();
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["add_ms"] =
        std::chrono::duration<double, std::milli>(ours).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddEntitiesToALevel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
