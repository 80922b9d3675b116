// Drawing speed beside its limits, measured in the same run:
// a full-window BitBlt against memcpy of the same bytes, a full-window
// FillRect against memset of the same bytes, and DrawText of
// 1,000 short strings against FreeType rendering the same glyphs uncached.
// The "ratio" counter is our time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "GdiInternal.h"
#include "win/wingdi.h"

namespace {

// Times GDI drawing into memory bitmaps, taking turns with a simpler piece of work inside the same
// loop. Section makes the 32-bit bitmaps, which are selected into memory device contexts before
// any timing starts. The two full-window benchmarks hand a pair of lambdas to Beside, which reads
// the clock around each and sums both sides. The text benchmark keeps a loop of its own with the
// same three clock readings. The benchmarks are registered with manual time, so the library
// reports just the span given to SetIterationTime.
HBITMAP Section(int w, int h, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so the first row in memory is the top one.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Each iteration runs the limit, then ours, on `bytes` bytes of pixels;
// the iteration's time is ours, and "ratio" ours over the limit's.
template <class Limit, class Ours>
void Beside(benchmark::State& state, std::size_t bytes, Limit limit, Ours ours) {
    double oursTotal = 0, limitTotal = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        limit();
        auto t1 = Clock::now();
        ours();
        auto t2 = Clock::now();
        // t1 ends the limit and starts ours, so no time falls between the two spans.
        limitTotal += Seconds(t0, t1);
        oursTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    // The ratio is taken from the sums over the whole run, not averaged per iteration: 3 ms of
    // ours over 2 ms of limit gives 1.5. A limit total of zero gives 0 instead of a division by
    // zero.
    state.counters["ratio"] = limitTotal > 0 ? oursTotal / limitTotal : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_BitBltFullWindow(benchmark::State& state) {
    const int w = 1920, h = 1080;
    void* sbits = nullptr;
    void* dbits = nullptr;
    HBITMAP sb = Section(w, h, &sbits), db = Section(w, h, &dbits);
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    SelectObject(src, sb);
    SelectObject(dst, db);
    // Writes the source once before timing: 1920 * 1080 * 4 = 8,294,400 bytes, the size of the
    // vectors too.
    std::memset(sbits, 0x5A, static_cast<std::size_t>(w) * h * 4);
    std::vector<std::uint8_t> a(static_cast<std::size_t>(w) * h * 4, 0x5A), b(a.size());
    Beside(
        state, a.size(),
        [&] {
            std::memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
        },
        [&] {
            BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
            benchmark::DoNotOptimize(dbits);
        });
    // The device contexts go first, because a bitmap still selected into one cannot be deleted.
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(sb);
    DeleteObject(db);
}
BENCHMARK(BM_BitBltFullWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FillRectFullWindow(benchmark::State& state) {
    const int w = 1920, h = 1080;
    void* bits = nullptr;
    HBITMAP bitmap = Section(w, h, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(RGB(0x5A, 0x5A, 0x5A));
    const RECT all{0, 0, w, h};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    Beside(
        state, bytes.size(),
        [&] {
            std::memset(bytes.data(), 0x5A, bytes.size());
            benchmark::DoNotOptimize(bytes.data());
        },
        [&] {
            FillRect(dc, &all, brush);
            benchmark::DoNotOptimize(bits);
        });
    DeleteDC(dc);
    DeleteObject(brush);
    DeleteObject(bitmap);
}
BENCHMARK(BM_FillRectFullWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrawText1000(benchmark::State& state) {
    void* bits = nullptr;
    HBITMAP bm = Section(800, 600, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bm);
    // A negative height asks for a character height of 12 pixels, not a cell height.
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back("Item " + std::to_string(i));
    double ours = 0, limit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        long sum = 0;
        // The sum is handed to DoNotOptimize below, so the rendering has a result that is used.
        for (const std::string& t : texts) sum += gdi::RawGlyphRender(dc, t.data(), static_cast<int>(t.size()));
        benchmark::DoNotOptimize(sum);
        auto t1 = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            // Lays the strings on a grid of 8 columns by 40 rows, which fills the 800 x 600
            // bitmap. After 320 strings it starts again at the top: i = 325 gives column 5 and row
            // 40 % 40 = 0, so x is 500 and y is 0.
            RECT r{(i % 8) * 100, (i / 8 % 40) * 15, (i % 8) * 100 + 100, (i / 8 % 40) * 15 + 15};
            DrawText(dc, texts[static_cast<std::size_t>(i)].data(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        benchmark::DoNotOptimize(bits);
        auto t2 = Clock::now();
        limit += Seconds(t0, t1);
        ours += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
    // Deleting the context first releases the bitmap and the font it still holds.
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteObject(font);
}
BENCHMARK(BM_DrawText1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
