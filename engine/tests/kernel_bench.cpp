// Look-up by id against the bare limit: indexing a plain pointer array;
// deleting blocks of a large script against the same notices in a loop;
// destroying objects one at a time; removing a class's objects from its
// list; look-ups by name and class among many same-named objects. The counter "ratio" is the engine's time over the
// limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"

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

// A script of `count` blocks in a chain, owned by an object: each block has
// an input, an output, an input parameter taking the previous block's
// output parameter, and an output parameter; a link leads from each block
// to the next.
struct ChainScript {
    QzBeObject* object = nullptr;
    QzBehavior* script = nullptr;
    std::vector<QzBehavior*> blocks;
    std::vector<QzBehaviorLink*> links;  // links[i] leads from block i

    explicit ChainScript(int count) {
        const int number = QzGetParameterManager()->ParameterNameToType("Integer");
        object = CreateQzBeObject("object");
        script = CreateQzBehavior("script");
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        object->AddScript(script);
        script->HoldSubBehaviorOrder();
        QzParameterOut* previous = nullptr;
        for (int i = 0; i < count; ++i) {
            QzBehavior* b = CreateQzBehavior("block");
            b->AddInput("In");
            b->AddOutput("Out");
            QzParameterIn* in = b->CreateInputParameter("in", number);
            if (previous) in->SetDirectSource(previous);
            previous = b->CreateOutputParameter("out", number);
            script->AddSubBehavior(b);
            blocks.push_back(b);
        }
        script->ReleaseSubBehaviorOrder();
        for (int i = 0; i + 1 < count; ++i) {
            QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
            l->SetInBehaviorIO(blocks[i]->GetOutput(0));
            l->SetOutBehaviorIO(blocks[i + 1]->GetInput(0));
            script->AddSubBehaviorLink(l);
            links.push_back(l);
        }
    }
    void Destroy() {
        const QZ_ID scriptId = script->GetID();
        QzDestroyObject(object->GetID());
        QzDestroyObject(scriptId);
    }
};

// Deleting every fourth block of a script of m blocks, as the schematic
// editor deletes a selection: the link into the block, the link out of it,
// then the block. Against the limit: the same notices sent by a plain loop
// to the same receivers (the script holding the links and the block; each
// link itself; the block's inputs, outputs and parameters, which it owns,
// and the block itself; the object owning the script holds none of them),
// then the same deletions without notification. The
// ratio stays flat as m grows when a deletion costs its receivers, not the
// composition.
std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The deletions through the engine.
void DestroyEvery4th(ChainScript& s, const std::vector<int>& doomed) {
    for (int i : doomed) {
        QzDestroyObject(s.links[i - 1]->GetID());
        QzDestroyObject(s.links[i]->GetID());
        QzDestroyObject(s.blocks[i]->GetID());
    }
}

// The same notices to the same receivers in a plain loop, then the
// deletions alone.
void NotifyAndDeleteEvery4th(ChainScript& s, const std::vector<int>& doomed) {
    for (int i : doomed) {
        for (QzBehaviorLink* l : {s.links[i - 1], s.links[i]}) {
            const QZ_ID id = l->GetID();
            s.script->Notify(QZNOTIFY_DELETE, id, QZCID_BEHAVIORLINK);
            l->Notify(QZNOTIFY_DELETE, id, QZCID_BEHAVIORLINK);
            QzDeleteObject(id);
        }
        QzBehavior* b = s.blocks[i];
        const QZ_ID id = b->GetID();
        s.script->Notify(QZNOTIFY_DELETE, id, QZCID_BEHAVIOR);
        for (QzObject* owned :
             {static_cast<QzObject*>(b->GetInput(0)), static_cast<QzObject*>(b->GetOutput(0)),
              static_cast<QzObject*>(b->GetInputParameter(0)), static_cast<QzObject*>(b->GetOutputParameter(0))})
            owned->Notify(QZNOTIFY_DELETE, id, QZCID_BEHAVIOR);
        b->Notify(QZNOTIFY_DELETE, id, QZCID_BEHAVIOR);
        QzDeleteObject(id);
    }
}

void DeleteBlocksOfAScript(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<int> doomed;
    for (int i = 2; i + 1 < count; i += 4) doomed.push_back(i);
    // Processor time of this thread: the machine is shared. Each side runs
    // on a script made just before it, first and second in turn, so that
    // neither always meets the memory the other left.
    std::chrono::nanoseconds ours{}, limit{};
    bool oursFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool engine = (side == 0) == oursFirst;
            state.PauseTiming();
            ChainScript s(count);
            state.ResumeTiming();
            const auto start = ThreadTime();
            if (engine)
                DestroyEvery4th(s, doomed);
            else
                NotifyAndDeleteEvery4th(s, doomed);
            (engine ? ours : limit) += ThreadTime() - start;
            state.PauseTiming();
            s.Destroy();
            state.ResumeTiming();
        }
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["deleted"] = static_cast<double>(doomed.size());
    state.counters["us_per_block"] = static_cast<double>(ours.count()) / 1000.0 /
                                     static_cast<double>(state.iterations() * static_cast<std::int64_t>(doomed.size()));
}
void BM_DeleteBlocksOfAScript(benchmark::State& state) { DeleteBlocksOfAScript(state); }
// Before the benchmarks below: their objects stay alive, and many of them
// act on every deletion of a behavior.
BENCHMARK(BM_DeleteBlocksOfAScript)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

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

// Removing every object of a class of `count` from the engine, taken from
// the middle of what is left (the place a linear search of the class list
// pays most for), against the limit of the same objects' destructors with
// each id taken from a plain vector by its index, the last id moved into
// its place: what a removal costs when neither a search nor an order is
// kept. Processor time of this thread, the sides in turn.
void BM_RemoveFromAClassList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // From the middle outwards: middle, then one either side, and so on.
    std::vector<int> order;
    for (int step = 0; static_cast<int>(order.size()) < count; ++step) {
        const int below = count / 2 - 1 - step, above = count / 2 + step;
        if (above < count) order.push_back(above);
        if (below >= 0) order.push_back(below);
    }
    std::chrono::nanoseconds ours{}, limit{};
    std::vector<Stand*> made(static_cast<std::size_t>(count));
    std::vector<QZ_ID> ids;
    for (auto _ : state) {
        state.PauseTiming();
        // The ids go back to be used again, so that repetitions do not
        // grow the table.
        for (QZ_ID id : ids) QzGetObjectManager()->FreeId(id);
        ids.clear();
        for (Stand*& s : made) {
            s = new Stand(QZCID_STATEOBJECT, nullptr);
            ids.push_back(s->GetID());
        }
        benchmark::DoNotOptimize(QzGetObjectsCountByClassID(QZCID_STATEOBJECT));
        state.ResumeTiming();
        auto start = ThreadTime();
        for (int i : order) QzDeleteObject(made[static_cast<std::size_t>(i)]->GetID());
        ours += ThreadTime() - start;

        // The limit's objects answer a class of their own: the ids they
        // leave in its list are never read.
        state.PauseTiming();
        std::vector<QZ_ID> plain(static_cast<std::size_t>(count));
        std::vector<std::size_t> at(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            made[static_cast<std::size_t>(i)] = new Stand(QZCID_SYNCHROOBJECT, nullptr);
            ids.push_back(made[static_cast<std::size_t>(i)]->GetID());
            plain[static_cast<std::size_t>(i)] = static_cast<QZ_ID>(i);
            at[static_cast<std::size_t>(i)] = static_cast<std::size_t>(i);
        }
        benchmark::DoNotOptimize(QzGetObjectsCountByClassID(QZCID_SYNCHROOBJECT));
        state.ResumeTiming();
        start = ThreadTime();
        for (int i : order) {
            delete made[static_cast<std::size_t>(i)];
            const std::size_t where = at[static_cast<std::size_t>(i)];
            plain[where] = plain.back();
            at[plain[where]] = where;
            plain.pop_back();
        }
        limit += ThreadTime() - start;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["ns_per_object"] =
        static_cast<double>(ours.count()) / static_cast<double>(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_RemoveFromAClassList)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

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

// The same among entities, each holding a script of one block of its own:
// an entity hears the deletion of what it holds only, so the ratio stays
// that of the script alone however many entities there are. Last: the
// entities stay alive.
void BM_DeleteBlocksAmongEntities(benchmark::State& state) {
    const int entities = static_cast<int>(state.range(1));
    static std::vector<Qz3dEntity*> made;
    while (static_cast<int>(made.size()) < entities) {
        Qz3dEntity* e = CreateQz3dEntity("entity");
        QzBehavior* script = CreateQzBehavior("script");
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        e->AddScript(script);
        script->AddSubBehavior(CreateQzBehavior("block"));
        made.push_back(e);
    }
    DeleteBlocksOfAScript(state);
}
BENCHMARK(BM_DeleteBlocksAmongEntities)->Args({2000, 1000})->Args({2000, 8000})->Unit(benchmark::kMillisecond);

}  // namespace
