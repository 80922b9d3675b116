// The colour preview of a 1024 x 1024 slot at best fit (zoom 0.25): the
// shown window sampled into the 256 x 256 preview bitmap, beside a memcpy of
// the same 256 x 256 x 4 bytes. The "ratio" counter is the drawing's time
// over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "setups/texture/TextureSetup.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PreviewOfA1024SlotAtBestFit(benchmark::State& state) {
    std::vector<std::uint32_t> slot(1024 * 1024);
    for (std::size_t i = 0; i < slot.size(); ++i) slot[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<std::uint32_t> preview(256 * 256), from(256 * 256, 0x5A5A5A5Au), to(256 * 256);
    const TextureSetupView::Geometry g{0, 0, 256, 256, 0, 0, 1024 << 16, 1024 << 16};
    const auto* bits = reinterpret_cast<const std::uint8_t*>(slot.data());
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        RenderPreviewRows(bits, 4096, 1024, 1024, g, false, preview.data(), 256, 256);
        benchmark::DoNotOptimize(preview.data());
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}
}  // namespace

BENCHMARK(BM_PreviewOfA1024SlotAtBestFit)->Unit(benchmark::kMicrosecond);
