// Bitmap files: LoadImage of a .bmp file into a bitmap or a DIB section.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "GdiInternal.h"

using namespace gdi;

namespace {

template <class T>
bool ReadAt(const std::vector<std::uint8_t>& f, std::size_t off, T& out) {
    if (off > f.size() || f.size() - off < sizeof(T)) return false;
    std::memcpy(&out, f.data() + off, sizeof(T));
    return true;
}

// The bitmap of a file image, or null when it is not one we can read.
HBITMAP FromFile(const std::vector<std::uint8_t>& f, bool dibSection, bool mono) {
    BITMAPFILEHEADER fh{};
    if (!ReadAt(f, 0, fh) || fh.bfType != 0x4D42) return nullptr;
    DWORD hsize = 0;
    if (!ReadAt(f, sizeof fh, hsize) || hsize < sizeof(BITMAPINFOHEADER) || hsize > 1024) return nullptr;
    BITMAPINFOHEADER ih{};
    if (!ReadAt(f, sizeof fh, ih)) return nullptr;
    if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biPlanes != 1) return nullptr;
    if (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS) return nullptr;
    if (ih.biBitCount != 1 && ih.biBitCount != 4 && ih.biBitCount != 8 && ih.biBitCount != 16 &&
        ih.biBitCount != 24 && ih.biBitCount != 32)
        return nullptr;
    long long w = ih.biWidth, h = ih.biHeight < 0 ? -static_cast<long long>(ih.biHeight) : ih.biHeight;
    if (w * h > (1LL << 26)) return nullptr;
    // The header, masks and colour table as one BITMAPINFO with a 40-byte header.
    std::size_t extra = 0;
    if (ih.biCompression == BI_BITFIELDS) extra = 12;
    if (ih.biBitCount <= 8) {
        DWORD n = ih.biClrUsed ? ih.biClrUsed : (1u << ih.biBitCount);
        if (n > (1u << ih.biBitCount)) return nullptr;
        extra = n * sizeof(RGBQUAD);
    }
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + extra + 16, 0);
    BITMAPINFOHEADER copy = ih;
    copy.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(info.data(), &copy, sizeof copy);
    std::size_t from = sizeof fh + hsize;
    if (ih.biCompression == BI_BITFIELDS && hsize >= 52) from = sizeof fh + 40;  // masks inside a longer header
    if (extra && (from > f.size() || f.size() - from < extra)) return nullptr;
    if (extra) std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), f.data() + from, extra);
    long long stride = ((w * ih.biBitCount + 31) / 32) * 4;
    if (fh.bfOffBits > f.size() || static_cast<long long>(f.size() - fh.bfOffBits) < stride * h) return nullptr;
    const auto* bits = f.data() + fh.bfOffBits;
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

}  // namespace

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || !name) return nullptr;
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
    std::ifstream in(name, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GDI_LOCK;
    HBITMAP b = FromFile(file, (flags & LR_CREATEDIBSECTION) != 0, (flags & LR_MONOCHROME) != 0);
    if (!b) return nullptr;
    BitmapObj* bo = Bmp(b);
    if ((cx > 0 && cx != bo->surf.width) || (cy > 0 && cy != bo->surf.height)) {
        // Scaled to the size asked for.
        int w = cx > 0 ? cx : bo->surf.width, h = cy > 0 ? cy : bo->surf.height;
        HBITMAP scaled = CreateBitmap(w, h, 1, bo->Mono() ? 1 : 32, nullptr);
        HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
        HGDIOBJ os = SelectObject(s, b), od = SelectObject(d, scaled);
        SetStretchBltMode(d, COLORONCOLOR);
        StretchBlt(d, 0, 0, w, h, s, 0, 0, bo->surf.width, bo->surf.height, SRCCOPY);
        SelectObject(s, os);
        SelectObject(d, od);
        DeleteDC(s);
        DeleteDC(d);
        DeleteObject(b);
        b = scaled;
    }
    return reinterpret_cast<HANDLE>(b);
}
