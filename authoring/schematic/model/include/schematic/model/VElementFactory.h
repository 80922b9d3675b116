// VElementFactory: makes a graph manager's elements from their type codes,
// each in a new node on the manager's grid, entered into the element or
// link list of its plane. The local ids it hands out count up across the
// process until the manager clears its graphs.
#pragma once

class VGraphWindow;
class VManager;
class VNode;

class VElementFactory {
public:
    explicit VElementFactory(VManager& manager) : manager_(manager) {}

    // Null for a code no element is made from.
    VNode* CreateElement(int type, int plane);
    // In the plane of the current view; null without one.
    VNode* CreateObject(int type);
    // In the plane of the view, which becomes the current one.
    VNode* CreateObjectInGraph(int type, VGraphWindow* view);

    static int NextLocalId();
    static void RestartLocalIds();

private:
    VManager& manager_;
};
