/*
 * Answers time from two kernel clocks and puts threads to sleep. The performance counter reads
 * CLOCK_MONOTONIC, while the millisecond functions read CLOCK_BOOTTIME, which also counts time
 * suspended. A clock installed with SetMillisecondClock replaces only the millisecond functions;
 * the counter and Sleep keep real time.
 */
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "sys/clock.h"

namespace {

constexpr std::int64_t kCounterFrequency = 10'000'000;  // 100 ns per tick

std::int64_t MonotonicNanoseconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::atomic<zsys::MillisecondClock> g_clock{nullptr};

ULONGLONG MachineMilliseconds() { return static_cast<ULONGLONG>(MonotonicNanoseconds(CLOCK_BOOTTIME) / 1'000'000); }

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    // The divisor must agree with kCounterFrequency: one second is 1,000,000,000 ns, or 10,000,000
    // ticks.
    count->QuadPart = MonotonicNanoseconds(CLOCK_MONOTONIC) / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = kCounterFrequency;
    return TRUE;
}

DWORD timeGetTime() {
    if (auto clock = g_clock.load()) return clock();
    // The cast wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<DWORD>(MachineMilliseconds());
}

DWORD GetTickCount() { return timeGetTime(); }

ULONGLONG GetTickCount64() {
    if (auto clock = g_clock.load()) return clock();
    return MachineMilliseconds();
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == 0xFFFFFFFFu) {
        for (;;) {
            timespec ts{3600, 0};
            nanosleep(&ts, nullptr);
        }
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
    // A signal ends nanosleep early with the remainder in ts, so the loop sleeps only what is
    // left.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

namespace zsys {
void SetMillisecondClock(MillisecondClock clock) { g_clock.store(clock); }
}  // namespace zsys
