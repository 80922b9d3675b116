// Bitmap files and bitmap resources: a DIB (from a .bmp file, or packed in a
// module's resources) into a bitmap or a DIB section; LoadImage.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "sys/files.h"
#include "GdiInternal.h"
#include "resources/ResourceTable.h"

using namespace gdi;

namespace {

template <class T>
bool ReadAt(const std::uint8_t* f, std::size_t n, std::size_t off, T& out) {
    if (off > n || n - off < sizeof(T)) return false;
    std::memcpy(&out, f + off, sizeof(T));
    return true;
}

// The bitmap of a DIB (its header at `dib`, `n` bytes readable from there),
// with its pixels `bitsOffset` bytes after the header's start (negative:
// right after the header, masks and colour table, as a packed DIB has
// them); null when it is not one we can read.
HBITMAP FromDib(const std::uint8_t* dib, std::size_t n, long long bitsOffset, bool dibSection, bool mono) {
    DWORD hsize = 0;
    if (!ReadAt(dib, n, 0, hsize) || hsize < sizeof(BITMAPINFOHEADER) || hsize > 1024) return nullptr;
    BITMAPINFOHEADER ih{};
    if (!ReadAt(dib, n, 0, ih)) return nullptr;
    if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biPlanes != 1) return nullptr;
    if (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS) return nullptr;
    if (ih.biBitCount != 1 && ih.biBitCount != 4 && ih.biBitCount != 8 && ih.biBitCount != 16 && ih.biBitCount != 24 &&
        ih.biBitCount != 32)
        return nullptr;
    long long w = ih.biWidth, h = ih.biHeight < 0 ? -static_cast<long long>(ih.biHeight) : ih.biHeight;
    if (w * h > (1LL << 26)) return nullptr;
    // The header, masks and colour table as one BITMAPINFO with a 40-byte header.
    std::size_t extra = 0;
    if (ih.biCompression == BI_BITFIELDS) extra = 12;
    if (ih.biBitCount <= 8) {
        DWORD colors = ih.biClrUsed ? ih.biClrUsed : (1u << ih.biBitCount);
        if (colors > (1u << ih.biBitCount)) return nullptr;
        extra = colors * sizeof(RGBQUAD);
    }
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + extra + 16, 0);
    BITMAPINFOHEADER copy = ih;
    copy.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(info.data(), &copy, sizeof copy);
    std::size_t from = hsize;
    bool masksInHeader = ih.biCompression == BI_BITFIELDS && hsize >= 52;
    if (masksInHeader) from = 40;  // masks inside a longer header
    if (extra && (from > n || n - from < extra)) return nullptr;
    if (extra) std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), dib + from, extra);
    if (bitsOffset < 0) bitsOffset = static_cast<long long>(hsize + (masksInHeader ? 0 : extra));
    long long stride = ((w * ih.biBitCount + 31) / 32) * 4;
    if (static_cast<unsigned long long>(bitsOffset) > n || static_cast<long long>(n - bitsOffset) < stride * h)
        return nullptr;
    const auto* bits = dib + bitsOffset;
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    HBITMAP out = nullptr;
    if (dibSection && !mono) {
        void* mem = nullptr;
        out = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &mem, nullptr, 0);
        if (!out) return nullptr;
        std::memcpy(mem, bits, static_cast<std::size_t>(stride * h));
        Bmp(out)->Pull();
    } else {
        out = CreateBitmap(static_cast<int>(w), static_cast<int>(h), 1, mono ? 1 : 32, nullptr);
        if (!out) return nullptr;
        if (SetDIBits(nullptr, out, 0, static_cast<UINT>(h), bits, bi, DIB_RGB_COLORS) <= 0) {
            DeleteObject(out);
            return nullptr;
        }
    }
    return out;
}

// The bitmap of a file image, or null when it is not one we can read.
HBITMAP FromFile(const std::vector<std::uint8_t>& f, bool dibSection, bool mono) {
    BITMAPFILEHEADER fh{};
    if (!ReadAt(f.data(), f.size(), 0, fh) || fh.bfType != 0x4D42) return nullptr;
    if (fh.bfOffBits < sizeof fh) return nullptr;
    return FromDib(f.data() + sizeof fh, f.size() - sizeof fh, fh.bfOffBits - static_cast<long long>(sizeof fh),
                   dibSection, mono);
}

// `b` scaled to the size asked for (0: its own), replacing it.
HBITMAP Scaled(HBITMAP b, int cx, int cy) {
    BitmapObj* bo = Bmp(b);
    if ((cx <= 0 || cx == bo->surf.width) && (cy <= 0 || cy == bo->surf.height)) return b;
    int w = cx > 0 ? cx : bo->surf.width, h = cy > 0 ? cy : bo->surf.height;
    HBITMAP scaled = CreateBitmap(w, h, 1, bo->Mono() ? 1 : 32, nullptr);
    if (!scaled) {
        DeleteObject(b);
        return nullptr;
    }
    HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
    HGDIOBJ os = SelectObject(s, b), od = SelectObject(d, scaled);
    SetStretchBltMode(d, COLORONCOLOR);
    StretchBlt(d, 0, 0, w, h, s, 0, 0, bo->surf.width, bo->surf.height, SRCCOPY);
    SelectObject(s, os);
    SelectObject(d, od);
    DeleteDC(s);
    DeleteDC(d);
    DeleteObject(b);
    return scaled;
}

HBITMAP BitmapResource(HINSTANCE instance, LPCSTR name, int cx, int cy, UINT flags) {
    // A null instance would name the system's own bitmaps, which are not kept.
    if (!instance || !name) return nullptr;
    const winsys::res::Entry* e = winsys::res::Find(instance, name, RT_BITMAP);
    if (!e) return nullptr;
    GDI_LOCK;
    HBITMAP b = FromDib(e->data, e->size, -1, (flags & LR_CREATEDIBSECTION) != 0, (flags & LR_MONOCHROME) != 0);
    return b ? Scaled(b, cx, cy) : nullptr;
}

std::vector<std::uint8_t> ReadFile(const char* name, bool* ok) {
    std::ifstream in(zsys::NativePath(name), std::ios::binary);
    *ok = static_cast<bool>(in);
    if (!in) return {};
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) { return BitmapResource(instance, name, 0, 0, 0); }

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name) return nullptr;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        bool cursor = type == IMAGE_CURSOR;
        if (flags & LR_LOADFROMFILE) return winsys::res::LoadIconFile(name, cursor, cx, cy, flags);
        // The system's own images, as LoadIcon and LoadCursor give them.
        if (!instance)
            return cursor ? reinterpret_cast<HANDLE>(LoadCursor(nullptr, name))
                          : reinterpret_cast<HANDLE>(LoadIconA(nullptr, name));
        return winsys::res::LoadIconResource(instance, name, cursor, cx, cy, flags);
    }
    if (type != IMAGE_BITMAP) return nullptr;
    if (!(flags & LR_LOADFROMFILE)) return BitmapResource(instance, name, cx, cy, flags);
    if (IS_INTRESOURCE(name)) return nullptr;
    bool ok = false;
    std::vector<std::uint8_t> file = ReadFile(name, &ok);
    if (!ok) return nullptr;
    GDI_LOCK;
    HBITMAP b = FromFile(file, (flags & LR_CREATEDIBSECTION) != 0, (flags & LR_MONOCHROME) != 0);
    return b ? Scaled(b, cx, cy) : nullptr;
}
