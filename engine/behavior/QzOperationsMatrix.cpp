// Matrix, colour and box values, and the Vector and Boolean results
// computed from them.
#include <cmath>
#include <cstdint>

#include "behavior/QzOperationsFunctions.h"
#include "behavior/QzOperationsPrivate.h"

namespace qzop {

namespace {

// Caps one channel at 1 and leaves the rest alone: 1.3 becomes 1, while -0.2 passes through
// unchanged. A NaN fails the comparison and is returned as it is.
float ClampAbove(float v) { return v > 1.0f ? 1.0f : v; }
// Raises negative values to 0 without an upper limit. The test is written as v >= 0 so that a NaN
// fails it and becomes 0.
float ClampBelow(float v) { return v >= 0.0f ? v : 0.0f; }

}  // namespace

// Matrix results.
void MatAdd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // Both inputs are copied into locals and the result is built in r, so the output is written
    // only once the sum is complete.
    WyMatrix x = Mat(a), y = Mat(b), r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = x.m[i][j] + y.m[i][j];
    Set(o, r);
}
void MatSub(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyMatrix x = Mat(a), y = Mat(b), r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = x.m[i][j] - y.m[i][j];
    Set(o, r);
}
void MatMul(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyMatrix x = Mat(a), y = Mat(b), r;
    Wy3DMultiplyMatrix(r, x, y);
    Set(o, r);
}
// Divides by multiplying x with the inverse of y, and y's inverse is the second operand. Matrix
// products depend on order, so swapping the operands of the multiply would give a different
// result.
void MatDiv(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyMatrix x = Mat(a), y = Mat(b), inverse, r;
    Wy3DInverseMatrix(inverse, y);
    Wy3DMultiplyMatrix(r, x, inverse);
    Set(o, r);
}
void MatInverse(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyMatrix x = Mat(a), r;
    Wy3DInverseMatrix(r, x);
    Set(o, r);
}
// Scales all sixteen elements, row 3 and the fourth column included. With k = 2 an identity matrix
// comes out with 2 on its whole diagonal, element [3][3] too.
void MatMulF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyMatrix x = Mat(a);
    float k = F(b);
    for (auto& row : x.m)
        for (float& v : row) v *= k;
    Set(o, x);
}
// Without a source nothing is given and the output keeps its value.
void MatSet(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    // Raw is tested before Mat so that a missing source can be told apart from a matrix value.
    if (!Raw(a)) return;
    Set(o, Mat(a));
}

// Vector results from matrices.
void VecMatrixRow0(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Set(o, Mat(a).GetRow(0)); }
void VecMatrixRow1(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Set(o, Mat(a).GetRow(1)); }
void VecMatrixRow2(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Set(o, Mat(a).GetRow(2)); }
// Row 3 holds the translation, and rows 0 to 2 hold the axes read by the functions above.
void VecMatrixPos(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Put(o, Mat(a).GetRow(3)); }
// The scale on each axis is the length of that axis's row, so an axis row of (0, 3, 4) gives 5.
// Lengths carry no sign: a mirrored axis reports the same positive scale as an unmirrored one.
void VecMatrixScale(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyMatrix x = Mat(a);
    Put(o, WyVector(Magnitude(x.GetRow(0)), Magnitude(x.GetRow(1)), Magnitude(x.GetRow(2))));
}
// The vector is the first input and the matrix the second, while the library call takes the matrix
// first.
void VecMulVM(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector v = Vec(a), r;
    WyMatrix m = Mat(b);
    Wy3DMultiplyMatrixVector(r, m, v);
    Put(o, r);
}

// Colour results.
void ColAdd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // Each sum is capped at 1 only from above, so 0.7 + 0.6 gives 1, but a sum that is negative
    // stays negative.
    WyColor x = Col(a), y = Col(b), r;
    r.r = ClampAbove(x.r + y.r);
    r.g = ClampAbove(x.g + y.g);
    r.b = ClampAbove(x.b + y.b);
    r.a = ClampAbove(x.a + y.a);
    Set(o, r);
}
// Alpha is subtracted too: two opaque colours, 1 - 1, give an alpha of 0. Results are held at 0
// from below and have no upper limit.
void ColSub(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyColor x = Col(a), y = Col(b), r;
    r.r = ClampBelow(x.r - y.r);
    r.g = ClampBelow(x.g - y.g);
    r.b = ClampBelow(x.b - y.b);
    r.a = ClampBelow(x.a - y.a);
    Set(o, r);
}
// The factor is the first input and the colour the second. Alpha is scaled with the rest, and
// since only the upper end is capped, a negative factor gives negative channels.
void ColMulF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    float k = F(a);
    WyColor y = Col(b), r;
    r.r = ClampAbove(y.r * k);
    r.g = ClampAbove(y.g * k);
    r.b = ClampAbove(y.b * k);
    r.a = ClampAbove(y.a * k);
    Set(o, r);
}
// Alpha is inverted as well, so an opaque colour becomes fully transparent. Nothing is clamped: a
// channel of 1.5 gives -0.5.
void ColInverse(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyColor x = Col(a), r;
    r.r = 1.0f - x.r;
    r.g = 1.0f - x.g;
    r.b = 1.0f - x.b;
    r.a = 1.0f - x.a;
    Set(o, r);
}
void ColSet(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Put(o, Col(a)); }
// Replaces one channel of the first input's colour and passes the other three on untouched. The
// new value is capped at 1 but may be negative; the green, blue and alpha versions follow the same
// rule.
void ColSetRed(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyColor x = Col(a);
    x.r = ClampAbove(F(b));
    Set(o, x);
}
void ColSetGreen(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyColor x = Col(a);
    x.g = ClampAbove(F(b));
    Set(o, x);
}
void ColSetBlue(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyColor x = Col(a);
    x.b = ClampAbove(F(b));
    Set(o, x);
}
void ColSetAlpha(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyColor x = Col(a);
    x.a = ClampAbove(F(b));
    Set(o, x);
}
// Red, green and blue take three separate draws, while alpha is fixed at 1. Redraw is called on
// the first input after the output is written, as in the other random results.
void ColRandom(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyColor r;
    r.r = UnitRandom();
    r.g = UnitRandom();
    r.b = UnitRandom();
    r.a = 1.0f;
    Put(o, r);
    Redraw(a);
}
// Maps a position p from 0 to 1 onto a colour circle: red, yellow, green, cyan, blue, magenta and
// back to red, with i as the brightness. For p = 0.4 and i = 1, green is 1 and blue is (0.4 - 0.3)
// * 5 = 0.5.
void ColRainbow(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // These are the slopes that take a channel from 0 to 1 across one band: 1 / 0.15 for the bands
    // 0.15 wide and 1 / 0.2 for those 0.2 wide. Changing a band limit means changing its slope as
    // well.
    const float k15 = 6.6666665f, k20 = 5.0f;
    float p = F(a), i = F(b);
    float R = 0, G = 0, Bl = 0;
    // A negative position leaves all three channels at 0, which gives opaque black.
    if (p < 0.0f) {
    } else if (p < 0.15f) {
        R = 1;
        G = p * k15;
    } else if (p < 0.3f) {
        R = 1 - (p - 0.15f) * k15;
        G = 1;
    } else if (p < 0.5f) {
        G = 1;
        Bl = (p - 0.3f) * k20;
    } else if (p < 0.65f) {
        G = 1 - (p - 0.5f) * k15;
        Bl = 1;
    } else if (p < 0.85f) {
        R = (p - 0.65f) * k20;
        Bl = 1;
    } else {
        R = 1;
        // Positions above 1 are held at 1, where blue has fallen to about 0 and the result is red
        // again. A NaN position fails all the comparisons and also ends here as red.
        Bl = 1 - ((p < 1.0f ? p : 1.0f) - 0.85f) * k15;
    }
    WyColor r;
    // A brightness above 1 saturates channels: 0.5 * 3 is written as 1. Alpha is not scaled by it.
    r.r = ClampAbove(R * i);
    r.g = ClampAbove(G * i);
    r.b = ClampAbove(Bl * i);
    r.a = 1.0f;
    Set(o, r);
}

// Box results and tests.
void BoxAdd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // The result is the smallest box that encloses both: intervals 0 to 2 and 5 to 6 on one axis
    // give 0 to 6, gap included. fmin and fmax return the other operand when one is NaN.
    WyBbox x = Box(a), y = Box(b), r;
    r.Min = WyVector(std::fmin(x.Min.x, y.Min.x), std::fmin(x.Min.y, y.Min.y), std::fmin(x.Min.z, y.Min.z));
    r.Max = WyVector(std::fmax(x.Max.x, y.Max.x), std::fmax(x.Max.y, y.Max.y), std::fmax(x.Max.z, y.Max.z));
    Put(o, r);
}
void BoxSub(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyBbox x = Box(a), y = Box(b);
    float r[6] = {};  // Max x, y, z then Min x, y, z
    const float* xmax = &x.Max.x;
    const float* xmin = &x.Min.x;
    const float* ymax = &y.Max.x;
    const float* ymin = &y.Min.x;
    for (int k = 0; k < 3; ++k) {
        if (ymin[k] > xmax[k] || ymax[k] < xmin[k]) break;
        r[3 + k] = xmin[k] > ymin[k] ? xmin[k] : ymin[k];
        r[k] = xmax[k] > ymax[k] ? xmax[k] : ymax[k];
    }
    WyBbox out(WyVector(r[0], r[1], r[2]), WyVector(r[3], r[4], r[5]));
    Put(o, out);
}
// The centre is the midpoint of the two corners on each axis: ends of -1 and 3 give 1.
void VecBoxCenter(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    WyBbox x = Box(a);
    Put(o, WyVector((x.Max.x + x.Min.x) * 0.5f, (x.Max.y + x.Min.y) * 0.5f, (x.Max.z + x.Min.z) * 0.5f));
}

// Only the two ends of the first box are tested against the second's
// interval on each axis.
bool EndsOverlap(const WyBbox& x, const WyBbox& y) {
    // The pointers step from x to y and z, so this relies on the three being consecutive floats in
    // WyVector.
    const float* xmax = &x.Max.x;
    const float* xmin = &x.Min.x;
    const float* ymax = &y.Max.x;
    const float* ymin = &y.Min.x;
    for (int k = 0; k < 3; ++k) {
        // Ends that merely touch count as inside. The order of the boxes matters: a first interval
        // of 0 to 10 against a second of 4 to 6 has neither end inside and fails, while the
        // swapped pair passes.
        bool maxIn = xmax[k] >= ymin[k] && xmax[k] <= ymax[k];
        bool minIn = xmin[k] >= ymin[k] && xmin[k] <= ymax[k];
        if (!maxIn && !minIn) return false;
    }
    return true;
}
void BoolBoxCollision(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    // The template argument is given explicitly so that the Boolean is stored as a 32-bit integer,
    // 1 or 0.
    Put<std::int32_t>(o, EndsOverlap(Box(a), Box(b)) ? 1 : 0);
}

}  // namespace qzop
