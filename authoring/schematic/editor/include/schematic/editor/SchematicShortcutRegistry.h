// The parameter shortcuts a schematic view shows: the registry of the nodes
// that are shortcuts (by UI id, re-bound after every load), their purge once
// their parameters are gone, and keeping the shapes and link types of a
// source and its shortcuts in step.
#pragma once

#include "uikit/UIKList.h"

class QzObject;
class VNode;
struct SchematicViewContext;

class SchematicShortcutRegistry {
public:
    explicit SchematicShortcutRegistry(SchematicViewContext& ctx) : ctx_(ctx) {}

    VirtualArray& Ids() { return ids_; }
    void Add(VNode* node);
    // The shortcut made again in another box takes the place of the one it
    // replaces (by that one's UI id); without one, the old one just leaves.
    void Replace(int oldId, VNode* node);
    // Deletes the registered shortcuts whose parameter went; 1 when one did.
    int Purge();
    // A parameter that goes: as a shortcut it leaves its source; as a source
    // its shortcuts elsewhere go with it.
    void RemoveShortcutsOf(VNode* node);
    // 0 when a link of a shortcut of the parameter no longer fits its type;
    // the links join `badLinks`.
    int CheckLinkTypes(QzObject* parameter, CUIKList* badLinks);
    // Redraws the shapes of the node's source and its shortcuts; 1 when one
    // changed.
    int RefreshShortcutsOf(VNode* node);

private:
    SchematicViewContext& ctx_;
    VirtualArray ids_{1};
};
