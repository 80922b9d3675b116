// The frame setup: its editor, the player-mode box and what a click on it
// does to the layout editor's list.
#include "setups/frame/FrameSetup.h"

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObjectArray.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKWindow.h"

using namespace setupitems;

namespace {

CUIKEditor* MakeFrameEditor() { return new FrameEditor; }
// This namespace-scope object registers the factory during static initialisation, under the same
// name the editor's constructor sets. The factory passes no arguments, so such an editor starts
// with a null entity set and window.
CUIKEditorRegistration gRegistration("FrameEditor", MakeFrameEditor);

constexpr UINT kGeneralLine = 136;

}  // namespace

FrameEditor::FrameEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kFrameEditorGuid) {
    SetClassID(UIK_CLASS_FRAMEEDITOR);
    SetName("FrameEditor");
}

CUIKView* FrameEditor::CreateView(CUIKString name) {
    // A name that fails the match gives null and adds nothing to the view list; asking for "Mesh
    // Setup" ends here.
    if (!name.MatchesPrefix("Frame Setup")) return nullptr;
    auto* view = new FrameSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

FrameSetupView::FrameSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_FRAMESETUPVIEW);
    SetName("Frame Setup");
    SetLineFlags(kLinePosition | kLineOrientation | kLineScale | kLineNoSetAsUnit);
    // The height leaves room for the lowest items built below, which end at y 130.
    SetPageSize(0, 620, 150);
}

FrameSetupView::~FrameSetupView() { SetupView::CloseView(); }

int FrameSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int FrameSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

int FrameSetupView::BuildLines() {
    BuildTransformLines();
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    Line(w, "General Line", RECT{25, 110, 26, 130}, kGeneralLine);
    // The box is 12 pixels square and centred on its label: 114 to 126 and 110 to 130 share the
    // middle 120.
    CheckBox(w, "Check InPlayerMode", RECT{45, 114, 57, 126}, kFramePlayerModeBox);
    Label(w, "Show in player mode", RECT{60, 110, 200, 130}, kFramePlayerModeLabel);
    return 0;
}

int FrameSetupView::RefreshValues() {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout) return 0;
    SetupView::RefreshValues();
    QzObject* frame = nullptr;
    // Without an edited 3D entity the box keeps its last state.
    if (!GetEditedObject(&frame, kSetupClass3dEntity)) return 0;
    QzObjectArray* shown = layout->PlayerModeFrames();
    // The tick is read from the list on each refresh, so changes made to the list elsewhere show
    // up here. A missing list counts as not listed.
    Mark(GetPageWindow(), kFramePlayerModeBox, shown && shown->PtrFind(frame));
    return 0;
}

LRESULT FrameSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    // The base class goes first, and a nonzero result from it ends the handling here.
    if (LRESULT r = SetupView::HandleViewEvent(hook, window, message, wParam, lParam)) return r;
    CUIKSetupLayout* layout = GetSetupLayout();
    QzObject* frame = nullptr;
    // The frame is looked up afresh for each message, so a command arriving after the frame was
    // deleted stops here and lists nothing.
    if (!layout || !GetEditedObject(&frame, kSetupClass3dEntity)) return 0;
    CUIKWindow* page = GetPageWindow();
    const UINT id = LOWORD(wParam);
    if (message != WM_COMMAND || !page || window != page || id == 0 || !page->GetGraphicItem(id)) return 0;
    if (id != kFramePlayerModeBox) return 0;
    QzObjectArray* shown = layout->PlayerModeFrames();
    QzObjectArray* selection = layout->Selection();
    // The list decides the new state, not the box as drawn. A listed frame that is selected during
    // play therefore stays listed, while the same click in authoring mode removes it.
    if (!layout->AuthoringMode() && selection && selection->PtrFind(frame)) {
        // While playing, a selected frame is drawn anyway: the box stays ticked.
        Mark(page, kFramePlayerModeBox, true);
    } else if (shown && shown->PtrFind(frame)) {
        Mark(page, kFramePlayerModeBox, false);
        shown->Remove(frame);
    } else {
        Mark(page, kFramePlayerModeBox, true);
        // New frames go to the rear, which keeps the order of those already listed.
        if (shown) shown->InsertRear(frame);
    }
    return 0;
}
