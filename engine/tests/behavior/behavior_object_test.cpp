// The behavior object: defaults, IO lists, sub-behavior order and class,
// targets, local parameters, activation and reset, owners and callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BehaviorTestSupport.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzOperations.h"

using namespace behavtest;

namespace {

// Builds small graphs with the helpers Graph, Block and Link, drives the behavior object through
// its public calls, and compares both the answers and the state left behind. Negative return codes
// and null pointers are checked as part of the contract, together with what a refused call must
// leave unchanged. Two tests build twin graphs and treat the one edited step by step as the
// reference for the one edited under a hold. Callbacks are plain functions, so they record into
// file-level vectors that a test clears just before the step it measures. Objects expected to be
// gone are looked up by ids saved beforehand, because their pointers can no longer be used.
int TypeOf(const char* name) { return QzGetParameterManager()->ParameterNameToType(name); }

TEST(Behavior, NewBehaviorDefaults) {
    QzBehavior* b = CreateQzBehavior("b");
    EXPECT_EQ(b->GetClassID(), QZCID_BEHAVIOR);
    EXPECT_EQ(b->GetFlags(), 0x400Cu);
    EXPECT_EQ(b->GetCompatibleClassID(), QZCID_BEOBJECT);
    EXPECT_EQ(b->GetPriority(), 0);
    // Counts are not negative, so one zero total shows that all eight lists start empty.
    EXPECT_EQ(b->GetInputCount() + b->GetOutputCount() + b->GetSubBehaviorCount() + b->GetSubBehaviorLinkCount() +
                  b->GetInputParameterCount() + b->GetOutputParameterCount() + b->GetLocalParameterCount() +
                  b->GetParameterOperationCount(),
              0);
    EXPECT_EQ(b->GetLinkActiveInNFramesList(), nullptr);
    EXPECT_EQ(b->IsUsingFunction(), QZBEHAVIOR_USEFUNCTION);
    EXPECT_EQ(b->GetEnabledFlag(), QZBEHAVIOR_ENABLED);
}

// Positions start at 0 and an add answers the position taken. Out of range, the getters answer
// null, the activity test answers 0 and a delete answers -1.
TEST(Behavior, InputsAndOutputsByPosition) {
    QzBehavior* b = CreateQzBehavior("b");
    EXPECT_EQ(b->AddInput(nullptr), -1);
    EXPECT_EQ(b->AddInput("a"), 0);
    EXPECT_EQ(b->AddInput("b"), 1);
    EXPECT_EQ(b->AddOutput("o"), 0);
    QzBehaviorIO* in1 = b->GetInput(1);
    ASSERT_NE(in1, nullptr);
    EXPECT_EQ(in1->GetType(), 1);
    EXPECT_EQ(in1->GetOwner(), b);
    EXPECT_EQ(b->GetOutput(0)->GetType(), 2);
    EXPECT_EQ(b->GetInput(-1), nullptr);
    EXPECT_EQ(b->GetInput(2), nullptr);
    EXPECT_EQ(b->GetInputPosition(in1), 1);
    EXPECT_EQ(b->GetInputPosition(nullptr), -1);
    b->ActivateInput(1, 1);
    EXPECT_NE(b->IsInputActive(1), 0);
    EXPECT_EQ(b->IsInputActive(5), 0);
    // Removal hands the input back still readable, and the rest close up: "b" moves from position
    // 1 to 0, which is why the deletion below uses 0.
    EXPECT_EQ(b->RemoveInput(0)->GetName(), std::string("a"));
    EXPECT_EQ(b->GetInputCount(), 1);
    EXPECT_EQ(b->DeleteInput(3), -1);
    // The id is read before the deletion, since the pointer dangles afterwards. The failed lookup
    // shows that DeleteInput destroys the object, where RemoveInput only takes it off the list.
    QZ_ID id = b->GetInput(0)->GetID();
    EXPECT_EQ(b->DeleteInput(0), 0);
    EXPECT_EQ(QzGetObject(id), nullptr);
    QzBehaviorIO* other = CreateQzBehaviorIO("x");
    QzBehaviorIO* was = b->ReplaceOutput(0, other);
    EXPECT_STREQ(was->GetName(), "o");
    EXPECT_EQ(b->GetOutput(0), other);
    EXPECT_EQ(other->GetOwnerID(), 0u);  // replacing does not adopt
}

// The highest priority comes first: adding 1, 5, 3 gives 5, 3, 1.
TEST(Behavior, SubBehaviorsStaySortedByPriority) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* p1 = Block("p1", 1, Done);
    QzBehavior* p5 = Block("p5", 5, Done);
    QzBehavior* p3 = Block("p3", 3, Done);
    for (QzBehavior* b : {p1, p5, p3}) ASSERT_EQ(g->AddSubBehavior(b), 0);
    // Adding a member again answers 0, the same as a real add, but the count stays at 3. An answer
    // of 0 therefore means "is a member now", not "was just inserted".
    EXPECT_EQ(g->AddSubBehavior(p5), 0);
    EXPECT_EQ(g->AddSubBehavior(g), -1);
    EXPECT_EQ(g->AddSubBehavior(nullptr), -1);
    ASSERT_EQ(g->GetSubBehaviorCount(), 3);
    EXPECT_EQ(g->GetSubBehavior(0), p5);
    EXPECT_EQ(g->GetSubBehavior(1), p3);
    EXPECT_EQ(g->GetSubBehavior(2), p1);
    EXPECT_EQ(p3->GetParent(), g);
    EXPECT_EQ(p3->GetFlags() & QZBEHAVIOR_TOPLEVEL, 0u);
    // A member's new priority reorders its parent's list at once: 1 becomes 9, which passes 5 and
    // 3.
    p1->SetPriority(9);
    EXPECT_EQ(g->GetSubBehavior(0), p1);
}

// Added under a hold, members take the places adding them one by one gives:
// by priority, and in the order they came among equal priorities.
TEST(Behavior, MembersAddedUnderAHoldAreSortedAsWhenAddedOneByOne) {
    // The final order is m4 (7), m2 (5), m0, m3, m6 (2 each), m1, m5 (0 each). The repeated 2s and
    // 0s are what show that equal priorities keep their order of arrival; a sort that is not
    // stable could swap them.
    const int priorities[] = {2, 0, 5, 2, 0, 7, 2};
    QzBehavior* oneByOne = Graph("one by one", false);
    QzBehavior* held = Graph("held", false);
    std::vector<QzBehavior*> first, second;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "m" + std::to_string(i);
        first.push_back(Block(name.c_str(), priorities[i], Done));
        second.push_back(Block(name.c_str(), priorities[i], Done));
    }
    // Both start with the first three, then take the rest.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(oneByOne->AddSubBehavior(first[i]), 0);
        ASSERT_EQ(held->AddSubBehavior(second[i]), 0);
    }
    // Holds are counted, so two of them need two releases before the order is settled.
    held->HoldSubBehaviorOrder();
    held->HoldSubBehaviorOrder();
    for (int i = 3; i < 7; ++i) {
        ASSERT_EQ(oneByOne->AddSubBehavior(first[i]), 0);
        ASSERT_EQ(held->AddSubBehavior(second[i]), 0);
    }
    EXPECT_EQ(held->AddSubBehavior(second[4]), 0) << "a member held twice is there once";
    held->ReleaseSubBehaviorOrder();
    EXPECT_EQ(held->GetSubBehavior(3), second[3]) << "the inner release keeps the hold";
    held->ReleaseSubBehaviorOrder();
    held->ReleaseSubBehaviorOrder();  // one release too many changes nothing
    // Three members came before the hold and four under it; the repeated add of m4 left no second
    // entry.
    ASSERT_EQ(held->GetSubBehaviorCount(), 7);
    // Names are compared because the two graphs hold different objects; only the names pair them
    // up.
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(held->GetSubBehavior(i)->GetName(), oneByOne->GetSubBehavior(i)->GetName()) << i;
    // Priority 6 falls between m4 (7) and m2 (5), hence position 1 below.
    EXPECT_EQ(held->AddSubBehavior(Block("after", 6, Done)), 0);
    EXPECT_STREQ(held->GetSubBehavior(1)->GetName(), "after") << "released, an add is sorted at once";
}

TEST(Behavior, RemovingTheLastMemberResetsTheClass) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* b = Block("b", 0, Done);
    // A member's class narrows the graph it joins, so the graph reports the 3D entity class until
    // this member leaves.
    b->SetCompatibleClassID(QZCID_3DENTITY);
    ASSERT_EQ(g->AddSubBehavior(b), 0);
    EXPECT_EQ(g->GetCompatibleClassID(), QZCID_3DENTITY);
    EXPECT_EQ(g->RemoveSubBehavior(5), nullptr);
    // The cases differ by argument type: a plain integer is a position, while a QZ_ID finds the
    // member by id. Removal returns the member alive, without a parent and marked top level again.
    EXPECT_EQ(g->RemoveSubBehavior(b->GetID()), b);
    EXPECT_EQ(g->GetSubBehaviorCount(), 0);
    EXPECT_EQ(g->GetCompatibleClassID(), QZCID_BEOBJECT);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_NE(b->GetFlags() & QZBEHAVIOR_TOPLEVEL, 0u);
}

TEST(Behavior, IncompatibleOwnerClassIsRefused) {
    QzBeObject* owner = CreateQzBeObject("owner");
    QzBehavior* g = Graph("g", false);
    owner->AddBehavior(g);
    ASSERT_EQ(g->GetOwner(), owner);
    QzBehavior* b = Block("b", 0, Done);
    b->SetCompatibleClassID(QZCID_3DENTITY);
    // The graph already belongs to a plain QzBeObject, which is not the 3D entity this member
    // requires. The refusal must come without side effects: the member gets no owner and the list
    // stays empty.
    EXPECT_EQ(g->AddSubBehavior(b), -52);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(g->GetSubBehaviorCount(), 0);
}

TEST(Behavior, TargetOnlyForTargetableBehaviors) {
    QzBehavior* b = CreateQzBehavior("b");
    // Without the targetable flag the request fails and no target parameter is created.
    EXPECT_EQ(b->UseTarget(1), -1);
    EXPECT_EQ(b->GetTargetParameter(), nullptr);
    b->SetAsTargetable(1);
    EXPECT_EQ(b->IsTargetable(), QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(b->UseTarget(1), 0);
    QzParameterIn* t = b->GetTargetParameter();
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "Target");
    // Asking again is accepted and keeps the same parameter, so a pointer to it held by a caller
    // stays good.
    EXPECT_EQ(b->UseTarget(1), 0);
    EXPECT_EQ(b->GetTargetParameter(), t);
    EXPECT_EQ(b->IsUsingTarget(), 1);
    // Taking the flag away also ends the use of the target; no separate UseTarget(0) is needed.
    b->SetAsTargetable(0);
    EXPECT_EQ(b->IsUsingTarget(), 0);
    EXPECT_EQ(b->IsTargetable(), 0u);
}

TEST(Behavior, LocalParameterValueAnswers) {
    QzBehavior* b = CreateQzBehavior("b");
    int v = 7;
    // With no local parameters at all the answer is 0, although there is no place to store the
    // value. Once one exists, a position past the end answers -1. So 0 alone does not prove that a
    // value was kept.
    EXPECT_EQ(b->SetLocalParameterValue(0, &v, 4), 0);
    ASSERT_NE(b->CreateLocalParameter("l", TypeOf("Integer")), nullptr);
    EXPECT_EQ(b->SetLocalParameterValue(3, &v, 4), -1);
    EXPECT_EQ(b->SetLocalParameterValue(0, &v, 4), 0);
    int back = 0;
    EXPECT_EQ(b->GetLocalParameterValue(0, &back), 0);
    EXPECT_EQ(back, 7);
    // An object is held as its id, and read back as the object.
    QzBeObject* o = CreateQzBeObject("o");
    EXPECT_EQ(b->SetLocalParameterObject(0, o), 0);
    EXPECT_EQ(b->GetLocalParameterObject(0), o);
    EXPECT_EQ(b->SetLocalParameterObject(1, o), -1);
    EXPECT_EQ(b->GetLocalParameterObject(1), nullptr);
    // Null is a valid object to store and reads back as null. The getter also answers null for a
    // bad position, so only the setter's -1 tells the two apart.
    EXPECT_EQ(b->SetLocalParameterObject(0, nullptr), 0);
    EXPECT_EQ(b->GetLocalParameterObject(0), nullptr);
}

TEST(Behavior, ParameterOperationsAreRemovedByPositionIdOrPointer) {
    QzBehavior* b = CreateQzBehavior("b");
    // Operations are described by GUIDs, while TypeOf gives a type number, so the number is
    // converted first.
    const QzGUID integer = QzGetParameterManager()->ParameterTypeToGuid(TypeOf("Integer"));
    std::vector<QzParameterOperation*> ops;
    for (const char* name : {"first", "second", "third"}) {
        ops.push_back(CreateQzParameterOperation(name, QZOP_ADDITION, integer, integer, integer));
        ASSERT_EQ(b->AddParameterOperation(ops.back()), 0);
        EXPECT_EQ(ops.back()->GetOwner(), b);
    }
    // The explicit QZ_ID picks the overload that searches by id, where 0 matches nothing. The
    // plain 0 further down picks the overload that removes by position.
    EXPECT_EQ(b->RemoveParameterOperation(QZ_ID{0}), nullptr);
    // The first of the list is found by its id as any other.
    EXPECT_EQ(b->RemoveParameterOperation(ops[0]->GetID()), ops[0]);
    EXPECT_EQ(ops[0]->GetOwner(), nullptr);
    EXPECT_EQ(b->RemoveParameterOperation(ops[0]->GetID()), nullptr);
    // With "first" already gone, removing "third" by pointer leaves "second" alone at position 0.
    EXPECT_EQ(b->RemoveParameterOperation(ops[2]), ops[2]);
    EXPECT_EQ(ops[2]->GetOwner(), nullptr);
    ASSERT_EQ(b->GetParameterOperationCount(), 1);
    EXPECT_EQ(b->GetParameterOperation(0), ops[1]);
    EXPECT_EQ(b->RemoveParameterOperation(0), ops[1]);
    EXPECT_EQ(b->GetParameterOperationCount(), 0);
    // Removal only detaches an operation and clears its owner; the objects still exist and are
    // deleted here by id.
    for (QzParameterOperation* op : ops) QzDeleteObject(op->GetID());
}

TEST(Behavior, ParameterListsCreateAndDestroy) {
    QzBehavior* b = CreateQzBehavior("b");
    QzParameterIn* in = b->CreateInputParameter("in", TypeOf("Integer"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetOwner(), b);
    QzParameterOut* out = b->CreateOutputParameter("out", TypeOf("Float"));
    ASSERT_NE(out, nullptr);
    float f = 2.5f;
    // The last argument is the size in bytes of the value, 4 for a float.
    EXPECT_EQ(b->SetOutputParameterValue(0, &f, 4), 0);
    float g = 0;
    EXPECT_EQ(b->GetOutputParameterValue(0, &g), 0);
    EXPECT_EQ(g, 2.5f);
    EXPECT_EQ(b->GetOutputParameterValue(1, &g), -1);
    // A GUID that names no registered type yields no parameter, so the input list still holds only
    // "in" when position 0 is removed below.
    EXPECT_EQ(b->CreateInputParameter("bad", QzGUID{1, 2}), nullptr);
    EXPECT_EQ(b->RemoveInputParameter(0), in);
    EXPECT_EQ(b->GetInputParameterCount(), 0);
    EXPECT_EQ(b->ExportInputParameter(nullptr), -1);
    EXPECT_EQ(b->RemoveOutputParameter(0), out);
    EXPECT_EQ(b->GetOutputParameterCount(), 0);
}

TEST(Behavior, ResetRewindsLinksAndReactivatesTheScriptInput) {
    QzBehavior* s = Graph("s", true);
    QzBehavior* a = Block("a", 0, Done);
    s->AddSubBehavior(a);
    QzBehaviorLink* l = Link(s, s->GetInput(0), a->GetInput(0), 3);
    // The running delay is set to 1, apart from the initial 3 given to Link, so that a rewind can
    // be told from a link left alone.
    l->SetActivationDelay(1);
    a->Activate(1, 0);
    a->ActivateOutput(0, 1);
    // Both pending flags are set so that the reset can be seen to drop them; left in place, they
    // would act again at a later frame.
    s->SetFlags(s->GetFlags() | QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME);

    // The reset argument counts only when activating: the delay stays at 1 here and goes back to 3
    // in the next call.
    s->Activate(0, 1);  // only deactivates
    EXPECT_EQ(s->IsActive(), 0u);
    EXPECT_EQ(l->GetActivationDelay(), 1);

    s->Activate(1, 1);
    EXPECT_NE(s->IsActive(), 0u);
    EXPECT_EQ(l->GetActivationDelay(), 3);
    // The reset switches the script's first input on, so that the script starts from its entry,
    // while the member loses both its active state and its pending output.
    EXPECT_NE(s->IsInputActive(0), 0);
    EXPECT_EQ(a->IsActive(), 0u);
    EXPECT_EQ(a->IsOutputActive(0), 0);
    EXPECT_EQ(s->GetFlags() & (QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME), 0u);
}

// The climb goes leaf, mid, script and passes mid because it is not a script. In the second graph
// it reaches the top without meeting one, and the answer is null rather than the topmost graph.
TEST(Behavior, OwnerScriptClimbsToAScriptOnly) {
    QzBehavior* script = Graph("script", true);
    QzBehavior* mid = Graph("mid", false);
    QzBehavior* leaf = Block("leaf", 0, Done);
    script->AddSubBehavior(mid);
    mid->AddSubBehavior(leaf);
    EXPECT_EQ(leaf->GetOwnerScript(), script);
    QzBehavior* plain = Graph("plain", false);
    QzBehavior* sub = Block("sub", 0, Done);
    plain->AddSubBehavior(sub);
    EXPECT_EQ(sub->GetOwnerScript(), nullptr);
}

std::vector<int> gHeardByRefuse;
// Refuses attachment by answering nonzero to that message only; a detach is recorded and let
// through.
long Refuse(int message, QzBehavior*, void*) {
    gHeardByRefuse.push_back(message);
    return message == QZCB_ATTACH ? 1 : 0;
}

TEST(Behavior, AttachRefusedKeepsTheOwnerFieldButAddSubRestoresIt) {
    QzBeObject* first = CreateQzBeObject("first");
    QzBeObject* second = CreateQzBeObject("second");
    QzBehavior* b = Block("b", 0, Done);
    ASSERT_EQ(b->SetOwner(first), 0);
    b->SetCallbackFunction(Refuse, QZCBMASK_ATTACH | QZCBMASK_DETACH, nullptr);
    gHeardByRefuse.clear();
    // The old owner's detach is heard first, then the attach is refused. By then the owner field
    // already holds the second object and SetOwner does not put it back, so a caller who needs the
    // former owner must restore it.
    EXPECT_EQ(b->SetOwner(second), -51);
    EXPECT_EQ(b->GetOwner(), second);
    EXPECT_EQ(gHeardByRefuse, (std::vector<int>{QZCB_DETACH, QZCB_ATTACH}));

    QzBehavior* g = Graph("g", false);
    g->SetOwner(first);
    // The callback is lifted while the owner is set, so that the only refusal in this half comes
    // from AddSubBehavior.
    b->SetCallbackFunction(nullptr, 0, nullptr);
    b->SetOwner(second);
    b->SetCallbackFunction(Refuse, QZCBMASK_ATTACH, nullptr);
    // Joining the graph would move the member to the graph's owner, "first". After the refusal it
    // is back with "second" and is not in the list.
    EXPECT_EQ(g->AddSubBehavior(b), -51);
    EXPECT_EQ(b->GetOwner(), second);
    EXPECT_EQ(g->GetSubBehaviorCount(), 0);
}

TEST(Behavior, TheGraphsOwnerSetAgainReachesAMemberGivenAnother) {
    QzBeObject* first = CreateQzBeObject("first");
    QzBeObject* second = CreateQzBeObject("second");
    QzBehavior* g = Graph("g", false);
    QzBehavior* mid = Graph("mid", false);
    QzBehavior* leaf = Block("leaf", 0, Done);
    ASSERT_EQ(g->SetOwner(first), 0);
    ASSERT_EQ(g->AddSubBehavior(mid), 0);
    ASSERT_EQ(mid->AddSubBehavior(leaf), 0);
    EXPECT_EQ(leaf->GetOwner(), first);
    // Only the deepest member is given another owner; g and mid still have the first. SetOwner
    // must therefore go down through graphs whose owner is already right: stopping at mid would
    // leave the leaf with "second".
    leaf->SetOwner(second);
    EXPECT_EQ(g->SetOwner(first), 0);
    EXPECT_EQ(mid->GetOwner(), first);
    EXPECT_EQ(leaf->GetOwner(), first);
}

// Throws a plain C string, whose text must turn up in the console line.
long Throw(int, QzBehavior*, void*) { throw "attach failed"; }

TEST(Behavior, AFaultInTheAttachCallbackIsReportedAndAccepted) {
    Console console;
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* b = Block("b", 0, Done);
    b->SetCallbackFunction(Throw, QZCBMASK_ATTACH, nullptr);
    // The exception does not leave SetOwner. A callback that fails has not refused, so the answer
    // is 0 and the owner stays set, with one console line naming the message that failed.
    EXPECT_EQ(b->SetOwner(o), 0);
    EXPECT_EQ(b->GetOwner(), o);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_NE(console.Lines()[0].find("attach failed(Attach)"), std::string::npos);
}

// A member remains here, so the class has to be worked out again from what is left, not just reset
// as for an empty graph.
TEST(Behavior, RemovingTheNarrowestMemberWidensTheGraphsClass) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* wide = Block("wide", 0, Done);
    QzBehavior* narrow = Block("narrow", 0, Done);
    narrow->SetCompatibleClassID(QZCID_3DENTITY);
    g->AddSubBehavior(wide);
    g->AddSubBehavior(narrow);
    EXPECT_EQ(g->GetCompatibleClassID(), QZCID_3DENTITY);
    EXPECT_EQ(g->RemoveSubBehavior(narrow->GetID()), narrow);
    EXPECT_EQ(g->GetSubBehaviorCount(), 1);
    EXPECT_EQ(g->GetCompatibleClassID(), QZCID_BEOBJECT);
}

// A graph of wide and narrow members, a nested graph holding a narrow and
// a wide one, and a long tail of wide ones (a list long enough to be indexed).
struct Removals {
    QzBehavior* g = Graph("g", false);
    QzBehavior* nested = Graph("nested", false);
    QzBehavior* inner = Block("inner", 0, Done);
    std::vector<QzBehavior*> members;

    // The nested graph gets its members before it joins g, so it is already narrow when added.
    // That gives g three sources of the narrow class: members 1 and 3, and member 4 through its
    // own inner member.
    Removals() {
        inner->SetCompatibleClassID(QZCID_3DENTITY);
        nested->AddSubBehavior(inner);
        nested->AddSubBehavior(Block("inner2", 0, Done));
        for (int i = 0; i < 64; ++i) {
            QzBehavior* b = i == 4 ? nested : Block(("m" + std::to_string(i)).c_str(), 0, Done);
            if (i == 1 || i == 3) b->SetCompatibleClassID(QZCID_3DENTITY);
            g->AddSubBehavior(b);
            members.push_back(b);
        }
    }
    // -1 is the nested graph's own member.
    void Remove(int which) {
        if (which < 0)
            nested->RemoveSubBehavior(inner->GetID());
        else
            g->RemoveSubBehavior(members[static_cast<std::size_t>(which)]->GetID());
    }
    // Joins the names in list order, so that one comparison covers both membership and order.
    std::string Names() {
        std::string names;
        for (int i = 0; i < g->GetSubBehaviorCount(); ++i) names += std::string(g->GetSubBehavior(i)->GetName()) + ",";
        return names;
    }
};

// Removals held as one batch leave each graph, nested ones too, the class
// and the members that the same removals one by one leave.
TEST(Behavior, RemovalsHeldAsOneBatchLeaveWhatRemovalsOneByOneLeave) {
    // The cases vary which narrow sources go, and when. {1, 3} leaves g narrow through the nested
    // graph, while {1, 3, -1} removes the last source and widens it. Those with both -1 and 4
    // empty the nested graph of its narrow member and then remove that graph too, within the same
    // batch.
    const std::vector<std::vector<int>> cases = {
        {1, 3},        {3},           {0, 2}, {-1, 1, 3}, {1, -1, 3}, {1, 3, -1}, {40, 63, 10}, {63, 62, 61, 1, 0, 3},
        {1, 3, -1, 4}, {-1, 4, 1, 3},
    };
    for (const std::vector<int>& removed : cases) {
        Removals oneByOne;
        Removals held;
        for (int which : removed) oneByOne.Remove(which);
        // The hold is static and covers every graph, so the reference removals are finished before
        // it starts. It is counted: the class is only compared after the matching releases.
        QzBehavior::HoldCompatibleClasses();
        QzBehavior::HoldCompatibleClasses();
        for (int which : removed) held.Remove(which);
        QzBehavior::ReleaseCompatibleClasses();
        QzBehavior::ReleaseCompatibleClasses();
        QzBehavior::ReleaseCompatibleClasses();  // one release too many changes nothing
        const std::string label = ::testing::PrintToString(removed);
        EXPECT_EQ(held.g->GetCompatibleClassID(), oneByOne.g->GetCompatibleClassID()) << label;
        EXPECT_EQ(held.nested->GetCompatibleClassID(), oneByOne.nested->GetCompatibleClassID()) << label;
        EXPECT_EQ(held.Names(), oneByOne.Names()) << label;
        // An entry of -1 takes a member from the nested graph, not from g, so it is left out: {1,
        // 3, -1, 4} removes three from g and leaves 61.
        EXPECT_EQ(held.g->GetSubBehaviorCount(),
                  64 - static_cast<int>(removed.size() - std::count(removed.begin(), removed.end(), -1)))
            << label;
        for (int which : removed)
            if (which >= 0) {
                EXPECT_EQ(held.members[static_cast<std::size_t>(which)]->GetParent(), nullptr) << label;
                EXPECT_NE(held.members[static_cast<std::size_t>(which)]->GetFlags() & QZBEHAVIOR_TOPLEVEL, 0u) << label;
            }
    }
}

// A member working on its target asks nothing of the graph's owner; giving
// the target up brings its class back into the graph's.
TEST(Behavior, AMemberOnATargetNoLongerNarrowsItsGraph) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* narrow = Block("narrow", 0, Done);
    narrow->SetCompatibleClassID(QZCID_3DENTITY);
    narrow->SetAsTargetable(1);
    ASSERT_EQ(g->AddSubBehavior(narrow), 0);
    ASSERT_EQ(g->GetCompatibleClassID(), QZCID_3DENTITY);
    // Changing the use of a target must reach the parent graph at once, in both directions;
    // nothing else here prompts it to work out its class again.
    ASSERT_EQ(narrow->UseTarget(1), 0);
    EXPECT_EQ(g->GetCompatibleClassID(), QZCID_BEOBJECT);
    ASSERT_EQ(narrow->UseTarget(0), 0);
    EXPECT_EQ(g->GetCompatibleClassID(), QZCID_3DENTITY);
}

TEST(Behavior, ATopLevelScriptsPriorityReordersItsOwnersScripts) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* first = Graph("first", true);
    QzBehavior* second = Graph("second", true);
    o->AddScript(first);
    o->AddScript(second);
    // The script is fetched by position, so the test does not depend on how two scripts of equal
    // priority are ordered. Priority 10 then has to bring it to the front.
    QzBehavior* low = o->GetScript(1);
    low->SetPriority(10);
    EXPECT_EQ(o->GetScript(0), low);
}

TEST(Behavior, DeletingTheTargetParameterDropsTheTarget) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* b = Block("b", 0, Done);
    b->SetOwner(o);
    b->SetAsTargetable(1);
    ASSERT_EQ(b->UseTarget(1), 0);
    QzParameterIn* target = b->GetTargetParameter();
    ASSERT_NE(target, nullptr);
    // The deletion is announced by hand and the parameter itself is not destroyed, which isolates
    // the reaction to the message. The behavior drops the parameter and its target becomes its
    // owner again.
    b->Notify(QZNOTIFY_DELETE, target->GetID(), 0);
    EXPECT_EQ(b->IsUsingTarget(), 0);
    EXPECT_EQ(b->GetTarget(), o);
}

TEST(Behavior, NotifyUseAndDeletion) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* a = Block("a", 0, Done);
    g->AddSubBehavior(a);
    QzBehaviorLink* l = Link(g, g->GetInput(0), a->GetInput(0));
    EXPECT_EQ(g->Notify(QZNOTIFY_ISUSED, l->GetID(), 0), 1);
    EXPECT_EQ(g->Notify(QZNOTIFY_ISUSED, a->GetID(), 0), 1);
    EXPECT_EQ(g->Notify(QZNOTIFY_ISUSED, g->GetInput(0)->GetID(), 0), 1);
    // The graph matches the deleted id against its lists and drops the entry; member and link are
    // announced separately.
    g->Notify(QZNOTIFY_DELETE, a->GetID(), 0);
    EXPECT_EQ(g->GetSubBehaviorCount(), 0);
    g->Notify(QZNOTIFY_DELETE, l->GetID(), 0);
    EXPECT_EQ(g->GetSubBehaviorLinkCount(), 0);
    // Only the growth is checked, so the graph's total size does not matter: one more input must
    // add 12.
    int base = g->Notify(QZNOTIFY_GETSIZE, 0, 0);
    g->AddInput("more");
    EXPECT_EQ(g->Notify(QZNOTIFY_GETSIZE, 0, 0), base + 12);
}

TEST(Behavior, DestroyingAGraphTakesItsMembers) {
    QzBehavior* g = Graph("g", false);
    QzBehavior* a = Block("a", 0, Done);
    g->AddSubBehavior(a);
    QzBehaviorLink* l = Link(g, g->GetInput(0), a->GetInput(0));
    // The ids cover the member, the link, the graph's input and the member's own input, so the
    // destruction is checked two levels down.
    QZ_ID ids[] = {a->GetID(), l->GetID(), g->GetInput(0)->GetID(), a->GetInput(0)->GetID()};
    QzDestroyObject(g);
    for (QZ_ID id : ids) EXPECT_EQ(QzGetObject(id), nullptr) << id;
}

// Each detach heard: the behavior's name, and whether every member of the
// graph still existed then.
std::vector<std::string> gDetached;
// Ids rather than pointers, so that the callback can ask whether a member exists without touching
// one already destroyed.
std::vector<QZ_ID> gMembers;
// Marks a name "broken" as soon as one id in gMembers no longer resolves at the time of the
// detach.
long NoteDetach(int message, QzBehavior* b, void*) {
    if (message != QZCB_DETACH) return 0;
    bool all = true;
    for (QZ_ID id : gMembers) all = all && QzGetObject(id) != nullptr;
    gDetached.push_back(std::string(b->GetName()) + (all ? " whole" : " broken"));
    return 0;
}

TEST(Behavior, DestroyingAnOwnedGraphDetachesEveryMemberBeforeAnyGoes) {
    QzBeObject* o = CreateQzBeObject("o");
    QzBehavior* g = Graph("g", false);
    QzBehavior* inner = Graph("inner", false);
    QzBehavior* a = Block("a", 0, Done);
    QzBehavior* b = Block("b", 0, Done);
    inner->AddSubBehavior(b);
    g->AddSubBehavior(a);
    g->AddSubBehavior(inner);
    // The owner is set after the graph is complete and passes down to each member; without an
    // owner there would be no detach to hear.
    ASSERT_EQ(g->SetOwner(o), 0);
    gMembers = {a->GetID(), inner->GetID(), b->GetID()};
    for (QzBehavior* x : {g, inner, a, b}) x->SetCallbackFunction(NoteDetach, QZCBMASK_DETACH, nullptr);
    gDetached.clear();
    // Members a and inner have equal priority, and the expected sequence below relies on a coming
    // first.
    ASSERT_EQ(g->GetSubBehavior(0), a);
    QzDestroyObject(g);
    // Detaching goes from the graph down in list order: g, then a, then inner followed by its own
    // member b. All of it is done before the first member is destroyed, so a callback may still
    // look at any of them.
    EXPECT_EQ(gDetached, (std::vector<std::string>{"g whole", "a whole", "inner whole", "b whole"}));
    for (QZ_ID id : gMembers) EXPECT_EQ(QzGetObject(id), nullptr);
}

}  // namespace

#include "Qz2/QzEngine.h"

namespace {
TEST(Behavior, LiveBehaviorsAreCountedInTheStatistics) {
    // The counter covers the whole engine, and other tests may leave behaviors alive, so only
    // differences are compared: plus two for the graph and its member, and back after the graph
    // takes both with it.
    const int before = QzGetCurrentStats()->BehaviorCount;
    QzBehavior* g = Graph("g", false);
    g->AddSubBehavior(Block("a", 0, Done));
    EXPECT_EQ(QzGetCurrentStats()->BehaviorCount, before + 2);
    QzDestroyObject(g);
    EXPECT_EQ(QzGetCurrentStats()->BehaviorCount, before);
}
}  // namespace
