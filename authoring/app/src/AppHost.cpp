// The application as the editors' host: each question answered by the
// application object, the exit by the MFC application too.
#include "app/UIKApp.h"

#include <string_view>

#include "app/UIKWinApp.h"
#include "host/Layout3DShortcuts.h"
#include "host/PermanentEditors.h"
#include "uikit/UIKEditor.h"
#include "win/windows.h"

namespace {

class CUIKAppHost final : public CUIKHost {
public:
    explicit CUIKAppHost(CUIKApp& app) : app_(app) {}

    CUIKNotificationCenter* GetNotificationCenter() override { return app_.GetNotificationCenter(); }
    CUIKActionManager* GetActionManager() override { return app_.GetActionManager(); }
    CUIKGDIManager* GetGDIManager() override { return app_.GetGDIManager(); }
    CUIKStatusBar* GetStatusBar() override { return app_.GetStatusBar(); }
    int GetScreenBitDepth() override { return app_.GetScreenBitDepth(); }
    int IsExiting() override { return app_.IsExiting(); }
    int IsViewFullScreen() override { return app_.IsViewFullScreen(); }
    void SetViewFullScreen(int full) override { app_.SetViewFullScreen(full); }

    CUIKString GetApplicationDirectory() override { return app_.GetApplicationDirectory(); }
    CUIKString GetDocumentationDirectory() override { return app_.GetDocumentationDirectory(); }
    const char* GetDirectory(CUIKDirectory which) override { return app_.GetDirectory(which); }
    void SetDirectory(CUIKDirectory which, const char* folder) override { app_.SetDirectory(which, folder); }

    CUIKEditor* CreateEditor(const char* typeName, int pane, int reserved) override {
        return app_.CreateEditor(typeName, pane, reserved);
    }
    CUIKEditor* CreateEditorFromGuid(QzGUID guid, int pane, int reserved) override {
        return app_.CreateEditorFromGuid(guid, pane, reserved);
    }
    CUIKEditor* GetEditor(const char* name) override { return app_.GetEditor(name); }
    int GetEditors(CUIKList* list, std::uint32_t classId) override { return app_.GetEditors(list, classId); }
    int ShowEditorView(const char* editor, const char* view, int pane, int reserved) override {
        return app_.ShowEditorView(editor, view, pane, reserved);
    }
    CUIKEditor* GetPermanentEditor(const char* type) override;
    CUIK3DEditorShortcuts* Get3DShortcuts() override {
        return dynamic_cast<CUIK3DEditorShortcuts*>(app_.Get3DEditor());
    }
    CUIKMainWindow* GetMainWindow() override { return app_.GetMainWindow(); }
    CWnd* GetMainFrameWnd() override { return app_.GetMainFrameWnd(); }
    CUIKUndoOrder& GetUndoOrder() override { return app_.GetUndoOrder(); }

    int IsPlaying() override { return app_.IsPlaying(); }
    int Play() override { return app_.Play(); }
    void Pause() override { app_.Pause(); }
    int IsReset() override { return app_.IsReset(); }
    int IsFrameRateLimited() override { return app_.IsFrameRateLimited(); }
    void SetFrameRateLimited(int limited) override { app_.SetFrameRateLimited(limited); }
    int GetFrameRate() override { return app_.GetFrameRate(); }
    void SetFrameRate(int rate) override { app_.SetFrameRate(rate); }
    int IsBehavioralRateSeparate() override { return app_.IsBehavioralRateSeparate(); }
    void SetBehavioralRateSeparate(int separate) override { app_.SetBehavioralRateSeparate(separate); }
    int GetBehavioralRate() override { return app_.GetBehavioralRate(); }
    void SetBehavioralRate(int rate) override { app_.SetBehavioralRate(rate); }

    int IsTraceMode() override { return app_.IsTraceMode(); }
    int SetTraceMode(int on) override { return app_.SetTraceMode(on); }
    int IsDebugMode() override { return app_.IsDebugMode(); }
    int StartDebugMode() override { return app_.StartDebugMode(); }
    int DebugStop() override { return app_.DebugStop(); }
    void SetDebugDeltaTime(float deltaTime) override { app_.SetDebugDeltaTime(deltaTime); }
    void SetDebugLockedObject(QZ_ID object) override { app_.SetDebugLockedObject(object); }
    void SetDebugLockedScript(QZ_ID script) override { app_.SetDebugLockedScript(script); }
    int DebugStepFrame() override { return app_.DebugStepFrame(); }
    int DebugLeaveBehavior(int frameLimit) override { return app_.DebugLeaveBehavior(frameLimit); }

    int SetLevelModified(int modified) override { return app_.SetLevelModified(modified); }
    int IsLevelModified() override { return app_.IsLevelModified(); }
    int AskSaveModifiedLevel() override { return app_.AskSaveModifiedLevel(); }
    int IsSavePreferencesOnExit() override { return app_.IsSavePreferencesOnExit(); }
    void Exit() override {
        app_.Exit();
        if (CWnd* frame = theApp.GetMainFrame(); frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    }

private:
    CUIKApp& app_;
};

CUIKEditor* CUIKAppHost::GetPermanentEditor(const char* type) {
    struct Permanent {
        const char* type;
        CUIKEditor* (CUIKApp::*get)() const;
    };
    static constexpr Permanent kPermanent[] = {
        {kUIK3DEditorType, &CUIKApp::Get3DEditor},
        {kUIKOrganizerType, &CUIKApp::GetOrganizerEditor},
        {kUIKSnapShotEditorType, &CUIKApp::GetSnapShotEditor},
        {kUIKLevelEditorType, &CUIKApp::GetLevelEditor},
        {kUIKSchematicEditorType, &CUIKApp::GetSchematicEditor},
    };
    const std::string_view wanted = type ? type : "";
    for (const Permanent& p : kPermanent)
        if (wanted == p.type) return (app_.*p.get)();
    return nullptr;
}

}  // namespace

std::unique_ptr<CUIKHost> MakeAppHost(CUIKApp& app) { return std::make_unique<CUIKAppHost>(app); }
