// Two 10,000-triangle meshes tested through the kit, beside the same test
// run on the tree library directly in the same run. Counter "ratio" is the
// kit's time over the direct time.
#include "ZelkCollision.h"

#include <benchmark/benchmark.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBB.h>
#include <fcl/narrowphase/collision.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A wavy sheet of 2 x 50 x 100 triangles in the xz plane.
struct Sheet {
    std::vector<fcl::Vector3d> points;
    std::vector<fcl::Triangle> tris;
};

// 51 x 101 points make 50 x 100 cells of two triangles, 10,000 in all. The phase shifts the wave
// along x, so two sheets with different phases cross each other.
Sheet MakeSheet(double phase) {
    Sheet s;
    const int nx = 51, nz = 101;
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x)
            s.points.emplace_back(x * 0.2, 0.3 * std::sin(x * 0.5 + phase) * std::cos(z * 0.3), z * 0.1);
    for (int z = 0; z + 1 < nz; ++z)
        for (int x = 0; x + 1 < nx; ++x) {
            // Points lie row by row: x = 1, z = 2 gives a = 2 * 51 + 1 = 103, b = 104, c = 154 and
            // d = 155. Both triangles share the diagonal from a to d.
            const std::size_t a = z * nx + x, b = a + 1, c = a + nx, d = c + 1;
            s.tris.emplace_back(a, b, d);
            s.tris.emplace_back(a, d, c);
        }
    return s;
}

void BuildKit(zcoll::Model& m, const Sheet& s) {
    m.BeginModel();
    for (std::size_t i = 0; i < s.tris.size(); ++i) {
        const auto& t = s.tris[i];
        const double a[3] = {s.points[t[0]].x(), s.points[t[0]].y(), s.points[t[0]].z()};
        const double b[3] = {s.points[t[1]].x(), s.points[t[1]].y(), s.points[t[1]].z()};
        const double c[3] = {s.points[t[2]].x(), s.points[t[2]].y(), s.points[t[2]].z()};
        // The index serves as the id, so the kit's ids match the direct model's triangle numbers.
        m.AddTri(a, b, c, static_cast<int>(i));
    }
    m.EndModel();
}

std::shared_ptr<fcl::BVHModel<fcl::OBBd>> BuildDirect(const Sheet& s) {
    auto m = std::make_shared<fcl::BVHModel<fcl::OBBd>>();
    m->beginModel();
    // The points go in shared between triangles here, whereas the kit stores three points of its
    // own for each triangle.
    m->addSubModel(s.points, s.tris);
    m->endModel();
    return m;
}

void BM_MeshAgainstMesh(benchmark::State& state) {
    const Sheet a = MakeSheet(0.0), b = MakeSheet(1.3);
    zcoll::Model ka, kb;
    // All four trees are built before the loop, so only the queries are timed.
    BuildKit(ka, a);
    BuildKit(kb, b);
    auto da = BuildDirect(a), db = BuildDirect(b);
    const double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double T1[3] = {0, 0, 0}, T2[3] = {0.05, 0.02, 0.03};
    fcl::Transform3d tf1 = fcl::Transform3d::Identity(), tf2 = fcl::Transform3d::Identity();
    tf2.translation() = fcl::Vector3d(T2[0], T2[1], T2[2]);
    const int mode = static_cast<int>(state.range(0));

    double kitSeconds = 0, directSeconds = 0;
    std::size_t contacts = 0;
    for (auto _ : state) {
        // Both queries run back to back in every iteration, so a change in machine load affects
        // the two sums alike.
        auto t0 = std::chrono::steady_clock::now();
        zcoll::Collide(R, T1, &ka, R, T2, &kb, mode);
        auto t1 = std::chrono::steady_clock::now();
        fcl::CollisionRequestd req;
        // The same limit the kit sets for this mode, to keep the work comparable.
        req.num_max_contacts = mode == zcoll::kFirstContact ? 1 : std::numeric_limits<std::size_t>::max();
        fcl::CollisionResultd res;
        fcl::collide(da.get(), tf1, db.get(), tf2, req, res);
        auto t2 = std::chrono::steady_clock::now();
        // Read after t2, so keeping the result alive adds nothing to the direct time.
        benchmark::DoNotOptimize(res.numContacts());
        contacts = res.numContacts();
        kitSeconds += std::chrono::duration<double>(t1 - t0).count();
        directSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["contacts"] = static_cast<double>(contacts);
    state.counters["kit_contacts"] = zcoll::ContactCount();
    // A ratio of summed times, not a mean of ratios: 1.2 means the kit took a fifth longer. Zero
    // stands for no measured time.
    state.counters["ratio"] = directSeconds > 0 ? kitSeconds / directSeconds : 0;
}
BENCHMARK(BM_MeshAgainstMesh)->Arg(zcoll::kAllContacts)->Arg(zcoll::kFirstContact)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
