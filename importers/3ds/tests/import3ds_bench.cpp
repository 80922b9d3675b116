// Importing a 50,000-face mesh from a 3DS file against the limit: the
// same mesh built directly through the QzMesh setters and BuildNormals,
// in the same run. The counter "ratio" is the import's time over the
// limit's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>

#include "Cases3DS.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "QzTestEngine.h"
#include "Reader3DS.h"
#include "zelktest/TestSupport.h"

namespace {

void DestroyAbove(QZ_ID highest) {
    QzObjectManager* om = QzGetObjectManager();
    for (QZ_ID id = om->GetHighestId(); id > highest; --id)
        if (QzGetObject(id)) QzDestroyObject(id);
}

// The limit: the mesh the import makes, in engine axes ((x, z, y), corners
// reversed), set vertex by vertex and face by face.
void BuildDirectly(const cases3ds::GridMesh& g, QzMaterial* material) {
    QzMesh* mesh = CreateQzMesh("grid");
    mesh->SetVertexCount(static_cast<int>(g.vertices.size()));
    mesh->SetFaceCount(static_cast<int>(g.faces.size()));
    for (int i = 0; i < static_cast<int>(g.vertices.size()); ++i) {
        const auto& p = g.vertices[static_cast<std::size_t>(i)];
        WyVector v(p.x, p.z, p.y);
        mesh->SetVertexPosition(i, &v);
        const auto& t = g.mappings[static_cast<std::size_t>(i)];
        mesh->SetVertexTextureCoordinates(i, t.u, 1.0f - t.v, -1);
    }
    for (int f = 0; f < static_cast<int>(g.faces.size()); ++f) {
        const auto& face = g.faces[static_cast<std::size_t>(f)];
        mesh->SetFaceVertexIndex(f, face.c, face.b, face.a);
        mesh->SetFaceMaterial(f, material);
    }
    mesh->BuildNormals();
    benchmark::DoNotOptimize(mesh);
}

void BM_Import50000Faces(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const cases3ds::GridMesh grid = cases3ds::MakeGrid(200, 125);
    zelktest::TempDir dir;
    const std::string path = (dir / "grid.3ds").string();
    zelktest::WriteFile(path, cases3ds::GridFile(grid));
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("limit material"));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    for (auto _ : state) {
        const QZ_ID highest = QzGetObjectManager()->GetHighestId();
        // The limit first: whichever runs second finds the memory the
        // first one freed in the iteration before.
        auto t0 = Clock::now();
        BuildDirectly(grid, material);
        auto t1 = Clock::now();
        {
            QzObjectArray objects;
            Reader3DS reader(path.c_str());
            benchmark::DoNotOptimize(reader.Load(&objects, 0x02, nullptr));
        }
        auto t2 = Clock::now();
        limit += t1 - t0;
        ours += t2 - t1;
        state.PauseTiming();
        DestroyAbove(highest);
        state.ResumeTiming();
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    const double n = static_cast<double>(state.iterations());
    state.counters["import_ms"] = std::chrono::duration<double, std::milli>(ours).count() / n;
    state.counters["limit_ms"] = std::chrono::duration<double, std::milli>(limit).count() / n;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.faces.size()));
}
BENCHMARK(BM_Import50000Faces)->Unit(benchmark::kMillisecond);

// The CPU time of the calling thread: the machine is shared, and a reader
// pass waits for the processor as long as it runs on it.
std::chrono::nanoseconds ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Importing n objects that all bear one name (an entity and a mesh each),
// with the duplicate-name check renaming every one after the first, against
// the limit of a plain reader pass over the same file that makes the same
// objects without the check. The ratio stays flat from 1,000 to 16,000 when
// the renaming grows with the count. The objects stay between passes (their
// destruction is no part of either): each pass finds the names of the ones
// before taken, as an import into a full composition does. CPU times.
void BM_ImportSameNamedObjects(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    zelktest::TempDir dir;
    const std::string path = (dir / "same.3ds").string();
    // Each size its own name: the names another size made are no part of it.
    const std::string name = "box" + std::to_string(count) + "_";
    zelktest::WriteFile(path, cases3ds::SameNamedObjects(count, name));
    QzSetAutomaticLoadMode(QZLOADMODE_RENAME, QZLOADMODE_RENAME, QZLOADMODE_RENAME, QZLOADMODE_RENAME);
    std::chrono::nanoseconds ours{}, limit{};
    bool renamed = true;
    for (auto _ : state) {
        const QZ_ID highest = QzGetObjectManager()->GetHighestId();
        auto t0 = ThreadCpu();
        {
            QzObjectArray objects;
            Reader3DS reader(path.c_str());
            benchmark::DoNotOptimize(reader.Load(&objects, 0x02, nullptr));
        }
        auto t1 = ThreadCpu();
        const QZ_ID between = QzGetObjectManager()->GetHighestId();
        {
            QzObjectArray objects;
            Reader3DS reader(path.c_str());
            benchmark::DoNotOptimize(reader.Load(&objects, 0x02 | 0x08, nullptr));
            // Every object of the checked pass got a name of its own.
            for (int i = 0; i < objects.GetCount() && renamed; ++i)
                if (QzObject* o = objects.Seek(i); o && o->GetName()) renamed = name != o->GetName();
        }
        auto t2 = ThreadCpu();
        limit += t1 - t0;
        ours += t2 - t1;
        if (between == highest) state.SkipWithError("the plain pass made nothing");
    }
    if (!renamed) state.SkipWithError("an object of the checked pass kept the clashing name");
    QzSetAutomaticLoadMode(QZLOADMODE_ASK, QZLOADMODE_ASK, QZLOADMODE_ASK, QZLOADMODE_ASK);
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.counters["import_cpu_ms"] = std::chrono::duration<double, std::milli>(ours).count() / n;
    state.counters["limit_cpu_ms"] = std::chrono::duration<double, std::milli>(limit).count() / n;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportSameNamedObjects)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
