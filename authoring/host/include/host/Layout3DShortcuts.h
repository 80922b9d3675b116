// What the global helpers and the other editors ask of the 3D layout
// editor: its views, its selection, its render mode, the setup of an object,
// the keys its views saw last and what the setup editors change in it. The
// editor implements this beside CUIKEditor. The helpers reach the
// application's 3D layout editor through the host (CUIKHost::Get3DShortcuts),
// so that without that editor every helper does nothing and answers 0; the
// setup editors work with the 3D layout editor that is alive, whoever made
// it (GetLive3DLayout).
#pragma once

#include "Qz2/QzTypes.h"

class CUIKSetupLayout;
class QzObject;
class QzObjectArray;
class QzRenderContext;

class CUIK3DEditorShortcuts {
public:
    virtual ~CUIK3DEditorShortcuts() = default;
    // Every layout view marked for redraw, or rendered now.
    virtual void InvalidateViews() = 0;
    virtual void RenderViews() = 0;
    // The current layout view (else the first) marked for redraw.
    virtual void InvalidateCurrentView() = 0;
    // The selection, owned by the editor.
    virtual QzObjectArray* GetSelection() = 0;
    virtual int IsSelectionLocked() = 0;
    virtual void SetSelectionLocked(int locked) = 0;
    // Each is refused while the selection is locked, unless forced.
    virtual void ClearSelection(int force) = 0;
    virtual void SelectObject(QzObject* object, int force) = 0;
    virtual void DeselectObject(QzObject* object, int force) = 0;
    // Opens the setup editor that fits the object's class.
    virtual void OpenSetupForObject(QzObject* object) = 0;
    virtual void SetRenderMode(int mode) = 0;
    // Whether Control or Shift was down at the last input of a layout view.
    virtual int IsModifierKeyDown() = 0;
    // The render context of the view the tools work in; null without one.
    virtual QzRenderContext* GetToolViewRenderContext() = 0;
    // What the setup editors change in the editor (host/SetupLayout.h).
    virtual CUIKSetupLayout* GetSetupLayout() = 0;
};

// The 3D layout editor alive now (the application's, or one a test made);
// null without one. The editor enters itself when made and leaves when it
// goes.
CUIK3DEditorShortcuts* GetLive3DLayout();
void SetLive3DLayout(CUIK3DEditorShortcuts* layout);
