// Prototype declarations, their chunk and copy.
#include <gtest/gtest.h>

#include <string>

#include <cstring>

#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Made-up GUIDs, all different, so that a field stored in the wrong place does not go unnoticed.
constexpr QzGUID kOp{0x100, 0x200};
constexpr QzGUID kA{1, 2};
constexpr QzGUID kB{3, 4};
constexpr QzGUID kR{5, 6};

// Each declaration returns its position in its own list. Inputs and outputs are counted and
// searched apart, so "Stop" is not found among the outputs and the first output is 0 again.
TEST(PrototypeDeclare, InputsAnswerTheirIndexAndLookupIsExact) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("p");
    EXPECT_EQ(p->DeclareInput("Start"), 0);
    EXPECT_EQ(p->DeclareInput("Stop"), 1);
    EXPECT_EQ(p->DeclareInput("Pause"), 2);
    EXPECT_EQ(p->GetInputCount(), 3);
    EXPECT_EQ(p->GetInIOIndex("Stop"), 1);
    // Names are compared with regard to case, and a null name is simply not found.
    EXPECT_EQ(p->GetInIOIndex("stop"), -1);
    EXPECT_EQ(p->GetInIOIndex(nullptr), -1);
    EXPECT_EQ(p->GetOutIOIndex("Stop"), -1);
    // The flags tell the two directions apart: 1 for an input, 2 for an output.
    EXPECT_EQ(p->GetInIOList()[2]->flags, 1u);
    EXPECT_EQ(p->DeclareOutput("Done"), 0);
    EXPECT_EQ(p->GetOutIOList()[0]->flags, 2u);
    EXPECT_STREQ(p->GetOutIOList()[0]->name, "Done");
    QzDestroyObject(p);
}

TEST(PrototypeDeclare, ParameterDefaultsAndSharedLocalList) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("p");
    std::int32_t five = 5;
    // The cast selects the form that takes a default as text; null means no default.
    EXPECT_EQ(p->DeclareInParameter("a", QZPARAM_INTEGER, static_cast<const char*>(nullptr)), 0);
    // A size of 0 means no default buffer, even though the pointer is valid. The next line passes
    // 4 and gets one.
    EXPECT_EQ(p->DeclareInParameter("b", QZPARAM_INTEGER, &five, 0), 1);
    EXPECT_EQ(p->DeclareInParameter("c", QZPARAM_INTEGER, &five, 4), 2);
    EXPECT_EQ(p->DeclareInParameter("d", QZPARAM_INTEGER, "12"), 3);
    QZPARAMETER_DESC** in = p->GetInParameterList();
    EXPECT_EQ(in[0]->defaultText, nullptr);
    EXPECT_EQ(in[1]->defaultBuffer, nullptr);
    ASSERT_NE(in[2]->defaultBuffer, nullptr);
    EXPECT_EQ(in[2]->defaultSize, 4);
    EXPECT_EQ(*static_cast<std::int32_t*>(in[2]->defaultBuffer), 5);
    EXPECT_STREQ(in[3]->defaultText, "12");
    for (int i = 0; i < 4; ++i) {
        // Kinds in use: 0 local, 1 input, 2 output, 3 setting. Origin 0 with owner -1 marks a
        // parameter declared on the prototype itself, not exported from one of its parts.
        EXPECT_EQ(in[i]->kind, 1);
        EXPECT_EQ(in[i]->origin, 0);
        EXPECT_EQ(in[i]->ownerIndex, -1);
    }
    // Settings and locals share one list and one numbering, so the local declared next gets index
    // 1; only the kind separates them.
    EXPECT_EQ(p->DeclareSetting("s", QZPARAM_INTEGER, "1"), 0);
    EXPECT_EQ(p->DeclareLocalParameter("l", QZPARAM_INTEGER, "2"), 1);
    EXPECT_EQ(p->GetLocalParameterList()[0]->kind, 3);
    EXPECT_EQ(p->GetLocalParameterList()[1]->kind, 0);
    EXPECT_EQ(p->GetLocalParamIndex("l"), 1);
    EXPECT_EQ(p->DeclareOutParameter("o", QZPARAM_INTEGER, "0"), 0);
    EXPECT_EQ(p->GetOutParameterList()[0]->kind, 2);
    QzDestroyObject(p);
}

TEST(PrototypeDeclare, BothFormsOfEachParameterDeclarationGiveItsKindAndList) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("p");
    const std::int32_t value = 9;
    // The declarations run inside the initializer, which is evaluated from top to bottom, so the
    // indices follow the rows. The shared list gives l, lb, s and sb the indices 0, 1, 2 and 3.
    const struct {
        int index;
        int kind;
        bool buffer;
    } cases[] = {
        {p->DeclareInParameter("i", QZPARAM_INTEGER, "1"), 1, false},
        {p->DeclareInParameter("ib", QZPARAM_INTEGER, &value, 4), 1, true},
        {p->DeclareOutParameter("o", QZPARAM_INTEGER, "1"), 2, false},
        {p->DeclareOutParameter("ob", QZPARAM_INTEGER, &value, 4), 2, true},
        {p->DeclareLocalParameter("l", QZPARAM_INTEGER, "1"), 0, false},
        {p->DeclareLocalParameter("lb", QZPARAM_INTEGER, &value, 4), 0, true},
        {p->DeclareSetting("s", QZPARAM_INTEGER, "1"), 3, false},
        {p->DeclareSetting("sb", QZPARAM_INTEGER, &value, 4), 3, true},
    };
    for (const auto& c : cases) {
        // A different number for each row, from 0 for a local with text to 7 for a setting with a
        // buffer.
        SCOPED_TRACE(c.kind * 2 + c.buffer);
        // The lists grow as they are declared into: read them afterwards.
        QZPARAMETER_DESC** list = c.kind == 1   ? p->GetInParameterList()
                                  : c.kind == 2 ? p->GetOutParameterList()
                                                : p->GetLocalParameterList();
        const QZPARAMETER_DESC* r = list[c.index];
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->origin, 0);
        EXPECT_EQ(r->ownerIndex, -1);
        if (c.buffer) {
            EXPECT_EQ(r->defaultText, nullptr);
            // Must hold before four bytes are read through the pointer below.
            ASSERT_EQ(r->defaultSize, 4);
            EXPECT_EQ(*static_cast<const std::int32_t*>(r->defaultBuffer), 9);
        } else {
            EXPECT_STREQ(r->defaultText, "1");
            EXPECT_EQ(r->defaultBuffer, nullptr);
        }
    }
    QzDestroyObject(p);
}

TEST(PrototypeDeclare, SubPrototypesAndBehaviorLinks) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("graph");
    QzBehaviorPrototype* sub = CreateQzBehaviorPrototype("sub");
    // Target 0 does not exist until a sub-prototype is declared, so the link is refused and
    // nothing is added. The same call succeeds further down.
    EXPECT_EQ(p->DeclareBehaviorLink("l", QZ_PROTOTYPE_SELF, 0, 0, 1, 2), -1);
    EXPECT_EQ(p->GetBehaviorLinkCount(), 0);
    // Null, the prototype itself and a GUID that nothing is registered under are all refused with
    // -1. The cast is there to choose the pointer form over the GUID form.
    EXPECT_EQ(p->DeclareSubPrototype(static_cast<QzBehaviorPrototype*>(nullptr)), -1);
    EXPECT_EQ(p->DeclareSubPrototype(p), -1);
    EXPECT_EQ(p->DeclareSubPrototype(QzGUID{0xDEAD, 0xBEEF}), -1);
    EXPECT_EQ(p->DeclareSubPrototype(sub), 0);
    // The arguments are source behavior, source IO, target behavior, target IO and delay. IO
    // numbers are not checked here: the sub-prototype has no inputs, yet target IO 1 is accepted.
    EXPECT_EQ(p->DeclareBehaviorLink("l", QZ_PROTOTYPE_SELF, 0, 0, 1, 2), 0);
    QZBEHAVIORLINK_DESC* l = p->GetBehaviorLinkList()[0];
    EXPECT_EQ(l->sourceBehavior, QZ_PROTOTYPE_SELF);
    EXPECT_EQ(l->sourceIO, 0);
    EXPECT_EQ(l->targetBehavior, 0);
    EXPECT_EQ(l->targetIO, 1);
    EXPECT_EQ(l->delay, 2);
    // Only sub-prototype 0 exists, so target 1 is out of range.
    EXPECT_EQ(p->DeclareBehaviorLink("bad", 0, 0, 1, 0, 0), -1);
    // The "self" value also works as an index and gives the graph itself; an index past the end
    // gives null.
    EXPECT_EQ(p->GetSubPrototype(QZ_PROTOTYPE_SELF), p);
    EXPECT_EQ(p->GetSubPrototype(0), sub);
    EXPECT_EQ(p->GetSubPrototype(1), nullptr);
    EXPECT_EQ(p->Notify(0, sub->GetID(), 0), 1);
    QzObjectArray subs;
    EXPECT_EQ(p->GetSubProtos(nullptr), -1);
    EXPECT_EQ(p->GetSubProtos(&subs), 0);
    EXPECT_EQ(subs.GetCount(), 1);
    QzDestroyObject(sub);
    // Sent after the sub-prototype is destroyed; from then on the graph must no longer count it.
    p->Notify(4, 0, 0);
    EXPECT_EQ(p->GetSubProtoCount(), 0);
    QzDestroyObject(p);
}

TEST(PrototypeDeclare, ExportsAndParameterLinkForms) {
    QzBehaviorPrototype* sub = CreateQzBehaviorPrototype("sub");
    sub->DeclareInParameter("x", QZPARAM_INTEGER, "0");
    // A type other than integer, so that the exported output further down can be seen to take its
    // type from here.
    sub->DeclareOutParameter("y", kR, "0");
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("p");
    p->DeclareSubPrototype(sub);
    EXPECT_EQ(p->DeclareOperation("op", kOp, kA, kB, kR), 0);
    QZOPERATION_DESC* op = p->GetOperationList()[0];
    EXPECT_EQ(op->operation, kOp);
    EXPECT_EQ(op->firstType, kA);
    EXPECT_EQ(op->secondType, kB);
    EXPECT_EQ(op->outputType, kR);

    // Exporting adds to the graph's own parameter list. This form takes no name and uses the
    // sub-prototype's, "x"; the operation forms are given one.
    EXPECT_EQ(p->ExportInParameter(0, 0), 0);
    EXPECT_EQ(p->ExportOperationInParameter("first", 0, 0), 1);
    EXPECT_EQ(p->ExportOperationInParameter("second", 0, 1), 2);
    // An operation has inputs 0 and 1 only. Input 2 is still declared, but with the null GUID as
    // its type.
    EXPECT_EQ(p->ExportOperationInParameter("none", 0, 2), 3);
    QZPARAMETER_DESC** in = p->GetInParameterList();
    EXPECT_STREQ(in[0]->name, "x");
    EXPECT_EQ(in[0]->origin, 1);
    EXPECT_EQ(in[0]->ownerIndex, 0);
    // In an exported record defaultSize holds the input's index instead of a byte count: 0 for "x"
    // here, 1 for "second" below.
    EXPECT_EQ(in[0]->defaultSize, 0);
    EXPECT_EQ(in[1]->type, kA);
    EXPECT_EQ(in[2]->type, kB);
    EXPECT_EQ(in[2]->origin, 2);
    EXPECT_EQ(in[2]->defaultSize, 1);
    EXPECT_EQ(in[3]->type, QzGUID(0, 0));
    EXPECT_EQ(p->ExportOutParameter(0, 0), 0);
    EXPECT_EQ(p->ExportOperationOutParameter("r", 0), 1);
    EXPECT_EQ(p->GetOutParameterList()[0]->type, kR);
    EXPECT_EQ(p->GetOutParameterList()[1]->type, kR);
    EXPECT_EQ(p->GetOutParameterList()[1]->origin, 2);
    // There is no sub-prototype 5, so the export is refused.
    EXPECT_EQ(p->ExportInParameter(5, 0), -1);

    // Source kinds are 1 input, 2 sub-prototype, 3 operation and 4 local; target kinds are 5
    // sub-prototype, 6 operation, 7 output and 8 local. An owner is compared only where the end
    // belongs to a sub-prototype or an operation.
    struct Case {
        int index;
        int sourceKind, targetKind;
        int fields[4];  // source owner, target owner, source parameter, target parameter; -9: not checked
    };
    // Arguments come as source then target, while the fields list owners first: sub-prototype 0
    // parameter 1 to sub-prototype 2 parameter 3 is {0, 2, 1, 3}. The indices are not checked when
    // declared, as the graph has one sub-prototype and one operation only.
    const Case cases[] = {
        {p->DeclareParameterLinkInToSubProto(1, 0, 2), 1, 5, {-9, 0, 1, 2}},
        {p->DeclareParameterLinkInToOperation(1, 0, 1), 1, 6, {-9, 0, 1, 1}},
        {p->DeclareParameterLinkLocalToSubProto(3, 0, 4), 4, 5, {-9, 0, 3, 4}},
        {p->DeclareParameterLinkLocalToOperation(3, 0, 0), 4, 6, {-9, 0, 3, 0}},
        {p->DeclareParameterLinkLocalToOut(3, 1), 4, 7, {-9, -9, 3, 1}},
        {p->DeclareParameterLinkLocalToLocal(3, 4), 4, 8, {-9, -9, 3, 4}},
        {p->DeclareParameterLinkSubProtoToSubProto(0, 1, 2, 3), 2, 5, {0, 2, 1, 3}},
        {p->DeclareParameterLinkSubProtoToOperation(0, 1, 2, 0), 2, 6, {0, 2, 1, 0}},
        {p->DeclareParameterLinkSubProtoToOut(0, 1, 2), 2, 7, {0, -9, 1, 2}},
        {p->DeclareParameterLinkSubProtoToLocal(0, 1, 2), 2, 8, {0, -9, 1, 2}},
        {p->DeclareParameterLinkOperationToSubProto(1, 2, 3), 3, 5, {1, 2, -9, 3}},
        {p->DeclareParameterLinkOperationToOperation(1, 2, 1), 3, 6, {1, 2, -9, 1}},
        {p->DeclareParameterLinkOperationToOut(1, 2), 3, 7, {1, -9, -9, 2}},
        {p->DeclareParameterLinkOperationToLocal(1, 2), 3, 8, {1, -9, -9, 2}},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(expected);
        // All forms add to a single list, so the returned indices simply count up from 0 to 13 in
        // the order of the rows.
        EXPECT_EQ(c.index, expected++);
        QZPARAMETERLINK_DESC* l = p->GetParameterLinkList()[c.index];
        EXPECT_EQ(l->sourceKind, c.sourceKind);
        EXPECT_EQ(l->targetKind, c.targetKind);
        // Must keep the order of Case::fields, since the two are compared by position.
        const std::int32_t got[4] = {l->sourceOwner, l->targetOwner, l->sourceParameter, l->targetParameter};
        for (int f = 0; f < 4; ++f) {
            if (c.fields[f] != -9) {
                EXPECT_EQ(got[f], c.fields[f]) << "field " << f;
            }
        }
    }
    // A local linked to itself is quietly skipped. The 0 is no index here: the count stays at 14.
    EXPECT_EQ(p->DeclareParameterLinkLocalToLocal(3, 3), 0);
    EXPECT_EQ(p->GetParameterLinkCount(), 14);
    QzDestroyObject(p);
    QzDestroyObject(sub);
}

// A prototype with something in most sections. The given name is also used for its input, so that
// a test can see after a read whose declarations it holds.
QzBehaviorPrototype* Filled(const char* name) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype(name);
    p->SetGuid(QzGUID{7, 8});
    p->SetFlags(0x55);
    p->SetBehaviorFlags(0x400C);
    p->SetApplyToClassID(33);
    p->DeclareInput(name);
    p->DeclareOutput("out");
    // A local variable is enough as a default: the prototype keeps its own copy, and the tests
    // read 42 after this function has returned.
    std::int32_t v = 42;
    p->DeclareInParameter("count", QZPARAM_INTEGER, &v, 4);
    p->DeclareInParameter("text", QZPARAM_INTEGER, "9");
    p->DeclareOutParameter("result", QZPARAM_INTEGER, "1");
    p->DeclareLocalParameter("local", QZPARAM_INTEGER, &v, 4);
    p->DeclareOperation("op", kOp, kA, kB, kR);
    p->DeclareParameterLinkLocalToOut(0, 0);
    return p;
}

TEST(PrototypeChunk, WholeChunkRoundTrips) {
    QzBehaviorPrototype* p = Filled("source");
    QzStateChunk* c = p->SaveState(QZPROTO_SAVE_ALL);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), 7);
    // Filled by nothing but the read, so each value found below came through the chunk.
    QzBehaviorPrototype* q = CreateQzBehaviorPrototype("target");
    ASSERT_EQ(q->ReadState(c), 0);
    EXPECT_EQ(q->GetGuid(), QzGUID(7, 8));
    EXPECT_EQ(q->GetFlags(), 0x55u);
    EXPECT_EQ(q->GetBehaviorFlags(), 0x400Cu);
    EXPECT_EQ(q->GetApplyToClassID(), 33);
    ASSERT_EQ(q->GetInParameterCount(), 2);
    QZPARAMETER_DESC* a = q->GetInParameterList()[0];
    EXPECT_STREQ(a->name, "count");
    EXPECT_EQ(a->type, QZPARAM_INTEGER);
    EXPECT_EQ(a->defaultSize, 4);
    ASSERT_NE(a->defaultBuffer, nullptr);
    EXPECT_EQ(*static_cast<std::int32_t*>(a->defaultBuffer), 42);
    // The -1 must survive being stored as a 32-bit word.
    EXPECT_EQ(a->ownerIndex, -1);
    // A text default comes back as text only, and the buffer default above as a buffer.
    EXPECT_STREQ(q->GetInParameterList()[1]->defaultText, "9");
    EXPECT_EQ(q->GetInParameterList()[1]->defaultBuffer, nullptr);
    EXPECT_EQ(q->GetOperationCount(), 1);
    EXPECT_EQ(q->GetOperationList()[0]->secondType, kB);
    EXPECT_EQ(q->GetParameterLinkCount(), 1);
    EXPECT_EQ(q->GetParameterLinkList()[0]->targetKind, 7);
    // The input carries the source's name, though the prototype read into is called "target".
    EXPECT_STREQ(q->GetInIOList()[0]->name, "source");
    EXPECT_EQ(q->ReadState(nullptr), -1);
    DeleteQzStateChunk(c);
    QzDestroyObject(p);
    QzDestroyObject(q);
}

// ReadString allocates the text, which is freed here with delete[]. A null string is turned into
// an empty one.
std::string ReadName(QzStateChunk* c) {
    char* text = nullptr;
    c->ReadString(&text);
    std::string name = text ? text : "";
    delete[] text;
    return name;
}

TEST(PrototypeChunk, LinkAndOperationSectionsKeepTheirFieldOrder) {
    QzBehaviorPrototype* sub = CreateQzBehaviorPrototype("sub");
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("p");
    p->DeclareSubPrototype(sub);
    // Declared twice on purpose: the same sub-prototype then has the indices 0 and 1, which the
    // link below needs as its two ends.
    p->DeclareSubPrototype(sub);
    // Five different numbers show the order in the chunk, which differs from the arguments. Both
    // behaviors come before both IOs, so 0, 3, 1, 4, 5 is stored as 0, 1, 3, 4, 5.
    ASSERT_EQ(p->DeclareBehaviorLink("go", 0, 3, 1, 4, 5), 0);
    p->DeclareOperation("op", kOp, kA, kB, kR);
    // Naming the base class calls its version directly; the prototype must answer 124 more than a
    // plain object does.
    EXPECT_EQ(p->Notify(QZNOTIFY_GETSIZE, 0, 0), p->QzObject::Notify(QZNOTIFY_GETSIZE, 0, 0) + 124);
    QzStateChunk* c = p->SaveState(QZPROTO_SAVE_LINKS | QZPROTO_SAVE_OPERATIONS);
    ASSERT_NE(c, nullptr);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(QZPROTO_SAVE_LINKS));
    EXPECT_EQ(c->ReadInt(), 1);
    EXPECT_EQ(ReadName(c), "go");
    // Source behavior, target behavior, source IO, target IO, delay.
    for (const std::int32_t expected : {0, 1, 3, 4, 5}) EXPECT_EQ(c->ReadInt(), expected);
    ASSERT_TRUE(c->SeekIdentifier(QZPROTO_SAVE_OPERATIONS));
    EXPECT_EQ(c->ReadInt(), 1);
    EXPECT_EQ(ReadName(c), "op");
    // Operation, first input, second input, output.
    for (const QzGUID expected : {kOp, kA, kB, kR}) EXPECT_EQ(c->ReadGuid(), expected);
    DeleteQzStateChunk(c);
    QzDestroyObject(p);
    QzDestroyObject(sub);
}

TEST(PrototypeChunk, InputParameterSectionReplacesOnlyThatList) {
    QzBehaviorPrototype* p = Filled("source");
    QzBehaviorPrototype* q = CreateQzBehaviorPrototype("target");
    // The target gets declarations of its own, to show what a partial chunk leaves alone. Its
    // three inputs must be replaced by the source's two, not merged with them, while its IO and
    // its local stay.
    q->DeclareInput("mine");
    q->DeclareInParameter("old1", QZPARAM_INTEGER, "1");
    q->DeclareInParameter("old2", QZPARAM_INTEGER, "2");
    q->DeclareInParameter("old3", QZPARAM_INTEGER, "3");
    q->DeclareLocalParameter("keep", QZPARAM_INTEGER, "4");
    QzStateChunk* c = p->SaveState(QZPROTO_SAVE_INPARAMS);
    ASSERT_EQ(q->ReadState(c), 0);
    EXPECT_EQ(q->GetInParameterCount(), 2);
    EXPECT_STREQ(q->GetInParameterList()[0]->name, "count");
    EXPECT_EQ(q->GetInputCount(), 1);
    EXPECT_STREQ(q->GetInIOList()[0]->name, "mine");
    EXPECT_EQ(q->GetLocalParameterCount(), 1);
    EXPECT_EQ(q->GetOperationCount(), 0);
    // The source has the GUID 7, 8. The target still has none, because the header values are not
    // part of this section.
    EXPECT_EQ(q->GetGuid(), QzGUID(0, 0));
    DeleteQzStateChunk(c);
    QzDestroyObject(p);
    QzDestroyObject(q);
}

TEST(PrototypeCopy, CopyHasTheNameButNoDeclarations) {
    QzBehaviorPrototype* p = Filled("source");
    QzObject* copy = nullptr;
    char name[] = "copy";
    EXPECT_EQ(p->CreateCopy(name, nullptr), -1);
    ASSERT_EQ(p->CreateCopy(name, &copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), 7);
    EXPECT_STREQ(copy->GetName(), "copy");
    EXPECT_EQ(static_cast<QzBehaviorPrototype*>(copy)->GetInputCount(), 0);
    // As with behaviors, the result pointer has to be null on entry, and an object already there
    // is refused.
    QzObject* existing = CreateQzBehaviorPrototype("x");
    EXPECT_EQ(p->CreateCopy(name, &existing), -1);
    EXPECT_GE(p->Notify(2, 0, 0), 124);
    QzDestroyObject(copy);
    QzDestroyObject(existing);
    QzDestroyObject(p);
}

}  // namespace

namespace {

TEST(PrototypeChunk, DamagedParameterRecordsAreBounded) {
    std::int32_t v = 77;
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEHAVIORPROTOTYPE);
    c->StartWrite();
    c->WriteIdentifier(QZPROTO_SAVE_INPARAMS);
    c->WriteDword(1);
    c->WriteString("p");
    c->WriteGuid(QZPARAM_INTEGER);
    // Kind 1, origin 0 and owner -1, the values of an input declared on the prototype itself.
    c->WriteDword(1);
    c->WriteDword(0);
    c->WriteDword(0xFFFFFFFF);
    // No text default, so the buffer that follows is the one to use.
    c->WriteString(nullptr);
    // The stored length, directly followed by that many bytes.
    c->WriteDword(4);
    c->WriteBuffer(4, &v);
    c->WriteDword(100000);  // claims far more than the four bytes stored
    c->WriteIdentifier(QZPROTO_SAVE_INPUTS);
    c->WriteDword(0x7FFFFFFF);  // more inputs than the chunk could hold
    c->CloseChunk();
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("p");
    // Damage in the chunk does not make the read fail; it is cut down to what the chunk really
    // holds.
    ASSERT_EQ(p->ReadState(c), 0);
    ASSERT_EQ(p->GetInParameterCount(), 1);
    // The size is limited to the 4 bytes present, not the claimed 100000, so a later reader of the
    // default stays inside the buffer.
    EXPECT_EQ(p->GetInParameterList()[0]->defaultSize, 4);
    EXPECT_EQ(*static_cast<std::int32_t*>(p->GetInParameterList()[0]->defaultBuffer), 77);
    // The impossible count gives no inputs at all, while the parameter read before it is kept.
    EXPECT_EQ(p->GetInputCount(), 0);
    DeleteQzStateChunk(c);
    QzDestroyObject(p);
}

}  // namespace
