// CUIKHost: what an editor asks of the application. The editors' folders
// lie below the program and never see its objects; every question they have
// for it (its folders, trace and debug modes, the editor factory and the
// open editors, play state, the composition's modified flag, the main
// window, the 3D layout editor's shortcuts) goes through the host.
//
// The application installs its own host when its object is made, as it
// installs itself as the framework's application (uikit/UIKApp.h); a test
// installs a small fake. Until one is installed, GetHost() answers the
// default host, which has no application behind it: it answers 0, null or
// an empty folder, and does nothing.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKString.h"
#include "win/windef.h"

class CUIK3DEditorShortcuts;
class CUIKEditor;
class CUIKList;
class CUIKMainWindow;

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

    // ------------------------------------------------------------ folders
    virtual CUIKString GetApplicationDirectory() { return CUIKString(); }
    // The documentation folder, relative to the application folder.
    virtual CUIKString GetDocumentationDirectory() { return CUIKString(); }
    // The folder a file dialog of that kind starts in; null without one.
    virtual const char* GetDirectory(CUIKDirectory) { return nullptr; }
    // Stores the folder and writes the six to the profile.
    virtual void SetDirectory(CUIKDirectory, const char*) {}

    // ------------------------------------------------------------ editors
    // The factory (panes: 0 the 3D layout frame, 1 the organizer frame, any
    // other the schematic frame): null for an unknown type name or a unique
    // editor already open.
    virtual CUIKEditor* CreateEditor(const char*, int, int) { return nullptr; }
    // The editors whose saved data can bring them back.
    virtual CUIKEditor* CreateEditorFromGuid(QzGUID, int, int) { return nullptr; }
    // The first open editor of that name.
    virtual CUIKEditor* GetEditor(const char*) { return nullptr; }
    // Appends the open editors of that UI class (0: all): 0, or -3.
    virtual int GetEditors(CUIKList*, std::uint32_t) { return 0; }
    // Selects the named view of an open editor, or opens the editor: 0.
    virtual int ShowEditorView(const char*, const char*, int, int) { return 0; }
    // The permanent editors the application made at start-up (null while
    // absent): kUIK3DEditorType, kUIKLevelEditorType and the others of
    // host/PermanentEditors.h.
    virtual CUIKEditor* GetPermanentEditor(const char*) { return nullptr; }
    // The application's 3D layout editor as the global helpers drive it;
    // null without one.
    virtual CUIK3DEditorShortcuts* Get3DShortcuts() { return nullptr; }
    virtual CUIKMainWindow* GetMainWindow() { return nullptr; }

    // ------------------------------------------------------------ play
    virtual int IsPlaying() { return 0; }
    virtual void Pause() {}
    // 1 while the composition stands at its start (nothing played since).
    virtual int IsReset() { return 1; }
    virtual int IsFrameRateLimited() { return 0; }
    virtual void SetFrameRateLimited(int) {}
    virtual int GetFrameRate() { return 0; }
    virtual void SetFrameRate(int) {}
    virtual int IsBehavioralRateSeparate() { return 0; }
    virtual void SetBehavioralRateSeparate(int) {}
    virtual int GetBehavioralRate() { return 0; }
    virtual void SetBehavioralRate(int) {}

    // ------------------------------------------------------------ trace and debug
    virtual int IsTraceMode() { return 0; }
    // Turns trace mode on or off; the result of the switch.
    virtual int SetTraceMode(int) { return 0; }
    virtual int IsDebugMode() { return 0; }
    // Starts a debug frame and turns debug mode on: 1, or 0 when refused.
    virtual int StartDebugMode() { return 0; }
    // Completes the current debug frame and turns debug mode off: 1, or 0.
    virtual int DebugStop() { return 0; }
    virtual void SetDebugDeltaTime(float) {}
    // Locks the debug context on an object or a script (0 unlocks).
    virtual void SetDebugLockedObject(QZ_ID) {}
    virtual void SetDebugLockedScript(QZ_ID) {}
    // One debug step, or the steps up to the locked context.
    virtual int DebugStepFrame() { return 0; }
    // Steps until the current behavior activates an output, through at
    // most `frameLimit` debug frames: 1, or 0.
    virtual int DebugLeaveBehavior(int) { return 0; }

    // ------------------------------------------------------------ the composition
    // Answers the previous flag.
    virtual int SetLevelModified(int) { return 0; }
    virtual int IsLevelModified() { return 0; }
    // Asks whether to save a modified composition first: 1 go on, 0 cancel.
    virtual int AskSaveModifiedLevel() { return 1; }
    // The application's "Save Prefs On Exit" setting.
    virtual int IsSavePreferencesOnExit() { return 0; }
    // Runs the application's exit and destroys its main frame (the caller
    // ends the process).
    virtual void Exit() {}
};

// The host in use: the installed one, else the default one; never null.
CUIKHost* GetHost();
// Installs a host (null: the default one); answers the previous one
// (null when it was the default).
CUIKHost* SetHost(CUIKHost* host);
