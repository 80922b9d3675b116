// The nodes the move action of a schematic view moves: the dragged node and
// the selected nodes that move with it, a record for each, their
// constraints after every pointer step, and what the release settles. A pin
// slides along its building block's border, a box stays inside its behavior
// and keeps off the elements it is linked to, a pin or box dragged out of
// its behavior becomes a parameter link across the border, a script's start
// element stays on the caption column's edge, and nothing lands in the
// caption column. The last border crossing is kept in the view's edit state.
#pragma once

#include <cstdint>

#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"

class CUIKVectorWindow;
class SchematicSelection;
struct SchematicEditState;
class VNode;

// One moving node's record while the move action drags: where the node
// was when the drag began, how it is bound to its element's border, and
// where it was before the current pointer step (what a constraint puts a
// refused node back to, and the reference that chooses the side a box is
// pushed off an element it is linked to).
struct SchematicMoveRecord {
    VPointF start;
    std::int32_t onBorder = 0;
    // The element type code of the node.
    std::int32_t kind = 0;
    std::int32_t mayCross = 0;
    // A box whose link ends at an exported pin of a building block.
    std::int32_t feedsPin = 0;
    VPointF previous;
};

class SchematicMoveSet {
public:
    // `window`: the view's current vector window, followed as it changes.
    SchematicMoveSet(CUIKVectorWindow* const& window, SchematicSelection& selection, SchematicEditState& edit)
        : window_(window), selection_(selection), edit_(edit) {}
    ~SchematicMoveSet() { FreeMoveRecords(1); }
    SchematicMoveSet(const SchematicMoveSet&) = delete;
    SchematicMoveSet& operator=(const SchematicMoveSet&) = delete;

    void CollectMovingNodes(VNode* dragged);
    void BeginMove(VNode* dragged);
    void PrepareMoveRecords(int count);
    // Fills the four outputs for a pin or box; a building block whose pins
    // the node moves on joins `blocks` once.
    void ClassifyMovedNode(VNode* node, std::int32_t* onBorder, std::int32_t* kind, std::int32_t* mayCross,
                           std::int32_t* feedsPin, CUIKList* blocks);
    // Before each pointer step: every moving node's position as it stands.
    void SaveMovePositions();
    // Each moving node put at its position before the step plus an offset.
    void Place(const VPointF& offset);
    // 1 when it changed the node's position.
    int ConstrainMovedNode(VNode* node, VNode* pointerNode, int index);
    void SetBorderCrossing(VNode* node, VNode* source, VNode* target);
    // 1 when it moved the box off an element it is linked to (or let it
    // cross into one).
    int PushOffLinkedElements(VNode* node, VNode* container, VNode* target, const SchematicMoveRecord& record);
    // Each 1 when it changed the node (or, for the crossing, the graph).
    int ReleaseMovedNode(VNode* node, VNode* dropContainer, int index, CUIKList* scripts);
    int FinishBorderCrossing(VNode* node, VNode* dropContainer, int index, CUIKList* scripts);
    int SettleMovedNode(VNode* node, VNode* dropContainer, int index, CUIKList* scripts, CUIKList* blocks);
    // 1 when it ran to its end, 0 when it refused or stopped early.
    int CreateParameterLink(VNode* node);
    // 1: the records are freed; 0: zeroed and kept for the next drag.
    void FreeMoveRecords(int release);
    void ClearMovingNodes();
    VirtualArray& Nodes() { return nodes_; }
    // Whether the mouse's picks are exact (a composite only where one of its
    // parts lies); a move clears it while it drags.
    int IsPickExact() const { return pickExact_; }
    void SetPickExact(int on) { pickExact_ = on; }
    // Null out of the prepared range.
    const SchematicMoveRecord* GetRecord(int index) const;
    int GetRecordCount() const { return recordCount_; }
    int GetRecordCapacity() const { return recordCapacity_; }

private:
    std::int32_t pickExact_ = 1;
    CUIKVectorWindow* const& window_;
    SchematicSelection& selection_;
    // The last border crossing is kept there.
    SchematicEditState& edit_;
    SchematicMoveRecord* records_ = nullptr;
    std::int32_t recordCount_ = 0;
    std::int32_t recordCapacity_ = 0;
    std::int32_t recordGrowBy_ = 50;
    VirtualArray nodes_{1};
};
