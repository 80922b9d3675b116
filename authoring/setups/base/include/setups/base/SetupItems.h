// The building blocks of the setup pages: labels, check boxes, edits,
// sliders, combo boxes, group lines and erasers made the way every setup
// makes them, and the small steps every setup repeats (mark a box, write a
// value, wipe an area).
//
// Check boxes show a crossed box in check state 0 and an empty one in
// state 1: to mark a box is SetCheck(0), to clear it SetCheck(1).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "mfc/afxwin.h"
#include "uikit/UIKString.h"

class CUIKButton;
class CUIKComboBox;
class CUIKEdit;
class CUIKGraphicItem;
class CUIKSlider;
class CUIKWindow;
class CUIKWrapper;

namespace setupitems {

// Text in palette 7 on palette 1, font 1.
CUIKGraphicItem* Label(CUIKWindow* w, const char* name, const RECT& r, UINT id);
// A check box (palette 2, style 4, bitmaps 609, 611, 610, 612, 609).
CUIKButton* CheckBox(CUIKWindow* w, const char* name, const RECT& r, UINT id);
// A bitmap button of style 4 with the five bitmaps.
CUIKButton* BitmapButton(CUIKWindow* w, const char* name, const RECT& r, COLORREF color, UINT id, UINT b0, UINT b1,
                         UINT b2, UINT b3, UINT b4);
// An edit in the page colours (1, 7, 1, 1, 7).
CUIKEdit* Edit(CUIKWindow* w, const char* name, const RECT& r, UINT id);
// A slider with its range, attached both ways to the edit.
CUIKSlider* Slider(CUIKWindow* w, const char* name, const RECT& r, UINT id, float min, float max, int steps,
                   CUIKWrapper* edit, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5);
// A combo box whose edit field is read-only, in the page colours.
CUIKComboBox* Combo(CUIKWindow* w, const char* name, const RECT& r, COLORREF color, UINT id);
// A one-pixel group line (palette 3).
CUIKGraphicItem* Line(CUIKWindow* w, const char* name, const RECT& r, UINT id);
// A palette-1 area, hidden when asked: an eraser.
CUIKGraphicItem* Area(CUIKWindow* w, const char* name, const RECT& r, UINT id, bool hidden);

// Marks (state 0) or clears (state 1) the check box; nothing without it.
void Mark(CUIKWindow* w, UINT id, bool marked);
bool IsMarked(CUIKWindow* w, UINT id);
void SetEditText(CUIKWindow* w, UINT id, const char* text);
void SetSlider(CUIKWindow* w, UINT id, float value);
CUIKString Format(const char* format, double value);
CUIKString FormatInt(const char* format, int value);
// Shows, draws and hides the area: paints it in its colour.
void Wipe(CUIKGraphicItem* item, CDC* dc);

// A device context of a window for one drawing; reports "Resources low"
// (level 1) when none can be had.
class WindowDC {
public:
    explicit WindowDC(CUIKWindow* w);
    ~WindowDC();
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    CDC* get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    CWnd* wnd_ = nullptr;
    CDC* dc_ = nullptr;
};

}  // namespace setupitems
