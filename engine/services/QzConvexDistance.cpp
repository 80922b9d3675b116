// Distance between convex hulls of point sets.
#include <cmath>

#include "Qz2/QzCollisionConvex.h"

namespace {

// Computes the distance between two convex shapes with the GJK algorithm, using only their support
// points. The meshes' points are first thinned into models; the distance loop then adds one
// support point of the difference of the shapes at a time to a simplex and keeps the smallest part
// of it nearest the origin. Determinants are stored per subset of simplex slots and reused between
// rounds, so slots and bit masks must stay in step. Shapes work in local coordinates, and
// transforms carry directions in and points out.
double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Vectors are rows here: the first three matrix rows are the axes and row 3 is the translation.
ConvexTransform::ConvexTransform(const WyMatrix& w) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = w.m[i][j];
        t[i] = w.m[3][i];
    }
}

// The result is built in r first, so out may be the same array as p.
void ConvexTransform::Apply(const double p[3], double out[3]) const {
    double r[3];
    for (int j = 0; j < 3; ++j) r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + t[j];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// Multiplies by the transpose rather than the inverse. The local point furthest along this
// direction is then also the furthest in the world, even with scaling: an x axis of (2,0,0) turns
// (1,0,0) into (2,0,0).
void ConvexTransform::LocalDirection(const double d[3], double out[3]) const {
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// Asks for the furthest point along both signs of each world axis, so the box is found from six
// support calls without listing the points. Extremes of 2 and 6 on an axis give half 2 and centre
// 4.
void ConvexShape::Bounds(const ConvexTransform& t, double centre[3], double half[3]) const {
    double mn[3], mx[3];
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            double d[3] = {0, 0, 0}, local[3], p[3], w[3];
            d[axis] = sign;
            t.LocalDirection(d, local);
            Support(local, p);
            t.Apply(p, w);
            (sign < 0 ? mn : mx)[axis] = w[axis];
        }
    }
    for (int i = 0; i < 3; ++i) {
        half[i] = (mx[i] - mn[i]) / 2;
        centre[i] = mn[i] + half[i];
    }
}

// The indices are copied, but the points are reached through the holder, so the holder and the
// array it points to must outlive the shape.
ConvexIndexedShape::ConvexIndexedShape(const double* const* pointsHolder, const int* indices, int count)
    : holder_(pointsHolder), indices_(indices, indices + (count > 0 ? count : 0)) {}

// An empty set answers with the origin. Ties keep the earliest point, so a zero direction gives
// the first one, which ConvexDistance uses as its start.
void ConvexPointSet::Support(const double d[3], double out[3]) const {
    out[0] = out[1] = out[2] = 0;
    if (indices_.empty()) return;
    const double* best = Point(0);
    double bestDot = Dot3(d, best);
    for (int i = 1; i < Count(); ++i) {
        const double* p = Point(i);
        const double dp = Dot3(d, p);
        if (dp > bestDot) {
            bestDot = dp;
            best = p;
        }
    }
    out[0] = best[0];
    out[1] = best[1];
    out[2] = best[2];
}

// A null array is accepted only with a count of zero or less, and then gives a model without
// points.
std::unique_ptr<ConvexMeshModel> BuildConvexMeshModel(const WyVector* positions, int count) {
    if (!positions && count > 0) return nullptr;
    QzCollisionMesh mesh;
    mesh.vertices = positions;
    mesh.vertexStride = sizeof(WyVector);
    mesh.vertexCount = count;
    return BuildConvexMeshModel(mesh);
}

std::unique_ptr<ConvexMeshModel> BuildConvexMeshModel(const QzCollisionMesh& mesh) {
    if (!mesh.vertices && mesh.vertexCount > 0) return nullptr;
    auto model = std::make_unique<ConvexMeshModel>();
    for (int i = 0; i < mesh.vertexCount; ++i) {
        const WyVector& v = mesh.Vertex(i);
        const double p[3] = {v.x, v.y, v.z};
        bool kept = true;
        for (std::size_t k = 0; k < model->points.size(); k += 3) {
            const double dx = p[0] - model->points[k], dy = p[1] - model->points[k + 1],
                         dz = p[2] - model->points[k + 2];
            // Each vertex is compared with the points kept so far, not with dropped ones. Of three
            // points on a line at 0, 0.00008 and 0.00016, the second is dropped and the third
            // kept. The cost grows with the square of the vertex count.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.0001) {
                kept = false;
                break;
            }
        }
        if (kept) model->points.insert(model->points.end(), p, p + 3);
    }
    const int k = static_cast<int>(model->points.size() / 3);
    model->indices.resize(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) model->indices[static_cast<std::size_t>(i)] = i;
    // Taken only after the last insert, since a growing vector may move its data. The shape keeps
    // the address of this member, so the model has to stay where it is in memory.
    model->holder = model->points.data();
    model->shape = std::make_unique<ConvexPointSet>(&model->holder, model->indices.data(), k);
    return model;
}

namespace {

// The simplex and Johnson's determinants of one distance computation.
struct Simplex {
    // y holds differences of world support points, p and q the local points of the two shapes
    // behind them. All three share the slot number.
    double y[4][3] = {};
    double p[4][3] = {};
    double q[4][3] = {};
    double dot[4][4] = {};
    // Indexed by subset mask, then slot: det[5][2] is the weight of slot 2 in the subset of slots
    // 0 and 2, before dividing by the sum.
    double det[16][4] = {};
    int bits = 0;
    int last = 0;
    int lastBit = 0;
    int allBits = 0;

    // Fills in only subsets that contain the newest point; those without it are still valid from
    // earlier rounds and are read below. Smaller subsets come first, as the larger ones are built
    // from them.
    void ComputeDeterminants() {
        for (int i = 0, bit = 1; i < 4; ++i, bit <<= 1)
            if (bits & bit) dot[i][last] = dot[last][i] = Dot3(y[i], y[last]);
        dot[last][last] = Dot3(y[last], y[last]);
        det[lastBit][last] = 1;
        for (int j = 0, sj = 1; j < 4; ++j, sj <<= 1) {
            if (!(bits & sj)) continue;
            const int s2 = sj | lastBit;
            // In one dimension, points -1 and 3 get weights 9 + 3 = 12 and 1 + 3 = 4. Their
            // average is (-12 + 12) / 16 = 0, the point of the segment nearest the origin.
            det[s2][j] = dot[last][last] - dot[last][j];
            det[s2][last] = dot[j][j] - dot[j][last];
            for (int k = 0, sk = 1; k < j; ++k, sk <<= 1) {
                if (!(bits & sk)) continue;
                const int s3 = sk | s2;
                det[s3][k] = det[s2][j] * (dot[j][j] - dot[j][k]) + det[s2][last] * (dot[last][j] - dot[last][k]);
                det[s3][j] = det[sk | lastBit][k] * (dot[k][k] - dot[k][j]) +
                             det[sk | lastBit][last] * (dot[last][k] - dot[last][j]);
                det[s3][last] =
                    det[sk | sj][k] * (dot[k][k] - dot[k][last]) + det[sk | sj][j] * (dot[j][k] - dot[j][last]);
            }
        }
        if (allBits == 15) {
            det[15][0] = det[14][1] * (dot[1][1] - dot[1][0]) + det[14][2] * (dot[2][1] - dot[2][0]) +
                         det[14][3] * (dot[3][1] - dot[3][0]);
            det[15][1] = det[13][0] * (dot[0][0] - dot[0][1]) + det[13][2] * (dot[2][0] - dot[2][1]) +
                         det[13][3] * (dot[3][0] - dot[3][1]);
            det[15][2] = det[11][0] * (dot[0][0] - dot[0][2]) + det[11][1] * (dot[1][0] - dot[1][2]) +
                         det[11][3] * (dot[3][0] - dot[3][2]);
            det[15][3] = det[7][0] * (dot[0][0] - dot[0][3]) + det[7][1] * (dot[1][0] - dot[1][3]) +
                         det[7][2] * (dot[2][0] - dot[2][3]);
        }
    }

    // A subset is the right one when its own weights are all positive and adding another present
    // point would give that point no positive weight. This also keeps the sum in Vector above
    // zero.
    bool Valid(int s) const {
        for (int i = 0, bit = 1; i < 4; ++i, bit <<= 1) {
            if (!(allBits & bit)) continue;
            if (s & bit) {
                if (det[s][i] <= 0) return false;
            } else if (det[s | bit][i] > 0) {
                return false;
            }
        }
        return true;
    }

    void Vector(int s, double v[3]) const {
        double sum = 0;
        v[0] = v[1] = v[2] = 0;
        for (int i = 0, bit = 1; i < 4; ++i, bit <<= 1) {
            if (!(s & bit)) continue;
            sum += det[s][i];
            for (int k = 0; k < 3; ++k) v[k] += y[i][k] * det[s][i];
        }
        for (int k = 0; k < 3; ++k) v[k] /= sum;
    }

    bool Closest(double v[3]) {
        ComputeDeterminants();
        // Counting down visits the part-sets of bits, and the test skips the other numbers: for
        // bits 5 it tries 5, 4 and 1. The newest point is added to each one, and alone it is tried
        // last.
        for (int s = bits; s; --s) {
            if ((s & bits) == s && Valid(s | lastBit)) {
                bits = s | lastBit;
                Vector(bits, v);
                return true;
            }
        }
        if (Valid(lastBit)) {
            bits = lastBit;
            v[0] = y[last][0];
            v[1] = y[last][1];
            v[2] = y[last][2];
            return true;
        }
        // Reached when rounding leaves no valid subset. Neither bits nor v has changed, so the
        // caller can stop with the previous result.
        return false;
    }

    bool Repeats(const double w[3]) const {
        for (int i = 0, bit = 1; i < 4; ++i, bit <<= 1)
            if ((allBits & bit) && y[i][0] == w[0] && y[i][1] == w[1] && y[i][2] == w[2]) return true;
        return false;
    }
};

}  // namespace

// Returns 0 if an argument is null, without writing the points. The nearest points are given in
// each shape's own coordinates, and only when both pa and pb are supplied.
double ConvexDistance(const ConvexShape* a, const ConvexShape* b, const ConvexTransform* ta, const ConvexTransform* tb,
                      double pa[3], double pb[3]) {
    if (!a || !b || !ta || !tb) return 0;
    Simplex s;
    const double zero[3] = {0, 0, 0};
    double a0[3], b0[3], wa[3], wb[3], v[3];
    a->Support(zero, a0);
    b->Support(zero, b0);
    ta->Apply(a0, wa);
    tb->Apply(b0, wb);
    for (int k = 0; k < 3; ++k) v[k] = wa[k] - wb[k];
    double dist = std::sqrt(Dot3(v, v));
    double mu = 0;
    while (dist > 1e-10) {
        s.last = 0;
        s.lastBit = 1;
        // Finds the lowest free slot. One is free because the loop ends as soon as all four are in
        // use, and points still in the simplex are not overwritten.
        while (s.bits & s.lastBit) {
            ++s.last;
            s.lastBit <<= 1;
        }
        const double negV[3] = {-v[0], -v[1], -v[2]};
        double dirA[3], dirB[3], w[3];
        ta->LocalDirection(negV, dirA);
        tb->LocalDirection(v, dirB);
        a->Support(dirA, s.p[s.last]);
        b->Support(dirB, s.q[s.last]);
        ta->Apply(s.p[s.last], wa);
        tb->Apply(s.q[s.last], wb);
        for (int k = 0; k < 3; ++k) w[k] = wa[k] - wb[k];
        // mu is the best lower bound on the distance so far, and the loop ends when the gap is
        // small enough: at dist 5 a gap of 0.000004 is within 0.000005. Repeats must run before y
        // is overwritten, because the free slot may still hold a point of the last round.
        mu = std::fmax(mu, Dot3(v, w) / dist);
        if (dist - mu <= 1e-6 * dist || s.Repeats(w)) break;
        for (int k = 0; k < 3; ++k) s.y[s.last][k] = w[k];
        s.allBits = s.bits | s.lastBit;
        if (!s.Closest(v)) break;
        dist = std::sqrt(Dot3(v, v));
        // Four points in use mean that the origin lies inside the simplex, so the shapes overlap
        // and no slot is left for another round.
        if (s.bits == 15) break;
    }
    // The weights that gave v from the differences also give the nearest points from p and q.
    // Weights 12 and 4, for instance, mix two support points as 0.75 and 0.25.
    double sum = 0;
    double ra[3] = {0, 0, 0}, rb[3] = {0, 0, 0};
    for (int i = 0, bit = 1; i < 4; ++i, bit <<= 1) {
        if (!(s.bits & bit)) continue;
        sum += s.det[s.bits][i];
        for (int k = 0; k < 3; ++k) {
            ra[k] += s.det[s.bits][i] * s.p[i][k];
            rb[k] += s.det[s.bits][i] * s.q[i][k];
        }
    }
    if (pa && pb) {
        for (int k = 0; k < 3; ++k) {
            if (sum != 0) {
                pa[k] = ra[k] / sum;
                pb[k] = rb[k] / sum;
            } else {
                // No simplex was formed: the first support points are the answer.
                pa[k] = a0[k];
                pb[k] = b0[k];
            }
        }
    }
    return dist;
}
