// The face-against-face test through the collision manager keeps a tree of
// the first mesh's faces between queries and trusts it while the mesh's
// change stamp stays the same. Every way the engine changes a mesh's
// positions or faces must change that stamp: after each, the kept tree's
// answer is compared with the answer on a fresh copy of the same arrays,
// which no kept tree can serve.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ManagerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCollisionGeometry.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzPatchMesh.h"
#include "Qz2/QzStateChunk.h"
#include "Wy3D/Wy3DRecords.h"

namespace {

using colltest::BoxMeshObject;
using colltest::GridMeshObject;
using colltest::Place;

// The grid's vertex under the cube, the face with that vertex as its first
// corner, and the vertex added above the cube that no face uses at first.
constexpr int kUnderCube = 20;
constexpr int kFaceUnderCube = 36;
constexpr int kAbove = 81;

WyVector PositionOf(QzMesh* m, int i) {
    WyVector p;
    m->GetVertexPosition(i, &p);
    return p;
}

// Writes position i through the array the mesh hands out.
void WriteThroughArray(WyVector* positions, std::uint32_t stride, int i, const WyVector& p) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(positions) + static_cast<std::size_t>(stride) * i, &p, sizeof p);
}

// Public: the cases below change the scene through a reference to it.
class FaceTreeChanges : public ::testing::Test {
public:
    void SetUp() override {
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
        QzCollisionGeometry::FreeScratch();
    }

    // A flat square of 8 x 8 cells in y = 0 from -2 to 2, with one more
    // vertex at (-1, 1, -1) that lifts its box to the height of a cube of
    // half size 0.2 at (-1, 0.5, -1), which is clear of every face.
    void MakeScene() {
        mesh = GridMeshObject("sheet", 2.0f, 8);
        ASSERT_EQ(mesh->GetVertexCount(), kAbove);
        ASSERT_EQ(mesh->SetVertexCount(kAbove + 1), QZ_OK);
        const WyVector above(-1, 1, -1);
        mesh->SetVertexPosition(kAbove, &above);
        int a, b, c;
        mesh->GetFaceVertexIndex(kFaceUnderCube, &a, &b, &c);
        ASSERT_EQ(a, kUnderCube);
        sheet = Place(engine.Level(), "sheet", mesh, 0, 0, 0);
        PlaceCube();
    }

    void PlaceCube() {
        cube = Place(engine.Level(), "cube", BoxMeshObject("cube", {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}), -1, 0.5f,
                     -1);
    }

    // The answer with the kept tree of the sheet's faces.
    int Kept() { return QzCollisionManager::FaceFaceIntersection(sheet, cube); }

    // The answer on copies of the sheet's arrays, which carry no stamp.
    int Fresh() {
        std::uint32_t stride = 0;
        const auto* positions = reinterpret_cast<const std::uint8_t*>(mesh->GetPositionsPtr(&stride));
        const auto* faces = reinterpret_cast<const std::uint8_t*>(mesh->GetFacesPtr());
        const int vertexCount = mesh->GetVertexCount(), faceCount = mesh->GetFaceCount();
        if (!positions || !faces) return -1;
        const std::vector<std::uint8_t> vertexCopy(positions,
                                                   positions + static_cast<std::size_t>(stride) * vertexCount);
        const std::vector<std::uint8_t> faceCopy(faces, faces + sizeof(WyFace) * static_cast<std::size_t>(faceCount));
        QzCollisionMesh a;
        a.vertices = vertexCopy.data();
        a.vertexStride = static_cast<int>(stride);
        a.vertexCount = vertexCount;
        a.faces = faceCopy.data();
        a.faceStride = sizeof(WyFace);
        a.faceCount = faceCount;
        QzMesh* cubeMesh = cube->GetCurrentMesh();
        QzCollisionMesh b;
        b.vertices = cubeMesh->GetPositionsPtr(&stride);
        b.vertexStride = static_cast<int>(stride);
        b.vertexCount = cubeMesh->GetVertexCount();
        b.faces = cubeMesh->GetFacesPtr();
        b.faceStride = sizeof(WyFace);
        b.faceCount = cubeMesh->GetFaceCount();
        WyMatrix wa, ia, wb, ib;
        sheet->GetWorldMatrix(wa);
        sheet->GetInverseWorldMatrix(ia);
        cube->GetWorldMatrix(wb);
        cube->GetInverseWorldMatrix(ib);
        WyBbox boxA, boxB;
        sheet->GetBoundingBox(&boxA, 0);
        cube->GetBoundingBox(&boxB, 0);
        return QzCollisionGeometry::FaceFaceIntersection(a, wa, ia, boxA, b, wb, ib, boxB);
    }

    colltest::Engine engine;
    QzMesh* mesh = nullptr;
    Qz3dEntity* sheet = nullptr;
    Qz3dEntity* cube = nullptr;
    QzObjectAnimation* morph = nullptr;
};

TEST_F(FaceTreeChanges, EveryChangeOfTheMeshIsSeenByTheNextQuery) {
    struct Case {
        const char* name;
        // Made before the first query; may be empty.
        std::function<void(FaceTreeChanges&)> before;
        std::function<void(FaceTreeChanges&)> change;
        // Whether the change brings the sheet into the cube (or out of it);
        // the others move no face in the world.
        bool answerChanges;
    };
    const auto raiseUnderCube = [](FaceTreeChanges& t) {
        const WyVector p(-1, 0.5f, -1);
        t.mesh->SetVertexPosition(kUnderCube, &p);
    };
    const Case cases[] = {
        {"a position set", nullptr, raiseUnderCube, true},
        {"a position written through the array, then VertexMove", nullptr,
         [](FaceTreeChanges& t) {
             std::uint32_t stride = 0;
             WriteThroughArray(t.mesh->GetPositionsPtr(&stride), stride, kUnderCube, WyVector(-1, 0.5f, -1));
             t.mesh->VertexMove();
         },
         true},
        {"modifier vertices moved", nullptr,
         [](FaceTreeChanges& t) {
             std::uint32_t stride = 0;
             WriteThroughArray(t.mesh->GetModifierVertices(&stride), stride, kUnderCube, WyVector(-1, 0.5f, -1));
             t.mesh->ModifierVertexMove(0, 1);
         },
         true},
        {"vertices translated", nullptr,
         [](FaceTreeChanges& t) {
             const WyVector up(0, 0.5f, 0);
             t.mesh->TranslateVertices(&up);
         },
         true},
        {"vertices scaled about a pivot", nullptr,
         [](FaceTreeChanges& t) {
             const WyVector pivot(0, -0.5f, 0);
             t.mesh->ScaleVertices(1, 2, 1, &pivot);
         },
         true},
        {"vertices rotated", nullptr,
         [](FaceTreeChanges& t) {
             const WyVector axis(0, 0, 1);
             t.mesh->RotateVertices(&axis, -0.5236f);
         },
         true},
        {"a face's indices set", nullptr,
         [](FaceTreeChanges& t) { t.mesh->SetFaceVertexIndex(kFaceUnderCube, kAbove, 29, 21); }, true},
        {"a face's indices written through the array, then UnOptimize", nullptr,
         [](FaceTreeChanges& t) {
             t.mesh->GetFacesPtr()[kFaceUnderCube].V[0] = kAbove;
             t.mesh->UnOptimize();
         },
         true},
        {"faces cut by the face count",
         [](FaceTreeChanges& t) { t.mesh->SetFaceVertexIndex(kFaceUnderCube, kAbove, 29, 21); },
         [](FaceTreeChanges& t) { t.mesh->SetFaceCount(kFaceUnderCube); }, true},
        {"vertices cut by the vertex count",
         [](FaceTreeChanges& t) { t.mesh->SetFaceVertexIndex(kFaceUnderCube, kAbove, 29, 21); },
         [](FaceTreeChanges& t) { t.mesh->SetVertexCount(kAbove); }, true},
        {"the unused vertex deleted", nullptr, [](FaceTreeChanges& t) { t.mesh->DeleteIsolatedVertices(); }, false},
        {"faces given vertices of their own", nullptr, [](FaceTreeChanges& t) { t.mesh->DissociateAllFaces(); }, false},
        {"morphed",
         [](FaceTreeChanges& t) {
             QzObjectAnimation* a = CreateQzObjectAnimation("morph");
             a->Set3dEntity(t.sheet);
             a->SetLength(100);
             a->SetMorphVertexCount(kAbove + 1);
             std::vector<WyVector> keys(kAbove + 1);
             for (int i = 0; i <= kAbove; ++i) keys[static_cast<std::size_t>(i)] = PositionOf(t.mesh, i);
             a->AddMorphKey(0, keys.data(), nullptr, 0);
             keys[kUnderCube].y = 0.5f;
             a->AddMorphKey(50, keys.data(), nullptr, 0);
             t.morph = a;
         },
         [](FaceTreeChanges& t) { ASSERT_EQ(t.morph->SetStep(0.5f), QZ_OK); }, true},
        {"vertices baked with the entity's placement", [](FaceTreeChanges& t) { t.sheet->SetPosition(0, 0.5f, 0); },
         [](FaceTreeChanges& t) { t.sheet->TransformVertices(nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene();
        if (c.before) c.before(*this);
        const int first = Kept();
        ASSERT_EQ(first, Fresh());
        // Asked again with nothing changed: the kept tree is trusted.
        ASSERT_EQ(Kept(), first);
        c.change(*this);
        const int want = Fresh();
        EXPECT_EQ(Kept(), want);
        if (c.answerChanges)
            EXPECT_NE(want, first);
        else
            EXPECT_EQ(want, first);
    }
}

// Loads write the arrays straight after the counts are set; the render
// engine's arrays then often come back at addresses they had before, where
// only the stamp tells the data apart.
TEST_F(FaceTreeChanges, StatesReadInTurnAreEachSeen) {
    MakeScene();
    QzStateChunk* apart = mesh->SaveState(0xFFFFFFFFu);
    mesh->SetFaceVertexIndex(kFaceUnderCube, kAbove, 29, 21);
    QzStateChunk* touching = mesh->SaveState(0xFFFFFFFFu);
    ASSERT_NE(apart, nullptr);
    ASSERT_NE(touching, nullptr);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(mesh->ReadState(round % 2 ? touching : apart), QZ_OK);
        const int want = Fresh();
        EXPECT_EQ(Kept(), want);
        EXPECT_EQ(want != 0, round % 2 == 1);
    }
    DeleteQzStateChunk(apart);
    DeleteQzStateChunk(touching);
}

// A patch mesh's faces are made by its tessellation, which writes the
// render engine's arrays again when its control points have moved.
TEST_F(FaceTreeChanges, RetessellatedPatchIsSeen) {
    // One quad patch from (-2, 0, -2) to (2, 0, 2) with straight sides and
    // its far corner raised to y = 1: about 0.06 high under the cube.
    const WyVector corners[4] = {{-2, 0, -2}, {2, 0, -2}, {2, 1, 2}, {-2, 0, 2}};
    QzPatchMesh* patch = colltest::QuadPatchObject("patch", corners, 3);
    ASSERT_NE(patch, nullptr);
    ASSERT_GT(patch->GetFaceCount(), 0);
    mesh = patch;
    sheet = Place(engine.Level(), "patch", patch, 0, 0, 0);
    PlaceCube();
    ASSERT_EQ(Fresh(), 0);
    ASSERT_EQ(Kept(), 0);
    // Every control point half a unit up: the surface under the cube then
    // passes through it.
    std::uint32_t stride = 0;
    auto* points = reinterpret_cast<std::uint8_t*>(patch->GetModifierVertices(&stride));
    for (int i = 0; i < patch->GetModifierVertexCount(); ++i)
        reinterpret_cast<WyVector*>(points + static_cast<std::size_t>(stride) * i)->y += 0.5f;
    patch->ModifierVertexMove(0, 0);
    patch->BuildRenderMesh();
    const int want = Fresh();
    EXPECT_NE(want, 0);
    EXPECT_EQ(Kept(), want);
}

TEST_F(FaceTreeChanges, StampIsNewAfterEveryChangeAndForEveryMesh) {
    MakeScene();
    std::set<std::uint64_t> seen = {mesh->GetChangeStamp()};
    auto expectNew = [&](const std::string& what) { EXPECT_TRUE(seen.insert(mesh->GetChangeStamp()).second) << what; };
    const WyVector p(0, 0.1f, 0);
    mesh->SetVertexPosition(3, &p);
    expectNew("SetVertexPosition");
    mesh->SetFaceVertexIndex(2, 0, 1, 10);
    expectNew("SetFaceVertexIndex");
    mesh->VertexMove();
    expectNew("VertexMove");
    mesh->UnOptimize();
    expectNew("UnOptimize");
    mesh->SetVertexCount(mesh->GetVertexCount());
    expectNew("SetVertexCount");
    mesh->SetFaceCount(mesh->GetFaceCount());
    expectNew("SetFaceCount");
    mesh->DeleteIsolatedVertices();
    expectNew("DeleteIsolatedVertices");
    QzStateChunk* state = mesh->SaveState(0xFFFFFFFFu);
    ASSERT_NE(state, nullptr);
    mesh->ReadState(state);
    expectNew("ReadState");
    DeleteQzStateChunk(state);
    // Meshes made later never take a stamp an earlier mesh had, even where
    // an earlier one lay in memory.
    for (int i = 0; i < 4; ++i) {
        QzMesh* other = CreateQzMesh("other");
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(seen.insert(other->GetChangeStamp()).second) << "mesh " << i;
        QzDestroyObject(other);
    }
}

}  // namespace
