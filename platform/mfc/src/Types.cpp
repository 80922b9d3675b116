// Rectangle helpers that are more than one line.
#include <algorithm>

#include "mfc/afxtypes.h"

// Does rectangle arithmetic in which right and bottom lie outside the area, so a rectangle with
// left >= right or top >= bottom counts as empty. The combining methods store their result in this
// object and return false after emptying it when nothing remains.
void CRect::NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// {0,0,10,10} and {5,5,20,20} give {5,5,10,10}. Rectangles that merely touch have no common area
// and give false.
bool CRect::IntersectRect(const RECT* a, const RECT* b) {
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.left >= r.right || r.top >= r.bottom) {
        SetRectEmpty();
        return false;
    }
    *static_cast<RECT*>(this) = r;
    return true;
}

// An empty input is left out, so its coordinates do not stretch the result.
bool CRect::UnionRect(const RECT* a, const RECT* b) {
    bool ea = a->left >= a->right || a->top >= a->bottom;
    bool eb = b->left >= b->right || b->top >= b->bottom;
    if (ea && eb) {
        SetRectEmpty();
        return false;
    }
    if (ea) {
        *static_cast<RECT*>(this) = *b;
        return true;
    }
    if (eb) {
        *static_cast<RECT*>(this) = *a;
        return true;
    }
    RECT r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
           std::max(a->bottom, b->bottom)};
    *static_cast<RECT*>(this) = r;
    return true;
}

bool CRect::SubtractRect(const RECT* from, const RECT* cut) {
    // Only a cut that spans a whole side shortens the rectangle.
    RECT r = *from;
    CRect inter;
    if (inter.IntersectRect(from, cut)) {
        // With {0,0,10,10}, cutting {0,0,4,10} leaves {4,0,10,10}, while cutting {0,0,4,5} changes
        // nothing. A cut over everything moves left onto right, which the last test reports as
        // empty.
        if (inter.top == r.top && inter.bottom == r.bottom) {
            if (inter.left == r.left)
                r.left = inter.right;
            else if (inter.right == r.right)
                r.right = inter.left;
        } else if (inter.left == r.left && inter.right == r.right) {
            if (inter.top == r.top)
                r.top = inter.bottom;
            else if (inter.bottom == r.bottom)
                r.bottom = inter.top;
        }
    }
    *static_cast<RECT*>(this) = r;
    if (left >= right || top >= bottom) {
        SetRectEmpty();
        return false;
    }
    return true;
}
