// Chains as deep as a file can describe: an entity hierarchy, a script of
// graphs nested in graphs and groups holding groups, each built, saved,
// loaded, played and destroyed on a thread whose stack is far too small for
// a walk that recurses once a level.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "DeepChains.h"
#include "ManyObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "QzTestEngine.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace {

using namespace deepchains;

constexpr int kDepth = 20000;
// Room for the engine's own frames, a few thousand times too little for one
// frame a level.
constexpr std::size_t kSmallStack = 256 * 1024;

// Runs `work` on a thread with a small stack; false when the thread could
// not be started.
bool OnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, kSmallStack);
    pthread_t thread;
    const bool started = pthread_create(
                             &thread, &attr,
                             [](void* p) -> void* {
                                 (*static_cast<const std::function<void()>*>(p))();
                                 return nullptr;
                             },
                             const_cast<std::function<void()>*>(&work)) == 0;
    if (started) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return started;
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(::getpid()) + ".cmo"))
        .string();
}

// Saves `objects` in their order with `flags` to `path`; the file's bytes,
// empty on failure.
std::vector<char> Save(const std::vector<QzObject*>& objects, std::uint32_t flags, const std::string& path) {
    QzFile* file = CreateQzFile();
    QZERROR r = file->StartSave(path.c_str(), 0);
    if (r == QZ_OK) {
        for (QzObject* o : objects) file->SaveObject(o, flags);
        r = file->EndSave();
    }
    DeleteQzFile(file);
    if (r != QZ_OK) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads `path`; the objects read, in load order.
std::vector<QzObject*> Load(const std::string& path) {
    std::vector<QzObject*> loaded;
    QzObjectArray* objects = CreateQzObjectArray();
    QzFile* reader = CreateQzFile();
    if (reader->Load(path.c_str(), objects, 0) == QZ_OK)
        for (int i = 0; i < objects->GetCount(); ++i) loaded.push_back(objects->Seek(i));
    DeleteQzFile(reader);
    DeleteQzObjectArray(objects);
    return loaded;
}

struct DeepChains : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(engine.Started()) << "the OpenGL render engine could not be bound";
        path = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        QzClearAll();
        std::filesystem::remove(path);
    }
    qztest::Engine engine;
    std::string path;
};

// --- entities --------------------------------------------------------------------------

TEST_F(DeepChains, AnEntityChainIsBuiltSavedDrawnAndDestroyed) {
    manyobjects::DrawnLevel drawn(engine.Window());
    ASSERT_NE(drawn.context, nullptr);
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<Qz3dEntity*> chain = EntityChain(kDepth);
        if (chain.back()->GetParent() != chain[kDepth - 2])
            return void(failed = "chain.back()->GetParent() != chain[kDepth - 2]");
        WyVector step(0.0f, 0.0f, 1.0f);
        chain.front()->SetPosition(&step, nullptr, 0);
        drawn.level->AddObject(chain.front());
        drawn.context->AddObjectWithHierarchy(chain.front());
        if (drawn.context->Render(1) != QZ_OK) return void(failed = "drawn.context->Render(1) != QZ_OK");
        std::vector<char> bytes = Save({chain.front()}, 0x40000, path);
        if (bytes.empty()) return void(failed = "bytes.empty()");
        if (bytes.size() < static_cast<std::size_t>(kDepth) * 64)
            return void(failed = "bytes.size() < static_cast<std::size_t>(kDepth) * 64");
        for (int frame = 0; frame < 3; ++frame) QzProcess();
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

TEST_F(DeepChains, AnEntityChainIsLoadedBackWhole) {
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<Qz3dEntity*> chain = EntityChain(kDepth);
        if (Save({chain.front()}, 0x40000, path).empty()) return void(failed = "save");
        QzClearAll();
        std::map<std::string, Qz3dEntity*> byName;
        for (QzObject* o : Load(path))
            if (o->GetClassID() == QZCID_3DENTITY) byName[o->GetName()] = static_cast<Qz3dEntity*>(o);
        if (byName.size() != static_cast<std::size_t>(kDepth))
            return void(failed = "loaded " + std::to_string(byName.size()));
        Qz3dEntity* above = nullptr;
        for (int i = 0; i < kDepth; ++i) {
            Qz3dEntity* e = byName["entity " + std::to_string(i)];
            if (!e || e->GetParent() != above || e->GetChildrenCount() != (i + 1 < kDepth ? 1 : 0))
                return void(failed = "level " + std::to_string(i));
            above = e;
        }
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// One chain saved from its top (read back from its leaves up) and one
// saved a level at a time from its top down, in one file: both are read back
// whole, the second level by level while the first one's walks are owed.
TEST_F(DeepChains, ChainsReadFromTheirLeavesUpAndFromTheirTopDownAreLoadedWhole) {
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<Qz3dEntity*> first = EntityChain(kDepth);
        std::vector<Qz3dEntity*> second = EntityChain(kDepth);
        // The first with its children, the second without.
        QzFile* file = CreateQzFile();
        QZERROR r = file->StartSave(path.c_str(), 0);
        if (r == QZ_OK) {
            file->SaveObject(first.front(), 0x40000);
            for (Qz3dEntity* e : second) file->SaveObject(e, 0);
            r = file->EndSave();
        }
        DeleteQzFile(file);
        if (r != QZ_OK) return void(failed = "save");
        QzClearAll();
        const std::string innermost = "entity " + std::to_string(kDepth - 1);
        int whole = 0;
        for (QzObject* o : Load(path))
            if (o->GetClassID() == QZCID_3DENTITY && innermost == o->GetName()) {
                int depth = 0;
                for (Qz3dEntity* e = static_cast<Qz3dEntity*>(o); e; e = e->GetParent()) ++depth;
                if (depth == kDepth) ++whole;
            }
        if (whole != 2) return void(failed = "chains loaded whole: " + std::to_string(whole));
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// --- a loaded hierarchy's placings ------------------------------------------------------

// An entity's matrices and moveable flags, compared bit for bit.
struct Placing {
    WyMatrix local, world;
    std::uint32_t flags = 0;
    std::string parent;
};

Placing PlacingOf(Qz3dEntity* e) {
    Placing p;
    e->GetLocalMatrix(p.local);
    e->GetWorldMatrix(p.world);
    p.flags = e->GetMoveableFlags();
    p.parent = e->GetParent() ? e->GetParent()->GetName() : "";
    return p;
}

bool SameBits(const Placing& a, const Placing& b) {
    return std::memcmp(&a.local, &b.local, sizeof a.local) == 0 &&
           std::memcmp(&a.world, &b.world, sizeof a.world) == 0 && a.flags == b.flags && a.parent == b.parent;
}

// The parent of each entity of a small tree, by index.
constexpr int kTreeParents[] = {-1, 0, 0, 1, 1, 3, 5, 6, 2, 8, 4, 7};
constexpr int kTreeSize = static_cast<int>(std::size(kTreeParents));

// Turned about a slanted axis, stretched along one axis, some mirrored and
// some holding a negative zero, so that no product comes out exact.
WyMatrix TreeLocal(int i) {
    WyMatrix m;
    Wy3DMatrixFromRotation(m, Normalize(WyVector(1.0f + i, 2.0f - i, 0.5f * i + 1.0f)), 0.3f + 0.7f * i);
    for (int c = 0; c < 3; ++c) m.m[i % 3][c] *= 1.0f + 0.37f * i;
    if (i % 4 == 3)
        for (int c = 0; c < 3; ++c) m.m[2][c] = -m.m[2][c];
    if (i % 5 == 0) m.m[1][2] = -0.0f;
    m.SetRow(3, WyVector(0.1f * i, -3.5f + i, 1000.0f / (i + 1)));
    return m;
}

// The tree, each entity placed from its local matrix (some from their
// world), with a few moveable flags of their own.
std::vector<Qz3dEntity*> PlacedTree() {
    std::vector<Qz3dEntity*> tree;
    for (int i = 0; i < kTreeSize; ++i) {
        const std::string name = "placed " + std::to_string(i);
        Qz3dEntity* e = CreateQz3dEntity(name.c_str());
        if (kTreeParents[i] >= 0) e->SetParent(tree[static_cast<std::size_t>(kTreeParents[i])], 0);
        if (i % 3 == 2)
            e->SetWorldMatrix(TreeLocal(i), 0);
        else
            e->SetLocalMatrix(TreeLocal(i), 0);
        if (i % 2) e->SetMoveableFlags(e->GetMoveableFlags() & ~WYMOVEABLE_PICKABLE);
        tree.push_back(e);
    }
    return tree;
}

// What reading an entity's chunk does to it, one entity after another with
// every walk made in full: attached keeping its world, the flags read with
// the bits of a frame's state dropped, then placed where the file holds it.
void ReadOneByOne(const std::vector<std::string>& order, const std::map<std::string, Placing>& saved,
                  std::map<std::string, Qz3dEntity*>& made) {
    constexpr std::uint32_t kFrameState =
        WYMOVEABLE_BOXVALID | WYMOVEABLE_USERBOX | WYMOVEABLE_INSIDE | WYMOVEABLE_OUTSIDE | WYMOVEABLE_HBOXVALID;
    for (const std::string& name : order)
        if (!made.count(name)) made[name] = CreateQz3dEntity(name.c_str());
    for (const std::string& name : order) {
        const Placing& p = saved.at(name);
        Qz3dEntity* e = made[name];
        e->SetParent(p.parent.empty() ? nullptr : made.at(p.parent), 1);
        e->SetMoveableFlags(p.flags & ~kFrameState);
        e->SetWorldMatrix(p.world, 1);
    }
}

struct TreeOrder {
    const char* name;
    // The indices saved one by one; none for the whole tree from its top.
    std::vector<int> each;
};

// A tree read back from its leaves up (as a hierarchy saved from its top
// is), from its top down and in no order: every entity's matrices and
// flags are those that reading the entities one by one with every walk made
// in full gives, to the bit.
TEST_F(DeepChains, ATreeLoadedHasTheBitsOfEveryWalkMade) {
    const TreeOrder orders[] = {
        {"leaves up", {}},
        {"top down", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"no order", {5, 0, 9, 3, 11, 1, 7, 2, 10, 4, 6, 8}},
    };
    for (const TreeOrder& order : orders) {
        SCOPED_TRACE(order.name);
        std::vector<Qz3dEntity*> tree = PlacedTree();
        std::vector<QzObject*> saving;
        for (int i : order.each) saving.push_back(tree[static_cast<std::size_t>(i)]);
        if (saving.empty()) saving.push_back(tree.front());
        std::map<std::string, Placing> saved;
        for (Qz3dEntity* e : tree) saved[e->GetName()] = PlacingOf(e);
        ASSERT_FALSE(Save(saving, order.each.empty() ? 0x40000 : 0, path).empty());
        QzClearAll();
        std::vector<std::string> loadOrder;
        std::map<std::string, Qz3dEntity*> loaded;
        for (QzObject* o : Load(path))
            if (o->GetClassID() == QZCID_3DENTITY) {
                loadOrder.push_back(o->GetName());
                loaded[o->GetName()] = static_cast<Qz3dEntity*>(o);
            }
        ASSERT_EQ(loadOrder.size(), static_cast<std::size_t>(kTreeSize));
        std::map<std::string, Qz3dEntity*> oneByOne;
        ReadOneByOne(loadOrder, saved, oneByOne);
        for (const auto& [name, e] : loaded) EXPECT_TRUE(SameBits(PlacingOf(e), PlacingOf(oneByOne[name]))) << name;
        QzClearAll();
    }
}

// A copy with its children takes the whole chain, each level under the copy
// of the one above it, and a parent's children in their order.
TEST_F(DeepChains, AnEntityChainIsCopiedWhole) {
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<Qz3dEntity*> chain = EntityChain(kDepth);
        Qz3dEntity* sibling = CreateQz3dEntity(const_cast<char*>("sibling"));
        sibling->SetParent(chain[0], 0);
        QzObject* made = nullptr;
        QzCopyContext context;
        context.target = &made;
        context.firstFlags = QZENTITYCOPY_CHILDREN;
        context.copyFlags = 1 | QZENTITYCOPY_CHILDREN;
        if (chain.front()->Copy(&context) != QZ_OK || !made) return void(failed = "copy");
        auto* copy = static_cast<Qz3dEntity*>(made);
        if (copy->GetChildrenCount() != 2 || std::string(copy->GetChild(1)->GetName()) != "sibling")
            return void(failed = "the root's children");
        int level = 0;
        for (Qz3dEntity* e = copy; e; e = e->GetChildrenCount() ? e->GetChild(0) : nullptr, ++level) {
            Qz3dEntity* source = level < kDepth ? chain[static_cast<std::size_t>(level)] : nullptr;
            if (!source || e == source || std::string(e->GetName()) != source->GetName())
                return void(failed = "level " + std::to_string(level));
        }
        if (level != kDepth) return void(failed = "depth " + std::to_string(level));
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// --- groups ----------------------------------------------------------------------------

// The level's objects added to its scene and played.
bool PlayLevel(QzLevel* level, int frames) {
    if (level->ActivateAllScripts() != QZ_OK) return false;
    for (int frame = 0; frame < frames; ++frame)
        if (QzProcess() != QZ_OK) return false;
    return true;
}

TEST_F(DeepChains, AGroupChainIsBuiltSavedLoadedPlayedAndDestroyed) {
    manyobjects::DrawnLevel drawn(engine.Window());
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<QzGroup*> chain = GroupChain(kDepth);
        drawn.level->AddObject(chain.front());
        if (drawn.level->GetLevelScene()->GetObjectCount() != kDepth)
            return void(failed = "drawn.level->GetLevelScene()->GetObjectCount() != kDepth");
        if (!PlayLevel(drawn.level, 3)) return void(failed = "!PlayLevel(drawn.level, 3)");
        std::vector<char> bytes = Save({chain.front()}, 0xFFFFFFFF, path);
        if (bytes.empty()) return void(failed = "bytes.empty()");
        QzClearAll();
        std::vector<QzObject*> loaded = Load(path);
        if (loaded.size() != static_cast<std::size_t>(kDepth))
            return void(failed = "loaded.size() != static_cast<std::size_t>(kDepth)");
        manyobjects::DrawnLevel again(engine.Window());
        again.level->AddObject(loaded.back());
        if (again.level->GetLevelScene()->GetObjectCount() != kDepth)
            return void(failed = "again: " + std::to_string(again.level->GetLevelScene()->GetObjectCount()) + " " +
                                 loaded.back()->GetName() + " " + loaded.front()->GetName());
        if (!PlayLevel(again.level, 3)) return void(failed = "!PlayLevel(again.level, 3)");
        again.level->RemoveObject(loaded.back());
        if (again.level->GetLevelScene()->GetObjectCount() != 0)
            return void(failed = "again.level->GetLevelScene()->GetObjectCount() != 0");
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// Two groups holding each other: each joins the scene once and leaves it
// again, where opening a group again inside itself never ended.
TEST_F(DeepChains, GroupsHoldingEachOtherJoinAndLeaveASceneOnce) {
    manyobjects::DrawnLevel drawn(engine.Window());
    QzGroup* first = CreateQzGroup("first");
    QzGroup* second = CreateQzGroup("second");
    QzBeObject* member = CreateQzBeObject("member");
    ASSERT_EQ(first->AddObject(second), QZ_OK);
    ASSERT_EQ(second->AddObject(first), QZ_OK);
    ASSERT_EQ(second->AddObject(member), QZ_OK);
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        drawn.level->AddObject(first);
        QzScene* scene = drawn.level->GetLevelScene();
        if (scene->GetObjectCount() != 3) return void(failed = "joined " + std::to_string(scene->GetObjectCount()));
        drawn.level->RemoveObject(first);
        if (scene->GetObjectCount() != 0) return void(failed = "left " + std::to_string(scene->GetObjectCount()));
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// A chain of groups whose deepest group holds the top one, every group
// listed, joins a level together and plays: each group is a member once,
// counted once for every group listed (each entry goes round the loop once,
// as one group added at a time does). Adding fell back to one group at a
// time on meeting the loop, walking it whole for each group: 20,000 took
// minutes.
TEST_F(DeepChains, ALoopOfGroupsListedWholeJoinsALevelOnceEach) {
    manyobjects::DrawnLevel drawn(engine.Window());
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<QzGroup*> loop = GroupLoop(kDepth);
        std::vector<QzObject*> objects(loop.begin(), loop.end());
        drawn.level->AddObjects(objects.data(), kDepth);
        QzScene* scene = drawn.level->GetLevelScene();
        if (scene->GetObjectCount() != kDepth)
            return void(failed = "joined " + std::to_string(scene->GetObjectCount()));
        for (QzGroup* g : loop) {
            const QzSceneObjectDesc* d = scene->GetObjectDescriptor(g);
            if (!d || d->refCount != kDepth)
                return void(failed = std::string(g->GetName()) + " counted " + std::to_string(d ? d->refCount : 0));
        }
        if (!PlayLevel(drawn.level, 3)) return void(failed = "!PlayLevel(drawn.level, 3)");
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// Target cameras each aiming at the one before, listed from the first, join
// a level together and play: each is a member once, counted as often as one
// camera added at a time reaches it (once for itself and once from each
// camera after it; in a ring, once from every camera), and each still aims
// at the one before. Following the targets recursed once a camera, each step
// looked up in the list of the way: 5,000 cameras took 17 s and 20,000
// never ended.
TEST_F(DeepChains, ChainsOfTargetCamerasJoinALevelOnceEachAimingAsBefore) {
    for (bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "a ring" : "a chain");
        manyobjects::DrawnLevel drawn(engine.Window());
        std::string failed = "the walk";
        ASSERT_TRUE(OnSmallStack([&] {
            std::vector<QzTargetCamera*> chain = TargetChain(kDepth, ring);
            std::vector<QzObject*> objects(chain.begin(), chain.end());
            drawn.level->AddObjects(objects.data(), kDepth);
            QzScene* scene = drawn.level->GetLevelScene();
            if (scene->GetObjectCount() != kDepth)
                return void(failed = "joined " + std::to_string(scene->GetObjectCount()));
            for (int i = 0; i < kDepth; ++i) {
                QzTargetCamera* c = chain[static_cast<std::size_t>(i)];
                const QzSceneObjectDesc* d = scene->GetObjectDescriptor(c);
                if (!d || d->refCount != (ring ? kDepth : kDepth - i))
                    return void(failed = std::string(c->GetName()) + " counted " + std::to_string(d ? d->refCount : 0));
                QzTargetCamera* before =
                    i > 0 ? chain[static_cast<std::size_t>(i - 1)] : (ring ? chain.back() : nullptr);
                if (c->GetTarget() != before) return void(failed = std::string(c->GetName()) + " aims elsewhere");
            }
            if (!PlayLevel(drawn.level, 3)) return void(failed = "!PlayLevel(drawn.level, 3)");
            failed.clear();
        }));
        EXPECT_EQ(failed, "");
        QzClearAll();
    }
}

// The last of a chain of target cameras, added alone, takes the whole chain
// into the level's scene, and its removal takes it out again, on a small
// stack (each camera followed its target in a frame of its own).
TEST_F(DeepChains, TheLastOfAChainOfTargetCamerasTakesTheChainInAndOutOnASmallStack) {
    manyobjects::DrawnLevel drawn(engine.Window());
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        std::vector<QzTargetCamera*> chain = TargetChain(kDepth);
        QzScene* scene = drawn.level->GetLevelScene();
        drawn.level->AddObject(chain.back());
        if (scene->GetObjectCount() != kDepth)
            return void(failed = "joined " + std::to_string(scene->GetObjectCount()));
        drawn.level->RemoveObject(chain.back());
        if (scene->GetObjectCount() != 0) return void(failed = "left " + std::to_string(scene->GetObjectCount()));
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// --- scripts ---------------------------------------------------------------------------

// Plays `frames` frames of the behavior manager running `owner` alone;
// whether the innermost behavior of its script ran in the last.
bool Play(QzBeObject* owner, int frames) {
    QzBehavior* innermost = owner->GetScript(0);
    while (innermost && innermost->GetSubBehaviorCount() > 0) innermost = innermost->GetSubBehavior(0);
    if (!innermost) return false;
    QzBehaviorManager* manager = QzGetBehaviorManager();
    manager->RemoveAllObjects();
    manager->AddObject(owner);
    for (int frame = 0; frame < frames; ++frame) {
        innermost->SetFlags(innermost->GetFlags() & ~QZBEHAVIOR_EXECUTEDTHISFRAME);
        manager->Execute(16);
    }
    manager->RemoveAllObjects();
    return (innermost->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME) != 0;
}

QzBeObject* LoadedOwner(const std::vector<QzObject*>& loaded) {
    for (QzObject* o : loaded)
        if (o->GetClassID() == QZCID_BEOBJECT) return static_cast<QzBeObject*>(o);
    return nullptr;
}

TEST_F(DeepChains, AScriptNestedDeepIsBuiltSavedLoadedPlayedAndDestroyed) {
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        QzBeObject* owner = ScriptChain(kDepth);
        if (owner->GetScriptCount() != 1) return void(failed = "owner->GetScriptCount() != 1");
        ActivateEveryLevel(owner);
        if (!Play(owner, 3)) return void(failed = "play");
        QzEnableProfiling(1);
        owner->ResetExecutionTime();
        QzEnableProfiling(0);
        owner->CallBehaviorCallbackFunction(QzGUID{}, QZCB_RESET, nullptr);
        owner->GetScript(0)->Reset();
        std::vector<char> bytes = Save({owner}, 0, path);
        if (bytes.empty()) return void(failed = "bytes.empty()");
        QzClearAll();
        QzBeObject* loaded = LoadedOwner(Load(path));
        if (!loaded || QzGetObjectsCountByClassID(QZCID_BEHAVIOR) < kDepth + 1) return void(failed = "load");
        ActivateEveryLevel(loaded);
        if (!Play(loaded, 3)) return void(failed = "play after the load");
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// Each behavior of `script` down its first sub-behaviors, with `owner`.
bool OwnedWhole(QzBehavior* script, QzBeObject* owner, int depth) {
    int level = 0;
    for (QzBehavior* b = script; b; b = b->GetSubBehavior(0), ++level)
        if (b->GetOwner() != owner) return false;
    return level == depth + 1;
}

// Built from its innermost block up, each graph wrapped around those
// already nested: every level takes the object the script is given to, and
// plays.
TEST_F(DeepChains, AScriptBuiltFromItsInnermostBlockUpIsOwnedAndPlayedWhole) {
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        QzBeObject* owner = ScriptChainFromBelow(kDepth);
        if (owner->GetScriptCount() != 1 || !OwnedWhole(owner->GetScript(0), owner, kDepth))
            return void(failed = "owners");
        ActivateEveryLevel(owner);
        if (!Play(owner, 3)) return void(failed = "play");
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

// An owner handed down again reaches the behaviors nested deeper that were
// given another one since, or were added under one of their own.
TEST_F(DeepChains, AnOwnerHandedDownAgainReachesEveryNestedBehaviorGivenAnother) {
    QzBeObject* owner = ScriptChainFromBelow(6);
    QzBeObject* other = CreateQzBeObject("other");
    QzBehavior* script = owner->GetScript(0);
    QzBehavior* middle = script->GetSubBehavior(0)->GetSubBehavior(0);
    ASSERT_EQ(middle->GetSubBehavior(0)->SetOwner(other), QZ_OK);
    ASSERT_EQ(script->SetOwner(owner), QZ_OK);
    EXPECT_TRUE(OwnedWhole(script, owner, 6));
    QzBehavior* added = Graph();
    ASSERT_EQ(added->AddSubBehavior(Block()), QZ_OK);
    ASSERT_EQ(added->GetSubBehavior(0)->SetOwner(other), QZ_OK);
    QzBehavior* innermost = middle;
    while (innermost->GetSubBehaviorCount() > 0) innermost = innermost->GetSubBehavior(0);
    ASSERT_EQ(innermost->RemoveSubBehavior(0), nullptr);
    ASSERT_EQ(middle->AddSubBehavior(added), QZ_OK);
    ASSERT_EQ(script->SetOwner(owner), QZ_OK);
    EXPECT_EQ(added->GetOwner(), owner);
    EXPECT_EQ(added->GetSubBehavior(0)->GetOwner(), owner);
}

// A copy of the script holds every level, each graph's link leading to the
// copy of the graph below it.
TEST_F(DeepChains, AScriptNestedDeepIsCopiedWhole) {
    std::string failed = "the walk";
    ASSERT_TRUE(OnSmallStack([&] {
        QzBeObject* owner = ScriptChain(kDepth);
        QzBehavior* script = owner->GetScript(0);
        QzObject* made = nullptr;
        if (script->CreateCopy(script->GetName(), &made) != QZ_OK || !made) return void(failed = "copy");
        int level = 0;
        QzBehavior* source = script;
        for (auto* b = static_cast<QzBehavior*>(made); b; b = b->GetSubBehavior(0), ++level) {
            if (!source || b == source || b->GetSubBehaviorCount() != source->GetSubBehaviorCount())
                return void(failed = "level " + std::to_string(level));
            if (b->GetSubBehaviorCount() == 0) break;
            QzBehaviorIO* to =
                b->GetSubBehaviorLinkCount() == 1 ? b->GetSubBehaviorLink(0)->GetOutBehaviorIO() : nullptr;
            if (!to || to != b->GetSubBehavior(0)->GetInput(0)) return void(failed = "link " + std::to_string(level));
            source = source->GetSubBehavior(0);
        }
        if (level != kDepth) return void(failed = "depth " + std::to_string(level));
        QzClearAll();
        failed.clear();
    }));
    EXPECT_EQ(failed, "");
}

}  // namespace
