// EditLinkDelayDialog (template 353): one number, a link's delay in frames.
// The caller fills the text before DoModal and reads it after OK.
#pragma once

#include "host/Errors.h"
#include "host/SchematicDialog.h"

class QzBehaviorLink;

class EditLinkDelayDialog : public SchematicDialog {
public:
    explicit EditLinkDelayDialog(CWnd* parent = nullptr);
    CString m_value;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The schematic's use of the dialog: shows the link's initial delay, pauses
// a playing composition for the time of the dialog, and after OK stores the
// number (negative values as 0) as both the initial and the current delay.
// Answers the dialog's result; AppError::BadArgument without a link.
INT_PTR EditBehaviorLinkDelay(CWnd* parent, QzBehaviorLink* link);
