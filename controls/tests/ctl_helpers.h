// Shared by the controls' tests: a host window that records what its
// controls tell it, mouse input the way a user gives it, and pixels read
// back from the screen surface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ZelkControl.h"
#include "zelktest/WindowPictures.h"

namespace ctl {

// Plain colours the tests paint with and look for.
inline constexpr COLORREF kRed = RGB(0xFF, 0, 0), kGreen = RGB(0, 0xFF, 0), kBlue = RGB(0, 0, 0xFF);
inline constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF), kBlack = RGB(0, 0, 0);

// A WM_NOTIFY as the host heard it, with the bytes that followed the header
// for controls that send a longer record.
struct Note {
    WPARAM wParam;
    HWND from;
    UINT_PTR id;
    UINT code;
    std::vector<unsigned char> record;

    template <typename T>
    T As() const {
        T value{};
        EXPECT_GE(record.size(), sizeof(T));
        if (record.size() >= sizeof(T)) std::memcpy(&value, record.data(), sizeof(T));
        return value;
    }
};

// A top-level popup that records every WM_NOTIFY and WM_COMMAND it hears.
class Host : public CWnd {
public:
    explicit Host(int w = 400, int h = 300, int x = 0, int y = 0) {
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(x, y, x + w, y + h), nullptr, 0));
        ::SetActiveWindow(m_hWnd);
        ::SetForegroundWindow(m_hWnd);
    }

    // The size of the record that follows a notification's header, by code;
    // codes not listed are recorded as a bare NMHDR.
    std::function<size_t(const NMHDR&)> recordSize = [](const NMHDR&) { return sizeof(NMHDR); };
    // The answer to a notification; 0 by default.
    std::function<LRESULT(const NMHDR&)> answer = [](const NMHDR&) -> LRESULT { return 0; };

    std::vector<Note> notes;
    std::vector<std::pair<WPARAM, LPARAM>> commands;

    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const Note& n : notes) out.push_back(n.code);
        return out;
    }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // The control's own object answers first, as in any parent of the class library.
        if (CWnd::OnNotify(wParam, lParam, result)) return TRUE;
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        Note n{wParam, hdr->hwndFrom, hdr->idFrom, hdr->code, {}};
        size_t size = recordSize(*hdr);
        n.record.assign(reinterpret_cast<unsigned char*>(lParam), reinterpret_cast<unsigned char*>(lParam) + size);
        notes.push_back(std::move(n));
        *result = answer(*hdr);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.emplace_back(wParam, lParam);
        return CWnd::OnCommand(wParam, lParam);
    }
};

inline void Pump() {
    for (int i = 0; i < 8 && WinPumpMessages() > 0; ++i) {}
}

inline POINT ToScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(hwnd, &p);
    return p;
}

// Mouse buttons as WinInjectMouse numbers them.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 3;

inline void MoveTo(HWND hwnd, int x, int y) {
    POINT p = ToScreen(hwnd, x, y);
    WinInjectMouse(p.x, p.y, 0, false);
    Pump();
}

inline void Button(HWND hwnd, int x, int y, int button, bool down) {
    POINT p = ToScreen(hwnd, x, y);
    WinInjectMouse(p.x, p.y, button, down);
    Pump();
}

inline void Click(HWND hwnd, int x, int y, int button = kLeft) {
    MoveTo(hwnd, x, y);
    Button(hwnd, x, y, button, true);
    Button(hwnd, x, y, button, false);
}

// Presses and releases every button far away on `host`, so that the next
// press anywhere else starts afresh instead of making a double click.
inline void ForgetClicks(HWND host) {
    RECT r;
    ::GetClientRect(host, &r);
    for (int button : {kLeft, kRight, kMiddle}) Click(host, r.right - 2, r.bottom - 2, button);
}

// The pixels of a window's client area, read once from its top-level
// window's surface, as 0x00BBGGRR like COLORREF.
class Shot {
public:
    explicit Shot(HWND hwnd) {
        HWND top = ::GetAncestor(hwnd, GA_ROOT);
        WinReadWindowPixels(top, &px_, &w_, &h_);
        POINT p{0, 0};
        ::ClientToScreen(hwnd, &p);
        RECT tr;
        ::GetWindowRect(top, &tr);
        ox_ = p.x - tr.left;
        oy_ = p.y - tr.top;
    }
    COLORREF At(int x, int y) const {
        int sx = ox_ + x, sy = oy_ + y;
        if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) return CLR_INVALID;
        std::uint32_t argb = px_[static_cast<size_t>(sy) * static_cast<size_t>(w_) + static_cast<size_t>(sx)];
        return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
    }
    // The rows of column x, from y0 to y1 (exclusive), holding colour c.
    std::vector<int> RowsOf(int x, int y0, int y1, COLORREF c) const {
        std::vector<int> rows;
        for (int y = y0; y < y1; ++y)
            if (At(x, y) == c) rows.push_back(y);
        return rows;
    }

private:
    std::vector<std::uint32_t> px_;
    int w_ = 0, h_ = 0, ox_ = 0, oy_ = 0;
};

// Paints whatever is invalid now, without taking any other message (so no
// timer of the window system fires behind a test's back).
inline void Paint(HWND hwnd) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
}
// Paints only what the windows themselves left invalid.
inline void PaintPending(HWND hwnd) { ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

// The path of a kept picture of these tests, by its name.
inline std::string Kept(const std::string& name) { return "controls/tests/pictures/" + name + ".png"; }

}  // namespace ctl

// Expects the window to look, as last drawn, as the kept picture `name` does.
#define EXPECT_LOOKS(window, name) EXPECT_WINDOW_PICTURE(window, ::ctl::Kept(name))

namespace ctl {

// A memory DC holding a bitmap of its own, filled with one colour.
class MemImage {
public:
    MemImage(int w, int h, COLORREF fill) : w_(w), h_(h) {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, w, h);
        old_ = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~MemImage() { dc.SelectObject(old_); }
    MemImage(const MemImage&) = delete;
    MemImage& operator=(const MemImage&) = delete;

    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    void Set(int x, int y, COLORREF c) { dc.SetPixel(x, y, c); }
    int Width() const { return w_; }
    int Height() const { return h_; }

    CDC dc;
    CBitmap bitmap;

private:
    int w_, h_;
    CBitmap* old_ = nullptr;
};

// A bitmap of w x h pixels coloured by `color(x, y)`, for controls that take bitmaps.
inline std::unique_ptr<CBitmap> MakeBitmap(int w, int h, const std::function<COLORREF(int, int)>& color) {
    auto bitmap = std::make_unique<CBitmap>();
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    bitmap->CreateCompatibleBitmap(&screen, w, h);
    CBitmap* old = dc.SelectObject(bitmap.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dc.SetPixelV(x, y, color(x, y));
    dc.SelectObject(old);
    return bitmap;
}

inline std::unique_ptr<CBitmap> SolidBitmap(int w, int h, COLORREF c) {
    return MakeBitmap(w, h, [c](int, int) { return c; });
}

}  // namespace ctl
