// Adding entities to a level drawn by a render context, against the limit
// of a membership check in proportion to the count: as many ids put into a
// hash set, and taking them out again against as many erasures. The counter
// "ratio" is the level's time over the limit's. And a frame of many entities
// against a frame of a tenth as many.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "ManyObjects.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "QzTestEngine.h"

namespace {

void BM_AddEntitiesToALevel(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    static HWND window = qztest::NewShownWindow(64, 64);
    const int count = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        state.PauseTiming();
        QzClearAll();
        manyobjects::DrawnLevel drawn(window);
        std::vector<Qz3dEntity*> entities = manyobjects::Entities(count);
        state.ResumeTiming();
        auto t0 = Clock::now();
        {
            std::unordered_set<QZ_ID> members;
            for (Qz3dEntity* e : entities) members.insert(e->GetID());
            benchmark::DoNotOptimize(members.size());
        }
        auto t1 = Clock::now();
        for (Qz3dEntity* e : entities) drawn.level->AddObject(e);
        auto t2 = Clock::now();
        limit += t1 - t0;
        ours += t2 - t1;
    }
    QzClearAll();
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["add_ms"] =
        std::chrono::duration<double, std::milli>(ours).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddEntitiesToALevel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Taking every entity out of such a level again, in the order they came,
// against erasing as many ids from a hash set: removal costs the same at
// any count.
void BM_RemoveEntitiesFromALevel(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    static HWND window = qztest::NewShownWindow(64, 64);
    const int count = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        state.PauseTiming();
        QzClearAll();
        manyobjects::DrawnLevel drawn(window);
        std::vector<Qz3dEntity*> entities = manyobjects::Entities(count);
        std::unordered_set<QZ_ID> members;
        for (Qz3dEntity* e : entities) {
            drawn.level->AddObject(e);
            members.insert(e->GetID());
        }
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (Qz3dEntity* e : entities) members.erase(e->GetID());
        benchmark::DoNotOptimize(members.size());
        auto t1 = Clock::now();
        for (Qz3dEntity* e : entities) drawn.level->RemoveObject(e);
        auto t2 = Clock::now();
        limit += t1 - t0;
        ours += t2 - t1;
    }
    QzClearAll();
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["remove_ms"] =
        std::chrono::duration<double, std::milli>(ours).count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RemoveEntitiesFromALevel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One triangle in front of the default viewpoint.
QzMesh* SmallTriangle() {
    QzMesh* mesh = CreateQzMesh(const_cast<char*>("many triangle"));
    mesh->SetVertexCount(3);
    mesh->SetFaceCount(1);
    const WyVector corners[3] = {{-0.1f, -0.1f, 0.0f}, {0.1f, -0.1f, 0.0f}, {0.0f, 0.1f, 0.0f}};
    const WyVector toViewer(0.0f, 0.0f, -1.0f);
    for (int i = 0; i < 3; ++i) {
        mesh->SetVertexPosition(i, &corners[i]);
        mesh->SetVertexNormal(i, &toViewer);
    }
    mesh->SetFaceVertexIndex(0, 0, 2, 1);
    mesh->SetFaceMaterial(0, CreateQzMaterial(const_cast<char*>("many material")));
    mesh->BuildFaceNormals();
    return mesh;
}

// A render context of its own drawing `count` entities of one mesh, spread
// over the same part of the view whatever their number.
QzRenderContext* ContextOf(int count, QzMesh* mesh, const char* name) {
    QzRenderContext* context =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, qztest::NewShownWindow(64, 64), name);
    if (!context) return nullptr;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float step = 10.0f / static_cast<float>(side);
    for (Qz3dEntity* e : manyobjects::Entities(count)) {
        e->SetCurrentMesh(mesh);
        const int i = e->GetID() % (side * side);
        e->SetPosition((static_cast<float>(i % side) - side * 0.5f) * step,
                       (static_cast<float>(i / side) - side * 0.5f) * step, 30.0f);
        context->AddObject(e);
    }
    return context;
}

// A frame of ten times as many entities (the same entities, the same mesh)
// against a frame of the smaller set, both drawn in the same loop: the
// counter "ratio" is the larger frame's time over the smaller's, 10 when a
// frame's cost grows in proportion to what it draws.
void BM_FrameOfTenTimesTheEntities(benchmark::State& state) {
    constexpr int kFew = 1000, kMany = 10 * kFew;
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    QzClearAll();
    QzMesh* mesh = SmallTriangle();
    QzRenderContext* few = ContextOf(kFew, mesh, "few");
    QzRenderContext* many = ContextOf(kMany, mesh, "many");
    if (!few || !many) {
        state.SkipWithError("no render context");
        return;
    }
    // Settings copied, the first frame's set-up done.
    few->Render(1);
    many->Render(1);
    using Clock = std::chrono::steady_clock;
    Clock::duration fewTime{}, manyTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(few->Render(1));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(many->Render(1));
        auto t2 = Clock::now();
        fewTime += t1 - t0;
        manyTime += t2 - t1;
    }
    state.counters["ratio"] =
        fewTime.count() > 0 ? static_cast<double>(manyTime.count()) / static_cast<double>(fewTime.count()) : 0.0;
    state.counters["many_frame_ms"] =
        std::chrono::duration<double, std::milli>(manyTime).count() / static_cast<double>(state.iterations());
    QzClearAll();
}
BENCHMARK(BM_FrameOfTenTimesTheEntities)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
