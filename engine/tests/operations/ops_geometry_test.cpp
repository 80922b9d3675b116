// Vector, matrix, colour and box operations.
#include <gtest/gtest.h>

#include <limits>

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

void ExpectVec(const WyVector& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
void ExpectColor(const WyColor& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-6);
    EXPECT_NEAR(c.g, g, 1e-6);
    EXPECT_NEAR(c.b, b, 1e-6);
    EXPECT_NEAR(c.a, a, 1e-6);
}
WyBbox MakeBox(float max, float min) { return WyBbox(WyVector(max, max, max), WyVector(min, min, min)); }

struct VecCase {
    const char* what;
    QzGUID op;
    WyVector a;
    WyVector b;
    WyVector expected;
};

}  // namespace

TEST(OpsGeometry, VectorPairs) {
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
    ExpectVec(Op(QZOP_INVERSE, "Vector", "Vector").A(WyVector(2, 4, -0.5f)).Do<WyVector>(), 0.5f, 0.25f, -2);
    ExpectVec(Op(QZOP_NORMALIZE, "Vector", "Vector").A(WyVector(0, 3, 4)).Do<WyVector>(), 0, 0.6f, 0.8f);
    ExpectVec(Op(QZOP_MULTIPLICATION, "Vector", "Vector", "Float").A(WyVector(1, 2, 3)).B(2.0f).Do<WyVector>(), 2, 4,
              6);
    WyVector byZero = Op(QZOP_DIVISION, "Vector", "Vector", "Float").A(WyVector(1, -1, 0)).B(0.0f).Do<WyVector>();
    EXPECT_TRUE(std::isinf(byZero.x) && byZero.x > 0);
    EXPECT_TRUE(std::isinf(byZero.y) && byZero.y < 0);
    EXPECT_TRUE(std::isnan(byZero.z));
    ExpectVec(Op(QZOP_SPHERIC_TO_CARTESIAN, "Vector", "Float", "Float").A(0.0f).B(0.0f).Do<WyVector>(), 1, 0, 0);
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
    EXPECT_FLOAT_EQ(
        Op(QZOP_DOT_PRODUCT, "Float", "Vector", "Vector").A(WyVector(1, 2, 3)).B(WyVector(4, 5, 6)).Do<float>(), 32);
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_DISTANCE, "Float", "Vector", "Vector").A(WyVector(1, 1, 1)).B(WyVector(4, 5, 1)).Do<float>(), 5);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_MAGNITUDE, "Float", "Vector 2D").A(Wy2DVector(3, 4)).Do<float>(), 5);
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_ANGLE, "Float", "Vector 2D", "Vector 2D").A(Wy2DVector(1, 0)).B(Wy2DVector(0, 1)).Do<float>(),
        float(std::numbers::pi / 2));
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_ANGLE, "Float", "Vector", "Vector").A(WyVector(2, 0, 0)).B(WyVector(0, 0, 3)).Do<float>(),
        float(std::numbers::pi / 2));
}

TEST(OpsGeometry, Vector2DRows) {
    auto v2 = [](Op& op) { return op.Do<Wy2DVector>(); };
    Op sym(QZOP_SYMMETRY, "Vector 2D", "Vector 2D", "Vector 2D");
    Wy2DVector s = v2(sym.A(Wy2DVector(1, 1)).B(Wy2DVector(2, 3)));
    EXPECT_FLOAT_EQ(s.x, 3);
    EXPECT_FLOAT_EQ(s.y, 5);
    Op div(QZOP_DIVISION, "Vector 2D", "Vector 2D", "Float");
    Wy2DVector d = v2(div.A(Wy2DVector(3, 6)).B(3.0f));
    EXPECT_FLOAT_EQ(d.x, 1);
    EXPECT_FLOAT_EQ(d.y, 2);
    Op ints(QZOP_SET_VALUE, "Vector 2D", "Integer", "Integer");
    Wy2DVector i = v2(ints.A(std::int32_t{-3}).B(std::int32_t{7}));
    EXPECT_FLOAT_EQ(i.x, -3);
    EXPECT_FLOAT_EQ(i.y, 7);
}

TEST(OpsGeometry, Matrices) {
    WyMatrix m;
    Wy3DMatrixFromEulerAngles(m, 0.3f, -0.2f, 1.1f);
    m.m[3][0] = 4;
    m.m[3][1] = -2;
    m.m[3][2] = 7;
    WyMatrix self = Op(QZOP_DIVISION, "Matrix", "Matrix", "Matrix").A(m).B(m).Do<WyMatrix>();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(self.m[r][c], r == c ? 1.0f : 0.0f, 1e-5);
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
    EXPECT_NEAR(quotient.m[3][0], 1.0f, 1e-6);
    EXPECT_NEAR(quotient.m[0][0], 0.5f, 1e-6);
    ExpectVec(Op(QZOP_MULTIPLICATION, "Vector", "Vector", "Matrix").A(WyVector(1, 2, 3)).B(WyMatrix{}).Do<WyVector>(),
              1, 2, 3);
    ExpectVec(Op(QZOP_GET_POS_FROM_MATRIX, "Vector", "Matrix").A(m).Do<WyVector>(), 4, -2, 7);
    ExpectVec(Op(QZOP_GETY_MATRIX, "Vector", "Matrix").A(m).Do<WyVector>(), m.m[1][0], m.m[1][1], m.m[1][2]);
    WyMatrix scaled = m;
    for (int c = 0; c < 3; ++c) scaled.m[1][c] *= 3;
    WyVector scale = Op(QZOP_GET_SCALE_FROM_MATRIX, "Vector", "Matrix").A(scaled).Do<WyVector>();
    EXPECT_NEAR(scale.x, 1, 1e-5);
    EXPECT_NEAR(scale.y, 3, 1e-5);
    WyMatrix twice = Op(QZOP_MULTIPLICATION, "Matrix", "Matrix", "Float").A(m).B(2.0f).Do<WyMatrix>();
    EXPECT_FLOAT_EQ(twice.m[3][2], 14);
    WyMatrix sum = Op(QZOP_ADDITION, "Matrix", "Matrix", "Matrix").A(m).B(m).Do<WyMatrix>();
    EXPECT_FLOAT_EQ(sum.m[3][0], 8);
    // "Set Value" without a source keeps the output.
    WyMatrix kept = Op(QZOP_SET_VALUE, "Matrix", "Matrix").Prior(m).Do<WyMatrix>();
    EXPECT_FLOAT_EQ(kept.m[3][2], 7);
}

TEST(OpsGeometry, Colours) {
    auto pair = [](QzGUID op, WyColor a, WyColor b) {
        return Op(op, "Color(r,g,b,a)", "Color(r,g,b,a)", "Color(r,g,b,a)").A(a).B(b).Do<WyColor>();
    };
    ExpectColor(pair(QZOP_ADDITION, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.1f, -0.5f, 0}), 1, 0.9f, 0.3f, 1);
    ExpectColor(pair(QZOP_SUBSTRACTION, {0.2f, 0.5f, 0.5f, 1}, {0.5f, 0.1f, 0.5f, 1}), 0, 0.4f, 0, 0);
    ExpectColor(Op(QZOP_MULTIPLICATION, "Color(r,g,b,a)", "Float", "Color(r,g,b,a)")
                    .A(2.0f)
                    .B(WyColor{0.2f, 0.6f, -1, 0.75f})
                    .Do<WyColor>(),
                0.4f, 1, -2, 1);
    ExpectColor(Op(QZOP_INVERSE, "Color(r,g,b,a)", "Color(r,g,b,a)").A(WyColor{0.25f, 1, 0, 0.125f}).Do<WyColor>(),
                0.75f, 0, 1, 0.875f);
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
    // A channel that is not at least 0, NaN included, is 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectColor(pair(QZOP_SUBSTRACTION, {nan, 0.5f, 0.5f, 1}, {0.1f, 0.1f, 0.5f, 1}), 0, 0.4f, 0, 0);
    struct Rainbow {
        float p, i, r, g, b;
    };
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
    WyBbox sub = Op(QZOP_SUBSTRACTION, "Box", "Box", "Box").A(MakeBox(2, 0)).B(MakeBox(3, 1)).Do<WyBbox>();
    ExpectVec(sub.Max, 3, 3, 3);
    ExpectVec(sub.Min, 1, 1, 1);
    WyBbox disjoint =
        Op(QZOP_SUBSTRACTION, "Box", "Box", "Box").A(MakeBox(1, 0)).B(MakeBox(5, 4)).Prior(MakeBox(9, 9)).Do<WyBbox>();
    ExpectVec(disjoint.Max, 0, 0, 0);
    ExpectVec(disjoint.Min, 0, 0, 0);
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
    ExpectVec(
        Op(QZOP_GET_GEOMETRIC_CENTER, "Vector", "Box").A(WyBbox(WyVector(2, 4, 6), WyVector(0, 0, -6))).Do<WyVector>(),
        1, 2, 0);

    auto collide = [](WyBbox a, WyBbox b) {
        return Op(QZOP_IS_COLLISION, "Boolean", "Box", "Box").A(a).B(b).Do<std::int32_t>();
    };
    EXPECT_EQ(collide(MakeBox(10, -10), MakeBox(1, -1)), 0);
    EXPECT_EQ(collide(MakeBox(1, -1), MakeBox(10, -10)), 1);
    EXPECT_EQ(collide(MakeBox(1, 0), MakeBox(2, 1)), 1);  // bounds included
}
