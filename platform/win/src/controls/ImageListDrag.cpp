// The drag image: one image (with an optional cursor image merged in) drawn
// over a window's pixels while something is dragged. The pixels it covers
// are kept and put back exactly each time it moves or hides, so it is drawn
// over children too and never needs the window to repaint.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "../Bridge.h"
#include "../WindowCore.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

struct DragState {
    HIMAGELIST base = nullptr;  // the tracked image (BeginDrag)
    POINT baseHot{0, 0};
    HIMAGELIST cursor = nullptr;  // the cursor image (SetDragCursorImage)
    POINT cursorHot{0, 0};
    HIMAGELIST image = nullptr;  // what is drawn: base with the cursor image over it
    POINT hot{0, 0};
    bool entered = false;
    bool shown = false;
    HWND lock = nullptr;  // null: the screen
    POINT at{0, 0};       // the hot spot, relative to the lock window's top-left corner
    // What the image covers: the surface's window (null: the screen), the
    // rectangle there and its pixels.
    HWND top = nullptr;
    RECT saved{0, 0, 0, 0};
    std::vector<std::uint32_t> under;
};

std::recursive_mutex& DragLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

DragState& D() {
    static auto* d = new DragState;  // lives until the process ends
    return *d;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The single image `index` of `list`, in a list of its own.
HIMAGELIST CopyOne(HIMAGELIST list, int index) { return ImageList_Merge(list, index, list, index, 0, 0); }

void Free(HIMAGELIST& l) {
    if (l) ImageList_Destroy(l);
    l = nullptr;
}

// Makes the drawn image from the tracked image and the cursor image, hot spots together.
void Rebuild(DragState& d) {
    Free(d.image);
    if (!d.base) return;
    if (!d.cursor) {
        d.image = ImageList_Duplicate(d.base);
        d.hot = d.baseHot;
        return;
    }
    int dx = d.baseHot.x - d.cursorHot.x, dy = d.baseHot.y - d.cursorHot.y;
    d.image = ImageList_Merge(d.base, 0, d.cursor, 0, dx, dy);
    d.hot = POINT{d.baseHot.x + std::max(0, -dx), d.baseHot.y + std::max(0, -dy)};
}

// The surface the lock window draws into, its window origin there and where it may draw.
Surface* Target(HWND lock, HWND* top, POINT* origin, Rects* visible) {
    if (!lock) {
        Surface* s = WinScreenSurface();
        *top = nullptr;
        *origin = POINT{0, 0};
        *visible = Rects{RECT{0, 0, s->width, s->height}};
        return s;
    }
    Window* w = W(lock);
    if (!w || !VisibleChain(w)) return nullptr;
    Window* t = TopLevelOf(w);
    if (!t->surface) EnsureSurface(t);
    if (!t->surface) return nullptr;
    *top = t->handle;
    *origin = SurfaceWindowOrigin(w);
    RECT r{origin->x, origin->y, origin->x + (w->rect.right - w->rect.left),
           origin->y + (w->rect.bottom - w->rect.top)};
    r = RectAnd(r, RECT{0, 0, t->surface->width, t->surface->height});
    // Over the window's children too, but never outside its ancestors' client areas.
    for (const Window* c = w; c != t; c = c->parent) {
        const Window* p = c->parent;
        POINT po = SurfaceClientOrigin(p);
        r = RectAnd(r, RECT{po.x, po.y, po.x + ClientWidth(p), po.y + ClientHeight(p)});
    }
    *visible = RectEmpty(r) ? Rects{} : Rects{r};
    return t->surface.get();
}

void Hide(DragState& d) {
    if (!d.shown) return;
    d.shown = false;
    std::lock_guard<std::recursive_mutex> tree(TreeLock());
    Surface* s = nullptr;
    if (!d.top) {
        s = WinScreenSurface();
    } else if (Window* t = W(d.top)) {
        s = t->surface.get();
        MarkDirty(t);
    }
    if (!s) return;
    int w = d.saved.right - d.saved.left;
    for (int y = d.saved.top; y < d.saved.bottom; ++y) {
        if (y < 0 || y >= s->height) continue;
        const std::uint32_t* from = d.under.data() + static_cast<std::size_t>(y - d.saved.top) * w;
        for (int x = d.saved.left; x < d.saved.right; ++x)
            if (x >= 0 && x < s->width) s->Row(y)[x] = from[x - d.saved.left];
    }
}

void Show(DragState& d) {
    if (d.shown || !d.image) return;
    std::lock_guard<std::recursive_mutex> tree(TreeLock());
    HWND top = nullptr;
    POINT origin{0, 0};
    Rects visible;
    Surface* s = Target(d.lock, &top, &origin, &visible);
    if (!s || visible.empty()) return;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(d.image, &cx, &cy);
    int x = d.at.x - d.hot.x, y = d.at.y - d.hot.y;
    RECT r = RectAnd(RECT{origin.x + x, origin.y + y, origin.x + x + cx, origin.y + y + cy}, visible[0]);
    d.top = top;
    d.saved = r;
    d.under.clear();
    for (int yy = r.top; yy < r.bottom; ++yy) d.under.insert(d.under.end(), s->Row(yy) + r.left, s->Row(yy) + r.right);
    d.shown = true;
    if (RectEmpty(r)) return;
    HDC dc = GdiCreateSurfaceDC(s, origin, visible, d.lock);
    if (!dc) return;
    ImageList_Draw(d.image, 0, dc, x, y, ILD_NORMAL);
    GdiDeleteSurfaceDC(dc);
    if (Window* t = top ? W(top) : nullptr) MarkDirty(t);
}

}  // namespace
}  // namespace winsys

using namespace winsys;

BOOL ImageList_BeginDrag(HIMAGELIST track, int index, int dxHotspot, int dyHotspot) {
    HIMAGELIST one = CopyOne(track, index);
    if (!one) return FALSE;
    Lock l(DragLock());
    DragState& d = D();
    // A new drag replaces the one before; a cursor image set for it stays.
    Hide(d);
    d.entered = false;
    d.lock = nullptr;
    Free(d.base);
    d.base = one;
    d.baseHot = POINT{dxHotspot, dyHotspot};
    Rebuild(d);
    return d.image ? TRUE : FALSE;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST drag, int index, int dxHotspot, int dyHotspot) {
    HIMAGELIST one = CopyOne(drag, index);
    if (!one) return FALSE;
    Lock l(DragLock());
    DragState& d = D();
    bool wasShown = d.shown;
    Hide(d);
    Free(d.cursor);
    d.cursor = one;
    d.cursorHot = POINT{dxHotspot, dyHotspot};
    Rebuild(d);
    if (wasShown) Show(d);
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
    if (lock && !IsWindow(lock)) return FALSE;
    Lock l(DragLock());
    DragState& d = D();
    if (!d.image) return FALSE;
    Hide(d);
    d.entered = true;
    d.lock = lock;
    d.at = POINT{x, y};
    Show(d);
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    Lock l(DragLock());
    DragState& d = D();
    if (!d.image) return FALSE;
    d.at = POINT{x, y};
    if (d.shown) {
        Hide(d);
        Show(d);
    }
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
    Lock l(DragLock());
    DragState& d = D();
    if (!d.entered) return FALSE;
    if (show)
        Show(d);
    else
        Hide(d);
    return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
    Lock l(DragLock());
    DragState& d = D();
    Hide(d);
    d.entered = false;
    d.lock = nullptr;
    return TRUE;
}

void ImageList_EndDrag() {
    Lock l(DragLock());
    DragState& d = D();
    Hide(d);
    d.entered = false;
    d.lock = nullptr;
    Free(d.image);
    Free(d.base);
    Free(d.cursor);
}

HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot) {
    Lock l(DragLock());
    DragState& d = D();
    if (!d.image) return nullptr;
    if (pt) *pt = d.at;
    if (hotspot) *hotspot = d.hot;
    return d.image;
}
