// Geometric tests of the collision service.
#include "Qz2/QzCollisionGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Qz2/QzEngine.h"
#include "QzCollisionMath.h"
#include "QzCollisionFaceTree.h"
#include "ZelkCollision.h"

namespace {

int g_rayType = QZ_RAYTYPE_LINE;
int g_axisU = 1;
int g_axisV = 2;
// The second mesh's vertices in the first mesh's frame, reused across calls.
// A vertex's position there belongs to the current call when its mark is
// the call's, so that no call clears a mark per vertex. The leaves of the
// first mesh's face tree that the face test settled without their own tests
// (see FacesAgainstPlane) are kept here too, so that no call grows a list of
// its own. Held by pointer: the collision manager frees it from its
// destructor, which runs after this file's plain statics are gone.
struct ScratchBuffer {
    std::vector<WyVector> positions;
    std::vector<std::uint32_t> marks;
    std::uint32_t mark = 0;
    std::vector<int> settled;

    // Room for count vertices, and a mark no vertex holds yet.
    void Begin(std::size_t count) {
        if (positions.size() < count) {
            positions.resize(count);
            marks.resize(count, 0);
        }
        if (++mark == 0) {
            std::fill(marks.begin(), marks.end(), 0);
            mark = 1;
        }
    }
};
ScratchBuffer* g_scratchBuffer = nullptr;
ScratchBuffer& Scratch() {
    if (!g_scratchBuffer) g_scratchBuffer = new ScratchBuffer();
    return *g_scratchBuffer;
}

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

using qzcoll::FaceTree;
using qzcoll::LaneBits;
using qzcoll::LaneMask;
using qzcoll::Lanes;
using qzcoll::Splat;

// One face F of the second mesh (in the first mesh's frame) against the
// candidate faces of the first mesh, in face order. The tree's boxes skip
// groups of faces that lie wholly outside the common region or wholly on
// one side of F's plane; every face it reaches is tested exactly as the
// whole mesh would be, so the count, the first contact and the projection
// axes left do not depend on the tree.
//
// The four faces of a leaf are tested together, one per lane, with the
// same float operations in the same order as the triangle tests of the
// whole-mesh loop, so that every lane rounds as that loop does; the
// outcomes are then taken in face order.
//
// The short loops over axes, corners and lanes that each node and leaf
// takes are written out (the unroll pragmas): their counters and branches
// were about a sixth of a query's instructions.
class FacesAgainstPlane {
public:
    FacesAgainstPlane(const QzCollisionMesh& a, const WyBbox& region, const FaceTree& tree, std::vector<int>& settled)
        : faceRecords_(static_cast<const std::uint8_t*>(a.faces)),
          faceStride_(a.faceStride),
          faceCount_(a.faceCount),
          tree_(tree) {
        // Room for every leaf, which an F settles at most once, so that a
        // leaf settled is stored without a check, by its index alone.
        const std::size_t room = static_cast<std::size_t>(tree.LeafCount());
        if (settled.size() < room) settled.resize(room);
        settled_ = settled.data();
        for (int k = 0; k < 3; ++k) {
            regionMin_[k] = Splat(region.Min[k]);
            regionMax_[k] = Splat(region.Max[k]);
            // A point's outcode takes the minimum side when it lies below the
            // minimum and not above the maximum (asked first): below the
            // lesser of the minimum and the float after the maximum, or
            // never when either is not a number.
            float below = std::nextafter(region.Max[k], std::numeric_limits<float>::infinity());
            if (std::isnan(region.Min[k]) || region.Min[k] < below) below = region.Min[k];
            regionBelow_[k] = Splat(below);
        }
    }

    // Adds the faces crossing F's plane to counter; true at the first contact.
    bool Contact(const WyVector& F0, const WyVector& F1, const WyVector& F2, const WyVector& n, int& counter) {
        Prepare(F0, F1, F2, n);
        settledCount_ = 0;
        // Each entry: a node, whether every face below lies in the region,
        // and whether the node's box is known to miss F (so do its
        // children's), packed in one word: an entry's fields stored apart
        // and read back together would wait for the stores to leave.
        std::uint32_t stack[64];
        int top = 0;
        stack[top++] = Entry(0, false, false);
        const int firstLeaf = tree_.FirstLeaf();
        while (top > 0) {
            const std::uint32_t entry = stack[--top];
            const int node = static_cast<int>(entry >> kEntryNodeShift);
            const bool entryInside = (entry & kEntryInside) != 0;
            const FaceTree::Children& c = tree_.ChildrenOf(node);
            int insideBits = 0xF;
            const int open = OpenChildren(c, entryInside, insideBits);
            if (!open) continue;
            const int first = FaceTree::kLanes * node + 1;
            // Whether the boxes miss F, asked of the nodes two levels above
            // the leaves' nodes first: most of the boxes below miss it whole.
            const int firstGrandchild = FaceTree::kLanes * first + 1;
            const bool parentsNext = firstGrandchild >= firstLeaf;
            int missesF = 0;
            if (entry & kEntryMissesF)
                missesF = 0xF;
            else if (bounded_ && FaceTree::kLanes * firstGrandchild + 1 >= firstLeaf)
                missesF = LaneBits(MissesF(c)) & ~c.unboundedBits;
            if (parentsNext) {
                // The leaves' nodes: taken here in face order, not through
                // the stack, each once in the code.
#pragma GCC unroll 1
                for (int j = 0; j < FaceTree::kLanes; ++j)
                    if ((open >> j) & 1 && LeavesContact(first + j, (insideBits >> j) & 1, (missesF >> j) & 1, counter))
                        return true;
                continue;
            }
#pragma GCC unroll 4
            for (int j = FaceTree::kLanes - 1; j >= 0; --j) {
                if (!((open >> j) & 1)) continue;
                stack[top++] = Entry(first + j, ((insideBits >> j) & 1) != 0, ((missesF >> j) & 1) != 0);
            }
        }
        LeaveAxesOfSettled();
        return false;
    }

private:
    // The leaves below a node whose children are leaves, in face order;
    // true at the first contact.
    bool LeavesContact(int node, bool knownInside, bool knownMissesF, int& counter) {
        const FaceTree::Children& c = tree_.ChildrenOf(node);
        int insideBits = 0xF;
        const int open = OpenChildren(c, knownInside, insideBits);
        if (!open) return false;
        // Only bounded leaves are known to miss F, and only when F is bounded.
        int missesF = 0;
        if (knownMissesF)
            missesF = 0xF & ~c.unboundedBits;
        else if (bounded_)
            missesF = LaneBits(MissesF(c)) & ~c.unboundedBits;
        const int firstLeaf = FaceTree::kLanes * node + 1 - tree_.FirstLeaf();
#pragma GCC unroll 4
        for (int j = 0; j < FaceTree::kLanes; ++j)
            if ((open >> j) & 1 && LeafContact(firstLeaf + j, c, j, (insideBits >> j) & 1, (missesF >> j) & 1, counter))
                return true;
        return false;
    }

    // A traversal entry's flags, below the node's index.
    static constexpr std::uint32_t kEntryInside = 1;
    static constexpr std::uint32_t kEntryMissesF = 2;
    static constexpr int kEntryNodeShift = 2;

    static std::uint32_t Entry(int node, bool inside, bool missesF) {
        return static_cast<std::uint32_t>(node) << kEntryNodeShift | (inside ? kEntryInside : 0) |
               (missesF ? kEntryMissesF : 0);
    }

    // F's corners, normal, edges and projection, as lanes and as values.
    void Prepare(const WyVector& F0, const WyVector& F1, const WyVector& F2, const WyVector& n) {
        F_[0] = F0;
        F_[1] = F1;
        F_[2] = F2;
        dF_[0] = F1 - F0;
        dF_[1] = F2 - F1;
        dF_[2] = F0 - F2;
        for (int e = 0; e < 3; ++e)
            for (int k = 0; k < 3; ++k) {
                cornerF_[e][k] = Splat(F_[e][k]);
                edgeF_[e][k] = Splat(dF_[e][k]);
            }
        ProjectionAxesOf(n, uF_, vF_);
        bounded_ = true;
        float normalSum = 0, pointTerm = 0;
        for (int k = 0; k < 3; ++k) {
            point_[k] = Splat(F0[k]);
            normal_[k] = Splat(n[k]);
            negatedNormal_[k] = Splat(-n[k]);
            // The side of the box a child's least plane value comes from.
            const bool lowFromMin = n[k] >= 0.0f;
            leastSide_[k] = lowFromMin ? &FaceTree::Children::min : &FaceTree::Children::max;
            mostSide_[k] = lowFromMin ? &FaceTree::Children::max : &FaceTree::Children::min;
            normalSum += std::fabs(n[k]);
            pointTerm += std::fabs(F0[k] * n[k]);
            for (const WyVector* p : {&F0, &F1, &F2, &n})
                if (!(std::fabs((*p)[k]) < 1e15f)) bounded_ = false;
        }
        normalSum_ = normalSum;
        pointTerm_ = pointTerm;
        slackScale_ = Splat(normalSum * 1e-6f);
        slackBase_ = Splat(pointTerm * 1e-6f + 1e-30f);
        float magnitudeF = 0;
        for (const WyVector& p : F_)
            for (int k = 0; k < 3; ++k) magnitudeF = std::fmax(magnitudeF, std::fabs(p[k]));
        magnitudeF_ = bounded_ ? magnitudeF : std::numeric_limits<float>::infinity();
        // F's reach from F0 along any axis, rounded up.
        float reach = 0;
        for (const WyVector& p : F_)
            for (int k = 0; k < 3; ++k) reach = std::fmax(reach, std::fabs(p[k] - F0[k]));
        reachF_ = reach * (1.0f + 0x1p-20f);
        // The edge values of the projected triangle take these differences.
        const float Au = F0[uF_], Av = F0[vF_], Bu = F1[uF_], Bv = F1[vF_], Cu = F2[uF_], Cv = F2[vF_];
        corner_[0][0] = Splat(Au);
        corner_[0][1] = Splat(Av);
        corner_[1][0] = Splat(Bu);
        corner_[1][1] = Splat(Bv);
        corner_[2][0] = Splat(Cu);
        corner_[2][1] = Splat(Cv);
        edge_[0][0] = Splat(Bu - Au);
        edge_[0][1] = Splat(Bv - Av);
        edge_[1][0] = Splat(Cu - Bu);
        edge_[1][1] = Splat(Cv - Bv);
        edge_[2][0] = Splat(Au - Cu);
        edge_[2][1] = Splat(Av - Cv);
        for (int k = 0; k < 3; ++k) {
            const WyVector& q = F_[k];
            const float qu = q[uF_], qv = q[vF_], eu = edge_[k][0][0], ev = edge_[k][1][0];
            edgeConstant_[k] = Splat(qu * ev - qv * eu);
            errScale_[k] = Splat((std::fabs(ev) + std::fabs(eu)) * 2e-6f);
            errBase_[k] = Splat((std::fabs(qu * ev) + std::fabs(qv * eu)) * 2e-6f + 1e-30f);
        }
    }

    // The children to visit, as lane bits; insideBits gets the children
    // whose faces all lie in the region, unless they are known to.
    int OpenChildren(const FaceTree::Children& c, bool knownInside, int& insideBits) const {
        const int tested = ~c.unboundedBits;
        int skip = c.emptyBits;
        if (bounded_) skip |= LaneBits(OneSide(c)) & tested;
        // The region is asked only of children still open.
        if ((skip & 0xF) == 0xF) return 0;
        if (!knownInside) {
            LaneMask outside = {0, 0, 0, 0}, within = {-1, -1, -1, -1};
#pragma GCC unroll 4
            for (int k = 0; k < 3; ++k) {
                // Every vertex below lies beyond one side of the region.
                outside |= (c.min[k] > regionMax_[k]) | (c.max[k] < regionBelow_[k]);
                within &= (c.min[k] >= regionMin_[k]) & (c.max[k] <= regionMax_[k]);
            }
            skip |= LaneBits(outside) & tested;
            insideBits = LaneBits(within) & tested;
        }
        return ~skip & 0xF;
    }

    // Every vertex below gets the same side from the float test: the plane
    // function's range over the box, widened by far more than the rounding
    // of its own three differences, products and sums and of the face
    // test's (each difference is at most the child's magnitude plus F0's).
    // The range's top is taken negated, with the negated normal (each
    // product and sum is then exactly the negation), so that both ends are
    // compared with the slack as it is.
    LaneMask OneSide(const FaceTree::Children& c) const {
        Lanes lo = Splat(0.0f), negatedHi = Splat(0.0f);
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            const Lanes& least = (c.*leastSide_[k])[k];
            const Lanes& most = (c.*mostSide_[k])[k];
            lo += (least - point_[k]) * normal_[k];
            negatedHi += (most - point_[k]) * negatedNormal_[k];
        }
        const Lanes slack = c.magnitude * slackScale_ + slackBase_;
        return (lo > slack) | (negatedHi > slack);
    }

    // What the side test of a leaf's four faces found.
    struct Sides {
        // (g - F0)·n: the side of each corner, and the numerator of the
        // segment's parameter on F's plane.
        Lanes s[3];
        LaneMask side[3];
        // The candidates whose corners lie on both sides of F's plane.
        LaneMask counted;
        int countedBits = 0;
    };

    // The tests of the whole-mesh loop for the four faces G of a leaf: the
    // candidates whose corners lie on both sides of F's plane are counted;
    // for each in face order, G's edges that cross F's plane against F,
    // then F's edges against G, each setting the projection axes when its
    // parameter passes.
    //
    // Most leaves the traversal reaches are settled here without those
    // tests: the leaf's box misses F (so no edge of G meets F) and every
    // counted face lies with its plane clear of F's corners (so no
    // parameter of F's edges passes). Only the axes their tests would set
    // are left unknown; they matter only when no later test sets any, and
    // are then worked out at the end of F. The other leaves take the exact
    // tests.
    bool LeafContact(int leafIndex, const FaceTree::Children& boxes, int lane, bool knownInside, bool missesF,
                     int& counter) {
        const FaceTree::Leaf& leaf = tree_.LeafAt(leafIndex);
        // Only the sides are kept here: the exact tests, which need the side
        // values too, work them out again.
        LaneMask side[3];
#pragma GCC unroll 4
        for (int c = 0; c < 3; ++c) side[c] = SideValue(leaf, c) >= Splat(0.0f);
        LaneMask counted = (side[0] ^ side[1]) | (side[1] ^ side[2]);
        if (!LaneBits(counted)) return false;
        if (!knownInside) counted &= ~OutsideRegion(leaf);
        const int countedBits = LaneBits(counted);
        if (!countedBits) return false;
        if (missesF) {
            const float magnitude = boxes.magnitude[lane];
            Lanes ng[3];
            StoredNormals(leafIndex * FaceTree::kLanes, ng);
            const LaneMask unsure = counted & ~PlaneClearOfF(ng, NumeratorOfF(0, ng, leaf), magnitude);
            if (!LaneBits(unsure) || !LaneBits(unsure & ~CornersClearOfPlane(ng, leaf, magnitude))) {
                counter += LaneCount(countedBits);
                settled_[settledCount_++] = leafIndex;
                return false;
            }
        }
        axesSet_ = false;
        if (ExactLeafContact(leafIndex, boxes, lane, missesF, counter)) return true;
        // Axes set here are set after those of the leaves settled before.
        if (axesSet_) settledCount_ = 0;
        return false;
    }

    // The axes the tests of the leaves settled without them would have left,
    // when they come after every test that set axes: those of the last
    // such leaf whose tests set any, worked out again with its exact tests
    // (which find no contact there).
    void LeaveAxesOfSettled() {
        int uncounted = 0;
        while (settledCount_ > 0) {
            const int leaf = settled_[--settledCount_];
            // Its node's boxes hold it at its lane.
            const int slot = tree_.FirstLeaf() + leaf - 1;
            const FaceTree::Children& boxes = tree_.ChildrenOf(slot / FaceTree::kLanes);
            axesSet_ = false;
            ExactLeafContact(leaf, boxes, slot % FaceTree::kLanes, true, uncounted);
            if (axesSet_) return;
        }
    }

    // (g - F0)·n for corner c of a leaf's four faces G, as the whole loop
    // takes it.
    Lanes SideValue(const FaceTree::Leaf& leaf, int c) const {
        return (leaf.corner[c][0] - point_[0]) * normal_[0] + (leaf.corner[c][1] - point_[1]) * normal_[1] +
               (leaf.corner[c][2] - point_[2]) * normal_[2];
    }

    // The side test of a leaf's four faces, its region test included (the
    // leaves settled or known to lie in the region have no face beyond it).
    Sides SidesOf(int leafIndex) const {
        const FaceTree::Leaf& leaf = tree_.LeafAt(leafIndex);
        Sides sides;
        for (int c = 0; c < 3; ++c) {
            sides.s[c] = SideValue(leaf, c);
            sides.side[c] = sides.s[c] >= Splat(0.0f);
        }
        sides.counted = ((sides.side[0] ^ sides.side[1]) | (sides.side[1] ^ sides.side[2])) & ~OutsideRegion(leaf);
        sides.countedBits = LaneBits(sides.counted);
        return sides;
    }

    // The faces whose corners all lie clear of F's plane, each by more
    // than the rounding of its side value: such a face, counted, has an
    // edge crossing the plane with both ends clear, whose parameter passes.
    LaneMask ClearOfF(const Lanes* s, float magnitude) const {
        const Lanes clear = Splat((magnitude * normalSum_ + pointTerm_) * 1e-5f + 1e-30f);
        return (Magnitude(s[0]) >= clear) & (Magnitude(s[1]) >= clear) & (Magnitude(s[2]) >= clear);
    }

    // The largest sum of a stored normal's magnitudes the bounds below take:
    // with F and the leaf bounded (every coordinate below 1e15, so that
    // their magnitudes sum below 2e15), the normal's size times theirs
    // stays below 1e30, and no product or sum of those bounds nears the
    // float range.
    static constexpr float kNormalSizeBound = 1e14f;

    // The faces G with all of F's corners clear of G's plane on one side:
    // F's edges' numerators are F0's, numerator0, plus at most the normal's
    // size times F's reach from F0 for the others, so every edge fails its
    // parameter check, by far more than the rounding of the numerators, of
    // the edges' own products and of the quotients (each difference there
    // is at most F's magnitude plus the leaf's).
    LaneMask PlaneClearOfF(const Lanes* ng, const Lanes& numerator0, float magnitude) const {
        const Lanes normalSize = Magnitude(ng[0]) + Magnitude(ng[1]) + Magnitude(ng[2]);
        const float size = magnitudeF_ + magnitude;
        const Lanes clear = normalSize * Splat(reachF_ + size * 2e-5f) + Splat(1e-30f);
        return (normalSize < Splat(kNormalSizeBound)) & (Magnitude(numerator0) > clear);
    }

    // The faces G with F's three corners on one side of G's plane, each by
    // far more than the rounding of its numerator: F's edge e joins corners
    // e and e + 1, so its denominator is the difference of their
    // numerators to within far less than that, and its parameter, their
    // ratio, is below zero or above one.
    LaneMask CornersClearOfPlane(const Lanes* ng, const FaceTree::Leaf& leaf, float magnitude) const {
        const Lanes numerator[3] = {NumeratorOfF(0, ng, leaf), NumeratorOfF(1, ng, leaf), NumeratorOfF(2, ng, leaf)};
        const Lanes normalSize = Magnitude(ng[0]) + Magnitude(ng[1]) + Magnitude(ng[2]);
        const float size = magnitudeF_ + magnitude;
        const Lanes clear = normalSize * Splat(size * 2e-5f) + Splat(1e-30f);
        LaneMask above = {-1, -1, -1, -1}, below = {-1, -1, -1, -1};
        for (const Lanes& n : numerator) {
            above &= n > clear;
            below &= n < -clear;
        }
        return (normalSize < Splat(kNormalSizeBound)) & (above | below);
    }

    // The tests of the whole-mesh loop for a leaf's counted faces. Kept out
    // of the traversal, which rarely needs them.
    [[gnu::noinline]] bool ExactLeafContact(int leafIndex, const FaceTree::Children& boxes, int lane, bool missesF,
                                            int& counter) {
        const Sides sides = SidesOf(leafIndex);
        const FaceTree::Leaf& leaf = tree_.LeafAt(leafIndex);
        const Lanes* s = sides.s;
        const LaneMask* side = sides.side;
        const LaneMask counted = sides.counted;
        const int countedBits = sides.countedBits;

        // G's edges against F. Where they meet F's plane is tested against F
        // only if the leaf's box may touch F; when it cannot, all that
        // matters is whether some edge's parameter passes, which is certain
        // for an edge whose ends lie clear of the plane on both sides.
        const Lanes zero = Splat(0.0f), one = Splat(1.0f);
        const bool bounds = bounded_ && !((boxes.unboundedBits >> lane) & 1);
        const float magnitude = boxes.magnitude[lane];
        LaneMask passG[3] = {}, hitG[3] = {};
        int passGBits = 0;
        bool exactG = !missesF;
        if (missesF) {
            passGBits = LaneBits(counted & ClearOfF(s, magnitude));
            exactG = passGBits != countedBits;
        }
        if (exactG) {
            passGBits = 0;
            for (int e = 0; e < 3; ++e) {
                const int e1 = e == 2 ? 0 : e + 1;
                const Lanes* p0 = leaf.corner[e];
                const Lanes* p1 = leaf.corner[e1];
                const Lanes d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
                const Lanes nd = normal_[0] * d[0] + normal_[1] * d[1] + normal_[2] * d[2];
                const Lanes t = -s[e] / nd;
                passG[e] = (side[e] ^ side[e1]) & (nd != zero) & ~(t < zero) & ~(t > one);
                if (!missesF) hitG[e] = passG[e] & InsideF(p0[uF_] + d[uF_] * t, p0[vF_] + d[vF_] * t);
                passGBits |= LaneBits(passG[e]);
            }
        }

        // F's edges against G, with G's stored normal; their numerators
        // are the distances of F's corners to G's plane.
        Lanes ng[3];
        StoredNormals(leafIndex * FaceTree::kLanes, ng);
        Lanes numerator[3];
        numerator[0] = NumeratorOfF(0, ng, leaf);
        LaneMask unsure = counted;
        if (bounds) unsure &= ~PlaneClearOfF(ng, numerator[0], magnitude);
        LaneMask passF[3] = {};
        Lanes tF[3] = {};
        int passFBits = 0;
        if (LaneBits(unsure)) {
            numerator[1] = NumeratorOfF(1, ng, leaf);
            numerator[2] = NumeratorOfF(2, ng, leaf);
            for (int e = 0; e < 3; ++e) {
                const Lanes nd = ng[0] * edgeF_[e][0] + ng[1] * edgeF_[e][1] + ng[2] * edgeF_[e][2];
                tF[e] = -numerator[e] / nd;
                passF[e] = (nd != zero) & ~(tF[e] < zero) & ~(tF[e] > one);
                passFBits |= LaneBits(passF[e]);
            }
        }

        passGBits &= countedBits;
        passFBits &= countedBits;
        if (!passFBits && missesF) {
            // No test of these faces meets F or G: each counts, and the
            // axes are F's if any of their parameters passed.
            counter += LaneCount(countedBits);
            if (passGBits) SetAxes(uF_, vF_);
            return false;
        }
        for (int j = 0; j < FaceTree::kLanes; ++j) {
            if (!((countedBits >> j) & 1)) continue;
            ++counter;
            if ((passGBits >> j) & 1) {
                SetAxes(uF_, vF_);
                for (int e = 0; e < 3; ++e)
                    if (hitG[e][j]) return true;
            }
            if (!((passFBits >> j) & 1)) continue;
            const WyVector normal(ng[0][j], ng[1][j], ng[2][j]);
            const WyVector g[3] = {Corner(leaf, 0, j), Corner(leaf, 1, j), Corner(leaf, 2, j)};
            int u, v;
            ProjectionAxesOf(normal, u, v);
            for (int e = 0; e < 3; ++e) {
                if (!passF[e][j]) continue;
                SetAxes(u, v);
                const WyVector hit = F_[e] + dF_[e] * tF[e][j];
                if (InsideProjected(hit, g[0], g[1], g[2], u, v) != 0) return true;
            }
        }
        return false;
    }

    // (F_e - g0)·ng, as the segment test of F's edge e against G takes it.
    Lanes NumeratorOfF(int e, const Lanes* ng, const FaceTree::Leaf& leaf) const {
        return ng[0] * (cornerF_[e][0] - leaf.corner[0][0]) + ng[1] * (cornerF_[e][1] - leaf.corner[0][1]) +
               ng[2] * (cornerF_[e][2] - leaf.corner[0][2]);
    }

    // The lanes set in four lane bits, from a table of the sixteen counts
    // (a call into the support library where the processor's own count is
    // not assumed).
    static int LaneCount(int bits) { return static_cast<int>((0x4332322132212110ull >> (4 * bits)) & 0xF); }

    // The mask is a member so that each use is one operation on memory
    // instead of a constant made again in a register.
    Lanes Magnitude(const Lanes& v) const { return Lanes(LaneMask(v) & magnitudeMask_); }

    // The stored normals of four faces from the first on, one per lane (zero
    // past the last face): each record's bytes 4 to 19, the normal in the
    // upper three floats, taken in one load and turned into lanes.
    void StoredNormals(int first, Lanes* ng) const {
        const std::uint8_t* record = faceRecords_ + first * faceStride_ + 4;
        if (first + FaceTree::kLanes > faceCount_) return StoredNormalsOfLast(first, ng);
        Transpose(Row(record), Row(record + faceStride_), Row(record + 2 * faceStride_), Row(record + 3 * faceStride_),
                  ng);
    }

    // The same for the last leaf, whose lanes past the last face are zero.
    [[gnu::noinline]] void StoredNormalsOfLast(int first, Lanes* ng) const {
        const std::uint8_t* record = faceRecords_ + first * faceStride_ + 4;
        Lanes rows[FaceTree::kLanes];
        for (int j = 0; j < FaceTree::kLanes; ++j)
            rows[j] = first + j < faceCount_ ? Row(record + j * faceStride_) : Splat(0.0f);
        Transpose(rows[0], rows[1], rows[2], rows[3], ng);
    }

    static Lanes Row(const std::uint8_t* bytes) {
        Lanes row;
        std::memcpy(&row, bytes, sizeof row);
        return row;
    }

    // The upper three floats of four rows as three lanes, each step one of
    // the processor's own shuffles (pairs interleaved, then halves joined).
    static void Transpose(const Lanes& row0, const Lanes& row1, const Lanes& row2, const Lanes& row3, Lanes* ng) {
        const Lanes low01 = __builtin_shufflevector(row0, row1, 0, 4, 1, 5);
        const Lanes high01 = __builtin_shufflevector(row0, row1, 2, 6, 3, 7);
        const Lanes low23 = __builtin_shufflevector(row2, row3, 0, 4, 1, 5);
        const Lanes high23 = __builtin_shufflevector(row2, row3, 2, 6, 3, 7);
        ng[0] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
        ng[1] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
        ng[2] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
    }

    // The children none of whose points, nor any point the rounding of a
    // segment's parameter can put just outside them, falls inside F's
    // projected triangle: one of F's three edge values stays negative and
    // another positive over the whole box, by more than the rounding of
    // those values and of this bound's own float operations.
    LaneMask MissesF(const FaceTree::Children& c) const {
        // Within the rounding of a segment's parameter of the box; no
        // coordinate there exceeds twice the child's magnitude.
        const Lanes slack = c.magnitude * Splat(4e-6f) + Splat(1e-30f);
        const Lanes reach = c.magnitude * Splat(2.0f) + slack;
        const Lanes u0 = c.min[uF_] - slack, u1 = c.max[uF_] + slack;
        const Lanes v0 = c.min[vF_] - slack, v1 = c.max[vF_] + slack;
        LaneMask negative = {0, 0, 0, 0}, positive = {0, 0, 0, 0};
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            // e = Pu * edgeV - Pv * edgeU - (Qu * edgeV - Qv * edgeU) over the
            // box; the products' order over the box follows the edge's signs.
            const Lanes &eu = edge_[k][0], &ev = edge_[k][1];
            const bool evUp = ev[0] >= 0.0f, euUp = eu[0] >= 0.0f;
            const Lanes aLeast = (evUp ? u0 : u1) * ev, aMost = (evUp ? u1 : u0) * ev;
            const Lanes bLeast = (euUp ? v0 : v1) * eu, bMost = (euUp ? v1 : v0) * eu;
            const Lanes least = aLeast - bMost - edgeConstant_[k];
            const Lanes most = aMost - bLeast - edgeConstant_[k];
            const Lanes err = reach * errScale_[k] + errBase_[k];
            negative |= most < -err;
            positive |= least > err;
        }
        return negative & positive;
    }

    static WyVector Corner(const FaceTree::Leaf& leaf, int c, int j) {
        return WyVector(leaf.corner[c][0][j], leaf.corner[c][1][j], leaf.corner[c][2][j]);
    }

    // The faces whose three corners all lie beyond one side of the region,
    // by the corners' outcodes.
    LaneMask OutsideRegion(const FaceTree::Leaf& leaf) const {
        LaneMask outside = {0, 0, 0, 0};
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            LaneMask above = {-1, -1, -1, -1}, below = {-1, -1, -1, -1};
#pragma GCC unroll 4
            for (int c = 0; c < 3; ++c) {
                above &= leaf.corner[c][k] > regionMax_[k];
                below &= leaf.corner[c][k] < regionBelow_[k];
            }
            outside |= above | below;
        }
        return outside;
    }

    // The point (Pu, Pv) of F's plane against F projected, as InsideProjected
    // answers it: true when the three edge values are all negative or none is.
    LaneMask InsideF(const Lanes& Pu, const Lanes& Pv) const {
        LaneMask negative[3];
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            const Lanes e = (Pu - corner_[k][0]) * edge_[k][1] - edge_[k][0] * (Pv - corner_[k][1]);
            negative[k] = e < Splat(0.0f);
        }
        return (negative[0] & negative[1] & negative[2]) | ~(negative[0] | negative[1] | negative[2]);
    }

    void SetAxes(int u, int v) {
        g_axisU = u;
        g_axisV = v;
        axesSet_ = true;
    }

    const LaneMask magnitudeMask_ = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    // The first mesh's face records, where the stored normals are read.
    const std::uint8_t* faceRecords_;
    std::ptrdiff_t faceStride_;
    int faceCount_;
    const FaceTree& tree_;
    // The leaves of the current F settled without their tests since the
    // last whose tests set axes, in face order, and whether the tests just
    // run set any.
    int* settled_ = nullptr;
    int settledCount_ = 0;
    bool axesSet_ = false;
    Lanes regionMin_[3], regionMax_[3], regionBelow_[3];
    WyVector F_[3];
    WyVector dF_[3];                     // F's edges F0-F1, F1-F2, F2-F0
    Lanes cornerF_[3][3], edgeF_[3][3];  // the same as lanes, [corner or edge][axis]
    int uF_ = 1, vF_ = 2;
    // F0 and the normal, and the box sides each axis's least and most plane
    // values are at, as members chosen once per F, so that a node takes no
    // branch on them.
    Lanes point_[3], normal_[3], negatedNormal_[3];
    typedef Lanes (FaceTree::Children::*Side)[3];
    Side leastSide_[3] = {&FaceTree::Children::min, &FaceTree::Children::min, &FaceTree::Children::min};
    Side mostSide_[3] = {&FaceTree::Children::max, &FaceTree::Children::max, &FaceTree::Children::max};
    // F's corners and normal are finite and small enough for the box bounds.
    bool bounded_ = false;
    float normalSum_ = 0;  // the sum of the normal's magnitudes
    float pointTerm_ = 0;  // the sum of |F0[k] n[k]|
    // The one-side bound's widening over a box: magnitude * slackScale + slackBase.
    Lanes slackScale_ = {}, slackBase_ = {};
    float magnitudeF_ = 0;  // the largest magnitude of F's coordinates
    float reachF_ = 0;      // the largest |F[e][k] - F0[k]|, rounded up
    // F's corners on the projection axes, and its edges there: F[k+1] - F[k],
    // as the edge values take them ([edge][0] on u, [edge][1] on v).
    Lanes corner_[3][2], edge_[3][2];
    // Per edge Q-R: Qu edgeV - Qv edgeU.
    Lanes edgeConstant_[3] = {};
    // The rounding bound of an edge value over a box: reach * errScale +
    // errBase, errScale from |edgeU| + |edgeV|, errBase from |Qu edgeV| +
    // |Qv edgeU|.
    Lanes errScale_[3] = {}, errBase_[3] = {};
};

}  // namespace

int QzCollisionGeometry::FaceFaceIntersection(const QzCollisionMesh& a, const WyMatrix&, const WyMatrix& ia,
                                              const WyBbox& worldBoxA, const QzCollisionMesh& b, const WyMatrix& wb,
                                              const WyMatrix& ib, const WyBbox& worldBoxB) {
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
    ScratchBuffer& scratchBuffer = Scratch();
    scratchBuffer.Begin(static_cast<std::size_t>(b.vertexCount > 0 ? b.vertexCount : 0));
    std::vector<WyVector>& scratch = scratchBuffer.positions;
    std::vector<std::uint32_t>& marks = scratchBuffer.marks;

    // The candidate marks live here, not in the meshes' face flags: a query
    // must not change data that is saved with the mesh.
    FacesAgainstPlane faces(a, La, qzcoll::FaceTree::For(a), scratchBuffer.settled);
    int counter = 0;
    for (int f = 0; f < b.faceCount; ++f) {
        if (!b.FaceValid(f)) continue;
        const std::uint16_t* idx = b.FaceIndices(f);
        if ((OutcodeOf(b.Vertex(idx[0]), Lb) & OutcodeOf(b.Vertex(idx[1]), Lb) & OutcodeOf(b.Vertex(idx[2]), Lb)) != 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            if (marks[idx[k]] != scratchBuffer.mark) {
                scratch[idx[k]] = Transform(M, b.Vertex(idx[k]));
                marks[idx[k]] = scratchBuffer.mark;
            }
        }
        WyVector n;
        const WyVector stored = b.FaceNormal(f);
        Wy3DRotateVector(n, M, stored);
        if (faces.Contact(scratch[idx[0]], scratch[idx[1]], scratch[idx[2]], n, counter)) return counter;
    }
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
