// The layout from end to end over Mesa: a selected red cube seen through the
// front view with its white outline, moved by a drag through the frame
// update and the action manager so that it stays under the cursor, and a
// click on a light's helper picking the light.
#include <cmath>

#include "Layout3DFixture.h"
#include "win/winuser.h"

using l3dtest::FinishAtOnce;
using l3dtest::Layout;

namespace {

class EndToEnd : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        app.actions->CreateAction("Select", "", "", FinishAtOnce, 1, nullptr, 0);
        rc = GiveContext(kWidth, kHeight);
        ASSERT_NE(rc, nullptr);
        auto* front = static_cast<QzCamera*>(QzGetObject(editor->m_frontCameraId));
        ASSERT_NE(front, nullptr);
        ASSERT_FLOAT_EQ(front->GetOrthographicZoom(), 0.03f);
        rc->AttachViewpointToCamera(front);
        view->SetCameraId(front->GetID());
        editor->m_mouseWindow = window;
        RECT r{};
        window->GetWindowRect(&r);
        host.cursor = POINT{r.left + 5, r.top + 5};
    }
    // The cube's faces: full red with a little of the ambient light.
    static bool IsRed(std::uint32_t p) { return (p >> 16) == 0xFF && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }
    std::uint32_t Pixel(int x, int y) {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        WinReadWindowPixels(contextWindow, &px, &w, &h);
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu;
    }
    // The cursor goes to a client point of the layout view.
    void MoveTo(int x, int y) {
        editor->m_cursorScreenX += x - editor->m_mouseX;
        editor->m_cursorScreenY += y - editor->m_mouseY;
        editor->m_mouseX = x;
        editor->m_mouseY = y;
    }
    void Frame() {
        app.actions->ProcessActions();
        editor->UpdateFrame(1);
    }
    static constexpr int kWidth = 722, kHeight = 577;
    QzRenderContext* rc = nullptr;
};

TEST_F(EndToEnd, ADragMovesTheSelectedCubeUnderTheCursor) {
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(0, 0, 0));
    rc->AddObject(cube);
    editor->m_selection->InsertRear(cube);
    editor->InvalidateLayoutViews();
    editor->m_mouseX = editor->m_mouseY = 0;
    Frame();
    const int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_TRUE(IsRed(Pixel(cx, cy + 5)));
    // The outline: white on the cube's edge, 1 / 0.03 units... 10.83 px out.
    int white = 0;
    for (int x = cx + 8; x <= cx + 14; ++x) white += Pixel(x, cy) == 0xFFFFFFu;
    EXPECT_GE(white, 1);

    editor->m_toolAxisMask[kToolMove] = 1;
    editor->m_toolReference[kToolMove] = 1;
    editor->SetCurrentTool(kToolMove, kLayoutMoveButton, 0);
    MoveTo(cx, cy);
    Frame();
    ASSERT_EQ(editor->m_picked3dEntityId, cube->GetID());
    editor->m_mouseButtons = 1;
    Frame();
    Frame();
    MoveTo(cx + 180, cy);
    Frame();
    Frame();
    WyVector p;
    cube->GetPosition(&p);
    EXPECT_NEAR(p.x, 2 * 180.0f / kWidth / 0.03f, 0.01);
    EXPECT_EQ(host.x, "   16.62");
    editor->m_mouseButtons = 0;
    Frame();
    Frame();
    // Below the object's axes, the red run of the cube is centred on the
    // cursor, within a pixel.
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x)
        if (IsRed(Pixel(x, cy + 5))) {
            if (first < 0) first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2.0, cx + 180, 1.0);
    EXPECT_FALSE(IsRed(Pixel(cx, cy + 5)));
}

TEST_F(EndToEnd, AClickOnALightsHelperPicksTheLight) {
    QzLight* light = Add(CreateQzLight("Lamp"));
    light->SetType(WYLIGHT_POINT);
    WyVector at(-8, 4, 0);
    light->SetPosition(&at);
    editor->m_lights->InsertRear(light);
    editor->InvalidateLayoutViews();
    Frame();
    ASSERT_EQ(view->m_helpers.count, 1);
    const QZRECT e = view->m_helpers.records[0].extents;
    MoveTo((e.left + e.right) / 2, (e.top + e.bottom) / 2);
    Frame();
    EXPECT_EQ(editor->m_picked3dEntityId, light->GetID());
}

}  // namespace
