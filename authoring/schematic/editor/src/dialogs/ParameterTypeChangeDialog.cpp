// The question after a parameter's type changed.
#include "schematic/editor/dialogs/ParameterTypeChangeDialog.h"

#include "zelk_ids.h"

ParameterTypeChangeDialog::ParameterTypeChangeDialog(CWnd* parent)
    : SchematicDialog(IDD_SC_PARAMETER_TYPE_CHANGE, parent) {}

BOOL ParameterTypeChangeDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}
