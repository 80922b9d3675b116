// Device contexts: creation for windows and memory, state, selection,
// coordinates, clipping and device capabilities.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bridge.h"
#include "GdiInternal.h"

namespace gdi {

// Creates device contexts over a window, the screen or a memory bitmap and keeps their state:
// selected objects, attributes, mapping and clip. A point goes from logical units through the
// mapping to device units, then by the DC's origin to the surface. The clip region is kept in
// device units; a new surface, origin or region marks the surface clip dirty and Clip rebuilds it
// when next asked, while single rectangles are cut in place. Each state, current or saved, counts
// its selected objects, so code that copies or drops a state must call Ref to match.
const Region& DcObj::Clip() {
    if (dirty) {
        Region r = Region::Combine(
            visible, Region::FromRect(0, 0, surface ? surface->width : 0, surface ? surface->height : 0), RGN_AND);
        if (st.hasClip) {
            Region c = st.clip;
            c.Offset(origin.x, origin.y);
            r = Region::Combine(std::move(c), r, RGN_AND);
        }
        // With no origin shift and a clip wholly inside the visible area both regions are equal,
        // so only st.clip is kept and handed out. The reference returned is good until the clip
        // next changes.
        effectiveIsClip = st.hasClip && origin.x == 0 && origin.y == 0 && r == st.clip;
        effective = effectiveIsClip ? Region{} : std::move(r);
        dirty = false;
        boxKnown_ = false;
    }
    return effectiveIsClip ? st.clip : effective;
}

const RECT& DcObj::ClipBounds() {
    // Clip has to run before boxKnown_ is tested, because a rebuild voids the old box.
    const Region& c = Clip();
    if (!boxKnown_) {
        box_ = c.Box();
        boxKnown_ = true;
    }
    return box_;
}

BitmapObj* DcObj::Bitmap() const { return memory ? Bmp(st.bitmap) : nullptr; }

bool DcObj::Mono() const {
    BitmapObj* b = Bitmap();
    return b && b->Mono();
}

// Scales a length, without origins, and cuts the fraction off towards zero. The extents keep their
// signs, so an axis may flip; the product is taken in 64 bits so that it cannot overflow.
int DcObj::ScaleX(int v) const {
    if (st.mapMode == MM_TEXT || st.wExt.cx == 0) return v;
    return static_cast<int>(static_cast<long long>(v) * st.vExt.cx / st.wExt.cx);
}

int DcObj::ScaleY(int v) const {
    if (st.mapMode == MM_TEXT || st.wExt.cy == 0) return v;
    return static_cast<int>(static_cast<long long>(v) * st.vExt.cy / st.wExt.cy);
}

// The way back for lengths such as text sizes: absolute extents keep a height positive even when
// the y axis points up. In MM_LOMETRIC at 96 dpi, 48 pixels become 48 * 254 / 96 = 127.
int DcObj::LogicalX(int v) const {
    if (st.mapMode == MM_TEXT || st.vExt.cx == 0) return v;
    return static_cast<int>(static_cast<long long>(v) * std::abs(st.wExt.cx) / std::abs(st.vExt.cx));
}

int DcObj::LogicalY(int v) const {
    if (st.mapMode == MM_TEXT || st.vExt.cy == 0) return v;
    return static_cast<int>(static_cast<long long>(v) * std::abs(st.wExt.cy) / std::abs(st.vExt.cy));
}

// In MM_TWIPS at 96 dpi with both origins at 0, y = 720 gives 720 * -96 / 1440 = -48. The result
// is relative to the DC; its origin must still be added to reach the surface.
POINT DcObj::ToDevice(int x, int y) const {
    return POINT{ScaleX(x - st.wOrg.x) + st.vOrg.x, ScaleY(y - st.wOrg.y) + st.vOrg.y};
}

namespace {

// Adds or drops one use of each object in a state. A bitmap's owner is cleared only at zero uses,
// since a saved level of the same DC may still hold it.
void Ref(const DcState& s, int delta, DcObj* dc) {
    for (HGDIOBJ h : {reinterpret_cast<HGDIOBJ>(s.pen), reinterpret_cast<HGDIOBJ>(s.brush),
                      reinterpret_cast<HGDIOBJ>(s.font), reinterpret_cast<HGDIOBJ>(s.bitmap)}) {
        if (Object* o = Lookup(h)) {
            o->selected += delta;
            if (o->kind == Kind::Bitmap) {
                auto* b = static_cast<BitmapObj*>(o);
                if (delta > 0)
                    b->owner = dc;
                else if (b->selected == 0)
                    b->owner = nullptr;
            }
        }
    }
}

// Takes no references: the caller completes the state and then calls Ref on it once.
DcState DefaultState() {
    DcState s;
    s.pen = reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN));
    s.brush = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    s.font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return s;
}

// The surface lies inside the bitmap object, so this has to run again whenever st.bitmap changes;
// otherwise drawing would go to the bitmap selected before.
void SetSurfaceFromBitmap(DcObj* dc) {
    BitmapObj* b = Bmp(dc->st.bitmap);
    dc->surface = b ? &b->surf : nullptr;
    dc->visible = b ? Region::FromRect(0, 0, b->surf.width, b->surf.height) : Region{};
    dc->dirty = true;
}

HDC NewSurfaceDc(winsys::Surface* surface, POINT origin, const std::vector<RECT>& visible, HWND window) {
    auto* dc = new DcObj;
    dc->surface = surface;
    dc->origin = origin;
    dc->visible = Region::FromRects(visible);
    dc->hwnd = window;
    dc->st = DefaultState();
    Ref(dc->st, +1, dc);
    return reinterpret_cast<HDC>(Register(dc));
}

}  // namespace

DcObj* NewMemoryDc() {
    auto* dc = new DcObj;
    dc->memory = true;
    dc->st = DefaultState();
    // Set before Ref, so that the bitmap is counted and owned, and before the surface is taken
    // from it.
    dc->st.bitmap = DefaultBitmap();
    Ref(dc->st, +1, dc);
    SetSurfaceFromBitmap(dc);
    Register(dc);
    return dc;
}

// Gives back the references of the current state and of each saved one that was never restored.
// Unregister comes last because Ref still reads the DC.
void DeleteDcObj(DcObj* dc) {
    if (dc->print) ReleasePrintJob(dc);
    Ref(dc->st, -1, dc);
    for (const DcState& s : dc->saved) Ref(s, -1, dc);
    Unregister(dc);
}

}  // namespace gdi

using namespace gdi;

namespace winsys {

HDC GdiCreateSurfaceDC(Surface* surface, POINT origin, const std::vector<RECT>& visible, HWND window) {
    GDI_LOCK;
    return NewSurfaceDc(surface, origin, visible, window);
}

// Points an existing DC at a new surface or position and keeps its selected objects and
// attributes. Memory DCs are left alone, as their surface follows their bitmap.
void GdiUpdateSurfaceDC(HDC h, Surface* surface, POINT origin, const std::vector<RECT>& visible) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || dc->memory) return;
    dc->surface = surface;
    dc->origin = origin;
    dc->visible = Region::FromRects(visible);
    dc->dirty = true;
}

void GdiDeleteSurfaceDC(HDC h) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (dc && !dc->memory) DeleteDcObj(dc);
}

}  // namespace winsys

// A null handle is accepted, a bad one is not. Nothing is copied from the given DC: the new one
// starts with default objects and the default bitmap.
HDC CreateCompatibleDC(HDC h) {
    GDI_LOCK;
    if (h && !Dc(h)) return nullptr;
    return reinterpret_cast<HDC>(static_cast<Object*>(NewMemoryDc()));
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode) {
    GDI_LOCK;
    // Any name but DISPLAY, a null one included, goes to the printer code.
    if (!driver || strcasecmp(driver, "DISPLAY") != 0) return CreatePrinterDc(driver, device, output, devMode);
    winsys::Surface* s = winsys::WinScreenSurface();
    return NewSurfaceDc(s, POINT{0, 0}, {RECT{0, 0, s->width, s->height}}, nullptr);
}

BOOL DeleteDC(HDC h) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return FALSE;
    DeleteDcObj(dc);
    return TRUE;
}

HWND WindowFromDC(HDC h) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    return dc ? dc->hwnd : nullptr;
}

int GetDeviceCaps(HDC h, int index) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return 0;
    // A printer DC answers first; an index for which PrinterCaps returns false falls through to
    // the screen's values.
    if (int v = 0; dc->print && PrinterCaps(dc->print, index, &v)) return v;
    winsys::Surface* screen = winsys::WinScreenSurface();
    int w = screen->width, hgt = screen->height;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // An inch is 25.4 mm and 96 pixels, so 1920 pixels give 1920 * 254 / 960 = 508.
        return w * 254 / 960;  // millimetres at 96 dpi
    case VERTSIZE:
        return hgt * 254 / 960;
    case HORZRES:
    case DESKTOPHORZRES:
        return w;
    case VERTRES:
    case DESKTOPVERTRES:
        return hgt;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMMARKERS:
        return 0;
    case NUMFONTS:
        return 0;
    case CURVECAPS:
        return 0x1FF;
    case LINECAPS:
        return 0xFE;
    case POLYGONALCAPS:
        return 0xFF;
    case TEXTCAPS:
        return 0x7807;
    case CLIPCAPS:
        return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
               RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of the two aspects: the root of 36 * 36 + 36 * 36 is 50.9, rounded to 51.
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case VREFRESH:
        return 60;
    default:
        return 0;
    }
}

// The copy counts its objects once more, so they stay in use after others are selected. Levels
// start at 1, which leaves 0 to mean failure.
int SaveDC(HDC h) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    Ref(dc->st, +1, dc);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest level: with 3 saved, -1 means 3 and -3 means
    // 1. Zero and numbers past either end fail with nothing changed.
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    while (static_cast<int>(dc->saved.size()) > level) {
        Ref(dc->saved.back(), -1, dc);
        dc->saved.pop_back();
    }
    // The current state gives up its references before it is overwritten, or its objects would
    // stay counted as selected.
    Ref(dc->st, -1, dc);
    dc->st = dc->saved.back();  // its references move with it
    dc->saved.pop_back();
    if (dc->memory) SetSurfaceFromBitmap(dc);
    dc->dirty = true;
    return TRUE;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return reinterpret_cast<HGDIOBJ>(dc->st.pen);
    case OBJ_BRUSH:
        return reinterpret_cast<HGDIOBJ>(dc->st.brush);
    case OBJ_FONT:
        return reinterpret_cast<HGDIOBJ>(dc->st.font);
    case OBJ_BITMAP:
        return dc->memory ? reinterpret_cast<HGDIOBJ>(dc->st.bitmap) : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// `o` is the object behind `obj`, looked up once by the caller: elements
// select their pens, brushes and fonts by the thousand.
template <class H>
HGDIOBJ Swap(H& slot, HGDIOBJ obj, Object* o) {
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(slot);
    if (old == obj) return old;
    if (Object* was = Lookup(old)) --was->selected;
    slot = reinterpret_cast<H>(obj);
    ++o->selected;
    return old;
}

}  // namespace

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    Object* o = Lookup(obj);
    if (!dc || !o) return nullptr;
    switch (o->kind) {
    case Kind::Pen:
        return Swap(dc->st.pen, obj, o);
    case Kind::Brush:
        return Swap(dc->st.brush, obj, o);
    case Kind::Font:
        return Swap(dc->st.font, obj, o);
    case Kind::Bitmap: {
        auto* b = static_cast<BitmapObj*>(o);
        if (!dc->memory) return nullptr;
        if (b->owner && b->owner != dc && !b->stock) return nullptr;  // selected into another DC
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(dc->st.bitmap);
        if (old == obj) return old;
        // A saved level may still hold the old bitmap; its count then stays above zero and this DC
        // remains its owner.
        if (auto* ob = Bmp(old)) {
            if (--ob->selected == 0) ob->owner = nullptr;
        }
        dc->st.bitmap = reinterpret_cast<HBITMAP>(obj);
        ++b->selected;
        b->owner = dc;
        SetSurfaceFromBitmap(dc);
        return old;
    }
    case Kind::Region: {
        // A region is copied into the clip, not held, so no count changes; the result is the kind
        // of clip that came out, not a previous handle.
        int r = SelectClipRgn(h, reinterpret_cast<HRGN>(obj));
        return r == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(r));
    }
    default:
        return nullptr;
    }
}

// ---- attributes ----
#define DC_OR(ret)     \
    GDI_LOCK;          \
    DcObj* dc = Dc(h); \
    if (!dc) return ret

// The swap leaves the old value in the parameter, which is then returned; other setters below do
// the same. A mode out of range returns 0 and changes nothing.
int SetROP2(HDC h, int rop) {
    DC_OR(0);
    if (rop < R2_BLACK || rop > R2_WHITE) return 0;
    std::swap(dc->st.rop2, rop);
    return rop;
}
int GetROP2(HDC h) {
    DC_OR(0);
    return dc->st.rop2;
}
int SetBkMode(HDC h, int mode) {
    DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    std::swap(dc->st.bkMode, mode);
    return mode;
}
int GetBkMode(HDC h) {
    DC_OR(0);
    return dc->st.bkMode;
}
COLORREF SetBkColor(HDC h, COLORREF c) {
    DC_OR(CLR_INVALID);
    std::swap(dc->st.bk, c);
    return c;
}
COLORREF GetBkColor(HDC h) {
    DC_OR(CLR_INVALID);
    return dc->st.bk;
}
COLORREF SetTextColor(HDC h, COLORREF c) {
    DC_OR(CLR_INVALID);
    std::swap(dc->st.text, c);
    return c;
}
COLORREF GetTextColor(HDC h) {
    DC_OR(CLR_INVALID);
    return dc->st.text;
}
UINT SetTextAlign(HDC h, UINT align) {
    DC_OR(GDI_ERROR);
    std::swap(dc->st.textAlign, align);
    return align;
}
UINT GetTextAlign(HDC h) {
    DC_OR(GDI_ERROR);
    return dc->st.textAlign;
}
int SetStretchBltMode(HDC h, int mode) {
    DC_OR(0);
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    std::swap(dc->st.stretch, mode);
    return mode;
}
int GetStretchBltMode(HDC h) {
    DC_OR(0);
    return dc->st.stretch;
}
int SetPolyFillMode(HDC h, int mode) {
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING) return 0;
    std::swap(dc->st.polyFill, mode);
    return mode;
}
int GetPolyFillMode(HDC h) {
    DC_OR(0);
    return dc->st.polyFill;
}
BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.brushOrg;
    dc->st.brushOrg = POINT{x, y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC h, LPPOINT out) {
    DC_OR(FALSE);
    if (!out) return FALSE;
    *out = dc->st.brushOrg;
    return TRUE;
}
// Zero and negative spacings are legal, so failure is reported as 0x80000000. TextWidth adds the
// value to each character as it stands, without scaling.
int SetTextCharacterExtra(HDC h, int extra) {
    DC_OR(static_cast<int>(0x80000000));
    std::swap(dc->st.charExtra, extra);
    return extra;
}
int GetTextCharacterExtra(HDC h) {
    DC_OR(static_cast<int>(0x80000000));
    return dc->st.charExtra;
}
COLORREF SetDCBrushColor(HDC h, COLORREF c) {
    DC_OR(CLR_INVALID);
    std::swap(dc->st.dcBrush, c);
    return c;
}
COLORREF GetDCBrushColor(HDC h) {
    DC_OR(CLR_INVALID);
    return dc->st.dcBrush;
}
COLORREF SetDCPenColor(HDC h, COLORREF c) {
    DC_OR(CLR_INVALID);
    std::swap(dc->st.dcPen, c);
    return c;
}
COLORREF GetDCPenColor(HDC h) {
    DC_OR(CLR_INVALID);
    return dc->st.dcPen;
}

COLORREF GetNearestColor(HDC h, COLORREF c) {
    DC_OR(CLR_INVALID);
    // The top byte is no part of the colour channels and is cleared first. A monochrome bitmap
    // shows only two colours, so IsLight picks white or black.
    c &= 0x00FFFFFFu;
    if (dc->Mono()) return IsLight(c) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return c;
}

// ---- coordinates ----
int SetMapMode(HDC h, int mode) {
    DC_OR(0);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->st.mapMode;
    dc->st.mapMode = mode;
    // The fixed metric modes map to device pixels at 96 dpi, y upwards.
    switch (mode) {
    case MM_TEXT:
        dc->st.wExt = dc->st.vExt = SIZE{1, 1};
        break;
    // The metric modes follow the device's resolution (a printer's is not the screen's).
    case MM_LOMETRIC:
        // An inch is 254 units of 0.1 mm and covers as many pixels as the dpi; the modes below
        // likewise give their units per inch.
        dc->st.wExt = SIZE{254, 254};
        dc->st.vExt = SIZE{DcDpiX(dc), -DcDpiY(dc)};
        break;
    case MM_HIMETRIC:
        dc->st.wExt = SIZE{2540, 2540};
        dc->st.vExt = SIZE{DcDpiX(dc), -DcDpiY(dc)};
        break;
    case MM_LOENGLISH:
        dc->st.wExt = SIZE{100, 100};
        dc->st.vExt = SIZE{DcDpiX(dc), -DcDpiY(dc)};
        break;
    case MM_HIENGLISH:
        dc->st.wExt = SIZE{1000, 1000};
        dc->st.vExt = SIZE{DcDpiX(dc), -DcDpiY(dc)};
        break;
    case MM_TWIPS:
        dc->st.wExt = SIZE{1440, 1440};
        dc->st.vExt = SIZE{DcDpiX(dc), -DcDpiY(dc)};
        break;
    // MM_ISOTROPIC and MM_ANISOTROPIC start from the extents of the mode before; only in these two
    // do the extent setters change them.
    default:
        break;
    }
    return old;
}
int GetMapMode(HDC h) {
    DC_OR(0);
    return dc->st.mapMode;
}

// The clip needs no rebuild when an origin moves, as it is kept in device units, after the
// mapping.
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.vOrg;
    dc->st.vOrg = POINT{x, y};
    return TRUE;
}
BOOL GetViewportOrgEx(HDC h, LPPOINT out) {
    DC_OR(FALSE);
    if (!out) return FALSE;
    *out = dc->st.vOrg;
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.vOrg;
    dc->st.vOrg.x += dx;
    dc->st.vOrg.y += dy;
    return TRUE;
}
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.wOrg;
    dc->st.wOrg = POINT{x, y};
    return TRUE;
}
BOOL GetWindowOrgEx(HDC h, LPPOINT out) {
    DC_OR(FALSE);
    if (!out) return FALSE;
    *out = dc->st.wOrg;
    return TRUE;
}
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.wOrg;
    dc->st.wOrg.x += dx;
    dc->st.wOrg.y += dy;
    return TRUE;
}
// Outside the two free modes the call reports success but changes nothing. In MM_ISOTROPIC set the
// window extent first, because SetWindowExtEx does not fit the viewport to it again.
BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.vExt;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->st.vExt = SIZE{x, y};
    if (dc->st.mapMode == MM_ISOTROPIC) {
        // Same scale on both axes: the smaller one wins, signs kept.
        long long sx = static_cast<long long>(std::abs(x)) * std::abs(dc->st.wExt.cy);
        // The scales are compared by cross products, without fractions. With a window of 100 by
        // 100, asking for 300 by 200 gives 30000 against 20000, so x shrinks to 20000 / 100 = 200.
        long long sy = static_cast<long long>(std::abs(y)) * std::abs(dc->st.wExt.cx);
        if (sx < sy) {
            int ny = static_cast<int>(sx / std::max(1, std::abs(dc->st.wExt.cx)));
            dc->st.vExt.cy = y < 0 ? -ny : ny;
        } else if (sy < sx) {
            int nx = static_cast<int>(sy / std::max(1, std::abs(dc->st.wExt.cy)));
            dc->st.vExt.cx = x < 0 ? -nx : nx;
        }
    }
    return TRUE;
}
BOOL GetViewportExtEx(HDC h, LPSIZE out) {
    DC_OR(FALSE);
    if (!out) return FALSE;
    *out = dc->st.vExt;
    return TRUE;
}
BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE old) {
    DC_OR(FALSE);
    if (old) *old = dc->st.wExt;
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->st.wExt = SIZE{x, y};
    return TRUE;
}
BOOL GetWindowExtEx(HDC h, LPSIZE out) {
    DC_OR(FALSE);
    if (!out) return FALSE;
    *out = dc->st.wExt;
    return TRUE;
}
BOOL LPtoDP(HDC h, LPPOINT pts, int count) {
    DC_OR(FALSE);
    if (!pts && count > 0) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = dc->ToDevice(pts[i].x, pts[i].y);
    return TRUE;
}
BOOL DPtoLP(HDC h, LPPOINT pts, int count) {
    DC_OR(FALSE);
    if (!pts && count > 0) return FALSE;
    const DcState& s = dc->st;
    for (int i = 0; i < count; ++i) {
        // Undoes ToDevice in reverse: viewport origin off, signed scale back, window origin on. In
        // MM_TWIPS at 96 dpi, y = -48 gives -48 * 1440 / -96 = 720. Fractions are cut off, so a
        // round trip may not return the same point.
        long long x = pts[i].x - s.vOrg.x, y = pts[i].y - s.vOrg.y;
        if (s.mapMode != MM_TEXT) {
            x = x * s.wExt.cx / s.vExt.cx;
            y = y * s.wExt.cy / s.vExt.cy;
        }
        pts[i] = POINT{static_cast<LONG>(x + s.wOrg.x), static_cast<LONG>(y + s.wOrg.y)};
    }
    return TRUE;
}
BOOL GetDCOrgEx(HDC h, LPPOINT out) {
    DC_OR(FALSE);
    if (!out) return FALSE;
    *out = dc->origin;
    return TRUE;
}

// ---- clipping ----
namespace {

// A flipped axis swaps the corners: in MM_LOMETRIC at 96 dpi with origins at 0, top 0 and bottom
// 254 map to 0 and -96, which are sorted to -96 and 0.
RECT DeviceRect(DcObj* dc, int l, int t, int r, int b) {
    POINT a = dc->ToDevice(l, t), c = dc->ToDevice(r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// The device-coordinate area of the DC itself: what "no clip region" means.
Region WholeDevice(DcObj* dc) {
    Region v = dc->visible;
    v.Offset(-dc->origin.x, -dc->origin.y);
    return v;
}

int ClipKind(DcObj* dc) { return dc->Clip().Kind(); }

}  // namespace

// The region is copied and read as device units, with no mapping, so later changes to the caller's
// region do not reach the clip. A null region goes only with RGN_COPY and removes the clip.
int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
    DC_OR(ERROR);
    if (!rgn) {
        if (mode != RGN_COPY) return ERROR;
        dc->st.hasClip = false;
        dc->st.clip = Region{};
        dc->dirty = true;
        return ClipKind(dc);
    }
    RegionObj* r = Rgn(rgn);
    if (!r || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) {
        dc->st.clip = r->rgn;
    } else {
        // With no clip set, the combination starts from the whole DC, so RGN_DIFF cuts a hole in
        // it rather than leaving nothing.
        Region cur = dc->st.hasClip ? std::move(dc->st.clip) : WholeDevice(dc);
        dc->st.clip = Region::Combine(std::move(cur), r->rgn, mode);
    }
    dc->st.hasClip = true;
    dc->dirty = true;
    return ClipKind(dc);
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

namespace {

// What a change does to the clip: a cut only takes from it, so the bounds
// kept for it still hold it; keeping part of it needs them worked out again.
enum class ClipChange { Cuts, Keeps };

// The clip region and the clip in surface coordinates changed the same way
// by one rectangle: the surface clip is the device clip moved by the origin
// and cut to the visible area, so cutting both by the rectangle keeps it so.
template <class Change>
int ChangeClip(DcObj* dc, const RECT& device, ClipChange kind, Change change) {
    if (!dc->st.hasClip) {
        dc->st.clip = WholeDevice(dc);
        dc->st.hasClip = true;
    }
    change(dc->st.clip, device);
    // A dirty surface clip need not be changed here: ClipKind below rebuilds it from the region
    // just changed.
    if (!dc->dirty) {
        RECT surface{device.left + dc->origin.x, device.top + dc->origin.y, device.right + dc->origin.x,
                     device.bottom + dc->origin.y};
        // When st.clip doubles as the surface clip, the change above has already reached it.
        if (!dc->effectiveIsClip) change(dc->effective, surface);
        if (kind == ClipChange::Keeps) {
            dc->ClipChanged();
            // A clip kept to what shows is the surface clip itself from now
            // on, as when it is made from scratch: the cuts that follow (a
            // paint makes thousands) are then made once, not twice.
            if (!dc->effectiveIsClip && dc->origin.x == 0 && dc->origin.y == 0 && dc->effective == dc->st.clip) {
                dc->effective = Region{};
                dc->effectiveIsClip = true;
            }
        }
    }
    return ClipKind(dc);
}

}  // namespace

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
    DC_OR(ERROR);
    return ChangeClip(dc, DeviceRect(dc, left, top, right, bottom), ClipChange::Keeps,
                      [](Region& r, const RECT& c) { r.Intersect(c); });
}

// Passed as a cut, so the kept bounds are not worked out anew and may be larger than what is left.
int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
    DC_OR(ERROR);
    return ChangeClip(dc, DeviceRect(dc, left, top, right, bottom), ClipChange::Cuts,
                      [](Region& r, const RECT& c) { r.Subtract(c); });
}

int OffsetClipRgn(HDC h, int dx, int dy) {
    DC_OR(ERROR);
    if (dc->st.hasClip) {
        // The move is a distance, so it is scaled without the origins.
        dc->st.clip.Offset(dc->ScaleX(dx), dc->ScaleY(dy));
        dc->dirty = true;
    }
    return ClipKind(dc);
}

int GetClipBox(HDC h, LPRECT box) {
    DC_OR(ERROR);
    if (!box) return ERROR;
    const Region& c = dc->Clip();
    RECT r = c.Box();
    if (c.Empty()) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Back to logical coordinates.
    POINT pts[2] = {{r.left - dc->origin.x, r.top - dc->origin.y}, {r.right - dc->origin.x, r.bottom - dc->origin.y}};
    // DPtoLP takes GDI_LOCK again while it is held here, so the lock has to allow nesting. A
    // flipped axis returns the corners swapped, hence the sorting after it.
    DPtoLP(h, pts, 2);
    *box = RECT{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                std::max(pts[0].y, pts[1].y)};
    return c.Kind();
}

// Copies only the region the program set, in device units, not cut to the visible area. 1 means
// copied, 0 no clip with rgn left as it was, -1 a bad handle.
int GetClipRgn(HDC h, HRGN rgn) {
    DC_OR(-1);
    RegionObj* r = Rgn(rgn);
    if (!r) return -1;
    if (!dc->st.hasClip) return 0;
    r->rgn = dc->st.clip;
    return 1;
}

// A bad DC gives -1, distinct from the FALSE of a point that is clipped away.
BOOL PtVisible(HDC h, int x, int y) {
    DC_OR(-1);
    POINT p = dc->ToSurface(x, y);
    return dc->Clip().Contains(p.x, p.y) ? TRUE : FALSE;
}

// True if some part of the rectangle shows. The test is made in surface units, hence the origin
// added to the device rectangle.
BOOL RectVisible(HDC h, const RECT* rect) {
    DC_OR(FALSE);
    if (!rect) return FALSE;
    RECT d = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    d.left += dc->origin.x;
    d.right += dc->origin.x;
    d.top += dc->origin.y;
    d.bottom += dc->origin.y;
    return dc->Clip().Intersects(d) ? TRUE : FALSE;
}

// The shorthand above is for this file only.
#undef DC_OR
