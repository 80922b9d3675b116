// The render engine's exported functions as the tests call them, declared
// from the render engine's function list.
#pragma once

#include "Wy3D/Wy3DFunctions.h"

extern "C" {
#define WY3D_TEST_DECLARE(ret, name, params) ret name params;
WY3D_FUNCTIONS(WY3D_TEST_DECLARE)
#undef WY3D_TEST_DECLARE
}
