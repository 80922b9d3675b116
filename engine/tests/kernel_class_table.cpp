/*
 * Pins down the table of class ids: the name, type GUID and parent of each built-in class, and the
 * answers to derivation questions asked by id or by object. The expected values are written out
 * here by hand, so a change to a built-in class has to be made in these tables too. The class
 * table is shared by the whole process: one test registers class 40 under another parent and does
 * not put it back, so the others must hold whether they run before or after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "Qz2/QzClassTable.h"
#include "kernel_fixtures.h"

TEST(KernelClassTable, EveryBuiltInClassHasItsNameAndTypeGuid) {
    // Names keep their blanks; a shared type GUID appears on each class
    // that shares it; a class without a type has the null GUID.
    struct Row {
        QZ_CLASSID id;
        const char* name;
        std::uint32_t g1, g2;
    } rows[] = {
        {1, "Base Object", 0x30EC20AB, 0x6DF6517D},
        {2, "Input Parameter", 0, 0},
        {3, "Output Parameter", 0, 0},
        {4, "Parameter Operation", 0, 0},
        {5, "State Object", 0xABE13353, 0xA2834124},
        {6, "Behavior Link", 0, 0},
        {7, "Behavior Prototype", 0, 0},
        {8, "Behavior", 0x7EA4176D, 0x1B405D30},
        {9, "Behavior Input-output", 0, 0},
        {10, "Scene", 0x25AE6BD7, 0x7C8F73A2},
        {11, "Invalid", 0, 0},
        {12, "Render Context", 0, 0},
        {13, "Kinematic Chain", 0x305B4E1C, 0x3DA07AE6},
        {14, "2D Curve", 0x20AD345D, 0x1AFB25B1},
        {15, "Object Animation", 0x43476550, 0x11E52C0E},
        {16, "Animation", 0x5BFA474D, 0x19E60236},
        {17, "IK Animation", 0x5BFA474D, 0x19E60236},
        {18, "Keyed Animation", 0x5BFA474D, 0x19E60236},
        {19, "Behavioral Object ", 0x71D80779, 0x402F42F3},
        {20, "Synchronisation Object", 0x2314A763, 0xC2F49238},
        {21, "Level", 0x10584787, 0x76932F77},
        {22, "Place", 0x249530ED, 0x4C0865F3},
        {23, "Group", 0x5C0F151B, 0x6F0547FD},
        {24, "Sound", 0x40194410, 0x3A773F80},
        {25, "Wave Sound", 0x4BF74E5E, 0x45F409EF},
        {26, "Midi Sound", 0x4B81218B, 0x2EB7145E},
        {27, "2D Entity", 0x181671E3, 0x1BDC1503},
        {28, "2D Sprite", 0x577E2EA8, 0x5B901969},
        {29, "2D Sprite Text", 0x5C2E69E3, 0xFE156F09},
        {30, "Material", 0x55AB12CD, 0x22AE6A8B},
        {31, "Texture", 0x155B2870, 0x183679F8},
        {32, "Mesh", 0x24535345, 0x65D15229},
        {33, "3D Entity", 0x5B8A05D5, 0x31EA28D4},
        {34, "Camera", 0x3CF24D6F, 0x216204F9},
        {35, "Target Camera", 0x11D87565, 0x5D0B7989},
        {36, "Curve Point", 0x5CC5194F, 0x72342879},
        {37, "3D Sprite", 0x23C8061B, 0x70033A27},
        {38, "Light", 0x4B6D412F, 0x5D1E1416},
        {39, "Target Light", 0x4E5F22FC, 0x194709D4},
        {40, "Character", 0x35985C64, 0x51AF1372},
        {41, "3D Object", 0x362E4DF8, 0x17443539},
        {42, "BodyPart", 0x4BA1010E, 0x7ABD6D02},
        {43, "Curve", 0x1072130B, 0x1F9572BA},
        {44, "2D Curve Point", 0x706F01C8, 0x25CF3086},
        {45, "Local Parameter", 0, 0},
        {46, "ObjectDeclaration", 0, 0},
        {47, "SceneObjectDescription", 0, 0},
        {48, "ZelkInterfaceObject", 0, 0},
        {49, "Critical Section", 0x9438212A, 0xC2F4312C},
        {50, "Grid", 0x5B8A05D5, 0x31EA28D4},
        {51, "GridLayer", 0x30EC20AB, 0x6DF6517D},
        {52, "Array", 0x024D52F1, 0x678223B2},
        {53, "Patch Mesh", 0x75FD45B5, 0x59E70E4B},
    };
    // Ties the number of rows to the last built-in id, so adding a built-in class stops the build
    // until it gets a row here.
    static_assert(std::size(rows) == QZCID_LASTBUILTIN);
    for (const Row& r : rows) {
        // Compared as strings, character by character, so the blank that ends the name of class 19
        // counts.
        EXPECT_EQ(std::string(QzClassIDToString(r.id)), r.name) << "class " << r.id;
        EXPECT_EQ(QzClassIDToTypeGuid(r.id), QzGUID(r.g1, r.g2)) << "class " << r.id;
    }
}

TEST(KernelClassTable, IdsOutsideTheBuiltInsHaveNoName) {
    // Zero, the first id past the built-ins, a negative id, and the two ids around 128. The text
    // differs from "Invalid", which is the real name of class 11.
    for (QZ_CLASSID id : {0, 54, -3, 127, 128}) EXPECT_STREQ(QzClassIDToString(id), "Invalid Class Identifier") << id;
    EXPECT_TRUE(QzClassIDToTypeGuid(99).IsNull());
}

TEST(KernelClassTable, DerivationFollowsTheRegisteredParents) {
    struct Case {
        QZ_CLASSID child, parent;
        int answer;
    } cases[] = {
        {35, 33, 1}, {29, 19, 1}, {45, 3, 1},  {33, 35, 0}, {53, 32, 1}, {53, 19, 1}, {42, 41, 1},
        {42, 33, 1}, {10, 19, 1}, {19, 10, 0}, {44, 1, 1},  {11, 1, 0},  {25, 24, 1}, {26, 25, 0},
    };
    // Derivation reaches through several steps: 53 leads to 32 and then 19, so it is a child of
    // both. It runs one way only: 35 derives from 33, but 33 does not derive from 35.
    for (const Case& c : cases)
        EXPECT_EQ(QzIsChildClassOf(c.child, c.parent), c.answer) << c.child << " of " << c.parent;
    // A class counts as its own child, even for ids past the built-ins. Id 0 is left to the next
    // loop, where nothing derives from it, not even itself.
    for (QZ_CLASSID x = 1; x < 128; ++x) EXPECT_EQ(QzIsChildClassOf(x, x), 1) << x;
    for (QZ_CLASSID x = 0; x < 128; ++x) EXPECT_EQ(QzIsChildClassOf(x, 0), 0) << x;
}

TEST(KernelClassTable, EveryBuiltInClassHasItsParent) {
    // Parent of each id 0 to 53, in id order.
    const QZ_CLASSID parents[QZCID_LASTBUILTIN + 1] = {
        0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  19, 0,  1,  1,  1,  1,  1,  16, 16, 1, 1, 19, 19, 19, 19, 24, 24,
        19, 27, 28, 19, 19, 19, 19, 33, 34, 33, 33, 33, 38, 33, 33, 41, 33, 1,  3,  1, 1, 1,  1,  33, 1,  19, 32};
    for (QZ_CLASSID id = 0; id <= QZCID_LASTBUILTIN; ++id) {
        // Class 40 may have been moved by another test's later registration.
        if (id != 40) {
            EXPECT_EQ(QzGetParentClassID(id), parents[id]) << id;
        }
        // Each class derives from its whole parent chain, and is derived by
        // each class it derives from, itself included.
        for (QZ_CLASSID up = id; up != 0; up = parents[up]) {
            // The chain is walked through the array above, not the live table, so class 40 is
            // still checked against 33 after it has been moved; a later registration keeps the
            // earlier derivation.
            EXPECT_EQ(QzIsChildClassOf(id, up), 1) << id << " of " << up;
            EXPECT_EQ(QzIsClassDerivedBy(up, id), 1) << up << " by " << id;
        }
    }
    // The arguments run the other way round from QzIsChildClassOf: parent first, then child. 19
    // does not derive from 33, hence 0.
    EXPECT_EQ(QzIsClassDerivedBy(33, 19), 0);
    EXPECT_EQ(QzIsClassDerivedBy(11, 11), 1);
    // Unlike QzIsChildClassOf, which answers 0 for this pair, this form takes id 0 as derived by
    // itself.
    EXPECT_EQ(QzIsClassDerivedBy(0, 0), 1);
}

TEST(KernelClassTable, ParentsAndCommonParents) {
    EXPECT_EQ(QzGetParentClassID(53), 32);
    EXPECT_EQ(QzGetParentClassID(128), 0);
    EXPECT_EQ(QzGetParentClassID(-1), 0);
    EXPECT_EQ(QzGetParentClassID(static_cast<QzObject*>(nullptr)), 0);

    struct Case {
        QZ_CLASSID a, b, common;
    } cases[] = {{35, 39, 33}, {42, 10, 19}, {1, 42, 1}, {25, 25, 25}, {29, 28, 28}, {45, 2, 1}};
    // The nearest shared ancestor is wanted, and a class may be its own: 35 goes by 34 to 33 and
    // 39 by 38 to 33, giving 33, while 29 and 28 give 28.
    for (const Case& c : cases) EXPECT_EQ(QzGetCommonParent(c.a, c.b), c.common) << c.a << "," << c.b;
    // Classes with nothing in common but the root still give an answer.
    EXPECT_EQ(QzGetCommonParent(11, 5), 0);
    EXPECT_EQ(QzGetCommonParent(60, 70), 0);
}

TEST(KernelClassTable, LaterRegistrationMovesParentButNotDerivation) {
    // Stays in force for the rest of the process, which is why the parent check above skips class
    // 40.
    QzRegisterClassAsChildOf(40, 19);
    EXPECT_EQ(QzGetParentClassID(40), 19);
    EXPECT_EQ(QzIsChildClassOf(40, 33), 1);
    // 10 lies directly under 19, now the parent of 40 as well.
    EXPECT_EQ(QzGetCommonParent(40, 10), 19);
    // Out of the table: ignored.
    QzRegisterClassAsChildOf(200, 1);
    EXPECT_EQ(QzGetParentClassID(200), 0);
}

TEST(KernelClassTable, ObjectFormsUseTheObjectsClass) {
    kerneltest::TestObject camera(35, "cam");
    EXPECT_EQ(QzIsChildClassOf(&camera, 33), 1);
    // 38 is on another branch below 33, so sharing an ancestor is not enough.
    EXPECT_EQ(QzIsChildClassOf(&camera, 38), 0);
    EXPECT_EQ(QzIsChildClassOf(static_cast<QzObject*>(nullptr), 1), 0);
    EXPECT_EQ(QzGetParentClassID(&camera), 34);
}
