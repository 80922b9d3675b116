// Mesh against mesh for two 10,000-triangle meshes on two entities through
// the collision manager (the optimized test, the faces test and a whole
// swept query), each beside the tree library called directly on the same
// meshes in the same run. Counter "ratio": engine time over direct time.
#include <benchmark/benchmark.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBB.h>
#include <fcl/narrowphase/collision.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "ManagerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzMesh.h"

namespace {

// A wavy sheet of 2 x 50 x 100 triangles in the xz plane.
QzMesh* Sheet(const char* name, float phase) {
    QzMesh* m = CreateQzMesh(name);
    m->SetLitMode(WYMESH_LITMODE_LIT);
    const int nx = 51, nz = 101;
    m->SetVertexCount(nx * nz);
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            const WyVector p(
                static_cast<float>(x) * 0.2f,
                0.3f * std::sin(static_cast<float>(x) * 0.5f + phase) * std::cos(static_cast<float>(z) * 0.3f),
                static_cast<float>(z) * 0.1f);
            m->SetVertexPosition(z * nx + x, &p);
        }
    m->SetFaceCount(2 * (nx - 1) * (nz - 1));
    int f = 0;
    for (int z = 0; z + 1 < nz; ++z)
        for (int x = 0; x + 1 < nx; ++x) {
            const int a = z * nx + x, b = a + 1, c = a + nx, d = c + 1;
            m->SetFaceVertexIndex(f++, a, b, d);
            m->SetFaceVertexIndex(f++, a, d, c);
        }
    m->BuildFaceNormals();
    return m;
}

// The same mesh, read back from the engine, as a direct tree model.
std::shared_ptr<fcl::BVHModel<fcl::OBBd>> Direct(QzMesh* m) {
    std::vector<fcl::Vector3d> pts;
    std::vector<fcl::Triangle> tris;
    for (int i = 0; i < m->GetVertexCount(); ++i) {
        WyVector v;
        m->GetVertexPosition(i, &v);
        pts.emplace_back(v.x, v.y, v.z);
    }
    for (int f = 0; f < m->GetFaceCount(); ++f) {
        int a, b, c;
        m->GetFaceVertexIndex(f, &a, &b, &c);
        tris.emplace_back(a, b, c);
    }
    auto model = std::make_shared<fcl::BVHModel<fcl::OBBd>>();
    model->beginModel();
    model->addSubModel(pts, tris);
    model->endModel();
    return model;
}

struct Scene {
    colltest::Engine engine;
    Qz3dEntity* a = nullptr;
    Qz3dEntity* b = nullptr;
    std::shared_ptr<fcl::BVHModel<fcl::OBBd>> da, db;
    Scene() {
        if (!engine.Started()) return;
        a = colltest::Place(engine.Level(), "a", Sheet("a", 0.0f), 0, 0, 0);
        b = colltest::Place(engine.Level(), "b", Sheet("b", 1.3f), 0.05f, 0.02f, 0.03f);
        da = Direct(a->GetCurrentMesh());
        db = Direct(b->GetCurrentMesh());
    }
    bool DirectCollide(std::size_t maxContacts) const {
        fcl::Transform3d t1 = fcl::Transform3d::Identity(), t2 = fcl::Transform3d::Identity();
        t2.translation() = fcl::Vector3d(0.05, 0.02, 0.03);
        fcl::CollisionRequestd req;
        req.num_max_contacts = maxContacts;
        fcl::CollisionResultd res;
        fcl::collide(da.get(), t1, db.get(), t2, req, res);
        return res.numContacts() > 0;
    }
};

Scene& TheScene() {
#ifdef COLLISION_BENCH_BIN_DIR
    setenv("ZELK_BIN_DIR", COLLISION_BENCH_BIN_DIR, 0);
#endif
    static Scene scene;
    return scene;
}

template <class F>
double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class Engine>
void Compare(benchmark::State& state, std::size_t maxContacts, Engine&& engineTest) {
    Scene& s = TheScene();
    if (!s.a) {
        state.SkipWithError("render engine not available");
        return;
    }
    double engine = 0, direct = 0;
    for (auto _ : state) {
        engine += Seconds([&] { benchmark::DoNotOptimize(engineTest(s)); });
        direct += Seconds([&] { benchmark::DoNotOptimize(s.DirectCollide(maxContacts)); });
    }
    state.counters["ratio"] = direct > 0 ? engine / direct : 0;
}

void BM_ManagerOptimizedAgainstDirect(benchmark::State& state) {
    Compare(state, std::numeric_limits<std::size_t>::max(), [](Scene& s) {
        return QzCollisionManager::IsInCollision(s.a, QZ_GEOMETRIC_OPTIMIZED, s.b, QZ_GEOMETRIC_OPTIMIZED);
    });
}
BENCHMARK(BM_ManagerOptimizedAgainstDirect)->Unit(benchmark::kMillisecond);

void BM_ManagerFacesAgainstDirect(benchmark::State& state) {
    // The faces test stops at its first contact: compared with the direct
    // first-contact query.
    Compare(state, 1, [](Scene& s) { return QzCollisionManager::FaceFaceIntersection(s.a, s.b); });
}
BENCHMARK(BM_ManagerFacesAgainstDirect)->Unit(benchmark::kMillisecond);

void BM_DetectCollisionAgainstDirect(benchmark::State& state) {
    // The whole swept query of one obstacle against the other (broad phase,
    // pruning, placement, the optimized test and the free matrix).
    static bool added = false;
    Scene& s = TheScene();
    if (s.a && !added) {
        QzCollisionManager* cm = QzGetCollisionManager();
        cm->AddObstacle(s.a, 1, QZ_GEOMETRIC_OPTIMIZED, 0);
        cm->AddObstacle(s.b, 0, QZ_GEOMETRIC_OPTIMIZED, 0);
        added = true;
    }
    Compare(state, std::numeric_limits<std::size_t>::max(), [](Scene& sc) {
        ImpactDesc impact;
        return QzGetCollisionManager()->DetectCollision(sc.a, QZ_GEOMETRIC_AUTOMATIC, 0, 0,
                                                        QZ_IMPACT_OBSTACLE | QZ_IMPACT_FREEMATRIX, &impact);
    });
}
BENCHMARK(BM_DetectCollisionAgainstDirect)->Unit(benchmark::kMillisecond);

}  // namespace
