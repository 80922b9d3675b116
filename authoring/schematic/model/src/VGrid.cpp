/*
 * Draws the schematic's grid lines and snaps points and rectangles to grid nodes or cell centres.
 * The rectangle methods come down to snapping points: the centre, one axis of it, or two opposite
 * corners. Centre snaps move a rectangle without resizing it. Node snapping counts in schematic
 * units and cell snapping in the stored spacing. Both measure from the stored origin, which the
 * overloads taking a new origin replace for later calls too.
 */
#include "schematic/model/VGrid.h"

#include <cmath>

#include "schematic/model/VSettings.h"
#include "schematic/model/VObject.h"

namespace {

// Rounds to the nearest node by taking off half a unit first. With origin 0 and unit 20, 29 gives
// e = 19 and node 20, while 31 gives e = 21 and node 40; -15 gives e = -25 and node -20.
float Node(double p, double o, double u) {
    double e = (p - o) - u / 2.0;
    double k = std::trunc(e / u);
    if (e > 0.0) k += 1.0;
    return static_cast<float>(o + k * u);
}

// With origin 0 and spacing 20, 25 lies in the cell from 20 to 40 and gives 30; -25 gives -30.
float Cell(double p, double o, double s) {
    double k = std::trunc((p - o) / s);
    return static_cast<float>(p >= 0.0 ? o + k * s + s / 2.0 : o + k * s - s / 2.0);
}

VRectF Moved(const VRectF& r, float dx, float dy) {
    VRectF m = r;
    m.Offset(dx, dy);
    return m;
}

VPointF CenterOf(const VRectF& r) {
    return VPointF(static_cast<float>((double(r.left) + r.right) / 2.0),
                   static_cast<float>((double(r.top) + r.bottom) / 2.0));
}

}  // namespace

VGrid::VGrid() = default;
VGrid::~VGrid() = default;

int VGrid::Draw(CDC* dc, const VPointF& origin, float zoom, int width, int height) {
    if (!dc) return 0;
    CPen pen(PS_SOLID, 1, color_);
    CPen* old = dc->SelectObject(&pen);
    if (!old) VReportSelectFailure("VGrid::Draw");
    double ox = double(origin.x) * zoom, oy = double(origin.y) * zoom;
    double sx = double(SchematicUnitX()) * zoom, sy = double(SchematicUnitY()) * zoom;
    // Below five pixels a cell, no lines are drawn.
    if (sx >= 5.0 && sy >= 5.0) {
        // First line past the left edge: an origin 50 pixels in with 20-pixel cells gives 3 * 20 -
        // 50 = 10.
        double x0 = (std::trunc(ox / sx) + 1.0) * sx - ox;
        double y0 = (std::trunc(oy / sy) + 1.0) * sy - oy;
        for (double x = x0; x < width; x += sx) {
            int lx = static_cast<int>(std::trunc(x)) + 1;
            dc->MoveTo(lx, 0);
            dc->LineTo(lx, height);
        }
        for (double y = y0; y < height; y += sy) {
            int ly = static_cast<int>(std::trunc(y)) + 1;
            dc->MoveTo(0, ly);
            dc->LineTo(width, ly);
        }
    }
    // The pen is local, so it must leave the device context before it is destroyed.
    if (old) dc->SelectObject(old);
    return 0;
}

void VGrid::SetSpacing(float x, float y) {
    spacingX_ = x;
    spacingY_ = y;
}

void VGrid::GetSpacing(float* x, float* y) const {
    if (x) *x = spacingX_;
    if (y) *y = spacingY_;
}

int VGrid::SetSnapping(int flag) {
    int old = snapping_;
    snapping_ = flag;
    return old;
}

VPointF VGrid::SnapToNode(const VPointF& p) const {
    return VPointF(Node(p.x, origin_.x, SchematicUnitX()), Node(p.y, origin_.y, SchematicUnitY()));
}

VPointF VGrid::SnapToNode(const VPointF& p, const VPointF& newOrigin) {
    origin_ = newOrigin;
    return SnapToNode(p);
}

VPointF VGrid::SnapToCellCenter(const VPointF& p, float factor) {
    // Cell reads the stored spacing, so a factor is applied by changing it for the call.
    // Afterwards the spacing is the plain schematic unit; a factor of 1 uses and keeps the stored
    // one.
    if (factor != 1.0f) SetSpacing(SchematicUnitX() * factor, SchematicUnitY() * factor);
    VPointF r(Cell(p.x, origin_.x, spacingX_), Cell(p.y, origin_.y, spacingY_));
    if (factor != 1.0f) SetSpacing(SchematicUnitX(), SchematicUnitY());
    return r;
}

VPointF VGrid::SnapToCellCenter(const VPointF& p, const VPointF& newOrigin, float factor) {
    origin_ = newOrigin;
    return SnapToCellCenter(p, factor);
}

VRectF VGrid::SnapRectCenterToNode(const VRectF& r) const {
    VPointF c = CenterOf(r);
    VPointF s = SnapToNode(c);
    return Moved(r, s.x - c.x, s.y - c.y);
}

VRectF VGrid::SnapRectCenterToCell(const VRectF& r) {
    VPointF c = CenterOf(r);
    VPointF s = SnapToCellCenter(c, 1.0f);
    return Moved(r, s.x - c.x, s.y - c.y);
}

VRectF VGrid::SnapRectCenterXToNode(const VRectF& r) const {
    VPointF c(CenterOf(r).x, 0.0f);
    return Moved(r, SnapToNode(c).x - c.x, 0.0f);
}

VRectF VGrid::SnapRectCenterXToCell(const VRectF& r) {
    VPointF c(CenterOf(r).x, 0.0f);
    return Moved(r, SnapToCellCenter(c, 1.0f).x - c.x, 0.0f);
}

VRectF VGrid::SnapRectCenterYToNode(const VRectF& r) const {
    VPointF c(0.0f, CenterOf(r).y);
    return Moved(r, 0.0f, SnapToNode(c).y - c.y);
}

VRectF VGrid::SnapRectCenterYToCell(const VRectF& r) {
    VPointF c(0.0f, CenterOf(r).y);
    return Moved(r, 0.0f, SnapToCellCenter(c, 1.0f).y - c.y);
}

VRectF VGrid::SnapRectToNodes(const VRectF& r) const {
    VPointF a = SnapToNode(VPointF(r.left, r.top));
    VPointF b = SnapToNode(VPointF(r.right, r.bottom));
    // Corners that snap to one node would give an empty rectangle: it gets one unit instead.
    if (a.x == b.x) b.x = a.x + SchematicUnitX();
    if (a.y == b.y) b.y = a.y + SchematicUnitY();
    return VRectF(a.x, a.y, b.x, b.y);
}

VRectF VGrid::SnapRectToCells(const VRectF& r) {
    VPointF a = SnapToCellCenter(VPointF(r.left, r.top), 1.0f);
    VPointF b = SnapToCellCenter(VPointF(r.right, r.bottom), 1.0f);
    return VRectF(a.x, a.y, b.x, b.y);
}
