// DebuggingToolsWindow ("Debugging Tools"): the floating panel that holds the
// debugger's control panel (DebuggingToolsDialog). Showing it starts the
// application's debug mode, hiding it (its "close" button, Escape) ends it
// and unchecks the view's debugging button. It shows the current scene's
// name, passes the application's texts (`StatusText`) to the message
// list, resets the debugger after a clear-all (13) and reads the debug
// context again after a reset (34).
#pragma once

#include <cstdint>
#include <string>

#include "uikit/UIKDialogWindow.h"

class DebuggingToolsDialog;
class QzStateChunk;
class SchematicDebugView;
class VNode;
class VirtualArray;

class DebuggingToolsWindow : public CUIKDialogWindow {
public:
    DebuggingToolsWindow() = default;
    ~DebuggingToolsWindow() override;

    // 1, or 0 for a null view or a panel that cannot be made. Hidden.
    int Create(SchematicDebugView* view);
    void ShowWindow(int reset);
    void HideWindow();
    int IsShown() const { return shown_; }
    void ShowSceneName();
    DebuggingToolsDialog* GetDialog() const { return dialog_; }
    std::string GetSceneName() const;

    // Forwarded to the dialog (nothing, or 0, without one).
    void UpdateDebugContext();
    int CheckBreakpointsReached();
    int RemoveBreakpointByElementId(std::uint32_t id, int redraw);
    int AddBreakpoint(VNode* element);
    void RemoveBreakpointsOfElements(VirtualArray* ids);
    void SaveBreakpoints(QzStateChunk* chunk);
    void LoadBreakpoints(QzStateChunk* chunk);

    int ReceiveNotification(CUIKNotification* notification) override;
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT kClose = 257;
    static constexpr UINT kSceneName = 340;

private:
    void LayOut();

    int shown_ = 0;
    SchematicDebugView* view_ = nullptr;
    DebuggingToolsDialog* dialog_ = nullptr;
};
