// The setup editors as the application's 3D layout host reaches them: which
// setup shows an object, the objects a setup shows, a setup brought back
// from a composition, and the entity picks of the setup views. The grid
// editor keeps its grid in its own view's layer panel and plugs in here.
#pragma once

#include "Qz2/QzTypes.h"
#include "host/SetupHostServices.h"

class CUIKEditor;
class QzObject;

// The grid editor's GUID, its type name and what it is asked.
constexpr QzGUID kSetupGridEditorGuid{0x75F150EF, 0x085E607B};
constexpr const char* kSetupGridEditorType = "GridEditor";

class CUIKGridSetupHooks {
public:
    virtual ~CUIKGridSetupHooks() = default;
    // The grid the editor's current view shows, null when none.
    virtual QzObject* GetEditedGrid(CUIKEditor* gridEditor) = 0;
    // Fills the layer panel of the editor's current view from the grid.
    virtual void FillFromGrid(CUIKEditor* gridEditor, QzObject* grid) = 0;
};
// Answers the hooks installed before (null: none).
CUIKGridSetupHooks* SetGridSetupHooks(CUIKGridSetupHooks* hooks);
CUIKGridSetupHooks* GetGridSetupHooks();

// The services the program installs for its layout host.
CUIKSetupHostServices* GetSetupEditorHostServices();
