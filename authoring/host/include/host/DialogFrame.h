// The look the application's small dialogs share: a black caption with the
// title in white and a light grey inner border painted over the system's
// frame, and controls in black on light grey.
#pragma once

#include "win/windows.h"

class CDC;
class CWnd;

// Paints the dialog's caption and border on its window device context.
// Called for WM_NCPAINT and for WM_NCACTIVATE (which then answers TRUE
// without the default processing). Nothing for null or a dialog without
// window.
void PaintDialogFrame(CWnd* dialog);
// The same with the caption band and the title's background in a colour of
// the dialog's own choosing (the rest takes the current colours).
void PaintDialogFrame(CWnd* dialog, COLORREF titleColor);

// What a dialog may choose of its frame: the caption band's colour, the
// colour and width of the bands inside the left, right and bottom edges, and
// whether the caption band is outlined in white.
struct DialogFrameStyle {
    COLORREF title;
    COLORREF band;
    int bandWidth;
    bool outlineCaption;
};
void PaintDialogFrame(CWnd* dialog, const DialogFrameStyle& style);

// The WM_CTLCOLOR answer: background colour 2, text colour 7 on the
// control's device context, and the GDI manager's brush of colour 2 (null
// without GDI manager or without a device context).
HBRUSH ApplyDialogControlColors(CDC* dc);
