// Deep chains built, saved and destroyed (the entity chain also loaded back),
// a script built from its innermost block up, copied, or made from prototypes,
// against the limit of creating as many objects alone: the counter "ratio"
// is the chain's time over the limit's, the same at 10,000 and 40,000 levels
// when every walk of the chain costs in proportion to its length (a walk a
// level that grew with the depth would make it four times as large at four
// times the depth).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>
#include <time.h>
#include <unistd.h>

#include "DeepChains.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzObjectArray.h"
#include "QzTestEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& BenchPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("deep_chains_bench." + std::to_string(::getpid()) + ".cmo"))
            .string();
    return path;
}

// Saves `object` with `flags`, then, when asked, destroys everything and
// loads the file back.
void SaveAlone(QzObject* object, std::uint32_t flags, bool loadBack = false) {
    QzFile* file = CreateQzFile();
    if (file->StartSave(BenchPath().c_str(), 0) == QZ_OK) {
        file->SaveObject(object, flags);
        file->EndSave();
    }
    DeleteQzFile(file);
    if (loadBack) {
        QzClearAll();
        QzObjectArray* objects = CreateQzObjectArray();
        QzFile* reader = CreateQzFile();
        reader->Load(BenchPath().c_str(), objects, 0);
        DeleteQzFile(reader);
        DeleteQzObjectArray(objects);
    }
    std::filesystem::remove(BenchPath());
}

// Times `chain` (building, saving and destroying `count` levels) against
// creating `count` behavioral objects.
template <class Chain>
void AgainstCreation(benchmark::State& state, Chain chain) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(CreateQzBeObject("level"));
        QzClearAll();
        auto t1 = Clock::now();
        chain(count);
        QzClearAll();
        auto t2 = Clock::now();
        limit += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_EntityChain(benchmark::State& state) {
    AgainstCreation(state, [](int n) { SaveAlone(deepchains::EntityChain(n).front(), 0x40000); });
}
BENCHMARK(BM_EntityChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_EntityChainLoad(benchmark::State& state) {
    AgainstCreation(state, [](int n) { SaveAlone(deepchains::EntityChain(n).front(), 0x40000, true); });
}
BENCHMARK(BM_EntityChainLoad)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_GroupChain(benchmark::State& state) {
    AgainstCreation(state, [](int n) { SaveAlone(deepchains::GroupChain(n).front(), 0xFFFFFFFF); });
}
BENCHMARK(BM_GroupChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The processor time the calling thread has used: on a busy machine the
// wall clock counts other programs' turns too.
Clock::duration ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// A chain of groups, each holding the next, joining a scene as a player's
// level takes the objects it loaded (every group added, with what it holds,
// all together), against a plain walk down the same list adding each group
// alone to another scene (without what it holds), both in processor time:
// the ratio is the same at 5,000 and 20,000 groups when each group is opened
// once (a group opened again for every group above it made it four times as
// large at four times the depth).
void BM_GroupChainJoinsAScene(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        std::vector<QzGroup*> chain = deepchains::GroupChain(count);
        std::vector<QzObject*> objects(chain.begin(), chain.end());
        QzScene* plain = CreateQzScene("plain");
        QzScene* together = CreateQzScene("together");
        auto t0 = ThreadTime();
        for (QzObject* o : objects) plain->AddObjectToScene(o, 0);
        auto t1 = ThreadTime();
        together->AddObjectsToScene(objects.data(), count, 1);
        auto t2 = ThreadTime();
        if (together->GetObjectCount() != count || plain->GetObjectCount() != count)
            state.SkipWithError("a group did not join");
        QzClearAll();
        limit += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GroupChainJoinsAScene)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// `objects` joining a scene together as a player's level takes what it
// loaded, against a plain walk down the same list adding each object's own
// record alone to another scene (without what it leads on to), both in
// processor time. Linear growth keeps the ratio at both sizes.
template <class Make>
void JoinsAScene(benchmark::State& state, Make make) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        const std::vector<QzObject*> objects = make(count);
        QzScene* plain = CreateQzScene("plain");
        QzScene* together = CreateQzScene("together");
        auto t0 = ThreadTime();
        for (QzObject* o : objects) QzBeObjectAddToScene(static_cast<QzBeObject*>(o), plain, 0);
        auto t1 = ThreadTime();
        together->AddObjectsToScene(objects.data(), count, 1);
        auto t2 = ThreadTime();
        if (together->GetObjectCount() != count || plain->GetObjectCount() != count)
            state.SkipWithError("an object did not join");
        QzClearAll();
        limit += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["ms"] =
        std::chrono::duration<double, std::milli>(ours).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}

// A chain of groups whose deepest group holds the top one, every group
// listed: each entry goes round the loop once (one at a time, 20,000 groups
// took four minutes).
void BM_GroupLoopJoinsAScene(benchmark::State& state) {
    JoinsAScene(state, [](int n) {
        std::vector<QzGroup*> loop = deepchains::GroupLoop(n);
        return std::vector<QzObject*>(loop.begin(), loop.end());
    });
}
BENCHMARK(BM_GroupLoopJoinsAScene)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Target cameras each aiming at the one before, every camera listed from the
// first: each addition follows the targets down to the first camera (one at
// a time, 5,000 cameras took 17 s and 20,000 never ended).
void BM_TargetChainJoinsAScene(benchmark::State& state) {
    JoinsAScene(state, [](int n) {
        std::vector<QzTargetCamera*> chain = deepchains::TargetChain(n);
        return std::vector<QzObject*>(chain.begin(), chain.end());
    });
}
BENCHMARK(BM_TargetChainJoinsAScene)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ScriptChain(benchmark::State& state) {
    AgainstCreation(state, [](int n) {
        QzBeObject* owner = deepchains::ScriptChain(n);
        deepchains::ActivateEveryLevel(owner);
        owner->ExecuteBehaviors(16);
        SaveAlone(owner, 0);
    });
}
BENCHMARK(BM_ScriptChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Built from the innermost block up, then given to its object.
void BM_ScriptChainFromBelow(benchmark::State& state) {
    AgainstCreation(state, [](int n) { deepchains::ScriptChainFromBelow(n); });
}
BENCHMARK(BM_ScriptChainFromBelow)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_EntityChainCopy(benchmark::State& state) {
    AgainstCreation(state, [](int n) {
        QzObject* made = nullptr;
        QzCopyContext context;
        context.target = &made;
        context.firstFlags = QZENTITYCOPY_CHILDREN;
        context.copyFlags = QZENTITYCOPY_CHILDREN;
        deepchains::EntityChain(n).front()->Copy(&context);
    });
}
BENCHMARK(BM_EntityChainCopy)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ScriptChainCopy(benchmark::State& state) {
    AgainstCreation(state, [](int n) {
        QzBehavior* script = deepchains::ScriptChain(n)->GetScript(0);
        QzObject* made = nullptr;
        script->CreateCopy(script->GetName(), &made);
    });
}
BENCHMARK(BM_ScriptChainCopy)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Prototypes each holding the next, made into behaviors from the innermost
// up.
void BM_PrototypeChain(benchmark::State& state) {
    AgainstCreation(state, [](int n) {
        std::vector<QzBehaviorPrototype*> chain;
        for (int i = 0; i < n; ++i) {
            chain.push_back(CreateQzBehaviorPrototype("level"));
            chain.back()->DeclareInput("In");
        }
        chain.back()->SetFunction(deepchains::Stay);
        for (std::size_t i = chain.size() - 1; i > 0; --i) {
            chain[i - 1]->DeclareSubPrototype(chain[i]);
            chain[i - 1]->DeclareBehaviorLink("down", QZ_PROTOTYPE_SELF, 0, 0, 0, 0);
        }
        CreateQzBehavior(nullptr)->InitFromPrototype(chain.front());
    });
}
BENCHMARK(BM_PrototypeChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
