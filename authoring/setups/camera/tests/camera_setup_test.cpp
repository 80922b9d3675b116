// The camera setup on real cameras: what page 0 shows, and what each entry
// does to the camera.
#include <cmath>
#include <cstdlib>

#include "Qz2/QzCamera.h"
#include "Qz2/QzTargetCamera.h"
#include "SetupFixture.h"
#include "setups/camera/CameraSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKSimpleControls.h"

using namespace setuptest;

namespace {

class CameraSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        GiveContext(64, 48);
        camera = Add(CreateQzCamera("Cam"));
        camera->SetFov(90.0f * 0.017453292f);
        camera->SetAspectRatio(4, 3);
        camera->SetFrontPlane(1.0f);
        camera->SetBackPlane(1000.0f);
        view = MakeSetup<CameraEditor, CameraSetupView>("CameraEditor", "Camera Setup", 900, 360, &editor);
        ASSERT_NE(view, nullptr);
    }
    void OpenCamera(QzCamera* c, QzObject* target = nullptr) {
        Open(editor, c, target);
        page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
    }
    CUIKComboBox* Combo(UINT id) { return dynamic_cast<CUIKComboBox*>(page->GetControl(id)); }
    QzCamera* camera = nullptr;
    CameraEditor* editor = nullptr;
    CameraSetupView* view = nullptr;
    CUIKWindow* page = nullptr;
};

TEST_F(CameraSetupTest, AFieldOfView90ShowsFocal18AndNoPreset) {
    OpenCamera(camera);
    EXPECT_EQ(Text(page, 128), "90");
    EXPECT_EQ(Text(page, 140), "18");
    EXPECT_EQ(Combo(142)->GetCurSel(), -1);
    EXPECT_EQ(Text(page, 131), "4");
    EXPECT_EQ(Text(page, 132), "3");
    EXPECT_EQ(Text(page, 159), "1.3333");
    EXPECT_EQ(Combo(158)->GetCurSel(), 0) << "Normal";
    EXPECT_EQ(Check(page, 134), 0) << "perspective marked";
    EXPECT_EQ(Check(page, 135), 1);
    EXPECT_TRUE(page->GetGraphicItem("Ortho zoom", 145)->IsHidden());
}

TEST_F(CameraSetupTest, PresetsCarryTheirValuesAndTheAspectOnesSetTheRatio) {
    OpenCamera(camera);
    int width = 0, height = 0;
    view->GetPageSize(0, &width, &height);
    EXPECT_EQ(width, 820);
    EXPECT_EQ(height, 300);
    const DWORD focal[] = {15, 20, 24, 28, 35, 50, 85, 135, 200};
    ASSERT_EQ(Combo(142)->GetCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Combo(142)->GetItemData(i), focal[i]) << i;
    struct Case {
        DWORD data;
        int x, y;
    };
    const Case aspects[] = {{0x0403, 4, 3}, {0x1009, 16, 9}, {0x0703, 7, 3}, {0x1407, 20, 7}};
    ASSERT_EQ(Combo(158)->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Combo(158)->GetItemData(i), aspects[i].data) << i;
        Choose(page, 158, i);
        int x = 0, y = 0;
        camera->GetAspectRatio(x, y);
        EXPECT_EQ(x, aspects[i].x) << i;
        EXPECT_EQ(y, aspects[i].y) << i;
    }
}

TEST_F(CameraSetupTest, FocalEntriesSelectPresetsByTruncation) {
    OpenCamera(camera);
    struct Case {
        const char* typed;
        int preset;  // -1: none
    };
    for (const Case& c : {Case{"35.9", 4}, Case{"34.99", -1}, Case{"50", 5}, Case{"200.5", 8}}) {
        Commit(page, 140, c.typed);
        EXPECT_EQ(Combo(142)->GetCurSel(), c.preset) << c.typed;
        EXPECT_NEAR(camera->GetFov(), 2.0f * std::atan(18.0f / std::strtof(c.typed, nullptr)), 1e-6f) << c.typed;
    }
}

TEST_F(CameraSetupTest, The50mmPresetWritesItsFieldOfView) {
    OpenCamera(camera);
    Choose(page, 142, 5);
    EXPECT_EQ(Text(page, 128), "39.5978");
    EXPECT_EQ(Text(page, 140), "50");
    EXPECT_NEAR(camera->GetFov(), 0.691111f, 1e-6f);
}

TEST_F(CameraSetupTest, RatioEntriesSearchTwoIntegers) {
    OpenCamera(camera);
    struct Case {
        const char* typed;
        int x, y;
        const char* shown;
    };
    const Case cases[] = {{"1.7778", 25, 14, "1.7857"}, {"0.01", 1, 100, "0.0100"}, {"1.3333", 4, 3, "1.3333"},
                          {"2.8571", 20, 7, "2.8571"},  {"0.75", 3, 4, "0.7500"},   {"300000", 3, 4, "0.7500"},
                          {"-2", 3, 4, "0.7500"}};
    for (const Case& c : cases) {
        Commit(page, 159, c.typed);
        int x = 0, y = 0;
        camera->GetAspectRatio(x, y);
        EXPECT_EQ(x, c.x) << c.typed;
        EXPECT_EQ(y, c.y) << c.typed;
        EXPECT_EQ(Text(page, 159), c.shown) << c.typed;
    }
    EXPECT_EQ(Combo(158)->GetCurSel(), -1);
}

TEST_F(CameraSetupTest, AspectEntriesRefuseNonPositiveValues) {
    OpenCamera(camera);
    struct Case {
        const char* typed;
        int x;
        const char* shown;
    };
    for (const Case& c : {Case{"0", 4, "4"}, Case{"-3", 4, "4"}, Case{"16", 16, "16"}, Case{"4.7", 4, "4"}}) {
        Commit(page, 131, c.typed);
        int x = 0, y = 0;
        camera->GetAspectRatio(x, y);
        EXPECT_EQ(x, c.x) << c.typed;
        EXPECT_EQ(Text(page, 131), c.shown) << c.typed;
    }
}

TEST_F(CameraSetupTest, ClippingPlanesPullEachOtherAndRefuseZero) {
    camera->SetBackPlane(5000.0f);
    OpenCamera(camera);
    Commit(page, 129, "6000");
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 6000.0f);
    EXPECT_FLOAT_EQ(camera->GetBackPlane(), 6000.0f);
    EXPECT_EQ(Text(page, 130), "6000");
    Commit(page, 130, "0.5");
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetBackPlane(), 0.5f);
    for (const char* typed : {"0", "-1", "abc"}) {
        Commit(page, 129, typed);
        EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 0.5f) << typed;
        EXPECT_EQ(Text(page, 129), "0.5") << typed;
    }
}

TEST_F(CameraSetupTest, FieldsOfViewOutsideTheOpenRangeAreRefused) {
    OpenCamera(camera);
    for (const char* typed : {"0", "180", "200", "-5"}) {
        Commit(page, 128, typed);
        EXPECT_NEAR(camera->GetFov(), 90.0f * 0.017453292f, 1e-6f) << typed;
        EXPECT_EQ(Text(page, 128), "90") << typed;
    }
    Commit(page, 140, "0");
    EXPECT_EQ(Text(page, 140), "18");
    Commit(page, 128, "60");
    EXPECT_NEAR(camera->GetFov(), 60.0f * 0.017453292f, 1e-6f);
}

TEST_F(CameraSetupTest, TheZoomEntryReachesTheCamera) {
    OpenCamera(camera);
    Commit(page, 133, "3.5");
    EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), 3.5f);
}

// While playing, a selected camera's player-mode box stays marked and its
// membership stays; unselected, or while authoring, a click toggles both.
TEST_F(CameraSetupTest, ThePlayerModeBoxKeepsASelectedCameraWhilePlaying) {
    OpenCamera(camera);
    ExpectThePlayerModeBoxRules(camera, GetSetupLayout()->PlayerModeCameras(), 155,
                                [&] { return page = view->GetPageWindow(); });
}

TEST_F(CameraSetupTest, ProjectionBoxesSwitchTheOrthographicGroup) {
    OpenCamera(camera);
    Click(page, 135);
    EXPECT_EQ(camera->GetProjectionType(), 2);
    EXPECT_EQ(Check(page, 135), 0);
    EXPECT_EQ(Check(page, 134), 1);
    EXPECT_FALSE(page->GetGraphicItem("Ortho zoom", 145)->IsHidden());
    Click(page, 134);
    EXPECT_EQ(camera->GetProjectionType(), 1);
    EXPECT_TRUE(page->GetGraphicItem("Ortho zoom", 145)->IsHidden());
}

TEST_F(CameraSetupTest, DisplayListBoxesToggleMembership) {
    OpenCamera(camera);
    CUIKSetupLayout* layout = GetSetupLayout();
    Click(page, 143);
    EXPECT_NE(layout->ConeCameras()->PtrFind(camera), nullptr);
    EXPECT_EQ(Check(page, 143), 0);
    Click(page, 143);
    EXPECT_EQ(layout->ConeCameras()->PtrFind(camera), nullptr);
    Click(page, 155);
    EXPECT_NE(layout->PlayerModeCameras()->PtrFind(camera), nullptr);
}

TEST_F(CameraSetupTest, ATargetCameraShowsTheDistanceAndReadOnlyOrientation) {
    QzTargetCamera* tc = Add(CreateQzTargetCamera("TCam"));
    Qz3dEntity* target = Add(CreateQz3dEntity("TCam_Target"));
    tc->SetTarget(target);
    WyVector at(3.0f, 4.0f, 0.0f);
    target->SetPosition(&at);
    OpenCamera(tc, target);
    CUIKGraphicItem* distance = page->GetGraphicItem(164);
    CUIKString text;
    distance->GetText(&text);
    EXPECT_STREQ(text, "5.0000");
    EXPECT_FALSE(distance->IsHidden());
    EXPECT_TRUE(view->GetLineFlags() & 0x10);
    EXPECT_STREQ(view->GetName(), "Target Camera Setup");
    WyVector moved(0.0f, 0.0f, 12.0f);
    target->SetPosition(&moved);
    app.center->SendNotification(16, nullptr, target);
    distance->GetText(&text);
    EXPECT_STREQ(text, "12.0000");
    EXPECT_EQ(Text(page, 43), "12.0000");
}

TEST_F(CameraSetupTest, TheClippingPlanesShowInTheirOwnLines) {
    OpenCamera(camera);
    EXPECT_EQ(Text(page, 129), "1");
    EXPECT_EQ(Text(page, 130), "1000");
    for (UINT slider : {137u, 138u}) {
        auto* s = dynamic_cast<CUIKSlider*>(page->GetControl(slider));
        ASSERT_NE(s, nullptr) << slider;
        EXPECT_NEAR(s->GetPos(), slider == 137 ? 1.0f : 1000.0f, 50.0f) << slider;
    }
}

// A move of the camera also shows where its target stands: a tool that
// carries both tells of the camera alone.
TEST_F(CameraSetupTest, AMoveOfTheCameraRewritesTheTargetLines) {
    QzTargetCamera* tc = Add(CreateQzTargetCamera("TCam"));
    Qz3dEntity* target = Add(CreateQz3dEntity("TCam_Target"));
    tc->SetTarget(target);
    WyVector at(3.0f, 4.0f, 0.0f);
    target->SetPosition(&at);
    OpenCamera(tc, target);
    ASSERT_EQ(Text(page, 41), "3.0000");
    WyVector camAt(1.0f, 0.0f, 0.0f), targetAt(4.0f, 4.0f, 0.0f);
    tc->SetPosition(&camAt);
    target->SetPosition(&targetAt);
    app.center->SendNotification(16, nullptr, tc);
    EXPECT_EQ(Text(page, 28), "1.0000");
    EXPECT_EQ(Text(page, 41), "4.0000");
    CUIKString text;
    page->GetGraphicItem(164)->GetText(&text);
    EXPECT_STREQ(text, "5.0000");
}

TEST_F(CameraSetupTest, ToolNotificationsRewriteFieldOfViewAndZoom) {
    OpenCamera(camera);
    camera->SetFov(2.0f * std::atan(18.0f / 85.0f));
    app.center->SendNotification(1, nullptr, camera);
    EXPECT_EQ(Text(page, 140), "85");
    EXPECT_EQ(Combo(142)->GetCurSel(), 6);
    camera->SetOrthographicZoom(2.5f);
    app.center->SendNotification(2, nullptr, camera);
    EXPECT_EQ(Text(page, 133), "2.5");
    QzCamera* other = Add(CreateQzCamera("Other"));
    other->SetOrthographicZoom(1.0f);
    app.center->SendNotification(2, nullptr, other);
    EXPECT_EQ(Text(page, 133), "2.5");
}

}  // namespace
