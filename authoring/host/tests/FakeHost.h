// A host for tests: it remembers what it is told and answers it back, and
// answers every other question as an application with nothing open would.
// Its services are those of the framework's test application it is given,
// so that the framework and the editors under test share them, as they do
// in the program; the action manager, which only the editors use, is given
// apart. A test installs it with SetHost and removes it again with
// SetHost(nullptr), or makes an InstalledHost for its scope.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/UndoOrder.h"
#include "uikit/UIKApp.h"

namespace hosttest {

class FakeHost : public CUIKHost {
public:
    CUIKNotificationCenter* GetNotificationCenter() override { return app ? app->GetNotificationCenter() : nullptr; }
    CUIKActionManager* GetActionManager() override { return actions; }
    CUIKGDIManager* GetGDIManager() override { return app ? app->GetGDIManager() : nullptr; }
    CUIKStatusBar* GetStatusBar() override { return app ? app->GetStatusBar() : nullptr; }
    int GetScreenBitDepth() override { return app ? app->GetScreenBitDepth() : 16; }
    int IsExiting() override { return app ? app->IsExiting() : 0; }
    int IsViewFullScreen() override { return viewFullScreen; }
    void SetViewFullScreen(int full) override { viewFullScreen = full; }

    CUIKString GetApplicationDirectory() override { return CUIKString(applicationFolder.c_str()); }
    CUIKString GetDocumentationDirectory() override { return CUIKString(documentationFolder.c_str()); }
    const char* GetDirectory(CUIKDirectory which) override { return folders[which].c_str(); }
    void SetDirectory(CUIKDirectory which, const char* folder) override { folders[which] = folder ? folder : ""; }

    CUIKEditor* CreateEditor(const char*, int, int) override { return nullptr; }
    CUIKEditor* CreateEditorFromGuid(QzGUID, int, int) override { return nullptr; }
    CUIKEditor* GetEditor(const char*) override { return nullptr; }
    int GetEditors(CUIKList*, std::uint32_t) override { return 0; }
    int ShowEditorView(const char* editor, const char* view, int show, int at) override {
        shownViews.push_back(std::string(editor ? editor : "") + "|" + (view ? view : "") + "|" + std::to_string(show) +
                             "|" + std::to_string(at));
        return 0;
    }
    CUIKEditor* GetPermanentEditor(const char*) override { return nullptr; }
    CUIK3DEditorShortcuts* Get3DShortcuts() override { return shortcuts; }
    CUIKMainWindow* GetMainWindow() override { return mainWindow; }
    CWnd* GetMainFrameWnd() override { return mainFrame; }
    CUIKUndoOrder& GetUndoOrder() override { return undoOrder; }

    int IsPlaying() override { return playing; }
    int Play() override { return playing = 1; }
    void Pause() override { playing = 0; }
    int IsReset() override { return reset; }
    int IsFrameRateLimited() override { return frameRateLimited; }
    void SetFrameRateLimited(int limited) override { frameRateLimited = limited; }
    int GetFrameRate() override { return frameRate; }
    void SetFrameRate(int rate) override { frameRate = rate; }
    int IsBehavioralRateSeparate() override { return behavioralRateSeparate; }
    void SetBehavioralRateSeparate(int separate) override { behavioralRateSeparate = separate; }
    int GetBehavioralRate() override { return behavioralRate; }
    void SetBehavioralRate(int rate) override { behavioralRate = rate; }

    int IsTraceMode() override { return traceMode; }
    int SetTraceMode(int on) override { return traceMode = on; }
    int IsDebugMode() override { return debugMode; }
    int StartDebugMode() override { return debugMode = 1; }
    int DebugStop() override {
        const int wasOn = debugMode;
        debugMode = 0;
        return wasOn;
    }
    void SetDebugDeltaTime(float deltaTime) override { debugDeltaTime = deltaTime; }
    void SetDebugLockedObject(QZ_ID object) override { lockedObject = object; }
    void SetDebugLockedScript(QZ_ID script) override { lockedScript = script; }
    int DebugStepFrame() override { return debugMode; }
    int DebugLeaveBehavior(int) override { return debugMode; }

    int SetLevelModified(int on) override {
        const int previous = modified;
        modified = on;
        return previous;
    }
    int IsLevelModified() override { return modified; }
    int AskSaveModifiedLevel() override { return 1; }
    int IsSavePreferencesOnExit() override { return savePreferencesOnExit; }
    void Exit() override { ++exits; }

    // The framework's test application whose services this host answers,
    // and the action manager; null: none.
    CUIKAppServices* app = nullptr;
    CUIKActionManager* actions = nullptr;
    int viewFullScreen = 0;
    std::string applicationFolder, documentationFolder;
    std::string folders[kUIKDirectoryCount];
    CUIK3DEditorShortcuts* shortcuts = nullptr;
    CUIKMainWindow* mainWindow = nullptr;
    CWnd* mainFrame = nullptr;
    // The order the histories of the editors made under this host share.
    CUIKUndoOrder undoOrder;
    int playing = 0, reset = 1;
    int frameRateLimited = 0, frameRate = 0, behavioralRateSeparate = 0, behavioralRate = 0;
    int traceMode = 0, debugMode = 0;
    float debugDeltaTime = 0.0f;
    QZ_ID lockedObject = 0, lockedScript = 0;
    int modified = 0, savePreferencesOnExit = 0, exits = 0;
    // Each editor view asked for: "editor|view|show|position".
    std::vector<std::string> shownViews;
};

// A fake host over a framework test application and an action manager,
// installed while it lives.
class InstalledHost : public FakeHost {
public:
    InstalledHost(CUIKAppServices* services, CUIKActionManager* actionManager) {
        app = services;
        actions = actionManager;
        previous_ = SetHost(this);
    }
    ~InstalledHost() override { SetHost(previous_); }
    InstalledHost(const InstalledHost&) = delete;
    InstalledHost& operator=(const InstalledHost&) = delete;

private:
    CUIKHost* previous_ = nullptr;
};

// A 3D layout that counts the calls the helpers make, records the objects
// whose setup it is asked to open and lends its own setup layout.
class FakeLayout : public CUIK3DEditorShortcuts {
public:
    void InvalidateViews() override { ++invalidated; }
    void RenderViews() override { ++rendered; }
    void InvalidateCurrentView() override {}
    QzObjectArray* GetSelection() override { return nullptr; }
    int IsSelectionLocked() override { return locked; }
    void SetSelectionLocked(int on) override { locked = on; }
    void ClearSelection(int) override { ++cleared; }
    void SelectObject(QzObject*, int) override {}
    void DeselectObject(QzObject*, int) override {}
    void OpenSetupForObject(QzObject* object) override { setups.push_back(object); }
    void SetRenderMode(int mode) override { renderMode = mode; }
    int IsModifierKeyDown() override { return 0; }
    QzRenderContext* GetToolViewRenderContext() override { return nullptr; }
    CUIKSetupLayout* GetSetupLayout() override { return setupLayout; }

    int invalidated = 0, rendered = 0, cleared = 0, locked = 0, renderMode = -1;
    std::vector<QzObject*> setups;
    CUIKSetupLayout* setupLayout = nullptr;
};

}  // namespace hosttest
