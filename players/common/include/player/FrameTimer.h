// The clock of a player's render thread: a millisecond stopwatch and the
// sleep that pads a frame, both replaceable so that tests can drive the
// pacing with time of their own.
#pragma once

#include "sys/wintypes.h"

namespace player {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, wrapping every 2^32 (timeGetTime).
    virtual DWORD Now() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The machine's clock: timeGetTime and Sleep.
Clock& SystemClock();

}  // namespace player

// A stopwatch over a millisecond clock: Start and Restart record the time,
// Elapsed answers the time since, in unsigned 32-bit arithmetic (right
// across the clock's wrap).
class FrameTimer {
public:
    explicit FrameTimer(player::Clock& clock = player::SystemClock()) : clock_(clock) {}
    void Start() { start_ = clock_.Now(); }
    void Restart() { start_ = clock_.Now(); }
    DWORD Elapsed() const { return clock_.Now() - start_; }

private:
    player::Clock& clock_;
    DWORD start_ = 0;
};
