// Mesh against mesh for two 10,000-triangle meshes: the engine's optimized
// test (kit models placed from world matrices) and its faces-against-faces
// test, each beside the tree library called directly on the same meshes in
// the same run. Counter "ratio": engine time over direct time.
#include <benchmark/benchmark.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBB.h>
#include <fcl/narrowphase/collision.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "Qz2/QzCollisionGeometry.h"
#include "ZelkCollision.h"
#include "collision_fixtures.h"

namespace {

// A wavy sheet of 2 x 50 x 100 triangles in the xz plane.
colltest::Mesh Sheet(float phase) {
    // 51 x 101 vertices make 50 x 100 cells and so 10,000 triangles over a 10 x 10 area. Heights
    // stay within 0.3 of zero, and the phase shifts the wave along x, so that two sheets with
    // different phases cross each other.
    colltest::Mesh m;
    const int nx = 51, nz = 101;
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x)
            m.vertices.emplace_back(x * 0.2f, 0.3f * std::sin(x * 0.5f + phase) * std::cos(z * 0.3f), z * 0.1f);
    for (int z = 0; z + 1 < nz; ++z)
        for (int x = 0; x + 1 < nx; ++x) {
            const int a = z * nx + x, b = a + 1, c = a + nx, d = c + 1;
            m.AddFace(a, b, d);
            m.AddFace(a, d, c);
        }
    return m;
}

// Copies the mesh into double precision and builds the library's tree in endModel. Pair does this
// while it is constructed, so the building is not part of the timed calls.
std::shared_ptr<fcl::BVHModel<fcl::OBBd>> Direct(const colltest::Mesh& m) {
    std::vector<fcl::Vector3d> pts;
    std::vector<fcl::Triangle> tris;
    for (const WyVector& v : m.vertices) pts.emplace_back(v.x, v.y, v.z);
    for (const auto& f : m.faces) tris.emplace_back(f.v[0], f.v[1], f.v[2]);
    auto model = std::make_shared<fcl::BVHModel<fcl::OBBd>>();
    model->beginModel();
    model->addSubModel(pts, tris);
    model->endModel();
    return model;
}

// Members are initialized in the order they are declared, so a and b must stay ahead of da and db,
// which are built from them.
struct Pair {
    colltest::Mesh a = Sheet(0.0f), b = Sheet(1.3f);
    WyMatrix wa, wb = colltest::Translation(0.05f, 0.02f, 0.03f);
    zcoll::Model ka, kb;
    std::shared_ptr<fcl::BVHModel<fcl::OBBd>> da = Direct(a), db = Direct(b);
    Pair() {
        QzCollisionGeometry::BuildKitModel(ka, a.View());
        QzCollisionGeometry::BuildKitModel(kb, b.View());
    }
    bool DirectCollide(std::size_t maxContacts) const {
        // Repeats the placement of wa and wb by hand: identity for the first mesh and only the
        // translation row of wb for the second. If wa is moved, or wb gets a rotation or scale,
        // this must follow, or the two sides measure different scenes.
        fcl::Transform3d t1 = fcl::Transform3d::Identity(), t2 = fcl::Transform3d::Identity();
        t2.translation() = fcl::Vector3d(wb.m[3][0], wb.m[3][1], wb.m[3][2]);
        fcl::CollisionRequestd req;
        req.num_max_contacts = maxContacts;
        fcl::CollisionResultd res;
        fcl::collide(da.get(), t1, db.get(), t2, req, res);
        return res.numContacts() > 0;
    }
};

template <class F>
double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both sides run in each iteration, so a slow spell of the machine tends to hit both, and the
// ratio is taken from the summed times. The time the benchmark itself reports covers the two
// together.
void BM_OptimizedAgainstDirect(benchmark::State& state) {
    Pair p;
    double engine = 0, direct = 0;
    for (auto _ : state) {
        engine += Seconds([&] {
            benchmark::DoNotOptimize(QzCollisionGeometry::OptimizedOptimizedIntersection(&p.ka, p.wa, &p.kb, p.wb));
        });
        // The largest possible contact limit keeps the direct query from stopping early.
        direct += Seconds([&] { benchmark::DoNotOptimize(p.DirectCollide(std::numeric_limits<std::size_t>::max())); });
    }
    state.counters["ratio"] = direct > 0 ? engine / direct : 0;
}
BENCHMARK(BM_OptimizedAgainstDirect)->Unit(benchmark::kMillisecond);

void BM_FacesAgainstDirect(benchmark::State& state) {
    Pair p;
    // Inverses and world boxes are made before the loop, so the engine's time covers the
    // intersection test alone.
    const WyMatrix ia = colltest::Inverse(p.wa), ib = colltest::Inverse(p.wb);
    const WyBbox ba = QzCollisionGeometry::WorldBox(p.a.View(), p.wa);
    const WyBbox bb = QzCollisionGeometry::WorldBox(p.b.View(), p.wb);
    double engine = 0, direct = 0;
    for (auto _ : state) {
        engine += Seconds([&] {
            benchmark::DoNotOptimize(
                QzCollisionGeometry::FaceFaceIntersection(p.a.View(), p.wa, ia, ba, p.b.View(), p.wb, ib, bb));
        });
        // The faces test stops at its first contact: compared with the
        // direct first-contact query.
        direct += Seconds([&] { benchmark::DoNotOptimize(p.DirectCollide(1)); });
    }
    // A ratio of 0 means that no direct time was measured, not that the engine was fast.
    state.counters["ratio"] = direct > 0 ? engine / direct : 0;
}
BENCHMARK(BM_FacesAgainstDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
