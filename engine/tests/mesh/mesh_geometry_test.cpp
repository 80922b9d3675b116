// Normals, whole-mesh transforms, flat faces, bounds and the collision model.
#include <cmath>
#include <functional>
#include <memory>

#include "MeshTestSupport.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzSceneServices.h"

namespace meshtest {
namespace {

// The tolerance is absolute and applies to each component alone, which suits the small coordinates
// used here.
void ExpectNear(const WyVector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(MeshTest, TriangleNormals) {
    // (P1 - P0) x (P2 - P0), normalised: one triangle facing each way.
    const float k = 1.0f / std::sqrt(2.0f);
    // The fourth triangle has edges (1,0,0) and (0,1,1). Their cross product is (0,-1,1) with
    // length sqrt(2), which gives (0,-k,k) and shows that the result is normalised.
    struct Case {
        WyVector p[3];
        WyVector normal;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 0}},
        {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, -k, k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "normal " << c.normal.x << " " << c.normal.y << " " << c.normal.z);
        QzMesh* m = NewMesh();
        const int f[1][3] = {{0, 1, 2}};
        Fill(m, c.p, 3, f, 1);
        m->BuildNormals();
        WyVector n;
        m->GetFaceNormal(0, &n);
        ExpectNear(n, c.normal.x, c.normal.y, c.normal.z);
        // Each corner belongs to this single face, so its vertex normal must equal the face
        // normal.
        for (int i = 0; i < 3; ++i) {
            m->GetVertexNormal(i, &n);
            ExpectNear(n, c.normal.x, c.normal.y, c.normal.z);
        }
        // Building normals raises the same bit as NormalChanged.
        EXPECT_EQ(m->GetFlags() & 0x8000u, 0x8000u);
    }
}

TEST_F(MeshTest, SharedVertexNormalIsNotAreaWeighted) {
    // A small triangle in the z = 0 plane and a large one in the x = 0 plane
    // sharing the edge (0,0,0)-(0,1,0): the shared vertices get the
    // normalised sum of the two unit normals, whatever the sizes.
    QzMesh* m = NewMesh();
    const WyVector p[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 50}};
    // The shared edge is walked in opposite directions by the two faces. Face 0 gives (1,0,0) x
    // (0,1,0) = (0,0,1), and face 1 gives (0,1,0) x (0,0,50), normalised to (1,0,0).
    const int f[2][3] = {{0, 2, 1}, {0, 1, 3}};
    Fill(m, p, 4, f, 2);
    m->BuildNormals();
    WyVector a, b;
    m->GetFaceNormal(0, &a);
    m->GetFaceNormal(1, &b);
    ExpectNear(a, 0, 0, 1);
    ExpectNear(b, 1, 0, 0);
    // The areas are 0.5 and 25. Weighted by area, the sum would point almost along x, near (1, 0,
    // 0.02); the expected (k, 0, k) leans equally to both faces.
    const float k = 1.0f / std::sqrt(2.0f);
    WyVector n;
    m->GetVertexNormal(0, &n);
    ExpectNear(n, k, 0, k);
    m->GetVertexNormal(1, &n);
    ExpectNear(n, k, 0, k);
    // Vertex 3 is used by face 1 alone and takes its normal unchanged.
    m->GetVertexNormal(3, &n);
    ExpectNear(n, 1, 0, 0);
}

TEST_F(MeshTest, PrelitMeshKeepsItsColoursWhenNormalsAreBuilt) {
    QzMesh* m = NewMesh();
    m->SetLitMode(WYMESH_PRELITMODE);
    const WyVector p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int f[1][3] = {{0, 1, 2}};
    Fill(m, p, 3, f, 1);
    for (int i = 0; i < 3; ++i) {
        // Adding i gives each vertex its own pair of colours, so values moved to another vertex
        // would be noticed as well as lost ones.
        m->SetVertexColor(i, 0xFF102030u + i);
        m->SetVertexSpecularColor(i, 0x80405060u + i);
    }
    m->BuildNormals();
    m->ModifierVertexMove(1, 1);
    // One face using 0, 1, 2 already has its corners numbered as dissociation numbers them. The
    // count stays at three and index i still names the same colour below.
    m->DissociateAllFaces();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->GetVertexColor(i), 0xFF102030u + i);
        EXPECT_EQ(m->GetVertexSpecularColor(i), 0x80405060u + i);
    }
    WyVector n;
    m->GetFaceNormal(0, &n);
    ExpectNear(n, 0, 0, 1);  // face normals are still built
}

TEST_F(MeshTest, ModifierVertexMove) {
    // normals and faceNormals are the arguments of ModifierVertexMove; the two bools say which
    // normals must exist afterwards. For a lit mesh the first argument builds both kinds, the
    // second only those of faces. In prelit mode the first builds neither.
    struct Case {
        WYMESH_LITMODE mode;
        int normals, faceNormals;
        bool vertexNormalsBuilt, faceNormalBuilt;
    };
    const Case cases[] = {
        {WYMESH_LITMODE_LIT, 1, 0, true, true},
        {WYMESH_PRELITMODE, 1, 0, false, false},
        {WYMESH_LITMODE_LIT, 0, 1, false, true},
        {WYMESH_LITMODE_LIT, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.normals << " " << c.faceNormals);
        QzMesh* m = NewMesh();
        const WyVector p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const int f[1][3] = {{0, 1, 2}};
        Fill(m, p, 3, f, 1);
        m->SetLitMode(c.mode);
        // Cleared so that the last check can tell that ModifierVertexMove raised the bit, which it
        // must do even in the case that builds no normals.
        m->SetFlags(m->GetFlags() & ~0x20000u);
        m->ModifierVertexMove(c.normals, c.faceNormals);
        WyVector n;
        m->GetFaceNormal(0, &n);
        // The triangle lies in the z = 0 plane, so a built normal is exactly (0,0,1). Comparing
        // the test with the expected bool covers both outcomes in one line.
        EXPECT_EQ(n.z == 1.0f, c.faceNormalBuilt);
        // Vertex normals are read only in lit mode, so vertexNormalsBuilt has no effect on the
        // prelit case.
        if (c.mode == WYMESH_LITMODE_LIT) {
            m->GetVertexNormal(0, &n);
            EXPECT_EQ(n.z == 1.0f, c.vertexNormalsBuilt);
        }
        EXPECT_EQ(m->GetFlags() & 0x20000u, 0x20000u);
    }
}

TEST_F(MeshTest, ScaleRotateTranslate) {
    struct Case {
        const char* what;
        void (*apply)(QzMesh*);
        WyVector expected;
    };
    const Case cases[] = {
        {"scale about a pivot",
         [](QzMesh* m) {
             // The pivot is the fixed point: x = 1 + (3 - 1) * 2 = 5, while y and z have a pivot
             // of 0 and simply double to 2 and 4.
             WyVector s(2, 2, 2), pv(1, 0, 0);
             m->ScaleVertices(&s, &pv);
         },
         {5, 2, 4}},
        {"scale per axis about a pivot",
         [](QzMesh* m) {
             WyVector pv(1, 0, 0);
             // Three different factors show that each goes to its own axis: x = 1 + 2 * 2 = 5, y =
             // 1 * 3 = 3 and z = 2 * 4 = 8.
             m->ScaleVertices(2.0f, 3.0f, 4.0f, &pv);
         },
         {5, 3, 8}},
        {"scale",
         [](QzMesh* m) {
             WyVector s(2, 2, 2);
             // Without a pivot the origin stays fixed, so x becomes 6 and not 5.
             m->ScaleVertices(&s, nullptr);
         },
         {6, 2, 4}},
        {"scale per axis", [](QzMesh* m) { m->ScaleVertices(1.0f, 3.0f, 1.0f, nullptr); }, {3, 3, 2}},
        {"translate",
         [](QzMesh* m) {
             WyVector t(1, 2, 3);
             m->TranslateVertices(&t);
         },
         {4, 3, 5}},
        {"rotate a half turn about z",
         [](QzMesh* m) {
             WyVector z(0, 0, 1);
             // The angle is in radians. A half turn negates x and y and leaves z, the coordinate
             // along the axis, at 2.
             m->RotateVertices(&z, 3.14159265f);
         },
         {-3, -1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzMesh* m = NewMesh();
        ASSERT_EQ(m->SetVertexCount(1), QZ_OK);
        // Off every axis, so that each axis's factor shows.
        WyVector p(3, 1, 2), n(0, 1, 0);
        m->SetVertexPosition(0, &p);
        m->SetVertexNormal(0, &n);
        m->SetFlags(m->GetFlags() & ~0x20000u);
        c.apply(m);
        WyVector q;
        m->GetVertexPosition(0, &q);
        ExpectNear(q, c.expected.x, c.expected.y, c.expected.z);
        m->GetVertexNormal(0, &q);
        ExpectNear(q, 0, 1, 0);  // normals stay until rebuilt
        EXPECT_EQ(m->GetFlags() & 0x20000u, 0x20000u);
    }
}

// Gives each face three vertices of its own, 12 * 3 = 36, and checks that everything stored per
// vertex follows: position, both colours, both sets of texture coordinates and the weight.
TEST_F(MeshTest, DissociateAllFacesOfACube) {
    QzMesh* m = NewMesh();
    MakeCube(m);
    // Prelit: colours and specular colours have a place of their own.
    m->SetLitMode(WYMESH_PRELITMODE);
    m->SetVertexWeightsCount(8);
    QzMaterial* pass = CreateQzMaterial(const_cast<char*>("pass"));
    const int channel = m->AddChannel(pass, 0);
    ASSERT_EQ(channel, 0);
    for (int i = 0; i < 8; ++i) {
        m->SetVertexColor(i, 0xFF000000u | static_cast<std::uint32_t>(i));
        m->SetVertexSpecularColor(i, 0xFF000100u | static_cast<std::uint32_t>(i));
        // The old vertex number sits in u for the mesh's own coordinates and in v for the channel.
        // Reading one set in place of the other would therefore fail.
        m->SetVertexTextureCoordinates(i, static_cast<float>(i), 0.5f);
        m->SetVertexTextureCoordinates(i, 0.25f, static_cast<float>(i), channel);
        m->SetVertexWeight(i, 0.1f * static_cast<float>(i));
    }
    int before[12][3];
    // Dissociation renumbers the corners, so the old indices are kept to find the vertex that each
    // new one came from.
    for (int f = 0; f < 12; ++f) m->GetFaceVertexIndex(f, &before[f][0], &before[f][1], &before[f][2]);
    m->DissociateAllFaces();
    ASSERT_EQ(m->GetVertexCount(), 36);
    ASSERT_EQ(m->GetVertexWeightsCount(), 36);
    for (int f = 0; f < 12; ++f) {
        int v[3];
        m->GetFaceVertexIndex(f, &v[0], &v[1], &v[2]);
        for (int k = 0; k < 3; ++k) {
            // New vertices are numbered in face order: corner 2 of face 11 becomes 3 * 11 + 2 =
            // 35, the last of the 36.
            ASSERT_EQ(v[k], 3 * f + k);
            int old = before[f][k];
            WyVector p;
            m->GetVertexPosition(v[k], &p);
            // The cube's vertex number holds the signs of its position: bit 0 for x, bit 1 for y,
            // bit 2 for z. Vertex 5 is binary 101 and sits at (1,-1,1).
            EXPECT_EQ(p.x, old & 1 ? 1.0f : -1.0f);
            EXPECT_EQ(p.y, old & 2 ? 1.0f : -1.0f);
            EXPECT_EQ(p.z, old & 4 ? 1.0f : -1.0f);
            EXPECT_EQ(m->GetVertexColor(v[k]), 0xFF000000u | static_cast<std::uint32_t>(old));
            EXPECT_EQ(m->GetVertexSpecularColor(v[k]), 0xFF000100u | static_cast<std::uint32_t>(old));
            float u = -1, t = -1;
            m->GetVertexTextureCoordinates(v[k], &u, &t);
            EXPECT_EQ(u, static_cast<float>(old));
            m->GetVertexTextureCoordinates(v[k], &u, &t, channel);
            EXPECT_EQ(t, static_cast<float>(old));
            EXPECT_FLOAT_EQ(m->GetVertexWeight(v[k]), 0.1f * static_cast<float>(old));
        }
    }
    QzDestroyObject(pass);
}

// A lit mesh keeps its normals in a place of their own: each new vertex
// takes the normal of the old vertex it copies.
TEST_F(MeshTest, DissociateAllFacesCarriesTheNormalsOfALitMesh) {
    QzMesh* m = NewMesh();
    MakeCube(m);
    m->SetLitMode(WYMESH_LITMODE_LIT);
    for (int i = 0; i < 8; ++i) {
        // These normals are neither of unit length nor related to the cube's shape, for example
        // (3,1,-3) at vertex 3. Finding them again proves that they were copied and not rebuilt.
        WyVector n(static_cast<float>(i), 1.0f, -static_cast<float>(i));
        m->SetVertexNormal(i, &n);
    }
    int before[12][3];
    for (int f = 0; f < 12; ++f) m->GetFaceVertexIndex(f, &before[f][0], &before[f][1], &before[f][2]);
    m->DissociateAllFaces();
    ASSERT_EQ(m->GetVertexCount(), 36);
    for (int f = 0; f < 12; ++f)
        for (int k = 0; k < 3; ++k) {
            WyVector n;
            m->GetVertexNormal(3 * f + k, &n);
            const float old = static_cast<float>(before[f][k]);
            ExpectNear(n, old, 1.0f, -old);
        }
}

// Faces index their vertices in 16 bits: a mesh whose faces would need more
// vertices than that is left as it is rather than given wrapped indices.
TEST_F(MeshTest, DissociateAllFacesLeavesTooManyFacesAlone) {
    QzMesh* m = NewMesh();
    const WyVector p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The smallest count that does not fit: 65536 / 3 rounds down to 21845, plus one is 21846
    // faces, which would need 65538 vertices.
    const int faceCount = 65536 / 3 + 1;
    // make_unique sets the array to zero, so the first corner of each face is already 0 and only
    // the other two are filled in.
    auto faces = std::make_unique<int[][3]>(faceCount);
    for (int f = 0; f < faceCount; ++f) {
        faces[f][1] = 1;
        faces[f][2] = 2;
    }
    Fill(m, p, 3, faces.get(), faceCount);
    m->DissociateAllFaces();
    EXPECT_EQ(m->GetVertexCount(), 3);
    int v[3];
    m->GetFaceVertexIndex(faceCount - 1, &v[0], &v[1], &v[2]);
    // The last face still has corners 0, 1 and 2, which add up to 3.
    EXPECT_EQ(v[0] + v[1] + v[2], 3);
}

TEST_F(MeshTest, BoxRadiusAndCentre) {
    QzMesh* m = NewMesh();
    MakeCube(m);
    // The cube reaches from -1 to 1 on each axis, so the distance from its centre to a corner is
    // sqrt(3).
    EXPECT_NEAR(m->GetRadius(), std::sqrt(3.0f), 1e-5f);
    WyVector c(9, 9, 9);
    m->GetBaryCenter(&c);
    ExpectNear(c, 0, 0, 0);
    // The centre was already asked for once, so the second answer also shows that moving the
    // vertices refreshes the bounds.
    WyVector t(2, 0, 0);
    m->TranslateVertices(&t);
    m->GetBaryCenter(&c);
    ExpectNear(c, 2, 0, 0);

    QzMesh* empty = NewMesh("empty");
    EXPECT_EQ(empty->GetRadius(), 0.0f);
}

TEST_F(MeshTest, VertexMovesDiscardTheCollisionModel) {
    QzMesh* m = NewMesh();
    MakeCube(m);
    EXPECT_EQ(m->BuildCollisionModel(), 0);
    ASSERT_NE(m->GetCollisionModel(), nullptr);
    // The bit is cleared after the model is built, which leaves TranslateVertices as the one call
    // that can raise it again.
    m->SetFlags(m->GetFlags() & ~0x20000u);
    WyVector t(1, 0, 0);
    m->TranslateVertices(&t);
    EXPECT_EQ(m->GetCollisionModel(), nullptr);
    EXPECT_EQ(m->GetFlags() & 0x20000u, 0x20000u);
}

// Every change of positions, faces or counts leaves no model made from the
// old shape; a change of neither keeps it.
TEST_F(MeshTest, FaceAndCountChangesDiscardTheCollisionModel) {
    struct Case {
        const char* name;
        std::function<void(QzMesh*)> change;
        bool discards;
    };
    QzMesh* source = NewMesh("source");
    MakeCube(source);
    // The saved state describes an equal cube. Reading it must still discard the model, since the
    // rule looks at the change of data and not at whether the shape differs.
    QzStateChunk* saved = source->SaveState(0xFFFFFFFFu);
    ASSERT_NE(saved, nullptr);
    const Case cases[] = {
        {"face indices", [](QzMesh* m) { m->SetFaceVertexIndex(0, 0, 2, 1); }, true},
        {"face count", [](QzMesh* m) { m->SetFaceCount(6); }, true},
        {"vertex count", [](QzMesh* m) { m->SetVertexCount(9); }, true},
        {"state read", [&](QzMesh* m) { ASSERT_EQ(m->ReadState(saved), QZ_OK); }, true},
        {"isolated vertex deleted",
         [](QzMesh* m) {
             // Growing the count adds a ninth vertex that no face uses, but it also discards the
             // model. The model is built again so that the deletion of that vertex is what the
             // case measures.
             m->SetVertexCount(9);
             ASSERT_EQ(m->BuildCollisionModel(), 0);
             EXPECT_NE(m->DeleteIsolatedVertices(), 0);
         },
         true},
        {"vertex colour", [](QzMesh* m) { m->SetVertexColor(0, 0xFF0000FFu); }, false},
        {"face normals", [](QzMesh* m) { m->BuildFaceNormals(); }, false},
    };
    for (const Case& c : cases) {
        QzMesh* m = NewMesh(c.name);
        MakeCube(m);
        ASSERT_EQ(m->BuildCollisionModel(), 0) << c.name;
        c.change(m);
        // Compares two truth values, so a model that was dropped without need fails just like one
        // that was kept too long.
        EXPECT_EQ(m->GetCollisionModel() == nullptr, c.discards) << c.name;
    }
    // Released only after the loop, because the state case captures the pointer by reference and
    // reads it there.
    DeleteQzStateChunk(saved);
}

TEST_F(MeshTest, SceneServicesReachTheMesh) {
    QzMesh* m = NewMesh();
    MakeCube(m);
    EXPECT_EQ(QzGetSceneServices().MeshGetFaceCount(m), 12);
    EXPECT_EQ(QzGetSceneServices().MeshGetModifierVertexCount(m), 8);
    EXPECT_EQ(QzGetSceneServices().MeshGetVertexCount(m), 8);
    WyVector p;
    // Vertex 7 has all three position bits set, so it is the corner (1,1,1), which is also the
    // maximum of the box below.
    QzGetSceneServices().MeshGetVertexPosition(m, 7, &p);
    ExpectNear(p, 1, 1, 1);
    WyBbox box;
    QzGetSceneServices().MeshGetLocalBox(m, &box);
    ExpectNear(box.Max, 1, 1, 1);
    EXPECT_EQ(QzGetSceneServices().GetWyObject(m), static_cast<void*>(m->GetWyMesh()));
}

}  // namespace
}  // namespace meshtest
