// The attached camera of a render context: its settings copied into the
// device, the viewport fitted to its aspect ratio, and the target cameras
// and target lights turned towards their targets before each frame.
#include <gtest/gtest.h>

#include <cmath>

#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "RenderTestSupport.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace {

// Reads the settings back from the device itself, so a test sees what was really copied there and
// not what the camera object holds.
WyDeviceDesc DeviceDesc(QzRenderContext* rc) {
    WyDeviceDesc d{};
    QzRenderFunctions().WyDevice_GetDeviceDesc(rc->GetWyDevice(), &d);
    return d;
}

// Each test starts with a 1000 x 500 window and a camera that is both added to the context and
// attached to its viewpoint. The ASSERT calls stop SetUp at the first failure, before a null
// pointer is used.
class RenderCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        rc_ = engine_.Context();
        ASSERT_NE(rc_, nullptr);
        camera_ = CreateQzCamera("camera");
        ASSERT_NE(camera_, nullptr);
        rc_->AddObject(camera_);
        rc_->AttachViewpointToCamera(camera_);
    }
    rendertest::Engine engine_{1000, 500};
    QzRenderContext* rc_ = nullptr;
    QzCamera* camera_ = nullptr;
};

}  // namespace

// The camera keeps its default aspect ratio here. At full height a 4:3 picture is 500 * 4 / 3 =
// 666 pixels wide, rounded down, and (1000 - 666) / 2 = 167 pixels stay free on the left.
TEST_F(RenderCameraTest, FourByThreeCameraOnAWideWindowIsLetterboxed) {
    ASSERT_EQ(rc_->GetWidth(), 1000);
    ASSERT_EQ(rc_->GetHeight(), 500);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    QZRECT clip{};
    rc_->GetClipRect(&clip);
    EXPECT_EQ(clip.left, 167);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right - clip.left, 666);
    EXPECT_EQ(clip.bottom - clip.top, 500);
}

// The bars go on the sides or above and below, depending on which shape is wider. For 300 x 600 at
// 4:3 the full width gives a height of 300 * 3 / 4 = 225, and the top is (600 - 225) / 2 = 187,
// rounded down. For 640 x 480 at 16:9 the height is 360 and the top 60.
TEST_F(RenderCameraTest, ViewportFitsEveryShapeOfWindow) {
    struct Case {
        int width, height, aw, ah;
        // The rectangle type is borrowed for a position and a size, so right and bottom hold a
        // width and a height, and the checks below compare them with differences.
        QZRECT expected;  // x, y, width, height
    } cases[] = {
        {1000, 500, 4, 3, {167, 0, 666, 500}},                                      // window wider
        {400, 300, 4, 3, {0, 0, 400, 300}},                                         // same ratio
        {300, 600, 4, 3, {0, 187, 300, 225}},                                       // window taller
        {640, 480, 16, 9, {0, 60, 640, 360}},  {641, 480, 4, 3, {0, 0, 641, 480}},  // equal to one decimal place
        {645, 480, 4, 3, {0, 0, 645, 480}},  // equal to one decimal place, though a fit would be 645 x 483
    };
    for (const Case& c : cases) {
        camera_->SetAspectRatio(c.aw, c.ah);
        ASSERT_EQ(rc_->Resize(c.width, c.height), QZ_OK);
        // Fitting happens here, before any drawing, so the cases need no rendered frame.
        rc_->PrepareCameras();
        QZRECT clip{};
        rc_->GetClipRect(&clip);
        EXPECT_EQ(clip.left, c.expected.left) << c.width << "x" << c.height;
        EXPECT_EQ(clip.top, c.expected.top) << c.width << "x" << c.height;
        EXPECT_EQ(clip.right - clip.left, c.expected.right) << c.width << "x" << c.height;
        EXPECT_EQ(clip.bottom - clip.top, c.expected.bottom) << c.width << "x" << c.height;
    }
}

// A camera or a window with a side of no length gives no ratio to fit to:
// the viewport stays the whole window.
TEST_F(RenderCameraTest, AnAspectWithoutLengthLeavesTheViewportAlone) {
    // Zero in either place and a negative width are all covered. The window is the same each time,
    // so only the aspect ratio can change the outcome.
    struct Case {
        int width, height, aw, ah;
    } cases[] = {{1000, 500, 0, 3}, {1000, 500, 4, 0}, {1000, 500, -4, 3}};
    for (const Case& c : cases) {
        camera_->SetAspectRatio(c.aw, c.ah);
        ASSERT_EQ(rc_->Resize(c.width, c.height), QZ_OK);
        rc_->PrepareCameras();
        QZRECT clip{};
        rc_->GetClipRect(&clip);
        EXPECT_EQ(clip.left, 0) << c.aw << ":" << c.ah;
        EXPECT_EQ(clip.top, 0) << c.aw << ":" << c.ah;
        EXPECT_EQ(clip.right - clip.left, c.width) << c.aw << ":" << c.ah;
        EXPECT_EQ(clip.bottom - clip.top, c.height) << c.aw << ":" << c.ah;
    }
}

// Two separate switches stop the fitting: a render option of the context and a flag on the camera.
// The last step clears the flag and gets 666 again, which shows that the flag alone held the width
// at 1000.
TEST_F(RenderCameraTest, NoFittingWithoutTheOptionOrWithTheKeepViewportFlag) {
    rc_->SetCurrentRenderOptions(QZRENDER_BACKGROUNDSPRITES | QZRENDER_FOREGROUNDSPRITES);
    rc_->PrepareCameras();
    QZRECT clip{};
    rc_->GetClipRect(&clip);
    EXPECT_EQ(clip.right - clip.left, 1000);
    rc_->SetCurrentRenderOptions(QZRENDER_DEFAULTOPTIONS);
    camera_->SetFlags(camera_->GetFlags() | QZENTITY_KEEPVIEWPORT);
    rc_->UpdateViewportAspect();
    rc_->GetClipRect(&clip);
    EXPECT_EQ(clip.right - clip.left, 1000);
    camera_->SetFlags(camera_->GetFlags() & ~QZENTITY_KEEPVIEWPORT);
    rc_->UpdateViewportAspect();
    rc_->GetClipRect(&clip);
    EXPECT_EQ(clip.right - clip.left, 666);
}

TEST_F(RenderCameraTest, SettingsAreCopiedOnceAndTheViewpointFollows) {
    camera_->SetFov(0.8f);
    camera_->SetFrontPlane(2.0f);
    camera_->SetBackPlane(300.0f);
    camera_->SetProjectionType(QZPROJECTION_ORTHOGRAPHIC);
    camera_->SetOrthographicZoom(3.0f);
    camera_->SetPosition(1.0f, 2.0f, -5.0f);
    rc_->PrepareCameras();
    // Copying the settings also marks them up to date, which is what lets later frames skip the
    // copy.
    EXPECT_EQ(camera_->AreSettingsUpToDate(), 1);
    WyDeviceDesc d = DeviceDesc(rc_);
    EXPECT_EQ(d.FieldOfView, 0.8f);
    EXPECT_EQ(d.NearPlane, 2.0f);
    EXPECT_EQ(d.FarPlane, 300.0f);
    EXPECT_EQ(d.Perspective, 0);
    EXPECT_EQ(d.Zoom, 3.0f);
    WyVector at;
    rc_->GetViewpoint()->GetPosition(&at);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, -5.0f);

    // Marked up to date, the settings are not copied again; the position is.
    camera_->SetFov(0.3f);
    // The mark is set by hand after the field of view changes, so the device must keep the old 0.8
    // while the camera already holds 0.3.
    camera_->MarkSettingsUpToDate(1);
    camera_->SetPosition(4.0f, 0.0f, 0.0f);
    rc_->PrepareCameras();
    EXPECT_EQ(DeviceDesc(rc_).FieldOfView, 0.8f);
    rc_->GetViewpoint()->GetPosition(&at);
    EXPECT_EQ(at.x, 4.0f);
    // Forcing copies them whatever the mark, and leaves the mark alone.
    rc_->ForceCameraSettingsUpdate();
    EXPECT_EQ(DeviceDesc(rc_).FieldOfView, 0.3f);
    camera_->SetProjectionType(QZPROJECTION_PERSPECTIVE);
    // The mark was still set after the forced copy, so this one happens only because changing the
    // projection type clears it.
    rc_->PrepareCameras();
    EXPECT_EQ(DeviceDesc(rc_).Perspective, 1);
}

// None of these three is the attached camera, so the turning must reach everything in the
// context's lists. All stand at their default position, and a target at x = 10 gives the direction
// (1, 0, 0). The target itself need not be added to the context.
TEST_F(RenderCameraTest, TargetCamerasAndTargetLightsTurnBeforeTheFrame) {
    QzTargetCamera* camera = CreateQzTargetCamera("target camera");
    QzTargetLight* spot = CreateQzTargetLight("spot");
    QzTargetLight* point = CreateQzTargetLight("point");
    Qz3dEntity* target = CreateQz3dEntity("target");
    ASSERT_TRUE(camera && spot && point && target);
    target->SetPosition(10.0f, 0.0f, 0.0f);
    camera->SetTarget(target);
    spot->SetType(WYLIGHT_SPOT);
    spot->SetTarget(target);
    point->SetType(WYLIGHT_POINT);
    point->SetTarget(target);
    for (Qz3dEntity* e :
         {static_cast<Qz3dEntity*>(camera), static_cast<Qz3dEntity*>(spot), static_cast<Qz3dEntity*>(point)})
        rc_->AddObject(e);
    rc_->PrepareCameras();
    WyVector dir, up;
    camera->GetOrientation(&dir, &up);
    EXPECT_NEAR(dir.x, 1.0f, 1e-5f);
    spot->GetOrientation(&dir, &up);
    EXPECT_NEAR(dir.x, 1.0f, 1e-5f);
    point->GetOrientation(&dir, &up);
    // The point light has the same target but still faces along z.
    EXPECT_NEAR(dir.z, 1.0f, 1e-5f) << "a point light is not turned";
}
