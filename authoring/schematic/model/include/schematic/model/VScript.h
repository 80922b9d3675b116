// VScript: a script as a horizontal band. Its left part, 140 units wide,
// shows the script's and owner's names, the owner's class icon, a snapshot or
// default icon, a minimize button and a hide icon, and stays at the view's
// left edge; the script's graph lies right of it. The band's height is a
// whole number of units and never less than its contents need.
#pragma once

#include <cstdint>

#include "host/Errors.h"
#include "schematic/model/VBehaviorContainer.h"
#include "schematic/model/VSettings.h"

class CBitmap;
class VStarter;
class VText;

// Parts of the left part.
enum : int {
    VLID_SCRIPT_MINIMIZE = 0x100,
    VLID_SCRIPT_RESIZE = 0x101,
    VLID_SCRIPT_OWNERNAME = 0x102,
    VLID_SCRIPT_ICON = 0x104,
    VLID_SCRIPT_NAME = 0x106,
    VLID_SCRIPT_OWNERICON = 0x107,
    VLID_SCRIPT_HIDEICON = 0x108,
    VLID_SCRIPT_HIDDENNOTICE = 0x109,
};

// The script's flag word.
enum : std::uint32_t {
    VSF_MINIMIZED = 1,
    VSF_PICKED_INSIDE = 2,
    VSF_GRAPH_HIDDEN = 4,
};

// The size of a script snapshot, in pixels.
constexpr int kScriptSnapshotWidth = 52;
constexpr int kScriptSnapshotHeight = 40;

class VScript : public VBehaviorContainer {
public:
    VScript();
    explicit VScript(int localId);
    ~VScript() override;

    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int SetHighlight(bool on) override;
    void SetName(const char* text) override;

    // A script has no pins of its own.
    VNode* AddInputParameter() override { return nullptr; }
    VNode* AddOutputParameter() override { return nullptr; }
    int RemoveInputParameter(int, int) override { return 0; }
    int RemoveOutputParameter(int, int) override { return 0; }
    int GetInputParameterCount() override { return 0; }
    int GetOutputParameterCount() override { return 0; }
    int GetInputParameterIndex(QzParameterIn*) override { return 0; }
    int GetOutputParameterIndex(QzParameterOut*) override { return 0; }
    VPointF GetInputPinPosition(int) override { return VPointF(); }
    VPointF GetOutputPinPosition(int) override { return VPointF(); }
    VNode* GetInputPinOf(QzParameterIn*) override { return nullptr; }
    VNode* GetOutputPinOf(QzParameterOut*) override { return nullptr; }
    QzParameterIn* GetInputParameter(int) override { return nullptr; }
    QzParameterOut* GetOutputParameter(int) override { return nullptr; }
    int ExportOutputParameter(QzParameterOut*, VNode**) override { return 0; }
    int ExportInputParameter(QzParameterIn*, VNode**) override { return 0; }
    // Minimizes the band to one unit or restores it; AppError::ElementUnbound without a node.
    int Minimize(int update) override;
    bool IsInsideGraph(VNode* node) override;
    bool RefreshValueBoxes(CUIKList* list) override;
    int GetPinIndex(int localId) override;
    void Update() override { RebuildFromQzBehavior(); }
    int RebuildFromQzBehavior();
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override;
    int OnDoubleClick() override;
    int OnHoverEnter() override;
    int OnHoverLeave() override;

    // ---- height and width
    float GetHeight() const { return height_; }
    void SetHeight(float h);
    void ChangeHeight(float delta) { SetHeight(height_ + delta); }
    void AddHeight(float delta);
    float ComputeMinimumHeight();
    float GetMinHeight() const { return minHeight_; }
    float GetSavedHeight() const { return savedHeight_; }
    void FitHeight();
    void UpdateLayout();
    float ComputeContentWidth(VNode* node);
    float GetContentWidth() const { return contentWidth_; }
    float GetContentTop();

    // ---- parts
    int BuildContents();
    void BuildParts();
    void UpdateName();
    void UpdateCaption();
    void SetOwnerIcon(QZ_CLASSID classId);
    void SetOwner(QzObject* owner);
    void SetDefaultName(QzObject* behavior);
    void SetSnapshot(CBitmap* bitmap);
    void SetIconBitmap(int resourceId);
    CBitmap* HasSnapshot();
    int ShowsDefaultIcon() const { return showsDefaultIcon_; }
    VStarter* GetStarter() const { return starter_; }
    void SetStarter(VStarter* starter) { starter_ = starter; }
    void DetachStarter();
    QzObject* GetOwnerObject();
    QZ_ID GetOwnerID() const { return ownerId_; }
    void SelectOwner();

    // ---- flags
    int IsMinimized() override { return minimized_; }
    int IsViewMinimized() const { return flags2_ & VSF_MINIMIZED ? 1 : 0; }
    int SetViewMinimized(int on) { return SetFlag(VSF_MINIMIZED, on); }
    int IsPickedInside() const { return flags2_ & VSF_PICKED_INSIDE ? 1 : 0; }
    int SetPickedInside(int on) { return SetFlag(VSF_PICKED_INSIDE, on); }
    int IsGraphHidden() const { return flags2_ & VSF_GRAPH_HIDDEN ? 1 : 0; }
    void SetGraphHidden(int on) { SetFlag(VSF_GRAPH_HIDDEN, on); }
    // The focus mark: the left part hatched while the script has the
    // view's keyboard focus. Answers the previous state.
    int HasFocusMark() const { return focusMark_; }
    int SetFocusMark(int on);
    std::uint32_t GetScriptFlags() const { return flags2_; }

    // ---- drawing and the unused helpers
    int DrawLeftPart(CDC* dc, const VPointF& origin, const VPointF& position, float zoom);
    void UpdateHideIcon(int notify);
    void SelectActiveLinks(CUIKList* list);

private:
    int SetFlag(std::uint32_t bit, int on);
    VNode* NewPart(VObject* element, const VPointF& position);
    VText* AddNameText(int localId, const VPointF& position, float width, COLORREF back);
    void CollectContents(CUIKList* list);
    // The same measures over contents already gathered: a layout asks both
    // of one gathering.
    float MinimumHeightOf(CUIKList& contents);
    float ContentWidthOf(CUIKList& contents);

    int focusMark_ = 0;
    VNode* hoveredText_ = nullptr;
    int showsDefaultIcon_ = 1;
    float contentWidth_ = 0.0f;
    float height_ = 0.0f;
    float minHeight_ = 0.0f;
    float savedHeight_ = 0.0f;
    VStarter* starter_ = nullptr;
    QZ_ID ownerId_ = 0;
    std::uint32_t flags2_ = 0;
};

// A stretched copy of a bitmap at the screen's depth, or null.
CBitmap* GetStrechtedBitmap(CBitmap* source, int sw, int sh, int tw, int th);
