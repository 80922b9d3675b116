// BreakpointsWindow ("Breakpoints"): the floating panel holding the
// breakpoint list. Opening it takes a snapshot of the breakpoints; "ok" and
// Escape keep the removals made meanwhile, "cancel" puts the removed
// breakpoints back.
#pragma once

#include "uikit/UIKDialogWindow.h"

class BreakpointListDialog;
class DebuggingToolsDialog;
class SchematicDebugView;
class VirtualArray;

class BreakpointsWindow : public CUIKDialogWindow {
public:
    BreakpointsWindow() = default;
    ~BreakpointsWindow() override;

    // 1, or 0 for a null view or dialog or a panel that cannot be made.
    int Create(SchematicDebugView* view, DebuggingToolsDialog* dialog);
    void ShowWindow();
    void HideWindow();
    int IsShown() const { return shown_; }
    void RefreshList(VirtualArray* table);
    BreakpointListDialog* GetListDialog() const { return list_; }

    int ReceiveNotification(CUIKNotification*) override { return 0; }
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The panel's buttons.
    static constexpr UINT kOk = 257;
    static constexpr UINT kCancel = 258;

private:
    void UncheckButtons();

    int shown_ = 0;
    SchematicDebugView* view_ = nullptr;
    BreakpointListDialog* list_ = nullptr;
    DebuggingToolsDialog* dialog_ = nullptr;
};
