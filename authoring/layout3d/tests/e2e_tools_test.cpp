// The camera tools as an author uses them, over Mesa, through the view's
// window messages: a red cube at the origin seen through "Perspective
// View"; the Create Camera button with a target makes "Camera0000", which
// takes the view over and shows the very same picture; an Orbit drag over
// half the render area turns it half a radian about the world's Y axis
// round its target, at the same distance, the cube staying on the centre
// pixel; Take Snapshot stores the 20-tap picture of the view window.
#include <cmath>

#include "Layout3DFixture.h"
#include "Qz2/QzTargetCamera.h"
#include "layout3d/UIKSnapShotEditor.h"
#include "uikit/UIKButton.h"
#include "win/winmodal.h"

using l3dtest::Layout;

namespace {

class AuthorTools : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    void TearDown() override {
        WinSetModalScript({});
        if (snapshots) snapshots->Release();
        Layout::TearDown();
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
        return view->HandleViewEvent(view, view->GetRenderWindow(), message, w, l);
    }
    void NewFrame(int w, int h) {
        auto* frame = new CUIKWindow;
        ASSERT_EQ(frame->Create("3D Layout", RECT{0, 0, w, h}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
        view->SetWindowsFrame(frame);
        frame->Release();
        view->Show(1);
    }
    void Frame() {
        app.actions->ProcessActions();
        editor->UpdateFrame(1);
    }
    std::vector<std::uint32_t> Pixels(HWND window, int* w, int* h) {
        std::vector<std::uint32_t> px;
        WinReadWindowPixels(window, &px, w, h);
        for (std::uint32_t& p : px) p &= 0xFFFFFFu;
        return px;
    }
    std::vector<std::uint32_t> Picture() {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px = Pixels(view->GetRenderWindow()->GetWnd()->GetSafeHwnd(), &w, &h);
        width = w;
        height = h;
        return px;
    }
    // Take Snapshot: what the view window's context shows, reduced by the
    // 20-tap filter; the cube's red is in the middle of the picture.
    void ExpectSnapshotOfTheView() {
        snapshots = new CUIKSnapShotEditor;
        editor->TakeViewSnapshot();
        ASSERT_EQ(snapshots->IsSlotUsed(0), 1);
        HWND frameWindow = view->GetWindow()->GetWnd()->GetSafeHwnd();
        RECT client;
        ::GetClientRect(frameWindow, &client);
        HDC dc = ::GetDC(frameWindow);
        std::vector<COLORREF> stored(52 * 40);
        ASSERT_TRUE(snapshots->GetSlotPicture(0, stored.data()));
        const int W = client.right, H = client.bottom;
        auto channel = [dc](int x, int y, int k) {
            COLORREF c = ::GetPixel(dc, x, y);
            if (c == CLR_INVALID) c = 0xFFFFFF;
            return static_cast<int>((c >> (8 * k)) & 0xFF);
        };
        for (int j : {0, 19, 39})
            for (int i : {0, 27, 51}) {
                const int xs[2] = {(2 * i * W) / 104, ((2 * i + 1) * W) / 104};
                const int ys[2] = {(2 * j * H) / 80, ((2 * j + 1) * H) / 80};
                int out[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k) {
                    for (int b = 0; b < 4; ++b) {
                        const int bx = xs[b == 1 || b == 2], by = ys[b >= 2];
                        const int sum = channel(bx, by, k) + channel(bx + 2, by + 2, k) + channel(bx, by + 2, k) +
                                        channel(bx + 2, by, k) + 4 * channel(bx + 1, by + 1, k);
                        out[k] += sum >> 3;
                    }
                    out[k] >>= 2;
                }
                EXPECT_EQ(stored[static_cast<size_t>(j * 52 + i)], static_cast<COLORREF>(RGB(out[0], out[1], out[2])))
                    << i << "," << j;
            }
        ::ReleaseDC(frameWindow, dc);
        const COLORREF middle = stored[20 * 52 + 28];
        EXPECT_GT(GetRValue(middle), 160);
        EXPECT_LT(GetGValue(middle), 80);
    }
    static bool IsRed(std::uint32_t p) { return ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; }
    CUIKSnapShotEditor* snapshots = nullptr;
    int width = 0, height = 0;
};

TEST_F(AuthorTools, ANewCameraTakesOverThenOrbitsItsTargetAndASnapshotIsTaken) {
    NewFrame(800, 600);
    RECT area;
    view->GetViewRect(&area);
    ASSERT_EQ(area.right, 722);
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    level->AddRenderContext(rc, 1);
    Qz3dEntity* cube = Cube("Cube", 4, WyVector(0, 0, 0));
    scene->AddObjectToScene(cube, 1);
    rc->AddObject(cube);
    // The perspective view looks at the cube from 40 units away.
    auto* perspective = static_cast<QzCamera*>(QzGetObject(editor->m_perspectiveCameraId));
    ASSERT_EQ(view->GetCameraId(), perspective->GetID());
    WyVector eye(0, 0, -40), dir(0, 0, 1), up(0, 1, 0), right(1, 0, 0);
    perspective->SetPosition(&eye);
    perspective->SetOrientation(&dir, &up, &right);
    editor->InvalidateLayoutViews();
    Frame();
    Frame();
    const std::vector<std::uint32_t> before = Picture();
    ASSERT_TRUE(IsRed(before[static_cast<size_t>(height / 2 * width + width / 2)]))
        << std::hex << before[static_cast<size_t>(height / 2 * width + width / 2)] << " " << std::dec << width << "x"
        << height;

    // Create Camera, the dialog's target box left checked.
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return FALSE;
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    Send(WM_COMMAND, MAKEWPARAM(31, BN_CLICKED));
    for (int i = 0; i < 4; ++i) Frame();
    WinSetModalScript({});
    auto* camera = dynamic_cast<QzTargetCamera*>(QzGetObject(view->GetCameraId()));
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "Camera0000");
    Qz3dEntity* target = camera->GetTarget();
    ASSERT_NE(target, nullptr);
    editor->InvalidateLayoutViews();
    Frame();
    EXPECT_EQ(Picture(), before);

    // Orbit: a press, then the cursor 361 pixels to the left.
    WyVector t, start;
    target->GetPosition(&t);
    camera->GetPosition(&start);
    const float distance = std::hypot(start.x - t.x, start.z - t.z);
    Send(WM_COMMAND, MAKEWPARAM(20, BN_CLICKED));
    Frame();
    host.cursor = POINT{500, 300};
    Send(WM_MOUSEMOVE);
    editor->UpdateFrame(1);
    Send(WM_LBUTTONDOWN);
    Frame();
    Frame();
    host.cursor = POINT{500 - 361, 300};
    Send(WM_MOUSEMOVE);
    editor->UpdateFrame(1);
    app.actions->ProcessActions();
    editor->UpdateFrame(1);
    Send(WM_LBUTTONUP);
    Frame();
    WyVector end;
    camera->GetPosition(&end);
    const double before0 = std::atan2(start.x - t.x, start.z - t.z), after = std::atan2(end.x - t.x, end.z - t.z);
    EXPECT_NEAR(std::fabs(std::remainder(after - before0, 2 * M_PI)), 0.5, 1e-3);
    EXPECT_NEAR(std::hypot(end.x - t.x, end.z - t.z), distance, 1e-3);
    EXPECT_NEAR(end.y, start.y, 1e-3);
    EXPECT_EQ(camera->GetParent(), nullptr);
    editor->InvalidateLayoutViews();
    Frame();
    const std::vector<std::uint32_t> orbited = Picture();
    EXPECT_TRUE(IsRed(orbited[static_cast<size_t>(height / 2 * width + width / 2)]));
    EXPECT_NE(orbited, before);

    ExpectSnapshotOfTheView();
}

// A press on a panel button gives the button the keyboard focus; the view
// hands it back to the render window, so the tool keys work next: Dolly's
// button, then O chooses Orbit, then Pan's button, then D chooses Dolly.
TEST_F(AuthorTools, TheToolKeysStillWorkAfterAToolButton) {
    NewFrame(800, 600);
    HWND render = view->GetRenderWindow()->GetWnd()->GetSafeHwnd();
    ::SetFocus(render);
    struct Step {
        UINT button;
        int toolAfterButton;
        UINT key;
        int toolAfterKey;
    };
    const Step steps[] = {{23, kToolDolly, 'O', kToolOrbit}, {28, kToolCameraPan, 'D', kToolDolly}};
    for (const Step& step : steps) {
        CUIKButton* button = view->GetButton(step.button);
        ASSERT_NE(button, nullptr);
        HWND h = button->GetCWnd()->GetSafeHwnd();
        ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Frame();
        EXPECT_EQ(editor->m_currentTool, step.toolAfterButton) << step.button;
        EXPECT_EQ(::GetFocus(), render) << step.button;
        ::SendMessage(::GetFocus(), WM_KEYDOWN, step.key, 0);
        ::SendMessage(::GetFocus(), WM_KEYUP, step.key, 0);
        Frame();
        EXPECT_EQ(editor->m_currentTool, step.toolAfterKey) << step.key;
    }
}

}  // namespace
