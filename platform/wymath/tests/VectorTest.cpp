/*
 * Checks the vector operators, products and normalisation, strided array interpolation, the
 * integer-angle sine and cosine, and the packing of normals into two angles. Integer angles count
 * 16384 to a full turn, which the trigonometry cases and the packed normals both rely on. Exact
 * comparisons are used where the arithmetic has to match bit for bit or the inputs give exact
 * floats, and tolerances elsewhere.
 */
#include "MathTestUtil.h"

#include <cstring>
#include <numbers>

using namespace wytest;

TEST(WyMathVector, OperatorsAndScalarDivision) {
    const WyVector a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, WyVector(5, -3, 9));
    EXPECT_EQ(a - b, WyVector(-3, 7, -3));
    EXPECT_EQ(a * b, WyVector(4, -10, 18));
    EXPECT_EQ(a * 2.0f, WyVector(2, 4, 6));
    EXPECT_EQ(2.0f * a, WyVector(2, 4, 6));
    EXPECT_EQ(-a, WyVector(-1, -2, -3));
    // Division by a float is multiplication by its inverse, bit for bit.
    const float f = 3.0f;
    // 10 * (1/3) and 10 / 3 may round differently in the last bit, so the expected value is built
    // with the same multiplication.
    const WyVector q = WyVector(1, 2, 10) / f;
    const float inv = 1.0f / f;
    EXPECT_EQ(q, WyVector(1 * inv, 2 * inv, 10 * inv));
    const WyVector byZero = WyVector(1, 0, -1) / 0.0f;
    EXPECT_TRUE(std::isinf(byZero.x) && byZero.x > 0);
    // The inverse of zero is infinity, and 0 * infinity is NaN, while the non-zero components
    // become infinities that keep their sign.
    EXPECT_TRUE(std::isnan(byZero.y));
    EXPECT_TRUE(std::isinf(byZero.z) && byZero.z < 0);
    // The 2D vector divides truly.
    const Wy2DVector d = Wy2DVector(1, 10) / 3.0f;
    EXPECT_EQ(d.x, 1.0f / 3.0f);
    EXPECT_EQ(d.y, 10.0f / 3.0f);
}

TEST(WyMathVector, ProductsAndLengths) {
    EXPECT_EQ(CrossProduct({1, 0, 0}, {0, 1, 0}), WyVector(0, 0, 1));  // right-handed
    EXPECT_EQ(CrossProduct({0, 1, 0}, {1, 0, 0}), WyVector(0, 0, -1));
    EXPECT_EQ(CrossProduct({1, 2, 3}, {4, 5, 6}), WyVector(-3, 6, -3));  // every component
    EXPECT_EQ(DotProduct(WyVector(1, 2, 3), WyVector(4, 5, 6)), 32.0f);
    // 4 + 9 + 36 = 49, a perfect square, so the length compares exactly.
    EXPECT_EQ(Magnitude(WyVector(2, 3, 6)), 7.0f);
    EXPECT_EQ(SquareMagnitude(WyVector(2, 3, 6)), 49.0f);
    EXPECT_EQ(Magnitude(Wy2DVector(3, 4)), 5.0f);
}

TEST(WyMathVector, NormalizeKeepsZeroAndLeavesArgument) {
    const WyVector v(0, 3, 4);
    const WyVector n = Normalize(v);
    EXPECT_EQ(v, WyVector(0, 3, 4));
    EXPECT_LT(MaxDiff(n, {0, 0.6f, 0.8f}), 1e-7f);
    WyVector w(10, 0, 0);
    w.Normalize();
    EXPECT_EQ(w, WyVector(1, 0, 0));
    struct Case {
        const char* name;
        WyVector v;
    };
    // A zero vector has no direction, so it must come back unchanged instead of being divided by a
    // zero length.
    const Case degenerate[] = {{"zero", {0, 0, 0}}, {"negative zero", {-0.0f, 0, -0.0f}}};
    for (const Case& c : degenerate) {
        WyVector in = c.v;
        in.Normalize();
        EXPECT_EQ(in, c.v) << c.name;
        EXPECT_EQ(Normalize(c.v), c.v) << c.name;
    }
    // Tiny vectors whose squared length underflows stay finite.
    WyVector tiny(1e-30f, 0, 0);
    tiny.Normalize();
    EXPECT_TRUE(std::isfinite(tiny.x));
    Wy2DVector z2(0, 0);
    z2.Normalize();
    EXPECT_EQ(z2, Wy2DVector(0, 0));
}

TEST(WyMathVector, Reflect) {
    // The dot product is -1, so v - 2(v.n)n gives (1, -1, 0) + (0, 2, 0) = (1, 1, 0).
    EXPECT_EQ(Reflect({1, -1, 0}, {0, 1, 0}), WyVector(1, 1, 0));
    EXPECT_EQ(Reflect({0, 0, -5}, {0, 0, 1}), WyVector(0, 0, 5));
    EXPECT_EQ(Reflect({1, 2, 3}, {0, 0, 0}), WyVector(1, 2, 3));  // no normal: unchanged
}

TEST(WyMathVector, InterpolateVectorArrayWithStrides) {
    const WyVector a[3] = {{0, 0, 0}, {1, 1, 1}, {-2, 4, 8}};
    const WyVector b[3] = {{10, 20, 30}, {3, 1, -1}, {-2, 4, 8}};
    struct Vertex {
        WyVector pos;
        uint32_t colour;
    };
    Vertex out[3];
    // The marker sits between the output vectors, so a write that ignores the output stride would
    // destroy it.
    for (Vertex& v : out) v.colour = 0xDEADBEEF;
    // The output stride comes before the input stride, and the latter serves both sources. For
    // out[1], x is 1 + 0.25 * (3 - 1) = 1.5 and z is 1 + 0.25 * (-1 - 1) = 0.5.
    InterpolateVectorArray(&out[0].pos, a, b, 0.25f, 3, sizeof(Vertex), sizeof(WyVector));
    EXPECT_EQ(out[0].pos, WyVector(2.5f, 5, 7.5f));
    EXPECT_EQ(out[1].pos, WyVector(1.5f, 1, 0.5f));
    EXPECT_EQ(out[2].pos, WyVector(-2, 4, 8));
    for (const Vertex& v : out) EXPECT_EQ(v.colour, 0xDEADBEEFu);
    // In place over a.
    WyVector inPlace[3] = {a[0], a[1], a[2]};
    InterpolateVectorArray(inPlace, inPlace, b, 1.0f, 3, sizeof(WyVector), sizeof(WyVector));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inPlace[i], b[i]);
    // Either source missing: nothing is written.
    WyVector untouched[1] = {{7, 7, 7}};
    InterpolateVectorArray(untouched, nullptr, b, 0.5f, 1, sizeof(WyVector), sizeof(WyVector));
    InterpolateVectorArray(untouched, a, nullptr, 0.5f, 1, sizeof(WyVector), sizeof(WyVector));
    EXPECT_EQ(untouched[0], WyVector(7, 7, 7));
}

TEST(WyMathVector, TableTrigonometry) {
    struct Case {
        int angle;
        float sine, cosine;
    };
    // 4096 is a quarter turn. Negative angles and those beyond one turn must wrap: -16384 * 3 +
    // 2048 is three whole turns back plus an eighth, so it matches 2048.
    const Case cases[] = {
        {0, 0, 1},
        {4096, 1, 0},
        {8192, 0, -1},
        {12288, -1, 0},
        {16384, 0, 1},
        {-4096, -1, 0},
        {20480, 1, 0},
        {2048, 0.70710678f, 0.70710678f},
        {-16384 * 3 + 2048, 0.70710678f, 0.70710678f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Tsin(c.angle), c.sine, 1e-6f) << c.angle;
        EXPECT_NEAR(Tcos(c.angle), c.cosine, 1e-6f) << c.angle;
    }
    // The step of 37 is odd, so the samples do not keep falling on the same round angles, and the
    // range runs past a full turn on both sides of zero.
    for (int a = -20000; a < 20000; a += 37) {
        const double rad = a * 2.0 * std::numbers::pi / 16384.0;
        EXPECT_NEAR(Tsin(a), std::sin(rad), 1e-6);
        EXPECT_NEAR(Tcos(a), std::cos(rad), 1e-6);
    }
    // Every entry of the table, one turn.
    int wrong = 0;
    // Misses are counted and checked once, so a broken table gives one failure instead of
    // thousands.
    for (int a = 0; a < 16384; ++a) wrong += std::fabs(Tsin(a) - std::sin(a * 2.0 * std::numbers::pi / 16384.0)) > 1e-6;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(radToAngle(0.0f), 0);
    EXPECT_EQ(radToAngle(std::numbers::pi_v<float>), 8192);
    EXPECT_EQ(radToAngle(-std::numbers::pi_v<float> / 2), -4096);
    // The result is not reduced to one turn: 4 pi is two turns, hence 32768.
    EXPECT_EQ(radToAngle(std::numbers::pi_v<float> * 4), 32768);
    // 4e8 radians is about 1e12 angle units, and converting such a float to int is undefined in
    // C++, so the expected answer is a fixed 0.
    for (float beyond : {4e8f, -4e8f, 1e20f, -1e20f}) EXPECT_EQ(radToAngle(beyond), 0) << beyond;  // past an int
}

TEST(WyMathVector, PackedNormalsRoundTrip) {
    const WyVector normals[] = {{0, 1, 0},
                                {0, -1, 0},
                                {1, 0, 0},
                                {0, 0, 1},
                                {0, 0, -1},
                                {-1, 0, 0},
                                Normalize({1, 1, 1}),
                                Normalize({-0.3f, 0.8f, -0.2f})};
    // One angle step is 2 pi / 16384, about 0.0004 radians, so the 1e-3 tolerance covers the
    // rounding of both angles.
    for (const WyVector& n : normals) {
        const WyCompressedVector c = WyCompressVector(n);
        EXPECT_LT(MaxDiff(WyUncompressVector(c), n), 1e-3f) << n.x << " " << n.y << " " << n.z;
    }
    // The elevation is stored negated: "up" is -4096.
    EXPECT_EQ(WyCompressVector({0, 1, 0}).alpha, -4096);
    EXPECT_EQ(WyCompressVector({1, 0, 0}).beta, 4096);
}
