// Target cameras: a camera bound to the entity it looks at.
#include "Qz2/QzTargetCamera.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzOperationLinks.h"
#include "scene/QzLightTarget.h"

namespace {

QzObject* NewTargetCamera() { return CreateQzTargetCamera(nullptr); }
struct TargetCameraFactory {
    TargetCameraFactory() { QzRegisterObjectFactory(QZCID_TARGETCAMERA, &NewTargetCamera); }
} targetCameraFactory;

}  // namespace

QzTargetCamera* CreateQzTargetCamera(const char* name) { return new (std::nothrow) QzTargetCamera(name); }

QzTargetCamera::QzTargetCamera(const char* name) : QzCamera(name) {}

QzTargetCamera::~QzTargetCamera() = default;

void QzTargetCamera::SetTarget(Qz3dEntity* target) {
    if (target == this) return;
    qztarget::MoveTarget(target_, target ? target->GetID() : 0, QZENTITY_TARGETCAMERA);
}

Qz3dEntity* QzTargetCamera::GetTarget() { return qztarget::EntityOf(target_); }

int QzTargetCamera::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (target_ && id == target_) return 1;
        break;
    case QZNOTIFY_DELETE:
        if (target_ && id == target_) target_ = 0;
        break;
    case QZNOTIFY_GETSIZE:
        return QzCamera::Notify(kind, id, arg) + 4;
    case QZNOTIFY_CHECK:
        if (target_ && !QzGetObject(target_)) target_ = 0;
        break;
    default:
        break;
    }
    return QzCamera::Notify(kind, id, arg);
}

QZERROR QzTargetCamera::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzTargetCamera::CreateCopy(char* name, QzObject** out) {
    if (!out) return QZERR_INVALIDPARAMETER;
    if (*out) {
        const QZ_CLASSID cid = (*out)->GetClassID();
        if (cid == QZCID_TARGETCAMERA || !QzIsChildClassOf(cid, QZCID_TARGETCAMERA)) return QZERR_INVALIDPARAMETER;
    } else {
        *out = CreateQzTargetCamera(name);
        if (!*out) return QZERR_OUTOFMEMORY;
    }
    QZERROR r = QzCamera::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzTargetCamera*>(*out);
    Qz3dEntity* targetCopy = nullptr;
    r = qztarget::CopyTarget(GetTarget(), name, &targetCopy);
    copy->SetTarget(targetCopy);
    return r;
}

QzStateChunk* QzTargetCamera::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_TARGETCAMERA, QzCamera::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZTARGETCAMERA_CHUNK_TARGET) {
        c->WriteIdentifier(QZTARGETCAMERA_CHUNK_TARGET);
        c->WriteObjectID(target_);
    }
    c->CloseChunk();
    return c;
}

QzStateChunk* QzTargetCamera::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_TARGETCAMERA, QzCamera::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(QZTARGETCAMERA_CHUNK_TARGET);
    c->WriteObjectID(target_);
    c->CloseChunk();
    return c;
}

QZERROR QzTargetCamera::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzCamera::ReadState(chunk);
    if (chunk->SeekIdentifier(QZTARGETCAMERA_CHUNK_TARGET))
        qztarget::MoveTarget(target_, chunk->ReadObjectID(), QZENTITY_TARGETCAMERA);
    return QZ_OK;
}

QZERROR QzTargetCamera::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzCamera::Load(chunk);
    if (chunk->SeekIdentifier(QZTARGETCAMERA_CHUNK_TARGET))
        qztarget::MoveTarget(target_, chunk->ReadObjectID(), QZENTITY_TARGETCAMERA);
    return QZ_OK;
}

void QzTargetCamera::PreSave(QzFile* file, std::uint32_t flags) {
    QzCamera::PreSave(file, flags);
    if (!file) return;
    if (Qz3dEntity* target = GetTarget()) file->SaveObject(target, flags);
}

void QzTargetCamera::AddToScene(QzScene* scene, int dependencies) {
    QzCamera::AddToScene(scene, dependencies);
    if (Qz3dEntity* target = GetTarget()) target->AddToScene(scene, dependencies);
}

void QzTargetCamera::RemoveFromScene(QzScene* scene, int dependencies) {
    QzCamera::RemoveFromScene(scene, dependencies);
    if (Qz3dEntity* target = GetTarget()) target->RemoveFromScene(scene, dependencies);
}

namespace qzoplink {
QzObject* TargetCameraGetTarget(QzObject* camera) {
    if (!camera || !QzIsChildClassOf(camera, QZCID_TARGETCAMERA)) return nullptr;
    return static_cast<QzTargetCamera*>(camera)->GetTarget();
}
}  // namespace qzoplink
