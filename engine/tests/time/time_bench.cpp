// Playing time lines against the bare limit: a plain array schedule walked
// with the same clock arithmetic (compare, subtract at anchors, jump back at
// the loop end). The counter "ratio" is the time lines' time over the limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTimeLine.h"

namespace {

constexpr int kEvents = 8;       // script events inside each loop
constexpr float kStep = 20.0f;   // ms between them
constexpr float kFrame = 16.0f;  // ms per frame

// One time line of the limit: relative times with the anchors marked.
struct PlainLine {
    float clock = 0.0f;
    int current = 0;
    std::vector<float> times;
    std::vector<char> anchor;
    void Process(float delta, int& fired) {
        clock += delta;
        while (current < static_cast<int>(times.size())) {
            if (!(clock > times[current])) break;
            if (anchor[current]) clock -= times[current];
            if (current == static_cast<int>(times.size()) - 1)
                current = 0;  // loop end: back after the start
            else
                ++fired;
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
        // Script events count from the start loop, the anchor before them.
        for (int e = 1; e <= kEvents; ++e) {
            plain.times.push_back(e * kStep);
            plain.anchor.push_back(0);
        }
        plain.times.push_back(kStep * (kEvents + 1));
        plain.anchor.push_back(1);
        plain.current = 0;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, limitTime{};
    int fired = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (TimeLine* line : ours) line->Process(kFrame);
        auto t1 = Clock::now();
        for (PlainLine& plain : limit) plain.Process(kFrame, fired);
        auto t2 = Clock::now();
        oursTime += t1 - t0;
        limitTime += t2 - t1;
    }
    benchmark::DoNotOptimize(fired);
    state.counters["ratio"] =
        limitTime.count() > 0 ? static_cast<double>(oursTime.count()) / static_cast<double>(limitTime.count()) : 0.0;
    state.SetItemsProcessed(state.iterations() * lines);
    for (TimeLine* line : ours) delete line;
}
BENCHMARK(BM_TimeLinePlay)->Arg(100)->Arg(2000);

}  // namespace
