// Saving and loading the drawn graphs of 200 scripts of 20 behaviors each:
// the view writes every script's graph into its behavior's chunk and reads
// them back into an emptied view. The limit, in the same loop: the engine
// saving the same composition (objects and their chunks-free state) to a
// file and loading it again. The ratio counter is the graphs' time over the
// engine's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "QzTestEngine.h"
#include "schematic/model/VManager.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"
#include "SchematicBenchView.h"
#include "zelktest/TestSupport.h"

namespace {

// With kBlocks below this gives 200 × 20 = 4,000 blocks, so the list handed to the reading side
// holds 4,200 behaviors once the scripts are counted.
constexpr int kScripts = 200;
constexpr int kBlocks = 20;

// Converting to a double keeps the fraction of a second, so short spans can be summed without
// rounding to whole units.
double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SaveAndLoadGraphsAgainstTheEngine(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("no engine");
        return;
    }
    // The engine's files are written and read through the file plug-in.
    QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str());
    SchematicBenchView bench;
    if (!bench.Open(state)) return;
    uiktest::FakeApp& app = bench.app;
    CWnd& top = bench.top;
    CUIKWindow* frame = bench.frame;
    CUIKSchematicEditor* editor = bench.editor;
    CUIKSchematicView* view = bench.view;

    // Each script is followed by its behaviors, as a loaded file lists them.
    QzObjectArray* composition = CreateQzObjectArray();
    QzObjectArray* behaviors = CreateQzObjectArray();
    std::vector<QzBeObject*> owners;
    for (int s = 0; s < kScripts; ++s) {
        const std::string n = std::to_string(s);
        QzBeObject* owner = CreateQzBeObject(("Owner " + n).c_str());
        owners.push_back(owner);
        composition->InsertRear(owner);
        QzBehavior* script = CreateQzBehavior(("Script " + n).c_str());
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        owner->AddScript(script);
        view->GetScriptColumn().AddScript(script, 0);
        behaviors->InsertRear(script);
        for (int b = 0; b < kBlocks; ++b) {
            QzBehavior* block = CreateQzBehavior(("Block " + std::to_string(b)).c_str());
            block->CreateInput("In");
            block->CreateOutput("Out");
            script->AddSubBehavior(block);
            view->GetScriptColumn().AddScript(block, 0);
            behaviors->InsertRear(block);
        }
    }
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    const std::string file = (std::filesystem::temp_directory_path() / "zelk_graphs_benchmark.qcp").string();

    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The first round saves the graphs built during setup; later rounds save the ones the
        // previous round's AddScriptsOfObjects rebuilt, so each round leaves the view filled for
        // the next.
        view->GetPersistence().SaveGraphs(view->GetVectorWindow());
        auto t1 = std::chrono::steady_clock::now();
        // The view is emptied between the two timed spans, so the read has to rebuild the graphs
        // and the cost of emptying counts for neither side.
        view->ResetView();
        auto t2 = std::chrono::steady_clock::now();
        view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), behaviors, 0);
        auto t3 = std::chrono::steady_clock::now();
        // This has to come after the read, which needs the saved graphs, and before the engine's
        // save, so that the limit is measured without them. It falls between t3 and t4 and is
        // therefore untimed.
        view->GetPersistence().ClearSavedGraphs();

        auto t4 = std::chrono::steady_clock::now();
        const QZERROR saved = QzSave(file.c_str(), nullptr, composition, 0xFFFFFFFFu);
        QzObjectArray* loaded = CreateQzObjectArray();
        const QZERROR read = QzLoad(file.c_str(), nullptr, loaded, 0xFFFFFFFFu);
        auto t5 = std::chrono::steady_clock::now();
        // An empty result counts as a failure too, since a load that brought nothing back would
        // make the limit look too fast. The break comes before the sums, so a failed round adds
        // nothing to either total.
        if (saved != QZ_OK || read != QZ_OK || loaded->GetCount() == 0) {
            state.SkipWithError("the engine could not save and load the composition");
            DeleteQzObjectArray(loaded);
            break;
        }
        // The loaded objects are a second set beside the originals. They are deleted every round,
        // outside the timed spans, so that they don't pile up in the engine; deleting the array is
        // a separate step.
        for (int i = 0; i < loaded->GetCount(); ++i)
            if (QzObject* o = loaded->PositionFind(i)) QzDeleteObject(o);
        DeleteQzObjectArray(loaded);
        // Saving and reading are added up without the reset between them. With 30 ms for the save,
        // 50 ms for the read and 40 ms for the engine, the round's share is 80 / 40, a ratio of 2.
        ours += Seconds(t1 - t0) + Seconds(t3 - t2);
        limit += Seconds(t5 - t4);
    }
    // The limit is still zero when the first round broke off, and the ratio is then reported as 0
    // instead of dividing by zero.
    state.counters["ratio"] = limit > 0.0 ? ours / limit : 0.0;

    std::filesystem::remove(file);
    view->SetWindowsFrame(nullptr);
    // The view lets go of its graphs while the behaviors they were drawn from still exist; the
    // engine objects are deleted further down.
    view->ResetView();
    editor->Release();
    frame->Release();
    top.DestroyWindow();
    for (int i = 0; i < behaviors->GetCount(); ++i)
        if (QzObject* o = behaviors->PositionFind(i)) QzDeleteObject(o);
    // The owners were put into the composition and not into the behaviors array, so the loop above
    // does not reach them.
    for (QzBeObject* o : owners) QzDeleteObject(o);
    DeleteQzObjectArray(behaviors);
    DeleteQzObjectArray(composition);
    app.gdi->Release();
    app.gdi = nullptr;
}

// Without manual timing, the time the library prints covers the whole loop body, the reset and the
// engine's save and load included. The ratio counter is the figure that compares the two sides.
BENCHMARK(SaveAndLoadGraphsAgainstTheEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawn graph of one script of N = 500 / 2,000 / 8,000 blocks read back
// from its chunk into an emptied view (each block's sections found in the
// chunk), against QzObject::CreateCopy of the same blocks, which grows in
// proportion: a flat ratio from 500 to 8,000 is a read in proportion to the
// script. "us_per_block" is the read's time over N.
void ReadOneScriptsGraphAgainstCopies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("no engine");
        return;
    }
    SchematicBenchView bench;
    if (!bench.Open(state)) return;
    CUIKSchematicView* view = bench.view;
    QzObjectArray* behaviors = CreateQzObjectArray();
    QzBeObject* owner = CreateQzBeObject("Owner");
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    owner->AddScript(script);
    view->GetScriptColumn().AddScript(script, 0);
    behaviors->InsertRear(script);
    std::vector<QzBehavior*> blocks;
    for (int b = 0; b < count; ++b) {
        QzBehavior* block = CreateQzBehavior(("Block " + std::to_string(b)).c_str());
        block->CreateInput("In");
        block->CreateOutput("Out");
        script->AddSubBehavior(block);
        view->GetScriptColumn().AddScript(block, 0);
        behaviors->InsertRear(block);
        blocks.push_back(block);
    }
    view->GetScriptColumn().UpdateScriptLayout(view->GetVectorWindow());
    // One save before the loop serves all rounds: they read the same chunk again, and the saved
    // graphs are cleared after the last round.
    view->GetPersistence().SaveGraphs(view->GetVectorWindow());
    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        // The reset stands before t0, so it is not timed. It drops the nodes made during setup in
        // the first round, and those of the previous read afterwards.
        view->ResetView();
        const auto t0 = std::chrono::steady_clock::now();
        view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), behaviors, 0);
        const auto t1 = std::chrono::steady_clock::now();
        std::vector<QzObject*> copies;
        // Reserving up front keeps the vector's regrowth out of the limit, which should hold
        // little besides the copying.
        copies.reserve(blocks.size());
        for (QzBehavior* b : blocks) {
            QzObject* copy = nullptr;
            b->CreateCopy(const_cast<char*>(b->GetName()), &copy);
            copies.push_back(copy);
        }
        const auto t2 = std::chrono::steady_clock::now();
        // The copies are destroyed after t2, so their removal is not charged to the limit and the
        // engine does not grow from round to round.
        for (QzObject* c : copies)
            if (c) QzDestroyObject(c);
        ours += Seconds(t1 - t0);
        limit += Seconds(t2 - t1);
        // The benchmark is registered with UseManualTime, so this value is what the library
        // reports: the read alone, without the reset or the copies.
        state.SetIterationTime(Seconds(t1 - t0));
    }
    state.counters["ratio"] = limit > 0.0 ? ours / limit : 0.0;
    // The sum is divided by the rounds and then by the blocks: 0.12 s over 3 rounds of 2,000
    // blocks is 40,000 µs a round, or 20 µs a block. The script's own graph is part of that time
    // but not of the count.
    state.counters["us_per_block"] = 1e6 * ours / static_cast<double>(state.iterations()) / count;
    view->GetPersistence().ClearSavedGraphs();
    view->SetWindowsFrame(nullptr);
    view->ResetView();
    bench.editor->Release();
    bench.frame->Release();
    bench.top.DestroyWindow();
    for (int i = 0; i < behaviors->GetCount(); ++i)
        if (QzObject* o = behaviors->PositionFind(i)) QzDeleteObject(o);
    QzDeleteObject(owner);
    DeleteQzObjectArray(behaviors);
    bench.app.gdi->Release();
    bench.app.gdi = nullptr;
}

BENCHMARK(ReadOneScriptsGraphAgainstCopies)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
