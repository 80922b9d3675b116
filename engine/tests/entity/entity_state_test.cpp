/*
 * Checks that an entity's state survives being written to a chunk and read back. SaveState writes
 * the sections its flags ask for and ReadState applies them; Save and Load handle the entity as a
 * whole and leave out what it does not have. The caller deletes each chunk, and calls StartRead
 * before seeking identifiers in it. Copies made by CreateCopy and the kept matrix of the last
 * frame are covered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EntityTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"

namespace {

class EntityState : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    entitytest::Engine engine_;
};

// A section's identifier is the same bit as the SaveState flag that requests it, so one table
// serves both and flags & id tells whether a section is due.
constexpr std::uint32_t kIds[] = {0x80000, 0x4000, 0x8000, 0x10000, 0x20000};

}  // namespace

TEST_F(EntityState, SaveStateWritesExactlyTheFlaggedIdentifiers) {
    // This entity has no parent and no mesh, yet each requested section must be there: SaveState
    // follows its flags, not the entity's contents.
    Qz3dEntity* e = CreateQz3dEntity("e");
    const std::uint32_t sets[] = {0,
                                  0x80000,
                                  0x4000,
                                  0x8000,
                                  0x10000,
                                  0x20000,
                                  0x4000 | 0x20000,
                                  0x80000 | 0x8000 | 0x10000,
                                  0x80000 | 0x4000 | 0x8000 | 0x10000 | 0x20000};
    for (std::uint32_t flags : sets) {
        QzStateChunk* c = e->SaveState(flags);
        ASSERT_NE(c, nullptr);
        c->StartRead();
        for (std::uint32_t id : kIds)
            EXPECT_EQ(c->SeekIdentifier(id) != 0, (flags & id) != 0) << std::hex << flags << " " << id;
        DeleteQzStateChunk(c);
    }
    QzDestroyObject(e);
}

TEST_F(EntityState, StateRoundTripRestoresMatrixFlagsAndMeshes) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzMesh* m = CreateQzMesh("m");
    e->SetCurrentMesh(m, 1);
    e->SetPosition(1.0f, 2.0f, 3.0f);
    e->SetFlags(0x20 | 0x400);
    WyMatrix saved;
    e->GetWorldMatrix(saved);
    QzStateChunk* c = e->SaveState(0x4000 | 0x10000 | 0x20000);
    ASSERT_NE(c, nullptr);
    e->SetPosition(9.0f, 9.0f, 9.0f);
    e->SetFlags(0);
    // With 0 as second argument the mesh stays in the list and only stops being current. Position,
    // flags and current mesh now all differ from the chunk, so the read has to restore each.
    e->SetCurrentMesh(nullptr, 0);
    EXPECT_EQ(e->ReadState(c), QZ_OK);
    WyMatrix back;
    e->GetWorldMatrix(back);
    EXPECT_EQ(back, saved);
    EXPECT_EQ(e->GetFlags(), 0x20u | 0x400u);
    EXPECT_EQ(e->GetMoveableFlags() & 0x2u, 0x2u);
    // Frustum results and the other per-frame bits never come back from a chunk.
    e->SetMoveableFlags(0x1 | 0x2 | 0x8 | 0xE14);
    QzStateChunk* transient = e->SaveState(0x10000);
    ASSERT_NE(transient, nullptr);
    e->ReadState(transient);
    // The bits of 0xE14 were set when the chunk was saved and must be gone after the read, while
    // 0x1, 0x2 and 0x8 stay. 0x40000 is masked out because it depends on how the entity was
    // placed.
    EXPECT_EQ(e->GetMoveableFlags() & ~0x40000u, 0x1u | 0x2u | 0x8u);
    DeleteQzStateChunk(transient);
    EXPECT_EQ(e->GetCurrentMesh(), m);
    EXPECT_EQ(e->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(c);
    QzDestroyObject(e);
    QzDestroyObject(m);
}

TEST_F(EntityState, ReadStateWithoutParentDetaches) {
    Qz3dEntity* p = CreateQz3dEntity("p");
    Qz3dEntity* e = CreateQz3dEntity("e");
    // Saved before the entity has a parent and without asking for 0x8000, so the chunk has no
    // parent section. Reading it later means "no parent", not "leave the parent alone".
    QzStateChunk* noParent = e->SaveState(0x10000);
    ASSERT_EQ(e->SetParent(p, 1), 1);
    QzStateChunk* withParent = e->SaveState(0x8000);
    // Detached first, so that the parent found after the read can only come from the chunk.
    e->SetParent(nullptr, 1);
    e->ReadState(withParent);
    EXPECT_EQ(e->GetParent(), p);
    e->ReadState(noParent);
    EXPECT_EQ(e->GetParent(), nullptr);
    // The parent's side of the link has to go as well.
    EXPECT_EQ(p->GetChildrenCount(), 0);
    DeleteQzStateChunk(noParent);
    DeleteQzStateChunk(withParent);
    QzDestroyObject(e);
    QzDestroyObject(p);
}

TEST_F(EntityState, CreateCopyTargets) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzMesh* m = CreateQzMesh("m");
    e->SetCurrentMesh(m, 1);
    e->SetPosition(4.0f, 5.0f, 6.0f);
    e->Show(0);

    QzObject* exact = CreateQz3dEntity("exact");
    QzObject* target = exact;
    // CreateCopy only makes new objects: a target that already points to something is refused,
    // even an entity of the exact class. The pointer must start as null, as fresh does below.
    EXPECT_EQ(e->CreateCopy(nullptr, &target), QZERR_INVALIDPARAMETER);
    QzObject* mesh = m;
    EXPECT_EQ(e->CreateCopy(nullptr, &mesh), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(e->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);

    QzObject* fresh = nullptr;
    char name[] = "copy";
    ASSERT_EQ(e->CreateCopy(name, &fresh), QZ_OK);
    auto* c = static_cast<Qz3dEntity*>(fresh);
    EXPECT_EQ(c->GetClassID(), QZCID_3DENTITY);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_EQ(c->GetCurrentMesh(), m);  // meshes are shared
    // The copy has a moveable of its own, so moving one entity leaves the other in place, while
    // the mesh is the same object for both.
    EXPECT_NE(c->GetWyMoveable(), e->GetWyMoveable());
    WyVector pos;
    c->GetPosition(&pos);
    EXPECT_FLOAT_EQ(pos.x, 4.0f);
    EXPECT_FLOAT_EQ(pos.z, 6.0f);
    QzDestroyObject(fresh);
    QzDestroyObject(exact);
    QzDestroyObject(e);
    QzDestroyObject(m);
}

TEST_F(EntityState, FileChunkWritesWhatTheEntityHasAndLoadsItBack) {
    Qz3dEntity* p = CreateQz3dEntity("p");
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzMesh* m = CreateQzMesh("m");
    e->SetCurrentMesh(m, 1);
    e->SetPosition(7.0f, 8.0f, 9.0f);
    e->SetFlags(0x20 | 0x2000);

    QzStateChunk* alone = e->Save(nullptr, 0);
    ASSERT_NE(alone, nullptr);
    alone->StartRead();
    for (std::uint32_t id : {0x80000u, 0x4000u, 0x10000u, 0x20000u}) EXPECT_NE(alone->SeekIdentifier(id), 0) << id;
    EXPECT_EQ(alone->SeekIdentifier(0x8000), 0);  // no parent
    // The entity flag 0x2000 set above is unrelated to the chunk identifier 0x2000: the flag is
    // on, but without animations the section is missing.
    EXPECT_EQ(alone->SeekIdentifier(0x2000), 0);  // no animations
    DeleteQzStateChunk(alone);

    e->SetParent(p, 1);
    // A file chunk's animations are object animations: another object in
    // their list is dropped when the chunk is read.
    e->AddAnimation(CreateQzObjectAnimation("walk"));
    WyMatrix saved;
    e->GetWorldMatrix(saved);
    QzStateChunk* c = e->Save(nullptr, 0);
    ASSERT_NE(c, nullptr);
    c->StartRead();
    EXPECT_NE(c->SeekIdentifier(0x8000), 0);
    EXPECT_NE(c->SeekIdentifier(0x2000), 0);

    // The chunk refers to mesh and parent instead of holding copies, so f ends up with the very
    // same m and p. Both must still exist when Load runs.
    Qz3dEntity* f = CreateQz3dEntity("f");
    EXPECT_EQ(f->Load(c), QZ_OK);
    EXPECT_EQ(f->GetCurrentMesh(), m);
    EXPECT_EQ(f->GetParent(), p);
    EXPECT_EQ(f->GetAnimationCount(), 1);
    EXPECT_EQ(f->GetFlags(), 0x20u | 0x2000u);
    WyMatrix loaded;
    f->GetWorldMatrix(loaded);
    EXPECT_EQ(loaded, saved);
    DeleteQzStateChunk(c);
    QzDestroyObject(f);

    // A list whose animations are all gone reads as no list: the entity
    // takes new animations afterwards.
    QzObjectAnimation* gone = CreateQzObjectAnimation("gone");
    Qz3dEntity* g = CreateQz3dEntity("g");
    g->AddAnimation(gone);
    c = g->Save(nullptr, 0);
    ASSERT_NE(c, nullptr);
    // The animation has to die between Save and Load, so that the chunk names an object that can
    // no longer be found.
    QzDestroyObject(gone);
    Qz3dEntity* h = CreateQz3dEntity("h");
    EXPECT_EQ(h->Load(c), QZ_OK);
    EXPECT_EQ(h->GetAnimationCount(), 0);
    QzObjectAnimation* run = CreateQzObjectAnimation("run");
    h->AddAnimation(run);
    EXPECT_EQ(h->GetAnimationCount(), 1);
    EXPECT_EQ(h->GetAnimation(0), run);
    DeleteQzStateChunk(c);
    QzDestroyObject(h);
    QzDestroyObject(run);
    QzDestroyObject(g);
    QzDestroyObject(e);
    QzDestroyObject(p);
    QzDestroyObject(m);
}

TEST_F(EntityState, LastFrameMatrixIsKeptOnlyWithItsFlag) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    e->SetPosition(1.0f, 0.0f, 0.0f);
    WyMatrix m;
    // Without flag 0x1000 this call keeps nothing.
    e->KeepLastFrameMatrix();
    EXPECT_EQ(e->GetLastFrameMatrix(m), 0);
    e->SetFlags(0x20 | 0x1000);
    e->KeepLastFrameMatrix();
    ASSERT_EQ(e->GetLastFrameMatrix(m), 1);
    // Row 3 of the matrix holds the translation, so this is the x position set above.
    EXPECT_FLOAT_EQ(m[3][0], 1.0f);
    e->SetFlags(0x20);  // without the flag the kept matrix goes
    EXPECT_EQ(e->GetLastFrameMatrix(m), 0);
    QzDestroyObject(e);
}
