// Icons and cursors from a module's resources (RT_GROUP_ICON / RT_ICON,
// RT_GROUP_CURSOR / RT_CURSOR) and from .ico and .cur files: the image
// closest to the size asked for, with its mask and hot spot.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

#include "sys/files.h"
#include "GdiInternal.h"
#include "WindowCore.h"
#include "resources/ResourceTable.h"

namespace winsys::res {
namespace {

// One image of an icon or cursor: its DIB (colour rows then mask rows) and
// what the directory says of it.
struct Candidate {
    // These come from the directory and serve only to choose an image; Decode takes the real size
    // and depth from the DIB's own header.
    int width = 0, height = 0, bpp = 0;
    // Points into the module's resource or the file's buffer and is not owned, so that memory must
    // last until Decode is done.
    const std::uint8_t* dib = nullptr;
    std::size_t size = 0;
    int hotX = 0, hotY = 0;
};

// The image to use for a size: an exact size first, else the nearest, and
// among equals the one with the most colours.
const Candidate* Choose(const std::vector<Candidate>& list, int cx, int cy) {
    const Candidate* best = nullptr;
    long bestDistance = 0;
    for (const Candidate& c : list) {
        // Distance is the sum of the differences in width and height. For 32 x 32, images of 16 x
        // 16 and 48 x 48 are both 32 away, so the deeper one wins; if depth ties too, the earlier
        // stays. An empty list gives null.
        long d = std::labs(c.width - cx) + std::labs(c.height - cy);
        if (!best || d < bestDistance || (d == bestDistance && c.bpp > best->bpp)) {
            best = &c;
            bestDistance = d;
        }
    }
    return best;
}

// Decodes an icon DIB into an icon object of `cx` x `cy` (0: its own size).
gdi::IconObj* Decode(const Candidate& c, bool cursor, int cx, int cy) {
    BITMAPINFOHEADER ih{};
    if (c.size < sizeof ih) return nullptr;
    // Copied because the data may not be aligned for the structure.
    std::memcpy(&ih, c.dib, sizeof ih);
    if (ih.biSize < sizeof ih || ih.biSize > c.size || ih.biCompression != BI_RGB || ih.biPlanes != 1) return nullptr;
    int bpp = ih.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    // The header's height counts the colour rows and the mask rows together, so 32 x 64 means a 32
    // x 32 image. A negative, top-down height is turned away by the next check.
    long long w = ih.biWidth, h = ih.biHeight / 2;
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return nullptr;
    // A colour count of zero means the full palette for the depth, such as 16 entries at 4 bits.
    // Deeper images are read without a palette.
    std::size_t colors = bpp <= 8 ? (ih.biClrUsed ? ih.biClrUsed : (1u << bpp)) : 0;
    if (colors > 256) return nullptr;
    std::size_t paletteAt = ih.biSize, xorAt = paletteAt + colors * 4;
    // Rows are padded to 4 bytes: 17 pixels at 24 bits are 51 bytes and take 52. The mask has its
    // own stride, at one bit per pixel.
    std::size_t xorStride = static_cast<std::size_t>(((w * bpp + 31) / 32) * 4);
    std::size_t andStride = static_cast<std::size_t>(((w + 31) / 32) * 4);
    std::size_t andAt = xorAt + xorStride * static_cast<std::size_t>(h);
    // The mask comes last, so room for it means room for the palette and colours too. Subtracting
    // instead of adding keeps the comparison from wrapping.
    if (andAt > c.size || c.size - andAt < andStride * static_cast<std::size_t>(h)) return nullptr;
    const std::uint8_t* p = c.dib;
    auto palette = [&](std::size_t i) -> std::uint32_t {
        // A short palette may leave pixel values without an entry; they become black.
        if (i >= colors) return 0;
        const std::uint8_t* q = p + paletteAt + i * 4;
        return (static_cast<std::uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
    };
    auto* ic = new gdi::IconObj;
    ic->isIcon = cursor ? FALSE : TRUE;
    ic->width = static_cast<int>(w);
    ic->height = static_cast<int>(h);
    ic->color.assign(static_cast<std::size_t>(w * h), 0);
    ic->mask.assign(ic->color.size(), 0);
    bool alpha = false;
    std::vector<std::uint8_t> alphas(ic->color.size(), 0);
    for (long long y = 0; y < h; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = p + xorAt + xorStride * static_cast<std::size_t>(h - 1 - y);
        const std::uint8_t* mrow = p + andAt + andStride * static_cast<std::size_t>(h - 1 - y);
        for (long long x = 0; x < w; ++x) {
            std::uint32_t px = 0;
            switch (bpp) {
            case 1:
                // The leftmost pixel is in the highest bit of its byte.
                px = palette((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                px = palette((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                // Two pixels share a byte, with the even column in the high half.
                break;
            case 8:
                px = palette(row[x]);
                break;
            case 16: {
                // Five bits per channel are stretched to 0..255: 31 gives 255 and 16 gives 131.
                unsigned v = U16(row + x * 2);
                px = (((v >> 10) & 31) * 255 / 31) << 16 | (((v >> 5) & 31) * 255 / 31) << 8 | (v & 31) * 255 / 31;
                break;
            }
            case 24:
                px = (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
                break;
            case 32:
                px = (row[x * 4 + 2] << 16) | (row[x * 4 + 1] << 8) | row[x * 4];
                alphas[static_cast<std::size_t>(y * w + x)] = row[x * 4 + 3];
                // One non-zero alpha byte marks the whole image as having alpha. If all are zero,
                // the channel is taken as unused and the mask rows still decide.
                if (row[x * 4 + 3]) alpha = true;
                break;
            }
            std::size_t k = static_cast<std::size_t>(y * w + x);
            ic->color[k] = px;
            ic->mask[k] = (mrow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    if (alpha) {
        // An image with an alpha channel: what is more than half transparent
        // shows the screen.
        for (std::size_t k = 0; k < ic->mask.size(); ++k) {
            ic->mask[k] = alphas[k] < 128;
            // Black where the screen shows through, because in the usual AND-then-XOR drawing any
            // other colour would alter the screen there.
            if (ic->mask[k]) ic->color[k] = 0;
        }
    }
    // A cursor's hot spot is held inside the image; an icon's is its centre.
    if (cursor) {
        ic->hotX = static_cast<DWORD>(std::min<long long>(c.hotX, w - 1));
        ic->hotY = static_cast<DWORD>(std::min<long long>(c.hotY, h - 1));
    } else {
        ic->hotX = static_cast<DWORD>(w / 2);
        ic->hotY = static_cast<DWORD>(h / 2);
    }
    // A size of 0 keeps the image's own on that axis, so one axis can be scaled alone.
    if ((cx > 0 && cx != w) || (cy > 0 && cy != h)) {
        // Scaled by nearest neighbour, the hot spot with it.
        int nw = cx > 0 ? cx : static_cast<int>(w), nh = cy > 0 ? cy : static_cast<int>(h);
        std::vector<std::uint32_t> color(static_cast<std::size_t>(nw) * nh);
        std::vector<std::uint8_t> mask(color.size());
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                // Multiplying before dividing keeps the integer mapping exact. From 32 x 32 to 16
                // x 16, target x 5, y 3 reads column 10 of row 6, index 202.
                std::size_t s = static_cast<std::size_t>(y * h / nh * w + x * w / nw);
                color[static_cast<std::size_t>(y) * nw + x] = ic->color[s];
                mask[static_cast<std::size_t>(y) * nw + x] = ic->mask[s];
            }
        ic->color = std::move(color);
        ic->mask = std::move(mask);
        ic->hotX = static_cast<DWORD>(ic->hotX * nw / w);
        ic->hotY = static_cast<DWORD>(ic->hotY * nh / h);
        ic->width = nw;
        ic->height = nh;
    }
    return ic;
}

// The size asked for: the system's icon or cursor size for LR_DEFAULTSIZE,
// else the image's own (0).
void WantedSize(bool cursor, UINT flags, int* cx, int* cy) {
    if (*cx == 0 && (flags & LR_DEFAULTSIZE)) *cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    if (*cy == 0 && (flags & LR_DEFAULTSIZE)) *cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
}

// Only the best candidate is tried; if it cannot be decoded the result is null, even when others
// remain.
HICON Make(const std::vector<Candidate>& list, bool cursor, int cx, int cy, bool shared) {
    // With no size given, the image nearest the system's size, at its own size.
    const Candidate* c = Choose(list, cx ? cx : GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON),
                                cy ? cy : GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON));
    if (!c) return nullptr;
    GDI_LOCK;
    // The requested size goes in as given, zeros included, so the system size used for choosing
    // does not cause scaling.
    gdi::IconObj* ic = Decode(*c, cursor, cx, cy);
    if (!ic) return nullptr;
    ic->stock = shared;  // shared images are never destroyed by their users
    return reinterpret_cast<HICON>(gdi::Register(ic));
}

// Shared images by the resource they came from and their size.
struct Shared {
    std::mutex lock;  // taken before the GDI lock, never after
    std::map<std::tuple<const void*, bool, int, int>, HICON> images;
};
Shared& S() {
    // Allocated once and never deleted, so the table remains usable while static objects are
    // destroyed at exit.
    static Shared* s = new Shared;
    return *s;
}

}  // namespace

HICON LoadIconResource(HMODULE module, LPCSTR name, bool cursor, int cx, int cy, UINT flags) {
    if (!module || !name) return nullptr;
    const Entry* group = Find(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!group || group->size < 6) return nullptr;
    const std::uint8_t* g = group->data;
    // The directory is a 6-byte header, with the type at 2 and the count at 4, then entries of 14
    // bytes. The size check below covers every entry before one is read.
    std::size_t count = U16(g + 4);
    if (U16(g + 2) != (cursor ? zrcfmt::kGroupCursor : zrcfmt::kGroupIcon) || group->size < 6 + count * 14)
        return nullptr;
    std::vector<Candidate> list;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* d = g + 6 + i * 14;
        Candidate c;
        if (cursor) {
            c.width = U16(d);
            // A cursor entry stores the height doubled for the mask: 64 means 32.
            c.height = U16(d + 2) / 2;
        } else {
            // Icon sizes are single bytes, so 256 is stored as 0.
            c.width = d[0] ? d[0] : 256;
            c.height = d[1] ? d[1] : 256;
        }
        c.bpp = U16(d + 6);
        const Entry* image = Find(module, MAKEINTRESOURCE(U16(d + 12)), cursor ? RT_CURSOR : RT_ICON);
        // An entry whose image is absent is passed over, and the others can still be used.
        if (!image) continue;
        c.dib = image->data;
        c.size = image->size;
        if (cursor) {
            // A cursor resource has its hot spot, two words, in front of the DIB; the pointer and
            // size step past them.
            if (c.size < 4) continue;
            c.hotX = U16(c.dib);
            c.hotY = U16(c.dib + 2);
            c.dib += 4;
            c.size -= 4;
        }
        list.push_back(c);
    }
    // Settled before the key is built, so a default size and the same size given outright find the
    // same shared image.
    WantedSize(cursor, flags, &cx, &cy);
    if (!(flags & LR_SHARED)) return Make(list, cursor, cx, cy, false);
    // Held from the lookup to the insertion, so two threads asking for the same image get one
    // handle. Make takes the GDI lock inside it, in the order Shared requires.
    std::lock_guard<std::mutex> lock(S().lock);
    auto key = std::make_tuple(static_cast<const void*>(group->data), cursor, cx, cy);
    auto it = S().images.find(key);
    if (it != S().images.end()) return it->second;
    HICON made = Make(list, cursor, cx, cy, true);
    // Failures are not remembered, so a later call tries again.
    if (made) S().images[key] = made;
    return made;
}

HICON LoadIconFile(const char* path, bool cursor, int cx, int cy, UINT flags) {
    if (!path || IS_INTRESOURCE(path)) return nullptr;
    std::ifstream in(zsys::NativePath(path), std::ios::binary);
    if (!in) return nullptr;
    // The candidates point into this buffer, so it must live until Make returns.
    std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 6 || U16(f.data()) != 0 || U16(f.data() + 2) != (cursor ? 2 : 1)) return nullptr;
    std::size_t count = U16(f.data() + 4);
    if (f.size() < 6 + count * 16) return nullptr;
    WantedSize(cursor, flags, &cx, &cy);
    std::vector<Candidate> list;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* d = f.data() + 6 + i * 16;
        Candidate c;
        c.width = d[0] ? d[0] : 256;
        c.height = d[1] ? d[1] : 256;
        if (cursor) {
            // A .cur entry keeps the hot spot in the two words where an .ico entry has planes and
            // depth.
            c.hotX = U16(d + 4);
            c.hotY = U16(d + 6);
        } else {
            c.bpp = U16(d + 6);
        }
        std::size_t size = U32(d + 8), at = U32(d + 12);
        // An entry reaching outside the file is skipped. Subtracting avoids a sum that could wrap.
        if (at > f.size() || size > f.size() - at) continue;
        c.dib = f.data() + at;
        c.size = size;
        // The directory gives no depth for a cursor, so it is read from the DIB header, where
        // biBitCount is at byte 14.
        if (cursor && size >= sizeof(BITMAPINFOHEADER)) c.bpp = U16(c.dib + 14);
        list.push_back(c);
    }
    // LR_SHARED has no effect for files: each successful call makes a new image.
    return Make(list, cursor, cx, cy, false);
}

// Takes the address range of a module, with the end excluded. Entries left behind could match a
// later module loaded at the same addresses and return the old image.
void DropSharedImagesIn(const void* begin, const void* end) {
    auto b = reinterpret_cast<std::uintptr_t>(begin), e = reinterpret_cast<std::uintptr_t>(end);
    std::lock_guard<std::mutex> l(S().lock);
    for (auto it = S().images.begin(); it != S().images.end();) {
        auto at = reinterpret_cast<std::uintptr_t>(std::get<0>(it->first));
        if (at < b || at >= e) {
            ++it;
            continue;
        }
        // The images go with their module, as on the original platform.
        {
            GDI_LOCK;
            // The handle may no longer name an icon; the entry is erased either way.
            if (gdi::IconObj* ic = gdi::Icon(it->second)) gdi::Unregister(ic);
        }
        it = S().images.erase(it);
    }
}

}  // namespace winsys::res

BOOL DestroyCursor(HCURSOR cursor) {
    {
        GDI_LOCK;
        // A handle that is not an icon object succeeds, with nothing done, if it is one of the
        // system cursors listed, and fails otherwise. The inner block releases the lock before
        // DestroyIcon is called.
        if (!gdi::Icon(cursor)) {
            // The system's cursors are never destroyed.
            for (int id :
                 {32512, 32513, 32514, 32515, 32516, 32642, 32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651})
                if (winsys::SystemCursor(id) == cursor) return TRUE;
            return FALSE;
        }
    }
    return DestroyIcon(reinterpret_cast<HICON>(cursor));
}
