// What a schematic view keeps across saves and loads: the drawn graphs,
// written into each script behavior's interface chunk before a save,
// released after it and read back from the chunks of the objects a load
// brought (into the script window, or the draft window while a copy or
// paste asks for it); and the view state chunk in the editor's interface
// data (the script windows' origins and the debugging tools' breakpoints).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "Qz2/QzTypes.h"
#include "schematic/editor/parts/SchematicWindowParts.h"

class SchematicScriptColumn;
class SchematicSelection;
class SchematicShortcutRegistry;
struct SchematicEditState;
class SchematicIsolation;
class SchematicWindowSet;
struct SchematicPanels;
class QzBehavior;
class QzInterfaceObjectManager;
class QzObjectArray;
class QzStateChunk;
class CUIKVectorWindow;
class VManager;
class VNode;

class SchematicViewPersistence : public SchematicWindowGraphs {
public:
    // `forgetHovered` makes the view forget what the mouse last hovered
    // before a drawing goes.
    SchematicViewPersistence(SchematicWindowSet& windows, SchematicPanels& panels, SchematicIsolation& isolation,
                             SchematicScriptColumn& column, SchematicSelection& selection,
                             SchematicShortcutRegistry& shortcuts, const SchematicEditState& edit,
                             std::function<void()> forgetHovered)
        : windows_(windows),
          panels_(panels),
          isolation_(isolation),
          column_(column),
          selection_(selection),
          shortcuts_(shortcuts),
          edit_(edit),
          forgetHovered_(std::move(forgetHovered)) {}

    // Each script's graph into its behavior's interface chunk (nothing
    // while `window`, the one the view works in, has no graph); 0.
    int SaveGraphs(CUIKVectorWindow* window);
    // The chunks SaveGraphs left; 0.
    int ClearSavedGraphs();
    // The graphs of the behaviors a load brought; a behavior without graph
    // joins the column unless `noAppend`. They go into `window`, the one the
    // view works in, while a copy, paste or drop loads into the draft
    // window, else into the script window.
    void AddScriptsOfObjects(CUIKVectorWindow* window, QzObjectArray* objects, int noAppend);
    // 0.
    int LoadGraph(QZ_ID behavior);
    void ReloadBehaviorGraph(QzBehavior* behavior);
    // Drops the drawing of a script, leaving its engine script whole: the
    // graph is then drawn again by ReloadBehaviorGraph.
    void ForgetDrawnScript(VNode* scriptNode);
    // Draws the graph of a script shown without one, laid out from its
    // engine graph; 1 when it did.
    int ShowScriptGraph(VNode* scriptNode) override;

    // The view state chunk, added to or found among the manager's chunks.
    int WriteViewState(QzInterfaceObjectManager* manager);
    // `window`, the one the view works in, is drawn again after.
    int ReadViewState(CUIKVectorWindow* window, QzInterfaceObjectManager* manager);
    int WriteViewState(QzStateChunk* chunk);
    int ReadViewState(QzStateChunk* chunk);

private:
    void IsolateLoadedBox(VManager* m, CUIKVectorWindow* window);
    // Set by the view's copies, pastes and drops while they load into the
    // draft window (the view's edit state).
    bool LoadIntoDraft() const;

    SchematicWindowSet& windows_;
    SchematicPanels& panels_;
    SchematicIsolation& isolation_;
    SchematicScriptColumn& column_;
    SchematicSelection& selection_;
    SchematicShortcutRegistry& shortcuts_;
    const SchematicEditState& edit_;
    std::function<void()> forgetHovered_;
};
