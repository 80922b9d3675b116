// The library's module state: its own resource set. Every entry that makes
// or drives a window switches to it for its duration, so that templates,
// bitmaps and menus load from this library and not from the host.
#pragma once

#include "win/windows.h"

namespace paramui {

// The module this library's code and resources live in.
HINSTANCE Module();

// Makes this library the class library's resource module for the life of
// the object, and restores the caller's on every exit.
class ModuleState {
public:
    ModuleState();
    ~ModuleState();
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

private:
    HINSTANCE previous_;
    bool wasDefault_;
};

}  // namespace paramui
