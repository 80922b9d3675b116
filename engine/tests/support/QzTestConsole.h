// A window of the window system set as the engine console for the life of
// the object; it records the text and beep flag of every console line.
#pragma once

#include <string>
#include <vector>

#include "win/windef.h"

namespace qztest {

class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    std::vector<std::string> Lines() const;
    std::vector<int> Beeps() const;

private:
    HWND hwnd_ = nullptr;
};

}  // namespace qztest
