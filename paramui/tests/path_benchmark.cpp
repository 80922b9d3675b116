// A route across a 100 x 100 grid of frames (four-way links both ways): the
// graph's own search, beside a plain A* over the same nodes and edges with
// std::priority_queue, in the same run. The counter "ratio" is the graph's
// time over the plain search's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <queue>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "QzTestEngine.h"
#include "paramui/PathGraph.h"

namespace {

// Builds one shared grid of frames, then in each benchmark pass times two searches from its first
// corner to the opposite one. Frames are added row by row, so frame (x, y) sits at y * 100 + x in
// the list, and the plain search takes index 0 and the last index as the same two corners.
constexpr int kSide = 100;

struct Grid {
    PathGraph graph;
    std::vector<Qz3dEntity*> frames;
    Grid() {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                Qz3dEntity* e = CreateQz3dEntity("grid");
                e->SetPosition(static_cast<float>(x), 0.0f, static_cast<float>(y));
                frames.push_back(e);
                graph.AddNode(e);
            }
        graph.Refresh();
        auto at = [&](int x, int y) { return frames[static_cast<std::size_t>(y * kSide + x)]; };
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Each frame links only to its right and lower neighbour, both ways, so no pair is
                // joined twice: 2 * 99 * 100 pairs give 39600 edges.
                if (x + 1 < kSide) {
                    graph.AddEdge(at(x, y), at(x + 1, y), 1.0f);
                    graph.AddEdge(at(x + 1, y), at(x, y), 1.0f);
                }
                if (y + 1 < kSide) {
                    graph.AddEdge(at(x, y), at(x, y + 1), 1.0f);
                    graph.AddEdge(at(x, y + 1), at(x, y), 1.0f);
                }
            }
    }
};

Grid& TheGrid() {
    // Built on the first call and kept until the process ends, so later runs of the benchmark
    // reuse it. The engine must be started before that call, since the constructor creates
    // entities.
    static Grid* grid = new Grid();
    return *grid;
}

// The plain search: a binary heap of (f, node), stale entries skipped.
int PlainAStar(PathGraph& g, int start, int goal) {
    const int n = g.GetNodeCount();
    std::vector<float> cost(static_cast<std::size_t>(n), INFINITY);
    std::vector<int> parent(static_cast<std::size_t>(n), -1);
    std::vector<char> closed(static_cast<std::size_t>(n), 0);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    const PathNode* target = g.GetNode(goal);
    cost[static_cast<std::size_t>(start)] = 0.0f;
    open.emplace(g.Distance(g.GetNode(start), target), start);
    while (!open.empty()) {
        const int at = open.top().second;
        open.pop();
        // A node is pushed again whenever a cheaper way to it turns up; the first pop has the
        // lowest f, and later ones are dropped here.
        if (closed[static_cast<std::size_t>(at)]) continue;
        if (at == goal) break;
        closed[static_cast<std::size_t>(at)] = 1;
        for (PathEdge* e = g.GetNode(at)->edges; e; e = e->next) {
            const float c = cost[static_cast<std::size_t>(at)] + e->difficulty * e->length;
            if (c < cost[static_cast<std::size_t>(e->target)]) {
                cost[static_cast<std::size_t>(e->target)] = c;
                parent[static_cast<std::size_t>(e->target)] = at;
                open.emplace(c + g.Distance(g.GetNode(e->target), target), e->target);
            }
        }
    }
    // Walks the parents back from the goal to the node just after the start, here 1 or 100. An
    // unreached goal, or a goal equal to the start, gives -1.
    int step = goal;
    while (step >= 0 && parent[static_cast<std::size_t>(step)] != start) step = parent[static_cast<std::size_t>(step)];
    return step;
}

void BM_FindPathAcrossGrid(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("engine did not start");
        return;
    }
    Grid& grid = TheGrid();
    Qz3dEntity* start = grid.frames.front();
    Qz3dEntity* goal = grid.frames.back();
    double ours = 0.0, plain = 0.0;
    // The time the library reports covers both searches together; only the counter tells them
    // apart.
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(grid.graph.FindPath(start, goal, nullptr, 1, 0));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainAStar(grid.graph, 0, grid.graph.GetNodeCount() - 1));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    // Compares summed times, not an average of per-pass ratios: 3 s against 6 s gives 0.5, and
    // below 1 the graph's search is faster.
    state.counters["ratio"] = plain > 0.0 ? ours / plain : 0.0;
}
BENCHMARK(BM_FindPathAcrossGrid)->Unit(benchmark::kMillisecond);

}  // namespace
