// The vector window over one script of 2,000 behavior boxes: one full paint,
// then ten line scrolls downward (each a tenth of the page, fast-scrolled by
// moving the pixels and painting the uncovered strip). The limit, in the
// same loop: the same boxes and their names drawn by plain GDI calls (one
// rectangle and one text each, through a client-sized memory bitmap copied
// to the window) once for the full paint and once per line scroll. The
// ratio counter is the vector window's time over the limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"
#include "SchematicBenchView.h"

namespace {

constexpr int kBehaviors = 2000;
constexpr int kColumns = 20;
constexpr int kSteps = 10;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

VPointF Place(int i) { return VPointF(160.0f + float(i % kColumns) * 100.0f, 20.0f + float(i / kColumns) * 40.0f); }

// A script of kBehaviors boxes in rows of kColumns, drawn in the view's
// column; its names are kept in `names` for the limit to draw.
QzBeObject* FillScript(CUIKSchematicView* view, std::vector<std::string>& names) {
    CUIKVectorWindow* w = view->GetVectorWindow();
    VManager* m = w->GetManager();
    QzBeObject* owner = CreateQzBeObject("Owner");
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->UseGraph();
    owner->AddScript(script);
    VNode* scriptNode = view->GetScriptColumn().AddScript(script, 0);
    static_cast<VScript*>(scriptNode->GetObject())->SetHeight(40.0f * (kBehaviors / kColumns) + 80.0f);
    for (int i = 0; i < kBehaviors; ++i) {
        names.push_back("Behavior " + std::to_string(i));
        QzBehavior* b = CreateQzBehavior(names.back().c_str());
        b->UseGraph();
        script->AddSubBehavior(b);
        VNode* node = m->CreateObjectInGraph(VT_BEHAVIOR, w);
        auto* box = static_cast<VBehavior*>(node->GetObject());
        box->SetQzObject(b);
        box->SetRect(VRectF(0, 0, 80, 20));
        box->Update();
        scriptNode->AddChild(node);
        node->SetPosition(Place(i));
    }
    view->GetScriptColumn().RestackScripts();
    return owner;
}

void PaintAndLineScrollAgainstPlainGdi(benchmark::State& state) {
    SchematicBenchView bench;
    if (!bench.Open(state)) return;
    uiktest::FakeApp& app = bench.app;
    CWnd& top = bench.top;
    CUIKWindow* frame = bench.frame;
    CUIKSchematicEditor* editor = bench.editor;
    CUIKSchematicView* view = bench.view;
    CUIKVectorWindow* w = view->GetVectorWindow();
    VManager* m = w->GetManager();
    m->GetGrid()->SetSnapping(0);

    std::vector<std::string> names;
    QzBeObject* owner = FillScript(view, names);
    HWND hwnd = w->GetWindow()->GetSafeHwnd();
    RECT client{0, 0, 0, 0};
    ::GetClientRect(hwnd, &client);
    const int page = client.bottom;
    const int line = page / 10;

    // The limit: every box meeting the visible area drawn as a rectangle and
    // its name, through a memory bitmap, at an origin.
    CFont* font = GetUIFont(0);
    auto plain = [&](int originY) {
        HDC windowDc = ::GetDC(hwnd);
        HDC memory = ::CreateCompatibleDC(windowDc);
        HBITMAP bitmap = ::CreateCompatibleBitmap(windowDc, client.right, client.bottom);
        HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
        HGDIOBJ oldFont = font ? ::SelectObject(memory, font->GetSafeHandle()) : nullptr;
        ::PatBlt(memory, 0, 0, client.right, client.bottom, WHITENESS);
        for (int i = 0; i < kBehaviors; ++i) {
            VPointF p = Place(i);
            int y = int(p.y) - originY;
            if (y + 20 < 0 || y > client.bottom) continue;
            ::Rectangle(memory, int(p.x), y, int(p.x) + 80, y + 20);
            ::TextOutA(memory, int(p.x) + 2, y + 2, names[size_t(i)].c_str(), int(names[size_t(i)].size()));
        }
        ::BitBlt(windowDc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        if (oldFont) ::SelectObject(memory, oldFont);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(hwnd, windowDc);
    };

    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        VPointF origin(0.0f, 0.0f);
        w->ScrollTo(&origin, false, false);
        auto t0 = std::chrono::steady_clock::now();
        w->Draw(nullptr, true, nullptr, false);
        for (int s = 1; s <= kSteps; ++s) {
            VPointF next(0.0f, float(s * line));
            w->ScrollTo(&next, true, false);
        }
        auto t1 = std::chrono::steady_clock::now();
        plain(0);
        for (int s = 1; s <= kSteps; ++s) plain(s * line);
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        limit += Seconds(t2 - t1);
    }
    state.counters["ratio"] = limit > 0.0 ? ours / limit : 0.0;

    view->SetWindowsFrame(nullptr);
    view->Clear();
    editor->Release();
    frame->Release();
    top.DestroyWindow();
    QzDeleteObject(owner);
    app.gdi->Release();
    app.gdi = nullptr;
}

BENCHMARK(PaintAndLineScrollAgainstPlainGdi)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
