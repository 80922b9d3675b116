/*
 * Captures engine console output for tests: a popup window is handed to QzSetConsoleWnd, and its
 * procedure appends each line and its beep value to two lists, which the accessors return as
 * copies.
 */
#include "QzTestConsole.h"

#include "Qz2/QzEngine.h"
#include "win/winuser.h"

namespace qztest {

namespace {
std::vector<std::string> gLines;
std::vector<int> gBeeps;

LRESULT ConsoleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == QZWM_CONSOLEOUTPUT) {
        // A null text is recorded as an empty line, so both lists stay equally long.
        gLines.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        gBeeps.push_back(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

Console::Console() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ConsoleProc;
        wc.lpszClassName = "QzTestConsole";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "QzTestConsole", "Console", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
    // The lists outlive each Console, so they are emptied before this window is attached.
    gLines.clear();
    gBeeps.clear();
    QzSetConsoleWnd(hwnd_);
}

Console::~Console() {
    QzSetConsoleWnd(nullptr);
    if (hwnd_) DestroyWindow(hwnd_);
}

std::vector<std::string> Console::Lines() const { return gLines; }
std::vector<int> Console::Beeps() const { return gBeeps; }

}  // namespace qztest
