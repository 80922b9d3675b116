// For hosts and tests of the players: a manager that counts the frames the
// engine processes (its post-process callback) and runs an optional
// function in each, on the thread that runs the frame. A frame's picture is
// drawn after that callback, so at frame n the window shows frame n - 1.
#pragma once

#include <atomic>
#include <functional>

#include "Qz2/QzManager.h"

class EngineFrames : public QzBaseManager {
public:
    // Registered with the engine for the object's lifetime.
    explicit EngineFrames(std::function<void(int frame)> each = {});
    ~EngineFrames() override;
    EngineFrames(const EngineFrames&) = delete;
    EngineFrames& operator=(const EngineFrames&) = delete;

    QZERROR PostProcess() override;
    std::uint32_t GetCallbackMask() override { return QZMANAGER_POSTPROCESS; }
    int GetCallbackPriority(std::uint32_t) override { return 100; }
    int Frames() const { return frames_; }

private:
    std::atomic<int> frames_{0};
    std::function<void(int)> each_;
};
