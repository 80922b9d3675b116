// Inside the dialog manager: what a dialog window keeps besides its extra
// bytes, and the operations the creation code, the default procedure, the
// keyboard interface and message boxes share.
#pragma once

#include "win/windows.h"

namespace winsys::dlg {

// The loop of a modal dialog, on the stack of the call that runs it;
// EndDialog reaches it through the dialog's state.
struct ModalRun {
    bool ended = false;
    INT_PTR result = -1;
    HWND disabledOwner = nullptr;  // the owner this dialog disabled, enabled again at the end
};

struct DialogState {
    HFONT font = nullptr;       // WM_GETFONT's answer
    HFONT ownedFont = nullptr;  // made from the template, deleted with the dialog
    int baseX = 0, baseY = 0;   // dialog base units; 0 until known
    WORD defId = 0;             // set by DM_SETDEFID; 0 means the template's default button
    bool defIdSet = false;
    HWND focusSave = nullptr;       // the control that had the focus when the dialog was last active
    ModalRun* modal = nullptr;      // while a modal loop runs the dialog
    bool endedOutsideLoop = false;  // EndDialog came with no loop running (modeless, or during WM_INITDIALOG)
    INT_PTR endResult = 0;
};

// The dialog state of a window, made on first use for any window handled by
// DefDlgProc.
DialogState* StateOf(HWND dialog);
// The state only when it exists.
DialogState* FindState(HWND dialog);

// The base units of a font (6 x 13 for "MS Sans Serif" 8 pt, measured
// otherwise); null: the dialog default (GetDialogBaseUnits).
void FontBaseUnits(HFONT font, const char* face, int points, int* baseX, int* baseY);

// Moves the focus the way the dialog manager does: selects an edit's text,
// moves the default-button look to a focused push button (or back).
void DlgSetFocus(HWND dialog, HWND control);
// The default push button's id (DM_GETDEFID's, else the template's
// BS_DEFPUSHBUTTON, else IDOK).
int DefaultId(HWND dialog);
// The dialog whose keyboard interface a control belongs to (its nearest
// ancestor that is not a WS_EX_CONTROLPARENT child).
HWND DialogOfControl(HWND control);

// Runs a modal loop on a created dialog until it ends; destroys it and
// answers its result.
INT_PTR RunModal(HWND dialog, HWND owner, bool messageBox);

}  // namespace winsys::dlg
