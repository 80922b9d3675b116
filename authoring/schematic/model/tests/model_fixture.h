// Fixtures of the schematic model's tests: an application with a
// notification center, an action manager and a GDI manager over the real
// resource module (and, when asked, a status bar whose lines are kept) that
// the model reaches through a fake host, a memory canvas to draw into and
// read back, and a graph container over a real engine behavior.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "mfc/afxwin.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VSettings.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "zelktest/Pictures.h"

namespace vtest {

class LinesLog : public CUIKErrorLogDialog {
public:
    explicit LinesLog(CWnd* parent) {
        RECT r{0, 0, 200, 100};
        wnd.CreateEx(0, AfxRegisterWndClass(0), "Error Log", WS_CHILD, r, parent, 0);
    }
    CWnd* GetWnd() override { return &wnd; }
    void AddText(const char* text) override { lines.push_back(text ? text : ""); }
    CWnd wnd;
    std::vector<std::string> lines;
};

class Panel : public CUIKProfilerDialog {
public:
    explicit Panel(CWnd* parent) {
        RECT r{0, 0, 100, 60};
        wnd.CreateEx(0, AfxRegisterWndClass(0), "Panel", WS_CHILD, r, parent, 0);
    }
    CWnd* GetWnd() override { return &wnd; }
    int IsActive() override { return 0; }
    void SetActive(int) override {}
    void Refresh(const char*) override {}
    CWnd wnd;
};

// The application as the schematic model sees it.
class App : public CUIKAppServices {
public:
    App() {
        center = new CUIKNotificationCenter;
        actions = new CUIKActionManager;
        previous_ = SetUIKApp(this);
        host.actions = actions;
        gdi = new CUIKGDIManager("GDI Manager");
        initialized = gdi->Initialize();
    }
    ~App() override {
        if (bar) bar->Release();
        if (top.GetSafeHwnd()) top.DestroyWindow();
        gdi->Release();
        actions->Release();
        center->Release();
        SetUIKApp(previous_);
    }
    // A status bar on a hidden top window; its lines are kept in `log`.
    void WithStatusBar() {
        RECT r{0, 0, 800, 300};
        top.CreateEx(0, AfxRegisterWndClass(0), "Top", WS_POPUP, r.left, r.top, 800, 300, nullptr, nullptr);
        bar = new CUIKStatusBar;
        ASSERT_EQ(bar->Create(&top), 0);
        bar->Layout(0, 277, 800, 300);
    }
    std::string Lines() const {
        std::string all;
        if (log)
            for (const std::string& l : log->lines) all += l + "|";
        return all;
    }

    CUIKNotificationCenter* GetNotificationCenter() override { return center; }
    CUIKGDIManager* GetGDIManager() override { return gdi; }
    CUIKStatusBar* GetStatusBar() override { return bar; }
    CUIKWindowHost* GetWindowHost() override { return nullptr; }
    CWnd* GetMainFrameWnd() override { return mainFrame; }
    int GetScreenBitDepth() override { return 32; }
    int IsExiting() override { return 0; }
    int Play() override { return 1; }
    void Pause() override {}
    int Step() override { return 1; }
    void Reset() override {}
    CUIKErrorLogDialog* CreateErrorLog(CWnd* parent) override {
        log = new LinesLog(parent);
        return log;
    }
    CUIKProfilerDialog* CreateProfiler(CWnd* parent) override { return new Panel(parent); }
    CUIKAppDialog* CreateTimeSettings(CWnd* parent) override { return new Panel(parent); }
    void ForgetPreviewBitmap(QZ_ID) override {}

    CUIKNotificationCenter* center = nullptr;
    CUIKActionManager* actions = nullptr;
    CUIKGDIManager* gdi = nullptr;
    CUIKStatusBar* bar = nullptr;
    LinesLog* log = nullptr;
    CWnd* mainFrame = nullptr;
    CWnd top;
    int initialized = 0;
    // The application as the model asks it.
    hosttest::InstalledHost host{this, nullptr};

private:
    CUIKAppServices* previous_ = nullptr;
};

// A kept picture of the model's tests by its name.
inline std::string Kept(const std::string& name) { return "authoring/schematic/model/tests/pictures/" + name + ".png"; }

// A 32-bit memory context of a given size, white at first.
class Canvas {
public:
    Canvas(int width, int height) : w_(width), h_(height) {
        dc.CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bitmap_ = ::CreateDIBSection(dc.GetSafeHdc(), &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = ::SelectObject(dc.GetSafeHdc(), bitmap_);
        Clear(0xFFFFFF);
    }
    ~Canvas() {
        ::SelectObject(dc.GetSafeHdc(), old_);
        ::DeleteObject(bitmap_);
    }
    void Clear(COLORREF c) {
        ::SelectClipRgn(dc.GetSafeHdc(), nullptr);
        dc.FillSolidRect(0, 0, w_, h_, c);
    }
    COLORREF At(int x, int y) { return ::GetPixel(dc.GetSafeHdc(), x, y); }
    // Pixels of a rectangle that differ from a colour.
    int CountNot(COLORREF c, int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (At(x, y) != c) ++n;
        return n;
    }
    int CountNot(COLORREF c) { return CountNot(c, 0, 0, w_, h_); }
    // Everything drawn so far, for a comparison with a kept picture.
    zelktest::Picture Picture() const {
        zelktest::Picture p;
        p.width = w_;
        p.height = h_;
        const auto* words = static_cast<const std::uint32_t*>(bits_);
        p.pixels.assign(words, words + static_cast<size_t>(w_) * static_cast<size_t>(h_));
        for (std::uint32_t& px : p.pixels) px &= 0xFFFFFFu;
        return p;
    }
    CDC dc;

private:
    int w_, h_;
    void* bits_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A graph container over an engine behavior: pins by index, boxes by the
// container's own rules, refreshed by its local and shortcut boxes.
class TestContainer : public VBehaviorContainer {
public:
    int GetPinIndex(int localId) override { return localId & 0xFFF; }
    void Update() override {
        ++updates;
        UpdateLocalBoxes(0);
        UpdateLocalBoxes(1);
        SetUpToDate(true);
    }
    VNode* AddInputParameter() override { return nullptr; }
    VNode* AddOutputParameter() override { return nullptr; }
    int RemoveInputParameter(int, int) override { return 0; }
    int RemoveOutputParameter(int, int) override { return 0; }
    int GetInputParameterCount() override { return GetQzBehavior() ? GetQzBehavior()->GetInputParameterCount() : -1; }
    int GetOutputParameterCount() override { return GetQzBehavior() ? GetQzBehavior()->GetOutputParameterCount() : -1; }
    int GetInputParameterIndex(QzParameterIn*) override { return -1; }
    int GetOutputParameterIndex(QzParameterOut*) override { return -1; }
    VPointF GetInputPinPosition(int) override { return VPointF(); }
    VPointF GetOutputPinPosition(int) override { return VPointF(); }
    VNode* GetInputPinOf(QzParameterIn*) override { return nullptr; }
    VNode* GetOutputPinOf(QzParameterOut* p) override {
        for (int i = 0; i < GetChildCount(); ++i) {
            VNode* n = GetChild(i);
            if (n && IsVNodeKindOf(n, VT_PARAMOUT) && p && n->GetObject()->GetQzID() == p->GetID()) return n;
        }
        return nullptr;
    }
    QzParameterIn* GetInputParameter(int) override { return nullptr; }
    QzParameterOut* GetOutputParameter(int) override { return nullptr; }
    int ExportOutputParameter(QzParameterOut*, VNode**) override { return -1018; }
    int ExportInputParameter(QzParameterIn*, VNode**) override { return -1018; }
    int Minimize(int) override {
        minimized_ = !minimized_;
        return 0;
    }
    bool IsInsideGraph(VNode*) override { return false; }
    bool RefreshValueBoxes(CUIKList*) override { return false; }
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }
    int updates = 0;
};

// A node holding a new container over a new engine behavior.
inline VNode* MakeContainer(const char* name, QzBehavior** behavior = nullptr) {
    QzBehavior* b = CreateQzBehavior(name);
    auto* node = new VNode;
    auto* c = new TestContainer;
    node->SetObject(c);
    c->SetQzObject(b);
    if (behavior) *behavior = b;
    return node;
}

inline TestContainer* ContainerOf(VNode* node) { return static_cast<TestContainer*>(node->GetObject()); }

// The drawn box a node holds.
inline VBehavior* BoxOf(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }

// A graph window of a fixed client size, into which loads lay their boxes out.
class LoadView : public VGraphWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, 800, 600}; }
};

// The data words of a chunk (none for no chunk).
inline std::vector<std::uint32_t> Words(QzStateChunk* c) {
    std::vector<std::uint32_t> w;
    if (c && c->GetData()) w.assign(c->GetData(), c->GetData() + c->GetDataSize());
    return w;
}

// The number of the parameter type named `name`, -1 when there is none.
inline int TypeIndex(const char* name) {
    QzParameterManager* pm = QzGetParameterManager();
    for (int t = 0; t < pm->GetParameterTypesCount(); ++t)
        if (std::string(pm->ParameterTypeToName(t)) == name) return t;
    return -1;
}

}  // namespace vtest

namespace vtest {

// A link whose ends the test sets; it counts its drawings.
class FakeLink : public VLinkElement {
public:
    VNode* GetSourcePin() override { return sourcePin; }
    VNode* GetDestinationPin() override { return destinationPin; }
    VNode* GetSource() override { return source; }
    VNode* GetDestination() override { return destination; }
    QZ_ID GetSourceQzID() override { return sourceId; }
    QZ_ID GetDestinationQzID() override { return destinationId; }
    int GetSourceType() override { return sourceType; }
    int GetDestinationType() override { return destinationType; }
    int GetSourceIndex() override { return sourceIndex; }
    int GetDestinationIndex() override { return destinationIndex; }
    void DecreaseInputIndex() override { --sourceIndex; }
    void DecreaseOutputIndex() override { --destinationIndex; }
    bool IsInGraphOf(VObject* element) override { return element == insideOf; }
    VNode* GetOwnerNode() override { return owner; }
    int GetControlPointCount() override { return 0; }
    void MoveControlPointsTo(VNode*) override {}
    void RemoveControlPoint(VNode* point) override { removedPoints.push_back(point); }
    bool HitTest(const VPointF&, float) override { return true; }
    bool IntersectsRect(const VRectF&, int) override { return true; }
    int Draw(CDC*, const VPointF&, const VPointF&, float) override {
        SetDrawnMark(true);
        ++draws;
        return 0;
    }
    int Scale(float, float) override { return 0; }
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }

    VNode* sourcePin = nullptr;
    VNode* destinationPin = nullptr;
    VNode* source = nullptr;
    VNode* destination = nullptr;
    QZ_ID sourceId = 0;
    QZ_ID destinationId = 0;
    int sourceType = 0;
    int destinationType = 0;
    int sourceIndex = 0;
    int destinationIndex = 0;
    VObject* insideOf = nullptr;
    VNode* owner = nullptr;
    int draws = 0;
    std::vector<VNode*> removedPoints;
};

inline VNode* MakeLink(FakeLink** link) {
    auto* node = new VNode;
    *link = new FakeLink;
    node->SetObject(*link);
    return node;
}

}  // namespace vtest
