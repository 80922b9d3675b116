// The schematic view's own state beside its parts.
#include "schematic/editor/SchematicViewContext.h"

#include "schematic/editor/SchematicActionSlots.h"
#include "schematic/editor/SchematicViewParts.h"
#include "schematic/editor/UIKVectorWindow.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VTypes.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKWindow.h"

// Swaps the shown vector window for the one found for a mode; an unknown mode changes nothing, and
// the new window's visible rect is worked out before it is drawn, since its size may have changed
// while hidden.
void SchematicViewContext::ActivateWindowByMode(int mode) {
    CUIKVectorWindow* found = FindWindowByMode(mode);
    if (!found) return;
    if (window) window->Hide();
    window = found;
    found->Show();
    if (VManager* m = found->GetManager()) m->GetVisibleRect(found, 0);
    found->Draw(nullptr, true, nullptr, false);
}
