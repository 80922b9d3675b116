// Geometry of a 3DS import: axes and corner order, the smoothing-group
// split, edge flags, wrap modes, the node matrix and the file indices
// that point nowhere.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "Import3DSTestSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzMesh.h"
#include "WyMatrix.h"

namespace import3ds {
namespace {

class Geometry3DS : public ImportTest {
protected:
    QzMesh* ImportMesh(const std::string& bytes) {
        EXPECT_EQ(Import(bytes, 0x02), 0);
        QzMesh* mesh = Get<QzMesh>(QZCID_MESH);
        EXPECT_NE(mesh, nullptr);
        return mesh;
    }
    static std::set<int> Corners(QzMesh* mesh, int face) {
        int a, b, c;
        mesh->GetFaceVertexIndex(face, &a, &b, &c);
        return {a, b, c};
    }
};

// A quad of two faces over four vertices.
const std::vector<w::Vec3> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<w::Face> kQuadFaces = {{0, 1, 2}, {0, 2, 3}};

TEST_F(Geometry3DS, PointsSwapYAndZAndCornersReverse) {
    QzMesh* mesh = ImportMesh(Scene({MeshObject("tri", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}})}));
    ASSERT_NE(mesh, nullptr);
    const float* v = node(0).vertices.data();
    EXPECT_EQ((std::vector<float>(v, v + 3)), (std::vector<float>{1, 3, 2}));
    EXPECT_EQ(node(0).faces[0].corners[0], 2);
    EXPECT_EQ(node(0).faces[0].corners[1], 1);
    EXPECT_EQ(node(0).faces[0].corners[2], 0);
    // In the mesh, the face's corners run (c, b, a) over the swapped points.
    ASSERT_EQ(mesh->GetFaceCount(), 1);
    int a, b, c;
    mesh->GetFaceVertexIndex(0, &a, &b, &c);
    WyVector p;
    mesh->GetVertexPosition(a, &p);
    EXPECT_EQ(p, WyVector(7, 9, 8));
    mesh->GetVertexPosition(b, &p);
    EXPECT_EQ(p, WyVector(4, 6, 5));
    mesh->GetVertexPosition(c, &p);
    EXPECT_EQ(p, WyVector(1, 3, 2));
}

TEST_F(Geometry3DS, SmoothingGroupsDecideWhichFacesShareVertices) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> masks;  // none: no "Smoothings" chunk
        int vertices;
    };
    const Case cases[] = {
        {"no smoothing chunk: three vertices per face", {}, 6},
        {"mask 0: three vertices per face", {0, 0}, 6},
        {"both in group 1: shared", {1, 1}, 4},
        {"different groups: the shared edge splits", {1, 2}, 6},
        {"group 1 and group 1 + 3: shared through group 1", {1, 5}, 4},
        {"one flat, one smooth", {0, 1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzMesh* mesh = c.masks.empty()
                           ? ImportMesh(Scene({MeshObject("quad", kQuad, kQuadFaces)}))
                           : ImportMesh(Scene({MeshObject("quad", kQuad, kQuadFaces, {w::Smoothings(c.masks)})}));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh->GetFaceCount(), 2);
        objects_.Clear();
    }
}

TEST_F(Geometry3DS, AFaceOfTwoGroupsTakesTheVerticesOfTheLowest) {
    // Face 0 is in groups 1 and 3; face 1 only in group 3 and face 2 only
    // in group 1, each sharing an edge with face 0.
    const std::vector<w::Vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0, 0}};
    const std::vector<w::Face> f = {{0, 1, 2}, {1, 3, 2}, {0, 2, 4}};
    QzMesh* mesh = ImportMesh(Scene({MeshObject("fan", v, f, {w::Smoothings({1 | 4, 4, 1})})}));
    ASSERT_NE(mesh, nullptr);
    auto shared = [&](int x, int y) {
        int n = 0;
        for (int i : Corners(mesh, x)) n += static_cast<int>(Corners(mesh, y).count(i));
        return n;
    };
    EXPECT_EQ(shared(0, 2), 2) << "face 0 uses group 1's vertices";
    EXPECT_EQ(shared(0, 1), 0) << "group 3's copies serve face 1 alone";
    // Group 3's copies of face 0's own corners went with the isolated vertices.
    EXPECT_EQ(mesh->GetVertexCount(), 4 + 3);
}

TEST_F(Geometry3DS, FlagWordBitsBecomeEdgeFlagsReversed) {
    struct Case {
        std::uint16_t flagWord;
        int edges;
    };
    const Case cases[] = {{0x0, 0}, {0x1, 4}, {0x2, 2}, {0x4, 1}, {0x7, 7}, {0x5, 5}, {0x3 | 0x0800, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag word " << std::hex << c.flagWord);
        w::Face face{0, 1, 2, c.flagWord};
        QzMesh* mesh = ImportMesh(Scene({MeshObject("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {face})}));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetFaceEdgeFlags(0), c.edges);
        objects_.Clear();
    }
}

TEST_F(Geometry3DS, WrapModeFollowsTheCountsOfLoopingFaces) {
    QzMesh* fresh = CreateQzMesh("fresh");
    const WYTEXTURE_WRAPMODE unset = fresh->GetWrapMode();
    struct Case {
        std::uint16_t first, second;
        WYTEXTURE_WRAPMODE mode;
    };
    const Case cases[] = {
        {0x0800, 0x0008, WYTEXTURE_WRAPMODE_UVLOOP},
        {0x0808, 0, WYTEXTURE_WRAPMODE_UVLOOP},
        {0x0800, 0, WYTEXTURE_WRAPMODE_ULOOP},
        {0, 0x0008, WYTEXTURE_WRAPMODE_VLOOP},
        {0, 0, unset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " " << c.second);
        std::vector<w::Face> faces = {{0, 1, 2, c.first}, {0, 2, 3, c.second}};
        QzMesh* mesh = ImportMesh(Scene({MeshObject("quad", kQuad, faces)}));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetWrapMode(), c.mode);
        objects_.Clear();
    }
}

TEST_F(Geometry3DS, MatrixRowsAndComponentsSwapAndVerticesBecomeLocal) {
    // The local axes turn file X to file Y, Y to Z and Z to X, the origin
    // stands at (10, 20, 30).
    Chunk3DS mesh = w::TriMesh({w::VertexList({{10, 20, 30}, {10, 21, 30}, {10, 20, 31}}),
                                w::Matrix({0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {10, 20, 30}), w::FaceList({{0, 1, 2}})});
    ASSERT_EQ(Import(Scene({w::ObjectBlock("turned", {mesh})}), 0x02), 0);
    auto* object = Get<Qz3dObject>(QZCID_3DOBJECT, "turned");
    ASSERT_NE(object, nullptr);
    WyMatrix m;
    object->GetWorldMatrix(m);
    // Rows X, Z, Y of the file, each written (x, z, y); then the origin.
    const float expected[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {10, 30, 20}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(m.m[r][c], expected[r][c]) << r << "," << c;
    // Vertices are kept in the object's own frame and show at their world
    // places through it.
    QzMesh* m3 = object->GetCurrentMesh();
    ASSERT_NE(m3, nullptr);
    std::set<std::tuple<float, float, float>> world;
    for (int i = 0; i < m3->GetVertexCount(); ++i) {
        WyVector local, out;
        m3->GetVertexPosition(i, &local);
        object->Transform(&out, &local, nullptr);
        world.insert(
            {std::round(out.x * 1000) / 1000, std::round(out.y * 1000) / 1000, std::round(out.z * 1000) / 1000});
    }
    EXPECT_EQ(world, (std::set<std::tuple<float, float, float>>{{10, 30, 20}, {10, 30, 21}, {10, 31, 20}}));
}

TEST_F(Geometry3DS, IndicesBeyondTheirListsAreSkippedOrDropped) {
    // Face 1 has a corner beyond the vertices; "Face material" names face 7
    // of 3 and "Smoothings" has an entry past the faces; the mappings stop
    // after two vertices.
    const std::vector<w::Face> faces = {{0, 1, 2}, {0, 2, 500}, {0, 2, 3}};
    Chunk3DS mesh =
        w::TriMesh({w::VertexList(kQuad), w::Mappings({{0.25f, 0.25f}, {0.5f, 0.75f}}), w::IdentityMatrix(),
                    w::FaceList(faces, {w::FaceMaterial("paint", {0, 7}), w::Smoothings({1, 1, 1, 1, 1})})});
    const std::string file = Scene({w::Material({w::MaterialName("paint")}), w::ObjectBlock("quad", {mesh})});
    QzMesh* m = ImportMesh(file);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetFaceCount(), 2) << "the face with corner 500 is dropped";
    EXPECT_EQ(m->GetVertexCount(), 4);
    EXPECT_STREQ(node(0).FaceMaterial(0), "paint");
    EXPECT_STREQ(node(0).FaceMaterial(1), "");
    EXPECT_EQ(node(0).faces[2].smoothing, 1u);
    // Vertices 2 and 3 have no mapping: (0, 0). Vertex 1 keeps v as 1 - v.
    int mapped = 0, unmapped = 0;
    for (int i = 0; i < m->GetVertexCount(); ++i) {
        float u = -1, v = -1;
        m->GetVertexTextureCoordinates(i, &u, &v);
        WyVector p;
        m->GetVertexPosition(i, &p);
        if (p == WyVector(1, 0, 0)) {
            EXPECT_FLOAT_EQ(u, 0.5f);
            EXPECT_FLOAT_EQ(v, 0.25f);
            ++mapped;
        } else if (p == WyVector(1, 0, 1) || p == WyVector(0, 0, 1)) {
            EXPECT_EQ(u, 0.0f);
            EXPECT_EQ(v, 0.0f);
            ++unmapped;
        }
    }
    EXPECT_EQ(mapped, 1);
    EXPECT_EQ(unmapped, 2);
}

TEST_F(Geometry3DS, ChunksBeforeTheirRecordAreIgnored) {
    // A vertex list, a matrix and a colour before any object, material
    // chunks before any material.
    Chunk3DS early = w::VertexList({{1, 2, 3}});
    const std::string file =
        Scene({early, w::IdentityMatrix(), w::RgbByte(1, 2, 3),
               w::Material({w::DiffuseColour({w::RgbByte(255, 0, 0)}), w::Shading(1), w::MaterialName("late")}),
               MeshObject("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});
    ASSERT_EQ(Import(file, 0x02), 0);
    ASSERT_EQ(reader().Nodes().size(), 1u);
    EXPECT_EQ(node(0).vertexCount, 3);
    ASSERT_EQ(reader().Materials().size(), 1u);
    EXPECT_FALSE(reader().Materials()[0].hasDiffuse);
    EXPECT_EQ(reader().Materials()[0].shading, 3);
}

}  // namespace
}  // namespace import3ds
