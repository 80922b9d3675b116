// The "Breakpoints" panel.
#include "schematic/editor/debugger/BreakpointsWindow.h"

#include "schematic/editor/debugger/BreakpointListDialog.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"

// Wraps the breakpoint list in a panel whose Cancel button brings back removed breakpoints.
// ShowWindow has the dialog take a snapshot of its table, and each way of closing goes through
// HideWindow, which discards it. Ok and Escape just hide the panel, so changes made in the list
// stay. The panel owns the list dialog, while the breakpoints themselves belong to the debugging
// tools dialog.
BreakpointsWindow::~BreakpointsWindow() {
    if (list_) {
        if (list_->GetSafeHwnd()) list_->DestroyWindow();
        delete list_;
        list_ = nullptr;
    }
}

int BreakpointsWindow::Create(SchematicDebugView* view, DebuggingToolsDialog* dialog) {
    if (!view || !dialog) return 0;
    view_ = view;
    dialog_ = dialog;
    RECT client{0, 0, 0, 0};
    if (!CreateDebuggerWindow(*this, "Breakpoints", 400, 300, *view, &client)) return 0;
    const int T = GetTitleHeight(), R = client.right, B = client.bottom;
    AddGraphicItem("Background", CUIK_GRAPHICITEM_FRAME, RECT{0, T, R, B}, GetUIColor(3), 336, nullptr);
    AddDebuggerButton(*this, "ok", RECT{R - 48, B - 28, R - 5, B - 5}, kOk, kOkBitmaps);
    AddDebuggerButton(*this, "cancel", RECT{5, B - 28, 68, B - 5}, kCancel, kCancelBitmaps);
    list_ = new BreakpointListDialog;
    if (GetWnd() && list_->Create(GetWnd())) {
        // The list starts at T + 5 and ends at B - 33, 5 pixels above the buttons at B - 28.
        list_->SetWindowPos(nullptr, 5, T + 5, R - 10, B - T - 38, SWP_NOZORDER | SWP_SHOWWINDOW);
        list_->SetOwner(dialog);
    }
    shown_ = 0;
    return 1;
}

void BreakpointsWindow::UncheckButtons() {
    for (UINT id : {kOk, kCancel})
        if (auto* b = dynamic_cast<CUIKButton*>(GetControl(id))) b->SetCheck(0);
}

void BreakpointsWindow::ShowWindow() {
    shown_ = 1;
    Show();
    UncheckButtons();
    if (dialog_) dialog_->SnapshotBreakpoints();
}

void BreakpointsWindow::HideWindow() {
    shown_ = 0;
    Hide();
    UncheckButtons();
    if (dialog_) dialog_->DiscardSnapshot();
}

void BreakpointsWindow::RefreshList(VirtualArray* table) {
    if (list_) list_->FillList(table);
}

LRESULT BreakpointsWindow::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    // A result other than -1 means the base class handled the message; a hidden panel ignores its
    // keys and buttons.
    if (base != -1 || !shown_) return base;
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        HideWindow();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kOk) {
        HideWindow();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kCancel) {
        // Restoring has to come before HideWindow, which throws the snapshot away.
        if (dialog_) dialog_->RestoreBreakpoints();
        HideWindow();
        return 0;
    }
    return -1;
}
