#include "VGraphWalks.h"

#include <unordered_set>

#include "schematic/model/VComposite.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"

namespace vgraph {

VRectF Mapped(const VRectF& r, const VPointF& origin, float zoom) {
    return VRectF((r.left - origin.x) * zoom, (r.top - origin.y) * zoom, (r.right - origin.x) * zoom,
                  (r.bottom - origin.y) * zoom);
}

bool IsMinimizedNode(VNode* n) {
    return IsVNodeKindOf(n, VT_PARAMABLE) && static_cast<VParamAble*>(n->GetObject())->IsMinimized();
}

float ScriptHeight(VNode* n) { return static_cast<VScript*>(n->GetObject())->GetHeight(); }

bool InScriptBand(VNode* script, float y) {
    const float top = script->GetPosition().y;
    return top <= y && y <= top + ScriptHeight(script);
}

// A graph of a thousand boxes has thousands of links: whether one is listed
// already is asked of a set rather than of a walk of the list, which made
// every pass quadratic. A list holding a null keeps the walk, which stops at
// it.
void ChildrenOuterLinks(VNode* node, CUIKList* list) {
    std::vector<void*> found;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        VNode* c = node->GetChild(i);
        if (!IsVNodeKindOf(c, VT_PARAMABLE)) continue;
        CUIKList links;
        static_cast<VParamAble*>(c->GetObject())->GetLinks(&links, 1);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) found.push_back(links.GetCurrent());
    }
    if (found.empty()) return;
    bool wasEmpty = list->GetCount() == 0, atEnd = list->IsAtEnd();
    int at = list->GetCurrentIndex();
    std::unordered_set<void*> listed;
    bool hasNull = false;
    for (list->Rewind(); !list->IsAtEnd() && !hasNull; list->Next()) {
        hasNull = list->GetCurrent() == nullptr;
        listed.insert(list->GetCurrent());
    }
    for (void* link : found) {
        if (hasNull) {
            list->AddUnique(link);
        } else if (listed.insert(link).second) {
            list->AddTail(link);
            hasNull = link == nullptr;
        }
    }
    // The cursor stays where it was, as adding one by one leaves it.
    if (wasEmpty) {
        list->Rewind();
    } else if (atEnd) {
        while (!list->IsAtEnd()) list->Next();
    } else {
        list->GetAt(at);
    }
}

// Walks of a node's children read each child and its element, which lie
// apart in memory: the ones further on are asked for while one is read. A
// child takes far less time than a trip to memory, hence the distances.
void PrefetchNodeAhead(const std::vector<VNode*>& nodes, std::size_t i) {
    constexpr std::size_t kNodeAhead = 16, kElementAhead = 8;
    if (i + kNodeAhead < nodes.size()) PrefetchBoxStage(nodes[i + kNodeAhead], 0);
    if (i + kElementAhead < nodes.size()) PrefetchBoxStage(nodes[i + kElementAhead], 1);
}

}  // namespace vgraph
