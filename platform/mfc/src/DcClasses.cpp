// Device context classes: CDC and the window DCs.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "mfc/afxgdi.h"
#include "mfc/afxwnd.h"

namespace {

// Wraps GDI device contexts in CDC objects and maps each attached handle back to its object.
// Attach enters a handle in a process-wide map guarded by this mutex, and Detach takes it out
// again. FromHandle looks there first, then falls back to temporary wrappers kept per thread,
// which do not own their handles. Drawing calls pass m_hDC on to GDI and mostly hand back the
// previous state, so a caller can restore it. The window DCs at the end get their handle in the
// constructor and give it back in the destructor, before ~CDC could delete it.
std::mutex& DcMapMutex() {
    static std::mutex m;
    return m;
}
// The map is allocated and never freed, so a CDC destroyed during process exit can still detach
// itself. Hold DcMapMutex around every use.
std::unordered_map<HDC, CDC*>& PermanentDcs() {
    static auto* m = new std::unordered_map<HDC, CDC*>;
    return *m;
}
struct TempDcs {
    std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
    // The wrappers only borrowed their handles. Clearing them first keeps ~CDC from deleting DCs
    // that belong to someone else.
    ~TempDcs() {
        for (auto& [h, d] : dcs) d->m_hDC = d->m_hAttribDC = nullptr;
    }
};
// One map per thread, so it needs no lock, and its wrappers must not be kept past DeleteTempMap or
// the end of the thread.
thread_local TempDcs t_tempDcs;

// The cast is unchecked: T has to match the kind of GDI object behind the handle.
template <class T>
T* Wrap(HGDIOBJ h) {
    return static_cast<T*>(CGdiObject::FromHandle(h));
}

}  // namespace

CDC::~CDC() {
    // Detach runs before ::DeleteDC, so the map entry is gone before the system can hand out the
    // same handle value again.
    if (m_hDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC h) {
    if (!h) return nullptr;
    {
        std::lock_guard<std::mutex> lock(DcMapMutex());
        auto it = PermanentDcs().find(h);
        if (it != PermanentDcs().end()) return it->second;
    }
    auto& temp = t_tempDcs.dcs;
    auto it = temp.find(h);
    if (it != temp.end()) return it->second.get();
    // A later call with the same handle on this thread finds this wrapper again, until
    // DeleteTempMap clears the map.
    auto* d = new CDC;
    d->m_hDC = d->m_hAttribDC = h;
    temp.emplace(h, std::unique_ptr<CDC>(d));
    return d;
}

void CDC::DeleteTempMap() {
    for (auto& [h, d] : t_tempDcs.dcs) d->m_hDC = d->m_hAttribDC = nullptr;
    t_tempDcs.dcs.clear();
}

BOOL CDC::Attach(HDC h) {
    // A null handle fails without touching the handle already held. The Create functions rely on
    // this to turn a failed GDI call into FALSE.
    if (!h) return FALSE;
    if (m_hDC) Detach();
    m_hDC = m_hAttribDC = h;
    std::lock_guard<std::mutex> lock(DcMapMutex());
    PermanentDcs()[h] = this;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    if (h) {
        std::lock_guard<std::mutex> lock(DcMapMutex());
        auto it = PermanentDcs().find(h);
        // Another CDC may have attached the same handle since; its entry must stay, so the erase
        // checks that the entry is this object.
        if (it != PermanentDcs().end() && it->second == this) PermanentDcs().erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// With no source DC, GDI makes a memory DC compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
    return Attach(::CreateDCA(driver, device, output, init));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

// The typed overloads return the object that was selected before, for the caller to select back
// when done. A null argument changes nothing and returns null.
CPen* CDC::SelectObject(CPen* pen) { return pen ? Wrap<CPen>(::SelectObject(m_hDC, pen->m_hObject)) : nullptr; }
CBrush* CDC::SelectObject(CBrush* brush) {
    return brush ? Wrap<CBrush>(::SelectObject(m_hDC, brush->m_hObject)) : nullptr;
}
CFont* CDC::SelectObject(CFont* font) { return font ? Wrap<CFont>(::SelectObject(m_hDC, font->m_hObject)) : nullptr; }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap ? Wrap<CBitmap>(::SelectObject(m_hDC, bitmap->m_hObject)) : nullptr;
}
// A region is not swapped like a pen: it becomes the clip region, null removes clipping, and the
// result is the region's complexity code.
int CDC::SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
CGdiObject* CDC::SelectObject(CGdiObject* obj) {
    return obj ? CGdiObject::FromHandle(::SelectObject(m_hDC, obj->m_hObject)) : nullptr;
}
CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ stock = ::GetStockObject(index);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}
CPen* CDC::GetCurrentPen() const { return Wrap<CPen>(::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return Wrap<CBrush>(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return Wrap<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return Wrap<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

CPoint CDC::SetBrushOrg(int x, int y) {
    POINT p{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &p);
    return p;
}
CPoint CDC::GetBrushOrg() const {
    POINT p{0, 0};
    ::GetBrushOrgEx(m_hDC, &p);
    return p;
}

// Expands to a whole function body, return included, and expr must write to p. Setters yield the
// old value, getters the current one, and a failed call leaves (0, 0).
#define ZELK_POINT_CALL(expr) \
    POINT p{0, 0};            \
    expr;                     \
    return CPoint(p)
#define ZELK_SIZE_CALL(expr) \
    SIZE s{0, 0};            \
    expr;                    \
    return CSize(s)

CPoint CDC::SetViewportOrg(int x, int y) { ZELK_POINT_CALL(::SetViewportOrgEx(m_hDC, x, y, &p)); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) { ZELK_POINT_CALL(::OffsetViewportOrgEx(m_hDC, dx, dy, &p)); }
CPoint CDC::GetViewportOrg() const { ZELK_POINT_CALL(::GetViewportOrgEx(m_hDC, &p)); }
CPoint CDC::SetWindowOrg(int x, int y) { ZELK_POINT_CALL(::SetWindowOrgEx(m_hDC, x, y, &p)); }
CPoint CDC::OffsetWindowOrg(int dx, int dy) { ZELK_POINT_CALL(::OffsetWindowOrgEx(m_hDC, dx, dy, &p)); }
CPoint CDC::GetWindowOrg() const { ZELK_POINT_CALL(::GetWindowOrgEx(m_hDC, &p)); }
CSize CDC::SetViewportExt(int cx, int cy) { ZELK_SIZE_CALL(::SetViewportExtEx(m_hDC, cx, cy, &s)); }
CSize CDC::GetViewportExt() const { ZELK_SIZE_CALL(::GetViewportExtEx(m_hDC, &s)); }
CSize CDC::SetWindowExt(int cx, int cy) { ZELK_SIZE_CALL(::SetWindowExtEx(m_hDC, cx, cy, &s)); }
CSize CDC::GetWindowExt() const { ZELK_SIZE_CALL(::GetWindowExtEx(m_hDC, &s)); }
CPoint CDC::MoveTo(int x, int y) { ZELK_POINT_CALL(::MoveToEx(m_hDC, x, y, &p)); }
CPoint CDC::GetCurrentPosition() const { ZELK_POINT_CALL(::GetCurrentPositionEx(m_hDC, &p)); }

void CDC::LPtoDP(LPSIZE s) const {
    // Converting two points and subtracting cancels the origin. With a scale of 2 and a viewport
    // origin of (10, 10), the size (5, 3) gives (10, 10) and (20, 16), so the result is (10, 6).
    POINT pts[2] = {{0, 0}, {s->cx, s->cy}};
    ::LPtoDP(m_hDC, pts, 2);
    s->cx = pts[1].x - pts[0].x;
    s->cy = pts[1].y - pts[0].y;
}
void CDC::DPtoLP(LPSIZE s) const {
    POINT pts[2] = {{0, 0}, {s->cx, s->cy}};
    ::DPtoLP(m_hDC, pts, 2);
    s->cx = pts[1].x - pts[0].x;
    s->cy = pts[1].y - pts[0].y;
}

int CDC::SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
int CDC::SelectClipRgn(CRgn* rgn, int mode) {
    // A null region is valid here just with RGN_COPY, where it resets the clipping.
    return ::ExtSelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr, mode);
}

void CDC::FillRect(LPCRECT r, CBrush* brush) {
    if (brush) ::FillRect(m_hDC, r, *brush);
}
void CDC::FrameRect(LPCRECT r, CBrush* brush) {
    if (brush) ::FrameRect(m_hDC, r, *brush);
}
// An opaque text call without text fills the rectangle with the background colour. That colour
// stays set in the DC afterwards.
void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
    ::SetBkColor(m_hDC, c);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, c);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left edges stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour. For a 10 by 5 box at 0, the top covers x 0 to 8 and the right edge
    // is x 9.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CBrush* CDC::GetHalftoneBrush() {
    // One brush for the process: an 8x8 checkerboard.
    static CBrush* brush = [] {
        const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP bm = ::CreateBitmap(8, 8, 1, 1, rows);
        auto* b = new CBrush;
        // The pattern brush keeps its own copy of the bitmap, which can therefore be deleted at
        // once. The brush is shared by all callers and must not be deleted by them.
        b->Attach(reinterpret_cast<HGDIOBJ>(::CreatePatternBrush(bm)));
        ::DeleteObject(bm);
        return b;
    }();
    return brush;
}

// Drawing inverts pixels, so drawing the same frame a second time erases it. Pass the previous
// rectangle as last to move the frame, or a null rect to erase it. The clip region is removed at
// the end, whatever it was before.
void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT last, SIZE sizeLast, CBrush* brush, CBrush* brushLast) {
    if (!brush) brush = GetHalftoneBrush();
    if (!brushLast) brushLast = brush;
    // The frame of a rectangle: itself minus its inside shrunk by the size.
    auto frame = [](LPCRECT r, SIZE s) {
        HRGN outer = ::CreateRectRgn(r->left, r->top, r->right, r->bottom);
        // A rectangle (0, 0, 100, 50) with size 2 has the inside (2, 2, 98, 48), leaving a border
        // two pixels thick.
        HRGN inner = ::CreateRectRgn(r->left + s.cx, r->top + s.cy, r->right - s.cx, r->bottom - s.cy);
        if (s.cx <= 0 && s.cy <= 0) ::SetRectRgn(outer, 0, 0, 0, 0);
        ::CombineRgn(outer, outer, inner, RGN_DIFF);
        ::DeleteObject(inner);
        return outer;
    };
    HRGN now = rect ? frame(rect, size) : ::CreateRectRgn(0, 0, 0, 0);
    HRGN before = last ? frame(last, sizeLast) : nullptr;
    HRGN update = ::CreateRectRgn(0, 0, 0, 0);
    // Pixels in both frames would be inverted twice, so the XOR leaves them out. With different
    // brushes the two patterns do not cancel, and the old frame has to be erased with its own
    // brush first.
    if (before && brush->m_hObject == brushLast->m_hObject) {
        // Same brush: inverting the difference does both at once.
        ::CombineRgn(update, now, before, RGN_XOR);
    } else {
        ::CombineRgn(update, now, nullptr, RGN_COPY);
        if (before) {
            ::SelectClipRgn(m_hDC, before);
            RECT box{};
            ::GetRgnBox(before, &box);
            HGDIOBJ old = ::SelectObject(m_hDC, brushLast->m_hObject);
            ::PatBlt(m_hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
            ::SelectObject(m_hDC, old);
        }
    }
    ::SelectClipRgn(m_hDC, update);
    RECT box{};
    ::GetRgnBox(update, &box);
    HGDIOBJ old = ::SelectObject(m_hDC, brush->m_hObject);
    ::PatBlt(m_hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    ::SelectObject(m_hDC, old);
    ::SelectClipRgn(m_hDC, nullptr);
    ::DeleteObject(now);
    if (before) ::DeleteObject(before);
    ::DeleteObject(update);
}

BOOL CDC::DrawState(CPoint p, CSize s, HBITMAP bitmap, UINT flags, HBRUSH brush) {
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, p.x, p.y, s.cx, s.cy,
                       flags | DST_BITMAP);
}
BOOL CDC::DrawState(CPoint p, CSize s, CBitmap* bitmap, UINT flags, CBrush* brush) {
    return DrawState(p, s, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, flags,
                     brush ? static_cast<HBRUSH>(*brush) : nullptr);
}
BOOL CDC::DrawState(CPoint p, CSize s, HICON icon, UINT flags, HBRUSH brush) {
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, p.x, p.y, s.cx, s.cy,
                       flags | DST_ICON);
}
BOOL CDC::DrawState(CPoint p, CSize s, LPCSTR text, UINT flags, BOOL prefixText, int length, HBRUSH brush) {
    // With DST_PREFIXTEXT an ampersand marks the mnemonic letter; with DST_TEXT it is drawn as it
    // stands.
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), p.x, p.y,
                       s.cx, s.cy, flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const {
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, count, &s);
    return CSize(s);
}

// ---- window DCs ----
namespace {
// A null window gives a null handle, for which GetDC and GetWindowDC return a DC of the screen.
HWND HwndOf(CWnd* wnd) { return wnd ? wnd->GetSafeHwnd() : nullptr; }
}  // namespace

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(HwndOf(wnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already released the DC. Detach clears m_hDC so that ~CDC does not delete it as
    // well.
    Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(HwndOf(wnd)) { Attach(::GetDC(m_hWnd)); }
// Detach supplies the handle to release and leaves m_hDC null, so ~CDC has nothing left to delete.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(HwndOf(wnd)) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
