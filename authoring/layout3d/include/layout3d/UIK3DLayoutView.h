// CUIK3DLayoutView: a view of the 3D layout editor. It shows one render
// context of the engine, keeps the camera it looks through, and asks to be
// rendered by flags the editor sets (always render while playing, render
// once after a change in authoring mode, present the last image again).
//
// This is the part of the view that the editor itself drives: render
// context, camera, redraw flags, camera and group lists, the controls of its
// window found by id, and the hooks the tools call (cursor, setup pick). The
// view's window, its panel of controls and its message handling build on it.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "layout3d/UIK3DRecords.h"
#include "uikit/UIKEditor.h"

class CUIK3DEditor;
class CUIKButton;
class CUIKComboBox;
class CUIKGraphicItem;
class CUIKMenuButton;
class QzCamera;
class QzRenderContext;

// Controls of a layout view's window that the editor drives by id.
enum : UINT {
    kLayoutMoveButton = 9,
    kLayoutScaleMenu = 10,
    kLayoutXAxis = 12,
    kLayoutYAxis = 13,
    kLayoutZAxis = 14,
    kLayoutAxisSelect = 15,
    kLayoutGroupList = 18,
    kLayoutCameraList = 19,
    kLayoutHiddenOnClear = 24,
    kLayoutCombiAxis = 39,
    kLayoutLockSelection = 58,
    kLayoutButtonsBox = 64,
};

constexpr std::uint32_t UIK_CLASS_3DLAYOUTVIEW = 0xC0000026;

class CUIK3DLayoutView : public CUIKView {
public:
    // Named "3D Layout"; becomes the editor's tool view.
    CUIK3DLayoutView(CUIK3DEditor* editor, CUIKWindow* window, int flags);
    ~CUIK3DLayoutView() override;

    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Takes the render context (null forgets it) and hooks the editor's two
    // drawing callbacks onto it, the helpers first, then the overlay.
    virtual void SetRenderContext(QzRenderContext* context);
    QzRenderContext* GetRenderContext() const;
    QZ_ID GetRenderContextId() const { return m_renderContextId; }
    // The entity whose id the view keeps as its camera, or null.
    virtual QzCamera* GetCamera();
    QZ_ID GetCameraId() const { return m_cameraId; }
    void SetCameraId(QZ_ID id) { m_cameraId = id; }

    // The view's frame render: always with the always-render flag, else in
    // authoring mode when invalidated (the flag then cleared), else the last
    // image again when a repaint was asked. 1 when the context rendered.
    virtual int RenderIfNeeded();
    // Adds the author cameras (with their targets) to the render context,
    // attaches the first, and fills the camera list.
    virtual void PrepareContext(int withHelpers);
    virtual void ResetBackground();
    // Picks the cursor for the running tool; counted for the tests of the
    // tools, which only need it to be asked.
    virtual void UpdateCursor();
    // The editor is going away before its views: they stop reaching it.
    void DetachEditor() { m_3dEditor = nullptr; }
    // Ends an entity pick a setup editor started in this view (code 3): 1.
    virtual int EndSetupPick(int code);

    // The controls of the view's window by id, null when absent.
    CUIKComboBox* GetComboBox(UINT id);
    CUIKButton* GetButton(UINT id);
    CUIKMenuButton* GetMenuButton(UINT id);
    CUIKGraphicItem* GetGraphicItem(UINT id);
    // The menu button held by a graphic item (the plane menu 39).
    CUIKMenuButton* GetItemMenuButton(UINT id);
    CUIKComboBox* GetItemComboBox(UINT id);
    // The view's rectangle in pixels (its render context's, else its window's).
    void GetViewRect(RECT* rect);

    // The helpers drawn at this view's last render, for picking in it.
    HelperRecordArray m_helpers;

    int m_alwaysRender = 0;
    int m_invalidated = 0;
    int m_repaintRequested = 0;
    int m_cursorUpdates = 0;
    int m_setupPickEnds = 0;

protected:
    CUIK3DEditor* m_3dEditor;
    QZ_ID m_renderContextId = 0;
    QZ_ID m_cameraId = 0;
};
