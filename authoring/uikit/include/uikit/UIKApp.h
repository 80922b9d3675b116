// What the UI framework asks of the application that holds it, and the
// application-wide helpers every part of the framework calls.
//
// The application object (built on top of the framework) installs itself with
// SetUIKApp as a CUIKAppServices; until it does, the helpers answer as they
// would without an application: no status bar, no notification center, no
// GDI manager. The framework never reaches the application otherwise. Only
// the framework asks the application object itself (GetUIKApp); the editors
// ask their host and call the helpers below.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "win/windows.h"

class CBitmap;
class CBrush;
class CString;
class CFont;
class CImageList;
class CWnd;
class CUIKEditor;
class CUIKMainWindow;
class CUIKGDIManager;
class CUIKNotificationCenter;
class CUIKNotificationReceiver;
class CUIKObject;
class CUIKStatusBar;
class CUIKWindowHost;

// A modeless dialog of the application that the framework places and shows.
class CUIKAppDialog {
public:
    virtual ~CUIKAppDialog() = default;
    // Its window (a child of the window it was created in).
    virtual CWnd* GetWnd() = 0;
};

// The error log: every status line, at most 500 lines, the oldest dropped.
class CUIKErrorLogDialog : public CUIKAppDialog {
public:
    virtual void AddText(const char* text) = 0;
    // The texts in order, as many AddText calls would leave the log; a log
    // may lay itself out and draw once for all of them.
    virtual void AddTexts(std::span<const std::string> texts) {
        for (const std::string& text : texts) AddText(text.c_str());
    }
    // How many of the last lines the log keeps; 0 for all.
    virtual int GetLineLimit() { return 0; }
};

// The profiler: shows the engine's statistics while it is active.
class CUIKProfilerDialog : public CUIKAppDialog {
public:
    virtual int IsActive() = 0;
    virtual void SetActive(int active) = 0;
    // When active: sets the caption (null keeps it) and reads the statistics.
    virtual void Refresh(const char* caption) = 0;
};

class CUIKAppServices {
public:
    virtual ~CUIKAppServices() = default;

    // The parts the application creates at start-up and releases at exit;
    // null before they exist.
    virtual CUIKNotificationCenter* GetNotificationCenter() = 0;
    virtual CUIKGDIManager* GetGDIManager() = 0;
    // The main window's status bar, null without main window or bar.
    virtual CUIKStatusBar* GetStatusBar() = 0;
    // The main window as the framework windows see it, null while none.
    virtual CUIKWindowHost* GetWindowHost() = 0;
    // The main frame window (message boxes, the palette's device context).
    virtual CWnd* GetMainFrameWnd() = 0;
    // The display's bits per pixel read at start-up (4, 8, 16, 24 or 32).
    virtual int GetScreenBitDepth() = 0;
    // 1 once the exit sequence has started (saving was not cancelled).
    virtual int IsExiting() = 0;

    // The frame loop: Play answers 0 when the engine refuses to play; Step
    // answers 0 when the engine step failed.
    virtual int Play() = 0;
    virtual void Pause() = 0;
    virtual int Step() = 0;
    virtual void Reset() = 0;

    // The status bar's dialogs, created as children of `parent`; the caller
    // deletes them.
    virtual CUIKErrorLogDialog* CreateErrorLog(CWnd* parent) = 0;
    virtual CUIKProfilerDialog* CreateProfiler(CWnd* parent) = 0;
    virtual CUIKAppDialog* CreateTimeSettings(CWnd* parent) = 0;

    // Forgets the preview bitmap kept for an engine object being deleted.
    virtual void ForgetPreviewBitmap(QZ_ID id) = 0;

    // The main window object, null while none.
    virtual CUIKMainWindow* GetMainWindow() { return nullptr; }
    // Whether the engine plays as the application's frame loop sees it.
    virtual int IsPlaying();
    // The exit command: play stops and the application exits on its next
    // idle pass.
    virtual void RequestExit() {}
    virtual void MinimizeMainFrame() {}
    virtual void MaximizeMainFrame() {}
    virtual void RestoreMainFrame() {}
    // Set once the main frame was first restored from its start-up size.
    virtual int IsMainFrameShown() { return 0; }
    virtual void SetMainFrameShown(int) {}
    // A frame shows its view over the whole main area: one process-wide
    // flag, 0 at start.
    virtual int IsViewFullScreen();
    virtual void SetViewFullScreen(int full);
    // The composition: cleared, loaded (1 loaded, 0 failed).
    virtual void ClearAll() {}
    // Before a recent file replaces the composition: 1 go on, 0 stop.
    virtual int AskBeforeReplacingComposition() { return 1; }
    virtual int LoadComposition(const char*) { return 0; }
    // Recent files 0 .. 3 ("" when none) and the level folder.
    virtual const char* GetRecentFile(int) { return ""; }
    virtual void RemoveRecentFile(int) {}
    virtual void SetLevelDirectory(const char*) {}
    // The save progress dialog follows the engine's save.
    virtual void OnSaveProgress(WPARAM, LPARAM) {}
    // An editor leaves the list of open editors: 0, or -46 when it is not in
    // the list (it is not released).
    virtual int RemoveEditor(CUIKEditor*) { return 0; }
    // The side of the large icons of lists (32).
    virtual int GetLargeIconSize() { return 32; }
};

// Installs the application (null removes it); answers the previous one.
CUIKAppServices* SetUIKApp(CUIKAppServices* app);
CUIKAppServices* GetUIKApp();

// The file name of the composition being edited: set by a load or a save,
// emptied by "Clear all"; the control bar paints it.
extern CString theCompositionFileName;

// ---------------------------------------------------------------- helpers

// The text on the status bar's message line; a non-zero level marks an
// error (error log, flashing error button, beep). 0 without status bar.
void PrintStatus(const char* text, int level);
// A message box over the main frame; a null caption is "Warning"; a null
// text shows nothing and answers -3. Answers the button pressed.
int UIMessageBox(const char* text, const char* caption, UINT type);

// The GDI manager's resources (null or white without one).
CFont* GetUIFont(int index);
CBrush* GetUIBrush(COLORREF color);
COLORREF GetUIColor(int index);
// `text` when it reads on `back` (a contrast of 4.5 to 1 or more), else
// black or white, whichever reads better there.
COLORREF ReadableTextColor(COLORREF text, COLORREF back);
CBitmap* GetUIBitmap(UINT id);
void ReleaseUIBitmap(UINT id);
CImageList* GetSmallImageList();
// The GDI manager's kept bitmap of a small icon (CUIKGDIManager::KeptSmallIconBitmap).
CBitmap* KeptSmallIconBitmap(int icon, COLORREF background, const std::function<CBitmap*()>& make);
CImageList* GetMediumImageList();
CImageList* GetLargeImageList();

// Sends through the application's notification center at once; 0 without one.
int SendUINotification(UINT id, CUIKObject* sender, void* data);
int SendUINotificationToClass(std::uint32_t classId, UINT id, CUIKObject* sender, void* data);
int SendUINotificationTo(CUIKNotificationReceiver* receiver, UINT id, CUIKObject* sender, void* data);

// Non-zero while the main window drags objects between windows.
int IsDragInProgress();
void SetStatusSelectionText(const char* text);
void SetPlayButtonCheck(BOOL check);

// Counts its callers; the first switches the engine's profiling on.
void BeginProfiling();
// Gives a hold back (never below none); with none left, the engine's
// profiling is switched off.
void EndProfiling();
int GetProfilingUsers();

// 0 when no engine object has the id. Else: `ObjectDeleting` (when notify),
// the engine's deletion notices (when engineNotify), the deletion,
// `UIKNotify::ObjectsDeleted` (when notify), the preview bitmap forgotten; 1.
int DeleteEngineObjectByID(QZ_ID id, CUIKObject* sender, int notify, int engineNotify);

// While it lives, the time the engine spends playing is not counted: it
// pauses the time manager's clock when the engine plays.
class TimePauseGuard {
public:
    TimePauseGuard();
    ~TimePauseGuard();
    TimePauseGuard(const TimePauseGuard&) = delete;
    TimePauseGuard& operator=(const TimePauseGuard&) = delete;

private:
    bool paused_ = false;
};
