// Hardware faults inside guarded calls become exception codes.
//
// The handlers are installed once, at the first guarded call, and stay: a
// fault on a thread with no guard open is handed to the handler that was
// there before (or the default action restored, which ends the process as
// usual). Each thread runs its handlers on an alternate stack of its own so
// that a stack overflow can be reported too.
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "sys/guard.h"

namespace {

struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* previous;
    volatile DWORD code;
};

#define ZSYS_TLS __attribute__((tls_model("initial-exec")))
thread_local GuardFrame* t_top ZSYS_TLS = nullptr;
thread_local std::uintptr_t t_stackLow ZSYS_TLS = 0;
thread_local std::uintptr_t t_stackHigh ZSYS_TLS = 0;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
struct sigaction g_previous[4];
std::once_flag g_installOnce;
// Set once the handlers are in: later calls skip the once-flag, whose
// every pass costs thread-local look-ups.
std::atomic<bool> g_installed{false};

int SignalSlot(int sig) {
    for (int i = 0; i < 4; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

DWORD CodeFor(int sig, const siginfo_t* info) {
    switch (sig) {
    case SIGSEGV: {
        auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        // A fault just below the bottom of the thread's stack is the stack
        // running into its guard pages.
        if (t_stackLow != 0 && address < t_stackLow + 65536 && address + 1024 * 1024 >= t_stackLow)
            return EXCEPTION_STACK_OVERFLOW;
        return EXCEPTION_ACCESS_VIOLATION;
    }
    case SIGBUS:
        return info->si_code == BUS_ADRERR ? EXCEPTION_IN_PAGE_ERROR : EXCEPTION_ACCESS_VIOLATION;
    case SIGILL:
        return info->si_code == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTOVF:
            return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
            return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV:
            return EXCEPTION_FLT_INVALID_OPERATION;
        default:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        }
    default:
        return EXCEPTION_ACCESS_VIOLATION;
    }
}

// The signal a fault of `code` raises.
int SignalFor(DWORD code) {
    switch (code) {
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
        return SIGILL;
    case EXCEPTION_IN_PAGE_ERROR:
        return SIGBUS;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
        return SIGFPE;
    default:
        return SIGSEGV;
    }
}

void OnFault(int sig, siginfo_t* info, void* context) {
    if (GuardFrame* frame = t_top) {
        frame->code = CodeFor(sig, info);
        siglongjmp(frame->jump, 1);
    }
    // No guard on this thread: behave as if this layer were not there.
    int slot = SignalSlot(sig);
    const struct sigaction& old = g_previous[slot];
    if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
        old.sa_sigaction(sig, info, context);
        return;
    }
    if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && old.sa_handler) {
        old.sa_handler(sig);
        return;
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // A fault re-runs the faulting instruction on return and now ends the
    // process; a signal sent by someone must be raised again.
    if (info->si_code <= 0) raise(sig);
}

void Install() {
    for (int i = 0; i < 4; ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = OnFault;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(kSignals[i], &sa, &g_previous[i]);
    }
}

// The alternate signal stack of a thread, freed when the thread ends.
struct AltStack {
    void* memory = nullptr;
    bool ours = false;
    ~AltStack() {
        if (!ours) return;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
        std::free(memory);
    }
};
thread_local AltStack t_altStack;

void PrepareThread() {
    if (t_stackHigh != 0) return;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0) {
            t_stackLow = reinterpret_cast<std::uintptr_t>(base);
            t_stackHigh = t_stackLow + size;
        }
        pthread_attr_destroy(&attr);
    }
    if (t_stackHigh == 0) t_stackHigh = 1;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= 16384)
        return;  // the thread already has one
    size_t size = 64 * 1024;
    if (void* memory = std::malloc(size)) {
        stack_t ss{};
        ss.ss_sp = memory;
        ss.ss_size = size;
        if (sigaltstack(&ss, nullptr) == 0) {
            t_altStack.memory = memory;
            t_altStack.ours = true;
        } else {
            std::free(memory);
        }
    }
}

// Keeps the frame off the stack of the caller's locals so that it survives
// the jump unchanged.
DWORD RunGuarded(GuardFrame* frame, zsys::GuardedFunction fn, void* argument) {
    frame->previous = t_top;
    frame->code = 0;
    // The handlers run with SA_NODEFER and an empty mask, so the signal
    // mask at the fault is the one here: nothing to save or restore, which
    // spares a system call on every guarded call.
    if (sigsetjmp(frame->jump, 0) != 0) {
        t_top = frame->previous;
        return frame->code;
    }
    t_top = frame;
    try {
        fn(argument);
    } catch (...) {
        t_top = frame->previous;
        throw;
    }
    t_top = frame->previous;
    return 0;
}

}  // namespace

namespace zsys {

DWORD GuardedCall(GuardedFunction fn, void* argument) {
    if (!fn) return 0;
    if (!g_installed.load(std::memory_order_acquire)) {
        std::call_once(g_installOnce, Install);
        g_installed.store(true, std::memory_order_release);
    }
    PrepareThread();
    GuardFrame frame;
    return RunGuarded(&frame, fn, argument);
}

void RaiseFault(DWORD code) {
    if (code == 0) code = EXCEPTION_ACCESS_VIOLATION;
    if (GuardFrame* frame = t_top) {
        frame->code = code;
        siglongjmp(frame->jump, 1);
    }
    const int sig = SignalFor(code);
    raise(sig);
    // A handler that returned, or a signal blocked or ignored: the fault
    // still ends the process, by its own signal as a real fault would.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::abort();
}

bool InsideGuard() { return t_top != nullptr; }

}  // namespace zsys
