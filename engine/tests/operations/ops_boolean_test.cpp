// Boolean results: logic, comparisons, strings, vectors, matrices, objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "OpsTestSupport.h"
#include "Qz2/QzTypes.h"
#include "WyMatrix.h"
#include "WyVector.h"

using namespace opstest;

namespace {

// One row of the table. Both inputs are held as double, which keeps 32-bit integers and floats
// exactly, so a single row type serves Integer, Boolean, Float and object id inputs; t1 and t2
// pick the conversion when the row runs.
struct Case {
    const char* what;
    QzGUID op;
    const char* t1;
    const char* t2;
    double a;
    double b;
    std::int32_t expected;
};

// Builds a new operation for the row, links the inputs its types call for and answers the whole
// 32-bit output. The input type "Null Param" matches no branch of link, so that input stays
// without a source.
std::int32_t RunCase(const Case& c) {
    Op op(c.op, "Boolean", c.t1, c.t2);
    auto link = [&](bool first, const char* t, double v) {
        std::string type(t);
        if (type == "Float") first ? op.A(static_cast<float>(v)) : op.B(static_cast<float>(v));
        if (type == "Basic Object" && v == 0) return;  // left without a source
        // A Boolean goes in as a full 32-bit integer, so a row can set bits above the low byte, as
        // 256 does, and show whether they count.
        if (type == "Integer" || type == "Boolean" || type == "Basic Object")
            first ? op.A(static_cast<std::int32_t>(v)) : op.B(static_cast<std::int32_t>(v));
    };
    link(true, c.t1, c.a);
    link(false, c.t2, c.b);
    // No row expects 77, so an operation that leaves its output alone fails its row.
    return op.Prior(std::int32_t{77}).Do<std::int32_t>();
}

}  // namespace

TEST(OpsBoolean, LogicAndComparisons) {
    // Values above one byte show how Booleans are read: 256 has a low byte of 0, so NOT gives 1,
    // while the Integer 0x100 is tested whole and sets 1. XOR keeps the bits, 3 with 1 giving 2,
    // but AND of 1 and 2 is 1, where a bitwise AND would give 0. 16777217 is 2^24 + 1, which a
    // float cannot hold; turned to float it would round to 16777216 and compare equal, so the
    // mixed rows need an exact comparison.
    const Case cases[] = {
        {"not 256", QZOP_NOT, "Boolean", "Null Param", 256, 0, 1},
        {"not 1", QZOP_NOT, "Boolean", "Null Param", 1, 0, 0},
        {"opposite bool", QZOP_OPPOSITE, "Boolean", "Null Param", 0, 0, 1},
        {"set 0x102", QZOP_SET_VALUE, "Boolean", "Null Param", 0x102, 0, 2},
        {"set from int", QZOP_SET_VALUE, "Integer", "Null Param", 0x100, 0, 1},
        {"set from float", QZOP_SET_VALUE, "Float", "Null Param", 0.0, 0, 0},
        {"xor 1 1", QZOP_XOR, "Boolean", "Boolean", 1, 1, 0},
        {"xor 1 0", QZOP_XOR, "Boolean", "Boolean", 1, 0, 1},
        {"xor bytes", QZOP_XOR, "Boolean", "Boolean", 3, 1, 2},
        {"and", QZOP_AND, "Boolean", "Boolean", 1, 0x200, 0},
        {"or", QZOP_OR, "Boolean", "Boolean", 0x100, 4, 1},
        {"or of two falses", QZOP_OR, "Boolean", "Boolean", 0, 0, 0},
        {"or of true and false", QZOP_OR, "Boolean", "Boolean", 1, 0, 1},
        {"and of two trues", QZOP_AND, "Boolean", "Boolean", 1, 2, 1},
        {"equal bools by low byte", QZOP_EQUAL, "Boolean", "Boolean", 0x101, 1, 1},
        {"superior int float", QZOP_SUPERIOR, "Integer", "Float", 2, 1.5, 1},
        {"exact mixed equal", QZOP_EQUAL, "Integer", "Float", 16777217, 16777216, 0},
        {"exact mixed not equal", QZOP_NOT_EQUAL, "Integer", "Float", 16777217, 16777216, 1},
        {"equal ints", QZOP_EQUAL, "Integer", "Integer", -4, -4, 1},
        {"not equal floats", QZOP_NOT_EQUAL, "Float", "Float", 1, 1, 0},
        {"equal floats", QZOP_EQUAL, "Float", "Float", 2.5, 2.5, 1},
        {"equal floats that differ", QZOP_EQUAL, "Float", "Float", 2.5, 3, 0},
        {"inferior signed", QZOP_INFERIOR, "Integer", "Integer", -1, 0, 1},
        {"inferior float int", QZOP_INFERIOR, "Float", "Integer", 2.5, 2, 0},
        {"inferior or equal", QZOP_INFERIOR_OR_EQUAL, "Float", "Float", 2, 2, 1},
        {"superior or equal", QZOP_SUPERIOR_OR_EQUAL, "Integer", "Float", 1, 1.5, 0},
        // Ties part the strict relations from the others, row by row.
        {"superior ties ff", QZOP_SUPERIOR, "Float", "Float", 2, 2, 0},
        {"superior ties fi", QZOP_SUPERIOR, "Float", "Integer", 2, 2, 0},
        {"superior ties if", QZOP_SUPERIOR, "Integer", "Float", 2, 2, 0},
        {"superior ties ii", QZOP_SUPERIOR, "Integer", "Integer", 2, 2, 0},
        {"superior or equal ties fi", QZOP_SUPERIOR_OR_EQUAL, "Float", "Integer", 2, 2, 1},
        {"superior or equal ties ii", QZOP_SUPERIOR_OR_EQUAL, "Integer", "Integer", 2, 2, 1},
        {"inferior ties fi", QZOP_INFERIOR, "Float", "Integer", 2, 2, 0},
        {"inferior ties if", QZOP_INFERIOR, "Integer", "Float", 2, 2, 0},
        {"inferior or equal ties fi", QZOP_INFERIOR_OR_EQUAL, "Float", "Integer", 2, 2, 1},
        {"inferior or equal ties if", QZOP_INFERIOR_OR_EQUAL, "Integer", "Float", 2, 2, 1},
        {"objects without sources", QZOP_EQUAL, "Basic Object", "Basic Object", 0, 0, 1},
        {"object ids", QZOP_EQUAL, "Basic Object", "Basic Object", 12, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunCase(c), c.expected);
    }
}

TEST(OpsBoolean, StringsVectorsAndMatrices) {
    // AText and BText send the terminating zero along with the characters, so an empty string
    // still arrives as one byte from a linked source, unlike the unlinked inputs further down.
    auto text = [](QzGUID op, const char* a, const char* b) {
        return Op(op, "Boolean", "String", "String").AText(a).BText(b).Do<std::int32_t>();
    };
    EXPECT_EQ(text(QZOP_EQUAL, "abc", "abc"), 1);
    EXPECT_EQ(text(QZOP_EQUAL, "abc", "Abc"), 0);
    EXPECT_EQ(text(QZOP_CONTAIN_STRING, "abc", ""), 1);
    EXPECT_EQ(text(QZOP_CONTAIN_STRING, "abc", "bd"), 0);
    EXPECT_EQ(text(QZOP_CONTAIN_STRING, "abc", "bc"), 1);
    // Unlinked strings read as empty texts.
    EXPECT_EQ(Op(QZOP_EQUAL, "Boolean", "String", "String").Do<std::int32_t>(), 1);
    EXPECT_EQ(Op(QZOP_CONTAIN_STRING, "Boolean", "String", "String").AText("x").Do<std::int32_t>(), 1);

    EXPECT_EQ(
        Op(QZOP_EQUAL, "Boolean", "Vector", "Vector").A(WyVector(1, 2, 3)).B(WyVector(1, 2, 3)).Do<std::int32_t>(), 1);
    EXPECT_EQ(
        Op(QZOP_EQUAL, "Boolean", "Vector", "Vector").A(WyVector(1, 2, 3)).B(WyVector(1, 2, 4)).Do<std::int32_t>(), 0);
    EXPECT_EQ(
        Op(QZOP_EQUAL, "Boolean", "Vector 2D", "Vector 2D").A(Wy2DVector(1, 2)).B(Wy2DVector(1, 2)).Do<std::int32_t>(),
        1);
    EXPECT_EQ(
        Op(QZOP_EQUAL, "Boolean", "Vector 2D", "Vector 2D").A(Wy2DVector(1, 2)).B(Wy2DVector(1, 3)).Do<std::int32_t>(),
        0);

    WyMatrix m;
    m.m[3][0] = 5;
    WyMatrix other = m;
    other.m[1][2] = 0.5f;
    EXPECT_EQ(Op(QZOP_EQUAL, "Boolean", "Matrix", "Matrix").A(m).B(m).Do<std::int32_t>(), 1);
    // The two matrices differ in the single cell m[1][2], so a comparison of the translation row
    // alone would miss it.
    EXPECT_EQ(Op(QZOP_EQUAL, "Boolean", "Matrix", "Matrix").A(m).B(other).Do<std::int32_t>(), 0);
    // Both inputs linked to one source.
    Op same(QZOP_EQUAL, "Boolean", "Matrix", "Matrix");
    same.A(m);
    same.get()->GetInParameter2()->SetDirectSource(same.get()->GetInParameter1()->GetDirectSource());
    EXPECT_EQ(same.Do<std::int32_t>(), 1);
}

// Both objects are of the C++ class Thing and differ in the class id they report, so the answer
// has to come from those ids. The relation runs one way: the camera derives from the 3D entity and
// not the reverse.
TEST(OpsBoolean, IsDerivedFromUsesTheClassTable) {
    Thing camera(QZCID_CAMERA), entity(QZCID_3DENTITY);
    auto derived = [](QzObject* a, QzObject* b) {
        Op op(QZOP_IS_DERIVED_FROM, "Boolean", "Basic Object", "Basic Object");
        // Inputs carry object ids, not pointers. A null object leaves its input without a source,
        // and then the output is expected to keep 77.
        if (a) op.A(static_cast<std::int32_t>(a->GetID()));
        if (b) op.B(static_cast<std::int32_t>(b->GetID()));
        return op.Prior(std::int32_t{77}).Do<std::int32_t>();
    };
    EXPECT_EQ(derived(&camera, &entity), 1);
    EXPECT_EQ(derived(&entity, &camera), 0);
    EXPECT_EQ(derived(&camera, nullptr), 77);
}

TEST(OpsBoolean, RandomIsOneBitAndPushesTheFirstSource) {
    for (int i = 0; i < 50; ++i) {
        std::int32_t r = Op(QZOP_RANDOM, "Boolean", "Null Param").Prior(std::int32_t{77}).Do<std::int32_t>();
        EXPECT_TRUE(r == 0 || r == 1) << r;
    }
    // The operation declares no first input type, so A is told "Integer" outright. The value has
    // to be other than 0, since the watcher in RunPushesFirstSource starts at 0 and a push of 0
    // could not be seen.
    Op op(QZOP_RANDOM, "Boolean", "Null Param");
    op.A(std::int32_t{1}, "Integer");
    EXPECT_TRUE(RunPushesFirstSource(op));
}
