// The camera tools driven through the action manager with scripted mouse
// fields: Orbit about its pivot and the hand-over of the fixed views, Dolly
// at its throttle speed and the world box, the orthographic zoom's bounds,
// the field of view's bounds, the six framing ticks, Pan and Roll, and the
// zoom tool's direction.
#include <cmath>

#include "Layout3DFixture.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/Qz2dEntity.h"
#include "uikit/UIKButton.h"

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
    // A target camera at `eye` with its target at `aim`, the view looking
    // through it.
    QzTargetCamera* Aimed(const WyVector& eye, const WyVector& aim, Qz3dEntity** target = nullptr) {
        auto* camera = static_cast<QzTargetCamera*>(Through(CreateQzTargetCamera("Aimed")));
        Qz3dEntity* t = Add(CreateQz3dEntity("Aimed Target"));
        camera->SetTarget(t);
        WyVector e = eye, a = aim;
        camera->SetPosition(&e);
        t->SetPosition(&a);
        if (target) *target = t;
        return camera;
    }
    // Every notification of the camera tools' kinds as "<id> <object name>".
    std::vector<std::string>* Told() {
        auto* told = &told_;
        for (std::uint32_t id : {1u, 2u, 16u, 17u})
            Listen(id)->during = [told](CUIKNotification* n) {
                auto* o = static_cast<QzObject*>(n->GetData());
                told->push_back(std::to_string(n->GetNotificationID()) + " " + (o ? o->GetName() : "-"));
            };
        return told;
    }
    std::vector<std::string> told_;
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

// Orbit and Roll never turn the fixed Top view: the "Orthographic View"
// camera takes its place and zoom, and turns instead.
TEST_F(CameraTools, TurningTheTopViewHandsOverToTheOrthographicView) {
    for (int tool : {int(kToolOrbit), int(kToolRoll)}) {
        SCOPED_TRACE(tool);
        QzCamera* top = ViewCamera(editor->m_topCameraId);
        top->SetOrthographicZoom(0.125f);
        WyVector topBefore = Pos(top), topDir, topUp, topRight;
        top->GetOrientation(&topDir, &topUp, &topRight);
        Start(tool, 1);
        Press();
        EXPECT_EQ(view->GetCameraId(), editor->m_orthoCameraId);
        auto* ortho = static_cast<QzCamera*>(QzGetObject(editor->m_orthoCameraId));
        EXPECT_FLOAT_EQ(ortho->GetOrthographicZoom(), 0.125f);
        // Before any turn it looks as the Top view did.
        WyVector handedDir, handedUp, handedRight;
        ortho->GetOrientation(&handedDir, &handedUp, &handedRight);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR((&handedDir.x)[k], (&topDir.x)[k], 1e-4) << k;
            EXPECT_NEAR((&handedUp.x)[k], (&topUp.x)[k], 1e-4) << k;
        }
        CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
        ASSERT_NE(cameras, nullptr);
        EXPECT_EQ(static_cast<QZ_ID>(cameras->GetItemData(cameras->GetCurSel())), editor->m_orthoCameraId);
        MoveTo(140, 100);
        const WyVector topAfter = Pos(top);
        EXPECT_EQ(topAfter.x, topBefore.x);
        EXPECT_EQ(topAfter.y, topBefore.y);
        EXPECT_EQ(topAfter.z, topBefore.z);
        WyVector dir, up, right;
        ortho->GetOrientation(&dir, &up, &right);
        EXPECT_GT(std::fabs(up.x - topUp.x) + std::fabs(up.y - topUp.y) + std::fabs(up.z - topUp.z), 1e-3)
            << "the orthographic camera turned";
        editor->m_mouseButtons = 0;
        Pass();
        editor->EndTool(tool);
        Pass();
    }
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
    // No longer hung under the turning object: it stays where it is.
    EXPECT_EQ(camera->GetParent(), nullptr);
}

// The view switched to another camera while the tool waits: the press
// orbits the camera the view now looks through.
TEST_F(CameraTools, TheOrbitFollowsTheViewsNewCamera) {
    QzCamera* first = Through(CreateQzCamera("First"));
    Start(kToolOrbit, 1);
    Pass();
    QzCamera* second = Add(CreateQzCamera("Second"));
    scene->AddObjectToScene(second, 1);
    view->GetRenderContext()->AttachViewpointToCamera(second);
    view->SetCameraId(second->GetID());
    Pass();
    Press();
    MoveTo(20, 100);
    const WyVector moved = Pos(second), kept = Pos(first);
    EXPECT_GT(std::fabs(moved.x), 1);
    EXPECT_EQ(kept.x, 0);
    EXPECT_EQ(kept.z, 0);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(second->GetParent(), nullptr);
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
    for (int tool : {int(kToolDolly), int(kToolCameraZoom)}) {
        SCOPED_TRACE(tool);
        Start(tool, 1);
        for (int direction : {-1, 1}) {
            Press(100, 100);
            MoveTo(100, 100 + direction * 240 * 5);
            for (int i = 0; i < 400; ++i) Pass();
            const float zoom = camera->GetOrthographicZoom();
            EXPECT_FLOAT_EQ(zoom, direction < 0 ? 1e6f : 1e-06f);
            editor->m_mouseButtons = 0;
            Pass();
        }
        editor->EndTool(tool);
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
    view->GetButton(kLayoutRollButton)->Show();
    Pass();
    Pass();
    EXPECT_FALSE(app.actions->IsActionRunning("Roll"));
    EXPECT_TRUE(view->GetButton(kLayoutRollButton)->IsHidden());
}

// The roll takes the drag as fractions of the view: across by its width,
// up and down by its height, so on a wide view a move twice as far across
// as up cancels.
TEST_F(CameraTools, RollWeighsTheDragByTheViewsWidthAndHeight) {
    QzCamera* camera = Through(CreateQzCamera("Free"), 200, 100);
    Start(kToolRoll);
    Press(100, 100);
    const float step = editor->m_settings.cameraRollStep;
    auto roll = [camera] {
        WyVector dir, up, right;
        camera->GetOrientation(&dir, &up, &right);
        return std::fabs(std::atan2(up.x, up.y));
    };
    MoveTo(120, 90);
    EXPECT_NEAR(roll(), 0, 1e-4);
    MoveTo(140, 90);
    EXPECT_NEAR(roll(), 0.1f * step, 1e-4) << "a tenth of the width across";
    MoveTo(140, 100);
    EXPECT_NEAR(roll(), 0.2f * step, 1e-4) << "and a tenth of the height down";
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

// What a camera tool changes, to compare before and after.
struct Look {
    WyVector camera, target, up;
    float fov, zoom;
};

static Look LookOf(QzCamera* camera, Qz3dEntity* target) {
    Look l{};
    camera->GetPosition(&l.camera);
    if (target) target->GetPosition(&l.target);
    WyVector dir, right;
    camera->GetOrientation(&dir, &l.up, &right);
    l.fov = camera->GetFov();
    l.zoom = camera->GetOrthographicZoom();
    return l;
}

static float Gap(const WyVector& a, const WyVector& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

static float Gap(const Look& a, const Look& b) {
    return Gap(a.camera, b.camera) + Gap(a.target, b.target) + Gap(a.up, b.up) + std::fabs(a.fov - b.fov) +
           std::fabs(a.zoom - b.zoom);
}

// Each drag tool with "Author RealTime Notifications" on tells at every step
// and again after a cancel, and says nothing at the release; off, it says
// nothing until the release. A cancel puts back what the last release kept.
TEST_F(CameraTools, DragsTellAtEachStepOrAtTheReleaseAndACancelGoesBackToTheLastRelease) {
    enum Kind { kFree, kOrtho, kAimed };
    struct Case {
        const char* what;
        int tool, option;
        Kind kind;
        int x, y;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"orbit", kToolOrbit, 1, kAimed, 120, 90, {"17 Aimed", "16 Aimed"}},
        {"orbit viewpoint", kToolOrbit, 2, kAimed, 120, 90, {"17 Aimed", "16 Aimed Target"}},
        {"dolly", kToolDolly, 0, kAimed, 100, 40, {"16 Aimed", "16 Aimed Target"}},
        {"dolly orthographic", kToolDolly, 0, kOrtho, 100, 40, {"2 Ortho"}},
        {"roll", kToolRoll, 0, kFree, 120, 100, {"17 Free"}},
        {"field of view", kToolCameraFov, 0, kFree, 90, 100, {"1 Free"}},
        {"zoom", kToolCameraZoom, 1, kFree, 100, 40, {"16 Free"}},
        {"zoom orthographic", kToolCameraZoom, 1, kOrtho, 100, 40, {"2 Ortho"}},
        {"pan", kToolCameraPan, 0, kAimed, 132, 124, {"16 Aimed", "16 Aimed Target"}},
    };
    std::vector<std::string>* told = Told();
    const std::vector<std::string> nothing;
    for (const Case& c : cases) {
        for (int live : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (live ? " live" : " at the release"));
            editor->m_settings.authorRealTimeNotifications = live;
            Qz3dEntity* target = nullptr;
            QzCamera* camera = c.kind == kAimed ? Aimed(WyVector(0, 0, -70), WyVector(0, 0, 0), &target)
                                                : Through(CreateQzCamera(c.kind == kFree ? "Free" : "Ortho"));
            if (c.kind == kOrtho) camera->SetProjectionType(2);
            Start(c.tool, c.option);
            Press();
            told->clear();
            MoveTo(c.x, c.y);
            EXPECT_EQ(told->empty(), !live);
            told->clear();
            editor->m_mouseButtons = 0;
            Pass();
            EXPECT_EQ(*told, live ? nothing : c.told) << "release";
            const Look kept = LookOf(camera, target);
            Press();
            MoveTo(c.x, c.y);
            EXPECT_GT(Gap(LookOf(camera, target), kept), 1e-3) << "the second drag changed nothing";
            told->clear();
            editor->m_mouseButtons = 3;
            Pass();
            EXPECT_EQ(*told, live ? c.told : nothing) << "cancel";
            EXPECT_LT(Gap(LookOf(camera, target), kept), 1e-4) << "cancel";
            EXPECT_EQ(editor->m_mouseButtons, 0);
            editor->EndTool(c.tool);
            Pass();
        }
    }
}

// Stopping a tool from outside runs its end state, which lets its button go.
TEST_F(CameraTools, EndingAToolLetsItsButtonGo) {
    Through(CreateQzCamera("Free"));
    for (UINT button : {23u, 24u, 26u, 28u}) {
        SCOPED_TRACE(button);
        const int tool = static_cast<int>(button) - 18;
        Start(tool);
        view->GetButton(button)->SetCheck(1);
        editor->EndTool(tool);
        Pass();
        EXPECT_EQ(view->GetButton(button)->GetCheck(), 0);
        EXPECT_EQ(host.action, "<null>");
    }
    for (int tool : {int(kToolCameraZoom), int(kToolOrbit)}) {
        const UINT button = tool == kToolOrbit ? 20 : 27;
        SCOPED_TRACE(button);
        Start(tool, 1);
        view->GetMenuButton(button)->SetCheck(1);
        editor->EndTool(tool);
        Pass();
        EXPECT_EQ(view->GetMenuButton(button)->GetCheck(), 0);
    }
}

// Dolly and the zoom tool move along the camera's axis at the press even
// when the camera is turned meanwhile, and take a position on the world
// box's surface but not one beyond it.
TEST_F(CameraTools, DollyAndZoomKeepThePressAxisAndStopOnTheWorldBox) {
    for (int tool : {int(kToolDolly), int(kToolCameraZoom)}) {
        SCOPED_TRACE(tool);
        QzCamera* camera = Through(CreateQzCamera("Free"));
        editor->m_settings.cameraZoomStep = 4;
        editor->m_settings.worldSize.Max.z = 2;
        Start(tool, 1);
        Press(100, 100);
        MoveTo(100, 100 - 240 / 4);
        EXPECT_NEAR(Pos(camera).z, 1, 1e-5);
        WyVector side(1, 0, 0), up(0, 1, 0), right(0, 0, -1);
        camera->SetOrientation(&side, &up, &right);
        Pass();
        EXPECT_NEAR(Pos(camera).z, 2, 1e-5);
        EXPECT_NEAR(Pos(camera).x, 0, 1e-5);
        Pass();
        EXPECT_NEAR(Pos(camera).z, 2, 1e-5);
        editor->m_mouseButtons = 0;
        Pass();
        editor->EndTool(tool);
        Pass();
        editor->m_settings.worldSize.Max.z = 1e6f;
    }
}

// The Dolly takes a target camera's target along, and skips the whole step
// when the target would leave the world box though the camera would not.
TEST_F(CameraTools, DollyTakesTheTargetAlongAndStopsWhenTheTargetWouldLeaveTheBox) {
    Qz3dEntity* target = nullptr;
    QzCamera* camera = Aimed(WyVector(0, 0, -40), WyVector(0, 0, 0), &target);
    editor->m_settings.cameraZoomStep = 4;
    editor->m_settings.worldSize.Max.z = 1.5f;
    Start(kToolDolly);
    Press(100, 100);
    MoveTo(100, 100 - 240 / 4);
    EXPECT_NEAR(Pos(camera).z, -39, 1e-5);
    EXPECT_NEAR(Pos(target).z, 1, 1e-5);
    Pass();
    EXPECT_NEAR(Pos(camera).z, -39, 1e-5);
    EXPECT_NEAR(Pos(target).z, 1, 1e-5);
}

// The zoom tool brings a target camera no closer than a tenth of a unit
// before its target.
TEST_F(CameraTools, TheZoomToolStopsATenthBeforeTheTarget) {
    QzCamera* camera = Aimed(WyVector(0, 0, -10), WyVector(0, 0, 0));
    editor->m_settings.cameraZoomStep = 4;
    Start(kToolCameraZoom, 1);
    Press(100, 100);
    MoveTo(100, 100 - 240);
    EXPECT_NEAR(Pos(camera).z, -6, 1e-5);
    Pass();
    EXPECT_NEAR(Pos(camera).z, -2, 1e-5);
    for (int i = 0; i < 3; ++i) {
        Pass();
        EXPECT_NEAR(Pos(camera).z, -0.1f, 1e-5);
    }
}

// Framing the selection or the whole scene (every kind of 3D entity in it
// but the camera) puts the target in the middle of what is framed and the
// camera where its bounds fill the lens (perspective) or where it looks
// straight at them, zoomed to their size (orthographic); the tool ends and
// lets the current tool go.
TEST_F(CameraTools, FramingPutsTheTargetInTheMiddleAndTheCameraWhereTheBoundsFillTheView) {
    struct Case {
        const char* what;
        int option;
        bool orthographic;
        WyVector centre, half;  // half the bounds' extent
    };
    const Case cases[] = {
        {"scene", 3, false, WyVector(-20, 0, 0), WyVector(32, 2, 2)},
        {"selection", 2, false, WyVector(10, 0, 0), WyVector(2, 2, 2)},
        {"selection orthographic", 2, true, WyVector(10, 0, 0), WyVector(2, 2, 2)},
    };
    Qz3dEntity* chosen = Cube("Chosen", 2, WyVector(10, 0, 0));
    // A body of a class derived from the 3D entity's.
    QzCamera* other = Add(CreateQzCamera("Other"));
    other->SetCurrentMesh(CubeMesh("Other", 2));
    WyVector left(-50, 0, 0);
    other->SetPosition(&left);
    scene->AddObjectToScene(chosen, 1);
    scene->AddObjectToScene(other, 1);
    editor->m_selection->InsertRear(chosen);
    auto* aim = static_cast<Qz3dEntity*>(QzGetObject(editor->m_temporaryObjectId));
    ASSERT_NE(aim, nullptr);
    std::vector<std::string>* told = Told();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzCamera* camera = Through(CreateQzCamera("Framer"));
        camera->SetCurrentMesh(CubeMesh("Framer", 2));
        WyVector back(0, 0, -500);
        camera->SetPosition(&back);
        camera->SetFov(1.0f);
        if (c.orthographic) camera->SetProjectionType(2);
        told->clear();
        // The zoom as the nested tool is let go as well.
        editor->m_auxTool = kToolCameraZoom;
        Start(kToolCameraZoom, c.option);
        for (int i = 0; i < 20 && app.actions->IsActionRunning("CameraZoom"); ++i) Pass();
        EXPECT_FALSE(app.actions->IsActionRunning("CameraZoom"));
        EXPECT_EQ(editor->m_currentTool, 0);
        EXPECT_EQ(editor->m_auxTool, 0);
        const float radius = std::sqrt(c.half.x * c.half.x + c.half.y * c.half.y + c.half.z * c.half.z);
        const WyVector at = Pos(camera), aimed = Pos(aim);
        EXPECT_NEAR(aimed.x, c.centre.x, 1e-3);
        EXPECT_NEAR(aimed.z, c.centre.z, 1e-3);
        EXPECT_NEAR(at.x, c.centre.x, 1e-3);
        EXPECT_NEAR(at.y, 0, 1e-3);
        if (c.orthographic) {
            EXPECT_NEAR(at.z, -500, 1e-3);
            EXPECT_NEAR(camera->GetOrthographicZoom(), 1 / radius, 1e-6);
            const std::vector<std::string> end{"16 Framer", std::string("16 ") + aim->GetName(), "2 Framer"};
            EXPECT_EQ(*told, end);
        } else {
            EXPECT_NEAR(at.z, -radius / std::tan(0.5f), 1e-3);
            EXPECT_EQ(*told, std::vector<std::string>{"16 Framer"});
        }
    }
}

// Pan moves a perspective camera by its distance from the origin over 70
// (70 units away: the plain step), its target by the same vector, and only
// to a position strictly inside the world box.
TEST_F(CameraTools, PanTakesTheTargetAlongStrictlyInsideTheWorldBox) {
    Qz3dEntity* target = nullptr;
    QzCamera* camera = Aimed(WyVector(0, 0, -70), WyVector(0, 0, 0), &target);
    const float step = editor->m_settings.cameraTranslateStep;
    const float dx = 32 / 320.f * step, dy = 24 / 240.f * step;
    editor->m_settings.worldSize.Max.y = dy;
    Start(kToolCameraPan);
    Press(100, 100);
    MoveTo(132, 124);
    EXPECT_EQ(Pos(camera).y, 0) << "on the box's surface";
    editor->m_settings.worldSize.Max.y = 1e6f;
    Pass();
    EXPECT_NEAR(Pos(camera).x, -dx, 1e-5);
    EXPECT_NEAR(Pos(camera).y, dy, 1e-5);
    EXPECT_NEAR(Pos(camera).z, -70, 1e-5);
    EXPECT_NEAR(Pos(target).x, -dx, 1e-5);
    EXPECT_NEAR(Pos(target).y, dy, 1e-5);
    EXPECT_NEAR(Pos(target).z, 0, 1e-5);
}

// The field of view widens as the mouse goes up (or left) and an
// orthographic camera's press is not taken.
TEST_F(CameraTools, TheFieldOfViewWidensUpwardsAndIgnoresAnOrthographicCamera) {
    QzCamera* camera = Through(CreateQzCamera("Lens"));
    camera->SetFov(1);
    Start(kToolCameraFov);
    Press(100, 100);
    MoveTo(100, 76);
    EXPECT_NEAR(camera->GetFov(), 1.1f, 1e-5);
    editor->m_mouseButtons = 0;
    Pass();
    camera->SetProjectionType(2);
    Press(100, 100);
    EXPECT_EQ(host.action, "Change the Field Of View");
    MoveTo(100, 76);
    EXPECT_NEAR(camera->GetFov(), 1.1f, 1e-5);
}

// A selection of no size gives an orthographic camera no zoom to take (one
// over nothing): the framing ends and the camera keeps its place and zoom.
// Framing through an orthographic camera slides its aim (put at the origin
// at the start) by the camera's own displacement, across the view: it
// keeps its depth, not the framed centre's.
TEST_F(CameraTools, FramingThroughAnOrthographicCameraSlidesItsAimAcrossTheView) {
    QzCamera* camera = Through(CreateQzCamera("Ortho"));
    WyVector back(0, 0, -500);
    camera->SetPosition(&back);
    camera->SetProjectionType(2);
    auto* aim = static_cast<Qz3dEntity*>(QzGetObject(editor->m_temporaryObjectId));
    ASSERT_NE(aim, nullptr);
    Qz3dEntity* chosen = Cube("Chosen", 2, WyVector(10, 0, 50));
    scene->AddObjectToScene(chosen, 1);
    editor->m_selection->InsertRear(chosen);
    Start(kToolCameraZoom, 2);
    for (int i = 0; i < 20 && app.actions->IsActionRunning("CameraZoom"); ++i) Pass();
    EXPECT_FALSE(app.actions->IsActionRunning("CameraZoom"));
    const WyVector at = Pos(camera), aimed = Pos(aim);
    EXPECT_NEAR(at.x, 10, 1e-3);
    EXPECT_NEAR(at.z, -500, 1e-3);
    EXPECT_NEAR(aimed.x, 10, 1e-3);
    EXPECT_NEAR(aimed.y, 0, 1e-3);
    EXPECT_NEAR(aimed.z, 0, 1e-3);
}

// An orthographic camera with a target slides across its view together
// with its target, so that it keeps looking the way it looked and the
// framed centre ends on its axis, zoomed to the bounds' size. Moving the
// target to the centre first must not turn the camera and leave nothing
// to slide by.
TEST_F(CameraTools, FramingThroughAnOrthographicTargetCameraSlidesCameraAndTarget) {
    struct Case {
        const char* what;
        int option;
        WyVector eye, aim;
        WyVector cameraEnd, targetEnd;
    };
    // The chosen cube (half size 2) lies at (10, 0, 50), off the camera's
    // axis; the scene holds nothing else.
    const Case cases[] = {
        {"selection, facing +Z", 2, WyVector(0, 0, -500), WyVector(0, 0, 0), WyVector(10, 0, -500), WyVector(10, 0, 0)},
        {"scene, facing -X", 3, WyVector(500, 0, 0), WyVector(0, 0, 0), WyVector(500, 0, 50), WyVector(0, 0, 50)},
    };
    Qz3dEntity* chosen = Cube("Chosen", 2, WyVector(10, 0, 50));
    scene->AddObjectToScene(chosen, 1);
    editor->m_selection->InsertRear(chosen);
    const float radius = std::sqrt(12.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Qz3dEntity* target = nullptr;
        QzTargetCamera* camera = Aimed(c.eye, c.aim, &target);
        camera->SetProjectionType(2);
        camera->SetOrthographicZoom(0.5f);
        // A frame drawn turns the camera towards its target.
        view->GetRenderContext()->Render(1);
        Start(kToolCameraZoom, c.option);
        for (int i = 0; i < 20 && app.actions->IsActionRunning("CameraZoom"); ++i) Pass();
        EXPECT_FALSE(app.actions->IsActionRunning("CameraZoom"));
        EXPECT_LT(Gap(Pos(camera), c.cameraEnd), 1e-2);
        EXPECT_LT(Gap(Pos(target), c.targetEnd), 1e-2);
        EXPECT_NEAR(camera->GetOrthographicZoom(), 1 / radius, 1e-6);
        // Drawn again, the camera looks the way it did and the cube's
        // centre lies on its axis.
        view->GetRenderContext()->Render(1);
        WyVector centre, local;
        chosen->GetPosition(&centre);
        camera->InverseTransform(&local, &centre, nullptr);
        EXPECT_NEAR(local.x, 0, 1e-3);
        EXPECT_NEAR(local.y, 0, 1e-3);
        EXPECT_GT(local.z, 0);
        scene->RemoveObjectFromScene(camera, 1);
    }
}

TEST_F(CameraTools, FramingAPointLeavesAnOrthographicCameraAlone) {
    QzCamera* camera = Through(CreateQzCamera("Ortho"));
    camera->SetProjectionType(2);
    camera->SetOrthographicZoom(0.5f);
    editor->m_selection->InsertRear(Cube("Point", 0, WyVector(10, 0, 0)));
    Start(kToolCameraZoom, 2);
    for (int i = 0; i < 20 && app.actions->IsActionRunning("CameraZoom"); ++i) Pass();
    EXPECT_FALSE(app.actions->IsActionRunning("CameraZoom"));
    EXPECT_EQ(Pos(camera).x, 0);
    EXPECT_EQ(camera->GetOrthographicZoom(), 0.5f);
}

// The point a camera without target orbits about: by "Free Camera Orbit
// Type" a share of its depth, a distance past its front plane, a plain
// distance, or (any other type) the distance of the press before; an
// orthographic camera orbits about the world origin.
TEST_F(CameraTools, ACameraWithoutTargetOrbitsAboutItsFreeOrbitPoint) {
    struct Case {
        int type;
        float value;
        bool orthographic;
        float distance;
    };
    const Case cases[] = {
        {0, 10, false, 401}, {1, 10, false, 11}, {2, 7, false, 7}, {5, 30, false, 7}, {0, 10, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QzCamera* camera = Through(CreateQzCamera("Free"));
        camera->SetFrontPlane(1);
        camera->SetBackPlane(4001);
        WyVector back(0, 0, -20);
        if (c.orthographic) {
            camera->SetProjectionType(2);
            camera->SetPosition(&back);
        }
        editor->m_settings.freeCameraOrbitType = c.type;
        editor->m_settings.freeCameraOrbitValue = c.value;
        Start(kToolOrbit, 1);
        Press();
        const WyVector start = Pos(camera);
        WyVector pivot;
        const WyVector ahead(0, 0, c.distance);
        camera->Transform(&pivot, &ahead, nullptr);
        MoveTo(100 - 80, 100);
        const WyVector p = Pos(camera);
        EXPECT_GT(Gap(p, start), 1e-2) << "the camera moved";
        EXPECT_NEAR(std::sqrt((p.x - pivot.x) * (p.x - pivot.x) + (p.y - pivot.y) * (p.y - pivot.y) +
                              (p.z - pivot.z) * (p.z - pivot.z)),
                    c.distance, 1e-2);
        editor->m_mouseButtons = 0;
        Pass();
        editor->EndTool(kToolOrbit);
        Pass();
    }
}

// What the orbit turns about by "Orbit Selection Type": the selection's
// centre (type 0; type 1 only while the selection is locked), not with Ctrl
// or Shift held, never with type 2, and not when the selection holds only
// the camera; the waiting status says which before the press.
TEST_F(CameraTools, TheOrbitGoesAboutTheSelectionByTheSelectionType) {
    struct Case {
        int type, locked, ctrl, shift;
        bool cube;
        bool aroundSelection;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true, true}, {0, 0, 1, 0, true, false}, {0, 0, 0, 1, true, false},  {1, 0, 0, 0, true, false},
        {1, 1, 0, 0, true, true}, {2, 1, 0, 0, true, false}, {0, 0, 0, 0, false, false},
    };
    Qz3dEntity* cube = Cube("Cube", 1, WyVector(30, 0, 50));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.locked << c.ctrl << c.shift << c.cube);
        QzCamera* camera = Through(CreateQzCamera("Free"));
        camera->SetFrontPlane(1);
        camera->SetBackPlane(4001);
        editor->m_selection->Clear();
        editor->m_selection->InsertRear(camera);
        if (c.cube) editor->m_selection->InsertRear(cube);
        editor->m_settings.orbitSelectionType = c.type;
        editor->m_selectionLocked = c.locked;
        editor->m_ctrlDown = c.ctrl;
        editor->m_shiftDown = c.shift;
        Start(kToolOrbit, 1);
        Pass();
        EXPECT_EQ(host.action, c.aroundSelection ? "Orbit around selection" : "Orbit around target");
        Press();
        EXPECT_EQ(host.action, c.aroundSelection ? "Orbiting around selection" : "Orbiting around target");
        MoveTo(100 - 80, 100);
        const WyVector pivot = c.aroundSelection ? WyVector(30, 0, 50) : WyVector(0, 0, 401);
        const float distance = c.aroundSelection ? std::sqrt(30.f * 30 + 50 * 50) : 401;
        const WyVector p = Pos(camera);
        EXPECT_NEAR(std::sqrt((p.x - pivot.x) * (p.x - pivot.x) + (p.z - pivot.z) * (p.z - pivot.z)), distance, 1e-2);
        editor->m_mouseButtons = 0;
        Pass();
        editor->EndTool(kToolOrbit);
        Pass();
    }
    editor->m_selectionLocked = editor->m_ctrlDown = editor->m_shiftDown = 0;
}

// A selection of the camera and its own target leaves nothing else to
// orbit about: the orbit goes about the target.
TEST_F(CameraTools, ACameraAndItsTargetSelectedAloneOrbitAboutTheTarget) {
    Qz3dEntity* target = nullptr;
    QzTargetCamera* camera = Aimed(WyVector(0, 0, -100), WyVector(0, 0, 0), &target);
    ASSERT_NE(target, nullptr);
    editor->m_selection->Clear();
    editor->m_selection->InsertRear(camera);
    editor->m_selection->InsertRear(target);
    editor->m_settings.orbitSelectionType = 0;
    Start(kToolOrbit, 1);
    Pass();
    EXPECT_EQ(host.action, "Orbit around target");
    Press();
    EXPECT_EQ(host.action, "Orbiting around target");
    editor->m_mouseButtons = 0;
    Pass();
}

// A selection whose only 3D entity is the camera besides flat things has no
// centre: the press is not taken and is tried again on the next pass.
TEST_F(CameraTools, AnOrbitAboutASelectionWithNoBoundsWaits) {
    QzCamera* camera = Through(CreateQzCamera("Free"));
    Qz2dEntity* flat = Add(CreateQz2dEntity("Flat"));
    editor->m_selection->InsertRear(camera);
    editor->m_selection->InsertRear(flat);
    Start(kToolOrbit, 1);
    Press();
    EXPECT_EQ(host.action, "Orbit around selection");
    MoveTo(100 - 80, 100);
    EXPECT_EQ(Pos(camera).x, 0);
    EXPECT_EQ(camera->GetParent(), nullptr);
}

// The viewpoint orbit turns the camera where it stands and swings its
// target about it; the turn up and down is about the camera's own X axis.
// At the release each has its own parent back.
TEST_F(CameraTools, TheViewpointOrbitTurnsInPlaceAboutTheCamerasAxes) {
    Qz3dEntity* target = nullptr;
    QzCamera* camera = Aimed(WyVector(0, 0, -10), WyVector(10, 0, -10), &target);
    WyVector east(1, 0, 0), up(0, 1, 0), right(0, 0, -1);
    camera->SetOrientation(&east, &up, &right);
    Start(kToolOrbit, 2);
    Press();
    EXPECT_EQ(host.action, "Orbiting viewpoint");
    MoveTo(100, 60);
    const WyVector p = Pos(camera), t = Pos(target);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.z, -10, 1e-4);
    EXPECT_GT(std::fabs(t.y), 1) << "the target swung up or down";
    EXPECT_NEAR(t.z, -10, 1e-3) << "about the camera's X axis";
    EXPECT_NEAR(std::sqrt(t.x * t.x + t.y * t.y + (t.z + 10) * (t.z + 10)), 10, 1e-3);
    editor->m_mouseButtons = 0;
    Pass();
    EXPECT_EQ(camera->GetParent(), nullptr);
    EXPECT_EQ(target->GetParent(), nullptr);
}

// Another tool chosen during an orbit: the camera stays where the drag left
// it, under its own parent again.
TEST_F(CameraTools, EndingAnOrbitDuringTheDragGivesTheCameraItsParentBack) {
    Qz3dEntity* rig = Add(CreateQz3dEntity("Rig"));
    QzCamera* camera = Through(CreateQzCamera("Free"));
    camera->SetParent(rig, 1);
    Start(kToolOrbit, 1);
    Press();
    MoveTo(100 - 80, 100);
    const WyVector turned = Pos(camera);
    editor->EndTool(kToolOrbit);
    Pass();
    EXPECT_EQ(camera->GetParent(), rig);
    EXPECT_LT(Gap(Pos(camera), turned), 1e-4);
    EXPECT_GT(std::fabs(turned.x), 1);
}
