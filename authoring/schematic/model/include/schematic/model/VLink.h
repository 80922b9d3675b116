// VLink: the drawn connection of a behavior graph. An IO link carries
// activation from a behavior output (or a script's start arrow) to a behavior
// input and mirrors one QzBehaviorLink; a parameter link carries a value and
// stands for the source of a QzParameterIn or a destination of a
// QzParameterOut. A link runs from an anchor of its source pin through its
// control points (nodes of filled rectangles) to an anchor of its
// destination pin. The nodes of the control points, of the delay label and
// of the breakpoint marker are separate nodes the link refers to.
#pragma once

#include <vector>

#include <cstdint>

#include "host/Errors.h"
#include "schematic/model/VParamAble.h"

class QzBehaviorLink;
class QzParameterManager;
class VFilledRect;
class VText;

// Link flag word (VLinkElement::GetLinkFlags).
enum : std::uint32_t {
    VLF_TWIN = 1,
    VLF_PARAMETER = 2,
    VLF_DRAWN = kLinkDrawnMark,
    VLF_BREAKPOINT = 8,
    VLF_ACTIVE = 16,
};

// End kinds: which group of pins an end lies on.
enum : int {
    VLE_OUTPUT = 0,  // behavior output / output parameter
    VLE_INPUT = 1,   // behavior input / input parameter
    VLE_START = 2,   // script start arrow (IO) / local parameter box
    VLE_LOCAL = 2,
    VLE_SHORTCUT = 3,
    VLE_TARGET = 4,
};

// Link types of SetLinkType / GetLinkType.
enum : int {
    VLINK_IO = 1,
    VLINK_PARAMETER = 2,
};

// Pen colours of links.
constexpr COLORREF kLinkIOColor = 0x000000;
constexpr COLORREF kLinkParameterColor = 0xFF0000;
constexpr COLORREF kLinkTwinColor = 0xFFFF00;
constexpr COLORREF kLinkInvalidColor = 0x0000FF;

// The application answers these for the link (the model does not link the
// application): whether trace mode is on, and the modal delay editor, which
// edits the text and answers IDOK or IDCANCEL. Without a hook trace mode is
// off and the editor answers IDCANCEL.
using VTraceModeQuery = int (*)();
using VLinkDelayEditor = int (*)(CString& text);
void SetVLinkTraceModeQuery(VTraceModeQuery query);
void SetVLinkDelayEditor(VLinkDelayEditor editor);
int IsVLinkTraceMode();

class VLink : public VLinkElement {
public:
    VLink();
    explicit VLink(int localId);
    ~VLink() override;

    // ---- VObject / VComposite slots
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int Scale(float, float) override { return 0; }
    VRectF GetRect() override;
    // Slot 14: both engine ends resolve and, for a parameter link, their
    // types derive one from the other.
    bool HasLocalId() override { return IsValid(); }
    virtual bool IsValid();
    void FitToChildren() override;
    // Slot 33: deleting a twin link removes the exported parameter.
    virtual int RemoveExportedParameter(VGraphEdits* manager);

    // ---- mouse events
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    // Edits the activation delay of an IO link: AppError::RedrawWindow on OK, else 0.
    int OnDoubleClick() override;

    // ---- VLinkElement
    VNode* GetSourcePin() override;
    VNode* GetDestinationPin() override;
    VNode* GetSource() override { return srcNode_; }
    VNode* GetDestination() override { return dstNode_; }
    QZ_ID GetSourceQzID() override { return srcQzId_; }
    QZ_ID GetDestinationQzID() override { return dstQzId_; }
    int GetSourceType() override;
    int GetDestinationType() override;
    int GetSourceIndex() override { return srcIndex_; }
    int GetDestinationIndex() override { return dstIndex_; }
    void DecreaseInputIndex() override;
    void DecreaseOutputIndex() override;
    bool IsInGraphOf(VObject* element) override;
    VNode* GetOwnerNode() override;
    int GetControlPointCount() override { return points_.GetCount(); }
    void MoveControlPointsTo(VNode* node) override;
    void RemoveControlPoint(VNode* point) override;
    bool HitTest(const VPointF& p, float tolerance) override;
    bool IntersectsRect(const VRectF& r, int wholePath) override;
    // Whether the link's whole path meets `area` (as IntersectsRect(area, 1)),
    // with the two anchors it found, for DrawAnchored to draw from (left as
    // they were when it does not).
    bool MeetsArea(const VRectF& area, VPointF* source, VPointF* destination);
    // Draw with the anchors already found: a pass asks whether a link shows,
    // then draws it, and each anchor is a walk of its box's parts.
    int DrawAnchored(CDC* dc, const VPointF& origin, const VPointF& position, float zoom, const VPointF& source,
                     const VPointF& destination);

    // ---- ends
    int GetSourceKind() const { return srcKind_; }
    int GetDestinationKind() const { return dstKind_; }
    int GetLinkType() const { return (linkFlags_ & VLF_PARAMETER) ? VLINK_PARAMETER : VLINK_IO; }
    void SetLinkType(int type);
    QzBehaviorLink* GetQzLink();
    VPointF GetSourceAnchor();
    VPointF GetDestinationAnchor();
    int GetSourceParameterType();
    int GetDestinationParameterType();
    QZ_ID GetSourceOwnerQzID();
    QZ_ID GetDestinationOwnerQzID();
    int GetInitialDelay();
    bool IsActivated();

    // Setters from a pin node (the pin's element mirrors the engine object).
    int SetSourcePin(VNode* pin, VNode* owner);
    int SetDestinationPin(VNode* pin, VNode* owner);
    int SetIOSource(QzObject* io, VNode* owner, int kind);
    int SetInputParameterSource(QzObject* p, VNode* owner);
    int SetOutputParameterSource(QzObject* p, VNode* owner);
    int SetLocalSource(QzObject* p, VNode* owner);
    int SetShortcutSource(VNode* box, VNode* owner);
    int SetIODestination(QzObject* io, VNode* owner, int kind);
    int SetInputParameterDestination(QzObject* p, VNode* owner, int twin);
    int SetOutputParameterDestination(QzObject* p, VNode* owner, int twin);
    int SetLocalDestination(QzObject* p, VNode* owner);
    int SetShortcutDestination(VNode* box, VNode* owner);
    void SetSourceEnd(VNode* node, int index, QZ_ID id);
    void SetDestinationEnd(VNode* node, int index, QZ_ID id);
    void SetSourceNode(VNode* node) { srcNode_ = node; }
    void SetDestinationNode(VNode* node) { dstNode_ = node; }
    void SwapEnds();
    int ResetEndpointData();
    int SetLoadedSource(QZ_ID id, int index, int typeCode);
    int SetLoadedDestination(QZ_ID id, int index, int typeCode);

    // 1 when the pair of ends is valid (the link may have been turned).
    int CheckOrientation();
    QzBehaviorLink* CreateQzLink();
    int BindParameters();
    int PostLoad(QzParameterManager* manager);
    void ReportLoadError(int withEnds);
    void RegisterWithOwner();
    // Gives an engine link taken off a behavior back to the link's owner.
    int Reparent();
    void ClearPendingLink();

    // ---- flags and marks
    void SetTwin(bool on);
    bool IsTwin() const { return (linkFlags_ & VLF_TWIN) != 0; }
    bool IsParameterLink() const { return (linkFlags_ & VLF_PARAMETER) != 0; }
    void SetShownActive(bool on);
    bool IsShownActive() const { return (linkFlags_ & VLF_ACTIVE) != 0; }
    bool HasBreakpoint() const { return (linkFlags_ & VLF_BREAKPOINT) != 0; }
    void UpdateSelectionMark();
    void CommitSelectionMark();
    void ClearSelectionMark();
    // The failed re-binding's colour; the name of the one-line operation.
    void MarkInvalid() { SetColor(kLinkInvalidColor); }

    // ---- control points
    void AddControlPoint(VNode* node);
    void InsertControlPoint(int index, VNode* node);
    int RemoveControlPointNode(VNode* node);
    void RemoveControlPointAt(int index);
    int RemoveControlPointOf(VFilledRect* point);
    void RemoveControlPointsFromGraph(VGraphEdits* manager);
    void ReverseControlPoints();
    VNode* GetControlPointAt(int index);
    void GetControlPoints(CUIKList* list);

    // ---- drawing and geometry
    void CreateDelayLabel();
    void DeleteDelayLabel();
    void DrawDelayLabel(const VPointF& a, const VPointF& b, CDC* dc, const VPointF& origin, float zoom);
    void DrawBreakpointMarker(const VPointF& a, const VPointF& b, CDC* dc, const VPointF& origin, float zoom);
    int SetBreakpoint();
    void RemoveBreakpoint();
    int GetHitSegment() const { return hitSegment_; }
    VNode* GetDelayLabelNode() {
        CreateDelayLabel();
        return labelNode_;
    }
    VText* GetDelayLabelText() {
        CreateDelayLabel();
        return labelText_;
    }
    // Asks the memory for the delay label the drawing will read, ahead of
    // the drawing (none before the label is first made).
    void PrefetchLabel() const;
    VPointF ConstrainNextPoint(const VPointF& p);
    // The drawn path meets the rectangle (bend points included).
    bool CrossesRect(const VRectF& r) { return IntersectsRect(r, 1); }
    bool HitTestPoint(const VPointF& p) { return HitTest(p, 5.0f); }

    static float GetWidth();
    static void SetWidth(float width);

private:
    // The bends of the drawn path from `s` to `d`: the control points; a
    // link from a box back into the same box without control points goes
    // round below the box, which would hide it drawn straight.
    void CollectBends(const VPointF& s, const VPointF& d, std::vector<VPointF>& out);
    // Whether the path from `s` through the bends to `d` meets `r`.
    bool PathMeets(const VPointF& s, const VPointF& d, const VRectF& r);
    // Whether an activation link with both ends lies wholly beyond one edge
    // of `area`, told from its end boxes' bounds and its bends alone.
    bool ClearOfArea(const VRectF& area);
    VPointF AnchorOf(VNode* node, int kind, int index, bool source);
    VPointF IOAnchorOf(VNode* node, int kind, int index, bool source);
    VNode* PinOf(VNode* node, int kind, int index);
    int TypeOf(int kind) const;
    QzObject* EndObject(bool source);
    int ParameterTypeOf(QzObject* o);
    void Fail(const char* text, int withEnds);
    // The steps of PostLoad: the ends of an IO link read from its engine
    // link, the ends of a parameter link from its pins' parameters (checked
    // against each other by the manager), and the pins of a twin link told
    // of each other.
    void BindBehaviorLinkEnds(QzObject* l);
    void BindParameterLinkEnds(QzParameterManager* manager);
    void PairTwinPins();
    // Parameter `p` of class `cid` (input, output or local parameter) on
    // `owner` as the source or destination end.
    int SetParameterSource(QzObject* p, VNode* owner, QZ_CLASSID cid);
    int SetParameterDestination(QzObject* p, VNode* owner, QZ_CLASSID cid, int twin);

    VNode* markerNode_ = nullptr;
    int markerId_ = 0;
    CUIKList points_;
    VNode* srcNode_ = nullptr;
    int srcIndex_ = 0;
    int srcKind_ = 0;
    VNode* dstNode_ = nullptr;
    int dstIndex_ = 0;
    int dstKind_ = 0;
    QZ_ID srcQzId_ = 0;
    QZ_ID dstQzId_ = 0;
    VNode* labelNode_ = nullptr;
    int labelNodeId_ = 0;
    int hitSegment_ = 0;
    VPointF labelA_;
    VPointF labelB_;
    VText* labelText_ = nullptr;
    float labelExtraWidth_ = 0.0f;
    int postLoadFailed_ = 0;
    // An activation link's end anchor as last worked out (source, then
    // destination): finding it walks the box's parts, and a pass asks every
    // link's ends. Kept while the geometry stands (theGeometryChanges).
    struct KeptAnchor {
        VNode* node = nullptr;
        int kind = 0;
        int index = 0;
        std::uint64_t changes = 0;
        bool valid = false;
        VPointF at;
    };
    KeptAnchor keptAnchors_[2];
};
