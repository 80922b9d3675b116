// What the editor lets go of when an object is about to be deleted
// (notification 7): the selection and its copy, the lock, and a camera a
// view looks through.
#include "Layout3DFixture.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"

using l3dtest::Layout;

namespace {

class Forget : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    void AboutToDelete(QzObject* o) {
        SendUINotification(UINotify::ObjectDeleting, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())));
    }
};

TEST_F(Forget, ASelectedObjectLeavesTheSelectionWhichIsUnlocked) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 1, WyVector(3, 0, 0));
    editor->m_selection->InsertRear(a);
    editor->m_selection->InsertRear(b);
    editor->m_playHelpers->InsertRear(a);
    editor->SetSelectionLocked(1);
    uiktest::Recorder* changed = Listen(38);
    AboutToDelete(a);
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), b);
    EXPECT_EQ(editor->m_playHelpers->GetCount(), 0);
    EXPECT_EQ(editor->m_selectionLocked, 0);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 0);
    EXPECT_EQ(changed->heard, 1);
    // An object outside the selection changes neither.
    editor->SetSelectionLocked(1);
    Qz3dEntity* c = Cube("C", 1, WyVector(6, 0, 0));
    AboutToDelete(c);
    EXPECT_EQ(editor->m_selectionLocked, 1);
    EXPECT_EQ(changed->heard, 1);
}

TEST_F(Forget, AViewLosingItsCameraTakesTheNextOneOrTheFirst) {
    CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
    ASSERT_NE(cameras, nullptr);
    const int viewCameras = cameras->GetCount();
    QzCamera* one = Add(CreateQzCamera("One"));
    QzCamera* two = Add(CreateQzCamera("Two"));
    for (QzCamera* c : {one, two})
        SendUINotification(UINotify::ObjectCreated, nullptr,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(c->GetID())));
    ASSERT_EQ(cameras->GetCount(), viewCameras + 2);
    // The last entry goes: the one before takes its place; then only the
    // view cameras are left: the first entry.
    view->SetCameraId(two->GetID());
    AboutToDelete(two);
    EXPECT_EQ(view->GetCameraId(), one->GetID());
    EXPECT_EQ(cameras->GetCount(), viewCameras + 1);
    AboutToDelete(one);
    EXPECT_EQ(view->GetCameraId(), static_cast<QZ_ID>(cameras->GetItemData(0)));
    EXPECT_EQ(cameras->GetCurSel(), 0);
    EXPECT_EQ(view->m_invalidated, 1);
}

// A target about to go: a light's target takes its light out of the cone
// and player-mode lists (the light itself stays listed), and a camera's
// target leaves its camera without target.
TEST_F(Forget, ATargetAboutToGoLetsGoOfItsOwner) {
    QzTargetLight* light = Add(CreateQzTargetLight("Lamp"));
    Qz3dEntity* lightTarget = Add(CreateQz3dEntity("Lamp_Target"));
    light->SetTarget(lightTarget);
    QzTargetCamera* camera = Add(CreateQzTargetCamera("Eye"));
    Qz3dEntity* cameraTarget = Add(CreateQz3dEntity("Eye_Target"));
    camera->SetTarget(cameraTarget);
    for (QzObject* o : {static_cast<QzObject*>(light), static_cast<QzObject*>(lightTarget),
                        static_cast<QzObject*>(camera), static_cast<QzObject*>(cameraTarget)})
        scene->AddObjectToScene(o, 1);
    for (QzObjectArray* l : {editor->m_lights, editor->m_lightConesShown, editor->m_lightsShownInPlay})
        l->InsertRear(light);
    editor->m_lights->InsertRear(lightTarget);

    AboutToDelete(lightTarget);
    EXPECT_EQ(editor->m_lights->IDFind(lightTarget->GetID()), nullptr);
    EXPECT_NE(editor->m_lights->IDFind(light->GetID()), nullptr);
    EXPECT_EQ(editor->m_lightConesShown->IDFind(light->GetID()), nullptr);
    EXPECT_EQ(editor->m_lightsShownInPlay->IDFind(light->GetID()), nullptr);

    AboutToDelete(cameraTarget);
    EXPECT_EQ(camera->GetTarget(), nullptr);
}

}  // namespace
