// A full pass of the graph manager over 1,000 behavior boxes in one graph and
// their 999 activation links with two bends each, drawn front to back into a 1920x1080 memory context, beside the
// boxes' rectangles and the links' polylines drawn by direct GDI calls with one pen and
// one brush. The "ratio" counter is our time over the limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "mfc/afxwin.h"
#include "Qz2/QzBehavior.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBoxes = 1000;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

class View : public VGraphWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, kWidth, kHeight}; }
};

// Box i: 40 x 20 on a grid of 40 columns, 25 rows (in the view, right of the
// scripts' column).
VPointF BoxPlace(int i) { return VPointF(160.0f + float(i % 40) * 44.0f, 20.0f + float(i / 40) * 42.0f); }

struct Scene {
    Scene() {
        dc.CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kWidth;
        bi.bmiHeader.biHeight = -kHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = ::CreateDIBSection(dc.GetSafeHdc(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = ::SelectObject(dc.GetSafeHdc(), bitmap);
        manager = new VManager;
        manager->GetGrid()->SetSnapping(0);
        manager->AddGraph(&view);
        // One graph holding every box; its links are drawn as the outer
        // links of its children.
        QzBehavior* graph = CreateQzBehavior("Graph");
        graph->UseGraph();
        root = manager->CreateObject(VT_BEHAVIOR);
        auto* rootBox = static_cast<VBehavior*>(root->GetObject());
        rootBox->SetQzObject(graph);
        rootBox->SetRect(0, 0, float(kWidth) - 170.0f, float(kHeight) - 20.0f);
        rootBox->Update();
        root->SetPosition(VPointF(150, 0));
        roots.AddTail(root);
        for (int i = 0; i < kBoxes; ++i) {
            QzBehavior* b = CreateQzBehavior("B");
            b->UseGraph();
            b->AddInput("in");
            b->AddOutput("out");
            graph->AddSubBehavior(b);
            VNode* n = manager->CreateObject(VT_BEHAVIOR);
            auto* box = static_cast<VBehavior*>(n->GetObject());
            box->SetQzObject(b);
            box->SetRect(0, 0, 40, 20);
            box->Update();
            n->SetPosition(BoxPlace(i));
            root->AddChild(n);
            boxes.push_back(n);
        }
        for (int i = 0; i + 1 < kBoxes; ++i) {
            VNode* a = boxes[size_t(i)];
            VNode* b = boxes[size_t(i) + 1];
            VNode* ln = manager->CreateObject(VT_LINK);
            auto* link = static_cast<VLink*>(ln->GetObject());
            link->SetSourcePin(static_cast<VBehavior*>(a->GetObject())->GetOutputIOPin(0), a);
            if (link->SetDestinationPin(static_cast<VBehavior*>(b->GetObject())->GetInputIOPin(0), b) != 0) continue;
            VPointF s = link->GetSourceAnchor(), d = link->GetDestinationAnchor();
            for (VPointF bend : {VPointF(s.x, s.y + 12), VPointF(d.x, s.y + 12)}) {
                VNode* cp = manager->CreateObject(VT_FILLEDRECT);
                cp->SetPosition(bend);
                link->AddControlPoint(cp);
            }
            static_cast<VParamAble*>(a->GetObject())->AddLink(ln);
            static_cast<VParamAble*>(b->GetObject())->AddLink(ln);
            links.push_back(link);
        }
        manager->GetVisibleRect(&view, 0);
        theSchematicSettings.showControlPoints = 0;
    }
    ~Scene() {
        manager->RemoveGraph(&view);
        manager->ClearAll(1, 0);
        manager->Release();
        ::SelectObject(dc.GetSafeHdc(), old);
        ::DeleteObject(bitmap);
    }
    void Clear() {
        ::SelectClipRgn(dc.GetSafeHdc(), nullptr);
        dc.FillSolidRect(0, 0, kWidth, kHeight, 0xB0B0B0);
    }

    CDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    View view;
    VManager* manager = nullptr;
    CUIKList roots;
    std::vector<VNode*> boxes;
    VNode* root = nullptr;
    std::vector<VLink*> links;
};

// The limit: the same rectangles and four-point polylines.
void DrawDirect(Scene& s) {
    HDC dc = s.dc.GetSafeHdc();
    HPEN pen = ::CreatePen(PS_SOLID, 1, 0x000000);
    HBRUSH brush = ::CreateSolidBrush(0xFFFFFF);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    RECT all{0, 0, kWidth, kHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
    POINT r = s.root->GetPosition().ToPoint();
    ::Rectangle(dc, r.x, r.y, r.x + kWidth - 170, r.y + kHeight - 20);
    for (VNode* n : s.boxes) {
        POINT o = n->GetPosition().ToPoint();
        ::Rectangle(dc, o.x, o.y, o.x + 40, o.y + 20);
    }
    for (VLink* l : s.links) {
        POINT p[4] = {l->GetSourceAnchor().ToPoint(), l->GetControlPointAt(0)->GetPosition().ToPoint(),
                      l->GetControlPointAt(1)->GetPosition().ToPoint(), l->GetDestinationAnchor().ToPoint()};
        ::Polyline(dc, p, 4);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

void BM_GraphPass(benchmark::State& state) {
    Scene s;
    double ours = 0, bare = 0;
    for (auto _ : state) {
        s.Clear();
        auto t0 = std::chrono::steady_clock::now();
        s.manager->ClearLinkDrawMarks(0);
        s.manager->drawObjectListInPlane(&s.roots, &s.dc, 0, &s.view, 1, 1);
        auto t1 = std::chrono::steady_clock::now();
        s.Clear();
        auto t2 = std::chrono::steady_clock::now();
        DrawDirect(s);
        auto t3 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t3 - t2);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["ours_ms"] = benchmark::Counter(ours * 1000.0 / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_GraphPass)->Unit(benchmark::kMillisecond);
