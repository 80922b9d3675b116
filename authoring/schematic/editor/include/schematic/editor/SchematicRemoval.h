// Taking nodes out of a schematic view's drawn graph: deleting one element
// by its type (links, pins of building blocks refusing what the block keeps,
// local parameter and shortcut boxes, parameter operations, behaviors and
// scripts) with the engine side kept in step, and dissolving a behavior box
// into its container.
#pragma once

#include <vector>

class SchematicReplacer;
class SchematicScriptColumn;
class SchematicShortcutRegistry;
class VManager;
class VNode;
struct SchematicViewContext;

class SchematicRemoval {
public:
    SchematicRemoval(SchematicViewContext& ctx, SchematicScriptColumn& column, SchematicShortcutRegistry& shortcuts,
                     SchematicReplacer& replacer)
        : ctx_(ctx), column_(column), shortcuts_(shortcuts), replacer_(replacer) {}

    // 0 done, -3 for a null node or without vector window, or the error of a
    // building block that refuses the removal of one of its pins.
    int DeleteElement(VNode* node, VManager* manager, int redraw);
    // 0 done or nothing to do; -1 refused.
    int UngroupBehavior(VNode* node, VManager* manager, int redraw);
    // Between BeginBatch and its EndBatch (which may nest), a deleted
    // behavior leaves the layout of the script that held it, the stacking of
    // the column and the purge of the shortcut list to the outermost end:
    // deleting n boxes of a script of m then lays the script out once, not n
    // times in m.
    void BeginBatch() { ++batch_; }
    void EndBatch();

private:
    // A pin or parameter pin of a building block: 0 removed, or the error
    // of a block whose prototype keeps it.
    int RemoveGuardedPin(VNode* node, VManager* m);
    // A parameter operation with its engine operation and the parameters it
    // gave its behavior.
    void DeleteOperation(VNode* node, VManager* m);
    // A behavior box with its subtree and its engine behavior, the links and
    // locals that fed it, and the layout of what held it.
    void DeleteBehavior(VNode* node, VManager* m);

    SchematicViewContext& ctx_;
    SchematicScriptColumn& column_;
    SchematicShortcutRegistry& shortcuts_;
    SchematicReplacer& replacer_;
    int batch_ = 0;
    // The drawn scripts that lost boxes during the batch, by UI id (a script
    // deleted meanwhile no longer resolves), and whether anything left.
    std::vector<int> scriptsToLayOut_;
    bool removedInBatch_ = false;
};
