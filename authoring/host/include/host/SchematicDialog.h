// SchematicDialog: the look every schematic dialog shares. It paints its own
// caption and frame in the application's colours on non-client painting and
// on activation (which then counts as handled), colours its controls black
// on light grey, and turns its OK and Cancel buttons into bitmap buttons.
#pragma once

#include "mfc/afxctl_std.h"
#include "mfc/afxdlg.h"

class SchematicDialog : public CDialog {
public:
    SchematicDialog(UINT templateId, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

    // The button's bitmaps (up, down) on the dialog item; nothing when the
    // dialog has no such item.
    void MakeBitmapButton(CBitmapButton& button, UINT id, UINT up, UINT down);

    CBitmapButton okButton_;
    CBitmapButton cancelButton_;
};

class QzParameterOut;
struct QzGUID;

// The edit panel the parameter type's UI function makes for one parameter
// inside `parent` (the parameter-editing manager's panels); null when the
// type has no description or no UI function.
HWND CreateParameterPanel(int type, QzParameterOut* parameter, HWND parent);
// The "Keyboard Key" parameter type, whose panel takes the raw key messages.
bool IsKeyboardKeyType(int type);

// The messages between a dialog and its edit panels.
enum : UINT {
    kPanelStore = 1225,     // store the edited value into the parameter
    kPanelDrop = 1226,      // drop the edit
    kPanelShow = 1227,      // lParam: the parameter to show
    kPanelPrepare = 1229,   // once, right after creation
    kPanelRelayout = 1233,  // from a panel: lay the panels out again
};

// Text of a dialog item, and an item's text set from a number.
CString GetItemText(CWnd* dialog, int id);
void SetItemInt(CWnd* dialog, int id, int value);
