// Icons (masked images), the stock icons, and DrawState's normal, disabled,
// monochrome and dithered renderings.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GdiInternal.h"
#include "resources/ResourceTable.h"

using namespace gdi;

namespace {

// Keeps icons as plain 32-bit pixel arrays, paints them, and renders objects in DrawState's
// various looks. An icon has a mask entry per pixel plus either a colour image or, when that is
// empty, a monochrome XOR image, and creation, query and painting all branch on that emptiness.
// DrawIcon goes through DrawIconEx, which settles size and position, to DrawIconAt, which scales
// and blits. DrawStateA paints plain objects straight onto the DC; for the other states
// RenderState draws the object on white, and the non-white part becomes a shape painted in chosen
// colours. The GDI lock is given up while a caller's drawing callback runs.
HICON NewIcon(IconObj* ic) { return reinterpret_cast<HICON>(Register(ic)); }

// Copies rows y0 to y0 + h - 1 into an array packed at the bitmap's own width. The caller must
// keep that range inside the bitmap, as nothing here checks it.
std::vector<std::uint32_t> Pixels(BitmapObj* b, int y0, int h) {
    // The copy below reads the surface, so Pull has to come first for a bitmap with a dib.
    if (b->dib) b->Pull();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(b->surf.width) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * b->surf.width], b->surf.Row(y0 + y),
                    static_cast<std::size_t>(b->surf.width) * 4);
    return out;
}

// The stock icons, drawn once: 32x32, black outlines on a transparent ground.
IconObj* StockIcon(int id) {
    auto* ic = new IconObj;
    ic->stock = true;
    ic->width = ic->height = 32;
    ic->hotX = ic->hotY = 16;
    // Colour 0 under mask 1 is fully transparent: AND with white keeps the destination and XOR
    // with 0 changes nothing. Whatever put() does not touch stays that way.
    ic->color.assign(32 * 32, 0);
    ic->mask.assign(32 * 32, 1);
    // Makes one pixel opaque by clearing its mask entry along with setting the colour. Points off
    // the 32x32 grid are dropped, so a shape may run over the edge.
    auto put = [&](int x, int y, std::uint32_t c) {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
        ic->color[static_cast<std::size_t>(y * 32 + x)] = c;
        ic->mask[static_cast<std::size_t>(y * 32 + x)] = 0;
    };
    auto disc = [&](std::uint32_t fill, std::uint32_t edge) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Distance is taken from the pixel's centre to (16, 16). In row 16, x = 2 gives
                // about 13.5 and is filled, x = 1 gives about 14.51 and is edge, and x = 0 gives
                // about 15.51 and stays transparent.
                double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
                if (d < 14.5)
                    put(x, y, fill);
                else if (d < 15.5)
                    put(x, y, edge);
            }
    };
    switch (id) {
    case 32513:  // hand: red disc with a white cross
        disc(0xFF0000u, 0x800000u);
        // Two diagonals, each three pixels wide, over rows 9 to 22. Row 9 paints x 8 to 10 and x
        // 21 to 23, and the strokes cross in the middle.
        for (int i = 9; i < 23; ++i)
            for (int k = -1; k <= 1; ++k) {
                put(i + k, i, 0xFFFFFFu);
                put(31 - i + k, i, 0xFFFFFFu);
            }
        break;
    case 32514:  // question: blue disc with a white mark
    case 32516:  // asterisk: blue disc with a white "i"
        disc(0x0000FFu, 0x000080u);
        if (id == 32516) {
            for (int y = 7; y < 10; ++y)
                for (int x = 15; x < 18; ++x) put(x, y, 0xFFFFFFu);
            for (int y = 12; y < 25; ++y)
                for (int x = 15; x < 18; ++x) put(x, y, 0xFFFFFFu);
        } else {
            // The mark is built from strokes: a top bar, the right side down to row 14, a bar back
            // to the middle, and a stem to row 19. Rows 20 and 21 stay blue to set off the dot in
            // rows 22 to 24.
            for (int x = 12; x < 20; ++x) {
                put(x, 7, 0xFFFFFFu);
                put(x, 8, 0xFFFFFFu);
            }
            for (int y = 8; y < 15; ++y) {
                put(19, y, 0xFFFFFFu);
                put(20, y, 0xFFFFFFu);
            }
            for (int y = 14; y < 20; ++y) {
                put(15, y, 0xFFFFFFu);
                put(16, y, 0xFFFFFFu);
            }
            for (int x = 15; x < 20; ++x) put(x, 14, 0xFFFFFFu);
            for (int y = 22; y < 25; ++y) {
                put(15, y, 0xFFFFFFu);
                put(16, y, 0xFFFFFFu);
            }
        }
        break;
    case 32515:  // exclamation: yellow triangle with a black mark
        for (int y = 3; y < 29; ++y) {
            // The triangle widens by one pixel on either side every second row: y = 3 gives half =
            // 1 and x 15 to 16, y = 28 gives half = 13 and x 3 to 28.
            int half = (y - 3) / 2 + 1;
            for (int x = 16 - half; x < 16 + half; ++x)
                put(x, y, (x == 16 - half || x == 16 + half - 1 || y == 28) ? 0u : 0xFFFF00u);
        }
        // Drawn after the fill so that it overwrites the yellow. Rows 21 and 22 stay yellow
        // between the bar and the dot.
        for (int y = 10; y < 21; ++y) {
            put(15, y, 0);
            put(16, y, 0);
        }
        for (int y = 23; y < 26; ++y) {
            put(15, y, 0);
            put(16, y, 0);
        }
        break;
    default:  // application: a window with a title bar
        for (int y = 4; y < 28; ++y)
            for (int x = 2; x < 30; ++x) {
                // The frame covers x 2 to 29 and y 4 to 27. Inside it rows 5 to 8 become the title
                // bar and the rest is white.
                bool edge = x == 2 || x == 29 || y == 4 || y == 27;
                put(x, y, edge ? 0u : y < 9 ? 0x000080u : 0xFFFFFFu);
            }
        break;
    }
    Register(ic);
    return ic;
}

// Expects x and y in surface coordinates and a size already checked, as DrawIconEx does. A
// negative size would turn into a huge allocation.
void DrawIconAt(DcObj* dc, const IconObj* ic, int x, int y, int cx, int cy, UINT flags) {
    // Scale the masks and image to cx x cy by nearest neighbour.
    std::vector<std::uint32_t> andImg(static_cast<std::size_t>(cx) * cy), xorImg(andImg.size());
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            // The product is formed in 64 bits so that a large target cannot overflow it. Going
            // from 32 to 16 pixels, i = 5 reads column 10; as i stays below cx, sx stays below the
            // width.
            int sx = static_cast<int>(static_cast<long long>(i) * ic->width / cx);
            int sy = static_cast<int>(static_cast<long long>(j) * ic->height / cy);
            std::size_t s = static_cast<std::size_t>(sy) * ic->width + sx, d = static_cast<std::size_t>(j) * cx + i;
            andImg[d] = ic->mask[s] ? 0xFFFFFFu : 0u;
            xorImg[d] = ic->color.empty() ? ic->xorMono[s] : ic->color[s];
        }
    // DI_NORMAL is the mask and image bits together, so both must be set here; testing for any of
    // them would swallow the two single cases below.
    if ((flags & DI_NORMAL) == DI_NORMAL) {
        // The AND must come before the XOR: it blackens the opaque pixels, and the XOR then puts
        // the image's colour into them. In the other order the AND would wipe out the image.
        BlitImage(dc, x, y, cx, cy, andImg.data(), cx, SRCAND);
        BlitImage(dc, x, y, cx, cy, xorImg.data(), cx, SRCINVERT);
    } else if (flags & DI_MASK) {
        BlitImage(dc, x, y, cx, cy, andImg.data(), cx, SRCCOPY);
    } else if (flags & DI_IMAGE) {
        BlitImage(dc, x, y, cx, cy, xorImg.data(), cx, SRCCOPY);
    }
}

}  // namespace

// Builds an icon or cursor from the caller's bitmaps by copying their pixels, so the new object
// does not depend on the bitmaps afterwards.
HICON CreateIconIndirect(PICONINFO info) {
    GDI_LOCK;
    if (!info) return nullptr;
    BitmapObj* mask = Bmp(info->hbmMask);
    if (!mask) return nullptr;
    BitmapObj* color = info->hbmColor ? Bmp(info->hbmColor) : nullptr;
    // A colour handle that does not resolve is an error. Going on without it would read the mask
    // as a double-height monochrome one.
    if (info->hbmColor && !color) return nullptr;
    auto* ic = new IconObj;
    ic->isIcon = info->fIcon;
    ic->width = mask->surf.width;
    // Without a colour bitmap the mask holds two pictures, the AND half above the XOR half: a
    // 32x64 mask makes a 32x32 icon. A mask one row high gives height 0 and is refused below.
    ic->height = color ? mask->surf.height : mask->surf.height / 2;
    if (ic->width <= 0 || ic->height <= 0) {
        delete ic;
        return nullptr;
    }
    if (ic->isIcon) {
        ic->hotX = static_cast<DWORD>(ic->width / 2);
        ic->hotY = static_cast<DWORD>(ic->height / 2);
    } else {
        ic->hotX = info->xHotspot;
        ic->hotY = info->yHotspot;
    }
    auto m = Pixels(mask, 0, ic->height);
    ic->mask.resize(m.size());
    // The mask is reduced to 1 for transparent and 0 for opaque; the top byte of the pixel does
    // not count.
    for (std::size_t i = 0; i < m.size(); ++i) ic->mask[i] = (m[i] & 0xFFFFFFu) ? 1 : 0;
    if (color) {
        // The colour bitmap may differ in size from the mask. The part they share is copied, using
        // each one's own row width, and the rest stays 0.
        int h = std::min(ic->height, color->surf.height), w = std::min(ic->width, color->surf.width);
        auto c = Pixels(color, 0, h);
        ic->color.assign(static_cast<std::size_t>(ic->width) * ic->height, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ic->color[static_cast<std::size_t>(y) * ic->width + x] =
                    c[static_cast<std::size_t>(y) * color->surf.width + x] & 0xFFFFFFu;
    } else {
        ic->xorMono = Pixels(mask, ic->height, ic->height);
        for (auto& v : ic->xorMono) v &= 0xFFFFFFu;
    }
    return NewIcon(ic);
}

HICON CopyIcon(HICON icon) {
    GDI_LOCK;
    IconObj* src = Icon(icon);
    if (!src) return nullptr;
    auto* ic = new IconObj(*src);
    // The copy must not inherit the stock mark, or DestroyIcon would leave it registered for good.
    ic->stock = false;
    ic->selected = 0;
    return NewIcon(ic);
}

BOOL DestroyIcon(HICON icon) {
    GDI_LOCK;
    IconObj* ic = Icon(icon);
    if (!ic) return FALSE;
    // A stock icon survives and the call still succeeds, because LoadIconA keeps handing out the
    // same handle.
    if (!ic->stock) Unregister(ic);
    return TRUE;
}

// Does the reverse of CreateIconIndirect: makes new bitmaps from the icon's arrays on every call,
// and these belong to the caller to delete.
BOOL GetIconInfo(HICON icon, PICONINFO out) {
    GDI_LOCK;
    IconObj* ic = Icon(icon);
    if (!ic || !out) return FALSE;
    out->fIcon = ic->isIcon;
    out->xHotspot = ic->hotX;
    out->yHotspot = ic->hotY;
    bool mono = ic->color.empty();
    // A monochrome icon gets a mask of double height, with the XOR picture below the AND picture,
    // so that it can be passed back to CreateIconIndirect.
    HBITMAP mask = CreateBitmap(ic->width, mono ? ic->height * 2 : ic->height, 1, 1, nullptr);
    BitmapObj* mb = Bmp(mask);
    for (int y = 0; y < ic->height; ++y)
        for (int x = 0; x < ic->width; ++x) {
            std::size_t k = static_cast<std::size_t>(y) * ic->width + x;
            mb->surf.Row(y)[x] = ic->mask[k] ? 0xFFFFFFu : 0u;
            if (mono) mb->surf.Row(y + ic->height)[x] = ic->xorMono[k] ? 0xFFFFFFu : 0u;
        }
    out->hbmMask = mask;
    out->hbmColor = nullptr;
    if (!mono) {
        HBITMAP color = CreateBitmap(ic->width, ic->height, 1, 32, nullptr);
        BitmapObj* cb = Bmp(color);
        for (int y = 0; y < ic->height; ++y)
            std::memcpy(cb->surf.Row(y), &ic->color[static_cast<std::size_t>(y) * ic->width],
                        static_cast<std::size_t>(ic->width) * 4);
        out->hbmColor = color;
    }
    return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // A module's icon at the system's icon size, shared as the original platform shares it.
    if (instance) return winsys::res::LoadIconResource(instance, name, false, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    GDI_LOCK;
    auto id = reinterpret_cast<std::uintptr_t>(name);
    // Six numbers are known, 32512 to 32517. 32512 and 32517 have no case in StockIcon and get its
    // default picture.
    if (id < 32512 || id > 32517) return nullptr;
    static HICON icons[6] = {};
    HICON& slot = icons[id - 32512];
    // Drawn on the first request and kept for later ones. The lock held here stops two threads
    // from filling the same slot.
    if (!slot) slot = reinterpret_cast<HICON>(static_cast<Object*>(StockIcon(static_cast<int>(id))));
    return slot;
}

BOOL DrawIconEx(HDC h, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    IconObj* ic = Icon(icon);
    if (!dc || !ic) return FALSE;
    // Zero means a default for that axis alone: 32 with DI_DEFAULTSIZE, otherwise the icon's own
    // size.
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : ic->width;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : ic->height;
    // DrawIconAt allocates two arrays of cx * cy pixels, so the area is limited first, in 64 bits.
    // 8192 x 8192 is exactly the limit and still passes.
    if (cx < 0 || cy < 0 || static_cast<long long>(cx) * cy > (1LL << 26)) return FALSE;
    if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
    Scope scope(dc);
    // The position is mapped to the surface, while cx and cy are used as pixels without mapping.
    POINT p = dc->ToSurface(x, y);
    // With a brush the whole rectangle is filled first, so transparent parts of the icon show the
    // brush instead of what was there.
    if (BrushObj* b = flickerFree ? BrushArg(flickerFree) : nullptr) {
        Paint paint = BrushPaint(dc, b, R2_COPYPEN);
        for (int j = 0; j < cy; ++j) FillSpan(dc, p.y + j, p.x, p.x + cx, paint);
    }
    DrawIconAt(dc, ic, p.x, p.y, cx, cy, flags);
    return TRUE;
}

BOOL DrawIcon(HDC h, int x, int y, HICON icon) {
    return DrawIconEx(h, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT);
}

// ---- DrawState ----
namespace {

// Renders the object on white into a memory bitmap; answers its pixels.
bool RenderState(DcObj* dc, UINT type, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int cx, int cy, UINT flags,
                 std::vector<std::uint32_t>& out, std::unique_lock<std::recursive_mutex>& lock) {
    HDC mem = reinterpret_cast<HDC>(static_cast<Object*>(NewMemoryDc()));
    HBITMAP bmp = CreateBitmap(cx, cy, 1, 32, nullptr);
    if (!bmp) {
        DeleteDC(mem);
        return false;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, cx, cy};
    // The white ground is what DrawStateA later tells the shape from, so it must cover the whole
    // bitmap before anything is drawn.
    FillRect(mem, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(mem, dc->st.font);
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    bool ok = true;
    switch (type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        auto* s = reinterpret_cast<const char*>(data);
        // wdata is the text's length, and 0 means that the string ends at its null. A null string
        // draws nothing and leaves the bitmap white.
        int n = wdata ? static_cast<int>(wdata) : (s ? static_cast<int>(std::strlen(s)) : 0);
        UINT fmt = DT_SINGLELINE | DT_NOCLIP | ((flags & DSS_RIGHT) ? DT_RIGHT : DT_LEFT);
        if (type == DST_TEXT) fmt |= DT_NOPREFIX;
        if (flags & DSS_HIDEPREFIX) fmt |= DT_HIDEPREFIX;
        if (flags & DSS_PREFIXONLY) fmt |= DT_PREFIXONLY;
        if (s) DrawTextA(mem, s, n, &all, fmt);
        break;
    }
    case DST_ICON:
        ok = DrawIconEx(mem, 0, 0, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
        break;
    case DST_BITMAP: {
        HDC src = reinterpret_cast<HDC>(static_cast<Object*>(NewMemoryDc()));
        HGDIOBJ o = SelectObject(src, reinterpret_cast<HGDIOBJ>(data));
        // The bitmap is copied at its own scale from its top left corner. SelectObject answers
        // null for something it cannot select, and that makes the rendering fail.
        ok = o != nullptr && BitBlt(mem, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
        if (o) SelectObject(src, o);
        DeleteDC(src);
        break;
    }
    default:
        // The caller's drawing runs without the GDI lock: it may call into the window manager.
        lock.unlock();
        ok = proc && proc(mem, data, wdata, cx, cy);
        lock.lock();
        break;
    }
    // Looked up again from its handle, because the callback ran without the lock.
    BitmapObj* b = Bmp(bmp);
    if (!b) return false;
    out.assign(static_cast<std::size_t>(cx) * cy, 0);
    for (int y = 0; y < cy; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * cx], b->surf.Row(y), static_cast<std::size_t>(cx) * 4);
    // The pixels are already copied out. The bitmap has to leave the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    return ok;
}

}  // namespace

BOOL DrawStateA(HDC h, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
                UINT flags) {
    // A unique_lock, as it must be released and taken again around the caller's callback, here and
    // in RenderState.
    std::unique_lock<std::recursive_mutex> lock(gdi::Mutex());
    DcObj* dc = Dc(h);
    if (!dc) return FALSE;
    UINT type = flags & 0xF;
    // Sizes default to the object's own.
    if (cx == 0 || cy == 0) {
        if (type == DST_TEXT || type == DST_PREFIXTEXT) {
            auto* s = reinterpret_cast<const char*>(data);
            RECT r{0, 0, 0, 0};
            int n = wdata ? static_cast<int>(wdata) : (s ? static_cast<int>(std::strlen(s)) : 0);
            if (s) DrawTextA(h, s, n, &r, DT_CALCRECT | DT_SINGLELINE | (type == DST_TEXT ? DT_NOPREFIX : 0));
            if (cx == 0) cx = r.right - r.left;
            if (cy == 0) cy = r.bottom - r.top;
        } else if (type == DST_ICON) {
            IconObj* ic = Icon(reinterpret_cast<HICON>(data));
            if (!ic) return FALSE;
            if (cx == 0) cx = ic->width;
            if (cy == 0) cy = ic->height;
        } else if (type == DST_BITMAP) {
            BitmapObj* b = Bmp(reinterpret_cast<HBITMAP>(data));
            if (!b) return FALSE;
            if (cx == 0) cx = b->surf.width;
            if (cy == 0) cy = b->surf.height;
        }
    }
    // A size still zero, as for a null text or a callback given no size, counts as success with
    // nothing drawn.
    if (cx <= 0 || cy <= 0) return TRUE;
    UINT state = flags & 0xFFF0;
    bool plain = (state & (DSS_DISABLED | DSS_MONO | DSS_UNION)) == 0;
    if (plain) {
        // Drawn straight onto the DC.
        switch (type) {
        case DST_TEXT:
        case DST_PREFIXTEXT: {
            auto* s = reinterpret_cast<const char*>(data);
            int n = wdata ? static_cast<int>(wdata) : (s ? static_cast<int>(std::strlen(s)) : 0);
            RECT r{x, y, x + cx, y + cy};
            int oldMode = SetBkMode(h, TRANSPARENT);
            UINT fmt =
                DT_SINGLELINE | ((flags & DSS_RIGHT) ? DT_RIGHT : DT_LEFT) | (type == DST_TEXT ? DT_NOPREFIX : 0);
            if (flags & DSS_HIDEPREFIX) fmt |= DT_HIDEPREFIX;
            if (flags & DSS_PREFIXONLY) fmt |= DT_PREFIXONLY;
            // DrawTextA answers 0 on failure, but an empty text is accepted as drawn.
            BOOL ok = s ? DrawTextA(h, s, n, &r, fmt) != 0 || n == 0 : FALSE;
            SetBkMode(h, oldMode);
            return ok;
        }
        case DST_ICON:
            return DrawIconEx(h, x, y, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
        case DST_BITMAP: {
            HDC src = reinterpret_cast<HDC>(static_cast<Object*>(NewMemoryDc()));
            HGDIOBJ o = SelectObject(src, reinterpret_cast<HGDIOBJ>(data));
            BOOL ok = o != nullptr && BitBlt(h, x, y, cx, cy, src, 0, 0, SRCCOPY);
            if (o) SelectObject(src, o);
            DeleteDC(src);
            return ok;
        }
        default: {
            if (!proc) return FALSE;
            POINT old;
            // Moving the viewport lets the callback draw from (0, 0) as it does in RenderState.
            // The old origin is put back afterwards.
            OffsetViewportOrgEx(h, x, y, &old);
            lock.unlock();
            BOOL ok = proc(h, data, wdata, cx, cy);
            lock.lock();
            SetViewportOrgEx(h, old.x, old.y, nullptr);
            return ok;
        }
        }
    }
    std::vector<std::uint32_t> img;
    if (!RenderState(dc, type, proc, data, wdata, cx, cy, flags, img, lock)) return FALSE;
    dc = Dc(h);  // it may have gone while the caller drew
    if (!dc) return FALSE;
    // The shape: what is not white. Anti-aliased text counts where it is darker than half.
    std::vector<std::uint8_t> shape(img.size());
    // White areas of an icon or bitmap fall outside the shape: the white cross of the stock hand
    // icon is left unpainted in the disabled look.
    for (std::size_t i = 0; i < img.size(); ++i) {
        std::uint32_t p = img[i] & 0xFFFFFFu;
        if (type == DST_TEXT || type == DST_PREFIXTEXT)
            shape[i] = !IsLight(ToColor(p));
        else
            shape[i] = p != 0xFFFFFFu;
    }
    Scope scope(dc);
    POINT o = dc->ToSurface(x, y);
    auto paintShape = [&](int dx, int dy, std::uint32_t color, bool checker) {
        Paint p;
        p.color = color;
        // Paints the shape pixel by pixel, shifted by (dx, dy). With checker on, pixels where i +
        // j is even are painted, such as (0, 0) and (1, 1) but not (1, 0).
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i)
                if (shape[static_cast<std::size_t>(j) * cx + i] && (!checker || ((i + j) & 1) == 0))
                    FillSpan(dc, o.y + j + dy, o.x + i + dx, o.x + i + dx + 1, p);
    };
    BrushObj* b = brush ? BrushArg(brush) : nullptr;
    // When several state bits are set, disabled wins over mono and mono over union.
    if (state & DSS_DISABLED) {
        // Embossed: the highlight offset by one pixel, the shadow on top.
        paintShape(1, 1, DcPixel(dc, GetSysColor(COLOR_3DHILIGHT)), false);
        // Must come second: it covers the highlight where the two overlap, leaving a light rim at
        // the lower right.
        paintShape(0, 0, DcPixel(dc, GetSysColor(COLOR_3DSHADOW)), false);
    } else if (state & DSS_MONO) {
        paintShape(0, 0, DcPixel(dc, b ? b->color : dc->st.text), false);
    } else if (state & DSS_UNION) {
        // The object as is, then dithered with the highlight colour.
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i)
                if (shape[static_cast<std::size_t>(j) * cx + i]) {
                    Paint p;
                    p.color = img[static_cast<std::size_t>(j) * cx + i] & 0xFFFFFFu;
                    FillSpan(dc, o.y + j, o.x + i, o.x + i + 1, p);
                }
        // The checker covers half of the shape's pixels; the other half keeps the object's colours
        // painted just above.
        paintShape(0, 0, DcPixel(dc, b ? b->color : GetSysColor(COLOR_HIGHLIGHT)), true);
    }
    return TRUE;
}
