// The engine console as the collision code sees it: lines are kept for the
// tests to read.
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "console_double.h"

namespace colltest {
std::vector<std::pair<std::string, int>>& ConsoleLines() {
    static std::vector<std::pair<std::string, int>> lines;
    return lines;
}
}  // namespace colltest

QZERROR QzOutputToConsole(const char* text, int beep) {
    colltest::ConsoleLines().emplace_back(text ? text : "", beep);
    return 0;
}
