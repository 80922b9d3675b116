// What the parts of a schematic view (selection, script column, shortcuts,
// persistence) work on instead of the view itself: the vector
// window the view works in now (it follows the window a mouse event came
// from, and a drop builds into the draft window meanwhile), all of the
// view's vector windows, the drawer, the filter box and debugging tools
// window, the editor, the frame window that holds the toolbar, the
// behavior isolated in the debugger, which window shows, and the few
// operations of the view a part calls. The view owns one and hands it to each part.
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

// The few operations of the view its parts call: deleting one element by
// its type (with its breakpoints, filter box entry and engine side), adding
// the drawn box of a behavior, the script window's scroll bars, what the
// mouse last hovered, and the undo records around an edit.
class SchematicViewOperations {
public:
    // 0 done, -3 for a null node or without vector window, or the error of a
    // building block that refuses the removal.
    virtual int DeleteElement(VNode* node, VManager* manager, int redraw) = 0;
    // Deletions of many elements in a row, between a begin and its end: the
    // layout of the scripts that lost boxes, the stacking of the column and
    // the purge of the shortcut list are done once, at the end.
    virtual void BeginRemovals() = 0;
    virtual void EndRemovals() = 0;
    // The behavior's box added to the window's graph (the view's own window
    // meanwhile); null when none was made.
    virtual VNode* AddDroppedBehaviorIn(CUIKVectorWindow* window, QzBehavior* behavior) = 0;
    // What the mouse last hovered, forgotten before nodes are deleted.
    virtual void ForgetHoveredNodes() = 0;
    // The undo record of an edit on `picked` (its script and the selected
    // elements' scripts): the scripts are named now and copied by the
    // history's KeepPrepared, which an edit that follows at once calls
    // before it changes anything (a gesture's next event does).
    virtual void PrepareUndo(VNode* picked) = 0;
    // The drawn graph changed: an edit, and an undo step.
    virtual void MarkEdited() = 0;
    // The edit dialog of the parameter picked on `picked` (or its box); 1
    // when it was cancelled.
    virtual int EditParameter(VNode* picked, VNode* pickedBehavior, bool& modified) = 0;
    // Scripts placed one under the other again and the scroll ranges.
    virtual int RefreshGraphs(QzBehavior* behavior) = 0;

protected:
    ~SchematicViewOperations() = default;
};

struct SchematicViewContext : SchematicToolbar, SchematicIsolation, SchematicWindowSet, SchematicPanels {
    SchematicViewContext(CUIKView& host, CUIKEditor* editor, SchematicViewOperations& ops)
        : SchematicToolbar([&host] { return host.GetWindow(); }),
          SchematicIsolation(static_cast<const SchematicToolbar&>(*this)),
          host(host),
          editor(editor),
          ops(ops) {}
    SchematicViewContext(const SchematicViewContext&) = delete;
    SchematicViewContext& operator=(const SchematicViewContext&) = delete;

    // The graph manager of the current vector window; null without one.
    VManager* Manager() const;
    // The first window of the mode becomes the current one, shown and drawn
    // in place of the previous one.
    void ActivateWindowByMode(int mode);

    CUIKView& host;
    CUIKEditor* const editor;
    SchematicViewOperations& ops;
    CUIKVectorWindow* window = nullptr;
};
