// Patch meshes in composition files and scenes, with their material.
#include <string>
#include <vector>

#include "PatchTestSupport.h"
#include "QzTestFiles.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzScene.h"
#include "zelktest/TestSupport.h"

namespace patchtest {
namespace {

// Checks that a patch mesh and its material belong together outside the mesh itself: in a
// composition file and in a scene. The file test saves a mesh, loads it beside the original and
// compares the rebuilt tessellation with the one noted before saving. The scene test adds and
// removes the mesh with the same dependency setting and watches whether the material goes along.
TEST_F(PatchTest, FileBringsTheMaterialAndRebuildsTheTessellation) {
    zelktest::TempDir dir;
    const std::string path = (dir.Path() / "patch.nmo").string();
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("glaze"));
    ASSERT_NE(material, nullptr);
    QzPatchMesh* m = Make(TwoTriangles(2, 1, 2), "vase");
    m->SetMaterial(material);
    m->BuildRenderMesh();
    const int vertices = m->GetVertexCount();
    // Taken before saving, because saving resets the mesh's own tessellation.
    const auto faces = Faces(m);

    std::vector<QzObject*> loaded;
    ASSERT_TRUE(qztest::SaveAndLoad(m, path, loaded));  // the material travels with it
    QzPatchMesh* r = nullptr;
    QzMaterial* material2 = nullptr;
    // The objects are found by class, not by their position in the list. The originals still
    // exist, so the checks below make sure that these are new objects.
    for (QzObject* o : loaded) {
        if (o->GetClassID() == QZCID_PATCHMESH) r = static_cast<QzPatchMesh*>(o);
        if (o->GetClassID() == QZCID_MATERIAL) material2 = static_cast<QzMaterial*>(o);
    }
    ASSERT_NE(r, nullptr);
    ASSERT_NE(material2, nullptr);
    EXPECT_NE(r, m);
    EXPECT_NE(material2, material);
    // The reference follows the loaded material, and the faces use it once
    // the tessellation is rebuilt.
    EXPECT_EQ(r->GetMaterial(), material2);
    r->BuildRenderMesh();
    EXPECT_EQ(r->GetVertexCount(), vertices);
    EXPECT_EQ(Faces(r), faces);
    for (int f = 0; f < r->GetFaceCount(); ++f) EXPECT_EQ(r->GetFaceMaterial(f), material2);
    EXPECT_EQ(r->GetPatchSM(1), 2ul);
    EXPECT_EQ(r->GetIterationCount(), 2);
}

TEST_F(PatchTest, SceneMembershipTakesTheMaterialAlong) {
    struct Case {
        int dependencies;
        bool materialJoins;
    };
    // With 1 the material joins and leaves the scene together with the mesh; with 0 it never
    // enters.
    for (const Case& k : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(k.dependencies);
        QzScene* scene = CreateQzScene("scene");
        ASSERT_NE(scene, nullptr);
        QzMaterial* material = CreateQzMaterial(const_cast<char*>("m"));
        QzPatchMesh* m = Make(Triangle(1));
        m->SetMaterial(material);
        m->AddToScene(scene, k.dependencies);
        EXPECT_NE(m->IsInScene(scene, nullptr), 0);
        EXPECT_EQ(material->IsInScene(scene, nullptr) != 0, k.materialJoins);
        m->RemoveFromScene(scene, k.dependencies);
        EXPECT_EQ(m->IsInScene(scene, nullptr), 0);
        EXPECT_EQ(material->IsInScene(scene, nullptr), 0);
        m->AddToScene(nullptr, 1);  // nothing happens
        EXPECT_EQ(material->IsInScene(scene, nullptr), 0);
    }
}

}  // namespace
}  // namespace patchtest
