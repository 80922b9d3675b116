// Message queues: one per thread. Sent messages (also across threads),
// posted messages, the quit flag, WM_PAINT made from update regions and
// WM_TIMER made from due timers, in that order of priority.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "HandleCache.h"
#include "WindowCore.h"
#include "sys/sync.h"

namespace winsys {

// Gives each thread a queue record, created on first use by CurrentQueue and marked dead by a
// thread-local owner when the thread ends. Posts and cross-thread sends find the target queue
// through the window tree, then add to it under QueueLock and wake it. GetMessage, PeekMessage and
// WaitMessage all go through Fetch, which runs sent messages first and then picks one message or
// sleeps. DispatchMessage passes the fetched message to a window or timer procedure. The tree lock
// guards windows and QueueLock guards queue contents; where a handle is turned into a queue, the
// tree lock is released before QueueLock is taken. Procedures are called with neither lock held by
// this code, so they may send, post and set timers themselves.
POINT CurrentCursorPos();
void ApplyKeyMessage(ThreadQueue* q, const QueuedMessage& m);
int CharFromKey(int vk, bool sys, const BYTE* keys);

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using QLock = std::unique_lock<std::mutex>;

// Keyed by thread id and used only under QueueLock. An ended thread's entry stays here with alive
// false until a new thread with the same id overwrites it.
std::unordered_map<DWORD, ThreadQueue*>& Queues() {
    static auto* m = new std::unordered_map<DWORD, ThreadQueue*>;  // queues live until the process ends
    return *m;
}

// Grows with each timer set or taken, under QueueLock. Fetch uses it to choose between timers that
// are due at the same millisecond: the lower number goes first.
std::uint64_t g_timerOrder = 0;
UINT_PTR g_nextThreadTimer = 0x7000;

// Its destructor runs at thread exit and closes the queue. The ThreadQueue itself is not deleted,
// because windows and other threads may still hold pointers to it and check its alive flag.
struct QueueOwner {
    ThreadQueue* q = nullptr;
    ~QueueOwner() {
        if (!q) return;
        QLock l(QueueLock());
        // SendMessage, PostMessage and PostInput test this flag under the same lock before they
        // add an entry. An entry therefore either arrives before the clearing below or is refused.
        q->alive = false;
        // Senders waiting on this thread get 0 rather than waiting for ever.
        for (SentMessage* s : q->sent) {
            s->done = true;
            s->result = 0;
            if (s->sender) Wake(s->sender);
        }
        // These pointers lead to records on the senders' stacks, which vanish once the senders see
        // done. They must be dropped before the lock is released.
        q->sent.clear();
        q->posted.clear();
        q->timers.clear();
    }
};
thread_local QueueOwner t_owner;

// The procedures of this thread's own windows that messages went to last: a
// send on the window's own thread calls the procedure without the tree lock.
thread_local HandleCache<WNDPROC> t_ownProcs;

// Both bounds are inclusive, and 0 with 0 means no limit. With lo and hi both WM_TIMER, only
// WM_TIMER passes.
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Which windows a message filter lets through: the window and its descendants.
struct Filter {
    HWND filter = nullptr;
    std::vector<HWND> allowed;
    // Collects the handles once, under the tree lock, so that Matches can later run under
    // QueueLock without touching the tree. A null filter and the value -1 need no list. A handle
    // that no longer names a window leaves the list empty, and nothing matches.
    explicit Filter(HWND f) : filter(f) {
        if (!f || f == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return;
        Lock l(TreeLock());
        std::vector<Window*> stack;
        if (Window* w = W(f)) stack.push_back(w);
        while (!stack.empty()) {
            Window* w = stack.back();
            stack.pop_back();
            allowed.push_back(w->handle);
            for (Window* c : w->children)
                if (c->style & WS_CHILD) stack.push_back(c);
        }
    }
    bool Matches(HWND hwnd) const {
        if (!filter) return true;
        // The value -1 selects only entries without a window: thread messages and thread timers.
        if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return hwnd == nullptr;
        return std::find(allowed.begin(), allowed.end(), hwnd) != allowed.end();
    }
};

// Runs one message for another thread and hands back the answer. The procedure is looked up under
// the tree lock but called after its release. If the window has gone meanwhile, the sender gets 0.
void HandleSent(ThreadQueue* q, SentMessage* s) {
    WNDPROC proc = nullptr;
    {
        Lock l(TreeLock());
        Window* w = W(s->hwnd);
        if (w) proc = w->proc;
    }
    LRESULT r = 0;
    if (proc) {
        // A counter rather than a flag, since the procedure may itself fetch or send and so run a
        // further sent message inside this one. InSendMessage reads it.
        ++q->inSend;
        r = CallWindowProc(proc, s->hwnd, s->message, s->wParam, s->lParam);
        --q->inSend;
    }
    QLock l(QueueLock());
    // The sender owns this record and may return as soon as it sees done, which it reads under
    // QueueLock. Nothing may touch the record after this lock is released.
    s->result = r;
    s->done = true;
    if (s->sender) Wake(s->sender);
}

// Runs every message other threads sent to this one; answers whether any ran.
bool ProcessSent(ThreadQueue* q) {
    bool any = false;
    for (;;) {
        SentMessage* s;
        {
            QLock l(QueueLock());
            if (q->sent.empty()) return any;
            s = q->sent.front();
            // Taken off the list before it runs, so a procedure that fetches messages itself goes
            // on with the next entry instead of running this one again.
            q->sent.pop_front();
        }
        HandleSent(q, s);
        any = true;
    }
}

bool HasPaint(ThreadQueue* q, HWND filter) { return FindWindowToPaint(q->tid, filter) != nullptr; }

enum class Found { None, Got };

// Each round runs sent messages, pumps the backend, then tries posted messages, quit, paint and
// timers. None is returned only when wait is false; otherwise the loop sleeps and starts a new
// round, because a wake only says that something changed, not that it passes the filter.
Found Fetch(ThreadQueue* q, MSG* out, HWND filter, UINT lo, UINT hi, UINT flags, bool wait) {
    for (;;) {
        // Built anew each round, since windows can be created or destroyed while this thread
        // sleeps or runs sent messages.
        Filter match(filter);
        ProcessSent(q);
        // The next device event waits while input this caller can take is
        // still queued: it is routed once the program has taken that input
        // (a move off a window that holds the mouse lets it go, and the
        // press after it then goes where it lands). Input this caller cannot
        // take (a loop that reads only the mouse) holds nothing back.
        BackendPump([&] {
            QLock l(QueueLock());
            return std::any_of(q->posted.begin(), q->posted.end(), [&](const QueuedMessage& m) {
                return m.input && InRange(m.msg.message, lo, hi) && match.Matches(m.msg.hwnd);
            });
        });
        BackendPresentDirty();
        std::uint64_t seen;
        {
            QLock l(QueueLock());
            // Remembered under the same lock as the search of the posted list. Something posted
            // while paints and timers are examined below moves the counter, and the check before
            // sleeping then starts another round instead of missing it.
            seen = q->changes;
            for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
                if (!InRange(it->msg.message, lo, hi) || !match.Matches(it->msg.hwnd)) continue;
                // Copied because the erase below invalidates the iterator, while the message is
                // still needed afterwards.
                QueuedMessage m = *it;
                if (flags & PM_REMOVE) {
                    q->posted.erase(it);
                    // Done only on removal, so a key message that is peeked first and taken later
                    // is applied once.
                    ApplyKeyMessage(q, m);
                }
                *out = m.msg;
                q->lastTime = m.msg.time;
                q->lastPos = m.msg.pt;
                return Found::Got;
            }
            // Reached only when no posted message passed the filter, so messages already queued
            // are delivered before the quit. Peeking without PM_REMOVE leaves the flag set.
            if (q->quit && InRange(WM_QUIT, lo, hi)) {
                *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, MessageTime(), CurrentCursorPos()};
                if (flags & PM_REMOVE) q->quit = false;
                return Found::Got;
            }
        }
        if (InRange(WM_PAINT, lo, hi)) {
            // No entry is removed for a paint, even with PM_REMOVE: the message comes back for as
            // long as FindWindowToPaint names a window.
            HWND h = FindWindowToPaint(q->tid, filter);
            if (h) {
                *out = MSG{h, WM_PAINT, 0, 0, MessageTime(), CurrentCursorPos()};
                return Found::Got;
            }
        }
        std::uint64_t now = NowMs();
        std::int64_t nextDue = -1;
        if (InRange(WM_TIMER, lo, hi)) {
            QLock l(QueueLock());
            Timer* best = nullptr;
            for (Timer& t : q->timers) {
                if (!match.Matches(t.hwnd)) continue;
                // Earliest due time first, then the lowest order number.
                if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
            }
            if (best && best->due <= now) {
                *out = MSG{best->hwnd,    WM_TIMER,          best->id, reinterpret_cast<LPARAM>(best->proc),
                           MessageTime(), CurrentCursorPos()};
                if (flags & PM_REMOVE) {
                    // Counted from now, not from the missed due time, so late ticks do not pile
                    // up. A timer of 100 ms due at 1000 but taken at 1350 is next due at 1450, and
                    // yields one message instead of four.
                    best->due = now + best->elapse;
                    // The new number puts this timer behind others that fall due at the same
                    // moment, so they take turns.
                    best->order = ++g_timerOrder;
                }
                return Found::Got;
            }
            // Positive here, since a timer already due has returned above. Due at 1500 with now at
            // 1200 gives 300; -1 stays when no timer matches.
            if (best) nextDue = static_cast<std::int64_t>(best->due - now);
        }
        if (!wait) return Found::None;
        int poll = BackendPollInterval();
        QLock l(QueueLock());
        if (q->changes != seen || !q->sent.empty()) continue;
        std::int64_t waitMs = nextDue;
        // A poll interval of 0 or more caps the sleep. With poll 15, a wait of -1 or 300 becomes
        // 15, while a wait of 5 stays 5. A negative poll leaves the timer's wait, or no time limit
        // at all, in force.
        if (poll >= 0 && (waitMs < 0 || waitMs > poll)) waitMs = poll;
        if (poll >= 0) {
            // The thread showing the windows sleeps on the display's events;
            // a message from another thread wakes it as well (Wake).
            l.unlock();
            if (BackendWait(static_cast<int>(waitMs))) continue;
            l.lock();
            // Checked again because the lock was free during BackendWait and another thread may
            // have posted or sent in that time.
            if (q->changes != seen || !q->sent.empty()) continue;
        }
        if (waitMs < 0) {
            q->cv.wait(l, [&] { return q->changes != seen || !q->sent.empty(); });
        } else {
            q->cv.wait_for(l, std::chrono::milliseconds(waitMs),
                           [&] { return q->changes != seen || !q->sent.empty(); });
        }
    }
}

// Looks for exactly this window, id and procedure among the current thread's timers. A timer
// killed or replaced with another procedure after its message was fetched is no longer found, so
// DispatchMessage skips the call. The lock is released on return, which lets the procedure call
// SetTimer or KillTimer.
bool TimerProcIsLive(HWND hwnd, UINT_PTR id, LPARAM proc) {
    ThreadQueue* q = CurrentQueue();
    QLock l(QueueLock());
    for (const Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == id && reinterpret_cast<LPARAM>(t.proc) == proc) return true;
    return false;
}

}  // namespace

// Allocated and never freed, so the mutex still exists when late thread-exit destructors use it.
// It is not recursive: code holding it must not call functions here that take it themselves.
std::mutex& QueueLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Milliseconds since the first call, from a clock that does not jump when the system time is set.
std::uint64_t NowMs() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days. Timer due times use the
// full NowMs value instead.
DWORD MessageTime() { return static_cast<DWORD>(NowMs()); }

// The id GetCurrentThreadId gives the same thread: windows, queues and the
// program's own threads are then told apart by one number.
DWORD CurrentThreadId() { return GetCurrentThreadId(); }

// Returns the calling thread's queue, making and registering it on the first call. The first test
// needs no lock because t_owner belongs to this thread alone.
ThreadQueue* CurrentQueue() {
    if (t_owner.q) return t_owner.q;
    auto* q = new ThreadQueue;
    q->tid = CurrentThreadId();
    {
        QLock l(QueueLock());
        Queues()[q->tid] = q;
    }
    t_owner.q = q;
    return q;
}

// Null for a thread that has no queue yet as well as for one that has ended.
ThreadQueue* QueueOfThread(DWORD tid) {
    QLock l(QueueLock());
    auto it = Queues().find(tid);
    return (it == Queues().end() || !it->second->alive) ? nullptr : it->second;
}

// For callers that do not hold QueueLock; code already holding it calls Wake directly. A null
// queue is ignored.
void WakeQueue(ThreadQueue* q) {
    if (!q) return;
    QLock l(QueueLock());
    Wake(q);
}

// Adds a device event and marks it as input, which Fetch uses to hold back the next device event.
// Events for a dead queue are dropped.
void PostInput(ThreadQueue* q, const MSG& m, int vk, bool down, bool coalesceMoves) {
    QLock l(QueueLock());
    if (!q->alive) return;
    if (coalesceMoves && !q->posted.empty()) {
        QueuedMessage& last = q->posted.back();
        // Only the last entry may be overwritten, so order is kept. Two moves in a row over one
        // window become one entry, but move, button press, move stays three.
        if (last.msg.message == m.message && last.msg.hwnd == m.hwnd) {
            last.msg = m;
            last.input = true;
            Wake(q);
            return;
        }
    }
    q->posted.push_back(QueuedMessage{m, vk, down, true});
    Wake(q);
}

// Call it while the handle still resolves in the tree: the queue is found through the window, and
// for an unknown handle nothing is removed.
void KillWindowTimers(HWND hwnd) {
    Window* w;
    ThreadQueue* q;
    {
        Lock l(TreeLock());
        w = W(hwnd);
        if (!w) return;
        q = w->queue;
    }
    QLock l(QueueLock());
    auto& ts = q->timers;
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), ts.end());
}

// Drops only posted entries for this very window. Sent messages stay, since their senders wait for
// an answer, and children's messages stay too. The handle must still resolve.
void RemoveWindowMessages(HWND hwnd) {
    ThreadQueue* q;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return;
        q = w->queue;
    }
    QLock l(QueueLock());
    auto& p = q->posted;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }), p.end());
}

}  // namespace winsys

using namespace winsys;

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Windows of the calling thread get a direct procedure call. For another thread's window the
// message is queued there and this thread waits for the result. A broadcast sends to each
// top-level window in turn and ignores their results.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        {
            // Only handles are copied under the lock. A window destroyed during the broadcast then
            // fails its own lookup instead of leaving a stale pointer.
            Lock l(TreeLock());
            for (Window* t : Desktop()->children)
                if (!t->messageOnly && !(t->style & WS_CHILD)) tops.push_back(t->handle);
        }
        for (HWND t : tops) SendMessage(t, msg, wParam, lParam);
        return 1;
    }
    if (const WNDPROC* own = t_ownProcs.Find(hwnd, TreeEpoch())) return CallWindowProc(*own, hwnd, msg, wParam, lParam);
    WNDPROC proc;
    ThreadQueue* target;
    DWORD tid;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
        target = w->queue;
        tid = w->tid;
        // Only windows of this thread are kept. The shortcut above calls what it finds directly,
        // so keeping another thread's window would run its procedure on the wrong thread.
        if (tid == CurrentThreadId()) t_ownProcs.Keep(hwnd, proc, TreeEpoch());
    }
    if (tid == CurrentThreadId()) return CallWindowProc(proc, hwnd, msg, wParam, lParam);
    ThreadQueue* me = CurrentQueue();
    // Lives on this stack while the target queue holds a pointer to it. After the push, this
    // function must not return before done is set.
    SentMessage s{hwnd, msg, wParam, lParam};
    s.sender = me;
    {
        QLock l(QueueLock());
        if (!target->alive) return 0;
        target->sent.push_back(&s);
        Wake(target);
    }
    // Wait for the answer, meanwhile answering what is sent to this thread,
    // so that two threads sending to each other do not lock up.
    for (;;) {
        SentMessage* incoming = nullptr;
        {
            QLock l(QueueLock());
            // Wakes for the answer or for a message sent to this thread. The answer is looked at
            // first; sent messages still waiting then are run by the next Fetch or the next
            // waiting send.
            me->cv.wait(l, [&] { return s.done || !me->sent.empty(); });
            if (s.done) return s.result;
            incoming = me->sent.front();
            me->sent.pop_front();
        }
        HandleSent(me, incoming);
    }
}

// The calling thread gets a queue made if it has none, but another thread must already have one,
// or the post fails with ERROR_INVALID_THREAD_ID.
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    ThreadQueue* q = QueueOfThread(threadId);
    if (!q && threadId == CurrentThreadId()) q = CurrentQueue();
    if (!q) {
        SetError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    POINT pt = CurrentCursorPos();
    QLock l(QueueLock());
    q->posted.push_back(QueuedMessage{MSG{nullptr, msg, wParam, lParam, MessageTime(), pt}});
    Wake(q);
    return TRUE;
}

// A null window makes it a thread message for the caller. A broadcast returns TRUE whatever
// becomes of the single posts.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessage(CurrentThreadId(), msg, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        {
            Lock l(TreeLock());
            for (Window* t : Desktop()->children)
                if (!t->messageOnly && !(t->style & WS_CHILD)) tops.push_back(t->handle);
        }
        for (HWND t : tops) PostMessage(t, msg, wParam, lParam);
        return TRUE;
    }
    ThreadQueue* q;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    }
    POINT pt = CurrentCursorPos();
    QLock l(QueueLock());
    if (!q->alive) return FALSE;
    q->posted.push_back(QueuedMessage{MSG{hwnd, msg, wParam, lParam, MessageTime(), pt}});
    Wake(q);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue* q = CurrentQueue();
    QLock l(QueueLock());
    // Sets a flag instead of queuing an entry, so Fetch can deliver WM_QUIT after the posted
    // messages. A second call before it is taken just replaces the exit code.
    q->quit = true;
    q->quitCode = exitCode;
    Wake(q);
}

// Returns -1 for a null message pointer or a bad window. As -1 counts as true, a loop testing only
// for non-zero keeps running on it.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetError(87);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Fetch(CurrentQueue(), msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// FALSE means either no message or a bad window; only the latter sets an error here. Even without
// PM_REMOVE, a call runs waiting sent messages and pumps the backend.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return Fetch(CurrentQueue(), msg, hwnd, filterMin, filterMax, removeFlags, false) == Found::Got;
}

// Blocks until some message could be taken, then leaves it for the next fetch; the copy in m is
// dropped.
BOOL WaitMessage() {
    MSG m;
    Fetch(CurrentQueue(), &m, nullptr, 0, 0, PM_NOREMOVE, true);
    return TRUE;
}

// Turns a key press into a character message. Key releases return TRUE but queue nothing, and
// other messages return FALSE. A press without a character still returns TRUE.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    }
    ThreadQueue* q = CurrentQueue();
    // A snapshot taken under the lock, so CharFromKey works on a steady key state after the lock
    // is released.
    BYTE keys[256];
    {
        QLock l(QueueLock());
        std::copy(std::begin(q->keys), std::end(q->keys), keys);
    }
    bool sys = msg->message == WM_SYSKEYDOWN;
    int ch = CharFromKey(static_cast<int>(msg->wParam), sys, keys);
    if (ch < 0) return TRUE;
    const bool printable = ch >= 0x20 && ch != 0x7F;
    // With this bit set, printable characters such as 0x61 are not queued here. Control characters
    // such as 0x0D and characters from system keys still are.
    if (printable && !sys && (msg->lParam & kKeyTextApart)) return TRUE;
    // The character is the very next message taken from the queue.
    QLock l(QueueLock());
    q->posted.push_front(QueuedMessage{
        MSG{msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt}});
    Wake(q);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure this thread registered with SetTimer is ever called.
        if (!TimerProcIsLive(msg->hwnd, msg->wParam, msg->lParam)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    // Thread messages have no procedure to go to, so they end here with 0.
    if (!msg->hwnd) return 0;
    WNDPROC proc;
    {
        Lock l(TreeLock());
        Window* w = W(msg->hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->tid != CurrentThreadId()) {
            SetError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
        proc = w->proc;
        // Cleared before the procedure runs, so a request made during the paint is not wiped out
        // afterwards.
        if (msg->message == WM_PAINT) w->internalPaint = false;
    }
    return CallWindowProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetQueueStatus(UINT flags) {
    ThreadQueue* q = CurrentQueue();
    UINT bits = 0;
    bool paint = HasPaint(q, nullptr);
    {
        QLock l(QueueLock());
        for (const QueuedMessage& m : q->posted) {
            UINT k = m.msg.message;
            if (k >= WM_KEYFIRST && k <= WM_KEYLAST)
                bits |= QS_KEY;
            else if (k == WM_MOUSEMOVE)
                bits |= QS_MOUSEMOVE;
            else if (k >= WM_MOUSEFIRST && k <= WM_MOUSELAST)
                bits |= QS_MOUSEBUTTON;
            else
                bits |= QS_POSTMESSAGE;
        }
        if (q->quit) bits |= QS_POSTMESSAGE;
        std::uint64_t now = NowMs();
        for (const Timer& t : q->timers)
            if (t.due <= now) bits |= QS_TIMER;
        if (!q->sent.empty()) bits |= QS_SENDMESSAGE;
    }
    if (paint) bits |= QS_PAINT;
    bits &= flags;
    return MAKELONG(static_cast<WORD>(bits), static_cast<WORD>(bits));
}

// Counts only messages from other threads, as a send within one thread calls the procedure
// directly and leaves inSend alone.
BOOL InSendMessage() { return CurrentQueue()->inSend > 0; }
DWORD GetMessageTime() { return CurrentQueue()->lastTime; }
DWORD GetMessagePos() {
    POINT p = CurrentQueue()->lastPos;
    // Each coordinate is cut to 16 bits, x in the low word. An x of -5 is stored as 0xFFFB and
    // must be read back as a signed 16-bit value.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Sets a timer or replaces the one with the same window and id. A window timer can be set only
// from the window's own thread.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    ThreadQueue* q;
    if (hwnd) {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->tid != CurrentThreadId()) {
            SetError(5);
            return 0;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    // An interval of 0 becomes 10 ms, which keeps a timer from being due again at once.
    elapse = std::clamp<UINT>(elapse, 10u, 0x7FFFFFFFu);
    QLock l(QueueLock());
    if (!hwnd) {
        bool known = false;
        for (const Timer& t : q->timers)
            if (!t.hwnd && t.id == id) known = true;
        // For a thread timer the given id counts only if it names an existing one, which is then
        // replaced. Otherwise a fresh id is chosen: the first is 0x7001, since the counter is
        // raised before use. Callers must keep the returned id for KillTimer.
        if (!known) {
            do {
                id = ++g_nextThreadTimer;
            } while (
                std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
    }
    auto& ts = q->timers;
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
             ts.end());
    ts.push_back(Timer{hwnd, id, elapse, proc, NowMs() + elapse, ++g_timerOrder});
    Wake(q);
    // Id 0 is allowed for a window timer, but returning 0 would mean failure, hence 1. The timer
    // is still stored under 0, and KillTimer must be given 0.
    return (hwnd && id == 0) ? 1 : id;
}

// WM_TIMER is made when fetched and does not sit in the posted list, so removing the entry also
// stops a tick that was due but not yet taken. FALSE means there was no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    ThreadQueue* q;
    if (hwnd) {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    QLock l(QueueLock());
    auto& ts = q->timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ts.end()) return FALSE;
    ts.erase(it);
    return TRUE;
}

std::vector<WinTimerInfo> WinWindowTimers(HWND hwnd) {
    std::vector<WinTimerInfo> out;
    ThreadQueue* q;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return out;
        q = w->queue;
    }
    QLock l(QueueLock());
    // Setting a timer again moves its entry to the end: the list is in the order of setting.
    for (const Timer& t : q->timers)
        if (t.hwnd == hwnd) out.push_back(WinTimerInfo{t.id, t.elapse});
    return out;
}

// Alternates between idle work while the queue is empty and message handling. Returns the exit
// code carried by WM_QUIT.
int WinRunMessageLoop(WINIDLEPROC idle, void* context) {
    MSG m{};
    LONG count = 0;
    bool idling = true;
    // Far outside ordinary screen coordinates, so the first mouse move counts as a real one.
    POINT lastMove{-100000, -100000};
    for (;;) {
        while (idling && !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            // The callback gets 0, 1, 2 and so on until it returns zero; then GetMessage below
            // sleeps until something arrives. Without a callback the loop goes straight to that
            // sleep.
            if (!idle || !idle(count++, context)) idling = false;
        }
        do {
            if (!GetMessage(&m, nullptr, 0, 0)) return static_cast<int>(m.wParam);
            TranslateMessage(&m);
            DispatchMessage(&m);
            // Paints, timers and mouse moves that did not move do not restart idle work.
            bool quiet = m.message == WM_PAINT || m.message == WM_TIMER ||
                         (m.message == WM_MOUSEMOVE && m.pt.x == lastMove.x && m.pt.y == lastMove.y);
            if (m.message == WM_MOUSEMOVE) lastMove = m.pt;
            if (!quiet) {
                // Real activity earns a new round of idle calls, counted from 0 again.
                idling = true;
                count = 0;
            }
        } while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Handles what is waiting without blocking and returns how many messages were dispatched.
int WinPumpMessages() {
    MSG m{};
    int n = 0;
    // A window that never validates would be painted for ever; stop after a generous count.
    while (n < 100000 && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        // Only peeked at, so the quit stays pending for the outer message loop to find.
        if (m.message == WM_QUIT) break;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    // Fetch presents at the start of a later round, but after the last allowed message no fetch
    // follows, so its drawing is shown here.
    BackendPresentDirty();
    return n;
}
