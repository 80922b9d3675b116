// CUIKHost: what an editor asks of the application. The editors' folders
// lie below the program and never see its objects; every question they have
// for it (its UI services, folders, trace and debug modes, the editor
// factory and the open editors, play state, the composition's modified
// flag, the main window, the 3D layout editor's shortcuts, the order of
// the editors' undo steps) goes through the host, never through the
// framework's own door to the application (uikit/UIKApp.h), which is the
// framework's alone.
//
// The application installs its own host when its object is made, as it
// installs itself as the framework's application (uikit/UIKApp.h); a test
// installs a small fake. Every question is pure, so a host that forgets an
// answer fails to link rather than quietly answering 0. Until one is
// installed, GetHost() answers the default host, which has no application
// behind it: it answers 0, null or an empty folder, and does nothing; the
// editors made under it take their undo turns in an order of its own.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKString.h"
#include "win/windef.h"

class CUIK3DEditorShortcuts;
class CUIKActionManager;
class CUIKEditor;
class CUIKGDIManager;
class CUIKList;
class CUIKMainWindow;
class CUIKNotificationCenter;
class CUIKStatusBar;
class CUIKUndoOrder;
class CWnd;

// UI class id of the setup editors (they hear UINotify::SetupRefresh).
constexpr std::uint32_t kUIKSetupEditorClass = 0xC0000024u;
// Which of the application's six file folders.
enum CUIKDirectory : int {
    kUIKImportDirectory,
    kUIKImportPlaceDirectory,
    kUIKImportCharacterDirectory,
    kUIKBehaviorDirectory,
    kUIKLevelDirectory,
    kUIKBitmapDirectory,
    kUIKDirectoryCount
};

class CUIKHost {
public:
    // Abstract: a host is the application's or a test's own.
    virtual ~CUIKHost() = 0;

    // ------------------------------------------------------------ services
    // The parts the application creates at start-up and releases at exit;
    // null before they exist.
    virtual CUIKNotificationCenter* GetNotificationCenter() = 0;
    virtual CUIKActionManager* GetActionManager() = 0;
    virtual CUIKGDIManager* GetGDIManager() = 0;
    // The main window's status bar; null without main window or bar.
    virtual CUIKStatusBar* GetStatusBar() = 0;
    // The display's bits per pixel read at start-up (4, 8, 16, 24 or 32).
    virtual int GetScreenBitDepth() = 0;
    // 1 once the exit sequence has started (saving was not cancelled).
    virtual int IsExiting() = 0;
    // The flag of a frame showing one view over the whole main area.
    virtual int IsViewFullScreen() = 0;
    virtual void SetViewFullScreen(int) = 0;

    // ------------------------------------------------------------ folders
    virtual CUIKString GetApplicationDirectory() = 0;
    // The documentation folder, relative to the application folder.
    virtual CUIKString GetDocumentationDirectory() = 0;
    // The folder a file dialog of that kind starts in; null without one.
    virtual const char* GetDirectory(CUIKDirectory) = 0;
    // Stores the folder and writes the six to the profile.
    virtual void SetDirectory(CUIKDirectory, const char*) = 0;

    // ------------------------------------------------------------ editors
    // The factory (panes: 0 the 3D layout frame, 1 the organizer frame, any
    // other the schematic frame): null for an unknown type name or a unique
    // editor already open.
    virtual CUIKEditor* CreateEditor(const char*, int, int) = 0;
    // The editors whose saved data can bring them back.
    virtual CUIKEditor* CreateEditorFromGuid(QzGUID, int, int) = 0;
    // The first open editor of that name.
    virtual CUIKEditor* GetEditor(const char*) = 0;
    // Appends the open editors of that UI class (0: all): 0, or -3.
    virtual int GetEditors(CUIKList*, std::uint32_t) = 0;
    // Selects the named view of an open editor, or opens the editor: 0.
    virtual int ShowEditorView(const char*, const char*, int, int) = 0;
    // The permanent editors the application made at start-up (null while
    // absent): kUIK3DEditorType, kUIKLevelEditorType and the others of
    // host/PermanentEditors.h.
    virtual CUIKEditor* GetPermanentEditor(const char*) = 0;
    // The application's 3D layout editor as the global helpers drive it;
    // null without one.
    virtual CUIK3DEditorShortcuts* Get3DShortcuts() = 0;
    virtual CUIKMainWindow* GetMainWindow() = 0;
    // The main window's frame window; null without one.
    virtual CWnd* GetMainFrameWnd() = 0;
    // The order in which Edit > Undo and Redo take back the steps of the
    // editors' histories (host/UndoOrder.h); an editor adds its history to
    // the one of the host it is made under.
    virtual CUIKUndoOrder& GetUndoOrder() = 0;

    // ------------------------------------------------------------ play
    virtual int IsPlaying() = 0;
    // Starts or resumes playing: non-zero when it plays.
    virtual int Play() = 0;
    virtual void Pause() = 0;
    // 1 while the composition stands at its start (nothing played since).
    virtual int IsReset() = 0;
    virtual int IsFrameRateLimited() = 0;
    virtual void SetFrameRateLimited(int) = 0;
    virtual int GetFrameRate() = 0;
    virtual void SetFrameRate(int) = 0;
    virtual int IsBehavioralRateSeparate() = 0;
    virtual void SetBehavioralRateSeparate(int) = 0;
    virtual int GetBehavioralRate() = 0;
    virtual void SetBehavioralRate(int) = 0;

    // ------------------------------------------------------------ trace and debug
    virtual int IsTraceMode() = 0;
    // Turns trace mode on or off; the result of the switch.
    virtual int SetTraceMode(int) = 0;
    virtual int IsDebugMode() = 0;
    // Starts a debug frame and turns debug mode on: 1, or 0 when refused.
    virtual int StartDebugMode() = 0;
    // Completes the current debug frame and turns debug mode off: 1, or 0.
    virtual int DebugStop() = 0;
    virtual void SetDebugDeltaTime(float) = 0;
    // Locks the debug context on an object or a script (0 unlocks).
    virtual void SetDebugLockedObject(QZ_ID) = 0;
    virtual void SetDebugLockedScript(QZ_ID) = 0;
    // One debug step, or the steps up to the locked context.
    virtual int DebugStepFrame() = 0;
    // Steps until the current behavior activates an output, through at
    // most `frameLimit` debug frames: 1, or 0.
    virtual int DebugLeaveBehavior(int) = 0;

    // ------------------------------------------------------------ the composition
    // Answers the previous flag.
    virtual int SetLevelModified(int) = 0;
    virtual int IsLevelModified() = 0;
    // Asks whether to save a modified composition first: 1 go on, 0 cancel.
    virtual int AskSaveModifiedLevel() = 0;
    // The application's "Save Prefs On Exit" setting.
    virtual int IsSavePreferencesOnExit() = 0;
    // Runs the application's exit and destroys its main frame (the caller
    // ends the process).
    virtual void Exit() = 0;
};

// The host in use: the installed one, else the default one; never null.
CUIKHost* GetHost();
// Installs a host (null: the default one); answers the previous one
// (null when it was the default).
CUIKHost* SetHost(CUIKHost* host);
