// What the parts of the schematic view share.
#include "schematic/editor/SchematicViewContext.h"

#include "schematic/editor/SchematicViewParts.h"
#include "schematic/editor/UIKVectorWindow.h"
#include "schematic/model/VManager.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKWindow.h"

VManager* SchematicViewContext::Manager() const { return window ? window->GetManager() : nullptr; }

CUIKVectorWindow* SchematicViewContext::FindWindowByMode(int mode) {
    for (int i = 0; i < windows.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(windows.GetAt(i));
        if (v && v->GetMode() == mode) return v;
    }
    return nullptr;
}

CUIKWindow* SchematicViewContext::Frame() const { return host.GetWindow(); }

void SchematicViewContext::SetButtonCheck(UINT id, int check) const {
    CUIKWindow* frame = Frame();
    if (!frame) return;
    if (auto* button = dynamic_cast<CUIKButton*>(frame->GetControl(id))) button->SetCheck(check);
}

bool SchematicViewContext::IsFilterBoxOpen() const { return filterBox && filterBox->IsOpen(); }

void SchematicViewContext::ActivateWindowByMode(int mode) {
    CUIKVectorWindow* found = FindWindowByMode(mode);
    if (!found) return;
    if (window) window->Hide();
    window = found;
    found->Show();
    if (VManager* m = found->GetManager()) m->GetVisibleRect(found, 0);
    found->Draw(nullptr, true, nullptr, false);
}
