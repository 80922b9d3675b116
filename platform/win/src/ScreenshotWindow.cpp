// A window's pixels: read into memory, or saved as a 24-bit BMP or a PNG.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sys/files.h"
#include "Bridge.h"
#include "WindowCore.h"

using namespace winsys;

// Copies a window's pixels out of the surface it is drawn into and writes them to a BMP or PNG
// file. The reader fills a top-down array that both encoders index as y * w + x, so its width must
// be the one passed on to them. The saver reads first, refuses an empty result, then picks the
// encoder by the path's ending. The tree lock is taken for the reading only; encoding and disk
// writes work on the copy.
bool WinReadWindowPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height) {
    if (!pixels) return false;
    std::lock_guard<std::recursive_mutex> l(TreeLock());
    Window* w = W(hwnd);
    if (!w) return false;
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    const Surface* s;
    POINT o;
    if (w == Desktop()) {
        s = WinScreenSurface();
        o = POINT{0, 0};
    } else {
        // A window other than the desktop has its pixels in its top-level window's surface, so a
        // child is read from there at its own origin.
        Window* top = TopLevelOf(w);
        if (!top->surface) EnsureSurface(top);
        s = top->surface.get();
        o = SurfaceWindowOrigin(w);
    }
    if (!s) return false;
    // Zeroed up front because the loops skip pixels that fall outside the surface: those stay 0.
    // Negative sizes count as 0 here, yet are reported unclamped below.
    pixels->assign(static_cast<size_t>(std::max(ww, 0)) * static_cast<size_t>(std::max(wh, 0)), 0);
    for (int y = 0; y < wh; ++y) {
        int sy = o.y + y;
        if (sy < 0 || sy >= s->height) continue;
        for (int x = 0; x < ww; ++x) {
            int sx = o.x + x;
            if (sx < 0 || sx >= s->width) continue;
            (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(ww) + static_cast<size_t>(x)] = s->Row(sy)[sx];
        }
    }
    if (width) *width = ww;
    if (height) *height = wh;
    return true;
}

namespace {

void Put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool SaveBmp(const char* path, const std::vector<std::uint32_t>& px, int w, int h) {
    // Rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes of pixels, (15 + 3) & ~3 =
    // 16, so one pad byte.
    std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(h);
    std::string b;
    b.reserve(54 + dataSize);
    b += "BM";
    Put32(b, 54 + dataSize);
    Put32(b, 0);
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    Put32(b, static_cast<std::uint32_t>(h));  // positive: rows bottom-up
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, dataSize);
    Put32(b, 3780);  // 96 dots per inch
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // Blue goes first, then green and red; the top byte is dropped.
            b.push_back(static_cast<char>(p & 0xFF));
            b.push_back(static_cast<char>((p >> 8) & 0xFF));
            b.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < rowBytes; ++pad) b.push_back(0);
    }
    FILE* f = zsys::FileOpen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // Closing comes first in the test so that it happens even after a short write; it also reports
    // errors from flushing buffered data.
    return std::fclose(f) == 0 && ok;
}

bool SavePng(const char* path, const std::vector<std::uint32_t>& px, int w, int h) {
    FILE* f = zsys::FileOpen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // Built before setjmp, so a jump back from libpng does not skip its construction and the error
    // return still frees it.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    // libpng reports errors in the calls below by jumping back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // PNG wants red first, the reverse of the BMP order.
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>((p >> 16) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

bool WinSaveWindowImage(HWND hwnd, const char* path) {
    if (!path) return false;
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!WinReadWindowPixels(hwnd, &px, &w, &h) || w <= 0 || h <= 0) return false;
    size_t n = std::strlen(path);
    // The length test keeps path + n - 4 inside the string. Mixed case such as ".Png" does not
    // match and gets a BMP, as does any other ending.
    bool png = n >= 4 && (std::strcmp(path + n - 4, ".png") == 0 || std::strcmp(path + n - 4, ".PNG") == 0);
    return png ? SavePng(path, px, w, h) : SaveBmp(path, px, w, h);
}
