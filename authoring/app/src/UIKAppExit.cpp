// CUIKApp: the shut-down sequence and the modified-level prompt.
#include "Qz2/QzEngine.h"
#include "host/PreviewBitmaps.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/Notifications.h"
#include "host/PermanentEditors.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "zelk_ids.h"

int CUIKApp::SetLevelModified(int modified) {
    int previous = levelModified_;
    levelModified_ = modified;
    return previous;
}

int CUIKApp::AskSaveModifiedLevel() {
    if (!levelModified_) return 1;
    switch (UIMessageBox("Your level has been modified\nDo you want to save it?", nullptr, MB_YESNOCANCEL)) {
    case IDYES:
        // The save command answers through the last-save flag.
        theApp.SetLastSaveSucceeded(0);
        theApp.OnCmdMsg(ID_FILE_SAVE_COMPOSITION, CN_COMMAND);
        return theApp.GetLastSaveSucceeded() ? 1 : 0;
    case IDNO:
        return 1;
    default:
        return 0;
    }
}

// Gives the application's reference back: -1 (after a line to the debugger
// output) when someone else still holds the service.
int CUIKApp::ReleaseService(CUIKObject** service, const char* name) {
    if (!*service) return 0;
    CUIKObject* s = *service;
    *service = nullptr;
    if (s->Release() > 0) {
        CString line;
        line.Format("CUIKApp::Exit, %s has some other references\n", name);
        OutputDebugString(line);
        return -1;
    }
    return 0;
}

int CUIKApp::Exit() {
    if (exited_) return 0;
    if (mainWindow_) mainWindow_->CloseFrameTabs();
    if (!AskSaveModifiedLevel()) return -2;
    state_.SetExiting();

    if (savePreferencesOnExit_) SavePreferences();
    if (CUIKOrganizerServices* organizer = GetOrganizerServices()) organizer->SaveResourceDatabases();
    SaveDirectories();
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kUIKGeneralSection, "Save Prefs On Exit", savePreferencesOnExit_);

    if (mainWindow_) mainWindow_->ReleaseTabBars();
    if (engineInitialized_) Reset();
    if (notificationCenter_) SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    if (engineInitialized_) QzClearAll();
    if (actionManager_) actionManager_->ResetAllActions();
    if (mainWindow_) {
        mainWindow_->Hide();
        CUIKMainWindow* w = mainWindow_;
        mainWindow_ = nullptr;
        w->Release();
    }
    editorDlls_.FreeAll();
    if (layoutEditor_) layoutEditor_->Release();
    layoutEditor_ = nullptr;
    if (snapshotEditor_ && snapshotHeldRef_) snapshotEditor_->Release();
    snapshotHeldRef_ = 0;
    schematicEditor_ = nullptr;
    levelEditor_ = nullptr;
    organizerEditor_ = nullptr;
    snapshotEditor_ = nullptr;
    // Each editor leaves the list before its last reference goes, so that
    // one that asks to be removed while it dies finds itself gone already.
    while (!editors_.IsEmpty()) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetHead());
        editors_.Remove(editor);
        ++editorsChanged_;
        editor->Release();
    }

    // A service someone else still holds is reported; the sequence still
    // ends the engine, so that the process can end cleanly.
    int result = 0;
    auto* center = static_cast<CUIKObject*>(notificationCenter_);
    if (ReleaseService(&center, "NotificationCenter") < 0) result = -1;
    notificationCenter_ = nullptr;
    auto* actions = static_cast<CUIKObject*>(actionManager_);
    if (ReleaseService(&actions, "ActionManager") < 0) result = -1;
    actionManager_ = nullptr;

    if (engineInitialized_) {
        // Trace mode's profiling hold ends with the engine's run: a next
        // start counts its holders from none.
        if (traceMode_ && QzIsProfilingEnable()) EndProfiling();
        traceMode_ = 0;
        QzEnd();
        engineInitialized_ = 0;
    }
    DeleteAllPreviewBitmaps();
    exited_ = 1;
    return result;
}

void CUIKApp::Renew() {
    if (engineInitialized_ && !exited_) return;
    ReleaseLeftovers();
    mainWindow_ = new CUIKMainWindow;
    exited_ = 0;
    state_ = CUIKAppState();
    engineInitialized_ = 0;
    // Folders: the start-up sets all but the two fixed names.
    resourcesFolder_ = CUIKString();
    documentationFolder_ = CUIKString();
    applicationFolder_ = CUIKString();
    folders_.SetAll(CUIKString());
    // Screen values, read again once the main window has its windows.
    screenBitDepth_ = kInitialScreenBitDepth;
    smallIconSize_ = kInitialSmallIconSize;
    imageListColorFlags_ = kInitialImageListColorFlags;
    recentFiles_.Renew();
    theCompositionFileName = CString();
    levelModified_ = 0;
    snapshotHeldRef_ = 0;
    RenewPlayAndDebugState();
    RenewEngineOptions();
}

void CUIKApp::RenewPlayAndDebugState() {
    reset_ = 1;
    playing_ = 0;
    frameRateLimited_ = 0;
    frameRate_ = kInitialRate;
    behavioralRateSeparate_ = 0;
    behavioralRate_ = kInitialRate;
    frameClock_.reset();
    behaviorClock_.reset();
    traceMode_ = 0;
    debugMode_ = 0;
    debugFrameInProgress_ = 0;
    debugDeltaTime_ = kInitialDebugDeltaTime;
    leaveTarget_ = 0;
    leaveInProgress_ = 0;
    lockedScript_ = 0;
    lockedObject_ = 0;
    lockedContextInactive_ = 0;
}

void CUIKApp::RenewEngineOptions() {
    savePreferencesOnExit_ = 0;
    engineOptions_ = CUIKEngineSettings();
}
