// Geometric tests of the collision service.
#include "Qz2/QzCollisionGeometry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Qz2/QzEngine.h"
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

std::uint32_t QzCollisionGeometry::Outcode(const WyVector& p, const WyBbox& b) {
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
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int u = 1, v = 2;
    if (ay > ax) {
        u = 0;
        v = 2;
    }
    if (az > ax && az > ay) {
        u = 0;
        v = 1;
    }
    g_axisU = u;
    g_axisV = v;
    const WyVector& P = hit;
    const float e1 = (P[u] - A[u]) * (B[v] - A[v]) - (B[u] - A[u]) * (P[v] - A[v]);
    const float e2 = (P[u] - B[u]) * (C[v] - B[v]) - (P[v] - B[v]) * (C[u] - B[u]);
    const float e3 = (P[u] - C[u]) * (A[v] - C[v]) - (P[v] - C[v]) * (A[u] - C[u]);
    const bool n1 = e1 < 0.0f, n2 = e2 < 0.0f, n3 = e3 < 0.0f;
    if (n1 && n2 && n3) return 1;
    if (!n1 && !n2 && !n3) return 2;
    return 0;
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

    // Per-vertex state: outcodes, transformed and candidate marks, side.
    std::vector<std::uint32_t> codeA(static_cast<std::size_t>(a.vertexCount));
    std::vector<std::uint32_t> codeB(static_cast<std::size_t>(b.vertexCount));
    for (int i = 0; i < a.vertexCount; ++i) codeA[i] = Outcode(a.Vertex(i), La);
    for (int i = 0; i < b.vertexCount; ++i) codeB[i] = Outcode(b.Vertex(i), Lb);

    std::vector<WyVector>& scratch = Scratch();
    if (scratch.size() < static_cast<std::size_t>(b.vertexCount))
        scratch.assign(static_cast<std::size_t>(b.vertexCount), WyVector());
    std::vector<std::uint8_t> transformedB(static_cast<std::size_t>(b.vertexCount), 0);
    std::vector<std::uint8_t> markedA(static_cast<std::size_t>(a.vertexCount), 0);
    std::vector<std::uint8_t> sideA(static_cast<std::size_t>(a.vertexCount), 0);

    // The candidate marks live here, not in the meshes' face flags: a query
    // must not change data that is saved with the mesh.
    std::vector<int> candB, candA;
    for (int f = 0; f < b.faceCount; ++f) {
        if (!b.FaceValid(f)) continue;
        const std::uint16_t* idx = b.FaceIndices(f);
        if ((codeB[idx[0]] & codeB[idx[1]] & codeB[idx[2]]) != 0) continue;
        candB.push_back(f);
        for (int k = 0; k < 3; ++k) {
            if (!transformedB[idx[k]]) {
                scratch[idx[k]] = Transform(M, b.Vertex(idx[k]));
                transformedB[idx[k]] = 1;
            }
        }
    }
    for (int f = 0; f < a.faceCount; ++f) {
        if (!a.FaceValid(f)) continue;
        const std::uint16_t* idx = a.FaceIndices(f);
        if ((codeA[idx[0]] & codeA[idx[1]] & codeA[idx[2]]) != 0) continue;
        candA.push_back(f);
        for (int k = 0; k < 3; ++k) markedA[idx[k]] = 1;
    }

    int counter = 0;
    WyVector hit;
    float t;
    for (int fb : candB) {
        const std::uint16_t* ib3 = b.FaceIndices(fb);
        WyVector n;
        const WyVector stored = b.FaceNormal(fb);
        Wy3DRotateVector(n, M, stored);
        const WyVector& F0 = scratch[ib3[0]];
        const WyVector& F1 = scratch[ib3[1]];
        const WyVector& F2 = scratch[ib3[2]];
        for (int i = 0; i < a.vertexCount; ++i)
            if (markedA[i]) sideA[i] = Dot(a.Vertex(i) - F0, n) >= 0.0f ? 1 : 0;
        for (int fa : candA) {
            const std::uint16_t* g = a.FaceIndices(fa);
            if (sideA[g[0]] == sideA[g[1]] && sideA[g[1]] == sideA[g[2]]) continue;
            ++counter;
            const WyVector& g0 = a.Vertex(g[0]);
            const WyVector& g1 = a.Vertex(g[1]);
            const WyVector& g2 = a.Vertex(g[2]);
            const int ge[3][2] = {{g[0], g[1]}, {g[1], g[2]}, {g[2], g[0]}};
            for (const auto& e : ge) {
                if (sideA[e[0]] != sideA[e[1]] &&
                    RayFaceIntersection(a.Vertex(e[0]), a.Vertex(e[1]), F0, F1, F2, n, hit, t))
                    return counter;
            }
            const WyVector ng = a.FaceNormal(fa);
            if (RayFaceIntersection(F0, F1, g0, g1, g2, ng, hit, t) ||
                RayFaceIntersection(F1, F2, g0, g1, g2, ng, hit, t) ||
                RayFaceIntersection(F2, F0, g0, g1, g2, ng, hit, t))
                return counter;
        }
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
}
