// The filter box over one script of 10,000 behaviors: listing them all (the
// "Behaviors" kind on a cleared list), then keeping those whose name holds
// "7" (a full refill through the text filter). The limit, in the same loop:
// the same 10,000 names put into a std::vector and sorted, then the names
// that hold "7" the same way, the names and their matches known beforehand.
// The ratio counter is the box's time over the limit's; "ours_ms" the box's
// time for one listing and refill.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/view/UIKSchematicFilterBox.h"
#include "uikit/UIKListCtrl.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

constexpr int kBehaviors = 10000;

class ListingView : public SchematicFilterView {
public:
    ListingView() {
        RECT r{0, 0, 800, 600};
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    ~ListingView() override { window.DestroyWindow(); }
    CUIKList* GetScriptList() override { return &scripts; }
    int GetSelectionIDs(CUIKList*) override { return 0; }
    int GetSelectionCount() override { return 0; }
    int AddToSelection(VNode*, int, int) override { return 0; }
    int RemoveFromSelection(VNode*, int) override { return 0; }
    int DeselectAll(int, int) override { return 0; }
    int SelectOnly(VNode*, int) override { return 0; }
    int SetSelection(CUIKList*, int, int) override { return 0; }
    int DeleteSelection(int) override { return 1; }
    void ShowNode(VNode*) override {}
    void SetFilterBoxButton(int) override {}
    void FocusGraphWindow() override {}
    void Redraw() override {}
    CWnd* GetFilterParentWindow() override { return &window; }
    CWnd window;
    CUIKList scripts;
};

void ListAndFilterAgainstPlainFill(benchmark::State& state) {
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    ListingView view;
    auto* script = new VNode;
    auto* band = new VScript(9);
    script->SetObject(band);
    QzBehavior* engineScript = CreateQzBehavior("Script");
    engineScript->UseGraph();
    band->SetQzObject(engineScript);
    std::vector<std::string> names;
    for (int i = 0; i < kBehaviors; ++i) {
        names.push_back("Behavior " + std::to_string(i));
        QzBehavior* b = CreateQzBehavior(names.back().c_str());
        auto* node = new VNode;
        auto* box = new VBehavior(10 + i);
        node->SetObject(box);
        box->SetQzObject(b);
        script->AddChild(node);
    }
    std::vector<std::string> kept;
    for (const std::string& n : names)
        if (n.find('7') != std::string::npos) kept.push_back(n);
    view.scripts.AddTail(script);
    CUIKSchematicFilterBox box;
    if (!box.CreateFor(&view)) {
        state.SkipWithError("the filter box could not be made");
        return;
    }
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    using Clock = std::chrono::steady_clock;
    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        const auto a = Clock::now();
        box.SetTextFilter("");
        box.SetTextFilter("7");
        // The list painted, as the next message pass paints it.
        box.GetList()->GetWindow()->UpdateWindow();
        const auto b = Clock::now();
        std::vector<std::string> all(names.begin(), names.end());
        std::sort(all.begin(), all.end());
        std::vector<std::string> some(kept.begin(), kept.end());
        std::sort(some.begin(), some.end());
        benchmark::DoNotOptimize(all.data());
        benchmark::DoNotOptimize(some.data());
        const auto c = Clock::now();
        ours += std::chrono::duration<double>(b - a).count();
        limit += std::chrono::duration<double>(c - b).count();
    }
    state.counters["listed"] = box.GetList()->GetItemCount();
    state.counters["ratio"] = ours / limit;
    state.counters["ours_ms"] = ours * 1000.0 / static_cast<double>(state.iterations());
    script->Release();
}

}  // namespace

BENCHMARK(ListAndFilterAgainstPlainFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);
