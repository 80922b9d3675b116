// Vector steps of the collision and floor tests' inner loops, inline where
// the math library's DotProduct is a call into another library.
#pragma once

#include "WyMatrix.h"
#include "WyVector.h"

inline float Dot(const WyVector& a, const WyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// `v` transformed by `m`.
inline WyVector Xform(const WyMatrix& m, const WyVector& v) {
    WyVector r;
    Wy3DMultiplyMatrixVector(r, m, v);
    return r;
}
