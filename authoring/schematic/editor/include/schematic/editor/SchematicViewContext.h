// The state a schematic view keeps for itself beside its parts: the vector
// window it works in now (it follows the window a mouse event came from),
// the editor, and the pieces it hands its parts by reference (the window
// set, the panels, the toolbar and the isolation), none of which knows the
// view. The parts never hold this whole: each operation of a part is given
// the window it works in.
#pragma once

#include <cstdint>

#include "schematic/editor/SchematicWindowSet.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKList.h"
#include "win/windows.h"

class CUIKDrawer;
class CUIKEditor;
class CUIKSchematicFilterBoxBase;
class CUIKVectorWindow;
class CUIKView;
class CUIKWindow;
class DebuggingToolsWindowBase;
class QzBehavior;
class VManager;
class VNode;

struct SchematicViewContext : SchematicToolbar, SchematicIsolation, SchematicWindowSet, SchematicPanels {
    // `host`: the view, whose frame window holds the toolbar.
    SchematicViewContext(CUIKView& host, CUIKEditor* editor)
        : SchematicToolbar([&host] { return host.GetWindow(); }),
          SchematicIsolation(static_cast<const SchematicToolbar&>(*this)),
          editor(editor) {}
    SchematicViewContext(const SchematicViewContext&) = delete;
    SchematicViewContext& operator=(const SchematicViewContext&) = delete;

    // The pieces the view hands its parts.
    SchematicWindowSet& WindowSet() { return *this; }
    SchematicPanels& Panels() { return *this; }
    const SchematicToolbar& Toolbar() const { return *this; }
    SchematicIsolation& Isolation() { return *this; }
    // The first window of the mode becomes the current one, shown and drawn
    // in place of the previous one.
    void ActivateWindowByMode(int mode);

    CUIKEditor* const editor;
    CUIKVectorWindow* window = nullptr;
};
