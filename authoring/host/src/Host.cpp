// The host in use and the default one.
#include "host/Host.h"

#include "host/UndoOrder.h"

CUIKHost::~CUIKHost() = default;

namespace {

// Without an application there are no services, nothing is open, playing
// or modified; the composition stands at its start and nothing stops a
// close. The screen depth is the one the application assumes until it has
// read the display's.
class CUIKNoHost final : public CUIKHost {
public:
    // Null here and in the getters below is why callers must test each service, though never the
    // host itself.
    CUIKNotificationCenter* GetNotificationCenter() override { return nullptr; }
    CUIKActionManager* GetActionManager() override { return nullptr; }
    CUIKGDIManager* GetGDIManager() override { return nullptr; }
    CUIKStatusBar* GetStatusBar() override { return nullptr; }
    int GetScreenBitDepth() override { return 16; }
    int IsExiting() override { return 0; }
    int IsViewFullScreen() override { return 0; }
    void SetViewFullScreen(int) override {}

    CUIKString GetApplicationDirectory() override { return CUIKString(); }
    CUIKString GetDocumentationDirectory() override { return CUIKString(); }
    const char* GetDirectory(CUIKDirectory) override { return nullptr; }
    void SetDirectory(CUIKDirectory, const char*) override {}

    CUIKEditor* CreateEditor(const char*, int, int) override { return nullptr; }
    CUIKEditor* CreateEditorFromGuid(QzGUID, int, int) override { return nullptr; }
    CUIKEditor* GetEditor(const char*) override { return nullptr; }
    int GetEditors(CUIKList*, std::uint32_t) override { return 0; }
    int ShowEditorView(const char*, const char*, int, int) override { return 0; }
    CUIKEditor* GetPermanentEditor(const char*) override { return nullptr; }
    CUIK3DEditorShortcuts* Get3DShortcuts() override { return nullptr; }
    CUIKMainWindow* GetMainWindow() override { return nullptr; }
    CWnd* GetMainFrameWnd() override { return nullptr; }
    // This getter returns a reference and so cannot answer null; the default host needs a real
    // object to hand out.
    CUIKUndoOrder& GetUndoOrder() override { return undoOrder_; }

    int IsPlaying() override { return 0; }
    int Play() override { return 0; }
    void Pause() override {}
    int IsReset() override { return 1; }
    int IsFrameRateLimited() override { return 0; }
    void SetFrameRateLimited(int) override {}
    int GetFrameRate() override { return 0; }
    void SetFrameRate(int) override {}
    int IsBehavioralRateSeparate() override { return 0; }
    void SetBehavioralRateSeparate(int) override {}
    int GetBehavioralRate() override { return 0; }
    void SetBehavioralRate(int) override {}

    int IsTraceMode() override { return 0; }
    int SetTraceMode(int) override { return 0; }
    int IsDebugMode() override { return 0; }
    int StartDebugMode() override { return 0; }
    int DebugStop() override { return 0; }
    void SetDebugDeltaTime(float) override {}
    void SetDebugLockedObject(QZ_ID) override {}
    void SetDebugLockedScript(QZ_ID) override {}
    int DebugStepFrame() override { return 0; }
    int DebugLeaveBehavior(int) override { return 0; }

    int SetLevelModified(int) override { return 0; }
    int IsLevelModified() override { return 0; }
    int AskSaveModifiedLevel() override { return 1; }
    int IsSavePreferencesOnExit() override { return 0; }
    void Exit() override {}

private:
    // What is recorded here stays here: SetHost does not pass it on to the host installed later.
    CUIKUndoOrder undoOrder_;
};

CUIKNoHost gNoHost;
// Null means that the default host is in use. The pointer is borrowed and never deleted here.
CUIKHost* gHost = nullptr;

}  // namespace

// Never null, so callers can chain a call onto it without a test. The answer can change with
// SetHost, so it is better asked for each time than stored.
CUIKHost* GetHost() { return gHost ? gHost : &gNoHost; }

// The host given must outlive its use here; null goes back to the default one. The return value is
// the pointer as it was stored, so it is null if no host had been set, and passing it to SetHost
// again restores the earlier state in either case.
CUIKHost* SetHost(CUIKHost* host) {
    CUIKHost* previous = gHost;
    gHost = host;
    return previous;
}
