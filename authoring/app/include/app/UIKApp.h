// CUIKApp: the authoring application proper, one global object theCUIKApp.
//
// It owns the UI services (notification center, GDI manager, action
// manager), the main window object, the list of open editors with the five
// permanent ones, the engine start options and the preferences, the play,
// debug and trace state and the pacing of the frame loop. It is what the UI
// framework reaches through CUIKAppServices and what the editors reach
// through their host (host/Host.h), both installed at construction. The MFC
// side (the main frame, the message loop's hooks) is theApp, CUIKWinApp.
//
// Life: constructed before theApp, it only sets values and makes the main
// window object; nothing touches the engine or the profile before
// CUIKWinApp::InitInstance runs Initialize. Exit releases everything in an
// order that keeps the engine alive until the editors are gone; the
// destructor deletes what an incomplete exit left.
//
// The profile is the MFC application profile of the running CWinApp
// (HKEY_CURRENT_USER\Software\Quendral\Zelk 1.0\<section>); without one,
// reads answer their defaults and writes do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Qz2/QzTypes.h"
#include "app/FrameStopwatch.h"
#include "app/UIKEditorDlls.h"
#include "app/UIKPreferences.h"
#include "app/UIKRecentFiles.h"
#include "app/UIKAppState.h"
#include "host/Host.h"
#include "host/UndoOrder.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKList.h"
#include "uikit/UIKString.h"

class CUIKEditor;
class CUIKHost;
class CUIKFrame;
class CUIK3DEditorServices;
class CUIKOrganizerServices;
class CUIKMainWindow;
class QzInterfaceObjectManager;
class QzLevel;
class QzObjectArray;

// Profile sections and values of the application's own settings.
constexpr const char* kUIKGeneralSection = "General";
constexpr const char* kUIKEngineSection = "Misc Controls";

// The trace-mode entry of the fourth menu.
constexpr UINT kUIKTraceModeCommand = 32855;

// The engine's file write-mode bits the engine options stand for.
constexpr std::uint32_t kWriteCompressed = 0x1;
constexpr std::uint32_t kWriteExternalTextures = 0x2;
// Sets or clears one bit of the engine's file write mode.
void SetFileWriteModeBit(std::uint32_t bit, int on);

class CUIKApp : public CUIKAppServices {
public:
    // Sets the initial values and makes the main window object (not its
    // windows); installs itself as the framework's application.
    CUIKApp();
    // Deletes what Exit left: the GDI manager always, a notification
    // center, action manager or main window after an incomplete exit.
    ~CUIKApp() override;
    CUIKApp(const CUIKApp&) = delete;
    CUIKApp& operator=(const CUIKApp&) = delete;

    // ------------------------------------------------------------ start-up
    // The start-up of the application object: 0, or a negative code. Fatal
    // failures (no resource module, no render engine, the engine refusing to
    // start) end the process through ExitProgram.
    int Initialize();
    // The folder of the program file is the application folder unless one
    // is given before Initialize (a host that embeds the application).
    void SetApplicationDirectory(const char* folder);
    // Replaces the current level by a new empty one ("Default Level"; the
    // name given is not used): 0, or -1 when none could be made.
    int ResetLevel(CUIKString name);
    QzLevel* GetCurrentLevel();
    int SetCurrentLevel(QzLevel* level);
    // The engine options of "Misc Controls" at start-up: restored to their
    // defaults (and written) when `restore`, else read; chooses the render
    // engine. Answers the index of the render engine chosen.
    int ReadEngineOptions(int restore) { return engineOptions_.Read(restore); }
    // QzInit's start options from the sound and DirectInput switches.
    std::uint32_t GetStartOptions() const { return engineOptions_.GetStartOptions(); }
    int GetRenderEngineIndex() const { return engineOptions_.GetRenderEngineIndex(); }
    int IsEngineInitialized() const { return engineInitialized_; }

    // ------------------------------------------------------------ services
    CUIKNotificationCenter* GetNotificationCenter() override { return notificationCenter_; }
    CUIKGDIManager* GetGDIManager() override { return gdiManager_; }
    CUIKActionManager* GetActionManager() const { return actionManager_; }
    CUIKStatusBar* GetStatusBar() override;
    CUIKWindowHost* GetWindowHost() override;
    CWnd* GetMainFrameWnd() override;
    CUIKMainWindow* GetMainWindow() override { return mainWindow_; }
    int GetScreenBitDepth() override { return screenBitDepth_; }
    int GetSmallIconSize() const { return smallIconSize_; }
    int GetImageListColorFlags() const { return imageListColorFlags_; }
    int IsExiting() override { return state_.IsExiting(); }
    CUIKErrorLogDialog* CreateErrorLog(CWnd* parent) override;
    CUIKProfilerDialog* CreateProfiler(CWnd* parent) override;
    CUIKAppDialog* CreateTimeSettings(CWnd* parent) override;
    void ForgetPreviewBitmap(QZ_ID id) override;
    void RequestExit() override;
    void MinimizeMainFrame() override;
    void MaximizeMainFrame() override;
    void RestoreMainFrame() override;
    int IsMainFrameShown() override;
    void SetMainFrameShown(int shown) override;
    // 0, or -46 when the editor is not in the list (it is not released).
    int RemoveEditor(CUIKEditor* editor) override;
    int GetLargeIconSize() override { return 32; }

    // ------------------------------------------------------------ folders
    CUIKString GetApplicationDirectory() const { return applicationFolder_; }
    CUIKString GetDocumentationDirectory() const { return documentationFolder_; }
    CUIKString GetEditorsFolder() const { return editorsFolder_; }
    CUIKString GetBuildingBlocksFolder() const { return buildingBlocksFolder_; }
    CUIKString GetResourcesFolder() const { return resourcesFolder_; }

    // ------------------------------------------------------------ editors
    // Every open editor, permanent ones first. For reading: editors come and
    // go through AddEditor and RemoveEditor, which HasEditors counts on.
    CUIKList* GetEditorList() { return &editors_; }
    // Appends an editor to the open-editors list (it keeps the caller's
    // reference); -3 for null or one already there.
    int AddEditor(CUIKEditor* editor);
    CUIKEditor* GetOrganizerEditor() const { return organizerEditor_; }
    CUIKEditor* Get3DEditor() const { return layoutEditor_; }
    CUIKEditor* GetLevelEditor() const { return levelEditor_; }
    CUIKEditor* GetSchematicEditor() const { return schematicEditor_; }
    CUIKEditor* GetSnapShotEditor() const { return snapshotEditor_; }
    // The order in which Edit > Undo and Redo take back the steps of the
    // open editors' histories, whichever editor made them.
    CUIKUndoOrder& GetUndoOrder() { return undoOrder_; }
    // The factory. Panes: 0 the 3D layout frame, 1 the organizer frame, any
    // other the schematic frame. Null for an unknown type name, a unique
    // editor already open, or a row whose editor is not part of the program.
    CUIKEditor* CreateEditor(CUIKString typeName, int pane, int reserved);
    // The editors whose saved data can bring them back; no uniqueness test.
    CUIKEditor* CreateEditorFromGuid(QzGUID guid, int pane, int reserved);
    // 0 when the first open editor of that name is unique.
    int CanCreateEditor(CUIKString typeName);
    CUIKEditor* GetEditor(CUIKString name);
    CUIKEditor* GetEditorByGUID(QzGUID guid);
    // Selects the named view of an open editor, or opens the editor. 0.
    int ShowEditorView(CUIKString editorName, CUIKString viewName, int pane, int reserved);
    // Appends the editors of that UI class (0: all) to `list`: 0, or -3.
    int GetEditors(CUIKList* list, std::uint32_t classId);
    // Whether an editor of that UI class (0: any) is open. Asked for every
    // object a deletion takes, so the answer for the last class asked is
    // kept until an editor comes or goes.
    bool HasEditors(std::uint32_t classId);
    // The frame of a pane, null without main window.
    CUIKFrame* GetPaneFrame(int pane) const;
    // The 3D layout editor's and the organizer's interfaces, null when absent.
    CUIK3DEditorServices* Get3DEditorServices() const;
    CUIKOrganizerServices* GetOrganizerServices() const;
    // The recent-file list (see UIKRecentFiles.h).
    int GetRecentFileCount() const { return recentFiles_.GetCount(); }
    void GetRecentFile(int index, CString* path) { recentFiles_.Get(index, path); }
    const char* GetRecentFile(int index) override { return recentFiles_.Get(index); }
    void AddRecentFile(const char* path) { recentFiles_.Add(path, GetMainWindow()); }
    void RemoveRecentFile(int index) override { recentFiles_.Remove(index, GetMainWindow()); }
    void UpdateRecentFileMenu() { recentFiles_.UpdateMenu(GetMainWindow()); }
    // The editor libraries (see UIKEditorDlls.h).
    int ScanEditorDlls(CUIKString folder) { return editorDlls_.Scan(folder); }
    int RegisterEditorDll(CUIKString path) { return editorDlls_.Register(path); }
    CUIKEditorDllInfo* GetEditorDll(int index) { return editorDlls_.Get(index); }
    int GetEditorDllCount() const { return editorDlls_.GetCount(); }
    CUIKEditorDllInfo* GetEditorDllTable() const { return editorDlls_.GetTable(); }
    void SetEditorDllTable(CUIKEditorDllInfo* table, int count) { editorDlls_.SetTable(table, count); }

    // ------------------------------------------------------------ compositions
    // Resets play and empties the engine and the per-composition state
    // (clipboard, preview bitmaps), then reads the preferences again.
    void ClearAll() override;
    int LoadComposition(const char* path) override;
    const char* GetCompositionFileName() const { return theCompositionFileName; }
    void SetCompositionFileName(const char* path) { theCompositionFileName = path ? path : ""; }
    // Hands a block of editor data to the open editor of its GUID, or to
    // one made from the GUID; dropped when neither exists.
    void LoadEditorInterfaceObject(QzInterfaceObjectManager* object);
    // Appends one interface object per editor that stores data.
    void SaveEditorInterfaceObjects(QzObjectArray* array);
    void OnSaveProgress(WPARAM index, LPARAM count) override;
    // The render contexts of the 3D layout views join the level.
    void AttachLayoutRenderContexts(QzLevel* level);
    // Asks before a recent file replaces the composition: 1 go on, 0 stop.
    int AskBeforeReplacingComposition() override { return AskSaveModifiedLevel(); }

    // ------------------------------------------------------------ frame loop
    // One step of the running actions; whether one ran.
    int ProcessActions();
    // One pass of the frame loop: engine step and 3D frame as the rates
    // allow. Always 1.
    int Process();
    // When the frame loop wants its next pass: 0 at once (play with no
    // limit, or a limit already due), a number of milliseconds (the next
    // frame or behavior step the limits allow), -1 only after the next
    // input (nothing plays).
    int NextPassDelay();
    int Play() override;
    void Pause() override;
    int Step() override;
    void Reset() override;
    // 1 only while the application started play and the engine still plays.
    int IsPlaying() override;
    int IsReset() const { return reset_; }
    int IsEngineReset();
    int IsFrameRateLimited() const { return frameRateLimited_; }
    void SetFrameRateLimited(int limited) { frameRateLimited_ = limited ? 1 : 0; }
    int GetFrameRate() const { return frameRate_; }
    void SetFrameRate(int rate) { frameRate_ = rate; }
    int IsBehavioralRateSeparate() const { return behavioralRateSeparate_; }
    void SetBehavioralRateSeparate(int separate) { behavioralRateSeparate_ = separate ? 1 : 0; }
    int GetBehavioralRate() const { return behavioralRate_; }
    void SetBehavioralRate(int rate) { behavioralRate_ = rate; }

    // ------------------------------------------------------------ debug
    // Starts a debug frame and turns debug mode on: 1, or 0 when refused.
    int StartDebugMode();
    // Completes the current debug frame and turns debug mode off: 1, or 0.
    int DebugStop();
    int IsDebugMode() const { return debugMode_; }
    int IsDebugFrameInProgress() const { return debugFrameInProgress_; }
    float GetDebugDeltaTime() const { return debugDeltaTime_; }
    void SetDebugDeltaTime(float deltaTime);
    // Locks the debug context on a script or an object (0 when the id
    // names nothing).
    void SetDebugLockedScript(QZ_ID script);
    void SetDebugLockedObject(QZ_ID object);
    QZ_ID GetDebugLockedScript() const { return lockedScript_; }
    QZ_ID GetDebugLockedObject() const { return lockedObject_; }
    int HasDebugLockedScript() const { return lockedScript_ != 0; }
    int HasDebugLockedObject() const { return lockedObject_ != 0; }
    int IsLockedContextInactive() const { return lockedContextInactive_; }
    QZ_ID GetLeaveBehaviorTarget() const { return leaveTarget_; }
    int IsLeaveInProgress() const { return leaveInProgress_; }
    // 1 when the context (the engine's for null) lies inside the locked
    // context, or when nothing is locked.
    int DebugContextCheck(QzDebugContext* context);
    // One debug step, or the steps up to the locked context. 1.
    int DebugStepFrame();
    // Steps until the current behavior activates an output, through at
    // most `frameLimit` debug frames: 1, or 0.
    int DebugLeaveBehavior(int frameLimit);
    // How many debug frames DebugStepFrame runs through looking for the
    // locked context before it gives up.
    static constexpr int kDebugSearchFrameLimit = 1000;
    int SetTraceMode(int on);
    int IsTraceMode() const { return traceMode_; }
    void UpdateTraceModeMenu();

    // ------------------------------------------------------------ preferences
    // Reads seven engine options, passes five to the engine, lets every
    // open editor read its preferences.
    void LoadPreferences();
    // Writes the eight engine options, lets every open editor write its
    // preferences.
    void SavePreferences();
    // Lets every open editor restore its default preferences.
    void RestoreDefaultPreferences();
    // Writes the six folders to "General"; the result of the last write.
    int SaveDirectories() { return folders_.Save(); }
    const char* GetDirectory(CUIKDirectory which) const { return folders_.Get(which); }
    // Stores the folder, then writes all six.
    int SetDirectory(CUIKDirectory which, const char* folder) { return folders_.Set(which, folder); }
    const char* GetImportDirectory() const { return GetDirectory(kUIKImportDirectory); }
    const char* GetImportPlaceDirectory() const { return GetDirectory(kUIKImportPlaceDirectory); }
    const char* GetImportCharacterDirectory() const { return GetDirectory(kUIKImportCharacterDirectory); }
    const char* GetBehaviorDirectory() const { return GetDirectory(kUIKBehaviorDirectory); }
    const char* GetLevelDirectory() const { return GetDirectory(kUIKLevelDirectory); }
    const char* GetBitmapDirectory() const { return GetDirectory(kUIKBitmapDirectory); }
    int SetImportDirectory(const char* f) { return SetDirectory(kUIKImportDirectory, f); }
    int SetImportPlaceDirectory(const char* f) { return SetDirectory(kUIKImportPlaceDirectory, f); }
    int SetImportCharacterDirectory(const char* f) { return SetDirectory(kUIKImportCharacterDirectory, f); }
    int SetBehaviorDirectory(const char* f) { return SetDirectory(kUIKBehaviorDirectory, f); }
    void SetLevelDirectory(const char* f) override { SetDirectory(kUIKLevelDirectory, f); }
    int SetBitmapDirectory(const char* f) { return SetDirectory(kUIKBitmapDirectory, f); }
    // The six folders from "General", each defaulting to DefaultDirectory,
    // and "Save Prefs On Exit".
    void LoadDirectories() { folders_.Load(); }
    // Where the file dialogs start before the author chose a folder (see
    // CUIKAppFolders).
    CUIKString DefaultDirectory() const { return folders_.DefaultDirectory(); }
    int IsSavePreferencesOnExit() const { return savePreferencesOnExit_; }
    void SetSavePreferencesOnExit(int on) { savePreferencesOnExit_ = on ? 1 : 0; }

    // The engine options as the preferences view edits them; the render
    // engine and the two switches act at the next start only.
    const char* GetRenderEngineName() const { return engineOptions_.GetRenderEngineName(); }
    void SetRenderEngineName(const char* name) { engineOptions_.SetRenderEngineName(name); }
    int IsSoundEnabled() const { return engineOptions_.IsSoundEnabled(); }
    void SetSoundEnabled(int on) { engineOptions_.SetSoundEnabled(on); }
    int IsDirectInputEnabled() const { return engineOptions_.IsDirectInputEnabled(); }
    void SetDirectInputEnabled(int on) { engineOptions_.SetDirectInputEnabled(on); }
    int IsCompressedData() const { return engineOptions_.IsCompressedData(); }
    void SetCompressedData(int on) { engineOptions_.SetCompressedData(on); }
    int IsExternalTextures() const { return engineOptions_.IsExternalTextures(); }
    void SetExternalTextures(int on) { engineOptions_.SetExternalTextures(on); }
    int GetCompressionLevel() const { return engineOptions_.GetCompressionLevel(); }
    void SetCompressionLevel(int level) { engineOptions_.SetCompressionLevel(level); }
    int GetImageCompressionMode() const { return engineOptions_.GetImageCompressionMode(); }
    void SetImageCompressionMode(int mode) { engineOptions_.SetImageCompressionMode(mode); }
    int GetJpegQuality() const { return engineOptions_.GetJpegQuality(); }
    void SetJpegQuality(int quality) { engineOptions_.SetJpegQuality(quality); }

    // ------------------------------------------------------------ shut-down
    // 0 done, -2 cancelled by the user, -1 a UI service still referenced
    // (the sequence is then finished regardless: see the source).
    int Exit();
    // Whether Exit went through once; it never runs twice.
    int HasExited() const { return exited_; }
    // Makes the application object again as constructed, so that a next
    // start-up in the same process runs like the first: what the exit (or a
    // start-up that never ran) left is released, a new main window object is
    // made, the values are the initial ones. The folder a host gave stays.
    // Nothing happens while the application runs the engine.
    void Renew();
    // 1 go on, 0 stop.
    int AskSaveModifiedLevel();
    int SetLevelModified(int modified);
    int IsLevelModified() const { return levelModified_; }

private:
    // Helpers of the steps, each in the source file of its part.
    void CreatePermanentEditors();
    void OpenResourceDatabases();
    void OpenDefaultViews();
    void ReadInterfacePreferences(int restore);
    void AddLayoutRenderContexts(QzLevel* level, int firstOnly);
    void EngineStep(int* result);
    void TraceStep();
    void NotifySetupEditors(CUIKObject* sender);
    void SendStatusText(const char* text);
    void RestartDebugFrame();
    void EnterAuthoringMode();
    CUIKEditor* BuildEditor(const char* typeName, int pane);
    int ReleaseService(CUIKObject** service, const char* name);
    // Releases the services and the main window object an exit did not.
    void ReleaseLeftovers();
    // Renew's parts: play, pacing and debug; the engine options.
    void RenewPlayAndDebugState();
    void RenewEngineOptions();

    // The values of construction (Renew puts them back).
    static constexpr float kInitialDebugDeltaTime = 40.0f;
    static constexpr int kInitialScreenBitDepth = 16;
    static constexpr int kInitialSmallIconSize = 11;
    static constexpr int kInitialImageListColorFlags = 0x20;
    static constexpr int kInitialRate = 60;

    float debugDeltaTime_ = kInitialDebugDeltaTime;
    QZ_ID leaveTarget_ = 0;
    int leaveInProgress_ = 0;
    QZ_ID lockedScript_ = 0;
    QZ_ID lockedObject_ = 0;
    int lockedContextInactive_ = 0;
    int savePreferencesOnExit_ = 0;
    CUIKEditor* layoutEditor_ = nullptr;
    CUIKEditor* levelEditor_ = nullptr;
    CUIKEditor* schematicEditor_ = nullptr;
    CUIKEditor* organizerEditor_ = nullptr;
    CUIKEditor* snapshotEditor_ = nullptr;
    CUIKNotificationCenter* notificationCenter_ = nullptr;
    CUIKGDIManager* gdiManager_ = nullptr;
    CUIKActionManager* actionManager_ = nullptr;
    CUIKString editorsFolder_;
    CUIKString resourcesFolder_;
    CUIKString buildingBlocksFolder_;
    CUIKString documentationFolder_;
    CUIKString applicationFolder_;
    CUIKAppFolders folders_{applicationFolder_};
    // Only AddEditor, RemoveEditor and the shut-down change the list; each
    // change counts in editorsChanged_.
    CUIKList editors_;
    std::uint64_t editorsChanged_ = 0;
    struct EditorsOfClass {
        std::uint32_t classId = 0;
        std::uint64_t asOf = ~std::uint64_t{0};
        bool any = false;
    };
    EditorsOfClass editorsOfClass_;
    CUIKMainWindow* mainWindow_ = nullptr;
    int screenBitDepth_ = kInitialScreenBitDepth;
    int smallIconSize_ = kInitialSmallIconSize;
    int imageListColorFlags_ = kInitialImageListColorFlags;
    int traceMode_ = 0;
    int debugMode_ = 0;
    int debugFrameInProgress_ = 0;
    int reset_ = 1;
    int playing_ = 0;
    int frameRateLimited_ = 0;
    int frameRate_ = kInitialRate;
    int behavioralRateSeparate_ = 0;
    int behavioralRate_ = kInitialRate;
    // The frame loop's clocks, made by the first pass of a run.
    std::optional<FrameStopwatch> frameClock_;
    std::optional<FrameStopwatch> behaviorClock_;
    int levelModified_ = 0;
    CUIKAppState state_;
    int engineInitialized_ = 0;
    CUIKEditorDllRegistry editorDlls_;
    CUIKRecentFiles recentFiles_;
    CUIKEngineSettings engineOptions_;

    // Beside the table of fields: what this system adds.
    int exited_ = 0;
    // Whether the held snapshot editor carries the factory's extra reference.
    int snapshotHeldRef_ = 0;
    CUIKString applicationFolderOverride_;
    CUIKAppServices* previousApp_ = nullptr;
    // The order of the editors' undo steps; before the host that answers
    // it, so that it outlives the host.
    CUIKUndoOrder undoOrder_;
    // What the editors ask of the application, installed beside it.
    std::unique_ptr<CUIKHost> host_;
    CUIKHost* previousHost_ = nullptr;
};

extern CUIKApp theCUIKApp;

// The host through which the editors reach the application (AppHost.cpp).
std::unique_ptr<CUIKHost> MakeAppHost(CUIKApp& app);
// Makes the application the 3D layout editor's host (status panes,
// editors, folders, message boxes, exit, full screen, tool-box windows).
void InstallLayout3DHost();
