// The application from start to end as a user runs it: headless with the
// status bar's Play button, a second program started meanwhile, the frame
// closed; and on screen through SDL2 on a private X server.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <set>
#include <utility>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzTimeManager.h"
#include "app_fixture.h"
#include "blocks/Blocks.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKStatusBar.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "zelk_ids.h"
#include "zelktest/ScreenSession.h"

extern char** environ;

namespace {

using apptest::AppProcess;
using apptest::PrivateProfile;

// Runs build/bin/ZELK with the test's environment; its exit code, or -1
// when it did not end within the time given (it is then killed).
int RunProgram(int seconds) {
    std::string program = (zelktest::BinDir() / "ZELK").string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -2;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// The status bar's Play/Pause button pressed: its check flips, then its command.
void PressPlay() {
    CUIKStatusBar* bar = theCUIKApp.GetStatusBar();
    CUIKButton* play = bar->GetButton(kStatusPlayPause);
    play->SetCheck(!play->GetCheck());
    bar->GetWnd()->SendMessage(WM_COMMAND, kStatusPlayPause, 0);
}

class AppEndToEnd : public AppProcess {
protected:
    // Starts the program as `ZELK <composition>` does.
    bool StartOn(const std::string& composition) {
        program_ = (zelktest::BinDir() / "ZELK").string();
        argument_ = composition;
        argv_[0] = program_.data();
        argv_[1] = argument_.data();
        theApp.SetArguments(2, argv_);
        return Start();
    }

private:
    std::string program_, argument_;
    char* argv_[3] = {};
};

TEST_F(AppEndToEnd, PlayStepsTheEngineOncePerIdlePassAndClosingExitsWithTheProfileWritten) {
    ASSERT_TRUE(Start());
    QzTimeManager* time = QzGetTimeManager();
    PressPlay();
    ASSERT_EQ(theCUIKApp.IsPlaying(), 1);
    std::uint32_t before = time->GetMainTickCount();
    for (LONG i = 0; i < 10; ++i) EXPECT_EQ(theApp.OnIdle(i), TRUE);
    EXPECT_EQ(time->GetMainTickCount() - before, 10u);
    PressPlay();
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    EXPECT_EQ(QzIsPlaying(), 0);
    before = time->GetMainTickCount();
    theApp.OnIdle(11);
    EXPECT_EQ(time->GetMainTickCount(), before) << "paused";

    // Meanwhile a second program ends at once and leaves the profile alone.
    std::string profileBefore = zelktest::ReadFile(profile_.RegistryFile());
    EXPECT_EQ(RunProgram(20), 0);
    EXPECT_EQ(zelktest::ReadFile(profile_.RegistryFile()), profileBefore);

    // Closing the frame: the loop ends with code 0, the profile written.
    ::PostMessage(theApp.GetMainFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(theApp.Run(), 0);
    EXPECT_EQ(theCUIKApp.HasExited(), 1);
    EXPECT_EQ(QzIsInitialized(), 0);
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(p.GetProfileInt("General", "Save Prefs On Exit", 7), 0u);
    // The author's home folder, where the file dialogs first open.
    EXPECT_EQ(p.GetProfileString("General", "File Level Directory", "<none>"), profile_.Dir().Path().string());
    // Once the first has gone, the program starts again (and is stopped).
    EXPECT_EQ(RunProgram(3), -1);
}

// ---------------------------------------------------------------- a composition end to end

constexpr const char* kCounterEntity = "Counter Cube";

// Starts the engine headless on the program folder's render engine, file
// plug-in and building blocks, on a window of its own; 0 when it cannot.
HWND StartBareEngine() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ZelkE2EHost";
    RegisterClass(&wc);
    HWND host = CreateWindowEx(0, "ZelkE2EHost", "host", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    const std::string bin = zelktest::BinDir().string();
    QzParseRenderDll((bin + "/RenderEngines").c_str());
    int engine = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) engine = i;
    if (!host || engine < 0 || QzInit(host, engine, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) != QZ_OK) return nullptr;
    QzParsePluginDll((bin + "/Plugins").c_str());
    QzParseDll((bin + "/BuildingBlocks").c_str());
    return host;
}

// The composition of the test, made by another process (so that this one
// starts as the program does, with nothing of the engine run before): a
// level whose entity's script starts a per-frame counter.
bool MakeCounterComposition(const std::string& path) {
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        HWND host = StartBareEngine();
        if (!host) ::_exit(2);
        QzLevel* level = CreateQzLevel("Counting Level");
        level->CreateLevelScene();
        Qz3dEntity* cube = CreateQz3dEntity(kCounterEntity);
        QzBehavior* script = CreateQzBehavior("Counting Script");
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->AddInput("Start");
        QzBehavior* counter = CreateQzBehavior(nullptr);
        if (counter->InitFromGuid(zblocks::kPerFrameCounter) != 0) ::_exit(3);
        script->AddSubBehavior(counter);
        zblocks::GiveInputSources(script, counter);
        QzBehaviorLink* link = CreateQzBehaviorLink("start");
        link->SetInBehaviorIO(script->GetInput(0));
        link->SetOutBehaviorIO(counter->GetInput(0));
        link->SetInitialActivationDelay(0);
        link->SetActivationDelay(0);
        script->AddSubBehaviorLink(link);
        cube->AddScript(script);
        script->Activate(1, 1);
        level->AddObject(cube);
        QzObjectArray array;
        array.InsertRear(level);
        array.InsertRear(cube);
        const int saved = QzSave(path.c_str(), nullptr, &array, 0);
        QzEnd();
        ::_exit(saved == QZ_OK ? 0 : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The counter of the loaded composition.
int CounterValue() {
    QzObject* cube = QzGetObjectByNameAndClass(kCounterEntity, QZCID_3DENTITY);
    QzBehavior* script = cube ? static_cast<Qz3dEntity*>(cube)->GetScript(0) : nullptr;
    for (int i = 0; script && i < script->GetSubBehaviorCount(); ++i) {
        QzBehavior* b = script->GetSubBehavior(i);
        if (std::string(b->GetName()) != "Per Frame Counter") continue;
        std::int32_t count = -1;
        b->GetOutputParameterValue(0, &count);
        return count;
    }
    return -1;
}

// Ctrl+Space through the application's keyboard table.
void CtrlSpace() {
    BYTE state[256] = {};
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    MSG msg{};
    msg.hwnd = theApp.GetMainFrame()->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_SPACE;
    theApp.PreTranslateMessage(&msg);
    BYTE none[256] = {};
    SetKeyboardState(none);
}

// The named objects a file brings into an empty engine, by name and class
// (its interface objects, the editors' data, left out).
std::multiset<std::pair<std::string, QZ_CLASSID>> NamedObjectsOf(const std::string& path) {
    std::multiset<std::pair<std::string, QZ_CLASSID>> named;
    QzClearAll();
    QzObjectArray* read = CreateQzObjectArray();
    const bool loaded = QzLoad(path.c_str(), nullptr, read, 0) == QZ_OK;
    DeleteQzObjectArray(read);
    if (!loaded) return {{"<not loaded>", 0}};
    std::set<QZ_ID> seen;
    for (QZ_CLASSID cid = QZCID_OBJECT; cid <= QZCID_LASTBUILTIN; ++cid) {
        const int n = QzGetObjectsCountByClassID(cid);
        const QZ_ID* ids = QzGetObjectsListByClassID(cid);
        for (int i = 0; ids && i < n; ++i) {
            QzObject* o = QzGetObject(ids[i]);
            if (!o || !seen.insert(ids[i]).second || !o->GetName()) continue;
            if (o->GetClassID() != QZCID_INTERFACEOBJECTMANAGER) named.emplace(o->GetName(), o->GetClassID());
        }
    }
    QzClearAll();
    return named;
}

TEST_F(AppEndToEnd, ACompositionOnTheCommandLinePlaysIsSavedAsACopyAndHeadsTheRecentFiles) {
    const std::string original = (profile_.Dir() / "counting.qcp").string();
    const std::string copy = (profile_.Dir() / "copy.qcp").string();
    ASSERT_TRUE(MakeCounterComposition(original));

    ASSERT_TRUE(StartOn(original));
    std::vector<std::string> rows = LogRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "File Loaded Succesfully." + original), rows.end());
    // The file dialogs start in the composition's folder.
    EXPECT_EQ(std::string(theCUIKApp.GetLevelDirectory()), (profile_.Dir() / "").string());
    ASSERT_NE(QzGetCurrentLevel(), nullptr);
    EXPECT_STREQ(QzGetCurrentLevel()->GetName(), "Counting Level");
    ASSERT_EQ(CounterValue(), 0) << "nothing has run yet";

    CtrlSpace();
    ASSERT_EQ(theCUIKApp.IsPlaying(), 1);
    for (LONG i = 0; i < 10; ++i) theApp.OnIdle(i);
    CtrlSpace();
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0);
    theApp.OnIdle(10);
    EXPECT_EQ(CounterValue(), 10);

    // Save As "copy.qcp" through the file dialog.
    bool asked = false;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::CommonDialog || asked) return FALSE;
        asked = true;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        SetDlgItemTextA(dlg, edt1, copy.c_str());
        ::SendMessage(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    theApp.GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    WinSetModalScript({});
    ASSERT_TRUE(asked);
    EXPECT_EQ(theApp.GetLastSaveResult(), 1);
    EXPECT_STREQ(theCUIKApp.GetCompositionFileName(), copy.c_str());
    EXPECT_STREQ(theCUIKApp.GetRecentFile(0), copy.c_str());
    EXPECT_STREQ(theCUIKApp.GetRecentFile(1), original.c_str());

    // The program ends; a fresh engine reads both files alike.
    ::PostMessage(theApp.GetMainFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(theApp.Run(), 0);
    ASSERT_EQ(QzIsInitialized(), 0);
    RegistryProfile p = PrivateProfile::Read();
    EXPECT_EQ(std::string(p.GetProfileString("General", "Recent File 1", "")), copy);
    EXPECT_EQ(std::string(p.GetProfileString("General", "Recent File 2", "")), original);
    HWND host = StartBareEngine();
    ASSERT_NE(host, nullptr);
    const auto before = NamedObjectsOf(original);
    const auto after = NamedObjectsOf(copy);
    for (const std::pair<std::string, QZ_CLASSID>& made :
         {std::pair<std::string, QZ_CLASSID>{"Counting Level", QZCID_LEVEL},
          {kCounterEntity, QZCID_3DENTITY},
          {"Counting Script", QZCID_BEHAVIOR},
          {"Per Frame Counter", QZCID_BEHAVIOR},
          {"start", QZCID_BEHAVIORLINK}})
        EXPECT_EQ(before.count(made), 1u) << made.first;
    EXPECT_EQ(after, before);
    QzEnd();
    DestroyWindow(host);
}

// A composition named on the command line replaces the start's empty level
// as one opened from the menu does: no other level, no object of the empty
// one is left to show in the object lists or to be saved.
TEST_F(AppEndToEnd, ACompositionOnTheCommandLineLeavesNothingOfTheStartsEmptyLevel) {
    const std::string original = (profile_.Dir() / "counting.qcp").string();
    ASSERT_TRUE(MakeCounterComposition(original));
    ASSERT_TRUE(StartOn(original));
    ASSERT_NE(QzGetCurrentLevel(), nullptr);
    EXPECT_STREQ(QzGetCurrentLevel()->GetName(), "Counting Level");
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_LEVEL), 1);
    std::vector<std::string> left;
    for (QZ_CLASSID cid = QZCID_OBJECT; cid <= QZCID_LASTBUILTIN; ++cid) {
        const int n = QzGetObjectsCountByClassID(cid);
        const QZ_ID* ids = QzGetObjectsListByClassID(cid);
        for (int i = 0; ids && i < n; ++i)
            if (QzObject* o = QzGetObject(ids[i]); o && o->GetName() && std::string(o->GetName()) == "Default Level")
                left.push_back(std::to_string(o->GetClassID()));
    }
    EXPECT_TRUE(left.empty()) << "objects of the empty level, by class: " << left.size();
}

TEST(AppOnScreen, TheProgramShowsItsFrameThroughSdlOnAPrivateDisplay) {
    zelktest::ScreenOptions options;
    options.width = 1024;
    options.height = 768;
    zelktest::ScreenSession session(options);
    if (!session.ServerUp()) GTEST_SKIP() << "Xvfb cannot run here";
    // On a machine without a sound device the engine warns once at start;
    // the frame is shown when the warning is answered.
    zelktest::ScreenWindow frame;
    const bool shown = session.WaitForProgramFrame(&frame);
    EXPECT_TRUE(shown) << session.Error() << "\n" << session.Output();
    EXPECT_EQ(frame.title, "Zelk");
    EXPECT_TRUE(session.Alive());
}

}  // namespace
