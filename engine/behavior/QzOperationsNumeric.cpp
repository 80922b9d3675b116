// Float and Integer results from Float, Integer and Boolean inputs.
#include <cmath>
#include <cstdint>
#include <limits>

#include "behavior/QzOperationsFunctions.h"
#include "behavior/QzOperationsPrivate.h"

namespace qzop {

namespace {

// Integer arithmetic wraps modulo 2^32.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// 0x380000FD: just under 1/32767, so a + rand() * k * (b - a) stays in [a, b].
float RandomFloatScale() {
    // Spelling the value out as bits fixes the exact float. The float nearest to 1/32767 is
    // 0x38000100, three steps higher. memcpy reinterprets the bits without breaking the aliasing
    // rules.
    std::uint32_t bits = 0x380000FD;
    float k;
    std::memcpy(&k, &bits, sizeof k);
    return k;
}

}  // namespace

// Converts to an integer by dropping the fraction and saturating at the 32-bit limits: -2.7 gives
// -2 and 3e9 gives 2147483647. The range tests must stay ahead of the cast, because casting an
// out-of-range double is undefined. Picking by a 2D vector uses this conversion too.
std::int32_t Trunc(double value) {
    // NaN compares false with both limits, so without this test it would reach the cast.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Float results.
void FloatOpposite(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, -F(a)); }
void FloatAbsolute(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, std::fabs(F(a))); }
void FloatSetFloat(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, F(a)); }
// An input of 0 is not special here: IEEE division gives an infinity with the sign of the zero.
void FloatInverse(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, 1.0f / F(a)); }
// A negative input gives NaN.
void FloatSqrt(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, std::sqrt(static_cast<double>(F(a)))); }
// Angles are in radians here and in the cosine and tangent below.
void FloatSin(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, std::sin(static_cast<double>(F(a)))); }
void FloatCos(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, std::cos(static_cast<double>(F(a)))); }
void FloatTan(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, std::tan(static_cast<double>(F(a)))); }

// The second input accepts a source of any type and is read as a Float;
// a source holding fewer than four bytes reads as no source.
void FloatAtan(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // The first input is y and the second x. Without a usable second source x stays 0, so a
    // positive y gives pi/2, a negative one -pi/2, and 0 gives 0.
    double y = F(a);
    float x = 0.0f;
    const void* p = Raw(b);
    QzParameterOut* src = b->GetRealSource();
    // The four bytes are copied as they are, not converted: an Integer source holding 1 is read as
    // a tiny float near 0, not as 1.0.
    if (p && src && src->GetDataSize() >= 4) std::memcpy(&x, p, sizeof x);
    PutF(o, std::atan2(y, static_cast<double>(x)));
}

// Widening the first operand makes the whole operation run in double, and the same holds for the
// three functions below.
void FloatAddFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) + F(b)); }
void FloatSubFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) - F(b)); }
void FloatMulFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) * F(b)); }
// A divisor of 0 gives an infinity, or NaN when the dividend is 0 too.
void FloatDivFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) / F(b)); }
void FloatMaxFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    float x = F(a), y = F(b);
    // A comparison with NaN is false, so the second input is chosen: NaN in the first input is
    // dropped, while NaN in the second is returned. The minimum below behaves alike.
    PutF(o, x > y ? x : y);
}
void FloatMinFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    float x = F(a), y = F(b);
    PutF(o, x < y ? x : y);
}
void FloatRandom(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    float x = F(a), y = F(b);
    // The draw is scaled to a fraction of the span from x to y: with x = 2, y = 4 and a draw of
    // 16384, the fraction is about 0.5 and the result about 3. If y is below x the span is
    // negative and the result runs down from x.
    PutF(o, x + static_cast<float>(Rand()) * RandomFloatScale() * (y - x));
    Redraw(a);
}
// The integer is converted to double, which holds each 32-bit integer exactly; a float would
// already round 16777217.
void FloatAddFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) + I(b)); }
void FloatSubFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) - I(b)); }
void FloatSubIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(I(a)) - F(b)); }
void FloatMulFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(F(a)) * I(b)); }
void FloatDivFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // An integer divisor of 0 becomes 0.0, so this gives an infinity or NaN and does not trap.
    PutF(o, static_cast<double>(F(a)) / static_cast<double>(I(b)));
}
void FloatDivIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutF(o, static_cast<double>(I(a)) / F(b)); }
void FloatMaxFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    double x = F(a);
    std::int32_t y = I(b);
    // The comparison runs in double, so large integers are not rounded first. A NaN float fails it
    // and is returned.
    PutF(o, static_cast<double>(y) >= x ? static_cast<double>(y) : x);
}
void FloatMinFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    double x = F(a);
    std::int32_t y = I(b);
    // Here a NaN float loses: the comparison is false and the integer is returned, unlike in the
    // maximum above.
    PutF(o, x < static_cast<double>(y) ? x : static_cast<double>(y));
}
void FloatSetInteger(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, static_cast<double>(I(a))); }
void FloatInverseInteger(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // An input of 0 gives positive infinity.
    PutF(o, 1.0 / static_cast<double>(I(a)));
}
void FloatSetBoolean(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutF(o, B(a) ? 1.0 : 0.0); }

// Integer results.
void IntOpposite(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // The negation is done in 64 bits because -(-2147483648) does not fit in 32; Wrap brings it
    // back to -2147483648.
    PutI(o, Wrap(-static_cast<std::int64_t>(I(a))));
}
void IntAbsolute(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    std::int32_t x = I(a);
    // The most negative value has no positive counterpart and stays -2147483648, so this result
    // can be negative.
    PutI(o, x < 0 ? Wrap(-static_cast<std::int64_t>(x)) : x);
}
void IntSetInteger(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutI(o, I(a)); }
// The operation runs in 64 bits, where it cannot overflow, and is then wrapped: 2147483647 + 1
// gives -2147483648.
void IntAddII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutI(o, Wrap(std::int64_t{I(a)} + I(b))); }
void IntSubII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutI(o, Wrap(std::int64_t{I(a)} - I(b))); }
void IntMulII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutI(o, Wrap(std::int64_t{I(a)} * I(b))); }
// Division by zero writes 0; the most negative value divided by -1 wraps
// to itself. Neither traps.
void IntDivII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int64_t x = I(a), y = I(b);
    PutI(o, y == 0 ? 0 : Wrap(x / y));
}
// This is a bitwise AND, not a logical one: 6 and 3 give 2.
void IntAndII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutI(o, I(a) & I(b)); }
void IntMaxII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int32_t x = I(a), y = I(b);
    PutI(o, x > y ? x : y);
}
void IntMinII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int32_t x = I(a), y = I(b);
    PutI(o, x < y ? x : y);
}
// A range of 2^32 values (b - a + 1 wrapping to 0) has no remainder to
// take: the result is a.
void IntRandom(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int32_t x = I(a), y = I(b);
    // Both ends are included, hence the + 1: for 1 and 6 the range is 6, the remainder runs from 0
    // to 5 and the result from 1 to 6.
    std::int32_t range = Wrap(std::int64_t{y} - x + 1);
    std::int32_t r = Rand();
    // The zero test also covers b = a - 1, whose range is 0 without wrapping; a remainder by 0
    // would be undefined.
    PutI(o, range == 0 ? x : Wrap(std::int64_t{x} + r % range));
    Redraw(a);
}
void IntAddIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // The float loses its fraction before the addition, and the sum then wraps: 5 and -0.5 give 5
    // + 0 = 5.
    PutI(o, Wrap(std::int64_t{I(a)} + Trunc(F(b))));
}
void IntSubIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // Here the fraction takes part and is dropped only from the result, so 5 - 0.5 = 4.5 gives 4.
    // An out-of-range result saturates in Trunc instead of wrapping; the mixed subtraction,
    // product and quotients below do the same.
    PutI(o, Trunc(static_cast<double>(I(a)) - F(b)));
}
void IntSubFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    PutI(o, Trunc(static_cast<double>(F(a)) - I(b)));
}
void IntMulIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    PutI(o, Trunc(static_cast<double>(I(a)) * F(b)));
}
void IntDivIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // Dividing by 0 does not give 0 as it does between two integers: 5 / 0.0 is infinite and
    // saturates to 2147483647, while 0 / 0.0 is NaN and gives 0.
    PutI(o, Trunc(static_cast<double>(I(a)) / F(b)));
}
void IntDivFI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    PutI(o, Trunc(static_cast<double>(F(a)) / static_cast<double>(I(b))));
}
void IntMaxIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int32_t x = I(a);
    float y = F(b);
    // The comparison uses the untruncated float: for -3 and -2.5 the float wins and gives -2. A
    // NaN float fails the comparison and is written as 0.
    PutI(o, static_cast<double>(x) > y ? x : Trunc(y));
}
void IntMinIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::int32_t x = I(a);
    float y = F(b);
    // A NaN float fails this comparison, so the integer is kept.
    PutI(o, y <= static_cast<double>(x) ? Trunc(y) : x);
}
void IntSetFloat(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutI(o, Trunc(F(a))); }
// An input beyond 1 or -1 gives 0, since its inverse is a pure fraction; 0.3 gives 3, and 0 gives
// an infinity that saturates.
void IntInverseFloat(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutI(o, Trunc(1.0f / F(a))); }
void IntSetBoolean(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutI(o, B(a) ? 1 : 0); }

}  // namespace qzop
