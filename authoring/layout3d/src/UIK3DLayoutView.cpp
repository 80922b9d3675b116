/*
 * Connects a view of the 3D layout editor to a render context and decides, call by call, whether a
 * new frame is rendered. The context and the camera are held by id and looked up at each use, so
 * callers must be ready for null. Setting a context moves two callbacks to it, one run after the
 * render and one after the sprites. RenderIfNeeded then works from the invalidation and repaint
 * flags. The remaining lookups find controls in the frame window and return null when there is
 * none of the wanted type.
 */
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKPopupMenu.h"

#include <cstring>

#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTargetCamera.h"
#include "UIK3DHelperBatch.h"
#include "layout3d/UIK3DEditor.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"

CUIK3DLayoutView::CUIK3DLayoutView(CUIK3DEditor* editor, CUIKWindow* window, int viewFlags)
    : CUIKView(editor, window, static_cast<unsigned>(viewFlags)), m_3dEditor(editor) {
    SetClassID(UIK_CLASS_3DLAYOUTVIEW);
    SetName("3D Layout");
    // The view becomes the editor's tool view at once, in place of an earlier one.
    if (editor) editor->SetToolView(this);
}

CUIK3DLayoutView::~CUIK3DLayoutView() {
    CloseView();
    delete m_popupMenu;
    m_popupMenu = nullptr;
    if (m_3dEditor) {
        // Another view may have become the tool view since, so the editor's pointer is cleared
        // only while it still names this one.
        if (m_3dEditor->GetToolView() == this) m_3dEditor->SetToolView(nullptr);
        // The editor may be pointing at this view's records. Pointer and count are reset together,
        // so that it does not go on using them after the view.
        if (m_3dEditor->m_helperRecords == m_helpers.records) {
            m_3dEditor->m_helperRecords = nullptr;
            m_3dEditor->m_helperRecordCount = 0;
        }
    }
}

// These counters read 0 until there are helper batches.
int CUIK3DLayoutView::GetHelperBatchRebuilds() const { return m_helperBatches ? m_helperBatches->Rebuilds() : 0; }
int CUIK3DLayoutView::GetHelperFrameWalks() const { return m_helperBatches ? m_helperBatches->FramesWalk().walks : 0; }
int CUIK3DLayoutView::GetKeptHelperDrawings() const { return m_helperBatches ? m_helperBatches->KeptDrawings() : 0; }

// Null detaches the view. Given the same context again, the callbacks are removed and added once
// more, so they are not registered twice.
void CUIK3DLayoutView::SetRenderContext(QzRenderContext* context) {
    if (QzRenderContext* old = GetRenderContext()) {
        old->RemovePostRenderCallBack(DrawHelpersCallback, this);
        old->RemovePostSpriteRenderCallBack(DrawOverlayCallback, this);
        // Only a context the view owns, known by its id, is destroyed, and only when a different
        // one or null replaces it. Its callbacks are already off by then.
        if (old != context && old->GetID() == m_ownContextId) {
            m_ownContextId = 0;
            if (QzRenderManager* manager = QzGetRenderManager()) manager->DestroyRenderContext(old);
        }
    }
    m_renderContextId = context ? context->GetID() : 0;
    if (!context) return;
    context->AddPostRenderCallBack(DrawHelpersCallback, this);
    context->AddPostSpriteRenderCallBack(DrawOverlayCallback, this);
}

QzRenderContext* CUIK3DLayoutView::GetRenderContext() const {
    QzObject* o = m_renderContextId ? QzGetObject(m_renderContextId) : nullptr;
    // The class must match exactly here, whereas GetCamera also accepts classes derived from the
    // camera.
    return o && o->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(o) : nullptr;
}

QzCamera* CUIK3DLayoutView::GetCamera() {
    QzObject* o = m_cameraId ? QzGetObject(m_cameraId) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_CAMERA) ? static_cast<QzCamera*>(o) : nullptr;
}

// Returns 1 only when a frame was rendered.
int CUIK3DLayoutView::RenderIfNeeded() {
    QzRenderContext* rc = GetRenderContext();
    if (!rc || !m_3dEditor) return 0;
    // A view given a frame window renders only while that window is shown.
    if (GetWindow() && !IsShown()) return 0;
    // Constant rendering comes before the authoring mode test and leaves both flags as they are.
    if (m_alwaysRender) {
        rc->Render(1);
        return 1;
    }
    if (!m_3dEditor || !m_3dEditor->m_authoringMode) return 0;
    if (m_invalidated) {
        // Both flags go before the render, so a request raised while it runs stays for the next
        // call. A full render also answers a pending repaint.
        m_invalidated = 0;
        m_repaintRequested = 0;
        rc->Render(1);
        return 1;
    }
    if (m_repaintRequested) {
        m_repaintRequested = 0;
        // A repaint alone makes no Render call, and so the result is still 0.
        rc->BackToFront();
    }
    return 0;
}

void CUIK3DLayoutView::PrepareContext(int) {
    QzRenderContext* rc = GetRenderContext();
    if (!rc || !m_3dEditor) return;
    AttachCamerasAndLists(rc, true);
}

void CUIK3DLayoutView::ResetBackground() { ResetBackgroundMaterial(); }

// Only code 3 starts a pick; any other gives 0.
int CUIK3DLayoutView::EndSetupPick(int code) { return code == 3 ? PickForSetup(3) : 0; }

CUIKComboBox* CUIK3DLayoutView::GetComboBox(UINT id) {
    CUIKWindow* w = GetWindow();
    CUIKWrapper* c = w ? w->GetControl(id) : nullptr;
    // The cast gives null for a control of another type, just as for a missing window or control.
    return dynamic_cast<CUIKComboBox*>(c);
}

CUIKButton* CUIK3DLayoutView::GetButton(UINT id) {
    CUIKWindow* w = GetWindow();
    CUIKWrapper* c = w ? w->GetControl(id) : nullptr;
    return dynamic_cast<CUIKButton*>(c);
}

CUIKMenuButton* CUIK3DLayoutView::GetMenuButton(UINT id) {
    CUIKWindow* w = GetWindow();
    CUIKWrapper* c = w ? w->GetControl(id) : nullptr;
    return dynamic_cast<CUIKMenuButton*>(c);
}

CUIKGraphicItem* CUIK3DLayoutView::GetGraphicItem(UINT id) {
    CUIKWindow* w = GetWindow();
    return w ? w->GetGraphicItem(id) : nullptr;
}

// The id names a graphic item here, and the button is the control that item holds.
CUIKMenuButton* CUIK3DLayoutView::GetItemMenuButton(UINT id) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    CUIKWrapper* c = item ? item->GetControl() : nullptr;
    return dynamic_cast<CUIKMenuButton*>(c);
}

CUIKComboBox* CUIK3DLayoutView::GetItemComboBox(UINT id) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    CUIKWrapper* c = item ? item->GetControl() : nullptr;
    return dynamic_cast<CUIKComboBox*>(c);
}

// The context's size wins over the window's client area: a context of 800 by 600 gives 0, 0, 800,
// 600. With neither, the rectangle is all zero.
void CUIK3DLayoutView::GetViewRect(RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (QzRenderContext* rc = GetRenderContext()) {
        rect->right = rc->GetWidth();
        rect->bottom = rc->GetHeight();
    } else if (CUIKWindow* w = GetWindow()) {
        w->GetClientRect(rect);
    }
}
