/*
 * Does the arithmetic and comparisons behind points, rectangles, shape edges and arcs, and manages
 * the integer array of a loop. The rectangle tests rest on two operators: | gives the enclosing
 * rectangle and & the common part, and the relation test tries them from containment outwards.
 * Pointer arguments may be null, in which case the tests answer false or "apart". Equality
 * compares exact floats, with no tolerance.
 */
#include "schematic/model/VGeometry.h"

#include <algorithm>
#include <cmath>

std::uint64_t theGeometryChanges = 0;

namespace {

float ToFloat(double v) { return static_cast<float>(v); }

}  // namespace

VPointF& VPointF::operator/=(float d) {
    x = ToFloat(double(x) / d);
    y = ToFloat(double(y) / d);
    return *this;
}

VPointF operator-(const VPointF& a) { return VPointF(-a.x, -a.y); }

// All four edges count as inside, so a point on the border is contained.
bool VRectF::ContainsPoint(const VPointF* p) const {
    return p && left <= p->x && p->x <= right && top <= p->y && p->y <= bottom;
}

// Shared edges are allowed, so equal rectangles are inside each other.
bool VRectF::IsInside(const VRectF* o) const {
    return o && o->left <= left && o->right >= right && o->top <= top && o->bottom >= bottom;
}

bool VRectF::IsStrictlyInside(const VRectF* o) const {
    return o && o->left < left && o->right > right && o->top < top && o->bottom > bottom;
}

bool VRectF::IsNull() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }
void VRectF::SetNull() { left = top = right = bottom = 0.0f; }

VRectF VRectF::Intersect(const VRectF* o) const { return o ? (*this & *o) : VRectF(); }
VRectF VRectF::Union(const VRectF* o) const { return o ? (*this | *o) : VRectF(); }

// The common part goes to out even when the answer is false, and may then be inverted. Rectangles
// sharing only an edge do not intersect, because both comparisons are strict.
bool VRectF::Intersects(const VRectF* o, VRectF* out) const {
    if (!o) return false;
    VRectF i = *this & *o;
    if (out) *out = i;
    return i.left < i.right && i.top < i.bottom;
}

bool VRectF::Touches(const VRectF* o, VRectF* out) const {
    if (!o) return false;
    VRectF i = *this & *o;
    if (out) *out = i;
    return i.left == i.right || i.top == i.bottom;
}

// The order decides ties: two equal rectangles give VREL_CONTAINS, since the union equals both and
// this one is tested first.
int VRectF::GetRelation(const VRectF* o) const {
    if (!o) return VREL_APART;
    VRectF u = *this | *o;
    if (u == *this) return VREL_CONTAINS;
    if (u == *o) return VREL_INSIDE_ARGUMENT;
    if (Intersects(o)) return VREL_OVERLAP;
    if (Touches(o)) return VREL_TOUCH;
    return VREL_APART;
}

VRectF operator|(const VRectF& a, const VRectF& b) {
    return VRectF(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

// Nothing is clamped: x ranges 0..10 and 20..30 give left 20 and right 10, the inversion
// Intersects looks for.
VRectF operator&(const VRectF& a, const VRectF& b) {
    return VRectF(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

bool operator==(const VRectF& a, const VRectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {
double AreaOf(const VRectF& r) { return (double(r.right) - r.left) * (double(r.bottom) - r.top); }
}  // namespace

// Ordering is by area, unlike ==: 2x6 and 3x4 satisfy both <= and >= yet are not equal.
bool operator<(const VRectF& a, const VRectF& b) { return AreaOf(a) < AreaOf(b); }
bool operator<=(const VRectF& a, const VRectF& b) { return !(AreaOf(b) < AreaOf(a)); }
bool operator>(const VRectF& a, const VRectF& b) { return !(a <= b); }
bool operator>=(const VRectF& a, const VRectF& b) { return !(a < b); }

VPointF GetScaleFactors(const VRectF& a, const VRectF& b) {
    double bw = double(b.right) - b.left;
    // Both heights are taken as top minus bottom, so the signs cancel: 30 over 10 gives -30 / -10
    // = 3.
    double bh = double(b.top) - b.bottom;
    // A zero extent in b yields a factor of 1 instead of a division by zero.
    float x = bw == 0.0 ? 1.0f : ToFloat((double(a.right) - a.left) / bw);
    float y = bh == 0.0 ? 1.0f : ToFloat((double(a.top) - a.bottom) / bh);
    return VPointF(x, y);
}

bool operator==(const VShapeEdge& a, const VShapeEdge& b) {
    return a.from == b.from && a.to == b.to && a.word2 == b.word2 && a.word3 == b.word3;
}

bool operator==(const VShapeArc& a, const VShapeArc& b) {
    return a.from == b.from && a.to == b.to && a.value == b.value;
}

VShapeLoop::VShapeLoop(std::int32_t count) {
    if (count > 0) {
        count_ = count;
        values_ = new std::int32_t[static_cast<size_t>(count)]();
    }
}

VShapeLoop::~VShapeLoop() {
    if (count_ > 0) delete[] values_;
}

void VShapeLoop::Resize(std::int32_t n) {
    if (n <= 0) {
        delete[] values_;
        values_ = nullptr;
        count_ = 0;
        return;
    }
    if (n == count_) return;
    // Allocated before the old array is freed, so a throwing new leaves the loop unchanged.
    // Growing from 3 to 5 keeps three values and adds two zeros.
    auto* fresh = new std::int32_t[static_cast<size_t>(n)]();
    std::copy(values_, values_ + std::min(n, count_), fresh);
    delete[] values_;
    values_ = fresh;
    count_ = n;
}
