// Fixtures of the state chunk and file tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzStateChunk.h"
#include "win/windows.h"

namespace chunktest {

// A window that receives the engine console (message 1325) and keeps each
// text; installed as the console window for its lifetime.
class ConsoleCapture {
public:
    ConsoleCapture() {
        Texts().clear();
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = "ChunkTestConsole";
            RegisterClass(&wc);
            registered = true;
        }
        window_ =
            CreateWindowEx(0, "ChunkTestConsole", "console", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
        QzSetConsoleWnd(window_);
    }
    ~ConsoleCapture() {
        QzSetConsoleWnd(nullptr);
        if (window_) DestroyWindow(window_);
    }
    bool Ok() const { return window_ != nullptr; }
    const std::vector<std::string>& Lines() const { return Texts(); }
    bool Saw(const std::string& text) const {
        for (const std::string& line : Texts())
            if (line == text) return true;
        return false;
    }
    void Clear() { Texts().clear(); }

private:
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == QZWM_CONSOLEOUTPUT) {
            Texts().emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    HWND window_ = nullptr;
};

// Chunk data words, and the bytes of a chunk image.
using W = std::vector<std::uint32_t>;
using Bytes = std::vector<std::uint8_t>;

// The data words of a closed chunk.
inline W Words(const QzStateChunk& chunk) {
    if (!chunk.GetData()) return {};
    return std::vector<std::uint32_t>(chunk.GetData(), chunk.GetData() + chunk.GetDataSize());
}

inline std::uint32_t Text4(const char (&s)[5]) {
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
}

inline std::vector<std::uint8_t> Image(QzStateChunk& chunk) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(chunk.ConvertToBuffer(nullptr)));
    chunk.ConvertToBuffer(bytes.data());
    return bytes;
}

}  // namespace chunktest
