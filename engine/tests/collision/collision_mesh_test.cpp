/*
 * Checks contact queries in three forms: a box against a mesh's faces, mesh faces against mesh
 * faces, and prebuilt kit models against each other. The tests build small meshes whose crossings
 * can be worked out by hand, place them with world matrices, and compare the returned value. The
 * face queries also take each mesh's inverse matrix and world box, which a small bundle derives
 * together. Kit contacts are read through calls that name no model, so the test reads them
 * straight after the query they belong to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "Qz2/QzCollisionGeometry.h"
#include "ZelkCollision.h"
#include "collision_fixtures.h"

namespace {

using G = QzCollisionGeometry;
using colltest::BoxMesh;
using colltest::Inverse;
using colltest::kUnit;
using colltest::Mesh;
using colltest::Translation;

// Wide enough that its edges stay far from a box about a unit in half-width: at y = 1 it still
// spans x from about -6.3 to 6.3.
Mesh BigTriangle(float z) {
    Mesh m;
    m.vertices = {{-10, -10, z}, {10, -10, z}, {0, 20, z}};
    m.AddFace(0, 1, 2);
    return m;
}

// The same triangle across the middle of the box on another axis (0 for x,
// 1 for y), through 0 on it.
Mesh BigTriangleAcross(int axis) {
    Mesh m;
    m.vertices = {{-10, -10, 0}, {10, -10, 0}, {0, 20, 0}};
    // Swapping the chosen coordinate with z moves the flat zero onto that axis. For axis 0, (-10,
    // -10, 0) becomes (0, -10, -10). A swap is a mirror, so the winding turns over as well.
    for (WyVector& v : m.vertices) std::swap(v[axis], v[2]);
    m.AddFace(0, 1, 2);
    return m;
}

TEST(BoxFace, VertexEdgeAndDiagonalContacts) {
    const WyMatrix id;
    // A large triangle through the middle of the box: no vertex inside, no
    // edge through the box, found by the box diagonals.
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, BigTriangle(0).View(), id), 1);
    for (int axis : {0, 1}) EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, BigTriangleAcross(axis).View(), id), 1) << axis;
    // The mesh's matrix lifts the triangle to z = 5, clear of the box. The second argument maps
    // world to box space, so the inverse used next brings z = 5 back to 0.
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, BigTriangle(0).View(), Translation(0, 0, 5)), 0);
    // The box frame moved to meet the lifted triangle.
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, Inverse(Translation(0, 0, 5)), BigTriangle(0).View(), Translation(0, 0, 5)),
              1);
    // A small triangle with one vertex inside.
    Mesh small;
    small.vertices = {{0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {3, 3, 0.5f}};
    small.AddFace(0, 1, 2);
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, small.View(), id), 1);
    // An edge crossing the box, vertices outside on both sides.
    Mesh sliver;
    sliver.vertices = {{-3, 0, 0}, {3, 0, 0}, {3, 0.1f, 5}};
    sliver.AddFace(0, 1, 2);
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, sliver.View(), id), 1);
    // Beyond one side: rejected by the outcodes.
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, small.View(), Translation(5, 0, 0)), 0);
    // This is the triangle that gave a contact above, so the zero comes from line mode and not
    // from its position.
    Mesh lines = BigTriangle(0);
    lines.lineMode = true;
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, id, lines.View(), id), 0);
}

TEST(BoxFace, FaceIndexPastTheVerticesIsSkipped) {
    Mesh m = BigTriangle(0);
    // The mesh has three vertices, so index 40 points past them. With a valid index this triangle
    // would hit the box.
    m.faces[0].v[2] = 40;
    EXPECT_EQ(G::BoxFaceIntersection(kUnit, WyMatrix(), m.View(), WyMatrix()), 0);
}

struct Placed {
    Mesh mesh;
    WyMatrix world;
    WyMatrix inverse;
    WyBbox box;
};

Placed Place(Mesh m, const WyMatrix& w) {
    Placed p{std::move(m), w, Inverse(w), {}};
    // The box is taken from p.mesh because m has already been moved from. It holds for this mesh
    // and matrix, so changing either afterwards means computing it again.
    p.box = G::WorldBox(p.mesh.View(), w);
    return p;
}

int FaceFace(const Placed& a, const Placed& b) {
    return G::FaceFaceIntersection(a.mesh.View(), a.world, a.inverse, a.box, b.mesh.View(), b.world, b.inverse, b.box);
}

TEST(FaceFace, MeshesTouchOnlyWhereTheirSurfacesCross) {
    WyMatrix turned;
    Wy3DMatrixFromRotation(turned, WyVector(0, 1, 1), 0.7f);
    // Set after the rotation is written, so that call cannot overwrite the offset. The translation
    // sits in row 3.
    turned.m[3][0] = 1.6f;
    struct Case {
        const char* name;
        WyMatrix wb;
        bool touch;
    };
    // The first cube spans -1 to 1. In the diagonal case the other starts at 1.1 on both x and y,
    // leaving a gap of 0.1 on each.
    const Case cases[] = {
        {"overlapping", Translation(1.5f, 0.2f, 0.1f), true},
        {"apart", Translation(3, 0, 0), false},
        {"turned and overlapping", turned, true},
        {"gap on a diagonal", Translation(2.1f, 2.1f, 0), false},
    };
    for (const Case& c : cases) {
        const Placed a = Place(BoxMesh({-1, -1, -1}, {1, 1, 1}), WyMatrix());
        const Placed b = Place(BoxMesh({-1, -1, -1}, {1, 1, 1}), c.wb);
        EXPECT_EQ(FaceFace(a, b) > 0, c.touch) << c.name;
        // Swapping the arguments must not change whether a contact is found.
        EXPECT_EQ(FaceFace(b, a) > 0, c.touch) << c.name << " swapped";
    }
    // One mesh wholly inside the other: no surface crosses.
    const Placed big = Place(BoxMesh({-3, -3, -3}, {3, 3, 3}), WyMatrix());
    // The inner cube spans x from -0.5 to 1.5, well within 3, so the world boxes overlap and
    // cannot explain the zero.
    const Placed inner = Place(BoxMesh({-1, -1, -1}, {1, 1, 1}), Translation(0.5f, 0, 0));
    EXPECT_EQ(FaceFace(big, inner), 0);
}

TEST(FaceFace, QueryLeavesTheFaceFlagsAsSaved) {
    const Placed a = Place(BoxMesh({-1, -1, -1}, {1, 1, 1}, 0x0ABC), WyMatrix());
    const Placed b = Place(BoxMesh({-1, -1, -1}, {1, 1, 1}, 0xF123), Translation(1.5f, 0.2f, 0));
    const Placed far = Place(BoxMesh({-1, -1, -1}, {1, 1, 1}, 0x5555), Translation(1.9f, 0, 0));
    // These are copies taken before the queries, while the later array points at the live face
    // lists.
    const std::vector<colltest::FaceRecord> before[3] = {a.mesh.faces, b.mesh.faces, far.mesh.faces};
    // A contact is required here so that the byte comparison covers a query that really found
    // crossing faces.
    ASSERT_GT(FaceFace(a, b), 0);
    FaceFace(a, far);
    const std::vector<colltest::FaceRecord>* after[3] = {&a.mesh.faces, &b.mesh.faces, &far.mesh.faces};
    for (int m = 0; m < 3; ++m) {
        ASSERT_EQ(before[m].size(), after[m]->size());
        EXPECT_EQ(std::memcmp(before[m].data(), after[m]->data(), before[m].size() * sizeof(colltest::FaceRecord)), 0)
            << m;
    }
}

TEST(FaceFace, TrianglePairs) {
    const WyVector a0(-1, -1, 0), a1(1, -1, 0), a2(0, 1, 0), na(0, 0, 1);
    // This triangle stands in the plane x = 0 and cuts z = 0 from y = 0 to 2. The first one covers
    // y from -1 to 1 there, so they share y from 0 to 1.
    const WyVector b0(0, 0, -1), b1(0, 0, 1), b2(0, 2, 0), nb(1, 0, 0);
    EXPECT_EQ(G::FaceFaceIntersection(a0, a1, a2, na, b0, b1, b2, nb), 1);
    // The same triangle moved 5 along x, so its normal still applies. The first triangle ends at x
    // = 1.
    const WyVector c0(5, 0, -1), c1(5, 0, 1), c2(5, 2, 0);
    EXPECT_EQ(G::FaceFaceIntersection(a0, a1, a2, na, c0, c1, c2, nb), 0);
    EXPECT_EQ(G::GetRayType(), QZ_RAYTYPE_SEGMENT);
}

TEST(Optimized, KitModelsOfTwoMeshesReportContacts) {
    const Mesh cube = BoxMesh({-1, -1, -1}, {1, 1, 1});
    zcoll::Model a, b;
    ASSERT_EQ(G::BuildKitModel(a, cube.View()), 0);
    ASSERT_EQ(G::BuildKitModel(b, cube.View()), 0);
    EXPECT_EQ(a.TriangleCount(), 12);
    EXPECT_EQ(G::OptimizedOptimizedIntersection(&a, WyMatrix(), &b, Translation(1.5f, 0.2f, 0.1f)), 1);
    EXPECT_EQ(G::OptimizedOptimizedIntersection(&a, WyMatrix(), &b, Translation(3, 0, 0)), 0);
    // The placement follows the world matrix's rotation: a long bar turned
    // a quarter about z reaches a cube standing on the y axis.
    const Mesh bar = BoxMesh({-0.1f, -0.1f, -0.1f}, {5, 0.1f, 0.1f});
    zcoll::Model m;
    ASSERT_EQ(G::BuildKitModel(m, bar.View()), 0);
    WyMatrix quarter;
    Wy3DMatrixFromRotation(quarter, WyVector(0, 0, 1), 1.5707964f);
    EXPECT_EQ(G::OptimizedOptimizedIntersection(&m, quarter, &a, Translation(0, 4, 0)), 1);
    EXPECT_EQ(G::OptimizedOptimizedIntersection(&m, WyMatrix(), &a, Translation(0, 4, 0)), 0);
    // Contact ids are face indices of each mesh.
    ASSERT_EQ(G::OptimizedOptimizedIntersection(&m, quarter, &a, Translation(0, 4, 0)), 1);
    // The bar and the cube have 12 faces each, so valid ids run from 0 to 11.
    for (int i = 0; i < zcoll::ContactCount(); ++i) {
        EXPECT_GE(zcoll::Contact(i).id1, 0);
        EXPECT_LT(zcoll::Contact(i).id1, 12);
        EXPECT_LT(zcoll::Contact(i).id2, 12);
    }
    EXPECT_EQ(G::OptimizedOptimizedIntersection(nullptr, WyMatrix(), &a, WyMatrix()), 0);
}

}  // namespace

namespace {

TEST(FaceFace, FaceIndicesPastTheVerticesAreSkipped) {
    colltest::Mesh a = BoxMesh({-1, -1, -1}, {1, 1, 1});
    colltest::Mesh b = BoxMesh({-1, -1, -1}, {1, 1, 1});
    for (auto& f : b.faces) f.v[1] = 500;  // every face names a missing vertex
    const WyMatrix wa, wb = Translation(1.5f, 0.2f, 0.1f);
    const WyBbox ba = G::WorldBox(a.View(), wa), bb = G::WorldBox(b.View(), wb);
    // This offset gives contacts with intact faces, so the zero comes from the skipped ones. Both
    // orders are tried because either mesh may hold the bad indices.
    EXPECT_EQ(G::FaceFaceIntersection(a.View(), wa, Inverse(wa), ba, b.View(), wb, Inverse(wb), bb), 0);
    EXPECT_EQ(G::FaceFaceIntersection(b.View(), wb, Inverse(wb), bb, a.View(), wa, Inverse(wa), ba), 0);
    zcoll::Model m;
    // Building still returns 0 when every face is dropped, so a caller must check the triangle
    // count to learn that the model is empty.
    ASSERT_EQ(G::BuildKitModel(m, b.View()), 0);
    EXPECT_EQ(m.TriangleCount(), 0);
}

}  // namespace
