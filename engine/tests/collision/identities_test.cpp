// Every enumeration and structure type the started engine registers, its own
// and its managers' (collision, floor, grid), found by its GUID: its name,
// its kind, and every item's name and value or every member's name and type.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ManagerTestSupport.h"
#include "Qz2/QzParameterManager.h"

namespace {

using Items = std::vector<std::pair<std::string, int>>;

// "a=1,b=2" as its items.
Items Parse(const std::string& text) {
    Items items;
    size_t start = 0;
    while (start < text.size()) {
        // For "X=1,-X=2" the first comma is at 3, giving "X=1" and a next start of 4. No comma
        // follows, so the end of the text, 8, closes "-X=2", and the start of 9 ends the loop.
        // Empty text gives no items.
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        // The split is at the last equals sign, so a name may contain one itself. "+=1" becomes
        // the name "+" with the value 1, and spaces in names are kept.
        const size_t eq = item.rfind('=');
        // An item without a number makes std::stoi throw, so a mistyped table entry fails the test
        // instead of becoming a wrong expectation.
        items.emplace_back(item.substr(0, eq), std::stoi(item.substr(eq + 1)));
        start = comma + 1;
    }
    return items;
}

// Both tests only read what the engine registered while starting, so the fixture needs nothing
// beyond a running engine.
class Identities : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
    }
    colltest::Engine engine;
};

}  // namespace

TEST_F(Identities, EachEnumerationHasItsNameAndItems) {
    struct Case {
        QzGUID guid;
        const char* name;
        // Order is part of the expectation: the vectors are compared element by element, so items
        // registered in another order fail even when all names and values are present.
        Items items;
    };
    // Values are listed because they are not simply positions. Some lists start at 0 and others at
    // 1, and the text alignments are single bits from 1 to 64. Similar lists also differ: "Faces"
    // is 2 in the collision manager's precision but 0 in the floor manager's geometry, so the
    // numbers cannot be swapped between them. The plus and minus signs in the class list belong to
    // the names.
    const Case cases[] = {
        {{0x0286652D, 0x5EA709C2}, "Direction", Parse("X=1,-X=2,Y=3,-Y=4,Z=5,-Z=6")},
        {{0x3C2A6ACA, 0x6F0E5865},
         "Texture Blend Mode",
         Parse("Decal=1,Modulate=2,DecalAlpha=3,ModulateAlpha=4,DecalMask=5,ModulateMask=6,Copy=7,Add=8")},
        {{0x2BD753B3, 0x563E5165},
         "Filter Mode",
         Parse("Nearest=1,Linear=2,MipNearest=3,MipLinear=4,LinearMipNearest=5,LinearMipLinear=6")},
        {{0x089E28D4, 0x2EF031D2},
         "Blend Factor",
         Parse("Zero=1,One=2,Source Color=3,Inverse Source Color=4,Source Alpha=5,Inverse Source Alpha=6,"
               "Destination Alpha=7,Inverse Destination Alpha=8,Destination Color=9,Inverse Destination Color=10,"
               "Source Alpha Saturation=11,Both Source Alpha=12,Both Inverse Source Alpha=13")},
        {{0x2B0F1617, 0x53CE1B0E}, "Fill Mode", Parse("Point=1,WireFrame=2,Solid=3,OnlyZ=4")},
        {{0x6DD30F0A, 0x74671D2E}, "Lit Mode", Parse("Prelit=0,Lit=1")},
        {{0x7990258F, 0x60326351}, "Shade Mode", Parse("Flat=1,Gouraud=2,Phong=3")},
        {{0x080D38D5, 0x02CF7A30}, "Address Mode", Parse("Wrap=1,Mirror=2,Clamp=3,Border=4")},
        {{0x14E14BD8, 0x32A738E7}, "Wrap Mode", Parse("None=0,V Looping=1,U Looping=2,UV Looping=3")},
        {{0x1D1A3403, 0x535E7252}, "3DSprite Mode", Parse("Billboard=0,XRotate=1,YRotate=2,Orientable=3")},
        {{0x686F28EF, 0x5ECC7766}, "Fog Mode", Parse("None=0,Exponential=1,Exponential Squared=2,Linear=3")},
        {{0x4F0F4891, 0x340A05D1}, "Light Type", Parse("Point=1,Spot=2,Directional=3,Parallel=4")},
        {{0x79B90856, 0x75D070FF},
         "Comparaison Operator",
         Parse("Equal=1,Not Equal=2,Less than=3,Less or equal=4,Greater than=5,Greater or equal=6")},
        {{0x2CE46C85, 0x4B791332}, "Binary Operator", Parse("+=1,-=2,*=3,/=4")},
        {{0x02011B99, 0x1EFB0B91}, "Sets Operator", Parse("Union=1,Intersection=2,Substraction=3")},
        {{0x6E49509A, 0x2F067425},
         "Sprite Text Alignement",
         Parse("Center=1,Left=2,Right=4,Top=8,Bottom=16,VCenter=32,HCenter=64")},
        {{0x19644E43, 0x4D6F6123}, "BeObject Derived Class", {{"Behavioral Object", 19},
                                                              {"+Level", 21},
                                                              {"+Place", 22},
                                                              {"+Group", 23},
                                                              {"+Sound", 24},
                                                              {"+-Wave Sound", 25},
                                                              {"+-Midi Sound", 26},
                                                              {"+2D Entity", 27},
                                                              {"+-2D Sprite", 28},
                                                              {"+-2D Sprite Text", 29},
                                                              {"+Material", 30},
                                                              {"+Texture", 31},
                                                              {"+Mesh", 32},
                                                              {"+3D Entity", 33},
                                                              {"+-Camera", 34},
                                                              {"+--Target Camera", 35},
                                                              {"+-Curve Point", 36},
                                                              {"+-3D Sprite", 37},
                                                              {"+-Light", 38},
                                                              {"+--Target Light", 39},
                                                              {"+-Character", 40},
                                                              {"+-3D Object", 41},
                                                              {"+--BodyPart", 42},
                                                              {"+-Curve", 43}}},
        // The collision manager's.
        {{0x5F1B2B3C, 0x32AE26B6}, "Geometry Precision", Parse("BoundingBox=1,Faces=2,Optimized=4")},
        {{0x5F3B233C, 0x33AE36B6},
         "Geometry Precision (Behavioral)",
         Parse("Automatic=0,BoundingBox=1,Faces=2,Optimized=4")},
        // The floor manager's.
        {{0x7C1930A1, 0x42361A45}, "Geometry", Parse("Faces=0,Bounding Box=1,Optimized=2")},
        // The grid manager's, with its one default layer type.
        {{0x4A39553C, 0x1AC94677}, "Layer Type", {{"- default -", 1}}},
    };
    QzParameterManager* pm = QzGetParameterManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZ_PARAMETER_TYPE* t = pm->GetParameterTypeDescription(c.guid);
        // An assertion is needed because t is dereferenced next. It leaves the whole test, so the
        // cases after a missing type are not checked in that run.
        ASSERT_NE(t, nullptr);
        // The match is letter for letter, so registered spellings such as "Comparaison Operator"
        // are part of what is held fixed.
        EXPECT_STREQ(t->TypeName, c.name);
        // The kind has to be right before TableIndex means anything: enumerations index Enums and
        // structures index Structs, and the same number may be valid in both.
        EXPECT_EQ(t->ClassID, QZ_PARAMKIND_ENUM);
        EXPECT_EQ(t->DerivedFrom, QZPARAM_INTEGER);
        // The index is held between 0 and NbEnumDefined - 1 before it is used, so a bad
        // registration fails here instead of reading outside the table.
        ASSERT_GE(t->TableIndex, 0);
        ASSERT_LT(t->TableIndex, NbEnumDefined);
        const QzEnumStruct& e = Enums[t->TableIndex];
        Items items;
        // Names and Values run in parallel, with NbItems as the length of both.
        for (int i = 0; i < e.NbItems; ++i) items.emplace_back(e.Names[i], e.Values[i]);
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(Identities, EachStructureHasItsNameMembersAndTheirTypes) {
    // These are the GUIDs of the two plain member types. The other member types used below are
    // enumerations whose items the test above checks.
    const QzGUID boolean{0x1AD52A8E, 0x5E741920};
    const QzGUID integer{0x5A5716FD, 0x44E276D7};
    struct Case {
        QzGUID guid;
        const char* name;
        // The members and types lists are parallel: entry i of each describes the same member.
        std::vector<std::string> members;
        std::vector<QzGUID> types;
    };
    // Member order matters beyond display. The floor attribute's text lists its values in this
    // order, so "1;FALSE;7;TRUE;FALSE" means geometry 1, not moving, type 7, hierarchy used and no
    // first contact. Moving a member would change how such texts are read.
    const Case cases[] = {
        {{0x01238843, 0xFF881C6E},
         "Obstacle",
         {"Obstacle Type", "Use Hierarchy?"},
         {QzGUID(0x5F1B2B3C, 0x32AE26B6), boolean}},
        {{0x7B447672, 0x5798572A},
         "Floor",
         {"Floor Geometry", "Moving Floor", "Floor Type", "Use Hierarchy?", "First Contact?"},
         {QzGUID(0x7C1930A1, 0x42361A45), boolean, integer, boolean, boolean}},
    };
    QzParameterManager* pm = QzGetParameterManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZ_PARAMETER_TYPE* t = pm->GetParameterTypeDescription(c.guid);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->TypeName, c.name);
        EXPECT_EQ(t->ClassID, QZ_PARAMKIND_STRUCT);
        // As with the enumerations, the index is checked before use, here against the separate
        // count of structures.
        ASSERT_GE(t->TableIndex, 0);
        ASSERT_LT(t->TableIndex, NbStructDefined);
        const QzStructStruct& s = Structs[t->TableIndex];
        std::vector<std::string> members;
        std::vector<QzGUID> types;
        for (int i = 0; i < s.NbMembers; ++i) {
            members.emplace_back(s.Names[i]);
            types.push_back(s.Guids[i]);
        }
        // Whole lists are compared, so a missing, extra or moved member fails. Names and types are
        // kept apart to show which of the two is wrong.
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(types, c.types);
    }
}
