// The engine started on the OpenGL render engine for one entity test.
#pragma once

#include "win/windef.h"

namespace entitytest {

class Engine {
public:
    Engine();
    ~Engine();
    bool Started() const { return started_; }

private:
    HWND hwnd_ = nullptr;
    bool started_ = false;
};

}  // namespace entitytest
