// Creating in a schematic view's drawn graph: the creation commands (local
// parameters of behaviors and scripts, the "This" parameter, parameter
// operations, comments), the behavior built from the create-behavior
// action's rectangle around what it encloses, behaviors placed into a
// container, and the boxes of dropped behaviors and building blocks. The
// engine graph follows every step.
#pragma once

#include <cstdint>

#include "schematic/model/VGeometry.h"

class CUIKAction;
class CUIKEntity;
class CUIKList;
class CUIKVectorWindow;
class QzBehavior;
class SchematicScriptColumn;
class SchematicShortcutRegistry;
class VNode;
struct SchematicActionParts;
struct SchematicEditState;
struct SchematicMouseEvent;
struct SchematicViewContext;

// One step of the create-behavior action on the view's mouse event: 0 wait
// for the next event, 1 finished, 2 run again at once.
int CreateBehaviorStep(CUIKAction* action, int state, const SchematicActionParts& parts);

class SchematicCreation {
public:
    // `droppedWhilePlaying`: the view's list of the behaviors dropped while
    // the composition runs.
    SchematicCreation(SchematicViewContext& ctx, const SchematicMouseEvent& mouse, SchematicEditState& edit,
                      SchematicShortcutRegistry& shortcuts, CUIKList& droppedWhilePlaying)
        : ctx_(ctx), mouse_(mouse), edit_(edit), shortcuts_(shortcuts), droppedWhilePlaying_(droppedWhilePlaying) {}

    int CreationCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer, bool& modified);
    VNode* CreateBehaviorFromRect(VNode* rectangle, VNode* container, CUIKList* enclosed);
    // 0, or -1 when the container's behavior refused the new one.
    int PlaceBehavior(VNode* behavior, VNode* container, CUIKList* enclosed);
    VNode* AddDroppedBehavior(CUIKEntity* entity);
    // The behavior dropped into the given window (the current one meanwhile).
    VNode* AddDroppedBehaviorIn(CUIKVectorWindow* window, QzBehavior* behavior);
    // A behavior's box dropped while the composition runs: it keeps the
    // fill that says so until the next reset, and the view lists it.
    void MarkDroppedWhilePlaying(VNode* behavior);

private:
    // The steps of the creation commands; each answers the command's result.
    int CreateParameterOperation(VNode* picked, const VPointF& pointer, bool& modified);
    int AddComment(VNode* picked, bool& modified);
    void MoveLinksInto(VNode* moved, VNode* box, VNode* container, QzBehavior* containerBehavior,
                       QzBehavior* boxBehavior, CUIKList& owners);
    void TakeCoveredLocals(VNode* box, VNode* container, CUIKList* enclosed);
    void MoveCoveredBox(VNode* covered, VNode* box, VNode* container, CUIKList* enclosed, CUIKList& links);

    SchematicViewContext& ctx_;
    const SchematicMouseEvent& mouse_;
    SchematicEditState& edit_;
    SchematicShortcutRegistry& shortcuts_;
    CUIKList& droppedWhilePlaying_;
    // Whether a new behavior's locals attach to its pins.
    std::int32_t attachLocals_ = 1;
};
