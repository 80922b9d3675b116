// GDI object classes: handle maps, attachment and creation.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "mfc/afxgdi.h"

namespace {

// Objects attached by their owners, for every thread.
std::mutex& GdiMapMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<HGDIOBJ, CGdiObject*>& PermanentGdiObjects() {
    // Allocated once and never freed, so no destructor of this map runs at process exit. An entry
    // names the object that was last attached to the handle; lookups and changes happen under
    // GdiMapMutex.
    static auto* m = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    return *m;
}

// Temporary wrappers handed out by FromHandle, per thread.
struct TempGdiObjects {
    // The map owns the wrapper objects but not the GDI handles inside them, which is why the
    // handles are cleared before the wrappers go.
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;
    ~TempGdiObjects() {
        for (auto& [h, o] : objects) o->m_hObject = nullptr;  // never delete what others own
    }
};
thread_local TempGdiObjects t_tempGdiObjects;

// Picks the wrapper class from the type code, so a caller of FromHandle can cast the result to
// CPen, CFont and so on. An unlisted type, including the 0 that GetObjectType returns for an
// invalid handle, gets a plain CGdiObject. The caller owns the new object.
CGdiObject* NewWrapper(DWORD type) {
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return new CPen;
    case OBJ_BRUSH:
        return new CBrush;
    case OBJ_FONT:
        return new CFont;
    case OBJ_BITMAP:
        return new CBitmap;
    case OBJ_REGION:
        return new CRgn;
    default:
        return new CGdiObject;
    }
}

// Stays empty until SetBitmapLoader installs a function; until then both LoadBitmap overloads
// return FALSE. No lock guards it.
CBitmap::BitmapLoader g_bitmapLoader = nullptr;

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

// An attached object wins, so a handle with an owner yields that very object in whichever thread
// asks. Otherwise the calling thread gets its own wrapper, made on the first request and reused
// until DeleteTempMap. A wrapper pointer therefore must not be kept past that call or past the end
// of the thread.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
    if (!h) return nullptr;
    {
        std::lock_guard<std::mutex> lock(GdiMapMutex());
        auto it = PermanentGdiObjects().find(h);
        if (it != PermanentGdiObjects().end()) return it->second;
    }
    auto& temp = t_tempGdiObjects.objects;
    auto it = temp.find(h);
    if (it != temp.end()) return it->second.get();
    CGdiObject* o = NewWrapper(::GetObjectType(h));
    // Set directly rather than through Attach, which would enter the wrapper in the permanent map
    // as the handle's owner.
    o->m_hObject = h;
    temp.emplace(h, std::unique_ptr<CGdiObject>(o));
    return o;
}

void CGdiObject::DeleteTempMap() {
    // The handles must be cleared before the map is: clear() runs ~CGdiObject, which deletes
    // whatever handle the object still holds. Pointers that FromHandle took from this thread's map
    // dangle afterwards.
    for (auto& [h, o] : t_tempGdiObjects.objects) o->m_hObject = nullptr;
    t_tempGdiObjects.objects.clear();
}

// Makes this object the owner of h, to be deleted by its destructor unless Detach takes it back. A
// null h, as a failed GDI create call returns, gives FALSE and leaves the present handle in place,
// so the Create functions can pass their result straight in.
BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (!h) return FALSE;
    // Must come before the lock below: DeleteObject ends in Detach, which locks the same
    // non-recursive mutex.
    if (m_hObject) DeleteObject();
    m_hObject = h;
    std::lock_guard<std::mutex> lock(GdiMapMutex());
    PermanentGdiObjects()[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) {
        std::lock_guard<std::mutex> lock(GdiMapMutex());
        auto it = PermanentGdiObjects().find(h);
        // The entry goes only if it names this object. A temporary wrapper has no entry, and when
        // two objects attach the same stock handle the map names the later one; detaching the
        // first must leave that entry alone.
        if (it != PermanentGdiObjects().end() && it->second == this) PermanentGdiObjects().erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    HGDIOBJ h = m_hObject;
    // Deleted before Detach, because a refusal has to leave both the handle and its map entry as
    // they were.
    BOOL ok = ::DeleteObject(h);
    if (!ok) return FALSE;  // still selected somewhere: the handle stays attached
    Detach();
    return TRUE;
}

// The ANSI call, so for a font the buffer must be laid out as a LOGFONTA.
int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

// Stock handles are shared by the whole process, so several objects may hold the same one;
// DeleteObject on a stock handle does no harm.
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

// ---- pens ----
CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
// The result of CreatePen is dropped here. A caller that must learn of a failure can
// default-construct the pen and call CreatePen itself.
CPen::CPen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
    CreatePen(style, width, brush, styleCount, styles);
}
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePen(style, width, color)));
}
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
    return Attach(reinterpret_cast<HGDIOBJ>(::ExtCreatePen(static_cast<DWORD>(style), static_cast<DWORD>(width), brush,
                                                           static_cast<DWORD>(styleCount), styles)));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* lp) { return Attach(reinterpret_cast<HGDIOBJ>(::CreatePenIndirect(lp))); }

// ---- brushes ----
CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
CBrush::CBrush(CBitmap* pattern) { CreatePatternBrush(pattern); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(reinterpret_cast<HGDIOBJ>(::CreateSolidBrush(color))); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateHatchBrush(hatch, color)));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pattern) {
    // Tested first because the call below dereferences pattern to get its handle.
    if (!pattern) return FALSE;
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePatternBrush(*pattern)));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateBrushIndirect(lb)));
}
// Makes a new solid brush from the colour's present value, so this object can delete it like its
// other brushes, and a later change of the system colour doesn't reach it. An index outside 0 to
// 30 returns FALSE and keeps the old brush.
BOOL CBrush::CreateSysColorBrush(int index) {
    if (index < 0 || index > 30) return FALSE;
    return CreateSolidBrush(::GetSysColor(index));
}

// ---- fonts ----
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateFontIndirect(lf)));
}
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR face) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateFont(height, width, escapement, orientation, weight, italic,
                                                         underline, strikeOut, charSet, outPrecision, clipPrecision,
                                                         quality, pitchAndFamily, face)));
}
// pointSize is in tenths of a point, so 120 asks for 12 points. It travels in lfHeight, where
// CreatePointFontIndirect expects that unit.
BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc) {
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (face) {
        // Stops one short of LF_FACESIZE: the structure starts zeroed, so a longer name is cut but
        // still terminated.
        for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
    }
    return CreatePointFontIndirect(&lf, dc);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc) {
    if (!lf) return FALSE;
    // The height is converted in a copy, so the caller's structure keeps its tenths of a point.
    LOGFONT copy = *lf;
    HDC h = dc ? dc->m_hDC : nullptr;
    bool own = false;
    // Without a usable device context, the resolution comes from a temporary memory context, and
    // only that one is deleted below.
    if (!h) {
        h = ::CreateCompatibleDC(nullptr);
        own = true;
    }
    // At 96 dpi a height of 120 gives (120 * 96 + 360) / 720 = 16, stored as -16; a negative
    // lfHeight asks for character height rather than cell height. The product is formed in 64 bits
    // so it can't overflow a LONG.
    int dpi = ::GetDeviceCaps(h, LOGPIXELSY);
    // Tenths of a point to device pixels, rounded: the height of the characters.
    copy.lfHeight = -static_cast<LONG>((static_cast<long long>(lf->lfHeight) * dpi + 360) / 720);
    if (own) ::DeleteDC(h);
    return CreateFontIndirect(&copy);
}

// ---- bitmaps ----
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateBitmap(width, height, planes, bitsPerPixel, bits)));
}
BOOL CBitmap::CreateBitmapIndirect(BITMAP* bm) { return Attach(reinterpret_cast<HGDIOBJ>(::CreateBitmapIndirect(bm))); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    if (!dc) return FALSE;
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateCompatibleBitmap(dc->m_hDC, width, height)));
}
DWORD CBitmap::GetBitmapBits(DWORD size, LPVOID bits) const {
    return static_cast<DWORD>(::GetBitmapBits(*this, static_cast<LONG>(size), bits));
}
DWORD CBitmap::SetBitmapBits(DWORD size, const void* bits) {
    return static_cast<DWORD>(::SetBitmapBits(*this, size, bits));
}
// These are the dimensions stored with SetBitmapDimensionEx, not the size in pixels. They read 0
// by 0 when none were set or the call fails.
CSize CBitmap::GetBitmapDimension() const {
    SIZE s{0, 0};
    ::GetBitmapDimensionEx(*this, &s);
    return CSize(s);
}
CBitmap::BitmapLoader CBitmap::SetBitmapLoader(BitmapLoader loader) { return std::exchange(g_bitmapLoader, loader); }

// The id travels as an integer resource name, cut to 16 bits. Id 0 becomes a null name, which the
// other overload rejects.
BOOL CBitmap::LoadBitmap(UINT id) {
    return LoadBitmap(reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))));
}
BOOL CBitmap::LoadBitmap(LPCSTR name) {
    if (!g_bitmapLoader || !name) return FALSE;
    // The null module leaves the search for the resource to the loader.
    HBITMAP h = g_bitmapLoader(nullptr, name);
    return h ? Attach(reinterpret_cast<HGDIOBJ>(h)) : FALSE;
}

// ---- regions ----
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateRectRgn(l, t, r, b)));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) { return Attach(reinterpret_cast<HGDIOBJ>(::CreateRectRgnIndirect(r))); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateEllipticRgn(l, t, r, b)));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT r) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateEllipticRgnIndirect(r)));
}
BOOL CRgn::CreatePolygonRgn(const POINT* pts, int count, int mode) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreatePolygonRgn(pts, count, mode)));
}
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(reinterpret_cast<HGDIOBJ>(::CreateRoundRectRgn(l, t, r, b, w, h)));
}
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
// r is dereferenced unchecked and must not be null.
void CRgn::SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
// The result is written into the region this object already holds, so one must have been created
// first, even an empty one; CopyRgn and SetRectRgn need the same. The return value is the region's
// complexity, or ERROR.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
}
int CRgn::CopyRgn(const CRgn* src) {
    return ::CombineRgn(*this, src ? static_cast<HRGN>(*src) : nullptr, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* other) const { return other ? ::EqualRgn(*this, *other) : FALSE; }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
int CRgn::GetRgnBox(LPRECT box) const { return ::GetRgnBox(*this, box); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::RectInRegion(LPCRECT rect) const { return ::RectInRegion(*this, rect); }
