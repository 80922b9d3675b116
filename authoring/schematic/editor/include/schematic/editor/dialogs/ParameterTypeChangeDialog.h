// ParameterTypeChangeDialog (template 624): after a parameter's type was
// changed, IDOK asks to undo the change and IDCANCEL (also Escape and the
// close box) to delete the links the change broke. The caller does either.
#pragma once

#include "host/SchematicDialog.h"

class ParameterTypeChangeDialog : public SchematicDialog {
public:
    explicit ParameterTypeChangeDialog(CWnd* parent = nullptr);

protected:
    // Its buttons keep their text: no bitmap faces.
    BOOL OnInitDialog() override;
};
