// The parameter shortcuts a schematic view shows: the registry of the nodes
// that are shortcuts (by UI id, re-bound after every load), their purge once
// their parameters are gone, and keeping the shapes and link types of a
// source and its shortcuts in step.
#pragma once

#include "schematic/editor/parts/SchematicNodeEdits.h"
#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"

class QzObject;
class VBehaviorContainer;
class VManager;
class VNode;
class CUIKVectorWindow;

class SchematicShortcutRegistry {
public:
    // `removal` takes out the shortcut boxes that go.
    explicit SchematicShortcutRegistry(SchematicNodeRemover& removal) : removal_(removal) {}

    VirtualArray& Ids() { return ids_; }
    void AddShortcutId(VNode* node);
    // The shortcut made again in another box takes the place of the one it
    // replaces (by that one's UI id); without one, the old one just leaves.
    void Replace(int oldId, VNode* node);
    // Deletes the registered shortcuts whose parameter went from the graph
    // drawn in `window`; 1 when one did.
    int PurgeShortcuts(CUIKVectorWindow* window);
    // A parameter that goes: as a shortcut it leaves its source; as a source
    // its shortcuts elsewhere go with it (from the graph drawn in `window`;
    // nothing without one).
    void RemoveShortcutsOf(CUIKVectorWindow* window, VNode* node);
    // 0 when a link of a shortcut of the parameter no longer fits its type;
    // the links join `badLinks`.
    int CheckShortcutLinkTypes(QzObject* parameter, CUIKList* badLinks);
    // Redraws the shapes of the node's source and its shortcuts; 1 when one
    // changed.
    int RefreshShortcutsOf(VNode* node);
    // A local parameter or shortcut box of `from` made again in `to` at a
    // graph point, for the same parameter and display mode: a local's
    // shortcuts take the new box as their source; a shortcut keeps its
    // source and takes the old box's place in the registry and in its
    // source's list. Null when `to` took no box; the old one is gone either
    // way, its links with it unless the caller took them off first.
    VNode* RemakeBox(VNode* box, VBehaviorContainer* from, VBehaviorContainer* to, VManager* manager, VPointF at);
    // The index a link gives the box among its container's locals or
    // shortcuts.
    static int IndexOfBox(VBehaviorContainer* container, VNode* box);

private:
    SchematicNodeRemover& removal_;
    VirtualArray ids_{1};
};
