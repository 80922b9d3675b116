// Behavior file and state chunks, and the copy of a graph.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ProtoSupport.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestConsole.h"

using prototest::Nothing;

namespace {

// Plain pointers into one graph, kept so that tests can compare addresses. The tests here do not
// destroy these objects themselves.
struct Script {
    QzBehavior* g;
    QzBehavior* a;
    QzBehavior* b;
    QzBehaviorLink* link;
};

// Builds a top-level graph in which A and B are joined twice: a link from A's output to B's input,
// and B's input parameter reading A's output parameter. A copy or a load has to get both kinds of
// connection right.
Script MakeScript() {
    Script s{};
    s.g = CreateQzBehavior("script");
    s.g->UseGraph();
    s.g->SetFlags(s.g->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    s.g->AddInput("In");
    s.a = CreateQzBehavior("A");
    s.b = CreateQzBehavior("B");
    for (QzBehavior* x : {s.a, s.b}) {
        x->AddInput("In");
        x->AddOutput("Out");
        x->SetFunction(&Nothing);
        x->UseFunction();
    }
    // B stays at the default 0, so A comes first in the graph and index 0 means A in the tests. It
    // also gives a copy a value other than the default to carry over.
    s.a->SetPriority(2);
    s.g->AddSubBehavior(s.a);
    s.g->AddSubBehavior(s.b);
    s.link = CreateQzBehaviorLink("a to b");
    s.link->SetInBehaviorIO(s.a->GetOutput(0));
    s.link->SetOutBehaviorIO(s.b->GetInput(0));
    // A delay other than zero, so that a copied link which lost its settings can be told from one
    // that kept them.
    s.link->SetInitialActivationDelay(2);
    s.g->AddSubBehaviorLink(s.link);
    QzParameterOut* out = s.a->CreateOutputParameter("v", QZPARAM_INTEGER);
    s.b->CreateInputParameter("v", QZPARAM_INTEGER)->SetDirectSource(out);
    return s;
}

// Connections between members must be redirected to the copied members, while the source graph
// keeps its own. Comparing addresses, not names, is what shows the difference, since A and its
// copy are named alike.
TEST(BehaviorCopy, TopLevelCopyKeepsItsConnectionsInside) {
    Script s = MakeScript();
    QzObject* copy = nullptr;
    char name[] = "copy";
    ASSERT_EQ(s.g->CreateCopy(name, &copy), 0);
    auto* c = static_cast<QzBehavior*>(copy);
    ASSERT_EQ(c->GetSubBehaviorCount(), 2);
    QzBehavior* ca = c->GetSubBehavior(0);
    QzBehavior* cb = c->GetSubBehavior(1);
    EXPECT_NE(ca, s.a);
    EXPECT_NE(cb, s.b);
    EXPECT_STREQ(ca->GetName(), "A");
    EXPECT_EQ(ca->GetParent(), c);
    // Each member's copy carries the member's own settings.
    for (auto [from, to] : {std::pair{s.a, ca}, std::pair{s.b, cb}}) {
        EXPECT_EQ(to->GetPriority(), from->GetPriority());
        EXPECT_EQ(to->GetType(), from->GetType());
        EXPECT_EQ(to->GetFlags(), from->GetFlags());
        EXPECT_EQ(to->GetCompatibleClassID(), from->GetCompatibleClassID());
        EXPECT_EQ(to->GetFunction(), &Nothing);
    }
    EXPECT_EQ(ca->GetPriority(), 2);
    ASSERT_EQ(c->GetSubBehaviorLinkCount(), 1);
    QzBehaviorLink* cl = c->GetSubBehaviorLink(0);
    EXPECT_NE(cl, s.link);
    // The ends must belong to the new A and B. A link copied without translating its ids would
    // still point into the source graph.
    EXPECT_EQ(cl->GetInBehaviorIO(), ca->GetOutput(0));
    EXPECT_EQ(cl->GetOutBehaviorIO(), cb->GetInput(0));
    EXPECT_EQ(cl->GetInitialActivationDelay(), 2);
    ASSERT_EQ(cb->GetInputParameterCount(), 1);
    EXPECT_EQ(cb->GetInputParameter(0)->GetDirectSource(), ca->GetOutputParameter(0));
    // The source graph is untouched.
    EXPECT_EQ(s.link->GetInBehaviorIO(), s.a->GetOutput(0));
    EXPECT_EQ(s.b->GetInputParameter(0)->GetDirectSource(), s.a->GetOutputParameter(0));
    // The remapping is closed again: ids translate to themselves.
    EXPECT_FALSE(QzGetObjectManager()->IsRemapping());

    // The result pointer must be null on entry: one that already holds an object is refused with
    // -1, as is a missing address.
    QzObject* wrong = CreateQzBehavior("plain");
    EXPECT_EQ(s.g->CreateCopy(name, &wrong), -1);
    EXPECT_EQ(s.g->CreateCopy(name, nullptr), -1);
}

TEST(BehaviorChunk, SavingDropsNextFrameFlagsAndLoadRestoresFields) {
    Script s = MakeScript();
    // Two flags that only describe the running frame are set next to the top-level flag from
    // MakeScript. The save has to drop the first two and keep the third.
    s.g->SetFlags(s.g->GetFlags() | QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_EXECUTEDTHISFRAME);
    s.g->SetPriority(7);
    s.g->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    s.g->SetCompatibleClassID(33);
    QzStateChunk* c = s.g->Save(nullptr, 0xFFFFFFFF);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), 8);
    QzBehavior* loaded = CreateQzBehavior(nullptr);
    ASSERT_EQ(loaded->Load(c), 0);
    EXPECT_FALSE(loaded->GetFlags() & QZBEHAVIOR_ACTIVATENEXTFRAME);
    EXPECT_FALSE(loaded->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME);
    EXPECT_TRUE(loaded->GetFlags() & QZBEHAVIOR_TOPLEVEL);
    // A graph stays a graph: a new behavior's default flags do not join.
    EXPECT_FALSE(loaded->IsUsingFunction());
    EXPECT_EQ(loaded->GetPriority(), 7);
    EXPECT_EQ(loaded->GetType(), QZBEHAVIOR_TYPE_SCRIPT);
    EXPECT_EQ(loaded->GetCompatibleClassID(), 33);
    // Ids are live ones here: the same objects are listed.
    ASSERT_EQ(loaded->GetSubBehaviorCount(), 2);
    EXPECT_EQ(loaded->GetSubBehavior(0), s.a);
    EXPECT_EQ(loaded->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(loaded->GetInputCount(), 1);
    // A missing chunk is answered with -1.
    EXPECT_EQ(loaded->Load(nullptr), -1);
    // The chunk returned by Save belongs to the caller, who deletes it.
    DeleteQzStateChunk(c);
}

// The interface mode is engine-wide and governs whether section 16, which holds the interface
// chunk, is written. Each pass saves and loads under the same mode and looks both at the section
// and at the loaded behavior.
TEST(BehaviorChunk, InterfaceChunkOnlyInInterfaceMode) {
    QzBehavior* b = CreateQzBehavior("b");
    QzStateChunk* editor = CreateQzStateChunk(1);
    editor->StartWrite();
    editor->WriteDword(0xABCD);
    editor->CloseChunk();
    b->SetInterfaceChunk(editor);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        QzSetInterfaceMode(mode);
        QzStateChunk* c = b->Save(nullptr, 0xFFFFFFFF);
        ASSERT_NE(c, nullptr);
        // Reading has to be started before a section can be sought.
        c->StartRead();
        EXPECT_EQ(c->SeekIdentifier(16) != 0, mode == 1);
        QzBehavior* loaded = CreateQzBehavior(nullptr);
        loaded->Load(c);
        EXPECT_EQ(loaded->GetInterfaceChunk() != nullptr, mode == 1);
        DeleteQzStateChunk(c);
    }
    // Puts the engine-wide mode back, so that later tests do not save interface chunks.
    QzSetInterfaceMode(0);
}

// The flags pick the sections: 0x20100 is 0x20000 for the local parameters plus 0x100 (256) for
// the sub-behaviors. Each section starts with its count, here 1 local and 2 sub-behaviors.
TEST(BehaviorState, LocalsAndSubBehaviorsByFlags) {
    Script s = MakeScript();
    QzParameterLocal* l = s.g->CreateLocalParameter("counter", QZPARAM_INTEGER);
    std::int32_t v = 5;
    l->SetValue(&v);
    QzStateChunk* c = s.g->SaveState(0x20100);
    ASSERT_NE(c, nullptr);
    c->StartRead();
    EXPECT_TRUE(c->SeekIdentifier(256));
    EXPECT_EQ(c->ReadInt(), 2);
    EXPECT_TRUE(c->SeekIdentifier(0x20000));
    EXPECT_EQ(c->ReadInt(), 1);
    // Changes the live value after the save, so that reading the state has something to undo: 5 is
    // saved, 99 is set, and 5 must come back.
    v = 99;
    l->SetValue(&v);
    ASSERT_EQ(s.g->ReadState(c), 0);
    s.g->GetLocalParameterValue(0, &v);
    EXPECT_EQ(v, 5);
    DeleteQzStateChunk(c);

    // For a behavior marked as coming from a prototype, the locals are left out even when all flag
    // bits are set.
    s.g->SetFlags(s.g->GetFlags() | QZBEHAVIOR_FROMPROTOTYPE);
    c = s.g->SaveState(0xFFFFFFFF);
    c->StartRead();
    EXPECT_FALSE(c->SeekIdentifier(0x20000));
    DeleteQzStateChunk(c);
    // With no flags set the sub-behavior section is missing too, though a chunk is still returned
    // and can be read.
    c = s.g->SaveState(0);
    c->StartRead();
    EXPECT_FALSE(c->SeekIdentifier(256));
    DeleteQzStateChunk(c);
    EXPECT_EQ(s.g->ReadState(nullptr), -1);
}

// Compares contents word for word. GetDataSize counts 32-bit words, hence the sizeof factor. A
// null chunk equals nothing, not even another null, and two empty chunks are equal without looking
// at their data.
bool SameChunk(QzStateChunk* a, QzStateChunk* b) {
    if (!a || !b || a->GetDataSize() != b->GetDataSize()) return false;
    if (a->GetDataSize() == 0) return true;
    return std::memcmp(a->GetData(), b->GetData(), a->GetDataSize() * sizeof(std::uint32_t)) == 0;
}

TEST(BehaviorState, LocalsAreSavedWithTheFlagsTheStateAsks) {
    // The first column is what the graph's SaveState is given, the second what its local must have
    // been saved with. Only 0x20100 contains the 0x100 bit, and only there is the local saved with
    // 0x40; 0x21000 and 0x20000 ask for the whole of it.
    const struct {
        std::uint32_t flags;
        std::uint32_t local;
    } cases[] = {{0x20100, 0x40}, {0x21000, 0xFFFFFFFF}, {0x20000, 0xFFFFFFFF}};
    Script s = MakeScript();
    QzParameterLocal* l = s.g->CreateLocalParameter("counter", QZPARAM_INTEGER);
    QzStateChunk* narrow = l->SaveState(0x40);
    QzStateChunk* whole = l->SaveState(0xFFFFFFFF);
    // If both forms were equal, the comparisons below could not tell which flags were used.
    ASSERT_FALSE(SameChunk(narrow, whole));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QzStateChunk* state = s.g->SaveState(c.flags);
        ASSERT_NE(state, nullptr);
        state->StartRead();
        ASSERT_TRUE(state->SeekIdentifier(0x20000));
        EXPECT_EQ(state->ReadInt(), 1);
        // The reads follow the layout of the section: count, then the local's ID, then its state
        // as a sub-chunk. Each read moves on, so the order matters.
        EXPECT_EQ(state->ReadObjectID(), l->GetID());
        QzStateChunk* sub = state->ReadSubChunk();
        EXPECT_TRUE(SameChunk(sub, c.local == 0x40 ? narrow : whole));
        // ReadSubChunk hands over a chunk of its own, deleted apart from the state it came from.
        DeleteQzStateChunk(sub);
        DeleteQzStateChunk(state);
    }
    DeleteQzStateChunk(narrow);
    DeleteQzStateChunk(whole);
}

// Messages received by Hear, in order. It is shared by both passes of the next test, which clears
// it before each read.
std::vector<int> gHeard;
long Hear(int message, QzBehavior*, void*) {
    gHeard.push_back(message);
    return 0;
}

TEST(BehaviorState, ReadingAStateTellsACallbackThatAsks) {
    // With mask 0 the callback is installed but must stay silent; with 0x1000 it must hear exactly
    // one QZCB_READSTATE.
    for (const std::uint32_t mask : {0u, 0x1000u}) {
        SCOPED_TRACE(mask);
        Script s = MakeScript();
        // Saved before the callback is installed, so that only the read can reach it.
        QzStateChunk* state = s.g->SaveState(0x100);
        s.g->SetCallbackFunction(Hear, mask, nullptr);
        gHeard.clear();
        qztest::Console console;
        ASSERT_EQ(s.g->ReadState(state), 0);
        EXPECT_EQ(gHeard, mask ? std::vector<int>{QZCB_READSTATE} : std::vector<int>{});
        // The sub-behaviors end the state; reading them reads nothing past it.
        EXPECT_EQ(console.Lines(), std::vector<std::string>{});
        DeleteQzStateChunk(state);
    }
}

// The counterpart of the copy test above: here the graph's own parameters are tied to objects that
// are not part of the copy. The copied parameters must exist but start unconnected, and the source
// must keep its destination and its direct source.
TEST(BehaviorCopy, ATopLevelCopysOwnParametersLeaveTheirOutsideConnectionsBehind) {
    Script s = MakeScript();
    QzParameterOut* own = s.g->CreateOutputParameter("own", QZPARAM_INTEGER);
    QzParameterOut* outside = CreateQzParameterOut("outside", QZPARAM_INTEGER);
    own->AddDestination(outside);
    QzParameterIn* ownIn = s.g->CreateInputParameter("ownIn", QZPARAM_INTEGER);
    QzParameterOut* feeder = CreateQzParameterOut("feeder", QZPARAM_INTEGER);
    ownIn->SetDirectSource(feeder);
    QzObject* copy = nullptr;
    char name[] = "copy";
    ASSERT_EQ(s.g->CreateCopy(name, &copy), 0);
    auto* c = static_cast<QzBehavior*>(copy);
    ASSERT_EQ(c->GetOutputParameterCount(), 1);
    EXPECT_EQ(c->GetOutputParameter(0)->GetDestinationCount(), 0);
    EXPECT_EQ(own->GetDestinationCount(), 1);
    ASSERT_EQ(c->GetInputParameterCount(), 1);
    // A new parameter is required, not the source's own one listed a second time.
    EXPECT_NE(c->GetInputParameter(0), ownIn);
    EXPECT_EQ(c->GetInputParameter(0)->GetDirectSource(), nullptr);
    EXPECT_EQ(ownIn->GetDirectSource(), feeder);
}

}  // namespace

namespace {

// The chunk is written by hand because it must hold a link list with a repeated entry. Section
// 0x80000 lists the graph's links and section 0x100000 those waiting for a later frame.
TEST(BehaviorChunk, DuplicateLinksAreListedOnceAndQueuedLinksMarked) {
    QzBehaviorLink* link = CreateQzBehaviorLink("l");
    QzBehaviorLink* queued = CreateQzBehaviorLink("q");
    QzObjectArray twice;
    // The unchecked insert is needed to get the same ID into the array twice; the load must reduce
    // the two entries to one.
    twice.InsertRearNoCheck(link->GetID());
    twice.InsertRearNoCheck(link->GetID());
    QzObjectArray nframes;
    nframes.InsertRear(queued);
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEHAVIOR);
    c->StartWrite();
    c->WriteIdentifier(0x80000);
    c->WriteObjectArray(&twice);
    c->WriteIdentifier(0x100000);
    c->WriteObjectArray(&nframes);
    c->CloseChunk();
    QzBehavior* b = CreateQzBehavior(nullptr);
    ASSERT_EQ(b->Load(c), 0);
    EXPECT_EQ(b->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(b->GetSubBehaviorLink(0), link);
    ASSERT_NE(b->GetLinkActiveInNFramesList(), nullptr);
    EXPECT_EQ(b->GetLinkActiveInNFramesList()->GetCount(), 1);
    // The load marks the queued link itself. That link does not join the graph's link list, which
    // still counts 1.
    EXPECT_TRUE(queued->GetFlags() & QZLINK_QUEUED);
    // Without the main section the defaults stay.
    EXPECT_EQ(b->GetPriority(), 0);
    DeleteQzStateChunk(c);
}

// A file lists members in any order; the graph runs them by priority.
TEST(BehaviorChunk, LoadedMembersAreSortedByPriorityAndBelongToTheGraph) {
    QzBehavior* low = CreateQzBehavior("low");
    QzBehavior* high = CreateQzBehavior("high");
    // The low member has the default 0 and is written first, so the stored order is the reverse of
    // the order expected after the load.
    high->SetPriority(9);
    QzObjectArray members;
    members.InsertRear(low);
    members.InsertRear(high);
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEHAVIOR);
    c->StartWrite();
    c->WriteIdentifier(256);
    c->WriteObjectArray(&members);
    c->CloseChunk();
    QzBehavior* g = CreateQzBehavior(nullptr);
    ASSERT_EQ(g->Load(c), 0);
    ASSERT_EQ(g->GetSubBehaviorCount(), 2);
    EXPECT_EQ(g->GetSubBehavior(0), high);
    EXPECT_EQ(g->GetSubBehavior(1), low);
    for (QzBehavior* m : {low, high}) {
        // Being listed in the section is enough: the load also sets the parent and takes the
        // top-level flag away from each member.
        EXPECT_EQ(m->GetParent(), g);
        EXPECT_FALSE(m->GetFlags() & QZBEHAVIOR_TOPLEVEL);
    }
    DeleteQzStateChunk(c);
}

// Here flags, class ID, type and priority each have a section of their own holding one word: 64,
// 128, 0x8000 and 0x800000 in that order. The load must still fill the same fields from them.
TEST(BehaviorChunk, OlderIdentifiersAreRead) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEHAVIOR);
    c->StartWrite();
    c->WriteIdentifier(64);
    c->WriteDword(0x10000000);
    c->WriteIdentifier(128);
    c->WriteDword(33);
    c->WriteIdentifier(0x8000);
    c->WriteDword(1);
    c->WriteIdentifier(0x800000);
    c->WriteDword(12);
    c->CloseChunk();
    QzBehavior* b = CreateQzBehavior(nullptr);
    ASSERT_EQ(b->Load(c), 0);
    // Old flags are ORed in without the next-frame mask.
    EXPECT_EQ(b->GetFlags(), QZBEHAVIOR_DEFAULTFLAGS | 0x10000000u);
    EXPECT_EQ(b->GetCompatibleClassID(), 33);
    EXPECT_EQ(b->GetType(), 1u);
    EXPECT_EQ(b->GetPriority(), 12);
    DeleteQzStateChunk(c);
}

}  // namespace
