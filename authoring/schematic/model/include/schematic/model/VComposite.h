// Elements made of parts: VComposite keeps its parts as child nodes (by UI
// object id, one reference each), draws, scales and colours them together
// and picks the part under the mouse. VLinkable adds the mouse interface of
// the elements links reach; VStarter is a script's start arrow and VComment
// a post-it note.
#pragma once

#include <vector>

#include "host/Errors.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VObject.h"
#include "uikit/UIKList.h"

class VComposite : public VObject {
public:
    VComposite();
    explicit VComposite(int localId);
    // Releases every child node that holds an element.
    ~VComposite() override;

    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int Scale(float sx, float sy) override;
    int SetHighlight(bool on) override;
    void SetColor(COLORREF color) override;
    void SetBackColor(COLORREF color) override;
    // Slots added after VObject's.
    virtual void FitToChildren();
    virtual VNode* PickChild(const VPointF& p);

    int AddChild(VNode* node);
    int RemoveChild(VNode* node, bool refit);
    int RemoveAllChildren();
    int GetChildCount() const { return children_.GetCount(); }
    VNode* GetChild(int index);
    // The element of part `index`, null where GetChild is: a walk that reads
    // only the parts' elements need not reach their nodes.
    VObject* GetChildElement(int index);
    // Through the kept parts while they stand (a pass has just drawn the
    // element), else along the list.
    VNode* FindChildById(int localId);
    // The same through the kept parts, leaving the list's cursor alone: a
    // pass asks it of every box.
    VNode* FindPart(int localId);
    void GetChildrenOfType(CUIKList* list, int code);
    int BringChildToFront(VNode* node);
    VNode* GetActiveChild() const { return activeChild_; }
    void SetActiveChild(VNode* node);
    VObject* GetActiveChildObject() const { return activeElement_; }
    void SetActiveChildObject(VObject* element) { activeElement_ = element; }
    QzObject* GetActiveChildQzObject();
    // Whether the part under the mouse is a behavior input or output pin,
    // an input pin, an output pin (false with none).
    bool IsActiveChildIO() const { return IsVObjectKindOf(activeElement_, VT_BEHAVIORIO); }
    bool IsActiveChildInput() const { return IsVObjectKindOf(activeElement_, VT_BEHAVIORINPUT); }
    bool IsActiveChildOutput() const { return IsVObjectKindOf(activeElement_, VT_BEHAVIOROUTPUT); }
    void PurgeInvalidChildren();
    int AdoptChildren();
    int RemoveChildAt(int index);
    int DetachChild(VNode* node);
    void DetachAllChildren() {
        children_.RemoveAll();
        ChildrenChanged();
    }
    // Asks the memory for what drawing the element will read, ahead of the
    // drawing: its kept list of parts (stage 0), the parts' nodes and
    // elements (stage 1), the lists of parts that are composites themselves
    // (stage 2) and their parts (stage 3). A pass walks thousands of boxes
    // whose parts lie apart in memory; each stage reads only what an earlier
    // stage asked for. Nothing while the kept parts are stale.
    void Prefetch(int stage) const;
    // The child ids in drawing order (read-only walks).
    CUIKList& GetChildIdList() { return children_; }

protected:
    // Changed only through the operations above (each counts as a change of
    // geometry and makes the list's copy below stale).
    CUIKList children_;
    VObject* activeElement_ = nullptr;
    VNode* activeChild_ = nullptr;

private:
    void ChildrenChanged() {
        ++theGeometryChanges;
        partsStale_ = true;
    }
    // The parts in list order, side by side with the nodes their ids named
    // when the list was copied: a pass draws every box's parts, and the
    // list's entries and the id table lie apart in memory. Made again after
    // the list changes, a node leaves its id or an element is replaced: what
    // its ids name changes only then. A list with an id that named no node
    // with an element is made again after any change of geometry as well
    // (the node may have been given its element since). While the list
    // stands its entries are read as they are: a node that left the table or
    // moved to another id counts as a loss, and ids are not handed out twice,
    // so a pass over many boxes reaches each part's element without its node.
    struct Part {
        int id;
        VNode* node;       // null when the id named no node with an element
        VObject* element;  // the node's element
        int localId;       // the element's local id, while theLocalIdChanges stands
    };
    bool PartsFresh() const;
    const std::vector<Part>& Parts();
    // Part `index` of the list as it stands, made now if need be.
    const Part* PartAt(int index);
    std::vector<Part> parts_;
    std::uint64_t partsLosses_ = 0;
    std::uint64_t partsChanges_ = 0;
    std::uint64_t partsIds_ = 0;  // theLocalIdChanges when the parts' local ids were read
    bool partsStale_ = true;
    bool partsHaveHoles_ = false;
};

// What a walk over many boxes reads of a box further on, asked for ahead in
// stages, each reading only what the one before asked for: its node (0), its
// element (1), then, for a composite, the stages of VComposite::Prefetch
// (2 on). A walk asks for each box a stage nearer at each step.
void PrefetchBoxStage(const VNode* node, int stage);

// What the vector window and the schematic view tell the element under the
// mouse. Each answers 0 when the element did nothing; AppError::RedrawWindow asks for a full
// redraw.
class VMouseEvents {
public:
    virtual ~VMouseEvents() = default;
    virtual int OnMouseDown() = 0;
    virtual int OnMouseUp() = 0;
    virtual int OnDoubleClick() = 0;
    virtual int OnHoverEnter() { return 0; }
    virtual int OnHoverLeave() { return 0; }
};

class VLinkable : public VComposite, public VMouseEvents {
public:
    VLinkable();
    explicit VLinkable(int localId);
};

class VScript;

// The arrow at a script's left edge from which the start links leave.
class VStarter : public VLinkable {
public:
    VStarter();
    explicit VStarter(int localId);
    // A closed arrow 1.5 units by 1 unit, filled with UI colour 1.
    int Build();
    void SetScript(VScript* script) { script_ = script; }
    VScript* GetScript() const { return script_; }
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }

private:
    VScript* script_ = nullptr;
};

// A post-it: a white rectangle (part 16) with a word-wrapped text (part 17),
// resized with the mouse and minimized by a double click.
class VComment : public VLinkable {
public:
    VComment();
    explicit VComment(int localId);
    int Build();
    void SetName(const char* text) override;
    const char* GetName() override;
    // The size comes back clamped to at least 2 units by 1 unit.
    void Resize(VPointF& size);
    void SetMinimized(int flag);
    int IsMinimized() const { return minimized_; }
    VPointF GetSavedSize() const { return savedSize_; }
    int OnMouseDown() override;
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override;

private:
    int minimized_ = 0;
    VPointF savedSize_;
};
