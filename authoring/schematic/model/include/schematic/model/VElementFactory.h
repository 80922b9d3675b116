// VElementFactory: makes a graph's elements from their type codes, each in
// a new node on the graph's grid, entered into the element or link list of
// its plane. The local ids it hands out count up across the process until
// the graphs are cleared.
#pragma once

class VGraphWindow;
class VGrid;
class VNode;
class VPlaneLists;
class VViewRecords;

class VElementFactory {
public:
    VElementFactory(VPlaneLists& planes, VViewRecords& views, VGrid* grid)
        : planes_(planes), views_(views), grid_(grid) {}

    // Null for a code no element is made from.
    VNode* CreateElement(int type, int plane);
    // In the plane of the current view; null without one.
    VNode* CreateObject(int type);
    // In the plane of the view, which becomes the current one.
    VNode* CreateObjectInGraph(int type, VGraphWindow* view);

    static int NextLocalId();
    static void RestartLocalIds();

private:
    VPlaneLists& planes_;
    VViewRecords& views_;
    VGrid* grid_;
};
