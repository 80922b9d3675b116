// Clocks: the performance counter, the millisecond clocks and sleeping.
#pragma once

#include "sys/wintypes.h"

// The performance counter runs at a fixed 10 MHz, far below 2^32, so that
// callers may use the low 32 bits of the frequency as a divisor. It is
// monotonic and counts from the machine's start, so its low 32 bits wrap
// about every 7 minutes: differences of readings stay right when taken
// modulo 2^32 as unsigned numbers.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds since the machine started, wrapping every 2^32 ms.
DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Gives up the processor for at least the given milliseconds; 0 only yields.
void Sleep(DWORD milliseconds);

namespace zsys {
// Tests of frame pacing replace the millisecond clock (timeGetTime and
// GetTickCount) with their own; null restores the machine's clock.
using MillisecondClock = DWORD (*)();
void SetMillisecondClock(MillisecondClock clock);
}  // namespace zsys
