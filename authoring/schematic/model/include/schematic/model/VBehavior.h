// VBehavior: the drawable box of one QzBehavior inside a graph: a building
// block or a behavior graph that holds other boxes. The box is made of parts
// (main box, title, minimize bar, resize grip, flag icons) and one pin for
// every input, output, input parameter and output parameter of the engine
// behavior, plus the target-parameter pin. It mirrors the behavior by id and
// never owns anything of it but through DeleteQzBehavior.
#pragma once

#include <cstdint>

#include "schematic/model/VBehaviorContainer.h"

class QzBehaviorIO;
class QzObjectArray;
class VScript;

// Local ids of the parts of a box.
enum : int {
    VLID_TITLE = 3,
    VLID_MINIMIZEBAR = 6,
    VLID_RESIZEGRIP = 7,
};

// The schematic settings that decide how inputs and outputs are spread.
enum : int {
    VIO_ALIGNED_TOP = 1,
    VIO_ALIGNED_TOP_SPACED = 2,
    VIO_CENTERED = 4,
};

class VBehavior : public VBehaviorContainer {
public:
    VBehavior();
    explicit VBehavior(int localId);
    // Destroys the mirrored engine behavior unless its id was cleared first.
    ~VBehavior() override;

    // ---- identity
    int SetHighlight(bool on) override;
    int SetSelected(bool on) override;
    void SetName(const char* text) override;
    void UpdateTitle();
    virtual void DeleteQzBehavior();

    // ---- building and updating
    void BuildBox(VNode* mainBox);
    void Update() override;
    void UpdatePins(int inputs, int outputs, int inParams, int outParams, int unused = 0);
    void SortChildren();
    void RefreshPins();
    // The process-wide counter behind the "User Bhv%d" names.
    static int GetUserBehaviorCounter();
    static void ResetUserBehaviorCounter();

    // ---- engine queries (-1 or null without an engine behavior)
    int GetInputParameterCount() override;
    int GetOutputParameterCount() override;
    int GetInputCount();
    int GetOutputCount();
    virtual int GetInputIndex(QzBehaviorIO* io);
    virtual int GetOutputIndex(QzBehaviorIO* io);
    int GetInputParameterIndex(QzParameterIn* p) override;
    int GetOutputParameterIndex(QzParameterOut* p) override;
    QzParameterIn* GetInputParameter(int index) override;
    QzParameterOut* GetOutputParameter(int index) override;
    int GetPinIndex(int localId) override;
    int IsMinimized() override;

    // ---- pins and anchors ((0, 0) when the pin is missing)
    virtual VPointF GetInputAnchor(int index);
    virtual VPointF GetOutputAnchor(int index);
    VPointF GetInputParameterAnchor(int index);
    VPointF GetOutputParameterAnchor(int index);
    VPointF GetInputPinPosition(int index) override { return GetInputParameterAnchor(index); }
    VPointF GetOutputPinPosition(int index) override { return GetOutputParameterAnchor(index); }
    // Parameter pins: 96 for index -2, else 0x3000 + i / 0x4000 + i.
    VNode* GetInputParameterPin(int index);
    VNode* GetInputParameterPinOf(QzParameterIn* p);
    VNode* GetOutputParameterPin(int index);
    VNode* GetOutputParameterPinOf(QzParameterOut* p);
    VNode* GetInputPin(int index) override { return GetInputParameterPin(index); }
    VNode* GetOutputPin(int index) override { return GetOutputParameterPin(index); }
    VNode* GetInputPinOf(QzParameterIn* p) override { return GetInputParameterPinOf(p); }
    VNode* GetOutputPinOf(QzParameterOut* p) override { return GetOutputParameterPinOf(p); }
    // Input and output pins: 0x1000 + i / 0x2000 + i. The by-index forms
    // take the engine behavior's input or output i.
    virtual VNode* GetInputPinOf(QzBehaviorIO* io);
    virtual VNode* GetOutputPinOf(QzBehaviorIO* io);
    VNode* GetInputIOPin(int index);
    VNode* GetOutputIOPin(int index);

    // ---- parameter-pin places
    void RecordInputParameterPositions();
    void RecordOutputParameterPositions();
    void UpdatePinPositions();
    void GetInParamPosOpen(CUIKList* list);
    void GetOutParamPosOpen(CUIKList* list);
    void GetInParamPosMinimized(CUIKList* list);
    void GetOutParamPosMinimized(CUIKList* list);
    void GetCurrentInParamPos(CUIKList* list);
    void GetCurrentOutParamPos(CUIKList* list);
    void SetInParamPosOpen(CUIKList* list);
    void SetOutParamPosOpen(CUIKList* list);
    void SetInParamPosMinimized(CUIKList* list);
    void SetOutParamPosMinimized(CUIKList* list);
    void ClearInParamPosOpen();
    void ClearOutParamPosOpen();
    void ClearInParamPosMinimized();
    void ClearOutParamPosMinimized();
    VRectF GetOpenRect() const { return openRect_; }
    VRectF GetOpenMainBoxRect();
    VRectF GetCurrentRect() const { return currentRect_; }
    void SetCurrentRect(const VRectF& r) { currentRect_ = r; }
    void SetOpenRect(const VRectF& r) { openRect_ = r; }
    VPointF GetOpenSize() const { return openSize_; }
    VRectF GetContentRect() const { return contentRect_; }
    int GetDepth() const { return depth_; }

    // ---- editing inputs, outputs and parameters
    VNode* AddInput();
    VNode* AddOutput();
    VNode* AddInputParameter() override;
    VNode* AddOutputParameter() override;
    int RemoveInput(int localId, VGraphEdits* manager, int destroy);
    int RemoveOutput(int localId, VGraphEdits* manager, int destroy);
    using VParamAble::RemoveInputParameter;
    using VParamAble::RemoveOutputParameter;
    // The owner interface's removal by parameter index (-2 the target).
    int RemoveInputParameter(int index, int destroy) override;
    int RemoveOutputParameter(int index, int destroy) override;
    int RemoveInputParameter(QzParameterIn* p, VGraphEdits* manager, int destroy);
    int RemoveOutputParameter(QzParameterOut* p, VGraphEdits* manager, int destroy);
    virtual int RemoveInputParameterPin(int localId, VGraphEdits* manager, int destroy);
    virtual int RemoveOutputParameterPin(int localId, VGraphEdits* manager, int destroy);
    int DetachInputParameterPin(VNode* pin, VGraphEdits* manager);
    int DetachOutputParameterPin(VNode* pin, VGraphEdits* manager);

    // ---- minimize, depth, mouse
    int Minimize(int update) override;
    int ToggleMinimize();
    int UpdateDepth(int depth);
    int FitToPins(int flag);
    int OnMouseDown() override;
    int OnMouseUp() override;
    int OnDoubleClick() override;

    // ---- geometry
    float GetMainBoxWidth();
    float GetMainBoxHeight();
    int GetMainBoxWidthInUnits();
    int GetHeightInUnits();
    // Whether the box showed a target parameter pin at its last pin update:
    // the pass reads it for every box it covers, without a look for the pin.
    bool HadTargetPin() const { return hadTargetPin_ != 0; }
    int GetMinWidthInUnits(bool withTitle, bool force);
    int GetMinHeightInUnits(bool withTitle, bool force);
    float GetMinContentWidth();
    float GetMinContentHeight();
    void Resize(float width, float height, bool storeOpenSize, bool updateScript);
    void UpdateContentRect(bool includeOpenBoxes);
    int FitToContent();
    int FitParentsToContents();
    virtual int IsOnPinSlot(VNode* node);
    bool IsInsideGraph(VNode* node) override { return IsOnPinSlot(node) != 0; }
    int GetNodeColumn(VNode* node);
    int GetNodeRow(VNode* node);

    // ---- exported twins and locals
    int ExportInputParameter(QzParameterIn* p, VNode** twin) override;
    int ExportOutputParameter(QzParameterOut* p, VNode** twin) override;
    int RebuildParameterTwins();
    int RemoveTwinnedParameters(bool destroy);
    void AttachLocalToPins(VGraphEdits* manager);
    void CreateLocalsForInputs();
    void DeleteLocalsOfInputs();
    int IsEditableInputParameter(QzObject* p);
    int IsEditableOutputParameter(QzObject* p);
    void ShowPinLocals(VNode* pin, bool show);
    void UpdateParameterShapes();
    void RealignLocalParameters(int unused);
    int RenumberInputPins(int n);
    int RenumberOutputPins(int n);
    int RenumberInputParameterPins(int n);
    int RenumberOutputParameterPins(int n);

    // ---- display states
    void SetStatusColor(int state);
    void ShowActivity(CUIKList* outIds);
    void MarkActiveLinks(QzObjectArray* delayed, CUIKList* links, CUIKList* outIds);
    virtual int RefreshLocalValues(CUIKList* changed);
    bool RefreshValueBoxes(CUIKList* list) override { return RefreshLocalValues(list) != 0; }
    void SetIsolated(bool isolated);
    int IsIsolated() const { return isolated_; }
    virtual void ClearInterfaceChunk();
    virtual void KeepInterfaceChunkOnce();
    void BuildBoxFromRect();
    void HideLocalParameters();
    void ShrinkLocalValueDisplays();

private:
    CUIKList& CurrentIn() { return *currentInParamPos_; }
    CUIKList& CurrentOut() { return *currentOutParamPos_; }
    void RecordPositions(bool inputs);
    void RefreshPinsCore(int inputs, int outputs, int inParams, int outParams, bool full);
    void PlaceIOPins(bool inputs, const VPointF& p, const VRectF& r);
    void PlaceParamPins(bool inputs, const VPointF& p, const VRectF& r, int slots);
    VNode* NewPart(VObject* element);
    VScript* GetEnclosingScript();
    VBehavior* GetEnclosingBehavior();
    int RemoveIO(int localId, VGraphEdits* manager, int destroy, bool input);
    int RenumberGroup(int base, int n);

    VPointF scriptShift_;
    float scriptHeightBeforeOpen_ = 0.0f;
    float scriptHeightAfterOpen_ = 0.0f;
    VPointF openSize_;
    VRectF contentRect_;
    int depth_ = 1;
    VRectF currentRect_;
    VRectF openRect_;
    VRectF openMainBoxRect_;
    CUIKList inParamPosOpen_;
    CUIKList outParamPosOpen_;
    CUIKList inParamPosMinimized_;
    CUIKList outParamPosMinimized_;
    CUIKList* currentInParamPos_ = &inParamPosOpen_;
    CUIKList* currentOutParamPos_ = &outParamPosOpen_;
    int keepInterfaceChunkOnce_ = 0;
    int isolated_ = 0;
    int hadTargetPin_ = 0;
};

class CImageList;

// The schematic editor's image list: 32 x 32 images with a mask, in the
// screen's colour depth (4, 8, 16, 24 or 32 bits; 16 for any other), holding
// the application's schematic icon. The caller owns it; null when the list
// cannot be made.
CImageList* CreateSchematicImageList();

// ---- isolation: hides a graph around a kept node, remembering what it hid
void HideForIsolation(VNode* node, VNode* kept);
void RestoreIsolatedNodes();
int GetIsolatedNodeCount();
