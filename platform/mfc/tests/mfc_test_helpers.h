// Shared by the class library's window and control tests: rectangles
// written short, and a click the way a user gives it.
#pragma once

#include "mfc/afxwin.h"

namespace mfctest {

inline CRect R(int l, int t, int r, int b) { return CRect(l, t, r, b); }

// A left press and release at (x, y) on the screen, and the messages they
// cause handled.
inline void Click(int x, int y) {
    WinInjectMouse(x, y, 1, true);
    WinInjectMouse(x, y, 1, false);
    WinPumpMessages();
}

}  // namespace mfctest
