// 200 pins (behavior inputs and outputs, input and output parameter pins)
// and 50 behavior names drawn by the schematic elements into a 1920x1080
// memory context, beside the same polygons and strings drawn by direct GDI
// calls with one pen, one brush and one font. The "ratio" counter is our
// time over the limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKApp.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPins = 200;
constexpr int kNames = 50;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Twenty pins to a row, 90 apart, and rows 100 apart: the last pin, 199, is in column 19 of row 9,
// at (1750, 940), so the whole set lies inside the bitmap.
VPointF PinPlace(int i) {
    return VPointF(40.0f + static_cast<float>(i % 20) * 90.0f, 40.0f + static_cast<float>(i / 20) * 100.0f);
}
// Ten names to a row over five rows; name 49 lands at (1680, 870), and its 120 x 20 box still ends
// inside the bitmap.
VPointF NamePlace(int i) {
    return VPointF(60.0f + static_cast<float>(i % 10) * 180.0f, 70.0f + static_cast<float>(i / 10) * 200.0f);
}

struct Scene {
    Scene() {
        dc.CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kWidth;
        // A negative height makes the bitmap top-down, with row 0 as the top row of the picture.
        bi.bmiHeader.biHeight = -kHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = ::CreateDIBSection(dc.GetSafeHdc(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The context's first bitmap is kept so that the destructor can select it back; a bitmap
        // still selected into a context can't be deleted.
        old = ::SelectObject(dc.GetSafeHdc(), bitmap);
        for (int i = 0; i < kPins; ++i) {
            auto* node = new VNode;
            // The four kinds take turns, 50 pins of each. DrawDirect works out the kind from the
            // same i % 4, so a change to the order here has to be made there too.
            switch (i % 4) {
            case 0:
            case 1: {
                auto* io = new VBehaviorIO(0x1000 + i);
                node->SetObject(io);
                if (i % 4 == 0)
                    io->SetInput();
                else
                    io->SetOutput();
                io->BuildShape(0);
                break;
            }
            case 2: {
                auto* in = new VParamIn(0x3000 + i);
                node->SetObject(in);
                in->BuildShape(0);
                break;
            }
            default: {
                auto* out = new VParamOut(0x4000 + i);
                node->SetObject(out);
                out->BuildShape(1);
                break;
            }
            }
            node->SetPosition(PinPlace(i));
            pins.push_back(node);
        }
        for (int i = 0; i < kNames; ++i) {
            auto* node = new VNode;
            auto* text = new VText(3);
            node->SetObject(text);
            char name[32];
            std::snprintf(name, sizeof name, "Behavior %d", i);
            text->SetText(name);
            text->SetRect(VRectF(0, 0, 120, 20));
            node->SetPosition(NamePlace(i));
            names.push_back(node);
            // The name buffer lasts for one turn of the loop, so a copy is kept at the same index
            // as its node; DrawDirect then formats no strings while it is timed.
            labels.emplace_back(name);
        }
        font.CreateFont(13, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    }
    ~Scene() {
        for (VNode* n : pins) n->Release();
        for (VNode* n : names) n->Release();
        ::SelectObject(dc.GetSafeHdc(), old);
        ::DeleteObject(bitmap);
    }
    // Lifts the clip region first, since one left by the drawing before would keep the fill from
    // covering the whole bitmap.
    void Clear() {
        ::SelectClipRgn(dc.GetSafeHdc(), nullptr);
        dc.FillSolidRect(0, 0, kWidth, kHeight, 0xB0B0B0);
    }

    CDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::vector<VNode*> pins;
    std::vector<VNode*> names;
    std::vector<std::string> labels;
    CFont font;
};

// The limit: the pins' outlines as polygons and the names as strings, with
// GDI objects made once.
void DrawDirect(Scene& s) {
    HDC dc = s.dc.GetSafeHdc();
    // Pen and brush are made once per call, not per pin, and their making counts in the limit's
    // time; the font is made in Scene and doesn't.
    HPEN pen = ::CreatePen(PS_SOLID, 1, 0x000000);
    HBRUSH brush = ::CreateSolidBrush(0xB0B0B0);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    for (int i = 0; i < kPins; ++i) {
        POINT o = PinPlace(i).ToPoint();
        int kind = i % 4;
        if (kind < 2) {
            // The arrow is centred on x 20 for an input and x 0 for an output: pin 0 at (40, 40)
            // spans x 57 to 63, pin 1 at (130, 40) spans 127 to 133, both with the tip on row 50.
            int x = kind == 0 ? 20 : 0;
            POINT p[5] = {{o.x + x - 3, o.y + 7},
                          {o.x + x, o.y + 7},
                          {o.x + x + 3, o.y + 10},
                          {o.x + x, o.y + 13},
                          {o.x + x - 3, o.y + 13}};
            ::Polygon(dc, p, 5);
        } else if (kind == 2) {
            POINT p[3] = {{o.x + 7, o.y + 4}, {o.x + 13, o.y + 4}, {o.x + 10, o.y + 1}};
            ::Polygon(dc, p, 3);
        } else {
            POINT p[3] = {{o.x + 7, o.y + 18}, {o.x + 13, o.y + 18}, {o.x + 10, o.y + 15}};
            ::Polygon(dc, p, 3);
        }
    }
    HGDIOBJ oldFont = ::SelectObject(dc, s.font.GetSafeHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, 0x000000);
    // Text starts at a fixed offset with no measuring: name 0 at (60, 70) is written at (80, 73)
    // and clipped to (60, 70)-(180, 90).
    for (int i = 0; i < kNames; ++i) {
        POINT o = NamePlace(i).ToPoint();
        RECT r{o.x, o.y, o.x + 120, o.y + 20};
        ::ExtTextOut(dc, o.x + 20, o.y + 3, ETO_CLIPPED, &r, s.labels[static_cast<size_t>(i)].c_str(),
                     static_cast<UINT>(s.labels[static_cast<size_t>(i)].size()), nullptr);
    }
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

void BM_PinsAndNames(benchmark::State& state) {
    Scene s;
    double ours = 0, bare = 0;
    const VPointF origin(0, 0);
    // The benchmark's own time covers both drawings and the clears, so each drawing is timed by
    // its own pair of clock readings, with the clears outside them.
    for (auto _ : state) {
        s.Clear();
        auto t0 = std::chrono::steady_clock::now();
        for (VNode* n : s.pins) n->Draw(&s.dc, origin, 1.0f);
        for (VNode* n : s.names) n->Draw(&s.dc, origin, 1.0f);
        auto t1 = std::chrono::steady_clock::now();
        s.Clear();
        auto t2 = std::chrono::steady_clock::now();
        DrawDirect(s);
        auto t3 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t3 - t2);
    }
    // Both sums run over the same iterations, so their quotient needs no averaging; ours_ms is the
    // mean of one pass.
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["ours_ms"] = benchmark::Counter(ours * 1000.0 / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_PinsAndNames)->Unit(benchmark::kMillisecond);
