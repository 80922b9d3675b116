// Patch evaluation and tessellation: auxiliary and interior control points,
// quartic triangles and bicubic quadrilaterals, and the build of the mesh
// part from the patches with vertices shared by smoothing group.
#include <cstdint>
#include <utility>
#include <vector>

#include "Qz2/QzMaterial.h"
#include "Qz2/QzPatchMesh.h"
#include "Wy3D/Wy3DRecords.h"
#include "scene/QzMeshRender.h"
#include "sys/debugout.h"

using namespace qzmesh;

namespace {

inline WyVector Add(const WyVector& a, const WyVector& b) { return WyVector(a.x + b.x, a.y + b.y, a.z + b.z); }
inline WyVector Sub(const WyVector& a, const WyVector& b) { return WyVector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline WyVector Mul(const WyVector& a, float s) { return WyVector(a.x * s, a.y * s, a.z * s); }
inline void Accumulate(WyVector& sum, const WyVector& p, float weight) {
    sum.x += p.x * weight;
    sum.y += p.y * weight;
    sum.z += p.z * weight;
}

// Any type other than QZPATCH_TRI counts as four corners, so an unknown type must be rejected
// first, as PatchValid does before it calls this.
inline int CornerCount(const QzPatch& p) { return p.type == QZPATCH_TRI ? 3 : 4; }

// A count of zero refuses any index, so an empty array needs no separate test.
inline bool ValidIndex(std::int32_t index, int count) { return index >= 0 && index < count; }

// The Bernstein weights of one parameter of a bicubic patch.
struct CubicBasis {
    // The four weights add up to 1. At t = 0 they are 1, 0, 0, 0 and at t = 1 they are 0, 0, 0, 1,
    // so a patch passes exactly through its corners; at t = 0.5 they are 0.125, 0.375, 0.375,
    // 0.125.
    float b[4];
    explicit CubicBasis(float t) {
        const float it = 1.0f - t;
        b[0] = it * it * it;
        b[1] = 3.0f * t * it * it;
        b[2] = 3.0f * t * t * it;
        b[3] = t * t * t;
    }
};

// The sixteen control points of a quadrilateral patch whose indices are
// valid, rows along u.
void QuadGrid(const QzPatch& p, const WyVector* verts, const WyVector* vecs, const WyVector* grid[16]) {
    // Sides run v0-v1-v2-v3 around the border, so the last row and the first column list their
    // tangent points backwards: vec[4] follows v2 on side 2 but stands next to it at the right end
    // of the row. Entry 4 * i + j belongs to step i of u and step j of v. The grid holds pointers
    // into the two arrays, so it is good only while those arrays stay in place.
    const WyVector* g[16] = {&verts[p.v[0]],  &vecs[p.vec[0]],      &vecs[p.vec[1]],      &verts[p.v[1]],
                             &vecs[p.vec[7]], &vecs[p.interior[0]], &vecs[p.interior[1]], &vecs[p.vec[2]],
                             &vecs[p.vec[6]], &vecs[p.interior[3]], &vecs[p.interior[2]], &vecs[p.vec[3]],
                             &verts[p.v[3]],  &vecs[p.vec[5]],      &vecs[p.vec[4]],      &verts[p.v[2]]};
    for (int k = 0; k < 16; ++k) grid[k] = g[k];
}

// Tensor product: the point in row i and column j gets bu.b[i] * bv.b[j]. The sixteen weights add
// up to 1, so the result moves along with the control points.
WyVector QuadPoint(const WyVector* const grid[16], const CubicBasis& bu, const CubicBasis& bv) {
    WyVector s(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) Accumulate(s, *grid[4 * i + j], bu.b[i] * bv.b[j]);
    return s;
}

// Bilinear blend with corner 0 at (0, 0), corner 1 at (0, 1), corner 2 at (1, 1) and corner 3 at
// (1, 0), the same placement as in QuadGrid. At u = 0.25, v = 0.5 the weights are 0.375, 0.375,
// 0.125, 0.125.
WyUV QuadUV(const WyUV t[4], float u, float v) {
    const float w0 = (1.0f - u) * (1.0f - v), w1 = (1.0f - u) * v, w2 = u * v, w3 = u * (1.0f - v);
    return WyUV(w0 * t[0].u + w1 * t[1].u + w2 * t[2].u + w3 * t[3].u,
                w0 * t[0].v + w1 * t[1].v + w2 * t[2].v + w3 * t[3].v);
}

}  // namespace

// ---- control points ----

void QzPatchMesh::ComputePatchAux(int patch) {
    // Leaves the patch untouched when it is out of range, is not a triangle or has a bad vertex or
    // vector index. Interior and edge indices are not looked at, since the side points do not
    // depend on them.
    if (!patches_ || !ValidIndex(patch, patchCount_)) return;
    QzPatch& p = patches_[patch];
    if (p.type != QZPATCH_TRI) return;
    for (int i = 0; i < 3; ++i)
        if (!ValidIndex(p.v[i], vertCount_) || !ValidIndex(p.vec[2 * i], vecCount_) ||
            !ValidIndex(p.vec[2 * i + 1], vecCount_))
            return;
    // The nine points are allocated on first use and refilled in place later. If the allocation
    // fails, aux stays null, which EvalTriPatchPos checks before it reads them.
    if (!p.aux) p.aux = new (std::nothrow) WyVector[9];
    if (!p.aux) return;
    for (int i = 0; i < 3; ++i) {
        // Raises the side's cubic P, A, B, Q to a quartic with the same shape, which gives three
        // inner points: P/4 + 3A/4, (A + B)/2 and 3B/4 + Q/4. For values 0, 4, 8, 12 along a line
        // they are 3, 6 and 9. The quartic triangle needs its borders in this form.
        const WyVector& P = verts_[p.v[i]];
        const WyVector& Q = verts_[p.v[(i + 1) % 3]];
        const WyVector& A = vecs_[p.vec[2 * i]];
        const WyVector& B = vecs_[p.vec[2 * i + 1]];
        p.aux[3 * i] = Add(P, Mul(Sub(A, P), 0.75f));
        p.aux[3 * i + 1] = Add(A, Mul(Sub(B, A), 0.5f));
        p.aux[3 * i + 2] = Add(B, Mul(Sub(Q, B), 0.25f));
    }
}

// Places each interior point as the fourth corner of the parallelogram spanned at the patch corner
// by its two neighbouring tangent points. The results are written into vecs_, replacing what the
// interior indices held. A triangle also has its side points refreshed here, so this is the call
// to make after its control points move.
void QzPatchMesh::ComputePatchInteriors(int patch) {
    if (!PatchValid(patch)) return;
    QzPatch& p = patches_[patch];
    const int corners = CornerCount(p);
    if (p.type == QZPATCH_TRI) ComputePatchAux(patch);
    auto V = [&](int k) { return verts_[p.v[k]]; };
    auto E = [&](int k) { return vecs_[p.vec[k]]; };
    // I(k) = E(2k) + E(2k - 1) - V(k), the previous side wrapping.
    for (int k = 0; k < corners; ++k) {
        // Index of the tangent point just before corner k on the preceding side. Adding 2 *
        // corners keeps the left operand positive: for a triangle, corner 0 gives 5 and corner 1
        // gives 1; for a quadrilateral, corner 0 gives 7.
        const int previous = (2 * k + 2 * corners - 1) % (2 * corners);
        vecs_[p.interior[k]] = Sub(Add(E(2 * k), E(previous)), V(k));
    }
}

// Gatekeeper for the evaluation and build code: QuadGrid, RebuildTables and LatticeVertex index by
// the patch's numbers without range checks of their own, so a patch has to pass here before they
// see it.
bool QzPatchMesh::PatchValid(int patch) const {
    if (!patches_ || !ValidIndex(patch, patchCount_) || !verts_) return false;
    const QzPatch& p = patches_[patch];
    if (p.type != QZPATCH_TRI && p.type != QZPATCH_QUAD) return false;
    // The type has been tested by now, so the corner count is really 3 or 4, and the loop covers
    // two tangent points, one interior point and one edge per corner.
    const int corners = CornerCount(p);
    for (int k = 0; k < corners; ++k) {
        if (!ValidIndex(p.v[k], vertCount_) || !ValidIndex(p.interior[k], vecCount_) ||
            !ValidIndex(p.edge[k], edgeCount_) || !ValidIndex(p.vec[2 * k], vecCount_) ||
            !ValidIndex(p.vec[2 * k + 1], vecCount_))
            return false;
    }
    return true;
}

// Texture patches are matched to patches by index. The type is read from patches_ unchecked, so
// the patch must already be valid. On false the output may be partly filled and must not be used;
// a triangle leaves the fourth element alone.
bool QzPatchMesh::TexturePatch(int patch, WyUV* corners) const {
    if (!tvs_ || tvCount_ <= 0 || !tvPatches_ || !ValidIndex(patch, tvPatchCount_)) return false;
    const QzTVPatch& t = tvPatches_[patch];
    const int n = CornerCount(patches_[patch]);
    for (int k = 0; k < n; ++k) {
        if (!ValidIndex(t.tv[k], tvCount_)) return false;
        corners[k] = tvs_[t.tv[k]];
    }
    return true;
}

// ---- evaluation ----

void QzPatchMesh::EvalTriPatchPos(int patch, float u, float v, float w, WyVector* position, WyUV* uv) {
    // w belongs to corner 0, u to corner 1 and v to corner 2, and the three should add up to 1.
    // Either output may be null, and uv is left as it was when the patch has no usable texture
    // corners, so callers preset it.
    if (!PatchValid(patch) || patches_[patch].type != QZPATCH_TRI) return;
    QzPatch& p = patches_[patch];
    if (position) {
        // Existing side points are used as they are, not recomputed. After a control point moves,
        // ComputePatchAux or ComputePatchInteriors has to run first, which BuildRenderMesh does
        // for all patches before it evaluates any.
        if (!p.aux) ComputePatchAux(patch);
        if (!p.aux) return;
        const WyVector* a = p.aux;
        const float u2 = u * u, v2 = v * v, w2 = w * w;
        WyVector s(0.0f, 0.0f, 0.0f);
        // The fifteen weights are the terms of (u + v + w) to the fourth power, so they add up to
        // 1. At the centre, with all three parameters 1/3, the corners take 3/81 together, the
        // interior points 36/81 and the side points 42/81.
        Accumulate(s, verts_[p.v[0]], w2 * w2);
        Accumulate(s, verts_[p.v[1]], u2 * u2);
        Accumulate(s, verts_[p.v[2]], v2 * v2);
        Accumulate(s, vecs_[p.interior[0]], 12.0f * u * v * w2);
        Accumulate(s, vecs_[p.interior[1]], 12.0f * u2 * v * w);
        Accumulate(s, vecs_[p.interior[2]], 12.0f * u * v2 * w);
        // Side points come in threes, from a side's first corner to its second: a[0] is nearest
        // corner 0 and so carries w cubed, while a[2] is nearest corner 1 and carries u cubed.
        Accumulate(s, a[0], 4.0f * u * w2 * w);
        Accumulate(s, a[1], 6.0f * u2 * w2);
        Accumulate(s, a[2], 4.0f * u2 * u * w);
        Accumulate(s, a[3], 4.0f * u2 * u * v);
        Accumulate(s, a[4], 6.0f * u2 * v2);
        Accumulate(s, a[5], 4.0f * u * v2 * v);
        Accumulate(s, a[6], 4.0f * v2 * v * w);
        Accumulate(s, a[7], 6.0f * v2 * w2);
        Accumulate(s, a[8], 4.0f * v * w2 * w);
        *position = s;
    }
    WyUV t[4];
    if (uv && TexturePatch(patch, t))
        *uv = WyUV(w * t[0].u + u * t[1].u + v * t[2].u, w * t[0].v + u * t[1].v + v * t[2].v);
}

void QzPatchMesh::EvalQuadPatchPos(int patch, float u, float v, WyVector* position, WyUV* uv) {
    if (!PatchValid(patch) || patches_[patch].type != QZPATCH_QUAD) return;
    const QzPatch& p = patches_[patch];
    if (position) {
        const WyVector* grid[16];
        QuadGrid(p, verts_, vecs_, grid);
        *position = QuadPoint(grid, CubicBasis(u), CubicBasis(v));
    }
    WyUV t[4];
    if (uv && TexturePatch(patch, t)) *uv = QuadUV(t, u, v);
}

// ---- corner table and split vertices ----

void QzPatchMesh::RebuildTables() {
    // Vertex and patch indices are used unchecked below, so this runs only after BuildRenderMesh
    // has validated them. The split list is reset before the first allocation; if that fails,
    // corners_ stays null, corner lookups fall back to the control vertices and the next build
    // tries again.
    delete[] corners_;
    delete[] splitSources_;
    splitSources_ = nullptr;
    splitCount_ = 0;
    corners_ = new (std::nothrow) std::int32_t[static_cast<std::size_t>(patchCount_) * 4];
    if (!corners_) return;
    // Four slots are reserved per patch whatever its type, so slot patch * 4 + corner needs no
    // lookup. The fourth slot of a triangle keeps -1.
    for (int i = 0; i < patchCount_ * 4; ++i) corners_[i] = -1;

    std::vector<std::vector<int>> users(static_cast<std::size_t>(vertCount_));
    for (int p = 0; p < patchCount_; ++p)
        for (int k = 0; k < CornerCount(patches_[p]); ++k) users[patches_[p].v[k]].push_back(p);

    // One smoothing mask per render vertex: the control vertices, then the
    // split vertices as they are made.
    std::vector<std::uint32_t> mask(static_cast<std::size_t>(vertCount_), 0u);
    // Source control vertex of each split vertex. It grows in step with mask, so split number s
    // has render index vertCount_ + s in both the mask and the finished table.
    std::vector<std::int32_t> sources;
    // Patches around a vertex are taken in index order. The first one with a nonzero mask claims
    // the control vertex, and later ones join it, join an earlier split or open a new one. With 8
    // vertices and groups 1, 2, 3 around vertex 5, the corners get 5, 8 and 5, since 3 shares a
    // bit with 1.
    for (int x = 0; x < vertCount_; ++x) {
        std::vector<int> splits;
        for (int p : users[x]) {
            const QzPatch& patch = patches_[p];
            // The search for the corner needs no bound, because a patch is listed under x only if
            // one of its corners is x. It stops at the first such corner; a repeated one is filled
            // in by the pass further down.
            int c = 0;
            while (patch.v[c] != x) ++c;
            const std::uint32_t g = smoothing_[p];
            std::int32_t& entry = corners_[p * 4 + c];
            // A patch with mask 0 takes the control vertex without claiming it, so the next patch
            // still finds it free. Once it is claimed, a mask of 0 matches nothing and leads to a
            // split.
            if (mask[x] == 0) {
                mask[x] = g;
                entry = x;
            } else if (g & mask[x]) {
                entry = x;
            } else {
                int found = -1;
                for (int y : splits)
                    if (g & mask[y]) {
                        found = y;
                        break;
                    }
                if (found < 0) {
                    found = vertCount_ + static_cast<int>(sources.size());
                    sources.push_back(x);
                    // A render vertex keeps the mask of the patch that opened it and is not
                    // widened by those that join, so the outcome depends on patch order.
                    mask.push_back(g);
                    splits.push_back(found);
                }
                entry = found;
            }
        }
    }
    // A vertex used twice by one patch: its later corners share the entry of
    // the other corner with that vertex.
    for (int p = 0; p < patchCount_; ++p) {
        const QzPatch& patch = patches_[p];
        const int n = CornerCount(patch);
        for (int j = 0; j < n; ++j) {
            if (corners_[p * 4 + j] != -1) continue;
            for (int k = 0; k < n; ++k)
                if (k != j && patch.v[k] == patch.v[j] && corners_[p * 4 + k] != -1)
                    corners_[p * 4 + j] = corners_[p * 4 + k];
        }
    }
    splitCount_ = static_cast<int>(sources.size());
    if (splitCount_ > 0) {
        splitSources_ = new (std::nothrow) std::int32_t[sources.size()];
        if (!splitSources_) {
            splitCount_ = 0;
            return;
        }
        for (int i = 0; i < splitCount_; ++i) splitSources_[i] = sources[static_cast<std::size_t>(i)];
    }
}

// ---- tessellation ----

// Where the points of one build go, and where they are written.
struct QzPatchMesh::Build {
    // n is the number of points strictly inside an edge and a = n + 1 the number of segments: n =
    // 3 cuts an edge into 4.
    int n = 0, a = 1;
    std::vector<int> run1, run2;  // first render vertex of each edge's runs
    std::vector<int> interior;    // first interior render vertex of each patch
    WyVector* positions = nullptr;
    std::uint32_t positionStride = 0;
    float* uvs = nullptr;
    std::uint32_t uvStride = 0;
    int vertexCount = 0;
    int written = 0;

    // A place outside the mesh part is skipped and not counted, so a wrong index shows up as a
    // difference between written and the planned total. Positions must be set; texture coordinates
    // are optional.
    void Put(int index, const WyVector& p, const WyUV& t, bool counted = true) {
        if (index < 0 || index >= vertexCount) return;
        *At<WyVector>(positions, positionStride, index) = p;
        if (uvs) {
            float* uv = At<float>(uvs, uvStride, index);
            uv[0] = t.u;
            uv[1] = t.v;
        }
        if (counted) ++written;
    }
};

// A border edge has one run. An inner edge has one when its two patches have a smoothing group in
// common, otherwise one per patch, so that a crease has separate vertices on both sides.
bool QzPatchMesh::SharesRun(const QzPatchEdge& e) const {
    return e.patch2 < 0 || (smoothing_[e.patch1] & smoothing_[e.patch2]) != 0;
}

// Only a patch that is solely the second one of the edge gets run2. A patch lying on both sides of
// the edge gets run1, as does the first patch.
int QzPatchMesh::RunStart(const Build& b, int edge, int patch) const {
    const QzPatchEdge& e = edges_[edge];
    return patch == e.patch2 && patch != e.patch1 ? b.run2[edge] : b.run1[edge];
}

// On side 0 of a triangle, t = 0 gives w = 1, corner 0, and t = 1 gives u = 1, corner 1. EvalRun
// repeats the quadrilateral mapping inline, so the two must stay in step.
void QzPatchMesh::EvalSide(int patch, int side, float t, WyVector* position, WyUV* uv) {
    // Parameters of the point at fraction t of side `side`, walked from its
    // first corner towards its second.
    if (patches_[patch].type == QZPATCH_TRI) {
        switch (side) {
        case 0:
            EvalTriPatchPos(patch, t, 0.0f, 1.0f - t, position, uv);
            break;
        case 1:
            EvalTriPatchPos(patch, 1.0f - t, t, 0.0f, position, uv);
            break;
        default:
            EvalTriPatchPos(patch, 0.0f, 1.0f - t, t, position, uv);
            break;
        }
    } else {
        switch (side) {
        case 0:
            EvalQuadPatchPos(patch, 0.0f, t, position, uv);
            break;
        case 1:
            EvalQuadPatchPos(patch, t, 1.0f, position, uv);
            break;
        case 2:
            EvalQuadPatchPos(patch, 1.0f, 1.0f - t, position, uv);
            break;
        default:
            EvalQuadPatchPos(patch, 1.0f - t, 0.0f, position, uv);
            break;
        }
    }
}

// A run is stored from the edge's v1 to its v2 whichever way the patch walks that side.
// LatticeVertex relies on this order to find the same points from either patch.
void QzPatchMesh::EvalRun(Build& b, int edge, int patch, int start) {
    const QzPatchEdge& e = edges_[edge];
    const QzPatch& p = patches_[patch];
    const int corners = CornerCount(p);
    // The side joining the edge's two vertices, preferring the side the
    // patch records for this edge.
    int side = -1;
    bool forward = true;
    // The first pass accepts only sides that name this edge, the second any side with matching end
    // vertices. The recorded side matters when two sides of a patch join the same two vertices.
    for (int pass = 0; pass < 2 && side < 0; ++pass) {
        for (int s = 0; s < corners && side < 0; ++s) {
            if (pass == 0 && p.edge[s] != edge) continue;
            const int first = p.v[s], second = p.v[(s + 1) % corners];
            if (first == e.v1 && second == e.v2) {
                side = s;
                forward = true;
            } else if (first == e.v2 && second == e.v1) {
                side = s;
                forward = false;
            }
        }
    }
    const int n = b.n;
    const float a = static_cast<float>(b.a);
    if (side < 0) {
        OutputDebugStringA(p.type == QZPATCH_TRI ? "Interpolate Edge Tri error...\n"
                                                 : "Interpolate Edge Quad error...\n");
        // The run's places still hold whatever the mesh part had: give them
        // a defined position, without counting them as written.
        for (int i = 0; i < n; ++i) b.Put(start + i, WyVector(0.0f, 0.0f, 0.0f), WyUV(0.0f, 0.0f), false);
        return;
    }
    if (p.type == QZPATCH_QUAD) {
        // The patch was checked before the build: its control points and
        // texture corners are looked up once for the whole run.
        const WyVector* grid[16];
        QuadGrid(p, verts_, vecs_, grid);
        WyUV corners[4];
        const bool textured = TexturePatch(patch, corners);
        // The ends are left out because they are corner vertices. With n = 3 the fractions are
        // 0.25, 0.5 and 0.75, or the reverse when the side runs against the edge, so slot 0 is the
        // point nearest v1 either way.
        for (int i = 1; i <= n; ++i) {
            const float t0 = static_cast<float>(i) / a;
            const float t = forward ? t0 : 1.0f - t0;
            // The parameters of the point at fraction t of the side, walked
            // from its first corner towards its second.
            float u, v;
            switch (side) {
            case 0:
                u = 0.0f, v = t;
                break;
            case 1:
                u = t, v = 1.0f;
                break;
            case 2:
                u = 1.0f, v = 1.0f - t;
                break;
            default:
                u = 1.0f - t, v = 0.0f;
                break;
            }
            const WyUV uv = textured ? QuadUV(corners, u, v) : WyUV(0.0f, 0.0f);
            b.Put(start + i - 1, QuadPoint(grid, CubicBasis(u), CubicBasis(v)), uv);
        }
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / a;
        WyVector pos(0.0f, 0.0f, 0.0f);
        WyUV uv(0.0f, 0.0f);
        EvalSide(patch, side, forward ? t : 1.0f - t, &pos, &uv);
        b.Put(start + i - 1, pos, uv);
    }
}

// Maps lattice point (i, j), with u = i / a and v = j / a, to its render vertex. Corners are
// tested before sides because they satisfy side conditions as well. m counts steps from the side's
// first corner, from 1 to n.
int QzPatchMesh::LatticeVertex(const Build& b, int patch, int i, int j) const {
    const QzPatch& p = patches_[patch];
    const int a = b.a, n = b.n;
    int corner = -1, side = -1, m = 0;
    if (p.type == QZPATCH_TRI) {
        if (i == 0 && j == 0)
            corner = 0;
        else if (i == a && j == 0)
            corner = 1;
        else if (i == 0 && j == a)
            corner = 2;
        else if (j == 0)
            side = 0, m = i;
        else if (i + j == a)
            side = 1, m = j;
        else if (i == 0)
            side = 2, m = a - j;
    } else {
        if (i == 0 && j == 0)
            corner = 0;
        else if (i == 0 && j == a)
            corner = 1;
        else if (i == a && j == a)
            corner = 2;
        else if (i == a && j == 0)
            corner = 3;
        else if (i == 0)
            side = 0, m = j;
        else if (j == a)
            side = 1, m = i;
        else if (i == a)
            side = 2, m = a - j;
        else if (j == 0)
            side = 3, m = a - i;
    }
    if (corner >= 0) {
        const int entry = corners_ ? corners_[patch * 4 + corner] : -1;
        return entry >= 0 ? entry : p.v[corner];
    }
    if (side >= 0) {
        const int edge = p.edge[side];
        const int start = RunStart(b, edge, patch);
        // Counts from the start of the run if the side begins at the edge's v1, otherwise from its
        // end. With n = 3, m = 1 gives start in the first case and start + 2 in the second.
        return edges_[edge].v1 == p.v[side] ? start + m - 1 : start + n - m;
    }
    // Row j of a triangle holds n - j interior points, so the rows before it hold (j - 1) * n - (j
    // - 1) * j / 2. For n = 4, point i = 1, j = 2 is at offset 3, just after the three points of
    // row 1. The interior loops in BuildRenderMesh must write in this order.
    if (p.type == QZPATCH_TRI) return b.interior[patch] + (j - 1) * n - (j - 1) * j / 2 + (i - 1);
    return b.interior[patch] + (i - 1) * n + (j - 1);
}

void QzPatchMesh::BuildRenderMesh() {
    if (patchFlags_ & QZPATCHMESH_BUILT) return;
    // An empty patch mesh returns without the built flag, so a later call looks again. The
    // refusals for bad indices and for size do set it, which keeps them from repeating on the next
    // call.
    if (edgeCount_ == 0 || patchCount_ == 0 || vertCount_ == 0 || vecCount_ == 0) return;

    // Indices come from callers and files: a patch mesh pointing outside its
    // own arrays is not tessellated.
    bool valid = true;
    for (int p = 0; p < patchCount_ && valid; ++p) valid = PatchValid(p);
    for (int e = 0; e < edgeCount_ && valid; ++e) {
        const QzPatchEdge& edge = edges_[e];
        valid = ValidIndex(edge.v1, vertCount_) && ValidIndex(edge.v2, vertCount_) &&
                ValidIndex(edge.patch1, patchCount_) && (edge.patch2 == -1 || ValidIndex(edge.patch2, patchCount_));
    }
    if (!valid) {
        OutputDebugStringA("BuildMesh -> Invalid PatchMesh indices\n");
        CleanRenderMesh();
        patchFlags_ |= QZPATCHMESH_BUILT;
        return;
    }

    // Must come after the index check and before the vertices are counted, because the number of
    // split vertices enters the total.
    if (topologyChanged_ || !corners_) {
        RebuildTables();
        topologyChanged_ = false;
    }

    Build b;
    // L and b name the same object, so what is set through one is seen through the other.
    Build& L = b;
    L.n = iterationCount_;
    L.a = iterationCount_ + 1;
    // Held in 64 bits so that the totals below can exceed an int and still be compared: with a =
    // 40000, one quadrilateral alone has 3,200,000,000 faces.
    const long long n = L.n, a = L.a;

    // Render vertices: control vertices, split vertices, edge runs, patch
    // interiors.
    long long total = static_cast<long long>(vertCount_) + splitCount_;
    L.run1.resize(static_cast<std::size_t>(edgeCount_));
    L.run2.resize(static_cast<std::size_t>(edgeCount_));
    L.interior.resize(static_cast<std::size_t>(patchCount_));
    for (int e = 0; e < edgeCount_; ++e) {
        // The clamp only keeps the conversion to int in range; a start that was clamped is not
        // used, since a total of that size is refused below.
        L.run1[e] = static_cast<int>(std::min(total, 0x7FFFFFFFLL));
        total += n;
        if (!SharesRun(edges_[e])) {
            L.run2[e] = static_cast<int>(std::min(total, 0x7FFFFFFFLL));
            total += n;
        } else {
            L.run2[e] = L.run1[e];
        }
    }
    long long faceTotal = 0;
    for (int p = 0; p < patchCount_; ++p) {
        L.interior[p] = static_cast<int>(std::min(total, 0x7FFFFFFFLL));
        if (patches_[p].type == QZPATCH_TRI) {
            // With n = 3 a triangle has 3 interior points and 16 faces.
            total += n * (n - 1) / 2;
            faceTotal += a * a;
        } else {
            total += n * n;
            faceTotal += 2 * a * a;
        }
        ComputePatchInteriors(p);
    }
    // Faces address their vertices with 16 bits.
    if (total > 65536 || faceTotal > 0x7FFFFFFFLL) {
        OutputDebugStringA("BuildMesh -> Invalid PatchMesh Vertex Count\n");
        CleanRenderMesh();
        patchFlags_ |= QZPATCHMESH_BUILT;
        return;
    }

    if (SetVertexCount(static_cast<int>(total)) != QZ_OK) return;
    b.vertexCount = GetVertexCount();
    b.positions = GetPositionsPtr(&b.positionStride);
    b.uvs = GetTextureCoordinatesPtr(&b.uvStride, -1);
    if (!b.positions || b.vertexCount != total) return;

    // Control vertices keep their own numbers as render vertices, so a corner entry below
    // vertCount_ is directly a control vertex index.
    for (int i = 0; i < vertCount_; ++i) *At<WyVector>(b.positions, b.positionStride, i) = verts_[i];
    for (int i = 0; i < splitCount_; ++i)
        *At<WyVector>(b.positions, b.positionStride, vertCount_ + i) = verts_[splitSources_[i]];
    b.written = vertCount_ + splitCount_;

    if (b.uvs && tvPatchCount_ > 0 && tvCount_ > 0) {
        for (int p = 0; p < patchCount_; ++p) {
            WyUV t[4];
            if (!TexturePatch(p, t)) continue;
            for (int k = 0; k < CornerCount(patches_[p]); ++k) {
                // Patches that share a render vertex write to the same place, so the last patch in
                // order decides its texture coordinates.
                const int r = LatticeCornerVertex(p, k);
                if (r < 0 || r >= b.vertexCount) continue;
                float* uv = At<float>(b.uvs, b.uvStride, r);
                uv[0] = t[k].u;
                uv[1] = t[k].v;
            }
        }
    }

    for (int e = 0; e < edgeCount_; ++e) {
        const QzPatchEdge& edge = edges_[e];
        // A shared run is evaluated from the first patch only, and the second patch uses those
        // same vertices, so no gap can open between them.
        EvalRun(b, e, edge.patch1, L.run1[e]);
        if (!SharesRun(edge)) EvalRun(b, e, edge.patch2, L.run2[e]);
    }

    std::vector<CubicBasis> basis;
    basis.reserve(static_cast<std::size_t>(a) + 1);
    for (long long k = 0; k <= a; ++k) basis.emplace_back(static_cast<float>(k) / static_cast<float>(a));
    for (int p = 0; p < patchCount_; ++p) {
        int next = L.interior[p];
        const float fa = static_cast<float>(a);
        WyVector pos(0.0f, 0.0f, 0.0f);
        if (patches_[p].type == QZPATCH_TRI) {
            // Keeps k + r at n or less, strictly inside the third side. With n = 3 the points (k,
            // r) are (1, 1), (2, 1) and (1, 2), in the order LatticeVertex expects.
            for (int r = 1; r <= L.n - 1; ++r)
                for (int k = 1; k <= L.n - r; ++k) {
                    const float u = static_cast<float>(k) / fa, v = static_cast<float>(r) / fa;
                    WyUV uv(0.0f, 0.0f);
                    EvalTriPatchPos(p, u, v, 1.0f - u - v, &pos, &uv);
                    b.Put(next++, pos, uv);
                }
        } else {
            // The weights of each lattice parameter are the same along both
            // directions and for every patch.
            const WyVector* grid[16];
            QuadGrid(patches_[p], verts_, vecs_, grid);
            WyUV corners[4];
            const bool textured = TexturePatch(p, corners);
            for (int i = 1; i <= L.n; ++i) {
                const float u = static_cast<float>(i) / fa;
                const CubicBasis& bu = basis[static_cast<std::size_t>(i)];
                for (int j = 1; j <= L.n; ++j) {
                    const float v = static_cast<float>(j) / fa;
                    const WyUV uv = textured ? QuadUV(corners, u, v) : WyUV(0.0f, 0.0f);
                    b.Put(next++, QuadPoint(grid, bu, basis[static_cast<std::size_t>(j)]), uv);
                }
            }
        }
    }
    if (b.written != total) OutputDebugStringA("BuildMesh -> Invalid PatchMesh Vertex Count\n");
    VertexMove();
    if (b.uvs) UVChanged();

    // Faces, patch by patch: interior faces, then faces at the corners, then
    // the faces along the sides.
    if (SetFaceCount(static_cast<int>(faceTotal)) != QZ_OK) return;
    WyFace* faces = GetFacesPtr();
    const int faceCount = GetFaceCount();
    auto* material = reinterpret_cast<WyMaterial*>(MaterialHandle(GetMaterial()));
    int facesWritten = 0;
    // The faces of one patch, as lattice points, in the order they are
    // written: the same for every patch of a kind, so made once per kind.
    const int ia = static_cast<int>(a);
    // A lattice point is packed as i * row + j, which is unique because j is at most a. With a =
    // 4, point (2, 3) becomes 13. The table vertexAt is indexed the same way.
    const std::size_t row = static_cast<std::size_t>(ia) + 1;
    auto pattern = [&](bool tri) {
        auto kind = [&](int i, int j) {
            // 0 interior, 1 corner, 2 side.
            if (tri) {
                const bool corner = (i == 0 && j == 0) || (i == ia && j == 0) || (i == 0 && j == ia);
                if (corner) return 1;
                return (j == 0 || i == 0 || i + j == ia) ? 2 : 0;
            }
            const bool iEdge = i == 0 || i == ia, jEdge = j == 0 || j == ia;
            if (iEdge && jEdge) return 1;
            return (iEdge || jEdge) ? 2 : 0;
        };
        std::vector<std::uint32_t> groups[3];
        // A face touching a corner goes to group 1 even if it also lies along a side; group 2
        // takes the faces that touch a side but no corner.
        auto face = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
            const int k0 = kind(i0, j0), k1 = kind(i1, j1), k2 = kind(i2, j2);
            int group = 2;
            if (k0 == 0 && k1 == 0 && k2 == 0)
                group = 0;
            else if (k0 == 1 || k1 == 1 || k2 == 1)
                group = 1;
            for (auto [i, j] : {std::pair(i0, j0), std::pair(i1, j1), std::pair(i2, j2)})
                groups[group].push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(i) * row + j));
        };
        if (tri) {
            // These faces and the inverted ones from the next loop number a(a + 1)/2 and a(a -
            // 1)/2, together a * a: 10 + 6 = 16 for a = 4.
            for (int i = 0; i <= ia - 1; ++i)
                for (int j = 0; i + j <= ia - 1; ++j) face(i, j + 1, i + 1, j, i, j);
            for (int i = 0; i <= ia - 2; ++i)
                for (int j = 0; i + j <= ia - 2; ++j) face(i, j + 1, i + 1, j + 1, i + 1, j);
        } else {
            for (int i = 0; i < ia; ++i)
                for (int j = 0; j < ia; ++j) {
                    // Both kinds of patch wind their faces against the corner order. With a = 1 a
                    // quadrilateral gives corners 2, 1, 0 and 0, 3, 2, and a triangle gives 2, 1,
                    // 0. A changed vertex order has to be matched in the other loops.
                    face(i + 1, j + 1, i, j + 1, i, j);
                    face(i, j, i + 1, j, i + 1, j + 1);
                }
        }
        std::vector<std::uint32_t> points;
        for (const auto& g : groups) points.insert(points.end(), g.begin(), g.end());
        return points;
    };
    std::vector<std::uint32_t> patterns[2];
    bool made[2] = {false, false};
    // Render vertex of each lattice point of the patch, looked up once for
    // the six faces that use it.
    std::vector<std::uint16_t> vertexAt(row * row);
    for (int p = 0; faces && p < patchCount_; ++p) {
        const bool tri = patches_[p].type == QZPATCH_TRI;
        if (!made[tri]) {
            patterns[tri] = pattern(tri);
            made[tri] = true;
        }
        // A triangle fills only the points with i + j up to a. Slots beyond that may still hold
        // values from an earlier patch, but the triangle pattern does not refer to them.
        for (int i = 0; i <= ia; ++i)
            for (int j = 0; j <= ia - (tri ? i : 0); ++j)
                vertexAt[static_cast<std::size_t>(i) * row + static_cast<std::size_t>(j)] =
                    static_cast<std::uint16_t>(LatticeVertex(b, p, i, j));
        const std::vector<std::uint32_t>& points = patterns[tri];
        // The limit on facesWritten keeps the writes inside the face array if the mesh part holds
        // fewer faces than planned; the check after the loop then reports the difference.
        for (std::size_t f = 0; f + 2 < points.size() && facesWritten < faceCount; f += 3) {
            WyFace& out = faces[facesWritten++];
            out.V[0] = vertexAt[points[f]];
            out.V[1] = vertexAt[points[f + 1]];
            out.V[2] = vertexAt[points[f + 2]];
            out.EdgeFlags = 7;
            out.Material = material;
        }
    }
    if (facesWritten != faceTotal) OutputDebugStringA("BuildMesh -> Invalid PatchMesh face count during tessalation\n");

    if (patchFlags_ & QZPATCHMESH_AUTOSMOOTH) {
        // A prelit mesh keeps its vertex colours where the normals would go.
        if (GetLitMode() == WYMESH_LITMODE_LIT)
            BuildNormals();
        else
            BuildFaceNormals();
    }
    patchFlags_ |= QZPATCHMESH_BUILT;
    UnOptimize();
}

// Must give the same vertex as the corner branch of LatticeVertex, so that texture coordinates
// written per corner land on the vertices the faces use.
int QzPatchMesh::LatticeCornerVertex(int patch, int corner) const {
    const int entry = corners_ ? corners_[patch * 4 + corner] : -1;
    return entry >= 0 ? entry : patches_[patch].v[corner];
}
