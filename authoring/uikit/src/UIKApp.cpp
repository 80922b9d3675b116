// The installed application and the helpers over it that belong to no one
// class of the framework (the drawing helpers live beside the GDI manager,
// the status helpers beside the status bar).
#include "uikit/UIKApp.h"

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzTimeManager.h"
#include "mfc/afxwin.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKResult.h"

namespace {

// Holds the process-wide application pointer and puts free functions over it that look the
// application up at the moment of the call. They can therefore run before SetUIKApp: the
// notification senders then answer 0, and a message box opens without an owner window. Beside that
// it keeps a count of profiling users behind one engine switch, and a scope guard that stops
// engine time and starts it again.
CUIKAppServices* gApp = nullptr;
int gProfilingUsers = 0;

}  // namespace

// The previous pointer comes back so that a caller can restore it; neither application is deleted
// here.
CUIKAppServices* SetUIKApp(CUIKAppServices* app) {
    CUIKAppServices* old = gApp;
    gApp = app;
    return old;
}

CUIKAppServices* GetUIKApp() { return gApp; }

CString theCompositionFileName;

int CUIKAppServices::IsPlaying() { return QzIsPlaying(); }

namespace {
int gViewFullScreen = 0;
}  // namespace

int CUIKAppServices::IsViewFullScreen() { return gViewFullScreen; }

void CUIKAppServices::SetViewFullScreen(int full) { gViewFullScreen = full; }

int UIMessageBox(const char* text, const char* caption, UINT type) {
    if (!text) return UIKResult::NothingDone;
    CWnd* main = gApp ? gApp->GetMainFrameWnd() : nullptr;
    return ::MessageBox(main ? main->GetSafeHwnd() : nullptr, text, caption ? caption : "Warning", type);
}

// ---------------------------------------------------------------- notifications

namespace {

CUIKNotificationCenter* Center() { return gApp ? gApp->GetNotificationCenter() : nullptr; }

}  // namespace

int SendUINotification(UINT id, CUIKObject* sender, void* data) {
    CUIKNotificationCenter* c = Center();
    return c ? c->SendNotification(id, sender, data) : 0;
}

int SendUINotificationToClass(std::uint32_t classId, UINT id, CUIKObject* sender, void* data) {
    CUIKNotificationCenter* c = Center();
    return c ? c->SendNotificationTo(classId, id, sender, data) : 0;
}

int SendUINotificationTo(CUIKNotificationReceiver* receiver, UINT id, CUIKObject* sender, void* data) {
    CUIKNotificationCenter* c = Center();
    return c ? c->SendNotificationTo(receiver, id, sender, data) : 0;
}

// ---------------------------------------------------------------- engine services

void BeginProfiling() {
    // Only the step from 0 to 1 switches profiling on, so overlapping users share it: after two
    // begins, one end leaves the count at 1 and profiling running.
    if (gProfilingUsers++ == 0 && !QzIsProfilingEnable()) QzEnableProfiling(1);
}

void EndProfiling() {
    // A surplus end must not take the count below 0, or the next begin would not find 0 and would
    // leave profiling off.
    if (gProfilingUsers > 0) --gProfilingUsers;
    if (gProfilingUsers == 0 && QzIsProfilingEnable()) QzEnableProfiling(0);
}

int GetProfilingUsers() { return gProfilingUsers; }

int DeleteEngineObjectByID(QZ_ID id, CUIKObject* sender, int notify, int engineNotify) {
    if (!QzGetObject(id)) return 0;
    // The id itself travels in the pointer argument. Receivers cast it back and must not
    // dereference it.
    void* data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    // ObjectDeleting goes out while the id still resolves to an object; at ObjectsDeleted it is
    // only a key.
    if (notify) SendUINotification(UIKNotify::ObjectDeleting, sender, data);
    if (engineNotify) QzNotifyDelete(id);
    QzDeleteObject(id);
    if (notify) SendUINotification(UIKNotify::ObjectsDeleted, sender, data);
    if (gApp) gApp->ForgetPreviewBitmap(id);
    return 1;
}

TimePauseGuard::TimePauseGuard() {
    if (!QzIsPlaying()) return;
    if (QzTimeManager* t = QzGetTimeManager()) {
        t->OnQzPause();
        // Remembered so that the destructor restarts time only if this guard stopped it.
        paused_ = true;
    }
}

TimePauseGuard::~TimePauseGuard() {
    if (!paused_) return;
    if (QzTimeManager* t = QzGetTimeManager()) t->OnQzPlay();
}
