// Shared by the standard-control tests: a host window that records what its
// controls tell it, and mouse and keyboard input the way a user gives it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "window_helpers.h"

namespace ctltest {

// A notification as the parent hears it: control id and code of WM_COMMAND.
struct Command {
    int id;
    int code;
    bool operator==(const Command& o) const { return id == o.id && code == o.code; }
};
inline std::ostream& operator<<(std::ostream& os, const Command& c) {
    return os << "{" << c.id << ", 0x" << std::hex << c.code << std::dec << "}";
}

class Host {
public:
    explicit Host(int w = 400, int h = 300, int x = 0, int y = 0) {
        WNDCLASS wc{};
        if (!GetClassInfo(nullptr, "CtlHost", &wc))
            wtest::RegisterRecorder("CtlHost", 0, GetSysColorBrush(COLOR_3DFACE));
        hwnd_ =
            CreateWindowEx(0, "CtlHost", "host", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd_, nullptr);
        SetActiveWindow(hwnd_);
        SetForegroundWindow(hwnd_);
        wtest::ClearLog();
    }
    ~Host() {
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        wtest::Handlers().clear();
        wtest::ClassHandlers().clear();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND hwnd() const { return hwnd_; }

    HWND Add(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int w, int h, int id, DWORD ex = 0) {
        HWND c = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(c, nullptr) << cls;
        return c;
    }

    // WM_COMMAND notifications received since the last Clear, in order.
    std::vector<Command> Commands(int onlyId = -1) const {
        std::vector<Command> out;
        for (const wtest::Rec& r : wtest::RecordsOf(WM_COMMAND))
            if (r.hwnd == hwnd_ && (onlyId < 0 || LOWORD(r.wParam) == onlyId))
                out.push_back(Command{LOWORD(r.wParam), HIWORD(r.wParam)});
        return out;
    }
    int CountCode(int id, int code) const {
        int n = 0;
        for (const Command& c : Commands(id)) n += c.code == code;
        return n;
    }
    void Clear() const { wtest::ClearLog(); }

    // Answers a message sent to the host (a WM_CTLCOLOR*, WM_DRAWITEM...).
    void On(UINT msg, std::function<LRESULT(HWND, WPARAM, LPARAM)> f) const {
        wtest::Handlers()[{hwnd_, msg}] = std::move(f);
    }

private:
    HWND hwnd_ = nullptr;
};

inline void Pump() {
    for (int i = 0; i < 8 && WinPumpMessages() > 0; ++i) {}
}

// A left click at a point of `hwnd`'s client area, through the input queue.
inline void Click(HWND hwnd, int x, int y, int button = 1) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    WinInjectMouse(p.x, p.y, 0, false);
    WinInjectMouse(p.x, p.y, button, true);
    Pump();
    WinInjectMouse(p.x, p.y, button, false);
    Pump();
}

inline void MouseTo(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    WinInjectMouse(p.x, p.y, 0, false);
    Pump();
}

inline void MouseButton(HWND hwnd, int x, int y, bool down) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    WinInjectMouse(p.x, p.y, 1, down);
    Pump();
}

inline void Key(int vk, bool shift = false, bool ctrl = false) {
    if (ctrl) WinInjectKey(VK_CONTROL, true);
    if (shift) WinInjectKey(VK_SHIFT, true);
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
    if (shift) WinInjectKey(VK_SHIFT, false);
    if (ctrl) WinInjectKey(VK_CONTROL, false);
    Pump();
}

// Types ASCII text key by key (letters, digits, space and common punctuation).
inline void Type(const std::string& text) {
    for (char ch : text) {
        int vk = 0;
        bool shift = false;
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalpha(c)) {
            vk = std::toupper(c);
            shift = std::isupper(c) != 0;
        } else if (std::isdigit(c)) {
            vk = c;
        } else {
            switch (ch) {
            case ' ':
                vk = VK_SPACE;
                break;
            case '.':
                vk = VK_OEM_PERIOD;
                break;
            case ',':
                vk = VK_OEM_COMMA;
                break;
            case '-':
                vk = VK_OEM_MINUS;
                break;
            case '/':
                vk = VK_OEM_2;
                break;
            default:
                ADD_FAILURE() << "cannot type " << ch;
                continue;
            }
        }
        Key(vk, shift);
    }
}

inline std::string WindowText(HWND h) {
    char buf[1024] = {};
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

// A pixel of a child in its client coordinates (read from its top-level window).
inline std::uint32_t ClientPixel(HWND child, int x, int y) {
    HWND top = GetAncestor(child, GA_ROOT);
    POINT p{x, y};
    ClientToScreen(child, &p);
    RECT tr;
    GetWindowRect(top, &tr);
    return wtest::Pixel(top, p.x - tr.left, p.y - tr.top);
}

// The pixels of a child's client area, read once (0xRRGGBB).
class Shot {
public:
    explicit Shot(HWND child) {
        HWND top = GetAncestor(child, GA_ROOT);
        WinReadWindowPixels(top, &px_, &w_, &h_);
        POINT p{0, 0};
        ClientToScreen(child, &p);
        RECT tr;
        GetWindowRect(top, &tr);
        ox_ = p.x - tr.left;
        oy_ = p.y - tr.top;
    }
    std::uint32_t At(int x, int y) const {
        int sx = ox_ + x, sy = oy_ + y;
        if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) return 0xDEADBEEF;
        return px_[static_cast<size_t>(sy) * static_cast<size_t>(w_) + static_cast<size_t>(sx)] & 0xFFFFFFu;
    }
    // First and last columns within [0, w) x [0, h) holding a pixel other than `bg`.
    std::pair<int, int> InkColumns(int w, int h, std::uint32_t bg) const {
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (At(x, y) != bg) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

private:
    std::vector<std::uint32_t> px_;
    int w_ = 0, h_ = 0, ox_ = 0, oy_ = 0;
};

constexpr std::uint32_t FromColorRef(COLORREF c) { return wtest::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A row of a table of string searches: the message, the index the search
// starts after, the text, and the answer.
struct FindCase {
    UINT msg;
    int start;
    const char* text;
    LRESULT want;
};

}  // namespace ctltest
