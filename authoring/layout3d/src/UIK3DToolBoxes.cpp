// The default host's tool boxes: the filter box and the snapshot panel are
// the layout's own windows, made here apart from the rest of the host so
// that the host, which every part of the layout reaches, does not depend on
// the editors those windows drive.
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DFilterBox.h"
#include "layout3d/UIKSnapShotEditor.h"

CUIKWindow* CUIK3DEditorHost::CreateToolBox(ToolBox kind, CUIKWindow* parent) {
    if (kind == kToolBoxFilter) {
        auto* box = new CUIK3DFilterBox(parent);
        if (box->IsOpen()) return box;
        box->Release();
        return nullptr;
    }
    if (kind == kToolBoxSnapShot) {
        auto* panel = new CUIKSnapShotWindow(parent);
        if (panel->IsOpen()) return panel;
        panel->Release();
        return nullptr;
    }
    return nullptr;
}

void CUIK3DEditorHost::TakeSnapShots(HDC dc, const RECT& area) {
    if (CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent()) {
        RECT r = area;
        snapshots->TakeSnapShots(dc, &r);
    }
}
