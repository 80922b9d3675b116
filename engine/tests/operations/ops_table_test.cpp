// The built-in operation types, their codes and their function rows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "OpsTestSupport.h"
#include "WyBbox.h"
#include "WyColor.h"

using namespace opstest;

namespace {

QzParameterManager* PM() { return QzGetParameterManager(); }

// One expected operation type. The three fields are checked against each other through the
// manager's lookups, GUID to code and code to name, so a wrong value in one of them shows up as a
// failed case.
struct Named {
    int code;
    const char* name;
    // Two halves, d1 and d2, and only the pair identifies a type. GetZ Matrix, Get Dir, Get Up and
    // Get Right all have d1 0x48C20DED and differ in d2.
    QzGUID guid;
};

}  // namespace

// Codes are handed out by position, so this pins the order as well as the contents: a type
// inserted in the middle would shift the code of each later one, and a type dropped would pull
// them down. With one new type placed before Get Volume, that name would answer 29 in place of 28
// and the cases from there on would fail.
TEST(OpsTable, TypesTakeTheirCodesInRegistrationOrder) {
    // At least, not exactly: types registered after the built-in ones raise the count and take
    // codes from 132 up, which the cases below don't cover.
    EXPECT_GE(PM()->GetOperationTypesCount(), QZOP_BUILTIN_COUNT);
    EXPECT_EQ(PM()->OperationNameToCode("Get Volume"), 28);
    // The names are the registered ones letter for letter, with spellings such as Substraction and
    // Get Clobal Characters and the trailing space that two of them have. Changing one here makes
    // its case fail, because the comparison is exact.
    const Named cases[] = {
        {0, "Square Root", {0x5AF143AA, 0x24751D48}},
        {1, "Sinus", {0x7EC428B2, 0x5B8F0AD1}},
        {2, "Get Referentiel Scene", {0x48DDEA00, 0xFED405A0}},
        {3, "Get Curve Point", {0x4E9426C2, 0x04E50E5F}},
        {4, "Cosinus", {0x51D66B9A, 0x03514475}},
        {5, "Tangente", {0x31E02E80, 0x7475246B}},
        {6, "Arc Tangente", {0x30547441, 0x611F682C}},
        {7, "Addition", {0x33CC6B49, 0x3589282B}},
        {8, "Substraction", {0x67641171, 0x6499077A}},
        {9, "Multiplication", {0x38996B85, 0x334E35C2}},
        {10, "Spheric To Cartesian", {0x078D5EF5, 0x0A012012}},
        {11, "Division", {0x748C3502, 0x0FEA0CF1}},
        {12, "Inferior", {0x74A36EF4, 0x61262B24}},
        {13, "Inferior or Equal", {0x287F6201, 0x7FC624CA}},
        {14, "Maximum", {0x7C2E01A8, 0x6E702206}},
        {15, "Minimum", {0x6EA214CB, 0x43BE6B56}},
        {16, "Equal", {0x6C62476B, 0x7A922973}},
        {17, "Not Equal", {0xCF50ABBB, 0x0B50A0C8}},
        {18, "Set Value", {0x428009B4, 0x1CAA5C78}},
        {19, "Random", {0x3DCB6039, 0x7B744E45}},
        {20, "And", {0x4A450980, 0x6B230426}},
        {21, "Or", {0x26D81CC1, 0x340273B0}},
        {22, "Xor", {0x014405EB, 0x2E087EEC}},
        {23, "Not", {0x0E5C02E8, 0x3AAD7BB8}},
        {24, "Inverse", {0x7C27550B, 0x32A32E99}},
        {25, "Get Name", {0x5939156E, 0x62AB3472}},
        {26, "Get ID", {0x4EE13D44, 0x0A2C0241}},
        {27, "Is Object USed", {0x78D43C3A, 0x027D7A26}},
        {28, "Get Volume", {0x144C1161, 0x0AB87CB4}},
        {29, "Get Object By Name", {0x599203F6, 0x23B06096}},
        {30, "Get Geometric Center", {0x6A8C4838, 0x7B026566}},
        {31, "Get Bounding Box", {0x31A7649F, 0x305E5164}},
        {32, "Get Diffuse Color", {0x0F9E20CC, 0x6EA10A47}},
        {33, "Get Ambient Color", {0x62280787, 0x1E5A3CB9}},
        {34, "Get Specular Color", {0x5C7D536D, 0x439E65E3}},
        {35, "Get Emissive Color", {0x13684596, 0x0AB57F34}},
        {36, "Get Texture", {0x0F9E4F74, 0x0D14175E}},
        {37, "Get Width", {0x5A4E13FE, 0x628B7CA2}},
        {38, "Get Height", {0x37F9040E, 0x52C05C4E}},
        {39, "Get Slot Count", {0x05841A08, 0x3ADC7B84}},
        {40, "Get Material", {0x6B8C78BD, 0x7B846D3C}},
        {41, "Get Parent", {0x5BF9718F, 0x030B698C}},
        {42, "Get Children", {0x0DD635D5, 0x47E62A28}},
        {43, "Get Referentiel Place", {0x6B603781, 0x47607025}},
        {44, "Get Distance", {0x265C7D00, 0x5C8F1702}},
        {45, "Is Collision", {0x66AE6C61, 0x038658E8}},
        {46, "Get World Matrix", {0x472851BA, 0x5CCC2831}},
        {47, "Get Local Matrix", {0x14A024C7, 0x050D4228}},
        {48, "Get Objects in Box ", {0x034551D5, 0x15105F0F}},
        {49, "Get Target", {0x4E3309DE, 0x5DE92367}},
        {50, "Pick Object", {0x028E497B, 0x3DB86786}},
        {51, "Get Range", {0x0D2929E5, 0x66F121DE}},
        {52, "Get Field Of View", {0x55BA1216, 0x1C255F06}},
        {53, "Get Roll Angle", {0x0A8B18B0, 0x526134F9}},
        {54, "Is a Floor", {0x21C00E02, 0x300E4C17}},
        {55, "Is a Wall", {0x6D226024, 0x4E591AD8}},
        {56, "Is an Obstacle", {0x51720DDB, 0x4B2B0FC8}},
        {57, "Get Character", {0x07FD40BE, 0x375C1CCF}},
        {58, "Get Animation", {0x1E705297, 0x352407B6}},
        {59, "Get Root", {0x28EE420C, 0x5AD223E7}},
        {60, "Get BodyParts", {0x5A605A7F, 0x2DC05974}},
        {61, "Get Kinematic Chain", {0x770C1332, 0x49861D5B}},
        {62, "Get Length", {0x556A69AF, 0x076E3F09}},
        {63, "Get Curve Position", {0x61323B67, 0x3A282F1C}},
        {64, "Get Curve Direction", {0x54BA6299, 0x51BF236D}},
        {65, "Is Curve Closed", {0x1C7F1A75, 0x7BCC3C4E}},
        {66, "Get Levels List", {0x73CD6989, 0x41D46C0D}},
        {67, "Get Clobal Characters", {0x06FA39D7, 0x4FE25C7D}},
        {68, "Get Global Objects ", {0x0FC659D5, 0x00B33208}},
        {69, "Get Places List", {0x62E22F4C, 0x7BA11C6B}},
        {70, "Get Scenes List", {0x78A0607D, 0x42AA3182}},
        {71, "Get Default Camera", {0x6A225869, 0x02A151AC}},
        {72, "Get Group Type", {0x429C3FF2, 0x0E4A4938}},
        {73, "Get X Position", {0x12926657, 0x6228322E}},
        {74, "Get Y Position", {0x389F72BD, 0x7AEF3482}},
        {75, "Get Z Position", {0x093D5158, 0x53EF47A0}},
        {76, "Get Text", {0x764E2B8B, 0x6B430BAF}},
        {77, "Get Size", {0x54F52B51, 0x564C4812}},
        {78, "Get Type", {0x35AA0DDB, 0x7A5E3335}},
        {79, "Get Color", {0x75445DF6, 0x3570366B}},
        {80, "Is Playing", {0x57FB4AC0, 0x44BA29C1}},
        {81, "Get Pitch", {0x4B600CE3, 0xF0526471}},
        {82, "Get Position", {0x4BC87AEA, 0x6B5B643E}},
        {83, "Get Matrix", {0x35EA4F7A, 0x631B0CA0}},
        {84, "GetX Matrix", {0x48C20DEF, 0xFECD00A0}},
        {85, "GetY Matrix", {0x48C20DEE, 0xFEC200AD}},
        {86, "GetZ Matrix", {0x48C20DED, 0xFEC20DA0}},
        {87, "Get Dir", {0x48C20DED, 0xFED12252}},
        {88, "Get Up", {0x48C20DED, 0xFED12457}},
        {89, "Get Right", {0x48C20DED, 0xF15A5781}},
        {90, "Get Element", {0x660F5C52, 0x0ADF7BE9}},
        {91, "Get Radius", {0x0AE164FF, 0x3A735FE9}},
        {92, "Get Count", {0x44DF6F61, 0x5F8F55C8}},
        {93, "Cross Product", {0x3BE05DF3, 0x143A49E0}},
        {94, "Dot Product", {0x229F54E2, 0x751350BD}},
        {95, "Get Mouse Position", {0x06EA0201, 0x680E3A62}},
        {96, "Get Mouse X", {0x53C51ABE, 0x0EBA68DE}},
        {97, "Get Mouse Y", {0x27AF3C9F, 0x0DBC4EB3}},
        {98, "Get Screen Origin", {0x2225467A, 0x295E223C}},
        {99, "Superior", {0x05B92E50, 0x5FC91D82}},
        {100, "Superior or Equal", {0x16581103, 0x0A1977BB}},
        {101, "Is Derived From", {0x6AB94F5A, 0x1A6376A9}},
        {102, "Is Visible", {0x0A547387, 0x410851AF}},
        {103, "Opposite", {0x599C2CB6, 0x3E7D4DE8}},
        {104, "Set Red", {0x48CDCA00, 0xFECDC5A0}},
        {105, "Set Green", {0x48CDDA00, 0xFECDD5A0}},
        {106, "Set Blue", {0x48CDEA00, 0xFECDE5A0}},
        {107, "Set Alpha", {0x48C10000, 0xFEC100A0}},
        {108, "Rainbow Color", {0x48CDFA00, 0xFECDF5A0}},
        {109, "Get Angle", {0x48C20000, 0xFEC200A0}},
        {110, "Normalize", {0x35CC27A6, 0x25D2209D}},
        {111, "Reflect", {0x538727E4, 0x1FC54E78}},
        {112, "Absolute Value", {0x1ADA7470, 0x62097629}},
        {113, "Is Vector in Bbox", {0x540E1450, 0x593F1692}},
        {114, "Get Current", {0x6A5C5061, 0x5EFE7428}},
        {115, "Get Magnitude", {0x68FD46F9, 0x26E07E46}},
        {116, "Get Pos From Matrix", {0x0CD9471A, 0x52D93818}},
        {117, "Get Scale From Matrix", {0x06B94737, 0x20D32C21}},
        {118, "Get Scale", {0x25991E7E, 0x32CC55E7}},
        {119, "Get BodyPart", {0x513666B8, 0x24FB34CF}},
        {120, "Contain String", {0x5E866012, 0x5860306D}},
        {121, "Get Script Count", {0x551C20BA, 0x20DA6D50}},
        {122, "Get Script", {0x250020D4, 0x10D51B91}},
        {123, "Is Child Of", {0x08333942, 0x00973FD1}},
        {124, "Is Body Part Of", {0x4E084898, 0x52E37010}},
        {125, "Transform", {0x38865F64, 0x5EC70752}},
        {126, "Transform Vector", {0x5FD15589, 0x6652037F}},
        {127, "Inverse Transform", {0x09AE53F3, 0x0DC769D6}},
        {128, "Inverse Transform Vector", {0x72213B67, 0x52FB2B56}},
        {129, "Dynamic Cast", {0x39697E76, 0x538376EC}},
        {130, "Symmetry", {0x2E3D0A30, 0x0CB14B58}},
        {131, "GetMaterialList", {0x765F7AA3, 0x33D679B2}},
    };
    // Ties the table to the constant: codes 0 to 131 make 132 entries. A type added to the
    // built-in count without a case here stops the test at once, before a loop that would pass
    // without looking at the new type.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(QZOP_BUILTIN_COUNT));
    for (const Named& c : cases) {
        SCOPED_TRACE(c.name);
        // The two lookups go in opposite directions. GUID to code proves that the identity lands
        // at its place, and code to name proves that the same place carries the expected text;
        // together they tie all three fields to one entry.
        EXPECT_EQ(PM()->OperationGuidToCode(c.guid), c.code);
        EXPECT_STREQ(PM()->OperationCodeToName(c.code), c.name);
    }
    // Every built-in code holds a distinct GUID: "Get Volume" offered twice
    // made no second type.
    std::set<std::pair<std::uint32_t, std::uint32_t>> guids;
    for (int code = 0; code < QZOP_BUILTIN_COUNT; ++code) {
        QzGUID g = PM()->OperationCodeToGuid(code);
        // A set drops repeats, so two codes with the same GUID would leave it one short, at 131.
        // Both halves are in the key because d1 alone would fold codes 86 to 89 into a single
        // entry.
        guids.insert({g.d1, g.d2});
    }
    EXPECT_EQ(guids.size(), 132u);
    // The registered name ends in a space. Without it the lookup finds nothing and returns the
    // error code rather than a near match, so callers have to pass the name exactly as registered.
    EXPECT_EQ(PM()->OperationNameToCode("Get Objects in Box"), QZERR_UNKNOWNOPERATION);
}

// A type can be registered, with a code, a name and a GUID, and still have no function row to
// compute it. This test sorts the 132 types into 23 without rows and 132 - 23 = 109 with at least
// one, and catches a type that changes sides in either direction.
TEST(OpsTable, TwentyThreeTypesHaveNoRowAndTheRestHaveRows) {
    // Matched against the registered names, so spellings and trailing spaces have to stay as they
    // are. When a listed type gains its first row, its name leaves this set, both counts of 23 go
    // down, and the row goes into the table of the next test.
    const std::set<std::string> rowless = {"Get Referentiel Scene",
                                           "Get ID",
                                           "Is Object USed",
                                           "Get Texture",
                                           "Get Material",
                                           "Get Referentiel Place",
                                           "Get Objects in Box ",
                                           "Get Roll Angle",
                                           "Is a Floor",
                                           "Is a Wall",
                                           "Is an Obstacle",
                                           "Get Kinematic Chain",
                                           "Get Curve Direction",
                                           "Is Curve Closed",
                                           "Get Levels List",
                                           "Get Clobal Characters",
                                           "Get Global Objects ",
                                           "Get Places List",
                                           "Get Scenes List",
                                           "Get Default Camera",
                                           "Get Group Type",
                                           "Is Playing",
                                           "Get Matrix"};
    // A set swallows a name listed twice, so the size check makes sure that 23 different names are
    // present.
    ASSERT_EQ(rowless.size(), 23u);
    int without = 0;
    // Covers the built-in codes only; types registered later are free to have rows or not.
    for (int code = 0; code < QZOP_BUILTIN_COUNT; ++code) {
        QzOperationEntry* e = PM()->GetOperationEntry(code);
        // Stops the test here because the next lines read through the pointer.
        ASSERT_NE(e, nullptr);
        bool none = e->NodeCount == 0;
        // Both sides are bools, so one comparison covers both mistakes: a listed type with rows
        // gives false against true, and an unlisted type without rows gives true against false.
        // The set's count is 0 or 1, since a set holds a name once.
        EXPECT_EQ(none, rowless.count(e->Name) == 1) << e->Name;
        without += none;
    }
    // Catches what the loop can't: a name in the set that belongs to no registered type. With 22
    // real names and one such, each comparison could hold, but this sum would be 22.
    EXPECT_EQ(without, 23);
}

// Compares the registered rows with the table as two sets, in both directions, so a missing and an
// unexpected row each fail. Where a row sits in its operation and which function it calls play no
// part. The order of the inputs does: Substraction has a Float row from Integer and Float, while
// Addition has Float rows only with a Float first.
TEST(OpsTable, EveryBuiltInRowIsRegisteredAndNoOther) {
    // (operation, result, first input, second input), types by their
    // registered names.
    const std::array<const char*, 4> rows[] = {
        {{"Square Root", "Float", "Float", "Null Param"}},
        {{"Sinus", "Float", "Float", "Null Param"}},
        {{"Get Curve Point", "Curve Point", "Curve", "Integer"}},
        {{"Cosinus", "Float", "Float", "Null Param"}},
        {{"Tangente", "Float", "Float", "Null Param"}},
        {{"Arc Tangente", "Float", "Float", "Null Param"}},
        {{"Addition", "Float", "Float", "Float"}},
        {{"Addition", "Float", "Float", "Integer"}},
        {{"Addition", "Integer", "Integer", "Integer"}},
        {{"Addition", "Integer", "Integer", "Float"}},
        {{"Addition", "Vector", "Vector", "Vector"}},
        {{"Addition", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"Addition", "Matrix", "Matrix", "Matrix"}},
        {{"Addition", "Color(r,g,b,a)", "Color(r,g,b,a)", "Color(r,g,b,a)"}},
        {{"Addition", "String", "String", "String"}},
        {{"Addition", "Box", "Box", "Box"}},
        {{"Addition", "Boolean", "Object Array", "Basic Object"}},
        {{"Substraction", "Float", "Float", "Float"}},
        {{"Substraction", "Float", "Float", "Integer"}},
        {{"Substraction", "Float", "Integer", "Float"}},
        {{"Substraction", "Integer", "Integer", "Integer"}},
        {{"Substraction", "Integer", "Integer", "Float"}},
        {{"Substraction", "Integer", "Float", "Integer"}},
        {{"Substraction", "Vector", "Vector", "Vector"}},
        {{"Substraction", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"Substraction", "Matrix", "Matrix", "Matrix"}},
        {{"Substraction", "Color(r,g,b,a)", "Color(r,g,b,a)", "Color(r,g,b,a)"}},
        {{"Substraction", "Box", "Box", "Box"}},
        {{"Substraction", "Boolean", "Object Array", "Basic Object"}},
        {{"Multiplication", "Float", "Float", "Float"}},
        {{"Multiplication", "Float", "Float", "Integer"}},
        {{"Multiplication", "Integer", "Integer", "Integer"}},
        {{"Multiplication", "Integer", "Integer", "Float"}},
        {{"Multiplication", "Vector", "Vector", "Vector"}},
        {{"Multiplication", "Vector", "Vector", "Float"}},
        {{"Multiplication", "Vector", "Vector", "Matrix"}},
        {{"Multiplication", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"Multiplication", "Vector 2D", "Vector 2D", "Float"}},
        {{"Multiplication", "Matrix", "Matrix", "Matrix"}},
        {{"Multiplication", "Matrix", "Matrix", "Float"}},
        {{"Multiplication", "Color(r,g,b,a)", "Float", "Color(r,g,b,a)"}},
        {{"Spheric To Cartesian", "Vector", "Float", "Float"}},
        {{"Division", "Float", "Float", "Float"}},
        {{"Division", "Float", "Float", "Integer"}},
        {{"Division", "Float", "Integer", "Float"}},
        {{"Division", "Integer", "Integer", "Integer"}},
        {{"Division", "Integer", "Integer", "Float"}},
        {{"Division", "Integer", "Float", "Integer"}},
        {{"Division", "Vector", "Vector", "Vector"}},
        {{"Division", "Vector", "Vector", "Float"}},
        {{"Division", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"Division", "Vector 2D", "Vector 2D", "Float"}},
        {{"Division", "Matrix", "Matrix", "Matrix"}},
        {{"Inferior", "Boolean", "Float", "Float"}},
        {{"Inferior", "Boolean", "Float", "Integer"}},
        {{"Inferior", "Boolean", "Integer", "Float"}},
        {{"Inferior", "Boolean", "Integer", "Integer"}},
        {{"Inferior or Equal", "Boolean", "Float", "Float"}},
        {{"Inferior or Equal", "Boolean", "Float", "Integer"}},
        {{"Inferior or Equal", "Boolean", "Integer", "Float"}},
        {{"Inferior or Equal", "Boolean", "Integer", "Integer"}},
        {{"Maximum", "Float", "Float", "Float"}},
        {{"Maximum", "Float", "Float", "Integer"}},
        {{"Maximum", "Integer", "Integer", "Integer"}},
        {{"Maximum", "Integer", "Integer", "Float"}},
        {{"Maximum", "Vector", "Vector", "Vector"}},
        {{"Maximum", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"Minimum", "Float", "Float", "Float"}},
        {{"Minimum", "Float", "Float", "Integer"}},
        {{"Minimum", "Integer", "Integer", "Integer"}},
        {{"Minimum", "Integer", "Integer", "Float"}},
        {{"Minimum", "Vector", "Vector", "Vector"}},
        {{"Minimum", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"Equal", "Boolean", "Boolean", "Boolean"}},
        {{"Equal", "Boolean", "Float", "Float"}},
        {{"Equal", "Boolean", "Integer", "Integer"}},
        {{"Equal", "Boolean", "Integer", "Float"}},
        {{"Equal", "Boolean", "String", "String"}},
        {{"Equal", "Boolean", "Basic Object", "Basic Object"}},
        {{"Equal", "Boolean", "Matrix", "Matrix"}},
        {{"Equal", "Boolean", "Vector", "Vector"}},
        {{"Equal", "Boolean", "Vector 2D", "Vector 2D"}},
        {{"Not Equal", "Boolean", "Float", "Float"}},
        {{"Not Equal", "Boolean", "Integer", "Integer"}},
        {{"Not Equal", "Boolean", "Integer", "Float"}},
        {{"Set Value", "Float", "Float", "Null Param"}},
        {{"Set Value", "Float", "Integer", "Null Param"}},
        {{"Set Value", "Integer", "Integer", "Null Param"}},
        {{"Set Value", "Integer", "Float", "Null Param"}},
        {{"Set Value", "Boolean", "Boolean", "Null Param"}},
        {{"Set Value", "Vector", "Vector", "Null Param"}},
        {{"Set Value", "Vector 2D", "Vector 2D", "Null Param"}},
        {{"Set Value", "Vector 2D", "Float", "Float"}},
        {{"Set Value", "Vector 2D", "Integer", "Integer"}},
        {{"Set Value", "Matrix", "Matrix", "Null Param"}},
        {{"Set Value", "Color(r,g,b,a)", "Color(r,g,b,a)", "Null Param"}},
        {{"Set Value", "String", "String", "Null Param"}},
        {{"Set Value", "String", "Integer", "Null Param"}},
        {{"Set Value", "Boolean", "Float", "Null Param"}},
        {{"Set Value", "Boolean", "Integer", "Null Param"}},
        {{"Set Value", "Integer", "Boolean", "Null Param"}},
        {{"Set Value", "Float", "Boolean", "Null Param"}},
        {{"Random", "Float", "Float", "Float"}},
        {{"Random", "Integer", "Integer", "Integer"}},
        {{"Random", "Boolean", "Null Param", "Null Param"}},
        {{"Random", "Vector", "Null Param", "Null Param"}},
        {{"Random", "Vector 2D", "Null Param", "Null Param"}},
        {{"Random", "Color(r,g,b,a)", "Null Param", "Null Param"}},
        {{"And", "Integer", "Integer", "Integer"}},
        {{"And", "Boolean", "Boolean", "Boolean"}},
        {{"Or", "Boolean", "Boolean", "Boolean"}},
        {{"Xor", "Boolean", "Boolean", "Boolean"}},
        {{"Not", "Boolean", "Boolean", "Null Param"}},
        {{"Inverse", "Float", "Float", "Null Param"}},
        {{"Inverse", "Float", "Integer", "Null Param"}},
        {{"Inverse", "Integer", "Float", "Null Param"}},
        {{"Inverse", "Vector", "Vector", "Null Param"}},
        {{"Inverse", "Vector 2D", "Vector 2D", "Null Param"}},
        {{"Inverse", "Matrix", "Matrix", "Null Param"}},
        {{"Inverse", "Color(r,g,b,a)", "Color(r,g,b,a)", "Null Param"}},
        {{"Get Name", "String", "Basic Object", "Null Param"}},
        {{"Get Volume", "Float", "Wave Sound", "Null Param"}},
        {{"Get Object By Name", "Basic Object", "String", "Null Param"}},
        {{"Get Geometric Center", "Vector", "3D Entity", "Null Param"}},
        {{"Get Geometric Center", "Vector", "Box", "Null Param"}},
        {{"Get Bounding Box", "Box", "3D Entity", "Null Param"}},
        {{"Get Bounding Box", "Box", "Mesh", "Null Param"}},
        {{"Get Diffuse Color", "Color(r,g,b,a)", "Material", "Null Param"}},
        {{"Get Ambient Color", "Color(r,g,b,a)", "Material", "Null Param"}},
        {{"Get Specular Color", "Color(r,g,b,a)", "Material", "Null Param"}},
        {{"Get Emissive Color", "Color(r,g,b,a)", "Material", "Null Param"}},
        {{"Get Width", "Integer", "Null Param", "Null Param"}},
        {{"Get Height", "Integer", "Null Param", "Null Param"}},
        {{"Get Width", "Integer", "Texture", "Null Param"}},
        {{"Get Height", "Integer", "Texture", "Null Param"}},
        {{"Get Width", "Integer", "2D Entity", "Null Param"}},
        {{"Get Height", "Integer", "2D Entity", "Null Param"}},
        {{"Get Slot Count", "Integer", "Texture", "Null Param"}},
        {{"Get Slot Count", "Integer", "2D Sprite", "Null Param"}},
        {{"Get Parent", "3D Entity", "3D Entity", "Null Param"}},
        {{"Get Children", "Object Array", "3D Entity", "Null Param"}},
        {{"Get Distance", "Float", "3D Entity", "3D Entity"}},
        {{"Get Distance", "Float", "Vector", "Vector"}},
        {{"Get Distance", "Float", "Vector 2D", "Vector 2D"}},
        {{"Get Distance", "Float", "2D Entity", "2D Entity"}},
        {{"Get Distance", "Vector", "3D Entity", "3D Entity"}},
        {{"Is Collision", "Boolean", "Box", "Box"}},
        {{"Is Collision", "Boolean", "Box", "3D Entity"}},
        {{"Is Collision", "Boolean", "3D Entity", "3D Entity"}},
        {{"Get World Matrix", "Matrix", "3D Entity", "Null Param"}},
        {{"Get Local Matrix", "Matrix", "3D Entity", "Null Param"}},
        {{"Get Target", "3D Entity", "Targeted Camera", "Null Param"}},
        {{"Get Target", "3D Entity", "Targeted Light", "Null Param"}},
        {{"Pick Object", "Basic Object", "Integer", "Integer"}},
        {{"Pick Object", "Basic Object", "Vector 2D", "Null Param"}},
        {{"Get Range", "Float", "Light", "Null Param"}},
        {{"Get Field Of View", "Float", "Camera", "Null Param"}},
        {{"Get Character", "Character", "3D Entity", "Null Param"}},
        {{"Get Animation", "Object Array", "Character", "Null Param"}},
        {{"Get Animation", "Object Animation", "3D Entity", "String"}},
        {{"Get Animation", "Animation", "Character", "String"}},
        {{"Get Root", "3D Entity", "Character", "Null Param"}},
        {{"Get BodyParts", "Object Array", "Character", "Null Param"}},
        {{"Get Length", "Float", "Curve", "Null Param"}},
        {{"Get Length", "Float", "2D Curve", "Null Param"}},
        {{"Get Length", "Float", "Animation", "Null Param"}},
        {{"Get Length", "Integer", "String", "Null Param"}},
        {{"Get Curve Position", "Vector", "Float", "Curve"}},
        {{"Get Curve Position", "Vector 2D", "Float", "2D Curve"}},
        {{"Get X Position", "Float", "3D Entity", "Null Param"}},
        {{"Get X Position", "Float", "Vector", "Null Param"}},
        {{"Get X Position", "Float", "Vector 2D", "Null Param"}},
        {{"Get Y Position", "Float", "3D Entity", "Null Param"}},
        {{"Get Y Position", "Float", "Vector", "Null Param"}},
        {{"Get Y Position", "Float", "Vector 2D", "Null Param"}},
        {{"Get Y Position", "Float", "2D Curve", "Float"}},
        {{"Get Z Position", "Float", "3D Entity", "Null Param"}},
        {{"Get Z Position", "Float", "Vector", "Null Param"}},
        {{"Get Text", "String", "Text Sprite", "Null Param"}},
        {{"Get Size", "Vector 2D", "2D Entity", "Null Param"}},
        {{"Get Type", "Integer", "Basic Object", "Null Param"}},
        {{"Get Type", "Object Identifier", "Basic Object", "Null Param"}},
        {{"Get Color", "Color(r,g,b,a)", "Light", "Null Param"}},
        {{"Get Pitch", "Float", "Wave Sound", "Null Param"}},
        {{"Get Position", "Vector", "3D Entity", "3D Entity"}},
        {{"Get Position", "Vector", "3D Entity", "Null Param"}},
        {{"Get Position", "Vector 2D", "2D Entity", "Null Param"}},
        {{"GetX Matrix", "Vector", "Matrix", "Null Param"}},
        {{"GetY Matrix", "Vector", "Matrix", "Null Param"}},
        {{"GetZ Matrix", "Vector", "Matrix", "Null Param"}},
        {{"Get Dir", "Vector", "3D Entity", "Null Param"}},
        {{"Get Up", "Vector", "3D Entity", "Null Param"}},
        {{"Get Right", "Vector", "3D Entity", "Null Param"}},
        {{"Get Element", "Basic Object", "Object Array", "Integer"}},
        {{"Get Element", "Basic Object", "Group", "Integer"}},
        {{"Get Radius", "Float", "3D Entity", "Null Param"}},
        {{"Get Count", "Integer", "Object Array", "Null Param"}},
        {{"Get Count", "Integer", "Array", "Null Param"}},
        {{"Get Count", "Integer", "Group", "Null Param"}},
        {{"Cross Product", "Vector", "Vector", "Vector"}},
        {{"Dot Product", "Float", "Vector", "Vector"}},
        {{"Dot Product", "Float", "Vector 2D", "Vector 2D"}},
        {{"Get Mouse Position", "Vector 2D", "Null Param", "Null Param"}},
        {{"Get Mouse X", "Integer", "Null Param", "Null Param"}},
        {{"Get Mouse Y", "Integer", "Null Param", "Null Param"}},
        {{"Get Screen Origin", "Vector 2D", "Null Param", "Null Param"}},
        {{"Superior", "Boolean", "Float", "Float"}},
        {{"Superior or Equal", "Boolean", "Float", "Float"}},
        {{"Superior", "Boolean", "Float", "Integer"}},
        {{"Superior or Equal", "Boolean", "Float", "Integer"}},
        {{"Superior", "Boolean", "Integer", "Float"}},
        {{"Superior or Equal", "Boolean", "Integer", "Float"}},
        {{"Superior", "Boolean", "Integer", "Integer"}},
        {{"Superior or Equal", "Boolean", "Integer", "Integer"}},
        {{"Is Derived From", "Boolean", "Basic Object", "Basic Object"}},
        {{"Is Visible", "Boolean", "3D Entity", "Null Param"}},
        {{"Is Visible", "Boolean", "2D Entity", "Null Param"}},
        {{"Opposite", "Float", "Float", "Null Param"}},
        {{"Opposite", "Integer", "Integer", "Null Param"}},
        {{"Opposite", "Boolean", "Boolean", "Null Param"}},
        {{"Opposite", "Vector", "Vector", "Null Param"}},
        {{"Opposite", "Vector 2D", "Vector 2D", "Null Param"}},
        {{"Set Red", "Color(r,g,b,a)", "Color(r,g,b,a)", "Float"}},
        {{"Set Green", "Color(r,g,b,a)", "Color(r,g,b,a)", "Float"}},
        {{"Set Blue", "Color(r,g,b,a)", "Color(r,g,b,a)", "Float"}},
        {{"Set Alpha", "Color(r,g,b,a)", "Color(r,g,b,a)", "Float"}},
        {{"Rainbow Color", "Color(r,g,b,a)", "Float", "Float"}},
        {{"Get Angle", "Float", "Vector", "Vector"}},
        {{"Get Angle", "Float", "Vector 2D", "Vector 2D"}},
        {{"Normalize", "Vector", "Vector", "Null Param"}},
        {{"Reflect", "Vector", "Vector", "Vector"}},
        {{"Absolute Value", "Float", "Float", "Null Param"}},
        {{"Absolute Value", "Integer", "Integer", "Null Param"}},
        {{"Is Vector in Bbox", "Boolean", "Vector", "3D Entity"}},
        {{"Get Current", "Mesh", "3D Entity", "Null Param"}},
        {{"Get Magnitude", "Float", "Vector", "Null Param"}},
        {{"Get Magnitude", "Float", "Vector 2D", "Null Param"}},
        {{"Get Pos From Matrix", "Vector", "Matrix", "Null Param"}},
        {{"Get Scale From Matrix", "Vector", "Matrix", "Null Param"}},
        {{"Get Scale", "Vector", "3D Entity", "Null Param"}},
        {{"Get BodyPart", "Character Body Part", "Character", "String"}},
        {{"Contain String", "Boolean", "String", "String"}},
        {{"Get Script Count", "Integer", "Behavioral Object", "Null Param"}},
        {{"Get Script", "Script", "Behavioral Object", "Integer"}},
        {{"Get Script", "Script", "Behavioral Object", "String"}},
        {{"Is Child Of", "Boolean", "3D Entity", "3D Entity"}},
        {{"Is Body Part Of", "Boolean", "Character Body Part", "Character"}},
        {{"Transform", "Vector", "Vector", "3D Entity"}},
        {{"Transform", "Vector 2D", "Vector", "3D Entity"}},
        {{"Transform Vector", "Vector", "Vector", "3D Entity"}},
        {{"Inverse Transform", "Vector", "Vector", "3D Entity"}},
        {{"Inverse Transform Vector", "Vector", "Vector", "3D Entity"}},
        {{"Dynamic Cast", "Behavioral Object", "Behavioral Object", "Null Param"}},
        {{"Symmetry", "Vector", "Vector", "Vector"}},
        {{"Symmetry", "Vector 2D", "Vector 2D", "Vector 2D"}},
        {{"GetMaterialList", "Object Array", "Mesh", "Null Param"}},
    };
    // A row's key is four GUIDs of two words each, in the order operation, result, first input,
    // second input. The three rows of Get Width share the words for operation, Integer and Null
    // Param and differ only in the first input, so the whole key is needed to tell them apart.
    std::set<std::array<std::uint32_t, 8>> expected;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r[0]) + " " + r[1] + "(" + r[2] + ", " + r[3] + ")");
        int code = PM()->OperationNameToCode(r[0]);
        // An unknown name gives a negative code, which must not go on to the code lookup below.
        // Zero is valid: it is the code of Square Root.
        ASSERT_GE(code, 0);
        QzGUID op = PM()->OperationCodeToGuid(code), res = Type(r[1]), p1 = Type(r[2]), p2 = Type(r[3]);
        // A null GUID would go into the key like a real one and fail much later as a missing row,
        // with no hint of the type name. Null Param is a registered type with a GUID of its own,
        // so rows with one input or none pass this check as well.
        ASSERT_FALSE(res.IsNull() || p1.IsNull() || p2.IsNull());
        expected.insert({op.d1, op.d2, res.d1, res.d2, p1.d1, p1.d2, p2.d1, p2.d2});
    }
    // Fewer than 256 would mean that a row is listed twice or that two type names resolve to the
    // same GUID, since the set merges equal keys. Adding or removing a row changes this number
    // too.
    ASSERT_EQ(expected.size(), 256u);

    // Every row of every operation, the built-in ones kept.
    QzGUID any{};
    // The first call passes no buffer and serves only to size the vector from the returned count;
    // the second call fills it. The two have to stay together, because a row registered in between
    // could need more room than found has. The null GUID and the null type filters ask for
    // everything.
    std::vector<QzOperationDesc> found(PM()->GetAvailableOperationsDesc(any, nullptr, nullptr, nullptr, nullptr));
    PM()->GetAvailableOperationsDesc(any, nullptr, nullptr, nullptr, found.data());
    std::set<std::array<std::uint32_t, 8>> registered;
    for (const QzOperationDesc& d : found) {
        int code = PM()->OperationGuidToCode(d.OpGuid);
        // Operations beyond the built-in ones may be registered in the same manager, with codes
        // from 132 up, and their rows would otherwise be reported as extra. The test for a
        // negative code leaves out a GUID that the lookup doesn't know.
        if (code >= 0 && code < QZOP_BUILTIN_COUNT)
            registered.insert({d.OpGuid.d1, d.OpGuid.d2, d.ResGuid.d1, d.ResGuid.d2, d.P1Guid.d1, d.P1Guid.d2,
                               d.P2Guid.d1, d.P2Guid.d2});
    }
    // First direction: a row in the table that the manager lacks. The first two words of the key
    // are the GUID of the operation, which the message turns back into its name.
    for (const auto& row : expected)
        EXPECT_EQ(registered.count(row), 1u)
            << "missing row of " << PM()->OperationCodeToName(PM()->OperationGuidToCode(QzGUID(row[0], row[1])));
    // Second direction: a built-in row the table doesn't know. The size check on expected can't
    // see this, so a newly registered row fails here until it is added above and the 256 is
    // raised.
    for (const auto& row : registered)
        EXPECT_EQ(expected.count(row), 1u)
            << "extra row of " << PM()->OperationCodeToName(PM()->OperationGuidToCode(QzGUID(row[0], row[1])));
}

// Neither GUID belongs to one of the 132 cases of the first test. The lookup must answer with a
// negative value for both, and the test asks only for the sign, not for a particular error code.
TEST(OpsTable, RefusedGuidsStayUnregistered) {
    EXPECT_LT(PM()->OperationGuidToCode(QzGUID{0x68EC3C11, 0x41F36A69}), 0);
    EXPECT_LT(PM()->OperationGuidToCode(QzGUID{0x19016E82, 0x13EA0F10}), 0);
}

// GetOperationFunction takes the operation, the result type and the two input types, in that
// order. The test goes through four kinds of answer: a row that matches exactly, a row reached
// through the parents of the given types, a row for one input with Null Param as the second, and
// null when the operation has no row.
TEST(OpsTable, LookupsFindRowsDirectlyThroughParentsAndWithNullSecond) {
    QzGUID f = Type("Float"), n = Type("Null Param");
    QzGUID op = QZOP_ADDITION;
    QzOperationFunction direct = PM()->GetOperationFunction(op, f, f, f);
    // Has to be non-null before it serves as the reference below, or two failed lookups would
    // compare equal.
    ASSERT_NE(direct, nullptr);
    QzGUID angle = Type("Angle"), pct = Type("Percentage");
    // The table has no Addition row for Angle and Percentage, so the lookup has to climb from each
    // of them to Float. Getting the very same function shows that it ends where the direct lookup
    // of Float, Float, Float does.
    EXPECT_EQ(PM()->GetOperationFunction(op, f, angle, pct), direct);

    QzGUID sqrtOp = QZOP_SQUARE_ROOT;
    // Square Root is registered with Null Param as its second input, and the lookup takes the same
    // GUID in that place.
    EXPECT_NE(PM()->GetOperationFunction(sqrtOp, f, f, n), nullptr);

    // "Not" and "Opposite" of a Boolean share one function.
    QzGUID b = Type("Boolean"), notOp = QZOP_NOT, oppOp = QZOP_OPPOSITE;
    // The two rows stay separate entries under their own operations; only the function pointer is
    // the same. A change to that function therefore changes both operations.
    EXPECT_EQ(PM()->GetOperationFunction(notOp, b, b, n), PM()->GetOperationFunction(oppOp, b, b, n));

    // A Camera finds the 3D Entity row.
    QzGUID v = Type("Vector"), cam = Type("Camera"), ent = Type("3D Entity"), pos = QZOP_GET_POSITION;
    // Get Position has no row of its own for a Camera, so the answer comes from the parent type.
    // For a 3D Entity there are two Vector rows, one with a second 3D Entity and one with Null
    // Param, and passing n asks for the latter.
    EXPECT_EQ(PM()->GetOperationFunction(pos, v, cam, n), PM()->GetOperationFunction(pos, v, ent, n));
    // Rules out that the comparison above held only because both lookups gave null.
    EXPECT_NE(PM()->GetOperationFunction(pos, v, ent, n), nullptr);

    QzGUID tex = QZOP_GET_TEXTURE, mat = Type("Material"), texture = Type("Texture");
    // Get Texture is one of the 23 types without rows: it has code 36 and a GUID, yet a Material
    // input and a Texture result lead to no function, and the lookup says so with null.
    EXPECT_EQ(PM()->GetOperationFunction(tex, texture, mat, n), nullptr);
}

// The gap between a type and its rows as seen by an operation object: it can be made for a type
// that has no row, and the failure shows only when it runs.
TEST(OpsTable, OperationWithoutRowReportsItsError) {
    // Both type names are registered ones that other rows use, so the missing row is the one thing
    // that can't be resolved for this operation.
    Op op(QZOP_GET_TEXTURE, "Texture", "Material");
    // Asserted first, so that the failure expected below comes from running the operation and not
    // from a missing object.
    ASSERT_NE(op.get(), nullptr);
    EXPECT_NE(op.Run(), QZ_OK);
}

// Neither A nor B is called in this test, so the inputs have no source and the sums are made from
// default values. The prior 7 is what gives the zeros a meaning: 0 + 0 = 0 has to overwrite it,
// while a run that wrote nothing would leave 7.
TEST(OpsTable, UnlinkedInputsReadTheTypeDefaults) {
    EXPECT_EQ(Op(QZOP_ADDITION, "Float", "Float", "Float").Prior(7.0f).Do<float>(), 0.0f);
    EXPECT_EQ(Op(QZOP_ADDITION, "Integer", "Integer", "Integer").Prior(7).Do<std::int32_t>(), 0);
    WyVector v = Op(QZOP_ADDITION, "Vector", "Vector", "Vector").Prior(WyVector(7, 7, 7)).Do<WyVector>();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    Wy2DVector v2 = Op(QZOP_ADDITION, "Vector 2D", "Vector 2D", "Vector 2D").Prior(Wy2DVector(7, 7)).Do<Wy2DVector>();
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    // Alpha counts too: the default color is zero in all four channels, not opaque black. An alpha
    // of 1 in each input would show up here as a nonzero sum.
    WyColor c = Op(QZOP_ADDITION, "Color(r,g,b,a)", "Color(r,g,b,a)", "Color(r,g,b,a)")
                    .Prior(WyColor{7, 7, 7, 7})
                    .Do<WyColor>();
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 0.0f);
    // The box is the one case whose default isn't zero, and it gets no prior value. The expected
    // result is an inverted box, with Max below Min, and a union keeps it that way: the larger of
    // -1000000 and -1000000 is -1000000. Adding corner by corner would give -2000000 and fail.
    WyBbox box = Op(QZOP_ADDITION, "Box", "Box", "Box").Do<WyBbox>();
    EXPECT_EQ(box.Max.x, -1000000.0f);
    EXPECT_EQ(box.Max.z, -1000000.0f);
    // Inverted corners suit a union, because the first point within that range replaces both: for
    // a coordinate of 5, the smaller of 1000000 and 5 is 5, and so is the larger of -1000000 and
    // 5.
    EXPECT_EQ(box.Min.y, 1000000.0f);
    EXPECT_EQ(box.Min.z, 1000000.0f);
}
