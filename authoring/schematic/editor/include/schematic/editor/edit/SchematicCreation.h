// Creating in a schematic view's drawn graph: the creation commands (local
// parameters of behaviors and scripts, the "This" parameter, parameter
// operations, comments), the behavior built from the create-behavior
// action's rectangle around what it encloses, behaviors placed into a
// container, and the boxes of dropped behaviors and building blocks. The
// engine graph follows every step.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "schematic/editor/parts/SchematicNodeEdits.h"
#include "schematic/model/VGeometry.h"

class CUIKAction;
class CUIKEditor;
class CUIKEntity;
class CUIKList;
class CUIKVectorWindow;
class QzBehavior;
class SchematicHistory;
class SchematicRemoval;
class SchematicScriptColumn;
class SchematicShortcutRegistry;
class VNode;
struct SchematicActionParts;
struct SchematicEditState;
struct SchematicMouseEvent;

// One step of the create-behavior action on the view's mouse event: 0 wait
// for the next event, 1 finished, 2 run again at once.
int CreateBehaviorStep(CUIKAction* action, int state, const SchematicActionParts& parts);

class SchematicCreation : public SchematicBoxMaker {
public:
    // `droppedWhilePlaying`: the view's list of the behaviors dropped while
    // the composition runs; `editor` is told of what is made; `removal`
    // takes out what a creation gives up; `history` takes what it made as an
    // undo step. The view's two services a creation
    // asks for are handed as functions: `editParameter` opens the edit
    // dialog of the parameter picked on a node (1 when cancelled), and
    // `refreshGraphs` places the scripts one under the other again.
    SchematicCreation(CUIKEditor* editor, SchematicHistory& history, const SchematicMouseEvent& mouse,
                      SchematicEditState& edit, SchematicShortcutRegistry& shortcuts, SchematicRemoval& removal,
                      CUIKList& droppedWhilePlaying, std::function<int(VNode*, VNode*, bool&)> editParameter,
                      std::function<void()> refreshGraphs)
        : editor_(editor),
          history_(history),
          mouse_(mouse),
          edit_(edit),
          shortcuts_(shortcuts),
          removal_(removal),
          droppedWhilePlaying_(droppedWhilePlaying),
          editParameter_(std::move(editParameter)),
          refreshGraphs_(std::move(refreshGraphs)) {}

    // Each works in `window`, the one the view works in (or the one a
    // behavior is dropped into).

    int CreationCommand(CUIKVectorWindow* window, int command, VNode* picked, VNode* pickedBehavior,
                        const VPointF& pointer, bool& modified);
    VNode* CreateBehaviorFromRect(CUIKVectorWindow* window, VNode* rectangle, VNode* container, CUIKList* enclosed);
    // 0, or -1 when the container's behavior refused the new one.
    int PlaceBehavior(VNode* behavior, VNode* container, CUIKList* enclosed);
    VNode* AddDroppedBehavior(CUIKVectorWindow* window, CUIKEntity* entity);
    // The behavior dropped into the given window.
    VNode* CreateBehaviorNode(CUIKVectorWindow* window, QzBehavior* behavior) override;
    void MarkDroppedWhilePlaying(VNode* behavior) override;

private:
    // The steps of the creation commands; each answers the command's result.
    int CreateParameterOperation(CUIKVectorWindow* window, VNode* picked, const VPointF& pointer, bool& modified);
    int AddComment(CUIKVectorWindow* window, VNode* picked, bool& modified);
    void MoveLinksInto(CUIKVectorWindow* window, VNode* moved, VNode* box, VNode* container,
                       QzBehavior* containerBehavior, QzBehavior* boxBehavior, CUIKList& owners);
    void TakeCoveredLocals(CUIKVectorWindow* window, VNode* box, VNode* container, CUIKList* enclosed);
    void MoveCoveredBox(CUIKVectorWindow* window, VNode* covered, VNode* box, VNode* container, CUIKList* enclosed,
                        CUIKList& links);

    CUIKEditor* const editor_;
    SchematicHistory& history_;
    const SchematicMouseEvent& mouse_;
    SchematicEditState& edit_;
    SchematicShortcutRegistry& shortcuts_;
    SchematicRemoval& removal_;
    CUIKList& droppedWhilePlaying_;
    std::function<int(VNode*, VNode*, bool&)> editParameter_;
    std::function<void()> refreshGraphs_;
    // Whether a new behavior's locals attach to its pins.
    std::int32_t attachLocals_ = 1;
};
