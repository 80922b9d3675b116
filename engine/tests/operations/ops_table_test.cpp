// The built-in operation types, their codes and their function rows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "OpsTestSupport.h"
#include "WyBbox.h"

using namespace opstest;

namespace {

QzParameterManager* PM() { return QzGetParameterManager(); }

struct Named {
    QzGUID guid;
    int code;
    const char* name;
};

}  // namespace

TEST(OpsTable, TypesTakeTheirCodesInRegistrationOrder) {
    EXPECT_GE(PM()->GetOperationTypesCount(), QZOP_BUILTIN_COUNT);
    EXPECT_EQ(PM()->OperationNameToCode("Get Volume"), 28);
    const Named cases[] = {
        {QZOP_SQUARE_ROOT, 0, "Square Root"},
        {QZOP_GET_VOLUME, 28, "Get Volume"},
        {QZOP_GET_OBJECTS_IN_BOX, 48, "Get Objects in Box "},
        {QZOP_GET_GLOBAL_OBJECTS, 68, "Get Global Objects "},
        {QZOP_GET_PITCH, 81, "Get Pitch"},
        {QZOP_GET_POSITION, 82, "Get Position"},
        {QZOP_GET_RIGHT, 89, "Get Right"},
        {QZOP_GETMATERIALLIST, 131, "GetMaterialList"},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PM()->OperationGuidToCode(c.guid), c.code);
        EXPECT_STREQ(PM()->OperationCodeToName(c.code), c.name);
    }
    // Every built-in code holds a distinct GUID: "Get Volume" offered twice
    // made no second type.
    std::set<std::pair<std::uint32_t, std::uint32_t>> guids;
    for (int code = 0; code < QZOP_BUILTIN_COUNT; ++code) {
        QzGUID g = PM()->OperationCodeToGuid(code);
        guids.insert({g.d1, g.d2});
    }
    EXPECT_EQ(guids.size(), 132u);
    EXPECT_EQ(PM()->OperationNameToCode("Get Objects in Box"), QZERR_UNKNOWNOPERATION);
}

TEST(OpsTable, TwentyThreeTypesHaveNoRowAndTheRestHaveRows) {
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
    ASSERT_EQ(rowless.size(), 23u);
    int without = 0;
    for (int code = 0; code < QZOP_BUILTIN_COUNT; ++code) {
        QzOperationEntry* e = PM()->GetOperationEntry(code);
        ASSERT_NE(e, nullptr);
        bool none = e->NodeCount == 0;
        EXPECT_EQ(none, rowless.count(e->Name) == 1) << e->Name;
        without += none;
    }
    EXPECT_EQ(without, 23);
}

TEST(OpsTable, RefusedGuidsStayUnregistered) {
    EXPECT_LT(PM()->OperationGuidToCode(QzGUID{0x68EC3C11, 0x41F36A69}), 0);
    EXPECT_LT(PM()->OperationGuidToCode(QzGUID{0x19016E82, 0x13EA0F10}), 0);
}

TEST(OpsTable, LookupsFindRowsDirectlyThroughParentsAndWithNullSecond) {
    QzGUID f = Type("Float"), n = Type("Null Param");
    QzGUID op = QZOP_ADDITION;
    QzOperationFunction direct = PM()->GetOperationFunction(op, f, f, f);
    ASSERT_NE(direct, nullptr);
    QzGUID angle = Type("Angle"), pct = Type("Percentage");
    EXPECT_EQ(PM()->GetOperationFunction(op, f, angle, pct), direct);

    QzGUID sqrtOp = QZOP_SQUARE_ROOT;
    EXPECT_NE(PM()->GetOperationFunction(sqrtOp, f, f, n), nullptr);

    // "Not" and "Opposite" of a Boolean share one function.
    QzGUID b = Type("Boolean"), notOp = QZOP_NOT, oppOp = QZOP_OPPOSITE;
    EXPECT_EQ(PM()->GetOperationFunction(notOp, b, b, n), PM()->GetOperationFunction(oppOp, b, b, n));

    // A Camera finds the 3D Entity row.
    QzGUID v = Type("Vector"), cam = Type("Camera"), ent = Type("3D Entity"), pos = QZOP_GET_POSITION;
    EXPECT_EQ(PM()->GetOperationFunction(pos, v, cam, n), PM()->GetOperationFunction(pos, v, ent, n));
    EXPECT_NE(PM()->GetOperationFunction(pos, v, ent, n), nullptr);

    QzGUID tex = QZOP_GET_TEXTURE, mat = Type("Material"), texture = Type("Texture");
    EXPECT_EQ(PM()->GetOperationFunction(tex, texture, mat, n), nullptr);
}

TEST(OpsTable, OperationWithoutRowReportsItsError) {
    Op op(QZOP_GET_TEXTURE, "Texture", "Material");
    ASSERT_NE(op.get(), nullptr);
    EXPECT_NE(op.Run(), QZ_OK);
}

TEST(OpsTable, UnlinkedInputsReadTheTypeDefaults) {
    EXPECT_EQ(Op(QZOP_ADDITION, "Float", "Float", "Float").Prior(7.0f).Do<float>(), 0.0f);
    WyBbox box = Op(QZOP_ADDITION, "Box", "Box", "Box").Do<WyBbox>();
    EXPECT_EQ(box.Max.x, -1000000.0f);
    EXPECT_EQ(box.Max.z, -1000000.0f);
    EXPECT_EQ(box.Min.y, 1000000.0f);
    EXPECT_EQ(box.Min.z, 1000000.0f);
}
