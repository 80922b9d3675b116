// The application's work on many objects against the engine's own:
//
// - ImportObjects/N: Resources > Import File of a 3DS file of N boxes, the
//   file dialog answered, with the level view, the 3D layout and the
//   schematic open, against the import plug-in's load of the same file
//   into a bare level (QzLoad with the import's flags);
// - LevelViewDelete/N: the level view's Delete of N boxes selected in its
//   level branch, the "Deleting Objects" question answered with OK, against
//   QzDeleteObject of the same number of boxes in the level.
//
// Each reports "ms" (the application's time of one run, from the answer to
// its dialog to its end) and "ratio" (its time over the engine's, both
// measured in the same iterations). One untimed run of both comes first: a
// process's first run is the first to touch the memory and the code of the
// work (the first import of 1,000 boxes alone faults in some 1,700 fresh
// pages), and the engine's run, made after it on the memory the clearing
// gave back, would never pay for that. The
// application starts headless over the program folder beside this one (or
// $ZELK_BIN_DIR) with a private profile, and ends through its own exit
// sequence before the program's statics go.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppBenchmark.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "managers/level/LevelEditor.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKGDIManager.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelktest/Writer3DS.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The flags Import File loads with.
constexpr int kImportFlags = 10;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Whether the views the work is measured with are open.
bool ViewsOpen() {
    for (CUIKEditor* e : {theCUIKApp.GetLevelEditor(), theCUIKApp.Get3DEditor(), theCUIKApp.GetSchematicEditor()})
        if (!e || e->GetViewCount() == 0) return false;
    return true;
}

// A 3DS file of `count` boxes; its path.
std::string BoxFile(int count) {
    const std::string path = appbench::Folder() + "/boxes" + std::to_string(count) + ".3ds";
    std::ofstream(path, std::ios::binary) << zelktest::w3ds::Boxes(count);
    return path;
}

// Answers the file dialog with `path` and every other question with OK or
// Yes while it lives, and notes when it gave the last answer: the work is
// timed from there (the time a dialog waits for its answer is the user's).
class Answers {
public:
    explicit Answers(std::string path) : path_(std::move(path)) {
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

// Back to an empty default level through File > New itself, so that the
// views are told of the new level as the command tells them: a clearing
// alone leaves the level view's level item bound to the cleared level
// until a level is loaded, and a deletion there would take the whole level
// part of the tree along. The composition is marked unmodified first, so
// that no question stops the command.
void ClearComposition() {
    theCUIKApp.SetLevelModified(0);
    theApp.OnClearAll();
    WinPumpMessages();
}

// Whether the level view shows the current level, as it does after File >
// New.
bool ShowsCurrentLevel(LevelView* view) {
    QzLevel* level = QzGetCurrentLevel();
    CUIKTreeItem* item = view ? view->GetLevelItem() : nullptr;
    return level && item && item->object == level->GetID();
}

// The boxes QzLoad reads from `path`; added to `level` when one is given.
std::vector<QZ_ID> LoadBare(const std::string& path, QzLevel* level) {
    QzObjectArray* array = CreateQzObjectArray();
    std::string file = path;
    QzLoad(file.data(), nullptr, array, kImportFlags);
    std::vector<QZ_ID> boxes;
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* o = array->PositionFind(i);
        if (!o || !QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
        boxes.push_back(o->GetID());
        if (level) level->AddObject(o);
    }
    DeleteQzObjectArray(array);
    return boxes;
}

void DeleteAll(const std::vector<QZ_ID>& ids) {
    for (QZ_ID id : ids)
        if (QzObject* o = QzGetObject(id)) QzDeleteObject(o);
}

LevelView* TheLevelView() {
    CUIKEditor* level = theCUIKApp.GetLevelEditor();
    return level ? dynamic_cast<LevelView*>(level->GetView(0)) : nullptr;
}

bool Ready(benchmark::State& state) {
    if (!appbench::StartApplication("zelk_scale_bench")) {
        state.SkipWithError("the application did not start");
        return false;
    }
    if (!ViewsOpen()) {
        state.SkipWithError("the level view, the 3D layout or the schematic is not open");
        return false;
    }
    return true;
}

// One import of `path` and its limit; false (the state told why) when the
// work did not give what it should.
bool ImportOnce(benchmark::State& state, const std::string& path, int count, double* ours, double* bare) {
    ClearComposition();
    if (!ShowsCurrentLevel(TheLevelView())) {
        state.SkipWithError("the level view does not show the current level");
        return false;
    }
    auto a = Clock::now();
    {
        Answers answers(path);
        benchmark::DoNotOptimize(theApp.ImportFile(1));
        a = answers.Answered(a);
    }
    const auto b = Clock::now();
    ClearComposition();
    const auto c = Clock::now();
    std::vector<QZ_ID> boxes = LoadBare(path, nullptr);
    const auto d = Clock::now();
    DeleteAll(boxes);
    if (static_cast<int>(boxes.size()) != count) {
        state.SkipWithError("the file's boxes were not all read");
        return false;
    }
    *ours += Ms(b - a);
    *bare += Ms(d - c);
    return true;
}

void ImportObjects(benchmark::State& state) {
    if (!Ready(state)) return;
    const int count = static_cast<int>(state.range(0));
    const std::string path = BoxFile(count);
    double ours = 0, bare = 0;
    if (double unused = 0; !ImportOnce(state, path, count, &unused, &unused)) return;
    for (auto _ : state)
        if (!ImportOnce(state, path, count, &ours, &bare)) return;
    ClearComposition();
    state.counters["ms"] = ours / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

// One deletion of the boxes of `path` by the level view and its limit,
// with the library's timing paused around the preparations when `timing`
// is given; false (the state told why) when the work did not give what it
// should.
bool DeleteOnce(benchmark::State& state, bool timing, const std::string& path, int count, double* ours, double* bare) {
    if (timing) state.PauseTiming();
    ClearComposition();
    {
        Answers answers(path);
        theApp.ImportFile(1);
    }
    WinPumpMessages();
    LevelView* view = TheLevelView();
    CUIKEntityTreeCtrl* tree = view ? view->GetTree() : nullptr;
    if (!tree) {
        state.SkipWithError("no level view");
        return false;
    }
    if (!ShowsCurrentLevel(view)) {
        state.SkipWithError("the level view does not show the current level");
        return false;
    }
    tree->ClearSelection(FALSE, FALSE);
    // Every box's item in the level's branch, as a click and shift-click
    // over the "3D Object" folder select them.
    int selected = 0;
    std::vector<CUIKTreeItem*> walk{view->GetLevelItem()};
    while (!walk.empty()) {
        CUIKTreeItem* item = walk.back();
        walk.pop_back();
        for (int i = 0; i < item->childCount; ++i) walk.push_back(item->children[i]);
        QzObject* o = (item->flags & UIK_TREE_OBJECT) ? QzGetObject(item->object) : nullptr;
        if (o && o->GetClassID() == QZCID_3DOBJECT) {
            tree->SelectItem(item, 9, FALSE);
            ++selected;
        }
    }
    if (selected != count) {
        state.SkipWithError("the boxes are not all in the level view");
        return false;
    }
    if (timing) state.ResumeTiming();
    auto a = Clock::now();
    {
        Answers answers("");
        view->DeleteSelection();
        a = answers.Answered(a);
    }
    const auto b = Clock::now();
    if (timing) state.PauseTiming();
    ClearComposition();
    // A level of their own, which no view shows.
    QzLevel* bareLevel = CreateQzLevel("Bare");
    std::vector<QZ_ID> boxes = LoadBare(path, bareLevel);
    if (timing) state.ResumeTiming();
    const auto c = Clock::now();
    DeleteAll(boxes);
    const auto d = Clock::now();
    QzDeleteObject(bareLevel);
    *ours += Ms(b - a);
    *bare += Ms(d - c);
    return true;
}

void LevelViewDelete(benchmark::State& state) {
    if (!Ready(state)) return;
    const int count = static_cast<int>(state.range(0));
    const std::string path = BoxFile(count);
    double ours = 0, bare = 0;
    if (double unused = 0; !DeleteOnce(state, false, path, count, &unused, &unused)) return;
    for (auto _ : state)
        if (!DeleteOnce(state, true, path, count, &ours, &bare)) return;
    ClearComposition();
    state.counters["ms"] = ours / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

BENCHMARK(ImportObjects)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(LevelViewDelete)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return appbench::Main(argc, argv); }
