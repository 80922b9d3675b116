// The schematic view the benchmarks drive: a fake application with its host
// and GDI manager, a top window and a frame holding the editor's view.
#pragma once

#include <benchmark/benchmark.h>

#include "FakeHost.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"
#include "uikit_fake_app.h"

struct SchematicBenchView {
    uiktest::FakeApp app;
    hosttest::InstalledHost appHost{&app, app.actions};
    CWnd top;
    CUIKWindow* frame = nullptr;
    CUIKSchematicEditor* editor = nullptr;
    CUIKSchematicView* view = nullptr;

    // False, with the benchmark skipped, when the resource module is missing.
    bool Open(benchmark::State& state) {
        app.gdi = new CUIKGDIManager("GDI Manager");
        if (app.gdi->Initialize() != 1) {
            state.SkipWithError("no resource module");
            return false;
        }
        top.CreateEx(0, AfxRegisterWndClass(0), "Top", WS_POPUP | WS_VISIBLE, 0, 0, 1300, 900, nullptr, nullptr);
        frame = new CUIKWindow;
        frame->Create("Schematic", RECT{0, 0, 1280, 860}, &top, WS_CHILD | WS_VISIBLE, 0, 0);
        editor = new CUIKSchematicEditor(nullptr, nullptr);
        view = static_cast<CUIKSchematicView*>(editor->CreateView(kSchematicViewType));
        view->SetWindowsFrame(frame);
        view->LayoutWindow();
        return true;
    }
};
