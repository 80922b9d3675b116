// What the organizer's two views share: the title strip over the window,
// the tree at the left and the list beside it in the interface's colours and
// font, their layout in the client area and the list's hit test.
#pragma once

#include <initializer_list>

#include "win/windef.h"

class CListCtrl;
class CTreeCtrl;
class CUIKEntitySet;
class CUIKObject;
class CUIKWindow;
class CWnd;

// The strip: a frame over the window's width, the grip at its left and the
// margin down the window's left side.
void AddOrganizerStrip(CUIKWindow* window, const RECT& client);

// The tree, `treeWidth` wide, below the strip right of the margin, and the
// list of that style beside it to the right side; the list takes the
// extended style when it is not 0.
void CreateOrganizerPanes(CWnd* parent, const RECT& client, int treeWidth, DWORD listStyle, DWORD listExtendedStyle,
                          CTreeCtrl** tree, CListCtrl** list);

// The strip, tree and list fitted to the window's client area again.
void LayoutOrganizerPanes(CUIKWindow* window, CTreeCtrl* tree, CListCtrl* list, int treeWidth);

// A report column of the list: its caption, width and alignment.
struct OrganizerColumn {
    const char* caption;
    int width;
    int format;
};
void InsertOrganizerColumns(CListCtrl* list, std::initializer_list<OrganizerColumn> columns);

// The list item under the cursor, -1 over none.
int OrganizerListItemUnderCursor(CListCtrl* list);

// Starts the drag of the set from the source: the picture is the list's
// image of item `first` when it is the one selected item (drawn without
// full-row selection), else the program's icon 538. The set is released.
void BeginOrganizerDrag(CUIKObject* source, CListCtrl* list, CUIKEntitySet* set, int first);
