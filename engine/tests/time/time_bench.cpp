// Playing time lines against their limit: a plain array schedule walked with
// the same clock arithmetic (compare, subtract at anchors, jump back at the
// loop end) that also asks the engine what the events must ask of it: a
// script event finds the current scene and activates its script there, the
// loop end reads its Boolean parameter before jumping back. The counter
// "ratio" is the time lines' time over that limit's; "ratio_walk" is over the
// bare clock walk alone, without the engine calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTimeLine.h"

namespace {

constexpr int kEvents = 8;       // script events inside each loop
constexpr float kStep = 20.0f;   // ms between them
constexpr float kFrame = 16.0f;  // ms per frame

// One time line of the limit: relative times with the anchors marked, the
// script of each script event (0 for the loop events) and the loop's
// parameter.
struct PlainLine {
    float clock = 0.0f;
    int current = 0;
    std::vector<float> times;
    std::vector<char> anchor;
    std::vector<QZ_ID> scripts;
    QZ_ID again = 0;

    // With engine set, the events' calls into the engine are made.
    template <bool engine>
    void Process(float delta, int& fired) {
        clock += delta;
        const int last = static_cast<int>(times.size()) - 1;
        while (current <= last) {
            if (!(clock > times[current])) break;
            if (anchor[current]) clock -= times[current];
            if (current == last) {
                int loop = 1;
                if constexpr (engine) {
                    loop = 0;
                    if (QzObject* parameter = QzGetObject(again))
                        static_cast<QzParameterOut*>(parameter)->GetValue(&loop);
                }
                if (loop) current = 0;  // back after the start
            } else if (QZ_ID script = scripts[current]) {
                if constexpr (engine) {
                    if (QzScene* scene = QzGetCurrentScene())
                        if (QzObject* object = QzGetObject(script)) scene->Activate(object, 1);
                }
                ++fired;
            }
            ++current;
        }
    }
};

void BM_TimeLinePlay(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    QzObject* script = CreateQzObject("Script");
    QzParameterOut* again = CreateQzParameterOut("Again", "Boolean");
    int on = 1;
    again->SetValue(&on, sizeof on);

    std::vector<TimeLine*> ours;
    std::vector<PlainLine> limit(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        auto* line = new TimeLine();
        TimeEventStartLoop* start = line->InsertStartLoopEvent(0.0f);
        for (int e = 1; e <= kEvents; ++e) line->InsertScriptEvent(script->GetID(), e * kStep);
        line->InsertEndLoopEvent(again->GetID(), start, (kEvents + 1) * kStep);
        ours.push_back(line);
        PlainLine& plain = limit[static_cast<std::size_t>(i)];
        plain.times.push_back(0.0f);
        plain.anchor.push_back(1);
        plain.scripts.push_back(0);
        // Script events count from the start loop, the anchor before them.
        for (int e = 1; e <= kEvents; ++e) {
            plain.times.push_back(e * kStep);
            plain.anchor.push_back(0);
            plain.scripts.push_back(script->GetID());
        }
        plain.times.push_back(kStep * (kEvents + 1));
        plain.anchor.push_back(1);
        plain.scripts.push_back(0);
        plain.again = again->GetID();
        plain.current = 0;
    }
    std::vector<PlainLine> walk = limit;

    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, limitTime{}, walkTime{};
    int fired = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (TimeLine* line : ours) line->Process(kFrame);
        auto t1 = Clock::now();
        for (PlainLine& plain : limit) plain.Process<true>(kFrame, fired);
        auto t2 = Clock::now();
        for (PlainLine& plain : walk) plain.Process<false>(kFrame, fired);
        auto t3 = Clock::now();
        oursTime += t1 - t0;
        limitTime += t2 - t1;
        walkTime += t3 - t2;
    }
    benchmark::DoNotOptimize(fired);
    auto over = [&](Clock::duration base) {
        return base.count() > 0 ? static_cast<double>(oursTime.count()) / static_cast<double>(base.count()) : 0.0;
    };
    state.counters["ratio"] = over(limitTime);
    state.counters["ratio_walk"] = over(walkTime);
    state.SetItemsProcessed(state.iterations() * lines);
    for (TimeLine* line : ours) delete line;
}
BENCHMARK(BM_TimeLinePlay)->Arg(100)->Arg(2000);

}  // namespace
