// Writing our own pictures as classic image files: bitmaps (.bmp), icons
// (.ico) and cursors (.cur). Used by the programs that draw the art of the
// resource scripts; header-only, so each generator is one source file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zart {

// A picture of 0xAARRGGBB pixels, top row first. Alpha 0 is transparent
// (icons and cursors); kInvert marks a cursor pixel that inverts the screen.
constexpr std::uint32_t kClear = 0x00000000u;
constexpr std::uint32_t kInvert = 0x00FFFFFFu;
inline constexpr std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    Image(int width, int height, std::uint32_t fill = kClear)
        : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
    std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    void Set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y) * w + x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) {  // [x0, x1) x [y0, y1)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int x = x0; x < x1; ++x) Set(x, y0, c), Set(x, y1 - 1, c);
        for (int y = y0; y < y1; ++y) Set(x0, y, c), Set(x1 - 1, y, c);
    }
    void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1) return;
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    // A filled polygon (even-odd rule, pixel centres), points in pixels.
    void Polygon(const std::vector<std::pair<double, double>>& pts, std::uint32_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double px = x + 0.5, py = y + 0.5;
                bool in = false;
                for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    auto [xi, yi] = pts[i];
                    auto [xj, yj] = pts[j];
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                }
                if (in) Set(x, y, c);
            }
    }
    // Gives every transparent pixel that touches one of colour `c` the colour
    // `edge` (a white rim around a black cursor shape).
    void Outline(std::uint32_t c, std::uint32_t edge) {
        Image copy = *this;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if ((copy.At(x, y) >> 24) != 0) continue;
                bool touches = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && copy.At(nx, ny) == c) touches = true;
                    }
                if (touches) Set(x, y, edge);
            }
    }
    void Disc(double cx, double cy, double r, std::uint32_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Set(x, y, c);
    }
};

namespace detail {
inline void U8(std::vector<std::uint8_t>& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void U16(std::vector<std::uint8_t>& b, std::uint32_t v) { U8(b, v & 0xFF), U8(b, (v >> 8) & 0xFF); }
inline void U32(std::vector<std::uint8_t>& b, std::uint32_t v) { U16(b, v & 0xFFFF), U16(b, v >> 16); }
inline void InfoHeader(std::vector<std::uint8_t>& b, int w, int h, int bpp, std::uint32_t colors, std::uint32_t image) {
    U32(b, 40), U32(b, static_cast<std::uint32_t>(w)), U32(b, static_cast<std::uint32_t>(h)), U16(b, 1);
    U16(b, static_cast<std::uint32_t>(bpp)), U32(b, 0), U32(b, image), U32(b, 2835), U32(b, 2835);
    U32(b, colors), U32(b, 0);
}
inline int Stride(int w, int bpp) { return (w * bpp + 31) / 32 * 4; }
// The palette of a picture when it has at most `max` colours (opaque ones).
inline bool Palette(const Image& img, std::size_t max, std::vector<std::uint32_t>* pal) {
    pal->clear();
    for (std::uint32_t p : img.px) {
        if ((p >> 24) == 0) continue;
        std::uint32_t rgb = p & 0xFFFFFF;
        bool known = false;
        for (std::uint32_t q : *pal) known = known || q == rgb;
        if (!known) pal->push_back(rgb);
        if (pal->size() > max) return false;
    }
    if (pal->empty()) pal->push_back(0);
    return true;
}
inline std::uint32_t Index(const std::vector<std::uint32_t>& pal, std::uint32_t p) {
    for (std::size_t i = 0; i < pal.size(); ++i)
        if (pal[i] == (p & 0xFFFFFF)) return static_cast<std::uint32_t>(i);
    return 0;
}
// Pixel rows bottom-up at 1, 4, 8 (palette) or 24 bits.
inline void Pixels(std::vector<std::uint8_t>& b, const Image& img, int bpp, const std::vector<std::uint32_t>& pal,
                   bool transparentAsBlack) {
    int stride = Stride(img.w, bpp);
    for (int y = img.h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < img.w; ++x) {
            std::uint32_t p = img.At(x, y);
            if (transparentAsBlack && (p >> 24) == 0) p = p == kInvert ? 0xFFFFFF : 0;
            if (bpp == 24) {
                row[static_cast<std::size_t>(x) * 3] = p & 0xFF;
                row[static_cast<std::size_t>(x) * 3 + 1] = (p >> 8) & 0xFF;
                row[static_cast<std::size_t>(x) * 3 + 2] = (p >> 16) & 0xFF;
                continue;
            }
            std::uint32_t i = Index(pal, p);
            if (bpp == 8)
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(i);
            else if (bpp == 4)
                row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(i << (x % 2 ? 0 : 4));
            else
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>((i & 1) << (7 - x % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
}
inline void Colors(std::vector<std::uint8_t>& b, const std::vector<std::uint32_t>& pal, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) U32(b, i < pal.size() ? pal[i] : 0);
}
// An icon or cursor image: the DIB with twice the height, colour rows then
// the AND mask (1 where the screen shows through or is inverted).
inline std::vector<std::uint8_t> IconDib(const Image& img, int bpp, const std::vector<std::uint32_t>& pal) {
    std::vector<std::uint8_t> b;
    std::size_t colors = bpp <= 8 ? (std::size_t{1} << bpp) : 0;
    int maskStride = Stride(img.w, 1);
    InfoHeader(b, img.w, img.h * 2, bpp, 0, static_cast<std::uint32_t>((Stride(img.w, bpp) + maskStride) * img.h));
    Colors(b, pal, colors);
    Pixels(b, img, bpp, pal, true);
    for (int y = img.h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < img.w; ++x)
            if ((img.At(x, y) >> 24) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(1 << (7 - x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}
inline int BitsFor(std::size_t colors) { return colors <= 2 ? 1 : colors <= 16 ? 4 : colors <= 256 ? 8 : 24; }
}  // namespace detail

// A bitmap file at `bpp` bits (1, 4 or 8 with a palette of the picture's
// colours, or 24); 0 picks the fewest bits that hold the picture.
inline std::vector<std::uint8_t> BmpFile(const Image& img, int bpp = 0) {
    using namespace detail;
    std::vector<std::uint32_t> pal;
    bool fits = Palette(img, 256, &pal);
    if (bpp == 0) bpp = fits ? BitsFor(pal.size()) : 24;
    if (bpp != 24 && (!fits || pal.size() > (std::size_t{1} << bpp))) bpp = 24;
    std::size_t colors = bpp <= 8 ? (std::size_t{1} << bpp) : 0;
    std::uint32_t image = static_cast<std::uint32_t>(Stride(img.w, bpp) * img.h);
    std::uint32_t off = static_cast<std::uint32_t>(14 + 40 + colors * 4);
    std::vector<std::uint8_t> b;
    U8(b, 'B'), U8(b, 'M'), U32(b, off + image), U32(b, 0), U32(b, off);
    InfoHeader(b, img.w, img.h, bpp, static_cast<std::uint32_t>(colors), image);
    Colors(b, pal, colors);
    Pixels(b, img, bpp, pal, false);
    return b;
}

// An icon file holding each picture (at 4 bits when its colours fit in 16,
// else 8 or 24), masked where alpha is 0.
inline std::vector<std::uint8_t> IcoFile(const std::vector<Image>& images) {
    using namespace detail;
    std::vector<std::vector<std::uint8_t>> dibs;
    std::vector<int> bits;
    for (const Image& img : images) {
        std::vector<std::uint32_t> pal;
        bool fits = Palette(img, 255, &pal);
        // Transparent pixels keep the screen only under a black colour.
        if (std::find(pal.begin(), pal.end(), 0u) == pal.end()) pal.insert(pal.begin(), 0u);
        int bpp = fits ? std::max(4, BitsFor(pal.size())) : 24;
        bits.push_back(bpp);
        dibs.push_back(IconDib(img, bpp, pal));
    }
    std::vector<std::uint8_t> b;
    U16(b, 0), U16(b, 1), U16(b, static_cast<std::uint32_t>(images.size()));
    std::uint32_t at = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        U8(b, static_cast<std::uint32_t>(images[i].w & 0xFF)), U8(b, static_cast<std::uint32_t>(images[i].h & 0xFF));
        U8(b, bits[i] == 4 ? 16 : 0), U8(b, 0), U16(b, 1), U16(b, static_cast<std::uint32_t>(bits[i]));
        U32(b, static_cast<std::uint32_t>(dibs[i].size())), U32(b, at);
        at += static_cast<std::uint32_t>(dibs[i].size());
    }
    for (const auto& d : dibs) b.insert(b.end(), d.begin(), d.end());
    return b;
}

// A monochrome cursor file: opaque pixels black or white (by brightness),
// kClear transparent, kInvert inverting; the hot spot at (hotX, hotY).
inline std::vector<std::uint8_t> CurFile(const Image& img, int hotX, int hotY) {
    using namespace detail;
    Image mono(img.w, img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            std::uint32_t p = img.At(x, y);
            if ((p >> 24) == 0) {
                mono.Set(x, y, p == kInvert ? kInvert : kClear);
                continue;
            }
            unsigned lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
            mono.Set(x, y, Opaque(lum >= 12750 ? 0xFFFFFF : 0));
        }
    std::vector<std::uint8_t> dib = IconDib(mono, 1, {0x000000, 0xFFFFFF});
    std::vector<std::uint8_t> b;
    U16(b, 0), U16(b, 2), U16(b, 1);
    U8(b, static_cast<std::uint32_t>(img.w & 0xFF)), U8(b, static_cast<std::uint32_t>(img.h & 0xFF)), U8(b, 2),
        U8(b, 0);
    U16(b, static_cast<std::uint32_t>(hotX)), U16(b, static_cast<std::uint32_t>(hotY));
    U32(b, static_cast<std::uint32_t>(dib.size())), U32(b, 6 + 16);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// Writes a file; false when it cannot.
inline bool Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace zart
