// CUIKWinApp: the MFC side of the authoring application, one global object
// theApp. It owns the full-screen main frame, runs the start-up
// (InitInstance), the frame loop from the message loop's idle hook, the
// deferred exit and MFC's exit hooks, and the small main-frame operations
// the main window's caption buttons call. The application proper is
// theCUIKApp (app/UIKApp.h).
//
// Single instance: while the main frame lives the process holds the lock
// "Zelk" (a file under $XDG_RUNTIME_DIR, else the temporary folder); a
// second process that cannot take it ends at once, silently, without
// touching the profile.
#pragma once

#include "mfc/afxwin.h"
#include "uikit/UIKMainFrame.h"

#include <string>

class ProgressDialog;
class QzObjectArray;

// The import dialog's filter from the engine's load plug-ins: description
// and pattern, each ended by a zero character, then one more zero.
void BuildImportFilter(std::string* filter);
// The pattern of a plug-in's comma-separated extension list: ".a,.b" gives
// "*.a;*.b".
std::string ImportPattern(const std::string& extensions);

// The application's name, the profile's key under the company key.
constexpr const char* kUIKAppName = "Zelk 1.0";
constexpr const char* kUIKRegistryKey = "Quendral";
// The main frame's title, which names the running instance.
constexpr const char* kUIKMainFrameTitle = "Zelk";

// The main frame of the application: routes the commands it is sent to the
// application's command handlers.
class CUIKAppMainFrame : public CUIKWinMainFrame {
public:
    BOOL OnCmdMsg(UINT id, int code) override;
    // The menu keys (Alt with a letter, F10) open the menu bar's menus from
    // anywhere in the frame: the bar is a window of its own.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The timer that wakes the idle message loop for the next frame the rate
// limits allow.
constexpr UINT_PTR kUIKNextPassTimer = 0x5A31;

class CUIKWinApp : public CWinApp {
public:
    CUIKWinApp();
    ~CUIKWinApp() override;

    BOOL InitInstance() override;
    // This object and the application object (CUIKApp::Renew) again as
    // constructed, so that a next start-up runs like the first; the start-up
    // does it after an earlier run's exit.
    void Renew();
    // The deferred exit, then one frame-loop pass. TRUE (call again at
    // once) only while actions run or the composition plays with a frame
    // due; else FALSE, and the loop waits for input or for the timer of the
    // next frame.
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The quit message runs the exit sequence (once); a cancel keeps the
    // loop going.
    BOOL PumpMessage() override;
    // ID_APP_EXIT and ID_APP_ABOUT, then the commands of the file menu and
    // the others that other parts of the application handle.
    BOOL OnCmdMsg(UINT id, int code) override;
    void OnAppExit();
    void OnAppAbout();

    // ---------------------------------------------------- files
    void OnClearAll();
    void OnLoadComposition();
    // The shared load routine: 1 loaded, 0 failed (an empty default level
    // is then current).
    int LoadComposition(CString path);
    void OnSaveComposition();
    void OnSaveCompositionAs();
    // 1 saved, 0 failed.
    int SaveComposition(CString path);
    void OnSaveProgress(int index, int count);
    void ExportToViewer();
    // Kinds: 1 plain, 2 as a place, 3 as a character, 4 as a scene. 1
    // imported, 0 cancelled or failed.
    int ImportFile(int kind);
    void MergeComposition();
    void MergeCompositionAsScene();
    int GetLastSaveResult() const { return lastSaveSucceeded_; }
    // The keyboard commands that are not the file menu's.
    BOOL RunCommand(UINT id);
    // Stops play and asks the next idle pass to exit. 1.
    int StopPlaying();
    // The UI's per-pass services: actions, queued notifications, drags.
    // Whether an action ran.
    int IdleDispatch();

    // ---------------------------------------------------- main frame
    // 0 for a null out-pointer, else 1.
    int GetScreenSize(int* width, int* height);
    int MinimizeMainFrame();
    int MaximizeMainFrame();
    int RestoreMainFrame();
    int IsMainFrameMinimized();
    int SetMainFrameShown(int shown);
    int IsMainFrameShown() const { return mainFrameShown_; }
    int GetMainFrameSize(int* width, int* height);
    int GetMainFrameTopLeft(POINT* point);
    int GetMainFrameRect(RECT* rect);
    int GetMainFrameClientRect(RECT* rect);
    CUIKWinMainFrame* GetMainFrame() const { return mainFrame_; }

    // ---------------------------------------------------- full screen
    // Alt+Enter: while playing, puts the 3D layout editor's remembered view
    // in full screen with the player's display mode; in full screen, leaves
    // it and gives the main window back its place.
    void OnToggleFullScreen();
    // The main window restored to the rectangle it had before full screen
    // and laid out again.
    void RestoreMainWindowFromFullScreen();

    // ---------------------------------------------------- state
    int IsExitRequested() const { return exitRequested_; }
    void SetExitRequested(int requested) { exitRequested_ = requested; }
    int GetLastSaveSucceeded() const { return lastSaveSucceeded_; }
    void SetLastSaveSucceeded(int succeeded) { lastSaveSucceeded_ = succeeded; }
    ProgressDialog* GetLoadProgressDialog() const { return loadProgress_; }
    void SetLoadProgressDialog(ProgressDialog* dialog) { loadProgress_ = dialog; }
    // Whether this process holds the single-instance lock.
    int HoldsInstanceLock() const { return lockFd_ >= 0; }

private:
    // RunCommand's groups: each answers FALSE for an id not its own.
    BOOL RunFileCommand(UINT id);
    BOOL RunEditCommand(UINT id);
    BOOL RunToolCommand(UINT id);
    BOOL RunPlayCommand(UINT id);
    BOOL RunHelpCommand(UINT id);
    // Takes the lock "Zelk"; false when another process holds it.
    bool TakeInstanceLock();
    void ReleaseInstanceLock();
    // The deferred exit: true when the application ended.
    bool RunDeferredExit();
    void ShowSplash();
    // The merge's first steps: the file chosen and loaded, its interface
    // objects read and gone. 0 when cancelled or failed.
    int LoadMergedFile(CString* path, QzObjectArray** loaded);

    ProgressDialog* loadProgress_ = nullptr;
    int exitRequested_ = 0;
    int mainFrameShown_ = 1;
    CUIKWinMainFrame* mainFrame_ = nullptr;
    int lastSaveSucceeded_ = 0;
    // The objects the open composition's file gave (0 for a new one): a
    // save without an edit since writes no fewer.
    int objectsRead_ = 0;

    int lockFd_ = -1;
    // The lock file's path as taken, and the process that took it: a child
    // made by fork shares the descriptor but owns neither.
    std::string lockPath_;
    int lockOwner_ = 0;
    HACCEL accelerators_ = nullptr;
    // The main window's rectangle when full screen began.
    RECT beforeFullScreen_{0, 0, 0, 0};
};

extern CUIKWinApp theApp;

// The build number of a version string: the integer that starts three
// characters after its second '.' ("1.0.1.231" gives 231); 0 when there is
// none.
int UIKBuildNumber(const char* version);
// The About box's two lines for a version string: "Zelk Version " and the
// version up to the character after its second '.', "Build " and the whole.
CString UIKVersionLine(const char* version);
CString UIKBuildLine(const char* version);
