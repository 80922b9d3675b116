// LoadLevel of a level of 20 scenes, 200 places and 20,000 entities (half
// of them in the places, every scene referencing 10 places and 500 free
// entities), against the same items made in a bare tree control: one
// InsertObjectItem per object item and one InsertItem per folder, in the
// same order under the same parents, then one recursive sort. The ratio
// counter is LoadLevel's time over the bare tree's, measured in the same
// loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_map>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "QzTestEngine.h"
#include "managers/level/LevelEditor.h"
#include "uikit/UIKWindow.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

constexpr int kScenes = 20;
constexpr int kPlaces = 200;
constexpr int kEntities = 20000;
constexpr int kPerPlace = kEntities / 2 / kPlaces;

// The bare tree made again with the same items as the view's tree.
void Rebuild(CUIKEntityTreeCtrl* bare, CUIKTreeItem* from, CUIKTreeItem* to) {
    for (int i = 0; i < from->childCount; ++i) {
        CUIKTreeItem* child = from->children[i];
        CUIKTreeItem* made = (child->flags & UIK_TREE_OBJECT) ? bare->InsertObjectItem(child->object, to)
                                                              : bare->InsertItem(child->text, child->image, to);
        if (made && child->childCount > 0) Rebuild(bare, child, made);
    }
}

void LoadLevelAgainstBareTree(benchmark::State& state) {
    qztest::Engine engine;
    if (!engine.Started()) {
        state.SkipWithError("the engine could not be started");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Level", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 700, nullptr, nullptr);
    app.mainFrame = &top;
    QzLevel* level = CreateQzLevel("Level");
    QzSetCurrentLevel(level);
    std::vector<QzPlace*> places;
    for (int p = 0; p < kPlaces; ++p) {
        places.push_back(CreateQzPlace("Place"));
        level->AddPlace(places.back());
    }
    std::vector<Qz3dEntity*> entities;
    for (int i = 0; i < kEntities; ++i) {
        Qz3dEntity* e = CreateQz3dEntity("Entity");
        level->AddObject(e);
        if (i < kEntities / 2) places[static_cast<size_t>(i / kPerPlace)]->AddEntity(e);
        entities.push_back(e);
    }
    for (int s = 0; s < kScenes; ++s) {
        QzScene* scene = CreateQzScene("Scene");
        level->AddScene(scene);
        for (int p = 0; p < 10; ++p) scene->AddObjectToScene(places[static_cast<size_t>((s * 10 + p) % kPlaces)], 1);
        for (int i = 0; i < 500; ++i)
            scene->AddObjectToScene(entities[static_cast<size_t>(kEntities / 2 + (s * 500 + i) % (kEntities / 2))], 1);
    }

    auto* editor = new LevelEditor;
    auto* window = new CUIKWindow;
    window->Create("Level View", RECT{0, 0, 1000, 680}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
    auto* view = static_cast<LevelView*>(editor->CreateView(kLevelViewName));
    view->SetWindowsFrame(window);
    window->Release();
    auto* bare = new CUIKEntityTreeCtrl;
    bare->Create(WS_CHILD, RECT{0, 0, 400, 400}, &top, 77);
    bare->SetChildGrowBy(100);
    bare->SetColumnCount(8);
    bare->SetColumnCompare(0, LevelView::CompareItemsByName);
    bare->SetSortColumn(0);

    using Clock = std::chrono::steady_clock;
    double ours = 0.0, limit = 0.0;
    int items = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        view->ClearTree();
        view->LoadLevel();
        const auto b = Clock::now();
        bare->DeleteAllItems(FALSE);
        const auto c = Clock::now();
        Rebuild(bare, view->GetTree()->GetRootItem(), bare->GetRootItem());
        bare->SortChildren(nullptr, TRUE);
        const auto d = Clock::now();
        ours += std::chrono::duration<double>(b - a).count();
        limit += std::chrono::duration<double>(d - c).count();
    }
    for (CUIKTreeItem* at = view->GetTree()->GetNextItem(view->GetTree()->GetRootItem()); at;
         at = view->GetTree()->GetNextItem(at))
        ++items;
    state.counters["items"] = items;
    state.counters["ratio"] = ours / limit;
    bare->DestroyWindow();
    delete bare;
    editor->Release();
    app.mainFrame = nullptr;
    top.DestroyWindow();
}

}  // namespace

BENCHMARK(LoadLevelAgainstBareTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
