// FrameStopwatch: a millisecond clock of the frame loop, read from
// timeGetTime (which tests may replace). Differences are taken modulo 2^32
// and read as signed, so the clock's wrap does not disturb it.
#pragma once

#include <cstdint>

#include "sys/clock.h"

class FrameStopwatch {
public:
    FrameStopwatch();
    // Milliseconds since the start.
    std::int32_t Elapsed() const;
    // Starts again now; answers the new start.
    DWORD Restart();
    // Due for a rate r (per second): an elapsed time e that is not 0 with
    // 1000 / e <= r. A rate of 0 or below is never due.
    int IsDue(int rate) const;
    // Milliseconds until IsDue(rate) holds (0 when it does now); -1 for a
    // rate that is never due.
    std::int32_t UntilDue(int rate) const;

private:
    DWORD start_;
};
