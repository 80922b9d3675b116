// The handle registry, stock objects, pens and brushes, object selection and
// the raster operations every drawing call ends in.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GdiInternal.h"
#include "win/winguicount.h"

namespace gdi {

std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}

namespace {
std::unordered_set<const Object*>& Live() {
    static auto* s = new std::unordered_set<const Object*>;
    return *s;
}

// Moved on when an object goes that a thread other than the one deleting it
// may have kept a look-up of: those threads' look-ups are all dropped, since
// a new object may take the gone one's address. An object only the deleting
// thread kept is forgotten in that thread's own slot, and everything else
// every thread kept stays good: painting code makes and deletes brushes and
// memory DCs row by row, and would otherwise lose its look-ups of the DC it
// draws into, its fonts and its bitmaps many times a paint.
std::atomic<std::uint64_t> theLiveEpoch{1};

// The objects a thread looked up last, by handle: a drawing call looks up its
// DC and what is selected in it, the same few objects call after call.
struct KeptLookup {
    const void* handle = nullptr;
    Object* object = nullptr;
    std::uint64_t epoch = 0;  // epochs start at 1: an entry never kept matches nothing
};
// A paint selects a dozen pens, brushes and fonts into its DC by turns;
// with a handful of slots they would keep throwing each other out. Each
// slot holds two look-ups: handles fall on slots by their address, which
// changes from run to run, and two that share one (two bitmaps an image
// list draws from by turns for every icon) would otherwise miss at every
// call.
constexpr std::size_t kKeptSlots = 128;  // a power of two
constexpr int kObjectAlignment = 4;      // objects are allocated 16 bytes apart at least
constexpr int kFoldShift = 7;            // the slot bits above the first are folded in
struct KeptSlot {
    KeptLookup recent, older;
};
struct ThreadLookups {
    KeptSlot slots[kKeptSlots];
    std::uint32_t thread = Object::kKeptByNone;  // this thread's number in Object::keptBy, once it has one
    std::uint64_t fromSet = 0;                   // look-ups the slots did not answer
};
thread_local ThreadLookups theLookups;

KeptSlot& SlotOf(ThreadLookups& mine, const void* handle) {
    std::uintptr_t h = reinterpret_cast<std::uintptr_t>(handle) >> kObjectAlignment;
    return mine.slots[(h ^ (h >> kFoldShift)) & (kKeptSlots - 1)];
}

// Numbers are given to threads once each, never again: a dead thread's
// number left on an object only makes its deletion move the epoch on. Were
// they ever to run out, later threads would count as several.
std::atomic<std::uint32_t> theLastThread{0};

std::uint32_t ThreadNumber(ThreadLookups& mine) {
    if (mine.thread == Object::kKeptByNone) {
        std::uint32_t n = theLastThread.load(std::memory_order_relaxed);
        do {
            if (n + 1 >= Object::kKeptBySeveral) return mine.thread = Object::kKeptBySeveral;
        } while (!theLastThread.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
        mine.thread = n + 1;
    }
    return mine.thread;
}

// Keeps this thread's look-up of a live object, noting on the object which
// thread's slots may hold it (under the GDI lock, as every look-up).
Object* Keep(ThreadLookups& mine, const void* handle, Object* obj, std::uint64_t epoch) {
    const std::uint32_t me = ThreadNumber(mine);
    if (obj->keptBy == Object::kKeptByNone)
        obj->keptBy = me;
    else if (obj->keptBy != me)
        obj->keptBy = Object::kKeptBySeveral;
    KeptSlot& slot = SlotOf(mine, handle);
    if (slot.recent.handle != handle) slot.older = slot.recent;  // an out-of-date look-up of it goes too
    slot.recent = KeptLookup{handle, obj, epoch};
    return obj;
}

// After this no thread finds the object: a new one may take its address.
void Forget(const Object* obj) {
    if (obj->keptBy == Object::kKeptByNone) return;
    ThreadLookups& mine = theLookups;
    if (obj->keptBy == mine.thread && mine.thread != Object::kKeptBySeveral) {
        KeptSlot& slot = SlotOf(mine, obj);
        for (KeptLookup* kept : {&slot.recent, &slot.older})
            if (kept->handle == obj) *kept = KeptLookup{};
        return;
    }
    theLiveEpoch.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace

HGDIOBJ Register(Object* obj) {
    Live().insert(obj);
    // No thread has looked the new object up (a copy of another object
    // carries the other's keptBy); the thread that makes it mostly draws
    // with it next.
    obj->keptBy = Object::kKeptByNone;
    Keep(theLookups, obj, obj, theLiveEpoch.load(std::memory_order_acquire));
    return reinterpret_cast<HGDIOBJ>(obj);
}

Object* Lookup(const void* handle) {
    if (!handle) return nullptr;
    const std::uint64_t epoch = theLiveEpoch.load(std::memory_order_acquire);
    ThreadLookups& mine = theLookups;
    const KeptSlot& slot = SlotOf(mine, handle);
    if (slot.recent.handle == handle && slot.recent.epoch == epoch) return slot.recent.object;
    if (slot.older.handle == handle && slot.older.epoch == epoch) return slot.older.object;
    ++mine.fromSet;
    auto& live = Live();
    auto it = live.find(static_cast<const Object*>(handle));
    if (it == live.end()) return nullptr;
    return Keep(mine, handle, const_cast<Object*>(*it), epoch);
}

std::uint64_t LookupsFromSet() { return theLookups.fromSet; }

// The live objects of one family: icons (and cursors) or the others.
DWORD CountLive(bool icons) {
    std::lock_guard<std::recursive_mutex> g(Mutex());
    DWORD n = 0;
    for (const Object* o : Live())
        if (!o->stock && (o->kind == Kind::Icon) == icons) ++n;
    return n;
}

void Unregister(Object* obj) {
    Live().erase(obj);
    Forget(obj);
    delete obj;
}

std::uint32_t DcPixel(const DcObj* dc, COLORREF c) {
    if ((c >> 24) != 0) c &= 0x00FFFFFFu;  // palette-relative forms
    if (dc && dc->Mono()) return IsLight(c) ? 0xFFFFFFu : 0u;
    return ToPixel(c);
}

std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d) {
    switch (rop) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(p | d);
    case R2_MASKNOTPEN:
        return ~p & d;
    case R2_NOTCOPYPEN:
        return ~p;
    case R2_MASKPENNOT:
        return p & ~d;
    case R2_NOT:
        return ~d;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOTMASKPEN:
        return ~(p & d);
    case R2_MASKPEN:
        return p & d;
    case R2_NOTXORPEN:
        return ~(p ^ d);
    case R2_NOP:
        return d;
    case R2_MERGENOTPEN:
        return ~p | d;
    case R2_MERGEPEN:
        return p | d;
    case R2_WHITE:
        return 0xFFFFFFFFu;
    case R2_MERGEPENNOT:
        return p | ~d;
    default:
        return p;  // R2_COPYPEN
    }
}

std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (rop) {
    case SRCCOPY:
        return s;
    case SRCAND:
        return s & d;
    case SRCINVERT:
        return s ^ d;
    case SRCPAINT:
        return s | d;
    case PATCOPY:
        return p;
    case PATINVERT:
        return p ^ d;
    case DSTINVERT:
        return ~d;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFFFFu;
    case NOTSRCCOPY:
        return ~s;
    case MERGECOPY:
        return p & s;
    case MERGEPAINT:
        return ~s | d;
    case SRCERASE:
        return s & ~d;
    case NOTSRCERASE:
        return ~(s | d);
    default:
        break;
    }
    // The operation's index byte is the truth table over (pattern, source, destination).
    unsigned table = (rop >> 16) & 0xFFu;
    std::uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        std::uint32_t t = (i & 4) ? p : ~p;
        t &= (i & 2) ? s : ~s;
        t &= (i & 1) ? d : ~d;
        out |= t;
    }
    return out;
}

namespace {

// Hatch patterns, 8x8, one byte per row (bit 7 = leftmost pixel).
const std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

}  // namespace

Paint PenPaint(DcObj* dc, COLORREF color) {
    Paint p;
    p.rop2 = dc->st.rop2;
    p.color = DcPixel(dc, color);
    return p;
}

Paint BrushPaint(DcObj* dc, BrushObj* b, int rop2) {
    Paint p;
    p.rop2 = rop2;
    if (!b || b->style == BS_NULL) {
        p.none = true;
        return p;
    }
    p.ox = dc->origin.x + dc->st.brushOrg.x;
    p.oy = dc->origin.y + dc->st.brushOrg.y;
    if (b->style == BS_HATCHED) {
        p.pattern = true;
        p.pw = p.ph = 8;
        p.patStore.resize(64);
        std::uint32_t fg = DcPixel(dc, b->color), bg = DcPixel(dc, dc->st.bk);
        bool opaque = dc->st.bkMode == OPAQUE;
        if (!opaque) p.maskStore.assign(64, 0);
        const std::uint8_t* h = kHatch[std::clamp(b->hatch, 0, 5)];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = (h[y] >> (7 - x)) & 1;
                p.patStore[y * 8 + x] = on ? fg : bg;
                if (!opaque) p.maskStore[y * 8 + x] = on ? 1 : 0;
            }
        p.pat = p.patStore.data();
        if (!opaque) p.patMask = p.maskStore.data();
        return p;
    }
    if ((b->style == BS_PATTERN || b->style == BS_DIBPATTERN || b->style == BS_DIBPATTERNPT) && b->pw > 0) {
        p.pattern = true;
        p.pw = b->pw;
        p.ph = b->ph;
        if (b->mono || dc->Mono()) {
            std::uint32_t fg = DcPixel(dc, dc->st.text), bg = DcPixel(dc, dc->st.bk);
            p.patStore.resize(b->pattern.size());
            for (std::size_t i = 0; i < b->pattern.size(); ++i) {
                std::uint32_t v = b->pattern[i] & 0xFFFFFFu;
                if (b->mono)
                    p.patStore[i] = v ? bg : fg;
                else
                    p.patStore[i] = DcPixel(dc, ToColor(v));
            }
            p.pat = p.patStore.data();
        } else {
            p.pat = b->pattern.data();
        }
        return p;
    }
    p.color = DcPixel(dc, b->dcBrush ? dc->st.dcBrush : b->color);
    return p;
}

namespace {

// The span [x0, x1) of row y, cut to the intervals of the clip's band that
// holds the row.
// An operation whose result is the same over any destination: a span of it
// is one fill (clearing a bitmap with BLACKNESS went pixel by pixel).
bool IgnoresDestination(int rop2) {
    return rop2 == R2_COPYPEN || rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOTCOPYPEN;
}

// Pixels [a, b) of row y, all inside the clip.
void PaintInterval(std::uint32_t* row, int y, int a, int b, const Paint& p) {
    if (!p.pattern) {
        if (IgnoresDestination(p.rop2)) {
            if (b > a) winsys::FillPixels(row + a, static_cast<std::size_t>(b - a), Rop2(p.rop2, p.color, 0));
        } else {
            for (int x = a; x < b; ++x) row[x] = Rop2(p.rop2, p.color, row[x]);
        }
        return;
    }
    if (!p.patMask) {
        // The pattern's row is the same along the span and its column steps
        // by one: no division a pixel (scroll bar tracks are long dithers).
        int py = (y - p.oy) % p.ph, px = (a - p.ox) % p.pw;
        if (py < 0) py += p.ph;
        if (px < 0) px += p.pw;
        const std::uint32_t* pat = p.pat + static_cast<std::ptrdiff_t>(py) * p.pw;
        for (int x = a; x < b; ++x) {
            row[x] = p.rop2 == R2_COPYPEN ? pat[px] : Rop2(p.rop2, pat[px], row[x]);
            if (++px == p.pw) px = 0;
        }
        return;
    }
    for (int x = a; x < b; ++x) {
        if (p.patMask) {
            int px = (x - p.ox) % p.pw, py = (y - p.oy) % p.ph;
            if (px < 0) px += p.pw;
            if (py < 0) py += p.ph;
            if (!p.patMask[py * p.pw + px]) continue;
        }
        row[x] = Rop2(p.rop2, p.At(x, y), row[x]);
    }
}

void FillSpanIn(const Band& band, std::uint32_t* row, int y, int x0, int x1, const Paint& p) {
    // A clip with many holes has many intervals a row: only those the span meets.
    for (std::size_t i = 2 * FirstEndingAfter(band, x0); i < band.xs.size() && band.xs[i] < x1; i += 2) {
        int a = std::max(x0, band.xs[i]), b = std::min(x1, band.xs[i + 1]);
        if (a < b) PaintInterval(row, y, a, b, p);
    }
}

bool BandHolds(const Band& band, int x) {
    std::size_t k = 2 * FirstEndingAfter(band, x);
    return k < band.xs.size() && band.xs[k] <= x;
}

}  // namespace

void FillSpan(DcObj* dc, int y, int x0, int x1, const Paint& p) {
    if (p.none || x0 >= x1) return;
    const Band* band = dc->Clip().BandAt(y);
    if (band) FillSpanIn(*band, dc->surface->Row(y), y, x0, x1, p);
}

void FillColumn(DcObj* dc, int x, int y0, int y1, const Paint& p) {
    if (p.none) return;
    const Region& clip = dc->Clip();
    const std::vector<Band>& bands = clip.bands;
    // The bands from the first that ends below y0 (mostly the band of the
    // call before); whether x lies inside is the same on all rows of a band.
    auto band = bands.begin();
    if (const Band* at = clip.BandAt(y0))
        band += at - bands.data();
    else
        band = std::upper_bound(bands.begin(), bands.end(), y0, [](int v, const Band& b) { return v < b.bottom; });
    for (; band != bands.end() && band->top < y1; ++band) {
        if (!BandHolds(*band, x)) continue;
        for (int y = std::max(y0, band->top), end = std::min(y1, band->bottom); y < end; ++y)
            PaintInterval(dc->surface->Row(y), y, x, x + 1, p);
    }
}

namespace {

// Rows [y, end) of intervals xs[0, n) (x0, x1 pairs), all inside clip band
// `clip`, with a brush that differs from pixel to pixel.
void FillRunPatterned(DcObj* dc, const int* xs, std::size_t n, const Band& clip, int y, int end, const Paint& p) {
    for (; y < end; ++y) {
        std::uint32_t* row = dc->surface->Row(y);
        for (std::size_t i = 0; i < n; i += 2)
            if (xs[i] < xs[i + 1]) FillSpanIn(clip, row, y, xs[i], xs[i + 1], p);
    }
}

// The same with one colour: the pieces left by the clip are the same on
// every row of the run and are found once.
void FillRunSolid(DcObj* dc, const int* xs, std::size_t n, const Band& clip, int y, int end, const Paint& p,
                  std::vector<std::pair<int, int>>& pieces) {
    pieces.clear();
    for (std::size_t i = 0; i < n; i += 2) {
        const std::vector<int>& cx = clip.xs;
        for (std::size_t k = 2 * FirstEndingAfter(clip, xs[i]); k < cx.size() && cx[k] < xs[i + 1]; k += 2) {
            int a = std::max(xs[i], cx[k]), z = std::min(xs[i + 1], cx[k + 1]);
            if (a < z) pieces.push_back({a, z});
        }
    }
    const bool plain = IgnoresDestination(p.rop2);
    const std::uint32_t color = plain ? Rop2(p.rop2, p.color, 0) : p.color;
    for (; y < end; ++y) {
        std::uint32_t* row = dc->surface->Row(y);
        for (const auto& [a, z] : pieces) {
            if (plain) {
                winsys::FillPixels(row + a, static_cast<std::size_t>(z - a), color);
            } else {
                for (int x = a; x < z; ++x) row[x] = Rop2(p.rop2, p.color, row[x]);
            }
        }
    }
}

// Rows [top, bottom) of intervals xs[0, n), cut by the clip. The clip's bands
// are walked beside the rows from `band` on (answered for the next rows
// below): the rows between two changes of either are cut by the same
// intervals. The pieces' room is kept from call to call: rectangles and
// frames are filled by the thousand.
std::vector<Band>::const_iterator FillRows(DcObj* dc, int top, int bottom, const int* xs, std::size_t n,
                                           std::vector<Band>::const_iterator band, const Paint& p) {
    const std::vector<Band>& clipBands = dc->Clip().bands;
    thread_local std::vector<std::pair<int, int>> pieces;
    int y = top;
    while (y < bottom) {
        band = std::upper_bound(band, clipBands.end(), y, [](int v, const Band& c) { return v < c.bottom; });
        if (band == clipBands.end()) return band;
        if (band->top > y) {
            y = band->top;  // a gap in the clip
            continue;
        }
        int end = std::min(bottom, band->bottom);
        if (p.pattern)
            FillRunPatterned(dc, xs, n, *band, y, end, p);
        else
            FillRunSolid(dc, xs, n, *band, y, end, p, pieces);
        y = end;
    }
    return band;
}

}  // namespace

void FillRegion(DcObj* dc, const Region& r, const Paint& p) {
    const Region& clip = dc->Clip();
    if (p.none || clip.Empty()) return;
    auto band = clip.bands.begin();
    for (const Band& b : r.bands) {
        band = FillRows(dc, b.top, b.bottom, b.xs.data(), b.xs.size(), band, p);
        if (band == clip.bands.end()) return;
    }
}

void FillArea(DcObj* dc, const RECT& r, const Paint& p) {
    const Region& clip = dc->Clip();
    if (p.none || clip.Empty()) return;
    int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    if (left == right) return;
    const int xs[2] = {left, right};
    FillRows(dc, std::min(r.top, r.bottom), std::max(r.top, r.bottom), xs, 2, clip.bands.begin(), p);
}

Scope::Scope(DcObj* dc) : bmp_(dc ? dc->Bitmap() : nullptr) {
    if (bmp_ && bmp_->dib && !bmp_->direct)
        bmp_->Pull();
    else
        bmp_ = nullptr;
}

Scope::~Scope() {
    if (bmp_) bmp_->Push();
}

}  // namespace gdi

using namespace gdi;

namespace {

const COLORREF kSysColors[31] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(180, 180, 180),  // 25
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};
constexpr int kSysColorCount = 31;

template <class T>
T* MakeStock(T* o) {
    o->stock = true;
    Register(o);
    return o;
}

struct Stock {
    HGDIOBJ objects[20] = {};
    HBRUSH sysBrushes[kSysColorCount] = {};
    HBITMAP defaultBitmap = nullptr;
    Stock() {
        auto brush = [](COLORREF c, UINT style = BS_SOLID) {
            auto* b = MakeStock(new BrushObj);
            b->color = c;
            b->style = style;
            return reinterpret_cast<HGDIOBJ>(b);
        };
        auto pen = [](COLORREF c, UINT style = PS_SOLID) {
            auto* p = MakeStock(new PenObj);
            p->color = c;
            p->style = style;
            return reinterpret_cast<HGDIOBJ>(p);
        };
        auto font = [](const char* face, LONG height, LONG weight, BYTE pitch) {
            auto* f = MakeStock(new FontObj);
            f->lf.lfHeight = height;
            f->lf.lfWeight = weight;
            f->lf.lfCharSet = ANSI_CHARSET;
            f->lf.lfPitchAndFamily = pitch;
            std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
            return reinterpret_cast<HGDIOBJ>(f);
        };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        objects[NULL_BRUSH] = brush(0, BS_NULL);
        objects[WHITE_PEN] = pen(RGB(255, 255, 255));
        objects[BLACK_PEN] = pen(RGB(0, 0, 0));
        objects[NULL_PEN] = pen(0, PS_NULL);
        objects[OEM_FIXED_FONT] = font("Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objects[ANSI_FIXED_FONT] = font("Courier New", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objects[ANSI_VAR_FONT] = font("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        objects[SYSTEM_FONT] = font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        objects[DEVICE_DEFAULT_FONT] = font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        objects[SYSTEM_FIXED_FONT] = font("Courier New", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objects[DEFAULT_GUI_FONT] = font("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        auto* dcb = static_cast<BrushObj*>(Lookup(brush(RGB(255, 255, 255))));
        dcb->dcBrush = true;
        objects[DC_BRUSH] = reinterpret_cast<HGDIOBJ>(static_cast<Object*>(dcb));
        auto* dcp = static_cast<PenObj*>(Lookup(pen(RGB(0, 0, 0))));
        dcp->dcPen = true;
        objects[DC_PEN] = reinterpret_cast<HGDIOBJ>(static_cast<Object*>(dcp));
        for (int i = 0; i < kSysColorCount; ++i) sysBrushes[i] = reinterpret_cast<HBRUSH>(brush(kSysColors[i]));
        auto* bm = MakeStock(new BitmapObj);
        bm->bpp = 1;
        bm->surf.Allocate(1, 1);
        bm->surf.bits[0] = 0;
        defaultBitmap = reinterpret_cast<HBITMAP>(static_cast<Object*>(bm));
    }
};

Stock& TheStock() {
    static Stock* s = new Stock;
    return *s;
}

}  // namespace

namespace gdi {

HBITMAP DefaultBitmap() { return TheStock().defaultBitmap; }

BrushObj* BrushArg(HBRUSH h) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (v >= 1 && v <= static_cast<std::uintptr_t>(kSysColorCount)) return Brush(TheStock().sysBrushes[v - 1]);
    return Brush(h);
}

}  // namespace gdi

DWORD GetSysColor(int index) {
    if (index < 0 || index >= kSysColorCount) return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    GDI_LOCK;
    if (index < 0 || index >= kSysColorCount) return nullptr;
    return TheStock().sysBrushes[index];
}

HGDIOBJ GetStockObject(int index) {
    GDI_LOCK;
    if (index < 0 || index >= 20) return nullptr;
    return TheStock().objects[index];
}

DWORD GetObjectType(HGDIOBJ obj) {
    GDI_LOCK;
    Object* o = Lookup(obj);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Pen:
        return static_cast<PenObj*>(o)->extended ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Dc:
        return static_cast<DcObj*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Region:
        return OBJ_REGION;
    default:
        return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF color) {
    GDI_LOCK;
    UINT known = PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK;
    if (style < 0 || (static_cast<UINT>(style) & ~known) || (static_cast<UINT>(style) & PS_STYLE_MASK) > PS_ALTERNATE)
        return nullptr;
    auto* p = new PenObj;
    p->style = static_cast<UINT>(style);
    p->width = width < 1 ? 1 : width;
    // Styled cosmetic pens are one pixel wide; wider ones draw solid.
    if (p->width > 1 && p->Style() >= PS_DASH && p->Style() <= PS_DASHDOTDOT) p->style = PS_SOLID;
    p->color = color;
    return reinterpret_cast<HPEN>(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    GDI_LOCK;
    if (!brush || (styleCount && !styles)) return nullptr;
    if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
    auto* p = new PenObj;
    p->style = style;
    p->width = width < 1 ? 1 : static_cast<int>(width);
    p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    if (brush->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    if (p->width > 1 && p->Style() != PS_NULL && p->Style() != PS_INSIDEFRAME) p->style &= ~PS_STYLE_MASK;
    p->extended = true;
    return reinterpret_cast<HPEN>(Register(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GDI_LOCK;
    auto* b = new BrushObj;
    b->color = color;
    return reinterpret_cast<HBRUSH>(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    GDI_LOCK;
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto* b = new BrushObj;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    return reinterpret_cast<HBRUSH>(Register(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GDI_LOCK;
    BitmapObj* bm = Bmp(bitmap);
    if (!bm || bm->surf.width <= 0 || bm->surf.height <= 0) return nullptr;
    if (bm->dib && !bm->direct) bm->Pull();
    auto* b = new BrushObj;
    b->style = BS_PATTERN;
    b->pw = bm->surf.width;
    b->ph = bm->surf.height;
    b->mono = bm->Mono();
    b->pattern.resize(static_cast<std::size_t>(b->pw) * b->ph);
    for (int y = 0; y < b->ph; ++y)
        std::memcpy(&b->pattern[static_cast<std::size_t>(y) * b->pw], bm->surf.Row(y),
                    static_cast<std::size_t>(b->pw) * 4);
    return reinterpret_cast<HBRUSH>(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
        GDI_LOCK;
        auto* b = new BrushObj;
        b->style = BS_NULL;
        return reinterpret_cast<HBRUSH>(Register(b));
    }
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ obj) {
    GDI_LOCK;
    Object* o = Lookup(obj);
    if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon) return FALSE;
    if (o->stock) return TRUE;          // stock objects outlive every caller
    if (o->selected > 0) return FALSE;  // still selected into a DC
    Unregister(o);
    return TRUE;
}

BOOL GdiFlush() { return TRUE; }

DWORD GetGuiResources(HANDLE, DWORD flags) {
    if (flags != GR_GDIOBJECTS && flags != GR_USEROBJECTS) return 0;
    return gdi::CountLive(flags == GR_USEROBJECTS);
}

int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
    GDI_LOCK;
    Object* o = Lookup(obj);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Pen: {
        auto* p = static_cast<PenObj*>(o);
        if (p->extended) {
            if (!out) return static_cast<int>(sizeof(EXTLOGPEN));
            if (size < static_cast<int>(sizeof(EXTLOGPEN))) return 0;
            EXTLOGPEN e{};
            e.elpPenStyle = p->style;
            e.elpWidth = static_cast<DWORD>(p->width);
            e.elpBrushStyle = p->Style() == PS_NULL ? BS_NULL : BS_SOLID;
            e.elpColor = p->color;
            std::memcpy(out, &e, sizeof e);
            return static_cast<int>(sizeof e);
        }
        if (!out) return static_cast<int>(sizeof(LOGPEN));
        if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        std::memcpy(out, &lp, sizeof lp);
        return static_cast<int>(sizeof lp);
    }
    case Kind::Brush: {
        auto* b = static_cast<BrushObj*>(o);
        if (!out) return static_cast<int>(sizeof(LOGBRUSH));
        if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        std::memcpy(out, &lb, sizeof lb);
        return static_cast<int>(sizeof lb);
    }
    case Kind::Font: {
        auto* f = static_cast<FontObj*>(o);
        if (!out) return static_cast<int>(sizeof(LOGFONTA));
        int n = std::min<int>(size, static_cast<int>(sizeof(LOGFONTA)));
        if (n <= 0) return 0;
        std::memcpy(out, &f->lf, static_cast<std::size_t>(n));
        return n;
    }
    case Kind::Bitmap: {
        auto* b = static_cast<BitmapObj*>(o);
        BITMAP bm{};
        bm.bmWidth = b->surf.width;
        bm.bmHeight = b->surf.height;
        bm.bmPlanes = static_cast<WORD>(b->planes);
        bm.bmBitsPixel = static_cast<WORD>(b->bpp);
        if (b->dib) {
            bm.bmWidthBytes = b->DibStride();
            bm.bmBits = b->dibMem.data();
        } else {
            bm.bmWidthBytes = ((b->surf.width * b->bpp + 15) / 16) * 2;
        }
        if (!out) return b->dib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
        if (b->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->bih;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(b->DibStride()) * static_cast<DWORD>(b->surf.height);
            std::memcpy(ds.dsBitfields, b->masks, sizeof ds.dsBitfields);
            std::memcpy(out, &ds, sizeof ds);
            return static_cast<int>(sizeof ds);
        }
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        std::memcpy(out, &bm, sizeof bm);
        return static_cast<int>(sizeof bm);
    }
    default:
        return 0;
    }
}
