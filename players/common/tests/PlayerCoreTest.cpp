// The player core on the real engine and render engine, on headless
// windows: the choice of render engine, the start and its failures, the
// level set-up of loaded compositions, pacing with a clock the test drives,
// reset, picking, progress and the failure bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PlayerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "WyColor.h"
#include "player/PlayerCore.h"

namespace fs = std::filesystem;
using playertest::PlayerFolder;

namespace {

constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};

class Core : public ::testing::Test {
protected:
    // The render engines, plug-ins and player folder of a test are its own:
    // each is listed for the life of the process (or the library), and a
    // folder of one test is gone by the next.
    void TearDown() override {
        if (QzIsInitialized()) QzEnd();
        QzUnbindRenderEngine();
        QzGetSaveLoadManager()->Reset();
        CPlayerCore::SetPlayerFolder("");
    }
    void Use(const PlayerFolder& folder) {
        CPlayerCore::SetPlayerFolder(folder.Path());
        QzParseRenderDll((folder.Path() + "RenderEngines").c_str());
    }
    // Starts `core` reading from `folder` on a host window of its own,
    // `size` pixels square; with `level`, a level of that name and its own
    // scene is made. The window, or null where the engine did not start: the
    // test stops the engine and destroys the window.
    HWND Start(const PlayerFolder& folder, CPlayerCore& core, int size, const char* level = nullptr) {
        Use(folder);
        HWND host = playertest::HostWindow(size, size);
        core.SetWindow(host);
        if (!core.Start()) return nullptr;
        if (level) CreateQzLevel(level)->CreateLevelScene();
        return host;
    }
    static bool InLevel(QzLevel* level, QzObject* o) {
        for (int i = 0; i < level->GetObjectCount(); ++i)
            if (level->GetObjectA(i) == o) return true;
        return false;
    }
    static std::string Save(const PlayerFolder& folder, const char* name, std::initializer_list<QzObject*> objects) {
        QzObjectArray array;
        for (QzObject* o : objects) array.InsertRear(o);
        const std::string path = (folder / name).string();
        EXPECT_EQ(QzSave(path.c_str(), nullptr, &array, 0), QZ_OK);
        return path;
    }
};

TEST_F(Core, TheFirstRenderEngineNamedD3dIsChosenElseTheFirst) {
    struct Case {
        std::vector<std::string> files;
        std::string chosen;
    };
    const Case cases[] = {{{"Wy3D_GLR.so", "x_D3D.so"}, "x_d3d"}, {{"Wy3D_GLR.so", "other.so"}, ""}};
    for (const Case& c : cases) {
        QzUnbindRenderEngine();  // the list of render engines starts empty
        zelktest::TempDir dir;
        for (const std::string& f : c.files)
            fs::create_symlink(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", dir / f);
        // The render engine finds its OpenGL driver beside itself.
        fs::create_symlink(zelktest::BinDir() / "RenderEngines" / "Fendrel.so", dir / "Fendrel.so");
        QzParseRenderDll(dir.Path().string().c_str());
        ASSERT_EQ(QzGetRenderEngineCount(), 2);
        int chosen = CPlayerCore::ChooseRenderEngine();
        if (c.chosen.empty()) {
            EXPECT_EQ(chosen, 0);
        } else {
            EXPECT_EQ(QzGetRenderEngineDescription(chosen)->FileTitle, c.chosen);
        }
    }
}

TEST_F(Core, AFailingInitShows3dFailedAndTheInstanceNeverRetries) {
    PlayerFolder folder(false);  // no render engine to bind
    Use(folder);
    ASSERT_TRUE(playertest::WriteSolidBitmap(folder / "3dfailed.bmp", 20, 10, RGB(0, 0, 255)));
    HWND host = playertest::HostWindow(100, 50);
    CPlayerCore core(PlayerSettings::Control());
    core.SetWindow(host);
    EXPECT_FALSE(core.Start());
    EXPECT_FALSE(core.StoppedEarly()) << "the control's start failed in the engine's start";
    EXPECT_EQ(core.GetState(), PLAYER_3D_FAILED);
    EXPECT_EQ(core.FailureBitmap(), "3dfailed.bmp");
    EXPECT_EQ(QzIsInitialized(), 0);
    // Render engines appear; the instance still does not start.
    QzParseRenderDll((zelktest::BinDir() / "RenderEngines").string().c_str());
    ASSERT_GT(QzGetRenderEngineCount(), 0);
    EXPECT_FALSE(core.Start());
    EXPECT_TRUE(core.StoppedEarly());
    EXPECT_EQ(QzIsInitialized(), 0) << "no second QzInit";
    HDC dc = GetDC(host);
    core.PaintFailure(dc);
    ReleaseDC(host, dc);
    EXPECT_EQ(playertest::ReadClient(host).At(50, 25), 0x0000FFu) << "3dfailed.bmp is shown";
    DestroyWindow(host);
}

TEST_F(Core, AnUnknownPlayerFolderFailsTheStartInsteadOfLoadingFromTheWorkingDirectory) {
    QzParseRenderDll((zelktest::BinDir() / "RenderEngines").string().c_str());
    CPlayerCore::SetPlayerFolder("");
    HWND host = playertest::HostWindow(100, 50);
    CPlayerCore core(PlayerSettings::Plugin());
    core.SetWindow(host);
    EXPECT_FALSE(core.Start());
    EXPECT_TRUE(core.StoppedEarly()) << "the plug-in's engine start comes before its stop test";
    EXPECT_EQ(core.GetState(), PLAYER_3D_FAILED);
    EXPECT_EQ(QzIsInitialized(), 0);
    DestroyWindow(host);
}

TEST_F(Core, ASecondInstanceShowsCannotRunWithoutCallingQzInit) {
    PlayerFolder folder;
    Use(folder);
    ASSERT_TRUE(playertest::WriteSolidBitmap(folder / "cannotrun.bmp", 20, 10, RGB(255, 0, 0)));
    for (PlayerSettings settings : {PlayerSettings::Control(), PlayerSettings::Plugin()}) {
        HWND first = playertest::HostWindow(64, 64), second = playertest::HostWindow(100, 50);
        CPlayerCore a(settings), b(settings);
        a.SetWindow(first);
        b.SetWindow(second);
        ASSERT_TRUE(a.Start());
        EXPECT_NE(a.GetRenderContext(), nullptr);
        EXPECT_FALSE(a.StoppedEarly());
        EXPECT_FALSE(b.Start());
        EXPECT_TRUE(b.StoppedEarly());
        EXPECT_EQ(b.GetState(), PLAYER_CANNOT_RUN) << "a second QzInit would have failed with 3D_FAILED";
        EXPECT_EQ(b.GetRenderContext(), nullptr);
        HDC dc = GetDC(second);
        b.PaintFailure(dc);
        ReleaseDC(second, dc);
        EXPECT_EQ(playertest::ReadClient(second).At(50, 25), 0xFF0000u);
        a.StopEngine(true);
        EXPECT_EQ(QzIsInitialized(), 0);
        DestroyWindow(first);
        DestroyWindow(second);
    }
}

// The engine's main window is the top of the chain of windows that holds
// the player, however deep the player sits.
TEST_F(Core, TheEnginesMainWindowIsTheTopOfThePlayersWindowChain) {
    PlayerFolder folder;
    Use(folder);
    for (PlayerSettings settings : {PlayerSettings::Control(), PlayerSettings::Plugin()}) {
        HWND top = playertest::HostWindow(200, 100);
        HWND middle = CreateWindowEx(0, "PlayerTestHost", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 80, top, nullptr,
                                     nullptr, nullptr);
        HWND player = CreateWindowEx(0, "PlayerTestHost", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, middle, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(player, nullptr);
        CPlayerCore core(settings);
        core.SetWindow(player);
        ASSERT_TRUE(core.Start());
        EXPECT_EQ(QzGetMainWindow(), static_cast<void*>(top));
        core.StopEngine(true);
        DestroyWindow(top);
    }
}

TEST_F(Core, LevelSetUpOfLoadedCompositions) {
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Control());
    HWND host = Start(folder, core, 64);
    ASSERT_NE(host, nullptr) << "the engine starts";

    // Without a level: a level "The Level" with its own scene holds the objects.
    const std::string plain = Save(folder, "plain.qcp", {CreateQz3dEntity("box"), CreateQzLight("sun")});
    QzClearAll();
    QzMaterial* background = core.GetRenderContext()->GetBackgroundMaterial();
    ASSERT_NE(background, nullptr);
    background->SetDiffuse(0xFFFFFFFFul);
    ASSERT_EQ(core.LoadComposition(plain.c_str()), 1);
    WyColor ground;
    background->GetDiffuse(&ground);
    EXPECT_EQ(ground.r, 0.0f) << "the composition is shown on black";
    EXPECT_EQ(ground.g, 0.0f);
    EXPECT_EQ(ground.b, 0.0f);
    EXPECT_EQ(ground.a, 0.0f);
    QzLevel* level = QzGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->GetName(), "The Level");
    EXPECT_NE(level->GetLevelScene(), nullptr);
    EXPECT_NE(QzGetObjectByNameAndParentClass("box", QZCID_3DENTITY, nullptr), nullptr);
    EXPECT_TRUE(InLevel(level, QzGetObjectByNameAndParentClass("box", QZCID_3DENTITY, nullptr)));
    EXPECT_EQ(level->GetRenderContext(0), core.GetRenderContext());

    // Two levels: the last becomes current, the first is not one of its objects.
    QzLevel* first = CreateQzLevel("first");
    QzLevel* second = CreateQzLevel("second");
    QzCurve* path = CreateQzCurve("path");
    path->Show(1);
    const std::string two = Save(folder, "two.qcp", {first, second, path});
    ASSERT_EQ(core.LoadComposition(two.c_str()), 1);
    level = QzGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->GetName(), "second");
    QzObject* loadedFirst = QzGetObjectByNameAndParentClass("first", QZCID_LEVEL, nullptr);
    ASSERT_NE(loadedFirst, nullptr);
    EXPECT_FALSE(InLevel(level, loadedFirst));
    auto* curve = static_cast<QzCurve*>(QzGetObjectByNameAndParentClass("path", QZCID_CURVE, nullptr));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->IsVisible(), 0) << "curves are hidden after the load";
    // The control also switches fog off.
    EXPECT_EQ(core.GetRenderContext()->GetFogMode(), WYFOG_NONE);

    // A file that cannot be read fails, and (control) leaves the engine up.
    EXPECT_EQ(core.LoadComposition((folder / "missing.qcp").string().c_str()), 0);
    EXPECT_NE(core.GetRenderContext(), nullptr);
    core.StopEngine(true);
    DestroyWindow(host);
}

// A level saved while another of its scenes was current: the player launches
// the level's own scene from the states its members start from, not as they
// were left when the scene was last played.
TEST_F(Core, TheLevelSceneStartsFromItsInitialStates) {
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Control());
    HWND host = Start(folder, core, 64);
    ASSERT_NE(host, nullptr) << "the engine starts";

    QzLevel* saved = CreateQzLevel("played");
    QzScene* own = saved->GetLevelScene();
    ASSERT_NE(own, nullptr);
    QzScene* elsewhere = CreateQzScene("elsewhere");
    ASSERT_EQ(saved->AddScene(elsewhere), QZ_OK);
    Qz3dEntity* box = CreateQz3dEntity("start box");
    ASSERT_EQ(saved->AddObject(box), QZ_OK);
    box->SetPosition(1, 2, 3);
    own->SetObjectFlags(box, own->GetObjectFlags(box) | 2u);
    own->SetObjectInitialValue(box, box->SaveState(0xFFFFFFFFu));
    ASSERT_EQ(saved->LaunchScene(nullptr, 1, 1), QZ_OK);
    box->SetPosition(9, 9, 9);
    ASSERT_EQ(saved->LaunchScene(elsewhere, 1, 1), QZ_OK);
    const std::string path = Save(folder, "played.qcp", {saved, elsewhere, box});
    QzClearAll();

    ASSERT_EQ(core.LoadComposition(path.c_str()), 1);
    QzLevel* level = QzGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetCurrentScene(), level->GetLevelScene());
    auto* loaded = static_cast<Qz3dEntity*>(QzGetObjectByNameAndParentClass("start box", QZCID_3DENTITY, nullptr));
    ASSERT_NE(loaded, nullptr);
    WyVector at;
    loaded->GetPosition(&at);
    EXPECT_EQ(at, WyVector(1, 2, 3));
    core.StopEngine(true);
    DestroyWindow(host);
}

// A composition of 20,000 groups each holding the next, every hundredth also
// holding one shared object, is set up and plays its first frame; every
// group is in the level's scene as often as it is reached (once in its own
// right, once more from each group above it), and the shared object as often
// as the groups holding it are reached, and once more. Each group's own addition walked the rest of the
// chain: 20,000 groups took minutes.
TEST_F(Core, AChainOfGroupsIsSetUpAndPlaysItsFirstFrame) {
    constexpr int kDepth = 20000;
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Control());
    HWND host = Start(folder, core, 32);
    ASSERT_NE(host, nullptr) << "the engine starts";
    {
        QzObjectArray array;
        QzBeObject* shared = CreateQzBeObject("shared");
        QzGroup* above = nullptr;
        for (int i = 0; i < kDepth; ++i) {
            QzGroup* g = CreateQzGroup(("group " + std::to_string(i)).c_str());
            if (i % 100 == 0) g->AddObject(shared);
            if (above) above->AddObject(g);
            array.InsertRear(g);
            above = g;
        }
        array.InsertRear(shared);
        const std::string path = (folder / "chain.qcp").string();
        ASSERT_EQ(QzSave(path.c_str(), nullptr, &array, 0xFFFFFFFF), QZ_OK);
        QzClearAll();
        ASSERT_EQ(core.LoadComposition(path.c_str()), 1);
    }
    playertest::FrameCounter frames;
    core.Play();
    ASSERT_TRUE(frames.WaitFrames(1));
    core.Pause();

    QzScene* scene = QzGetCurrentLevel()->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetObjectCount(), kDepth + 1);
    std::vector<bool> seen(kDepth);
    std::string wrong;
    for (int i = 0; i < scene->GetObjectCount() && wrong.empty(); ++i) {
        QzObject* o = scene->GetObjectA(i);
        const std::int16_t count = scene->GetObjectDescriptor(o)->refCount;
        const std::string name = o->GetName();
        if (o->GetClassID() != QZCID_GROUP) {
            // Once in its own right, then i + 1 times through each group i
            // that holds it.
            std::uint64_t reached = 1;
            for (int k = 0; k < kDepth; k += 100) reached += static_cast<std::uint64_t>(k) + 1;
            if (name != "shared" || count != static_cast<std::int16_t>(reached))
                wrong = name + " counted " + std::to_string(count);
            continue;
        }
        const int depth = std::stoi(name.substr(name.find(' ') + 1));
        if (seen[static_cast<std::size_t>(depth)] || count != static_cast<std::int16_t>(depth + 1))
            wrong = name + " counted " + std::to_string(count);
        seen[static_cast<std::size_t>(depth)] = true;
    }
    EXPECT_EQ(wrong, "");
    core.StopEngine(true);
    DestroyWindow(host);
}

// The engine calls a player makes, as its managers hear them.
class EngineCalls : public QzBaseManager {
public:
    EngineCalls() {
        guid_ = QzGUID{0x7E57CA11u, 0x43414C4Cu};
        QzRegisterNewManager(this);
    }
    ~EngineCalls() override { QzUnRegisterManager(this); }
    EngineCalls(const EngineCalls&) = delete;
    EngineCalls& operator=(const EngineCalls&) = delete;
    std::uint32_t GetCallbackMask() override {
        return QZMANAGER_ONQZRESET | QZMANAGER_ONQZPLAY | QZMANAGER_ONQZPAUSE | QZMANAGER_PRECLEARALL |
               QZMANAGER_ONQZEND | QZMANAGER_PRELOAD | QZMANAGER_POSTLOAD | QZMANAGER_PRELAUNCHSCENE;
    }
    QZERROR OnQzReset() override { return Add("reset"); }
    QZERROR OnQzPlay() override { return Add("play"); }
    QZERROR OnQzPause() override { return Add("pause"); }
    QZERROR PreClearAll() override { return Add("clear"); }
    QZERROR OnQzEnd() override { return Add("end"); }
    QZERROR PreLoad() override { return Add("load"); }
    QZERROR PostLoad() override {
        if (afterLoad) afterLoad();
        return QZ_OK;
    }
    QZERROR PreLaunchScene() override { return Add("launch"); }
    // The calls heard since the last time it was asked, one word each.
    std::string Take() { return std::exchange(heard_, std::string()); }
    std::function<void()> afterLoad;

private:
    QZERROR Add(const char* call) {
        heard_ += heard_.empty() ? call : std::string(" ") + call;
        return QZ_OK;
    }
    std::string heard_;
};

// What differs between the control and the plug-in, seen from the engine
// and the windows: the calls around a load and an engine stop, the
// place of the player's context among the level's, what a resize shows and
// how full screen ends.
TEST_F(Core, TheTwoPlayersDifferAsTheirSettingsSay) {
    PlayerFolder folder;
    Use(folder);
    struct Case {
        const char* name;
        PlayerSettings settings;
        const char* loadCalls;
        const char* stopCalls;
        int contextIndex;       // of the player's context in the level's list
        bool resizePresents;    // without a render thread
        bool desktopRepainted;  // when full screen ends
    };
    const Case cases[] = {
        {"control", PlayerSettings::Control(), "reset clear load reset launch", "reset clear end", 0, true, false},
        {"plug-in", PlayerSettings::Plugin(), "pause clear load reset launch reset play launch", "clear end", 1, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND host = playertest::HostWindow(64, 64), other = playertest::HostWindow(16, 16, "Other");
        CPlayerCore core(c.settings);
        core.SetWindow(host);
        ASSERT_TRUE(core.Start());
        QzRenderContext* context = core.GetRenderContext();
        const std::string path = Save(folder, "level.qcp", {CreateQzLevel("saved")});
        QzClearAll();
        // A context of another window already in the loaded level shows
        // where the player puts its own.
        QzRenderContext* second = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 16, 16}, other, "Second");
        ASSERT_NE(second, nullptr);
        EngineCalls calls;
        calls.afterLoad = [&] {
            if (auto* saved = static_cast<QzLevel*>(QzGetObjectByNameAndParentClass("saved", QZCID_LEVEL, nullptr)))
                saved->AddRenderContext(second, 1);
        };
        QzPlay();
        calls.Take();

        // Loaded on the window's own thread, the player's window takes the
        // keyboard and becomes the active window.
        SetActiveWindow(other);
        SetFocus(other);
        ASSERT_EQ(core.LoadComposition(path.c_str()), 1);
        EXPECT_EQ(GetFocus(), host);
        EXPECT_EQ(GetActiveWindow(), host);
        EXPECT_EQ(calls.Take(), c.loadCalls);
        EXPECT_EQ(QzIsPlaying() != 0, c.settings.playAfterLoad);
        QzLevel* level = QzGetCurrentLevel();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->GetRenderContextCount(), 2);
        EXPECT_EQ(level->GetRenderContext(c.contextIndex), context);
        QzPause();

        // A resize without a render thread: the control presents the
        // context's frame over what the window showed, the plug-in does not.
        RECT client{0, 0, 64, 64};
        HDC dc = GetDC(host);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(host, dc);
        ASSERT_EQ(playertest::ReadClient(host).At(32, 32), 0xFFFFFFu);
        core.Resize(64, 64);
        EXPECT_EQ(playertest::ReadClient(host).At(32, 32) != 0xFFFFFFu, c.resizePresents);

        // Full screen holds the mouse; leaving it lets go, and the plug-in
        // has every window of the desktop repainted.
        ASSERT_EQ(core.GoFullScreen(), 1);
        if (core.IsFullScreen()) {
            EXPECT_EQ(GetCapture(), host);
            // Escape held during a frame asks the player's window to leave
            // full screen, with the character a key press would give it.
            MSG m;
            while (PeekMessage(&m, host, WM_CHAR, WM_CHAR, PM_REMOVE)) {}
            WinInjectKey(VK_ESCAPE, true);
            core.Step();
            WinInjectKey(VK_ESCAPE, false);
            bool escape = false;
            while (PeekMessage(&m, host, WM_CHAR, WM_CHAR, PM_REMOVE)) escape = escape || m.wParam == 27;
            EXPECT_TRUE(escape);
            ValidateRect(other, nullptr);
            ASSERT_EQ(core.StopFullScreen(), 1);
            EXPECT_EQ(core.IsFullScreen(), 0);
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(GetUpdateRect(other, nullptr, FALSE) != 0, c.desktopRepainted);
            core.StopRenderThread();
        } else {
            ADD_FAILURE() << "no full screen on this display";
        }

        calls.Take();
        core.StopEngine(false);
        EXPECT_EQ(calls.Take(), c.stopCalls);
        DestroyWindow(other);
        DestroyWindow(host);
    }
}

TEST_F(Core, TheRenderThreadPadsEachFrameToThePeriod) {
    PlayerFolder folder;
    Use(folder);
    struct Case {
        PlayerSettings settings;
        DWORD frame;
        DWORD sleep;  // 0: none
    };
    const Case cases[] = {{PlayerSettings::Control(), 10, 23},
                          {PlayerSettings::Plugin(), 10, 6},
                          {PlayerSettings::Control(), 40, 0},
                          {PlayerSettings::Plugin(), 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.settings.framePeriod) + " ms period, " + std::to_string(c.frame) + " ms frame");
        HWND host = playertest::HostWindow(32, 32);
        playertest::TestClock clock;
        CPlayerCore core(c.settings, clock);
        core.SetWindow(host);
        ASSERT_TRUE(core.Start());
        CreateQzLevel("empty")->CreateLevelScene();
        playertest::FrameCounter frames([&](int) { clock.Advance(c.frame); });
        QzSetCurrentLevel(static_cast<QzLevel*>(QzGetObjectByNameAndParentClass("empty", QZCID_LEVEL, nullptr)));
        core.Play();
        ASSERT_TRUE(frames.WaitFrames(5));
        core.Pause();
        EXPECT_EQ(QzIsPlaying(), 0);
        EXPECT_FALSE(core.HasRenderThread());
        const std::vector<DWORD> sleeps = clock.Sleeps();
        if (c.sleep) {
            ASSERT_GE(sleeps.size(), 4u);
            for (DWORD s : sleeps) EXPECT_EQ(s, c.sleep);
        } else {
            EXPECT_TRUE(sleeps.empty()) << "a frame longer than the period is followed at once";
        }
        core.StopEngine(true);
        DestroyWindow(host);
    }
}

TEST_F(Core, EachFrameIsHandedItsNumberCountedFromOne) {
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Control());
    HWND host = Start(folder, core, 32, "numbered");
    ASSERT_NE(host, nullptr) << "the engine starts";
    std::mutex lock;
    std::vector<int> handed;
    playertest::FrameCounter frames([&](int n) {
        std::lock_guard<std::mutex> hold(lock);
        handed.push_back(n);
    });
    QzSetCurrentLevel(static_cast<QzLevel*>(QzGetObjectByNameAndParentClass("numbered", QZCID_LEVEL, nullptr)));
    core.Play();
    ASSERT_TRUE(frames.WaitFrames(3));
    core.Pause();
    {
        std::lock_guard<std::mutex> hold(lock);
        ASSERT_FALSE(handed.empty());
        for (std::size_t i = 0; i < handed.size(); ++i) EXPECT_EQ(handed[i], static_cast<int>(i) + 1);
        EXPECT_EQ(handed.back(), frames.Frames()) << "the last number handed is the count";
    }
    core.StopEngine(true);
    DestroyWindow(host);
}

TEST_F(Core, ResetLeavesTheEnginePausedOnOneFrameWithoutAThread) {
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Control());
    HWND host = Start(folder, core, 32, "level");
    ASSERT_NE(host, nullptr) << "the engine starts";
    QzSetCurrentLevel(static_cast<QzLevel*>(QzGetObjectByNameAndParentClass("level", QZCID_LEVEL, nullptr)));
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "while playing" : "while paused");
        playertest::FrameCounter frames;
        if (playing) {
            core.Play();
            ASSERT_TRUE(frames.WaitFrames(2));
            core.Play();  // playing already: nothing changes
            EXPECT_TRUE(core.HasRenderThread());
        }
        const int before = frames.Frames();
        core.Reset();
        EXPECT_EQ(frames.Frames(), before + 1) << "one frame of the composition runs";
        EXPECT_EQ(QzIsPlaying(), 0);
        EXPECT_FALSE(core.HasRenderThread());
        core.Pause();  // paused already: nothing changes
        EXPECT_EQ(frames.Frames(), before + 1);
    }
    core.StopEngine(true);
    DestroyWindow(host);
}

TEST_F(Core, PickingSendsTheMessageToTheObjectUnderThePoint) {
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Control());
    HWND host = Start(folder, core, 64);
    ASSERT_NE(host, nullptr) << "the engine starts";
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("grey"));
    Qz3dEntity* box = CreateQz3dEntity("box");
    box->SetCurrentMesh(playertest::Cube("cube", 1.0f, m));
    box->SetPosition(0.0f, 0.0f, 5.0f);
    const std::string path = Save(folder, "box.qcp", {box});
    ASSERT_EQ(core.LoadComposition(path.c_str()), 1);
    core.Reset();  // one frame drawn: the device knows its view
    QzMessageManager* messages = QzGetMessageManager();
    const int before = messages->GetPostedCount();
    core.PickAndSend(1, 1, "OnClick");
    EXPECT_EQ(messages->GetPostedCount(), before) << "a click on no object sends nothing";
    core.PickAndSend(32, 32, "OnClick");
    ASSERT_EQ(messages->GetPostedCount(), before + 1);
    EXPECT_GE(messages->AddMessageType("OnClick"), 0);
    core.StopEngine(true);
    DestroyWindow(host);
}

TEST_F(Core, ProgressIsWrittenOnlyAboveZeroAndOnlyIntoALevelThatHasIt) {
    PlayerFolder folder;
    CPlayerCore core(PlayerSettings::Plugin());
    HWND host = Start(folder, core, 32);
    ASSERT_NE(host, nullptr) << "the engine starts";
    core.SetProgress(0.5f);  // no level: nothing happens
    QzLevel* level = CreateQzLevel("loading");
    QzSetCurrentLevel(level);
    core.SetProgress(0.5f);  // a level without the attribute: nothing happens
    const int type = QzGetAttributeManager()->RegisterNewAttributeType("Progress", kFloat, QZCID_LEVEL, 0);
    QzObjectAttributes::SetAttribute(level, type);
    QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(level, "Progress");
    ASSERT_NE(p, nullptr);
    float v = -1.0f;
    p->SetValue(&v, 0);
    core.SetProgress(0.0f);
    p->GetValue(&v);
    EXPECT_EQ(v, -1.0f) << "0 is not written";
    core.SetProgress(0.25f);
    p->GetValue(&v);
    EXPECT_EQ(v, 0.25f);
    core.StopEngine(true);
    DestroyWindow(host);
}

TEST_F(Core, FailureBitmapsAreScaledOrCentredAndFramed) {
    PlayerFolder folder;
    CPlayerCore::SetPlayerFolder(folder.Path());
    const COLORREF blue = RGB(0, 0, 255);
    ASSERT_TRUE(playertest::WriteSolidBitmap(folder / "big.bmp", 200, 100, blue));
    ASSERT_TRUE(playertest::WriteSolidBitmap(folder / "small.bmp", 40, 20, blue));
    ASSERT_TRUE(playertest::WriteSolidBitmap(folder / "wide.bmp", 100, 20, blue));
    struct Case {
        const char* file;  // copied to the state's bitmap, or null for none
        PlayerSettings settings;
        RECT picture;  // where the bitmap shows (right and bottom exclusive); empty: none
        std::uint32_t outside;
    };
    const std::uint32_t white = 0xFFFFFF;
    const Case cases[] = {
        {"big.bmp", PlayerSettings::Control(), {1, 0, 99, 49}, white},
        {"small.bmp", PlayerSettings::Control(), {30, 15, 70, 35}, white},
        {"small.bmp", PlayerSettings::Plugin(), {30, 15, 70, 35}, white},
        {"wide.bmp", PlayerSettings::Control(), {0, 15, 100, 35}, white},  // as wide as the window: not scaled
        {nullptr, PlayerSettings::Control(), {0, 0, 0, 0}, 0x000000},
        {nullptr, PlayerSettings::Plugin(), {0, 0, 0, 0}, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "no file") + " frame " +
                     std::to_string(c.settings.frameColor & 0xFF));
        fs::remove(folder / "unable.bmp");
        if (c.file) fs::copy_file(folder / c.file, folder / "unable.bmp");
        HWND host = playertest::HostWindow(100, 50);
        CPlayerCore core(c.settings);
        core.SetWindow(host);
        core.SetState(PLAYER_UNABLE);
        HDC dc = GetDC(host);
        core.PaintFailure(dc);
        ReleaseDC(host, dc);
        playertest::Pixels px = playertest::ReadClient(host);
        ASSERT_EQ(px.width, 100);
        ASSERT_EQ(px.height, 50);
        const std::uint32_t frame = playertest::Rgb(c.settings.frameColor);
        const bool framed = c.file || !c.settings.missingBitmapBlack;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool edge = x == 0 || y == 0 || x == 99 || y == 49;
                std::uint32_t want = c.outside;
                if (x >= c.picture.left && x < c.picture.right && y >= c.picture.top && y < c.picture.bottom)
                    want = playertest::Rgb(blue);
                if (edge && framed) want = frame;
                if (px.At(x, y) != want) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px.At(x, y) << " not " << want;
                    y = 50;
                    break;
                }
            }
        DestroyWindow(host);
    }
}

}  // namespace
