// A memory DC over a 32-bit top-down DIB section whose pixels the tests read
// straight from memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "win/wingdi.h"

namespace gditest {

// Creates a 32-bit DIB section, keeps it selected in a memory DC for the object's lifetime and
// exposes its pixels, so a test draws through dc() and then checks the outcome by reading bits_.
// At, Count and Ink compare colours without the top byte of a pixel, while Raw and Snapshot keep
// the whole word. Coordinates are not range-checked, so callers must stay within w() by h().
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : w_(w), h_(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // The negative height puts the top row first in memory, so pixel (x, y) is at y * w_ + x.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bmp_);
        Fill(fill);
    }
    ~Canvas() {
        // Putting old_ back releases bmp_ from the DC, which GDI needs before the bitmap can be
        // deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bmp_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bmp_; }
    int w() const { return w_; }
    int h() const { return h_; }
    COLORREF At(int x, int y) const {
        std::uint32_t p = bits_[y * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    std::uint32_t Raw(int x, int y) const { return bits_[y * w_ + x]; }
    void Fill(COLORREF c) {
        std::uint32_t p = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        for (int i = 0; i < w_ * h_; ++i) bits_[i] = p;
    }
    // A deterministic busy picture, so that restoring it is meaningful.
    void Noise(std::uint32_t seed = 12345) {
        for (int i = 0; i < w_ * h_; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The shift leaves noise in bits 24 to 27 too, so snapshots also notice a changed top
            // byte.
            bits_[i] = seed >> 4;
        }
    }
    std::vector<std::uint32_t> Snapshot() const { return std::vector<std::uint32_t>(bits_, bits_ + w_ * h_); }
    // Bounding box of pixels different from `bg` (empty when none).
    RECT Ink(COLORREF bg) const {
        // Starts inside out so that the first differing pixel sets all four edges; a lone pixel at
        // (3, 2) gives {3, 2, 4, 3}.
        RECT r{w_, h_, 0, 0};
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (At(x, y) != bg) {
                    if (x < r.left) r.left = x;
                    if (y < r.top) r.top = y;
                    if (x + 1 > r.right) r.right = x + 1;
                    if (y + 1 > r.bottom) r.bottom = y + 1;
                }
        if (r.right == 0) return RECT{0, 0, 0, 0};
        return r;
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) n += At(x, y) == c;
        return n;
    }

private:
    int w_, h_;
    HBITMAP bmp_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace gditest
