// Helpers shared by the math library tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "WyMath.h"

namespace wytest {

inline constexpr float kPi = std::numbers::pi_v<float>;

// Largest absolute difference over the top-left block of rows x cols, so a smaller block can leave
// out, say, the translation row.
inline float MaxDiff(const WyMatrix& a, const WyMatrix& b, int rows = 4, int cols = 4) {
    float d = 0.0f;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) d = std::fmax(d, std::fabs(a.m[i][j] - b.m[i][j]));
    return d;
}

inline float MaxDiff(const WyVector& a, const WyVector& b) {
    return std::fmax(std::fabs(a.x - b.x), std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z)));
}

// Same rotation: q and -q are equal.
inline float QuatDistance(const WyQuaternion& a, const WyQuaternion& b) {
    // Taking the smaller sum gives 0 for (0, 0, 0, 1) against (0, 0, 0, -1), where the direct
    // comparison gives 2.
    const float plus = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
    const float minus = std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) + std::fabs(a.w + b.w);
    return std::fmin(plus, minus);
}

// Row 3 holds the translation; the other rows rely on a default-constructed WyMatrix being the
// identity.
inline WyMatrix Translation(float x, float y, float z) {
    WyMatrix m;
    m.SetRow(3, {x, y, z});
    return m;
}

inline WyMatrix Scaling(float x, float y, float z) {
    WyMatrix m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

// Rotation, non-uniform scale and translation drawn from rng.
inline WyMatrix RandomAffine(std::mt19937& rng, float minScale = 0.2f, float maxScale = 5.0f, float maxPos = 100.0f) {
    // minScale must stay above zero for the matrix to be invertible.
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f), scale(minScale, maxScale), pos(-maxPos, maxPos),
        comp(-1.0f, 1.0f);
    WyMatrix r, s = Scaling(scale(rng), scale(rng), scale(rng)), out;
    // Adding 2 keeps z between 1 and 3, so the axis can never have zero length.
    const WyVector axis(comp(rng), comp(rng), comp(rng) + 2.0f);
    Wy3DMatrixFromRotation(&r, &axis, angle(rng));
    Wy3DMultiplyMatrix(&out, &r, &s);  // scale first, then turn
    // Set after the product so that the position is neither scaled nor turned.
    out.SetRow(3, {pos(rng), pos(rng), pos(rng)});
    return out;
}

}  // namespace wytest
