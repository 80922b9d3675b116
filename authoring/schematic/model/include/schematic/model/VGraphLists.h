// What a graph manager keeps of its graph and of the windows that show it:
// the element and link list of each plane (one plane, 0, exists; a list is
// made on first use) and one view record (plane, origin, zoom, visible
// area) per window, with the window used last. The manager's factory,
// drawing and picking are given these to walk; they never reach the manager.
#pragma once

#include <cstdint>
#include <map>

#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"
#include "win/windows.h"

class CDC;
class CUIKView;
class VNode;

// What the manager asks of a window that shows it (the schematic editor's
// vector window implements it).
class VGraphWindow {
public:
    virtual ~VGraphWindow() = default;
    // The client rectangle in pixels.
    virtual RECT GetClientRect() = 0;
    // 1 for the schematic view's windows (a left column of script parts).
    virtual int GetMode() { return 1; }
    // The node picked by the last pick (null included).
    virtual void SetRootNode(VNode*) {}
    virtual void SetPickedNode(VNode* node) { SetRootNode(node); }
    virtual CUIKView* GetOwnerView() { return nullptr; }
    // A DC on the window for a single redraw, and its release; null when
    // none can be had.
    virtual CDC* GetWindowDC() { return nullptr; }
    virtual void ReleaseWindowDC(CDC*) {}
    // The window's width on the screen.
    virtual int GetScreenWidth() {
        RECT r = GetClientRect();
        return r.right - r.left;
    }
    // Behaviors dropped while playing (UI object ids).
    virtual void AddBehaviorDroppedWhilePlaying(int) {}
};

// Where a window looks at the graph.
struct VViewRecord {
    int plane = 0;
    VRectF visibleArea;
    float zoom = 1.0f;
    VPointF origin;
};

// The element and link lists of the planes. The lists are owned here; the
// nodes in them are not.
class VPlaneLists {
public:
    using Lists = std::map<int, CUIKList*>;

    VPlaneLists() = default;
    VPlaneLists(const VPlaneLists&) = delete;
    VPlaneLists& operator=(const VPlaneLists&) = delete;
    ~VPlaneLists() { DeleteLists(); }

    // Null for a plane without a list yet.
    CUIKList* Elements(int plane) const { return Find(elements_, plane); }
    CUIKList* Links(int plane) const { return Find(links_, plane); }
    // The plane's list, made when missing.
    CUIKList& MadeElements(int plane) { return Made(elements_, plane); }
    CUIKList& MadeLinks(int plane) { return Made(links_, plane); }

    bool HasPlane(int plane) const { return plane >= lowest_ && plane <= highest_; }
    int Lowest() const { return lowest_; }
    int Highest() const { return highest_; }

    Lists& ElementLists() { return elements_; }
    Lists& LinkLists() { return links_; }
    // Deletes every list (the nodes listed stay as they are).
    void DeleteLists();

private:
    static CUIKList* Find(const Lists& lists, int plane) {
        auto it = lists.find(plane);
        return it == lists.end() ? nullptr : it->second;
    }
    static CUIKList& Made(Lists& lists, int plane);

    Lists elements_;
    Lists links_;
    std::uint16_t lowest_ = 0;
    std::uint16_t highest_ = 0;
};

// The view records of the windows, and the window used last.
class VViewRecords {
public:
    VViewRecords() = default;
    VViewRecords(const VViewRecords&) = delete;
    VViewRecords& operator=(const VViewRecords&) = delete;
    ~VViewRecords();

    // AppError::BadArgument, ViewAlreadyRegistered or ViewNotRegistered
    // when nothing changes.
    int Add(VGraphWindow* view);
    int Remove(VGraphWindow* view);
    VViewRecord* Find(VGraphWindow* view) const;
    // The view's record, the view becoming the current one; null (with the
    // error) without a view or record.
    VViewRecord* Start(VGraphWindow* view, int* error);
    VGraphWindow* Current() const { return current_; }
    void SetCurrent(VGraphWindow* view) { current_ = view; }

private:
    std::map<VGraphWindow*, VViewRecord*> records_;
    VGraphWindow* current_ = nullptr;
};
