// Output, input and local parameters: values, pushes, refreshes, myself
// parameters, links, copies and notifications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ParamTestSupport.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"

using namespace paramtest;

// A size of 0 still copies the four bytes of a Float, and the copy is pushed to the destination
// before SetValue returns.
TEST(ParamsValues, SetValueResizesCopiesAndPushes) {
    QzParameterOut* f = Out("Float");
    QzParameterOut* d = Out("Float");
    ASSERT_EQ(f->AddDestination(d), QZ_OK);
    float v = 2.5f;
    EXPECT_EQ(f->SetValue(&v, 0), QZ_OK);
    EXPECT_EQ(f->GetDataSize(), 4);
    EXPECT_EQ(ValueOf<float>(d), 2.5f);

    // A null buffer only resizes: nothing is pushed.
    float other = 9.0f;
    // The destination gets a value of its own here, so the null-buffer call below can be told from
    // a push: a push would have replaced 9.0.
    d->SetValue(&other, 4);
    EXPECT_EQ(f->SetValue(nullptr, 10), QZ_OK);
    EXPECT_EQ(f->GetDataSize(), 10);
    EXPECT_EQ(ValueOf<float>(d), 9.0f);

    // The data size follows the size passed in, not the type: eight bytes go into a Float, and the
    // push resizes the destination to match.
    double wide = 1.0;
    EXPECT_EQ(f->SetValue(&wide, 8), QZ_OK);
    EXPECT_EQ(f->GetDataSize(), 8);
    // The destination takes the source's size.
    EXPECT_EQ(d->GetDataSize(), 8);

    // A Null Param holds no data, so reading and writing both give QZERR_NOTINITIALIZED. That
    // differs from a null read buffer on a Float, which is the caller's mistake and gives
    // QZERR_INVALIDPARAMETER.
    QzParameterOut* none = Out("Null Param");
    EXPECT_EQ(none->GetDataSize(), 0);
    EXPECT_EQ(none->GetValue(&v, 0), QZERR_NOTINITIALIZED);
    EXPECT_EQ(none->SetValue(&v, 0), QZERR_NOTINITIALIZED);
    EXPECT_EQ(f->GetValue(nullptr, 0), QZERR_INVALIDPARAMETER);
}

// A Vector is grown to 1000 bytes while a reader that passes size 0 has room for just three
// floats. The copy must be bounded by the type's size, not by the size the value has grown to.
TEST(ParamsValues, AGrownValueNeverOverrunsAReaderBuffer) {
    QzParameterOut* vector = Out("Vector");
    unsigned char big[1000];
    std::memset(big, 0xAB, sizeof big);
    ASSERT_EQ(vector->SetValue(big, sizeof big), QZ_OK);
    ASSERT_EQ(vector->GetDataSize(), 1000);
    // The canary starts right after the 12 bytes of v, since an array of bytes needs no padding
    // before it. A thirteenth byte copied would change the first canary byte from 0x11 to 0xAB.
    struct Guarded {
        float v[3];
        unsigned char canary[64];
    } out;
    std::memset(out.canary, 0x11, sizeof out.canary);
    EXPECT_EQ(vector->GetValue(out.v, 0), QZ_OK);
    for (unsigned char c : out.canary) ASSERT_EQ(c, 0x11);

    // Through an input parameter the input's own type bounds the copy.
    QzParameterIn* in = In("Vector");
    ASSERT_EQ(in->SetDirectSource(vector), QZ_OK);
    // A fresh pattern is laid down before the second read, so the check below judges the input
    // parameter's copy by itself.
    std::memset(out.canary, 0x22, sizeof out.canary);
    EXPECT_EQ(in->GetValue(out.v), QZ_OK);
    for (unsigned char c : out.canary) ASSERT_EQ(c, 0x22);

    // Variable-sized values are read whole.
    QzParameterOut* text = Out("String");
    SetText(text, std::string(200, 'y').c_str());
    // With 200 characters the text is far longer than a fixed-size value, yet fits the 256 bytes
    // with its ending zero. A copy bounded as the Vector's was would give a shorter strlen.
    char buffer[256] = {};
    EXPECT_EQ(text->GetValue(buffer, 0), QZ_OK);
    EXPECT_EQ(std::strlen(buffer), 200u);
}

// Rows read from source to destination. 3D Entity and Camera accept each other both ways, and a
// Null Param source may feed unrelated types. Float goes to Angle but not to Integer.
TEST(ParamsValues, DestinationRules) {
    struct Case {
        const char* source;
        const char* destination;
        QZERROR result;
    };
    const Case kCases[] = {
        {"3D Entity", "Float", QZERR_INCOMPATIBLEPARAMETERS},
        {"3D Entity", "Material", QZERR_INCOMPATIBLEPARAMETERS},
        {"3D Entity", "Camera", QZ_OK},
        {"Camera", "3D Entity", QZ_OK},
        {"Null Param", "Matrix", QZ_OK},
        {"Null Param", "3D Entity", QZ_OK},
        {"Float", "Angle", QZ_OK},
        {"Float", "Integer", QZERR_INCOMPATIBLEPARAMETERS},
        {"Direction", "Direction", QZ_OK},
        {"Direction", "Integer", QZ_OK},
        {"Light Type", "Direction", QZERR_INCOMPATIBLEPARAMETERS},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        // Fresh parameters per row make the count start at 0, so a refused destination is also
        // shown to leave the list empty.
        QzParameterOut* s = Out(c.source);
        QzParameterOut* d = Out(c.destination);
        EXPECT_EQ(s->AddDestination(d), c.result);
        EXPECT_EQ(s->GetDestinationCount(), c.result == QZ_OK ? 1 : 0);
    }
    QzParameterOut* s = Out("Float");
    QzParameterOut* d = Out("Float");
    EXPECT_EQ(s->AddDestination(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(s->AddDestination(d), QZ_OK);
    // Adding the same destination twice reports success but keeps one entry, so a value is not
    // pushed to it twice.
    EXPECT_EQ(s->AddDestination(d), QZ_OK);
    EXPECT_EQ(s->GetDestinationCount(), 1);
    EXPECT_EQ(s->InsertDestination(1, d), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(s->InsertDestination(-1, d), QZERR_INVALIDPARAMETER);
    // Null is accepted here and leaves an empty slot, which GetDestination reports as null.
    // SetDestination can then fill that slot.
    EXPECT_EQ(s->InsertDestination(0, nullptr), QZ_OK);
    EXPECT_EQ(s->GetDestination(0), nullptr);
    EXPECT_EQ(s->SetDestination(0, d), QZ_OK);
    EXPECT_EQ(s->GetDestination(0), d);
    // After the insert and set above, d may stand in the list more than once; one
    // RemoveDestination call must still leave nothing.
    s->RemoveDestination(d);
    EXPECT_EQ(s->GetDestinationCount(), 0);
}

// A value set on a travels a, b, c, d. The Angle in the middle shows that a chain may pass through
// related types, not just identical ones.
TEST(ParamsValues, PushChainsPropagateAndCyclesEnd) {
    QzParameterOut* a = Out("Float");
    QzParameterOut* b = Out("Float");
    QzParameterOut* c = Out("Angle");
    QzParameterOut* d = Out("Float");
    ASSERT_EQ(a->AddDestination(b), QZ_OK);
    ASSERT_EQ(b->AddDestination(c), QZ_OK);
    ASSERT_EQ(c->AddDestination(d), QZ_OK);
    float v = 3.0f;
    a->SetValue(&v, 4);
    EXPECT_EQ(ValueOf<float>(d), 3.0f);

    // A destination loop (which a file can hold) ends the push.
    ASSERT_EQ(d->AddDestination(a), QZ_OK);
    v = 4.0f;
    // The push starts inside the loop: b, c, d, a, and then b again. It must reach a and d with
    // 4.0 and stop on coming back to b, or the call would not return.
    b->SetValue(&v, 4);
    EXPECT_EQ(ValueOf<float>(a), 4.0f);
    EXPECT_EQ(ValueOf<float>(d), 4.0f);
    // A parameter that is its own destination is the shortest loop. There is no value to compare;
    // the check is that DataChanged returns.
    ASSERT_EQ(a->AddDestination(a), QZ_OK);
    a->DataChanged();

    // A myself destination receives nothing; a dead one is skipped.
    QzParameterOut* e = Out("Float");
    ASSERT_EQ(e->AddDestination(b), QZ_OK);
    QzParameterOut* gone = Out("Float");
    ASSERT_EQ(e->AddDestination(gone), QZ_OK);
    QzDestroyObject(gone);
    v = 5.0f;
    // This push enters the b, c, d, a loop from outside and also meets the destroyed destination,
    // so both cases are handled within one call.
    e->SetValue(&v, 4);
    EXPECT_EQ(ValueOf<float>(b), 5.0f);
}

// A type that keeps its value through functions of its own (here a list
// of objects) pushes on past the first destination as plain values do,
// whether the value was pushed or copied in.
TEST(ParamsValues, ContainerValuesPushOnThroughEveryDestination) {
    QzParameterOut* a = Out("Object Array");
    QzParameterOut* b = Out("Object Array");
    QzParameterOut* c = Out("Object Array");
    ASSERT_EQ(a->AddDestination(b), QZ_OK);
    ASSERT_EQ(b->AddDestination(c), QZ_OK);
    // The value read is a pointer to the list the parameter holds. Editing the list through it
    // changes the value in place without a push.
    auto listOf = [](QzParameterOut* p) {
        QzObjectArray* list = nullptr;
        p->GetValue(&list, 0);
        return list;
    };
    Thing x(QZCID_BEOBJECT), y(QZCID_BEOBJECT);
    ASSERT_NE(listOf(a), nullptr);
    listOf(a)->InsertRear(&x);
    listOf(a)->InsertRear(&y);
    // The two insertions bypassed SetValue, so DataChanged is what sends the list on to b and then
    // c.
    a->DataChanged();
    ASSERT_NE(listOf(b), nullptr);
    ASSERT_NE(listOf(c), nullptr);
    EXPECT_EQ(listOf(b)->GetCount(), 2);
    EXPECT_EQ(listOf(c)->GetCount(), 2);
    // The destination must fill a list of its own. Sharing a's pointer would make a later edit of
    // one list show in the other.
    EXPECT_NE(listOf(c), listOf(a));

    // This list holds one object where b and c hold two, so a count of 1 afterwards proves that
    // the copy replaces the contents rather than appending to them.
    QzParameterOut* d = Out("Object Array");
    listOf(d)->InsertRear(&x);
    ASSERT_EQ(b->CopyValue(d), QZ_OK);
    EXPECT_EQ(listOf(b)->GetCount(), 1);
    EXPECT_EQ(listOf(c)->GetCount(), 1);
}

TEST(ParamsValues, AStaleDestinationIdOfAnotherClassReceivesNothing) {
    QzParameterOut* a = Out("Integer");
    QzParameterOut* b = Out("Integer");
    ASSERT_EQ(a->AddDestination(b), QZ_OK);
    // The ID is read first because b no longer exists once it is destroyed.
    QZ_ID id = b->GetID();
    QzDestroyObjectAndFreeID(id);
    // The freed id is issued again, to an object that is no parameter.
    Thing thing(QZCID_BEOBJECT);
    // The rest of the test depends on the ID being reused, so it stops here if a different one was
    // issued.
    ASSERT_EQ(thing.GetID(), id);
    int v = 1;
    // The stale slot does not make SetValue fail, and GetDestination gives null for it because the
    // object now behind the ID is not a parameter.
    EXPECT_EQ(a->SetValue(&v, 4), QZ_OK);
    EXPECT_EQ(a->GetDestination(0), nullptr);
}

// Copying follows type relation, as links do: Angle into Float works, Integer into Float does not.
// The refusal is QZERR_INVALIDPARAMETERTYPE here, while AddDestination answers
// QZERR_INCOMPATIBLEPARAMETERS.
TEST(ParamsValues, CopyValueNeedsRelatedTypes) {
    QzParameterOut* f = Out("Float");
    QzParameterOut* angle = Out("Angle");
    QzParameterOut* integer = Out("Integer");
    float v = 1.25f;
    angle->SetValue(&v, 4);
    EXPECT_EQ(f->CopyValue(angle), QZ_OK);
    EXPECT_EQ(ValueOf<float>(f), 1.25f);
    EXPECT_EQ(f->CopyValue(integer), QZERR_INVALIDPARAMETERTYPE);
    EXPECT_EQ(f->CopyValue(nullptr), QZERR_INVALIDPARAMETER);
}

TEST(ParamsValues, MyselfParametersNameTheirOwnersObject) {
    // A plain owner names itself; a behavior names its owner object.
    struct Camera : QzBeObject {
        using QzBeObject::QzBeObject;
        // The class ID is what selects the type of a myself parameter, so overriding it is enough
        // to get a Camera parameter below.
        QZ_CLASSID GetClassID() override { return QZCID_CAMERA; }
    };
    Camera* car = new Camera("Car");
    QzBehavior* behavior = CreateQzBehavior(nullptr);
    ASSERT_EQ(behavior->SetOwner(car), QZ_OK);

    QzParameterOut* self = Out("Float");
    self->SetOwner(behavior);
    // Turning the flag on replaces the Float type with the one for the owner's class, and the
    // value becomes the ID of car, reached through the behavior.
    self->SetAsMyselfParameter(1);
    EXPECT_EQ(self->IsMyselfParameter(), 1);
    EXPECT_EQ(self->GetType(), Type("Camera"));
    EXPECT_EQ(ValueOf<QZ_ID>(self, 0), car->GetID());
    // The value is derived from the owner, so there is no buffer to write to, and the three ways
    // of writing below are refused.
    EXPECT_EQ(self->GetWriteDataPtr(), nullptr);
    float v = 1;
    EXPECT_EQ(self->SetValue(&v, 4), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(self->SetStringValue(const_cast<char*>("x")), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(self->CopyValue(Out("Camera")), QZERR_INVALIDPARAMETER);

    Thing* holder = new Thing(QZCID_BEOBJECT, "Holder");
    QzParameterOut* mine = Out("Integer");
    mine->SetOwner(holder);
    mine->SetAsMyselfParameter(1);
    EXPECT_EQ(mine->GetType(), Type("Behavioral Object"));
    QZ_ID holderId = holder->GetID();
    EXPECT_EQ(ValueOf<QZ_ID>(mine, 0), holderId);
    // Destroying the owner also clears the link to it, and the value then reads 0 rather than the
    // ID of an object that is gone.
    QzDestroyObject(holder);
    EXPECT_EQ(mine->GetOwner(), nullptr);
    EXPECT_EQ(ValueOf<QZ_ID>(mine, 0), 0u);

    // Clearing the flag does not bring back the earlier type: this parameter began as an Integer
    // and stays a Behavioral Object.
    mine->SetAsMyselfParameter(0);
    EXPECT_EQ(mine->IsMyselfParameter(), 0);
    EXPECT_EQ(mine->GetType(), Type("Behavioral Object"));
}

TEST(ParamsValues, TypeChangesKeepFlagsButNotMyself) {
    QzParameterOut* p = Out("Float");
    p->Enable(0);
    p->SetMessageOwned(0);
    EXPECT_EQ(p->IsEnabled(), 0);
    EXPECT_EQ(p->IsMessageOwned(), 0);
    p->SetType(Type("Vector"));
    // The data is resized along with the type, from a Float's 4 bytes to a Vector's 12, while both
    // cleared flags stay cleared.
    EXPECT_EQ(p->GetDataSize(), 12);
    EXPECT_EQ(p->IsEnabled(), 0);
    EXPECT_EQ(p->IsMessageOwned(), 0);
    // An old GUID is translated to the current type instead of being rejected.
    p->SetGUID(QZPARAM_OLDMESSAGE);
    EXPECT_EQ(p->GetType(), Type("Message"));
    // An unknown GUID does not keep the previous type: the parameter ends with type -1, no data
    // and a null GUID. Creating a parameter from the same GUID returns null instead.
    p->SetGUID(QzGUID{0x1234, 0x5678});
    EXPECT_EQ(p->GetType(), -1);
    EXPECT_EQ(p->GetDataSize(), 0);
    EXPECT_EQ(p->GetGUID(), QzGUID{});
    EXPECT_EQ(CreateQzParameterOut("x", QzGUID{0x1234, 0x5678}), nullptr);
    EXPECT_EQ(CreateQzParameterOut("x", 5000), nullptr);
    QzParameterOut* retired = CreateQzParameterOut("x", QZPARAM_OLDATTRIBUTE);
    ASSERT_NE(retired, nullptr);
    EXPECT_EQ(retired->GetType(), Type("Attribute"));
    // Inputs and locals take the GUID as it is.
    EXPECT_EQ(CreateQzParameterIn("x", QZPARAM_OLDATTRIBUTE), nullptr);
    EXPECT_EQ(CreateQzParameterLocal("x", QZPARAM_OLDATTRIBUTE), nullptr);
}

TEST(ParamsValues, InputLinkRules) {
    struct Case {
        const char* input;
        const char* source;
        QZERROR result;
    };
    const Case kCases[] = {
        {"Float", "Angle", QZ_OK},
        {"Float", "Float", QZ_OK},
        {"Float", "Integer", QZERR_INCOMPATIBLEPARAMETERS},
        {"3D Entity", "Camera", QZ_OK},
        {"3D Entity", "Behavioral Object", QZ_OK},
        {"3D Entity", "Material", QZERR_INCOMPATIBLEPARAMETERS},
        {"Null Param", "Matrix", QZ_OK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.input) + " <- " + c.source);
        QzParameterIn* in = In(c.input);
        QzParameterOut* direct = Out(c.source);
        // The same source type is tried as an output linked directly and as an input shared with.
        // Both routes must accept and refuse the same pairs, and a refused link must leave the
        // source null.
        QzParameterIn* shared = In(c.source);
        EXPECT_EQ(in->SetDirectSource(direct), c.result);
        EXPECT_EQ(in->GetDirectSource(), c.result == QZ_OK ? direct : nullptr);
        QzParameterIn* other = In(c.input);
        EXPECT_EQ(other->ShareSourceWith(shared), c.result);
        EXPECT_EQ(other->GetSharedSource(), c.result == QZ_OK ? shared : nullptr);
    }
    QzParameterIn* in = In("Float");
    // Sharing with null is a valid way to have no source. Reads then report QZERR_NOTINITIALIZED
    // or a null pointer, and DataChanged must simply return.
    EXPECT_EQ(in->ShareSourceWith(nullptr), QZ_OK);
    EXPECT_EQ(in->GetSharedSource(), nullptr);
    EXPECT_EQ(in->GetDirectSource(), nullptr);
    float f = 0;
    EXPECT_EQ(in->GetValue(&f), QZERR_NOTINITIALIZED);
    EXPECT_EQ(in->GetReadDataPtr(), nullptr);
    in->DataChanged();
}

TEST(ParamsValues, SharedChainsResolveToTheirRealSource) {
    QzParameterOut* o = Out("Float");
    QzParameterIn* a = In("Float");
    QzParameterIn* b = In("Float");
    QzParameterIn* c = In("Float");
    ASSERT_EQ(c->SetDirectSource(o), QZ_OK);
    ASSERT_EQ(b->ShareSourceWith(c), QZ_OK);
    // The chain is a to b to c to o, so reading a takes two shared hops before the output is
    // found.
    ASSERT_EQ(a->ShareSourceWith(b), QZ_OK);
    EXPECT_EQ(a->GetRealSource(), o);
    float v = 6.0f, out = 0;
    o->SetValue(&v, 4);
    EXPECT_EQ(a->GetValue(&out), QZ_OK);
    EXPECT_EQ(out, 6.0f);
    EXPECT_EQ(*static_cast<float*>(a->GetReadDataPtr()), 6.0f);

    // Linked straight to an output afterwards, A reads that output alone.
    QzParameterOut* p = Out("Float");
    float nine = 9.0f;
    p->SetValue(&nine, 4);
    ASSERT_EQ(a->SetDirectSource(p), QZ_OK);
    EXPECT_EQ(a->GetDirectSource(), p);
    EXPECT_EQ(a->GetSharedSource(), nullptr);
    EXPECT_EQ(a->GetRealSource(), p);
    EXPECT_EQ(a->GetValue(&out), QZ_OK);
    EXPECT_EQ(out, 9.0f);
    // Input a is put back on the chain so that the deletion below is seen from two hops away.
    ASSERT_EQ(a->ShareSourceWith(b), QZ_OK);

    // Deleting C clears B's source through the notification.
    QzDestroyObject(c);
    EXPECT_EQ(b->GetSourceID(), 0u);
    // Input a still shares with b, but b now leads nowhere, so the whole chain has no real source.
    EXPECT_EQ(a->GetRealSource(), nullptr);
    EXPECT_EQ(a->GetValue(&out), QZERR_NOTINITIALIZED);
}

TEST(ParamsValues, SharedLoopsHaveNoRealSource) {
    for (int length = 1; length <= 5; ++length) {
        SCOPED_TRACE(length);
        std::vector<QzParameterIn*> loop;
        for (int i = 0; i < length; ++i) loop.push_back(In("Float"));
        // The modulo closes the ring: with length 3 the links run 0 to 1 to 2 to 0, and with
        // length 1 the input shares with itself. Following such links without a limit would not
        // end.
        for (int i = 0; i < length; ++i) ASSERT_EQ(loop[i]->ShareSourceWith(loop[(i + 1) % length]), QZ_OK);
        for (QzParameterIn* p : loop) {
            EXPECT_EQ(p->GetRealSource(), nullptr);
            float f;
            EXPECT_EQ(p->GetValue(&f), QZERR_NOTINITIALIZED);
        }
        // A tail leading into the loop ends the same way.
        QzParameterIn* tail = In("Float");
        ASSERT_EQ(tail->ShareSourceWith(loop[0]), QZ_OK);
        EXPECT_EQ(tail->GetRealSource(), nullptr);
    }
}

TEST(ParamsValues, NotificationsAndSizes) {
    Thing owner(QZCID_BEOBJECT, "Owner");
    QzParameterOut* out = Out("Vector", "same");
    QzParameterLocal* local = CreateQzParameterLocal("same", "Vector");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetClassID(), QZCID_PARAMETERLOCAL);
    // Both objects have the same name and type, so the difference comes from one being a local.
    // The output's size adds up to 56, which makes the local 80.
    EXPECT_EQ(QzGetObjectSize(local), QzGetObjectSize(out) + 24);
    EXPECT_EQ(QzGetObjectSize(out), 16 + 4 + 24 + 12);

    QzParameterIn* in = In("Vector");
    in->SetOwner(&owner);
    ASSERT_EQ(in->SetDirectSource(out), QZ_OK);
    EXPECT_EQ(in->Notify(QZNOTIFY_ISUSED, out->GetID(), 0), 1);
    // An input uses its source but not its owner, although it refers to both.
    EXPECT_EQ(in->Notify(QZNOTIFY_ISUSED, owner.GetID(), 0), 0);
    EXPECT_EQ(in->Notify(QZNOTIFY_GETSIZE, 0, 0), 16 + 12);
    QzDestroyObject(out);
    // Losing the source clears just that link; the owner stays.
    EXPECT_EQ(in->GetSourceID(), 0u);
    EXPECT_EQ(in->GetOwner(), &owner);
}

TEST(ParamsValues, CopiesTakeTypeOwnerDestinationsAndValue) {
    Thing owner(QZCID_BEOBJECT, "Owner");
    QzParameterOut* src = Out("Vector", "v");
    QzParameterOut* dest = Out("Vector");
    src->SetOwner(&owner);
    ASSERT_EQ(src->AddDestination(dest), QZ_OK);
    float v[3] = {1, 2, 3};
    src->SetValue(v, sizeof v);
    QzObject* copy = nullptr;
    ASSERT_EQ(src->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    auto* c = static_cast<QzParameterOut*>(copy);
    EXPECT_EQ(c->GetClassID(), QZCID_PARAMETEROUT);
    EXPECT_EQ(c->GetOwner(), &owner);
    EXPECT_EQ(c->GetDestination(0), dest);
    float out[3] = {};
    c->GetValue(out, 0);
    EXPECT_EQ(out[2], 3.0f);

    // CreateCopy wants the receiving pointer to be null on entry. One that already points to an
    // object is refused, as is a missing location.
    QzObject* wrong = Out("Vector");
    EXPECT_EQ(src->CreateCopy(nullptr, &wrong), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(src->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);

    QzParameterLocal* local = CreateQzParameterLocal("l", "Float");
    QzObject* localCopy = nullptr;
    ASSERT_EQ(local->CreateCopy(nullptr, &localCopy), QZ_OK);
    // The copy keeps the class of the object copied, so a local does not turn into a plain output.
    EXPECT_EQ(localCopy->GetClassID(), QZCID_PARAMETERLOCAL);

    QzParameterIn* in = In("Float");
    in->SetOwner(&owner);
    ASSERT_EQ(in->SetDirectSource(Out("Float")), QZ_OK);
    QzObject* inCopy = nullptr;
    ASSERT_EQ(in->CreateCopy(nullptr, &inCopy), QZ_OK);
    auto* ic = static_cast<QzParameterIn*>(inCopy);
    EXPECT_EQ(ic->GetDirectSource(), in->GetDirectSource());
    EXPECT_EQ(ic->GetOwner(), &owner);
}

TEST(ParamsValues, AMyselfParameterOfAClassWithoutATypeIsABehavioralObject) {
    // A cleared slot carries the null GUID, as do classes without a type.
    // Kept different on purpose: such a class has no type (-1), where taking
    // the first slot with the null GUID would give it a cleared slot's.
    QZ_PARAMETER_TYPE t{};
    t.Guid = QzGUID{0xC1EA, 0};
    std::strcpy(t.TypeName, "Cleared");
    ASSERT_EQ(QzRegisterParameterType(&t), QZ_OK);
    // Registering and then removing a type produces the cleared slot that the class lookup below
    // must not pick.
    ASSERT_EQ(QzUnRegisterParameterType(t.Guid), QZ_OK);
    Thing link(QZCID_BEHAVIORLINK);
    EXPECT_EQ(QzGetParameterManager()->ClassIDToType(QZCID_BEHAVIORLINK), -1);
    // The manager finds no type for the link's class, so the parameter falls back to Behavioral
    // Object. Its value is still the link's own ID.
    QzParameterOut* p = Out("Float");
    p->SetOwner(&link);
    p->SetAsMyselfParameter(1);
    EXPECT_EQ(p->GetType(), Type("Behavioral Object"));
    EXPECT_EQ(ValueOf<QZ_ID>(p), link.GetID());
}

TEST(ParamsValues, ValuesOfTextTypesAndTheirDescendantsEndInAZero) {
    // Types derived from the string type at one and two removes, and from
    // a type that is not a text.
    auto add = [](std::uint32_t id, const char* name, QzGUID parent, int flags) {
        QZ_PARAMETER_TYPE t{};
        t.Guid = QzGUID{0x7E47, id};
        t.DerivedFrom = parent;
        t.DefaultSize = 4;
        t.TypeFlags = flags;
        std::strcpy(t.TypeName, name);
        // This is an EXPECT because ASSERT macros return without a value, which a lambda returning
        // a GUID cannot do.
        EXPECT_EQ(QzRegisterParameterType(&t), QZ_OK);
        return t.Guid;
    };
    const QzGUID name = add(1, "Text Name", Guid("String"), QZ_PARAMTYPE_VARSIZE);
    add(2, "Text Short Name", name, QZ_PARAMTYPE_VARSIZE);
    add(3, "Text Speed", Guid("Float"), 0);
    // The parent GUID here belongs to none of the types added above. The type has variable size
    // yet is not treated as text, so descent from String decides, not the size flag.
    add(4, "Text Orphan", QzGUID{0x7E47, 99}, QZ_PARAMTYPE_VARSIZE);
    const struct {
        const char* type;
        bool text;
    } kCases[] = {{"String", true}, {"Text Name", true},   {"Text Short Name", true},
                  {"Float", false}, {"Text Speed", false}, {"Text Orphan", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        QzParameterOut* out = Out(c.type);
        ASSERT_NE(out, nullptr);
        // The four bytes carry no ending zero. For a text type the last one is overwritten,
        // leaving "abc"; for the others the d must survive.
        char bytes[4] = {'a', 'b', 'c', 'd'};
        ASSERT_EQ(out->SetValue(bytes, sizeof bytes), QZ_OK);
        const auto* held = static_cast<const char*>(out->GetReadDataPtr(0));
        EXPECT_EQ(held[3], c.text ? '\0' : 'd');
    }
}
