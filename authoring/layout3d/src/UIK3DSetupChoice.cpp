// The setup editor that fits an object: frames, 3D objects, the camera of a
// camera target, the light of a light target, the curve of a curve point,
// then cameras, lights, curves, textures, meshes, materials, sprites, data
// arrays and sounds.
#include <cstdint>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKApp.h"

namespace {

// Turns a request to set up one object into an editor kind and up to two objects for the host to
// open. A camera or light target is swapped for the camera or light found to aim at it, and a
// curve point for its curve, so the class table tests the substitute. Entity flags give a
// provisional kind that a table match overrides, and without a kind nothing opens. Listeners are
// notified only when the host answers that the editor opened.
struct SetupKind {
    QZ_CLASSID cid;  // 0 for the kinds chosen by entity flags
    const char* name;
    std::uint32_t editorClass;
    std::uint32_t viewClass;
};

constexpr SetupKind kFrame{0, "FrameEditor", 0xC0000075, 0xC0000076};
constexpr SetupKind kObject{0, "3DObjectEditor", 0xC0000104, 0xC0000105};
// Tested in this order; a later match replaces an earlier choice.
constexpr SetupKind kChain[] = {
    {QZCID_CAMERA, "CameraEditor", 0xC0000071, 0xC0000072},
    {QZCID_LIGHT, "LightEditor", 0xC0000073, 0xC0000074},
    {QZCID_CURVE, "CurveEditor", 0xC0000077, 0xC0000078},
    {QZCID_TEXTURE, "TextureEditor", 0xC0000092, 0xC0000093},
    {QZCID_MESH, "MeshEditor", 0xC0000087, 0xC0000088},
    {QZCID_MATERIAL, "MaterialEditor", 0xC0000096, 0xC0000097},
    {QZCID_SPRITE3D, "Sprite3DEditor", 0xC0000085, 0xC0000086},
    {QZCID_SPRITE, "Sprite2DEditor", 0xC0000102, 0xC0000103},
    {QZCID_DATAARRAY, "DataArray Editor", 0xC000010E, 0xC000010F},
    {QZCID_WAVESOUND, "Sound Editor", 0xC0000023, 0xC0000033},
};

// The first target light of the scene whose target is `target`.
QzObject* LightOfTarget(QzScene* scene, QZ_ID target) {
    // The array belongs to this function and is freed at its single exit, so a return from inside
    // the loop would leak it; setting found ends the walk instead.
    QzObjectArray* list = CreateQzObjectArray();
    scene->ComputeObjectList(list, QZCID_LIGHT, 1);
    QzObject* found = nullptr;
    for (list->Reset(); !list->EndOfList() && !found; list->Next()) {
        QzObject* o = list->GetData();
        if (o && QzIsChildClassOf(o, QZCID_TARGETLIGHT) && static_cast<QzTargetLight*>(o)->GetTargetId() == target)
            found = o;
    }
    DeleteQzObjectArray(list);
    return found;
}

}  // namespace

void CUIK3DEditor::InvalidateCurrentView() {
    CUIK3DLayoutView* view = m_toolView ? m_toolView : GetLayoutView(0);
    if (view) view->m_invalidated = 1;
}

void CUIK3DEditor::OpenSetupForObject(QzObject* object, int page) {
    QzScene* scene = QzGetCurrentScene();
    CUIKAppServices* app = GetUIKApp();
    if (!object || !scene || !app || !app->GetNotificationCenter()) return;
    const SetupKind* kind = nullptr;
    const QZ_CLASSID own = object->GetClassID();
    // An object that fails this test keeps a null kind, so only the class table below can choose
    // its editor.
    if (own == QZCID_3DENTITY || own == QZCID_CHARACTER || own == QZCID_GRID ||
        QzIsChildClassOf(object, QZCID_3DOBJECT)) {
        const std::uint32_t flags =
            QzIsChildClassOf(object, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(object)->GetFlags() : 0;
        // The flags are tested in order: an entity with both 0x2 and 0x200 takes kFrame, and no
        // camera is looked up.
        if (flags & 0x2) {
            kind = &kFrame;
        } else if (flags & 0x200) {
            // A camera target opens the setup of its camera.
            if (m_cameras)
                for (m_cameras->Reset(); !m_cameras->EndOfList(); m_cameras->Next()) {
                    QzObject* c = m_cameras->GetData();
                    if (c && c->GetClassID() == QZCID_TARGETCAMERA &&
                        static_cast<QzTargetCamera*>(c)->GetTargetId() == object->GetID()) {
                        // Only the object changes here; kind stays null until the table matches
                        // the camera. The walk moves the cursor of the shared m_cameras, so a
                        // caller must not be partway through that list.
                        object = c;
                        break;
                    }
                }
        } else if (flags & 0x100) {
            if (QzObject* light = LightOfTarget(scene, object->GetID())) object = light;
        } else {
            kind = &kObject;
        }
    }
    if (QzIsChildClassOf(object, QZCID_CURVEPOINT))
        if (QzCurve* curve = static_cast<QzCurvePoint*>(object)->GetCurve()) object = curve;
    // The first match wins, so a row for a derived class has to stand above the row of its base. A
    // match also replaces a kFrame or kObject chosen from the flags.
    for (const SetupKind& k : kChain)
        if (QzIsChildClassOf(object, k.cid)) {
            kind = &k;
            break;
        }
    if (!kind) return;
    QzObject* second = nullptr;
    // This runs after the swaps, so asking for a target light's target gives the light as object
    // and the target as second.
    if (object->GetClassID() == QZCID_TARGETCAMERA) second = static_cast<QzTargetCamera*>(object)->GetTarget();
    if (QzIsChildClassOf(object, QZCID_TARGETLIGHT)) second = static_cast<QzTargetLight*>(object)->GetTarget();
    // The notification carries the object finally shown, which may not be the one passed in.
    if (Get3DEditorHost()->OpenSetupEditor(kind->name, kind->editorClass, kind->viewClass, object, second, page))
        SendUINotification(UINotify::SetupOpened, this, object);
}
