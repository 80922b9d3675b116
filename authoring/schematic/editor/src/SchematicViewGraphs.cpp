// The refresh of the view's drawn graphs after a change of their layout,
// and the shortcuts of a parameter element that goes.
#include "schematic/VNode.h"
#include "schematic/VTypes.h"
#include "schematiceditor/UIKSchematicView.h"

int CUIKSchematicView::Refresh() {
    if (suspendRefresh_) return 0;
    UpdateScrollBars();
    Repaint();
    return 0;
}

int CUIKSchematicView::RefreshGraphs(QzBehavior*) {
    RestackScripts();
    UpdateScrollBars();
    return 0;
}

int CUIKSchematicView::UpdateShortcuts(void* parameterElement) {
    // A parameter element that is or has shortcuts is going: its shortcuts
    // forget it, or go with it.
    if (!IsSchematicClearing()) RemoveShortcutsOf(static_cast<VNode*>(parameterElement));
    Repaint();
    return 0;
}
