// Point, size and rectangle classes over the window system's POINT, SIZE and
// RECT; each converts to and from its record freely.
#pragma once

#include "win/windef.h"

// Integer geometry built directly on the Win32 records, together with the polymorphic root class
// CObject. The value classes add no fields or virtual functions, so each object is its own POINT,
// SIZE or RECT. Arithmetic changes the coordinates in place or returns a new value, and the
// compound operators go through Offset, OffsetRect, InflateRect and their kin. For rectangles the
// operand's type picks the meaning: a point or size moves the rectangle, while a pointer to a RECT
// supplies four edge margins. The operators that return a class not yet defined are declared
// first, and their bodies stand at the end, once CRect is complete.
class CSize;
class CRect;

// The root of the library's object classes.
class CObject {
public:
    // Virtual so that deleting a derived object through a CObject pointer runs the derived
    // destructor as well.
    virtual ~CObject() = default;
};

// Must keep exactly the layout of POINT: CRect's corner accessors view pairs of its edges as
// CPoint, which an added field or virtual function would break.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // The low word is x and the high word is y. The casts to SHORT keep the sign: 0xFFFE0005 gives
    // (5, -2), where plain words would give y = 65534.
    explicit CPoint(DWORD packed) : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }

    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // Point minus point is a distance, hence a CSize; point minus size stays a point.
    inline CSize operator-(POINT p) const;
    inline CRect operator+(const RECT* r) const;
    inline CRect operator-(const RECT* r) const;
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
    CSize(POINT p) : SIZE{p.x, p.y} {}
    // Unpacked as signed halves, like the packed CPoint: low word to cx, high word to cy.
    explicit CSize(DWORD packed) : SIZE{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

    void SetSize(int cx0, int cy0) {
        cx = cx0;
        cy = cy0;
    }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    void operator+=(SIZE s) {
        cx += s.cx;
        cy += s.cy;
    }
    void operator-=(SIZE s) {
        cx -= s.cx;
        cy -= s.cy;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
    CPoint operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
    inline CRect operator+(const RECT* r) const;
    inline CRect operator-(const RECT* r) const;
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the zero rectangle; CopyRect, EqualRect and the margin overloads read
    // through theirs and need a real one.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // Right and bottom lie one past the covered area: point (5, 5) with size (10, 10) gives edges
    // 5, 5, 15, 15.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when the edges are crossed, since nothing here reorders them.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // References into the rectangle itself, as the class library's users expect.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    // Relies on right and bottom being adjacent in RECT, in the order of x and y. Writing through
    // the reference moves this corner alone, so the size changes.
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction toward zero: edges 0 and 3 give 1, edges -3 and 0 give
    // -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Crossed edges count as empty too. Empty is wider than null: {5, 5, 5, 9} is empty, but
    // IsRectNull is false for it.
    bool IsRectEmpty() const { return left >= right || top >= bottom; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top are inside, right and bottom outside, so rectangles sharing an edge never both
    // claim a point on it.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool EqualRect(const RECT* r) const {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(POINT tl, POINT br) { SetRect(tl.x, tl.y, br.x, br.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }

    void InflateRect(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // The fields of r are margins, not a position: {0, 0, 10, 10} inflated by {1, 2, 3, 4} becomes
    // {-1, -2, 13, 14}.
    void InflateRect(const RECT* r) {
        left -= r->left;
        top -= r->top;
        right += r->right;
        bottom += r->bottom;
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the edges from crossing: {0, 0, 10, 10} deflated by 6 becomes {6, 6, 4, 4},
    // which has width -2 and tests as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* r) {
        left += r->left;
        top += r->top;
        right -= r->right;
        bottom -= r->bottom;
    }
    void DeflateRect(int l, int t, int r, int b) {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }

    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToX(int x) {
        // Right is set first because Width() still needs the old left. Moving edges 10 and 30 to x
        // = 5 gives right = 25, then left = 5.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y) {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    void NormalizeRect();

    // Both answer whether the result is not empty; an empty result is all zeros.
    bool IntersectRect(const RECT* a, const RECT* b);
    bool UnionRect(const RECT* a, const RECT* b);
    bool SubtractRect(const RECT* from, const RECT* cut);

    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator+=(const RECT* r) { InflateRect(r); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator-=(const RECT* r) { DeflateRect(r); }
    // The rectangle is both a source and the destination, so IntersectRect has to accept that
    // overlap; the same holds for UnionRect below.
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }
    CRect operator+(POINT p) const {
        CRect c(*this);
        c.OffsetRect(p);
        return c;
    }
    CRect operator-(POINT p) const {
        CRect c(*this);
        c.OffsetRect(-p.x, -p.y);
        return c;
    }
    CRect operator+(SIZE s) const {
        CRect c(*this);
        c.OffsetRect(s);
        return c;
    }
    CRect operator-(SIZE s) const {
        CRect c(*this);
        c.OffsetRect(-s.cx, -s.cy);
        return c;
    }
    // Grows a copy by the four margins, unlike the point and size overloads, which shift it.
    CRect operator+(const RECT* r) const {
        CRect c(*this);
        c.InflateRect(r);
        return c;
    }
    CRect operator-(const RECT* r) const {
        CRect c(*this);
        c.DeflateRect(r);
        return c;
    }
    CRect operator&(const RECT& r) const {
        CRect c;
        c.IntersectRect(this, &r);
        return c;
    }
    CRect operator|(const RECT& r) const {
        CRect c;
        c.UnionRect(this, &r);
        return c;
    }
};

inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
inline CRect CPoint::operator+(const RECT* r) const {
    CRect c(r);
    c.OffsetRect(x, y);
    return c;
}
// The result is the rectangle moved back by the point, despite the operand order: (3, 4) minus
// {10, 10, 20, 20} gives {7, 6, 17, 16}. A null r counts as the zero rectangle.
inline CRect CPoint::operator-(const RECT* r) const {
    CRect c(r);
    c.OffsetRect(-x, -y);
    return c;
}
inline CRect CSize::operator+(const RECT* r) const {
    CRect c(r);
    c.OffsetRect(cx, cy);
    return c;
}
inline CRect CSize::operator-(const RECT* r) const {
    CRect c(r);
    c.OffsetRect(-cx, -cy);
    return c;
}
