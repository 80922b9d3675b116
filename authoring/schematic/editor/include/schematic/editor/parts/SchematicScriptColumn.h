// The script column of a schematic view's script window: the script bands
// one under the other, in the column's order (sorted by owner and name
// unless the user placed them), each shown or hidden, expanded or
// collapsed; building blocks added to their owner's first shown script.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "schematic/editor/parts/SchematicNodeEdits.h"
#include "schematic/editor/parts/SchematicWindowParts.h"
#include "uikit/UIKList.h"

class SchematicSelection;
class CUIKVectorWindow;
class QzBehavior;
class QzObject;
class QzObjectArray;
class VManager;
class VNode;
class VScript;
class SchematicWindowSet;

class SchematicScriptColumn : public SchematicWindowScripts {
public:
    // `creation` draws the box of a building block that has none, `removal`
    // takes out bands and boxes that go; `showScriptWindow` brings the
    // script window up in place of the draft window when that one shows and
    // answers the window the view works in then.
    SchematicScriptColumn(SchematicWindowSet& windows, SchematicSelection& selection, SchematicBoxMaker& creation,
                          SchematicNodeRemover& removal, std::function<CUIKVectorWindow*()> showScriptWindow)
        : windows_(windows),
          selection_(selection),
          creation_(creation),
          removal_(removal),
          showScriptWindow_(std::move(showScriptWindow)) {}

    CUIKList& Scripts() override { return scripts_; }

    // Adds the behavior's graph to the column (a script's band, or a
    // building block in its owner's first shown script); the node or null.
    VNode* AddScript(QzBehavior* behavior, int hidden);
    // Places the scripts one under the other; scripts above the anchor's
    // stay where they are, null restacks all.
    void RestackScripts(QzBehavior* anchor = nullptr);
    // Sorts, restacks and redraws `window` (the one the view works in; the
    // methods below that lay the column out again take it for this),
    // unless the layout is frozen.
    void UpdateScriptLayout(CUIKVectorWindow* window);
    // 0; sorts only when sorting is on and allowed and the column unsorted.
    int SortScripts(int restack);
    void ShowScriptOf(CUIKVectorWindow* window, QzObject* object);
    // Deletes the bands whose engine behavior went.
    // Removes the script nodes whose behaviors are gone (deleted in `window`,
    // the one the view works in); whether any went.
    bool PurgeDeletedScripts(CUIKVectorWindow* window);

    int ShowScripts(CUIKVectorWindow* window, QzObjectArray* ids);
    int HideScripts(CUIKVectorWindow* window, QzObjectArray* ids);
    int ShowAllScripts(CUIKVectorWindow* window);
    int HideAllScripts(CUIKVectorWindow* window);
    int HideSelectedScripts(CUIKVectorWindow* window);
    int HideUnselectedScripts(CUIKVectorWindow* window);
    int ExpandSelectedScripts(CUIKVectorWindow* window);
    int CollapseSelectedScripts(CUIKVectorWindow* window);
    int IsBehaviorScriptShown(QzObject* object);
    // The nearest visible script before (after) `node` in the column, null
    // standing for the focused script; the node itself when there is none.
    VNode* GetPreviousVisibleScript(VNode* node) { return AdjacentVisibleScript(node, false); }
    VNode* GetNextVisibleScript(VNode* node) { return AdjacentVisibleScript(node, true); }
    // The focused script folded or opened (nothing when it is so already, or
    // no script has the focus), the column restacked and `window` drawn
    // again when `redraw`.
    void CollapseFocusedScript(CUIKVectorWindow* window, int redraw) { FoldFocusedScript(window, true, redraw); }
    void ExpandFocusedScript(CUIKVectorWindow* window, int redraw) { FoldFocusedScript(window, false, redraw); }
    // The script window's scroll bars follow the column (each bar only when
    // the settings show it).
    void UpdateScrollRanges() override;
    void UpdateHorizontalScrollRange();
    void UpdateVerticalScrollRange();
    int IsObjectScriptShown(QzObject* object);

    void SetLayoutFrozen(int on) { layoutFrozen_ = on; }
    int IsLayoutFrozen() const { return layoutFrozen_; }
    void SetSortAllowed(int on) { sortAllowed_ = on; }
    int IsSortAllowed() const { return sortAllowed_; }
    int IsSortEnabled() const { return sortScripts_; }
    int AreSorted() const { return sorted_; }
    void MarkUnsorted() { sorted_ = 0; }
    void SetHideMinimized(int on) { hideMinimized_ = on; }
    int GetHideMinimized() const { return hideMinimized_; }

private:
    // A script's band, made when it has none, at the foot of the column.
    VNode* AddScriptBand(QzBehavior* script, int hidden, CUIKVectorWindow* window, VManager* m);
    // The band of the script a building block goes into (made when the
    // script has none); `made` says it was.
    VNode* BandForBlock(QzBehavior* script, CUIKVectorWindow* window, VManager* m, bool& made);
    // Where the next building block goes in a band: below what it holds.
    static float NextBlockTop(VNode* scriptNode);
    // Links the script's start to the block's first input.
    void LinkStartToBlock(QzBehavior* script, VScript* s, QzBehavior* block, VNode* node, bool collapsed,
                          CUIKVectorWindow* window, VManager* m);
    // Runs `hide` (node, script, selected; true when it changed what shows)
    // over the scripts, deselects what lies inside each, and lays the column
    // out again once when one changed.
    template <class Hide>
    int HideEach(CUIKVectorWindow* window, Hide hide);
    VNode* AdjacentVisibleScript(VNode* node, bool next);
    void FoldFocusedScript(CUIKVectorWindow* window, bool collapse, int redraw);

    SchematicWindowSet& windows_;
    SchematicSelection& selection_;
    SchematicBoxMaker& creation_;
    SchematicNodeRemover& removal_;
    std::function<CUIKVectorWindow*()> showScriptWindow_;
    CUIKList scripts_;
    std::int32_t sorted_ = 0;
    std::int32_t layoutFrozen_ = 0;
    std::int32_t hideMinimized_ = 1;
    std::int32_t sortScripts_ = 1;
    std::int32_t sortAllowed_ = 1;
};
