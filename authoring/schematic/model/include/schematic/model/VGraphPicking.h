// VGraphPicking: what lies under a point of a graph's windows and
// what contains a node. It keeps the pick array its searches fill and the
// node highlighted under the mouse.
#pragma once

#include <vector>

#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"
#include "win/windows.h"

class VGraphWindow;
class VNode;
class VPlaneLists;
class VViewRecords;
struct VContainment;
struct VViewPoint;

// How a containment search takes its candidates and reads what it meets.
// The node's box is measured against every candidate box: the smallest box
// holding it is its container (the first from the front with
// `frontmostFirst`), the boxes it holds are listed, and a script whose band
// holds the node's top contains it when no box does.
struct VContainmentSearch {
    enum class From {
        NodePlane,   // the element list of the node's plane
        EveryPlane,  // the element lists of every plane
        Visible,     // the visible nodes of `list` in `view`
    };
    From from = From::NodePlane;
    CUIKList* list = nullptr;
    VGraphWindow* view = nullptr;
    int graphFilter = -1;
    // The visible nodes met by the node's rectangle rather than the view's.
    bool nodeArea = false;
    // From the front, the first box or band that holds the node.
    bool frontmostFirst = false;
    // Pins, inputs, outputs and local boxes count as boxes; filled
    // rectangles do unless told.
    bool pinBoxes = true;
    bool filledRects = true;
    // A band reaches the script's bottom edge, else it ends half a unit
    // above.
    bool bandToBottom = false;
    // The node, when a script, can be its own band.
    bool selfBand = true;
    bool listOverlapping = false;
    // The pins of the boxes met, measured against the node, with those it
    // holds (and, when told, overlaps) listed; of the bands and of a
    // composite container too when told.
    bool innerPins = false;
    bool listOverlappingPins = false;
    bool bandPins = true;
    bool containerPins = true;
    // The links of the container's graph that cross the node are listed.
    bool graphLinks = false;
};

class VGraphPicking {
public:
    VGraphPicking(VPlaneLists& planes, VViewRecords& views) : planes_(planes), views_(views) {}

    // The smallest pickable node under the view point, in every plane from
    // the view's own (scripts shifted) or in `plane` alone; the script whose
    // band holds the point without one.
    VNode* PickAt(bool everyPlane, int plane, int x, int y, VPointF* offset, VGraphWindow* view, int searchLinks,
                  int precise);
    VNode* PickObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int descend, int exact,
                      int graphFilter);
    VNode* PickSmallestObject(CUIKList* list, int x, int y, VPointF* out, VGraphWindow* view, int withLinks, int exact,
                              int graphFilter);
    static VNode* PickInsideBox(VNode* node, const VPointF& p, float zoom);
    static int HitsPart(VNode* node, const VPointF& p);
    VNode* FindScriptAtPoint(const POINT& p, VGraphWindow* view);
    // Fills the pick array with the visible element nodes of the list that
    // meet the rectangle, each before its children.
    void CollectVisibleNodes(CUIKList* list, const VRectF& query, int graphFilter, CUIKList* links);

    // The OR of the relations of the node's box to the boxes and pins met;
    // the container in `container`, the boxes and pins held in `out`.
    int FindContainment(VNode* node, const VContainmentSearch& search, VNode** container, CUIKList* out);
    static int RemoveNestedNodes(CUIKList* list);

    int UpdateHighlight(int x, int y, VGraphWindow* view);
    int ClearHighlight();
    VNode* GetHighlightedNode() const { return highlighted_; }
    void SetHighlightedNode(VNode* node) { highlighted_ = node; }
    // A node leaving the graph stops being the highlighted one.
    void Forget(const VNode* node) {
        if (node == highlighted_) highlighted_ = nullptr;
    }

private:
    // The graph point under the view point; false without a view.
    bool PointOf(VGraphWindow* view, int x, int y, VViewPoint& at);
    bool Candidates(VNode* node, const VContainmentSearch& search, std::vector<VNode*>& out);

    VPlaneLists& planes_;
    VViewRecords& views_;
    VirtualArray pickArray_{1000};
    VNode* highlighted_ = nullptr;
};
