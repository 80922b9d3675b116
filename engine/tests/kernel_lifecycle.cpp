/*
 * Drives the engine's global calls for start, play, frame, clear and end, and checks their return
 * codes, the state flags, the manager callbacks and the messages sent to host windows. All tests
 * share one engine per process; the listener in the fixtures resets it after each test, so a test
 * may return with the engine still running. Within a test, a render engine folder has to be parsed
 * before QzInit can succeed, since QzInit picks the render engine by index.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzTimeManager.h"
#include "WyImage.h"
#include "kernel_fixtures.h"
#include "sys/module.h"

using kerneltest::HostWindow;
using kerneltest::PluginFolder;
using kerneltest::TestObject;

namespace {

// Counts the callbacks it receives, one counter for each. The tests keep it on the stack, so its
// destructor unregisters it; otherwise the manager list would still point at it when the fixture
// listener walks that list after the test.
class CountingManager : public QzBaseManager {
public:
    // All instances carry the same guid. ManagersGetInitOnceWhenTheyRegister nevertheless
    // registers two side by side and expects both to get their init.
    CountingManager() { guid_ = QzGUID(0xC0C0C0C0, 7); }
    ~CountingManager() override { QzUnRegisterManager(this); }
    // Keep these bits in step with the overrides below: each of the nine has its own flag here.
    std::uint32_t GetCallbackMask() override {
        return QZMANAGER_PREPROCESS | QZMANAGER_POSTPROCESS | QZMANAGER_ONQZINIT | QZMANAGER_ONQZEND |
               QZMANAGER_ONQZPLAY | QZMANAGER_ONQZPAUSE | QZMANAGER_ONQZRESET | QZMANAGER_PRECLEARALL |
               QZMANAGER_POSTCLEARALL;
    }
    // The comma operator bumps the counter and then yields 0, the success code, so counting never
    // reports an error to the engine.
    QZERROR PreProcess() override { return ++pre, 0; }
    QZERROR PostProcess() override { return ++post, 0; }
    QZERROR OnQzInit() override { return ++init, 0; }
    QZERROR OnQzEnd() override { return ++end, 0; }
    QZERROR OnQzPlay() override { return ++play, 0; }
    QZERROR OnQzPause() override { return ++pause, 0; }
    QZERROR OnQzReset() override { return ++reset, 0; }
    QZERROR PreClearAll() override { return ++preClear, 0; }
    QZERROR PostClearAll() override { return ++postClear, 0; }
    int pre = 0, post = 0, init = 0, end = 0, play = 0, pause = 0, reset = 0, preClear = 0, postClear = 0;
};

// A render engine folder with the full test render engine.
struct Engine {
    // Members are built before the constructor body runs, so the plug-in copy is already in the
    // folder when it is parsed.
    PluginFolder folder{{"kernel_render_full", "engine.so"}};
    HostWindow window;
    // Parsing only makes the render engine known, at index 0 when nothing was known before.
    // Starting it is left to each test.
    Engine() { QzParseRenderDll(folder.Path().c_str()); }
};

// A hand-driven clock for the time manager.
std::int64_t gTicks = 0;
// The time manager takes plain function pointers, which carry no state, so the tick count has to
// be a global.
std::int64_t Ticks() { return gTicks; }
// 10000 ticks make one millisecond, so a step of 500000 ticks is 50 ms.
float Milliseconds() { return static_cast<float>(gTicks) / 10000.0f; }

}  // namespace

// With one engine known, 5 lies past the end and -1 before the start. The good call afterwards
// shows that a failed start leaves nothing behind that blocks the next one.
TEST(KernelLifecycle, BadRenderEngineIndexLeavesTheEngineDown) {
    Engine e;
    ASSERT_EQ(QzGetRenderEngineCount(), 1);
    EXPECT_EQ(QzInit(e.window.Handle(), 5, 0), QZERR_NODLLFOUND);
    EXPECT_EQ(QzIsInitialized(), 0);
    EXPECT_EQ(QzInit(e.window.Handle(), -1, 0), QZERR_NODLLFOUND);
    EXPECT_EQ(QzInit(e.window.Handle(), 0, 3), QZ_OK);
    EXPECT_EQ(QzIsInitialized(), 1);
    EXPECT_EQ(QzGetStartOptions(), 3u);
    EXPECT_EQ(QzGetMainWindow(), e.window.Handle());
}

// The second call brings another window and other options (1 instead of 0), so the checks would
// notice if a refused call still stored either of them.
TEST(KernelLifecycle, SecondInitIsRefusedAndKeepsTheFirstWindow) {
    Engine e;
    HostWindow other;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(QzInit(other.Handle(), 0, 1), QZERR_ALREADYPRESENT);
    EXPECT_EQ(QzGetMainWindow(), e.window.Handle());
    EXPECT_EQ(QzGetStartOptions(), 0u);
}

// The index is valid here, so the error differs from the one for a missing render engine. The
// refusal must also leave the engine ready for a proper start.
TEST(KernelLifecycle, WindowRefusedByTheRenderEngine) {
    Engine e;
    EXPECT_EQ(QzInit(nullptr, 0, 0), QZERR_RENDERENGINEERROR);
    EXPECT_EQ(QzIsInitialized(), 0);
    EXPECT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
}

// No folder is parsed in this test. It relies on the listener unbinding the render engines that
// earlier tests made known.
TEST(KernelLifecycle, NoRenderEngineAtAll) {
    HostWindow window;
    EXPECT_EQ(QzInit(window.Handle(), 0, 0), QZERR_NODLLFOUND);
    EXPECT_EQ(QzIsInitialized(), 0);
}

TEST(KernelLifecycle, EndDeletesEverythingAndTellsTheRenderEngine) {
    Engine e;
    CountingManager counter;
    QzRegisterNewManager(&counter);
    EXPECT_EQ(QzEnd(), QZERR_NOTINITIALIZED);
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(counter.init, 1);
    CreateQzObject("a");
    CreateQzObject("b");
    // The stub render engine reports through the environment, so the variable is removed first; a
    // value left by an earlier call would otherwise satisfy the check.
    unsetenv("KERNEL_STUB_DELETEALL");
    EXPECT_EQ(QzEnd(), QZ_OK);
    EXPECT_EQ(counter.end, 1);
    ASSERT_NE(std::getenv("KERNEL_STUB_DELETEALL"), nullptr);
    EXPECT_STREQ(std::getenv("KERNEL_STUB_DELETEALL"), "0");
    EXPECT_EQ(QzGetObject(1), nullptr);
    // Ids start over as well: the highest falls back to 0, and the first object after the next
    // start gets id 1.
    EXPECT_EQ(QzGetObjectManager()->GetHighestId(), 0u);
    EXPECT_EQ(QzEnd(), QZERR_NOTINITIALIZED);
    // The render engine stays bound and the engine starts again.
    EXPECT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(counter.init, 2);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 1u);
}

TEST(KernelLifecycle, NeitherAnEndNorTheNextStartReadsFiguresOfTheLastFrame) {
    Engine e;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    // The figures are written directly into the engine's records, so no frame has to run to
    // produce them.
    QzGetLastStats()->TotalFrameTime = 0.02f;
    QzGetLastStats()->RenderTime = 0.01f;
    QzGetLastStats()->BehaviorsExecuted = 12;
    QzGetCurrentStats()->BuildingBlockTime = 0.005f;
    const QzStats none{};
    auto readsNone = [&none] {
        QzStats stats{};
        // A nonzero value goes in first, so a QzGetProfileStats that wrote nothing would fail the
        // comparison.
        stats.RenderTime = 1.0f;
        QzGetProfileStats(&stats);
        return std::memcmp(&stats, &none, sizeof stats) == 0 &&
               std::memcmp(QzGetCurrentStats(), &none, sizeof none) == 0;
    };
    ASSERT_EQ(QzEnd(), QZ_OK);
    EXPECT_TRUE(readsNone());
    // Dirtied again while the engine is down, to show that the start clears the figures itself and
    // does not depend on the end having done so.
    QzGetLastStats()->TotalFrameTime = 0.02f;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    EXPECT_TRUE(readsNone());
}

// A manager registered before the start gets its init from QzInit, one registered later gets it at
// registration, and the late registration must not repeat it for the first.
TEST(KernelLifecycle, ManagersGetInitOnceWhenTheyRegister) {
    Engine e;
    CountingManager before;
    QzRegisterNewManager(&before);
    EXPECT_EQ(before.init, 0);
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(before.init, 1);
    CountingManager after;
    QzRegisterNewManager(&after);
    EXPECT_EQ(after.init, 1);
    EXPECT_EQ(before.init, 1);
}

// The missing level shows only in the return code: play and reset still change the flags and call
// the managers. Repeating a call in the same state calls nobody, so two plays count 1, two pauses
// count 1, and the resume brings play to 2.
TEST(KernelLifecycle, PlayPauseResetWithoutALevel) {
    CountingManager counter;
    QzRegisterNewManager(&counter);
    EXPECT_EQ(QzIsReseted(), 1);
    EXPECT_EQ(QzPlay(), QZERR_NOCURRENTLEVEL);
    EXPECT_EQ(QzIsPlaying(), 1);
    EXPECT_EQ(QzIsReseted(), 0);
    EXPECT_EQ(QzPlay(), QZ_OK);
    EXPECT_EQ(counter.play, 1);
    EXPECT_EQ(QzPause(), QZ_OK);
    EXPECT_EQ(QzPause(), QZ_OK);
    EXPECT_EQ(counter.pause, 1);
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(QzPlay(), QZ_OK);  // resumes
    EXPECT_EQ(counter.play, 2);
    EXPECT_EQ(QzReset(), QZERR_NOCURRENTLEVEL);
    EXPECT_EQ(counter.reset, 1);
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(QzIsReseted(), 1);
}

TEST(KernelLifecycle, CurrentLevelMustBeALevel) {
    QzLevel* level = CreateQzLevel("level");
    TestObject* other = new TestObject(QZCID_MESH, "mesh");
    QzSetCurrentLevel(level);
    EXPECT_EQ(QzGetCurrentLevel(), level);
    EXPECT_EQ(QzPlay(), QZ_OK);
    EXPECT_EQ(QzReset(), QZ_OK);
    // The cast passes an object whose class id is that of a mesh. The call has to reject it by
    // class, and the level set before is dropped, not kept.
    QzSetCurrentLevel(reinterpret_cast<QzLevel*>(static_cast<QzObject*>(other)));
    EXPECT_EQ(QzGetCurrentLevel(), nullptr);
    QzSetCurrentLevel(nullptr);
    EXPECT_EQ(QzGetCurrentLevel(), nullptr);
    EXPECT_EQ(QzGetCurrentScene(), nullptr);
    // Set once more so that the clear-all has a current level to drop.
    QzSetCurrentLevel(level);
    QzClearAll();
    EXPECT_EQ(QzGetCurrentLevel(), nullptr);
}

// Frames outside play return success but run no manager. Only the two frames between play and
// pause count, so pre stays at 2 through the pause and the reset.
TEST(KernelLifecycle, FrameRunsOnlyWhilePlaying) {
    CountingManager counter;
    QzRegisterNewManager(&counter);
    EXPECT_EQ(QzProcess(), QZ_OK);
    EXPECT_EQ(counter.pre + counter.post, 0);
    QzPlay();
    QzProcess();
    QzProcess();
    EXPECT_EQ(counter.pre, 2);
    EXPECT_EQ(counter.post, 2);
    QzPause();
    QzProcess();
    EXPECT_EQ(counter.pre, 2);
    QzPlay();
    QzReset();
    QzProcess();
    EXPECT_EQ(counter.pre, 2);
}

// Nothing calls QzPlay here. The debug start runs the pre-process pass, and the post-process pass
// has run by the time the debug end returns.
TEST(KernelLifecycle, DebugFrameRunsTheManagersWithoutThePlayFlag) {
    CountingManager counter;
    QzRegisterNewManager(&counter);
    EXPECT_EQ(QzProcessDebugStart(16.7f), QZ_OK);
    EXPECT_EQ(counter.pre, 1);
    EXPECT_EQ(QzProcessDebugStep(), 0);
    EXPECT_EQ(QzProcessDebugEnd(), QZ_OK);
    EXPECT_EQ(counter.post, 1);
}

TEST(KernelLifecycle, ClearAllRunsItsPassesAndClearsTheRenderEngineOnlyWhenStarted) {
    Engine e;
    CountingManager counter;
    QzRegisterNewManager(&counter);
    // Removed so that finding it set later can only come from the second clear-all. The first runs
    // with the engine down: the managers get both passes, but the render engine is not told.
    unsetenv("KERNEL_STUB_CLEARALL");
    EXPECT_EQ(QzClearAll(), QZ_OK);
    EXPECT_EQ(std::getenv("KERNEL_STUB_CLEARALL"), nullptr);
    EXPECT_EQ(counter.preClear, 1);
    EXPECT_EQ(counter.postClear, 1);
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    QzPlay();
    EXPECT_EQ(QzClearAll(), QZ_OK);
    EXPECT_NE(std::getenv("KERNEL_STUB_CLEARALL"), nullptr);
    EXPECT_EQ(QzIsPlaying(), 1);
}

TEST(KernelLifecycle, HostMessagesOnlyInInterfaceModeButConsoleAlways) {
    Engine e;
    HostWindow console;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    QzSetConsoleWnd(console.Handle());
    // Both windows record into one shared list, so clearing through either empties it for both.
    e.window.Clear();

    QzSetInterfaceMode(0);
    // Had this message been sent, it would sit in the shared list too, so the single entry found
    // below also proves that it was held back.
    EXPECT_EQ(QzSendHostMessage(QZWM_LAUNCHSCENE, 0, 0), 0);
    EXPECT_EQ(QzOutputToConsole("hello", 0), QZ_OK);
    auto messages = console.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, 1325u);
    EXPECT_EQ(messages[0].text, "hello");
    EXPECT_EQ(messages[0].wParam, 0u);

    console.Clear();
    QzSetInterfaceMode(1);
    QzSendHostMessage(QZWM_SCENEOBJECTADDED, 12, 34);
    messages = console.Messages();  // both windows record into one log
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, 1237u);
    EXPECT_EQ(messages[0].wParam, 12u);
    EXPECT_EQ(messages[0].lParam, 34);
}

TEST(KernelLifecycle, ASaveOpensWithItsStartMessageAndClosesWithItsEndMessage) {
    Engine e;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    QzSetInterfaceMode(1);
    e.window.Clear();
    zelktest::TempDir dir;
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave((dir / "saved.qcp").c_str(), 0), QZ_OK);
    auto messages = e.window.Messages();
    ASSERT_EQ(messages.size(), 1u) << "the main window hears of the save before anything is written";
    EXPECT_EQ(messages[0].message, static_cast<unsigned>(QZWM_SAVESTART));
    ASSERT_EQ(file->EndSave(), QZ_OK);
    messages = e.window.Messages();
    // Other messages may come between the two, so only the first and the last are fixed.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front().message, static_cast<unsigned>(QZWM_SAVESTART));
    EXPECT_EQ(messages.back().message, static_cast<unsigned>(QZWM_SAVEEND));
    DeleteQzFile(file);
    QzSetInterfaceMode(0);
}

// The main window follows a load object by object: each object read moves
// its progress on by one, out of the file's count.
TEST(KernelLifecycle, ALoadReportsItsProgressObjectByObject) {
    Engine e;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    zelktest::TempDir dir;
    const std::string path = (dir / "progress.qcp").string();
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    for (const char* name : {"first", "second", "third"}) file->SaveObject(CreateQzBeObject(name), 0xFFFFFFFF);
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);
    // Switched on only after the save, so that the messages collected below come from the load
    // alone.
    QzSetInterfaceMode(1);
    e.window.Clear();
    file = CreateQzFile();
    ASSERT_EQ(file->Load(path.c_str(), nullptr, 0), QZ_OK);
    DeleteQzFile(file);
    QzSetInterfaceMode(0);
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> progress;
    // The load reports under the save's progress message. wParam holds the objects read so far and
    // lParam the file's count, so three objects give 1, 2 and 3 out of 3.
    for (const auto& m : e.window.Messages())
        if (m.message == static_cast<unsigned>(QZWM_SAVEPROGRESS)) progress.emplace_back(m.wParam, m.lParam);
    EXPECT_EQ(progress, (std::vector<std::pair<std::uintptr_t, std::intptr_t>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(KernelLifecycle, ConsoleNeedsAWindow) {
    EXPECT_EQ(QzSetConsoleWnd(nullptr), QZ_OK);
    EXPECT_EQ(QzOutputToConsole("lost", 1), QZERR_INVALIDCONSOLEWINDOW);
}

// The same plug-in is copied under two file names, so only the name can cause the different
// formats. The 16-bit masks give red 5 bits, green 6 and blue 5; the 32-bit ones give each 8 and
// leave the top byte unused, with no alpha in either.
TEST(KernelLifecycle, TextureFormatFollowsTheRenderEngineTitle) {
    struct Case {
        const char* file;
        int bits;
        std::uint32_t red;
        std::uint32_t green;
        std::uint32_t blue;
    } cases[] = {{"My_D3D_Engine.so", 16, 0xF800, 0x07E0, 0x001F}, {"Wy3D_GLR.so", 32, 0x00FF0000, 0x0000FF00, 0xFF}};
    for (const Case& c : cases) {
        PluginFolder folder{{"kernel_render_full", c.file}};
        HostWindow window;
        QzParseRenderDll(folder.Path().c_str());
        // Takes the engine parsed last, whether or not the one from the previous round is still
        // listed.
        int index = QzGetRenderEngineCount() - 1;
        ASSERT_EQ(QzInit(window.Handle(), index, 0), QZ_OK) << c.file;
        WyImageDesc format{};
        QzGetDesiredTexturesVideoFormat(&format);
        EXPECT_EQ(format.BitsPerPixel, c.bits) << c.file;
        EXPECT_EQ(format.RedMask, c.red) << c.file;
        EXPECT_EQ(format.GreenMask, c.green) << c.file;
        EXPECT_EQ(format.BlueMask, c.blue) << c.file;
        EXPECT_EQ(format.AlphaMask, 0u);
        // Needed before the next round, as QzInit refuses to start an engine that is already
        // running.
        QzEnd();
    }
}

TEST(KernelLifecycle, ClockCountsFromTheEngineStart) {
    float t0 = QzGetTime();
    EXPECT_GE(t0, 0.0f);
    EXPECT_LT(t0, 60000.0f);
    float t1 = QzGetTime();
    // Two readings may fall on the same tick, so equal times pass; only a clock running backwards
    // fails.
    EXPECT_GE(t1, t0);
    EXPECT_GT(QzGetCounterFrequency(), 0);
    EXPECT_GT(QzGetCounterFactor(), 0.0f);
}

TEST(KernelLifecycle, LibraryKnowsItsOwnModule) {
    ASSERT_NE(QzGetEngineModule(), nullptr);
    char path[4096] = {};
    ASSERT_GT(GetModuleFileNameA(static_cast<HMODULE>(QzGetEngineModule()), path, sizeof path), 0u);
    // Only part of the name is compared, so the folder and the file's ending do not matter.
    EXPECT_NE(std::string(path).find("libQz2"), std::string::npos) << path;
}

TEST(KernelLifecycle, TheFirstFrameAfterAnotherInitIsMeasuredFromThatInit) {
    Engine e;
    QzTimeManager* tm = QzGetTimeManager();
    // The time manager outlives the test, so the hand clock is taken out in a destructor, which
    // also runs when an ASSERT leaves the test early.
    struct HandClock {
        QzTimeManager* tm;
        ~HandClock() { tm->SetClockSources(nullptr, nullptr); }
    } clock{tm};
    tm->SetClockSources(&Milliseconds, &Ticks);
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    gTicks = 1000000;
    // Sets the reference point; the next call then measures 500000 ticks, or 50 ms, which proves
    // that the hand clock drives the figures.
    tm->PreProcess();
    gTicks += 500000;
    tm->PreProcess();
    QzStats last{};
    QzGetProfileStats(&last);
    EXPECT_GT(last.TotalFrameTime, 0.0f);
    ASSERT_EQ(QzEnd(), QZ_OK);
    // The time spent between the two runs is no frame's.
    gTicks += 500000;
    ASSERT_EQ(QzInit(e.window.Handle(), 0, 0), QZ_OK);
    tm->PreProcess();
    QzGetProfileStats(&last);
    // If the reference point of the first run had survived, this frame would show the 50 ms spent
    // between the runs.
    EXPECT_EQ(last.TotalFrameTime, 0.0f);
}
