// What the global helpers ask of the 3D layout editor: its views, its
// selection, its render mode and the setup of an object. The editor
// implements this beside CUIKEditor; the helpers find it by a cross-cast of
// the application's 3D layout editor, so that without that editor (or with
// one that does not offer it) every helper does nothing and answers 0.
#pragma once

#include "Qz2/QzTypes.h"

class QzObject;
class QzObjectArray;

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
    // Each is refused while the selection is locked, unless forced.
    virtual void ClearSelection(int force) = 0;
    virtual void SelectObject(QzObject* object, int force) = 0;
    virtual void DeselectObject(QzObject* object, int force) = 0;
    // Opens the setup editor that fits the object's class.
    virtual void OpenSetupForObject(QzObject* object) = 0;
    virtual void SetRenderMode(int mode) = 0;
};
