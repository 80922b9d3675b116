// Target cameras: a camera bound to the entity it looks at.
#include "Qz2/QzTargetCamera.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzLightTarget.h"

namespace {

// Gives a camera a target entity by forwarding its work to the shared template qztarget::Targeted,
// which a small traits struct adapts to cameras. The forwarders hand over the camera itself and,
// where the target is set, saved, loaded or checked in a notification, the target_ field as well.
// The kernel's two entry points at the end reach the same template with an untyped object.
QzObject* NewTargetCamera() { return CreateQzTargetCamera(nullptr); }
struct TargetCameraFactory {
    // Registration happens during static initialisation, as a side effect of the static object
    // below.
    TargetCameraFactory() { QzRegisterObjectFactory(QZCID_TARGETCAMERA, &NewTargetCamera); }
} targetCameraFactory;

// The template takes its types, class ID, entity mark and chunk identifier from here. The target
// light supplies a struct of the same shape, so a member the template newly needs must be added to
// both.
struct TargetCameraKind {
    using Self = QzTargetCamera;
    using Base = QzCamera;
    static constexpr QZ_CLASSID kClass = QZCID_TARGETCAMERA;
    static constexpr std::uint32_t kMark = QZENTITY_TARGETCAMERA;
    static constexpr std::uint32_t kChunk = QZTARGETCAMERA_CHUNK_TARGET;
    static Self* Create(const char* name) { return CreateQzTargetCamera(name); }
};
using TargetedCamera = qztarget::Targeted<TargetCameraKind>;

}  // namespace

// Returns null when memory runs out, and both the factory and the template's Create pass that null
// on.
QzTargetCamera* CreateQzTargetCamera(const char* name) { return new (std::nothrow) QzTargetCamera(name); }

QzTargetCamera::QzTargetCamera(const char* name) : QzCamera(name) {}

QzTargetCamera::~QzTargetCamera() = default;

void QzTargetCamera::SetTarget(Qz3dEntity* target) { TargetedCamera::Set(this, target_, target); }

// The stored target_ is not handed out as it is; EntityOf turns it into an entity on each call.
Qz3dEntity* QzTargetCamera::GetTarget() { return qztarget::EntityOf(target_); }

// As an entity, and its target: any entity, heard by its class or, a
// frame or 3D object, because the target is noted as held whenever set.
static const bool kTargetCameraDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzTargetCamera), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzTargetCamera::Notify(int kind, QZ_ID id, int arg) { return TargetedCamera::Notify(this, target_, kind, id, arg); }

QZERROR QzTargetCamera::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzTargetCamera::CreateCopy(char* name, QzObject** out) { return TargetedCamera::CreateCopy(this, name, out); }

QzStateChunk* QzTargetCamera::SaveState(std::uint32_t flags) { return TargetedCamera::SaveState(this, target_, flags); }

QzStateChunk* QzTargetCamera::Save(QzFile* file, std::uint32_t flags) {
    return TargetedCamera::Save(this, target_, file, flags);
}

QZERROR QzTargetCamera::ReadState(QzStateChunk* chunk) { return TargetedCamera::ReadState(this, target_, chunk); }

QZERROR QzTargetCamera::Load(QzStateChunk* chunk) { return TargetedCamera::Load(this, target_, chunk); }

// Unlike Save, this passes no target_, so the template has only the camera to work from.
void QzTargetCamera::PreSave(QzFile* file, std::uint32_t flags) { TargetedCamera::PreSave(this, file, flags); }

void QzTargetCamera::AddToScene(QzScene* scene, int dependencies) {
    TargetedCamera::AddToScene(this, scene, dependencies);
}

void QzTargetCamera::RemoveFromScene(QzScene* scene, int dependencies) {
    TargetedCamera::RemoveFromScene(this, scene, dependencies);
}

QzObject* QzSceneSubsystem::TargetCameraGetTarget(QzObject* camera) { return TargetedCamera::TargetOf(camera); }

void QzSceneSubsystem::TargetCameraAddToSceneAlone(QzObject* camera, QzScene* scene, int dependencies) {
    TargetedCamera::AddToSceneAlone(camera, scene, dependencies);
}
