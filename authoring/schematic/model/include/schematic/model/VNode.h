// VNode: places one element in a graph. Nodes form trees (a script's node
// holds its behaviors' nodes, a behavior's its inner behaviors); the parts of
// a composite element hang off the composite instead (VComposite). A node is
// a reference-counted UI object of class 268 registered in the object
// manager's graph-node table.
#pragma once

#include <vector>

#include "schematic/model/VObject.h"
#include "uikit/UIKBlocks.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"

class VGrid;
class VGraphEdits;

enum : std::uint32_t {
    VNF_VISIBLE = 1,
    VNF_VISIBILITY_FIXED = 2,
    VNF_PICKABLE = 4,
    VNF_KEEPS_PLACE = 8,
};

class VNode : public CUIKObject {
public:
    VNode();
    ~VNode() override;
    // Nodes come and go by the thousand with the graphs they place: their
    // memory is kept for the next ones.
    static void* operator new(std::size_t size) { return UIKTakeBlock(size); }
    static void operator delete(void* node, std::size_t size) noexcept { UIKDropBlock(node, size); }

    int Release() override;
    virtual int DrawAt(CDC* dc, const VPointF* origin, const VPointF& offset, float zoom);
    virtual int Draw(CDC* dc, const VPointF& origin, float zoom);

    // The old element is deleted; the new one learns its node.
    void SetObject(VObject* element);
    VObject* GetObject() const { return element_; }
    // The element's answers; false for a node without element.
    bool IsPin() const { return element_ && element_->IsPin(); }
    bool IsPinOrLocal() const { return element_ && element_->IsPinOrLocal(); }
    bool CanTakeLink() const { return element_ && element_->CanTakeLink(); }
    bool IsParameterSource() const { return element_ && element_->IsParameterSource(); }

    // Stores the point, snaps it on a snapping grid and moves the children
    // by the change; answers the new position.
    VPointF SetPosition(const VPointF& p);
    void Offset(const VPointF& d);
    void Offset(float dx, float dy) { Offset(VPointF(dx, dy)); }
    VPointF GetPosition() const { return position_; }
    void SetAbsolutePosition(const VPointF& p);
    VPointF GetAbsolutePosition() const;
    VRectF GetBoundingRect() const;
    VPointF GetCenter() const;
    bool HitTest(const VPointF& p, float tolerance) const;
    bool Intersects(const VRectF& r) const;

    int AddChild(VNode* child);
    int RemoveChild(VNode* child);
    int RemoveAllChildren();
    int Detach();
    VNode* GetParent() const { return parent_; }
    int SetParent(VNode* parent) {
        parent_ = parent;
        return 0;
    }
    VNode* GetChild(int index);
    int GetChildCount() const { return children_.GetCount(); }
    // The children in list order, side by side (read-only walks): a pass
    // walks a graph's thousand boxes, and the list's entries lie apart in
    // memory. Made again after the list changes.
    const std::vector<VNode*>& Children();
    void GetChildrenOfType(CUIKList* list, int code);
    int CountDescendantsOfType(int code, int* counter, CUIKList* list);

    int SetVisible(bool show, bool withChildren, VNode* except);
    int IsVisible() const { return flags_ & VNF_VISIBLE ? 1 : 0; }
    int SetVisibilityFixed(bool on);
    int SetPickable(bool on);
    int IsPickable() const { return static_cast<int>(flags_ & VNF_PICKABLE); }
    int SetKeepsPlace(bool on);
    int KeepsPlace() const { return static_cast<int>(flags_ & VNF_KEEPS_PLACE); }
    void SetGrid(VGrid* grid) { grid_ = grid; }
    VGrid* GetGrid() const { return grid_; }

    bool IsDescendantOf(const VNode* node) const;
    bool IsRelatedTo(const VNode* node) const;
    VNode* GetTopParent(int code);
    VNode* GetParentObjectNode() const;
    int BringToFront();
    int DeleteTree(VGraphEdits* manager, bool keepSelf, bool clearIds);
    int AddTreeToManager(VGraphEdits* manager, bool withChildren);
    int DrawSubtree(CDC* dc, const VPointF& origin, float zoom, const VRectF& clip);
    void OffsetChildren(const VPointF& d);
    void OffsetCompositeChildrenOfType(const VPointF& d, int code);

private:
    VPointF Snapped(const VPointF& p, bool pinKeepsX) const;

    VPointF position_;
    VObject* element_ = nullptr;
    VNode* parent_ = nullptr;
    CUIKList children_;
    std::vector<VNode*> kept_;
    bool keptStale_ = true;
    std::uint32_t flags_ = VNF_VISIBLE | VNF_PICKABLE;
    VGrid* grid_ = nullptr;
};

// False for null and for objects that are not graph nodes (class 268); code
// 268 matches any node; a node without element matches nothing else.
bool IsVNodeKindOf(CUIKObject* object, int code);

// The node registered under a UI object id of the graph-node table, or null
// when the id is free, out of range or not a node.
VNode* GetSchematicNode(int id);
