// The two parameter information dialogs of the schematic.
//
// InputParameterInfoDialog (template 622, "Input Parameter Info"): where an
// input parameter takes its value from: its id and owner, its shared source
// and its real source.
//
// OutputParameterInfoDialog (template 623, "Output/Local Parameter Info"):
// an output or local parameter's id and owner and its destinations.
#pragma once

#include "host/SchematicDialog.h"

class QzObject;

class InputParameterInfoDialog : public SchematicDialog {
public:
    explicit InputParameterInfoDialog(CWnd* parent = nullptr);
    void SetParameter(QzObject* parameter) { parameter_ = parameter; }

protected:
    BOOL OnInitDialog() override;

private:
    QzObject* parameter_ = nullptr;
};

class OutputParameterInfoDialog : public SchematicDialog {
public:
    explicit OutputParameterInfoDialog(CWnd* parent = nullptr);
    void SetParameter(QzObject* parameter) { parameter_ = parameter; }

protected:
    BOOL OnInitDialog() override;

private:
    QzObject* parameter_ = nullptr;
};
