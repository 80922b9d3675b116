// The entity list with 10,000 object rows (3D entities named in a shuffled
// order): painting the rows in view beside DrawText of the same visible
// labels on the same window, and sorting the rows by object name beside
// std::sort of the names. The "ratio" counter is our time over the limit's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObject.h"
#include "mfc/afxwin.h"
#include "uikit/UIKEntityListCtrl.h"

namespace {

constexpr int kRows = 10000;

double SecondsIn(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Follows the qsort convention: each argument points to an element of the row array, and the
// elements are themselves row pointers, hence the cast to a pointer to pointer. Names are fetched
// through the object ID on every comparison, and both IDs must resolve to live objects because the
// lookups are not checked.
int ByName(const void* a, const void* b) {
    QzObject* oa = QzGetObject((*static_cast<CUIKListRow* const*>(a))->object);
    QzObject* ob = QzGetObject((*static_cast<CUIKListRow* const*>(b))->object);
    return std::strcmp(oa->GetName(), ob->GetName());
}

// A fixed shuffle, the same for our rows and the limit's names.
std::vector<int> Permutation() {
    std::vector<int> p(kRows);
    unsigned seed = 12345;
    for (int i = 0; i < kRows; ++i) p[static_cast<size_t>(i)] = i;
    // Fisher-Yates from the top down: slot i swaps with a slot in 0..i, so p stays a permutation
    // of 0..9999. Unsigned arithmetic wraps, and the shift drops the low bits, which repeat
    // quickly in such a generator. The first step gives seed 3554416254, then 13884438 % 10000, so
    // slots 9999 and 4438 swap.
    for (int i = kRows - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>((seed >> 8) % static_cast<unsigned>(i + 1))]);
    }
    return p;
}

struct ListFixture {
    ListFixture() {
        top.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 420, 620, nullptr, nullptr);
        font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        list.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 600}, &top, 1);
        list.SetFont(&font, FALSE);
        list.SetStyle(7);
        list.SetColumnCount(1);
        list.SetColumn(0, "Name", 0, 380);
        list.SetColumnCompare(0, ByName);
        list.SetSortColumn(0);
        std::vector<int> p = Permutation();
        for (int i = 0; i < kRows; ++i) {
            char name[32];
            // Zero padding to five digits makes text order equal numeric order, so "Entity 00042"
            // sorts before "Entity 00100".
            std::snprintf(name, sizeof name, "Entity %05d", p[static_cast<size_t>(i)]);
            names.emplace_back(name);
            list.InsertObjectRow(CreateQz3dEntity(name)->GetID(), nullptr);
        }
        list.UpdateRowPositions();
        WinPumpMessages();
    }
    ~ListFixture() {
        // The child window goes before its parent, and both go before the font member is
        // destructed, so the list never outlives the font it was given.
        list.DestroyWindow();
        top.DestroyWindow();
    }
    CWnd top;
    CFont font;
    CUIKEntityListCtrl list;
    std::vector<std::string> names;
};

void BM_PaintVisibleRows(benchmark::State& state) {
    ListFixture f;
    RECT client;
    f.list.GetClientRect(&client);
    // The +1 counts a row cut off by the bottom edge: a 600 pixel client with 20 pixel rows gives
    // 585 / 20 + 1 = 30.
    int visible = (client.bottom - 15) / f.list.GetRowHeight() + 1;
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        f.list.RedrawRows(nullptr, nullptr, TRUE);
        auto t1 = std::chrono::steady_clock::now();
        // The limit: the same labels drawn straight onto the window.
        HDC dc = ::GetDC(f.list.m_hWnd);
        // The list's own font is selected so both sides draw the same glyphs; the old one must go
        // back before the DC is released.
        HGDIOBJ old = ::SelectObject(dc, f.font.GetSafeHandle());
        for (int i = 0; i < visible; ++i) {
            QzObject* o = QzGetObject(f.list.GetRow(i)->object);
            RECT r{10, 15 + i * 20, 380, 35 + i * 20};
            ::DrawText(dc, o->GetName(), -1, &r, DT_SINGLELINE | DT_VCENTER);
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(f.list.m_hWnd, dc);
        auto t2 = std::chrono::steady_clock::now();
        ours += SecondsIn(t1 - t0);
        bare += SecondsIn(t2 - t1);
    }
    // A ratio of summed times, not a mean of per-pass ratios; 0 stands for no measurable limit
    // time.
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["rows"] = visible;
}

void BM_SortByName(benchmark::State& state) {
    ListFixture f;
    std::vector<int> p = Permutation();
    std::vector<CUIKListRow*> shuffled;
    // Row pointers are saved before the first sort, as that sort loses the insertion order.
    for (int i = 0; i < kRows; ++i) shuffled.push_back(f.list.GetRow(i));
    double ours = 0, bare = 0;
    for (auto _ : state) {
        // Both start from the same shuffled order (untimed).
        for (int i = 0; i < kRows; ++i) {
            // Slots below i are already restored, so the wanted row is found at i or later and the
            // swap disturbs no finished slot.
            int at = f.list.FindRow(shuffled[static_cast<size_t>(i)]);
            if (at != i) f.list.SwapRows(i, at);
        }
        // Sorting changes the vector, so each pass takes a fresh copy, made before the clock
        // starts.
        std::vector<std::string> names = f.names;
        auto t0 = std::chrono::steady_clock::now();
        f.list.SortRows(nullptr, nullptr, FALSE);
        auto t1 = std::chrono::steady_clock::now();
        std::sort(names.begin(), names.end());
        auto t2 = std::chrono::steady_clock::now();
        ours += SecondsIn(t1 - t0);
        bare += SecondsIn(t2 - t1);
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

}  // namespace

BENCHMARK(BM_PaintVisibleRows)->Unit(benchmark::kMicrosecond);
// The time reported here covers whole passes, including the reshuffle; only the ratio counter
// isolates the two sorts.
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
