// What every on-screen test program names: the session's types, the time
// literals its waits take, and how many pixels a drawn object changes.
#pragma once

#include <chrono>

#include "zelktest/ScreenSession.h"

namespace screentest {

using zelktest::ScreenImage;
using zelktest::ScreenOptions;
using zelktest::ScreenRect;
using zelktest::ScreenSession;
using zelktest::ScreenWindow;
using namespace std::chrono_literals;

// Pixels a drawn object changes at least; a caret or a highlight border of
// a few pixels stays below.
inline constexpr int kDrawn = 25;

}  // namespace screentest
