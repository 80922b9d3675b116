// The material page's "Used by" list over a scene of 10,000 meshes, every
// other one using the edited material: the page's fill (the scene's meshes,
// each one's material list and channels, the list control's rows), against
// the limit in the same loop: a direct walk of the same meshes' material
// lists that only counts the users. The ratio counter is the fill's time
// over the walk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "QzTestEngine.h"
#include "setups/material/MaterialSetup.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

constexpr int kMeshes = 10000;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void FillUsedByAgainstDirectWalk(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    QzLevel* level = CreateQzLevel("Level");
    QzSetCurrentLevel(level);
    QzMaterial* used = CreateQzMaterial(const_cast<char*>("Used"));
    QzMaterial* other = CreateQzMaterial(const_cast<char*>("Other"));
    level->AddObject(used);
    level->AddObject(other);
    for (int i = 0; i < kMeshes; ++i) {
        QzMesh* mesh = CreateQzMesh(("Mesh " + std::to_string(i)).c_str());
        mesh->SetVertexCount(3);
        mesh->SetFaceCount(1);
        mesh->SetFaceVertexIndex(0, 0, 1, 2);
        mesh->SetFaceMaterial(0, i % 2 ? other : used);
        level->AddObject(mesh);
    }
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr);
    auto* frame = new CUIKWindow;
    frame->Create("Setup Frame", RECT{0, 0, 760, 400}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
    auto* editor = new MaterialEditor;
    auto* view = static_cast<MaterialSetupView*>(editor->CreateView("Material Setup"));
    view->SetWindowsFrame(frame);
    frame->Release();
    view->Show(1);
    editor->SetEditedObject(used);
    view->SelectSubSetup(0);
    view->BuildLines();
    CUIKListCtrl* list = view->GetUsedByList();
    if (!list || list->GetItemCount() != kMeshes / 2) {
        state.SkipWithError("the page did not list the users");
        return;
    }
    QzScene* scene = QzGetCurrentScene();
    QzObjectArray* meshes = CreateQzObjectArray();
    QzObjectArray* materials = CreateQzObjectArray();
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        view->FillUsedByList();
        auto t1 = std::chrono::steady_clock::now();
        int users = 0;
        meshes->Clear();
        scene->ComputeObjectList(meshes, QZCID_MESH, 1);
        for (meshes->Reset(); !meshes->EndOfList(); meshes->Next()) {
            static_cast<QzMesh*>(meshes->GetData())->ComputeMaterialList(materials);
            if (materials->PtrFind(used)) ++users;
        }
        benchmark::DoNotOptimize(users);
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    DeleteQzObjectArray(meshes);
    DeleteQzObjectArray(materials);
    editor->Release();
    top.DestroyWindow();
    WinPumpMessages();
}

}  // namespace

BENCHMARK(FillUsedByAgainstDirectWalk)->Unit(benchmark::kMillisecond);
