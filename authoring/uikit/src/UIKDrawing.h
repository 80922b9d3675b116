// Small drawing and scrolling steps shared by the header, list and tree
// controls.
#pragma once

#include <optional>

#include "win/windows.h"

namespace uikdraw {

// Where a scroll bar's `code` moves a view now at `current` (the vertical
// and horizontal codes share their values): by a `line` or a `page`, or to
// the thumb's `pos`. Nothing for a code that does not move it.
inline std::optional<int> ScrollBarTarget(UINT code, UINT pos, int current, int line, int page) {
    switch (code) {
    case SB_LINEUP:
        return current - line;
    case SB_LINEDOWN:
        return current + line;
    case SB_PAGEUP:
        return current - page;
    case SB_PAGEDOWN:
        return current + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return static_cast<int>(pos);
    default:
        return std::nullopt;
    }
}

inline void Fill(HDC dc, const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}
inline void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) { Fill(dc, RECT{l, t, r, b}, c); }

// The answer to WM_CTLCOLOREDIT of an edit inside a list or a tree: its
// text in `text` on `fill` darkened to nine tenths, through a brush that
// replaces the one in `brush`.
inline LRESULT EditColors(HDC dc, COLORREF fill, COLORREF text, HBRUSH& brush) {
    COLORREF back = RGB(static_cast<int>(GetRValue(fill) * 0.9), static_cast<int>(GetGValue(fill) * 0.9),
                        static_cast<int>(GetBValue(fill) * 0.9));
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    if (brush) ::DeleteObject(brush);
    brush = ::CreateSolidBrush(back);
    return reinterpret_cast<LRESULT>(brush);
}

// A bitmap kept for rows drawn off screen one after another, grown to the
// largest row asked for: a wide view would otherwise make, and have zeroed,
// a bitmap of a whole row for every row it draws.
class KeptBitmap {
public:
    KeptBitmap() = default;
    ~KeptBitmap() {
        if (bitmap_) ::DeleteObject(bitmap_);
    }
    KeptBitmap(const KeptBitmap&) = delete;
    KeptBitmap& operator=(const KeptBitmap&) = delete;
    // A bitmap compatible with `like` of at least width x height, null when
    // none can be made. Its pixels are those the last row left.
    HBITMAP Get(HDC like, int width, int height) {
        width = width > 0 ? width : 1;
        height = height > 0 ? height : 1;
        if (bitmap_ && width <= width_ && height <= height_) return bitmap_;
        if (bitmap_) ::DeleteObject(bitmap_);
        width_ = width > width_ ? width : width_;
        height_ = height > height_ ? height : height_;
        bitmap_ = ::CreateCompatibleBitmap(like, width_, height_);
        if (!bitmap_) width_ = height_ = 0;
        ++generation_;
        return bitmap_;
    }
    // Changes whenever Get makes a new bitmap, whose pixels nothing has
    // drawn yet; never 0.
    unsigned Generation() const { return generation_; }

private:
    HBITMAP bitmap_ = nullptr;
    unsigned generation_ = 1;
    int width_ = 0;
    int height_ = 0;
};

// A memory context with a bitmap compatible with `like`, undone when it ends.
class MemoryDC {
public:
    MemoryDC(HDC like, int width, int height) {
        dc_ = ::CreateCompatibleDC(like);
        if (!dc_) return;
        bitmap_ = ::CreateCompatibleBitmap(like, width > 0 ? width : 1, height > 0 ? height : 1);
        ownsBitmap_ = true;
        if (bitmap_) old_ = ::SelectObject(dc_, bitmap_);
    }
    // The same over the kept bitmap, which stays when the context ends.
    MemoryDC(HDC like, KeptBitmap& kept, int width, int height) {
        dc_ = ::CreateCompatibleDC(like);
        if (!dc_) return;
        bitmap_ = kept.Get(like, width, height);
        if (bitmap_) old_ = ::SelectObject(dc_, bitmap_);
    }
    ~MemoryDC() {
        if (dc_) {
            if (oldFont_) ::SelectObject(dc_, oldFont_);
            if (old_) ::SelectObject(dc_, old_);
            ::DeleteDC(dc_);
        }
        if (bitmap_ && ownsBitmap_) ::DeleteObject(bitmap_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    bool Ok() const { return dc_ && bitmap_ && old_; }
    HDC Get() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    // Takes the bitmap away (the caller deletes it); the context lets it go.
    HBITMAP TakeBitmap() {
        if (!ownsBitmap_) return nullptr;
        if (dc_ && old_) ::SelectObject(dc_, old_);
        old_ = nullptr;
        HBITMAP b = bitmap_;
        bitmap_ = nullptr;
        return b;
    }
    void SelectFont(HFONT f) {
        if (!dc_ || !f) return;
        HGDIOBJ o = ::SelectObject(dc_, f);
        if (!oldFont_) oldFont_ = o;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    bool ownsBitmap_ = false;
    HGDIOBJ old_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
};

}  // namespace uikdraw
