// What the application's tests share: a private profile for the process,
// and an editor that records what the application asks of it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/ErrorLogDialog.h"
#include "host/PermanentEditors.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/Notifications.h"
#include "registry/profile.h"
#include "sys/clock.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKNotification.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "zelktest/TestSupport.h"

namespace apptest {

// Answers the next file dialog with a path (empty: Cancel) and keeps its
// title; message boxes are answered Yes where they ask, else OK.
class FileAnswer {
public:
    explicit FileAnswer(std::string path) : path_(std::move(path)) {
        WinClearMessageBoxLog();
        WinSetModalScript([this](const WinModalState& s) -> BOOL {
            HWND dlg = GetAncestor(s.window, GA_ROOT);
            if (s.kind == WinModalKind::CommonDialog && !answered_) {
                answered_ = true;
                char text[128] = {};
                GetWindowText(dlg, text, sizeof text);
                title_ = text;
                char preset[260] = {};
                GetDlgItemTextA(dlg, edt1, preset, sizeof preset);
                preset_ = preset;
                HWND readOnly = GetDlgItem(dlg, chx1);
                readOnlyBox_ = readOnly && IsWindowVisible(readOnly);
                if (path_.empty()) {
                    ::SendMessage(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
                } else {
                    SetDlgItemTextA(dlg, edt1, path_.c_str());
                    ::SendMessage(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            if (s.kind == WinModalKind::MessageBox) {
                HWND yes = ::GetDlgItem(s.window, IDYES);
                if (HWND button = yes ? yes : ::GetDlgItem(s.window, IDOK)) ::SendMessage(button, BM_CLICK, 0, 0);
                return TRUE;
            }
            return FALSE;
        });
    }
    ~FileAnswer() { WinSetModalScript({}); }
    FileAnswer(const FileAnswer&) = delete;
    FileAnswer& operator=(const FileAnswer&) = delete;
    const std::string& Title() const { return title_; }
    // The file name the dialog offered before it was answered.
    const std::string& Preset() const { return preset_; }
    // Whether the dialog showed its "Open as read-only" box.
    bool ReadOnlyBoxShown() const { return readOnlyBox_; }

private:
    std::string path_;
    std::string title_;
    std::string preset_;
    bool answered_ = false;
    bool readOnlyBox_ = false;
};

// Every test process gets its own registry file, runtime folder and home
// folder, the one the file dialogs first open in.
class PrivateProfile {
public:
    PrivateProfile()
        : registry_("ZELK_REGISTRY_FILE", (dir_ / "registry.txt").string()),
          runtime_("XDG_RUNTIME_DIR", dir_.Path().string()),
          home_("HOME", dir_.Path().string()) {}
    const zelktest::TempDir& Dir() const { return dir_; }
    std::string RegistryFile() const { return (dir_ / "registry.txt").string(); }
    // The application's profile as another program would read it.
    static RegistryProfile Read() {
        RegistryProfile p(kUIKAppName);
        p.SetRegistryKey(kUIKRegistryKey);
        return p;
    }

private:
    zelktest::TempDir dir_;
    zelktest::ScopedEnv registry_;
    zelktest::ScopedEnv runtime_;
    zelktest::ScopedEnv home_;
};

// An editor that writes what it is asked into a shared log.
class RecordingEditor : public CUIKEditor {
public:
    RecordingEditor(const char* name, std::vector<std::string>* log)
        : CUIKEditor(QzGUID{0x10203040u, 0x50607080u}, nullptr, nullptr), log_(log) {
        SetName(name);
    }
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    CUIKView* CreateView(CUIKString name) override {
        Note("CreateView " + std::string(name.GetString()));
        return nullptr;
    }
    int LoadPreferences() override { return Note("LoadPreferences"); }
    int SavePreferences() override { return Note("SavePreferences"); }
    int ResetPreferences() override { return Note("ResetPreferences"); }

private:
    int Note(const std::string& what) {
        if (log_) log_->push_back(std::string(GetName()) + " " + what);
        return 0;
    }
    std::vector<std::string>* log_;
};

// An editor standing for the 3D layout editor: it records the frame loop's
// and the play controls' requests.
class Fake3DEditor : public RecordingEditor, public CUIK3DEditorServices {
public:
    explicit Fake3DEditor(std::vector<std::string>* log) : RecordingEditor("3D", log) {}
    void UpdateFrame(int due) override {
        ++updates;
        dueFrames += due ? 1 : 0;
    }
    int IsAuthoringMode() override { return authoring; }
    void SetAuthoringMode(int a) override { authoring = a; }
    void SetViewsAlwaysRender(int a) override { alwaysRender = a; }
    void UpdateHelperLists(int mode) override { helperModes.push_back(mode); }
    void InvalidateLayoutViews() override { ++invalidations; }
    int IsShowSelectionInPlayerMode() override { return showSelection; }
    int GetLayoutViewCount() override { return 0; }
    QZ_ID GetLayoutViewRenderContext(int) override { return 0; }

    int updates = 0;
    int dueFrames = 0;
    int authoring = 1;
    int alwaysRender = 0;
    int showSelection = 0;
    int invalidations = 0;
    std::vector<int> helperModes;
};

// The 3D layout editor the application made last, when a test registers
// MakeLayout as the constructor of the 3D editor type.
inline Fake3DEditor* gLayout = nullptr;
inline CUIKEditor* MakeLayout() {
    gLayout = new Fake3DEditor(nullptr);
    return gLayout;
}

// Hears notifications of the application's center: their ids, and the
// texts of the status notices (64).
class Listener : public CUIKNotificationReceiver {
public:
    explicit Listener(std::initializer_list<UINT> ids) {
        for (UINT id : ids) theCUIKApp.GetNotificationCenter()->AddObserver(this, id);
    }
    int ReceiveNotification(CUIKNotification* n) override {
        heard.push_back(n->GetNotificationID());
        data.push_back(n->GetData());
        if (n->GetNotificationID() == UINotify::StatusText && n->GetData())
            texts.push_back(static_cast<const char*>(n->GetData()));
        return 0;
    }
    int Count(UINT id) const { return static_cast<int>(std::count(heard.begin(), heard.end(), id)); }
    std::vector<UINT> heard;
    std::vector<void*> data;  // of each notification heard
    std::vector<std::string> texts;
};

// The millisecond clock of the frame loop, set by the test.
inline DWORD gNow = 0;
inline DWORD TestClock() { return gNow; }

// Message boxes answered from a list, in order; every box asked for is in
// WinMessageBoxLog. A box without the next answer's button (the engine's
// own notices) is closed with OK; one beyond the list is cancelled.
class ScriptedBoxes {
public:
    explicit ScriptedBoxes(std::vector<int> answers = {}) : answers_(answers.begin(), answers.end()) {
        WinClearMessageBoxLog();
        WinSetModalScript([this](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::MessageBox) return FALSE;
            HWND button = answers_.empty() ? nullptr : ::GetDlgItem(s.window, answers_.front());
            if (button) {
                answers_.pop_front();
            } else if (!(button = ::GetDlgItem(s.window, IDOK))) {
                return FALSE;
            }
            ::SendMessage(button, BM_CLICK, 0, 0);
            return TRUE;
        });
    }
    ~ScriptedBoxes() { WinSetModalScript({}); }
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const WinMessageBoxRecord& r : WinMessageBoxLog()) texts.push_back(r.text);
        return texts;
    }

private:
    std::deque<int> answers_;
};

// The real start-up, headless, over the built program folder, with a
// private profile and the frame loop's clock in the test's hands.
class AppProcess : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < std::size(kPermanentTypes); ++i)
            permanent_[i] = FindEditorConstructor(kPermanentTypes[i]);
        zsys::SetMillisecondClock(&TestClock);
        gNow = 0;
        theCUIKApp.SetApplicationDirectory(zelktest::BinDir().string().c_str());
        CUIKGDIManager::SetResourceModuleName((zelktest::BinDir() / "Gliferu.so").string().c_str());
    }
    void TearDown() override {
        // The application ends as after its loop, so that nothing of it
        // outlives the test's process objects.
        WinSetModalScript({});
        WinSetMessageBoxAnswer(IDNO);
        if (!theCUIKApp.HasExited()) theCUIKApp.Exit();
        theApp.ExitInstance();
        // The messages the run left go as the ended loop would have taken
        // them: a quit message left over would end the next test's first
        // modal box at once.
        MSG left;
        while (::PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {}
        // The next test of the process finds the boxes answered by their
        // scripts again, no key held and no command line (a test's own
        // arguments are gone with it).
        WinSetMessageBoxAnswer(0);
        HoldKeys({});
        theApp.SetArguments(0, nullptr);
        // Editors a test put in place of the permanent ones go with it.
        for (size_t i = 0; i < std::size(kPermanentTypes); ++i)
            RegisterEditorConstructor(kPermanentTypes[i], permanent_[i]);
        zsys::SetMillisecondClock(nullptr);
    }
    // Holds the keys down while the start-up reads them.
    static void HoldKeys(std::initializer_list<int> keys) {
        BYTE state[256] = {};
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    bool Start() { return theApp.InitInstance() != FALSE; }
    // The rows of the status bar's error log, oldest first.
    static std::vector<std::string> LogRows() {
        std::vector<std::string> rows;
        auto* log = theCUIKApp.GetStatusBar() ? dynamic_cast<ErrorLogDialog*>(theCUIKApp.GetStatusBar()->GetErrorLog())
                                              : nullptr;
        CUIKEntityListCtrl* list = log ? log->GetList() : nullptr;
        for (int i = 0; list && i < list->GetRowCount(); ++i)
            rows.push_back(static_cast<const char*>(list->GetRow(i)->text));
        return rows;
    }
    // One idle pass of the message loop.
    static BOOL Idle() { return theApp.OnIdle(0); }
    PrivateProfile profile_;

private:
    static constexpr const char* kPermanentTypes[] = {kUIK3DEditorType, kUIKOrganizerType, kUIKSnapShotEditorType,
                                                      kUIKLevelEditorType, kUIKSchematicEditorType};
    CUIKEditorConstructor permanent_[std::size(kPermanentTypes)] = {};
};

}  // namespace apptest
