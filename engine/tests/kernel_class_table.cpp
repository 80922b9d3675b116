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
