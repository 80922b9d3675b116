// CUIKApp: the frame loop's pass and the play controls.
#include <algorithm>

#include "Qz2/QzEngine.h"
#include "app/FrameStopwatch.h"
#include "host/PermanentEditors.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"

FrameStopwatch::FrameStopwatch() : start_(timeGetTime()) {}

std::int32_t FrameStopwatch::Elapsed() const { return static_cast<std::int32_t>(timeGetTime() - start_); }

DWORD FrameStopwatch::Restart() {
    start_ = timeGetTime();
    return start_;
}

int FrameStopwatch::IsDue(int rate) const {
    std::int32_t e = Elapsed();
    return e != 0 && 1000.0 / e <= rate;
}

std::int32_t FrameStopwatch::UntilDue(int rate) const {
    if (rate <= 0) return -1;
    // The shortest elapsed time the due test accepts, in whole milliseconds.
    std::int32_t shortest = 1;
    while (1000.0 / shortest > rate) ++shortest;
    return std::max<std::int32_t>(0, shortest - Elapsed());
}

int CUIKApp::ProcessActions() { return actionManager_ ? actionManager_->ProcessActions() : 0; }

void CUIKApp::TraceStep() {
    if (traceMode_ && notificationCenter_)
        notificationCenter_->SendNotification(UINotify::EngineStep, nullptr, nullptr);
}

// One engine step: a behavior step of the debug frame while the engine
// plays in debug mode, else a whole engine frame.
void CUIKApp::EngineStep(int* result) {
    if (debugMode_) {
        if (QzIsPlaying()) debugFrameInProgress_ = QzProcessDebugStep();
    } else {
        *result = QzProcess();
    }
}

int CUIKApp::Process() {
    // The clocks run from the first pass of the application's run.
    if (!frameClock_) frameClock_.emplace();
    if (!behaviorClock_) behaviorClock_.emplace();
    FrameStopwatch& frameClock = *frameClock_;
    FrameStopwatch& behaviorClock = *behaviorClock_;

    int result = 0;
    int frameDue = 0;
    CUIK3DEditorServices* layout = Get3DEditorServices();
    // The layout views are left alone while a debug frame is half done.
    auto viewsFree = [&] { return layout && !(debugMode_ && debugFrameInProgress_); };
    // The trace notice follows a debug step only inside the locked context.
    auto trace = [&] {
        if (traceMode_ && (!debugMode_ || DebugContextCheck(nullptr))) TraceStep();
    };

    bool playing = QzIsPlaying() != 0;
    bool everyPass = !playing || (!frameRateLimited_ && !behavioralRateSeparate_);
    if (!everyPass) {
        if (frameRateLimited_ && !behavioralRateSeparate_) {
            if (frameClock.IsDue(frameRate_)) {
                frameClock.Restart();
                EngineStep(&result);
                if (!debugMode_) frameDue = 1;
                trace();
            }
        } else if (frameRateLimited_) {
            if (behaviorClock.IsDue(behavioralRate_)) {
                behaviorClock.Restart();
                EngineStep(&result);
            }
            if (frameClock.IsDue(frameRate_)) {
                frameClock.Restart();
                frameDue = 1;
                trace();
            }
        } else {
            if (behaviorClock.IsDue(behavioralRate_)) {
                behaviorClock.Restart();
                EngineStep(&result);
            }
            if (viewsFree()) frameDue = 1;
            trace();
        }
    } else {
        EngineStep(&result);
        if (playing) trace();
        if (viewsFree()) frameDue = 1;
    }

    if (viewsFree()) layout->UpdateFrame(frameDue);
    if (result < 0) PrintStatus("QzProcess Failed", 1);
    if (debugMode_ && QzIsPlaying() && !debugFrameInProgress_) {
        QzProcessDebugEnd();
        QzProcessDebugStart(debugDeltaTime_);
    }
    return 1;
}

int CUIKApp::NextPassDelay() {
    if (!QzIsPlaying()) return -1;
    // Debug steps and play without limits run on every pass.
    if (debugMode_ || !frameRateLimited_) return 0;
    // Before the run's first pass no clock runs yet: the first frame is due.
    const int frame = frameClock_ ? frameClock_->UntilDue(frameRate_) : 0;
    if (!behavioralRateSeparate_) return frame;
    const int behavior = behaviorClock_ ? behaviorClock_->UntilDue(behavioralRate_) : 0;
    if (frame < 0 || behavior < 0) return std::max(frame, behavior);
    return std::min(frame, behavior);
}

// ---------------------------------------------------------------- play controls

void CUIKApp::NotifySetupEditors(CUIKObject* sender) {
    SendUINotificationToClass(kUIKSetupEditorClass, UINotify::SetupRefresh, sender, nullptr);
}

void CUIKApp::EnterAuthoringMode() {
    CUIK3DEditorServices* layout = Get3DEditorServices();
    if (!layout) return;
    if (!layout->IsAuthoringMode()) layout->SetAuthoringMode(1);
    layout->SetViewsAlwaysRender(0);
}

int CUIKApp::Play() {
    lockedContextInactive_ = 0;
    playing_ = 1;
    if (debugMode_) {
        leaveTarget_ = 0;
        leaveInProgress_ = 0;
        DebugStop();
        StartDebugMode();
    }
    if (CUIK3DEditorServices* layout = Get3DEditorServices()) {
        if (mainWindow_ && mainWindow_->Get3DWindow() && mainWindow_->Get3DWindow()->GetWinFrame())
            mainWindow_->Get3DWindow()->GetWinFrame()->SetFocus();
        if (layout->IsShowSelectionInPlayerMode()) {
            layout->UpdateHelperLists(kHelpersForPlayShowingSelection);
            // Sent by the application's own object: a single step sends it
            // with no sender.
            NotifySetupEditors(mainWindow_);
        } else {
            layout->UpdateHelperLists(kHelpersForPlay);
        }
        layout->SetAuthoringMode(0);
        layout->SetViewsAlwaysRender(1);
    }
    reset_ = 0;
    QzPlay();
    return 1;
}

void CUIKApp::Pause() {
    lockedContextInactive_ = 0;
    playing_ = 0;
    reset_ = 0;
    QzPause();
    if (CUIK3DEditorServices* layout = Get3DEditorServices()) {
        if (layout->IsShowSelectionInPlayerMode()) layout->UpdateHelperLists(kHelpersForPauseShowingSelection);
        layout->SetAuthoringMode(1);
        layout->SetViewsAlwaysRender(0);
    }
}

int CUIKApp::Step() {
    lockedContextInactive_ = 0;
    reset_ = 0;
    EnterAuthoringMode();
    QzPlay();
    if (debugMode_) {
        while (QzProcessDebugStep() != 0) {}
        debugFrameInProgress_ = 0;
    } else if (QzProcess() < 0) {
        // A failing step stops play and says so; the application goes on.
        QzPause();
        playing_ = 0;
        SetPlayButtonCheck(FALSE);
        PrintStatus("QzProcess Failed", 1);
        return 0;
    }
    QzPause();
    if (CUIK3DEditorServices* layout = Get3DEditorServices()) layout->InvalidateLayoutViews();
    TraceStep();
    NotifySetupEditors(nullptr);
    if (debugMode_) {
        QzProcessDebugEnd();
        QzProcessDebugStart(debugDeltaTime_);
        SendStatusText("Debug - QZ frame completed");
    }
    return 1;
}

void CUIKApp::Reset() {
    lockedContextInactive_ = 0;
    playing_ = 0;
    leaveTarget_ = 0;
    leaveInProgress_ = 0;
    if (debugMode_) {
        DebugStop();
        StartDebugMode();
    }
    EnterAuthoringMode();
    QzPause();
    QzReset();
    if (CUIK3DEditorServices* layout = Get3DEditorServices()) layout->InvalidateLayoutViews();
    reset_ = 1;
}

int CUIKApp::IsPlaying() {
    if (!QzIsPlaying()) playing_ = 0;
    return playing_;
}

int CUIKApp::IsEngineReset() { return QzIsReseted(); }
