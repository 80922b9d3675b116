// The application the framework's tests install: it owns a notification
// center and an action manager (and, when a test asks, a GDI manager, a main
// frame window, a status bar and a window host), records the frame-loop
// calls, and makes simple dialogs that keep what they are given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKNotification.h"
#include "mfc/afxwin.h"

namespace uiktest {

// A dialog: a hidden child window and the texts it was given.
class FakeDialog : public CUIKProfilerDialog {
public:
    // The style has no WS_VISIBLE, so the dialog gets a real window handle under its parent but
    // stays off the screen until someone shows it.
    explicit FakeDialog(CWnd* parent, const char* name) {
        RECT r{0, 0, 120, 80};
        wnd.CreateEx(0, AfxRegisterWndClass(0), name, WS_CHILD, r, parent, 0);
    }
    CWnd* GetWnd() override { return &wnd; }
    int IsActive() override { return active; }
    void SetActive(int a) override { active = a; }
    // A null caption is kept as "<null>", so a test can tell it from an empty one.
    void Refresh(const char* caption) override { refreshes.push_back(caption ? caption : "<null>"); }
    CWnd wnd;
    int active = 0;
    std::vector<std::string> refreshes;
};

// Keeps the added texts in order of arrival, so a test can read them back from lines.
class FakeErrorLog : public CUIKErrorLogDialog {
public:
    explicit FakeErrorLog(CWnd* parent) {
        RECT r{0, 0, 200, 100};
        wnd.CreateEx(0, AfxRegisterWndClass(0), "Error Log", WS_CHILD, r, parent, 0);
    }
    CWnd* GetWnd() override { return &wnd; }
    // Null and "" both end as an empty line here, unlike in FakeDialog::Refresh.
    void AddText(const char* text) override { lines.push_back(text ? text : ""); }
    CWnd wnd;
    std::vector<std::string> lines;
};

// Installed as the framework's application for as long as it lives. Instances nest like a stack:
// each puts back the one it found, so the last made must be the first destroyed. Tests set the
// public fields directly to choose what the getters answer.
class FakeApp : public CUIKAppServices {
public:
    FakeApp() {
        // Both objects exist before SetUIKApp runs, so whoever reaches this application through
        // the framework finds them in place.
        center = new CUIKNotificationCenter;
        actions = new CUIKActionManager;
        previous_ = SetUIKApp(this);
    }
    ~FakeApp() override {
        // The earlier application goes back first, so code run by the releases below no longer
        // reaches this one while it is being taken apart.
        SetUIKApp(previous_);
        if (actions) actions->Release();
        // The field is cleared before the release, so GetNotificationCenter() answers null to
        // anything that asks while the center is going away.
        CUIKNotificationCenter* c = center;
        center = nullptr;
        if (c) c->Release();
    }
    // A copy would release the center and the action manager a second time and restore the
    // previous application twice.
    FakeApp(const FakeApp&) = delete;
    FakeApp& operator=(const FakeApp&) = delete;

    CUIKNotificationCenter* GetNotificationCenter() override { return center; }
    CUIKGDIManager* GetGDIManager() override { return gdi; }
    CUIKStatusBar* GetStatusBar() override { return statusBar; }
    CUIKWindowHost* GetWindowHost() override { return host; }
    CWnd* GetMainFrameWnd() override { return mainFrame; }
    int GetScreenBitDepth() override { return depth; }
    int IsExiting() override { return exiting; }
    // The call is recorded before the play function runs, so whatever that function causes comes
    // later in calls. With no function set the answer is 1.
    int Play() override {
        calls.push_back("Play");
        return play ? play() : 1;
    }
    void Pause() override { calls.push_back("Pause"); }
    int Step() override {
        calls.push_back("Step");
        return 1;
    }
    void Reset() override { calls.push_back("Reset"); }
    CUIKErrorLogDialog* CreateErrorLog(CWnd* parent) override {
        // The field keeps the latest dialog for the test to inspect. A second call overwrites the
        // pointer, and this class deletes neither dialog.
        errorLog = new FakeErrorLog(parent);
        return errorLog;
    }
    CUIKProfilerDialog* CreateProfiler(CWnd* parent) override {
        profiler = new FakeDialog(parent, "Profiler");
        return profiler;
    }
    CUIKAppDialog* CreateTimeSettings(CWnd* parent) override {
        timeSettings = new FakeDialog(parent, "Time Settings");
        return timeSettings;
    }
    void ForgetPreviewBitmap(QZ_ID id) override { forgottenPreviews.push_back(id); }
    CUIKMainWindow* GetMainWindow() override { return mainWindow; }
    void RequestExit() override { calls.push_back("RequestExit"); }
    void MinimizeMainFrame() override { calls.push_back("Minimize"); }
    void MaximizeMainFrame() override { calls.push_back("Maximize"); }
    void RestoreMainFrame() override { calls.push_back("Restore"); }
    int IsMainFrameShown() override { return mainFrameShown; }
    void SetMainFrameShown(int shown) override { mainFrameShown = shown; }
    int IsViewFullScreen() override { return viewFullScreen; }
    void SetViewFullScreen(int full) override { viewFullScreen = full; }
    void ClearAll() override { calls.push_back("ClearAll"); }
    int LoadComposition(const char* name) override {
        calls.push_back(std::string("Load ") + (name ? name : ""));
        return load ? load(name ? name : "") : 0;
    }
    const char* GetRecentFile(int i) override {
        // An index outside the list answers "" instead of reading past it. The pointer otherwise
        // belongs to the stored string, so changing recentFiles can invalidate it.
        return i >= 0 && i < static_cast<int>(recentFiles.size()) ? recentFiles[static_cast<size_t>(i)].c_str() : "";
    }
    void RemoveRecentFile(int i) override {
        // Later entries move down one place: removing index 1 from a, b, c leaves c at index 1. An
        // index outside the list changes nothing.
        if (i >= 0 && i < static_cast<int>(recentFiles.size())) recentFiles.erase(recentFiles.begin() + i);
    }
    void SetLevelDirectory(const char* folder) override { levelDirectory = folder ? folder : ""; }
    void OnSaveProgress(WPARAM w, LPARAM l) override {
        calls.push_back("SaveProgress " + std::to_string(w) + " " + std::to_string(l));
    }
    int RemoveEditor(CUIKEditor* editor) override {
        removedEditors.push_back(editor);
        return 0;
    }

    CUIKNotificationCenter* center = nullptr;
    CUIKActionManager* actions = nullptr;
    // This pointer and the status bar, host and main frame below are borrowed: the destructor
    // leaves them alone, and whoever sets them must clean them up.
    CUIKGDIManager* gdi = nullptr;
    CUIKStatusBar* statusBar = nullptr;
    CUIKWindowHost* host = nullptr;
    CWnd* mainFrame = nullptr;
    int depth = 32;
    int exiting = 0;
    std::function<int()> play;
    std::vector<std::string> calls;
    FakeErrorLog* errorLog = nullptr;
    FakeDialog* profiler = nullptr;
    FakeDialog* timeSettings = nullptr;
    std::vector<QZ_ID> forgottenPreviews;
    CUIKMainWindow* mainWindow = nullptr;
    int mainFrameShown = 0;
    int viewFullScreen = 0;
    std::function<int(const std::string&)> load;
    std::vector<std::string> recentFiles;
    std::string levelDirectory;
    std::vector<CUIKEditor*> removedEditors;

private:
    CUIKAppServices* previous_ = nullptr;
};

// A receiver that records what it hears and answers a chosen value; a test
// may give it something to do while it handles a notification.
class Recorder : public CUIKNotificationReceiver {
public:
    // The log may be null, in which case notifications are just counted. Several recorders can
    // share one log to show the order among them, so it must outlive them all.
    explicit Recorder(std::vector<std::string>* log = nullptr, const char* name = "r", int answer = 0)
        : log_(log), name_(name), answer_(answer) {}
    int ReceiveNotification(CUIKNotification* n) override {
        ++heard;
        last = n->GetNotificationID();
        // A recorder named "r" that hears notification 12 adds "r:12".
        if (log_) log_->push_back(name_ + ":" + std::to_string(n->GetNotificationID()));
        // The handler may release this receiver: keep what is needed first.
        int answer = answer_;
        // The function itself is copied too: if the handler destroys this receiver, the member
        // during goes with it while its code is still running.
        auto handler = during;
        if (handler) handler(n);
        return answer;
    }
    int heard = 0;
    std::uint32_t last = 0;
    std::function<void(CUIKNotification*)> during;

private:
    std::vector<std::string>* log_;
    std::string name_;
    int answer_;
};

}  // namespace uiktest
