/*
 * Exercises quaternion construction, conversion to and from matrices, multiplication,
 * normalisation and slerp. Rotations are built from an axis and an angle in radians, then compared
 * either as quaternions through QuatDistance or as matrices through MatrixOf.
 * Wy3DMatrixFromRotation and Wy3DMultiplyMatrix act as an independent reference, so a convention
 * changed on only one side shows up as a mismatch.
 */
#include "MathTestUtil.h"

using namespace wytest;

namespace {

// ToMatrix writes only the 3x3 part, so the result relies on a new WyMatrix starting as the
// identity for its last row and column.
WyMatrix MatrixOf(const WyQuaternion& q) {
    WyMatrix m;
    q.ToMatrix(m);
    return m;
}

}  // namespace

TEST(WyMathQuaternion, DefaultIsIdentity) {
    const WyQuaternion q;
    EXPECT_EQ(q, WyQuaternion(0, 0, 0, 1));
    EXPECT_EQ(MatrixOf(q), WyMatrix());
}

TEST(WyMathQuaternion, ToMatrixFillsOnlyTheRotationPart) {
    WyMatrix m;
    m.SetRow(3, {1, 2, 3});
    m.m[0][3] = 9.0f;  // column 3 is not the quaternion's business
    WyQuaternion q;
    q.FromRotation({0, 0, 1}, kPi / 2);
    q.ToMatrix(m);
    EXPECT_EQ(m.GetRow(3), WyVector(1, 2, 3));
    EXPECT_EQ(m.m[0][3], 9.0f);
    WyMatrix expected;
    Wy3DMatrixFromRotation(expected, WyVector(0, 0, 1), kPi / 2);
    EXPECT_LT(MaxDiff(m, expected, 3, 3), 1e-6f);
}

TEST(WyMathQuaternion, MatrixRoundTripsIncludingHalfTurns) {
    struct Case {
        WyVector axis;
        float angle;
    };
    // At a half turn w is cos(90°) = 0 and the matrix trace is 1 + 2cos(180°) = -1, so a
    // conversion that divides by w alone breaks down. One half turn about each main axis, plus a
    // diagonal one, makes each of x, y and z the largest component in turn.
    const Case cases[] = {
        {{1, 0, 0}, 0.0f},   {{1, 0, 0}, kPi},      {{0, 1, 0}, kPi},      {{0, 0, 1}, kPi},   {{1, 1, 0}, kPi},
        {{1, 2, 3}, 0.001f}, {{-1, 2, 0.5f}, 2.5f}, {{0, 0, 1}, -kPi / 2}, {{3, -1, 1}, 3.1f}, {{0.2f, 0.1f, -1}, 1.0f},
    };
    for (const Case& c : cases) {
        WyQuaternion q, back;
        q.FromRotation(c.axis, c.angle);
        back.FromMatrix(MatrixOf(q));
        EXPECT_LT(QuatDistance(q, back), 1e-5f) << c.angle;
        WyMatrix direct;
        Wy3DMatrixFromRotation(direct, c.axis, c.angle);
        EXPECT_LT(MaxDiff(direct, MatrixOf(q), 3, 3), 1e-6f);
    }
}

TEST(WyMathQuaternion, FromMatrixAcceptsScaledRows) {
    WyQuaternion q;
    q.FromRotation({1, -2, 0.5f}, 1.3f);
    WyMatrix m = MatrixOf(q);
    // Each row gets its own factor, so a single uniform scale taken out of the matrix would not
    // recover the rotation.
    const float scale[3] = {0.1f, 4.0f, 25.0f};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] *= scale[i];
    m.SetRow(3, {100, 200, 300});
    WyQuaternion back;
    back.FromMatrix(m);
    EXPECT_LT(QuatDistance(q, back), 1e-5f);
}

TEST(WyMathQuaternion, MultiplyAppliesArgumentSecond) {
    WyQuaternion a, b;
    a.FromRotation({1, 0, 0}, 0.7f);
    b.FromRotation({0, 0, 1}, -1.2f);
    WyQuaternion ab = a;
    ab.Multiply(b);
    // Row vectors: turning by a, then by b, is the product A x B in storage order.
    WyMatrix expected;
    const WyMatrix A = MatrixOf(a), B = MatrixOf(b);
    // Wy3DMultiplyMatrix applies its last argument first, so passing B, A turns by a and then by
    // b, as ab does.
    Wy3DMultiplyMatrix(expected, B, A);
    EXPECT_LT(MaxDiff(MatrixOf(ab), expected, 3, 3), 1e-6f);
    // Not commutative: the other order differs.
    WyQuaternion ba = b;
    ba.Multiply(a);
    EXPECT_GT(QuatDistance(ab, ba), 0.1f);
}

TEST(WyMathQuaternion, NormalizeAndZero) {
    WyQuaternion q(0, 0, 3, 4);
    q.Normalize();
    EXPECT_FLOAT_EQ(q.z, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
    // Unlike a zero vector, which stays zero, a zero quaternion becomes the identity.
    WyQuaternion zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, WyQuaternion());
}

TEST(WyMathQuaternion, SlerpEndsMidpointAndShorterArc) {
    WyQuaternion a, b;
    a.FromRotation({0, 1, 0}, 0.2f);
    b.FromRotation({0, 1, 0}, 1.8f);
    EXPECT_LT(QuatDistance(Slerp(0.0f, a, b), a), 1e-6f);
    EXPECT_LT(QuatDistance(Slerp(1.0f, a, b), b), 1e-6f);
    WyQuaternion mid, expected;
    mid.Slerp(0.25f, a, b);
    // A quarter of the way from 0.2 to 1.8 is 0.2 + 0.25 * 1.6 = 0.6.
    expected.FromRotation({0, 1, 0}, 0.6f);
    EXPECT_LT(QuatDistance(mid, expected), 1e-5f);

    // -b is the same rotation as b: the blend takes the short way regardless.
    const WyQuaternion negB(-b.x, -b.y, -b.z, -b.w);
    mid.Slerp(0.25f, a, negB);
    EXPECT_LT(QuatDistance(mid, expected), 1e-5f);

    // Nearly equal rotations stay unit length.
    WyQuaternion c;
    // The cosine between these two rounds to 1 in float, so the plain slerp formula would divide
    // by a sine of about zero.
    c.FromRotation({0, 1, 0}, 0.2f + 1e-5f);
    mid.Slerp(0.5f, a, c);
    EXPECT_NEAR(DotProduct(mid, mid), 1.0f, 1e-6f);

    // The result may be one of the arguments.
    WyQuaternion self = a;
    self.Slerp(1.0f, self, b);
    EXPECT_LT(QuatDistance(self, b), 1e-6f);
}
