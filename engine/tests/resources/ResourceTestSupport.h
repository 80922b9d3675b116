// The engine started on the OpenGL render engine for one test.
#pragma once

#include "QzTestEngine.h"

namespace restest {

using Engine = qztest::Engine;

}  // namespace restest
