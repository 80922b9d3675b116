// What a schematic vector window asks of its view's parts: the script
// column it draws and whose scroll bars follow it, the selection its
// clicks change, the saved graphs that draw a script shown without one,
// and the undo history its edits commit to. The parts (and the history,
// from its floor above them) implement these; the window reaches them
// through its owner.
#pragma once

class CUIKList;
class CUIKVectorWindow;
class VNode;

class SchematicWindowScripts {
public:
    // The script nodes, in the column's order.
    virtual CUIKList& Scripts() = 0;
    virtual void UpdateScrollRanges() = 0;

protected:
    ~SchematicWindowScripts() = default;
};

class SchematicWindowSelection {
public:
    // Both work in the window given (the one asking).
    virtual int SelectOnly(CUIKVectorWindow* window, VNode* node, int notify) = 0;
    virtual int SelectUnderMouse(CUIKVectorWindow* window, int force) = 0;

protected:
    ~SchematicWindowSelection() = default;
};

class SchematicWindowGraphs {
public:
    // Draws the graph of a script shown without one; 1 when it did.
    virtual int ShowScriptGraph(VNode* scriptNode) = 0;

protected:
    ~SchematicWindowGraphs() = default;
};

class SchematicWindowHistory {
public:
    // An edit changed the drawn graph: it is committed, an undo step.
    virtual void CommitEdit() = 0;

protected:
    ~SchematicWindowHistory() = default;
};
