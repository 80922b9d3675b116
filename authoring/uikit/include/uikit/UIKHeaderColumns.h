// The column operations the entity list and the entity tree answer alike:
// both keep their columns as the items of a header control above their
// rows, and sort by the compare function set for a column. A control
// derives from CUIKHeaderColumns with itself as `Ctrl`; it keeps the
// header, the column count and the compare functions, and lays out and
// redraws itself its own way. What differs between the two (how columns
// are added and removed, how wide the contents are, how a compare function
// is kept before there are columns) stays with each control.
#pragma once

#include <cstdint>

#include "mfc/afxstr.h"
#include "win/windows.h"

template <class Ctrl>
class CUIKHeaderColumns {
public:
    // A column's title and width; nothing for a column out of range.
    void SetColumn(int column, const CString& title, std::uintptr_t unused, int width);
    void SetColumnTitle(int column, const CString& title);
    // The width given to the header item, then the rows laid out and
    // redrawn.
    void SetColumnWidth(int column, int width);
    void SetColumnOrderArray(int* order);
    // Where a column starts in the header's display order, and its width.
    void GetColumnPosition(int column, int* x, int* width) const;
    // The column's area below the header, in client coordinates.
    void GetColumnRect(int column, RECT* r) const;
    // The column under `x`; the control's `kNoColumnAtX` when none.
    int GetColumnFromX(int x) const;
    // Rows sort by the column's compare function from now on; -1 stops
    // sorting; nothing for a column without a compare function slot.
    void SetSortColumn(int column);

protected:
    ~CUIKHeaderColumns() = default;

private:
    Ctrl& Self() { return static_cast<Ctrl&>(*this); }
    const Ctrl& Self() const { return static_cast<const Ctrl&>(*this); }
};
