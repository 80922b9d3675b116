// EditPriorityDialog (template 590): one number, a behavior's priority. The
// caller fills the text before DoModal and reads it after OK.
#pragma once

#include "host/Errors.h"
#include "host/SchematicDialog.h"

class QzBehavior;

class EditPriorityDialog : public SchematicDialog {
public:
    explicit EditPriorityDialog(CWnd* parent = nullptr);
    CString m_value;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The schematic's use of the dialog: shows the behavior's priority, pauses
// a playing composition for the time of the dialog, and after OK stores the
// number typed (non-numbers read as 0). Answers the dialog's result; AppError::BadArgument
// without a behavior.
INT_PTR EditBehaviorPriority(CWnd* parent, QzBehavior* behavior);
