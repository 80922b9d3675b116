/*
 * Provokes faults on purpose, some by the CPU and some through RaiseFault, and checks what the
 * caller of a guard gets back: the fault's code, or 0 when the function returned. The small
 * functions at the top are the shared fault sources, with the signature GuardedCall takes, so one
 * table can drive them with an expected code beside each. Later tests nest guards, pass codes from
 * an inner to an outer one, and run guards on several threads. The death tests fault with no guard
 * armed and check how a child process ends.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sys/guard.h"
#include "zelktest/Sanitizer.h"

namespace {

// Volatile forces a real load at run time. With a plain constant the compiler could see the
// division by zero or the null write, which are undefined, and drop or reshape it.
volatile int g_zero = 0;
int* volatile g_null = nullptr;

// Where the faulting reads and divisions put their result, so that they happen.
volatile int g_sink = 0;

void WriteNull(void*) { *g_null = 1; }
// A small address other than null, so the read faults on an unmapped page without being a null
// dereference.
volatile std::uintptr_t g_wild = 0x10;
void ReadWild(void*) { g_sink = *reinterpret_cast<volatile int*>(g_wild); }
void DivideByZero(void*) { g_sink = 10 / g_zero; }
void IllegalInstruction(void*) { __builtin_trap(); }
void Returns(void* p) { *static_cast<int*>(p) = 7; }

volatile int g_limit = -1;  // never reached: the recursion only ends by overflowing
// The frames must really pile up: pad takes 1 KB in each, and adding pad[0] after the call keeps
// the recursion from becoming a loop. An 8 MB stack, for example, is gone after at most about 8000
// calls.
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
    // The second round shows that catching a fault leaves the thread able to catch the same one
    // again, which a signal left blocked would prevent.
    for (int round = 0; round < 2; ++round) {  // the process goes on, every time
        for (const Case& c : cases) EXPECT_EQ(zsys::GuardedCall(c.fn, nullptr), c.code) << c.what;
    }
    // Getting 7 back proves that the argument reached the function and that it ran to its end; 0
    // is the result for no fault.
    int out = 0;
    EXPECT_EQ(zsys::GuardedCall(Returns, &out), 0u);
    EXPECT_EQ(out, 7);
    EXPECT_FALSE(zsys::InsideGuard());
}

TEST(SysGuard, NestedGuardsAnswerInnermostAndOuterStaysArmed) {
    // Starts at a value that is neither "returned" nor an expected code, so the check fails if the
    // inner result is never stored.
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

namespace {
// Raises `code` from `depth` frames below the caller (called through a
// pointer, so that each frame stays).
int RaiseFrom(int depth, DWORD code);
// Read afresh on each call because it is volatile, so the compiler can't tell the target and
// inline the recursion.
int (*volatile g_raiseFrom)(int, DWORD) = RaiseFrom;
int RaiseFrom(int depth, DWORD code) {
    volatile char pad[256];
    pad[0] = static_cast<char>(depth);
    // Relies on RaiseFault not returning: otherwise the recursion would go on with depth -1 and
    // never meet 0 again in practice.
    if (depth == 0) zsys::RaiseFault(code);
    return g_raiseFrom(depth - 1, code) + pad[0];
}
}  // namespace

TEST(SysGuard, RaisedFaultsReachTheInnermostGuardWithTheirExactCode) {
    // Codes a signal could not carry back unchanged among them: a stack
    // overflow is a plain segmentation fault and an integer overflow a
    // plain arithmetic one to the signal handler.
    const DWORD codes[] = {EXCEPTION_STACK_OVERFLOW,        EXCEPTION_INT_OVERFLOW,
                           EXCEPTION_ACCESS_VIOLATION,      EXCEPTION_ILLEGAL_INSTRUCTION,
                           EXCEPTION_FLT_INVALID_OPERATION, EXCEPTION_IN_PAGE_ERROR,
                           EXCEPTION_PRIV_INSTRUCTION,      0xE0000001u};
    for (DWORD code : codes) {
        // Depth 20 puts 21 RaiseFrom frames between the guard and the raise, all of which must be
        // left behind.
        EXPECT_EQ(zsys::Guarded([code] { RaiseFrom(20, code); }), code) << std::hex << code;
        EXPECT_FALSE(zsys::InsideGuard());
    }
    // Zero would read as a call that returned.
    EXPECT_EQ(zsys::Guarded([] { zsys::RaiseFault(0); }), EXCEPTION_ACCESS_VIOLATION);
}

TEST(SysGuard, AFaultCaughtInsideIsPassedOnUnchangedToTheGuardAround) {
    struct Case {
        const char* what;
        zsys::GuardedFunction fn;
        DWORD code;
    };
    const Case cases[] = {
        {"stack overflow", OverflowStack, EXCEPTION_STACK_OVERFLOW},
        {"integer division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {"null write", WriteNull, EXCEPTION_ACCESS_VIOLATION},
    };
    for (const Case& c : cases) {
        DWORD inner = 0;
        // Stays false only if RaiseFault leaves the lambda for the outer guard instead of
        // returning.
        bool afterRaise = false;
        DWORD outer = zsys::Guarded([&] {
            inner = zsys::GuardedCall(c.fn, nullptr);
            zsys::RaiseFault(inner);
            afterRaise = true;
        });
        EXPECT_EQ(inner, c.code) << c.what;
        EXPECT_EQ(outer, c.code) << c.what;
        EXPECT_FALSE(afterRaise) << c.what;
        EXPECT_FALSE(zsys::InsideGuard());
    }
    // The outer guard of a nested pair stays armed after the inner one
    // answered a raised fault.
    DWORD inner = 0;
    DWORD outer = zsys::Guarded([&] {
        inner = zsys::Guarded([] { zsys::RaiseFault(EXCEPTION_INT_OVERFLOW); });
        DivideByZero(nullptr);
    });
    EXPECT_EQ(inner, EXCEPTION_INT_OVERFLOW);
    EXPECT_EQ(outer, EXCEPTION_INT_DIVIDE_BY_ZERO);
}

TEST(SysGuard, CppExceptionsPassThroughAndTranslationThrowsCode) {
    // A C++ exception is not a fault: it must keep its type on the way out and still disarm the
    // guard, which the next line checks.
    EXPECT_THROW(zsys::Guarded([] { throw "text"; }), const char*);
    EXPECT_FALSE(zsys::InsideGuard());
    try {
        // The catch below matches by exact type, with no integer conversions, so a code thrown as
        // int or unsigned long would escape it.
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
        // i is captured by value because the loop changes it while the threads run; ok is shared
        // and therefore atomic.
        threads.emplace_back([&, i] {
            for (int k = 0; k < 50; ++k) {
                DWORD code = zsys::GuardedCall(i % 2 ? WriteNull : DivideByZero, nullptr);
                if (code == (i % 2 ? 0xC0000005u : 0xC0000094u)) ok.fetch_add(1);
            }
            // A handler can't run on the stack that has just overflowed, and an alternate signal
            // stack belongs to a single thread, so this needs setup in each new thread.
            if (zsys::GuardedCall(OverflowStack, nullptr) == 0xC00000FDu) ok.fetch_add(1);
        });
    }
    for (auto& t : threads) t.join();
    // Each thread adds 50 from the loop and 1 for the stack overflow, 204 in total.
    EXPECT_EQ(ok.load(), 4 * 51);
}

TEST(SysGuardDeathTest, FaultOutsideAnyGuardStillCrashes) {
#if defined(ZELKTEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer's own handler ends the process with a report instead";
#endif
    // This style starts the test program anew for each child, so handlers installed by earlier
    // tests in the parent are not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        void (*fn)(void*);
        int signal;
    };
    for (Case c : {Case{WriteNull, SIGSEGV}, Case{DivideByZero, SIGFPE}, Case{IllegalInstruction, SIGILL}}) {
        // The first fault is caught, so only the unguarded one can end the child. KilledBySignal
        // wants a real death by that signal; an ordinary exit with some status doesn't match.
        EXPECT_EXIT(
            {
                zsys::GuardedCall(WriteNull, nullptr);  // handlers installed
                c.fn(nullptr);
            },
            testing::KilledBySignal(c.signal), "");
    }
}

TEST(SysGuardDeathTest, FaultRaisedOutsideAnyGuardEndsTheProcessWithItsSignal) {
#if defined(ZELKTEST_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer's own handler ends the process with a report instead";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        DWORD code;
        int signal;
    };
    for (Case c : {Case{EXCEPTION_STACK_OVERFLOW, SIGSEGV}, Case{EXCEPTION_INT_OVERFLOW, SIGFPE},
                   Case{EXCEPTION_ILLEGAL_INSTRUCTION, SIGILL}, Case{EXCEPTION_IN_PAGE_ERROR, SIGBUS}}) {
        // With the handlers installed by an earlier guard and without.
        EXPECT_EXIT(
            {
                zsys::GuardedCall(WriteNull, nullptr);
                zsys::RaiseFault(c.code);
            },
            testing::KilledBySignal(c.signal), "")
            << std::hex << c.code;
        // The case without handlers: the child is a fresh process and no guard has run in it yet.
        EXPECT_EXIT(zsys::RaiseFault(c.code), testing::KilledBySignal(c.signal), "") << std::hex << c.code;
        // A thread that blocks the signal still ends by it, not by an abort.
        EXPECT_EXIT(
            {
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, c.signal);
                pthread_sigmask(SIG_BLOCK, &only, nullptr);
                zsys::RaiseFault(c.code);
            },
            testing::KilledBySignal(c.signal), "")
            << std::hex << c.code;
    }
}

namespace {
std::atomic<int> g_previousHandlerRan{0};
// Must not return: after a real fault the same instruction would run again and fault again. The
// status 3 tells this exit apart from a death by SIGSEGV.
void PreviousHandler(int) {
    g_previousHandlerRan = 1;
    _exit(3);
}
}  // namespace

TEST(SysGuardDeathTest, FaultOutsideGuardReachesTheHandlerFoundBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order matters: PreviousHandler has to be in place before the first guard runs in the
    // child. The guarded write must be caught without reaching it, and the second write, outside
    // any guard, must end up there.
    EXPECT_EXIT(
        {
            signal(SIGSEGV, PreviousHandler);
            zsys::GuardedCall(WriteNull, nullptr);
            WriteNull(nullptr);
        },
        testing::ExitedWithCode(3), "");
}
