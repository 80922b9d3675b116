// Copy and paste of 500 building blocks chained by activation links in one
// script, each box made as a block dropped from the building blocks is (its
// title, icon and pins, minimized): the copy (drawn graphs into interface
// chunks, engine copies on the clipboard, the link records) and one paste
// (engine copies again, the drawn graphs rebuilt at the pointer, the links
// re-created, everything selected). The limit, in the same loop:
// QzObject::CreateCopy of the same 500 behaviors. The ratio counter is the
// copy and paste's time over the limit's; "ratio_paste" is the paste's alone
// (the copy before it timed apart) over the same limit.
// Then, at 500, 2,000 and 8,000 blocks: a paste and its undo, the delete of
// the pasted selection, the delete of blocks amid their script and its undo,
// and what a press on one block keeps for undo, each against its own limit
// (below).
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
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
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

// A script of `count` blocks in rows of kColumns, each made as a block
// dropped from the building blocks is, each linked to the next; null, with
// the benchmark skipped, when a box was not made.
struct LinkedScript {
    QzBeObject* owner = nullptr;
    QzBehavior* script = nullptr;
    VNode* scriptNode = nullptr;
    std::vector<VNode*> nodes;
    std::vector<QzBehavior*> behaviors;
    std::vector<VNode*> links;

    bool Make(benchmark::State& state, CUIKSchematicView* view, int count) {
        CUIKVectorWindow* w = view->GetVectorWindow();
        owner = CreateQzBeObject("Owner");
        script = CreateQzBehavior("Script");
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->UseGraph();
        owner->AddScript(script);
        scriptNode = view->GetScriptColumn().AddScript(script, 0);
        // Room below for one paste of as many.
        static_cast<VScript*>(scriptNode->GetObject())->SetHeight(40.0f * 2 * (count / kColumns) + 200.0f);
        for (int i = 0; i < count; ++i) {
            QzBehavior* b = CreateQzBehavior(nullptr);
            b->InitFromGuid(zblocks::kDelayer);
            script->AddSubBehavior(b);
            VNode* node = view->GetCreation().CreateBehaviorNode(w, b);
            VNode* mainBox = node ? static_cast<VBehavior*>(node->GetObject())->FindChildById(VLID_MAINBOX) : nullptr;
            if (!mainBox || mainBox->GetObject()->GetRect().Width() <= 0.0f) {
                state.SkipWithError("a block's box was not made");
                return false;
            }
            scriptNode->AddChild(node);
            node->SetPosition(VPointF(200.0f + float(i % kColumns) * 100.0f, 20.0f + float(i / kColumns) * 40.0f));
            nodes.push_back(node);
            behaviors.push_back(b);
        }
        links = ChainLinks(w->GetManager(), w, nodes);
        view->GetScriptColumn().RestackScripts();
        // The window was painted before anyone edits in it: its first paint,
        // which makes the bitmap it draws in, is no edit's.
        w->Draw(nullptr, true, nullptr, false);
        return true;
    }

    void SelectAll(CUIKSchematicView* view) const {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : nodes) view->GetSelection().AddToSelection(n, 0, 0);
        for (VNode* n : links) view->GetSelection().AddToSelection(n, 0, 0);
    }

    // The limit of a paste: QzObject::CreateCopy of the same behaviors.
    std::chrono::steady_clock::duration CopyEach() const {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<QzObject*> copies;
        copies.reserve(behaviors.size());
        for (QzBehavior* b : behaviors) {
            QzObject* copy = nullptr;
            b->CreateCopy(const_cast<char*>(b->GetName()), &copy);
            copies.push_back(copy);
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (QzObject* c : copies)
            if (c) QzDestroyObject(c);
        return t1 - t0;
    }
};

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
    LinkedScript made;
    if (!made.Make(state, view, kBehaviors)) return;
    QzBeObject* owner = made.owner;
    QzBehavior* script = made.script;
    VNode* scriptNode = made.scriptNode;
    const std::vector<VNode*>& nodes = made.nodes;
    const std::vector<QzBehavior*>& behaviors = made.behaviors;
    const std::vector<VNode*>& links = made.links;
    const float pasteY = 40.0f + 40.0f * (kBehaviors / kColumns);
    double ours = 0.0, limit = 0.0, copying = 0.0, pasting = 0.0;
    for (auto _ : state) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : nodes) view->GetSelection().AddToSelection(n, 0, 0);
        for (VNode* n : links) view->GetSelection().AddToSelection(n, 0, 0);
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
        for (VNode* n : pasted) view->GetRemoval().RemoveNode(view->GetVectorWindow(), n, nullptr, 0);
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

BENCHMARK(CopyAndPasteAgainstCreateCopy)->Unit(benchmark::kMillisecond)->Iterations(kPastesPerRun);

// The schematic set up for one of the benchmarks below: the engine with the
// building blocks, the view and a script of `count` linked blocks.
struct ScaledScript {
    qztest::Engine engine;
    SchematicBenchView bench;
    LinkedScript made;
    bool ok = false;

    ScaledScript(benchmark::State& state, int count) {
        if (!engine.Started() || QzParseDll(ZELK_BLOCKS_DIR) != 0) {
            state.SkipWithError("no engine or no building blocks");
            return;
        }
        ok = bench.Open(state) && made.Make(state, bench.view, count);
    }
    ~ScaledScript() {
        if (!bench.view) return;
        bench.editor->History().Clear();
        // The clipboard's copies go with this engine: the next run's engine
        // gives their ids to its own objects.
        theClipBoard.Clear(1);
        bench.view->Clear();
        bench.editor->Release();
        bench.frame->Release();
        bench.top.DestroyWindow();
        if (made.owner) QzDeleteObject(made.owner);
        ClearQzNodeMap();
    }
    CUIKVectorWindow* Window() const { return bench.view->GetVectorWindow(); }
    // A paste of the clipboard at the free rows below the blocks.
    void Paste() {
        CUIKVectorWindow* w = Window();
        const float pasteY = 40.0f + 40.0f * float(made.nodes.size() / kColumns);
        bench.view->GetMouseEvent().current = w->GetManager()->GraphToScreen(VPointF(200.0f, pasteY), w);
        w->SetPickedNode(made.scriptNode);
        bench.view->OnCommand(kScCmdPaste);
    }
};

// A paste of n linked blocks into their script and its undo, at 500, 2,000 and
// 8,000 blocks. The limit of the paste: QzObject::CreateCopy of the same
// behaviors ("ratio_paste", which stays flat from 500 to 8,000 when the
// paste grows in proportion). The undo is set against the paste itself
// ("ratio_undo", at most 2).
void PasteAndItsUndo(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScaledScript s(state, count);
    if (!s.ok) return;
    CUIKSchematicView* view = s.bench.view;
    s.made.SelectAll(view);
    s.Window()->SetPickedNode(s.made.scriptNode);
    view->OnCommand(kScCmdCopySelection);
    double pasting = 0.0, undoing = 0.0, limit = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.Paste();
        const auto t1 = std::chrono::steady_clock::now();
        view->GetSchematicEditor()->History().Undo(view->HistoryParts(), view->GetVectorWindow());
        const auto t2 = std::chrono::steady_clock::now();
        limit += Seconds(s.made.CopyEach());
        pasting += Seconds(t1 - t0);
        undoing += Seconds(t2 - t1);
        state.PauseTiming();
        if (s.made.script->GetSubBehaviorCount() != count) state.SkipWithError("the undo left the paste");
        view->GetSchematicEditor()->History().Clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio_paste"] = limit > 0.0 ? pasting / limit : 0.0;
    state.counters["ratio_undo"] = pasting > 0.0 ? undoing / pasting : 0.0;
    state.counters["paste_ms"] = 1e3 * pasting / n;
    state.counters["undo_ms"] = 1e3 * undoing / n;
    state.counters["limit_ms"] = 1e3 * limit / n;
}

// The same paste of 2,000 linked blocks after the engine handed out
// millions of ids to objects deleted since (state.range(0) millions), as a
// long session leaves it: each pasted block is a copy of its own, and the
// copy's table of ids made to copied objects may not cost in proportion to
// the ids handed out. Against the same QzObject::CreateCopy ("ratio_paste",
// as in PasteAndItsUndo/2000).
void PasteAfterManyIds(benchmark::State& state) {
    constexpr int kCount = 2000;
    ScaledScript s(state, kCount);
    if (!s.ok) return;
    for (std::int64_t i = 0; i < state.range(0) * 1000000; ++i) QzDeleteObject(CreateQzObject(nullptr));
    CUIKSchematicView* view = s.bench.view;
    s.made.SelectAll(view);
    s.Window()->SetPickedNode(s.made.scriptNode);
    view->OnCommand(kScCmdCopySelection);
    double pasting = 0.0, limit = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.Paste();
        const auto t1 = std::chrono::steady_clock::now();
        limit += Seconds(s.made.CopyEach());
        pasting += Seconds(t1 - t0);
        state.PauseTiming();
        view->GetSchematicEditor()->History().Undo(view->HistoryParts(), view->GetVectorWindow());
        if (s.made.script->GetSubBehaviorCount() != kCount) state.SkipWithError("the undo left the paste");
        view->GetSchematicEditor()->History().Clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio_paste"] = limit > 0.0 ? pasting / limit : 0.0;
    state.counters["paste_ms"] = 1e3 * pasting / n;
    state.counters["limit_ms"] = 1e3 * limit / n;
}

// The pasted blocks, still selected, deleted by the Delete command (what it
// keeps for undo included), against the paste that made them
// ("ratio_delete").
void DeleteOfThePastedBlocks(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScaledScript s(state, count);
    if (!s.ok) return;
    CUIKSchematicView* view = s.bench.view;
    s.made.SelectAll(view);
    s.Window()->SetPickedNode(s.made.scriptNode);
    view->OnCommand(kScCmdCopySelection);
    double pasting = 0.0, deleting = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.Paste();
        const auto t1 = std::chrono::steady_clock::now();
        s.Window()->SetPickedNode(nullptr);
        view->OnCommand(kScCmdDeleteSelection);
        const auto t2 = std::chrono::steady_clock::now();
        pasting += Seconds(t1 - t0);
        deleting += Seconds(t2 - t1);
        state.PauseTiming();
        if (s.made.script->GetSubBehaviorCount() != count) state.SkipWithError("the delete left pasted blocks");
        view->GetSchematicEditor()->History().Clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio_delete"] = pasting > 0.0 ? deleting / pasting : 0.0;
    state.counters["paste_ms"] = 1e3 * pasting / n;
    state.counters["delete_ms"] = 1e3 * deleting / n;
}

// Every fourth block of a script of 500, 2,000 and 8,000 chained blocks (so
// each is tied by links to the blocks that stay on both sides of it, and
// none ends the script's list) deleted by the Delete command, what it keeps
// for undo included ("ratio_delete"), and that deletion undone
// ("ratio_undo"), both against the limit: the same blocks deleted by a
// plain loop of the view's deletion of one element, which sends the same
// notices and makes the same removals, keeping nothing, then the one redraw
// of the window that the command and the undo each make (the limit's undo,
// which the next round needs, untimed). Flat from 500 to 8,000 when what the command
// keeps and what undo puts back cost in proportion to the blocks deleted.
void DeleteOfBlocksAmidTheirScript(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScaledScript s(state, count);
    if (!s.ok) return;
    CUIKSchematicView* view = s.bench.view;
    QzBehavior* script = s.made.script;
    auto chosen = [script] {
        std::vector<VNode*> nodes;
        for (int i = 1; i < script->GetSubBehaviorCount(); i += 4)
            if (VNode* n = GetNodeFromQzObject(script->GetSubBehavior(i))) nodes.push_back(n);
        return nodes;
    };
    auto select = [view](const std::vector<VNode*>& nodes) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : nodes) view->GetSelection().AddToSelection(n, 0, 0);
    };
    const int kept = count - static_cast<int>(chosen().size());
    double deleting = 0.0, undoing = 0.0, limit = 0.0;
    for (auto _ : state) {
        select(chosen());
        s.Window()->SetPickedNode(nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        view->OnCommand(kScCmdDeleteSelection);
        const auto t1 = std::chrono::steady_clock::now();
        const int left = script->GetSubBehaviorCount();
        view->GetSchematicEditor()->History().Undo(view->HistoryParts(), view->GetVectorWindow());
        const auto t2 = std::chrono::steady_clock::now();
        const int back = script->GetSubBehaviorCount();
        // The limit's round: the same blocks, the same deletion, one by one.
        const std::vector<VNode*> nodes = chosen();
        select(nodes);
        view->GetSchematicEditor()->History().PrepareRemoval(view->HistoryParts(), nullptr);
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        const auto t3 = std::chrono::steady_clock::now();
        view->GetRemoval().BeginBatch();
        for (VNode* n : nodes) view->GetRemoval().RemoveNode(view->GetVectorWindow(), n, nullptr, 0);
        view->GetRemoval().EndBatch(view->GetVectorWindow());
        s.Window()->Draw(nullptr, true, nullptr, false);
        const auto t4 = std::chrono::steady_clock::now();
        const int limitLeft = script->GetSubBehaviorCount();
        view->GetSchematicEditor()->History().Undo(view->HistoryParts(), view->GetVectorWindow());
        deleting += Seconds(t1 - t0);
        undoing += Seconds(t2 - t1);
        limit += Seconds(t4 - t3);
        if (left != kept || back != count || limitLeft != kept || script->GetSubBehaviorCount() != count)
            state.SkipWithError("a deletion or its undo left the script otherwise");
        view->GetSchematicEditor()->History().Clear();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio_delete"] = limit > 0.0 ? deleting / limit : 0.0;
    state.counters["ratio_undo"] = limit > 0.0 ? undoing / limit : 0.0;
    state.counters["delete_ms"] = 1e3 * deleting / n;
    state.counters["undo_ms"] = 1e3 * undoing / n;
    state.counters["limit_ms"] = 1e3 * limit / n;
}

// What a press on one block keeps for undo before its gesture runs, in a
// script of 500, 2,000 and 8,000 blocks, against QzObject::CreateCopy of
// that block ("ratio", flat when the press keeps only what it can change).
// The press names the script; what it keeps waits for the gesture's first
// step, here the first drag step of a move of that block (the release of a
// click that selects it keeps the same), timed apart as "first_step_us" and
// set against the same limit ("first_step_ratio"): the block kept, with
// its links and places, not its script. Below the blocks, a box holds one
// more: the first drag step of that block's input pulled out through the
// box's border (which exports it on the box) keeps the box, timed as
// "border_step_us" against the same limit ("border_step_ratio").
void GestureStartAgainstCopyOfTheBlock(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScaledScript s(state, count);
    if (!s.ok) return;
    CUIKSchematicView* view = s.bench.view;
    CUIKVectorWindow* w = s.Window();
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    const int picked = count / 2;
    VNode* node = s.made.nodes[static_cast<std::size_t>(picked)];
    QzBehavior* block = s.made.behaviors[static_cast<std::size_t>(picked)];
    // The box, drawn open below the rows of blocks, and the block inside.
    QzBehavior* group = CreateQzBehavior("Group");
    group->UseGraph();
    group->CreateInput("In");
    group->CreateOutput("Out");
    s.made.script->AddSubBehavior(group);
    VNode* groupNode = w->GetManager()->CreateObjectInGraph(VT_BEHAVIOR, w);
    auto* groupBox = static_cast<VBehavior*>(groupNode->GetObject());
    groupBox->SetQzObject(group);
    SetNodeForQzObject(group, groupNode);
    groupBox->SetRect(VRectF(0, 0, 200, 120));
    groupBox->Update();
    s.made.scriptNode->AddChild(groupNode);
    const float below = 60.0f + 40.0f * float((count + kColumns - 1) / kColumns);
    groupNode->SetPosition(VPointF(200.0f, below));
    QzBehavior* inner = CreateQzBehavior(nullptr);
    inner->InitFromGuid(zblocks::kDelayer);
    group->AddSubBehavior(inner);
    VNode* innerNode = view->GetCreation().CreateBehaviorNode(w, inner);
    VNode* innerPin = innerNode ? static_cast<VBehavior*>(innerNode->GetObject())->GetInputIOPin(0) : nullptr;
    if (!innerPin) {
        state.SkipWithError("the block in the box was not made");
        return;
    }
    groupNode->AddChild(innerNode);
    innerNode->SetPosition(VPointF(240.0f, below + 50.0f));
    w->Draw(nullptr, true, nullptr, false);
    double ours = 0.0, limit = 0.0, firstStep = 0.0, borderStep = 0.0;
    for (auto _ : state) {
        // The press selects the block it is on.
        view->GetSelection().SelectOnly(view->GetVectorWindow(), node, 0);
        const auto t0 = std::chrono::steady_clock::now();
        view->PrepareUndo(node);
        const auto t1 = std::chrono::steady_clock::now();
        QzObject* copy = nullptr;
        block->CreateCopy(const_cast<char*>(block->GetName()), &copy);
        const auto t2 = std::chrono::steady_clock::now();
        const SchematicHistoryParts parts = view->HistoryParts();
        view->GetSchematicEditor()->History().KeepGesture(parts, SchematicGesture::Move);
        const auto t3 = std::chrono::steady_clock::now();
        // The press on the block's pin in the box selects the pin; the
        // drag's first step keeps the box.
        state.PauseTiming();
        view->GetSchematicEditor()->History().Clear();
        view->GetSelection().SelectOnly(view->GetVectorWindow(), innerPin, 0);
        view->PrepareUndo(innerNode);
        state.ResumeTiming();
        const auto t4 = std::chrono::steady_clock::now();
        view->GetSchematicEditor()->History().KeepGesture(parts, SchematicGesture::Move);
        const auto t5 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        limit += Seconds(t2 - t1);
        firstStep += Seconds(t3 - t2);
        borderStep += Seconds(t5 - t4);
        state.PauseTiming();
        if (copy) QzDestroyObject(copy);
        view->GetSchematicEditor()->History().Clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = limit > 0.0 ? ours / limit : 0.0;
    state.counters["ours_us"] = 1e6 * ours / n;
    state.counters["limit_us"] = 1e6 * limit / n;
    state.counters["first_step_us"] = 1e6 * firstStep / n;
    state.counters["first_step_ratio"] = limit > 0.0 ? firstStep / limit : 0.0;
    state.counters["border_step_us"] = 1e6 * borderStep / n;
    state.counters["border_step_ratio"] = limit > 0.0 ? borderStep / limit : 0.0;
}

// The window's paint of a script of n linked blocks standing in 80 rows, 20
// graph units apart across and 10 down (each overlapping its neighbours), all
// in sight at zoom 0.4, at 2,000 and 8,000 blocks; the second argument 1
// paints them as the undo of their deletion put them back. The limit: the
// same script's trees drawn back to front into a bitmap of the window's
// size, each box over the ones before it, with no clipping region cut.
void PaintOfBlocksInAGrid(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScaledScript s(state, count);
    if (!s.ok) return;
    constexpr int kRows = 80;
    const int columns = (count + kRows - 1) / kRows;
    for (int i = 0; i < count; ++i)
        s.made.nodes[size_t(i)]->SetPosition(
            VPointF(200.0f + 20.0f * float(i % columns), 40.0f + 10.0f * float(i / columns)));
    CUIKVectorWindow* w = s.Window();
    VManager* m = w->GetManager();
    const VPointF corner(0.0f, 0.0f);
    m->SetZoom(0.4f, &corner, w);
    m->GetVisibleRect(w, 0);
    const RECT client = w->GetClientRect();
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(memory.GetSafeHdc(), client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
    CUIKList scripts;
    scripts.AddTail(s.made.scriptNode);
    if (state.range(1)) {
        s.made.SelectAll(s.bench.view);
        s.bench.view->OnCommand(kScCmdDeleteSelection);
        s.bench.editor->History().Undo(s.bench.view->HistoryParts(), w);
    }
    w->Draw(nullptr, true, nullptr, false);
    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w->Draw(nullptr, true, nullptr, false);
        const auto t1 = std::chrono::steady_clock::now();
        m->DrawTreeList(&scripts, &memory, 0, w);
        const auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        limit += Seconds(t2 - t1);
    }
    ::SelectObject(memory.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = limit > 0.0 ? ours / limit : 0.0;
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["limit_ms"] = 1e3 * limit / n;
}

}  // namespace

BENCHMARK(PasteAndItsUndo)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PasteAfterManyIds)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DeleteOfThePastedBlocks)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DeleteOfBlocksAmidTheirScript)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PaintOfBlocksInAGrid)->ArgsProduct({{2000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GestureStartAgainstCopyOfTheBlock)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);
