// Look-up by id against the bare limit: indexing a plain pointer array.
// The counter "ratio" is the engine's time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Qz2/QzObject.h"

namespace {

void BM_LookupById(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<QzObject*> raw(n + 1, nullptr);
    static std::vector<QzObject*> objects;
    while (static_cast<int>(objects.size()) < n) objects.push_back(CreateQzObject(nullptr));
    for (QzObject* o : objects) raw[o->GetID()] = o;

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (QZ_ID id = 1; id <= static_cast<QZ_ID>(n); ++id) benchmark::DoNotOptimize(QzGetObject(id));
        auto t1 = Clock::now();
        for (QZ_ID id = 1; id <= static_cast<QZ_ID>(n); ++id) benchmark::DoNotOptimize(raw[id]);
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LookupById)->Arg(1000)->Arg(20000);

}  // namespace
