// Places: entity list, bounding box, scenes, copies and chunks.
#include "Qz2/QzPlace.h"

#include <algorithm>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzSceneServices.h"

namespace {

// Keeps a place's entities in an object list, its level and default camera as object ids, and a
// bounding box that is worked out on request. Adding or removing an entity updates its reference
// place, then the list, then the scenes the place is in, apart from the current level's scene. The
// ids are looked up at each use, and Notify clears them when their object is deleted. SaveState
// and Save write the three links after the base part of the chunk, and ReadChunk reads them back
// for both ReadState and Load.
constexpr std::uint32_t kIdEntities = 0x4000;
constexpr std::uint32_t kIdCamera = 0x2000;
constexpr std::uint32_t kIdLevel = 0x8000;
// Serves as infinity in an empty box, so coordinates are expected to lie between -1000000 and
// 1000000.
constexpr float kFar = 1000000.0f;

QzObject* NewPlace() { return CreateQzPlace(nullptr); }

// The global object registers the factory during static initialisation, so places can be made from
// their class id without a call from elsewhere.
struct PlaceRegistration {
    PlaceRegistration() { QzRegisterObjectFactory(QZCID_PLACE, &NewPlace); }
} gPlaceRegistration;

// Max below Min marks a box that holds nothing, and lets the first std::max and std::min against
// it take over the other box's values.
void InvertedBox(WyBbox& box) {
    box.Max = WyVector(-kFar, -kFar, -kFar);
    box.Min = WyVector(kFar, kFar, kFar);
}

// Null without a current level. Callers then leave out no scene, because they test each scene for
// null before comparing.
QzScene* CurrentLevelScene() {
    QzLevel* level = QzGetCurrentLevel();
    return level ? level->GetLevelScene() : nullptr;
}

}  // namespace

QzPlace* CreateQzPlace(const char* name) { return new (std::nothrow) QzPlace(name); }

QzPlace::QzPlace(const char* name) : QzBeObject(name) {
    InvertedBox(box_);
    SetPriority(20000);
}

QzPlace::~QzPlace() {
    level_ = camera_ = 0;
    entities_.Clear();
}

// Entities are behavioral objects (3D entities): they join scenes through
// their own way of joining, so a hierarchy follows its root.
void QzPlace::AddEntity(Qz3dEntity* entity) {
    // reinterpret_cast does not adjust the address, so this holds only while QzObject lies at the
    // very start of an entity.
    auto* o = reinterpret_cast<QzObject*>(entity);
    // A second add of the same entity ends here, so it is neither listed twice nor joined to the
    // scenes again.
    if (!o || entities_.IDSeek(o->GetID())) return;
    QzGetSceneServices().EntitySetReferencePlace(o, this);
    entities_.InsertRear(o);
    // Objects of other classes stay in the list but join no scene. The test also makes the
    // static_cast below valid.
    if (!QzIsChildClassOf(o, QZCID_BEOBJECT)) return;
    QzScene* skip = CurrentLevelScene();
    for (int i = 0; i < GetSceneCount(); ++i) {
        QzScene* scene = GetScene(i, nullptr);
        if (scene && scene != skip) QzObjectAddToScene(static_cast<QzBeObject*>(o), scene, 1);
    }
}

void QzPlace::RemoveEntity(Qz3dEntity* entity) {
    auto* o = reinterpret_cast<QzObject*>(entity);
    if (!o || !entities_.IDSeek(o->GetID())) return;
    QzGetSceneServices().EntitySetReferencePlace(o, nullptr);
    entities_.Remove(o->GetID());
    QzScene* skip = CurrentLevelScene();
    // Leaving a scene may change this place's scene list only through the
    // entity, so the list is walked by index as it stands.
    for (int i = 0; i < GetSceneCount(); ++i) {
        QzScene* scene = GetScene(i, nullptr);
        if (scene && scene != skip) scene->RemoveObjectFromScene(o, 1);
    }
}

QzObject* QzPlace::GetEntityObject(int index) {
    return (index >= 0 && index < entities_.GetCount()) ? entities_.Seek(index) : nullptr;
}

Qz3dEntity* QzPlace::GetEntity(int index) { return reinterpret_cast<Qz3dEntity*>(GetEntityObject(index)); }

QzLevel* QzPlace::GetLevel() {
    // The id may by now belong to no object, and only an object whose class is exactly QZCID_LEVEL
    // is handed out.
    QzObject* o = QzGetObject(level_);
    return (o && o->GetClassID() == QZCID_LEVEL) ? static_cast<QzLevel*>(o) : nullptr;
}

void QzPlace::SetLevel(QzLevel* level) { level_ = level ? level->GetID() : 0; }

QzCamera* QzPlace::GetDefaultCamera() { return reinterpret_cast<QzCamera*>(QzGetObject(camera_)); }

void QzPlace::SetDefaultCamera(QzCamera* camera) {
    camera_ = camera ? reinterpret_cast<QzObject*>(camera)->GetID() : 0;
}

void QzPlace::GetCurrentBoundingBox(WyBbox* out) const {
    // Gives the stored box as it is; entities added or moved since the last ComputeBoundingBox do
    // not show in it.
    if (out) *out = box_;
}

// Rebuilds the box as the union of the entities' boxes. Two entities reaching from -2 to 3 and
// from 1 to 8 in x give -2 to 8. When no entity has a box, the result stays inverted, with Min at
// 1000000 and Max at -1000000.
void QzPlace::ComputeBoundingBox() {
    InvertedBox(box_);
    WyBbox scratch;
    InvertedBox(scratch);
    QzSceneServices& sceneLayer = QzGetSceneServices();
    for (int i = 0; i < entities_.GetCount(); ++i) {
        QzObject* o = entities_.Seek(i);
        if (!o || !QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
        // An entity that answers no box is passed over, so whatever scratch still holds from an
        // earlier one is not merged.
        if (!sceneLayer.EntityGetBoundingBox(o, &scratch, 0)) continue;
        box_.Max.x = std::max(box_.Max.x, scratch.Max.x);
        box_.Max.y = std::max(box_.Max.y, scratch.Max.y);
        box_.Max.z = std::max(box_.Max.z, scratch.Max.z);
        box_.Min.x = std::min(box_.Min.x, scratch.Min.x);
        box_.Min.y = std::min(box_.Min.y, scratch.Min.y);
        box_.Min.z = std::min(box_.Min.z, scratch.Min.z);
    }
}

void QzPlace::AddToScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObjectAddToScene(this, scene, dependencies);
    for (int i = 0; i < entities_.GetCount(); ++i) {
        QzObject* o = entities_.Seek(i);
        if (o && QzIsChildClassOf(o, QZCID_BEOBJECT))
            QzObjectAddToScene(static_cast<QzBeObject*>(o), scene, dependencies);
    }
}

void QzPlace::RemoveFromScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    QzBeObjectRemoveFromScene(this, scene, dependencies);
    for (int i = 0; i < entities_.GetCount(); ++i) {
        QzObject* o = entities_.Seek(i);
        if (o && QzIsChildClassOf(o, QZCID_BEOBJECT))
            QzObjectRemoveFromScene(static_cast<QzBeObject*>(o), scene, dependencies);
    }
}

int QzPlace::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        // Id 0 means no object, and it is also what level_ and camera_ hold when unset, so without
        // the first test it would count as used.
        if (id != 0 && (id == level_ || id == camera_ || entities_.IDSeek(id))) return 1;
        break;
    case QZNOTIFY_DELETE:
        if (id == level_) level_ = 0;
        if (id == camera_) camera_ = 0;
        entities_.Remove(id);
        break;
    case QZNOTIFY_GETSIZE:
        // The base size plus a fixed part and 12 bytes an entity: three entities add 52 + 36 = 88.
        return QzBeObject::Notify(kind, id, arg) + 52 + 12 * entities_.GetCount();
    case QZNOTIFY_CHECK:
        if (!QzGetObject(level_)) level_ = 0;
        if (!QzGetObject(camera_)) camera_ = 0;
        // Like the two ids above, the list is brought in line with the objects that still exist.
        entities_.Check();
        break;
    default:
        break;
    }
    return QzBeObject::Notify(kind, id, arg);
}

QZERROR QzPlace::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_PLACE, [&] { return CreateQzPlace(name); }); r != QZ_OK) return r;
    return QzBeObject::CreateCopy(name, target);
}

QZERROR QzPlace::Copy(QzCopyContext* context) {
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    bool created = false;
    if (!*context->target) {
        *context->target = CreateQzPlace(nullptr);
        if (!*context->target) return QZERR_OUTOFMEMORY;
        created = true;
    }
    QZERROR result = QzBeObject::Copy(context);
    if (result != QZ_OK) {
        // Only a target made by this call is destroyed; one passed in by the caller stays with the
        // caller.
        if (created) {
            QzDestroyObject(*context->target);
            *context->target = nullptr;
        }
        return result;
    }
    QzObject* target = *context->target;
    if (context->callback && target && QzIsChildClassOf(target, QZCID_PLACE))
        context->callback(this, &context->firstFlags, &context->copyFlags, context->userData);
    return QZ_OK;
}

namespace {}  // namespace

QzStateChunk* QzPlace::SaveState(std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_PLACE, QzBeObject::SaveState(flags));
    if (!chunk) return nullptr;
    // Each section constant is both a flag bit and the section's identifier, so flags of 0x6000
    // write the entities and the camera but no level.
    if (flags & kIdEntities) {
        chunk->WriteIdentifier(kIdEntities);
        chunk->WriteObjectArray(&entities_);
    }
    if (flags & kIdCamera) {
        chunk->WriteIdentifier(kIdCamera);
        chunk->WriteObjectID(camera_);
    }
    if (flags & kIdLevel) {
        chunk->WriteIdentifier(kIdLevel);
        chunk->WriteObjectID(level_);
    }
    chunk->CloseChunk();
    return chunk;
}

QzStateChunk* QzPlace::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_PLACE, QzBeObject::Save(file, flags));
    if (!chunk) return nullptr;
    // A file gets all three sections whatever the flags, which here reach only the base class.
    chunk->WriteIdentifier(kIdEntities);
    chunk->WriteObjectArray(&entities_);
    chunk->WriteIdentifier(kIdCamera);
    chunk->WriteObjectID(camera_);
    chunk->WriteIdentifier(kIdLevel);
    chunk->WriteObjectID(level_);
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzPlace::ReadChunk(QzStateChunk* chunk, bool state) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    if (state)
        QzBeObject::ReadState(chunk);
    else
        QzBeObject::Load(chunk);
    // A section absent from the chunk leaves its field untouched, so a state saved with some of
    // the flags restores just those parts. The list is cleared only once its section is found.
    if (chunk->SeekIdentifier(kIdEntities)) {
        entities_.Clear();
        chunk->ReadObjectArray(&entities_, QZCID_3DENTITY);
        entities_.Check();
    }
    if (chunk->SeekIdentifier(kIdCamera)) camera_ = chunk->ReadObjectID(QZCID_CAMERA);
    if (chunk->SeekIdentifier(kIdLevel)) level_ = chunk->ReadObjectID(QZCID_LEVEL);
    return QZ_OK;
}

QZERROR QzPlace::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, true); }
QZERROR QzPlace::Load(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

void QzPlace::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    if (!file) return;
    // The camera is saved along with the place under the caller's flags, the entities with all
    // flag bits set. The level is not added here; Save writes just its id.
    if (QzObject* camera = QzGetObject(camera_)) file->SaveObject(camera, flags);
    file->SaveObjects(&entities_, 0xFFFFFFFFu);
}
