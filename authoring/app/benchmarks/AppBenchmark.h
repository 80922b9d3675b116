// What the application's benchmarks share: ZELK started once for the whole
// run, on a registry and a runtime folder of its own, and closed before
// main returns. Its editors hold render contexts of the render engine, whose
// own statics go before the UI framework's, and the window system keeps
// per-thread tables that go when the main thread ends: the exit sequence
// runs while all it uses still exists.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "uikit/UIKGDIManager.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "win/winuser.h"

namespace appbench {

inline std::filesystem::path ProgramFolder() {
    if (const char* bin = std::getenv("ZELK_BIN_DIR"); bin && *bin) return bin;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

struct Run {
    std::string folder;  // the run's own folder, files made for it included
    bool started = false;
};

inline Run& TheRun() {
    static Run run;
    return run;
}

// Starts ZELK the first time it is asked, in a new folder whose name begins
// with `prefix` (under /tmp); later calls answer as the first did.
inline bool StartApplication(const char* prefix) {
    static const bool ready = [prefix] {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        Run& run = TheRun();
        run.folder = pattern;
        setenv("ZELK_REGISTRY_FILE", (run.folder + "/registry.txt").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.folder.c_str(), 1);
        const std::filesystem::path bin = ProgramFolder();
        theCUIKApp.SetApplicationDirectory(bin.string().c_str());
        CUIKGDIManager::SetResourceModuleName((bin / "Gliferu.so").string().c_str());
        theApp.SetRegistryKey(kUIKRegistryKey);
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
        WinSetMessageBoxAnswer(IDOK);
        run.started = theApp.InitInstance() != FALSE;
        return run.started;
    }();
    return ready;
}

inline const std::string& Folder() { return TheRun().folder; }

// Answers the file dialog with `path` and every other question with OK or
// Yes while it lives, as a user would, and notes when it gave the last
// answer: the work is timed from there (the time a dialog waits for its
// answer is the user's).
class Answers {
public:
    using Clock = std::chrono::steady_clock;
    explicit Answers(std::string path = "") : path_(std::move(path)) {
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
    // When the last answer was given; `otherwise` when none was asked for.
    Clock::time_point Answered(Clock::time_point otherwise) const {
        return answered_ == Clock::time_point{} ? otherwise : answered_;
    }
    ~Answers() { WinSetModalScript({}); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

private:
    std::string path_;
    Clock::time_point answered_{};
};

// Runs the benchmarks, then closes ZELK, keeping none of its changes.
inline int Main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (TheRun().started) {
        WinSetMessageBoxAnswer(IDNO);
        if (!theCUIKApp.HasExited()) theCUIKApp.Exit();
        theApp.ExitInstance();
    }
    return 0;
}

}  // namespace appbench
