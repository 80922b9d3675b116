// The elements that stand for one engine parameter (VParam): local
// parameter and shortcut boxes (VParamLocal) and parameter pins (VParamPin:
// VParamIn, VParamTarget, VParamOut), with shortcut sources, shortcut lists,
// marks and exported twins; and the pins of behavior inputs and outputs
// (VBehaviorIO).
#pragma once

#include "schematic/model/VComposite.h"
#include "uikit/UIKList.h"

class QzBehavior;
class VBehaviorContainer;
class VParamAble;
class VShape;

// Local ids of the marks drawn on a parameter element.
enum : int {
    VLID_SOURCE_MARK = 0x11110000,
    VLID_SHORTCUT_MARK = 0x11110001,
    VLID_BREAKPOINT_MARK = 0x11110002,
};

class VParam : public VLinkable {
public:
    VParam();
    explicit VParam(int localId);
    // Raises nothing itself: the node raises `ShortcutElementDeleted` before it
    // deletes an element that is or has shortcuts (see VNode).
    ~VParam() override;

    // ---- the source of a shortcut
    void SetSource(VNode* node);
    void SetSourceQzObject(QzObject* object);
    void SetSourceQzID(QZ_ID id) { sourceQzId_ = id; }
    QZ_ID GetSourceQzID() const { return sourceQzId_; }
    int GetSourceType() const { return sourceType_; }
    int GetSourceNodeID() const { return sourceNodeId_; }
    VNode* GetSourceNode() const;
    QzObject* GetSourceQzObject() const;
    bool IsShortcut() const { return sourceQzId_ != 0; }
    bool IsSourceValid() const;
    QzObject* GetSourceOwner() const;
    QZ_ID GetSourceOwnerQzID() const;
    VNode* GetSourceOwnerNode() const;
    int GetShortcutIndex();
    bool IsParameterOwnedWithin(VNode* node);

    // ---- the element's own shortcuts, kept by UI object id
    int AddShortcut(VNode* node);
    int AddShortcutID(int id);
    int RemoveShortcut(VNode* node);
    int RemoveShortcutID(int id);
    void RemoveAllShortcuts() { shortcutIds_.RemoveAll(); }
    void PurgeShortcuts();
    void GetShortcutNodes(CUIKList* list);
    bool HasShortcuts() const { return !IsShortcut() && shortcutIds_.GetCount() > 0; }
    int GetShortcutIdCount() const { return shortcutIds_.GetCount(); }
    // Whether a `ShortcutElementDeleted` must precede this element's deletion.
    bool NeedsDeletionNotice();

    // ---- marks and the parameter breakpoint
    VNode* AddSourceMark();
    void RemoveSourceMark();
    VNode* AddShortcutMark();
    void RemoveShortcutMark();
    VNode* AddBreakpointMark();
    void RemoveBreakpointMark();
    int HasBreakpoint() const { return breakpoint_; }
    int SetBreakpoint();
    void ClearBreakpoint();

protected:
    VNode* AddMark(int localId);
    void RemoveMark(int localId);

    int breakpoint_ = 0;
    int sourceNodeId_ = 0;
    int sourceType_ = 0;
    QZ_ID sourceQzId_ = 0;
    CUIKList shortcutIds_;
};

class VParamPin : public VParam {
public:
    VParamPin();
    explicit VParamPin(int localId);
    ~VParamPin() override;

    // Slots added after VComposite's.
    virtual void PropagateName();
    // flip 0: the pin's arrow faces the box from above (inputs) or from
    // below (outputs); 1 the other way round.
    virtual int BuildShape(int flip) = 0;
    virtual int GetLinkCount() { return linkCount_; }
    virtual void AddLinkRef();
    virtual void ReleaseLinkRef();
    virtual bool IsLinked(CUIKList* list);
    virtual bool CanAcceptLink() = 0;

    // A pin and its twin (the copy it is exported as) name each other: the
    // twin's source is the pin. Setting either end sets the other and lets
    // go of the pins either named before, so that whichever of the two goes
    // first leaves the other nothing to reach.
    bool HasTwin() const { return twin_ != nullptr; }
    VNode* GetTwin() const { return twin_; }
    void SetTwin(VNode* node);
    bool HasTwinSource() const { return twinSource_ != nullptr; }
    VNode* GetTwinSource() const { return twinSource_; }
    void SetTwinSource(VNode* node);
    int IsAtBottom() const { return atBottom_; }
    int IsShapeSuppressed() const { return shapeSuppressed_; }
    void SetShapeSuppressed(int value);
    VNode* GetOwnerNode() const;
    VParamAble* GetOwner() const;
    VParamAble* GetOwnerBehavior() const;
    VParamAble* GetOwnerParamOp() const;
    QzBehavior* GetOwnerQzBehavior() const;
    QzObject* GetOwnerQzObject() const;
    int IsOwnerBuildingBlock() const;
    VNode* FindPeerInOwner() const;

protected:
    VShape* GetPinShape();
    void BuildTriangle(int flip, float base, float tip, bool filled);
    int shapeSuppressed_ = 0;
    VNode* twin_ = nullptr;
    VNode* twinSource_ = nullptr;
    int linkCount_ = 0;
    int atBottom_ = 0;
};

// An input parameter pin: a triangle on the box's top or bottom edge.
class VParamIn : public VParamPin {
public:
    VParamIn();
    explicit VParamIn(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int BuildShape(int flip) override;
    // Not exported and no link ends at it yet.
    bool CanAcceptLink() override;
    // The links of the pin's engine parameter, appended to the list.
    virtual bool GetLinks(CUIKList* list) { return IsLinked(list); }
    virtual bool IsUnlinked();
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }
};

// The target parameter pin: two small squares.
class VParamTarget : public VParamIn {
public:
    VParamTarget();
    explicit VParamTarget(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int BuildShape(int flip) override;
};

// An output parameter pin: an arrow whose stem shows while links are
// attached.
class VParamOut : public VParamPin {
public:
    VParamOut();
    explicit VParamOut(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int BuildShape(int flip) override;
    // An exported output pin accepts no new link.
    bool CanAcceptLink() override { return !HasTwin(); }
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }
};

// Display modes and flags of a local parameter or shortcut box.
enum : std::uint32_t {
    VPL_VARIANT = 1,
    VPL_FEEDS_ONE_INPUT = 2,
    VPL_FEEDS_EXPORTED = 4,
    VPL_VALUE_ONLY = 8,
    VPL_BUILT_MASK = 0x1F0,
    VPL_MODE_NAME = 0x200,
    VPL_MODE_CLOSED = 0x400,
    VPL_MODE_NARROW = 0x800,
    VPL_MODE_NAMEVALUE = 0x1000,
    VPL_MODE_VALUE = 0x2000,
    VPL_MODE_MASK = 0x3E00,
};
enum : int {
    VLID_LOCAL_NAME = 0x100,
    VLID_LOCAL_VALUE = 0x101,
    VLID_LOCAL_RECT = 0x103,
    VLID_LOCAL_ICON = 0x105,
};

// A local parameter of a graph, or a shortcut to a parameter that lives
// elsewhere, shown as a small box: an icon cell and, by display mode, the
// name, the value, both, or a small filled rectangle.
class VParamLocal : public VParam {
public:
    VParamLocal();
    explicit VParamLocal(int localId);

    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    virtual int ShowsValue();
    virtual int RebuildShape() { return UpdateShape(0, 1, 0); }

    std::uint32_t GetDisplayMode() const { return flags2_ & VPL_MODE_MASK; }
    void SetDisplayMode(std::uint32_t mode);
    // The mode a double click moves to: closed, name, value, name and value,
    // closed again; any other mode goes to the name.
    std::uint32_t NextDisplayMode() const;
    bool IsNameShown() const { return GetDisplayMode() == VPL_MODE_NAME; }
    bool IsClosed() const { return GetDisplayMode() == VPL_MODE_CLOSED; }
    bool IsNameAndValueShown() const { return GetDisplayMode() == VPL_MODE_NAMEVALUE; }
    bool IsValueShown() const { return GetDisplayMode() == VPL_MODE_VALUE; }
    int GetShapeVariant() const { return static_cast<int>(flags2_ & VPL_VARIANT); }
    std::uint32_t GetDisplayFlags() const { return flags2_; }
    bool IsUnbuilt() const { return rect_.left == -1.0f && rect_.right == -1.0f; }
    int UpdateShape(int variant, int build, int force);
    int UpdateNameText();
    int UpdateValueText();
    VNode* UpdateIcon();
    void RemoveIcon();
    void ShowValueOnly();
    void ShowAllParts();
    // The behavior that owns the parameter and the container mirroring it.
    QzBehavior* GetOwnerBehavior();
    VBehaviorContainer* GetOwnerContainer();
    // The owner container's links at the parameter, appended to the list.
    bool IsLinked(CUIKList* list);
    // The behaviors and operations whose input parameters the box feeds.
    int GetLinkedElements(CUIKList* behaviors, CUIKList* operations);
    // The first linked behavior or operation the box overlaps, or null.
    VNode* FindOverlappingLinkedPin();
    void UpdateLinkFlags();
    // The innermost input-parameter pins behind the pins the box feeds.
    int CollectInnerInputPins(CUIKList* list);
    int FeedsOneInputParameter() const { return flags2_ & VPL_FEEDS_ONE_INPUT ? 1 : 0; }
    int FeedsExportedPin() const { return flags2_ & VPL_FEEDS_EXPORTED ? 1 : 0; }

    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }

protected:
    std::uint32_t flags2_ = VPL_MODE_NAME;

private:
    VNode* AddTextPart(int localId, int fill, COLORREF back, int centerH);
    void ShowParts(bool show);
};

// The pin of a behavior input (286) or output (287): a small arrow on the
// box's left or right edge; 293 until the behavior sets the direction.
class VBehaviorIO : public VLinkable {
public:
    VBehaviorIO();
    explicit VBehaviorIO(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    virtual int BuildShape(int unused);
    virtual int GetLinkCount() { return linkCount_; }
    virtual void IncrementLinkCount();
    virtual void DecrementLinkCount();
    void SetInput() { SetType(VT_BEHAVIORINPUT); }
    void SetOutput() { SetType(VT_BEHAVIOROUTPUT); }
    bool IsInput() const { return GetType() == VT_BEHAVIORINPUT; }
    bool IsOutput() const { return GetType() == VT_BEHAVIOROUTPUT; }
    QzBehavior* GetOwnerQzBehavior();
    void ShowActivity();
    VParamAble* GetOwnerBehavior();
    bool GetLinks(CUIKList* list);
    bool IsUnlinked();
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }

private:
    VShape* GetArrow();
    int linkCount_ = 0;
};
