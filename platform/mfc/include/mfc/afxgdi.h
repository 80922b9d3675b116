// GDI classes of the class library: objects (pens, brushes, fonts, bitmaps,
// regions) and device contexts, thin wrappers over the window system's GDI.
//
// FromHandle answers the object attached to a handle, or a temporary wrapper
// that lives until DeleteTempMap (the message loop calls it when idle); a
// temporary never deletes its handle.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"
#include "win/windows.h"

// These classes are named before they are defined because the declarations below take pointers to
// them; CWnd is needed only as a pointer in this header.
class CWnd;
class CDC;
class CBitmap;

// Owns one GDI handle. The typed classes below add no data: they create their kind of object into
// m_hObject and give it back under its own handle type.
class CGdiObject {
public:
    // Null when nothing is attached. Assigning it directly bypasses Attach, and the handle held
    // before would then not be deleted.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    // A copy would leave two objects owning one handle, and both destructors would delete it. Pass
    // pointers or references instead.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Virtual, so deleting a pen or font through a CGdiObject pointer runs the right destructor.
    virtual ~CGdiObject();  // deletes the attached object

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ h);
    static void DeleteTempMap();
    BOOL Attach(HGDIOBJ h);  // FALSE when h is null; an object already attached is deleted first
    // Gives up the handle without deleting it, so whoever receives it has to. Use it when a handle
    // must outlive the object.
    HGDIOBJ Detach();
    // Select the object out of its DC before deleting it; GDI does not properly delete a pen,
    // brush or bitmap that is still in use there.
    BOOL DeleteObject();  // FALSE when nothing is attached or GDI refuses
    // The answer is the number of bytes stored, 0 on failure. The typed readers such as GetLogFont
    // come here with the size of their record.
    int GetObject(int size, LPVOID out) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    // Makes no GDI call; it answers only whether something is attached.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    // Compares handles, not looks: two pens made with the same style, width and colour differ,
    // while two empty objects are equal.
    BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
    BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);  // an invalid style leaves no pen attached
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
    // The static_cast checks nothing at run time, so the handle has to be a pen. The same holds
    // for each typed FromHandle below.
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h))); }
    operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
    // Hides the base version to answer the typed handle; through a CGdiObject pointer the untyped
    // one is called.
    HPEN GetSafeHandle() const { return reinterpret_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color);
    // The LOGBRUSH form is for extended pens. The styles array holds dash and gap lengths and
    // matters only with PS_USERSTYLE; otherwise the count stays 0.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* lp);
    int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
    // EXTLOGPEN has room for one style entry only, so a pen with a longer user style needs
    // GetObject with a larger buffer.
    int GetExtLogPen(EXTLOGPEN* lp) const { return GetObject(sizeof(EXTLOGPEN), lp); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, so a colour passed where a brush is expected does not quietly become one.
    explicit CBrush(COLORREF color);
    // The hatch comes first and the colour second. Both are integers, so swapped arguments compile
    // without complaint.
    CBrush(int hatch, COLORREF color);
    explicit CBrush(CBitmap* pattern);
    static CBrush* FromHandle(HBRUSH h) {
        return static_cast<CBrush*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)));
    }
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    HBRUSH GetSafeHandle() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* pattern);
    BOOL CreateBrushIndirect(const LOGBRUSH* lb);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
};

// There is no constructor that makes a font: a CFont starts empty and gets its handle from one of
// the Create functions or Attach.
class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT h) {
        return static_cast<CFont*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)));
    }
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
    HFONT GetSafeHandle() const { return reinterpret_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // A negative height asks for a character height, a positive one for the cell height including
    // internal leading; a width of 0 leaves the choice to the font mapper.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCSTR face);
    // Size in tenths of a point at the DC's (or the screen's) vertical resolution.
    BOOL CreatePointFont(int pointSize, LPCSTR face, CDC* dc = nullptr);
    // Here lfHeight is in tenths of a point, not logical units. An inch has 720 tenths, so 120 at
    // 96 dots per inch is 120 * 96 / 720 = 16 pixels.
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
};

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP h) {
        return static_cast<CBitmap*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)));
    }
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    HBITMAP GetSafeHandle() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    // Each row of bits is padded to a 16-bit boundary. With null bits the contents are undefined
    // until something is drawn.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(BITMAP* bm);
    // Pass the window's or screen's DC. A fresh memory DC holds a monochrome bitmap, so a bitmap
    // compatible with it would be monochrome too.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    DWORD GetBitmapBits(DWORD size, LPVOID bits) const;
    DWORD SetBitmapBits(DWORD size, const void* bits);
    CSize GetBitmapDimension() const;
    // Bitmap resources arrive with the resource loader, which installs the
    // function that finds them; without one these answer FALSE. Answers the
    // loader it replaces, so that a stand-in can put it back.
    using BitmapLoader = HBITMAP (*)(HINSTANCE module, LPCSTR name);
    static BitmapLoader SetBitmapLoader(BitmapLoader loader);
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCSTR name);
};

class CRgn : public CGdiObject {
public:
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h))); }
    operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
    HRGN GetSafeHandle() const { return reinterpret_cast<HRGN>(m_hObject); }
    // The right and bottom edges lie outside: a region of 0, 0, 10, 10 contains the point 9, 9 but
    // not 10, 10.
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    BOOL CreatePolygonRgn(const POINT* pts, int count, int mode);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
    // Reshapes the region already attached instead of making one, so a Create function has to come
    // first.
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(LPCRECT rect);
    // The result overwrites this object's region, which therefore has to exist already, if only as
    // an empty rectangle. The answer is the kind of region that resulted, ERROR on failure.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* src);
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(LPRECT box) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const;
};

// Drawing state such as colours, origins and selected objects lives in the window system's DC, not
// here. Most inline members just hand m_hDC on, so two wrappers of one handle see the same state.
class CDC {
public:
    HDC m_hDC = nullptr;
    // The inline members below, readers such as GetTextColor and GetDeviceCaps included, use
    // m_hDC; setting another handle here does not redirect them.
    HDC m_hAttribDC = nullptr;

    CDC() = default;
    // Not copyable, for the reason CGdiObject is not: two destructors would delete one DC.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();  // deletes the attached DC

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC h);
    static void DeleteTempMap();
    BOOL Attach(HDC h);  // a DC already attached is detached (not deleted) first
    HDC Detach();
    // A memory DC starts with a one-pixel monochrome bitmap. Select a CBitmap of the wanted size
    // before drawing into it.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
    BOOL DeleteDC();
    // Virtual, so that a DC class that prints can answer TRUE.
    virtual BOOL IsPrinting() const { return FALSE; }
    HWND GetWindowHandle() const { return ::WindowFromDC(m_hDC); }

    // ---- state ----
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC answered, or -1 for the latest save. States saved after the one
    // restored are dropped.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    COLORREF GetNearestColor(COLORREF c) const { return ::GetNearestColor(m_hDC, c); }

    // The typed overloads answer the object selected before. Select that back before the new one
    // is deleted. The pointer may be a temporary wrapper, so do not keep it across messages.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // GDI takes a bitmap only into a memory DC, and into one DC at a time.
    CBitmap* SelectObject(CBitmap* bitmap);
    // Answers the kind of clip region, not the former region. GDI copies the region, so the object
    // may be deleted right afterwards and there is nothing to select back.
    int SelectObject(CRgn* rgn);
    CGdiObject* SelectObject(CGdiObject* obj);
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    // After choosing HALFTONE, set the brush origin again with SetBrushOrg, or patterns may come
    // out misaligned.
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const;

    // ---- coordinates ----
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Moves where the origin lands on the device: in MM_TEXT, 10, 20 draws logical 0, 0 at device
    // 10, 20. Answers the former origin, for putting it back.
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    // Shifts the opposite way from the viewport origin: in MM_TEXT, 10, 20 draws logical 10, 20 at
    // device 0, 0.
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const;
    // Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC. The scale is viewport over window
    // extent: with 200 over 100, a logical length of 50 is 100 device units.
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const;
    // In MM_ISOTROPIC set this before the viewport extent, since the system adjusts the viewport
    // to keep both axes at one scale.
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const;
    void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(m_hDC, pts, count); }
    // A RECT is laid out as two points, top left and bottom right, hence the count of 2. Where an
    // axis is flipped, top can end up greater than bottom.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    void LPtoDP(LPSIZE s) const;
    void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(m_hDC, pts, count); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    void DPtoLP(LPSIZE s) const;

    // ---- clipping ----
    int SelectClipRgn(CRgn* rgn);  // null removes the clip region
    int SelectClipRgn(CRgn* rgn, int mode);
    // Takes logical coordinates, whereas a region given to SelectClipRgn is in device units. It
    // can only make the clip region smaller.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    int GetClipBox(LPRECT box) const { return ::GetClipBox(m_hDC, box); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return ::PtVisible(m_hDC, p.x, p.y); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

    // ---- lines and shapes ----
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    // Draws up to the end point without including it, then makes that point the current position
    // for the next LineTo.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
    // Neither uses nor moves the current position; PolylineTo does both.
    BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    BOOL PolylineTo(const POINT* pts, int count) { return ::PolylineTo(m_hDC, pts, static_cast<DWORD>(count)); }
    // Closes the figure itself, so the first point need not be repeated. Crossing parts are filled
    // by the mode of SetPolyFillMode.
    BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
    BOOL PolyPolygon(const POINT* pts, const INT* counts, int n) { return ::PolyPolygon(m_hDC, pts, counts, n); }
    // Outlined with the current pen and filled with the current brush; the right and bottom
    // coordinates are just outside the figure.
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    // The two points only give directions from the centre of the bounding rectangle, so they need
    // not lie on the curve. Pie and Chord read them the same way.
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Arc(LPCRECT r, POINT a, POINT b) {
        return ::Arc(m_hDC, r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
    }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Pie(LPCRECT r, POINT a, POINT b) {
        return ::Pie(m_hDC, r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
    }
    BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
        return ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Chord(LPCRECT r, POINT a, POINT b) {
        return ::Chord(m_hDC, r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
    }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
    // Cheaper than SetPixel because it does not report the colour actually drawn.
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    // CLR_INVALID for a point outside the clip region.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }

    void FillRect(LPCRECT r, CBrush* brush);
    void FrameRect(LPCRECT r, CBrush* brush);
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    // Both leave the background colour set to the colour given.
    void FillSolidRect(LPCRECT r, COLORREF c);
    // The last two numbers are a width and height, not the right and bottom edges of the LPCRECT
    // form.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    // The XOR drag frame: draws the new frame and erases the last one in one pass.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT last, SIZE sizeLast, CBrush* brush = nullptr,
                      CBrush* brushLast = nullptr);
    static CBrush* GetHalftoneBrush();
    // Region and brush are dereferenced to get their handles, so neither pointer may be null here
    // or in the region calls below.
    BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *rgn, *brush, w, h); }
    BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, *rgn); }
    // Fills with the brush selected in the DC, where FillRgn is given one.
    BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, *rgn); }

    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }
    BOOL DrawState(CPoint p, CSize s, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint p, CSize s, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
    BOOL DrawState(CPoint p, CSize s, HICON icon, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint p, CSize s, LPCSTR text, UINT flags, BOOL prefixText = TRUE, int length = 0,
                   HBRUSH brush = nullptr);

    // ---- text ----
    BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
    // The length comes from the string object, so the text is not cut at an embedded NUL.
    BOOL TextOut(int x, int y, const CString& s) { return ::TextOut(m_hDC, x, y, s, s.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT count, const int* dx) {
        return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& s, const int* dx) {
        return ::ExtTextOut(m_hDC, x, y, options, r, s, static_cast<UINT>(s.GetLength()), dx);
    }
    // A count of -1 means text that ends in a NUL. With DT_CALCRECT nothing is drawn and the
    // rectangle is changed to fit the text, so r must be writable.
    int DrawText(LPCSTR text, int count, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, count, r, format); }
    int DrawText(const CString& s, LPRECT r, UINT format) { return ::DrawText(m_hDC, s, s.GetLength(), r, format); }
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    // Measures just as GetTextExtent does, on the same DC.
    CSize GetOutputTextExtent(LPCSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
    BOOL GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
    int GetTextFace(int count, LPSTR face) const { return ::GetTextFace(m_hDC, count, face); }
    // The array needs last - first + 1 entries: 26 for 'A' to 'Z'.
    BOOL GetCharWidth(UINT first, UINT last, int* widths) const { return ::GetCharWidth(m_hDC, first, last, widths); }

    // ---- blits ----
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
        // A null source passes a null handle, which suits raster operations that read no source,
        // such as BLACKNESS.
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // The mask is a monochrome bitmap: where it is 1 the foreground operation of rop applies,
    // where it is 0 the background one. MAKEROP4 joins the two.
    BOOL MaskBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, CBitmap& mask, int xm, int ym, DWORD rop) {
        return ::MaskBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, mask, xm, ym, rop);
    }
    // Source pixels of the key colour are left out, so the destination shows through there.
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT key) {
        return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, key);
    }
};

// The paint DC of a window between BeginPaint and EndPaint.
class CPaintDC : public CDC {
public:
    // Meant for WM_PAINT only: BeginPaint also validates the update region, without which the
    // window would keep being asked to paint.
    explicit CPaintDC(CWnd* wnd);
    // Runs before ~CDC, which makes it the place to end the painting while the handle is still
    // attached.
    ~CPaintDC() override;
    // As BeginPaint fills it: rcPaint is the part that needs drawing.
    PAINTSTRUCT m_ps{};

protected:
    // EndPaint needs the same window again, so the handle is kept for the destructor.
    HWND m_hWnd = nullptr;
};

// The client-area DC of a window (the screen's for null).
class CClientDC : public CDC {
public:
    // Best made as a local object: the DC is borrowed from the window system and goes back when
    // the scope ends.
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// The whole-window DC of a window (the screen's for null).
class CWindowDC : public CDC {
public:
    // The origin is the window's top left corner, title bar and borders included, so client
    // coordinates do not fit here.
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    // Releasing the DC takes the window it came from, null standing for the screen.
    HWND m_hWnd = nullptr;
};
