// Lines, shapes, rectangle fills, pixels, region painting, pattern blits
// and the 3D edge and focus rectangle helpers.
#include <algorithm>
#include <cmath>
#include <map>

#include "GdiInternal.h"

namespace gdi {
// Row k of the result belongs to scan line top + k, which is why callers pass both straight on to
// Region::FromRows. Rows are confined to ylo..yhi, so a huge polygon costs no more than the clip
// is high.
std::vector<std::vector<int>> PolygonRows(const POINT* const* polys, const int* counts, int n, int mode, int& top,
                                          int ylo, int yhi);
// The result starts at the later of t and ylo, and Ellipse works out the same value for the top of
// its region. A row holds one start and end pair, or is empty where the ellipse has no pixels.
std::vector<std::vector<int>> EllipseRows(int l, int t, int r, int b, int ylo, int yhi);
// False means that no row falls between ylo and yhi. Otherwise top and bottom bound the rows to
// walk, bottom not included.
bool PolygonExtent(const POINT* const* polys, const int* counts, int n, int ylo, int yhi, int& top, int& bottom);
void PolygonEdges(const POINT* const* polys, const int* counts, int n, std::vector<PolygonEdge>& edges);
// `xs` is scratch room for the crossings and `row` receives the span ends as a flat list of pairs.
// The caller empties `row` before each line.
void PolygonRow(const std::vector<PolygonEdge>& edges, int mode, int y, std::vector<std::pair<double, int>>& xs,
                std::vector<int>& row);
}  // namespace gdi

using namespace gdi;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rows worth rasterising: the clip's bounds, widened by a margin for outlines.
void RowLimits(DcObj* dc, int margin, int& lo, int& hi) {
    // The clip's bottom is exclusive, and so is hi.
    const RECT& box = dc->ClipBounds();
    lo = box.top - margin;
    hi = box.bottom + margin;
}

// Rows gathered from many stamps, filled once so that XOR modes touch each pixel once.
struct RowSet {
    // Flat start and end pairs by row, ends exclusive. Neighbouring stamps overlap heavily, and
    // nothing is merged until ToRegion.
    std::map<int, std::vector<int>> rows;
    void Add(int y, int x0, int x1) {
        auto& r = rows[y];
        r.push_back(x0);
        r.push_back(x1);
    }
    // Turns the sparse map into one entry for each row from first to last, because FromRows takes
    // consecutive rows. With rows 5 and 8 present, top is 5 and bottom 9, so four entries are made
    // and those for 6 and 7 stay empty.
    Region ToRegion() const {
        if (rows.empty()) return {};
        int top = rows.begin()->first, bottom = rows.rbegin()->first + 1;
        std::vector<std::vector<int>> v(static_cast<std::size_t>(bottom - top));
        for (auto& [y, xs] : rows) v[static_cast<std::size_t>(y - top)] = xs;
        return Region::FromRows(top, v);
    }
};

// Strokes one path with the DC's pen. Segment is called for the edges in path order, since the
// dash position carries over, and then Finish once. Thin pens paint as they go, while wide pens
// only collect stamps in `wide` and paint nothing until Finish. The object keeps pointers into the
// DC's clip, so the clip must not change while it lives.
struct LineDrawer {
    DcObj* dc;
    PenObj* pen;
    Paint fg, gap;
    bool hasGap = false;
    // Lengths in steps, drawn and skipped by turns, beginning with a drawn one. Empty means a
    // solid line.
    std::vector<int> dash;
    long long dashPeriod = 0;  // the steps of one round of the pattern
    // Steps of the pattern used up by the segments so far, including steps that were clipped away.
    long long stylePos = 0;
    int width = 1;
    RowSet wide;
    // The rows of the round stamp of a wide pen. Filled only when the pen's own width is above 1.
    std::vector<std::vector<int>> disc;
    RECT box;  // the clip's bounds, the same for every segment
    // The clip band and interval (the index of its start) of the last dot.
    const Band* dotBand = nullptr;
    std::size_t dotAt = 0;

    LineDrawer(DcObj* d, PenObj* p) : dc(d), pen(p), box(d->ClipBounds()) {
        COLORREF c = p->dcPen ? d->st.dcPen : p->color;
        fg = PenPaint(d, c);
        width = std::max(1, p->width);
        if (width > 1) {
            // The width is given in logical units and scaled here. One that scales down to 1 takes
            // the thin path from then on, because Plot, Segment and Finish all test the scaled
            // width.
            int w = std::max(1, dc->ScaleX(width));
            width = w;
            disc = EllipseRows(0, 0, w, w, 0, w);
        }
        switch (p->Style()) {
        case PS_DASH:
            dash = {18, 6};
            break;
        case PS_DOT:
            dash = {3, 3};
            break;
        case PS_DASHDOT:
            dash = {9, 6, 3, 6};
            break;
        case PS_DASHDOTDOT:
            dash = {9, 3, 3, 3, 3, 3};
            break;
        case PS_ALTERNATE:
            dash = {1, 1};
            break;
        default:
            break;
        }
        for (int v : dash) dashPeriod += v;
        if (!dash.empty()) {
            // In OPAQUE mode the gaps are painted in the background colour. Otherwise hasGap stays
            // false and Plot leaves those pixels alone.
            if (d->st.bkMode == OPAQUE) {
                gap = PenPaint(d, d->st.bk);
                hasGap = true;
            }
        }
    }

    bool Null() const { return pen->Style() == PS_NULL; }

    // Whether step `pos` of the style pattern is drawn.
    bool On(long long pos) const {
        // Callers check that `dash` is not empty first, or this would divide by zero. Example for
        // PS_DASHDOT, {9, 6, 3, 6} with period 24: step 40 becomes 16, less 9 is 7, less 6 is 1,
        // which lies within entry 2; its index is even, so the step is drawn.
        pos %= dashPeriod;
        for (std::size_t k = 0; k < dash.size(); ++k) {
            if (pos < dash[k]) return (k % 2) == 0;
            pos -= dash[k];
        }
        return true;
    }

    void Plot(int x, int y, bool on) {
        // A wide pen stamps its disc centred on the point and ignores `on`, so wide dashed pens
        // come out solid. For width 5 the offset is 2 and the stamp covers rows y - 2 to y + 2.
        if (width > 1) {
            int off = width / 2;
            for (std::size_t i = 0; i < disc.size(); ++i)
                if (disc[i].size() == 2)
                    wide.Add(y - off + static_cast<int>(i), x - off + disc[i][0], x - off + disc[i][1]);
            return;
        }
        if (on)
            FillSpan(dc, y, x, x + 1, fg);
        else if (hasGap)
            FillSpan(dc, y, x, x + 1, gap);
    }

    // From a to b in surface coordinates; b is drawn only by wide pens.
    // Step i of the major axis has its minor coordinate computed directly,
    // so only the steps near the clip box are walked however long the line.
    void Segment(POINT a, POINT b) {
        if (Null()) return;
        // Widened to 64 bits before subtracting, as the difference of two far apart coordinates
        // can overflow a LONG.
        long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
        bool xMajor = std::llabs(dx) >= std::llabs(dy);
        long long n = xMajor ? std::llabs(dx) : std::llabs(dy);
        // A thin segment leaves out its end point because the next one starts there; drawing the
        // joint twice would undo it in XOR modes. Wide pens merge their stamps, so they include
        // it. A segment of no length therefore draws nothing with a thin pen (last is -1) and one
        // dot with a wide one.
        long long last = width > 1 ? n : n - 1;
        if (last < 0) return;
        // How far outside the box a step can lie and still have its stamp reach in.
        int m = width + 1;
        long long lo = 0, hi = last;
        // The major coordinate must stay within the box (widened by the pen).
        long long a0 = xMajor ? a.x : a.y, d = xMajor ? dx : dy;
        long long bmin = static_cast<long long>(xMajor ? box.left : box.top) - m;
        long long bmax = static_cast<long long>(xMajor ? box.right : box.bottom) + m;
        // Solves bmin <= a0 + i <= bmax for i. With a0 = 0, box.left = 100 and width 1, m is 2 and
        // bmin 98, so the walk starts at step 98. If the segment misses the box, lo ends up above
        // hi and the loops below do nothing.
        if (d > 0) {
            lo = std::max(lo, bmin - a0);
            hi = std::min(hi, bmax - a0);
        } else if (d < 0) {
            // The same bounds for a line running towards smaller coordinates, where the position
            // is a0 - i and the two limits change places.
            lo = std::max(lo, a0 - bmax);
            hi = std::min(hi, a0 - bmin);
        }
        // A wide dot has n = 0, and span is a divisor below.
        long long span = std::max<long long>(n, 1);
        long long minorD = xMajor ? dy : dx, minor0 = xMajor ? a.y : a.x;
        // Thin solid lines skip the step by step plotting, since neighbouring pixels can be filled
        // together.
        if (width == 1 && dash.empty()) {
            Runs(xMajor, a0, d, minor0, minorD, span, lo, hi);
            stylePos += last + 1;
            return;
        }
        for (long long i = lo; i <= hi; ++i) {
            long long major = a0 + (d >= 0 ? i : -i);
            // The minor step rounds half-way cases away from the start.
            long long minor = minor0 + (minorD >= 0 ? 1 : -1) * ((2 * i * std::llabs(minorD) + span) / (2 * span));
            bool on = dash.empty() || On(stylePos + i);
            if (xMajor)
                Plot(static_cast<int>(major), static_cast<int>(minor), on);
            else
                Plot(static_cast<int>(minor), static_cast<int>(major), on);
        }
        stylePos += last + 1;  // the pattern runs on into the next segment
    }

    // A thin solid line: the pixels that follow each other along a row are
    // one span, and those down a column one column fill, which looks at the
    // clip's intervals once a band rather than once a pixel.
    void Runs(bool xMajor, long long a0, long long d, long long minor0, long long minorD, long long span, long long lo,
              long long hi) {
        // Gathers steps that share a minor coordinate and hands them to Run when that coordinate
        // changes. Only the major axis has been limited to the box, so the minor one may still lie
        // outside it and is left to the clip in the fills.
        long long runStart = lo;
        long long runMinor = 0;
        for (long long i = lo; i <= hi; ++i) {
            // This must match the formula in Segment, or a line would change shape with its dash
            // style. With span 4 and minorD 2, step 1 gives (4 + 4) / 8 = 1: the exact half is
            // rounded away from the start, and for minorD -2 it gives -1.
            long long minor = minor0 + (minorD >= 0 ? 1 : -1) * ((2 * i * std::llabs(minorD) + span) / (2 * span));
            if (i == lo) {
                runMinor = minor;
            } else if (minor != runMinor) {
                Run(xMajor, a0, d, runMinor, runStart, i - 1);
                runStart = i;
                runMinor = minor;
            }
        }
        // The last run has no change of coordinate to end it. The test covers an empty range,
        // where no run was begun.
        if (lo <= hi) Run(xMajor, a0, d, runMinor, runStart, hi);
    }

    // Steps [from, to] of the major axis, all at minor coordinate `minor`.
    void Run(bool xMajor, long long a0, long long d, long long minor, long long from, long long to) {
        // A line drawn backwards has p beyond q, so the ends are put in order and the upper one
        // made exclusive. For a0 = 10 with d negative, steps 0 to 3 run from 10 to 7 and fill 7 up
        // to 11.
        long long p = a0 + (d >= 0 ? from : -from), q = a0 + (d >= 0 ? to : -to);
        int first = static_cast<int>(std::min(p, q)), end = static_cast<int>(std::max(p, q)) + 1;
        // A lone pixel of plain colour takes the shortcut through Dot, which combines fg.color
        // directly. A patterned paint has to go through the fills, which look up the pattern.
        if (end - first == 1 && !fg.pattern)
            Dot(xMajor ? first : static_cast<int>(minor), xMajor ? static_cast<int>(minor) : first);
        else if (xMajor)
            FillSpan(dc, static_cast<int>(minor), first, end, fg);
        else
            FillColumn(dc, static_cast<int>(minor), first, end, fg);
    }

    // One pixel of a sloping line, which mostly lies in the clip band and
    // interval of the pixel before or in the next interval: those are looked
    // at before the band's intervals are searched.
    void Dot(int x, int y) {
        // A null band after a failed search makes the next dot search again, so a line that starts
        // outside the clip picks it up on entering.
        if (!dotBand || y < dotBand->top || y >= dotBand->bottom) {
            dotBand = dc->Clip().BandAt(y);
            if (!dotBand) return;
            // `xs` holds start and end pairs in one list, so an interval's index is doubled to
            // reach its start.
            dotAt = 2 * FirstEndingAfter(dotBand->xs, x);
        }
        const std::vector<int>& xs = dotBand->xs;
        // The interval is half open. The size check lets the tries below step past the last
        // interval without reading beyond the list.
        auto holds = [&xs, x](std::size_t k) { return k + 1 < xs.size() && xs[k] <= x && x < xs[k + 1]; };
        if (!holds(dotAt)) {
            if (holds(dotAt + 2))
                dotAt += 2;
            else if (dotAt >= 2 && holds(dotAt - 2))
                dotAt -= 2;
            else
                dotAt = 2 * FirstEndingAfter(xs, x);
            // The point lies in a gap between intervals or beside them all. dotAt stays near it,
            // as a good first guess for the next dot.
            if (!holds(dotAt)) return;
        }
        std::uint32_t& pixel = dc->surface->Row(y)[x];
        pixel = Rop2(fg.rop2, fg.color, pixel);
    }

    void Finish() {
        // All stamps of the path are filled as one region, so crossings and joints are combined
        // with the destination once, not once per segment.
        if (width > 1 && !wide.rows.empty()) FillRegion(dc, wide.ToRegion(), fg);
        wide.rows.clear();
    }
};

HPEN CurrentPen(DcObj* dc) { return dc->st.pen; }

// One LineDrawer serves the whole path, so dashes run on around corners and wide joints merge.
// With a thin pen an open path leaves its last point undrawn, while a closed one draws every
// corner as the start of some segment. Points are in surface coordinates.
void StrokePoints(DcObj* dc, const POINT* pts, std::size_t count, bool close) {
    PenObj* pen = Pen(CurrentPen(dc));
    if (!pen || pen->Style() == PS_NULL || count < 2) return;
    LineDrawer ld(dc, pen);
    for (std::size_t i = 0; i + 1 < count; ++i) ld.Segment(pts[i], pts[i + 1]);
    if (close) ld.Segment(pts[count - 1], pts[0]);
    ld.Finish();
}

void StrokePoints(DcObj* dc, const std::vector<POINT>& pts, bool close) {
    StrokePoints(dc, pts.data(), pts.size(), close);
}

std::vector<POINT> ToSurface(DcObj* dc, const POINT* pts, int n) {
    std::vector<POINT> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = dc->ToSurface(pts[i].x, pts[i].y);
    return out;
}

// The mapping may flip an axis, so the corners are sorted again. This also puts a reversed
// rectangle in order; callers that treat one as empty must test the logical values themselves.
RECT SurfaceRect(DcObj* dc, int l, int t, int r, int b) {
    POINT a = dc->ToSurface(l, t), c = dc->ToSurface(r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Works on a copy, so the caller's region object is not changed. In MM_TEXT a shift is enough;
// other modes map the rectangles one by one and join them again.
Region SurfaceRegion(DcObj* dc, const Region& logical) {
    if (dc->st.mapMode == MM_TEXT) {
        Region r = logical;
        POINT o = dc->ToSurface(0, 0);
        r.Offset(o.x, o.y);
        return r;
    }
    std::vector<RECT> rects;
    for (const RECT& r : logical.Rects()) rects.push_back(SurfaceRect(dc, r.left, r.top, r.right, r.bottom));
    return Region::FromRects(rects);
}

void FillShape(DcObj* dc, const Region& r) {
    BrushObj* b = Brush(dc->st.brush);
    FillRegion(dc, r, BrushPaint(dc, b, dc->st.rop2));
}

// Keeps a pixel only if its neighbours up to kx to the left and right and up to ky above and below
// are in r too. Each round shifts the original r, not the shrinking result. For a rectangle
// spanning 0 to 10 and kx = 2, the copies span 2 to 12 and -2 to 8, leaving 2 to 8. Every distance
// is tried, so that a narrow gap is not jumped over.
Region Erode(const Region& r, int kx, int ky) {
    Region out = r;
    for (int k = 1; k <= kx; ++k) {
        Region a = r, b = r;
        a.Offset(k, 0);
        b.Offset(-k, 0);
        out = Region::Combine(Region::Combine(out, a, RGN_AND), b, RGN_AND);
    }
    for (int k = 1; k <= ky; ++k) {
        Region a = r, b = r;
        a.Offset(0, k);
        b.Offset(0, -k);
        out = Region::Combine(Region::Combine(out, a, RGN_AND), b, RGN_AND);
    }
    return out;
}

// A closed shape: the brush fills its inside, the pen its outline.
void DrawClosedRegion(DcObj* dc, const Region& shape) {
    PenObj* pen = Pen(dc->st.pen);
    if (!pen || pen->Style() == PS_NULL) {
        FillShape(dc, shape);
        return;
    }
    int w = std::max(1, dc->ScaleX(pen->width));
    // The pen's ring is taken from inside the shape, so the outline never grows past it. If the
    // shape is less than twice the pen's width across, nothing is left inside and the pen covers
    // it all.
    Region inner = Erode(shape, w, w);
    FillShape(dc, inner);
    COLORREF c = pen->dcPen ? dc->st.dcPen : pen->color;
    // Taking the inside away keeps brush and pen on separate pixels, which matters when the
    // drawing mode reads the destination.
    FillRegion(dc, Region::Combine(shape, inner, RGN_DIFF), PenPaint(dc, c));
}

// Points along the ellipse in `box`, counter-clockwise on screen from the direction of s to that
// of e. Neither needs to lie on the ellipse, as just the direction from the centre counts.
std::vector<POINT> ArcPoints(const RECT& box, POINT s, POINT e) {
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
    // y is negated because surface rows grow downwards while angles grow upwards.
    double t0 = std::atan2(-(s.y - cy), s.x - cx), t1 = std::atan2(-(e.y - cy), e.x - cx);
    // Makes the sweep run forward. Equal directions get a full turn and so give the whole ellipse.
    if (t1 <= t0) t1 += 2 * kPi;
    // Mean radius times angle, about one step per pixel of arc. With a = b = 50 and half a turn,
    // 100 * 3.14 / 2 gives 157 steps. The lower limit keeps tiny arcs round, the upper one bounds
    // the work.
    int n = std::clamp(static_cast<int>((a + b) * (t1 - t0) / 2), 8, 4096);
    std::vector<POINT> pts;
    for (int i = 0; i <= n; ++i) {
        double t = t0 + (t1 - t0) * i / n;
        pts.push_back(POINT{static_cast<LONG>(std::lround(cx + a * std::cos(t))),
                            static_cast<LONG>(std::lround(cy - b * std::sin(t)))});
    }
    return pts;
}

Region PolyRegion(DcObj* dc, const std::vector<POINT>& pts, int mode) {
    const POINT* p = pts.data();
    int n = static_cast<int>(pts.size());
    int top = 0, lo = 0, hi = 0;
    RowLimits(dc, 2, lo, hi);
    auto rows = PolygonRows(&p, &n, 1, mode, top, lo, hi);
    return Region::FromRows(top, rows);
}

// A filled polygon painted row by row, its spans cut by the clip as they
// go, without a region made of its rows first: small shapes such as pins and
// arrow heads are drawn by the thousand, so the rows' room is kept from call
// to call. Each row's spans are merged first, so that a mode that reads the
// destination touches each pixel once.
void FillPolygon(DcObj* dc, const POINT* p, int n, int mode) {
    Paint paint = BrushPaint(dc, Brush(dc->st.brush), dc->st.rop2);
    if (paint.none) return;
    int top = 0, bottom = 0, lo = 0, hi = 0;
    RowLimits(dc, 2, lo, hi);
    if (!PolygonExtent(&p, &n, 1, lo, hi, top, bottom)) return;
    thread_local std::vector<PolygonEdge> edges;
    thread_local std::vector<std::pair<double, int>> crossings;
    thread_local std::vector<int> xs;
    thread_local std::vector<std::pair<int, int>> spans;
    PolygonEdges(&p, &n, 1, edges);
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        PolygonRow(edges, mode, y, crossings, xs);
        spans.clear();
        // Empty pairs are dropped, and the ends are ordered because the merge below relies on
        // first <= second.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            if (xs[k] != xs[k + 1]) spans.emplace_back(std::min(xs[k], xs[k + 1]), std::max(xs[k], xs[k + 1]));
        std::sort(spans.begin(), spans.end());
        for (std::size_t k = 0; k < spans.size();) {
            int a = spans[k].first, b = spans[k].second;
            // Sorted by start, the spans merge in one pass, and touching ones join as well. {2,5},
            // {4,9}, {9,12} become a single span from 2 to 12.
            for (++k; k < spans.size() && spans[k].first <= b; ++k) b = std::max(b, spans[k].second);
            FillSpan(dc, y, a, b, paint);
        }
    }
}

// The one-pixel frame of r (in order, surface coordinates): its rows and
// columns filled one by one, each pixel once, without a region made of them.
void FillFrame(DcObj* dc, const RECT& r, const Paint& p) {
    // In so small a rectangle the four strips could coincide or have no middle, so the region
    // builds the frame instead.
    if (r.right - r.left < 3 || r.bottom - r.top < 3) {
        FillRegion(dc, Region::FrameOf(r), p);
        return;
    }
    FillArea(dc, RECT{r.left, r.top, r.right, r.top + 1}, p);
    // The side columns leave the corners to the top and bottom rows. DrawFocusRect depends on
    // this, as a corner inverted twice would vanish.
    FillArea(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, p);
    FillArea(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, p);
    FillArea(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, p);
}

}  // namespace

namespace gdi {
// The outline runs top right, top left, bottom left, bottom right, and the straight sides arise
// from joining one corner's last point to the next one's first. r and b are coordinates of points
// on the outline, so RoundRect passes its edges less one.
std::vector<POINT> RoundRectPoints(int l, int t, int r, int b, int w, int h) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // A corner no wider or higher than the box keeps opposite curves from crossing.
    w = std::min(std::abs(w), r - l);
    h = std::min(std::abs(h), b - t);
    std::vector<POINT> pts;
    double a = w / 2.0, e = h / 2.0;
    // Steps per quarter turn. Corners of 20 by 20 have a = e = 10 and get 10 steps, hence 11
    // points each.
    int n = std::clamp(static_cast<int>((a + e) / 2), 4, 1024);
    auto corner = [&](double cx, double cy, double from) {
        for (int i = 0; i <= n; ++i) {
            double th = from + (kPi / 2) * i / n;
            pts.push_back(POINT{static_cast<LONG>(std::lround(cx + a * std::cos(th))),
                                static_cast<LONG>(std::lround(cy - e * std::sin(th)))});
        }
    };
    corner(r - a, t + e, 0);
    corner(l + a, t + e, kPi / 2);
    corner(l + a, b - e, kPi);
    corner(r - a, b - e, 3 * kPi / 2);
    return pts;
}
}  // namespace gdi

// Opens a drawing call: takes the lock, looks up the DC from a parameter that must be called `h`,
// and leaves early with `ret` if there is none. It declares `dc` and `scope_` in the function
// itself, so both the lock and the scope last until return. As it is several statements, it cannot
// stand as the body of an unbraced if.
#define DC_OR(ret)       \
    GDI_LOCK;            \
    DcObj* dc = Dc(h);   \
    if (!dc) return ret; \
    Scope scope_(dc)

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return FALSE;
    if (old) *old = dc->st.cur;
    // The position is kept in logical units and mapped when a line is drawn, so a later change of
    // mapping applies to it.
    dc->st.cur = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT out) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || !out) return FALSE;
    *out = dc->st.cur;
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
    DC_OR(FALSE);
    const POINT ends[] = {dc->ToSurface(dc->st.cur.x, dc->st.cur.y), dc->ToSurface(x, y)};
    StrokePoints(dc, ends, 2, false);
    // Moves on even when the pen is null and nothing was drawn.
    dc->st.cur = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int count) {
    DC_OR(FALSE);
    if (!pts || count < 2) return FALSE;
    StrokePoints(dc, ToSurface(dc, pts, count), false);
    return TRUE;
}

// Unlike Polyline, this starts at the current position and leaves it at the last point. No points
// is a success that changes nothing, but a null array fails even then.
BOOL PolylineTo(HDC h, const POINT* pts, DWORD count) {
    DC_OR(FALSE);
    if (!pts) return FALSE;
    if (count == 0) return TRUE;
    std::vector<POINT> v{dc->ToSurface(dc->st.cur.x, dc->st.cur.y)};
    for (DWORD i = 0; i < count; ++i) v.push_back(dc->ToSurface(pts[i].x, pts[i].y));
    StrokePoints(dc, v, false);
    dc->st.cur = pts[count - 1];
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int count) {
    DC_OR(FALSE);
    if (!pts || count < 2) return FALSE;
    // Pins and arrow heads come by the thousand with a few points each.
    thread_local std::vector<POINT> v;
    v.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = dc->ToSurface(pts[i].x, pts[i].y);
    // The brush goes first, so the outline covers the edge of the fill.
    FillPolygon(dc, v.data(), count, dc->st.polyFill);
    StrokePoints(dc, v, true);
    return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int polygons) {
    DC_OR(FALSE);
    if (!pts || !counts || polygons <= 0) return FALSE;
    std::vector<std::vector<POINT>> polys;
    std::vector<const POINT*> ptrs;
    std::vector<int> ns;
    const POINT* p = pts;
    for (int i = 0; i < polygons; ++i) {
        // Counts are checked before any drawing, so a bad one late in the list leaves the surface
        // as it was.
        if (counts[i] < 2) return FALSE;
        polys.push_back(ToSurface(dc, p, counts[i]));
        p += counts[i];
    }
    for (auto& v : polys) {
        // These pointers lead into the vectors of `polys`, which must stay unchanged until
        // PolygonRows has returned.
        ptrs.push_back(v.data());
        ns.push_back(static_cast<int>(v.size()));
    }
    int top = 0, lo = 0, hi = 0;
    RowLimits(dc, 2, lo, hi);
    // The polygons are rasterised together so that the fill mode counts edges across them; under
    // ALTERNATE, one lying inside another cuts a hole.
    auto rows = PolygonRows(ptrs.data(), ns.data(), polygons, dc->st.polyFill, top, lo, hi);
    FillShape(dc, Region::FromRows(top, rows));
    for (auto& v : polys) StrokePoints(dc, v, true);
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
    DC_OR(FALSE);
    RECT r = SurfaceRect(dc, left, top, right, bottom);
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    PenObj* pen = Pen(dc->st.pen);
    if (!pen || pen->Style() == PS_NULL) {
        // Without a pen the figure ends one pixel before the right and bottom edges.
        FillShape(dc, Region::FromRect(r.left, r.top, r.right - 1, r.bottom - 1));
        return TRUE;
    }
    if (pen->Style() == PS_INSIDEFRAME || (pen->width > 1 && pen->Style() == PS_SOLID)) {
        // Thick frames stay inside the rectangle.
        DrawClosedRegion(dc, Region::FromRect(r));
        return TRUE;
    }
    // A thin pen owns the outermost ring and the brush what lies within. For 0,0 to 10,10 the
    // brush fills 1 up to 9 and the outline's corners sit at 0 and 9.
    FillShape(dc, Region::FromRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
    const POINT corners[] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    StrokePoints(dc, corners, 4, true);
    return TRUE;
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int width, int height) {
    DC_OR(FALSE);
    RECT r = SurfaceRect(dc, left, top, right, bottom);
    auto pts = RoundRectPoints(r.left, r.top, r.right - 1, r.bottom - 1, dc->ScaleX(width), dc->ScaleY(height));
    FillShape(dc, PolyRegion(dc, pts, WINDING));
    StrokePoints(dc, pts, true);
    return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
    DC_OR(FALSE);
    RECT r = SurfaceRect(dc, left, top, right, bottom);
    PenObj* pen = Pen(dc->st.pen);
    int lo = 0, hi = 0;
    // The outline is found by eroding the shape, so rows cut off at the clip would gain a false
    // outline along the cut. Widening the range by the pen's width keeps that edge out of sight.
    RowLimits(dc, 2 + (pen ? dc->ScaleY(pen->width) : 0), lo, hi);
    DrawClosedRegion(dc,
                     Region::FromRows(std::max<int>(r.top, lo), EllipseRows(r.left, r.top, r.right, r.bottom, lo, hi)));
    return TRUE;
}

namespace {
enum class ArcKind { Arc, Pie, Chord };
// Arc strokes an open path without filling. The other two are closed and filled: Chord joins its
// ends with a straight line, while Pie adds the centre as a last point, so that closing draws both
// radii.
BOOL ArcShape(HDC h, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcKind kind) {
    DC_OR(FALSE);
    RECT r = SurfaceRect(dc, left, top, right, bottom);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    auto pts = ArcPoints(r, dc->ToSurface(xs, ys), dc->ToSurface(xe, ye));
    if (kind == ArcKind::Arc) {
        StrokePoints(dc, pts, false);
        return TRUE;
    }
    if (kind == ArcKind::Pie)
        pts.push_back(POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)});
    FillShape(dc, PolyRegion(dc, pts, WINDING));
    StrokePoints(dc, pts, true);
    return TRUE;
}
}  // namespace

BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(h, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(h, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(h, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
    DC_OR(CLR_INVALID);
    POINT p = dc->ToSurface(x, y);
    // The clip test also guards the direct access to the surface row that follows.
    if (!dc->Clip().Contains(p.x, p.y)) return CLR_INVALID;
    std::uint32_t px = DcPixel(dc, c);
    dc->surface->Row(p.y)[p.x] = px;
    return ToColor(px);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF c) { return SetPixel(h, x, y, c) != CLR_INVALID ? TRUE : FALSE; }

COLORREF GetPixel(HDC h, int x, int y) {
    DC_OR(CLR_INVALID);
    POINT p = dc->ToSurface(x, y);
    if (!dc->Clip().Contains(p.x, p.y)) return CLR_INVALID;
    // The top byte is not part of a colour, and left in place it could make a valid pixel look
    // like CLR_INVALID.
    return ToColor(dc->surface->Row(p.y)[p.x] & 0xFFFFFFu);
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
    DC_OR(0);
    BrushObj* b = BrushArg(brush);
    if (!rect || !b) return 0;
    RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    // Tested on the logical values, because SurfaceRect has already sorted the corners and hidden
    // a reversed rectangle. An empty one counts as success.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    FillArea(dc, r, BrushPaint(dc, b, R2_COPYPEN));
    return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
    DC_OR(0);
    BrushObj* b = BrushArg(brush);
    if (!rect || !b) return 0;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    FillFrame(dc, r, BrushPaint(dc, b, R2_COPYPEN));
    return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
    DC_OR(FALSE);
    if (!rect) return FALSE;
    // There is no emptiness test here, so a reversed rectangle is put in order and inverted all
    // the same.
    RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    Paint p;
    p.rop2 = R2_NOT;
    FillArea(dc, r, p);
    return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rect) {
    DC_OR(FALSE);
    if (!rect) return FALSE;
    RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    // A dotted frame inverted through a checkerboard: drawing it again restores the pixels.
    Paint p;
    p.rop2 = R2_XORPEN;
    p.pattern = true;
    // A two by two checkerboard: XOR with the set cells flips the colour bits, and the zero cells
    // leave the pixel alone.
    p.patStore = {0xFFFFFFu, 0u, 0u, 0xFFFFFFu};
    p.pat = p.patStore.data();
    p.pw = p.ph = 2;
    // Tying the pattern to the DC's origin puts the dots on the same pixels of the window when the
    // frame is drawn again after a move.
    p.ox = dc->origin.x;
    p.oy = dc->origin.y;
    FillFrame(dc, r, p);
    return TRUE;
}

BOOL PatBlt(HDC h, int x, int y, int cx, int cy, DWORD rop) {
    DC_OR(FALSE);
    // This byte is the truth table of the operation: bit p * 4 + s * 2 + d is the result for
    // pattern bit p, source bit s and destination bit d.
    unsigned table = (rop >> 16) & 0xFFu;
    // A pattern operation must not read a source: equal columns for S=0 and S=1.
    if (((table >> 2) & 0x33u) != (table & 0x33u)) return FALSE;
    // Drops the source from the table, leaving bit p * 2 + d, and the drawing modes are numbered
    // from 1 in that order. PATCOPY has table 0xF0: bits 4 and 5 set bits 2 and 3 here, making 12,
    // so rop2 is 13, R2_COPYPEN. PATINVERT, 0x5A, gives 6 and so 7, R2_XORPEN.
    unsigned t2 = 0;
    for (unsigned p = 0; p < 2; ++p)
        for (unsigned d = 0; d < 2; ++d)
            if (table & (1u << (p * 4 + d))) t2 |= 1u << (p * 2 + d);
    int rop2 = static_cast<int>(t2) + 1;
    RECT r = SurfaceRect(dc, x, y, x + cx, y + cy);
    Paint p = BrushPaint(dc, Brush(dc->st.brush), rop2);
    if (p.none) {
        // A null brush still takes part as a black pattern.
        p.none = false;
        p.color = 0;
    }
    FillArea(dc, r, p);
    return TRUE;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
    DC_OR(FALSE);
    RegionObj* r = Rgn(rgn);
    BrushObj* b = BrushArg(brush);
    if (!r || !b) return FALSE;
    FillRegion(dc, SurfaceRegion(dc, r->rgn), BrushPaint(dc, b, R2_COPYPEN));
    return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
    DC_OR(FALSE);
    RegionObj* r = Rgn(rgn);
    if (!r) return FALSE;
    // Uses the DC's own brush and drawing mode, where FillRgn takes a brush and always copies.
    FillRegion(dc, SurfaceRegion(dc, r->rgn), BrushPaint(dc, Brush(dc->st.brush), dc->st.rop2));
    return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
    DC_OR(FALSE);
    RegionObj* r = Rgn(rgn);
    if (!r) return FALSE;
    Paint p;
    p.rop2 = R2_NOT;
    FillRegion(dc, SurfaceRegion(dc, r->rgn), p);
    return TRUE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int width, int height) {
    DC_OR(FALSE);
    RegionObj* r = Rgn(rgn);
    BrushObj* b = BrushArg(brush);
    if (!r || !b || width < 0 || height < 0) return FALSE;
    Region s = SurfaceRegion(dc, r->rgn);
    // The frame lies wholly inside the region. Zero for both width and height erodes nothing, so
    // the frame is empty and nothing is painted.
    Region frame = Region::Combine(s, Erode(s, dc->ScaleX(width), dc->ScaleY(height)), RGN_DIFF);
    FillRegion(dc, frame, BrushPaint(dc, b, R2_COPYPEN));
    return TRUE;
}

namespace {

void EdgeLines(DcObj* dc, const RECT& r, COLORREF tl, COLORREF br, UINT flags) {
    Paint a = PenPaint(dc, tl), b = PenPaint(dc, br);
    // Edges are copied whatever drawing mode the DC has set.
    a.rop2 = b.rop2 = R2_COPYPEN;
    if (flags & BF_TOP) FillSpan(dc, r.top, r.left, r.right, a);
    if (flags & BF_LEFT) FillArea(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, a);
    // Bottom and right come last, so where they meet the left and top lines the corner pixel takes
    // the `br` colour.
    if (flags & BF_BOTTOM) FillSpan(dc, r.bottom - 1, r.left, r.right, b);
    if (flags & BF_RIGHT) FillArea(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, b);
}

}  // namespace

BOOL DrawEdge(HDC h, LPRECT rect, UINT edge, UINT flags) {
    DC_OR(FALSE);
    if (!rect) return FALSE;
    RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_3DHILIGHT);
    COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    COLORREF face = GetSysColor(COLOR_3DFACE);
    // BF_MONO wins if BF_FLAT is given as well.
    if (flags & BF_MONO) {
        light = hi = shadow = dark = GetSysColor(COLOR_WINDOWFRAME);
        face = GetSysColor(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        light = hi = shadow = dark = GetSysColor(COLOR_3DSHADOW);
    }
    // Outer ring then inner ring; BF_SOFT trades the outer and inner light colours.
    COLORREF outerTL = 0, outerBR = 0, innerTL = 0, innerBR = 0;
    bool outer = (edge & BDR_OUTER) != 0, inner = (edge & BDR_INNER) != 0;
    if (edge & BDR_RAISEDOUTER) {
        outerTL = (flags & BF_SOFT) ? hi : light;
        outerBR = dark;
    }
    if (edge & BDR_SUNKENOUTER) {
        outerTL = shadow;
        outerBR = hi;
    }
    if (edge & BDR_RAISEDINNER) {
        innerTL = (flags & BF_SOFT) ? light : hi;
        innerBR = shadow;
    }
    if (edge & BDR_SUNKENINNER) {
        innerTL = dark;
        innerBR = light;
    }
    // Rings drawn, for BF_ADJUST at the end. A diagonal edge leaves it at 0, so the rectangle is
    // not adjusted then.
    int sides = 0;
    if (flags & BF_DIAGONAL) {
        // Diagonal edges: one line from corner to corner in the outer colours.
        Paint p = PenPaint(dc, outer ? outerBR : innerBR);
        p.rop2 = R2_COPYPEN;
        // The line goes down or up one row per column, so it ends with the shorter side. The cap
        // bounds the loop for enormous rectangles.
        int n = std::min({r.right - r.left, r.bottom - r.top, 1 << 16});
        for (int i = 0; i < n; ++i) {
            bool up = (flags & (BF_TOP | BF_RIGHT)) == (BF_TOP | BF_RIGHT) ||
                      (flags & (BF_BOTTOM | BF_LEFT)) == (BF_BOTTOM | BF_LEFT);
            int y = up ? r.bottom - 1 - i : r.top + i;
            FillSpan(dc, y, r.left + i, r.left + i + 1, p);
        }
    } else {
        RECT cur = r;
        if (outer) {
            EdgeLines(dc, cur, outerTL, outerBR, flags);
            ++sides;
            // Only sides that were drawn move in, so the inner ring and the middle still reach the
            // full edge on the others.
            if (flags & BF_LEFT) ++cur.left;
            if (flags & BF_TOP) ++cur.top;
            if (flags & BF_RIGHT) --cur.right;
            if (flags & BF_BOTTOM) --cur.bottom;
        }
        if (inner) {
            EdgeLines(dc, cur, innerTL, innerBR, flags);
            ++sides;
            if (flags & BF_LEFT) ++cur.left;
            if (flags & BF_TOP) ++cur.top;
            if (flags & BF_RIGHT) --cur.right;
            if (flags & BF_BOTTOM) --cur.bottom;
        }
        if (flags & BF_MIDDLE) {
            Paint p = PenPaint(dc, face);
            p.rop2 = R2_COPYPEN;
            FillArea(dc, cur, p);
        }
    }
    // Hands back what is left inside the edge. With both rings on all four sides, 0,0,20,20
    // becomes 2,2,18,18.
    if (flags & BF_ADJUST) {
        if (flags & BF_LEFT) rect->left += sides;
        if (flags & BF_TOP) rect->top += sides;
        if (flags & BF_RIGHT) rect->right -= sides;
        if (flags & BF_BOTTOM) rect->bottom -= sides;
    }
    return TRUE;
}

// The shorthand above is for this file only.
#undef DC_OR
