// The schematic's mouse actions: eleven named actions of the action manager,
// the record of the last mouse event that the view keeps and hands to them
// when the application's idle processing runs them, and the state the move,
// pan, select and create-behavior actions share with the vector window and
// the view (the link action keeps its own in the view's link tool).
#pragma once

#include <cstdint>
#include <optional>

#include "schematic/editor/SchematicActionSlots.h"
#include "schematic/model/VGeometry.h"
#include "win/windows.h"

class CUIKAction;
class CUIKDrawer;
class CUIKSchematicView;
class CUIKVectorWindow;
class SchematicActionSlots;
class SchematicCreation;
class SchematicLinkTool;
class SchematicMoveSet;
class SchematicScriptColumn;
class SchematicSelection;
class SchematicViewOperations;
class VNode;

enum SchematicActionCode : int {
    kScNone = 0,
    kScMove = 1,
    kScZoom = 2,
    kScScroll = 3,
    kScSelect = 4,
    kScLink = 5,
    kScCreateBehavior = 6,
    kScContext = 7,
    kScResizeScript = 8,
    kScResizeBehavior = 9,
    kScMinOrMaximizeScript = 10,
    kScResizePostIt = 11,
};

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
    // The removal of elements and the restack of the graphs.
    SchematicViewOperations& ops;
    CUIKDrawer* drawer;
    bool borderDragged;
    CUIKVectorWindow* window;
    SchematicMouseEvent& event;
    SchematicActionState& shared;
};

// The callbacks: (action, state index, editor) -> 0 wait for the next
// event, 1 finished, 2 run again at once. Each runs on the editor's current
// schematic view and the mouse event that view recorded.
int SchematicMoveAction(CUIKAction* action, int state, void* editor);
int SchematicZoomAction(CUIKAction* action, int state, void* editor);
int SchematicScrollAction(CUIKAction* action, int state, void* editor);
int SchematicSelectAction(CUIKAction* action, int state, void* editor);
int SchematicLinkAction(CUIKAction* action, int state, void* editor);
int SchematicCreateBehaviorAction(CUIKAction* action, int state, void* editor);
int SchematicContextAction(CUIKAction* action, int state, void* editor);
int SchematicResizeScriptAction(CUIKAction* action, int state, void* editor);
int SchematicResizeBehaviorAction(CUIKAction* action, int state, void* editor);
int SchematicMinOrMaximizeScriptAction(CUIKAction* action, int state, void* editor);
int SchematicResizePostItAction(CUIKAction* action, int state, void* editor);
// The parts of the editor's current view when it is a schematic view (the
// editor an action runs for); empty otherwise.
std::optional<SchematicActionParts> ActionPartsOf(void* editor);

// One step of the running actions of the application's action manager;
// whether one ran.
int RunSchematicActions();

// The tick source of the auto-scroll action (GetTickCount unless a test
// puts its own clock in place); answers the previous one.
using SchematicTickSource = std::uint32_t (*)();
SchematicTickSource SetSchematicTickSource(SchematicTickSource source);
// Win32 drag detection at the cursor (DragDetect unless replaced).
using SchematicDragDetector = int (*)(HWND window, POINT point);
SchematicDragDetector SetSchematicDragDetector(SchematicDragDetector detector);
int SchematicDetectDrag(HWND window, POINT point);
