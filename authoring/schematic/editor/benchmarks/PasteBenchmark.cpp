// Copy and paste of 500 building blocks chained by activation links in one
// script, each box made as a block dropped from the building blocks is (its
// title, icon and pins, minimized): the copy (drawn graphs into interface
// chunks, engine copies on the clipboard, the link records) and one paste
// (engine copies again, the drawn graphs rebuilt at the pointer, the links
// re-created, everything selected). The limit, in the same loop:
// QzObject::CreateCopy of the same 500 behaviors. The ratio counter is the
// copy and paste's time over the limit's; "ratio_paste" is the paste's alone
// (the copy before it timed apart) over the same limit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "QzTestEngine.h"
#include "blocks/Blocks.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/SchematicActions.h"
#include "schematic/editor/UIKSchematicEditor.h"
#include "schematic/editor/UIKSchematicView.h"
#include "schematic/editor/UIKVectorWindow.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"
#include "SchematicBenchView.h"

namespace {

constexpr int kBehaviors = 500;
constexpr int kColumns = 20;
// Pastes timed per run: the limit takes only ≈1.5-3 ms and a machine shared
// with other work moves single pastes by a third; with a few a run, the
// first, cold paste also weighed a large share of each figure.
constexpr int kPastesPerRun = 20;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Each box's first output linked to the next box's first input.
std::vector<VNode*> ChainLinks(VManager* m, CUIKVectorWindow* w, const std::vector<VNode*>& nodes) {
    std::vector<VNode*> links;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        VNode* node = m->CreateObjectInGraph(VT_LINK, w);
        auto* link = static_cast<VLink*>(node->GetObject());
        auto* a = static_cast<VBehavior*>(nodes[i]->GetObject());
        auto* b = static_cast<VBehavior*>(nodes[i + 1]->GetObject());
        link->SetSourcePin(a->GetOutputIOPin(0), nodes[i]);
        link->SetDestinationPin(b->GetInputIOPin(0), nodes[i + 1]);
        link->Reparent();
        a->AddLink(node);
        b->AddLink(node);
        links.push_back(node);
    }
    return links;
}

// The run's totals as the counters: our copy and paste over the limit, the
// paste alone over it, the copy's share and the times of one.
void ReportRatios(benchmark::State& state, double ours, double limit, double copying, double pasting) {
    state.counters["ratio"] = limit > 0.0 ? ours / limit : 0.0;
    state.counters["ratio_paste"] = limit > 0.0 ? pasting / limit : 0.0;
    state.counters["copy_share"] = ours > 0.0 ? copying / ours : 0.0;
    state.counters["ours_ms"] = 1e3 * ours / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = 1e3 * limit / static_cast<double>(state.iterations());
}

void CopyAndPasteAgainstCreateCopy(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started() || QzParseDll(ZELK_BLOCKS_DIR) != 0) {
        state.SkipWithError("no engine or no building blocks");
        return;
    }
    SchematicBenchView bench;
    if (!bench.Open(state)) return;
    CWnd& top = bench.top;
    CUIKWindow* frame = bench.frame;
    CUIKSchematicEditor* editor = bench.editor;
    CUIKSchematicView* view = bench.view;
    CUIKVectorWindow* w = view->GetVectorWindow();
    VManager* m = w->GetManager();

    QzBeObject* owner = CreateQzBeObject("Owner");
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->UseGraph();
    owner->AddScript(script);
    VNode* scriptNode = view->GetScriptColumn().AddScript(script, 0);
    static_cast<VScript*>(scriptNode->GetObject())->SetHeight(40.0f * 2 * (kBehaviors / kColumns) + 200.0f);
    std::vector<VNode*> nodes;
    std::vector<QzBehavior*> behaviors;
    for (int i = 0; i < kBehaviors; ++i) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        b->InitFromGuid(zblocks::kDelayer);
        script->AddSubBehavior(b);
        // Each box is made as a block dropped from the building blocks is.
        VNode* node = view->AddDroppedBehaviorIn(w, b);
        VNode* mainBox = node ? static_cast<VBehavior*>(node->GetObject())->FindChildById(VLID_MAINBOX) : nullptr;
        if (!mainBox || mainBox->GetObject()->GetRect().Width() <= 0.0f) {
            state.SkipWithError("a block's box was not made");
            return;
        }
        scriptNode->AddChild(node);
        node->SetPosition(VPointF(200.0f + float(i % kColumns) * 100.0f, 20.0f + float(i / kColumns) * 40.0f));
        nodes.push_back(node);
        behaviors.push_back(b);
    }
    const std::vector<VNode*> links = ChainLinks(m, w, nodes);
    view->RestackScripts();
    // The window was painted before anyone pastes in it: its first paint,
    // which makes the bitmap it draws in, is not the paste's.
    w->Draw(nullptr, true, nullptr, false);
    const float pasteY = 40.0f + 40.0f * (kBehaviors / kColumns);
    double ours = 0.0, limit = 0.0, copying = 0.0, pasting = 0.0;
    for (auto _ : state) {
        view->DeselectAll(0, 0);
        for (VNode* n : nodes) view->AddToSelection(n, 0, 0);
        for (VNode* n : links) view->AddToSelection(n, 0, 0);
        view->GetMouseEvent().current = m->GraphToScreen(VPointF(200.0f, pasteY), w);
        w->SetPickedNode(scriptNode);
        const auto t0 = std::chrono::steady_clock::now();
        view->OnCommand(kScCmdCopySelection);
        const auto tc = std::chrono::steady_clock::now();
        w->SetPickedNode(scriptNode);
        view->OnCommand(kScCmdPaste);
        const auto t1 = std::chrono::steady_clock::now();
        std::vector<QzObject*> copies;
        for (QzBehavior* b : behaviors) {
            QzObject* copy = nullptr;
            b->CreateCopy(const_cast<char*>(b->GetName()), &copy);
            copies.push_back(copy);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        copying += Seconds(tc - t0);
        pasting += Seconds(t1 - tc);
        limit += Seconds(t2 - t1);
        state.PauseTiming();
        for (QzObject* c : copies)
            if (c) QzDestroyObject(c);
        if (script->GetSubBehaviorCount() != 2 * kBehaviors) state.SkipWithError("the paste did not make the copies");
        // The pasted behaviors go again.
        std::vector<VNode*> pasted;
        for (int i = kBehaviors; i < script->GetSubBehaviorCount(); ++i)
            if (VNode* n = GetNodeFromQzObject(script->GetSubBehavior(i))) pasted.push_back(n);
        for (VNode* n : pasted) view->DeleteElement(n, nullptr, 0);
        theClipBoard.Clear(1);
        state.ResumeTiming();
    }
    ReportRatios(state, ours, limit, copying, pasting);
    view->Clear();
    editor->Release();
    frame->Release();
    top.DestroyWindow();
    QzDeleteObject(owner);
    ClearQzNodeMap();
}

}  // namespace

BENCHMARK(CopyAndPasteAgainstCreateCopy)->Unit(benchmark::kMillisecond)->Iterations(kPastesPerRun);
