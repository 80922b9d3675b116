// DebuggingToolsDialog (template 670): the control panel of the schematic
// debugger, inside the "Debugging Tools" window. It drives the application's
// debug mode (one debug step, leaving the current behavior, the simulated
// frame rate), shows the engine's debug context and locks it on one object
// or script, keeps the breakpoints (a sorted table of Breakpoint records)
// and reports after each engine step which were reached, keeps a list of
// debugger messages, and saves its breakpoints as a sub-chunk of the
// schematic view's state chunk.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "mfc/afxdlg.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKList.h"

class BehaviorStackWindow;
class BreakpointsWindow;
class CUIKDialogWindow;
class CUIKEntityListCtrl;
class QzObject;
class QzStateChunk;
class VNode;
struct Breakpoint;

// What the debugger asks of the schematic view it serves.
class SchematicDebugView {
public:
    virtual ~SchematicDebugView() = default;
    // 1 when a script box of the view shows a script of the object (or the
    // behavior itself), not minimized.
    virtual int ShowsScriptOf(QzObject* object) = 0;
    virtual int ShowsScript(QzObject* object) = 0;
    // Answers the previous switch.
    virtual int SetRedrawOnBreakpoint(int redraw) = 0;
    // Opens the node's closed containers and brings it into sight.
    virtual void FocusNode(VNode* node) = 0;
    // Makes the node the view's only selected element.
    virtual void SelectOnly(VNode* node) = 0;
    virtual void Redraw() = 0;
    // Unchecks the view's debugging button.
    virtual void UncheckDebugButton() = 0;
    // The window the debugging panels belong to.
    virtual CWnd* GetDebugParentWindow() = 0;
};

// Makes one of the debugger's windows (the tools, the breakpoints, the
// behavior stack): `width` by `height` in the middle of the screen, over the
// view's debug parent window, with the debugger's title strip and title
// font. False when the window cannot be made; else `client` holds its
// client area.
bool CreateDebuggerWindow(CUIKDialogWindow& window, const char* title, int width, int height, SchematicDebugView& view,
                          RECT* client);
// A button of a debugger window: a bitmap button with a check state, of the
// resource module's bitmaps (normal, hot, checked, checked and hot,
// disabled), on UI colour 2.
void AddDebuggerButton(CUIKDialogWindow& window, const char* name, const RECT& rect, UINT id, const UINT (&bitmaps)[5]);
inline constexpr UINT kCloseBitmaps[5] = {933, 934, 933, 930, 933};
inline constexpr UINT kOkBitmaps[5] = {655, 657, 656, 656, 655};
inline constexpr UINT kCancelBitmaps[5] = {652, 654, 653, 653, 652};

// The sub-chunk identifier of the breakpoints in the view-state chunk.
constexpr std::uint32_t kBreakpointChunkId = 0xA12312F5;
// The blink timer of the reach indicator, and its bitmaps (lit, dark).
constexpr UINT_PTR kBreakpointBlinkTimer = 0xA8A14FA;
constexpr UINT kIndicatorLit = 1109;
constexpr UINT kIndicatorDark = 1110;
// The message a window answers with the element under a point (wParam: the
// POINT in its client coordinates): the schematic window's answer.
constexpr UINT kPickElementMessage = 1154;
// Rows the message list keeps before dropping its oldest.
constexpr int kMessageListLimit = 500;

class DebuggingToolsDialog : public CDialog {
public:
    DebuggingToolsDialog();
    ~DebuggingToolsDialog() override;

    void SetView(SchematicDebugView* view) { view_ = view; }
    SchematicDebugView* GetView() const { return view_; }
    // Modeless, as a child of the Debugging Tools window's panel.
    BOOL Create(CWnd* parent);

    // Starts the application's debug frame; with reset, forgets the context
    // and reads it again; refills the context combos.
    void Refresh(int reset);
    void StopDebugging();
    void UpdateDebugContext();
    // 1 when a reach was reported after the last engine step.
    int CheckBreakpointsReached();
    int AddBreakpoint(VNode* element, int redraw);
    int RemoveBreakpoint(Breakpoint* record, int redraw);
    int RemoveBreakpointByElementId(std::uint32_t elementId, int redraw);
    void RemoveBreakpointsOfElements(VirtualArray* ids);
    void RemoveAllBreakpoints();
    void ResetDebugTools();
    // Cut at line feeds; the oldest rows go beyond kMessageListLimit + 1.
    void AddMessage(const char* text);
    void SaveBreakpoints(QzStateChunk* chunk);
    void LoadBreakpoints(QzStateChunk* chunk);
    void SnapshotBreakpoints();
    void RestoreBreakpoints();
    void DiscardSnapshot();
    void FocusElement(VNode* element);
    void SelectElement(VNode* element, int redraw);
    void GotoNextReachedBreakpoint();
    void ClearBreakpointReached();
    // The whole number in "Max Qz Frame", at least 1.
    int GetMaxFrames();
    // 1000 / the whole number in "Simulated Fps" (at least 1), milliseconds.
    float GetSimulatedFrameTime();
    // Pick mode: the element under a screen point, asked of the window
    // there (message 1154); null for none.
    VNode* PickElementAt(POINT screen);
    void BeginPick();
    // The press of pick mode at a screen point.
    void EndPick(POINT screen);
    int IsPicking() const { return picking_; }
    void OnBlinkTimer();

    // ---- read by the windows and the tests
    VirtualArray& GetTable() { return table_; }
    VirtualArray& GetSnapshot() { return snapshot_; }
    int GetBreakpointCount() const { return table_.GetCount(); }
    Breakpoint* GetBreakpoint(int index);
    CUIKEntityListCtrl* GetMessageList() const { return messages_; }
    std::vector<std::string> GetMessages() const;
    BreakpointsWindow* GetBreakpointsWindow() const { return breakpointsWindow_; }
    // Owned from here on; "See Behavior Stack" toggles it.
    void SetBehaviorStackWindow(BehaviorStackWindow* window);
    BehaviorStackWindow* GetBehaviorStackWindow() const { return stackWindow_; }
    int GetBlinkCounter() const { return blink_; }
    UINT GetIndicator() const { return indicator_; }
    int IsReachShown() const { return reachShown_; }
    int GetGotoCursor() const { return gotoCursor_; }
    QZ_ID GetShownObject() const { return objectId_; }
    QZ_ID GetShownScript() const { return scriptId_; }
    QZ_ID GetCurrentBehavior() const { return behaviorId_; }
    // The owner-drawn bitmap button of a control id; null for another id.
    CUIKWinButton* GetButton(int id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    void OnDestroy() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnBreakpointReached();
    int InsertBreakpoint(const Breakpoint& record);
    void ClearBreakpoints();
    void RefreshList();
    void FillContextCombos(bool objects, bool scripts, QzObject* filterObject);
    void ShowContextEntry(int comboId, QZ_ID id);
    void UnlockObject();
    void UnlockScript();
    void OnLockObject();
    void OnLockScript();
    void OnMessageCheck();
    void ToggleBehaviorStack();
    // The action of a button; false for an id that is not one.
    bool RunButton(int id);
    bool IsChecked(int id);
    void SetChecked(int id, bool on);
    void LayOut();
    void DrawIndicator();
    std::string GetItemTextOf(int id) const;

    SchematicDebugView* view_ = nullptr;
    BreakpointsWindow* breakpointsWindow_ = nullptr;
    BehaviorStackWindow* stackWindow_ = nullptr;
    CUIKEntityListCtrl* messages_ = nullptr;
    QZ_ID behaviorId_ = 0;
    QZ_ID objectId_ = 0;
    QZ_ID scriptId_ = 0;
    int picking_ = 0;
    int blink_ = -1;
    int gotoCursor_ = 0;
    int reachShown_ = 0;
    UINT indicator_ = kIndicatorDark;
    VirtualArray table_{10};
    VirtualArray snapshot_{10};
    std::array<CUIKWinButton, 12> buttons_;
};
