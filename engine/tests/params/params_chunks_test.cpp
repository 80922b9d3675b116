// Chunks of output, input and local parameters: value kinds, retired and
// unknown types, values grown by a file, loops held by a file, and a
// composition file round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ParamTestSupport.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "zelktest/TestSupport.h"

using namespace paramtest;

namespace {

// Section identifiers equal the flag bits: 0x20 asks for section 32, 0x80 for 128 and 0x40 for 64,
// so 0xE0 asks for all three. The parameter has an owner and a destination before the first save,
// so a missing section can only come from a missing flag.
TEST(ParamsChunks, StateFlagsChooseDestinationsOwnerAndValue) {
    const struct {
        std::uint32_t flags;
        bool destinations, owner, value;
    } cases[] = {{0, false, false, false},
                 {0x20, true, false, false},
                 {0x80, false, true, false},
                 {0x40, false, false, true},
                 {0xE0, true, true, true}};
    QzBehavior* holder = CreateQzBehavior("holder");
    QzParameterOut* p = CreateQzParameterOut("p", QZPARAM_INTEGER);
    p->SetOwner(holder);
    p->AddDestination(CreateQzParameterOut("d", QZPARAM_INTEGER));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QzStateChunk* chunk = p->SaveState(c.flags);
        ASSERT_NE(chunk, nullptr);
        chunk->StartRead();
        EXPECT_EQ(chunk->SeekIdentifier(32) != 0, c.destinations);
        EXPECT_EQ(chunk->SeekIdentifier(128) != 0, c.owner);
        EXPECT_EQ(chunk->SeekIdentifier(64) != 0, c.value);
        DeleteQzStateChunk(chunk);
    }
}

// A chunk written the way an output parameter's file chunk is laid out,
// with a value block of `kind` and `payload` words after the GUID.
QzStateChunk* ValueChunk(QzGUID guid, std::uint32_t kind, const std::vector<std::uint32_t>& payload, QZ_ID owner = 0) {
    // The owner section is written even for owner 0. Writing has to be opened with StartWrite and
    // ended with CloseChunk before a reader gets the chunk, and the caller deletes it.
    QzStateChunk* c = CreateQzStateChunk(QZCID_PARAMETEROUT);
    c->StartWrite();
    c->WriteIdentifier(128);
    c->WriteObjectID(owner);
    c->WriteIdentifier(64);
    c->WriteGuid(guid);
    c->WriteDword(kind);
    for (std::uint32_t w : payload) c->WriteDword(w);
    c->CloseChunk();
    return c;
}

// Writes a value of kind 1, raw bytes, with no owner section. The size is in bytes and need not
// match the size of the type, which lets tests store values that are too long or too short.
QzStateChunk* BufferChunk(QzGUID guid, const void* data, int size) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_PARAMETEROUT);
    c->StartWrite();
    c->WriteIdentifier(64);
    c->WriteGuid(guid);
    c->WriteDword(1);
    c->WriteBuffer(size, data);
    c->CloseChunk();
    return c;
}

}  // namespace

TEST(ParamsChunks, AMessageValueIsAManagerInt) {
    QzParameterOut* m = Out("Message", "msg");
    int five = 5;
    m->SetValue(&five, 4);
    for (bool file : {true, false}) {
        SCOPED_TRACE(file ? "Save" : "SaveState");
        QzStateChunk* c = file ? m->Save(nullptr, 0) : m->SaveState(0xFFFFFFFF);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetChunkClassID(), QZCID_PARAMETEROUT);
        // The reads below run in sequence from the start of section 64, so their order is the
        // layout under test: type GUID, kind word, a zero word, then the number itself.
        c->StartRead();
        ASSERT_TRUE(c->SeekIdentifier(64));
        EXPECT_EQ(c->ReadGuid(), QZPARAM_MESSAGE);
        EXPECT_EQ(c->ReadDword(), 0x466A0FACu);
        EXPECT_EQ(c->ReadDword(), 0u);
        EXPECT_EQ(c->ReadInt(), 5);
        ASSERT_NE(c->GetManagerList(), nullptr);
        EXPECT_EQ(c->GetManagerList()->count, 1);

        // Starts as a Float so that the type seen afterwards must come from the chunk. The chunk
        // has already been read part of the way, so this also shows that both readers find their
        // section by themselves.
        QzParameterOut* back = Out("Float");
        EXPECT_EQ(file ? back->Load(c) : back->ReadState(c), QZ_OK);
        EXPECT_EQ(back->GetType(), Type("Message"));
        EXPECT_EQ(ValueOf<int>(back), 5);
        DeleteQzStateChunk(c);
    }
    QzParameterOut* a = Out("Attribute");
    int three = 3;
    a->SetValue(&three, 4);
    QzStateChunk* c = a->Save(nullptr, 0);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(64));
    c->ReadGuid();
    EXPECT_EQ(c->ReadDword(), 0x3D242466u);
    DeleteQzStateChunk(c);
}

TEST(ParamsChunks, RetiredGuidsLoadAsTheirTypesByName) {
    // The value is the type the manager gives the name.
    int speed = QzGetAttributeManager()->GetAttributeTypeByName("Speed");
    // Registers the name only when the lookup gives a negative number, so the test works whether
    // or not something earlier in the same program has already added "Speed".
    if (speed < 0) speed = QzGetAttributeManager()->RegisterNewAttributeType("Speed", Guid("Float"), QZCID_BEOBJECT, 0);
    ASSERT_GE(speed, 0);
    struct Case {
        QzGUID stored;
        const char* name;
        const char* type;
        int value;
    };
    // The stored bytes are the name, while the expected value is the number the manager gives that
    // name in this run. Numbers may differ from run to run, so none is written out here.
    const Case kCases[] = {
        {QZPARAM_OLDMESSAGE, "OnClick", "Message", QzGetMessageManager()->AddMessageType("OnClick")},
        {QZPARAM_OLDATTRIBUTE, "Speed", "Attribute", speed},
    };
    for (const Case& c : kCases) {
        for (bool file : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (file ? " Load" : " ReadState"));
            // The extra byte stores the terminating zero: "Speed" takes 6 bytes.
            QzStateChunk* chunk = BufferChunk(c.stored, c.name, static_cast<int>(std::strlen(c.name) + 1));
            QzParameterOut* p = Out("Float");
            EXPECT_EQ(file ? p->Load(chunk) : p->ReadState(chunk), QZ_OK);
            EXPECT_EQ(p->GetType(), Type(c.type));
            EXPECT_EQ(ValueOf<int>(p), c.value);
            DeleteQzStateChunk(chunk);
        }
    }
}

// Load and ReadState differ on a type GUID the manager doesn't know. Both leave the type at -1,
// but Load prints a line and returns an error, while ReadState stays silent and returns QZ_OK. The
// console's line count tells the two apart.
TEST(ParamsChunks, UnknownTypesAreReportedOnLoadOnly) {
    Console console;
    Thing owner(QZCID_BEOBJECT);
    QzStateChunk* chunk = ValueChunk(QzGUID{0xBAD, 0xBAD}, 1, {4, 7}, owner.GetID());
    QzParameterOut* p = Out("Float", "Speedo");
    EXPECT_EQ(p->Load(chunk), QZERR_INVALIDPARAMETERTYPE);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0], "Speedo : Unknown Parameter Type (Dll declaring this parameter is maybe absent)");
    EXPECT_EQ(p->GetType(), -1);
    // The value in the chunk is dropped, since without a type there is no size to give it.
    EXPECT_EQ(p->GetDataSize(), 0);
    EXPECT_STREQ(p->GetName(), "Speedo");
    // The owner comes back although Load returned an error, so a failed type doesn't undo the rest
    // of the chunk. The name was given at creation and is kept.
    EXPECT_EQ(p->GetOwner(), &owner);

    QzParameterOut* q = Out("Float", "Quiet");
    EXPECT_EQ(q->ReadState(chunk), QZ_OK);
    EXPECT_EQ(q->GetType(), -1);
    EXPECT_EQ(console.Lines().size(), 1u);
    // Kinds that need no descriptor still store their value.
    QzStateChunk* object = ValueChunk(QzGUID{0xBAD, 0xBAD}, 2, {77});
    EXPECT_EQ(q->ReadState(object), QZ_OK);
    // Four bytes are the one object id of kind 2, whose size doesn't depend on the type.
    EXPECT_EQ(q->GetDataSize(), 4);

    // A local parameter reports the line but answers 0.
    QzParameterLocal* local = CreateQzParameterLocal("Loco", "Float");
    EXPECT_EQ(local->Load(chunk), QZ_OK);
    EXPECT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(local->Load(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(chunk);
    DeleteQzStateChunk(object);
}

TEST(ParamsChunks, StateRoundTripsByKind) {
    // Gives the round trip a structure that mixes a plain value with a text. Its members are
    // joined by ";" in text form, as in "4.5;inside".
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5705, 1}, "Duo", "a,b", Guid("Float"), Guid("String")), QZ_OK);
    // Must exist before the loop, because the Camera case sets its value by this object's name and
    // prints the name back.
    Thing target(QZCID_CAMERA, "Target");
    struct Case {
        const char* type;
        const char* text;
    };
    // Each text must be spelled exactly as the parameter prints it, since the result is compared
    // with the input: "2.5" works where "2.50" would not.
    const Case kCases[] = {
        {"Float", "2.5"},
        {"Vector", "1,2,3"},
        {"String", "a longer text than sixty-four bytes, so that the value must grow to hold it all"},
        {"Camera", "Target"},
        {"Matrix", "[2,0,0,0][0,2,0,0][0,0,2,0][1,2,3,1]"},
        {"Duo", "4.5;inside"},
        {"Direction", "-Z"},
    };
    for (const Case& c : kCases) {
        for (bool file : {true, false}) {
            SCOPED_TRACE(std::string(c.type) + (file ? " Save" : " SaveState"));
            QzParameterOut* p = Out(c.type);
            SetText(p, c.text);
            QzStateChunk* chunk = file ? p->Save(nullptr, 0) : p->SaveState(0xFFFFFFFF);
            ASSERT_NE(chunk, nullptr);
            // The reader starts with another type and disabled, so both checks on it fail if
            // reading leaves the old state in place.
            QzParameterOut* back = Out("Integer");
            back->Enable(0);
            EXPECT_EQ(file ? back->Load(chunk) : back->ReadState(chunk), QZ_OK);
            EXPECT_EQ(back->GetType(), Type(c.type));
            EXPECT_EQ(Text(back), c.text);
            // Flags are not saved.
            EXPECT_EQ(back->IsEnabled(), 1);
            DeleteQzStateChunk(chunk);
        }
    }
}

// A local parameter goes through the same two ways of saving as an output. The reader starts as a
// Float, so reading has to change its type as well as its value, from 4 bytes to the 12 of a
// vector.
TEST(ParamsChunks, ALocalParameterReadsItsStateAndFileBack) {
    QzParameterLocal* local = CreateQzParameterLocal("Loco", "Vector");
    SetText(local, "1,2,3");
    for (bool file : {true, false}) {
        SCOPED_TRACE(file ? "Load" : "ReadState");
        QzStateChunk* chunk = file ? local->Save(nullptr, 0) : local->SaveState(0xFFFFFFFF);
        ASSERT_NE(chunk, nullptr);
        QzParameterLocal* back = CreateQzParameterLocal("Back", "Float");
        EXPECT_EQ(file ? back->Load(chunk) : back->ReadState(chunk), QZ_OK);
        EXPECT_EQ(back->GetType(), Type("Vector"));
        EXPECT_EQ(Text(back), "1,2,3");
        // A null chunk is refused with an error by both readers, even on a parameter that has just
        // been read successfully.
        EXPECT_EQ(file ? back->Load(nullptr) : back->ReadState(nullptr), QZERR_INVALIDPARAMETER);
        DeleteQzStateChunk(chunk);
    }
}

TEST(ParamsChunks, StateFlagsSelectTheSections) {
    Thing owner(QZCID_BEOBJECT);
    QzParameterOut* p = Out("Float");
    QzParameterOut* d = Out("Float");
    p->SetOwner(&owner);
    ASSERT_EQ(p->AddDestination(d), QZ_OK);
    // Saving with no flags still returns a chunk that can be read and must be deleted; it only
    // lacks the three sections.
    QzStateChunk* none = p->SaveState(0);
    none->StartRead();
    EXPECT_FALSE(none->SeekIdentifier(32));
    EXPECT_FALSE(none->SeekIdentifier(128));
    EXPECT_FALSE(none->SeekIdentifier(64));
    QzStateChunk* all = p->SaveState(0xE0);
    all->StartRead();
    EXPECT_TRUE(all->SeekIdentifier(32));
    EXPECT_TRUE(all->SeekIdentifier(128));
    EXPECT_TRUE(all->SeekIdentifier(64));
    QzParameterOut* back = Out("Float");
    // Links are stored as object ids, so the reader ends up pointing at the very same destination
    // and owner as the saved parameter, not at copies.
    ASSERT_EQ(back->ReadState(all), QZ_OK);
    EXPECT_EQ(back->GetDestination(0), d);
    EXPECT_EQ(back->GetOwner(), &owner);

    // A myself parameter writes its mark and no value, whatever the flags.
    p->SetAsMyselfParameter(1);
    QzStateChunk* self = p->SaveState(0);
    self->StartRead();
    EXPECT_TRUE(self->SeekIdentifier(512));
    EXPECT_FALSE(self->SeekIdentifier(64));
    // The owner is set before reading because the value of a myself parameter is its owner's id,
    // and this chunk was saved without the owner flag. Reading restores the mark, and the value
    // then follows from the owner already there.
    QzParameterOut* other = Out("Float");
    other->SetOwner(&owner);
    ASSERT_EQ(other->ReadState(self), QZ_OK);
    EXPECT_EQ(other->IsMyselfParameter(), 1);
    EXPECT_EQ(ValueOf<QZ_ID>(other), owner.GetID());
    for (QzStateChunk* c : {none, all, self}) DeleteQzStateChunk(c);
    EXPECT_EQ(back->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(back->Load(nullptr), QZERR_INVALIDPARAMETER);
}

TEST(ParamsChunks, AFixedValueFromAFileKeepsItsTypeSize) {
    // Readers and writers of a fixed type take the type's size: a block
    // writing its 12-byte vector (size 0: the data size) must not be read
    // past because a file stored 1000 bytes.
    std::vector<unsigned char> huge(1000, 0x5A);
    // Stores 1000 bytes under a type that takes 12. The load succeeds, but only the type's size
    // may remain.
    QzStateChunk* chunk = BufferChunk(Guid("Vector"), huge.data(), static_cast<int>(huge.size()));
    QzParameterOut* p = Out("Vector");
    ASSERT_EQ(p->Load(chunk), QZ_OK);
    EXPECT_EQ(p->GetDataSize(), 12);
    // The canary lies directly behind the 12 bytes of the vector. It holds 0x33 and the file holds
    // 0x5A, so a copy running past the vector changes it and shows up.
    struct {
        float v[3];
        unsigned char canary[32];
    } out;
    std::memset(out.canary, 0x33, sizeof out.canary);
    EXPECT_EQ(p->GetValue(out.v, 1), QZ_OK);
    for (unsigned char c : out.canary) ASSERT_EQ(c, 0x33);
    // Repeats the check through an input, since that path copies from the source by its own call.
    QzParameterIn* in = In("Vector");
    ASSERT_EQ(in->SetDirectSource(p), QZ_OK);
    EXPECT_EQ(in->GetValue(out.v), QZ_OK);
    for (unsigned char c : out.canary) ASSERT_EQ(c, 0x33);

    // A shorter stored value is copied into the start of the value.
    float two[2] = {7, 8};
    // Two floats fill 8 of the 12 bytes; the third component stays at its default, hence "7,8,0".
    QzStateChunk* shorter = BufferChunk(Guid("Vector"), two, sizeof two);
    QzParameterOut* q = Out("Vector");
    ASSERT_EQ(q->Load(shorter), QZ_OK);
    EXPECT_EQ(q->GetDataSize(), 12);
    EXPECT_EQ(Text(q), "7,8,0");
    DeleteQzStateChunk(chunk);
    DeleteQzStateChunk(shorter);
}

// The two chunks make each parameter a destination of the other, so a push from one comes back to
// where it began. The test ends only if the engine breaks that circle.
TEST(ParamsChunks, DestinationLoopsFromAFileEndThePush) {
    QzParameterOut* a = Out("Integer");
    QzParameterOut* b = Out("Integer");
    Thing notAParameter(QZCID_BEOBJECT);
    // Writes a bare destination list: section 32, the number of ids, then the ids themselves.
    // Taking raw ids lets the test name objects that aren't parameters.
    auto destinations = [](std::vector<QZ_ID> ids) {
        QzStateChunk* c = CreateQzStateChunk(QZCID_PARAMETEROUT);
        c->StartWrite();
        c->WriteIdentifier(32);
        c->WriteDword(static_cast<std::uint32_t>(ids.size()));
        for (QZ_ID id : ids) c->WriteObjectID(id);
        c->CloseChunk();
        return c;
    };
    // Names one real parameter and one plain object. Reading keeps the first and leaves out the
    // second, which is why the count below is 1 and not 2.
    QzStateChunk* ca = destinations({b->GetID(), notAParameter.GetID()});
    QzStateChunk* cb = destinations({a->GetID()});
    ASSERT_EQ(a->ReadState(ca), QZ_OK);
    ASSERT_EQ(b->ReadState(cb), QZ_OK);
    EXPECT_EQ(a->GetDestinationCount(), 1);
    int v = 9;
    // The value goes from a to b, and b in turn names a. The call has to return, with the value
    // delivered to b.
    a->SetValue(&v, 4);
    EXPECT_EQ(ValueOf<int>(b), 9);

    // A count claiming more ids than the chunk holds is no list.
    QzStateChunk* lying = CreateQzStateChunk(QZCID_PARAMETEROUT);
    lying->StartWrite();
    lying->WriteIdentifier(32);
    // Claims 4294967280 ids while the section holds none. Reading still answers QZ_OK, but it ends
    // with an empty list: the count drops from 1 to 0, so the old destination isn't kept either.
    lying->WriteDword(0xFFFFFFF0);
    lying->CloseChunk();
    ASSERT_EQ(a->ReadState(lying), QZ_OK);
    EXPECT_EQ(a->GetDestinationCount(), 0);
    for (QzStateChunk* c : {ca, cb, lying}) DeleteQzStateChunk(c);
}

// Covers the layouts an input can be read from. The identifier tells how the rest is laid out:
// 2048 for a shared source and 4096 for a direct one in data version 1, and 1024 for the older
// forms below.
TEST(ParamsChunks, InputChunksAndOlderLayouts) {
    Thing owner(QZCID_BEOBJECT);
    QzParameterOut* source = Out("Float");
    QzParameterIn* shared = In("Float");
    QzParameterIn* direct = In("Float");
    ASSERT_EQ(direct->SetDirectSource(source), QZ_OK);
    direct->SetOwner(&owner);
    // The chain is shared to direct to source, so one save names another input and the other names
    // an output.
    ASSERT_EQ(shared->ShareSourceWith(direct), QZ_OK);
    direct->Enable(0);

    // Even with no flags an input writes its link, unlike an output, whose sections depend on
    // them.
    QzStateChunk* cs = shared->SaveState(0);
    QzStateChunk* cd = direct->Save(nullptr, 0);
    EXPECT_EQ(cs->GetDataVersion(), 1);
    cs->StartRead();
    EXPECT_TRUE(cs->SeekIdentifier(2048));
    cd->StartRead();
    EXPECT_TRUE(cd->SeekIdentifier(4096));
    QzParameterIn* a = In("Integer");
    QzParameterIn* b = In("Integer");
    // The state chunk goes through Load and the file chunk through ReadState on purpose: either
    // reader takes either chunk.
    ASSERT_EQ(a->Load(cs), QZ_OK);
    ASSERT_EQ(b->ReadState(cd), QZ_OK);
    EXPECT_EQ(a->GetSharedSource(), direct);
    EXPECT_EQ(a->GetType(), Type("Float"));
    EXPECT_EQ(b->GetDirectSource(), source);
    EXPECT_EQ(b->GetOwner(), &owner);
    EXPECT_EQ(b->IsEnabled(), 1);

    // Data version 0: identifiers 1024, 128, 256 (a non-zero id): shared.
    QzStateChunk* old = CreateQzStateChunk(QZCID_PARAMETERIN);
    old->StartWrite();
    old->WriteIdentifier(1024);
    old->WriteGuid(Guid("Angle"));
    old->WriteIdentifier(128);
    old->WriteObjectID(owner.GetID());
    old->WriteIdentifier(256);
    old->WriteObjectID(direct->GetID());
    // Names a direct source as well, but the id in section 256 is not zero and wins, so the input
    // ends up sharing.
    old->WriteIdentifier(512);
    old->WriteObjectID(source->GetID());
    old->CloseChunk();
    QzParameterIn* c = In("Integer");
    ASSERT_EQ(c->Load(old), QZ_OK);
    EXPECT_EQ(c->GetType(), Type("Angle"));
    EXPECT_EQ(c->GetSharedSource(), direct);
    EXPECT_EQ(c->GetOwner(), &owner);

    // Version 1 with identifier 1024: shared first, else direct.
    QzStateChunk* mid = CreateQzStateChunk(QZCID_PARAMETERIN);
    mid->StartWrite();
    mid->SetDataVersion(1);
    mid->WriteIdentifier(1024);
    // An unknown type leaves the input at -1 without stopping the read; the ids after it are still
    // used.
    mid->WriteGuid(QzGUID{0xBAD, 0});
    mid->WriteObjectID(owner.GetID());
    // The shared id comes before the direct one. Zero here means no shared source, so the reader
    // goes on to the direct id that follows.
    mid->WriteObjectID(0);
    mid->WriteObjectID(source->GetID());
    mid->CloseChunk();
    QzParameterIn* d = In("Integer");
    ASSERT_EQ(d->ReadState(mid), QZ_OK);
    EXPECT_EQ(d->GetType(), -1);
    EXPECT_EQ(d->GetDirectSource(), source);
    EXPECT_EQ(d->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    for (QzStateChunk* k : {cs, cd, old, mid}) DeleteQzStateChunk(k);
}

namespace {

// Treats an input without readable data as 0, so the operation can run before its inputs are
// linked.
void AddFloats(QzParameterOut* out, QzParameterIn* a, QzParameterIn* b) {
    auto* x = static_cast<float*>(a->GetReadDataPtr());
    auto* y = static_cast<float*>(b->GetReadDataPtr());
    *static_cast<float*>(out->GetWriteDataPtr()) = (x ? *x : 0.0f) + (y ? *y : 0.0f);
}

}  // namespace

// The originals stay alive while the file is loaded, so each object exists twice under one name.
// The checks therefore compare pointers to prove that links inside the copy lead to loaded objects
// and not back to the originals.
TEST(ParamsChunks, AnOperationRoundTripsThroughACompositionFile) {
    QzGUID add{0xF11E, 1};
    QzParameterManager* pm = QzGetParameterManager();
    ASSERT_GE(pm->RegisterOperationType(add, "File Addition"), 0);
    QzGUID f = Guid("Float");
    ASSERT_EQ(pm->RegisterOperationFunction(add, f, f, f, AddFloats), QZ_OK);

    QzParameterOut* x = Out("Float", "X");
    QzParameterOut* y = Out("Float", "Y");
    float two = 2, three = 3;
    x->SetValue(&two, 4);
    y->SetValue(&three, 4);
    QzParameterOperation* op = CreateQzParameterOperation("Sum", add, f, f, f);
    ASSERT_EQ(op->GetInParameter1()->SetDirectSource(x), QZ_OK);
    ASSERT_EQ(op->GetInParameter2()->SetDirectSource(y), QZ_OK);
    QzParameterOut* result = Out("Float", "Result");
    // The result is linked but not handed to SaveObject below. The loaded operation still has its
    // own copy of it, so saving an operation brings its destination along.
    ASSERT_EQ(op->GetOutParameter()->AddDestination(result), QZ_OK);

    zelktest::TempDir dir;
    std::string path = (dir / "sum.qcp").string();
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    for (QzObject* o : std::vector<QzObject*>{x, y, op}) file->SaveObject(o, 0);
    // The file has to be ended before it is opened again; the reader below works from what is on
    // disk.
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);

    QzObjectArray* array = CreateQzObjectArray();
    QzFile* reader = CreateQzFile();
    ASSERT_EQ(reader->Load(path.c_str(), array, 0), QZ_OK);
    DeleteQzFile(reader);
    QzObject* loaded = nullptr;
    // Each call continues after the previous hit. The original operation is still found under this
    // name and has to be skipped, so what remains is the loaded one.
    for (QzObject* o = QzGetObjectByName("Sum"); o; o = QzGetObjectByName("Sum", o))
        if (o != op) loaded = o;
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetClassID(), QZCID_PARAMETEROPERATION);
    auto* copy = static_cast<QzParameterOperation*>(loaded);
    EXPECT_EQ(copy->GetOperationGuid(), add);
    ASSERT_NE(copy->GetInParameter1(), nullptr);
    ASSERT_NE(copy->GetOutParameter(), nullptr);
    EXPECT_EQ(copy->GetOutParameter()->GetOwner(), copy);
    QzParameterOut* loadedX = copy->GetInParameter1()->GetDirectSource();
    ASSERT_NE(loadedX, nullptr);
    EXPECT_NE(loadedX, x);
    EXPECT_STREQ(loadedX->GetName(), "X");
    // The result is written as computed: the loaded output reads it anew.
    float sum = 0;
    // Asking with update 1 runs the operation on the loaded inputs: 2 + 3 = 5. It must come before
    // the destination check further down, since that value only arrives with this run.
    ASSERT_EQ(copy->GetOutParameter()->GetValue(&sum, 1), QZ_OK);
    EXPECT_EQ(sum, 5.0f);
    EXPECT_EQ(copy->GetFunction(), &AddFloats);
    QzParameterOut* loadedResult = copy->GetOutParameter()->GetDestination(0);
    ASSERT_NE(loadedResult, nullptr);
    EXPECT_NE(loadedResult, result);
    // Read with update 0, so the 5 must already have been pushed here by the computation above.
    EXPECT_EQ(ValueOf<float>(loadedResult, 0), 5.0f);
    DeleteQzObjectArray(array);
}

// The same output is saved in two ways. A file keeps only the mark that the value is computed,
// kind 3, while a state keeps the bytes, kind 1.
TEST(ParamsChunks, AnOperationOutputIsSavedAsComputed) {
    QzGUID f = Guid("Float");
    QzParameterOperation* op = CreateQzParameterOperation("Op", QzGUID{0x0C0C, 0}, f, f, f);
    QzParameterOut* out = op->GetOutParameter();
    float v = 8;
    out->SetValue(&v, 4);
    QzStateChunk* c = out->Save(nullptr, 0);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(64));
    EXPECT_EQ(c->ReadGuid(), f);
    EXPECT_EQ(c->ReadDword(), 3u);
    QzStateChunk* s = out->SaveState(0xFFFFFFFF);
    s->StartRead();
    ASSERT_TRUE(s->SeekIdentifier(64));
    s->ReadGuid();
    EXPECT_EQ(s->ReadDword(), 1u);
    // Loading a computed value, or any value into an operation's result,
    // leaves the default until the operation runs.
    QzParameterOut* other = Out("Float");
    ASSERT_EQ(other->Load(c), QZ_OK);
    EXPECT_EQ(ValueOf<float>(other, 0), 0.0f);
    // This chunk does hold the bytes of 8, yet the result reads 0 afterwards: an operation's
    // output doesn't take a stored value, whichever kind it has.
    ASSERT_EQ(out->Load(s), QZ_OK);
    EXPECT_EQ(ValueOf<float>(out, 0), 0.0f);
    DeleteQzStateChunk(c);
    DeleteQzStateChunk(s);
}

namespace {

// Every prefix and many single-word changes of a chunk image, read back
// into fresh parameters of each class: damaged data never faults.
void ReadDamaged(QzStateChunk* chunk) {
    // The first call, with null, only gives the size; the second fills the buffer. The buffer must
    // be sized before the second call.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(chunk->ConvertToBuffer(nullptr)));
    chunk->ConvertToBuffer(image.data());
    // The same readers take every variant: objects made per variant would
    // make each deletion's walk over all objects the cost of the test.
    QzParameterOut* out = Out("Float");
    QzParameterIn* in = In("Float");
    QzObject* op = QzCreateObjectOfClass(QZCID_PARAMETEROPERATION);
    auto readAll = [&](const std::vector<std::uint8_t>& bytes, std::size_t size) {
        QzStateChunk* c = CreateQzStateChunk(0);
        // An image may be refused outright, which is a fine outcome for damaged bytes. Only
        // accepted ones go on to the readers.
        if (c->ConvertFromBuffer(bytes.data(), size)) {
            out->Load(c);
            out->ReadState(c);
            // The readers' buffers are sized for what was loaded.
            std::vector<std::uint8_t> value(static_cast<std::size_t>(out->GetDataSize()) + 4);
            out->GetValue(value.data(), 0);
            out->GetReadDataPtr(1);
            // Pushes to whatever destinations the damaged chunk named, so a bad list is used as
            // well as read.
            out->DataChanged();
            in->Load(c);
            // A damaged link may leave the input with no source at all. Four bytes are then
            // enough, and the extra four otherwise keep the buffer from being empty when the
            // source has size 0.
            std::vector<std::uint8_t> read(in->GetRealSource() ? in->GetRealSource()->GetDataSize() + 4 : 4);
            in->GetValue(read.data());
            op->Load(c);
            op->ReadState(c);
            // The cast holds because the object was created with the operation class id; reading a
            // chunk of another class doesn't change the object's class.
            static_cast<QzParameterOperation*>(op)->DoOperation();
        }
        DeleteQzStateChunk(c);
    };
    // Cuts at word boundaries, from the empty image up to the full one.
    for (std::size_t n = 0; n <= image.size(); n += 4) readAll(image, n);
    // A fixed seed gives the same 300 changes on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bent = image;
        seed = seed * 1103515245u + 12345u;
        // Picks an aligned word inside the image. With 40 bytes there are 10 words, so the offset
        // runs from 0 to 36 in steps of 4 and the 4-byte copy stays in bounds.
        std::size_t at = (seed >> 8) % (bent.size() / 4) * 4;
        seed = seed * 1103515245u + 12345u;
        // Takes turns between three kinds of damage: all bits set, for huge or negative counts; an
        // arbitrary word; and a value from 0 to 255, which can pass for a believable count, kind
        // or id.
        std::uint32_t word = (round % 3 == 0) ? 0xFFFFFFFFu : (round % 3 == 1) ? seed : (seed & 0xFF);
        std::memcpy(bent.data() + at, &word, 4);
        readAll(bent, bent.size());
    }
}

}  // namespace

// Collects chunks that differ in what they hold: a structure, a text, an object list, a message, a
// linked input and an operation. A new kind of value or section is covered by adding a chunk to
// this list.
TEST(ParamsChunks, DamagedChunksNeverFault) {
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5706, 1}, "Trio", "a,b,c", Guid("Float"), Guid("String"), Guid("Vector")),
              QZ_OK);
    std::vector<QzStateChunk*> chunks;
    QzParameterOut* s = Out("Trio");
    SetText(s, "1;text;1,2,3");
    QzParameterOut* d = Out("Float");
    // Gives the chunk a destination, so its list and count are among the words that get damaged.
    ASSERT_EQ(s->AddDestination(Out("Trio")), QZ_OK);
    chunks.push_back(s->Save(nullptr, 0));
    chunks.push_back(s->SaveState(0xFFFFFFFF));
    QzParameterOut* text = Out("String");
    SetText(text, "some text value");
    ASSERT_EQ(text->AddDestination(Out("String")), QZ_OK);
    chunks.push_back(text->Save(nullptr, 0));
    chunks.push_back(Out("Object Array")->Save(nullptr, 0));
    chunks.push_back(Out("Message")->Save(nullptr, 0));
    QzParameterIn* in = In("Float");
    ASSERT_EQ(in->SetDirectSource(d), QZ_OK);
    chunks.push_back(in->Save(nullptr, 0));
    QzGUID f = Guid("Float");
    QzParameterOperation* op = CreateQzParameterOperation("op", QzGUID{0xDA, 0}, f, f, f);
    chunks.push_back(op->Save(nullptr, 0));
    chunks.push_back(op->SaveState(0xFFFFFFFF));
    for (QzStateChunk* c : chunks) {
        ASSERT_NE(c, nullptr);
        ReadDamaged(c);
        DeleteQzStateChunk(c);
    }
}

TEST(ParamsChunks, ASourceSmallerThanTheInputTypeReadsAsNone) {
    // A link read from a file is not checked: a Vector input may name a
    // Float source.
    QzParameterOut* f = Out("Float");
    float one = 1;
    f->SetValue(&one, 4);
    QzStateChunk* c = CreateQzStateChunk(QZCID_PARAMETERIN);
    c->StartWrite();
    c->SetDataVersion(1);
    // Section 4096 holds the type GUID, the owner id and the direct source id, in that order.
    c->WriteIdentifier(4096);
    c->WriteGuid(Guid("Vector"));
    c->WriteObjectID(0);
    c->WriteObjectID(f->GetID());
    c->CloseChunk();
    QzParameterIn* in = In("Float");
    ASSERT_EQ(in->Load(c), QZ_OK);
    EXPECT_EQ(in->GetType(), Type("Vector"));
    EXPECT_EQ(in->GetDirectSource(), f);
    // The caller of a read pointer would expect the 12 bytes of a vector, but the source holds
    // only 4, so no pointer is given.
    EXPECT_EQ(in->GetReadDataPtr(), nullptr);
    float v[3] = {9, 9, 9};
    // Copying works where the pointer doesn't, because it is limited to the source's 4 bytes: the
    // first component becomes 1 and the others keep their 9.
    EXPECT_EQ(in->GetValue(v), QZ_OK);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 9.0f);
    // A related source of the full size reads as usual.
    QzParameterIn* fine = In("Float");
    ASSERT_EQ(fine->SetDirectSource(f), QZ_OK);
    ASSERT_NE(fine->GetReadDataPtr(), nullptr);
    DeleteQzStateChunk(c);
}

TEST(ParamsChunks, AValueKeptByItsTypeFunctionsIsReadThroughThemAlone) {
    // "Object Array" holds a native pointer to the list it owns: bytes, an
    // object id or a manager int stored in its place would stand for one.
    QzGUID array = Guid("Object Array");
    // Four equal words make the stored data easy to recognise, whichever of them would have ended
    // up in the pointer.
    const std::vector<std::uint32_t> words(4, 0x41414141);
    for (std::uint32_t kind : {1u, 2u, 0x466A0FACu}) {
        SCOPED_TRACE(kind);
        QzStateChunk* c = kind == 1 ? BufferChunk(array, words.data(), 16) : ValueChunk(array, kind, words);
        QzParameterOut* p = Out("Object Array");
        ASSERT_EQ(p->Load(c), QZ_OK);
        EXPECT_EQ(p->GetDataSize(), static_cast<int>(sizeof(void*)));
        void* held = nullptr;
        std::memcpy(&held, p->GetReadDataPtr(0), sizeof held);
        // Compares the low 32 bits only, so the check works for pointers of 4 and of 8 bytes.
        EXPECT_NE(reinterpret_cast<std::uintptr_t>(held) & 0xFFFFFFFFu, 0x41414141u);
        DeleteQzStateChunk(c);
        // Destroying the parameter inside the loop also gives up the list it owns, so a pointer
        // taken from the chunk would be used here at the latest.
        QzDestroyObject(p->GetID());
    }
}

TEST(ParamsChunks, DestinationsFromAFileAreCheckedOnceEveryParameterIsLoaded) {
    // Saved in this order, each destination loads after its source: the
    // link that fits comes back, the one to a vector is dropped and named.
    QzParameterOut* source = Out("Float", "Speed");
    QzParameterOut* fits = Out("Angle", "Turn");
    QzParameterOut* vector = Out("Float", "Push");
    ASSERT_EQ(source->AddDestination(fits), QZ_OK);
    ASSERT_EQ(source->AddDestination(vector), QZ_OK);
    // Changed only after linking: both links are made while "Push" is still a Float, so the file
    // holds a link that no longer fits.
    vector->SetType(QzGetParameterManager()->ParameterGuidToType(Guid("Vector")));

    zelktest::TempDir dir;
    std::string path = (dir / "destinations.qcp").string();
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    for (QzObject* o : std::vector<QzObject*>{source, fits, vector}) file->SaveObject(o, 0);
    ASSERT_EQ(file->EndSave(), QZ_OK);

    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(file->Load(path.c_str(), array, 0), QZ_OK);
    // Asked before the file is deleted, since the count belongs to it. One of the two stored links
    // was dropped.
    EXPECT_EQ(file->GetDroppedParameterCount(), 1);
    DeleteQzFile(file);
    DeleteQzObjectArray(array);
    // Finds the loaded copy among objects of the same name by passing over the original; when
    // several remain, the last one found is returned, and null when there is none.
    auto loadedTwin = [](QzObject* original, const char* name) {
        QzObject* twin = nullptr;
        for (QzObject* o = QzGetObjectByName(name); o; o = QzGetObjectByName(name, o))
            if (o != original) twin = o;
        return twin;
    };
    auto* speed = static_cast<QzParameterOut*>(loadedTwin(source, "Speed"));
    ASSERT_NE(speed, nullptr);
    ASSERT_EQ(speed->GetDestinationCount(), 1);
    EXPECT_EQ(speed->GetDestination(0), loadedTwin(fits, "Turn"));
}
