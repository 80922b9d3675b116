// Vector and Vector 2D results from numbers and vectors, and Float results
// from vectors.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "behavior/QzOperationsFunctions.h"
#include "behavior/QzOperationsPrivate.h"

namespace qzop {

namespace {

// 0x38000100: 1/32767, each random component from 0 to 1.
float RandomUnitScale() {
    // The pattern is 2^-15 * (1 + 2^-15), the float nearest to 1/32767. It is copied with memcpy
    // because reading an integer through a float pointer would break the aliasing rules.
    std::uint32_t bits = 0x38000100;
    float k;
    std::memcpy(&k, &bits, sizeof k);
    return k;
}

}  // namespace

// Both ends of the range can be reached: a draw of 0 gives 0, and a draw of 32767 gives 1 - 2^-30,
// which rounds to exactly 1.0f. Code that needs a value below 1 has to exclude the upper end
// itself.
float UnitRandom() { return static_cast<float>(Rand()) * RandomUnitScale(); }

// Float results.
void FloatXOfVector(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, Vec(a).x); }
// Rows with one operand still take the second input, because the function pointer has one
// signature for all rows. An unlinked first input reads as the zero vector, so the result is then
// 0.
void FloatYOfVector(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, Vec(a).y); }
void FloatZOfVector(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, Vec(a).z); }
void FloatXOfVector2D(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, Vec2(a).x); }
void FloatYOfVector2D(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, Vec2(a).y); }
// Sum of the component products: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32. If either input
// has no source, it reads as zero and so does the result.
void FloatDotVV(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    PutF(o, x.x * y.x + x.y * y.y + x.z * y.z);
}
void FloatDotV2V2(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    PutF(o, x.x * y.x + x.y * y.y);
}
// Length of the difference: (1, 2, 3) and (4, 6, 3) differ by (-3, -4, 0) and give 5. An unlinked
// input stands for the origin, so the result is then the length of the other vector.
void FloatDistanceVV(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    float dx = x.x - y.x, dy = x.y - y.y, dz = x.z - y.z;
    PutF(o, std::sqrt(dx * dx + dy * dy + dz * dz));
}
void FloatDistanceV2V2(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    float dx = x.x - y.x, dy = x.y - y.y;
    PutF(o, std::sqrt(dx * dx + dy * dy));
}
void FloatMagnitudeV(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, Magnitude(Vec(a))); }
void FloatMagnitudeV2(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    Wy2DVector x = Vec2(a);
    PutF(o, std::sqrt(x.x * x.x + x.y * x.y));
}
// The angle is in radians from 0 to pi and has no sign, so swapping the inputs changes nothing.
// Both vectors are normalised first, because acos needs the cosine alone, without the two lengths.
// (1, 0, 0) and (0, 1, 0) give about 1.5708.
void FloatAngleVV(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    PutF(o, std::acos(DotProduct(Normalize(Vec(a)), Normalize(Vec(b)))));
}
void FloatAngleV2V2(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    // Each vector is divided by its own length before the product, the 2D form of what
    // FloatAngleVV does through Normalize.
    float lx = std::sqrt(x.x * x.x + x.y * x.y), ly = std::sqrt(y.x * y.x + y.y * y.y);
    float ax = x.x / lx, ay = x.y / lx, bx = y.x / ly, by = y.y / ly;
    PutF(o, std::acos(ax * bx + ay * by));
}

// Vector results.
void VecOpposite(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyVector x = Vec(a);
    Put(o, WyVector(-x.x, -x.y, -x.z));
}
void VecSet(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Put(o, Vec(a)); }
void VecAdd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Put(o, WyVector(x.x + y.x, x.y + y.y, x.z + y.z));
}
void VecSub(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Put(o, WyVector(x.x - y.x, x.y - y.y, x.z - y.z));
}
void VecMul(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Put(o, WyVector(x.x * y.x, x.y * y.y, x.z * y.z));
}
// Divides component by component: (6, 8, 9) by (2, 4, 3) gives (3, 2, 3). An unlinked divisor
// reads as zero, not one, so the quotients are then IEEE infinities or NaN.
void VecDiv(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Put(o, WyVector(x.x / y.x, x.y / y.y, x.z / y.z));
}
// Takes the larger value per component, so the result may equal neither input: (1, 5, -2) and (3,
// 4, -7) give (3, 5, -2). A comparison with NaN is false, which selects the second input's
// component here and the first input's in VecMin. The result goes through Set, whereas the sums
// and products use Put, so the two groups differ in when dependents are told.
void VecMax(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Set(o, WyVector(x.x > y.x ? x.x : y.x, x.y > y.y ? x.y : y.y, x.z > y.z ? x.z : y.z));
}
void VecMin(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Set(o, WyVector(x.x >= y.x ? y.x : x.x, x.y >= y.y ? y.y : x.y, x.z >= y.z ? y.z : x.z));
}
// Reciprocal of each component, not a change of direction: (2, 4, 0.5) gives (0.5, 0.25, 2).
// VecOpposite is the row that negates.
void VecInverse(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyVector x = Vec(a);
    Set(o, WyVector(1.0f / x.x, 1.0f / x.y, 1.0f / x.z));
}
void VecNormalize(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyVector x = Vec(a);
    x.Normalize();
    Set(o, x);
}
void VecCross(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { Put(o, CrossProduct(Vec(a), Vec(b))); }
// The normal is brought to unit length, but the incoming vector keeps its own length and is
// negated before it is handed to Reflect. Dropping the negation would turn the result round.
void VecReflect(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), n = Vec(b);
    n.Normalize();
    Set(o, Reflect(WyVector(-x.x, -x.y, -x.z), n));
}
// Mirrors the first point through the second, which works out as 2y - x: (1, 0, 0) through (3, 0,
// 0) gives (5, 0, 0).
void VecSymmetry(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    Set(o, WyVector(x.x + 2.0f * (y.x - x.x), x.y + 2.0f * (y.y - x.y), x.z + 2.0f * (y.z - x.z)));
}
void VecMulF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a);
    float k = F(b);
    Put(o, WyVector(x.x * k, x.y * k, x.z * k));
}
// Divides once and multiplies three times. The last bit can differ from a direct division of each
// component, which is what Vec2DivF does.
void VecDivF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a);
    float k = 1.0f / F(b);
    Put(o, WyVector(x.x * k, x.y * k, x.z * k));
}
// The first input is the elevation and the second the angle around the Y axis, from X towards Z,
// both in radians. The radius is 1: (0, 0) gives (1, 0, 0), and an elevation of pi/2 gives (0, 1,
// 0) up to rounding. The work is done in double and narrowed at the end.
void VecSphericToCartesian(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    double e = F(a), z = F(b);
    Put(o, WyVector(static_cast<float>(std::cos(e) * std::cos(z)), static_cast<float>(std::sin(e)),
                    static_cast<float>(std::cos(e) * std::sin(z))));
}
void VecRandom(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // The draws are separate statements because the evaluation order of constructor arguments is
    // unspecified. This way x, y and z take consecutive numbers in that order.
    float x = UnitRandom();
    float y = UnitRandom();
    float z = UnitRandom();
    Put(o, WyVector(x, y, z));
    Redraw(a);
}

// Vector 2D results.
void Vec2Opposite(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    Wy2DVector x = Vec2(a);
    Put(o, Wy2DVector(-x.x, -x.y));
}
void Vec2Set(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Put(o, Vec2(a)); }
void Vec2Add(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Put(o, Wy2DVector(x.x + y.x, x.y + y.y));
}
void Vec2Sub(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Put(o, Wy2DVector(x.x - y.x, x.y - y.y));
}
void Vec2Mul(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Put(o, Wy2DVector(x.x * y.x, x.y * y.y));
}
void Vec2Div(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Put(o, Wy2DVector(x.x / y.x, x.y / y.y));
}
void Vec2Max(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Set(o, Wy2DVector(x.x > y.x ? x.x : y.x, x.y > y.y ? x.y : y.y));
}
void Vec2Min(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Set(o, Wy2DVector(x.x >= y.x ? y.x : x.x, x.y >= y.y ? y.y : x.y));
}
void Vec2Inverse(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    Wy2DVector x = Vec2(a);
    Set(o, Wy2DVector(1.0f / x.x, 1.0f / x.y));
}
void Vec2Symmetry(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    Set(o, Wy2DVector(x.x + 2.0f * (y.x - x.x), x.y + 2.0f * (y.y - x.y)));
}
void Vec2MulF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a);
    float k = F(b);
    Put(o, Wy2DVector(x.x * k, x.y * k));
}
// Divides each component directly, without the reciprocal VecDivF uses.
void Vec2DivF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a);
    float k = F(b);
    Put(o, Wy2DVector(x.x / k, x.y / k));
}
void Vec2SetFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    float x = F(a);
    float y = F(b);
    Set(o, Wy2DVector(x, y));
}
// Reads the inputs as integers before converting; F would reinterpret their bits as a float.
// Beyond 2^24 the conversion rounds: 16777217 becomes 16777216.
void Vec2SetII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int32_t x = I(a);
    std::int32_t y = I(b);
    Set(o, Wy2DVector(static_cast<float>(x), static_cast<float>(y)));
}
void Vec2Random(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    float x = UnitRandom();
    float y = UnitRandom();
    Put(o, Wy2DVector(x, y));
    // The push comes after the write, so whatever reacts to the first input's source finds the new
    // value in place.
    Redraw(a);
}

}  // namespace qzop
