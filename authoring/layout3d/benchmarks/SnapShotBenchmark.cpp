// Take Snapshot of a 1920 x 1080 picture read through its device context,
// against the same 20-tap filter run as a plain loop over the same pixels
// held in memory, in the same loop. The ratio counter is the snapshot's
// time over the plain filter's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "layout3d/UIKSnapShotEditor.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"
#include "win/wingdi.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

COLORREF Colour(int x, int y) { return RGB((x * 7) & 0xFF, (y * 11) & 0xFF, (x ^ y) & 0xFF); }

void TakeSnapShotAgainstPlainFilter(benchmark::State& state) {
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    std::vector<COLORREF> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            pixels[static_cast<size_t>(y) * kWidth + x] = Colour(x, y);
            ::SetPixel(dc, x, y, Colour(x, y));
        }
    auto* snapshots = new CUIKSnapShotEditor;
    RECT area{0, 0, kWidth, kHeight};
    std::vector<COLORREF> out(layout3d::kSnapShotWidth * layout3d::kSnapShotHeight);
    auto plain = [&pixels](int x, int y) -> COLORREF {
        if (x >= kWidth || y >= kHeight) return CLR_INVALID;
        return pixels[static_cast<size_t>(y) * kWidth + x];
    };
    using Clock = std::chrono::steady_clock;
    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        const auto a = Clock::now();
        snapshots->TakeSnapShots(dc, &area);
        const auto b = Clock::now();
        layout3d::ReduceArea(kWidth, kHeight, plain, out.data());
        benchmark::DoNotOptimize(out.data());
        const auto c = Clock::now();
        snapshots->RemoveSnapShot(0);
        ours += std::chrono::duration<double>(b - a).count();
        limit += std::chrono::duration<double>(c - b).count();
    }
    state.counters["ratio"] = ours / limit;
    snapshots->Release();
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

}  // namespace

BENCHMARK(TakeSnapShotAgainstPlainFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);
