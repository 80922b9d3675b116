// What the transform tools share: getting a selection to act on.
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"

int ToolSelectionSteps(CUIKAction* action, int state, CUIK3DEditor* e, CUIK3DLayoutView* view, int* needSelection,
                       void (*check)(CUIK3DEditor*, CUIK3DLayoutView*), void (*ready)(CUIK3DEditor*)) {
    CUIKAppServices* app = GetUIKApp();
    CUIKActionManager* actions = app ? app->GetActionManager() : nullptr;
    const CUIKString& select = e->m_toolNames[kToolSelect];
    if (state != 2) {
        if (!*needSelection || e->m_selectionLocked) {
            ready(e);
            action->SetState(3);
            return 0;
        }
        e->ShowToolStatus(1);
        e->m_auxTool = kToolSelect;
        actions->StartAction(select, view);
        *needSelection = 0;
        action->GoToNextState();
    }
    check(e, view);
    if (actions->IsActionRunning(select) && !e->m_selectionLocked) return 0;
    actions->StopAction(select);
    e->m_auxTool = 0;
    if (e->m_selection->GetCount() == 0) {
        *needSelection = 1;
        action->SetState(1);
        return 2;
    }
    ready(e);
    view->UpdateCursor();
    action->SetState(3);
    return 2;
}
