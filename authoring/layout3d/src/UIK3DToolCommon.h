// What the camera, transform, creation and curve-point tools share: engine
// objects looked up by id, the status panes, the notifications they send
// and the size of the view they work in.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "WyVector.h"
#include "host/Host.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"

// Render states, numbered as the render engine numbers them.
enum : int {
    kStateTexturing = 1,
    kStateDepthTest = 7,
    kStateShadeMode = 9,
    kStateDepthFunc = 23,
    kStateAlphaBlend = 27,
    kStateFog = 28,
    kStateSpecular = 29,
};

class CUIKListCtrl;

namespace layout3d {

// The "ListView" item of a tool-box panel, made with its settings: the five
// control colours (palette indices), back colour 7, a border, UI font 0 and
// the panel as owner. Where the program registers no list maker for graphic
// items, the panel gets a list of its own (`owned` set), which it releases.
CUIKListCtrl* AddPanelListView(CUIKWindow* panel, const RECT& rect, UINT id, const int (&colors)[5], bool* owned);

inline Qz3dEntity* EntityOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

inline Qz2dEntity* Entity2dOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_2DENTITY) ? static_cast<Qz2dEntity*>(o) : nullptr;
}

inline QzCamera* CameraOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_CAMERA) ? static_cast<QzCamera*>(o) : nullptr;
}

// The target of a target camera (class 35 exactly), else null.
inline Qz3dEntity* TargetOf(QzCamera* camera) {
    if (!camera || camera->GetClassID() != QZCID_TARGETCAMERA) return nullptr;
    return static_cast<QzTargetCamera*>(camera)->GetTarget();
}

inline WyVector WorldPosition(Qz3dEntity* e) {
    WyVector p(0, 0, 0);
    if (e) e->GetPosition(&p, nullptr);
    return p;
}

inline void PanesText(const char* x, const char* y, const char* z) {
    CUIK3DEditorHost* h = Get3DEditorHost();
    h->SetStatusXText(x);
    h->SetStatusYText(y);
    h->SetStatusZText(z);
}

inline void PanesVector(const WyVector& v) {
    char x[32], y[32], z[32];
    std::snprintf(x, sizeof x, "%8.2f", v.x);
    std::snprintf(y, sizeof y, "%8.2f", v.y);
    std::snprintf(z, sizeof z, "%8.2f", v.z);
    PanesText(x, y, z);
}

inline void PanesZoom(float zoom) {
    char x[32];
    std::snprintf(x, sizeof x, "%1.8f", zoom);
    PanesText(x, nullptr, nullptr);
}

// Notification `id` from the editor with an engine object as data.
inline void NotifyObject(std::uint32_t id, CUIK3DEditor* e, QzObject* o) {
    if (o) SendUINotification(id, e, o);
}

// A camera the view's navigation tools moved: the layout's own author
// cameras are not the composition's, every other camera is.
inline void MarkCameraMoved(CUIK3DEditor* e, QzObject* camera) {
    if (camera && !(e->m_authorCameras && e->m_authorCameras->IDFind(camera->GetID()))) MarkCompositionModified();
}

// The view's render area in pixels; false when it has no width or no
// height, so that a tool skips a step rather than divide by zero.
inline bool RenderSize(CUIK3DLayoutView* view, float* width, float* height) {
    RECT r{0, 0, 0, 0};
    view->GetViewRect(&r);
    *width = static_cast<float>(r.right - r.left);
    *height = static_cast<float>(r.bottom - r.top);
    return *width != 0 && *height != 0;
}

inline bool InWorldBox(const CUIK3DLayoutSettings& s, const WyVector& p) {
    const WyBbox& b = s.worldSize;
    return b.Min.x <= p.x && p.x <= b.Max.x && b.Min.y <= p.y && p.y <= b.Max.y && b.Min.z <= p.z && p.z <= b.Max.z;
}

inline bool StrictlyInWorldBox(const CUIK3DLayoutSettings& s, const WyVector& p) {
    const WyBbox& b = s.worldSize;
    return b.Min.x < p.x && p.x < b.Max.x && b.Min.y < p.y && p.y < b.Max.y && b.Min.z < p.z && p.z < b.Max.z;
}

// The tool's editor through its view; null when either is missing.
inline CUIK3DEditor* EditorOf(CUIK3DLayoutView* view) {
    return view ? dynamic_cast<CUIK3DEditor*>(view->GetEditor()) : nullptr;
}

// What a drawing callback of a layout view draws with: its view, editor,
// render context, the context's camera and the current scene.
struct LayoutDrawing {
    CUIK3DLayoutView* view = nullptr;
    CUIK3DEditor* editor = nullptr;
    QzRenderContext* rc = nullptr;
    QzCamera* camera = nullptr;
    QzScene* scene = nullptr;
};

// The drawing of the view a callback's argument names; false when anything
// it needs is missing, the editor's drawing buffers included.
inline bool LayoutDrawingOf(void* argument, LayoutDrawing* d) {
    d->view = static_cast<CUIK3DLayoutView*>(argument);
    d->editor = EditorOf(d->view);
    if (!d->editor || !d->editor->m_drawData) return false;
    d->rc = d->view->GetRenderContext();
    d->camera = d->rc ? d->rc->GetAttachedCamera() : nullptr;
    d->scene = QzGetCurrentScene();
    return d->rc && d->camera && d->scene;
}

// The first state of the camera tools: without the application or the
// view's render context the tool ends at once; otherwise it shows its status
// text and cursor and waits for the press.
inline int OpenCameraTool(CUIKAction* action, CUIK3DLayoutView* view, CUIK3DEditor* e, int status) {
    if (!view->GetRenderContext() || !GetHost()->GetNotificationCenter()) {
        action->GoToLastState();
        return 0;
    }
    e->ShowToolStatus(status);
    view->UpdateCursor();
    action->GoToNextState();
    return 0;
}

// The last state of the view tools that write the status panes: panes and
// action text cleared, the view's cursor back. Answers 1, the action ended.
inline int CloseViewTool(CUIK3DLayoutView* view) {
    PanesText(nullptr, nullptr, nullptr);
    Get3DEditorHost()->SetStatusActionText(nullptr);
    view->UpdateCursor();
    return 1;
}

// The fixed Top, Front and Right views are never turned: the free
// "Orthographic View" camera takes the fixed one's place, position, zoom
// and orientation, and the view looks through it. Answers the camera the
// tool goes on with.
QzCamera* TakeOverFixedView(CUIK3DEditor* e, CUIK3DLayoutView* view, QzCamera* camera, const WyVector& pos,
                            WyVector dir, WyVector up, WyVector right);

// The current tool view's pick classified again after the camera moved.
inline void Repick(CUIK3DEditor* e) {
    if (CUIK3DLayoutView* current = e->GetToolView()) e->ClassifyPick(current);
}

// The cursor's offset from the press once the mouse has moved; whether there is one.
inline bool TakeOffset(CUIK3DEditor* e, int pressX, int pressY, int* ox, int* oy) {
    if (e->m_mouseDeltaX != 0 || e->m_mouseDeltaY != 0) {
        *ox = e->m_cursorScreenX - pressX;
        *oy = e->m_cursorScreenY - pressY;
    }
    return *ox != 0 || *oy != 0;
}

// A camera's zoom kept between 1e-6 and 1e6.
inline float ClampZoom(float zoom) {
    if (zoom < 1e-06f) return 1e-06f;
    if (zoom > 1e6f) return 1e6f;
    return zoom;
}

// The mouse wheel over a view: `notches` whole notches (positive away from
// the user) dolly the view's camera as the Dolly tool does, whatever tool is
// current. Answers whether the camera moved or zoomed.
bool DollyByWheel(CUIK3DEditor* e, CUIK3DLayoutView* view, int notches);

}  // namespace layout3d
