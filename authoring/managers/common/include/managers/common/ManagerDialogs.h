// The dialogs of other folders that the manager editors open: the
// schematic editor's "Edit parameter" dialog and the attribute setup's
// Attributes dialog. Those folders implement this interface and install it;
// while none is installed the managers open no dialog (a double click on a
// value edits nothing, "Create Attribut/Category ..." shows nothing).
#pragma once

#include "Qz2/QzTypes.h"

class CWnd;

class ManagerDialogs {
public:
    virtual ~ManagerDialogs() = default;
    // The modal "Edit parameter" dialog on the parameter, with its name row
    // hidden and its type fixed. IDOK or IDCANCEL.
    virtual int RunEditParameterDialog(QZ_ID parameter, CWnd* parent) = 0;
    // The modal Attributes dialog in manager mode, offering the classes from
    // `filterClass` on.
    virtual int RunAttributesDialog(int filterClass, CWnd* parent) = 0;
};

// Answers the dialogs installed before.
ManagerDialogs* SetManagerDialogs(ManagerDialogs* dialogs);
ManagerDialogs* GetManagerDialogs();

// The text of a parameter's value for a list cell: the cell's text is
// replaced when the parameter gives one; a cell without text that gets none
// shows "N/A". Nothing happens when the parameter no longer exists.
class CUIKListCell;
void FillParameterValueCell(QZ_ID parameter, CUIKListCell* cell);
