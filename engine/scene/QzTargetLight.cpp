// Target lights: a light bound to the entity it shines at.
#include "Qz2/QzTargetLight.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzOperationLinks.h"
#include "scene/QzLightTarget.h"

namespace {

QzObject* NewTargetLight() { return CreateQzTargetLight(nullptr); }
struct TargetLightFactory {
    TargetLightFactory() { QzRegisterObjectFactory(QZCID_TARGETLIGHT, &NewTargetLight); }
} targetLightFactory;

}  // namespace

QzTargetLight* CreateQzTargetLight(const char* name) { return new (std::nothrow) QzTargetLight(name); }

QzTargetLight::QzTargetLight(const char* name) : QzLight(name) {}

QzTargetLight::~QzTargetLight() = default;

void QzTargetLight::SetTarget(Qz3dEntity* target) {
    if (target == this) return;
    qztarget::MoveTarget(target_, target ? target->GetID() : 0, QZENTITY_TARGETLIGHT);
}

Qz3dEntity* QzTargetLight::GetTarget() { return qztarget::EntityOf(target_); }

int QzTargetLight::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (target_ && id == target_) return 1;
        break;
    case QZNOTIFY_DELETE:
        if (target_ && id == target_) target_ = 0;
        break;
    case QZNOTIFY_GETSIZE:
        return QzLight::Notify(kind, id, arg) + 4;
    case QZNOTIFY_CHECK:
        if (target_ && !QzGetObject(target_)) target_ = 0;
        break;
    default:
        break;
    }
    return QzLight::Notify(kind, id, arg);
}

QZERROR QzTargetLight::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzTargetLight::CreateCopy(char* name, QzObject** out) {
    if (!out) return QZERR_INVALIDPARAMETER;
    if (*out) {
        const QZ_CLASSID cid = (*out)->GetClassID();
        if (cid == QZCID_TARGETLIGHT || !QzIsChildClassOf(cid, QZCID_TARGETLIGHT)) return QZERR_INVALIDPARAMETER;
    } else {
        *out = CreateQzTargetLight(name);
        if (!*out) return QZERR_OUTOFMEMORY;
    }
    QZERROR r = QzLight::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzTargetLight*>(*out);
    Qz3dEntity* targetCopy = nullptr;
    r = qztarget::CopyTarget(GetTarget(), name, &targetCopy);
    copy->SetTarget(targetCopy);
    return r;
}

QzStateChunk* QzTargetLight::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_TARGETLIGHT, QzLight::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZTARGETLIGHT_CHUNK_TARGET) {
        c->WriteIdentifier(QZTARGETLIGHT_CHUNK_TARGET);
        c->WriteObjectID(target_);
    }
    c->CloseChunk();
    return c;
}

QzStateChunk* QzTargetLight::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_TARGETLIGHT, QzLight::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(QZTARGETLIGHT_CHUNK_TARGET);
    c->WriteObjectID(target_);
    c->CloseChunk();
    return c;
}

QZERROR QzTargetLight::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzLight::ReadState(chunk);
    if (chunk->SeekIdentifier(QZTARGETLIGHT_CHUNK_TARGET))
        qztarget::MoveTarget(target_, chunk->ReadObjectID(), QZENTITY_TARGETLIGHT);
    return QZ_OK;
}

QZERROR QzTargetLight::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzLight::Load(chunk);
    if (chunk->SeekIdentifier(QZTARGETLIGHT_CHUNK_TARGET))
        qztarget::MoveTarget(target_, chunk->ReadObjectID(), QZENTITY_TARGETLIGHT);
    return QZ_OK;
}

void QzTargetLight::PreSave(QzFile* file, std::uint32_t flags) {
    QzLight::PreSave(file, flags);
    if (!file) return;
    if (Qz3dEntity* target = GetTarget()) file->SaveObject(target, flags);
}

void QzTargetLight::AddToScene(QzScene* scene, int dependencies) {
    QzLight::AddToScene(scene, dependencies);
    if (Qz3dEntity* target = GetTarget()) target->AddToScene(scene, dependencies);
}

void QzTargetLight::RemoveFromScene(QzScene* scene, int dependencies) {
    QzLight::RemoveFromScene(scene, dependencies);
    if (Qz3dEntity* target = GetTarget()) target->RemoveFromScene(scene, dependencies);
}

namespace qzoplink {
QzObject* TargetLightGetTarget(QzObject* light) {
    if (!light || !QzIsChildClassOf(light, QZCID_TARGETLIGHT)) return nullptr;
    return static_cast<QzTargetLight*>(light)->GetTarget();
}
}  // namespace qzoplink
