// Meshes with materials: face groups in chunks, channels, deletion.
#include "MeshTestSupport.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzBehavior.h"

namespace meshtest {
namespace {

QzMaterial* NewMaterial(const char* name) {
    // The cast is needed because CreateQzMaterial takes a pointer to non-const char.
    QzMaterial* m = CreateQzMaterial(const_cast<char*>(name));
    EXPECT_NE(m, nullptr);
    return m;
}

// Follows five faces through a save and a load. The chunk is first read word by word to pin its
// layout, then loaded into a second mesh to see the order in which the faces come back.
TEST_F(MeshTest, FacesAreSavedGroupedByMaterial) {
    QzMaterial* a = NewMaterial("A");
    QzMaterial* b = NewMaterial("B");
    QzMesh* m = NewMesh();
    ASSERT_EQ(m->SetVertexCount(3), QZ_OK);
    ASSERT_EQ(m->SetFaceCount(5), QZ_OK);
    // Materials are interleaved and one face has none, so that saving must really regroup and must
    // keep the bare face.
    QzMaterial* order[5] = {a, b, a, nullptr, b};
    for (int f = 0; f < 5; ++f) {
        m->SetFaceVertexIndex(f, 0, 1, 2);
        m->SetFaceEdgeFlags(f, f);  // tells the faces apart after regrouping
        m->SetFaceMaterial(f, order[f]);
    }
    for (int f = 0; f < 5; ++f) EXPECT_EQ(m->GetFaceMaterial(f), order[f]);

    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    ASSERT_NE(c, nullptr);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(QZMESH_CHUNK_FACES));
    // The face section opens with the total number of faces and then the number of groups: 5 faces
    // in 3 groups, the third for faces without material.
    EXPECT_EQ(c->ReadInt(), 5);
    EXPECT_EQ(c->ReadInt(), 3);
    // Here the groups come in the order in which their material first appears, at faces 0, 1 and
    // 3. The id 0 stands for no material, and n says how many entries of faces count, so the
    // second 0 of the last group is unused.
    const struct {
        QZ_ID id;
        int faces[2];
        int n;
    } groups[] = {{a->GetID(), {0, 2}, 2}, {b->GetID(), {1, 4}, 2}, {0, {3, 0}, 1}};
    for (const auto& g : groups) {
        EXPECT_EQ(c->ReadObjectID(), g.id);
        ASSERT_EQ(c->ReadInt(), g.n);
        for (int k = 0; k < g.n; ++k) {
            // A face takes two words of two 16-bit halves, low half first: corners 0 and 1 make
            // 0x00010000, then corner 2 and the edge flags. Face 4 gives 0x00040002.
            EXPECT_EQ(c->ReadDword(), 0x00010000u);
            EXPECT_EQ(c->ReadDword(), 2u | (static_cast<std::uint32_t>(g.faces[k]) << 16));
        }
    }

    QzMesh* r = NewMesh("read");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    // Loading keeps the order of the groups, so face numbers change: old faces 0, 2, 1, 4, 3
    // become 0 to 4. Code that holds face indices cannot rely on them across a save.
    QzMaterial* reread[5] = {a, a, b, b, nullptr};
    const int edge[5] = {0, 2, 1, 4, 3};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(r->GetFaceMaterial(f), reread[f]) << f;
        EXPECT_EQ(r->GetFaceEdgeFlags(f), edge[f]) << f;
    }
    DeleteQzStateChunk(c);

    QzObjectArray* list = CreateQzObjectArray();
    EXPECT_EQ(r->ComputeMaterialList(nullptr), -1);
    EXPECT_EQ(r->ComputeMaterialList(list), 0);
    // Only a and b are listed; the face without material adds no entry.
    EXPECT_EQ(list->GetCount(), 2);
    DeleteQzObjectArray(list);
    EXPECT_EQ(r->Notify(QZNOTIFY_ISUSED, a->GetID(), 0), 1);
}

TEST_F(MeshTest, ChannelsTravelInChunks) {
    QzMaterial* a = NewMaterial("A");
    QzMaterial* b = NewMaterial("B");
    QzMesh* m = NewMesh();
    ASSERT_EQ(m->SetVertexCount(2), QZ_OK);
    // AddChannel returns the new channel's index, counted up from 0. Later calls address the
    // channel by this number.
    int ia = m->AddChannel(a, 1);
    int ib = m->AddChannel(b, 0);
    ASSERT_EQ(ia, 0);
    ASSERT_EQ(ib, 1);
    EXPECT_EQ(m->GetChannelByMaterial(b), 1);
    EXPECT_EQ(m->GetChannelByMaterial(nullptr), -1);
    // Source and destination get different values, so that swapping them in the chunk would show.
    m->SetChannelSourceBlend(1, 5);
    m->SetChannelDestBlend(1, 6);
    m->ActivateChannel(1, 0);
    // The last argument selects the channel; without it the call sets the mesh's own coordinates.
    m->SetVertexTextureCoordinates(1, 0.5f, 0.25f, 1);
    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    QzMesh* r = NewMesh("read");
    r->AddChannel(b, 0);  // replaced by the chunk's channels
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    ASSERT_EQ(r->GetChannelCount(), 2);
    EXPECT_EQ(r->GetChannelMaterial(0), a);
    EXPECT_EQ(r->GetChannelMaterial(1), b);
    EXPECT_EQ(r->GetChannelSourceBlend(1), 5);
    EXPECT_EQ(r->GetChannelDestBlend(1), 6);
    EXPECT_EQ(r->IsChannelActive(1), 0);
    float u = 0, v = 0;
    r->GetVertexTextureCoordinates(1, &u, &v, 1);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 0.25f);
    DeleteQzStateChunk(c);
    // Later channels move down to close the gap: b was channel 1 and is now channel 0, so a kept
    // index may name another channel after a removal.
    r->RemoveChannel(0);
    EXPECT_EQ(r->GetChannelCount(), 1);
    EXPECT_EQ(r->GetChannelMaterial(0), b);
}

// The mesh's list of materials, read once, follows every later change of a
// face's material and a material given to all faces.
TEST_F(MeshTest, TheMaterialListFollowsEachFaceChange) {
    QzMaterial* a = NewMaterial("A");
    QzMaterial* b = NewMaterial("B");
    QzMesh* m = NewMesh();
    ASSERT_EQ(m->SetVertexCount(3), QZ_OK);
    ASSERT_EQ(m->SetFaceCount(2), QZ_OK);
    for (int f = 0; f < 2; ++f) {
        m->SetFaceVertexIndex(f, 0, 1, 2);
        m->SetFaceMaterial(f, a);
    }
    // This first read comes before the changes on purpose: from here on a list made once and not
    // refreshed would give wrong answers.
    ASSERT_EQ(m->GetMaterialCount(), 1);
    EXPECT_EQ(m->GetMaterial(0), a);
    // Face 0 still wears a, so b is added behind it and a keeps its place.
    m->SetFaceMaterial(1, b);
    ASSERT_EQ(m->GetMaterialCount(), 2);
    EXPECT_EQ(m->GetMaterial(0), a);
    EXPECT_EQ(m->GetMaterial(1), b);
    // No face wears a any longer, so it leaves the list and b moves to the front.
    m->ApplyGlobalMaterial(b);
    ASSERT_EQ(m->GetMaterialCount(), 1);
    EXPECT_EQ(m->GetMaterial(0), b);
}

TEST_F(MeshTest, DeletingAMaterialClearsItsFacesAndChannels) {
    QzMaterial* a = NewMaterial("A");
    QzMaterial* b = NewMaterial("B");
    QzMesh* m = NewMesh();
    ASSERT_EQ(m->SetVertexCount(3), QZ_OK);
    ASSERT_EQ(m->SetFaceCount(3), QZ_OK);
    m->SetFaceMaterial(0, a);
    m->SetFaceMaterial(1, b);
    m->SetFaceMaterial(2, a);
    // The material is used in two ways, by faces 0 and 2 and by a channel, so its deletion has to
    // clear both.
    m->AddChannel(a, 0);
    ASSERT_EQ(QzDestroyObject(a), QZ_OK);
    EXPECT_EQ(m->GetFaceMaterial(0), nullptr);
    EXPECT_EQ(m->GetFaceMaterial(1), b);
    EXPECT_EQ(m->GetFaceMaterial(2), nullptr);
    // The channel itself survives the deletion and only loses its material. Channel indices
    // therefore stay valid.
    ASSERT_EQ(m->GetChannelCount(), 1);
    EXPECT_EQ(m->GetChannelMaterial(0), nullptr);
    // A channel without material still goes when a chunk is read.
    QzMesh* empty = NewMesh("empty");
    // The state of an empty mesh holds no channels, and reading it replaces those of the target.
    QzStateChunk* c = empty->SaveState(0xFFFFFFFFu);
    ASSERT_EQ(m->ReadState(c), QZ_OK);
    EXPECT_EQ(m->GetChannelCount(), 0);
    DeleteQzStateChunk(c);
}

TEST_F(MeshTest, SceneMembershipTakesTheMaterialsAlong) {
    // dependencies is passed on to AddToScene and RemoveFromScene; materialJoins says whether the
    // face's material must enter the scene with the mesh.
    struct Case {
        int dependencies;
        bool materialJoins;
    };
    for (const Case& k : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(k.dependencies);
        QzScene* scene = CreateQzScene("scene");
        ASSERT_NE(scene, nullptr);
        QzMaterial* a = NewMaterial("A");
        QzMesh* m = NewMesh();
        ASSERT_EQ(m->SetVertexCount(3), QZ_OK);
        ASSERT_EQ(m->SetFaceCount(1), QZ_OK);
        m->SetFaceVertexIndex(0, 0, 1, 2);
        m->SetFaceMaterial(0, a);
        m->AddToScene(scene, k.dependencies);
        EXPECT_NE(m->IsInScene(scene, nullptr), 0);
        EXPECT_EQ(a->IsInScene(scene, nullptr) != 0, k.materialJoins);
        // Leaves with the same dependencies value it joined with. In both cases neither the mesh
        // nor the material may remain in the scene.
        m->RemoveFromScene(scene, k.dependencies);
        EXPECT_EQ(m->IsInScene(scene, nullptr), 0);
        EXPECT_EQ(a->IsInScene(scene, nullptr), 0);
        m->AddToScene(nullptr, 1);  // nothing happens
    }
}

// Materials sharing a texture take it into a scene as one more reference
// each: it leaves with the last of them, and its own scripts stay out.
TEST_F(MeshTest, MaterialsTakeTheirTextureAlongByReference) {
    QzScene* scene = CreateQzScene("scene");
    ASSERT_NE(scene, nullptr);
    QzTexture* t = CreateQzTexture(const_cast<char*>("wood"));
    ASSERT_NE(t, nullptr);
    QzBehavior* script = CreateQzBehavior("texture script");
    ASSERT_NE(script, nullptr);
    // The script hangs on the texture so that the test can tell a plain reference from a full
    // entry, which would bring the object's scripts along.
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCompatibleClassID(QZCID_BEOBJECT);
    ASSERT_EQ(t->AddScript(script), QZ_OK);
    QzMaterial* a = NewMaterial("A");
    QzMaterial* b = NewMaterial("B");
    a->SetTexture(t);
    b->SetTexture(t);
    // The scene now holds the texture twice, once for each material, though it is one object.
    a->AddToScene(scene, 1);
    b->AddToScene(scene, 1);
    EXPECT_NE(t->IsInScene(scene, nullptr), 0);
    EXPECT_EQ(script->IsInScene(scene, nullptr), 0) << "the texture alone is referenced";
    // Gives back one of the two references. Removing the texture outright here would take it from
    // b, which is still in the scene.
    a->RemoveFromScene(scene, 1);
    EXPECT_NE(t->IsInScene(scene, nullptr), 0) << "B still holds it";
    b->RemoveFromScene(scene, 1);
    EXPECT_EQ(t->IsInScene(scene, nullptr), 0);
    // Starts from a scene that the texture has left, so finding it there again could only come
    // from this call.
    a->AddToScene(scene, 0);
    EXPECT_EQ(t->IsInScene(scene, nullptr), 0) << "without dependencies the texture stays out";
}

}  // namespace
}  // namespace meshtest
