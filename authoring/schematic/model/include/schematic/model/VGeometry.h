// Float graph coordinates of the schematic: VPointF and VRectF with their
// exact rules (inclusive edges, no emptiness tests, truncation toward zero),
// and the small records shapes keep their outlines in. Arithmetic is done in
// double precision and stored back as 32-bit floats.
#pragma once

#include <cmath>
#include <cstdint>

#include "win/windows.h"

struct VPointF {
    float x = 0.0f;
    float y = 0.0f;

    VPointF() = default;
    VPointF(float px, float py) : x(px), y(py) {}

    // The arithmetic a drawing pass does for every element is defined here,
    // where the passes can inline it.
    VPointF& operator+=(const VPointF& p) {
        x = static_cast<float>(double(x) + p.x);
        y = static_cast<float>(double(y) + p.y);
        return *this;
    }
    VPointF& operator*=(float f) {
        x = static_cast<float>(double(x) * f);
        y = static_cast<float>(double(y) * f);
        return *this;
    }
    VPointF& operator/=(float d);
    // Each coordinate truncated toward zero.
    POINT ToPoint() const {
        return POINT{static_cast<LONG>(std::trunc(double(x))), static_cast<LONG>(std::trunc(double(y)))};
    }
};

inline VPointF operator+(const VPointF& a, const VPointF& b) {
    return VPointF(static_cast<float>(double(a.x) + b.x), static_cast<float>(double(a.y) + b.y));
}
inline VPointF operator-(const VPointF& a, const VPointF& b) {
    return VPointF(static_cast<float>(double(a.x) - b.x), static_cast<float>(double(a.y) - b.y));
}
VPointF operator-(const VPointF& a);
inline VPointF operator*(const VPointF& a, float f) {
    return VPointF(static_cast<float>(double(a.x) * f), static_cast<float>(double(a.y) * f));
}
inline bool operator==(const VPointF& a, const VPointF& b) { return a.x == b.x && a.y == b.y; }

// Relation codes of VRectF::GetRelation.
enum : int {
    VREL_APART = 0,
    VREL_INSIDE_ARGUMENT = 1,  // the argument contains this rectangle
    VREL_CONTAINS = 2,         // this rectangle contains the argument (also when equal)
    VREL_OVERLAP = 4,
    VREL_TOUCH = 8,
};

class VRectF {
public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    VRectF() = default;
    VRectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    VRectF(const VRectF& o) : left(o.left), top(o.top), right(o.right), bottom(o.bottom) {}
    VRectF& operator=(const VRectF& o) {
        left = o.left;
        top = o.top;
        right = o.right;
        bottom = o.bottom;
        return *this;
    }
    virtual ~VRectF() = default;

    float Width() const { return static_cast<float>(double(right) - left); }
    float Height() const { return static_cast<float>(double(bottom) - top); }
    // Edges count as inside; false for null.
    bool ContainsPoint(const VPointF* p) const;
    bool IsInside(const VRectF* o) const;
    bool IsStrictlyInside(const VRectF* o) const;
    bool IsNull() const;
    void SetNull();
    // Larger lefts and tops, smaller rights and bottoms; all zero for null.
    VRectF Intersect(const VRectF* o) const;
    // Smaller lefts and tops, larger rights and bottoms; all zero for null.
    VRectF Union(const VRectF* o) const;
    // The intersection (stored in `out` when given) has positive width and height.
    bool Intersects(const VRectF* o, VRectF* out = nullptr) const;
    // The intersection has zero width or zero height.
    bool Touches(const VRectF* o, VRectF* out = nullptr) const;
    int GetRelation(const VRectF* o) const;
    void Offset(const VPointF& p) { Offset(p.x, p.y); }
    void Offset(float dx, float dy) {
        left = static_cast<float>(double(left) + dx);
        right = static_cast<float>(double(right) + dx);
        top = static_cast<float>(double(top) + dy);
        bottom = static_cast<float>(double(bottom) + dy);
    }
    VRectF& operator*=(const float& f) {
        left = static_cast<float>(double(left) * f);
        top = static_cast<float>(double(top) * f);
        right = static_cast<float>(double(right) * f);
        bottom = static_cast<float>(double(bottom) * f);
        return *this;
    }
    // Left and top truncated toward zero; width and height floored.
    RECT ToRect() const {
        RECT r;
        r.left = static_cast<LONG>(std::trunc(double(left)));
        r.top = static_cast<LONG>(std::trunc(double(top)));
        r.right = r.left + static_cast<LONG>(std::floor(double(right) - double(left)));
        r.bottom = r.top + static_cast<LONG>(std::floor(double(bottom) - double(top)));
        return r;
    }
};

VRectF operator|(const VRectF& a, const VRectF& b);
VRectF operator&(const VRectF& a, const VRectF& b);
bool operator==(const VRectF& a, const VRectF& b);
// Areas compared in double precision.
bool operator<(const VRectF& a, const VRectF& b);
bool operator<=(const VRectF& a, const VRectF& b);
bool operator>(const VRectF& a, const VRectF& b);
bool operator>=(const VRectF& a, const VRectF& b);
// The factors that scale b's size to a's; 1.0 on an axis where b has no
// extent, so that a degenerate rectangle never divides by zero.
VPointF GetScaleFactors(const VRectF& a, const VRectF& b);

class VEllipseF {
public:
    virtual ~VEllipseF() = default;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class VShapeEdge {
public:
    virtual ~VShapeEdge() = default;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t word2 = 0;
    std::int32_t word3 = 0;
};
bool operator==(const VShapeEdge& a, const VShapeEdge& b);

class VShapeArc {
public:
    VShapeArc() = default;
    VShapeArc(std::int32_t f, std::int32_t t, float v) : from(f), to(t), value(v) {}
    virtual ~VShapeArc() = default;
    std::int32_t from = 0;
    std::int32_t to = 0;
    float value = 0.0f;
    VRectF bounds;
    VPointF start;
    VPointF end;
    std::int32_t drawn = 0;
};
// Same ends and value; the box, points and flag are not compared.
bool operator==(const VShapeArc& a, const VShapeArc& b);

class VShapeLoop {
public:
    VShapeLoop() = default;
    explicit VShapeLoop(std::int32_t count);
    virtual ~VShapeLoop();
    VShapeLoop(const VShapeLoop&) = delete;
    VShapeLoop& operator=(const VShapeLoop&) = delete;

    std::int32_t GetCount() const { return count_; }
    // No range check: the caller keeps the index below the count.
    std::int32_t* ElementAt(int index) { return values_ + index; }
    const std::int32_t* Data() const { return values_; }
    void Resize(std::int32_t n);

private:
    std::int32_t count_ = 0;
    std::int32_t* values_ = nullptr;
};

// Counts the changes that can move an element or one of its parts: node
// positions, element rectangles, the element a node holds, parts' local ids,
// composites' lists of parts and the layout units. What is worked out from
// them (a link's anchors) is kept while the count stands.
extern std::uint64_t theGeometryChanges;
