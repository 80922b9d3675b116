// The interfaces of the permanent editors, found by a cross-cast.
#include "host/PermanentEditors.h"

#include "uikit/UIKEditor.h"

CUIK3DEditorServices* Get3DEditorServices(CUIKEditor* editor) { return dynamic_cast<CUIK3DEditorServices*>(editor); }

CUIKOrganizerServices* GetOrganizerServices(CUIKEditor* editor) { return dynamic_cast<CUIKOrganizerServices*>(editor); }

CUIKSchematicEditorServices* GetSchematicEditorServices(CUIKEditor* editor) {
    return dynamic_cast<CUIKSchematicEditorServices*>(editor);
}
