// Look-up by id against the bare limit: indexing a plain pointer array;
// destroying objects one at a time; look-ups by name and class among many
// same-named objects. The counter "ratio" is the engine's time over the
// limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzGroup.h"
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

namespace {

// An object answering a chosen class, as an importer's meshes and entities.
class Stand : public QzObject {
public:
    Stand(QZ_CLASSID cid, const char* name) : QzObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }

private:
    QZ_CLASSID cid_;
};

std::vector<QZ_ID> MakeObjects(int count) {
    std::vector<QZ_ID> ids;
    for (int i = 0; i < count; ++i) ids.push_back(CreateQzObject(nullptr)->GetID());
    return ids;
}

// Destroying objects one at a time among many that ignore their deletion,
// against the limit of the same notifications sent to the objects that act
// on them (groups, which drop deleted members), in a plain loop, then the
// same deletion without notification.
void BM_DestroyOneAtATime(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const int destroyed = static_cast<int>(state.range(1));
    constexpr int kGroups = 100;
    static std::vector<QzGroup*> groups;
    static int others = 0;
    while (static_cast<int>(groups.size()) < kGroups) groups.push_back(CreateQzGroup("group"));
    for (; others < total - destroyed - kGroups; ++others) CreateQzBeObject(nullptr);

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QZ_ID> ids = MakeObjects(destroyed);
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (QZ_ID id : ids) QzDestroyObject(id);
        auto t1 = Clock::now();
        state.PauseTiming();
        ids = MakeObjects(destroyed);
        state.ResumeTiming();
        auto t2 = Clock::now();
        for (QZ_ID id : ids) {
            for (QzGroup* g : groups) g->Notify(QZNOTIFY_DELETE, id, QZCID_OBJECT);
            QzDeleteObject(id);
        }
        auto t3 = Clock::now();
        ours += t1 - t0;
        limit += t3 - t2;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
}
BENCHMARK(BM_DestroyOneAtATime)->Args({100000, 10000})->Args({20000, 2000})->Unit(benchmark::kMillisecond);

// An importer's check of each new object's name against the objects of its
// class: 4,000 meshes, then 4,000 entities, all of one name (absolute).
void BM_SameNamedImport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<QzObject*> made;
    for (auto _ : state) {
        for (QZ_CLASSID cid : {QZCID_MESH, QZCID_3DENTITY}) {
            for (int i = 0; i < count; ++i) {
                benchmark::DoNotOptimize(QzGetObjectByName("Box01", cid, nullptr));
                made.push_back(new Stand(cid, "Box01"));
            }
        }
        state.PauseTiming();
        for (QzObject* o : made) QzDeleteObject(o);
        made.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SameNamedImport)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
