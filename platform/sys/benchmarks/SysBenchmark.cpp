// Each benchmark runs the machine's own primitive beside ours in the same
// loop and reports the ratio of our time to the primitive's ("ratio").
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <mutex>

#include "sys/clock.h"
#include "sys/crtrand.h"
#include "sys/guard.h"
#include "sys/sync.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 1000;

// Times a batch of each in turn within every iteration, so that both meet much the same machine
// conditions. The middle clock reading ends one batch and starts the other. Batches of 5000 and
// 7500 ns give a ratio of 1.5, and 7.5 ns for each call of ours.
template <class Base, class Ours>
void Compare(benchmark::State& state, Base base, Ours ours) {
    double baseNs = 0, oursNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) base();
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) ours();
        auto t2 = Clock::now();
        baseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        oursNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ratio"] = baseNs > 0 ? oursNs / baseNs : 0.0;
    state.counters["ours_ns"] = oursNs / (static_cast<double>(state.iterations()) * kBatch);
    state.counters["base_ns"] = baseNs / (static_cast<double>(state.iterations()) * kBatch);
}

// One thread takes and frees each lock, so this measures the cost without contention.
void CriticalSectionVsRecursiveMutex(benchmark::State& state) {
    std::recursive_mutex m;
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    Compare(
        state,
        [&] {
            m.lock();
            m.unlock();
        },
        [&] {
            EnterCriticalSection(&cs);
            LeaveCriticalSection(&cs);
        });
    DeleteCriticalSection(&cs);
}
BENCHMARK(CriticalSectionVsRecursiveMutex);

void PerformanceCounterVsClockGettime(benchmark::State& state) {
    Compare(
        state,
        [] {
            timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            benchmark::DoNotOptimize(ts);
        },
        [] {
            LARGE_INTEGER c;
            QueryPerformanceCounter(&c);
            benchmark::DoNotOptimize(c);
        });
}
BENCHMARK(PerformanceCounterVsClockGettime);

void CrtRandVsInlineGenerator(benchmark::State& state) {
    unsigned int seed = 1;
    // Both generators start from seed 1; the first inline step gives 2745024, whose upper bits
    // yield 41.
    crt_srand(1);
    Compare(
        state,
        [&] {
            // Unsigned, so the product wraps modulo 2^32 as the generator needs.
            seed = seed * 214013u + 2531011u;
            benchmark::DoNotOptimize((seed >> 16) & 0x7FFF);
        },
        [] { benchmark::DoNotOptimize(crt_rand()); });
}
BENCHMARK(CrtRandVsInlineGenerator);

// Keeps the argument observable, so the compiler cannot drop the body as empty.
void Nothing(void* p) { benchmark::DoNotOptimize(p); }

void GuardedCallVsDirectCall(benchmark::State& state) {
    // The volatile pointer is loaded afresh for each call, which stops the compiler from inlining
    // Nothing and leaves a real indirect call as the baseline.
    void (*volatile direct)(void*) = Nothing;
    Compare(
        state, [&] { direct(nullptr); }, [] { benchmark::DoNotOptimize(zsys::GuardedCall(Nothing, nullptr)); });
}
BENCHMARK(GuardedCallVsDirectCall);

}  // namespace
