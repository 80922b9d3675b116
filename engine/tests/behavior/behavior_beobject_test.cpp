// Behavioral objects: scripts and behaviors, the script pass with its
// next-frame flags, callbacks broadcast, groups, scenes, waiting, copies,
// chunks and deletion.
#include <gtest/gtest.h>

#include <utility>

#include "BehaviorTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"

using namespace behavtest;

namespace {

// The script is activated without a reset, so its input is not switched on here. The default Stay
// returns 1, which leaves the script active after it has run.
QzBehavior* Script(const char* name, int priority, QzBehaviorFunction fn = Stay) {
    QzBehavior* s = Block(name, priority, fn);
    s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s->Activate(1, 0);
    return s;
}

// Ran() is one static list shared by the whole program, so names logged by an earlier test would
// spoil the order comparisons unless they are cleared first.
struct BeObjectScripts : ::testing::Test {
    void SetUp() override { Ran().clear(); }
};

// Priority 9 runs first although it was added second. The three scripts of priority 5 tie and keep
// the order in which they were added, so position 3 of the list is "new5".
TEST_F(BeObjectScripts, RunInPriorityOrderKeepingInsertionOrder) {
    QzBeObject* o = CreateQzBeObject("o");
    for (QzBehavior* s : {Script("first5", 5), Script("nine", 9), Script("second5", 5), Script("new5", 5)})
        ASSERT_EQ(o->AddScript(s), 0);
    o->ExecuteBehaviors(10);
    EXPECT_EQ(Ran(), (Names{"nine", "first5", "second5", "new5"}));
    EXPECT_EQ(o->GetScript(3)->GetOwner(), o);
}

// Covers three cases in one pass: an inactive script told to wake with a reset, an active one told
// to sleep, and an active one given the reset flag alone. The flags are set by hand on the
// scripts, and ExecuteBehaviors is what applies them before it runs the blocks.
TEST_F(BeObjectScripts, NextFrameFlagsAreAppliedThenCleared) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* wake = Script("wake", 0);
    QzBehavior* sleep = Script("sleep", 0);
    QzBehavior* resetOnly = Script("resetOnly", 0);
    wake->Activate(0, 0);
    wake->SetFlags(wake->GetFlags() | QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME);
    sleep->SetFlags(sleep->GetFlags() | QZBEHAVIOR_DEACTIVATENEXTFRAME);
    resetOnly->SetFlags(resetOnly->GetFlags() | QZBEHAVIOR_RESETNEXTFRAME);
    for (QzBehavior* s : {wake, sleep, resetOnly}) o->AddScript(s);
    o->ExecuteBehaviors(10);
    // "sleep" is missing because its deactivation takes effect before the scripts run, not after
    // them.
    EXPECT_EQ(Ran(), (Names{"wake", "resetOnly"}));
    const std::uint32_t nextFrame =
        QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_DEACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME;
    EXPECT_EQ(wake->GetFlags() & nextFrame, 0u);
    // Stay does not touch inputs, so input 0 being on after the pass shows that the reset switched
    // it on.
    EXPECT_NE(wake->IsInputActive(0), 0);  // reset with the activation
    EXPECT_EQ(sleep->GetFlags() & nextFrame, 0u);
    EXPECT_EQ(sleep->IsActive(), 0u);
    // A reset flag without an activation flag is left standing: the script runs, but the pass does
    // not consume the flag.
    EXPECT_EQ(resetOnly->GetFlags() & nextFrame, QZBEHAVIOR_RESETNEXTFRAME);
}

// The refusals have their own codes: -1 for null, -52 for an owner of an incompatible class and
// -17 for a script the object already holds.
TEST_F(BeObjectScripts, AddScriptRefusals) {
    QzBeObject* previous = CreateQzBeObject("previous");
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Script("s", 0);
    ASSERT_EQ(previous->AddScript(s), 0);
    EXPECT_EQ(o->AddScript(nullptr), -1);
    s->SetCompatibleClassID(QZCID_3DENTITY);
    EXPECT_EQ(o->AddScript(s), -52);
    // A refused add must change nothing: the script stays with its previous owner and the new
    // object's list stays empty.
    EXPECT_EQ(s->GetOwner(), previous);
    EXPECT_EQ(o->GetScriptCount(), 0);
    s->SetCompatibleClassID(QZCID_BEOBJECT);
    // Belonging to another object is no reason to refuse: s is still owned by `previous` when this
    // call succeeds.
    ASSERT_EQ(o->AddScript(s), 0);
    EXPECT_EQ(o->AddScript(s), -17);
    // A targetable script that uses its target ignores the owner's class.
    QzBehavior* t = Script("t", 0);
    t->SetCompatibleClassID(QZCID_3DENTITY);
    t->SetAsTargetable(1);
    // UseTarget comes after SetAsTargetable and its result is asserted, because the add below
    // depends on the target really being in use. The class set above would otherwise give -52, as
    // it did for s.
    ASSERT_EQ(t->UseTarget(1), 0);
    EXPECT_EQ(o->AddScript(t), 0);
}

// AddBehavior sorts by type: a behavior of script type goes to the script list and leaves the
// behavior count at 0, while a plain block goes to the behavior list. Removal from either list
// returns the removed behavior and clears its owner.
TEST_F(BeObjectScripts, ScriptsAndBehaviorsListsAndRemoval) {
    QzBeObject* o = CreateQzBeObject("o");
    EXPECT_EQ(o->AddBehavior(Script("s", 0)), 0);
    EXPECT_EQ(o->GetScriptCount(), 1);
    EXPECT_EQ(o->GetBehaviorCount(), 0);
    QzBehavior* plain = Block("plain", 0, Stay);
    EXPECT_EQ(o->AddBehavior(plain), 0);
    EXPECT_EQ(o->AddBehavior(plain), -17);
    EXPECT_EQ(plain->GetOwner(), o);
    EXPECT_EQ(o->RemoveBehavior(plain->GetID()), plain);
    EXPECT_EQ(plain->GetOwner(), nullptr);
    EXPECT_EQ(o->GetBehaviorCount(), 0);

    QzBehavior* s = o->GetScript(0);
    // Position 4 is past the single script, so nothing is removed and the result is null.
    EXPECT_EQ(o->RemoveScript(4), nullptr);
    EXPECT_EQ(o->RemoveScript(0), s);
    EXPECT_EQ(o->GetScriptCount(), 0);
    EXPECT_EQ(o->GetScript(0), nullptr);
    EXPECT_EQ(s->GetOwner(), nullptr);
    o->AddScript(s);
    // RemoveScript also accepts the script's id, where the calls above gave a position.
    EXPECT_EQ(o->RemoveScript(s->GetID()), s);
}

TEST_F(BeObjectScripts, ExecutionTimeIsZeroWithoutScripts) {
    QzBeObject* o = CreateQzBeObject("o");
    // The statistics are global and earlier tests may have raised the counter, so the test
    // compares with a starting value. An object without scripts still counts as executed once.
    const int before = QzGetCurrentStats()->BeObjectsExecuted;
    o->ExecuteBehaviors(5);
    EXPECT_EQ(o->GetLastExecutionTime(), 0.0f);
    EXPECT_EQ(QzGetCurrentStats()->BeObjectsExecuted, before + 1);
}

// Collects "name:message" entries in call order. The callback returns 7, a value the test can
// recognise when the broadcast hands it back.
std::vector<std::string> gCalled;
long NoteCallback(int message, QzBehavior* b, void*) {
    gCalled.push_back(std::string(b->GetName()) + ":" + std::to_string(message));
    return 7;
}

TEST(BeObjectCallbacks, PauseReachesScriptsAndActiveBehaviorsOnly) {
    QzBeObject* o = CreateQzBeObject("o");
    // With no behaviors to call, the broadcast returns its argument as a number, so the pointer
    // made from 33 comes back as 33.
    EXPECT_EQ(o->CallBehaviorCallbackFunction(QzGUID{}, QZCB_PAUSE, reinterpret_cast<void*>(std::intptr_t{33})), 33);
    QzBehavior* idleScript = Script("idleScript", 0);
    idleScript->Activate(0, 0);
    QzBehavior* idle = Block("idle", 0, Stay);
    QzBehavior* busy = Block("busy", 0, Stay);
    busy->Activate(1, 0);
    for (QzBehavior* b : {idleScript, idle, busy}) b->SetCallbackFunction(NoteCallback, 0, nullptr);
    o->AddBehavior(idleScript);
    o->AddBehavior(idle);
    o->AddBehavior(busy);
    gCalled.clear();
    EXPECT_EQ(o->CallBehaviorCallbackFunction(QzGUID{}, QZCB_PAUSE, nullptr), 7);
    // The inactive script hears the pause, while the inactive plain block does not. Plain
    // behaviors are called before scripts, so "busy" comes first although it was added last.
    EXPECT_EQ(gCalled, (std::vector<std::string>{"busy:5", "idleScript:5"}));
    gCalled.clear();
    o->CallBehaviorCallbackFunction(QzGUID{}, QZCB_RESET, nullptr);
    // A reset has no such filter: the idle block is called as well, which makes three entries.
    EXPECT_EQ(gCalled.size(), 3u);
}

// Waiting is a count that does not drop below zero. The first call leaves it at 0, two raises
// bring it to 2 and one release to 1, so the object still waits. If the first call had gone to -1,
// the same steps would end at 0 and the check would fail.
TEST(BeObject, WaitingGroupsAndScenes) {
    QzBeObject* o = CreateQzBeObject("o");
    o->SetAsWaitingForMessages(0);
    EXPECT_EQ(o->IsWaitingForMessages(), 0);
    o->SetAsWaitingForMessages(1);
    o->SetAsWaitingForMessages(1);
    o->SetAsWaitingForMessages(0);
    EXPECT_EQ(o->IsWaitingForMessages(), 1);

    QzGroup* group = CreateQzGroup("group");
    EXPECT_EQ(o->AddToGroup(nullptr), 0);
    EXPECT_EQ(o->AddToGroup(group), 1);
    // Joining twice and leaving twice both report 0 the second time, so the result tells whether
    // membership changed.
    EXPECT_EQ(o->AddToGroup(group), 0);
    EXPECT_EQ(o->IsInGroup(group), 1);
    EXPECT_EQ(o->GetGroup(0), group);
    EXPECT_EQ(o->RemoveFromGroup(group), 1);
    EXPECT_EQ(o->RemoveFromGroup(group), 0);
    EXPECT_EQ(o->GetGroupCount(), 0);

    // The object's own address is passed as a scene to test a special answer: 0 while the object
    // is in no scene, then 1 with index -1 once its list has an entry.
    auto* self = reinterpret_cast<QzScene*>(static_cast<QzObject*>(o));
    auto* scene = reinterpret_cast<QzScene*>(CreateQzObject("scene"));
    int index = 5;
    EXPECT_EQ(o->IsInScene(self, &index), 0);
    o->AddToSceneList(scene, 3);
    EXPECT_EQ(o->IsInScene(self, &index), 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(o->IsInScene(scene, &index), 1);
    EXPECT_EQ(index, 3);
    // Adding a scene that is already listed replaces its index, 3 by 4, and does not add a second
    // entry.
    o->AddToSceneList(scene, 4);
    EXPECT_EQ(o->GetSceneCount(), 1);
    EXPECT_EQ(o->GetScene(0, &index), scene);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(o->GetScene(-1, nullptr), nullptr);
    // A position at the count is past the list, also where an entry was.
    auto* second = reinterpret_cast<QzScene*>(CreateQzObject("second"));
    o->AddToSceneList(second, 6);
    // Removing the first entry moves `second` from position 1 to position 0 with its index 6
    // intact, so position 1 must then give null.
    o->RemoveFromSceneList(scene);
    EXPECT_EQ(o->GetSceneCount(), 1);
    EXPECT_EQ(o->GetScene(0, &index), second);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(o->GetScene(1, &index), nullptr);
    o->RemoveFromSceneList(second);
    EXPECT_EQ(o->GetSceneCount(), 0);
}

// Goes from a saved chunk to a second object, then loads two chunks written by hand to reach list
// layouts that Save did not produce here. A chunk is closed before it is loaded.
TEST(BeObject, ChunkRoundTripAndOlderLists) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Script("s", 0);
    o->AddScript(s);
    o->SetBeObjectFlags(0x1234);
    o->SetPriority(6);
    o->SetAsWaitingForMessages(1);
    QzStateChunk* c = o->Save(nullptr, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), QZCID_BEOBJECT);
    c->StartRead();
    // The reads below must follow the order of the written fields: the flags, three dwords the
    // test does not check, the priority 6 and then an int of 1.
    ASSERT_TRUE(c->SeekIdentifier(0x40));
    EXPECT_EQ(c->ReadDword(), 0x1234u);
    c->ReadDword();
    c->ReadDword();
    c->ReadDword();
    EXPECT_EQ(c->ReadInt(), 6);
    EXPECT_EQ(c->ReadInt(), 1);

    QzBeObject* back = CreateQzBeObject("back");
    // The object is set waiting beforehand so that the 0 expected after Load proves that loading
    // clears the count, and is not just the state of a new object.
    back->SetAsWaitingForMessages(1);
    ASSERT_EQ(back->Load(c), 0);
    EXPECT_EQ(back->GetBeObjectFlags(), 0x1234u);
    EXPECT_EQ(back->GetPriority(), 6);
    EXPECT_EQ(back->IsWaitingForMessages(), 0);
    ASSERT_EQ(back->GetScriptCount(), 1);
    // The list is stored as references to live objects, so loading yields the same script s and
    // not a duplicate of it.
    EXPECT_EQ(back->GetScript(0), s);
    DeleteQzStateChunk(c);
    EXPECT_EQ(back->Load(nullptr), -1);

    // A script kept in the behaviors list by an older file moves over.
    QzBeObject* old = CreateQzBeObject("old");
    QzStateChunk* oc = CreateQzStateChunk(QZCID_BEOBJECT);
    oc->StartWrite();
    QzObjectArray list;
    QzBehavior* misplaced = Script("misplaced", 0);
    list.InsertRear(misplaced);
    oc->WriteIdentifier(0x100);
    oc->WriteObjectArray(&list);
    oc->CloseChunk();
    ASSERT_EQ(old->Load(oc), 0);
    // Load itself takes the list as written and leaves the script among the behaviors.
    // FixBehaviorLists does the move and returns 1, then returns 0 when there is nothing left to
    // move.
    EXPECT_EQ(old->GetBehaviorCount(), 1);
    EXPECT_EQ(old->FixBehaviorLists(), 1);
    EXPECT_EQ(old->GetBehaviorCount(), 0);
    EXPECT_EQ(old->GetScript(0), misplaced);
    EXPECT_EQ(old->FixBehaviorLists(), 0);
    DeleteQzStateChunk(oc);

    // Parameters come only from a file, and are found by position.
    QzBeObject* held = CreateQzBeObject("held");
    QzStateChunk* pc = CreateQzStateChunk(QZCID_BEOBJECT);
    pc->StartWrite();
    QzObjectArray parameters;
    QzParameterOut* first = CreateQzParameterOut("first", "Float");
    QzParameterOut* second = CreateQzParameterOut("second", "Float");
    parameters.InsertRear(first);
    parameters.InsertRear(second);
    pc->WriteIdentifier(0x200);
    pc->WriteObjectArray(&parameters);
    pc->CloseChunk();
    ASSERT_EQ(held->Load(pc), 0);
    ASSERT_EQ(held->GetParameterCount(), 2);
    EXPECT_EQ(held->GetParameter(0), first);
    EXPECT_EQ(held->GetParameter(1), second);
    // Two parameters occupy positions 0 and 1, so both 2 and -1 are out of range and give null.
    EXPECT_EQ(held->GetParameter(2), nullptr);
    EXPECT_EQ(held->GetParameter(-1), nullptr);
    DeleteQzStateChunk(pc);
}

// The object flags travel both through a state chunk and through CreateCopy. A null name or a null
// result pointer makes CreateCopy return -1.
TEST(BeObject, StateChunkFlagsAndCopies) {
    QzBeObject* o = CreateQzBeObject("o");
    o->SetBeObjectFlags(0x400);
    QzStateChunk* st = o->SaveState(0x40);
    QzBeObject* other = CreateQzBeObject("other");
    ASSERT_EQ(other->ReadState(st), 0);
    EXPECT_EQ(other->GetBeObjectFlags(), 0x400u);
    DeleteQzStateChunk(st);

    QzObject* copy = nullptr;
    ASSERT_EQ(o->CreateCopy(const_cast<char*>("copy"), &copy), 0);
    EXPECT_EQ(static_cast<QzBeObject*>(copy)->GetBeObjectFlags(), 0x400u);
    EXPECT_EQ(o->CreateCopy(nullptr, &copy), -1);
    EXPECT_EQ(o->CreateCopy(nullptr, nullptr), -1);
}

// Several tests use the same attribute names, and a registered type outlasts the test that made
// it, so an existing type is looked up before a new one is registered. A negative lookup result
// means the name is unknown.
int FloatAttribute(const char* name) {
    QzAttributeManager* am = QzGetAttributeManager();
    const int known = am->GetAttributeTypeByName(name);
    if (known >= 0) return known;
    QzParameterManager* pm = QzGetParameterManager();
    return am->RegisterNewAttributeType(name, pm->ParameterTypeToGuid(pm->ParameterNameToType("Float")), QZCID_BEOBJECT,
                                        0);
}

// An object "o" holding float attributes a (2.5) and b (7.0).
QzBeObject* WithTwoValues(int a, int b) {
    QzBeObject* o = CreateQzBeObject("o");
    float v = 2.5f;
    for (int attribute : {a, b}) {
        // The attribute has to be on the object before its parameter can be fetched and written on
        // the next line.
        QzObjectAttributes::SetAttribute(o, attribute);
        QzObjectAttributes::GetAttributeParameter(o, attribute)->SetValue(&v, sizeof v);
        // Changed after the first round, so a holds 2.5 and b holds 7.0. The parameter must keep
        // its own copy of the value, as the same variable is reused.
        v = 7.0f;
    }
    return o;
}

// The target already exists and has an attribute that the source lacks. Copying attributes
// replaces the target's set and does not merge it: the count is 2, not 3.
TEST(BeObjectCopies, AttributesAreCopiedWithTheirValuesAndTheTargetsOwnRemoved) {
    const int speed = FloatAttribute("Copied Speed");
    const int weight = FloatAttribute("Copied Weight");
    const int own = FloatAttribute("Target's Own");
    QzBeObject* o = WithTwoValues(speed, weight);

    QzObject* target = CreateQzBeObject("target");
    QzObjectAttributes::SetAttribute(static_cast<QzBeObject*>(target), own);
    QzCopyContext context;
    context.target = &target;
    context.copyFlags = QZBECOPY_ATTRIBUTES;
    ASSERT_EQ(o->Copy(&context), 0);
    auto* copy = static_cast<QzBeObject*>(target);
    EXPECT_EQ(QzObjectAttributes::GetAttributeCount(copy), 2);
    EXPECT_EQ(QzObjectAttributes::HasAttribute(copy, own), 0);
    for (auto [type, value] : {std::pair{speed, 2.5f}, std::pair{weight, 7.0f}}) {
        QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(copy, type);
        ASSERT_NE(p, nullptr);
        // The copy must have a parameter object of its own, or a later change of value on one
        // object would show on the other.
        EXPECT_NE(p, QzObjectAttributes::GetAttributeParameter(o, type));
        float back = 0;
        p->GetValue(&back);
        EXPECT_EQ(back, value);
    }
}

TEST(BeObject, AttributesComeBackFromAStateWithTheirValues) {
    const int speed = FloatAttribute("Copied Speed");
    const int weight = FloatAttribute("Copied Weight");
    QzBeObject* o = WithTwoValues(speed, weight);
    QzStateChunk* st = o->SaveState(0x10 | 0x40);  // the attributes, and values in them
    ASSERT_NE(st, nullptr);
    // One value changed, one attribute (and its parameter) gone.
    float v = 9.0f;
    QzObjectAttributes::GetAttributeParameter(o, speed)->SetValue(&v, sizeof v);
    QzObjectAttributes::RemoveAttribute(o, weight);
    // Reading the state has two things to undo: the speed goes from 9.0 back to 2.5, and the
    // removed weight returns with a parameter that holds 7.0.
    ASSERT_EQ(o->ReadState(st), 0);
    EXPECT_EQ(QzObjectAttributes::GetAttributeCount(o), 2);
    for (auto [type, value] : {std::pair{speed, 2.5f}, std::pair{weight, 7.0f}}) {
        QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(o, type);
        ASSERT_NE(p, nullptr);
        float read = 0;
        p->GetValue(&read);
        EXPECT_EQ(read, value);
    }
    DeleteQzStateChunk(st);
}

TEST(BeObject, DeletionTakesScriptsAndNotificationsDropThem) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Script("s", 0);
    QzBehavior* t = Script("t", 0);
    o->AddScript(s);
    o->AddScript(t);
    EXPECT_EQ(o->Notify(QZNOTIFY_ISUSED, s->GetID(), 0), 1);
    // The deletion notice is sent by hand and t itself is not destroyed, so this checks just that
    // the owner drops the entry from its list.
    o->Notify(QZNOTIFY_DELETE, t->GetID(), 0);
    EXPECT_EQ(o->GetScriptCount(), 1);
    // The id is taken before the owner is destroyed, because the script goes with it and the
    // pointer s can no longer be used.
    QZ_ID sid = s->GetID();
    QzDestroyObject(o);
    EXPECT_EQ(QzGetObject(sid), nullptr);
}

}  // namespace

#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"

namespace {

// The object enters the scene before it has scripts, so the descriptor found after AddScript shows
// that the script was brought in by its owner. Removing the script takes the descriptor away
// again.
TEST(BeObjectScenes, ScriptsFollowTheirObjectIntoAndOutOfScenes) {
    QzScene* scene = CreateQzScene("scene");
    QzBeObject* o = CreateQzBeObject("o");
    ASSERT_EQ(scene->AddObjectToScene(o, 0), 0);
    ASSERT_EQ(o->IsInScene(scene, nullptr), 1);
    QzBehavior* s = Script("s", 0);
    ASSERT_EQ(o->AddScript(s), 0);
    EXPECT_NE(scene->GetObjectDescriptor(s), nullptr);
    EXPECT_EQ(s->IsInScene(scene, nullptr), 1);
    EXPECT_EQ(o->RemoveScript(0), s);
    EXPECT_EQ(scene->GetObjectDescriptor(s), nullptr);

    QzBehavior* t = Script("t", 0);
    o->AddScript(t);
    // The other flags are read and kept, since SetObjectFlags sets the whole value.
    scene->SetObjectFlags(t, scene->GetObjectFlags(t) | QZ_SCENEOBJECT_ACTIVE);
    EXPECT_NE(t->IsParentScriptActiveInScene(scene), 0);
    QzBehavior* member = Block("member", 0, Done);
    QzBehavior* graph = Graph("graph", true);
    graph->AddSubBehavior(member);
    o->AddScript(graph);
    scene->SetObjectFlags(graph, 0);
    // The block inside the graph answers for the script that contains it, whose flags in this
    // scene were just cleared.
    EXPECT_EQ(member->IsParentScriptActiveInScene(scene), 0);
    QzScene* elsewhere = CreateQzScene("elsewhere");
    // The script is active in `scene`, but its owner was not added to this one, so the answer is
    // 0.
    EXPECT_EQ(t->IsParentScriptActiveInScene(elsewhere), 0);
    // A level's scripts run in every scene.
    QzLevel* level = CreateQzLevel("level");
    QzBehavior* levelScript = Script("levelScript", 0);
    level->AddScript(levelScript);
    EXPECT_EQ(levelScript->IsParentScriptActiveInScene(elsewhere), 1);

    o->RemoveFromAllScenes();
    EXPECT_EQ(o->GetSceneCount(), 0);
}

// Destroying a group or a scene must also remove it from the lists of its members, or they would
// keep referring to a deleted object. The asserted counts of 1 make sure there was an entry to
// remove.
TEST(BeObjectScenes, DeletedSceneAndGroupLeaveTheObjectsLists) {
    QzScene* scene = CreateQzScene("scene");
    QzGroup* group = CreateQzGroup("group");
    QzBeObject* o = CreateQzBeObject("o");
    scene->AddObjectToScene(o, 0);
    group->AddObject(o);
    ASSERT_EQ(o->IsInGroup(group), 1);
    ASSERT_EQ(o->GetSceneCount(), 1);
    QzDestroyObject(group);
    EXPECT_EQ(o->GetGroupCount(), 0);
    QzDestroyObject(scene);
    EXPECT_EQ(o->GetSceneCount(), 0);
}

// Membership is recorded on both sides, so the test checks the object's list and the contents of
// both groups.
TEST(BeObjectScenes, RemoveFromAllGroupsLeavesEveryGroup) {
    QzGroup* g1 = CreateQzGroup("g1");
    QzGroup* g2 = CreateQzGroup("g2");
    QzBeObject* o = CreateQzBeObject("o");
    g1->AddObject(o);
    g2->AddObject(o);
    ASSERT_EQ(o->GetGroupCount(), 2);
    o->RemoveFromAllGroups();
    EXPECT_EQ(o->GetGroupCount(), 0);
    EXPECT_EQ(g1->GetObjectCount(), 0);
    EXPECT_EQ(g2->GetObjectCount(), 0);
}

TEST(BeObjectScenes, CopyTakesSceneFlagsValuesAndGroups) {
    QzScene* scene = CreateQzScene("scene");
    QzGroup* group = CreateQzGroup("group");
    QzBeObject* o = CreateQzBeObject("o");
    scene->AddObjectToScene(o, 0);
    group->AddObject(o);
    scene->SetObjectFlags(o, QZ_SCENEOBJECT_KEEP_STATE | QZ_SCENEOBJECT_ACTIVE);
    // The initial value is a small chunk holding 77, a number the test can look for in the copy.
    QzStateChunk* initial = CreateQzStateChunk(QZCID_BEOBJECT);
    initial->StartWrite();
    initial->WriteDword(77);
    initial->CloseChunk();
    scene->SetObjectInitialValue(o, initial);

    // With a null target, Copy creates the new object and stores it through the context, unlike
    // the attribute test, which passes an existing object.
    QzObject* target = nullptr;
    QzCopyContext context;
    context.target = &target;
    context.copyFlags = QZBECOPY_SCENES | QZBECOPY_GROUPS;
    ASSERT_EQ(o->Copy(&context), 0);
    ASSERT_NE(target, nullptr);
    auto* copy = static_cast<QzBeObject*>(target);
    EXPECT_EQ(copy->IsInScene(scene, nullptr), 1);
    EXPECT_EQ(scene->GetObjectFlags(copy), scene->GetObjectFlags(o));
    QzStateChunk* copied = scene->GetObjectInitialValue(copy);
    ASSERT_NE(copied, nullptr);
    // The copy gets its own chunk with the same content, so the two objects do not share one
    // initial value.
    EXPECT_NE(copied, scene->GetObjectInitialValue(o));
    copied->StartRead();
    EXPECT_EQ(copied->ReadDword(), 77u);
    EXPECT_EQ(copy->IsInGroup(group), 1);
}

// The graph contains no blocks, so a single Execute finds nothing left to run and the script
// finishes. The flag is cleared in the current scene, which is why a level is set and the scene is
// launched first.
TEST(BeObjectScenes, FinishedScriptClearsItsActiveFlagInTheCurrentScene) {
    QzLevel* level = CreateQzLevel("level");
    QzSetCurrentLevel(level);
    QzScene* scene = CreateQzScene("scene");
    ASSERT_EQ(level->AddScene(scene), 0);
    level->LaunchScene(scene, 0, 0);
    ASSERT_EQ(QzGetCurrentScene(), scene);
    QzBeObject* o = CreateQzBeObject("o");
    scene->AddObjectToScene(o, 0);
    QzBehavior* s = Graph("s", true);
    o->AddScript(s);
    // The flag can be set only after AddScript, which is what brings the script into the owner's
    // scene.
    scene->SetObjectFlags(s, QZ_SCENEOBJECT_ACTIVE);
    s->Activate(1, 1);
    s->Execute(1);
    EXPECT_EQ(scene->GetObjectFlags(s) & QZ_SCENEOBJECT_ACTIVE, 0u);
}

// UseFunction turns the graph into a function block, and no function is set on it. Execute returns
// 0 and leaves the activity as it was in both rounds; the scene flag is cleared for the inactive
// script and kept for the active one.
TEST(BeObjectScenes, AScriptBlockWithoutAFunctionLosesItsActiveFlagOnlyWhenInactive) {
    QzLevel* level = CreateQzLevel("level");
    QzSetCurrentLevel(level);
    QzScene* scene = CreateQzScene("scene");
    ASSERT_EQ(level->AddScene(scene), 0);
    level->LaunchScene(scene, 0, 0);
    QzBeObject* o = CreateQzBeObject("o");
    scene->AddObjectToScene(o, 0);
    for (const int active : {0, 1}) {
        SCOPED_TRACE(active);
        // A new script is made for each round, so the flags left by the inactive case cannot
        // affect the active one.
        QzBehavior* s = Graph("s", true);
        s->UseFunction();
        o->AddScript(s);
        scene->SetObjectFlags(s, QZ_SCENEOBJECT_ACTIVE);
        s->Activate(active, 0);
        EXPECT_EQ(s->Execute(1), 0);
        EXPECT_EQ(s->IsActive() != 0, active != 0);
        EXPECT_EQ(scene->GetObjectFlags(s) & QZ_SCENEOBJECT_ACTIVE, active ? QZ_SCENEOBJECT_ACTIVE : 0u);
    }
}

}  // namespace

namespace {

// Copying with the scripts flag duplicates the script for the new owner, unlike loading a chunk,
// which refers to the same script. The duplicate has no interface chunk, while the original keeps
// both its chunk and its place in the first object's list.
TEST(BeObjectCopies, ScriptCopiesDropTheEditorGeometryButTheOriginalKeepsIt) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* s = Script("s", 0);
    QzStateChunk* geometry = CreateQzStateChunk(0);
    geometry->StartWrite();
    geometry->WriteDword(1);
    geometry->CloseChunk();
    s->SetInterfaceChunk(geometry);
    o->AddScript(s);

    QzObject* target = nullptr;
    QzCopyContext context;
    context.target = &target;
    context.copyFlags = QZBECOPY_SCRIPTS;
    ASSERT_EQ(o->Copy(&context), 0);
    auto* copy = static_cast<QzBeObject*>(target);
    ASSERT_EQ(copy->GetScriptCount(), 1);
    QzBehavior* scriptCopy = copy->GetScript(0);
    EXPECT_NE(scriptCopy, s);
    EXPECT_EQ(scriptCopy->GetOwner(), copy);
    EXPECT_EQ(scriptCopy->GetInterfaceChunk(), nullptr);
    EXPECT_EQ(s->GetInterfaceChunk(), geometry);
    EXPECT_EQ(o->GetScript(0), s);
}

}  // namespace
