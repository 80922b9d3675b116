// CUIKStatusBar: the bar along the bottom of the main window and the engine's
// console. It shows the selection, the current action, three coordinates,
// the frame rate and the last message; it carries the Rewind, Play/Pause and
// Step buttons of the frame loop, the Profiler button and the error-log
// button; it owns the error log, profiler and time-settings dialogs.
// The engine prints through QzOutputToConsole, which sends each line to the
// bar's window as QZWM_CONSOLEOUTPUT (1325): the bar shows it, logs it and,
// for an error, flashes the error-log button and beeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"

class CUIKButton;

// Set whenever an error line is printed.
extern int theStatusErrorFlag;
// While set, errors neither flash nor beep (the file loading sets it).
extern int theStatusQuietFlag;

// The panes (graphic items) of the bar, by id.
enum : UINT {
    kStatusFrame = 16,
    kStatusBitmap = 17,
    kStatusSelection = 260,
    kStatusAction = 261,
    kStatusXLabel = 262,
    kStatusYLabel = 263,
    kStatusZLabel = 264,
    kStatusX = 265,
    kStatusY = 272,
    kStatusZ = 273,
    kStatusErrorButton = 274,
    kStatusMessage = 275,
    kStatusFpsLabel = 278,
    kStatusFps = 279,
    kStatusRewind = 280,
    kStatusStep = 288,
    kStatusPlayPause = 289,
    kStatusProfiler = 291,
};
// The bar's control id in its parent.
constexpr UINT kStatusBarControlId = 1000;
// The start of the error line naming a dropped file of no use (its name
// follows).
inline constexpr char kDroppedFileUnusedText[] = "Cannot use dropped file: ";

class CUIKStatusBar : public CUIKWindow {
public:
    CUIKStatusBar();
    // Deletes the dialogs and leaves the engine's console.
    ~CUIKStatusBar() override;

    // The child window "Status Bar" (id 1000) in the parent, registered as
    // the engine's console: 0, or -1 when it cannot be made.
    int Create(CWnd* parent);
    using CUIKWindow::Create;
    // Moves the bar; the first time also creates the panes and dialogs.
    void Layout(int left, int top, int right, int bottom);
    // Shows and logs the line; a non-zero level is an error.
    void PrintMessage(const char* text, int level);
    // Between BeginBatch and EndBatch (nested, counted), each printed line
    // still becomes the message pane's text and goes to the log in order,
    // errors still flag, flash and beep, but the pane is drawn and the log
    // given its lines at most every kBatchDrawMs and once at the outer end:
    // work that prints a line per object does not draw a line per object.
    void BeginBatch();
    void EndBatch();
    int IsInBatch() const { return batchDepth_ > 0; }
    // Around the handling of a drop of files: a drop that prints no line
    // of its own worked, and the refusal of a dropped file that an earlier
    // drop left in the message pane goes (the pane is emptied, the log
    // keeps it).
    void BeginFileDrop();
    void EndFileDrop();
    static constexpr std::uint32_t kBatchDrawMs = 100;
    void SetSelectionText(const char* text);
    void SetActionText(const char* text);
    void SetXText(const char* text);
    void SetYText(const char* text);
    void SetZText(const char* text);
    void SetFpsText(const char* text);
    void SetPlayButtonCheck(BOOL check);
    void SetStepButtonCheck(BOOL check);
    void SetRewindButtonCheck(BOOL check);
    // The error-log button flashes red for 4 s, every 250 ms; 1.
    int SetErrorIndicator();
    int ShowErrorLog();
    void ShowTimeSettings();
    void ShowBar();
    void HideBar();
    // -3 for null, -1 without parent.
    int GetRectInParent(RECT* rect);
    void NoOp(int) {}

    // The bar's window hands every message here first.
    void HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    int AreItemsCreated() const { return itemsCreated_; }
    CUIKErrorLogDialog* GetErrorLog() const { return errorLog_; }
    CUIKProfilerDialog* GetProfiler() const { return profiler_; }
    CUIKAppDialog* GetTimeSettings() const { return timeSettings_; }
    CUIKButton* GetButton(UINT id);

private:
    void CreatePanes(const RECT& client);
    void PlaceDialogs();
    void SetPaneText(UINT id, const char* text);
    // The message pane, resolved by its object id once it has been found.
    CUIKGraphicItem* MessagePane();
    void OnCommand(UINT id);
    // Draws the message pane and hands the log the lines kept for it.
    void ShowBatchedLines();
    void KeepBatchLine(const char* text);
    // The kept lines to the log, oldest first.
    void HandOverBatchLines();

    int itemsCreated_ = 0;
    // The message pane's object id: a line per object of a long piece of
    // work finds its pane without a search through the bar's panes.
    int messagePaneId_ = 0;
    // Lines printed so far, and at the start of the drop being handled.
    std::uint64_t printed_ = 0;
    std::uint64_t printedBeforeDrop_ = 0;
    // Whether the message pane shows the refusal of a dropped file.
    bool showsDropRefusal_ = false;
    int batchDepth_ = 0;
    std::uint32_t batchShown_ = 0;
    bool batchPrinted_ = false;
    // The lines kept for the log, its first batchCount_; past its line
    // limit, a ring whose oldest is at batchOldest_.
    std::vector<std::string> batchLines_;
    std::size_t batchCount_ = 0;
    std::size_t batchOldest_ = 0;
    CUIKErrorLogDialog* errorLog_ = nullptr;
    CUIKProfilerDialog* profiler_ = nullptr;
    CUIKAppDialog* timeSettings_ = nullptr;
};

// A batch (CUIKStatusBar::BeginBatch) of the application's status bar for
// the scope's life (nothing without a bar), and of the screen: what the
// work paints meanwhile is shown at the pace of the bar's lines
// (WinBeginPresentBatch), not once a step.
class CUIKStatusBatch {
public:
    CUIKStatusBatch();
    ~CUIKStatusBatch();
    CUIKStatusBatch(const CUIKStatusBatch&) = delete;
    CUIKStatusBatch& operator=(const CUIKStatusBatch&) = delete;

private:
    CUIKStatusBar* bar_;
};

class CUIKWinStatusBar : public CUIKWinWnd {
public:
    CUIKWinStatusBar() = default;
    // Creates a child window "Status Bar" (id 0xC0000043) in the parent.
    explicit CUIKWinStatusBar(CWnd* parent);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
