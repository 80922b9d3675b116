// VBehaviorContainer: what the behavior box and the script element share as
// graphs: the local parameter and shortcut boxes with their saved places and
// display modes, the re-binding of shortcuts after a load, the status icons
// of the engine behavior's flags, the breakpoint and activity marks, the
// priority label, and the two drawing operations. It mirrors one QzBehavior.
#pragma once

#include <cstdint>

#include "schematic/model/VParamAble.h"

class QzBehavior;
class QzBeObject;
class VirtualArray;

// A place in layout units from the main box's top-left corner; owned by the
// list that holds it.
struct PinPosition {
    std::int32_t column = 0;
    std::int32_t row = 0;
};

// What the saved geometry remembers of one shortcut's source.
struct ShortcutBinding {
    QZ_ID ownerId = 0;
    QZ_ID parameterId = 0;
    std::int32_t sourceKind = 0;  // 289 output pin, 290 local box, else none
};

enum : std::uint32_t {
    VBC_UP_TO_DATE = 1,
    VBC_BREAKPOINT = 2,
    VBC_ACTIVITY = 4,
};

// The small icons of the six status bits.
enum : int {
    VICON_FLAG_10000 = 44,
    VICON_FLAG_20000 = 46,
    VICON_SETTINGS = 52,
    VICON_VARIABLE_IO = 53,
    VICON_FLAG_80000 = 54,
    VICON_BREAKPOINT = 58,
    VICON_LOCAL = 59,
};

class VBehaviorContainer : public VParamAble {
public:
    VBehaviorContainer();
    explicit VBehaviorContainer(int localId);
    ~VBehaviorContainer() override;

    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;

    QzBehavior* GetQzBehavior();
    QZ_ID GetQzBehaviorID();
    QzBeObject* GetQzBehaviorOwner();
    void SetUpToDate(bool on);
    bool IsUpToDate() const { return (containerFlags_ & VBC_UP_TO_DATE) != 0; }
    std::uint32_t GetContainerFlags() const { return containerFlags_; }

    // ---- parameter-owner queries over the engine behavior and the boxes
    int GetLocalParameterCount() override;
    int GetShortcutCount() override { return shortcutIds_.GetCount(); }
    int GetLocalParameterIndex(QzParameterLocal* p) override;
    int GetShortcutIndex(VNode* node) override;
    int GetShortcutIndexOf(QzObject* parameter) override;
    VPointF GetLocalParameterPosition(int i) override { return AnchorOf(VLID_LOCAL + i); }
    VPointF GetShortcutPosition(int i) override { return AnchorOf(VLID_SHORTCUT + i); }
    VNode* GetLocalParameterNode(int i) override { return FindChildById(VLID_LOCAL + i); }
    VNode* GetLocalParameterNodeOf(QzParameterLocal* p) override;
    VNode* GetShortcutNode(int i) override { return FindChildById(VLID_SHORTCUT + i); }
    VNode* GetShortcutNodeOf(QzObject* parameter) override;
    QzParameterLocal* GetLocalParameter(int i) override;
    QzObject* GetShortcutSource(int i) override;
    // The same queries under the names the graph code uses.
    int GetLocalIndex(QzParameterLocal* p) { return GetLocalParameterIndex(p); }
    VPointF GetLocalAnchor(int i) { return GetLocalParameterPosition(i); }
    VPointF GetShortcutAnchor(int i) { return GetShortcutPosition(i); }
    VNode* GetLocalParameterBoxAt(int i) { return GetLocalParameterNode(i); }
    VNode* GetLocalParameterBox(QzParameterLocal* p) { return GetLocalParameterNodeOf(p); }
    VNode* GetShortcutBoxAt(int i) { return GetShortcutNode(i); }
    VNode* GetShortcutBox(QzObject* p) { return GetShortcutNodeOf(p); }
    QzObject* GetShortcutParameter(int i) { return GetShortcutSource(i); }

    virtual bool IsBuildingBlock();
    virtual bool HasFlag80000();
    virtual bool IsUsingFunction();
    virtual bool HasSettingParameters();
    // Local id -> index of the pin or box in its group.
    virtual int GetPinIndex(int localId) = 0;
    virtual VPointF GetTargetPinAnchor();
    virtual VNode* GetTargetPin() { return FindPart(VLID_TARGETPIN); }
    virtual QzParameterIn* GetTargetParameter();
    // Builds or refreshes the element from its engine behavior.
    virtual void Update() = 0;
    virtual int DrawLive(CDC* dc, const VPointF& origin, const VPointF& position, float zoom);
    virtual void ShowLocalParameters(bool show);

    // ---- local parameter and shortcut boxes
    VNode* AddLocalParameter(float x, float y, QzParameterLocal* p, std::uint32_t mode, int save);
    VNode* AddShortcut(float x, float y, QzObject* parameter, std::uint32_t mode, int save, int index);
    int RemoveLocalParameter(int localId, VGraphEdits* manager, int destroy);
    int RemoveShortcut(int localId, VGraphEdits* manager);
    int RenumberLocalBoxes(int index);
    int RenumberShortcutBoxes(int index);
    void UpdateLocalBoxes(int shortcuts);
    void UpdateShortcutBoxes() { UpdateLocalBoxes(1); }

    // ---- saved geometry (shortcuts 0: the local lists, 1: the shortcut lists)
    void SaveLocalParamPositionList(int shortcuts);
    void GetPositionList(CUIKList* list, int shortcuts);
    void SetPositionList(CUIKList* list, int shortcuts);
    void ClearPositionList(int shortcuts);
    void SaveDisplayModeList(int shortcuts);
    void GetDisplayModeList(CUIKList* list, int shortcuts);
    void SetDisplayModeList(CUIKList* list, int shortcuts);
    void ClearDisplayModeList(int shortcuts);
    void AddShortcutId(QZ_ID id) { shortcutIds_.AddTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(id))); }
    void RemoveShortcutAt(int index);
    void RemoveShortcutId(QZ_ID id);
    void GetShortcutIds(CUIKList* list);
    void SetShortcutIds(CUIKList* list);
    void SetShortcutBindingCount(int n);
    int GetShortcutBindingCount() const { return shortcutBindingCount_; }
    void SetShortcutBinding(int index, QZ_ID ownerId, QZ_ID parameterId, int sourceKind);
    void RestoreShortcutIds();
    void PostLoadShortcuts(VirtualArray* array);

    // ---- marks, icons and the priority label
    int SetBreakpoint();
    void ClearBreakpoint();
    bool HasBreakpoint() const { return (containerFlags_ & VBC_BREAKPOINT) != 0; }
    void SetFlag4(bool on);
    bool IsFlag4Set() const { return (containerFlags_ & VBC_ACTIVITY) != 0; }
    void CommitSelectionMark();
    void UpdateSelectionMark();
    void ClearSelectionMark();
    void UpdateFlagIcons();
    int UpdateFlagIconsTree();
    int ComputeFlagBits(QzBehavior* b);
    void ApplyFlagIcons(std::uint32_t oldBits, std::uint32_t newBits);
    VNode* AddFlagIcon(int icon, int bit);
    void LayoutFlagIcons();
    std::uint32_t GetFlagIconBits() const { return flagIconBits_; }
    void CreatePriorityText();
    void DestroyPriorityText();
    void DrawPriority(CDC* dc, const VPointF& origin, float zoom);
    VNode* GetPriorityNode() {
        CreatePriorityText();
        return priorityNode_;
    }

protected:
    VPointF AnchorOf(int localId);
    // The status line printed when a query finds no engine behavior.
    void ReportNoBehavior();
    CUIKList& PositionsOf(int shortcuts) { return shortcuts ? shortcutPositions_ : localPositions_; }
    CUIKList& ModesOf(int shortcuts) { return shortcuts ? shortcutDisplayModes_ : localDisplayModes_; }
    static void FreePositions(CUIKList& list);

    std::uint32_t containerFlags_ = VBC_UP_TO_DATE;
    CUIKList shortcutIds_;
    CUIKList localPositions_;
    CUIKList localDisplayModes_;
    CUIKList shortcutPositions_;
    CUIKList shortcutDisplayModes_;
    int shortcutBindingCount_ = 0;
    ShortcutBinding* shortcutBindings_ = nullptr;
    std::uint32_t flagIconBits_ = 0;
    VNode* priorityNode_ = nullptr;
    int priorityNodeId_ = 0;
};

// The side of the application's small icons (the small image list's, 11).
int GetSchematicSmallIconSize();
