#include "WyBbox.h"

#include <algorithm>
#include <cmath>

#include "WyMatrix.h"

void WyBbox::Merge(const WyBbox& other) {
    Max = WyVector(std::max(Max.x, other.Max.x), std::max(Max.y, other.Max.y), std::max(Max.z, other.Max.z));
    Min = WyVector(std::min(Min.x, other.Min.x), std::min(Min.y, other.Min.y), std::min(Min.z, other.Min.z));
}

void WyBbox::Merge(const WyVector& point) { Merge(WyBbox(point, point)); }

bool WyBbox::IsInside(const WyVector& p) const {
    return Min.x <= p.x && p.x <= Max.x && Min.y <= p.y && p.y <= Max.y && Min.z <= p.z && p.z <= Max.z;
}

bool WyBbox::IsInside(const WyBbox& o) const { return o.IsValid() && IsInside(o.Min) && IsInside(o.Max); }

bool WyBbox::Intersect(const WyBbox& o) const {
    return IsValid() && o.IsValid() && Min.x <= o.Max.x && o.Min.x <= Max.x && Min.y <= o.Max.y && o.Min.y <= Max.y &&
           Min.z <= o.Max.z && o.Min.z <= Max.z;
}

bool WyBbox::Intersection(const WyBbox& o) {
    if (!Intersect(o)) {
        Reset();
        return false;
    }
    Max = WyVector(std::min(Max.x, o.Max.x), std::min(Max.y, o.Max.y), std::min(Max.z, o.Max.z));
    Min = WyVector(std::max(Min.x, o.Min.x), std::max(Min.y, o.Min.y), std::max(Min.z, o.Min.z));
    return true;
}

void WyBbox::TransformFrom(const WyBbox& box, const WyMatrix& m) {
    if (!box.IsValid()) {
        // Mapping nothing gives nothing; taking the corners of the reset box
        // would give a box around everything instead.
        Reset();
        return;
    }
    const WyBbox b = box;
    WyVector lo = m.GetRow(3), hi = lo;
    // Each output axis gathers, per input axis, the smaller and the larger of
    // the two corner contributions.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const float e = m.m[j][i];
            const float a = e * b.Min[j], c = e * b.Max[j];
            lo[i] += std::min(a, c);
            hi[i] += std::max(a, c);
        }
    }
    Max = hi;
    Min = lo;
}

void WyBbox::TransformTo(WyVector* corners, const WyMatrix& m) const {
    if (!corners) return;
    const WyBbox b = *this;
    for (int i = 0; i < 8; ++i) {
        const WyVector c((i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y, (i & 4) ? b.Max.z : b.Min.z);
        Wy3DMultiplyMatrixVector(&corners[i], &m, &c);
    }
}

int WyBbox::BboxOverlap(const WyMatrix& /*m*/, const WyMatrix& inverseM, const WyBbox& other,
                        const WyMatrix& otherM) const {
    if (!IsValid() || !other.IsValid()) return 0;
    // Work in this box's frame: there it is axis-aligned, and the other box
    // is the parallelepiped mapped by T = inverseM o otherM.
    WyMatrix t;
    Wy3DMultiplyMatrix(&t, &inverseM, &otherM);
    double ca[3], ha[3], cb[3], e[3][3], dir[3][3];  // centres, half sizes, half edges, axes
    for (int k = 0; k < 3; ++k) {
        ca[k] = 0.5 * (double(Max[k]) + Min[k]);
        ha[k] = 0.5 * (double(Max[k]) - Min[k]);
    }
    double oc[3], oh[3];
    for (int k = 0; k < 3; ++k) {
        oc[k] = 0.5 * (double(other.Max[k]) + other.Min[k]);
        oh[k] = 0.5 * (double(other.Max[k]) - other.Min[k]);
    }
    for (int j = 0; j < 3; ++j) {
        cb[j] = t.m[3][j];
        for (int k = 0; k < 3; ++k) cb[j] += oc[k] * t.m[k][j];
    }
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) {
            dir[k][j] = t.m[k][j];
            e[k][j] = oh[k] * t.m[k][j];
        }
    const double d[3] = {cb[0] - ca[0], cb[1] - ca[1], cb[2] - ca[2]};

    auto norm2 = [](const double a[3]) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; };
    // scale2: the squared length the axis would have were its factors
    // perpendicular; an axis much shorter than that comes from parallel
    // directions and carries no information.
    auto separated = [&](const double axis[3], double scale2) {
        const double len2 = norm2(axis);
        if (!(len2 > 1e-12 * scale2)) return false;
        double ra = 0.0, rb = 0.0;
        for (int k = 0; k < 3; ++k) {
            ra += ha[k] * std::fabs(axis[k]);
            rb += std::fabs(axis[0] * e[k][0] + axis[1] * e[k][1] + axis[2] * e[k][2]);
        }
        const double dist = std::fabs(axis[0] * d[0] + axis[1] * d[1] + axis[2] * d[2]);
        // A small relative margin keeps touching boxes overlapping despite
        // rounding.
        return dist > (ra + rb) * (1.0 + 1e-6) + 1e-9 * std::sqrt(len2);
    };
    auto cross = [](const double a[3], const double b[3], double r[3]) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    static constexpr double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // This box's face normals.
    for (const auto& u : unit)
        if (separated(u, 1.0)) return 0;
    // The other's face normals: cross products of its edge directions.
    for (int k = 0; k < 3; ++k) {
        const double* a = dir[(k + 1) % 3];
        const double* b = dir[(k + 2) % 3];
        double n[3];
        cross(a, b, n);
        if (separated(n, norm2(a) * norm2(b))) return 0;
    }
    // Edge against edge.
    for (const auto& u : unit)
        for (const auto& dk : dir) {
            double n[3];
            cross(u, dk, n);
            if (separated(n, norm2(dk))) return 0;
        }
    return 1;
}
