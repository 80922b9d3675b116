// Shared by the window manager tests: a recording window class and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win/windows.h"

namespace wtest {

struct Rec {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

inline std::mutex& RecLock() {
    static std::mutex m;
    return m;
}
inline std::vector<Rec>& Log() {
    static std::vector<Rec> v;
    return v;
}
// Per-window answers that replace the default handling of a message.
inline std::map<std::pair<HWND, UINT>, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& Handlers() {
    static std::map<std::pair<HWND, UINT>, std::function<LRESULT(HWND, WPARAM, LPARAM)>> m;
    return m;
}
// Answers for a message of any window of the class (for creation messages).
inline std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& ClassHandlers() {
    static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> m;
    return m;
}

inline LRESULT RecordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    {
        std::lock_guard<std::mutex> g(RecLock());
        Log().push_back(Rec{h, m, w, l, std::this_thread::get_id()});
    }
    auto it = Handlers().find({h, m});
    if (it != Handlers().end()) return it->second(h, w, l);
    auto ct = ClassHandlers().find(m);
    if (ct != ClassHandlers().end()) return ct->second(h, w, l);
    return DefWindowProc(h, m, w, l);
}

inline void ClearLog() {
    std::lock_guard<std::mutex> g(RecLock());
    Log().clear();
}

inline std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> only = {}) {
    std::lock_guard<std::mutex> g(RecLock());
    std::vector<UINT> out;
    for (const Rec& r : Log())
        if (r.hwnd == h && (only.size() == 0 || std::find(only.begin(), only.end(), r.msg) != only.end()))
            out.push_back(r.msg);
    return out;
}

inline std::vector<Rec> RecordsOf(UINT msg) {
    std::lock_guard<std::mutex> g(RecLock());
    std::vector<Rec> out;
    for (const Rec& r : Log())
        if (r.msg == msg) out.push_back(r);
    return out;
}

inline int Count(HWND h, UINT msg) {
    std::lock_guard<std::mutex> g(RecLock());
    return static_cast<int>(
        std::count_if(Log().begin(), Log().end(), [&](const Rec& r) { return r.hwnd == h && r.msg == msg; }));
}

inline const char* RegisterRecorder(const char* name = "Recorder", UINT style = 0, HBRUSH brush = nullptr,
                                    int wndExtra = 0) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordProc;
    wc.cbWndExtra = wndExtra;
    wc.hbrBackground = brush;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    EXPECT_NE(RegisterClass(&wc), 0);
    return name;
}

// Every test leaves the window system as it found it, so that the tests of
// a program run in any order in one process: the top-level windows a test
// left are destroyed, the classes it registered unregistered, the
// capture released, the message boxes' answer and record reset and the
// recorder's record and answers emptied.
class WindowSystemCleanup : public ::testing::EmptyTestEventListener {
    // What is left at the end of a test (what could not be undone) is taken
    // as the next test's start, rather than looking at the window system
    // when a test starts: a test may need it untouched (the screen is set
    // up on first use).
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (HWND hwnd : TopLevelWindows())
            if (std::find(windowsBefore_.begin(), windowsBefore_.end(), hwnd) == windowsBefore_.end() && IsWindow(hwnd))
                DestroyWindow(hwnd);
        ReleaseCapture();
        for (const WinClassRecord& c : WinRegisteredClasses())
            if (std::none_of(classesBefore_.begin(), classesBefore_.end(),
                             [&](const WinClassRecord& b) { return b.name == c.name && b.instance == c.instance; }))
                UnregisterClass(c.name.c_str(), c.instance);
        Handlers().clear();
        ClassHandlers().clear();
        ClearLog();
        WinSetMessageBoxAnswer(0);
        WinClearMessageBoxLog();
        windowsBefore_ = TopLevelWindows();
        classesBefore_ = WinRegisteredClasses();
    }
    static std::vector<HWND> TopLevelWindows() {
        std::vector<HWND> windows;
        EnumWindows(
            [](HWND hwnd, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    }
    std::vector<HWND> windowsBefore_;
    std::vector<WinClassRecord> classesBefore_;
};

inline const bool kWindowSystemCleanupInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowSystemCleanup);
    return true;
}();

inline std::uint32_t Pixel(HWND top, int x, int y) {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!WinReadWindowPixels(top, &px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0x00FFFFFFu;
}

constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

}  // namespace wtest
