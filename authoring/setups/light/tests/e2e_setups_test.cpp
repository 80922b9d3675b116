// End to end: a composition with a target camera and a target spot light is
// loaded; the author picks the 50 mm preset, types a hot spot of 45 and the
// camera's X, and drops a bitmap on the camera's setup; the composition is
// saved with its preview bitmaps, cleared and loaded again, and the values
// and the preview are back, in the engine and in the setups.
#include <filesystem>
#include <string>

#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "SetupFixture.h"
#include "host/PreviewBitmaps.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"
#include "setups/camera/CameraSetup.h"
#include "setups/light/LightSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGraphicItem.h"
#include "zelktest/TestSupport.h"

using namespace setuptest;

namespace {

class SetupsEndToEnd : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        GiveContext(64, 48);
        // As the authoring application runs the engine: files keep their
        // interface objects.
        QzSetInterfaceMode(1);
        ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
    }
    // Destroys the level and every object it holds; the previews go too.
    void Clear(QzLevel* what) {
        ReleaseSetups();
        DeleteAllPreviewBitmaps();
        ClearLevel(what);
    }
    CameraSetupView* OpenCamera(QzTargetCamera* camera) {
        CameraEditor* e = nullptr;
        auto* v = MakeSetup<CameraEditor, CameraSetupView>("CameraEditor", "Camera Setup", 900, 360, &e);
        if (v) Open(e, camera, camera->GetTarget());
        return v;
    }
    LightSetupView* OpenLight(QzTargetLight* light) {
        LightEditor* e = nullptr;
        auto* v = MakeSetup<LightEditor, LightSetupView>("LightEditor", "Light Setup", 900, 360, &e);
        if (v) Open(e, light, light->GetTarget());
        return v;
    }
    zelktest::TempDir dir;
};

TEST_F(SetupsEndToEnd, EditsAndThePreviewSurviveSaveAndReload) {
    // The composition.
    QzLevel* first = CreateQzLevel("Scene Level");
    QzTargetCamera* cam = CreateQzTargetCamera("Cam");
    Qz3dEntity* camTarget = CreateQz3dEntity("Cam_Target");
    cam->SetTarget(camTarget);
    cam->SetFov(1.0f);
    QzTargetLight* spot = CreateQzTargetLight("Spot");
    spot->SetType(static_cast<WYLIGHT_TYPE>(2));
    Qz3dEntity* spotTarget = CreateQz3dEntity("Spot_Target");
    spot->SetTarget(spotTarget);
    spot->SetHotSpot(0.3f);
    spot->SetFallOff(0.5f);
    for (QzObject* o : std::initializer_list<QzObject*>{cam, camTarget, spot, spotTarget}) first->AddObject(o);
    const std::string original = (dir / "scene.qcp").string(), edited = (dir / "edited.qcp").string();
    SaveLevel(original, first, false);
    Clear(first);

    // Loaded and edited in the setups.
    QzLevel* loaded = LoadLevel(original, true);
    ASSERT_NE(loaded, nullptr);
    auto* camera = FindIn<QzTargetCamera>(loaded, "Cam", QZCID_TARGETCAMERA);
    auto* light = FindIn<QzTargetLight>(loaded, "Spot", QZCID_TARGETLIGHT);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(camera->GetTarget(), nullptr);
    CameraSetupView* cameraView = OpenCamera(camera);
    LightSetupView* lightView = OpenLight(light);
    ASSERT_TRUE(cameraView && lightView);
    Choose(cameraView->GetPageWindow(), 142, 5);
    Commit(lightView->GetPageWindow(), 138, "45");
    Commit(cameraView->GetPageWindow(), 28, "1.5");
    auto* picture = new CBitmap;
    picture->CreateBitmap(24, 16, 1, 32, nullptr);
    auto* set = new CUIKEntitySet;
    auto* entity = new CUIKEntity(0, "Preview", "Bitmap", nullptr);
    entity->SetBitmap(picture);
    set->AddEntity(entity);
    cameraView->OnDrop(set);
    ASSERT_EQ(GetPreviewBitmap(camera->GetID()), picture);

    // Saved, cleared, loaded again.
    SaveLevel(edited, loaded, true);
    Clear(loaded);
    EXPECT_EQ(GetPreviewBitmapCount(), 0);
    QzLevel* again = LoadLevel(edited, true);
    ASSERT_NE(again, nullptr);
    camera = FindIn<QzTargetCamera>(again, "Cam", QZCID_TARGETCAMERA);
    light = FindIn<QzTargetLight>(again, "Spot", QZCID_TARGETLIGHT);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(camera->GetFov(), 0.691111f, 1e-6f);
    EXPECT_NEAR(light->GetHotSpot(), 0.785398f, 1e-6f);
    WyVector p;
    camera->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    cameraView = OpenCamera(camera);
    lightView = OpenLight(light);
    ASSERT_TRUE(cameraView && lightView);
    EXPECT_EQ(Text(cameraView->GetPageWindow(), 128), "39.5978");
    EXPECT_EQ(Text(cameraView->GetPageWindow(), 28), "1.5000");
    EXPECT_EQ(Text(lightView->GetPageWindow(), 138), "45");
    CBitmap* preview = GetPreviewBitmap(camera->GetID());
    ASSERT_NE(preview, nullptr);
    CUIKGraphicItem* snapshot = cameraView->GetWindow()->GetGraphicItem(kIdSnapshot);
    EXPECT_EQ(snapshot->GetBitmapObject(), preview);
    BITMAP bm{};
    preview->GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 24);
    EXPECT_EQ(bm.bmHeight, 16);
}

}  // namespace
