// Fixtures of the players' tests: a player folder of their own (links to
// the build's render engines, plug-ins and building blocks, and failure
// bitmaps the tests draw), a headless host window, a manager that counts
// the engine's frames and can run code in them, a clock the tests drive,
// and small readers of window pixels.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "player/EngineFrames.h"
#include "player/FrameTimer.h"
#include "win/windows.h"
#include "zelktest/TestSupport.h"

namespace playertest {

// A 24-bit BMP of one colour (COLORREF), written to `path`.
bool WriteSolidBitmap(const std::filesystem::path& path, int width, int height, COLORREF colour);

// A folder laid out as the player's: RenderEngines/, Plugins/ and the
// behavior folder linked to the build's, plus anything a test writes.
class PlayerFolder {
public:
    // `renderEngines` false leaves RenderEngines/ empty.
    explicit PlayerFolder(bool renderEngines = true);
    // With its trailing separator, as the core keeps it.
    std::string Path() const { return dir_.Path().string() + "/"; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    zelktest::TempDir dir_;
};

// A shown top-level window on the headless back-end with a client area of
// the size given.
HWND HostWindow(int width, int height, const char* title = "Host");

// The window's pixels (0x00RRGGBB) of its client area, top-down.
struct Pixels {
    std::vector<std::uint32_t> rgb;
    int width = 0, height = 0;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};
Pixels ReadClient(HWND hwnd);
bool SavePng(const Pixels& p, const std::filesystem::path& path);
// The build's frames/ folder, where end-to-end tests keep what they saw.
std::filesystem::path FramesFolder();
// 0x00RRGGBB of a COLORREF.
inline std::uint32_t Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The engine's frames, waited for while the calling thread's messages are
// pumped.
class FrameCounter : public EngineFrames {
public:
    using EngineFrames::EngineFrames;
    // False after `timeoutMs` without `frames` frames.
    bool WaitFrames(int frames, int timeoutMs = 20000);
};

// Pumps the calling thread's messages until `done` or the time is out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// A millisecond clock that moves only when told; Sleep records what it was
// asked and gives the processor away for a real millisecond.
class TestClock : public player::Clock {
public:
    DWORD Now() override { return now_; }
    void Sleep(DWORD milliseconds) override;
    void Advance(DWORD milliseconds) { now_ += milliseconds; }
    std::vector<DWORD> Sleeps() const;

private:
    std::atomic<DWORD> now_{0xFFFFFF00u};  // near the wrap, which the timer must survive
    mutable std::mutex lock_;
    std::vector<DWORD> sleeps_;
};

}  // namespace playertest

class QzMesh;
class QzMaterial;
namespace playertest {
// A cube of half size `h` (24 vertices, 12 faces, normals and texture
// coordinates), every face given `material`.
QzMesh* Cube(const char* name, float h, QzMaterial* material);
}  // namespace playertest
