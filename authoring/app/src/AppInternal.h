// What the application's own sources share and no one else uses.
#pragma once

#include <chrono>

#include "sys/debugout.h"
#include "mfc/afxwin.h"

namespace zapp {

// Runs a start-up stage and writes its duration to the debugger output
// ("<label> Time = <seconds>").
template <typename F>
void Timed(const char* label, F&& stage) {
    auto start = std::chrono::steady_clock::now();
    stage();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    CString line;
    line.Format("%s Time = %f\n", label, spent.count());
    OutputDebugString(line);
}

// The end of a fatal start-up: the exit sequence runs, the main frame goes
// and the process ends with code 0 at once.
[[noreturn]] void EndApplication();

}  // namespace zapp
