// The dot product of the collision and floor tests' inner loops: inline,
// where the math library's DotProduct is a call into another library.
#pragma once

#include "WyVector.h"

inline float Dot(const WyVector& a, const WyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
