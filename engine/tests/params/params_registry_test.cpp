// The type table, derivation, enum/flags/structure registration and the
// operation registry of the parameter manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ParamTestSupport.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "core/QzKernelPrivate.h"

using namespace paramtest;

namespace {

// One expected record of a built-in type. The parent is given by name and turned into its GUID
// through the manager when the row is checked, so a row may name a parent that stands further
// down: 2D Sprite at 19 derives from 2D Entity at 37. A null parent means the type is a root.
struct TypeRow {
    int index;
    const char* name;
    QzGUID guid;
    const char* parent;
    int size;
    std::uint32_t flags;
    // Zero for types that stand for no object class. The value does not identify a type: Behavior
    // and Script both carry 8.
    QZ_CLASSID cid;
};

// Sizes of the pointer-valued types are those of a native pointer.
constexpr int P = 4;
// The index is written out in each row because it is part of what is checked. A new built-in type
// put in the middle would shift the later ones and fail here, as would a changed GUID.
const TypeRow kBuiltIn[] = {
    {0, "Null Param", {0x1CB10760, 0x419F50C5}, nullptr, 0, 0, 0},
    {1, "Buffer", {0x4D082C90, 0x0C8339A2}, nullptr, 10, 1 | 4, 0},
    {2, "Float", {0x47884C3F, 0x432C2C20}, nullptr, 4, 0, 0},
    {3, "Angle", {0x11262CF5, 0x30B0233A}, "Float", 4, 0, 0},
    {4, "Integer", {0x5A5716FD, 0x44E276D7}, nullptr, 4, 0, 0},
    {5, "Keyboard Key", {0xFA6E1BDD, 0x62D2ABD7}, "Integer", 4, 0, 0},
    {6, "Boolean", {0x1AD52A8E, 0x5E741920}, "Integer", 4, 0, 0},
    {7, "String", {0x6BD010E2, 0x115617EA}, nullptr, 64, 1, 0},
    {8, "Vector", {0x48824EAE, 0x2FE47960}, nullptr, 12, 0, 0},
    {9, "Vector 2D", {0x4EFCB34A, 0x6079E42F}, nullptr, 8, 0, 0},
    {10, "Matrix", {0x643F046E, 0x65211B71}, nullptr, 64, 0, 0},
    {11, "Color(r,g,b,a)", {0x57D42FEE, 0x7CBB3B91}, nullptr, 16, 0, 0},
    {12, "Object Identifier", {0x71653557, 0x2D1B2E97}, nullptr, 4, 4, 0},
    {13, "Box", {0x668649C8, 0x283E2EE1}, nullptr, 24, 0, 0},
    {14, "Basic Object", {0x30EC20AB, 0x6DF6517D}, nullptr, 4, 0, 1},
    {15, "Behavioral Object", {0x71D80779, 0x402F42F3}, "Basic Object", 4, 0, 19},
    {16, "Mesh", {0x24535345, 0x65D15229}, "Behavioral Object", 4, 0, 32},
    {17, "Material", {0x55AB12CD, 0x22AE6A8B}, "Behavioral Object", 4, 0, 30},
    {18, "Texture", {0x155B2870, 0x183679F8}, "Behavioral Object", 4, 0, 31},
    {19, "2D Sprite", {0x577E2EA8, 0x5B901969}, "2D Entity", 4, 0, 28},
    {20, "3D Entity", {0x5B8A05D5, 0x31EA28D4}, "Behavioral Object", 4, 0, 33},
    {21, "Curve Point", {0x5CC5194F, 0x72342879}, "3D Entity", 4, 0, 36},
    {22, "Light", {0x4B6D412F, 0x5D1E1416}, "3D Entity", 4, 0, 38},
    {23, "Targeted Light", {0x4E5F22FC, 0x194709D4}, "Light", 4, 0, 39},
    {24, "Camera", {0x3CF24D6F, 0x216204F9}, "3D Entity", 4, 0, 34},
    {25, "Percentage", {0xF3C84B4E, 0x0FFACC34}, "Float", 4, 0, 0},
    {26, "Targeted Camera", {0x11D87565, 0x5D0B7989}, "Camera", 4, 0, 35},
    {27, "Message", {0x03881E12, 0x5BA34E2B}, nullptr, 4, 0, 0},
    {28, "3D Sprite ", {0x23C8061B, 0x70033A27}, "3D Entity", 4, 0, 37},
    {29, "3D Object", {0x362E4DF8, 0x17443539}, "3D Entity", 4, 0, 41},
    {30, "Character Body Part", {0x4BA1010E, 0x7ABD6D02}, "3D Object", 4, 0, 42},
    {31, "Character", {0x35985C64, 0x51AF1372}, "3D Entity", 4, 0, 40},
    {32, "Curve", {0x1072130B, 0x1F9572BA}, "3D Entity", 4, 0, 43},
    {33, "2D Curve", {0x20AD345D, 0x1AFB25B1}, "Basic Object", 4, 0, 14},
    {34, "Level", {0x10584787, 0x76932F77}, "Behavioral Object", 4, 0, 21},
    {35, "Place", {0x249530ED, 0x4C0865F3}, "Behavioral Object", 4, 0, 22},
    {36, "Group", {0x5C0F151B, 0x6F0547FD}, "Behavioral Object", 4, 0, 23},
    {37, "2D Entity", {0x181671E3, 0x1BDC1503}, "Behavioral Object", 4, 0, 27},
    {38, "Text Sprite", {0x5C2E69E3, 0xFE156F09}, "2D Entity", 4, 0, 29},
    {39, "Sound", {0x40194410, 0x3A773F80}, "Behavioral Object", 4, 0, 24},
    {40, "Midi Sound", {0x4B81218B, 0x2EB7145E}, "Sound", 4, 0, 26},
    {41, "Wave Sound", {0x4BF74E5E, 0x45F409EF}, "Sound", 4, 0, 25},
    {42, "Object Animation", {0x43476550, 0x11E52C0E}, "Basic Object", 4, 0, 15},
    {43, "Animation", {0x5BFA474D, 0x19E60236}, "Basic Object", 4, 0, 16},
    {44, "Kinematic Chain", {0x305B4E1C, 0x3DA07AE6}, "Basic Object", 4, 0, 13},
    {45, "Scene", {0x25AE6BD7, 0x7C8F73A2}, "Basic Object", 4, 0, 10},
    {46, "Object Array", {0x71DF7142, 0xC437133A}, nullptr, 4, 0, 0},
    {47, "Behavior", {0x286B19DB, 0x21185D4F}, "Basic Object", 4, 0, 8},
    {48, "Synchronisation Object", {0x2314A763, 0xC2F49238}, "Basic Object", 4, 0, 20},
    {49, "Critical Section", {0x9438212A, 0xC2F4312C}, "Basic Object", 4, 0, 49},
    {50, "State", {0xABE13353, 0xA2834124}, "Basic Object", 4, 0, 5},
    {51, "Attribute", {0x3EA34EE9, 0x09FA5366}, nullptr, 4, 0, 0},
    {52, "Script", {0x7EA4176D, 0x1B405D30}, "Basic Object", 4, 0, 8},
    {53, "State Chunk", {0x9FB5E33C, 0x134CB77E}, nullptr, 4, 4, 0},
    {54, "Array", {0x024D52F1, 0x678223B2}, "Behavioral Object", 4, 0, 52},
    {55, "Patch Mesh", {0x75FD45B5, 0x59E70E4B}, "Mesh", 4, 0, 53},
    {56, "Pointer", {0x50766059, 0x159D4BDE}, nullptr, 4, 4, 0},
};

// Names the types whose size follows the pointer width of the build, so their table size is not
// used. The other types of size 4 must stay at 4 bytes whatever the build, object types such as
// Mesh included.
bool IsPointerType(const char* name) {
    return !std::strcmp(name, "Object Array") || !std::strcmp(name, "State Chunk") || !std::strcmp(name, "Pointer");
}

QzParameterManager* PM() { return QzGetParameterManager(); }

}  // namespace

// Checks each row in both directions: from the index to the record, then from the GUID and from
// the name back to the index. The round trip also shows that no lower slot answers to the same
// GUID or name.
TEST(ParamsRegistry, BuiltInTypesTakeIndexes0To56WithTheirRecords) {
    static_assert(P == 4);
    for (const TypeRow& row : kBuiltIn) {
        SCOPED_TRACE(row.name);
        QZ_PARAMETER_TYPE* t = PM()->GetParameterTypeDescription(row.index);
        // A missing record ends the whole case here, because the lines below read through the
        // pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->TypeName, row.name);
        EXPECT_EQ(t->Guid, row.guid);
        EXPECT_EQ(PM()->ParameterGuidToType(row.guid), row.index);
        EXPECT_EQ(PM()->ParameterNameToType(row.name), row.index);
        // A root type must carry the null GUID as its parent, which is what the empty value stands
        // for.
        QzGUID parent = row.parent ? PM()->ParameterNameToGuid(row.parent) : QzGUID{};
        EXPECT_EQ(t->DerivedFrom, parent);
        EXPECT_EQ(t->DefaultSize, IsPointerType(row.name) ? static_cast<int>(sizeof(void*)) : row.size);
        EXPECT_EQ(t->TypeFlags, row.flags);
        EXPECT_EQ(t->ClassID, row.cid);
        EXPECT_EQ(t->Valid, 1);
        EXPECT_EQ(t->Reserved, 0);
        EXPECT_EQ(t->UIFunction, nullptr);
    }
    // The trailing space belongs to the name, and the match is exact in length and in case. An
    // unknown or null name gives -1, which must not be used as an index.
    EXPECT_EQ(PM()->ParameterNameToType("3D Sprite "), 28);
    EXPECT_EQ(PM()->ParameterNameToType("3D Sprite"), -1);
    EXPECT_EQ(PM()->ParameterNameToType("float"), -1);
    EXPECT_EQ(PM()->ParameterNameToType(nullptr), -1);
}

// Checks that the enum at position i of the list has type index 57 + i and record index i in
// Enums. The two numberings are separate: Direction is type 57 and record 0, BeObject Derived
// Class is type 73 and record 16.
TEST(ParamsRegistry, BuiltInEnumsFollowAt57To73) {
    struct EnumRow {
        const char* name;
        QzGUID guid;
    };
    const EnumRow kEnums[] = {
        {"Direction", {0x0286652D, 0x5EA709C2}},
        {"Texture Blend Mode", {0x3C2A6ACA, 0x6F0E5865}},
        {"Filter Mode", {0x2BD753B3, 0x563E5165}},
        {"Blend Factor", {0x089E28D4, 0x2EF031D2}},
        {"Fill Mode", {0x2B0F1617, 0x53CE1B0E}},
        {"Lit Mode", {0x6DD30F0A, 0x74671D2E}},
        {"Shade Mode", {0x7990258F, 0x60326351}},
        {"Address Mode", {0x080D38D5, 0x02CF7A30}},
        {"Wrap Mode", {0x14E14BD8, 0x32A738E7}},
        {"3DSprite Mode", {0x1D1A3403, 0x535E7252}},
        {"Fog Mode", {0x686F28EF, 0x5ECC7766}},
        {"Light Type", {0x4F0F4891, 0x340A05D1}},
        {"Comparaison Operator", {0x79B90856, 0x75D070FF}},
        {"Binary Operator", {0x2CE46C85, 0x4B791332}},
        {"Sets Operator", {0x02011B99, 0x1EFB0B91}},
        {"Sprite Text Alignement", {0x6E49509A, 0x2F067425}},
        {"BeObject Derived Class", {0x19644E43, 0x4D6F6123}},
    };
    // The types need only reach 57 + 17 = 74, since other cases may have registered more. The enum
    // records must number exactly 17, so this case has to run while no further enum is declared.
    ASSERT_GE(PM()->GetParameterTypesCount(), 74);
    ASSERT_EQ(NbEnumDefined, 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(kEnums[i].name);
        QZ_PARAMETER_TYPE* t = PM()->GetParameterTypeDescription(57 + i);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->TypeName, kEnums[i].name);
        EXPECT_EQ(t->Guid, kEnums[i].guid);
        // An enum derives from Integer and is stored in the same 4 bytes. Its class id field holds
        // a kind marker instead of an object class.
        EXPECT_EQ(t->DerivedFrom, QZPARAM_INTEGER);
        EXPECT_EQ(t->ClassID, QZ_PARAMKIND_ENUM);
        EXPECT_EQ(t->TypeFlags, QZ_PARAMTYPE_ENUM);
        EXPECT_EQ(t->TableIndex, i);
        // Enum types carry -1 in this field, where the 57 basic types carry 0.
        EXPECT_EQ(t->Reserved, -1);
        EXPECT_EQ(t->DefaultSize, 4);
    }
    // The depth marks and the tab padding of the class list.
    const QzEnumStruct& classes = Enums[16];
    ASSERT_EQ(classes.NbItems, 24);
    EXPECT_STREQ(classes.Names[0], "Behavioral Object");
    EXPECT_EQ(classes.Values[0], 19);
    // The depth marks are part of the stored name, so the plain class name does not equal the
    // entry.
    EXPECT_STREQ(classes.Names[11], "+Texture");
    EXPECT_STREQ(classes.Names[15], "+--Target Camera");
    EXPECT_EQ(classes.Values[15], 35);
    EXPECT_STREQ(classes.Names[23], "+-Curve");
    EXPECT_EQ(classes.Values[23], 43);
    const QzEnumStruct& binary = Enums[13];
    ASSERT_EQ(binary.NbItems, 4);
    EXPECT_STREQ(binary.Names[0], "+");
    EXPECT_STREQ(binary.Names[3], "/");
    // The item at index 3 has the value 4. Position and value differ, so code that reads an enum
    // has to go through Values and not take the index for the value.
    EXPECT_EQ(binary.Values[3], 4);
}

// Registers each text as an enum of its own and compares the parsed record with the expected names
// and values.
TEST(ParamsRegistry, EnumItemsTakeTheirValuesAndKeepTheirNames) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        std::vector<int> values;
    };
    // An item without a number takes the value before it plus one, and the first starts at 0: in
    // A,B,C=10,D the values are 0, 1, 10 and 11. Blanks stay in the names, and a leading minus is
    // part of a name. An item may have an empty name, as in =7. A value that is no number reads as
    // 0, so c=x gives 0 and not 8. The empty text still makes one item, nameless and with value 0.
    const Case kCases[] = {
        {"A,B,C=10,D", {"A", "B", "C", "D"}, {0, 1, 10, 11}},
        {"X=1,-X=2,Y=3,-Y=4,Z=5,-Z=6", {"X", "-X", "Y", "-Y", "Z", "-Z"}, {1, 2, 3, 4, 5, 6}},
        {" sp ace =3, next", {" sp ace ", " next"}, {3, 4}},
        {"a=-5,b,=7,c=x", {"a", "b", "", "c"}, {-5, -4, 7, 0}},
        {"", {""}, {0}},
        {"only", {"only"}, {0}},
    };
    // Counted up for each text, because a GUID that already has a type would be refused.
    std::uint32_t g = 0x7000;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        int before = NbEnumDefined;
        ASSERT_EQ(QzRegisterNewEnum(QzGUID{++g, 1}, "E", c.text), QZ_OK);
        ASSERT_EQ(NbEnumDefined, before + 1);
        // A new record goes to the end of Enums, so the count taken before the call is its index.
        const QzEnumStruct& e = Enums[before];
        ASSERT_EQ(e.NbItems, static_cast<int>(c.names.size()));
        for (int i = 0; i < e.NbItems; ++i) {
            EXPECT_EQ(e.Names[i], c.names[i]);
            EXPECT_EQ(e.Values[i], c.values[i]);
        }
        // Looked up by GUID, since all these enums share the name E and a search by name could not
        // tell them apart.
        QZ_PARAMETER_TYPE* t = PM()->GetParameterTypeDescription(QzGUID{g, 1});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->TableIndex, before);
    }
}

// Tries registrations that must be refused and then checks that none of them left a trace, neither
// a type slot nor a record.
TEST(ParamsRegistry, EnumFlagsAndStructureRefusals) {
    int types = PM()->GetParameterTypesCount();
    // Taken before the first refused call; the four counts are compared again at the end.
    int enums = NbEnumDefined, flags = NbFlagsDefined, structs = NbStructDefined;
    QzGUID direction{0x0286652D, 0x5EA709C2};
    // The GUID is checked against types of all kinds, so flags cannot take the GUID of Float, nor
    // a structure that of Vector.
    EXPECT_EQ(QzRegisterNewEnum(direction, "Other", "A"), QZERR_GUIDINUSE);
    EXPECT_EQ(QzRegisterNewFlags(Guid("Float"), "Other", "A"), QZERR_GUIDINUSE);
    EXPECT_EQ(QzRegisterNewStructure(Guid("Vector"), "Other", "a", Guid("Float")), QZERR_GUIDINUSE);
    // The GUID {1, 2} is free, so these refusals come from the null name or the null text alone.
    EXPECT_EQ(QzRegisterNewEnum(QzGUID{1, 2}, nullptr, "A"), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzRegisterNewEnum(QzGUID{1, 2}, "N", nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzRegisterNewFlags(QzGUID{1, 2}, "N", nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzRegisterNewStructure(QzGUID{1, 2}, "N", nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(PM()->GetParameterTypesCount(), types);
    EXPECT_EQ(NbEnumDefined, enums);
    EXPECT_EQ(NbFlagsDefined, flags);
    EXPECT_EQ(NbStructDefined, structs);
    // The refused name Other must not have replaced the name of the type that owns the GUID.
    EXPECT_STREQ(PM()->ParameterGuidToName(direction), "Direction");
}

// Registers one flags type and one structure and follows TableIndex from the type to its record.
// Flags and structures have tables and counts of their own, so an index is meaningful only
// together with the kind of the type.
TEST(ParamsRegistry, FlagsAndStructureRecords) {
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xF1, 1}, "My Flags", "Red=1,Green=2,Blue=4"), QZ_OK);
    QZ_PARAMETER_TYPE* f = PM()->GetParameterTypeDescription(QzGUID{0xF1, 1});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ClassID, QZ_PARAMKIND_FLAGS);
    EXPECT_EQ(f->TypeFlags, QZ_PARAMTYPE_FLAGS);
    EXPECT_EQ(f->DerivedFrom, QZPARAM_INTEGER);
    // The record just added is the last one in Flags.
    EXPECT_EQ(f->TableIndex, NbFlagsDefined - 1);
    EXPECT_EQ(Flags[f->TableIndex].Values[2], 4);

    // Through the entry modules built outside the suite link against.
    char name[] = "Pair";
    char members[] = "Left,Right";
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x51, 1}, name, members, Guid("Float"), Guid("Vector")), QZ_OK);
    QZ_PARAMETER_TYPE* s = PM()->GetParameterTypeDescription(QzGUID{0x51, 1});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ClassID, QZ_PARAMKIND_STRUCT);
    EXPECT_EQ(s->TypeFlags, QZ_PARAMTYPE_STRUCT);
    EXPECT_EQ(s->DerivedFrom, QzGUID{});
    // The size counts 4 bytes for each member, not the size of the member's own type: Float (4)
    // and Vector (12) would add up to 16, yet the structure has 8.
    EXPECT_EQ(s->DefaultSize, 8);
    const QzStructStruct& record = Structs[s->TableIndex];
    // The comma-separated names and the GUID arguments are paired in order: Left is a Float, Right
    // is a Vector. The number of names therefore fixes how many GUIDs a caller has to pass.
    ASSERT_EQ(record.NbMembers, 2);
    EXPECT_STREQ(record.Names[1], "Right");
    EXPECT_EQ(record.Guids[0], Guid("Float"));
    EXPECT_EQ(record.Guids[1], Guid("Vector"));
    // An enum, flags or structure is no object type for the class tests.
    EXPECT_EQ(PM()->TypeToClassID(Type("Pair")), QZ_PARAMKIND_STRUCT);
}

// A change parses the new text into the record the type already has. The type's index, name and
// GUID stay, so parameters of the type go on working with the new items.
TEST(ParamsRegistry, ChangingADeclarationRebuildsOnlyTheRecord) {
    QzGUID guid{0xE1, 7};
    ASSERT_EQ(QzRegisterNewEnum(guid, "Mode", "A,B"), QZ_OK);
    // Kept from before the change: finding the new items at this index shows that the record was
    // rebuilt in place and not added at the end. The index loses its meaning once the declarations
    // are freed further down.
    int index = PM()->GetParameterTypeDescription(guid)->TableIndex;
    EXPECT_EQ(QzChangeEnumDeclaration(guid, "P=5,Q,R"), QZ_OK);
    ASSERT_EQ(Enums[index].NbItems, 3);
    EXPECT_STREQ(Enums[index].Names[1], "Q");
    // P=5 is followed by Q at 6 and R at 7.
    EXPECT_EQ(Enums[index].Values[2], 7);
    EXPECT_STREQ(PM()->GetParameterTypeDescription(guid)->TypeName, "Mode");
    EXPECT_EQ(QzChangeEnumDeclaration(guid, nullptr), QZERR_INVALIDPARAMETER);
    // A type of another kind and a GUID no type has give the same error, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(QzChangeEnumDeclaration(Guid("Float"), "A"), QZERR_GUIDINUSE);
    EXPECT_EQ(QzChangeEnumDeclaration(QzGUID{0xDEAD, 0}, "A"), QZERR_GUIDINUSE);
    // Without any flags declared (as after an engine end, whatever ran
    // before in this process) there is nothing to change.
    QzFreeEnumDeclarations();
    QzRebuildBuiltInEnumDeclarations();
    // With no flags at all the answer is the invalid-parameter error, although the text is well
    // formed. Once one flags type exists, the same call gives the other error, because the GUID
    // belongs to an enum.
    EXPECT_EQ(QzChangeFlagsDeclaration(guid, "A"), QZERR_INVALIDPARAMETER);
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xE2, 7}, "Bits", "A=1"), QZ_OK);
    EXPECT_EQ(QzChangeFlagsDeclaration(guid, "A"), QZERR_GUIDINUSE);
    EXPECT_EQ(QzChangeFlagsDeclaration(QzGUID{0xE2, 7}, "A=1,B=2"), QZ_OK);
    EXPECT_EQ(Flags[NbFlagsDefined - 1].NbItems, 2);
}

namespace {

// The editing interfaces' manager, answering a panel creator per kind.
class PanelManager : public QzParameterInterfaceManager {
public:
    // Gives the object the GUID of the interface manager, the identity under which the
    // registrations look for it.
    PanelManager() { guid_ = QZ_INTERFACEMANAGER_GUID; }
    // Notes which type was asked about and answers by its kind. It can do so only because name and
    // class id are already filled in when a registration asks.
    QZ_PARAMETERUIFUNCTION GetParameterUIFunction(QZ_PARAMETER_TYPE* type) override {
        asked.push_back(type->TypeName);
        return type->ClassID == QZ_PARAMKIND_ENUM ? &enumPanel : &otherPanel;
    }
    // The dialogs are not opened by the case below; they are defined so that the class can be
    // instantiated.
    int EditBehaviorDialog(QzBehavior*, int) override { return -1; }
    int EditParameterOperationDialog(QzBehavior*, int) override { return -1; }
    std::vector<std::string> asked;
    // Only the addresses of these two matter: they serve as panel functions that can be told
    // apart, and nothing here calls through them.
    int enumPanel = 0, otherPanel = 0;
};

}  // namespace

// Registers one enum before the interface manager exists and two types after it, and checks who
// was asked and what was stored.
TEST(ParamsRegistry, RegistrationsAskTheInterfaceManagerForAPanel) {
    // With no interface manager there is nobody to ask, and the registration still succeeds with a
    // null panel function.
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xA1, 0}, "Before", "A"), QZ_OK);
    EXPECT_EQ(PM()->GetParameterTypeDescription(QzGUID{0xA1, 0})->UIFunction, nullptr);
    PanelManager panels;
    ASSERT_EQ(QzRegisterNewManager(&panels), QZ_OK);
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xA2, 0}, "Choice", "A"), QZ_OK);
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0xA3, 0}, "Rec", "x", Guid("Float")), QZ_OK);
    EXPECT_EQ(PM()->GetParameterTypeDescription(QzGUID{0xA2, 0})->UIFunction, &panels.enumPanel);
    EXPECT_EQ(PM()->GetParameterTypeDescription(QzGUID{0xA3, 0})->UIFunction, &panels.otherPanel);
    // The earlier type Before is not in the list: registering the manager does not go back over
    // the types that already exist.
    EXPECT_EQ(panels.asked, (std::vector<std::string>{"Choice", "Rec"}));
    // The manager lives on this function's stack, so it has to be taken out before the function
    // returns, or the engine would be left with a pointer to a dead object.
    QzUnRegisterManager(&panels);
}

// Queries by index must stay within bounds on their own, and each has its fixed answer for "no
// such type": 0, a null pointer or the null GUID.
TEST(ParamsRegistry, TypeQueriesAnswerNothingForUnknownTypes) {
    int count = PM()->GetParameterTypesCount();
    // Below the table, exactly one past its end, and well past it.
    for (int t : {-1, count, count + 5}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(PM()->IsValidType(t), 0);
        EXPECT_EQ(PM()->GetParameterTypeDescription(t), nullptr);
        EXPECT_EQ(PM()->ParameterTypeToGuid(t), QzGUID{});
        EXPECT_EQ(PM()->ParameterTypeToName(t), nullptr);
        EXPECT_EQ(PM()->GetParameterSize(t), 0);
        EXPECT_EQ(PM()->TypeToClassID(t), 0);
        EXPECT_EQ(PM()->IsParameterTypeToBeShown(t), 0);
        // Filled with a recognisable value to show that a failed query leaves the caller's
        // variable as it was.
        QzGUID out{9, 9};
        EXPECT_EQ(PM()->GetParameterTypeParentGuid(t, out), 0);
        EXPECT_EQ(out, (QzGUID{9, 9}));
    }
    EXPECT_EQ(PM()->ParameterGuidToType(QzGUID{0x12345, 0x6789}), -1);
    EXPECT_EQ(PM()->ParameterGuidToName(QzGUID{0x12345, 0x6789}), nullptr);
    EXPECT_EQ(PM()->GuidToClassID(QzGUID{0x12345, 0x6789}), 0);
    // Pointer and Buffer both have the bit 4 set in their table flags, as 4 and as 1 | 4; Float
    // has no flags and is shown.
    EXPECT_EQ(PM()->IsParameterTypeToBeShown(Type("Pointer")), 0);
    EXPECT_EQ(PM()->IsParameterTypeToBeShown(Type("Float")), 1);
    EXPECT_EQ(PM()->ClassIDToType(QZCID_CAMERA), Type("Camera"));
    EXPECT_EQ(PM()->ClassIDToType(QZCID_BEOBJECT), Type("Behavioral Object"));
    // No type carries class id 200, so the null GUID comes back.
    EXPECT_EQ(PM()->ClassIDToGuid(200), QzGUID{});
    EXPECT_EQ(PM()->GuidToClassID(Guid("Targeted Light")), QZCID_TARGETLIGHT);
    int parent = -5;
    EXPECT_EQ(PM()->GetParameterTypeParentType(Type("Angle"), parent), 1);
    EXPECT_EQ(parent, Type("Float"));
    // A root type has no parent to report, so the answer is 0, the same as for an unknown type.
    EXPECT_EQ(PM()->GetParameterTypeParentType(Type("Float"), parent), 0);
    EXPECT_EQ(PM()->IsParameterTypeToBeShown(Guid("Buffer")), 0);
}

// Asks each pair by index and by GUID; both forms must agree.
TEST(ParamsRegistry, DerivationTable) {
    struct Case {
        const char* a;
        const char* b;
        int derived;
    };
    // A type counts as derived from itself, and the relation reaches over several steps: Targeted
    // Camera goes through Camera, 3D Entity and Behavioral Object to Basic Object. It does not run
    // downwards or sideways, as Float from Angle and Material from 3D Entity show. Null Param is
    // an ordinary type with a GUID of its own, so a type without a parent does not derive from it.
    const Case kCases[] = {
        {"Angle", "Float", 1},
        {"Float", "Angle", 0},
        {"Percentage", "Float", 1},
        {"Float", "Float", 1},
        {"Integer", "Float", 0},
        {"Boolean", "Integer", 1},
        {"Direction", "Integer", 1},
        {"Targeted Camera", "Basic Object", 1},
        {"Targeted Camera", "3D Entity", 1},
        {"2D Sprite", "Behavioral Object", 1},
        {"Material", "3D Entity", 0},
        {"Patch Mesh", "Mesh", 1},
        {"Float", "Null Param", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " from " + c.b);
        EXPECT_EQ(PM()->IsDerivedFrom(Type(c.a), Type(c.b)), c.derived);
        EXPECT_EQ(PM()->IsDerivedFrom(Guid(c.a), Guid(c.b)), c.derived);
    }
    // Equal indexes answer 1 before anything is looked up, even when they name no type. Callers
    // that need a real type must check that separately.
    EXPECT_EQ(PM()->IsDerivedFrom(-1, -1), 1);
    EXPECT_EQ(PM()->IsDerivedFrom(Type("Float"), -1), 0);
    EXPECT_EQ(PM()->IsDerivedFrom(QzGUID{5, 5}, QzGUID{6, 6}), 1);  // both unknown: equal indexes
}

// Kept different on purpose: a cleared slot carries the null GUID, the GUID
// of "no parent", which names no type. No type without a parent derives from
// a cleared slot, and unregistering the null GUID takes no type with it,
// where taking it as everybody's parent would unregister every type.
TEST(ParamsRegistry, TheNullGuidNamesNoTypeToDeriveFromOrToUnregister) {
    QZ_PARAMETER_TYPE t{};
    t.Guid = QzGUID{0xC1EB, 0};
    std::strcpy(t.TypeName, "Cleared Too");
    ASSERT_EQ(QzRegisterParameterType(&t), QZ_OK);
    // Has to be read before the type goes, because the cleared slot no longer answers to this
    // GUID.
    const int cleared = PM()->ParameterGuidToType(t.Guid);
    ASSERT_EQ(QzUnRegisterParameterType(t.Guid), QZ_OK);
    ASSERT_EQ(PM()->IsValidType(cleared), 0);
    EXPECT_EQ(PM()->IsDerivedFrom(Type("Float"), cleared), 0) << "Float has no parent";
    EXPECT_EQ(PM()->IsDerivedFrom(Type("Angle"), cleared), 0);
    // Counts the valid slots one by one. The type count would not do, since it also includes
    // cleared slots and would not show a type that was lost.
    auto registered = [] {
        int n = 0;
        for (int i = 0; i < PM()->GetParameterTypesCount(); ++i) n += PM()->IsValidType(i);
        return n;
    };
    const int before = registered();
    // The call reports success although it removes nothing, so its result does not tell whether a
    // type was found.
    EXPECT_EQ(QzUnRegisterParameterType(QzGUID{}), QZ_OK);
    EXPECT_EQ(registered(), before);
    EXPECT_EQ(PM()->IsValidType(Type("Float")), 1);
    EXPECT_EQ(PM()->IsDerivedFrom(Type("Angle"), Type("Float")), 1);
}

// LoopA names LoopB as its parent and LoopB names LoopA. The walk must notice that it has come
// round and stop.
TEST(ParamsRegistry, ParentsThatLoopEndTheDerivationWalk) {
    QZ_PARAMETER_TYPE a{}, b{};
    a.Guid = QzGUID{0xC1, 0};
    a.DerivedFrom = QzGUID{0xC2, 0};
    std::strcpy(a.TypeName, "LoopA");
    b.Guid = QzGUID{0xC2, 0};
    b.DerivedFrom = QzGUID{0xC1, 0};
    std::strcpy(b.TypeName, "LoopB");
    // The parent LoopB is not registered yet at this point: a type is accepted with a parent GUID
    // that names nothing so far.
    ASSERT_EQ(QzRegisterParameterType(&a), QZ_OK);
    ASSERT_EQ(QzRegisterParameterType(&b), QZ_OK);
    EXPECT_EQ(PM()->IsDerivedFrom(Type("LoopA"), Type("LoopB")), 1);
    // Float is not on the loop, so this is the call that would never return if the walk only
    // stopped at a type without a parent.
    EXPECT_EQ(PM()->IsDerivedFrom(Type("LoopA"), Type("Float")), 0);
}

// Builds a chain of three types plus a second type with the GUID of the first, removes that GUID,
// and then follows how the cleared slots look and are reused.
TEST(ParamsRegistry, SameGuidTwiceAndUnregisteringASubtree) {
    QZ_PARAMETER_TYPE base{}, child{}, grandchild{}, twin{};
    base.Guid = QzGUID{0xB0, 1};
    std::strcpy(base.TypeName, "Base");
    base.DefaultSize = 4;
    child.Guid = QzGUID{0xB1, 1};
    child.DerivedFrom = base.Guid;
    std::strcpy(child.TypeName, "Child");
    grandchild.Guid = QzGUID{0xB2, 1};
    grandchild.DerivedFrom = child.Guid;
    std::strcpy(grandchild.TypeName, "Grandchild");
    // The copy keeps the GUID of Base; only the name differs. Direct registration accepts it,
    // unlike the enum, flags and structure calls, which refuse a GUID in use.
    twin = base;
    std::strcpy(twin.TypeName, "Twin");
    // A type takes the lowest free slot, and a case before this one may have
    // cleared slots below the end: those are filled first, so that the four
    // types lie at the end in order.
    for (int i = 0, n = PM()->GetParameterTypesCount(); i < n; ++i) {
        // Each filler goes into a cleared slot and not to the end, so the table keeps its length n
        // while the loop runs.
        if (PM()->IsValidType(i)) continue;
        QZ_PARAMETER_TYPE filler{};
        // The slot number goes into both GUID and name, which keeps the fillers distinct from one
        // another.
        filler.Guid = QzGUID{0xBF00u + static_cast<std::uint32_t>(i), 1};
        std::snprintf(filler.TypeName, sizeof filler.TypeName, "Filler%d", i);
        ASSERT_EQ(QzRegisterParameterType(&filler), QZ_OK);
    }
    int first = PM()->GetParameterTypesCount();
    for (QZ_PARAMETER_TYPE* t : {&base, &child, &grandchild, &twin}) ASSERT_EQ(QzRegisterParameterType(t), QZ_OK);
    EXPECT_EQ(PM()->GetParameterTypesCount(), first + 4);
    // Of the two slots with this GUID, first and first + 3, the lookup answers with the lower one.
    EXPECT_EQ(PM()->ParameterGuidToType(base.Guid), first);
    EXPECT_EQ(PM()->IsDerivedFrom(first + 2, first), 1);

    EXPECT_EQ(QzUnRegisterParameterType(base.Guid), QZ_OK);
    // Both slots with the GUID and the whole subtree are cleared.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PM()->IsValidType(first + i), 0);
    // A cleared slot still returns a description with its old name; only the GUID is emptied. A
    // pointer that is not null, or a familiar name, therefore does not prove that a type is
    // registered: IsValidType does.
    EXPECT_STREQ(PM()->GetParameterTypeDescription(first + 2)->TypeName, "Grandchild");
    EXPECT_EQ(PM()->GetParameterTypeDescription(first + 2)->Guid, QzGUID{});
    // An unknown GUID is no error for types, whereas unregistering an unknown operation does
    // report one.
    EXPECT_EQ(QzUnRegisterParameterType(QzGUID{0xFFFF, 0xFFFF}), QZ_OK);

    // The lowest cleared slot is reused: the index now names another type.
    // (A case before this one in the program may have cleared a lower one.)
    int lowest = first;
    // Runs downwards and overwrites the result at each cleared slot, so the lowest one is what
    // remains.
    for (int i = first - 1; i >= 0; --i)
        if (!PM()->IsValidType(i)) lowest = i;
    QZ_PARAMETER_TYPE other{};
    other.Guid = QzGUID{0xB9, 1};
    std::strcpy(other.TypeName, "Other");
    ASSERT_EQ(QzRegisterParameterType(&other), QZ_OK);
    EXPECT_EQ(PM()->ParameterGuidToType(other.Guid), lowest);
    // The count stays the same because a slot was reused. It never shrank when the four types
    // went, so it is the length of the table and not the number of registered types.
    EXPECT_EQ(PM()->GetParameterTypesCount(), first + 4);
    EXPECT_EQ(QzRegisterParameterType(nullptr), QZERR_INVALIDPARAMETER);
}

// ---------------------------------------------------------------- operations

namespace {

int gCalled = 0;
// The cases compare these functions by address and do not call them. Each stores another number,
// so their bodies differ and a linker that folds identical functions cannot give two of them the
// same address.
void F(QzParameterOut*, QzParameterIn*, QzParameterIn*) { gCalled = 1; }
void G(QzParameterOut*, QzParameterIn*, QzParameterIn*) { gCalled = 2; }
void H(QzParameterOut*, QzParameterIn*, QzParameterIn*) { gCalled = 3; }

// Registers an operation and returns its GUID. Both the name and the first word must be new for
// each operation: under a name already known the manager returns the old code and does not record
// the new GUID. The check is an EXPECT because an ASSERT cannot be used in a function that returns
// a value.
QzGUID Op(const char* name, std::uint32_t w) {
    QzGUID g{w, 0x0BEC0DE};
    EXPECT_GE(PM()->RegisterOperationType(g, name), 0);
    return g;
}

// Adds one function under the key of operation, result, first input and second input. The result
// comes before the inputs, here as in the manager's own calls.
QZERROR Row(QzGUID op, const char* res, const char* p1, const char* p2, QzOperationFunction f) {
    QzGUID r = Guid(res), a = Guid(p1), b = Guid(p2);
    return PM()->RegisterOperationFunction(op, r, a, b, f);
}

// Asks for a function with the same order of keys as Row. Null means that neither the types
// themselves nor their parents have a usable row.
QzOperationFunction Find(QzGUID op, const char* res, const char* p1, const char* p2) {
    QzGUID r = Guid(res), a = Guid(p1), b = Guid(p2);
    return PM()->GetOperationFunction(op, r, a, b);
}

}  // namespace

// Follows two operations through registration, lookup by name, GUID and code, removal, and reuse
// of their slots.
TEST(ParamsRegistry, OperationTypesByNameAndGuid) {
    int before = PM()->GetOperationTypesCount();
    QzGUID add{0xADD, 1};
    int code = PM()->RegisterOperationType(add, "Test Addition");
    // A new operation is added at the end only if no cleared slot is waiting, which must hold when
    // this case starts.
    ASSERT_EQ(code, before);
    // The name decides: another GUID under the same name gets the code.
    EXPECT_EQ(PM()->RegisterOperationType(QzGUID{0xADD, 2}, "Test Addition"), code);
    // The second GUID was not stored, so a module that registered under it must go on with the
    // returned code and not with its own GUID.
    EXPECT_EQ(PM()->OperationGuidToCode(QzGUID{0xADD, 2}), -1);
    EXPECT_STREQ(PM()->OperationCodeToName(code), "Test Addition");
    EXPECT_EQ(PM()->OperationCodeToGuid(code), add);
    EXPECT_EQ(PM()->OperationNameToGuid("Test Addition"), add);
    EXPECT_STREQ(PM()->OperationGuidToName(add), "Test Addition");
    EXPECT_EQ(PM()->OperationNameToCode("Test Additio"), QZERR_UNKNOWNOPERATION);  // names match whole
    // A null name gives -1, a name without a match gives the error code above.
    EXPECT_EQ(PM()->OperationNameToCode(nullptr), -1);
    // Entries are reached by code only within the table.
    EXPECT_EQ(PM()->GetOperationEntry(code)->Guid, add);
    EXPECT_EQ(PM()->GetOperationEntry(-1), nullptr);
    // The count itself is one past the last valid code.
    EXPECT_EQ(PM()->GetOperationEntry(PM()->GetOperationTypesCount()), nullptr);

    // Long names are kept and matched on their first 30 characters.
    const char* longName = "An operation with a very long name indeed";
    // The first 30 characters end with the space after "long", so the word "name" is already cut
    // off.
    int longCode = PM()->RegisterOperationType(QzGUID{0x10C, 1}, longName);
    EXPECT_EQ(std::strlen(PM()->OperationCodeToName(longCode)), 30u);
    // Two names that agree in their first 30 characters are one operation to the manager, whatever
    // follows.
    EXPECT_EQ(PM()->OperationNameToCode("An operation with a very long name, other ending"), longCode);

    EXPECT_EQ(PM()->UnRegisterOperationType(add), QZ_OK);
    // The second removal fails although the cleared slot can still be found by its GUID, as
    // checked below. A code obtained from a GUID therefore does not prove that the operation is
    // registered; a null name shows that it is not.
    EXPECT_EQ(PM()->UnRegisterOperationType(add), QZERR_UNKNOWNOPERATION);
    EXPECT_EQ(PM()->UnRegisterOperationType(QzGUID{0xF00, 0}), QZERR_UNKNOWNOPERATION);
    EXPECT_EQ(PM()->OperationCodeToName(code), nullptr);
    // A cleared slot keeps its GUID; the last cleared slot is reused.
    EXPECT_EQ(PM()->OperationGuidToCode(add), code);
    // Both slots are about to be cleared, and the order of reuse can only be seen if it is known
    // which of them is higher.
    ASSERT_GT(longCode, code);
    EXPECT_EQ(PM()->UnRegisterOperationType(QzGUID{0x10C, 1}), QZ_OK);
    // The higher slot is taken first and the lower one next. Types do the opposite and take the
    // lowest free slot.
    EXPECT_EQ(PM()->RegisterOperationType(QzGUID{0xADD, 3}, "Again"), longCode);
    EXPECT_EQ(PM()->RegisterOperationType(QzGUID{0xADD, 4}, "Once more"), code);
    // Removal also works by name. Both slots are left cleared, so later operations take them
    // before the table grows.
    EXPECT_EQ(PM()->UnRegisterOperationType("Again"), QZ_OK);
    EXPECT_EQ(PM()->UnRegisterOperationType("Once more"), QZ_OK);
}

// A lookup first tries the types as given and then puts parents in their place. One row on Float
// thus serves Angle and Percentage too.
TEST(ParamsRegistry, FunctionLookupClimbsParentTypes) {
    QzGUID add = Op("Addition Test", 0x1001);
    ASSERT_EQ(Row(add, "Float", "Float", "Float", F), QZ_OK);
    EXPECT_EQ(Find(add, "Float", "Float", "Float"), &F);
    EXPECT_EQ(Find(add, "Float", "Angle", "Percentage"), &F);
    // The result type climbs as well: a caller that wants an Angle may get a function registered
    // for Float.
    EXPECT_EQ(Find(add, "Angle", "Angle", "Angle"), &F);
    // Integer is a root type of its own. Its parents do not lead to Float, so there is no match,
    // even though both take 4 bytes.
    EXPECT_EQ(Find(add, "Float", "Integer", "Float"), nullptr);
    EXPECT_EQ(Find(add, "Float", "Vector", "Null Param"), nullptr);

    // With rows for (res, A', p2) and (res, p1, B'), the generalised first
    // input wins.
    QzGUID mix = Op("Mix Test", 0x1002);
    ASSERT_EQ(Row(mix, "Float", "Float", "Percentage", G), QZ_OK);
    ASSERT_EQ(Row(mix, "Float", "Angle", "Float", H), QZ_OK);
    EXPECT_EQ(Find(mix, "Float", "Angle", "Percentage"), &G);

    // A more specific row replaces the climb; registering again replaces.
    ASSERT_EQ(Row(add, "Float", "Angle", "Angle", G), QZ_OK);
    EXPECT_EQ(Find(add, "Float", "Angle", "Angle"), &G);
    ASSERT_EQ(Row(add, "Float", "Angle", "Angle", H), QZ_OK);
    EXPECT_EQ(Find(add, "Float", "Angle", "Angle"), &H);

    // Unregistering a function falls back to the parents.
    QzGUID r = Guid("Float"), a = Guid("Angle");
    // The row for Angle and Angle now has no function, and the lookup must pass over it and climb
    // on to the Float row instead of answering null.
    EXPECT_EQ(PM()->UnRegisterOperationFunction(add, r, a, a), QZ_OK);
    EXPECT_EQ(Find(add, "Float", "Angle", "Angle"), &F);
    QzGUID v = Guid("Vector");
    // The three calls miss in turn on the first input, the second input and the result. Each miss
    // gives the same error, and removal does not climb to parent types.
    EXPECT_EQ(PM()->UnRegisterOperationFunction(add, r, v, a), QZERR_OPERATIONNOTIMPLEMENTED);
    EXPECT_EQ(PM()->UnRegisterOperationFunction(add, r, a, v), QZERR_OPERATIONNOTIMPLEMENTED);
    EXPECT_EQ(PM()->UnRegisterOperationFunction(add, v, a, a), QZERR_OPERATIONNOTIMPLEMENTED);
    QzGUID unknown{0x5555, 0};
    EXPECT_EQ(PM()->UnRegisterOperationFunction(unknown, r, a, a), QZERR_UNKNOWNOPERATION);
    EXPECT_EQ(PM()->RegisterOperationFunction(unknown, r, a, a, F), QZERR_UNKNOWNOPERATION);
    // The lookup reports an unknown operation only by a null function, the same as a missing row.
    EXPECT_EQ(PM()->GetOperationFunction(unknown, r, a, a), nullptr);
}

TEST(ParamsRegistry, FunctionLookupTriesTheResultsParentFirstAtEachStep) {
    // An "Angle" result of an "Angle" and a "Percentage", all three derived
    // from "Float", with two rows: the first one the climb reaches answers.
    struct Row2 {
        const char* res;
        const char* p1;
        const char* p2;
    };
    // Written as result, first input, second input, the pairs chain into one order for this query:
    // Float Float Float, then Angle Float Float, Float Float Percentage, Angle Float Percentage,
    // Float Angle Float and last Angle Angle Float. A row with both inputs generalised thus wins
    // over one that generalises a single input, and a generalised result wins over the exact one.
    const struct {
        Row2 first, second;
    } cases[] = {
        {{"Float", "Float", "Float"}, {"Angle", "Float", "Float"}},
        {{"Float", "Float", "Percentage"}, {"Angle", "Float", "Percentage"}},
        {{"Float", "Angle", "Float"}, {"Angle", "Angle", "Float"}},
        {{"Angle", "Float", "Percentage"}, {"Float", "Angle", "Float"}},
        {{"Angle", "Float", "Float"}, {"Float", "Float", "Percentage"}},
    };
    std::uint32_t word = 0x1100;
    for (const auto& c : cases) {
        SCOPED_TRACE(word);
        const std::string name = "Climb Test " + std::to_string(word);
        // Each pair needs an operation of its own, with a new name and a new GUID, or rows from an
        // earlier pair would answer.
        QzGUID op = Op(name.c_str(), word++);
        // The row that must lose is registered first, so a lookup that simply took the oldest row
        // would return G and fail.
        ASSERT_EQ(Row(op, c.second.res, c.second.p1, c.second.p2, G), QZ_OK);
        ASSERT_EQ(Row(op, c.first.res, c.first.p1, c.first.p2, F), QZ_OK);
        EXPECT_EQ(Find(op, "Angle", "Angle", "Percentage"), &F);
    }
}

TEST(ParamsRegistry, ObjectRowsServeDeepDerivedTypesQuickly) {
    QzGUID near = Op("Near Test", 0x1003);
    ASSERT_EQ(Row(near, "Boolean", "3D Entity", "3D Entity", F), QZ_OK);
    // Two steps up on each side: Targeted Camera by way of Camera, and Targeted Light by way of
    // Light, both to 3D Entity.
    EXPECT_EQ(Find(near, "Boolean", "Targeted Camera", "Targeted Light"), &F);
    EXPECT_EQ(Find(near, "Boolean", "Character Body Part", "Curve Point"), &F);
    // A miss walks every combination of parents once.
    EXPECT_EQ(Find(near, "Targeted Camera", "Targeted Camera", "Character Body Part"), nullptr);
}

// Adds five rows out of order and checks that the first level of the operation, which is keyed by
// the first input, is sorted and still leads to the right functions.
TEST(ParamsRegistry, NodesStaySortedByUnsignedWords) {
    QzGUID op = Op("Sorted Test", 0x1004);
    QzOperationFunction fns[] = {F, G, H};
    // First words above 0x7FFFFFFF must sort after small ones.
    QzGUID keys[] = {{0x80000000, 0}, {0x00000001, 5}, {0x00000001, 0xFFFFFFFF}, {0xFFFFFFFF, 0}, {0x7FFFFFFF, 1}};
    for (int i = 0; i < 5; ++i) {
        QzGUID res = Guid("Float"), second = Guid("Null Param");
        // The keys belong to no registered type, and the rows are accepted all the same. The
        // functions go round as F, G, H, F, G.
        ASSERT_EQ(PM()->RegisterOperationFunction(op, res, keys[i], second, fns[i % 3]), QZ_OK);
    }
    QzOperationEntry* e = PM()->GetOperationEntry(PM()->OperationGuidToCode(op));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->NodeCount, 5);
    for (int i = 0; i + 1 < e->NodeCount; ++i) {
        const QzGUID& x = e->Nodes[i].Key;
        const QzGUID& y = e->Nodes[i + 1].Key;
        // The order is strict, so a key appears once. The second word decides when the first is
        // equal: {1, 5} comes before {1, 0xFFFFFFFF}, which a signed comparison would turn round
        // by reading the latter as -1.
        EXPECT_TRUE(x.d1 < y.d1 || (x.d1 == y.d1 && x.d2 < y.d2)) << i;
    }
    // Inserting in the middle moves nodes, so this confirms that each key kept its own function.
    for (int i = 0; i < 5; ++i) {
        QzGUID res = Guid("Float"), second = Guid("Null Param");
        EXPECT_EQ(PM()->GetOperationFunction(op, res, keys[i], second), fns[i % 3]) << i;
    }
}

// Lists the rows that parameters of given types could use, instead of picking one as the lookup
// does. For Angle and Percentage with an Angle result, both rows of the first operation fit.
TEST(ParamsRegistry, AvailableOperationsFollowTheParametersChains) {
    QzGUID add = Op("Avail Add", 0x1005);
    QzGUID sub = Op("Avail Sub", 0x1006);
    ASSERT_EQ(Row(add, "Float", "Float", "Float", F), QZ_OK);
    ASSERT_EQ(Row(add, "Angle", "Angle", "Float", G), QZ_OK);
    ASSERT_EQ(Row(sub, "Float", "Float", "Float", H), QZ_OK);
    ASSERT_EQ(Row(sub, "Integer", "Integer", "Integer", H), QZ_OK);
    QzParameterOut* res = Out("Angle");
    QzParameterIn* a = In("Angle");
    QzParameterIn* b = In("Percentage");

    // With no list the call only counts. The usual use is two calls, the first for the size and
    // the second to fill a list with at least that many places.
    EXPECT_EQ(PM()->GetAvailableOperationsDesc(add, res, a, b, nullptr), 2);
    std::vector<QzOperationDesc> list(2);
    ASSERT_EQ(PM()->GetAvailableOperationsDesc(add, res, a, b, list.data()), 2);
    // Chain order: the input's own type comes before its parent.
    EXPECT_EQ(list[0].P1Guid, Guid("Angle"));
    EXPECT_EQ(list[0].ResGuid, Guid("Angle"));
    EXPECT_EQ(list[0].Fct, &G);
    EXPECT_EQ(list[1].P1Guid, Guid("Float"));
    EXPECT_EQ(list[1].OpGuid, add);

    // Without a known operation every operation is scanned; a missing
    // parameter takes every node of its level.
    QzGUID none{0, 0};
    int all = PM()->GetAvailableOperationsDesc(none, nullptr, a, nullptr, nullptr);
    // At least two rows from Avail Add and one from Avail Sub; operations left by other cases may
    // add more.
    EXPECT_GE(all, 3);
    std::vector<QzOperationDesc> every(all);
    PM()->GetAvailableOperationsDesc(none, nullptr, a, nullptr, every.data());
    int forSub = 0;
    for (const QzOperationDesc& d : every) forSub += d.OpGuid == sub;
    // Of the two rows of Avail Sub only the Float one counts, since the chain from Angle does not
    // reach Integer.
    EXPECT_EQ(forSub, 1);

    // An unregistered function is still listed, with no function.
    QzGUID r = Guid("Angle"), p1 = Guid("Angle"), p2 = Guid("Float");
    ASSERT_EQ(PM()->UnRegisterOperationFunction(add, r, p1, p2), QZ_OK);
    ASSERT_EQ(PM()->GetAvailableOperationsDesc(add, res, a, b, list.data()), 2);
    // The count stays at 2 as well, so whoever uses the list has to check the function of an entry
    // before calling it.
    EXPECT_EQ(list[0].Fct, nullptr);
}

// Registers a type that takes part in rows as first input, second input and result, removes it,
// and counts what is left.
TEST(ParamsRegistry, UnregisteringATypeRemovesItsRows) {
    QZ_PARAMETER_TYPE t{};
    t.Guid = QzGUID{0xD0, 0xD0};
    t.DerivedFrom = Guid("Float");
    t.DefaultSize = 4;
    std::strcpy(t.TypeName, "Temp");
    ASSERT_EQ(QzRegisterParameterType(&t), QZ_OK);
    QzGUID op = Op("Temp Op", 0x1007);
    // Temp stands here as the second input, then as the result, then as the first input. The
    // fourth row does not use it and must survive.
    ASSERT_EQ(Row(op, "Float", "Float", "Temp", F), QZ_OK);
    ASSERT_EQ(Row(op, "Temp", "Float", "Float", G), QZ_OK);
    ASSERT_EQ(Row(op, "Float", "Temp", "Float", H), QZ_OK);
    ASSERT_EQ(Row(op, "Float", "Float", "Float", F), QZ_OK);
    EXPECT_EQ(PM()->GetAvailableOperationsDesc(op, nullptr, nullptr, nullptr, nullptr), 4);
    ASSERT_EQ(QzUnRegisterParameterType(t.Guid), QZ_OK);
    // Second- and third-level nodes go; the first-level node stays.
    EXPECT_EQ(PM()->GetAvailableOperationsDesc(op, nullptr, nullptr, nullptr, nullptr), 2);
    QzOperationEntry* e = PM()->GetOperationEntry(PM()->OperationGuidToCode(op));
    // The two first-level keys are Float and Temp. The two rows still listed are the one with Temp
    // as first input and the one with Float throughout, so rows can outlive a type that they name
    // as first input.
    EXPECT_EQ(e->NodeCount, 2);
}

// Freeing empties all three record tables but leaves the types in place; the rebuild then brings
// back the 17 built-in enums only.
TEST(ParamsRegistry, EngineEndKeepsTypesAndRebuildsOnlyTheBuiltInEnums) {
    const int enums = NbEnumDefined;
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE7D, 1}, "Late", "P=3"), QZ_OK);
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xE7D, 2}, "Late Flags", "Q=1"), QZ_OK);
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0xE7D, 3}, "Late Struct", "m", Guid("Float")), QZ_OK);
    ASSERT_EQ(NbEnumDefined, enums + 1);
    // The two steps the engine's end runs.
    QzFreeEnumDeclarations();
    EXPECT_EQ(NbEnumDefined, 0);
    EXPECT_EQ(NbFlagsDefined, 0);
    EXPECT_EQ(NbStructDefined, 0);
    // Has to follow the freeing: the built-in types keep their record indexes 0 to 16, and these
    // fit again only if the rebuild starts from an empty table.
    QzRebuildBuiltInEnumDeclarations();
    ASSERT_EQ(NbEnumDefined, 17);
    EXPECT_STREQ(Enums[0].Names[3], "-Y");
    EXPECT_STREQ(Enums[16].Names[23], "+-Curve");
    // The late types stay registered; without their records they read and
    // write as integers.
    QzParameterOut* late = Out("Late");
    ASSERT_NE(late, nullptr);
    // P was declared as 3, but the name went with the record. The text is read as a number, and
    // one that is no number gives 0.
    SetText(late, "P");
    EXPECT_EQ(ValueOf<int>(late), 0);
    SetText(late, "3");
    EXPECT_EQ(Text(late), "3");
    QzParameterOut* direction = Out("Direction");
    SetText(direction, "Z");
    // The built-in enum has its record again, so its item names still work.
    EXPECT_EQ(ValueOf<int>(direction), 5);
    QzParameterOut* lateStruct = Out("Late Struct");
    // A structure has no integer form to fall back on; without its record the text query answers
    // -1.
    EXPECT_EQ(lateStruct->GetStringValue(nullptr, 1), -1);
}

// The engine started again registers the types of its modules again: those
// whose records the end freed are declared anew, and none reads the record
// that a later declaration put in its old slot. Kept different on purpose:
// refusing the new declaration of a type that stays registered would leave
// it without a record of names and values for the rest of the run.
TEST(ParamsRegistry, TypesOfAnEndedEngineAreDeclaredAgainAtTheNextStart) {
    const QzGUID kind{0xE7E, 1}, marks{0xE7E, 2}, pair{0xE7E, 3}, fresh{0xE7E, 4};
    ASSERT_EQ(QzRegisterNewEnum(kind, "Kind Again", "Low=1,High=2"), QZ_OK);
    ASSERT_EQ(QzRegisterNewFlags(marks, "Marks Again", "A=1,B=2"), QZ_OK);
    ASSERT_EQ(QzRegisterNewStructure(pair, "Pair Again", "First,Second", Guid("Integer"), Guid("Float")), QZ_OK);
    // Kept to show later that declaring the enum again reuses its type and does not add a second
    // one.
    const int kindType = PM()->ParameterGuidToType(kind);
    // These two calls stand for the end of one engine run and the start of the next.
    QzFreeEnumDeclarations();
    QzRebuildBuiltInEnumDeclarations();

    // A type new to this start takes the first free slot; the old enum,
    // not yet declared again, reads its texts as integers, not through it.
    ASSERT_EQ(QzRegisterNewEnum(fresh, "Fresh", "Low=7"), QZ_OK);
    QzParameterOut* oldKind = Out("Kind Again");
    // The three possible readings give different numbers: 1 through the old record, 7 through that
    // of Fresh, and 0 as a plain integer. Only 0 shows that the type does not follow its old index
    // into a record that is no longer its own.
    SetText(oldKind, "Low");
    EXPECT_EQ(ValueOf<int>(oldKind), 0);

    // The GUID is in use, yet the call succeeds, because the type is of the same kind and its
    // record was freed.
    ASSERT_EQ(QzRegisterNewEnum(kind, "Kind Again", "Low=1,High=2"), QZ_OK);
    ASSERT_EQ(QzRegisterNewFlags(marks, "Marks Again", "A=1,B=2"), QZ_OK);
    ASSERT_EQ(QzRegisterNewStructure(pair, "Pair Again", "First,Second", Guid("Integer"), Guid("Float")), QZ_OK);
    // The same types, not new ones.
    EXPECT_EQ(PM()->ParameterGuidToType(kind), kindType);
    QzParameterOut* k = Out("Kind Again");
    SetText(k, "High");
    EXPECT_EQ(ValueOf<int>(k), 2);
    QzParameterOut* m = Out("Marks Again");
    SetText(m, "B");
    EXPECT_EQ(ValueOf<int>(m), 2);
    QzParameterOut* p = Out("Pair Again");
    // Two members at 4 bytes each.
    EXPECT_EQ(p->GetDataSize(), 8);
    // The member values are separated by semicolons, in the order of declaration: 3 for the
    // Integer, 0.5 for the Float.
    SetText(p, "3;0.5");
    EXPECT_EQ(Text(p), "3;0.5");
    // Built-in enums keep their records.
    QzParameterOut* direction = Out("Direction");
    SetText(direction, "Z");
    EXPECT_EQ(ValueOf<int>(direction), 5);

    // Declared once per start: a second declaration, or one of another
    // kind, is refused as before.
    struct Case {
        const char* what;
        QZERROR result;
    };
    // The registrations run while this array is being built, in the order written; the loop below
    // only looks at their results.
    const Case cases[] = {
        {"enum again", QzRegisterNewEnum(kind, "Kind Again", "Low=1")},
        {"flags again", QzRegisterNewFlags(marks, "Marks Again", "A=1")},
        {"structure again", QzRegisterNewStructure(pair, "Pair Again", "First", Guid("Integer"))},
        {"enum as flags", QzRegisterNewFlags(kind, "Kind Again", "Low=1")},
        {"built-in enum", QzRegisterNewEnum(Guid("Direction"), "Direction", "X=1")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, QZERR_GUIDINUSE) << c.what;
    QzFreeEnumDeclarations();
    QzRebuildBuiltInEnumDeclarations();
    // With the record freed again the GUID is still bound to its kind: an enum may be declared
    // again as an enum, but not as a structure.
    EXPECT_EQ(QzRegisterNewStructure(kind, "Kind Again", "First", Guid("Integer")), QZERR_GUIDINUSE);
}

// The question covers types and operations alike, so a GUID counts as taken as soon as either
// registry holds it.
TEST(ParamsRegistry, GuidsInUseByTypesAndOperations) {
    EXPECT_EQ(QzParameterManagerUsesGuid(Guid("Camera")), 1);
    EXPECT_EQ(QzParameterManagerUsesGuid(QzGUID{0x0DD, 0xBA11}), 0);
    ASSERT_GE(PM()->RegisterOperationType(QzGUID{0x0DD, 0xBA11}, "Odd Ball"), 0);
    EXPECT_EQ(QzParameterManagerUsesGuid(QzGUID{0x0DD, 0xBA11}), 1);
}
