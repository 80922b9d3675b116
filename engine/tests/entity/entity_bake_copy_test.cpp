/*
 * Exercises three things on entities: baking the world matrix into mesh vertices, copying through
 * a QzCopyContext, and the size that Notify reports. Copy reads its flags, target and callback
 * from the context and hands the result back through ctx.target, so each case fills a new context.
 * The tests own what they create and what a copy creates, and destroy it before the fixture's
 * engine goes.
 */
#include <gtest/gtest.h>

#include "EntityTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace {

// The engine is a member, so gtest gives each test a new one, and it outlives the objects the test
// body destroys.
class EntityBakeCopy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    entitytest::Engine engine_;
};

// The caller must destroy the mesh. A prelit one gets a different colour per vertex, 0xFF102030 to
// 0xFF102032, so swapped colours would show.
QzMesh* Triangle(const char* name, WYMESH_LITMODE mode) {
    QzMesh* m = CreateQzMesh(name);
    m->SetLitMode(mode);
    m->SetVertexCount(3);
    const WyVector p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        m->SetVertexPosition(i, &p[i]);
        if (mode == WYMESH_PRELITMODE) m->SetVertexColor(i, 0xFF102030u + i);
    }
    return m;
}

}  // namespace

TEST_F(EntityBakeCopy, BakingMovesVerticesAndSparesPrelitColours) {
    for (WYMESH_LITMODE mode : {WYMESH_PRELITMODE, WYMESH_LITMODE_LIT}) {
        Qz3dEntity* e = CreateQz3dEntity("e");
        QzMesh* m = Triangle("t", mode);
        e->SetCurrentMesh(m, 1);
        e->SetPosition(10.0f, 0.0f, 0.0f);
        // The turn is about the entity's own position, set just before: vertex (1,0,0) becomes
        // (0,1,0) and lands at (10,1,0). A turn about the world origin would give (0,11,0).
        e->Rotate(0.0f, 0.0f, 1.0f, 1.5707964f);  // x becomes y
        WyVector n0;
        if (mode == WYMESH_LITMODE_LIT) {
            const WyVector n(1, 0, 0);
            m->SetVertexNormal(0, &n);
        }
        e->TransformVertices(nullptr);
        WyVector p1;
        m->GetVertexPosition(1, &p1);
        EXPECT_NEAR(p1.x, 10.0f, 1e-4f);
        EXPECT_NEAR(p1.y, 1.0f, 1e-4f);
        if (mode == WYMESH_PRELITMODE) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(m->GetVertexColor(i), 0xFF102030u + i);
        } else {
            m->GetVertexNormal(0, &n0);
            // A normal is a direction: it turns from x to y but must not pick up the 10 units of
            // translation.
            EXPECT_NEAR(n0.x, 0.0f, 1e-4f);
            EXPECT_NEAR(n0.y, 1.0f, 1e-4f);
        }
        WyMatrix w;
        e->GetWorldMatrix(w);
        // The vertices now hold the move, so the matrix has to be the identity, or the mesh would
        // be moved twice.
        EXPECT_EQ(w, WyMatrix());
        QzDestroyObject(e);
        QzDestroyObject(m);
    }
}

TEST_F(EntityBakeCopy, CopyFlagsChooseSharedOrCopiedMeshesAndChildren) {
    Qz3dEntity* src = CreateQz3dEntity("src");
    Qz3dEntity* kid = CreateQz3dEntity("kid");
    QzMesh* m = Triangle("m", WYMESH_LITMODE_LIT);
    src->SetCurrentMesh(m, 1);
    src->AddChild(kid, 1);
    struct Case {
        std::uint32_t first, copy;
        bool meshShared, meshCopied;
        int children;
    } cases[] = {
        {0, 0, true, false, 0},
        {0x40 | 0x200, 0x40 | 0x200, false, true, 1},
    };
    for (const Case& c : cases) {
        // A null target makes Copy create the entity and store it here.
        QzObject* target = nullptr;
        QzCopyContext ctx;
        ctx.target = &target;
        ctx.firstFlags = c.first;
        ctx.copyFlags = c.copy;
        ASSERT_EQ(src->Copy(&ctx), QZ_OK);
        auto* t = static_cast<Qz3dEntity*>(target);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetClassID(), QZCID_3DENTITY);
        QzMesh* current = t->GetCurrentMesh();
        if (c.meshShared) {
            EXPECT_EQ(current, m);
            EXPECT_EQ(t->GetMeshCount(), 1);
        }
        // A copied mesh is the target's own, never the source's.
        if (c.meshCopied) {
            EXPECT_NE(current, m);
            for (int i = 0; i < t->GetMeshCount(); ++i) EXPECT_NE(t->GetMesh(i), m);
        }
        EXPECT_EQ(t->GetChildrenCount(), c.children);
        if (c.children) {
            EXPECT_NE(t->GetChild(0), kid);
            QzDestroyObject(t->GetChild(0));
        }
        // Both cases use m and it is destroyed at the end, so only a mesh made by the copy goes
        // here.
        if (current && current != m) QzDestroyObject(current);
        QzDestroyObject(t);
    }
    EXPECT_EQ(src->Copy(nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(kid);
    QzDestroyObject(src);
    QzDestroyObject(m);
}

TEST_F(EntityBakeCopy, CopyIntoAGivenTarget) {
    Qz3dEntity* parent = CreateQz3dEntity("parent");
    Qz3dEntity* src = CreateQz3dEntity("src");
    src->SetParent(parent, 1);
    struct Count {
        static void Call(QzObject*, std::uint32_t*, std::uint32_t*, void* user) { ++*static_cast<int*>(user); }
    };
    // An exact entity target hears the callback and loses its own children
    // without 0x200; a derived target does not hear it.
    Qz3dEntity* plain = CreateQz3dEntity("plain");
    Qz3dEntity* ownChild = CreateQz3dEntity("own");
    plain->AddChild(ownChild, 1);
    QzCamera* derived = CreateQzCamera("derived");
    const struct {
        Qz3dEntity* target;
        int calls;
    } cases[] = {{plain, 1}, {derived, 0}};
    for (const auto& c : cases) {
        QzObject* target = c.target;
        int calls = 0;
        QzCopyContext ctx;
        ctx.target = &target;
        ctx.callback = &Count::Call;
        ctx.userData = &calls;
        // The qualified call runs the entity's own Copy, without virtual dispatch.
        ASSERT_EQ(src->Qz3dEntity::Copy(&ctx), QZ_OK);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(c.target->GetChildrenCount(), 0);
        EXPECT_EQ(c.target->GetParent(), parent) << "the copy takes the source's parent";
    }
    // Copying into plain detached ownChild without destroying it, so it still has to be destroyed
    // here.
    for (QzObject* o : std::initializer_list<QzObject*>{ownChild, plain, derived, src, parent}) QzDestroyObject(o);
}

TEST_F(EntityBakeCopy, MemorySizeCountsMoveableAndMeshes) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzMesh* a = Triangle("a", WYMESH_LITMODE_LIT);
    QzMesh* b = Triangle("b", WYMESH_LITMODE_LIT);
    // Measured first, so only the growth counts: 24 for two meshes. One triangle's three float
    // positions alone take 36 bytes, so vertex data is not included.
    const int empty = e->Notify(2, 0, 0);
    e->AddMesh(a);
    e->AddMesh(b);
    EXPECT_EQ(e->Notify(2, 0, 0), empty + 24);
    QzDestroyObject(e);
    QzDestroyObject(a);
    QzDestroyObject(b);
}
