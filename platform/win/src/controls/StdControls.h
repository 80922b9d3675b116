// What the standard controls (button, static, edit, list box, combo box)
// share inside the window system: the classic 3D drawing they paint with,
// text measuring, and the links between a combo box and its edit field and
// drop-down list.
#pragma once

#include <string>
#include <vector>

#include "win/windows.h"

namespace winsys::ctl {

// ---- drawing (StdPaint.cpp) ----

void FillSolid(HDC dc, const RECT& r, COLORREF c);
// A one-pixel frame just inside `r`.
void FrameSolid(HDC dc, const RECT& r, COLORREF c);
// The frame of a push button, drawn inside `r`, which shrinks to the face.
// A default button gets a black ring first; a pushed one is flat and dark.
void DrawPushFrame(HDC dc, RECT& r, bool pushed, bool isDefault, bool checked);
// A 13 x 13 check box at (x, y): 0 empty, 1 ticked, 2 indeterminate.
void DrawCheckGlyph(HDC dc, int x, int y, int state, bool pushed, bool disabled);
// A 12 x 12 radio circle at (x, y).
void DrawRadioGlyph(HDC dc, int x, int y, bool checked, bool pushed, bool disabled);
// A small down arrow (7 pixels wide) centred in `r`.
void DrawDownArrow(HDC dc, const RECT& r, COLORREF c);
// Edge length of the check box and radio glyphs.
constexpr int kGlyphSize = 13;

// ---- text ----

// The font a control draws with (its WM_SETFONT font, else the GUI font).
HFONT FontOrDefault(HFONT chosen);
// Height of a line of text in `font` (tmHeight).
int LineHeight(HFONT font);
// Extents of `text` in `font`: x[i] is the width of the first i characters
// (x[0] = 0), so x has text.size() + 1 entries.
std::vector<int> CharEdges(HFONT font, const std::string& text);
int TextWidth(HFONT font, const std::string& text);

// Keeps a font selected into a DC for a scope.
class FontScope {
public:
    FontScope(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
    ~FontScope() {
        if (old_) SelectObject(dc_, old_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Case-blind comparison of Windows-1252 texts, as list sorting and searches use.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

// ---- the combo box and its parts (ComboBox.cpp, Edit.cpp, ListBox.cpp) ----

// An edit field that belongs to a combo box hands it the keys that drive the
// list (arrows, F4, Alt+Down, Enter, Escape).
void EditSetCombo(HWND edit, HWND combo);
// Answers TRUE when the combo box took the key (the edit then drops it).
bool ComboEditKey(HWND combo, UINT msg, WPARAM key);

// The list of a combo box: it reports to the combo box instead of sending
// list-box notifications, and tracks the mouse while dropped.
void ListSetCombo(HWND list, HWND combo);
void ListSetTracking(HWND list, bool dropped);
// The list tells the combo box what the user did: an item was chosen (ok) or
// the list was dismissed (cancel); a double click on a simple combo's list.
void ComboListDone(HWND combo, bool ok);
void ComboListDoubleClick(HWND combo);
void ComboListSelectionMoved(HWND combo);

}  // namespace winsys::ctl
