// What a schematic view keeps across saves and loads: the drawn graphs,
// written into each script behavior's interface chunk before a save,
// released after it and read back from the chunks of the objects a load
// brought (into the script window, or the draft window while a copy or
// paste asks for it); and the view state chunk in the editor's interface
// data (the script windows' origins and the debugging tools' breakpoints).
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "schematic/editor/SchematicWindowParts.h"

class SchematicScriptColumn;
class SchematicSelection;
class SchematicShortcutRegistry;
struct SchematicEditState;
struct SchematicViewContext;
class QzBehavior;
class QzInterfaceObjectManager;
class QzObjectArray;
class QzStateChunk;
class CUIKVectorWindow;
class VManager;
class VNode;

class SchematicViewPersistence : public SchematicWindowGraphs {
public:
    SchematicViewPersistence(SchematicViewContext& ctx, SchematicScriptColumn& column, SchematicSelection& selection,
                             SchematicShortcutRegistry& shortcuts, const SchematicEditState& edit)
        : ctx_(ctx), column_(column), selection_(selection), shortcuts_(shortcuts), edit_(edit) {}

    // Each script's graph into its behavior's interface chunk; 0.
    int SaveGraphs();
    // The chunks SaveGraphs left; 0.
    int ReleaseGraphChunks();
    // The graphs of the behaviors a load brought; a behavior without graph
    // joins the column unless `noAppend`.
    void LoadGraphs(QzObjectArray* objects, int noAppend);
    // 0.
    int LoadGraph(QZ_ID behavior);
    void ReloadGraph(QzBehavior* behavior);
    // Drops the drawing of a script, leaving its engine script whole: the
    // graph is then drawn again by ReloadGraph.
    void ForgetDrawnScript(VNode* scriptNode);
    // Draws the graph of a script shown without one, laid out from its
    // engine graph; 1 when it did.
    int ShowScriptGraph(VNode* scriptNode) override;

    // The view state chunk, added to or found among the manager's chunks.
    int WriteViewState(QzInterfaceObjectManager* manager);
    int ReadViewState(QzInterfaceObjectManager* manager);
    int WriteViewState(QzStateChunk* chunk);
    int ReadViewState(QzStateChunk* chunk);

private:
    void IsolateLoadedBox(VManager* m, CUIKVectorWindow* window);
    // Set by the view's copies, pastes and drops while they load into the
    // draft window (the view's edit state).
    bool LoadIntoDraft() const;

    SchematicViewContext& ctx_;
    SchematicScriptColumn& column_;
    SchematicSelection& selection_;
    SchematicShortcutRegistry& shortcuts_;
    const SchematicEditState& edit_;
};
