#include "MathTestUtil.h"

#include <string>

using namespace wytest;

namespace {

WyVector Apply(const WyMatrix& m, const WyVector& v) {
    WyVector r;
    Wy3DMultiplyMatrixVector(&r, &m, &v);
    return r;
}

}  // namespace

TEST(WyMathMatrix, NewMatrixAndIdentity) {
    WyMatrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m[i][j], i == j ? 1.0f : 0.0f);
    m.m[2][1] = 7.0f;
    Wy3DMatrixIdentity(m);
    EXPECT_EQ(m, WyMatrix());
}

TEST(WyMathMatrix, MultiplyAppliesSecondArgumentFirst) {
    // b scales by 2, a translates by (10, 0, 0): a o b maps (1, 1, 1) to (12, 2, 2).
    const WyMatrix a = Translation(10, 0, 0), b = Scaling(2, 2, 2);
    WyMatrix r;
    Wy3DMultiplyMatrix(r, a, b);
    EXPECT_LT(MaxDiff(Apply(r, {1, 1, 1}), {12, 2, 2}), 1e-6f);
    Wy3DMultiplyMatrix(r, b, a);
    EXPECT_LT(MaxDiff(Apply(r, {1, 1, 1}), {22, 2, 2}), 1e-6f);
}

TEST(WyMathMatrix, MultiplyMatchesSuccessiveTransformsAndAllowsAliasing) {
    std::mt19937 rng(1234);
    for (int n = 0; n < 50; ++n) {
        const WyMatrix a = RandomAffine(rng), b = RandomAffine(rng);
        WyMatrix r;
        Wy3DMultiplyMatrix(&r, &a, &b);
        const WyVector p(1.5f, -2.0f, 3.25f);
        const WyVector expected = Apply(a, Apply(b, p));
        EXPECT_LT(MaxDiff(Apply(r, p), expected), 1e-3f * (1.0f + Magnitude(expected)));
        WyMatrix alias = a;
        Wy3DMultiplyMatrix(&alias, &alias, &b);
        EXPECT_EQ(alias, r);
        alias = b;
        Wy3DMultiplyMatrix(&alias, &a, &alias);
        EXPECT_EQ(alias, r);
    }
}

TEST(WyMathMatrix, AffineMultiplyResetsFourthColumnFullMultiplyKeepsIt) {
    WyMatrix proj;  // a perspective-like matrix: column 3 carries z into w
    proj.m[2][3] = 1.0f;
    proj.m[3][3] = 0.0f;
    proj.m[3][2] = -0.5f;
    const WyMatrix t = Translation(1, 2, 3);
    WyMatrix r;
    Wy3DMultiplyMatrix(&r, &t, &proj);
    EXPECT_EQ(r.m[2][3], 0.0f);
    EXPECT_EQ(r.m[3][3], 1.0f);
    // Whatever the fourth column of the first factor holds, it reads as
    // (0, 0, 0, 1): not even infinities leak into the product.
    WyMatrix stray = Translation(1, 2, 3);
    stray.m[0][3] = INFINITY;
    stray.m[1][3] = NAN;
    stray.m[3][3] = 5.0f;
    Wy3DMultiplyMatrix(&r, &stray, &proj);
    WyMatrix clean;
    Wy3DMultiplyMatrix(&clean, &t, &proj);
    EXPECT_EQ(r, clean);

    // Full product: (x, y, z, 1) x proj x t in plain 4x4 algebra.
    Wy3DMultiplyMatrix4(&r, &t, &proj);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float e = 0.0f;
            for (int k = 0; k < 4; ++k) e += proj.m[i][k] * t.m[k][j];
            EXPECT_FLOAT_EQ(r.m[i][j], e) << i << "," << j;
        }
    EXPECT_EQ(r.m[2][3], 1.0f);
    EXPECT_EQ(r.m[3][3], 0.0f);
}

TEST(WyMathMatrix, InverseTimesMatrixIsIdentity) {
    std::mt19937 rng(20261212);
    for (int n = 0; n < 200; ++n) {
        const WyMatrix m = RandomAffine(rng, 0.5f, 2.0f, 10.0f);
        WyMatrix inv, prod;
        ASSERT_EQ(Wy3DInverseMatrix(&inv, &m), 1);
        Wy3DMultiplyMatrix(&prod, &inv, &m);
        EXPECT_LT(MaxDiff(prod, WyMatrix()), 1e-5f) << "case " << n;
        Wy3DMultiplyMatrix(&prod, &m, &inv);
        EXPECT_LT(MaxDiff(prod, WyMatrix()), 1e-5f) << "case " << n;
        // Aliased result.
        WyMatrix alias = m;
        Wy3DInverseMatrix(alias, alias);
        EXPECT_EQ(alias, inv);
    }
}

TEST(WyMathMatrix, InverseOfWideRangeTransforms) {
    // Large positions and scales: the error grows with the magnitudes involved,
    // not beyond float rounding of them.
    std::mt19937 rng(31337);
    for (int n = 0; n < 200; ++n) {
        const WyMatrix m = RandomAffine(rng, 0.05f, 20.0f, 1000.0f);
        WyMatrix inv, prod;
        ASSERT_EQ(Wy3DInverseMatrix(&inv, &m), 1);
        Wy3DMultiplyMatrix(&prod, &inv, &m);
        EXPECT_LT(MaxDiff(prod, WyMatrix(), 3, 4), 1e-5f * 400.0f) << "case " << n;
        const float reach = Magnitude(m.GetRow(3)) * 20.0f;
        EXPECT_LT(MaxDiff(prod, WyMatrix()), 1e-6f * reach) << "case " << n;
        // The inverse sends the position back to the origin.
        WyVector o;
        Wy3DMultiplyMatrixVector(o, inv, m.GetRow(3));
        EXPECT_LT(Magnitude(o), 1e-6f * reach) << "case " << n;
    }
}

TEST(WyMathMatrix, InverseOfProjectiveMatrix) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    for (int n = 0; n < 50; ++n) {
        WyMatrix m;
        for (auto& row : m.m)
            for (float& e : row) e = d(rng);
        for (int i = 0; i < 4; ++i) m.m[i][i] += 4.0f;  // well conditioned
        WyMatrix inv, prod;
        ASSERT_EQ(Wy3DInverseMatrix(inv, m), 1);
        Wy3DMultiplyMatrix4(prod, inv, m);
        EXPECT_LT(MaxDiff(prod, WyMatrix()), 1e-5f) << "case " << n;
    }
}

TEST(WyMathMatrix, SingularMatricesGiveIdentityAndZero) {
    struct Case {
        const char* name;
        WyMatrix m;
    };
    WyMatrix zero;
    for (auto& row : zero.m)
        for (float& e : row) e = 0.0f;
    WyMatrix flat = Scaling(1, 0, 1);
    flat.SetRow(3, {5, 6, 7});
    WyMatrix parallel;  // row 1 equals twice row 0
    parallel.SetRow(0, {1, 2, 3});
    parallel.SetRow(1, {2, 4, 6});
    parallel.SetRow(2, {0, 0, 1});
    WyMatrix projective = zero;  // rank 3 in 4x4
    projective.m[0][0] = projective.m[1][1] = projective.m[2][3] = 1.0f;
    WyMatrix huge = Scaling(1e-39f, 1e-39f, 1e-39f);  // the inverse overflows floats
    const Case cases[] = {{"zero", zero},
                          {"flat", flat},
                          {"parallel rows", parallel},
                          {"projective rank 3", projective},
                          {"overflowing inverse", huge}};
    for (const Case& c : cases) {
        WyMatrix r = Translation(9, 9, 9);
        EXPECT_EQ(Wy3DInverseMatrix(&r, &c.m), 0) << c.name;
        EXPECT_EQ(r, WyMatrix()) << c.name;
    }
    // Small but regular scales still invert.
    const WyMatrix tiny = Scaling(1e-4f, 1e-4f, 1e-4f);
    WyMatrix r;
    EXPECT_EQ(Wy3DInverseMatrix(&r, &tiny), 1);
    EXPECT_NEAR(r.m[0][0], 1e4f, 1.0f);
}

TEST(WyMathMatrix, PointAndRotationTransforms) {
    WyMatrix m;
    const WyVector z(0, 0, 1);
    Wy3DMatrixFromRotation(m, z, kPi / 2);
    m.SetRow(3, {10, 20, 30});
    WyVector r;
    // The X axis turns onto Y (counter-clockwise seen from +Z).
    Wy3DRotateVector(r, m, {1, 0, 0});
    EXPECT_LT(MaxDiff(r, {0, 1, 0}), 1e-6f);
    Wy3DMultiplyMatrixVector(r, m, {1, 0, 0});
    EXPECT_LT(MaxDiff(r, {10, 21, 30}), 1e-5f);
    // Aliased input and output.
    r = {1, 0, 0};
    Wy3DMultiplyMatrixVector(&r, &m, &r);
    EXPECT_LT(MaxDiff(r, {10, 21, 30}), 1e-5f);
}

TEST(WyMathMatrix, MultiplyManyWithStride) {
    std::mt19937 rng(5);
    const WyMatrix m = RandomAffine(rng);
    struct Vertex {
        WyVector pos;
        float extra;
    };
    Vertex in[5], out[5];
    for (int i = 0; i < 5; ++i) {
        in[i] = {{float(i), float(2 * i) - 3.0f, 0.5f * float(i)}, 100.0f + float(i)};
        out[i] = {{}, -1.0f};
    }
    Wy3DMultiplyMatrixVectorMany(&out[0].pos, &m, &in[0].pos, 5, sizeof(Vertex));
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(MaxDiff(out[i].pos, Apply(m, in[i].pos)), 1e-4f);
        EXPECT_EQ(out[i].extra, -1.0f);  // bytes between the vectors untouched
    }
    // Packed vectors transformed in place.
    WyVector packed[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    WyVector expected[3];
    for (int i = 0; i < 3; ++i) expected[i] = Apply(m, packed[i]);
    Wy3DMultiplyMatrixVectorMany(packed, &m, packed, 3, sizeof(WyVector));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(packed[i], expected[i]);
}

TEST(WyMathMatrix, RotationAboutArbitraryAxis) {
    const WyVector axis(1, 1, 1);  // not unit: normalised inside
    WyMatrix m;
    Wy3DMatrixFromRotation(m, axis, 2 * kPi / 3);
    WyVector r;
    Wy3DRotateVector(r, m, {1, 0, 0});  // a third of a turn about the diagonal cycles the axes
    EXPECT_LT(MaxDiff(r, {0, 1, 0}), 1e-6f);
    Wy3DRotateVector(r, m, axis);
    EXPECT_LT(MaxDiff(r, axis), 1e-6f);
    // A zero axis gives the identity, not NaN.
    Wy3DMatrixFromRotation(m, WyVector(0, 0, 0), 1.0f);
    EXPECT_EQ(m, WyMatrix());
}

TEST(WyMathMatrix, EulerAnglesRoundTrip) {
    struct Case {
        float x, y, z;
    };
    const float h = kPi / 2;
    const Case cases[] = {
        {0, 0, 0},
        {0.3f, 0, 0},
        {0, 0.3f, 0},
        {0, 0, 0.3f},
        {0.1f, 0.2f, 0.3f},
        {-1.2f, 0.7f, 2.9f},
        {3.1f, -1.5f, -3.1f},
        {kPi, 0, 0},
        {0, 0, -kPi},
        {1.0f, h, 0.5f},
        {1.0f, -h, 0.5f},
        {-2.0f, h, 2.0f},
        {0, h, 0},
        {0, -h, 0},
        {0.4f, h - 1e-4f, -0.4f},
        {0.4f, -h + 1e-4f, 0.9f},
    };
    for (const Case& c : cases) {
        WyMatrix m, back;
        Wy3DMatrixFromEulerAngles(m, c.x, c.y, c.z);
        float x, y, z;
        Wy3DMatrixToEulerAngles(m, x, y, z);
        EXPECT_LE(std::fabs(y), h + 1e-6f);
        EXPECT_LE(std::fabs(x), kPi + 1e-6f);
        EXPECT_LE(std::fabs(z), kPi + 1e-6f);
        Wy3DMatrixFromEulerAngles(back, x, y, z);
        EXPECT_LT(MaxDiff(back, m), 2e-3f) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(WyMathMatrix, EulerAnglesOrderAndScaledRows) {
    // X turns first, then Y, then Z.
    WyMatrix e, rx, ry, rz, t, expected;
    Wy3DMatrixFromEulerAngles(e, 0.3f, -0.6f, 1.1f);
    Wy3DMatrixFromRotation(rx, WyVector(1, 0, 0), 0.3f);
    Wy3DMatrixFromRotation(ry, WyVector(0, 1, 0), -0.6f);
    Wy3DMatrixFromRotation(rz, WyVector(0, 0, 1), 1.1f);
    Wy3DMultiplyMatrix(t, ry, rx);
    Wy3DMultiplyMatrix(expected, rz, t);
    EXPECT_LT(MaxDiff(e, expected), 1e-6f);

    // Angles of a scaled, translated world matrix are those of its rotation.
    WyMatrix scaled;
    Wy3DMultiplyMatrix(scaled, e, Scaling(3, 0.5f, 7));
    scaled.SetRow(3, {4, 5, 6});
    float x, y, z;
    Wy3DMatrixToEulerAngles(scaled, x, y, z);
    EXPECT_NEAR(x, 0.3f, 1e-5f);
    EXPECT_NEAR(y, -0.6f, 1e-5f);
    EXPECT_NEAR(z, 1.1f, 1e-5f);
}

TEST(WyMathMatrix, DecomposeReconstructsTheMatrix) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> comp(-1.0f, 1.0f), sc(0.3f, 4.0f), ang(-3.0f, 3.0f);
    for (int n = 0; n < 100; ++n) {
        // M = stretch along the axes of S, then rotation R, then translation.
        WyQuaternion qr, qs;
        qr.FromRotation({comp(rng), comp(rng), comp(rng)}, ang(rng));
        qs.FromRotation({comp(rng), comp(rng), comp(rng)}, ang(rng));
        const WyVector scale(sc(rng), sc(rng), n % 4 == 0 ? -sc(rng) : sc(rng));
        WyMatrix R, S, C, D, m;
        qr.ToMatrix(R);
        qs.ToMatrix(S);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) C.m[i][j] = S.m[j][i] * scale[i];
        Wy3DMultiplyMatrix(D, C, S);
        Wy3DMultiplyMatrix(m, R, D);
        m.SetRow(3, {comp(rng) * 50, comp(rng) * 50, comp(rng) * 50});

        WyQuaternion r2, s2;
        WyVector pos, sc2;
        Wy3DDecomposeMatrixTotal(m, r2, pos, sc2, s2);
        EXPECT_EQ(pos, m.GetRow(3));
        // Rebuild as the engine does: R o (C o S).
        WyMatrix R2, S2, C2, D2, back;
        r2.ToMatrix(R2);
        s2.ToMatrix(S2);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) C2.m[i][j] = S2.m[j][i] * sc2[i];
        Wy3DMultiplyMatrix(D2, C2, S2);
        Wy3DMultiplyMatrix(back, R2, D2);
        EXPECT_LT(MaxDiff(back, m, 3, 3), 2e-4f * 4.0f) << "case " << n;
        // The rotation is the one that built the matrix, scales match up to order.
        EXPECT_NEAR(sc2.x * sc2.y * sc2.z, scale.x * scale.y * scale.z, 1e-2f);
        if (scale.z > 0) {
            // A proper frame splits one way only.
            EXPECT_LT(QuatDistance(r2, qr), 1e-3f) << "case " << n;
        } else {
            // A mirrored frame shows as one negative scale, the smallest.
            EXPECT_TRUE(sc2.x > 0 && sc2.y > 0 && sc2.z < 0) << "case " << n;
        }
    }
}

TEST(WyMathMatrix, DecomposePtrSkipsNullsAndHandlesFlatMatrices) {
    WyMatrix m = Scaling(2, 0, 3);
    m.SetRow(3, {1, 2, 3});
    WyVector pos, scale;
    Wy3DDecomposeMatrixTotalPtr(&m, nullptr, &pos, nullptr, nullptr);
    EXPECT_EQ(pos, WyVector(1, 2, 3));
    WyQuaternion r, s;
    Wy3DDecomposeMatrixTotalPtr(&m, &r, nullptr, &scale, &s);
    EXPECT_TRUE(std::isfinite(r.x + r.y + r.z + r.w + s.x + s.y + s.z + s.w));
    EXPECT_NEAR(std::fabs(r.w), 1.0f, 1e-5f);  // no rotation in a pure scale
    EXPECT_NEAR(scale.x, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 2.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 0.0f, 1e-5f);

    // Matrices with no extent along some axes keep an unturned rotation there.
    struct Case {
        const char* name;
        WyMatrix m;
    };
    WyMatrix zero;
    for (auto& row : zero.m)
        for (float& e : row) e = 0.0f;
    const Case flat[] = {{"zero", zero},
                         {"line", Scaling(2, 0, 0)},
                         {"plane", Scaling(0, 5, 1)},
                         {"point at 3,4,5", Translation(3, 4, 5)}};
    for (const Case& c : flat) {
        WyMatrix m3 = c.m;
        if (std::string(c.name).starts_with("point")) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m3.m[i][j] = 0.0f;
        }
        Wy3DDecomposeMatrixTotalPtr(&m3, &r, nullptr, nullptr, nullptr);
        EXPECT_LT(QuatDistance(r, WyQuaternion()), 1e-6f) << c.name;
        WyQuaternion q;
        q.FromMatrix(m3);
        EXPECT_LT(QuatDistance(q, WyQuaternion()), 1e-6f) << c.name;
        float x = 1, y = 1, z = 1;
        Wy3DMatrixToEulerAngles(m3, x, y, z);
        EXPECT_EQ(x + y + z, 0.0f) << c.name;
    }
}

TEST(WyMathMatrix, InterpolateMatrix) {
    WyMatrix a, b, r;
    Wy3DMatrixFromRotation(a, WyVector(0, 0, 1), 0.0f);
    a.SetRow(3, {0, 0, 0});
    Wy3DMatrixFromRotation(b, WyVector(0, 0, 1), kPi / 2);
    WyMatrix scaled;
    Wy3DMultiplyMatrix(scaled, b, Scaling(3, 3, 3));
    scaled.SetRow(3, {10, -20, 4});
    Wy3DInterpolateMatrix(0.0f, r, a, scaled);
    EXPECT_EQ(r, a);
    Wy3DInterpolateMatrix(1.0f, r, a, scaled);
    EXPECT_EQ(r, scaled);
    Wy3DInterpolateMatrix(0.5f, r, a, scaled);
    WyMatrix expected;
    Wy3DMatrixFromRotation(expected, WyVector(0, 0, 1), kPi / 4);
    Wy3DMultiplyMatrix(expected, expected, Scaling(2, 2, 2));
    expected.SetRow(3, {5, -10, 2});
    EXPECT_LT(MaxDiff(r, expected), 1e-5f);
    // Close to the ends it stays close to them.
    Wy3DInterpolateMatrix(1e-3f, r, a, scaled);
    EXPECT_LT(MaxDiff(r, a, 3, 3), 1e-2f);
    // A quarter of the way, the position is a quarter of the way from a's.
    Wy3DInterpolateMatrix(0.25f, r, a, scaled);
    EXPECT_NEAR(r.m[3][0], 2.5f, 1e-5f);
    EXPECT_NEAR(r.m[3][1], -5.0f, 1e-5f);
    EXPECT_NEAR(r.m[3][2], 1.0f, 1e-5f);
}
