// The small steps the graph manager's searches and drawing passes share:
// reading lists of nodes, the boxes' minimized state and script heights,
// rectangles in view pixels, and the links leaving a box's children.
#pragma once

#include <cstddef>
#include <vector>

#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"

class VNode;

namespace vgraph {

inline VNode* NodeAt(CUIKList* list, int i) { return static_cast<VNode*>(list->GetAt(i)); }

inline float Area(const VRectF& r) { return r.Width() * r.Height(); }

// The rectangle in view pixels of a view at origin and zoom.
VRectF Mapped(const VRectF& r, const VPointF& origin, float zoom);

bool IsMinimizedNode(VNode* n);

float ScriptHeight(VNode* n);

// Whether the graph point's height lies in the script's band, its bottom
// edge included.
bool InScriptBand(VNode* script, float y);

// Links of the children of a parameter owner that leave those children,
// each added to the list once.
void ChildrenOuterLinks(VNode* node, CUIKList* list);

// Asks the memory for the nodes and elements a walk of children reads next.
void PrefetchNodeAhead(const std::vector<VNode*>& nodes, std::size_t i);

// Calls f on the plane `first` (when in lo..hi), then on the others of
// lo..hi in order, until f answers true.
template <class F>
void ForPlanes(int first, int lo, int hi, F f) {
    if (first >= lo && first <= hi && f(first)) return;
    for (int p = lo; p <= hi; ++p)
        if (p != first && f(p)) return;
}

}  // namespace vgraph
