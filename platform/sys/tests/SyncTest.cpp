/*
 * Checks events, mutexes, semaphores, threads, critical sections and interlocked arithmetic,
 * mainly by having other threads act on the same object. Many checks depend on time: short sleeps
 * let a thread reach a wait or keep it running, and long limits stop a failed test from hanging.
 * Arguments handed to threads live on the test's stack, so a test waits for its threads to finish
 * before it reads their results or returns. Each test makes its own objects, and the order of its
 * steps matters because a successful wait may consume a signal.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "sys/clock.h"
#include "sys/errors.h"
#include "sys/sync.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast drops fractions of a millisecond, so 59.9 is answered as 59.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One instance is shared by all waiters of a round, so it and the counter must outlive them; the
// counter is atomic because several may raise it at once.
struct WaiterArgs {
    HANDLE event;
    std::atomic<int>* woken;
};

// The wait ends after 600 ms even without a signal. Waiters that an auto-reset event does not wake
// can therefore still finish, and they leave the counter alone.
DWORD WaitThenCount(LPVOID p) {
    auto* a = static_cast<WaiterArgs*>(p);
    if (WaitForSingleObject(a->event, 600) == WAIT_OBJECT_0) a->woken->fetch_add(1);
    return 0;
}

// Starts n threads waiting on the event; answers their handles.
std::vector<HANDLE> StartWaiters(WaiterArgs* args, int n) {
    std::vector<HANDLE> threads;
    for (int i = 0; i < n; ++i) threads.push_back(CreateThread(nullptr, 0, WaitThenCount, args, 0, nullptr));
    // Well below the 600 ms of the waiters, so they have not given up when the caller signals.
    Sleep(100);  // let them reach the wait
    return threads;
}

}  // namespace

TEST(SysEvents, AutoResetWakesOneWaiterManualWakesAll) {
    struct Case {
        BOOL manual;
        int expectedWoken;
    };
    for (Case c : {Case{FALSE, 1}, Case{TRUE, 3}}) {
        HANDLE e = CreateEvent(nullptr, c.manual, FALSE, nullptr);
        ASSERT_NE(e, nullptr);
        std::atomic<int> woken{0};
        WaiterArgs args{e, &woken};
        auto threads = StartWaiters(&args, 3);
        ASSERT_TRUE(SetEvent(e));
        for (HANDLE t : threads) {
            // All threads must have ended before the count is read: with an auto-reset event, two
            // of the three end only after their timeout.
            EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
            CloseHandle(t);
        }
        EXPECT_EQ(woken.load(), c.expectedWoken) << "manual=" << c.manual;
        // A manual event stays signalled; an auto event was consumed.
        EXPECT_EQ(WaitForSingleObject(e, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(e));
    }
}

TEST(SysEvents, TimeoutsAndReset) {
    // Created manual-reset and already signalled, so both waits below succeed without using the
    // signal up.
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(e));
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 60), WAIT_TIMEOUT);
    long long waited = MillisecondsSince(start);
    // One millisecond under the timeout allows for the rounding down; the wide upper limit allows
    // for a busy machine.
    EXPECT_GE(waited, 59);
    EXPECT_LT(waited, 2000);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(SysEvents, NamedEventsAreSharedPrivateOnesAreNot) {
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, "zsys-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateEvent(nullptr, TRUE, FALSE, "zsys-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Two different handles refer to one event, so the signal given through a is seen through b.
    ASSERT_NE(a, b);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    HANDLE p1 = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE p2 = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    SetEvent(p1);
    EXPECT_EQ(WaitForSingleObject(p2, 0), WAIT_TIMEOUT);
    for (HANDLE h : {a, b, p1, p2}) CloseHandle(h);
    // Once every handle is closed the name is free again.
    HANDLE c = CreateEvent(nullptr, TRUE, FALSE, "zsys-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The earlier event was left signalled, so a timeout here shows that a new event was made
    // under the name.
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT);
    CloseHandle(c);
}

TEST(SysHandles, BadHandlesFailWithoutCrashing) {
    // The address is valid memory but no handle, so the calls have to recognise that themselves.
    int notAHandle = 0;
    HANDLE bogus = &notAHandle;
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(bogus));
    EXPECT_FALSE(CloseHandle(bogus));
    EXPECT_FALSE(CloseHandle(nullptr));
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));  // closed twice
    EXPECT_FALSE(SetEvent(e));
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    EXPECT_FALSE(SetEvent(m));  // not an event
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    CloseHandle(m);
}

TEST(SysWaits, MultipleObjectsAnswerTheIndexOrAll) {
    HANDLE e[3];
    for (HANDLE& h : e) h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(e[2]);
    // The answer is the index of the signalled object added to WAIT_OBJECT_0, and the wait
    // consumes that event alone.
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
    SetEvent(e[0]);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_TIMEOUT);  // e[2] was consumed
    EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_OBJECT_0);          // waiting for all took nothing
    // e[1] is still signalled from before, because the failed wait for all left it alone. Setting
    // e[0] and e[2] completes the three.
    SetEvent(e[0]);
    SetEvent(e[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);  // all auto events consumed
    // A signal from another thread ends an infinite wait.
    std::thread setter([&] {
        // Gives the main thread time to enter its wait first.
        Sleep(50);
        SetEvent(e[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    // Joined before the handles are closed, since the thread uses the array by reference.
    setter.join();
    for (HANDLE h : e) CloseHandle(h);
}

namespace {
// The parameter carries the number itself, not an address. The sleep keeps the thread running long
// enough for the test to see STILL_ACTIVE.
DWORD ReturnParameter(LPVOID p) {
    Sleep(50);
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}
// Writes into the creator's variable, which must stay alive until the thread has ended.
DWORD ReportId(LPVOID p) {
    *static_cast<DWORD*>(p) = GetCurrentThreadId();
    return 0;
}
}  // namespace

TEST(SysThreads, ExitCodeIdsAndWaitOnHandle) {
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(std::uintptr_t{1234}), 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 1234u);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
    CloseHandle(t);

    DWORD seen = 0;
    t = CreateThread(nullptr, 256 * 1024, ReportId, &seen, 0, &id);
    // The value may only be read after this wait, as the thread writes it without a lock.
    WaitForSingleObject(t, 5000);
    EXPECT_EQ(seen, id);  // the thread sees the id its creator was given
    CloseHandle(t);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST(SysThreads, SuspendedThreadStartsOnResumeAndHandleMayCloseEarly) {
    DWORD seen = 0;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, ReportId, &seen, CREATE_SUSPENDED, &id);
    // Long enough for a thread that was not suspended to have written its id.
    Sleep(50);
    EXPECT_EQ(seen, 0u);
    // The answer is the suspend count before the call: 1, which drops to 0 and lets the thread
    // run.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(seen, id);
    CloseHandle(t);
    // Closing the handle of a running thread does not stop it.
    std::atomic<int> done{0};
    struct Args {
        std::atomic<int>* done;
    } args{&done};
    t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            Sleep(30);
            static_cast<Args*>(p)->done->store(1);
            return 0;
        },
        &args, 0, nullptr);
    CloseHandle(t);
    // With the handle closed there is nothing to wait on, so the flag is polled for up to 200
    // times 10 ms, or two seconds.
    for (int i = 0; i < 200 && !done.load(); ++i) Sleep(10);
    EXPECT_EQ(done.load(), 1);
}

TEST(SysCriticalSection, RecursiveForOwnerExclusiveAcrossThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // re-entrant
    EXPECT_EQ(cs.RecursionCount, 2);
    EXPECT_EQ(cs.OwningThread, GetCurrentThreadId());
    BOOL otherGot = TRUE;
    // Tried from another thread because the owner would simply enter once more. Joining at once
    // makes the result ready to read.
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);
    // A Leave from a thread that does not own it changes nothing.
    std::thread([&] { LeaveCriticalSection(&cs); }).join();
    EXPECT_EQ(cs.RecursionCount, 2);
    LeaveCriticalSection(&cs);
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);  // still held once
    LeaveCriticalSection(&cs);
    EXPECT_EQ(cs.OwningThread, 0u);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        // Without this the section would stay owned by an ended thread, and the workers below
        // would block.
        if (otherGot) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot);

    // Many threads incrementing under the lock (with nesting) lose nothing.
    long counter = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                // Read and write are separate steps on a plain variable, so two threads inside at
                // once could lose an increment. 4 threads times 20000 rounds must give 80000.
                long v = counter;
                counter = v + 1;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST(SysMutex, OwnershipRecursionAndAbandonment) {
    // Created already owned, so the wait below makes a second level. That is why two releases
    // succeed and the third fails.
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner takes it again
    DWORD other = 0;
    std::thread([&] { other = WaitForSingleObject(m, 20); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    // Holds 1 on success or else the error, read in the same thread that made the failed call.
    std::thread([&] { other = ReleaseMutex(m) ? 1 : GetLastError(); }).join();
    EXPECT_EQ(other, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    CloseHandle(m);

    // A thread that ends holding a mutex abandons it.
    m = CreateMutex(nullptr, FALSE, nullptr);
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
            return 0;
        },
        m, 0, nullptr);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    // An abandoned wait still grants ownership, which is why the release succeeds and leaves the
    // mutex free for the next thread.
    EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    // Also when the thread was started some other way.
    std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST(SysSemaphore, CountsAndLimits) {
    // Starts at 1 of at most 2: the first wait takes it to 0 and the second times out.
    HANDLE s = CreateSemaphore(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // Raises the count from 0 to the maximum of 2 and reports the 0 it found, so one more release
    // is refused.
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));  // above the maximum
    // A starting count above the maximum is refused at creation.
    EXPECT_EQ(CreateSemaphore(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(s);
}

TEST(SysInterlocked, ArithmeticAcrossThreads) {
    volatile LONG value = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            // Each round adds two and takes one away, so 4 threads times 10000 rounds leave 40000.
            for (int k = 0; k < 10000; ++k) {
                InterlockedIncrement(&value);
                InterlockedIncrement(&value);
                InterlockedDecrement(&value);
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(value, 40000);
    // Increment and decrement answer the new value, while the exchange calls below answer the old
    // one: adding 3 to 5 answers 5 and leaves 8.
    EXPECT_EQ(InterlockedIncrement(&value), 40001);
    EXPECT_EQ(InterlockedDecrement(&value), 40000);
    EXPECT_EQ(InterlockedExchange(&value, 5), 40000);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 5);
    EXPECT_EQ(InterlockedCompareExchange(&value, 100, 7), 8);  // no change
    EXPECT_EQ(value, 8);
    // The last argument is the expected value; it matches 8 here, so 100 is stored.
    EXPECT_EQ(InterlockedCompareExchange(&value, 100, 8), 8);
    EXPECT_EQ(value, 100);
}
