// CUIKApp: debug mode (one behavior at a time, optionally locked on a
// script or an object) and trace mode.
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "host/PermanentEditors.h"
#include "app/UIKApp.h"
#include "host/Notifications.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKNotification.h"

namespace {

// A scene's flag for an object that takes part in it.
constexpr QZ_SCENEOBJECT_FLAGS kActiveInScene = 8;

// Null counts as not active, but the scene must exist. Only the bit of value 8 matters: flags of
// 12 mean active, flags of 4 do not.
bool ActiveInScene(QzScene* scene, QzObject* object) {
    return object && (scene->GetObjectFlags(object) & kActiveInScene) != 0;
}

// Resolves a locked id; one that names nothing any more becomes 0.
QzObject* Resolve(QZ_ID* id) {
    QzObject* object = *id ? QzGetObject(*id) : nullptr;
    // Clearing the stored id as well keeps DebugStepFrame, which tests the ids and not the
    // objects, from searching for something that is gone.
    if (!object) *id = 0;
    return object;
}

}  // namespace

void CUIKApp::SendStatusText(const char* text) {
    // The notification takes a plain void pointer, hence the cast; receivers must treat the text
    // as read-only, since callers pass string literals.
    SendUINotification(UINotify::StatusText, nullptr, const_cast<char*>(text));
}

// Closes the finished frame and opens the next, so that debug mode has a frame ready for the
// following step.
void CUIKApp::RestartDebugFrame() {
    QzProcessDebugEnd();
    QzProcessDebugStart(debugDeltaTime_);
    SendStatusText("Debug - QZ frame completed");
}

int CUIKApp::StartDebugMode() {
    debugFrameInProgress_ = 0;
    // A negative result is a failure and leaves debugMode_ as it was.
    if (QzProcessDebugStart(debugDeltaTime_) < 0) return 0;
    debugMode_ = 1;
    return 1;
}

// An unfinished frame is stepped to its end before debug processing is closed, so the stop falls
// on a frame boundary. Returns 0, with debugMode_ unchanged, if the engine refuses to end.
int CUIKApp::DebugStop() {
    if (debugFrameInProgress_) {
        bool wasPlaying = QzIsPlaying() != 0;
        // DebugStepFrame leaves the engine paused, so it is set playing for the remaining steps
        // and paused again only if it was not playing before.
        if (!wasPlaying) QzPlay();
        while (QzProcessDebugStep() != 0) {}
        debugFrameInProgress_ = 0;
        if (!wasPlaying) QzPause();
        SendStatusText("Debug - Stop, QZ frame completed");
    }
    if (QzProcessDebugEnd() < 0) return 0;
    debugMode_ = 0;
    return 1;
}

void CUIKApp::SetDebugDeltaTime(float deltaTime) {
    debugDeltaTime_ = deltaTime;
    // The delta time is handed over when a frame starts, so an open frame that has not been
    // stepped is restarted with the new value. A partly stepped frame is left alone, and the value
    // counts from the next start.
    if (debugMode_ && !debugFrameInProgress_) {
        QzProcessDebugEnd();
        QzProcessDebugStart(deltaTime);
    }
}

// An id that resolves to nothing clears the lock instead of being stored.
void CUIKApp::SetDebugLockedScript(QZ_ID script) { lockedScript_ = QzGetObject(script) ? script : 0; }

void CUIKApp::SetDebugLockedObject(QZ_ID object) { lockedObject_ = QzGetObject(object) ? object : 0; }

// Tells whether stepping may stop here: 1 to stop, 0 to go on searching. Without a lock, a scene
// or a debug context the answer is 1, because there is nothing to search for or compare with.
int CUIKApp::DebugContextCheck(QzDebugContext* context) {
    QzObject* script = Resolve(&lockedScript_);
    QzObject* object = Resolve(&lockedObject_);
    if (!script && !object) return 1;
    QzScene* scene = QzGetCurrentScene();
    if (!scene) {
        PrintStatus("Debug context locked : no scene", 1);
        return 1;
    }

    // Compared with the flag after the loop, so that a change is reported when it happens and not
    // at every step of the search in DebugStepFrame.
    int inactiveAtEntry = lockedContextInactive_;
    const char* message = nullptr;
    struct Locked {
        QzObject* what;
        const char* inactiveText;
    };
    const Locked locks[] = {
        {script, "Debug context locked- Locked script in debug context is not active"},
        {object, "Debug context locked- Locked object in debug context is not active"},
    };
    for (const Locked& l : locks) {
        if (!l.what) continue;
        bool active = ActiveInScene(scene, l.what);
        if (!active && !lockedContextInactive_) {
            message = l.inactiveText;
            lockedContextInactive_ = 1;
        } else if (active && lockedContextInactive_) {
            lockedContextInactive_ = 0;
            PrintStatus("Debug context locked- The locked context has became active.", 1);
        }
    }
    if (!inactiveAtEntry && lockedContextInactive_ && message) {
        CString text(message);
        text += "\nThe locked context will not work until it becomes active in any scene.";
        PrintStatus(text, 1);
    } else if (inactiveAtEntry && !lockedContextInactive_) {
        PrintStatus("Debug context locked- Debug Context has become active and is now working", 0);
    }

    auto* behavior = dynamic_cast<QzBehavior*>(script);
    // Answers 1 to end the search, as a script that is not active would not come up in it. A
    // locked object that is no QzBehavior makes the cast null and ends here too.
    if (script && (!behavior || !behavior->IsActive())) {
        SendStatusText("Debug - Locked script in debug context is not active anymore");
        return 1;
    }
    // A caller may pass its own context; DebugStepFrame passes null and gets the engine's current
    // one.
    if (!context) context = QzGetDebugContext();
    if (!context) return 1;
    // With both locks set, both must match: the right object running another script still gives 0.
    if (object && static_cast<QzObject*>(context->currentObject) != object) return 0;
    if (script && static_cast<QzObject*>(context->currentScript) != script) return 0;
    return 1;
}

int CUIKApp::DebugStepFrame() {
    // A plain step gives up a leave that DebugLeaveBehavior had begun, so the next leave chooses
    // its target afresh.
    leaveInProgress_ = 0;
    leaveTarget_ = 0;
    QzPlay();
    // Nonzero while the frame has steps left, 0 when it is done.
    debugFrameInProgress_ = QzProcessDebugStep();
    if (lockedScript_ || lockedObject_) {
        // A locked object none of whose scripts ever runs would keep this
        // search going for ever: it gives up after a bounded number of frames.
        int frames = 0;
        while (!DebugContextCheck(nullptr)) {
            if (!debugFrameInProgress_) {
                // Counts finished frames, not steps. With a limit of 3, three further frames are
                // opened, and the search stops when the third of those ends without a match.
                if (++frames > kDebugSearchFrameLimit) {
                    PrintStatus("Debug context locked- The locked context was not reached, stepping stopped", 1);
                    break;
                }
                RestartDebugFrame();
            }
            debugFrameInProgress_ = QzProcessDebugStep();
        }
    }
    if (CUIK3DEditorServices* layout = Get3DEditorServices()) layout->InvalidateLayoutViews();
    TraceStep();
    NotifySetupEditors(nullptr);
    // Also opens the next frame when the search gave up at its limit, because it breaks off before
    // restarting.
    if (!debugFrameInProgress_) RestartDebugFrame();
    QzPause();
    return 1;
}

// Steps until an output of the behavior becomes active or frameLimit frames have ended. A leave
// that did not succeed stays pending, and the next call goes on with the same target.
int CUIKApp::DebugLeaveBehavior(int frameLimit) {
    QzDebugContext* context = QzGetDebugContext();
    if (!debugMode_ || !context) return 0;
    QzBehavior* behavior = nullptr;
    if (leaveInProgress_) {
        // Resolved again from its id, since the behavior may have gone between two calls; null
        // never counts as left, so the loop then runs to its frame limit.
        behavior = dynamic_cast<QzBehavior*>(QzGetObject(leaveTarget_));
    } else {
        behavior = context->currentBehavior;
        leaveTarget_ = behavior ? behavior->GetID() : 0;
        leaveInProgress_ = 1;
    }

    QzPlay();
    int frames = 0;
    bool left = false;
    auto hasLeft = [&] {
        if (!behavior) return false;
        for (int i = 0, n = behavior->GetOutputCount(); i < n; ++i)
            if (QzBehaviorIO* out = behavior->GetOutput(i); out && out->IsActive()) return true;
        return false;
    };
    // Frames count when they end, so a limit of 1 covers just the rest of the current frame, and 0
    // takes no step.
    while (frames < frameLimit && !left) {
        debugFrameInProgress_ = QzProcessDebugStep();
        left = hasLeft();
        if (!debugFrameInProgress_) {
            SendStatusText("Debug - QZ frame completed");
            ++frames;
            if (QzProcessDebugEnd() < 0) return 0;
            if (QzProcessDebugStart(debugDeltaTime_) < 0) return 0;
        }
    }

    const char* name = behavior && behavior->GetName() ? behavior->GetName() : "noname";
    CString text;
    if (left) {
        text.Format("Debug - Leave behavior : <%s> left successfully", name);
        leaveInProgress_ = 0;
        leaveTarget_ = 0;
    } else {
        text.Format("Debug - Leave behavior : <%s> no yet left", name);
    }
    SendStatusText(text);
    if (CUIK3DEditorServices* layout = Get3DEditorServices()) layout->InvalidateLayoutViews();
    TraceStep();
    NotifySetupEditors(nullptr);
    QzPause();
    return 1;
}

// ---------------------------------------------------------------- trace mode

int CUIKApp::SetTraceMode(int on) {
    int previous = traceMode_;
    traceMode_ = on;
    if (notificationCenter_) notificationCenter_->SendNotification(UINotify::TraceModeChanged, nullptr, nullptr);
    // Compares on and off, not the raw values: going from 1 to 2 is no change and leaves profiling
    // alone, although the notification above is sent at every call.
    if ((previous != 0) != (on != 0)) {
        if (on && !QzIsProfilingEnable()) BeginProfiling();
        if (!on && QzIsProfilingEnable()) EndProfiling();
    }
    UpdateTraceModeMenu();
    return previous;
}

void CUIKApp::UpdateTraceModeMenu() {
    CUIKMenuBar* bar = mainWindow_ ? mainWindow_->GetMenuBar() : nullptr;
    CUIKWinMenuBar* win = bar ? bar->GetWinMenuBar() : nullptr;
    CMenu* menu = bar ? bar->GetMenu() : nullptr;
    // Submenus count from 0, so this is the fourth; the trace entry is looked up in it by command
    // id.
    CMenu* options = menu ? menu->GetSubMenu(3) : nullptr;
    if (!win || !options) return;
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (!options->GetMenuItemInfo(kUIKTraceModeCommand, &info, FALSE)) return;
    auto* record = reinterpret_cast<CUIKMenuItemData*>(info.dwItemData);
    if (!record) return;
    // The entry keeps its record (the menu bar owns it); its text and width
    // change with the mode.
    record->text = traceMode_ ? "Deactivate Trace &Mode (<Ctrl T>)" : "Activate Trace &Mode (<Ctrl T>)";
    record->height = 20;
    // An owner-drawn entry does not measure its own text, so the width is taken here with the menu
    // font, and the old font goes back before the DC is released.
    if (CDC* dc = win->GetDC()) {
        CFont* old = GetUIFont(0) ? dc->SelectObject(GetUIFont(0)) : nullptr;
        record->width = dc->GetTextExtent(record->text).cx;
        if (old) dc->SelectObject(old);
        win->ReleaseDC(dc);
    }
    // For an owner-drawn entry the last argument is its item data, not a text, so the same record
    // is handed in again.
    options->ModifyMenu(kUIKTraceModeCommand, MF_BYCOMMAND | MF_OWNERDRAW, kUIKTraceModeCommand,
                        reinterpret_cast<LPCSTR>(record));
}
