// One behavior frame over 1,000 objects, each running a script of 10
// chained trivial blocks (the last one loops back to the first through a
// one-frame delay), against the limit: a plain loop calling the same block
// functions on the same behaviors in the same order. Counters: "fps" of the
// engine's frame and "ratio", the engine's time over the limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzManager.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kBlocks = 10;

int gCalls = 0;
int Step(QzBehavior* b, int) {
    ++gCalls;
    b->ActivateInput(0, 0);
    b->ActivateOutput(0, 1);
    return 0;
}

QzBehaviorLink* Link(QzBehavior* g, QzBehaviorIO* from, QzBehaviorIO* to, int delay) {
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    l->SetInBehaviorIO(from);
    l->SetOutBehaviorIO(to);
    l->SetInitialActivationDelay(delay);
    l->SetActivationDelay(delay);
    g->AddSubBehaviorLink(l);
    return l;
}

struct Scene {
    std::vector<std::vector<QzBehavior*>> blocks;
    Scene() {
        QzBehaviorManager* m = QzGetBehaviorManager();
        m->RemoveAllObjects();
        for (int o = 0; o < kObjects; ++o) {
            QzBeObject* object = CreateQzBeObject("o");
            QzBehavior* script = CreateQzBehavior("s");
            script->UseGraph();
            script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
            script->AddInput("In");
            std::vector<QzBehavior*> chain;
            for (int i = 0; i < kBlocks; ++i) {
                QzBehavior* b = CreateQzBehavior("b");
                b->AddInput("In");
                b->AddOutput("Out");
                b->SetFunction(Step);
                script->AddSubBehavior(b);
                chain.push_back(b);
            }
            Link(script, script->GetInput(0), chain[0]->GetInput(0), 0);
            for (int i = 0; i + 1 < kBlocks; ++i) Link(script, chain[i]->GetOutput(0), chain[i + 1]->GetInput(0), 0);
            Link(script, chain.back()->GetOutput(0), chain[0]->GetInput(0), 1);
            object->AddScript(script);
            script->Activate(1, 1);
            m->AddObject(object);
            blocks.push_back(chain);
        }
    }
};

void BM_BehaviorFrame(benchmark::State& state) {
    static Scene scene;
    QzBehaviorManager* m = QzGetBehaviorManager();
    m->Execute(16);  // warm: caches built, the loop running
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        m->Execute(16);
        auto t1 = Clock::now();
        for (auto& chain : scene.blocks)
            for (QzBehavior* b : chain) benchmark::DoNotOptimize(Step(b, 16));
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    double seconds = std::chrono::duration<double>(ours).count();
    state.counters["fps"] = seconds > 0 ? state.iterations() / seconds : 0.0;
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["calls"] = gCalls;
}
BENCHMARK(BM_BehaviorFrame);

}  // namespace
