// Destroying one object of a scene of textures, materials, meshes, entities,
// a group and a scene leaves every other object as a deletion sent to
// every object alive leaves it.
#include <cstdint>
#include <vector>

#include "MeshTestSupport.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"

namespace meshtest {
namespace {

// Places of the scene's objects in the order they are made.
enum Place {
    // Places of one kind must stay consecutive: Build reaches them by sums such as kMaterial0 + 2
    // for kMaterial2. A place is also an index into the id and result vectors and the parameter of
    // the test.
    kTexture0,
    kTexture1,
    kMaterial0,
    kMaterial1,
    kMaterial2,
    kMesh0,
    kMesh1,
    kMesh2,
    kEntity0,
    kEntity1,
    kEntity2,
    kGroup,
    kScene,
    kBeObject,
    kObject,
    k2dEntity,
    // Stays last, since its value is the number of places and sizes the object vector.
    kPlaces
};

// Null becomes 0, so a link that was cleared by the deletion is recorded as a value and compared
// like the others.
QZ_ID IdOf(QzObject* o) { return o ? o->GetID() : 0; }

// What an object shows of itself: its size, its saved words, and for a
// mesh the materials of its faces, for an entity its meshes and parent.
struct Shown {
    bool alive = false;
    int size = 0;
    std::vector<std::uint32_t> words;
    // Ids and not pointers, because the two runs build separate objects; only the ids repeat from
    // run to run.
    std::vector<QZ_ID> links;
    bool operator==(const Shown&) const = default;
};

class MeshDeleteNotify : public MeshTest, public ::testing::WithParamInterface<Place> {
protected:
    // Makes the scene and hands back ids in the order of Place. Pointers would dangle for the
    // object that is deleted afterwards, while an id can still be looked up.
    std::vector<QZ_ID> Build() {
        std::vector<QzObject*> o(kPlaces, nullptr);
        char t0[] = "t0", t1[] = "t1", m0[] = "m0", m1[] = "m1", m2[] = "m2";
        o[kTexture0] = CreateQzTexture(t0);
        o[kTexture1] = CreateQzTexture(t1);
        o[kMaterial0] = CreateQzMaterial(m0);
        o[kMaterial1] = CreateQzMaterial(m1);
        o[kMaterial2] = CreateQzMaterial(m2);
        Mat(o, kMaterial0)->SetTexture(static_cast<QzTexture*>(o[kTexture0]));
        Mat(o, kMaterial1)->SetTexture(static_cast<QzTexture*>(o[kTexture1]));
        for (int m = 0; m < 3; ++m) {
            QzMesh* mesh = NewMesh("mesh");
            MakeCube(mesh);
            // Faces cycle through the three materials, shifted by the mesh's number: face 0 of
            // mesh 1 gets kMaterial1. Each material ends up on four of the twelve faces of each
            // mesh, so deleting one touches all three meshes.
            for (int f = 0; f < 12; ++f) mesh->SetFaceMaterial(f, Mat(o, kMaterial0 + (f + m) % 3));
            o[kMesh0 + m] = mesh;
        }
        for (int e = 0; e < 3; ++e) o[kEntity0 + e] = CreateQz3dEntity("entity");
        Ent(o, kEntity0)->AddMesh(static_cast<QzMesh*>(o[kMesh0]));
        Ent(o, kEntity0)->AddMesh(static_cast<QzMesh*>(o[kMesh1]));
        Ent(o, kEntity1)->AddMesh(static_cast<QzMesh*>(o[kMesh2]));
        // The parents form a chain, entity 2 under 1 under 0. Deleting kEntity1 takes out the
        // middle, which is at once a child, a parent and the owner of a mesh link.
        Ent(o, kEntity1)->SetParent(Ent(o, kEntity0));
        Ent(o, kEntity2)->SetParent(Ent(o, kEntity1));
        QzGroup* group = CreateQzGroup("group");
        // Entity 1 is left out of the group but put in the scene, and entity 2 the other way
        // round, so memberships overlap without being equal.
        group->AddObject(Ent(o, kEntity0));
        group->AddObject(Ent(o, kEntity2));
        o[kGroup] = group;
        QzScene* scene = CreateQzScene("scene");
        for (Place p : {kEntity0, kEntity1, kMaterial0, kMesh1, kGroup}) scene->AddObjectToScene(o[p], 0);
        o[kScene] = scene;
        o[kBeObject] = CreateQzBeObject("be");
        o[kObject] = CreateQzObject("object");
        o[k2dEntity] = CreateQz2dEntity("2d");
        std::vector<QZ_ID> ids;
        for (QzObject* object : o) ids.push_back(object ? object->GetID() : 0);
        return ids;
    }

    // Looks each object up by id after the deletion. A missing one keeps the defaults of Shown,
    // which makes two missing objects equal.
    static std::vector<Shown> Show(const std::vector<QZ_ID>& ids) {
        std::vector<Shown> shown;
        for (QZ_ID id : ids) {
            Shown s;
            QzObject* o = QzGetObject(id);
            s.alive = o != nullptr;
            if (o) {
                s.size = QzGetObjectSize(o);
                if (QzStateChunk* c = o->SaveState(0xFFFFFFFFu)) {
                    // The data size counts 32-bit words here, not bytes. The words are copied
                    // because the chunk is deleted on the next line.
                    if (const std::uint32_t* w = c->GetData()) s.words.assign(w, w + c->GetDataSize());
                    DeleteQzStateChunk(c);
                }
                if (QzIsChildClassOf(o, QZCID_MESH)) {
                    QzMesh* m = static_cast<QzMesh*>(o);
                    // Faces are read in order with null materials included, so a cleared face
                    // shows in its own position.
                    for (int f = 0; f < m->GetFaceCount(); ++f) s.links.push_back(IdOf(m->GetFaceMaterial(f)));
                }
                if (QzIsChildClassOf(o, QZCID_3DENTITY)) {
                    Qz3dEntity* e = static_cast<Qz3dEntity*>(o);
                    for (int i = 0; i < e->GetMeshCount(); ++i) s.links.push_back(IdOf(e->GetMesh(i)));
                    // The parent is pushed even when there is none. It is the last link, behind a
                    // varying number of meshes.
                    s.links.push_back(IdOf(e->GetParent()));
                }
            }
            shown.push_back(s);
        }
        return shown;
    }

private:
    // Takes an int rather than a Place, so that sums of places can be passed without a cast.
    static QzMaterial* Mat(std::vector<QzObject*>& o, int p) { return static_cast<QzMaterial*>(o[p]); }
    static Qz3dEntity* Ent(std::vector<QzObject*>& o, int p) { return static_cast<Qz3dEntity*>(o[p]); }
};

TEST_P(MeshDeleteNotify, LeavesEveryOtherObjectAsTheWholeWalkDoes) {
    std::vector<Shown> runs[2];
    for (int run = 0; run < 2; ++run) {
        // Both runs make the same objects under the same ids.
        ASSERT_EQ(QzClearAll(), QZ_OK);
        const std::vector<QZ_ID> ids = Build();
        const QZ_ID id = ids[GetParam()];
        // Run 0 is the reference: the deletion is sent by hand to the render manager and then to
        // the managed objects from 0 on, before the object itself is deleted. Run 1 leaves all of
        // that to QzDestroyObject.
        if (run == 0) {
            // The class id has to be read now, while the object still exists, since both
            // notifications need it.
            const QZ_CLASSID cid = QzGetObject(id)->GetClassID();
            QzGetRenderManager()->Notify(QZNOTIFY_DELETE, id, cid);
            QzGetObjectManager()->NotifyDeleteFrom(0, id, cid, nullptr);
            ASSERT_EQ(QzDeleteObject(id), QZ_OK);
        } else {
            ASSERT_EQ(QzDestroyObject(id), QZ_OK);
        }
        // The state is taken before the next pass clears everything and reuses the ids.
        runs[run] = Show(ids);
    }
    // Checked for run 1 only, but the loop below covers the deleted place too, so run 0 must also
    // have lost the object. Without this check two runs that both deleted nothing would agree.
    EXPECT_FALSE(runs[1][GetParam()].alive);
    for (int p = 0; p < kPlaces; ++p) EXPECT_EQ(runs[1][p], runs[0][p]) << "object at place " << p;
}

// Nine of the sixteen places, with one for each kind of object. kTexture0 is worn by kMaterial0,
// and kMesh0 belongs to kEntity0, so both have someone left behind to be told.
INSTANTIATE_TEST_SUITE_P(DeletedObjects, MeshDeleteNotify,
                         ::testing::Values(kTexture0, kMaterial0, kMesh0, kEntity1, kGroup, kScene, kBeObject, kObject,
                                           k2dEntity));

}  // namespace
}  // namespace meshtest
