// The order in which the kernel calls the subsystems above it during the
// frame, play, reset, clear-all, end and library load. The test program
// stands in for those subsystems through the kernel's link points and
// records every call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzTimeManager.h"
#include "core/QzKernelLinks.h"
#include "kernel_fixtures.h"
#include "sys/crtrand.h"

using kerneltest::HostWindow;
using kerneltest::PluginFolder;
using kerneltest::TestObject;

namespace {

// Never destroyed: the engine library calls some link points while it
// unloads, after this program's own objects are gone.
std::vector<std::string>& Log() {
    static auto* log = new std::vector<std::string>;
    return *log;
}
void Add(const std::string& s) { Log().push_back(s); }

// Written while the engine library loads, before any constructor of this
// program runs: plain zero-initialised data only.
int gLoadOrder[3];
int gLoadCount;

QzObject* gScene;

class OrderManager : public QzBaseManager {
public:
    OrderManager() { guid_ = QzGUID(0x0BDE0BDE, 1); }
    ~OrderManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override {
        return QZMANAGER_PREPROCESS | QZMANAGER_POSTPROCESS | QZMANAGER_ONQZPLAY | QZMANAGER_ONQZRESET |
               QZMANAGER_PRECLEARALL | QZMANAGER_POSTCLEARALL | QZMANAGER_ONQZEND | QZMANAGER_ONQZINIT;
    }
    QZERROR PreProcess() override { return Add("PreProcess"), 0; }
    QZERROR PostProcess() override { return Add("PostProcess"), 0; }
    QZERROR OnQzPlay() override { return Add("OnQzPlay"), 0; }
    QZERROR OnQzReset() override { return Add("OnQzReset"), 0; }
    QZERROR PreClearAll() override { return Add("PreClearAll"), 0; }
    QZERROR PostClearAll() override { return Add("PostClearAll"), 0; }
    QZERROR OnQzEnd() override { return Add("OnQzEnd"), 0; }
    QZERROR OnQzInit() override { return Add("OnQzInit"), 0; }
};

QzLevel* MakeLevel() {
    QzObject* level = new TestObject(QZCID_LEVEL, "level");
    QzSetCurrentLevel(reinterpret_cast<QzLevel*>(level));
    return QzGetCurrentLevel();
}

}  // namespace

// ---- the link points, as the subsystems above the kernel provide them ----

void QzRegisterBuiltInParameterTypes() { gLoadOrder[gLoadCount++ % 3] = 1; }
void QzRegisterBuiltInEnums() { gLoadOrder[gLoadCount++ % 3] = 2; }
void RegisterBuiltInOperations() { gLoadOrder[gLoadCount++ % 3] = 3; }
void QzFreeEnumDeclarations() { Add("FreeEnums"); }
void QzRebuildBuiltInEnumDeclarations() { Add("RebuildEnums"); }
void QzUnloadBehaviorDlls() { Add("UnloadDlls"); }
void QzEmptyObjectDeclarations() { Add("EmptyDeclarations"); }
void QzForgetDeclarationPrototypes() { Add("ForgetPrototypes"); }
void QzReRegisterBehaviorDllTypes() { Add("ReRegisterTypes"); }
namespace {
QzGUID gDeclarationGuid;
QzGUID gParameterGuid;
}  // namespace
int QzGetPrototypeDeclarationCount() { return 1; }
QzGUID QzGetPrototypeDeclarationGuid(int) { return gDeclarationGuid; }
int QzParameterManagerUsesGuid(QzGUID guid) { return guid == gParameterGuid ? 1 : 0; }

std::uint32_t QzTimeManager::GetLastDeltaTime() { return Add("GetLastDeltaTime"), 17; }
float QzTimeManager::GetCurrentTime() { return 1234.9f; }
float QzTimeManager::GetPausedTime() { return 200.5f; }
QZERROR QzBehaviorManager::Execute(int delta) { return Add("Execute " + std::to_string(delta)), 0; }
QZERROR QzBehaviorManager::StartDebugFrame(int delta) { return Add("StartDebugFrame " + std::to_string(delta)), 0; }
QZERROR QzMessageManager::FlushWaiting() { return Add("FlushWaiting"), 0; }
QZERROR QzMessageManager::Process() { return Add("MessageProcess"), 0; }
QZERROR QzInputManager::Init(void*) { return Add("InputInit"), 0; }

namespace qzlink {
QZERROR LevelStartPlay(QzLevel*) { return Add("LevelStartPlay"), 0; }
QZERROR LevelPreProcess(QzLevel*) { return Add("LevelPreProcess"), 0; }
void LevelCallBehaviorCallbacks(QzLevel*, int message, int mask) {
    Add("Callbacks " + std::to_string(message) + " " + std::to_string(mask));
}
void LevelSetNextActiveScene(QzLevel*, QzScene* scene, int a, int b) {
    Add(std::string("NextScene ") + (scene ? "scene" : "null") + " " + std::to_string(a) + " " + std::to_string(b));
}
QzScene* LevelGetCurrentScene(QzLevel*) { return reinterpret_cast<QzScene*>(gScene); }
int LevelComputeObjectList(QzLevel*, QzObjectArray* array, QZ_CLASSID cid, int derived) {
    Add("ComputeObjectList " + std::to_string(cid) + " " + std::to_string(derived));
    QzGetObjectListByType(cid, array, derived);
    return 0;
}
void SceneResetObjects(QzScene*) { Add("SceneReset"); }
int SceneIsObjectActive(QzScene*, QzObject* object) { return object->GetName() && object->GetName()[0] == 'A'; }
void SynchroObjectReset(QzObject* o) { Add(std::string("Synchro ") + o->GetName()); }
void CriticalSectionReset(QzObject* o) { Add(std::string("Critical ") + o->GetName()); }
void StateObjectReset(QzObject* o) { Add(std::string("State ") + o->GetName()); }
void CharacterFlushSecondaryAnimations(QzObject* o) { Add(std::string("Character ") + o->GetName()); }
int MeshGetFaceCount(QzObject*) { return 12; }
int MeshGetModifierVertexCount(QzObject*) { return 8; }
int TextureFreeVideoMemory(QzObject* o) { return Add(std::string("FreeTexture ") + o->GetName()), 0; }
QzObject* EntityGetParent(QzObject* o) { return o->GetName() && o->GetName()[0] == 'c' ? o : nullptr; }
void RenderManagerClearAll() { Add("RenderManagerClearAll"); }
QzDebugContext* DebugContext() { return reinterpret_cast<QzDebugContext*>(&gLoadCount); }
int DebugContextStep(QzDebugContext*) { return Add("DebugStep"), 1; }
void DebugContextEnd(QzDebugContext*) { Add("DebugEnd"); }
}  // namespace qzlink

TEST(KernelSequence, LibraryLoadRegistersTypesEnumsThenOperations) {
    EXPECT_EQ(gLoadCount, 3);
    EXPECT_EQ(gLoadOrder[0], 1);
    EXPECT_EQ(gLoadOrder[1], 2);
    EXPECT_EQ(gLoadOrder[2], 3);
}

TEST(KernelSequence, FrameOrder) {
    OrderManager order;
    QzRegisterNewManager(&order);
    MakeLevel();
    QzPlay();
    Log().clear();
    QzProcess();
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreProcess", "LevelPreProcess", "GetLastDeltaTime", "Execute 17",
                                              "MessageProcess", "PostProcess"}));
}

TEST(KernelSequence, FirstPlayAfterResetStartsTheLevelOnce) {
    OrderManager order;
    QzRegisterNewManager(&order);
    MakeLevel();
    EXPECT_EQ(QzPlay(), QZ_OK);
    QzPause();
    QzPlay();
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzPlay", "LevelStartPlay", "OnQzPlay"}));
}

TEST(KernelSequence, ResetOrder) {
    OrderManager order;
    QzRegisterNewManager(&order);
    MakeLevel();
    new TestObject(QZCID_STATEOBJECT, "s1");
    new TestObject(QZCID_CHARACTER, "c1");
    new TestObject(QZCID_BODYPART, "not a character");
    new TestObject(QZCID_CRITICALSECTION, "k1");
    new TestObject(QZCID_SYNCHROOBJECT, "y1");
    new TestObject(QZCID_SYNCHROOBJECT, "y2");
    gScene = new TestObject(QZCID_SCENE, "scene");
    QzPlay();
    Log().clear();
    EXPECT_EQ(QzReset(), QZ_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzReset", "FlushWaiting", "Callbacks 9 4096", "Character c1",
                                              "Synchro y1", "Synchro y2", "Critical k1", "State s1",
                                              "NextScene null 1 1", "SceneReset"}));
    EXPECT_EQ(QzIsPlaying(), 0);
    gScene = nullptr;
}

TEST(KernelSequence, ResetWithoutLevelStopsAfterTheMessages) {
    OrderManager order;
    QzRegisterNewManager(&order);
    new TestObject(QZCID_SYNCHROOBJECT, "y1");
    EXPECT_EQ(QzReset(), QZERR_NOCURRENTLEVEL);
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzReset", "FlushWaiting"}));
}

TEST(KernelSequence, DebugFrame) {
    OrderManager order;
    QzRegisterNewManager(&order);
    MakeLevel();
    EXPECT_EQ(QzProcessDebugStart(16.9f), QZ_OK);
    EXPECT_EQ(QzProcessDebugStep(), 0);  // not playing
    QzPlay();
    EXPECT_EQ(QzProcessDebugStep(), 1);
    EXPECT_EQ(QzProcessDebugEnd(), QZ_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreProcess", "LevelPreProcess", "StartDebugFrame 16", "OnQzPlay",
                                              "LevelStartPlay", "DebugStep", "MessageProcess", "DebugEnd",
                                              "MessageProcess", "PostProcess"}));
    EXPECT_NE(QzGetDebugContext(), nullptr);
}

TEST(KernelSequence, StartEndAndClearAll) {
    PluginFolder folder{{"kernel_render_full", "engine.so"}};
    HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    OrderManager order;
    QzRegisterNewManager(&order);
    ASSERT_EQ(QzInit(window.Handle(), 0, QZSTART_NODIRECTINPUT), QZ_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzInit"}));
    Log().clear();
    QzClearAll();
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreClearAll", "RenderManagerClearAll", "ForgetPrototypes",
                                              "PostClearAll", "ReRegisterTypes"}));
    Log().clear();
    QzEnd();
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnQzEnd", "FreeEnums", "RebuildEnums", "UnloadDlls",
                                              "EmptyDeclarations"}));
    Log().clear();
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"InputInit", "OnQzInit"}));
}

TEST(KernelSequence, QueriesThroughTheSubsystems) {
    QzLevel* level = MakeLevel();
    ASSERT_NE(level, nullptr);
    new TestObject(QZCID_MESH, "mesh");
    new TestObject(QZCID_PATCHMESH, "patch");
    new TestObject(QZCID_TEXTURE, "t1");
    new TestObject(QZCID_TEXTURE, "t2");
    TestObject* active = new TestObject(QZCID_3DENTITY, "Active");
    TestObject* child = new TestObject(QZCID_3DENTITY, "child");
    gScene = new TestObject(QZCID_SCENE, "scene");

    ComputeFacesAndVerticesCount();
    EXPECT_EQ(QzGetCurrentStats()->FaceCount, 24);
    EXPECT_EQ(QzGetLastStats()->VertexCount, 16);
    EXPECT_EQ(QzGetTick(), 1034);

    EXPECT_EQ(active->IsActiveInCurrentScene(), 1);
    EXPECT_EQ(child->IsActiveInCurrentScene(), 0);
    EXPECT_EQ(active->IsActiveInScene(nullptr), 0);

    Log().clear();
    QzGetObjectManager()->FreeTexturesVideoMemory();
    EXPECT_EQ(Log(), (std::vector<std::string>{"FreeTexture t1", "FreeTexture t2"}));

    QzObjectArray roots;
    QzFindRootEntities(&roots);
    ASSERT_EQ(roots.GetCount(), 1);
    EXPECT_EQ(roots.PositionFind(0), active);
    gScene = nullptr;
}

TEST(KernelSequence, SecureGuidAvoidsDeclarationsAndParameterTypes) {
    crt_srand(5);
    QzGUID first = QzGetSecureGuid();
    QzGUID second = QzGetSecureGuid();
    QzGUID third = QzGetSecureGuid();
    gDeclarationGuid = first;
    crt_srand(5);
    EXPECT_EQ(QzGetSecureGuid(), second);
    gParameterGuid = second;
    crt_srand(5);
    EXPECT_EQ(QzGetSecureGuid(), third);
}
