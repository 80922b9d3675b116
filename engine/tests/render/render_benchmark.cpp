// Frames of 1,000 textured, lit cubes drawn through a render context
// (cameras, clearing, the scene between the 2D passes, last-frame matrices,
// presenting) against the render engine's own render pass over the same
// device and scene, in the same loop. The ratio counter is the context's
// frame rate over the engine's: the context's overhead.
//
// Run from the build's benchmarks folder, or with ZELK_BIN_DIR set to the
// build's bin folder.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzTexture.h"
#include "RenderTestSupport.h"

namespace {

constexpr int kEntities = 1000;

void ContextAgainstEngine(benchmark::State& state) {
    rendertest::Engine engine(320, 240);
    if (!engine.Started()) {
        state.SkipWithError("the OpenGL render engine could not be started");
        return;
    }
    QzRenderContext* rc = engine.Context("bench");
    if (!rc) {
        state.SkipWithError("no render context");
        return;
    }
    QzTexture* texture = rendertest::SolidTexture("checker", 0xFFFF8000u);
    texture->SetPixel(0, 0, 0xFF0080FFu, 0);
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("bench material"));
    material->SetTexture(texture);
    QzMesh* mesh = rendertest::Cube("bench cube", 0.15f, material);
    for (int i = 0; i < kEntities; ++i) {
        Qz3dEntity* e = CreateQz3dEntity("cube");
        e->SetCurrentMesh(mesh);
        // A 40 x 25 grid that fills the view of the camera at the origin.
        e->SetPosition((static_cast<float>(i % 40) - 19.5f) * 0.38f, (static_cast<float>(i / 40) - 12.0f) * 0.3f,
                       30.0f);
        e->SetFlags(e->GetFlags() | QZENTITY_KEEPLASTFRAMEMATRIX);
        rc->AddObject(e);
    }
    QzLight* light = CreateQzLight("sun");
    light->SetType(WYLIGHT_DIRECTIONAL);
    rc->AddObject(light);
    QzCamera* camera = CreateQzCamera("eye");
    rc->AddObject(camera);
    rc->AttachViewpointToCamera(camera);

    auto engineRender = QzRenderFunctions().WyDevice_Render;
    rc->Render(1);  // settings copied, textures uploaded
    engineRender(rc->GetWyDevice(), rc->GetScene());

    using Clock = std::chrono::steady_clock;
    double contextSeconds = 0.0, engineSeconds = 0.0;
    for (auto _ : state) {
        const auto a = Clock::now();
        benchmark::DoNotOptimize(rc->Render(1));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(engineRender(rc->GetWyDevice(), rc->GetScene()));
        const auto c = Clock::now();
        contextSeconds += std::chrono::duration<double>(b - a).count();
        engineSeconds += std::chrono::duration<double>(c - b).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["context_fps"] = frames / contextSeconds;
    state.counters["engine_fps"] = frames / engineSeconds;
    state.counters["ratio"] = engineSeconds / contextSeconds;
}

}  // namespace

BENCHMARK(ContextAgainstEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
