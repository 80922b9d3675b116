// The engine started on the OpenGL render engine for one entity test.
#pragma once

#include "QzTestEngine.h"

namespace entitytest {

using Engine = qztest::Engine;

}  // namespace entitytest
