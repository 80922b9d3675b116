// Image lists: equal-sized images kept side by side in one colour bitmap
// (four to a row) with a parallel monochrome mask (white = transparent),
// drawn by index with the ILD_* styles.
//
// Every depth from ILC_COLOR4 to ILC_COLOR32 keeps its colours exactly (the
// bitmaps behind a list are 32-bit); the depth asked for is remembered.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "../GdiInternal.h"
#include "win/commctrl.h"

namespace {

// Fixed for all lists, so growing adds rows only and an image keeps its cell; Reserve relies on
// this when it copies the old bitmaps row by row.
constexpr int kColumns = 4;
constexpr DWORD kDstCopy = 0x00AA0029;
constexpr std::uint32_t kWhite = 0xFFFFFFu;

}  // namespace

// Images 0 to count - 1 are in use, and capacity is what the bitmaps have room for. The public
// functions check the handle with Valid, then hold lock while they use the list. Where the GDI
// lock is needed too, it is taken inside the list lock, an order to keep so that two threads
// cannot block each other.
struct IMAGELIST__ {
    int cx = 0, cy = 0;
    UINT flags = 0;
    int grow = 4;
    int count = 0, capacity = 0;
    HBITMAP image = nullptr;  // colour, kColumns images to a row
    HBITMAP mask = nullptr;   // monochrome, same grid; null for a list without ILC_MASK
    COLORREF bk = CLR_NONE;
    // The image index shown for overlays 1 to 15, stored at overlay - 1; -1 means none.
    int overlays[15];
    // What one draw is composed in before it is blitted.
    HDC scratchDc = nullptr;
    HBITMAP scratch = nullptr, scratchMask = nullptr;
    HGDIOBJ scratchOld = nullptr;
    // The draw the scratch bitmap holds: its image, overlay, colours and
    // style, and the rows of the list's bitmaps it was composed from. A
    // draw of the same image the same way (a view draws one icon per box,
    // hundreds a paint) blits it again without composing it.
    struct Composed {
        bool valid = false;
        int index = -1, overlay = -1;
        COLORREF bk = 0, fg = 0;
        UINT style = 0;
        // The source pixels themselves are kept, not just the index, so a changed image is noticed
        // by comparison and the functions that write images need not reset anything here.
        std::vector<std::uint32_t> from;
    } composed;
    std::recursive_mutex lock;

    bool Masked() const { return mask != nullptr; }
    // Image 6 of a 16 x 16 list is in column 2 of row 1, at (32, 16).
    POINT Cell(int i) const { return POINT{(i % kColumns) * cx, (i / kColumns) * cy}; }
};

namespace {

using gdi::BitmapObj;

std::mutex& RegistryLock() {
    // Never deleted, so that code running while the process ends can still lock it.
    static auto* m = new std::mutex;
    return *m;
}

std::unordered_set<HIMAGELIST>& Registry() {
    static auto* s = new std::unordered_set<HIMAGELIST>;  // lives until the process ends
    return *s;
}

// Looks the handle up by value without reading through it, so a pointer that is no list's is
// turned down rather than followed. The registry lock is released on return and is not held while
// a list's own lock is taken.
bool Valid(HIMAGELIST l) {
    if (!l) return false;
    std::lock_guard<std::mutex> g(RegistryLock());
    return Registry().count(l) != 0;
}

using ListLock = std::lock_guard<std::recursive_mutex>;

// A look-up on its own, outside any drawing call, takes the GDI lock like
// every other (look-ups note on the object which threads keep them).
bool IsBitmap(HBITMAP b) {
    GDI_LOCK;
    return gdi::Bmp(b) != nullptr;
}

// Pixel access goes through here so that Pull has run before surf is read or written.
BitmapObj* Bits(HBITMAP b) {
    BitmapObj* o = gdi::Bmp(b);
    if (o) o->Pull();
    return o;
}

// Rounds up to whole rows: 5 images need (5 + 3) / 4 = 2 rows. At least one row is given even for
// none.
int Rows(int capacity) { return std::max(1, (capacity + kColumns - 1) / kColumns); }

// Makes room for `extra` more images, growing by the list's grow count.
bool Reserve(HIMAGELIST l, int extra) {
    // The new bitmaps are made before the old ones are touched, so a failure leaves the list as it
    // was. Growing deletes the old bitmaps, and handles taken earlier from ImageList_GetImageInfo
    // go with them.
    if (l->count + extra <= l->capacity && l->image) return true;
    int need = l->count + extra;
    // A list without capacity gets exactly what is needed; any other grows in steps of grow. With
    // capacity 4, grow 4 and 4 images, one more makes it 8, which is 2 rows.
    int cap = l->capacity > 0 ? l->capacity : std::max(need, 1);
    while (cap < need) cap += std::max(l->grow, 1);
    int w = kColumns * l->cx, h = Rows(cap) * l->cy;
    HBITMAP image = CreateBitmap(w, h, 1, 32, nullptr);
    HBITMAP mask = (l->flags & ILC_MASK) ? CreateBitmap(w, h, 1, 1, nullptr) : nullptr;
    if (!image || ((l->flags & ILC_MASK) && !mask)) {
        if (image) DeleteObject(image);
        if (mask) DeleteObject(mask);
        return false;
    }
    GDI_LOCK;
    auto copy = [&](HBITMAP from, HBITMAP to) {
        BitmapObj *f = Bits(from), *t = Bits(to);
        if (!f || !t) return;
        // Both bitmaps are the same width, and old rows land on the same rows, so each image stays
        // at its index.
        int rows = std::min(f->surf.height, t->surf.height), cols = std::min(f->surf.width, t->surf.width);
        for (int y = 0; y < rows; ++y) std::copy(f->surf.Row(y), f->surf.Row(y) + cols, t->surf.Row(y));
    };
    if (l->image) {
        copy(l->image, image);
        DeleteObject(l->image);
    }
    if (l->mask) {
        copy(l->mask, mask);
        DeleteObject(l->mask);
    }
    l->image = image;
    l->mask = mask;
    l->capacity = cap;
    return true;
}

// Reads one pixel of any bitmap as 0x00RRGGBB (a monochrome one as black or white).
std::uint32_t PixelOf(const BitmapObj* b, int x, int y) {
    std::uint32_t p = b->surf.Row(y)[x] & kWhite;
    if (b->Mono()) return p ? kWhite : 0;
    return p;
}

// Copies a cx x cy cell of `src` starting at (sx, sy) into image i; parts
// beyond the source stay black. maskSrc: its white pixels are transparent.
// maskColor (when not CLR_NONE): pixels of that colour are transparent.
void Store(HIMAGELIST l, int i, HBITMAP src, int sx, int sy, HBITMAP maskSrc, COLORREF maskColor) {
    // The caller has reserved the cell and holds the list's lock. A source pixel outside the mask
    // bitmap counts as opaque.
    GDI_LOCK;
    BitmapObj* img = Bits(l->image);
    BitmapObj* msk = l->mask ? Bits(l->mask) : nullptr;
    BitmapObj* s = Bits(src);
    BitmapObj* ms = maskSrc ? Bits(maskSrc) : nullptr;
    if (!img) return;
    POINT c = l->Cell(i);
    // Source pixels have 24 bits, so 0xFFFFFFFF can match none of them and switches the colour key
    // off.
    std::uint32_t key = maskColor == CLR_NONE ? 0xFFFFFFFFu : gdi::ToPixel(maskColor);
    for (int y = 0; y < l->cy; ++y) {
        std::uint32_t* out = img->surf.Row(c.y + y) + c.x;
        std::uint32_t* mout = msk ? msk->surf.Row(c.y + y) + c.x : nullptr;
        for (int x = 0; x < l->cx; ++x) {
            int px = sx + x, py = sy + y;
            bool inside = s && px >= 0 && py >= 0 && px < s->surf.width && py < s->surf.height;
            std::uint32_t v = inside ? PixelOf(s, px, py) : 0;
            bool clear = false;
            if (ms && px >= 0 && py >= 0 && px < ms->surf.width && py < ms->surf.height)
                clear = PixelOf(ms, px, py) == kWhite;
            // Only real source pixels are compared with the key. The black filled in beyond the
            // source is not made transparent by a black key.
            if (inside && v == key) clear = true;
            // A list with a mask keeps its transparent pixels black in the image.
            if (clear && maskColor != CLR_NONE && mout) v = 0;
            out[x] = v;
            if (mout) mout[x] = clear ? kWhite : 0;
        }
    }
}

void CopyImage(HIMAGELIST from, int fi, HIMAGELIST to, int ti) {
    GDI_LOCK;
    BitmapObj *fimg = Bits(from->image), *timg = Bits(to->image);
    BitmapObj* fm = from->mask ? Bits(from->mask) : nullptr;
    BitmapObj* tm = to->mask ? Bits(to->mask) : nullptr;
    POINT a = from->Cell(fi), b = to->Cell(ti);
    // Lists of different sizes share the smaller area, measured from the top left corner. Within
    // one list, source and target cells do not overlap, so Remove can shift images with this.
    int w = std::min(from->cx, to->cx), h = std::min(from->cy, to->cy);
    for (int y = 0; y < h; ++y) {
        std::copy(fimg->surf.Row(a.y + y) + a.x, fimg->surf.Row(a.y + y) + a.x + w, timg->surf.Row(b.y + y) + b.x);
        if (tm) {
            // An image from a list without a mask is opaque, which in the target's mask is black.
            if (fm)
                std::copy(fm->surf.Row(a.y + y) + a.x, fm->surf.Row(a.y + y) + a.x + w, tm->surf.Row(b.y + y) + b.x);
            else
                std::fill(tm->surf.Row(b.y + y) + b.x, tm->surf.Row(b.y + y) + b.x + w, 0u);
        }
    }
}

HIMAGELIST NewList(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || initial < 0) return nullptr;
    auto* l = new IMAGELIST__;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->grow = std::max(grow, 1);
    std::fill(std::begin(l->overlays), std::end(l->overlays), -1);
    // Room for at least one image is made even when none is asked for, so a registered list has
    // its bitmaps from the start. Registration comes last, and a list that could not get them
    // never becomes a valid handle.
    if (!Reserve(l, std::max(initial, 1))) {
        delete l;
        return nullptr;
    }
    std::lock_guard<std::mutex> g(RegistryLock());
    Registry().insert(l);
    return l;
}

void FreeList(HIMAGELIST l) {
    if (l->scratchDc) {
        // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
        // in first.
        SelectObject(l->scratchDc, l->scratchOld);
        DeleteDC(l->scratchDc);
    }
    if (l->scratch) DeleteObject(l->scratch);
    if (l->scratchMask) DeleteObject(l->scratchMask);
    if (l->image) DeleteObject(l->image);
    if (l->mask) DeleteObject(l->mask);
    delete l;
}

bool MakeScratch(HIMAGELIST l) {
    if (l->scratchDc) return true;
    // New bitmaps hold no composed draw yet.
    l->composed.valid = false;
    l->scratch = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
    l->scratchMask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
    l->scratchDc = CreateCompatibleDC(nullptr);
    if (!l->scratch || !l->scratchMask || !l->scratchDc) return false;
    l->scratchOld = SelectObject(l->scratchDc, l->scratch);
    return true;
}

// Only CLR_DEFAULT is replaced. CLR_NONE passes through, and Compose gives it a meaning of its
// own.
COLORREF Resolve(COLORREF c, COLORREF byDefault) { return c == CLR_DEFAULT ? byDefault : c; }

// The classic blends: a checkerboard (50 %) or one pixel in four (25 %) in the blend colour.
bool Blended(UINT style, int x, int y) {
    // At 50 % the pixels (0,0), (1,1) and (2,0) take the blend colour; at 25 % it is the top left
    // pixel of each 2 x 2 block. If both bits are set, the 50 % pattern is used.
    if (style & ILD_BLEND50) return ((x + y) & 1) == 0;
    if (style & ILD_BLEND25) return (x & 1) == 0 && (y & 1) == 0;
    return false;
}

// The rows a draw of cell c (and of overlay cell oc, when drawn) reads from
// the list's bitmaps, each handed to f(row) in one order.
template <class F>
void ForSourceRows(HIMAGELIST l, BitmapObj* img, BitmapObj* msk, POINT c, const POINT* oc, F f) {
    // The order is image rows, then mask rows, for the cell and then for the overlay. KeepComposed
    // stores the pixels in this order and ComposedAlready compares them in it, so both must go
    // through here.
    for (const POINT* cell : {static_cast<const POINT*>(&c), oc}) {
        if (!cell) continue;
        for (BitmapObj* b : {img, msk})
            if (b)
                for (int y = 0; y < l->cy; ++y) f(b->surf.Row(cell->y + y) + cell->x);
    }
}

// Whether the scratch bitmap holds this draw already, composed from the
// same pixels.
bool ComposedAlready(HIMAGELIST l, int i, int oi, COLORREF bk, COLORREF fg, UINT style, BitmapObj* img, BitmapObj* msk,
                     POINT c, const POINT* oc) {
    const IMAGELIST__::Composed& k = l->composed;
    if (!k.valid || k.index != i || k.overlay != oi || k.bk != bk || k.fg != fg || k.style != style) return false;
    // A 16 x 16 image with mask and overlay reads 16 x 2 x 2 = 64 rows, or 1024 pixels. Testing
    // the size first keeps the comparison below within the stored data.
    const std::size_t rows = static_cast<std::size_t>(l->cy) * (msk ? 2 : 1) * (oc ? 2 : 1);
    const std::size_t n = static_cast<std::size_t>(l->cx);
    if (k.from.size() != rows * n) return false;
    const std::uint32_t* kept = k.from.data();
    bool same = true;
    ForSourceRows(l, img, msk, c, oc, [&](const std::uint32_t* row) {
        // After the first difference no more rows are compared, but kept still advances with each
        // one.
        same = same && std::memcmp(row, kept, n * sizeof *row) == 0;
        kept += n;
    });
    return same;
}

void KeepComposed(HIMAGELIST l, int i, int oi, COLORREF bk, COLORREF fg, UINT style, BitmapObj* img, BitmapObj* msk,
                  POINT c, const POINT* oc) {
    IMAGELIST__::Composed& k = l->composed;
    // clear keeps the vector's memory, so later draws from the same list usually store their rows
    // without allocating.
    k.from.clear();
    const std::size_t n = static_cast<std::size_t>(l->cx);
    ForSourceRows(l, img, msk, c, oc, [&](const std::uint32_t* row) { k.from.insert(k.from.end(), row, row + n); });
    k.index = i;
    k.overlay = oi;
    k.bk = bk;
    k.fg = fg;
    k.style = style;
    k.valid = true;
}

// Composes image i (and its overlay) into the scratch bitmap: pixels and a
// mask of what is drawn (white) and what keeps the destination (black).
void Compose(HIMAGELIST l, int i, COLORREF bk, COLORREF fg, UINT style) {
    GDI_LOCK;
    BitmapObj *img = Bits(l->image), *sc = Bits(l->scratch), *sm = Bits(l->scratchMask);
    BitmapObj* msk = l->mask ? Bits(l->mask) : nullptr;
    bool onlyMask = style & ILD_MASK;
    // Transparent pixels leave the destination alone only if the list has a mask, ILD_IMAGE is not
    // set, and there is no background colour or ILD_TRANSPARENT overrides it. Otherwise they are
    // painted in the background colour.
    bool transparent = msk && !(style & ILD_IMAGE) && (bk == CLR_NONE || (style & ILD_TRANSPARENT));
    bool blend = (style & (ILD_BLEND25 | ILD_BLEND50)) && fg != CLR_NONE;
    std::uint32_t bkPx = gdi::ToPixel(bk == CLR_NONE ? 0 : bk), fgPx = gdi::ToPixel(fg == CLR_NONE ? 0 : fg);
    // The overlay number sits in bits 8 to 11 of the style: 0x0200 means overlay 2, which is
    // overlays[1].
    int overlay = static_cast<int>((style & ILD_OVERLAYMASK) >> 8);
    int oi = overlay >= 1 && overlay <= 15 ? l->overlays[overlay - 1] : -1;
    // The list may have shrunk since the overlay was set; an index past the end is then treated as
    // no overlay.
    if (oi >= l->count) oi = -1;
    POINT c = l->Cell(i), oc = oi >= 0 ? l->Cell(oi) : POINT{0, 0};
    const POINT* overlaid = oi >= 0 ? &oc : nullptr;
    if (ComposedAlready(l, i, oi, bk, fg, style, img, msk, c, overlaid)) return;
    for (int y = 0; y < l->cy; ++y) {
        std::uint32_t* out = sc->surf.Row(y);
        std::uint32_t* mout = sm->surf.Row(y);
        for (int x = 0; x < l->cx; ++x) {
            bool clear = msk && (msk->surf.Row(c.y + y)[c.x + x] & kWhite);
            std::uint32_t v = img->surf.Row(c.y + y)[c.x + x] & kWhite;
            // An opaque overlay pixel replaces the image's pixel and makes it opaque too, so an
            // overlay can show where the image itself is transparent. In a list without a mask the
            // overlay covers the whole image. ILD_MASK leaves overlays out.
            if (oi >= 0 && !(onlyMask) && !(msk && (msk->surf.Row(oc.y + y)[oc.x + x] & kWhite))) {
                v = img->surf.Row(oc.y + y)[oc.x + x] & kWhite;
                clear = false;
            }
            bool draw = true;
            if (onlyMask) {
                v = clear ? kWhite : 0;
            } else if (clear && !(style & ILD_IMAGE)) {
                if (transparent)
                    draw = false;
                else
                    v = bkPx;
            }
            // Pixels that keep the destination are not blended, so the pattern stays within what
            // is drawn.
            if (draw && blend && !onlyMask && Blended(style, x, y)) v = fgPx;
            out[x] = v;
            mout[x] = draw ? kWhite : 0;
        }
    }
    KeepComposed(l, i, oi, bk, fg, style, img, msk, c, overlaid);
}

bool DrawImpl(HIMAGELIST l, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style) {
    if (!Valid(l) || !dc) return FALSE;
    ListLock g(l->lock);
    if (i < 0 || i >= l->count || !MakeScratch(l)) return FALSE;
    // A size of 0, or one as large as the image or larger, means the whole image. A smaller one
    // draws the top left part without scaling.
    int w = dx > 0 && dx < l->cx ? dx : l->cx, h = dy > 0 && dy < l->cy ? dy : l->cy;
    Compose(l, i, Resolve(bk, l->bk), Resolve(fg, GetSysColor(COLOR_HIGHLIGHT)), style);
    // Where the scratch mask is white the composed pixel is copied; where it is black the
    // destination stays.
    return MaskBlt(dc, x, y, w, h, l->scratchDc, 0, 0, l->scratchMask, 0, 0, MAKEROP4(SRCCOPY, kDstCopy));
}

// Renders an icon at the list's size into a 32-bit image and a mask.
bool IconPixels(HICON icon, int cx, int cy, std::vector<std::uint32_t>* px, std::vector<std::uint8_t>* clear) {
    GDI_LOCK;
    gdi::IconObj* ic = gdi::Icon(icon);
    if (!ic || ic->width <= 0 || ic->height <= 0) return false;
    // Starts out black and fully transparent, so a pixel for which the icon has no data shows
    // nothing.
    px->assign(static_cast<std::size_t>(cx) * cy, 0);
    clear->assign(static_cast<std::size_t>(cx) * cy, 1);
    const auto& colour = ic->color.empty() ? ic->xorMono : ic->color;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            // Scaling picks the nearest source pixel without smoothing: from 32 to 16 pixels, x =
            // 5 reads column 10; from 16 to 32 it reads column 2.
            int sx = x * ic->width / cx, sy = y * ic->height / cy;
            std::size_t s = static_cast<std::size_t>(sy) * ic->width + sx, d = static_cast<std::size_t>(y) * cx + x;
            if (s < ic->mask.size()) (*clear)[d] = ic->mask[s];
            if (s < colour.size()) (*px)[d] = colour[s] & kWhite;
            // Where the screen shows through, an inverting pixel has nothing to show here.
            if ((*clear)[d]) (*px)[d] = 0;
        }
    return true;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    return NewList(cx, cy, flags, initial, grow);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!list) return FALSE;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        // Removing the handle under the lock lets only one of two calls succeed; the other gets
        // FALSE and frees nothing. FreeList runs after the lock is released.
        if (!Registry().erase(list)) return FALSE;
    }
    FreeList(list);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    if (!Valid(list)) return 0;
    ListLock g(list->lock);
    return list->count;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
    if (!Valid(list) || count > 0x7FFFFFF) return FALSE;
    ListLock g(list->lock);
    int n = static_cast<int>(count);
    // Only growing needs room. Shrinking just lowers count, and the bitmaps keep their size.
    if (n > list->count && !Reserve(list, n - list->count)) return FALSE;
    if (n > list->count) {
        GDI_LOCK;
        // New images start black and opaque.
        for (int i = list->count; i < n; ++i) {
            POINT c = list->Cell(i);
            for (HBITMAP b : {list->image, list->mask}) {
                if (!b) continue;
                BitmapObj* o = Bits(b);
                for (int y = 0; y < list->cy; ++y)
                    std::fill(o->surf.Row(c.y + y) + c.x, o->surf.Row(c.y + y) + c.x + list->cx, 0u);
            }
        }
    }
    list->count = n;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    if (!Valid(list)) return -1;
    BITMAP bm{};
    if (!image || !GetObject(image, sizeof bm, &bm)) return -1;
    if (mask && !IsBitmap(mask)) return -1;
    ListLock g(list->lock);
    // The bitmap is a strip of images side by side. Any remainder is dropped: 50 pixels at a width
    // of 16 make 3 images and leave 2 pixels unused.
    int n = bm.bmWidth / list->cx;
    if (n <= 0 || !Reserve(list, n)) return -1;
    int first = list->count;
    for (int k = 0; k < n; ++k) Store(list, first + k, image, k * list->cx, 0, mask, CLR_NONE);
    // Raised only after the new images are stored; the return value is the index of the first of
    // them.
    list->count += n;
    return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    if (!Valid(list)) return -1;
    BITMAP bm{};
    if (!image || !GetObject(image, sizeof bm, &bm)) return -1;
    ListLock g(list->lock);
    // Counted as in ImageList_Add: only whole images across the bitmap's width are taken.
    int n = bm.bmWidth / list->cx;
    if (n <= 0 || !Reserve(list, n)) return -1;
    int first = list->count;
    // Without a mask there is nothing to make transparent.
    COLORREF key = list->Masked() ? maskColor : CLR_NONE;
    for (int k = 0; k < n; ++k) Store(list, first + k, image, k * list->cx, 0, nullptr, key);
    list->count += n;
    return first;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
    if (!Valid(list) || !image || !IsBitmap(image) || (mask && !IsBitmap(mask))) return FALSE;
    ListLock g(list->lock);
    if (index < 0 || index >= list->count) return FALSE;
    // Takes one image from the top left corner, even if the bitmap is wider.
    Store(list, index, image, 0, 0, mask, CLR_NONE);
    return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    if (!Valid(list)) return -1;
    ListLock g(list->lock);
    if (index < -1 || index >= list->count) return -1;
    std::vector<std::uint32_t> px;
    std::vector<std::uint8_t> clear;
    // The icon is read before any room is made, so a bad icon leaves the list unchanged. An index
    // of -1 appends; any other overwrites that image.
    if (!IconPixels(icon, list->cx, list->cy, &px, &clear)) return -1;
    if (index == -1) {
        if (!Reserve(list, 1)) return -1;
        index = list->count++;
    }
    GDI_LOCK;
    BitmapObj* img = Bits(list->image);
    BitmapObj* msk = list->mask ? Bits(list->mask) : nullptr;
    // A list without a mask shows the icon over its background colour.
    std::uint32_t under = gdi::ToPixel(list->bk == CLR_NONE ? 0 : list->bk);
    POINT c = list->Cell(index);
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x) {
            std::size_t k = static_cast<std::size_t>(y) * list->cx + x;
            // With a mask, transparent pixels are stored black and marked in the mask. Without one
            // the background colour of this moment is written into the image, and a later
            // ImageList_SetBkColor does not alter it.
            img->surf.Row(c.y + y)[c.x + x] = clear[k] && !msk ? under : px[k];
            if (msk) msk->surf.Row(c.y + y)[c.x + x] = clear[k] ? kWhite : 0;
        }
    return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    if (!Valid(list)) return FALSE;
    ListLock g(list->lock);
    // -1 removes all images but keeps the bitmaps, so the list can be filled again without
    // allocating.
    if (index == -1) {
        list->count = 0;
        return TRUE;
    }
    if (index < 0 || index >= list->count) return FALSE;
    // Moves each later image down one cell, from the front so that none is overwritten before it
    // has been copied: removing 1 of 4 copies 2 to 1 and then 3 to 2.
    for (int i = index; i + 1 < list->count; ++i) CopyImage(list, i + 1, list, i);
    --list->count;
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
    if (!Valid(list)) return nullptr;
    ListLock g(list->lock);
    if (index < 0 || index >= list->count) return nullptr;
    HBITMAP colour = CreateBitmap(list->cx, list->cy, 1, 32, nullptr);
    HBITMAP mask = CreateBitmap(list->cx, list->cy, 1, 1, nullptr);
    if (colour && mask) {
        GDI_LOCK;
        BitmapObj *img = Bits(list->image), *c = Bits(colour), *m = Bits(mask);
        BitmapObj* lm = list->mask ? Bits(list->mask) : nullptr;
        POINT at = list->Cell(index);
        for (int y = 0; y < list->cy; ++y)
            for (int x = 0; x < list->cx; ++x) {
                c->surf.Row(y)[x] = img->surf.Row(at.y + y)[at.x + x] & kWhite;
                // A list without a mask gives an all-black icon mask, which makes every pixel
                // opaque.
                m->surf.Row(y)[x] = lm ? (lm->surf.Row(at.y + y)[at.x + x] & kWhite) : 0;
            }
    }
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
    // made. The icon belongs to the caller.
    HICON icon = colour && mask ? CreateIconIndirect(&ii) : nullptr;
    if (colour) DeleteObject(colour);
    if (mask) DeleteObject(mask);
    return icon;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    return DrawImpl(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
    return DrawImpl(list, index, dc, x, y, dx, dy, bk, fg, style);
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
    if (!Valid(list) || !info) return FALSE;
    ListLock g(list->lock);
    if (index < 0 || index >= list->count) return FALSE;
    POINT c = list->Cell(index);
    // These are the list's own bitmaps, not copies: the caller must not delete them, and they last
    // only until the list grows, changes its image size or is destroyed.
    info->hbmImage = list->image;
    info->hbmMask = list->mask;
    info->Unused1 = info->Unused2 = 0;
    info->rcImage = RECT{c.x, c.y, c.x + list->cx, c.y + list->cy};
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!Valid(list) || !cx || !cy) return FALSE;
    ListLock g(list->lock);
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
    if (!Valid(list) || cx <= 0 || cy <= 0) return FALSE;
    ListLock g(list->lock);
    int cap = list->capacity;
    // The scratch bitmaps have the old image size, so they are dropped and the next draw makes new
    // ones.
    if (list->scratchDc) {
        SelectObject(list->scratchDc, list->scratchOld);
        DeleteDC(list->scratchDc);
        DeleteObject(list->scratch);
        DeleteObject(list->scratchMask);
        list->scratchDc = nullptr;
        list->scratch = list->scratchMask = nullptr;
    }
    if (list->image) DeleteObject(list->image);
    if (list->mask) DeleteObject(list->mask);
    list->image = list->mask = nullptr;
    list->cx = cx;
    list->cy = cy;
    // Changing the size discards all images. With count and capacity at 0, Reserve allocates
    // exactly the former capacity again, now in cells of the new size.
    list->count = list->capacity = 0;
    return Reserve(list, cap) ? TRUE : FALSE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF bk) {
    if (!Valid(list)) return CLR_NONE;
    ListLock g(list->lock);
    COLORREF old = list->bk;
    list->bk = bk;
    // The previous colour is returned, so a caller can put it back later; CLR_NONE is also the
    // answer for an invalid list.
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    if (!Valid(list)) return CLR_NONE;
    ListLock g(list->lock);
    return list->bk;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay) {
    if (!Valid(list) || overlay < 1 || overlay > 15) return FALSE;
    ListLock g(list->lock);
    // -1 is accepted and clears the overlay.
    if (image < -1 || image >= list->count) return FALSE;
    list->overlays[overlay - 1] = image;
    return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list) {
    if (!Valid(list)) return nullptr;
    ListLock g(list->lock);
    // The copy gets room for the images in use, not the original's full capacity. NewList has
    // registered it already, so the caller destroys it like any other list.
    HIMAGELIST copy = NewList(list->cx, list->cy, list->flags, std::max(list->count, 1), list->grow);
    if (!copy) return nullptr;
    for (int i = 0; i < list->count; ++i) CopyImage(list, i, copy, i);
    copy->count = list->count;
    copy->bk = list->bk;
    std::copy(std::begin(list->overlays), std::end(list->overlays), std::begin(copy->overlays));
    return copy;
}

HIMAGELIST ImageList_Merge(HIMAGELIST a, int ia, HIMAGELIST b, int ib, int dx, int dy) {
    if (!Valid(a) || !Valid(b)) return nullptr;
    // The locks are recursive, so a and b may be the same list.
    ListLock ga(a->lock);
    ListLock gb(b->lock);
    if (ia < 0 || ia >= a->count || ib < 0 || ib >= b->count) return nullptr;
    // The new image covers both; a's image goes first, b's over it at (dx, dy).
    int ax = std::max(0, -dx), ay = std::max(0, -dy), bx = std::max(0, dx), by = std::max(0, dy);
    int w = std::max(ax + a->cx, bx + b->cx), h = std::max(ay + a->cy, by + b->cy);
    // The result has a mask even if neither source does, because the corners that no image covers
    // must be transparent.
    HIMAGELIST m = NewList(w, h, ILC_MASK | (a->flags & ~ILC_MASK), 1, 1);
    if (!m) return nullptr;
    m->count = 1;
    GDI_LOCK;
    BitmapObj *mi = Bits(m->image), *mm = Bits(m->mask);
    for (int y = 0; y < h; ++y) {
        std::fill(mi->surf.Row(y), mi->surf.Row(y) + w, 0u);
        std::fill(mm->surf.Row(y), mm->surf.Row(y) + w, kWhite);
    }
    auto paint = [&](HIMAGELIST src, int si, int ox, int oy) {
        BitmapObj* img = Bits(src->image);
        BitmapObj* msk = src->mask ? Bits(src->mask) : nullptr;
        POINT c = src->Cell(si);
        for (int y = 0; y < src->cy; ++y)
            for (int x = 0; x < src->cx; ++x) {
                // Transparent pixels are skipped, so a's image shows through the gaps in b's.
                if (msk && (msk->surf.Row(c.y + y)[c.x + x] & kWhite)) continue;
                mi->surf.Row(oy + y)[ox + x] = img->surf.Row(c.y + y)[c.x + x] & kWhite;
                mm->surf.Row(oy + y)[ox + x] = 0;
            }
    };
    paint(a, ia, ax, ay);
    paint(b, ib, bx, by);
    return m;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE inst, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags) {
    if (type != IMAGE_BITMAP || !name) return nullptr;
    // A shared bitmap belongs to the system and must not be deleted by the caller. LR_SHARED is
    // taken out because this one is deleted at the end.
    auto bmp = static_cast<HBITMAP>(LoadImageA(inst, name, IMAGE_BITMAP, 0, 0, flags & ~LR_SHARED));
    if (!bmp) return nullptr;
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    HIMAGELIST list = nullptr;
    // A strip of 64 x 16 pixels thus gives a width of 16 and 4 images.
    if (cx <= 0) cx = bm.bmHeight;  // square images by default
    if (cx > 0 && bm.bmWidth >= cx && bm.bmHeight > 0) {
        if (mask == CLR_DEFAULT) {
            // The top-left pixel names the transparent colour.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bmp);
            mask = GetPixel(dc, 0, 0);
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        // The colour flags have the value of their bit depth, so the bitmap's depth can serve as
        // the flag. A monochrome bitmap, below 4 bits, gets ILC_COLOR32.
        UINT depth = bm.bmBitsPixel >= 4 && bm.bmBitsPixel <= 32 ? bm.bmBitsPixel : ILC_COLOR32;
        list = NewList(cx, bm.bmHeight, depth | (mask != CLR_NONE ? ILC_MASK : 0), bm.bmWidth / cx, grow);
        if (list) {
            int first = mask != CLR_NONE ? ImageList_AddMasked(list, bmp, mask) : ImageList_Add(list, bmp, nullptr);
            // The caller gets null rather than an empty list when the images could not be added.
            if (first < 0) {
                ImageList_Destroy(list);
                list = nullptr;
            }
        }
    }
    DeleteObject(bmp);
    return list;
}
