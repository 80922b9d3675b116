// The hovered square's wire box in the 3D views, as the recording OpenGL
// driver sees it: depth writes and the depth test switched on, then one
// line strip of 16 vertices around the square, white and dark in turn.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzRenderContext.h"
#include "SetupFixture.h"
#include "setups/grid/GridSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKWindow.h"

using namespace setuptest;

namespace {

// Looks up an exported function of the recording driver by name. The result is null when the
// driver isn't loaded or has no such symbol.
template <typename F>
F Recorder(const char* name) {
    const std::string path = l3dtest::RecordingRenderEngines() + "/Fendrel.so";
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the lookup
    // reaches the very instance that recorded the rendering and never loads one of its own.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    F f = h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
    // Even with RTLD_NOLOAD a successful dlopen adds a reference, which this gives back; whoever
    // loaded the driver keeps it mapped, so the pointer stays usable.
    if (h) dlclose(h);
    return f;
}

std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    auto count = Recorder<int (*)()>("FendrelRecorderCallCount");
    auto call = Recorder<const char* (*)(int)>("FendrelRecorderCall");
    // Each entry is copied into a string, so the list outlives the next clearing of the recorder.
    for (int i = 0, n = count ? count() : 0; i < n; ++i) calls.emplace_back(call(i));
    return calls;
}

class GridHoverTest : public Setup {
protected:
    void TearDown() override {
        // The editor goes before the base fixture is torn down. A test that releases it earlier
        // must null the pointer, or it would be released twice.
        if (gridEditor) gridEditor->Release();
        gridEditor = nullptr;
        Setup::TearDown();
    }
    GridEditor* gridEditor = nullptr;
};

TEST_F(GridHoverTest, HoverBoxIsALineStripAfterTheDepthStates) {
    l3dtest::Options o;
    o.recording = true;
    StartSetups(o);
    QzRenderContext* rc = GiveContext(64, 48);
    ASSERT_NE(rc, nullptr);
    QzGrid* g = Add(CreateQzGrid("Hover"));
    QzObjectAttributes::SetAttribute(g, "Grid");
    g->SetDimensions(4, 4, 4.0f, 4.0f);
    g->AddLayer(1, 0);
    gridEditor = static_cast<GridEditor*>(FindEditorConstructor("GridEditor")());
    auto* v = static_cast<GridSetupView*>(gridEditor->CreateView("Grid Setup"));
    auto* w = new CUIKWindow;
    ASSERT_EQ(w->Create("Grid Frame", RECT{0, 0, 840, 330}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    v->SetWindowsFrame(w);
    w->Release();
    GridLayerPanel* panel = v->GetPanel();
    panel->FillFromGrid(g, -1);
    WinPumpMessages();
    GridSquareView* squares = panel->GetSquareView();

    // Renders one frame and returns its line strips, each with its colours, its corners and the
    // number of depth-enabling calls issued before it began.
    auto strips = [&] {
        // Both depth states off, so that switching them on shows.
        rc->SetState(7, 0);
        rc->SetState(14, 0);
        // Cleared after the two state changes, so that only calls made by the render itself are
        // read.
        Recorder<void (*)()>("FendrelRecorderClear")();
        rc->Render(1);
        std::vector<std::string> calls = Calls();
        struct Strip {
            std::vector<std::string> colours;
            std::vector<std::string> corners;
            int vertices = 0;
            int depthTestBefore = 0, depthWriteBefore = 0;
        };
        std::vector<Strip> found;
        int depthTest = 0, depthWrite = 0;
        bool in = false;
        for (const std::string& c : calls) {
            if (c == "glEnable(0x0B71)") ++depthTest;
            if (c == "glDepthMask(1)") ++depthWrite;
            if (c == "glBegin(0x0003)") {
                in = true;
                // The running totals are copied here, so enabling calls that come after the
                // strip's start don't count for it.
                found.push_back({{}, {}, 0, depthTest, depthWrite});
            } else if (c == "glEnd()") {
                in = false;
            } else if (in && c.rfind("glColor4ub(", 0) == 0) {
                found.back().colours.push_back(c);
            } else if (in && c.rfind("glVertex3fv(", 0) == 0) {
                ++found.back().vertices;
                found.back().corners.push_back(c);
            }
        }
        return found;
    };
    // This empty baseline ties the strip found later to the hover.
    EXPECT_TRUE(strips().empty()) << "no box while the pointer is off the squares";
    // The square view starts 22 pixels into the panel; one pitch plus one pixel beyond its origin
    // lies just inside the second column and second row.
    panel->SendMessage(WM_MOUSEMOVE, 0,
                       MAKELPARAM(22 + squares->GetOriginX() + squares->GetPitch() + 1,
                                  22 + squares->GetOriginY() + squares->GetPitch() + 1));
    WinPumpMessages();
    ASSERT_EQ(squares->IsInside(), 1);
    auto found = strips();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].vertices, 16);
    ASSERT_EQ(found[0].corners.size(), 16u);
    // Over column 1, the second row from the top of four: grid row 2.
    EXPECT_EQ(found[0].corners[0], "glVertex3fv(0.95,0.95,1.95)");
    // Four units over four squares make each one unit wide, so column 1, row 2 spans x 1 to 2 and
    // z 2 to 3. The box stands 0.05 outside: 0.95 to 2.05 and 1.95 to 3.05.
    EXPECT_EQ(found[0].corners[2], "glVertex3fv(2.05,0.95,3.05)");
    EXPECT_EQ(found[0].corners[6], "glVertex3fv(0.95,1.05,3.05)");
    EXPECT_GE(found[0].depthTestBefore, 1);
    EXPECT_GE(found[0].depthWriteBefore, 1);
    // The 16 indices visit even and odd corners in turn: white and dark.
    ASSERT_EQ(found[0].colours.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(found[0].colours[i], i % 2 == 0 ? "glColor4ub(255,255,255,255)" : "glColor4ub(51,51,51,51)") << i;
    // Closing the view ends the box.
    gridEditor->Release();
    gridEditor = nullptr;
    EXPECT_TRUE(strips().empty());
}

}  // namespace
