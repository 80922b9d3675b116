// A projection the device and drawing tests draw through.
#pragma once

#include "WyMatrix.h"

namespace wytest {

// A perspective projection in the engine's form: focal length 1, near 1,
// far 100.
inline WyMatrix Perspective() {
    WyMatrix p;
    const float n = 1, f = 100;
    p.m[1][1] = -1;
    p.m[2][2] = (f + n) / (f - n);
    p.m[2][3] = 1;
    p.m[3][2] = -f * n / (f - n);
    p.m[3][3] = 0;
    return p;
}

}  // namespace wytest
