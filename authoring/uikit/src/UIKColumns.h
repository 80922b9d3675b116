// The column code the entity list and the entity tree share: both keep
// their columns as the items of a header control above their rows.
// Every function does nothing (or answers the stated fallback) when the
// header is missing or has no window.
#pragma once

#include "mfc/afxstr.h"
#include "win/windows.h"

class CUIKHeaderCtrl;

namespace uikcolumns {

// Whether the header exists and has its window.
bool HasHeader(const CUIKHeaderCtrl* header);
// Header items `from` to `to` - 1 appended, 50 wide, each with its index.
void AppendItems(CUIKHeaderCtrl* header, int from, int to);
// A column's title and width (an owner-drawn item with its index).
void SetItem(CUIKHeaderCtrl* header, int column, const CString& title, int width);
void SetTitle(CUIKHeaderCtrl* header, int column, const CString& title);
void SetOrder(CUIKHeaderCtrl* header, int* order);
// Where a column starts, in the header's display order, and its width;
// without the header (or for a column it lacks) 0 and the control's width.
void GetPosition(const CUIKHeaderCtrl* header, HWND control, int column, int* x, int* width);
// The column's area below the header in the control's client coordinates:
// column 0 gives up its first pixel, every column its last.
void GetRect(const CUIKHeaderCtrl* header, HWND control, int column, RECT* r);
// The column whose area holds `x` strictly inside, `none` when no column does.
int FromX(const CUIKHeaderCtrl* header, HWND control, int columnCount, int x, int none);

}  // namespace uikcolumns
