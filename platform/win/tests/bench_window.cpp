// Message speed beside its limits, measured in the same run: SendMessage on
// the window's own thread against calling the window procedure directly, and
// posting then taking and dispatching messages against a plain queue of the
// same records. The "ratio" counter is our time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

#include "bench_clock.h"
#include "win/windows.h"

namespace {

// Times message delivery to one window whose procedure does almost nothing, so the cost of getting
// there dominates. BenchWindow makes that window on first use, and both benchmarks share it.
// CountingProc adds wParam to this running sum and returns it, which gives each call an effect and
// a result to keep. Each iteration runs 1,000 messages the plain way, then 1,000 through the
// window system.
LRESULT g_sum = 0;

LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) {
        g_sum += static_cast<LRESULT>(w);
        return g_sum;
    }
    return DefWindowProc(h, m, w, l);
}

HWND BenchWindow() {
    // The static initializer registers the class and creates the window once, however often the
    // library calls the benchmarks.
    static HWND h = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "BenchCounting";
        RegisterClass(&wc);
        return CreateWindowEx(0, "BenchCounting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }();
    return h;
}

void BM_SendMessageSameThread(benchmark::State& state) {
    HWND h = BenchWindow();
    // The pointer is volatile, so the compiler must load it for each call and cannot inline the
    // procedure.
    WNDPROC volatile direct = CountingProc;
    const int n = 1000;
    double ours = 0, limit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(direct(h, WM_USER, 1, 0));
        auto t1 = Clock::now();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(SendMessage(h, WM_USER, 1, 0));
        auto t2 = Clock::now();
        limit += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    }
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_SendMessageSameThread);

void BM_PostPeekDispatch(benchmark::State& state) {
    HWND h = BenchWindow();
    const int n = 1000;
    std::deque<MSG> plain;
    double ours = 0, limit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The records carry the same window, message and wParam as the posted ones below. All
        // 1,000 are queued before the first is taken, on both sides.
        for (int i = 0; i < n; ++i) plain.push_back(MSG{h, WM_USER, 1, 0, 0, {0, 0}});
        while (!plain.empty()) {
            MSG m = plain.front();
            plain.pop_front();
            benchmark::DoNotOptimize(CountingProc(m.hwnd, m.message, m.wParam, m.lParam));
        }
        auto t1 = Clock::now();
        for (int i = 0; i < n; ++i) PostMessage(h, WM_USER, 1, 0);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) benchmark::DoNotOptimize(DispatchMessage(&m));
        auto t2 = Clock::now();
        limit += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    }
    // Built from the two sums, because the library's own time here covers both halves.
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_PostPeekDispatch);

}  // namespace
