// The two edits of the drawn graph that the parts of a schematic view and
// its undo history ask for, both made on the floor above them: a node taken
// out of the graph (the removal does it) and a behavior's box drawn (the
// creation does it). Each edit implements its interface here, so that a part
// handed one reaches the edit without knowing it.
#pragma once

class CUIKVectorWindow;
class QzBehavior;
class VManager;
class VNode;

class SchematicNodeRemover {
public:
    // The node taken out of the graph drawn in `window` (of `manager`, or
    // the window's when null). 0 done, -3 for a null node or without vector
    // window, or the error of a building block that refuses the removal of
    // one of its pins.
    virtual int RemoveNode(CUIKVectorWindow* window, VNode* node, VManager* manager, int redraw) = 0;
    // Between BeginBatch and its EndBatch (which may nest), the layout of
    // what the removed nodes leave is done once, at the outermost end, in
    // `window`.
    virtual void BeginBatch() = 0;
    virtual void EndBatch(CUIKVectorWindow* window) = 0;

protected:
    ~SchematicNodeRemover() = default;
};

class SchematicBoxMaker {
public:
    // The box of the behavior drawn into `window`.
    virtual VNode* CreateBehaviorNode(CUIKVectorWindow* window, QzBehavior* behavior) = 0;
    // A behavior's box dropped while the composition runs: it keeps the fill
    // that says so until the next reset, and the view lists it.
    virtual void MarkDroppedWhilePlaying(VNode* behavior) = 0;

protected:
    ~SchematicBoxMaker() = default;
};
