// Float and Integer results from Float, Integer and Boolean inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "OpsTestSupport.h"

using namespace opstest;

namespace {

// Runs operation rows that give a Float or an Integer and compares each output with a value worked
// out beforehand. The table tests hold both operands and the expected result as doubles, so one
// case type serves Float, Integer and Boolean inputs. A shared builder turns each case into an
// operation, picking the source type from the input's type name, and the loop then runs it, checks
// the status and reads the output. Arc tangent and random build their operations directly, because
// they depend on unlinked inputs, an earlier output value or repeated draws.
struct FloatCase {
    const char* what;
    QzGUID op;
    const char* t1;
    const char* t2;
    double a;
    double b;
    double expected;
};

// Sources are chosen by the type name alone. "Null Param" matches no branch, so that input stays
// unlinked and the case's number for it is ignored.
Op Make(const FloatCase& c, const char* result) {
    Op op(c.op, result, c.t1, c.t2);
    // Wrapping the name in a std::string compares the text; comparing two const char pointers
    // would compare addresses.
    if (std::string(c.t1) == "Float") op.A(static_cast<float>(c.a));
    // A Boolean is fed as a full 32-bit integer, so the value 256 reaches the row with its low
    // byte zero and the table can expect false for it.
    if (std::string(c.t1) == "Integer" || std::string(c.t1) == "Boolean") op.A(static_cast<std::int32_t>(c.a));
    if (std::string(c.t2) == "Float") op.B(static_cast<float>(c.b));
    if (std::string(c.t2) == "Integer") op.B(static_cast<std::int32_t>(c.b));
    return op;
}

}  // namespace

TEST(OpsNumeric, FloatResults) {
    // Division by zero is expected to follow floating-point rules even when the divisor is an
    // Integer: 1 / 0 gives inf and -1 / 0 gives -inf.
    const float inf = std::numeric_limits<float>::infinity();
    // Apart from the sine, cosine and tangent rows, the finite results here are exact in binary,
    // such as 1.5 - 2.25 = -0.75, so they can be compared without a tolerance.
    const FloatCase cases[] = {
        {"opposite", QZOP_OPPOSITE, "Float", "Null Param", 2.5, 0, -2.5f},
        {"absolute", QZOP_ABSOLUTE_VALUE, "Float", "Null Param", -3, 0, 3.0f},
        {"inverse", QZOP_INVERSE, "Float", "Null Param", 4, 0, 0.25f},
        {"sqrt", QZOP_SQUARE_ROOT, "Float", "Null Param", 9, 0, 3.0f},
        {"sine", QZOP_SINUS, "Float", "Null Param", 0.5, 0, std::sin(0.5)},
        {"cosine", QZOP_COSINUS, "Float", "Null Param", 0.5, 0, std::cos(0.5)},
        {"tangent", QZOP_TANGENTE, "Float", "Null Param", 0.5, 0, std::tan(0.5)},
        {"add", QZOP_ADDITION, "Float", "Float", 1.5, 2.25, 3.75f},
        {"sub", QZOP_SUBSTRACTION, "Float", "Float", 1.5, 2.25, -0.75f},
        {"mul", QZOP_MULTIPLICATION, "Float", "Float", 1.5, 2, 3.0f},
        {"div by zero", QZOP_DIVISION, "Float", "Float", 1, 0, inf},
        {"max", QZOP_MAXIMUM, "Float", "Float", -1, 2, 2.0f},
        {"min", QZOP_MINIMUM, "Float", "Float", -1, 2, -1.0f},
        {"add int", QZOP_ADDITION, "Float", "Integer", 0.5, 2, 2.5f},
        {"float minus int", QZOP_SUBSTRACTION, "Float", "Integer", 0.5, 2, -1.5f},
        {"int minus float", QZOP_SUBSTRACTION, "Integer", "Float", 1, 0.25, 0.75f},
        {"float by int zero", QZOP_DIVISION, "Float", "Integer", -1, 0, -inf},
        {"int by float", QZOP_DIVISION, "Integer", "Float", 3, 2, 1.5f},
        {"max takes int on tie", QZOP_MAXIMUM, "Float", "Integer", 3, 3, 3.0f},
        {"min float int", QZOP_MINIMUM, "Float", "Integer", 3.5, 3, 3.0f},
        {"set from int", QZOP_SET_VALUE, "Integer", "Null Param", -7, 0, -7.0f},
        {"inverse of int", QZOP_INVERSE, "Integer", "Null Param", 4, 0, 0.25f},
        {"inverse of int zero", QZOP_INVERSE, "Integer", "Null Param", 0, 0, inf},
        {"bool 256 is false", QZOP_SET_VALUE, "Boolean", "Null Param", 256, 0, 0.0f},
        {"bool 1 is true", QZOP_SET_VALUE, "Boolean", "Null Param", 1, 0, 1.0f},
    };
    for (const FloatCase& c : cases) {
        // The cases share the same assertions, so a failure can only be told apart by the case
        // name added here.
        SCOPED_TRACE(c.what);
        Op op = Make(c, "Float");
        EXPECT_EQ(op.Run(), QZ_OK);
        // The expected double is narrowed before an exact comparison, so a trigonometric row must
        // equal the double result rounded to float.
        EXPECT_EQ(op.Get<float>(), static_cast<float>(c.expected));
    }
}

TEST(OpsNumeric, ArcTangentReadsTheNullParamSecondInputAsFloat) {
    const double pi = std::numbers::pi;
    // This fits atan2(a, b): atan2(0, -1) is pi, while the arc tangent of the quotient 0 / -1
    // would be 0. The case therefore shows that the second source is really read.
    EXPECT_FLOAT_EQ(Op(QZOP_ARC_TANGENTE, "Float", "Float").A(0.0f).B(-1.0f, "Float").Do<float>(), float(pi));
    // With no second source b counts as 0, and atan2(2, 0) is pi / 2; the next case gives the same
    // angle with a's sign.
    EXPECT_FLOAT_EQ(Op(QZOP_ARC_TANGENTE, "Float", "Float").A(2.0f).Do<float>(), float(pi / 2));
    EXPECT_FLOAT_EQ(Op(QZOP_ARC_TANGENTE, "Float", "Float").A(-2.0f).Do<float>(), float(-pi / 2));
    EXPECT_EQ(Op(QZOP_ARC_TANGENTE, "Float", "Float").Do<float>(), 0.0f);
    // A source too small to hold a Float reads as none.
    EXPECT_FLOAT_EQ(Op(QZOP_ARC_TANGENTE, "Float", "Float").A(1.0f).BText("").Do<float>(), float(pi / 2));
}

TEST(OpsNumeric, IntegerResults) {
    // The lowest value, -2147483648, has no positive counterpart in 32 bits. Its absolute value
    // and its quotient by -1 are both expected to stay at the minimum.
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The mixed rows differ in when they truncate. Addition cuts the float first: 1 + 2.9 becomes
    // 1 + 2 = 3. Subtraction cuts the difference: 1 - 0.5 = 0.5 gives 0, where cutting first would
    // give 1. Multiplication cuts the product: 3 * 1.5 = 4.5 gives 4. Between integers, 65536 *
    // 65536 is 2^32, whose low 32 bits are 0.
    const FloatCase cases[] = {
        {"add float truncates first", QZOP_ADDITION, "Integer", "Float", 1, 2.9, 3},
        {"sub float truncates difference", QZOP_SUBSTRACTION, "Integer", "Float", 1, 2.9, -1},
        {"sub float below one truncates to zero", QZOP_SUBSTRACTION, "Integer", "Float", 1, 0.5, 0},
        {"float minus int", QZOP_SUBSTRACTION, "Float", "Integer", 2.5, 5, -2},
        {"mul float", QZOP_MULTIPLICATION, "Integer", "Float", 3, 1.5, 4},
        {"div float", QZOP_DIVISION, "Integer", "Float", 7, 2, 3},
        {"div by float zero", QZOP_DIVISION, "Integer", "Float", 7, 0, 2147483647},
        {"float div int", QZOP_DIVISION, "Float", "Integer", -7.5, 2, -3},
        {"float div int zero", QZOP_DIVISION, "Float", "Integer", 0, 0, 0},
        {"max int float", QZOP_MAXIMUM, "Integer", "Float", 2, 2.7, 2},
        {"max int float tie", QZOP_MAXIMUM, "Integer", "Float", 3, 3.0, 3},
        {"min int float", QZOP_MINIMUM, "Integer", "Float", 5, -1.5, -1},
        {"set float", QZOP_SET_VALUE, "Float", "Null Param", -2.9, 0, -2},
        {"inverse float", QZOP_INVERSE, "Float", "Null Param", 0.25, 0, 4},
        {"set bool", QZOP_SET_VALUE, "Boolean", "Null Param", 0x100, 0, 0},
        {"opposite", QZOP_OPPOSITE, "Integer", "Null Param", 5, 0, -5},
        {"absolute min stays", QZOP_ABSOLUTE_VALUE, "Integer", "Null Param", double(kMin), 0, float(kMin)},
        {"add wraps", QZOP_ADDITION, "Integer", "Integer", 2147483647, 1, float(kMin)},
        {"sub", QZOP_SUBSTRACTION, "Integer", "Integer", 2, 5, -3},
        {"mul low bits", QZOP_MULTIPLICATION, "Integer", "Integer", 65536, 65536, 0},
        {"div truncates", QZOP_DIVISION, "Integer", "Integer", -7, 2, -3},
        {"div by zero", QZOP_DIVISION, "Integer", "Integer", 7, 0, 0},
        {"min over minus one", QZOP_DIVISION, "Integer", "Integer", double(kMin), -1, float(kMin)},
        {"and", QZOP_AND, "Integer", "Integer", 12, 10, 8},
        {"max", QZOP_MAXIMUM, "Integer", "Integer", -1, -2, -1},
        {"min", QZOP_MINIMUM, "Integer", "Integer", -1, -2, -2},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.what);
        Op op = Make(c, "Integer");
        EXPECT_EQ(op.Run(), QZ_OK);
        // A double holds each 32-bit integer exactly, and float(kMin) is exactly -2^31, so this
        // cast loses nothing for the table's values.
        EXPECT_EQ(op.Get<std::int32_t>(), static_cast<std::int32_t>(c.expected));
    }
}

TEST(OpsNumeric, RandomStaysInItsRangeAndPushesTheFirstSource) {
    // Equal bounds leave a single possible value, which allows an exact check on a random row.
    EXPECT_EQ(Op(QZOP_RANDOM, "Integer", "Integer", "Integer").A(5).B(5).Do<std::int32_t>(), 5);
    // Unlinked bounds read as 0 and 0; the earlier 9 shows that the row really writes its result.
    EXPECT_EQ(Op(QZOP_RANDOM, "Integer", "Integer", "Integer").Prior(9).Do<std::int32_t>(), 0);
    EXPECT_EQ(Op(QZOP_RANDOM, "Float", "Float", "Float").A(2.5f).B(2.5f).Do<float>(), 2.5f);
    // The whole 32-bit range has no remainder to take: a is kept.
    std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // The number of values, 2147483647 + 2147483648 + 1, is 2^32 and becomes 0 in 32 bits, so it
    // cannot serve as a divisor.
    EXPECT_EQ(Op(QZOP_RANDOM, "Integer", "Integer", "Integer").A(lo).B(hi).Do<std::int32_t>(), lo);
    for (int i = 0; i < 200; ++i) {
        std::int32_t r = Op(QZOP_RANDOM, "Integer", "Integer", "Integer").A(-3).B(4).Do<std::int32_t>();
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
        // The bounds come high end first, and the draw must still fall between them.
        float f = Op(QZOP_RANDOM, "Float", "Float", "Float").A(10.0f).B(-10.0f).Do<float>();
        EXPECT_GE(f, -10.0f);
        EXPECT_LE(f, 10.0f);
    }
    // Both ends of an integer range are drawn, and a float range is drawn
    // across, not at one place.
    bool drewLow = false, drewHigh = false;
    // Both start at the opposite end of the range, so the first draw replaces them.
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 200; ++i) {
        std::int32_t r = Op(QZOP_RANDOM, "Integer", "Integer", "Integer").A(0).B(1).Do<std::int32_t>();
        drewLow = drewLow || r == 0;
        drewHigh = drewHigh || r == 1;
        float f = Op(QZOP_RANDOM, "Float", "Float", "Float").A(-10.0f).B(10.0f).Do<float>();
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_TRUE(drewLow);
    EXPECT_TRUE(drewHigh);
    // If draws are even, 200 of them miss the lowest quarter of the range with a chance of
    // 0.75^200, about 1e-25, so a failure points to the row and not to bad luck.
    EXPECT_LT(lowest, -5.0f);
    EXPECT_GT(highest, 5.0f);
    // The first input's source is pushed again to its destinations, for both rows.
    for (const char* type : {"Integer", "Float"}) {
        SCOPED_TRACE(type);
        Op op(QZOP_RANDOM, type, type, type);
        // The literal's type selects the source type, so it has to match the row's type name.
        if (std::string(type) == "Integer")
            op.A(1).B(1);
        else
            op.A(1.0f).B(1.0f);
        EXPECT_TRUE(RunPushesFirstSource(op, type));
    }
}
