#include <gtest/gtest.h>

#include <map>

#include "Qz2/QzCollisionOctree.h"
#include "collision_fixtures.h"

namespace {

using colltest::Mesh;

// Objects of a scene: world matrix and mesh per entity id.
struct Scene : OctreeQuerySource {
    struct Object {
        WyMatrix world;
        Mesh mesh;
        QZ_ID meshId;
    };
    std::map<QZ_ID, Object> objects;
    int resolves = 0;

    bool Resolve(QZ_ID entity, QZ_ID mesh, const WyVector& start, const WyVector& end, WyVector& ls, WyVector& le,
                 QzCollisionMesh& view) override {
        ++resolves;
        auto it = objects.find(entity);
        if (it == objects.end() || it->second.meshId != mesh) return false;
        const WyMatrix inv = colltest::Inverse(it->second.world);
        Wy3DMultiplyMatrixVector(ls, inv, start);
        Wy3DMultiplyMatrixVector(le, inv, end);
        view = it->second.mesh.View();
        return true;
    }

    std::vector<OctreeFaceInput> Faces() const {
        std::vector<OctreeFaceInput> out;
        for (const auto& [id, o] : objects) {
            for (int f = 0; f < static_cast<int>(o.mesh.faces.size()); ++f) {
                OctreeFaceInput in;
                in.entity = id;
                in.mesh = o.meshId;
                in.face = f;
                for (int k = 0; k < 3; ++k)
                    Wy3DMultiplyMatrixVector(in.v[k], o.world, o.mesh.vertices[o.mesh.faces[f].v[k]]);
                Wy3DRotateVector(in.normal, o.world, o.mesh.faces[f].normal);
                out.push_back(in);
            }
        }
        return out;
    }
};

Mesh Triangle(const WyVector& a, const WyVector& b, const WyVector& c) {
    Mesh m;
    m.vertices = {a, b, c};
    m.AddFace(0, 1, 2);
    return m;
}

const WyBbox kBounds(WyVector(4, 4, 4), WyVector(0, 0, 0));

// A: a wide slanted face that reaches into the first cell but meets the
// line y = z = 0.5 only at x = 2.7. B: a small face across it at x = 1.5.
Scene TwoFaces() {
    Scene s;
    s.objects[1] = {WyMatrix(), Triangle({0, 0.77f, -2}, {0, 0.77f, 3}, {3.4f, 0.43f, 0.5f}), 11};
    s.objects[2] = {WyMatrix(), Triangle({0.5f, 0.2f, 0.2f}, {0.5f, 0.9f, 0.2f}, {0.5f, 0.5f, 0.9f}), 12};
    s.objects[2].world.m[3][0] = 1.0f;  // the face stands at x = 1.5
    return s;
}

TEST(Octree, LargeMinimumCellKeepsEveryFaceInTheRoot) {
    Scene s;
    s.objects[5] = {WyMatrix(), colltest::BoxMesh({0, 0, 0}, {2, 2, 2}), 50};
    CollisionOctree tree;
    int cells = 0, refs = 0;
    EXPECT_EQ(tree.GetOctreeSize(&cells, &refs), 0);
    EXPECT_EQ(cells, 0);
    tree.SetParameters(1, 100.0f);
    tree.Build(WyBbox({2, 2, 2}, {0, 0, 0}), s.Faces());
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_TRUE(tree.Root()->IsLeaf());
    EXPECT_EQ(tree.GetOctreeSize(&cells, &refs), 48 + 28 * 12);
    EXPECT_EQ(cells, 1);
    EXPECT_EQ(refs, 12);
    // The counts add to what the caller holds.
    tree.GetOctreeSize(&cells, &refs);
    EXPECT_EQ(refs, 24);
}

TEST(Octree, CellsSplitDownToTheMinimumSize) {
    Scene s;
    s.objects[5] = {WyMatrix(), colltest::BoxMesh({0.1f, 0.1f, 0.1f}, {3.9f, 3.9f, 3.9f}), 50};
    CollisionOctree tree;
    tree.SetParameters(1, 1.0f);
    tree.Build(kBounds, s.Faces());
    EXPECT_FLOAT_EQ(tree.Root()->halfSize, 2.0f);
    int cells = 0, refs = 0;
    tree.GetOctreeSize(&cells, &refs);
    EXPECT_EQ(cells, 1 + 8 + 64);  // halves 2, 1, 0.5
    EXPECT_GT(refs, 12);
    // 36 bytes for each inner cell and each of the 8 leaves inside the box
    // that no face reaches, 48 for every other leaf and 28 for each face it
    // holds.
    EXPECT_EQ(tree.GetOctreeSize(nullptr, nullptr), 36 * (9 + 8) + 48 * 56 + 28 * refs);
    // Every leaf holds only faces that touch it.
    std::function<void(const OctreeCell*)> check = [&](const OctreeCell* c) {
        if (!c->IsLeaf()) {
            for (int i = 0; i < 8; ++i) check(&c->children[i]);
            return;
        }
        EXPECT_LE(c->halfSize, 0.5f);
        if (!c->faces) return;
        for (const OctreeFace* f : *c->faces) {
            const auto& m = s.objects[5].mesh;
            const auto& fr = m.faces[f->face];
            EXPECT_EQ(QzCollisionGeometry::TriangleBoxIntersection(c->Box(), m.vertices[fr.v[0]], m.vertices[fr.v[1]],
                                                                   m.vertices[fr.v[2]], fr.normal),
                      1);
        }
    };
    check(tree.Root());
}

TEST(Octree, AFaceAcrossTheCentreOnEveryAxisGoesToTheChildren) {
    // A's vertices lie on both sides of the root's centre (2, 2, 2) on every
    // axis; B, small in a corner, makes the root split.
    Scene s;
    s.objects[1] = {WyMatrix(), Triangle({1, 1, 3}, {3, 1, 1}, {2, 3, 2}), 11};
    s.objects[2] = {WyMatrix(), Triangle({0.2f, 0.2f, 0.2f}, {0.8f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.2f}), 12};
    CollisionOctree tree;
    tree.SetParameters(1, 2.0f);
    tree.Build(kBounds, s.Faces());
    ASSERT_FALSE(tree.Root()->IsLeaf());
    OctreeHit hit;
    EXPECT_EQ(tree.RayIntersection({1, 1.5f, 1}, {3, 1.5f, 3}, s, hit), 1u);
    EXPECT_NEAR(hit.distance, 0.5f, 1e-5f);
}

TEST(Octree, FirstCellWithAHitDecides) {
    Scene s = TwoFaces();
    CollisionOctree tree;
    tree.SetParameters(1, 1.0f);
    tree.Build(kBounds, s.Faces());
    OctreeHit hit;
    // B is nearer along the segment, but A already answers in the first cell.
    EXPECT_EQ(tree.RayIntersection({0.1f, 0.5f, 0.5f}, {3.9f, 0.5f, 0.5f}, s, hit), 1u);
    EXPECT_NEAR(hit.distance, (2.7f - 0.1f) / 3.8f, 1e-3f);
    EXPECT_EQ(hit.face, 0);
    EXPECT_NEAR(hit.point.x, 2.7f, 1e-3f);
    // A shorter segment does not reach A: B answers, in B's own frame.
    EXPECT_EQ(tree.RayIntersection({0.1f, 0.5f, 0.5f}, {1.9f, 0.5f, 0.5f}, s, hit), 2u);
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-5f);
    // Walked cells are flagged for the debug drawing; the root comes first.
    const auto cubes = tree.DebugCubes();
    ASSERT_GT(cubes.size(), 1u);
    EXPECT_FLOAT_EQ(cubes[0].colour[2], 1.0f);
    EXPECT_FLOAT_EQ(cubes[0].colour[0], 0.2f);
    EXPECT_EQ(cubes[0].strip[0], cubes[0].strip[4]);
    // The three upright edges the strip leaves out join its bottom and top.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cubes[0].edges[i][0], cubes[0].strip[1 + i]) << i;
        EXPECT_EQ(cubes[0].edges[i][1], cubes[0].strip[6 + i]) << i;
    }
}

// The debug drawing shows the cells of the last query only: cells an
// earlier query walked through are not lit again by a later one that never
// reached them.
TEST(Octree, TheDrawingShowsOnlyTheCellsOfTheLastQuery) {
    Scene s;
    s.objects[5] = {WyMatrix(), colltest::BoxMesh({0.1f, 0.1f, 0.1f}, {3.9f, 3.9f, 3.9f}), 50};
    auto drawn = [](const CollisionOctree& tree) {
        std::vector<std::vector<float>> out;
        for (const OctreeWireCube& c : tree.DebugCubes())
            out.push_back({c.strip[0].x, c.strip[0].y, c.strip[0].z, c.strip[6].x, c.colour[0], c.colour[1]});
        return out;
    };
    struct Segment {
        WyVector start, end;
    };
    // Two segments in opposite corners of the cube, through no common cell
    // below the root.
    const Segment first{{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 1.7f}};
    const Segment last{{3.7f, 3.7f, 3.7f}, {3.7f, 3.7f, 2.3f}};
    CollisionOctree walkedTwice, walkedOnce;
    for (CollisionOctree* tree : {&walkedTwice, &walkedOnce}) {
        tree->SetParameters(1, 1.0f);
        tree->Build(kBounds, s.Faces());
    }
    OctreeHit hit;
    walkedTwice.RayIntersection(first.start, first.end, s, hit);
    const auto afterFirst = drawn(walkedTwice);
    walkedTwice.RayIntersection(last.start, last.end, s, hit);
    walkedOnce.RayIntersection(last.start, last.end, s, hit);
    const auto lastOnly = drawn(walkedOnce);
    ASSERT_GT(afterFirst.size(), 1u);
    ASSERT_GT(lastOnly.size(), 1u);
    EXPECT_EQ(drawn(walkedTwice), lastOnly);
}

TEST(Octree, GoneObjectsAndOutsidePointsGiveNothing) {
    Scene s = TwoFaces();
    CollisionOctree tree;
    OctreeHit hit;
    EXPECT_EQ(tree.RayIntersection({0, 0, 0}, {1, 1, 1}, s, hit), 0u);  // no octree yet
    tree.SetParameters(1, 1.0f);
    tree.Build(kBounds, s.Faces());
    s.objects.erase(2);
    EXPECT_EQ(tree.RayIntersection({0.1f, 0.5f, 0.5f}, {1.9f, 0.5f, 0.5f}, s, hit), 0u);
    // A mesh replaced since the build is skipped as well.
    s.objects[1].meshId = 99;
    EXPECT_EQ(tree.RayIntersection({0.1f, 0.5f, 0.5f}, {3.9f, 0.5f, 0.5f}, s, hit), 0u);
    s.objects[1].meshId = 11;
    // Leaving the root ends the walk.
    EXPECT_EQ(tree.RayIntersection({3.9f, 0.5f, 0.5f}, {9.0f, 0.5f, 0.5f}, s, hit), 0u);
}

TEST(Octree, EachFaceIsTestedOncePerQuery) {
    // One face spread over many cells.
    Scene s;
    s.objects[3] = {WyMatrix(), Triangle({0, 0, 2}, {4, 0, 2}, {0, 4, 2}), 30};
    s.objects[4] = {WyMatrix(), Triangle({0, 0, 3}, {4, 0, 3}, {0, 4, 3}), 40};
    CollisionOctree tree;
    tree.SetParameters(1, 1.0f);
    tree.Build(kBounds, s.Faces());
    OctreeHit hit;
    s.resolves = 0;
    EXPECT_EQ(tree.RayIntersection({0.1f, 0.2f, 2.5f}, {3.9f, 0.2f, 2.5f}, s, hit), 0u);  // parallel
    EXPECT_GT(s.resolves, 0);
    const int firstQuery = s.resolves;
    EXPECT_EQ(tree.RayIntersection({0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 3.9f}, s, hit), 3u);
    EXPECT_NEAR(hit.distance, (2.0f - 0.1f) / 3.8f, 1e-4f);
    EXPECT_GT(s.resolves, firstQuery);
}

}  // namespace
