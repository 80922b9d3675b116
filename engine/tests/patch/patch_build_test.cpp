// Tessellation of patch meshes into their mesh part.
#include <algorithm>
#include <set>

#include "PatchTestSupport.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "sys/debugout.h"

namespace patchtest {
namespace {

WyVector Position(QzMesh* m, int i) {
    WyVector p;
    m->GetVertexPosition(i, &p);
    return p;
}

// An iteration count of n puts n points inside each side, so a side has n + 2 points and n + 1
// segments. A triangle then has (n + 2)(n + 3) / 2 vertices and (n + 1)² faces, a quad (n + 2)²
// vertices and 2(n + 1)² faces. For n = 2 that is 10 and 9 for the triangle, 16 and 18 for the
// quad.
TEST_F(PatchTest, VertexAndFaceCountsFollowTheIterations) {
    struct Case {
        const char* what;
        bool quad;
        int n, vertices, faces;
    };
    for (const Case& k : {Case{"triangle", false, 0, 3, 1}, Case{"triangle", false, 1, 6, 4},
                          Case{"triangle", false, 2, 10, 9}, Case{"triangle", false, 3, 15, 16},
                          Case{"quad", true, 0, 4, 2}, Case{"quad", true, 1, 9, 8}, Case{"quad", true, 2, 16, 18}}) {
        SCOPED_TRACE(testing::Message() << k.what << " n=" << k.n);
        QzPatchMesh* m = Make(k.quad ? Quad(k.n) : Triangle(k.n));
        m->BuildRenderMesh();
        EXPECT_EQ(m->GetVertexCount(), k.vertices);
        EXPECT_EQ(m->GetFaceCount(), k.faces);
        EXPECT_TRUE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
        // Every face names generated vertices and every vertex is used.
        std::set<int> used;
        for (const auto& f : Faces(m))
            for (int v : f) {
                EXPECT_LT(v, k.vertices);
                used.insert(v);
            }
        EXPECT_EQ(static_cast<int>(used.size()), k.vertices);
    }
}

// With no iterations the face lists can be written out: the triangle's one face is its corners
// reversed, and the quad is cut along the diagonal 0-2 into two reversed halves. Finer
// tessellations are checked by sign instead.
TEST_F(PatchTest, FacesAreWoundAgainstTheCornerOrder) {
    QzPatchMesh* tri = Make(Triangle(0));
    tri->BuildRenderMesh();
    EXPECT_EQ(Faces(tri), (std::vector<std::vector<int>>{{2, 1, 0}}));
    QzPatchMesh* quad = Make(Quad(0));
    quad->BuildRenderMesh();
    EXPECT_EQ(Faces(quad), (std::vector<std::vector<int>>{{2, 1, 0}, {0, 3, 2}}));

    // Seen from +z, every face of a finer tessellation turns the other way
    // round from the patch's corners.
    for (Shape s : {Triangle(3), Quad(3)}) {
        QzPatchMesh* m = Make(s);
        m->BuildRenderMesh();
        // Twice the signed area of the corner polygon: 9 for the triangle, -18 for the quad.
        // Below, z is the same measure for one face, so a negative product means opposite winding
        // whichever way the corners run.
        float corners = 0;
        for (std::size_t k = 0; k < s.vertices.size(); ++k) {
            const WyVector& a = s.vertices[k];
            const WyVector& b = s.vertices[(k + 1) % s.vertices.size()];
            corners += a.x * b.y - a.y * b.x;
        }
        for (const auto& f : Faces(m)) {
            const WyVector a = Position(m, f[0]), b = Position(m, f[1]), c = Position(m, f[2]);
            const float z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            EXPECT_LT(z * corners, 0.0f);
        }
        for (int f = 0; f < m->GetFaceCount(); ++f) EXPECT_EQ(m->GetFaceEdgeFlags(f), 7);
    }
}

// A patch whose control vertex stands at two of its corners, in a smoothing
// group of its own: both corners take the one render vertex the patch has
// for it, not the vertex of the other group's patch.
TEST_F(PatchTest, AControlVertexAtTwoCornersOfAPatchIsOneRenderVertex) {
    // Groups 1 and 2 have no bit in common, so the patches may not share corners. The second patch
    // becomes a quad that names control vertex 1 twice, which gives three faces in all: face 0
    // from the triangle, faces 1 and 2 from the quad.
    Shape s = TwoTriangles(0, 1, 2);
    s.patches = {{0, 1, 2}, {2, 1, 3, 1}};
    QzPatchMesh* m = Make(s);
    m->BuildRenderMesh();
    const std::vector<std::vector<int>> faces = Faces(m);
    ASSERT_EQ(faces.size(), 3u);
    std::set<int> first, second;
    // Render vertices are picked out by position, since their indices are what is being tested.
    // Each set collects the distinct indices one patch uses at control vertex 1.
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int v : faces[f])
            if (Position(m, v) == s.vertices[1]) (f == 0 ? first : second).insert(v);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u) << "one render vertex for both corners";
    EXPECT_NE(first, second) << "the groups do not share it";
}

// Fixes the order of a lone triangle's vertices: three corners, then n points for each side in
// turn, then the interior. At n = 1 vertex 3 + s is the midpoint of side s; at n = 3 the sides
// take 3 to 11 and the interior starts at 12.
TEST_F(PatchTest, TriangleVerticesComeAsCornersSidesInterior) {
    QzPatchMesh* m = Make(Triangle(1));
    m->BuildRenderMesh();
    ASSERT_EQ(m->GetVertexCount(), 6);
    QzPatch p;
    m->GetPatch(0, &p);
    const WyVector* V = m->GetVerts();
    const WyVector* E = m->GetVecs();
    for (int k = 0; k < 3; ++k) ExpectNear(Position(m, k), V[k], 0);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        ExpectNear(Position(m, 3 + s),
                   Cubic(V[p.v[s]], E[p.vec[2 * s]], E[p.vec[2 * s + 1]], V[p.v[(s + 1) % 3]], 0.5f));
    }

    // n = 3: the interior points (k, r) = (1, 1), (2, 1), (1, 2) close the list.
    QzPatchMesh* fine = Make(Triangle(3));
    fine->BuildRenderMesh();
    ASSERT_EQ(fine->GetVertexCount(), 15);
    const int order[3][2] = {{1, 1}, {2, 1}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        // The step is 1 / (n + 1), a quarter here. The point (2, 1) has u = 0.5, v = 0.25 and a
        // third coordinate of 0.25, as the three must sum to 1.
        const float u = order[i][0] / 4.0f, v = order[i][1] / 4.0f;
        WyVector expected;
        fine->EvalTriPatchPos(0, u, v, 1 - u - v, &expected, nullptr);
        ExpectNear(Position(fine, 12 + i), expected);
    }
}

// At n = 3 the 16 faces split into 1 interior face, 3 corner faces and 12 along the sides. The
// kind of a vertex is read from its index: below 3 a corner, 12 and up interior, a side point in
// between.
TEST_F(PatchTest, FacesOfAPatchComeInteriorThenCornersThenSides) {
    QzPatchMesh* m = Make(Triangle(3));
    m->BuildRenderMesh();
    const auto faces = Faces(m);
    ASSERT_EQ(faces.size(), 16u);
    auto interior = [](int v) { return v >= 12; };
    auto corner = [](int v) { return v < 3; };
    // One face joins the three interior points.
    EXPECT_TRUE(std::all_of(faces[0].begin(), faces[0].end(), interior));
    for (std::size_t f = 1; f < 4; ++f) EXPECT_TRUE(std::any_of(faces[f].begin(), faces[f].end(), corner)) << f;
    for (std::size_t f = 4; f < faces.size(); ++f) {
        EXPECT_FALSE(std::any_of(faces[f].begin(), faces[f].end(), corner)) << f;
        EXPECT_FALSE(std::all_of(faces[f].begin(), faces[f].end(), interior)) << f;
    }
}

// Two triangles meet on side 1-2, and the smoothing groups decide whether its end points and its
// midpoint exist once or twice. Corners and edge are judged separately: with group 0 on both
// patches the corners are shared but the edge points are not.
TEST_F(PatchTest, SmoothingGroupsDecideWhatNeighboursShare) {
    struct Case {
        const char* what;
        unsigned long a, b;
        int vertices, splits;
        bool shareCorners, shareEdge;
    };
    // At n = 1 a triangle has no interior points, so the count is 4 control vertices, plus splits,
    // plus one point per edge run. Five shared edges give 4 + 5 = 9. Disjoint groups add 2 splits
    // and a second run for the common edge: 4 + 2 + 6 = 12. Group 0 on both doubles only the run:
    // 4 + 6 = 10. Masks 3 and 6 share bit 2, which is enough.
    for (const Case& k :
         {Case{"common bit", 1, 1, 9, 0, true, true}, Case{"overlapping masks", 3, 6, 9, 0, true, true},
          Case{"all groups", 0xFFFFFFFFul, 0xFFFFFFFFul, 9, 0, true, true}, Case{"disjoint", 1, 2, 12, 2, false, false},
          Case{"group 0 on both", 0, 0, 10, 0, true, false},
          Case{"group 0 after a group", 1, 0, 12, 2, false, false}}) {
        SCOPED_TRACE(k.what);
        QzPatchMesh* m = Make(TwoTriangles(1, k.a, k.b));
        m->BuildRenderMesh();
        EXPECT_EQ(m->GetVertexCount(), k.vertices);
        EXPECT_EQ(m->GetFaceCount(), 8);
        EXPECT_EQ(m->GetSplitVertexCount(), k.splits);
        const auto faces = Faces(m);
        std::set<int> first, second;
        // Each triangle yields four faces at n = 1, and the first patch's faces come first.
        for (int f = 0; f < 4; ++f) first.insert(faces[f].begin(), faces[f].end());
        for (int f = 4; f < 8; ++f) second.insert(faces[f].begin(), faces[f].end());
        std::set<int> common;
        std::set_intersection(first.begin(), first.end(), second.begin(), second.end(),
                              std::inserter(common, common.begin()));
        // The shared side joins control vertices 1 and 2; its midpoint is the
        // only other point the patches could share.
        std::set<int> expected;
        if (k.shareCorners) expected.insert({1, 2});
        // Edges in order of first use: the shared side is the second edge.
        if (k.shareEdge) expected.insert(4 + k.splits + 1);
        EXPECT_EQ(common, expected);
        // Split vertices stand where their control vertex stands.
        for (int i = 0; i < m->GetSplitVertexCount(); ++i) {
            const WyVector p = Position(m, 4 + i);
            EXPECT_TRUE(p == m->GetVerts()[1] || p == m->GetVerts()[2]);
        }
        // Points of a split edge coincide: the surface has no gap.
        if (!k.shareEdge) {
            // Indices from 4 + splits upwards are edge points, so control and split vertices,
            // which coincide by design, cannot satisfy the search below.
            std::set<int> onlyFirst, onlySecond;
            for (int v : first)
                if (v >= 4 + k.splits) onlyFirst.insert(v);
            for (int v : second)
                if (v >= 4 + k.splits) onlySecond.insert(v);
            bool found = false;
            for (int a : onlyFirst)
                for (int b : onlySecond)
                    if (Position(m, a) == Position(m, b)) found = true;
            EXPECT_TRUE(found);
        }
    }
}

// Uses the face count as a probe: it is set to 0 before each build, so 18 afterwards means the
// build ran and 0 means it was skipped.
TEST_F(PatchTest, BuildsOnlyWhenSomethingChanged) {
    QzPatchMesh* m = Make(Quad(2));
    EXPECT_FALSE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
    m->BuildRenderMesh();
    ASSERT_EQ(m->GetFaceCount(), 18);
    const auto faces = Faces(m);
    // Vertex 15 is the last of 16 (4 corners, 8 side points, 4 interior), so it is an interior
    // point. It has to move once control points do.
    const WyVector before = Position(m, 15);

    // Up to date: a build does nothing, even over a mesh part changed behind
    // its back.
    m->SetFaceCount(0);
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetFaceCount(), 0);

    struct Change {
        const char* what;
        void (*apply)(QzPatchMesh*);
        bool rebuilds;
    };
    // The cases run in order on one mesh and their changes add up; the checks after the loop see
    // the moved vertex and the moved vector together. The first two cases leave the up-to-date bit
    // set, so no build follows from them.
    for (const Change& c : {
             Change{"a topology change alone", [](QzPatchMesh* p) { p->SetPatchSM(0, 4); }, false},
             Change{"a patch flag word with bit 0x1", [](QzPatchMesh* p) { p->SetPatchFlags(p->GetPatchFlags()); },
                    false},
             Change{"a moved vertex",
                    [](QzPatchMesh* p) {
                        WyVector v(0, 0, 2);
                        p->SetVert(0, &v);
                    },
                    true},
             Change{"a moved vector",
                    [](QzPatchMesh* p) {
                        WyVector v(1, 1, 1);
                        p->SetVec(0, &v);
                    },
                    true},
             Change{"the iteration count", [](QzPatchMesh* p) { p->SetIterationCount(2); }, true},
             Change{"a deformer", [](QzPatchMesh* p) { p->ModifierVertexMove(1, 0); }, true},
         }) {
        SCOPED_TRACE(c.what);
        m->SetFaceCount(0);
        c.apply(m);
        m->BuildRenderMesh();
        EXPECT_EQ(m->GetFaceCount(), c.rebuilds ? 18 : 0);
        if (!c.rebuilds) {
            // Bring it back up to date for the next case.
            m->SetIterationCount(2);
            m->BuildRenderMesh();
        }
    }
    // A rebuild after moving control points keeps the counts and faces.
    EXPECT_EQ(m->GetVertexCount(), 16);
    EXPECT_EQ(Faces(m), faces);
    EXPECT_FALSE(Position(m, 15) == before);
}

// SetPatchSM alone does not cause a build, so each regrouping is followed by SetIterationCount.
// Moving the second patch to group 2 takes the mesh from 9 vertices to 12 with two splits; putting
// it back must drop them again, not keep the old ones.
TEST_F(PatchTest, SplitVerticesAreRecomputedOnlyAfterATopologyChange) {
    QzPatchMesh* m = Make(TwoTriangles(1, 1, 1));
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetSplitVertexCount(), 0);
    m->SetPatchSM(1, 2);
    m->SetIterationCount(1);  // clears the up-to-date bit
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetSplitVertexCount(), 2);
    EXPECT_EQ(m->GetVertexCount(), 12);
    m->SetPatchSM(1, 1);
    m->SetIterationCount(1);
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetVertexCount(), 9);
}

// Tells a written normal from an untouched one. A computed normal has squared length 1, while the
// marker's is 243, so a marker that survives a build shows that no normals were written.
TEST_F(PatchTest, NormalsFollowTheAutomaticSmoothingBit) {
    QzPatchMesh* m = Make(Quad(2));
    m->BuildRenderMesh();
    WyVector n;
    m->GetVertexNormal(5, &n);
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);

    // A deformer that asks for no normals: the next build writes none.
    const WyVector marker(9, 9, 9);
    for (int i = 0; i < m->GetVertexCount(); ++i) m->SetVertexNormal(i, &marker);
    // A first argument of 0 clears the automatic smoothing bit along with the up-to-date bit. The
    // call with 1 further down turns normals back on.
    m->ModifierVertexMove(0, 1);
    EXPECT_EQ(m->GetPatchFlags() & (QZPATCHMESH_BUILT | QZPATCHMESH_AUTOSMOOTH), 0u);
    m->BuildRenderMesh();
    m->GetVertexNormal(5, &n);
    ExpectNear(n, marker, 0);
    m->ModifierVertexMove(1, 0);
    m->BuildRenderMesh();
    m->GetVertexNormal(5, &n);
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);
}

// A rebuild of a prelit mesh may move vertices and write normals, but must leave both colours
// alone. The diffuse colour differs per vertex, so values that were shifted or mixed up would show
// as well as values that were reset.
TEST_F(PatchTest, PrelitRebuildsKeepTheVertexColours) {
    QzPatchMesh* m = Make(Quad(2));
    m->SetLitMode(WYMESH_PRELITMODE);
    m->BuildRenderMesh();
    ASSERT_EQ(m->GetVertexCount(), 16);
    for (int i = 0; i < 16; ++i) {
        m->SetVertexColor(i, 0xFF102030u + static_cast<std::uint32_t>(i));
        m->SetVertexSpecularColor(i, 0xFF405060u);
    }
    WyVector v(0, 0, 1);
    m->SetVert(0, &v);
    // Smoothing has to be on here, otherwise the build would skip the normals and the test would
    // not cover a build that writes them beside the colours.
    ASSERT_TRUE(m->GetPatchFlags() & QZPATCHMESH_AUTOSMOOTH);
    m->BuildRenderMesh();
    ASSERT_TRUE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m->GetVertexColor(i), 0xFF102030u + static_cast<std::uint32_t>(i)) << i;
        EXPECT_EQ(m->GetVertexSpecularColor(i), 0xFF405060u) << i;
    }
}

// The texture vertices sit at the corners of the unit square in the patch's corner order. At n = 1
// the quad's vertices are corners 0 to 3, side midpoints 4 to 7 and the centre 8. Side 0 runs from
// (0, 0) to (0, 1), so vertex 4 gets (0, 0.5), and the centre gets (0.5, 0.5).
TEST_F(PatchTest, TextureVerticesReachTheCornersAndGeneratedPoints) {
    QzPatchMesh* m = Make(Quad(1));
    m->SetTVCount(4);
    m->SetTV(0, 0, 0);
    m->SetTV(1, 0, 1);
    m->SetTV(2, 1, 1);
    m->SetTV(3, 1, 0);
    m->SetTVPatchCount(1);
    QzTVPatch tp{{0, 1, 2, 3}};
    m->SetTVPatch(0, &tp);
    m->BuildRenderMesh();
    ASSERT_EQ(m->GetVertexCount(), 9);
    float u, v;
    for (int k = 0; k < 4; ++k) {
        m->GetVertexTextureCoordinates(k, &u, &v);
        float eu, ev;
        m->GetTV(k, &eu, &ev);
        EXPECT_EQ(u, eu);
        EXPECT_EQ(v, ev);
    }
    // The centre (last vertex) and the midpoint of side 0 (first run).
    m->GetVertexTextureCoordinates(8, &u, &v);
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);
    m->GetVertexTextureCoordinates(4, &u, &v);
    EXPECT_NEAR(u, 0.0f, 1e-6f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);

    // Without texture vertices the corners keep what they had.
    QzPatchMesh* bare = Make(Quad(1));
    bare->BuildRenderMesh();
    bare->SetVertexTextureCoordinates(0, 7, 8);
    // Forces a second build with the vertex count unchanged; the values 7 and 8 must come through
    // it.
    bare->SetIterationCount(1);
    bare->BuildRenderMesh();
    bare->GetVertexTextureCoordinates(0, &u, &v);
    EXPECT_EQ(u, 7.0f);
    EXPECT_EQ(v, 8.0f);
}

// The material reaches the faces when the mesh is built, not when it is set. Setting another one
// therefore clears the up-to-date bit, and null is passed on to the faces like any other material.
TEST_F(PatchTest, FacesTakeThePatchMeshMaterial) {
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("stone"));
    ASSERT_NE(material, nullptr);
    QzPatchMesh* m = Make(Triangle(1));
    m->SetMaterial(material);
    EXPECT_EQ(m->GetMaterial(), material);
    m->BuildRenderMesh();
    for (int f = 0; f < m->GetFaceCount(); ++f) EXPECT_EQ(m->GetFaceMaterial(f), material);
    // Another material is a reason to rebuild.
    m->SetMaterial(nullptr);
    EXPECT_FALSE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
    m->BuildRenderMesh();
    for (int f = 0; f < m->GetFaceCount(); ++f) EXPECT_EQ(m->GetFaceMaterial(f), nullptr);
}

// With no patches the build returns without touching the mesh part: the 5 vertices set by hand
// stay and the mesh is not marked as built. The second mesh has a patch but no edges; it was never
// built before, so its vertex count is still 0.
TEST_F(PatchTest, NothingToTessellateLeavesTheMeshPart) {
    QzPatchMesh* m = NewPatchMesh();
    m->SetVertexCount(5);
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetVertexCount(), 5);
    EXPECT_FALSE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
    QzPatchMesh* noEdges = Make(Triangle(1));
    noEdges->SetEdgeCount(0);
    noEdges->BuildRenderMesh();
    EXPECT_EQ(noEdges->GetVertexCount(), 0);
}

// An edge whose ends do not match a side of its patch costs only its own points. The build still
// goes through with the full 6 vertices and 4 faces, and reports both the bad edge and the vertex
// count that no longer adds up.
TEST_F(PatchTest, AnEdgeOffThePatchIsReportedAndLeavesItsPointsOut) {
    QzPatchMesh* m = Make(Triangle(1));
    QzPatchEdge e;
    m->GetEdge(0, &e);
    e.v2 = e.v1;  // no side of the patch joins a vertex to itself
    m->SetEdge(0, &e);
    // Must exist before the build, whose messages it collects.
    zsys::DebugOutputCapture capture;
    m->BuildRenderMesh();
    const auto texts = capture.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Interpolate Edge Tri error...\n"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BuildMesh -> Invalid PatchMesh Vertex Count\n"), texts.end());
    EXPECT_EQ(m->GetVertexCount(), 6);
    EXPECT_EQ(m->GetFaceCount(), 4);
    // The run left out still has a defined place.
    ExpectNear(Position(m, 3), WyVector(0, 0, 0), 0);

    QzPatchMesh* q = Make(Quad(1));
    q->GetEdge(0, &e);
    e.v2 = e.v1;
    q->SetEdge(0, &e);
    // Drops the triangle's messages, so that the first text below belongs to the quad.
    capture.Clear();
    q->BuildRenderMesh();
    EXPECT_EQ(capture.Texts().front(), "Interpolate Edge Quad error...\n");
}

// Unlike the mismatched edge above, an index out of range or an unknown patch type stops the whole
// tessellation. Each case builds a good mesh of 10 vertices first, so the zero counts afterwards
// show that the old result is cleared, not left standing.
TEST_F(PatchTest, IndicesOutsideTheArraysAreNotTessellated) {
    struct Case {
        const char* what;
        void (*spoil)(QzPatchMesh*);
    };
    // Triangle has 3 vertices, 9 vectors, 3 edges and 1 patch, and Make sets the type to the
    // corner count, 3 or 4. Each value written here falls outside those ranges.
    for (const Case& k : {Case{"corner vertex",
                               [](QzPatchMesh* m) {
                                   QzPatch p;
                                   m->GetPatch(0, &p);
                                   p.v[2] = 1000;
                                   m->SetPatch(0, &p);
                               }},
                          Case{"edge vector",
                               [](QzPatchMesh* m) {
                                   QzPatch p;
                                   m->GetPatch(0, &p);
                                   p.vec[3] = -5;
                                   m->SetPatch(0, &p);
                               }},
                          Case{"patch kind",
                               [](QzPatchMesh* m) {
                                   QzPatch p;
                                   m->GetPatch(0, &p);
                                   p.type = 5;
                                   m->SetPatch(0, &p);
                               }},
                          Case{"edge's patch",
                               [](QzPatchMesh* m) {
                                   QzPatchEdge e;
                                   m->GetEdge(1, &e);
                                   e.patch2 = 7;
                                   m->SetEdge(1, &e);
                               }},
                          Case{"patch's edge", [](QzPatchMesh* m) {
                                   QzPatch p;
                                   m->GetPatch(0, &p);
                                   p.edge[1] = 99;
                                   m->SetPatch(0, &p);
                               }}}) {
        SCOPED_TRACE(k.what);
        QzPatchMesh* m = Make(Triangle(2));
        m->BuildRenderMesh();
        ASSERT_EQ(m->GetVertexCount(), 10);
        k.spoil(m);
        // Makes sure the build runs and meets the bad index, whether or not the setter used by the
        // case cleared the up-to-date bit.
        m->SetIterationCount(2);
        zsys::DebugOutputCapture capture;
        m->BuildRenderMesh();
        EXPECT_EQ(m->GetVertexCount(), 0);
        EXPECT_EQ(m->GetFaceCount(), 0);
        EXPECT_FALSE(capture.Texts().empty());
    }
}

// A side has n + 2 points, so a count of 300 asks for 302 x 302 = 91204 vertices, more than 16
// bits can number. A count of 254 gives 256 x 256 = 65536, with 65535 as the highest index. The
// same mesh is used for both, so a refusal must not prevent a later build.
TEST_F(PatchTest, TessellationsPastSixteenBitIndicesAreRefused) {
    QzPatchMesh* m = Make(Quad(300));  // 301 x 301 points
    zsys::DebugOutputCapture capture;
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetVertexCount(), 0);
    EXPECT_EQ(m->GetFaceCount(), 0);
    m->SetIterationCount(254);  // 256 x 256 points: the most faces can address
    m->BuildRenderMesh();
    EXPECT_EQ(m->GetVertexCount(), 65536);
}

}  // namespace
}  // namespace patchtest

namespace patchtest {
namespace {

// What the render callback saw. The face count starts at -1, which tells a callback that never ran
// from one that met an empty mesh; the mesh pointer must be set before the first draw, as Record
// follows it unchecked.
struct Seen {
    int draws = 0;
    int faces = -1;
    QzPatchMesh* mesh = nullptr;
};

// Reads the face count during the draw itself, so a tessellation done only after the callback
// would be caught.
void Record(WyDevice*, WyMoveable*, WyMesh*, void* argument) {
    auto* seen = static_cast<Seen*>(argument);
    ++seen->draws;
    seen->faces = seen->mesh->GetFaceCount();
}

TEST_F(PatchTest, DrawingBringsTheTessellationUpToDateFirst) {
    QzPatchMesh* m = Make(Quad(2));
    Seen seen;
    seen.mesh = m;
    ASSERT_EQ(m->SetRenderCallBack(&Record, &seen), 1);
    // The draw goes through the render function table with the underlying WyMesh, and the test
    // never calls BuildRenderMesh. Any faces that appear were built by the draw.
    auto draw = QzRenderFunctions().WyMesh_Render;
    ASSERT_NE(draw, nullptr);

    ASSERT_EQ(draw(m->GetWyMesh(), nullptr, nullptr), 1);
    EXPECT_EQ(seen.draws, 1);
    EXPECT_EQ(seen.faces, 18);

    // Unchanged: drawing again does not rebuild.
    m->SetFaceCount(0);
    draw(m->GetWyMesh(), nullptr, nullptr);
    EXPECT_EQ(seen.faces, 0);

    // Saving empties the mesh part; the next drawing rebuilds it.
    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    draw(m->GetWyMesh(), nullptr, nullptr);
    EXPECT_EQ(seen.faces, 18);
    DeleteQzStateChunk(c);

    WyVector v(0, 0, 1);
    m->SetVec(2, &v);
    // Emptied after the vector has moved, so the 18 faces can only come from a rebuild in the next
    // draw.
    m->SetFaceCount(0);
    draw(m->GetWyMesh(), nullptr, nullptr);
    EXPECT_EQ(seen.faces, 18);
    // One callback for each of the four draws, including the one that had no faces.
    EXPECT_EQ(seen.draws, 4);
}

}  // namespace
}  // namespace patchtest
