// VParamAble: the base of the elements that own parameters and links (the
// behavior box and the script through VBehaviorContainer, the parameter
// operation). It keeps the nodes of the links that touch it and answers the
// common questions about its parameters, pins, locals and shortcuts.
//
// VLinkElement is what these elements ask of a link; the link element
// derives from it and answers for its two ends.
#pragma once

#include <vector>

#include "schematic/model/VComposite.h"
#include "uikit/UIKList.h"

class QzParameterIn;
class QzParameterOut;
class QzParameterLocal;
class VGraphEdits;

// The link flag word's drawn mark: set while a drawing pass has drawn it.
constexpr std::uint32_t kLinkDrawnMark = 4;

class VLinkElement : public VLinkable {
public:
    VLinkElement();
    explicit VLinkElement(int localId);

    // The nodes of the end pins, of the end elements and the ends' engine ids.
    virtual VNode* GetSourcePin() = 0;
    virtual VNode* GetDestinationPin() = 0;
    virtual VNode* GetSource() = 0;
    virtual VNode* GetDestination() = 0;
    virtual QZ_ID GetSourceQzID() = 0;
    virtual QZ_ID GetDestinationQzID() = 0;
    // Type code of each end element, from the end kind and the link type.
    virtual int GetSourceType() = 0;
    virtual int GetDestinationType() = 0;
    virtual int GetSourceIndex() = 0;
    virtual int GetDestinationIndex() = 0;
    virtual void DecreaseInputIndex() = 0;
    virtual void DecreaseOutputIndex() = 0;
    // Whether the link lies inside the element's own graph.
    virtual bool IsInGraphOf(VObject* element) = 0;
    // The node of the graph that holds both ends, or null.
    virtual VNode* GetOwnerNode() = 0;
    virtual int GetControlPointCount() = 0;
    virtual void MoveControlPointsTo(VNode* node) = 0;
    // Forgets one of its control points (the point is being destroyed).
    virtual void RemoveControlPoint(VNode* point) = 0;
    // Whether a point (in the link's node coordinates) lies on the drawn
    // link within the tolerance.
    virtual bool HitTest(const VPointF& p, float tolerance) = 0;
    // Whether the drawn path meets the rectangle.
    virtual bool IntersectsRect(const VRectF& r, int withBends) = 0;

    std::uint32_t GetLinkFlags() const { return linkFlags_; }
    void SetLinkFlags(std::uint32_t f) { linkFlags_ = f; }
    bool HasDrawnMark() const { return (linkFlags_ & kLinkDrawnMark) != 0; }
    void SetDrawnMark(bool on) { linkFlags_ = on ? (linkFlags_ | kLinkDrawnMark) : (linkFlags_ & ~kLinkDrawnMark); }

protected:
    std::uint32_t linkFlags_ = 0;
};

// The link element held by a node, or null.
VLinkElement* VLinkOf(VNode* node);

class VParamAble : public VLinkable {
public:
    VParamAble();
    explicit VParamAble(int localId);
    ~VParamAble() override;

    // Draws the parts and answers 0.
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;

    virtual bool IsActiveChildParameter();
    virtual bool IsActiveChildInputParameter();
    virtual bool IsActiveChildOutputParameter();
    virtual bool IsActiveChildLocalParameter();
    virtual VNode* AddInputParameter() = 0;
    virtual VNode* AddOutputParameter() = 0;
    virtual int RemoveInputParameter(int index, int flags) = 0;
    virtual int RemoveOutputParameter(int index, int flags) = 0;
    virtual int GetInputParameterCount() = 0;
    virtual int GetOutputParameterCount() = 0;
    virtual int GetInputParameterIndex(QzParameterIn* p) = 0;
    virtual int GetOutputParameterIndex(QzParameterOut* p) = 0;
    virtual VPointF GetInputPinPosition(int index) = 0;
    virtual VPointF GetOutputPinPosition(int index) = 0;
    virtual VNode* GetInputPin(int index);
    virtual VNode* GetInputPinOf(QzParameterIn* p) = 0;
    virtual VNode* GetOutputPin(int index);
    virtual VNode* GetOutputPinOf(QzParameterOut* p) = 0;
    virtual QzParameterIn* GetInputParameter(int index) = 0;
    virtual QzParameterOut* GetOutputParameter(int index) = 0;
    virtual void AddLink(VNode* link);
    virtual void RemoveLink(VNode* link);
    virtual void RemoveAllLinks() { links_.RemoveAll(); }
    virtual int GetLinksOfPin(VNode* pin, CUIKList* list, int clearMark);
    virtual int GetLinksOfQzID(QZ_ID id, CUIKList* list, int clearMark);
    virtual void GetLinks(CUIKList* list, int clearMark);
    // The links GetLinks lists, appended to a vector: the graph pass gathers
    // thousands a paint.
    void AppendLinks(std::vector<VNode*>* out, int clearMark);
    virtual void GetInnerLinks(CUIKList* list, int clearMark);
    virtual void GetOuterLinks(CUIKList* list, int clearMark);
    virtual void GetGraphLinks(CUIKList* list, int clearMark);
    virtual int GetLinkCount() { return links_.GetCount(); }
    virtual VNode* GetLinkAt(int index);
    virtual VNode* FindLinkByLocalId(int localId);
    virtual void ShowLinks(bool visible, bool all);
    virtual void HideLinks(bool all) { ShowLinks(false, all); }
    virtual void ShowInnerLinks(bool visible);
    virtual void ShowLinkParts(bool visible);
    virtual int ExportOutputParameter(QzParameterOut* p, VNode** node) = 0;
    virtual int ExportInputParameter(QzParameterIn* p, VNode** node) = 0;
    virtual void DrawGraphLinks(CDC* dc, const VPointF& origin, float zoom, const VRectF& clip);
    virtual int IsMinimized() { return minimized_; }
    virtual int Minimize(int update) = 0;
    virtual int RemovePinLinks(int pinIndex, int pinType, VGraphEdits* manager);
    virtual bool IsInsideGraph(VNode* node) = 0;
    virtual bool RefreshValueBoxes(CUIKList* list) = 0;
    // Whether every parameter link at a pin or box joins compatible types;
    // the links found bad are appended (once) to the list when given.
    virtual bool TestLinkTypes(VNode* pin, CUIKList* badLinks);
    virtual int GetLocalParameterCount() { return -1; }
    virtual int GetShortcutCount() { return -1; }
    virtual int GetLocalParameterIndex(QzParameterLocal*) { return -1; }
    virtual int GetShortcutIndex(VNode*) { return -1; }
    virtual int GetShortcutIndexOf(QzObject*) { return -1; }
    virtual VPointF GetLocalParameterPosition(int) { return VPointF(); }
    virtual VPointF GetShortcutPosition(int) { return VPointF(); }
    virtual VNode* GetLocalParameterNode(int) { return nullptr; }
    virtual VNode* GetLocalParameterNodeOf(QzParameterLocal*) { return nullptr; }
    virtual VNode* GetShortcutNode(int) { return nullptr; }
    virtual VNode* GetShortcutNodeOf(QzObject*) { return nullptr; }
    virtual QzParameterLocal* GetLocalParameter(int) { return nullptr; }
    virtual QzObject* GetShortcutSource(int) { return nullptr; }
    // Local boxes of the enclosing graph that feed this element's input
    // parameters from outside it.
    virtual void RemoveFeedingLocals(int destroy);
    virtual void AttachFeedingLocals(bool attach);
    virtual void GetFeedingLocals(CUIKList* list, bool includeBent);
    virtual bool HasFeedingLocals();

    QzObject* GetQzOwner() { return GetQzObject(); }
    VNode* GetPendingLink() const { return pendingLink_; }
    void SetPendingLink(VNode* link) { pendingLink_ = link; }
    void ClearLinkMarks(bool recursive);
    void SetMinimizedFlag(int flag) { minimized_ = flag; }
    // The parameter type index of a pin or box node (0 for any other).
    static int TestParameterType(VNode* node);
    // Recomputes the engine behavior's compatible class from its children:
    // the most specific class they share.
    void UpdateQzBehaviorCompatibleClassID();

protected:
    // Drops the entries that are not link nodes.
    void PurgeNonLinks();
    // A link in the list that comes from outside this element's node, from
    // a parameter element, into an input parameter.
    bool IsFeedingLink(VLinkElement* link);

    CUIKList links_;
    VNode* pendingLink_ = nullptr;
    int minimized_ = 0;
};
