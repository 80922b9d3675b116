// A full pass of the graph manager over 1,000 behavior boxes in one graph and
// their 999 activation links with two bends each, drawn front to back into a
// 1920x1080 memory context in the application's colours and fonts, beside the
// same picture drawn back to front by direct GDI calls: the boxes' fills,
// frames, labels, resize grips and minimize bars, the pins' arrows, the
// links and their delay labels. The limit draws only what shows (a pin's arrow shows where its box or
// the area the pin keeps covers it; the rest is painted over by the graph),
// and the two pictures are compared before timing. The "ratio" counter is our
// time over the limit's; "ratio_boxes_links" is our time over the boxes'
// rectangles and the links' polylines alone (the limit of earlier runs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "Qz2/QzBehavior.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKGDIManager.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBoxes = 1000;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

class View : public VGraphWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, kWidth, kHeight}; }
};

// Box i: 40 x 20 on a grid of 30 columns, 34 rows (in the view, right of the
// scripts' column), far enough apart for the link from a box's output pin to
// the next box's input pin to have a length.
constexpr int kColumns = 30;
VPointF BoxPlace(int i) { return VPointF(160.0f + float(i % kColumns) * 58.0f, 20.0f + float(i / kColumns) * 30.0f); }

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

// The limit of earlier runs: the boxes' rectangles and the links' polylines
// with one pen and one brush.
void DrawBoxesAndLinks(Scene& s) {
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

// One direct GDI call of the limit's picture.
struct Call {
    enum Kind : std::uint8_t { kFill, kFrame, kText, kPolygon, kPolyline };
    Kind kind;
    HBRUSH brush;    // fill and frame; a polygon's inside
    HPEN pen;        // polygon and polyline
    HFONT font;      // text
    COLORREF color;  // text
    RECT rect;       // fill, frame, a text's clip
    POINT at;        // a text's place
    const char* text;
    int length;
    int first;  // polygon and polyline: their points in Picture::points
    int count;
};

// The pass's picture as a list of direct calls, back to front, made from the
// scene once before timing: every position, colour and text placement is
// worked out beforehand, pens, brushes and fonts made once.
class Picture {
public:
    explicit Picture(Scene& s) : dc_(s.dc.GetSafeHdc()), background_(VManager::GetBackgroundColor()) {
        RECT all{0, 0, kWidth, kHeight};
        Fill(all, background_);
        AddBox(s.root, true);
        for (VLink* l : s.links) AddLink(l);
        for (VNode* n : s.boxes) AddBox(n, false);
    }
    ~Picture() {
        for (auto& [key, font] : fonts_) ::DeleteObject(font);
        for (auto& [color, brush] : brushes_) ::DeleteObject(brush);
        for (auto& [color, pen] : pens_) ::DeleteObject(pen);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void Draw() const {
        HGDIOBJ oldFont = ::GetCurrentObject(dc_, OBJ_FONT);
        HGDIOBJ oldPen = ::GetCurrentObject(dc_, OBJ_PEN);
        HGDIOBJ oldBrush = ::GetCurrentObject(dc_, OBJ_BRUSH);
        ::SetBkMode(dc_, TRANSPARENT);
        HPEN pen = nullptr;
        HBRUSH brush = nullptr;
        HFONT font = nullptr;
        COLORREF color = ::GetTextColor(dc_);
        for (const Call& c : calls_) {
            if (c.pen && c.pen != pen) ::SelectObject(dc_, pen = c.pen);
            switch (c.kind) {
            case Call::kFill:
                ::FillRect(dc_, &c.rect, c.brush);
                break;
            case Call::kFrame:
                ::FrameRect(dc_, &c.rect, c.brush);
                break;
            case Call::kText:
                if (c.font != font) ::SelectObject(dc_, font = c.font);
                if (c.color != color) ::SetTextColor(dc_, color = c.color);
                ::ExtTextOutA(dc_, c.at.x, c.at.y, ETO_CLIPPED, &c.rect, c.text, static_cast<UINT>(c.length), nullptr);
                break;
            case Call::kPolygon:
                if (c.brush != brush) ::SelectObject(dc_, brush = c.brush);
                ::Polygon(dc_, &points_[size_t(c.first)], c.count);
                break;
            case Call::kPolyline:
                ::Polyline(dc_, &points_[size_t(c.first)], c.count);
                break;
            }
        }
        ::SelectObject(dc_, oldFont);
        ::SelectObject(dc_, oldPen);
        ::SelectObject(dc_, oldBrush);
    }

private:
    HBRUSH Brush(COLORREF c) {
        auto [it, added] = brushes_.try_emplace(c, nullptr);
        if (added) it->second = ::CreateSolidBrush(c);
        return it->second;
    }
    HPEN Pen(COLORREF c) {
        auto [it, added] = pens_.try_emplace(c, nullptr);
        if (added) it->second = ::CreatePen(PS_SOLID, 1, c);
        return it->second;
    }
    // A text's font at zoom 1, as the pass asks it.
    HFONT Font(VText* e) {
        int height = e->GetFontHeight() + 1;
        std::string key = std::to_string(height) + '/' + std::to_string(e->IsBold()) + '/' +
                          std::to_string(e->IsItalic()) + '/' + std::to_string(e->IsUnderlined()) + '/' + e->GetFace();
        auto [it, added] = fonts_.try_emplace(key, nullptr);
        if (added)
            it->second = ::CreateFontA(height, 0, 0, 0, e->IsBold() ? FW_BOLD : 0, BYTE(e->IsItalic()),
                                       BYTE(e->IsUnderlined()), 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, e->GetFace());
        return it->second;
    }
    void Fill(const RECT& r, COLORREF c) {
        calls_.push_back(Call{Call::kFill, Brush(c), nullptr, nullptr, 0, r, {}, nullptr, 0, 0, 0});
    }
    void Frame(const RECT& r, COLORREF c) {
        calls_.push_back(Call{Call::kFrame, Brush(c), nullptr, nullptr, 0, r, {}, nullptr, 0, 0, 0});
    }
    void Lines(Call::Kind kind, HBRUSH inside, COLORREF pen, const std::vector<POINT>& pts) {
        calls_.push_back(
            Call{kind, inside, Pen(pen), nullptr, 0, {}, {}, nullptr, 0, int(points_.size()), int(pts.size())});
        points_.insert(points_.end(), pts.begin(), pts.end());
    }
    static RECT Placed(const VRectF& r, const VPointF& at) {
        VRectF m = r;
        m.Offset(at);
        return m.ToRect();
    }
    static POINT Placed(const VPointF& p, const VPointF& at) { return (p + at).ToPoint(); }

    // The area an output pin keeps from what lies under it: rows 7 to 13 of
    // its first four columns.
    static constexpr LONG kKeptTop = 7, kKeptBottom = 14, kKeptWidth = 4;
    static RECT Kept(const VPointF& pin) {
        return RECT{LONG(pin.x), LONG(pin.y) + kKeptTop, LONG(pin.x) + kKeptWidth, LONG(pin.y) + kKeptBottom};
    }

    // A box's parts in their order. A box of the graph shows only what lies
    // in its body and in the areas its pins keep (the rest lies on the graph,
    // which is filled after it): its grip's slope and, where an output pin
    // keeps its area, the grip's right edge under the pin's arrow; the areas
    // its output pins keep show the background where nothing is drawn.
    void AddBox(VNode* n, bool graph) {
        auto* box = static_cast<VComposite*>(n->GetObject());
        VPointF at = n->GetPosition();
        RECT kept{};
        for (int i = 0; !graph && i < box->GetChildCount(); ++i)
            if (box->GetChild(i)->GetObject()->GetType() == VT_BEHAVIOROUTPUT) {
                kept = Kept(at + box->GetChild(i)->GetPosition());
                Fill(kept, background_);
            }
        for (int i = 0; i < box->GetChildCount(); ++i) {
            VNode* part = box->GetChild(i);
            VObject* e = part->GetObject();
            VPointF p = at + part->GetPosition();
            switch (e->GetType()) {
            case VT_RECTANGLE:
                AddRectangle(static_cast<VRectangle*>(e), p);
                break;
            case VT_TEXT:
                AddText(static_cast<VText*>(e), p);
                break;
            case VT_TRIANGLE:
                AddGrip(static_cast<VTriangle*>(e), p, graph ? nullptr : &kept);
                break;
            case VT_BEHAVIORINPUT:
            case VT_BEHAVIOROUTPUT:
                AddPin(static_cast<VBehaviorIO*>(e), p);
                break;
            default:
                break;
            }
        }
    }
    void AddRectangle(VRectangle* e, const VPointF& p) {
        RECT r = Placed(e->GetRect(), p);
        if (e->IsFilled()) Fill(r, e->GetBackColor());
        if (!e->IsFilled() || e->GetColor() != e->GetBackColor()) Frame(r, e->GetColor());
    }
    void AddText(VText* e, const VPointF& p) {
        RECT r = Placed(e->GetRect(), p);
        HFONT font = Font(e);
        HGDIOBJ old = ::SelectObject(dc_, font);
        SIZE size{};
        const char* text = e->GetText();
        int length = int(std::strlen(text));
        ::GetTextExtentPoint32A(dc_, text, length, &size);
        ::SelectObject(dc_, old);
        POINT at{r.left + (r.right - r.left) / 2 - size.cx / 2, r.top + (r.bottom - r.top) / 2 - size.cy / 2};
        calls_.push_back(Call{Call::kText, nullptr, nullptr, font, e->GetColor(), r, at, text, length, 0, 0});
    }
    // The whole triangle for the graph; for a box its slope inside the body
    // (the slope is one: its first pixel, on the row under the body, goes)
    // and its right edge where the output pin keeps the area.
    void AddGrip(VTriangle* e, const VPointF& p, const RECT* kept) {
        POINT c[3];
        for (int k = 0; k < 3; ++k) c[k] = Placed(e->GetPoint(k), p);
        if (!kept) {
            Lines(Call::kPolyline, nullptr, e->GetColor(), {c[0], c[1], c[2], c[0]});
            return;
        }
        Lines(Call::kPolyline, nullptr, e->GetColor(), {POINT{c[0].x + 1, c[0].y - 1}, c[1]});
        if (c[1].x >= kept->left && c[1].x < kept->right)
            Lines(Call::kPolyline, nullptr, e->GetColor(), {POINT{c[1].x, kept->top}, POINT{c[1].x, kept->bottom}});
    }
    void AddPin(VBehaviorIO* pin, const VPointF& p) {
        VNode* shape = pin->FindChildById(VLID_IOSHAPE);
        if (!shape || shape->GetObject()->GetType() != VT_SHAPE) return;
        auto* arrow = static_cast<VShape*>(shape->GetObject());
        if (arrow->GetOutlineCount() == 0) return;
        VPointF at = p + shape->GetPosition();
        std::vector<POINT> pts;
        for (int number : arrow->GetOutline(0)) pts.push_back(Placed(arrow->GetPoint(number), at));
        Lines(Call::kPolygon, Brush(arrow->GetBackColor()), arrow->GetColor(), pts);
    }
    void AddLink(VLink* l) {
        std::vector<POINT> pts{l->GetSourceAnchor().ToPoint()};
        for (int i = 0; i < l->GetControlPointCount(); ++i)
            pts.push_back(l->GetControlPointAt(i)->GetPosition().ToPoint());
        pts.push_back(l->GetDestinationAnchor().ToPoint());
        Lines(Call::kPolyline, nullptr, l->GetColor(), pts);
        if (VNode* label = l->GetDelayLabelNode()) AddText(l->GetDelayLabelText(), label->GetPosition());
    }

    HDC dc_;
    COLORREF background_;
    std::vector<Call> calls_;
    std::vector<POINT> points_;
    std::map<COLORREF, HBRUSH> brushes_;
    std::map<COLORREF, HPEN> pens_;
    std::map<std::string, HFONT> fonts_;
};

// The bitmap's pixels as they stand.
std::vector<std::uint32_t> Pixels(Scene& s) {
    BITMAP bm{};
    ::GetObject(s.bitmap, sizeof(bm), &bm);
    const auto* bits = static_cast<const std::uint32_t*>(bm.bmBits);
    return std::vector<std::uint32_t>(bits, bits + size_t(kWidth) * kHeight);
}

// The pass as the vector window paints it: the pass clears each link's drawn
// mark itself before drawing it, so nothing is cleared ahead of it.
void OurPass(Scene& s) { s.manager->drawObjectListInPlane(&s.roots, &s.dc, 0, &s.view, 1, 1); }

// Empty when both draw the same picture, else where they first differ.
std::string Difference(Scene& s, const Picture& limit) {
    s.Clear();
    OurPass(s);
    std::vector<std::uint32_t> ours = Pixels(s);
    s.Clear();
    limit.Draw();
    std::vector<std::uint32_t> bare = Pixels(s);
    size_t differing = 0, first = 0;
    for (size_t i = ours.size(); i-- > 0;)
        if (ours[i] != bare[i]) {
            ++differing;
            first = i;
        }
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ from the limit's, the first at (" +
           std::to_string(first % kWidth) + ", " + std::to_string(first / kWidth) + ")";
}

void BM_GraphPass(benchmark::State& state) {
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    app.gdi = new CUIKGDIManager("GDI Manager");
    if (app.gdi->Initialize() != 1) {
        state.SkipWithError("no resource module");
        return;
    }
    Scene s;
    // The first pass places the links' delay labels.
    OurPass(s);
    Picture limit(s);
    if (std::string d = Difference(s, limit); !d.empty()) {
        state.SkipWithError(d.c_str());
        return;
    }
    double ours = 0, bare = 0, boxesAndLinks = 0;
    for (auto _ : state) {
        s.Clear();
        auto t0 = std::chrono::steady_clock::now();
        OurPass(s);
        auto t1 = std::chrono::steady_clock::now();
        s.Clear();
        auto t2 = std::chrono::steady_clock::now();
        limit.Draw();
        auto t3 = std::chrono::steady_clock::now();
        s.Clear();
        auto t4 = std::chrono::steady_clock::now();
        DrawBoxesAndLinks(s);
        auto t5 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t3 - t2);
        boxesAndLinks += Seconds(t5 - t4);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["ratio_boxes_links"] = boxesAndLinks > 0 ? ours / boxesAndLinks : 0;
    state.counters["ours_ms"] = benchmark::Counter(ours * 1000.0 / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_GraphPass)->Unit(benchmark::kMillisecond);
