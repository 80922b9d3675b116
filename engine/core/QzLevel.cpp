// Levels: lists, level scene, scene launching, behavior callbacks, ray test
// and chunks.
#include "Qz2/QzLevel.h"

#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "WyVector.h"
#include "core/QzBehaviorCallbacks.h"
#include "core/QzCurrentScene.h"
#include "core/QzSceneServices.h"
#include "core/QzServiceManagers.h"
#include "sys/guard.h"

namespace {

constexpr std::uint32_t kIdLists = 0x20000000u;
constexpr std::uint32_t kIdScenes = 0x80000000u;

QzObject* NewLevel() { return CreateQzLevel(nullptr); }
struct LevelFactory {
    LevelFactory() { QzRegisterObjectFactory(QZCID_LEVEL, &NewLevel); }
} gLevelFactory;

// Turns a looked-up object into its class, giving null both when the lookup found nothing and when
// the object is of another class.
template <class T>
T* Typed(QzObject* o, QZ_CLASSID cid) {
    return (o && QzIsChildClassOf(o, cid)) ? static_cast<T*>(o) : nullptr;
}

const char* FaultText(unsigned int code) {
    switch (code) {
    case 0xC0000005u:
        return "Access Violation";
    case 0xC000001Du:
        return "Illegal Instruction";
    case 0xC0000094u:
        return "Integer Divide by 0";
    default:
        return "Exception Error";
    }
}

// Activates only the scripts whose type is 1. Null is accepted, so callers can pass the result of
// a failed lookup straight in.
void ActivateTypeOneScripts(QzBeObject* o) {
    if (!o) return;
    for (int i = 0; i < o->GetScriptCount(); ++i) {
        QzBehavior* s = o->GetScript(i);
        if (s && s->GetType() == 1) s->Activate(1, 1);
    }
}

}  // namespace

QzLevel* CreateQzLevel(const char* name) { return new (std::nothrow) QzLevel(name); }

// A level makes its own scene at once, so Load already has a level scene into which it can read
// the saved state.
QzLevel::QzLevel(const char* name) : QzBeObject(name) {
    SetPriority(32000);
    CreateLevelScene();
}

QzLevel::~QzLevel() { qzcurrentscene::Changed(); }

void QzLevel::CreateLevelScene() {
    // Nothing is done while the level scene's id still resolves, so an existing scene is never
    // replaced.
    if (QzGetObject(levelScene_)) return;
    QzScene* scene = CreateQzScene(GetName());
    if (!scene) {
        levelScene_ = currentScene_ = 0;
        qzcurrentscene::Changed();
        return;
    }
    scene->SetLevel(this);
    // The new scene is also the current one until another is launched. It is not entered in
    // scenes_; levelScene_ alone refers to it.
    levelScene_ = currentScene_ = scene->GetID();
    qzcurrentscene::Changed();
}

// Scenes are held by id and looked up on each call, so a deleted scene gives null here rather than
// a stale pointer.
QzScene* QzLevel::GetLevelScene() { return Typed<QzScene>(QzGetObject(levelScene_), QZCID_SCENE); }
QzScene* QzLevel::GetCurrentScene() { return Typed<QzScene>(QzGetObject(currentScene_), QZCID_SCENE); }

QZERROR QzLevel::SetNextActiveScene(QzScene* scene, int reset, int resume) {
    // Only records the request; the switch takes place when PreProcess runs LaunchNextScene. A
    // null scene stores 0, which cancels a request still waiting.
    nextScene_ = scene ? scene->GetID() : 0;
    nextReset_ = reset;
    nextResume_ = resume;
    return QZ_OK;
}

// Switches scenes in a fixed order: managers are told, the behavior manager is emptied and the old
// scene is left while it is still current. Only then does currentScene_ change and the new scene
// launch its objects. The behavior callbacks and the managers' closing step come last, when the
// new scene is in place. A null scene stands for the level scene.
QZERROR QzLevel::LaunchScene(QzScene* scene, int reset, int resume) {
    if (!scene) scene = GetLevelScene();
    if (!scene) return QZERR_INVALIDPARAMETER;
    QzExecuteManagersPreLaunchScene();
    QzScene* current = GetCurrentScene();
    QzBehaviorManager* bm = QzGetBehaviorManager();
    bm->RemoveAllObjects();
    if (current) current->LeaveScene(&renderContexts_);
    // The request is cleared before the launch. Left in place it would make PreProcess launch the
    // same scene again each time, and cleared later it would wipe out a request made by a callback
    // during the launch.
    nextScene_ = 0;
    currentScene_ = scene->GetID();
    qzcurrentscene::Changed();
    // RemoveAllObjects has just emptied the behavior manager, so the level has to be put back if
    // it has something to run.
    if (GetScriptCount() > 0 || GetBehaviorCount() > 0) bm->AddObject(this);
    scene->LaunchObjects(&renderContexts_, reset, resume);
    QzGetAttributeManager()->RebuildSceneLists(scene);
    QzGetObjectManager()->FreeTexturesVideoMemory();
    if (QzIsPlaying() && QzGetInterfaceMode()) QzSendHostMessage(QZWM_LAUNCHSCENE, 0, 0);
    CallBehaviorCallbacks(QZCB_NEWSCENE, QZCBMASK_NEWSCENE);
    QzExecuteManagersPostLaunchScene();
    return QZ_OK;
}

QZERROR QzLevel::LaunchNextScene() {
    QzScene* next = Typed<QzScene>(QzGetObject(nextScene_), QZCID_SCENE);
    // No request, or a request for a scene deleted in the meantime, counts as success with nothing
    // to do.
    if (!next) return QZ_OK;
    return LaunchScene(next, nextReset_, nextResume_);
}

QZERROR QzLevel::PreProcess() { return LaunchNextScene(); }

// ---- render contexts ----

QZERROR QzLevel::AddRenderContext(QzRenderContext* rc, int front) {
    // This cast does not adjust the pointer, so it relies on the QzObject part lying at the very
    // start of a render context.
    auto* o = reinterpret_cast<QzObject*>(rc);
    // A context already held is left alone, which also keeps the level's objects from being handed
    // to it a second time.
    if (!o || renderContexts_.IDFind(o->GetID())) return QZ_OK;
    if (front)
        renderContexts_.InsertFront(o);
    else
        renderContexts_.InsertRear(o);
    QzSceneServices& sceneLayer = QzGetSceneServices();
    // A context that joins late is given the objects the level already holds.
    for (int i = 0; i < objects_.GetCount(); ++i)
        if (QzObject* obj = objects_.Seek(i)) sceneLayer.RenderContextAddObject(o, obj);
    return QZ_OK;
}

QZERROR QzLevel::RemoveRenderContext(QzRenderContext* rc) {
    auto* o = reinterpret_cast<QzObject*>(rc);
    if (!o) return QZERR_INVALIDPARAMETER;
    return renderContexts_.Remove(o->GetID()) ? QZ_OK : QZERR_NOTPRESENT;
}

QzRenderContext* QzLevel::GetRenderContext(int index) {
    if (index < 0 || index >= renderContexts_.GetCount()) return nullptr;
    return reinterpret_cast<QzRenderContext*>(renderContexts_.Seek(index));
}

// ---- ray test ----

Qz3dEntity* QzLevel::RayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal) {
    if (!point || !p1 || !p2) return nullptr;
    WyVector c, f, cn, fn;
    QzServiceManagers& services = QzGetServiceManagers();
    QzObject* hitC = services.CollisionRayIntersection(p1, p2, &c, normal ? &cn : nullptr, 0);
    QzObject* hitF = services.FloorRayIntersection(p1, p2, &f, normal ? &fn : nullptr);
    // The hit nearer to p1 wins. With the floor at distance 3 and the collision at 5 the floor is
    // taken; at equal distances the collision is kept. The tests run in this order so that `f` and
    // `c` are read only after a hit has filled them.
    bool floorWins = hitF && (!hitC || Magnitude(*p1 - f) < Magnitude(*p1 - c));
    if (floorWins) {
        *point = f;
        if (normal) *normal = fn;
        return reinterpret_cast<Qz3dEntity*>(hitF);
    }
    // With no hit at all, `point` and `normal` are left untouched.
    if (!hitC) return nullptr;
    *point = c;
    if (normal) *normal = cn;
    return reinterpret_cast<Qz3dEntity*>(hitC);
}

// ---- objects ----

QZERROR QzLevel::AddObject(QzObject* obj) {
    if (!obj || obj->GetClassID() == QZCID_LEVEL) return QZERR_INVALIDPARAMETER;
    objects_.AddIfNotHere(obj);
    // The level scene mirrors the level's objects: what enters objects_ is added there too, and
    // the removing methods undo both.
    if (QzScene* ls = GetLevelScene()) ls->AddObjectToScene(obj, 1);
    return QZ_OK;
}

void QzLevel::AddObjects(QzObject* const* objects, int count) {
    // The accepted objects are collected so that the level scene takes them in a single call
    // instead of one per object.
    std::vector<QzObject*> added;
    for (int i = 0; i < count; ++i) {
        QzObject* obj = objects[i];
        if (!obj || obj->GetClassID() == QZCID_LEVEL) continue;
        objects_.AddIfNotHere(obj);
        added.push_back(obj);
    }
    if (QzScene* ls = GetLevelScene()) ls->AddObjectsToScene(added.data(), static_cast<int>(added.size()), 1);
}

void QzLevel::AddObjectsAndPlaces(QzObject* const* objects, int count) {
    std::vector<QzObject*> added;
    for (int i = 0; i < count; ++i) {
        QzObject* obj = objects[i];
        if (!obj || obj->GetClassID() == QZCID_LEVEL) continue;
        // Places go into their own list and learn their level, unlike in AddObjects, which puts
        // whatever it accepts into objects_. Both kinds then enter the level scene together, in
        // the order given.
        if (QzIsChildClassOf(obj, QZCID_PLACE)) {
            places_.AddIfNotHere(obj);
            static_cast<QzPlace*>(obj)->SetLevel(this);
        } else {
            objects_.AddIfNotHere(obj);
        }
        added.push_back(obj);
    }
    if (QzScene* ls = GetLevelScene()) ls->AddObjectsToScene(added.data(), static_cast<int>(added.size()), 1);
}

QZERROR QzLevel::RemoveObject(QzObject* obj) {
    if (!obj) return QZERR_INVALIDPARAMETER;
    // The removal doubles as the membership test, so the level scene is not touched for an object
    // the level does not hold.
    if (!objects_.Remove(obj->GetID())) return QZERR_NOTPRESENT;
    if (QzScene* ls = GetLevelScene()) ls->RemoveObjectFromScene(obj, 1);
    return QZ_OK;
}

QZERROR QzLevel::RemoveObject(QZ_ID id) {
    if (id == 0) return QZERR_INVALIDPARAMETER;
    if (!objects_.Remove(id)) return QZERR_NOTPRESENT;
    // The id may outlive its object: the list entry is removed in any case, and the scene step is
    // taken only if the object still exists.
    QzObject* obj = QzGetObject(id);
    QzScene* ls = GetLevelScene();
    if (ls && obj) ls->RemoveObjectFromScene(obj, 1);
    return QZ_OK;
}

QzObject* QzLevel::RemoveObject(int index) {
    if (index < 0 || index >= objects_.GetCount()) return nullptr;
    QzObject* obj = objects_.Seek(index);
    if (QzScene* ls = GetLevelScene(); ls && obj) ls->RemoveObjectFromScene(obj, 1);
    // RemoveAt works at the array's cursor, so the cursor is set immediately before it, after the
    // scene has been dealt with.
    objects_.PositionSeek(index);
    objects_.RemoveAt();
    return obj;
}

QzObject* QzLevel::GetObjectA(int index) {
    return (index >= 0 && index < objects_.GetCount()) ? objects_.Seek(index) : nullptr;
}

// Appends to `out` without clearing it. Places and scenes come from their own lists only when
// `cid` is that class or derives from it; a request for one of their base classes searches
// objects_ alone. There, `derived` chooses between an exact class match and derived classes as
// well.
QZERROR QzLevel::ComputeObjectList(QzObjectArray* out, QZ_CLASSID cid, int derived) {
    if (!out) return QZERR_INVALIDPARAMETER;
    if (QzIsChildClassOf(cid, QZCID_PLACE))
        for (int i = 0; i < places_.GetCount(); ++i)
            if (QzObject* o = places_.Seek(i)) out->InsertRear(o);
    if (QzIsChildClassOf(cid, QZCID_SCENE))
        for (int i = 0; i < scenes_.GetCount(); ++i)
            if (QzObject* o = scenes_.Seek(i)) out->InsertRear(o);
    for (int i = 0; i < objects_.GetCount(); ++i) {
        QzObject* o = objects_.Seek(i);
        if (!o) continue;
        QZ_CLASSID c = o->GetClassID();
        if (derived ? QzIsChildClassOf(c, cid) : c == cid) out->InsertRear(o);
    }
    return QZ_OK;
}

// ---- places and scenes ----

QZERROR QzLevel::AddPlace(QzPlace* place) {
    if (!place) return QZERR_INVALIDPARAMETER;
    places_.AddIfNotHere(place);
    place->SetLevel(this);
    if (QzScene* ls = GetLevelScene()) place->AddToScene(ls, 1);
    return QZ_OK;
}

QZERROR QzLevel::RemovePlace(QzPlace* place) {
    if (!place) return QZERR_INVALIDPARAMETER;
    if (!places_.IDFind(place->GetID())) return QZERR_NOTPRESENT;
    // The place's link to the level is cut along with the list entry, so it does not go on
    // pointing at a level that no longer lists it.
    place->SetLevel(nullptr);
    places_.Remove(place->GetID());
    if (QzScene* ls = GetLevelScene()) place->RemoveFromScene(ls, 1);
    return QZ_OK;
}

QzPlace* QzLevel::RemovePlace(int index) {
    if (index < 0 || index >= places_.GetCount()) return nullptr;
    auto* place = Typed<QzPlace>(places_.Seek(index), QZCID_PLACE);
    places_.PositionSeek(index);
    places_.RemoveAt();
    if (QzScene* ls = GetLevelScene(); ls && place) place->RemoveFromScene(ls, 1);
    return place;
}

QzPlace* QzLevel::GetPlace(int index) {
    return (index >= 0 && index < places_.GetCount()) ? Typed<QzPlace>(places_.Seek(index), QZCID_PLACE) : nullptr;
}

QZERROR QzLevel::AddScene(QzScene* scene) {
    if (!scene) return QZERR_INVALIDPARAMETER;
    scene->SetLevel(this);
    // Unlike objects and places, a scene is not added to the level scene.
    scenes_.AddIfNotHere(scene);
    return QZ_OK;
}

QZERROR QzLevel::RemoveScene(QzScene* scene) {
    if (!scene) return QZERR_INVALIDPARAMETER;
    if (!scenes_.IDFind(scene->GetID())) return QZERR_NOTPRESENT;
    scene->SetLevel(nullptr);
    scenes_.Remove(scene->GetID());
    return QZ_OK;
}

QzScene* QzLevel::RemoveScene(int index) {
    if (index < 0 || index >= scenes_.GetCount()) return nullptr;
    auto* scene = Typed<QzScene>(scenes_.Seek(index), QZCID_SCENE);
    scenes_.PositionSeek(index);
    scenes_.RemoveAt();
    return scene;
}

QzScene* QzLevel::GetScene(int index) {
    return (index >= 0 && index < scenes_.GetCount()) ? Typed<QzScene>(scenes_.Seek(index), QZCID_SCENE) : nullptr;
}

// ---- behavior callbacks and first play ----

void QzCallOwnedBehaviorCallbacks(int message, std::uint32_t mask, bool withArgument) {
    int count = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    QZ_ID* list = QzGetObjectsListByClassID(QZCID_BEHAVIOR);
    if (!list || count <= 0) return;
    // A callback may create or delete behaviors: walk a copy of the list.
    std::vector<QZ_ID> ids(list, list + count);
    for (int i = 0; i < count; ++i) {
        // An earlier callback may have deleted this behavior, hence the null test on the next
        // line. Behaviors created during the loop are not in the copy and are not called this
        // time.
        auto* b = static_cast<QzBehavior*>(QzGetObject(ids[i]));
        // One bit in common between the behavior's mask and `mask` is enough: a behavior mask of 6
        // answers to a mask of 2 but not to 1.
        if (!b || !b->GetOwner() || !(b->GetCallbackMask() & mask)) continue;
        QzBehaviorCallback callback = b->GetCallbackFunction();
        if (!callback) continue;
        void* argument = withArgument ? b->GetCallbackArgument() : nullptr;
        try {
            // A fault inside the callback comes out as a thrown code and is reported against its
            // behavior, as is a thrown text. The loop then goes on, so one failing callback does
            // not silence the rest.
            zsys::CallTranslatingFaults([&] { callback(message, b, argument); });
        } catch (unsigned int code) {
            ReportBehaviorError(b, FaultText(code), message, 1, 1);
        } catch (const char* text) {
            ReportBehaviorError(b, text, message, 1, 1);
        }
    }
}

void QzLevel::CallBehaviorCallbacks(int message, int mask) {
    QzCallOwnedBehaviorCallbacks(message, static_cast<std::uint32_t>(mask), true);
}

QZERROR QzLevel::ActivateAllScripts() {
    for (int i = 0; i < objects_.GetCount(); ++i)
        ActivateTypeOneScripts(Typed<QzBeObject>(objects_.Seek(i), QZCID_BEOBJECT));
    for (int i = 0; i < scenes_.GetCount(); ++i) ActivateTypeOneScripts(GetScene(i));
    for (int i = 0; i < places_.GetCount(); ++i) ActivateTypeOneScripts(GetPlace(i));
    ActivateTypeOneScripts(this);
    // Relaunches the current scene with reset and resume both set, or the level scene when there
    // is no current one. This comes after the activations so that the launch finds the scripts
    // already activated.
    return LaunchScene(GetCurrentScene(), 1, 1);
}

// ---- notifications and copies ----

int QzLevel::Notify(int kind, QZ_ID id, int arg) {
    QzObject* object = QzGetObject(id);
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (!object) return 0;
        // A level does not count as a user of itself; the base class answers instead.
        if (object == this) break;
        if (id == levelScene_ || scenes_.IDFind(id)) return 1;
        if (renderContexts_.IDFind(id) || places_.IDFind(id) || objects_.IDFind(id)) return 1;
        break;
    case QZNOTIFY_DELETE:
        // With the object gone its class cannot be read to choose a list, so the lists and scene
        // ids are all checked instead.
        if (!object) return Notify(QZNOTIFY_CHECK, 0, 0);
        if (object == this) break;
        // The level scene sits outside scenes_, so it is handled first and the notice ends here.
        // The same id may also be the current or the next scene, and those are cleared with it.
        if (id == levelScene_) {
            levelScene_ = 0;
            if (currentScene_ == id) {
                currentScene_ = 0;
                qzcurrentscene::Changed();
            }
            if (nextScene_ == id) nextScene_ = 0;
            return 1;
        }
        if (currentScene_ == id) {
            currentScene_ = 0;
            qzcurrentscene::Changed();
        }
        if (nextScene_ == id) nextScene_ = 0;
        switch (object->GetClassID()) {
        case QZCID_SCENE:
            scenes_.Remove(id);
            break;
        case QZCID_RENDERCONTEXT:
            renderContexts_.Remove(id);
            break;
        case QZCID_PLACE:
            places_.Remove(id);
            break;
        default:
            // The object read above: no second lookup of its id.
            RemoveObject(object);
            break;
        }
        break;
    case QZNOTIFY_GETSIZE:
        // With 2 places, 1 scene, 10 objects and 1 render context this adds 100 + 12 * 14 = 268 to
        // the base class's size.
        return QzBeObject::Notify(kind, id, arg) + 100 +
               12 * (places_.GetCount() + scenes_.GetCount() + objects_.GetCount() + renderContexts_.GetCount());
    case QZNOTIFY_CHECK:
        places_.Check();
        scenes_.Check();
        objects_.Check();
        renderContexts_.Check();
        if (!QzGetObject(levelScene_)) levelScene_ = 0;
        if (!QzGetObject(currentScene_)) {
            // Whoever follows the current scene is told whenever the id is cleared, here as in the
            // other places that change it.
            currentScene_ = 0;
            qzcurrentscene::Changed();
        }
        if (!QzGetObject(nextScene_)) nextScene_ = 0;
        break;
    default:
        break;
    }
    return QzBeObject::Notify(kind, id, arg);
}

QZERROR QzLevel::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_LEVEL, [&] { return CreateQzLevel(name); }); r != QZ_OK) return r;
    // The copy gets a level scene of its own from the constructor; the lists of objects, places
    // and scenes are not carried over here.
    return QzBeObject::CreateCopy(name, target);
}

// ---- chunks ----

QzStateChunk* QzLevel::SaveState(std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_LEVEL, QzBeObject::SaveState(flags));
    if (chunk) chunk->CloseChunk();
    return chunk;
}

QZERROR QzLevel::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::ReadState(chunk);
    return QZ_OK;
}

QzStateChunk* QzLevel::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_LEVEL, QzBeObject::Save(file, flags));
    if (!chunk) return nullptr;
    chunk->WriteIdentifier(kIdLists);
    // The three arrays follow one another under a single identifier with nothing to tell them
    // apart, so Load must read them in this same order.
    chunk->WriteObjectArray(&objects_);
    chunk->WriteObjectArray(&places_);
    chunk->WriteObjectArray(&scenes_);
    chunk->WriteIdentifier(kIdScenes);
    chunk->WriteObjectID(currentScene_);
    chunk->WriteObjectID(levelScene_);
    QzScene* ls = GetLevelScene();
    // The level scene's state travels inside the level's own chunk, with all flag bits set
    // whatever `flags` says. The temporary chunk is deleted here once it has been written.
    QzStateChunk* sceneState = ls ? ls->SaveState(0xFFFFFFFFu) : nullptr;
    chunk->WriteSubChunk(sceneState);
    DeleteQzStateChunk(sceneState);
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzLevel::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzBeObject::Load(chunk);
    if (chunk->SeekIdentifier(kIdLists)) {
        objects_.Clear();
        // Reading into a temporary array lets each entry be checked and repeats be dropped before
        // it reaches the level's own list. The same array then serves for places and scenes.
        QzObjectArray read;
        chunk->ReadObjectArray(&read);
        // A level holds no level among its objects.
        for (read.Reset(); !read.EndOfList(); read.Next())
            if (QZ_ID id = QzRefuseReference(read.GetDataId(), QZCID_LEVEL, QZCID_LEVEL)) objects_.AddIfNotHere(id);
        for (auto [list, holds] : {std::pair{&places_, QZCID_PLACE}, std::pair{&scenes_, QZCID_SCENE}}) {
            list->Clear();
            chunk->ReadObjectArray(&read, holds);
            for (read.Reset(); !read.EndOfList(); read.Next()) list->AddIfNotHere(read.GetDataId());
        }
    }
    if (chunk->SeekIdentifier(kIdScenes)) {
        currentScene_ = chunk->ReadObjectID(QZCID_SCENE);
        qzcurrentscene::Changed();
        // The id is read all the same, because the cursor has to move past it to reach the
        // sub-chunk.
        chunk->ReadObjectID();  // the level keeps its own level scene
        QzStateChunk* sceneState = chunk->ReadSubChunk();
        // Without a level scene there is nothing to read the state into.
        if (QzScene* ls = GetLevelScene(); ls && sceneState) ls->ReadState(sceneState);
        // The sub-chunk belongs to this method once read, and is freed even when there was no
        // scene to take it.
        DeleteQzStateChunk(sceneState);
    }
    return QZ_OK;
}

void QzLevel::PreSave(QzFile* file, std::uint32_t flags) {
    QzBeObject::PreSave(file, flags);
    if (!file) return;
    // The contents of the three lists are saved along with the level. The level scene is not
    // handed over separately, since Save embeds its state.
    file->SaveObjects(&objects_, flags);
    file->SaveObjects(&places_, flags);
    file->SaveObjects(&scenes_, flags);
}
