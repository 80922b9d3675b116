// A 10,000-row report list filled, sorted by a callback and painted, beside
// its limit in the same run: the same rows copied into a vector, sorted with
// std::sort and the visible ones drawn with DrawText. And 100,000 labels put
// one by one into a sorted list-mode list with redraw off, then redraw
// switched on, beside std::sort of a copy of the same labels. The "ratio"
// counters are our time over the limit's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "win/commctrl.h"

namespace {

// Times a list view through its public messages against plain vectors holding the same data.
// MakeRows and MakeLabels produce fixed pseudo-random input, and Scene gives each benchmark
// function call a visible parent with a three-column list in it. The report benchmark stores the
// address of each Row in its item, and CompareRows reads the keys back through those addresses, so
// the rows must outlive the items. Both loops read the clock three times per iteration, limit
// first, and empty the list so that every round fills it from nothing.
struct Row {
    std::string name, kind, size;
    unsigned key;
};

constexpr int kRows = 10000;

// The fixed seed gives the same rows in every run. The unsigned arithmetic wraps, which the
// generator relies on.
std::vector<Row> MakeRows() {
    std::vector<Row> rows;
    rows.reserve(kRows);
    unsigned seed = 12345;
    char buf[32];
    for (int i = 0; i < kRows; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which repeat soonest in a generator of this kind. The 24 bits left
        // stay below 16,777,216, so eight padded digits hold any key and the names sort as the
        // keys do.
        unsigned key = seed >> 8;
        std::snprintf(buf, sizeof buf, "Object %08u", key);
        Row r{buf, i % 3 ? "Mesh" : "Material", std::to_string(key % 100000), key};
        rows.push_back(r);
    }
    return rows;
}

// The list passes the two items' lParam values, which the fill loop set to Row addresses. The
// result is negative, zero or positive by key, and the third argument is not used.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM) {
    unsigned ka = reinterpret_cast<const Row*>(a)->key, kb = reinterpret_cast<const Row*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

LRESULT CALLBACK BenchParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Holds the windows for one benchmark call. The constructor leaves the list empty with its columns
// in place.
struct Scene {
    HWND parent;
    HWND list;
    Scene() {
        WNDCLASS wc{};
        wc.lpfnWndProc = BenchParentProc;
        wc.lpszClassName = "BenchListParent";
        RegisterClass(&wc);
        parent = CreateWindowEx(0, "BenchListParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr,
                                nullptr, nullptr);
        list = CreateWindowEx(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 420, 320, parent, nullptr,
                              nullptr, nullptr);
        const char* titles[] = {"Name", "Class", "Size"};
        const int widths[] = {180, 120, 100};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNA col{};
            // The mask tells the control which fields of the record are filled in; the rest are
            // ignored.
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = const_cast<LPSTR>(titles[c]);
            col.cx = widths[c];
            ListView_InsertColumn(list, c, &col);
        }
        // Handles the messages left from creation here, so they are not handled inside the first
        // timed span.
        WinPumpMessages();
    }
    // Destroying the parent destroys the child list with it.
    ~Scene() { DestroyWindow(parent); }
};

void BM_ReportListFillSortPaint(benchmark::State& state) {
    // Static, since the library may call this function several times: the rows are built once, and
    // their addresses stay valid for the items that point at them.
    static std::vector<Row> rows = MakeRows();
    Scene scene;
    int perPage = 0;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 420, 320);
    ReleaseDC(nullptr, screen);
    // The objects selected before are kept, to be put back before the bitmap is deleted.
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    HGDIOBJ oldFont = SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));
    double ours = 0, limit = 0;
    for (auto _ : state) {
        // The limit: the same rows copied, sorted, and the visible ones drawn.
        auto t0 = Clock::now();
        std::vector<Row> copy = rows;
        // Sorts by the same key as CompareRows, so both sides reach the same order.
        std::sort(copy.begin(), copy.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
        // Asked of the list once and then kept. The extra 1 stands for a row that shows only in
        // part at the bottom.
        perPage = perPage ? perPage : static_cast<int>(SendMessage(scene.list, LVM_GETCOUNTPERPAGE, 0, 0)) + 1;
        for (int i = 0; i < perPage; ++i) {
            const Row& r = copy[static_cast<size_t>(i)];
            // Rows are 16 pixels high below a 17-pixel heading: row 0 starts at 17 and row 3 at
            // 65.
            int y = 17 + i * 16;
            // The boxes sit inside the columns, whose edges are at 0, 180, 300 and 400: the first
            // is inset by 2 pixels, the others by 6.
            RECT a{2, y, 178, y + 16}, b{186, y, 294, y + 16}, c{306, y, 394, y + 16};
            DrawText(mem, r.name.c_str(), -1, &a, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            DrawText(mem, r.kind.c_str(), -1, &b, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            DrawText(mem, r.size.c_str(), -1, &c, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
        benchmark::DoNotOptimize(copy.data());
        auto t1 = Clock::now();
        // Ours: fill the list, sort it by the callback, paint what shows.
        ListView_DeleteAllItems(scene.list);
        for (int i = 0; i < kRows; ++i) {
            const Row& r = rows[static_cast<size_t>(i)];
            LVITEMA it{};
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = i;
            it.pszText = const_cast<LPSTR>(r.name.c_str());
            // r refers into the static vector, so the address outlives this loop turn.
            it.lParam = reinterpret_cast<LPARAM>(&r);
            // The index returned here is the one the other two columns' texts must go to.
            int at = ListView_InsertItem(scene.list, &it);
            ListView_SetItemText(scene.list, at, 1, r.kind.c_str());
            ListView_SetItemText(scene.list, at, 2, r.size.c_str());
        }
        ListView_SortItems(scene.list, CompareRows, 0);
        InvalidateRect(scene.list, nullptr, TRUE);
        // Makes the list paint now, so that the painting falls before the clock is read.
        UpdateWindow(scene.list);
        auto t2 = Clock::now();
        limit += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    }
    // Puts the old objects back, so the bitmap is no longer selected when it is deleted.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
// Without manual time the library's own figure covers the whole iteration, the limit's work
// included; the ratio counter tells the two apart.
BENCHMARK(BM_ReportListFillSortPaint)->Unit(benchmark::kMillisecond);

constexpr int kSortedInserts = 100000;

std::vector<std::string> MakeLabels() {
    std::vector<std::string> labels;
    labels.reserve(kSortedInserts);
    unsigned seed = 424242;
    char buf[32];
    for (int i = 0; i < kSortedInserts; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Keeps 28 bits, up to 268,435,455, so some labels have nine digits. Their text order can
        // then differ from number order, which does no harm as both sides sort by text.
        std::snprintf(buf, sizeof buf, "Label %08u", seed >> 4);
        labels.emplace_back(buf);
    }
    return labels;
}

void BM_SortedInsertsRedrawOff(benchmark::State& state) {
    static const std::vector<std::string> labels = MakeLabels();
    Scene scene;
    LONG_PTR style = GetWindowLongPtr(scene.list, GWL_STYLE);
    // The type bits are cleared before list mode is put in, because the list was created in report
    // mode. The sort style makes the control choose the place of each new item.
    SetWindowLongPtr(scene.list, GWL_STYLE, (style & ~LVS_TYPEMASK) | LVS_LIST | LVS_SORTASCENDING);
    double ours = 0, limit = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::vector<std::string> copy = labels;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
        auto t1 = Clock::now();
        // Redraw stays off through the inserts; switching it on again is inside the timed span.
        SendMessage(scene.list, WM_SETREDRAW, FALSE, 0);
        for (const std::string& label : labels) {
            LVITEMA it{};
            it.mask = LVIF_TEXT;
            it.pszText = const_cast<LPSTR>(label.c_str());
            ListView_InsertItem(scene.list, &it);
        }
        SendMessage(scene.list, WM_SETREDRAW, TRUE, 0);
        auto t2 = Clock::now();
        limit += Seconds(t0, t1);
        ours += Seconds(t1, t2);
        // Emptying is kept out of the library's time, and it comes after t2, so the ratio does not
        // count it either. Without it the second round would insert into a list that already holds
        // 100,000 items.
        state.PauseTiming();
        ListView_DeleteAllItems(scene.list);
        WinPumpMessages();
        state.ResumeTiming();
    }
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSortedInserts);
}
BENCHMARK(BM_SortedInsertsRedrawOff)->Unit(benchmark::kMillisecond);

}  // namespace
