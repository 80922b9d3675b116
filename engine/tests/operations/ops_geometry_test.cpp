// Vector, matrix, colour and box operations.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "OpsTestSupport.h"
#include "WyBbox.h"
#include "WyColor.h"
#include "WyMatrix.h"
#include "WyVector.h"

using namespace opstest;

namespace {

// EXPECT_FLOAT_EQ allows 4 units in the last place, a margin that shrinks with the value, so an
// expected 0 has to come out as 0 or all but 0.
void ExpectVec(const WyVector& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
// The margin is absolute, unlike that of ExpectVec, because channels such as 0.8 - 0.5 carry
// rounding errors that are large beside a small result.
void ExpectColor(const WyColor& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-6);
    EXPECT_NEAR(c.g, g, 1e-6);
    EXPECT_NEAR(c.b, b, 1e-6);
    EXPECT_NEAR(c.a, a, 1e-6);
}
// Makes a cube with the same bounds on the three axes. The maximum comes first, as in the WyBbox
// constructor, so MakeBox(2, 0) spans 0 to 2.
WyBbox MakeBox(float max, float min) { return WyBbox(WyVector(max, max, max), WyVector(min, min, min)); }

// A row whose two inputs and result are all of type Vector; rows that mix types use VectorRow
// further down.
struct VecCase {
    const char* what;
    QzGUID op;
    WyVector a;
    WyVector b;
    WyVector expected;
};

}  // namespace

TEST(OpsGeometry, VectorPairs) {
    // Symmetry mirrors the first input through the second as a point, 2b - a: 2 * 2 - 1 = 3.
    // Reflect gives 2(a.n)n - a with n brought to unit length: for (1, -1, 0) and (0, 2, 0), a.n
    // is -1, so the result is (0, -2, 0) - (1, -1, 0) = (-1, -1, 0). The normal of length 2 would
    // give another value if it were used as it stands. The "per component" rows take their
    // components from both inputs, so picking one whole vector fails.
    const VecCase cases[] = {
        {"symmetry", QZOP_SYMMETRY, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
        {"maximum", QZOP_MAXIMUM, {1, 5, 3}, {2, 4, 3}, {2, 5, 3}},
        {"maximum per component", QZOP_MAXIMUM, {7, -1, 2}, {6, 0, 9}, {7, 0, 9}},
        {"minimum", QZOP_MINIMUM, {1, 5, 3}, {2, 4, 3}, {1, 4, 3}},
        {"minimum per component", QZOP_MINIMUM, {7, -1, 9}, {6, 0, 2}, {6, -1, 2}},
        {"add", QZOP_ADDITION, {1, 2, 3}, {1, 1, 1}, {2, 3, 4}},
        {"sub", QZOP_SUBSTRACTION, {1, 2, 3}, {1, 1, 1}, {0, 1, 2}},
        {"mul", QZOP_MULTIPLICATION, {1, 2, 3}, {2, 2, 2}, {2, 4, 6}},
        {"div", QZOP_DIVISION, {1, 2, 3}, {2, 4, 6}, {0.5f, 0.5f, 0.5f}},
        {"cross", QZOP_CROSS_PRODUCT, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"reflect", QZOP_REFLECT, {1, -1, 0}, {0, 2, 0}, {-1, -1, 0}},
    };
    for (const VecCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectVec(Op(c.op, "Vector", "Vector", "Vector").A(c.a).B(c.b).Do<WyVector>(), c.expected.x, c.expected.y,
                  c.expected.z);
    }
}

TEST(OpsGeometry, VectorSinglesAndScalars) {
    ExpectVec(Op(QZOP_OPPOSITE, "Vector", "Vector").A(WyVector(1, -2, 3)).Do<WyVector>(), -1, 2, -3);
    // The inverse of a vector is the reciprocal of each component, 1 / -0.5 being -2; it is not
    // the opposite.
    ExpectVec(Op(QZOP_INVERSE, "Vector", "Vector").A(WyVector(2, 4, -0.5f)).Do<WyVector>(), 0.5f, 0.25f, -2);
    ExpectVec(Op(QZOP_NORMALIZE, "Vector", "Vector").A(WyVector(0, 3, 4)).Do<WyVector>(), 0, 0.6f, 0.8f);
    ExpectVec(Op(QZOP_MULTIPLICATION, "Vector", "Vector", "Float").A(WyVector(1, 2, 3)).B(2.0f).Do<WyVector>(), 2, 4,
              6);
    // Division by zero is not trapped but follows the floating-point rules: 1 / 0 is plus
    // infinity, -1 / 0 minus infinity and 0 / 0 is not a number.
    WyVector byZero = Op(QZOP_DIVISION, "Vector", "Vector", "Float").A(WyVector(1, -1, 0)).B(0.0f).Do<WyVector>();
    EXPECT_TRUE(std::isinf(byZero.x) && byZero.x > 0);
    EXPECT_TRUE(std::isinf(byZero.y) && byZero.y < 0);
    EXPECT_TRUE(std::isnan(byZero.z));
    ExpectVec(Op(QZOP_SPHERIC_TO_CARTESIAN, "Vector", "Float", "Float").A(0.0f).B(0.0f).Do<WyVector>(), 1, 0, 0);
    // The first angle is the elevation, in radians, so a quarter turn points along y. The cosine
    // of the float nearest to pi / 2 is not exactly 0, hence the absolute margin on x.
    WyVector up =
        Op(QZOP_SPHERIC_TO_CARTESIAN, "Vector", "Float", "Float").A(float(std::numbers::pi / 2)).B(0.0f).Do<WyVector>();
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_FLOAT_EQ(up.y, 1);
    for (int i = 0; i < 50; ++i) {
        WyVector r = Op(QZOP_RANDOM, "Vector", "Null Param").Do<WyVector>();
        for (float c : {r.x, r.y, r.z}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LE(c, 1.0f);
        }
    }
}

TEST(OpsGeometry, FloatsFromVectors) {
    EXPECT_FLOAT_EQ(Op(QZOP_GET_Z_POSITION, "Float", "Vector").A(WyVector(1, 2, 3)).Do<float>(), 3);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_Y_POSITION, "Float", "Vector 2D").A(Wy2DVector(1, 2)).Do<float>(), 2);
    // 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_FLOAT_EQ(
        Op(QZOP_DOT_PRODUCT, "Float", "Vector", "Vector").A(WyVector(1, 2, 3)).B(WyVector(4, 5, 6)).Do<float>(), 32);
    // The differences are 3, 4 and 0, so the distance is 5.
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_DISTANCE, "Float", "Vector", "Vector").A(WyVector(1, 1, 1)).B(WyVector(4, 5, 1)).Do<float>(), 5);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_MAGNITUDE, "Float", "Vector 2D").A(Wy2DVector(3, 4)).Do<float>(), 5);
    // Angles come back in radians; perpendicular vectors have a dot product of 0, and its arc
    // cosine is pi / 2.
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_ANGLE, "Float", "Vector 2D", "Vector 2D").A(Wy2DVector(1, 0)).B(Wy2DVector(0, 1)).Do<float>(),
        float(std::numbers::pi / 2));
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_ANGLE, "Float", "Vector", "Vector").A(WyVector(2, 0, 0)).B(WyVector(0, 0, 3)).Do<float>(),
        float(std::numbers::pi / 2));
}

namespace {

// A value of one of the types the vector rows take or give: its components
// (an Integer's value in the first).
struct Value {
    // The engine's name of the type. It picks both the C++ type that is passed and the number of
    // components that count.
    const char* type;
    // Components the type does not have stay 0. An Integer is held here as a float, which is exact
    // up to 2^24 in magnitude.
    float c[3];
};
Value V3(float x, float y, float z) { return {"Vector", {x, y, z}}; }
Value V2(float x, float y) { return {"Vector 2D", {x, y, 0}}; }
Value Fl(float f) { return {"Float", {f, 0, 0}}; }
Value Int(int i) { return {"Integer", {static_cast<float>(i), 0, 0}}; }
// Stands for an input the row does not use: Give matches no type for it, so no source is linked.
const Value kNone = {"Null Param", {0, 0, 0}};

// Any name other than the two vector types counts as a single number.
int Components(const char* type) {
    const std::string t = type;
    return t == "Vector" ? 3 : t == "Vector 2D" ? 2 : 1;
}

// Turns the type name known at run time into a C++ type. Each branch calls set with a different
// argument type, so set must accept them all, as the generic lambdas in RunRow do. An unknown type
// name links nothing, without an error.
template <typename Setter>
void Give(const Value& v, Setter set) {
    const std::string t = v.type;
    if (t == "Vector")
        set(WyVector(v.c[0], v.c[1], v.c[2]), v.type);
    else if (t == "Vector 2D")
        set(Wy2DVector(v.c[0], v.c[1]), v.type);
    else if (t == "Float")
        set(v.c[0], v.type);
    else if (t == "Integer")
        set(static_cast<std::int32_t>(v.c[0]), v.type);
}

// Runs the row on the inputs and answers the result's components.
std::array<float, 3> RunRow(QzGUID operation, const Value& result, const Value& a, const Value& b) {
    // The result contributes its type alone; its components are the expected ones and are compared
    // by the caller.
    Op op(operation, result.type, a.type, b.type);
    Give(a, [&](auto v, const char* type) { op.A(v, type); });
    Give(b, [&](auto v, const char* type) { op.B(v, type); });
    // Starts at zero, so components the result type lacks read as 0.
    std::array<float, 3> got{};
    const std::string t = result.type;
    if (t == "Vector") {
        WyVector v = op.Do<WyVector>();
        got = {v.x, v.y, v.z};
    } else if (t == "Vector 2D") {
        Wy2DVector v = op.Do<Wy2DVector>();
        got = {v.x, v.y, 0};
    } else {
        // Any other result type is read as a float, so a row's expected value has to be a Vector,
        // a Vector 2D or a Float; the bits of an Integer result would be misread here.
        got = {op.Do<float>(), 0, 0};
    }
    return got;
}

struct VectorRow {
    const char* what;
    QzGUID op;
    Value a, b;
    Value expected;  // its type is the row's result type
};

}  // namespace

// Every row giving a Vector, a Vector 2D, or a Float from vectors, with
// inputs whose components differ from each other and from the other
// input's, so that a component taken for another, an input for the other or
// a comparison turned shows in the value.
TEST(OpsGeometry, EveryVectorRowGivesItsValue) {
    const float pi = std::numbers::pi_v<float>;
    // The inputs are chosen for results that are easy to work out: the distance has differences 2,
    // 3 and 6, so 7; the angle is acos(8 / (5 * 2)) = acos(0.8), which needs both lengths divided
    // out. Symmetry is 2b - a, so (3, -2, 7). For the spheric row the elevation is pi / 6 and the
    // turn pi / 3: y is sin(pi / 6) = 0.5, x is cos(pi / 6) * cos(pi / 3), about 0.433, and z is
    // cos(pi / 6) * sin(pi / 3) = 0.75. Swapped angles would change y.
    const VectorRow rows[] = {
        {"x of a vector", QZOP_GET_X_POSITION, V3(1, 2, 3), kNone, Fl(1)},
        {"y of a vector", QZOP_GET_Y_POSITION, V3(1, 2, 3), kNone, Fl(2)},
        {"z of a vector", QZOP_GET_Z_POSITION, V3(1, 2, 3), kNone, Fl(3)},
        {"x of a 2D vector", QZOP_GET_X_POSITION, V2(1, 2), kNone, Fl(1)},
        {"y of a 2D vector", QZOP_GET_Y_POSITION, V2(1, 2), kNone, Fl(2)},
        {"dot", QZOP_DOT_PRODUCT, V3(1, 2, 3), V3(4, 5, 6), Fl(32)},
        {"dot 2D", QZOP_DOT_PRODUCT, V2(1, 2), V2(3, 5), Fl(13)},
        {"distance", QZOP_GET_DISTANCE, V3(1, 2, 3), V3(3, 5, 9), Fl(7)},
        {"distance 2D", QZOP_GET_DISTANCE, V2(1, 2), V2(4, 6), Fl(5)},
        {"magnitude", QZOP_GET_MAGNITUDE, V3(2, -3, 6), kNone, Fl(7)},
        {"magnitude 2D", QZOP_GET_MAGNITUDE, V2(3, -4), kNone, Fl(5)},
        {"angle", QZOP_GET_ANGLE, V3(0, 3, 4), V3(0, 0, 2), Fl(std::acos(0.8f))},
        {"angle 2D", QZOP_GET_ANGLE, V2(3, 4), V2(0, 2), Fl(std::acos(0.8f))},

        {"opposite", QZOP_OPPOSITE, V3(1, -2, 3), kNone, V3(-1, 2, -3)},
        {"set", QZOP_SET_VALUE, V3(1, 2, 3), kNone, V3(1, 2, 3)},
        {"add", QZOP_ADDITION, V3(1, 2, 3), V3(10, 20, 30), V3(11, 22, 33)},
        {"subtract", QZOP_SUBSTRACTION, V3(10, 20, 30), V3(1, 2, 3), V3(9, 18, 27)},
        {"multiply", QZOP_MULTIPLICATION, V3(1, 2, 3), V3(4, 5, 6), V3(4, 10, 18)},
        {"divide", QZOP_DIVISION, V3(4, 10, 18), V3(4, 5, 6), V3(1, 2, 3)},
        {"maximum", QZOP_MAXIMUM, V3(1, 5, 3), V3(2, 4, 6), V3(2, 5, 6)},
        {"minimum", QZOP_MINIMUM, V3(1, 5, 3), V3(2, 4, 6), V3(1, 4, 3)},
        {"inverse", QZOP_INVERSE, V3(2, 4, -0.5f), kNone, V3(0.5f, 0.25f, -2)},
        {"normalize", QZOP_NORMALIZE, V3(2, 3, 6), kNone, V3(2.0f / 7, 3.0f / 7, 6.0f / 7)},
        {"cross", QZOP_CROSS_PRODUCT, V3(1, 2, 3), V3(4, 5, 6), V3(-3, 6, -3)},
        {"reflect", QZOP_REFLECT, V3(1, -1, 2), V3(0, 2, 0), V3(-1, -1, -2)},
        {"symmetry", QZOP_SYMMETRY, V3(1, 2, 3), V3(2, 0, 5), V3(3, -2, 7)},
        {"multiply by a number", QZOP_MULTIPLICATION, V3(1, 2, 3), Fl(2), V3(2, 4, 6)},
        {"divide by a number", QZOP_DIVISION, V3(2, 4, 6), Fl(2), V3(1, 2, 3)},
        {"spheric to cartesian", QZOP_SPHERIC_TO_CARTESIAN, Fl(pi / 6), Fl(pi / 3),
         V3(std::cos(pi / 6) * 0.5f, 0.5f, std::cos(pi / 6) * std::sin(pi / 3))},

        {"opposite 2D", QZOP_OPPOSITE, V2(1, -2), kNone, V2(-1, 2)},
        {"set 2D", QZOP_SET_VALUE, V2(1, 2), kNone, V2(1, 2)},
        {"add 2D", QZOP_ADDITION, V2(1, 2), V2(10, 20), V2(11, 22)},
        {"subtract 2D", QZOP_SUBSTRACTION, V2(10, 20), V2(1, 2), V2(9, 18)},
        {"multiply 2D", QZOP_MULTIPLICATION, V2(2, 3), V2(4, 5), V2(8, 15)},
        {"divide 2D", QZOP_DIVISION, V2(8, 15), V2(4, 5), V2(2, 3)},
        {"maximum 2D", QZOP_MAXIMUM, V2(1, 5), V2(2, 4), V2(2, 5)},
        {"minimum 2D", QZOP_MINIMUM, V2(1, 5), V2(2, 4), V2(1, 4)},
        {"inverse 2D", QZOP_INVERSE, V2(2, -0.5f), kNone, V2(0.5f, -2)},
        {"symmetry 2D", QZOP_SYMMETRY, V2(1, 2), V2(2, 0), V2(3, -2)},
        {"multiply 2D by a number", QZOP_MULTIPLICATION, V2(1, 2), Fl(3), V2(3, 6)},
        {"divide 2D by a number", QZOP_DIVISION, V2(3, 6), Fl(3), V2(1, 2)},
        {"2D from numbers", QZOP_SET_VALUE, Fl(1.5f), Fl(-2.5f), V2(1.5f, -2.5f)},
        {"2D from integers", QZOP_SET_VALUE, Int(-3), Int(7), V2(-3, 7)},
    };
    for (const VectorRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::array<float, 3> got = RunRow(row.op, row.expected, row.a, row.b);
        // Stops at the components the result type has. The margin covers the rounding of the
        // square roots and trigonometry, and the index tells which component failed.
        for (int i = 0; i < Components(row.expected.type); ++i) EXPECT_NEAR(got[i], row.expected.c[i], 1e-5) << i;
    }
    // The random rows: each component drawn apart, within 0 to 1.
    for (const Value& result : {V3(0, 0, 0), V2(0, 0)}) {
        SCOPED_TRACE(result.type);
        bool componentsDiffer = false;
        for (int draw = 0; draw < 20; ++draw) {
            std::array<float, 3> got = RunRow(QZOP_RANDOM, result, kNone, kNone);
            for (int i = 0; i < Components(result.type); ++i) {
                EXPECT_GE(got[i], 0.0f);
                EXPECT_LE(got[i], 1.0f);
            }
            componentsDiffer = componentsDiffer || got[0] != got[1] || (result.c[2] == 0 && got[1] != got[2]);
        }
        EXPECT_TRUE(componentsDiffer);
    }
}

TEST(OpsGeometry, Vector2DRows) {
    // Takes a reference because A and B answer the operation itself, so a whole chain of calls can
    // be passed in.
    auto v2 = [](Op& op) { return op.Do<Wy2DVector>(); };
    Op sym(QZOP_SYMMETRY, "Vector 2D", "Vector 2D", "Vector 2D");
    // 2 * (2, 3) - (1, 1) = (3, 5).
    Wy2DVector s = v2(sym.A(Wy2DVector(1, 1)).B(Wy2DVector(2, 3)));
    EXPECT_FLOAT_EQ(s.x, 3);
    EXPECT_FLOAT_EQ(s.y, 5);
    Op div(QZOP_DIVISION, "Vector 2D", "Vector 2D", "Float");
    Wy2DVector d = v2(div.A(Wy2DVector(3, 6)).B(3.0f));
    EXPECT_FLOAT_EQ(d.x, 1);
    EXPECT_FLOAT_EQ(d.y, 2);
    Op ints(QZOP_SET_VALUE, "Vector 2D", "Integer", "Integer");
    // The integers are converted to numbers and not copied bit by bit, and the negative one keeps
    // its sign.
    Wy2DVector i = v2(ints.A(std::int32_t{-3}).B(std::int32_t{7}));
    EXPECT_FLOAT_EQ(i.x, -3);
    EXPECT_FLOAT_EQ(i.y, 7);
}

TEST(OpsGeometry, Matrices) {
    WyMatrix m;
    // A rotation about three axes fills the upper 3x3 cells, and row 3 then takes the translation.
    // Mixing both lets the checks below tell rows from columns and rotation from position.
    Wy3DMatrixFromEulerAngles(m, 0.3f, -0.2f, 1.1f);
    m.m[3][0] = 4;
    m.m[3][1] = -2;
    m.m[3][2] = 7;
    // A matrix divided by itself is the identity, with the translation cancelled as well.
    WyMatrix self = Op(QZOP_DIVISION, "Matrix", "Matrix", "Matrix").A(m).B(m).Do<WyMatrix>();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(self.m[r][c], r == c ? 1.0f : 0.0f, 1e-5);
    // A default WyMatrix is the identity, so dividing by it has to give the first matrix back;
    // with the inputs swapped the result would be the inverse.
    WyMatrix byIdentity = Op(QZOP_DIVISION, "Matrix", "Matrix", "Matrix").A(m).B(WyMatrix{}).Do<WyMatrix>();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(byIdentity.m[r][c], m.m[r][c], 1e-5);
    // The first matrix composed with the inverse of the second, which
    // applies first: a move by (1, 0, 0) divided by a scaling of 2 halves,
    // then moves by the whole 1.
    WyMatrix move, grow;
    move.m[3][0] = 1;
    for (int i = 0; i < 3; ++i) grow.m[i][i] = 2;
    WyMatrix quotient = Op(QZOP_DIVISION, "Matrix", "Matrix", "Matrix").A(move).B(grow).Do<WyMatrix>();
    // Composed the other way round, the move would be halved too and this cell would hold 0.5.
    EXPECT_NEAR(quotient.m[3][0], 1.0f, 1e-6);
    EXPECT_NEAR(quotient.m[0][0], 0.5f, 1e-6);
    ExpectVec(Op(QZOP_MULTIPLICATION, "Vector", "Vector", "Matrix").A(WyVector(1, 2, 3)).B(WyMatrix{}).Do<WyVector>(),
              1, 2, 3);
    ExpectVec(Op(QZOP_GET_POS_FROM_MATRIX, "Vector", "Matrix").A(m).Do<WyVector>(), 4, -2, 7);
    // The axes are the rows of the matrix, so Y is row 1; column 1 would give other numbers for
    // this rotation.
    ExpectVec(Op(QZOP_GETY_MATRIX, "Vector", "Matrix").A(m).Do<WyVector>(), m.m[1][0], m.m[1][1], m.m[1][2]);
    WyMatrix scaled = m;
    // The rows of a rotation have length 1, so stretching row 1 by 3 makes the y scale 3 and
    // leaves x at 1. The scale is thus the length of a row, not the cell on the diagonal.
    for (int c = 0; c < 3; ++c) scaled.m[1][c] *= 3;
    WyVector scale = Op(QZOP_GET_SCALE_FROM_MATRIX, "Vector", "Matrix").A(scaled).Do<WyVector>();
    EXPECT_NEAR(scale.x, 1, 1e-5);
    EXPECT_NEAR(scale.y, 3, 1e-5);
    // The factor applies to the translation row as well: 7 * 2 = 14.
    WyMatrix twice = Op(QZOP_MULTIPLICATION, "Matrix", "Matrix", "Float").A(m).B(2.0f).Do<WyMatrix>();
    EXPECT_FLOAT_EQ(twice.m[3][2], 14);
    WyMatrix sum = Op(QZOP_ADDITION, "Matrix", "Matrix", "Matrix").A(m).B(m).Do<WyMatrix>();
    EXPECT_FLOAT_EQ(sum.m[3][0], 8);
    // Every cell of a difference and of an inverse.
    WyMatrix none = Op(QZOP_SUBSTRACTION, "Matrix", "Matrix", "Matrix").A(sum).B(m).Do<WyMatrix>();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(none.m[r][c], m.m[r][c], 1e-5) << r << c;
    WyMatrix inverse = Op(QZOP_INVERSE, "Matrix", "Matrix").A(m).Do<WyMatrix>();
    WyMatrix product;
    // The product is computed with the math library's own function, so this check of the inverse
    // does not lean on another operation under test.
    Wy3DMultiplyMatrix(product, m, inverse);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5) << r << c;
    // "Set Value" without a source keeps the output.
    WyMatrix kept = Op(QZOP_SET_VALUE, "Matrix", "Matrix").Prior(m).Do<WyMatrix>();
    // The output was set to m beforehand, whose z translation is 7; an output reset to the
    // identity would hold 0 here.
    EXPECT_FLOAT_EQ(kept.m[3][2], 7);
}

TEST(OpsGeometry, Colours) {
    auto pair = [](QzGUID op, WyColor a, WyColor b) {
        return Op(op, "Color(r,g,b,a)", "Color(r,g,b,a)", "Color(r,g,b,a)").A(a).B(b).Do<WyColor>();
    };
    // Sums are cut off at 1: 0.8 + 0.5 gives 1, while 0.8 - 0.5 stays 0.3. Alpha is added like the
    // other channels.
    ExpectColor(pair(QZOP_ADDITION, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.1f, -0.5f, 0}), 1, 0.9f, 0.3f, 1);
    // Differences stop at 0: 0.2 - 0.5 gives 0. Alpha is subtracted too, so two opaque colours
    // give an alpha of 0.
    ExpectColor(pair(QZOP_SUBSTRACTION, {0.2f, 0.5f, 0.5f, 1}, {0.5f, 0.1f, 0.5f, 1}), 0, 0.4f, 0, 0);
    // Scaling is cut off at 1 but not at 0: 2 * 0.6 gives 1 and 2 * 0.75 gives 1, while 2 * -1
    // stays -2.
    ExpectColor(Op(QZOP_MULTIPLICATION, "Color(r,g,b,a)", "Float", "Color(r,g,b,a)")
                    .A(2.0f)
                    .B(WyColor{0.2f, 0.6f, -1, 0.75f})
                    .Do<WyColor>(),
                0.4f, 1, -2, 1);
    // Each channel becomes 1 minus itself, alpha included: 1 - 0.125 = 0.875.
    ExpectColor(Op(QZOP_INVERSE, "Color(r,g,b,a)", "Color(r,g,b,a)").A(WyColor{0.25f, 1, 0, 0.125f}).Do<WyColor>(),
                0.75f, 0, 1, 0.875f);
    // The 3 is cut to 1 before it replaces green, and the other three channels pass through
    // unchanged.
    ExpectColor(Op(QZOP_SET_GREEN, "Color(r,g,b,a)", "Color(r,g,b,a)", "Float")
                    .A(WyColor{0.1f, 0.2f, 0.3f, 0.4f})
                    .B(3.0f)
                    .Do<WyColor>(),
                0.1f, 1, 0.3f, 0.4f);
    ExpectColor(Op(QZOP_SET_ALPHA, "Color(r,g,b,a)", "Color(r,g,b,a)", "Float")
                    .A(WyColor{0.1f, 0.2f, 0.3f, 0.4f})
                    .B(3.0f)
                    .Do<WyColor>(),
                0.1f, 0.2f, 0.3f, 1);
    // A random colour: opaque, each channel drawn from 0 to 1.
    for (int draw = 0; draw < 20; ++draw) {
        // The output starts at 5 in each channel, outside the range checked, so a channel the
        // operation did not write would fail.
        WyColor r = Op(QZOP_RANDOM, "Color(r,g,b,a)", "Null Param").Prior(WyColor{5, 5, 5, 5}).Do<WyColor>();
        for (float channel : {r.r, r.g, r.b}) {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
        }
        EXPECT_EQ(r.a, 1.0f);
    }
    // A channel that is not at least 0, NaN included, is 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN minus 0.1 is still NaN, and comparisons with NaN are false, so a test for "below 0"
    // would let it through; the expected 0 needs the test turned round.
    ExpectColor(pair(QZOP_SUBSTRACTION, {nan, 0.5f, 0.5f, 1}, {0.1f, 0.1f, 0.5f, 1}), 0, 0.4f, 0, 0);
    // p and i feed the first and second inputs, and r, g and b are the channels expected back.
    struct Rainbow {
        float p, i, r, g, b;
    };
    // Inputs -1 and 5 lie beyond the ramp and both give pure red. The row with 2 as its second
    // input still expects no channel above 1.
    const Rainbow ramp[] = {{0.075f, 1, 1, 0.5f, 0}, {0.4f, 1, 0, 1, 0.5f},  {-1, 1, 0, 0, 0},
                            {0.5f, 2, 0, 1, 1},      {0.75f, 1, 0.5f, 0, 1}, {5, 1, 1, 0, 0}};
    for (const Rainbow& c : ramp) {
        SCOPED_TRACE(c.p);
        WyColor got = Op(QZOP_RAINBOW_COLOR, "Color(r,g,b,a)", "Float", "Float").A(c.p).B(c.i).Do<WyColor>();
        EXPECT_NEAR(got.r, c.r, 1e-5);
        EXPECT_NEAR(got.g, c.g, 1e-5);
        EXPECT_NEAR(got.b, c.b, 1e-5);
        EXPECT_EQ(got.a, 1.0f);
    }
}

TEST(OpsGeometry, Boxes) {
    // On an axis where the ranges meet, the expected result takes the larger maximum and the
    // larger minimum: 0 to 2 with 1 to 3 gives 1 to 3, where the plain overlap would be 1 to 2.
    WyBbox sub = Op(QZOP_SUBSTRACTION, "Box", "Box", "Box").A(MakeBox(2, 0)).B(MakeBox(3, 1)).Do<WyBbox>();
    ExpectVec(sub.Max, 3, 3, 3);
    ExpectVec(sub.Min, 1, 1, 1);
    // The output starts as a box of nines, so the zeros expected show that boxes apart write an
    // empty result and do not just leave the output alone.
    WyBbox disjoint =
        Op(QZOP_SUBSTRACTION, "Box", "Box", "Box").A(MakeBox(1, 0)).B(MakeBox(5, 4)).Prior(MakeBox(9, 9)).Do<WyBbox>();
    ExpectVec(disjoint.Max, 0, 0, 0);
    ExpectVec(disjoint.Min, 0, 0, 0);
    // This box meets the first on x and z but not on y. The x range is filled in, yet z is
    // expected to be 0 like y, so the axes are taken in order and the first one that does not meet
    // ends the work.
    WyBbox offY(WyVector(2, 10, 2), WyVector(1, 9, 1));
    WyBbox partial = Op(QZOP_SUBSTRACTION, "Box", "Box", "Box").A(MakeBox(2, 0)).B(offY).Do<WyBbox>();
    ExpectVec(partial.Max, 2, 0, 0);
    ExpectVec(partial.Min, 1, 0, 0);

    WyBbox uni = Op(QZOP_ADDITION, "Box", "Box", "Box")
                     .A(MakeBox(1, 0))
                     .B(WyBbox(WyVector(5, 0.5f, 0.5f), WyVector(-1, 0.2f, 0.2f)))
                     .Do<WyBbox>();
    ExpectVec(uni.Max, 5, 1, 1);
    ExpectVec(uni.Min, -1, 0, 0);
    // The largest maxima and smallest minima are spread over both inputs, so the union has to be
    // built axis by axis: y takes its maximum 2 from the first box and z its maximum 5 from the
    // second.
    WyBbox each = Op(QZOP_ADDITION, "Box", "Box", "Box")
                      .A(WyBbox(WyVector(1, 2, 3), WyVector(0, 0, 0)))
                      .B(WyBbox(WyVector(4, 1, 5), WyVector(-1, 1, -2)))
                      .Do<WyBbox>();
    ExpectVec(each.Max, 4, 2, 5);
    ExpectVec(each.Min, -1, 0, -2);
    // Boxes that touch share their face.
    WyBbox touching = Op(QZOP_SUBSTRACTION, "Box", "Box", "Box").A(MakeBox(2, 1)).B(MakeBox(1, 0)).Do<WyBbox>();
    ExpectVec(touching.Max, 2, 2, 2);
    ExpectVec(touching.Min, 1, 1, 1);
    // Halfway between the bounds on each axis: (2 + 0) / 2, (4 + 0) / 2 and (6 - 6) / 2.
    ExpectVec(
        Op(QZOP_GET_GEOMETRIC_CENTER, "Vector", "Box").A(WyBbox(WyVector(2, 4, 6), WyVector(0, 0, -6))).Do<WyVector>(),
        1, 2, 0);

    auto collide = [](WyBbox a, WyBbox b) {
        return Op(QZOP_IS_COLLISION, "Boolean", "Box", "Box").A(a).B(b).Do<std::int32_t>();
    };
    // The order of the inputs matters. The results fit a test of whether an end of the first box
    // lies within the second: 10 and -10 are both outside -1 to 1, so a box around the other gives
    // 0, while the small box inside the large one gives 1.
    EXPECT_EQ(collide(MakeBox(10, -10), MakeBox(1, -1)), 0);
    EXPECT_EQ(collide(MakeBox(1, -1), MakeBox(10, -10)), 1);
    EXPECT_EQ(collide(MakeBox(1, 0), MakeBox(2, 1)), 1);  // bounds included
    EXPECT_EQ(collide(MakeBox(3, 2), MakeBox(2, 1)), 1);  // at either end
}
