// Parameter operations: construction, function lookup with the swapped
// retry, runs by pull, reconstruction, copies, chunks and loops.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ParamTestSupport.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"

using namespace paramtest;

namespace {

// Each flag bit selects one part of the saved state, and the part is stored under an identifier
// with the same number: 0x100 is 256 for the guid, 0x200 is 512 for the owner, 0x40 is 64 for the
// inputs and 0x80 is 128 for the output. 0x3C0 is the four together.
TEST(ParamsOperation, StateFlagsChooseItsPartsAndItsSizeCountsItsFields) {
    const struct {
        std::uint32_t flags;
        bool guid, owner, inputs, output;
    } cases[] = {{0, false, false, false, false},    {0x100, true, false, false, false},
                 {0x200, false, true, false, false}, {0x40, false, false, true, false},
                 {0x80, false, false, false, true},  {0x3C0, true, true, true, true}};
    QzParameterOperation* op =
        CreateQzParameterOperation("sum", QZOP_ADDITION, Guid("Float"), Guid("Float"), Guid("Float"));
    ASSERT_NE(op, nullptr);
    // The qualified call runs the QzObject version without virtual dispatch, so the comparison
    // isolates the 32 bytes the operation adds for itself.
    EXPECT_EQ(op->Notify(QZNOTIFY_GETSIZE, 0, 0), op->QzObject::Notify(QZNOTIFY_GETSIZE, 0, 0) + 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QzStateChunk* chunk = op->SaveState(c.flags);
        ASSERT_NE(chunk, nullptr);
        chunk->StartRead();
        EXPECT_EQ(chunk->SeekIdentifier(256) != 0, c.guid);
        // No owner was set on this operation, yet the part is expected whenever its bit is given:
        // the flags decide what is written, not the current value.
        EXPECT_EQ(chunk->SeekIdentifier(512) != 0, c.owner);
        EXPECT_EQ(chunk->SeekIdentifier(64) != 0, c.inputs);
        EXPECT_EQ(chunk->SeekIdentifier(128) != 0, c.output);
        DeleteQzStateChunk(chunk);
    }
}

// Counts the calls of the test functions below. It keeps its value from one test to the next, so a
// test sets it to 0 just before the step it measures.
int gRuns = 0;

// An input without data to read counts as 0, which lets tests connect a single input and still
// expect a definite sum. Asking for the read pointer also pulls the source, so an input fed by
// another operation runs that operation first.
float In1(QzParameterIn* p) {
    auto* v = static_cast<float*>(p->GetReadDataPtr());
    return v ? *v : 0.0f;
}

void AddFloat(QzParameterOut* out, QzParameterIn* a, QzParameterIn* b) {
    ++gRuns;
    float r = In1(a) + In1(b);
    out->SetValue(&r, 0);
}

// Vector times float: the first input must be the vector.
void ScaleVector(QzParameterOut* out, QzParameterIn* a, QzParameterIn* b) {
    ++gRuns;
    // The zeros stand in when GetValue has nothing to write, so an unconnected vector input gives
    // a zero result instead of leftover stack data.
    float v[3] = {};
    a->GetValue(v);
    float k = In1(b);
    // The result is written straight into the output's buffer, so the output must already have
    // room for three floats. Reconstruct has to resize it before this function runs.
    float* r = static_cast<float*>(out->GetWriteDataPtr());
    for (int i = 0; i < 3; ++i) r[i] = v[i] * k;
}

// Sleeps long enough for the profiling test to measure; it leaves its output alone.
void Slow(QzParameterOut*, QzParameterIn*, QzParameterIn*) {
    ++gRuns;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Constructing this registers two operation types with one function each, so a test does it before
// creating operations that use the guids. Multiply is registered for vector times float alone; the
// missing float times vector order is what the swap tests rely on.
struct Ops {
    QzGUID add{0x7E57AD, 1};
    QzGUID mul{0x7E57B0, 1};
    Ops() {
        QzParameterManager* pm = QzGetParameterManager();
        pm->RegisterOperationType(add, "Test Add");
        pm->RegisterOperationType(mul, "Test Multiply");
        QzGUID f = Guid("Float"), v = Guid("Vector");
        // The guids after the operation are the result type, then the first and the second input
        // type, the same order CreateQzParameterOperation takes.
        pm->RegisterOperationFunction(add, f, f, f, AddFloat);
        pm->RegisterOperationFunction(mul, v, v, f, ScaleVector);
    }
};

// Writes the four bytes of the float as they are, without any text conversion, so on a Percentage
// 0.25 means 25 percent.
void Set(QzParameterOut* p, float v) { p->SetValue(&v, 4); }

}  // namespace

// No function is registered for Angle plus Percentage. Both types derive from Float, so the lookup
// has to accept the Float row, and in the given order, without a swap.
TEST(ParamsOperation, DerivedInputsFindTheFloatRow) {
    Ops ops;
    QzParameterOperation* op =
        CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Angle"), Guid("Percentage"));
    ASSERT_NE(op, nullptr);
    ASSERT_NE(op->GetInParameter1(), nullptr);
    EXPECT_EQ(op->GetInParameter1()->GetType(), Type("Angle"));
    EXPECT_EQ(op->GetInParameter1()->GetOwner(), op);
    EXPECT_EQ(op->GetOutParameter()->GetOwner(), op);
    QzParameterOut* a = Out("Angle");
    QzParameterOut* b = Out("Percentage");
    Set(a, 1.5f);
    Set(b, 0.25f);
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(a), QZ_OK);
    ASSERT_EQ(op->GetInParameter2()->SetDirectSource(b), QZ_OK);
    EXPECT_EQ(op->DoOperation(), QZ_OK);
    EXPECT_EQ(op->GetFunction(), &AddFloat);
    EXPECT_EQ(op->IsSwapped(), 0);
    // The 0 reads the stored result without running the operation again. The sum is taken on raw
    // values, 1.5 + 0.25, whatever the units of the two types.
    EXPECT_EQ(ValueOf<float>(op->GetOutParameter(), 0), 1.75f);
}

// Float times vector has no row, so the lookup tries the inputs the other way round and remembers
// that it did. The call must then exchange the inputs too, since ScaleVector reads three floats
// from its first one.
TEST(ParamsOperation, SwappedInputsServeTheOtherOrder) {
    Ops ops;
    QzParameterOperation* op =
        CreateQzParameterOperation("scale", ops.mul, Guid("Vector"), Guid("Float"), Guid("Vector"));
    QzParameterOut* k = Out("Float");
    QzParameterOut* v = Out("Vector");
    Set(k, 2.0f);
    SetText(v, "1,2,3");
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(k), QZ_OK);
    ASSERT_EQ(op->GetInParameter2()->SetDirectSource(v), QZ_OK);
    EXPECT_EQ(op->DoOperation(), QZ_OK);
    EXPECT_EQ(op->IsSwapped(), 1);
    EXPECT_EQ(Text(op->GetOutParameter()), "2,4,6");
}

TEST(ParamsOperation, MissingFunctionsAndParametersAnswerNotInitialized) {
    Ops ops;
    // The result type is unknown, so no output is made while the operation itself still exists.
    // Running it has to report that rather than call a function with a null output.
    QzParameterOperation* op =
        CreateQzParameterOperation("bad", ops.add, QzGUID{0xBAD, 0}, Guid("Float"), Guid("Float"));
    EXPECT_EQ(op->GetOutParameter(), nullptr);
    EXPECT_EQ(op->DoOperation(), QZERR_NOTINITIALIZED);
    QzParameterOperation* nothing =
        CreateQzParameterOperation("none", ops.add, Guid("Matrix"), Guid("Box"), Guid("Box"));
    EXPECT_EQ(nothing->DoOperation(), QZERR_NOTINITIALIZED);
    // The second call checks that a failed lookup leaves nothing behind that a later run would
    // mistake for a function.
    EXPECT_EQ(nothing->DoOperation(), QZERR_NOTINITIALIZED);

    QzParameterOperation* ok = CreateQzParameterOperation("ok", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    // Inputs without a source do not prevent a run: the parameters exist, and AddFloat treats
    // their values as 0.
    EXPECT_EQ(ok->DoOperation(), QZ_OK);
    QZ_ID first = ok->GetInParameter1()->GetID();
    // A parameter can be destroyed behind the operation's back. The operation has to drop its
    // reference, and from then on it refuses to run even though its function was already found.
    QzDestroyObject(ok->GetInParameter1());
    EXPECT_EQ(QzGetObject(first), nullptr);
    EXPECT_EQ(ok->GetInParameter1(), nullptr);
    EXPECT_EQ(ok->DoOperation(), QZERR_NOTINITIALIZED);
    EXPECT_EQ(ok->Notify(QZNOTIFY_ISUSED, ok->GetOutParameter()->GetID(), 0), 1);
    EXPECT_EQ(ok->Notify(QZNOTIFY_ISUSED, Out("Float")->GetID(), 0), 0);  // a parameter not its own

    // The operation destroys its parameters with itself.
    QZ_ID out = ok->GetOutParameter()->GetID();
    QZ_ID second = ok->GetInParameter2()->GetID();
    QzDestroyObject(ok);
    EXPECT_EQ(QzGetObject(out), nullptr);
    EXPECT_EQ(QzGetObject(second), nullptr);
}

// Results are not cached. Each read that asks for a refresh runs the operation again and pulls its
// inputs first, while a read without refresh returns what is stored.
TEST(ParamsOperation, ReadsWithRefreshRunTheOperationEachTime) {
    Ops ops;
    QzParameterOperation* op = CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    QzParameterOut* a = Out("Float");
    Set(a, 1.0f);
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(a), QZ_OK);
    QzParameterOut* result = op->GetOutParameter();
    gRuns = 0;
    float v = 0;
    // The first read passes 0 and runs nothing; the two after it pass 1 and run the operation once
    // each. The second input has no source, so the sum is 1 + 0.
    result->GetValue(&v, 0);
    EXPECT_EQ(gRuns, 0);
    result->GetValue(&v, 1);
    result->GetValue(&v, 1);
    EXPECT_EQ(gRuns, 2);
    EXPECT_EQ(v, 1.0f);

    // A chain: an input reading another operation's result runs it first.
    QzParameterOperation* next =
        CreateQzParameterOperation("next", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    ASSERT_EQ(next->GetInParameter1()->SetDirectSource(result), QZ_OK);
    ASSERT_EQ(next->GetInParameter2()->SetDirectSource(result), QZ_OK);
    Set(a, 4.0f);
    // Both inputs of the second operation read the same result, and each pulls it separately: two
    // runs of the first operation and one of the second make 3, and the value is 4 + 4 = 8.
    gRuns = 0;
    EXPECT_EQ(ValueOf<float>(next->GetOutParameter()), 8.0f);
    EXPECT_EQ(gRuns, 3);

    // An input reading a result with GetValue gets it computed afresh.
    QzParameterIn* reader = In("Float", "reader");
    ASSERT_EQ(reader->SetDirectSource(result), QZ_OK);
    Set(a, 6.0f);
    gRuns = 0;
    float read = 0;
    ASSERT_EQ(reader->GetValue(&read), QZ_OK);
    EXPECT_EQ(read, 6.0f);
    EXPECT_EQ(gRuns, 1);

    // Copying a result's value computes the result first.
    QzParameterOut* copy = Out("Float");
    Set(a, 2.0f);
    gRuns = 0;
    ASSERT_EQ(copy->CopyValue(result), QZ_OK);
    EXPECT_EQ(gRuns, 1);
    EXPECT_EQ(ValueOf<float>(copy, 0), 2.0f);

    // The result is pushed to the output's destinations.
    QzParameterOut* sink = Out("Float");
    ASSERT_EQ(next->GetOutParameter()->AddDestination(sink), QZ_OK);
    // The sink is read without a refresh, so its 10 (5 + 5) can have come only from the push made
    // by the run.
    Set(a, 5.0f);
    next->DoOperation();
    EXPECT_EQ(ValueOf<float>(sink, 0), 10.0f);
}

// Because a run pulls its inputs, a loop would recurse without end. A pull that reaches an
// operation already running must not start it again; the input then sees the result as it is
// stored at that moment.
TEST(ParamsOperation, OperationsReadingTheirOwnResultEnd) {
    Ops ops;
    QzParameterOperation* self =
        CreateQzParameterOperation("self", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    ASSERT_EQ(self->GetInParameter1()->SetDirectSource(self->GetOutParameter()), QZ_OK);
    // The input reads this stored 1 during the run and the unconnected one adds 0, so the result
    // stays 1.
    Set(self->GetOutParameter(), 1.0f);
    gRuns = 0;
    EXPECT_EQ(self->DoOperation(), QZ_OK);
    EXPECT_EQ(gRuns, 1);
    EXPECT_EQ(ValueOf<float>(self->GetOutParameter(), 0), 1.0f);

    QzParameterOperation* p = CreateQzParameterOperation("p", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    QzParameterOperation* q = CreateQzParameterOperation("q", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    ASSERT_EQ(p->GetInParameter1()->SetDirectSource(q->GetOutParameter()), QZ_OK);
    ASSERT_EQ(q->GetInParameter1()->SetDirectSource(p->GetOutParameter()), QZ_OK);
    // Reading p runs p, which pulls q, which pulls p again. p is already running, so the chain
    // ends after one run of each.
    gRuns = 0;
    float v;
    EXPECT_EQ(p->GetOutParameter()->GetValue(&v, 1), QZ_OK);
    EXPECT_EQ(gRuns, 2);
}

TEST(ParamsOperation, ReconstructResolvesForTheNewTypes) {
    Ops ops;
    QzParameterOperation* op = CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    // This run fills in the function, so the null seen after Reconstruct shows that it was cleared
    // and not merely never set.
    ASSERT_EQ(op->DoOperation(), QZ_OK);
    QzParameterIn* first = op->GetInParameter1();
    // Reconstruct keeps the existing parameter objects and changes their types, so pointers to
    // them stay valid. The old function is dropped, since AddFloat would otherwise be called on
    // vectors, and the next run looks up a new one.
    op->Reconstruct("scale", ops.mul, Guid("Vector"), Guid("Vector"), Guid("Float"));
    EXPECT_STREQ(op->GetName(), "scale");
    EXPECT_EQ(op->GetFunction(), nullptr);
    EXPECT_EQ(op->GetInParameter1(), first);
    EXPECT_EQ(first->GetType(), Type("Vector"));
    EXPECT_EQ(op->GetOutParameter()->GetDataSize(), 12);
    EXPECT_EQ(op->DoOperation(), QZ_OK);
    EXPECT_EQ(op->GetFunction(), &ScaleVector);

    // Missing parameters are made again.
    QzParameterOperation* bare = CreateQzParameterOperation("bare", ops.add, QzGUID{1, 1}, QzGUID{1, 1}, QzGUID{1, 1});
    EXPECT_EQ(bare->GetInParameter1(), nullptr);
    bare->Reconstruct("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    ASSERT_NE(bare->GetInParameter2(), nullptr);
    EXPECT_EQ(bare->GetInParameter2()->GetOwner(), bare);
    EXPECT_EQ(bare->DoOperation(), QZ_OK);
}

TEST(ParamsOperation, CopiesOwnCopiesOfTheirParameters) {
    Ops ops;
    Thing graph(QZCID_BEHAVIOR);
    QzParameterOperation* op = CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    op->SetOwner(&graph);
    op->GetInParameter1()->SetName("left");
    Set(op->GetOutParameter(), 3.0f);
    // The run gives the original a function, so the null function of the copy means it was not
    // carried over. It also replaces the 3 set above with 0 + 0, which is the value the copy is
    // compared against.
    op->DoOperation();
    QzObject* made = nullptr;
    ASSERT_EQ(op->CreateCopy(const_cast<char*>("copy"), &made), QZ_OK);
    auto* copy = static_cast<QzParameterOperation*>(made);
    EXPECT_EQ(copy->GetClassID(), QZCID_PARAMETEROPERATION);
    EXPECT_EQ(copy->GetOwner(), &graph);
    EXPECT_EQ(copy->GetOperationGuid(), ops.add);
    EXPECT_EQ(copy->GetFunction(), nullptr);
    ASSERT_NE(copy->GetInParameter1(), nullptr);
    // The parameters are copied as well, keeping their names and values but owned by the new
    // operation. Sharing them would let either operation destroy the other's inputs.
    EXPECT_NE(copy->GetInParameter1(), op->GetInParameter1());
    EXPECT_STREQ(copy->GetInParameter1()->GetName(), "left");
    EXPECT_EQ(copy->GetInParameter1()->GetOwner(), copy);
    EXPECT_EQ(copy->GetOutParameter()->GetOwner(), copy);
    EXPECT_EQ(ValueOf<float>(copy->GetOutParameter(), 0), ValueOf<float>(op->GetOutParameter(), 0));

    // The slot for the copy must be given and must be empty: one that already holds an object is
    // refused, so that object is not overwritten.
    QzObject* wrong = CreateQzParameterOperation("x", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    EXPECT_EQ(op->CreateCopy(nullptr, &wrong), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(op->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);
}

TEST(ParamsOperation, StateChunksCarryTheParametersStates) {
    Ops ops;
    Thing graph(QZCID_BEHAVIOR);
    QzParameterOperation* op = CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    op->SetOwner(&graph);
    QzParameterOut* a = Out("Float");
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(a), QZ_OK);
    QzStateChunk* c = op->SaveState(0x3C0);
    ASSERT_NE(c, nullptr);
    // Another state: a new source, another owner; reading restores both.
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(nullptr), QZ_OK);
    op->SetOwner(nullptr);
    // The operation has not been run in this test, so the function found below was looked up while
    // reading the state.
    ASSERT_EQ(op->ReadState(c), QZ_OK);
    EXPECT_EQ(op->GetOwner(), &graph);
    EXPECT_EQ(op->GetInParameter1()->GetDirectSource(), a);
    EXPECT_EQ(op->GetFunction(), &AddFloat);
    DeleteQzStateChunk(c);

    // The chunk refers to the parameters by id. The loaded operation therefore ends up with the
    // very same input object as the one it was saved from, not a copy, which requires that object
    // to exist when the chunk is loaded.
    QzStateChunk* file = op->Save(nullptr, 0);
    QzParameterOperation* loaded = static_cast<QzParameterOperation*>(QzCreateObjectOfClass(QZCID_PARAMETEROPERATION));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Load(file), QZ_OK);
    EXPECT_EQ(loaded->GetOperationGuid(), ops.add);
    EXPECT_EQ(loaded->GetInParameter1(), op->GetInParameter1());
    EXPECT_EQ(loaded->GetOwner(), &graph);
    EXPECT_EQ(loaded->GetFunction(), &AddFloat);
    EXPECT_EQ(loaded->Load(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(file);
}

// An operation read back to a state whose input order has a function of its
// own calls that function in that order, whatever order it ran in before.
TEST(ParamsOperation, AStateReadBackCallsItsFunctionInItsOwnOrder) {
    Ops ops;
    QzParameterOperation* op =
        CreateQzParameterOperation("scale", ops.mul, Guid("Vector"), Guid("Vector"), Guid("Float"));
    QzParameterOut* v = Out("Vector");
    QzParameterOut* k = Out("Float");
    SetText(v, "1,2,3");
    Set(k, 2.0f);
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(v), QZ_OK);
    ASSERT_EQ(op->GetInParameter2()->SetDirectSource(k), QZ_OK);
    // Taken before the types change, this state holds the vector, float order that matches the
    // registered function directly.
    QzStateChunk* straight = op->SaveState(0x3C0);
    ASSERT_NE(straight, nullptr);

    op->Reconstruct("scale", ops.mul, Guid("Vector"), Guid("Float"), Guid("Vector"));
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(k), QZ_OK);
    ASSERT_EQ(op->GetInParameter2()->SetDirectSource(v), QZ_OK);
    ASSERT_EQ(op->DoOperation(), QZ_OK);
    // The swap has to be in effect here, or the check after reading the state would prove nothing.
    ASSERT_EQ(op->IsSwapped(), 1);
    EXPECT_EQ(Text(op->GetOutParameter()), "2,4,6");

    // Reading the state must clear the swap along with restoring types and sources. If it stayed
    // set, ScaleVector would receive the float as its vector.
    ASSERT_EQ(op->ReadState(straight), QZ_OK);
    EXPECT_EQ(op->GetInParameter1()->GetType(), Type("Vector"));
    EXPECT_EQ(op->IsSwapped(), 0);
    // With a new factor the expected 3,6,9 cannot be confused with the 2,4,6 left from the earlier
    // run.
    Set(k, 3.0f);
    ASSERT_EQ(op->DoOperation(), QZ_OK);
    EXPECT_EQ(Text(op->GetOutParameter()), "3,6,9");
    DeleteQzStateChunk(straight);
}

// Objects gone without a deletion notice leave their ids free for the next
// objects made: the check drops them, so that the operation never takes the
// newcomers for its own.
TEST(ParamsOperation, TheCheckDropsPartsThatAreGone) {
    Ops ops;
    QzParameterOperation* op = CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    // Made on the heap because the test destroys it through the engine further down.
    auto* graph = new Thing(QZCID_BEHAVIOR);
    op->SetOwner(graph);
    ASSERT_EQ(op->DoOperation(), QZ_OK);
    QzParameterIn* second = op->GetInParameter2();
    QzParameterOut* result = op->GetOutParameter();
    // The ids are noted while the objects still exist; they are needed to destroy them and to
    // recognise the newcomers that receive the same ids.
    const QZ_ID first = op->GetInParameter1()->GetID();
    const QZ_ID owner = graph->GetID();
    ASSERT_EQ(QzDestroyObjectAndFreeID(first), QZ_OK);
    ASSERT_EQ(QzDestroyObjectAndFreeID(owner), QZ_OK);
    // The check has to come before new objects are made. Once an id is taken again, a lookup finds
    // a living object and the loss can no longer be noticed.
    QzCheckObject(op);
    // The last id freed is given first.
    auto* otherGraph = new Thing(QZCID_BEHAVIOR);
    QzParameterIn* stranger = In("Float");
    // These two make sure that the ids really were reused. The owner's id was freed last, so the
    // new graph gets it and the new input gets the other one.
    ASSERT_EQ(otherGraph->GetID(), owner);
    ASSERT_EQ(stranger->GetID(), first);

    EXPECT_EQ(op->GetInParameter1(), nullptr);
    EXPECT_EQ(op->GetOwner(), nullptr);
    // The id is valid again but belongs to the stranger, so the operation must deny using it.
    EXPECT_EQ(op->Notify(QZNOTIFY_ISUSED, first, 0), 0);
    EXPECT_EQ(op->DoOperation(), QZERR_NOTINITIALIZED);
    // What is still there stays.
    EXPECT_EQ(op->GetInParameter2(), second);
    EXPECT_EQ(op->GetOutParameter(), result);
    QzDestroyObject(op);
    EXPECT_EQ(QzGetObject(first), stranger) << "the newcomer is not the operation's to destroy";
    QzDestroyObject(stranger);
    QzDestroyObject(otherGraph);
}

// Older files name each part by its own identifier, every one optional.
TEST(ParamsOperation, OlderFilesNameEachPartByItsOwnIdentifier) {
    Ops ops;
    Thing graph(QZCID_BEHAVIOR);
    QzParameterOperation* op = CreateQzParameterOperation("sum", ops.add, Guid("Float"), Guid("Float"), Guid("Float"));
    for (const bool withOwner : {true, false}) {
        SCOPED_TRACE(withOwner);
        // The chunk is written by hand in the older layout: an identifier, then the value of that
        // part. The second pass leaves out the owner, which has to load as no owner rather than
        // fail.
        QzStateChunk* old = CreateQzStateChunk(QZCID_PARAMETEROPERATION);
        old->StartWrite();
        old->WriteIdentifier(256);
        old->WriteGuid(ops.add);
        if (withOwner) {
            old->WriteIdentifier(512);
            old->WriteObjectID(graph.GetID());
        }
        old->WriteIdentifier(128);
        old->WriteObjectID(op->GetOutParameter()->GetID());
        // One identifier covers both inputs; their ids follow it in order, first input then
        // second.
        old->WriteIdentifier(64);
        old->WriteObjectID(op->GetInParameter1()->GetID());
        old->WriteObjectID(op->GetInParameter2()->GetID());
        old->CloseChunk();
        auto* loaded = static_cast<QzParameterOperation*>(QzCreateObjectOfClass(QZCID_PARAMETEROPERATION));
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->Load(old), QZ_OK);
        EXPECT_EQ(loaded->GetOperationGuid(), ops.add);
        EXPECT_EQ(loaded->GetOwner(), withOwner ? &graph : nullptr);
        EXPECT_EQ(loaded->GetOutParameter(), op->GetOutParameter());
        EXPECT_EQ(loaded->GetInParameter1(), op->GetInParameter1());
        EXPECT_EQ(loaded->GetInParameter2(), op->GetInParameter2());
        // The loaded operation has its function without having been run, so the lookup happens
        // during Load for this layout too.
        EXPECT_EQ(loaded->GetFunction(), &AddFloat);
        DeleteQzStateChunk(old);
    }
}

TEST(ParamsOperation, ProfilingAddsTheRunTime) {
    QzParameterManager* pm = QzGetParameterManager();
    QzGUID slow{0x510, 0};
    pm->RegisterOperationType(slow, "Slow Test");
    QzGUID n = Guid("Null Param");
    QzGUID f = Guid("Float");
    // Both inputs use the null type, so the operation runs without any sources and its time is
    // that of the function.
    ASSERT_EQ(pm->RegisterOperationFunction(slow, f, n, n, Slow), QZ_OK);
    QzParameterOperation* op = CreateQzParameterOperation("slow", slow, f, n, n);
    QzGetCurrentStats()->ParameterOperationsTime = 0;
    // With profiling off the time must stay exactly 0, even though the function still sleeps.
    QzEnableProfiling(0);
    ASSERT_EQ(op->DoOperation(), QZ_OK);
    EXPECT_EQ(QzGetCurrentStats()->ParameterOperationsTime, 0.0f);
    QzEnableProfiling(1);
    ASSERT_EQ(op->DoOperation(), QZ_OK);
    // The time is in seconds. The function sleeps for at least 2 milliseconds, so more than 0.001
    // must be added, while the upper bound of 1 would catch a value counted in milliseconds.
    EXPECT_GT(QzGetCurrentStats()->ParameterOperationsTime, 0.001f);
    EXPECT_LT(QzGetCurrentStats()->ParameterOperationsTime, 1.0f);
    // Profiling is a global switch, so it is turned off again for the tests that run afterwards.
    QzEnableProfiling(0);
}
