// Tessellation of a grid of bicubic patches against the bare limit: the
// same lattice of points evaluated into a plain array of positions, with no
// render engine, sharing or faces. The counter "ratio" is the patch mesh's
// time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzPatchMesh.h"
#include "QzTestEngine.h"

namespace {

float Height(float x, float y) { return std::sin(0.7f * x) * std::cos(0.5f * y); }

// A side × side grid of quadrilateral patches over a height field: control
// points on a regular lattice three times finer than the patches.
QzPatchMesh* Grid(int side, std::vector<WyVector>& lattice) {
    const int points = 3 * side + 1;
    lattice.assign(static_cast<std::size_t>(points * points), WyVector());
    for (int j = 0; j < points; ++j)
        for (int i = 0; i < points; ++i) {
            const float x = static_cast<float>(i) / 3.0f, y = static_cast<float>(j) / 3.0f;
            lattice[static_cast<std::size_t>(j * points + i)] = WyVector(x, y, Height(x, y));
        }
    // Every lattice point is a control point: corners are vertices, the rest
    // vectors; index maps lattice -> vertex or vector.
    std::vector<int> vertexOf(lattice.size(), -1), vectorOf(lattice.size(), -1);
    int vertices = 0, vectors = 0;
    for (int j = 0; j < points; ++j)
        for (int i = 0; i < points; ++i) {
            const std::size_t k = static_cast<std::size_t>(j * points + i);
            if (i % 3 == 0 && j % 3 == 0)
                vertexOf[k] = vertices++;
            else
                vectorOf[k] = vectors++;
        }
    QzPatchMesh* m = CreateQzPatchMesh(nullptr);
    m->SetVertVecCount(vertices, vectors);
    for (std::size_t k = 0; k < lattice.size(); ++k) {
        if (vertexOf[k] >= 0) m->SetVert(vertexOf[k], &lattice[k]);
        if (vectorOf[k] >= 0) m->SetVec(vectorOf[k], &lattice[k]);
    }
    auto at = [&](int i, int j) { return static_cast<std::size_t>(j * points + i); };
    std::vector<QzPatchEdge> edges;
    m->SetPatchCount(side * side);
    for (int pj = 0; pj < side; ++pj)
        for (int pi = 0; pi < side; ++pi) {
            const int i0 = 3 * pi, j0 = 3 * pj;
            // Corners: V0 (u, v) = (0, 0), V1 (0, 1), V2 (1, 1), V3 (1, 0)
            // with u along x and v along y.
            auto P = [&](int du, int dv) { return at(i0 + du, j0 + dv); };
            QzPatch p{};
            p.type = QZPATCH_QUAD;
            p.v[0] = vertexOf[P(0, 0)];
            p.v[1] = vertexOf[P(0, 3)];
            p.v[2] = vertexOf[P(3, 3)];
            p.v[3] = vertexOf[P(3, 0)];
            const int vec[8] = {vectorOf[P(0, 1)], vectorOf[P(0, 2)], vectorOf[P(1, 3)], vectorOf[P(2, 3)],
                                vectorOf[P(3, 2)], vectorOf[P(3, 1)], vectorOf[P(2, 0)], vectorOf[P(1, 0)]};
            for (int k = 0; k < 8; ++k) p.vec[k] = vec[k];
            p.interior[0] = vectorOf[P(1, 1)];
            p.interior[1] = vectorOf[P(1, 2)];
            p.interior[2] = vectorOf[P(2, 2)];
            p.interior[3] = vectorOf[P(2, 1)];
            const int patch = pj * side + pi;
            for (int s = 0; s < 4; ++s) {
                const int a = p.v[s], b = p.v[(s + 1) % 4];
                int found = -1;
                for (std::size_t e = 0; e < edges.size() && found < 0; ++e)
                    if ((edges[e].v1 == a && edges[e].v2 == b) || (edges[e].v1 == b && edges[e].v2 == a)) {
                        found = static_cast<int>(e);
                        edges[e].patch2 = patch;
                    }
                if (found < 0) {
                    edges.push_back(QzPatchEdge{a, p.vec[2 * s], p.vec[2 * s + 1], b, patch, -1});
                    found = static_cast<int>(edges.size() - 1);
                }
                p.edge[s] = found;
            }
            m->SetPatch(patch, &p);
        }
    m->SetEdgeCount(static_cast<int>(edges.size()));
    for (std::size_t e = 0; e < edges.size(); ++e) m->SetEdge(static_cast<int>(e), &edges[e]);
    return m;
}

// The limit: every lattice point of every patch evaluated into a plain array.
void PlainLattice(const std::vector<WyVector>& lattice, int side, int n, std::vector<WyVector>& out) {
    const int points = 3 * side + 1, a = n + 1;
    std::size_t next = 0;
    for (int pj = 0; pj < side; ++pj)
        for (int pi = 0; pi < side; ++pi)
            for (int i = 0; i <= a; ++i)
                for (int j = 0; j <= a; ++j) {
                    const float u = static_cast<float>(i) / a, v = static_cast<float>(j) / a;
                    const float iu = 1 - u, iv = 1 - v;
                    const float bu[4] = {iu * iu * iu, 3 * u * iu * iu, 3 * u * u * iu, u * u * u};
                    const float bv[4] = {iv * iv * iv, 3 * v * iv * iv, 3 * v * v * iv, v * v * v};
                    WyVector s(0, 0, 0);
                    for (int di = 0; di < 4; ++di)
                        for (int dj = 0; dj < 4; ++dj) {
                            const WyVector& c = lattice[static_cast<std::size_t>((3 * pj + dj) * points + 3 * pi + di)];
                            const float w = bu[di] * bv[dj];
                            s.x += w * c.x;
                            s.y += w * c.y;
                            s.z += w * c.z;
                        }
                    out[next++] = s;
                }
}

void BM_Tessellate(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int side = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    std::vector<WyVector> lattice;
    QzPatchMesh* m = Grid(side, lattice);
    m->SetIterationCount(n);
    m->ModifierVertexMove(0, 0);  // positions only: normals are another benchmark's
    std::vector<WyVector> plain(static_cast<std::size_t>(side * side * (n + 2) * (n + 2)));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        m->SetIterationCount(n);
        m->BuildRenderMesh();
        auto t1 = Clock::now();
        PlainLattice(lattice, side, n, plain);
        benchmark::DoNotOptimize(plain.data());
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    if (m->GetFaceCount() != 2 * side * side * (n + 1) * (n + 1)) state.SkipWithError("tessellation failed");
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * m->GetVertexCount());
    QzDestroyObject(m);
}
BENCHMARK(BM_Tessellate)->Args({4, 4})->Args({8, 8});

}  // namespace
