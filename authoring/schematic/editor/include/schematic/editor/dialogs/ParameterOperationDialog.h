// ParameterOperationDialog (template 355): the two input types, the output
// type and the operation of a parameter operation. The operations offered
// are those the parameter manager has for the chosen types, in either order
// of the inputs. A type can be picked from a pin of the schematic: the
// window under the mouse answers message 1231 with the id of the parameter
// under the point (lParam 3 output parameters, 2 input parameters).
#pragma once

#include <vector>

#include "Qz2/QzTypes.h"
#include "host/SchematicDialog.h"

class QzParameterOperation;

// Asked of the window under a pick: the id of the parameter at the point
// (wParam: the POINT in its client coordinates; lParam: 3 output, 2 input).
constexpr UINT kPickParameterMessage = 1231;

class ParameterOperationDialog : public SchematicDialog {
public:
    // Types and operation code; -1 for none.
    ParameterOperationDialog(CWnd* parent, int input1Type, int input2Type, int outputType, int operationCode);

    // The operation's own types and code replace the constructor's at set-up.
    void SetOperation(QzParameterOperation* operation) { operation_ = operation; }

    int GetInput1Type() const { return types_[0]; }
    int GetInput2Type() const { return types_[1]; }
    int GetOutputType() const { return types_[2]; }
    int GetOperationCode() const { return operationCode_; }
    // 1 when any of the four differs from its value at set-up.
    int IsModified();

    // The operation codes the combo lists, in its order.
    std::vector<int> GetListedOperations();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillOperationList();
    void SelectData(int comboId, int data);
    void OnPick(POINT screen);

    int types_[3];
    int operationCode_;
    int initial_[4] = {-1, -1, -1, -1};
    int modified_ = 0;
    QzParameterOperation* operation_ = nullptr;
    int pickTarget_ = -1;  // 0 input 1, 1 input 2, 2 output
};
