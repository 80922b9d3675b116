// One frame update of the 3D layout with the cursor moving over a view that
// shows 1,000 helpers (picking under the cursor every frame, the helpers
// drawn and recorded, the overlay) against a render of the same scene
// without the layout's callbacks, in the same loop. The ratio counter is
// the frame update's time over the plain render's.
//
// Run from the build's benchmarks folder, or with ZELK_BIN_DIR set to the
// build's bin folder.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <chrono>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "QzTestEngine.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "Qz2/QzPlugin.h"
#include "layout3d/UIK3DLayoutView.h"
#include "mfc/afxwin.h"
#include "FakeHost.h"
#include "uikit_fake_app.h"

namespace {

constexpr int kHelpers = 1000;

// The cursor always over the view, no key down.
class BenchHost : public CUIK3DEditorHost {
public:
    // The program folder of the build: its templates file and plug-ins.
    CUIKString GetApplicationDirectory() override { return CUIKString(ZELK_BIN_PATH); }
    void ExitProgram() override { std::abort(); }
    int IsKeyDown(int) override { return 0; }
    void GetCursorPos(POINT* p) override { *p = POINT{20, 20}; }
    bool GetDraggedEntities(bool* carries) override {
        if (carries) *carries = false;
        return false;
    }
    void SetStatusFpsText(const char*) override {}
};

void FrameUpdateAgainstRender(benchmark::State& state) {
    qztest::EngineOptions options;
    options.shown = true;
    qztest::Engine engine(options);
    if (!engine.Started()) {
        state.SkipWithError("the OpenGL render engine could not be started");
        return;
    }
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost(&app, app.actions);
    BenchHost host;
    Set3DEditorHost(&host);
    QzParsePluginDll((std::string(ZELK_BIN_PATH) + "/Plugins").c_str());
    QzLevel* level = CreateQzLevel("Level");
    QzSetCurrentLevel(level);
    auto* editor = new CUIK3DEditor;
    auto* view = static_cast<CUIK3DLayoutView*>(editor->CreateView("3D Layout"));
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr);
    auto* window = new CUIKWindow;
    window->Create("3D Layout", RECT{0, 0, 320, 240}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
    view->SetWindowsFrame(window);
    window->Release();
    // A view renders only while it is shown.
    view->Show(1);
    HWND hwnd = qztest::NewShownWindow(320, 240);
    QZRECT rect{0, 0, 320, 240};
    QzRenderContext* rc = QzGetRenderManager()->CreateRenderContext(rect, hwnd, "Bench Context");
    if (!rc) {
        state.SkipWithError("no render context");
        return;
    }
    view->SetRenderContext(rc);
    view->PrepareContext(1);
    for (int i = 0; i < kHelpers; ++i) {
        Qz3dEntity* f = CreateQz3dEntity("Frame");
        f->SetFlags(f->GetFlags() | kFrameEntityFlag);
        f->SetPosition((static_cast<float>(i % 40) - 19.5f) * 1.2f, (static_cast<float>(i / 40) - 12.0f) * 1.0f, 60.0f);
        level->AddObject(f);
        editor->m_frames->InsertRear(f);
    }
    editor->m_mouseWindow = window;
    view->m_alwaysRender = 1;
    editor->UpdateFrame(1);

    using Clock = std::chrono::steady_clock;
    double updateSeconds = 0.0, renderSeconds = 0.0;
    int step = 0;
    for (auto _ : state) {
        // The cursor sweeps the view, so that every frame picks.
        ++step;
        editor->m_cursorScreenX = step % 300;
        editor->m_mouseX = step % 300;
        editor->m_mouseY = 120;
        const auto a = Clock::now();
        editor->UpdateFrame(1);
        const auto b = Clock::now();
        rc->RemovePostRenderCallBack(DrawHelpersCallback, view);
        rc->RemovePostSpriteRenderCallBack(DrawOverlayCallback, view);
        const auto c = Clock::now();
        benchmark::DoNotOptimize(rc->Render(1));
        const auto d = Clock::now();
        rc->AddPostRenderCallBack(DrawHelpersCallback, view);
        rc->AddPostSpriteRenderCallBack(DrawOverlayCallback, view);
        updateSeconds += std::chrono::duration<double>(b - a).count();
        renderSeconds += std::chrono::duration<double>(d - c).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_fps"] = frames / updateSeconds;
    state.counters["render_fps"] = frames / renderSeconds;
    state.counters["ratio"] = updateSeconds / renderSeconds;
    state.counters["helpers_recorded"] = view->m_helpers.count;
    editor->Release();
    Set3DEditorHost(nullptr);
    top.DestroyWindow();
    DestroyWindow(hwnd);
}

}  // namespace

BENCHMARK(FrameUpdateAgainstRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);
