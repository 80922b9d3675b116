// The engine started on the OpenGL render engine plug-in ("wy3d_glr") with a
// host window of its own, for the life of the object.
#pragma once

#include <cstdint>
#include <string>

#include "win/windef.h"

namespace qztest {

struct EngineOptions {
    // The folder holding the render engine plug-ins; empty for the test
    // binaries' RenderEngines folder.
    std::string renderEngines;
    // QzInit's start flags (QZSTART_...).
    std::uint32_t startFlags = 0;
    // A shown window on the headless window backend, its first messages
    // pumped, where the tests read what a frame drew or what a launched
    // level does with the window.
    bool shown = false;
    int width = 64;
    int height = 64;
    // The host window to start on (a test's own, hearing the engine's
    // messages), kept when the engine ends; null for a new one.
    HWND window = nullptr;
};

class Engine {
public:
    Engine() : Engine(EngineOptions()) {}
    explicit Engine(const EngineOptions& options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    bool Started() const { return started_; }
    HWND Window() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
    bool ownsWindow_ = false;
    bool started_ = false;
};

// For benchmarks: the engine started once for the whole program and kept to
// its end; whether it started.
bool StartEngineOnce();

// A shown host window of its own on the headless window backend, its first
// messages pumped (for more render contexts beside the engine's window).
HWND NewShownWindow(int width, int height);

}  // namespace qztest
