// A 100,000-triangle lit, textured mesh drawn through the render engine's
// scene pass, beside the same triangles (same colours, texture coordinates
// and positions) sent by direct OpenGL calls on the same Mesa context in
// the same loop, as the engine sends them: arrays and one glDrawElements.
// Reports triangles per second of both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "MesaEngine.h"
#include "fendrel/Fendrel.h"
#include "fendrel/GlConstants.h"
#include "zelktest/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
// The grid has 251 * 201 = 50,451 vertices, which keeps each index within the 16 bits of a face's
// corner and of UNSIGNED_SHORT below. A grid of more than 65,536 vertices would wrap in the casts.
constexpr int kColumns = 251, kRows = 201;  // 250 x 200 cells, 2 triangles each
constexpr int kTriangles = 2 * (kColumns - 1) * (kRows - 1);

// Builds the scene once, then times two halves in each turn of the loop: the engine's DrawScene,
// and the same vertex and index data sent straight through the driver's table. Both halves end
// with finish, and their times are summed apart, so the counters compare the two while the
// benchmark's own time covers both.
void DrawMesh(benchmark::State& state) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", 64, 64);
    if (!e.ready) {
        state.SkipWithError("render engine not loaded");
        return;
    }
    auto* device = reinterpret_cast<WyDevice*>(e.Create(WYCLASS_DEVICE, "bench device"));
    e.WyDevice_CreateDevice(device, 0, e.window, 64, 64);
    WyObject* scene = e.Create(WYCLASS_SCENE, "bench scene");
    WyObject* texture = e.Create(WYCLASS_TEXTURE, "bench texture");
    e.WyTexture_Create(texture, 4, 4, 32, 0);
    WyObject* material = e.Create(WYCLASS_MATERIAL, "bench material");
    WyMaterialDesc md{};
    // Read first and written back with the texture added, so that the other fields keep the values
    // the material came with.
    e.WyMaterial_GetMaterialDesc(material, &md);
    md.Texture = reinterpret_cast<WyTexture*>(texture);
    e.WyMaterial_SetMaterialDesc(material, &md);

    WyVertex* v = nullptr;
    WyFace* f = nullptr;
    WyObject* mesh = e.Mesh(kColumns * kRows, kTriangles, &v, &f);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            WyVertex& p = v[y * kColumns + x];
            // Column 0 lands on x = -1, column 125 on 0 and column 250 on 1; the rows spread over
            // y in the same way.
            p.Position = WyVector(-1.0f + 2.0f * x / (kColumns - 1), -1.0f + 2.0f * y / (kRows - 1), 0);
            p.SetNormal(WyVector(0, 0, -1));
            p.U = static_cast<float>(x) / (kColumns - 1);
            p.V = static_cast<float>(y) / (kRows - 1);
        }
    int k = 0;
    for (int y = 0; y + 1 < kRows; ++y)
        for (int x = 0; x + 1 < kColumns; ++x) {
            // The corners of one cell: for x = 0, y = 0 they are a = 0, b = 1, c = 251 and d =
            // 252, giving the triangles (0, 251, 1) and (1, 251, 252). Both run the same way
            // round, so that culling treats them alike.
            const uint16_t a = static_cast<uint16_t>(y * kColumns + x), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + kColumns), d = static_cast<uint16_t>(c + 1);
            const uint16_t tris[2][3] = {{a, c, b}, {b, c, d}};
            for (const auto& t : tris) {
                WyFace& face = f[k++];
                for (int i = 0; i < 3; ++i) face.V[i] = t[i];
                face.Normal = WyVector(0, 0, -1);
                face.Material = reinterpret_cast<WyMaterial*>(material);
            }
        }
    e.Place(scene, mesh, "bench mesh", 5);
    e.DirectionalLight(scene, "bench light");

    // The driver's own table, shared with the engine: the direct calls run on
    // the device's context.
    void* driver = dlopen((zelktest::BinDir() / "RenderEngines" / "Fendrel.so").c_str(), RTLD_NOW);
    auto init = reinterpret_cast<fendrel::GlInitDrvFn>(dlsym(driver, "GlInitDrv"));
    auto exitDrv = reinterpret_cast<fendrel::GlExitDrvFn>(dlsym(driver, "GlExitDrv"));
    void** table = init(nullptr, e.window);
    auto makeCurrent = reinterpret_cast<fendrel::MakeCurrentFn>(table[fendrel::kMakeCurrent]);
    using Pointer = void (*)(int, unsigned, int, const void*);
    // The table holds untyped pointers, so slot number and signature must both fit the driver's
    // layout; the compiler can't check either.
    auto enableClientState = reinterpret_cast<void (*)(unsigned)>(table[74]);
    auto disableClientState = reinterpret_cast<void (*)(unsigned)>(table[65]);
    auto colorPointer = reinterpret_cast<Pointer>(table[52]);
    auto texCoordPointer = reinterpret_cast<Pointer>(table[297]);
    auto vertexPointer = reinterpret_cast<Pointer>(table[342]);
    auto drawElements = reinterpret_cast<void (*)(unsigned, int, unsigned, const void*)>(table[68]);
    auto finish = reinterpret_cast<void (*)()>(table[90]);
    using namespace fendrel::gl;
    constexpr unsigned kArrays[3] = {VERTEX_ARRAY, COLOR_ARRAY, TEXTURE_COORD_ARRAY};

    // One colour for every vertex, near what the engine computes here.
    std::vector<float> colours(static_cast<size_t>(kColumns) * kRows * 4, 0.75f);
    std::vector<uint16_t> indices;
    indices.reserve(static_cast<size_t>(kTriangles) * 3);
    // Taken from the engine's own faces, so both halves draw the same triangles in the same order.
    for (int t = 0; t < kTriangles; ++t)
        for (uint16_t i : f[t].V) indices.push_back(i);

    double engineNs = 0, directNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        e.WyDevice_DrawScene(device, scene);
        // finish acts on the current context, so the device's is made current first; waiting here
        // counts the queued drawing in the engine's time.
        makeCurrent(e.window);
        finish();
        const auto t1 = Clock::now();
        makeCurrent(e.window);
        for (unsigned a : kArrays) enableClientState(a);
        // Position and texture coordinates lie inside WyVertex and are stepped by its size; the
        // colours are packed, hence stride 0.
        vertexPointer(3, FLOAT, sizeof(WyVertex), &v[0].Position.x);
        colorPointer(4, FLOAT, 0, colours.data());
        texCoordPointer(2, FLOAT, sizeof(WyVertex), &v[0].U);
        drawElements(TRIANGLES, static_cast<int>(indices.size()), UNSIGNED_SHORT, indices.data());
        // Turned off again so that the engine's next draw does not start with arrays enabled here.
        for (unsigned a : kArrays) disableClientState(a);
        finish();
        const auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        directNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    WyStats stats{};
    e.WyDevice_GetStats(device, &stats);
    const double n = static_cast<double>(state.iterations());
    // With 10 turns and 2e8 ns in the engine this gives 100,000 * 10 / 0.2 s = 5,000,000 triangles
    // per second. The test for zero covers a loop that never ran.
    state.counters["engine_tris_per_s"] = engineNs > 0 ? kTriangles * n / (engineNs * 1e-9) : 0;
    state.counters["direct_tris_per_s"] = directNs > 0 ? kTriangles * n / (directNs * 1e-9) : 0;
    // Engine throughput relative to direct calls (1 = as fast).
    state.counters["ratio"] = engineNs > 0 ? directNs / engineNs : 0;
    state.counters["faces_drawn"] = stats.FacesDrawn;
    // The driver is shut down while its code is still mapped; after dlclose neither exitDrv nor
    // the table may be used.
    exitDrv(table);
    dlclose(driver);
}
BENCHMARK(DrawMesh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
