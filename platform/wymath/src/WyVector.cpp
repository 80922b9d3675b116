/*
 * Implements float vector arithmetic in two and three dimensions, blending of vectors stored
 * inside larger records, and the packing of a unit vector into two angles. Packing goes through
 * radToAngle, which turns radians into integer table units; unpacking feeds those units to Tsin
 * and Tcos. Both read one shared sine table, built on first use and constant afterwards.
 */
#include "WyVector.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Zero, NaN and infinite lengths all fail, and Normalize then leaves the vector as it was. Finite
// input can also give infinity: a component of 1e20 overflows float when squared.
bool UsableLength(float len) { return len > 0.0f && std::isfinite(len); }

}  // namespace

WyVector& WyVector::Normalize() {
    const float len = Magnitude(*this);
    if (UsableLength(len)) *this = *this / len;
    return *this;
}

Wy2DVector& Wy2DVector::Normalize() {
    const float len = Magnitude(*this);
    if (UsableLength(len)) {
        x /= len;
        y /= len;
    }
    return *this;
}

float Magnitude(const WyVector& v) { return std::sqrt(SquareMagnitude(v)); }
float SquareMagnitude(const WyVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float DotProduct(const WyVector& a, const WyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

WyVector CrossProduct(const WyVector& a, const WyVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

WyVector Normalize(const WyVector& v) {
    WyVector r = v;
    return r.Normalize();
}

// n must have unit length, though its sign does not matter. With v = (1, -1, 0) and n = (0, 1, 0)
// the result is (1, 1, 0).
WyVector Reflect(const WyVector& v, const WyVector& n) { return v - n * (2.0f * DotProduct(v, n)); }

float Magnitude(const Wy2DVector& v) { return std::sqrt(SquareMagnitude(v)); }
float SquareMagnitude(const Wy2DVector& v) { return v.x * v.x + v.y * v.y; }
float DotProduct(const Wy2DVector& a, const Wy2DVector& b) { return a.x * b.x + a.y * b.y; }

Wy2DVector Normalize(const Wy2DVector& v) {
    Wy2DVector r = v;
    return r.Normalize();
}

// Strides are in bytes, and a and b share one. t is not clamped, so values outside 0 to 1
// extrapolate; a count of zero or less writes nothing.
void InterpolateVectorArray(void* r, const void* a, const void* b, float t, int count, int resultStride,
                            int sourceStride) {
    if (!r || !a || !b) return;
    auto* out = static_cast<unsigned char*>(r);
    auto* pa = static_cast<const unsigned char*>(a);
    auto* pb = static_cast<const unsigned char*>(b);
    for (int i = 0; i < count; ++i) {
        // Copies in and out: the records may be unaligned inside vertex arrays,
        // and r may overlap a or b.
        WyVector va, vb;
        std::memcpy(&va, pa, sizeof va);
        std::memcpy(&vb, pb, sizeof vb);
        const WyVector vr = va + (vb - va) * t;
        std::memcpy(out, &vr, sizeof vr);
        out += resultStride;
        pa += sourceStride;
        pb += sourceStride;
    }
}

namespace {

struct SineTable {
    float v[WY_ANGLE_UNITS];
    SineTable() {
        for (int i = 0; i < WY_ANGLE_UNITS; ++i)
            v[i] = float(std::sin(double(i) * (2.0 * std::numbers::pi / WY_ANGLE_UNITS)));
        // Exact values at the quarter turns, so that packed axis-aligned normals
        // come back exact.
        v[0] = 0.0f;
        v[WY_ANGLE_UNITS / 4] = 1.0f;
        v[WY_ANGLE_UNITS / 2] = 0.0f;
        v[3 * WY_ANGLE_UNITS / 4] = -1.0f;
    }
};

const SineTable& Table() {
    static const SineTable table;
    return table;
}

}  // namespace

// The unsigned conversion makes negative angles wrap through the mask instead of indexing below
// the table.
float Tsin(int angle) { return Table().v[unsigned(angle) & WY_ANGLE_MASK]; }
float Tcos(int angle) { return Table().v[(unsigned(angle) + WY_ANGLE_UNITS / 4) & WY_ANGLE_MASK]; }

int radToAngle(float radians) {
    const double units = double(radians) * (WY_ANGLE_UNITS / (2.0 * std::numbers::pi));
    if (!(units > -2147483648.0 && units < 2147483647.0)) return 0;  // NaN or out of range
    return int(std::lround(units));
}

// Expects a unit vector. The clamp keeps asin defined when rounding pushes y just past 1. Straight
// up, (0, 1, 0), gives alpha minus a quarter turn and beta 0, which WyUncompressVector turns back
// into exactly (0, 1, 0).
WyCompressedVector WyCompressVector(const WyVector& n) {
    const float y = std::fmax(-1.0f, std::fmin(1.0f, n.y));
    WyCompressedVector c;
    c.alpha = -radToAngle(std::asin(y));
    c.beta = radToAngle(std::atan2(n.x, n.z));
    return c;
}

WyVector WyUncompressVector(const WyCompressedVector& c) {
    const float ca = Tcos(c.alpha);
    return {Tsin(c.beta) * ca, -Tsin(c.alpha), Tcos(c.beta) * ca};
}
