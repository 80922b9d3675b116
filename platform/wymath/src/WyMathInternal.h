// Shared between the matrix and quaternion sources of the math library.
#pragma once

#include "WyMatrix.h"

namespace wymath {

// Polar split of the 3x3 part A of a transform, computed in double: A = K x R
// in storage order, K = V diag(s) V^T symmetric (the stretch, V's columns its
// unit axes, det V = +1, s sorted by decreasing magnitude) and R a proper
// rotation. A negative determinant shows as a negative smallest s.
struct Polar {
    double V[3][3];
    double s[3];
    double R[3][3];
};

Polar PolarSplit(const WyMatrix& m);

// Stores a double 3x3 into the 3x3 part of m.
void Store3x3(WyMatrix& m, const double a[3][3]);

}  // namespace wymath
