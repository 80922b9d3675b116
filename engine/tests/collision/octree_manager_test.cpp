// The face octree built by the collision manager over the 3D objects.
#include <gtest/gtest.h>

#include <vector>

#include "ManagerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzCollisionOctree.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Wy3D/Wy3DRecords.h"
#include "win/winuser.h"

namespace {

using colltest::BoxMeshObject;
using colltest::Place;

QzMesh* Triangle(const char* name, const WyVector& a, const WyVector& b, const WyVector& c) {
    // The counts are set before the elements they make room for, and the normals come last because
    // they depend on both the positions and the face.
    QzMesh* m = CreateQzMesh(name);
    m->SetLitMode(WYMESH_LITMODE_LIT);
    m->SetVertexCount(3);
    m->SetVertexPosition(0, &a);
    m->SetVertexPosition(1, &b);
    m->SetVertexPosition(2, &c);
    m->SetFaceCount(1);
    m->SetFaceVertexIndex(0, 0, 1, 2);
    m->BuildFaceNormals();
    return m;
}

// Each test builds its own octree, since the manager belongs to the engine started for that test.
class OctreeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine.Started()) GTEST_SKIP() << "render engine not available";
        cm = QzGetCollisionManager();
    }
    colltest::Engine engine;
    QzCollisionManager* cm = nullptr;
};

TEST_F(OctreeManagerTest, LargeMinimumCellKeepsEveryFaceInTheRoot) {
    Place(engine.Level(), "a", BoxMeshObject("a", {-1, -1, -1}, {1, 1, 1}), 0, 0, 0);
    Place(engine.Level(), "b", BoxMeshObject("b", {-1, -1, -1}, {1, 1, 1}), 5, 0, 0);
    // Each box has 12 triangles, 24 in all. That is far above the limit of 1 per cell, but a
    // minimum cell of 1000 is larger than the whole scene, so no split takes place.
    EXPECT_EQ(cm->CreateOctree(1, 1000.0f), 24);
    int cells = 0, references = 0;
    EXPECT_EQ(cm->GetOctreeSize(&cells, &references), 48 + 28 * 24);
    EXPECT_EQ(cells, 1);
    EXPECT_EQ(references, 24);
    ASSERT_NE(cm->GetOctree().Root(), nullptr);
    EXPECT_TRUE(cm->GetOctree().Root()->IsLeaf());
    // The root spans the objects' union, anchored at its minimum corner.
    EXPECT_FLOAT_EQ(cm->GetOctree().Root()->halfSize, 3.5f);
    EXPECT_FLOAT_EQ(cm->GetOctree().Root()->centre[0], 2.5f);
}

TEST_F(OctreeManagerTest, SplittingKeepsTheCountsConsistent) {
    Place(engine.Level(), "a", BoxMeshObject("a", {-1, -1, -1}, {1, 1, 1}), 0, 0, 0);
    Place(engine.Level(), "b", BoxMeshObject("b", {-1, -1, -1}, {1, 1, 1}), 5, 3, 1);
    ASSERT_EQ(cm->CreateOctree(2, 0.5f), 24);
    // Both must start at zero, because GetOctreeSize adds to what it is given.
    int cells = 0, references = 0;
    const int bytes = cm->GetOctreeSize(&cells, &references);
    EXPECT_GT(cells, 1);
    // A split adds eight cells to the one it divides, so the totals run 1, 9, 17 and so on.
    EXPECT_EQ((cells - 1) % 8, 0) << "cells split into eight";
    // A face crossing a cell border is referenced from more than one cell, so references may
    // exceed the faces.
    EXPECT_GE(references, 24);
    EXPECT_GT(bytes, 36 * cells);
    // Counts add up across calls.
    int more = cells, moreRefs = references;
    cm->GetOctreeSize(&more, &moreRefs);
    EXPECT_EQ(more, 2 * cells);
    EXPECT_EQ(moreRefs, 2 * references);
}

TEST_F(OctreeManagerTest, FirstCellWithAHitDecides) {
    // A: a wide slanted face reaching into the first cell but met by the
    // line y = z = 0.5 only at x = 2.7. B: a small face across it at x = 1.5.
    Qz3dEntity* a =
        Place(engine.Level(), "A", Triangle("A", {0, 0.77f, -2}, {0, 0.77f, 3}, {3.4f, 0.43f, 0.5f}), 0, 0, 0);

    Place(engine.Level(), "B", Triangle("B", {0.5f, 0.2f, 0.2f}, {0.5f, 0.9f, 0.2f}, {0.5f, 0.5f, 0.9f}), 1, 0, 0);
    ASSERT_EQ(cm->CreateOctree(1, 1.0f), 2);
    WyVector start(0.1f, 0.5f, 0.5f), end(3.9f, 0.5f, 0.5f);
    WyIntersectionDesc desc{};
    // B is met earlier along the line, at x = 1.5, yet A is the answer because the first cell
    // already refers to it.
    EXPECT_EQ(cm->RayIntersection(start, end, &desc), a);
    EXPECT_EQ(desc.Face, 0);
    EXPECT_NEAR(desc.Point.x, 2.7f, 1e-3f);
    // Distance is a fraction of the segment, not a length: 2.6 / 3.8 is about 0.68.
    EXPECT_NEAR(desc.Distance, (2.7f - 0.1f) / 3.8f, 1e-3f);
    // A shorter segment tests only its start and end cells: B, between
    // them, is not met, and A's plane lies beyond the segment's end.
    WyVector shortEnd(1.9f, 0.5f, 0.5f);
    EXPECT_EQ(cm->RayIntersection(start, shortEnd, &desc), nullptr);
    // A deleted object is skipped.
    QzDeleteObject(a);
    EXPECT_NE(cm->RayIntersection(start, end, &desc), a);
}

TEST_F(OctreeManagerTest, DrawingIsAddedOnceToEveryContextAndRuns) {
    RECT r{};
    GetClientRect(engine.Window(), &r);
    QZRECT rect{r.left, r.top, r.right, r.bottom};
    QzRenderContext* rc = QzGetRenderManager()->CreateRenderContext(rect, engine.Window(), "ctx");
    if (!rc) GTEST_SKIP() << "no render context on this display";
    Place(engine.Level(), "a", BoxMeshObject("a", {-1, -1, -1}, {1, 1, 1}), 0, 0, 0);
    if (Qz3dEntity* eye = rc->GetViewpoint()) {
        eye->SetPosition(0.0f, 0.0f, -6.0f);
        WyVector centre(0, 0, 0);
        eye->LookAt(&centre);
    }
    cm->CreateOctree(1, 0.5f);
    // The second build must not add the drawing callback again, which the two removals at the end
    // prove: the first returns 1, the next 0.
    cm->CreateOctree(1, 0.5f);
    WyVector start(-0.5f, 0.1f, -3.0f), end(0.5f, 0.1f, 3.0f);
    // The query has to come before rendering, as it marks the cells drawn in green. The
    // description may be null.
    cm->RayIntersection(start, end, nullptr);
    EXPECT_EQ(rc->Render(), QZ_OK);
    // The root in its default colour, the cells the query descended
    // through in green.
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(engine.Window(), &px, &w, &h));
    int root = 0, descended = 0;
    for (std::uint32_t p : px) {
        // The top byte is masked off so that only the colour is compared.
        p &= 0xFFFFFFu;
        root += p == 0x3333FFu;
        descended += p == 0x33FF33u;
    }
    EXPECT_GT(root, 0);
    EXPECT_GT(descended, 0);
    EXPECT_EQ(rc->RemovePostRenderCallBack(QzCollisionManager::DrawOctree, &cm->GetOctree()), 1);
    EXPECT_EQ(rc->RemovePostRenderCallBack(QzCollisionManager::DrawOctree, &cm->GetOctree()), 0);
}

TEST_F(OctreeManagerTest, QueriesAreTimedInTheUserProfileSlots) {
    Place(engine.Level(), "a", BoxMeshObject("a", {-1, -1, -1}, {1, 1, 1}), 0, 0, 0);
    Place(engine.Level(), "b", BoxMeshObject("b", {-1, -1, -1}, {1, 1, 1}), 6, 0, 0);
    cm->CreateOctree(1, 0.5f);
    QzEnableProfiling(1);
    // The statistics are copied here because the pointer read after the query refers to the live
    // record.
    const QzStats before = *QzGetCurrentStats();
    WyVector start(-3, 0.1f, 0.2f), end(9, 0.1f, 0.2f);
    WyIntersectionDesc desc{};
    EXPECT_NE(cm->RayIntersection(start, end, &desc), nullptr);
    const QzStats* after = QzGetCurrentStats();
    EXPECT_GT(after->UserProfile0, before.UserProfile0) << "leaf tests";
    EXPECT_GT(after->UserProfile1, before.UserProfile1) << "cell location";
    // The last two slots may stay unchanged for this segment, so they are only required not to
    // fall.
    EXPECT_GE(after->UserProfile2, before.UserProfile2);
    EXPECT_GE(after->UserProfile3, before.UserProfile3);
    QzEnableProfiling(0);
}

}  // namespace
