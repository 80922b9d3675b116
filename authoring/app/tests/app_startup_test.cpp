// The real start-up of the application, headless, one process per case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzObjectArray.h"
#include "app/AppDialogs.h"
#include "app/PreferencesSetupWindow.h"
#include "host/ProgressDialog.h"
#include "layout3d/UIK3DEditorHost.h"
#include "zelk_ids.h"
#include "app_fixture.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "registry/registry.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKStatusBar.h"
#include "zelktest/WindowPictures.h"

namespace {

using apptest::AppProcess;
using apptest::PrivateProfile;
using apptest::RecordingEditor;
using apptest::ScriptedBoxes;

// The registered constructors are plain functions without arguments, so they find the log through
// this pointer. It does not own the log: a case points it at its own vector before Start, and the
// vector must outlive the last logged call.
std::vector<std::string>* gEditorLog = nullptr;

// A registered constructor cannot be told which editor to make, so the name is a template argument
// and each name yields a function of its own.
template <const char* Name>
CUIKEditor* MakeRecording() {
    return new RecordingEditor(Name, gEditorLog);
}
// The names are arrays with static storage because a string literal cannot be a template argument.
constexpr char kThreeD[] = "3D";
constexpr char kSnapShots[] = "SnapShots";
constexpr char kLevel[] = "Level";
constexpr char kSchematic[] = "Schematic";

// An organizer that logs the catalogue it is asked for and the databases it
// is given to reopen.
class FakeOrganizer : public RecordingEditor, public CUIKOrganizerServices {
public:
    // The base class gets the same log that the overrides below reach through gEditorLog, so
    // inherited and own calls appear in one sequence.
    explicit FakeOrganizer(std::vector<std::string>* log) : RecordingEditor("Organizer", log) {}
    CUIKView* CreateBuildingBlocksView() override {
        gEditorLog->push_back("Organizer CreateBuildingBlocksView");
        return nullptr;
    }
    // File and type are written into one line, for example "AddResourceDatabase /data/blocks.rsc
    // 1", so a case can check both and their order by comparing strings. No view is made.
    CUIKView* AddResourceDatabase(const char* file, int type) override {
        gEditorLog->push_back(std::string("AddResourceDatabase ") + file + " " + std::to_string(type));
        return nullptr;
    }
    void SaveResourceDatabases() override { gEditorLog->push_back("SaveResourceDatabases"); }
    int CreateBehaviorDatabase(const char* path) override { return Created("CreateBehaviorDatabase ", path); }
    int CreateDataDatabase(const char* path) override { return Created("CreateDataDatabase ", path); }

private:
    // Both kinds of database report 1 and leave only a line in the log; no file is created.
    static int Created(const std::string& what, const char* path) {
        gEditorLog->push_back(what + path);
        return 1;
    }
};
CUIKEditor* MakeOrganizer() { return new FakeOrganizer(gEditorLog); }

using AppStartup = AppProcess;

TEST_F(AppStartup, AnEmptyProfileStartsTheFirstEngineWithTheDefaultLevel) {
    // The boxes object has to exist before Start, since the message boxes it deals with appear
    // while the start-up runs.
    ScriptedBoxes boxes;
    ASSERT_TRUE(Start());
    // Only the engine's own notice of a sound output it could not open.
    for (const std::string& text : ScriptedBoxes::Texts()) EXPECT_EQ(text, "A3D Engine Initialization Failed");
    EXPECT_STREQ(theCUIKApp.GetRenderEngineName(), "wy3d_glr");
    EXPECT_EQ(theCUIKApp.GetRenderEngineIndex(), 0);
    EXPECT_EQ(QzGetStartOptions(), 0u);
    EXPECT_EQ(theCUIKApp.IsEngineInitialized(), 1);
    EXPECT_EQ(QzIsInitialized(), 1);
    ASSERT_NE(QzGetCurrentLevel(), nullptr);
    EXPECT_STREQ(QzGetCurrentLevel()->GetName(), "Default Level");
    EXPECT_EQ(QzGetZelkVersion(), 231u);
    EXPECT_EQ(QzGetZelkEdition(), 3u);
    // The services and the main window's windows exist; the frame is shown.
    EXPECT_NE(theCUIKApp.GetNotificationCenter(), nullptr);
    EXPECT_NE(theCUIKApp.GetGDIManager(), nullptr);
    EXPECT_NE(theCUIKApp.GetActionManager(), nullptr);
    ASSERT_NE(theCUIKApp.GetStatusBar(), nullptr);
    // The editors find the same ones through their host.
    CUIKHost* host = GetHost();
    // The addresses are compared, so the host must hand out the application's own services and not
    // a second set.
    EXPECT_EQ(host->GetNotificationCenter(), theCUIKApp.GetNotificationCenter());
    EXPECT_EQ(host->GetGDIManager(), theCUIKApp.GetGDIManager());
    EXPECT_EQ(host->GetActionManager(), theCUIKApp.GetActionManager());
    EXPECT_EQ(host->GetStatusBar(), theCUIKApp.GetStatusBar());
    EXPECT_EQ(host->GetScreenBitDepth(), theCUIKApp.GetScreenBitDepth());
    EXPECT_EQ(host->IsExiting(), 0);
    ASSERT_NE(theApp.GetMainFrame(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(theApp.GetMainFrame()->GetSafeHwnd()));
    char title[16] = {};
    ::GetWindowText(theApp.GetMainFrame()->GetSafeHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Zelk");
    // Only the two bits of interest are compared, because the window system adds other style bits
    // of its own, such as the visible one.
    EXPECT_EQ(theApp.GetMainFrame()->GetStyle() & (WS_POPUP | WS_CLIPCHILDREN), DWORD(WS_POPUP | WS_CLIPCHILDREN));
    EXPECT_EQ(theApp.GetMainFrame()->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_STREQ(theCUIKApp.GetResourcesFolder(), "ZelkResources");
    EXPECT_STREQ(theCUIKApp.GetDocumentationDirectory(), "Documentation");
    // The author's home folder, not the program's.
    EXPECT_EQ(std::string(theCUIKApp.GetImportDirectory()), profile_.Dir().Path().string());
    EXPECT_GT(theCUIKApp.GetScreenBitDepth(), 0);
    EXPECT_EQ(theApp.HoldsInstanceLock(), 1);
    // The status bar's error log starts with its first line.
    ASSERT_FALSE(LogRows().empty());
    EXPECT_EQ(LogRows().front(), "Zelk Started");
    EXPECT_NE(theCUIKApp.GetStatusBar()->GetProfiler(), nullptr);
    // The time settings are in force: no limit, no separate rate.
    EXPECT_NE(theCUIKApp.GetStatusBar()->GetTimeSettings(), nullptr);
    EXPECT_EQ(theCUIKApp.IsFrameRateLimited(), 0);
    EXPECT_EQ(theCUIKApp.IsBehavioralRateSeparate(), 0);
    // Nothing asked, nothing stored but what was missing.
    RegistryProfile p = PrivateProfile::Read();
    // Choosing the first engine for want of a stored name does not store that choice. Only an
    // unknown name is written over, as a later case shows.
    EXPECT_EQ(p.GetProfileString("Misc Controls", "Render Engine", "<none>"), "<none>");
}

TEST_F(AppStartup, TheEngineOptionsOfTheProfileChooseTheEngineAndItsStartOptions) {
    struct Case {
        const char* what;
        const char* engine;
        int sound;
        int input;
        std::uint32_t options;
        const char* storedAfter;
    };
    // One start per process: the case is chosen by the test's own name.
    const Case c = {"sound and input off, the name in capitals", "WY3D_GLR", 0, 0, 3, "WY3D_GLR"};
    // Nothing has started yet, so the case sets the registry key itself. The entries below must be
    // under that key before Start reads them.
    theApp.SetRegistryKey(kUIKRegistryKey);
    theApp.WriteProfileString("Misc Controls", "Render Engine", c.engine);
    theApp.WriteProfileInt("Misc Controls", "Sound Enabled", c.sound);
    theApp.WriteProfileInt("Misc Controls", "Direct Input Enabled", c.input);
    ASSERT_TRUE(Start());
    // Sound off gives 1 and input off gives 2, together 3.
    EXPECT_EQ(QzGetStartOptions(), c.options) << c.what;
    EXPECT_EQ(theCUIKApp.GetRenderEngineIndex(), 0);
    EXPECT_EQ(PrivateProfile::Read().GetProfileString("Misc Controls", "Render Engine", "?"), c.storedAfter);
}

TEST_F(AppStartup, AnUnknownEngineNameSelectsTheFirstAndIsWrittenBack) {
    theApp.SetRegistryKey(kUIKRegistryKey);
    theApp.WriteProfileString("Misc Controls", "Render Engine", "no_such_engine");
    ASSERT_TRUE(Start());
    EXPECT_EQ(theCUIKApp.GetRenderEngineIndex(), 0);
    // Index 0 would be the same for a match, so the name written back is what shows that the
    // unknown one was replaced.
    EXPECT_EQ(PrivateProfile::Read().GetProfileString("Misc Controls", "Render Engine", "?"), "wy3d_glr");
}

TEST_F(AppStartup, ShiftAndYesWriteTheEightDefaultsBeforeTheEngineStarts) {
    theApp.SetRegistryKey(kUIKRegistryKey);
    theApp.WriteProfileInt("Misc Controls", "Jpeg Quality", 80);
    theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
    // The keys are held before Start because the start-up looks at them while it runs. The
    // scripted answer below must be ready for the same reason.
    HoldKeys({VK_SHIFT});
    ScriptedBoxes boxes({IDYES});
    ASSERT_TRUE(Start());
    // The question is the first box of the start. The engine's own notice about the sound output
    // can only come after it, as the defaults are settled before the engine starts.
    EXPECT_EQ(ScriptedBoxes::Texts().front(), "Restore default Qz2 preferences ?");
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileString("Misc Controls", "Render Engine", "?"), "wy3d_glr");
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Jpeg Quality", 0), 10u);
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Sound Enabled", 0), 1u);
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Compressed Data Level", 0), 5u);
    // The stored sound setting was 0. If the engine had started before the defaults were written,
    // its options would be 1.
    EXPECT_EQ(QzGetStartOptions(), 0u);
    EXPECT_EQ(QzGetJpegQuality(), 10);
}

// The profile is the same as in the case before and only the answer differs. Quality 80 and start
// option 1, for sound off, must therefore reach the engine unchanged.
TEST_F(AppStartup, ShiftAndNoReadTheProfileAsUsual) {
    theApp.SetRegistryKey(kUIKRegistryKey);
    theApp.WriteProfileInt("Misc Controls", "Jpeg Quality", 80);
    theApp.WriteProfileInt("Misc Controls", "Sound Enabled", 0);
    HoldKeys({VK_SHIFT});
    ScriptedBoxes boxes({IDNO});
    ASSERT_TRUE(Start());
    EXPECT_EQ(ScriptedBoxes::Texts().front(), "Restore default Qz2 preferences ?");
    EXPECT_EQ(PrivateProfile::Read().GetProfileInt("Misc Controls", "Jpeg Quality", 0), 80u);
    EXPECT_EQ(QzGetStartOptions(), 1u);
    EXPECT_EQ(QzGetJpegQuality(), 80);
}

TEST_F(AppStartup, CtrlAndYesRestoresTheEditorsAndKeepsTheStoredImageOptions) {
    std::vector<std::string> log;
    gEditorLog = &log;
    RegisterEditorConstructor(kUIKSchematicEditorType, &MakeRecording<kSchematic>);
    theApp.SetRegistryKey(kUIKRegistryKey);
    theApp.WriteProfileInt("Misc Controls", "Jpeg Quality", 80);
    theApp.WriteProfileInt("Misc Controls", "Image Compression Mode", 2);
    // The option starts as on, so the check for 0 further down shows that the restore turned it
    // off.
    theApp.WriteProfileInt("General", "Save Prefs On Exit", 1);
    HoldKeys({VK_CONTROL});
    ScriptedBoxes boxes({IDYES});
    ASSERT_TRUE(Start());
    // This question is looked for at the end of the list, since the engine's notice of a failed
    // sound output may stand before it.
    EXPECT_EQ(ScriptedBoxes::Texts().back(), "Restore Default Preferences ?");
    // There is no LoadPreferences line: after a Yes the editor is reset and then saved, where an
    // ordinary start would load its preferences.
    EXPECT_EQ(log, (std::vector<std::string>{"Schematic CreateView Schematic ", "Schematic ResetPreferences",
                                             "Schematic SavePreferences"}));
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Jpeg Quality", 0), 80u) << "read before it is written";
    EXPECT_EQ(p.GetProfileInt("Misc Controls", "Image Compression Mode", 0), 2u);
    EXPECT_EQ(theCUIKApp.IsSavePreferencesOnExit(), 0);
    EXPECT_EQ(std::string(theCUIKApp.GetBitmapDirectory()), profile_.Dir().Path().string());
}

TEST_F(AppStartup, ThePermanentEditorsComeInOrderAndAbsentOnesAreSkipped) {
    std::vector<std::string> log;
    gEditorLog = &log;
    // The constructors are registered before Start, which makes the editors. The snapshot editor
    // gets a null constructor and must be passed over without stopping the others.
    RegisterEditorConstructor(kUIK3DEditorType, &MakeRecording<kThreeD>);
    RegisterEditorConstructor(kUIKOrganizerType, &MakeOrganizer);
    RegisterEditorConstructor(kUIKLevelEditorType, &MakeRecording<kLevel>);
    RegisterEditorConstructor(kUIKSchematicEditorType, &MakeRecording<kSchematic>);
    RegisterEditorConstructor(kUIKSnapShotEditorType, nullptr);
    ASSERT_TRUE(Start());
    CUIKList* editors = theCUIKApp.GetEditorList();
    std::vector<std::string> names;
    // The list keeps its own position, so it is rewound before the walk. IsAtEnd ends the loop,
    // and the value of the current element is not used for that.
    editors->Rewind();
    for (void* e = editors->GetCurrent(); !editors->IsAtEnd(); e = editors->Next())
        names.push_back(static_cast<CUIKEditor*>(e)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"3D", "Organizer", "Level", "Schematic"}));
    EXPECT_EQ(theCUIKApp.GetSnapShotEditor(), nullptr);
    ASSERT_NE(theCUIKApp.Get3DEditor(), nullptr);
    EXPECT_EQ(theCUIKApp.Get3DEditor()->GetRefCount(), 2) << "the application keeps one more";
    // The editors reach the permanent ones by type through their host.
    const struct {
        const char* type;
        CUIKEditor* editor;
    } permanent[] = {{kUIK3DEditorType, theCUIKApp.Get3DEditor()},
                     {kUIKOrganizerType, theCUIKApp.GetOrganizerEditor()},
                     {kUIKLevelEditorType, theCUIKApp.GetLevelEditor()},
                     {kUIKSchematicEditorType, theCUIKApp.GetSchematicEditor()},
                     {kUIKSnapShotEditorType, nullptr},
                     {"Not An Editor", nullptr},
                     {nullptr, nullptr}};
    for (const auto& p : permanent) EXPECT_EQ(GetHost()->GetPermanentEditor(p.type), p.editor) << p.type;
    // The views are made in another order than the editors are listed: building blocks, schematic,
    // level, then 3D. The preferences are loaded in list order.
    EXPECT_EQ(log, (std::vector<std::string>{"Organizer CreateBuildingBlocksView", "Schematic CreateView Schematic ",
                                             "Level CreateView Level View", "3D CreateView 3D Layout",
                                             "3D LoadPreferences", "Organizer LoadPreferences", "Level LoadPreferences",
                                             "Schematic LoadPreferences"}));
    // Exit while the log lives: the organizer writes its list then.
    EXPECT_EQ(theCUIKApp.Exit(), 0);
}

TEST_F(AppStartup, WithoutRenderEnginesTheProgramSaysSoAndEnds) {
    zelktest::TempDir empty;
    // The folder is new and empty, so the search for render engines beneath it finds none.
    theCUIKApp.SetApplicationDirectory(empty.Path().string().c_str());
    // In this style the child process runs the test binary again from its start up to the
    // statement, so it does not inherit the state of a process that was merely forked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WinClearMessageBoxLog();
            std::atexit([] {
                // Start ends the child process itself, so a statement after it would not run. An
                // exit handler is what can still print the last box for the parent to match.
                auto texts = ScriptedBoxes::Texts();
                std::fprintf(stderr, "boxes:%s\n", texts.empty() ? "" : texts.back().c_str());
            });
            Start();
        },
        ::testing::ExitedWithCode(0), "boxes:No Render Engines were found on this system !");
}

// Without a folder given, the application folder is the program's own,
// without its last separator; the program's folder holds no render engine
// here, so the start ends there.
TEST_F(AppStartup, TheApplicationFolderIsTheProgramsFolderWithoutItsSeparator) {
    theCUIKApp.SetApplicationDirectory(nullptr);
    // On Linux this link leads to the running test program, and parent_path gives its folder
    // without a separator at the end.
    const std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern may match any part of the output, so the semicolon matters. Without it,
    // "folder:/a/b/" would also satisfy "folder:/a/b", and a separator left at the end would go
    // unnoticed.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fprintf(stderr, "folder:%s;\n", theCUIKApp.GetApplicationDirectory().GetString()); });
            Start();
        },
        ::testing::ExitedWithCode(0), "folder:" + expected + ";");
}

TEST_F(AppStartup, ASecondInstanceEndsAtOnceWithoutTouchingTheProfile) {
    theApp.SetRegistryKey(kUIKRegistryKey);
    // The entry gives the profile file some content, so the comparison at the end is not one
    // between two empty files.
    theApp.WriteProfileInt("General", "Marker", 5);
    std::string before = zelktest::ReadFile(profile_.RegistryFile());
    // Another process holds the lock while its frame lives.
    pid_t holder = fork();
    // The child takes the lock and sleeps until it is killed below; the 30 seconds limit its life
    // if the parent dies first. It leaves by _exit so that the exit handlers copied from the
    // parent do not run.
    if (holder == 0) {
        int fd = ::open((profile_.Dir().Path() / "Zelk.lock").string().c_str(), O_RDWR | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        ::sleep(30);
        _exit(0);
    }
    // The parent waits until the child really has the lock, for at most 200 tries of 10 ms, about
    // 2 seconds. Otherwise Start could win the lock and run as the first instance.
    for (int i = 0; i < 200; ++i) {
        // A flock lock belongs to the open file, not to the path, so each try opens the file anew
        // and competes with the child's lock.
        int fd = ::open((profile_.Dir().Path() / "Zelk.lock").string().c_str(), O_RDWR | O_CREAT, 0600);
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        // A try that succeeds has taken the lock away from the child, so it is given back at once.
        if (!held) ::flock(fd, LOCK_UN);
        ::close(fd);
        if (held) break;
        ::usleep(10000);
    }
    ScriptedBoxes boxes;
    EXPECT_FALSE(Start());
    EXPECT_EQ(theApp.IsExitRequested(), 1);
    EXPECT_EQ(theApp.GetMainFrame(), nullptr);
    EXPECT_EQ(ScriptedBoxes::Texts(), std::vector<std::string>{});
    // The framework may still call ExitInstance after a refused start. It must return 0 and leave
    // the application's own shut-down undone.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 0) << "no shut-down work";
    EXPECT_EQ(zelktest::ReadFile(profile_.RegistryFile()), before);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
}

TEST(AppVersion, TheBuildNumberAndTheAboutLines) {
    struct Case {
        const char* version;
        int build;
        const char* line;
    };
    // The last of four parts is the build number, and the version line leaves it out. With two
    // parts or none there is no build number, so the build is 0 and the line keeps the whole text.
    const Case cases[] = {
        {"1.0.1.231", 231, "Zelk Version 1.0.1"},
        {"2.5.7.9", 9, "Zelk Version 2.5.7"},
        {"1.0", 0, "Zelk Version 1.0"},
        {"", 0, "Zelk Version "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIKBuildNumber(c.version), c.build) << c.version;
        EXPECT_STREQ(UIKVersionLine(c.version), c.line) << c.version;
        EXPECT_EQ(std::string(UIKBuildLine(c.version)), std::string("Build ") + c.version);
    }
    EXPECT_EQ(UIKBuildNumber(nullptr), 0);
}

TEST_F(AppStartup, TheAboutBoxReadsTheVersionResource) {
    ASSERT_TRUE(Start());
    std::string version, build;
    // The about box is modal, so the checks run from this script while the box is open. The click
    // on OK at its end closes the box and lets SendMessage below return.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        char text[64] = {};
        ::GetWindowText(::GetDlgItem(s.window, kAboutVersionText), text, sizeof text);
        version = text;
        ::GetWindowText(::GetDlgItem(s.window, kAboutBuildText), text, sizeof text);
        build = text;
        RECT ok;
        ::GetWindowRect(::GetDlgItem(s.window, IDOK), &ok);
        EXPECT_EQ(ok.right - ok.left, 63);
        EXPECT_EQ(ok.bottom - ok.top, 23);
        ::RedrawWindow(s.window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_WINDOW_PICTURE(s.window, "authoring/app/tests/pictures/about-box.png");
        // Its controls take interface colour 0 on colour 6, not the colours
        // the other dialogs share.
        HWND line = ::GetDlgItem(s.window, kAboutVersionText);
        // The device context gets two odd colours first. If the dialog did not answer the message,
        // they would still be there and the comparisons below would fail.
        HDC dc = ::GetDC(line);
        ::SetTextColor(dc, 0x123456);
        ::SetBkColor(dc, 0x654321);
        const LRESULT brush =
            ::SendMessage(s.window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(line));
        EXPECT_EQ(::GetTextColor(dc), GetUIColor(0));
        EXPECT_EQ(::GetBkColor(dc), GetUIColor(6));
        // The returned brush is compared by handle, so it must be the shared brush of interface
        // colour 6 and not another of equal colour.
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(GetUIBrush(GetUIColor(6))->GetSafeHandle()));
        ::ReleaseDC(line, dc);
        ::SendMessage(::GetDlgItem(s.window, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    theApp.GetMainFrame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    // The script refers to local variables of this case, so it is removed before they go out of
    // scope.
    WinSetModalScript({});
    EXPECT_EQ(version, "Zelk Version 1.0.1");
    EXPECT_EQ(build, "Build 1.0.1.231");
}

TEST_F(AppStartup, TheMainFrameCoversTheScreen) {
    ASSERT_TRUE(Start());
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    ASSERT_NE(screenWidth, screenHeight) << "a square screen cannot tell the width from the height";
    int width = 0, height = 0;
    // A null pointer for either result makes the call fail with 0. The accessors below are checked
    // for the same rule.
    EXPECT_EQ(theApp.GetScreenSize(nullptr, &height), 0);
    ASSERT_EQ(theApp.GetScreenSize(&width, &height), 1);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
    RECT frame{};
    ASSERT_EQ(theApp.GetMainFrameRect(&frame), 1);
    EXPECT_EQ(frame.right - frame.left, screenWidth);
    EXPECT_EQ(frame.bottom - frame.top, screenHeight);
    // Shown, it is painted whole before the start-up returns.
    EXPECT_FALSE(::GetUpdateRect(theApp.GetMainFrame()->GetSafeHwnd(), nullptr, FALSE));
    // The other accessors answer from where the frame now is.
    ::MoveWindow(theApp.GetMainFrame()->GetSafeHwnd(), 30, 40, 500, 300, FALSE);
    POINT topLeft{};
    EXPECT_EQ(theApp.GetMainFrameTopLeft(nullptr), 0);
    ASSERT_EQ(theApp.GetMainFrameTopLeft(&topLeft), 1);
    EXPECT_EQ(topLeft.x, 30);
    EXPECT_EQ(topLeft.y, 40);
    EXPECT_EQ(theApp.GetMainFrameSize(&width, nullptr), 0);
    ASSERT_EQ(theApp.GetMainFrameSize(&width, &height), 1);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
    RECT client{};
    EXPECT_EQ(theApp.GetMainFrameClientRect(nullptr), 0);
    ASSERT_EQ(theApp.GetMainFrameClientRect(&client), 1);
    // The client area starts at 0, 0 although the frame stands at 30, 40, and it has the frame's
    // full 500 by 300. The frame has no border or caption that takes space from it.
    EXPECT_EQ((std::vector<LONG>{client.left, client.top, client.right, client.bottom}),
              (std::vector<LONG>{0, 0, 500, 300}));
}

TEST_F(AppStartup, TheSplashIsCentredOnTheFrameThenMade400By400FromItsCorner) {
    ASSERT_TRUE(Start());
    CWnd* frame = theApp.GetMainFrame();
    // Made as its template gives it: centred on the frame.
    SplashDialog centred(frame);
    // Calling the base class directly passes over Show, so this dialog keeps the place and size of
    // its template as a reference for the second one.
    ASSERT_TRUE(centred.CDialog::Create(kUIKSplashDialog, frame));
    CRect template_;
    centred.GetWindowRect(&template_);
    ASSERT_NE(template_.Size(), CSize(400, 400)) << "the template's own size would hide a move";
    SplashDialog splash(frame);
    ASSERT_TRUE(splash.Show());
    EXPECT_TRUE(splash.IsWindowVisible());
    CRect shown;
    splash.GetWindowRect(&shown);
    // Only the size changes and the corner stays, so the splash as shown is no longer centred on
    // the frame.
    EXPECT_EQ(shown.TopLeft(), template_.TopLeft());
    EXPECT_EQ(shown.Size(), CSize(400, 400));
    // The window is painted at once and not when messages are next handled, so the picture is
    // taken of a finished window.
    splash.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_WINDOW_PICTURE(splash.GetSafeHwnd(), "authoring/app/tests/pictures/splash.png");
}

// The 3D layout editor reaches the application through the host the
// start-up installs: its tool boxes, message boxes, progress and deletion.
TEST_F(AppStartup, TheLayoutsHostOpensTheApplicationsWindowsAndDeletesThroughIt) {
    ASSERT_TRUE(Start());
    CUIK3DEditorHost* host = Get3DEditorHost();
    ASSERT_NE(host, nullptr);
    // The render and grid tool boxes: the preferences window on its rendering and grid pages.
    const std::pair<CUIK3DEditorHost::ToolBox, int> boxes[] = {{CUIK3DEditorHost::kToolBoxRenderSetup, 0},
                                                               {CUIK3DEditorHost::kToolBoxGridSetup, 2}};
    for (const auto& [kind, page] : boxes) {
        auto* window = dynamic_cast<PreferencesSetupWindow*>(host->CreateToolBox(kind, nullptr));
        ASSERT_NE(window, nullptr) << kind;
        EXPECT_EQ(window->GetCurrentPage(), page) << kind;
        window->Hide();
        // The number of references the window holds is not assumed; they are released until none
        // is left. Messages still waiting are then handled before the next tool box opens.
        while (window->Release() > 0) {}
        WinPumpMessages();
    }
    // A message box with its text and caption.
    {
        apptest::ScriptedBoxes answers;
        host->MessageBox("The text", "The caption", MB_OK);
        ASSERT_FALSE(WinMessageBoxLog().empty());
        EXPECT_EQ(WinMessageBoxLog().back().text, "The text");
        EXPECT_EQ(WinMessageBoxLog().back().caption, "The caption");
    }
    // A progress window showing its text, gone when closed.
    const std::intptr_t progress = host->OpenProgress("Importing crate.x");
    ASSERT_NE(progress, 0);
    // The window handle is fetched while the dialog is open. After CloseProgress the dialog object
    // may be gone, and only the handle can still be asked about.
    HWND progressWindow = reinterpret_cast<ProgressDialog*>(progress)->GetSafeHwnd();
    char text[64] = {};
    ::GetDlgItemText(progressWindow, IDC_PROGRESS_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Importing crate.x");
    EXPECT_TRUE(::IsWindowVisible(progressWindow));
    host->CloseProgress(progress);
    EXPECT_FALSE(::IsWindow(progressWindow));
    // Objects given to delete go from the engine.
    QzBeObject* doomed = CreateQzBeObject("Doomed");
    QzGetCurrentLevel()->AddObject(doomed);
    // The ID is noted before the deletion, because the pointer must not be used afterwards.
    // Looking the ID up then shows that the engine no longer knows the object.
    const QZ_ID doomedId = doomed->GetID();
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(doomed);
    host->DeleteObjects(objects, nullptr);
    EXPECT_EQ(QzGetObject(doomedId), nullptr);
    // DeleteObjects removes the objects but not the array that lists them, which the caller still
    // has to delete.
    DeleteQzObjectArray(objects);
}

TEST_F(AppStartup, TheMenuKeyOnTheFrameOpensTheBarsMenus) {
    ASSERT_TRUE(Start());
    HWND bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar()->GetSafeHwnd();
    // The menus shown, each with the window they report to.
    std::vector<std::pair<std::string, HWND>> shown;
    zelktest::Picture first;
    // The picture must be taken while the menu is open, so the script takes it, and only for the
    // first menu shown.
    WinSetModalScript([&shown, &first](const WinModalState& s) -> BOOL {
        char name[64] = {};
        ::GetClassName(s.window, name, sizeof name);
        if (s.kind == WinModalKind::Menu) {
            if (shown.empty()) first = zelktest::PictureOf(s.window);
            shown.emplace_back(name, s.owner);
        }
        return FALSE;
    });
    // Alt+F as the frame hears it: the frame has no menu of its own.
    theApp.GetMainFrame()->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f');
    WinSetModalScript({});
    ASSERT_FALSE(shown.empty());
    // #32768 is the window class that Windows uses for menus. The owner must be the bar, as the
    // key message went to the frame and the bar's menus have to report to the bar.
    EXPECT_EQ(shown.front(), std::make_pair(std::string("#32768"), bar));
    // The File menu as opened, drawn by the bar: white on black, no recent file.
    EXPECT_TRUE(zelktest::MatchesPicture(first, "authoring/app/tests/pictures/file-menu-opened.png"));
}

}  // namespace

namespace {

TEST_F(AppStartup, TheStoredResourceDatabasesAreReopenedAndAnEmptyFileSkipped) {
    std::vector<std::string> log;
    gEditorLog = &log;
    RegisterEditorConstructor(kUIKOrganizerType, &MakeOrganizer);
    theApp.SetRegistryKey(kUIKRegistryKey);
    // The count decides which sections are read: 3 means sections 0 to 2. Section 1 has an empty
    // file and is skipped without ending the loop, so section 2 is still opened.
    theApp.WriteProfileInt("Resource", "DbCount", 3);
    theApp.WriteProfileInt("Resource\\0", "Type", 1);
    theApp.WriteProfileString("Resource\\0", "File", "/data/blocks.rsc");
    theApp.WriteProfileInt("Resource\\1", "Type", 2);
    theApp.WriteProfileString("Resource\\1", "File", "");
    theApp.WriteProfileInt("Resource\\2", "Type", 2);
    theApp.WriteProfileString("Resource\\2", "File", "/data/things.rsc");
    // A database removed earlier leaves its section past the count: it is not reopened.
    theApp.WriteProfileInt("Resource\\3", "Type", 1);
    theApp.WriteProfileString("Resource\\3", "File", "/data/removed.rsc");
    ASSERT_TRUE(Start());
    EXPECT_EQ(log,
              (std::vector<std::string>{"Organizer CreateBuildingBlocksView", "AddResourceDatabase /data/blocks.rsc 1",
                                        "AddResourceDatabase /data/things.rsc 2", "Organizer LoadPreferences"}));
    // At exit the organizer writes its list back.
    log.clear();
    EXPECT_EQ(theCUIKApp.Exit(), 0);
    EXPECT_EQ(log.front(), "SaveResourceDatabases");
}

TEST_F(AppStartup, ASettingsFileTheRegistryDoesNotWriteOverIsNamedInTheErrorLog) {
    // The text looks like a settings file but is not in the registry's format. It has to be on
    // disk before the reload below, which makes the registry read the file again.
    const std::string text = "[Zelk]\nWidth=640\n";
    ASSERT_TRUE(zelktest::WriteFile(profile_.RegistryFile(), text));
    zreg::ReloadRegistry();
    ASSERT_TRUE(Start());
    const std::vector<std::string> rows = LogRows();
    const auto named = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
        return row.find("Registry: " + profile_.RegistryFile() + " is not a registry file") != std::string::npos;
    });
    EXPECT_NE(named, rows.end());
    // The file must be the same to the last byte after a full start, so nothing the start stores
    // may reach it.
    EXPECT_EQ(zelktest::ReadFile(profile_.RegistryFile()), text);
}

TEST_F(AppStartup, TheFrameComesUpMaximizedWithItsBarsTheRecentFilesAndTheLayoutOnTheLevel) {
    theApp.SetRegistryKey(kUIKRegistryKey);
    theApp.WriteProfileString("General", "Recent File 1", "/c/stored.qcp");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(::IsZoomed(theApp.GetMainFrame()->GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(theCUIKApp.GetStatusBar()->GetWnd()->GetSafeHwnd()));
    // The depth now comes from the main window and no longer from the 16 set at construction.
    EXPECT_EQ(theCUIKApp.GetScreenBitDepth(), theCUIKApp.GetMainWindow()->GetBitsPerPixel());
    CUIKWinMenuBar* bar = theCUIKApp.GetMainWindow()->GetMenuBar()->GetWinMenuBar();
    bool listed = false;
    // Records of the bar may have no text, and a std::string cannot be made from null, so an empty
    // text takes its place. The recent file is listed with its number in front, as "1)
    // /c/stored.qcp".
    for (int i = 0; i < bar->GetRecordCount(); ++i)
        listed = listed || std::string(bar->GetRecord(i)->text ? bar->GetRecord(i)->text : "") == "1) /c/stored.qcp";
    EXPECT_TRUE(listed);
    EXPECT_EQ(theApp.GetRecentFileCount(), 4u);
    // The dialogs are grey with black text.
    CWnd* dialog = theCUIKApp.GetStatusBar()->GetTimeSettings()->GetWnd();
    HDC dc = ::GetDC(dialog->GetSafeHwnd());
    EXPECT_NE(AfxDialogCtlColor(dialog, dc, CTLCOLOR_DLG), nullptr);
    EXPECT_EQ(::GetBkColor(dc), RGB(176, 176, 176));
    EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 0));
    ::ReleaseDC(dialog->GetSafeHwnd(), dc);
    // The 3D layout view's render context draws the default level.
    EXPECT_EQ(QzGetCurrentLevel()->GetRenderContextCount(), 1);
}

TEST_F(AppStartup, ResettingTheLevelMakesANewDefaultLevelAndSaysSo) {
    ASSERT_TRUE(Start());
    QzLevel* first = QzGetCurrentLevel();
    // The listener is set up after the start and before the reset, so it counts the new level's
    // notification and none from the start-up.
    apptest::Listener listener({UINotify::ObjectCreated});
    // The argument does not name the level: the new one is again called "Default Level".
    EXPECT_EQ(theCUIKApp.ResetLevel("ignored"), 0);
    QzLevel* level = theCUIKApp.GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level, first);
    EXPECT_STREQ(level->GetName(), "Default Level");
    ASSERT_EQ(listener.Count(UINotify::ObjectCreated), 1);
    // The notification carries the level's ID in the form of a pointer. It is a number to convert
    // back and not an address to follow.
    EXPECT_EQ(listener.data[0], reinterpret_cast<void*>(static_cast<std::uintptr_t>(level->GetID())));
    // The 3D layout view draws the new level.
    EXPECT_EQ(level->GetRenderContextCount(), 1);
    // The reset leaves the old level alive, so it can be made the current one again.
    EXPECT_EQ(theCUIKApp.SetCurrentLevel(first), 0);
    EXPECT_EQ(QzGetCurrentLevel(), first);
}

TEST_F(AppStartup, WithoutTheResourceModuleTheProgramEnds) {
    // The name is changed before Start, which loads the module. The path does not exist, so the
    // load fails.
    CUIKGDIManager::SetResourceModuleName("/nonexistent/Gliferu.so");
    // The exit runs the GL driver's clean-up, which waits for its threads: a
    // forked copy of a process that has drawn has none, so the case starts
    // afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] {
                // As the program ends inside Start, the last box can only be reported from an exit
                // handler.
                auto texts = ScriptedBoxes::Texts();
                std::fprintf(stderr, "boxes:%s\n", texts.empty() ? "" : texts.back().c_str());
            });
            Start();
        },
        ::testing::ExitedWithCode(0), "boxes:Can't find Gliferu.dll, Exiting");
}

TEST_F(AppStartup, WithoutAMainFrameTheWindowsAreNotMadeAndStartUpSaysSo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Initialize is called directly, since here it returns and does not end the process. The block
    // prints a negative result as -1 and exits with 0 itself, so the printed text is what proves
    // the failure.
    EXPECT_EXIT(
        {
            ScriptedBoxes boxes;
            theCUIKApp.GetMainWindow()->SetMainFrame(nullptr);
            const int result = theCUIKApp.Initialize();
            const auto texts = ScriptedBoxes::Texts();
            std::fprintf(stderr, "result:%d boxes:%s\n", result < 0 ? -1 : result,
                         texts.empty() ? "" : texts.back().c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "result:-1 boxes:CUIKMainWindow::CreateWindows FAILED");
}

TEST_F(AppStartup, CtrlTTogglesTraceModeThroughTheKeyboardTable) {
    ASSERT_TRUE(Start());
    HWND frame = theApp.GetMainFrame()->GetSafeHwnd();
    MSG msg{};
    msg.hwnd = frame;
    msg.message = WM_KEYDOWN;
    // The virtual key code of a letter is its capital ASCII code. The message says nothing about
    // Ctrl, so that key is held separately while the message is translated.
    msg.wParam = 'T';
    HoldKeys({VK_CONTROL});
    // TRUE means the key was used up as a command and must not be passed on to the window.
    EXPECT_EQ(theApp.PreTranslateMessage(&msg), TRUE);
    HoldKeys({});
    EXPECT_EQ(theCUIKApp.IsTraceMode(), 1);
}

}  // namespace
