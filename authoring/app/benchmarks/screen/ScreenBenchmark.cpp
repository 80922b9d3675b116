/*
 * Gives the screen benchmarks two sides to compare: the application run headless in this process,
 * which makes compositions and yields the time limits, and a Screen, which runs the program on a
 * display of its own and times what it shows. Ready comes first on a Screen, because it fills in
 * the frame that Settle and Time watch for changes. Both of these take the work as ended when the
 * picture stands still and the program's CPU use is low as well. At the end main deletes the
 * folder the compositions were written to.
 */
#include "ScreenBenchmark.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "../AppBenchmark.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelktest/Writer3DS.h"

namespace screenbench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- headless

bool StartHeadless(benchmark::State& state) {
    if (appbench::StartApplication("zelk_screen_bench")) return true;
    state.SkipWithError("the application did not start headless");
    return false;
}

fs::path Folder() { return appbench::Folder(); }

namespace {

// Back to an empty default level, no question asked.
void Clear() {
    theCUIKApp.SetLevelModified(0);
    theApp.OnClearAll();
    WinPumpMessages();
}

}  // namespace

// The path is kept per count, so a second benchmark with the same count reuses the file. Failures
// are not kept: they return an empty path with the state told why, and the next call tries again.
fs::path BoxComposition(benchmark::State& state, int count) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(count); it != made.end()) return it->second;
    if (!StartHeadless(state)) return {};
    const fs::path boxes = Folder() / ("boxes" + std::to_string(count) + ".3ds");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the import reads it.
    std::ofstream(boxes, std::ios::binary) << zelktest::w3ds::Boxes(count);
    Clear();
    {
        // ImportFile is given no path here; the answers carry it, and they must live until the
        // import returns.
        HeadlessAnswers answers(boxes.string());
        if (!theApp.ImportFile(1)) {
            state.SkipWithError("the boxes were not imported");
            return {};
        }
    }
    WinPumpMessages();
    const fs::path file = Folder() / ("boxes" + std::to_string(count) + ".qcp");
    const bool saved = theApp.SaveComposition(file.string().c_str()) != 0;
    // Emptied before the result is looked at, so a failed save leaves no boxes in the level
    // either.
    Clear();
    if (!saved) {
        state.SkipWithError("the composition was not saved");
        return {};
    }
    made[count] = file;
    return file;
}

namespace {

// The headless main window at the screen's size, laid out as on screen.
void SizeHeadless() {
    CUIKWinMainFrame* frame = theApp.GetMainFrame();
    HWND main = frame ? frame->GetSafeHwnd() : nullptr;
    if (!main) return;
    RECT r{};
    ::GetWindowRect(main, &r);
    // Already in place: a second call costs no move or repaint.
    if (r.left == 0 && r.top == 0 && r.right == kWidth && r.bottom == kHeight) return;
    ::MoveWindow(main, 0, 0, kWidth, kHeight, TRUE);
    WinPumpMessages();
    ::UpdateWindow(main);
}

}  // namespace

// The window gets its size before the load, so that points worked out in the headless views match
// those on screen.
bool LoadHeadless(const fs::path& file) {
    SizeHeadless();
    Clear();
    HeadlessAnswers answers;
    const bool loaded = theApp.LoadComposition(file.string().c_str()) != 0;
    WinPumpMessages();
    return loaded;
}

double HeadlessRedrawMs() {
    CUIKWinMainFrame* frame = theApp.GetMainFrame();
    HWND main = frame ? frame->GetSafeHwnd() : nullptr;
    if (!main) return 0;
    SizeHeadless();
    // Started after the sizing, so a resize is not counted as part of the redraw.
    const Stopwatch watch;
    if (CUIK3DEditorShortcuts* layout = GetHost() ? GetHost()->Get3DShortcuts() : nullptr) layout->RenderViews();
    ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return watch.Ms();
}

// ---------------------------------------------------------------- on screen

namespace {

// The program's share of a core below which it is taken to idle.
constexpr double kIdleShare = 0.08;

}  // namespace

Screen::Screen(const fs::path& composition, bool windowManager) {
    zelktest::ScreenOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.windowManager = windowManager;
    if (!composition.empty()) o.args = {composition.string()};
    session_ = std::make_unique<zelktest::ScreenSession>(o);
    // Needs the session's display name, so the session has to be created first.
    changes_ = std::make_unique<ScreenChanges>(session_->DisplayName());
}

Screen::~Screen() { session_->Stop(); }

bool Screen::Ready(benchmark::State& state) {
    if (!session_->ServerUp() || !session_->WaitForProgramFrame(&frame_)) {
        state.SkipWithError(("the program did not show its window: " + Why()).c_str());
        return false;
    }
    if (!changes_->Ok()) {
        state.SkipWithError(("the screen's changes are not reported: " + changes_->Error()).c_str());
        return false;
    }
    if (!Settle(1500ms, 120s)) {
        state.SkipWithError("the program did not settle after it started");
        return false;
    }
    return true;
}

// True once the frame has had no change for `still` and the program used at most 8% of a core
// meanwhile. With 1500 ms, 0.09 s of CPU time is a share of 0.06 and passes; 0.15 s is 0.10 and a
// new span begins. The timeout is checked before each wait, so the call can overrun it by about
// one span.
bool Screen::Settle(std::chrono::milliseconds still, std::chrono::milliseconds timeout) {
    if (!changes_->Ok()) return false;
    changes_->Mark();
    const auto start = Clock::now();
    auto quietSince = start;
    double cpu = session_->CpuSeconds();
    for (;;) {
        std::uint32_t at = 0;
        const auto t = Clock::now();
        if (t - start >= timeout) return false;
        // Only the rest of the span is waited for: 300 ms wanted and 180 ms already still leaves
        // 120 ms. The floor of 1 ms keeps a rest that rounds down to nothing from becoming a zero
        // wait.
        const auto wait = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(still - (t - quietSince)),
                                   std::chrono::milliseconds(1));
        if (changes_->Next(wait, frame_.rect, &at)) {
            quietSince = Clock::now();
            cpu = session_->CpuSeconds();
            continue;
        }
        const auto now = Clock::now();
        if (now - quietSince < still) continue;
        // Still long enough: the program idled meanwhile too, else the
        // watch starts again.
        const double used = session_->CpuSeconds();
        const double span = std::chrono::duration<double>(now - quietSince).count();
        if ((used - cpu) / span <= kIdleShare) return true;
        quietSince = now;
        cpu = used;
    }
}

// Measures from a mark set just before the input to the last change seen in the area, so the still
// time needed to recognise the end is not in `ms`. If the last change comes 250 ms after the mark,
// the result is 250, however much longer the call itself takes.
Timing Screen::Time(const std::function<void()>& input, std::chrono::milliseconds still,
                    std::chrono::milliseconds timeout, const zelktest::ScreenRect* area) {
    Timing timing;
    const zelktest::ScreenRect& watched = area ? *area : frame_.rect;
    if (!changes_->Ok()) return timing;
    const double cpuBefore = session_->CpuSeconds();
    const std::uint32_t mark = changes_->Mark();
    const auto start = Clock::now();
    input();
    session_->Sync();
    // Covers the input calls and the Sync; the schematic's Move row adds it to its limit.
    timing.inputMs = Stopwatch::Since(start);
    std::uint32_t last = mark;
    // The program's CPU time at the last change and when the last still
    // span began.
    double cpuAtChange = cpuBefore;
    // Stillness counts from the end of the input, whereas the timeout runs from its start.
    auto quietSince = Clock::now();
    for (;;) {
        std::uint32_t at = 0;
        const auto t = Clock::now();
        if (t - start >= timeout) break;
        const auto wait = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(still - (t - quietSince)),
                                   std::chrono::milliseconds(1));
        if (changes_->Next(wait, watched, &at)) {
            last = at;
            quietSince = Clock::now();
            cpuAtChange = session_->CpuSeconds();
            continue;
        }
        const auto now = Clock::now();
        if (now - quietSince < still) continue;
        const double used = session_->CpuSeconds();
        const double span = std::chrono::duration<double>(now - quietSince).count();
        if ((used - cpuAtChange) / span <= kIdleShare) {
            timing.settled = true;
            // Leaves out the CPU time of the final idle span. A busy span without changes is
            // included, as it moved cpuAtChange forward.
            timing.cpuSeconds = cpuAtChange - cpuBefore;
            break;
        }
        // Busy without a change: the end is still to come.
        quietSince = now;
        cpuAtChange = used;
    }
    // Also reached on a timeout, where it spans to the last change seen so far; callers must check
    // `settled` before using it.
    timing.ms = ServerSpanMs(mark, last);
    return timing;
}

// True means the window was found, not that it grew quiet. Each of the two waits gets the full
// timeout, and `found` is written only on success.
bool Screen::WaitForWindow(const std::string& title, zelktest::ScreenWindow* found, std::chrono::milliseconds timeout) {
    zelktest::ScreenWindow w;
    if (!session_->WaitForWindow(&w, title, 50, 30, timeout)) return false;
    session_->WaitForQuiet(w.rect, 300ms, timeout);
    if (found) *found = w;
    return true;
}

std::string Screen::Why() const { return session_->Error() + "\n" + session_->Output(); }

void Report(benchmark::State& state, const std::string& row, const Timing& timing, double limitMs, Screen& screen) {
    // Saved before the check below, so a gesture that did not settle leaves its picture too.
    screen.Session().SaveFrame("screenbench-" + row + "-" + std::to_string(state.range(0)));
    if (!timing.settled) {
        state.SkipWithError("the screen did not settle after the gesture");
        return;
    }
    // Google Benchmark takes seconds here, the counters milliseconds. A 90 ms gesture against a 60
    // ms limit gives a ratio of 1.5; without a limit the ratio is 0.
    state.SetIterationTime(timing.ms / 1000.0);
    state.counters["ms"] = timing.ms;
    state.counters["limit_ms"] = limitMs;
    state.counters["ratio"] = limitMs > 0 ? timing.ms / limitMs : 0;
    state.counters["cpu_ms"] = timing.cpuSeconds * 1000.0;
    state.counters["rss_mb"] = static_cast<double>(screen.Session().ResidentKb()) / 1024.0;
}

}  // namespace screenbench

int main(int argc, char** argv) {
    const int result = appbench::Main(argc, argv);
    // The compositions made for the run are large (8,000 boxes take 13 MB):
    // the run's folder goes with it.
    if (!screenbench::Folder().empty()) {
        // With an error code, a folder that cannot be removed does not throw, and the benchmarks'
        // own result is still returned.
        std::error_code ec;
        std::filesystem::remove_all(screenbench::Folder(), ec);
    }
    return result;
}
