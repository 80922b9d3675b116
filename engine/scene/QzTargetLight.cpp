// Target lights: a light bound to the entity it shines at.
#include "Qz2/QzTargetLight.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzLightTarget.h"

namespace {

// Gives a light a target entity in the same way as the target camera: the overrides forward to
// qztarget::Targeted, and a traits struct tells that template it is dealing with lights. The field
// target_ is the state handed to it for setting, notification, saving and loading. Scene changes
// and pre-saving pass the light alone.
QzObject* NewTargetLight() { return CreateQzTargetLight(nullptr); }
struct TargetLightFactory {
    // Runs before main as the static object is built, which lets the class table create target
    // lights by class ID.
    TargetLightFactory() { QzRegisterObjectFactory(QZCID_TARGETLIGHT, &NewTargetLight); }
} targetLightFactory;

// Base tells the template which class lies beneath the target handling, here QzLight. The class
// ID, mark and chunk identifier belong to this class and must not be swapped with the camera's.
struct TargetLightKind {
    using Self = QzTargetLight;
    using Base = QzLight;
    static constexpr QZ_CLASSID kClass = QZCID_TARGETLIGHT;
    static constexpr std::uint32_t kMark = QZENTITY_TARGETLIGHT;
    static constexpr std::uint32_t kChunk = QZTARGETLIGHT_CHUNK_TARGET;
    static Self* Create(const char* name) { return CreateQzTargetLight(name); }
};
using TargetedLight = qztarget::Targeted<TargetLightKind>;

}  // namespace

// Allocation failure gives null instead of an exception, so callers must test the result.
QzTargetLight* CreateQzTargetLight(const char* name) { return new (std::nothrow) QzTargetLight(name); }

QzTargetLight::QzTargetLight(const char* name) : QzLight(name) {}

QzTargetLight::~QzTargetLight() = default;

void QzTargetLight::SetTarget(Qz3dEntity* target) { TargetedLight::Set(this, target_, target); }

// Resolved through EntityOf at each call, in step with whatever target_ holds at that moment.
Qz3dEntity* QzTargetLight::GetTarget() { return qztarget::EntityOf(target_); }

// As an entity, and its target: any entity, heard by its class or, a
// frame or 3D object, because the target is noted as held whenever set.
static const bool kTargetLightDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzTargetLight), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzTargetLight::Notify(int kind, QZ_ID id, int arg) { return TargetedLight::Notify(this, target_, kind, id, arg); }

QZERROR QzTargetLight::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzTargetLight::CreateCopy(char* name, QzObject** out) { return TargetedLight::CreateCopy(this, name, out); }

QzStateChunk* QzTargetLight::SaveState(std::uint32_t flags) { return TargetedLight::SaveState(this, target_, flags); }

QzStateChunk* QzTargetLight::Save(QzFile* file, std::uint32_t flags) {
    return TargetedLight::Save(this, target_, file, flags);
}

QZERROR QzTargetLight::ReadState(QzStateChunk* chunk) { return TargetedLight::ReadState(this, target_, chunk); }

QZERROR QzTargetLight::Load(QzStateChunk* chunk) { return TargetedLight::Load(this, target_, chunk); }

void QzTargetLight::PreSave(QzFile* file, std::uint32_t flags) { TargetedLight::PreSave(this, file, flags); }

void QzTargetLight::AddToScene(QzScene* scene, int dependencies) {
    TargetedLight::AddToScene(this, scene, dependencies);
}

void QzTargetLight::RemoveFromScene(QzScene* scene, int dependencies) {
    TargetedLight::RemoveFromScene(this, scene, dependencies);
}

QzObject* QzSceneSubsystem::TargetLightGetTarget(QzObject* light) { return TargetedLight::TargetOf(light); }

// The kernel's object is untyped, so it goes to the template unchanged rather than being cast to a
// light here.
void QzSceneSubsystem::TargetLightAddToSceneAlone(QzObject* light, QzScene* scene, int dependencies) {
    TargetedLight::AddToSceneAlone(light, scene, dependencies);
}
