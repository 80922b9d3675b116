/*
 * Checks the records an entity keeps and the links it has to other objects: flags, meshes,
 * animations, parent and children, places, scenes and render callbacks. Several checks read state
 * held by the engine and not by the entity, such as the entity count, the edit count and the
 * current level. Counters are therefore compared with a value read just before the change. Links
 * must also survive the death of the other end, so some objects are destroyed while still in use.
 */
#include <gtest/gtest.h>

#include "EntityTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "WyMatrix.h"

namespace {

// A failed ASSERT in SetUp makes gtest skip the test body, so no test creates objects on an engine
// that did not start.
class EntityModel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    entitytest::Engine engine_;
};

}  // namespace

TEST_F(EntityModel, NewEntityDefaults) {
    // Compared as a difference, so entities that exist already do not matter.
    const int before = QzGetCurrentStats()->EntityCount;
    Qz3dEntity* e = CreateQz3dEntity("box");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(QzGetCurrentStats()->EntityCount, before + 1);
    EXPECT_EQ(e->GetClassID(), QZCID_3DENTITY);
    EXPECT_EQ(e->GetFlags(), 0x20u);
    // 0x4000B is 0x1 pickable, 0x2 shown, 0x8 render channels and 0x40000, the bit an entity
    // carries until it is moved away from the identity.
    EXPECT_EQ(e->GetMoveableFlags(), 0x4000Bu);
    EXPECT_TRUE(e->IsVisible());
    EXPECT_EQ(e->GetMeshCount(), 0);
    EXPECT_EQ(e->GetCurrentMesh(), nullptr);
    EXPECT_EQ(e->GetParent(), nullptr);
    EXPECT_EQ(e->GetReferencePlace(), nullptr);
    EXPECT_EQ(e->GetAnimationCount(), 0);
    WyMatrix last;
    // No matrix is kept by default: that takes entity flag 0x1000 and a call to
    // KeepLastFrameMatrix.
    EXPECT_EQ(e->GetLastFrameMatrix(last), 0);
    QzDestroyObject(e);
    EXPECT_EQ(QzGetCurrentStats()->EntityCount, before);
}

TEST_F(EntityModel, VisibilityAndMoveableBitsFollowTheirSetters) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    e->SetFlags(0);  // visible bit changes: the moveable follows
    EXPECT_EQ(e->GetMoveableFlags() & 0x2u, 0u);
    EXPECT_FALSE(e->IsVisible());
    e->SetFlags(0x20 | 0x400);
    EXPECT_EQ(e->GetMoveableFlags() & 0x2u, 0x2u);
    EXPECT_NE(e->AreAnimationIgnored(), 0);
    e->IgnoreAnimations(0);
    EXPECT_EQ(e->AreAnimationIgnored(), 0);
    e->IgnoreAnimations(1);
    // Turning 0x400 off and on again leaves the visible bit 0x20 as it was.
    EXPECT_EQ(e->GetFlags(), 0x420u);

    struct Case {
        void (Qz3dEntity::*set)(int);
        std::uint32_t bit;
    } cases[] = {{&Qz3dEntity::SetPickable, 0x1},
                 {&Qz3dEntity::SetRenderChannels, 0x8},
                 {&Qz3dEntity::SetRenderAsTransparent, 0x10000},
                 {&Qz3dEntity::Show, 0x2}};
    for (const Case& c : cases) {
        // All bits but the tested one are remembered, and the whole word is compared after
        // switching off and on. A setter that touches a neighbouring bit fails here. Each case
        // leaves its bit on for the next one.
        const std::uint32_t others = e->GetMoveableFlags() & ~c.bit;
        (e->*c.set)(0);
        EXPECT_EQ(e->GetMoveableFlags(), others) << std::hex << c.bit;
        (e->*c.set)(1);
        EXPECT_EQ(e->GetMoveableFlags(), others | c.bit) << std::hex << c.bit;
    }
    QzDestroyObject(e);
}

TEST_F(EntityModel, RemovingTheCurrentMeshMakesTheNextCurrent) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzMesh* a = CreateQzMesh("a");
    QzMesh* b = CreateQzMesh("b");
    QzMesh* c = CreateQzMesh("c");
    EXPECT_EQ(e->SetCurrentMesh(a, 1), nullptr);
    e->AddMesh(b);
    e->AddMesh(b);  // no duplicates
    e->AddMesh(c);
    EXPECT_EQ(e->GetMeshCount(), 3);
    // The list is a, b, c. Removing the current a hands over to b, the first one left; removing c
    // later does not change the current mesh.
    EXPECT_EQ(e->RemoveMesh(a), QZ_OK);
    EXPECT_EQ(e->GetCurrentMesh(), b);
    EXPECT_EQ(e->RemoveMesh(a), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(e->RemoveMesh(c), QZ_OK);
    EXPECT_EQ(e->GetCurrentMesh(), b);
    EXPECT_EQ(e->RemoveMesh(b), QZ_OK);
    EXPECT_EQ(e->GetCurrentMesh(), nullptr);
    EXPECT_EQ(e->GetCurrentMeshId(), 0);
    // An index past the end or below zero gives null, also on an empty list.
    EXPECT_EQ(e->GetMesh(0), nullptr);
    EXPECT_EQ(e->GetMesh(-1), nullptr);
    // SetCurrentMesh without the list flag leaves the list alone.
    EXPECT_EQ(e->SetCurrentMesh(c, 0), nullptr);
    EXPECT_EQ(e->GetMeshCount(), 0);
    // The current mesh need not be in the list, so code must not look for it there.
    EXPECT_EQ(e->GetCurrentMesh(), c);
    QzDestroyObject(e);
    QzDestroyObject(a);
    QzDestroyObject(b);
    QzDestroyObject(c);
}

TEST_F(EntityModel, DeletingMeshOrParentIsNotified) {
    Qz3dEntity* parent = CreateQz3dEntity("p");
    Qz3dEntity* child = CreateQz3dEntity("c");
    QzMesh* m = CreateQzMesh("m");
    child->SetCurrentMesh(m, 1);
    // Notification 0 with the mesh's ID answers 1 while the entity holds that mesh.
    EXPECT_EQ(child->Notify(0, m->GetID(), 0), 1);
    EXPECT_EQ(child->SetParent(parent, 1), 1);
    EXPECT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->SetParent(child, 1), 0);   // never its own parent
    // Both refusals keep the hierarchy free of cycles. They return 0 and leave the existing link
    // alone, as the child count below shows.
    EXPECT_EQ(parent->SetParent(child, 1), 0);  // nor its descendant's child
    QzObjectArray children;
    EXPECT_EQ(parent->GetChildren(&children), QZ_OK);
    EXPECT_EQ(children.GetCount(), 1);
    EXPECT_EQ(parent->GetChildren(nullptr), QZERR_INVALIDPARAMETER);
    // The mesh dies while the child still uses it. The child must drop it from the list and as
    // current mesh, or both would dangle.
    QzDestroyObject(m);
    EXPECT_EQ(child->GetMeshCount(), 0);
    EXPECT_EQ(child->GetCurrentMesh(), nullptr);
    // Destroying a parent only detaches the child, which stays alive and is destroyed separately.
    QzDestroyObject(parent);
    EXPECT_EQ(child->GetParent(), nullptr);
    QzDestroyObject(child);
}

// Each change of the hierarchy counts as an edit of where entities are drawn.
TEST_F(EntityModel, HierarchyChangesCountAsEntityEdits) {
    Qz3dEntity* parent = CreateQz3dEntity("p");
    Qz3dEntity* child = CreateQz3dEntity("c");
    // The order matters, as each change starts from the state the one before left: link, unlink,
    // link again. A nonzero result means the change took place.
    const struct {
        const char* change;
        int (*apply)(Qz3dEntity* parent, Qz3dEntity* child);
    } cases[] = {
        {"SetParent", [](Qz3dEntity* p, Qz3dEntity* c) { return c->SetParent(p, 1); }},
        {"RemoveChild", [](Qz3dEntity* p, Qz3dEntity* c) { return p->RemoveChild(c); }},
        {"AddChild", [](Qz3dEntity* p, Qz3dEntity* c) { return p->AddChild(c, 1); }},
    };
    for (const auto& c : cases) {
        const std::uint64_t edits = QzGetEntityEditCount();
        EXPECT_NE(c.apply(parent, child), 0) << c.change;
        EXPECT_GT(QzGetEntityEditCount(), edits) << c.change;
    }
    EXPECT_EQ(child->GetParent(), parent);
    QzDestroyObject(child);
    QzDestroyObject(parent);
}

TEST_F(EntityModel, AnimationsArrayLivesWhileItHoldsAnimations) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    // The list accepts a plain entity here. Null is ignored and a second add of the same object
    // does not count.
    Qz3dEntity* a = CreateQz3dEntity("stand-in");
    e->AddAnimation(nullptr);
    EXPECT_EQ(e->GetAnimationCount(), 0);
    e->AddAnimation(a);
    e->AddAnimation(a);
    EXPECT_EQ(e->GetAnimationCount(), 1);
    EXPECT_EQ(e->GetAnimation(0), a);
    e->Notify(QZNOTIFY_CHECK, 0, 0);  // nothing dead to drop: the array stays
    EXPECT_EQ(e->GetAnimation(0), a);
    e->RemoveAnimation(a);
    EXPECT_EQ(e->GetAnimationCount(), 0);
    EXPECT_EQ(e->GetAnimation(0), nullptr);
    QzDestroyObject(a);
    QzDestroyObject(e);
}

TEST_F(EntityModel, EnclosingPlacesNeedALevel) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzObjectArray places;
    // The error is due only when no level is current.
    if (!QzGetCurrentLevel()) {
        EXPECT_EQ(e->ComputeEnclosingPlaces(&places), QZERR_NOLEVEL);
    }
    QzDestroyObject(e);
}

TEST_F(EntityModel, EnclosingPlacesHoldTheEntityPositionBoundsIncluded) {
    QzLevel* level = CreateQzLevel("level");
    // ComputeEnclosingPlaces works on the current level, so the level has to be set before any
    // probe.
    QzSetCurrentLevel(level);
    QzPlace* place = CreateQzPlace("room");
    level->AddPlace(place);
    Qz3dEntity* wall = CreateQz3dEntity("wall");
    QzMesh* m = CreateQzMesh("tri");
    m->SetVertexCount(3);
    const WyVector p[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 1}};
    for (int i = 0; i < 3; ++i) m->SetVertexPosition(i, &p[i]);
    m->VertexMove();
    wall->SetCurrentMesh(m, 1);
    place->AddEntity(wall);
    EXPECT_EQ(wall->GetReferencePlace(), place);
    // The box comes from the place's entities, so it is computed after the wall was added. The
    // triangle's corners give a box from (0,0,0) to (2,2,1).
    place->ComputeBoundingBox();

    Qz3dEntity* probe = CreateQz3dEntity("probe");
    // The two corner points lie exactly on the bounds and count as inside, although (2,2,1) is no
    // point of the triangle itself. The misses leave the box on one axis each: x 2.5 is above 2, z
    // -0.1 below 0.
    struct Case {
        WyVector at;
        int found;
    } cases[] = {{{1, 1, 0.5f}, 1}, {{0, 0, 0}, 1}, {{2, 2, 1}, 1}, {{2.5f, 1, 0.5f}, 0}, {{1, 1, -0.1f}, 0}};
    for (const Case& c : cases) {
        WyVector at = c.at;
        probe->SetPosition(&at);
        QzObjectArray places;
        EXPECT_EQ(probe->ComputeEnclosingPlaces(&places), QZ_OK);
        EXPECT_EQ(places.GetCount(), c.found) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
    // The level stops being current before it is destroyed.
    QzSetCurrentLevel(nullptr);
    QzDestroyObject(probe);
    QzDestroyObject(wall);
    QzDestroyObject(m);
    QzDestroyObject(place);
    QzDestroyObject(level);
}

TEST_F(EntityModel, SceneMembershipTakesTheMeshesAlong) {
    QzScene* scene = CreateQzScene("scene");
    ASSERT_NE(scene, nullptr);
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzMesh* m = CreateQzMesh("m");
    e->SetCurrentMesh(m, 1);
    e->AddToScene(scene, 1);
    EXPECT_NE(e->IsInScene(scene, nullptr), 0);
    // Only the entity was added; the mesh is in the scene because the entity brought it along, and
    // it leaves the same way.
    EXPECT_NE(m->IsInScene(scene, nullptr), 0);
    e->RemoveFromScene(scene, 1);
    EXPECT_EQ(e->IsInScene(scene, nullptr), 0);
    EXPECT_EQ(m->IsInScene(scene, nullptr), 0);
    QzDestroyObject(e);
    QzDestroyObject(m);
    QzDestroyObject(scene);
}

namespace {
// Only the address matters, since nothing is rendered here.
int NoOp(WyDevice*, WyMoveable*, void*) { return 1; }
}  // namespace

TEST_F(EntityModel, RenderCallbacksForwardToTheMoveable) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    int arg = 0;
    EXPECT_NE(e->AddPreRenderCallBack("a", &NoOp, &arg), 0);
    EXPECT_EQ(e->AddPreRenderCallBack("b", &NoOp, &arg), 0);  // same function and argument
    // Callbacks before and after rendering are kept apart: the same name, function and argument
    // are accepted once in each. Removal goes by name and gives null when the name is gone.
    EXPECT_NE(e->AddPostRenderCallBack("a", &NoOp, &arg), 0);
    EXPECT_NE(e->RemovePreRenderCallBack("a"), nullptr);
    EXPECT_EQ(e->RemovePreRenderCallBack("a"), nullptr);
    EXPECT_NE(e->RemovePostRenderCallBack("a"), nullptr);
    EXPECT_NE(e->SetRenderCallBack(&NoOp, &arg), 0);
    EXPECT_NE(e->RemoveRenderCallBack(), 0);
    QzDestroyObject(e);
}
