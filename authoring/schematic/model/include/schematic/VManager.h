// The graph manager as the elements see it: the layout units (also the grid
// spacing), the schematic background colour, and the operations through
// which a node tree leaves its graph. The manager's registry, factory,
// drawing and coordinate conversions are defined with the manager itself.
#pragma once

#include "uikit/UIKObject.h"
#include "win/windows.h"

class VNode;

class VManager : public CUIKObject {
public:
    // The horizontal and vertical layout units, 20.0 each.
    static float GetUnitX();
    static float GetUnitY();
    // The schematic background: UI colour 2 until a manager sets another.
    static COLORREF GetBackgroundColor();
    static void SetBackgroundColor(COLORREF color);

    // Enters a node into the object list of its element's graph (-1001 for
    // null, a node without element or a link node).
    virtual int AddObject(VNode* node);
    // Takes a node out of its graph's object list and releases it.
    virtual int RemoveObject(VNode* node);
    // Deletes every link of a parameter owner's node (-1001 for another
    // node), detaching them from their ends; with clearIds their engine
    // mirrors are cut.
    virtual int DeleteLinksOf(VNode* node, int clearIds);
    // Takes a link and its control points out of the graph and releases
    // them; with detach it first leaves its ends. -1001 for a non-link.
    virtual int DeleteLink(VNode* link, int detach, int unused);

protected:
    VManager();
    ~VManager() override;
};
