// The process's render manager, and the scene layer's answers about render
// contexts to the kernel (levels, objects, operations).
#include "Qz2/QzRenderManager.h"

#include <new>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzTexture.h"
#include "scene/QzSceneSubsystem.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyMatrix.h"

namespace {

// Constructed before the library's start-up registrations (priority 400)
// and destroyed after everything the engine tears down at unloading.
QzRenderManager gRenderManager __attribute__((init_priority(150)));

// Narrows an object to a render context by its exact class id; null and objects of another class
// give null. The manager's index lookup and the kernel's entry points below go through it, so a
// wrong object ends in no action, zero or null and not in a bad cast.
QzRenderContext* AsContext(QzObject* object) {
    return (object && object->GetClassID() == QZCID_RENDERCONTEXT) ? static_cast<QzRenderContext*>(object) : nullptr;
}

}  // namespace

QzRenderManager* QzGetRenderManager() { return &gRenderManager; }

// Empties the list without destroying the contexts in it.
QzRenderManager::~QzRenderManager() { contexts_.Clear(); }

// Finishes the creating methods. Their set-up has already run when this is called, as its result
// is an argument. A context enters the list just after a successful set-up, so Process does not
// meet a half-built one; a failed one is deleted here and the caller gets null.
QzRenderContext* QzRenderManager::Adopt(QzRenderContext* context, QZERROR setUp) {
    if (setUp != QZ_OK) {
        QzDeleteObject(context);
        return nullptr;
    }
    contexts_.InsertRear(context);
    return context;
}

QzRenderContext* QzRenderManager::CreateRenderContext(QZRECT rect, void* hwnd, const char* name) {
    return CreateRenderContextOnDriver(rect, hwnd, name, 0);
}

QzRenderContext* QzRenderManager::CreateRenderContextOnDriver(QZRECT rect, void* hwnd, const char* name, int driver) {
    auto* context = new (std::nothrow) QzRenderContext(name);
    if (!context) return nullptr;
    // The 0 asks for a window where the full-screen method passes 1, and the 16 stands where that
    // method passes its caller's bits per pixel.
    return Adopt(context, context->Create(static_cast<HWND>(hwnd), rect, 0, 16, driver));
}

QzRenderContext* QzRenderManager::CreateFullScreenRenderContext(QZRECT rect, void* hwnd, int bitsPerPixel,
                                                                const char* name, int driver) {
    auto* context = new (std::nothrow) QzRenderContext(name);
    if (!context) return nullptr;
    return Adopt(context, context->Create(static_cast<HWND>(hwnd), rect, 1, bitsPerPixel, driver));
}

QzRenderContext* QzRenderManager::CreateRenderContext(QzTexture* texture, int width, int height, int bitsPerPixel,
                                                      const char* name) {
    auto* context = new (std::nothrow) QzRenderContext(name);
    if (!context) return nullptr;
    return Adopt(context, context->Create(texture, width, height, bitsPerPixel));
}

// Accepts just contexts that are in the list, so one made elsewhere or already removed is refused
// with an error.
QZERROR QzRenderManager::DestroyRenderContext(QzRenderContext* context) {
    if (!context || !contexts_.PtrFind(context)) return QZERR_INVALIDPARAMETER;
    // The entry leaves the list before the object is destroyed, so code that runs during the
    // destruction no longer finds the context here.
    contexts_.Remove(context);
    QzDestroyObject(context);
    return QZ_OK;
}

// Takes the context off the list but leaves it alive, unlike DestroyRenderContext.
void QzRenderManager::RemoveRenderContext(QzRenderContext* context) {
    if (context) contexts_.Remove(context);
}

// Returns null for an index out of range and also for an entry that is not a live render context,
// so callers looping over the count must still test the result.
QzRenderContext* QzRenderManager::GetRenderContext(int index) {
    if (index < 0 || index >= contexts_.GetCount()) return nullptr;
    return AsContext(contexts_.PositionFind(index));
}

void QzRenderManager::Process() {
    // Render may not change the list, but a context destroyed meanwhile
    // must not be reached through a stale position.
    const int count = contexts_.GetCount();
    // The first bound keeps contexts added during the loop out of this round; the second stops
    // early if the list shrank. Render's result is ignored, so an inactive or failing context does
    // not hold up the others.
    for (int i = 0; i < count && i < contexts_.GetCount(); ++i)
        if (QzRenderContext* context = GetRenderContext(i)) context->Render(1);
}

// Detaches what the contexts hold and resets their options, but keeps the contexts themselves in
// the list.
void QzRenderManager::ClearAll() {
    for (int i = 0; i < contexts_.GetCount(); ++i) {
        if (QzRenderContext* context = GetRenderContext(i)) {
            context->DetachAll();
            context->SetCurrentRenderOptions(QZRENDER_DEFAULTOPTIONS);
        }
    }
}

// Answers the kernel's notifications. The return value depends on the kind: a yes or no for use, a
// size in bytes, or the unused code when there is nothing to report.
int QzRenderManager::Notify(int kind, QZ_ID id, QZ_CLASSID) {
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        if (contexts_.ListEmpty()) return 0;
        QzObject* object = QzGetObject(id);
        if (!object) return 0;
        // Objects of other classes get the unused code and not 0, which tells "not my concern"
        // apart from "a context that is not listed".
        if (object->GetClassID() != QZCID_RENDERCONTEXT) return QZERR_NOTIFICATIONUNUSED;
        return contexts_.IDFind(id) ? 1 : 0;
    }
    case QZNOTIFY_DELETE: {
        QzObject* object = QzGetObject(id);
        if (!object) {
            // With the object already gone its class cannot be asked, so the whole list is checked
            // instead of removing one id.
            contexts_.Check();
        } else if (object->GetClassID() == QZCID_RENDERCONTEXT) {
            contexts_.Remove(id);
        }
        return QZERR_NOTIFICATIONUNUSED;
    }
    case QZNOTIFY_GETSIZE:
        // The estimate grows by 12 for each context over a fixed 20: three contexts give 56.
        return 12 * contexts_.GetCount() + 20;
    case QZNOTIFY_CHECK:
        contexts_.Check();
        return QZERR_NOTIFICATIONUNUSED;
    default:
        return QZERR_NOTIFICATIONUNUSED;
    }
}

// Destroys the contexts that render into a texture and leaves the others.
void QzRenderManager::RemoveTargetContexts() {
    // Runs from the end because each destruction removes an entry and moves the later ones down.
    // Counting up, removing index 1 would put the old index 2 in its place and skip it.
    for (int i = contexts_.GetCount() - 1; i >= 0; --i) {
        QzRenderContext* context = GetRenderContext(i);
        if (context && context->GetTargetTexture()) DestroyRenderContext(context);
    }
}

// ---- what the kernel asks of render contexts ----

void QzSceneSubsystem::RenderContextAddObject(QzObject* context, QzObject* object) {
    // AddObject is reached just for a real render context; any other object is ignored without an
    // error.
    if (QzRenderContext* c = AsContext(context)) c->AddObject(object);
}

void QzSceneSubsystem::RenderContextRemoveObject(QzObject* context, QzObject* object) {
    if (QzRenderContext* c = AsContext(context)) c->RemoveObject(object);
}

int QzSceneSubsystem::RenderContextCount() { return gRenderManager.GetRenderContextCount(); }
QzObject* QzSceneSubsystem::GetRenderContext(int index) { return gRenderManager.GetRenderContext(index); }
void QzSceneSubsystem::RenderManagerClearAll() { gRenderManager.ClearAll(); }
// The class id is passed on, but Notify leaves it unnamed and looks the class up from the object
// itself.
int QzSceneSubsystem::RenderManagerNotify(int kind, QZ_ID id, QZ_CLASSID cid) {
    return gRenderManager.Notify(kind, id, cid);
}
void QzSceneSubsystem::RenderManagerRemoveTargetContexts() { gRenderManager.RemoveTargetContexts(); }

void QzSceneSubsystem::RenderContextClearCallbacks(QzObject* context) {
    if (QzRenderContext* c = AsContext(context)) c->ClearPostSpriteRenderCallBacks();
}

QzObject* QzSceneSubsystem::RenderContextTargetTexture(QzObject* context) {
    QzRenderContext* c = AsContext(context);
    // Null can mean either that the object is no render context or that it has no target texture;
    // the caller cannot tell which.
    return c ? c->GetTargetTexture() : nullptr;
}

QzObject* QzSceneSubsystem::RenderContextViewpoint(QzObject* context) {
    QzRenderContext* c = AsContext(context);
    return c ? c->GetViewpoint() : nullptr;
}

QzObject* QzSceneSubsystem::RenderContextBackgroundMaterial(QzObject* context) {
    QzRenderContext* c = AsContext(context);
    return c ? c->GetBackgroundMaterial() : nullptr;
}

int QzSceneSubsystem::RenderContextGetWidth(QzObject* context) {
    QzRenderContext* c = AsContext(context);
    // A size of 0 stands for "not a render context", so callers that divide by it must test it
    // first.
    return c ? c->GetWidth() : 0;
}

int QzSceneSubsystem::RenderContextGetHeight(QzObject* context) {
    QzRenderContext* c = AsContext(context);
    return c ? c->GetHeight() : 0;
}

HWND QzSceneSubsystem::RenderContextGetWindowHandle(QzObject* context) {
    QzRenderContext* c = AsContext(context);
    return c ? c->GetWindowHandle() : nullptr;
}

// Transforms the point a into r, taking a as relative to the entity if one is given. An object
// that is not a 3D entity counts as no entity. If the context or either vector is missing, r is
// left as it was.
void QzSceneSubsystem::RenderContextTransform(QzObject* context, WyVector* r, const WyVector* a, QzObject* entity) {
    QzRenderContext* c = AsContext(context);
    if (!c || !r || !a) return;
    Qz3dEntity* ref =
        (entity && QzIsChildClassOf(entity->GetClassID(), QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(entity) : nullptr;
    // Without an entity the point is in world coordinates: the device's
    // world matrix is whatever the last drawn object left there.
    if (!ref) {
        WyMatrix identity;
        // This replaces the device's world matrix and does not put the old one back, so later code
        // must set its own before relying on it.
        c->SetWorldTransformationMatrix(&identity);
    }
    c->Transform(r, a, ref);
}

QzObject* QzSceneSubsystem::RenderContextPick(QzObject* context, int x, int y, QZ_ID* entity2d) {
    QzRenderContext* c = AsContext(context);
    // The id is cleared before the context is tested, so the caller reads 0 and not an old value
    // when there is no context.
    if (entity2d) *entity2d = 0;
    if (!c) return nullptr;
    // Pick returns without touching the result when the context has no device, so it starts zeroed
    // and the sprite id then reads as 0.
    QzPICKRESULT result{};
    Qz3dEntity* picked = c->Pick(x, y, &result);
    // The sprite and the returned entity are independent: a sprite over an empty part of the scene
    // gives an id together with a null entity.
    if (entity2d) *entity2d = result.Sprite;
    return picked;
}
