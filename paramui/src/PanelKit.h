// What the panels of this library share: making a panel from a template,
// its record, the answers of a dialog procedure, texts, bitmaps, folding
// and picking an object in the host's 3D view.
#pragma once

#include <string>

#include "paramui/Module.h"
#include "paramui/Panels.h"
#include "win/windows.h"

class QzObject;

namespace paramui {

// A bitmap of this library, loaded once and kept while the library lives.
HBITMAP Bitmap(int id);

// A new record for a panel of `parameter` (null allowed); with a fold
// state when `foldable`.
PanelRecord* NewRecord(QzParameterOut* parameter, int classFilter, bool foldable);
void StoreRecord(HWND panel, PanelRecord* record);
// Frees the record of a panel (WM_DESTROY) and clears the slot.
void FreeRecord(HWND panel);
// The panel's own parameter, null when it was null or is gone.
QzParameterOut* OwnParameter(const PanelRecord* record);
// The parameter of a PPM_LOAD or PPM_STORE (lParam), null for none.
QzParameterOut* GivenParameter(LPARAM lParam);

// Makes a plain panel (a dialog procedure) from a template inside `parent`
// with its record; sends it PPM_LOAD with the parameter when `load`.
HWND MakePlainPanel(int templateId, DLGPROC proc, QzParameterOut* parameter, HWND parent, int classFilter,
                    bool foldable, bool load = true);

// The answer of a dialog procedure to a message whose result is `value`.
INT_PTR Answer(HWND dialog, LRESULT value);

// The frame of every plain panel procedure: the module state, the record,
// WM_DESTROY, the own parameter; `own` handles what the panel handles
// itself (answering through Answer) and returns FALSE to leave the rest to
// CommonPanelProc.
template <typename Own>
INT_PTR PanelFrame(HWND h, UINT m, WPARAM w, LPARAM l, Own own) {
    ModuleState state;
    PanelRecord* record = GetPanelRecord(h);
    if (!record) return FALSE;
    if (m == WM_DESTROY) {
        FreeRecord(h);
        return FALSE;
    }
    if (QzParameterOut* p = OwnParameter(record)) {
        if (INT_PTR r = own(record, p)) return r;
    }
    return static_cast<INT_PTR>(CommonPanelProc(h, m, w, l));
}

// The colour messages of controls, which panels leave to their host
// (a message box's colour is none of theirs).
bool IsPanelColourMessage(UINT message);

// Texts of dialog items: read at most `max` characters.
std::string ItemText(HWND dialog, int id, int max);
void SetItemText(HWND dialog, int id, const std::string& text);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows the object's name in a static (only when it has one).
void ShowName(HWND dialog, int id, QzObject* object);

// Sets the picture of a bitmap button (BS_BITMAP) to a bitmap of this library.
void SetButtonBitmap(HWND dialog, int id, int bitmap);

// Folding of the vector, colour and box panels: PPM_PREPARE records the
// unfolded size and shows the unfolded picture; a click on the fold
// button folds to 22 pixels (hiding `hideWhenFolded`, 0 for none) or
// unfolds back, then tells the parent PPM_RELAYOUT.
void PrepareFold(HWND panel, PanelRecord* record, int foldButton);
void ToggleFold(HWND panel, PanelRecord* record, int foldButton, const int* hideWhenFolded, int hideCount);

// Picking in the 3D view. BeginPick captures the mouse for the panel;
// AskPick, at the next left button press, asks the window under the cursor
// (the engine's main window or its child there) and answers the id, 0 when
// nothing was asked or found; EndPick unchecks the Pick button, releases
// the capture and clears `picking`.
void BeginPick(HWND panel, PanelRecord* record);
QZ_ID AskPick(HWND panel, const PanelRecord* record);
void EndPick(HWND panel, PanelRecord* record, int pickButton);

// Fills a combo box with the objects of a class (and derived classes) that
// the panels offer, "-NULL-" on top; false when the listing failed (the
// list then stays empty).
bool FillObjectCombo(HWND combo, int classId);

}  // namespace paramui
