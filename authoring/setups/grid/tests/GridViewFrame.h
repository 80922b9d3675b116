// The grid editor's view as the grid tests open it: the editor registered
// as "GridEditor" and its "Grid Setup" view on a shown frame window of 840
// by 330 inside the test's top window, clipping its children and siblings
// as the application's frames do. The caller releases the editor.
#pragma once

#include <gtest/gtest.h>

#include "setups/grid/GridSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKWindow.h"

namespace gridtest {

inline GridSetupView* FrameGridView(CWnd* parent, GridEditor** editor) {
    *editor = static_cast<GridEditor*>(FindEditorConstructor("GridEditor")());
    auto* v = static_cast<GridSetupView*>((*editor)->CreateView("Grid Setup"));
    auto* w = new CUIKWindow;
    EXPECT_EQ(w->Create("Grid Frame", RECT{0, 0, 840, 330}, parent,
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0),
              0);
    v->SetWindowsFrame(w);
    w->Release();
    v->Show(1);
    return v;
}

}  // namespace gridtest
