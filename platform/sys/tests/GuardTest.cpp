#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sys/guard.h"

namespace {

volatile int g_zero = 0;
int* volatile g_null = nullptr;

void WriteNull(void*) { *g_null = 1; }
volatile std::uintptr_t g_wild = 0x10;
void ReadWild(void*) {
    volatile int x = *reinterpret_cast<volatile int*>(g_wild);
    (void)x;
}
void DivideByZero(void*) {
    volatile int r = 10 / g_zero;
    (void)r;
}
void IllegalInstruction(void*) { __builtin_trap(); }
void Returns(void* p) { *static_cast<int*>(p) = 7; }

volatile int g_limit = -1;  // never reached: the recursion only ends by overflowing
__attribute__((noinline)) int Recurse(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    if (depth == g_limit) return 0;
    return Recurse(depth + 1) + pad[0];
}
void OverflowStack(void*) { Recurse(0); }

}  // namespace

TEST(SysGuard, FaultsBecomeExceptionCodes) {
    struct Case {
        const char* what;
        zsys::GuardedFunction fn;
        DWORD code;
    };
    const Case cases[] = {
        {"null write", WriteNull, 0xC0000005u},
        {"wild read", ReadWild, 0xC0000005u},
        {"integer division by zero", DivideByZero, 0xC0000094u},
        {"illegal instruction", IllegalInstruction, 0xC000001Du},
        {"stack overflow", OverflowStack, 0xC00000FDu},
    };
    for (int round = 0; round < 2; ++round) {  // the process goes on, every time
        for (const Case& c : cases) EXPECT_EQ(zsys::GuardedCall(c.fn, nullptr), c.code) << c.what;
    }
    int out = 0;
    EXPECT_EQ(zsys::GuardedCall(Returns, &out), 0u);
    EXPECT_EQ(out, 7);
    EXPECT_FALSE(zsys::InsideGuard());
}

TEST(SysGuard, NestedGuardsAnswerInnermostAndOuterStaysArmed) {
    DWORD inner = 1;
    DWORD outer = zsys::Guarded([&] {
        EXPECT_TRUE(zsys::InsideGuard());
        inner = zsys::Guarded([] { WriteNull(nullptr); });
        // Still guarded by the outer call after the inner one caught.
        DivideByZero(nullptr);
    });
    EXPECT_EQ(inner, 0xC0000005u);
    EXPECT_EQ(outer, 0xC0000094u);
    EXPECT_FALSE(zsys::InsideGuard());
}

TEST(SysGuard, CppExceptionsPassThroughAndTranslationThrowsCode) {
    EXPECT_THROW(zsys::Guarded([] { throw "text"; }), const char*);
    EXPECT_FALSE(zsys::InsideGuard());
    try {
        zsys::CallTranslatingFaults([] { DivideByZero(nullptr); });
        FAIL() << "no exception";
    } catch (unsigned int code) {
        EXPECT_EQ(code, 0xC0000094u);
    }
    EXPECT_NO_THROW(zsys::CallTranslatingFaults([] {}));
}

TEST(SysGuard, EveryThreadHasItsOwnGuard) {
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 50; ++k) {
                DWORD code = zsys::GuardedCall(i % 2 ? WriteNull : DivideByZero, nullptr);
                if (code == (i % 2 ? 0xC0000005u : 0xC0000094u)) ok.fetch_add(1);
            }
            if (zsys::GuardedCall(OverflowStack, nullptr) == 0xC00000FDu) ok.fetch_add(1);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 4 * 51);
}

TEST(SysGuardDeathTest, FaultOutsideAnyGuardStillCrashes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own handler ends the process with a report instead";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        void (*fn)(void*);
        int signal;
    };
    for (Case c : {Case{WriteNull, SIGSEGV}, Case{DivideByZero, SIGFPE}, Case{IllegalInstruction, SIGILL}}) {
        EXPECT_EXIT(
            {
                zsys::GuardedCall(WriteNull, nullptr);  // handlers installed
                c.fn(nullptr);
            },
            testing::KilledBySignal(c.signal), "");
    }
}

namespace {
std::atomic<int> g_previousHandlerRan{0};
void PreviousHandler(int) {
    g_previousHandlerRan = 1;
    _exit(3);
}
}  // namespace

TEST(SysGuardDeathTest, FaultOutsideGuardReachesTheHandlerFoundBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            signal(SIGSEGV, PreviousHandler);
            zsys::GuardedCall(WriteNull, nullptr);
            WriteNull(nullptr);
        },
        testing::ExitedWithCode(3), "");
}
