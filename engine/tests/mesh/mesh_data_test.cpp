// Mesh accessors, flags, lines, weights and channels.
#include <cmath>
#include <string>

#include "MeshTestSupport.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderFunctions.h"
#include "Wy3D/Wy3DRecords.h"

namespace meshtest {
namespace {

// Pins the state of a mesh nobody has touched: zero counts, null arrays and getters that still
// answer for index 0, which is already out of range here.
TEST_F(MeshTest, NewMeshIsEmpty) {
    QzMesh* m = NewMesh();
    EXPECT_EQ(m->GetClassID(), QZCID_MESH);
    EXPECT_EQ(m->GetVertexCount(), 0);
    EXPECT_EQ(m->GetFaceCount(), 0);
    EXPECT_EQ(m->GetLineCount(), 0);
    EXPECT_EQ(m->GetChannelCount(), 0);
    EXPECT_EQ(m->GetVertexWeightsCount(), 0);
    EXPECT_EQ(m->GetVertexWeightsPtr(), nullptr);
    // 0x0A is 0x2 plus 0x8. 0x2 is the bit that Show(0) clears and IsVisible returns; 0x8 belongs
    // to the render engine, and the flag cases expect it to survive each operation.
    EXPECT_EQ(m->GetFlags(), 0x0Au);
    EXPECT_EQ(m->IsTransparent(), 0u);
    // The sevens are there to be overwritten. Zeros afterwards show that the getter writes its
    // output for a bad index instead of leaving it alone.
    WyVector v(7.0f, 7.0f, 7.0f);
    m->GetVertexPosition(0, &v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(m->GetFaceMaterial(0), nullptr);
    EXPECT_EQ(m->GetCollisionModel(), nullptr);
    // The render mesh leads back to the mesh.
    EXPECT_EQ(WyMeshToQzMesh(m->GetWyMesh()), m);
}

// Each row runs on a mesh of its own, so no flag leaks from one case to the next. Bits in set must
// all be on afterwards and bits in clear must all be off; other bits are not judged, except 0x8.
TEST_F(MeshTest, FlagOperations) {
    struct Case {
        const char* what;
        void (*apply)(QzMesh*);
        std::uint32_t set, clear;
    };
    const Case cases[] = {
        {"line mode on", [](QzMesh* m) { m->SetLineMode(1); }, 0x480, 0},
        {"line mode off",
         [](QzMesh* m) {
             // Line mode goes on first so that switching it off has both bits of 0x480 to clear.
             // On a fresh mesh the case would pass without doing anything.
             m->SetLineMode(1);
             m->SetLineMode(0);
         },
         0, 0x480},
        {"wrap U",
         [](QzMesh* m) {
             // The second call must replace the first, not add to it: V raises 0x100, then U has
             // to drop it and raise 0x200.
             m->SetWrapMode(WYTEXTURE_WRAPMODE_VLOOP);
             m->SetWrapMode(WYTEXTURE_WRAPMODE_ULOOP);
         },
         0x200, 0x100},
        {"wrap UV", [](QzMesh* m) { m->SetWrapMode(WYTEXTURE_WRAPMODE_UVLOOP); }, 0x300, 0},
        {"wrap V",
         [](QzMesh* m) {
             m->SetWrapMode(WYTEXTURE_WRAPMODE_UVLOOP);
             m->SetWrapMode(WYTEXTURE_WRAPMODE_VLOOP);
         },
         0x100, 0x200},
        {"prelit", [](QzMesh* m) { m->SetLitMode(WYMESH_PRELITMODE); }, 0x80, 0x4},
        {"lit",
         [](QzMesh* m) {
             // Lit mode is reached from prelit so that 0x80 is really there to be cleared.
             m->SetLitMode(WYMESH_PRELITMODE);
             m->SetLitMode(WYMESH_LITMODE_LIT);
         },
         0, 0x80},
        {"forced transparency", [](QzMesh* m) { m->SetTransparent(1); }, 0x1000, 0},
        {"hidden", [](QzMesh* m) { m->Show(0); }, 0, 0x2},
        {"uv changed", [](QzMesh* m) { m->UVChanged(); }, 0x4000, 0},
        {"normals changed", [](QzMesh* m) { m->NormalChanged(); }, 0x8000, 0},
        {"colours changed", [](QzMesh* m) { m->ColorChanged(); }, 0x10000, 0},
        {"vertices moved",
         [](QzMesh* m) {
             // 0x1 is raised by hand, because a fresh mesh has only 0x0A and the clearing done by
             // VertexMove would not show. The line and global material cases prepare 0x800 and 0x4
             // in the same way.
             m->SetFlags(m->GetFlags() | 0x1);
             m->VertexMove();
         },
         0x20000, 0x1},
        {"line changed",
         [](QzMesh* m) {
             m->SetFlags(m->GetFlags() | 0x800);
             m->LineChanged();
         },
         0, 0x800},
        {"global material",
         [](QzMesh* m) {
             char name[] = "everywhere";
             m->SetFlags(m->GetFlags() | 0x4);
             m->ApplyGlobalMaterial(CreateQzMaterial(name));
         },
         0, 0x4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzMesh* m = NewMesh();
        c.apply(m);
        std::uint32_t f = m->GetFlags();
        // Comparing with the whole mask demands each of its bits. For line mode 0x480 both 0x400
        // and 0x80 must be on; a test for non-zero would accept either one.
        EXPECT_EQ(f & c.set, c.set);
        EXPECT_EQ(f & c.clear, 0u);
        EXPECT_EQ(f & 0x8, 0x8u) << "the render engine's own bits pass through";
    }
    QzMesh* m = NewMesh();
    m->SetWrapMode(WYTEXTURE_WRAPMODE_ULOOP);
    EXPECT_EQ(m->GetWrapMode(), WYTEXTURE_WRAPMODE_ULOOP);
    m->SetLitMode(WYMESH_PRELITMODE);
    EXPECT_EQ(m->GetLitMode(), WYMESH_PRELITMODE);
    m->SetTransparent(1);
    EXPECT_NE(m->IsTransparent(), 0u);
    // The getters return the masked bit itself and not 1, so callers must test against zero.
    // IsVisible gives 2, and GetLineMode gives 0x400, only one of the two bits that SetLineMode
    // raises.
    EXPECT_EQ(m->IsVisible(), 2u);
    m->SetLineMode(1);
    EXPECT_EQ(m->GetLineMode(), 0x400u);
}

TEST_F(MeshTest, InvalidIndicesChangeNothing) {
    QzMesh* m = NewMesh();
    ASSERT_EQ(m->SetVertexCount(2), QZ_OK);
    // The moved-vertices bit is cleared after sizing, so that finding it on later can only come
    // from the setters below.
    m->SetFlags(m->GetFlags() & ~0x20000u);
    WyVector p(1.0f, 2.0f, 3.0f);
    // With two vertices the valid indices are 0 and 1: -1 lies below the range, 2 is the first
    // past its end and 100 is far outside.
    for (int index : {-1, 2, 100}) {
        m->SetVertexPosition(index, &p);
        m->SetVertexColor(index, 0xFF00FF00u);
        EXPECT_EQ(m->GetVertexColor(index), 0u);
        // Fives in the outputs prove that the getter stores zeros for a bad index.
        float u = 5.0f, v = 5.0f;
        m->GetVertexTextureCoordinates(index, &u, &v);
        EXPECT_EQ(u, 0.0f);
        EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(m->GetFlags() & 0x20000u, 0u) << "an invalid setter raises no flag";
    // The counterpart with a valid index: the position is stored and 0x20000 comes on, so the
    // silence above was due to the index and not to a dead flag.
    m->SetVertexPosition(1, &p);
    WyVector q;
    m->GetVertexPosition(1, &q);
    EXPECT_EQ(q.z, 3.0f);
    EXPECT_EQ(m->GetFlags() & 0x20000u, 0x20000u);
}

TEST_F(MeshTest, FaceAccessors) {
    QzMesh* m = NewMesh();
    ASSERT_EQ(m->SetVertexCount(4), QZ_OK);
    ASSERT_EQ(m->SetFaceCount(2), QZ_OK);
    m->SetFaceVertexIndex(1, 3, 2, 1);
    // All 16 bits are set because that value tells the two ways of widening apart: zero extension
    // gives 65535, sign extension would give -1.
    m->SetFaceEdgeFlags(1, 0xFFFF);
    int a = -1, b = -1, c = -1;
    m->GetFaceVertexIndex(1, &a, &b, &c);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(m->GetFaceEdgeFlags(1), 0xFFFF) << "zero-extended";
    // Face 2 is one past the last. The variables still hold 3, 2 and 1 from the call before, so a
    // sum of 0 instead of 6 shows that they were overwritten.
    m->GetFaceVertexIndex(2, &a, &b, &c);
    EXPECT_EQ(a + b + c, 0);
    // The normal getter follows the opposite rule to the index getter: on a bad face the caller's
    // own values stay, so they must be initialised before the call.
    WyVector n(9.0f, 9.0f, 9.0f);
    m->GetFaceNormal(5, &n);
    EXPECT_EQ(n.x, 9.0f) << "an invalid face leaves the output untouched";
}

TEST_F(MeshTest, VertexWeightsFollowTheVertexCount) {
    QzMesh* m = NewMesh();
    // The weight array is made while the mesh has no vertices, so its size is independent until
    // the next SetVertexCount brings the two into step.
    m->SetVertexWeightsCount(3);
    ASSERT_EQ(m->GetVertexWeightsCount(), 3);
    m->SetVertexWeight(0, 0.25f);
    m->SetVertexWeight(2, 0.5f);
    ASSERT_EQ(m->SetVertexCount(5), QZ_OK);
    ASSERT_EQ(m->GetVertexWeightsCount(), 5);
    // Weights 0 and 2 survive the growth from 3 to 5. Weight 1 was not set by hand and weights 3
    // and 4 are new, so all three hold the default of 1.
    const float expected[] = {0.25f, 1.0f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->GetVertexWeight(i), expected[i]) << i;
    // Past the end the answer is 0, not the default weight of 1. The same 0 comes back further
    // down, once the array is gone.
    EXPECT_EQ(m->GetVertexWeight(5), 0.0f);
    ASSERT_EQ(m->SetVertexCount(2), QZ_OK);
    EXPECT_EQ(m->GetVertexWeightsCount(), 2);
    EXPECT_EQ(m->GetVertexWeight(0), 0.25f);
    // A count of zero drops the array altogether, which is why the pointer becomes null and later
    // vertex counts no longer carry weights along.
    m->SetVertexWeightsCount(0);
    EXPECT_EQ(m->GetVertexWeightsPtr(), nullptr);
    EXPECT_EQ(m->GetVertexWeight(0), 0.0f);
    // Without a weight array the vertex count creates none.
    ASSERT_EQ(m->SetVertexCount(6), QZ_OK);
    EXPECT_EQ(m->GetVertexWeightsCount(), 0);
}

TEST_F(MeshTest, LineCountsAndStrips) {
    QzMesh* m = NewMesh();
    // A refused count gives an error code, and the mesh still accepts a reasonable count right
    // after.
    EXPECT_EQ(m->SetLineCount(70000), QZERR_RENDERENGINEERROR);
    EXPECT_EQ(m->SetLineCount(10), QZ_OK);
    EXPECT_EQ(m->GetLineCount(), 10);

    ASSERT_EQ(m->SetVertexCount(8), QZ_OK);
    ASSERT_EQ(m->SetLineCount(3), QZ_OK);
    // The arguments are first line, number of lines and first vertex. Line i joins vertices 4 + i
    // and 5 + i, so three lines use four vertices and end on vertex 7, the last of the eight.
    m->CreateLineStrip(0, 3, 4);
    const int expected[3][2] = {{4, 5}, {5, 6}, {6, 7}};
    for (int i = 0; i < 3; ++i) {
        int a = -1, b = -1;
        m->GetLine(i, &a, &b);
        EXPECT_EQ(a, expected[i][0]);
        EXPECT_EQ(b, expected[i][1]);
    }
    m->CreateLineStrip(1, 3, 0);  // runs past the last line: nothing changes
    int a = -1, b = -1;
    m->GetLine(1, &a, &b);
    EXPECT_EQ(a, 5);
    m->SetLine(2, 0, 1);
    m->GetLine(2, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    a = b = 42;
    m->GetLine(3, &a, &b);
    EXPECT_EQ(a, 42) << "the getter leaves its outputs when it cannot answer";
}

TEST_F(MeshTest, CreateCopyRefusesAPlainMeshTarget) {
    QzMesh* m = NewMesh();
    QzMesh* other = NewMesh("other");
    // The target goes in as well as out. One that already points to a plain mesh is refused, and
    // so is a null pointer; only a target holding null makes CreateCopy build a new object.
    QzObject* target = other;
    EXPECT_EQ(m->CreateCopy(const_cast<char*>("copy"), &target), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->CreateCopy(const_cast<char*>("copy"), nullptr), QZERR_INVALIDPARAMETER);

    ASSERT_EQ(m->SetVertexCount(3), QZ_OK);
    WyVector p(1.0f, 2.0f, 3.0f);
    m->SetVertexPosition(2, &p);
    QzObject* copy = nullptr;
    ASSERT_EQ(m->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    auto* c = static_cast<QzMesh*>(copy);
    EXPECT_EQ(c->GetVertexCount(), 3);
    WyVector q;
    c->GetVertexPosition(2, &q);
    EXPECT_EQ(q.y, 2.0f);
    // The copy has a render mesh of its own, so later edits of one mesh do not reach the other
    // through shared geometry.
    EXPECT_NE(c->GetWyMesh(), m->GetWyMesh());
}

TEST_F(MeshTest, MemorySizeCountsTheRenderMesh) {
    QzMesh* m = NewMesh();
    int before = m->Notify(QZNOTIFY_GETSIZE, 0, 0);
    ASSERT_EQ(m->SetVertexCount(100), QZ_OK);
    EXPECT_GT(m->Notify(QZNOTIFY_GETSIZE, 0, 0), before);
    // The object's own part, 12 bytes, and the render mesh as the render engine counts it.
    auto size = QzRenderFunctions().Wy3DGetObjectSize;
    ASSERT_NE(size, nullptr);
    // Naming the base class calls its Notify directly, without the mesh's override. The difference
    // is therefore just what the mesh adds to the size of its base.
    EXPECT_EQ(m->Notify(QZNOTIFY_GETSIZE, 0, 0) - m->QzBeObject::Notify(QZNOTIFY_GETSIZE, 0, 0),
              12 + size(m->GetWyMesh()));
}

TEST_F(MeshTest, RenderRunsTheCallbacksInOrder) {
    struct Log {
        std::string calls;
        WyMesh* mesh = nullptr;
    } log;
    // The callbacks capture nothing, so that they convert to plain function pointers. The log
    // reaches them through the void pointer given at registration and must outlive the renders.
    auto pre = [](WyDevice*, WyMoveable*, WyMesh* mesh, void* arg) {
        static_cast<Log*>(arg)->calls += "pre ";
        static_cast<Log*>(arg)->mesh = mesh;
    };
    auto draw = [](WyDevice*, WyMoveable*, WyMesh*, void* arg) { static_cast<Log*>(arg)->calls += "draw "; };
    auto post = [](WyDevice*, WyMoveable*, WyMesh*, void* arg) { static_cast<Log*>(arg)->calls += "post "; };
    QzMesh* m = NewMesh();
    // Registered as pre, post, draw, which differs from the expected order on purpose: the kind of
    // callback decides when it runs, not the order of the calls here.
    EXPECT_NE(m->AddPreRenderCallBack(pre, &log), 0);
    EXPECT_NE(m->AddPostRenderCallBack(post, &log), 0);
    EXPECT_NE(m->SetRenderCallBack(draw, &log), 0);
    EXPECT_EQ(m->Render(nullptr, nullptr), QZ_OK);
    EXPECT_EQ(log.calls, "pre draw post ");
    EXPECT_EQ(reinterpret_cast<void*>(log.mesh), reinterpret_cast<void*>(m->GetWyMesh()));
    log.calls.clear();
    // Removal names the same function and argument as the registration. The draw callback is not
    // removed, so the second render still logs it alone.
    m->RemovePreRenderCallBack(pre, &log);
    m->RemovePostRenderCallBack(post, &log);
    EXPECT_EQ(m->Render(nullptr, nullptr), QZ_OK);
    EXPECT_EQ(log.calls, "draw ");
}

TEST_F(MeshTest, NotifyAboutUnknownObjects) {
    QzMesh* m = NewMesh();
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, 0x7FFFFFF0, 0), 0);
    // Asked about its own id, the mesh adds nothing to the answer of its base class.
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, m->GetID(), 0), m->QzBeObject::Notify(QZNOTIFY_ISUSED, m->GetID(), 0));
}

}  // namespace
}  // namespace meshtest
