// What the on-screen benchmarks share. Each row times a gesture a user makes
// in ZELK on a screen of its own (an Xvfb started for the run, real XTest
// input, the SDL back-end), from the input to the screen's last change (the
// server reports each change with its time, ScreenChanges.h; the end is the
// last one before a quiet period in which the program idles), and
// sets it beside the same work done headless by the application in this
// process plus one full redraw of its main window, measured in the same
// run: the limit the screen may cost a few times of.
//
// A row, in outline (Report sets the iteration's time: it is called inside
// the loop, which runs once):
//
//     void LevelViewDelete(benchmark::State& state) {
//         const int count = static_cast<int>(state.range(0));
//         for (auto _ : state) {
//             const std::filesystem::path file = screenbench::BoxComposition(state, count);
//             if (file.empty()) return;  // the state says why
//             ... the same work headless: LoadHeadless(file), the same input
//                 (WinInjectKey ...), timed with screenbench::Stopwatch (from
//                 the answer to a question: HeadlessAnswers) ...
//             screenbench::Screen screen(file);
//             if (!screen.Ready(state)) return;
//             ... the gesture's preparation: clicks, keys, screen.Settle() ...
//             const screenbench::Timing t = screen.Time([&] { screen.Session().Key("Return"); });
//             screenbench::Report(state, "LevelViewDelete", t, headlessMs + screenbench::HeadlessRedrawMs(),
//                                 screen);
//         }
//     }
//     BENCHMARK(LevelViewDelete)->Apply(screenbench::Sizes);
//
// Every wait is bounded: a gesture that does not settle within its time out
// is reported as an error of its row, never waited on for ever.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../AppBenchmark.h"
#include "ScreenChanges.h"
#include "zelktest/ScreenSession.h"

namespace screenbench {

using namespace std::chrono_literals;

// The screen's size: a usual desktop's.
inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;

// Every row's settings: 500, 2,000 and 8,000 objects, one run each, its
// time the screen's (BENCHMARK(Row)->Apply(screenbench::Sizes)).
inline void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(500)->Arg(2000)->Arg(8000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// ---------------------------------------------------------------- headless

// The application headless in this process, started on first use (with a
// private profile, as the other application benchmarks start it); false,
// with the state told why, when it did not start.
bool StartHeadless(benchmark::State& state);

// The run's own folder (files made for it go there).
std::filesystem::path Folder();

// A composition of `count` boxes ("Box 0", "Box 1" ..., each a 3D object
// with its own mesh, imported from a 3DS file as Resources > Import File
// does, in the level and its scene), made headless once per count and
// saved in the run's folder; its path, or empty with the state told why.
std::filesystem::path BoxComposition(benchmark::State& state, int count);

// While it lives, answers every question the headless application asks as
// a user would (a file dialog with the path given, a message box with Yes
// or OK, a dialog with OK) and notes when it last answered: headless work
// is timed from there, as on screen from the key that answers.
using HeadlessAnswers = appbench::Answers;

// Opens `file` headless as File > Load Composition does (everything before
// it cleared); false when it did not open.
bool LoadHeadless(const std::filesystem::path& file);

// One full redraw of the headless main window at the screen's size: the 3D
// layout's views rendered, then every window inside it painted; its time in
// milliseconds.
double HeadlessRedrawMs();

// Milliseconds since it was made (or since `start`).
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double Ms() const { return Since(start_); }
    static double Since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// ---------------------------------------------------------------- on screen

// What one timed gesture cost on screen.
struct Timing {
    bool settled = false;   // the screen stayed still and the program idle before the time out
    double ms = 0;          // from the input to the screen's last change (the server's times)
    double inputMs = 0;     // how long the input itself took to give
    double cpuSeconds = 0;  // the program's CPU time from the input to its end
};

// ZELK on a screen of its own with `composition` open (none when empty),
// its main window shown and still. Ended when it goes.
class Screen {
public:
    explicit Screen(const std::filesystem::path& composition, bool windowManager = false);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Whether the program runs, its main window shown; else the state is
    // told why and false.
    bool Ready(benchmark::State& state);
    zelktest::ScreenSession& Session() { return *session_; }
    // The main window's place on the screen.
    const zelktest::ScreenRect& Frame() const { return frame_.rect; }

    // Waits (at most `timeout`) until the screen stays still for `still` and
    // the program idles: the end of whatever came before.
    bool Settle(std::chrono::milliseconds still = 600ms, std::chrono::milliseconds timeout = 60s);
    // Gives `input` and watches the screen's changes until none comes for
    // `still` while the program idles; the time from the input to the last
    // change, both as the server stamps them. Not settled when that did not
    // come within `timeout`.
    // Only changes inside `area` count when it is given (else the main
    // window's).
    Timing Time(const std::function<void()>& input, std::chrono::milliseconds still = 1000ms,
                std::chrono::milliseconds timeout = 120s, const zelktest::ScreenRect* area = nullptr);
    // Waits (at most `timeout`) for a top-level window titled `title`,
    // shown and still; false when none came.
    bool WaitForWindow(const std::string& title, zelktest::ScreenWindow* found = nullptr,
                       std::chrono::milliseconds timeout = 30s);

    // What went wrong and what the program wrote, for an error message.
    std::string Why() const;

private:
    std::unique_ptr<zelktest::ScreenSession> session_;
    std::unique_ptr<ScreenChanges> changes_;
    zelktest::ScreenWindow frame_;
};

// Sets the row's counters: "ms" (the screen's time), "ratio" (the screen's
// time over `limitMs`, the headless work plus one redraw), "limit_ms",
// "cpu_ms" (the program's CPU time during the gesture) and "rss_mb" (its
// memory after it). A gesture that did not settle makes the row an error.
// The screen as it ended is saved among the frames (FramesDir()) as
// "screenbench-<row>-<argument>.png", `row` the row's name.
void Report(benchmark::State& state, const std::string& row, const Timing& timing, double limitMs, Screen& screen);

}  // namespace screenbench
