// The string functions of the built-in types (both directions), enums,
// flags and structures, and the owned values of container types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ParamTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"

using namespace paramtest;

// Each row goes through a full round trip: the text is written into a parameter of the named type,
// printed back and compared with the canonical form. The input and output columns differ where
// parsing normalises or rejects something.
TEST(ParamsConverters, TextInTextOutTable) {
    struct Case {
        const char* type;
        const char* in;
        const char* out;
    };
    // Numbers are read from the front, so "  -7abc" gives -7 and text with no leading number gives
    // 0; missing components become 0. Matrix elements of about 1e-6 and 9e-6 print as 0 while
    // 2e-05 survives. Angles are turns:degrees with both parts carrying the sign, so 450 is 1:90
    // and -450 is -1:-90. Boolean compares the first four letters without regard to case, hence
    // "TRUEish" is true and "tru" is not. Direction names do respect case, so "-y" ends up as 0.
    const Case kCases[] = {
        {"Float", "1.5", "1.5"},
        {"Float", "abc", "0"},
        {"Float", "-2e3", "-2000"},
        {"Percentage", "50", "50"},
        {"Percentage", "x", "0"},
        {"Integer", "42", "42"},
        {"Integer", "  -7abc", "-7"},
        {"Integer", "none", "0"},
        {"Vector", "1,2,3", "1,2,3"},
        {"Vector", "1,2", "1,2,0"},
        {"Vector 2D", "0.5,-4", "0.5,-4"},
        {"Vector 2D", "7", "7,0"},
        {"Color(r,g,b,a)", "255,128,0,255", "255,128,0,255"},
        {"Color(r,g,b,a)", "255", "255,0,0,0"},
        {"Matrix", "[1,2,3,4][5,6,7,8][9,10,11,12][13,14,15,16]", "[1,2,3,4][5,6,7,8][9,10,11,12][13,14,15,16]"},
        {"Matrix", "[0.000001,-0.000009,0.00002,1][0,1,0,0][0,0,1,0][0,0,0,1]",
         "[0,0,2e-05,1][0,1,0,0][0,0,1,0][0,0,0,1]"},
        {"Angle", "1:90", "1:90"},
        {"Angle", "0:450", "1:90"},
        {"Angle", "-1:-90", "-1:-90"},
        {"Angle", "0:-450", "-1:-90"},
        {"Angle", "2:0", "2:0"},
        {"Angle", "0:720", "2:0"},
        {"Boolean", "tRuE", "TRUE"},
        {"Boolean", "TRUEish", "TRUE"},
        {"Boolean", "1", "FALSE"},
        {"Boolean", "tru", "FALSE"},
        {"String", "hello world", "hello world"},
        {"String", "", ""},
        {"Direction", "-Y", "-Y"},
        {"Direction", "12", "12"},
        {"Direction", "-y", "0"},
        {"Light Type", "Spot", "Spot"},
        {"Binary Operator", "/", "/"},
        {"BeObject Derived Class", "+-Camera", "+-Camera"},
    };
    for (const Case& c : kCases) {
        // The trace names the row in a failure message, which matters because every row runs
        // through the same assertions.
        SCOPED_TRACE(std::string(c.type) + " <- \"" + c.in + "\"");
        QzParameterOut* p = Out(c.type);
        ASSERT_NE(p, nullptr);
        SetText(p, c.in);
        std::string text = Text(p);
        EXPECT_EQ(text, c.out);
        // The null buffer answers the bytes the text and its terminator need.
        EXPECT_EQ(p->GetStringValue(nullptr, 1), static_cast<int>(std::strlen(c.out) + 1));
    }
}

// The round trip above would also pass if a type stored its value in the wrong unit, so this test
// looks at the raw stored values and then feeds raw values to the printers.
TEST(ParamsConverters, ValuesBehindTheTexts) {
    QzParameterOut* a = Out("Angle");
    QzParameterOut* b = Out("Angle");
    // 0 turns plus 720 degrees and 2 turns plus 0 degrees must give the same float bit for bit.
    // The stored unit is radians, about 12.566 here.
    SetText(a, "0:720");
    SetText(b, "2:0");
    EXPECT_EQ(ValueOf<float>(a), ValueOf<float>(b));
    EXPECT_FLOAT_EQ(ValueOf<float>(a), 720 * 0.017453292f);
    // Setting radians directly bypasses the parser, so the split of 450 degrees into one turn and
    // 90 degrees has to come from the printer.
    float deg450 = 450 * 0.017453292f;
    a->SetValue(&deg450, 4);
    EXPECT_EQ(Text(a), "1:90");

    QzParameterOut* boolean = Out("Boolean");
    struct B {
        const char* text;
        int value;
    } bools[] = {{"tRuE", 1}, {"true, really", 1}, {"1", 0}, {"yes", 0}, {"", 0}};
    for (const B& c : bools) {
        SetText(boolean, c.text);
        EXPECT_EQ(ValueOf<int>(boolean), c.value) << c.text;
    }
    // The value is set to true first so that the null text has something to clear. Boolean turns
    // null into 0, unlike Direction below, which keeps its value.
    SetText(boolean, "TRUE");
    SetText(boolean, nullptr);
    EXPECT_EQ(ValueOf<int>(boolean), 0);

    QzParameterOut* percent = Out("Percentage");
    // Percentages are stored as fractions: "50" becomes 0.5, and printing multiplies back to 50.
    SetText(percent, "50");
    EXPECT_FLOAT_EQ(ValueOf<float>(percent), 0.5f);

    QzParameterOut* color = Out("Color(r,g,b,a)");
    SetText(color, "255,128,0,255");
    // Four consecutive floats, matching the layout of the colour value so that it can be read as
    // one block. Text channels of 0 to 255 are stored scaled to about 0 to 1; 128 becomes roughly
    // 0.50196.
    struct C4 {
        float r, g, b, a;
    } c = ValueOf<C4>(color);
    EXPECT_FLOAT_EQ(c.r, 255 * 0.003921569f);
    EXPECT_NEAR(c.g, 0.50196f, 1e-5);
    EXPECT_EQ(c.b, 0.0f);

    QzParameterOut* direction = Out("Direction");
    SetText(direction, "-Y");
    EXPECT_EQ(ValueOf<int>(direction), 4);
    // 7 has no direction name, so it prints as a plain number instead of failing.
    int seven = 7;
    direction->SetValue(&seven, 4);
    EXPECT_EQ(Text(direction), "7");
    // A null text changes nothing.
    SetText(direction, nullptr);
    EXPECT_EQ(ValueOf<int>(direction), 7);

    QzParameterOut* str = Out("String");
    SetText(str, "abc");
    // The data of a string parameter includes the terminator: three letters make 4 bytes, the same
    // count the null buffer query gives.
    EXPECT_EQ(str->GetDataSize(), 4);
    EXPECT_EQ(str->GetStringValue(nullptr, 1), 4);
}

TEST(ParamsConverters, MatrixStartsAsIdentityAndPrintsTinyElementsAsZero) {
    QzParameterOut* m = Out("Matrix");
    EXPECT_EQ(Text(m), "[1,0,0,0][0,1,0,0][0,0,1,0][0,0,0,1]");
    // The expected text below has ones on the diagonal although only three elements are assigned,
    // so a default WyMatrix must already be the identity. The text runs row by row: m[3][2] is the
    // third number of the last bracket.
    WyMatrix value;
    value.m[2][1] = 1e-6f;
    // The negative tiny value checks that the cutoff works on magnitude and that the text is "0",
    // not "-0".
    value.m[3][0] = -1e-6f;
    value.m[3][2] = 0.5f;
    m->SetValue(&value, sizeof value);
    EXPECT_EQ(Text(m), "[1,0,0,0][0,1,0,0][0,0,1,0][0,0,0.5,1]");
}

TEST(ParamsConverters, FlagsAreCaseInsensitiveAndStopAtAnEmptyToken) {
    // The type has to be registered before a parameter of it can be made by name. The names and
    // bits given here are what the parser and printer use below.
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xF1A6, 1}, "Sides", "Left=1,Right=2,Top=4,None=0"), QZ_OK);
    QzParameterOut* f = Out("Sides");
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* in;
        int value;
        const char* out;
    };
    // Matching names are combined by OR and print in registered order and spelling: "left,TOP" is
    // 1 | 4 = 5 and prints "Left,Top". An unknown name is skipped, so "Left,Bogus,Right" still
    // gives 3, whereas an empty token ends the parse, so "Right,,Left" stays at 2. None has no bit
    // to show and therefore never appears in the output.
    const Case kCases[] = {
        {"left,TOP", 5, "Left,Top"},
        {"Right,,Left", 2, "Right"},
        {",Left", 0, ""},
        {"Left,Bogus,Right", 3, "Left,Right"},
        {"none", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        SetText(f, c.in);
        EXPECT_EQ(ValueOf<int>(f), c.value);
        EXPECT_EQ(Text(f), c.out);
        EXPECT_EQ(f->GetStringValue(nullptr, 1), static_cast<int>(std::strlen(c.out) + 1));
    }
    int all = 7;
    f->SetValue(&all, 4);
    EXPECT_EQ(Text(f), "Left,Right,Top");
}

// An enum type finds its names through an index kept in its type record. When that index points
// past the tables, conversion has to fall back to plain integers instead of reading out of range.
TEST(ParamsConverters, EnumAndFlagsOutsideTheirTablesActAsIntegers) {
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE0E0, 2}, "Late Enum", "A=1"), QZ_OK);
    QZ_PARAMETER_TYPE* t = QzGetParameterManager()->GetParameterTypeDescription(QzGUID{0xE0E0, 2});
    // The record returned by the manager is the live one, so this change affects the conversions
    // that follow. "A" would have meant 1; without its table it parses as an integer and gives 0.
    t->TableIndex = 999;
    QzParameterOut* p = Out("Late Enum");
    SetText(p, "A");
    EXPECT_EQ(ValueOf<int>(p), 0);
    SetText(p, "33");
    EXPECT_EQ(Text(p), "33");
}

TEST(ParamsConverters, ObjectTypesByName) {
    // Camera and material deliberately share a name, so a lookup by name alone could return
    // either. The third object has no name and serves the printing check at the end.
    Thing camera(QZCID_CAMERA, "Cam");
    Thing material(QZCID_MATERIAL, "Cam");
    Thing unnamed(QZCID_CAMERA);
    QzParameterOut* entity = Out("3D Entity");
    SetText(entity, "Cam");
    // Only an object of the type's class (or a derived one) is found.
    EXPECT_EQ(ValueOf<QZ_ID>(entity), camera.GetID());
    EXPECT_EQ(Text(entity), "Cam");
    // A name that matches nothing resets the stored id to 0 rather than keeping the camera.
    SetText(entity, "Nobody");
    EXPECT_EQ(ValueOf<QZ_ID>(entity), 0u);
    EXPECT_EQ(entity->GetStringValue(nullptr, 1), 0);
    QZ_ID id = unnamed.GetID();
    entity->SetValue(&id, 4);
    // The buffer is filled beforehand so that a stray write shows up: for an object without a name
    // the answer is 0 and the buffer must stay as it was.
    char buffer[16] = "untouched";
    EXPECT_EQ(entity->GetStringValue(buffer, 1), 0);
    EXPECT_STREQ(buffer, "untouched");
}

TEST(ParamsConverters, MessageAttributeAndKeyThroughTheirManagers) {
    int onClick = QzGetMessageManager()->AddMessageType("OnClick");
    int speed = QzGetAttributeManager()->RegisterNewAttributeType("Speed", Guid("Float"), QZCID_BEOBJECT, 0);
    ASSERT_GE(speed, 0);
    // The test supplies the key name itself, so the result does not depend on the keyboard layout
    // of the machine.
    KeyNames()[30] = "A";
    QzParameterOut* message = Out("Message");
    SetText(message, "OnClick");
    EXPECT_EQ(ValueOf<int>(message), onClick);
    // This name was not added beforehand. It still reads back, so writing an unknown message name
    // adds it to the manager; the bare number 99 below, in contrast, has no name and prints
    // nothing.
    SetText(message, "OnNew");
    EXPECT_EQ(Text(message), "OnNew");
    int unknown = 99;
    message->SetValue(&unknown, 4);
    EXPECT_EQ(message->GetStringValue(nullptr, 1), 0);

    QzParameterOut* attribute = Out("Attribute");
    SetText(attribute, "Speed");
    EXPECT_EQ(ValueOf<int>(attribute), speed);
    EXPECT_EQ(Text(attribute), "Speed");

    QzParameterOut* key = Out("Keyboard Key");
    SetText(key, "A");
    EXPECT_EQ(ValueOf<int>(key), 30);  // the scan code of the A key
    EXPECT_EQ(Text(key), "A");
    // Keys differ from most types here: the null buffer answers 0 even though the name exists, so
    // a caller cannot use it to size a buffer.
    EXPECT_EQ(key->GetStringValue(nullptr, 1), 0);
    SetText(key, "");
    EXPECT_EQ(ValueOf<int>(key), 0);
    EXPECT_EQ(Text(key), "None");
}

namespace {

// A structure's data is an array of member ids, one per member. GetValue takes no buffer size, so
// the eight slots here set the limit for the structures this helper can read. The returned member
// still belongs to the structure.
QzParameterOut* Member(QzParameterOut* structure, int i) {
    QZ_ID ids[8] = {};
    structure->GetValue(ids, 0);
    return static_cast<QzParameterOut*>(QzGetObject(ids[i]));
}

}  // namespace

TEST(ParamsConverters, StructureMembersTextAndCopies) {
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5701, 1}, "Spot", "Where,Power,Name", Guid("Vector"), Guid("Float"),
                                     Guid("String")),
              QZ_OK);
    QzParameterOut* s = Out("Spot");
    ASSERT_NE(s, nullptr);
    // 12 bytes are three 4-byte ids, not the combined size of the vector, float and string behind
    // them.
    ASSERT_EQ(s->GetDataSize(), 12);
    for (int i = 0; i < 3; ++i) ASSERT_NE(Member(s, i), nullptr) << i;
    EXPECT_STREQ(Member(s, 1)->GetName(), "Power");
    EXPECT_EQ(Member(s, 0)->GetType(), Type("Vector"));

    // Semicolons separate the members and each part goes to its member's own parser, which is why
    // the commas of the vector can stay inside the first part.
    SetText(s, "1,2,3;0.5;lamp");
    EXPECT_EQ(Text(s), "1,2,3;0.5;lamp");
    SetText(s, ";;bulb");  // empty parts leave their members alone
    EXPECT_EQ(Text(s), "1,2,3;0.5;bulb");
    SetText(s, "9,9,9");  // the text ends early: the rest stays
    EXPECT_EQ(Text(s), "9,9,9;0.5;bulb");

    // A long member text is cut to what a member part holds.
    std::string longText(600, 'x');
    // The text is written to the member directly, so the cut happens when the structure prints:
    // 255 characters of the 600 appear, which with a terminator fill 256 bytes.
    SetText(Member(s, 2), longText.c_str());
    EXPECT_EQ(Text(s), "9,9,9;0.5;" + std::string(255, 'x'));

    // A push copies member by member.
    QzParameterOut* t = Out("Spot");
    ASSERT_EQ(s->AddDestination(t), QZ_OK);
    SetText(Member(s, 2), "copied");
    // The new text was set on the member, so the push to the destination is requested on the
    // structure itself. The member ids must differ afterwards, because sharing them would give
    // both structures the same objects to destroy.
    s->DataChanged();
    EXPECT_EQ(Text(t), "9,9,9;0.5;copied");
    EXPECT_NE(Member(t, 0), Member(s, 0));

    // Destroying the structure destroys its members.
    QZ_ID member = Member(s, 0)->GetID();
    QzDestroyObject(s);
    EXPECT_EQ(QzGetObject(member), nullptr);
    // A destroyed member leaves its slot in place: it prints as NULL and the parts around it keep
    // their positions.
    QzDestroyObject(Member(t, 1));
    EXPECT_EQ(Text(t), "9,9,9;NULL;copied");
}

TEST(ParamsConverters, AStructureChunkOfAnotherMemberCountIsIgnored) {
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5703, 1}, "Three", "a,b,c", Guid("Float"), Guid("Float"), Guid("Float")),
              QZ_OK);
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5704, 1}, "Four", "a,b,c,d", Guid("Float"), Guid("Float"), Guid("Float"),
                                     Guid("Float")),
              QZ_OK);
    QzParameterOut* three = Out("Three");
    QzParameterOut* four = Out("Four");
    // The two structures hold different numbers so that even a partial load into the larger one
    // would be visible.
    SetText(three, "1;2;3");
    SetText(four, "5;6;7;8");
    QZ_PARAMETER_TYPE* t3 = QzGetParameterManager()->GetParameterTypeDescription(three->GetType());
    QzStateChunk* chunk = nullptr;
    // The save function creates the chunk and stores it in the caller's slot, so the test has to
    // delete it at the end.
    t3->SaveLoadFunction(three, &chunk, QZ_PARAMSAVE);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), static_cast<QZ_CLASSID>(0x12348765));
    QZ_PARAMETER_TYPE* t4 = QzGetParameterManager()->GetParameterTypeDescription(four->GetType());
    // Loading does not use up the chunk: the same one is offered here and then loaded into another
    // structure of three members.
    t4->SaveLoadFunction(four, &chunk, QZ_PARAMLOAD);
    EXPECT_EQ(Text(four), "5;6;7;8");
    // The same member count loads.
    QzParameterOut* other = Out("Three");
    t3->SaveLoadFunction(other, &chunk, QZ_PARAMLOAD);
    EXPECT_EQ(Text(other), "1;2;3");
    DeleteQzStateChunk(chunk);
}

// Array, chunk and curve parameters each make an object of their own when created. Copies must
// duplicate that object, since two parameters holding the same one would both be its owner; a
// plain pointer has no such object.
TEST(ParamsConverters, ContainerTypesOwnTheirValues) {
    QzParameterOut* array = Out("Object Array");
    QzObjectArray* a = nullptr;
    ASSERT_EQ(array->GetDataSize(), static_cast<int>(sizeof(void*)));
    // The pointer is read out of the parameter, which remains its owner; the test fills the array
    // in place and does not delete it.
    array->GetValue(&a, 0);
    ASSERT_NE(a, nullptr);
    Thing x(QZCID_BEOBJECT), y(QZCID_BEOBJECT);
    a->InsertRear(&x);
    a->InsertRear(&y);
    QzParameterOut* copy = Out("Object Array");
    ASSERT_EQ(copy->CopyValue(array), QZ_OK);
    QzObjectArray* b = nullptr;
    copy->GetValue(&b, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetCount(), 2);

    QzParameterOut* chunkParam = Out("State Chunk");
    QzStateChunk* c = nullptr;
    chunkParam->GetValue(&c, 0);
    ASSERT_NE(c, nullptr);
    // Its save and load, reached through the type's record, copy the chunk
    // out; without a slot for the chunk, or without a parameter, they do
    // nothing.
    QZ_PARAMETER_TYPE* ct = QzGetParameterManager()->GetParameterTypeDescription(chunkParam->GetType());
    ASSERT_NE(ct->SaveLoadFunction, nullptr);
    QzStateChunk* saved = nullptr;
    ct->SaveLoadFunction(chunkParam, &saved, QZ_PARAMSAVE);
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(saved, c);
    DeleteQzStateChunk(saved);
    // The slot is cleared after the delete so that the next check can tell whether the call wrote
    // to it.
    saved = nullptr;
    ct->SaveLoadFunction(nullptr, &saved, QZ_PARAMSAVE);
    EXPECT_EQ(saved, nullptr);
    ct->SaveLoadFunction(chunkParam, nullptr, QZ_PARAMSAVE);
    ct->SaveLoadFunction(chunkParam, nullptr, QZ_PARAMLOAD);
    QzStateChunk* still = nullptr;
    chunkParam->GetValue(&still, 0);
    EXPECT_EQ(still, c);

    int before = CurvesMade();
    QzParameterOut* curve = Out("2D Curve");
    EXPECT_EQ(CurvesMade(), before + 1);
    // The id is kept because the curve pointer is useless once the parameter is gone; looking the
    // id up again shows that the curve was destroyed too.
    QZ_ID curveId = ValueOf<QZ_ID>(curve, 0);
    ASSERT_NE(QzGetObject(curveId), nullptr);
    QzDestroyObject(curve);
    EXPECT_EQ(QzGetObject(curveId), nullptr);

    // Copying a pointer leaves the destination's value alone.
    QzParameterOut* p1 = Out("Pointer");
    QzParameterOut* p2 = Out("Pointer");
    void* v1 = &x;
    void* v2 = &y;
    p1->SetValue(&v1, sizeof v1);
    p2->SetValue(&v2, sizeof v2);
    ASSERT_EQ(p2->CopyValue(p1), QZ_OK);
    void* seen = nullptr;
    p2->GetValue(&seen, 0);
    EXPECT_EQ(seen, v2);
}

// These types ignore text in both directions, yet writing text still answers QZ_OK. A caller
// therefore cannot tell from the return value that nothing was stored.
TEST(ParamsConverters, TypesWithoutTextAnswerNothing) {
    for (const char* type : {"Buffer", "Object Identifier", "Box", "Object Array", "State Chunk", "Pointer"}) {
        SCOPED_TRACE(type);
        QzParameterOut* p = Out(type);
        ASSERT_NE(p, nullptr);
        // The raw data is compared before and after. For the types that hold a pointer this shows
        // that the object was not replaced; it does not look inside the object.
        std::vector<unsigned char> before(static_cast<std::size_t>(p->GetDataSize()));
        p->GetValue(before.data(), 0);
        EXPECT_EQ(p->SetStringValue(const_cast<char*>("1,2,3")), QZ_OK);
        std::vector<unsigned char> after(before.size());
        p->GetValue(after.data(), 0);
        EXPECT_EQ(before, after);
        char buffer[8] = "same";
        EXPECT_EQ(p->GetStringValue(buffer, 1), 0);
        EXPECT_STREQ(buffer, "same");
    }
    QzParameterOut* none = Out("Null Param");
    EXPECT_EQ(none->GetStringValue(nullptr, 1), 0);
}
