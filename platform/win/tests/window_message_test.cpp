// Message queues: sending across threads, posting order, filters, quit,
// timers, translation and the idle-driven loop.
#include <atomic>
#include <chrono>
#include <future>

#include "sys/sync.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

// The popup has no WS_VISIBLE, so creating it asks for no painting. It belongs to the calling
// thread, which the cross-thread tests rely on when they call this inside a std::thread.
HWND MakeTop(const char* cls = "Recorder") {
    return CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

// Pumps until `done` or the time runs out.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
    // steady_clock is monotonic, so a change of the wall clock can neither cut the wait short nor
    // stretch it.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline and again after each dispatched message, so one
    // that already holds on entry returns true without touching the queue.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG m;
        // PeekMessage returns at once on an empty queue, which keeps the deadline in force;
        // GetMessage could block past it. Looking at the queue is also what lets sends from other
        // threads be answered.
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        } else {
            // Without this pause an empty queue would make the loop spin at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace

// The worker's send blocks until this thread pumps; the handler then runs here and its value
// travels back: 6 * 7 = 42.
TEST(WinMessages, SendFromWorkerRunsOnOwnerThreadAndReturnsResult) {
    RegisterRecorder();
    HWND h = MakeTop();
    // The handler is in place before the worker starts, so the send cannot arrive ahead of it.
    Handlers()[{h, WM_USER + 5}] = [](HWND, WPARAM w, LPARAM l) -> LRESULT { return static_cast<LRESULT>(w) * l; };
    std::atomic<LRESULT> result{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        result = SendMessage(h, WM_USER + 5, 6, 7);
        finished = true;
    });
    // The worker waits until this thread looks at its queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still false after 50 ms without pumping: the send has neither returned early nor run the
    // handler on the worker.
    EXPECT_FALSE(finished);
    // The worker stores the result before it sets the flag, so a true flag means that the result
    // can be read.
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    auto recs = RecordsOf(WM_USER + 5);
    ASSERT_EQ(recs.size(), 1u);
    // The record holds the id of the thread that ran the window procedure; it has to be this one,
    // not the sender's.
    EXPECT_EQ(recs[0].thread, std::this_thread::get_id());
}

TEST(WinMessages, SendIsReentrantAcrossThreads) {
    RegisterRecorder();
    HWND mine = MakeTop();
    Handlers()[{mine, WM_USER + 2}] = [](HWND, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) * 2; };
    HWND theirs = nullptr;
    std::promise<HWND> made;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        HWND t = MakeTop();
        // While answering, the other thread asks this one something back.
        Handlers()[{t, WM_USER + 1}] = [mine](HWND, WPARAM w, LPARAM) -> LRESULT {
            return SendMessage(mine, WM_USER + 2, w + 1, 0) + 100;
        };
        // The window is handed over after its handler is registered, so the first send from the
        // test thread finds it.
        made.set_value(t);
        // The other thread has to keep pumping to answer the send. The 10 s limit ends it even if
        // the flag is never set.
        PumpUntil([&] { return stop.load(); }, 10000);
        DestroyWindow(t);
    });
    theirs = made.get_future().get();
    // This thread waits in SendMessage and answers the nested send meanwhile.
    EXPECT_EQ(SendMessage(theirs, WM_USER + 1, 4, 0), 110);
    auto nested = RecordsOf(WM_USER + 2);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].thread, std::this_thread::get_id());
    // The flag has to be set before the join; otherwise the join would last until the other
    // thread's pump runs out of time.
    stop = true;
    other.join();
}

TEST(WinMessages, SendToAThreadThatEndedAnswersZero) {
    RegisterRecorder();
    HWND t = nullptr;
    // The join guarantees that the owner has ended before the sends begin, so nobody is left to
    // pump for this window.
    std::thread([&] { t = MakeTop(); }).join();
    ASSERT_TRUE(IsWindow(t));
    EXPECT_EQ(SendMessage(t, WM_USER, 0, 0), 0);  // no waiting for ever
    EXPECT_TRUE(DestroyWindow(t));                // nor left for ever
    EXPECT_FALSE(IsWindow(t));
}

TEST(WinMessages, ADestroyedWindowAnswersNoMoreSends) {
    RegisterRecorder();
    HWND h = MakeTop();
    Handlers()[{h, WM_USER}] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 5; };
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 5);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 5);
    ASSERT_TRUE(DestroyWindow(h));
    // Drops the two sends answered above, so the count below speaks for the last send alone.
    ClearLog();
    // The test leaves the handler registered, so a 0 instead of 5 shows that the send no longer
    // reaches it.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(WinGetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(Count(h, WM_USER), 0);
}

// A window answers the id of the thread that made it, the id that thread's
// GetCurrentThreadId gives: a program compares the two to know whether it
// runs on a window's own thread.
TEST(WinMessages, AWindowsThreadIsTheIdItsThreadHasForItself) {
    RegisterRecorder();
    HWND here = MakeTop();
    EXPECT_EQ(GetWindowThreadProcessId(here, nullptr), GetCurrentThreadId());
    DWORD workerId = 0, workerWindowThread = 0;
    std::thread worker([&] {
        HWND there = MakeTop();
        // Both ids are taken on the worker while its window exists, and compared after the join,
        // when the writes are complete.
        workerId = GetCurrentThreadId();
        workerWindowThread = GetWindowThreadProcessId(there, nullptr);
        DestroyWindow(there);
    });
    worker.join();
    // Guards the next check: if every thread reported the same id, the two worker values would
    // agree without proving anything.
    EXPECT_NE(workerId, GetCurrentThreadId());
    EXPECT_EQ(workerWindowThread, workerId);
    DestroyWindow(here);
}

TEST(WinMessages, PostedMessagesKeepTheirOrder) {
    RegisterRecorder();
    HWND a = MakeTop();
    HWND b = MakeTop();
    // Even numbers go to b and odd ones to a, with the number as wParam, so the order is checked
    // across two windows of one thread and not just within one.
    for (int i = 0; i < 20; ++i) PostMessage((i % 2) ? a : b, WM_USER, static_cast<WPARAM>(i), 0);
    PostThreadMessage(GetWindowThreadProcessId(a, nullptr), WM_USER + 3, 0, 0);
    std::vector<WPARAM> order;
    MSG m;
    // The range lets through just the messages posted here; others in the queue can neither
    // disturb the order nor end up in the list.
    while (PeekMessage(&m, nullptr, WM_USER, WM_USER + 3, PM_REMOVE)) {
        if (m.message == WM_USER) order.push_back(m.wParam);
        if (m.message == WM_USER + 3) {
            EXPECT_EQ(m.hwnd, nullptr);
        }
        DispatchMessage(&m);
    }
    ASSERT_EQ(order.size(), 20u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

TEST(WinMessages, PeekFiltersByWindowAndRange) {
    RegisterRecorder();
    HWND a = MakeTop();
    HWND child = CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    HWND b = MakeTop();
    // The posting order is b, child, a, then the thread itself. Each filter below has to look past
    // entries that do not match without removing them.
    PostMessage(b, WM_USER + 1, 0, 0);
    PostMessage(child, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    PostMessage(nullptr, WM_USER + 4, 0, 0);
    MSG m;
    // A window filter takes the window and its children.
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // A range whose two ends are equal picks a single message, here from behind the child's
    // message, which is still queued.
    ASSERT_TRUE(PeekMessage(&m, a, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    // -1 takes thread messages only.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 4u);
    // The message is still queued, but for b; a matching range does not help when the window
    // differs.
    EXPECT_FALSE(PeekMessage(&m, a, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);  // left in place by the filters above
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    HWND bogus = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x777));
    // An invalid window gives -1, not the 0 that stands for WM_QUIT. A loop testing just for
    // non-zero would take -1 for a message.
    EXPECT_EQ(GetMessage(&m, bogus, 0, 0), -1);
    EXPECT_FALSE(PostMessage(bogus, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, WM_USER, 0, 0));
}

TEST(WinMessages, QuitComesAfterPostedMessages) {
    RegisterRecorder();
    HWND a = MakeTop();
    // The quit request is made first and yet delivered last: it is held back until the posted
    // message has been taken.
    PostQuitMessage(3);
    PostMessage(a, WM_USER, 1, 0);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    // FALSE is how GetMessage reports WM_QUIT; the exit code 3 arrives in wParam.
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // taken once only
}

TEST(WinMessages, GetMessageWaitsForAnotherThreadsPost) {
    RegisterRecorder();
    HWND a = MakeTop();
    std::thread poster([a] {
        // The delay gives this thread time to be waiting inside GetMessage when the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(a, WM_USER + 9, 0, 0);
    });
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER + 9u);
    poster.join();
}

TEST(WinTimers, FireInOrderOfDueTime) {
    RegisterRecorder();
    HWND h = MakeTop();
    // Set in the order 3, 1, 2 with periods 90, 30, 60, so the expected 1, 2, 3 can come neither
    // from the order of creation nor from its reverse.
    SetTimer(h, 3, 90, nullptr);
    SetTimer(h, 1, 30, nullptr);
    SetTimer(h, 2, 60, nullptr);
    // The first firing of each timer comes in the order of their due times.
    std::vector<WPARAM> firsts;
    ASSERT_TRUE(PumpUntil([&] {
        // The list is rebuilt from the whole log in each round, and repeats are skipped: timer 1
        // may fire several times before timer 3 fires once.
        firsts.clear();
        for (auto& r : RecordsOf(WM_TIMER))
            if (std::find(firsts.begin(), firsts.end(), r.wParam) == firsts.end()) firsts.push_back(r.wParam);
        return firsts.size() >= 3;
    }));
    EXPECT_EQ(firsts, (std::vector<WPARAM>{1, 2, 3}));
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    KillTimer(h, 2);
    KillTimer(h, 3);
    ClearLog();
    // 120 ms exceeds the longest period of 90, so a timer that survived KillTimer would be due by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    WinPumpMessages();
    EXPECT_EQ(Count(h, WM_TIMER), 0);
}

TEST(WinTimers, ReplacedTimerKeepsOneEntryAndRepeats) {
    RegisterRecorder();
    HWND h = MakeTop();
    // A window timer keeps the id it was given, even a large one, and SetTimer returns that id.
    EXPECT_EQ(SetTimer(h, 123456, 250, nullptr), 123456u);
    EXPECT_EQ(SetTimer(h, 123456, 15, nullptr), 123456u);  // same id: replaced
    ASSERT_TRUE(PumpUntil([&] { return Count(h, WM_TIMER) >= 3; }));
    for (auto& r : RecordsOf(WM_TIMER)) EXPECT_EQ(r.wParam, 123456u);
}

static std::vector<UINT_PTR> g_procTimers;
// Runs inside DispatchMessage on the thread that pumps, so the list it appends to needs no lock.
static void CALLBACK TimerProc(HWND, UINT msg, UINT_PTR id, DWORD) {
    EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
    g_procTimers.push_back(id);
}

TEST(WinTimers, TimerProceduresAndThreadTimers) {
    RegisterRecorder();
    HWND h = MakeTop();
    SetTimer(h, 9, 10, TimerProc);
    // Without a window the id passed in is not used; the returned one has to be kept, as it is
    // what the procedure receives and what KillTimer needs.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, TimerProc);
    EXPECT_NE(threadTimer, 0u);
    ASSERT_TRUE(PumpUntil([&] {
        return std::count(g_procTimers.begin(), g_procTimers.end(), 9u) > 0 &&
               std::count(g_procTimers.begin(), g_procTimers.end(), threadTimer) > 0;
    }));
    EXPECT_EQ(Count(h, WM_TIMER), 0);  // the procedure took the place of the window
    KillTimer(h, 9);
    KillTimer(nullptr, threadTimer);
    // A posted WM_TIMER naming some procedure is not obeyed.
    g_procTimers.clear();
    // lParam carries a real procedure, but no SetTimer call was made for id 77, so dispatching it
    // must not run the procedure.
    MSG m{h, WM_TIMER, 77, reinterpret_cast<LPARAM>(&TimerProc), 0, {0, 0}};
    DispatchMessage(&m);
    EXPECT_TRUE(g_procTimers.empty());
}

TEST(WinTimers, DestroyedWindowLosesItsTimers) {
    RegisterRecorder();
    HWND h = MakeTop();
    SetTimer(h, 1, 10, nullptr);
    DestroyWindow(h);
    // The 10 ms timer would be due three times over by now, had it outlived its window.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    HWND other = nullptr;
    std::thread([&] { other = MakeTop(); }).join();
    EXPECT_EQ(SetTimer(other, 1, 10, nullptr), 0u);  // only the owner thread sets a window's timers
}

TEST(WinTimers, ListedPerWindowWithTheirClampedPeriods) {
    RegisterRecorder();
    HWND h = MakeTop();
    HWND other = MakeTop();
    SetTimer(h, 7, 40, nullptr);
    SetTimer(h, 3, 2, nullptr);  // below the shortest period: 10
    SetTimer(other, 5, 100, nullptr);
    SetTimer(h, 7, 55, nullptr);  // set again: new period, last in the list
    // Timer 5 belongs to the other window and is not listed. Setting 7 again moved it behind 3,
    // hence 3, 7 and not 7, 3.
    auto listed = WinWindowTimers(h);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, 3u);
    EXPECT_EQ(listed[0].elapse, 10u);
    EXPECT_EQ(listed[1].id, 7u);
    EXPECT_EQ(listed[1].elapse, 55u);
    KillTimer(h, 3);
    ASSERT_EQ(WinWindowTimers(h).size(), 1u);
    EXPECT_EQ(WinWindowTimers(other).size(), 1u);
    DestroyWindow(h);
    EXPECT_TRUE(WinWindowTimers(h).empty());
}

TEST(WinTranslate, KeyDownBecomesCharacters) {
    RegisterRecorder();
    HWND h = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Injected keys go to the window with the focus; without this the recorder would log no
    // characters.
    SetFocus(h);
    struct Case {
        std::vector<int> down;  // held before
        int vk;
        // The expected wParam of WM_CHAR, or -1 where the key gives no character, as for an arrow
        // key. Control with C gives 3, as C is the third letter.
        int ch;
    } cases[] = {
        {{}, 'A', 'a'},           {{VK_SHIFT}, 'A', 'A'}, {{}, '1', '1'},  {{VK_SHIFT}, '1', '!'},
        {{}, VK_RETURN, 13},      {{}, VK_ESCAPE, 27},    {{}, VK_TAB, 9}, {{VK_CONTROL}, 'C', 3},
        {{}, VK_OEM_PERIOD, '.'}, {{}, VK_LEFT, -1},
    };
    for (const Case& c : cases) {
        for (int k : c.down) WinInjectKey(k, true);
        WinInjectKey(c.vk, true);
        WinInjectKey(c.vk, false);
        // Held keys are released in each round, or Shift would carry over into the next case.
        for (int k : c.down) WinInjectKey(k, false);
        ClearLog();
        WinPumpMessages();
        auto chars = RecordsOf(WM_CHAR);
        if (c.ch < 0) {
            EXPECT_TRUE(chars.empty()) << c.vk;
        } else {  // exactly one character
            ASSERT_EQ(chars.size(), 1u) << c.vk;
            EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(c.ch)) << c.vk;
        }
    }
}

// Returning TRUE asks for another call with a higher count; FALSE makes the loop wait for a
// message. The calls see 0, 1, 2, then the posted message restarts them at 0, 1, 2, and the sixth
// call posts the quit that ends the loop with 5.
static BOOL IdleCounter(LONG count, void* ctx) {
    auto* seen = static_cast<std::vector<LONG>*>(ctx);
    seen->push_back(count);
    if (seen->size() == 3) PostMessage(nullptr, WM_USER, 0, 0);  // work arrives: idle starts again at 0
    if (seen->size() == 6) PostQuitMessage(5);
    return count < 2 ? TRUE : FALSE;  // then wait for messages
}

TEST(WinLoop, IdleWorkRunsWhileTheQueueIsEmpty) {
    std::vector<LONG> seen;
    EXPECT_EQ(WinRunMessageLoop(IdleCounter, &seen), 5);
    EXPECT_EQ(seen, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
}

TEST(WinLoop, QueueStatusAndMessageInfo) {
    RegisterRecorder();
    HWND h = MakeTop();
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE, 0);
    PostMessage(h, WM_USER, 0, 0);
    // The high word tells which kinds of message are in the queue now; the low word would tell
    // which were added since the last call.
    EXPECT_NE(HIWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE, 0);
    // The message is still queued, but the mask asks for timers alone, so the posted bit is left
    // out.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_TIMER)) & QS_POSTMESSAGE, 0);
    MSG m;
    GetMessage(&m, nullptr, 0, 0);
    EXPECT_EQ(GetMessageTime(), m.time);
    EXPECT_FALSE(InSendMessage());
}
