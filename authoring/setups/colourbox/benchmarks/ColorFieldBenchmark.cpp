// One drag step in the colour box's field: the pointer moves the crosshair
// (saturation and lightness) and the field is painted again into the field
// window from the field kept for the hue, beside a memcpy of the same
// 256 x 256 x 3 bytes. And the per-pixel work of a new hue alone. The
// "ratio" counter is the drawing's time over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "mfc/afxwin.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKWindow.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_DrawColorFieldPerDragStep(benchmark::State& state) {
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
    auto* parent = new CUIKWindow;
    parent->Create("Parent", RECT{0, 0, 600, 400}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
    auto* box = new CUIKColorBox(parent);
    box->SetOriginalColor(1, 0, 0);
    box->Show();
    box->SetColor(1, 0, 0);
    WinPumpMessages();
    std::vector<unsigned char> from(256 * 256 * 3, 0x5A), to(256 * 256 * 3);
    double ours = 0, bare = 0;
    int step = 0;
    for (auto _ : state) {
        // A drag in the field: the crosshair moves one pixel a step (untimed),
        // the field is drawn for it.
        const float along = static_cast<float>(step++ % 256) / 255.0f;
        box->SetHLS(0.3f, along, 1.0f - along);
        auto t0 = std::chrono::steady_clock::now();
        box->DrawColorField();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    box->Discard();
    parent->Release();
    top.DestroyWindow();
    WinPumpMessages();
}

// The per-pixel part alone: the 256 x 256 pixels of a hue from the scale
// table, beside the same memcpy.
void BM_ComputeColorField(benchmark::State& state) {
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr);
    auto* parent = new CUIKWindow;
    parent->Create("Parent", RECT{0, 0, 600, 400}, &top, WS_CHILD, 0, 0);
    auto* box = new CUIKColorBox(parent);
    std::vector<unsigned char> field(256 * 256 * 3), from(256 * 256 * 3, 0x5A), to(256 * 256 * 3);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        box->ComputeColorField(field.data());
        benchmark::DoNotOptimize(field.data());
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    box->Discard();
    parent->Release();
    top.DestroyWindow();
    WinPumpMessages();
}

}  // namespace

BENCHMARK(BM_DrawColorFieldPerDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeColorField)->Unit(benchmark::kMicrosecond);
