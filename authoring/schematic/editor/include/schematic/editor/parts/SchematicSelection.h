// The selection of a schematic view: the UI object ids of the selected
// graph nodes in selection order, each selected element carrying its
// highlight mark, the anchor and focused scripts of a range selection, and
// the freeze that keeps it as it is while a key command runs. The toolbar's
// caption item shows it; the open filter box is told of its changes. Ids,
// not pointers, so that a node deleted meanwhile is simply not found.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "schematic/editor/parts/SchematicNodeEdits.h"
#include "schematic/editor/parts/SchematicWindowParts.h"
#include "uikit/UIKList.h"

class CUIKEditor;
class CUIKVectorWindow;
class SchematicIsolation;
class SchematicToolbar;
struct SchematicPanels;
class VNode;

class SchematicSelection : public SchematicWindowSelection {
public:
    // `scripts`: the script nodes of the view's column, in its order; the
    // panels' filter box is told of the changes, the toolbar's caption
    // item shows the selection, `editor` is told of renamed scripts and
    // deleted elements, and `removal` deletes them. What draws the change
    // or deletes is done in `window`, the one the view works in.
    SchematicSelection(CUIKEditor* editor, SchematicPanels& panels, const SchematicToolbar& toolbar,
                       SchematicIsolation& isolation, SchematicNodeRemover& removal, CUIKList& scripts)
        : editor_(editor),
          panels_(panels),
          toolbar_(toolbar),
          isolation_(isolation),
          removal_(removal),
          scripts_(scripts) {}

    // The node of a UI object id; null for 0 or an id of no node.
    static VNode* NodeOfId(void* id);

    VirtualArray& Ids() { return ids_; }
    int GetSelectionCount() { return ids_.GetCount(); }
    int HasSingleSelection() const { return ids_.GetCount() == 1; }
    // -3 without a list.
    int GetSelectionIDs(CUIKList* ids);
    VNode* GetSelectedElement(int index);
    int GetSelectedNodes(CUIKList* nodes);
    int IsInSelection(VNode* node);
    int AddToSelection(VNode* node, int unique, int notify);
    // -23 when the node was not selected.
    int RemoveFromSelection(VNode* node, int notify);
    int DeselectAll(CUIKVectorWindow* window, int redraw, int notify);
    int SelectOnly(CUIKVectorWindow* window, VNode* node, int notify) override;
    int SetSelection(CUIKVectorWindow* window, CUIKList* ids, int notify, int redraw);
    int DeselectInside(CUIKVectorWindow* window, VNode* node, int redraw);
    // A click: the picked node (or its pin or box) with Ctrl and Shift as the
    // keyboard holds them.
    int SelectUnderMouse(CUIKVectorWindow* window, int force) override;
    void SelectRange(CUIKVectorWindow* window, VNode* clicked, VNode* anchor, int replace);
    int UpdateSelectionCaption(CUIKVectorWindow* window);
    // The caption's text becomes the single selected element's name.
    int RenameFromCaption(CUIKVectorWindow* window);
    int ResetSelection(CUIKVectorWindow* window);
    // Deletes every selected element (after a question for scripts).
    int DeleteSelection(CUIKVectorWindow* window, int redraw);
    void SetFreeze(int freeze) { freeze_ = freeze; }
    int IsFrozen() const { return freeze_; }

    // What the context menu offers: whether the selection holds an element
    // that can be copied, a graph that can be saved, a script.
    int SelectionHasCopyable();
    int SelectionHasGraphs();
    int SelectionHasScript();
    // The behavior shown alone goes back among the others when its script
    // was minimized (the isolate button springs back).
    void EndIsolationOfClosedScript();
    void SetAnchorScript(VNode* node);
    VNode* GetAnchorScript();
    void SetCurrentScript(VNode* node);
    VNode* GetCurrentScript();
    // Both scripts forgotten (the graphs were cleared).
    void ForgetScripts() { anchorScript_ = currentScript_ = 0; }
    // The visible scripts from the focused one to the column's top (foot)
    // join the selection.
    void SelectScriptsFromFocusUp() { SelectScriptsFromFocus(-1); }
    void SelectScriptsFromFocusDown() { SelectScriptsFromFocus(1); }

private:
    void ForgetIsolatedBehaviorIfGone();
    void SelectScriptsFromFocus(int step);
    // One place of `id` in `ids_` gone from `held_`.
    void Unhold(void* id);

    CUIKEditor* const editor_;
    SchematicPanels& panels_;
    const SchematicToolbar& toolbar_;
    SchematicIsolation& isolation_;
    SchematicNodeRemover& removal_;
    CUIKList& scripts_;
    VirtualArray ids_{1};
    // How many times each id stands in `ids_`: a band over thousands of
    // boxes adds each of their parts once, asking first whether it is in.
    std::unordered_map<void*, int> held_;
    std::int32_t freeze_ = 0;
    std::int32_t anchorScript_ = 0;
    std::int32_t currentScript_ = 0;
};
