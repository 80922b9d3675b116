// Sorting a scene's moveables into the render lists of the drawing pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "Wy3DApi.h"
#include "device/WyDevice.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"

namespace {

// Builds small scenes of one-triangle moveables and checks which of the scene's opaque, second and
// transparent lists they land in. Most tests place objects with Placed, run the sorting step alone
// through Classify, and look into the lists with Has; others run a whole draw or sort a
// hand-filled list. The object registry and the transparency-changed switch are global, so tests
// that check the switch set it first, and TearDown deletes the objects between tests.
class Wy3DClassify : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        scene = static_cast<WyScene*>(Wy3DCreateObject(0x2001, "S"));
        device = static_cast<WyDevice*>(Wy3DCreateObject(0x1001, "D"));
    }
    void TearDown() override { Wy3DDeleteAllObjects(0); }

    // Every call makes its own mesh, so a test can hide or reshape one moveable without touching
    // the others. The triangle reaches 0.1 to each side of x, and a null material is allowed.
    // SetUp must have made the scene already.
    WyMoveable* Placed(float x, WyMaterial* material, uint32_t extraFlags = 0) {
        auto* mesh = static_cast<WyMesh*>(Wy3DCreateObject(0x101, "mesh"));
        mesh->SetVertexCount(3);
        mesh->vertices[0].Position = WyVector(-0.1f, -0.1f, 0);
        mesh->vertices[1].Position = WyVector(0.1f, -0.1f, 0);
        mesh->vertices[2].Position = WyVector(0, 0.1f, 0);
        mesh->SetFaceCount(1);
        mesh->faces[0].V[0] = 0;
        mesh->faces[0].V[1] = 1;
        mesh->faces[0].V[2] = 2;
        mesh->faces[0].Material = material;
        auto* m = static_cast<WyMoveable*>(Wy3DCreateObject(0x201, "m"));
        m->SetMesh(mesh);
        WyMatrix t;
        t.SetRow(3, WyVector(x, 0, 0));
        m->SetWorldMatrix(t, 0);
        // Added with OR so that the flags a new moveable starts with, the visible one among them,
        // stay on.
        m->flags |= extraFlags;
        scene->AttachObject(m);
        return m;
    }

    void Classify() {
        auto& reg = wy3d::Registry();
        // Marks and lists from an earlier call must go first, because one test classifies the same
        // scene twice and would otherwise find stale entries.
        reg.ClearMarks();
        reg.MarkList(scene->moveables);
        scene->ClearRenderLists();
        // Set by hand here because the sorting runs outside scene->Draw.
        scene->drawingDevice = device;
        for (int i = 0; i < scene->roots.GetCount(); ++i)
            scene->ClassifyHierarchy(static_cast<WyMoveable*>(scene->roots.GetAt(i)));
    }
    static bool Has(const std::vector<WyMoveable*>& list, WyMoveable* m) {
        return std::find(list.begin(), list.end(), m) != list.end();
    }

    WyScene* scene = nullptr;
    WyDevice* device = nullptr;
};

TEST_F(Wy3DClassify, ListsByTransparencyFlagsAndFrustum) {
    auto* glass = static_cast<WyMaterial*>(Wy3DCreateObject(0x801, "glass"));
    // The diffuse alpha of 0.5 is the one value changed on this material, and it is enough to send
    // its users to the transparent list.
    glass->SetDiffuse(WyColor(1, 1, 1, 0.5f));
    WyMoveable* solid = Placed(0, nullptr);
    WyMoveable* seeThrough = Placed(0.5f, glass);
    WyMoveable* second = Placed(-0.5f, nullptr, 0x100000);
    // This moveable has no material, so only the extra flag can bring it into the transparent
    // list.
    WyMoveable* forced = Placed(0.2f, nullptr, 0x10000);
    // Its triangle spans x from 9.9 to 10.1, well outside the view, while the others lie within
    // 0.6 of the centre.
    WyMoveable* away = Placed(10, nullptr);
    WyMoveable* hidden = Placed(0.1f, nullptr);
    // Visibility is held twice, on the mesh and on the moveable. Clearing either one must keep the
    // object out of all three lists, so each gets its own case.
    hidden->mesh->flags &= ~WYMESH_VISIBLE;
    WyMoveable* off = Placed(-0.2f, nullptr);
    off->flags &= ~WYMOVEABLE_VISIBLE;
    Classify();
    EXPECT_TRUE(Has(scene->opaque, solid));
    EXPECT_TRUE(Has(scene->transparent, seeThrough));
    EXPECT_TRUE(Has(scene->second, second));
    EXPECT_TRUE(Has(scene->transparent, forced));
    for (WyMoveable* m : {away, hidden, off}) {
        EXPECT_FALSE(Has(scene->opaque, m));
        EXPECT_FALSE(Has(scene->second, m));
        EXPECT_FALSE(Has(scene->transparent, m));
    }
    // Shows that this one was dropped by the view test, which leaves its result in the moveable's
    // flags.
    EXPECT_TRUE(away->flags & WYMOVEABLE_OUTSIDE);
    // A 3D sprite goes by its material's transparency.
    auto* clearSprite = static_cast<WySprite3D*>(Wy3DCreateObject(0x20201, "glass sprite"));
    clearSprite->material = glass;
    auto* plainSprite = static_cast<WySprite3D*>(Wy3DCreateObject(0x20201, "plain sprite"));
    for (WySprite3D* sp : {clearSprite, plainSprite}) {
        WyMatrix t;
        t.SetRow(3, WyVector(0, 0, 0.5f));
        sp->SetWorldMatrix(t, 0);
        scene->AttachObject(sp);
    }
    Classify();
    EXPECT_TRUE(Has(scene->transparent, clearSprite));
    EXPECT_FALSE(Has(scene->opaque, clearSprite));
    EXPECT_TRUE(Has(scene->opaque, plainSprite));
}

TEST_F(Wy3DClassify, ChildrenOfAWhollyVisibleHierarchyAreNotTestedAgain) {
    WyMoveable* parent = Placed(0, nullptr);
    WyMoveable* child = Placed(0.3f, nullptr);
    ASSERT_EQ(1, parent->AddChild(child, 1));
    // Cleared beforehand, so that finding the flag set after Classify proves this pass set it on
    // the child.
    child->flags &= ~WYMOVEABLE_INSIDE;
    Classify();
    EXPECT_TRUE(Has(scene->opaque, parent));
    EXPECT_TRUE(Has(scene->opaque, child));
    EXPECT_TRUE(child->flags & WYMOVEABLE_INSIDE);
    EXPECT_EQ(1, wy3d::Registry().IsVisited(child));
}

// A drawing pass leaves every moveable unmarked as moved, the material
// change it has seen forgotten, and its render lists empty.
TEST_F(Wy3DClassify, ADrawForgetsMovesTheTransparencyChangeAndItsLists) {
    WyMoveable* parent = Placed(0, nullptr);
    WyMoveable* child = Placed(0.3f, nullptr);
    ASSERT_EQ(1, parent->AddChild(child, 1));
    // Marked on both levels, so a pass that reset only the root would fail on the child.
    parent->flags |= WYMOVEABLE_MOVED;
    child->flags |= WYMOVEABLE_MOVED;
    wy3d::SetTransparencyChanged(true);
    ASSERT_EQ(1, scene->Draw(device));
    EXPECT_FALSE(parent->flags & WYMOVEABLE_MOVED);
    EXPECT_FALSE(child->flags & WYMOVEABLE_MOVED);
    EXPECT_FALSE(wy3d::TransparencyChanged());
    EXPECT_TRUE(scene->opaque.empty());
    EXPECT_TRUE(scene->second.empty());
    EXPECT_TRUE(scene->transparent.empty());
}

// Two transparent objects whose depths overlap keep their order while the
// first one's centre lies no nearer than the second's, whichever reaches
// farther.
TEST_F(Wy3DClassify, OverlappingTransparentObjectsKeepTheirOrderByCentre) {
    auto* camera = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, "camera"));
    scene->camera = camera;
    WyMoveable* deep = Placed(0, nullptr);
    WyMoveable* shallow = Placed(0, nullptr);
    // With the camera at the origin, depth is z. The deep mesh runs from 0 to 2 with its middle at
    // 1, the shallow one from 1 to 1.5 with its middle at 1.25. The deep one reaches farther, so
    // sorting by farthest point would swap them, while sorting by centre leaves shallow first.
    const float deepZ[3] = {0, 0, 2}, shallowZ[3] = {1, 1, 1.5f};
    for (int v = 0; v < 3; ++v) {
        deep->mesh->vertices[v].Position.z = deepZ[v];
        shallow->mesh->vertices[v].Position.z = shallowZ[v];
    }
    scene->transparent = {shallow, deep};
    scene->SortTransparent();
    EXPECT_EQ(scene->transparent, (std::vector<WyMoveable*>{shallow, deep}));
}

TEST_F(Wy3DClassify, TransparentMeshAnswerFollowsMaterialChanges) {
    auto* mat = static_cast<WyMaterial*>(Wy3DCreateObject(0x801, "m"));
    WyMoveable* m = Placed(0, mat);
    // Creating and assigning the material may have touched the global switch, so it is reset to
    // make the later check depend on SetMaterialDesc alone.
    wy3d::SetTransparencyChanged(false);
    EXPECT_FALSE(m->mesh->IsTransparent());
    WyMaterialDesc d{};
    mat->GetDesc(&d);
    d.DestBlend = 2;  // One: blended
    WyMaterial_SetMaterialDesc(mat, &d);
    EXPECT_TRUE(wy3d::TransparencyChanged());
    EXPECT_TRUE(m->mesh->IsTransparent());
    // Writing the same values again changes nothing.
    wy3d::SetTransparencyChanged(false);
    WyMaterial_SetMaterialDesc(mat, &d);
    EXPECT_FALSE(wy3d::TransparencyChanged());
    // A copy over it that brings back the opaque blend counts as a change
    // too; copying the same again does not.
    WyObject* opaque = static_cast<WyObject*>(Wy3DCreateObject(0x801, "o"));
    WyObject* into = mat;
    // Pass 0 turns the blended material opaque and must raise the switch; pass 1 copies equal
    // values and must leave it down. The mesh has to answer opaque both times.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        wy3d::SetTransparencyChanged(false);
        ASSERT_EQ(1, Wy3DCreateCopy(nullptr, opaque, &into));
        EXPECT_EQ(pass == 0, wy3d::TransparencyChanged());
        EXPECT_FALSE(m->mesh->IsTransparent());
    }
}

}  // namespace
