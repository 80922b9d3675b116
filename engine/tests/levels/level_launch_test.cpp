// Launching, leaving and resetting scenes; level lists, render contexts,
// behavior callbacks and the ray test.
#include <gtest/gtest.h>

#include <string>

#include "LevelTestSupport.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "kernel_fixtures.h"
#include "win/winuser.h"

using namespace leveltest;

namespace {

// Each test starts with a fresh level that has one scene in its list, not yet launched.
struct LevelLaunch : ::testing::Test {
    QzLevel* level = nullptr;
    QzScene* scene = nullptr;
    // One test also calls this itself, once for each of its cases, to get a new level and scene.
    // The pointers are simply overwritten.
    void SetUp() override {
        ResetRecorders();
        level = CreateQzLevel("L");
        scene = CreateQzScene("S");
        level->AddScene(scene);
    }
    // Adds a Thing to the fixture's scene and then sets its flags and initial value. The object
    // has to be a member first, since both belong to its entry in the scene. A negative `initial`
    // means that no initial value is stored.
    Thing* Member(const char* name, std::uint32_t flags, int initial) {
        auto* t = new Thing(name);
        scene->AddObjectToScene(t, 0);
        scene->SetObjectFlags(t, flags);
        if (initial >= 0) scene->SetObjectInitialValue(t, ValueChunk(initial));
        return t;
    }
};

TEST_F(LevelLaunch, FirstLaunchWithoutResetStillActivatesAndRestores) {
    Thing* on = Member("On", QZ_SCENEOBJECT_ACTIVATE_AT_START | QZ_SCENEOBJECT_RESTORE_AT_START, 7);
    // This member starts out active but lacks the start flag, so the launch has to switch it off
    // and not merely leave it alone.
    Thing* off = Member("Off", QZ_SCENEOBJECT_ACTIVE, 9);
    on->value = 100;
    off->value = 100;
    // Reset is 0, yet the scene has not been launched before, and a first launch applies the start
    // flags and the initial values regardless.
    ASSERT_EQ(level->LaunchScene(scene, 0, 0), QZ_OK);
    EXPECT_EQ(scene->GetLaunchedBefore(), 1);
    // An active member answers with 8, not 1, so comparing the result with 1 would fail.
    EXPECT_EQ(scene->IsObjectActive(on), 8);
    EXPECT_EQ(scene->IsObjectActive(off), 0);  // flag 0x1 clear: deactivated
    EXPECT_EQ(on->value, 7);
    EXPECT_EQ(off->value, 100);  // flag 0x2 clear: not restored
}

TEST_F(LevelLaunch, LaterLaunchWithoutResetKeepsActiveFlags) {
    Thing* a = Member("A", QZ_SCENEOBJECT_ACTIVATE_AT_START | QZ_SCENEOBJECT_RESTORE_AT_START, 7);
    level->LaunchScene(scene, 0, 0);
    // SetObjectFlags replaces the whole set; leaving out the active flag is what switches the
    // member off.
    scene->SetObjectFlags(a, QZ_SCENEOBJECT_ACTIVATE_AT_START | QZ_SCENEOBJECT_RESTORE_AT_START);  // inactive now
    a->value = 50;
    // The scene now counts as launched before, so reset 0 leaves it as it stands: A stays inactive
    // and keeps 50.
    level->LaunchScene(scene, 0, 0);
    EXPECT_EQ(scene->IsObjectActive(a), 0);
    EXPECT_EQ(a->value, 50);
    // With reset 1 the start flags and the initial value apply again, which gives 8 and 7.
    level->LaunchScene(scene, 1, 0);
    EXPECT_EQ(scene->IsObjectActive(a), 8);
    EXPECT_EQ(a->value, 7);
}

TEST_F(LevelLaunch, ResumeRestoresTheLastTimeValueOfKeptMembers) {
    // Each expected number names its source: 42 is the value held when the scene was left, 7 the
    // initial value, and -1 what the test wrote just before the last launch, meaning nothing was
    // restored.
    struct Case {
        const char* what;
        std::uint32_t flags;
        bool leaveFirst;
        int reset;
        int expected;
    } cases[] = {
        {"kept state read back", QZ_SCENEOBJECT_KEEP_STATE | QZ_SCENEOBJECT_RESTORE_AT_START, true, 1, 42},
        {"no last value, reset: initial", QZ_SCENEOBJECT_KEEP_STATE | QZ_SCENEOBJECT_RESTORE_AT_START, false, 1, 7},
        {"no last value, no reset: untouched", QZ_SCENEOBJECT_KEEP_STATE | QZ_SCENEOBJECT_RESTORE_AT_START, false, 0,
         -1},
        {"not kept: initial on reset", QZ_SCENEOBJECT_RESTORE_AT_START, true, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new level and scene for each case keep the launched-before mark and the saved values
        // of one case out of the next.
        SetUp();
        QzScene* other = CreateQzScene("Other");
        level->AddScene(other);
        Thing* a = Member("A", c.flags, 7);
        level->LaunchScene(scene, 1, 0);  // first launch: initial value
        a->value = 42;
        if (c.leaveFirst) {
            level->LaunchScene(other, 1, 0);  // leaving saves flag-0x4 members
        } else {
            // The scene is left in this case as well, since another one has to play in between.
            // The value saved on leaving is then cleared, which gives the state of a member with
            // no last value.
            level->LaunchScene(other, 1, 0);
            scene->SetObjectLastTimeValue(a, nullptr);
        }
        // The value differs from both 42 and 7, so a launch that restores nothing can be told
        // apart.
        a->value = -1;
        // For a kept member the last value wins even when reset is 1. The initial value is used
        // when there is no last value or the member is not kept, and then only with reset.
        level->LaunchScene(scene, c.reset, 1);
        EXPECT_EQ(a->value, c.expected);
    }
}

TEST_F(LevelLaunch, LeavingSavesKeptStateExceptForPlaces) {
    Thing* kept = Member("K", QZ_SCENEOBJECT_KEEP_STATE, -1);
    QzPlace* place = CreateQzPlace("P");
    // The place gets the same keep flag as the Thing, so the difference in the result comes from
    // its being a place, not from its flags.
    scene->AddObjectToScene(place, 0);
    scene->SetObjectFlags(place, QZ_SCENEOBJECT_KEEP_STATE);
    level->LaunchScene(scene, 1, 0);
    kept->value = 11;
    level->LaunchScene(nullptr, 1, 0);  // the level scene
    EXPECT_EQ(level->GetCurrentScene(), level->GetLevelScene());
    ASSERT_NE(scene->GetObjectLastTimeValue(kept), nullptr);
    EXPECT_EQ(scene->GetObjectLastTimeValue(place), nullptr);
}

TEST_F(LevelLaunch, NewMembersGoToRenderContextsAfterTheOldOnesLeft) {
    auto* rc = new kerneltest::TestObject(QZCID_RENDERCONTEXT, "RC");
    // A plain test object with the render context's class id plays the context. What the level
    // does to it is read from ContextCalls.
    level->AddRenderContext(reinterpret_cast<QzRenderContext*>(rc), 0);
    Thing* a = Member("A", QZ_SCENEOBJECT_ACTIVATE_AT_START, -1);
    QzScene* other = CreateQzScene("O");
    auto* b = new Thing("B");
    other->AddObjectToScene(b, 0);
    level->LaunchScene(scene, 1, 0);
    // The calls of the first launch are dropped, so what remains belongs to the change from one
    // scene to the other.
    ContextCalls().clear();
    level->LaunchScene(other, 1, 0);
    // Exactly two calls are expected, and their order matters: A leaves the context before B
    // enters it.
    ASSERT_EQ(ContextCalls().size(), 2u);
    EXPECT_EQ(ContextCalls()[0].object, a);
    EXPECT_FALSE(ContextCalls()[0].add);
    EXPECT_EQ(ContextCalls()[1].object, b);
    EXPECT_TRUE(ContextCalls()[1].add);
}

// Leaving a scene takes a place's entities out of the render contexts
// along with the place, though they are no members of the scene.
TEST_F(LevelLaunch, LeavingASceneTakesAPlacesEntitiesOutOfTheRenderContexts) {
    auto* rc = new kerneltest::TestObject(QZCID_RENDERCONTEXT, "RC");
    level->AddRenderContext(reinterpret_cast<QzRenderContext*>(rc), 0);
    QzPlace* place = CreateQzPlace("P");
    auto* entity = new kerneltest::TestObject(QZCID_OBJECT, "E");
    // The entity is known to the place alone and is not added to the scene, so its removal can
    // only follow from the place's.
    place->AddEntity(reinterpret_cast<Qz3dEntity*>(entity));
    scene->AddObjectToScene(place, 0);
    level->LaunchScene(scene, 1, 0);
    ContextCalls().clear();
    level->LaunchScene(nullptr, 1, 0);
    int placeOut = 0, entityOut = 0;
    for (const auto& call : ContextCalls()) {
        // Launching the level scene may add objects as well; those calls are passed over.
        if (call.add) continue;
        placeOut += call.object == place;
        entityOut += call.object == entity;
    }
    // The sums count calls, so a removal made twice would fail just like one not made.
    EXPECT_EQ(placeOut, 1);
    EXPECT_EQ(entityOut, 1);
}

TEST_F(LevelLaunch, AddingAKnownRenderContextAddsNothingAgain) {
    auto* a = new Thing("A");
    level->AddObject(a);
    auto* rc = reinterpret_cast<QzRenderContext*>(new kerneltest::TestObject(QZCID_RENDERCONTEXT, "RC"));
    level->AddRenderContext(rc, 0);
    // The new context is given the object the level already holds, which makes the single call.
    EXPECT_EQ(ContextCalls().size(), 1u);
    // Asking for the front this time changes nothing: no further call is recorded and the list
    // keeps one entry.
    level->AddRenderContext(rc, 1);
    EXPECT_EQ(ContextCalls().size(), 1u);
    EXPECT_EQ(level->GetRenderContextCount(), 1);
}

TEST_F(LevelLaunch, RenderContextsGoToTheFrontOrTheRearAsAsked) {
    QzObject* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new kerneltest::TestObject(QZCID_RENDERCONTEXT, "RC");
        // The second context alone asks for the front. The list grows from 0 to 1, 0 and then to
        // 1, 0, 2, which is the order expected below.
        level->AddRenderContext(reinterpret_cast<QzRenderContext*>(made[i]), i == 1);
    }
    const QzObject* expected[] = {made[1], made[0], made[2]};
    ASSERT_EQ(level->GetRenderContextCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reinterpret_cast<QzObject*>(level->GetRenderContext(i)), expected[i]) << i;
}

TEST_F(LevelLaunch, NullSceneLaunchesTheLevelSceneAndFailsWithoutOne) {
    QzScene* own = level->GetLevelScene();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetLevel(), level);
    // The level scene carries the level's own name.
    EXPECT_STREQ(own->GetName(), "L");
    level->LaunchScene(scene, 1, 0);
    EXPECT_EQ(level->LaunchScene(nullptr, 1, 0), QZ_OK);
    EXPECT_EQ(level->GetCurrentScene(), own);
    level->LaunchScene(scene, 1, 0);
    // Another scene is playing at this point, so the level loses its level scene but not its
    // current one.
    QzDestroyObject(own);
    EXPECT_EQ(level->GetLevelScene(), nullptr);
    EXPECT_EQ(level->LaunchScene(nullptr, 1, 0), QZERR_INVALIDPARAMETER);
    // The failed launch must leave the playing scene in place, not stop it first and then give up.
    EXPECT_EQ(level->GetCurrentScene(), scene);
}

// The level scene deleted while current and queued: the level names it
// neither as the scene it plays nor as the one it starts next.
TEST_F(LevelLaunch, ADeletedLevelSceneIsNeitherCurrentNorQueued) {
    QzScene* own = level->GetLevelScene();
    ASSERT_EQ(level->LaunchScene(nullptr, 1, 0), QZ_OK);
    ASSERT_EQ(level->GetCurrentScene(), own);
    // The level now names this scene in three places: as its level scene, as the current one and
    // as the next to start.
    level->SetNextActiveScene(own, 1, 0);
    // The level hears of the deletion, then the id goes back to be given
    // again: a scene made next takes it, and the level must not name it.
    const QZ_ID ownId = own->GetID();
    level->Notify(QZNOTIFY_DELETE, ownId, 0);
    // From here on `own` must not be used; the remaining checks work with the id.
    ASSERT_EQ(QzDestroyObjectAndFreeID(ownId), QZ_OK);
    EXPECT_EQ(level->GetLevelScene(), nullptr);
    QzScene* next = CreateQzScene("Next");
    ASSERT_EQ(next->GetID(), ownId) << "the freed id is given again";
    EXPECT_EQ(level->GetCurrentScene(), nullptr);
    // If the id were still queued, this would launch the new scene, which now answers to it.
    level->PreProcess();
    EXPECT_EQ(level->GetCurrentScene(), nullptr) << "nothing queued is launched";
    QzDestroyObject(next);
}

TEST_F(LevelLaunch, QueuedSceneLaunchesOnTheNextPreProcess) {
    Member("A", QZ_SCENEOBJECT_ACTIVATE_AT_START, -1);
    level->SetNextActiveScene(scene, 1, 0);
    // Queuing a scene does not launch it; the change waits for PreProcess.
    EXPECT_NE(level->GetCurrentScene(), scene);
    level->PreProcess();
    EXPECT_EQ(level->GetCurrentScene(), scene);
    // The queue was emptied: the next frame launches nothing.
    level->LaunchScene(nullptr, 1, 0);
    // Had the queue kept its entry, this second call would bring the scene back in place of the
    // level scene.
    level->PreProcess();
    EXPECT_EQ(level->GetCurrentScene(), level->GetLevelScene());
}

TEST_F(LevelLaunch, ResetActivatesFlaggedMembersAndRestoresThem) {
    Thing* a = Member("A", QZ_SCENEOBJECT_ACTIVATE_AT_START | QZ_SCENEOBJECT_RESTORE_AT_START, 3);
    Thing* b = Member("B", QZ_SCENEOBJECT_ACTIVE, -1);
    a->value = 99;
    // The reset works on a scene that was not launched. It goes by the start flags, so A turns
    // active and gets 3 back, while B, active but without the start flag, is switched off.
    scene->ResetObjects();
    EXPECT_EQ(scene->IsObjectActive(a), 8);
    EXPECT_EQ(scene->IsObjectActive(b), 0);
    EXPECT_EQ(a->value, 3);
}

TEST_F(LevelLaunch, ScriptOfAnActiveMemberJoinsDuringTheLaunch) {
    auto* owner = new Thing("Owner");
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    owner->AddScript(script);
    scene->AddObjectReference(owner);  // the owner alone, without its script
    ASSERT_EQ(scene->IsObjectHere(script), 0);
    level->LaunchScene(scene, 1, 0);
    ASSERT_EQ(scene->IsObjectHere(script), 1);
    // The script joined once, although the launch both added it and then visited it.
    EXPECT_EQ(scene->GetObjectDescriptor(script)->refCount, 1);
    // Visited by the same walk: its descriptor turned active.
    EXPECT_EQ(scene->IsObjectActive(script), 8);
    EXPECT_NE(script->IsActive(), 0u);
}

// The behavior manager runs the highest priority first: the level's scripts
// before any member's, and the scene's after them.
TEST_F(LevelLaunch, ALaunchRunsTheLevelFirstAndTheSceneAfterItsMembers) {
    QzBehaviorManager* bm = QzGetBehaviorManager();
    level->LaunchScene(scene, 1, 0);
    EXPECT_EQ(bm->GetObjectsCount(), 0) << "no one has a script: not even the level runs";
    auto* member = new Thing("Member");
    // Even this priority must rank below the level's and above the scene's.
    member->SetPriority(31000);
    // The scripts are handed out in an order that differs from the expected run order, so the
    // manager's list cannot pass by simply keeping the order of creation.
    QzBeObject* owners[] = {level, scene, member};
    for (QzBeObject* owner : owners) {
        QzBehavior* script = CreateQzBehavior("Script");
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        owner->AddScript(script);
    }
    scene->AddObjectReference(member);
    // The scene is already the current one; launching it again is what brings in the new scripts
    // and the member.
    level->LaunchScene(scene, 1, 0);
    ASSERT_EQ(bm->GetObjectsCount(), 3);
    EXPECT_EQ(bm->GetObjectA(0), level);
    EXPECT_EQ(bm->GetObjectA(1), member);
    EXPECT_EQ(bm->GetObjectA(2), scene);
    // Another scene leaves nothing of the old one running: only the level.
    QzScene* other = CreateQzScene("Other");
    level->AddScene(other);
    level->LaunchScene(other, 1, 0);
    // The member and the old scene have to leave the manager, while the level, which spans both
    // scenes, stays.
    ASSERT_EQ(bm->GetObjectsCount(), 1);
    EXPECT_EQ(bm->GetObjectA(0), level);
}

TEST_F(LevelLaunch, AResetLaunchActivatesMemberScriptsFromTheirStartFlags) {
    auto* owner = new Thing("Owner");
    QzBehavior* atStart = CreateQzBehavior("AtStart");
    QzBehavior* activeNow = CreateQzBehavior("ActiveNow");
    for (QzBehavior* s : {atStart, activeNow}) {
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        owner->AddScript(s);
    }
    // The owner before its scripts: the walk decides for the scripts before
    // it reaches their own descriptors.
    scene->AddObjectReference(owner);
    scene->AddObjectReference(atStart);
    scene->AddObjectReference(activeNow);
    // One script has just the start flag and the other just the active flag, so the outcome shows
    // which of the two a launch with reset goes by.
    scene->SetObjectFlags(atStart, QZ_SCENEOBJECT_ACTIVATE_AT_START);
    scene->SetObjectFlags(activeNow, QZ_SCENEOBJECT_ACTIVE);
    level->LaunchScene(scene, 1, 0);
    EXPECT_NE(atStart->IsActive(), 0u);
    EXPECT_EQ(activeNow->IsActive(), 0u);
}

TEST_F(LevelLaunch, ActivatingAScriptSetsItsNextFrameFlags) {
    auto* owner = new Thing("Owner");
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    owner->AddScript(script);
    // AddObjectToScene brings the owner's script in with it, which gives the script an entry of
    // its own whose flags can be cleared on the next line.
    scene->AddObjectToScene(owner, 0);
    scene->SetObjectFlags(script, 0);
    scene->Activate(script, 1);
    // Activation with reset leaves two requests on the script for the next frame, one to activate
    // and one to reset. The scene's own mark turns active at once.
    EXPECT_EQ(script->GetFlags() & (QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME),
              QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME);
    EXPECT_EQ(scene->IsObjectActive(script), 8);
    scene->DeActivate(script);
    // Deactivation withdraws the pending activation and asks for the opposite. The reset bit is
    // left out of this mask because it stays set, as checked further down.
    EXPECT_EQ(script->GetFlags() & (QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_DEACTIVATENEXTFRAME),
              QZBEHAVIOR_DEACTIVATENEXTFRAME);
    EXPECT_EQ(scene->IsObjectActive(script), 0);
    scene->DeActivate(owner);
    EXPECT_EQ(scene->IsObjectActive(owner), 0);
    scene->Activate(owner, 0);
    EXPECT_EQ(scene->IsObjectActive(owner), 8) << "marked active in a scene not playing";
    scene->DeActivate(owner);
    // A reset still pending from the first activation survives both the
    // deactivation and an activation that asks for none.
    EXPECT_NE(script->GetFlags() & QZBEHAVIOR_RESETNEXTFRAME, 0u);
    scene->Activate(script, 0);
    EXPECT_NE(script->GetFlags() & QZBEHAVIOR_RESETNEXTFRAME, 0u);
}

// Only an activation with reset of a member of the current scene reads its
// initial value back; one without reset leaves the member's value alone.
TEST_F(LevelLaunch, ActivatingAMemberOfTheCurrentSceneRestoresItOnlyWithReset) {
    // Activate has to see this scene as the current one, so the level is made the engine's current
    // level and taken away again at the end.
    QzSetCurrentLevel(level);
    level->LaunchScene(scene, 1, 0);
    // Both members join after the launch, so the launch cannot have restored them and the values
    // written below stand until Activate is called.
    Thing* a = Member("A", QZ_SCENEOBJECT_RESTORE_AT_START, 3);
    Thing* b = Member("B", QZ_SCENEOBJECT_RESTORE_AT_START, 4);
    a->value = 99;
    b->value = 98;
    scene->Activate(a, 1);
    // Without reset, B is marked active like A but keeps its 98 although it has an initial value
    // of 4.
    scene->Activate(b, 0);
    EXPECT_EQ(a->value, 3);
    EXPECT_EQ(b->value, 98);
    EXPECT_EQ(scene->IsObjectActive(a), 8);
    EXPECT_EQ(scene->IsObjectActive(b), 8);
    QzSetCurrentLevel(nullptr);
}

// A member with a script, activated in the playing scene, runs from the
// next frame on; deactivated, it stops running from the frame after.
TEST_F(LevelLaunch, AMemberActivatedInThePlayingSceneRunsFromTheNextFrame) {
    QzSetCurrentLevel(level);
    QzBehaviorManager* bm = QzGetBehaviorManager();
    // With no flags the member stays inactive through the launch, and its script keeps out of the
    // behavior manager.
    Thing* member = Member("M", 0, -1);
    QzBehavior* script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    member->AddScript(script);
    level->LaunchScene(scene, 1, 0);
    ASSERT_EQ(scene->IsObjectActive(member), 0);
    ASSERT_EQ(bm->GetObjectsCount(), 0);
    scene->Activate(member, 0);
    // Execute stands for the next frame. The activation is taken up here, and the manager then
    // lists the member.
    bm->Execute(0);
    ASSERT_EQ(bm->GetObjectsCount(), 1);
    EXPECT_EQ(bm->GetObjectA(0), member);
    scene->DeActivate(member);
    // The same holds the other way round: the member leaves the manager's list in the frame that
    // follows the deactivation.
    bm->Execute(0);
    EXPECT_EQ(bm->GetObjectsCount(), 0);
    QzSetCurrentLevel(nullptr);
}

TEST_F(LevelLaunch, FirstPlayActivatesScriptsOfTypeOneAndRelaunches) {
    auto* owner = new Thing("Owner");
    level->AddObject(owner);
    QzBehavior* plain = CreateQzBehavior("Plain");
    plain->SetType(1);
    QzBehavior* other = CreateQzBehavior("Other");
    other->SetType(3);
    owner->AddScript(plain);
    owner->AddScript(other);
    level->LaunchScene(scene, 1, 0);  // the owner's scene is not current
    // Both scripts are switched off first, so that one found active afterwards must have been
    // activated by ActivateAllScripts.
    plain->Activate(0, 0);
    other->Activate(0, 0);
    // The member joins after the launch, so it can turn active only if the scene is launched
    // again.
    Thing* member = Member("M", QZ_SCENEOBJECT_ACTIVATE_AT_START, -1);
    scene->SetObjectFlags(member, QZ_SCENEOBJECT_ACTIVATE_AT_START);
    EXPECT_EQ(level->ActivateAllScripts(), QZ_OK);
    EXPECT_NE(plain->IsActive(), 0u);
    // The script of type 3 is passed over, although it has the same owner as the one of type 1.
    EXPECT_EQ(other->IsActive(), 0u);
    EXPECT_EQ(level->GetCurrentScene(), scene);
    EXPECT_EQ(scene->IsObjectActive(member), 8);
}

// ---- level lists ----

TEST_F(LevelLaunch, ObjectsJoinTheLevelSceneAndLeaveIt) {
    auto* a = new Thing("A");
    EXPECT_EQ(level->AddObject(a), QZ_OK);
    EXPECT_EQ(level->GetLevelScene()->IsObjectHere(a), 1);
    ASSERT_EQ(level->GetObjectCount(), 1);
    EXPECT_EQ(level->GetObjectA(0), a);
    // An index past the end gives null, not an error.
    EXPECT_EQ(level->GetObjectA(1), nullptr);
    // A level cannot be its own member; it gets the same refusal as a null pointer.
    EXPECT_EQ(level->AddObject(level), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(level->AddObject(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(level->RemoveObject(a), QZ_OK);
    EXPECT_EQ(level->GetLevelScene()->IsObjectHere(a), 0);
    EXPECT_EQ(level->RemoveObject(a), QZERR_NOTPRESENT);
    // The cast selects the form that takes an id. A plain 0 is an int and would select the form
    // that takes an index.
    EXPECT_EQ(level->RemoveObject(static_cast<QZ_ID>(0)), QZERR_INVALIDPARAMETER);
    // The index form returns the removed object, so a bad index shows as null and not as an error
    // code.
    EXPECT_EQ(level->RemoveObject(5), nullptr);
}

TEST_F(LevelLaunch, IndexFormsOfRemovalKeepTheLevelIdPointerFormsClearIt) {
    QzPlace* p1 = CreateQzPlace("P1");
    QzPlace* p2 = CreateQzPlace("P2");
    level->AddPlace(p1);
    level->AddPlace(p2);
    QzScene* s2 = CreateQzScene("S2");
    level->AddScene(s2);
    // Removal by index hands the place back with its level still set; removal by pointer clears
    // that link. Code that depends on GetLevel afterwards must pick the form with care.
    EXPECT_EQ(level->RemovePlace(0), p1);
    EXPECT_EQ(p1->GetLevel(), level);
    EXPECT_EQ(level->RemovePlace(p2), QZ_OK);
    EXPECT_EQ(p2->GetLevel(), nullptr);
    EXPECT_EQ(level->RemovePlace(p2), QZERR_NOTPRESENT);
    // The scene of the fixture was added first and holds index 0, so S2 is at 1.
    EXPECT_EQ(level->RemoveScene(1), s2);
    EXPECT_EQ(s2->GetLevel(), level);
    EXPECT_EQ(level->RemoveScene(scene), QZ_OK);
    EXPECT_EQ(scene->GetLevel(), nullptr);
    EXPECT_EQ(level->RemoveScene(scene), QZERR_NOTPRESENT);
    EXPECT_EQ(level->RemoveScene(3), nullptr);
}

TEST_F(LevelLaunch, ComputeObjectListPutsPlacesAndScenesFirstButNeverTheLevelScene) {
    QzPlace* p = CreateQzPlace("P");
    level->AddPlace(p);
    auto* a = new Thing("A");
    level->AddObject(a);
    QzObjectArray all;
    level->ComputeObjectList(&all, QZCID_BEOBJECT, 1);
    // Asked for behavioral objects, only the object list answers: places
    // and scenes derive from that class, not the reverse.
    EXPECT_TRUE(all.IDFind(a->GetID()));
    EXPECT_FALSE(all.IDFind(level->GetLevelScene()->GetID()));
    QzObjectArray scenes;
    // One scene is expected although the level has two in all: the level scene is left out of the
    // answer.
    level->ComputeObjectList(&scenes, QZCID_SCENE, 0);
    ASSERT_EQ(scenes.GetCount(), 1);
    EXPECT_EQ(scenes.Seek(0), scene);
    QzObjectArray places;
    level->ComputeObjectList(&places, QZCID_PLACE, 0);
    ASSERT_EQ(places.GetCount(), 1);
    EXPECT_EQ(places.Seek(0), p);
}

// The level answers use, deletion and check notices from each of its four
// lists, and counts every entry of them in its memory size.
TEST_F(LevelLaunch, NoticesFollowEachOfTheFourLists) {
    QzPlace* place = CreateQzPlace("P");
    level->AddPlace(place);
    auto* member = new Thing("A");
    level->AddObject(member);
    // The size is taken just before the context is added, so the difference is the cost of that
    // one entry.
    const int size = QzGetObjectSize(level);
    auto* rc = new kerneltest::TestObject(QZCID_RENDERCONTEXT, "RC");
    level->AddRenderContext(reinterpret_cast<QzRenderContext*>(rc), 0);
    EXPECT_EQ(QzGetObjectSize(level) - size, 12);
    auto* outsider = new Thing("O");

    struct Used {
        QzObject* object;
        int used;
    } used[] = {{scene, 1}, {level->GetLevelScene(), 1}, {place, 1}, {member, 1}, {rc, 1}, {outsider, 0}};
    // The level scene counts as used like the entries of the lists, and the outsider proves that
    // the answer is not always 1.
    for (const Used& u : used) EXPECT_EQ(QzIsObjectUsed(level, u.object), u.used) << u.object->GetName();

    // QzDestroyObject tells the level, so the entry is gone at once, without a check.
    QzDestroyObject(rc);
    EXPECT_EQ(level->GetRenderContextCount(), 0);
    QzDestroyObject(place);
    EXPECT_EQ(level->GetPlaceCount(), 0);
    QzDestroyObject(member);
    EXPECT_EQ(level->GetObjectCount(), 0);

    // Deleted without a notice, the dead entries go at the next check.
    auto* quiet = new Thing("Q");
    level->AddObject(quiet);
    QzScene* other = CreateQzScene("S2");
    level->AddScene(other);
    QzDeleteObject(quiet);
    QzDeleteObject(other);
    // QzDeleteObject sends no notice, so the counts still include the dead: one object, and the
    // fixture's scene together with S2.
    EXPECT_EQ(level->GetObjectCount(), 1);
    EXPECT_EQ(level->GetSceneCount(), 2);
    // The check drops entries whose object no longer exists and keeps the living scene.
    QzCheckObject(level);
    EXPECT_EQ(level->GetObjectCount(), 0);
    EXPECT_EQ(level->GetSceneCount(), 1);
}

TEST_F(LevelLaunch, DeletedSceneLeavesTheListsAndTheQueue) {
    // The scene is in the list and in the queue when it is destroyed. PreProcess must then find
    // nothing to launch and leave the level scene current.
    level->SetNextActiveScene(scene, 1, 1);
    QzDestroyObject(scene);
    EXPECT_EQ(level->GetSceneCount(), 0);
    level->PreProcess();
    EXPECT_EQ(level->GetCurrentScene(), level->GetLevelScene());
}

// ---- ray test ----

TEST_F(LevelLaunch, RayTestPicksTheNearerHitAndTiesGoToCollisions) {
    auto* wall = new Thing("Wall", QZCID_3DENTITY);
    auto* floor = new Thing("Floor", QZCID_3DENTITY);
    // The ray starts at z 0 and runs along z, so a hit's z is its distance. With the wall at 5 and
    // the floor at 3 the floor wins, with 2 against 3 the wall does, and at 4 each the collision
    // answer, the wall, is preferred.
    WyVector p1(0, 0, 0), p2(0, 0, 10);
    struct Case {
        const char* what;
        float wallZ, floorZ;
        bool wallHit, floorHit;
        QzObject* expected;
    } cases[] = {
        {"floor nearer", 5, 3, true, true, floor}, {"wall nearer", 2, 3, true, true, wall},
        {"tie", 4, 4, true, true, wall},           {"floor only", 0, 6, false, true, floor},
        {"nothing", 0, 0, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecorders();
        if (c.wallHit) CollisionAnswer() = {wall, WyVector(0, 0, c.wallZ), WyVector(0, 0, -1)};
        if (c.floorHit) FloorAnswer() = {floor, WyVector(0, 0, c.floorZ), WyVector(0, 1, 0)};
        // The nines lie on neither the ray nor a normal used here, so they show whether the
        // outputs were written.
        WyVector point(9, 9, 9), normal(9, 9, 9);
        auto* hit = reinterpret_cast<QzObject*>(level->RayIntersection(&p1, &p2, &point, &normal));
        EXPECT_EQ(hit, c.expected);
        if (c.expected == wall) {
            EXPECT_EQ(point.z, c.wallZ);
        }
        if (c.expected == floor) {
            EXPECT_EQ(normal.y, 1.0f);
        }
        if (!c.expected) {
            // When nothing is hit, the caller's point must be left as it was.
            EXPECT_EQ(point.x, 9.0f);
        }
    }
    ResetRecorders();
    // A hit is on offer here, so the null result comes from the absent output pointers. The query
    // count of 0 shows that the call turns back before asking anything.
    CollisionAnswer() = {wall, WyVector(0, 0, 1), WyVector()};
    EXPECT_EQ(level->RayIntersection(&p1, &p2, nullptr, nullptr), nullptr);
    EXPECT_EQ(RayQueries(), 0);
}

// ---- behavior callbacks ----

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
// The thrown value is a plain C string, and its text must reappear in the report on the console.
long Throws(int, QzBehavior*, void*) { throw "Bad Thing"; }
// A hardware fault on purpose: the level's fault handling is what is
// tested, so the sanitizer lets this one read through.
__attribute__((no_sanitize("null"))) long Faults(int, QzBehavior*, void*) {
    // Reading through a volatile pointer keeps the compiler from dropping the access whose fault
    // is wanted.
    volatile int* nowhere = nullptr;
    return *nowhere;
}
long Listens(int message, QzBehavior* b, void*) {
    Heard().push_back(std::string(b->GetName()) + ":" + std::to_string(message));
    return 0;
}

TEST_F(LevelLaunch, FailingCallbacksAreReportedAndTheWalkGoesOn) {
    kerneltest::HostWindow console;
    QzSetConsoleWnd(console.Handle());
    Heard().clear();
    auto* owner = new Thing("Owner");
    QzBehavior* bad = CreateQzBehavior("Bad");
    QzBehavior* faulty = CreateQzBehavior("Faulty");
    QzBehavior* good = CreateQzBehavior("Good");
    QzBehavior* masked = CreateQzBehavior("Masked");
    QzBehavior* ownerless = CreateQzBehavior("Ownerless");
    // The two failing behaviors come before the good one, so Good is heard only if the walk
    // survives both. The owner is in neither the scene nor the level; the launch reaches its
    // behaviors all the same.
    for (QzBehavior* b : {bad, faulty, good, masked}) owner->AddBehavior(b);
    bad->SetCallbackFunction(Throws, QZCBMASK_NEWSCENE, nullptr);
    faulty->SetCallbackFunction(Faults, QZCBMASK_NEWSCENE, nullptr);
    good->SetCallbackFunction(Listens, QZCBMASK_NEWSCENE, nullptr);
    // This mask names another message, so a new scene must pass it by.
    masked->SetCallbackFunction(Listens, QZCBMASK_RESET, nullptr);
    // The mask fits, but the behavior was added to no object, and that alone must keep it silent.
    ownerless->SetCallbackFunction(Listens, QZCBMASK_NEWSCENE, nullptr);
    level->LaunchScene(scene, 1, 0);
    // The 15 is the message number the callback receives for a new scene.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Good:15"}));
    std::vector<std::string> texts;
    for (const auto& m : console.Messages())
        if (m.message == QZWM_CONSOLEOUTPUT) texts.push_back(m.text);
    ASSERT_EQ(texts.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest of the line open.
    EXPECT_EQ(texts[0].rfind("Bad=>Bad Thing(New Scene)", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Faulty=>Access Violation(New Scene)", 0), 0u) << texts[1];
    // The console window ends with this scope, so the engine must let go of it first.
    QzSetConsoleWnd(nullptr);
}

}  // namespace
