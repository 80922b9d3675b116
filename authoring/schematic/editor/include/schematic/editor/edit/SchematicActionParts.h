// What the schematic's mouse actions and the link tool work on: the record
// of the last mouse event that the view keeps and hands to them, the state
// the move, pan, select and create-behavior actions share with the vector
// window and the view, and the parts of the view they use, which the view
// hands out for the editor an action runs for. Apart from the actions
// themselves, so that neither the actions nor the parts that run their
// steps know the view.
#pragma once

#include <cstdint>
#include <optional>

#include "schematic/model/VGeometry.h"
#include "win/windows.h"

class CUIKDrawer;
class CUIKVectorWindow;
class SchematicActionSlots;
class SchematicCreation;
class SchematicLinkTool;
class SchematicMoveSet;
class SchematicScriptColumn;
class SchematicSelection;
class SchematicRemoval;
class SchematicWindowOwner;
class VNode;

// Written by every mouse event of a vector window into the view's record;
// an action clears `pending` when it consumes the event.
struct SchematicMouseEvent {
    std::int32_t pending = 0;
    // Set by the auto-scroll action: the dragging actions run without a new
    // event.
    std::int32_t forcedRun = 0;
    POINT current{0, 0};
    POINT previous{0, 0};
    POINT delta{0, 0};
    std::uint32_t flags = 0;
    std::uint32_t previousFlags = 0;
};

// State of the running actions that others read, one per view.
struct SchematicActionState {
    // The node the move action drags (the vector window makes it pickable
    // for its release pick); null otherwise.
    VNode* movedNode = nullptr;
    VPointF grabOffset;
    VPointF moveStart;
    // The auto-scroll action's last accepted tick.
    std::uint32_t lastScrollTick = 0;
    std::int32_t lastScrollTickValid = 0;
    // The create-behavior action's rectangle and its grid-snapped start.
    VNode* dragRectangle = nullptr;
    VPointF dragStart;
    // The select action's free rectangle.
    VNode* selectRectangle = nullptr;
    // The resize-comment action's handle (1-8).
    std::int32_t postItHandle = 0;
    // The node of the running resize action (its id, 0 when none) and what
    // it covered when the press came: a gesture that changed it becomes an
    // undo step.
    int resizedNode = 0;
    VRectF resizeStart;
    // The pan action's point and horizontal lock.
    POINT panPoint{0, 0};
    std::int32_t panLocked = 0;
};

// The parts of a schematic view its mouse actions and link tool use: the
// action slots, selection, script column, move set, link tool, the
// builder of new behaviors, the removal of elements, the drawer of the rubber bands, whether a
// script's border is being dragged, the vector window of the last mouse
// event, that event and the state the actions share.
struct SchematicActionParts {
    SchematicActionSlots& slots;
    SchematicSelection& selection;
    SchematicScriptColumn& column;
    SchematicMoveSet& moveSet;
    SchematicLinkTool& linkTool;
    SchematicCreation& creation;
    SchematicRemoval& removal;
    // The view's window side: the restack of the graphs.
    SchematicWindowOwner& owner;
    CUIKDrawer* drawer;
    bool borderDragged;
    CUIKVectorWindow* window;
    SchematicMouseEvent& event;
    SchematicActionState& shared;
};

// A view the mouse actions run on: the schematic editor registers them with
// itself, and each runs on its current view when that is one of these.
class SchematicActionView {
public:
    // The parts of the view the actions use, handed out for one step.
    virtual SchematicActionParts GetActionParts() = 0;

protected:
    ~SchematicActionView() = default;
};
