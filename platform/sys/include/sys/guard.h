// Guarded calls: hardware faults inside them become exception codes.
//
// A fault (bad memory access, illegal instruction, division by zero, stack
// overflow) raised while a guarded call runs on this thread ends the call
// and the guard answers the code below; the process goes on. Guards nest
// (the innermost one answers) and every thread has its own. A fault outside
// any guard crashes the process as it would without this layer (the
// handlers found before are given the fault).
//
// The faulting code is abandoned where it stood: destructors between the
// fault and the guard do not run, so code that must stay consistent keeps
// its guards close around the calls into outside code (behaviors, plug-ins).
// C++ exceptions pass through a guard unchanged.
#pragma once

#include <type_traits>

#include "sys/wintypes.h"

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

namespace zsys {
using GuardedFunction = void (*)(void* argument);

// Calls fn(argument); answers 0 when it returned, else the fault's code.
DWORD GuardedCall(GuardedFunction fn, void* argument);

// The same for any callable.
template <class F>
DWORD Guarded(F&& f) {
    return GuardedCall([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &f);
}

// Runs the callable and throws a fault's code as an unsigned int, as code
// that catches translated structured exceptions expects.
template <class F>
void CallTranslatingFaults(F&& f) {
    DWORD code = Guarded(f);
    if (code != 0) throw static_cast<unsigned int>(code);
}

// Ends the innermost guarded call of this thread as a fault would, its
// guard answering `code` exactly (0 is taken as an access violation, so that
// the guard never answers that the call returned). Code that caught a fault
// under a guard of its own passes it on this way to the guard around it
// unchanged: a stack overflow stays a stack overflow. Outside any guard it
// raises the signal such a fault raises, with the process's usual outcome.
// Destructors between here and the guard do not run, as for a fault.
[[noreturn]] void RaiseFault(DWORD code);

// True while the calling thread is inside a guarded call.
bool InsideGuard();
}  // namespace zsys
