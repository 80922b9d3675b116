// The clock the window system's benchmarks time our code and its limit with.
#pragma once

#include <chrono>

using Clock = std::chrono::steady_clock;

// Seconds from `a` to `b`.
inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
