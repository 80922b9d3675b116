// The process's render manager (QzGetRenderManager): creates, lists,
// renders and destroys the render contexts. It lives from the loading of
// the engine library to its unloading and is not one of the registered
// managers; the engine core calls its clear-all and deletion hooks.
#pragma once

#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"

class QzRenderManager {
public:
    QzRenderManager() = default;
    ~QzRenderManager();
    QzRenderManager(const QzRenderManager&) = delete;
    QzRenderManager& operator=(const QzRenderManager&) = delete;

    // Each answers the new context, appended to the list, or null (and the
    // list unchanged) when its set-up fails.
    QzRenderContext* CreateRenderContext(QZRECT rect, void* hwnd, const char* name);
    QzRenderContext* CreateRenderContextOnDriver(QZRECT rect, void* hwnd, const char* name, int driver);
    QzRenderContext* CreateFullScreenRenderContext(QZRECT rect, void* hwnd, int bitsPerPixel, const char* name,
                                                   int driver);
    QzRenderContext* CreateRenderContext(QzTexture* texture, int width, int height, int bitsPerPixel, const char* name);

    // -1 for null or a context not in the list.
    QZERROR DestroyRenderContext(QzRenderContext* context);
    void RemoveRenderContext(QzRenderContext* context);
    QzRenderContext* GetRenderContext(int index);
    int GetRenderContextCount() const { return contexts_.GetCount(); }
    // Render(TRUE) on every context, in creation order.
    void Process();

    // Hooks of the engine core: QzClearAll, and object deletion (the kinds
    // of QzObject::Notify).
    void ClearAll();
    int Notify(int kind, QZ_ID id, QZ_CLASSID cid);
    // Destroys every context that draws into a texture.
    void RemoveTargetContexts();

private:
    QzRenderContext* Adopt(QzRenderContext* context, QZERROR setUp);
    QzObjectArray contexts_;
};
