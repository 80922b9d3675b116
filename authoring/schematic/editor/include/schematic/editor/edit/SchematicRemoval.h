// Taking nodes out of a schematic view's drawn graph: deleting one element
// by its type (links, pins of building blocks refusing what the block keeps,
// local parameter and shortcut boxes, parameter operations, behaviors and
// scripts) with the engine side kept in step, and dissolving a behavior box
// into its container.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "schematic/editor/parts/SchematicNodeEdits.h"

class CUIKEditor;
class CUIKVectorWindow;
class SchematicHistory;
class SchematicIsolation;
class SchematicReplacer;
class SchematicScriptColumn;
class SchematicShortcutRegistry;
class VManager;
class VNode;
struct SchematicPanels;

class SchematicRemoval : public SchematicNodeRemover {
public:
    // `editor` is told of the engine objects that go; `forgetHovered` makes
    // the view forget what the mouse last hovered before nodes go; `history`
    // takes a removal as an undo step.
    SchematicRemoval(CUIKEditor* editor, SchematicHistory& history, SchematicPanels& panels,
                     SchematicIsolation& isolation, SchematicScriptColumn& column, SchematicShortcutRegistry& shortcuts,
                     SchematicReplacer& replacer, std::function<void()> forgetHovered)
        : editor_(editor),
          history_(history),
          panels_(panels),
          isolation_(isolation),
          column_(column),
          shortcuts_(shortcuts),
          replacer_(replacer),
          forgetHovered_(std::move(forgetHovered)) {}

    int RemoveNode(CUIKVectorWindow* window, VNode* node, VManager* manager, int redraw) override;
    // 0 done or nothing to do; -1 refused (or without vector window).
    int UngroupBehavior(CUIKVectorWindow* window, VNode* node, VManager* manager, int redraw);
    // Between BeginBatch and its EndBatch (which may nest), a deleted
    // behavior leaves the layout of the script that held it, the stacking of
    // the column and the purge of the shortcut list to the outermost end:
    // deleting n boxes of a script of m then lays the script out once, not n
    // times in m. The engine makes the compatible class of each behavior
    // that lost sub-behaviors again once, at the end, too.
    // `window`: the one the batch deleted in, whose stale shortcuts go.
    void BeginBatch() override;
    void EndBatch(CUIKVectorWindow* window) override;

private:
    // A pin or parameter pin of a building block: 0 removed, or the error
    // of a block whose prototype keeps it.
    int RemoveGuardedPin(CUIKVectorWindow* window, VNode* node, VManager* m);
    // A parameter operation with its engine operation and the parameters it
    // gave its behavior.
    void DeleteOperation(VNode* node, VManager* m);
    // A behavior box with its subtree and its engine behavior, the links and
    // locals that fed it, and the layout of what held it.
    void DeleteBehavior(CUIKVectorWindow* window, VNode* node, VManager* m);

    CUIKEditor* const editor_;
    SchematicHistory& history_;
    SchematicPanels& panels_;
    SchematicIsolation& isolation_;
    SchematicScriptColumn& column_;
    SchematicShortcutRegistry& shortcuts_;
    SchematicReplacer& replacer_;
    std::function<void()> forgetHovered_;
    int batch_ = 0;
    // The drawn scripts that lost boxes during the batch, by UI id (a script
    // deleted meanwhile no longer resolves), and whether anything left.
    std::vector<int> scriptsToLayOut_;
    bool removedInBatch_ = false;
};
