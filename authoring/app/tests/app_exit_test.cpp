// The shut-down: the deferred exit, the modified-level question, the exit
// sequence's order and what it writes, the quit message.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "app_fixture.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "host/PreviewBitmaps.h"
#include "mfc/afxwin.h"
#include "sys/debugout.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "zelk_ids.h"

namespace {

using apptest::AppProcess;
using apptest::Fake3DEditor;
using apptest::gLayout;
using apptest::PrivateProfile;
using apptest::ScriptedBoxes;

// One log shared by the layout editor, the notification watcher and the action callback, so that
// the order of events from different sources can be checked. Tests compare its whole content, so
// it has to be cleared just before the step under test.
std::vector<std::string> gLog;
// The 3D layout editor, writing into the test's log.
CUIKEditor* MakeLoggingLayout() {
    // The editor is kept in gLayout as well as returned, because the watcher reads its
    // invalidation count from there.
    gLayout = new Fake3DEditor(&gLog);
    return gLayout;
}

// Notes, when `ClearBegin` comes, what state the engine is in.
class ClearWatcher : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification*) override {
        // Sampled while the notice is being delivered, since the exit goes on to tear this state
        // down. The 12 is fixed text, not read from the notification; it holds because the watcher
        // is registered for ClearBegin alone. A count of -1 means there is no layout editor.
        gLog.push_back(std::string("notification 12, reset ") + std::to_string(QzIsReseted()) + ", level " +
                       (QzGetCurrentLevel() ? "kept" : "gone") + ", layout invalidated " +
                       std::to_string(gLayout ? gLayout->invalidations : -1));
        return 0;
    }
};

class AppExit : public AppProcess {
protected:
    // The editor constructor and the sound setting have to be in place before Start, so that the
    // program starts with them. Should Start fail, the assertion leaves SetUp early and watcher_
    // stays null.
    void SetUp() override {
        AppProcess::SetUp();
        gLog.clear();
        RegisterEditorConstructor(kUIK3DEditorType, &MakeLoggingLayout);
        theApp.SetRegistryKey(kUIKRegistryKey);
        theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
        ASSERT_TRUE(Start());
        // Drops what the start itself logged; the clear above dropped what an earlier test left.
        gLog.clear();
        watcher_ = new ClearWatcher;
        theCUIKApp.GetNotificationCenter()->AddObserver(watcher_, UINotify::ClearBegin);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped early, hence the null test.
        if (watcher_) watcher_->Release();
        AppProcess::TearDown();
    }
    ClearWatcher* watcher_ = nullptr;
};

// Exit answers -2 when the user cancels. The question comes before anything is released, so the
// services, main window and engine must all still be there, and the empty log shows that
// ClearBegin was not sent.
TEST_F(AppExit, CancelOnAModifiedLevelReleasesNothing) {
    theCUIKApp.SetLevelModified(1);
    ScriptedBoxes boxes({IDCANCEL});
    EXPECT_EQ(theCUIKApp.Exit(), -2);
    EXPECT_EQ(ScriptedBoxes::Texts(),
              std::vector<std::string>{"Your level has been modified\nDo you want to save it?"});
    EXPECT_EQ(WinMessageBoxLog().back().caption, "Warning");
    EXPECT_EQ(theCUIKApp.IsExiting(), 0);
    EXPECT_NE(theCUIKApp.GetNotificationCenter(), nullptr);
    EXPECT_NE(theCUIKApp.GetMainWindow(), nullptr);
    EXPECT_EQ(theCUIKApp.IsEngineInitialized(), 1);
    EXPECT_EQ(QzIsInitialized(), 1);
    EXPECT_EQ(theCUIKApp.HasExited(), 0);
    EXPECT_EQ(gLog, std::vector<std::string>{});
    // Getting the default back proves that the folder entries were not written; a completed exit
    // writes them.
    EXPECT_EQ(PrivateProfile::Read().GetProfileString("General", "File Level Directory", "<none>"), "<none>");
}

// An editor whose views are plain windows in a frame.
class PlainViewsEditor : public CUIKEditor {
public:
    PlainViewsEditor() : CUIKEditor(QzGUID(7, 9), nullptr, nullptr) {}
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    // The view goes into the editor's own list here; putting it into a frame is left to the
    // caller, through AddView.
    CUIKView* CreateView(CUIKString name) override {
        auto* v = new PlainView(this, name.GetString());
        GetViews()->AddTail(v);
        return v;
    }

private:
    class PlainView : public CUIKView {
    public:
        PlainView(CUIKEditor* editor, const char* name) : CUIKView(editor) { CUIKObject::SetName(name); }
        LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
    };
};

// The views in windows of their own go back to their frames before the
// question is asked, so that even a cancelled exit finds them as tabs.
TEST_F(AppExit, SeparateViewsComeBackAsTabsBeforeTheQuestion) {
    auto* editor = new PlainViewsEditor;
    CUIKFrame* frame = theCUIKApp.GetMainWindow()->Get3DWindow();
    for (const char* name : {"One", "Two"}) ASSERT_EQ(frame->AddView(editor, editor->CreateView(name)), 0);
    CUIKTabBar* bar = frame->GetTabBar();
    ASSERT_NE(bar, nullptr);
    // Counts whatever tabs the frame already had besides the two added. With just those two, the
    // numbers run 2 tabs, then 1 tab and 1 separate window, then 2 tabs and no separate window
    // after the cancelled exit.
    const int tabs = bar->GetTabCount();
    ASSERT_GE(tabs, 2);
    bar->MoveTabToSeparateWindow(1);
    WinPumpMessages();
    ASSERT_EQ(bar->GetSeparatedWindowCount(), 1);
    ASSERT_EQ(bar->GetTabCount(), tabs - 1);
    theCUIKApp.SetLevelModified(1);
    ScriptedBoxes boxes({IDCANCEL});
    EXPECT_EQ(theCUIKApp.Exit(), -2);
    // Queued window messages are delivered before the counts are read, as after the move above.
    WinPumpMessages();
    EXPECT_EQ(bar->GetSeparatedWindowCount(), 0);
    EXPECT_EQ(bar->GetTabCount(), tabs);
}

TEST_F(AppExit, NoExitsInOrderAndWritesTheFoldersAndTheSwitch) {
    theCUIKApp.SetLevelModified(1);
    theCUIKApp.SetSavePreferencesOnExit(0);
    theCUIKApp.SetJpegQuality(42);
    theCUIKApp.GetEditorList();
    // Loads a real editor library so that the exit has one to let go of; the count falls from 1 to
    // 0 below.
    ASSERT_EQ(theCUIKApp.RegisterEditorDll((zelktest::BinDir() / "TestEditorLibrary.so").string().c_str()), 0);
    ASSERT_EQ(theCUIKApp.GetEditorDllCount(), 1);
    ScriptedBoxes boxes({IDNO});
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    EXPECT_EQ(theCUIKApp.IsExiting(), 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"notification 12, reset 1, level kept, layout invalidated 1"}))
        << "the reset, then the notice while the engine's objects still exist";
    EXPECT_EQ(QzIsInitialized(), 0) << "the engine ended last";
    EXPECT_EQ(theCUIKApp.IsEngineInitialized(), 0) << "and the application knows it";
    EXPECT_EQ(theCUIKApp.GetNotificationCenter(), nullptr);
    EXPECT_EQ(theCUIKApp.GetActionManager(), nullptr);
    EXPECT_EQ(theCUIKApp.GetMainWindow(), nullptr);
    EXPECT_NE(theCUIKApp.GetGDIManager(), nullptr) << "the drawing resources outlive the exit";
    EXPECT_EQ(theCUIKApp.GetEditorList()->GetCount(), 0);
    EXPECT_EQ(theCUIKApp.Get3DEditor(), nullptr);
    EXPECT_EQ(theCUIKApp.GetEditorDllCount(), 0) << "the editor libraries are let go";
    EXPECT_EQ(theCUIKApp.GetEditorDll(0), nullptr);
    RegistryProfile p = PrivateProfile::Read();
    const char* folders[] = {
        "File Import Directory",   "File Import Place Directory", "File Import Character Directory",
        "File Behavior Directory", "File Level Directory",        "File Bitmap Directory"};
    for (const char* f : folders)
        EXPECT_EQ(p.GetProfileString("General", f, "<none>"), profile_.Dir().Path().string()) << f;
    // The default 7 differs from the expected 0, so a missing entry cannot pass for a written one.
    // The next check turns this round: 42 was set in memory, and reading 7 shows that no quality
    // was stored.
    EXPECT_EQ(p.GetProfileInt("General", "Save Prefs On Exit", 7), 0u);
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Jpeg Quality", 7), 7u) << "options are not saved with the switch off";
    // It never runs twice.
    gLog.clear();
    // The second call still answers 0, but the log stays empty: no second reset notice goes out.
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    EXPECT_EQ(gLog, std::vector<std::string>{});
}

// An editor ending the program through its host ends the application, then
// its main frame.
TEST_F(AppExit, TheHostsExitEndsTheApplicationAndItsFrame) {
    // The handle is taken while the frame exists, because after the exit it is the only thing left
    // to ask IsWindow about.
    HWND frame = theApp.GetMainFrame()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(frame));
    GetHost()->Exit();
    EXPECT_EQ(theCUIKApp.IsExiting(), 1);
    EXPECT_EQ(QzIsInitialized(), 0);
    EXPECT_FALSE(::IsWindow(frame));
}

// The counterpart of the test with the switch off: the same quality of 42 now reaches the profile
// instead of the default 7.
TEST_F(AppExit, WithTheSwitchOnTheOptionsAreSavedToo) {
    theCUIKApp.SetSavePreferencesOnExit(1);
    theCUIKApp.SetJpegQuality(42);
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Jpeg Quality", 7), 42u);
    EXPECT_EQ(p.GetProfileInt("General", "Save Prefs On Exit", 7), 1u);
}

TEST_F(AppExit, YesWithAFailedSaveKeepsTheApplication) {
    theCUIKApp.SetLevelModified(1);
    theApp.SetLastSaveSucceeded(1);  // an earlier save's answer is not this one's
    ScriptedBoxes boxes({IDYES});
    // AskSaveModifiedLevel answers 1 when the caller may go on and 0 when it must stop. Yes alone
    // is not enough: the save has to succeed, and the 1 left by the earlier save must not be taken
    // for its result.
    EXPECT_EQ(theCUIKApp.AskSaveModifiedLevel(), 0) << "no save command answered";
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 1);
    theCUIKApp.SetLevelModified(0);
    EXPECT_EQ(theCUIKApp.AskSaveModifiedLevel(), 1) << "an unmodified level asks nothing";
    // One box in the log is the first call's question; the call on the unmodified level added
    // none.
    EXPECT_EQ(WinMessageBoxLog().size(), 1u);
}

TEST_F(AppExit, YesSavesTheLevelAndTheExitGoesOn) {
    const std::string path = (profile_.Dir().Path() / "exit.qcp").string();
    // Unlike the test before, the level has a file name here, so Yes leads to a written file and
    // the exit carries on.
    theCUIKApp.SetCompositionFileName(path.c_str());
    theCUIKApp.SetLevelModified(1);
    SetPreviewBitmap(4242, new CBitmap);
    ScriptedBoxes boxes({IDYES});
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(theCUIKApp.IsLevelModified(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_EQ(GetPreviewBitmapCount(), 0) << "the preview bitmaps go with the engine";
}

// An action still running at exit is put in its last state and run once
// more, after the editors were told to let go of the engine's objects.
TEST_F(AppExit, ARunningActionEndsInItsLastState) {
    CUIKActionManager* actions = theCUIKApp.GetActionManager();
    ASSERT_NE(actions, nullptr);
    // The callback asks to keep running in whatever state it is called, so the action never
    // finishes by itself and is still active when Exit is called.
    auto note = [](CUIKAction*, int state, void*) {
        gLog.push_back("action state " + std::to_string(state));
        return static_cast<int>(kActionKeepRunning);
    };
    // The action has 3 states, numbered from 0, so the last one is 2, the state expected in the
    // log after the exit.
    ASSERT_EQ(actions->CreateAction("Exit Test Drag", "Drag", "", note, 3, nullptr, 0), 0);
    ASSERT_EQ(actions->StartAction("Exit Test Drag", nullptr), 0);
    gLog.clear();
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    ASSERT_EQ(gLog.size(), 2u);
    // A search from the end limited to position 0 is a test for the prefix; the engine state in
    // the rest of the line does not matter here.
    EXPECT_EQ(gLog[0].rfind("notification 12", 0), 0u);
    EXPECT_EQ(gLog[1], "action state 2");
}

TEST_F(AppExit, ClosingWhilePlayingPausesThenTheNextIdlePassExits) {
    theCUIKApp.Play();
    CUIKButton* play = theCUIKApp.GetStatusBar()->GetButton(kStatusPlayPause);
    // Play was called directly rather than through the button, so the check is set by hand;
    // otherwise its being cleared below would prove nothing.
    theCUIKApp.GetStatusBar()->SetPlayButtonCheck(TRUE);
    HWND frame = theApp.GetMainFrame()->GetSafeHwnd();
    ::SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    EXPECT_EQ(theApp.IsExitRequested(), 1);
    EXPECT_TRUE(::IsWindow(frame)) << "nothing ends inside the command";
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetCheck(), FALSE);
    // The next pass: no question (not modified), the exit, the frame gone.
    EXPECT_EQ(theApp.OnIdle(0), FALSE);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_FALSE(::IsWindow(frame));
    MSG msg;
    // The whole queue is drained and the flag stays set once WM_QUIT is seen, since other messages
    // may come before it.
    bool quit = false;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_EQ(PrivateProfile::Read().GetProfileInt("General", "Save Prefs On Exit", 7), 0u);
}

// The single-instance lock's file goes with the instance that made it; a
// file at that place that another instance made and locked stays.
TEST_F(AppExit, FileExitRemovesTheLockFile) {
    const std::filesystem::path lock = profile_.Dir().Path() / "Zelk.lock";
    ASSERT_TRUE(std::filesystem::exists(lock));
    // The command only records the request; the exit itself runs in the idle pass, whose FALSE
    // tells that the application has ended.
    theApp.OnCmdMsg(ID_APP_EXIT, CN_COMMAND);
    EXPECT_EQ(theApp.OnIdle(0), FALSE);
    EXPECT_EQ(theApp.HoldsInstanceLock(), 0);
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(AppExit, ALockFileAnotherInstanceMadeStays) {
    const std::filesystem::path lock = profile_.Dir().Path() / "Zelk.lock";
    // Removing the path does not touch the file the application has open and locked. The open
    // below therefore makes a different file under the same name, and its lock can be taken
    // although the application still holds its own. At exit the path must be seen to belong to
    // that other file.
    std::filesystem::remove(lock);
    const int other = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    theApp.OnCmdMsg(ID_APP_EXIT, CN_COMMAND);
    EXPECT_EQ(theApp.OnIdle(0), FALSE);
    EXPECT_EQ(theApp.HoldsInstanceLock(), 0);
    EXPECT_TRUE(std::filesystem::exists(lock));
    ::close(other);
}

TEST_F(AppExit, ACancelledDeferredExitKeepsTheLoopGoing) {
    theCUIKApp.SetLevelModified(1);
    theApp.OnCmdMsg(ID_APP_EXIT, CN_COMMAND);
    EXPECT_EQ(theApp.IsExitRequested(), 1);
    ScriptedBoxes boxes({IDCANCEL});
    // TRUE keeps the loop running, and the request is cleared with it, so the next idle pass does
    // not ask the question again.
    EXPECT_EQ(theApp.OnIdle(0), TRUE);
    EXPECT_EQ(theApp.IsExitRequested(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 0);
    EXPECT_TRUE(::IsWindow(theApp.GetMainFrame()->GetSafeHwnd()));
}

TEST_F(AppExit, TheQuitMessageIsSwallowedByCancelAndEndsTheLoopOnce) {
    theCUIKApp.SetLevelModified(1);
    // The answers are used in order: Cancel for the first quit message, No for the second.
    ScriptedBoxes boxes({IDCANCEL, IDNO});
    ::PostQuitMessage(0);
    EXPECT_EQ(theApp.PumpMessage(), TRUE) << "cancelled: the application goes on";
    EXPECT_EQ(theCUIKApp.HasExited(), 0);
    ::PostQuitMessage(0);
    EXPECT_EQ(theApp.PumpMessage(), FALSE);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_EQ(ScriptedBoxes::Texts().size(), 2u);
    // The exit hook does not run the sequence again.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    // Still two questions, one for each quit message: ExitInstance found the exit already done.
    EXPECT_EQ(ScriptedBoxes::Texts().size(), 2u);
}

TEST_F(AppExit, AServiceStillHeldIsReportedAndTheEngineStillEnds) {
    CUIKNotificationCenter* center = theCUIKApp.GetNotificationCenter();
    // This extra reference keeps the center alive past the exit. Exit then reports -1, which,
    // unlike the -2 of a cancel, means that the sequence did run to its end. The test gives the
    // reference back in its last line.
    center->AddRef();
    zsys::DebugOutputCapture capture;
    EXPECT_EQ(theCUIKApp.Exit(), -1);
    EXPECT_NE(capture.Text().find("CUIKApp::Exit, NotificationCenter has some other references\n"), std::string::npos);
    EXPECT_EQ(theCUIKApp.GetNotificationCenter(), nullptr);
    EXPECT_EQ(theCUIKApp.GetActionManager(), nullptr) << "the sequence goes on to its end";
    EXPECT_EQ(QzIsInitialized(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    // The deferred exit ends the application in that state too.
    theApp.SetExitRequested(1);
    EXPECT_EQ(theApp.OnIdle(0), FALSE);
    center->Release();
}

TEST_F(AppExit, ExitInstanceAfterAFailedStartRunsTheSequenceOnce) {
    // The loop ended by another quit request: the hook runs the sequence.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_EQ(QzIsInitialized(), 0);
    EXPECT_EQ(theApp.HoldsInstanceLock(), 0);
}

}  // namespace
