// The states the move, rotate and scale tools share.
#include "UIK3DTransformTool.h"

#include "UIK3DHistory.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"

int TransformTool::Run(CUIKAction* action, int state, CUIK3DEditor* e, CUIK3DLayoutView* view) {
    switch (state) {
    case kTransformStart:
        needSelection_ = e->m_selection->GetCount() == 0 ? 1 : 0;
        if (!Start(e, view)) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        view->UpdateCursor();
        action->GoToNextState();
        [[fallthrough]];
    case kTransformNeedSelection:
    case kTransformSelecting:
        return Select(action, state, e, view);
    case kTransformReady:
        return WaitForPress(action, e, view);
    case kTransformDragging:
        return FollowDrag(action, e, view);
    default: {
        // A tool stopped during a drag leaves the objects where it had them.
        const int closed = Close(e, view);
        e->History().Commit();
        return closed;
    }
    }
}

// From the start, or after a press that missed the selection, the Select
// tool runs unless the selection is locked or the tool need not; then the
// tool waits for it to end. With nothing selected at its end, the tool asks
// again.
int TransformTool::Select(CUIKAction* action, int state, CUIK3DEditor* e, CUIK3DLayoutView* view) {
    CUIKActionManager* actions = GetHost()->GetActionManager();
    const CUIKString& select = e->m_toolNames[kToolSelect];
    if (state != kTransformSelecting) {
        if (!needSelection_ || e->m_selectionLocked) {
            ShowReady(e);
            action->SetState(kTransformReady);
            return kActionKeepRunning;
        }
        e->ShowToolStatus(1);
        e->m_auxTool = kToolSelect;
        actions->StartAction(select, view);
        needSelection_ = 0;
        action->GoToNextState();
    }
    Check(e, view);
    if (actions->IsActionRunning(select) && !e->m_selectionLocked) return kActionKeepRunning;
    actions->StopAction(select);
    e->m_auxTool = 0;
    if (e->m_selection->GetCount() == 0) {
        needSelection_ = 1;
        action->SetState(kTransformNeedSelection);
        return kActionCallAgain;
    }
    ShowReady(e);
    view->UpdateCursor();
    action->SetState(kTransformReady);
    return kActionCallAgain;
}

int TransformTool::WaitForPress(CUIKAction* action, CUIK3DEditor* e, CUIK3DLayoutView* view) {
    Check(e, view);
    if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
    QzCamera* camera = view->GetCamera();
    if (!camera) {
        action->GoToLastState();
        return kActionKeepRunning;
    }
    // The placements are noted before the press: a move groups the
    // selection under its pivot as it begins.
    e->History().Begin(e->m_selection);
    switch (Press(e, view, camera)) {
    case TransformPress::Reselect:
        e->History().Drop();
        needSelection_ = 1;
        action->SetState(kTransformNeedSelection);
        return kActionCallAgain;
    case TransformPress::Dragging:
        action->SetState(kTransformDragging);
        return kActionKeepRunning;
    case TransformPress::Nothing:
        break;
    }
    e->History().Drop();
    return kActionKeepRunning;
}

int TransformTool::FollowDrag(CUIKAction* action, CUIK3DEditor* e, CUIK3DLayoutView* view) {
    if (e->m_mouseButtons == 3) {
        Cancel(e);
        e->History().Drop();
        action->SetState(kTransformReady);
        return kActionKeepRunning;
    }
    if (e->m_mouseButtons == 0) {
        Release(e);
        e->History().Commit();
        action->SetState(kTransformReady);
        return kActionKeepRunning;
    }
    if (e->m_mouseDeltaX != 0 || e->m_mouseDeltaY != 0) Drag(e, view);
    return kActionKeepRunning;
}
