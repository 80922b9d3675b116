#pragma once
#include <string>
#include <utility>
#include <vector>

namespace colltest {
// Every console line written so far, with its beep flag.
std::vector<std::pair<std::string, int>>& ConsoleLines();
}  // namespace colltest
