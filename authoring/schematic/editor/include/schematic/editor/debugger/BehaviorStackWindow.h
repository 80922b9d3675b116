// BehaviorStackWindow ("Behavior Stack"): a floating panel listing the
// behavior stack of the engine's debug context, the oldest row dropped
// beyond 500. The debugging tools show, hide and refresh one they are given
// (DebuggingToolsDialog::SetBehaviorStackWindow); the program gives them
// none yet, so their "See Behavior Stack" button stays hidden.
#pragma once

#include <string>
#include <vector>

#include "uikit/UIKDialogWindow.h"

class CUIKEntityListCtrl;
class QzDebugContext;
class SchematicDebugView;

class BehaviorStackWindow : public CUIKDialogWindow {
public:
    BehaviorStackWindow() = default;
    ~BehaviorStackWindow() override;

    // 1, or 0 without a view or when the panel cannot be made. Hidden.
    int Create(SchematicDebugView* view);
    void ShowWindow();
    void HideWindow();
    int IsShown() const { return shown_; }
    // Lists the context's behavior stack (the engine's debug context when
    // none is given; nothing without either).
    void Refresh(QzDebugContext* context);
    std::vector<std::string> GetRows() const;

    int ReceiveNotification(CUIKNotification*) override { return 0; }
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT kClose = 257;

private:
    int shown_ = 0;
    SchematicDebugView* view_ = nullptr;
    CUIKEntityListCtrl* list_ = nullptr;
};
