// Sorting and searching a 100,000-line data array beside std::sort and
// std::find_if on the same values; the "ratio" counter is the array's time
// over the bare library call's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "Qz2/QzDataArray.h"

namespace {

// Times the array's Sort and FindLineIndex against std::sort and std::find_if, both run on the
// same generated integers within each pass of the benchmark loop. Values makes the data, Filled
// copies it into a one-column array, and each benchmark adds up its own clock readings for the
// ratio. Since both halves run inside the timed loop, the time the library reports is their sum;
// only the counter tells them apart.
constexpr int kLines = 100000;

std::vector<std::int32_t> Values() {
    std::vector<std::int32_t> v(kLines);
    std::uint32_t s = 12345;
    for (auto& x : v) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same sequence on each run.
        s = s * 1103515245u + 12345u;
        // Dropping the low bit leaves 31 bits, so the cast cannot give a negative value.
        x = static_cast<std::int32_t>(s >> 1);
    }
    return v;
}

QzDataArray* Filled(const std::vector<std::int32_t>& values) {
    QzDataArray* a = CreateQzDataArray("bench");
    a->AddColumn(QZ_ARRAY_INT, "value", QzGUID());
    for (std::int32_t v : values) a->AddLine()[0] = QzIntCell(v);
    return a;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Sort(benchmark::State& state) {
    const std::vector<std::int32_t> values = Values();
    QzDataArray* a = Filled(values);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass left the column sorted; without refilling it in the original order, later
        // passes would time sorting of sorted input.
        for (int i = 0; i < kLines; ++i) a->EditLine(i)[0] = QzIntCell(values[i]);
        std::vector<std::int32_t> copy = values;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        a->Sort(0, 1);
        auto t1 = std::chrono::steady_clock::now();
        std::sort(copy.begin(), copy.end());
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
        benchmark::DoNotOptimize(copy.data());
    }
    // Guards the division when the bare calls measured no time.
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    QzDestroyObject(a);
}

void BM_Find(benchmark::State& state) {
    const std::vector<std::int32_t> values = Values();
    QzDataArray* a = Filled(values);
    // Values near the end, so each search walks most of the lines.
    std::vector<std::int32_t> wanted;
    for (int i = kLines - 50; i < kLines; ++i) wanted.push_back(values[i]);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (std::int32_t w : wanted)
            benchmark::DoNotOptimize(a->FindLineIndex(0, QZ_COMPARE_EQUAL, QzIntCell(w), 0, 0));
        auto t1 = std::chrono::steady_clock::now();
        for (std::int32_t w : wanted)
            benchmark::DoNotOptimize(
                std::find_if(values.begin(), values.end(), [w](std::int32_t x) { return x == w; }));
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    QzDestroyObject(a);
}

}  // namespace

BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);
