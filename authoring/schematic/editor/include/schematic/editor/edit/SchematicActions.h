// The schematic's mouse actions: eleven named actions of the action manager,
// run when the application's idle processing runs them on the mouse event
// the view recorded (SchematicActionParts.h holds that record, the state the
// actions share and the parts of the view they use; the link action keeps
// its own state in the view's link tool).
#pragma once

#include <cstdint>

#include "schematic/editor/edit/SchematicActionParts.h"
#include "schematic/editor/parts/SchematicActionSlots.h"
#include "win/windows.h"

class CUIKAction;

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

// The callbacks: (action, state index, editor) -> 0 wait for the next
// event, 1 finished, 2 run again at once. Each runs on the editor's current
// schematic view (SchematicActionParts.h) and the mouse event that view
// recorded.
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
