#include <gtest/gtest.h>

#include <string>

#include "Qz2/QzClassTable.h"
#include "kernel_fixtures.h"

TEST(KernelClassTable, NamesKeepTheirExactTexts) {
    struct Case {
        QZ_CLASSID id;
        const char* text;
    } cases[] = {
        {19, "Behavioral Object "},
        {11, "Invalid"},
        {0, "Invalid Class Identifier"},
        {54, "Invalid Class Identifier"},
        {-3, "Invalid Class Identifier"},
        {127, "Invalid Class Identifier"},
        {1, "Base Object"},
        {9, "Behavior Input-output"},
        {42, "BodyPart"},
        {46, "ObjectDeclaration"},
        {47, "SceneObjectDescription"},
        {48, "ZelkInterfaceObject"},
        {51, "GridLayer"},
        {52, "Array"},
        {53, "Patch Mesh"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(QzClassIDToString(c.id)), c.text) << "class " << c.id;
}

TEST(KernelClassTable, DerivationFollowsTheRegisteredParents) {
    struct Case {
        QZ_CLASSID child, parent;
        int answer;
    } cases[] = {
        {35, 33, 1}, {29, 19, 1}, {45, 3, 1},  {33, 35, 0}, {53, 32, 1}, {53, 19, 1}, {42, 41, 1},
        {42, 33, 1}, {10, 19, 1}, {19, 10, 0}, {44, 1, 1},  {11, 1, 0},  {25, 24, 1}, {26, 25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QzIsChildClassOf(c.child, c.parent), c.answer) << c.child << " of " << c.parent;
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
            EXPECT_EQ(QzIsChildClassOf(id, up), 1) << id << " of " << up;
            EXPECT_EQ(QzIsClassDerivedBy(up, id), 1) << up << " by " << id;
        }
    }
    EXPECT_EQ(QzIsClassDerivedBy(33, 19), 0);
    EXPECT_EQ(QzIsClassDerivedBy(11, 11), 1);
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
    for (const Case& c : cases) EXPECT_EQ(QzGetCommonParent(c.a, c.b), c.common) << c.a << "," << c.b;
    // Classes with nothing in common but the root still give an answer.
    EXPECT_EQ(QzGetCommonParent(11, 5), 0);
    EXPECT_EQ(QzGetCommonParent(60, 70), 0);
}

TEST(KernelClassTable, LaterRegistrationMovesParentButNotDerivation) {
    QzRegisterClassAsChildOf(40, 19);
    EXPECT_EQ(QzGetParentClassID(40), 19);
    EXPECT_EQ(QzIsChildClassOf(40, 33), 1);
    EXPECT_EQ(QzGetCommonParent(40, 10), 19);
    // Out of the table: ignored.
    QzRegisterClassAsChildOf(200, 1);
    EXPECT_EQ(QzGetParentClassID(200), 0);
}

TEST(KernelClassTable, ObjectFormsUseTheObjectsClass) {
    kerneltest::TestObject camera(35, "cam");
    EXPECT_EQ(QzIsChildClassOf(&camera, 33), 1);
    EXPECT_EQ(QzIsChildClassOf(&camera, 38), 0);
    EXPECT_EQ(QzIsChildClassOf(static_cast<QzObject*>(nullptr), 1), 0);
    EXPECT_EQ(QzGetParentClassID(&camera), 34);
}

TEST(KernelClassTable, TypeGuidsSharedAsListed) {
    EXPECT_EQ(QzClassIDToTypeGuid(17), QzClassIDToTypeGuid(16));
    EXPECT_EQ(QzClassIDToTypeGuid(50), QzClassIDToTypeGuid(33));
    EXPECT_EQ(QzClassIDToTypeGuid(51), QzGUID(0x30EC20AB, 0x6DF6517D));
    EXPECT_EQ(QzClassIDToTypeGuid(52), QzGUID(0x024D52F1, 0x678223B2));
    EXPECT_TRUE(QzClassIDToTypeGuid(2).IsNull());
    EXPECT_TRUE(QzClassIDToTypeGuid(99).IsNull());
}
