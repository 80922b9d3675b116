// What the parts of the schematic view share.
#include "schematic/editor/SchematicViewContext.h"

#include "schematic/editor/SchematicActionSlots.h"
#include "schematic/editor/SchematicViewParts.h"
#include "schematic/editor/UIKVectorWindow.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VTypes.h"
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

void SchematicViewContext::SetButtonCheck(UINT id, int check) const { SetSchematicButtonCheck(Frame(), id, check); }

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

VNode* SchematicViewContext::IsolatedNode() const {
    VNode* node = isolatedBehavior ? GetSchematicNode(isolatedBehavior) : nullptr;
    return node && IsVNodeKindOf(node, VT_BEHAVIOR) ? node : nullptr;
}

void SchematicViewContext::Isolate(VNode* behavior) {
    if (!IsVNodeKindOf(behavior, VT_BEHAVIOR)) behavior = nullptr;
    VNode* current = IsolatedNode();
    if (current && current != behavior) static_cast<VBehavior*>(current->GetObject())->SetIsolated(false);
    isolatedBehavior = 0;
    if (behavior) {
        static_cast<VBehavior*>(behavior->GetObject())->SetIsolated(true);
        isolatedBehavior = static_cast<std::int32_t>(behavior->GetID());
    }
    SetButtonCheck(kTbIsolate, behavior ? 1 : 0);
}
