// The creation tools run through the action manager with the creation
// dialog answered by the window system's modal script: names by the
// numbering rule, the helper mark, targets, places in front of the view's
// camera, and the setup editors they open.
#include <array>
#include <cmath>
#include <string>

#include "Layout3DFixture.h"
#include "Qz2/QzTargetCamera.h"
#include "win/winmodal.h"
#include "zelktest/WindowPictures.h"
#include "zelk_ids.h"

using l3dtest::Layout;

namespace {

class Create : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        viewer = Add(CreateQzCamera("Viewer"));
        scene->AddObjectToScene(viewer, 1);
        WyVector at(1, 2, 3);
        viewer->SetPosition(&at);
        viewer->SetFrontPlane(2);
        GiveContext(320, 240, viewer);
        editor->SetToolView(view);
    }
    void TearDown() override {
        WinSetModalScript({});
        Layout::TearDown();
    }
    // Runs a one-shot tool to its end, the dialog answered OK after
    // `choose` clicked its controls.
    // A message box shown on the way is closed (cancelled), its picture
    // kept in `messageBox` when one is asked for.
    void Run(int tool, UINT button, int choose = 0, zelktest::Picture* messageBox = nullptr) {
        dialogs = 0;
        WinSetModalScript([this, choose, messageBox](const WinModalState& s) -> BOOL {
            if (s.kind == WinModalKind::MessageBox && messageBox) {
                ::RedrawWindow(s.window, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
                *messageBox = zelktest::PictureOf(s.window);
            }
            if (s.kind != WinModalKind::Dialog) return FALSE;
            ++dialogs;
            if (choose) ::SendMessage(GetDlgItem(s.window, choose), BM_CLICK, 0, 0);
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        });
        ASSERT_EQ(editor->SetCurrentTool(tool, button, 0), 0);
        for (int i = 0; i < 4; ++i) app.actions->ProcessActions();
        WinSetModalScript({});
    }
    // The distance of a point ahead of the viewer along its axis.
    float Ahead(Qz3dEntity* e) {
        WyVector p, local;
        e->GetPosition(&p);
        viewer->InverseTransform(&local, &p, nullptr);
        EXPECT_NEAR(local.x, 0, 1e-3);
        EXPECT_NEAR(local.y, 0, 1e-3);
        return local.z;
    }
    static std::uint32_t Flags(QzObject* o) { return static_cast<QzBeObject*>(o)->GetBeObjectFlags(); }

    QzCamera* viewer = nullptr;
    int dialogs = 0;
};

TEST_F(Create, TheNumberingRule) {
    struct Case {
        std::vector<const char*> names;
        int cls;
        const char* prefix;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {{}, QZCID_CAMERA, "camera", "Camera%04d", "Camera0000"},
        {{"camera0007", "CAMERA0012", "Cam5"}, QZCID_CAMERA, "camera", "Camera%04d", "Camera0013"},
        {{"Camera12abc"}, QZCID_CAMERA, "camera", "Camera%04d", "Camera0013"},
        {{"Camera9999"}, QZCID_CAMERA, "camera", "Camera%04d", "Camera10000"},
        {{"Camera-4", "camera"}, QZCID_CAMERA, "camera", "Camera%04d", "Camera0000"},
        {{"Frame0040"}, QZCID_3DENTITY, "frame", "Frame%04d", "Frame0041"},
        {{"FrameCam"}, QZCID_3DENTITY, "frame", "Frame%04d", "Frame0001"},
    };
    for (const Case& c : cases) {
        QzScene* own = CreateQzScene("Numbers");
        ASSERT_NE(own, nullptr);
        for (const char* name : c.names) {
            QzObject* o = c.cls == QZCID_CAMERA ? static_cast<QzObject*>(CreateQzCamera(name))
                                                : static_cast<QzObject*>(CreateQz3dEntity(name));
            own->AddObjectToScene(o, 1);
        }
        EXPECT_EQ(NewObjectName(own, c.cls, c.prefix, c.pattern), c.expected) << c.expected;
    }
    // Lights count among lights only.
    QzScene* own = CreateQzScene("Lights");
    own->AddObjectToScene(CreateQz3dEntity("Light0050"), 1);
    EXPECT_EQ(NewObjectName(own, QZCID_LIGHT, "light", "Light%04d"), "Light0000");
}

TEST_F(Create, ACameraWithTargetTakesOverTheView) {
    uiktest::Recorder* made = Listen(6);
    uiktest::Recorder* shown = Listen(3);
    Run(kToolCreateCamera, 31);
    EXPECT_EQ(dialogs, 1);
    auto* camera = dynamic_cast<QzTargetCamera*>(QzGetObject(view->GetCameraId()));
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "Camera0000");
    EXPECT_EQ(Flags(camera), 0x800u);
    Qz3dEntity* target = camera->GetTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetName(), "Camera0000_Target");
    EXPECT_EQ(Flags(target), 0x800u);
    EXPECT_NEAR(Ahead(target), 40, 1e-3);
    WyVector p;
    camera->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, 3);
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 2);
    EXPECT_EQ(made->heard, 2);
    EXPECT_EQ(shown->heard, 1);
    EXPECT_EQ(host.setupName, "CameraEditor");
    EXPECT_EQ(host.setupClasses, (std::array<std::uint32_t, 2>{0xC0000071u, 0xC0000072u}));
    EXPECT_EQ(host.setupSecond, target->GetID());
    EXPECT_EQ(host.printed.back(), "0:Target Camera 'Camera0000' created.");
    EXPECT_EQ(editor->m_currentTool, 0);
}

// A camera without target may roll, one with target may not: the Roll
// button follows, and a remembered Roll tool is dropped with it. Either
// way the new camera takes the viewer's lens and joins the lists the
// settings name, and a remembered point tool never comes back.
TEST_F(Create, TheRollButtonAndTheListsFollowTheNewCamera) {
    struct Case {
        int choose;
        int remembered;
        bool target;
        int resumed;
        const char* message;
    };
    const Case cases[] = {
        {0, kToolRoll, true, 0, "0:Target Camera 'Camera0000' created."},
        {IDC_CREATE_TARGET, kToolRoll, false, kToolRoll, "0:Camera 'Camera0001' created."},
        {IDC_CREATE_TARGET, kToolAddPoints, false, 0, "0:Camera 'Camera0002' created."},
        {0, kToolAddPoints + 3, true, 0, "0:Target Camera 'Camera0003' created."},
    };
    editor->m_settings.autoShowSetup = 0;
    editor->m_settings.autoShowEntitiesInPlayerMode = 1;
    editor->m_settings.autoShowCameraCone = 1;
    viewer->SetFov(0.9f);
    viewer->SetAspectRatio(16, 9);
    viewer->SetBackPlane(777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto* const looking = dynamic_cast<QzCamera*>(QzGetObject(view->GetCameraId()));
        ASSERT_NE(looking, nullptr);
        looking->SetFov(0.9f);
        // The tool in use when the creation starts is the one remembered.
        editor->m_currentTool = c.remembered;
        editor->m_currentToolButton = 0;
        Run(kToolCreateCamera, 31, c.choose);
        EXPECT_EQ(host.printed.back(), c.message);
        auto* camera = dynamic_cast<QzCamera*>(QzGetObject(view->GetCameraId()));
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera, looking);
        auto* targetCamera = dynamic_cast<QzTargetCamera*>(camera);
        EXPECT_EQ(targetCamera && targetCamera->GetTarget(), c.target);
        EXPECT_EQ(view->GetButton(kLayoutRollButton)->IsHidden(), c.target ? 1 : 0);
        EXPECT_EQ(editor->m_resumeTool, c.resumed);
        EXPECT_FLOAT_EQ(camera->GetFov(), 0.9f);
        EXPECT_FLOAT_EQ(camera->GetBackPlane(), 777);
        int w = 0, h = 0;
        camera->GetAspectRatio(w, h);
        EXPECT_EQ(w * 100 + h, 1609);
        EXPECT_NE(editor->m_camerasShownInPlay->PtrFind(camera), nullptr);
        EXPECT_NE(editor->m_cameraConesShown->PtrFind(camera), nullptr);
        EXPECT_NE(editor->m_cameras->PtrFind(camera), nullptr);
        // The view's camera list shows the new camera.
        CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
        ASSERT_GE(list->GetCurSel(), 0);
        EXPECT_EQ(static_cast<QZ_ID>(list->GetItemData(list->GetCurSel())), camera->GetID());
        EXPECT_STREQ(list->GetEditText(), camera->GetName());
    }
}

TEST_F(Create, ASpotLightAndItsTargetLieOnTheLineOfSight) {
    editor->m_settings.autoShowSetup = 0;
    Run(kToolCreateLight, 32, IDC_CREATE_SPOT);
    auto* light = dynamic_cast<QzTargetLight*>(QzGetObjectByName("Light0000"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(Flags(light), 0x800u);
    EXPECT_NEAR(Ahead(light), 2 + 25, 1e-3);
    ASSERT_NE(light->GetTarget(), nullptr);
    EXPECT_STREQ(light->GetTarget()->GetName(), "Light0000_Target");
    EXPECT_NEAR(Ahead(light->GetTarget()), 2 + 65, 1e-3);
    EXPECT_EQ(light->GetType(), WYLIGHT_SPOT);
    EXPECT_FLOAT_EQ(light->GetRange(), 1000);
    // The layout knows the light it made: its helper is drawn and picked.
    EXPECT_NE(editor->m_lights->PtrFind(light), nullptr);
    EXPECT_EQ(host.setupName, "");
    EXPECT_EQ(host.printed.back(), "0:Target Light 'Light0000' created.");
}

TEST_F(Create, ACurveOpensItsSetupEvenWithAutoShowOff) {
    editor->m_settings.autoShowSetup = 0;
    // An entity that is not a curve does not count among the curves.
    Add(CreateQz3dEntity("Curve0007"));
    Run(kToolCreateCurve, 33);
    EXPECT_EQ(dialogs, 0);
    auto* curve = dynamic_cast<QzCurve*>(QzGetObjectByName("Curve0000"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetControlPointCount(), 0);
    // Drawn as lines from the start, through a mesh of its own.
    QzMesh* lines = curve->GetCurrentMesh();
    ASSERT_NE(lines, nullptr);
    EXPECT_STREQ(lines->GetName(), "Curve0000LineMesh");
    EXPECT_NEAR(Ahead(curve), 2 + editor->m_settings.cameraPlaneDistance, 1e-3);
    EXPECT_EQ(host.setupName, "CurveEditor");
    EXPECT_EQ(host.setupObject, curve->GetID());
}

// Where a curve or a frame appears depends on the viewer's projection: a
// curve lies its plane distance beyond the front plane (the orthographic
// one for any other projection); a frame lies 10 beyond the front plane,
// or, orthographic, 10 from the world origin on the viewer's side.
TEST_F(Create, CurvesAndFramesLieByTheViewersProjection) {
    struct Case {
        int tool;
        UINT button;
        int projection;
        const char* made;
        float ahead;  // beyond the viewer, or 0 for the orthographic frame
    };
    const Case cases[] = {
        {kToolCreateCurve, 33, 1, "Curve0000", 2 + 30},
        {kToolCreateCurve, 33, 2, "Curve0001", 2 + 70},
        {kToolCreateFrame, 34, 1, "Frame0000", 2 + 10},
        {kToolCreateFrame, 34, 2, "Frame0001", 0},
    };
    editor->m_settings.autoShowSetup = 0;
    editor->m_settings.autoShowEntitiesInPlayerMode = 1;
    editor->m_settings.cameraPlaneDistance = 30;
    editor->m_settings.cameraPlaneDistanceOrtho = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        viewer->SetProjectionType(c.projection);
        view->m_invalidated = 0;
        Run(c.tool, c.button);
        EXPECT_EQ(view->RenderIfNeeded(), 1) << "what is made is drawn at once";
        // The one-shot tool lets go of its button when it is done.
        EXPECT_EQ(view->GetButton(c.button)->GetCheck(), 0);
        EXPECT_EQ(editor->m_currentTool, 0);
        auto* made = dynamic_cast<Qz3dEntity*>(QzGetObjectByName(c.made));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(host.printed.back(),
                  std::string("0:") + (c.tool == kToolCreateCurve ? "Curve '" : "Frame '") + c.made + "' created.");
        QzObjectArray* shown = c.tool == kToolCreateCurve ? editor->m_curvesShownInPlay : editor->m_framesShownInPlay;
        EXPECT_NE(shown->PtrFind(made), nullptr);
        // The layout knows what it made: its helper is drawn and picked.
        QzObjectArray* known = c.tool == kToolCreateCurve ? editor->m_curves : editor->m_frames;
        EXPECT_NE(known->PtrFind(made), nullptr);
        if (c.ahead != 0) {
            EXPECT_NEAR(Ahead(made), c.ahead, 1e-3);
            continue;
        }
        WyVector origin, back, p;
        const WyVector zero(0, 0, 0), behind(0, 0, -1);
        viewer->Transform(&origin, &zero, nullptr);
        viewer->Transform(&back, &behind, nullptr);
        made->GetPosition(&p);
        EXPECT_NEAR(p.x, 10 * (back.x - origin.x), 1e-3);
        EXPECT_NEAR(p.y, 10 * (back.y - origin.y), 1e-3);
        EXPECT_NEAR(p.z, 10 * (back.z - origin.z), 1e-3);
    }
}

TEST_F(Create, AFrameCountsAmongEveryEntity) {
    Qz3dEntity* taken = Add(CreateQz3dEntity("Frame0040"));
    scene->AddObjectToScene(taken, 1);
    Run(kToolCreateFrame, 34);
    auto* frame = dynamic_cast<Qz3dEntity*>(QzGetObjectByName("Frame0041"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Flags(frame), 0x800u);
    EXPECT_TRUE(frame->GetFlags() & kFrameEntityFlag);
    EXPECT_NEAR(Ahead(frame), 2 + 10, 1e-3);
    EXPECT_EQ(host.setupName, "FrameEditor");
}

TEST_F(Create, CancellingTheDialogMakesNothing) {
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::Dialog) ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    });
    ASSERT_EQ(editor->SetCurrentTool(kToolCreateCamera, 31, 0), 0);
    for (int i = 0; i < 3; ++i) app.actions->ProcessActions();
    WinSetModalScript({});
    EXPECT_EQ(QzGetObjectByName("Camera0000"), nullptr);
    EXPECT_EQ(view->GetCameraId(), viewer->GetID());
}

// Whatever a creation tool makes is a change of the composition: closing
// asks to save it. A cancelled creation leaves the mark alone.
TEST_F(Create, EachCreationMarksTheCompositionModified) {
    struct Case {
        int tool;
        UINT button;
        const char* made;
    };
    const Case cases[] = {
        {kToolCreateCamera, 31, "Camera0000"},
        {kToolCreateLight, 32, "Light0000"},
        {kToolCreateCurve, 33, "Curve0000"},
        {kToolCreateFrame, 34, "Frame0000"},
    };
    editor->m_settings.autoShowSetup = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        host.modified = 0;
        Run(c.tool, c.button);
        ASSERT_NE(QzGetObjectByName(c.made), nullptr);
        EXPECT_EQ(host.modified, 1);
    }
    host.modified = 0;
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::Dialog) ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    });
    ASSERT_EQ(editor->SetCurrentTool(kToolCreateCamera, 31, 0), 0);
    for (int i = 0; i < 3; ++i) app.actions->ProcessActions();
    WinSetModalScript({});
    EXPECT_EQ(host.modified, 0) << "a cancelled creation";
}

// A kind hidden in author mode is asked about first: Yes shows it and
// creates, No creates it hidden, Cancel creates nothing.
TEST_F(Create, AHiddenKindIsAskedAboutBeforeItsCreation) {
    struct Case {
        int tool;
        UINT button;
        std::int32_t CUIK3DLayoutSettings::*shown;
        const char* question;
        int answer;
        const char* made;
    };
    const Case cases[] = {
        {kToolCreateLight, 32, &CUIK3DLayoutSettings::showLightsAuthorMode,
         "Warning! Lights are not visible.\nCreating a light will made it invisible!\n\nWould you like to show them?",
         IDYES, "Light0000"},
        {kToolCreateFrame, 34, &CUIK3DLayoutSettings::showFramesAuthorMode,
         "Warning! Frames are not visible.\nCreating a frame will made it invisible!\n\nWould you like to show them?",
         IDNO, "Frame0000"},
        {kToolCreateCurve, 33, &CUIK3DLayoutSettings::showCurvesAuthorMode,
         "Warning! Curves are not visible.\nCreating a curve will made it invisible!\n\nWould you like to show them?",
         IDCANCEL, nullptr},
    };
    editor->m_settings.autoShowSetup = 0;
    for (const Case& c : cases) {
        editor->m_settings.*c.shown = 0;
        host.warnings.clear();
        host.warningAnswer = c.answer;
        // The cancelled question is the host's own message box, as shown.
        host.showWarnings = c.answer == IDCANCEL;
        zelktest::Picture question;
        Run(c.tool, c.button, 0, &question);
        if (host.showWarnings) {
            EXPECT_TRUE(zelktest::MatchesPicture(question, l3dtest::Kept("create-curve-visibility-question")));
        }
        host.showWarnings = false;
        ASSERT_EQ(host.warnings.size(), 1u) << c.question;
        EXPECT_EQ(host.warnings[0], c.question);
        EXPECT_EQ(editor->m_settings.*c.shown, c.answer == IDYES ? 1 : 0) << c.question;
        if (c.made)
            EXPECT_NE(QzGetObjectByName(c.made), nullptr) << c.question;
        else
            EXPECT_EQ(QzGetObjectByName("Curve0000"), nullptr);
    }
}

}  // namespace
