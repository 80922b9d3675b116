// Rectangle helpers: the USER rectangle functions and the window manager's
// own lists of non-overlapping rectangles (update and visible regions).
#include <algorithm>

#include "WindowCore.h"

namespace winsys {

// Computes with half-open rectangles, whose right and bottom edges lie just outside, and with
// lists of them that stand for regions. RectsSubtract, RectsClip and RectsAnd rest on RectAnd, and
// RectsAdd uses RectsSubtract to keep a list free of overlaps. The global functions below the
// namespace check their pointers and then work on single rectangles. No state is kept between
// calls.
RECT RectAnd(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet come out inverted: spans 0..10 and 20..30 give left 20 and right
    // 10. Zeroing gives callers a single empty form.
    if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

RECT RectOffset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// Cutting {2,3,5,6} out of {0,0,10,10} leaves {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and {5,3,10,6}.
// The side pieces span only the height of the cut, so the pieces never overlap each other.
void RectsSubtract(Rects& rs, const RECT& cut) {
    if (RectEmpty(cut)) return;
    Rects out;
    out.reserve(rs.size() + 4);
    for (const RECT& r : rs) {
        RECT i = RectAnd(r, cut);
        if (RectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: the bands above and below, then left and right of the cut.
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rs.swap(out);
}

// With {0,0,10,10} in the list, adding {5,0,15,10} appends just {10,0,15,10}. The new rectangle is
// copied before the list grows, so it may itself be an element of the list.
void RectsAdd(Rects& rs, const RECT& r) {
    if (RectEmpty(r)) return;
    // Keep the list free of overlaps: only the parts of r not yet covered are added.
    Rects pieces{r};
    for (const RECT& have : rs) {
        RectsSubtract(pieces, have);
        // Already covered as a whole, so the list stays as it was.
        if (pieces.empty()) return;
    }
    rs.insert(rs.end(), pieces.begin(), pieces.end());
}

// Rectangles only shrink here, so a list without overlaps stays without them.
void RectsClip(Rects& rs, const RECT& clip) {
    Rects out;
    for (const RECT& r : rs) {
        RECT i = RectAnd(r, clip);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rs.swap(out);
}

// Takes every pair, so the result is free of overlaps only when both inputs are.
Rects RectsAnd(const Rects& a, const Rects& b) {
    Rects out;
    for (const RECT& x : a)
        for (const RECT& y : b) {
            RECT i = RectAnd(x, y);
            if (!RectEmpty(i)) out.push_back(i);
        }
    return out;
}

void RectsOffset(Rects& rs, int dx, int dy) {
    for (RECT& r : rs) r = RectOffset(r, dx, dy);
}

RECT RectsBounds(const Rects& rs) {
    RECT b{0, 0, 0, 0};
    bool any = false;
    for (const RECT& r : rs) {
        if (RectEmpty(r)) continue;
        // The first non-empty rectangle replaces the zero start value. Merging with that value
        // would pull the bounds of {5,5,8,8} out to 0,0.
        if (!any) {
            b = r;
            any = true;
        } else {
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
    }
    return b;
}

}  // namespace winsys

using winsys::RectEmpty;

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) {
    if (!r) return FALSE;
    *r = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL CopyRect(LPRECT dst, LPCRECT src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    *r = winsys::RectOffset(*r, dx, dy);
    return TRUE;
}

// Negative amounts shrink, and nothing stops the sides from crossing: {0,0,4,4} by -3 becomes
// {3,3,1,1}.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    *dst = winsys::RectAnd(*a, *b);
    return RectEmpty(*dst) ? FALSE : TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // An empty rectangle must not widen the union, whatever its coordinates, so emptiness is
    // settled before any minimum or maximum is taken.
    bool ea = RectEmpty(*a), eb = RectEmpty(*b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
    } else if (eb) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // Works on a copy and writes the result last, so the target may be the same rectangle as
    // either input.
    RECT r = *a;
    if (RectEmpty(r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    RECT i = winsys::RectAnd(*a, *b);
    // The result stays a rectangle only when b covers a whole side of a.
    if (!RectEmpty(i)) {
        // Taking {0,0,4,10} from {0,0,10,10} leaves {4,0,10,10}. A full-height strip in the middle
        // touches neither side and leaves the rectangle whole. When everything is covered, left
        // moves onto right and the empty check below answers FALSE.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    if (RectEmpty(r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL PtInRect(LPCRECT r, POINT pt) {
    if (!r) return FALSE;
    // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
    // belongs to one of them.
    return pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL IsRectEmpty(LPCRECT r) { return !r || RectEmpty(*r); }

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    if (!a || !b) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
