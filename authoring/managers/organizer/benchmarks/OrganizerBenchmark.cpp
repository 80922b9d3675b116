// A data database of 50 class folders of 100 files each: the view builds its
// folder tree and then lists every folder in turn, against a plain
// std::filesystem walk that collects the same folders' entries. The ratio
// counter is the view's time over the walk's, measured in the same loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QzTestEngine.h"
#include "mfc/afxcmn.h"
#include "managers/organizer/Organizer.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 50;
constexpr int kFiles = 100;

void FillDatabaseAgainstWalk(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started()) {
        state.SkipWithError("the engine could not be started");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Organizer", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 700, nullptr, nullptr);
    app.mainFrame = &top;

    const fs::path root = fs::temp_directory_path() / ("zelk_organizer_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string rsc = (root / "Big.rsc").string();
    OrganizerEditor::CreateBehaviorDatabase(rsc);
    for (int f = 0; f < kFolders; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "Folder%02d", f);
        const fs::path folder = root / "Big" / name;
        fs::create_directories(folder);
        OrganizerEditor::WriteClassMarker(folder.string(), 31);
        for (int i = 0; i < kFiles; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "image%03d.bmp", i);
            std::ofstream(folder / file) << "x";
        }
        // A database in use was written some time before it is browsed.
        fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    auto* organizer = new OrganizerEditor;
    ResourceDatabaseView* view = organizer->AddResourceDatabase(rsc, RESOURCE_DB_DATA);
    auto* window = new CUIKWindow;
    window->Create("Big", RECT{0, 0, 1000, 680}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
    view->SetWindowsFrame(window);
    window->Release();

    using Clock = std::chrono::steady_clock;
    double ours = 0.0, limit = 0.0;
    std::size_t listed = 0, walked = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        view->RefreshFolderTree();
        CTreeCtrl* tree = view->GetTree();
        listed = 0;
        for (HTREEITEM item = tree->GetChildItem(tree->GetRootItem()); item; item = tree->GetNextSiblingItem(item)) {
            view->SetShownItem(item);
            listed += static_cast<std::size_t>(view->GetList()->GetItemCount());
        }
        // The tree and the last folder's list painted, as the next message
        // pass paints them.
        tree->UpdateWindow();
        view->GetList()->UpdateWindow();
        const auto b = Clock::now();
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root / "Big")) names.push_back(entry.path().string());
        walked = names.size();
        benchmark::DoNotOptimize(names.data());
        const auto c = Clock::now();
        ours += std::chrono::duration<double>(b - a).count();
        limit += std::chrono::duration<double>(c - b).count();
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["walked"] = static_cast<double>(walked);
    state.counters["ratio"] = ours / limit;
    organizer->Release();
    app.mainFrame = nullptr;
    top.DestroyWindow();
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(FillDatabaseAgainstWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
