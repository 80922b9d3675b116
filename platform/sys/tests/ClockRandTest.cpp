/*
 * Pins down the Windows-like runtime calls for random numbers, clocks, MulDiv and global memory,
 * using fixed tables where results are exact and bounds where they depend on time. The random
 * state belongs to each thread, while a replaced millisecond clock stays in place until it is
 * reset. A test that replaces it must therefore put it back before it ends.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sys/clock.h"
#include "sys/crtrand.h"
#include "sys/memory.h"

TEST(SysCrtRand, KnownSequences) {
    struct Case {
        unsigned seed;
        std::vector<int> expected;
    };
    // These are the values of the Microsoft C runtime's rand: state * 214013 + 2531011, then bits
    // 16 to 30. Seed 1 gives 2745024, and 2745024 >> 16 is 41.
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {12345, {7584, 19164, 25795, 22125, 5828}},
    };
    for (const Case& c : cases) {
        crt_srand(c.seed);
        for (int expected : c.expected) EXPECT_EQ(crt_rand(), expected) << "seed " << c.seed;
    }
}

TEST(SysCrtRand, StaysInRangeAndStartsAtSeedOneOnEveryThread) {
    crt_srand(777);
    for (int i = 0; i < 10000; ++i) {
        int r = crt_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CRT_RAND_MAX);
    }
    // -1 is outside the generator's range, so it cannot pass for a drawn value; the join comes
    // before the read of "first".
    int first = -1;
    std::thread([&] { first = crt_rand(); }).join();
    EXPECT_EQ(first, 41);  // a new thread is seeded with 1, untouched by this one
}

TEST(SysClock, CounterFrequencyFitsIn32BitsAndCounterIsMonotonic) {
    LARGE_INTEGER f{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
    // Below 2^32 the low half of the LARGE_INTEGER holds the whole frequency.
    EXPECT_LT(f.QuadPart, 1LL << 32);
    LARGE_INTEGER previous{};
    QueryPerformanceCounter(&previous);
    for (int i = 0; i < 100000; ++i) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        // Equal readings are allowed, as two quick calls can fall on the same tick.
        ASSERT_GE(now.QuadPart, previous.QuadPart);
        previous = now;
    }
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(SysClock, SleepAdvancesCounterAndMilliseconds) {
    LARGE_INTEGER f{}, a{}, b{};
    QueryPerformanceFrequency(&f);
    DWORD t0 = timeGetTime();
    DWORD k0 = GetTickCount();
    QueryPerformanceCounter(&a);
    Sleep(30);
    QueryPerformanceCounter(&b);
    DWORD t1 = timeGetTime();
    double seconds = static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
    // The lower bound leaves a millisecond of slack under the 30 slept; the upper one is loose so
    // that a busy machine still passes.
    EXPECT_GE(seconds, 0.029);
    EXPECT_LT(seconds, 5.0);
    // The difference is taken as an unsigned 32-bit number, which survives a wrap: from 0xFFFFFFF0
    // to 0x0000000E is 30.
    EXPECT_GE(static_cast<DWORD>(t1 - t0), 29u);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - k0), 29u);
}

namespace {
DWORD FixedClock() { return 0xFFFFFFF0u; }
}  // namespace

TEST(SysClock, MillisecondClockCanBeReplaced) {
    zsys::SetMillisecondClock(FixedClock);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // Null brings the normal clock back; without it later tests would see time stand still.
    zsys::SetMillisecondClock(nullptr);
    EXPECT_NE(timeGetTime(), 0xFFFFFFF0u);
}

TEST(SysMulDiv, RoundsAndRefuses) {
    struct Case {
        int a, b, c, expected;
    };
    // Halves round away from zero, and -1 answers a zero divisor or a result that does not fit.
    // 0x40000000 * 4 / 2 is 0x80000000, one too many, while 0x40000000 * 2 / 4 fits although its
    // product needs more than 31 bits.
    const Case cases[] = {
        {12, 96, 72, 16},
        {10, 3, 4, 8},  // 7.5 rounds up
        {-10, 3, 4, -8},
        {10, -3, 4, -8},
        {7, 1, 2, 4},
        {1, 1, 0, -1},
        {0x7FFFFFFF, 2, 1, -1},
        {0x40000000, 4, 2, -1},
        {0x40000000, 2, 4, 0x20000000},
        {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(SysGlobalMemory, AllocLockSizeFree) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);  // zero-initialised
    EXPECT_FALSE(GlobalUnlock(h));                     // lock count back to 0
    // Reallocation may answer a different handle, so the old one is replaced and not used again.
    h = GlobalReAlloc(h, 200, GMEM_ZEROINIT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 200u);
    EXPECT_EQ(GlobalFree(h), nullptr);
    int notOurs = 0;
    EXPECT_EQ(GlobalLock(&notOurs), nullptr);
    // GlobalFree answers null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(&notOurs), static_cast<HGLOBAL>(&notOurs));
}
