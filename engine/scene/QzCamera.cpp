// Cameras: view settings carried by an entity, roll about the viewing axis,
// state chunks and copies, and the scene layer's answers about cameras to
// the built-in operations.
#include "Qz2/QzCamera.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzCopySupport.h"

namespace {

// Stores a camera's view settings on top of an entity and moves them through copies, state chunks
// and files. The setters and the chunk reader share one rule: after a change upToDate_ is set to
// 0, so that a render context copies the settings to the device again. SaveState and Save write
// through one helper and differ in the blocks they ask for; ReadState and Load share one reader.
// Roll and ResetRoll leave the settings alone and work on the entity's matrix and axes.
QzObject* NewCamera() { return CreateQzCamera(nullptr); }
struct CameraFactory {
    CameraFactory() { QzRegisterObjectFactory(QZCID_CAMERA, &NewCamera); }
} cameraFactory;

// Accepts classes derived from the camera as well, and answers null for null or another class.
QzCamera* AsCamera(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_CAMERA)) ? static_cast<QzCamera*>(o) : nullptr;
}

}  // namespace

QzCamera* CreateQzCamera(const char* name) { return new (std::nothrow) QzCamera(name); }

QzCamera::QzCamera(const char* name) : Qz3dEntity(name) {}

QzCamera::~QzCamera() = default;

void QzCamera::SetFov(float fov) {
    // The flag is cleared even if the value is the same as before. CreateCopy and Copy rely on
    // this when they go through the setter.
    fov_ = fov;
    upToDate_ = 0;
}

void QzCamera::SetFrontPlane(float front) {
    frontPlane_ = front;
    upToDate_ = 0;
}

void QzCamera::SetBackPlane(float back) {
    backPlane_ = back;
    upToDate_ = 0;
}

void QzCamera::SetProjectionType(int type) {
    projectionType_ = type;
    upToDate_ = 0;
}

void QzCamera::SetOrthographicZoom(float zoom) {
    orthographicZoom_ = zoom;
    upToDate_ = 0;
}

void QzCamera::SetAspectRatio(int width, int height) {
    aspectWidth_ = width;
    aspectHeight_ = height;
    upToDate_ = 0;
}

void QzCamera::Roll(float angle) {
    // Without a moveable there is no local matrix to turn, so the call does nothing.
    if (!GetWyMoveable()) return;
    WyMatrix local;
    GetLocalMatrix(local);
    WyMatrix roll;
    Wy3DMatrixFromRotation(roll, WyVector(0.0f, 0.0f, 1.0f), angle);
    // The roll applies first: the camera turns about its own Z axis.
    WyMatrix rolled;
    Wy3DMultiplyMatrix(rolled, local, roll);
    SetLocalMatrix(rolled, 0);
}

// Keeps the viewing direction and rebuilds the other two axes from the world vertical, which
// removes the roll.
void QzCamera::ResetRoll() {
    if (!GetWyMoveable()) return;
    WyVector dir, up, right;
    GetOrientation(&dir, &up, &right, nullptr);
    // With dir = (0,0,1) this gives right = (1,0,0), and dir x right then gives up = (0,1,0). For
    // a unit direction the length is the sine of its angle to the vertical, so the 0.1 test below
    // catches angles under about 5.7 degrees. For dir = (0,1,0) the fallback gives right =
    // (-1,0,0).
    right = CrossProduct(WyVector(0.0f, 1.0f, 0.0f), dir);
    // Looking almost straight up or down, the vertical gives no usable
    // right axis: fall back on the world Z axis.
    if (Magnitude(right) < 0.1f) right = CrossProduct(WyVector(0.0f, 0.0f, 1.0f), dir);
    // The cross product of the two perpendicular axes completes the frame. right has not reached
    // unit length yet, but normalizing up makes that irrelevant here.
    up = Normalize(CrossProduct(dir, right));
    right = Normalize(right);
    SetOrientation(&dir, &up, &right, nullptr, 0);
}

// As an entity: a camera refers to nothing more.
static const bool kCameraDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzCamera), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzCamera::Notify(int kind, QZ_ID id, int arg) {
    const int answer = Qz3dEntity::Notify(kind, id, arg);
    return kind == QZNOTIFY_GETSIZE ? answer + 32 : answer;
}

QZERROR QzCamera::Copy(QzCopyContext* context) {
    const QZERROR r = qzcopy::Begin(
        context, [] { return CreateQzCamera(nullptr); }, [this](QzCopyContext* c) { return Qz3dEntity::Copy(c); });
    if (r != QZ_OK) return r;
    QzCamera* target = AsCamera(*context->target);
    // A target that is not a camera has had its entity part copied, which counts as success.
    if (!target) return QZ_OK;
    qzcopy::Callback(this, context, target, QZCID_CAMERA);
    // The field of view goes through the setter rather than by assignment, so the target is also
    // marked for a fresh copy to the device.
    target->SetFov(fov_);
    return QZ_OK;
}

QZERROR QzCamera::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_CAMERA, [&] { return CreateQzCamera(name); }); r != QZ_OK) return r;
    const QZERROR r = Qz3dEntity::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    static_cast<QzCamera*>(*out)->SetFov(fov_);
    return QZ_OK;
}

namespace {

// Writes the blocks picked by the mask; the values come as arguments because this is not a member.
// Blocks with two values, aspect and planes, must keep the order that ReadCameraPart reads them
// in.
void WriteCameraPart(QzStateChunk* c, std::uint32_t flags, float fov, int projection, float zoom, int aspectW,
                     int aspectH, float front, float back) {
    if (flags & QZCAMERA_CHUNK_FOV) {
        c->WriteIdentifier(QZCAMERA_CHUNK_FOV);
        c->WriteFloat(fov);
    }
    if (flags & QZCAMERA_CHUNK_PROJECTION) {
        c->WriteIdentifier(QZCAMERA_CHUNK_PROJECTION);
        c->WriteInt(projection);
    }
    if (flags & QZCAMERA_CHUNK_ZOOM) {
        c->WriteIdentifier(QZCAMERA_CHUNK_ZOOM);
        c->WriteFloat(zoom);
    }
    if (flags & QZCAMERA_CHUNK_ASPECT) {
        c->WriteIdentifier(QZCAMERA_CHUNK_ASPECT);
        c->WriteInt(aspectW);
        c->WriteInt(aspectH);
    }
    if (flags & QZCAMERA_CHUNK_PLANES) {
        c->WriteIdentifier(QZCAMERA_CHUNK_PLANES);
        c->WriteFloat(front);
        c->WriteFloat(back);
    }
}

// Save uses this full set. A new camera block has to be added here too, or it would appear in
// state chunks but be left out of files.
constexpr std::uint32_t kAllCameraParts = QZCAMERA_CHUNK_FOV | QZCAMERA_CHUNK_PROJECTION | QZCAMERA_CHUNK_ZOOM |
                                          QZCAMERA_CHUNK_ASPECT | QZCAMERA_CHUNK_PLANES;

}  // namespace

QzStateChunk* QzCamera::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CAMERA, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    WriteCameraPart(c, flags, fov_, projectionType_, orthographicZoom_, aspectWidth_, aspectHeight_, frontPlane_,
                    backPlane_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzCamera::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CAMERA, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    // The caller's mask reaches the entity part; the camera part is written whole.
    WriteCameraPart(c, kAllCameraParts, fov_, projectionType_, orthographicZoom_, aspectWidth_, aspectHeight_,
                    frontPlane_, backPlane_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

// Blocks are optional: a missing one leaves its setting untouched, and if none is found the
// device's copy of the settings still counts as current.
void QzCamera::ReadCameraPart(QzStateChunk* c) {
    bool read = false;
    if (c->SeekIdentifier(QZCAMERA_CHUNK_FOV)) {
        fov_ = c->ReadFloat();
        read = true;
    }
    if (c->SeekIdentifier(QZCAMERA_CHUNK_PROJECTION)) {
        projectionType_ = c->ReadInt();
        read = true;
    }
    if (c->SeekIdentifier(QZCAMERA_CHUNK_ZOOM)) {
        orthographicZoom_ = c->ReadFloat();
        read = true;
    }
    if (c->SeekIdentifier(QZCAMERA_CHUNK_ASPECT)) {
        aspectWidth_ = c->ReadInt();
        aspectHeight_ = c->ReadInt();
        read = true;
    }
    if (c->SeekIdentifier(QZCAMERA_CHUNK_PLANES)) {
        frontPlane_ = c->ReadFloat();
        backPlane_ = c->ReadFloat();
        read = true;
    }
    // Settings read back (a scene's initial values, an undo) have not
    // reached the device: a render context must copy them again.
    if (read) upToDate_ = 0;
}

QZERROR QzCamera::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::ReadState(chunk);
    ReadCameraPart(chunk);
    return QZ_OK;
}

QZERROR QzCamera::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    ReadCameraPart(chunk);
    return QZ_OK;
}

float QzSceneSubsystem::CameraGetFov(QzObject* camera) {
    // The object may be null or of another class; the answer is then 0.
    QzCamera* c = AsCamera(camera);
    return c ? c->GetFov() : 0.0f;
}
