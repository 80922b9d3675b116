// Evaluation of triangular and quadrilateral patches: control points,
// sides, interiors and texture coordinates.
#include "PatchTestSupport.h"

namespace patchtest {
namespace {

// Evaluates single patches at chosen parameters and compares the results with points worked out
// independently from the control points. A test makes a mesh, has its auxiliary or interior points
// computed, and then takes a view, which pairs the mesh with a copy of one patch record. The
// accessors look up positions in the mesh at each call, so they follow later changes to points,
// while the indices and the auxiliary pointer stay as they were when the view was taken. Expected
// values come from Cubic for the sides and from Combine for weighted sums.
struct Views {
    QzPatchMesh* m;
    QzPatch p;
    WyVector V(int k) const { return m->GetVerts()[p.v[k]]; }
    WyVector E(int k) const { return m->GetVecs()[p.vec[k]]; }
    WyVector I(int k) const { return m->GetVecs()[p.interior[k]]; }
};

Views View(QzPatchMesh* m, int patch = 0) {
    Views v{m, {}};
    m->GetPatch(patch, &v.p);
    return v;
}

// Weights may be negative and are not normalized: the interior rule uses 1, 1 and -1.
WyVector Combine(std::initializer_list<std::pair<float, WyVector>> terms) {
    WyVector s(0, 0, 0);
    for (const auto& [w, p] : terms) {
        s.x += w * p.x;
        s.y += w * p.y;
        s.z += w * p.z;
    }
    return s;
}

TEST_F(PatchTest, TriangleCornersAndSidesAreTheSideCurves) {
    QzPatchMesh* m = Make(Triangle(0));
    m->ComputePatchInteriors(0);
    Views v = View(m);
    // Parameters (u, v, w) of the point at t along each side, from the table
    // of side runs.
    auto sidePoint = [&](int side, float t) {
        // The far-off start value makes an evaluation that writes nothing fail the comparison.
        WyVector out(-99, -99, -99);
        if (side == 0) m->EvalTriPatchPos(0, t, 0, 1 - t, &out, nullptr);
        if (side == 1) m->EvalTriPatchPos(0, 1 - t, t, 0, &out, nullptr);
        if (side == 2) m->EvalTriPatchPos(0, 0, 1 - t, t, &out, nullptr);
        return out;
    };
    for (int side = 0; side < 3; ++side)
        for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " t " << t);
            // Side k runs from corner k to the next one, with vectors 2k and 2k + 1 between them.
            // The modulo closes the loop: side 2 goes from V(2) over E(4) and E(5) to V(0).
            ExpectNear(sidePoint(side, t), Cubic(v.V(side), v.E(2 * side), v.E(2 * side + 1), v.V((side + 1) % 3), t));
        }
    // Corners must be met exactly, with a tolerance of 0: w = 1 is corner 0, u = 1 corner 1 and v
    // = 1 corner 2.
    WyVector out;
    m->EvalTriPatchPos(0, 0, 0, 1, &out, nullptr);
    ExpectNear(out, v.V(0), 0);
    m->EvalTriPatchPos(0, 1, 0, 0, &out, nullptr);
    ExpectNear(out, v.V(1), 0);
    m->EvalTriPatchPos(0, 0, 1, 0, &out, nullptr);
    ExpectNear(out, v.V(2), 0);
}

TEST_F(PatchTest, QuadCornersAndSidesAreTheSideCurves) {
    QzPatchMesh* m = Make(Quad(0));
    m->ComputePatchInteriors(0);
    Views v = View(m);
    auto sidePoint = [&](int side, float t) {
        WyVector out(-99, -99, -99);
        // Walks round the unit square from (0, 0) by way of (0, 1), (1, 1) and (1, 0). For
        // example, t = 0.3 on side 2 is (1, 0.7).
        const float uv[4][2] = {{0, t}, {t, 1}, {1, 1 - t}, {1 - t, 0}};
        m->EvalQuadPatchPos(0, uv[side][0], uv[side][1], &out, nullptr);
        return out;
    };
    for (int side = 0; side < 4; ++side)
        for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " t " << t);
            ExpectNear(sidePoint(side, t), Cubic(v.V(side), v.E(2 * side), v.E(2 * side + 1), v.V((side + 1) % 4), t));
        }
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
        WyVector out;
        m->EvalQuadPatchPos(0, corners[k][0], corners[k][1], &out, nullptr);
        ExpectNear(out, v.V(k), 0);
    }
}

TEST_F(PatchTest, AuxiliaryAndInteriorPointsFollowTheEdgeVectors) {
    QzPatchMesh* tri = Make(Triangle(0));
    // For a triangle this call fills the auxiliary points as well, as the check on `aux` shows.
    // The view must be taken afterwards to hold that pointer.
    tri->ComputePatchInteriors(0);
    Views t = View(tri);
    ASSERT_NE(t.p.aux, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Raising the side's cubic P, A, B, Q to degree four keeps its ends and gives three new
        // points between them, with the weights 1/4 and 3/4, 1/2 and 1/2, 3/4 and 1/4. Three sides
        // make nine auxiliary points.
        const WyVector P = t.V(i), Q = t.V((i + 1) % 3), A = t.E(2 * i), B = t.E(2 * i + 1);
        ExpectNear(t.p.aux[3 * i], Combine({{0.25f, P}, {0.75f, A}}));
        ExpectNear(t.p.aux[3 * i + 1], Combine({{0.5f, A}, {0.5f, B}}));
        ExpectNear(t.p.aux[3 * i + 2], Combine({{0.75f, B}, {0.25f, Q}}));
    }
    // An interior point completes the parallelogram of its corner and the two vectors next to it.
    // Corner 0 has E(0), where side 0 starts, and E(5), where side 2 ends.
    ExpectNear(t.I(0), Combine({{1, t.E(0)}, {1, t.E(5)}, {-1, t.V(0)}}));
    ExpectNear(t.I(1), Combine({{1, t.E(2)}, {1, t.E(1)}, {-1, t.V(1)}}));
    ExpectNear(t.I(2), Combine({{1, t.E(4)}, {1, t.E(3)}, {-1, t.V(2)}}));

    QzPatchMesh* quad = Make(Quad(0));
    quad->ComputePatchAux(0);  // triangles only
    EXPECT_EQ(View(quad).p.aux, nullptr);
    quad->ComputePatchInteriors(0);
    Views q = View(quad);
    ExpectNear(q.I(0), Combine({{1, q.E(0)}, {1, q.E(7)}, {-1, q.V(0)}}));
    ExpectNear(q.I(1), Combine({{1, q.E(2)}, {1, q.E(1)}, {-1, q.V(1)}}));
    ExpectNear(q.I(2), Combine({{1, q.E(4)}, {1, q.E(3)}, {-1, q.V(2)}}));
    ExpectNear(q.I(3), Combine({{1, q.E(6)}, {1, q.E(5)}, {-1, q.V(3)}}));
}

TEST_F(PatchTest, InteriorWeightsFollowTheQuarticTriangle) {
    // Only I(0) moved off the plane: the surface rises by 12·u·v·w² times
    // the lift, which fixes the weight and corner of that term.
    QzPatchMesh* m = Make(Triangle(0));
    m->ComputePatchAux(0);
    Views v = View(m);
    WyVector base[3];
    for (int k = 0; k < 3; ++k) base[k] = v.I(k);
    const float u = 0.2f, vv = 0.3f, w = 0.5f;
    WyVector before, after;
    m->EvalTriPatchPos(0, u, vv, w, &before, nullptr);
    for (int k = 0; k < 3; ++k) {
        WyVector lifted = base[k];
        lifted.z += 1.0f;
        m->SetVec(v.p.interior[k], &lifted);
        m->EvalTriPatchPos(0, u, vv, w, &after, nullptr);
        // The factor 12 is 4!/(2!·1!·1!), and the squared parameter belongs to the interior
        // point's own corner. With (0.2, 0.3, 0.5) the rises are 0.18, 0.072 and 0.108, so a
        // mix-up of corners shows.
        const float expected[3] = {12 * u * vv * w * w, 12 * u * u * vv * w, 12 * u * vv * vv * w};
        EXPECT_NEAR(after.z - before.z, expected[k], 1e-5f) << "interior " << k;
        // Put back so that the next round measures the lift of a single point against the same
        // `before`.
        m->SetVec(v.p.interior[k], &base[k]);
    }
}

TEST_F(PatchTest, FlatQuadIsTheBilinearMapOfItsCorners) {
    // V(3) at u = 1, V(1) at v = 1: a swapped grid would swap x and y.
    Shape s = Quad(0);
    // Without the bulge the quad is flat with sides of length 3, so (0.3, 0.6) must land on (0.9,
    // 1.8, 0).
    s.bulge = 0;
    QzPatchMesh* m = Make(s);
    m->ComputePatchInteriors(0);
    for (auto [u, v] : {std::pair{0.3f, 0.6f}, std::pair{0.5f, 0.5f}, std::pair{0.9f, 0.1f}}) {
        WyVector out;
        m->EvalQuadPatchPos(0, u, v, &out, nullptr);
        ExpectNear(out, WyVector(3 * u, 3 * v, 0));
    }
}

TEST_F(PatchTest, CoincidentControlPointsEvaluateToThatPoint) {
    // The weights of both patch kinds sum to one.
    for (Shape s : {Triangle(0), Quad(0)}) {
        QzPatchMesh* m = Make(s);
        const WyVector p(1.5f, -2.0f, 4.0f);
        for (int i = 0; i < m->GetVertCount(); ++i) m->SetVert(i, &p);
        for (int i = 0; i < m->GetVecCount(); ++i) m->SetVec(i, &p);
        // Must follow the moves, since a triangle's auxiliary points are derived from its vertices
        // and side vectors. The call does nothing for the quad.
        m->ComputePatchAux(0);
        WyVector out;
        if (s.patches[0].size() == 3)
            m->EvalTriPatchPos(0, 0.2f, 0.3f, 0.5f, &out, nullptr);
        else
            m->EvalQuadPatchPos(0, 0.2f, 0.7f, &out, nullptr);
        ExpectNear(out, p);
    }
}

TEST_F(PatchTest, TextureCoordinatesInterpolateTheCornerTextureVertices) {
    QzPatchMesh* tri = Make(Triangle(0));
    tri->SetTVCount(3);
    tri->SetTV(0, 0.0f, 0.0f);
    tri->SetTV(1, 1.0f, 0.0f);
    tri->SetTV(2, 0.0f, 1.0f);
    tri->SetTVPatchCount(1);
    // Corner 1 takes (1, 0), so u alone drives the first coordinate and w, through corner 0, the
    // second: (0.2, 0.5). The fourth index has no corner in a triangle.
    QzTVPatch tp{{2, 1, 0, 0}};  // corner 0 takes (0, 1), corner 2 (0, 0)
    tri->SetTVPatch(0, &tp);
    WyUV uv(-1, -1);
    tri->EvalTriPatchPos(0, 0.2f, 0.3f, 0.5f, nullptr, &uv);
    EXPECT_NEAR(uv.u, 0.2f, 1e-6f);
    EXPECT_NEAR(uv.v, 0.5f, 1e-6f);

    QzPatchMesh* quad = Make(Quad(0));
    quad->SetTVCount(4);
    const float tv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Different scales for the two axes expose a swap: the result is (2u, 4v), here (0.5, 3).
    for (int k = 0; k < 4; ++k) quad->SetTV(k, tv[k][0] * 2, tv[k][1] * 4);
    quad->SetTVPatchCount(1);
    QzTVPatch qp{{0, 1, 2, 3}};
    quad->SetTVPatch(0, &qp);
    quad->EvalQuadPatchPos(0, 0.25f, 0.75f, nullptr, &uv);
    EXPECT_NEAR(uv.u, 0.5f, 1e-6f);
    EXPECT_NEAR(uv.v, 3.0f, 1e-6f);

    // Without texture vertices the output is left alone.
    QzPatchMesh* bare = Make(Quad(0));
    uv = WyUV(7, 7);
    bare->EvalQuadPatchPos(0, 0.5f, 0.5f, nullptr, &uv);
    EXPECT_EQ(uv, WyUV(7, 7));
}

TEST_F(PatchTest, EvaluationOfAnotherKindOrABadPatchLeavesTheOutputs) {
    QzPatchMesh* m = Make(Triangle(0));
    const WyVector sentinel(5, 5, 5);
    struct Case {
        const char* what;
        int patch;
        bool quad;
    };
    for (const Case& k : {Case{"quad call on a triangle", 0, true}, Case{"index past the end", 1, false},
                          Case{"negative index", -1, false}}) {
        SCOPED_TRACE(k.what);
        WyVector out = sentinel;
        if (k.quad)
            m->EvalQuadPatchPos(k.patch, 0.5f, 0.5f, &out, nullptr);
        else
            m->EvalTriPatchPos(k.patch, 0.2f, 0.3f, 0.5f, &out, nullptr);
        ExpectNear(out, sentinel, 0);
    }
    // A patch naming a vertex that does not exist is not evaluated.
    QzPatch p;
    m->GetPatch(0, &p);
    // The triangle has 3 vertices, so index 40 lies far outside.
    p.v[1] = 40;
    m->SetPatch(0, &p);
    WyVector out = sentinel;
    m->EvalTriPatchPos(0, 0.2f, 0.3f, 0.5f, &out, nullptr);
    ExpectNear(out, sentinel, 0);
}

}  // namespace
}  // namespace patchtest
