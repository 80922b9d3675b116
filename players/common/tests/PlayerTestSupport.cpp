/*
 * Draws bitmaps byte by byte, lays out a player folder from symbolic links, and moves pixels
 * between headless windows and memory. ReadClient copies a window's client area into a Pixels;
 * SavePng goes the other way, painting a Pixels into a fresh HostWindow and saving that window's
 * image. Waiting goes through PumpUntil, which handles the calling thread's messages between
 * checks.
 */
#include "PlayerTestSupport.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "sys/clock.h"

namespace fs = std::filesystem;

namespace playertest {

bool WriteSolidBitmap(const fs::path& path, int width, int height, COLORREF colour) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16.
    const int row = (width * 3 + 3) & ~3;
    // The pixels follow a 14-byte file header and a 40-byte info header, hence 54.
    const std::uint32_t size = 54u + static_cast<std::uint32_t>(row * height);
    std::vector<std::uint8_t> b(size, 0);
    auto put16 = [&](int at, std::uint32_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(row * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &b[54 + static_cast<std::size_t>(y * row + x * 3)];
            // COLORREF keeps red in its low byte while BMP stores blue first, so 0x000000FF (red)
            // is written as 0, 0, 255.
            p[0] = static_cast<std::uint8_t>(colour >> 16);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour);
        }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}

PlayerFolder::PlayerFolder(bool renderEngines) {
    const fs::path bin = zelktest::BinDir();
    fs::create_directory(dir_ / "RenderEngines");
    // Engines are linked one by one into a real directory, so a test can add its own there. The
    // folders below are linked whole, and a file written through them lands in the build's.
    if (renderEngines)
        for (auto& e : fs::directory_iterator(bin / "RenderEngines"))
            fs::create_symlink(e.path(), dir_ / "RenderEngines" / e.path().filename());
    fs::create_directory_symlink(bin / "Plugins", dir_ / "Plugins");
    fs::create_directory_symlink(bin / "BuildingBlocks", dir_ / "behs");
    fs::create_directory_symlink(bin / "BuildingBlocks", dir_ / "Behs");
}

HWND HostWindow(int width, int height, const char* title) {
    WinSetBackend(WinBackend::Headless);
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "PlayerTestHost";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClass(&wc);
        registered = true;
    }
    // A popup without border or caption has a client area as large as the window.
    HWND h = CreateWindowEx(0, "PlayerTestHost", title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                            nullptr, nullptr);
    WinPumpMessages();
    return h;
}

Pixels ReadClient(HWND hwnd) {
    Pixels p;
    std::vector<std::uint32_t> all;
    int w = 0, h = 0;
    // A failed read gives an empty Pixels of 0 by 0, on which At must not be called.
    if (!WinReadWindowPixels(hwnd, &all, &w, &h)) return p;
    RECT client{}, window{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The image covers the whole window, so client pixels are shifted: with an offset of (3, 20)
    // and w = 200, client (0, 0) is all[4003].
    const int ox = origin.x - window.left, oy = origin.y - window.top;
    p.width = client.right;
    p.height = client.bottom;
    p.rgb.resize(static_cast<std::size_t>(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.rgb[static_cast<std::size_t>(y * p.width + x)] =
                all[static_cast<std::size_t>((y + oy) * w + x + ox)] & 0xFFFFFFu;
    return p;
}

bool SavePng(const Pixels& p, const fs::path& path) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = p.width;
    // A negative height marks the rows as top-down, the order Pixels keeps.
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // Through a window of the size, so the window system's PNG writer saves it.
    HWND w = HostWindow(p.width, p.height, "frame");
    HDC dc = GetDC(w);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(p.width), static_cast<DWORD>(p.height), 0, 0, 0,
                      static_cast<UINT>(p.height), p.rgb.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(w, dc);
    bool ok = WinSaveWindowImage(w, path.string().c_str());
    DestroyWindow(w);
    return ok;
}

fs::path FramesFolder() {
    fs::path f = zelktest::BinDir().parent_path() / "frames";
    fs::create_directories(f);
    return f;
}

bool FrameCounter::WaitFrames(int frames, int timeoutMs) {
    // Compares with the running total: to wait for 10 more frames at 50, pass 60.
    return PumpUntil([&] { return Frames() >= frames; }, timeoutMs);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the time, so one that already holds succeeds even with a
    // timeout of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        WinPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TestClock::Sleep(DWORD milliseconds) {
    {
        // The lock is dropped before the real sleep, so Sleeps is not held up by it. The clock
        // does not move here; only Advance does that.
        std::lock_guard<std::mutex> g(lock_);
        sleeps_.push_back(milliseconds);
    }
    ::Sleep(1);
}

std::vector<DWORD> TestClock::Sleeps() const {
    std::lock_guard<std::mutex> g(lock_);
    return sleeps_;
}

}  // namespace playertest

#include "zelktest/BoxMesh.h"

namespace playertest {

QzMesh* Cube(const char* name, float h, QzMaterial* material) { return zelktest::BoxMesh(name, h, h, h, material); }

}  // namespace playertest
