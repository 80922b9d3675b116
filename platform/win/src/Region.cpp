// Regions as bands of intervals, their combination and the region functions.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Bridge.h"
#include "GdiInternal.h"

namespace gdi {

Region Region::FromRect(int l, int t, int r, int b) {
    Region g;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (l < r && t < b) g.bands.push_back(Band{t, b, {l, r}});
    return g;
}

Region Region::FromRects(const std::vector<RECT>& rects) {
    Region g;
    for (const RECT& r : rects) g = Combine(std::move(g), FromRect(r), RGN_OR);
    return g;
}

Region Region::FrameOf(const RECT& r) {
    const RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
    // A frame one or two units across has no inside: its edges cover it all.
    if (n.right - n.left < 3 || n.bottom - n.top < 3) return FromRect(n);
    Region g;
    g.bands = {Band{n.top, n.top + 1, {n.left, n.right}},
               Band{n.top + 1, n.bottom - 1, {n.left, n.left + 1, n.right - 1, n.right}},
               Band{n.bottom - 1, n.bottom, {n.left, n.right}}};
    return g;
}

namespace {

std::vector<int> Normalize(std::vector<int> xs) {
    std::vector<std::pair<int, int>> iv;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        int a = xs[i], b = xs[i + 1];
        if (a > b) std::swap(a, b);
        if (a < b) iv.emplace_back(a, b);
    }
    std::sort(iv.begin(), iv.end());
    std::vector<int> out;
    for (auto& p : iv) {
        if (!out.empty() && p.first <= out.back()) {
            out.back() = std::max(out.back(), p.second);
        } else {
            out.push_back(p.first);
            out.push_back(p.second);
        }
    }
    return out;
}

bool Apply(int mode, bool a, bool b) {
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    default:
        return a;
    }
}

// Both lists are sorted, disjoint [x0, x1) intervals: one sweep over their
// edges, each edge flipping its own side in or out.
std::vector<int> Combine1D(const std::vector<int>& a, const std::vector<int>& b, int mode) {
    std::vector<int> out;
    out.reserve(a.size() + b.size());
    std::size_t ia = 0, ib = 0;
    bool inA = false, inB = false, in = false;
    while (ia < a.size() || ib < b.size()) {
        int x = ia < a.size() ? a[ia] : INT_MAX;
        if (ib < b.size()) x = std::min(x, b[ib]);
        while (ia < a.size() && a[ia] == x) {
            inA = !inA;
            ++ia;
        }
        while (ib < b.size() && b[ib] == x) {
            inB = !inB;
            ++ib;
        }
        bool now = Apply(mode, inA, inB);
        if (now != in) {
            out.push_back(x);
            in = now;
        }
    }
    return out;
}

// Whether combining a row's intervals `a` with `b` leaves `a` as it is,
// so that the row can be kept without a sweep.
bool KeepsFirst(int mode, const std::vector<int>& a, const std::vector<int>& b) {
    if (a.empty()) return mode == RGN_AND || mode == RGN_DIFF || b.empty();
    if (b.empty()) return mode != RGN_AND;
    switch (mode) {
    case RGN_AND:
        return b.size() == 2 && b[0] <= a.front() && b[1] >= a.back();
    case RGN_DIFF:
        return b.back() <= a.front() || b.front() >= a.back();
    default:
        return false;
    }
}

// The top and bottom edges of the bands, in order.
std::vector<int> Edges(const std::vector<Band>& bands) {
    std::vector<int> ys;
    ys.reserve(bands.size() * 2);
    for (const Band& x : bands) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    return ys;
}

void Append(Region& g, int top, int bottom, std::vector<int>&& xs) {
    if (xs.empty() || top >= bottom) return;
    if (!g.bands.empty() && g.bands.back().bottom == top && g.bands.back().xs == xs) {
        g.bands.back().bottom = bottom;
        return;
    }
    g.bands.push_back(Band{top, bottom, std::move(xs)});
}

}  // namespace

Region Region::FromRows(int top, const std::vector<std::vector<int>>& rows) {
    Region g;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int y = top + static_cast<int>(i);
        Append(g, y, y + 1, Normalize(rows[i]));
    }
    return g;
}

namespace {

// The rows where one side has no band, or where `b` leaves `a` as it is, are
// kept without a sweep; a band of `a` kept whole is moved out of `owned`
// (the same bands, when the caller gives them up) rather than
// copied: a clip region loses one rectangle at a time, thousands a frame.
Region CombineBands(const std::vector<Band>& a, std::vector<Band>* owned, const std::vector<Band>& b, int mode) {
    std::vector<int> ea = Edges(a), eb = Edges(b), ys;
    ys.reserve(ea.size() + eb.size());
    std::merge(ea.begin(), ea.end(), eb.begin(), eb.end(), std::back_inserter(ys));
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region g;
    static const std::vector<int> none;
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        int y = ys[k], y2 = ys[k + 1];
        while (ia < a.size() && a[ia].bottom <= y) ++ia;
        while (ib < b.size() && b[ib].bottom <= y) ++ib;
        bool hasA = ia < a.size() && a[ia].top <= y;
        const std::vector<int>& xa = hasA ? a[ia].xs : none;
        const std::vector<int>& xb = ib < b.size() && b[ib].top <= y ? b[ib].xs : none;
        if (!KeepsFirst(mode, xa, xb)) {
            Append(g, y, y2, Combine1D(xa, xb, mode));
        } else if (hasA && owned && a[ia].top == y && a[ia].bottom == y2) {
            Append(g, y, y2, std::move((*owned)[ia].xs));
        } else if (!xa.empty()) {
            Append(g, y, y2, std::vector<int>(xa));
        }
    }
    return g;
}

}  // namespace

Region Region::Combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    return CombineBands(a.bands, nullptr, b.bands, mode);
}

Region Region::Combine(Region&& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return std::move(a);
    return CombineBands(a.bands, &a != &b ? &a.bands : nullptr, b.bands, mode);
}

std::size_t FirstEndingAfter(const std::vector<int>& xs, int x) {
    std::size_t lo = 0, hi = xs.size() / 2;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (xs[2 * mid + 1] > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

namespace {

// Takes [l, r) out of sorted, disjoint intervals.
void CutRow(std::vector<int>& xs, int l, int r) {
    // The first interval ending after l, and the first starting at or after r.
    std::size_t first = FirstEndingAfter(xs, l);
    std::size_t lo = first, hi = xs.size() / 2;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (xs[2 * mid] >= r)
            hi = mid;
        else
            lo = mid + 1;
    }
    std::size_t end = lo;
    if (first >= end) return;
    int pieces[4];
    int n = 0;
    if (xs[2 * first] < l) {
        pieces[n++] = xs[2 * first];
        pieces[n++] = l;
    }
    if (xs[2 * end - 1] > r) {
        pieces[n++] = r;
        pieces[n++] = xs[2 * end - 1];
    }
    auto from = xs.begin() + static_cast<std::ptrdiff_t>(2 * first);
    auto to = xs.begin() + static_cast<std::ptrdiff_t>(2 * end);
    std::ptrdiff_t kept = std::min<std::ptrdiff_t>(n, to - from);
    std::copy(pieces, pieces + kept, from);
    if (kept < n) {
        xs.insert(from + kept, pieces + kept, pieces + n);
    } else {
        xs.erase(from + kept, to);
    }
}

// Keeps [l, r) of sorted, disjoint intervals.
void KeepRow(std::vector<int>& xs, int l, int r) {
    std::vector<int> out;
    for (std::size_t i = 0; i < xs.size(); i += 2) {
        int a = std::max(xs[i], l), b = std::min(xs[i + 1], r);
        if (a < b) {
            out.push_back(a);
            out.push_back(b);
        }
    }
    xs.swap(out);
}

// Splits the band that holds row y strictly inside it, so that a band
// starts at y; answers the index of the first band whose bottom is past y.
std::size_t SplitAt(std::vector<Band>& bands, int y) {
    auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int v, const Band& b) { return v < b.bottom; });
    auto i = static_cast<std::size_t>(it - bands.begin());
    if (i < bands.size() && bands[i].top < y) {
        Band upper{bands[i].top, y, bands[i].xs};
        bands[i].top = y;
        bands.insert(bands.begin() + static_cast<std::ptrdiff_t>(i), std::move(upper));
        ++i;
    }
    return i;
}

// Brings bands [from, to) back to the one form every region has: no empty
// band, and no two touching bands with the same intervals.
void Tidy(std::vector<Band>& bands, std::size_t from, std::size_t to) {
    from = from > 0 ? from - 1 : 0;
    to = std::min(to + 1, bands.size());
    std::size_t w = from;
    for (std::size_t k = from; k < to; ++k) {
        if (bands[k].xs.empty()) continue;
        if (w > from && bands[w - 1].bottom == bands[k].top && bands[w - 1].xs == bands[k].xs) {
            bands[w - 1].bottom = bands[k].bottom;
            continue;
        }
        if (w != k) bands[w] = std::move(bands[k]);
        ++w;
    }
    bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(w), bands.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

void Region::Subtract(const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom || bands.empty()) return;
    std::size_t first = SplitAt(bands, r.top);
    std::size_t end = SplitAt(bands, r.bottom);
    for (std::size_t k = first; k < end; ++k) CutRow(bands[k].xs, r.left, r.right);
    Tidy(bands, first, end);
}

void Region::Intersect(const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom) {
        bands.clear();
        return;
    }
    std::size_t end = SplitAt(bands, r.bottom);
    bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(end), bands.end());
    std::size_t first = SplitAt(bands, r.top);
    bands.erase(bands.begin(), bands.begin() + static_cast<std::ptrdiff_t>(first));
    for (Band& b : bands) KeepRow(b.xs, r.left, r.right);
    Tidy(bands, 0, bands.size());
}

Region Region::Within(const RECT& r) const {
    Region g;
    if (r.left >= r.right || r.top >= r.bottom) return g;
    auto first = std::upper_bound(bands.begin(), bands.end(), static_cast<int>(r.top),
                                  [](int v, const Band& b) { return v < b.bottom; });
    auto last = first;
    while (last != bands.end() && last->top < r.bottom) ++last;
    // Each list is made at its size at once: labels and icons take their
    // rectangle out of the clip by the hundred a paint.
    g.bands.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) {
        const std::size_t from = 2 * FirstEndingAfter(it->xs, r.left);
        std::size_t to = from;
        while (to < it->xs.size() && it->xs[to] < r.right) to += 2;
        std::vector<int> xs(it->xs.begin() + static_cast<std::ptrdiff_t>(from),
                            it->xs.begin() + static_cast<std::ptrdiff_t>(to));
        for (std::size_t i = 0; i < xs.size(); i += 2) {
            xs[i] = std::max<int>(xs[i], r.left);
            xs[i + 1] = std::min<int>(xs[i + 1], r.right);
        }
        Append(g, std::max<int>(it->top, r.top), std::min<int>(it->bottom, r.bottom), std::move(xs));
    }
    return g;
}

RECT Region::Box() const {
    if (bands.empty()) return RECT{0, 0, 0, 0};
    RECT r{INT_MAX, bands.front().top, INT_MIN, bands.back().bottom};
    for (const Band& b : bands) {
        r.left = std::min(r.left, b.xs.front());
        r.right = std::max(r.right, b.xs.back());
    }
    return r;
}

int Region::Kind() const {
    if (bands.empty()) return NULLREGION;
    if (bands.size() == 1 && bands[0].xs.size() == 2) return SIMPLEREGION;
    return COMPLEXREGION;
}

void Region::Offset(int dx, int dy) {
    for (Band& b : bands) {
        b.top += dy;
        b.bottom += dy;
        for (int& x : b.xs) x += dx;
    }
}

const Band* Region::BandAt(int y) const {
    if (hint_ < bands.size()) {
        const Band& near = bands[hint_];
        if (y >= near.top && y < near.bottom) return &near;
        if (y >= near.bottom && hint_ + 1 < bands.size() && y < bands[hint_ + 1].bottom) {
            const Band& below = bands[++hint_];
            return y >= below.top ? &below : nullptr;
        }
    }
    auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int v, const Band& b) { return v < b.bottom; });
    if (it == bands.end() || it->top > y) return nullptr;
    hint_ = static_cast<std::size_t>(it - bands.begin());
    return &*it;
}

bool Region::Contains(int x, int y) const {
    const Band* b = BandAt(y);
    if (!b) return false;
    for (std::size_t i = 0; i < b->xs.size(); i += 2)
        if (x >= b->xs[i] && x < b->xs[i + 1]) return true;
    return false;
}

bool Region::Intersects(const RECT& given) const {
    RECT r{std::min(given.left, given.right), std::min(given.top, given.bottom), std::max(given.left, given.right),
           std::max(given.top, given.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    auto first = std::upper_bound(bands.begin(), bands.end(), static_cast<int>(r.top),
                                  [](int v, const Band& b) { return v < b.bottom; });
    for (auto it = first; it != bands.end() && it->top < r.bottom; ++it) {
        std::size_t i = 2 * FirstEndingAfter(it->xs, r.left);
        if (i < it->xs.size() && it->xs[i] < r.right) return true;
    }
    return false;
}

std::vector<RECT> Region::Rects() const {
    std::vector<RECT> out;
    for (const Band& b : bands)
        for (std::size_t i = 0; i < b.xs.size(); i += 2) out.push_back(RECT{b.xs[i], b.top, b.xs[i + 1], b.bottom});
    return out;
}

bool Region::operator==(const Region& o) const {
    if (bands.size() != o.bands.size()) return false;
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (bands[i].top != o.bands[i].top || bands[i].bottom != o.bands[i].bottom || bands[i].xs != o.bands[i].xs)
            return false;
    return true;
}

// The rows [top, bottom) that polygons span, cut to [ylo, yhi); false when
// none is left.
bool PolygonExtent(const POINT* const* polys, const int* counts, int n, int ylo, int yhi, int& top, int& bottom) {
    int ymin = INT_MAX, ymax = INT_MIN;
    for (int p = 0; p < n; ++p)
        for (int i = 0; i < counts[p]; ++i) {
            ymin = std::min<int>(ymin, polys[p][i].y);
            ymax = std::max<int>(ymax, polys[p][i].y);
        }
    top = std::max(ymin, ylo);
    bottom = std::min(ymax, yhi);
    return top < bottom;
}

// The edges of polygons that cross rows, in order, each from its upper end
// to its lower one with the direction it was drawn in: `edges` is cleared
// and filled, room the caller keeps from polygon to polygon.
void PolygonEdges(const POINT* const* polys, const int* counts, int n, std::vector<PolygonEdge>& edges) {
    edges.clear();
    for (int p = 0; p < n; ++p) {
        int c = counts[p];
        for (int i = 0; i < c; ++i) {
            POINT a = polys[p][i], b = polys[p][(i + 1) % c];
            if (a.y == b.y) continue;
            int dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            edges.push_back(PolygonEdge{a, b, dir});
        }
    }
}

// Row y of polygons filled by sampling pixel centres: its spans as x0, x1
// pairs, in order, appended to `row`; `xs` is room for the edges' crossings,
// kept by the caller from row to row.
void PolygonRow(const std::vector<PolygonEdge>& edges, int mode, int y, std::vector<std::pair<double, int>>& xs,
                std::vector<int>& row) {
    double cy = y + 0.5;
    xs.clear();
    for (const PolygonEdge& e : edges) {
        const POINT a = e.top, b = e.bottom;
        if (cy < a.y || cy >= b.y) continue;
        double x = a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
        xs.emplace_back(x, e.dir);
    }
    // Mostly two or four crossings: put in order by insertion.
    for (std::size_t i = 1; i < xs.size(); ++i)
        for (std::size_t k = i; k > 0 && xs[k] < xs[k - 1]; --k) std::swap(xs[k], xs[k - 1]);
    int wind = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        bool inside;
        if (mode == WINDING) {
            wind += xs[i].second;
            inside = wind != 0;
        } else {
            inside = (i % 2) == 0;
        }
        if (inside && i + 1 < xs.size()) {
            int x0 = static_cast<int>(std::ceil(xs[i].first - 0.5));
            int x1 = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
            if (x0 < x1) {
                row.push_back(x0);
                row.push_back(x1);
            }
        }
    }
}

// Rows of a polygon filled by sampling pixel centres.
// Only rows within [ylo, yhi) are produced: callers pass what can be seen.
std::vector<std::vector<int>> PolygonRows(const POINT* const* polys, const int* counts, int n, int mode, int& top,
                                          int ylo, int yhi) {
    std::vector<std::vector<int>> rows;
    int bottom = 0;
    if (!PolygonExtent(polys, counts, n, ylo, yhi, top, bottom)) return rows;
    rows.resize(static_cast<std::size_t>(bottom - top));
    std::vector<PolygonEdge> edges;
    PolygonEdges(polys, counts, n, edges);
    std::vector<std::pair<double, int>> xs;
    for (int y = top; y < bottom; ++y) PolygonRow(edges, mode, y, xs, rows[static_cast<std::size_t>(y - top)]);
    return rows;
}

// Rows of the ellipse inscribed in [l, r) x [t, b), from row max(t, ylo) on
// (the first row answered is that one) and before min(b, yhi).
std::vector<std::vector<int>> EllipseRows(int l, int t, int r, int b, int ylo, int yhi) {
    std::vector<std::vector<int>> rows;
    if (r <= l || b <= t) return rows;
    double cx = (l + static_cast<double>(r)) / 2.0, cy = (t + static_cast<double>(b)) / 2.0;
    double a = (static_cast<double>(r) - l) / 2.0, e = (static_cast<double>(b) - t) / 2.0;
    int y0 = std::max(t, ylo), y1 = std::min(b, yhi);
    if (y1 <= y0) return rows;
    rows.resize(static_cast<std::size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        double dy = (y + 0.5 - cy) / e;
        double q = 1.0 - dy * dy;
        if (q <= 0) continue;
        double hw = a * std::sqrt(q);
        int x0 = static_cast<int>(std::ceil(cx - hw - 0.5));
        int x1 = static_cast<int>(std::ceil(cx + hw - 0.5));
        if (x1 <= x0) {
            x0 = static_cast<int>(std::floor(cx));
            x1 = x0 + 1;
        }
        rows[static_cast<std::size_t>(y - y0)] = {x0, x1};
    }
    return rows;
}

}  // namespace gdi

using namespace gdi;

namespace {
// Shaped regions are made within this many pixels of the origin.
constexpr int kRegionLimit = 1 << 18;

HRGN NewRegion(Region r) {
    auto* o = new RegionObj;
    o->rgn = std::move(r);
    return reinterpret_cast<HRGN>(Register(o));
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    GDI_LOCK;
    return NewRegion(Region::FromRect(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    GDI_LOCK;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return NewRegion(Region::FromRows(std::max(top, -kRegionLimit),
                                      EllipseRows(left, top, right, bottom, -kRegionLimit, kRegionLimit)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    GDI_LOCK;
    if (!pts || count < 2) return count >= 0 && pts ? NewRegion(Region{}) : nullptr;
    int top = 0;
    auto rows = PolygonRows(&pts, &count, 1, fillMode, top, -kRegionLimit, kRegionLimit);
    return NewRegion(Region::FromRows(top, rows));
}

namespace gdi {
std::vector<POINT> RoundRectPoints(int l, int t, int r, int b, int w, int h);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    GDI_LOCK;
    auto pts = RoundRectPoints(left, top, right, bottom, width, height);
    const POINT* p = pts.data();
    int n = static_cast<int>(pts.size());
    int y0 = 0;
    auto rows = PolygonRows(&p, &n, 1, WINDING, y0, -kRegionLimit, kRegionLimit);
    return NewRegion(Region::FromRows(y0, rows));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    if (!o) return FALSE;
    o->rgn = Region::FromRect(left, top, right, bottom);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    GDI_LOCK;
    RegionObj* d = Rgn(dest);
    RegionObj* ra = Rgn(a);
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return d->rgn.Kind();
    }
    RegionObj* rb = Rgn(b);
    if (!rb) return ERROR;
    d->rgn = Region::Combine(ra->rgn, rb->rgn, mode);
    return d->rgn.Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    if (!o) return ERROR;
    o->rgn.Offset(dx, dy);
    return o->rgn.Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    return o && o->rgn.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    if (!o || !rect) return FALSE;
    return o->rgn.Intersects(*rect) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, LPRECT box) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    if (!o || !box) return ERROR;
    *box = o->rgn.Box();
    return o->rgn.Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GDI_LOCK;
    RegionObj* ra = Rgn(a);
    RegionObj* rb = Rgn(b);
    if (!ra || !rb) return ERROR;
    return ra->rgn == rb->rgn ? TRUE : FALSE;
}

// ---- for the window manager ----

namespace winsys {

bool GdiGetRegionRects(HRGN rgn, std::vector<RECT>* rects) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    if (!o || !rects) return false;
    *rects = o->rgn.Rects();
    return true;
}

bool GdiSetRegionRects(HRGN rgn, const std::vector<RECT>& rects) {
    GDI_LOCK;
    RegionObj* o = Rgn(rgn);
    if (!o) return false;
    o->rgn = Region::FromRects(rects);
    return true;
}

}  // namespace winsys
