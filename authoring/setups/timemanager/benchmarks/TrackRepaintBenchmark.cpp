// The time manager's track of a time line holding 1,000 script events, one
// in each 100 ms cell, repainted whole (1,000 cells of 26 pixels into a
// memory bitmap: ruler, ticks, labels, one ellipse per event), against the
// limit in the same loop: the same 1,000 cells' look-ups through
// TimeLine::GetEventsInRange alone. The ratio counter is the repaint's time
// over the look-ups'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <list>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "QzTestEngine.h"
#include "setups/timemanager/TimeManager.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

// Builds a real engine, a fake application and a live view in one function, then times two passes
// per iteration over the same time line: the track's drawing function called directly on a memory
// bitmap, and a bare loop of range queries. Both durations are summed over the iterations and only
// their quotient is reported, so the figure depends less on the speed of the machine. The order of
// the setup matters: the time line and its events must exist before FillTracks makes the row that
// the drawing reads.
constexpr int kEvents = 1000;
constexpr int kCell = 100;
constexpr int kWidth = kEvents * kTimeCellWidth;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void RepaintAgainstLookUps(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    QzLevel* level = CreateQzLevel("Level");
    QzSetCurrentLevel(level);
    Qz3dEntity* actor = CreateQz3dEntity("Actor");
    level->AddObject(actor);
    QzBehavior* script = CreateQzBehavior("Script");
    actor->AddScript(script);
    TimeLine* line = QzGetTimeManager()->AddTimeLine(actor);
    // The extra 50 puts each event in the middle of its cell: event 3 lies at 350 ms, between 300
    // and 400, so no event sits on a border that two cells share.
    for (int i = 0; i < kEvents; ++i) line->InsertScriptEvent(script->GetID(), static_cast<float>(i * kCell + 50));
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 300, nullptr, nullptr);
    auto* frame = new CUIKWindow;
    frame->Create("Time Frame", RECT{0, 0, 760, 260}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
    auto* editor = new TimeManagerEditor;
    auto* view = static_cast<TimeManagerView*>(editor->CreateView("Time Manager"));
    view->SetWindowsFrame(frame);
    frame->Release();
    view->FillTracks();
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth, 32);
    ::ReleaseDC(nullptr, screen);
    // GDI does not delete a bitmap that is still selected, so the former object is kept and
    // selected back before the clean-up.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    std::list<TimeEvent*> events;
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DrawTimeLineTrack(view->GetTrack(), 0, 0, CDC::FromHandle(dc), RECT{0, 0, kWidth, 32}, view);
        auto t1 = std::chrono::steady_clock::now();
        int found = 0;
        // The bound is inclusive: 26,000 / 26 is 1,000, so the last query covers 100,000 to
        // 100,100 ms, past the last event at 99,950.
        for (int k = 0; k <= kWidth / kTimeCellWidth; ++k)
            found += line->GetEventsInRange(static_cast<float>(k * kCell), static_cast<float>((k + 1) * kCell), events);
        // Uses the count, so that the compiler cannot drop the queries being timed.
        benchmark::DoNotOptimize(found);
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    editor->Release();
    top.DestroyWindow();
}

}  // namespace

BENCHMARK(RepaintAgainstLookUps)->Unit(benchmark::kMillisecond);
