// The move, rotate and scale tools share one action of six states: get a
// selection to act on (starting the Select tool when there is none), wait
// for a press on it, follow the drag, and be ready again at its release or
// cancel. The states and their order are this base's; what a press takes,
// what a drag step, a cancel, a release and the end do is each tool's own.
#pragma once

class CUIKAction;
class CUIK3DEditor;
class CUIK3DLayoutView;
class QzCamera;

enum TransformState : int {
    kTransformStart = 0,          // sets the tool up
    kTransformNeedSelection = 1,  // starts the Select tool when there is nothing to act on
    kTransformSelecting = 2,      // waits for the Select tool to end
    kTransformReady = 3,          // waits for a press on the selection
    kTransformDragging = 4,       // follows the drag until release or cancel
    kTransformEnd = 5,            // puts everything back and closes
};

// What a press in the ready state gave.
enum class TransformPress {
    Nothing,   // stays ready
    Dragging,  // the drag began (the tool showed its status)
    Reselect,  // the press missed the selection: get a selection again
};

class TransformTool {
public:
    // The action's callback: answers what the callback answers the manager.
    int Run(CUIKAction* action, int state, CUIK3DEditor* e, CUIK3DLayoutView* view);

protected:
    ~TransformTool() = default;

    // The start: false when the tool cannot run (it ends at once).
    virtual bool Start(CUIK3DEditor* e, CUIK3DLayoutView* view) = 0;
    // Each pass while the tool selects or waits for a press.
    virtual void Check(CUIK3DEditor*, CUIK3DLayoutView*) {}
    virtual void ShowReady(CUIK3DEditor* e) = 0;
    virtual TransformPress Press(CUIK3DEditor* e, CUIK3DLayoutView* view, QzCamera* camera) = 0;
    // The right button during a drag: everything back as at the press.
    virtual void Cancel(CUIK3DEditor* e) = 0;
    // The release: the objects keep their new placement.
    virtual void Release(CUIK3DEditor* e) = 0;
    // One step of the drag, when the pointer moved.
    virtual void Drag(CUIK3DEditor* e, CUIK3DLayoutView* view) = 0;
    // The end state: answers what the callback answers.
    virtual int Close(CUIK3DEditor* e, CUIK3DLayoutView* view) = 0;

private:
    int Select(CUIKAction* action, int state, CUIK3DEditor* e, CUIK3DLayoutView* view);
    int WaitForPress(CUIKAction* action, CUIK3DEditor* e, CUIK3DLayoutView* view);
    int FollowDrag(CUIKAction* action, CUIK3DEditor* e, CUIK3DLayoutView* view);

    // The tool must first get a selection to act on.
    int needSelection_ = 0;
};
