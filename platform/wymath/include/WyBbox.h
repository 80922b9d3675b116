// Axis-aligned boxes of the math library.
#pragma once

#include "WyVector.h"

struct WyMatrix;

// Stored as the maximum corner, then the minimum corner (24 bytes).
struct WyBbox {
    WyVector Max;
    WyVector Min;

    constexpr WyBbox() = default;
    constexpr WyBbox(const WyVector& max, const WyVector& min) : Max(max), Min(min) {}

    // The empty box: maximum -1000000 and minimum 1000000 on every axis, so
    // that the first merge takes the other box whole.
    void Reset() {
        Max = WyVector(-1000000.0f, -1000000.0f, -1000000.0f);
        Min = WyVector(1000000.0f, 1000000.0f, 1000000.0f);
    }
    // Minimum not above maximum on every axis.
    bool IsValid() const { return Min.x <= Max.x && Min.y <= Max.y && Min.z <= Max.z; }

    // Component-wise maximum of the maximum corners, minimum of the minimum
    // corners.
    void Merge(const WyBbox& other);
    void Merge(const WyVector& point);
    // minimum <= coordinate <= maximum on every axis.
    bool IsInside(const WyVector& point) const;
    // The other box lies wholly in this one.
    bool IsInside(const WyBbox& other) const;
    // The two boxes share at least one point (touching counts).
    bool Intersect(const WyBbox& other) const;
    // This box becomes the common part of itself and other; answers false
    // (and becomes the empty box) when they do not meet.
    bool Intersection(const WyBbox& other);

    WyVector GetCenter() const { return (Max + Min) * 0.5f; }
    WyVector GetSize() const { return Max - Min; }

    // This box becomes the axis-aligned box around box mapped by the affine m.
    // An invalid (empty) box stays empty. box may be *this.
    void TransformFrom(const WyBbox& box, const WyMatrix& m);
    void TransformFrom(const WyBbox* box, const WyMatrix* m) { TransformFrom(*box, *m); }
    // The eight corners mapped by m. Corner i takes Max on axis k when bit k
    // of i is set, Min otherwise: corners whose numbers differ in one bit
    // share an edge.
    void TransformTo(WyVector* corners, const WyMatrix& m) const;
    void TransformTo(WyVector* corners, const WyMatrix* m) const { TransformTo(corners, *m); }
    // This box lives in the frame m (inverseM its inverse), other in the frame
    // otherM: answers nonzero when the two oriented boxes overlap (touching
    // counts). Works for any affine frames, scaled or sheared.
    int BboxOverlap(const WyMatrix& m, const WyMatrix& inverseM, const WyBbox& other, const WyMatrix& otherM) const;
    int BboxOverlap(const WyMatrix* m, const WyMatrix* inverseM, const WyBbox* other, const WyMatrix* otherM) const {
        return BboxOverlap(*m, *inverseM, *other, *otherM);
    }
};

static_assert(sizeof(WyBbox) == 24 && std::is_trivially_copyable_v<WyBbox> && std::is_standard_layout_v<WyBbox>);
