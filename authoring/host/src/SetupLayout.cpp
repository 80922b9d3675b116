// The setups' view of the 3D layout editor, and its text annotations.
#include "host/SetupLayout.h"

#include "host/Layout3DShortcuts.h"
#include "host/TextAnnotation.h"
#include "uikit/UIKList.h"

namespace {

CUIKSetupLayout* gInstalled = nullptr;

}  // namespace

CUIKSetupLayout* GetSetupLayout() {
    if (gInstalled) return gInstalled;
    CUIK3DEditorShortcuts* layout = GetLive3DLayout();
    return layout ? layout->GetSetupLayout() : nullptr;
}

void SetSetupLayout(CUIKSetupLayout* layout) { gInstalled = layout; }

void FreeTextAnnotations(CUIKList* list) {
    if (!list) return;
    while (!list->IsEmpty()) delete static_cast<TextAnnotation*>(list->RemoveHead());
}
