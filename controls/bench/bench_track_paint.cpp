// A track control of 500 items with 3 sub-items each, painted whole, beside
// its limit in the same run: the FillRect and DrawText calls that paint
// makes for the rows that show, made straight into a memory DC. The "ratio"
// counter is our time over the limit's time. The argument is the scroll
// position (the top, and half-way down the 30,000 pixels of rows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "controls/ZelkTrackCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kItems = 500;
constexpr int kSubItems = 3;
constexpr int kWidth = 640, kHeight = 480;

struct Names {
    std::vector<std::string> items, subs;
    Names() {
        for (int i = 0; i < kItems; ++i) items.push_back("Object " + std::to_string(i));
        for (int k = 0; k < kSubItems; ++k) subs.push_back(k == 0 ? "Position" : k == 1 ? "Orientation" : "Scale");
    }
};

// A band as a host paints it: its colour and a label.
struct BandPainter {
    CBrush brush{RGB(0x60, 0x70, 0x90)};
    const Names* names = nullptr;
};

void PaintBand(ZelkTrackCtrl*, int, int sub, CDC* dc, RECT band, void* data) {
    auto* p = static_cast<BandPainter*>(data);
    dc->FillRect(&band, &p->brush);
    const std::string& label = p->names->subs[static_cast<size_t>(sub)];
    dc->DrawText(label.c_str(), static_cast<int>(label.size()), &band, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void BM_TrackPaint500x3(benchmark::State& state) {
    static Names names;
    BandPainter painter;
    painter.names = &names;
    const int scroll = static_cast<int>(state.range(0));

    CWnd host;
    host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    ZelkTrackCtrl track;
    track.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
    track.SetSubItemDefaultDrawFunction(PaintBand, &painter);
    for (int i = 0; i < kItems; ++i) {
        int item = track.AddItem(names.items[static_cast<size_t>(i)].c_str(), nullptr);
        for (int k = 0; k < kSubItems; ++k) track.AddSubItem(item, names.subs[static_cast<size_t>(k)].c_str(), nullptr);
    }
    track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(scroll)), 0);
    WinPumpMessages();

    CRect client;
    track.GetClientRect(&client);
    const int h = track.GetItemHeight(), sh = track.GetSubItemHeight(), rowH = kSubItems * sh;
    CRect bar;
    track.GetSplitBar()->GetWindowRect(&bar);
    track.ScreenToClient(&bar);
    CRect scrollBar;
    track.GetDlgItem(ZelkTrackCtrl::kScrollBarId)->GetWindowRect(&scrollBar);
    const int leftEdge = scrollBar.Width();

    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    CFont* oldFont = static_cast<CFont*>(mem.SelectStockObject(DEFAULT_GUI_FONT));
    CBrush back(RGB(0x80, 0x80, 0x80));

    double ours = 0, limit = 0;
    for (auto _ : state) {
        // The limit: the same fills and texts for the rows that show.
        auto t0 = Clock::now();
        int y = -(scroll % rowH);
        for (int i = scroll / rowH; i < kItems && y < client.bottom; ++i, y += rowH) {
            const std::string& name = names.items[static_cast<size_t>(i)];
            CRect left(leftEdge, y, bar.left, y + rowH);
            mem.FillRect(&left, &back);
            CRect band(leftEdge + 3 * h / 4, y, bar.left, y + h);
            mem.DrawText(name.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
            CRect measured(band.left, y, band.left, y);
            mem.DrawText(name.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            for (int k = 0; k < kSubItems; ++k) {
                const std::string& sub = names.subs[static_cast<size_t>(k)];
                CRect subBand(leftEdge, y + k * sh, bar.left - h / 2, y + (k + 1) * sh);
                mem.DrawText(sub.c_str(), -1, &subBand, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
                RECT track{bar.right, y + k * sh, client.right, y + (k + 1) * sh};
                PaintBand(nullptr, i, k, &mem, track, &painter);
            }
        }
        benchmark::DoNotOptimize(mem.GetPixel(1, 1));
        auto t1 = Clock::now();
        // Ours: the control paints itself whole.
        track.Invalidate();
        track.UpdateWindow();
        auto t2 = Clock::now();
        limit += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    }
    mem.SelectObject(oldFont);
    mem.SelectObject(oldBitmap);
    state.counters["ratio"] = limit > 0 ? ours / limit : 0;
}
BENCHMARK(BM_TrackPaint500x3)->Arg(0)->Arg(15000)->Unit(benchmark::kMicrosecond);

}  // namespace
