#include "ScreenBenchmark.h"

#include <fstream>
#include <map>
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

HeadlessAnswers::HeadlessAnswers(std::string path) : path_(std::move(path)) {
    WinSetModalScript([this](const WinModalState& s) -> BOOL {
        HWND root = GetAncestor(s.window, GA_ROOT);
        if (s.kind == WinModalKind::CommonDialog) {
            SetDlgItemTextA(root, edt1, path_.c_str());
            answered_ = Clock::now();
            ::SendMessage(GetDlgItem(root, IDOK), BM_CLICK, 0, 0);
            return TRUE;
        }
        if (s.kind == WinModalKind::MessageBox) {
            HWND yes = ::GetDlgItem(s.window, IDYES);
            answered_ = Clock::now();
            ::SendMessage(yes ? yes : ::GetDlgItem(s.window, IDOK), BM_CLICK, 0, 0);
            return TRUE;
        }
        if (s.kind != WinModalKind::Dialog) return FALSE;
        answered_ = Clock::now();
        ::SendMessage(s.window, WM_COMMAND, IDOK, 0);
        return TRUE;
    });
}

HeadlessAnswers::~HeadlessAnswers() { WinSetModalScript({}); }

Clock::time_point HeadlessAnswers::Answered(Clock::time_point otherwise) const {
    return answered_ == Clock::time_point{} ? otherwise : answered_;
}

fs::path BoxComposition(benchmark::State& state, int count) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(count); it != made.end()) return it->second;
    if (!StartHeadless(state)) return {};
    const fs::path boxes = Folder() / ("boxes" + std::to_string(count) + ".3ds");
    std::ofstream(boxes, std::ios::binary) << zelktest::w3ds::Boxes(count);
    Clear();
    {
        HeadlessAnswers answers(boxes.string());
        if (!theApp.ImportFile(1)) {
            state.SkipWithError("the boxes were not imported");
            return {};
        }
    }
    WinPumpMessages();
    const fs::path file = Folder() / ("boxes" + std::to_string(count) + ".qcp");
    const bool saved = theApp.SaveComposition(file.string().c_str()) != 0;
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
    if (r.left == 0 && r.top == 0 && r.right == kWidth && r.bottom == kHeight) return;
    ::MoveWindow(main, 0, 0, kWidth, kHeight, TRUE);
    WinPumpMessages();
    ::UpdateWindow(main);
}

}  // namespace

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
    const Stopwatch watch;
    if (CUIK3DEditorShortcuts* layout = GetHost() ? GetHost()->Get3DShortcuts() : nullptr) layout->RenderViews();
    ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return watch.Ms();
}

// ---------------------------------------------------------------- on screen

namespace {

// The program's share of a core below which it is taken to idle.
constexpr double kIdleShare = 0.08;
// How often the screen is looked at while a gesture runs.
constexpr auto kLook = 5ms;

}  // namespace

Screen::Screen(const fs::path& composition, bool windowManager) {
    zelktest::ScreenOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.windowManager = windowManager;
    if (!composition.empty()) o.args = {composition.string()};
    session_ = std::make_unique<zelktest::ScreenSession>(o);
}

Screen::~Screen() { session_->Stop(); }

bool Screen::Ready(benchmark::State& state) {
    if (!session_->ServerUp() || !session_->WaitForProgramFrame(&frame_)) {
        state.SkipWithError(("the program did not show its window: " + Why()).c_str());
        return false;
    }
    if (!Settle(1500ms, 120s)) {
        state.SkipWithError("the program did not settle after it started");
        return false;
    }
    return true;
}

bool Screen::Settle(std::chrono::milliseconds still, std::chrono::milliseconds timeout) {
    zelktest::ScreenImage last = session_->Grab(frame_.rect);
    double cpu = session_->CpuSeconds();
    auto since = Clock::now();
    return zelktest::ScreenSession::WaitUntil(
        [&] {
            zelktest::ScreenImage now = session_->Grab(frame_.rect);
            const double used = session_->CpuSeconds();
            const auto t = Clock::now();
            const double span = std::chrono::duration<double>(t - since).count();
            if (now.pixels != last.pixels) {
                last = std::move(now);
                since = t;
                cpu = used;
                return false;
            }
            if (span * 1000 < static_cast<double>(still.count())) return false;
            // Still long enough: the program idled meanwhile too, else the
            // watch starts again.
            if ((used - cpu) / span <= kIdleShare) return true;
            since = t;
            cpu = used;
            return false;
        },
        timeout);
}

Timing Screen::Time(const std::function<void()>& input, std::chrono::milliseconds still,
                    std::chrono::milliseconds timeout) {
    Timing timing;
    zelktest::ScreenImage last = session_->Grab(frame_.rect);
    const double cpuBefore = session_->CpuSeconds();
    const auto start = Clock::now();
    input();
    session_->Sync();
    auto changed = start;
    // The program's CPU time at the last look and when the last still span
    // began.
    double cpuAtChange = cpuBefore;
    auto quietSince = start;
    for (;;) {
        std::this_thread::sleep_for(kLook);
        zelktest::ScreenImage now = session_->Grab(frame_.rect);
        const auto t = Clock::now();
        const double used = session_->CpuSeconds();
        if (now.pixels != last.pixels) {
            last = std::move(now);
            changed = t;
            quietSince = t;
            cpuAtChange = used;
        } else if (t - quietSince >= still) {
            const double span = std::chrono::duration<double>(t - quietSince).count();
            if ((used - cpuAtChange) / span <= kIdleShare) {
                timing.settled = true;
                timing.cpuSeconds = cpuAtChange - cpuBefore;
                break;
            }
            // Busy without a change: the end is still to come.
            quietSince = t;
            cpuAtChange = used;
        }
        if (t - start >= timeout) break;
    }
    timing.ms = std::chrono::duration<double, std::milli>(changed - start).count();
    return timing;
}

bool Screen::WaitForWindow(const std::string& title, zelktest::ScreenWindow* found, std::chrono::milliseconds timeout) {
    zelktest::ScreenWindow w;
    if (!session_->WaitForWindow(&w, title, 50, 30, timeout)) return false;
    session_->WaitForQuiet(w.rect, 300ms, timeout);
    if (found) *found = w;
    return true;
}

std::string Screen::Why() const { return session_->Error() + "\n" + session_->Output(); }

void Report(benchmark::State& state, const std::string& row, const Timing& timing, double limitMs, Screen& screen) {
    screen.Session().SaveFrame("screenbench-" + row + "-" + std::to_string(state.range(0)));
    if (!timing.settled) {
        state.SkipWithError("the screen did not settle after the gesture");
        return;
    }
    state.SetIterationTime(timing.ms / 1000.0);
    state.counters["ms"] = timing.ms;
    state.counters["limit_ms"] = limitMs;
    state.counters["ratio"] = limitMs > 0 ? timing.ms / limitMs : 0;
    state.counters["cpu_ms"] = timing.cpuSeconds * 1000.0;
    state.counters["rss_mb"] = static_cast<double>(screen.Session().ResidentKb()) / 1024.0;
}

}  // namespace screenbench

int main(int argc, char** argv) { return appbench::Main(argc, argv); }
