// Geometric tests of the collision service.
#include "Qz2/QzCollisionGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Qz2/QzEngine.h"
#include "QzCollisionFaceTree.h"
#include "ZelkCollision.h"

namespace {

int g_rayType = QZ_RAYTYPE_LINE;
int g_axisU = 1;
int g_axisV = 2;
// The second mesh's vertices in the first mesh's frame, reused across calls.
// Held by pointer: the collision manager frees it from its destructor, which
// runs after this file's plain statics are gone.
std::vector<WyVector>* g_scratchBuffer = nullptr;
std::vector<WyVector>& Scratch() {
    if (!g_scratchBuffer) g_scratchBuffer = new std::vector<WyVector>();
    return *g_scratchBuffer;
}

float Dot(const WyVector& a, const WyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

WyVector Transform(const WyMatrix& m, const WyVector& v) {
    WyVector r;
    Wy3DMultiplyMatrixVector(r, m, v);
    return r;
}

inline std::uint32_t OutcodeOf(const WyVector& p, const WyBbox& b) {
    std::uint32_t c = 0;
    if (p.x > b.Max.x)
        c |= QZ_OUT_XMAX;
    else if (p.x < b.Min.x)
        c |= QZ_OUT_XMIN;
    if (p.y > b.Max.y)
        c |= QZ_OUT_YMAX;
    else if (p.y < b.Min.y)
        c |= QZ_OUT_YMIN;
    if (p.z > b.Max.z)
        c |= QZ_OUT_ZMAX;
    else if (p.z < b.Min.z)
        c |= QZ_OUT_ZMIN;
    return c;
}

// The axes a triangle is projected on: the two other than its normal's
// largest component (ties keep the earlier choice).
inline void ProjectionAxesOf(const WyVector& n, int& u, int& v) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    u = 1;
    v = 2;
    if (ay > ax) {
        u = 0;
        v = 2;
    }
    if (az > ax && az > ay) {
        u = 0;
        v = 1;
    }
}

// A point of the triangle's plane against the projected triangle: 1 when
// the three edge values are negative, 2 when none is, 0 when they differ.
inline int InsideProjected(const WyVector& P, const WyVector& A, const WyVector& B, const WyVector& C, int u, int v) {
    const float e1 = (P[u] - A[u]) * (B[v] - A[v]) - (B[u] - A[u]) * (P[v] - A[v]);
    const float e2 = (P[u] - B[u]) * (C[v] - B[v]) - (P[v] - B[v]) * (C[u] - B[u]);
    const float e3 = (P[u] - C[u]) * (A[v] - C[v]) - (P[v] - C[v]) * (A[u] - C[u]);
    const bool n1 = e1 < 0.0f, n2 = e2 < 0.0f, n3 = e3 < 0.0f;
    if (n1 && n2 && n3) return 1;
    if (!n1 && !n2 && !n3) return 2;
    return 0;
}

}  // namespace

WyVector QzCollisionMesh::FaceNormal(int f) const {
    WyVector n;
    std::memcpy(&n, static_cast<const std::uint8_t*>(faces) + static_cast<std::ptrdiff_t>(f) * faceStride + 8,
                sizeof n);
    return n;
}

bool QzCollisionMesh::FaceValid(int f) const {
    const std::uint16_t* idx = FaceIndices(f);
    return idx[0] < vertexCount && idx[1] < vertexCount && idx[2] < vertexCount;
}

QzCollisionMethod QzCollisionGeometry::SelectMethod(int pa, int pb) {
    switch ((pa | pb) & 7) {
    case 1:
        return QzCollisionMethod::WorldBoxes;
    case 2:
    case 6:
        return QzCollisionMethod::Faces;
    case 3:
    case 5:
        return (pa & 1) ? QzCollisionMethod::BoxAgainstB : QzCollisionMethod::BoxAgainstA;
    case 4:
        return QzCollisionMethod::Optimized;
    default:
        return QzCollisionMethod::None;
    }
}

void QzCollisionGeometry::SetRayType(int type) { g_rayType = type; }
int QzCollisionGeometry::GetRayType() { return g_rayType; }
void QzCollisionGeometry::GetProjectionAxes(int& u, int& v) {
    u = g_axisU;
    v = g_axisV;
}

std::uint32_t QzCollisionGeometry::Outcode(const WyVector& p, const WyBbox& b) { return OutcodeOf(p, b); }

namespace {

enum Quadrant { kRight, kLeft, kMiddle };

// The candidate-plane box test shared by the segment and line forms.
// ray: line form (parameter by magnitude, no range test, zero components
// give parameter 0). Answers -1 when p0 is inside, 0 on a miss, 1 on a hit.
int CandidatePlanes(const WyVector& p0, const WyVector& d, const WyBbox& box, bool ray, WyVector* hit,
                    WyVector* normal) {
    Quadrant q[3];
    float candidate[3] = {0, 0, 0};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (p0[i] < box.Min[i]) {
            q[i] = kLeft;
            candidate[i] = box.Min[i];
            inside = false;
        } else if (p0[i] > box.Max[i]) {
            q[i] = kRight;
            candidate[i] = box.Max[i];
            inside = false;
        } else {
            q[i] = kMiddle;
        }
    }
    if (inside) {
        if (hit) *hit = p0;
        return -1;
    }
    float param[3];
    for (int i = 0; i < 3; ++i) {
        if (q[i] != kMiddle && d[i] != 0.0f)
            param[i] = (candidate[i] - p0[i]) / d[i];
        else
            param[i] = ray ? 0.0f : -1.0f;
    }
    int which = 0;
    for (int i = 1; i < 3; ++i) {
        if (ray ? std::fabs(param[i]) > std::fabs(param[which]) : param[i] > param[which]) which = i;
    }
    const float t = param[which];
    if (!ray && (t < 0.0f || t > 1.0f)) return 0;
    WyVector point;
    for (int i = 0; i < 3; ++i) {
        if (i == which) {
            point[i] = candidate[i];
        } else {
            point[i] = p0[i] + t * d[i];
            if (point[i] < box.Min[i] || point[i] > box.Max[i]) return 0;
        }
    }
    if (hit) *hit = point;
    if (normal) {
        for (int i = 0; i < 3; ++i) (*normal)[i] = 0.0f;
        (*normal)[which] = q[which] == kRight ? 1.0f : -1.0f;
    }
    return 1;
}

}  // namespace

int QzCollisionGeometry::SegmentBoxIntersection(const WyVector& p0, const WyVector& p1, const WyBbox& box) {
    return CandidatePlanes(p0, p1 - p0, box, false, nullptr, nullptr) != 0 ? 1 : 0;
}

int QzCollisionGeometry::SegmentBoxIntersection(const WyVector& p0, const WyVector& p1, const WyBbox& box,
                                                WyVector& hit, WyVector& normal) {
    return CandidatePlanes(p0, p1 - p0, box, false, &hit, &normal) != 0 ? 1 : 0;
}

int QzCollisionGeometry::RayBoxIntersection(const WyVector& origin, const WyVector& delta, const WyBbox& box) {
    return SegmentBoxIntersection(origin, origin + delta, box);
}

int QzCollisionGeometry::RayBoxIntersection(const WyVector& origin, const WyVector& direction, const WyBbox& box,
                                            WyVector& hit, WyVector& normal) {
    return CandidatePlanes(origin, direction, box, true, &hit, &normal);
}

int QzCollisionGeometry::RayPlaneIntersection(const WyVector& origin, const WyVector& direction, const WyVector& q,
                                              const WyVector& n, WyVector& hit) {
    const float nd = Dot(direction, n);
    if (nd == 0.0f) return 0;
    const float t = -Dot(n, origin - q) / nd;
    hit = origin + direction * t;
    return 1;
}

int QzCollisionGeometry::SegmentPlaneIntersection(const WyVector& p0, const WyVector& p1, const WyVector& q,
                                                  const WyVector& n, WyVector& hit) {
    const WyVector d = p1 - p0;
    const float nd = Dot(d, n);
    if (nd == 0.0f) return 0;
    const float t = -Dot(n, p0 - q) / nd;
    if (t < -0.000001f || t > 1.0f) return 0;
    hit = p0 + d * t;
    return 1;
}

int QzCollisionGeometry::RayFaceIntersection(const WyVector& p0, const WyVector& p1, const WyVector& A,
                                             const WyVector& B, const WyVector& C, const WyVector& n, WyVector& hit,
                                             float& t) {
    const WyVector d = p1 - p0;
    const WyVector w = p0 - A;
    const float nd = Dot(n, d);
    if (nd == 0.0f) return 0;
    t = -Dot(n, w) / nd;
    if ((g_rayType & 1) && t < 0.0f) return 0;
    if ((g_rayType & 2) && t > 1.0f) return 0;
    hit = p0 + d * t;
    int u, v;
    ProjectionAxesOf(n, u, v);
    g_axisU = u;
    g_axisV = v;
    return InsideProjected(hit, A, B, C, u, v);
}

int QzCollisionGeometry::RayFaceIntersection(const WyVector& p0, const WyVector& p1, const WyVector* const* triangle,
                                             const WyVector& normal, WyVector& hit, float& t) {
    if (!triangle || !triangle[0] || !triangle[1] || !triangle[2]) return 0;
    return RayFaceIntersection(p0, p1, *triangle[0], *triangle[1], *triangle[2], normal, hit, t);
}

int QzCollisionGeometry::FaceFaceIntersection(const WyVector& a0, const WyVector& a1, const WyVector& a2,
                                              const WyVector& na, const WyVector& b0, const WyVector& b1,
                                              const WyVector& b2, const WyVector& nb) {
    SetRayType(QZ_RAYTYPE_SEGMENT);
    WyVector hit;
    float t;
    const WyVector* ea[3][2] = {{&a0, &a1}, {&a1, &a2}, {&a2, &a0}};
    for (auto& e : ea)
        if (RayFaceIntersection(*e[0], *e[1], b0, b1, b2, nb, hit, t)) return 1;
    const WyVector* eb[3][2] = {{&b0, &b1}, {&b1, &b2}, {&b2, &b0}};
    for (auto& e : eb)
        if (RayFaceIntersection(*e[0], *e[1], a0, a1, a2, na, hit, t)) return 1;
    return 0;
}

namespace {

// Steps 2 and 3 of the box test from one side: corners of one box in the
// other's frame. Answers 0 (apart), 1 (contact) or -1 (undecided: go on with
// the edges).
int CornerCodes(const WyVector* corners, const WyBbox& box) {
    std::uint32_t andCode = 0xFFFFFFFFu, orCode = 0;
    int insideCount = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t c = QzCollisionGeometry::Outcode(corners[i], box);
        andCode &= c;
        orCode |= c;
        if (c == 0) ++insideCount;
    }
    if (andCode != 0) return 0;
    if (insideCount > 0) return insideCount < 8 ? 1 : 0;
    if ((orCode & 0x4) && !(orCode & 0x33)) return 1;
    if ((orCode & 0x1) && !(orCode & 0x3C)) return 1;
    if ((orCode & 0x10) && !(orCode & 0x0F)) return 1;
    return -1;
}

}  // namespace

int QzCollisionGeometry::BoxBoxIntersection(const WyBbox& a, const WyBbox& b, const WyMatrix& aToB,
                                            const WyMatrix& bToA) {
    WyVector corners[8];
    a.TransformTo(corners, aToB);
    int r = CornerCodes(corners, b);
    if (r >= 0) return r;
    static const int kEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 6}, {3, 7},
                                      {0, 4}, {1, 5}, {6, 7}, {4, 5}, {6, 4}, {5, 7}};
    for (const auto& e : kEdges)
        if (SegmentBoxIntersection(corners[e[0]], corners[e[1]], b)) return 1;
    b.TransformTo(corners, bToA);
    r = CornerCodes(corners, a);
    if (r >= 0) return r;
    static const int kCornerEdges[3][2] = {{0, 1}, {0, 2}, {0, 4}};
    for (const auto& e : kCornerEdges)
        if (SegmentBoxIntersection(corners[e[0]], corners[e[1]], a)) return 1;
    return 0;
}

int QzCollisionGeometry::WorldBoxBoxIntersection(const WyBbox& a, const WyBbox& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.Min[i] > b.Max[i] || b.Min[i] > a.Max[i]) return 0;
    }
    return 1;
}

float QzCollisionGeometry::PointLineSquareDistance(const WyVector& p, const WyVector& a, const WyVector& dir) {
    const WyVector d = p - a;
    const float along = Dot(d, dir);
    return Dot(d, d) - along * along;
}

float QzCollisionGeometry::LineLineSquareDistance(const WyVector&, const WyVector&, const WyVector&, const WyVector&) {
    QzOutputToConsole("QzCollisionManager::LineLineSquareDistance : Not yet Implemented", 1);
    return 0.0f;
}

int QzCollisionGeometry::TriangleBoxIntersection(const WyBbox& box, const WyVector& v0, const WyVector& v1,
                                                 const WyVector& v2, const WyVector& normal) {
    const std::uint32_t c0 = Outcode(v0, box), c1 = Outcode(v1, box), c2 = Outcode(v2, box);
    if (c0 == 0 || c1 == 0 || c2 == 0) return 1;
    if ((c0 & c1 & c2) != 0) return 0;
    if (SegmentBoxIntersection(v0, v1, box) || SegmentBoxIntersection(v1, v2, box) ||
        SegmentBoxIntersection(v0, v2, box))
        return 1;
    // Corner i takes the maximum on x with bit 2, on y with bit 1, on z with bit 0.
    WyVector corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] =
            WyVector((i & 4) ? box.Max.x : box.Min.x, (i & 2) ? box.Max.y : box.Min.y, (i & 1) ? box.Max.z : box.Min.z);
    SetRayType(QZ_RAYTYPE_SEGMENT);
    static const int kDiagonals[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};
    WyVector hit;
    float t;
    for (const auto& d : kDiagonals)
        if (RayFaceIntersection(corner[d[0]], corner[d[1]], v0, v1, v2, normal, hit, t)) return 1;
    return 0;
}

int QzCollisionGeometry::BoxFaceIntersection(const WyBbox& box, const WyMatrix& boxInverse, const QzCollisionMesh& mesh,
                                             const WyMatrix& meshWorld) {
    if (mesh.lineMode || !mesh.vertices || !mesh.faces) return 0;
    WyMatrix M;
    Wy3DMultiplyMatrix(M, boxInverse, meshWorld);
    for (int f = 0; f < mesh.faceCount; ++f) {
        if (!mesh.FaceValid(f)) continue;
        const std::uint16_t* idx = mesh.FaceIndices(f);
        const WyVector v0 = Transform(M, mesh.Vertex(idx[0]));
        const WyVector v1 = Transform(M, mesh.Vertex(idx[1]));
        const WyVector v2 = Transform(M, mesh.Vertex(idx[2]));
        WyVector n;
        const WyVector stored = mesh.FaceNormal(f);
        Wy3DRotateVector(n, M, stored);
        if (TriangleBoxIntersection(box, v0, v1, v2, n)) return 1;
    }
    return 0;
}

WyBbox QzCollisionGeometry::WorldBox(const QzCollisionMesh& mesh, const WyMatrix& world) {
    WyBbox box;
    box.Reset();
    for (int i = 0; i < mesh.vertexCount; ++i) box.Merge(Transform(world, mesh.Vertex(i)));
    return box;
}

namespace {

// Of two finite values.
inline double Larger(double a, double b) { return a < b ? b : a; }
inline double Smaller(double a, double b) { return a < b ? a : b; }

// One face F of the second mesh (in the first mesh's frame) against the
// candidate faces of the first mesh, in face order. The tree's boxes skip
// groups of faces that lie wholly outside the common region or wholly on
// one side of F's plane; every face it reaches is tested exactly as the
// whole mesh would be, so the count and the first contact do not depend on
// the tree.
class FacesAgainstPlane {
public:
    FacesAgainstPlane(const QzCollisionMesh& a, const WyBbox& region, const qzcoll::FaceTree& tree)
        : a_(a), region_(region), tree_(tree) {}

    // Adds the faces crossing F's plane to counter; true at the first contact.
    bool Contact(const WyVector& F0, const WyVector& F1, const WyVector& F2, const WyVector& n, int& counter) {
        F_[0] = &F0;
        F_[1] = &F1;
        F_[2] = &F2;
        dF_[0] = F1 - F0;
        dF_[1] = F2 - F1;
        dF_[2] = F0 - F2;
        n_ = &n;
        ProjectionAxesOf(n, uF_, vF_);
        bounded_ = true;
        normalSum_ = 0;
        pointTerm_ = 0;
        for (int k = 0; k < 3; ++k) {
            point_[k] = F0[k];
            normal_[k] = n[k];
            normalSum_ += std::fabs(normal_[k]);
            pointTerm_ += std::fabs(point_[k] * normal_[k]);
            for (const WyVector* p : {&F0, &F1, &F2, &n})
                if (!(std::fabs((*p)[k]) < 1e15f)) bounded_ = false;
        }
        for (int k = 0; k < 3; ++k) {
            const WyVector& q1 = *F_[k];
            const WyVector& q2 = *F_[k == 2 ? 0 : k + 1];
            edgeU_[k] = q2[uF_] - q1[uF_];
            edgeV_[k] = q2[vF_] - q1[vF_];
            const double qu = q1[uF_], qv = q1[vF_], eu = edgeU_[k], ev = edgeV_[k];
            edgeConstant_[k] = qu * ev - qv * eu;
            edgeSize_[k] = std::fabs(ev) + std::fabs(eu);
            edgeCornerSize_[k] = std::fabs(qu * ev) + std::fabs(qv * eu);
        }
        // Each entry: a node and what is already known of every face below it.
        struct Entry {
            int node, known;
        } stack[64];
        int top = 0;
        stack[top++] = {1, 0};
        while (top > 0) {
            const int node = stack[--top].node;
            int known = stack[top].known;
            const qzcoll::FaceTree::Node& box = tree_.At(node);
            if (box.empty) continue;
            if (!box.unbounded) {
                if (!(known & kInsideRegion)) {
                    if (OutsideRegion(box.box)) continue;
                    if (InsideRegion(box.box)) known |= kInsideRegion;
                }
                if (bounded_ && OneSide(box)) continue;
            }
            if (node < tree_.LeafBase()) {
                stack[top++] = {2 * node + 1, known};
                stack[top++] = {2 * node, known};
                continue;
            }
            const int first = (node - tree_.LeafBase()) * qzcoll::FaceTree::kLeafFaces;
            const int end = std::min(a_.faceCount, first + qzcoll::FaceTree::kLeafFaces);
            // Whether the leaf's box misses F is worked out at its first
            // face crossing F's plane.
            if (bounded_ && !box.unbounded) known |= kMissesUnknown;
            for (int f = first; f < end; ++f)
                if (FaceContact(f, box, known, counter)) return true;
        }
        return false;
    }

    // After the last face without a contact: the axes the skipped segment
    // tests would have left, when one of them came after every test that
    // ran and set them.
    void SettleAxes() {
        for (auto it = skipped_.rbegin(); it != skipped_.rend(); ++it) {
            if (WouldSetAxes(*it)) {
                g_axisU = it->u;
                g_axisV = it->v;
                return;
            }
        }
    }

private:
    // A face of the first mesh whose segment tests against F were skipped.
    struct Skipped {
        int face;
        WyVector F0, n;
        int u, v;
    };

    // Whether one of the face's segment tests against F would have passed
    // its parameter check, and so set the projection axes.
    bool WouldSetAxes(const Skipped& skipped) const {
        const QzCollisionMesh& a = a_;
        const std::uint16_t* g = a.FaceIndices(skipped.face);
        const WyVector* gv[3] = {&a.Vertex(g[0]), &a.Vertex(g[1]), &a.Vertex(g[2])};
        float s[3];
        for (int k = 0; k < 3; ++k) s[k] = Dot(*gv[k] - skipped.F0, skipped.n);
        for (int e = 0; e < 3; ++e) {
            const int e1 = e == 2 ? 0 : e + 1;
            if ((s[e] >= 0.0f) == (s[e1] >= 0.0f)) continue;
            const float nd = Dot(skipped.n, *gv[e1] - *gv[e]);
            if (nd == 0.0f) continue;
            const float t = -s[e] / nd;
            if (!(t < 0.0f) && !(t > 1.0f)) return true;
        }
        return false;
    }

    // Keeps the skipped list short: only the last entry that would set the
    // axes matters, and none before it.
    void Skip(const Skipped& skipped) {
        if (skipped_.size() >= kSkippedKept) {
            std::size_t keep = skipped_.size();
            while (keep > 0 && !WouldSetAxes(skipped_[keep - 1])) --keep;
            if (keep == 0) {
                skipped_.clear();
            } else {
                skipped_[0] = skipped_[keep - 1];
                skipped_.resize(1);
            }
        }
        skipped_.push_back(skipped);
    }

    // Every vertex below lies beyond one side of the region: no candidate.
    bool OutsideRegion(const WyBbox& box) const {
        for (int k = 0; k < 3; ++k) {
            if (box.Min[k] > region_.Max[k]) return true;
            if (box.Max[k] < region_.Min[k] && box.Max[k] <= region_.Max[k]) return true;
        }
        return false;
    }

    // Every vertex below lies in the region: every face is a candidate.
    bool InsideRegion(const WyBbox& box) const {
        for (int k = 0; k < 3; ++k)
            if (!(box.Min[k] >= region_.Min[k] && box.Max[k] <= region_.Max[k])) return false;
        return true;
    }

    // No point of the box, nor any point the rounding of a segment's
    // parameter can put just outside it, falls inside F's projected
    // triangle: one of F's three edge values stays negative and another
    // positive over the whole box, by more than their rounding.
    bool MissesF(const qzcoll::FaceTree::Node& node) const {
        // Within the rounding of a segment's parameter of the box; no
        // coordinate there exceeds twice the node's magnitude.
        const double slack = 1e-6 * 2 * node.magnitude + 1e-30;
        const double reach = 2.0 * node.magnitude + slack;
        const double u0 = node.box.Min[uF_] - slack, u1 = node.box.Max[uF_] + slack;
        const double v0 = node.box.Min[vF_] - slack, v1 = node.box.Max[vF_] + slack;
        bool negative = false, positive = false;
        for (int k = 0; k < 3; ++k) {
            // e = Pu * edgeV - Pv * edgeU - (Qu * edgeV - Qv * edgeU) over the box.
            const double ev = edgeV_[k], eu = edgeU_[k];
            const double a0 = u0 * ev, a1 = u1 * ev, b0 = v0 * eu, b1 = v1 * eu;
            const double least = Smaller(a0, a1) - Larger(b0, b1) - edgeConstant_[k];
            const double most = Larger(a0, a1) - Smaller(b0, b1) - edgeConstant_[k];
            const double err = (reach * edgeSize_[k] + edgeCornerSize_[k]) * 1e-6 + 1e-30;
            if (most < -err) negative = true;
            if (least > err) positive = true;
        }
        return negative && positive;
    }

    // Every vertex below gets the same side from the float test: the plane
    // function's range over the box, widened by far more than the rounding
    // of three differences, three products and their sum (each difference
    // is at most the node's magnitude plus F0's).
    bool OneSide(const qzcoll::FaceTree::Node& node) const {
        double lo = 0, hi = 0;
        for (int k = 0; k < 3; ++k) {
            const double p0 = (static_cast<double>(node.box.Min[k]) - point_[k]) * normal_[k];
            const double p1 = (static_cast<double>(node.box.Max[k]) - point_[k]) * normal_[k];
            lo += Smaller(p0, p1);
            hi += Larger(p0, p1);
        }
        const double slack = (node.magnitude * normalSum_ + pointTerm_) * 1e-6 + 1e-30;
        return lo > slack || hi < -slack;
    }

    // The tests of the whole-mesh loop for one face G of the first mesh, in
    // the same order and with the same arithmetic as RayFaceIntersection
    // with a segment: G's edges that cross F's plane against F, then F's
    // edges against G.
    bool FaceContact(int fa, const qzcoll::FaceTree::Node& leaf, int& known, int& counter) {
        const QzCollisionMesh& a = a_;
        if (!a.FaceValid(fa)) return false;
        const std::uint16_t* g = a.FaceIndices(fa);
        const WyVector* gv[3] = {&a.Vertex(g[0]), &a.Vertex(g[1]), &a.Vertex(g[2])};
        if (!(known & kInsideRegion) &&
            (OutcodeOf(*gv[0], region_) & OutcodeOf(*gv[1], region_) & OutcodeOf(*gv[2], region_)) != 0)
            return false;
        const WyVector& F0 = *F_[0];
        const WyVector& n = *n_;
        // (g - F0)·n is also the numerator of the segment's parameter on F's plane.
        const float s[3] = {Dot(*gv[0] - F0, n), Dot(*gv[1] - F0, n), Dot(*gv[2] - F0, n)};
        const bool side[3] = {s[0] >= 0.0f, s[1] >= 0.0f, s[2] >= 0.0f};
        if (side[0] == side[1] && side[1] == side[2]) return false;
        ++counter;
        if (known & kMissesUnknown) known = (known & ~kMissesUnknown) | (MissesF(leaf) ? kMissesF : 0);
        if (known & kMissesF) {
            // No edge of G can meet F; whether one would have set the
            // projection axes matters only if nothing sets them later.
            Skip({fa, *F_[0], *n_, uF_, vF_});
        } else {
            for (int e = 0; e < 3; ++e) {
                const int e1 = e == 2 ? 0 : e + 1;
                if (side[e] != side[e1] && EdgeAgainstF(*gv[e], *gv[e1], s[e])) return true;
            }
        }
        const WyVector ng = a.FaceNormal(fa);
        for (int k = 0; k < 3; ++k)
            if (EdgeOfFAgainst(k, *gv[0], *gv[1], *gv[2], ng)) return true;
        return false;
    }

    bool EdgeAgainstF(const WyVector& p0, const WyVector& p1, float numerator) {
        const WyVector d = p1 - p0;
        const float nd = Dot(*n_, d);
        if (nd == 0.0f) return false;
        const float t = -numerator / nd;
        if (t < 0.0f || t > 1.0f) return false;
        SetAxes(uF_, vF_);
        const WyVector hit = p0 + d * t;
        return InsideProjected(hit, *F_[0], *F_[1], *F_[2], uF_, vF_) != 0;
    }

    void SetAxes(int u, int v) {
        g_axisU = u;
        g_axisV = v;
        skipped_.clear();
    }

    bool EdgeOfFAgainst(int k, const WyVector& g0, const WyVector& g1, const WyVector& g2, const WyVector& ng) {
        const WyVector& p0 = *F_[k];
        const WyVector& d = dF_[k];
        const float nd = Dot(ng, d);
        if (nd == 0.0f) return false;
        const float numerator = Dot(ng, p0 - g0);
        if (!qzcoll::SegmentParameterPasses(numerator, nd)) return false;
        const float t = -numerator / nd;
        const WyVector hit = p0 + d * t;
        int u, v;
        ProjectionAxesOf(ng, u, v);
        SetAxes(u, v);
        return InsideProjected(hit, g0, g1, g2, u, v) != 0;
    }

    const QzCollisionMesh& a_;
    const WyBbox& region_;
    const qzcoll::FaceTree& tree_;
    const WyVector* F_[3] = {nullptr, nullptr, nullptr};
    WyVector dF_[3];  // F's edges F0-F1, F1-F2, F2-F0
    const WyVector* n_ = nullptr;
    int uF_ = 1, vF_ = 2;
    // F's edges on the projection axes: F[k+1] - F[k], as the edge values take them.
    float edgeU_[3] = {0, 0, 0};
    float edgeV_[3] = {0, 0, 0};
    // Per edge: Qu edgeV - Qv edgeU, |edgeU| + |edgeV|, |Qu edgeV| + |Qv edgeU|.
    double edgeConstant_[3] = {0, 0, 0};
    double edgeSize_[3] = {0, 0, 0};
    double edgeCornerSize_[3] = {0, 0, 0};
    // F's corners and normal are finite and small enough for the box bounds.
    bool bounded_ = false;
    std::vector<Skipped> skipped_;
    static constexpr std::size_t kSkippedKept = 1024;
    static constexpr int kInsideRegion = 1;
    static constexpr int kMissesF = 2;
    static constexpr int kMissesUnknown = 4;
    double point_[3] = {0, 0, 0};
    double normal_[3] = {0, 0, 0};
    double normalSum_ = 0;  // the sum of the normal's magnitudes
    double pointTerm_ = 0;  // the sum of |F0[k] n[k]|
};

}  // namespace

int QzCollisionGeometry::FaceFaceIntersection(const QzCollisionMesh& a, const WyMatrix& wa, const WyMatrix& ia,
                                              const WyBbox& worldBoxA, const QzCollisionMesh& b, const WyMatrix& wb,
                                              const WyMatrix& ib, const WyBbox& worldBoxB) {
    (void)wa;
    SetRayType(QZ_RAYTYPE_SEGMENT);
    if (a.lineMode || b.lineMode || !a.vertices || !b.vertices || !a.faces || !b.faces) return 0;
    WyMatrix M;  // b's frame into a's
    Wy3DMultiplyMatrix(M, ia, wb);

    // The common part of the two world boxes, slightly widened.
    WyBbox common;
    for (int i = 0; i < 3; ++i) {
        common.Min[i] = std::fmax(worldBoxA.Min[i], worldBoxB.Min[i]) - 0.00001f;
        common.Max[i] = std::fmin(worldBoxA.Max[i], worldBoxB.Max[i]) + 0.00001f;
        if (common.Min[i] > common.Max[i]) return 0;
    }
    auto localRegion = [&common](const WyMatrix& inverse) {
        WyBbox r(WyVector(-1e9f, -1e9f, -1e9f), WyVector(1e9f, 1e9f, 1e9f));
        WyVector corners[8];
        common.TransformTo(corners, inverse);
        for (const WyVector& c : corners) {
            for (int k = 0; k < 3; ++k) {
                r.Min[k] = std::fmin(r.Min[k], c[k]);
                r.Max[k] = std::fmax(r.Max[k], c[k]);
            }
        }
        return r;
    };
    const WyBbox La = localRegion(ia);
    const WyBbox Lb = localRegion(ib);

    // b's vertices are transformed into a's frame as its candidate faces
    // come, each once.
    std::vector<WyVector>& scratch = Scratch();
    if (scratch.size() < static_cast<std::size_t>(b.vertexCount))
        scratch.assign(static_cast<std::size_t>(b.vertexCount), WyVector());
    std::vector<std::uint8_t> transformedB(static_cast<std::size_t>(b.vertexCount), 0);

    // The candidate marks live here, not in the meshes' face flags: a query
    // must not change data that is saved with the mesh.
    FacesAgainstPlane faces(a, La, qzcoll::FaceTree::For(a));
    int counter = 0;
    for (int f = 0; f < b.faceCount; ++f) {
        if (!b.FaceValid(f)) continue;
        const std::uint16_t* idx = b.FaceIndices(f);
        if ((OutcodeOf(b.Vertex(idx[0]), Lb) & OutcodeOf(b.Vertex(idx[1]), Lb) & OutcodeOf(b.Vertex(idx[2]), Lb)) != 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            if (!transformedB[idx[k]]) {
                scratch[idx[k]] = Transform(M, b.Vertex(idx[k]));
                transformedB[idx[k]] = 1;
            }
        }
        WyVector n;
        const WyVector stored = b.FaceNormal(f);
        Wy3DRotateVector(n, M, stored);
        if (faces.Contact(scratch[idx[0]], scratch[idx[1]], scratch[idx[2]], n, counter)) return counter;
    }
    faces.SettleAxes();
    return 0;
}

void QzCollisionGeometry::KitPlacement(const WyMatrix& w, double R[3][3], double T[3]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) R[i][j] = w.m[j][i];
        T[i] = w.m[3][i];
    }
}

int QzCollisionGeometry::BuildKitModel(zcoll::Model& model, const QzCollisionMesh& mesh) {
    int r = model.BeginModel();
    if (r != zcoll::kOk) return r;
    if (mesh.vertices && mesh.faces) {
        for (int f = 0; f < mesh.faceCount; ++f) {
            if (!mesh.FaceValid(f)) continue;
            const std::uint16_t* idx = mesh.FaceIndices(f);
            const WyVector& p = mesh.Vertex(idx[0]);
            const WyVector& q = mesh.Vertex(idx[1]);
            const WyVector& s = mesh.Vertex(idx[2]);
            const float a[3] = {p.x, p.y, p.z}, b[3] = {q.x, q.y, q.z}, c[3] = {s.x, s.y, s.z};
            r = model.AddTri(a, b, c, f);
            if (r != zcoll::kOk) return r;
        }
    }
    return model.EndModel();
}

int QzCollisionGeometry::OptimizedOptimizedIntersection(const zcoll::Model* a, const WyMatrix& wa,
                                                        const zcoll::Model* b, const WyMatrix& wb) {
    if (!a || !b) return 0;
    double R1[3][3], T1[3], R2[3][3], T2[3];
    KitPlacement(wa, R1, T1);
    KitPlacement(wb, R2, T2);
    if (zcoll::Collide(R1, T1, a, R2, T2, b, zcoll::kAllContacts) != 0) return 0;
    return zcoll::ContactCount() > 0 ? 1 : 0;
}

void QzCollisionGeometry::FreeScratch() {
    delete g_scratchBuffer;
    g_scratchBuffer = nullptr;
    qzcoll::FaceTree::ReleaseAll();
}
