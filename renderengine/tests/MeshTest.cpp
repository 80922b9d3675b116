// Render-engine meshes: arrays, counts, channels, bounds, callbacks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Wy3DApi.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"

namespace {

// Checks what a mesh stores and derives (vertices, faces, lines, channels, bounds, transparency,
// material groups) and the callbacks it runs when rendered. SetUp makes one mesh for each test,
// and the tests work on it through the exported functions, casting the handle to WyMesh where they
// need its fields or methods. Many of them follow one pattern: write straight into an array the
// mesh hands out, make a call that tells the mesh of a change, then ask for the derived value. No
// device is created, so the rendering test passes a null one and watches the callbacks alone.
class Wy3DMesh : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        mesh = static_cast<WyObject*>(Wy3DCreateObject(0x101, "mesh"));
        ASSERT_NE(nullptr, mesh);
    }
    // Takes the materials and copies a test made along with the mesh, so the tests need not free
    // them.
    void TearDown() override { Wy3DDeleteAllObjects(0); }
    // Asks for the array at every call, so a test may change the vertex count between two uses
    // without holding an old pointer. The result is null while the mesh has no vertices.
    WyVertex* Vertices() {
        int stride = 0;
        return static_cast<WyVertex*>(WyMesh_GetPositionsPtr(mesh, &stride));
    }
    WyObject* Material(const char* name) { return static_cast<WyObject*>(Wy3DCreateObject(0x801, name)); }
    WyObject* mesh = nullptr;
};

TEST_F(Wy3DMesh, NewMeshIsEmptyVisibleWithChannelsShown) {
    // The reserved field starts with a marker and the flags with 0: the call must fill in the
    // flags and leave the marker as it was.
    WyMeshDesc d{0xAAAA, 0};
    ASSERT_EQ(1, WyMesh_GetMeshDesc(mesh, &d));
    EXPECT_EQ(0x0Au, d.Flags);
    EXPECT_EQ(0xAAAAu, d.Reserved);
    EXPECT_EQ(0, WyMesh_GetMeshDesc(mesh, nullptr));
    int stride = 0;
    EXPECT_EQ(nullptr, WyMesh_GetPositionsPtr(mesh, &stride));
    WyBbox box;
    // An empty mesh has no box, which the 0 reports, yet the box must still read as a point at the
    // origin.
    EXPECT_EQ(0, WyMesh_GetLocalBox(mesh, &box));
    EXPECT_EQ(WyVector(0, 0, 0), box.Max);
    EXPECT_EQ(WyVector(0, 0, 0), box.Min);
}

TEST_F(Wy3DMesh, PointersAndStridesFollowTheLitMode) {
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 2));
    int stride = 0;
    auto* base = static_cast<char*>(WyMesh_GetPositionsPtr(mesh, &stride));
    ASSERT_NE(nullptr, base);
    // The attributes are interleaved in one 32-byte record: position at byte 0, normal at 12,
    // colour at 16, texture coordinates at 24. The colour lies within the 12 bytes of the normal,
    // so a vertex holds one or the other and the mesh's flags say which.
    EXPECT_EQ(32, stride);
    EXPECT_EQ(nullptr, WyMesh_GetPositionsPtr(mesh, nullptr));
    EXPECT_EQ(base + 12, WyMesh_GetNormalsPtr(mesh, &stride));
    EXPECT_EQ(base + 16, WyMesh_GetColorsPtr(mesh, &stride));
    // Index -1 stands for the coordinates in the vertex records; from 0 up it names a channel, and
    // there is none yet.
    EXPECT_EQ(base + 24, WyMesh_GetTextureCoordinatesPtr(mesh, &stride, -1));
    EXPECT_EQ(nullptr, WyMesh_GetTextureCoordinatesPtr(mesh, &stride, 0));
    // Adding 0x80 to the default flags must move neither the normals pointer nor the stride.
    WyMeshDesc d{0, 0x0A | 0x80};
    EXPECT_EQ(0, WyMesh_SetMeshDesc(mesh, nullptr));
    ASSERT_EQ(1, WyMesh_SetMeshDesc(mesh, &d));
    EXPECT_EQ(base + 12, WyMesh_GetNormalsPtr(mesh, &stride));
    EXPECT_EQ(32, stride);
}

TEST_F(Wy3DMesh, LineCountAboveTheLimitKeepsTheOldLines) {
    ASSERT_EQ(1, WyMesh_SetLineCount(mesh, 2));
    WyLine* lines = WyMesh_GetLinesPtr(mesh);
    lines[1] = WyLine{{7, 9}};
    EXPECT_EQ(0, WyMesh_SetLineCount(mesh, 65537));
    EXPECT_EQ(2, WyMesh_GetLineCount(mesh));
    EXPECT_EQ(7, WyMesh_GetLinesPtr(mesh)[1].V[0]);
    // Growing to exactly the limit is allowed: the old lines are kept and the added ones start at
    // zero, as the last of them, 65535, shows.
    EXPECT_EQ(1, WyMesh_SetLineCount(mesh, 65536));
    EXPECT_EQ(9, WyMesh_GetLinesPtr(mesh)[1].V[1]);
    EXPECT_EQ(0, WyMesh_GetLinesPtr(mesh)[65535].V[0]);
    // A count of 0 succeeds, and the array pointer is null from then on.
    EXPECT_EQ(1, WyMesh_SetLineCount(mesh, 0));
    EXPECT_EQ(nullptr, WyMesh_GetLinesPtr(mesh));
}

TEST_F(Wy3DMesh, FacesStartWithEdgeFlagsOnlyInAnEmptyArray) {
    ASSERT_EQ(1, WyMesh_SetFaceCount(mesh, 2));
    EXPECT_EQ(7, WyMesh_GetFacesPtr(mesh)[1].EdgeFlags);
    // Growing from 2 faces to 3 is not a start from empty: face 1 keeps its 7, while the added
    // face 2 gets edge flags of 0 and no material.
    ASSERT_EQ(1, WyMesh_SetFaceCount(mesh, 3));
    EXPECT_EQ(7, WyMesh_GetFacesPtr(mesh)[1].EdgeFlags);
    EXPECT_EQ(0, WyMesh_GetFacesPtr(mesh)[2].EdgeFlags);
    EXPECT_EQ(nullptr, WyMesh_GetFacesPtr(mesh)[2].Material);
}

TEST_F(Wy3DMesh, ChannelsFillEightSlotsAndCloseGapsOnRemoval) {
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
    // Written before the channels are added, so that the copy made for channel 0 has a value to
    // show.
    Vertices()[2].U = 0.25f;
    std::vector<WyObject*> mats;
    for (int i = 0; i < 8; ++i) {
        mats.push_back(Material("m"));
        // The last argument asks for the vertices' own coordinates to be copied into the new
        // channel; only the first channel does so. The answer is the new channel's index.
        EXPECT_EQ(i, WyMesh_AddChannel(mesh, mats.back(), i == 0));
    }
    // A refusal is -1, because 0 is a valid channel index.
    EXPECT_EQ(-1, WyMesh_AddChannel(mesh, Material("ninth"), 0));
    EXPECT_EQ(-1, WyMesh_AddChannel(mesh, nullptr, 0));
    EXPECT_EQ(8, WyMesh_GetChannelCount(mesh));
    int stride = 0;
    auto* uv = static_cast<float*>(WyMesh_GetTextureCoordinatesPtr(mesh, &stride, 0));
    ASSERT_NE(nullptr, uv);
    EXPECT_EQ(8, stride);
    // The stride of 8 bytes is two floats per vertex, so the U of vertex 2 is float 2 * 2 = 4.
    EXPECT_EQ(0.25f, uv[4]);  // copied from the vertices
    WyChannelDesc cd{};
    ASSERT_EQ(1, WyMesh_GetChannelDesc(mesh, 0, &cd));
    EXPECT_EQ(1, cd.SourceBlend);
    EXPECT_EQ(3, cd.DestBlend);
    EXPECT_EQ(1, cd.Active);
    EXPECT_EQ(0, WyMesh_GetChannelDesc(mesh, 8, &cd));
    // Removing the first material moves the second one down.
    ASSERT_EQ(1, WyMesh_RemoveChannel(mesh, mats[0]));
    EXPECT_EQ(7, WyMesh_GetChannelCount(mesh));
    // Channel indices are not stable: slot 0 now answers with the material that was in slot 1, so
    // an index kept from before a removal must be looked up again.
    WyMesh_GetChannelDesc(mesh, 0, &cd);
    EXPECT_EQ(reinterpret_cast<WyMaterial*>(mats[1]), cd.Material);
    EXPECT_EQ(0, WyMesh_RemoveChannel(mesh, nullptr));
}

// A channel whose material was taken away while the mesh grew hands out
// coordinates for every vertex once its material is back: those it had,
// then new ones.
TEST_F(Wy3DMesh, AChannelWithoutAMaterialGrowsWithTheMesh) {
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 2));
    Vertices()[1].U = 0.5f;
    WyObject* m = Material("m");
    ASSERT_EQ(0, WyMesh_AddChannel(mesh, m, 1));
    WyChannelDesc cd{};
    ASSERT_EQ(1, WyMesh_GetChannelDesc(mesh, 0, &cd));
    // Clearing the material through the record keeps the slot, where WyMesh_RemoveChannel would
    // close it; index 0 can still be set below.
    cd.Material = nullptr;
    ASSERT_EQ(1, WyMesh_SetChannelDesc(mesh, 0, &cd));
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 50));
    cd.Material = reinterpret_cast<WyMaterial*>(m);
    ASSERT_EQ(1, WyMesh_SetChannelDesc(mesh, 0, &cd));
    int stride = 0;
    auto* uv = static_cast<float*>(WyMesh_GetTextureCoordinatesPtr(mesh, &stride, 0));
    ASSERT_NE(nullptr, uv);
    ASSERT_EQ(8, stride);
    // Float 2 is the U of vertex 1, copied when the channel was added with 2 vertices.
    EXPECT_EQ(0.5f, uv[2]);  // kept
    // Checked before the loop, which writes 2 * 50 = 100 floats up to uv[99] and would run past a
    // shorter array.
    ASSERT_LE(50u, static_cast<WyMesh*>(mesh)->channels[0].uv.size());
    for (int i = 0; i < 50; ++i) uv[2 * i] = uv[2 * i + 1] = float(i);
    EXPECT_EQ(49.0f, uv[99]);
}

TEST_F(Wy3DMesh, OneRemovalTakesEveryChannelOfTheMaterial) {
    WyObject* m = Material("shared");
    WyObject* other = Material("other");
    WyMesh_AddChannel(mesh, m, 0);
    WyMesh_AddChannel(mesh, other, 0);
    WyMesh_AddChannel(mesh, m, 0);
    // The slots hold m, other, m. One call takes slots 0 and 2, and the one left moves to index 0.
    ASSERT_EQ(1, WyMesh_RemoveChannel(mesh, m));
    ASSERT_EQ(1, WyMesh_GetChannelCount(mesh));
    WyChannelDesc cd{};
    WyMesh_GetChannelDesc(mesh, 0, &cd);
    EXPECT_EQ(reinterpret_cast<WyMaterial*>(other), cd.Material);
}

// Vertex 2 is used by no face: it goes, and the faces and lines that named
// the vertices after it are renumbered.
TEST_F(Wy3DMesh, DeleteIsolatedVerticesRenumbersFacesAndLines) {
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 5));
    for (int i = 0; i < 5; ++i) Vertices()[i].Position = WyVector(float(i), 0, 0);
    ASSERT_EQ(1, WyMesh_SetFaceCount(mesh, 1));
    WyFace* f = WyMesh_GetFacesPtr(mesh);
    f[0].V[0] = 0;
    f[0].V[1] = 3;
    f[0].V[2] = 1;
    ASSERT_EQ(1, WyMesh_SetLineCount(mesh, 1));
    // Vertex 4 is named by this line and by no face. It survives, so a line keeps a vertex as a
    // face does, and only vertex 2 goes.
    WyMesh_GetLinesPtr(mesh)[0] = WyLine{{3, 4}};
    // The material groups built before (the vertex indices drawn) are
    // built again with the new numbers.
    ASSERT_EQ(1, WyMesh_GetMaterialCount(mesh));
    ASSERT_EQ(1, WyMesh_DeleteIsolatedVertices(mesh));
    WyMeshDesc d{};
    WyMesh_GetMeshDesc(mesh, &d);
    // The flags are read before the material count is asked for again, since that call builds the
    // groups and changes the flags.
    EXPECT_EQ(0u, d.Flags & 0x5);
    ASSERT_EQ(1, WyMesh_GetMaterialCount(mesh));
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1}), static_cast<WyMesh*>(mesh)->groups[0].indices);
    ASSERT_EQ(4, WyMesh_GetVertexCount(mesh));
    f = WyMesh_GetFacesPtr(mesh);
    EXPECT_EQ(0, f[0].V[0]);
    EXPECT_EQ(2, f[0].V[1]);
    EXPECT_EQ(1, f[0].V[2]);
    EXPECT_EQ(3.0f, Vertices()[2].Position.x);
    EXPECT_EQ(2, WyMesh_GetLinesPtr(mesh)[0].V[0]);
    EXPECT_EQ(3, WyMesh_GetLinesPtr(mesh)[0].V[1]);
    EXPECT_EQ(4.0f, Vertices()[3].Position.x);
    EXPECT_EQ(0, WyMesh_DeleteIsolatedVertices(nullptr));
}

TEST_F(Wy3DMesh, FacesNamingMissingVerticesLeaveTheMeshAlone) {
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
    ASSERT_EQ(1, WyMesh_SetFaceCount(mesh, 1));
    WyFace* f = WyMesh_GetFacesPtr(mesh);
    f[0].V[0] = 0;
    f[0].V[1] = 1;
    // Faces are written straight into the array, so nothing stops an index past the 3 vertices
    // here; the call below has to find it.
    f[0].V[2] = 40000;
    // Vertex 2 is named by no face and would otherwise go. The refusal comes before anything is
    // removed, so the count stays 3.
    EXPECT_EQ(0, WyMesh_DeleteIsolatedVertices(mesh));
    EXPECT_EQ(3, WyMesh_GetVertexCount(mesh));
}

TEST_F(Wy3DMesh, BoundsOfOneVertexAndOfMany) {
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 1));
    Vertices()[0].Position = WyVector(1, 2, 3);
    WyBbox box;
    ASSERT_EQ(1, WyMesh_GetLocalBox(mesh, &box));
    EXPECT_EQ(WyVector(1, 2, 3), box.Max);
    EXPECT_EQ(WyVector(1, 2, 3), box.Min);
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 2));  // stale bounds are recomputed
    // This is written after the count was set, so the bounds have to be worked out when they are
    // asked for and not when the count changes.
    Vertices()[1].Position = WyVector(-1, 2, 3);
    ASSERT_EQ(1, WyMesh_GetLocalBox(mesh, &box));
    EXPECT_EQ(WyVector(1, 2, 3), box.Max);
    EXPECT_EQ(WyVector(-1, 2, 3), box.Min);
    // The radius reaches from the barycentre to the farthest vertex.
    EXPECT_EQ(WyVector(0, 2, 3), static_cast<WyMesh*>(mesh)->GetBaryCenter());
    // The barycentre is the mean of the positions, x = (1 - 1) / 2 = 0, and both vertices lie 1
    // away from it.
    EXPECT_FLOAT_EQ(1.0f, static_cast<WyMesh*>(mesh)->GetRadius());
    // The first vertex counts like the others, farthest or not.
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
    // The mean x is (4 + 0 - 1) / 3 = 1, which puts the vertices 3, 1 and 2 away. The farthest is
    // the first, so a search that began at the second would answer 2.
    const WyVector far[] = {{4, 0, 0}, {0, 0, 0}, {-1, 0, 0}};
    for (int i = 0; i < 3; ++i) Vertices()[i].Position = far[i];
    EXPECT_EQ(WyVector(1, 0, 0), static_cast<WyMesh*>(mesh)->GetBaryCenter());
    EXPECT_FLOAT_EQ(3.0f, static_cast<WyMesh*>(mesh)->GetRadius());
}

// A prelit mesh is transparent when one vertex colour is not fully opaque.
TEST_F(Wy3DMesh, PrelitVertexAlphaMakesTheMeshTransparent) {
    auto* m = static_cast<WyMesh*>(mesh);
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
    // Alpha is the top byte of the colour word: 0xFF is opaque, and the 0xFE used below is the
    // smallest step away from it.
    for (int i = 0; i < 3; ++i) Vertices()[i].Color() = 0xFF808080u;
    m->flags |= WYMESH_PRELIT;
    wy3d::SetTransparencyChanged(false);
    EXPECT_FALSE(m->IsTransparent());
    Vertices()[1].Color() = 0xFE808080u;
    // Dropping this flag has the mesh look at the colours again instead of giving its earlier
    // answer.
    m->flags &= ~WYMESH_TRANSPARENCYKNOWN;
    EXPECT_TRUE(m->IsTransparent());
    // Lit, the colour words are normals: they say nothing of transparency.
    m->flags &= ~(WYMESH_PRELIT | WYMESH_TRANSPARENCYKNOWN);
    // Vertex 1 still holds the 0xFE word, so the answer can change only because the words are no
    // longer read as colours.
    EXPECT_FALSE(m->IsTransparent());
}

// Pre writes the argument of each call here, and g_calls is the next free entry. A test sets
// g_calls to 0 before it renders, and at most 8 calls may follow, since Pre does not check the
// end.
int g_order[8];
int g_calls = 0;
// Serves as callback before, during and after the render; the small integer passed as its argument
// tells the three apart.
void Pre(WyDevice*, WyMoveable*, WyMesh*, void* arg) { g_order[g_calls++] = int(reinterpret_cast<intptr_t>(arg)); }

TEST_F(Wy3DMesh, CallbacksRunInOrderAndLeaveByFunctionAndArgument) {
    // The two lists answer differently when empty: removal before the render gives 1, removal
    // after it gives 0. A 1 from the first is thus no proof that an entry was there.
    EXPECT_EQ(1, WyMesh_RemovePreRenderCallBack(mesh, &Pre, nullptr));   // empty list
    EXPECT_EQ(0, WyMesh_RemovePostRenderCallBack(mesh, &Pre, nullptr));  // empty list
    EXPECT_EQ(0, WyMesh_AddPreRenderCallBack(mesh, nullptr, nullptr));
    ASSERT_EQ(1, WyMesh_AddPreRenderCallBack(mesh, &Pre, reinterpret_cast<void*>(1)));
    // An entry is known by its function and argument together, so the same pair is refused a
    // second time.
    EXPECT_EQ(0, WyMesh_AddPreRenderCallBack(mesh, &Pre, reinterpret_cast<void*>(1)));
    ASSERT_EQ(1, WyMesh_SetRenderCallBack(mesh, &Pre, reinterpret_cast<void*>(2)));
    ASSERT_EQ(1, WyMesh_AddPostRenderCallBack(mesh, &Pre, reinterpret_cast<void*>(3)));
    EXPECT_EQ(0, WyMesh_SetRenderCallBack(mesh, nullptr, nullptr));
    g_calls = 0;
    EXPECT_EQ(1, WyMesh_Render(mesh, nullptr, nullptr));
    ASSERT_EQ(3, g_calls);
    EXPECT_EQ(1, g_order[0]);
    EXPECT_EQ(2, g_order[1]);
    EXPECT_EQ(3, g_order[2]);
    EXPECT_EQ(1, WyMesh_RemovePostRenderCallBack(mesh, &Pre, reinterpret_cast<void*>(3)));
    EXPECT_EQ(0, WyMesh_RemovePostRenderCallBack(mesh, &Pre, reinterpret_cast<void*>(3)));
    // Clearing everything removes the render callback too.
    Wy3DClearAll();
    g_calls = 0;
    // The callbacks with arguments 1 and 2 were still in place before the clearing; neither may
    // run now, although the mesh itself can still be rendered.
    WyMesh_Render(mesh, nullptr, nullptr);
    EXPECT_EQ(0, g_calls);
}

TEST_F(Wy3DMesh, MaterialGroupsFollowFirstAppearance) {
    WyObject* a = Material("a");
    WyObject* b = Material("b");
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
    ASSERT_EQ(1, WyMesh_SetFaceCount(mesh, 4));
    WyFace* f = WyMesh_GetFacesPtr(mesh);
    f[0].Material = reinterpret_cast<WyMaterial*>(b);
    f[1].Material = nullptr;
    f[2].Material = reinterpret_cast<WyMaterial*>(a);
    f[3].Material = reinterpret_cast<WyMaterial*>(b);
    // The faces b, none, a, b give three groups, because the last face joins the first group.
    ASSERT_EQ(3, WyMesh_GetMaterialCount(mesh));
    EXPECT_EQ(reinterpret_cast<WyMaterial*>(b), WyMesh_GetMaterial(mesh, 0));
    // Faces without a material form a group of their own, so null here is a real answer. Position
    // 3 is past the end and gives null as well; only the count tells the two apart.
    EXPECT_EQ(nullptr, WyMesh_GetMaterial(mesh, 1));
    EXPECT_EQ(reinterpret_cast<WyMaterial*>(a), WyMesh_GetMaterial(mesh, 2));
    EXPECT_EQ(nullptr, WyMesh_GetMaterial(mesh, 3));
}

// The materials answered by position are those of the groups built last,
// whichever layout of faces came before and however the mesh learnt of the
// change (face count, vertex count, data changed), and a copy's its own.
TEST_F(Wy3DMesh, MaterialsByPositionFollowEveryRebuildOfTheGroups) {
    WyMaterial* a = reinterpret_cast<WyMaterial*>(Material("a"));
    WyMaterial* b = reinterpret_cast<WyMaterial*>(Material("b"));
    using Layout = std::vector<WyMaterial*>;
    // Each layout's faces, and the groups' materials in first appearance.
    const std::vector<std::pair<Layout, Layout>> layouts = {
        {{a}, {a}}, {{b, a}, {b, a}},       {{}, {}}, {{nullptr, a}, {nullptr, a}}, {{a, a, b}, {a, b}},
        {{b}, {b}}, {{nullptr}, {nullptr}},
    };
    // Also asks one position past the last group and position -1, which must both give null. A
    // failed ASSERT leaves this lambda only, and the test goes on.
    const auto expect = [](WyObject* m, const Layout& groups) {
        ASSERT_EQ(static_cast<int>(groups.size()), WyMesh_GetMaterialCount(m));
        for (int i = 0; i < static_cast<int>(groups.size()); ++i) EXPECT_EQ(groups[i], WyMesh_GetMaterial(m, i)) << i;
        EXPECT_EQ(nullptr, WyMesh_GetMaterial(m, static_cast<int>(groups.size())));
        EXPECT_EQ(nullptr, WyMesh_GetMaterial(m, -1));
    };
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
    // The three passes differ in how the mesh hears of new faces: 0 sets the face count every
    // time, 1 sets the vertex count, 2 calls WyMesh_DataChanged.
    for (int how = 0; how < 3; ++how) {
        for (const auto& [faces, groups] : layouts) {
            SCOPED_TRACE(std::to_string(how) + ": " + std::to_string(faces.size()) + " faces");
            // In passes 1 and 2 the face count is set only if it differs, so that between layouts
            // of equal size, such as {b} and {nullptr}, the news comes by the other route alone.
            if (how == 0 || WyMesh_GetFaceCount(mesh) != static_cast<int>(faces.size())) {
                ASSERT_EQ(1, WyMesh_SetFaceCount(mesh, static_cast<int>(faces.size())));
            }
            WyFace* f = WyMesh_GetFacesPtr(mesh);
            for (size_t i = 0; i < faces.size(); ++i) {
                f[i].V[0] = 0;
                f[i].V[1] = 1;
                f[i].V[2] = 2;
                f[i].Material = faces[i];
            }
            if (how == 1) {
                // The count is 3 already; setting the same value must still make the groups out of
                // date.
                ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 3));
            } else if (how == 2) {
                WyMesh_DataChanged(mesh);
            }
            expect(mesh, groups);
            WyObject* copy = nullptr;
            // The copy is made after the mesh has built its groups, and it has to answer from its
            // own.
            ASSERT_EQ(1, Wy3DCreateCopy(nullptr, mesh, &copy));
            expect(copy, groups);
            ASSERT_EQ(1, Wy3DDeleteObject(copy));
        }
    }
}

TEST_F(Wy3DMesh, CopyDuplicatesArraysButNotChannelMaterials) {
    WyObject* m = Material("m");
    ASSERT_EQ(1, WyMesh_SetVertexCount(mesh, 2));
    Vertices()[1].Position = WyVector(5, 6, 7);
    WyMesh_AddChannel(mesh, m, 0);
    WyObject* copy = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("copy", mesh, &copy));
    EXPECT_EQ(2, WyMesh_GetVertexCount(copy));
    int stride;
    auto* v = static_cast<WyVertex*>(WyMesh_GetPositionsPtr(copy, &stride));
    // The copy's vertices must lie in an array of its own, or writing to one mesh would change the
    // other.
    EXPECT_NE(Vertices(), v);
    EXPECT_EQ(WyVector(5, 6, 7), v[1].Position);
    WyChannelDesc cd{};
    ASSERT_EQ(1, WyMesh_GetChannelDesc(copy, 0, &cd));
    // The channel itself is copied, since its record can be read, but without its material;
    // whoever copies a mesh sets that again.
    EXPECT_EQ(nullptr, cd.Material);
    // The copy builds its own material groups.
    EXPECT_EQ(0, WyMesh_GetMaterialCount(mesh));  // no faces: no group, but built
    WyObject* again = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("again", mesh, &again));
    WyMeshDesc source{}, copied{};
    WyMesh_GetMeshDesc(mesh, &source);
    WyMesh_GetMeshDesc(again, &copied);
    EXPECT_NE(0u, source.Flags & WYMESH_OPTIMIZED);
    // Asking for the count set WYMESH_OPTIMIZED on the source. The copy takes every other flag but
    // not this one, because its groups are not built yet.
    EXPECT_EQ(source.Flags & ~WYMESH_OPTIMIZED, copied.Flags);
}

}  // namespace
