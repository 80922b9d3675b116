// VParamOp: the box of a parameter operation, a square three units wide with
// a body, the operation's name as caption, two input pins on its top row and
// one output pin at the bottom. It mirrors a QzParameterOperation and is
// rebuilt from it whenever the operation changes.
#pragma once

#include "host/Errors.h"
#include "schematic/model/VParamAble.h"

class QzParameterOperation;

class VParamOp : public VParamAble {
public:
    VParamOp();
    explicit VParamOp(int localId);
    ~VParamOp() override;

    int SetHighlight(bool on) override;

    // An operation never gains or loses parameters: adding only counts and
    // rebuilds, removing does nothing.
    VNode* AddInputParameter() override;
    VNode* AddOutputParameter() override;
    int RemoveInputParameter(int index, int flags) override;
    int RemoveOutputParameter(int index, int flags) override;
    int GetInputParameterCount() override { return 2; }
    int GetOutputParameterCount() override { return 1; }
    int GetInputParameterIndex(QzParameterIn* p) override;
    int GetOutputParameterIndex(QzParameterOut* p) override;
    VPointF GetInputPinPosition(int index) override;
    VPointF GetOutputPinPosition(int index) override;
    VNode* GetInputPin(int index) override;
    VNode* GetInputPinOf(QzParameterIn* p) override;
    VNode* GetOutputPin(int index) override;
    VNode* GetOutputPinOf(QzParameterOut* p) override;
    QzParameterIn* GetInputParameter(int index) override;
    QzParameterOut* GetOutputParameter(int index) override;
    int ExportInputParameter(QzParameterIn* p, VNode** twin) override;
    int ExportOutputParameter(QzParameterOut* p, VNode** twin) override;
    int Minimize(int) override { return 0; }
    bool IsInsideGraph(VNode*) override { return false; }
    bool RefreshValueBoxes(CUIKList*) override { return false; }
    int OnMouseDown() override { return 0; }
    int OnMouseUp() override { return 0; }
    int OnDoubleClick() override { return 0; }

    // Rebuilds the parts and pins from the engine operation.
    void AnalyseParamOp();
    // Makes a new engine operation from an operation code and parameter
    // type indices (-1 for none) and mirrors it; the old one is deleted only
    // once the new one exists. 0 or AppError::BadArgument.
    int CreateOperation(int operation, int resultType, int input1Type, int input2Type);
    // Rebuilds the mirrored operation in place, or creates one.
    int SetOperation(int operation, int resultType, int input1Type, int input2Type);
    static int PinIndexFromLocalId(int localId);

    QzParameterOperation* GetQzOperation();
    int GetAddedInputs() const { return addedInputs_; }
    int GetAddedOutputs() const { return addedOutputs_; }

private:
    VNode* NewPart(VObject* element);
    // The steps of AnalyseParamOp: the parts that are rebuilt are dropped,
    // the body and the caption are made when missing and show the
    // operation, the pins follow its parameters.
    void DropRebuiltParts();
    void ShowInBody(QzParameterOperation* op, const VRectF& inside);
    void ShowInCaption(QzParameterOperation* op, const VRectF& inside, float width);
    void MatchPinsToParameters(QzParameterOperation* op);
    int Export(QzObject* p, bool input, VNode** twin);

    int addedInputs_ = 0;
    int addedOutputs_ = 0;
};
