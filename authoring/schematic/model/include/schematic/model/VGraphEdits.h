// What an element asks of the graph that lists its nodes when it adds or
// takes away parts of itself (pins, links, control points): the graph
// manager answers it. Elements are given it for the call that needs it and
// keep no reference to it.
#pragma once

class VNode;

class VGraphEdits {
public:
    // Enters a node into its plane's element list with a reference.
    virtual int AddObject(VNode* node) = 0;
    // Takes a node out of its plane's list and releases it.
    virtual int RemoveObject(VNode* node) = 0;
    // Takes a link out of its plane's list with its control points; with
    // `detach` the boxes at its ends forget it, with `reset` it forgets its
    // engine link.
    virtual int DeleteLink(VNode* link, int detach, int reset) = 0;
    virtual int DeleteLinksOf(VNode* node, int reset) = 0;
    // A new element of the type in the current window's plane; null without
    // one.
    virtual VNode* CreateObject(int type) = 0;

protected:
    ~VGraphEdits() = default;
};
