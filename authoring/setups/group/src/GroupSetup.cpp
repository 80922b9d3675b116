// The group setup: the bases' toolbar and attribute page over a group.
#include "setups/group/GroupSetup.h"

#include "host/SetupLayout.h"
#include "uikit/UIKEditorRegistry.h"

namespace {

CUIKEditor* MakeGroupEditor() { return new GroupEditor; }
// Constructing this namespace-scope object registers the factory during static initialization,
// with no explicit call from this file.
CUIKEditorRegistration gRegistration("GroupEditor", MakeGroupEditor);

}  // namespace

GroupEditor::GroupEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kGroupEditorGuid) {
    SetClassID(UIK_CLASS_GROUPEDITOR);
    SetName("GroupEditor");
}

CUIKView* GroupEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Group Setup")) return nullptr;
    // 0x41 sets bits 0 and 6 of the sub-setup mask.
    auto* view = new GroupSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

GroupSetupView::GroupSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_GROUPSETUPVIEW);
    SetName("Group Setup");
}

// The qualified call runs the base's close directly, so a view that was already closed through
// CloseView passes through it a second time here.
GroupSetupView::~GroupSetupView() { SetupView::CloseView(); }

int GroupSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int GroupSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

LRESULT GroupSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    QzObject* group = nullptr;
    // Checked again on every message, so a group deleted while the view is open is noticed at the
    // next event. The layout is tested first, and a 0 from here means the base never saw the
    // message.
    if (!GetSetupLayout() || !GetEditedObject(&group, kSetupClassGroup)) return 0;
    return SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
}
