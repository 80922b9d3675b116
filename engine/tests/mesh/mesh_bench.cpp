// Vertex normals of a grid mesh against the bare limit: the same face
// walk over a plain array of 32-byte vertex records with no render engine
// between. The counter "ratio" is the mesh's time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "Wy3D/Wy3DRecords.h"
#include "QzTestEngine.h"

namespace {

// The limit: face normals accumulated into plain vertex records.
void PlainNormals(std::vector<WyVertex>& v, std::vector<WyFace>& f) {
    // The sums below start from zero; without this each run would add to the normals of the
    // previous one.
    for (WyVertex& x : v) x.SetNormal(WyVector(0, 0, 0));
    for (WyFace& face : f) {
        const WyVector& p0 = v[face.V[0]].Position;
        const WyVector& p1 = v[face.V[1]].Position;
        const WyVector& p2 = v[face.V[2]].Position;
        WyVector a = p1 - p0, b = p2 - p0;
        WyVector n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        // Scaled to length 1 before it is added, so a large face counts no more than a small one.
        // A face without area would divide by zero; the grid has none.
        n *= 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        face.Normal = n;
        for (int k = 0; k < 3; ++k) v[face.V[k]].SetNormal(v[face.V[k]].GetNormal() + n);
    }
    for (WyVertex& x : v) {
        WyVector n = x.GetNormal();
        n *= 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        x.SetNormal(n);
    }
}

void BM_BuildNormals(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int side = static_cast<int>(state.range(0));
    QzMesh* mesh = CreateQzMesh(nullptr);
    mesh->SetVertexCount(side * side);
    // Holds the same positions as the mesh, so both sides do the same work. Indices are 16 bits
    // wide, which limits side to 256; the largest used, 200, needs 40000 vertices.
    std::vector<WyVertex> plain(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            WyVector p(static_cast<float>(x), static_cast<float>(y), std::sin(0.3f * x) * std::cos(0.2f * y));
            mesh->SetVertexPosition(y * side + x, &p);
            plain[static_cast<std::size_t>(y * side + x)].Position = p;
        }
    const int faces = 2 * (side - 1) * (side - 1);
    mesh->SetFaceCount(faces);
    std::vector<WyFace> plainFaces(static_cast<std::size_t>(faces));
    int f = 0;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            int i = y * side + x;
            // Splits a grid cell into two triangles of the same winding. With side 64 the first
            // cell gives 0, 1, 64 and 1, 65, 64.
            const int tri[2][3] = {{i, i + 1, i + side}, {i + 1, i + side + 1, i + side}};
            for (const auto& t : tri) {
                mesh->SetFaceVertexIndex(f, t[0], t[1], t[2]);
                for (int k = 0; k < 3; ++k)
                    plainFaces[static_cast<std::size_t>(f)].V[k] = static_cast<std::uint16_t>(t[k]);
                ++f;
            }
        }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    // Both variants run in every iteration, so the time the framework reports covers the two
    // together; only the counter tells them apart.
    for (auto _ : state) {
        auto t0 = Clock::now();
        mesh->BuildNormals();
        auto t1 = Clock::now();
        PlainNormals(plain, plainFaces);
        // Makes the result count as used, or the compiler could drop the plain computation.
        benchmark::DoNotOptimize(plain.data());
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    // Counts the faces of one variant per iteration.
    state.SetItemsProcessed(state.iterations() * faces);
    QzDestroyObject(mesh);
}
BENCHMARK(BM_BuildNormals)->Arg(64)->Arg(200);

}  // namespace
