// The windows, panels, toolbar and isolation the view's parts are handed.
#include "schematic/editor/parts/SchematicWindowSet.h"

#include "schematic/editor/parts/SchematicActionSlots.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VTypes.h"

// Finds a vector window by its mode, sets toolbar checks and keeps track of which behavior is
// isolated. The isolation is stored as a node ID, not a pointer, and is looked up again on use, so
// an ID that no longer leads to a behavior counts as none. Isolate and Forget both store the ID
// first and then bring the toolbar button into line with it.
CUIKVectorWindow* SchematicWindowSet::FindWindowByMode(int mode) {
    for (int i = 0; i < windows.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(windows.GetAt(i));
        if (v && v->GetMode() == mode) return v;
    }
    return nullptr;
}

bool SchematicPanels::IsFilterBoxOpen() const { return filterBox && filterBox->IsOpen(); }

void SchematicToolbar::SetButtonCheck(UINT id, int check) const { SetSchematicButtonCheck(Frame(), id, check); }

VNode* SchematicIsolation::IsolatedNode() const {
    VNode* node = isolatedBehavior ? GetSchematicNode(isolatedBehavior) : nullptr;
    return node && IsVNodeKindOf(node, VT_BEHAVIOR) ? node : nullptr;
}

void SchematicIsolation::Isolate(VNode* behavior) {
    // A node of another kind is treated as null, so the call then just ends the current isolation.
    if (!IsVNodeKindOf(behavior, VT_BEHAVIOR)) behavior = nullptr;
    VNode* current = IsolatedNode();
    if (current && current != behavior) static_cast<VBehavior*>(current->GetObject())->SetIsolated(false);
    isolatedBehavior = 0;
    if (behavior) {
        static_cast<VBehavior*>(behavior->GetObject())->SetIsolated(true);
        isolatedBehavior = static_cast<std::int32_t>(behavior->GetID());
    }
    toolbar_.SetButtonCheck(kTbIsolate, behavior ? 1 : 0);
}

// Unlike Isolate with null, this drops the ID without calling SetIsolated on the behavior.
void SchematicIsolation::Forget() {
    isolatedBehavior = 0;
    toolbar_.SetButtonCheck(kTbIsolate, 0);
}
