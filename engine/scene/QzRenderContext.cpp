// Render contexts: set-up on a window or a texture, the attached objects,
// notifications, and the settings kept in the render engine's scene and
// device descriptions.
#include "Qz2/QzRenderContext.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzRenderFunctions.h"
#include "QzRenderContextPrivate.h"
#include "WyArray.h"
#include "WyColor.h"
#include "win/winuser.h"

namespace qzrender {
// Follows the back pointer that a render engine object carries to its scene object, the one stored
// through WyObject_SetQzObject. The null test comes first, so the result of an engine getter can
// be passed straight in, as GetTargetTexture does.
QzObject* EngineObjectOf(WyObject* object) {
    return object ? static_cast<QzObject*>(QzRenderCall(&Wy3DFunctionTable::WyObject_GetQzObject, object)) : nullptr;
}
}  // namespace qzrender

namespace {

// Accepts a class derived from cid as well as cid itself, and answers false for null, so a failed
// QzGetObject lookup can be tested without a check of its own. Places that need the exact class
// compare GetClassID directly instead.
bool IsOf(QzObject* object, QZ_CLASSID cid) { return object && QzIsChildClassOf(object->GetClassID(), cid); }

}  // namespace

QzRenderContext::QzRenderContext(const char* name) : QzObject(name) {}

// The order matters. DetachAll still needs the scene, and the background material and viewpoint,
// which wrap objects of the scene, are deleted before the scene and device themselves. Each member
// is tested, so a context whose Create failed halfway is released by the same path.
QzRenderContext::~QzRenderContext() {
    DetachAll();
    ClearPostSpriteRenderCallBacks();
    if (backgroundMaterial_) QzDeleteObject(backgroundMaterial_);
    if (viewpoint_) QzDeleteObject(viewpoint_);
    backgroundMaterial_ = viewpoint_ = 0;
    if (device_) QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteObject, device_);
    if (scene_) QzRenderCall(&Wy3DFunctionTable::Wy3DDeleteObject, scene_);
    device_ = scene_ = nullptr;
    // A later context created on the same window overwrites the window's user data with its own
    // address. The word is cleared only while it still points here, so that the newer context
    // stays reachable from its window.
    if (window_ && QzGetRenderContextOfWindow(window_) == this) SetWindowLongPtr(window_, GWL_USERDATA, 0);
    // A context deleted through the object manager leaves no id behind in
    // the manager's list, where a later object could take it over.
    if (QzRenderManager* manager = QzGetRenderManager()) manager->RemoveRenderContext(this);
}

// ---- set-up ----

QZERROR QzRenderContext::Create(HWND hwnd, const QZRECT& rect, int fullScreen, int bitsPerPixel, int driver) {
    // On failure the members already set stay set: nothing is undone here, and the destructor
    // releases the device and the window link. active_ becomes 1 only at the end of CommonSetUp.
    window_ = hwnd;
    fullScreen_ = fullScreen ? 1 : 0;
    // This is the link that QzGetRenderContextOfWindow reads back. The window holds one such
    // value, so a second context on the same window takes the place of the first.
    if (hwnd) SetWindowLongPtr(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    device_ = static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, WYCLASS_DEVICE, GetName()));
    if (!device_) return QZERR_RENDERENGINEERROR;
    QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, device_, this);
    int made = 0;
    // Only full screen takes its size from the rectangle: left 100, right 740, top 50 and bottom
    // 530 ask for 640 by 480. In a window the rectangle and bitsPerPixel are not used, and zeros
    // are passed in place of a position.
    if (fullScreen_)
        made = QzRenderCall(&Wy3DFunctionTable::WyDevice_CreateFullScreenDevice, GetWyDevice(), driver, hwnd,
                            rect.right - rect.left, rect.bottom - rect.top, bitsPerPixel);
    else
        made = QzRenderCall(&Wy3DFunctionTable::WyDevice_CreateDevice, GetWyDevice(), driver, hwnd, 0, 0);
    if (!made) return QZERR_RENDERENGINEERROR;
    return CommonSetUp();
}

// Same steps as the window form, with the engine drawing into the texture. window_ stays null, so
// the destructor has no window link to clear, and Notify ties the life of the context to that of
// the texture.
QZERROR QzRenderContext::Create(QzTexture* texture, int width, int height, int bitsPerPixel) {
    if (!texture) return QZERR_INVALIDPARAMETER;
    window_ = nullptr;
    fullScreen_ = 0;
    device_ = static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, WYCLASS_DEVICE, GetName()));
    if (!device_) return QZERR_NODEVICE;
    QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, device_, this);
    if (!QzRenderCall(&Wy3DFunctionTable::WyDevice_CreateDeviceOnTexture, GetWyDevice(), texture->GetWyTexture(), 0,
                      width, height, bitsPerPixel))
        return QZERR_RENDERENGINEERROR;
    return CommonSetUp();
}

// Shared second half of both Create methods, called once the device exists. The scene brings its
// own camera and background material, and these are wrapped in scene objects here rather than
// created anew.
QZERROR QzRenderContext::CommonSetUp() {
    scene_ = static_cast<WyObject*>(QzRenderCall(&Wy3DFunctionTable::Wy3DCreateObject, WYCLASS_SCENE, GetName()));
    if (!scene_) return QZERR_NOSCENEMANAGER;
    QzRenderCall(&Wy3DFunctionTable::WyObject_SetQzObject, scene_, this);
    // The scene's camera is wrapped as a plain Qz3dEntity, not as a QzCamera, and becomes the
    // viewpoint. It is therefore distinct from the attached camera, which the caller supplies
    // later.
    WyObject* camera = QzRenderCall(&Wy3DFunctionTable::WyScene_GetCamera, scene_);
    auto* viewpoint = new (std::nothrow)
        Qz3dEntity(camera ? QzRenderCall(&Wy3DFunctionTable::WyObject_GetName, camera) : nullptr, camera);
    WyObject* background = QzRenderCall(&Wy3DFunctionTable::WyScene_GetBackgroundMaterial, scene_);
    auto* material = new (std::nothrow)
        QzMaterial(background ? QzRenderCall(&Wy3DFunctionTable::WyObject_GetName, background) : nullptr, background);
    // Either allocation may have failed alone. Deleting a null pointer does nothing, so both can
    // be deleted without asking which one was made.
    if (!viewpoint || !material) {
        delete viewpoint;
        delete material;
        return QZERR_OUTOFMEMORY;
    }
    // The background material belongs to the context: internal to the
    // engine, never saved nor listed.
    material->SetBeObjectFlags(material->GetBeObjectFlags() | QZ_BEOBJECT_INTERNAL);
    // Writes through the scene description, so scene_ must already be set at this point.
    SetAmbientLight(0.3f, 0.3f, 0.3f);
    // Ids are kept instead of pointers. If either object is deleted elsewhere, the getters find
    // that the id no longer resolves and return null rather than a dangling address.
    viewpoint_ = viewpoint->GetID();
    backgroundMaterial_ = material->GetID();
    active_ = 1;
    return QZ_OK;
}

// The user data is cast without a check, so pass only windows whose GWL_USERDATA is left to the
// contexts. A window where the value was never set reads as 0 and gives null.
QzRenderContext* QzGetRenderContextOfWindow(HWND hwnd) {
    return hwnd ? reinterpret_cast<QzRenderContext*>(GetWindowLongPtr(hwnd, GWL_USERDATA)) : nullptr;
}

// ---- the object interface: a context is never copied or saved ----

QZERROR QzRenderContext::Copy(QzCopyContext*) { return QZERR_NOTIMPLEMENTED; }
QZERROR QzRenderContext::CreateCopy(char*, QzObject**) { return QZERR_NOTIMPLEMENTED; }
QzStateChunk* QzRenderContext::SaveState(std::uint32_t) { return nullptr; }
QZERROR QzRenderContext::ReadState(QzStateChunk*) { return QZERR_NOTIMPLEMENTED; }
QZERROR QzRenderContext::Load(QzStateChunk*) { return QZ_OK; }
void QzRenderContext::PreSave(QzFile*, std::uint32_t) {}

// ISUSED and GETSIZE are answered here. CHECK and most deletions first update the context's own
// lists and then go on to the base class.
int QzRenderContext::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        // ListOf chooses one list by class and the search is by id. An id that no longer resolves
        // gives a null object, hence no list and the answer 0.
        QzObjectArray* list = ListOf(QzGetObject(id));
        return (list && list->IDFind(id)) ? 1 : 0;
    }
    case QZNOTIFY_DELETE: {
        // The context's own deletion needs nothing here, since the destructor does the whole
        // clean-up.
        if (id == GetID()) return 0;
        QzObject* object = QzGetObject(id);
        // With the object already gone its class cannot be read, so RemoveObject is of no use. The
        // lists are swept instead, and the base class is told to check rather than to delete one
        // particular object.
        if (!object) {
            CleanLists();
            return QzObject::Notify(QZNOTIFY_CHECK, id, arg);
        }
        RemoveObject(object);
        if (object->GetClassID() == QZCID_TEXTURE && device_ && object == GetTargetTexture()) {
            // The context draws into the texture that goes: it goes too,
            // as the last thing it does.
            if (QzRenderManager* manager = QzGetRenderManager()) manager->RemoveRenderContext(this);
            // Nothing may touch a member after this call. Returning at once, instead of leaving
            // the switch, keeps the base class Notify from running on a destroyed context.
            QzDestroyObject(this);
            return 0;
        }
        break;
    }
    case QZNOTIFY_GETSIZE: {
        // Adds the engine's own figures for the device and scene to the base size and a fixed
        // amount. The attached objects are not counted.
        int size = QzObject::Notify(kind, id, arg) + 124;
        if (device_) size += QzRenderCall(&Wy3DFunctionTable::Wy3DGetObjectSize, device_);
        if (scene_) size += QzRenderCall(&Wy3DFunctionTable::Wy3DGetObjectSize, scene_);
        return size;
    }
    case QZNOTIFY_CHECK:
        CleanLists();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

void QzRenderContext::CleanLists() {
    sprites_.Check();
    entities_.Check();
    cameras_.Check();
    lights_.Check();
    // The attached camera is held by id outside the four lists, so it needs its own test. The
    // viewpoint and background material are not swept here, because their getters look the id up
    // on each call.
    if (attachedCamera_ && !QzGetObject(attachedCamera_)) attachedCamera_ = 0;
}

// ---- objects ----

void QzRenderContext::AddObject(QzObject* object) {
    // Without a scene nothing is taken, 2D entities included, even though those are kept only in
    // the context's own list.
    if (!object || !scene_) return;
    if (IsOf(object, QZCID_3DENTITY)) {
        auto* entity = static_cast<Qz3dEntity*>(object);
        // An entity with no engine object is still listed, so it shows up in the queries below,
        // but there is nothing to attach to the engine's scene.
        if (entity->GetWyMoveable())
            QzRenderCall(&Wy3DFunctionTable::WyScene_AttachObject, scene_, entity->GetWyMoveable());
        entities_.AddIfNotHere(object);
        // A camera or light is on two lists: entities_ and its own. ListOf and ComputeObjectList
        // count on this, and RemoveObject has to undo both entries.
        if (IsOf(object, QZCID_CAMERA)) cameras_.AddIfNotHere(object);
        if (IsOf(object, QZCID_LIGHT)) lights_.AddIfNotHere(object);
    } else if (IsOf(object, QZCID_2DENTITY)) {
        // Once only: an entity listed twice would be drawn twice.
        sprites_.AddIfNotHere(object);
    }
}

void QzRenderContext::AddObjectWithHierarchy(QzObject* object) {
    // Each entity before its children, a child's hierarchy before the next
    // child's, with the entities still to add on a stack of their own.
    std::vector<QzObject*> pending{object};
    while (!pending.empty()) {
        QzObject* o = pending.back();
        pending.pop_back();
        AddObject(o);
        // Also false for null. A null argument is thus popped once, ignored by AddObject, and the
        // loop ends.
        if (!IsOf(o, QZCID_3DENTITY)) continue;
        auto* entity = static_cast<Qz3dEntity*>(o);
        // Pushed last to first because the stack is popped from its end. With children 0, 1 and 2
        // the pushes are 2, 1, 0, so child 0 and everything below it is added before child 1 is
        // popped.
        for (int i = entity->GetChildrenCount() - 1; i >= 0; --i) pending.push_back(entity->GetChild(i));
    }
}

// Mirror of AddObject for a single object; children stay attached. The object must still be live,
// since its class and engine object are read, which is why Notify calls this only when the id
// still resolves.
void QzRenderContext::RemoveObject(QzObject* object) {
    if (!object) return;
    // The class is asked of the object once for every list it may be on.
    const QZ_CLASSID cid = object->GetClassID();
    if (QzIsChildClassOf(cid, QZCID_3DENTITY)) {
        auto* entity = static_cast<Qz3dEntity*>(object);
        if (scene_ && entity->GetWyMoveable())
            QzRenderCall(&Wy3DFunctionTable::WyScene_DetachObject, scene_, entity->GetWyMoveable());
        // The object was read just above: no lookup by address is needed
        // to tell whether it is live.
        entities_.RemoveReadable(object);
        if (QzIsChildClassOf(cid, QZCID_CAMERA)) {
            cameras_.RemoveReadable(object);
            // Done whether or not the camera was on the lists, as AttachViewpointToCamera does not
            // require the camera to have been added.
            if (object->GetID() == attachedCamera_) attachedCamera_ = 0;
        }
        if (QzIsChildClassOf(cid, QZCID_LIGHT)) lights_.RemoveReadable(object);
    } else if (QzIsChildClassOf(cid, QZCID_2DENTITY)) {
        sprites_.RemoveReadable(object);
    }
}

// Empties the lists and lets one engine call detach everything from the scene, instead of calling
// RemoveObject for each entry.
void QzRenderContext::DetachAll() {
    sprites_.Clear();
    entities_.Clear();
    cameras_.Clear();
    lights_.Clear();
    if (scene_) QzRenderCall(&Wy3DFunctionTable::WyScene_DetachAll, scene_);
}

// The most specific classes come first. Cameras and lights also count as 3D entities, so testing
// QZCID_3DENTITY earlier would send them to entities_ and the two smaller lists would never be
// chosen.
QzObjectArray* QzRenderContext::ListOf(QzObject* object) {
    if (IsOf(object, QZCID_CAMERA)) return &cameras_;
    if (IsOf(object, QZCID_LIGHT)) return &lights_;
    if (IsOf(object, QZCID_3DENTITY)) return &entities_;
    if (IsOf(object, QZCID_2DENTITY)) return &sprites_;
    return nullptr;
}

int QzRenderContext::IsObjectAttached(QzObject* object) {
    QzObjectArray* list = ListOf(object);
    return (list && list->PtrFind(object)) ? 1 : 0;
}

// A root is a listed entity with no parent at all; one whose parent exists but is not attached is
// left out. Roots go in at the front, so A, B, C come out as C, B, A. The array is not emptied
// first.
QZERROR QzRenderContext::ComputeRootObjects(QzObjectArray* array) {
    if (!array) return QZERR_INVALIDPARAMETER;
    for (int i = 0; i < entities_.GetCount(); ++i) {
        auto* entity = static_cast<Qz3dEntity*>(entities_.PositionFind(i));
        if (entity && !entity->GetParent()) array->InsertFront(entity);
    }
    return QZ_OK;
}

namespace {
// Adds to whatever the target already holds, and skips positions that yield no object.
void AppendAll(QzObjectArray* to, QzObjectArray& from) {
    for (int i = 0; i < from.GetCount(); ++i)
        if (QzObject* o = from.PositionFind(i)) to->InsertRear(o);
}
// Compares the class itself, so objects of a class derived from cid are left out.
void AppendExactly(QzObjectArray* to, QzObjectArray& from, QZ_CLASSID cid) {
    for (int i = 0; i < from.GetCount(); ++i) {
        QzObject* o = from.PositionFind(i);
        if (o && o->GetClassID() == cid) to->InsertRear(o);
    }
}
}  // namespace

// With derived set, the five classes in the switch are answered by copying a whole list. Any other
// class, or derived at 0, goes to the exact match below. Results are appended, and finding nothing
// is still QZ_OK.
QZERROR QzRenderContext::ComputeObjectList(QzObjectArray* array, QZ_CLASSID cid, int derived) {
    if (!array) return QZERR_INVALIDPARAMETER;
    if (derived) {
        switch (cid) {
        case QZCID_OBJECT:
            AppendAll(array, entities_);
            AppendAll(array, sprites_);
            return QZ_OK;
        case QZCID_2DENTITY:
            AppendAll(array, sprites_);
            return QZ_OK;
        case QZCID_3DENTITY:
            AppendAll(array, entities_);
            return QZ_OK;
        case QZCID_CAMERA:
            AppendAll(array, cameras_);
            return QZ_OK;
        case QZCID_LIGHT:
            AppendAll(array, lights_);
            return QZ_OK;
        default:
            break;
        }
    }
    // This test only selects the list to walk. Cameras and lights need no case of their own,
    // because entities_ holds them too: QZCID_CAMERA with derived at 0 walks entities_ and keeps
    // objects of exactly that class.
    if (QzIsChildClassOf(cid, QZCID_3DENTITY))
        AppendExactly(array, entities_, cid);
    else if (QzIsChildClassOf(cid, QZCID_2DENTITY))
        AppendExactly(array, sprites_, cid);
    return QZ_OK;
}

// The id is resolved afresh on each call and the class checked before the cast, so the result may
// turn null between two calls and should not be kept. The two getters below work the same way.
Qz3dEntity* QzRenderContext::GetViewpoint() {
    QzObject* o = viewpoint_ ? QzGetObject(viewpoint_) : nullptr;
    return IsOf(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

QzCamera* QzRenderContext::GetAttachedCamera() {
    QzObject* o = attachedCamera_ ? QzGetObject(attachedCamera_) : nullptr;
    return IsOf(o, QZCID_CAMERA) ? static_cast<QzCamera*>(o) : nullptr;
}

QzMaterial* QzRenderContext::GetBackgroundMaterial() {
    QzObject* o = backgroundMaterial_ ? QzGetObject(backgroundMaterial_) : nullptr;
    // An exact comparison, unlike the two getters above: an object of a class derived from the
    // material class gives null.
    return (o && o->GetClassID() == QZCID_MATERIAL) ? static_cast<QzMaterial*>(o) : nullptr;
}

// Null leaves the present camera attached rather than detaching it. The camera's up-to-date mark
// is cleared so that its settings are not taken as already applied, and only its id is kept.
void QzRenderContext::AttachViewpointToCamera(QzCamera* camera) {
    if (!camera) return;
    camera->MarkSettingsUpToDate(0);
    attachedCamera_ = camera->GetID();
}

// ---- post-sprite callbacks ----

void QzRenderContext::AddPostSpriteRenderCallBack(QzPostSpriteRenderCallback fn, void* arg) {
    if (!fn) return;
    // Function and argument together identify a callback. The same function with two different
    // arguments makes two entries, while repeating a pair changes nothing.
    for (const PostSpriteCallback& c : callbacks_)
        if (c.fn == fn && c.arg == arg) return;
    // If memory runs out the list stays as it was and the callback is not added. The exception
    // stops here, and the caller gets no sign of it.
    try {
        callbacks_.push_back(PostSpriteCallback{fn, arg});
    } catch (const std::bad_alloc&) {}
}

void QzRenderContext::RemovePostSpriteRenderCallBack(QzPostSpriteRenderCallback fn, void* arg) {
    std::erase_if(callbacks_, [&](const PostSpriteCallback& c) { return fn && c.fn == fn && c.arg == arg; });
}

void QzRenderContext::ClearPostSpriteRenderCallBacks() {
    callbacks_.clear();
    // clear alone keeps the allocated storage; this asks the vector to give it back.
    callbacks_.shrink_to_fit();
}

// ---- device forwards ----

void QzRenderContext::PrepareBackground() {
    if (device_ && scene_) QzRenderCall(&Wy3DFunctionTable::WyDevice_PrepareBackground, GetWyDevice(), scene_);
}

QZERROR QzRenderContext::Clear(int background, int depth) {
    // The engine answers with a plain success flag, which is turned into a QZERROR here and in
    // BackToFront. A missing device has its own code, so callers can tell it from a failed call.
    if (!device_) return QZERR_INVALIDRENDERCONTEXT;
    return QzRenderCall(&Wy3DFunctionTable::WyDevice_Clear, GetWyDevice(), background, depth) ? QZ_OK
                                                                                              : QZERR_RENDERENGINEERROR;
}

QZERROR QzRenderContext::BackToFront(int x, int y, int flag) {
    if (!device_) return QZERR_INVALIDRENDERCONTEXT;
    return QzRenderCall(&Wy3DFunctionTable::WyDevice_BackToFront, GetWyDevice(), x, y, flag) ? QZ_OK
                                                                                             : QZERR_RENDERENGINEERROR;
}

// With no material there is no object to call SetAsCurrent on, so the engine is called directly
// with a null material to change the device's current one.
void QzRenderContext::SetCurrentMaterial(QzMaterial* material) {
    if (material) {
        material->SetAsCurrent(this);
    } else if (device_) {
        QzRenderCall(&Wy3DFunctionTable::WyMaterial_SetAsCurrent, nullptr, GetWyDevice());
    }
}

int QzRenderContext::DrawPrimitive(int type, std::uint16_t* indices, int count, WyDrawPrimitiveData* data) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_DrawPrimitive, GetWyDevice(), type, indices, count, data)
                   : 0;
}

int QzRenderContext::SetState(int state, std::uint32_t value) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_SetState, GetWyDevice(), state, value) : 0;
}

std::uint32_t QzRenderContext::GetState(int state) {
    // Starts at 0 because the engine's return value is not looked at. A missing device therefore
    // reads the same as a state whose value is 0.
    std::uint32_t value = 0;
    if (device_) QzRenderCall(&Wy3DFunctionTable::WyDevice_GetState, GetWyDevice(), state, &value);
    return value;
}

// Each use defines a setter and a getter over one pair of engine functions, with kind telling the
// engine which matrix is meant. View with 2 gives SetViewTransformationMatrix and
// GetViewTransformationMatrix. Both return 0 when there is no device.
#define QZ_CONTEXT_MATRIX(Name, kind)                                                                               \
    int QzRenderContext::Set##Name##TransformationMatrix(WyMatrix* m) {                                             \
        return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_SetTransformationMatrix, GetWyDevice(), kind, m) \
                       : 0;                                                                                         \
    }                                                                                                               \
    int QzRenderContext::Get##Name##TransformationMatrix(WyMatrix* m) {                                             \
        return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_GetTransformationMatrix, GetWyDevice(), kind, m) \
                       : 0;                                                                                         \
    }
QZ_CONTEXT_MATRIX(World, 1)
QZ_CONTEXT_MATRIX(View, 2)
QZ_CONTEXT_MATRIX(Projection, 3)
#undef QZ_CONTEXT_MATRIX

int QzRenderContext::Transform(WyVector* dest, const WyVector* src, Qz3dEntity* ref) {
    if (!device_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyDevice_Transform, GetWyDevice(), reinterpret_cast<float*>(dest), src,
                        ref ? ref->GetWyMoveable() : nullptr);
}

int QzRenderContext::TransformVertices(int count, WyTransformData* data, Qz3dEntity* ref) {
    if (!device_) return 0;
    return QzRenderCall(&Wy3DFunctionTable::WyDevice_TransformVertices, GetWyDevice(), count, data,
                        ref ? ref->GetWyMoveable() : nullptr);
}

// The name serves twice, as the method and as the end of the engine function's name:
// AddPreRenderCallBack calls WyDevice_AddPreRenderCallBack. A name without such a counterpart does
// not compile. The cast to void* drops the signature, so the compiler cannot check it past this
// point.
#define QZ_CONTEXT_CALLBACK(Name)                                                                                      \
    int QzRenderContext::Name(QzDeviceRenderCallback fn, void* arg) {                                                  \
        return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_##Name, GetWyDevice(), reinterpret_cast<void*>(fn), \
                                      arg)                                                                             \
                       : 0;                                                                                            \
    }
QZ_CONTEXT_CALLBACK(AddPreRenderCallBack)
QZ_CONTEXT_CALLBACK(RemovePreRenderCallBack)
QZ_CONTEXT_CALLBACK(AddPostRenderCallBack)
QZ_CONTEXT_CALLBACK(RemovePostRenderCallBack)
#undef QZ_CONTEXT_CALLBACK

// ---- the scene description ----

namespace {
// The description is zeroed before the call, so it holds defined values even when there is no
// scene and false is returned.
bool ReadScene(WyObject* scene, WySceneDesc* desc) {
    std::memset(desc, 0, sizeof *desc);
    return scene && QzRenderCall(&Wy3DFunctionTable::WyScene_GetSceneDesc, scene, desc);
}
// Writes the whole description, not one field. Start from what ReadScene returned, or the settings
// you did not mean to change are overwritten too.
void WriteScene(WyObject* scene, WySceneDesc* desc) {
    QzRenderCall(&Wy3DFunctionTable::WyScene_SetSceneDesc, scene, desc);
}
}  // namespace

// Returns 1 only if the pair was added. No scene, a full table and a pair already present all give
// 0.
int QzRenderContext::AddSortFunction(QzSortFunction fn, void* arg) {
    WySceneDesc d;
    if (!ReadScene(scene_, &d)) return 0;
    // SortCount is about to be used as an index, so it must lie between 0 and WYSCENE_MAXSORT - 1.
    if (d.SortCount >= WYSCENE_MAXSORT || d.SortCount < 0) return 0;
    for (int i = 0; i < d.SortCount; ++i)
        if (d.SortFunctions[i] == fn && d.SortArguments[i] == arg) return 0;
    d.SortFunctions[d.SortCount] = fn;
    d.SortArguments[d.SortCount] = arg;
    ++d.SortCount;
    WriteScene(scene_, &d);
    return 1;
}

void QzRenderContext::RemoveSortFunction(QzSortFunction fn, void* arg) {
    WySceneDesc d;
    if (!ReadScene(scene_, &d)) return;
    // Limits the count to the size of the arrays, so the loops below stay inside them whatever the
    // description says.
    const int count = d.SortCount < WYSCENE_MAXSORT ? d.SortCount : WYSCENE_MAXSORT;
    for (int i = 0; i < count; ++i) {
        if (d.SortFunctions[i] != fn || d.SortArguments[i] != arg) continue;
        // Closes the gap so that used slots stay contiguous and in order. Removing B from A, B, C
        // moves C into slot 1, clears slot 2 and leaves a count of 2. One match is enough, since
        // AddSortFunction refuses duplicates.
        for (int j = i + 1; j < count; ++j) {
            d.SortFunctions[j - 1] = d.SortFunctions[j];
            d.SortArguments[j - 1] = d.SortArguments[j];
        }
        d.SortFunctions[count - 1] = nullptr;
        d.SortArguments[count - 1] = nullptr;
        d.SortCount = count - 1;
        WriteScene(scene_, &d);
        return;
    }
}

// Setters read the description, change one field and write it all back, which preserves the
// others; without a readable scene they do nothing. Getters then return Type{}, which is 0 for the
// numeric types.
#define QZ_SCENE_FIELD(Name, Type, field)                                   \
    void QzRenderContext::Set##Name(Type value) {                           \
        WySceneDesc d;                                                      \
        if (!ReadScene(scene_, &d)) return;                                 \
        d.field = value;                                                    \
        WriteScene(scene_, &d);                                             \
    }                                                                       \
    Type QzRenderContext::Get##Name() {                                     \
        WySceneDesc d;                                                      \
        return ReadScene(scene_, &d) ? static_cast<Type>(d.field) : Type{}; \
    }
QZ_SCENE_FIELD(AmbientLight, std::uint32_t, Ambient)
QZ_SCENE_FIELD(FogStart, float, FogStart)
QZ_SCENE_FIELD(FogEnd, float, FogEnd)
QZ_SCENE_FIELD(FogDensity, float, FogDensity)
QZ_SCENE_FIELD(FogColor, std::uint32_t, FogColor)
QZ_SCENE_FIELD(FogMode, WYFOG_MODE, FogMode)
#undef QZ_SCENE_FIELD

void QzRenderContext::SetAmbientLight(float r, float g, float b) { SetAmbientLight(RGBAFTOCOLOR(r, g, b, 0.0f)); }

int QzRenderContext::GetBoundingBox(WyBbox* box) {
    return scene_ ? QzRenderCall(&Wy3DFunctionTable::WyScene_GetBoundingBox, scene_, box) : 0;
}

// ---- the device description ----

using qzrender::ReadDevice;
using qzrender::WriteDevice;

// The device setters follow the same read, change, write pattern as the scene ones. If the
// description cannot be read nothing is written, so a blank one never replaces the device's
// settings.
void QzRenderContext::SetClearBackground(int clear) {
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return;
    d.ClearBackground = clear;
    WriteDevice(GetWyDevice(), &d);
}

void QzRenderContext::SetClearZBuffer(int clear) {
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return;
    d.ClearDepth = clear;
    WriteDevice(GetWyDevice(), &d);
}

// Sets three fields in a single read and write, so the device never sees a mixture of old and new
// modes.
void QzRenderContext::SetGlobalRenderMode(WyShadeType shade, int texturing, int wireframe) {
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return;
    d.ShadeLimit = shade;
    d.Texturing = texturing;
    d.WireframeOverlay = wireframe;
    WriteDevice(GetWyDevice(), &d);
}

void QzRenderContext::GetGlobalRenderMode(WyShadeType* shade, int* texturing, int* wireframe) {
    WyDeviceDesc d;
    ReadDevice(GetWyDevice(), &d);
    if (shade) *shade = static_cast<WyShadeType>(d.ShadeLimit);
    if (texturing) *texturing = d.Texturing;
    if (wireframe) *wireframe = d.WireframeOverlay;
}

void QzRenderContext::SetViewClipRect(float left, float top, float width, float height) {
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return;
    d.ProjLeft = left;
    d.ProjTop = top;
    d.ProjWidth = width;
    d.ProjHeight = height;
    // Raised for the projection and viewport rectangles only; the other setters write the flag
    // back as they read it.
    d.ApplyNow = 1;
    WriteDevice(GetWyDevice(), &d);
}

void QzRenderContext::SetClipRect(QZRECT* rect) {
    WyDeviceDesc d;
    if (!rect || !ReadDevice(GetWyDevice(), &d)) return;
    // Turns corners into an origin and a size: 10, 20, 330, 260 becomes 320 by 240 at 10, 20.
    // GetClipRect adds them again, 10 + 320 = 330, so the two must change together.
    d.ViewportX = rect->left;
    d.ViewportY = rect->top;
    d.ViewportWidth = rect->right - rect->left;
    d.ViewportHeight = rect->bottom - rect->top;
    d.ApplyNow = 1;
    WriteDevice(GetWyDevice(), &d);
}

void QzRenderContext::GetClipRect(QZRECT* rect) {
    WyDeviceDesc d;
    // When the description cannot be read the caller's rectangle keeps its old contents, and no
    // error is reported.
    if (!rect || !ReadDevice(GetWyDevice(), &d)) return;
    *rect = QZRECT{d.ViewportX, d.ViewportY, d.ViewportX + d.ViewportWidth, d.ViewportY + d.ViewportHeight};
}

void QzRenderContext::SetCurrentExtents(QZRECT* rect) {
    WyDeviceDesc d;
    if (!rect || !ReadDevice(GetWyDevice(), &d)) return;
    // Extents are stored as the four corners in left, top, right, bottom order, not as origin and
    // size like the viewport, so GetCurrentExtents copies them back without arithmetic.
    d.Extents[0] = rect->left;
    d.Extents[1] = rect->top;
    d.Extents[2] = rect->right;
    d.Extents[3] = rect->bottom;
    WriteDevice(GetWyDevice(), &d);
}

void QzRenderContext::GetCurrentExtents(QZRECT* rect) {
    WyDeviceDesc d;
    if (!rect || !ReadDevice(GetWyDevice(), &d)) return;
    *rect = QZRECT{d.Extents[0], d.Extents[1], d.Extents[2], d.Extents[3]};
}

int QzRenderContext::GetWidth() {
    WyDeviceDesc d;
    return ReadDevice(GetWyDevice(), &d) ? d.Width : 0;
}

int QzRenderContext::GetHeight() {
    WyDeviceDesc d;
    return ReadDevice(GetWyDevice(), &d) ? d.Height : 0;
}

QZERROR QzRenderContext::Resize(int width, int height) {
    if (!device_) return QZERR_INVALIDRENDERCONTEXT;
    if (!QzRenderCall(&Wy3DFunctionTable::WyDevice_ResizeDevice, GetWyDevice(), width, height))
        return QZERR_RENDERENGINEERROR;
    // The viewport is brought into line only after the engine has accepted the new size. The full
    // screen switches below do the same.
    UpdateViewportAspect();
    return QZ_OK;
}

QZERROR QzRenderContext::GoFullScreen(int width, int height, int bitsPerPixel, int driver) {
    // A call while already full screen succeeds without looking at the arguments, so a different
    // size takes effect only after StopFullScreen.
    if (fullScreen_ || !device_) return QZ_OK;
    // Raised before the engine call so that code reading it during the switch sees the new state,
    // and lowered again if the switch fails.
    fullScreen_ = 1;
    if (!QzRenderCall(&Wy3DFunctionTable::WyDevice_GoFullScreen, GetWyDevice(), width, height, bitsPerPixel, driver)) {
        fullScreen_ = 0;
        return QZERR_RENDERENGINEERROR;
    }
    PrepareBackground();
    // Clears on both sides of the buffer swap: the first cleared image is brought to the front,
    // and the second call clears the buffer that is drawn next.
    Clear(1, 1);
    BackToFront(0, 0, 0);
    Clear(1, 1);
    UpdateViewportAspect();
    return QZ_OK;
}

QZERROR QzRenderContext::StopFullScreen() {
    if (!fullScreen_) return QZ_OK;
    fullScreen_ = 0;
    if (!device_ || !QzRenderCall(&Wy3DFunctionTable::WyDevice_StopFullScreen, GetWyDevice()))
        return QZERR_RENDERENGINEERROR;
    UpdateViewportAspect();
    return QZ_OK;
}

void QzRenderContext::GetStats(WyStats* stats) {
    if (device_ && stats) QzRenderCall(&Wy3DFunctionTable::WyDevice_GetStats, GetWyDevice(), stats);
}

// The conversion goes through an unsigned 32-bit value so that the top bit is not spread into the
// upper half of a 64-bit pointer: 0x80000010 stays as it is instead of becoming
// 0xFFFFFFFF80000010.
WyDirectXData* QzRenderContext::GetDirectXInfo() {
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return nullptr;
    // The word is 32 bits wide: a render engine keeps a handle there, not a
    // 64-bit pointer.
    return reinterpret_cast<WyDirectXData*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(d.Reserved2[0])));
}

int QzRenderContext::SetBestTextureFormat(WyImageDesc* format) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_SetBestTextureFormat, GetWyDevice(), format) : 0;
}

int QzRenderContext::GetBestTextureFormat(WyImageDesc* format) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_GetBestTextureFormat, GetWyDevice(), format) : 0;
}

// Asks the engine each time and maps its texture back to the scene object, so the context stores
// no texture pointer of its own. Notify compares this result with an object being deleted to
// decide whether the context must go as well.
QzTexture* QzRenderContext::GetTargetTexture() {
    if (!device_) return nullptr;
    QzObject* o = qzrender::EngineObjectOf(QzRenderCall(&Wy3DFunctionTable::WyDevice_GetTargetTexture, GetWyDevice()));
    return (o && o->GetClassID() == QZCID_TEXTURE) ? static_cast<QzTexture*>(o) : nullptr;
}
