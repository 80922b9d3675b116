// The order in which the engine's frame, play, reset, clear-all and end
// reach the managers, the current level, its scripts and the synchro
// objects, and what they ask of the scene and service layers above the
// kernel; this program stands in for those two layers and records every
// call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSynchro.h"
#include "Qz2/QzTimeManager.h"
#include "core/QzKernelPrivate.h"
#include "core/QzStandIn.h"
#include "kernel_fixtures.h"
#include "services/QzServiceSubsystem.h"
#include "sys/crtrand.h"

using kerneltest::HostWindow;
using kerneltest::PluginFolder;
using kerneltest::TestObject;

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
void Add(const std::string& s) { Log().push_back(s); }
// Falls back to "none" for a null or unnamed object, because building a string from a null pointer
// is undefined.
std::string NameOf(QzObject* o) { return o && o->GetName() ? o->GetName() : "none"; }

// Writes one entry for each manager callback, which turns the order of the kernel's calls into
// comparable text. The kernel is given a pointer to it, so the destructor takes it off the list
// before the object is gone.
class OrderManager : public QzBaseManager {
public:
    OrderManager() { guid_ = QzGUID(0x0BDE0BDE, 1); }
    ~OrderManager() override { QzUnRegisterManager(this); }
    // Asks for exactly the nine callbacks overridden below. A new override needs its bit added
    // here as well.
    std::uint32_t GetCallbackMask() override {
        return QZMANAGER_PREPROCESS | QZMANAGER_POSTPROCESS | QZMANAGER_ONQZPLAY | QZMANAGER_ONQZRESET |
               QZMANAGER_PRECLEARALL | QZMANAGER_POSTCLEARALL | QZMANAGER_ONQZEND | QZMANAGER_ONQZINIT |
               QZMANAGER_POSTLAUNCHSCENE;
    }
    // The comma operator logs first and then yields 0 as the result; the overrides below work the
    // same way.
    QZERROR PreProcess() override { return Add("PreProcess"), 0; }
    QZERROR PostProcess() override { return Add("PostProcess"), 0; }
    QZERROR OnQzPlay() override { return Add("OnQzPlay"), 0; }
    QZERROR OnQzReset() override { return Add("OnQzReset"), 0; }
    QZERROR PreClearAll() override { return Add("PreClearAll"), 0; }
    QZERROR PostClearAll() override { return Add("PostClearAll"), 0; }
    QZERROR OnQzEnd() override { return Add("OnQzEnd"), 0; }
    QZERROR OnQzInit() override { return Add("OnQzInit"), 0; }
    // The name is read during the callback, so the entry also proves that the new scene is already
    // the current one when managers hear of the launch.
    QZERROR PostLaunchScene() override { return Add("Launched " + NameOf(QzGetCurrentScene())), 0; }
};

// The scene layer, as the kernel reaches it during these sequences.
class SequenceScene : public kerneltest::FakeRenderManager {
public:
    void RenderManagerClearAll() override { Add("RenderManagerClearAll"); }
    void CharacterFlushSecondaryAnimations(QzObject* o) override { Add("Character " + NameOf(o)); }
    // Fixed counts per mesh let a total tell how many meshes were visited: 24 faces and 16
    // vertices mean two.
    int MeshGetFaceCount(QzObject*) override { return 12; }
    int MeshGetModifierVertexCount(QzObject*) override { return 8; }
    int TextureFreeVideoMemory(QzObject* o) override { return Add("FreeTexture " + NameOf(o)), 0; }
    // An object whose name starts with a small c is given itself as parent. That is enough to
    // count as having one, so "child" is no root while "Active" is.
    QzObject* EntityGetParent(QzObject* o) override { return o->GetName() && o->GetName()[0] == 'c' ? o : nullptr; }
};

// The input manager's start.
class SequenceServices : public QzServiceSubsystem {
public:
    // Its entry in the log shows whether a start reached the input manager, and at which point.
    QZERROR InputInit(void*) override { return Add("InputInit"), 0; }
};

// A behavioral object answering a class of the scene layer, whose every
// class is a behavioral one.
class SceneObject : public QzBeObject {
public:
    SceneObject(QZ_CLASSID cid, const char* name) : QzBeObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }

private:
    QZ_CLASSID cid_;
};

// The engine's clock, driven by hand.
float gNow = 1000.0f;
// The value is not put back between cases, so they compare differences and advance it with +=
// instead of setting it.
float Now() { return gNow; }
// Gives 10000 counts for each unit of gNow, so 1017.0 becomes 10170000. The cast comes before the
// multiplication and cuts off fractions.
std::int64_t Counter() { return static_cast<std::int64_t>(gNow) * 10000; }

// A script that stays active and logs each frame it runs with its delta.
int Note(QzBehavior* b, int deltaTime) {
    Add(NameOf(b) + " " + std::to_string(deltaTime));
    return 1;
}

// Logs the reset callback.
long NoteReset(int message, QzBehavior* b, void*) {
    if (message == QZCB_RESET) Add("Reset " + NameOf(b));
    return 0;
}

struct KernelSequence : ::testing::Test {
    SequenceScene scene;
    SequenceServices services;
    QzSceneStandIn sceneStandIn{scene};
    QzServiceManagersStandIn servicesStandIn{services};
    OrderManager order;

    void SetUp() override {
        QzGetTimeManager()->SetClockSources(&Now, &Counter);
        QzRegisterNewManager(&order);
        // Comes last so that entries made while the fixture was being built and registered do not
        // show up in a case.
        Log().clear();
    }
    // Takes the hand-driven clock away again, so later code does not go on reading gNow.
    void TearDown() override { QzGetTimeManager()->SetClockSources(nullptr, nullptr); }

    // A current level playing its scene "first", with a script "script" of
    // its own that logs its frames.
    QzLevel* MakeLevel() {
        level = CreateQzLevel("level");
        first = CreateQzScene("first");
        level->AddScene(first);
        QzBehavior* script = CreateQzBehavior("script");
        script->SetFunction(&Note);
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        // The mask limits the callback to resets, which keeps other behavior messages out of the
        // log.
        script->SetCallbackFunction(&NoteReset, QZCBMASK_RESET, nullptr);
        level->AddScript(script);
        // The level has to be current before its scene is launched, since the launch entry names
        // the scene found through the current level.
        QzSetCurrentLevel(level);
        level->LaunchScene(first, 0, 0);
        // Drops what the setup itself logged; cases start from an empty record.
        Log().clear();
        return level;
    }
    QzLevel* level = nullptr;
    QzScene* first = nullptr;
};

}  // namespace

TEST_F(KernelSequence, LibraryLoadRegistersTypesEnumsAndOperations) {
    // No case step has started the engine here, so the types and operations must already be
    // present from the library's load.
    QzParameterManager* pm = QzGetParameterManager();
    EXPECT_GE(pm->ParameterNameToType("Float"), 0);
    EXPECT_GT(pm->GetOperationTypesCount(), 0);
}

TEST_F(KernelSequence, FrameOrder) {
    MakeLevel();
    QzScene* second = CreateQzScene("second");
    level->AddScene(second);
    QzPlay();
    // This frame takes up the first play's launch and the clock's starting value, so the next
    // frame's delta is measured from here.
    QzProcess();
    // Only asks for the switch. Its entry appears after the log is cleared, which shows that the
    // launch waits for the next frame.
    level->SetNextActiveScene(second, 0, 0);
    Log().clear();
    // Moves the clock from 1000 to 1017 when this case runs first; in any case the scripts must
    // see 17.
    gNow += 17.0f;
    QzProcess();
    // The managers' frame start, then the level launches its next scene,
    // then the scripts run with the frame's delta.
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreProcess", "Launched second", "script 17", "PostProcess"}));
}

TEST_F(KernelSequence, FirstPlayAfterResetStartsTheLevelOnce) {
    MakeLevel();
    EXPECT_EQ(QzPlay(), QZ_OK);
    // Pausing does not count as a reset: the second play tells the managers again but launches no
    // scene.
    QzPause();
    QzPlay();
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzPlay", "Launched first", "OnQzPlay"}));
}

TEST_F(KernelSequence, ResetOrder) {
    MakeLevel();
    QzStateObject* state = CreateQzStateObject(const_cast<char*>("s1"));
    // The state, the section and the meeting are each brought out of their starting condition, so
    // that the checks after the reset have something to see undone.
    state->EnterState();
    new TestObject(QZCID_CHARACTER, "c1");
    // Must stay out of the log: the reset hands characters to the scene layer, not body parts.
    new TestObject(QZCID_BODYPART, "not a character");
    QzCriticalSectionObject* section = CreateQzCriticalSectionObject(const_cast<char*>("k1"));
    section->EnterCriticalSection(state);
    QzSynchroObject* meeting = CreateQzSynchroObject(const_cast<char*>("y1"));
    // Two are expected but one arrives, so the meeting stays open with an arrival count that the
    // reset has to bring back to 0.
    meeting->SetRendezVousNumberOfWaiters(2);
    meeting->CanIPassRendezVous(state);
    QzPlay();
    QzProcess();
    Log().clear();
    EXPECT_EQ(QzReset(), QZ_OK);
    // The managers, the behaviors' reset callbacks, the characters; then
    // the synchro objects are back to their start and the level restarts
    // its current scene at the next frame.
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzReset", "Reset script", "Character c1"}));
    EXPECT_EQ(QzIsPlaying(), 0);
    EXPECT_EQ(state->IsStateActive(), 0);
    EXPECT_EQ(section->GetOwner(), 0u);
    EXPECT_EQ(meeting->GetRendezVousNumberOfArrivedObjects(), 0);
    // After a reset the next play acts as a first one again, so the launch entry returns without a
    // call to QzProcess.
    Log().clear();
    QzPlay();
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzPlay", "Launched first"}));
}

TEST_F(KernelSequence, ResetWithoutLevelStopsAfterTheManagers) {
    QzStateObject* state = CreateQzStateObject(const_cast<char*>("s1"));
    state->EnterState();
    new TestObject(QZCID_CHARACTER, "c1");
    QzBeObject* target = CreateQzBeObject("target");
    target->SetAsWaitingForMessages(1);
    // The message must really be posted, or the count of 0 at the end would prove nothing.
    ASSERT_NE(QzSendMessageSingle(QzGetMessageManager()->AddMessageType("Hit"), target, nullptr), nullptr);
    // Without a current level the reset stops early: the managers have been told, but the state
    // stays active and character c1 is not visited.
    EXPECT_EQ(QzReset(), QZERR_NOCURRENTLEVEL);
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzReset"}));
    EXPECT_EQ(state->IsStateActive(), 1);
    // The messages of the stopped run are dropped even so.
    EXPECT_EQ(QzGetMessageManager()->GetPostedCount(), 0);
}

TEST_F(KernelSequence, DebugFrame) {
    MakeLevel();
    // While the engine is not playing, a debug frame still runs the managers' start and end but no
    // script, which accounts for the first two log entries.
    EXPECT_EQ(QzProcessDebugStart(16.9f), QZ_OK);
    EXPECT_EQ(QzProcessDebugStep(), 0);  // not playing
    EXPECT_EQ(QzProcessDebugEnd(), QZ_OK);
    QzPlay();
    EXPECT_EQ(QzProcessDebugStart(16.9f), QZ_OK);
    int steps = 0;
    // A step that answers 0 ends the loop before steps is raised, so steps counts those that did
    // work. The limit of 100 keeps a stepper that does not finish from hanging the test.
    while (QzProcessDebugStep() && ++steps < 100) {}
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 100);
    EXPECT_EQ(QzProcessDebugEnd(), QZ_OK);
    // The delta of 16.9 reaches the script as 16, cut and not rounded.
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreProcess", "PostProcess", "OnQzPlay", "Launched first", "PreProcess",
                                               "script 16", "PostProcess"}));
    EXPECT_NE(QzGetDebugContext(), nullptr);
}

TEST_F(KernelSequence, StartEndAndClearAll) {
    PluginFolder folder{{"kernel_render_full", "engine.so"}};
    HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    // With this flag InputInit is missing from the log. The second start, with flags 0, shows it
    // ahead of the managers' own start.
    ASSERT_EQ(QzInit(window.Handle(), 0, QZSTART_NODIRECTINPUT), QZ_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzInit"}));
    Log().clear();
    QzClearAll();
    // The scene layer is cleared between the two manager callbacks, so managers can still reach
    // its objects in the first.
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreClearAll", "RenderManagerClearAll", "PostClearAll"}));
    Log().clear();
    QzEnd();
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzEnd"}));
    // The built-in enums are declared again after the end.
    EXPECT_GE(QzGetParameterManager()->ParameterNameToType("Float"), 0);
    Log().clear();
    // Starts again without a new scan, which relies on the list of render engines outliving QzEnd.
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"InputInit", "OnQzInit"}));
}

TEST_F(KernelSequence, QueriesThroughTheLayersAbove) {
    MakeLevel();
    // The level's meshes, counted by the scene layer.
    level->AddObject(new SceneObject(QZCID_MESH, "mesh"));
    level->AddObject(new SceneObject(QZCID_PATCHMESH, "patch"));
    new SceneObject(QZCID_MESH, "not in the level");
    // The textures join no level. Freeing goes through the object manager instead and must reach
    // both in the order of creation.
    new TestObject(QZCID_TEXTURE, "t1");
    new TestObject(QZCID_TEXTURE, "t2");
    auto* active = new SceneObject(QZCID_3DENTITY, "Active");
    auto* child = new SceneObject(QZCID_3DENTITY, "child");
    first->AddObjectToScene(active, 0);
    first->AddObjectToScene(child, 0);
    // The flags are set before the launch below, and the later checks expect Active to be active
    // and child not.
    first->SetObjectFlags(active, QZ_SCENEOBJECT_ACTIVE);
    first->SetObjectFlags(child, 0);
    level->LaunchScene(first, 0, 0);

    // Two meshes belong to the level, the patch mesh included: 2 x 12 = 24 faces and 2 x 8 = 16
    // vertices. The third mesh exists outside the level and must not raise the totals.
    ComputeFacesAndVerticesCount();
    for (const QzStats* stats : {QzGetCurrentStats(), QzGetLastStats()}) {
        EXPECT_EQ(stats->FaceCount, 24);
        EXPECT_EQ(stats->VertexCount, 16);
    }

    EXPECT_NE(active->IsActiveInCurrentScene(), 0);
    EXPECT_EQ(child->IsActiveInCurrentScene(), 0);
    // A null scene answers 0 even for an object that is active in the current one.
    EXPECT_EQ(active->IsActiveInScene(nullptr), 0);

    Log().clear();
    QzGetObjectManager()->FreeTexturesVideoMemory();
    EXPECT_EQ(Log(), (std::vector<std::string>{"FreeTexture t1", "FreeTexture t2"}));

    QzObjectArray roots;
    QzFindRootEntities(&roots);
    ASSERT_EQ(roots.GetCount(), 1);
    EXPECT_EQ(roots.PositionFind(0), active);
}

TEST_F(KernelSequence, TickCountsPlayingTimeOnly) {
    MakeLevel();
    QzPlay();
    QzProcess();
    // Taken after one full frame, so the difference covers exactly the 100 units added next.
    int start = QzGetTick();
    gNow += 100.0f;
    QzProcess();
    EXPECT_EQ(QzGetTick() - start, 100);
}

TEST_F(KernelSequence, SecureGuidAvoidsDeclarationsAndParameterTypes) {
    // The same seed repeats the same draws, so the three guids recorded here are the candidates
    // met again after each new seed.
    crt_srand(5);
    QzGUID first = QzGetSecureGuid();
    QzGUID second = QzGetSecureGuid();
    QzGUID third = QzGetSecureGuid();
    QzObjectDeclaration* declaration = CreateQzObjectDeclaration("declared");
    declaration->SetGuid(first);
    QzGetPrototypeDeclarationList()->InsertRear(declaration);
    // The generator draws first again, finds it declared and moves on to second.
    crt_srand(5);
    EXPECT_EQ(QzGetSecureGuid(), second);
    QzParameterManager* pm = QzGetParameterManager();
    ASSERT_EQ(QzRegisterNewStructure(second, "Taken", "A", pm->ParameterNameToGuid("Float")), QZ_OK);
    // Now first belongs to a declaration and second to a parameter type, so both are passed over
    // and third is the answer.
    crt_srand(5);
    EXPECT_EQ(QzGetSecureGuid(), third);
}

TEST_F(KernelSequence, SecureGuidPacksFourDrawsIntoItsWords) {
    crt_srand(9);
    std::uint32_t v[4];
    // Each draw is cut to 16 bits so that two of them fill one 32-bit word.
    for (std::uint32_t& x : v) x = static_cast<std::uint32_t>(crt_rand()) & 0xFFFF;
    crt_srand(9);
    // The earlier draw of a pair goes into the low half: draws 1, 2, 3, 4 would give the words
    // 0x00020001 and 0x00040003.
    EXPECT_EQ(QzGetSecureGuid(), QzGUID(v[0] | (v[1] << 16), v[2] | (v[3] << 16)));
}
