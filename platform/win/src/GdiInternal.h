// What the drawing code shares inside the window system: the object records
// behind GDI handles, regions, device-context state and the raster helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Surface.h"
#include "win/wingdi.h"

namespace gdi {

// Every GDI entry point takes this lock: GDI objects are shared by all
// threads of the process (the render threads draw sprite text).
std::recursive_mutex& Mutex();
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiLock_(::gdi::Mutex())

// ---- regions: y-sorted bands of x-sorted, disjoint [x0, x1) intervals ----
struct Band {
    int top = 0, bottom = 0;
    std::vector<int> xs;  // x0, x1, x0, x1...
    // The interval found last in this band (an index into the pairs, checked
    // before use): the rows of a shape or a label are searched at the same
    // or the next interval again and again, in a clip with many holes.
    mutable std::size_t hint = 0;
};

// The first interval of a band's x0, x1 pairs that ends after x (as an
// index into the pairs); the pairs' count when none does.
std::size_t FirstEndingAfter(const std::vector<int>& xs, int x);
// The same for a band's intervals, looking at the one found last and the
// one after it before searching.
inline std::size_t FirstEndingAfter(const Band& band, int x) {
    const std::vector<int>& xs = band.xs;
    const std::size_t n = xs.size() / 2;
    // Interval k answers when it ends after x and the one before it does not.
    auto answers = [&xs, n, x](std::size_t k) {
        return k <= n && (k == n || xs[2 * k + 1] > x) && (k == 0 || xs[2 * k - 1] <= x);
    };
    const std::size_t k = band.hint;
    if (answers(k)) return k;
    if (answers(k + 1)) return band.hint = k + 1;
    return band.hint = FirstEndingAfter(xs, x);
}

class Region {
public:
    std::vector<Band> bands;

    static Region FromRect(int l, int t, int r, int b);
    static Region FromRect(const RECT& r) { return FromRect(r.left, r.top, r.right, r.bottom); }
    static Region FromRects(const std::vector<RECT>& rects);
    // The rectangle less the rectangle one pixel in from each edge: its
    // one-pixel frame, made without combining two regions when it has an inside.
    static Region FrameOf(const RECT& r);
    // Spans of a filled shape: rows[y - top] holds x0,x1 pairs (any order).
    static Region FromRows(int top, const std::vector<std::vector<int>>& rows);
    static Region Combine(const Region& a, const Region& b, int mode);
    // The same, taking over the bands of `a` that stay as they are.
    static Region Combine(Region&& a, const Region& b, int mode);
    // In place, touching only the bands the rectangle spans: a paint that
    // keeps many small areas from later drawing costs in proportion to them.
    void Subtract(const RECT& r);
    void Intersect(const RECT& r);
    // The part inside a rectangle, made from the bands it spans only.
    Region Within(const RECT& r) const;

    bool Empty() const { return bands.empty(); }
    RECT Box() const;
    int Kind() const;
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    std::vector<RECT> Rects() const;
    bool operator==(const Region& o) const;
    // The intervals of row y, or null.
    const Band* BandAt(int y) const;

private:
    // The band found last: lines and shapes are drawn a row or a pixel at
    // a time, mostly in the band of the call before.
    mutable std::size_t hint_ = 0;
};

// An edge of a filled polygon, from its upper end to its lower one; `dir`
// is +1 when it was drawn downwards, -1 upwards (winding fill).
struct PolygonEdge {
    POINT top, bottom;
    int dir;
};

// ---- objects behind handles ----
enum class Kind : int { Pen = 1, Brush = 2, Dc = 3, Palette = 5, Font = 6, Bitmap = 7, Region = 8, Icon = 100 };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selected = 0;  // how many DCs hold it selected
    // Which thread's look-up cache may hold it: none, one thread's number,
    // or several. The registry reads it when the object goes (GdiObjects.cpp).
    static constexpr std::uint32_t kKeptByNone = 0, kKeptBySeveral = 0xFFFFFFFFu;
    std::uint32_t keptBy = kKeptByNone;
};

struct PenObj : Object {
    PenObj() : Object(Kind::Pen) {}
    UINT style = PS_SOLID;  // full style word (type, caps, joins)
    int width = 1;
    COLORREF color = 0;
    bool extended = false;
    bool dcPen = false;  // DC_PEN: the DC's pen colour
    UINT Style() const { return style & PS_STYLE_MASK; }
};

struct BrushObj : Object {
    BrushObj() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool dcBrush = false;  // DC_BRUSH: the DC's brush colour
    // Pattern brushes: a copy of the bitmap; a monochrome one takes the DC's
    // text colour for black and background colour for white.
    std::vector<std::uint32_t> pattern;
    int pw = 0, ph = 0;
    bool mono = false;
};

struct FontFace;  // Font.cpp
struct FontObj : Object {
    FontObj() : Object(Kind::Font) {}
    LOGFONTA lf{};
    std::shared_ptr<FontFace> face;  // resolved on first use
    // The face at the size a scaling mapping mode asks for, and that size.
    std::shared_ptr<FontFace> scaled;
    LONG scaledHeight = 0, scaledWidth = 0;
};

struct BitmapObj : Object {
    BitmapObj() : Object(Kind::Bitmap) {}
    winsys::Surface surf;  // always 32 bits per pixel
    int bpp = 32;          // what the bitmap claims to be
    int planes = 1;
    bool dib = false;
    // DIB sections: the caller-visible memory and its description. A 32-bit
    // BI_RGB section is the surface itself; other formats are converted
    // in and out around every drawing call.
    BITMAPINFOHEADER bih{};
    std::vector<RGBQUAD> colors;
    DWORD masks[3] = {0, 0, 0};
    std::vector<std::uint8_t> dibMem;
    bool direct = false;
    SIZE dimension{0, 0};
    const void* owner = nullptr;  // the DC it is selected into (a bitmap has one at most)
    bool Mono() const { return bpp == 1; }
    int DibStride() const { return ((bih.biWidth * bih.biBitCount + 31) / 32) * 4; }
    void Pull();  // section memory -> surface
    void Push();  // surface -> section memory
};

struct RegionObj : Object {
    RegionObj() : Object(Kind::Region) {}
    Region rgn;
};

struct IconObj : Object {
    IconObj() : Object(Kind::Icon) {}
    BOOL isIcon = TRUE;
    DWORD hotX = 0, hotY = 0;
    int width = 0, height = 0;
    std::vector<std::uint32_t> color;    // 0x00RRGGBB; empty for a monochrome icon
    std::vector<std::uint32_t> xorMono;  // monochrome icons: the XOR half
    std::vector<std::uint8_t> mask;      // 1 = keep the screen
};

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF text = 0x000000, bk = 0xFFFFFF;
    COLORREF dcBrush = 0xFFFFFF, dcPen = 0x000000;
    int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretch = BLACKONWHITE, polyFill = ALTERNATE;
    UINT textAlign = 0;
    int charExtra = 0;
    POINT brushOrg{0, 0}, cur{0, 0};
    int mapMode = MM_TEXT;
    POINT wOrg{0, 0}, vOrg{0, 0};
    SIZE wExt{1, 1}, vExt{1, 1};
    bool hasClip = false;
    Region clip;  // device coordinates
};

struct PrintJob;  // print/PrintJob.cpp

struct DcObj : Object {
    DcObj() : Object(Kind::Dc) {}
    bool memory = false;
    PrintJob* print = nullptr;  // printer DCs: their printer, document and page raster
    HWND hwnd = nullptr;
    winsys::Surface* surface = nullptr;
    POINT origin{0, 0};  // device (0,0) in surface coordinates
    Region visible;      // surface coordinates
    DcState st;
    std::vector<DcState> saved;
    // Clip in surface coordinates: visible, clip region and surface bounds.
    // When it is the clip region itself (device and surface coordinates the
    // same, the region inside what shows) it is not kept twice: Clip()
    // answers st.clip, and a paint that cuts thousands of areas out of the
    // clip cuts each once.
    Region effective;
    bool effectiveIsClip = false;
    bool dirty = true;
    const Region& Clip();
    // Bounds that hold Clip(): every line and shape asks for them to skip
    // what lies outside, and a clip with many holes has many bands to walk.
    // Worked out when the clip is made or kept to less, and kept through
    // cuts into it (then they may be wider than the clip: drawing clips).
    const RECT& ClipBounds();
    // Whatever changes `effective` in place says so here.
    void ClipChanged() { boxKnown_ = false; }
    // For a clip put back as it was: the bounds kept for it.
    struct KeptBox {
        RECT box;
        bool known;
    };
    KeptBox KeepBox() const { return KeptBox{box_, boxKnown_}; }
    void PutBackBox(const KeptBox& k) {
        box_ = k.box;
        boxKnown_ = k.known;
    }
    BitmapObj* Bitmap() const;
    bool Mono() const;
    // Logical to device, and device to surface.
    POINT ToDevice(int x, int y) const;
    POINT ToSurface(int x, int y) const {
        POINT d = ToDevice(x, y);
        return {d.x + origin.x, d.y + origin.y};
    }
    int ScaleX(int v) const;
    int ScaleY(int v) const;
    // Device lengths back to logical ones (magnitudes).
    int LogicalX(int v) const;
    int LogicalY(int v) const;

private:
    RECT box_{0, 0, 0, 0};
    bool boxKnown_ = false;
};

// ---- printer DCs (print/PrintJob.cpp) ----
// A printer DC, or null when the names are not of a printer of this system.
HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode);
// A printer's answer to GetDeviceCaps; false for indexes it leaves to the defaults.
bool PrinterCaps(const PrintJob* job, int index, int* value);
// Before a printer DC goes: an open document is aborted, the job freed.
void ReleasePrintJob(DcObj* dc);
// Dots per inch of the DC's device (96 for the screen and memory).
int DcDpiX(const DcObj* dc);
int DcDpiY(const DcObj* dc);

// ---- handle registry ----
HGDIOBJ Register(Object* obj);  // takes ownership
// The live object behind a handle, or null; under the GDI lock. Looked up
// in the thread's cache first, then in the set of live objects.
Object* Lookup(const void* handle);
// How many of this thread's look-ups the cache did not answer (for tests).
std::uint64_t LookupsFromSet();
template <class T>
T* As(const void* handle, Kind k) {
    Object* o = Lookup(handle);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline DcObj* Dc(const void* h) { return As<DcObj>(h, Kind::Dc); }
inline PenObj* Pen(const void* h) { return As<PenObj>(h, Kind::Pen); }
inline BrushObj* Brush(const void* h) { return As<BrushObj>(h, Kind::Brush); }
inline FontObj* Font(const void* h) { return As<FontObj>(h, Kind::Font); }
inline BitmapObj* Bmp(const void* h) { return As<BitmapObj>(h, Kind::Bitmap); }
inline RegionObj* Rgn(const void* h) { return As<RegionObj>(h, Kind::Region); }
inline IconObj* Icon(const void* h) { return As<IconObj>(h, Kind::Icon); }
void Unregister(Object* obj);  // deletes it
DWORD CountLive(bool icons);   // the live icons, or the live other objects (stock ones aside)
HBITMAP DefaultBitmap();       // the 1x1 monochrome bitmap of a new memory DC
// Resolves a brush argument that may be a system colour index plus one.
BrushObj* BrushArg(HBRUSH h);

// ---- pixels ----
inline std::uint32_t ToPixel(COLORREF c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
inline COLORREF ToColor(std::uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }
inline bool IsLight(COLORREF c) { return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) >= 12750; }
// The pixel a colour becomes on this DC (monochrome targets hold only black and white).
std::uint32_t DcPixel(const DcObj* dc, COLORREF c);
std::uint32_t Rop2(int rop, std::uint32_t pen, std::uint32_t dst);
std::uint32_t Rop3(DWORD rop, std::uint32_t pat, std::uint32_t src, std::uint32_t dst);

// What a span is painted with: a colour, or a brush's pattern.
struct Paint {
    int rop2 = R2_COPYPEN;
    bool none = false;
    bool pattern = false;
    std::uint32_t color = 0;
    // pattern brushes (or hatches): pixels, size, origin in surface coords;
    // transparent pattern pixels (hatch background in TRANSPARENT mode) are skipped
    const std::uint32_t* pat = nullptr;
    const std::uint8_t* patMask = nullptr;
    int pw = 0, ph = 0, ox = 0, oy = 0;
    std::vector<std::uint32_t> patStore;
    std::vector<std::uint8_t> maskStore;
    std::uint32_t At(int x, int y) const {
        int px = (x - ox) % pw, py = (y - oy) % ph;
        if (px < 0) px += pw;
        if (py < 0) py += ph;
        return pat[py * pw + px];
    }
};
Paint BrushPaint(DcObj* dc, BrushObj* brush, int rop2);
Paint PenPaint(DcObj* dc, COLORREF color);
// Fills [x0, x1) of surface row y, clipped.
void FillSpan(DcObj* dc, int y, int x0, int x1, const Paint& p);
// Pixel x of rows [y0, y1), cut by the clip.
void FillColumn(DcObj* dc, int x, int y0, int y1, const Paint& p);
// Fills a region given in surface coordinates, clipped.
void FillRegion(DcObj* dc, const Region& r, const Paint& p);
// The same for a rectangle, without a region made of it.
void FillArea(DcObj* dc, const RECT& r, const Paint& p);

// Keeps DIB section memory and the drawing surface in step around a call.
class Scope {
public:
    explicit Scope(DcObj* dc);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    BitmapObj* bmp_;
};

// ---- text (Text.cpp / Font.cpp) ----
struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    std::vector<std::uint8_t> cov;
};
struct FontMetrics {
    TEXTMETRICA tm{};
    int underlinePos = 0, underlineThick = 1;  // below the baseline, in pixels
    int strikePos = 0, strikeThick = 1;        // above the baseline
};
FontFace* FaceOf(DcObj* dc);  // the selected font, resolved; null when no font file is found
const FontMetrics& Metrics(FontFace* f);
const Glyph* GlyphOf(FontFace* f, unsigned char ch);
const char* FaceName(FontFace* f);
int TextWidth(DcObj* dc, FontFace* f, const char* s, int n);
// Draws the glyphs of s with their baseline-left at surface point (x, y),
// in colour c, clipped; underline/strike-out as the font asks.
void DrawGlyphs(DcObj* dc, FontFace* f, int x, int y, const char* s, int n, COLORREF c, const int* dx);

// The limit text drawing is measured against: FreeType loading and rendering
// each glyph of s in the DC's font from scratch (no cache). Answers the sum
// of the coverage produced, so that the work cannot be skipped.
long RawGlyphRender(HDC dc, const char* s, int n);

// ---- icons and bitmaps helpers ----
// Blits a 32-bit image with a ROP onto a DC, clipped (surface coordinates).
void BlitImage(DcObj* dc, int x, int y, int w, int h, const std::uint32_t* img, int imgW, DWORD rop);
DcObj* NewMemoryDc();
void DeleteDcObj(DcObj* dc);

}  // namespace gdi
