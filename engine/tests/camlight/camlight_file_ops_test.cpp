// Cameras and lights through composition files, and the built-in
// operation rows that read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CamlightSupport.h"
#include "OpsTestSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "WyColor.h"
#include "zelktest/TestSupport.h"

using opstest::Op;

namespace {

// Takes cameras and lights through save and load, through a level's scene and copying, and through
// the operations that read them. The file tests follow one path: build objects, save only the
// camera or light, destroy the originals, load, then look the objects up by name and class.
// Destroying them first matters, since a lookup could otherwise find an original and pass without
// the file. The operation test instead compares what each row outputs with the values set on live
// objects.
class CamlightFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    camlighttest::Engine engine_;
};

// Operations take and return objects as 32-bit signed ids, so both arguments and expected results
// go through this cast.
std::int32_t Id(QzObject* o) { return static_cast<std::int32_t>(o->GetID()); }

// Saves a single object and returns the first error from starting or the result of ending the
// save. The QzFile is deleted on either path.
QZERROR SaveOne(const std::string& path, QzObject* object) {
    QzFile* file = CreateQzFile();
    QZERROR r = file->StartSave(path.c_str(), 0);
    if (r == QZ_OK) {
        file->SaveObject(object, 0);
        r = file->EndSave();
    }
    DeleteQzFile(file);
    return r;
}

// Loads the whole file into the caller's array, which the caller creates and deletes.
QZERROR LoadAll(const std::string& path, QzObjectArray* array) {
    QzFile* file = CreateQzFile();
    const QZERROR r = file->Load(path.c_str(), array, 0);
    DeleteQzFile(file);
    return r;
}

}  // namespace

TEST_F(CamlightFiles, TargetCameraSavedAloneBringsItsTarget) {
    zelktest::TempDir dir;
    const std::string path = (dir / "cam.qcp").string();
    QzTargetCamera* cam = CreateQzTargetCamera("eye");
    Qz3dObject* aim = CreateQz3dObject("aim");
    aim->Set3dObjectFlags(0x1234);
    aim->SetPosition(0.0f, 0.0f, 20.0f);
    // The target is never handed to SaveOne; it can reach the file only through this reference.
    cam->SetTarget(aim);
    cam->SetFov(0.8f);
    cam->SetAspectRatio(16, 9);
    cam->SetFrontPlane(0.5f);
    ASSERT_EQ(SaveOne(path, cam), QZ_OK);
    QzDestroyObject(cam);
    QzDestroyObject(aim);
    // Proves the originals are gone, so that the lookups after the load can find only loaded
    // objects.
    ASSERT_EQ(QzGetObjectByName("aim"), nullptr);

    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadAll(path, array), QZ_OK);
    auto* loaded = static_cast<QzTargetCamera*>(QzGetObjectByNameAndClass("eye", QZCID_TARGETCAMERA));
    auto* target = static_cast<Qz3dObject*>(QzGetObjectByNameAndClass("aim", QZCID_3DOBJECT));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(target, nullptr);
    // Compares pointers, not names: the reference must have been turned into the object that came
    // from this load.
    EXPECT_EQ(loaded->GetTarget(), target);
    // The mark that an entity is a camera's target has to be there after loading too, not just the
    // camera's side of the link.
    EXPECT_NE(target->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    EXPECT_EQ(target->Get3dObjectFlags(), 0x1234u);
    EXPECT_FLOAT_EQ(loaded->GetFov(), 0.8f);
    EXPECT_FLOAT_EQ(loaded->GetFrontPlane(), 0.5f);
    int w = 0, h = 0;
    loaded->GetAspectRatio(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 9);
    WyVector p;
    target->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    DeleteQzObjectArray(array);
}

// A target camera and a target light may name each other (a file can say
// so): joining a level's scene, leaving it and copying each take the other
// once and end. Kept different on purpose: following a target stops at one
// already followed, where following on would recurse without end.
TEST_F(CamlightFiles, TargetsNamingEachOtherJoinLeaveAndCopyOnce) {
    QzTargetCamera* cam = CreateQzTargetCamera("eye");
    QzTargetLight* light = CreateQzTargetLight("lamp");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(light, nullptr);
    // Closes the loop: camera to light and light back to camera. The two assertions below make
    // sure neither call undid the other.
    cam->SetTarget(light);
    light->SetTarget(cam);
    ASSERT_EQ(cam->GetTarget(), light);
    ASSERT_EQ(light->GetTarget(), cam);
    QzLevel* level = CreateQzLevel("level");
    // The scene has to exist before GetLevelScene is asked for it and before objects join the
    // level.
    level->CreateLevelScene();
    QzScene* scene = level->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    // Only the camera is added, and below only the camera is removed; the light must follow both
    // times as its target.
    ASSERT_EQ(level->AddObject(cam), QZ_OK);
    EXPECT_NE(cam->IsInScene(scene, nullptr), 0);
    EXPECT_NE(light->IsInScene(scene, nullptr), 0);
    ASSERT_EQ(level->RemoveObject(cam), QZ_OK);
    EXPECT_EQ(cam->IsInScene(scene, nullptr), 0);
    EXPECT_EQ(light->IsInScene(scene, nullptr), 0);
    QzObject* copy = nullptr;
    // CreateCopy takes a non-const char*, hence the cast on the literal.
    ASSERT_EQ(cam->CreateCopy(const_cast<char*>("eye copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    auto* lightCopy = static_cast<QzTargetCamera*>(copy)->GetTarget();
    ASSERT_NE(lightCopy, nullptr);
    // A copy that still aimed at the original light would mean the target had been shared instead
    // of copied.
    EXPECT_NE(lightCopy, light) << "the target is copied once";
}

TEST_F(CamlightFiles, LightPropertiesSurviveAFile) {
    zelktest::TempDir dir;
    const std::string path = (dir / "light.qcp").string();
    QzTargetLight* light = CreateQzTargetLight("lamp");
    // A plain entity serves as the target here, where the camera test uses a 3D object.
    Qz3dEntity* aim = CreateQz3dEntity("spot");
    light->SetTarget(aim);
    light->SetType(WYLIGHT_SPOT);
    light->SetColor(std::uint32_t{0x00FF8000});
    light->SetRange(77.0f);
    light->SetHotSpot(0.3f);
    ASSERT_EQ(SaveOne(path, light), QZ_OK);
    QzDestroyObject(light);
    QzDestroyObject(aim);

    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadAll(path, array), QZ_OK);
    auto* loaded = static_cast<QzTargetLight*>(QzGetObjectByNameAndClass("lamp", QZCID_TARGETLIGHT));
    ASSERT_NE(loaded, nullptr);
    // Asserted before the name and flags are read through the pointer.
    ASSERT_NE(loaded->GetTarget(), nullptr);
    EXPECT_STREQ(loaded->GetTarget()->GetName(), "spot");
    EXPECT_NE(loaded->GetTarget()->GetFlags() & QZENTITY_TARGETLIGHT, 0u);
    EXPECT_EQ(loaded->GetType(), WYLIGHT_SPOT);
    EXPECT_EQ(loaded->GetColor(), 0x00FF8000u);
    EXPECT_FLOAT_EQ(loaded->GetRange(), 77.0f);
    EXPECT_FLOAT_EQ(loaded->GetHotSpot(), 0.3f);
    DeleteQzObjectArray(array);
}

// Each Op names an operation with its output and input types, A supplies the object's id and Do
// returns the output.
TEST_F(CamlightFiles, OperationRowsReadRealCamerasAndLights) {
    QzTargetCamera* cam = CreateQzTargetCamera("cam");
    QzTargetLight* light = CreateQzTargetLight("light");
    Qz3dEntity* a = CreateQz3dEntity("a");
    Qz3dEntity* b = CreateQz3dEntity("b");
    cam->SetFov(0.65f);
    cam->SetTarget(a);
    light->SetTarget(b);
    light->SetRange(42.0f);
    light->SetColor(std::uint32_t{0x00FF8000});

    EXPECT_FLOAT_EQ(Op(QZOP_GET_FIELD_OF_VIEW, "Float", "Camera").A(Id(cam)).Do<float>(), 0.65f);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_RANGE, "Float", "Light").A(Id(light)).Do<float>(), 42.0f);
    const WyColor c = Op(QZOP_GET_COLOR, "Color(r,g,b,a)", "Light").A(Id(light)).Do<WyColor>();
    // 0x00FF8000 splits into red FF, green 80, blue 00: 255/255 is 1, 128/255 is about 0.502, and
    // blue is 0.
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 0.0f) << "a light's colour has no alpha";
    EXPECT_EQ(Op(QZOP_GET_TARGET, "3D Entity", "Targeted Camera").A(Id(cam)).Do<std::int32_t>(), Id(a));
    EXPECT_EQ(Op(QZOP_GET_TARGET, "3D Entity", "Targeted Light").A(Id(light)).Do<std::int32_t>(), Id(b));
    // Without a target the output is left as it was.
    cam->SetTarget(nullptr);
    // Prior fills the output with 99 beforehand, so getting 99 back shows that nothing was
    // written, not even a zero.
    EXPECT_EQ(Op(QZOP_GET_TARGET, "3D Entity", "Targeted Camera").A(Id(cam)).Prior(std::int32_t{99}).Do<std::int32_t>(),
              99);
    // A plain entity is no camera: nothing is written.
    EXPECT_FLOAT_EQ(Op(QZOP_GET_FIELD_OF_VIEW, "Float", "Camera").A(Id(a)).Prior(3.0f).Do<float>(), 3.0f);
    // The casts give the list one element type; without them the four different pointer types
    // would not form a list to loop over.
    for (QzObject* x : {static_cast<QzObject*>(cam), static_cast<QzObject*>(light), static_cast<QzObject*>(a),
                        static_cast<QzObject*>(b)})
        QzDestroyObject(x);
}
