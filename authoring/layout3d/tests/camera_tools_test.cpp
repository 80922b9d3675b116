// The camera tools driven through the action manager with scripted mouse
// fields: Orbit about its pivot and the hand-over of the fixed views, Dolly
// at its throttle speed and the world box, the orthographic zoom's bounds,
// the field of view's bounds, the six framing ticks, Pan and Roll, and the
// zoom tool's direction.
#include <cmath>

#include "Layout3DFixture.h"
#include "Qz2/QzTargetCamera.h"

using l3dtest::Layout;

namespace {

class CameraTools : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    // The view looking through a camera of its own at the origin, facing +Z.
    QzCamera* Through(QzCamera* camera, int width = 320, int height = 240) {
        Add(camera);
        scene->AddObjectToScene(camera, 1);
        GiveContext(width, height, camera);
        return camera;
    }
    QzCamera* ViewCamera(QZ_ID id, int width = 320, int height = 240) {
        QzRenderContext* rc = GiveContext(width, height);
        auto* camera = static_cast<QzCamera*>(QzGetObject(id));
        rc->AttachViewpointToCamera(camera);
        view->SetCameraId(id);
        return camera;
    }
    void Start(int tool, int option = 0) {
        editor->SetToolView(view);
        ASSERT_EQ(editor->SetCurrentTool(tool, 0, option), 0);
        Pass();
    }
    void Pass() { app.actions->ProcessActions(); }
    void Press(int x = 100, int y = 100) {
        editor->m_cursorScreenX = x;
        editor->m_cursorScreenY = y;
        editor->m_mouseButtons = 1;
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = 0;
        Pass();
    }
    // The cursor moved to (x, y) on the screen in this frame.
    void MoveTo(int x, int y) {
        editor->m_mouseDeltaX = editor->m_cursorScreenX - x;
        editor->m_mouseDeltaY = editor->m_cursorScreenY - y;
        editor->m_cursorScreenX = x;
        editor->m_cursorScreenY = y;
        Pass();
        editor->m_mouseDeltaX = editor->m_mouseDeltaY = 0;
    }
    static WyVector Pos(Qz3dEntity* e) {
        WyVector p;
        e->GetPosition(&p);
        return p;
    }
};

TEST_F(CameraTools, AFreeCameraOrbitsAboutTenPercentOfItsDepth) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    camera->SetFrontPlane(1);
    camera->SetBackPlane(4001);
    Start(kToolOrbit, 1);
    EXPECT_EQ(host.action, "Orbit around target");
    Press();
    EXPECT_EQ(host.action, "Orbiting around target");
    // The pivot lies front + 10 % of (back - front) ahead: 401 units.
    const WyVector pivot(0, 0, 401);
    MoveTo(100 - 80, 100);
    WyVector ahead;
    const WyVector local(0, 0, 401);
    camera->Transform(&ahead, &local, nullptr);
    EXPECT_NEAR(ahead.x, pivot.x, 1e-2);
    EXPECT_NEAR(ahead.z, pivot.z, 1e-2);
    const WyVector p = Pos(camera);
    EXPECT_NEAR(std::hypot(p.x - pivot.x, p.z - pivot.z), 401, 1e-2);
    EXPECT_GT(std::fabs(p.x), 1);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(camera->GetParent(), nullptr);
}

// A camera of the composition moved by the view's navigation tools is a
// change of the composition; the layout's own perspective camera is not.
TEST_F(CameraTools, MovingACameraOfTheCompositionMarksItModified) {
    struct Case {
        const char* what;
        int tool, option;
        bool own;
        int modified;
    };
    const Case cases[] = {
        {"orbit", kToolOrbit, 1, false, 1},
        {"dolly", kToolDolly, 0, false, 1},
        {"roll", kToolRoll, 0, false, 1},
        {"field of view", kToolCameraFov, 0, false, 1},
        {"zoom", kToolCameraZoom, 0, false, 1},
        {"pan", kToolCameraPan, 0, false, 1},
        {"dolly of the layout's own", kToolDolly, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.own)
            ViewCamera(editor->m_perspectiveCameraId);
        else
            Through(CreateQzCamera(c.what));
        host.modified = 0;
        editor->m_shiftDown = 1;
        Start(c.tool, c.option);
        Press(100, 100);
        MoveTo(100, 140);
        editor->m_mouseButtons = 0;
        Pass();
        EXPECT_EQ(host.modified, c.modified);
        editor->m_shiftDown = 0;
        editor->EndTool(c.tool);
        Pass();
    }
}

TEST_F(CameraTools, OrbitingTheTopViewHandsOverToTheOrthographicView) {
    QzCamera* top = ViewCamera(editor->m_topCameraId);
    top->SetOrthographicZoom(0.125f);
    WyVector topBefore = Pos(top);
    Start(kToolOrbit, 1);
    Press();
    EXPECT_EQ(view->GetCameraId(), editor->m_orthoCameraId);
    auto* ortho = static_cast<QzCamera*>(QzGetObject(editor->m_orthoCameraId));
    EXPECT_FLOAT_EQ(ortho->GetOrthographicZoom(), 0.125f);
    MoveTo(140, 100);
    const WyVector topAfter = Pos(top);
    EXPECT_EQ(topAfter.x, topBefore.x);
    EXPECT_EQ(topAfter.y, topBefore.y);
    EXPECT_EQ(topAfter.z, topBefore.z);
}

TEST_F(CameraTools, ARightPressPutsTheOrbitedCameraBack) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    WyVector at(3, 4, -20);
    camera->SetPosition(&at);
    Start(kToolOrbit, 1);
    Press();
    MoveTo(40, 60);
    editor->m_mouseButtons = 3;
    Pass();
    const WyVector p = Pos(camera);
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    EXPECT_NEAR(p.z, -20, 1e-4);
    EXPECT_EQ(editor->m_mouseButtons, 0);
}

TEST_F(CameraTools, DollyMovesAQuarterStepEveryPassAndStopsAtTheWorldBox) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    Start(kToolDolly);
    EXPECT_EQ(host.action, "Dolly camera");
    Press(100, 100);
    EXPECT_EQ(host.action, "Moving camera (Z Axis)");
    MoveTo(100, 100 - 240 / 4);
    const float step = 0.25f * editor->m_settings.cameraZoomStep;
    EXPECT_NEAR(Pos(camera).z, step, 1e-4);
    Pass();
    EXPECT_NEAR(Pos(camera).z, 2 * step, 1e-4);
    // The world box ends a little further on: the camera stays inside.
    editor->m_settings.worldSize.Max.z = 2 * step + step / 2;
    Pass();
    Pass();
    EXPECT_NEAR(Pos(camera).z, 2 * step, 1e-4);
    editor->m_mouseButtons = 3;
    Pass();
    EXPECT_NEAR(Pos(camera).z, 0, 1e-5);
}

TEST_F(CameraTools, TheOrthographicZoomStaysWithinItsBounds) {
    QzCamera* camera = Through(CreateQzCamera("Ortho"));
    camera->SetProjectionType(2);
    camera->SetOrthographicZoom(1);
    Start(kToolDolly);
    for (int direction : {-1, 1}) {
        Press(100, 100);
        MoveTo(100, 100 + direction * 240 * 5);
        for (int i = 0; i < 400; ++i) Pass();
        const float zoom = camera->GetOrthographicZoom();
        EXPECT_FLOAT_EQ(zoom, direction < 0 ? 1e6f : 1e-06f);
        editor->m_mouseButtons = 0;
        Pass();
    }
}

TEST_F(CameraTools, TheFieldOfViewKeepsWithinItsBounds) {
    struct Case {
        float start, step;
        float expected;
    };
    // One pixel of a 100-pixel width at the step: 0.01 or 0.0101.
    const Case cases[] = {{2.99f, 1.0f, 3.0f}, {2.99f, 1.01f, 2.99f}, {0.02f, 1.0f, 0.01f}, {0.02f, 1.01f, 0.02f}};
    QzCamera* camera = Through(CreateQzCamera("Lens"), 100, 100);
    Start(kToolCameraFov);
    for (const Case& c : cases) {
        camera->SetFov(c.start);
        editor->m_settings.cameraFovStep = c.step;
        Press();
        editor->m_mouseDeltaX = c.expected < c.start || (c.expected == c.start && c.start < 1) ? -1 : 1;
        editor->m_mouseDeltaY = 0;
        Pass();
        EXPECT_FLOAT_EQ(camera->GetFov(), c.expected) << c.start << " " << c.step;
        editor->m_mouseDeltaX = 0;
        editor->m_mouseButtons = 0;
        Pass();
    }
}

TEST_F(CameraTools, FramingTheSelectionTakesSixTicksThenTells) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    WyVector back(0, 0, -500);
    camera->SetPosition(&back);
    Qz3dEntity* cube = Cube("Cube", 2, WyVector(10, 0, 0));
    editor->m_selection->InsertRear(cube);
    uiktest::Recorder* placed = Listen(16);
    Start(kToolCameraZoom, 2);
    // A tick to choose, one to prepare, then six steps; the first leaves
    // the camera in place.
    Pass();
    Pass();
    int ticks = 0;
    WyVector first{0, 0, 0};
    while (placed->heard == 0 && ticks < 20) {
        Pass();
        if (++ticks == 1) first = Pos(camera);
    }
    EXPECT_EQ(ticks, 6);
    EXPECT_NEAR(first.z, -500, 1e-3);
    const WyVector end = Pos(camera);
    EXPECT_NEAR(end.x, 10, 1e-3);
    EXPECT_GT(end.z, -500);
    // The end state runs at the next tick and the tool is over.
    Pass();
    EXPECT_FALSE(app.actions->IsActionRunning("CameraZoom"));
}

TEST_F(CameraTools, FramingOnlyTwoDimensionalThingsLeavesTheCameraAlone) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    Start(kToolCameraZoom, 2);
    Pass();
    const WyVector p = Pos(camera);
    EXPECT_EQ(p.z, 0);
    EXPECT_FALSE(app.actions->IsActionRunning("CameraZoom"));
}

TEST_F(CameraTools, PanMovesACameraAtTheOriginOnlyWithShift) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    Start(kToolCameraPan);
    Press(100, 100);
    MoveTo(132, 100);
    EXPECT_EQ(Pos(camera).x, 0);
    editor->m_shiftDown = 1;
    Pass();
    EXPECT_NEAR(Pos(camera).x, -0.1f * editor->m_settings.cameraTranslateStep, 1e-5);
}

TEST_F(CameraTools, RollTurnsAboutTheViewAndRefusesATargetCamera) {
    QzCamera* camera = Through(CreateQzCamera("Free"), 100, 100);
    Start(kToolRoll);
    Press(100, 100);
    // Right and up by the same fractions cancel.
    MoveTo(110, 90);
    WyVector dir, up, right;
    camera->GetOrientation(&dir, &up, &right);
    EXPECT_NEAR(up.y, 1, 1e-6);
    MoveTo(120, 100);
    camera->GetOrientation(&dir, &up, &right);
    EXPECT_NEAR(std::fabs(std::atan2(up.x, up.y)), 0.2f * editor->m_settings.cameraRollStep, 1e-4);
    editor->m_mouseButtons = 0;
    Pass();
    auto* target = Add(CreateQzTargetCamera("Aimed"));
    view->SetCameraId(target->GetID());
    Pass();
    Pass();
    EXPECT_FALSE(app.actions->IsActionRunning("Roll"));
}

// The wheel over the view dollies its camera whatever tool is current: a
// notch away from the user one "Camera Zoom Step" forward, the target going
// with a target camera, two notches towards the user two steps back; an
// orthographic camera zooms by one step a notch. Not while a button is held
// (a drag owns the camera) nor while the composition plays.
TEST_F(CameraTools, TheWheelDolliesTheViewsCameraWhateverTheTool) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    Start(kToolSelect);
    auto wheel = [this](int delta) {
        const WPARAM w = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta)));
        return view->HandleViewEvent(view, view->GetWindow(), WM_MOUSEWHEEL, w, MAKELPARAM(100, 100));
    };
    const float step = editor->m_settings.cameraZoomStep;
    EXPECT_EQ(wheel(120), 1);
    EXPECT_NEAR(Pos(camera).z, step, 1e-4);
    wheel(-240);
    EXPECT_NEAR(Pos(camera).z, -step, 1e-4);
    wheel(60);
    EXPECT_NEAR(Pos(camera).z, -step, 1e-4) << "less than a notch moves nothing";
    editor->m_mouseButtons = 1;
    wheel(120);
    editor->m_mouseButtons = 0;
    EXPECT_NEAR(Pos(camera).z, -step, 1e-4);
    editor->m_authoringMode = 0;
    EXPECT_EQ(wheel(120), 0);
    editor->m_authoringMode = 1;
    EXPECT_NEAR(Pos(camera).z, -step, 1e-4);

    QzTargetCamera* aimed = Add(CreateQzTargetCamera("Aimed"));
    Qz3dEntity* target = Add(CreateQz3dEntity("Aimed Target"));
    aimed->SetTarget(target);
    WyVector eye(0, 0, -40), aim(0, 0, 0);
    aimed->SetPosition(&eye);
    target->SetPosition(&aim);
    view->GetRenderContext()->AttachViewpointToCamera(aimed);
    view->SetCameraId(aimed->GetID());
    const WyVector from = Pos(aimed);
    wheel(120);
    EXPECT_NEAR(Pos(target).z - aim.z, Pos(aimed).z - from.z, 1e-4);
    EXPECT_GT(Pos(aimed).z, from.z);

    QzCamera* ortho = Add(CreateQzCamera("Ortho"));
    ortho->SetProjectionType(2);
    ortho->SetOrthographicZoom(1);
    view->GetRenderContext()->AttachViewpointToCamera(ortho);
    view->SetCameraId(ortho->GetID());
    wheel(240);
    const float up = 1 + editor->m_settings.cameraOrthographicZoomStep;
    EXPECT_NEAR(ortho->GetOrthographicZoom(), up * up, 1e-5);
    wheel(-120);
    EXPECT_NEAR(ortho->GetOrthographicZoom(), up * up * (2 - up), 1e-5);
}

}  // namespace

// The zoom tool's normal option: the cursor above the press point brings a
// perspective camera forward and enlarges an orthographic one's zoom, below
// it the reverse, at a speed that follows the vertical offset.
TEST_F(CameraTools, TheZoomToolGoesTowardsTheSceneWhenTheCursorGoesUp) {
    QzCamera* perspective = Through(CreateQzCamera("Free"));
    Start(kToolCameraZoom, 1);
    const float step = editor->m_settings.cameraZoomStep;
    struct Drag {
        int dy;
        float z;
    };
    // A quarter of the render height up, then half of it down from there.
    const Drag drags[] = {{-240 / 4, 0.25f * step}, {240 / 2, 0.25f * step - 0.5f * step}};
    for (const Drag& d : drags) {
        Press(100, 100);
        MoveTo(100, 100 + d.dy);
        EXPECT_NEAR(Pos(perspective).z, d.z, 1e-3) << d.dy;
        EXPECT_NEAR(Pos(perspective).x, 0, 1e-4) << d.dy;
        editor->m_mouseButtons = 0;
        Pass();
    }
}

TEST_F(CameraTools, TheZoomToolEnlargesAnOrthographicViewWhenTheCursorGoesUp) {
    QzCamera* camera = Through(CreateQzCamera("Ortho"));
    camera->SetProjectionType(2);
    camera->SetOrthographicZoom(1);
    Start(kToolCameraZoom, 1);
    const float step = editor->m_settings.cameraOrthographicZoomStep;
    struct Drag {
        int dy;
        float factor;
    };
    const Drag drags[] = {{-240 / 4, 1 + 0.25f * step}, {240 / 2, 1 - 0.5f * step}};
    float zoom = 1;
    for (const Drag& d : drags) {
        Press(100, 100);
        MoveTo(100, 100 + d.dy);
        zoom *= d.factor;
        EXPECT_NEAR(camera->GetOrthographicZoom(), zoom, 1e-5) << d.dy;
        editor->m_mouseButtons = 0;
        Pass();
    }
}
