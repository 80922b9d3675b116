// Scene membership: descriptors and their reference counts, flags, values,
// what can never be a member, host messages, deletion of members, copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LevelTestSupport.h"
#include "QzTestEngine.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "kernel_fixtures.h"

using namespace leveltest;

namespace {

// Drives scenes through joining, removal, deletion, copying and size queries, and checks that a
// scene's records agree with the index its members report for themselves. Members are looked up
// both by pointer and by position, so a disagreement between the two routes shows. Tests that need
// no window use a plain fixture that calls ResetRecorders first. Those about host messages start
// an engine on a window and read back what that window received, clearing its messages just before
// the steps under test because joining a scene can itself send some.
struct LevelScenes : ::testing::Test {
    void SetUp() override { ResetRecorders(); }
};

// The object count counts members, not additions: two additions give one record with a reference
// count of 2. The first removal only lowers it to 1; the second drops the record, and the object's
// own scene count falls to 0 with it.
TEST_F(LevelScenes, AddingTwiceAndRemovingOnceKeepsOneReference) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    s->AddObjectToScene(a, 1);
    s->AddObjectToScene(a, 1);
    EXPECT_EQ(s->GetObjectCount(), 1);
    EXPECT_EQ(s->GetObjectDescriptor(a)->refCount, 2);
    s->RemoveObjectFromScene(a, 0);
    ASSERT_NE(s->GetObjectDescriptor(a), nullptr);
    EXPECT_EQ(s->GetObjectDescriptor(a)->refCount, 1);
    EXPECT_EQ(s->IsObjectHere(a), 1);
    s->RemoveObjectFromScene(a, 0);
    EXPECT_EQ(s->IsObjectHere(a), 0);
    EXPECT_EQ(s->GetObjectCount(), 0);
    EXPECT_EQ(a->GetSceneCount(), 0);
}

TEST_F(LevelScenes, NewMemberStartsActivatingAtStartWithOneReference) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    s->AddObjectToScene(a, 0);
    // The whole flag word is compared, so a new record may carry no other bit.
    EXPECT_EQ(s->GetObjectFlags(a), QZ_SCENEOBJECT_ACTIVATE_AT_START);
    EXPECT_EQ(s->GetObjectIndexInList(a), 0);
    EXPECT_EQ(s->GetObjectA(0), a);
    // One member makes 0 the only valid position; one past the end and a negative position both
    // answer null.
    EXPECT_EQ(s->GetObjectA(1), nullptr);
    EXPECT_EQ(s->GetObjectA(-1), nullptr);
}

TEST_F(LevelScenes, FlagsKeepTheLowSixteenBitsAndActiveAnswersEight) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    s->AddObjectToScene(a, 0);
    // 0x10009 is bit 16 plus 8 plus 1. Bit 16 is dropped on storing, which leaves 0x9.
    s->SetObjectFlags(a, 0x10009);
    EXPECT_EQ(s->GetObjectFlags(a), 0x9u);
    // The answer is the masked flag bit, not 1: 0x9 holds the bit 8, while 0x2 below does not and
    // gives 0. Callers must test for nonzero rather than compare with 1.
    EXPECT_EQ(s->IsObjectActive(a), 8);
    // A literal 0 is an int, so this picks the overload taking a position, not the one taking an
    // object pointer.
    s->SetObjectFlags(0, 0x2);
    EXPECT_EQ(s->GetObjectFlags(0), 0x2u);
    EXPECT_EQ(s->IsObjectActive(a), 0);
    // Absent members: nothing stored, nothing answered.
    auto* b = new Thing("B");
    s->SetObjectFlags(b, 0xF);
    s->SetObjectFlags(7, 0xF);
    EXPECT_EQ(s->GetObjectFlags(b), 0u);
    EXPECT_EQ(s->GetObjectFlags(7), 0u);
}

TEST_F(LevelScenes, LevelsScenesAndTheSceneItselfNeverJoin) {
    QzScene* s = CreateQzScene("S");
    QzLevel* level = CreateQzLevel("L");
    QzScene* other = CreateQzScene("O");
    struct Case {
        const char* what;
        QzObject* object;
    } cases[] = {{"level", level}, {"scene", other}, {"itself", s}};
    // The cases share one scene, so a count of 0 after each also shows that no earlier case left a
    // record behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->AddObjectToScene(c.object, 1);
        EXPECT_EQ(s->GetObjectCount(), 0);
        EXPECT_EQ(s->IsObjectHere(c.object), 0);
        EXPECT_EQ(s->GetObjectIndexInList(c.object), -1);
    }
}

TEST_F(LevelScenes, InitialAndLastTimeValuesAreOwnedAndReplaced) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* absent = new Thing("X");
    s->AddObjectToScene(a, 0);
    // Storing a chunk hands it to the scene when the call returns 1. The pointer is kept here only
    // to compare identity and must not be deleted by the test.
    QzStateChunk* first = ValueChunk(1);
    EXPECT_EQ(s->SetObjectInitialValue(a, first), 1);
    EXPECT_EQ(s->GetObjectInitialValue(0), first);
    QzStateChunk* second = ValueChunk(2);
    EXPECT_EQ(s->SetObjectInitialValue(0, second), 1);  // frees the first
    EXPECT_EQ(s->GetObjectInitialValue(a), second);
    QzStateChunk* last = ValueChunk(3);
    EXPECT_EQ(s->SetObjectLastTimeValue(a, last), 1);
    EXPECT_EQ(s->GetObjectLastTimeValue(0), last);
    // A refused chunk, reported by 0, stays with the caller, which is why the test deletes it
    // itself.
    QzStateChunk* stray = ValueChunk(4);
    EXPECT_EQ(s->SetObjectInitialValue(absent, stray), 0);
    DeleteQzStateChunk(stray);
    EXPECT_EQ(s->GetObjectInitialValue(absent), nullptr);
}

// A record a removal leaves behind holds no value: neither an object that
// takes its place later, nor the scene's size, sees the removed one's.
TEST_F(LevelScenes, RecordsLeftBehindHoldNoValues) {
    QzScene* s = CreateQzScene("S");
    Thing* t[3] = {new Thing("A"), new Thing("B"), new Thing("C")};
    s->AddObjectToScene(t[0], 0);
    s->AddObjectToScene(t[1], 0);
    s->SetObjectInitialValue(t[1], ValueChunk(2));
    // B moves from place 1 to place 0. Its old place would still refer to B's value if it were not
    // cleared, and C, joining next at place 1, would then appear to have a value it was never
    // given.
    s->RemoveObjectFromScene(t[0], 0);
    ASSERT_EQ(s->GetObjectA(0), t[1]);  // the records moved up
    s->AddObjectToScene(t[2], 0);
    EXPECT_NE(s->GetObjectInitialValue(t[1]), nullptr);
    EXPECT_EQ(s->GetObjectInitialValue(t[2]), nullptr);

    // An object deleted without notices: the check drops its record and
    // the value with it.
    QzScene* other = CreateQzScene("T");
    Thing* kept = new Thing("D");
    Thing* gone = new Thing("E");
    other->AddObjectToScene(kept, 0);
    other->AddObjectToScene(gone, 0);
    // Measured with both members present but no value stored. The same figure is expected after
    // one member is gone, because the size follows the slots reserved and the values held, not the
    // number of members.
    const int withoutValues = other->Notify(QZNOTIFY_GETSIZE, 0, 0);
    other->SetObjectInitialValue(gone, ValueChunk(5));
    QzDeleteObject(gone);
    other->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(other->GetObjectCount(), 1);
    EXPECT_EQ(other->Notify(QZNOTIFY_GETSIZE, 0, 0), withoutValues);
}

TEST_F(LevelScenes, RemovingADescriptorTellsLaterMembersTheirNewIndex) {
    QzScene* s = CreateQzScene("S");
    Thing* t[3] = {new Thing("A"), new Thing("B"), new Thing("C")};
    for (Thing* x : t) s->AddObjectToScene(x, 0);
    s->RemoveObjectFromScene(t[0], 0);
    // Starts at -1 so that a call leaving the index unwritten cannot pass. C joined at 2 and must
    // answer 1 once A is gone.
    int index = -1;
    ASSERT_TRUE(t[2]->IsInScene(s, &index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(s->GetObjectA(0), t[1]);
    EXPECT_EQ(s->GetObjectA(1), t[2]);
}

// Removals leave their records' places empty until the records are next
// read by position: whatever is asked afterwards answers as if the later
// records had moved up at once, in the order they came.
TEST_F(LevelScenes, RemovalsInAnyOrderAnswerAsIfTheRecordsMovedUpAtOnce) {
    constexpr int kMembers = 12;
    struct Case {
        const char* name;
        std::vector<int> removed;  // in this order
    };
    const Case cases[] = {
        {"the first ones", {0, 1, 2}},
        {"the last ones", {11, 10}},
        {"from the middle, then the last", {5, 7, 11}},
        {"every other one", {0, 2, 4, 6, 8, 10}},
        {"all of them", {3, 0, 11, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QzScene* s = CreateQzScene("S");
        std::vector<Thing*> all;
        for (int i = 0; i < kMembers; ++i) {
            all.push_back(new Thing("T"));
            s->AddObjectToScene(all.back(), 0);
            // Tags each member with its place of joining, within the sixteen bits a record keeps:
            // member 5 carries 0x105. A record that ends up with the wrong object then shows by
            // its flags.
            s->SetObjectFlags(all.back(), static_cast<QZ_SCENEOBJECT_FLAGS>(0x100 + i));
        }
        std::vector<Thing*> kept = all;
        for (int r : c.removed) {
            s->RemoveObjectFromScene(all[static_cast<size_t>(r)], 0);
            // The vector closes its gap at once, which makes it the model for what the scene must
            // answer.
            kept.erase(std::find(kept.begin(), kept.end(), all[static_cast<size_t>(r)]));
            // Neither this question nor the next one names a position, so empty places can pile up
            // over the whole run of removals.
            EXPECT_EQ(s->GetObjectCount(), static_cast<int>(kept.size()));
            EXPECT_EQ(s->IsObjectHere(all[static_cast<size_t>(r)]), 0);
        }
        // A member joining now comes after the others.
        auto* late = new Thing("Late");
        s->AddObjectToScene(late, 0);
        kept.push_back(late);
        // Asked by object first: each member's own record, flags kept.
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
            const auto original = std::find(all.begin(), all.end(), kept[i]) - all.begin();
            EXPECT_EQ(s->GetObjectFlags(kept[i]), static_cast<QZ_SCENEOBJECT_FLAGS>(0x100 + original));
        }
        // A member asked its place answers its position among those left.
        if (kept.size() > 1) {
            // Skipped when all twelve were removed, as only the late joiner is left then. After
            // removing 0, 1 and 2, the object asked is original member 4, whose index must be 1
            // and not 4.
            int index = -1;
            ASSERT_TRUE(kept[1]->IsInScene(s, &index));
            EXPECT_EQ(index, 1);
            // The member belongs to this scene alone, so its scene number 0 is this one, and the
            // index must match the answer above.
            ASSERT_EQ(kept[1]->GetScene(0, &index), s);
            EXPECT_EQ(index, 1);
        }
        ASSERT_EQ(s->GetObjectCount(), static_cast<int>(kept.size()));
        for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
            EXPECT_EQ(s->GetObjectA(i), kept[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(s->GetObjectIndexInList(kept[static_cast<size_t>(i)]), i);
        }
        EXPECT_EQ(s->GetObjectA(static_cast<int>(kept.size())), nullptr);
        // Destroys the removed objects as well as the remaining members, so the count of 0 below
        // shows that the members still in the scene left on destruction.
        for (Thing* t : all) QzDestroyObject(t);
        QzDestroyObject(late);
        EXPECT_EQ(s->GetObjectCount(), 0);
        QzDestroyObject(s);
    }
}

TEST_F(LevelScenes, DeletedMemberLeavesTheSceneAtOnce) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* b = new Thing("B");
    s->AddObjectToScene(a, 0);
    s->AddObjectToScene(b, 0);
    // Destroying gives notice, so no check of the scene is needed before the count falls and b's
    // own index drops from 1 to 0.
    QzDestroyObject(a);
    EXPECT_EQ(s->GetObjectCount(), 1);
    EXPECT_EQ(s->GetObjectA(0), b);
    int index = -1;
    ASSERT_TRUE(b->IsInScene(s, &index));
    EXPECT_EQ(index, 0);
}

TEST_F(LevelScenes, ScriptsJoinWithTheirOwnerAndLeaveAfterIt) {
    QzScene* s = CreateQzScene("S");
    auto* owner = new Thing("Owner");
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(script), QZ_OK);
    s->AddObjectToScene(owner, 0);
    // Only the owner was added, yet the script has a record too, placed ahead of its owner.
    // Removing the owner alone then empties the scene.
    EXPECT_EQ(s->GetObjectA(0), script);
    EXPECT_EQ(s->GetObjectA(1), owner);
    s->RemoveObjectFromScene(owner, 0);
    EXPECT_EQ(s->GetObjectCount(), 0);
}

TEST_F(LevelScenes, ComputeObjectListByExactOrDerivedClass) {
    QzScene* s = CreateQzScene("S");
    auto* plain = new Thing("P");
    auto* camera = new Thing("C", QZCID_CAMERA);
    s->AddObjectToScene(plain, 0);
    s->AddObjectToScene(camera, 0);
    QzObjectArray exact, derived;
    // With 0 the class must match exactly, which leaves out the camera. With 1, objects of derived
    // classes count too, so both are listed.
    EXPECT_EQ(s->ComputeObjectList(&exact, QZCID_BEOBJECT, 0), QZ_OK);
    EXPECT_EQ(s->ComputeObjectList(&derived, QZCID_BEOBJECT, 1), QZ_OK);
    EXPECT_EQ(exact.GetCount(), 1);
    EXPECT_EQ(derived.GetCount(), 2);
    EXPECT_EQ(s->ComputeObjectList(nullptr, QZCID_BEOBJECT, 1), QZERR_INVALIDPARAMETER);
}

TEST_F(LevelScenes, CopyTakesDescriptorsAndChunksButNotTheLaunchedFlag) {
    QzLevel* level = CreateQzLevel("L");
    QzScene* s = CreateQzScene("S");
    level->AddScene(s);
    auto* a = new Thing("A");
    auto* b = new Thing("B");
    s->AddObjectToScene(a, 0);
    s->AddObjectToScene(b, 0);
    // Raises b's reference count to 2, which the copy must carry over rather than start again at
    // 1.
    s->AddObjectToScene(b, 0);
    s->SetObjectFlags(a, 0x7);
    s->SetObjectInitialValue(a, ValueChunk(5));
    s->SetObjectLastTimeValue(b, ValueChunk(6));
    level->LaunchScene(s, 0, 0);
    ASSERT_EQ(s->GetLaunchedBefore(), 1);
    // Null asks for a new scene to be created; the refusals at the end pass an existing scene,
    // then no place for the result at all.
    QzObject* copy = nullptr;
    ASSERT_EQ(s->CreateCopy(const_cast<char*>("T"), &copy), QZ_OK);
    auto* c = static_cast<QzScene*>(copy);
    EXPECT_EQ(c->GetLevel(), level);
    EXPECT_EQ(c->GetLaunchedBefore(), 0);
    // The launch came after the flags were set to 0x7, so the comparison is with the source's
    // present flags, not that number.
    EXPECT_EQ(c->GetObjectFlags(a), s->GetObjectFlags(a));
    ASSERT_NE(c->GetObjectInitialValue(a), nullptr);
    // The pointers must differ: each scene owns and frees its values, so a shared chunk would be
    // freed twice.
    EXPECT_NE(c->GetObjectInitialValue(a), s->GetObjectInitialValue(a));
    ASSERT_NE(c->GetObjectLastTimeValue(b), nullptr);
    EXPECT_NE(c->GetObjectLastTimeValue(b), s->GetObjectLastTimeValue(b));
    EXPECT_EQ(c->GetDescriptorAt(1)->refCount, 2);
    EXPECT_EQ(a->GetSceneCount(), 2);
    // Each member records the copy at its own index; the copy has the
    // source's capacity (its name as long as the source's).
    int index = -1;
    EXPECT_EQ(b->IsInScene(c, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(QzGetObjectSize(c), QzGetObjectSize(s));
    // A target of exactly the scene class is refused.
    QzObject* same = CreateQzScene("T");
    EXPECT_EQ(s->CreateCopy(nullptr, &same), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(s->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(LevelScenes, MemorySizeCountsSlotsAndStoredValues) {
    QzScene* s = CreateQzScene("S");
    const int empty = QzGetObjectSize(s);
    auto* a = new Thing("A");
    s->AddObjectToScene(a, 0);
    const int slots = QzGetObjectSize(s);
    // A single member already costs 80 bytes, since the growth is paid in full at the first
    // addition.
    EXPECT_EQ(slots - empty, 20 * 4);  // capacity grows by twenty slots
    QzStateChunk* initial = ValueChunk(1);
    // Taken before the scene becomes the chunk's owner. The data size is counted in units of four
    // bytes.
    const int words = static_cast<int>(initial->GetDataSize());
    s->SetObjectInitialValue(a, initial);
    EXPECT_EQ(QzGetObjectSize(s) - slots, 40 + 4 * words);
    s->SetObjectLastTimeValue(a, ValueChunk(2));
    // The second value adds 36 bytes and its data, where the first added 40. With 3 units in each
    // chunk the totals over the bare slots would be 52 and then 100. The factor 8 relies on both
    // chunks having the same data size.
    EXPECT_EQ(QzGetObjectSize(s) - slots, 40 + 36 + 8 * words);
    EXPECT_EQ(QzIsObjectUsed(s, a), 1);
}

// A member deleted without a notice leaves the scene at its next check.
TEST_F(LevelScenes, CheckDropsMembersDeletedWithoutANotice) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* b = new Thing("B");
    s->AddObjectToScene(a, 0);
    s->AddObjectToScene(b, 0);
    QzDeleteObject(a);
    // Still 2: without a notice the scene keeps the record of an object that is gone, until the
    // check below.
    EXPECT_EQ(s->GetObjectCount(), 2);
    QzCheckObject(s);
    EXPECT_EQ(s->GetObjectCount(), 1);
    EXPECT_EQ(s->GetObjectA(0), b);
    int index = -1;
    EXPECT_EQ(b->IsInScene(s, &index), 1);
    EXPECT_EQ(index, 0);
}

// Host messages need a main window, which a started engine has.
struct LevelHostScenes : ::testing::Test {
    kerneltest::PluginFolder folder{{"kernel_render_full", "engine.so"}};
    // Members outlive TearDown, so the window still exists while the engine shuts down.
    kerneltest::HostWindow window;
    void SetUp() override {
        // The folder is new to the program: its engine is the last one found.
        QzParseRenderDll(folder.Path().c_str());
        ASSERT_EQ(QzInit(window.Handle(), QzGetRenderEngineCount() - 1, 0), QZ_OK);
    }
    void TearDown() override { QzEnd(); }
    std::vector<unsigned> Sent() {
        std::vector<unsigned> out;
        // Keeps the codes 1236 to 1238, both ends included, in order of arrival, so other messages
        // to the window do not upset a comparison of whole lists.
        for (const auto& m : window.Messages())
            if (m.message >= 1236 && m.message <= 1238) out.push_back(m.message);
        return out;
    }
};

TEST_F(LevelHostScenes, SceneMessagesGoToTheHostOnlyInInterfaceMode) {
    struct Case {
        int mode;
        std::vector<unsigned> expected;
    } cases[] = {{0, {}}, {1, {QZWM_SCENEOBJECTADDED, QZWM_SCENEOBJECTREMOVED, QZWM_LAUNCHSCENE}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QzSetInterfaceMode(c.mode);
        QzLevel* level = CreateQzLevel("L");
        QzSetCurrentLevel(level);
        QzScene* s = CreateQzScene("S");
        level->AddScene(s);
        auto* a = new Thing("A");
        // Drops whatever the set-up sent, leaving only the add, the removal and the launch to be
        // compared, in that order.
        window.Clear();
        s->AddObjectToScene(a, 0);
        s->RemoveObjectFromScene(a, 0);
        QzPlay();
        level->LaunchScene(s, 1, 0);
        QzPause();
        EXPECT_EQ(Sent(), c.expected);
        QzSetCurrentLevel(nullptr);
    }
}

TEST_F(LevelHostScenes, AddedMessageCarriesObjectAndSceneAndSkipsInternalObjects) {
    QzSetInterfaceMode(1);
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* internal = new Thing("I");
    internal->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    window.Clear();
    s->AddObjectToScene(internal, 0);
    s->AddObjectToScene(a, 0);
    auto messages = window.Messages();
    std::vector<kerneltest::HostMessage> added;
    for (const auto& m : messages)
        if (m.message == QZWM_SCENEOBJECTADDED) added.push_back(m);
    // Must stop the test on failure, as the lines below index the first entry. The internal object
    // joined too but may not be counted here.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].wParam, a->GetID());
    EXPECT_EQ(static_cast<QZ_ID>(added[0].lParam), s->GetID());
}

// Host messages from target cameras and lights, which need render objects:
// the OpenGL render engine, started on the window that hears the messages.
struct LevelHostScenesRendered : ::testing::Test {
    kerneltest::HostWindow window;
    std::unique_ptr<qztest::Engine> engine;
    void SetUp() override {
        qztest::EngineOptions options;
        options.window = window.Handle();
        engine = std::make_unique<qztest::Engine>(options);
        ASSERT_TRUE(engine->Started()) << "the OpenGL render engine could not be bound";
    }
    void TearDown() override { engine.reset(); }
};

// Objects added together in interface mode are each announced once, in the
// order one object at a time announces them: groups in a loop, target
// cameras in a chain and a ring of targets.
TEST_F(LevelHostScenesRendered, ObjectsAddedTogetherAreAnnouncedOnceEachAsOneAtATimeAnnouncesThem) {
    QzSetInterfaceMode(1);
    std::vector<QzObject*> objects;
    std::vector<QzGroup*> loop;
    for (int i = 0; i < 5; ++i) {
        loop.push_back(CreateQzGroup("ring"));
        if (i > 0) loop[static_cast<std::size_t>(i - 1)]->AddObject(loop.back());
    }
    // Closes the loop: each group holds the next, and the last holds the first, so a walk that did
    // not remember visited groups would never end.
    loop.back()->AddObject(loop.front());
    loop[2]->AddObject(new Thing("held"));
    std::vector<QzTargetCamera*> chain;
    for (int i = 0; i < 5; ++i) {
        chain.push_back(CreateQzTargetCamera("camera"));
        // Each camera aims at the one before it, so camera 4 leads down to camera 0.
        if (i > 0) chain.back()->SetTarget(chain[static_cast<std::size_t>(i - 1)]);
    }
    QzTargetLight* light = CreateQzTargetLight("light");
    // Makes the ring light, camera 3, 2, 1, 0 and back to the light. Camera 4 aims into the ring
    // from outside.
    light->SetTarget(chain[3]);
    chain[0]->SetTarget(light);
    // The starting points overlap on purpose in what they reach: any one group leads to the whole
    // loop, and camera 4 leads to the ring that the others are part of.
    for (std::size_t i : {3u, 0u, 4u}) objects.push_back(loop[i]);
    for (std::size_t i : {1u, 4u, 2u}) objects.push_back(chain[i]);
    objects.push_back(light);
    auto announced = [&] {
        std::vector<std::uintptr_t> ids;
        for (const auto& m : window.Messages())
            if (m.message == QZWM_SCENEOBJECTADDED) ids.push_back(m.wParam);
        return ids;
    };
    QzScene* oneAtATime = CreateQzScene("one at a time");
    QzScene* together = CreateQzScene("together");
    window.Clear();
    for (QzObject* o : objects) oneAtATime->AddObjectToScene(o, 1);
    // Read before the window is cleared again. Only object ids are gathered, so the lists from two
    // different scenes can be compared directly.
    const std::vector<std::uintptr_t> expected = announced();
    window.Clear();
    together->AddObjectsToScene(objects.data(), static_cast<int>(objects.size()), 1);
    EXPECT_EQ(announced(), expected);
    // Seven objects are passed in but twelve join: five groups, the thing held by one of them,
    // five cameras and the light.
    EXPECT_EQ(expected.size(), 12u);
    EXPECT_EQ(together->GetObjectCount(), 12);
}

TEST_F(LevelHostScenes, DeletedMemberIsReportedRemoved) {
    QzSetInterfaceMode(1);
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* internal = new Thing("I");
    internal->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    s->AddObjectToScene(a, 0);
    s->AddObjectToScene(internal, 0);
    // Saved now, because the object can no longer be asked once it is destroyed.
    QZ_ID id = a->GetID();
    window.Clear();
    QzDestroyObject(internal);
    QzDestroyObject(a);
    // Both left the scene, though only the ordinary object's departure is reported.
    EXPECT_EQ(s->GetObjectCount(), 0);
    std::vector<kerneltest::HostMessage> removed;
    for (const auto& m : window.Messages())
        if (m.message == QZWM_SCENEOBJECTREMOVED) removed.push_back(m);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].wParam, id);
}

}  // namespace
