// What the schematic editor's sources share: what a node of the graph stands
// for.
#pragma once

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "win/windows.h"

// The type of the node's object; 0 for none.
inline int TypeOf(VNode* n) { return n && n->GetObject() ? n->GetObject()->GetType() : 0; }

inline VScript* ScriptOf(VNode* node) {
    return node && IsVNodeKindOf(node, VT_SCRIPT) ? static_cast<VScript*>(node->GetObject()) : nullptr;
}

// The engine script a script node draws; none for another node.
inline QzBehavior* BehaviorOfScript(VNode* node) {
    VScript* s = ScriptOf(node);
    return s ? s->GetQzBehavior() : nullptr;
}

// The behavior a behavior container node holds; none for another node.
inline QzBehavior* BehaviorOfNode(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return nullptr;
    return static_cast<VBehaviorContainer*>(node->GetObject())->GetQzBehavior();
}

// Calls f(linkNode, link) for each link of the box's graph. The list is
// gathered first, so f may move or delete the links.
template <class F>
void ForEachLinkOf(VParamAble* box, F f) {
    CUIKList links;
    box->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* node = static_cast<VNode*>(links.GetCurrent());
        if (node && IsVNodeKindOf(node, VT_LINK)) f(node, static_cast<VLink*>(node->GetObject()));
    }
}

// A link taken off a local parameter box that goes away, and whether the box
// was its source; EndAt puts it on the box's successor.
struct KeptLinkEnd {
    VNode* node;
    bool source;
    void EndAt(VNode* box, int index) const {
        auto* link = static_cast<VLink*>(node->GetObject());
        if (source)
            link->SetSourceEnd(box, index, 0);
        else
            link->SetDestinationEnd(box, index, 0);
    }
};

inline bool IsBehavior(QzObject* o) { return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR); }

// The name of the object or of the node's object; "" for none.
inline const char* NameOf(QzObject* o) { return o && o->GetName() ? o->GetName() : ""; }
inline const char* ElementName(VNode* node) {
    const char* name = node && node->GetObject() ? node->GetObject()->GetName() : nullptr;
    return name ? name : "";
}

inline HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
